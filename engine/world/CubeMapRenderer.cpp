#include "engine/world/CubeMapRenderer.h"

#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/render/CameraView.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderView.h"
#include "engine/render/Textures.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZECubeMapRenderer, ZECUBEMAPRENDERER_MEMBERS)

const ZCEulerRot kCubeFaceRotations[6] = {
    ZCEulerRot(0, 16384, 0),     ZCEulerRot(32768, -16384, 0), ZCEulerRot(16384, 0, 0),
    ZCEulerRot(-16384, 32768, 0), ZCEulerRot(0, 16384, -16384), ZCEulerRot(0, 16384, 16384),
};

namespace
{
constexpr uint32 kClearAll = 0x7;  // target, depth and stencil

void RenderQueuedFaces(ZECubeMapRenderer* inRenderer, ZURenderView* inView)
{
  if (inRenderer)
    inRenderer->RenderFaces(inView);
}
}  // namespace

void ZFInstallCubeMapRenderer()
{
  gRenderCubeMapFacesHook = &RenderQueuedFaces;
}

ZECubeMapRenderer::~ZECubeMapRenderer()
{
  // The engine's queue holds its renderers as references, so none is collected while queued.
  FreeFaceViews();
}

void ZECubeMapRenderer::FreeFaceViews()
{
  for (ZUCameraView* view : mFaceViews)
    delete view;
  mFaceViews.Clear();
}

void ZECubeMapRenderer::PostLoad()
{
  ZEEntity::PostLoad();
  // A second post-load makes the six again rather than stacking six more.
  FreeFaceViews();
  if (!mRenderTarget)
    return;
  if (!mRenderTarget->IsOfClass(ZOCubeTexture::sClass) || !mRenderTarget->mIsRenderTarget)
  {
    // Its faces could never be bound for drawing.
    ZFPrintf(gTextWriter, u"Cube-map renderer '%ls': '%ls' is not a render-target cube texture, so it renders nothing",
             GetFullPath().GetCString(), mRenderTarget->GetFullPath().GetCString());
    return;
  }
  const float width = static_cast<float>(mRenderTarget->mWidth);
  const float height = static_cast<float>(mRenderTarget->mHeight);
  for (int32 face = 0; face < 6; ++face)
  {
    ZUCameraView* view = new ZUCameraView();
    view->mViewportRect = ZCRect(0.0f, 0.0f, width, height);
    view->mFieldOfView = kCubeFaceFieldOfView;
    view->mNearPlane = kCubeFaceNearPlane;
    view->mFarPlane = kCubeFaceFarPlane;
    view->mProjection.SetPerspective(kCubeFaceFieldOfView, 1.0f, kCubeFaceNearPlane, kCubeFaceFarPlane);
    // The eye constant, translucent sorting and light visibility read the view's place, so it
    // stands where the renderer does. The plane list stays empty: no frustum culling.
    view->mLocation = mLocation;
    view->mRotation = kCubeFaceRotations[face];
    ZRSetCubeFaceViewMatrix(view->mView, mLocation, kCubeFaceRotations[face]);
    view->mViewProjection.SetToProduct(view->mProjection, view->mView);
    view->mInverseViewProjection.SetInverse(view->mViewProjection);
    view->mCullClockwise = 0;
    view->mShouldUpdateFrustum = 0;
    mFaceViews.Append(view);
  }
}

void ZECubeMapRenderer::Tick()
{
  ZEEntity::Tick();
  // Once in the list however many ticks pass before the render view takes it.
  if (ZUArray<ZECubeMapRenderer*>* queue = ZFGetCubeMapRenderersNeedingUpdate())
    queue->AddUnique(this);
}

void ZECubeMapRenderer::RenderFaces(ZURenderView* inView)
{
  if (mFaceViews.IsEmpty() || !mRenderTarget || !inView)
    return;
  const ZCRenderTarget previous = ZRGetRenderTarget(0);
  // No velocity pre-pass into the frame's motion-blur target while the faces draw.
  const int32 motionBlur = gMotionBlurEnabled;
  gMotionBlurEnabled = 0;
  for (int32 face = 0; face < mFaceViews.GetLength(); ++face)
  {
    ZRSetRenderTarget(0, ZCRenderTarget{mRenderTarget, face});
    ZRClear(kClearAll, inView->mClearColor, 1.0f, 0);
    mFaceViews[face]->Render(0);
  }
  gMotionBlurEnabled = motionBlur;
  ZRSetRenderTarget(0, previous);
}
