// Drawing of a screen's vector graphic: the instance tree walked with placement matrices,
// colour transforms and a stereo-depth factor, masking layers through the stencil buffer, shape
// paths turned into cached triangle meshes (flattened curves, ear-clipped fills, strokes) drawn
// with the vector-graphics shader, and text fields drawn with the screen's 2D drawer.
//
// Shader interface (data/ShaderCode/VectorGraphics*.hlsl): pixel c8 the flat colour, c9-c10
// the colour transform (multiplier, addend), c11.x the mode; vertex c14-c17 projection x
// current matrix, c41.x the mode, c42-c45 the fill transform, c46 the depth vector. Modes:
// 0 flat colour, 1 bitmap, 2 linear gradient, 3 radial gradient.
#pragma once

#include "engine/ui/VectorGraphics.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"

class ZOUIScreen;
class ZU2DDrawer;

// Content coordinates of a graphic (W x H) to back-buffer pixels. With the aspect ratio kept
// the graphic is centred in a view W' = H x back width / back height wide; shapes, text and
// button hit areas all use this one mapping.
struct ZCVGScreenMapping
{
  float mWidth = 0.0f;       // W
  float mHeight = 0.0f;      // H
  float mViewWidth = 0.0f;   // W'
  float mBackWidth = 0.0f;
  float mBackHeight = 0.0f;

  bool IsValid() const;
  ZCVector2 ToPixels(const ZCVector2& inPoint) const;
};
ZCVGScreenMapping ZFGetVGScreenMapping(const ZCRect& inFrameRect, bool inKeepAspectRatio);
// The size the graphic is drawn to: the device's render target 0, or the configured screen
// size without a device.
ZCIntVector2 ZFGetVGBackBufferSize();

// Draws the screen's graphic (its root instance) with the drawer for text.
void ZFDrawVGScreen(ZOUIScreen* inScreen, ZU2DDrawer* inDrawer);
// The same for a root instance of a sprite, as a screen keeping (or not) the aspect ratio.
void ZFDrawVGRoot(ZUVGCharacterInstanceData* inRoot, const ZCRect& inFrameRect, bool inKeepAspectRatio,
                  ZU2DDrawer* inDrawer);

// Limits of one path's meshes: 16-bit indices and the triangulator's corner count.
static const int32 kVGMaxFillPoints = 32767;
static const int32 kVGMaxStrokePoints = 32767;  // two vertices each: 65,534 vertices
// Flattening stops a little past both limits (such a path is not drawn).
static const int32 kVGMaxFlattenedPoints = 65536;
// Curve subdivision depth (points far apart or not finite never meet the tolerance).
static const int32 kVGMaxCurveDepth = 16;

// Flattens a path at the tolerance; false (and no points) when a point is not finite.
bool ZFFlattenVGPath(const ZCVGPath& inPath, float inTolerance, ZUArray<ZCVector2>& outPoints);
// Triangles of a stroke of the given width along the points (see the drawing file).
void ZFTessellateVGStroke(const ZCVector2* inPoints, int32 inCount, float inWidth, bool inIsClosed,
                          ZUArray<ZCVector2>& outVertices, ZUArray<uint16>& outIndices);
// Adds a render unit for scale inScale to the path (dropping the smallest-scale one beyond four)
// and fills its buffers; answers the unit.
ZCVGCachedRenderUnit& ZFBuildVGRenderUnit(const ZOVGShape& inShape, ZCVGPath& ioPath, float inScale);
// Frees the path's render units and their buffers.
void ZFReleaseVGRenderUnits(ZCVGPath& ioPath);
// Frees the render units of every shape (before a device reset).
void ZFClearVGRenderCaches();

// Drawing state, for tests: the stencil level (masks in force) and the mask-definition nesting.
int32 ZFGetVGStencilLevel();
int32 ZFGetVGMaskNesting();
