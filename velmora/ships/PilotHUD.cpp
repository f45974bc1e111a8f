// The human pilot's HUD: the movie's clips driven each frame (damage flash, capture points,
// level, energy flux, eject meter, bars, assault arrow, network labels), the aiming reticle,
// chosen by faction and exact ship class, moved by the mouse or a flagship's aim input and held
// whole on the screen, and the mouse confined to where the reticle fits.
//
// Frames come from ratios of replicated values: a ratio that is not a number, or whose maximum
// is 0, shows frame 0, and a frame past a clip's end shows its last frame.
#include <cmath>

#include "engine/core/Zarnith.h"
#include "engine/render/CameraView.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphics.h"
#include "engine/world/Avatar.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/PilotHUD.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

// ---- Clips ----

ZUVGSpriteInstanceData* ZFFindHUDChildClip(ZUVGSpriteInstanceData* inParent, const ZChar* inName)
{
  if (!inParent || !inName)
    return nullptr;
  ZUVGCharacterInstanceData* child = inParent->FindChild(ZUID(inName, 1));
  // Something other than a sprite under that name counts as missing, which keeps the cast valid.
  return child && child->IsSprite() ? static_cast<ZUVGSpriteInstanceData*>(child) : nullptr;
}

ZUVGSpriteInstanceData* ZFFindHUDClip(ZOUIScreen* inHUDScreen, const ZChar* inName)
{
  if (!inHUDScreen || !inHUDScreen->mSpriteInstanceData)
    return nullptr;
  // The root is first taken as a plain character so that IsSprite can be asked before it is
  // narrowed to a sprite.
  auto* root = static_cast<ZUVGCharacterInstanceData*>(inHUDScreen->mSpriteInstanceData);
  return root->IsSprite() ? ZFFindHUDChildClip(static_cast<ZUVGSpriteInstanceData*>(root), inName) : nullptr;
}

namespace
{
// With 101 frames the last index is 100, so 250 becomes 100 and -3 becomes 0. The lower bound is
// tested last, so a sprite with no frames, whose last index is -1, still gives 0.
int32 ClampToClip(const ZUVGSpriteInstanceData* inClip, int32 inFrame)
{
  const int32 last = inClip->mSprite ? inClip->mSprite->mFrameCount - 1 : 0;
  if (inFrame > last)
    inFrame = last;
  return inFrame < 0 ? 0 : inFrame;
}

// Sets the frame at once, so code that compares mCurrentFrame sees it straight away. Resetting
// mPendingFrame to -1 drops a jump queued earlier, which could otherwise replace this frame. The
// clip must not be null; both callers check.
void GoToFrame(ZUVGSpriteInstanceData* inClip, int32 inFrame, bool inPlaying)
{
  inClip->mPendingFrame = -1;
  inClip->SetCurrentFrame(ClampToClip(inClip, inFrame));
  inClip->SetPlaying(inPlaying, false);
}
}  // namespace

void ZFShowHUDClipFrame(ZUVGSpriteInstanceData* inClip, int32 inFrame)
{
  if (inClip)
    GoToFrame(inClip, inFrame, false);
}

void ZFPlayHUDClipFromFrame(ZUVGSpriteInstanceData* inClip, int32 inFrame)
{
  if (!inClip)
    return;
  GoToFrame(inClip, inFrame, true);
  // -1 matches no frame, so the starting frame is not mistaken for one whose script has already
  // run, even when the clip was standing on it.
  inClip->mLastFrameScriptRun = -1;
}

int32 ZFGetHUDClipLabelFrame(const ZUVGSpriteInstanceData* inClip, const ZChar* inLabel)
{
  if (!inClip || !inClip->mSprite || !inLabel)
    return 0;
  const int32 frame = inClip->mSprite->FindFrameIndexByLabel(ZUID(inLabel, 1));
  // Frame 0 is also a real frame, so a caller cannot tell a missing label from a label on the
  // first frame.
  return frame < 0 ? 0 : frame;
}

void ZFPlayHUDClipFromLabel(ZUVGSpriteInstanceData* inClip, const ZChar* inLabel)
{
  // A null clip passes through both calls: the lookup returns 0 and the play function returns at
  // once.
  ZFPlayHUDClipFromFrame(inClip, ZFGetHUDClipLabelFrame(inClip, inLabel));
}

void ZFPlayHUDClip(ZUVGSpriteInstanceData* inClip)
{
  if (inClip)
    inClip->SetPlaying(true, false);
}

int32 ZFGetHUDClipFrame(const ZUVGSpriteInstanceData* inClip)
{
  return inClip ? inClip->mCurrentFrame : 0;
}

bool ZFIsHUDClipOpen(const ZUVGSpriteInstanceData* inClip)
{
  // Frame 0 is taken as the closed pose, so a clip that has moved off it counts as open whether or
  // not it is playing.
  return inClip && inClip->mCurrentFrame != 0;
}

bool ZFIsHUDClipPlaying(const ZUVGSpriteInstanceData* inClip)
{
  return inClip && inClip->mIsPlaying != 0;
}

// ---- The HUD's frame ----

namespace
{
// trunc(inValue / inMax * 100), 0 for a zero maximum or a ratio that is not a number; held to
// what an int holds (the clip then holds it to its frames).
int32 PercentFrame(float inValue, float inMax)
{
  if (inMax == 0.0f)
    return 0;
  const float percent = inValue / inMax * 100.0f;
  // An infinite ratio gives 0 as well, not the limit below. For normal values, 45 of 60 gives 75.
  if (!std::isfinite(percent))
    return 0;
  // Converting a float beyond the int range is undefined, so the value is bounded before the cast.
  if (percent > 1.0e6f)
    return 1000000;
  if (percent < -1.0e6f)
    return -1000000;
  return static_cast<int32>(percent);
}

void SetElementVisible(ZOUIScreen* inHUD, const ZChar* inName, bool inVisible)
{
  if (ZOUIElement* element = ZFFindHUDElement(inHUD, inName))
    element->mIsVisible = inVisible ? 1 : 0;
}

void SetElementAlpha(ZOUIElement* inElement, uint8 inAlpha)
{
  // Every draw state is changed, so the fade holds whichever state the element is drawn in; the
  // colours themselves stay.
  for (ZCDrawStateInfo& state : inElement->mDrawStateInfos.mDrawStateInfos)
  {
    state.mBackgroundColor.mA = inAlpha;
    state.mTextColor.mA = inAlpha;
  }
}

constexpr float kHUDDegreesPerRadian = 57.29578f;
// Must match the number of iCPFaction names in UpdateCapturePointIcons, since it bounds the index
// into them.
constexpr int32 kMaxCapturePointIcons = 5;
}  // namespace

uint8 ZFAssaultArrowAlpha(float inDistance, float inMinDistance, float inMaxDistance)
{
  // Equal (or crossed) fade distances have no ramp: opaque at or beyond the far one, else clear.
  if (inDistance >= inMaxDistance)
    return 255;
  if (inDistance <= inMinDistance)
    return 0;
  // With fade distances 100 and 300, a target at 200 is halfway: 0.5 * 255 = 127.5, cut to 127.
  // The two tests above leave only distances strictly between the limits, so the divisor is
  // positive.
  const float alpha = (inDistance - inMinDistance) / (inMaxDistance - inMinDistance) * 255.0f;
  return static_cast<uint8>(alpha);
}

void SkirmishLocalHumanBrain::UpdateHUD()
{
  ZOUIScreen* hud = mHUDScreen;
  if (!hud || !mAvatar)
    return;
  // The clip is told to play on each frame of the first 0.03 seconds after the hit; a flash
  // started at 10.00 gets its last push before 10.03.
  if (gGameTime < mDamageFlashStartTime + 0.03f)
    ZFPlayHUDClip(ZFFindHUDClip(hud, u"iDamageFlash"));
  if (gGameTime > mControlMessageFirstDisplayed + mControlMessageDisplayTime)
    SetElementVisible(hud, u"ZOUITextLabel_75", false);
  // Runs before the ship is looked up, so the capture points keep updating while the pilot has
  // none.
  UpdateCapturePointDisplay();

  SkirmishShip* ship = GetShip();
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (ship)
  {
    const SkirmishAvatar* avatar = ZFIsOfClass(mAvatar, SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(mAvatar) : nullptr;
    if (ZUVGSpriteInstanceData* level = ZFFindHUDClip(hud, u"iLevelIndicator"); level && avatar)
    {
      // Compared after the clip's own limits, so a level past its frames is not re-shown each frame.
      const int32 wanted = ClampToClip(level, avatar->mPowerupCount);
      if (level->mCurrentFrame != wanted)
        ZFShowHUDClipFrame(level, wanted);
    }
    // The brain's flag remembers what is shown, so each label is jumped to once per change.
    // Without it the clip would restart at its label on every frame.
    const bool flux = (ship->mPPFlag & 0x04) != 0;
    if (flux && !mIsDisplayingEnergyFluxHUDGraphic)
    {
      ZFPlayHUDClipFromLabel(ZFFindHUDClip(hud, u"iEnergyFlux"), u"lOn");
      mIsDisplayingEnergyFluxHUDGraphic = 1;
    }
    else if (!flux && mIsDisplayingEnergyFluxHUDGraphic)
    {
      mIsDisplayingEnergyFluxHUDGraphic = 0;
      ZFPlayHUDClipFromLabel(ZFFindHUDClip(hud, u"iEnergyFlux"), u"lOutro");
    }
    SetElementVisible(hud, u"ZOUITextLabel_79", true);
    const bool isPod = ZFIsOfClass(ship, EscapePod::sClass);
    if (isPod && logic)
    {
      // The meter fills as the wait runs down: with 10 seconds in total and 4 left it shows frame
      // 60.
      const float total = logic->mEscapePodRespawnTime;
      ZFShowHUDClipFrame(ZFFindHUDChildClip(ZFFindHUDClip(hud, u"iEject"), u"iEjectMeter"),
                         PercentFrame(total - mTimeTillRespawn, total));
    }
    ship->UpdateHudMarkers(hud, this);
    // The order matters: UpdateReticle hides the direction arrow for ships that have a reticle,
    // and UpdateAssaultArrow, called next, shows it again when there is a target.
    UpdateReticle();
    UpdateAssaultArrow(ship);
    ZFShowHUDClipFrame(ZFFindHUDClip(hud, u"iShieldBar"), isPod ? 0 : PercentFrame(ship->mHealth, ship->mMaxHealth));
    ZFShowHUDClipFrame(ZFFindHUDClip(hud, u"iEnergyBar"), PercentFrame(ship->mEnergy, ship->mMaxEnergy));
  }
  else if (mTimeTillRespawn <= 0.0f)
  {
    for (const ZChar* name : {u"EscapePodDirectionArrow", u"ArvReticle", u"KetReticle", u"ZOUIElement_286",
                              u"ZOUIElement_252", u"PlayerName", u"ZOUITextLabel_79", u"DistanceToSafeZone"})
      SetElementVisible(hud, name, false);
  }
  const bool netLabels = gZarnith && gZarnith->mShouldShowNetDebugText;
  for (const ZChar* name : {u"Latency", u"IncomingPacketLoss", u"OutgoingPacketLoss"})
    SetElementVisible(hud, name, netLabels);
}

void SkirmishLocalHumanBrain::UpdateAssaultArrow(SkirmishShip* inShip)
{
  ZOUIScreen* hud = mHUDScreen;
  ZOUIElement* arrow = ZFFindHUDElement(hud, u"EscapePodDirectionArrow");
  ZOUIElement* panel = ZFFindHUDElement(hud, u"ZOUIElement_286");
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!inShip || ZFIsOfClass(inShip, EscapePod::sClass) || !mIsAssault || !logic)
  {
    if (arrow)
      arrow->mIsVisible = 0;
    if (panel)
      panel->mIsVisible = 0;
    return;
  }
  ZEEntity* target = nullptr;
  // The first unlocked capture volume in the level's order wins; assault targets are considered
  // only when there is none.
  for (ZEEntity* volume : logic->mCaptureVolumesInLevel)
  {
    if (ZFIsOfClass(volume, ZECaptureVolume::sClass) && !static_cast<ZECaptureVolume*>(volume)->mIsLocked)
    {
      target = volume;
      break;
    }
  }
  if (!target)
  {
    for (ZEEntity* candidate : logic->mAssaultTargetsInLevel)
    {
      if (!candidate)
        continue;
      // Each candidate replaces the one before until a goal ends the search, so without a goal the
      // last target in the list is used.
      target = candidate;
      if (ZFIsOfClass(candidate, SkirmishAssaultTargetEntity::sClass) &&
          static_cast<SkirmishAssaultTargetEntity*>(candidate)->mIsGoal)
        break;
    }
  }
  // Nothing to point at, or nowhere to project to: the arrow stays as it was.
  if (!target || !arrow || !mCameraView)
    return;
  const ZCVector3 toTarget = target->mLocation - inShip->mLocation;
  const float distance = toTarget.GetLength();
  const uint8 alpha = ZFAssaultArrowAlpha(distance, mAssaultArrowFadeoutMinDist, mAssaultArrowFadeoutMaxDist);
  // A ship exactly on the target has no direction; the zero vector avoids the division and puts
  // the near point on the target itself.
  const ZCVector3 direction = distance > 0.0f ? toTarget * (1.0f / distance) : ZCVector3(0.0f, 0.0f, 0.0f);
  // This point lies on the line to the target, short of it by the far fade distance. With a target
  // 1000 away and a fade distance of 300 it is 700 ahead of the ship; once the ship is nearer than
  // 300 it falls behind the ship.
  const ZCVector3 nearPoint = target->mLocation - direction * mAssaultArrowFadeoutMaxDist;
  float x = 0.0f;
  float y = 0.0f;
  float targetX = 0.0f;
  float targetY = 0.0f;
  mCameraView->WorldToScreen(nearPoint, x, y);
  mCameraView->WorldToScreen(target->mLocation, targetX, targetY);
  // The arrow is placed before its centre is read, so the angle below is measured from where the
  // arrow really stands and not from the raw projection.
  SkirmishShip::PlaceMarkerInSafeArea(arrow, ZCVector2(x, y), hud, false);
  const ZCVector2 centre = ZFRectCenter(arrow->mBounds);
  // Screen y grows downwards, so the vertical difference is reversed: a target straight above the
  // arrow gives 0 degrees, one directly to its right 90.
  arrow->mRotationDegrees = std::atan2(targetX - centre.mX, centre.mY - targetY) * kHUDDegreesPerRadian;
  SetElementAlpha(arrow, alpha);
  const bool shown = !mUniverseMap.IsEnabled();
  arrow->mIsVisible = shown ? 1 : 0;
  if (panel)
  {
    // The panel keeps its size and is centred on the arrow, sharing its alpha and visibility.
    const float halfWidth = panel->mBounds.GetWidth() * 0.5f;
    const float halfHeight = panel->mBounds.GetHeight() * 0.5f;
    panel->SetBounds(ZCRect(centre.mX - halfWidth, centre.mY - halfHeight, centre.mX + halfWidth, centre.mY + halfHeight));
    SetElementAlpha(panel, alpha);
    panel->mIsVisible = arrow->mIsVisible;
  }
}

void SkirmishLocalHumanBrain::UpdateCapturePointDisplay()
{
  ZOUIScreen* hud = mHUDScreen;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!hud || !logic)
    return;
  const int32 count = logic->mCaptureVolumesInLevel.GetLength();
  ZUVGSpriteInstanceData* pointsFade = ZFFindHUDClip(hud, u"iCPDisplayFade");
  ZUVGSpriteInstanceData* sectorFade = ZFFindHUDClip(hud, u"iSectorDisplayFade");
  // A map that is already on its way out counts as closed, so the displays change over without
  // waiting for it to finish.
  const bool mapClosed = !mUniverseMap.IsEnabled() || mUniverseMap.mShouldBeExiting;
  if (count < 1)
  {
    if (pointsFade)
      pointsFade->SetPlaying(false, false);
  }
  else
    ZFPlayHUDClipFromLabel(pointsFade, mapClosed ? u"lClose" : u"lOpen");
  // The sector display gets the opposite label to the capture point display, so one opens as the
  // other closes.
  ZFPlayHUDClipFromLabel(sectorFade, mapClosed ? u"lOpen" : u"lClose");
  if (count > 0)
    UpdateCapturePointIcons(pointsFade);
  // Runs even without capture volumes, because the call also sets the layout frame; a missing fade
  // clip ends it early.
  UpdateCapturePointIcons(sectorFade);
}

void SkirmishLocalHumanBrain::UpdateCapturePointIcons(ZUVGSpriteInstanceData* inFade)
{
  ZUVGSpriteInstanceData* display = ZFFindHUDChildClip(inFade, u"iCPDisplay");
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!display || !logic)
    return;
  // The layout belongs to the level: the universe's second sector.
  ZOSector* level = gUniverse && gUniverse->mSectors.GetLength() > 1 ? gUniverse->mSectors[1] : nullptr;
  const int32 layout = level ? level->mCapturePointLayoutFrameIndex : 0;
  // The icons are looked up in the display as it stands on its layout frame, so a change of layout
  // ends this call and the icons follow on a later one. Comparing with the clamped frame keeps a
  // layout past the clip's end from returning here every time.
  if (display->mCurrentFrame != ClampToClip(display, layout))
  {
    ZFShowHUDClipFrame(display, layout);
    return;
  }
  display->SetPlaying(false, false);
  const int32 count = logic->mCaptureVolumesInLevel.GetLength();
  for (int32 i = 0; i < count && i < kMaxCapturePointIcons; ++i)
  {
    ZEEntity* entity = logic->mCaptureVolumesInLevel[i];
    // Volume i belongs to icon i, so an entity of another class leaves its icon untouched and does
    // not shift the later ones.
    if (!ZFIsOfClass(entity, ZECaptureVolume::sClass))
      continue;
    const ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(entity);
    const ZChar* names[kMaxCapturePointIcons] = {u"iCPFaction0", u"iCPFaction1", u"iCPFaction2", u"iCPFaction3",
                                                 u"iCPFaction4"};
    ZUVGSpriteInstanceData* faction = ZFFindHUDChildClip(display, names[i]);
    if (!faction)
      continue;
    const bool invisible = volume->mInvisible != 0;
    ZUVGSpriteInstanceData* logos = ZFFindHUDChildClip(faction, u"iCPLogos");
    // A lock outranks ownership: a locked volume shows the lock even when fully captured.
    // Invisible volumes and those only partly captured show frame 0.
    if (volume->mIsLocked && !invisible)
      ZFShowHUDClipFrame(logos, ZFGetHUDClipLabelFrame(logos, u"lLocked"));
    else if (volume->mPercentCaptured >= 1.0f && !invisible)
      ZFShowHUDClipFrame(logos, ZFGetHUDClipLabelFrame(logos, volume->mFaction == 1 ? u"lARV" : u"lKET"));
    else
      ZFShowHUDClipFrame(logos, 0);

    int32 wanted = 0;
    if (!invisible)
    {
      // Faction 0 is neutral and 1 is lARV; any other value shows as lKET.
      const ZChar* label = volume->mFaction == 0 ? u"lNeutral" : volume->mFaction == 1 ? u"lARV" : u"lKET";
      wanted = ZFGetHUDClipLabelFrame(faction, label);
    }
    // The capture icon is touched only while the faction clip stands on the wanted frame. After a
    // change the clip is first started from its new label, and the icon waits for a later call.
    if (faction->mCurrentFrame == wanted)
    {
      ZUVGSpriteInstanceData* icon = ZFFindHUDChildClip(faction, u"iCPIcon");
      // A volume 0.42 captured shows frame 42. Once it is full, the icon plays on towards frame
      // 100, or the clip's last frame if that comes sooner, and is then left alone.
      if (volume->mPercentCaptured < 1.0f)
        ZFShowHUDClipFrame(icon, PercentFrame(volume->mPercentCaptured, 1.0f));
      else if (icon && icon->mCurrentFrame < ClampToClip(icon, 100))
        ZFPlayHUDClip(icon);
    }
    else
      ZFPlayHUDClipFromFrame(faction, wanted);
  }
}

namespace
{
// The reticle's name for the ship's exact class; null for a ship without one.
const ZChar* ReticleName(ZEEntity* inShip, bool inIsArv)
{
  if (!inShip)
    return nullptr;
  // The class is compared exactly, not with ZFIsOfClass, so a derived ship such as the escape pod
  // does not inherit the plain ship's reticle. A plain ship marked as a bomber has none either.
  if (inShip->mClass == SkirmishFlagShip::sClass)
    return inIsArv ? u"ArvReticle" : u"KetReticle";
  if (inShip->mClass == SkirmishMissileFrigate::sClass)
    return inIsArv ? u"ArvMissileReticle" : u"KetMissileReticle";
  if (inShip->mClass == SkirmishShip::sClass && !static_cast<SkirmishShip*>(inShip)->mIsBomber)
    return inIsArv ? u"ArvShipReticle" : u"KetShipReticle";
  return nullptr;
}
}  // namespace

void SkirmishLocalHumanBrain::ConfineMouseToReticle()
{
  ZOUIScreen* hud = mHUDScreen;
  if (!hud)
    return;
  ZEEntity* entity = mAvatar ? mAvatar->mMainEntity : nullptr;
  const ZChar* reticleName = ReticleName(entity, mAvatar && mAvatar->mFaction == 1);
  ZOUIElement* reticle = reticleName ? ZFFindHUDElement(hud, reticleName) : nullptr;
  // Without a reticle the mouse may use the whole HUD.
  ZCRect r = hud->mBounds;
  if (reticle)
  {
    // The reticle is centred on the mouse, so the area shrinks by half its size on each side. A 64
    // by 64 reticle on a 1280 by 720 HUD leaves x from 32 to 1248 and y from 32 to 688.
    const float halfWidth = reticle->mWidth * 0.5f;
    const float halfHeight = reticle->mHeight * 0.5f;
    r = ZCRect(r.GetLeft() + halfWidth, r.GetTop() + halfHeight, r.GetRight() - halfWidth, r.GetBottom() - halfHeight);
  }
  hud->ConfineMouseToRect(r);
}

void SkirmishLocalHumanBrain::UpdateReticle()
{
  ZOUIScreen* hud = mHUDScreen;
  if (!hud || !mAvatar)
    return;
  // Hiding all six first means a change of ship or faction leaves no old reticle behind; the
  // chosen one is shown again only at the very end.
  for (const ZChar* name : {u"ArvReticle", u"KetReticle", u"ArvMissileReticle", u"KetMissileReticle",
                            u"ArvShipReticle", u"KetShipReticle"})
    if (ZOUIElement* element = ZFFindHUDElement(hud, name))
      element->mIsVisible = 0;

  ZEEntity* entity = mAvatar->mMainEntity;
  const ZChar* reticleName = ReticleName(entity, mAvatar->mFaction == 1);
  ZOUIElement* reticle = reticleName ? ZFFindHUDElement(hud, reticleName) : nullptr;
  if (!reticle)
    return;
  ZOUIElement* arrow = ZFFindHUDElement(hud, u"EscapePodDirectionArrow");
  ZOUIElement* label = ZFFindHUDElement(hud, u"ZOUIElement_252");
  ZOUIElement* distance = ZFFindHUDElement(hud, u"DistanceToSafeZone");
  if (!arrow || !distance)
    return;
  arrow->mIsVisible = 0;
  distance->mIsVisible = 0;
  if (label)
    label->mIsVisible = 0;

  // The cast holds because ReticleName gives a name only for the three ship classes it compares.
  SkirmishShip* ship = static_cast<SkirmishShip*>(entity);
  SkirmishFlagShip* flagship = entity->mClass == SkirmishFlagShip::sClass ? static_cast<SkirmishFlagShip*>(entity) : nullptr;
  ZCVector2 move(0.0f, 0.0f);
  if (mIsMouseBeingUsedForInput)
  {
    // The mouse gives a position, so the move is the whole distance from the reticle's centre to
    // it.
    const ZCVector2 mouse = hud->GetMousePosition();
    const ZCVector2 centre = ZFRectCenter(reticle->mBounds);
    move = ZCVector2(mouse.mX - centre.mX, mouse.mY - centre.mY);
  }
  else if (flagship)
  {
    // Aim input gives a direction, so it is scaled by the frame time to move equally fast at any
    // frame rate: a multiplier of 400 over 0.016 seconds, without slow motion, moves 6.4 units.
    const float scale =
        flagship->mReticleMovementSpeedMultiplier * gFrameDeltaTime * flagship->mSlowMoPowerUpMultiplier;
    move = ZCVector2(flagship->mReticleInputDirection.mX * scale, flagship->mReticleInputDirection.mY * scale);
  }
  else
  {
    // Other ships steered without the mouse leave here with their reticle still hidden.
    return;
  }

  ZCRect r = ZFMovedRect(reticle->mBounds, move.mX, move.mY);
  // Each edge pushes the whole rectangle back without resizing it: on a HUD 1280 wide, a reticle
  // from 1250 to 1314 moves left by 34 to end at 1280. Right and bottom come last, so they win if
  // the reticle is larger than the HUD.
  if (r.GetLeft() < 0.0f)
    r = ZFMovedRect(r, -r.GetLeft(), 0.0f);
  if (r.GetTop() < 0.0f)
    r = ZFMovedRect(r, 0.0f, -r.GetTop());
  if (r.GetRight() > hud->mWidth)
    r = ZFMovedRect(r, hud->mWidth - r.GetRight(), 0.0f);
  if (r.GetBottom() > hud->mHeight)
    r = ZFMovedRect(r, 0.0f, hud->mHeight - r.GetBottom());
  reticle->SetBounds(r);
  // Taken from the corrected rectangle, so the flagship aims where the reticle is drawn and not
  // where the input would have carried it.
  if (flagship)
    flagship->mReticleLocation = ZFRectCenter(r);
  reticle->mIsVisible = ship->mIsInDeathSequence || mUniverseMap.IsEnabled() ? 0 : 1;
}
