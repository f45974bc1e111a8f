// The universe map's flight, its quadrants and its drawer (see UniverseMap.h).
#include "velmora/maps/UniverseMap.h"

#include <cmath>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

// Flies the pilot's view to a camera in the surrounding quadrant and draws icons for the
// quadrant's entities over the screen. Open picks the nearest camera, links the drawer element and
// starts the ping; TickTransition then moves mTransitionInterp between 0 and 1, which drives the
// view, the ping's volume and the icons' alpha together. The quadrant's Tick refreshes the entity
// list that BuildDrawState projects through the pilot's camera view, and the drawer paints the
// result in screen pixels. Leaving runs the same value back below 0, where Close undoes what Open
// switched on.
ZREFL_DEFINE_RECORD(ZCUniverseMapDrawState, ZCUNIVERSEMAPDRAWSTATE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCUniverseMapIconAppearance, ZCUNIVERSEMAPICONAPPEARANCE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCUniverseMapIconEntityCondition, ZCUNIVERSEMAPICONENTITYCONDITION_MEMBERS)
ZREFL_DEFINE_RECORD(ZCUniverseMapEntityIconInfo, ZCUNIVERSEMAPENTITYICONINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCUniverseMapSkirmishShipIconInfo, ZCUNIVERSEMAPSKIRMISHSHIPICONINFO_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishUniverseMapFullScreen, SKIRMISHUNIVERSEMAPFULLSCREEN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishUniverseMapBeacon, SKIRMISHUNIVERSEMAPBEACON_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishUniverseMapCamera, SKIRMISHUNIVERSEMAPCAMERA_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishUniverseMapMarker, SKIRMISHUNIVERSEMAPMARKER_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishUniverseMapQuadrant, SKIRMISHUNIVERSEMAPQUADRANT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIUniverseMapDrawer, ZOUIUNIVERSEMAPDRAWER_MEMBERS)

namespace
{
const ZChar* const kDrawerID = u"UniverseMapDrawer";

// The minimap is the brain's other map; it is off while this one is up.
void SetMiniMapEnabled(SkirmishLocalHumanBrain* inBrain, bool inEnabled)
{
  if (inBrain)
    inBrain->mMiniMap.SetEnabled(inEnabled);
}

void SetHUDScreenVGFlags(SkirmishLocalHumanBrain* inBrain, int32 inValue)
{
  // The HUD screen may be absent, and Open, Refuse and Close call this without checking, so the
  // test has to stay here.
  if (!inBrain || !inBrain->mHUDScreen)
    return;
  inBrain->mHUDScreen->mDrawVGBeforeUI = inValue;
  inBrain->mHUDScreen->mShouldMaintainVGAspectRatio = inValue;
}

template <typename Visit>
void ForEachLoadedEntityOfClass(ZOClass* inClass, Visit inVisit)
{
  if (!gUniverse || !inClass)
    return;
  for (ZOSector* sector : gUniverse->mSectors)
  {
    if (!sector)
      continue;
    // inVisit runs inside the loop over the sector's own list, so it must not add or remove
    // entities.
    for (ZEEntity* entity : sector->mEntities)
      if (ZFIsLiveMapObject(entity) && entity->IsOfClass(inClass))
        inVisit(entity);
  }
}

// The shortest way from one angle to the other, in 16-bit angle units.
int32 LerpAngle(int32 inFrom, int32 inTo, float inT)
{
  // Narrowing the difference to 16 signed bits folds it into -32768..32767, the shorter way round.
  // From 65000 to 500 the plain difference is -64500, which becomes 1036; halfway is then 65518, a
  // short step on and not most of a turn back. The result is not wrapped to 0..65535.
  const int32 delta = static_cast<int16>(static_cast<uint16>(inTo - inFrom));
  return inFrom + static_cast<int32>(static_cast<float>(delta) * inT);
}

ZCEulerRot LerpRotation(const ZCEulerRot& inFrom, const ZCEulerRot& inTo, float inT)
{
  return ZCEulerRot(LerpAngle(inFrom.mPitch, inTo.mPitch, inT), LerpAngle(inFrom.mYaw, inTo.mYaw, inT),
                    LerpAngle(inFrom.mRoll, inTo.mRoll, inT));
}

bool IsPlayingPingOf(ZUAudioSource* inSource, ZOObject* inSound)
{
  return inSource && inSound && static_cast<ZOObject*>(inSource->mSound) == inSound;
}
}  // namespace

// ---- Quadrant ----

bool SkirmishUniverseMapQuadrant::ContainsPoint(const ZCVector3& inPoint) const
{
  if (!mMainDonk)
    return false;
  // The point is brought into the component's own space and tested against its local box, so a
  // turned or scaled quadrant is tested by its real shape and not by a world-aligned box around
  // it.
  return mMainDonk->GetLocalBoundingBox().ContainsPoint(mMainDonk->mWorldToObject.TransformPoint(inPoint));
}

void SkirmishUniverseMapQuadrant::Tick()
{
  // Cameras are gathered on the first tick only, and Open chooses among them. One that appears in
  // the quadrant later is not found unless mHasCachedCameras is cleared.
  if (!mHasCachedCameras)
  {
    mCameras.Clear();
    ForEachLoadedEntityOfClass(SkirmishUniverseMapCamera::sClass, [this](ZEEntity* inEntity) {
      if (ContainsPoint(inEntity->mLocation))
        mCameras.Append(static_cast<SkirmishUniverseMapCamera*>(inEntity));
    });
    mHasCachedCameras = 1;
  }
  // The entity list is rebuilt on each tick in the order pickups, capture volumes, ships.
  // BuildDrawState keeps that order, so ships' icons are painted over the others.
  mCachedEntities.Clear();
  if (gUniverse)
  {
    for (ZOObject* object : gUniverse->mPickups)
    {
      ZEEntity* pickup = ZFIsOfClass(object, ZEEntity::sClass) ? static_cast<ZEEntity*>(object) : nullptr;
      if (ZFIsLiveMapObject(pickup) && !pickup->mInvisible)
        mCachedEntities.Append(pickup);
    }
  }
  // Volumes are only tested for null here; BuildDrawState tests each entity for liveness again
  // before using it.
  if (SkirmishGameLogic* logic = ZFGetSkirmishGameLogic())
    for (ZEEntity* volume : logic->mCaptureVolumesInLevel)
      if (volume)
        mCachedEntities.Append(volume);
  if (gUniverse)
  {
    for (ZOAvatar* avatar : gUniverse->mAvatars)
      if (avatar && ZFIsLiveMapObject(avatar->mMainEntity))
        mCachedEntities.Append(avatar->mMainEntity);
  }
  ZEQuadrant::Tick();
}

// ---- The map ----

SkirmishUniverseMapFullScreen::~SkirmishUniverseMapFullScreen()
{
  // Close only stops the ping and keeps its source for the next Open, so the source has to be
  // handed back to the driver here. If the driver is already gone, the pointer is just dropped.
  if (mThePingAudioSource && gAudioDriver)
    gAudioDriver->DestroySource(static_cast<ZUAudioSource*>(mThePingAudioSource));
  mThePingAudioSource = nullptr;
}

bool SkirmishUniverseMapFullScreen::Open()
{
  SkirmishLocalHumanBrain* brain = mOwner;
  // Set before the checks below, which is why each failure has to leave through Refuse to set it
  // back.
  SetHUDScreenVGFlags(brain, 1);
  // Cleared first because a null camera means no candidate so far in the search below, and no
  // result after it.
  mDestinationCamera = nullptr;
  mCurrentQuadrant = nullptr;
  SkirmishShip* ship = brain ? brain->GetShip() : nullptr;
  // Without a ship there is nothing to locate the player by: no map.
  if (!ship)
    return Refuse();
  const ZCVector3 at = ship->mLocation;
  float bestDistance = 0.0f;
  ForEachLoadedEntityOfClass(SkirmishUniverseMapQuadrant::sClass, [&](ZEEntity* inEntity) {
    SkirmishUniverseMapQuadrant* quadrant = static_cast<SkirmishUniverseMapQuadrant*>(inEntity);
    // Overlapping quadrants may both contain the ship; the nearest camera among all of them
    // decides.
    if (!quadrant->ContainsPoint(at))
      return;
    for (SkirmishUniverseMapCamera* camera : quadrant->mCameras)
    {
      if (!ZFIsLiveMapObject(camera))
        continue;
      const float distance = (camera->mLocation - at).GetLength();
      // The null test lets the first camera in whatever its distance, so the starting 0 in
      // bestDistance is never compared. On a tie the camera found first stays.
      if (!mDestinationCamera || distance < bestDistance)
      {
        mDestinationCamera = camera;
        // Stored together with the camera so that the icons shown belong to the area the view
        // flies to.
        mCurrentQuadrant = quadrant;
        bestDistance = distance;
      }
    }
  });
  if (!mDestinationCamera)
  {
    ZFPrintf(gTextWriter, u"Warning: UniverseMap: You are not in a quadrant OR you did not create a camera in it.");
    ZFShowMessageBox(u"UniverseMap: You are not in a quadrant OR you did not create a camera in it.", nullptr, EMBS_OK);
    return Refuse();
  }
  ZOUIElement* element = brain->mHUDScreen ? ZFFindElementByID(brain->mHUDScreen, ZUID(kDrawerID, 1)) : nullptr;
  // The class test also covers a missing HUD screen, for which element is null. Nothing is linked
  // or switched before this point except the HUD flags.
  if (!ZFIsOfClass(element, ZOUIUniverseMapDrawer::sClass))
  {
    ZFPrintf(gTextWriter, u"Error: UniverseMap: Your UI element does not contain a ZOUIUniverseMapDrawer element with ID \"%ls\"",
             kDrawerID);
    return Refuse();
  }
  mDrawer = static_cast<ZOUIUniverseMapDrawer*>(element);
  mDrawer->mOwnerUniverseMap = this;
  // Close switches the minimap on again; a refused map never gets this far, so it leaves the
  // minimap as it was.
  SetMiniMapEnabled(brain, false);
  mIsEnabled = 1;
  mShouldBeExiting = 0;

  // Without an avatar the faction counts as 0, which takes the same branch as the factions other
  // than 1 when the ping is chosen.
  const int32 faction = brain->mAvatar ? brain->mAvatar->mFaction : 0;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  ZOObject* ownPing = logic ? (faction == 1 ? logic->mTheArvenianPingSound : logic->mTheKethrinPingSound) : nullptr;
  ZOObject* otherPing = logic ? (faction == 1 ? logic->mTheKethrinPingSound : logic->mTheArvenianPingSound) : nullptr;
  ZUAudioSource* source = static_cast<ZUAudioSource*>(mThePingAudioSource);
  // A ping of the other faction (the player changed sides) goes back to the driver: forgetting it
  // alone would leave it registered for good.
  if (source && faction != 0 && IsPlayingPingOf(source, otherPing) && !IsPlayingPingOf(source, ownPing))
  {
    source->Stop();
    if (gAudioDriver)
      gAudioDriver->DestroySource(source);
    source = nullptr;
    mThePingAudioSource = nullptr;
  }
  // A source left from an earlier opening is reused; a new one is made only when there is none, so
  // repeated openings do not pile up sources.
  if (!source && gAudioDriver && ownPing)
  {
    source = gAudioDriver->PlaySound(ownPing, 1.0f, 1.0f, 0);
    mThePingAudioSource = source;
  }
  // A reused source was stopped by Close, so it has to be started again.
  if (source)
    source->Play();
  return true;
}

bool SkirmishUniverseMapFullScreen::Refuse()
{
  // The HUD goes back to how a closed map leaves it, not left in the map's drawing order.
  SetHUDScreenVGFlags(mOwner, 0);
  mIsEnabled = 0;
  return false;
}

void SkirmishUniverseMapFullScreen::Close()
{
  SetHUDScreenVGFlags(mOwner, 0);
  if (mThePingAudioSource)
    static_cast<ZUAudioSource*>(mThePingAudioSource)->Stop();
  // Open does not reset this value, so the next flight starts from 0 only because it is put back
  // here.
  mTransitionInterp = 0.0f;
  mIsEnabled = 0;
  // Without the link the element draws no map. mDrawer itself is left set; Open replaces it.
  if (mDrawer)
    mDrawer->mOwnerUniverseMap = nullptr;
  SetMiniMapEnabled(mOwner, true);
}

// Returns true when the press took effect and false when it was ignored, or, for a closed map,
// whether Open succeeded.
bool SkirmishUniverseMapFullScreen::Toggle(bool inCloseAtOnce)
{
  if (!mIsEnabled)
    return Open();
  const bool waitForFull = mOwner && mOwner->mWaitForFullTransition;
  // A second press during the flight back turns it round: TickTransition carries on upward from
  // the value reached. With mWaitForFullTransition set the press is ignored and the flight back
  // finishes.
  if (mShouldBeExiting)
  {
    if (waitForFull)
      return false;
    mShouldBeExiting = 0;
    return true;
  }
  // The exact comparison with 1 works because TickTransition stores exactly 1 on arrival. With a
  // minimum display time of 2 and an arrival at time 50, presses are ignored until 52.
  if (waitForFull && (mTransitionInterp != 1.0f || gTotalTime < mMapDisplayStartTime + mMinMapDisplayTime))
    return false;
  if (inCloseAtOnce)
    Close();
  else
    SetShouldExit();
  return true;
}

void SkirmishUniverseMapFullScreen::TickTransition()
{
  if (!mIsEnabled)
    return;
  const float before = mTransitionInterp;
  // A switch time of zero (or less) completes the flight at once instead of dividing by it.
  const float time = mShouldBeExiting ? mSwitchTimeFrom : mSwitchTimeTo;
  float v;
  // One frame's share of the flight: a switch time of 2 seconds and a frame of 0.1 seconds move
  // the value by 0.05, up on the way in and down on the way out.
  if (time > 0.0f)
    v = before + (mShouldBeExiting ? -gFrameDeltaTime : gFrameDeltaTime) / time;
  else
    v = mShouldBeExiting ? -1.0f : 2.0f;
  mTransitionInterp = v;
  ZUAudioSource* source = static_cast<ZUAudioSource*>(mThePingAudioSource);
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (v > 0.0f && source && logic && logic->mTheArvenianPingSound && logic->mTheKethrinPingSound)
    source->SetVolume(v);
  SkirmishLocalHumanBrain* brain = mOwner;
  // Arrival counts from exactly 1 on, so that a flight landing on 1 still starts the display time.
  if (v >= 1.0f)
  {
    if (source)
      source->SetVolume(v);
    // Held to exactly 1, since Toggle compares with it and the flight back must start there. While
    // the map stays open each tick steps past 1 again and ends here, which keeps the view on the
    // camera.
    mTransitionInterp = 1.0f;
    if (brain && mDestinationCamera)
    {
      brain->mLookLocation = mDestinationCamera->mLocation;
      brain->mLookRotation = mDestinationCamera->mRotation;
    }
    // Only the tick that arrives sets the display time; later ticks start from 1 and leave it
    // alone. A flight back that was turned round arrives anew and restarts it.
    if (before < 1.0f)
      mMapDisplayStartTime = gTotalTime;
  }
  else if (v < 0.0f)
    Close();
  else if (brain && mDestinationCamera)
  {
    ZCVector3 location;
    ZFLerp(location, v, brain->mLookLocation, mDestinationCamera->mLocation);
    brain->mLookLocation = location;
    // Angles need their own interpolation because they wrap: blending the raw numbers could swing
    // the view the long way round.
    brain->mLookRotation = LerpRotation(brain->mLookRotation, mDestinationCamera->mRotation, v);
  }
}

float SkirmishUniverseMapFullScreen::GetIconAlpha() const
{
  // From a start of 1 on the icons appear on arrival only (the formula would divide by zero).
  if (mUIBlendStartPercent >= 1.0f)
    return mTransitionInterp >= 1.0f ? 1.0f : 0.0f;
  // Stretches the part of the flight after the start to 0..1. With a start of 0.6, a transition of
  // 0.8 gives 0.2 / 0.4 = 0.5, and before 0.6 the alpha is 0.
  const float above = mTransitionInterp - mUIBlendStartPercent;
  return (above > 0.0f ? above : 0.0f) / (1.0f - mUIBlendStartPercent);
}

void SkirmishUniverseMapFullScreen::BuildDrawState(ZCUniverseMapDrawState& outState)
{
  if (!mIsEnabled)
    return;
  outState.mFont = mFont;
  outState.mCaptionPositions = mCaptionPositions;
  const float alpha = GetIconAlpha();
  ZUCameraView* view = mOwner ? mOwner->mCameraView : nullptr;
  if (!mCurrentQuadrant || !view)
    return;
  for (ZEEntity* entity : mCurrentQuadrant->mCachedEntities)
  {
    // The list dates from the quadrant's last tick, and an entity may have been destroyed since.
    if (!ZFIsLiveMapObject(entity))
      continue;
    float x = 0.0f;
    float y = 0.0f;
    view->WorldToScreen(entity->mLocation, x, y);
    // A position that is not finite (a bad replicated value) has no place on the screen.
    if (!std::isfinite(x) || !std::isfinite(y))
      continue;
    // Positions here are screen pixels, unlike the minimap's 0..1 units, so the drawer must draw
    // them from the screen's origin.
    entity->GetUniverseMapIcons(ZCVector2(x, y), alpha, &outState.mIcons);
  }
}

// ---- Drawer ----

ZCVector2 ZFMapCaptionPosition(const ZCRect& inRect, float inWidth, float inHeight, int32 inPlacement)
{
  // The result is the caption's left edge and bottom line. For a rect from (100, 50) to (140, 70)
  // and text 30 by 10, placement 1 gives (105, 50), 2 gives (140, 65) and 3 gives (105, 80).
  const float centreX = (inRect.mTopLeft.mX + inRect.mBottomRight.mX) * 0.5f;
  const float centreY = (inRect.mTopLeft.mY + inRect.mBottomRight.mY) * 0.5f;
  switch (inPlacement)
  {
    case 1:
      return ZCVector2(centreX - inWidth * 0.5f, inRect.mTopLeft.mY);
    case 2:
      return ZCVector2(inRect.mBottomRight.mX, centreY + inHeight * 0.5f);
    case 3:
      return ZCVector2(centreX - inWidth * 0.5f, inRect.mBottomRight.mY + inHeight);
    // Placement 0 and unknown values both put the caption on the left, at (70, 65) for the same
    // rect, so a caption is not lost to a bad setting.
    default:
      return ZCVector2(inRect.mTopLeft.mX - inWidth, centreY + inHeight * 0.5f);
  }
}

namespace
{
ZCByteColor WithAlphaTimes(ZCByteColor inColor, float inAlpha)
{
  const float a = static_cast<float>(inColor.mA) * inAlpha;
  // Truncated like the colour byte it becomes; out-of-range factors stay within the byte.
  inColor.mA = static_cast<uint8>(a >= 255.0f ? 255 : a > 0.0f ? static_cast<int32>(a) : 0);
  return inColor;
}
}  // namespace

void ZOUIUniverseMapDrawer::DrawIcon(ZU2DDrawer* inDrawer, const ZCUniverseMapIconDonk& inIcon, bool inCaptions,
                                     int32 inCaptionPosition, ZOTexture* inMask, const ZCRect& inMaskRect)
{
  const ZCRect& rect = inIcon.mRect;
  if (inIcon.mTexture)
  {
    inDrawer->SetColor(WithAlphaTimes(inIcon.mTextureColor, inIcon.mAlpha));
    const float u = inIcon.mUV1.mX;
    const float v = inIcon.mUV1.mY;
    const float ul = inIcon.mUV2.mX - inIcon.mUV1.mX;
    const float vl = inIcon.mUV2.mY - inIcon.mUV1.mY;
    if (inIcon.mRotation != 0)
      inDrawer->DrawRotatedTexturedRect(rect, u, v, ul, vl, inIcon.mTexture, inIcon.mBlendMode, inIcon.mRotation,
                                        inMask, inMaskRect);
    else
      inDrawer->DrawTexturedRect(rect, u, v, ul, vl, inIcon.mTexture, inIcon.mBlendMode, inMask, inMaskRect);
  }
  const ZChar* caption = inIcon.mCaption.GetCString();
  // inCaptions is the caller's word that a caption font has been set on the drawer, since the text
  // is measured and drawn in the drawer's current font.
  if (!inCaptions || !caption || !caption[0])
    return;
  float w = 0.0f;
  float h = 0.0f;
  ZRMeasureText(inIcon.mCaption, w, h, nullptr, inDrawer->GetFont());
  const ZCVector2 at = ZFMapCaptionPosition(rect, w, h, inCaptionPosition);
  // The picture left its tint as the drawer's colour, so the caption colour has to be set before
  // the text.
  inDrawer->SetColor(WithAlphaTimes(inIcon.mCaptionColor, inIcon.mAlpha));
  // Captions are player names: plain text, never mark-up.
  inDrawer->DrawText(at.mX, at.mY, inIcon.mCaption);
}

void ZOUIUniverseMapDrawer::Draw(ZU2DDrawer* inDrawer)
{
  if (gIsEditor)
    ZOUIElement::Draw(inDrawer);
  SkirmishUniverseMapFullScreen* map = mOwnerUniverseMap;
  if (!map || !inDrawer)
    return;
  ZCUniverseMapDrawState state;
  map->BuildDrawState(state);
  // Returns before the drawer's font, origin or clipping is touched, so nothing needs restoring.
  // The crosshair is left out as well.
  if (state.mIcons.IsEmpty())
    return;
  const bool captions = state.mFont != nullptr;
  if (captions)
    inDrawer->SetFont(state.mFont);
  // Icons and crosshair are in pixels of the whole screen, so the element's origin and clipping
  // are set aside while they are drawn and put back at the end. A return added in between would
  // leave later drawing displaced and unclipped.
  const ZCVector2 savedOrigin = inDrawer->mOrigin;
  const ZCRect savedClip = inDrawer->mClipRect;
  const int32 savedClipping = inDrawer->mIsClipping;
  inDrawer->SetPixelOrigin(ZCVector2(0.0f, 0.0f));
  inDrawer->SetClipRect(savedClip, 0);

  SkirmishLocalHumanBrain* brain = map->mOwner;
  SkirmishShip* ship = brain ? brain->GetShip() : nullptr;
  ZURenderView* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  float x = 0.0f;
  float y = 0.0f;
  bool crosshair = false;
  // A non-null ship implies a non-null brain, so brain is used here and in the crosshair block
  // without another test.
  if (ship && brain->mCameraView && window)
  {
    brain->mCameraView->WorldToScreen(ship->mLocation, x, y);
    crosshair = std::isfinite(x) && std::isfinite(y);
  }
  if (crosshair)
  {
    const float w = window->mWidth;
    const float h = window->mHeight;
    inDrawer->SetOpacity(mCrosshairStereoscopicDepth);
    const int32 faction = brain->mAvatar ? brain->mAvatar->mFaction : 0;
    inDrawer->SetColor(faction == 1 ? ZCByteColor(0, 0, 255, 255) : ZCByteColor(0, 255, 0, 255));
    // Two lines through the ship's position span the whole window, ending on its last pixel. They
    // are drawn before the icons so that the icons lie on top.
    inDrawer->DrawLine(ZCVector2(0.0f, y), ZCVector2(w - 1.0f, y), EBM_Translucent);
    inDrawer->DrawLine(ZCVector2(x, 0.0f), ZCVector2(x, h - 1.0f), EBM_Translucent);
  }
  inDrawer->SetOpacity(mStereoscopicDepth);
  for (const ZCUniverseMapIconDonk& icon : state.mIcons)
    DrawIcon(inDrawer, icon, captions, state.mCaptionPositions);
  // Puts back the origin, clip rect and clipping switch saved above.
  inDrawer->SetPixelOrigin(savedOrigin);
  inDrawer->SetClipRect(savedClip, savedClipping);
}
