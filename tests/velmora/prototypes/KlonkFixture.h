// The Klonk body on a recording physics scene: the universe's physics environment is a
// recording scene whose actors also keep every impulse and torque they are given, the runtime
// switch is on, and the six part templates are built in code (each a box of physics, moving by
// physics, facing +x with +z up) on a local player with the Klonk brain.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"
#include "tests/velmora/prototypes/KlonkPartTemplate.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"

// An actor that keeps what it was pushed with, in order.
class ZTPushedActor : public ZTRecordingActor
{
public:
  using ZTRecordingActor::ZTRecordingActor;
  void AddForce(const ZCVector3& inForce, EPhysicsForceMode inMode, bool) override
  {
    (inMode == EPFM_Impulse ? mImpulses : mForces).push_back(inForce);
  }
  void AddTorque(const ZCVector3& inTorque, EPhysicsForceMode inMode, bool) override
  {
    if (inMode == EPFM_Impulse)
      mTorqueImpulses.push_back(inTorque);
  }
  std::vector<ZCVector3> mImpulses;
  std::vector<ZCVector3> mForces;
  std::vector<ZCVector3> mTorqueImpulses;
};

class ZTPushRecordingScene : public ZTRecordingScene
{
public:
  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) override
  {
    mActors.push_back(std::make_unique<ZTPushedActor>(this, inDescription));
    return mActors.back().get();
  }
  ZTPushedActor* PushedOf(void* inHandle) const { return static_cast<ZTPushedActor*>(ActorOf(inHandle)); }
};

class ZTKlonkTest : public ZTPrototypeTest
{
public:
  void SetUp() override
  {
    ZTPrototypeTest::SetUp();
    if (HasFatalFailure())
      return;
    mSavedPhysics = gUseExternalPhysicsEngine;
    mSavedScene = mUniverse->mPhysicsEnvironment;
    mUniverse->mPhysicsEnvironment = &mScene;
    gUseExternalPhysicsEngine = 1;
    mPlayer = AddLocalPlayer(0, KlonkPlayerBrain::sClass);
    mBrain = static_cast<KlonkPlayerBrain*>(BrainOf(mPlayer));
    ASSERT_NE(mBrain, nullptr);
    mBrain->mBall = PartTemplate(KlonkBall::sClass, u"Ball");
    mBrain->mSkirt = PartTemplate(KlonkSkirt::sClass, u"Skirt");
    mBrain->mCore = PartTemplate(KlonkCore::sClass, u"Core");
    mBrain->mHead = PartTemplate(KlonkHead::sClass, u"Head");
    mBrain->mLeftArm = PartTemplate(KlonkArm::sClass, u"LeftArm");
    mBrain->mRightArm = PartTemplate(KlonkArm::sClass, u"RightArm");
  }

  void TearDown() override
  {
    // The parts' actors live in the scene; they go with the sector before the scene does.
    for (ZEEntity* entity : mSpawnSector->mEntities)
      if (entity)
        entity->RemoveDonksFromWorld();
    mUniverse->mPhysicsEnvironment = mSavedScene;
    gUseExternalPhysicsEngine = mSavedPhysics;
    ZTPrototypeTest::TearDown();
  }

  KlonkPart* PartTemplate(ZOClass* inClass, const ZChar* inName)
  {
    return ZTMakeKlonkPartTemplate(inClass, ZUID(inName, 2), mSpawnSector->GetAbsoluteContainer());
  }

  ZTPushedActor* ActorOfPart(ZEEntity* inPart) const { return mScene.PushedOf(ZFKlonkActorOf(inPart)); }

  int32 mSavedPhysics = 0;
  void* mSavedScene = nullptr;
  ZTPushRecordingScene mScene;
  ZOAvatar* mPlayer = nullptr;
  KlonkPlayerBrain* mBrain = nullptr;
};
