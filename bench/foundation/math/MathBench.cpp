#include <benchmark/benchmark.h>

#include <cmath>

#include "foundation/core/Clock.h"
#include "foundation/core/Random.h"
#include "foundation/math/TrigTables.h"
#include "foundation/math/ZarnithMatrix.h"

namespace
{
// A spread of inputs so that the branches and table reads are not always the same.
constexpr int kInputCount = 256;

void EnsureTables()
{
  if (!gCosTable)
  {
    ZFInitPlatform();
    ZFInitTrigTables();
  }
  ZFSeedRandom(12);
}

ZCQuat RandomUnitQuat()
{
  ZCQuat q(ZFRandomUnitFloat() - 0.5f, ZFRandomUnitFloat() - 0.5f, ZFRandomUnitFloat() - 0.5f,
           ZFRandomUnitFloat() - 0.5f);
  q.Normalize();
  return q;
}
}  // namespace

static void BM_MatrixFromEuler(benchmark::State& state)
{
  EnsureTables();
  ZCEulerRot rots[kInputCount];
  for (ZCEulerRot& rot : rots)
    rot = ZCEulerRot(ZFRand() * 2, ZFRand() * 2, ZFRand() * 2);
  const ZCVector3 translation(10.0f, 20.0f, -40.0f);
  const ZCVector3 scale(1.0f, 2.0f, 3.0f);
  ZCMatrix m;
  int i = 0;
  for (auto _ : state)
  {
    m.SetFromTranslationEulerRotAndScale(translation, rots[i++ & (kInputCount - 1)], scale);
    benchmark::DoNotOptimize(m);
  }
  // The matrices made, if the last one is one: its translation and its volume (the scale's 6).
  const bool made = m.GetTranslation().mX == translation.mX && std::fabs(std::fabs(m.GetDeterminant()) - 6.0f) < 1e-3f;
  state.counters["matrices_made"] = made ? double(state.iterations()) : 0.0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixFromEuler);

static void BM_SetFromQuat(benchmark::State& state)
{
  EnsureTables();
  ZCQuat quats[kInputCount];
  for (ZCQuat& q : quats)
    q = RandomUnitQuat();
  ZCMatrix m;
  int i = 0;
  for (auto _ : state)
  {
    m.SetFromQuat(quats[i++ & (kInputCount - 1)]);
    benchmark::DoNotOptimize(m);
  }
  // The rotations made, if the last one is a rotation (determinant 1).
  state.counters["matrices_made"] = std::fabs(m.GetDeterminant() - 1.0f) < 1e-3f ? double(state.iterations()) : 0.0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetFromQuat);

static void BM_SetInverse(benchmark::State& state)
{
  EnsureTables();
  ZCMatrix sources[kInputCount];
  for (ZCMatrix& m : sources)
    m.SetFromTranslationEulerRotAndScale(ZCVector3(ZFRandomUnitFloat(), 2.0f, 3.0f),
                                         ZCEulerRot(ZFRand() * 2, ZFRand() * 2, ZFRand() * 2),
                                         ZCVector3(1.0f + ZFRandomUnitFloat(), 2.0f, 0.5f));
  ZCMatrix inverse;
  int i = 0;
  for (auto _ : state)
  {
    inverse.SetInverse(sources[i++ & (kInputCount - 1)]);
    benchmark::DoNotOptimize(inverse);
  }
  // The inverses made, if the last one undoes its source.
  const float volume = inverse.GetDeterminant() * sources[(i - 1) & (kInputCount - 1)].GetDeterminant();
  state.counters["inverses_made"] = std::fabs(volume - 1.0f) < 1e-3f ? double(state.iterations()) : 0.0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInverse);

static void BM_Slerp(benchmark::State& state)
{
  EnsureTables();
  ZCQuat ends[kInputCount + 1];
  for (ZCQuat& q : ends)
    q = RandomUnitQuat();
  ZCQuat out;
  int i = 0;
  for (auto _ : state)
  {
    const int index = i++ & (kInputCount - 1);
    ZFSlerpQuat(out, 0.3f, ends[index], ends[index + 1]);
    benchmark::DoNotOptimize(out);
  }
  // The rotations blended, if the last blend is a unit quaternion.
  const float length = out.mX * out.mX + out.mY * out.mY + out.mZ * out.mZ + out.mW * out.mW;
  state.counters["blends_made"] = std::fabs(length - 1.0f) < 1e-3f ? double(state.iterations()) : 0.0;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Slerp);
