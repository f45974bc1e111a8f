// The cube-map renderer: an entity that draws the world around its location into the six faces
// of a render-target cube texture every frame it ticks, for materials that read the cube as a
// reflection or environment light. It draws nothing itself: it keeps one camera view per face,
// queues itself on the engine object when it ticks, and the render view draws its faces before
// its own camera views (through gRenderCubeMapFacesHook, which ZFInstallCubeMapRenderer sets).
#pragma once

#include "engine/render/Textures.h"
#include "engine/world/Entities.h"
#include "foundation/object/Reflection.h"

class ZO2DBillboardSpriteDonk;
class ZUCameraView;
class ZURenderView;

// The Euler rotation of each face's view, in the device's face order (+X, -X, +Y, -Y, +Z, -Z).
extern const ZCEulerRot kCubeFaceRotations[6];
constexpr float kCubeFaceFieldOfView = 1.5707964f;
constexpr float kCubeFaceNearPlane = 0.1f;
constexpr float kCubeFaceFarPlane = 200.0f;

// mFaceViews are made from the cube texture when the renderer is post-loaded; never stored.
#define ZECUBEMAPRENDERER_MEMBERS(X)                                                        \
  X(Member, ZOCubeTexture*, mRenderTarget, ZREFL_CLASS(ZOCubeTexture), 0x0)                      \
  X(Member, ZUArray<ZUCameraView*>, mFaceViews, ZREFL_PRIM(PtrMirror), 0x1)                 \
  X(Member, ZO2DBillboardSpriteDonk*, mSprite, ZREFL_CLASS(ZO2DBillboardSpriteDonk), 0x0)

class ZECubeMapRenderer : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZECUBEMAPRENDERER_MEMBERS)
  ZECubeMapRenderer() : mRenderTarget(nullptr), mSprite(nullptr) {}
  // Frees the face views.
  ~ZECubeMapRenderer() override;
  // The entity's post-load, then the six face views (made again on every post-load). A cube
  // texture that is not a render target gets no views and one log line.
  void PostLoad() override;
  // Queues this renderer once on the engine object's list of cube maps to render.
  void Tick() override;
  // Draws every face: face i bound as render target 0, cleared to the view's clear colour
  // (depth 1, stencil 0) and rendered through face view i, with motion blur off. Render target
  // 0 and motion blur are put back afterwards.
  void RenderFaces(ZURenderView* inView);

  ZREFL_REFLECTED_CLASS(ZECubeMapRenderer)

private:
  void FreeFaceViews();
};

// Sets gRenderCubeMapFacesHook; start-up calls it once.
void ZFInstallCubeMapRenderer();
