// The cube-map renderer: its six face views (where each looks, from where, with what projection),
// what it does without a usable cube texture or when post-loaded twice, its place in the engine's
// queue, and the frame it draws (faces bound in order, the window's clear colour, motion blur
// off only while the faces draw, render target 0 put back).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderView.h"
#include "engine/render/Textures.h"
#include "engine/world/CubeMapRenderer.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/render/FramePassFixture.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
ZOCubeTexture* MakeRendererCube(uint32 inSize, int32 inIsRenderTarget)
{
  ZOCubeTexture* cube = ZFCreateObjectOfClass<ZOCubeTexture>(ZUID(), nullptr);
  cube->mWidth = inSize;
  cube->mHeight = inSize;
  cube->mIsRenderTarget = inIsRenderTarget;
  return cube;
}

ZECubeMapRenderer* SpawnRenderer(ZOUniverse* inUniverse, const ZCVector3& inLocation, ZOCubeTexture* inCube)
{
  ZEEntity* entity =
      inUniverse->SpawnEntity(ZECubeMapRenderer::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
  auto* renderer = static_cast<ZECubeMapRenderer*>(entity);
  renderer->mRenderTarget = inCube;
  renderer->PostLoad();
  return renderer;
}

// The axis (0..5: +X, -X, +Y, -Y, +Z, -Z) whose point 12 units from the eye lands in the centre
// of the view, in front of it; -1 when none does.
int32 AxisSeenInTheCentre(const ZUCameraView& inView, const ZCVector3& inEye)
{
  const ZCVector3 axes[6] = {ZCVector3(1, 0, 0),  ZCVector3(-1, 0, 0), ZCVector3(0, 1, 0),
                             ZCVector3(0, -1, 0), ZCVector3(0, 0, 1),  ZCVector3(0, 0, -1)};
  int32 seen = -1;
  for (int32 a = 0; a < 6; ++a)
  {
    const ZCVector3 view = inView.mView.TransformPoint(inEye + axes[a] * 12.0f);
    if (view.mZ < 0.0f && std::fabs(view.mX) < 1e-3f && std::fabs(view.mY) < 1e-3f)
    {
      EXPECT_EQ(seen, -1) << "two axes in the centre";
      seen = a;
    }
  }
  return seen;
}
}  // namespace

class CubeMapRendererTest : public ZTWorldTest
{
};

TEST_F(CubeMapRendererTest, EachFaceViewLooksAlongItsOwnAxisFromTheRenderer)
{
  const ZCVector3 eye(5.0f, -7.0f, 3.0f);
  ZECubeMapRenderer* renderer = SpawnRenderer(mUniverse, eye, MakeRendererCube(64, 1));
  ASSERT_EQ(renderer->mFaceViews.GetLength(), 6);

  std::vector<int32> axes;
  for (int32 face = 0; face < 6; ++face)
  {
    const ZUCameraView& view = *renderer->mFaceViews[face];
    SCOPED_TRACE(face);
    // The rows are -Z, -X, -Y of the face's rotation, each moved by the eye.
    const ZCMatrix rotation(kCubeFaceRotations[face]);
    const ZCVector3 rows[3] = {-rotation.GetAxis(2), -rotation.GetAxis(0), -rotation.GetAxis(1)};
    for (int r = 0; r < 3; ++r)
    {
      EXPECT_NEAR(view.mView.mElements[4 * r + 0], rows[r].mX, 1e-6f);
      EXPECT_NEAR(view.mView.mElements[4 * r + 1], rows[r].mY, 1e-6f);
      EXPECT_NEAR(view.mView.mElements[4 * r + 2], rows[r].mZ, 1e-6f);
      EXPECT_NEAR(view.mView.mElements[4 * r + 3], -rows[r].Dot(eye), 1e-4f);
    }
    EXPECT_NEAR(view.mView.TransformPoint(eye).GetLength(), 0.0f, 1e-4f);
    // A quarter turn each way: a square 90-degree frustum from 0.1 to 200.
    EXPECT_NEAR(view.mProjection.mElements[0], 1.0f, 1e-5f);
    EXPECT_NEAR(view.mProjection.mElements[5], 1.0f, 1e-5f);
    EXPECT_NEAR(view.mProjection.mElements[10], 200.0f / (0.1f - 200.0f), 1e-5f);
    EXPECT_NEAR(view.mProjection.mElements[11], 0.1f * 200.0f / (0.1f - 200.0f), 1e-5f);
    EXPECT_TRUE(view.mViewProjection.IsAlmostEqual(view.mProjection * view.mView, 1e-5f));
    EXPECT_EQ(view.mViewportRect.GetWidth(), 64.0f);
    EXPECT_EQ(view.mViewportRect.GetHeight(), 64.0f);
    EXPECT_EQ(view.mCullClockwise, 0);
    // The view stands where the renderer does, turned like its face; nothing is culled by
    // frustum.
    EXPECT_EQ(view.mLocation, eye);
    EXPECT_EQ(view.mRotation.mPitch, kCubeFaceRotations[face].mPitch);
    EXPECT_EQ(view.mRotation.mYaw, kCubeFaceRotations[face].mYaw);
    EXPECT_EQ(view.mRotation.mRoll, kCubeFaceRotations[face].mRoll);
    EXPECT_TRUE(view.mFrustumPlanes.IsEmpty());
    EXPECT_EQ(view.mOwner, nullptr);
    axes.push_back(AxisSeenInTheCentre(view, eye));
  }
  // Face i looks along the world axis of the device's face i (+X, -X, +Y, -Y, +Z, -Z), so a
  // direction read from the cube finds what lies that way.
  EXPECT_EQ(axes, std::vector<int32>({0, 1, 2, 3, 4, 5}));
}

TEST_F(CubeMapRendererTest, WithoutARenderTargetCubeItBuildsNoViewsButStillQueuesItself)
{
  ZUArray<ZECubeMapRenderer*>* queue = ZFGetCubeMapRenderersNeedingUpdate();
  ASSERT_NE(queue, nullptr);
  struct Case
  {
    const char* mName;
    ZOCubeTexture* mTarget;
    bool mLogs;
  } const cases[] = {
      {"no texture", nullptr, false},
      {"cube that is no render target", MakeRendererCube(64, 0), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    queue->Clear();
    ZTestLogCapture log;
    ZECubeMapRenderer* renderer = SpawnRenderer(mUniverse, ZCVector3(0, 0, 0), nullptr);
    renderer->mRenderTarget = c.mTarget;
    renderer->PostLoad();
    EXPECT_TRUE(renderer->mFaceViews.IsEmpty());
    int lines = 0;
    for (const std::u16string& line : log.Lines())
      if (line.find(u"Cube-map renderer '" + std::u16string(renderer->GetFullPath().GetCString()) + u"'") == 0)
        ++lines;
    EXPECT_EQ(lines, c.mLogs ? 1 : 0);
    renderer->Tick();
    renderer->Tick();
    ASSERT_EQ(queue->GetLength(), 1);
    EXPECT_EQ((*queue)[0], renderer);
  }
  queue->Clear();
}

// A second post-load makes the six again (the leak checker sees the first six freed), and the
// destructor frees them.
TEST_F(CubeMapRendererTest, PostLoadRebuildsTheSixViews)
{
  ZECubeMapRenderer* renderer = SpawnRenderer(mUniverse, ZCVector3(1, 2, 3), MakeRendererCube(32, 1));
  renderer->mLocation = ZCVector3(4, 5, 6);
  renderer->PostLoad();
  ASSERT_EQ(renderer->mFaceViews.GetLength(), 6);
  EXPECT_EQ(renderer->mFaceViews[0]->mLocation, ZCVector3(4, 5, 6));
  EXPECT_EQ(renderer->mFaceViews[5]->mViewportRect.GetWidth(), 32.0f);

  renderer->Destroy();
  ZFCollectGarbage();
}

// The frame of one renderer on the recording device.
class CubeMapRenderFacesTest : public ZTFramePassTest
{
};

namespace
{
int32 sMotionBlurSeenByFaces = -1;
const ZUArray<ZOLightDonk*>* NoteMotionBlur()
{
  sMotionBlurSeenByFaces = gMotionBlurEnabled;
  return nullptr;
}
}  // namespace

TEST_F(CubeMapRenderFacesTest, BindsEachFaceClearsToTheWindowColourAndPutsTheFrameBack)
{
  ZOCubeTexture* cube = MakeRendererCube(64, 1);
  mTextureNames[cube] = "Cube";
  ZECubeMapRenderer* renderer = SpawnRenderer(mUniverse, ZCVector3(0, 0, 0), cube);
  ASSERT_EQ(renderer->mFaceViews.GetLength(), 6);

  ZURenderView view(320.0f, 240.0f);
  view.mClearColor = ZCByteColor(10, 20, 30, 40);
  const ZCRenderTarget frame = ZRGetRenderTarget(0);
  gMotionBlurEnabled = 1;
  sMotionBlurSeenByFaces = -1;
  const auto savedLights = gFrameWorldHooks.mGetLights;
  gFrameWorldHooks.mGetLights = &NoteMotionBlur;
  ClearCalls();
  renderer->RenderFaces(&view);
  gFrameWorldHooks.mGetLights = savedLights;

  EXPECT_EQ(sMotionBlurSeenByFaces, 0);
  EXPECT_EQ(gMotionBlurEnabled, 1);
  gMotionBlurEnabled = 0;
  const ZCRenderTarget after = ZRGetRenderTarget(0);
  EXPECT_EQ(after.mTexture, frame.mTexture);
  EXPECT_EQ(after.mFaceIndex, frame.mFaceIndex);

  // Face i bound, then cleared whole (target, depth 1, stencil 0) to the view's colour.
  std::vector<std::string> binds;
  for (const std::string& event : Events())
    if (event.rfind("SetRenderTarget(", 0) == 0)
      binds.push_back(event);
  const std::vector<std::string> expected = {
      "SetRenderTarget(0, 0, Cube)", "SetRenderTarget(0, 1, Cube)", "SetRenderTarget(0, 2, Cube)",
      "SetRenderTarget(0, 3, Cube)", "SetRenderTarget(0, 4, Cube)", "SetRenderTarget(0, 5, Cube)",
      "SetRenderTarget(0, 0, -)"};
  EXPECT_EQ(binds, expected);
  int32 clears = 0;
  for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
  {
    if (call.mName != "Clear" || call.mArgs[1] != 7.0)
      continue;
    ++clears;
    EXPECT_EQ(static_cast<uint32>(call.mArgs[2]), 0x280A141Eu);
    EXPECT_EQ(call.mArgs[3], 1.0);
    EXPECT_EQ(call.mArgs[4], 0.0);
  }
  EXPECT_EQ(clears, 6);
}

// The render view draws every queued renderer through the hook, then empties the queue.
TEST_F(CubeMapRenderFacesTest, TheRenderViewDrawsTheQueuedRenderersAndEmptiesTheQueue)
{
  ZOCubeTexture* cube = MakeRendererCube(16, 1);
  mTextureNames[cube] = "Cube";
  ZECubeMapRenderer* renderer = SpawnRenderer(mUniverse, ZCVector3(0, 0, 0), cube);
  ZUArray<ZECubeMapRenderer*>* queue = ZFGetCubeMapRenderersNeedingUpdate();
  ASSERT_NE(queue, nullptr);
  queue->Clear();
  renderer->Tick();
  auto* const savedHook = gRenderCubeMapFacesHook;
  ZFInstallCubeMapRenderer();
  ZURenderView view(320.0f, 240.0f);
  view.mShouldRenderCameraViews = 1;
  ClearCalls();
  view.Render();
  gRenderCubeMapFacesHook = savedHook;
  EXPECT_TRUE(queue->IsEmpty());
  int32 faces = 0;
  for (const std::string& event : Events())
    faces += event.find(", Cube)") != std::string::npos ? 1 : 0;
  EXPECT_EQ(faces, 6);
}
