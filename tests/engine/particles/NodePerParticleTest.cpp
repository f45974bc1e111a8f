// The stock particle nodes one particle at a time, as the physics fluid applies them: each init
// node leaves a fresh record as the unit's baked spawn does (same seed, same draws), and each
// update node changes a live one as the baked update loop does.
#include "engine/particles/ParticleFlowControl.h"
#include "tests/engine/particles/ParticleUnitFixture.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
class NodePerParticleTest : public ZTParticleUnitTest
{
protected:
  // The record the baked spawn makes with the generator seeded by inSeed.
  std::vector<uint8> Baked(ZOParticleUnit* inUnit, ZUParticleSimpleSpriteUnitData* ioData, uint32 inSeed)
  {
    ZFSRand(inSeed);
    EXPECT_TRUE(inUnit->SpawnParticle(ioData, 2.0f, 0.0f, 0.0f, ZCVector3(0.0f, 0.0f, 0.0f)));
    const uint8* raw = ioData->mPool.GetSlot(ioData->mNewestIndex);
    return std::vector<uint8>(raw, raw + ioData->mPool.mStride);
  }
  // A fresh record (white, at the spawn position, still) through the init nodes in list order,
  // with the same seed. (A baked unit drops its node lists outside the editor.)
  std::vector<uint8> PerParticle(const std::vector<ZOParticleInitNode*>& inNodes, ZUParticleSimpleSpriteUnitData* ioData,
                                 uint32 inSeed)
  {
    std::vector<uint8> record(size_t(ioData->mPool.mStride), 0);
    ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(record.data());
    particle->mInitialColor = particle->mColor = ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
    ZFSRand(inSeed);
    for (ZOParticleInitNode* node : inNodes)
      node->InitParticle(ioData, record.data());
    return record;
  }
  static void ExpectSameParticle(const ZOParticleUnit* inUnit, const std::vector<uint8>& inBaked,
                                 const std::vector<uint8>& inNodes)
  {
    const ZCSpriteParticle& a = *reinterpret_cast<const ZCSpriteParticle*>(inBaked.data());
    const ZCSpriteParticle& b = *reinterpret_cast<const ZCSpriteParticle*>(inNodes.data());
    EXPECT_TRUE(a.mPosition == b.mPosition);
    EXPECT_EQ(std::memcmp(&a.mInitialColor, &b.mInitialColor, sizeof(ZCFloatColor)), 0);
    EXPECT_EQ(std::memcmp(&a.mColor, &b.mColor, sizeof(ZCFloatColor)), 0);
    EXPECT_EQ(a.mInitialRotation, b.mInitialRotation);
    EXPECT_EQ(a.mRotation, b.mRotation);
    EXPECT_EQ(a.mInitialSize.mX, b.mInitialSize.mX);
    EXPECT_EQ(a.mSize.mY, b.mSize.mY);
    for (const int32 offset : {inUnit->mVelocityDataOffset, inUnit->mRotationRateDataOffset})
    {
      if (offset > 0)
      {
        const size_t bytes = offset == inUnit->mVelocityDataOffset ? 12 : 4;
        EXPECT_EQ(std::memcmp(inBaked.data() + offset, inNodes.data() + offset, bytes), 0);
      }
    }
    if (inUnit->IsFilmStrip())
    {
      EXPECT_EQ(Read<float>(inBaked.data(), kFilmStripFrameOffset), Read<float>(inNodes.data(), kFilmStripFrameOffset));
    }
  }
};

TEST_F(NodePerParticleTest, InitNodesLeaveTheRecordTheBakedSpawnMakes)
{
  mDonk->mObjectToWorld.SetFromTranslation(ZCVector3(5.0f, 6.0f, 7.0f));
  ZOPINSpawnInSphere* sphere = Make<ZOPINSpawnInSphere>();
  sphere->mRadius.mFunctionType = EUFT_Random;
  sphere->mRadius.mMin = 1.0f;
  sphere->mRadius.mMax = 3.0f;
  ZOPINSpawnInSphere* point = Make<ZOPINSpawnInSphere>();
  point->mRadius = Constant(0.0f);
  ZOPINSpawnAtOffset* offset = Make<ZOPINSpawnAtOffset>();
  offset->mOffset = Constant(ZCVector3(1.0f, 2.0f, 3.0f));
  ZOPINVelocity* oriented = Make<ZOPINVelocity>();
  oriented->mVelocity.mFunctionType = EUFT_Random;
  oriented->mVelocity.mMin = ZCVector3(-1.0f, -2.0f, -3.0f);
  oriented->mVelocity.mMax = ZCVector3(1.0f, 2.0f, 3.0f);
  oriented->mUseLocalOrientation = 1;
  oriented->mInheritOwnerVelocityAmt = 0.5f;
  ZOPINColor* color = Make<ZOPINColor>();
  color->mColor = Constant(ZCFloatColor(0.25f, 0.5f, 0.75f, 0.5f));
  ZOPINRotationAndRate* rotation = Make<ZOPINRotationAndRate>();
  rotation->mIncrementalRotation = 10.0f;
  rotation->mRotationRate = Constant(2.0f);
  ZOPINSize* size = Make<ZOPINSize>();
  size->mSize = Constant(ZCVector3(3.0f, 4.0f, 5.0f));
  struct Case
  {
    const char* mName;
    std::vector<ZOParticleInitNode*> mNodes;
    bool mWorldSpace;
  };
  const Case cases[] = {
      {"sphere of random radius, oriented velocity, colour, rotation, size", {sphere, oriented, color, rotation, size}, false},
      {"sphere of radius 0", {point, color}, false},
      {"offset in world space", {offset, oriented}, true},
      {"offset in the donk's space", {offset}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOParticleUnit* unit = MakeUnit(1.0f, 2.0f, c.mNodes);
    unit->mUseWorldSpaceVerts = c.mWorldSpace ? 1 : 0;
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    data->mElapsedTime = 0.5f;
    // The owner-less donk's velocity is (1, 1, 1).
    data->mOwnerVelocity = ZCVector3(1.0f, 1.0f, 1.0f);
    for (uint32 seed : {1u, 2u, 3u})
    {
      const float accumulator = data->mRotationAccumulator;
      const std::vector<uint8> baked = Baked(unit, data, seed);
      data->mRotationAccumulator = accumulator;
      ExpectSameParticle(unit, baked, PerParticle(c.mNodes, data, seed));
    }
  }
  // Radius 0 puts the particle at the origin; an offset in world space is moved by the donk.
  {
    ZOParticleUnit* unit = MakeUnit(1.0f, 2.0f, {offset});
    unit->mUseWorldSpaceVerts = 1;
    const std::vector<uint8> record = PerParticle({offset}, DataFor(unit), 1);
    EXPECT_TRUE(reinterpret_cast<const ZCSpriteParticle*>(record.data())->mPosition == ZCVector3(6.0f, 8.0f, 10.0f));
  }
}

TEST_F(NodePerParticleTest, RotationsStepAndFrameIndicesTruncate)
{
  ZOPINRotationAndRate* rotation = Make<ZOPINRotationAndRate>();
  rotation->mIncrementalRotation = 10.0f;
  ZOParticleUnit* unit = MakeUnit(1.0f, 2.0f, {rotation});
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  for (const float expected : {10.0f, 20.0f, 30.0f})
    EXPECT_EQ(reinterpret_cast<const ZCSpriteParticle*>(PerParticle({rotation}, data, 1).data())->mRotation, expected);

  const std::pair<float, float> indices[] = {{2.9f, 2.0f}, {-0.5f, 0.0f}};
  for (const auto& [value, frame] : indices)
  {
    ZOPINFrameIndex* index = Make<ZOPINFrameIndex>();
    index->mFrameIndex = Constant(value);
    ZOSpriteFilmStripParticleUnit* strip = MakeUnit<ZOSpriteFilmStripParticleUnit>(1.0f, 2.0f, {index});
    ZUParticleSimpleSpriteUnitData* stripData = DataFor(strip);
    const std::vector<uint8> baked = Baked(strip, stripData, 1);
    const std::vector<uint8> nodes = PerParticle({index}, stripData, 1);
    EXPECT_EQ(Read<float>(nodes.data(), kFilmStripFrameOffset), frame) << value;
    EXPECT_EQ(Read<float>(baked.data(), kFilmStripFrameOffset), frame) << value;
  }
}

TEST_F(NodePerParticleTest, UpdateNodesChangeALiveParticleByItsLife)
{
  ZOPUNColorByFunction* colorBy = Make<ZOPUNColorByFunction>();
  colorBy->mColor = Constant(ZCFloatColor(1.0f, 1.0f, 1.0f, 0.5f));
  colorBy->mShouldMultByOriginal = 1;
  ZOPUNSizeByFunction* sizeBy = Make<ZOPUNSizeByFunction>();
  sizeBy->mSize.mFunctionType = EUFT_Curve;
  sizeBy->mSize.mCurveInterpolator.AddPoint(0.0f, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
  sizeBy->mSize.mCurveInterpolator.AddPoint(1.0f, ZCVector3(4.0f, 8.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
  ZOPUNVelocityByFunction* velocityBy = Make<ZOPUNVelocityByFunction>();
  velocityBy->mVelocity = Constant(ZCVector3(7.0f, 8.0f, 9.0f));
  ZOPINVelocity* velocity = Make<ZOPINVelocity>();
  ZOParticleUnit* unit = MakeUnit(1.0f, 2.0f, {velocity}, {colorBy, sizeBy, velocityBy});
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  mDonk->mScale = ZCVector3(2.0f, 3.0f, 1.0f);
  std::vector<uint8> record(size_t(data->mPool.mStride), 0);
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(record.data());
  particle->mInitialColor = ZCFloatColor(0.2f, 0.4f, 0.6f, 0.8f);
  particle->mLifeFraction = 0.5f;
  for (ZOParticleUpdateNode* node : {static_cast<ZOParticleUpdateNode*>(colorBy), static_cast<ZOParticleUpdateNode*>(sizeBy),
                                     static_cast<ZOParticleUpdateNode*>(velocityBy)})
    node->UpdateParticle(data, record.data());
  // Colour: the starting colour with half its alpha; size at half life by the donk's scale.
  EXPECT_FLOAT_EQ(particle->mColor.mR, 0.2f);
  EXPECT_FLOAT_EQ(particle->mColor.mA, 0.4f);
  EXPECT_FLOAT_EQ(particle->mSize.mX, 4.0f);
  EXPECT_FLOAT_EQ(particle->mSize.mY, 12.0f);
  EXPECT_TRUE(Read<ZCVector3>(record.data(), uint32(unit->mVelocityDataOffset)) == ZCVector3(7.0f, 8.0f, 9.0f));
  // While its delay runs the particle has no size.
  particle->mDelay = 0.1f;
  sizeBy->UpdateParticle(data, record.data());
  EXPECT_EQ(particle->mSize.mX, 0.0f);

  // The loop over frames 2 to 5 at 10 a second, and a loop whose last frame lies below its first.
  ZOPUNFrameIndexByLoop* loop = Make<ZOPUNFrameIndexByLoop>();
  loop->mFirstFrame = 2;
  loop->mLastFrame = 5;
  loop->mFramesPerSecond = 10.0f;
  ZOSpriteFilmStripParticleUnit* strip = MakeUnit<ZOSpriteFilmStripParticleUnit>(1.0f, 1.0f, {}, {loop});
  ZUParticleSimpleSpriteUnitData* stripData = DataFor(strip);
  std::vector<uint8> stripRecord(size_t(stripData->mPool.mStride), 0);
  ZCSpriteParticle* stripParticle = reinterpret_cast<ZCSpriteParticle*>(stripRecord.data());
  stripParticle->mLifetime = 1.0f;
  stripParticle->mInverseLifetime = 1.0f;
  const struct
  {
    int32 mLast;
    float mAge;
    float mFrame;
  } frames[] = {{5, 0.0f, 2.0f}, {5, 0.1f, 3.0f}, {5, 0.2f, 4.0f}, {5, 0.3f, 5.0f}, {5, 0.4f, 2.0f}, {1, 0.3f, 2.0f}};
  for (const auto& f : frames)
  {
    loop->mLastFrame = f.mLast;
    stripParticle->mLifeFraction = f.mAge;
    loop->UpdateParticle(stripData, stripRecord.data());
    EXPECT_EQ(Read<float>(stripRecord.data(), kFilmStripFrameOffset), f.mFrame) << f.mLast << " " << f.mAge;
  }
}
// The noisy nozzle on one record computes what the baked spawn's nozzle step does (a fresh
// record with the spawn's lifetime and flags); under its clamp it frees a live pool slot, and
// leaves a record outside the pool to its caller.
TEST_F(NodePerParticleTest, NoisyNozzleMatchesTheBakedSpawnAndFreesUnderItsClamp)
{
  mDonk->mObjectToWorld.SetFromTranslationAndEulerRot(ZCVector3(5.0f, 6.0f, 7.0f), ZCEulerRot(0, 8000, 0));
  auto makeNozzle = [this](int32 inStyle, float inClamp) {
    ZOPUNNoisyNozzle* nozzle = MakeNozzle(inStyle, inClamp);
    nozzle->mDoVolume = 1;
    nozzle->mDisplacementOffset = 0.5f;
    nozzle->mVelocity = 3.0f;
    nozzle->mNoiseSpec.mThreshLow = 0.25f;
    nozzle->mNoiseSpec.mThreshHigh = 1.5f;
    nozzle->mNoiseScrollSpeed = 1.5f;
    nozzle->mColorRed = 0.5f;
    nozzle->mSpinRate = 2.0f;
    nozzle->mDoVelocity = nozzle->mDoScaleFlow = nozzle->mDoSpinASR = nozzle->mDoAlpha = 1;
    nozzle->mDoTimeToLive = nozzle->mDoTimeToLiveFlow = nozzle->mDoPhriction = nozzle->mDoChainingFlow = 1;
    nozzle->mAccentuateNoise = nozzle->mAccentuateNoiseASR = 1;
    nozzle->mDoRandomRotation = 1;
    return nozzle;
  };
  ZOPINRotationAndRate* rotation = Make<ZOPINRotationAndRate>();
  rotation->mRotation = Constant(0.5f);
  const struct
  {
    const char* mName;
    int32 mStyle;
    bool mWorldSpace;
    bool mRotationAfter;
  } cases[] = {
      {"hemisphere in the donk's space", 0, false, true},
      {"radial disc in world space", 3, true, true},
      {"plain disc, the nozzle's own rotation kept", 2, false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOPUNNoisyNozzle* nozzle = makeNozzle(c.mStyle, 0.0f);
    std::vector<ZOParticleInitNode*> nodes = {nozzle};
    if (c.mRotationAfter)
      nodes.push_back(rotation);
    ZOParticleUnit* unit = MakeUnit(1.0f, 2.0f, nodes);
    unit->mUseWorldSpaceVerts = c.mWorldSpace ? 1 : 0;
    unit->mLocalOffsetPosition = ZCVector3(0.5f, -1.0f, 2.0f);
    unit->Init();
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    data->mSpawnAccumulator = 0.75f;
    data->mFlowLevel = 0.8f;
    data->mEnvelopeLevel = 0.6f;
    for (uint32 seed : {1u, 2u, 3u})
    {
      std::vector<uint8> baked = Baked(unit, data, seed);
      std::vector<uint8> record(size_t(data->mPool.mStride), 0);
      ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(record.data());
      particle->mInitialColor = particle->mColor = ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
      particle->mLifetime = 2.0f;
      particle->mInverseLifetime = 0.5f;
      particle->mFlags = EPF_New;
      ZFSRand(seed);
      for (ZOParticleInitNode* node : nodes)
        node->InitParticle(data, record.data());
      const ZCSpriteParticle& a = *reinterpret_cast<const ZCSpriteParticle*>(baked.data());
      // The baked spawn sets rotation 0 without a rotation record; the list has no such step.
      if (!c.mRotationAfter)
      {
        EXPECT_EQ(a.mRotation, 0.0f);
        EXPECT_EQ(particle->mInitialRotation, a.mInitialRotation);
        particle->mRotation = 0.0f;
      }
      // Links and index are the pool's; everything else, node data included, matches.
      particle->mNewer = a.mNewer;
      particle->mOlder = a.mOlder;
      particle->mIndex = a.mIndex;
      EXPECT_EQ(std::memcmp(baked.data(), record.data(), record.size()), 0) << seed;
      EXPECT_NE(particle->mFlags & EPF_PerlinDamping, 0);
      EXPECT_NE(particle->mLifetime, 2.0f);
    }
  }

  // Under the clamp: a live slot of the pool is unlinked and freed; a record of the caller's is
  // left as it is, and the pool keeps its particles.
  ZOPUNNoisyNozzle* closed = makeNozzle(1, 1000.0f);
  ZOParticleUnit* unit = MakeUnit(1.0f, 2.0f, {});
  unit->Init();
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  Baked(unit, data, 1);
  Baked(unit, data, 2);
  const int32 newest = data->mNewestIndex;
  const int32 older = data->GetParticle(newest)->mOlder;
  closed->InitParticle(data, data->mPool.GetSlot(newest));
  EXPECT_EQ(data->mLiveCount, 1);
  EXPECT_EQ(data->mPool.mUsedCount, 1);
  EXPECT_EQ(data->mNewestIndex, older);
  EXPECT_EQ(data->GetParticle(older)->mNewer, -1);
  // The freed slot again (already free) and a foreign record: nothing more is freed.
  closed->InitParticle(data, data->mPool.GetSlot(newest));
  std::vector<uint8> foreign(size_t(data->mPool.mStride), 0);
  closed->InitParticle(data, foreign.data());
  EXPECT_EQ(data->mLiveCount, 1);
  EXPECT_EQ(data->mPool.mUsedCount, 1);
  EXPECT_EQ(Live(data).size(), 1u);
}
}  // namespace
