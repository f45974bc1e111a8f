// A world with a game on it, for the tests of the game logic, teams, avatars, the local brain
// and the input handler: the fixture universe of ZTWorldTest (engine object as gZarnith, the
// spawn sector "FixtureArena.Sector" with its entities), plus
//   - a game logic of the bound class, inside the spawn sector's container, as the engine's
//     mGameLogic (MakeGameLogic makes one of another class instead);
//   - ZTReplicationRecorder: every ReplicateMemberVar since the last Clear, in order, as
//     (object, member name, reliable);
//   - ZTTriggerRecorder: the firings of the triggers it made (each as its environment, trigger
//     class name, owner, triggerer and first output index);
//   - ZTFakeProfileManager as gProfileManager: the base's defaults, with every call the world
//     makes of it recorded by name, and its active controller set by the test;
//   - MakeAvatar / AddLocalPlayer: avatars in mAvatars, local players in their controller's
//     slot of mLocalPlayerAvatars with a local brain (of ZOLocalBrain or a class derived from
//     it) bound both ways;
//   - LoadFixtureSector: one of the generated fixture sectors (FixtureOutpost, FixtureGame, ...)
//     loaded through the universe's sector loading in place of the world built in code.
// TearDown drops the profile manager and the records and leaves the rest to ZTWorldTest.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/net/MemberReplicationPending.h"
#include "engine/platform/PlatformProfileManager.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "tests/engine/world/WorldFixture.h"

// One recorded ReplicateMemberVar.
struct ZTReplication
{
  ZONetworkObject* mObject;
  std::u16string mMember;
  bool mIsReliable;

  bool operator==(const ZTReplication& inOther) const
  {
    return mObject == inOther.mObject && mMember == inOther.mMember && mIsReliable == inOther.mIsReliable;
  }
};

// Reads the pending-replication record: requests are kept there in order and nothing is sent.
class ZTReplicationRecorder
{
public:
  void Clear() { ZFClearPendingMemberReplications(); }

  std::vector<ZTReplication> All() const
  {
    std::vector<ZTReplication> result;
    const ZUArray<ZCPendingMemberReplication>& pending = ZFGetPendingMemberReplications();
    for (int32 i = 0; i < pending.GetLength(); ++i)
      result.push_back({pending[i].mObject, NameOf(pending[i].mMemberID), pending[i].mIsReliable});
    return result;
  }

  // The member names replicated for inObject, in order.
  std::vector<std::u16string> MembersOf(const ZONetworkObject* inObject) const
  {
    std::vector<std::u16string> result;
    for (const ZTReplication& replication : All())
      if (replication.mObject == inObject)
        result.push_back(replication.mMember);
    return result;
  }

  static std::u16string NameOf(const ZUID& inMemberID)
  {
    const ZUString text = inMemberID.ToString();
    return std::u16string(text.GetCString());
  }
};

// One firing of a watched trigger.
struct ZTFiredTriggers
{
  ZCStrudelEnvironment* mEnvironment;
  std::u16string mTriggerClass;  // the class the watched trigger stands for (e.g. u"ZOSTStartup")
  ZOObject* mOwner;
  ZOObject* mTriggerer;
  int32 mFirstArgument;  // the first entry of the output list; -1 for none (all outputs)
};

// Watches real firing: Watch makes a trigger that behaves as one of inTriggerClass (a test
// subclass of it; other classes get a plain trigger) and writes down each time it really fires.
// The firing that takes exactly its class (start-up, game started and ended) is watched on
// triggers of the class itself, through their firing counts.
class ZTTriggerRecorder
{
public:
  void Clear();
  // A watched trigger (triggerable, no delay, no count limit) in inContainer.
  ZOStrudelTrigger* Watch(ZOClass* inTriggerClass, ZOObject* inContainer = nullptr);
  std::vector<ZTFiredTriggers> All() const;
  // The trigger class names fired, in order (e.g. u"ZOSTCollision").
  std::vector<std::u16string> ClassNames() const
  {
    std::vector<std::u16string> result;
    for (const ZTFiredTriggers& fired : All())
      result.push_back(fired.mTriggerClass);
    return result;
  }
};

// The base profile manager's answers, with each call recorded by operation name. The test
// sets mActiveController (the base answers it from GetActiveController).
class ZTFakeProfileManager : public ZTBaseProfileManager
{
public:
  struct Call
  {
    std::string mName;
    void* mObject;  // avatar or game logic argument, else null
    int64 mArguments[4];
  };

  void OnLocalPlayerSpawned() override { Record("OnLocalPlayerSpawned"); }
  void OnAllSectorsUnloaded() override { Record("OnAllSectorsUnloaded"); }
  void OnLoadBegin() override { Record("OnLoadBegin"); }
  void OnLoadEnd() override { Record("OnLoadEnd"); }
  void OnAvatarOnlineIDChanged(ZOAvatar* inAvatar) override { Record("OnAvatarOnlineIDChanged", inAvatar); }
  void RemovePlayerFromServer(ZOAvatar* inAvatar) override { Record("RemovePlayerFromServer", inAvatar); }
  void PostLeaderboardScore(ZOAvatar* inAvatar, int32 inLeaderboardID, int32 inColumn, int64 inScore) override
  {
    Record("PostLeaderboardScore", inAvatar, inLeaderboardID, inColumn, inScore);
  }
  void SetMatchOptions(int32 inA, int32 inB, int32 inC) override
  {
    Record("SetMatchOptions", nullptr, inA, inB, inC);
    ZUPlatformProfileManager::SetMatchOptions(inA, inB, inC);
  }
  void CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar) override
  {
    Record("CreateVoiceConnectionForAvatar", inAvatar);
  }
  void HandleGameLogicCreated(ZOGameLogic* inGameLogic) override
  {
    Record("HandleGameLogicCreated", inGameLogic);
  }
  bool IsVoiceChatAllowed(int32) override { return mVoiceChatAllowed; }
  void EndOnlineSession() override { Record("EndOnlineSession"); }
  void StopSearchingForMatches() override { Record("StopSearchingForMatches"); }
  void OnGameStarted() override { Record("OnGameStarted"); }
  void OnGameEnded() override { Record("OnGameEnded"); }
  void SetPresence(int32 inController, int32 inPresenceMode, int32 inValue1, int32 inValue2) override
  {
    Record("SetPresence", nullptr, inController, inPresenceMode, inValue1, inValue2);
  }
  void OpenPlayerProfileByID(int32 inController, uint64 inOnlineID, int32 inPage) override
  {
    Record("OpenPlayerProfileByID", nullptr, inController, static_cast<int64>(inOnlineID), inPage);
  }
  void UnlockAchievement(int32 inController, int32 inAchievement) override
  {
    Record("UnlockAchievement", nullptr, inController, inAchievement);
    ZUPlatformProfileManager::UnlockAchievement(inController, inAchievement);
  }

  // The names of the recorded calls, in order.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> result;
    for (const Call& call : mCalls)
      result.push_back(call.mName);
    return result;
  }
  int32 CountOf(const std::string& inName) const
  {
    int32 count = 0;
    for (const Call& call : mCalls)
      count += call.mName == inName ? 1 : 0;
    return count;
  }

  std::vector<Call> mCalls;
  bool mVoiceChatAllowed = true;

private:
  void Record(const char* inName, void* inObject = nullptr, int64 inA = 0, int64 inB = 0, int64 inC = 0,
              int64 inD = 0)
  {
    mCalls.push_back({inName, inObject, {inA, inB, inC, inD}});
  }
};

class ZTGameWorldTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NE(ZOGameLogic::sClass, nullptr);
    ASSERT_EQ(gProfileManager, nullptr);
    mProfile = new ZTFakeProfileManager;
    mReplications.Clear();
    mTriggers.Clear();
    mGameLogic = MakeGameLogic(ZOGameLogic::sClass);
    ASSERT_NE(mGameLogic, nullptr);
  }

  void TearDown() override
  {
    if (mLoadedContainer)
    {
      // A collected container does not close its stream itself.
      mLoadedContainer->CloseStream();
      mLoadedContainer->ClearFlags(EOF_IsLoadedForEditing);
      mLoadedContainer = nullptr;
    }
    delete mProfile;
    mProfile = nullptr;
    mReplications.Clear();
    mTriggers.Clear();
    ZTWorldTest::TearDown();
  }

  // A game logic of inClass (ZOGameLogic or a class derived from it) inside the spawn sector's
  // container, made the engine's mGameLogic in place of the one before.
  ZOGameLogic* MakeGameLogic(ZOClass* inClass)
  {
    if (!inClass || !inClass->IsChildOf(ZOGameLogic::sClass))
      return nullptr;
    ZOGameLogic* logic = static_cast<ZOGameLogic*>(ZFCreateObject(
        inClass, ZUID(u"GameLogic", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    mEngine->mGameLogic = logic;
    mGameLogic = logic;
    return logic;
  }

  // An avatar (human or bot) in the universe's mAvatars, without brain.
  ZOAvatar* MakeAvatar(bool inIsHuman = true)
  {
    ZOAvatar* avatar =
        ZFCreateObjectOfClass<ZOAvatar>(ZUID(u"Avatar", 2), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = inIsHuman ? 1 : 0;
    mUniverse->mAvatars.Append(avatar);
    return avatar;
  }

  // A human local player on inController: an avatar in mAvatars and in that slot of
  // mLocalPlayerAvatars (the slots grow to reach it), with a new brain of inBrainClass (a
  // ZOLocalBrain class) whose mControllerId is inController.
  ZOAvatar* AddLocalPlayer(int32 inController, ZOClass* inBrainClass = nullptr)
  {
    ZOAvatar* avatar = MakeAvatar(true);
    ZOClass* brainClass = inBrainClass ? inBrainClass : ZOLocalBrain::sClass;
    ZOLocalBrain* brain = static_cast<ZOLocalBrain*>(ZFCreateObject(
        brainClass, ZUID(u"Brain", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    brain->mControllerId = inController;
    brain->mAvatar = avatar;
    avatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    while (mUniverse->mLocalPlayerAvatars.GetLength() <= inController)
      mUniverse->mLocalPlayerAvatars.Append(nullptr);
    mUniverse->mLocalPlayerAvatars[inController] = avatar;
    return avatar;
  }

  // A generated sector file (data/Sectors/<inName>.txt), copied into the tree and registered in
  // the container table under its name; not loaded.
  void RegisterSectorFile(const char16_t* inName)
  {
    const std::string name(ZTNarrow(inName));
    const std::filesystem::path generated =
        std::filesystem::path(ZT_GAME_FOLDER) / "ObjectFiles" / "Sectors" / (name + ".zsc");
    ASSERT_TRUE(std::filesystem::exists(generated)) << generated;
    const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "VelmoraGame" / (name + ".zsc");
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(generated, copy, std::filesystem::copy_options::overwrite_existing);
    mManager->SetContainerFileName(ZUID(inName, 1), ZUString(ZTEnginePath(copy).c_str()));
  }

  // Loads the generated fixture sector inName (data/Sectors/<inName>.txt; not FixtureArena, which
  // the world fixture builds in code) as the game loads a sector: every sector of the code-built
  // world is unloaded first, and the game logic is the one the load creates (null without).
  // mSpawnSector becomes the loaded sector and mEntities its entities.
  void LoadFixtureSector(const char16_t* inName)
  {
    RegisterSectorFile(inName);
    if (HasFatalFailure())
      return;
    // The code-built world goes with the unload; nothing of it may be held.
    mEngine->mGameLogic = nullptr;
    mGameLogic = nullptr;
    mEntities.Reset();
    // A load that finds the program quitting stops half-way.
    const int32 wasRunning = gIsRunning;
    gIsRunning = 1;
    mUniverse->FinishLoadingSector(ZUString(inName));
    gIsRunning = wasRunning;
    ASSERT_EQ(mUniverse->mSectors.GetLength(), 2);
    mSpawnSector = mUniverse->mSectors[1];
    mLoadedContainer = mSpawnSector->GetAbsoluteContainer();
    for (ZEEntity* entity : mSpawnSector->mEntities)
      mEntities.Append(entity);
    ZOObject* logic = mEngine->mGameLogic;
    mGameLogic = logic && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic) : nullptr;
  }

  static std::string ZTNarrow(const char16_t* inText)
  {
    std::string result;
    for (; *inText; ++inText)
      result += static_cast<char>(*inText);
    return result;
  }

  static ZOLocalBrain* BrainOf(ZOAvatar* inAvatar) { return inAvatar ? inAvatar->GetLocalBrain() : nullptr; }

  ZOGameLogic* mGameLogic = nullptr;
  ZOContainer* mLoadedContainer = nullptr;  // of LoadFixtureSector
  ZTFakeProfileManager* mProfile = nullptr;
  ZTReplicationRecorder mReplications;
  ZTTriggerRecorder mTriggers;
};
