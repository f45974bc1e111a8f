// The fixed shaders over the recording device, compiled from the shipped template files: the
// start-up pair and its layout, the fixed layouts, a fresh shader table filled and marked for
// saving, a loaded one only given device shaders, the user-interface binds by batch kind and
// what shutdown releases.
#include <gtest/gtest.h>

#include <filesystem>

#include "d3d/D3D.h"
#include "d3d/D3DShaders.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/EngineTypesFixture.h"

// Each test starts with a recording device, an engine object, a shader table in a rooted
// container, the start-up shaders and the fixed vertex declarations, built in that order. SetUp
// leaves ZRInitFixedShaders uncalled, so a test that needs the sixteen table shaders calls it
// itself and can look at the state before and after.
class ZTFixedShaderTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // The program's layout: the shader code beside the program's folder.
    const std::filesystem::path engineFolder = std::filesystem::path(mTree / "Zarnith");
    // The link's parent folder has to exist before the link can be made. Both calls are the
    // throwing overloads, so a failure here stops the set-up instead of showing up later as a
    // missing template file.
    std::filesystem::create_directories(engineFolder);
    std::filesystem::create_directory_symlink(std::filesystem::path(ZT_DATA_FOLDER) / "ShaderCode",
                                              engineFolder / "ShaderCode");
    // A fatal assertion inside the helper returns from the helper alone. The wrapper makes SetUp
    // return as well, so a null device is not used on the next line.
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_MULTITHREADED, D3DFMT_X8R8G8B8));
    mRecording = D3DAsRecordingDevice(gD3DDevice);
    // TearDown sets this global to null instead of restoring an earlier value, so it has to be
    // empty before the fixture puts its own engine there.
    ASSERT_EQ(gZarnith, nullptr);
    gZarnith = CreateEngineObject();
    ASSERT_NE(gZarnith, nullptr);
    ZOContainer* container = ZFCreateContainerAtPath(u"FixedShaderTestTable", nullptr, nullptr);
    ASSERT_NE(container, nullptr);
    // The root flag stays on until TearDown, which takes it off just before its collection; until
    // then mTable can be held as a plain pointer.
    container->SetIsRoot(true);
    mTable = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(u"ShaderTable"), container);
    gZarnith->mShaderTable = mTable;
    // The device, the engine and the engine's table are in place by now.
    // StartupShadersAndFixedLayouts checks the results of these two calls without calling anything
    // more.
    ZRInitStartupScreenShaders();
    ZRCreateFixedVertexDeclarations();
  }

  void TearDown() override
  {
    // The shader data is released while the engine still points at the table and the device is
    // alive. Then the table is detached, the container and the engine lose their root flags, and
    // the collection runs. The device is released after that, so whatever the collection destroys
    // still finds it.
    ZRReleaseFixedShaderData();
    gZarnith->mShaderTable = nullptr;
    mTable->GetAbsoluteContainer()->SetIsRoot(false);
    gZarnith->SetIsRoot(false);
    gZarnith = nullptr;
    ZFCollectGarbage();
    gD3DDevice->Release();
    gD3DDevice = nullptr;
    gD3D->Release();
    gD3D = nullptr;
    ZTEngineTypesTest::TearDown();
  }

  // The sixteen records with their process-wide pointers, in the table's order of treatment.
  struct Row
  {
    ZCStoredShader* mRecord;
    // A copy of the record's pointer taken when Rows() ran. It does not follow later changes, and
    // after a release it may point at a deleted shader.
    const void* mShader;
    // The address of the global, not its value, so dereferencing it gives what the global holds at
    // that moment.
    const void* const* mGlobal;
  };
  // The result is a snapshot by value. A test can take one before an initialization and one after
  // it, then compare them index by index because the order is fixed.
  std::vector<Row> Rows() const
  {
    ZOShaderTable& t = *mTable;
    // The casts give vertex and pixel shader globals one common pointer type, so a single row type
    // can describe both.
    return {{&t.mUnlitColorVertexShader, t.mUnlitColorVertexShader.mShader, (const void* const*)&gUnlitColorVertexShader},
            {&t.mUnlitColorPixelShader, t.mUnlitColorPixelShader.mShader, (const void* const*)&gUnlitColorPixelShader},
            {&t.mReliefMapGenerationPixelShader, t.mReliefMapGenerationPixelShader.mShader,
             (const void* const*)&gReliefMapGenerationPixelShader},
            {&t.mUITextureVertexShader, t.mUITextureVertexShader.mShader, (const void* const*)&gUITextureVertexShader},
            {&t.mUITexturePixelShader, t.mUITexturePixelShader.mShader, (const void* const*)&gUITexturePixelShader},
            {&t.mVectorGraphicsVertexShader, t.mVectorGraphicsVertexShader.mShader,
             (const void* const*)&gVectorGraphicsVertexShader},
            {&t.mVectorGraphicsPixelShader, t.mVectorGraphicsPixelShader.mShader,
             (const void* const*)&gVectorGraphicsPixelShader},
            {&t.mDistortionPixelShader, t.mDistortionPixelShader.mShader, (const void* const*)&gDistortionPixelShader},
            {&t.mUITextureGloballyMaskedPixelShader, t.mUITextureGloballyMaskedPixelShader.mShader,
             (const void* const*)&gUITextureGloballyMaskedPixelShader},
            {&t.mUITextureGloballyMaskedVertexShader, t.mUITextureGloballyMaskedVertexShader.mShader,
             (const void* const*)&gUITextureGloballyMaskedVertexShader},
            {&t.mMotionBlurPixelShader, t.mMotionBlurPixelShader.mShader, (const void* const*)&gMotionBlurPixelShader},
            {&t.mBrightPassFilterPixelShader, t.mBrightPassFilterPixelShader.mShader,
             (const void* const*)&gBrightPassFilterPixelShader},
            {&t.mBloomPixelShader, t.mBloomPixelShader.mShader, (const void* const*)&gBloomPixelShader},
            {&t.mMergeVelocityPixelShader, t.mMergeVelocityPixelShader.mShader,
             (const void* const*)&gMergeVelocityPixelShader},
            {&t.mFinalPassPixelShader, t.mFinalPassPixelShader.mShader, (const void* const*)&gFinalPassPixelShader},
            {&t.mDepthOfFieldPixelShader, t.mDepthOfFieldPixelShader.mShader,
             (const void* const*)&gDepthOfFieldPixelShader}};
  }
  // The flag is on the container, not on the table, so a test that wants a clean start resets it
  // there.
  bool NeedsSave() const { return mTable->GetAbsoluteContainer()->mNeedsSave != 0; }

  D3DRecordingDevice* mRecording = nullptr;
  ZOShaderTable* mTable = nullptr;
};

TEST_F(ZTFixedShaderTest, StartupShadersAndFixedLayouts)
{
  // Nothing but SetUp has run at this point, so the defines text, the start-up pair and the four
  // layouts must already exist without ZRInitFixedShaders.
  EXPECT_GT(gBaseDefinesText.GetStringLength(), 0);
  ASSERT_NE(gUITextureVertexShader, nullptr);
  ASSERT_NE(gUITexturePixelShader, nullptr);
  EXPECT_GT(gUITextureVertexShader->mShaderByteCode.GetLength(), 0);
  // The platform data is cast without a runtime check: ESK_Pixel has to match the kind of shader
  // it was taken from.
  EXPECT_NE(static_cast<ZUD3DShaderData<ESK_Pixel>*>(gUITexturePixelShader->mPlatformData)->mDeviceShader, nullptr);

  struct Layout
  {
    const ZUVertexDeclaration* mDeclaration;
    int32 mTransformFlag;
    // The expected type and usage of each element, in declaration order; the loop below compares
    // them by index, so a swapped pair of elements fails.
    std::vector<std::pair<int32, int32>> mTypeAndUsage;
  };
  const Layout layouts[] = {
      {gUITextureVertexDeclaration, 0, {{EVET_Float4, EVEU_Position}, {EVET_D3DColor, EVEU_Color}, {EVET_Float2, EVEU_TextureCoordinate}}},
      {gUITextureGloballyMaskedVertexDeclaration, 0,
       {{EVET_Float4, EVEU_Position}, {EVET_D3DColor, EVEU_Color}, {EVET_Float2, EVEU_TextureCoordinate}}},
      {gVectorGraphicsVertexDeclaration, 1, {{EVET_Float2, EVEU_Position}}},
      {gUnlitColorVertexDeclaration, 1, {{EVET_Float4, EVEU_Position}, {EVET_D3DColor, EVEU_Color}}},
  };
  for (const Layout& layout : layouts)
  {
    ASSERT_NE(layout.mDeclaration, nullptr);
    // The four fixed layouts expect -1 here, unlike the shader records of the next test, which
    // expect 0 or 9.
    EXPECT_EQ(layout.mDeclaration->mVdaType, -1);
    EXPECT_EQ(layout.mDeclaration->mTransformFlag, layout.mTransformFlag);
    EXPECT_NE(layout.mDeclaration->mPlatformData, nullptr);
    // This one is fatal because the loop below indexes mElements up to the expected size; a
    // shorter array would be read past its end.
    ASSERT_EQ(layout.mDeclaration->mElements.GetLength(), static_cast<int32>(layout.mTypeAndUsage.size()));
    for (size_t i = 0; i < layout.mTypeAndUsage.size(); ++i)
    {
      EXPECT_EQ(layout.mDeclaration->mElements[int32(i)].mType, layout.mTypeAndUsage[i].first);
      EXPECT_EQ(layout.mDeclaration->mElements[int32(i)].mUsage, layout.mTypeAndUsage[i].second);
    }
  }
}

// A fresh table gets sixteen compiled shaders and needs saving; the same records read back only
// get new device data and leave the container clean.
TEST_F(ZTFixedShaderTest, FreshTableCompilesLoadedTableOnlyCreatesDeviceShaders)
{
  // Creating the table and the start-up shaders has not marked the container, so the mark found
  // after the next call comes from ZRInitFixedShaders.
  EXPECT_FALSE(NeedsSave());
  ZRInitFixedShaders();
  EXPECT_TRUE(NeedsSave());
  std::vector<const void*> platformData;
  for (const Row& row : Rows())
  {
    ASSERT_NE(row.mShader, nullptr);
    EXPECT_EQ(*row.mGlobal, row.mShader);
    // The unlit vertex shader's record expects 0 and the other fifteen expect 9. The casts below
    // show the matching difference in class: the unlit shader is a ZURigidMeshVertexShader and the
    // user-interface one is not.
    EXPECT_EQ(row.mRecord->mVdaType, row.mRecord == &mTable->mUnlitColorVertexShader ? 0 : 9);
  }
  EXPECT_NE(dynamic_cast<ZURigidMeshVertexShader*>(mTable->mUnlitColorVertexShader.mShader), nullptr);
  // A null pointer would also give null here, but the loop above has already established that no
  // record's shader is null.
  EXPECT_EQ(dynamic_cast<ZURigidMeshVertexShader*>(mTable->mUITextureVertexShader.mShader), nullptr);
  EXPECT_GT(mTable->mDepthOfFieldPixelShader.mShader->mShaderByteCode.GetLength(), 0);
  ASSERT_NE(gUITextureLinkedShader, nullptr);
  EXPECT_EQ(gUITextureLinkedShader->mVertexShader, mTable->mUITextureVertexShader.mShader);
  EXPECT_EQ(gUITextureLinkedShader->mVertexDeclaration, gUITextureVertexDeclaration);
  EXPECT_EQ(gVectorGraphicsLinkedShader->mPixelShader, mTable->mVectorGraphicsPixelShader.mShader);
  EXPECT_EQ(gUnlitColorLinkedShader->mVertexDeclaration, gUnlitColorVertexDeclaration);
  EXPECT_EQ(gUITextureGloballyMaskedLinkedShader->mPixelShader, mTable->mUITextureGloballyMaskedPixelShader.mShader);

  const std::vector<Row> before = Rows();
  // Held by value, so the comparison after the second initialization is against the byte code as
  // it was before.
  const ZUArray<uint8> byteCode = mTable->mBloomPixelShader.mShader->mShaderByteCode;
  const void* oldData = mTable->mBloomPixelShader.mShader->mPlatformData;
  // Resetting the mark by hand puts the filled table in the state of one just read from disk, so a
  // new mark could come only from the second initialization.
  mTable->GetAbsoluteContainer()->mNeedsSave = 0;
  ZRInitFixedShaders();
  EXPECT_FALSE(NeedsSave());
  const std::vector<Row> after = Rows();
  // The shader objects must be the same ones, so pointers held elsewhere, such as those in the
  // linked shaders, stay good. What changes is the platform data inside them.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(after[i].mShader, before[i].mShader) << i;
  // oldData is compared as an address and not read, since the data it pointed at may be gone by
  // now.
  EXPECT_NE(mTable->mBloomPixelShader.mShader->mPlatformData, oldData);
  EXPECT_TRUE(mTable->mBloomPixelShader.mShader->mShaderByteCode == byteCode);
  EXPECT_NE(static_cast<ZUD3DShaderData<ESK_Pixel>*>(mTable->mBloomPixelShader.mShader->mPlatformData)->mDeviceShader,
            nullptr);
}

TEST_F(ZTFixedShaderTest, BindUIShaderByBatchKind)
{
  ZRInitFixedShaders();
  struct Case
  {
    int32 mKind;
    ZUVertexShader* mVertex;
    ZUPixelShader* mPixel;
  };
  // The table is built after ZRInitFixedShaders so that it copies the filled globals. Kinds 2, 4
  // and 8 have a pair of their own; 1 and 3 bind none.
  const Case cases[] = {{1, nullptr, nullptr},
                        {2, gUITextureVertexShader, gUITexturePixelShader},
                        {4, gUnlitColorVertexShader, gUnlitColorPixelShader},
                        {8, gUITextureGloballyMaskedVertexShader, gUITextureGloballyMaskedPixelShader},
                        {3, nullptr, nullptr}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mKind);
    // Clearing both shaders keeps one case's pair from carrying over into the next. Without it,
    // kind 3 would still show the masked pair bound for kind 8.
    ZRSetVertexShader(nullptr);
    ZRSetPixelShader(nullptr);
    // The recorder is emptied after the two resets, so calls[0] is the first call made by
    // ZRBindUIShader itself.
    mRecording->GetRecorder().ClearCalls();
    ZRBindUIShader(c.mKind);
    EXPECT_EQ(ZRGetCurrentVertexShader(), c.mVertex);
    EXPECT_EQ(ZRGetCurrentPixelShader(), c.mPixel);
    const std::vector<std::string> calls = mRecording->GetRecorder().GetCallTexts();
    ASSERT_FALSE(calls.empty());
    // The alpha test goes off first, whatever the kind.
    EXPECT_EQ(calls[0], "SetRenderState(" + std::to_string(D3DRS_ALPHATESTENABLE) + ", 0)");
    if (!c.mVertex)
    {
      // A kind without a pair makes no device call beyond switching the alpha test off.
      EXPECT_EQ(calls.size(), 1u);
    }
  }
}

// The distortion composite draws the offsets over the scene copy with the full-screen pair and
// the distortion pixel shader, whatever was bound before.
TEST_F(ZTFixedShaderTest, TheDistortionCompositeBindsTheFullScreenPairAndItsPixelShader)
{
  ZRInitFixedShaders();
  ASSERT_NE(gDistortionPixelShader, nullptr);
  // Kind 4 binds the unlit pair, which differs from the expected result in both shaders, so
  // neither check below can pass on what was left bound.
  ZRBindUIShader(4);
  mRecording->GetRecorder().ClearCalls();
  ZRSetDistortionCompositeShaders();
  EXPECT_EQ(ZRGetCurrentVertexShader(), gUITextureVertexShader);
  EXPECT_EQ(ZRGetCurrentPixelShader(), gDistortionPixelShader);
  int32 declarations = 0;
  // rfind with position 0 tests for a prefix, so this counts the calls whose text starts with
  // SetVertexDeclaration, whatever their arguments.
  for (const std::string& call : mRecording->GetRecorder().GetCallTexts())
    declarations += call.rfind("SetVertexDeclaration", 0) == 0 ? 1 : 0;
  EXPECT_EQ(declarations, 1);
}

// Shutdown deletes the user-interface, masked and vector-graphics shaders and layouts and the
// distortion shader, and the table no longer holds them (it would delete them again).
TEST_F(ZTFixedShaderTest, ReleaseStartupShadersDeletesOnlyItsShaders)
{
  ZRInitFixedShaders();
  // Remembered before the release, so that the global and the table's record can both be shown to
  // hold the same shader afterwards.
  ZUVertexShader* unlit = gUnlitColorVertexShader;
  ZRReleaseStartupShaders();
  // The list is built after the release and so reads the pointers as the release left them. The
  // cast to const void* lets shaders and declarations share one list.
  for (const void* shader :
       {(const void*)gUITextureVertexShader, (const void*)gUITexturePixelShader,
        (const void*)gUITextureGloballyMaskedVertexShader, (const void*)gUITextureGloballyMaskedPixelShader,
        (const void*)gVectorGraphicsVertexShader, (const void*)gVectorGraphicsPixelShader,
        (const void*)gDistortionPixelShader, (const void*)gUITextureVertexDeclaration,
        (const void*)gUITextureGloballyMaskedVertexDeclaration, (const void*)gVectorGraphicsVertexDeclaration,
        (const void*)mTable->mUITextureVertexShader.mShader, (const void*)mTable->mDistortionPixelShader.mShader})
    EXPECT_EQ(shader, nullptr);
  EXPECT_EQ(gUnlitColorVertexShader, unlit);
  EXPECT_EQ(mTable->mUnlitColorVertexShader.mShader, unlit);
  EXPECT_NE(gUnlitColorVertexDeclaration, nullptr);
  // The table is now partly emptied, and TearDown still runs ZRReleaseFixedShaderData on it, so
  // that call has to cope with records whose shader is null.
  EXPECT_NE(mTable->mBloomPixelShader.mShader, nullptr);
  // A second release finds nothing to do.
  ZRReleaseStartupShaders();
}
