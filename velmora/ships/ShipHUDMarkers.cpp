// The markers a ship puts on its pilot's HUD: an ordinary ship hides the escape pod's, a pod
// points its pilot to the nearest safe zone with an arrow and a distance kept inside the HUD's
// safe area. The pilot's HUD update places its assault arrow the same way.
#include <cmath>

#include "engine/render/CameraView.h"
#include "engine/render/RenderView.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/MapIcon.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// The safe area's margins, as shares of the HUD's size.
constexpr float kSafeSideShare = 0.31f;
// On a HUD of 1000 by 1000 the three shares leave a safe area from 310 to 690 across and from 130
// to 800 down.
constexpr float kSafeTopShare = 0.13f;
constexpr float kSafeBottomShare = 0.2f;
constexpr float kDegreesPerRadian = 57.29578f;

void HideMarker(ZOUIElement* inElement)
{
  if (inElement)
    inElement->mIsVisible = 0;
}
}  // namespace

ZOUIElement* ZFFindHUDElement(ZOUIScreen* inHUDScreen, const ZChar* inName)
{
  // A missing screen gives null just as a missing element would, so callers have one case to test.
  return inHUDScreen ? ZFFindElementByID(inHUDScreen, ZUID(inName, 1)) : nullptr;
}

void SkirmishShip::UpdateHudMarkers(ZOUIScreen* inHUDScreen, SkirmishLocalHumanBrain* inBrain)
{
  (void)inBrain;
  if (!inHUDScreen)
    return;
  ZOUIElement* markers[] = {
      ZFFindHUDElement(inHUDScreen, u"ArvReticle"),         ZFFindHUDElement(inHUDScreen, u"KetReticle"),
      ZFFindHUDElement(inHUDScreen, u"EscapePodDirectionArrow"), ZFFindHUDElement(inHUDScreen, u"ZOUIElement_252"),
      ZFFindHUDElement(inHUDScreen, u"DistanceToSafeZone"),
  };
  // All or nothing: if one of the five is missing, the others keep their present visibility.
  for (ZOUIElement* marker : markers)
    if (!marker)
      return;
  for (ZOUIElement* marker : markers)
    HideMarker(marker);
}

void EscapePod::UpdateHudMarkers(ZOUIScreen* inHUDScreen, SkirmishLocalHumanBrain* inBrain)
{
  if (!inHUDScreen)
    return;
  ZOUIElement* arvReticle = ZFFindHUDElement(inHUDScreen, u"ArvReticle");
  ZOUIElement* ketReticle = ZFFindHUDElement(inHUDScreen, u"KetReticle");
  ZOUIElement* arrow = ZFFindHUDElement(inHUDScreen, u"EscapePodDirectionArrow");
  ZOUIElement* distance = ZFFindHUDElement(inHUDScreen, u"DistanceToSafeZone");
  ZOUIElement* podPanel = ZFFindHUDElement(inHUDScreen, u"ZOUIElement_286");
  ZOUIElement* label = ZFFindHUDElement(inHUDScreen, u"ZOUIElement_252");
  // The label is left out of this test because it is optional; later uses check it for null.
  if (!arvReticle || !ketReticle || !arrow || !distance || !podPanel)
    return;
  HideMarker(arvReticle);
  HideMarker(ketReticle);
  HideMarker(podPanel);
  HideMarker(arrow);

  // Without a camera view there is nowhere to project to: the markers stay hidden.
  bool offScreen = false;
  float x = 0.0f;
  float y = 0.0f;
  ZURenderView* view = inHUDScreen->mRenderView;
  if (!mVectorToSafeZone.IsZero() && view && !view->mCameraViews.IsEmpty())
  {
    // The member is passed as the point to project, and a zero one skips this step. Only the first
    // camera view is used.
    view->mCameraViews[0].WorldToScreen(mVectorToSafeZone, x, y);
    // A point exactly on an edge still counts as on screen.
    offScreen = x > inHUDScreen->mWidth || y > inHUDScreen->mHeight || x < 0.0f || y < 0.0f;
  }
  // Markers are needed only when the target is out of view. A zero target or a missing camera view
  // leaves offScreen false and so ends here too.
  if (!offScreen)
  {
    HideMarker(distance);
    HideMarker(arrow);
    HideMarker(label);
    return;
  }
  const ZCVector2 point(x, y);
  PlaceMarkerInSafeArea(arrow, point, inHUDScreen, true);
  // The distance must be placed before the label, which is centred on its new bounds.
  PlaceMarkerInSafeArea(distance, point, inHUDScreen, false);
  if (label)
  {
    const ZCVector2 centre = ZFRectCenter(distance->mBounds);
    const float halfWidth = label->mBounds.GetWidth() * 0.5f;
    const float halfHeight = label->mBounds.GetHeight() * 0.5f;
    label->SetBounds(
        ZCRect(centre.mX - halfWidth, centre.mY - halfHeight, centre.mX + halfWidth, centre.mY + halfHeight));
    // The label gives way to the universe map. Without a brain the map counts as closed, so the
    // label shows.
    const bool mapShown = inBrain && inBrain->mUniverseMap.IsEnabled();
    label->mIsVisible = mapShown ? 0 : 1;
  }
}

void SkirmishShip::PlaceMarkerInSafeArea(ZOUIElement* inElement, const ZCVector2& inPoint, ZOUIScreen* inHUDScreen,
                                         bool inRotate)
{
  if (!inElement || !inHUDScreen)
    return;
  inElement->mIsVisible = 1;
  const float width = inHUDScreen->mWidth;
  const float height = inHUDScreen->mHeight;
  const float safeLeft = width * kSafeSideShare;
  const float safeRight = width - width * kSafeSideShare;
  const float safeTop = height * kSafeTopShare;
  const float safeBottom = height - height * kSafeBottomShare;

  const float halfWidth = inElement->mBounds.GetWidth() * 0.5f;
  const float halfHeight = inElement->mBounds.GetHeight() * 0.5f;
  // The marker starts centred on the point and keeps its size; the steps below only shift it.
  ZCRect r(inPoint.mX - halfWidth, inPoint.mY - halfHeight, inPoint.mX + halfWidth, inPoint.mY + halfHeight);
  // Each side that sticks out pulls the marker back in. On a HUD 1000 wide, a marker 40 wide for a
  // point at 1200 spans 1180 to 1220 and is moved to 650 to 690. Left and top come last, so a
  // marker larger than the safe area lines up with those edges.
  if (r.GetRight() > safeRight)
    r = ZFMovedRect(r, safeRight - r.GetRight(), 0.0f);
  if (r.GetBottom() > safeBottom)
    r = ZFMovedRect(r, 0.0f, safeBottom - r.GetBottom());
  if (r.GetLeft() < safeLeft)
    r = ZFMovedRect(r, safeLeft - r.GetLeft(), 0.0f);
  if (r.GetTop() < safeTop)
    r = ZFMovedRect(r, 0.0f, safeTop - r.GetTop());

  if (inRotate)
  {
    const ZCVector2 centre = ZFRectCenter(r);
    // Measured from where the marker ended up, so the arrow points from its drawn place to the
    // target. Screen y grows downwards, hence the swapped terms: a target straight above gives 0
    // degrees, to the right 90 and below 180. A marker that was not moved gives 0.
    inElement->mRotationDegrees = std::atan2(inPoint.mX - centre.mX, centre.mY - inPoint.mY) * kDegreesPerRadian;
  }
  inElement->SetBounds(r);
}

namespace
{
constexpr ZCByteColor kIconWhite(255, 255, 255, 255);
constexpr ZCByteColor kIconGreen(0, 255, 0, 255);
constexpr ZCByteColor kIconBlue(0, 0, 255, 255);
constexpr int32 kIconBlendMode = 2;

ZCUniverseMapIconDonk ShipMapIcon(const ZUString& inCaption, const ZCByteColor& inCaptionColor, ZOTexture* inTexture,
                               const ZCVector2& inAt, float inHalfWidth, float inHalfHeight, float inAlpha,
                               int32 inYaw, bool inClipped)
{
  // The rectangle is centred on the map position and the texture is used whole. White as the
  // texture's colour leaves the team colour to the caption.
  return ZCUniverseMapIconDonk(inCaption, inCaptionColor, inTexture, kIconWhite,
                               ZCRect(inAt.mX - inHalfWidth, inAt.mY - inHalfHeight, inAt.mX + inHalfWidth,
                                      inAt.mY + inHalfHeight),
                               ZCVector2(0.0f, 0.0f), ZCVector2(1.0f, 1.0f), kIconBlendMode, inAlpha, inYaw, inClipped);
}

ZCByteColor IconTeamColor(ZOAvatar* inAvatar)
{
  // An avatar without a team, or no avatar at all, falls back to white.
  return inAvatar && inAvatar->mTeam ? inAvatar->mTeam->mColor : kIconWhite;
}
}  // namespace

void SkirmishShip::GetUniverseMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                                       ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  if (!ioIcons)
    return;
  const ZUString caption = mAvatar ? mAvatar->mPlayerName : ZUString();
  // An uncloaked ship is added for any viewer, even without an avatar, in which case its caption
  // is empty.
  if (!mIsCloaked && mUniverseMapTexture)
    ioIcons->Append(ShipMapIcon(caption, IconTeamColor(mAvatar), mUniverseMapTexture, inMapPosition, mUniverseMapHalfWidth,
                             mUniverseMapHalfHeight, inAlpha, mRotation.mYaw, false));
  if (!mAvatar || !mIsCloaked || !mCloakedUniverseMapTexture || !gUniverse)
    return;
  ZOLocalBrain* viewer = gUniverse->GetOnlyLocalBrain();
  ZOAvatar* viewerAvatar = viewer ? viewer->mAvatar : nullptr;
  // A cloaked ship appears only to a local viewer of its own faction, with the cloaked texture.
  // Without a viewer nothing is added, so the cloak is not given away.
  if (viewerAvatar && viewerAvatar->mFaction == mAvatar->mFaction)
    ioIcons->Append(ShipMapIcon(caption, IconTeamColor(mAvatar), mCloakedUniverseMapTexture, inMapPosition,
                             mUniverseMapHalfWidth, mUniverseMapHalfHeight, inAlpha, mRotation.mYaw, false));
}

void SkirmishShip::GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                                   ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  // Unlike the universe map, the mini-map leaves out a cloaked ship for its own faction too. The
  // ordinary icon must be set even when the distress icon would be drawn.
  if (!ioIcons || mIsCloaked || !mMiniMapIcon)
    return;
  ZOTexture* texture = mIsInDistress ? mMiniMapDistressIcon : mMiniMapIcon;
  ioIcons->Append(ShipMapIcon(ZUString(), mFaction == 1 ? kIconBlue : kIconGreen, texture, inMapPosition,
                           mMiniMapHalfWidth, mMiniMapHalfHeight, inAlpha, mRotation.mYaw, true));
}
