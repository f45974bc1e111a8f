// BM_FullMatchFrame/<mode>: a whole frame of a match played by 16 bots (8 a faction) in each mode's
// arena at 1280 x 720 on the GL device (Mesa's software rasterizer): the program started
// in-process on a copy of the built game data, the arena loaded as the front end loads it (the
// next game filled in with the mode's game-type index, the main loop loading it), then bots added
// through the master brain until 16 fly, the program's own pilot in the arena's fighter (unsteered,
// its camera on the match). The bots think, aim and shoot, ships die and come back;
// only the mode's end is held off (no score goal, no time limit, objectives that do not fall), so
// every measured frame is a frame of a running match. One iteration is one pass of the main loop
// with the bots' tick run just before it, ended by reading the back buffer back.
//
// Counters: frame_ms (mean wall time) and frame_cpu_ms (the process's CPU time over the frame,
// every thread); bots_ms and bots_share (the master brain's tick: the AI controllers and every
// bot's update, run by the benchmark in the game logic's place); render_ms and render_share (the
// same world drawn once more after each frame, outside the measured time, over the frame);
// particles_cpu_ms and particles_share (CPU time of the particle ticker's thread, which ticks the
// trails, flashes and explosions beside the main thread, over the frame's CPU time; the kernel
// counts it in 10 ms steps, so a short run may read 0); world_ms and
// world_share (what is left of the frame: the ships' flight with its movement sweeps and
// collisions, the bolts and their hits, the rules and the network, which the engine does not time
// apart). Work: bots flying and shots fired over the measured frames; pilot_flying, the share of
// measured frames in which the local pilot flies (while it has no ship, its selection screen
// covers the arena).
// Run with LP_NUM_THREADS set to the cores to use, alone (--benchmark_filter=FullMatchFrame).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "bench/common/BenchSmoke.h"
#include "bench/engine/render/BackBufferProbe.h"
#include "bench/engine/render/InProcessProgramBench.h"
#include "d3d/D3D.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/render/PostEffects.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameStartup.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

namespace full_match_bench
{
using Clock = std::chrono::steady_clock;

constexpr int32 kBots = 16;
// The smoke run checks that a frame does its work; the figures need the full counts.
// The smoke run's warm-up still lets the bots spawn, meet and shoot (frames run at the real clock).
const int32 kWarmUpFrames = ZBIsSmokeRun() ? 180 : 240;
const int32 kMeasuredFrames = ZBIsSmokeRun() ? 20 : 120;

struct ZBMode
{
  const char* mName;
  const char16_t* mArena;
  int32 mGameType;     // the next game's game-type index
  const char* mShip;   // the program's own pilot's ship (ZARNITH_TEST_SHIP)
};
// Capture point first: the smoke run plays the first mode only.
const ZBMode kModes[] = {
    {"Conquest", u"ConquestArena", 1, "ConquestArena.Fighter"},
    {"Deathmatch", u"BotArena", 0, "BotArena.Fighter"},
    {"Tickets", u"TicketArena", 0, "TicketArena.Fighter"},
    {"Assault", u"AssaultArena", 2, "AssaultArena.Fighter"},
    {"CoopDefence", u"CoopArena", 0, "CoopArena.Fighter"},
};

IDirect3DSurface9* sProbeCopy = nullptr;
ZURenderView* sView = nullptr;
bool sStarted = false;
bool sReady = false;

double Milliseconds(Clock::time_point inFrom, Clock::time_point inTo)
{
  return std::chrono::duration<double, std::milli>(inTo - inFrom).count();
}

double ProcessCpuMs()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

// CPU time of the particle ticker's thread (found by its name among the process's threads), in
// milliseconds; 0 when it runs no thread of its own.
double ParticleTickerCpuMs()
{
  static const long sTicksPerSecond = sysconf(_SC_CLK_TCK);
  double total = 0.0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return 0.0;
  while (dirent* entry = readdir(tasks))
  {
    if (entry->d_name[0] == '.')
      continue;
    const std::string folder = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(folder + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("ParticleTicker", 0) != 0)
      continue;
    std::ifstream stat(folder + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the name's closing parenthesis: state is the 3rd field, utime the 14th.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int i = 3; fields >> field; ++i)
    {
      if (i == 14)
        user = std::stoull(field);
      else if (i == 15)
      {
        system = std::stoull(field);
        break;
      }
    }
    total += double(user + system) * 1000.0 / double(sTicksPerSecond);
  }
  closedir(tasks);
  return total;
}

bool Start()
{
  if (sStarted)
    return sReady;
  sStarted = true;
  gModuleEntries.mGameDataTypeLoader = ZFLoadGameScriptClasses;
  gModuleEntries.mGameStartupHook = ZFGameStartupHook;
  // Enough bot names for both factions.
  std::string config =
      "[Display]\r\nWidth = 1280\r\nHeight = 720\r\nFullscreen = 0\r\n"
      "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n[Audio]\r\nUseAudio = 0\r\n";
  for (const char* section : {"ArvBotNames", "KetBotNames"})
  {
    config += std::string("[") + section + "]\r\n";
    for (int32 i = 1; i <= kBots; ++i)
      config += "Bot" + std::to_string(i) + " = " + section + std::to_string(i) + "\r\n";
  }
  if (!ZBStartProgramAndLoad("zarnith_full_match_bench", config, u"FixtureRender"))
    return false;
  sProbeCopy = ZBMakeBackBufferProbe();
  sView = gWindowManager->mMainWindow;
  sReady = sProbeCopy && sView;
  return sReady;
}

// The mode's arena loaded as the front end loads it, the end held off and the factions filled
// with bots; the running logic, or null.
SkirmishGameLogic* LoadMatch(const ZBMode& inMode)
{
  // The program's own pilot takes its ship at once, as a player would: its camera then follows
  // the match, where the selection screen would otherwise cover it in every measured frame.
  setenv("ZARNITH_TEST_SHIP", inMode.mShip, 1);
  ZOGameConfiguration* next = gZarnith->mNextGame;
  next->mNextSectorName = ZUString(inMode.mArena);
  next->mHostType = 0;
  next->mMultiplayerType = 0;
  next->mMultiplayerMode = inMode.mGameType;
  next->mIPAddress = ZUString();
  next->mShouldLoadNow = 1;
  for (int32 pass = 0; pass < 100000 && (next->mShouldLoadNow || gZarnith->mIsLoadingThreaded); ++pass)
    ZFMainLoopPass(0);
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!logic || logic->mGameStage != 1 || !logic->mMasterBrain)
    return nullptr;
  // No clock, no goals, and nothing that ends the match by falling.
  logic->mGameDuration = 1.0e9f;
  logic->mMaxTeamScore = 0;
  logic->mMaxPlayerScore = 0;
  for (ZOTeam* team : logic->mTeams)
    if (team)
      team->mScore = 1.0e6f;
  for (ZUObjectIterator<ZEEntity> it(ZEEntity::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZEEntity* entity = it.GetCurrent();
    if (!entity->IsTemplate() && entity->mIsDamageable && !entity->IsOfClass(SkirmishShip::sClass))
      entity->mHealth = 1.0e9f;
  }
  SkirmishAIMasterBrain* master = logic->mMasterBrain;
  while (master->mAIBrains.GetLength() < kBots)
    if (!master->AddBot())
      return nullptr;
  // The benchmark runs the bots' tick itself, in the logic's place, to time it.
  gBotsBrainDead = 1;
  gZarnith->mUsePostProcessing = 0;
  gBloomEnabled = 0;
  return logic;
}

// Each ship's shots so far, by ship and spawn: a ship made at a dead one's address, or one whose
// count was folded into its pilot's statistics (which restarts its spawn time), is a new key.
struct ZBShipKey
{
  const SkirmishShip* mShip;
  float mSpawnTime;
  bool operator==(const ZBShipKey& inOther) const
  {
    return mShip == inOther.mShip && mSpawnTime == inOther.mSpawnTime;
  }
};
struct ZBShipKeyHash
{
  size_t operator()(const ZBShipKey& inKey) const
  {
    return std::hash<const void*>()(inKey.mShip) ^ std::hash<float>()(inKey.mSpawnTime);
  }
};
using ZBShotCounts = std::unordered_map<ZBShipKey, int64_t, ZBShipKeyHash>;

ZBShotCounts ShotsByShip()
{
  ZBShotCounts shots;
  for (ZUObjectIterator<SkirmishShip> it(SkirmishShip::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    if (!it.GetCurrent()->IsTemplate())
      shots[{it.GetCurrent(), it.GetCurrent()->mSpawnTime}] = it.GetCurrent()->mShotsFired;
  return shots;
}

// The shots the ships flying now fired since inBefore. A ship that died meanwhile took its count
// with it, so this is a floor: read it after each frame, where little is lost.
int64_t ShotsSince(const ZBShotCounts& inBefore)
{
  int64_t shots = 0;
  for (const auto& [ship, now] : ShotsByShip())
  {
    const auto before = inBefore.find(ship);
    const int64_t fired = before == inBefore.end() ? now : now - before->second;
    shots += fired > 0 ? fired : 0;
  }
  return shots;
}

int64_t BotsFlying(SkirmishAIMasterBrain* inMaster)
{
  int64_t flying = 0;
  for (SkirmishLocalAIBrain* bot : inMaster->mAIBrains)
    if (bot && bot->mAvatar && bot->mAvatar->mMainEntity &&
        !bot->mAvatar->mMainEntity->IsAnyFlags(EOF_IsDestroyed))
      ++flying;
  return flying;
}

// Whether the local pilot (the program's own player, whom nobody steers here) flies a ship: while
// it has none, its ship selection screen lies over the arena and is most of what is drawn.
bool PilotFlying()
{
  for (ZUObjectIterator<SkirmishLocalHumanBrain> it(SkirmishLocalHumanBrain::sClass, EOF_IsGarbage); it.IsValid();
       it.Next())
  {
    SkirmishLocalHumanBrain* pilot = it.GetCurrent();
    if (!pilot->IsTemplate() && pilot->mAvatar && pilot->mAvatar->mMainEntity &&
        !pilot->mAvatar->mMainEntity->IsAnyFlags(EOF_IsDestroyed))
      return true;
  }
  return false;
}

void BM_FullMatchFrame(benchmark::State& ioState)
{
  const ZBMode& mode = kModes[ioState.range(0)];
  ioState.SetLabel(mode.mName);
  if (!Start())
  {
    ioState.SkipWithError("no EGL device or another engine in this process");
    return;
  }
  SkirmishGameLogic* logic = LoadMatch(mode);
  if (!logic)
  {
    ioState.SkipWithError("the arena, its game or its bots did not load");
    return;
  }
  SkirmishAIMasterBrain* master = logic->mMasterBrain;
  // The measured frames are the fight's: the frames run at the real clock, and a bot's first ship
  // comes only after the arena's respawn time (five seconds in the bot arena), so the warm-up goes
  // on past its length until every bot has flown and a shot was fired in the latest frame (the
  // sides are fighting now), however slow the machine; a match that never gets there within
  // minutes is an error.
  const Clock::time_point deadline = Clock::now() + std::chrono::minutes(2);
  bool allFlown = false;
  int64_t firedLast = 0;
  for (int32 i = 0; i < kWarmUpFrames || !allFlown || firedLast == 0; ++i)
  {
    if (Clock::now() > deadline)
    {
      gBotsBrainDead = 0;
      ioState.SkipWithError(allFlown ? "the bots flew but did not fire" : "the bots did not all fly");
      return;
    }
    const ZBShotCounts before = ShotsByShip();
    allFlown = allFlown || BotsFlying(master) >= kBots;
    master->Tick();
    ZFMainLoopPass(0);
    // Read back as a measured frame does: the warm-up keeps the measured frames' pace (the game
    // clock is the real one) and leaves no drawing still owed when the measuring starts.
    gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
    firedLast = ShotsSince(before);
  }
  ZBShotCounts shotsBefore = ShotsByShip();
  int64_t shots = 0;
  double frameMs = 0.0;
  double frameCpuMs = 0.0;
  double botsMs = 0.0;
  double renderMs = 0.0;
  int64_t flying = 0;
  int64_t pilotFlying = 0;
  int64_t frames = 0;
  const double particlesBefore = ParticleTickerCpuMs();
  for (auto _ : ioState)
  {
    const double cpuStart = ProcessCpuMs();
    const Clock::time_point start = Clock::now();
    master->Tick();
    const Clock::time_point botsEnd = Clock::now();
    ZFMainLoopPass(0);
    gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
    const Clock::time_point end = Clock::now();
    frameCpuMs += ProcessCpuMs() - cpuStart;
    frameMs += Milliseconds(start, end);
    botsMs += Milliseconds(start, botsEnd);
    ioState.PauseTiming();
    const Clock::time_point renderStart = Clock::now();
    sView->Render();
    gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
    renderMs += Milliseconds(renderStart, Clock::now());
    flying += BotsFlying(master);
    pilotFlying += PilotFlying() ? 1 : 0;
    shots += ShotsSince(shotsBefore);
    shotsBefore = ShotsByShip();
    ++frames;
    ioState.ResumeTiming();
  }
  const double particlesMs = ParticleTickerCpuMs() - particlesBefore;
  gBotsBrainDead = 0;
  const double n = frames > 0 ? double(frames) : 1.0;
  ioState.counters["frame_ms"] = frameMs / n;
  ioState.counters["frame_cpu_ms"] = frameCpuMs / n;
  ioState.counters["bots_ms"] = botsMs / n;
  ioState.counters["bots_share"] = frameMs > 0.0 ? botsMs / frameMs : 0.0;
  ioState.counters["render_ms"] = renderMs / n;
  ioState.counters["render_share"] = frameMs > 0.0 ? renderMs / frameMs : 0.0;
  ioState.counters["particles_cpu_ms"] = particlesMs / n;
  ioState.counters["particles_share"] = frameCpuMs > 0.0 ? particlesMs / frameCpuMs : 0.0;
  const double worldMs = frameMs - botsMs - renderMs;
  ioState.counters["world_ms"] = (worldMs > 0.0 ? worldMs : 0.0) / n;
  ioState.counters["world_share"] = frameMs > 0.0 && worldMs > 0.0 ? worldMs / frameMs : 0.0;
  ioState.counters["bots_flying"] = double(flying) / n;
  ioState.counters["pilot_flying"] = double(pilotFlying) / n;
  ioState.counters["shots"] = double(shots);
  ioState.SetItemsProcessed(frames);
}
BENCHMARK(BM_FullMatchFrame)
    ->DenseRange(0, int(sizeof(kModes) / sizeof(kModes[0])) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kMeasuredFrames);
}  // namespace full_match_bench
