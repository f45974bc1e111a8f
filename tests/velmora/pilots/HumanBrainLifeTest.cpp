// The human pilot's life: the respawn countdown, ejection, the ship selection and its screen,
// the HUD push, the spawn announcement, the camera lead, the remote functions' table and
// checks, and the sound of a delivered Umbrite.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/Teams.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

namespace
{
using HumanBrainLifeTest = ZTPilotTest;

// Compares whole lines, so a captured line that merely contains the wanted text does not count.
bool Has(const std::vector<std::u16string>& inLines, const std::u16string& inLine)
{
  for (const std::u16string& line : inLines)
    if (line == inLine)
      return true;
  return false;
}

TEST_F(HumanBrainLifeTest, RespawnCountdown)
{
  mSkirmish->mStandardRespawnTime = 5.0f;
  mSkirmish->mEscapePodKilledRespawnTime = 10.0f;
  const struct
  {
    // A value of 0 means that no pod was flown, and the standard time of 5 applies: 5 - 2 = 3.
    // After a pod the time is 10, less the seconds the pod lived and those since the death: 10 - 4
    // - 3 = 3.
    float podLived;
    float sinceDeath;
    int32 stage;
    float expected;
  } cases[] = {
      {0.0f, 2.0f, 1, 3.0f},
      {0.0f, 7.0f, 1, 0.0f},  // not -2
      {4.0f, 3.0f, 1, 3.0f},
      {0.0f, 2.0f, 2, 42.0f},  // the game has ended: kept
  };
  for (const auto& c : cases)
  {
    // 42 is a value none of the countdowns gives, so finding it afterwards proves that the field
    // was not written.
    mBrain->mTimeTillRespawn = 42.0f;
    mBrain->mDurationThatLastEscapePodLived = c.podLived;
    // Moves the death into the past instead of moving the clock, which leaves gGameTime alone for
    // each row.
    mBrain->mTimeOfDeath = gGameTime - c.sinceDeath;
    mSkirmish->mGameStage = c.stage;
    // The qualified name calls this class's version directly, without virtual dispatch.
    mBrain->SkirmishPlayerBrain::UpdateRespawnTime();
    EXPECT_FLOAT_EQ(mBrain->mTimeTillRespawn, c.expected) << c.podLived << " " << c.sinceDeath;
  }
}

TEST_F(HumanBrainLifeTest, EjectsOnlyInsideTheWindow)
{
  mShip->mIsInDeathSequence = 1;
  mShip->mCanEject = 1;
  // The window is 3 seconds from the moment the health reached zero, so 2.0 is inside and 3.5 is
  // too late.
  mShip->mTimeToEject = 3.0f;
  mBrain->mEscapeButtonPressesNeeded = 4;
  mSkirmish->mEscapePodRespawnTime = 10.0f;
  // A pod that collides as a sphere, with nothing around the ship: the eject check passes.
  EscapePod* pod = static_cast<EscapePod*>(
      ZFCreateObject(EscapePod::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  pod->SetFlags(EOF_IsTemplate);
  pod->mAmbulationType = 1;
  const struct
  {
    float secondsAfterZeroHealth;
    bool withPod;
    bool ejects;
  } cases[] = {{2.0f, true, true}, {3.5f, true, false}, {2.0f, false, false}};
  for (const auto& c : cases)
  {
    mShip->mEsapePodToUse = c.withPod ? pod : nullptr;
    // A successful ejection marks the ship, so the mark is cleared or the following rows would
    // start with it set.
    mShip->mHasEjectedEscapePod = 0;
    // Exactly the number of presses needed, so in each row only the window and the pod decide.
    mBrain->mEscapeButtonPresses = 4;
    mBrain->mTimeTillRespawn = 0.0f;
    mShip->mTimeHitZeroHealth = gGameTime - c.secondsAfterZeroHealth;
    mBrain->UpdateDeathSequence();
    EXPECT_EQ(mShip->mHasEjectedEscapePod != 0, c.ejects) << c.secondsAfterZeroHealth;
    // An ejection starts the countdown with the pod's respawn time; without one the value stays as
    // it was set.
    EXPECT_FLOAT_EQ(mBrain->mTimeTillRespawn, c.ejects ? 10.0f : 0.0f);
  }
  // The act button counts the presses during the death sequence.
  mBrain->mEscapeButtonPresses = 0;
  // The ship is still in its death sequence from the setup above, so the press is taken and
  // counted.
  EXPECT_EQ(Press(1000), 1);
  EXPECT_EQ(mBrain->mEscapeButtonPresses, 1);
}

TEST_F(HumanBrainLifeTest, ShipSelectionScreenIsPickedByFaction)
{
  ZOUIScreen* arv = MakeScreenTemplate();
  ZOUIScreen* ket = MakeScreenTemplate();
  const struct
  {
    // The index into the list is the faction minus one plus the offset. Faction 2 with offset 0
    // gives 1, the second screen, and so does faction 1 with offset 1. Faction 0 gives -1, and
    // faction 2 with offset 1 gives 2, both outside a list of two. With one screen in the list,
    // index 1 is outside as well.
    int32 faction;
    int32 offset;
    int32 screens;
    ZOUIScreen* shown;
  } cases[] = {
      {2, 0, 2, ket}, {1, 0, 2, arv}, {1, 1, 2, ket},
      // Outside the list: nothing is read or shown.
      {0, 0, 2, nullptr}, {2, 0, 1, nullptr}, {2, 1, 2, nullptr},
  };
  for (const auto& c : cases)
  {
    mBrain->mShipSelectScreens.Clear();
    mBrain->mShipSelectScreens.Append(arv);
    if (c.screens > 1)
      mBrain->mShipSelectScreens.Append(ket);
    mAvatar->mFaction = c.faction;
    mSkirmish->mHackShipSelectScreenOffset = c.offset;
    mBrain->mCurrentlyShipSelecting = 0;
    mBrain->mDurationThatLastEscapePodLived = 3.0f;
    mBrain->ShowShipSelect();
    ZOUIScreen* top = mView->GetTopScreen();
    if (c.shown)
    {
      // The view shows a screen made from the template, not the template itself, so the pointers
      // cannot be compared directly.
      EXPECT_TRUE(ZURenderView::IsFromTemplate(top, c.shown)) << c.faction << " " << c.offset;
      EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 1);
      EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 1);
      // Takes the screen away so that the next row starts with the HUD on top again.
      mView->RemoveScreen(top, 1);
    }
    else
    {
      // With nothing to show, the HUD must still be the top screen and no selection may be marked
      // as running.
      EXPECT_EQ(top, mBrain->mHUDScreen) << c.faction << " " << c.offset << " " << c.screens;
      EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 0);
    }
    // Holds after a successful row too, where the screen was removed from the view without
    // CloseShipSelect being called.
    EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 0);
  }
}

TEST_F(HumanBrainLifeTest, ShipSelectionOpensHalfASecondAfterTheCountdown)
{
  ZOUIScreen* arv = MakeScreenTemplate();
  mBrain->mShipSelectScreens.Append(arv);
  mSkirmish->mGameStage = 1;
  mSkirmish->mStandardRespawnTime = 5.0f;
  mAvatar->mIsSafeToShowShipSelect = 1;
  // Starts the countdown and takes the ship from the avatar. The time of death is the current
  // gGameTime, which is kept below as the base for the steps.
  mBrain->HandleShipDestroyed();
  EXPECT_EQ(mAvatar->mMainEntity, nullptr);
  const float death = gGameTime;
  const struct
  {
    // The countdown of 5 seconds ends at 5.0 and the screen follows half a second later, so 5.4 is
    // too early and 5.6 is late enough. The steps share one brain and must run in rising order,
    // since the tick at 5.0 is the one that finds the countdown over.
    float at;
    bool open;
  } steps[] = {{4.9f, false}, {5.0f, false}, {5.4f, false}, {5.6f, true}};
  for (const auto& s : steps)
  {
    gGameTime = death + s.at;
    mBrain->UpdateAvatarNetStats();
    EXPECT_EQ(mBrain->IsShipSelectScreenUp() != 0, s.open) << s.at;
  }
  // Opening the screen clears the pending time, so it is not opened a second time from the same
  // countdown.
  EXPECT_FLOAT_EQ(mBrain->mTimeToShowShipSelectScreen, 0.0f);
}

// The first selection is asked for on a threaded load's thread while the main thread goes on
// ticking the screens: a screen opened there could run its first frame before its graphic had
// the ships, hilight none and take no Enter. It opens on the pilot's next tick on the main
// thread instead, unless the match has ended meanwhile.
TEST_F(HumanBrainLifeTest, ASelectionAskedForOnTheLoadThreadOpensOnTheMainThread)
{
  // A manager that already exists is used and left in place. Only one made here is destroyed at
  // the end.
  const bool ownsManager = gThreadManager == nullptr;
  if (ownsManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  mBrain->mShipSelectScreens.Append(MakeScreenTemplate());
  mAvatar->mFaction = 1;
  // The pilot must be without a ship, as at the first selection.
  mBrain->HandleShipDestroyed();
  const struct
  {
    int32 stage;
    bool opens;
  } cases[] = {{1, true}, {2, false}};
  for (const auto& c : cases)
  {
    mSkirmish->mGameStage = c.stage;
    // The thread is joined at once, so nothing runs in parallel. What counts is only that the call
    // comes from a thread other than the main one.
    std::thread load([this] { mBrain->ShowShipSelect(); });
    load.join();
    EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 0) << c.stage;
    // The request is remembered even when the match has ended; whether it is carried out is
    // decided on the next tick.
    EXPECT_EQ(mBrain->mShouldShipSelect, 1) << c.stage;
    mBrain->UpdateAvatarNetStats();
    EXPECT_EQ(mBrain->IsShipSelectScreenUp() != 0, c.opens) << c.stage;
    EXPECT_EQ(mBrain->mCurrentlyShipSelecting != 0, c.opens) << c.stage;
    // The tick uses up the request in both rows. If a request dropped at stage 2 stayed set, it
    // could open the screen in a later match.
    EXPECT_EQ(mBrain->mShouldShipSelect, 0) << c.stage;
    // Closes the screen of the first row, or the second would start with a selection already up.
    mBrain->CloseShipSelect();
  }
  if (ownsManager)
  {
    // The registry may have taken a lock from this manager.
    gNamedObjectRegistry.ReleaseLock();
    ZFDestroyThreadManager();
  }
}

TEST_F(HumanBrainLifeTest, NoHUDWhileTeamsWereJustSwapped)
{
  // The fixture's HUD has to go first, so that a HUD found later can only come from
  // CreateHUDScreen.
  mView->RemoveScreen(mBrain->mHUDScreen, 1);
  mBrain->mHUDScreen = nullptr;
  mAvatar->mJustSwappedTeams = 1;
  ZTestLogCapture log;
  mBrain->CreateHUDScreen();
  EXPECT_EQ(mBrain->mHUDScreen, nullptr);
  EXPECT_TRUE(Has(log.Lines(), u"Ignoring PushGameHUD() call because mJustSwappedTeams is true"));
  // Lifts the block: the same call that was ignored before now creates the HUD.
  mBrain->OnFailedToSwapTeams();
  mBrain->CreateHUDScreen();
  EXPECT_NE(mBrain->mHUDScreen, nullptr);
  // The pilot still has a ship here, so the HUD appears without a ship selection after it.
  EXPECT_TRUE(Has(log.Lines(), u"Not calling ShowShipSelect() from PushGameHUD, because we already have a main entity!"));
}

TEST_F(HumanBrainLifeTest, SpawnedLocallyAnnouncesHooksUpVoiceAndRegisters)
{
  ZOTeam* teams[2];
  for (int32 i = 0; i < 2; ++i)
  {
    teams[i] = ZFCreateObjectOfClass<ZOTeam>(ZUID(u"Team", 2), mSpawnSector->GetAbsoluteContainer());
    teams[i]->mFaction = i + 1;
    mSkirmish->mTeams.Append(teams[i]);
  }
  // Being in the first team makes the second one the other team, which the registered names below
  // depend on.
  mAvatar->mTeam = teams[0];
  // Without a main entity the HUD push goes on to the ship selection, the last line expected in
  // the log.
  mAvatar->mMainEntity = nullptr;
  mSkirmish->mGameStage = 1;
  // A local-network game. Index 1 has a connection, 2 an id and a port, 3 neither; 4 is a bot;
  // 5 has the address record the host replicated and a port but, on the local network, no id.
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  nextGame->mIsSystemLink = 1;
  ZOGameConfiguration* savedNextGame = mEngine->mNextGame;
  mEngine->mNextGame = nextGame;
  // The order in which the avatars are made fixes their indices in the log lines.
  ZOAvatar* connected = MakeAvatar(true);
  ZOAvatar* reachable = MakeAvatar(true);
  reachable->mOnlineID.mData[0] = 7;
  reachable->mListenPort = 5000;
  ZOAvatar* unknown = MakeAvatar(true);
  unknown->mListenPort = 5001;
  MakeAvatar(false);
  ZOAvatar* lan = MakeAvatar(true);
  for (uint8 byte : {2, 0, 0x75, 0x30, 127, 0, 0, 1})
    lan->mIPAddress.Append(byte);
  lan->mListenPort = 5002;
  // Serves only as a pointer that is not null; there is no connection object behind it. It is
  // taken off the avatar again right after OnSpawned, before anything could use or release it as a
  // real one.
  alignas(8) static uint8 fakeConnection[8];
  connected->mConnection = reinterpret_cast<ZUNetConnection*>(fakeConnection);
  // Moves the pilot's own avatar to the front so that it has index 0 and the others follow from 1.
  mUniverse->mAvatars.Remove(mAvatar);
  mUniverse->mAvatars.InsertAt(0, mAvatar);

  ZTestLogCapture log;
  mBrain->OnSpawned();
  connected->mConnection = nullptr;
  mEngine->mNextGame = savedNextGame;

  // The bot at index 4 has no line here, since bots need no voice connection.
  const std::vector<std::u16string> expected = {
      u"SkirmishLocalHumanBrain::HandleBrainSpawnedLocally()",
      u"Got my brain, my onlineID = , letting the server know...",
      u"Hooking up voip connections for avatars I know about...",
      u"Avatar[ 0 ] is myself... no voip connection needed",
      u"Avatar[ 1 ] already has a connection!",
      u"Avatar[ 2 ] has OnlineId and ListenPort... Calling CreateVoiceConnectionForAvatar()",
      u"Avatar[ 3 ] needs OnlineId or ListenPort... Setting mNeedsVoiceConnectionCreated = true",
      u"Avatar[ 5 ] has OnlineId and ListenPort... Calling CreateVoiceConnectionForAvatar()",
      u"Calling PushGameHUD() from HandleBrainSpawnedLocally",
      u"Calling ShowShipSelect() from PushGameHUD",
  };
  // Walks through the log once and moves on only when the next expected line appears. Other lines
  // in between are ignored, but the order must hold. If a line is missing, next stops there and
  // the message gives its index.
  size_t next = 0;
  for (const std::u16string& line : log.Lines())
    if (next < expected.size() && line == expected[next])
      ++next;
  EXPECT_EQ(next, expected.size()) << "missing in order from line " << next;
  // One call for index 2 and one for index 5. Index 3 is only marked for later, because it has a
  // port but neither an id nor an address.
  EXPECT_EQ(mProfile->CountOf("CreateVoiceConnectionForAvatar"), 2);
  EXPECT_EQ(unknown->mNeedsVoiceConnectionCreated, 1);
  EXPECT_EQ(reachable->mNeedsVoiceConnectionCreated, 0);
  EXPECT_EQ(lan->mNeedsVoiceConnectionCreated, 0);

  const struct
  {
    const ZChar* path;
    void* address;
  } registered[] = {{u"Player.mFaction", &mAvatar->mFaction},
                    {u"Team.mFaction", &teams[0]->mFaction},
                    {u"OtherTeam.mFaction", &teams[1]->mFaction}};
  for (const auto& r : registered)
  {
    // Cleared for each path, so a failed lookup cannot pass with the address found before it. The
    // addresses must be those of the live fields, not of copies.
    void* address = nullptr;
    ZODataType* type = nullptr;
    gNamedObjectRegistry.GetMemberAddress(r.path, address, type);
    EXPECT_EQ(address, r.address);
  }
  // The default key mapping came with the profile settings.
  EXPECT_EQ(mBrain->mPermaStats.mKeymap.mPrimaryShot, 2001);
}

TEST_F(HumanBrainLifeTest, VelocityCameraAtZeroDepthKeepsItsOffset)
{
  mBrain->mCameraView = &mView->mCameraViews[0];
  ZUArray<ZCVector3>& corners = mBrain->mCameraView->mFrustumCorners;
  corners.Clear();
  // Four corners at depth 1 and four at depth 10 give a frustum with a proper near and far side.
  for (int32 i = 0; i < 8; ++i)
    corners.Append(ZCVector3(static_cast<float>(i), 1.0f, i < 4 ? 1.0f : 10.0f));
  mShip->mUseVelocityCamera = 1;
  mShip->mMaxCameraSpeed = 100.0f;
  mShip->mCurrentCameraOffset = ZCVector3(1.5f, -2.0f, 0.0f);
  // The ship level with the camera: no depth to lead at.
  mBrain->mLookLocation = mShip->mLocation;
  mBrain->UpdateVelocityCamera(mShip);
  EXPECT_EQ(mShip->mCurrentCameraOffset, ZCVector3(1.5f, -2.0f, 0.0f));
  // A flat frustum gives none either.
  mBrain->mLookLocation = mShip->mLocation - ZCVector3(0.0f, 0.0f, 10.0f);
  // The ship is now 10 units away in depth, but all corners lie in one plane. Near and far
  // coincide, so a position between them would mean dividing by zero.
  for (ZCVector3& corner : corners)
    corner.mZ = mBrain->mLookLocation.mZ;
  mBrain->UpdateVelocityCamera(mShip);
  EXPECT_EQ(mShip->mCurrentCameraOffset, ZCVector3(1.5f, -2.0f, 0.0f));
  // The brain does not own this view; it points into the screen view's array, so the pointer is
  // taken back.
  mBrain->mCameraView = nullptr;
}

TEST_F(HumanBrainLifeTest, ADiveInLetsGoOfThePilotsAimAndClosesTheMap)
{
  enum EFlier
  {
    EF_Pilot,
    EF_Bot,
    EF_NoAvatar
  };
  const struct
  {
    const char* mName;
    EFlier mFlier;
    bool mMapOpen;
    bool mPilotTouched;
  } cases[] = {
      {"the pilot's ship with the map open", EF_Pilot, true, true},
      {"the pilot's ship with the map closed", EF_Pilot, false, true},
      {"a ship whose avatar has another kind of brain", EF_Bot, true, false},
      {"a ship without avatar", EF_NoAvatar, true, false},
  };
  // The bot's brain is a plain ZOLocalBrain. It shows that the dive looks at the kind of brain,
  // and not just at whether the avatar has one.
  SkirmishAvatar* bot = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Bot", 2), mSpawnSector->GetAbsoluteContainer());
  ZOLocalBrain* botBrain = static_cast<ZOLocalBrain*>(
      ZFCreateObject(ZOLocalBrain::sClass, ZUID(u"BotBrain", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  botBrain->mAvatar = bot;
  bot->mBrain = static_cast<ZOLocalBrainInterface*>(botBrain);
  for (const auto& c : cases)
  {
    SkirmishShip* ship = c.mFlier == EF_Pilot ? mShip : MakeShip();
    ASSERT_NE(ship, nullptr) << c.mName;
    if (c.mFlier != EF_Pilot)
      ship->mAvatar = c.mFlier == EF_Bot ? bot : nullptr;
    const ZCVector3 aim(0.8f, -0.6f, 0.0f);
    // Set again for each row, since the rows with the pilot's ship clear it.
    mBrain->mAimInputDirection = aim;
    mBrain->mUniverseMap.mIsEnabled = c.mMapOpen ? 1 : 0;
    ship->StartDiveIn();
    EXPECT_EQ(ship->mDivingInfo.mIsDiving, 1) << c.mName;
    EXPECT_EQ(mBrain->mAimInputDirection, c.mPilotTouched ? ZCVector3(0.0f, 0.0f, 0.0f) : aim) << c.mName;
    // The map stays open only if it was open and the diving ship is not the pilot's.
    EXPECT_EQ(mBrain->mUniverseMap.IsEnabled(), c.mMapOpen && !c.mPilotTouched) << c.mName;
  }
  // Once the dive ends, the stick held before it does not fire the guns on by itself.
  mBrain->mIsMouseBeingUsedForInput = 0;
  // StartDiveIn clears this direction and EndDive does not bring it back, so the input step that
  // follows finds no aim and does not shoot.
  mBrain->mAimInputDirection = ZCVector3(0.8f, -0.6f, 0.0f);
  mShip->StartDiveIn();
  mShip->EndDive();
  mBrain->ProcessPilotInput(mShip);
  EXPECT_EQ(mShip->mIsShooting, 0);
}

TEST_F(HumanBrainLifeTest, CameraLooksStraightDownFromAbove)
{
  mBrain->mCameraView = &mView->mCameraViews[0];
  mShip->mCameraZOffset = -40.0f;
  mShip->mLocation = ZCVector3(3.0f, 4.0f, 0.0f);
  mBrain->Tick();
  // The field of view is in radians: a quarter of pi, or 45 degrees.
  EXPECT_FLOAT_EQ(mBrain->mCameraView->mFieldOfView, 0.7853982f);
  // The offset is subtracted from the ship's height: 0 - (-40) = 40. The camera stands over the
  // ship, with the same x and y.
  EXPECT_EQ(mBrain->mLookLocation, ZCVector3(3.0f, 4.0f, 40.0f));
  EXPECT_EQ(mBrain->mLookRotation.mPitch, -16384);
  EXPECT_EQ(mBrain->mCameraView->mLocation, ZCVector3(3.0f, 4.0f, 40.0f));
  mBrain->mCameraView = nullptr;
}

TEST_F(HumanBrainLifeTest, FunctionTableHasNineteenEntriesAtTheProxysIndices)
{
  // A remote call is identified by its index, so the brain and its proxy must list the functions
  // in the same order.
  const ZUArray<ZCMemberFunction>& brain = SkirmishLocalHumanBrain::sClass->mMemberFunctions;
  const ZUArray<ZCMemberFunction>& proxy = SkirmishLocalHumanBrainProxy::sClass->mMemberFunctions;
  ASSERT_EQ(brain.GetLength(), 19);
  ASSERT_EQ(proxy.GetLength(), 19);
  const struct
  {
    int32 index;
    const ZChar* name;
  } cases[] = {{2, u"UnlockAchievement"}, {4, u"ToggleShipControls"}, {11, u"SetWarpView"}, {18, u"HandleKilledBy"}};
  for (const auto& c : cases)
  {
    // Reset before each lookup, so an index left from the previous one cannot hide a failure.
    int32 index = -1;
    EXPECT_TRUE(SkirmishLocalHumanBrain::sClass->mReceiveFunctionMap.Get(ZUID(c.name, 0), index));
    EXPECT_EQ(index, c.index);
    index = -1;
    EXPECT_TRUE(SkirmishLocalHumanBrainProxy::sClass->mReceiveFunctionMap.Get(ZUID(c.name, 0), index));
    EXPECT_EQ(index, c.index);
  }
  // From index 4 on, the brain's entries have a function to run, while the proxy's have none.
  for (int32 i = 4; i < 19; ++i)
  {
    EXPECT_NE(brain[i].mInvoke, nullptr) << i;
    EXPECT_EQ(proxy[i].mInvoke, nullptr) << i;
  }
  EXPECT_TRUE(SkirmishLocalHumanBrain::sClass->IsAnyRecordFlags(ERF_HasProxyClass));
}

TEST_F(HumanBrainLifeTest, ThunksDropImpossibleShipTypesAndVectors)
{
  ZCPBHandleKilledBy killed;
  // Only the killer's type is out of range; the victim's type is an ordinary one. One impossible
  // value is enough to have the call dropped.
  killed.inKillerShipType = 7;
  killed.inMyOldShipType = 1;
  killed.mReturnValue = 5;
  EXPECT_EQ(InvokeHandleKilledBy(mBrain, &killed), 0);

  ZCPBSetWarpView warp;
  // A single component that is not a number makes the whole vector unusable, so the old location
  // has to stay, including its y and z.
  warp.inLookLocation = ZCVector3(std::nanf(""), 0.0f, 0.0f);
  mBrain->mLookLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  InvokeSetWarpView(mBrain, &warp);
  EXPECT_EQ(mBrain->mLookLocation, ZCVector3(1.0f, 2.0f, 3.0f));
  // The same record with finite values goes through, which shows that the first call was dropped
  // for its content. The view then looks straight down.
  warp.inLookLocation = ZCVector3(5.0f, 6.0f, 7.0f);
  InvokeSetWarpView(mBrain, &warp);
  EXPECT_EQ(mBrain->mLookLocation, ZCVector3(5.0f, 6.0f, 7.0f));
  EXPECT_EQ(mBrain->mLookRotation.mPitch, -16384);

  ZCPBToggleShipControls toggle;
  // A desired state of 0 takes away both shooting and steering.
  toggle.inDesiredControlState = 0;
  EXPECT_EQ(InvokeToggleShipControls(mBrain, &toggle), 0);
  EXPECT_EQ(mBrain->mCanShoot, 0);
  EXPECT_EQ(mBrain->mCanSteer, 0);
}
}  // namespace

namespace
{
// The brain a game logic makes for a local human: it must find its own avatar in the universe's
// list when it announces itself, or it would try to open a voice connection to itself.
TEST_F(HumanBrainLifeTest, APilotSpawnedByTheGameLogicFindsItselfAmongTheAvatars)
{
  // The game logic belongs to the fixture, so its templates are kept here and put back at the end.
  ZOObject* const avatarTemplate = mSkirmish->mAvatarTemplate;
  ZOObject* const logicTemplate = mSkirmish->mAvatarLogicTemplate;
  ZOObject* const brainTemplate = mSkirmish->mPlayerBrainTemplate;
  mSkirmish->mAvatarTemplate = SkirmishAvatar::sClass;
  mSkirmish->mAvatarLogicTemplate = SkirmishAvatarLogic::sClass;
  mSkirmish->mPlayerBrainTemplate = SkirmishLocalHumanBrain::sClass;
  mSkirmish->mGameStage = 0;

  // The capture has to start before the spawn, because the brain announces itself while
  // SpawnAvatar is running.
  ZTestLogCapture log;
  ZOAvatar* avatar = mSkirmish->SpawnAvatar(false, true, nullptr);
  ASSERT_NE(avatar, nullptr);
  const int32 index = mUniverse->mAvatars.Find(avatar);
  ASSERT_GE(index, 0);
  // Builds the index as a single character, which works only for 0 to 9; the check below makes
  // sure of that range.
  const std::u16string myself =
      u"Avatar[ " + std::u16string(1, static_cast<char16_t>(u'0' + index)) + u" ] is myself... no voip connection needed";
  ASSERT_LT(index, 10);
  const std::vector<std::u16string> expected = {u"SkirmishLocalHumanBrain::HandleBrainSpawnedLocally()",
                                                u"Hooking up voip connections for avatars I know about...", myself};
  size_t next = 0;
  for (const std::u16string& line : log.Lines())
    if (next < expected.size() && line == expected[next])
      ++next;
  EXPECT_EQ(next, expected.size()) << "missing in order from line " << next;
  // Nobody asked the avatar for a voice connection to itself.
  EXPECT_EQ(avatar->mNeedsVoiceConnectionCreated, 0);
  EXPECT_EQ(mProfile->CountOf("CreateVoiceConnectionForAvatar"), 0);

  // The brain was made by the game logic and not by the fixture, so its local state is released
  // here.
  if (ZOLocalBrain* brain = avatar->GetLocalBrain())
    if (brain->IsOfClass(SkirmishLocalHumanBrain::sClass))
      static_cast<SkirmishLocalHumanBrain*>(brain)->ReleaseLocalState();
  mSkirmish->mAvatarTemplate = avatarTemplate;
  mSkirmish->mAvatarLogicTemplate = logicTemplate;
  mSkirmish->mPlayerBrainTemplate = brainTemplate;
}

// The options menu reads its texts from the pilot's brain by name.
TEST_F(HumanBrainLifeTest, OptionTextsByName)
{
  // These settings are global and outlast the test, so they are saved now and restored at the end.
  const int32 savedLevel = gMSAALevel;
  const int32 savedFullscreen = gFullscreen;
  const int32 savedPhysics = gUseExternalPhysicsEngine;
  const int32 savedPost = gZarnith->mUsePostProcessing;
  // 0.756 gives 75.6 percent, which separates cutting off from rounding: the text must be 75, not
  // 76.
  mBrain->mSFXVolumeScaler = 0.756f;
  mBrain->mSPMusicVolumeScaler = 1.0f;
  mBrain->mMPMusicVolumeScaler = 0.0f;
  mBrain->mNameDrawMode = 2;
  mBrain->LoadProfileSettings();
  mShip->mAirSpeed = 10.0f;
  gFullscreen = 0;
  gUseExternalPhysicsEngine = 1;
  gZarnith->mUsePostProcessing = 0;
  const ZUString on = gIniCache.GetLocalizedString(u"On");
  const ZUString off = gIniCache.GetLocalizedString(u"Off");
  const ZUString rez = ZUString::Format(u"%d x %d", static_cast<int32>(mView->mWidth), static_cast<int32>(mView->mHeight));
  ZUString shipSpeed;
  // The expected text comes from the ship itself, so the test does not depend on how a float is
  // written.
  ASSERT_EQ(mShip->GetMemberVarAsString(u"mAirSpeed", shipSpeed), 1);

  const struct
  {
    const ZChar* name;
    // Only the mPCAntiAlias rows depend on this. Levels 7 and -1 lie outside the known ones on
    // either side and must give a text of their own instead of reading past a table.
    int32 antiAlias;
    int32 answer;
    ZUString text;
  } cases[] = {
      {u"mSFXVolumePercent", 0, 1, ZUString(u"75")},  // truncated, not rounded
      {u"mSPMusicVolumePercent", 0, 1, ZUString(u"100")},
      {u"mMPMusicVolumePercent", 0, 1, ZUString(u"0")},
      {u"mPCAntiAlias", 0, 1, gIniCache.GetLocalizedString(u"None")},
      {u"mPCAntiAlias", 3, 1, gIniCache.GetLocalizedString(u"8x")},
      {u"mPCAntiAlias", 4, 1, gIniCache.GetLocalizedString(u"16x")},
      {u"mPCAntiAlias", 7, 1, gIniCache.GetLocalizedString(u"INVALID")},
      {u"mPCAntiAlias", -1, 1, gIniCache.GetLocalizedString(u"INVALID")},
      {u"mPCRez", 0, 1, rez},
      {u"mPostProcess", 0, 1, off},
      {u"mPCPhysX", 0, 1, on},
      {u"mPCFullScreen", 0, 1, off},
      {u"mNameDrawMode", 0, 1, ZUString(u"2")},  // the brain's own member comes first
      {u"mAirSpeed", 0, 1, shipSpeed},           // then the ship's
      {u"mWeapon", 0, 1, ZUString(u"[LeftMB]")},  // then the key mapping
      {u"NoSuchOption", 0, 0, ZUString()},
  };
  for (const auto& c : cases)
  {
    gMSAALevel = c.antiAlias;
    ZUString text;
    EXPECT_EQ(mBrain->GetMemberVarAsString(c.name, text), c.answer) << ZTestNarrow(c.name);
    // An unknown name answers 0, and its text is then not looked at.
    if (c.answer)
    {
      EXPECT_TRUE(text == c.text) << ZTestNarrow(c.name) << " " << c.antiAlias << ": " << ZTestNarrow(text.GetCString());
    }
  }
  // Without a ship, the chosen ship template answers in its place.
  mAvatar->mMainEntity = nullptr;
  // The same ship serves as the template here, so the text must equal the one read from the flown
  // ship.
  mBrain->mDesiredShipTemplate = mShip;
  ZUString text;
  EXPECT_EQ(mBrain->GetMemberVarAsString(u"mAirSpeed", text), 1);
  EXPECT_TRUE(text == shipSpeed);
  // With neither a ship nor a chosen template, nobody is left to answer for mAirSpeed.
  mBrain->mDesiredShipTemplate = nullptr;
  EXPECT_EQ(mBrain->GetMemberVarAsString(u"mAirSpeed", text), 0);
  mAvatar->mMainEntity = mShip;

  gMSAALevel = savedLevel;
  gFullscreen = savedFullscreen;
  gUseExternalPhysicsEngine = savedPhysics;
  gZarnith->mUsePostProcessing = savedPost;
}
}  // namespace

namespace
{
// The pilot who delivered Umbrite hears the depot's drop-off sound, once, at full volume and
// pitch; a depot without one, or anything that is no depot, is silent.
TEST_F(HumanBrainLifeTest, TheDepotsDropOffSoundPlaysForThePilotWhoDelivered)
{
  ZTPlayedSounds sounds;
  ZOObject* dropOff = sounds.MakeSound();
  // Both depots are of the same class and differ only in whether they have a sound.
  SkirmishUmbriteDepot* depot = static_cast<SkirmishUmbriteDepot*>(mUniverse->SpawnEntity(
      SkirmishUmbriteDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  SkirmishUmbriteDepot* silent = static_cast<SkirmishUmbriteDepot*>(mUniverse->SpawnEntity(
      SkirmishUmbriteDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  depot->mDropOffSound = dropOff;
  silent->mDropOffSound = nullptr;
  // The silent calls come first, so one check of the empty list covers all three. The return value
  // is 0 for these as well as for the real delivery, and only the recorded sounds tell them apart.
  EXPECT_EQ(mBrain->HandleUmbriteDroppedOff(silent), 0);
  EXPECT_EQ(mBrain->HandleUmbriteDroppedOff(mShip), 0);
  EXPECT_EQ(mBrain->HandleUmbriteDroppedOff(nullptr), 0);
  EXPECT_TRUE(sounds.Sounds().empty());
  EXPECT_EQ(mBrain->HandleUmbriteDroppedOff(depot), 0);
  const std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].mSound, dropOff);
}
}  // namespace
