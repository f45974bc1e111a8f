// A recording physics scene for the donks' physics: actors keep their description, pose, flags
// and kinematic targets; joints keep their description and drive targets; fluids keep theirs and
// their emitters; every release goes into one ordered log. It can refuse chosen actors (by
// sub-index) and every joint, as a real runtime may.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsRuntime.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"

// Replaces simulation with plain bookkeeping, so a test can call donk code and then read what it
// asked for. The scene creates each actor, joint and fluid, owns it through a unique_ptr and hands
// out the raw pointer as the handle; a fluid does the same for its emitters. Releasing an object
// logs the call and destroys the object, so its handle must not be used afterwards. Fluids write
// to the scene's own log, which puts emitter releases in order with the others. Nothing moves by
// itself: values change through setters or direct writes to the public fields.
class ZTRecordingScene;

class ZTRecordingActor : public ZUPhysicsActor
{
public:
  // A description without a body makes a static actor with no flags. The shape records are copied,
  // so the caller's array may go away after the call.
  ZTRecordingActor(ZUPhysicsScene* inScene, const ZCPhysicsActorDescription& inDescription)
      : mScene(inScene), mPosition(inDescription.mPosition), mOrientation(inDescription.mOrientation),
        mIsStatic(inDescription.mBody == nullptr), mFlags(inDescription.mBody ? inDescription.mBody->mFlags : 0)
  {
    mUserData = inDescription.mUserData;
    mShapes.assign(inDescription.mShapes, inDescription.mShapes + inDescription.mShapeCount);
  }
  ZCVector3 GetGlobalPosition() const override { return mPosition; }
  void SetGlobalPosition(const ZCVector3& inPosition) override { mPosition = inPosition; }
  ZCQuat GetGlobalOrientation() const override { return mOrientation; }
  void SetGlobalOrientation(const ZCQuat& inOrientation) override { mOrientation = inOrientation; }
  // Notes the target but leaves mPosition alone, since no step carries the actor there. An actor
  // at z 0 told to move to z 5 still reports z 0, with mMoveTarget.mZ 5 and mMoves 1.
  void MoveGlobalPosition(const ZCVector3& inPosition) override
  {
    mMoveTarget = inPosition;
    ++mMoves;
  }
  // Forces, torques and velocities are dropped, and both velocities read back as zero.
  void AddForce(const ZCVector3&, EPhysicsForceMode, bool) override {}
  void AddTorque(const ZCVector3&, EPhysicsForceMode, bool) override {}
  void AddForceAtLocalPosition(const ZCVector3&, const ZCVector3&, EPhysicsForceMode, bool) override {}
  ZCVector3 GetLinearVelocity() const override { return ZCVector3(0.0f, 0.0f, 0.0f); }
  void SetLinearVelocity(const ZCVector3&) override {}
  ZCVector3 GetAngularVelocity() const override { return ZCVector3(0.0f, 0.0f, 0.0f); }
  void SetAngularVelocity(const ZCVector3&) override {}
  float GetMass() const override { return mMass; }
  // Depends on whether a body was described, not on the flags, so a kinematic actor still counts
  // as dynamic.
  bool IsDynamic() const override { return !mIsStatic; }
  bool IsSleeping() const override { return false; }
  void WakeUp(float) override {}
  void PutToSleep() override {}
  void RaiseBodyFlag(uint32 inFlag) override { mFlags |= inFlag; }
  void ClearBodyFlag(uint32 inFlag) override { mFlags &= ~inFlag; }
  // True when at least one bit of the mask is set. With flags 1, raising 2 gives 3; clearing 1
  // then leaves 2, and a mask of 3 still reads true.
  bool ReadBodyFlag(uint32 inFlag) const override { return (mFlags & inFlag) != 0; }
  // Zero even when the description had shapes; a test looks in mShapes instead.
  int32 GetShapeCount() const override { return 0; }
  ZUPhysicsShape* GetShape(int32) const override { return nullptr; }
  ZUPhysicsScene* GetScene() const override { return mScene; }

  // The sub-index the actor was made with (its shapes carry it).
  intptr_t SubIndex() const { return mShapes.empty() ? -1 : mShapes[0].mUserData; }

  ZUPhysicsScene* mScene;
  ZCVector3 mPosition;
  ZCQuat mOrientation;
  bool mIsStatic;
  uint32 mFlags;
  std::vector<ZCPhysicsShapeDescription> mShapes;
  ZCVector3 mMoveTarget = ZCVector3(0.0f, 0.0f, 0.0f);
  int mMoves = 0;
  float mMass = 1.0f;
};

// The description is the joint's whole state: the drive setters edit it in place, so saving it
// returns the latest targets along with the original settings.
class ZTRecordingJoint : public ZUPhysicsJoint
{
public:
  ZTRecordingJoint(ZUPhysicsScene* inScene, const ZCPhysicsD6JointDescription& inDescription)
      : mScene(inScene), mDescription(inDescription)
  {
  }
  bool IsD6Joint() const override { return true; }
  ZUPhysicsScene* GetScene() const override { return mScene; }
  void SaveToDescription(ZCPhysicsD6JointDescription& outDescription) const override { outDescription = mDescription; }
  void LoadFromDescription(const ZCPhysicsD6JointDescription& inDescription) override { mDescription = inDescription; }
  void SetDrivePosition(const ZCVector3& inPosition) override { mDescription.mDrivePosition = inPosition; }
  void SetDriveOrientation(const ZCQuat& inOrientation) override { mDescription.mDriveOrientation = inOrientation; }
  // Hands out the live description, so edits count at once and DescriptionChanged has nothing left
  // to do.
  ZCPhysicsD6JointDescription& EditDescription() override { return mDescription; }
  void DescriptionChanged() override {}

  ZUPhysicsScene* mScene;
  ZCPhysicsD6JointDescription mDescription;
};

class ZTRecordingFluid;

class ZTRecordingEmitter : public ZUPhysicsFluidEmitter
{
public:
  ZTRecordingEmitter(ZTRecordingFluid* inFluid, const ZCPhysicsFluidEmitterDescription& inDescription)
      : mFluid(inFluid), mDescription(inDescription), mRate(inDescription.mRate)
  {
  }
  // The count tells an emitter that was posed at the identity from one that was not posed at all,
  // as both hold the same pose.
  void SetLocalPose(const ZCVector3& inPosition, const ZCQuat& inOrientation) override
  {
    mPosition = inPosition;
    mOrientation = inOrientation;
    ++mPoses;
  }
  // Changes mRate alone; mDescription.mRate keeps the rate the emitter was created with.
  void SetRate(float inParticlesPerSecond) override { mRate = inParticlesPerSecond; }
  float GetRate() const override { return mRate; }
  ZUPhysicsFluid* GetFluid() const override;

  ZTRecordingFluid* mFluid;
  ZCPhysicsFluidEmitterDescription mDescription;
  float mRate;
  ZCVector3 mPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCQuat mOrientation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  int mPoses = 0;
};

class ZTRecordingFluid : public ZUPhysicsFluid
{
public:
  ZTRecordingFluid(ZUPhysicsScene* inScene, const ZCPhysicsFluidDescription& inDescription,
                   std::vector<std::string>* outLog)
      : mScene(inScene), mDescription(inDescription), mLog(outLog)
  {
  }
  ZUPhysicsScene* GetScene() const override { return mScene; }
  uint32 GetFlags() const override { return mDescription.mFlags; }
  ZUPhysicsFluidEmitter* CreateEmitter(const ZCPhysicsFluidEmitterDescription& inDescription) override
  {
    // The vector holds pointers, so its growth does not move the emitters and earlier handles stay
    // valid.
    mEmitters.push_back(std::make_unique<ZTRecordingEmitter>(this, inDescription));
    return mEmitters.back().get();
  }
  void ReleaseEmitter(ZUPhysicsFluidEmitter* inEmitter) override
  {
    // Logged before the search, so the call is recorded even if no emitter matches.
    mLog->push_back("release emitter");
    std::erase_if(mEmitters, [&](const std::unique_ptr<ZTRecordingEmitter>& e) { return e.get() == inEmitter; });
  }
  // Writes particles as the runtime does after a fetch: position and fourth value per record.
  void WriteParticles(const std::vector<ZCPhysicsFluidParticle>& inParticles)
  {
    uint32 count = 0;
    for (const ZCPhysicsFluidParticle& particle : inParticles)
    {
      // Particles past the capacity are dropped: three particles into a capacity of 2 fill records
      // 0 and 1 and report a count of 2. An empty list reports 0.
      if (count >= mDescription.mParticleCapacity)
        break;
      // Records start a stride apart, whatever the size of the particle struct.
      std::memcpy(mDescription.mParticleBuffer + count * kPhysicsFluidParticleStride, &particle,
                  sizeof(particle));
      ++count;
    }
    *mDescription.mParticleCount = count;
  }

  ZUPhysicsScene* mScene;
  // The copy shares the buffer and count pointers of the creator's description, so WriteParticles
  // writes into the creator's memory, which must still exist then.
  ZCPhysicsFluidDescription mDescription;
  // Belongs to the scene and must outlive calls to ReleaseEmitter.
  std::vector<std::string>* mLog;
  std::vector<std::unique_ptr<ZTRecordingEmitter>> mEmitters;
};

// Defined here because converting the fluid pointer to its base needs the complete class; inline
// lets several sources include the header.
inline ZUPhysicsFluid* ZTRecordingEmitter::GetFluid() const
{
  return mFluid;
}

class ZTRecordingScene : public ZTFakePhysicsScene
{
public:
  ZTRecordingScene() : ZTFakePhysicsScene(ZCPhysicsSceneDescription()) {}

  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) override
  {
    // The first shape's user data identifies the actor. One without shapes counts as -1, so
    // putting -1 in mRefusedSubIndices refuses those.
    const intptr_t subIndex = inDescription.mShapeCount > 0 ? inDescription.mShapes[0].mUserData : -1;
    if (mRefusedSubIndices.count(subIndex))
      return nullptr;
    mActors.push_back(std::make_unique<ZTRecordingActor>(this, inDescription));
    return mActors.back().get();
  }
  void ReleaseActor(ZUPhysicsActor* inActor) override
  {
    mLog.push_back("release actor");
    std::erase_if(mActors, [&](const std::unique_ptr<ZTRecordingActor>& a) { return a.get() == inActor; });
  }
  void SetActorPairFlags(ZUPhysicsActor* inA, ZUPhysicsActor* inB, uint32 inFlags) override
  {
    // Replaces the pair's earlier flags rather than adding to them.
    mPairFlags[Pair(inA, inB)] = inFlags;
  }
  uint32 GetActorPairFlags(ZUPhysicsActor* inA, ZUPhysicsActor* inB) const override
  {
    // Uses find so that asking about an unknown pair gives 0 without adding an entry.
    const auto found = mPairFlags.find(Pair(inA, inB));
    return found == mPairFlags.end() ? 0 : found->second;
  }
  ZUPhysicsJoint* CreateJoint(const ZCPhysicsD6JointDescription& inDescription) override
  {
    // Counted before the refusal, so with mRefusesJoints set, three calls give 3 requests and no
    // joints.
    ++mJointRequests;
    if (mRefusesJoints)
      return nullptr;
    mJoints.push_back(std::make_unique<ZTRecordingJoint>(this, inDescription));
    return mJoints.back().get();
  }
  void ReleaseJoint(ZUPhysicsJoint* inJoint) override
  {
    mLog.push_back("release joint");
    std::erase_if(mJoints, [&](const std::unique_ptr<ZTRecordingJoint>& j) { return j.get() == inJoint; });
  }
  ZUPhysicsFluid* CreateFluid(const ZCPhysicsFluidDescription& inDescription) override
  {
    mFluids.push_back(std::make_unique<ZTRecordingFluid>(this, inDescription, &mLog));
    return mFluids.back().get();
  }
  void ReleaseFluid(ZUPhysicsFluid* inFluid) override
  {
    mLog.push_back("release fluid");
    // The fluid's remaining emitters are destroyed with it and leave no "release emitter" entry,
    // so the log shows whether the caller released them first.
    std::erase_if(mFluids, [&](const std::unique_ptr<ZTRecordingFluid>& f) { return f.get() == inFluid; });
  }

  // Finds the typed object by comparing addresses, without dereferencing the handle, and gives
  // null for one the scene does not hold.
  ZTRecordingActor* ActorOf(void* inHandle) const
  {
    for (const auto& actor : mActors)
      if (actor.get() == inHandle)
        return actor.get();
    return nullptr;
  }
  ZTRecordingJoint* JointOf(void* inHandle) const
  {
    for (const auto& joint : mJoints)
      if (joint.get() == inHandle)
        return joint.get();
    return nullptr;
  }

  // Puts the lower address first, so (a, b) and (b, a) share one entry in mPairFlags.
  static std::pair<void*, void*> Pair(void* inA, void* inB)
  {
    return inA < inB ? std::make_pair(inA, inB) : std::make_pair(inB, inA);
  }

  std::vector<std::unique_ptr<ZTRecordingActor>> mActors;
  std::vector<std::unique_ptr<ZTRecordingJoint>> mJoints;
  std::vector<std::unique_ptr<ZTRecordingFluid>> mFluids;
  std::map<std::pair<void*, void*>, uint32> mPairFlags;
  // Filled by the test before the actors are made; a refused actor gets null and leaves no trace
  // in mActors or mLog.
  std::set<intptr_t> mRefusedSubIndices;
  bool mRefusesJoints = false;
  int mJointRequests = 0;
  std::vector<std::string> mLog;
};
