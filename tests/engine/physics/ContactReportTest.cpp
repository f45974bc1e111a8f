// Contact notifications becoming the universe's callback records: on canned pairs from the fake
// runtime (means over patches and points, sub-indices, the negative sub-index assertion), and on
// the Bullet runtime through the platform's loader (a box landing on a box reaches both entities).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/physics/AgeiaPhysXStuff.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"
#include "tests/engine/physics/PhysicsRuntimeSupport.h"
#include "tests/engine/world/WorldFixture.h"

// An entity that keeps the contacts it is handed.
#define ZTCONTACTPROBE_MEMBERS(X)

// Follows a contact from the physics runtime to the entities it concerns. The fixture spawns two
// probes with one donk each, starts a runtime from a chosen loader and gives the universe a scene.
// Starting a simulation step and fetching its results fills the universe's callback records, and
// dispatching those calls HandlePhysicsContact on each entity. The probes store what they receive
// in a static map that the tests read. The same path is run with canned contact pairs and with
// really simulated boxes.
class ZTContactProbe : public ZEEntity
{
public:
  ZTContactProbe() { mScale = ZCVector3(1.0f, 1.0f, 1.0f); }

  void HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther) override
  {
    // The record is copied, because the pointer is only known to be good during this call.
    sSeen[this].push_back({*inContact, inOther});
  }

  struct Seen
  {
    ZCPhysicsCallbackRecord mRecord;
    ZEEntity* mOther;
  };
  // Keyed by address and shared by all probes, so entries outlive their entities. SetUp clears it,
  // or a probe at a reused address could inherit the contacts of an earlier test.
  static std::map<const ZTContactProbe*, std::vector<Seen>> sSeen;

  ZREFL_REFLECTED_CLASS(ZTContactProbe)
};

ZREFL_DEFINE_CLASS(ZTContactProbe, ZTCONTACTPROBE_MEMBERS)
std::map<const ZTContactProbe*, std::vector<ZTContactProbe::Seen>> ZTContactProbe::sSeen;

namespace
{
class ContactReportTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // Remembers across tests which root class the probe was registered under. If the root has
    // changed, the registration is repeated; otherwise it is skipped.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTContactProbe>(u"ZTContactProbe", ZEEntity::sClass);
    }
    ZTContactProbe::sSeen.clear();
    for (int i = 0; i < 2; ++i)
    {
      mProbes[i] = static_cast<ZTContactProbe*>(mUniverse->SpawnEntity(
          ZTContactProbe::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
      // The donk is created inside its probe and attached to it. Actors carry only the donk as
      // user data, so this link is what leads from a contact to the entity.
      mDonks[i] = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mProbes[i]);
      mProbes[i]->AddVisibleDonk(mDonks[i]);
    }
    // The ini cache is global. It is emptied before and after each test so that settings do not
    // pass from one to the next.
    gIniCache.mFiles.Clear();
  }
  void TearDown() override
  {
    // The runtime stops first, while its loader and the universe holding the scene still exist;
    // the base class is torn down last.
    ZTStopPhysicsRuntime(&mUniverse->mPhysicsEnvironment);
    gPhysicsLoader = nullptr;
    gIniCache.mFiles.Clear();
    ZTWorldTest::TearDown();
  }

  // Starts the runtime from the loader given (null: the platform's) and gives the universe its
  // scene; false when the runtime did not start.
  bool StartRuntime(ZUPhysicsLoader* inLoader)
  {
    // Set before the start, which uses this global to find its runtime.
    gPhysicsLoader = inLoader;
    if (!ZTStartPhysicsRuntime())
      return false;
    // The scene is stored in the universe, where TearDown finds it again. A scene that could not
    // be created also counts as a failed start.
    mUniverse->mPhysicsEnvironment = ZPhCreateScene();
    return mUniverse->mPhysicsEnvironment != nullptr;
  }

  ZTContactProbe* mProbes[2] = {};
  ZOVisibleDonk* mDonks[2] = {};
  // A member rather than a local of the test, so that it is still alive when TearDown stops the
  // runtime.
  ZTFakePhysicsLoader mFakeLoader;
};

TEST_F(ContactReportTest, EachShapePairBecomesOneRecordWithTheMeansOfItsPoints)
{
  ASSERT_TRUE(StartRuntime(&mFakeLoader));
  // This cast holds only because the scene came from mFakeLoader.
  auto* scene = static_cast<ZTFakePhysicsScene*>(mUniverse->mPhysicsEnvironment);

  ZTFakePhysicsActor actorA(mDonks[0]);
  ZTFakePhysicsActor actorB(mDonks[1]);
  ZTFakePhysicsShape shapeA0(0), shapeA3(3), shapeB2(2);
  // Shape pair (0, 2): two patches of two and one points; shape pair (3, 2): one patch, one point.
  const ZCVector3 points[] = {ZCVector3(0, 0, 0), ZCVector3(2, 0, 0), ZCVector3(4, 3, 0), ZCVector3(9, 9, 9)};
  // Each patch gives a normal, its first point and its number of points, so the four points are
  // split 2, 1, 1. The shape pairs below index the patches in the same way: first patch, then
  // count.
  const ZCPhysicsContactPatch patches[] = {
      {ZCVector3(0, 0, 1), 0, 2}, {ZCVector3(1, 0, 0), 2, 1}, {ZCVector3(0, 1, 0), 3, 1}};
  const ZCPhysicsContactShapePair shapePairs[] = {{{&shapeA0, &shapeB2}, 0, 2}, {{&shapeA3, &shapeB2}, 2, 1}};
  ZCPhysicsContactPair pair;
  pair.mActors[0] = &actorA;
  pair.mActors[1] = &actorB;
  // The force belongs to the whole actor pair. Both records are expected to carry all of it, not a
  // share.
  pair.mSumNormalForce = ZCVector3(0.0f, 0.0f, 50.0f);
  pair.mShapePairs = shapePairs;
  pair.mShapePairCount = 2;
  pair.mPatches = patches;
  pair.mPoints = points;
  // The pair is copied but holds pointers to the arrays above, which must therefore live until the
  // fetch.
  scene->mContacts.push_back(pair);
  scene->mContactEvents = 0x2;

  ZPhStartSimulation(scene, 1.0f / 60.0f);
  ZPhFetchResults(scene);
  ASSERT_EQ(mUniverse->mPhysicsCallbackRecords.GetLength(), 2);

  // The normal is averaged per point, not per patch: the first patch counts twice, giving (1/3, 0,
  // 2/3), where a mean over the two patches would give (1/2, 0, 1/2).
  struct Expected
  {
    ZCVector3 mLocation;
    ZCVector3 mNormal;
    int32 mSubIndexA;
  } const expected[] = {
      // Points (0,0,0), (2,0,0), (4,3,0); normals (0,0,1) twice and (1,0,0), not renormalised.
      {ZCVector3(2.0f, 1.0f, 0.0f), ZCVector3(1.0f / 3.0f, 0.0f, 2.0f / 3.0f), 0},
      {ZCVector3(9.0f, 9.0f, 9.0f), ZCVector3(0.0f, 1.0f, 0.0f), 3},
  };
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const ZCPhysicsCallbackRecord& record = mUniverse->mPhysicsCallbackRecords[i];
    EXPECT_EQ(record.mContactType, 0x2u);
    EXPECT_EQ(record.mSumNormalForce, ZCVector3(0.0f, 0.0f, 50.0f));
    EXPECT_EQ(record.mDonkA, mDonks[0]);
    EXPECT_EQ(record.mDonkB, mDonks[1]);
    EXPECT_FLOAT_EQ(record.mContactLocation.mX, expected[i].mLocation.mX);
    EXPECT_FLOAT_EQ(record.mContactLocation.mY, expected[i].mLocation.mY);
    EXPECT_FLOAT_EQ(record.mContactLocation.mZ, expected[i].mLocation.mZ);
    EXPECT_FLOAT_EQ(record.mContactNormal.mX, expected[i].mNormal.mX);
    EXPECT_FLOAT_EQ(record.mContactNormal.mY, expected[i].mNormal.mY);
    EXPECT_FLOAT_EQ(record.mContactNormal.mZ, expected[i].mNormal.mZ);
    EXPECT_EQ(record.mSubIndexA, expected[i].mSubIndexA);
    EXPECT_EQ(record.mSubIndexB, 2);
  }
  mUniverse->DispatchPhysicsCallbackRecords();
  ASSERT_EQ(ZTContactProbe::sSeen[mProbes[1]].size(), 2u);
  // The second entity gets the record from its own side, so the force changes sign.
  EXPECT_EQ(ZTContactProbe::sSeen[mProbes[1]][0].mRecord.mSumNormalForce, ZCVector3(0.0f, 0.0f, -50.0f));
}

TEST_F(ContactReportTest, NegativeSubIndexIsAFatalAssertion)
{
  ASSERT_TRUE(StartRuntime(&mFakeLoader));
  ZTFakePhysicsActor actorA(mDonks[0]);
  ZTFakePhysicsActor actorB(mDonks[1]);
  // Only the second shape is bad, so the assertion text matched below has to be the one for shape
  // B.
  ZTFakePhysicsShape good(0), bad(-1);
  const ZCVector3 point(0.0f, 0.0f, 0.0f);
  const ZCPhysicsContactPatch patch = {ZCVector3(0, 0, 1), 0, 1};
  const ZCPhysicsContactShapePair shapes = {{&good, &bad}, 0, 1};
  ZCPhysicsContactPair pair;
  pair.mActors[0] = &actorA;
  pair.mActors[1] = &actorB;
  pair.mSumNormalForce = ZCVector3(0.0f, 0.0f, 0.0f);
  pair.mShapePairs = &shapes;
  pair.mShapePairCount = 1;
  pair.mPatches = &patch;
  pair.mPoints = &point;
  ZUAgeiaPhysXContactReport report;
  // The report is called directly, without a scene. The death test runs the statement in a child
  // process, so the abort does not end the test run.
  EXPECT_DEATH(report.OnContactNotify(pair, 0x2), "shapeB->userData");
}

TEST_F(ContactReportTest, BoxLandingOnABoxReachesBothEntitiesOnce)
{
  // A null loader selects the platform's own. A build without a runtime skips the test instead of
  // failing it.
  if (!StartRuntime(nullptr))
    GTEST_SKIP() << "no physics runtime in this build";
  void* scene = mUniverse->mPhysicsEnvironment;
  auto* runtimeScene = static_cast<ZUPhysicsScene*>(scene);
  // A dead drop: with the default material's bounce the box would land (touch) twice.
  runtimeScene->GetMaterialFromIndex(0)->SetRestitution(0.0f);

  ZCPhysicsShapeDescription groundShape;
  groundShape.mDimensions = ZCVector3(5.0f, 5.0f, 0.5f);
  // The ground's sub-index is 4 and the box's 1, so a mix-up of the two sides would show.
  groundShape.mUserData = 4;
  ZCPhysicsActorDescription ground;
  ground.mShapes = &groundShape;
  ground.mShapeCount = 1;
  ground.mUserData = mDonks[0];
  ASSERT_NE(runtimeScene->CreateActor(ground), nullptr);

  ZCPhysicsShapeDescription boxShape;
  boxShape.mDimensions = ZCVector3(0.5f, 0.5f, 0.5f);
  boxShape.mUserData = 1;
  ZCPhysicsBodyDescription body;
  ZCPhysicsActorDescription box;
  box.mShapes = &boxShape;
  box.mShapeCount = 1;
  box.mBody = &body;
  box.mDensity = 1.0f;
  // The box's underside starts at 1.5, one unit above the ground's top at 0.5. The 120 frames
  // below give it two seconds to fall and settle.
  box.mPosition = ZCVector3(0.0f, 0.0f, 2.0f);
  box.mUserData = mDonks[1];
  ZUPhysicsActor* falling = runtimeScene->CreateActor(box);
  ASSERT_NE(falling, nullptr);

  int32 records = 0;
  for (int frame = 0; frame < 120; ++frame)
  {
    ZPhStartSimulation(scene, 1.0f / 60.0f);
    ZPhFetchResults(scene);
    // Counted before dispatch. A record left in the list would be counted again every frame, so
    // the total of 1 also shows that the list gets emptied and that resting contact adds nothing.
    records += mUniverse->mPhysicsCallbackRecords.GetLength();
    mUniverse->DispatchPhysicsCallbackRecords();
  }
  // Ground top at 0.5, box half height 0.5: it rests at 1.0.
  EXPECT_NEAR(falling->GetGlobalPosition().mZ, 1.0f, 0.05f);
  EXPECT_EQ(records, 1);

  // The box's donk is the first or second actor of the pair; each entity sees itself first.
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const auto& seen = ZTContactProbe::sSeen[mProbes[i]];
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].mRecord.mDonkA, mDonks[i]);
    EXPECT_EQ(seen[0].mRecord.mDonkB, mDonks[1 - i]);
    EXPECT_EQ(seen[0].mOther, mProbes[1 - i]);
    // Each entity's own sub-index comes first: the ground's probe sees 4 then 1, the box's probe 1
    // then 4.
    EXPECT_EQ(seen[0].mRecord.mSubIndexA, i == 0 ? 4 : 1);
    EXPECT_EQ(seen[0].mRecord.mSubIndexB, i == 0 ? 1 : 4);
    EXPECT_EQ(seen[0].mRecord.mContactType, kPhysicsNotifyOnStartTouch);
  }
  const ZCVector3 forceA = ZTContactProbe::sSeen[mProbes[0]][0].mRecord.mSumNormalForce;
  const ZCVector3 forceB = ZTContactProbe::sSeen[mProbes[1]][0].mRecord.mSumNormalForce;
  // Checked first, because two zero forces would also pass the comparison of opposites.
  EXPECT_NE(forceA.mZ, 0.0f);
  EXPECT_EQ(forceB, -forceA);
  // The force pushes the box up, away from the ground.
  EXPECT_GT(forceB.mZ, 0.0f);
}
}  // namespace
