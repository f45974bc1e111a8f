#include "engine/mesh/SpriteDonks.h"

ZREFL_DEFINE_CLASS(ZO2DBillboardSpriteDonk, ZO2DBILLBOARDSPRITEDONK_MEMBERS)
