// The Umbrite pickup's aim at a depot inside a wormhole and its shot, the Flarion torpedo salvo and
// its torpedo's sounds, the decoy powerup's AI copy of its user, and the decoy ship that mirrors
// its ship, blinks while fading and shows how it went.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/DecoyPowerupDecoyShip.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/UmbriteTorpedoDecoy.h"

// An engine sound that keeps the last pitch asked of it (a real one hands it to its source).
#define ZTPITCHEDSOUNDDONK_MEMBERS(X)

class ZTPitchedSoundDonk : public ZOAmbientSoundDonk
{
public:
  void SetPitch(float inPitch) override { mLastPitch = inPitch; }
  // Starts at -1, a value no test here asks for, so a test that expects a pitch such as 2 fails if
  // SetPitch was not called.
  float mLastPitch = -1.0f;
  ZREFL_REFLECTED_CLASS(ZTPitchedSoundDonk)
};
ZREFL_DEFINE_CLASS(ZTPitchedSoundDonk, ZTPITCHEDSOUNDDONK_MEMBERS)

namespace
{
// Shared ground for the tests below: boxes and depots to aim at, ships with a pilot and a muzzle,
// a bare wormhole, and a search for what a shot or a salvo spawned. The decoy powerup and decoy
// ship fixtures derive from it and add their own setup.
class UmbriteTorpedoDecoyTest : public ZTGunSoundTest
{
protected:
  void SetUp() override
  {
    ZTGunSoundTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone, so it has to be asked
    // for here before the setup goes on with a half-built world.
    if (HasFatalFailure())
      return;
    // The class is declared in this test file, so it is registered by name and parent class before
    // a test creates an object of it.
    RegisterTestClass<ZTPitchedSoundDonk>(u"ZTPitchedSoundDonk", ZOAmbientSoundDonk::sClass);
  }

  void TearDown() override
  {
    // The log is global and outlives the test; emptying it keeps one test's effects out of the
    // next one's count.
    gParticleSpawnLog.Reset();
    ZTGunSoundTest::TearDown();
  }

  // A blocking box of half size inHalf at inLocation, of inClass, in the world.
  ZEEntity* MakeBox(ZOClass* inClass, const ZCVector3& inLocation, float inHalf = 10.0f)
  {
    ZEEntity* box = mUniverse->SpawnEntity(inClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    box->mEverMoves = 0;
    box->UpdateTransforms();
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), box);
    donk->mOwner = box;
    donk->mIsMovementBlocking = 1;
    donk->mIsMovementColliding = 1;
    // The mesh takes half sizes: a box of 10 at x = 100 spans 90 to 110. The aim cases count on
    // this for the point where the line enters the box.
    donk->SetRigidMesh(ZTMakeBoxMesh(mUniverse, ZCVector3(inHalf, inHalf, inHalf)));
    box->AddVisibleDonk(donk);
    box->mMainDonk = donk;
    return box;
  }

  // A depot with a hidden target marker that the aim cannot hit.
  SkirmishUmbriteDepot* MakeDepot(const ZCVector3& inLocation)
  {
    SkirmishUmbriteDepot* depot = static_cast<SkirmishUmbriteDepot*>(MakeBox(SkirmishUmbriteDepot::sClass, inLocation));
    ZOBoxDonk* marker = ZFCreateObjectOfClass<ZOBoxDonk>(ZUID(), depot);
    depot->AddVisibleDonk(marker);
    // The marker is moved to the very point where the aim meets the box, so it must not collide,
    // or a later aim could meet the marker in place of the depot.
    marker->SetMovementColliding(0);
    // Hidden from the start, so that a shown marker in a test means that the aim, or the test
    // itself, turned it on.
    marker->SetInvisible(1);
    depot->mTargetedSprite = marker;
    return depot;
  }

  // Reads the sprite straight through the depot's pointer, so it needs a depot from MakeDepot,
  // which sets one.
  static bool MarkerShown(SkirmishUmbriteDepot* inDepot) { return inDepot->mTargetedSprite->mInvisible == 0; }

  // A ship at the origin facing +x, flown by a pilot of this machine (or a remote one), muzzle 0
  // five units ahead.
  SkirmishShip* MakeLocalPilotShip(bool inLocalBrain)
  {
    SkirmishShip* ship = MakeShip();
    ZOAvatar* avatar = inLocalBrain ? AddLocalPlayer(0) : MakeAvatar(true);
    // Avatar and ship point at each other; both ends are set by hand here because the ship was
    // spawned without an avatar.
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    AddMuzzle(ship, ZCVector3(5.0f, 0.0f, 0.0f));
    return ship;
  }

  // The live entities of inClass in the spawn sector, in spawn order.
  template <class T>
  std::vector<T*> Spawned()
  {
    std::vector<T*> found;
    // Empty slots, templates and entities already marked destroyed are passed over, so a count
    // covers live shots alone. The order is kept because tests take the newest shot with back()
    // and compare a salvo muzzle by muzzle.
    for (ZEEntity* entity : mSpawnSector->mEntities)
      if (entity && entity->IsOfClass(T::sClass) && !entity->IsTemplate() && !entity->IsAnyFlags(EOF_IsDestroyed))
        found.push_back(static_cast<T*>(entity));
    return found;
  }

  // A wormhole without a tube: enough to say that a ship flies in one.
  Skirmhole* MakeWormhole()
  {
    return static_cast<Skirmhole*>(mUniverse->SpawnEntity(Skirmhole::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                                          ZCEulerRot(0, 0, 0), nullptr, nullptr));
  }
};

// ---- Umbrite ----

TEST_F(UmbriteTorpedoDecoyTest, TheUmbriteAimMarksTheFirstDepotOnItsLineOnlyInsideAWormholeForALocalPilot)
{
  struct Case
  {
    const char* mName;
    bool mInWormhole;
    bool mLocalBrain;
    // With a half size of 10, a depot at 262150 has its near face at 262140, 9 short of the line's
    // end at 262149, and is met. One at 262170 begins at 262160, 11 past the end, and is missed.
    float mDepotX;
    // The wall stands at x = 50 with a half size of 5, so it fills 45 to 55, between the muzzle at
    // 5 and the depot's near face at 90.
    bool mWallFirst;
    bool mExpectTargeted;
  };
  // Muzzle 0 at x = 5, so the line ends at x = 262149; a depot's near face is 10 short of it.
  const Case cases[] = {
      {"outside a wormhole", false, true, 100.0f, false, false},
      {"a remote pilot's ship", true, false, 100.0f, false, false},
      {"in a wormhole", true, true, 100.0f, false, true},
      {"a wall on the way does not stop the aim", true, true, 100.0f, true, true},
      {"a depot at the far end of the line", true, true, 262150.0f, false, true},
      {"a depot past the line's end", true, true, 262170.0f, false, false},
  };
  Skirmhole* wormhole = MakeWormhole();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakeLocalPilotShip(c.mLocalBrain);
    ship->mSkirmhole = c.mInWormhole ? wormhole : nullptr;
    SkirmishUmbriteDepot* depot = MakeDepot(ZCVector3(c.mDepotX, 0.0f, 0.0f));
    ZEEntity* wall = c.mWallFirst ? MakeBox(ZEEntity::sClass, ZCVector3(50.0f, 0.0f, 0.0f), 5.0f) : nullptr;
    UmbriteSpecialPickup* pickup = ItemTemplate<UmbriteSpecialPickup>(u"Umbrite");
    // The item is ticked directly with the ship as its argument, so it need not be in the ship's
    // inventory.
    pickup->Tick(ship);
    EXPECT_EQ(pickup->mTargetedDepot, c.mExpectTargeted ? depot : nullptr);
    EXPECT_EQ(MarkerShown(depot), c.mExpectTargeted);
    if (c.mExpectTargeted)
    {
      // The marker sits where the line enters the depot's box, in the depot's own frame.
      const ZCVector3 marker = depot->mTargetedSprite->mLocation;
      // The depot is not rotated, so its near face is at -10 in its own frame wherever it stands:
      // 90 - 100 for the near depot, 262140 - 262150 for the far one.
      EXPECT_NEAR(marker.mX, -10.0f, 0.01f);
      EXPECT_NEAR(marker.mY, 0.0f, 0.01f);
      EXPECT_NEAR(marker.mZ, 0.0f, 0.01f);
    }
    // Each case aims along the same line from the origin. A depot left at x = 100 would be the
    // first one met in the far cases and would take the mark from the depot under test.
    depot->Destroy();
    if (wall)
      wall->Destroy();
    ship->Destroy();
  }
}

// One ship stays in one wormhole for three ticks and moves sideways between them, so the line
// meets the first depot, then the second, then neither. The pickup has to remember the depot it
// marked last in order to hide that marker.
TEST_F(UmbriteTorpedoDecoyTest, TheUmbriteMarkMovesToAnotherDepotAndGoesWhenTheAimLeavesEveryDepot)
{
  SkirmishShip* ship = MakeLocalPilotShip(true);
  ship->mSkirmhole = MakeWormhole();
  SkirmishUmbriteDepot* first = MakeDepot(ZCVector3(100.0f, 0.0f, 0.0f));
  // The boxes span y from -10 to 10 and from 90 to 110. A line along x at y = 0 meets the first,
  // at y = 100 the second, and at y = 300 neither.
  SkirmishUmbriteDepot* second = MakeDepot(ZCVector3(100.0f, 100.0f, 0.0f));
  UmbriteSpecialPickup* pickup = ItemTemplate<UmbriteSpecialPickup>(u"Umbrite");

  pickup->Tick(ship);
  ASSERT_EQ(pickup->mTargetedDepot, first);

  // Sliding across: the line now meets only the second depot; the first one's marker goes.
  ship->mLocation = ZCVector3(0.0f, 100.0f, 0.0f);
  // The location is written directly, so the transform that places the muzzle must be rebuilt
  // before the next tick; otherwise the aim would still start from the old place.
  ship->UpdateTransforms();
  pickup->Tick(ship);
  EXPECT_EQ(pickup->mTargetedDepot, second);
  EXPECT_TRUE(MarkerShown(second));
  EXPECT_FALSE(MarkerShown(first)) << "the mark of a depot no longer aimed at stays up";

  // Out of the wormhole the aim is not refreshed; back in, a line through no depot clears it.
  ship->mLocation = ZCVector3(0.0f, 300.0f, 0.0f);
  ship->UpdateTransforms();
  pickup->Tick(ship);
  EXPECT_EQ(pickup->mTargetedDepot, nullptr);
  EXPECT_FALSE(MarkerShown(second));
}

// Each case builds a ship, gives it one pickup, uses it under the case's network role, and then
// compares the newest bullet with a muzzle position and velocity worked out from the ship's
// transform.
TEST_F(UmbriteTorpedoDecoyTest, AnUmbriteShotLeavesMuzzleZeroFasterAndLongerLivedInsideAWormhole)
{
  // The expectations below use the first value, 200, as the shot's speed and the last, 4, as its
  // life in open space.
  UmbriteBullet* shotTemplate = MakeBulletTemplate<UmbriteBullet>(200.0f, 10.0f, 4.0f);
  struct Case
  {
    const char* mName;
    int32 mRole;
    bool mInWormhole;
    bool mMuzzles;
    int32 mExpectShots;
    // On a client the use still stamps its time and hides the marker, but it spawns no bullet and
    // the item stays in the inventory.
    int32 mExpectHeldAfter;
  };
  const Case cases[] = {
      {"authority, open space", ENPT_SinglePlayer, false, true, 1, 0},
      {"host, in a wormhole", ENPT_Host, true, true, 1, 0},
      {"client: the shared part only", ENPT_Client, true, true, 0, 1},
      {"a ship without muzzles fires from its origin", ENPT_SinglePlayer, false, false, 1, 0},
  };
  Skirmhole* wormhole = MakeWormhole();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The case before may have left the client role set, so the ship and its item are built as
    // single player; the case's own role comes just before the use.
    SetRole(ENPT_SinglePlayer);
    SkirmishShip* ship = MakeShip(nullptr, ZCVector3(10.0f, 20.0f, 0.0f));
    // The turn takes the ship's forward off the world's x axis, so a muzzle offset or a shot
    // velocity left in ship space would miss the expected values.
    ship->mRotation = ZCEulerRot(0, 16384, 0);
    ship->UpdateTransforms();
    ship->mVelocity = ZCVector3(3.0f, 4.0f, 0.0f);
    // This speed counts in the wormhole case only: there the shot flies at 200 + 50 = 250 along
    // the ship's forward, and the ship's own velocity (3, 4, 0) is left out. In open space that
    // velocity is added to 200 forward.
    ship->mWormholeSpeed = 50.0f;
    ship->mSkirmhole = c.mInWormhole ? wormhole : nullptr;
    if (c.mMuzzles)
    {
      AddMuzzle(ship, ZCVector3(6.0f, 2.0f, 0.0f));
      // A second muzzle 12 units behind the first shows which of them was used, since the expected
      // place is that of the first.
      AddMuzzle(ship, ZCVector3(-6.0f, 2.0f, 0.0f));
    }
    ship->mInventory.SetOwner(ship);
    UmbriteSpecialPickup* held = static_cast<UmbriteSpecialPickup*>(
        ship->mInventory.AddItem(ItemTemplate<UmbriteSpecialPickup>(u"Umbrite"), 1));
    ASSERT_NE(held, nullptr);
    // The template goes on the item that AddItem returned, as that is the one used below.
    held->mBulletTemplate = shotTemplate;
    // A mark left from the aim goes with any use.
    SkirmishUmbriteDepot* depot = MakeDepot(ZCVector3(500.0f, 500.0f, 0.0f));
    depot->mTargetedSprite->SetInvisible(0);
    held->mTargetedDepot = depot;

    // Shots of earlier cases are still in the sector, so the test compares the growth in number
    // and not the total.
    const size_t before = Spawned<UmbriteBullet>().size();
    SetRole(c.mRole);
    held->Use(ship);
    EXPECT_EQ(held->mTimeUsed, gGameTime);
    EXPECT_EQ(Held(ship, u"Umbrite"), c.mExpectHeldAfter);
    EXPECT_FALSE(MarkerShown(depot));
    std::vector<UmbriteBullet*> shots = Spawned<UmbriteBullet>();
    ASSERT_EQ(shots.size(), before + c.mExpectShots);
    if (c.mExpectShots == 0)
      continue;
    UmbriteBullet* shot = shots.back();
    const ZCVector3 muzzle =
        c.mMuzzles ? ship->mObjectToWorld.TransformPoint(ZCVector3(6.0f, 2.0f, 0.0f)) : ship->mLocation;
    EXPECT_NEAR((shot->mSpawnLocation - muzzle).GetLength(), 0.0f, 0.001f);
    EXPECT_NEAR((shot->mLocation - muzzle).GetLength(), 0.0f, 0.001f);
    const ZCVector3 forward = ship->GetForwardDirection();
    const ZCVector3 expectedVelocity =
        c.mInWormhole ? forward * (200.0f + 50.0f) : ship->mVelocity + forward * 200.0f;
    EXPECT_NEAR((shot->mVelocity - expectedVelocity).GetLength(), 0.0f, 0.001f);
    EXPECT_EQ(shot->mIsSkirmholeMode != 0, c.mInWormhole);
    // Inside a wormhole the shot lives 30 seconds whatever its template says; outside it keeps the
    // template's 4.
    EXPECT_EQ(shot->mTimeToLive, c.mInWormhole ? 30.0f : 4.0f);
    EXPECT_EQ(shot->mAvatar, ship->mAvatar);
  }
}

// ---- Flarion torpedoes ----

TEST_F(UmbriteTorpedoDecoyTest, ASalvoLeavesTheMuzzlesInTurnWithTheShipsFactionAndSpeed)
{
  FlarionTorpedoBullet* torpedoTemplate = MakeBulletTemplate<FlarionTorpedoBullet>(150.0f);
  torpedoTemplate->mMaxSeekRadius = 100.0f;
  // A pilot of this machine: the ship's own velocity is the one the salvo adds.
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(30.0f, -10.0f, 0.0f));
  ZOAvatar* pilot = AddLocalPlayer(0);
  // The faction is set on the pilot, not on the ship, and every torpedo of the salvo is expected
  // to carry it.
  pilot->mFaction = 2;
  pilot->mMainEntity = ship;
  ship->mAvatar = pilot;
  ship->mRotation = ZCEulerRot(0, 8192, 0);
  ship->UpdateTransforms();
  ship->mVelocity = ZCVector3(1.0f, 2.0f, 0.0f);
  const ZCVector3 offsets[2] = {ZCVector3(4.0f, 3.0f, 0.0f), ZCVector3(4.0f, -3.0f, 0.0f)};
  AddMuzzle(ship, offsets[0]);
  AddMuzzle(ship, offsets[1]);
  FlarionTorpedoPowerup* salvo = ItemTemplate<FlarionTorpedoPowerup>(u"Torpedoes");
  salvo->mTorpedoCount = 5;
  salvo->mTorpedoTemplate = torpedoTemplate;

  salvo->Use(ship);
  const std::vector<FlarionTorpedoBullet*> torpedoes = Spawned<FlarionTorpedoBullet>();
  ASSERT_EQ(torpedoes.size(), 5u);
  // Five torpedoes over two muzzles: torpedo i leaves muzzle i modulo 2, so the fifth is back at
  // the first muzzle.
  const int32 slots[5] = {0, 1, 0, 1, 0};
  for (int32 i = 0; i < 5; ++i)
  {
    SCOPED_TRACE(i);
    const ZCVector3 muzzle = ship->mObjectToWorld.TransformPoint(offsets[slots[i]]);
    EXPECT_NEAR((torpedoes[i]->mLocation - muzzle).GetLength(), 0.0f, 0.001f);
    EXPECT_EQ(torpedoes[i]->mFaction, 2);
    // Unlike a shot inside a wormhole, a torpedo in open space adds the whole velocity of its
    // ship, (1, 2, 0), to 150 along the ship's forward.
    const ZCVector3 velocity = ship->mVelocity + ship->GetForwardDirection() * 150.0f;
    EXPECT_NEAR((torpedoes[i]->mVelocity - velocity).GetLength(), 0.0f, 0.001f);
    EXPECT_EQ(torpedoes[i]->mTarget, nullptr) << "no homing target to lock";
  }
  EXPECT_EQ(salvo->mTimeUsed, gGameTime);
}

TEST_F(UmbriteTorpedoDecoyTest, ATorpedoLocksTheHomingTargetOnlyStrictlyInsideItsSeekRadius)
{
  FlarionTorpedoBullet* torpedoTemplate = MakeBulletTemplate<FlarionTorpedoBullet>(150.0f);
  torpedoTemplate->mMaxSeekRadius = 100.0f;
  struct Case
  {
    const char* mName;
    // The distances from the torpedo are 99, 100 and 295 against a radius of 100, so only the
    // first locks. Measured from the ship at x = 0, the first target would be 104 away and out of
    // reach, so the case also shows where the distance starts.
    float mTargetX;  // the torpedo leaves from x = 5
    bool mExpectLocked;
  };
  const Case cases[] = {
      {"inside", 104.0f, true},
      {"on the radius", 105.0f, false},
      {"outside", 300.0f, false},
  };
  Skirmhole* wormhole = MakeWormhole();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
    AddMuzzle(ship, ZCVector3(5.0f, 0.0f, 0.0f));
    ship->mCurrentHomingTarget = MakeShip(nullptr, ZCVector3(c.mTargetX, 0.0f, 0.0f));
    // Inside a wormhole the torpedo joins its ship's tube at the ship's distance along it.
    ship->mSkirmhole = wormhole;
    ship->mSkirmholeTraversalDistance = 42.0f;
    FlarionTorpedoPowerup* salvo = ItemTemplate<FlarionTorpedoPowerup>(u"Torpedoes");
    salvo->mTorpedoCount = 1;
    salvo->mTorpedoTemplate = torpedoTemplate;
    salvo->Use(ship);
    std::vector<FlarionTorpedoBullet*> torpedoes = Spawned<FlarionTorpedoBullet>();
    ASSERT_FALSE(torpedoes.empty());
    FlarionTorpedoBullet* torpedo = torpedoes.back();
    EXPECT_EQ(torpedo->mTarget, c.mExpectLocked ? ship->mCurrentHomingTarget : nullptr);
    EXPECT_EQ(torpedo->mSkirmhole, wormhole);
    EXPECT_EQ(torpedo->mSkirmholeTraversalDistance, 42.0f);
    // Removing it leaves the next case with its own torpedo alone in the sector.
    torpedo->Destroy();
  }
}

// In this fixture a failed assertion is written to a list and the test runs on, so it can read the
// condition that failed and check that no torpedo was spawned.
TEST_F(UmbriteTorpedoDecoyTest, ASalvoWithoutAShipOrAMuzzleStopsOnItsAssertion)
{
  FlarionTorpedoPowerup* salvo = ItemTemplate<FlarionTorpedoPowerup>(u"Torpedoes");
  salvo->mTorpedoCount = 3;
  salvo->mTorpedoTemplate = MakeBulletTemplate<FlarionTorpedoBullet>();
  ZEEntity* notAShip = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  struct Case
  {
    const char* mName;
    ZEEntity* mUser;
    // The trailing space is part of the match: "ship " is met by the bare condition and not by a
    // longer one that begins with "ship->".
    std::u16string mCondition;
  };
  const Case cases[] = {
      {"not a ship", notAShip, u"Failure: ship "},
      {"a ship without muzzles", MakeShip(), u"Failure: !ship->mMuzzles.IsEmpty() "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    Fatals().clear();
    salvo->Use(c.mUser);
    ASSERT_EQ(Fatals().size(), 1u);
    // A backward search from position 0 can match only at position 0, so this checks that the
    // message starts with the condition, whatever text follows it.
    EXPECT_EQ(Fatals()[0].rfind(c.mCondition, 0), 0u);
    EXPECT_TRUE(Spawned<FlarionTorpedoBullet>().empty());
  }
}

// Both conditions must hold for an explosion: the torpedo is not inert and the other entity can
// block. Otherwise the impact changes nothing that is heard, and the flying sound goes on.
TEST_F(UmbriteTorpedoDecoyTest, ALiveTorpedoHittingSomethingSolidGoesQuietAndExplodes)
{
  struct Case
  {
    const char* mName;
    bool mInert;
    bool mOtherBlocks;
    bool mExpectExplosion;
  };
  const Case cases[] = {
      {"live, solid", false, true, true},
      {"inert", true, true, false},
      {"live, nothing solid", false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mSounds->Clear();
    FlarionTorpedoBullet* torpedo = static_cast<FlarionTorpedoBullet*>(
        mUniverse->SpawnEntity(FlarionTorpedoBullet::sClass, ZCVector3(7.0f, 8.0f, 0.0f), ZCEulerRot(0, 0, 0),
                               nullptr, MakeBulletTemplate<FlarionTorpedoBullet>()));
    torpedo->mExplosionSound = MakeSound();
    torpedo->mFlyingSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), torpedo);
    // Switched on by hand, so that silence after the impact is a change the torpedo made and not
    // the state it began in.
    torpedo->mFlyingSoundDonk->SetActive(1);
    torpedo->mIsInert = c.mInert ? 1 : 0;
    ZEEntity* other = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(9.0f, 8.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                             nullptr, nullptr);
    other->mCanBlock = c.mOtherBlocks ? 1 : 0;
    ZCHitRecord hit = {};
    hit.mLocation = ZCVector3(8.0f, 8.0f, 0.0f);
    torpedo->HandleImpact(other, &hit);
    EXPECT_EQ(Played(torpedo->mExplosionSound), c.mExpectExplosion ? 1u : 0u);
    EXPECT_EQ(torpedo->mFlyingSoundDonk->IsActive() == 0, c.mExpectExplosion);
  }
}

TEST_F(UmbriteTorpedoDecoyTest, AClientHearsTheLaunchAndFlightOfAReplicatedTorpedo)
{
  FlarionTorpedoBullet* torpedo = static_cast<FlarionTorpedoBullet*>(mUniverse->SpawnEntity(
      FlarionTorpedoBullet::sClass, ZCVector3(1.0f, 2.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  torpedo->mSoundFire = MakeSound();
  torpedo->mFlyingSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), torpedo);
  SetRole(ENPT_Client);
  // Called directly in place of an arriving packet. The flying sound was not switched on by the
  // test, so this call is what has to start it, along with one play of the launch sound.
  torpedo->HandleClientReceivedReplication();
  EXPECT_EQ(Played(torpedo->mSoundFire), 1u);
  EXPECT_NE(torpedo->mFlyingSoundDonk->IsActive(), 0);
}

// ---- The decoy powerup ----

class DecoyPowerupTest : public UmbriteTorpedoDecoyTest
{
protected:
  // Builds what a bot needs in order to appear: the master brain that lists it, avatar and logic
  // classes, two teams, and a brain template that knows a ship for its faction.
  void SetUp() override
  {
    UmbriteTorpedoDecoyTest::SetUp();
    if (HasFatalFailure())
      return;
    mSkirmish->mMasterBrain =
        ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(u"Master", 2), mSpawnSector->GetAbsoluteContainer());
    mSkirmish->mAvatarTemplate = SkirmishAvatar::sClass;
    mSkirmish->mAvatarLogicTemplate = SkirmishAvatarLogic::sClass;
    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    ASSERT_EQ(mSkirmish->CreateTeams(), 2);
    mShipTemplate = static_cast<ZEEntity*>(
        ZFCreateObject(SkirmishShip::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    // The flag marks the ship as a model for others, so Spawned passes over it.
    mShipTemplate->SetFlags(EOF_IsTemplate);
    // The bot brain's template flies the same ship kind for either faction.
    SkirmishLocalAIBrain* brain = static_cast<SkirmishLocalAIBrain*>(
        ZFCreateObject(SkirmishLocalAIBrain::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    // Both factions get the same ship, so the bot's choice of ship cannot depend on the faction it
    // ends up in.
    for (int32 faction = 1; faction <= 2; ++faction)
    {
      ZCSkirmishShipAIBrainFactionSpawnInfo ships;
      ships.mFaction = faction;
      ships.mShipTemplates.Append(mShipTemplate);
      brain->mAvailableShips.Append(ships);
    }
    mSkirmish->mAIBrainTemplate = brain;
  }

  // The user: a ship of mShipTemplate flown by a skirmish avatar on team 1 at powerup level inLevel.
  SkirmishShip* MakeUser(int32 inLevel)
  {
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = 1;
    // The level is kept on the avatar, not on the ship; the decoy's objects are dealt out by it.
    avatar->mPowerupCount = inLevel;
    avatar->mPlayerName = u"Mirrorwing";
    // Team 1 exists because SetUp created two teams and stopped on a failure to do so.
    mSkirmish->mTeams[1]->AddMember(avatar);
    mUniverse->mAvatars.Append(avatar);
    SkirmishShip* ship = static_cast<SkirmishShip*>(mUniverse->SpawnEntity(
        SkirmishShip::sClass, ZCVector3(40.0f, 50.0f, 0.0f), ZCEulerRot(0, 4096, 0), avatar, mShipTemplate));
    avatar->mMainEntity = ship;
    // A value to recognise later: the copy's tracker is expected to hold the same 17, which shows
    // that it took its face from the user.
    ship->mNavMeshTracker.mCurrentFace = 17;
    return ship;
  }

  ZEEntity* mShipTemplate = nullptr;
};

// The user's avatar, ship and level go in, and one new avatar comes out at the end of the
// universe's list. The test follows it to its brain and its ship and compares each with the
// user's.
TEST_F(DecoyPowerupTest, TheDecoyIsABotOnTheUsersTeamFlyingTheUsersShipKindAtItsPlaceAndLevel)
{
  // Level 2 hands out the first two objects of each ladder that lists the ship's kind.
  SkirmishPlannedInventoryObjectDepot* depot = static_cast<SkirmishPlannedInventoryObjectDepot*>(
      ZFCreateObject(SkirmishPlannedInventoryObjectDepot::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
  depot->SetFlags(EOF_IsTemplate);
  ObjectsUsedForShips ladder;
  ladder.mTemplatesWhoUseTheseObjects.Append(mShipTemplate);
  for (const char16_t* name : {u"Level0", u"Level1", u"Level2"})
    ladder.mDispensedObjects.Append(ItemTemplate<ZOInventoryObject>(name));
  depot->mShipsForObjects.Append(ladder);
  ObjectsUsedForShips other;
  // This ladder names no ship template, so it does not list the user's ship and its object must
  // not reach the decoy.
  other.mDispensedObjects.Append(ItemTemplate<ZOInventoryObject>(u"OtherKind"));
  depot->mShipsForObjects.Append(other);
  mSkirmish->mCommonPickupTemplate = depot;

  SkirmishShip* user = MakeUser(2);
  DecoyPowerup* decoy = ItemTemplate<DecoyPowerup>(u"Decoy");
  // Counted after MakeUser, which adds the user's own avatar to the same list.
  const int32 avatarsBefore = mUniverse->mAvatars.GetLength();
  decoy->Use(user);

  ASSERT_EQ(mUniverse->mAvatars.GetLength(), avatarsBefore + 1);
  ZOAvatar* bot = mUniverse->mAvatars.GetLast();
  EXPECT_TRUE(bot->IsAIControlled());
  EXPECT_EQ(bot->mTeam, user->mAvatar->mTeam);
  EXPECT_EQ(bot->mDoesConsumePlayerSlot, 0);
  EXPECT_EQ(bot->mPlayerName, ZUString(u"Mirrorwing"));
  ASSERT_NE(bot->GetLocalBrain(), nullptr);
  EXPECT_TRUE(mSkirmish->mMasterBrain->mAIBrains.Contains(ZFGetSkirmishLocalAIBrain(bot)));
  // A decoy of its user, from now: registered without a name of the bots' own.
  const SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(bot);
  EXPECT_EQ(brain->mCurrentState, 5);
  EXPECT_EQ(brain->mDefendTarget, user);
  EXPECT_EQ(brain->mDecoySpawned, gGameTime);
  EXPECT_EQ(brain->mAvatarWhoSpawnedUsIfDecoy, user->mAvatar);
  ZEEntity* copy = bot->mMainEntity;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->mTemplate, mShipTemplate);
  EXPECT_NEAR((copy->mLocation - user->mLocation).GetLength(), 0.0f, 0.001f);
  EXPECT_EQ(copy->mRotation.mYaw, user->mRotation.mYaw);
  EXPECT_EQ(copy->mNavMeshTracker.mCurrentFace, 17);
  SkirmishShip* copyShip = static_cast<SkirmishShip*>(copy);
  EXPECT_EQ(Held(copyShip, u"Level0"), 1);
  // Level 2 counts objects from the bottom of the ladder: Level0 and Level1 are held, and Level2,
  // the third, is not.
  EXPECT_EQ(Held(copyShip, u"Level1"), 1);
  EXPECT_EQ(Held(copyShip, u"Level2"), 0);
  EXPECT_EQ(Held(copyShip, u"OtherKind"), 0);
  EXPECT_EQ(decoy->mTimeUsed, gGameTime);
}

TEST_F(DecoyPowerupTest, NoBotFromTheGameLogicLogsAndStopsOnItsAssertion)
{
  // Without an avatar class the game logic can make no bot. The user is not affected, as MakeUser
  // creates its avatar directly.
  mSkirmish->mAvatarTemplate = nullptr;
  SkirmishShip* user = MakeUser(0);
  DecoyPowerup* decoy = ItemTemplate<DecoyPowerup>(u"Decoy");
  // The capture has to exist before the use, or the line logged during it would be missed.
  ZTestLogCapture log;
  Fatals().clear();
  decoy->Use(user);
  const std::vector<std::u16string>& lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"Failed to spawn AI avatar"), lines.end());
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0].rfind(u"Failure: false ", 0), 0u);
  EXPECT_EQ(decoy->mTimeUsed, 0.0f) << "a failed decoy is no use";
}

// ---- The decoy ship ----

class DecoyShipTest : public UmbriteTorpedoDecoyTest
{
protected:
  // A decoy of inShip mirrored through the plane y = 0, with 2 blinks a second over a 1-second
  // fade and inLife seconds to live.
  DecoyPowerupDecoyShip* MakeDecoy(SkirmishShip* inShip, float inLife = 10.0f)
  {
    DecoyPowerupDecoyShip* decoy = static_cast<DecoyPowerupDecoyShip*>(mUniverse->SpawnEntity(
        DecoyPowerupDecoyShip::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    decoy->mShipWeAreDecoyFor = inShip;
    decoy->mReflectionPlanePoint = ZCVector3(0.0f, 0.0f, 0.0f);
    // Mirroring through this plane only changes the sign of y, which keeps the expected places
    // easy to work out: (10, 20, 5) becomes (10, -20, 5).
    decoy->mReflectionPlaneNormal = ZCVector3(0.0f, 1.0f, 0.0f);
    decoy->mDecoyFadeOutPeriod = 1.0f;
    decoy->mDecoyFadeOutBlinksPerSecond = 2.0f;
    decoy->mTimeToLive = inLife;
    decoy->mEverMoves = 1;
    return decoy;
  }
};

TEST_F(DecoyShipTest, AFadingDecoyBlinksByTheParityOfItsHalfBlinksLeft)
{
  // Two blinks a second: a half blink every 0.25 s; k = trunc(ttl / 0.25), shown when k is odd.
  struct Case
  {
    // The four times give 3, 2, 1 and 0 half blinks left, so the decoy is shown, hidden, shown and
    // hidden again just before it goes.
    float mTimeToLive;
    bool mExpectShown;
  };
  const Case cases[] = {{0.9f, true}, {0.6f, false}, {0.26f, true}, {0.2f, false}};
  // The step is short beside a half blink of 0.25 seconds, so each case stays close to the time it
  // names.
  gFrameDeltaTime = 0.01f;
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(0.0f, 30.0f, 0.0f));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mTimeToLive);
    DecoyPowerupDecoyShip* decoy = MakeDecoy(ship, c.mTimeToLive);
    decoy->mIsFadingAway = 1;
    decoy->Tick();
    EXPECT_EQ(decoy->mInvisible == 0, c.mExpectShown);
  }
}

TEST_F(DecoyShipTest, ADecoyFadesForItsShipAHitOrItsTimeAndShowsHowItWent)
{
  struct Case
  {
    const char* mName;
    int32 mEnd;  // 0 time, 1 ship in a wormhole, 2 ship destroyed, 3 shot, 4 damaged
    int32 mExpectReason;
  };
  const Case cases[] = {
      {"its time runs short", 0, 0},
      {"its ship enters a wormhole", 1, 1},
      {"its ship is destroyed", 2, 1},
      {"a projectile hits it", 3, 2},
      {"it is damaged", 4, 2},
  };
  // The index is the reason for the end: 0 for time run out, 1 for the ship gone, 2 for a hit. The
  // array of sounds below keeps the same order.
  ZOParticleSystem* effects[3];
  for (ZOParticleSystem*& effect : effects)
    effect = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  Skirmhole* wormhole = MakeWormhole();
  gFrameDeltaTime = 0.1f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mSounds->Clear();
    // Emptied for each case, since the test later expects exactly one effect in the log.
    gParticleSpawnLog.Reset();
    SkirmishShip* ship = MakeShip(nullptr, ZCVector3(0.0f, 30.0f, 0.0f));
    // A life of 1 second equals the fade-out period, so the first tick already begins the fade.
    // The other cases get 10 seconds, so their time cannot be the cause.
    DecoyPowerupDecoyShip* decoy = MakeDecoy(ship, c.mEnd == 0 ? 1.0f : 10.0f);
    ship->mDecoyShip = decoy;
    decoy->mOnTimeExpiredEffect = effects[0];
    decoy->mOnOwnerDeathEffect = effects[1];
    decoy->mOnHitEffetct = effects[2];
    decoy->mOnTimeExpiredSound = MakeSound();
    decoy->mOnOwnerDeathSound = MakeSound();
    decoy->mOnHitSound = MakeSound();
    decoy->mHealth = 50.0f;

    if (c.mEnd == 1)
      ship->mSkirmhole = wormhole;
    if (c.mEnd == 2)
      ship->Destroy();
    if (c.mEnd == 3)
    {
      ZEEntity* shot = mUniverse->SpawnEntity(SkirmishBullet::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0),
                                              nullptr, MakeBulletTemplate());
      decoy->HandleImpact(shot, nullptr);
    }
    if (c.mEnd == 4)
    {
      decoy->TakeDamage(20.0f, nullptr);
      // Damage to a decoy takes no health: 20 off 50 would leave 30, but the hit only starts the
      // fade.
      EXPECT_EQ(decoy->mHealth, 50.0f);
    }
    // One tick is enough for every case. The impact and the damage give their reason in the call
    // itself, while the time and the state of the ship are noticed here.
    decoy->Tick();
    EXPECT_NE(decoy->mIsFadingAway, 0);
    EXPECT_EQ(decoy->mHowDidWeDie, c.mExpectReason);
    // Fading leaves at most the fade-out period.
    EXPECT_LE(decoy->mTimeToLive, 1.0f);
    // Twenty frames of 0.1 seconds are twice the longest fade, and the limit makes a decoy that
    // does not end fail the next assertion instead of looping for ever.
    for (int32 frame = 0; frame < 20 && !decoy->IsAnyFlags(EOF_IsDestroyed); ++frame)
      decoy->Tick();
    ASSERT_TRUE(decoy->IsAnyFlags(EOF_IsDestroyed));
    const int32 shown = c.mExpectReason == 0 ? 0 : c.mExpectReason;
    ASSERT_EQ(gParticleSpawnLog.GetLength(), 1);
    EXPECT_EQ(gParticleSpawnLog[0].mTemplate, effects[shown]);
    ZOObject* sounds[3] = {decoy->mOnTimeExpiredSound, decoy->mOnOwnerDeathSound, decoy->mOnHitSound};
    for (int32 i = 0; i < 3; ++i)
      EXPECT_EQ(Played(sounds[i]), i == shown ? 1u : 0u) << i;
    // A destroyed ship is left out; the ships still alive must have let go of their decoy.
    if (c.mEnd != 2)
    {
      EXPECT_EQ(ship->mDecoyShip, nullptr);
    }
  }
}

TEST_F(DecoyShipTest, FadingKeepsAShortTimeToLiveAndStartsOnce)
{
  struct Case
  {
    float mTimeToLive;
    // Fading shortens a life but does not lengthen it: 5 becomes 1, while 0.4 stays. A life of 0
    // needs its own case, as the smaller of 0 and 1 would leave the decoy without a limit and the
    // fade would not end.
    float mExpectTimeToLive;
  };
  // The fade-out period is 1 s; 0 means no life limit.
  const Case cases[] = {{0.4f, 0.4f}, {5.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  SkirmishShip* ship = MakeShip();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mTimeToLive);
    DecoyPowerupDecoyShip* decoy = MakeDecoy(ship, c.mTimeToLive);
    decoy->StartFadingOut(DecoyPowerupDecoyShip::EDE_Hit);
    EXPECT_EQ(decoy->mTimeToLive, c.mExpectTimeToLive);
    EXPECT_EQ(decoy->mHowDidWeDie, 2);
    decoy->StartFadingOut(DecoyPowerupDecoyShip::EDE_ShipGone);
    EXPECT_EQ(decoy->mHowDidWeDie, 2) << "a fading decoy keeps its first reason";
  }
}

TEST_F(DecoyShipTest, TheHostsRemovalShowsNothingAndTheShipLetsGo)
{
  SkirmishShip* ship = MakeShip();
  DecoyPowerupDecoyShip* decoy = MakeDecoy(ship);
  ship->mDecoyShip = decoy;
  decoy->mOnTimeExpiredSound = MakeSound();
  decoy->mOnTimeExpiredEffect = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  gParticleSpawnLog.Reset();
  // With this stage set before Destroy, the decoy ends without its effect or sound, although both
  // are given above. The ship's pointer to it is still cleared, so the ship does not keep a
  // destroyed decoy.
  decoy->mReplicationDestroyStage = 4;
  decoy->Destroy();
  EXPECT_EQ(ship->mDecoyShip, nullptr);
  EXPECT_EQ(gParticleSpawnLog.GetLength(), 0);
  EXPECT_EQ(Played(decoy->mOnTimeExpiredSound), 0u);
}

TEST_F(DecoyShipTest, ADecoyMirrorsItsShipThroughItsPlaneWithItsEngineAndTrail)
{
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(10.0f, 20.0f, 5.0f));
  ship->mRotation = ZCEulerRot(0, 3000, 0);
  ship->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
  ship->UpdateTransforms();
  // The speed is 50 (a 3-4-5 triangle) against an air speed of 100, so the engine pitch lies
  // half-way from 1 to 3, at 2.
  ship->mVelocity = ZCVector3(30.0f, 40.0f, 0.0f);  // half its air speed
  ship->mAirSpeed = 100.0f;
  ship->mMinEnginePitch = 1.0f;
  ship->mMaxEnginePitch = 3.0f;
  // A quarter of the way through each range of the trail light: the radius is 10 + 0.25 * 40 = 20
  // and the brightness 1 + 0.25 * 4 = 2.
  ship->mEffectsThrustAmount = 0.25f;
  ship->mTrailLightMinRadius = 10.0f;
  ship->mTrailLightMaxRadius = 50.0f;
  ship->mTrailLightMinBrightness = 1.0f;
  ship->mTrailLightMaxBrightness = 5.0f;
  ship->mEngineSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
  ship->mEngineSoundDonk->SetActive(1);
  ship->mEngineSoundDonk->mLoudness = 0.7f;

  DecoyPowerupDecoyShip* decoy = MakeDecoy(ship);
  // The recording kind of sound is used here so that the pitch the decoy sets can be read back
  // after the tick.
  ZTPitchedSoundDonk* engine = ZFCreateObjectOfClass<ZTPitchedSoundDonk>(ZUID(), decoy);
  decoy->mEngineSoundDonk = engine;
  decoy->mTrail = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), decoy);
  decoy->mTrailLight = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), decoy);
  gFrameDeltaTime = 0.01f;
  decoy->Tick();

  EXPECT_NEAR((decoy->mLocation - ZCVector3(10.0f, -20.0f, 5.0f)).GetLength(), 0.0f, 0.01f);
  const ZCVector3 shipForward = ship->GetForwardDirection();
  const ZCVector3 mirrored(shipForward.mX, -shipForward.mY, shipForward.mZ);
  EXPECT_NEAR((decoy->GetForwardDirection() - mirrored).GetLength(), 0.0f, 0.001f);
  EXPECT_EQ(decoy->mScale.mX, 2.0f);
  EXPECT_NE(decoy->mEngineSoundDonk->IsActive(), 0);
  EXPECT_FLOAT_EQ(decoy->mEngineSoundDonk->GetLoudness(), 0.7f);
  EXPECT_FLOAT_EQ(engine->mLastPitch, 2.0f);
  const ZCVector4 thrust = ParticleParam(decoy->mTrail, u"thrustAmount");
  EXPECT_EQ(thrust.mX, 0.25f);
  EXPECT_EQ(thrust.mW, 0.25f);
  EXPECT_FLOAT_EQ(decoy->mTrailLight->mRadius, 20.0f);
  EXPECT_FLOAT_EQ(decoy->mTrailLight->mBrightness, 2.0f);
  // A decoy can cross its own ship near the mirror plane, so the two must not block each other.
  EXPECT_FALSE(decoy->ShouldCollideWith(ship->mMainDonk, 0));
}

TEST_F(DecoyShipTest, AClientsCopyTakesOnItsShipsLookOrNothingWithoutIt)
{
  SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0.0f, 30.0f, 0.0f));
  ship->mScale = ZCVector3(3.0f, 3.0f, 3.0f);
  ship->UpdateTransforms();
  ZOBoxDonk* body = ZFCreateObjectOfClass<ZOBoxDonk>(ZUID(), ship);
  ship->AddVisibleDonk(body);
  ship->mMainDonk = body;
  ship->mEngineSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
  ship->AddVisibleDonk(ship->mEngineSoundDonk);
  ship->mNavMeshTracker.mShouldTrack = 1;

  DecoyPowerupDecoyShip* decoy = MakeDecoy(ship);
  // A visible part the decoy has before the copy arrives; the copied main donk must still end up
  // first in the list.
  ZOBoxDonk* own = ZFCreateObjectOfClass<ZOBoxDonk>(ZUID(), decoy);
  decoy->AddVisibleDonk(own);
  DecoyPowerupDecoyShip* orphan = MakeDecoy(nullptr);
  // Both decoys are spawned before the role changes; from here on the machine acts as a client
  // that was told of them.
  SetRole(ENPT_Client);
  decoy->HandleClientReceivedReplication();
  EXPECT_EQ(ship->mDecoyShip, decoy);
  EXPECT_EQ(decoy->mAvatar, ship->mAvatar);
  EXPECT_EQ(decoy->mScale.mX, 3.0f);
  ASSERT_NE(decoy->mMainDonk, nullptr);
  // The body is a copy: another object of the same class, with the decoy as its owner. Sharing the
  // ship's own donk would tie one part to two entities.
  EXPECT_NE(decoy->mMainDonk, body);
  EXPECT_EQ(decoy->mMainDonk->mClass, body->mClass);
  EXPECT_EQ(decoy->mMainDonk->mOwner, decoy);
  EXPECT_EQ(decoy->mVisibleDonks[0], decoy->mMainDonk);
  ASSERT_NE(decoy->mEngineSoundDonk, nullptr);
  EXPECT_NE(decoy->mEngineSoundDonk, ship->mEngineSoundDonk);
  EXPECT_EQ(decoy->mTrail, nullptr) << "the ship has no trail to copy";
  EXPECT_NE(decoy->mNavMeshTracker.mShouldTrack, 0);
  // The tracking setting is taken from the ship, but the tracker must follow the decoy itself; a
  // plain copy of it would still name the ship.
  EXPECT_EQ(decoy->mNavMeshTracker.mEntityBeingTracked, decoy);

  // Told of a ship this machine does not have, it sets nothing up.
  orphan->HandleClientReceivedReplication();
  EXPECT_EQ(orphan->mMainDonk, nullptr);
  EXPECT_EQ(orphan->mAvatar, nullptr);
  EXPECT_TRUE(orphan->mVisibleDonks.IsEmpty());
}
}  // namespace
