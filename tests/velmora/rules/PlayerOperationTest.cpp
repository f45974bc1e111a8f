// The script operations on one player, ship or object: faction messages and who gets them, ship
// abilities by input, the chosen ship template and the closed selection, recharge rates, the
// Morvath scenario, ship templates by name and visibility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/NetRole.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/world/Teams.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameOperations.h"
#include "velmora/rules/PlayerOperations.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishCaptureTheFlag.h"
#include "velmora/weapons/SkirmishGun.h"

// Fires strudel operations at ships, avatars, brains and game logics built in a small ship world
// and compares the members they changed. A test makes an operation with Op, links its inputs with
// Object, Var or Int, and runs it with Fire; errors the operation raises are collected as text in
// sFatal and sBoxes. SetUp gives the game logic two fresh teams, so factions 1 and 2 in the
// messages mean teams 0 and 1. Tests overwrite the selected ship index and the engine's play type,
// so TearDown puts both back before the base fixture goes.
class PlayerOperationTest : public ZTStrudelOpsTestOn<ZTShipWorldTest>
{
public:
  void SetUp() override
  {
    ZTStrudelOpsTestOn<ZTShipWorldTest>::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // lines below would run on a world that was not fully built.
    if (HasFatalFailure())
      return;
    ZTRegisterTestPilot();
    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    // Emptied first so that CreateTeams starts from nothing; the error text in
    // FactionMessageDesignerErrors names exactly two teams.
    mSkirmish->mTeams.Reset();
    mSkirmish->CreateTeams();
    mSavedShipIndex = gLastSelectedShipIndex;
  }
  void TearDown() override
  {
    gLastSelectedShipIndex = mSavedShipIndex;
    // Tests leave the engine as client or host, so the play type is reset while mEngine is still
    // in use.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    ZTStrudelOpsTestOn<ZTShipWorldTest>::TearDown();
  }

  // A member of team inTeam flown by a recording pilot (or by no brain: a bot).
  ZTTestPilotBrain* Pilot(int32 inTeam, bool inHuman = true)
  {
    ZOAvatar* avatar = MakeAvatar(inHuman);
    mSkirmish->mTeams[inTeam]->AddMember(avatar);
    // A bot yields null, so a caller passing false must ignore the result; the avatar is on its
    // team all the same.
    return inHuman ? ZTMakeTestPilot(avatar, mSpawnSector->GetAbsoluteContainer()) : nullptr;
  }

  // A ship flown by a skirmish avatar with its avatar logic.
  SkirmishShip* ShipWithAvatarLogic()
  {
    SkirmishShip* ship = MakeShip();
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    mUniverse->mAvatars.Append(avatar);
    SkirmishAvatarLogic* logic =
        ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // The links must agree in both directions: logic and avatar point at each other, and so do
    // avatar and ship. The avatar holds its logic twice, in mAvatarLogic and in
    // mSkirmishAvatarLogic, and the closed-selection test reaches it through the second, so both
    // are set to the same object.
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    avatar->mSkirmishAvatarLogic = logic;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    return ship;
  }

  // Makes a brain that flies nothing; a test that needs an avatar behind it sets mAvatar itself.
  SkirmishLocalHumanBrain* HumanBrain()
  {
    SkirmishLocalHumanBrain* brain = static_cast<SkirmishLocalHumanBrain*>(ZFCreateObject(
        SkirmishLocalHumanBrain::sClass, ZUID(u"Human", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    brain->mControllerId = 0;
    return brain;
  }

  // Drops the priorities and keeps the order, so one comparison covers both the texts and how many
  // arrived.
  static std::vector<std::u16string> Texts(ZTTestPilotBrain* inPilot)
  {
    std::vector<std::u16string> texts;
    for (const auto& [text, priority] : inPilot->Log().mFactionMessages)
      texts.push_back(text);
    return texts;
  }

  // The global's value from before the test, which the template test overwrites with numbers such
  // as -7.
  int32 mSavedShipIndex = 0;
};

// Faction 0 addresses both teams, 1 the first and 2 the second. Faction -1 reaches nobody and,
// unlike faction 3 in the next test, raises no error.
TEST_F(PlayerOperationTest, FactionMessagesReachTheirFactionsHumans)
{
  ZTTestPilotBrain* arv = Pilot(0);
  ZTTestPilotBrain* ket = Pilot(1);
  // The bot has no recording brain, so a message to team 1 also meets a member that cannot log it.
  Pilot(1, false);
  const struct
  {
    int32 mFaction;
    const char16_t* mLinkedText;  // null: "Message" unlinked
    bool mArv;
    bool mKet;
    std::u16string mText;
  } cases[] = {
      {0, nullptr, true, true, u"Fight"},
      {1, u"Go", true, false, u"Go"},
      {2, u"", false, true, u"Fight"},
      {-1, u"Go", false, false, u""},
  };
  // A linked "Go" replaces the operation's own "Fight", while a linked but empty text falls back
  // to "Fight" just as an unlinked pin does.
  for (const auto& c : cases)
  {
    // The same two pilots serve every row, so texts left from an earlier row would break the
    // whole-list comparison.
    arv->Log().mFactionMessages.clear();
    ket->Log().mFactionMessages.clear();
    ZOSOSetFactionMessage* op = Op<ZOSOSetFactionMessage>();
    op->mFaction = c.mFaction;
    op->mMessage = ZUString(u"Fight");
    op->mPriority = 3;
    // Null leaves the pin unlinked, which is a different case from linking an empty string.
    if (c.mLinkedText)
    {
      ZOSVString* text = Var<ZOSVString>(op, u"Message");
      text->mDefaultString = ZUString(c.mLinkedText);
    }
    Fire(op);
    EXPECT_EQ(Texts(arv), c.mArv ? std::vector<std::u16string>{c.mText} : std::vector<std::u16string>{}) << c.mFaction;
    EXPECT_EQ(Texts(ket), c.mKet ? std::vector<std::u16string>{c.mText} : std::vector<std::u16string>{}) << c.mFaction;
    // The first entry exists only where a message was expected.
    if (c.mArv)
    {
      EXPECT_EQ(arv->Log().mFactionMessages[0].second, 3);
    }
  }
  EXPECT_TRUE(sFatal.empty());

  // Local only reaches this machine's human pilots alone (the recording pilots are not), and may
  // run on a client.
  mEngine->mNetPlayType = ENPT_Client;
  arv->Log().mFactionMessages.clear();
  ZOSOSetFactionMessage* local = Op<ZOSOSetFactionMessage>();
  // This flag is what makes firing on a client acceptable; the next test fires on a client without
  // it and gets an error.
  local->mLocalOnly = 1;
  Fire(local);
  EXPECT_TRUE(Texts(arv).empty());
  EXPECT_TRUE(sFatal.empty());
}

// Each error is expected in both sFatal and sBoxes with the same text and in firing order, and
// neither message may reach the pilot.
TEST_F(PlayerOperationTest, FactionMessageDesignerErrors)
{
  ZTTestPilotBrain* arv = Pilot(0);
  ZOSOSetFactionMessage* tooFar = Op<ZOSOSetFactionMessage>();
  // With two teams the highest usable faction is 2, so 3 is the first one past the end.
  tooFar->mFaction = 3;
  Fire(tooFar);
  mEngine->mNetPlayType = ENPT_Client;
  Fire(Op<ZOSOSetFactionMessage>());
  const std::vector<std::u16string> expected = {u"Trying to send a message to Faction 3, but we only have 2 teams",
                                                u"Attempting to set the faction message from a client, don't do this!"};
  EXPECT_EQ(sFatal, expected);
  EXPECT_EQ(sBoxes, expected);
  EXPECT_TRUE(arv->Log().mFactionMessages.empty());
}

// Each operation writes one flag on the ship: input 1 gives the value in the table and the other
// inputs give the opposite.
TEST_F(PlayerOperationTest, ShipAbilitiesFollowTheInput)
{
  SkirmishShip* ship = MakeShip();
  struct Control
  {
    ZOStrudelOperation* mOp;
    ZPBool* mMember;
    // Firing and flying are stored as disabling flags, so input 1 sets them; the other four are
    // enabling flags, so input 1 clears them. Input 1 therefore switches the ability off in all
    // six rows.
    ZPBool mOnInputOne;
  };
  const Control controls[] = {
      {Op<ZOSOFiringControl>(), &ship->mFiringDisabled, 1},
      {Op<ZOSOBoostControl>(), &ship->mEnableBoostMode, 0},
      {Op<ZOSOFlyingControl>(), &ship->mDisableShipMovement, 1},
      {Op<ZOSOSpecialPickupControl>(), &ship->mCanGrabPickups, 0},
      {Op<ZOSOEjectControl>(), &ship->mCanEject, 0},
      {Op<ZOSOFormationControl>(), &ship->mCanJoinFormations, 0},
  };
  for (const Control& control : controls)
  {
    Object(control.mOp, u"TargetShip", ship);
    // Input 2 shows that whatever is not 1 acts like 0, and the last 1 shows that the flag can be
    // switched back.
    for (int32 input : {1, 0, 2, 1})
    {
      Fire(control.mOp, input);
      EXPECT_EQ(*control.mMember, input == 1 ? control.mOnInputOne : !control.mOnInputOne) << input;
    }
  }
  // Only the formation switch refuses to turn on (twice above).
  const std::u16string refusal = u"Formations are currently disabled, but strudel is trying to turn them on.";
  // Inputs 0 and 2 each raise the text once, which gives the two entries. The loop above still
  // expects mCanJoinFormations to be set after them.
  EXPECT_EQ(sFatal, (std::vector<std::u16string>{refusal, refusal}));
  // No ship: nothing.
  ZOSOFiringControl* aimless = Op<ZOSOFiringControl>();
  // The game logic stands where a ship is expected. Nothing is compared afterwards; the test only
  // has to get through the call.
  Object(aimless, u"TargetShip", mSkirmish);
  Fire(aimless, 1);
}

// The toggle switches a flag stand on and off; any other depot is left as it is.
TEST_F(PlayerOperationTest, TheFlagDepotToggleSwitchesOnlyFlagStands)
{
  auto* stand = static_cast<SkirmishFlagInventoryObjectDepot*>(mUniverse->SpawnEntity(
      SkirmishFlagInventoryObjectDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ASSERT_NE(stand, nullptr);
  ZOSOToggleFlagInventoryObjectDepot* op = Op<ZOSOToggleFlagInventoryObjectDepot>();
  Object(op, u"FlagDepotToToggle", stand);
  // The starting state is read instead of assumed, so the test holds whichever way a new stand
  // begins.
  const ZPBool first = stand->mIsActive;
  Fire(op);
  EXPECT_NE(stand->mIsActive, first);
  Fire(op);
  EXPECT_EQ(stand->mIsActive, first);

  auto* other = static_cast<ZEInventoryObjectDepot*>(mUniverse->SpawnEntity(
      ZEInventoryObjectDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ASSERT_NE(other, nullptr);
  const ZPBool otherState = other->mIsActive;
  // The operation that has just switched the stand twice now gets a depot of the general class, so
  // only the target differs. One fire is enough, since a toggle would show at once.
  Object(op, u"FlagDepotToToggle", other);
  Fire(op);
  EXPECT_EQ(other->mIsActive, otherState);
}

// Checks both results of choosing a template: the brain's desired ship and the global index of the
// ship shown in the selection.
TEST_F(PlayerOperationTest, TheChosenTemplateSetsTheShownShipIndex)
{
  SkirmishLocalHumanBrain* brain = HumanBrain();
  SkirmishShip* bomber = MakeShip();
  // A bomber is told apart by this flag and not by its class; the first row's plain ship comes
  // from the same MakeShip call and expects 0 instead of 1.
  bomber->mIsBomber = 1;
  const struct
  {
    ZOObject* mTemplate;
    int32 mIndex;
  } cases[] = {{MakeShip(), 0},
               {bomber, 1},
               {MakeShip(SkirmishFlagShip::sClass), 2},
               {MakeShip(SkirmishSupportShip::sClass), 3},
               {MakeShip(SkirmishMissileFrigate::sClass), 4},
               {MakeShip(SkirmishRammer::sClass), 0}};
  for (const auto& c : cases)
  {
    // No row expects -7, so an operation that fails to write the index cannot pass on a value left
    // from before.
    gLastSelectedShipIndex = -7;
    ZOSOSetShipTemplate* op = Op<ZOSOSetShipTemplate>();
    Object(op, u"Target", brain);
    Object(op, u"Template", c.mTemplate);
    Fire(op);
    EXPECT_EQ(brain->mDesiredShipTemplate, c.mTemplate);
    EXPECT_EQ(gLastSelectedShipIndex, c.mIndex);
  }
  // Something that is no ship clears the choice and keeps the index.
  ZOSOSetShipTemplate* odd = Op<ZOSOSetShipTemplate>();
  Object(odd, u"Target", brain);
  // The brain still holds the rammer from the last row, so a null afterwards proves that the
  // choice was cleared. The index stays at the 0 which that row wrote.
  Object(odd, u"Template", mSkirmish);
  Fire(odd);
  EXPECT_EQ(brain->mDesiredShipTemplate, nullptr);
  EXPECT_EQ(gLastSelectedShipIndex, 0);
}

// Closing the selection ends the selecting state, hands the desired template to the avatar logic
// as the ship to spawn, and loads the settings once.
TEST_F(PlayerOperationTest, ClosingTheSelectionSendsTheChoiceAndLoadsTheSettings)
{
  SkirmishShip* flown = ShipWithAvatarLogic();
  SkirmishLocalHumanBrain* brain = HumanBrain();
  brain->mAvatar = flown->mAvatar;
  brain->mCurrentlyShipSelecting = 1;
  SkirmishShip* choice = MakeShip();
  brain->mDesiredShipTemplate = choice;
  ZOSOSignalUIClosed* op = Op<ZOSOSignalUIClosed>();
  Object(op, u"Target", brain);
  // Counted beforehand so that loads made while the fixture was built do not matter.
  const size_t loads = mProfile->mMemorySettings->mLoads.size();
  Fire(op);
  EXPECT_FALSE(brain->mCurrentlyShipSelecting);
  // The member is an interface pointer, so the object behind it is fetched with GetInterfaceOwner
  // before the cast to the class that has mShipToSpawn.
  SkirmishAvatarLogic* logic = static_cast<SkirmishAvatarLogic*>(
      static_cast<SkirmishAvatar*>(flown->mAvatar)->mSkirmishAvatarLogic->GetInterfaceOwner());
  EXPECT_EQ(logic->mShipToSpawn, choice);
  // Fatal on failure, because the next line reads the last entry and needs the list to hold one.
  ASSERT_EQ(mProfile->mMemorySettings->mLoads.size(), loads + 1);
  EXPECT_EQ(mProfile->mMemorySettings->mLoads.back(), 0);

  // An avatar without avatar logic, or no brain at all: nothing but the flag.
  brain->mAvatar = MakeAvatar(true);
  brain->mCurrentlyShipSelecting = 1;
  Fire(op);
  EXPECT_FALSE(brain->mCurrentlyShipSelecting);
  ZOSOSignalUIClosed* aimless = Op<ZOSOSignalUIClosed>();
  // A ship is linked where a brain is expected; the call only has to return.
  Object(aimless, u"Target", choice);
  Fire(aimless);
}

// A toggling operation alternates between the scripted rate and the template's; one that does not
// toggle writes the scripted rate on each fire.
TEST_F(PlayerOperationTest, RechargeRatesToggleWithTheTemplateRate)
{
  SkirmishShip* shipTemplate = MakeShip();
  shipTemplate->mHealthRegen = 2.0f;
  shipTemplate->mEnergyRegeneration = 5.0f;
  SkirmishShip* ship = ShipWithAvatarLogic();
  // Ship and template start with equal rates, so the first fire finds the original rate in place
  // and must switch to the scripted one.
  ship->mTemplate = shipTemplate;
  ship->mHealthRegen = 2.0f;
  ship->mEnergyRegeneration = 5.0f;
  // The operations are linked to a brain, so the ship has to be found through the avatar that the
  // brain flies.
  ZOLocalBrain* brain = ZTMakeTestPilot(ship->mAvatar, mSpawnSector->GetAbsoluteContainer());

  ZOSOSetHealthRechargeRate* health = Op<ZOSOSetHealthRechargeRate>();
  health->mRechargeRate = 9.0f;
  health->mToggleWithOriginalRate = 1;
  Object(health, u"inPlayerBrain", brain);
  ZOSOSetEnergyRechargeRate* energy = Op<ZOSOSetEnergyRechargeRate>();
  energy->mRechargeRate = 1.0f;
  Object(energy, u"inPlayerBrain", brain);
  // Starting from 2, the first fire gives the scripted 9, the second the template's 2, and the
  // third 9 again.
  for (float expected : {9.0f, 2.0f, 9.0f})
  {
    Fire(health);
    EXPECT_EQ(ship->mHealthRegen, expected);
  }
  // Without toggling the rate is always the scripted one.
  for (int32 i = 0; i < 2; ++i)
  {
    Fire(energy);
    EXPECT_EQ(ship->mEnergyRegeneration, 1.0f);
  }
  // Asked directly: a current rate of 4 is not the scripted 9, so 9 is chosen and not the original
  // 2. Without toggling, a current rate that already equals the scripted 1 stays 1 and does not go
  // back to 5.
  EXPECT_EQ(health->ChooseRate(4.0f, 2.0f), 9.0f);
  EXPECT_EQ(energy->ChooseRate(1.0f, 5.0f), 1.0f);
  // A target that is no brain: nothing.
  ZOSOSetHealthRechargeRate* aimless = Op<ZOSOSetHealthRechargeRate>();
  Object(aimless, u"inPlayerBrain", ship);
  EXPECT_EQ(aimless->GetTargetShip(&mEnv), nullptr);
}

// The two fires in single player must have the effect of one: energy goes from 1 to 4 and health
// from 1 to 2, and both stay there.
TEST_F(PlayerOperationTest, MorvathStrengthensTheLocalShipOnceInSinglePlayerOnly)
{
  SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
  // Slot 0 must exist before it is assigned; the loop adds a null entry only when the list is
  // empty.
  while (mUniverse->mLocalPlayerAvatars.GetLength() < 1)
    mUniverse->mLocalPlayerAvatars.Append(nullptr);
  mUniverse->mLocalPlayerAvatars[0] = ship->mAvatar;
  ship->mEnergyRegeneration = 1.0f;
  ship->mHealthRegen = 1.0f;
  // The host case has to come first, because the activated flag stays set once single player has
  // set it.
  mEngine->mNetPlayType = ENPT_Host;
  Fire(Op<ZOSOMorvath>());
  EXPECT_FALSE(ship->mHasActivatedMorvath);
  mEngine->mNetPlayType = ENPT_SinglePlayer;
  Fire(Op<ZOSOMorvath>());
  Fire(Op<ZOSOMorvath>());
  EXPECT_TRUE(ship->mHasActivatedMorvath);
  EXPECT_EQ(ship->mEnergyRegeneration, 4.0f);
  EXPECT_EQ(ship->mHealthRegen, 2.0f);
}

// Each name here must yield no object: an empty one, ones with path or drive characters, and one
// whose container does not exist.
TEST_F(PlayerOperationTest, ShipTemplatesByNameAndVisibility)
{
  const struct
  {
    const char16_t* mText;
    bool mFound;
  } cases[] = {{u"", false}, {u"..\\secret.Ship", false}, {u"a/b.c", false}, {u"C:ship", false},
               {u"NoSuchContainer.Fighter", false}};
  for (const auto& c : cases)
  {
    ZOSOLoadSkirmishShip* op = Op<ZOSOLoadSkirmishShip>();
    ZOSVString* text = Var<ZOSVString>(op, u"InTemplate");
    text->mDefaultString = ZUString(c.mText);
    // The output variable starts out holding the game logic, so a null afterwards shows that the
    // operation cleared it and did not just leave it alone.
    ZOSVObject* out = Object(op, u"OutObject", mSkirmish);
    Fire(op);
    EXPECT_EQ(ObjectOf(out) != nullptr, c.mFound);
  }

  SkirmishShip* ship = MakeShip();
  ZOSOSetEntityVisibility* hide = Op<ZOSOSetEntityVisibility>();
  hide->mIsInvisible = 1;
  Object(hide, u"Target", ship);
  Fire(hide);
  EXPECT_TRUE(ship->mInvisible);
  // Fired again with the opposite value, so the operation must write the flag both ways and not
  // only set it.
  hide->mIsInvisible = 0;
  Fire(hide);
  EXPECT_FALSE(ship->mInvisible);
}

// In survival, closing the selection also tells the game logic which ship is played: the template,
// its index, a label and a localised name.
TEST_F(PlayerOperationTest, ASurvivalGameTakesTheClosedSelectionsShipKind)
{
  SkirmishSurvivalGameLogic* survival =
      static_cast<SkirmishSurvivalGameLogic*>(MakeGameLogic(SkirmishSurvivalGameLogic::sClass));
  ASSERT_NE(survival, nullptr);
  // The Morvath check at the end depends on this mode too.
  survival->mInSurvivalMode = 1;
  SkirmishShip* bomber = MakeShip();
  bomber->mIsBomber = 1;
  const struct
  {
    SkirmishShip* mTemplate;
    // These numbers are survival's own: the missile frigate is 3 here, but 4 in
    // gLastSelectedShipIndex.
    int32 mIndex;
    const char16_t* mLabel;
    const char16_t* mName;
  } cases[] = {{MakeShip(), 0, u"lFighter", u"Fighter"},
               {bomber, 1, u"lBomber", u"Bomber"},
               {MakeShip(SkirmishFlagShip::sClass), 2, u"lFlagship", u"Flagship"},
               {MakeShip(SkirmishMissileFrigate::sClass), 3, u"lMissile", u"Missile"}};
  // The brain has no avatar, so only the game logic's side of the closing is checked.
  SkirmishLocalHumanBrain* brain = HumanBrain();
  ZOSOSignalUIClosed* op = Op<ZOSOSignalUIClosed>();
  Object(op, u"Target", brain);
  for (const auto& c : cases)
  {
    brain->mDesiredShipTemplate = c.mTemplate;
    Fire(op);
    EXPECT_EQ(survival->mPlayerShipTemplate, c.mTemplate);
    EXPECT_EQ(survival->mPlayerShipIndex, c.mIndex);
    EXPECT_TRUE(survival->mLabelToUseForFlashLives == ZUID(c.mLabel, 1));
    // The expected name goes through the same language cache, so the test does not depend on the
    // translated wording.
    EXPECT_TRUE(survival->mShipPlayed == gIniCache.GetLocalizedString(c.mName));
  }
  // The survival cap on bots, from its pin; unlinked keeps it.
  survival->mMaxNumberOfBots = 4;
  Fire(Op<ZOSOSetMaxNumberOfSurvivalAI>());
  EXPECT_EQ(survival->mMaxNumberOfBots, 4);
  ZOSOSetMaxNumberOfSurvivalAI* cap = Op<ZOSOSetMaxNumberOfSurvivalAI>();
  Int(cap, u"mMaxAI", 9);
  Fire(cap);
  EXPECT_EQ(survival->mMaxNumberOfBots, 9);
  // Morvath never acts in survival.
  SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
  while (mUniverse->mLocalPlayerAvatars.GetLength() < 1)
    mUniverse->mLocalPlayerAvatars.Append(nullptr);
  mUniverse->mLocalPlayerAvatars[0] = ship->mAvatar;
  // The ship is set up as in the Morvath test, where single player activated it; here the flag
  // must stay clear.
  Fire(Op<ZOSOMorvath>());
  EXPECT_FALSE(ship->mHasActivatedMorvath);
}
