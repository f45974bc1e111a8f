// 2D sprites and curves: the animation tick of 1,000 sprites, the overlap question of 1,000
// sprite pairs with four boxes per group (against the two box tests alone), and a 100-point
// curve's inputs normalised by world arc length.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/AnimatedSprite.h"
#include "engine/mesh/Donks.h"
#include "engine/render/Textures.h"
#include "foundation/core/FrameClock.h"

namespace
{
constexpr int32 kSpriteCount = 1000;
constexpr int32 kBoxesPerGroup = 4;

// A quad with its four corners but no device declaration: the tick only moves corners.
ZCSpriteQuad* MakeQuad()
{
  ZCSpriteQuad* quad = new ZCSpriteQuad;
  for (int32 i = 0; i < 4; ++i)
    quad->mVertices.Append(ZCSpriteVertex{});
  return quad;
}

// Eight looping frames of 0.05 s over a sheet of eight entries; every frame has one group of
// four boxes, of which only the last meets a box of the sprite beside it (15 box pairs tested).
ZO2DAnimSet* MakeSet()
{
  ZOSpriteSheet* sheet = ZFCreateObjectOfClass<ZOSpriteSheet>(ZUID(), nullptr);
  sheet->SetIsRoot(true);
  sheet->mTextures.Append(nullptr);
  ZO2DAnimSet* set = ZFCreateObjectOfClass<ZO2DAnimSet>(ZUID(), nullptr);
  set->SetIsRoot(true);
  set->mSpriteSheet = sheet;
  ZC2DAnimation animation;
  animation.mID = ZUID(u"Run");
  animation.mIsLooping = 1;
  for (int32 f = 0; f < 8; ++f)
  {
    ZCSpriteSheetEntry entry{};
    entry.mTextureIndex = 0;
    entry.mUL = entry.mVL = 0.125f;
    entry.mU = 0.125f * float(f);
    entry.mWidth = 32;
    entry.mHeight = 48;
    sheet->mSpriteEntries.Append(entry);
    ZC2DAnimationFrame frame;
    frame.mSSEntryIndex = f;
    frame.mFrameDuration = 0.05f;
    frame.mBoundingBox = ZCBox3(-1.0f, -16.0f, 0.0f, 1.0f, 16.0f, 48.0f);
    frame.mCollisionData.Append(ZUArray<ZCBox3>());
    for (int32 b = 0; b < kBoxesPerGroup; ++b)
    {
      const float y = b + 1 < kBoxesPerGroup ? -16.0f + 2.0f * float(b) : 10.0f;
      frame.mCollisionData[0].Append(ZCBox3(-1.0f, y, 0.0f, 1.0f, y + 1.0f, 8.0f));
    }
    animation.mAnimFrames.Append(frame);
  }
  set->mAnimations.Append(animation);
  return set;
}

std::vector<ZO2DAnimatedSpriteDonk*> MakeSprites(ZO2DAnimSet* inSet, int32 inCount)
{
  std::vector<ZO2DAnimatedSpriteDonk*> sprites;
  for (int32 i = 0; i < inCount; ++i)
  {
    ZO2DAnimatedSpriteDonk* sprite = ZFCreateObjectOfClass<ZO2DAnimatedSpriteDonk>(ZUID(), nullptr);
    sprite->SetIsRoot(true);
    sprite->mAnimationSet = inSet;
    sprite->mSpriteMesh = MakeQuad();
    sprite->mShadowMesh = MakeQuad();
    sprite->SetAnimation(ZUID(u"Run"), 0);
    // Pairs stand 22 apart: their frame boxes overlap.
    sprite->mObjectToWorld.SetFromTranslation(ZCVector3(0.0f, (i & 1) ? 22.0f : 0.0f, 0.0f));
    sprites.push_back(sprite);
  }
  return sprites;
}

void BM_SpriteTick(benchmark::State& ioState)
{
  ZBEngineTypes();
  static ZO2DAnimSet* sSet = MakeSet();
  static std::vector<ZO2DAnimatedSpriteDonk*> sSprites = MakeSprites(sSet, kSpriteCount);
  gFrameDeltaTime = 1.0f / 60.0f;
  for (auto _ : ioState)
  {
    for (ZO2DAnimatedSpriteDonk* sprite : sSprites)
      sprite->Tick();
  }
  ioState.counters["ns_per_sprite"] =
      benchmark::Counter(double(kSpriteCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteTick)->Unit(benchmark::kMicrosecond);

void BM_SpriteOverlap(benchmark::State& ioState)
{
  ZBEngineTypes();
  static ZO2DAnimSet* sSet = MakeSet();
  static std::vector<ZO2DAnimatedSpriteDonk*> sSprites = MakeSprites(sSet, 2 * kSpriteCount);
  int32 hits = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kSpriteCount; ++i)
    {
      ZCVector3 push;
      hits += sSprites[2 * i]->CheckSpriteOverlap(push, sSprites[2 * i + 1], 0, 0);
    }
  }
  benchmark::DoNotOptimize(hits);
  ioState.counters["ns_per_pair"] =
      benchmark::Counter(double(kSpriteCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteOverlap)->Unit(benchmark::kMicrosecond);

// The baseline: the frame-box test and the group pairs up to the first hit with the two box
// tests alone, on the same boxes and matrices.
void BM_SpriteFrameBoxTestsOnly(benchmark::State& ioState)
{
  ZBEngineTypes();
  static ZO2DAnimSet* sSet = MakeSet();
  const ZC2DAnimationFrame& frame = sSet->mAnimations[0].mAnimFrames[0];
  ZCMatrix a;
  a.SetIdentity();
  ZCMatrix b;
  b.SetFromTranslation(ZCVector3(0.0f, 22.0f, 0.0f));
  const ZCVector2 pivot(0.0f, 0.0f);
  int32 hits = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kSpriteCount; ++i)
    {
      if (!frame.mBoundingBox.IntersectsSpriteFrameBox(nullptr, frame.mBoundingBox, a, b, pivot, pivot, false, false))
        continue;
      bool found = false;
      for (const ZCBox3& box : frame.mCollisionData[0])
      {
        for (const ZCBox3& other : frame.mCollisionData[0])
        {
          ZCVector3 push;
          if (box.IntersectsSpriteFrameBox(&push, other, a, b, pivot, pivot, false, false))
          {
            found = true;
            break;
          }
        }
        if (found)
          break;
      }
      hits += found;
    }
  }
  benchmark::DoNotOptimize(hits);
  ioState.counters["ns_per_pair"] =
      benchmark::Counter(double(kSpriteCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteFrameBoxTestsOnly)->Unit(benchmark::kMicrosecond);

void BM_CurveNormalizeWorldArcLength100(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZOCurveDonk* curve = ZFCreateObjectOfClass<ZOCurveDonk>(ZUID(), nullptr);
  curve->SetIsRoot(true);
  curve->mCurve.mCurveData.Clear(0);
  for (int32 i = 0; i < 100; ++i)
  {
    const float f = float(i);
    curve->mCurve.AddPoint(f, ZCVector3(10.0f * f, 5.0f * float(i % 7), f), ZCVector3(10.0f, 0.0f, 2.0f),
                           EIT_HermiteCurve);
  }
  curve->mObjectToWorld.SetFromTranslation(ZCVector3(1.0f, 2.0f, 3.0f));
  curve->mNormalizationType = ECNT_WorldArcLength;
  int64_t normalized = 0;
  for (auto _ : ioState)
  {
    curve->mCurve.mCurveData[99].mInputValue = 99.0f;
    curve->NormalizeInputValues();
    // Through its address: DoNotOptimize on a float member can lose its value in GCC's
    // optimised code.
    benchmark::DoNotOptimize(&curve->mCurve.mCurveData[99].mInputValue);
    normalized += curve->mCurve.mCurveData[99].mInputValue != 99.0f ? 1 : 0;
  }
  ioState.counters["curves_normalized"] = double(normalized);
  curve->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CurveNormalizeWorldArcLength100)->Unit(benchmark::kMicrosecond);
}  // namespace
