// The pilot world with a recording device under the HUD drawers: every batch the 2D drawer
// flushes is read back as it reaches the device (its texture and mask, its vertices, the batch
// constant in the vertex constants), so a test sees each picture, colour and place in order.
// The pilot's main camera view hangs above the origin looking straight down.
#pragma once

#include <vector>

#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/Textures.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "engine/render/Fonts.h"
#include "tests/engine/render/FontFixture.h"
#include "tests/velmora/pilots/PilotFixture.h"

// One batch as the device got it.
struct ZTMapBatch
{
  const ZOObject* mTexture = nullptr;
  const ZOObject* mMask = nullptr;
  float mBatchConstant = 0.0f;
  std::vector<ZCPrimitiveVertex> mVertices;
};

class ZTMapDrawTest : public ZTPilotTest
{
public:
  // Looking straight down (the view's forward axis along -z).
  static ZCEulerRot LookingDown() { return ZCEulerRot(-16384, 0, 0); }

  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_MULTITHREADED));
    mRecording = D3DAsRecordingDevice(gD3DDevice);
    mWhite = Texture(1, 1);
    WhiteTexture() = mWhite;
    mSavedWhiteHook = gGetWhiteTextureHook;
    gGetWhiteTextureHook = [] { return WhiteTexture(); };
    ASSERT_FALSE(mView->mCameraViews.IsEmpty());
    mBrain->mCameraView = &mView->mCameraViews[0];
    mBrain->mCameraView->SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, mView->mWidth, mView->mHeight),
                                       0.7853982f, 1.0f, 20000.0f);
    mBrain->mCameraView->SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 100.0f), LookingDown());
    // Its rays come from the frustum, which the frame's render keeps up to date.
    mBrain->mCameraView->UpdateFrustum();
    mSavedScale = gUIWidthScale;
    gUIWidthScale = 1.0f;
    Recorder() = this;
    gFrameSeamRecorder = [](const ZCFrameSeamCall& inCall) { Recorder()->Seam(inCall); };
  }

  void TearDown() override
  {
    gFrameSeamRecorder = nullptr;
    Recorder() = nullptr;
    for (ZOFont* font : mRootedFonts)
    {
      font->mTextures[0]->SetIsRoot(false);
      font->SetIsRoot(false);
    }
    mRootedFonts.clear();
    gUIWidthScale = mSavedScale;
    gGetWhiteTextureHook = mSavedWhiteHook;
    WhiteTexture() = nullptr;
    if (mBrain)
      mBrain->mCameraView = nullptr;
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    ZTPilotTest::TearDown();
  }

  // A texture of the given size in the sector.
  ZOTexture* Texture(uint32 inWidth, uint32 inHeight)
  {
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    texture->mWidth = inWidth;
    texture->mHeight = inHeight;
    return texture;
  }

  // The font fixture's glyph font (6 x 10 pixels but for 'W', space and '|', each at u = code /
  // 128), rooted until the test ends.
  ZOFont* Font()
  {
    ZOFont* font = ZTMakeGlyphFont();
    mRootedFonts.push_back(font);
    return font;
  }

  // The batches drawing inElement made, in order.
  std::vector<ZTMapBatch> DrawElement(ZOUIElement* inElement, float inBatchConstant = 1.0f)
  {
    mBatches.clear();
    ZU2DDrawer drawer;
    drawer.SetOpacity(inBatchConstant);
    mDrawer = &drawer;
    inElement->Draw(&drawer);
    drawer.Flush();
    mLastConstant = drawer.mColorMultiplier;
    mDrawer = nullptr;
    return mBatches;
  }

  // The quads of the batches, each as its four corners.
  static std::vector<std::vector<ZCPrimitiveVertex>> Quads(const ZTMapBatch& inBatch)
  {
    std::vector<std::vector<ZCPrimitiveVertex>> quads;
    for (size_t i = 0; i + 3 < inBatch.mVertices.size(); i += 4)
      quads.emplace_back(inBatch.mVertices.begin() + static_cast<long>(i),
                         inBatch.mVertices.begin() + static_cast<long>(i + 4));
    return quads;
  }

  // A colour as the vertices carry it.
  static uint32 Packed(const ZCByteColor& inColor)
  {
    ZU2DDrawer drawer;
    drawer.AddVertexNoUV(0.0f, 0.0f, 0.0f, inColor);
    const uint32 packed = drawer.mVertices[0].mColor;
    drawer.Reset();
    return packed;
  }

  D3DRecordingDevice* mRecording = nullptr;
  ZOTexture* mWhite = nullptr;
  float mLastConstant = 0.0f;
  float mSavedScale = 1.0f;

private:
  static ZTMapDrawTest*& Recorder()
  {
    static ZTMapDrawTest* sRecorder = nullptr;
    return sRecorder;
  }
  static ZOTexture*& WhiteTexture()
  {
    static ZOTexture* sWhite = nullptr;
    return sWhite;
  }

  // A flush binds its texture (stage 0), then its mask (stage 1), after the batch constant.
  void Seam(const ZCFrameSeamCall& inCall)
  {
    if (!mDrawer || std::string(inCall.mName) != "SetTexture")
      return;
    if (inCall.mArgs[0] == 1 && !mBatches.empty())
    {
      mBatches.back().mMask = inCall.mTexture;
      return;
    }
    if (inCall.mArgs[0] != 0)
      return;
    ZTMapBatch batch;
    batch.mTexture = inCall.mTexture;
    batch.mBatchConstant = mRecording->GetVertexConstants()[46 * 4];
    for (const ZCPrimitiveVertex& vertex : mDrawer->mVertices)
      batch.mVertices.push_back(vertex);
    mBatches.push_back(batch);
  }

  ZU2DDrawer* mDrawer = nullptr;
  std::vector<ZTMapBatch> mBatches;
  std::vector<ZOFont*> mRootedFonts;
  ZOTexture* (*mSavedWhiteHook)() = nullptr;
};
