// Rigid mesh donks built in code for the collision queries: meshes of boxes, spheres or
// triangles, donks with or without an owner entity, and sweep records.
#pragma once

#include <vector>

#include "engine/mesh/RigidMesh.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "engine/world/Entities.h"
#include "tests/common/GeometryExpect.h"
#include "tests/engine/mesh/RigidMeshFixture.h"

class ZTSweepTest : public ZTRigidMeshTest
{
protected:
  void SetUp() override
  {
    ZTRigidMeshTest::SetUp();
    mSavedEditor = gIsEditor;
    gIsEditor = 0;
    gFrameDeltaTime = 0.5f;
  }
  void TearDown() override
  {
    for (ZORigidMeshDonk* donk : mLooseDonks)
      donk->RemoveFromWorld();
    gDrawSweeps = 0;
    gFrameDeltaTime = 0.0f;
    gIsEditor = mSavedEditor;
    ZTRigidMeshTest::TearDown();
  }

  ZORigidMesh* BoxMesh(const ZCVector3& inHalf, const ZCVector3& inOrigin = ZCVector3(0, 0, 0))
  {
    ZORigidMesh* mesh = ZTMakeBoxMesh(mUniverse, inHalf);
    mesh->mCollisionShapeDescription.mBoxes[0].mOrigin = inOrigin;
    return mesh;
  }
  ZORigidMesh* SphereMesh(float inRadius)
  {
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mUniverse);
    ZCCollisionShapeSphere sphere = {};
    sphere.mOrigin = ZCVector3(0, 0, 0);
    sphere.mRotation = ZCEulerRot(0, 0, 0);
    sphere.mRadius = inRadius;
    mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
    mesh->mCollisionShapeDescription.SetShapeTypes();
    mesh->mBoundingBox = ZCBox3(ZCVector3(0, 0, 0), inRadius);
    mesh->UpdateBoundingSphereRadius();
    return mesh;
  }
  // A triangle A, B, C (its front by the winding) as one section of its own.
  static ZCMeshSection TriangleSection(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC)
  {
    return Section({inA, inB, inC}, {0, 1, 2});
  }
  // A wall triangle in the plane x = inX facing -x, spanning y and z of -5..5.
  static ZCMeshSection WallSection(float inX)
  {
    return TriangleSection(ZCVector3(inX, -5, -5), ZCVector3(inX, 0, 5), ZCVector3(inX, 5, -5));
  }

  // A donk of the mesh at inLocation: owned by a new entity there (ambulation 0, mCanBlock as
  // given) or, without one, placed by its own transform. It is in the world.
  ZORigidMeshDonk* Donk(ZORigidMesh* inMesh, const ZCVector3& inLocation, bool inOwned = false,
                        bool inCanBlock = true, const ZCVector3& inScale = ZCVector3(1, 1, 1))
  {
    if (inOwned)
    {
      ZEEntity* owner = mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
      owner->mCanBlock = inCanBlock ? 1 : 0;
      owner->mAmbulationType = 0;
      owner->mEverMoves = 0;
      owner->mVelocity = ZCVector3(0, 0, 0);
      owner->mScale = inScale;
      owner->UpdateTransforms();
      auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), owner);
      donk->mOwner = owner;
      donk->mIsMovementBlocking = 1;
      donk->mIsMovementColliding = 1;
      donk->SetRigidMesh(inMesh);
      owner->AddVisibleDonk(donk);
      owner->mMainDonk = donk;
      return donk;
    }
    auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), mUniverse);
    donk->mIsMovementBlocking = 1;
    donk->mIsMovementColliding = 1;
    donk->mLocation = inLocation;
    donk->mScale = inScale;
    donk->SetRigidMesh(inMesh);
    donk->AddToWorld();
    mLooseDonks.push_back(donk);
    return donk;
  }

  static ZCSweepInfo SphereSweep(const ZCVector3& inStart, float inRadius, const ZCVector3& inMove)
  {
    ZCSweepInfo sweep(nullptr, inStart, inMove, 0.5f, 0);
    sweep.mRadius = inRadius;
    return sweep;
  }
  static ZCSweepInfo BoxSweep(const ZCVector3& inStart, float inHalf, const ZCVector3& inMove)
  {
    ZCSweepInfo sweep(nullptr, inStart, inMove, 0.5f, 0);
    sweep.mBox = ZCBox3(inStart, inHalf);
    return sweep;
  }

  // The debug shapes recorded in inColor.
  static int32 CountDrawn(int32 inKind, const ZCByteColor& inColor)
  {
    int32 count = 0;
    for (const ZCDebugDrawShapeCall& call : gDebugDrawShapeCalls)
      count += call.mKind == inKind && call.mColor.mR == inColor.mR && call.mColor.mG == inColor.mG &&
                       call.mColor.mB == inColor.mB
                   ? 1
                   : 0;
    return count;
  }

  std::vector<ZORigidMeshDonk*> mLooseDonks;
  int32 mSavedEditor = 0;
};
