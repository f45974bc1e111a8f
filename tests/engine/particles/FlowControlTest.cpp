// The flow controller's emission (carry, totals spread over the envelope or all at once) and the
// flow control unit's tick (nothing without a noisy nozzle, the per-tick cap, baked header words).
#include "engine/particles/ParticleFlowControl.h"
#include "tests/engine/particles/ParticleUnitFixture.h"

namespace
{
// Checks how many particles a flow emits, first on the bare controller and then through a flow
// control unit's Tick. Params builds a flow from an emission seed and an attack, sustain and
// release envelope, and MakeFlowUnit puts it into a unit, with or without a noisy nozzle. The
// expected counts follow from rate times frame time, so the unit tests set gFrameDeltaTime before
// they tick. SetUp fills the noise tables if needed and seeds the random numbers, so runs repeat.
class FlowControlTest : public ZTParticleUnitTest
{
protected:
  void SetUp() override
  {
    ZTParticleUnitTest::SetUp();
    if (!ZCNoiseSpec::AreNoiseTablesInitted())
      ZCNoiseSpec::InitNoiseTables();
    ZFSRand(1);
  }

  static ZCFlowControlParams Params(float inSeed, float inAttack, float inSustain, float inRelease)
  {
    ZCFlowControlParams params;
    std::memset(&params, 0, sizeof(params));
    params.mFlowNoiseSpec.mScale = 1.0f;
    params.mFlowNoiseSpec.mThreshLow = 0.5f;
    params.mFlowNoiseSpec.mThreshHigh = 1.0f;
    params.mFlowNoiseSpec.mAlpha = 2.0f;
    params.mFlowNoiseSpec.mBeta = 2.0f;
    params.mFlowNoiseSpec.mIterations = 1;
    params.mFlowNoiseSpec.mMatrix.SetIdentity();
    params.mEmissionRateSeed = inSeed;
    params.mEmissionASR.mAttackTime = inAttack;
    params.mEmissionASR.mSustainTime = inSustain;
    params.mEmissionASR.mSustainLevel = 1.0f;
    params.mEmissionASR.mReleaseTime = inRelease;
    return params;
  }

  ZOParticleFlowControlUnit* MakeFlowUnit(const ZCFlowControlParams& inParams, bool inWithNozzle)
  {
    ZOParticleFlowControlUnit* unit = MakeUnit<ZOParticleFlowControlUnit>(1.0f, 1.0f, {}, {}, 2000);
    unit->mFlowParams = inParams;
    unit->mLifeSpan = 10.0f;
    if (inWithNozzle)
    {
      ZOPUNNoisyNozzle* nozzle = MakeNode<ZOPUNNoisyNozzle>();
      nozzle->mNoiseSpec = inParams.mFlowNoiseSpec;
      nozzle->mColorRed = nozzle->mColorGreen = nozzle->mColorBlue = nozzle->mColorAlpha = 1.0f;
      unit->mParticleInitNodes.Append(nozzle);
    }
    // Baking comes last because it copies settings into mUnityData: the life span of 10 set above
    // is read back from byte 108 in the tick test. The nozzle must be in the list by then as well.
    unit->BakeNodes();
    return unit;
  }
};

TEST_F(FlowControlTest, ControllerEmitsThroughTheCarryOrAsATotal)
{
  // A positive seed is a rate: 10 a second is a sixth of a particle per tick, carried over until
  // it makes a whole one. A negative seed is a total: 50 over 2 s averages about 0.42 a tick, so
  // no tick emits more than one. 180 ticks last 3 s, past the envelope's end, and the total must
  // stay 50.
  const struct
  {
    const char* name;
    float seed, attack, sustain, release;
    int32 ticks;
    int32 total;
    int32 largestTick;
  } cases[] = {
      {"10 a second at 60 Hz", 10.0f, 0.0f, 100.0f, 0.0f, 60, 10, 1},
      {"50 over a 2 s envelope", -50.0f, 0.5f, 1.0f, 0.5f, 180, 50, 1},
      {"50 at once without an envelope", -50.0f, 0.0f, 0.0f, 0.0f, 180, 50, 50},
  };
  for (const auto& c : cases)
  {
    ZCFlowController flow;
    flow.Init(Params(c.seed, c.attack, c.sustain, c.release));
    flow.RestartFlow();
    int32 total = 0;
    int32 largest = 0;
    for (int32 i = 0; i < c.ticks; ++i)
    {
      const int32 n = flow.Update(1.0f / 60.0f);
      total += n;
      // The largest tick tells the last two rows apart, as both total 50.
      largest = std::max(largest, n);
    }
    EXPECT_EQ(c.total, total) << c.name;
    EXPECT_EQ(c.largestTick, largest) << c.name;
    EXPECT_GE(flow.GetSpacing(), 0.0f) << c.name;
  }
}

TEST_F(FlowControlTest, StopRequestEndsEmissionUntilReset)
{
  ZOParticleFlowControlUnit* unit = MakeFlowUnit(Params(600.0f, 0.0f, 100.0f, 0.0f), true);
  gFrameDeltaTime = 0.1f;
  auto* data = static_cast<ZUParticleFlowSpriteUnitData*>(unit->CreateUnitData(mDonk));
  mData.push_back(data);
  unit->Tick(data);
  // 600 a second for 0.1 s. Without the stop, the next tick would emit as many again.
  EXPECT_EQ(60, data->mLiveCount);
  data->OnStopSpawning();
  unit->Tick(data);
  EXPECT_EQ(60, data->mLiveCount);
  // Reset clears the live particles and also the stop request, so the next tick emits a full 60.
  data->Reset();
  EXPECT_EQ(0, data->mLiveCount);
  unit->Tick(data);
  EXPECT_EQ(60, data->mLiveCount);
}

TEST_F(FlowControlTest, UnitTickNeedsANozzleAndCapsEachTick)
{
  const struct
  {
    const char* name;
    bool nozzle;
    float rate;
    int32 live;
  } cases[] = {
      {"no nozzle", false, 100.0f, 0},
      {"nozzle", true, 100.0f, 25},
      {"capped at 1023", true, 100000.0f, 1023},
  };
  gFrameDeltaTime = 0.25f;
  for (const auto& c : cases)
  {
    ZOParticleFlowControlUnit* unit = MakeFlowUnit(Params(c.rate, 0.0f, 100.0f, 0.0f), c.nozzle);
    EXPECT_FLOAT_EQ(10.0f, Read<float>(unit->mUnityData, 108)) << c.name;
    ZUParticleUnitDataBase* data = unit->CreateUnitData(mDonk);
    mData.push_back(data);
    unit->Tick(data);
    EXPECT_EQ(c.live, data->mLiveCount) << c.name;
  }
}
}  // namespace
