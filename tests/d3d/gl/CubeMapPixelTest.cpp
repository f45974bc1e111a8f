// The cube-map renderer on the GL device: the program started in-process on a copy of the built
// game data, FixtureReflect loaded on the main thread, its renderer ticked once and the main
// window rendered once. Each face of the render-target cube then holds, in its centre, the
// colour of the block on its view's axis.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/d3d/gl/InProcessProgram.h"

#include "d3d/D3D.h"
#include "d3d/D3DTextures.h"
#include "d3d/standin/GLDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/RenderView.h"
#include "engine/render/Textures.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/CubeMapRenderer.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/ObjectIterators.h"

namespace
{
namespace fs = std::filesystem;

class CubeMapPixelTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string reason;
    if (!D3DGLDeviceAvailable(&reason))
      GTEST_SKIP() << "no EGL device: " << reason;
    mProgram.Start("cube_map", 320, 180);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(gD3DDevice, nullptr);
    ASSERT_NE(gUniverse, nullptr);
    gUniverse->FinishLoadingSector(ZUString(u"FixtureReflect"));
    mView = gWindowManager ? gWindowManager->mMainWindow : nullptr;
    ASSERT_NE(mView, nullptr);
  }
  void TearDown() override { mProgram.Stop(); }

  // The centre texel of one face of the cube, as 0xAARRGGBB.
  uint32_t CentreTexel(ZOCubeTexture* inCube, int32 inFace)
  {
    IDirect3DCubeTexture9* device =
        static_cast<IDirect3DCubeTexture9*>(inCube->mPlatformTextureData->GetDeviceTexture());
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(inFace), 0, &surface), D3D_OK);
    IDirect3DTexture9* copy = nullptr;
    EXPECT_EQ(gD3DDevice->CreateTexture(inCube->mWidth, inCube->mHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                        &copy, nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    uint32_t texel = 0;
    if (surface && copy && copy->GetSurfaceLevel(0, &level) == D3D_OK)
    {
      EXPECT_EQ(gD3DDevice->GetRenderTargetData(surface, level), D3D_OK);
      D3DLOCKED_RECT locked = {};
      if (level->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
      {
        std::memcpy(&texel,
                    static_cast<const uint8_t*>(locked.pBits) + (inCube->mHeight / 2) * locked.Pitch +
                        (inCube->mWidth / 2) * 4,
                    4);
        level->UnlockRect();
      }
      level->Release();
    }
    if (copy)
      copy->Release();
    if (surface)
      surface->Release();
    return texel;
  }

  ZTInProcessProgram mProgram;
  ZURenderView* mView = nullptr;
};

TEST_F(CubeMapPixelTest, EachFaceShowsTheBlockOnItsAxis)
{
  ZECubeMapRenderer* renderer = nullptr;
  for (ZUObjectIterator<ZECubeMapRenderer> it(ZECubeMapRenderer::sClass, EOF_IsGarbage | EOF_IsTemplate); it.IsValid();
       it.Next())
    renderer = it.GetCurrent();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->mRenderTarget, nullptr);
  ASSERT_NE(renderer->mRenderTarget->mPlatformTextureData, nullptr);
  ASSERT_EQ(renderer->mFaceViews.GetLength(), 6);
  // The tick queues the renderer; the main view's render draws its faces and empties the queue.
  renderer->Tick();
  mView->Render();
  EXPECT_TRUE(gZarnith->mCubeMapRenderersNeedingUpdate.IsEmpty());
  // The blocks' colours by the axis each face view looks along (+X, -X, +Y, -Y, +Z, -Z); the
  // axis is found from the face's own view matrix. The mirror sphere around the renderer must
  // not show in any face: it would cover the face with a read of the cube being drawn.
  const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
  const ZCVector3 axes[6] = {ZCVector3(1, 0, 0),  ZCVector3(-1, 0, 0), ZCVector3(0, 1, 0),
                             ZCVector3(0, -1, 0), ZCVector3(0, 0, 1),  ZCVector3(0, 0, -1)};
  for (int32 face = 0; face < 6; ++face)
  {
    int32 axis = -1;
    for (int32 a = 0; a < 6; ++a)
    {
      const ZCVector3 view = renderer->mFaceViews[face]->mView.TransformPoint(axes[a] * 12.0f);
      if (view.mZ < 0.0f && view.mX * view.mX + view.mY * view.mY < 1e-4f)
        axis = a;
    }
    ASSERT_GE(axis, 0) << face;
    EXPECT_EQ(CentreTexel(renderer->mRenderTarget, face) & 0xFFFFFFu, colours[axis] & 0xFFFFFFu) << "face " << face;
  }
}
}  // namespace
