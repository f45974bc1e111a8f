// Reachability pruning: faces not reachable from a face under an entry-point entity go.
#include <gtest/gtest.h>

#include "engine/world/StockEntities.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/nav/NavBuildFixture.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
class NavPruneTest : public ZTNavBuildTest
{
protected:
  // Two islands of two linked squares each: x 100..300 and x 500..700, y 0..100.
  void MakeIslands()
  {
    for (float x : {100.0f, 500.0f})
    {
      const int32 base = Mesh().mVertices.GetLength();
      for (int32 i = 0; i < 3; ++i)
      {
        ZTAddNavVertex(Mesh(), x + 100.0f * float(i), 0);
        ZTAddNavVertex(Mesh(), x + 100.0f * float(i), 100);
      }
      ZTAddNavFace(Mesh(), {base, base + 2, base + 3, base + 1});
      ZTAddNavFace(Mesh(), {base + 2, base + 4, base + 5, base + 3});
    }
    Mesh().RebuildAdjacency();
  }
  ZEEntity* Spawn(ZOClass* inClass, float inX, float inY)
  {
    return mUniverse->SpawnEntity(inClass, ZCVector3(inX, inY, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  }
};

TEST_F(NavPruneTest, EntryPointsKeepWhatTheyReach)
{
  struct Row
  {
    const char* mName;
    bool mListClass;
    std::vector<ZCVector3> mPoints;  // entry points (x, y; z 1 = of the derived class)
    int32 mFaces;
    int32 mMessages;
    float mFirstX;  // a kept face's centre x, or 0
  } rows[] = {
      // Points off the faces' fan diagonals, which count as outside.
      {"no classes listed", false, {{130, 60, 0}}, 4, 0, 0},
      {"one island", true, {{530, 60, 0}}, 2, 0, 550},
      {"two on one island", true, {{130, 60, 0}, {230, 60, 0}}, 2, 0, 150},
      {"a derived class counts", true, {{630, 60, 1}}, 2, 0, 550},
      {"beside the mesh", true, {{400, 50, 0}, {130, 60, 0}}, 2, 1, 150},
      {"none on the mesh", true, {{400, 50, 0}}, 0, 1, 0},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    Mesh() = {};
    MakeIslands();
    std::vector<ZEEntity*> spawned;
    for (const ZCVector3& p : row.mPoints)
      spawned.push_back(Spawn(p.mZ > 0 ? ZENonMovingRigidMeshEntity::sClass : ZERigidMeshEntity::sClass, p.mX, p.mY));
    if (row.mListClass)
      Mesh().mReachabilityEntryPointClasses.Append(ZERigidMeshEntity::sClass);
    ZTNavBoxes::Texts().clear();
    std::vector<std::u16string> logged;
    {
      ZTestLogCapture capture;
      Builder().PruneUnreachableFaces(Mesh());
      logged = capture.Lines();
    }
    EXPECT_EQ(Mesh().GetFaceCount(), row.mFaces);
    EXPECT_TRUE(Mesh().Validate(1));
    if (row.mFirstX != 0.0f && row.mFaces > 0)
    {
      bool found = false;
      for (const ZCNavMeshFace& face : Mesh().mFaces)
        found = found || face.mCenter.mX == row.mFirstX;
      EXPECT_TRUE(found);
    }
    ASSERT_EQ(int32(ZTNavBoxes::Texts().size()), row.mMessages);
    if (row.mMessages)
    {
      const std::u16string expected =
          u"DESIGNER/ARTIS:\n\nThe Reachability Entry Point entity " + std::u16string(spawned[0]->GetFullPath().GetCString()) +
          u" is NOT on a NavMesh, which may end up removing nearby faces as they appear unreachable!";
      EXPECT_EQ(ZTNavBoxes::Texts()[0], expected);
      bool inLog = false;
      for (const std::u16string& line : logged)
        inLog = inLog || line == expected;
      EXPECT_TRUE(inLog);
    }
    // Out of every sector at once, so the next row's walk does not find them.
    for (ZEEntity* entity : spawned)
    {
      for (ZOSector* sector : mUniverse->mSectors)
        sector->mEntities.Remove(entity);
      entity->Destroy();
    }
  }
}

TEST_F(NavPruneTest, ToggleableFacesStayAndStopTheFlood)
{
  MakeIslands();
  Mesh().mFaces[3].mShouldNotOptimizeOutFace = 1;
  Mesh().mReachabilityEntryPointClasses.Append(ZERigidMeshEntity::sClass);
  Spawn(ZERigidMeshEntity::sClass, 130, 60);
  Builder().PruneUnreachableFaces(Mesh());
  // The first island and the toggleable face of the second.
  EXPECT_EQ(Mesh().GetFaceCount(), 3);
}

TEST_F(NavPruneTest, TheFloodNeedsNoDeepStack)
{
  // A strip of 20000 linked faces reached from one end.
  ZTMakeNavGrid(Mesh(), 20000, 1, 1.0f, 0.0f, 1);
  for (ZCNavMeshFace& face : Mesh().mFaces)
    face.mIsActive = 0;
  Builder().MarkReachable(Mesh(), 0);
  EXPECT_EQ(Mesh().CountActiveFaces(), 20000);
}
}  // namespace
