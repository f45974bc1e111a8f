// The skirmish side of becoming the host: a new bot coordinator, every effect template ended on
// every ship, each ship's powerup level handed out again from the last ladder that lists it, the
// level's members in full to every connection, the local pilot's ship choice cleared, and one
// bot asked for when one fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/world/Sectors.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GambitPowerups.h"

// A depot with the game's per-ship ladders, as the common pickup template holds them.
#define ZTLADDERDEPOT_MEMBERS(X) \
  X(Member, ZUArray<ObjectsUsedForShips>, mShipsForObjects, ZREFL_RECORD(ObjectsUsedForShips), 0x0)

class ZTLadderDepot : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZTLADDERDEPOT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTLadderDepot)
};
ZREFL_DEFINE_CLASS(ZTLadderDepot, ZTLADDERDEPOT_MEMBERS)

// An effect that writes down on which ship it ended.
#define ZTENDINGEFFECT_MEMBERS(X)

class ZTEndingEffect : public SkirmishGambitPowerupEffect
{
public:
  void OnExpired(ZEEntity* inOwner) override { sEndedOn.push_back(inOwner); }
  static std::vector<ZEEntity*> sEndedOn;
  ZREFL_REFLECTED_CLASS(ZTEndingEffect)
};
ZREFL_DEFINE_CLASS(ZTEndingEffect, ZTENDINGEFFECT_MEMBERS)
std::vector<ZEEntity*> ZTEndingEffect::sEndedOn;

namespace
{
class HostHandOverTest : public ZTShipWorldTest
{
protected:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTLadderDepot>(u"ZTLadderDepot", ZEEntity::sClass);
    RegisterTestClass<ZTEndingEffect>(u"ZTEndingEffect", SkirmishGambitPowerupEffect::sClass);
    ZTEndingEffect::sEndedOn.clear();
    mShipTemplate = static_cast<ZEEntity*>(
        ZFCreateObject(SkirmishShip::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    mShipTemplate->SetFlags(EOF_IsTemplate);
    mDepot = static_cast<ZTLadderDepot*>(
        ZFCreateObject(ZTLadderDepot::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    mDepot->SetFlags(EOF_IsTemplate);
    mSkirmish->mCommonPickupTemplate = mDepot;
    mSkirmish->mGameStage = 1;
    // Full: no bot is asked for unless a case makes room.
    mSkirmish->mPublicSlots = 0;
    mSkirmish->mPrivateSlots = 0;
  }

  // A ladder for inTemplates of inCount objects named <inPrefix>0, <inPrefix>1, ...
  void AddLadder(ZEEntity* inTemplate, const char16_t* inPrefix, int32 inCount)
  {
    ObjectsUsedForShips ladder;
    if (inTemplate)
      ladder.mTemplatesWhoUseTheseObjects.Append(inTemplate);
    for (int32 i = 0; i < inCount; ++i)
    {
      std::u16string name = inPrefix;
      name += char16_t(u'0' + i);
      ladder.mDispensedObjects.Append(ItemTemplate<ZOInventoryObject>(name.c_str()));
    }
    mDepot->mShipsForObjects.Append(ladder);
  }

  // A ship of mShipTemplate flown by a skirmish avatar at powerup level inLevel.
  SkirmishShip* LevelledShip(int32 inLevel)
  {
    SkirmishShip* ship = MakeShip();
    ship->mTemplate = mShipTemplate;
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = 1;
    avatar->mPowerupCount = inLevel;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    mUniverse->mAvatars.Append(avatar);
    return ship;
  }

  ZEEntity* mShipTemplate = nullptr;
  ZTLadderDepot* mDepot = nullptr;
};

TEST_F(HostHandOverTest, EachShipGetsTheFirstObjectsOfItsLevelFromTheLastLadderListingIt)
{
  struct Case
  {
    const char* mName;
    int32 mLevel;
    int32 mLadderLength;
    int32 mExpectedHeld;
  };
  const Case cases[] = {
      {"level 3, ladder of four", 3, 4, 3},
      {"level 3, ladder of two", 3, 2, 2},
      {"level 0", 0, 4, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mUniverse->mAvatars.Reset();
    mDepot->mShipsForObjects.Clear();
    ZEEntity* otherTemplate =
        static_cast<ZEEntity*>(ZFCreateObject(SkirmishShip::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    // An earlier ladder of the same template loses to the later one; another template's
    // ladder after it is not this ship's.
    AddLadder(mShipTemplate, u"Old", 4);
    AddLadder(mShipTemplate, u"Lv", c.mLadderLength);
    AddLadder(otherTemplate, u"Other", 4);
    SkirmishShip* ship = LevelledShip(c.mLevel);
    SetRole(ENPT_Host);

    mSkirmish->HandleBecameHost();

    int32 held = 0;
    for (int32 i = 0; i < 4; ++i)
    {
      const std::u16string name = u"Lv" + std::u16string(1, char16_t(u'0' + i));
      EXPECT_EQ(Held(ship, name.c_str()), i < c.mExpectedHeld ? 1 : 0) << i;
      held += Held(ship, name.c_str());
      EXPECT_EQ(Held(ship, (u"Old" + std::u16string(1, char16_t(u'0' + i))).c_str()), 0);
      EXPECT_EQ(Held(ship, (u"Other" + std::u16string(1, char16_t(u'0' + i))).c_str()), 0);
    }
    EXPECT_EQ(held, c.mExpectedHeld);
  }
}

TEST_F(HostHandOverTest, EveryEffectTemplateEndsOnEveryShipButTheClassesOwn)
{
  ZTEndingEffect* first = ItemTemplate<ZTEndingEffect>(u"First");
  ZTEndingEffect* second = ItemTemplate<ZTEndingEffect>(u"Second");
  // An effect someone holds is no template and is left to run out by itself.
  ZTEndingEffect* held = static_cast<ZTEndingEffect*>(
      ZFCreateObject(ZTEndingEffect::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
  (void)first;
  (void)second;
  (void)held;
  SkirmishShip* a = LevelledShip(0);
  SkirmishShip* b = LevelledShip(0);
  // A pilot between lives has no ship to clean.
  LevelledShip(0)->mAvatar->mMainEntity = nullptr;
  SetRole(ENPT_Host);

  mSkirmish->HandleBecameHost();

  EXPECT_EQ(ZTEndingEffect::sEndedOn, (std::vector<ZEEntity*>{a, a, b, b}));
}

// The menu of the game's stage: a game not started shows the pregame menu, whose routine starts
// the game at once when the rules name none; a running game shows nothing; an ended one keeps
// its end.
TEST_F(HostHandOverTest, TheStageOfTheGameChoosesTheMenu)
{
  const struct
  {
    int32 mStage;
    int32 mExpectedStage;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}};
  SetRole(ENPT_Host);
  for (const auto& c : cases)
  {
    mSkirmish->mGameStage = c.mStage;
    mReplications.Clear();
    mSkirmish->HandleBecameHost();
    EXPECT_EQ(mSkirmish->mGameStage, c.mExpectedStage) << c.mStage;
    const std::vector<std::u16string> replicated = mReplications.MembersOf(mSkirmish);
    EXPECT_EQ(std::count(replicated.begin(), replicated.end(), u"mGameStage"), c.mStage == 0 ? 1 : 0) << c.mStage;
  }
}

TEST_F(HostHandOverTest, TheNewHostTakesOverTheBotsAndPushesTheLevelToEveryConnection)
{
  SetRole(ENPT_Host);
  std::vector<ZTSessionPeer*> peers = {ConnectPeer(), ConnectPeer()};
  ASSERT_GE(mUniverse->mSectors.GetLength(), 2);
  ZOSector* level = mUniverse->mSectors[1];
  level->mEntities.Reset();
  ZEEntity* entity = Replicated(
      static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(),
                                            ZO_NO_TEMPLATE, nullptr, 0)),
      90);
  level->mEntities.Append(entity);
  for (ZTSessionPeer* peer : peers)
    ASSERT_NE(OpenPeerChannel(peer, 90), nullptr);
  ZOAvatar* pilot = AddLocalPlayer(0, SkirmishLocalHumanBrain::sClass);
  auto* brain = static_cast<SkirmishLocalHumanBrain*>(BrainOf(pilot));
  brain->mDesiredShipTemplate = mShipTemplate;
  // Room for one more player: one bot is asked for.
  mSkirmish->mPublicSlots = 4;
  mSkirmish->mMasterBrain = nullptr;
  const int32 addsBefore = SkirmishAIMasterBrain::sAddBotCalls;

  mSkirmish->HandleBecameHost();
  StepFrames(4);

  EXPECT_NE(mSkirmish->mMasterBrain, nullptr);
  EXPECT_EQ(brain->mDesiredShipTemplate, nullptr);
  EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, addsBefore + 1);
  for (ZTSessionPeer* peer : peers)
    EXPECT_FALSE(Received(peer, 90).empty());
}
}  // namespace
