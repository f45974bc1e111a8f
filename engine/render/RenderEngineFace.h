// What a render view's frame reads of the engine object, which stands on a higher floor
// (engine/core/Zarnith.cpp defines these). Without an engine object each answers null.
#pragma once

#include "foundation/core/Array.h"

struct ZCDebugTextRecord;
class ZOObject;

ZUArray<ZCDebugTextRecord>* ZFGetDebugTextRecords();
ZOObject* ZFGetMidFont();
// The donks whose distortion is drawn after the screens' pass, emptied every frame.
ZUArray<ZOObject*>* ZFGetPostponedDistortionSet();
// Cube-map renderers waiting for a redraw; their renderer empties the list.
ZUArray<ZOObject*>* ZFGetCubeMapRenderersNeedingUpdate();
