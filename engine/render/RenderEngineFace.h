// What a render view's frame reads of the engine object, which stands on a higher floor
// (engine/core/Zarnith.cpp defines these). Without an engine object each answers null.
#pragma once

#include "foundation/core/Array.h"

struct ZCDebugTextRecord;
class ZOObject;

ZUArray<ZCDebugTextRecord>* ZFGetDebugTextRecords();
ZOObject* ZFGetMidFont();
// The engine object's small font, which debug labels (bone names) are drawn in.
ZOObject* ZFGetLittleFont();
// The donks whose distortion is drawn after the screens' pass, emptied every frame.
ZUArray<ZOObject*>* ZFGetPostponedDistortionSet();
// Cube-map renderers waiting for a redraw (entities of the world floor: only named here); the
// render view draws their faces and empties the list.
class ZECubeMapRenderer;
ZUArray<ZECubeMapRenderer*>* ZFGetCubeMapRenderersNeedingUpdate();

class ZOMaterial;
class ZOShaderTable;
// The engine object's shader table and default material (null without an engine object).
ZOShaderTable* ZFGetShaderTable();
ZOMaterial* ZFGetDefaultMaterial();
// True while a sector loads on another thread and has not finished.
bool ZFIsLoadingOnAnotherThread();
// The engine's scene texture (null without an engine object or before the render targets).
ZOObject* ZFGetSceneTexture();
// The engine object's render-target textures (null without an engine object).
struct ZCEngineTextures;
ZCEngineTextures* ZFGetEngineTextures();
// The engine object's record of what each render target holds (null without an engine object).
struct ZCRenderTarget;
ZUArray<ZCRenderTarget>* ZFGetRenderTargetRecords();
// True once the engine object exists (defined with the session face).
bool ZFHasEngineObject();
// The editor's picking material and the name of its colour parameter, the editor's material of
// invisible donks, the default substance of rigid meshes (null or the null name without an
// engine object).
ZOMaterial* ZFGetDonkIDMaterial();
struct ZUID;
ZUID ZFGetDonkIDParamName();
ZOMaterial* ZFGetInvisibleDonkEditorMaterial();
ZOObject* ZFGetDefaultRigidMeshSubstance();
// The engine object's shared terrain grid slot (null without an engine object).
ZOObject** ZFGetDefaultTerrainMeshSlot();
