// The pilot's HUD. BM_UpdateReticle: one frame of a flagship pilot's reticle (six reticles and
// the pod's three markers looked up by name, the aim input's move, the hold inside the screen,
// the aim point); counter ReticlesPlaced. Its anchor BM_UpdateReticleAnchor: the same move and
// hold over plain floats after a linear search of nine names. BM_MapIcons: 64 ships each asked
// for their universe-map and minimap icons; counter Icons. Its anchor BM_MapIconsAnchor: 128
// plain icon records written into a reused vector. BM_UpdateHUD: one HUD frame of a fighter
// pilot on the game's own HUD (the built PilotHUDGraphics container: every clip and element
// present), health and energy changing each frame; counter BarsShown (frames whose shield bar
// shows the expected percent). Its anchor BM_UpdateHUDAnchor: the same number of name lookups in
// a hash map of the HUD's names and the same percent frames over plain floats. A figure is quoted
// as a time over its anchor's.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/velmora/pilots/PilotWorldBench.h"
#include "engine/render/Textures.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/world/MapIcon.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/ships/PilotHUD.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
const char16_t* const kHUDNames[] = {u"ArvReticle",        u"KetReticle",          u"ArvMissileReticle",
                                     u"KetMissileReticle", u"ArvShipReticle",      u"KetShipReticle",
                                     u"EscapePodDirectionArrow", u"ZOUIElement_252", u"DistanceToSafeZone"};

// A flagship pilot on controller 0 whose HUD holds the reticles and the pod's markers.
SkirmishLocalHumanBrain* MakeFlagshipPilot(SkirmishFlagShip*& outFlagship)
{
  SkirmishLocalHumanBrain* brain = ZBMakeHumanPilot();
  ZOAvatar* avatar = brain->mAvatar;
  ZOUIScreen* hud = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  hud->SetIsRoot(true);
  hud->mWidth = 1280.0f;
  hud->mHeight = 720.0f;
  for (const char16_t* name : kHUDNames)
  {
    ZOUIElement* element =
        static_cast<ZOUIElement*>(ZFCreateObject(ZOUIElement::sClass, ZUID(name, 1), hud, nullptr, nullptr, 0));
    element->SetBounds(ZCRect(620.0f, 340.0f, 660.0f, 380.0f));
  }
  brain->mHUDScreen = hud;
  outFlagship = static_cast<SkirmishFlagShip*>(
      gUniverse->SpawnEntity(SkirmishFlagShip::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  outFlagship->mAvatar = avatar;
  outFlagship->mSlowMoPowerUpMultiplier = 1.0f;
  outFlagship->mReticleMovementSpeedMultiplier = 600.0f;
  avatar->mMainEntity = outFlagship;
  return brain;
}

void BM_UpdateReticle(benchmark::State& ioState)
{
  SkirmishFlagShip* flagship = nullptr;
  SkirmishLocalHumanBrain* brain = MakeFlagshipPilot(flagship);
  int64_t placed = 0;
  float direction = 1.0f;
  for (auto _ : ioState)
  {
    // Back and forth across the screen, so the hold at the edges runs too.
    if (flagship->mReticleLocation.mX > 1200.0f || flagship->mReticleLocation.mX < 80.0f)
      direction = -direction;
    flagship->mReticleInputDirection = ZCVector2(direction, 0.5f * direction);
    const ZCVector2 before = flagship->mReticleLocation;
    brain->UpdateReticle();
    placed += flagship->mReticleLocation.mX != before.mX ? 1 : 0;
    benchmark::DoNotOptimize(flagship->mReticleLocation);
  }
  if (placed == 0)
    ioState.SkipWithError("the reticle never moved");
  ioState.counters["ReticlesPlaced"] = static_cast<double>(placed);
  std::vector<ZEEntity*> made{flagship};
  ZBTakeOut(made);
}
BENCHMARK(BM_UpdateReticle);

void BM_UpdateReticleAnchor(benchmark::State& ioState)
{
  const std::vector<std::u16string> names(std::begin(kHUDNames), std::end(kHUDNames));
  float rect[4] = {620.0f, 340.0f, 660.0f, 380.0f};
  float location = 640.0f;
  float direction = 1.0f;
  int64_t placed = 0;
  for (auto _ : ioState)
  {
    int32 found = 0;
    for (const char16_t* wanted : kHUDNames)
      for (const std::u16string& name : names)
        if (name == wanted)
        {
          ++found;
          break;
        }
    benchmark::DoNotOptimize(found);
    if (location > 1200.0f || location < 80.0f)
      direction = -direction;
    const float dx = direction * 600.0f * gFrameDeltaTime;
    const float dy = 0.5f * dx;
    rect[0] += dx;
    rect[2] += dx;
    rect[1] += dy;
    rect[3] += dy;
    if (rect[0] < 0.0f)
    {
      rect[2] -= rect[0];
      rect[0] = 0.0f;
    }
    if (rect[1] < 0.0f)
    {
      rect[3] -= rect[1];
      rect[1] = 0.0f;
    }
    if (rect[2] > 1280.0f)
    {
      rect[0] -= rect[2] - 1280.0f;
      rect[2] = 1280.0f;
    }
    if (rect[3] > 720.0f)
    {
      rect[1] -= rect[3] - 720.0f;
      rect[3] = 720.0f;
    }
    const float before = location;
    location = 0.5f * (rect[0] + rect[2]);
    placed += location != before ? 1 : 0;
    benchmark::DoNotOptimize(rect);
  }
  ioState.counters["ReticlesPlaced"] = static_cast<double>(placed);
}
BENCHMARK(BM_UpdateReticleAnchor);

// A fighter pilot whose HUD is the game's own screen, pushed on the headless window; null when
// the built movie cannot be loaded.
SkirmishLocalHumanBrain* MakeHUDPilot(SkirmishShip*& outShip)
{
  SkirmishLocalHumanBrain* brain = ZBMakeHumanPilot();
  if (!gVGInterpreter)
    ZFInitVGScript();
  const std::string movie = std::string(ZB_GAME_FOLDER).append("/ObjectFiles/VectorGraphics/PilotHUDGraphics.zo");
  gFileManager->SetContainerFileName(ZUID(u"PilotHUDGraphics", 1), ZUString(ZBWide(movie).c_str()));
  ZOUIScreen* hudTemplate = ZFFindOrLoadObjectOfClass<ZOUIScreen>(u"PilotHUDGraphics.HUD");
  if (!hudTemplate || !gWindowManager || !gWindowManager->mMainWindow)
    return nullptr;
  brain->mHUDScreenTemplate = hudTemplate;
  brain->ZOLocalBrain::CreateHUDScreen();
  if (brain->mHUDScreen && !brain->mHUDScreen->mSpriteInstanceData)
    brain->mHUDScreen->RecreateSpriteInstanceData();
  outShip = ZBSpawnShip(ZCVector3(0.0f, 0.0f, 0.0f));
  outShip->mAvatar = brain->mAvatar;
  outShip->mMaxHealth = 100.0f;
  outShip->mMaxEnergy = 100.0f;
  brain->mAvatar->mMainEntity = outShip;
  return brain;
}

void BM_UpdateHUD(benchmark::State& ioState)
{
  SkirmishShip* ship = nullptr;
  SkirmishLocalHumanBrain* brain = MakeHUDPilot(ship);
  ZUVGSpriteInstanceData* shield = brain ? ZFFindHUDClip(brain->mHUDScreen, u"iShieldBar") : nullptr;
  if (!shield)
  {
    ioState.SkipWithError("the HUD movie did not load");
    return;
  }
  int64_t shown = 0;
  int32 step = 0;
  for (auto _ : ioState)
  {
    step = (step + 7) % 101;
    ship->mHealth = static_cast<float>(step);
    ship->mEnergy = static_cast<float>(100 - step);
    brain->UpdateHUD();
    shown += shield->mCurrentFrame == step ? 1 : 0;
  }
  if (shown == 0)
    ioState.SkipWithError("the shield bar never showed its frame");
  ioState.counters["BarsShown"] = static_cast<double>(shown);
  std::vector<ZEEntity*> made{ship};
  ZBTakeOut(made);
}
BENCHMARK(BM_UpdateHUD);

void BM_UpdateHUDAnchor(benchmark::State& ioState)
{
  // The pieces one HUD frame looks up by name, in a hash map.
  const char16_t* const pieces[] = {
      u"iDamageFlash",     u"ZOUITextLabel_75", u"iCPDisplayFade",     u"iSectorDisplayFade", u"iLevelIndicator",
      u"iEnergyFlux",      u"ZOUITextLabel_79", u"ArvReticle",         u"KetReticle",         u"EscapePodDirectionArrow",
      u"ZOUIElement_252",  u"DistanceToSafeZone", u"ArvMissileReticle", u"KetMissileReticle", u"ArvShipReticle",
      u"KetShipReticle",   u"ZOUIElement_286",  u"iShieldBar",         u"iEnergyBar",         u"Latency",
      u"IncomingPacketLoss", u"OutgoingPacketLoss"};
  std::unordered_map<std::u16string, int32> frames;
  for (const char16_t* name : pieces)
    frames[name] = 0;
  int64_t shown = 0;
  int32 step = 0;
  float health = 0.0f;
  float energy = 0.0f;
  for (auto _ : ioState)
  {
    step = (step + 7) % 101;
    health = static_cast<float>(step);
    energy = static_cast<float>(100 - step);
    // Opaque through their addresses: GCC's optimised code for DoNotOptimize on a float lvalue
    // (its "+m,r" operand) read the value back as 0, and no bar ever showed its percent.
    benchmark::DoNotOptimize(&health);
    benchmark::DoNotOptimize(&energy);
    int32 found = 0;
    for (const char16_t* name : pieces)
      found += frames.count(name) ? 1 : 0;
    benchmark::DoNotOptimize(found);
    frames[u"iShieldBar"] = static_cast<int32>(health / 100.0f * 100.0f);
    frames[u"iEnergyBar"] = static_cast<int32>(energy / 100.0f * 100.0f);
    shown += frames[u"iShieldBar"] == step ? 1 : 0;
  }
  ioState.counters["BarsShown"] = static_cast<double>(shown);
}
BENCHMARK(BM_UpdateHUDAnchor);

constexpr int32 kMapShips = 64;

void BM_MapIcons(benchmark::State& ioState)
{
  ZBShipWorld();
  ZOTexture* texture = static_cast<ZOTexture*>(ZFCreateObject(ZOTexture::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  std::vector<SkirmishShip*> ships;
  for (int32 i = 0; i < kMapShips; ++i)
  {
    SkirmishShip* ship = ZBSpawnShip(ZCVector3(10.0f * i, 0.0f, 0.0f));
    ZBGiveAvatar(ship, 1 + (i & 1));
    ship->mUniverseMapTexture = texture;
    ship->mMiniMapIcon = texture;
    ship->mMiniMapDistressIcon = texture;
    ship->mUniverseMapHalfWidth = 8.0f;
    ship->mUniverseMapHalfHeight = 8.0f;
    ship->mMiniMapHalfWidth = 0.01f;
    ship->mMiniMapHalfHeight = 0.01f;
    ship->mIsInDistress = i % 3 == 0 ? 1 : 0;
    ships.push_back(ship);
  }
  ZUArray<ZCUniverseMapIconDonk> universe;
  ZUArray<ZCUniverseMapIconDonk> mini;
  int64_t icons = 0;
  for (auto _ : ioState)
  {
    universe.Clear();
    mini.Clear();
    for (int32 i = 0; i < kMapShips; ++i)
    {
      const ZCVector2 at(4.0f * i, 2.0f * i);
      ships[i]->GetUniverseMapIcons(at, 1.0f, &universe);
      ships[i]->GetMiniMapIcons(at, 1.0f, &mini);
    }
    icons += universe.GetLength() + mini.GetLength();
    benchmark::DoNotOptimize(universe.GetLength());
  }
  if (icons == 0)
    ioState.SkipWithError("no ship gave an icon");
  ioState.counters["Icons"] = static_cast<double>(icons);
  ioState.SetItemsProcessed(ioState.iterations() * kMapShips);
  std::vector<ZEEntity*> made(ships.begin(), ships.end());
  ZBTakeOut(made);
}
BENCHMARK(BM_MapIcons);

struct ZBPlainIcon
{
  std::u16string mCaption;
  uint8 mColor[4];
  const void* mTexture;
  float mRect[4];
  int32 mBlendMode;
  float mAlpha;
  int32 mRotation;
  bool mClipped;
};

void BM_MapIconsAnchor(benchmark::State& ioState)
{
  std::vector<ZBPlainIcon> icons;
  icons.reserve(2 * kMapShips);
  const std::u16string caption = u"Player";
  int64_t count = 0;
  for (auto _ : ioState)
  {
    icons.clear();
    for (int32 i = 0; i < kMapShips; ++i)
    {
      const float x = 4.0f * i;
      const float y = 2.0f * i;
      icons.push_back({caption, {255, 255, 255, 255}, &icons, {x - 8.0f, y - 8.0f, x + 8.0f, y + 8.0f}, 2, 1.0f, 0, false});
      icons.push_back({std::u16string(), {0, 0, 255, 255}, &icons, {x - 0.01f, y - 0.01f, x + 0.01f, y + 0.01f}, 2, 1.0f,
                       0, true});
    }
    count += static_cast<int64_t>(icons.size());
    benchmark::DoNotOptimize(icons.data());
  }
  ioState.counters["Icons"] = static_cast<double>(count);
  ioState.SetItemsProcessed(ioState.iterations() * kMapShips);
}
BENCHMARK(BM_MapIconsAnchor);
}  // namespace
