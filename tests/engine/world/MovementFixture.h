// Movement tests' world: the fixture's universe with movers and bodies made beside its entities
// (around y = 100), and a scripted sweep that answers each pass of a move with the hits a test
// lists, recording what every pass asked.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionOverride.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/IntersectionTests.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/engine/world/WorldFixture.h"

// One hit a scripted pass reports, in the order the sweep would sort them.
struct ZTScriptedHit
{
  ZOVisibleDonk* mDonk;
  float mTParam;
  ZCVector3 mNormal;
  bool mIsBlocking;
};

class ZTScriptedSweeps : public ZISweepOverride
{
public:
  struct Call
  {
    int32 mKind;
    uint32 mFlags;
    ZCVector3 mFrom;
    ZCVector3 mMove;
    float mDeltaTime;
    float mRadius;
    ZCBox3 mBox;
  };

  bool Sweep(int32 inShapeKind, ZCSweepInfo& ioSweep, uint32 inFlags) override
  {
    mCalls.push_back({inShapeKind, inFlags, ioSweep.mCurLocation, ioSweep.mDeltaMove, ioSweep.mDeltaTime,
                      ioSweep.mRadius, ioSweep.mBox});
    ioSweep.mHits.Reset();
    ioSweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
    const size_t pass = mCalls.size() - 1;
    const std::vector<ZTScriptedHit>* hits =
        pass < mPasses.size() ? &mPasses[pass]
                              : (mRepeatLastPass && !mPasses.empty() ? &mPasses.back() : nullptr);
    if (!hits)
      return false;
    int32 blocking = -1;
    for (const ZTScriptedHit& scripted : *hits)
    {
      ZCHitRecord hit;
      hit.mHitDonk = scripted.mDonk;
      hit.mLocation = ioSweep.mCurLocation + ioSweep.mDeltaMove * scripted.mTParam;
      hit.mNormal = scripted.mNormal;
      hit.mTParam = scripted.mTParam;
      hit.mBoneIndex = -1;
      if (scripted.mIsBlocking && blocking == -1)
        blocking = ioSweep.mHits.GetLength();
      ioSweep.mHits.Append(hit);
    }
    if (blocking != -1)
      ioSweep.mFirstMovementBlockingHit = ioSweep.mHits[blocking];
    return !ioSweep.mHits.IsEmpty();
  }

  // Pass i of a move answers mPasses[i]; later passes answer nothing, or the last entry again.
  std::vector<std::vector<ZTScriptedHit>> mPasses;
  bool mRepeatLastPass = false;
  std::vector<Call> mCalls;
};

class ZTMovementTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    gIsEditor = 0;
    gFrameDeltaTime = 0.5f;
  }

  void TearDown() override
  {
    ZUDynOctreeNode::sSweepOverride = nullptr;
    gCollisionOverride = nullptr;
    for (ZOVisibleDonk* donk : mDonks)
      donk->RemoveFromWorld();
    gFrameDeltaTime = 0.0f;
    ZTWorldTest::TearDown();
  }

  void UseScriptedSweeps() { ZUDynOctreeNode::sSweepOverride = &mSweeps; }

  // An entity made from its class's template at inLocation (moved up by 100).
  ZEEntity* NewEntity(const ZCVector3& inLocation)
  {
    ZEEntity* entity =
        static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    entity->mLocation = ZCVector3(inLocation.mX, inLocation.mY + 100.0f, inLocation.mZ);
    entity->mRotation = ZCEulerRot(0, 0, 0);
    entity->UpdateTransforms();
    return entity;
  }

  // An entity with a main donk, a cube of half size inHalfSize, in the world.
  ZEEntity* NewBody(const ZCVector3& inLocation, float inHalfSize = 1.0f, bool inBlocking = true)
  {
    ZEEntity* entity = NewEntity(inLocation);
    // A rigid mesh donk with one box shape: what the sweeps hit.
    ZORigidMeshDonk* donk = static_cast<ZORigidMeshDonk*>(
        ZFCreateObject(ZORigidMeshDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    donk->mOwner = entity;
    donk->SetRigidMesh(ZTMakeBoxMesh(mUniverse, ZCVector3(inHalfSize, inHalfSize, inHalfSize)));
    donk->mIsMovementBlocking = inBlocking ? 1 : 0;
    donk->mIsMovementColliding = 1;
    // A blocking donk's hit blocks only while its owner may block.
    entity->mCanBlock = inBlocking ? 1 : 0;
    mDonks.Append(donk);
    entity->mVisibleDonks.Append(donk);
    entity->mMainDonk = donk;
    entity->AddDonksToWorld();
    return entity;
  }

  // A sphere mover of radius inRadius that sweeps its moves and stops at blocking hits.
  ZEEntity* NewMover(const ZCVector3& inLocation, float inRadius = 0.5f)
  {
    ZEEntity* entity = NewBody(inLocation, inRadius);
    entity->mEverMoves = 1;
    entity->mCanBlock = 1;
    entity->mMovementType = 0;
    entity->mAmbulationType = 1;
    entity->mMovementHalfCollisionBoxSize = ZCVector3(inRadius, inRadius, inRadius);
    entity->mShouldCheckForMovementCollisions = 1;
    entity->mShouldSlideOnMovementCollision = 0;
    entity->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    entity->mRotationVelocity = ZCEulerRot(0, 0, 0);
    entity->mIsFirstMove = 1;
    return entity;
  }

  static ZCVector3 Up(float inX, float inY, float inZ) { return ZCVector3(inX, inY + 100.0f, inZ); }

  ZTScriptedSweeps mSweeps;
  ZUArray<ZOVisibleDonk*> mDonks;
};
