#include "engine/mesh/SkinnedMeshDonk.h"

ZREFL_DEFINE_CLASS(ZOSkinnedMeshDonk, ZOSKINNEDMESHDONK_MEMBERS)
