// The game's depots: the random depot's candidates and bot filter, who may take from a depot and
// who receives when a decoy touches it, its use budget, the planned depot's heal, recharge and
// ladder, its movement message, and the hand-over right after a special powerup is used on a
// random depot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/GameDepots.h"

namespace
{
// Checks what a depot does when a ship touches it, mostly by calling HandleImpact directly and
// then reading the ship's items, health and energy and the depot's own state. A depot's list ties
// objects to a kind of ship, and a ship matches when its template is that same kind. For bots and
// decoys a brain is attached to the ship's avatar, and its state, approved lists and launching
// avatar steer what is given and to whom. Candidate collection and the bot filter are also tested
// on their own, and the movement message is written by one depot and delivered to another. Role
// and bot difficulty outlive a single case, so tests that change them set them back.
class GameDepotTest : public ZTShipWorldTest
{
protected:
  ZOInventoryObject* Template(const char16_t* inName) { return ItemTemplate<ZOInventoryObject>(inName); }

  // A common item that stacks up to inLimit.
  ZOInventoryObject* Common(const char16_t* inName, int32 inLimit)
  {
    ZOInventoryObject* item = Template(inName);
    // With a limit of 1, a ship holding one such item is full, which is how the tests make an
    // object unavailable.
    item->mIsStackable = 1;
    item->mMaxStackSize = inLimit;
    return item;
  }

  // A template standing for one kind of ship, as the depots' lists name them.
  ZEEntity* Kind()
  {
    // Each call makes a new object, so a Kind() written inline matches no ship made with another
    // kind.
    ZEEntity* kind = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    kind->SetFlags(EOF_IsTemplate);
    return kind;
  }

  // A living ship of inKind that may grab pickups.
  SkirmishShip* ShipOf(ZEEntity* inKind, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakeShip(inClass);
    // This is the link to the depots' lists: the ship is offered what is listed for inKind. A null
    // inClass leaves the choice of ship class to MakeShip.
    ship->mTemplate = inKind;
    ship->mCanGrabPickups = 1;
    return ship;
  }

  // An active depot that respawns after 10 s without limit.
  template <class T>
  T* MakeDepot()
  {
    // The place does not matter, since the tests hand the ship to the depot themselves instead of
    // flying it there.
    T* depot = static_cast<T*>(
        mUniverse->SpawnEntity(T::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    depot->mIsActive = 1;
    depot->mEverRespawns = 1;
    depot->mRespawnTime = 10.0f;
    return depot;
  }

  // Adds one entry for a single kind. Calling it again for the same kind adds a second entry and
  // does not extend the first, which the candidate test relies on. The order of inObjects is kept;
  // for a planned depot it is the order of the ladder.
  static void List(ZUArray<ObjectsUsedForShips>& ioList, ZEEntity* inKind, std::vector<ZOInventoryObject*> inObjects)
  {
    ObjectsUsedForShips entry;
    entry.mTemplatesWhoUseTheseObjects.Append(inKind);
    for (ZOInventoryObject* object : inObjects)
      entry.mDispensedObjects.Append(object);
    ioList.Append(entry);
  }

  // A bot brain of this machine in AI state inState flying for inAvatar.
  SkirmishLocalAIBrain* AttachBotBrain(ZOAvatar* inAvatar, int32 inState)
  {
    SkirmishLocalAIBrain* brain = ZFCreateObjectOfClass<SkirmishLocalAIBrain>(ZUID(), inAvatar);
    brain->mAvatar = inAvatar;
    brain->mCurrentState = inState;
    // Avatar and brain must point at each other, and the avatar must not count as human. The cast
    // picks the brain's interface base, which is what mBrain holds. Tying the avatar to a ship is
    // left to the caller.
    inAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    inAvatar->mIsHumanControlled = 0;
    return brain;
  }

  // inShip takes inPowerup and holds it as its special powerup.
  static void HoldSpecial(SkirmishShip* inShip, SkirmishGambitPowerup* inPowerup)
  {
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(inShip->mInventory.AddItem(inPowerup, 1), nullptr);
    // Adding the item is not enough: it counts as the special powerup only once active slot 3
    // points at it.
    inShip->mInventory.SetActiveItemIndex(inShip->mInventory.FindIndexByName(inPowerup->mName), 3);
  }
};

TEST_F(GameDepotTest, TheBotFilterKeepsOnlyWhatTheDifficultyApproves)
{
  ZOInventoryObject* flux = Template(u"Flux");
  ZOInventoryObject* candy = Template(u"Candy");
  ZOInventoryObject* cloak = Template(u"Cloak");
  // Difficulty 0 approves flux and cloak; difficulty 1 approves nothing.
  ZUArray<ZCInventoryObjectsAllowedByDifficulty> approved;
  approved.Append(ZCInventoryObjectsAllowedByDifficulty());
  approved[0].mAcceptablePowerups.Append(flux);
  approved[0].mAcceptablePowerups.Append(cloak);
  approved.Append(ZCInventoryObjectsAllowedByDifficulty());

  struct Case
  {
    const char* mName;
    int32 mDifficulty;
    std::vector<ZOInventoryObject*> mExpect;
  };
  // An empty entry and a missing one mean opposite things. Difficulty 1 has an entry that approves
  // nothing, so the list is emptied, while 2 and -1 lie outside the table and leave it untouched.
  // Difficulty 0 drops both candies and keeps flux, cloak, flux.
  const Case cases[] = {
      {"approved kept in order, each listing", 0, {flux, cloak, flux}},
      {"an entry approving nothing drops all", 1, {}},
      {"no entry for the difficulty: everything stays", 2, {flux, candy, cloak, flux, candy}},
      {"a negative difficulty has no entry", -1, {flux, candy, cloak, flux, candy}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZUArray<ZOInventoryObject*> candidates;
    // Flux and candy are there twice on purpose: a filter that merged repeats or stopped at the
    // first match would give a different list.
    for (ZOInventoryObject* item : {flux, candy, cloak, flux, candy})
      candidates.Append(item);
    ZFFilterCandidatesForBot(candidates, approved, c.mDifficulty);
    std::vector<ZOInventoryObject*> left(candidates.GetBasePtr(), candidates.GetBasePtr() + candidates.GetLength());
    EXPECT_EQ(left, c.mExpect);
  }
}

TEST_F(GameDepotTest, RandomCandidatesCountEachListingOfTheToucherKind)
{
  ZEEntity* kind = Kind();
  ZOInventoryObject* flux = Common(u"Flux", 1);
  SkirmishGambitPowerup* cloak = ItemTemplate<SkirmishGambitPowerup>(u"Cloak");
  SkirmishGambitPowerup* storm = ItemTemplate<SkirmishGambitPowerup>(u"Storm");
  struct Case
  {
    const char* mName;
    bool mListAgain;
    bool mListForOtherKindOnly;
    bool mHoldFlux;
    bool mHoldSpecial;
    std::vector<ZOInventoryObject*> mExpect;
  };
  // Flux is a common item with a limit of 1, cloak and storm are special powerups. Holding one
  // flux rules out flux only; holding storm rules out cloak, although it is another powerup,
  // because both need the one special slot. Two listings give flux, cloak, flux, cloak, unmerged.
  const Case cases[] = {
      {"nothing held", false, false, false, false, {flux, cloak}},
      {"a second listing counts again", true, false, false, false, {flux, cloak, flux, cloak}},
      {"a common object at its stack limit", false, false, true, false, {cloak}},
      {"the special slot taken", false, false, false, true, {flux}},
      {"listed for another kind only", false, true, false, false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishRandomInventoryObjectDepot* depot = MakeDepot<SkirmishRandomInventoryObjectDepot>();
    List(depot->mShipsForObjects, c.mListForOtherKindOnly ? Kind() : kind, {flux, cloak});
    if (c.mListAgain)
      List(depot->mShipsForObjects, kind, {flux, cloak});
    SkirmishShip* ship = ShipOf(kind);
    if (c.mHoldFlux)
      ship->mInventory.AddItem(flux, 1);
    if (c.mHoldSpecial)
      HoldSpecial(ship, storm);
    ZUArray<ZOInventoryObject*> candidates;
    // The kind that selects the entries is passed apart from the ship whose inventory is checked.
    // Here both belong to the same ship; with a decoy they can differ.
    depot->CollectCandidates(kind, ship, candidates);
    std::vector<ZOInventoryObject*> got(candidates.GetBasePtr(), candidates.GetBasePtr() + candidates.GetLength());
    EXPECT_EQ(got, c.mExpect);
  }
}

TEST_F(GameDepotTest, OnlyALivingShipThatMayGrabTakesFromAnActiveDepotOnTheAuthority)
{
  ZEEntity* kind = Kind();
  ZOInventoryObject* flux = Common(u"Flux", 1);
  struct Case
  {
    const char* mName;
    ENetPlayType mRole;
    ZOClass* mShipClass;
    std::function<void(SkirmishShip*, SkirmishRandomInventoryObjectDepot*)> mPrepare;
    bool mTaken;
  };
  const auto none = [](SkirmishShip*, SkirmishRandomInventoryObjectDepot*) {};
  // In the last case the only listed object is one the ship already holds to its limit. Nothing
  // can be given, so the depot must stay active and not be used up for nothing.
  const Case cases[] = {
      {"a fighter on the host", ENPT_Host, nullptr, none, true},
      {"single player", ENPT_SinglePlayer, nullptr, none, true},
      {"a client decides nothing", ENPT_Client, nullptr, none, false},
      {"an inactive depot", ENPT_SinglePlayer, nullptr,
       [](SkirmishShip*, SkirmishRandomInventoryObjectDepot* d) { d->mIsActive = 0; }, false},
      {"a dead ship", ENPT_SinglePlayer, nullptr, [](SkirmishShip* s, SkirmishRandomInventoryObjectDepot*) { s->mHealth = 0.0f; },
       false},
      {"a ship that may not grab", ENPT_SinglePlayer, nullptr,
       [](SkirmishShip* s, SkirmishRandomInventoryObjectDepot*) { s->mCanGrabPickups = 0; }, false},
      {"an escape pod", ENPT_SinglePlayer, EscapePod::sClass, none, false},
      {"every object at its limit", ENPT_SinglePlayer, nullptr,
       [flux](SkirmishShip* s, SkirmishRandomInventoryObjectDepot*) { s->mInventory.AddItem(flux, 1); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Depot and ship are built and prepared in single player, so the role under test applies to
    // HandleImpact alone.
    SetRole(ENPT_SinglePlayer);
    SkirmishRandomInventoryObjectDepot* depot = MakeDepot<SkirmishRandomInventoryObjectDepot>();
    List(depot->mShipsForObjects, kind, {flux});
    SkirmishShip* ship = ShipOf(kind, c.mShipClass);
    c.mPrepare(ship, depot);
    // One case already holds a flux before the touch, so the check looks at the gain and not at
    // the count.
    const int32 heldBefore = Held(ship, u"Flux");
    // The inactive case starts at 0, so a refusal is checked as "unchanged" and not as "still
    // active".
    const ZPBool activeBefore = depot->mIsActive;
    SetRole(c.mRole);
    depot->HandleImpact(ship, nullptr);
    SetRole(ENPT_SinglePlayer);
    EXPECT_EQ(Held(ship, u"Flux") - heldBefore, c.mTaken ? 1 : 0);
    EXPECT_EQ(depot->mIsActive, c.mTaken ? 0 : activeBefore);
    // Only a successful take stamps the time of use; a refused touch leaves it at 0.
    EXPECT_EQ(depot->mLastTimeUsed, c.mTaken ? 100.0f : 0.0f);
  }
}

// A random depot hands a bot only what its brain approves at the game's bot difficulty; a
// difficulty its brain has no list for, a decoy and a human pilot take from the whole list.
TEST_F(GameDepotTest, ARandomDepotHandsABotOnlyWhatItsDifficultyApproves)
{
  ZEEntity* kind = Kind();
  ZOInventoryObject* approved = Common(u"Approved", 1);
  ZOInventoryObject* flux = Common(u"Flux", 1);
  struct Case
  {
    const char* mName;
    int32 mBotState;  // < 0: a human pilot
    int32 mDifficulty;
    int32 mTaken;
  };
  // The depot offers only flux, which the brain's single list for difficulty 0 does not approve. A
  // bot there gets nothing and the depot stays active. At difficulty 1 the brain has no list, so
  // flux stays in. The decoy has the same list but is not held to it.
  const Case cases[] = {{"a bot at a listed difficulty", 2, 0, 0},
                        {"a bot at a difficulty without a list", 2, 1, 1},
                        {"a decoy", 5, 0, 1},
                        {"a human", -1, 0, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishRandomInventoryObjectDepot* depot = MakeDepot<SkirmishRandomInventoryObjectDepot>();
    List(depot->mShipsForObjects, kind, {flux});
    SkirmishShip* ship = ShipOf(kind);
    ZOAvatar* avatar = MakeAvatar(c.mBotState < 0);
    ship->mAvatar = avatar;
    if (c.mBotState >= 0)
    {
      SkirmishLocalAIBrain* brain = AttachBotBrain(avatar, c.mBotState);
      ZCInventoryObjectsAllowedByDifficulty allowed;
      allowed.mAcceptablePowerups.Append(approved);
      // One entry is appended, at index 0, so difficulty 0 is the only listed one.
      brain->mApprovedPowerupsByDifficulty.Append(allowed);
    }
    // The difficulty is read from the game, not from the brain, so it has to be set before the
    // touch and put back after the loop.
    mSkirmish->mBotDifficulty = c.mDifficulty;
    depot->HandleImpact(ship, nullptr);
    EXPECT_EQ(Held(ship, u"Flux"), c.mTaken);
    EXPECT_EQ(depot->mIsActive, c.mTaken ? 0 : 1);
  }
  mSkirmish->mBotDifficulty = 0;
}

// A decoy collects for the player who launched it while that player's ship lives, is no escape
// pod and may grab pickups (for the planned depot it must also still stand); the choice still
// follows the decoy's own kind of ship. Otherwise the decoy itself receives.
TEST_F(GameDepotTest, ADecoyCollectsForThePlayerWhoLaunchedIt)
{
  ZEEntity* decoyKind = Kind();
  ZOInventoryObject* flux = Common(u"Flux", 1);
  struct Case
  {
    const char* mName;
    bool mPlanned;
    bool mLaunched;
    std::function<void(SkirmishShip*)> mPrepareOwner;
    ZOClass* mOwnerClass;
    bool mOwnerReceives;
  };
  const auto none = [](SkirmishShip*) {};
  const Case cases[] = {
      {"random: the owner", false, true, none, nullptr, true},
      {"random: nobody launched it", false, false, none, nullptr, false},
      {"random: the owner is dead", false, true, [](SkirmishShip* s) { s->mHealth = 0.0f; }, nullptr, false},
      {"random: the owner may not grab", false, true, [](SkirmishShip* s) { s->mCanGrabPickups = 0; }, nullptr, false},
      {"random: the owner flies a pod", false, true, none, EscapePod::sClass, false},
      {"planned: the owner", true, true, none, nullptr, true},
      {"planned: the owner's ship is going", true, true, [](SkirmishShip* s) { s->SetFlags(EOF_IsDestroyed); }, nullptr,
       false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The owner flies a kind that the depot does not list. When it still receives flux, the choice
    // must have followed the decoy's kind.
    SkirmishShip* owner = ShipOf(Kind(), c.mOwnerClass);
    owner->mAvatar = MakeAvatar(true);
    // The avatar's main entity leads from the launching player to the ship that is to receive, so
    // both avatars are linked in both directions.
    owner->mAvatar->mMainEntity = owner;
    owner->mHealth = 50.0f;
    // This runs after the health is set to 50, since one case sets it to 0 and must not be
    // overwritten.
    c.mPrepareOwner(owner);
    SkirmishShip* decoy = ShipOf(decoyKind);
    decoy->mAvatar = MakeAvatar(false);
    decoy->mAvatar->mMainEntity = decoy;
    decoy->mHealth = 50.0f;
    // State 5 is what makes this bot a decoy; the launching avatar below is then what decides
    // whether there is an owner to collect for.
    SkirmishLocalAIBrain* brain = AttachBotBrain(decoy->mAvatar, 5);
    brain->mAvatarWhoSpawnedUsIfDecoy = c.mLaunched ? owner->mAvatar : nullptr;
    const float ownerHealth = owner->mHealth;
    if (c.mPlanned)
    {
      SkirmishPlannedInventoryObjectDepot* depot = MakeDepot<SkirmishPlannedInventoryObjectDepot>();
      // A quarter of the full 100 is 25, so whoever receives goes from 50 to 75 and the other
      // keeps its health. Checking both ships rules out healing the two at once.
      depot->mPercentHealthToGive = 0.25f;
      depot->HandleImpact(decoy, nullptr);
      EXPECT_FLOAT_EQ(owner->mHealth, c.mOwnerReceives ? 75.0f : ownerHealth);
      EXPECT_FLOAT_EQ(decoy->mHealth, c.mOwnerReceives ? 50.0f : 75.0f);
    }
    else
    {
      SkirmishRandomInventoryObjectDepot* depot = MakeDepot<SkirmishRandomInventoryObjectDepot>();
      List(depot->mShipsForObjects, decoyKind, {flux});
      depot->HandleImpact(decoy, nullptr);
      EXPECT_EQ(Held(owner, u"Flux"), c.mOwnerReceives ? 1 : 0);
      EXPECT_EQ(Held(decoy, u"Flux"), c.mOwnerReceives ? 0 : 1);
    }
  }
}

TEST_F(GameDepotTest, EachUseSpendsOneRespawnAndTheLastEndsTheDepot)
{
  ZEEntity* kind = Kind();
  struct Case
  {
    const char* mName;
    ZPBool mEverRespawns;
    int32 mMaxRespawnCount;
    int32 mCurRespawnCount;
    bool mEnds;
    int32 mCountAfter;
  };
  // A maximum of 0 means no limit, so 5 simply becomes 6. With a maximum of 3, a use at count 2
  // spends the last respawn and the depot stays; the next use, at 3, ends it and the count does
  // not grow. A depot that never respawns ends at its first use.
  const Case cases[] = {
      {"no limit", 1, 0, 5, false, 6},
      {"below the limit", 1, 3, 2, false, 3},
      {"at the limit", 1, 3, 3, true, 3},
      {"never respawns", 0, 0, 0, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishPlannedInventoryObjectDepot* depot = MakeDepot<SkirmishPlannedInventoryObjectDepot>();
    depot->mEverRespawns = c.mEverRespawns;
    depot->mMaxRespawnCount = c.mMaxRespawnCount;
    depot->mCurRespawnCount = c.mCurRespawnCount;
    // Nothing is listed for this ship, yet the touch still counts as a use of a planned depot.
    depot->HandleImpact(ShipOf(kind), nullptr);
    EXPECT_FALSE(depot->mIsActive);
    // The depot is not destroyed inside the touch. It gets a tiny time to live and goes shortly
    // after, while 0 leaves it without a set end.
    EXPECT_EQ(depot->mTimeToLive, c.mEnds ? 0.001f : 0.0f);
    EXPECT_EQ(depot->mCurRespawnCount, c.mCountAfter);
  }
}

TEST_F(GameDepotTest, PlannedDepotHealsRechargesAndGivesTheNextStepOfTheLadder)
{
  ZEEntity* kind = Kind();
  ZOInventoryObject* first = Common(u"Level1", 8);
  ZOInventoryObject* second = Common(u"Level2", 8);
  struct Case
  {
    const char* mName;
    bool mHasAvatar;
    int32 mLevel;
    float mHealth;
    float mEnergy;
    float mHealthAfter;
    float mEnergyAfter;
    int32 mFirst;
    int32 mSecond;
  };
  // The pilot's powerup count is the index of the step: 0 gives Level1, 1 gives Level2, and 2 lies
  // past the end. Heal and recharge add 25 and 50 and stop at 100: health 50 becomes 75 and energy
  // 10 becomes 60, but 90 + 25 and 70 + 50 both end at 100.
  const Case cases[] = {
      {"no permanent powerup: step 0", true, 0, 50.0f, 10.0f, 75.0f, 60.0f, 1, 0},
      {"one held: step 1", true, 1, 90.0f, 70.0f, 100.0f, 100.0f, 0, 1},
      {"past the ladder: heal and recharge only", true, 2, 90.0f, 10.0f, 100.0f, 60.0f, 0, 0},
      {"no pilot: heal and recharge only", false, 0, 90.0f, 10.0f, 100.0f, 60.0f, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishPlannedInventoryObjectDepot* depot = MakeDepot<SkirmishPlannedInventoryObjectDepot>();
    depot->mPercentHealthToGive = 0.25f;
    depot->mPercentEnergyToGive = 0.5f;
    List(depot->mShipsForObjects, kind, {first, second});
    // This entry is for another kind. If the kind were ignored, its objects would join the ladder,
    // and the pilot at level 2 would be given Level2 where nothing is expected.
    List(depot->mShipsForObjects, Kind(), {second, second});
    SkirmishShip* ship = ShipOf(kind);
    ship->mHealth = c.mHealth;
    ship->mEnergy = c.mEnergy;
    if (c.mHasAvatar)
    {
      // The plain avatar will not do here, as the ladder is read from the skirmish avatar's
      // mPowerupCount.
      SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
      avatar->mPowerupCount = c.mLevel;
      ship->mAvatar = avatar;
    }
    depot->HandleImpact(ship, nullptr);
    EXPECT_FLOAT_EQ(ship->mHealth, c.mHealthAfter);
    EXPECT_FLOAT_EQ(ship->mEnergy, c.mEnergyAfter);
    EXPECT_EQ(Held(ship, u"Level1"), c.mFirst);
    EXPECT_EQ(Held(ship, u"Level2"), c.mSecond);
    EXPECT_FALSE(depot->mIsActive);
  }
}

TEST_F(GameDepotTest, PlannedDepotMovementMessageRoundTrip)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    const char* mName;
    ZCVector3 mVelocity;
    uint16 mHeading;
    uint16 mSpeed;
    ZCVector3 mReadBack;
  };
  // Speed travels in steps of 1/255: 200 * 255 = 51000 and 100 * 255 = 25500. The 16-bit top,
  // 65535, reads back as 257, so 300 arrives slower than it was sent. The heading divides a full
  // turn into 65536 parts, so -y, three quarters of a turn, is 0xC000.
  const Case cases[] = {
      {"speed 200 along x", ZCVector3(200.0f, 0.0f, 0.0f), 0, 51000, ZCVector3(200.0f, 0.0f, 0.0f)},
      {"speed 100 toward -y", ZCVector3(0.0f, -100.0f, 0.0f), 0xC000, 25500, ZCVector3(0.0f, -100.0f, 0.0f)},
      {"256 or faster goes at the top", ZCVector3(300.0f, 0.0f, 0.0f), 0, 65535,
       ZCVector3(65535.0f / 255.0f, 0.0f, 0.0f)},
      {"not finite goes as still", ZCVector3(nan, 1.0f, 0.0f), 0, 0, ZCVector3(0.0f, 0.0f, 0.0f)},
  };
  // The message is one that a client takes from its host, so the receiving side has to be a
  // client.
  SetRole(ENPT_Client);
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  ConnectHostAndStranger(fromHost, fromStranger);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishPlannedInventoryObjectDepot* sender = MakeDepot<SkirmishPlannedInventoryObjectDepot>();
    sender->mLocation = ZCVector3(12.5f, -40.0f, 3.0f);
    sender->mVelocity = c.mVelocity;
    ZUPacketOutputStream packet(64);
    sender->WriteDepotMovement(packet);
    // One byte of kind, four each for x and y, and two each for heading and speed make 13. The
    // height is not sent.
    ASSERT_EQ(packet.GetSize(), 13u);
    const uint8* bytes = packet.GetData();
    EXPECT_EQ(bytes[0], PKT_TYPE_ENTITY_MOVEMENT);
    // The 16-bit fields are put together low byte first, heading at 9 and speed at 11.
    EXPECT_EQ(static_cast<uint16>(bytes[9] | (bytes[10] << 8)), c.mHeading);
    EXPECT_EQ(static_cast<uint16>(bytes[11] | (bytes[12] << 8)), c.mSpeed);

    SkirmishPlannedInventoryObjectDepot* receiver = MakeDepot<SkirmishPlannedInventoryObjectDepot>();
    receiver->mLocation = ZCVector3(0.0f, 0.0f, 7.0f);
    const ZTBytes message(bytes, bytes + packet.GetSize());
    // The counter runs on across cases, so only the difference from here is compared.
    const uint32 bad = BadPackets();
    // The stranger delivers first, while the receiver is still at its start, so an accepted
    // message would show in its location. The same bytes from the host then go through without
    // raising the counter, which proves that the sender was the reason for the refusal.
    DeliverDirect(receiver, fromStranger, message);
    EXPECT_EQ(BadPackets() - bad, 1u);
    EXPECT_EQ(receiver->mLocation.mX, 0.0f);
    DeliverDirect(receiver, fromHost, message);
    EXPECT_EQ(BadPackets() - bad, 1u);
    EXPECT_EQ(receiver->mLocation.mX, 12.5f);
    EXPECT_EQ(receiver->mLocation.mY, -40.0f);
    // The receiver keeps its own height of 7 although the sender was at 3, because the message
    // carries only x and y.
    EXPECT_EQ(receiver->mLocation.mZ, 7.0f);
    // The velocity is rebuilt from heading and speed, so its parts carry rounding errors and are
    // compared with a tolerance.
    EXPECT_NEAR(receiver->mVelocity.mX, c.mReadBack.mX, 1e-3f);
    EXPECT_NEAR(receiver->mVelocity.mY, c.mReadBack.mY, 1e-3f);
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(GameDepotTest, ShortOrNotFiniteDepotMovementIsRefusedWhole)
{
  SetRole(ENPT_Client);
  ZUNetConnection* fromHost = nullptr;
  ZUNetConnection* fromStranger = nullptr;
  ConnectHostAndStranger(fromHost, fromStranger);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case
  {
    const char* mName;
    size_t mLength;
    float mX;
  };
  // Twelve bytes lack only the high byte of the speed, one byte leaves just the kind, and the last
  // case has its full length but an infinite x.
  const Case cases[] = {{"one byte short", 12, 1.0f}, {"kind byte only", 1, 1.0f}, {"x not finite", 13, inf}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishPlannedInventoryObjectDepot* depot = MakeDepot<SkirmishPlannedInventoryObjectDepot>();
    depot->mLocation = ZCVector3(5.0f, 5.0f, 5.0f);
    // The start values differ from those in the message. The 12-byte message still holds a valid x
    // and y, so a reader that stored fields as it went would have moved the depot to 1, 2 before
    // noticing the missing end.
    depot->mVelocity = ZCVector3(1.0f, 2.0f, 3.0f);
    ZUPacketOutputStream packet(64);
    uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
    float x = c.mX;
    float y = 2.0f;
    uint16 heading = 0x4000;
    uint16 speed = 255;
    packet.SerializeByte(kind).SerializeFloat(x).SerializeFloat(y).Serialize16Bits(heading).Serialize16Bits(speed);
    ZTBytes message(packet.GetData(), packet.GetData() + packet.GetSize());
    // The message is written in full and then cut, so the bytes that remain are the same as in a
    // valid one.
    message.resize(c.mLength);
    const uint32 bad = BadPackets();
    DeliverDirect(depot, fromHost, message);
    EXPECT_EQ(BadPackets() - bad, 1u);
    EXPECT_EQ(depot->mLocation, ZCVector3(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(depot->mVelocity, ZCVector3(1.0f, 2.0f, 3.0f));
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(GameDepotTest, UsingTheHeldPowerupOnARandomDepotTakesTheNextAtOnce)
{
  ZEEntity* kind = Kind();
  SkirmishGambitPowerup* storm = ItemTemplate<SkirmishGambitPowerup>(u"Storm");
  SkirmishGambitPowerup* cloak = ItemTemplate<SkirmishGambitPowerup>(u"Cloak");
  struct Case
  {
    const char* mName;
    bool mDying;
    bool mRandomDepot;
    bool mTakesCloak;
  };
  const Case cases[] = {
      {"on a random depot", false, true, true},
      {"on a planned depot", false, false, false},
      {"while dying", true, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    SkirmishAvatarLogic* logic =
        ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    // The avatar refers to its logic through two fields, and both have to name the same object.
    avatar->mSkirmishAvatarLogic = logic;
    SkirmishShip* ship = ShipOf(kind);
    ship->mAvatar = avatar;
    avatar->mMainEntity = ship;
    // Storm may be used even while dying, so it is gone in every case. The dying case thus tests
    // the refused hand-over and not a refused use.
    storm->mCanUseWhileDieing = 1;
    HoldSpecial(ship, storm);
    ship->mIsInDeathSequence = c.mDying ? 1 : 0;
    ZEBaseInventoryObjectDepot* depot = nullptr;
    if (c.mRandomDepot)
    {
      SkirmishRandomInventoryObjectDepot* random = MakeDepot<SkirmishRandomInventoryObjectDepot>();
      List(random->mShipsForObjects, kind, {cloak});
      depot = random;
    }
    else
    {
      SkirmishPlannedInventoryObjectDepot* planned = MakeDepot<SkirmishPlannedInventoryObjectDepot>();
      // The planned depot lists the same cloak for the same kind, so only the type of depot can
      // explain why it is not handed over.
      List(planned->mShipsForObjects, kind, {cloak});
      depot = planned;
    }
    // The contact is entered by hand and HandleImpact is not called. Any cloak taken must come
    // from UseCurrentPowerup looking at what the ship is touching.
    ship->mCollidingEntities.Append(depot);
    logic->UseCurrentPowerup();
    // The depot was listed by hand, so it is also taken off by hand before the next case.
    ship->mCollidingEntities.Clear();
    EXPECT_EQ(Held(ship, u"Storm"), 0);
    // Storm has to leave the special slot first; while it is still held, the cloak would be no
    // candidate. A hand-over tried before the use was finished would find nothing to give.
    EXPECT_EQ(Held(ship, u"Cloak"), c.mTakesCloak ? 1 : 0);
    EXPECT_EQ(depot->mIsActive, c.mTakesCloak ? 0 : 1);
  }
}
}  // namespace
