// The texture back end on the recording device (32-byte pitches, so rows move one at a time):
// level layouts, uploads from a starting level, render targets and their multisampled pair,
// render-target and depth-buffer binding, read-back limits, the locked-level pool, the pick
// read-back and the texts of failing checked calls.
#include "tests/engine/render/TextureFixture.h"

#include "d3d/D3DRenderFunctions.h"

namespace
{
// Sends textures through the back end on the recording device and checks them by the bytes read
// back, the recorded call texts and the collected fatal texts. Render targets are built through
// the object's own CreatePlatformResources, while stored mip chains are also handed straight to
// the creating function. Tests that bind targets or the depth buffer first create an engine
// object, because the binding state is written there, and fetch the back buffer surfaces; they
// give both back at their end. Failures are injected by call name just before the action that
// should meet them.
class TextureBackEndTest : public ZTTextureTest
{
protected:
  // Size, format and sample count go in before CreatePlatformResources, which takes them from the
  // object. The mip list stays empty, so the device texture is made without any picture.
  ZO2DTexture* Target(uint32 inWidth, uint32 inHeight, int32 inFormat = EPF_A8R8G8B8, int32 inSamples = 0)
  {
    ZO2DTexture* texture = Make();
    texture->mWidth = inWidth;
    texture->mHeight = inHeight;
    texture->mMipCount = 1;
    texture->mPixelFormat = inFormat;
    texture->mIsRenderTarget = 1;
    texture->mSamplesCount = inSamples;
    texture->CreatePlatformResources();
    return texture;
  }
  // Compares the start only: the message of a checked call goes on after the expression with its
  // place and error.
  bool HasFatal(const std::string& inStart) const
  {
    for (const std::string& fatal : Fatals())
      if (fatal.rfind(inStart, 0) == 0)
        return true;
    return false;
  }
};

TEST_F(TextureBackEndTest, LevelsGoUpFromTheStartingLevelAndComeBackPacked)
{
  ZO2DTexture* texture = Make();
  FillMips(texture, EPF_DXT1, 512, 10);
  // Level 2 becomes the device's top: 512 >> 2 is 128, and 10 - 2 leaves 8 levels. So back[i]
  // answers to mMips[i + 2], as back[6] does to mMips[8].
  texture->mMipsStartingLevel = 2;
  ZUPlatform2DTextureData* data = ZRCreateTextureFromMips(texture->mMips, texture);
  ASSERT_NE(data, nullptr);
  ZUArray<ZCMipData> back;
  data->ReadBackMips(back);
  ASSERT_EQ(back.GetLength(), 8);
  EXPECT_EQ(back[0].mWidth, 128u);
  EXPECT_TRUE(back[0].mTexData == texture->mMips[2].mTexData);
  // A 2 x 2 DXT1 level is one block row of 8 bytes.
  EXPECT_EQ(back[6].mWidth, 2u);
  EXPECT_EQ(back[6].mTexData.GetLength(), 8);
  EXPECT_TRUE(back[6].mTexData == texture->mMips[8].mTexData);
  EXPECT_EQ(back[6].mFormat, EPF_DXT1);
  delete data;

  // Records that do not match their level are copied only as far as both go.
  texture->mMipsStartingLevel = 0;
  // Level 3 is really 64 wide and level 4 needs 512 bytes for its 8 x 8 blocks, so one record
  // claims too much and the other holds too little.
  texture->mMips[3].mWidth = 4096;
  texture->mMips[4].mTexData.SetLength(3);
  data = ZRCreateTextureFromMips(texture->mMips, texture);
  ASSERT_NE(data, nullptr);
  delete data;
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureBackEndTest, RenderTargetsOfAnySizeAreMadeAndShareOneMultisamplePair)
{
  ZTestLogCapture log;
  ZO2DTexture* odd = Target(300, 200);
  EXPECT_NE(odd->mPlatformTextureData, nullptr);
  EXPECT_TRUE(HasLine(log, u"BAD TEXTURE !!! " + std::u16string(odd->GetFullPath().GetCString())));

  ClearCalls();
  // The 2 given here reaches the device as 4 in both recorded calls, the depth surface being made
  // with the same count as the colour one.
  Target(64, 64, EPF_A8R8G8B8, 2);
  ASSERT_NE(gMSAARenderTarget, nullptr);
  ASSERT_NE(gMSAADepthBuffer, nullptr);
  // CreateRenderTarget(width, height, format, samples, ...)
  ASSERT_EQ(CallsNamed("CreateRenderTarget").size(), 1u);
  EXPECT_EQ(CallsNamed("CreateRenderTarget")[0].rfind("CreateRenderTarget(64, 64, 21, 4,", 0), 0u);
  EXPECT_EQ(CallsNamed("CreateDepthStencilSurface")[0].rfind("CreateDepthStencilSurface(64, 64, 75, 4,", 0), 0u);

  // A second multisampled target releases the first pair: only these references are left.
  IDirect3DSurface9* firstTarget = gMSAARenderTarget;
  IDirect3DSurface9* firstDepth = gMSAADepthBuffer;
  // The extra references keep the old surfaces alive past the back end's own release. The new pair
  // therefore cannot reuse their addresses, and the Release results below give the true remaining
  // count: 0 means the back end held nothing more.
  firstTarget->AddRef();
  firstDepth->AddRef();
  Target(32, 32, EPF_A8R8G8B8, 2);
  EXPECT_NE(gMSAARenderTarget, firstTarget);
  EXPECT_EQ(firstTarget->Release(), 0u);
  EXPECT_EQ(firstDepth->Release(), 0u);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TextureBackEndTest, RenderTargetBindingSetsTheViewportAndRecordsTheTarget)
{
  // ZRSetRenderTarget notes each binding in the engine object's mRenderTargets, so one has to
  // exist before the first call.
  gZarnith = CreateEngineObject();
  ASSERT_NE(gZarnith, nullptr);
  const int32 savedWidth = gScreenWidth;
  const int32 savedHeight = gScreenHeight;
  gScreenWidth = 320;
  gScreenHeight = 240;
  ZRGetBackBufferSurfaces();
  ZO2DTexture* target = Target(64, 32);

  ZRSetRenderTarget(0, target, 0);
  D3DVIEWPORT9 viewport = {};
  gD3DDevice->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 64u);
  EXPECT_EQ(viewport.Height, 32u);
  EXPECT_EQ(gZarnith->mRenderTargets[0].mTexture, target);

  ClearCalls();
  // Emptying index 1 passes null to the device and leaves the viewport set by index 0 in place.
  ZRSetRenderTarget(1, nullptr, 0);
  EXPECT_EQ(CallsNamed("SetRenderTarget"), std::vector<std::string>{"SetRenderTarget(1, 0)"});
  gD3DDevice->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 64u);
  EXPECT_EQ(gZarnith->mRenderTargets[1].mTexture, nullptr);

  ZRSetRenderTarget(0, nullptr, 0);
  gD3DDevice->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, 320u);
  EXPECT_EQ(viewport.Height, 240u);
  EXPECT_EQ(gZarnith->mRenderTargets[0].mTexture, nullptr);

  // Only exact 2D and cube classes can be bound.
  ZRSetRenderTarget(2, Make<ZO2DTextureFilmStrip>(), 0);
  EXPECT_TRUE(HasFatal("Failure: 0 \n"));

  // TearDown releases the device but not these surfaces, so a test that fetched them gives them
  // back itself.
  gBackBuffer->Release();
  gBackBuffer = nullptr;
  gBackBufferDepthSurface->Release();
  gBackBufferDepthSurface = nullptr;
  gScreenWidth = savedWidth;
  gScreenHeight = savedHeight;
  gZarnith->SetIsRoot(false);
  gZarnith = nullptr;
}

TEST_F(TextureBackEndTest, TheDepthBufferFollowsTheKeptTextureAndTheSwitch)
{
  gZarnith = CreateEngineObject();
  ASSERT_NE(gZarnith, nullptr);
  ZRGetBackBufferSurfaces();
  ASSERT_NE(gBackBufferDepthSurface, nullptr);
  ZO2DTexture* depth = Target(64, 64, EPF_D24S8);
  ZO2DTexture* unmade = Make();
  IDirect3DSurface9* depthLevel = nullptr;
  ASSERT_EQ(static_cast<IDirect3DTexture9*>(depth->mPlatformTextureData->GetDeviceTexture())
                ->GetSurfaceLevel(0, &depthLevel),
            D3D_OK);
  // AddRef returns the new count, which is noted and undone at once. The same call at the end must
  // give the same number, or a binding kept a level it took.
  const auto references = depthLevel->AddRef();
  depthLevel->Release();
  // Gives the reference back before returning, so the pointer is only good for comparing.
  const auto bound = []
  {
    IDirect3DSurface9* surface = nullptr;
    gD3DDevice->GetDepthStencilSurface(&surface);
    if (surface)
      surface->Release();
    return surface;
  };

  // Each step runs once with SetDepthStencilSurface failed (its text) and once for real.
  enum
  {
    kKeep,
    kEnable
  };
  // For kKeep, mArg says whether to apply the texture at once; for kEnable it is the new switch.
  // mBound and mEnabled are the state expected afterwards. A null mText means that no device call
  // is expected, so none can fail.
  struct Step
  {
    int32 mCall;
    ZOTexture* mTexture;
    int32 mArg;
    IDirect3DSurface9* mBound;
    int32 mEnabled;
    const char* mText;
  };
  // The steps build on each other and cannot be reordered. Step 1 unbinds the depth texture but it
  // stays kept, so step 2 binds it again without naming it. Step 3 drops it without telling the
  // device, and step 4 then finds nothing kept and takes the back buffer's surface.
  const Step steps[] = {
      {kKeep, depth, 1, depthLevel, 1, "gD3DDevice->SetDepthStencilSurface( depthSurface )"},
      {kEnable, nullptr, 0, nullptr, 0, "gD3DDevice->SetDepthStencilSurface( NULL )"},
      {kEnable, nullptr, 1, depthLevel, 1, "gD3DDevice->SetDepthStencilSurface( depthSurface )"},
      // Kept without applying: the device keeps what it has.
      {kKeep, nullptr, 0, depthLevel, 1, nullptr},
      {kEnable, nullptr, 1, gBackBufferDepthSurface, 1,
       "gD3DDevice->SetDepthStencilSurface( gBackBufferDepthSurface )"},
      // No device texture behind the kept one: none is bound, never another buffer.
      {kKeep, unmade, 1, nullptr, 1, "gD3DDevice->SetDepthStencilSurface( NULL )"},
  };
  for (size_t i = 0; i < std::size(steps); ++i)
  {
    SCOPED_TRACE(i);
    const Step& step = steps[i];
    for (const bool inject : {true, false})
    {
      // An injected failure that no call used up would hit a later step.
      if (inject && !step.mText)
        continue;
      Fatals().clear();
      if (inject)
        mRecording->GetRecorder().InjectResult("SetDepthStencilSurface", 1, D3DERR_INVALIDCALL);
      if (step.mCall == kKeep)
        ZRSetDepthStencilTexture(step.mTexture, step.mArg);
      else
        ZRSetDepthStencilEnabled(step.mArg);
      if (inject)
      {
        ASSERT_EQ(Fatals().size(), 1u);
        EXPECT_EQ(Fatals()[0].rfind(std::string("Failure: ") + step.mText + " \n", 0), 0u) << Fatals()[0];
      }
    }
    // The list was cleared before the run without a failure, which came last, so this speaks for
    // that run alone.
    EXPECT_TRUE(Fatals().empty());
    EXPECT_EQ(bound(), step.mBound);
    EXPECT_EQ(gZarnith->mDepthStencilBufferIsEnabled, step.mEnabled);
    // The kEnable steps carry no texture in the table, though one may still be kept.
    if (step.mCall == kKeep)
    {
      EXPECT_EQ(gZarnith->mDepthStencilBuffer, step.mTexture);
    }
  }
  // Every level taken for a binding was given back.
  EXPECT_EQ(depthLevel->AddRef(), references);
  depthLevel->Release();
  depthLevel->Release();

  gBackBuffer->Release();
  gBackBuffer = nullptr;
  gBackBufferDepthSurface->Release();
  gBackBufferDepthSurface = nullptr;
  gZarnith->SetIsRoot(false);
  gZarnith = nullptr;
}

TEST_F(TextureBackEndTest, ReadBackAndLockingStopAtWhatTheyCannotDo)
{
  ZO2DTexture* depth = Target(16, 16, EPF_D24S8);
  ASSERT_NE(depth->mPlatformTextureData, nullptr);
  ZUArray<ZCMipData> back;
  depth->mPlatformTextureData->ReadBackMips(back);
  EXPECT_EQ(Fatals(), std::vector<std::string>{"Trying to use an unsupported format! "});
  EXPECT_EQ(back.GetLength(), 0);

  // 32 levels can be locked at once; the 33rd stops on the pool's assertion.
  Fatals().clear();
  std::vector<ZO2DTexture*> textures;
  std::vector<ZUPlatformLockedMip*> locked;
  // All 33 are made before the first lock, so the one fatal text can come only from locking.
  for (int32 i = 0; i < 33; ++i)
  {
    ZO2DTexture* texture = Make();
    FillMips(texture, EPF_A8R8G8B8, 4, 1);
    texture->CreatePlatformResources();
    textures.push_back(texture);
  }
  for (ZO2DTexture* texture : textures)
    locked.push_back(ZRLockMip(texture->mPlatformTextureData, 0, texture));
  EXPECT_EQ(locked[32], nullptr);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_NE(Fatals()[0].find("mFirstFreePtr"), std::string::npos);
  for (int32 i = 0; i < 32; ++i)
    locked[static_cast<size_t>(i)]->Unlock();
}

TEST_F(TextureBackEndTest, EveryFailingCheckedCallReportsItsText)
{
  struct Case
  {
    const char* mCall;
    int32 mAction;
    std::string mText;
  };
  // LockRect and UnlockRect appear twice because reading back (2) and uploading (3) check them in
  // different places.
  const Case cases[] = {
      {"CreateTexture", 0,
       "Failure: gD3DDevice->CreateTexture( inParentTexture->mWidth, inParentTexture->mHeight, "
       "inParentTexture->mMipCount, GetD3DUsage( inUsage ), GetD3DFormat( inFormat ), ( inUsage == EZRTU_None ) ? "
       "D3DPOOL_MANAGED : ( inParentTexture->mIsLockableForReading ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT ), "
       "&newTextureData->mD3DTexture, NULL ) \nD3DTextures("},
      {"CreateRenderTarget", 0, "Failure: gD3DDevice->CreateRenderTarget("},
      {"CreateCubeTexture", 1, "Failure: gD3DDevice->CreateCubeTexture("},
      {"LockRect", 2, "Failure: curSurf->LockRect( &lockRect, NULL, D3DLOCK_READONLY ) \n"},
      {"GetDesc", 2, "Failure: curSurf->GetDesc( &surfDesc ) \n"},
      {"UnlockRect", 2, "Failure: curSurf->UnlockRect() \n"},
      {"LockRect", 3, "Failure: pfm->mSurface->LockRect( &lockRect, NULL, 0 ) \n"},
      {"UnlockRect", 3, "Failure: mSurface->UnlockRect() \n"},
      {"SetRenderTarget", 4, "Failure: gD3DDevice->SetRenderTarget( inRenderTargetIndex, NULL ) \n"},
      {"GetRenderTargetData", 5, "Failure: gD3DDevice->GetRenderTargetData( renderTargetSurface, resolvedSurface )"},
  };
  // Made before a failure is injected, so that actions 2 and 3 start from a sound texture.
  ZO2DTexture* stored = Make();
  FillMips(stored, EPF_A8R8G8B8, 4, 1);
  stored->CreatePlatformResources();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.mCall) + " " + std::to_string(c.mAction));
    Fatals().clear();
    mRecording->GetRecorder().InjectResult(c.mCall, 1, D3DERR_INVALIDCALL);
    switch (c.mAction)
    {
      case 0:
        // A sample count of 1 already asks for the multisampled pair, so this action reaches both
        // CreateTexture and CreateRenderTarget.
        Target(16, 16, EPF_A8R8G8B8, 1);
        break;
      case 1:
      {
        ZOCubeTexture* cube = Make<ZOCubeTexture>();
        cube->mWidth = 8;
        cube->mMipCount = 1;
        delete ZRCreateCubeTexture(cube, EZRTU_None, EPF_A8R8G8B8);
        break;
      }
      case 2:
      {
        ZUArray<ZCMipData> back;
        stored->mPlatformTextureData->ReadBackMips(back);
        break;
      }
      case 3:
        delete ZRCreateTextureFromMips(stored->mMips, stored);
        break;
      case 4:
        ZRSetRenderTarget(1, nullptr, 0);
        break;
      default:
      {
        gZarnith = CreateEngineObject();
        gZarnith->mEngineTextures.mDonkIDTexture = Target(8, 8);
        gZarnith->mEngineTextures.mDonkIDResolveTexture = Target(8, 8);
        ZRReadDonkIDAtPoint(ZCVector2(1.0f, 1.0f));
        gZarnith->SetIsRoot(false);
        gZarnith = nullptr;
        break;
      }
    }
    ASSERT_FALSE(Fatals().empty());
    EXPECT_EQ(Fatals()[0].rfind(c.mText, 0), 0u) << Fatals()[0];
    EXPECT_NE(Fatals()[0].find("D3D Error: D3DERR_INVALIDCALL"), std::string::npos);
  }
}

TEST_F(TextureBackEndTest, ThePickReadBackFindsTheIdentifierAtOrNearThePoint)
{
  gZarnith = CreateEngineObject();
  ASSERT_NE(gZarnith, nullptr);
  ZO2DTexture* pick = Target(32, 32);
  ZO2DTexture* resolve = Make();
  resolve->mWidth = 32;
  resolve->mHeight = 32;
  resolve->mMipCount = 1;
  // Puts it in system memory, which GetRenderTargetData needs for its destination.
  resolve->mIsLockableForReading = 1;
  resolve->CreatePlatformResources();
  gZarnith->mEngineTextures.mDonkIDTexture = pick;
  gZarnith->mEngineTextures.mDonkIDResolveTexture = resolve;

  // The identifier 0x123456 with its top byte set, painted at (10..13, 10..13).
  ZRSetRenderTarget(0, pick, 0);
  // Right and bottom are exclusive, so 14 ends the square at pixel 13.
  const RECT square = {10, 10, 14, 14};
  gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  gD3DDevice->Clear(1, &square, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
  struct Case
  {
    float mX, mY;
    int32 mID;
  };
  // The first point lies inside the square. (5, 5) is 5 pixels short of its corner on both axes
  // and still finds it. (31, 31) is 18 pixels past its last one and (-4, 3) is off the target, so
  // both give 0.
  const Case cases[] = {{11.5f, 12.0f, 0x123456}, {5.0f, 5.0f, 0x123456}, {31.0f, 31.0f, 0}, {-4.0f, 3.0f, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ZRReadDonkIDAtPoint(ZCVector2(c.mX, c.mY)), c.mID) << c.mX << ", " << c.mY;
  gZarnith->SetIsRoot(false);
  gZarnith = nullptr;
  EXPECT_TRUE(Fatals().empty());
}
}  // namespace
