// The Jeep brain on a scene built in code: a local player with the brain, a vehicle whose skinned
// main donk carries a recorded chassis actor (pose and velocity set by the test), a walker, a
// headless window manager that records the force-feedback calls, and walls of box meshes for
// the camera's segment tests.
#pragma once

#include <memory>
#include <vector>

#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/JeepParts.h"
#include "windows/window/HeadlessWindowManager.h"

// A chassis actor whose velocity the test sets.
class ZTChassisActor : public ZTRecordingActor
{
public:
  ZTChassisActor() : ZTRecordingActor(nullptr, ZCPhysicsActorDescription()) {}
  ZCVector3 GetLinearVelocity() const override { return mVelocity; }
  ZCVector3 mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
};

struct ZTForce
{
  float mMagnitude;
  float mDuration;
};

class ZTForceRecordingWindowManager : public ZUHeadlessWindowManager
{
public:
  int32 SetConstantForce(float inMagnitude, float inDuration) override
  {
    mForces.push_back({inMagnitude, inDuration});
    return 0;
  }
  std::vector<ZTForce> mForces;
};

class ZTJeepTest : public ZTPrototypeTest
{
public:
  void SetUp() override
  {
    ZTPrototypeTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_EQ(gWindowManager, nullptr);
    mWindows = new ZTForceRecordingWindowManager;
    mPlayer = AddLocalPlayer(0, JeepPlayerBrain::sClass);
    mBrain = static_cast<JeepPlayerBrain*>(BrainOf(mPlayer));
    ASSERT_NE(mBrain, nullptr);
    mBrain->mRotationSpeed = 20000.0f;
  }

  void TearDown() override
  {
    // The camera view lives in the main window: given up before the window goes.
    if (mBrain)
      mBrain->mCameraView = nullptr;
    ZFDeleteWindowManager();
    ZTPrototypeTest::TearDown();
  }

  // A vehicle at the location turned by inYaw, with a chassis actor of the same pose.
  VehicleEntity* MakeVehicle(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f), int32 inYaw = 0,
                             bool inWithChassis = true)
  {
    auto* vehicle = static_cast<VehicleEntity*>(
        mUniverse->SpawnEntity(VehicleEntity::sClass, inLocation, ZCEulerRot(0, inYaw, 0), nullptr, nullptr));
    auto* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), vehicle);
    donk->mOwner = vehicle;
    vehicle->AddVisibleDonk(donk);
    vehicle->mMainDonk = donk;
    if (inWithChassis)
    {
      mChassis = std::make_unique<ZTChassisActor>();
      SetChassisYaw(inYaw);
      mChassis->mPosition = inLocation;
      donk->mPhActors.Append(static_cast<ZUPhysicsActor*>(mChassis.get()));
    }
    mBrain->mJeepEntity = vehicle;
    return vehicle;
  }

  void SetChassisYaw(int32 inYaw)
  {
    ZCQuat orientation;
    orientation.SetFromMatrix(ZCMatrix(ZCEulerRot(0, inYaw, 0)));
    mChassis->mOrientation = orientation;
  }

  // A walker at the location facing inYaw, known to the brain, the avatar's main entity.
  PlayerPackageMan* MakeWalker(const ZCVector3& inLocation, int32 inYaw = 0)
  {
    auto* walker = static_cast<PlayerPackageMan*>(
        mUniverse->SpawnEntity(PlayerPackageMan::sClass, inLocation, ZCEulerRot(0, inYaw, 0), mPlayer, nullptr));
    walker->mLandSpeed = 4.0f;
    walker->mFootAcceleration = 20.0f;
    walker->mVorpColorIndex = -1;
    walker->mEverMoves = 1;
    walker->mMovementType = 0;
    walker->UpdateTransforms();
    mBrain->mPackageMan = walker;
    mPlayer->mMainEntity = walker;
    mBrain->mBody = walker;
    return walker;
  }

  // A box wall of the half extents at the location, in the world.
  ZEEntity* MakeWall(const ZCVector3& inLocation, const ZCVector3& inHalf)
  {
    ZEEntity* wall = mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    wall->mEverMoves = 0;
    wall->UpdateTransforms();
    auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), wall);
    donk->mOwner = wall;
    donk->mIsMovementBlocking = 1;
    donk->mIsMovementColliding = 1;
    donk->SetRigidMesh(ZTMakeBoxMesh(mUniverse, inHalf));
    wall->AddVisibleDonk(donk);
    wall->mMainDonk = donk;
    return wall;
  }

  // One frame of the mode: the per-frame control, the walker's own tick, the camera.
  void Frame()
  {
    mBrain->UpdateAvatarNetStats();
    if (mBrain->mPackageMan && !mBrain->mIsDriving)
      mBrain->mPackageMan->Tick();
    mBrain->Tick();
  }

  ZTForceRecordingWindowManager* mWindows = nullptr;
  ZOAvatar* mPlayer = nullptr;
  JeepPlayerBrain* mBrain = nullptr;
  std::unique_ptr<ZTChassisActor> mChassis;
};
