/*
 * Defines reflection for the two texture records and the shadow-map size defaults.
 */
#include "engine/render/EngineTextures.h"

#include "engine/render/Textures.h"

ZREFL_DEFINE_RECORD(ZCEngineTextures, ZCENGINETEXTURES_MEMBERS)
ZREFL_DEFINE_RECORD(ZCRenderTarget, ZCRENDERTARGET_MEMBERS)

int32 gShadowMapWidth = 1024;
int32 gShadowMapHeight = 1024;
