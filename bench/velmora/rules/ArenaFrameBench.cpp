// BM_ArenaFrame: a whole frame of a deathmatch in SkirmishArena at 1280 x 720 on the GL device
// (Mesa's software rasterizer): the program started in-process on a copy of the built game data,
// the arena loaded as the front end's Deathmatch loads it (the next game filled in, the main loop
// loading it), 16 of its fighters (8 a faction, facing each other 120 units apart, each with a gun
// of its own) sliding up and down their lines and firing at each other, besides the local
// player's. One iteration is one pass of the main loop (the engine object's tick: game logic,
// ships, bolts, hits; the windows' ticks and render), not waiting out the frame's time, ended by
// reading the back buffer back so the time is the device's work.
//
// Its anchor is measured in the same run, in the same program, first: the frame of FixtureRender
// that BM_SectorFramePlain times (engine_bench), drawn the same way. Counters: frame_ms (mean),
// render_ms and render_share (the same world drawn once more after each frame, outside the
// measured time, over the frame), sector_frame_ms (the anchor) and vs_sector_frame (frame over
// anchor); shots fired and bolts in flight (mean) are the work.
// Run with LP_NUM_THREADS set to the cores to use, alone (--benchmark_filter=ArenaFrame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/common/BenchSmoke.h"
#include "bench/engine/render/BackBufferProbe.h"
#include "bench/engine/render/InProcessProgramBench.h"
#include "bench/velmora/ships/ShipWorldBench.h"
#include "d3d/D3D.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/render/PostEffects.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/rules/GameStartup.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"

namespace arena_frame_bench
{
using Clock = std::chrono::steady_clock;

constexpr int32 kShipsPerFaction = 8;
// The smoke run checks that the frame does its work (shots, bolts): a few frames of each part
// show that; the figures need the full counts.
const int32 kAnchorFrames = ZBIsSmokeRun() ? 2 : 20;
// Frames before the measurement: the local player's ship is chosen and spawns, the first bolts fly.
const int32 kWarmUpFrames = ZBIsSmokeRun() ? 30 : 120;
const int32 kMeasuredFrames = ZBIsSmokeRun() ? 10 : 60;

ZURenderView* sView = nullptr;
IDirect3DSurface9* sProbeCopy = nullptr;
std::vector<SkirmishShip*> sShips;
double sSectorFrameMs = 0.0;
bool sStarted = false;
bool sReady = false;

double Milliseconds(Clock::time_point inFrom, Clock::time_point inTo)
{
  return std::chrono::duration<double, std::milli>(inTo - inFrom).count();
}

void Render()
{
  sView->Render();
  gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
}

int64_t BoltsInFlight()
{
  int64_t count = 0;
  for (ZEEntity* entity : gUniverse->mSpawnSector->mEntities)
    if (entity && entity->IsOfClass(SkirmishBullet::sClass) && !entity->IsTemplate() &&
        !entity->IsAnyFlags(EOF_IsDestroyed))
      ++count;
  return count;
}

// Steers the fighters: sliding up and down their lines, always facing the other side.
void Steer(int64_t inFrame)
{
  for (SkirmishShip* ship : sShips)
  {
    ship->mDesiredVelocity = ZCVector3(0.0f, (inFrame / 120) % 2 ? 10.0f : -10.0f, 0.0f);
    ship->mDesiredRotation.mYaw = ship->mFaction == 1 ? 0 : 32768;
    ship->mDesiredAimRotation = ship->mDesiredRotation;
  }
}

// One frame of the arena as the program runs it: the main loop's pass (input, the engine
// object's tick, networking, the windows' ticks and render, the particle ticker), not waiting out
// the frame's time; the back buffer read back after it.
void ArenaFrame(int64_t inFrame)
{
  Steer(inFrame);
  ZFMainLoopPass(0);
  gD3DDevice->GetRenderTargetData(gBackBuffer, sProbeCopy);
}

SkirmishShip* SpawnFighter(ZEEntity* inTemplate, const ZCVector3& inLocation, int32 inFaction)
{
  ZCEulerRot facing(0, 0, 0);
  facing.mYaw = inFaction == 1 ? 0 : 32768;
  ZEEntity* spawned = gUniverse->SpawnEntity(SkirmishShip::sClass, inLocation, facing, nullptr, inTemplate);
  if (!spawned || !spawned->IsOfClass(SkirmishShip::sClass))
    return nullptr;
  SkirmishShip* ship = static_cast<SkirmishShip*>(spawned);
  // Nobody dies and the guns never run dry: every frame does the same work.
  ship->mMaxHealth = 1.0e9f;
  ship->mHealth = 1.0e9f;
  ship->mEnergyRegeneration = 1000.0f;
  ship->mCachedEnergyRegenMod = 1.0f;
  ship->mCachedShieldRegenMod = 1.0f;
  ship->mFaction = inFaction;
  ship->mDesiredRotation = ship->mRotation;
  ship->mDesiredAimRotation = ship->mRotation;
  ZBGiveAvatar(ship, inFaction);
  ship->mIsShooting = 1;
  return ship;
}

// Starts the program, measures the anchor on FixtureRender, then loads the arena and its fighters.
bool Start()
{
  if (sStarted)
    return sReady;
  sStarted = true;
  // The game's classes and start-up, as the program's main hands them to the engine.
  gModuleEntries.mGameDataTypeLoader = ZFLoadGameScriptClasses;
  gModuleEntries.mGameStartupHook = ZFGameStartupHook;
  if (!ZBStartProgramAndLoad("zarnith_arena_frame_bench",
                             "[Display]\r\nWidth = 1280\r\nHeight = 720\r\nFullscreen = 0\r\n"
                             "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n"
                             "[Audio]\r\nUseAudio = 0\r\n",
                             u"FixtureRender"))
    return false;
  if (gUniverse->mSectors.GetLength() != 2)
    return false;
  sProbeCopy = ZBMakeBackBufferProbe();
  sView = gWindowManager->mMainWindow;
  if (!sProbeCopy || !sView)
    return false;
  // The anchor, as BM_SectorFramePlain draws it: no post-processing.
  gZarnith->mUsePostProcessing = 0;
  gBloomEnabled = 0;
  Render();
  const Clock::time_point anchorStart = Clock::now();
  for (int32 i = 0; i < kAnchorFrames; ++i)
    Render();
  sSectorFrameMs = Milliseconds(anchorStart, Clock::now()) / kAnchorFrames;

  // The arena as the front end starts a deathmatch: the next game filled in, then loaded by the
  // main loop's passes on the load thread.
  ZOGameConfiguration* next = gZarnith->mNextGame;
  next->mNextSectorName = ZUString(u"SkirmishArena");
  next->mHostType = 0;
  next->mMultiplayerType = 0;
  next->mMultiplayerMode = 0;
  next->mIPAddress = ZUString();
  next->mShouldLoadNow = 1;
  for (int32 pass = 0; pass < 100000 && (next->mShouldLoadNow || gZarnith->mIsLoadingThreaded); ++pass)
    ZFMainLoopPass(0);
  ZOGameLogic* logic = static_cast<ZOGameLogic*>(gZarnith->mGameLogic);
  if (gUniverse->mSectors.GetLength() != 2 || !logic || logic->mGameStage != 1)
    return false;
  ZOObject* fighter = ZFFindObject(u"SkirmishArena.Fighter");
  if (gUniverse->mSectors.GetLength() != 2 || !fighter || !fighter->IsOfClass(SkirmishShip::sClass))
    return false;
  for (int32 i = 0; i < kShipsPerFaction; ++i)
  {
    const float y = float(i) * 12.0f - 42.0f;
    for (int32 faction = 1; faction <= 2; ++faction)
    {
      SkirmishShip* ship =
          SpawnFighter(static_cast<ZEEntity*>(fighter), ZCVector3(faction == 1 ? -60.0f : 60.0f, y, 0.0f), faction);
      if (!ship)
        return false;
      sShips.push_back(ship);
    }
  }
  gZarnith->mUsePostProcessing = 0;
  gBloomEnabled = 0;
  for (int32 i = 0; i < kWarmUpFrames; ++i)
    ArenaFrame(i);
  sReady = true;
  return true;
}

void BM_ArenaFrame(benchmark::State& ioState)
{
  if (!Start())
  {
    ioState.SkipWithError("no EGL device, another engine in this process, or the arena or its fighter did not load");
    return;
  }
  int64_t frame = kWarmUpFrames;
  int64_t shotsBefore = 0;
  for (SkirmishShip* ship : sShips)
    shotsBefore += ship->mShotsFired;
  double frameMs = 0.0;
  double renderMs = 0.0;
  int64_t bolts = 0;
  int64_t frames = 0;
  for (auto _ : ioState)
  {
    const Clock::time_point start = Clock::now();
    ArenaFrame(frame++);
    frameMs += Milliseconds(start, Clock::now());
    // The renderer's part, under the same load: the same world drawn once more without its
    // ticks, outside the measured time.
    ioState.PauseTiming();
    const Clock::time_point renderStart = Clock::now();
    Render();
    renderMs += Milliseconds(renderStart, Clock::now());
    bolts += BoltsInFlight();
    ++frames;
    ioState.ResumeTiming();
  }
  int64_t shots = -shotsBefore;
  for (SkirmishShip* ship : sShips)
    shots += ship->mShotsFired;
  const double meanFrame = frames > 0 ? frameMs / double(frames) : 0.0;
  ioState.counters["frame_ms"] = meanFrame;
  ioState.counters["render_ms"] = frames > 0 ? renderMs / double(frames) : 0.0;
  ioState.counters["render_share"] = frameMs > 0.0 ? renderMs / frameMs : 0.0;
  ioState.counters["sector_frame_ms"] = sSectorFrameMs;
  ioState.counters["vs_sector_frame"] = sSectorFrameMs > 0.0 ? meanFrame / sSectorFrameMs : 0.0;
  ioState.counters["shots"] = double(shots);
  ioState.counters["bolts_in_flight"] = frames > 0 ? double(bolts) / double(frames) : 0.0;
  ioState.SetItemsProcessed(frames);
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
}  // namespace arena_frame_bench
