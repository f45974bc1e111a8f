// Timelines: one frame of a timeline animating 100 entities with 3 member subtracks of 32 keys
// each (the goal is at most 300 ns per subtrack; member writes, so no entity moves), one curve
// evaluation over 256 keys (the segment search is linear), and starting a timeline that binds
// 100 objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/script/Montagio.h"
#include "engine/script/MontagioSubTracks.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"

namespace
{
template <class T>
T* Rooted(std::vector<ZOObject*>& ioMade, ZOClass* inClass = T::sClass)
{
  T* object = static_cast<T*>(ZFCreateObject(inClass, ZUID(), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  ioMade.push_back(object);
  return object;
}

template <class T>
void Keys(ZCInterpolator<T>& ioCurve, int32 inCount, T (*inValue)(int32))
{
  for (int32 k = 0; k < inCount; ++k)
    ioCurve.mCurveData.Append(ZCInterpolationPoint<T>(float(k), inValue(k), inValue(0), k % 3));
}

ZCVector3 VectorAt(int32 inKey)
{
  return ZCVector3(float(inKey), 1.0f, 2.0f);
}
float FloatAt(int32 inKey)
{
  return float(inKey) * 0.5f;
}

// A started timeline over inEntities loose entities, three member subtracks of inKeys keys each.
ZOSOMontagio* MemberTimeline(std::vector<ZOObject*>& ioMade, int32 inEntities, int32 inKeys,
                             ZCStrudelEnvironment& ioEnvironment)
{
  ZBEngineTypes();
  ZOSOMontagio* timeline = Rooted<ZOSOMontagio>(ioMade);
  timeline->mDuration = float(inKeys);
  timeline->mSpeed = 1.0f;
  timeline->mShouldLoop = 1;
  timeline->AddTrack(ZUID(u"Crowd", 1));
  for (int32 e = 0; e < inEntities; ++e)
  {
    ZOSVObject* variable = Rooted<ZOSVObject>(ioMade);
    variable->mDefaultObject = Rooted<ZEEntity>(ioMade);
    timeline->mVariables[0].mConnections.Append(ZCEditNetworkNodeIOConnection{variable, 0});
  }
  ZOMZCVector3SubTrack* velocity = Rooted<ZOMZCVector3SubTrack>(ioMade);
  velocity->mMVID = ZUID(u"mVelocity", 1);
  Keys<ZCVector3>(velocity->mInterpolator, inKeys, VectorAt);
  ZOMZPFloatSubTrack* health = Rooted<ZOMZPFloatSubTrack>(ioMade);
  health->mMVID = ZUID(u"mHealth", 1);
  Keys<float>(health->mInterpolator, inKeys, FloatAt);
  ZOMZPFloatSubTrack* life = Rooted<ZOMZPFloatSubTrack>(ioMade);
  life->mMVID = ZUID(u"mTimeToLive", 1);
  Keys<float>(life->mInterpolator, inKeys, FloatAt);
  for (ZOMSubTrack* subTrack : {static_cast<ZOMSubTrack*>(velocity), static_cast<ZOMSubTrack*>(health),
                                static_cast<ZOMSubTrack*>(life)})
    timeline->mTracks[0].mSubTracks.Append(subTrack);
  timeline->FireInput(&ioEnvironment, 0);
  return timeline;
}

void Release(std::vector<ZOObject*>& ioMade, ZCStrudelEnvironment& ioEnvironment)
{
  ioEnvironment.Reset();
  for (ZOObject* object : ioMade)
    object->SetIsRoot(false);
  ioMade.clear();
}

void BM_TimelineTick(benchmark::State& ioState)
{
  std::vector<ZOObject*> made;
  ZCStrudelEnvironment environment;
  ZOSOMontagio* timeline = MemberTimeline(made, 100, 32, environment);
  // Frames of a little over a third of a second walk the whole curve and wrap.
  gFrameDeltaTime = 0.37f;
  for (auto _ : ioState)
    environment.TickSustainedOperations();
  // The entities whose velocity the subtrack wrote (every key's is (t, 1, 2)).
  int64_t written = 0;
  for (const ZCEditNetworkNodeIOConnection& connection : timeline->mVariables[0].mConnections)
  {
    const ZEEntity* entity =
        static_cast<const ZEEntity*>(static_cast<ZOSVObject*>(connection.mConnectedToNode)->mDefaultObject);
    written += entity->mVelocity.mY == 1.0f && entity->mVelocity.mZ == 2.0f ? 1 : 0;
  }
  ioState.counters["entities_written"] = double(written);
  ioState.SetItemsProcessed(ioState.iterations() * 100 * 3);
  ioState.SetLabel("items: subtracks evaluated");
  Release(made, environment);
}
BENCHMARK(BM_TimelineTick);

void BM_CurveEvaluate(benchmark::State& ioState)
{
  const int32 keys = static_cast<int32>(ioState.range(0));
  ZCZCVector3Interpolator curve;
  for (int32 k = 0; k < keys; ++k)
    curve.mCurveData.Append(ZCZCVector3InterpolationPoint(float(k), VectorAt(k), VectorAt(0), EIT_Linear));
  float time = 0.0f;
  ZCVector3 value(0.0f, 0.0f, 0.0f);
  int64_t onCurve = 0;
  for (auto _ : ioState)
  {
    curve.Evaluate(time, value);
    benchmark::DoNotOptimize(value);
    // Every key is (k, 1, 2): a value between two of them has y 1 and z 2.
    onCurve += value.mY == 1.0f && value.mZ == 2.0f ? 1 : 0;
    time = time + 0.61f >= float(keys) ? 0.0f : time + 0.61f;
  }
  ioState.counters["values_on_curve"] = double(onCurve);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CurveEvaluate)->Arg(256);

void BM_TimelineStart(benchmark::State& ioState)
{
  std::vector<ZOObject*> made;
  ZCStrudelEnvironment environment;
  ZOSOMontagio* timeline = MemberTimeline(made, 100, 2, environment);
  int64_t started = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    // The last start's timeline, running in the environment.
    started += environment.mSustainedStrudelOperationInstances.GetLength() > 0 ? 1 : 0;
    environment.Reset();
    // Each start counts against the loop guard, which a frame's tick resets.
    environment.mOperationCount = 0;
    ioState.ResumeTiming();
    timeline->FireInput(&environment, 0);
  }
  started += environment.mSustainedStrudelOperationInstances.GetLength() > 0 ? 1 : 0;
  ioState.counters["timelines_started"] = double(started);
  Release(made, environment);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_TimelineStart);
}  // namespace
