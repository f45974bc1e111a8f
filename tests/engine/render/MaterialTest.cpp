// Materials: parents and parameter merges, flags and invalidation, post-load repairs, and the
// binding for a light on the recording device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/D3DShaders.h"
#include "engine/render/CameraView.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ShaderStreamTestSupport.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/render/MaterialTestSupport.h"

namespace
{
// The hooks below are lambdas without captures, so what they collect lives at file scope and is
// cleared by each SetUp.
std::vector<std::u16string> sBoxes;
std::vector<std::u16string> sMaterialFatals;

// Collects message boxes and fatal errors instead of letting them stop the run. A test reads
// sBoxes itself, while a fatal error fails the test in TearDown without any check of its own.
class MaterialTest : public ZTMaterialTest
{
protected:
  void SetUp() override
  {
    ZTMaterialTest::SetUp();
    sBoxes.clear();
    sMaterialFatals.clear();
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
      sBoxes.push_back(inText);
      return 1;
    });
    ZFSetFatalErrorHook([](const ZChar* inText) { sMaterialFatals.push_back(inText); });
  }
  void TearDown() override
  {
    EXPECT_TRUE(sMaterialFatals.empty()) << CFWideToUtf8(sMaterialFatals.empty() ? u"" : sMaterialFatals[0].c_str());
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
    ZTMaterialTest::TearDown();
  }
  // Spreads one value over all four components, so a test can check any of them. In these tests
  // type 0 is a vector parameter and type 1 a texture, and register -1 means that none is assigned
  // yet.
  static ZCMaterialParam Param(const char16_t* inName, float inValue, int32 inPixelRegister, int32 inType = 0)
  {
    ZCMaterialParam param;
    param.mID = ZUID(inName);
    param.mVectorValue = ZCVector4(inValue, inValue, inValue, inValue);
    param.mPixelRegisterIndex = inPixelRegister;
    param.mParamType = inType;
    return param;
  }
  // Goes through SetParentMaterial, not the field, so that the parent's parameters are merged. The
  // outer object is mMaterial even when the parent is another derived material.
  ZODerivedMaterial* Derived(ZODerivedMaterial* inParent)
  {
    ZODerivedMaterial* derived = ZFCreateObjectOfClass<ZODerivedMaterial>(ZUID(), mMaterial);
    derived->SetParentMaterial(inParent);
    return derived;
  }
  static bool Logged(const ZTestLogCapture& inLog, const std::u16string& inText)
  {
    for (const std::u16string& line : inLog.Lines())
      if (line.find(inText) != std::u16string::npos)
        return true;
    return false;
  }
};

TEST_F(MaterialTest, ADerivedMaterialOfADerivedOnePointsAtTheRootWithBothParentsParameters)
{
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  ZODerivedMaterial* middle = Derived(mMaterial);
  middle->mMaterialParams.Append(Param(u"Glow", 2.0f, 9));
  // The merge has already copied Color = 0.5 into middle; this changes middle's copy to 1. The
  // leaf must then show 1, which proves that it takes the values of its direct parent although its
  // parent pointer goes to the root.
  middle->SetVectorParam(ZUID(u"Color"), ZCVector4(1, 1, 1, 1));
  ZODerivedMaterial* leaf = Derived(middle);
  EXPECT_EQ(middle->mParentMaterial, mMaterial);
  EXPECT_EQ(leaf->mParentMaterial, mMaterial);
  ASSERT_EQ(leaf->mMaterialParams.GetLength(), 2);
  EXPECT_FLOAT_EQ(leaf->FindParam(ZUID(u"Color"))->mVectorValue.mX, 1.0f);
  EXPECT_FLOAT_EQ(leaf->FindParam(ZUID(u"Glow"))->mVectorValue.mX, 2.0f);
  // A null parent is accepted and simply clears the pointer.
  leaf->SetParentMaterial(nullptr);
  EXPECT_EQ(leaf->mParentMaterial, nullptr);
}

TEST_F(MaterialTest, SettingAParentKeepsOwnValuesTakesRegistersAndAppendsTheRest)
{
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  mMaterial->mMaterialParams.Append(Param(u"Tint", 0.25f, 8));
  ZODerivedMaterial* derived = ZFCreateObjectOfClass<ZODerivedMaterial>(ZUID(), mMaterial);
  // The same name as in the parent, but with a value of its own and no register. The merge has to
  // keep 0.9, fill in register 7 and add no second Color, which leaves two entries with Tint
  // behind it.
  derived->mMaterialParams.Append(Param(u"Color", 0.9f, -1));
  derived->SetParentMaterial(mMaterial);
  ASSERT_EQ(derived->mMaterialParams.GetLength(), 2);
  EXPECT_FLOAT_EQ(derived->mMaterialParams[0].mVectorValue.mX, 0.9f);
  EXPECT_EQ(derived->mMaterialParams[0].mPixelRegisterIndex, 7);
  EXPECT_EQ(derived->mMaterialParams[1].mID, ZUID(u"Tint"));
  EXPECT_FLOAT_EQ(derived->mMaterialParams[1].mVectorValue.mX, 0.25f);
}

TEST_F(MaterialTest, SetParamsFindOnlyTheirKind)
{
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  mMaterial->mMaterialParams.Append(Param(u"Diffuse", 0.0f, 1, 1));
  ZTestLogCapture log;
  // Color is a vector parameter, so the texture setter must not find it and only logs a warning.
  // The material passes itself as the texture because only the pointer is compared.
  mMaterial->SetTextureParam(ZUID(u"Color"), mMaterial);
  EXPECT_EQ(mMaterial->mMaterialParams[0].mTextureValue, nullptr);
  EXPECT_TRUE(Logged(log, u"Warning: Unable to find texture param Color on material "));
  mMaterial->SetTextureParam(ZUID(u"Diffuse"), mMaterial);
  EXPECT_EQ(mMaterial->mMaterialParams[1].mTextureValue, mMaterial);
  // The reverse case: Diffuse is a texture parameter, so its vector value stays 0.
  mMaterial->SetVectorParam(ZUID(u"Diffuse"), ZCVector4(3, 3, 3, 3));
  EXPECT_FLOAT_EQ(mMaterial->mMaterialParams[1].mVectorValue.mX, 0.0f);
  mMaterial->SetColorParam(ZUID(u"Color"), ZCVector4(0.75f, 0.5f, 0.25f, 1));
  EXPECT_FLOAT_EQ(mMaterial->mMaterialParams[0].mVectorValue.mZ, 0.25f);
}

TEST_F(MaterialTest, ChangingTheBlendModeRenewsFlagsChecksumAndDropsPairs)
{
  mMaterial->UpdateMaterialFlags();
  EXPECT_EQ(mMaterial->mMaterialFlags, 0x401);
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  // Lives on the stack, so dropping the pairs may only forget the pointers, never delete the
  // shader.
  ZUVertexShader shader;
  mMaterial->GetShaderPair(0, 3, 0).mVertexShader = &shader;
  // A second permutation far from the first, so that clearing only one light type or shadow type
  // would be noticed.
  mMaterial->GetShaderPair(7, 6, 2).mVertexShader = &shader;
  mMaterial->mCRC = 0;
  // As a float, 12.5 has the bits 0x41480000, the mask used on the checksum below. The checksum
  // therefore depends on when the change happened.
  gTotalTime = 12.5f;
  mMaterial->mBlendMode = EBM_Translucent;
  mMaterial->OnMemberVarChanged(u"mBlendMode");
  EXPECT_EQ(mMaterial->mMaterialFlags, 0x402);
  EXPECT_NE(mMaterial->mCRC, 0u);
  // The time's bits are all in the checksum.
  EXPECT_EQ(mMaterial->mCRC & 0x41480000u, 0x41480000u);
  EXPECT_EQ(mMaterial->GetShaderPair(0, 3, 0).mVertexShader, nullptr);
  EXPECT_EQ(mMaterial->GetShaderPair(7, 6, 2).mVertexShader, nullptr);
  // The parameters go along with the shaders, since their registers belong to the compiled code.
  EXPECT_TRUE(mMaterial->mMaterialParams.IsEmpty());

  // Unlit drops the lit bit; a path that only contains the name changes nothing.
  mMaterial->mIsUnlit = 1;
  mMaterial->OnMemberVarChanged(u"mIsUnlit");
  EXPECT_EQ(mMaterial->mMaterialFlags, 0x2);
  // Distortion would change the flags if the change were noticed, so flags that stay at 0x2 show
  // that the member name has to match whole.
  mMaterial->mBlendMode = EBM_Distortion;
  mMaterial->OnMemberVarChanged(u"mBlendModeX");
  EXPECT_EQ(mMaterial->mMaterialFlags, 0x2);
  // The clock is global, so it is put back for the tests that follow.
  gTotalTime = 0.0f;
}

TEST_F(MaterialTest, TheReservedModeIsRefusedWithABox)
{
  mMaterial->mBlendMode = 0x7FFFFFFF;
  // The handler puts the mode back to 0, and the flags end at 0x401, those of an opaque lit
  // material, so they are worked out from the repaired mode and not from the refused one.
  mMaterial->OnMemberVarChanged(u"mBlendMode");
  EXPECT_EQ(mMaterial->mBlendMode, 0);
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(sBoxes[0], u"It says DON'T USE for a reason...");
  EXPECT_EQ(mMaterial->mMaterialFlags, 0x401);
}

TEST_F(MaterialTest, DerivedParentChangeByPathMergesAndPointsAtTheRoot)
{
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  ZODerivedMaterial* middle = Derived(mMaterial);
  ZODerivedMaterial* leaf = ZFCreateObjectOfClass<ZODerivedMaterial>(ZUID(), mMaterial);
  // Written to the field directly, as an edit of the member would do, so the merge and the step up
  // to the root must come from the handler. The path has a prefix, which shows that its last name
  // is what counts.
  leaf->mParentMaterial = middle;
  leaf->OnMemberVarChanged(u"Outer.mParentMaterial");
  EXPECT_EQ(leaf->mParentMaterial, mMaterial);
  EXPECT_TRUE(leaf->FindParam(ZUID(u"Color")));
}

TEST_F(MaterialTest, PostLoadRepairsARootWithoutMainNode)
{
  ZOMaterialNode* loose = Node<ZOMaterialNodeVectorConstant1>();
  // The list now holds the loose node and a null. PostLoad has to drop the null, keep the loose
  // node first and append the main node it creates, which again makes two entries.
  mMaterial->mAllNodes.Append(nullptr);
  mMaterial->mMainNode = nullptr;
  mMaterial->PostLoad();
  ASSERT_TRUE(mMaterial->mMainNode);
  EXPECT_EQ(mMaterial->mMainNode->mLocalContainer, mMaterial);
  ASSERT_EQ(mMaterial->mAllNodes.GetLength(), 2);
  EXPECT_EQ(mMaterial->mAllNodes[0], loose);
  EXPECT_EQ(mMaterial->mAllNodes[1], mMaterial->mMainNode);
  EXPECT_EQ(mMaterial->mMaterialFlags, 0x401);
  EXPECT_TRUE(mMaterial->IsAnyFlags(EOF_IsPostLoaded));
}

TEST_F(MaterialTest, APostLoadedDerivedMaterialTakesItsParentsParameters)
{
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  ZODerivedMaterial* derived = ZFCreateObjectOfClass<ZODerivedMaterial>(ZUID(), mMaterial);
  // Only the pointer is set, as after a load; SetParentMaterial is not called, so the parameter
  // and the flags can come only from PostLoad.
  derived->mParentMaterial = mMaterial;
  derived->PostLoad();
  EXPECT_TRUE(derived->FindParam(ZUID(u"Color")));
  EXPECT_EQ(derived->mMaterialFlags, 0x401);
}

TEST_F(MaterialTest, AParentlessDerivedMaterialIsLoggedAndStillPostLoaded)
{
  ZODerivedMaterial* derived = ZFCreateObjectOfClass<ZODerivedMaterial>(ZUID(), mMaterial);
  // Has to exist before PostLoad, whose warning it catches. The text is checked in two pieces
  // because names stand between them.
  ZTestLogCapture log;
  derived->PostLoad();
  EXPECT_TRUE(Logged(log, u"Warning! "));
  EXPECT_TRUE(Logged(log, u" has a null parent material (and it's a "));
  EXPECT_TRUE(derived->IsAnyFlags(EOF_IsPostLoaded));
}

TEST_F(MaterialTest, SerializingAVersionFourStreamInvalidates)
{
  mMaterial->mBlendMode = EBM_Additive;
  ZTShaderStream out(ZUStream::EM_Output);
  mMaterial->Serialize(&out);
  // The same bytes are read under both version numbers, so only the version can make the
  // difference: 4 invalidates the material, 5 leaves it as it was.
  for (int32 version : {4, 5})
  {
    ZOMaterial* read = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), mMaterial);
    // Neither the parameter nor the zero checksum comes from the stream. With version 5 both
    // survive the read; with version 4 the list is emptied and the checksum renewed.
    read->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
    read->mCRC = 0;
    ZTShaderStream in(ZUStream::EM_Input, out.mBytes, &out.Names());
    in.SetVersion(version);
    read->Serialize(&in);
    EXPECT_FALSE(in.IsCorrupt());
    EXPECT_EQ(read->mMaterialParams.IsEmpty(), version == 4) << version;
    EXPECT_EQ(read->mCRC != 0u, version == 4) << version;
  }
}

// A recording device as the back end's device while a material binds for a light.
class MaterialApplyTest : public MaterialTest
{
protected:
  void SetUp() override
  {
    MaterialTest::SetUp();
    // Chosen before Direct3DCreate9, so that the device created from it is the recording one that
    // D3DAsRecordingDevice expects.
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    parameters.BackBufferCount = 1;
    parameters.Windowed = 1;
    ASSERT_EQ(gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &parameters, &gD3DDevice),
              D3D_OK);
    mRecording = D3DAsRecordingDevice(gD3DDevice);
    // The cached blend state outlives a device, so it is reset whenever the device changes, here
    // and in TearDown; otherwise a state could be taken as set that this device never received.
    ZRResetBlendCache();
    mView.mRenderMode = ECVL_Lit;
    mView.mCullClockwise = 1;
  }
  void TearDown() override
  {
    // The binding keeps raw pointers to the shaders deleted below, so it is released first.
    ZRBindShaders(nullptr, nullptr, nullptr);
    // The material outlives these shaders until the base TearDown. Its pairs are blanked before
    // the deletes, so that it is not left holding freed pointers.
    for (ZCShaderShadowSet& shadowSet : mMaterial->mShaderShadowSets)
      for (ZCShaderLightSet& lightSet : shadowSet.mShaderLightSets)
        for (ZCShaderPair& pair : lightSet.mShaderPairs)
          pair = ZCShaderPair();
    delete mPair.mVertexShader;
    delete mPair.mPixelShaders[0];
    delete mPair.mPixelShaders[1];
    // The device is missing when the assertion in SetUp failed. It is released before the gD3D
    // object that created it.
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    gD3D->Release();
    gD3D = nullptr;
    ZRResetBlendCache();
    MaterialTest::TearDown();
  }
  // The root's pair for the permutation holds shaders of its own, so nothing is compiled.
  void GiveRootPair(int32 inVdaType, int32 inLightType, int32 inShadowType)
  {
    // One set of shaders is made on first use and shared by every permutation given, so TearDown
    // deletes it just once, through mPair.
    if (!mPair.mVertexShader)
    {
      mPair.mVertexShader = new ZUVertexShader;
      mPair.mPixelShaders[0] = new ZUPixelShader;
      mPair.mPixelShaders[1] = new ZUPixelShader;
    }
    mMaterial->SetShaderPair(inVdaType, inLightType, inShadowType, mPair.mVertexShader, mPair.mPixelShaders[0],
                             mPair.mPixelShaders[1], nullptr);
  }
  std::vector<std::string> Calls() const { return mRecording->GetRecorder().GetCallTexts(); }
  int32 Count(const std::string& inPrefix) const
  {
    int32 count = 0;
    // With start position 0, rfind can match only at the beginning of the text, so this counts
    // calls by name and ignores their arguments.
    for (const std::string& call : Calls())
      count += call.rfind(inPrefix, 0) == 0 ? 1 : 0;
    return count;
  }
  // Asks the device, not the engine's cache, so it shows what really arrived there.
  DWORD State(D3DRENDERSTATETYPE inState) const
  {
    DWORD value = 0;
    gD3DDevice->GetRenderState(inState, &value);
    return value;
  }

  D3DRecordingDevice* mRecording = nullptr;
  ZUCameraView mView;
  ZCShaderPair mPair;
};

TEST_F(MaterialApplyTest, ADerivedMaterialDrawsWithTheRootsShadersAndStatesAndItsOwnValues)
{
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  mMaterial->mBlendMode = EBM_Additive;
  mMaterial->mAlphaTestThreshold = 0.25f;
  mMaterial->mCullMode = 2;
  // Only the root gets a pair. The derived material has none, so the shaders bound below must be
  // the root's.
  GiveRootPair(0, ELT_AmbientEmissive, EST_NoShadow);
  ZODerivedMaterial* derived = Derived(mMaterial);
  derived->SetVectorParam(ZUID(u"Color"), ZCVector4(0.75f, 0.5f, 0.25f, 1.0f));
  ZUVertexDeclaration declaration(0);
  ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive, EST_NoShadow, 0};
  int32 cullSet = 0;
  mRecording->GetRecorder().ClearCalls();
  derived->ApplyForLight(&mView, &light, nullptr, &declaration, 0, &cullSet);
  EXPECT_EQ(cullSet, 1);
  EXPECT_EQ(ZRGetCurrentVertexShader(), mPair.mVertexShader);
  EXPECT_EQ(ZRGetCurrentPixelShader(), mPair.mPixelShaders[0]);
  EXPECT_EQ(gLastBlendMode, EBM_Additive);
  EXPECT_FLOAT_EQ(gLastAlphaThreshold, 0.25f);
  EXPECT_EQ(State(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
  // A constant register holds four floats, so register 7 starts at float 28. The root's Color is
  // 0.5 in every component; 0.75 and 0.25 can come only from the derived material.
  const float* constant = mRecording->GetPixelConstants() + 7 * 4;
  EXPECT_FLOAT_EQ(constant[0], 0.75f);
  EXPECT_FLOAT_EQ(constant[2], 0.25f);
}

TEST_F(MaterialApplyTest, DepthAndFocusPassesBindNoParametersAndDepthIsOpaque)
{
  mMaterial->mMaterialParams.Append(Param(u"Color", 0.5f, 7));
  mMaterial->mBlendMode = EBM_Translucent;
  ZUVertexDeclaration declaration(0);
  // The material has one parameter, so one constant call means it was bound and zero that it was
  // skipped. Only the depth pass also changes the blend mode; the focus pass keeps the translucent
  // one.
  const struct
  {
    int32 mLightType;
    int32 mParamSets;
    int32 mBlendMode;
  } kCases[] = {{ELT_DepthOnly, 0, EBM_Opaque}, {ELT_DOFOnly, 0, EBM_Translucent},
                {ELT_DOFVelocity, 1, EBM_Translucent}, {ELT_Point, 1, EBM_Translucent}};
  for (const auto& row : kCases)
  {
    GiveRootPair(0, row.mLightType, EST_NoShadow);
    ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), row.mLightType, EST_NoShadow, 0};
    // Forgets the previous row's mode, so the value checked below was set by this row.
    ZRResetBlendCache();
    mRecording->GetRecorder().ClearCalls();
    int32 cullSet = 0;
    mMaterial->ApplyForLight(&mView, &light, nullptr, &declaration, 0, &cullSet);
    EXPECT_EQ(Count("SetPixelShaderConstantF"), row.mParamSets) << row.mLightType;
    EXPECT_EQ(gLastBlendMode, row.mBlendMode) << row.mLightType;
  }
  // Wireframe draws opaque whatever the light.
  mView.mRenderMode = ECVL_Wireframe;
  // The last row drew ELT_Point as translucent, so an opaque mode here can come only from the
  // wireframe view. This call also passes null for the culling result, which is allowed.
  ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_Point, EST_NoShadow, 0};
  mMaterial->ApplyForLight(&mView, &light, nullptr, &declaration, 0, nullptr);
  EXPECT_EQ(gLastBlendMode, EBM_Opaque);
}

TEST_F(MaterialApplyTest, AFlippedDonkKeepsItsMirroredCulling)
{
  ZOClass* donkClass = ZFFindClass(u"Engine.ZORigidMeshDonk");
  ASSERT_TRUE(donkClass);
  ZOObject* donk = ZFCreateObject(donkClass, ZUID(), mMaterial, nullptr, nullptr, 0);
  // The flag is found by name and written through its address, so the test works without the type
  // of the donk.
  ZCMemberVar* flip = donkClass->GetMemberVar(ZUID(u"mShouldFlipCulling"));
  ASSERT_TRUE(flip);
  ZUVertexDeclaration declaration(0);
  GiveRootPair(0, ELT_AmbientEmissive, EST_NoShadow);
  ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), ELT_AmbientEmissive, EST_NoShadow, 0};
  // Mode 1 culls clockwise and mode 2 counter-clockwise under a clockwise view. A flipped donk and
  // a view that is not clockwise each reverse that once, so both together cancel out: row {1, 1,
  // 0} is back at D3DCULL_CW. Mode 0 culls nothing, whatever the other two say.
  const struct
  {
    int32 mMaterialCull;
    int32 mFlips;
    int32 mViewClockwise;
    DWORD mDevice;
  } kCases[] = {{1, 0, 1, D3DCULL_CW},  {1, 1, 1, D3DCULL_CCW}, {1, 1, 0, D3DCULL_CW},
                {2, 1, 1, D3DCULL_CW},  {0, 1, 1, D3DCULL_NONE}, {2, 0, 0, D3DCULL_CW},
                // A mirroring view turns an unflipped one-sided material too.
                {1, 0, 0, D3DCULL_CCW}, {0, 0, 0, D3DCULL_NONE}};
  for (const auto& row : kCases)
  {
    mMaterial->mCullMode = row.mMaterialCull;
    *static_cast<int32*>(flip->GetAddress(donk, -1)) = row.mFlips;
    mView.mCullClockwise = row.mViewClockwise;
    int32 cullSet = 0;
    mMaterial->ApplyForLight(&mView, &light, donk, &declaration, 0, &cullSet);
    // Reported as set in every row, even where the device ends at D3DCULL_NONE.
    EXPECT_EQ(cullSet, 1);
    EXPECT_EQ(State(D3DRS_CULLMODE), row.mDevice)
        << row.mMaterialCull << " " << row.mFlips << " " << row.mViewClockwise;
  }
}

TEST_F(MaterialApplyTest, BatchesBindThePixelShaderOfTheSpriteLayout)
{
  mMaterial->mBlendMode = EBM_Modulate;
  // The first argument is the vdaType, here 1; the pair is given for that layout only, since this
  // is the one a batch asks for.
  GiveRootPair(1, ELT_AmbientEmissive, EST_NoShadow);
  // Starts with nothing bound, so the null vertex shader below shows that ApplyForBatch binds only
  // the pixel shader and leaves the vertex shader to its caller.
  ZRBindShaders(nullptr, nullptr, nullptr);
  mMaterial->ApplyForBatch();
  EXPECT_EQ(ZRGetCurrentPixelShader(), mPair.mPixelShaders[0]);
  EXPECT_EQ(ZRGetCurrentVertexShader(), nullptr);
  EXPECT_EQ(gLastBlendMode, EBM_Modulate);
}

}  // namespace
