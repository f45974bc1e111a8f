// The developer's sweep test over a world of static box entities (1,000 and 10,000, boxes of 1 to
// 3 units spread over the test range and 100 units of height): one whole run in ms, with the
// time per probe move (a sweep and its placement back) as "sweep"; the goal is at most 5 us per
// sweep. And one glyph-recognizer frame with 1,000 pieces in the last sector, 10 of them glyph
// triggers: while the seen glyph stays the active one (goal at most 50 us per frame), and (range
// 1) with another glyph seen every frame, which fires the triggers. BM_SweepTestMove: one probe
// move of the run alone.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <random>
#include <vector>

#include "bench/common/BenchSmoke.h"
#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/script/GlyphRecognizer.h"
#include "engine/script/StrudelOperations.h"
#include "engine/script/SweepTestStrudel.h"
#include "engine/world/Sectors.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FrameClock.h"

std::unordered_map<const ZOVisibleDonk*, ZCCollisionShapeDescription> sSweepBenchShapes;

#define ZBSWEEPBOXDONK_MEMBERS(X)
// A donk whose one collision box fills its bounding box (its description lives beside it: code
// classes keep the parent's size).
class ZBSweepBoxDonk : public ZOVisibleDonk
{
public:
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override { return &sSweepBenchShapes[this]; }
  void GetAllCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes) override
  {
    for (ZCCollisionShapeBox& box : sSweepBenchShapes[this].mBoxes)
      outShapes.Append(&box);
  }
  ZREFL_REFLECTED_CLASS(ZBSweepBoxDonk)
};
ZREFL_DEFINE_CLASS(ZBSweepBoxDonk, ZBSWEEPBOXDONK_MEMBERS)

namespace
{
void StartSweepWorld()
{
  ZBEngineWorld();
  static ZOClass* sBound = nullptr;
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFRegisterCodeClass<ZBSweepBoxDonk>(u"ZBSweepBoxDonk", ZOVisibleDonk::sClass);
  }
  gFrameDeltaTime = 1.0f / 60.0f;
}

// Static entities with one box donk each, in the world for one benchmark and discarded after.
class SweepBenchBoxes
{
public:
  explicit SweepBenchBoxes(int32 inCount)
  {
    std::mt19937 random(5u);
    std::uniform_real_distribution<float> across(-220.0f, 220.0f);
    std::uniform_real_distribution<float> height(-50.0f, 50.0f);
    std::uniform_real_distribution<float> half(0.5f, 1.5f);
    for (int32 i = 0; i < inCount; ++i)
    {
      const ZCVector3 location(across(random), across(random), height(random));
      const float size = half(random);
      ZEEntity* entity =
          static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
      entity->mLocation = location;
      entity->mRotation = ZCEulerRot(0, 0, 0);
      entity->UpdateTransforms();
      ZOVisibleDonk* donk = static_cast<ZOVisibleDonk*>(
          ZFCreateObject(ZBSweepBoxDonk::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
      donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), size);
      donk->mIsMovementBlocking = 1;
      donk->mIsMovementColliding = 1;
      ZCCollisionShapeBox box = {};
      box.mType = ECSK_Box;
      box.mDimensions = ZCVector3(size, size, size);
      sSweepBenchShapes[donk].mBoxes.Append(box);
      entity->mVisibleDonks.Append(donk);
      entity->mMainDonk = donk;
      entity->AddDonksToWorld();
      mEntities.push_back(entity);
    }
  }
  ~SweepBenchBoxes()
  {
    for (ZEEntity* entity : mEntities)
    {
      sSweepBenchShapes.erase(entity->mMainDonk);
      entity->Destroy();
      entity->SetFlags(EOF_IsGarbage);
    }
  }

  std::vector<ZEEntity*> mEntities;
};

void BM_SweepTest(benchmark::State& ioState)
{
  StartSweepWorld();
  SweepBenchBoxes boxes(static_cast<int32>(ioState.range(0)));
  int64_t moves = 0;
  int64_t intersecting = 0;
  for (auto _ : ioState)
  {
    const ZCSweepTestCounts counts = ZOSOTestAndProfileSweeps::Run();
    moves += counts.mMoves;
    intersecting += counts.mIntersecting;
  }
  if (moves == 0)
    ioState.SkipWithError("the probe made no moves");
  // Seconds per move, shown with its unit prefix (u for microseconds).
  ioState.counters["sweep"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate |
                                                                               benchmark::Counter::kInvert);
  ioState.counters["intersecting"] =
      benchmark::Counter(static_cast<double>(intersecting), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SweepTest)->Arg(1000)->Arg(10000)->ArgName("donks")->Unit(benchmark::kMillisecond)
    ->Iterations(ZBIsSmokeRun() ? 1 : 3);

// The run above is mostly its sphere overlaps (the 100-unit ones meet a fifth of the world); this
// is its probe's move alone, as the run makes it: a sweep 10 units across the axis in one of 32
// directions and the placement back, at 200 random points. Shapes: 0 line, 1 and 2 spheres of
// half size 1 and 10, 3 and 4 boxes of half size 1 and 10.
void BM_SweepTestMove(benchmark::State& ioState)
{
  StartSweepWorld();
  SweepBenchBoxes boxes(static_cast<int32>(ioState.range(0)));
  const int32 shape = static_cast<int32>(ioState.range(1));
  const ZCEulerRot rotation(0, 0, 0);
  ZEEntity* probe =
      gUniverse->SpawnEntity(ZERigidMeshEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), rotation, nullptr, nullptr);
  const float half = shape == 0 ? 0.0f : shape % 2 == 1 ? 1.0f : 10.0f;
  probe->mAmbulationType = shape <= 2 ? 1 : 2;
  probe->mMovementHalfCollisionBoxSize = ZCVector3(half, half, half);
  std::mt19937 random(9u);
  std::uniform_real_distribution<float> across(-200.0f, 200.0f);
  std::vector<ZCVector3> points;
  for (int32 i = 0; i < 200; ++i)
    points.emplace_back(across(random), across(random), 1.6f);
  int32 next = 0;
  double moved = 0.0;
  for (auto _ : ioState)
  {
    const ZCVector3& from = points[static_cast<size_t>(next % 200)];
    const int32 angle = (next / 200 % 32) * (65536 / 32);
    ++next;
    probe->SetLocationAndRotation(from, rotation, 0);
    probe->SetLocationAndRotation(ZOSOTestAndProfileSweeps::SweepTarget(from, 10.0f, angle), rotation, 1);
    benchmark::DoNotOptimize(probe->mLocation);
    moved += (probe->mLocation - from).GetLength();
  }
  // How far the sweeps let the probe go (10 units where nothing is in the way).
  ioState.counters["distance/move"] = moved / double(ioState.iterations());
  probe->Destroy();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SweepTestMove)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2, 3, 4}})
    ->ArgNames({"donks", "shape"});

ZOGlyphRecognizer* sBenchRecognizer = nullptr;

// Unnamed: each run of the benchmark makes its own.
template <class T>
T* MakeGlyphBenchRooted()
{
  T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  return object;
}

void BM_GlyphUpdate(benchmark::State& ioState)
{
  StartSweepWorld();
  const bool changing = ioState.range(0) != 0;
  ZOSector* sector = static_cast<ZOSector*>(ZFCreateObject(ZOSector::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  sector->SetIsRoot(true);
  for (int32 i = 0; i < 1000; ++i)
  {
    ZOStrudelPiece* piece =
        i % 100 == 0
            ? static_cast<ZOStrudelPiece*>(ZFCreateObject(ZOSTNewGlyphActiveGlyph::sClass, ZUID(), sector, nullptr,
                                                          nullptr, 0))
            : static_cast<ZOStrudelPiece*>(ZFCreateObject(ZOSOLog::sClass, ZUID(), sector, nullptr, nullptr, 0));
    if (piece->IsOfClass(ZOStrudelTrigger::sClass))
      static_cast<ZOStrudelTrigger*>(piece)->mIsTriggerable = 1;
    sector->mStrudelPieces.Append(piece);
  }
  gUniverse->mSectors.Append(sector);

  sBenchRecognizer = MakeGlyphBenchRooted<ZOGlyphRecognizer>();
  ZOGlyph* glyphs[2] = {MakeGlyphBenchRooted<ZOGlyph>(), MakeGlyphBenchRooted<ZOGlyph>()};
  sBenchRecognizer->mGlyphSearchList.Append(glyphs[0]);
  sBenchRecognizer->mGlyphSearchList.Append(glyphs[1]);
  sBenchRecognizer->mLostGlyphTimeOut = 1.0f;
  ZOGlyphRecognizer* (*savedHook)() = gGetGlyphRecognizer;
  gGetGlyphRecognizer = [] { return sBenchRecognizer; };
  ZOGlyphRecognizer::SetSeenGlyph(glyphs[0]);
  sBenchRecognizer->Update();

  int32 frame = 0;
  for (auto _ : ioState)
  {
    gTotalTime += gFrameDeltaTime;
    // The universe's environment is ticked once a frame, which resets its loop guard.
    gUniverse->mDefaultStrudelEnvironment.TickSustainedOperations();
    if (changing)
      ZOGlyphRecognizer::SetSeenGlyph(glyphs[++frame & 1]);
    sBenchRecognizer->Update();
    benchmark::DoNotOptimize(sBenchRecognizer->mActiveGlyph);
  }
  if (sBenchRecognizer->mActiveGlyph == nullptr)
    ioState.SkipWithError("no glyph was active");
  // The last frame's update recognised the seen glyph (and made it the active one).
  ioState.counters["recognised_last_frame"] =
      sBenchRecognizer->mLastTimeRecognized == gTotalTime && sBenchRecognizer->mActiveGlyph == glyphs[frame & 1]
          ? 1.0
          : 0.0;

  ZOGlyphRecognizer::SetSeenGlyph(nullptr);
  gGetGlyphRecognizer = savedHook;
  gUniverse->mSectors.Remove(sector);
  sector->mStrudelPieces.Reset();
  sector->SetIsRoot(false);
  sBenchRecognizer->SetIsRoot(false);
  glyphs[0]->SetIsRoot(false);
  glyphs[1]->SetIsRoot(false);
  sBenchRecognizer = nullptr;
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_GlyphUpdate)->Arg(0)->Arg(1)->ArgName("changing");
}  // namespace
