// The HUD's maps. BM_UniverseMapFrame: one frame of the universe map that is up: the quadrant's
// list rebuilt (16 piloted ships, 100 pickups, 100 capture volumes), the icons gathered through
// the camera view, and the drawer's crosshair and icons batched on the recording device; counter
// VerticesBatched. Its anchor BM_UniverseMapFrameAnchor: the same 216 points projected by a
// plain 4 x 4 matrix and 16 quads written as plain vertices into a reused vector (same counter).
// BM_MiniMapFrame: one minimap frame (its draw state built, then drawn and flushed) over 16
// ships and 200 pickups around the pilot; counter Icons. Its anchor BM_MiniMapFrameAnchor: the
// same 216 points through a 4 x 4 matrix into plain quads of a reused vector. BM_HUDOverlayDraw: the overlay drawn and flushed with 16
// name tags and 8 tube markers; counter Batches (the batches the device got). Its anchor
// BM_HUDOverlayDrawAnchor: 24 points through the matrix, 8 numbers formatted and 24 plain quads
// written. A figure is quoted as a time over its anchor's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/common/RecordingDeviceBench.h"
#include "bench/velmora/pilots/PilotWorldBench.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/RenderView.h"
#include "engine/render/Textures.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/Teams.h"
#include "velmora/maps/HUDOverlay.h"
#include "velmora/maps/MiniMap.h"
#include "velmora/maps/UniverseMap.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
// The anchor adds these three counts up to size its own work (16 + 100 + 100 = 216 points), so
// changing one here changes both sides of the ratio.
constexpr int32 kUniverseMapShips = 16;
constexpr int32 kUniverseMapPickups = 100;
constexpr int32 kUniverseMapVolumes = 100;

ZEEntity* SpawnPlain(const ZCVector3& inLocation)
{
  return gUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
}

// The scene is built once outside the timed loop: HUD screen and drawer, entities in the
// universe's and game logic's lists, the quadrant around them, then the map opened. The loop only
// ticks the quadrant, draws and flushes. The teardown puts back the shared lists and pointers,
// because the universe, the game logic and the pilot outlive this function.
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
    // The ships stand in a row 12 apart, from x = -96 to x = 84, with y cycling through 0, 6, 12
    // and 18, so no two share a place.
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(12.0f * i - 96.0f, 6.0f * (i & 3), 0.0f));
    ZBGiveAvatar(ship, 1 + (i & 1));
    ship->mUniverseMapTexture = texture;
    ship->mUniverseMapHalfWidth = 8.0f;
    ship->mUniverseMapHalfHeight = 8.0f;
    gUniverse->mAvatars.Append(ship->mAvatar);
    made.push_back(ship);
  }
  // The first ship becomes the pilot's own. The link is set in both directions, avatar to ship and
  // ship to avatar, so that either one leads to the other.
  SkirmishShip* own = static_cast<SkirmishShip*>(made[0]);
  brain->mAvatar->mMainEntity = own;
  own->mAvatar = brain->mAvatar;
  SkirmishGameLogic* logic = static_cast<SkirmishGameLogic*>(gZarnith->mGameLogic);
  for (int32 i = 0; i < kUniverseMapPickups; ++i)
  {
    // Pickups run from x = -100 to x = 98 along y = 40, and the capture volumes do the same along
    // y = -40, clear of the ships between them.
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
  // The box reaches 500 each way from the quadrant at the origin, well past the farthest entity,
  // so a changed layout must stay inside it to remain in the quadrant's bounds.
  region->mLocalBoundingBox = ZCBox3(-500.0f, -500.0f, -500.0f, 500.0f, 500.0f, 500.0f);
  quadrant->AddVisibleDonk(region);
  quadrant->mMainDonk = region;
  quadrant->UpdateTransforms();
  SkirmishUniverseMapCamera* camera = static_cast<SkirmishUniverseMapCamera*>(gUniverse->SpawnEntity(
      SkirmishUniverseMapCamera::sClass, ZCVector3(0.0f, 0.0f, 400.0f), ZCEulerRot(-16384, 0, 0), nullptr, nullptr));
  // One tick ahead of opening the map, so that the quadrant's list has already been built from the
  // entities above when Open runs.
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
  // Written after Open, so the value the loop starts with does not depend on what Open leaves
  // there.
  map.mTransitionInterp = 1.0f;
  // The pilot's view is moved onto the map camera by hand, as nothing in the loop places it.
  brain->mCameraView->SetLocationAndRotation(camera->mLocation, camera->mRotation);

  D3DRecordingDevice* recording = D3DAsRecordingDevice(gD3DDevice);
  ZU2DDrawer batch;
  int64_t drawn = 0;
  for (auto _ : ioState)
  {
    quadrant->Tick();
    drawer->Draw(&batch);
    // The length has to be read before the flush hands the batch over. Adding it up whole each
    // frame counts right only as long as every frame starts from an empty batch.
    drawn += batch.mVertices.GetLength();
    batch.Flush();
    // The recorded calls are dropped every frame, so the recorder does not grow with the number of
    // iterations. The pointer is tested because the current device may not be a recording one.
    if (recording)
      recording->GetRecorder().ClearCalls();
  }
  if (drawn == 0)
    ioState.SkipWithError("nothing was drawn");
  // This is the sum over the whole run, not a figure per frame: it grows with the iteration count,
  // so divide by the iterations before comparing it with the anchor's.
  ioState.counters["VerticesBatched"] = static_cast<double>(drawn);

  // The map closes while its entities still exist. The lists are emptied after the entities are
  // destroyed, since they would otherwise keep pointers to them into the next benchmark, and the
  // quadrant lets go of its main donk before it is destroyed itself.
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

// All 216 points are projected, but only the first 16, one for each ship, become quads. That gives
// 64 vertices an iteration.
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
  // The elements are stored column by column, so the fourth row is m[3], m[7], m[11], m[15] and w
  // = z + 400. With z = 0 every point divides by 400, never by zero: x = -200 gives 1.2 * -200 /
  // 400 = -0.6, which lands at pixel 256 of 1280.
  const float m[16] = {1.2f, 0.0f, 0.0f, 0.0f, 0.0f, 1.6f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, 400.0f};
  std::vector<float> screen(2 * kPoints);
  std::vector<ZBPlainMapVertex> vertices;
  // Room for 68 vertices where 64 are written, so push_back never allocates inside the timed loop.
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
      // Subtracted from 360 because y grows downwards on the screen: y = 42 gives 0.168 * 360 =
      // 60.48, so the point lands at 299.52, above the middle.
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

constexpr int32 kShips = 16;
constexpr int32 kPickups = 200;
constexpr int32 kTubeShips = 8;

// Raised by the frame seam hook for each call whose first argument is 0. The hook stays installed
// once set, so other benchmarks raise it too and a reader must zero it first.
int64_t sBatches = 0;

// The device stays for the benchmarks after; every batch it gets is counted.
void UseRecordingDevice()
{
  ZBMakeRecordingDevice(1280, 720);
  gIsRendererReady = true;
  gFrameSeamRecorder = [](const ZCFrameSeamCall& inCall) { sBatches += inCall.mArgs[0] == 0 ? 1 : 0; };
}

ZOTexture* Picture()
{
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ZFCreateObject(ZO2DTexture::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  texture->SetIsRoot(true);
  texture->mWidth = 16;
  texture->mHeight = 16;
  return texture;
}

// Two tables that must agree: mCharIndices maps a character code to a place in mChars, or to -1
// when there is no glyph. Codes 32 to 126 get the 95 glyphs in order, so 'A' (65) maps to 33, and
// mChars[33] is the glyph made for code 65, with mU = 65 / 128.
ZOFont* GlyphFont()
{
  ZOFont* font = static_cast<ZOFont*>(ZFCreateObject(ZOFont::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  font->SetIsRoot(true);
  for (int32 code = 0; code < 128; ++code)
    font->mCharIndices.Append(code >= 32 && code < 127 ? int16(code - 32) : int16(-1));
  for (int32 code = 32; code < 127; ++code)
  {
    // Zeroed first, so the glyph members not set below are 0 rather than indeterminate.
    ZCFontChar glyph = {};
    glyph.mU = float(code) / 128.0f;
    glyph.mUL = 1.0f / 128.0f;
    glyph.mVL = 1.0f;
    glyph.mWidth = 6;
    glyph.mHeight = 10;
    glyph.mChar = uint16(code);
    font->mChars.Append(glyph);
  }
  font->mTextures.Append(static_cast<ZO2DTexture*>(Picture()));
  return font;
}

// The pilot over the origin with the main view 100 above it looking down, its ship at the origin
// (in ioMade, taken out with the scene when the benchmark ends).
SkirmishLocalHumanBrain* Pilot(std::vector<ZEEntity*>& ioMade)
{
  SkirmishLocalHumanBrain* brain = ZBMakeHumanPilot();
  ZURenderView* window = gWindowManager->mMainWindow;
  // Expects the main window to hold at least one camera view already.
  brain->mCameraView = &window->mCameraViews[0];
  brain->mCameraView->SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 100.0f), ZCEulerRot(-16384, 0, 0));
  SkirmishShip* own = ZBSpawnShip(ZCVector3(0.0f, 0.0f, 0.0f));
  // Ship and avatar point at each other. MakeOverlayScene later finds the own ship through
  // mMainEntity, so this must be set before it is called.
  own->mAvatar = brain->mAvatar;
  brain->mAvatar->mMainEntity = own;
  gUniverse->mAvatars.Append(brain->mAvatar);
  ioMade.push_back(own);
  return brain;
}

// Declared ahead because the benchmark that calls it stands before its definition.
ZOUISkirmishHUDOverlay* MakeOverlayScene(SkirmishLocalHumanBrain* brain, std::vector<ZEEntity*>& ioMade);

void BM_MiniMapFrame(benchmark::State& ioState)
{
  std::vector<ZEEntity*> made;
  SkirmishLocalHumanBrain* brain = Pilot(made);
  UseRecordingDevice();
  ZOTexture* picture = Picture();
  SkirmishUniverseMapMini& map = brain->mMiniMap;
  map.mOwner = brain;
  map.mIsEnabled = 1;
  map.mOpacity = 1.0f;
  map.mMapRadius = 0.45f;
  map.mCameraHeightAboveMainEntity = 200.0f;
  // A right angle in radians: from 200 up, the view reaches 200 * tan(45 degrees) = 200 to each
  // side, the same as mMiniMapRange below. Change the height, the angle or the range together.
  map.mCameraFOVy = 1.5707964f;
  map.mMiniMapRange = 200.0f;
  map.mOutOfBoundsIcon = picture;
  map.mOutOfBoundsIconMinSizeDistance = 2000.0f;
  map.mOutOfBoundsIconMinSize = ZCVector2(0.02f, 0.02f);
  map.mOutOfBoundsIconMaxSize = ZCVector2(0.05f, 0.05f);
  map.mBackgroundImage = picture;
  map.mClippingMask = picture;
  for (int32 i = 0; i < kShips; ++i)
  {
    // Half inside the circle, half beyond it (rim arrows).
    const float reach = i % 2 ? 60.0f : 600.0f;
    // Odd ships use the short reach and end up at most 90 off on each axis, about 127 away and
    // inside the range of 200. Even ones are at least 300 off on each axis, about 424 away: ship 1
    // is at (-30, -90), ship 0 at (-900, -900).
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(reach * float(i % 4 - 1.5f), reach * float(i / 4 - 1.5f), 0.0f));
    gUniverse->mAvatars.Append(ZBGiveAvatar(ship, 1 + (i & 1)));
    ship->mMiniMapIcon = picture;
    ship->mMiniMapHalfWidth = 0.01f;
    ship->mMiniMapHalfHeight = 0.01f;
    made.push_back(ship);
  }
  for (int32 i = 0; i < kPickups; ++i)
  {
    // A grid of 20 by 10, 15 apart, from (-150, -75) to (135, 60). The farthest depot is about 168
    // from the origin, so all 200 lie within the range.
    ZEBaseInventoryObjectDepot* depot = static_cast<ZEBaseInventoryObjectDepot*>(gUniverse->SpawnEntity(
        ZEBaseInventoryObjectDepot::sClass, ZCVector3(float(i % 20) * 15.0f - 150.0f, float(i / 20) * 15.0f - 75.0f, 0.0f),
        ZCEulerRot(0, 0, 0), nullptr, nullptr));
    depot->mIsActive = 1;
    depot->mMiniMapIcon = picture;
    depot->mMiniMapHalfWidth = 0.01f;
    depot->mMiniMapHalfHeight = 0.01f;
    made.push_back(depot);
  }
  ZU2DDrawer drawer;
  ZCUniverseMapDrawState state;
  int64_t icons = 0;
  for (auto _ : ioState)
  {
    // Emptied before each build, so the length added below is one frame's icons and the list does
    // not carry over from frame to frame.
    state.mIcons.Clear();
    map.BuildDrawState(state);
    ZFDrawMiniMapIcons(&drawer, state, 256.0f, 256.0f, map.mClippingMask);
    drawer.Flush();
    icons += state.mIcons.GetLength();
  }
  if (icons == 0)
    ioState.SkipWithError("the minimap drew no icon");
  ioState.counters["Icons"] = static_cast<double>(icons);
  ZBTakeOut(made);
}
BENCHMARK(BM_MiniMapFrame)->Unit(benchmark::kMicrosecond);

struct ZBPlainQuad
{
  float mCorners[8];
  uint32 mColor;
};

// The projection repeats the minimap's angle, height and square 256 target. The 216 points
// continue the pickup grid by 16 more instead of using the ships' places, and all of them become
// quads.
void BM_MiniMapFrameAnchor(benchmark::State& ioState)
{
  ZCMatrix projection;
  projection.SetPerspective(1.5707964f, 1.0f, 0.1f, 20000.0f);
  ZCMatrix view;
  view.SetViewMatrix(ZCVector3(0.0f, 0.0f, 200.0f), ZCEulerRot(-16384, 0, 0));
  const ZCMatrix viewProjection = projection * view;
  std::vector<ZCVector3> points;
  for (int32 i = 0; i < kShips + kPickups; ++i)
    points.emplace_back(float(i % 20) * 15.0f - 150.0f, float(i / 20) * 15.0f - 75.0f, 0.0f);
  std::vector<ZBPlainQuad> quads;
  quads.reserve(points.size());
  int64_t icons = 0;
  for (auto _ : ioState)
  {
    quads.clear();
    for (const ZCVector3& p : points)
    {
      const ZCVector4 c = viewProjection.TransformVector4(ZCVector4(p.mX, p.mY, p.mZ, 1.0f));
      // Takes -1..1 after the divide to 0..256, so a point straight below the eye lands at 128.
      // The y line uses -0.5 to turn the axis downwards.
      const float x = (c.mX / c.mW * 0.5f + 0.5f) * 256.0f;
      const float y = (c.mY / c.mW * -0.5f + 0.5f) * 256.0f;
      quads.push_back({{x - 2.0f, y - 2.0f, x + 2.0f, y - 2.0f, x + 2.0f, y + 2.0f, x - 2.0f, y + 2.0f}, 0xFFFFFFFFu});
    }
    icons += static_cast<int64_t>(quads.size());
    benchmark::DoNotOptimize(quads.data());
  }
  ioState.counters["Icons"] = static_cast<double>(icons);
}
BENCHMARK(BM_MiniMapFrameAnchor)->Unit(benchmark::kMicrosecond);

void BM_HUDOverlayDraw(benchmark::State& ioState)
{
  std::vector<ZEEntity*> made;
  SkirmishLocalHumanBrain* brain = Pilot(made);
  UseRecordingDevice();
  ZOUISkirmishHUDOverlay* overlay = MakeOverlayScene(brain, made);
  ZU2DDrawer drawer;
  // Zeroed after the scene is built and right before the loop, so batches from the setup or from
  // an earlier benchmark are not counted.
  sBatches = 0;
  for (auto _ : ioState)
  {
    overlay->Draw(&drawer);
    drawer.Flush();
  }
  if (sBatches == 0)
    ioState.SkipWithError("the overlay drew nothing");
  ioState.counters["Batches"] = static_cast<double>(sBatches);
  overlay->SetIsRoot(false);
  ZBTakeOut(made);
}
BENCHMARK(BM_HUDOverlayDraw)->Unit(benchmark::kMicrosecond);

// The overlay over 16 ships on the screen and, with the pilot in a tube, 8 more in it.
ZOUISkirmishHUDOverlay* MakeOverlayScene(SkirmishLocalHumanBrain* brain, std::vector<ZEEntity*>& ioMade)
{
  ZOTexture* picture = Picture();
  ZOFont* font = GlyphFont();
  ZOTeam* team = static_cast<ZOTeam*>(ZFCreateObject(ZOTeam::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  team->SetIsRoot(true);
  team->mColor = ZCByteColor(200, 220, 255, 255);
  brain->mNameDrawMode = 0;
  brain->mArvLevelIcons.Append(picture);
  brain->mKetLevelIcons.Append(picture);
  auto* overlay = static_cast<ZOUISkirmishHUDOverlay*>(
      ZFCreateObject(ZOUISkirmishHUDOverlay::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  overlay->SetIsRoot(true);
  overlay->mOwnerBrain = brain;
  overlay->mPlayerNameFont = font;
  overlay->mOverlayTexture = picture;
  overlay->mOverlayDimensions = ZCVector2(24.0f, 12.0f);
  // The view is 100 above the ships' plane and the farthest ship is 20 and 12 off to the side,
  // about 103 away, so every ship is well inside both this limit and the full alpha distance.
  overlay->mMaxDistanceToDraw = 1000.0f;
  overlay->mMaxDistanceAtFullAlpha = 500.0f;
  overlay->mMaxDistanceBehindToDraw = 1000.0f;
  overlay->mDistanceMulScale = 1.0f;
  overlay->mNameStereoscopicDepth = 1.0f;
  SkirmishShip* own = static_cast<SkirmishShip*>(brain->mAvatar->mMainEntity);
  Skirmhole* wormhole = static_cast<Skirmhole*>(
      gUniverse->SpawnEntity(Skirmhole::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  SkirmholeDonk* tube = static_cast<SkirmholeDonk*>(ZFCreateObject(SkirmholeDonk::sClass, ZUID(), wormhole, nullptr, nullptr, 0));
  // Must match the spacing of the points appended below: 11 points from 0 to 1000, so a distance
  // of 340 falls between points 3 and 4.
  tube->mDistBetweenCachedPoints = 100.0f;
  // Whole points along the tube: a default point leaves every member unset.
  for (int32 i = 0; i <= 10; ++i)
  {
    SkirmholePoint point(ZCVector3(0.0f, 0.0f, 100.0f * float(i)), ZCQuat(0.0f, 0.0f, 0.0f, 1.0f));
    point.mOuterRollAngle = 0.0f;
    point.mDeltaTheta = 0.0f;
    tube->mCachedPoints.Append(point);
  }
  tube->mVisibleButNotEnteredSkinDist = 50.0f;
  wormhole->mMainDonk = tube;
  ioMade.push_back(wormhole);
  own->mSkirmhole = wormhole;
  // The own ship sits 300 along the tube, and the other ships' distances are set from this same
  // figure.
  own->mSkirmholeTraversalDistance = 300.0f;
  wormhole->mInternalShips.Append(own);
  for (int32 i = 0; i < kShips + kTubeShips; ++i)
  {
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(float(i % 6) * 8.0f - 20.0f, float(i / 6) * 8.0f - 12.0f, 0.0f));
    SkirmishAvatar* avatar =
        static_cast<SkirmishAvatar*>(ZFCreateObject(SkirmishAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    avatar->mFaction = 1 + (i & 1);
    avatar->mMainEntity = ship;
    avatar->mTeam = team;
    avatar->mPlayerName = ZUString(u"Pilot");
    ship->mAvatar = avatar;
    gUniverse->mAvatars.Append(avatar);
    ioMade.push_back(ship);
    // Ships 16 to 23 go into the tube as well, at 300, 340 and so on up to 580. Their gaps to the
    // own ship are 0 to 280, the same numbers the anchor formats, and all fall within the 1000 of
    // cached points.
    if (i >= kShips)
    {
      ship->mSkirmhole = wormhole;
      ship->mSkirmholeTraversalDistance = 300.0f + 40.0f * float(i - kShips);
      wormhole->mInternalShips.Append(ship);
    }
  }
  // Called last, when the own ship already has its tube and the other ships are in place, so the
  // overlay is given a finished scene.
  overlay->SetOwnerShip(own);
  return overlay;
}

// Uses the eye position and the 6-wide grid of ships from the overlay's scene, so a change to the
// layout there has to be repeated here.
void BM_HUDOverlayDrawAnchor(benchmark::State& ioState)
{
  ZCMatrix projection;
  projection.SetPerspective(0.7853982f, 1280.0f / 720.0f, 1.0f, 20000.0f);
  ZCMatrix view;
  view.SetViewMatrix(ZCVector3(0.0f, 0.0f, 100.0f), ZCEulerRot(-16384, 0, 0));
  const ZCMatrix viewProjection = projection * view;
  std::vector<ZBPlainQuad> quads;
  quads.reserve(kShips + kTubeShips);
  char text[16];
  int64_t drawn = 0;
  for (auto _ : ioState)
  {
    quads.clear();
    for (int32 i = 0; i < kShips + kTubeShips; ++i)
    {
      const ZCVector4 c = viewProjection.TransformVector4(
          ZCVector4(float(i % 6) * 8.0f - 20.0f, float(i / 6) * 8.0f - 12.0f, 0.0f, 1.0f));
      const float x = (c.mX / c.mW * 0.5f + 0.5f) * 1280.0f;
      const float y = (c.mY / c.mW * -0.5f + 0.5f) * 720.0f;
      // Only the last 8 points format a number, 0 to 280 in steps of 40, which fits the buffer
      // easily.
      if (i >= kShips)
        std::snprintf(text, sizeof(text), "%i", 40 * (i - kShips));
      // 24 by 12 around the point, the size given to mOverlayDimensions.
      quads.push_back({{x - 12.0f, y - 6.0f, x + 12.0f, y - 6.0f, x + 12.0f, y + 6.0f, x - 12.0f, y + 6.0f}, 0xFFFFFFFFu});
    }
    drawn += static_cast<int64_t>(quads.size());
    benchmark::DoNotOptimize(quads.data());
    // Nothing reads the text, so without this the compiler could drop the formatting that is meant
    // to be timed.
    benchmark::DoNotOptimize(text);
  }
  // Counts quads, 24 an iteration, while the overlay's counter of the same name counts device
  // batches. Compare the times of the two, not these counters.
  ioState.counters["Batches"] = static_cast<double>(drawn);
}
BENCHMARK(BM_HUDOverlayDrawAnchor)->Unit(benchmark::kMicrosecond);
}  // namespace
