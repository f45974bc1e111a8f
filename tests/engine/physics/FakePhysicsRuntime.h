// A recording physics runtime for the adapter's tests: it keeps every description it is given,
// answers with canned values, can be absent (no SDK) or refuse scenes, and hands canned contact
// pairs to the scene's report inside the fetch.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/physics/PhysicsRuntime.h"

// Implements the physics runtime's interfaces without simulating anything. The loader makes an
// SDK, the SDK makes scenes, and both keep what they were given in public members for tests to
// read. A test fills a scene's mContacts, and the next fetch passes each pair to the contact
// report from the scene's description. Ownership runs the same way down: the loader deletes its
// SDK, which releases its scenes, and each release destroys that scene's report through the
// allocator. The allocator therefore has to outlive the SDK.
class ZTFakePhysicsShape : public ZUPhysicsShape
{
public:
  // The sub-index travels in the user data, where the contact report looks for it. Negative values
  // are accepted so that a test can provoke the report's assertion.
  explicit ZTFakePhysicsShape(intptr_t inSubIndex) { mUserData = inSubIndex; }
  EPhysicsShapeType GetType() const override { return EPST_Box; }
  ZUPhysicsActor* GetActor() const override { return nullptr; }
};

// An actor that only carries its donk.
class ZTFakePhysicsActor : public ZUPhysicsActor
{
public:
  // The donk is carried as a plain pointer and is not owned.
  explicit ZTFakePhysicsActor(void* inDonk) { mUserData = inDonk; }
  // From here on setters drop their arguments and getters answer with constants, so a position
  // that was set does not read back.
  ZCVector3 GetGlobalPosition() const override { return ZCVector3(0.0f, 0.0f, 0.0f); }
  void SetGlobalPosition(const ZCVector3&) override {}
  ZCQuat GetGlobalOrientation() const override { return ZCQuat(0.0f, 0.0f, 0.0f, 1.0f); }
  void SetGlobalOrientation(const ZCQuat&) override {}
  void MoveGlobalPosition(const ZCVector3&) override {}
  void AddForce(const ZCVector3&, EPhysicsForceMode, bool) override {}
  void AddTorque(const ZCVector3&, EPhysicsForceMode, bool) override {}
  void AddForceAtLocalPosition(const ZCVector3&, const ZCVector3&, EPhysicsForceMode, bool) override {}
  ZCVector3 GetLinearVelocity() const override { return ZCVector3(0.0f, 0.0f, 0.0f); }
  void SetLinearVelocity(const ZCVector3&) override {}
  ZCVector3 GetAngularVelocity() const override { return ZCVector3(0.0f, 0.0f, 0.0f); }
  void SetAngularVelocity(const ZCVector3&) override {}
  float GetMass() const override { return 1.0f; }
  bool IsDynamic() const override { return true; }
  bool IsSleeping() const override { return false; }
  void WakeUp(float) override {}
  void PutToSleep() override {}
  void RaiseBodyFlag(uint32) override {}
  void ClearBodyFlag(uint32) override {}
  bool ReadBodyFlag(uint32) const override { return false; }
  int32 GetShapeCount() const override { return 0; }
  ZUPhysicsShape* GetShape(int32) const override { return nullptr; }
};

class ZTFakePhysicsMaterial : public ZUPhysicsMaterial
{
public:
  // The list belongs to the creator and must outlive the material.
  explicit ZTFakePhysicsMaterial(std::vector<std::string>* outCalls) : mCalls(outCalls) {}
  // Matches the only index for which the scene hands out a material.
  uint16 GetMaterialIndex() const override { return 0; }
  void SetRestitution(float inValue) override { Record("restitution", inValue); }
  float GetRestitution() const override { return 0.0f; }
  void SetStaticFriction(float inValue) override { Record("static friction", inValue); }
  float GetStaticFriction() const override { return 0.0f; }
  void SetDynamicFriction(float inValue) override { Record("dynamic friction", inValue); }
  float GetDynamicFriction() const override { return 0.0f; }

private:
  void Record(const char* inWhat, float inValue)
  {
    // The value is written with six decimals, so 0.5 gives "restitution 0.500000", and tests have
    // to compare against that form. The inner brackets make the first addition a string one; two
    // plain character pointers cannot be added.
    mCalls->push_back(inWhat + (" " + std::to_string(inValue)));
  }
  std::vector<std::string>* mCalls;
};

class ZTFakePhysicsScene : public ZUPhysicsScene
{
public:
  explicit ZTFakePhysicsScene(const ZCPhysicsSceneDescription& inDescription)
      : mDescription(inDescription), mMaterial(&mCalls)
  {
  }

  // A step of 1/60 is recorded as "simulate 0.016667".
  void Simulate(float inSeconds) override { mCalls.push_back("simulate " + std::to_string(inSeconds)); }
  void FlushStream() override { mCalls.push_back("flush"); }
  // The report is called before the fetch returns, whether or not it blocks. The pairs stay in
  // mContacts, so a second fetch reports them again. The report pointer is used unchecked, so a
  // scene with contacts needs one in its description.
  bool FetchResults(bool inBlock) override
  {
    mCalls.push_back(inBlock ? "fetch blocking" : "fetch");
    for (const ZCPhysicsContactPair& pair : mContacts)
      mDescription.mUserContactReport->OnContactNotify(pair, mContactEvents);
    return true;
  }
  void SetGravity(const ZCVector3& inGravity) override { mGravity = inGravity; }
  ZCVector3 GetGravity() const override { return mGravity; }
  void SetTiming(float inMaxTimestep, uint32 inMaxIterations, uint32 inMethod) override
  {
    mCalls.push_back("timing " + std::to_string(inMaxTimestep) + " " + std::to_string(inMaxIterations) + " " +
                     std::to_string(inMethod));
  }
  void SetActorGroupPairFlags(uint16 inGroup0, uint16 inGroup1, uint32 inFlags) override
  {
    // The first group fills the upper 16 bits of the key and the second the lower. Order matters:
    // (1, 2) is stored under 65538 and (2, 1) under 131073, so flags set for one are not found
    // under the other.
    mGroupPairFlags[(uint32(inGroup0) << 16) | inGroup1] = inFlags;
  }
  uint32 GetActorGroupPairFlags(uint16 inGroup0, uint16 inGroup1) const override
  {
    const auto found = mGroupPairFlags.find((uint32(inGroup0) << 16) | inGroup1);
    // A pair that was never set reads as 0, and looking it up does not add an entry.
    return found == mGroupPairFlags.end() ? 0 : found->second;
  }
  ZUPhysicsMaterial* GetMaterialFromIndex(uint16 inIndex) override
  {
    return inIndex == 0 ? &mMaterial : nullptr;
  }
  // No actors are made here. Tests build their own and place them in the contact pairs.
  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription&) override { return nullptr; }
  void ReleaseActor(ZUPhysicsActor*) override {}
  void SetActorPairFlags(ZUPhysicsActor*, ZUPhysicsActor*, uint32) override {}
  uint32 GetActorPairFlags(ZUPhysicsActor*, ZUPhysicsActor*) const override { return 0; }
  const ZCPhysicsDebugRenderable* GetDebugRenderable() override { return &mRenderable; }

  ZCPhysicsSceneDescription mDescription;
  // Scene and material both write to this list, so it shows the order of calls across the two.
  std::vector<std::string> mCalls;
  ZCVector3 mGravity = ZCVector3(0.0f, 0.0f, 0.0f);
  std::map<uint32, uint32> mGroupPairFlags;
  // Holds a pointer to this scene's mCalls. A copied scene would go on writing to the original's
  // list, which is why scenes are handled by pointer.
  ZTFakePhysicsMaterial mMaterial;
  // Handed to the report at every fetch.
  std::vector<ZCPhysicsContactPair> mContacts;
  uint32 mContactEvents = kPhysicsNotifyOnStartTouch;
  ZCPhysicsDebugRenderable mRenderable;
};

class ZTFakePhysicsSDK : public ZUPhysicsSDK
{
public:
  ZTFakePhysicsSDK(ZUPhysicsAllocator* inAllocator, bool inRefusesScenes)
      : mAllocator(inAllocator), mRefusesScenes(inRefusesScenes)
  {
  }
  ~ZTFakePhysicsSDK() override
  {
    // ReleaseScene removes the scene from mScenes, so the loop shrinks the list until it ends.
    while (!mScenes.empty())
      ReleaseScene(mScenes.back());
  }

  bool SetParameter(int32 inParameter, float inValue) override
  {
    // The list keeps each call in order, repeats included, while the map keeps the last value per
    // parameter for GetParameter.
    mParameterCalls.push_back({inParameter, inValue});
    mParameters[inParameter] = inValue;
    return true;
  }
  float GetParameter(int32 inParameter) const override
  {
    const auto found = mParameters.find(inParameter);
    return found == mParameters.end() ? 0.0f : found->second;
  }
  ZUPhysicsScene* CreateScene(const ZCPhysicsSceneDescription& inDescription) override
  {
    // Recorded before the refusal, so a test can also inspect the description of a scene it was
    // denied.
    mSceneDescriptions.push_back(inDescription);
    if (mRefusesScenes)
      return nullptr;
    mScenes.push_back(new ZTFakePhysicsScene(inDescription));
    return mScenes.back();
  }
  void ReleaseScene(ZUPhysicsScene* inScene) override
  {
    auto* scene = static_cast<ZTFakePhysicsScene*>(inScene);
    // The scene owns the report it was given.
    ZUPhysicsContactReport* report = scene->mDescription.mUserContactReport;
    // The destructor is called by hand and the memory goes back to the allocator it came from; a
    // plain delete would return it to the wrong heap.
    report->~ZUPhysicsContactReport();
    mAllocator->Free(report);
    // Taken off the list before the delete, so the destructor's loop cannot meet it again.
    std::erase(mScenes, scene);
    delete scene;
    ++mReleasedScenes;
  }
  ZUPhysicsConvexMesh* CreateConvexMesh(ZUPhysicsStream&) override { return nullptr; }
  void ReleaseConvexMesh(ZUPhysicsConvexMesh*) override {}
  ZUPhysicsTriangleMesh* CreateTriangleMesh(ZUPhysicsStream&) override { return nullptr; }
  void ReleaseTriangleMesh(ZUPhysicsTriangleMesh*) override {}
  ZUPhysicsHeightField* CreateHeightField(int32, int32, const uint32*) override { return nullptr; }
  void ReleaseHeightField(ZUPhysicsHeightField*) override {}

  struct ParameterCall
  {
    int32 mParameter;
    float mValue;
  };
  ZUPhysicsAllocator* mAllocator;
  bool mRefusesScenes;
  std::vector<ParameterCall> mParameterCalls;
  std::map<int32, float> mParameters;
  std::vector<ZCPhysicsSceneDescription> mSceneDescriptions;
  std::vector<ZTFakePhysicsScene*> mScenes;
  int mReleasedScenes = 0;
};

class ZTFakePhysicsCooking : public ZUPhysicsCooking
{
public:
  bool InitCooking(ZUPhysicsAllocator* inAllocator, ZUPhysicsOutputStream* inOutput) override
  {
    mAllocator = inAllocator;
    mOutput = inOutput;
    // Counted, like the closing below, so that a test can check that the two calls balance.
    ++mInitCount;
    return true;
  }
  void CloseCooking() override { ++mCloseCount; }
  bool CookConvexMesh(const ZCPhysicsConvexMeshDescription&, ZUPhysicsStream&) override { return false; }
  bool CookTriangleMesh(const ZCPhysicsTriangleMeshDescription&, ZUPhysicsStream&) override { return false; }

  ZUPhysicsAllocator* mAllocator = nullptr;
  ZUPhysicsOutputStream* mOutput = nullptr;
  int mInitCount = 0;
  int mCloseCount = 0;
};

class ZTFakePhysicsLoader : public ZUPhysicsLoader
{
public:
  // Cleans up when a test ends without releasing the SDK. After a release mSDK is null and the
  // delete does nothing.
  ~ZTFakePhysicsLoader() override { delete mSDK; }

  ZUPhysicsSDK* CreatePhysicsSDK(uint32 inVersion, ZUPhysicsAllocator* inAllocator,
                                 ZUPhysicsOutputStream* inOutput,
                                 const ZCPhysicsSDKDescription& inDescription, int32* outErrorCode) override
  {
    ++mCalls;
    mVersion = inVersion;
    mAllocator = inAllocator;
    mOutput = inOutput;
    mDescription = inDescription;
    // Notes the value the caller's error code held on entry, or -1 if no pointer was passed. The
    // code itself is not written.
    mErrorCodeGiven = outErrorCode ? *outErrorCode : -1;
    // Checked after the arguments are stored, so an absent runtime still shows what it was asked
    // for.
    if (!mIsPresent)
      return nullptr;
    mSDK = new ZTFakePhysicsSDK(inAllocator, mRefusesScenes);
    return mSDK;
  }
  ZUPhysicsCooking* GetCookingLib(uint32 inVersion) override
  {
    ++mCalls;
    mCookingVersion = inVersion;
    // The cooking library is a member of the loader, so the caller must not delete it.
    return &mCooking;
  }
  void ReleasePhysicsSDK(ZUPhysicsSDK* inSDK) override
  {
    ++mCalls;
    ++mReleaseCount;
    // Every call is counted, but only the SDK made by this loader is deleted.
    if (inSDK == mSDK)
    {
      delete mSDK;
      mSDK = nullptr;
    }
  }

  bool mIsPresent = true;
  // Copied into the SDK when that is created, so it has to be set before the runtime starts.
  bool mRefusesScenes = false;
  int mCalls = 0;
  int mReleaseCount = 0;
  uint32 mVersion = 0;
  uint32 mCookingVersion = 0;
  int32 mErrorCodeGiven = -1;
  ZUPhysicsAllocator* mAllocator = nullptr;
  ZUPhysicsOutputStream* mOutput = nullptr;
  ZCPhysicsSDKDescription mDescription;
  ZTFakePhysicsSDK* mSDK = nullptr;
  ZTFakePhysicsCooking mCooking;
};
