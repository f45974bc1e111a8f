// Physics fluid particle units over a recording fake of the runtime's fluid functions: the one
// fluid and its emitters, the spawning switch, the count mismatch, the once-a-frame update, the
// records the runtime's ids index (an id past them is skipped), the instance fill and the batch
// draw, and the fatal second owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/particles/PhysicsFluidParticles.h"
#include "foundation/core/MemoryManager.h"
#include "tests/engine/particles/ParticleUnitFixture.h"

namespace
{
struct ZTFakeEmitter
{
  float mRate = -1.0f;
  ZCMatrix mPose;
  bool mReleased = false;
};

// What the fake runtime was asked; one instance per test.
struct ZTFakeFluidRuntime
{
  bool mInUse = true;
  int32 mFluidsMade = 0;
  int32 mFluidsReleased = 0;
  int32 mCreatedWithMax = -1;
  std::deque<ZTFakeEmitter> mEmitters;
  int32 mFluidTag = 0;
};
ZTFakeFluidRuntime* sRuntime = nullptr;

void* FakeCreateFluid(void*, const ZCFluidParams& inParams, uint32*, void** outParticleData, int32,
                      const ZUArray<ZCVector3>*, ZUArray<uint32>*, uint32*)
{
  ++sRuntime->mFluidsMade;
  sRuntime->mCreatedWithMax = inParams.mMaxParticles;
  *outParticleData = ZFAlloc(inParams.mMaxParticles * int32(sizeof(ZCPhysicsFluidParticle)), 8);
  std::memset(*outParticleData, 0, size_t(inParams.mMaxParticles) * sizeof(ZCPhysicsFluidParticle));
  return &sRuntime->mFluidTag;
}
void FakeReleaseFluid(void*)
{
  ++sRuntime->mFluidsReleased;
}
void* FakeCreateEmitter(void*, const ZCFluidEmitterParams&)
{
  sRuntime->mEmitters.emplace_back();
  return &sRuntime->mEmitters.back();
}
void FakeSetPose(void* inEmitter, const ZCMatrix& inPose)
{
  static_cast<ZTFakeEmitter*>(inEmitter)->mPose = inPose;
}
void FakeSetRate(void* inEmitter, float inRate)
{
  static_cast<ZTFakeEmitter*>(inEmitter)->mRate = inRate;
}
void FakeReleaseEmitter(void* inEmitter)
{
  static_cast<ZTFakeEmitter*>(inEmitter)->mReleased = true;
}
}  // namespace

// Writes size = the constant into every new particle; update: colour red = the life fraction.
#define ZTFLUIDPROBEINIT_MEMBERS(X)
class ZTFluidProbeInit : public ZOParticleInitNode
{
public:
  void InitParticle(ZUParticleUnitDataBase*, uint8* ioParticle) const override
  {
    reinterpret_cast<ZCSpriteParticle*>(ioParticle)->mSize = ZCVector2(2.0f, 3.0f);
    ++sInits;
  }
  static int32 sInits;
  ZREFL_REFLECTED_CLASS(ZTFluidProbeInit)
};
int32 ZTFluidProbeInit::sInits = 0;

#define ZTFLUIDPROBEUPDATE_MEMBERS(X)
class ZTFluidProbeUpdate : public ZOParticleUpdateNode
{
public:
  void UpdateParticle(ZUParticleUnitDataBase*, uint8* ioParticle) const override
  {
    ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(ioParticle);
    particle->mColor = ZCFloatColor(particle->mLifeFraction, 0.5f, 0.25f, 1.0f);
    ++sUpdates;
  }
  static int32 sUpdates;
  ZREFL_REFLECTED_CLASS(ZTFluidProbeUpdate)
};
int32 ZTFluidProbeUpdate::sUpdates = 0;

ZREFL_DEFINE_CLASS(ZTFluidProbeInit, ZTFLUIDPROBEINIT_MEMBERS)
ZREFL_DEFINE_CLASS(ZTFluidProbeUpdate, ZTFLUIDPROBEUPDATE_MEMBERS)

class ZTFluidUnitTest : public ZTParticleDrawTest
{
protected:
  void SetUp() override
  {
    ZTParticleDrawTest::SetUp();
    static ZOClass* sBoundFor = nullptr;
    if (sBoundFor != ZOParticleInitNode::sClass)
    {
      sBoundFor = ZOParticleInitNode::sClass;
      ZFRegisterCodeClass<ZTFluidProbeInit>(u"ZTFluidProbeInit", ZOParticleInitNode::sClass);
      ZFRegisterCodeClass<ZTFluidProbeUpdate>(u"ZTFluidProbeUpdate", ZOParticleUpdateNode::sClass);
    }
    ZTFluidProbeInit::sInits = 0;
    ZTFluidProbeUpdate::sUpdates = 0;
    sRuntime = &mRuntime;
    mSavedHooks = gFluidParticleRuntimeHooks;
    gFluidParticleRuntimeHooks = ZCFluidParticleRuntimeHooks{
        [] { return sRuntime->mInUse; }, FakeCreateFluid,    FakeReleaseFluid,  FakeCreateEmitter,
        FakeSetPose,                     FakeSetRate,        FakeReleaseEmitter};
    mDonk->mPhysicsEnvironment = &mScene;
  }
  void TearDown() override
  {
    for (ZUParticleUnitDataBase* data : mData)
      delete data;
    mData.clear();
    ZFReleaseFluidParticles();
    gFluidParticleRuntimeHooks = mSavedHooks;
    sRuntime = nullptr;
    ZTParticleDrawTest::TearDown();
  }

  ZOPhysicsEngineFluidParticleUnit* MakeFluidUnit(ZOParticleSystem* inSystem, int32 inMax = 1000, int32 inParamsMax = 1000)
  {
    auto* unit = Make<ZOPhysicsEngineFluidParticleUnit>();
    unit->mParticleSystem = inSystem;
    unit->mMaxParticleCount = inMax;
    unit->mFluidParams.mMaxParticles = inParamsMax;
    unit->mFluidEmitterParams.mParticlesPerSecond = 40.0f;
    unit->mFluidEmitterParams.mParticleLifetime = 4.0f;
    unit->mFluidEmitterParams.mRotation = ZCEulerRot(0, 16384, 0);
    inSystem->mParticleUnits.Append(unit);
    return unit;
  }
  ZUPhysicsEngineFluidParticleUnitData* DataOn(ZOPhysicsEngineFluidParticleUnit* inUnit, ZOParticleSystemDonk* inDonk)
  {
    auto* data = static_cast<ZUPhysicsEngineFluidParticleUnitData*>(inUnit->CreateUnitData(inDonk));
    mData.push_back(data);
    return data;
  }
  ZOParticleSystemDonk* MakeDonk(bool inSpawning, const ZCVector3& inAt)
  {
    auto* donk = Make<ZOParticleSystemDonk>();
    donk->mParticleSystemData.mIsSpawning = inSpawning ? 1 : 0;
    donk->mObjectToWorld.SetFromTranslationAndEulerRot(inAt, ZCEulerRot(0, 0, 0));
    donk->mPhysicsEnvironment = &mScene;
    return donk;
  }
  // Puts particles into the runtime's buffer as a step would: (id, remaining lifetime) pairs,
  // and the ids made this step.
  static void Step(const std::vector<std::pair<uint32, float>>& inParticles, const std::vector<uint32>& inCreated)
  {
    ZCFluidParticleStats stats = ZFGetFluidParticleStats();
    auto* particles = reinterpret_cast<ZCPhysicsFluidParticle*>(stats.mParticleBuffer);
    for (size_t i = 0; i < inParticles.size(); ++i)
      particles[i] = ZCPhysicsFluidParticle{ZCVector3(float(i), 1.0f, 2.0f), inParticles[i].second, inParticles[i].first};
    *stats.mParticleCountRef = uint32(inParticles.size());
    for (size_t i = 0; i < inCreated.size(); ++i)
      stats.mCreatedIds[i] = inCreated[i];
    *stats.mCreatedIdCountRef = uint32(inCreated.size());
  }
  static const ZCSpriteParticle* Record(uint32 inId)
  {
    return reinterpret_cast<const ZCSpriteParticle*>(ZFGetFluidParticleStats().mRecordOf(inId));
  }

  ZTFakeFluidRuntime mRuntime;
  ZCFluidParticleRuntimeHooks mSavedHooks = {};
  int32 mScene = 0;
};

// The edge cases of the units, one row each.
TEST_F(ZTFluidUnitTest, EdgeCases)
{
  struct Case
  {
    const char* mName;
    std::function<void()> mRun;
  };
  const Case cases[] = {
      {"two donks of one system share the fluid, each with its own emitter, rate and pose",
       [this] {
         auto* unit = MakeFluidUnit(mSystem);
         ZOParticleSystemDonk* a = MakeDonk(true, ZCVector3(1.0f, 0.0f, 0.0f));
         ZOParticleSystemDonk* b = MakeDonk(false, ZCVector3(0.0f, 7.0f, 0.0f));
         auto* dataA = DataOn(unit, a);
         auto* dataB = DataOn(unit, b);
         EXPECT_EQ(mRuntime.mFluidsMade, 1);
         ASSERT_NE(dataA->mEmitter, nullptr);
         ASSERT_NE(dataB->mEmitter, nullptr);
         EXPECT_NE(dataA->mEmitter, dataB->mEmitter);
         unit->Tick(dataA);
         unit->Tick(dataB);
         const auto* emitterA = static_cast<ZTFakeEmitter*>(dataA->mEmitter);
         const auto* emitterB = static_cast<ZTFakeEmitter*>(dataB->mEmitter);
         EXPECT_FLOAT_EQ(emitterA->mRate, 40.0f);
         EXPECT_FLOAT_EQ(emitterB->mRate, 0.0f);
         // The emitter's own rotation comes before the donk's place.
         EXPECT_NEAR(emitterA->mPose.GetTranslation().mX, 1.0f, 1e-5f);
         EXPECT_NEAR(emitterB->mPose.GetTranslation().mY, 7.0f, 1e-5f);
         const ZCMatrix expected = a->mObjectToWorld * ZCMatrix(unit->mFluidEmitterParams.mRotation);
         for (int32 i = 0; i < 16; ++i)
           EXPECT_FLOAT_EQ(emitterA->mPose.mElements[i], expected.mElements[i]) << i;
         // The global unit data's emitter was released at once.
         EXPECT_TRUE(mRuntime.mEmitters.front().mReleased);
       }},
      {"stopping the spawning sets the rate to 0 and the particles live on",
       [this] {
         auto* unit = MakeFluidUnit(mSystem);
         ZOParticleSystemDonk* donk = MakeDonk(true, ZCVector3(0.0f, 0.0f, 0.0f));
         auto* data = DataOn(unit, donk);
         Step({{3, 2.0f}, {4, 1.0f}}, {3, 4});
         UpdateFluidParticles(1);
         donk->mParticleSystemData.mIsSpawning = 0;
         unit->Tick(data);
         EXPECT_FLOAT_EQ(static_cast<ZTFakeEmitter*>(data->mEmitter)->mRate, 0.0f);
         EXPECT_EQ(data->mIsEmitting, 0);
         UpdateFluidParticles(2);
         EXPECT_EQ(ZFGetFluidParticleStats().mParticleCount, 2u);
         donk->mParticleSystemData.mIsSpawning = 1;
         unit->Tick(data);
         EXPECT_FLOAT_EQ(static_cast<ZTFakeEmitter*>(data->mEmitter)->mRate, 40.0f);
       }},
      {"a count of 500 against parameters of 1000 shows the mismatch; the first unit ends with 1000",
       [this] {
         auto* unit = MakeFluidUnit(mSystem, 500, 1000);
         unit->SetID(ZUID(u"Drips"));
         DataOn(unit, mDonk);
         ASSERT_EQ(sBoxTexts.size(), 1u);
         EXPECT_EQ(sBoxTexts[0], std::u16string(u"max particle count in Drips doesn't match max particle count in "
                                                  u"fluid params for same unit.  eventually this will be forced.  for "
                                                  u"now, fix it yourself. "));
         EXPECT_EQ(unit->mMaxParticleCount, 1000);
         EXPECT_EQ(unit->mFluidParams.mMaxParticles, 1000);
         EXPECT_EQ(mRuntime.mCreatedWithMax, 1000);
         EXPECT_EQ(unit->mTotalParticlesToSpawn, 0);
       }},
      {"two updates in one engine frame do the work once",
       [this] {
         auto* unit = MakeFluidUnit(mSystem);
         unit->mParticleUpdateNodes.Append(MakeNode<ZTFluidProbeUpdate>());
         unit->mParticleInitNodes.Append(MakeNode<ZTFluidProbeInit>());
         DataOn(unit, mDonk);
         Step({{0, 1.0f}}, {0});
         UpdateFluidParticles(5);
         UpdateFluidParticles(5);
         EXPECT_EQ(ZTFluidProbeInit::sInits, 1);
         EXPECT_EQ(ZTFluidProbeUpdate::sUpdates, 1);
         EXPECT_EQ(ZFGetFluidParticleStats().mLastUpdateFrame, 5u);
         UpdateFluidParticles(6);
         EXPECT_EQ(ZTFluidProbeUpdate::sUpdates, 2);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    c.mRun();
    for (ZUParticleUnitDataBase* data : mData)
      delete data;
    mData.clear();
    ZFReleaseFluidParticles();
    mSystem->mParticleUnits.Clear();
    sBoxTexts.clear();
    mRuntime.mEmitters.clear();
    mRuntime.mFluidsMade = 0;
  }
}

// Init nodes run on the ids made this step, then the life fraction is 0; update nodes see
// 1 - remaining / lifetime; the fill writes position, colour, size and rotation per particle.
TEST_F(ZTFluidUnitTest, UpdateAppliesNodesAndFillsInstances)
{
  auto* unit = MakeFluidUnit(mSystem);
  unit->mParticleInitNodes.Append(MakeNode<ZTFluidProbeInit>());
  unit->mParticleUpdateNodes.Append(MakeNode<ZTFluidProbeUpdate>());
  DataOn(unit, mDonk);
  EXPECT_EQ(ZFGetFluidParticleStats().mStride, kFluidParticleFixedSize);

  Step({{7, 3.0f}, {9, 1.0f}}, {7, 9});
  UpdateFluidParticles(1);
  EXPECT_EQ(ZTFluidProbeInit::sInits, 2);
  EXPECT_EQ(ZFGetFluidParticleStats().mCreatedIdCount, 0u);
  ASSERT_NE(Record(7), nullptr);
  EXPECT_FLOAT_EQ(Record(7)->mLifeFraction, 0.25f);
  EXPECT_FLOAT_EQ(Record(9)->mLifeFraction, 0.75f);
  EXPECT_FLOAT_EQ(Record(9)->mSize.mY, 3.0f);

  ZUParticleUnitDataBase* global = ZFGetFluidParticleStats().mGlobalUnitData;
  ASSERT_NE(global, nullptr);
  ASSERT_NE(global->mVertexBuffer, nullptr);
  EXPECT_EQ(global->mVertexBuffer->mElementCount, kFluidParticleCapacity);
  ASSERT_EQ(0, global->mVertexBuffer->Lock(0, 0, 1));
  const auto* instances = static_cast<const float*>(global->mVertexBuffer->mLockedBufferArea);
  ASSERT_NE(instances, nullptr);
  const int32 floats = global->mVertexBuffer->mElementSize / 4;
  const float first[10] = {0.0f, 1.0f, 2.0f, 0.25f, 0.5f, 0.25f, 1.0f, 2.0f, 3.0f, 0.0f};
  const float second[10] = {1.0f, 1.0f, 2.0f, 0.75f, 0.5f, 0.25f, 1.0f, 2.0f, 3.0f, 0.0f};
  for (int32 i = 0; i < 10; ++i)
  {
    EXPECT_FLOAT_EQ(instances[i], first[i]) << i;
    EXPECT_FLOAT_EQ(instances[floats + i], second[i]) << i;
  }
  global->mVertexBuffer->Unlock();

  // One instanced draw of the two filled records.
  ZUCameraView view;
  mRecording->GetRecorder().ClearCalls();
  DrawFluidParticles(nullptr, &view);
  std::string all;
  for (const std::string& call : Calls())
    all += call + "\n";
  EXPECT_NE(all.find("DrawIndexedPrimitive"), std::string::npos) << all;
  EXPECT_NE(all.find("SetStreamSourceFreq(0, 1073741826)"), std::string::npos) << all;
}

// A fluid record is the sprite record's first 64 bytes: node data starts at 64, not 96.
TEST_F(ZTFluidUnitTest, NodeDataFollowsTheSixtyFourByteRecord)
{
  struct Case
  {
    const char* mName;
    bool mVelocity;
    bool mRotationRate;
    int32 mVelocityOffset;
    int32 mRotationRateOffset;
    int32 mStride;
  };
  const Case cases[] = {
      {"no node data", false, false, 0, 0, 64},
      {"velocity", true, false, 64, 0, 76},
      {"velocity and rotation rate", true, true, 64, 76, 80},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    auto* unit = Make<ZOPhysicsEngineFluidParticleUnit>();
    if (c.mVelocity)
      unit->mParticleInitNodes.Append(MakeNode<ZOPINVelocity>());
    if (c.mRotationRate)
      unit->mParticleInitNodes.Append(MakeNode<ZOPINRotationAndRate>());
    unit->ComputeDataLayout();
    EXPECT_EQ(unit->mVelocityDataOffset, c.mVelocityOffset);
    EXPECT_EQ(unit->mRotationRateDataOffset, c.mRotationRateOffset);
    EXPECT_EQ(unit->mParticleDataStride, c.mStride);
  }
}

// Ids from the runtime index a block of 1,000 records: an id past it is skipped and counted, the
// particles beside it are still handled, and the fill leaves it out.
TEST_F(ZTFluidUnitTest, RuntimeIdsPastTheRecordBlockAreSkipped)
{
  auto* unit = MakeFluidUnit(mSystem);
  unit->mParticleUpdateNodes.Append(MakeNode<ZTFluidProbeUpdate>());
  DataOn(unit, mDonk);
  Step({{999, 1.0f}, {1000, 1.0f}, {0xFFFFFFFFu, 1.0f}, {2, 1.0f}}, {1000, 999, 123456});
  UpdateFluidParticles(1);
  EXPECT_EQ(ZFGetFluidParticleStats().mSkippedIdCount, 4);
  EXPECT_EQ(ZTFluidProbeUpdate::sUpdates, 2);
  EXPECT_EQ(Record(1000), nullptr);

  // Counts past the buffers are read as the buffers' sizes, never further: the 996 zeroed
  // records after the four above are particle 0, and the bad ids are skipped again.
  *ZFGetFluidParticleStats().mParticleCountRef = 5000;
  *ZFGetFluidParticleStats().mCreatedIdCountRef = 5000;
  UpdateFluidParticles(2);
  EXPECT_EQ(ZTFluidProbeUpdate::sUpdates, 2 + 998);
  EXPECT_EQ(ZFGetFluidParticleStats().mSkippedIdCount, 4 + 2 + 2);
}

// Without the runtime a fluid unit makes nothing; with a second system owning fluid units the
// program stops with the message naming both.
TEST_F(ZTFluidUnitTest, NoRuntimeAndSecondOwner)
{
  mRuntime.mInUse = false;
  auto* unit = MakeFluidUnit(mSystem);
  ZUPhysicsEngineFluidParticleUnitData* idle = DataOn(unit, mDonk);
  EXPECT_EQ(idle->mEmitter, nullptr);
  EXPECT_EQ(mRuntime.mFluidsMade, 0);
  UpdateFluidParticles(1);
  EXPECT_FALSE(ZFIsFluidParticleBatchInUse());

  mRuntime.mInUse = true;
  mSystem->SetID(ZUID(u"Rain"));
  DataOn(unit, mDonk);
  EXPECT_TRUE(ZFIsFluidParticleBatchInUse());
  ZOParticleSystem* other = Make<ZOParticleSystem>();
  other->SetID(ZUID(u"Snow"));
  auto* otherUnit = MakeFluidUnit(other);
  ZUPhysicsEngineFluidParticleUnitData* second = DataOn(otherUnit, mDonk);
  const std::u16string text = u"multiple physics particles systems are in use- you can only have one and I see both "
                              u"Snow and Rain";
  ASSERT_EQ(sFatalTexts.size(), 1u);
  EXPECT_EQ(sFatalTexts[0], text);
  ASSERT_FALSE(sBoxTexts.empty());
  EXPECT_EQ(sBoxTexts.back(), text);
  EXPECT_EQ(second->mEmitter, nullptr);
  EXPECT_TRUE(ZFParticleSystemHasFluidUnit(other));
}

// The noisy nozzle on fluid records: it writes colour, size, spin and its node data but never a
// place, flags or lifetime (the runtime's; the record has none), nor does a place node. A
// particle under the clamp stays in the runtime but is hidden, neither updated nor drawn, until
// the runtime makes its id again.
TEST_F(ZTFluidUnitTest, NoisyNozzleShapesAndHidesFluidParticles)
{
  auto* unit = MakeFluidUnit(mSystem);
  ZOPINSpawnAtOffset* offset = MakeNode<ZOPINSpawnAtOffset>();
  offset->mOffset.mMin = ZCVector3(100.0f, 100.0f, 100.0f);
  // Style 4: no offset, direction (1, 0, 0).
  ZOPUNNoisyNozzle* nozzle = MakeNozzle(4, 0.0f);
  nozzle->mVelocity = 3.0f;
  nozzle->mDisplacementOffset = 9.0f;
  // Whatever the noise, the mapped value is 1.
  nozzle->mNoiseSpec.mThreshLow = nozzle->mNoiseSpec.mThreshHigh = 1.0f;
  nozzle->mColorRed = 0.5f;
  nozzle->mParticleScaleX = 2.0f;
  nozzle->mParticleScaleY = 5.0f;
  nozzle->mSpinRate = 4.0f;
  nozzle->mDoTimeToLive = nozzle->mDoPhriction = 1;
  // The nozzle tints the colour the colour node gave (a fluid record starts as zeros).
  ZOPINColor* white = MakeNode<ZOPINColor>();
  white->mColor = Constant(ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f));
  unit->mParticleInitNodes.Append(offset);
  unit->mParticleInitNodes.Append(white);
  unit->mParticleInitNodes.Append(nozzle);
  unit->mParticleUpdateNodes.Append(MakeNode<ZTFluidProbeUpdate>());
  unit->ComputeDataLayout();
  DataOn(unit, mDonk);
  const int32 stride = ZFGetFluidParticleStats().mStride;
  ASSERT_GT(stride, kFluidParticleFixedSize);
  ASSERT_EQ(unit->mVelocityDataOffset, kFluidParticleFixedSize);

  Step({{7, 3.0f}, {9, 1.0f}}, {7, 9});
  UpdateFluidParticles(1);
  const uint8* seven = ZFGetFluidParticleStats().mRecordOf(7);
  const ZCSpriteParticle* particle = Record(7);
  EXPECT_FLOAT_EQ(particle->mInitialColor.mR, 0.5f);
  EXPECT_FLOAT_EQ(particle->mSize.mY, 5.0f);
  EXPECT_TRUE(Read<ZCVector3>(seven, uint32(unit->mVelocityDataOffset)) == ZCVector3(3.0f, 0.0f, 0.0f));
  EXPECT_FLOAT_EQ(Read<float>(seven, uint32(unit->mRotationRateDataOffset)), 4.0f);
  // The record of id 8, between the two, is untouched.
  const uint8* eight = ZFGetFluidParticleStats().mRecordOf(8);
  EXPECT_TRUE(std::all_of(eight, eight + stride, [](uint8 inByte) { return inByte == 0; }));
  EXPECT_EQ(ZFGetFluidParticleStats().mFilledCount, 2);
  EXPECT_EQ(ZTFluidProbeUpdate::sUpdates, 2);

  // Clamp above every value: both new particles are hidden; the runtime keeps them.
  nozzle->mEmissionClampLevel = 1000.0f;
  Step({{7, 2.0f}, {9, 0.5f}}, {7, 9});
  UpdateFluidParticles(2);
  EXPECT_EQ(ZFGetFluidParticleStats().mHiddenCount, 2);
  EXPECT_EQ(ZFGetFluidParticleStats().mFilledCount, 0);
  EXPECT_EQ(ZTFluidProbeUpdate::sUpdates, 2);

  // Id 7 made again under an open nozzle is a new particle and shows; 9 stays hidden.
  nozzle->mEmissionClampLevel = 0.0f;
  Step({{7, 4.0f}, {9, 0.25f}}, {7});
  UpdateFluidParticles(3);
  EXPECT_EQ(ZFGetFluidParticleStats().mHiddenCount, 1);
  EXPECT_EQ(ZFGetFluidParticleStats().mFilledCount, 1);
  EXPECT_EQ(ZTFluidProbeUpdate::sUpdates, 3);

  // Only a fluid record can be hidden.
  uint8 elsewhere[64] = {};
  EXPECT_FALSE(ZFHideNewFluidParticle(elsewhere));
  EXPECT_FALSE(ZFHideNewFluidParticle(seven + 1));
}
