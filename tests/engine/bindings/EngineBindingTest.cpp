// The compiled-script containers the build writes for the engine (Engine.zo, Editor.zo) load,
// bind to the compiled classes through the engine class binding, and make engine objects with
// the template defaults; the layout in data keeps the member order of the compiled classes;
// data that does not match, or a missing container, is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "engine/bindings/DataRecords.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/bindings/EngineTypes.h"
#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/Octree.h"
#include "engine/physics/ShatterableDonk.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/ModuleBinding.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
using EngineBindingTest = ZTEngineTypesTest;

// Reads the record's own mMemberVars and does not walk mParent, so the expected lists leave out
// what a parent class declares; ZOSkinnedMeshPickDonk, a kind of rigid mesh donk, lists just
// mPickInfo. The pointer is dereferenced unchecked, so callers must rule out null first.
std::vector<std::u16string> OwnMemberNames(ZORecord* inRecord)
{
  std::vector<std::u16string> names;
  // The characters are copied into a std::u16string within the statement, so the list does not
  // depend on the lifetime of the string that ToString returned.
  for (const ZCMemberVar& member : inRecord->mMemberVars)
    names.push_back(member.mID.ToString().GetCString());
  return names;
}

// Walks the engine's row table and compares what the binding stored behind each row's static
// pointer with the row itself, then looks closely at ZOZarnith, whose second base needs a layout
// check of its own.
TEST_F(EngineBindingTest, EveryDeclaredTypeIsBoundWithTheCompiledSize)
{
  const ZCModuleTypes& module = ZFGetEngineModuleTypes();
  for (int32 i = 0; i < module.mCount; ++i)
  {
    const ZCTypeRow& row = module.mRows[i];
    // mStaticType is the address of the static class or record pointer, so this dereference reads
    // whatever the binding wrote there. A null must end the test, because the checks below read
    // through it.
    ZORecord* bound = *row.mStaticType;
    // The name is narrowed one code unit at a time, which is enough for the plain ASCII type names
    // in a failure message.
    ASSERT_NE(bound, nullptr) << std::string(row.mName,
                                             row.mName + std::char_traits<char16_t>::length(row.mName));
    // An interface is never instantiated: its size in data is not the compiled one.
    if (row.mKind != ETRK_Interface)
    {
      EXPECT_EQ(bound->mSize, row.mSize);
    }
    // A class's parent is the row's (a type of this module, or ZOObject when it names none); a
    // record's is the base record the row names, if any.
    ZORecord* parent = nullptr;
    // Interface rows match neither branch and keep a null parent, as does a record row without a
    // parent name, so the comparison below also requires those types to have no parent.
    if (row.mKind == ETRK_Class)
      parent = row.mParentName ? ZFFindClass((std::u16string(u"Engine.") + row.mParentName).c_str())
                               : ZOObject::sClass;
    else if (row.mKind == ETRK_Record && row.mParentName)
      parent = ZFFindRecord((std::u16string(u"Engine.") + row.mParentName).c_str());
    EXPECT_EQ(bound->mParent, parent);
  }
  // Compares function addresses: the class must hold the very creator the compiled type supplies,
  // since that is what runs when an object of it is made.
  EXPECT_EQ(ZOZarnith::sClass->mInPlaceConstructor, &ZOZarnith::InPlaceConstruct);
  // The channel listener's table pointer sits where the compiler put the second base.
  ZCMemberVar* listener = ZOZarnith::sClass->GetMemberVar(ZUID(u"ZIChannelListener", 1));
  // Data describes the interface base as a member named after the interface type, with a function
  // table as its primitive type. Without that entry there is no offset to compare, so the test
  // stops here.
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(listener->mDataType->mPrimitiveDataType, ZODataType::EPDT_FunctionTable);
  // A real object is needed to measure the offset: converting a null ZOZarnith pointer to its
  // second base gives null again, without the adjustment that the next check reads.
  ZOZarnith* sample = static_cast<ZOZarnith*>(
      ZFCreateObject(ZOZarnith::sClass, ZTUniqueID(u"Layout"), nullptr, nullptr, nullptr, 0));
  // The cast to the interface moves the pointer forward to that base inside the object; the byte
  // distance from the object's start is the offset the data must have recorded.
  EXPECT_EQ(listener->mOffset,
            static_cast<uint32>(reinterpret_cast<uint8*>(static_cast<ZIChannelListener*>(sample)) -
                                reinterpret_cast<uint8*>(sample)));
}

// Data, member paths and the binding's checks name members in this order.
TEST_F(EngineBindingTest, MembersAreStoredInTheirDeclaredOrder)
{
  struct Case
  {
    // Holds the address of the static pointer, read when the case runs. Class statics are ZOClass
    // pointers and reach this field through reinterpret_cast, which holds up only while the
    // ZORecord part sits at the very start of a ZOClass.
    ZORecord** type;
    std::vector<std::u16string> members;
  };
  // Each list is compared whole, so adding, removing, renaming or moving a member of one of these
  // types means changing its list here too. Spelling counts, as the strings must equal the names
  // stored in data.
  const Case cases[] = {
      {&LinearInterpolationValues::sRecord, {u"mMap", u"mMin", u"mMax"}},
      {&ZCCameraCutTrack::sRecord, {u"mCuts"}},
      {&ZCMemberVarRef::sRecord, {u"mMemberVarIndex", u"mRefChannelID"}},
      {&ZCOutputEventTrack::sRecord, {u"mOutputEvents"}},
      {&ZCPlaneOfVisibilitySets::sRecord, {u"mOpaque", u"mSortedTransparent", u"mDistortion"}},
      {&ZCTempTransformData::sRecord, {u"mRot", u"mTrans", u"mTotalWeight"}},
      {&ZCUIMemberVarNubbin::sRecord, {u"mU", u"mV", u"mUL", u"mVL", u"mColor", u"mTexture", u"mCommand"}},
      {&ZCVisibilitySet::sRecord, {u"mDonks"}},
      {reinterpret_cast<ZORecord**>(&ZOZarnith::sClass),
       {u"ZIChannelListener",
        u"mActionForWhichAwaitingKey",
        u"mToolMode",
        u"mTimeToDisplaySaveUntil",
        u"mGiveUpHostMigrationTime",
        u"mTimeToDisplayLoadUntil",
        u"mHandleDebugInputActions",
        u"mEnableCommander",
        u"mInOnlineOnlyMenu",
        u"mHasProceededToMainMenu",
        u"mEnableCameraRenderingWhenFinishedLoading",
        u"mDisconnectedFromNetwork",
        u"mAnotherThreadWantsToToggleFullScreen",
        u"mTextExpansionTextures",
        u"mErrorMessage",
        u"mDidFinishLoadingThreaded",
        u"mGameIsFullErrorUp",
        u"mIsLoadingThreaded",
        u"RecievedErrorWhileLoading",
        u"mShouldDrawVectorGraphics",
        u"mDebugTextRecords",
        u"mNextGame",
        u"mDelayToResendHelloAsClient",
        u"mTimeToResendHelloAsClient",
        u"mFoundGames",
        u"mGameLogic",
        u"mWhiteTexture",
        u"mDefaultTexture",
        u"mEngineTextures",
        u"mPostponedDistortionSet",
        u"mDefaultMaterial",
        u"mGlyphRecognizer",
        u"mDefaultRigidMeshSubstance",
        u"mUsePostProcessing",
        u"mDrawCoordinateAxes",
        u"mUseShadows",
        u"mUseDistortionPass",
        u"mUseSinglePassLighting",
        u"mUseDepthTextureShadowMap",
        u"mNetPlayType",
        u"mDefaultTerrainMesh",
        u"mInvisibleDonkEditorMaterial",
        u"mDonkIDMaterial",
        u"mDonkIDParamName",
        u"mSelectionColors",
        u"mCubeMesh",
        u"mSphereMesh",
        u"mDefaultSpriteMaterial",
        u"mTextToExecute",
        u"mBigFont",
        u"mMidFont",
        u"mLittleFont",
        u"mLittleFontBold",
        u"mInputHandler",
        u"mCommanderScreen",
        u"mMemoryCardFullMenu",
        u"mMemoryCardRemovedMenu",
        u"mMessageBoxHelper",
        u"mShaderTable",
        u"mRenderTargets",
        u"mDepthStencilBuffer",
        u"mDepthStencilBufferIsEnabled",
        u"mCubeMapRenderersNeedingUpdate",
        u"mShouldUseCameraCuts",
        u"mMenuNubbinSize",
        u"mMenuCheckTexture",
        u"mMenuRightArrowTexture",
        u"mObjectsToReplicate",
        u"mServerIP",
        u"mServerHostPort",
        u"mServerHostSneakyPort",
        u"mMemberVarNubbins",
        u"mFrameCount",
        u"mIsPaused",
        u"mTimeOfLastGC",
        u"mTimeBetweenGC",
        u"mLevelContainerRequirements",
        u"mPendingSectorName",
        u"mProbablyPreloadedSector",
        u"mWelcomeReceived",
        u"mHelloAttemptsSent",
        u"mTimeSinceLastHello",
        u"mTeamSpeakOnly",
        u"mFakeVoicePacketsPerSecond",
        u"mCurrentBackgroundMusic",
        u"mPreviousBackgroundMusic",
        u"mCurrentBackgroundMusicVolume",
        u"mPreviousBackgroundMusicVolume",
        u"mBackgroundMusicTransitionTime",
        u"mCurrentBackgroundMusicSound",
        u"mPreviousBackgroundMusicSound",
        u"mNotOnlineMenu",
        u"mDefaultSoundMaxFalloffDistance",
        u"mDefaultSoundMinFalloffDistance",
        u"mShouldShowNetDebugText",
        u"mStandardEarsHeight",
        u"mUniverseMapEarsHeight",
        u"mDisconnectedScreen",
        u"mShouldSimulateInternetConditions"}},
      {reinterpret_cast<ZORecord**>(&ZOGameConfiguration::sClass),
       {u"mNextSectorName", u"mHostType", u"mMultiplayerType", u"mMultiplayerMode", u"mPublicSlots",
        u"mPrivateSlots", u"mHasRoomPassword", u"mIsSystemLink", u"mIPAddress", u"mPort", u"mSneakyPort",
        u"mKeyData", u"mShouldLoadNow", u"mPreserveConnectedClients", u"mSectorsForModes",
        u"mWantsToReturnToStartSector", u"mSearchingForContentMenu"}},
      {reinterpret_cast<ZORecord**>(&ZOFoundGame::sClass),
       {u"mSectorName", u"mRoomId", u"mMultiplayerMode", u"mHostName", u"mHostPort", u"mSneakyPort",
        u"mIPAddress", u"mHasRoomPassword", u"mKeyData", u"mLatency", u"mOriginalSearchResultIndex",
        u"mPlayerDisplay", u"mLastBroadcastReceivedTime", u"mMultiplayerType", u"mIsValid"}},
      {&ZCMessageBoxHelper::sRecord,
       {u"mUIScreen", u"mFlagsForScreen", u"mLeftButtonString", u"mMiddleButtonString", u"mRightButtonString",
        u"mMessageString", u"mPressedButtonIndex", u"mCachedMessage", u"mCachedTitle", u"mCachedFlags"}},
      {&ZCEngineTextures::sRecord,
       {u"mSceneTexture", u"mSceneDepthBuffer", u"mPostProcessSceneTexture", u"mDistortionPassSceneTexture",
        u"mDistortionOffsetTexture", u"mShadowMapTexture", u"mShadowMapDepthTexture", u"mDonkIDTexture",
        u"mDonkIDResolveTexture"}},
      {&ZCLevelContainerRequirement::sRecord, {u"mContainerIDString", u"mCRC", u"mContainer"}},
      {&ZCDebugTextRecord::sRecord, {u"mText", u"mExpirationTime", u"mColor"}},
      {&ZCChangedMeshIndex::sRecord, {u"mOldIndex", u"mNewIndex"}},
      {&ZCMeshSection::sRecord,
       {u"mID", u"mVertPositions", u"mVertNormals", u"mTextureCoordinates", u"mTextureTangents", u"mTextureBinormals",
        u"mVertColors", u"mIndices", u"mBoneWeights", u"mBoneIndices", u"mChangedIndices"}},
      {&ZCRenderTarget::sRecord, {u"mTexture", u"mFaceIndex"}},
      {&ZCSweepInfo::sRecord,
       {u"mMainDonk", u"mCurLocation", u"mDeltaMove", u"mDeltaTime", u"mBox", u"mRadius", u"mUseLocalTransforms",
        u"mShapeToWorld", u"mWorldToShape", u"mMaxShapeToWorldScaleComponent", u"mFirstMovementBlockingHit",
        u"mHits"}},
      {&ZCSectorAndContext::sRecord, {u"mID", u"mContext"}},
      {&ZCSectorsForMode::sRecord, {u"mSectors"}},
      {&ZCCollisionShapeDescription::sRecord,
       {u"mBoxes", u"mSpheres", u"mConvexMeshes", u"mNonconvexMeshes", u"mCapsules", u"mCylinders",
        u"mHeightFields"}},
      {&ZCCollisionShapeBox::sRecord, {u"mOrigin", u"mRotation", u"mUseInPhysicsEngine", u"mType", u"mDimensions"}},
      {&ZCCollisionShapeConvexMesh::sRecord,
       {u"mOrigin", u"mRotation", u"mUseInPhysicsEngine", u"mType", u"mVerts", u"mIndices"}},
      {&ZCCollisionShapeHeightField::sRecord,
       {u"mOrigin", u"mRotation", u"mUseInPhysicsEngine", u"mType", u"mWidth", u"mHeight", u"mSamples"}},
      {reinterpret_cast<ZORecord**>(&ZOSkinnedMeshPickDonk::sClass), {u"mPickInfo"}},
      {&ZC3DAnimSetPickInfo::sRecord,
       {u"mType", u"mIDString", u"mPartIndex", u"mJointBoneIndex", u"mCSDType", u"mCSDIndex", u"mJointVectorType",
        u"mExtentDragStartDot"}},
      {reinterpret_cast<ZORecord**>(&ZOShatterableDonk::sClass),
       {u"mSourceTetra", u"mStaticZ", u"mSubDonks", u"mRenderUnit", u"mMaterial", u"mMaterialToUse",
        u"mTotalVertCount", u"mTotalIndexCount", u"mBoundingBox", u"mBoundingSphereRadius"}},
      {&ZCSubShatterableDonk::sRecord,
       {u"mVerts", u"mIndices", u"mSubDonkToWorld", u"mIsStatic", u"mLastTimeShattered", u"mSubIndex",
        u"mOwnerDonk", u"mCollisionShapeDescription", u"mPhActor", u"mTetraMeshData"}},
      {&ZCSubShatterableDonkVert::sRecord,
       {u"mPosition", u"mNormal", u"mTangent", u"mBinormal", u"mColor", u"mPaddingToMakeTheXboxHappy", u"mUV"}},
  };
  for (const Case& c : cases)
  {
    // An unbound type ends the whole test, since the next line would read through null; a wrong
    // name list is merely recorded and the remaining cases still run.
    ASSERT_NE(*c.type, nullptr);
    const std::vector<std::u16string> names = OwnMemberNames(*c.type);
    // Vector equality covers count, order and spelling together. The offset loop that follows is
    // strict, so two neighbours at the same offset fail as well, and a record with one member,
    // such as ZCVisibilitySet, has no pair to compare.
    EXPECT_EQ(names, c.members) << std::string(names.empty() ? "" : "first member mismatch in a type");
    // Offsets grow in declared order: the data's layout is the compiled one.
    for (int32 i = 1; i < (*c.type)->mMemberVars.GetLength(); ++i)
      EXPECT_LT((*c.type)->mMemberVars[i - 1].mOffset, (*c.type)->mMemberVars[i].mOffset);
  }
}

TEST_F(EngineBindingTest, EngineObjectsMadeByClassNameAreZarnithsWithTheTemplateDefaults)
{
  // Both paths run the same checks: the editor's class has no code of its own, so an object made
  // from it must behave as a plain ZOZarnith apart from the class it reports.
  for (const ZChar* path : {u"Engine.ZOZarnith", u"Editor.ZOZarnithEditor"})
  {
    // Adds the class path to any failure inside this pass of the loop, as the checks themselves
    // read the same for both classes.
    SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
    ZOClass* zarnithClass = ZFFindClass(path);
    ASSERT_NE(zarnithClass, nullptr);
    // For the first path the class is ZOZarnith itself, so IsChildOf has to count a class as its
    // own child for this to hold.
    EXPECT_TRUE(zarnithClass->IsChildOf(ZOZarnith::sClass));
    // Equal size matters because the shared creator builds a ZOZarnith in the storage set aside
    // for the object; the editor's class must therefore add no members.
    EXPECT_EQ(zarnithClass->mSize, sizeof(ZOZarnith));
    EXPECT_EQ(zarnithClass->mInPlaceConstructor, &ZOZarnith::InPlaceConstruct);

    ZOObject* object = ZFCreateObject(zarnithClass, ZTUniqueID(u"Zarnith"), nullptr, nullptr, nullptr, 0);
    ASSERT_NE(object, nullptr);
    // The creator is shared, so the object's class has to come from the class passed to
    // ZFCreateObject and not from the constructor that ran.
    EXPECT_EQ(object->mClass, zarnithClass);
    ZOZarnith* zarnith = static_cast<ZOZarnith*>(object);
    // The compiled class's operations, not a bare object's.
    EXPECT_EQ(zarnith->AsZarnith(), zarnith);
    // The nonzero values here are the ones that prove the template was applied; the null and empty
    // members below would look the same in zeroed memory. Exact float comparison is fine, since 5
    // and 2 have exact representations.
    EXPECT_EQ(zarnith->mTimeBetweenGC, 5.0f);
    EXPECT_EQ(zarnith->mBackgroundMusicTransitionTime, 2.0f);
    EXPECT_EQ(zarnith->mEnableCameraRenderingWhenFinishedLoading, 1);
    EXPECT_EQ(zarnith->mNetPlayType, ENPT_SinglePlayer);
    EXPECT_EQ(zarnith->mNextGame, nullptr);
    EXPECT_EQ(zarnith->mTextToExecute.GetStringLength(), 0);
    EXPECT_EQ(zarnith->mSelectionColors.GetLength(), 0);
  }
  // IsChildOf above would accept a class in between; this requires ZOZarnith to be the direct
  // parent.
  EXPECT_EQ(ZFFindClass(u"Editor.ZOZarnithEditor")->mParent, ZOZarnith::sClass);
}

// The shatterable donk answers with the bounds its pieces were built with, not the visible
// donk's local box; a skinned mesh's pick proxy stays out of physics where a rigid mesh donk
// without the physics runtime would leave it.
TEST_F(EngineBindingTest, ShatterableAndSkinnedPickDonksMadeFromTheirBoundClasses)
{
  ZOShatterableDonk* shatterable = static_cast<ZOShatterableDonk*>(
      ZFCreateObject(ZOShatterableDonk::sClass, ZTUniqueID(u"Shatterable"), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(shatterable, nullptr);
  // A new object starts with no pieces and no render unit, while the scale of 1 is a default that
  // zeroed memory could not supply.
  EXPECT_EQ(shatterable->mSubDonks.GetLength(), 0);
  EXPECT_EQ(shatterable->mRenderUnit, nullptr);
  EXPECT_EQ(shatterable->mScale.mX, 1.0f);
  // The two boxes differ in every bound, so an answer shows which one was used: a maximum Z of 3
  // comes from mBoundingBox, 9 would come from the visible donk's local box.
  shatterable->mLocalBoundingBox = ZCBox3(-9.0f, -9.0f, -9.0f, 9.0f, 9.0f, 9.0f);
  shatterable->mBoundingBox = ZCBox3(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f);
  // The radius is set apart from the box on purpose of the check: half extents 1, 2 and 3 give a
  // corner distance of about 3.74, so 4.5 can only be the stored value.
  shatterable->mBoundingSphereRadius = 4.5f;
  // The calls go through the base type, so they reach the shatterable donk's answers only if its
  // functions override the visible donk's.
  ZOVisibleDonk* visible = shatterable;
  EXPECT_EQ(visible->GetLocalBoundingBox().mMax.mZ, 3.0f);
  EXPECT_EQ(visible->GetLocalBoundingBox().mMin.mY, -2.0f);
  EXPECT_EQ(visible->GetBoundingSphereRadius(), 4.5f);

  ZOSkinnedMeshPickDonk* pick = static_cast<ZOSkinnedMeshPickDonk*>(
      ZFCreateObject(ZOSkinnedMeshPickDonk::sClass, ZTUniqueID(u"Pick"), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(pick, nullptr);
  EXPECT_TRUE(pick->IsOfClass(ZORigidMeshDonk::sClass));
  // These globals are shared by every test in the process. Both are saved here and put back before
  // the final checks, and no ASSERT stands between, so an early return cannot leave them changed.
  const int32 savedExternal = gUseExternalPhysicsEngine;
  const int32 savedEditor = gIsEditor;
  gUseExternalPhysicsEngine = 0;
  gIsEditor = 0;
  // Starts at 1 so that a later 0 would reveal that one of the two physics calls had cleared it.
  pick->mUseInPhysicsEngine = 1;
  pick->mPickInfo.mIDString = ZUString(u"Spine");
  // Adding and removing are called through the rigid mesh type, so the pick donk's own overrides
  // must be what answers. The checks afterwards expect the flag untouched and no physics actor
  // left behind.
  ZORigidMeshDonk* rigid = pick;
  rigid->AddToPhysics();
  rigid->RemoveFromPhysics();
  gUseExternalPhysicsEngine = savedExternal;
  gIsEditor = savedEditor;
  EXPECT_EQ(pick->mUseInPhysicsEngine, 1);
  EXPECT_EQ(pick->mPhActor, nullptr);
}

// Feeds the binding slightly altered copies of the editor's rows along with the real Editor
// container, and expects a refusal that is logged and leaves the static pointer unwritten.
TEST_F(EngineBindingTest, DataThatDoesNotMatchIsRefusedByTheLayoutCheck)
{
  struct Case
  {
    const char* name;
    // Edits one row of a copied table. The lambdas capture nothing, which is what lets them
    // convert to a plain function pointer.
    void (*change)(ZCTypeRow& ioRow);
  };
  // The editor's class has no code: it must be bound with its parent's creator and layout.
  const Case cases[] = {
      {"an editor class of another size", [](ZCTypeRow& row) { row.mSize += 8; }},
      {"an editor class with a creator of its own",
       [](ZCTypeRow& row) { row.mCreator = &ZOFoundGame::InPlaceConstruct; }},
  };
  // The container must already be in memory, since it is looked up by name and not loaded here.
  // The cast also yields null for an object of another kind, and the ASSERT stops the test in both
  // cases.
  ZOContainer* editorTypes = DynamicCast<ZOContainer>(GetObject(ZUID(u"Editor", 1), nullptr));
  ASSERT_NE(editorTypes, nullptr);
  for (const Case& c : cases)
  {
    const ZCModuleTypes& editor = ZFGetEditorModuleTypes();
    // Works on a copy, so the table that the real binding uses keeps its values for the other
    // tests.
    std::vector<ZCTypeRow> rows(editor.mRows, editor.mRows + editor.mCount);
    // Stands in for the real static pointer, which the fixture's binding has already filled. It is
    // shared by both cases and has to stay null through each of them.
    static ZOClass* sUnset = nullptr;
    // Row 0 is the row each case alters, so its result is redirected before the change is applied;
    // the remaining rows keep their own static pointers.
    rows[0].mStaticType = reinterpret_cast<ZORecord**>(&sUnset);
    c.change(rows[0]);
    // The capture has to exist before the binding runs, or the refusal's log lines would be
    // missed.
    ZTestLogCapture log;
    // The temporary module points into rows, which stays alive for the whole call; name and count
    // are unchanged, so the altered row is the one difference from the real module.
    EXPECT_FALSE(ZFBindModuleTypes(ZCModuleTypes{editor.mName, rows.data(), editor.mCount}, editorTypes))
        << c.name;
    EXPECT_FALSE(log.Lines().empty()) << c.name;
    EXPECT_EQ(sUnset, nullptr) << c.name;
  }
}

// The engine's rows under a module that has no container: the first lookup stops the binding.
TEST_F(EngineBindingTest, AModuleWithoutAContainerStopsAtItsFirstLookup)
{
  const ZCModuleTypes& engine = ZFGetEngineModuleTypes();
  // Row 0 is the fallback for a table made up of classes alone. Otherwise the loop picks the first
  // row that is not a class, because the binding looks records up ahead of classes and so fails
  // there first.
  const ZCTypeRow* first = &engine.mRows[0];
  for (int32 i = 0; i < engine.mCount; ++i)
  {
    if (!engine.mRows[i].IsClass())
    {
      first = &engine.mRows[i];
      break;
    }
  }
  // The text is used as a regular expression: the bare dot matches any one character and the
  // escaped bracket a literal one. For a record row the static's name ends in ::sRecord, for a
  // class row in ::sClass.
  const std::string expected =
      ZTestNarrow(first->mName) + (first->IsClass() ? "::sClass" : "::sRecord") + " .EngineDataTypeLoader\\(";
  // The binding runs in a child process, so its failed assertion does not end the test run. The
  // module name matches no container, while the rows are the real ones.
  EXPECT_DEATH(
      ZFBindModule(ZCModuleTypes{u"NoSuchModule", engine.mRows, engine.mCount}, "EngineDataTypeLoader"),
      "Failure: " + expected);
}

// A quit requested before the binding: every creator is still registered, and nothing is looked
// up (no type loads, no static is bound); the binding returns without an assertion.
bool QuitBeforeTheBindingLeavesEveryStaticNull()
{
  // Reflection has to be up before types and names are used; this function runs in the death
  // test's child, without the fixture.
  ZTInitReflectionOnce();
  const ZCModuleTypes* modules[] = {&ZFGetEngineModuleTypes(), &ZFGetEditorModuleTypes()};
  // Clears the static pointers first, so that a null found afterwards can be blamed on the skipped
  // binding and not on an earlier value being kept or lost.
  for (const ZCModuleTypes* module : modules)
    for (int32 i = 0; i < module->mCount; ++i)
      *module->mRows[i].mStaticType = nullptr;
  // The request must come before the load call, as the case under test is a binding that finds the
  // quit already pending.
  ZFRequestQuit(1);
  ZFLoadEngineDataTypes();
  // A missing Engine object shows that the load stopped before bringing in the container, not just
  // before writing the statics.
  bool ok = GetObject(ZUID(u"Engine", 1), nullptr) == nullptr;
  for (const ZCModuleTypes* module : modules)
  {
    for (int32 i = 0; i < module->mCount; ++i)
    {
      const ZCTypeRow& row = module->mRows[i];
      // Reset for every row, so a creator found for one row cannot pass for the next.
      ZFInPlaceConstructor creator = nullptr;
      ok = ok && *row.mStaticType == nullptr;
      // Rows without a creator have nothing to register and are passed over. For the others the
      // registry is asked by name with number 1, and must return the same function address as the
      // row. Once ok is false, the remaining lookups are short-circuited.
      if (row.mCreator)
        ok = ok && sClassCreators.Get(ZUID(row.mName, 1), creator) && creator == row.mCreator;
    }
  }
  return ok;
}

TEST(EngineBindingQuit, AQuitBeforeTheBindingRegistersEveryCreatorAndBindsNothing)
{
  // The child binds the types itself: it must start afresh, not from a process whose earlier
  // tests bound them already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child can report back through its exit code alone, so the result becomes 0 or 1. _Exit
  // leaves at once, without running static destructors or exit handlers in a process that has
  // begun to quit.
  EXPECT_EXIT(std::_Exit(QuitBeforeTheBindingLeavesEveryStaticNull() ? 0 : 1), ::testing::ExitedWithCode(0),
              "");
}

// The build lays the containers out in the game folder, plain and cooked, where the file
// manager's container table finds them.
TEST(EngineTypeContainers, TheContainerTableFindsEveryModuleInTheGameFolder)
{
  ZTInitReflectionOnce();
  char cwd[4096];
  // The working directory belongs to the whole process, so it is noted here and restored at the
  // end. getcwd returns null when the path does not fit the buffer, and the test then stops before
  // creating anything.
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  // The bin folder is reached as a sibling of the game folder and converted to the engine's path
  // form before the file manager receives it.
  const std::u16string bin = ZTEnginePath(std::string(ZT_GAME_FOLDER) + "/../bin");
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(bin.c_str());
  manager->Init(u"Velmora");
  // The table has to be built after Init and before the lookups below, which ask it for file
  // names.
  manager->BuildContainerFileTable(false);
  for (const char16_t* module : {u"Engine", u"Editor", u"Velmora", u"TestSuite"})
  {
    const std::u16string path = manager->GetContainerFileName(ZUID(module, 1)).GetCString();
    // Searches for the tail of the path, for example \CompiledScript\Engine.zo, because the
    // folders in front depend on where the build tree lies. A module that was not found gives a
    // path without that tail and fails.
    EXPECT_NE(path.find(std::u16string(u"\\CompiledScript\\") + module + u".zo"), std::u16string::npos)
        << std::string(path.begin(), path.end());
  }
  // The manager is torn down through the engine's own function and not with delete, so later tests
  // in the process do not inherit it.
  ZFDestroyFileManager();
  ASSERT_EQ(chdir(cwd), 0);
}
}  // namespace
