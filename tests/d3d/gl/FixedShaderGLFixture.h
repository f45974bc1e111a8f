// What the GL checks of the engine's fixed shaders share: the shipped shader code in the tree,
// an engine object with a shader table, the fixed shaders compiled, and a target of the given
// size standing in for the back buffer. Subclasses undo their own state before this TearDown.
#pragma once

#include "tests/d3d/gl/MaterialGLFixture.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "d3d/D3DTextures.h"
#include "engine/core/Zarnith.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Textures.h"
#include "foundation/object/GarbageCollecting.h"

class ZTFixedShaderGLTest : public ZTMaterialGLTest
{
protected:
  ZTFixedShaderGLTest(int32 inWidth = 640, int32 inHeight = 480) : mWidth(inWidth), mHeight(inHeight) {}

  void SetUp() override
  {
    ZTMaterialGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The shipped shader code where the file manager looks for it.
    std::filesystem::create_directories(mTree / std::string("Zarnith"));
    std::filesystem::create_directory_symlink(std::filesystem::path(ZT_ENGINE_FOLDER) / "ShaderCode",
                                              mTree / std::string("Zarnith/ShaderCode"));
    gD3DDevice = mDevice;
    gD3D = mD3D;
    mSavedReady = gIsRendererReady;
    gIsRendererReady = true;
    mSavedSize[0] = gScreenWidth;
    mSavedSize[1] = gScreenHeight;
    gScreenWidth = mWidth;
    gScreenHeight = mHeight;
    mTarget = MakeTarget(mWidth, mHeight);
    ASSERT_NE(mTarget, nullptr);
    gBackBuffer = mTarget;
    // The viewport's screen transform is only written when the viewport changes, and that
    // memory outlives a test's device: a rectangle no test uses makes the next one write it.
    ZRSetViewport(ZCRect(0.0f, 0.0f, 1.0f, 1.0f));

    ZOClass* engineClass = ZFFindClass(u"Engine.ZOZarnith");
    ASSERT_NE(engineClass, nullptr);
    gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(engineClass, ZUID(), nullptr, nullptr, nullptr, 0));
    ASSERT_NE(gZarnith, nullptr);
    gZarnith->SetIsRoot(true);
    ZOContainer* container = ZFCreateContainerAtPath(u"FixedShaderGLTable", nullptr, nullptr);
    ASSERT_NE(container, nullptr);
    container->SetIsRoot(true);
    mRooted.push_back(container);
    gZarnith->mShaderTable = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(u"ShaderTable"), container);
    ZRInitStartupScreenShaders();
    ZRCreateFixedVertexDeclarations();
    ZRInitFixedShaders();
    ASSERT_NE(gUITextureLinkedShader, nullptr);
  }
  void TearDown() override
  {
    if (mDevice)
    {
      ZRReleaseFixedShaderData();
      for (int32 stage = 0; stage < 3; ++stage)
        mDevice->SetTexture(stage, nullptr);
      mDevice->SetRenderTarget(0, mTarget);
      if (gMSAARenderTarget)
        gMSAARenderTarget->Release();
      if (gMSAADepthBuffer)
        gMSAADepthBuffer->Release();
      gMSAARenderTarget = nullptr;
      gMSAADepthBuffer = nullptr;
      if (gZarnith)
      {
        gZarnith->mShaderTable = nullptr;
        gZarnith->SetIsRoot(false);
        gZarnith = nullptr;
      }
      for (ZOObject* object : mRooted)
        object->SetIsRoot(false);
      ZFCollectGarbage();
      gBackBuffer = nullptr;
      gScreenWidth = mSavedSize[0];
      gScreenHeight = mSavedSize[1];
      gIsRendererReady = mSavedReady;
      gD3DDevice = nullptr;
      gD3D = nullptr;
    }
    ZTMaterialGLTest::TearDown();
  }

  // A one-level A8R8G8B8 texture object of one colour.
  ZO2DTexture* MakePicture(uint32 inWidth, uint32 inHeight, uint32_t inColor)
  {
    return MakePicture(inWidth, inHeight, std::vector<uint32_t>(size_t(inWidth) * inHeight, inColor));
  }

  // The texels row by row, top row first.
  ZO2DTexture* MakePicture(uint32 inWidth, uint32 inHeight, const std::vector<uint32_t>& inTexels)
  {
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
    texture->SetIsRoot(true);
    mRooted.push_back(texture);
    texture->mMips.InsertZeroed(0, 1);
    ZCMipData& mip = texture->mMips[0];
    mip.mFormat = EPF_A8R8G8B8;
    mip.mWidth = inWidth;
    mip.mHeight = inHeight;
    mip.mPitch = int32(inWidth * 4);
    mip.mTexData.Clear(int32(inWidth * inHeight * 4));
    mip.mTexData.SetLength(int32(inWidth * inHeight * 4));
    for (uint32 i = 0; i < inWidth * inHeight; ++i)
      std::memcpy(mip.mTexData.GetBasePtr() + i * 4, &inTexels[i], 4);
    texture->mWidth = inWidth;
    texture->mHeight = inHeight;
    texture->mMipCount = 1;
    texture->mPixelFormat = EPF_A8R8G8B8;
    texture->CreatePlatformResources();
    EXPECT_NE(texture->mPlatformTextureData, nullptr);
    return texture;
  }

  // A one-level render-target texture object of the target's size.
  ZOTexture* MakeRenderTexture(EPixelFormat inFormat = EPF_A8R8G8B8, const ZUID& inName = ZUID())
  {
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(inName, nullptr);
    texture->SetIsRoot(true);
    mRooted.push_back(texture);
    texture->mWidth = mWidth;
    texture->mHeight = mHeight;
    texture->mMipCount = 1;
    texture->mPixelFormat = inFormat;
    texture->mIsRenderTarget = 1;
    texture->CreatePlatformResources();
    EXPECT_NE(texture->mPlatformTextureData, nullptr);
    return texture;
  }

  // Fills the texture with inColor, and the rectangle with inRectColor when one is given.
  void Fill(ZOTexture* inTexture, uint32_t inColor, const RECT* inRect = nullptr, uint32_t inRectColor = 0)
  {
    ZRSetRenderTarget(0, inTexture, 0);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, inColor, 1.0f, 0), D3D_OK);
    if (inRect)
    {
      ASSERT_EQ(mDevice->Clear(1, inRect, D3DCLEAR_TARGET, inRectColor, 1.0f, 0), D3D_OK);
    }
    ZRSetRenderTarget(0, nullptr, 0);
  }

  const int32 mWidth;
  const int32 mHeight;
  IDirect3DSurface9* mTarget = nullptr;
  std::vector<ZOObject*> mRooted;
  bool mSavedReady = false;
  int32 mSavedSize[2] = {};
};
