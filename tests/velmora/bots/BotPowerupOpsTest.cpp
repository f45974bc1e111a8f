// The powerup operations in a flying bot's state machine: which depot is noticed, whether the
// ship holds a (named) powerup, when each kind is used (ranges strict, the first matching rule
// deciding, the torpedo's line to its target swept through a scripted world), the plain use and
// the current powerup's name as a script value. Powerups here note their use instead of acting.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Octree.h"
#include "engine/world/InventoryDepot.h"
#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotPowerupOps.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/rules/DeployedPowerups.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/UmbriteTorpedoDecoy.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// The list is shared by the noting classes below and the tests. As a static inside a function it
// is made on the first call and outlives each test, so SetUp has to empty it or uses would carry
// over.
std::vector<std::u16string>& UsedPowerups()
{
  static std::vector<std::u16string> sUsed;
  return sUsed;
}
}  // namespace

// Powerups of each kind the use decision tells apart, noting their use by name.
#define ZT_NOTING_POWERUP(Class, Base)                                                   \
  class Class : public Base                                                              \
  {                                                                                      \
  public:                                                                                \
    void Use(ZEEntity*) override { UsedPowerups().push_back(mName.GetCString()); }       \
    ZREFL_REFLECTED_CLASS(Class)                                                         \
  };
#define ZTNOTINGPOWERUP_MEMBERS(X)
#define ZTNOTINGSTORM_MEMBERS(X)
#define ZTNOTINGDECOY_MEMBERS(X)
#define ZTNOTINGTORPEDOES_MEMBERS(X)
// The base matters as much as the name: storms, decoys and torpedoes are told apart by class, so a
// ZTNotingDecoy named Cloak must follow the decoy's rule. ZTNotingPowerup covers the kinds that
// differ by name alone.
ZT_NOTING_POWERUP(ZTNotingPowerup, SkirmishGambitPowerup)
ZT_NOTING_POWERUP(ZTNotingStorm, AstralStormPowerup)
ZT_NOTING_POWERUP(ZTNotingDecoy, DecoyPowerup)
ZT_NOTING_POWERUP(ZTNotingTorpedoes, FlarionTorpedoPowerup)
ZREFL_DEFINE_CLASS(ZTNotingPowerup, ZTNOTINGPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZTNotingStorm, ZTNOTINGSTORM_MEMBERS)
ZREFL_DEFINE_CLASS(ZTNotingDecoy, ZTNOTINGDECOY_MEMBERS)
ZREFL_DEFINE_CLASS(ZTNotingTorpedoes, ZTNOTINGTORPEDOES_MEMBERS)

namespace
{
// A world of scripted sweeps: a sweep ending at a listed point is blocked by that point's donk;
// every other sweep is clear. Notes each sweep.
class ZTBlockedLines : public ZISweepOverride
{
public:
  struct Call
  {
    ZCVector3 mStart;
    ZCVector3 mEnd;
    float mRadius;
    uint32 mFlags;
    ZOVisibleDonk* mMainDonk;
  };
  // Returns true when blocked. The call is noted before the lookup, so blocked sweeps are counted
  // too.
  bool Sweep(int32, ZCSweepInfo& ioSweep, uint32 inFlags) override
  {
    const ZCVector3 end = ioSweep.mCurLocation + ioSweep.mDeltaMove;
    mSweeps.push_back({ioSweep.mCurLocation, end, ioSweep.mRadius, inFlags, ioSweep.mMainDonk});
    // Cleared first, so that a clear sweep leaves no hit behind from whatever ioSweep held before.
    ioSweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
    // The end is a sum of floats and may be off by a rounding step, hence the tolerant comparison.
    // When two blockers share a point, the one listed first is reported.
    for (const auto& blocker : mBlockers)
      if (blocker.first.IsAlmostEqual(end))
      {
        ZCHitRecord hit = {};
        // The hit lies halfway along: a sweep from the origin to (20, 0, 0) reports 0.5 and the
        // location (10, 0, 0).
        hit.mTParam = 0.5f;
        hit.mHitDonk = blocker.second;
        hit.mLocation = ioSweep.mCurLocation + ioSweep.mDeltaMove * 0.5f;
        ioSweep.mFirstMovementBlockingHit = hit;
        return true;
      }
    return false;
  }
  std::vector<std::pair<ZCVector3, ZOVisibleDonk*>> mBlockers;
  std::vector<Call> mSweeps;
};

class BotPowerupOpsTest : public ZTBotOpTest
{
protected:
  void SetUp() override
  {
    ZTBotOpTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so without this check the
    // lines below could run on a half-built fixture and use pointers it did not set.
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTNotingPowerup>(u"ZTNotingPowerup", SkirmishGambitPowerup::sClass);
    RegisterTestClass<ZTNotingStorm>(u"ZTNotingStorm", AstralStormPowerup::sClass);
    RegisterTestClass<ZTNotingDecoy>(u"ZTNotingDecoy", DecoyPowerup::sClass);
    RegisterTestClass<ZTNotingTorpedoes>(u"ZTNotingTorpedoes", FlarionTorpedoPowerup::sClass);
    UsedPowerups().clear();
    mSkirmish->mBotDifficulty = 0;
    // With a maximum of 100, the health values in the tests read as percentages: 49 is below half,
    // 50 is not.
    mShip->mMaxHealth = 100.0f;
    mShip->mHealth = 100.0f;
  }
  void TearDown() override
  {
    // The override is a static pointer, and the tests point it at an object on their own stack. It
    // must be reset, or a later sweep would go through a world that no longer exists.
    ZUDynOctreeNode::sSweepOverride = nullptr;
    ZTBotOpTest::TearDown();
  }

  // mShip holds inPowerup (a template) as its special powerup, in place of any other.
  template <class T>
  T* Hold(T* inPowerup)
  {
    // Emptied first, so a powerup left over from an earlier case cannot stay in the slot. The new
    // item is then found by its name and made active in slot 3, the slot that Drop and the tests
    // read.
    Drop();
    ZOInventoryObject* added = mShip->mInventory.AddItem(inPowerup, 1);
    EXPECT_NE(added, nullptr);
    mShip->mInventory.SetActiveItemIndex(mShip->mInventory.FindIndexByName(inPowerup->mName), 3);
    return static_cast<T*>(mShip->mInventory.GetActiveItem(3));
  }
  void Drop()
  {
    // Takes one away per round and asks again, so a stack of several is used up too and the loop
    // ends once the slot reads empty. Calling it with nothing held is fine.
    while (ZOInventoryObject* held = mShip->mInventory.GetActiveItem(3))
      mShip->mInventory.RemoveItem(held, 1);
  }

  // An enemy of inClass at inLocation among mBot's spotted enemies.
  ZEEntity* Enemy(const ZCVector3& inLocation, ZOClass* inClass = nullptr)
  {
    // Without a class the enemy is a SkirmishShip, so callers may cast it to set mIsCloaked. With
    // a class it is whatever was asked for, and that cast holds only if the class is a ship.
    ZEEntity* enemy = inClass ? mUniverse->SpawnEntity(inClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr)
                              : MakeShip(SkirmishShip::sClass, inLocation);
    // Appended at the end, so the order of the calls is the order in which the operation meets the
    // enemies.
    mSpotter->mSpottedEnemies.Append(enemy);
    return enemy;
  }

  // A donk owned by inOwner (none when null) that a scripted sweep can report.
  ZOVisibleDonk* DonkOf(ZEEntity* inOwner, float inHalfSize = 1.0f)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSkirmish);
    // The torpedo rule looks at who owns the struck donk, so the owner decides whether a blocker
    // stops the shot. A null owner does stop it.
    donk->mOwner = inOwner;
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), inHalfSize);
    return donk;
  }

  // A torpedo template flying inSpeed for inLife seconds, its main donk of half size inHalfSize.
  FlarionTorpedoBullet* TorpedoTemplate(float inSpeed, float inLife, float inHalfSize)
  {
    FlarionTorpedoBullet* torpedo = static_cast<FlarionTorpedoBullet*>(
        ZFCreateObject(FlarionTorpedoBullet::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    torpedo->SetFlags(EOF_IsTemplate);
    // Speed times life is the distance the torpedo can fly, which the use decision scales by
    // difficulty: 20 x 5 = 100, of which 40 count at difficulty 0.
    torpedo->mSpeed = inSpeed;
    torpedo->mTimeToLive = inLife;
    torpedo->mMainDonk = DonkOf(torpedo, inHalfSize);
    return torpedo;
  }

  // True once a use was noted since the list was last cleared, so a test must clear it before each
  // step it wants to judge alone.
  bool Used() const { return !UsedPowerups().empty(); }

  ZOStrudelOperation* UseIfAbleOp() { return MakeOp<ZOSOSkirmishShipUsePowerupIfAble>(); }
};

// One operation runs through the whole table. Cases on both sides of a limit pin the strict
// comparison: with a range of 20, an enemy at 19.9 sets the powerup off and one at 20 does not.
TEST_F(BotPowerupOpsTest, UseIfAbleFollowsTheFirstMatchingRule)
{
  // Picks the class of the held powerup separately from its name. This lets the table name a storm
  // or a decoy Cloak and show that the class is asked first: with no enemy near, neither goes off.
  enum Kind
  {
    kPlain,
    kStorm,
    kDecoy
  };
  struct Case
  {
    const char* mName;
    Kind mKind;
    const char16_t* mPowerupName;
    float mHealth;          // of 100
    float mEnemyDistance;   // < 0: no enemy
    bool mCloakedEnemy;
    int32 mDifficulty;
    // Read for kStorm alone. The reach is this times the factor for the difficulty, such as 100 x
    // 0.5 = 50 at difficulty 1.
    float mStormRadius;
    bool mUsed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"cloak at once, no enemy", kPlain, u"Cloak", 100.0f, -1.0f, false, 0, 0.0f, true},
      {"mine at once, no enemy", kPlain, u"DisguisedProximityMine", 100.0f, -1.0f, false, 0, 0.0f, true},
      {"names are exact (case)", kPlain, u"cloak", 100.0f, 1.0f, false, 0, 0.0f, false},
      {"an unknown powerup never", kPlain, u"Shield", 10.0f, 1.0f, false, 0, 0.0f, false},
      {"invincibility at exactly half health", kPlain, u"Invincibility", 50.0f, 10.0f, false, 0, 0.0f, false},
      {"invincibility below half, enemy near", kPlain, u"Invincibility", 49.0f, 39.9f, false, 0, 0.0f, true},
      {"invincibility below half, enemy at 40", kPlain, u"Invincibility", 49.0f, 40.0f, false, 0, 0.0f, false},
      {"invincibility below half, no enemy", kPlain, u"Invincibility", 49.0f, -1.0f, false, 0, 0.0f, false},
      {"warp at exactly half health", kPlain, u"WarpSpeed", 50.0f, 10.0f, false, 0, 0.0f, false},
      {"warp below half, enemy near", kPlain, u"WarpSpeed", 20.0f, 39.9f, false, 0, 0.0f, true},
      {"flux, enemy at 20", kPlain, u"EnergyFlux", 100.0f, 20.0f, false, 0, 0.0f, false},
      {"flux, enemy inside 20", kPlain, u"EnergyFlux", 100.0f, 19.9f, false, 0, 0.0f, true},
      {"overdrive, enemy inside 20", kPlain, u"WeaponOverdrive", 100.0f, 19.9f, false, 0, 0.0f, true},
      {"overdrive, cloaked enemy near", kPlain, u"WeaponOverdrive", 100.0f, 5.0f, true, 0, 0.0f, false},
      {"decoy, enemy inside 20", kDecoy, u"Decoy", 100.0f, 19.9f, false, 0, 0.0f, true},
      {"decoy, enemy at 20", kDecoy, u"Decoy", 100.0f, 20.0f, false, 0, 0.0f, false},
      {"a decoy named Cloak is a decoy", kDecoy, u"Cloak", 100.0f, -1.0f, false, 0, 0.0f, false},
      {"storm, difficulty 0 (0.7)", kStorm, u"Storm", 100.0f, 69.9f, false, 0, 100.0f, true},
      {"storm, difficulty 0 at the range", kStorm, u"Storm", 100.0f, 70.0f, false, 0, 100.0f, false},
      {"storm, difficulty 1 (0.5)", kStorm, u"Storm", 100.0f, 49.9f, false, 1, 100.0f, true},
      {"storm, difficulty 1 beyond", kStorm, u"Storm", 100.0f, 50.1f, false, 1, 100.0f, false},
      {"storm, difficulty 2 (0.4)", kStorm, u"Storm", 100.0f, 39.9f, false, 2, 100.0f, true},
      {"storm, difficulty 2 beyond", kStorm, u"Storm", 100.0f, 40.1f, false, 2, 100.0f, false},
      {"storm, difficulty 9 (0.4)", kStorm, u"Storm", 100.0f, 40.1f, false, 9, 100.0f, false},
      {"storm, difficulty -1 (0.4)", kStorm, u"Storm", 100.0f, 39.9f, false, -1, 100.0f, true},
      {"a storm named Cloak is a storm", kStorm, u"Cloak", 100.0f, -1.0f, false, 0, 100.0f, false},
      {"storm with a negative radius", kStorm, u"Storm", 100.0f, 0.0f, false, 0, -100.0f, false},
      {"storm with a radius not a number", kStorm, u"Storm", 100.0f, 0.0f, false, 0, nan, false},
  };
  ZOStrudelOperation* op = UseIfAbleOp();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mSpotter->mSpottedEnemies.Clear();
    // A null entry stands first in each case's list, so the search must step over it to reach the
    // real enemy.
    mSpotter->mSpottedEnemies.Append(nullptr);
    mSkirmish->mBotDifficulty = c.mDifficulty;
    mShip->mHealth = c.mHealth;
    // Zero is a real distance. The storm of radius -100 relies on it: its reach is -70 and 0 is
    // not below that, though 0 would be below the reach squared, 4900, if only squares were
    // compared.
    if (c.mEnemyDistance >= 0.0f)
    {
      SkirmishShip* enemy = static_cast<SkirmishShip*>(Enemy(ZCVector3(0.0f, c.mEnemyDistance, 0.0f)));
      enemy->mIsCloaked = c.mCloakedEnemy ? 1 : 0;
    }
    switch (c.mKind)
    {
      case kPlain: Hold(ItemTemplate<ZTNotingPowerup>(c.mPowerupName)); break;
      case kStorm:
      {
        ZTNotingStorm* storm = ItemTemplate<ZTNotingStorm>(c.mPowerupName);
        storm->mRadiusToDamage = c.mStormRadius;
        Hold(storm);
        break;
      }
      case kDecoy: Hold(ItemTemplate<ZTNotingDecoy>(c.mPowerupName)); break;
    }
    UsedPowerups().clear();
    // The operation fires no output to tell of its choice, so the result is read from the noted
    // uses and from the inventory.
    EXPECT_TRUE(Fire(op).None());
    EXPECT_EQ(Used(), c.mUsed);
    // A use goes through the avatar logic: the powerup left the inventory.
    EXPECT_EQ(mShip->mInventory.GetActiveItem(3) == nullptr, c.mUsed);
    if (c.mUsed)
    {
      EXPECT_EQ(UsedPowerups()[0], c.mPowerupName);
    }
  }
}

TEST_F(BotPowerupOpsTest, UseIfAbleCountsEnemiesThatAreThere)
{
  // At full health an enemy inside 20 is enough for EnergyFlux, so the ships at 1 and 2 would set
  // it off if they were counted.
  Hold(ItemTemplate<ZTNotingPowerup>(u"EnergyFlux"));
  // Destroyed and cloaked enemies are not there; a spotted entity that is no ship cannot cloak.
  SkirmishShip* destroyed = static_cast<SkirmishShip*>(Enemy(ZCVector3(1.0f, 0.0f, 0.0f)));
  destroyed->SetFlags(EOF_IsDestroyed);
  SkirmishShip* cloaked = static_cast<SkirmishShip*>(Enemy(ZCVector3(2.0f, 0.0f, 0.0f)));
  cloaked->mIsCloaked = 1;
  ZOStrudelOperation* op = UseIfAbleOp();
  Fire(op);
  EXPECT_FALSE(Used());
  Enemy(ZCVector3(0.0f, 0.0f, 15.0f), ZEEntity::sClass);
  Fire(op);
  EXPECT_TRUE(Used());
  // From here the ship counts again, at distance 1. The next firing therefore has an enemy in
  // range and does nothing for want of a powerup alone, the flux having been used up.
  destroyed->ClearFlags(EOF_IsDestroyed);

  // Nothing held, nothing to do; without a spotter only the powerups used at once go off.
  UsedPowerups().clear();
  Fire(op);
  EXPECT_FALSE(Used());
  DropComponent(ZOAICSpotter::sClass);
  // Overdrive needs a near enemy, and without the spotter there is no list to find one in. Cloak,
  // held next, asks for none.
  Hold(ItemTemplate<ZTNotingPowerup>(u"WeaponOverdrive"));
  ZTFiring firing = Fire(op);
  // A missing spotter is no error for this operation, unlike for
  // ZOSOSkirmishShipGetSpottedPowerup, which logs a missing-component line.
  EXPECT_TRUE(firing.mLog.empty());
  EXPECT_FALSE(Used());
  Hold(ItemTemplate<ZTNotingPowerup>(u"Cloak"));
  Fire(op);
  EXPECT_TRUE(Used());

  // Between ships nothing happens.
  UsedPowerups().clear();
  Hold(ItemTemplate<ZTNotingPowerup>(u"Cloak"));
  // Hold works through mShip and comes before this. The ship still exists with Cloak in its slot;
  // just the avatar's link to it is cut.
  mBot->mAvatar->mMainEntity = nullptr;
  Fire(op);
  EXPECT_FALSE(Used());
  EXPECT_TRUE(Fatals().empty());
}

// Enemies are tried in spotted order, and a blocked line moves the search on to the next enemy
// instead of ending it.
TEST_F(BotPowerupOpsTest, TorpedoesGoToTheFirstEnemyWithAClearLine)
{
  ZTBlockedLines world;
  ZUDynOctreeNode::sSweepOverride = &world;
  ZTNotingTorpedoes* torpedoes = ItemTemplate<ZTNotingTorpedoes>(u"Torpedoes");
  // Reach at difficulty 0: 10 x 10 x 0.4 = 40.
  torpedoes->mTorpedoTemplate = TorpedoTemplate(10.0f, 10.0f, 2.0f);
  // Taken from the donk and not worked out here, so the sweep must be as thick as the torpedo's
  // own bounding sphere, whatever that comes to for this box.
  const float radius = torpedoes->mTorpedoTemplate->mMainDonk->GetBoundingSphereRadius();
  ZOStrudelOperation* op = UseIfAbleOp();

  // The nearest enemy in reach is behind a rock; the second one is clear.
  ZEEntity* rock = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(10.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                          nullptr, nullptr);
  Enemy(ZCVector3(20.0f, 0.0f, 0.0f));
  Enemy(ZCVector3(0.0f, 30.0f, 0.0f));
  // Keyed by the enemy's location, since that is where the sweep ends. The rock's own position
  // plays no part in the lookup.
  world.mBlockers.push_back({ZCVector3(20.0f, 0.0f, 0.0f), DonkOf(rock)});
  Hold(torpedoes);
  Fire(op);
  EXPECT_TRUE(Used());
  // Fatal, because mSweeps[1] is read below. The first sweep goes to the enemy at 20 and is
  // blocked, the second goes to the one at 30 and decides.
  ASSERT_EQ(world.mSweeps.size(), 2u);
  for (const ZTBlockedLines::Call& sweep : world.mSweeps)
  {
    EXPECT_TRUE(sweep.mStart.IsAlmostEqual(mShip->mLocation));
    EXPECT_FLOAT_EQ(sweep.mRadius, radius);
    EXPECT_EQ(sweep.mFlags, 0x21u);
    EXPECT_EQ(sweep.mMainDonk, mShip->mMainDonk);
  }
  EXPECT_TRUE(world.mSweeps[1].mEnd.IsAlmostEqual(ZCVector3(0.0f, 30.0f, 0.0f)));

  // Only the rock's enemy: nothing.
  mSpotter->mSpottedEnemies.RemoveAt(1);
  world.mSweeps.clear();
  UsedPowerups().clear();
  // Held again, since the first use took the torpedoes out of the inventory.
  Hold(torpedoes);
  Fire(op);
  EXPECT_FALSE(Used());
  EXPECT_EQ(world.mSweeps.size(), 1u);
}

// The enemy at 25 is within the reach of 10 x 10 x 0.4 = 40, so the owner of the blocking donk is
// the one thing that changes between the cases.
TEST_F(BotPowerupOpsTest, TorpedoesMayHitWhatIsWorthHitting)
{
  ZTBlockedLines world;
  ZUDynOctreeNode::sSweepOverride = &world;
  struct Case
  {
    const char* mName;
    ZOClass* mBlockerClass;  // null: a donk without an owner
    bool mUsed;
  };
  const Case cases[] = {
      {"another ship in the way", SkirmishShip::sClass, true},
      {"a turret in the way", SkirmishTurret::sClass, true},
      {"an assault target in the way", SkirmishAssaultTargetEntity::sClass, true},
      {"scenery in the way", ZEEntity::sClass, false},
      {"an ownerless donk in the way", nullptr, false},
  };
  ZTNotingTorpedoes* torpedoes = ItemTemplate<ZTNotingTorpedoes>(u"Torpedoes");
  torpedoes->mTorpedoTemplate = TorpedoTemplate(10.0f, 10.0f, 1.0f);
  Enemy(ZCVector3(0.0f, 0.0f, 25.0f));
  ZOStrudelOperation* op = UseIfAbleOp();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Created without being given a place: the scripted sweep reports it by the enemy's location,
    // and the cases differ in its class alone.
    ZEEntity* blocker =
        c.mBlockerClass ? static_cast<ZEEntity*>(ZFCreateObject(c.mBlockerClass, ZUID(), mSkirmish, nullptr, nullptr, 0))
                        : nullptr;
    // Assigned, not appended. The first match wins, so a blocker left from the case before would
    // hide this one.
    world.mBlockers = {{ZCVector3(0.0f, 0.0f, 25.0f), DonkOf(blocker)}};
    UsedPowerups().clear();
    Hold(torpedoes);
    Fire(op);
    EXPECT_EQ(Used(), c.mUsed);
  }
}

TEST_F(BotPowerupOpsTest, TorpedoReachShrinksWithDifficulty)
{
  ZTBlockedLines world;
  ZUDynOctreeNode::sSweepOverride = &world;
  struct Case
  {
    int32 mDifficulty;
    float mDistance;
    bool mUsed;
  };
  // Reach: 100 x 0.4, 0.3, 0.2.
  const Case cases[] = {
      // 0.3 in single precision makes a reach a hair above 30.
      {0, 39.9f, true}, {0, 40.0f, false}, {1, 29.9f, true}, {1, 30.1f, false},
      {2, 19.9f, true}, {2, 20.0f, false}, {5, 19.9f, true}, {5, 20.5f, false},
  };
  ZTNotingTorpedoes* torpedoes = ItemTemplate<ZTNotingTorpedoes>(u"Torpedoes");
  // 20 x 5 gives the same 100 as the 10 x 10 of the tests above, so it is the product that counts
  // and not either number by itself.
  torpedoes->mTorpedoTemplate = TorpedoTemplate(20.0f, 5.0f, 1.0f);
  ZOStrudelOperation* op = UseIfAbleOp();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.mDifficulty << " at " << c.mDistance);
    mSpotter->mSpottedEnemies.Clear();
    Enemy(ZCVector3(c.mDistance, 0.0f, 0.0f));
    mSkirmish->mBotDifficulty = c.mDifficulty;
    world.mSweeps.clear();
    UsedPowerups().clear();
    Hold(torpedoes);
    Fire(op);
    EXPECT_EQ(Used(), c.mUsed);
    // The range is checked before the line. At difficulty 0 an enemy at 40 already fails 40 < 40,
    // so a sweep toward it would show here as 1 where 0 is expected.
    EXPECT_EQ(world.mSweeps.size(), c.mUsed ? 1u : 0u) << "no sweep toward an enemy out of reach";
  }

  // Without a torpedo template there is no reach: nothing is swept or used.
  torpedoes->mTorpedoTemplate = nullptr;
  // An enemy at 1 lies within each of the reaches above, which leaves the missing template as the
  // sole reason for staying idle.
  mSpotter->mSpottedEnemies.Clear();
  Enemy(ZCVector3(1.0f, 0.0f, 0.0f));
  world.mSweeps.clear();
  UsedPowerups().clear();
  Hold(torpedoes);
  Fire(op);
  EXPECT_FALSE(Used());
  EXPECT_TRUE(world.mSweeps.empty());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(BotPowerupOpsTest, HasPowerupComparesTheNameWhenOneIsGiven)
{
  struct Case
  {
    const char* mName;
    const char16_t* mHeld;  // null: nothing held
    // Whether the operation has a PowerupName pin linked to a variable. No pin and an empty string
    // mean the same: any held powerup will do.
    bool mLinked;
    const char16_t* mAsked;
    const char16_t* mOutput;
  };
  const Case cases[] = {
      {"nothing held", nullptr, false, nullptr, u"FALSE"},
      {"nothing held, a name asked", nullptr, true, u"Cloak", u"FALSE"},
      {"any powerup, pin unlinked", u"Cloak", false, nullptr, u"TRUE"},
      {"any powerup, empty name", u"Cloak", true, u"", u"TRUE"},
      {"the same name", u"Cloak", true, u"Cloak", u"TRUE"},
      {"another case", u"Cloak", true, u"cloak", u"FALSE"},
      {"another name", u"Cloak", true, u"WarpSpeed", u"FALSE"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Needed for the cases that hold nothing, as those do not call Hold, which would do the
    // emptying.
    Drop();
    if (c.mHeld)
      Hold(ItemTemplate<ZTNotingPowerup>(c.mHeld));
    ZOStrudelOperation* op = c.mLinked
                                 ? MakeOp<ZOSOSkirmishShipHasPowerup>({{u"PowerupName", ZTPinKind::String}},
                                                                      {u"TRUE", u"FALSE"})
                                 : MakeOp<ZOSOSkirmishShipHasPowerup>({}, {u"TRUE", u"FALSE"});
    if (c.mAsked)
      SetString(u"PowerupName", c.mAsked);
    ZTFiring firing = Fire(op);
    ASSERT_EQ(firing.mOutputs.size(), 1u);
    EXPECT_EQ(firing.mOutputs[0], c.mOutput);
  }
  // Between ships nothing is answered.
  mBot->mAvatar->mMainEntity = nullptr;
  EXPECT_TRUE(Body(MakeOp<ZOSOSkirmishShipHasPowerup>({}, {u"TRUE", u"FALSE"})).None());
}

TEST_F(BotPowerupOpsTest, SpottedPowerupIsTheFirstMatchingDepot)
{
  // Builds a depot that hands out inItem. With null it dispenses nothing, yet it is still a depot
  // and counts when no name is asked for.
  auto depot = [&](const char16_t* inItem) {
    ZEInventoryObjectDepot* made = static_cast<ZEInventoryObjectDepot*>(
        ZFCreateObject(ZEInventoryObjectDepot::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    made->mDispensedObject = inItem ? ItemTemplate<ZTNotingPowerup>(inItem) : nullptr;
    return made;
  };
  ZEEntity* wormhole = MakeSkirmhole();
  ZEInventoryObjectDepot* empty = depot(nullptr);
  ZEInventoryObjectDepot* lower = depot(u"cloak");
  ZEInventoryObjectDepot* gone = depot(u"Cloak");
  gone->SetFlags(EOF_IsDestroyed);
  ZEInventoryObjectDepot* cloak = depot(u"Cloak");
  ZEInventoryObjectDepot* warp = depot(u"WarpSpeed");
  // The order is what is tested. Asked for Cloak, the search passes the null, the wormhole, the
  // empty depot, the lower-case one and the destroyed one before it stops at cloak. Asked for no
  // name, it stops at empty, the third entry.
  for (ZEEntity* entity : {static_cast<ZEEntity*>(nullptr), wormhole, static_cast<ZEEntity*>(empty),
                           static_cast<ZEEntity*>(lower), static_cast<ZEEntity*>(gone),
                           static_cast<ZEEntity*>(cloak), static_cast<ZEEntity*>(warp)})
    mSpotter->mSpottedEOI.Append(entity);

  // The out pin is linked to an object and an integer variable: a match writes the object, no
  // match the integer 0.
  auto op = [&](bool inNamed) {
    ZOStrudelOperation* made = MakeOp<ZOSOSkirmishShipGetSpottedPowerup>(
        {{u"SpottedPowerUpObj", ZTPinKind::Object}, {u"Scratch", ZTPinKind::Int, u"SpottedInt"}});
    if (inNamed)
      LinkPin(made, {u"PowerUpToCheckStr", ZTPinKind::String});
    ZCEditNetworkVariableIO* out = made->FindVariableIO(ZUID(u"SpottedPowerUpObj", 1));
    ZCEditNetworkVariableIO* scratch = made->FindVariableIO(ZUID(u"Scratch", 1));
    // Adds the Scratch pin's variable to the out pin, so that one pin feeds an object and an
    // integer variable at once.
    out->mConnections.Append(scratch->mConnections[0]);
    return made;
  };
  struct Case
  {
    const char* mName;
    bool mNamed;
    const char16_t* mAsked;
    ZEEntity* mExpected;  // null: the integer 0
  };
  const Case cases[] = {
      {"no name: the first depot", false, nullptr, empty},
      {"an empty name: the first depot", true, u"", empty},
      {"Cloak: exact case, destroyed skipped", true, u"Cloak", cloak},
      {"WarpSpeed", true, u"WarpSpeed", warp},
      {"nothing hands it out", true, u"Invincibility", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Both values are markers that tell a written variable from an untouched one. A match replaces
    // the ship and leaves 77; no match leaves the ship and turns 77 into 0.
    Env()->SetObject(ZUID(u"SpottedPowerUpObj", 1), mShip);
    Env()->SetInt(ZUID(u"SpottedInt", 1), 77);
    if (c.mAsked)
      SetString(u"PowerUpToCheckStr", c.mAsked);
    EXPECT_TRUE(Fire(op(c.mNamed)).None());
    EXPECT_EQ(GetObject(u"SpottedPowerUpObj"), c.mExpected ? c.mExpected : static_cast<ZEEntity*>(mShip));
    EXPECT_EQ(GetInt(u"SpottedInt"), c.mExpected ? 77 : 0);
  }
  gone->ClearFlags(EOF_IsDestroyed);

  // Without a linked out pin nothing is written.
  ZOStrudelOperation* unlinked = MakeOp<ZOSOSkirmishShipGetSpottedPowerup>();
  Env()->SetObject(ZUID(u"SpottedPowerUpObj", 1), mShip);
  Fire(unlinked);
  EXPECT_EQ(GetObject(u"SpottedPowerUpObj"), mShip);

  // Without a spotter: the missing-component line, nothing written.
  DropComponent(ZOAICSpotter::sClass);
  // This operation has its out pin linked, so nothing but the missing spotter keeps the variable
  // from being written.
  ZTFiring firing = Fire(op(false));
  ASSERT_EQ(firing.mLog.size(), 1u);
  EXPECT_EQ(firing.mLog[0], MissingComponentLine(u"ZOSOSkirmishShipGetSpottedPowerup", u"ZOAICSpotter"));
  EXPECT_EQ(GetObject(u"SpottedPowerUpObj"), mShip);
}

TEST_F(BotPowerupOpsTest, UseCurrentPowerupAndItsName)
{
  ZOSVGetCurrentPowerupName* nameVariable = static_cast<ZOSVGetCurrentPowerupName*>(
      ZFCreateObject(ZOSVGetCurrentPowerupName::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr,
                     nullptr, 0));
  auto name = [&]() {
    ZUString value;
    nameVariable->GetString(Env(), value);
    return std::u16string(value.GetCString());
  };
  EXPECT_EQ(name(), u"none");
  ZUArray<ZUString> names;
  nameVariable->AppendStrings(Env(), names);
  ASSERT_EQ(names.GetLength(), 1);
  EXPECT_EQ(std::u16string(names[0].GetCString()), u"none");

  Hold(ItemTemplate<ZTNotingPowerup>(u"Shield"));
  EXPECT_EQ(name(), u"Shield");
  // AppendStrings adds to what is there: names still has none at index 0, and the new name lands
  // at index 1.
  nameVariable->AppendStrings(Env(), names);
  ASSERT_EQ(names.GetLength(), 2);
  EXPECT_EQ(std::u16string(names[1].GetCString()), u"Shield");

  // Used whatever it is, whatever the situation.
  ZOStrudelOperation* use = MakeOp<ZOSOUseCurrentPowerup>();
  Fire(use);
  // ZOSOSkirmishShipUsePowerupIfAble leaves a Shield alone even at health 10 with an enemy at 1,
  // so its use here, with no enemy added, shows that those rules are not consulted.
  ASSERT_EQ(UsedPowerups().size(), 1u);
  EXPECT_EQ(UsedPowerups()[0], u"Shield");
  EXPECT_EQ(name(), u"none");
  // Nothing held, or no ship: nothing happens.
  Fire(use);
  mBot->mAvatar->mMainEntity = nullptr;
  EXPECT_EQ(name(), u"none");
  Fire(use);
  EXPECT_EQ(UsedPowerups().size(), 1u);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(BotPowerupOpsTest, NamesAndColours)
{
  struct Case
  {
    ZOClass* mClass;
    const char16_t* mName;
    ZCByteColor mColour;
  };
  const ZCByteColor grey{200, 200, 200, 255};
  const Case cases[] = {
      {ZOSOSkirmishShipGetSpottedPowerup::sClass, u"Get Spotted Powerup", grey},
      {ZOSOSkirmishShipHasPowerup::sClass, u"Does Ship Have A Powerup", grey},
      {ZOSOSkirmishShipUsePowerupIfAble::sClass, u"Use powerup if able", grey},
      {ZOSOUseCurrentPowerup::sClass, u"Use Current Powerup", grey},
      {ZOSVGetCurrentPowerupName::sClass, u"Get Current Powerup Name", ZCByteColor{128, 188, 255, 255}},
  };
  for (const Case& c : cases)
  {
    ZOEditNetworkNode* node = static_cast<ZOEditNetworkNode*>(
        ZFCreateObject(c.mClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ASSERT_NE(node, nullptr);
    ZUString name;
    node->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), c.mName);
    // Starts at zero in each channel, so a node that wrote no colour would fail the comparison.
    ZCByteColor colour{};
    node->GetNodeColor(colour);
    EXPECT_EQ(colour.mR, c.mColour.mR);
    EXPECT_EQ(colour.mG, c.mColour.mG);
    EXPECT_EQ(colour.mB, c.mColour.mB);
    EXPECT_EQ(colour.mA, c.mColour.mA);
  }
}
}  // namespace

namespace
{
TEST_F(BotPowerupOpsTest, HostileNumbersDecideNothingAndStopNothing)
{
  ZTBlockedLines world;
  ZUDynOctreeNode::sSweepOverride = &world;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // No distance to these three is usable: the first is not a number, the second is infinite, and
  // the square of 3e38 is beyond what a float can hold.
  Enemy(ZCVector3(nan, 0.0f, 0.0f));
  Enemy(ZCVector3(inf, -inf, 0.0f));
  Enemy(ZCVector3(3e38f, 3e38f, 3e38f));
  ZOStrudelOperation* op = UseIfAbleOp();

  // Torpedo templates of every hostile kind: none reaches an enemy nowhere.
  for (float speed : {nan, inf, -inf, -10.0f, 0.0f})
  {
    // The speeds give reaches that are not a number, infinite, negative or zero. Even the infinite
    // one takes a distance below it, and infinity is not below infinity.
    ZTNotingTorpedoes* torpedoes = ItemTemplate<ZTNotingTorpedoes>(u"Torpedoes");
    torpedoes->mTorpedoTemplate = TorpedoTemplate(speed, 10.0f, nan);
    Hold(torpedoes);
    Fire(op);
  }
  // A storm of boundless radius reaches an enemy far away, none at no place or beyond all numbers.
  ZTNotingStorm* storm = ItemTemplate<ZTNotingStorm>(u"Storm");
  storm->mRadiusToDamage = nan;
  Hold(storm);
  Fire(op);
  // Nothing has cleared the list since SetUp, so this check covers the five torpedo firings as
  // well as the storm's.
  EXPECT_FALSE(Used());
  storm->mRadiusToDamage = inf;
  Hold(storm);
  Fire(op);
  EXPECT_FALSE(Used());
  // 1e6 is far away but finite, and its square, 1e12, still fits a float, so this enemy does lie
  // below an infinite reach.
  Enemy(ZCVector3(0.0f, 1e6f, 0.0f));
  Hold(storm);
  Fire(op);
  EXPECT_TRUE(Used());
  mSpotter->mSpottedEnemies.RemoveAt(mSpotter->mSpottedEnemies.GetLength() - 1);

  // A ship at no place is near nothing.
  UsedPowerups().clear();
  mShip->mLocation = ZCVector3(nan, nan, nan);
  // A less-than with NaN is false, so neither a health below half nor a distance below the range
  // can hold. EnergyFlux goes off at full health too, which leaves the ship's location to stop it.
  mShip->mHealth = nan;
  for (const char16_t* name : {u"Invincibility", u"WarpSpeed", u"EnergyFlux"})
  {
    Hold(ItemTemplate<ZTNotingPowerup>(name));
    Fire(op);
  }
  EXPECT_FALSE(Used());
  EXPECT_TRUE(Fatals().empty());
  EXPECT_TRUE(Boxes().empty());
}
}  // namespace
