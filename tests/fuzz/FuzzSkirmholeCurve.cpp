// A wormhole tube made from level data: its curve keys, frame spacing, ring counts and skin
// settings, decorations attached to its wormhole, then distance queries along it.
// Input: u8 key count (1 to 6), then per key: f32 input, 3 f32 point, 3 f32 tangent, u8 type
// (mod 3: constant, linear, Hermite); f32 spacing; i32 rings; i32 vertices a ring; f32 radius,
// longest stretch, entrance stretch, jump length, growth per second, opening ratio; u8 flags
// (bit 0: driven from the entrance, bit 1: editor preview); u8 decorations (0 to 3), each 3 f32
// world place; u8 queries (0 to 8), each f32 share of the tube's length.
// Checked: caching ends with at most the cap of frames, every roll in [0, 65536); ring counts
// that make no mesh leave no counts, others exactly (C - 1) V 6 indices; both mesh builders run;
// with finite keys, every query inside the tube answers finite values and every decoration gets
// a record.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/physics/Octree.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Interpolator.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"

namespace
{
constexpr int32 kCurveFuzzMaxKeys = 6;
constexpr int32 kCurveFuzzChildren = 3;

struct CurveSetup
{
  Skirmhole* mWormhole = nullptr;
  SkirmholeDonk* mTube = nullptr;
  ZEEntity* mChildren[kCurveFuzzChildren] = {};
};

CurveSetup* sCurveSetup = nullptr;

CurveSetup& GetCurveSetup()
{
  if (sCurveSetup)
    return *sCurveSetup;
  ZTStartGameObjectFuzzing();
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;
  sCurveSetup = new CurveSetup;
  CurveSetup& s = *sCurveSetup;
  s.mWormhole = static_cast<Skirmhole*>(
      gUniverse->SpawnEntity(Skirmhole::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZT_FUZZ_CHECK(s.mWormhole != nullptr);
  s.mTube = static_cast<SkirmholeDonk*>(
      ZFCreateObject(SkirmholeDonk::sClass, ZUID(u"CurveFuzzTube", 1), nullptr, nullptr, nullptr, 0));
  ZT_FUZZ_CHECK(s.mTube != nullptr);
  s.mTube->SetIsRoot(true);
  s.mTube->mOwner = s.mWormhole;
  s.mWormhole->mMainDonk = s.mTube;
  for (ZEEntity*& child : s.mChildren)
  {
    child = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZT_FUZZ_CHECK(child != nullptr);
  }
  return s;
}

bool IsFiniteVector(const ZCVector3& inV)
{
  return std::isfinite(inV.mX) && std::isfinite(inV.mY) && std::isfinite(inV.mZ);
}

int FuzzSkirmholeCurve(const uint8_t* inData, size_t inSize)
{
  CurveSetup& s = GetCurveSetup();
  ZTFuzzInput in(inData, inSize);
  SkirmholeDonk* tube = s.mTube;
  Skirmhole* wormhole = s.mWormhole;

  tube->mCurve.mCurveData.Clear();
  const int32 keys = 1 + in.Byte() % kCurveFuzzMaxKeys;
  bool finiteKeys = true;
  for (int32 i = 0; i < keys; ++i)
  {
    const float input = in.Take<float>();
    const ZCVector3 point(in.Take<float>(), in.Take<float>(), in.Take<float>());
    const ZCVector3 tangent(in.Take<float>(), in.Take<float>(), in.Take<float>());
    const int32 type = in.Byte() % 3;
    // Points whose magnitudes overflow the walk's sums have no finite answers to check.
    finiteKeys = finiteKeys && std::isfinite(input) && IsFiniteVector(point) && IsFiniteVector(tangent) &&
                 std::fabs(input) < 1e6f && point.GetMaxAbsComponent() < 1e6f && tangent.GetMaxAbsComponent() < 1e6f;
    tube->mCurve.AddPoint(input, point, tangent, type);
  }
  tube->mDistBetweenCachedPoints = in.Take<float>();
  tube->mCrossSectionCount = in.Take<int32>();
  tube->mVertsPerCrossSection = in.Take<int32>();
  tube->mRadius = in.Take<float>();
  tube->mMaxSkinDistance = in.Take<float>();
  tube->mVisibleButNotEnteredSkinDist = in.Take<float>();
  tube->mJumpToFullSkinDistanceAtDistance = in.Take<float>();
  tube->mSkinDistanceIncreaseSpeed = in.Take<float>();
  tube->mOpenAnimationRatio = in.Take<float>();
  tube->mUVTiling = ZCVector2(1.0f, 1.0f);
  const uint8_t flags = in.Byte();
  wormhole->mIsCurrentlyControlledByEntranceTrigger = (flags & 1) ? 1 : 0;

  tube->CacheCurvePoints();
  const int32 frames = tube->mCachedPoints.GetLength();
  ZT_FUZZ_CHECK(frames <= (1 << 20));
  for (const SkirmholePoint& point : tube->mCachedPoints)
    ZT_FUZZ_CHECK(point.mOuterRollAngle >= 0.0f && point.mOuterRollAngle < 65536.0f);

  const bool meshCounts = ZFAreTubeRingCountsValid(tube->mCrossSectionCount, tube->mVertsPerCrossSection);
  ZT_FUZZ_CHECK(tube->CreateRenderUnit() == meshCounts);
  if (meshCounts)
    ZT_FUZZ_CHECK(tube->mTotalIndexCount == (tube->mCrossSectionCount - 1) * tube->mVertsPerCrossSection * 6);
  else
    ZT_FUZZ_CHECK(tube->mTotalVertCount == 0 && tube->mTotalIndexCount == 0);
  gIsEditor = (flags & 2) ? 1 : 0;
  tube->RebuildMesh();
  gIsEditor = 0;

  // Decorations.
  wormhole->mCachedChildrenInfo.Clear();
  const int32 children = in.Byte() % (kCurveFuzzChildren + 1);
  for (int32 i = 0; i < children; ++i)
  {
    const ZCVector3 at(in.Take<float>(), in.Take<float>(), in.Take<float>());
    ZEEntity* child = s.mChildren[i];
    child->mLocation = IsFiniteVector(at) ? at : ZCVector3(0, 0, 0);
    wormhole->OnAttachmentChildAdded(child);
  }
  if (finiteKeys && frames > 0)
    ZT_FUZZ_CHECK(wormhole->mCachedChildrenInfo.GetLength() == children);

  // Queries inside the tube.
  const float length = tube->GetTubeLength();
  const int32 queries = in.Byte() % 9;
  for (int32 i = 0; i < queries; ++i)
  {
    const float share = in.Take<float>();
    if (frames == 0 || !std::isfinite(share) || !std::isfinite(length))
      continue;
    const float dist = std::fabs(std::fmod(share, 1.0f)) * length;
    if (!(dist >= 0.0f && dist <= length))
      continue;
    ZCVector3 pos(0.0f, 0.0f, 0.0f);
    ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
    wormhole->GetWorldPointAndRotationAtDistance(dist, pos, rot);
    float roll = 0.0f;
    float rate = 0.0f;
    wormhole->GetRollAndTurnRateAtDistance(dist, roll, rate);
    if (finiteKeys)
    {
      ZT_FUZZ_CHECK(IsFiniteVector(pos));
      ZT_FUZZ_CHECK(roll > -65536.0f && roll < 65536.0f);
    }
  }
  return 0;
}
}  // namespace

void ZTSkirmholeCurveSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  struct SeedKey
  {
    float mInput, mX, mY, mTx, mTy;
    uint8_t mType;
  };
  struct Seed
  {
    const char* mName;
    std::vector<SeedKey> mKeys;
    float mSpacing;
    int32 mRings;
    int32 mVerts;
    uint8_t mFlags;
  } const seeds[] = {
      // Three Hermite keys 300 units along +X, as an arena's tube, opening at its entrance.
      {"arena", {{0, 0, 0, 150, 0, 2}, {1, 150, 40, 150, 0, 2}, {2, 300, 0, 150, 0, 2}}, 5.0f, 16, 8, 1},
      // A jump between constant keys, previewed in the editor.
      {"jump", {{0, 0, 0, 0, 0, 0}, {50, 500, 0, 0, 0, 0}, {50.5f, 500, 50, 0, 0, 0}}, 2.0f, 4, 4, 2},
      // A linear bend with ring counts past 16-bit indices.
      {"bigrings", {{0, 0, 0, 1, 0, 1}, {100, 100, 0, 1, 0, 1}, {200, 100, 100, 0, 1, 1}}, 3.0f, 300, 300, 0},
      // No spacing: nothing cached.
      {"nospacing", {{0, 0, 0, 1, 0, 1}, {10, 10, 0, 1, 0, 1}}, 0.0f, 3, 4, 1},
  };
  for (const Seed& seed : seeds)
  {
    std::string bytes;
    auto put = [&bytes](auto inValue) { bytes.append(reinterpret_cast<const char*>(&inValue), sizeof(inValue)); };
    put(uint8_t(seed.mKeys.size() - 1));
    for (const SeedKey& key : seed.mKeys)
    {
      for (float value : {key.mInput, key.mX, key.mY, 0.0f, key.mTx, key.mTy, 0.0f})
        put(value);
      put(key.mType);
    }
    put(seed.mSpacing);
    put(seed.mRings);
    put(seed.mVerts);
    // Radius, longest stretch, entrance stretch, jump length, growth, opening ratio.
    for (float value : {20.0f, 120.0f, 60.0f, 100.0f, 50.0f, 0.5f})
      put(value);
    put(seed.mFlags);
    // Two decorations, then four queries.
    put(uint8_t(2));
    for (float value : {100.0f, 0.0f, 30.0f, 250.0f, -40.0f, 0.0f})
      put(value);
    put(uint8_t(4));
    for (float value : {0.0f, 0.25f, 0.5f, 0.999f})
      put(value);
    std::ofstream(inFolder / seed.mName, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
}

ZT_FUZZ_TARGET(skirmhole_curve, FuzzSkirmholeCurve)
