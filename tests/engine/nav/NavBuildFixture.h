// Worlds made in code for the nav-mesh builder: a world (ZTWorldTest) with a nav-mesh donk at
// the origin and blocks placed as obstacles: ownerless rigid-mesh donks put straight into the
// octree, or entities of the world with one block donk each. Helpers check what every built mesh
// must hold.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/RigidMesh.h"
#include "engine/nav/NavMeshBuilder.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/WorldFixture.h"

// Records every message box shown during a test and answers it with its default.
struct ZTNavBoxes
{
  static std::vector<std::u16string>& Texts()
  {
    static std::vector<std::u16string> sTexts;
    return sTexts;
  }
  static int Answer(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
  {
    (void)inCaption;
    (void)inStyle;
    Texts().emplace_back(inText ? inText : u"");
    return 1;
  }
};

// Donks made outside the object system (no container, no owner, not collected): their object
// fields start zeroed, as the object system's creation leaves them, and they know their class.
template <typename T>
struct ZTZeroedDelete
{
  void operator()(T* inObject) const
  {
    inObject->~T();
    ::operator delete(static_cast<void*>(inObject));
  }
};
template <typename T>
using ZTZeroedPtr = std::unique_ptr<T, ZTZeroedDelete<T>>;
template <typename T>
ZTZeroedPtr<T> ZTMakeZeroed(ZOClass* inClass)
{
  void* memory = ::operator new(sizeof(T));
  std::memset(memory, 0, sizeof(T));
  T* object = new (memory) T();
  object->mClass = inClass;
  return ZTZeroedPtr<T>(object);
}

class ZTNavBuildTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    ZTNavBoxes::Texts().clear();
    ZFSetMessageBoxResponder(&ZTNavBoxes::Answer);
    mNav = ZTMakeZeroed<ZONavMeshDonk>(ZONavMeshDonk::sClass);
    mNav->UpdateWorldTransform();
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    mBlocks.clear();
    mNav.reset();
    ZTWorldTest::TearDown();
    // After the world's donks, which point at them.
    mBlockMeshes.clear();
  }

  ZCNavMeshBuilder& Builder() { return mNav->mNavMeshBuilder; }
  ZCNavMesh& Mesh() { return mNav->mNavMesh; }

  // Method 0 over one square walkable surface of half side inHalf at z 0.
  void UseSquare(float inHalf, float inAngle = 45.0f, float inHeight = 10.0f, float inOffset = 2.0f)
  {
    Builder().mBuildMethod = 0;
    ZCNMBWalkableSurfaceCutup& cutup = Builder().mWalkableSurfaceCutup;
    ZCNMBWalkableSurfaceCutupObstacleFace* surface = new (cutup.mWalkableSurfaces.AddEmpty())
        ZCNMBWalkableSurfaceCutupObstacleFace();
    surface->mVertices.Append(ZCVector3(inHalf, inHalf, 0.0f));
    surface->mVertices.Append(ZCVector3(-inHalf, inHalf, 0.0f));
    surface->mVertices.Append(ZCVector3(-inHalf, -inHalf, 0.0f));
    surface->mVertices.Append(ZCVector3(inHalf, -inHalf, 0.0f));
    surface->mNormal = ZCVector3(0.0f, 0.0f, 1.0f);
    cutup.mObstacleSurfaceThresholdAngleFromNormal = inAngle;
    cutup.mActorMaxHeight = inHeight;
    cutup.mObjectOffset = inOffset;
  }

  // An ownerless block: a rigid-mesh donk colliding with movement over the x-y rectangle, from z
  // -1 to 5.
  ZORigidMeshDonk* AddBlock(float inX0, float inY0, float inX1, float inY1, bool inToggleable = false)
  {
    auto donk = ZTMakeZeroed<ZORigidMeshDonk>(ZORigidMeshDonk::sClass);
    PlaceBlock(donk.get(), inX0, inY0, inX1, inY1, inToggleable);
    donk->AddToWorld();
    mBlocks.push_back(std::move(donk));
    return mBlocks.back().get();
  }

  // A rigid-mesh donk's box is its mesh's: it gets a mesh (kept by the fixture) of that box.
  void PlaceBlock(ZOVisibleDonk* ioDonk, float inX0, float inY0, float inX1, float inY1, bool inToggleable)
  {
    // An ownerless block is held by the sector: without a local container it stays out of the
    // octree.
    if (!ioDonk->mLocalContainer)
      ioDonk->mLocalContainer = mSpawnSector;
    ioDonk->mLocation = ZCVector3((inX0 + inX1) * 0.5f, (inY0 + inY1) * 0.5f, 2.0f);
    ioDonk->mLocalBoundingBox =
        ZCBox3(-(inX1 - inX0) * 0.5f, -(inY1 - inY0) * 0.5f, -3.0f, (inX1 - inX0) * 0.5f, (inY1 - inY0) * 0.5f, 3.0f);
    if (ioDonk->IsOfClass(ZORigidMeshDonk::sClass))
    {
      mBlockMeshes.push_back(ZTMakeZeroed<ZORigidMesh>(ZORigidMesh::sClass));
      mBlockMeshes.back()->mBoundingBox = ioDonk->mLocalBoundingBox;
      static_cast<ZORigidMeshDonk*>(ioDonk)->mRigidMesh = mBlockMeshes.back().get();
    }
    ioDonk->mIsMovementColliding = inToggleable ? 0 : 1;
    ioDonk->mShouldCreateToggleableNavMeshFace = inToggleable ? 1 : 0;
  }

  // An entity of the world (of inClass) at the block's centre, owning one block donk.
  ZEEntity* AddEntityBlock(ZOClass* inClass, float inX0, float inY0, float inX1, float inY1)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(inClass, ZCVector3((inX0 + inX1) * 0.5f, (inY0 + inY1) * 0.5f, 2.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), entity);
    PlaceBlock(donk, inX0, inY0, inX1, inY1, false);
    donk->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    entity->AddVisibleDonk(donk);
    entity->mMainDonk = donk;
    donk->RemoveFromWorld();
    donk->AddToWorld();
    return entity;
  }

  void Build(ZPBool inClearFirst = 1) { Builder().Build(mNav.get(), inClearFirst); }

  // The outline of face f.
  ZUArray<ZCVector3> Outline(int32 inFace)
  {
    ZUArray<ZCVector3> points;
    Mesh().mFaces[inFace].AppendVertexLocations(Mesh(), points);
    return points;
  }

  // What every finished mesh holds: valid, convex faces, every vertex used, and no face centre
  // inside one of the grown boxes given.
  void ExpectSound(const std::vector<ZCBox3>& inGrownBoxes)
  {
    if (!Mesh().Validate(1))
    {
      ADD_FAILURE() << "the mesh fails validation:";
      Mesh().Validate(0);
    }
    std::vector<bool> used(size_t(Mesh().mVertices.GetLength()), false);
    for (int32 f = 0; f < Mesh().GetFaceCount(); ++f)
    {
      EXPECT_TRUE(ZFIsConvexPolygon(Outline(f))) << "face " << f << " outline " << Describe(f);
      for (int32 v : Mesh().mFaces[f].mVertices)
        used[size_t(v)] = true;
      const ZCVector3& c = Mesh().mFaces[f].mCenter;
      for (const ZCBox3& box : inGrownBoxes)
        EXPECT_FALSE(c.mX > box.mMin.mX + 0.001f && c.mX < box.mMax.mX - 0.001f && c.mY > box.mMin.mY + 0.001f &&
                     c.mY < box.mMax.mY - 0.001f && !Mesh().mFaces[f].mShouldNotOptimizeOutFace)
            << "face " << f << " centre " << c.mX << ", " << c.mY << " outline " << Describe(f);
    }
    for (size_t v = 0; v < used.size(); ++v)
      EXPECT_TRUE(used[v]) << "vertex " << v;
  }

  std::string Describe(int32 inFace)
  {
    std::string text;
    // Appended piece by piece: GCC 12's optimiser takes "(" + a string's insert for an overflow.
    for (const ZCVector3& p : Outline(inFace))
    {
      text += '(';
      text += std::to_string(p.mX);
      text += ' ';
      text += std::to_string(p.mY);
      text += ") ";
    }
    return text;
  }

  float TotalArea()
  {
    float area = 0.0f;
    for (int32 f = 0; f < Mesh().GetFaceCount(); ++f)
      area += ZFGetPolygonArea(Outline(f));
    return area;
  }

  ZTZeroedPtr<ZONavMeshDonk> mNav;
  std::vector<ZTZeroedPtr<ZORigidMeshDonk>> mBlocks;
  std::vector<ZTZeroedPtr<ZORigidMesh>> mBlockMeshes;
};
