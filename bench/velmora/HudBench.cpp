// The HUD's maps. BM_UniverseMapFrame: one frame of the universe map that is up: the quadrant's
// list rebuilt (16 piloted ships, 100 pickups, 100 capture volumes), the icons gathered through
// the camera view, and the drawer's crosshair and icons batched on the recording device; counter
// VerticesBatched. Its anchor BM_UniverseMapFrameAnchor: the same 216 points projected by a
// plain 4 x 4 matrix and 16 quads written as plain vertices into a reused vector (same counter).
// A figure is quoted as a time over its anchor's.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/velmora/pilots/PilotWorldBench.h"
#include "bench/common/RecordingDeviceBench.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderView.h"
#include "engine/render/Textures.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/UniverseMap.h"

namespace
{
constexpr int32 kUniverseMapShips = 16;
constexpr int32 kUniverseMapPickups = 100;
constexpr int32 kUniverseMapVolumes = 100;

ZEEntity* SpawnPlain(const ZCVector3& inLocation)
{
  return gUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
}

void BM_UniverseMapFrame(benchmark::State& ioState)
{
  SkirmishLocalHumanBrain* brain = ZBMakeHumanPilot();
  const bool ownDevice = ZBMakeRecordingDevice(1280, 720);
  ZURenderView* window = gWindowManager->mMainWindow;
  ZOUIScreen* hud = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  hud->SetIsRoot(true);
  ZOUIUniverseMapDrawer* drawer = static_cast<ZOUIUniverseMapDrawer*>(
      ZFCreateObject(ZOUIUniverseMapDrawer::sClass, ZUID(u"UniverseMapDrawer", 1), hud, nullptr, nullptr, 0));
  drawer->mStereoscopicDepth = 1.0f;
  drawer->mCrosshairStereoscopicDepth = 1.0f;
  brain->mHUDScreen = hud;
  brain->mCameraView = window && !window->mCameraViews.IsEmpty() ? &window->mCameraViews[0] : nullptr;
  if (!brain->mCameraView)
  {
    ioState.SkipWithError("the window has no camera view");
    return;
  }
  ZOTexture* texture = static_cast<ZOTexture*>(ZFCreateObject(ZO2DTexture::sClass, ZUID(), nullptr, nullptr, nullptr, 0));

  std::vector<ZEEntity*> made;
  for (int32 i = 0; i < kUniverseMapShips; ++i)
  {
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(12.0f * i - 96.0f, 6.0f * (i & 3), 0.0f));
    ZBGiveAvatar(ship, 1 + (i & 1));
    ship->mUniverseMapTexture = texture;
    ship->mUniverseMapHalfWidth = 8.0f;
    ship->mUniverseMapHalfHeight = 8.0f;
    gUniverse->mAvatars.Append(ship->mAvatar);
    made.push_back(ship);
  }
  SkirmishShip* own = static_cast<SkirmishShip*>(made[0]);
  brain->mAvatar->mMainEntity = own;
  own->mAvatar = brain->mAvatar;
  SkirmishGameLogic* logic = static_cast<SkirmishGameLogic*>(gZarnith->mGameLogic);
  for (int32 i = 0; i < kUniverseMapPickups; ++i)
  {
    made.push_back(SpawnPlain(ZCVector3(2.0f * i - 100.0f, 40.0f, 0.0f)));
    gUniverse->mPickups.Append(made.back());
  }
  for (int32 i = 0; i < kUniverseMapVolumes; ++i)
  {
    made.push_back(SpawnPlain(ZCVector3(2.0f * i - 100.0f, -40.0f, 0.0f)));
    logic->mCaptureVolumesInLevel.Append(made.back());
  }
  SkirmishUniverseMapQuadrant* quadrant = static_cast<SkirmishUniverseMapQuadrant*>(gUniverse->SpawnEntity(
      SkirmishUniverseMapQuadrant::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZOVisibleDonk* region = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), quadrant);
  region->mLocalBoundingBox = ZCBox3(-500.0f, -500.0f, -500.0f, 500.0f, 500.0f, 500.0f);
  quadrant->AddVisibleDonk(region);
  quadrant->mMainDonk = region;
  quadrant->UpdateTransforms();
  SkirmishUniverseMapCamera* camera = static_cast<SkirmishUniverseMapCamera*>(gUniverse->SpawnEntity(
      SkirmishUniverseMapCamera::sClass, ZCVector3(0.0f, 0.0f, 400.0f), ZCEulerRot(-16384, 0, 0), nullptr, nullptr));
  quadrant->Tick();

  SkirmishUniverseMapFullScreen& map = brain->mUniverseMap;
  map.mOwner = brain;
  map.mSwitchTimeTo = 1.0f;
  map.mSwitchTimeFrom = 1.0f;
  if (!map.Open())
  {
    ioState.SkipWithError("the map did not open");
    return;
  }
  map.mTransitionInterp = 1.0f;
  brain->mCameraView->SetLocationAndRotation(camera->mLocation, camera->mRotation);

  D3DRecordingDevice* recording = D3DAsRecordingDevice(gD3DDevice);
  ZU2DDrawer batch;
  int64_t drawn = 0;
  for (auto _ : ioState)
  {
    quadrant->Tick();
    drawer->Draw(&batch);
    drawn += batch.mVertices.GetLength();
    batch.Flush();
    if (recording)
      recording->GetRecorder().ClearCalls();
  }
  if (drawn == 0)
    ioState.SkipWithError("nothing was drawn");
  ioState.counters["VerticesBatched"] = static_cast<double>(drawn);

  map.Close();
  for (ZEEntity* entity : made)
    entity->Destroy();
  gUniverse->mPickups.Clear();
  gUniverse->mAvatars.Clear();
  logic->mCaptureVolumesInLevel.Clear();
  quadrant->mMainDonk = nullptr;
  quadrant->Destroy();
  camera->Destroy();
  brain->mHUDScreen = nullptr;
  hud->SetIsRoot(false);
  ZBReleaseRecordingDevice(ownDevice);
}
BENCHMARK(BM_UniverseMapFrame)->Unit(benchmark::kMicrosecond);

struct ZBPlainMapVertex
{
  float mX, mY, mZ, mW;
  uint32 mColor;
  float mU, mV;
};

void BM_UniverseMapFrameAnchor(benchmark::State& ioState)
{
  constexpr int32 kPoints = kUniverseMapShips + kUniverseMapPickups + kUniverseMapVolumes;
  std::vector<float> points(3 * kPoints);
  for (int32 i = 0; i < kPoints; ++i)
  {
    points[3 * i] = 2.0f * i - 200.0f;
    points[3 * i + 1] = 6.0f * (i & 7);
    points[3 * i + 2] = 0.0f;
  }
  const float m[16] = {1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.6f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, 400.0f};
  std::vector<float> screen(2 * kPoints);
  std::vector<ZBPlainMapVertex> vertices;
  vertices.reserve(4 * kUniverseMapShips + 4);
  int64_t drawn = 0;
  for (auto _ : ioState)
  {
    for (int32 i = 0; i < kPoints; ++i)
    {
      const float x = points[3 * i];
      const float y = points[3 * i + 1];
      const float z = points[3 * i + 2];
      const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
      screen[2 * i] = (m[0] * x + m[4] * y + m[8] * z + m[12]) / w * 640.0f + 640.0f;
      screen[2 * i + 1] = 360.0f - (m[1] * x + m[5] * y + m[9] * z + m[13]) / w * 360.0f;
    }
    vertices.clear();
    for (int32 i = 0; i < kUniverseMapShips; ++i)
    {
      const float x = screen[2 * i];
      const float y = screen[2 * i + 1];
      vertices.push_back({x - 8.0f, y - 8.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f});
      vertices.push_back({x + 8.0f, y - 8.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f});
      vertices.push_back({x - 8.0f, y + 8.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f});
      vertices.push_back({x + 8.0f, y + 8.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f});
    }
    drawn += static_cast<int64_t>(vertices.size());
    benchmark::DoNotOptimize(vertices.data());
  }
  ioState.counters["VerticesBatched"] = static_cast<double>(drawn);
}
BENCHMARK(BM_UniverseMapFrameAnchor)->Unit(benchmark::kMicrosecond);
}  // namespace
