#include "engine/mesh/BonePhysics.h"

ZREFL_DEFINE_RECORD(ZC3DAnimSetPickInfo, ZC3DANIMSETPICKINFO_MEMBERS)
