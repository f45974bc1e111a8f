// The pilot statistics and the game's script operations. BM_SaveLoadStats: one save of a pilot's
// statistics to a controller's settings and one load back (counter: fields written and read).
// BM_GetStatText: the text of one statistic by name, over a list of names of every form (counter:
// names). BM_ScriptedFrame: 50 operations of the game and player operations fired in one frame
// over 16 players and 200 ship objects (counter: operations). BM_FactionMessage: one faction
// message to 16 players (counter: messages sent).
//
// Anchors, measured in the same run: BM_StatsPlainCopy writes and reads the same number of
// values into a plain array by id (the least a save and load can do); BM_PlainNameCompare
// compares one name with the 60 member names (the least a lookup can do); BM_ScriptedFrameAnchor
// finds each of 50 pins by name in a plain list and writes the linked object's field, the five
// faction messages queued as plain records on 16 plain queues (the least a frame of operations
// can do); BM_FactionMessageAnchor queues one plain record with its text on 16 plain queues.
// The pilots' queues are emptied after each frame (capacity kept), as their HUD would show them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/velmora/ships/ShipWorldBench.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameOperations.h"
#include "velmora/rules/PlayerOperations.h"
#include "velmora/rules/PlayerStatistics.h"
#include "velmora/ships/PilotMessages.h"

namespace script_operation_bench
{
// An in-memory profile with the statistics registered, made once.
ZTBaseProfileManager* Profile()
{
  static ZTBaseProfileManager* sProfile = nullptr;
  if (!sProfile)
  {
    gProfileManager = nullptr;
    sProfile = new ZTBaseProfileManager;
    ZUPlatformProfileSettingsManager* settings = sProfile->GetSettingsManager();
    for (int32 id = 1; id <= 135; ++id)
    {
      if (id >= 67 && id <= 69)
        continue;
      if (id >= 61 && id <= 63)
        settings->RegisterFloat(id, u"F", 0.0f, 0);
      else
        settings->RegisterInt(id, u"I", 0, 0);
    }
  }
  gProfileManager = sProfile;
  return sProfile;
}

void BM_SaveLoadStats(benchmark::State& state)
{
  Profile();
  PerProfileStats record;
  record.mDeathmatchCount = 7;
  int32 count = 0;
  ZFGetStatSettings(count);
  int64_t fields = 0;
  for (auto _ : state)
  {
    record.SaveStats(0);
    record.LoadStats(0);
    benchmark::DoNotOptimize(record.mDeathmatchCount);
    fields += 2 * count;
  }
  state.counters["fields"] = benchmark::Counter(static_cast<double>(fields));
}
BENCHMARK(BM_SaveLoadStats);

void BM_StatsPlainCopy(benchmark::State& state)
{
  int32 count = 0;
  const ZCStatSetting* settings = ZFGetStatSettings(count);
  std::vector<int32> store(136);
  PerProfileStats record;
  int64_t fields = 0;
  for (auto _ : state)
  {
    const char* base = reinterpret_cast<const char*>(&record);
    for (int32 i = 0; i < count; ++i)
      store[settings[i].mId] = *reinterpret_cast<const int32*>(base + settings[i].mOffset);
    char* out = reinterpret_cast<char*>(&record);
    for (int32 i = 0; i < count; ++i)
      *reinterpret_cast<int32*>(out + settings[i].mOffset) = store[settings[i].mId];
    benchmark::DoNotOptimize(store.data());
    fields += 2 * count;
  }
  state.counters["fields"] = benchmark::Counter(static_cast<double>(fields));
}
BENCHMARK(BM_StatsPlainCopy);

const std::vector<std::u16string>& StatNames()
{
  static const std::vector<std::u16string> sNames = {
      u"mKillsOfBomber", u"Fighter.mKillsOfFlagship", u"Missile.mShotsFired", u"mGameCount", u"mWingmanCount",
      u"mLongestTimeInCoop", u"Support.mDeathsByCorvette", u"mNoSuchStat", u"Fighter.mKillsOf.Bomber", u"mSecondsIn"};
  return sNames;
}

void BM_GetStatText(benchmark::State& state)
{
  PerProfileStats record;
  std::vector<ZUString> names;
  for (const std::u16string& name : StatNames())
    names.push_back(ZUString(name.c_str()));
  int64_t asked = 0;
  ZUString text;
  for (auto _ : state)
  {
    for (const ZUString& name : names)
      benchmark::DoNotOptimize(record.GetStatText(name, text));
    asked += static_cast<int64_t>(names.size());
  }
  state.counters["names"] = benchmark::Counter(static_cast<double>(asked));
}
BENCHMARK(BM_GetStatText);

void BM_PlainNameCompare(benchmark::State& state)
{
  // The member names of both records, as the lookup walks them.
  std::vector<std::u16string> members;
  for (int32 i = 0; i < 60; ++i)
    members.push_back(u"mMemberName" + std::u16string(1, char16_t(u'A' + i % 26)));
  int64_t asked = 0;
  for (auto _ : state)
  {
    for (const std::u16string& name : StatNames())
      for (const std::u16string& member : members)
        benchmark::DoNotOptimize(name == member);
    asked += static_cast<int64_t>(StatNames().size());
  }
  state.counters["names"] = benchmark::Counter(static_cast<double>(asked));
}
BENCHMARK(BM_PlainNameCompare);

// 16 players on two teams, each a local human pilot flying a ship, and 200 ships in all.
struct ScriptWorld
{
  std::vector<SkirmishShip*> mShips;
  std::vector<SkirmishLocalHumanBrain*> mBrains;
};

ScriptWorld& World()
{
  static ScriptWorld* sWorld = nullptr;
  if (sWorld)
    return *sWorld;
  ZBShipWorld();
  Profile();
  sWorld = new ScriptWorld;
  SkirmishGameLogic* rules = static_cast<SkirmishGameLogic*>(gZarnith->mGameLogic);
  rules->mTeamClass = ZOTeam::sClass;
  rules->mDefaultTeamCount = 2;
  rules->mTeams.Reset();
  rules->CreateTeams();
  gUniverse->mAvatars.Reset();
  for (int32 i = 0; i < 200; ++i)
    sWorld->mShips.push_back(ZBSpawnShip(ZCVector3(float(i % 20) * 10.0f, float(i / 20) * 10.0f, 0.0f)));
  for (int32 i = 0; i < 16; ++i)
  {
    SkirmishAvatar* avatar =
        static_cast<SkirmishAvatar*>(ZFCreateObject(SkirmishAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    gUniverse->mAvatars.Append(avatar);
    rules->mTeams[i % 2]->AddMember(avatar);
    SkirmishLocalHumanBrain* brain = static_cast<SkirmishLocalHumanBrain*>(
        ZFCreateObject(SkirmishLocalHumanBrain::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    brain->mAvatar = avatar;
    brain->mControllerId = 0;
    avatar->mBrain = static_cast<ZOLocalBrainInterface*>(static_cast<ZOLocalBrain*>(brain));
    avatar->mMainEntity = sWorld->mShips[i];
    sWorld->mShips[i]->mAvatar = avatar;
    sWorld->mBrains.push_back(brain);
  }
  return *sWorld;
}

// The pilots' faction message queues emptied, their storage kept.
void EmptyQueues(ScriptWorld& ioWorld)
{
  for (SkirmishLocalHumanBrain* brain : ioWorld.mBrains)
    brain->mQueuedFactionMessages.Clear(kFactionMessageQueueMax);
}

// A plain queued message, for the anchors.
struct PlainMessage
{
  int32 mPriority;
  std::u16string mMessage;
  float mTimeReceived;
};

// An operation with one object pin linked to a variable holding inTarget.
template <class T>
T* Linked(const char16_t* inPin, ZOObject* inTarget)
{
  T* op = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  op->SetIsRoot(true);
  if (inPin)
  {
    ZOSVObject* variable =
        static_cast<ZOSVObject*>(ZFCreateObject(ZOSVObject::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    variable->SetIsRoot(true);
    variable->mDefaultObject = inTarget;
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(inPin, 1);
    pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    op->mVariables.Append(pin);
  }
  return op;
}

void BM_ScriptedFrame(benchmark::State& state)
{
  ScriptWorld& world = World();
  std::vector<std::pair<ZOStrudelOperation*, int32>> ops;
  for (int32 i = 0; i < 5; ++i)
  {
    SkirmishShip* ship = world.mShips[i * 13];
    SkirmishLocalHumanBrain* brain = world.mBrains[i];
    ops.push_back({Linked<ZOSOFiringControl>(u"TargetShip", ship), i % 2});
    ops.push_back({Linked<ZOSOBoostControl>(u"TargetShip", ship), i % 2});
    ops.push_back({Linked<ZOSOFlyingControl>(u"TargetShip", ship), 1});
    ops.push_back({Linked<ZOSOEjectControl>(u"TargetShip", ship), 0});
    ops.push_back({Linked<ZOSOSetEntityVisibility>(u"Target", ship), 0});
    ops.push_back({Linked<ZOSOSetShipTemplate>(u"Target", brain), 0});
    ops.push_back({Linked<ZOSOSetFactionMessage>(nullptr, nullptr), 0});
    ops.push_back({Linked<ZOSOGetAverageNumberOfTeamPickups>(nullptr, nullptr), 0});
    ops.push_back({Linked<ZOSOIncrementBotDifficultyModifiers>(u"Targets", ship), 0});
    ops.push_back({Linked<ZOSOResetGameSettings>(nullptr, nullptr), 0});
  }
  for (auto& [op, input] : ops)
    if (op->IsOfClass(ZOSOSetFactionMessage::sClass))
      static_cast<ZOSOSetFactionMessage*>(op)->mLocalOnly = 1;
  ZCStrudelEnvironment environment;
  ZUArray<int32> outputs;
  int64_t fired = 0;
  for (auto _ : state)
  {
    for (auto& [op, input] : ops)
    {
      outputs.Reset();
      op->DoTheStrudel(&environment, input, &outputs);
    }
    EmptyQueues(world);
    fired += static_cast<int64_t>(ops.size());
  }
  state.counters["operations"] = benchmark::Counter(static_cast<double>(fired));
}
BENCHMARK(BM_ScriptedFrame);

void BM_ScriptedFrameAnchor(benchmark::State& state)
{
  struct PlainShip
  {
    int32 mFlags[8];
  };
  struct PlainOp
  {
    std::u16string mPin;
    PlainShip* mTarget;
    int32 mField;
    int32 mInput;
    bool mIsMessage;
  };
  std::vector<PlainShip> ships(200);
  std::vector<PlainOp> ops;
  const char16_t* pins[] = {u"TargetShip", u"TargetShip", u"TargetShip", u"TargetShip", u"Target",
                            u"Target",     u"",           u"",           u"Targets",    u""};
  for (int32 i = 0; i < 5; ++i)
    for (int32 k = 0; k < 10; ++k)
      ops.push_back({pins[k], &ships[size_t(i * 13)], k % 8, i % 2, k == 6});
  std::vector<std::vector<PlainMessage>> queues(16);
  for (auto& queue : queues)
    queue.reserve(kFactionMessageQueueMax);
  const std::u16string text = u"Fight";
  const std::u16string wanted[] = {u"TargetShip", u"Target", u"Targets"};
  int64_t fired = 0;
  for (auto _ : state)
  {
    for (PlainOp& op : ops)
    {
      if (op.mIsMessage)
      {
        for (auto& queue : queues)
          queue.push_back({0, text, 0.0f});
        continue;
      }
      for (const std::u16string& name : wanted)
        if (name == op.mPin)
        {
          op.mTarget->mFlags[op.mField] = op.mInput;
          break;
        }
    }
    for (auto& queue : queues)
      queue.clear();
    benchmark::DoNotOptimize(ships.data());
    fired += static_cast<int64_t>(ops.size());
  }
  state.counters["operations"] = benchmark::Counter(static_cast<double>(fired));
}
BENCHMARK(BM_ScriptedFrameAnchor);

void BM_FactionMessage(benchmark::State& state)
{
  World();
  ZOSOSetFactionMessage* op = Linked<ZOSOSetFactionMessage>(nullptr, nullptr);
  op->mFaction = 0;
  op->mLocalOnly = 1;
  op->mMessage = ZUString(u"Fight");
  ZCStrudelEnvironment environment;
  ZUArray<int32> outputs;
  int64_t sent = 0;
  for (auto _ : state)
  {
    op->DoTheStrudel(&environment, 0, &outputs);
    EmptyQueues(World());
    sent += 16;
  }
  state.counters["messages"] = benchmark::Counter(static_cast<double>(sent));
}
BENCHMARK(BM_FactionMessage);

void BM_FactionMessageAnchor(benchmark::State& state)
{
  std::vector<std::vector<PlainMessage>> queues(16);
  for (auto& queue : queues)
    queue.reserve(kFactionMessageQueueMax);
  const std::u16string text = u"Fight";
  int64_t sent = 0;
  for (auto _ : state)
  {
    for (auto& queue : queues)
      queue.push_back({0, text, 0.0f});
    for (auto& queue : queues)
      queue.clear();
    benchmark::DoNotOptimize(queues.data());
    sent += 16;
  }
  state.counters["messages"] = benchmark::Counter(static_cast<double>(sent));
}
BENCHMARK(BM_FactionMessageAnchor);
}  // namespace script_operation_bench
