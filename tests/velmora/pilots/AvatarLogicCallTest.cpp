// The avatar logic's function table and its call thunks: a thunk runs its function on the real
// logic and writes the result into the block; for a remote player it first refuses, drops and
// counts what that player may not ask for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/world/EntityFactory.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

// Builds one player whose avatar, logic, pilot brain and ship point at each other, then calls the
// thunks with filled parameter blocks and looks at what changed on the ship or the logic. The
// avatar's connection decides how a call is treated: without one it is local and simply runs,
// while after MakeRemote it belongs to a remote player and may be refused. A refusal shows as one
// more bad packet in the net manager and leaves the game state alone.
class AvatarLogicCallTest : public ZTGunWorldTest
{
public:
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    // A fatal assertion in the base setup returns only from that function, so without this check
    // the lines below would go on with a world that may not exist.
    if (HasFatalFailure())
      return;
    mAvatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Remote", 2), mSpawnSector->GetAbsoluteContainer());
    mAvatar->mIsHumanControlled = 1;
    mAvatar->mFaction = 1;
    mUniverse->mAvatars.Append(mAvatar);
    mLogic = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"RemoteLogic", 2), mSpawnSector->GetAbsoluteContainer());
    // The links are needed in both directions: the logic finds its avatar and ship through them,
    // and the avatar finds its logic.
    mLogic->mAvatar = mAvatar;
    mAvatar->mAvatarLogic = mLogic;
    mPilot = ZTMakeTestPilot(mAvatar, mSpawnSector->GetAbsoluteContainer());
    mShip = MakeShip();
    mShip->mAvatar = mAvatar;
    mAvatar->mMainEntity = mShip;
    // The tests flip this engine switch, so its value is kept here and put back in TearDown.
    mSavedDebug = mEngine->mHandleDebugInputActions;
  }

  void TearDown() override
  {
    // Done before the base teardown, while the engine can still be reached. The null test covers a
    // setup that stopped early.
    if (mEngine)
      mEngine->mHandleDebugInputActions = mSavedDebug;
    ZTGunWorldTest::TearDown();
  }

  // The avatar's player on another machine, as the host sees it.
  void MakeRemote()
  {
    // The role comes first, since a peer connects to a host. The assertion at the end leaves only
    // this helper, so a caller has to check HasFatalFailure itself.
    SetRole(ENPT_Host);
    ZTSessionPeer* peer = ConnectPeer();
    mAvatar->mConnection = EngineConnectionTo(peer);
    ASSERT_NE(mAvatar->mConnection, nullptr);
  }

  // A running total; the tests compare its value before and after a call.
  uint32 Refusals() const { return EngineManager()->mBadPacketCount; }

  SkirmishAvatar* mAvatar = nullptr;
  SkirmishAvatarLogic* mLogic = nullptr;
  ZTTestPilotBrain* mPilot = nullptr;
  SkirmishShip* mShip = nullptr;
  int32 mSavedDebug = 0;
};

// Pins positions as well as the count: a function inserted or moved in the table shifts the
// indices 5, 17 or 28 and fails here. The proxy's table has the same length and the same parameter
// record for KillMe, but no thunk to run there.
TEST_F(AvatarLogicCallTest, TheTableAppendsTheGamesFunctionsWithThunks)
{
  ZOClass* logicClass = SkirmishAvatarLogic::sClass;
  ASSERT_EQ(logicClass->mMemberFunctions.GetLength(), 29);
  int32 index = -1;
  ASSERT_TRUE(logicClass->mReceiveFunctionMap.Get(ZUID(u"SetHasHeadset", 1), index));
  EXPECT_EQ(index, 5);
  ASSERT_TRUE(logicClass->mReceiveFunctionMap.Get(ZUID(u"KillMe", 1), index));
  EXPECT_EQ(index, 28);
  for (int32 i = 0; i < 29; ++i)
    EXPECT_NE(logicClass->mMemberFunctions[i].mInvoke, nullptr) << i;
  EXPECT_EQ(logicClass->mMemberFunctions[17].mParamBlockRecord, ZCPBFireMissile::sRecord);
  ZOClass* proxyClass = SkirmishAvatarLogicProxy::sClass;
  ASSERT_EQ(proxyClass->mMemberFunctions.GetLength(), 29);
  EXPECT_EQ(proxyClass->mMemberFunctions[28].mInvoke, nullptr);
  EXPECT_EQ(proxyClass->mMemberFunctions[28].mParamBlockRecord, ZCPBKillMe::sRecord);
}

TEST_F(AvatarLogicCallTest, AThunkRunsTheFunctionAndWritesItsResult)
{
  ZCPBSetHealthRegenRate regen;
  regen.inRegenRate = 2.5f;
  // Preset to 7 so that the 0 expected afterwards can only have been written by the thunk.
  regen.mReturnValue = 7;
  EXPECT_EQ(InvokeSetHealthRegenRate(mLogic, &regen), 0);
  EXPECT_EQ(regen.mReturnValue, 0);
  EXPECT_FLOAT_EQ(mShip->mHealthRegen, 2.5f);

  // The vector goes in as the block's own.
  ZCPBFireMissile fire;
  fire.inDieLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  fire.mReturnValue = 7;
  EXPECT_EQ(InvokeFireMissile(mLogic, &fire), 0);
  EXPECT_EQ(fire.mReturnValue, 0);

  // A local call is never refused: the host's own test switches need no network permission.
  ZCPBKillMe kill;
  mEngine->mHandleDebugInputActions = 0;
  InvokeKillMe(mLogic, &kill);
  // KillMe does not destroy the ship on the spot; it leaves it 0.001 s to live.
  EXPECT_FLOAT_EQ(mShip->mTimeToLive, 0.001f);
}

// Each row makes one call and must raise the counter by exactly one if refused and not at all if
// accepted. The checks after the loop show that refused calls left no trace.
TEST_F(AvatarLogicCallTest, ARemotePlayersUnsafeCallsAreRefusedAndCounted)
{
  MakeRemote();
  ASSERT_FALSE(HasFatalFailure());
  ZEEntity* shipTemplate = MakeShip();
  shipTemplate->SetFlags(EOF_IsTemplate);
  ZEEntity* otherTemplate = MakeShip();
  otherTemplate->SetFlags(EOF_IsTemplate);
  ZEEntity* podTemplate = MakeShip(EscapePod::sClass);
  podTemplate->SetFlags(EOF_IsTemplate);
  SkirmishShip* enemy = MakePilotedShip(2, ZCVector3(5.0f, 0.0f, 0.0f));
  // Only this template is listed, so the other one is refused although it is a template of the
  // same kind.
  mLogic->mShipTemplates.Append(shipTemplate);
  ZEEntity* generator = mUniverse->SpawnEntity(ZEPlayerGenerator::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                               ZCEulerRot(0, 0, 0), nullptr, nullptr);
  static_cast<ZEPlayerGenerator*>(generator)->mIsEnabled = 1;
  mSkirmish->mSpawnLocationsInLevel.Append(static_cast<ZEPlayerGenerator*>(generator));
  // NaN compares false with every number, so a test for negative rates alone would let it through;
  // it needs a row of its own.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();

  struct Case
  {
    const char* mName;
    bool mDebug;
    std::function<void()> mCall;
    bool mRefused;
  };
  // The order of the spawn rows matters. The accepted one leaves the ship flagged as destroyed and
  // its choice queued, and the next row relies on both: the same call is now refused because of
  // the queue. That row then clears the flag for those that follow.
  const Case cases[] = {
      {"KillMe without the debug switch", false, [&] { ZCPBKillMe b; InvokeKillMe(mLogic, &b); }, true},
      {"KillMe with it", true, [&] { ZCPBKillMe b; InvokeKillMe(mLogic, &b); }, false},
      {"LevelUpShip without it", false, [&] { ZCPBLevelUpShip b; InvokeLevelUpShip(mLogic, &b); }, true},
      {"IncGunStrength without it", false, [&] { ZCPBIncGunStrength b; InvokeIncGunStrength(mLogic, &b); }, true},
      {"SetFakeSmoke without it", false, [&] { ZCPBSetFakeSmoke b; b.inFakeSmoke = 1; InvokeSetFakeSmoke(mLogic, &b); }, true},
      {"a NaN regeneration", false, [&] { ZCPBSetHealthRegenRate b; b.inRegenRate = nan; InvokeSetHealthRegenRate(mLogic, &b); }, true},
      {"a negative regeneration", false, [&] { ZCPBSetEnergyRegenRate b; b.inRegenRate = -1.0f; InvokeSetEnergyRegenRate(mLogic, &b); }, true},
      {"a sound regeneration", false, [&] { ZCPBSetEnergyRegenRate b; b.inRegenRate = 3.0f; InvokeSetEnergyRegenRate(mLogic, &b); }, false},
      {"an infinite aim point", false, [&] { ZCPBFireMissile b; b.inDieLocation = ZCVector3(inf, 0.0f, 0.0f); InvokeFireMissile(mLogic, &b); }, true},
      {"a pod to spawn", false, [&] { ZCPBSetShipToSpawn b; b.inShipTemplate = podTemplate; InvokeSetShipToSpawn(mLogic, &b); }, true},
      {"an unlisted ship", false, [&] { ZCPBSetShipToSpawn b; b.inShipTemplate = otherTemplate; InvokeSetShipToSpawn(mLogic, &b); }, true},
      {"a live ship, not a template", false, [&] { ZCPBSetShipToSpawn b; b.inShipTemplate = enemy; InvokeSetShipToSpawn(mLogic, &b); }, true},
      {"a listed ship template while its ship flies", false, [&] { ZCPBSetShipToSpawn b; b.inShipTemplate = shipTemplate; InvokeSetShipToSpawn(mLogic, &b); }, true},
      {"a listed ship template while its ship dies", false, [&] { mShip->mIsInDeathSequence = 1; ZCPBSetShipToSpawn b; b.inShipTemplate = shipTemplate; InvokeSetShipToSpawn(mLogic, &b); mShip->mIsInDeathSequence = 0; }, true},
      {"a listed ship template once its ship is destroyed", false, [&] { mShip->SetFlags(EOF_IsDestroyed); ZCPBSetShipToSpawn b; b.inShipTemplate = shipTemplate; InvokeSetShipToSpawn(mLogic, &b); }, false},
      {"the same choice again while it is queued", false, [&] { ZCPBSetShipToSpawn b; b.inShipTemplate = shipTemplate; InvokeSetShipToSpawn(mLogic, &b); mShip->ClearFlags(EOF_IsDestroyed); }, true},
      {"an enemy to fly with", false, [&] { ZCPBJoinFormation b; b.inShipToJoinFormationWith = enemy; InvokeJoinFormation(mLogic, &b); }, true},
      {"a gift that is no powerup", false, [&] { ZCPBGiftGambitPowerup b; b.inPowerup = enemy; InvokeGiftGambitPowerup(mLogic, &b); }, true},
      {"no gift", false, [&] { ZCPBGiftGambitPowerup b; b.inPowerup = nullptr; InvokeGiftGambitPowerup(mLogic, &b); }, false},
  };
  for (const Case& c : cases)
  {
    mEngine->mHandleDebugInputActions = c.mDebug ? 1 : 0;
    // Clears the short life that the accepted KillMe row gave the ship.
    mShip->mTimeToLive = 0.0f;
    const uint32 before = Refusals();
    c.mCall();
    EXPECT_EQ(Refusals() - before, c.mRefused ? 1u : 0u) << c.mName;
  }
  // The accepted rate of 3 is in place, and the refused -1 never reached the field.
  EXPECT_FLOAT_EQ(mShip->mEnergyRegeneration, 3.0f);
  EXPECT_EQ(mLogic->mShipToSpawn, shipTemplate);
  EXPECT_EQ(mShip->mFakeSmoke, 0);
  // Refusal has to come before the function runs its own fatal checks, so that bad input from a
  // remote player costs a packet and not the host.
  EXPECT_TRUE(Fatals().empty());
}

// Calls the logic directly rather than through a thunk. With the brain removed the function
// reports a fatal error, which the fixture records so that the test can read its text.
TEST_F(AvatarLogicCallTest, ShipToSpawnNeedsAHumanPilotsBrain)
{
  mAvatar->mBrain = nullptr;
  ZEEntity* shipTemplate = MakeShip();
  ZEEntity* generator = mUniverse->SpawnEntity(ZEPlayerGenerator::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                               ZCEulerRot(0, 0, 0), nullptr, nullptr);
  // An enabled spawn location is in place, which leaves the brain as the missing piece.
  static_cast<ZEPlayerGenerator*>(generator)->mIsEnabled = 1;
  mSkirmish->mSpawnLocationsInLevel.Append(static_cast<ZEPlayerGenerator*>(generator));
  mLogic->SetShipToSpawn(shipTemplate);
  // Asserted before the index below, which needs an entry to read.
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_NE(Fatals()[0].find(u"ourBrainInterface"), std::u16string::npos);
}
