// Vector graphics: a screen's graphic of 200 cached shapes drawn on the shared GL device at
// 1280 x 720 (ms a frame, waited for; the counter "draws" is the indexed draws a frame makes),
// one render unit built for a 1,000-point path on that device (flatten, ear clip, stroke, the
// fill's and stroke's buffers; µs; "triangles" is what the unit holds), and the buttons
// of a graphic with 50 of them collected and hit-tested for one event (µs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/engine/render/GLBenchDevice.h"
#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInput.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "foundation/object/GarbageCollecting.h"

namespace vg_render_bench
{
template <class T>
T* Make()
{
  T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  return object;
}

ZCVGPath Polygon(const std::vector<ZCVector2>& inPoints, bool inFill, bool inStroke, bool inClosed)
{
  ZCVGPath path{};
  path.mPathStartPos = inPoints[0];
  const size_t edges = inClosed ? inPoints.size() : inPoints.size() - 1;
  for (size_t i = 1; i <= edges; ++i)
  {
    ZCVGEdge edge{};
    edge.mVertex = inPoints[i % inPoints.size()];
    edge.mCurveControlPoint = edge.mVertex;
    path.mEdges.Append(edge);
  }
  path.mIsClosed = inClosed ? 1 : 0;
  path.mFill0StyleIndex = inFill ? 1 : 0;
  path.mLineStyleIndex = inStroke ? 1 : 0;
  return path;
}

// A filled and stroked 16-corner polygon of radius inRadius around the point.
ZOVGShape* Blob(float inX, float inY, float inRadius)
{
  ZOVGShape* shape = Make<ZOVGShape>();
  std::vector<ZCVector2> points;
  for (int32 i = 0; i < 16; ++i)
  {
    const float a = -6.2831853f * float(i) / 16.0f;
    points.push_back(ZCVector2(inX + inRadius * std::cos(a), inY + inRadius * std::sin(a)));
  }
  shape->mPaths.Append(Polygon(points, true, true, true));
  ZCVGFillStyle fill{};
  fill.mColor = ZCFloatColor(0.2f, 0.6f, 0.9f, 1.0f);
  shape->mFillStyles.Append(fill);
  ZCVGLineStyle line{};
  line.mWidth = 2.0f;
  line.mColor = ZCFloatColor(1, 1, 1, 1);
  shape->mLineStyles.Append(line);
  return shape;
}

ZOVGSprite* Graphic()
{
  ZOVGSprite* sprite = Make<ZOVGSprite>();
  sprite->mFrameCount = 1;
  sprite->mSecondsPerFrame = 0.1f;
  sprite->mFrameRect = ZCRect(0, 0, 400, 300);
  return sprite;
}

void Place(ZOVGSprite* ioSprite, ZOVGCharacter* inCharacter, float inX, float inY)
{
  ZCVGLayer layer{};
  layer.mDepth = ioSprite->mLayers.GetLength() + 1;
  ZCVGFrameData data{};
  data.mMatrix.SetIdentity();
  data.mMatrix.mElements[3] = inX;
  data.mMatrix.mElements[7] = inY;
  data.mCharacter = inCharacter;
  data.mInstanceID = ZUID(u"Button");
  layer.mFrames.Append(data);
  ioSprite->mLayers.Append(layer);
}

void Release(std::vector<ZOObject*> inObjects)
{
  for (ZOObject* object : inObjects)
  {
    object->SetIsRoot(false);
    object->SetIsGarbage(true);
  }
  ZFCollectGarbage();
}

void BM_DrawVGScreen(benchmark::State& ioState)
{
  if (!post_effects_bench::Start())
  {
    ioState.SkipWithError("no EGL device");
    return;
  }
  ZBEngineTypes();
  ZFInitVGScript();
  ZOVGSprite* graphic = Graphic();
  std::vector<ZOObject*> objects{graphic};
  for (int32 i = 0; i < 200; ++i)
  {
    ZOVGShape* shape = Blob(10.0f + float(i % 20) * 19.0f, 10.0f + float(i / 20) * 28.0f, 8.0f);
    objects.push_back(shape);
    Place(graphic, shape, 0, 0);
  }
  ZUVGCharacterInstanceData* root = graphic->CreateInstanceData(nullptr);
  ZRSetRenderTarget(0, nullptr, 0);
  ZRSetViewport(ZCRect(0.0f, 0.0f, 1280.0f, 720.0f));
  auto draw = [&] {
    ZRBeginScene();
    ZFDrawVGRoot(root, graphic->mFrameRect, true, nullptr);
    ZREndScene();
    post_effects_bench::Finish();
  };
  // Once untimed: the meshes are built and the driver's program made.
  draw();
  // On black: the lit pixels at the end are the timed draws'.
  post_effects_bench::ClearBackBuffer();
  for (auto _ : ioState)
    draw();
  // Two draws a shape: its fill and its stroke.
  ioState.counters["draws"] = 400;
  ioState.counters["pixels_drawn"] = post_effects_bench::BackBufferLitPixels();
  delete root;
  ZFClearVGRenderCaches();
  Release(objects);
  ZFShutdownVGScript();
}
BENCHMARK(BM_DrawVGScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildRenderUnit(benchmark::State& ioState)
{
  // Without a device the unit's buffers cannot be made and the unit keeps nothing of the work.
  if (!post_effects_bench::Start())
  {
    ioState.SkipWithError("no EGL device");
    return;
  }
  ZBEngineTypes();
  // A 1,000-point star: alternating radii give the ear clipper reflex corners to work around.
  std::vector<ZCVector2> points;
  for (int32 i = 0; i < 1000; ++i)
  {
    const float a = -6.2831853f * float(i) / 1000.0f;
    const float r = (i % 2) ? 100.0f : 80.0f;
    points.push_back(ZCVector2(200.0f + r * std::cos(a), 150.0f + r * std::sin(a)));
  }
  ZOVGShape* shape = Make<ZOVGShape>();
  shape->mPaths.Append(Polygon(points, true, true, true));
  shape->mFillStyles.Append(ZCVGFillStyle{});
  ZCVGLineStyle line{};
  line.mWidth = 2.0f;
  shape->mLineStyles.Append(line);
  int32 triangles = 0;
  for (auto _ : ioState)
  {
    ZCVGCachedRenderUnit& unit = ZFBuildVGRenderUnit(*shape, shape->mPaths[0], 1.0f);
    triangles = unit.mNumFillPrims + unit.mNumLinePrims;
    benchmark::DoNotOptimize(triangles);
    ZFReleaseVGRenderUnits(shape->mPaths[0]);
  }
  ioState.counters["triangles"] = triangles;
  Release({shape});
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_BuildRenderUnit)->Unit(benchmark::kMicrosecond);

void BM_CollectButtons(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZFInitVGScript();
  ZOVGShape* face = Make<ZOVGShape>();
  face->mShapeBounds = ZCRect(0, 0, 30, 20);
  ZOVGButton* button = Make<ZOVGButton>();
  for (int32 mask : {1, 2, 8})
  {
    ZCVGButtonLayer layer{};
    layer.mStateMask = mask;
    layer.mCharacter = face;
    layer.mMatrix.SetIdentity();
    button->mLayers.Append(layer);
  }
  ZOVGSprite* graphic = Graphic();
  for (int32 i = 0; i < 50; ++i)
    Place(graphic, button, float(i % 10) * 40.0f, float(i / 10) * 40.0f);
  ZOUIScreen* screen = Make<ZOUIScreen>();
  screen->mVGSprite = graphic;
  ZUVGCharacterInstanceData* root = graphic->CreateInstanceData(nullptr);
  screen->mSpriteInstanceData = root;
  int32 found = 0;
  int64_t collected = 0;
  for (auto _ : ioState)
  {
    ZUArray<ZUVGButtonHit> hits;
    ZFCollectVGButtons(screen, hits);
    found += ZFHitTestVGButtons(hits, ZCVector2(100.0f, 100.0f));
    collected += hits.GetLength();
  }
  benchmark::DoNotOptimize(found);
  ioState.counters["buttons/event"] = double(collected) / double(ioState.iterations());
  screen->mSpriteInstanceData = nullptr;
  screen->mVGSprite = nullptr;
  delete root;
  Release({screen, graphic, button, face});
  ZFShutdownVGScript();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_CollectButtons)->Unit(benchmark::kMicrosecond);
}  // namespace vg_render_bench
