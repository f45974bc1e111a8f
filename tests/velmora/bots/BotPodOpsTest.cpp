// The escape-pod operations in a flying bot's state machine: the nearest-enemy search spaced to
// once a second of game time per pod, the flee-face choice over a scripted interactor (which face
// each try drew, which path it got, when the boost goes on), and the dying test.
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nav/NavMeshDonk.h"
#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotPodOps.h"
#include "velmora/ships/ShipVariants.h"

#define ZTPODFLEEINTERACTOR_MEMBERS(X)

// A ship interactor whose plans are scripted: a path to face F is the single way point given
// for F (none when F has none). Every face asked for is noted.
class ZTPodFleeInteractor : public ZOAICSkirmishShipNavMeshInteractor
{
public:
  static std::map<int32, ZCVector3>& WayPoints()
  {
    static std::map<int32, ZCVector3> sWayPoints;
    return sWayPoints;
  }
  static std::vector<int32>& Asked()
  {
    static std::vector<int32> sAsked;
    return sAsked;
  }
  bool PathToFace(int32 inFace) override
  {
    Asked().push_back(inFace);
    mPath.Clear();
    auto found = WayPoints().find(inFace);
    if (found == WayPoints().end())
      return false;
    mPath.Append(found->second);
    return true;
  }
  ZREFL_REFLECTED_CLASS(ZTPodFleeInteractor)
};
ZREFL_DEFINE_CLASS(ZTPodFleeInteractor, ZTPODFLEEINTERACTOR_MEMBERS)

namespace
{
class BotPodOpsTest : public ZTBotOpTest
{
protected:
  void SetUp() override
  {
    ZTBotOpTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTPodFleeInteractor>(u"ZTPodFleeInteractor", ZOAICSkirmishShipNavMeshInteractor::sClass);
    ZTPodFleeInteractor::WayPoints().clear();
    ZTPodFleeInteractor::Asked().clear();
    mPod = PodFor(mBot, ZCVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(mPod, nullptr);
  }

  // inBot now flies an escape pod at inLocation, due for its next search.
  EscapePod* PodFor(SkirmishLocalAIBrain* inBot, const ZCVector3& inLocation)
  {
    EscapePod* pod = static_cast<EscapePod*>(MakeShip(EscapePod::sClass, inLocation));
    if (!pod)
      return nullptr;
    pod->mAvatar = inBot->mAvatar;
    inBot->mAvatar->mMainEntity = pod;
    pod->mNextRecalcTime = gGameTime - 0.5f;
    return pod;
  }

  // An enemy ship at inLocation among inBot's spotted enemies (mBot's when null).
  SkirmishShip* Enemy(const ZCVector3& inLocation, SkirmishLocalAIBrain* inBot = nullptr)
  {
    SkirmishShip* enemy = MakeShip(SkirmishShip::sClass, inLocation);
    ZFGetControllerComponent<ZOAICSkirmishShipSpotter>(&(inBot ? inBot : mBot)->mAIController)
        ->mSpottedEnemies.Append(enemy);
    return enemy;
  }

  ZOStrudelOperation* NearestOp()
  {
    return MakeOp<ZOSOEscapePodNearestEnemy>({{u"Nearest", ZTPinKind::Object}}, {u"InRange", u"NotInRange"});
  }

  // mBot with the scripted interactor over a mesh of inFaces faces, the pod on inPodFace.
  ZTPodFleeInteractor* FleeScene(int32 inFaces, int32 inPodFace)
  {
    DropComponent(ZOAICNavMeshInteractor::sClass);
    ZTPodFleeInteractor* interactor = static_cast<ZTPodFleeInteractor*>(
        ZFCreateObject(ZTPodFleeInteractor::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    interactor->SetOwnerController(&mBot->mAIController);
    mBot->mAIController.mComponents.Append(interactor);
    ZONavMeshDonk* mesh = ZFCreateObjectOfClass<ZONavMeshDonk>(ZUID(), mSkirmish);
    for (int32 i = 0; i < inFaces; ++i)
      mesh->mNavMesh.mFaces.Append(ZCNavMeshFace());
    interactor->mNavMesh = inFaces >= 0 ? mesh : nullptr;
    mPod->mNavMeshTracker.mCurrentFace = inPodFace;
    mPod->mCurrentlyEnergyBoosting = 0;
    return interactor;
  }

  // The faces four tries get from seed inSeed on a mesh of inFaces faces with the pod on
  // inPodFace: each try draws until a face other than the pod's comes up, eight draws at most.
  static std::vector<int32> FacesTried(uint32 inSeed, int32 inFaces, int32 inPodFace)
  {
    ZFSRand(inSeed);
    std::vector<int32> faces;
    for (int32 attempt = 0; attempt < 4; ++attempt)
    {
      int32 face = inPodFace;
      for (int32 draw = 0; draw < 8 && face == inPodFace; ++draw)
        face = ZFRandomInt(inFaces);
      if (face != inPodFace)
        faces.push_back(face);
    }
    return faces;
  }

  ZOStrudelOperation* FleeOp() { return MakeOp<ZOSOEscapePodFindFaceToFlee>({{u"Nearest", ZTPinKind::Object}}); }

  EscapePod* mPod = nullptr;
};

TEST_F(BotPodOpsTest, NearestEnemyChoosesByStrictSquaredDistance)
{
  struct Case
  {
    const char* mName;
    std::vector<ZCVector3> mEnemies;
    std::vector<bool> mDestroyed;
    int32 mExpected;  // index into mEnemies, -1 for none
    const char16_t* mOutput;
  };
  const Case cases[] = {
      {"no enemy", {}, {}, -1, u"NotInRange"},
      {"exactly 40 away", {{40.0f, 0.0f, 0.0f}}, {false}, 0, u"NotInRange"},
      {"just inside 40", {{0.0f, 39.99f, 0.0f}}, {false}, 0, u"InRange"},
      {"the nearer of two", {{30.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}}, {false, false}, 1, u"InRange"},
      {"the first of equals", {{25.0f, 0.0f, 0.0f}, {-25.0f, 0.0f, 0.0f}}, {false, false}, 0, u"InRange"},
      {"a destroyed nearer one is skipped", {{5.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}}, {true, false}, 1,
       u"NotInRange"},
      {"only destroyed ones", {{5.0f, 0.0f, 0.0f}}, {true}, -1, u"NotInRange"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mSpotter->mSpottedEnemies.Clear();
    mSpotter->mSpottedEnemies.Append(nullptr);
    std::vector<SkirmishShip*> enemies;
    for (size_t i = 0; i < c.mEnemies.size(); ++i)
    {
      enemies.push_back(Enemy(c.mEnemies[i]));
      if (c.mDestroyed[i])
        enemies.back()->SetFlags(EOF_IsDestroyed);
    }
    // A stale value shows that the pin is written even when nothing is found.
    SetObject(u"Nearest", mShip);
    mPod->mNextRecalcTime = gGameTime - 0.01f;
    ZTFiring firing = Fire(NearestOp());
    ASSERT_EQ(firing.mOutputs.size(), 1u);
    EXPECT_EQ(firing.mOutputs[0], c.mOutput);
    EXPECT_TRUE(HasObject(u"Nearest"));
    EXPECT_EQ(GetObject(u"Nearest"), c.mExpected < 0 ? nullptr : enemies[c.mExpected]);
    EXPECT_FLOAT_EQ(mPod->mNextRecalcTime, gGameTime + 1.0f);
    for (SkirmishShip* enemy : enemies)
      enemy->ClearFlags(EOF_IsDestroyed);
  }
}

TEST_F(BotPodOpsTest, NearestEnemySearchesOnceASecondPerPod)
{
  SkirmishLocalAIBrain* other = MakeOpBot(1);
  ASSERT_NE(other, nullptr);
  EscapePod* otherPod = PodFor(other, ZCVector3(100.0f, 0.0f, 0.0f));
  SkirmishShip* near = Enemy(ZCVector3(10.0f, 0.0f, 0.0f));
  Enemy(ZCVector3(100.0f, 10.0f, 0.0f), other);
  ZOStrudelOperation* op = NearestOp();

  // Both pods search in the same frame, each once.
  EXPECT_TRUE(Fire(op).Fired(u"InRange"));
  EXPECT_TRUE(Fire(op, other).Fired(u"InRange"));
  EXPECT_FLOAT_EQ(otherPod->mNextRecalcTime, gGameTime + 1.0f);

  // Within the second nothing happens at all: no output, no write, no new time.
  SetObject(u"Nearest", nullptr);
  AdvanceClock(0.5f);
  EXPECT_TRUE(Fire(op).None());
  EXPECT_EQ(GetObject(u"Nearest"), nullptr);
  EXPECT_FLOAT_EQ(mPod->mNextRecalcTime, gGameTime + 0.5f);
  // At exactly the recalc time still nothing (strictly later is needed)...
  AdvanceClock(0.5f);
  EXPECT_TRUE(Fire(op).None());
  // ...and just after it the search runs again.
  AdvanceClock(0.01f);
  EXPECT_TRUE(Fire(op).Fired(u"InRange"));
  EXPECT_EQ(GetObject(u"Nearest"), near);
}

TEST_F(BotPodOpsTest, NearestEnemyNeedsAPodAndIsQuietWithoutASpotter)
{
  // A bot in a normal ship: nothing.
  mBot->mAvatar->mMainEntity = mShip;
  Enemy(ZCVector3(5.0f, 0.0f, 0.0f));
  EXPECT_TRUE(Fire(NearestOp()).None());
  EXPECT_FALSE(HasObject(u"Nearest"));

  // No spotter: no line, nothing fired, but the search time is spent.
  mBot->mAvatar->mMainEntity = mPod;
  DropComponent(ZOAICSpotter::sClass);
  ZTFiring firing = Fire(NearestOp());
  EXPECT_TRUE(firing.None());
  EXPECT_TRUE(firing.mLog.empty());
  EXPECT_FALSE(HasObject(u"Nearest"));
  EXPECT_FLOAT_EQ(mPod->mNextRecalcTime, gGameTime + 1.0f);

  // A recalc time that is not a number never lets a search run.
  mPod->mNextRecalcTime = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(Fire(NearestOp()).None());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(BotPodOpsTest, FleeWithoutAnEnemyTakesTheFirstOtherFaceAndBoosts)
{
  ZTPodFleeInteractor* interactor = FleeScene(6, 2);
  for (int32 face = 0; face < 6; ++face)
    ZTPodFleeInteractor::WayPoints()[face] = ZCVector3(float(face), 1.0f, 0.0f);
  ZOStrudelOperation* op = FleeOp();
  for (int32 round = 0; round < 20; ++round)
  {
    ZTPodFleeInteractor::Asked().clear();
    mPod->mCurrentlyEnergyBoosting = 0;
    Fire(op);
    ASSERT_EQ(ZTPodFleeInteractor::Asked().size(), 1u);
    const int32 face = ZTPodFleeInteractor::Asked()[0];
    EXPECT_NE(face, 2) << "never the pod's own face";
    EXPECT_GE(face, 0);
    EXPECT_LT(face, 6);
    EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 1);
  }
  // Even a face without a path boosts when there is no enemy.
  ZTPodFleeInteractor::WayPoints().clear();
  ZTPodFleeInteractor::Asked().clear();
  mPod->mCurrentlyEnergyBoosting = 0;
  Fire(op);
  EXPECT_EQ(ZTPodFleeInteractor::Asked().size(), 1u);
  EXPECT_TRUE(interactor->mPath.IsEmpty());
  EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 1);

  // An enemy destroyed since the search is no enemy.
  SkirmishShip* gone = MakeShip(SkirmishShip::sClass, ZCVector3(10.0f, 0.0f, 0.0f));
  gone->SetFlags(EOF_IsDestroyed);
  SetObject(u"Nearest", gone);
  ZTPodFleeInteractor::Asked().clear();
  mPod->mCurrentlyEnergyBoosting = 0;
  Fire(op);
  EXPECT_EQ(ZTPodFleeInteractor::Asked().size(), 1u);
  EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 1);
  gone->ClearFlags(EOF_IsDestroyed);
}

TEST_F(BotPodOpsTest, FleeBoostsOnlyWhenTheFirstLegLeadsAway)
{
  // The enemy lies along +X; each face's way point says where its first leg leads.
  struct Case
  {
    const char* mName;
    ZCVector3 mWayPoint;  // for every face; (NaN) for no path at all
    bool mBoosts;
    size_t mTries;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"away from the enemy", {-10.0f, 3.0f, 0.0f}, true, 1},
      {"toward the enemy", {10.0f, -3.0f, 0.0f}, false, 4},
      {"square to the enemy (A . B = 0)", {0.0f, 10.0f, 0.0f}, false, 4},
      {"no path", {nan, 0.0f, 0.0f}, false, 4},
  };
  SkirmishShip* enemy = MakeShip(SkirmishShip::sClass, ZCVector3(30.0f, 0.0f, 0.0f));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZTPodFleeInteractor* interactor = FleeScene(5, 0);
    if (!std::isnan(c.mWayPoint.mX))
      for (int32 face = 0; face < 5; ++face)
        ZTPodFleeInteractor::WayPoints()[face] = c.mWayPoint;
    ZTPodFleeInteractor::Asked().clear();
    SetObject(u"Nearest", enemy);
    Fire(FleeOp());
    EXPECT_EQ(ZTPodFleeInteractor::Asked().size(), c.mTries);
    for (int32 face : ZTPodFleeInteractor::Asked())
      EXPECT_NE(face, 0);
    EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, c.mBoosts ? 1 : 0);
    // After four failed tries the last path set stays.
    EXPECT_EQ(interactor->mPath.GetLength(), std::isnan(c.mWayPoint.mX) ? 0 : 1);
    ZTPodFleeInteractor::WayPoints().clear();
  }

  // The third face tried is the first to lead away: three tries, then the boost. The seed is
  // one whose first three faces other than the pod's are all different.
  std::vector<int32> tried;
  for (uint32 seed = 1; seed < 1000; ++seed)
  {
    tried = FacesTried(seed, 5, 0);
    if (tried.size() >= 3 && tried[0] != tried[1] && tried[0] != tried[2] && tried[1] != tried[2])
    {
      Reseed(seed);
      break;
    }
  }
  ASSERT_GE(tried.size(), 3u);
  tried.resize(3);
  FleeScene(5, 0);
  for (int32 face = 1; face < 5; ++face)
    ZTPodFleeInteractor::WayPoints()[face] = ZCVector3(10.0f, 1.0f, 0.0f);
  ZTPodFleeInteractor::WayPoints()[tried[2]] = ZCVector3(-10.0f, 1.0f, 0.0f);
  ZTPodFleeInteractor::Asked().clear();
  SetObject(u"Nearest", enemy);
  Fire(FleeOp());
  EXPECT_EQ(ZTPodFleeInteractor::Asked(), tried);
  EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 1);
}

TEST_F(BotPodOpsTest, FleeGivesUpOnMeshesWithoutAnotherFace)
{
  struct Case
  {
    const char* mName;
    int32 mFaces;  // -1: no mesh
    int32 mPodFace;
    size_t mMaxAsked;
  };
  const Case cases[] = {
      {"no mesh", -1, 0, 0},
      {"an empty mesh", 0, -1, 0},
      {"one face, the pod's", 1, 0, 0},
      {"one face, the pod off the mesh", 1, -1, 0},
      // Two faces: a try whose eight draws all land on the pod's face is given up.
      {"two faces", 2, 1, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    FleeScene(c.mFaces, c.mPodFace);
    ZTPodFleeInteractor::Asked().clear();
    Fire(FleeOp());
    EXPECT_LE(ZTPodFleeInteractor::Asked().size(), c.mMaxAsked);
    for (int32 face : ZTPodFleeInteractor::Asked())
      EXPECT_NE(face, c.mPodFace);
    if (c.mMaxAsked == 0)
    {
      EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 0);
    }
  }

  // A try whose eight draws all give the pod's own face is given up: with a seed whose first
  // eight draws on a two-face mesh are the pod's face, the first try asks for nothing.
  uint32 unlucky = 0;
  for (uint32 seed = 1; seed < 1000000 && unlucky == 0; ++seed)
  {
    Reseed(seed);
    bool same = true;
    for (int32 i = 0; i < 8 && same; ++i)
      same = ZFRandomInt(2) == 0;
    if (same)
      unlucky = seed;
  }
  ASSERT_NE(unlucky, 0u);
  ZTPodFleeInteractor::WayPoints()[1] = ZCVector3(10.0f, 0.0f, 0.0f);
  SkirmishShip* enemy = MakeShip(SkirmishShip::sClass, ZCVector3(30.0f, 0.0f, 0.0f));
  SetObject(u"Nearest", enemy);
  FleeScene(2, 0);
  ZTPodFleeInteractor::Asked().clear();
  Reseed(unlucky);
  Fire(FleeOp());
  EXPECT_EQ(ZTPodFleeInteractor::Asked().size(), FacesTried(unlucky, 2, 0).size());
  EXPECT_LT(ZTPodFleeInteractor::Asked().size(), 4u);
  EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 0);
}

TEST_F(BotPodOpsTest, FleeNeedsAnInteractorAndAPod)
{
  ZTPodFleeInteractor::WayPoints()[1] = ZCVector3(-1.0f, 0.0f, 0.0f);
  FleeScene(3, 0);
  DropComponent(ZOAICNavMeshInteractor::sClass);
  ZTFiring firing = Fire(FleeOp());
  EXPECT_TRUE(firing.mLog.empty());
  EXPECT_TRUE(ZTPodFleeInteractor::Asked().empty());
  EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 0);

  FleeScene(3, 0);
  mBot->mAvatar->mMainEntity = mShip;
  Fire(FleeOp());
  EXPECT_TRUE(ZTPodFleeInteractor::Asked().empty());
  EXPECT_EQ(mShip->mCurrentlyEnergyBoosting, 0);
}

TEST_F(BotPodOpsTest, DyingIsAPodWithoutHealth)
{
  struct Case
  {
    const char* mName;
    bool mPod;
    float mHealth;
    const char16_t* mOutput;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"a pod at 0", true, 0.0f, u"Dieing"},
      {"a pod below 0", true, -5.0f, u"Dieing"},
      {"a pod with a little health", true, 0.01f, u"Alive"},
      {"a pod with health not a number", true, nan, u"Alive"},
      {"a ship at 0", false, 0.0f, u"Alive"},
      {"a ship below 0", false, -1.0f, u"Alive"},
  };
  ZOStrudelOperation* op = MakeOp<ZOSOIsEscapePodDieing>({}, {u"Dieing", u"Alive"});
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = c.mPod ? static_cast<SkirmishShip*>(mPod) : mShip;
    mBot->mAvatar->mMainEntity = ship;
    ship->mHealth = c.mHealth;
    ZTFiring firing = Body(op);
    ASSERT_EQ(firing.mOutputs.size(), 1u);
    EXPECT_EQ(firing.mOutputs[0], c.mOutput);
  }
  // Between ships nothing is answered.
  mBot->mAvatar->mMainEntity = nullptr;
  EXPECT_TRUE(Body(op).None());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(BotPodOpsTest, NamesAndColours)
{
  struct Case
  {
    ZOClass* mClass;
    const char16_t* mName;
  };
  const Case cases[] = {
      {ZOSOEscapePodNearestEnemy::sClass, u"EscapePodNearestEnemy"},
      {ZOSOEscapePodFindFaceToFlee::sClass, u"EscapePodFindFaceToFlee"},
      {ZOSOIsEscapePodDieing::sClass, u"Is the Escape Pod Dieing?"},
  };
  for (const Case& c : cases)
  {
    ZOStrudelOperation* op = MakeOpOfClass(c.mClass);
    ASSERT_NE(op, nullptr);
    ZUString name;
    op->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), c.mName);
    ZCByteColor colour{};
    op->GetNodeColor(colour);
    EXPECT_EQ(colour.mR, 200);
    EXPECT_EQ(colour.mG, 200);
    EXPECT_EQ(colour.mB, 200);
    EXPECT_EQ(colour.mA, 255);
  }
}
}  // namespace

namespace
{
TEST_F(BotPodOpsTest, HostileNumbersDecideNothingAndStopNothing)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  SkirmishShip* nowhere = Enemy(ZCVector3(nan, 0.0f, 0.0f));
  Enemy(ZCVector3(inf, 0.0f, -inf));
  // Enemies at no place or at infinity are never the nearest.
  EXPECT_TRUE(Fire(NearestOp()).Fired(u"NotInRange"));
  EXPECT_EQ(GetObject(u"Nearest"), nullptr);

  // Fleeing from an enemy at no place, or over way points at no place, never boosts.
  FleeScene(4, 0);
  for (int32 face = 0; face < 4; ++face)
    ZTPodFleeInteractor::WayPoints()[face] = ZCVector3(nan, inf, 0.0f);
  SetObject(u"Nearest", nowhere);
  Fire(FleeOp());
  EXPECT_EQ(ZTPodFleeInteractor::Asked().size(), 4u);
  EXPECT_EQ(mPod->mCurrentlyEnergyBoosting, 0);

  // A pod at no place; a pod on a face beyond the mesh.
  mPod->mLocation = ZCVector3(nan, nan, nan);
  mPod->mNextRecalcTime = -inf;
  EXPECT_TRUE(Fire(NearestOp()).Fired(u"NotInRange"));
  FleeScene(4, 1000000);
  SetObject(u"Nearest", nowhere);
  ZTPodFleeInteractor::Asked().clear();
  Fire(FleeOp());
  EXPECT_EQ(ZTPodFleeInteractor::Asked().size(), 4u);
  EXPECT_TRUE(Fatals().empty());
  EXPECT_TRUE(Boxes().empty());
}
}  // namespace
