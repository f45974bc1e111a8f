// Textures over the recording device: the engine's types bound, a device installed as the back
// end's (renderer ready), message boxes, captions and fatal stops collected, and makers of mip
// chains and image files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/D3DTextures.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/Textures.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/EngineTypesFixture.h"

// Gives each texture test a fresh recording device and engine globals in a known state. SetUp
// empties the collected texts, hooks boxes, captions and fatal stops, creates the device, and then
// saves and overwrites the globals. TearDown unroots the objects and collects them while the
// device still exists, and only then puts back globals, device and hooks. Objects live through a
// test because they are rooted and listed in mRooted. Recorded calls pile up until a test clears
// them, so it clears just before the step it wants to count.
class ZTTextureTest : public ZTEngineTypesTest
{
protected:
  // A function static, because the hooks are lambdas without captures and cannot reach a fixture
  // object. It outlives a test, so SetUp clears it.
  static std::vector<std::string>& Boxes()
  {
    static std::vector<std::string> sBoxes;
    return sBoxes;
  }
  static std::vector<std::string>& Fatals()
  {
    static std::vector<std::string> sFatals;
    return sFatals;
  }
  static std::vector<std::string>& Captions()
  {
    static std::vector<std::string> sCaptions;
    return sCaptions;
  }
  static std::string Utf8(const ZChar* inText)
  {
    char utf8[8192];
    CFWideToUtf8(inText ? inText : u"", utf8, static_cast<int32>(sizeof(utf8)));
    return utf8;
  }

  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    Boxes().clear();
    Fatals().clear();
    Captions().clear();
    ZFSetMessageBoxResponder(
        [](const ZChar* inText, const ZChar* inCaption, uint32)
        {
          // A captioned box is kept as caption|text, an uncaptioned one as its text alone.
          Boxes().push_back(inCaption ? Utf8(inCaption) + "|" + Utf8(inText) : Utf8(inText));
          return 1;
        });
    // The hook returns instead of stopping, so code goes on after a fatal error and a test can
    // look at what it leaves, such as the null from the 33rd lock.
    ZFSetFatalErrorHook([](const ZChar* inText) { Fatals().push_back(Utf8(inText)); });
    gSetTextureCaptionHook = [](ZOTexture*, const ZUString& inCaption)
    { Captions().push_back(Utf8(inCaption.GetCString())); };
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_MULTITHREADED));
    mRecording = D3DAsRecordingDevice(gD3DDevice);
    // Filled by position, so the order must match the members of Saved.
    mSaved = {gIsEditor, gTopMipCountToSkip, gIsCachingMaterialUsage, gIsRendererReady, gMaxAnisotropy};
    gIsEditor = 0;
    gTopMipCountToSkip = 0;
    gIsCachingMaterialUsage = 0;
    gIsRendererReady = true;
    gMaxAnisotropy = 16;
  }

  void TearDown() override
  {
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    ZFCollectGarbage();
    gIsEditor = mSaved.mEditor;
    gTopMipCountToSkip = mSaved.mSkip;
    gIsCachingMaterialUsage = mSaved.mCaching;
    gIsRendererReady = mSaved.mReady;
    gMaxAnisotropy = mSaved.mAnisotropy;
    // A multisampled target leaves this pair in globals; if they stayed, the next test would find
    // surfaces of a device already given up.
    if (gMSAARenderTarget)
      gMSAARenderTarget->Release();
    if (gMSAADepthBuffer)
      gMSAADepthBuffer->Release();
    gMSAARenderTarget = nullptr;
    gMSAADepthBuffer = nullptr;
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    gSetTextureCaptionHook = nullptr;
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
    ZTEngineTypesTest::TearDown();
  }

  // A given name gets the number 1, which shows as the bare name, as the caption of Rock does.
  // Without a name the object gets a default ZUID.
  template <class T = ZO2DTexture>
  T* Make(const ZChar* inName = nullptr, ZOObject* inContainer = nullptr)
  {
    T* texture = ZFCreateObjectOfClass<T>(inName ? ZUID(inName, 1) : ZUID(), inContainer);
    texture->SetIsRoot(true);
    mRooted.push_back(texture);
    return texture;
  }

  // A chain of inLevels levels from inSize x inSize down, its bytes by the row rule, each byte
  // the level number plus its offset.
  static void FillMips(ZO2DTexture* ioTexture, int32 inFormat, uint32 inSize, int32 inLevels)
  {
    ioTexture->mMips.Clear(0);
    for (int32 level = 0; level < inLevels; ++level)
    {
      // Never below 1: size 4 gives 4, 2, 1, and a fourth level would be 1 again.
      const uint32 edge = inSize >> level ? inSize >> level : 1;
      ioTexture->mMips.InsertZeroed(ioTexture->mMips.GetLength(), 1);
      ZCMipData& mip = ioTexture->mMips.GetLast();
      mip.mFormat = inFormat;
      mip.mWidth = edge;
      mip.mHeight = edge;
      // For DXT formats a row is a row of 4 x 4 blocks: 64 x 64 in DXT1 gives 16 rows of 128
      // bytes.
      uint64 rowBytes = 0;
      uint32 rows = 0;
      ZRGetMipLayout(inFormat, edge, edge, rowBytes, rows);
      const int32 size = static_cast<int32>(rowBytes * rows);
      mip.mTexData.Clear(size);
      mip.mTexData.SetLength(size);
      // The cast wraps at 256. Starting at the level number makes levels of equal size differ, so
      // a swapped one is noticed.
      for (int32 i = 0; i < size; ++i)
        mip.mTexData[i] = static_cast<uint8>(level + i);
    }
    ioTexture->mPixelFormat = inFormat;
    ioTexture->mWidth = inSize;
    ioTexture->mHeight = inSize;
    ioTexture->mMipCount = inLevels;
  }

  // A PNG file of a width x height picture, made by the device's own saver.
  std::vector<uint8> MakePNG(uint32 inWidth, uint32 inHeight)
  {
    IDirect3DTexture9* texture = nullptr;
    // EXPECT, as ASSERT cannot be used in a function that returns a value. The texels are never
    // filled in, so a test can rely on the picture's size but not on its colours.
    EXPECT_EQ(gD3DDevice->CreateTexture(inWidth, inHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    ID3DXBuffer* buffer = nullptr;
    EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_PNG, texture, nullptr), D3D_OK);
    const uint8* bytes = static_cast<const uint8*>(buffer->GetBufferPointer());
    std::vector<uint8> png(bytes, bytes + buffer->GetBufferSize());
    buffer->Release();
    texture->Release();
    return png;
  }

  // The recorded calls named inName, as "Name(args)".
  std::vector<std::string> CallsNamed(const std::string& inName) const
  {
    std::vector<std::string> calls;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
      if (call.mName == inName)
        calls.push_back(call.ToString());
    return calls;
  }
  void ClearCalls() { mRecording->GetRecorder().ClearCalls(); }

  static bool HasLine(const ZTestLogCapture& inLog, const std::u16string& inLine)
  {
    for (const std::u16string& line : inLog.Lines())
      if (line == inLine)
        return true;
    return false;
  }

  D3DRecordingDevice* mRecording = nullptr;
  // Objects rooted without Make must be added by hand, or TearDown leaves them rooted.
  std::vector<ZOObject*> mRooted;

private:
  struct Saved
  {
    int32 mEditor;
    int32 mSkip;
    int32 mCaching;
    bool mReady;
    uint32 mAnisotropy;
  } mSaved = {};
};
