// The minimap's record operations and its HUD element's drawing.
#include "velmora/maps/MiniMap.h"

#include <algorithm>
#include <cmath>

#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

// Draws a radar picture around the pilot's ship by projecting positions through a virtual camera
// and collecting icons in map units. Init links the record and its HUD element to each other, and
// Shutdown or the element's Delete undoes that link from either side. Each Draw of a linked
// element asks the record for a fresh icon list, then cuts, scales and draws it, and outlines the
// main view's area on top. The list's order is the paint order, so later icons cover earlier ones.
// Init has to run before drawing also because the rim arrows depend on the range it computes.
ZREFL_DEFINE_RECORD(SkirmishUniverseMapMini, SKIRMISHUNIVERSEMAPMINI_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIMiniMapUIElement, ZOUIMINIMAPUIELEMENT_MEMBERS)

namespace
{
constexpr float kMiniMapNear = 0.1f;
constexpr float kMiniMapFar = 20000.0f;
constexpr float kMiniMapPi = 3.14159265358979f;
// The static distress ring's half size in pixels of the element.
constexpr float kDistressRingHalfPixels = 16.0f;
const ZCByteColor kMapWhite(255, 255, 255, 255);
const ZCByteColor kRimArrowCyan(0, 255, 255, 255);
const ZCByteColor kRimArrowGreen(0, 255, 0, 255);

// inFrom toward inTo by inFactor, per component.
ZCVector2 Lerp2(const ZCVector2& inFrom, const ZCVector2& inTo, float inFactor)
{
  // The factor is not clamped here: 0 gives inFrom, 1 gives inTo, and a value outside 0..1 runs
  // past the ends.
  return ZCVector2(inFrom.mX + (inTo.mX - inFrom.mX) * inFactor, inFrom.mY + (inTo.mY - inFrom.mY) * inFactor);
}

ZCVector2 Half(const ZCVector2& inSize)
{
  return ZCVector2(inSize.mX * 0.5f, inSize.mY * 0.5f);
}

// A picture over the whole element (the background and the overlay).
ZCUniverseMapIconDonk WholeMapIcon(ZOTexture* inTexture, float inOpacity)
{
  // The rect 0..1 passes ZFCutMapRectToUnitSquare unchanged and is scaled to exactly the element's
  // size.
  return ZCUniverseMapIconDonk(ZUString(), kMapWhite, inTexture, kMapWhite, ZCRect(0.0f, 0.0f, 1.0f, 1.0f),
                               ZCVector2(0.0f, 0.0f), ZCVector2(1.0f, 1.0f), EBM_Translucent, inOpacity, 0, false);
}

// A picture of inSize map units centred on inAt.
ZCUniverseMapIconDonk CentredIcon(ZOTexture* inTexture, const ZCByteColor& inTint, const ZCVector2& inAt,
                                  const ZCVector2& inHalfSize, float inAlpha, int32 inRotation, bool inMasked)
{
  // The rect reaches inHalfSize to each side, so 0.5 with a half size of 0.05 covers 0.45 to 0.55.
  // Callers that hold a full size pass it through Half first.
  return ZCUniverseMapIconDonk(ZUString(), kMapWhite, inTexture, inTint,
                               ZCRect(inAt.mX - inHalfSize.mX, inAt.mY - inHalfSize.mY, inAt.mX + inHalfSize.mX,
                                      inAt.mY + inHalfSize.mY),
                               ZCVector2(0.0f, 0.0f), ZCVector2(1.0f, 1.0f), EBM_Translucent, inAlpha, inRotation,
                               inMasked);
}

// Where the main view's ray through inPixel meets the horizontal plane at inHeight; false when
// it runs level with the plane or meets it only behind the eye.
bool RayOnPlane(const ZUCameraView& inView, const ZCVector2& inPixel, const ZCVector2& inSize, float inHeight,
                ZCVector3& outPoint)
{
  ZCVector3 origin;
  ZCVector3 direction;
  inView.GetRayThroughPoint(inPixel, inSize, origin, direction);
  // A level ray would divide by zero in the next step.
  if (direction.mZ == 0.0f)
    return false;
  // t is the number of direction lengths to the plane: from an eye at height 1000 to a plane at
  // 200 with a direction z of -0.8, t is -800 / -0.8 = 1000. A negative t lies behind the eye.
  const float t = (inHeight - origin.mZ) / direction.mZ;
  if (!(t > 0.0f) || !std::isfinite(t))
    return false;
  outPoint = origin + direction * t;
  return true;
}
}  // namespace

// ---- The record ----

void SkirmishUniverseMapMini::Init(SkirmishLocalHumanBrain* inBrain)
{
  mOwner = inBrain;
  if (inBrain && inBrain->mHUDScreen)
  {
    ZOUIElement* element = ZFFindElementByID(inBrain->mHUDScreen, ZUID(u"ZOUIMiniMapUIElement_1"));
    // The class is checked before the cast because the lookup goes by ID alone. If no such element
    // is found, the map stays without a drawer.
    if (ZFIsOfClass(element, ZOUIMiniMapUIElement::sClass))
    {
      mDrawer = static_cast<ZOUIMiniMapUIElement*>(element);
      // The element now holds a raw pointer to this record, so the record must stay at its address
      // until Shutdown or the element's Delete breaks the link.
      mDrawer->mOwnerMiniMap = this;
    }
  }
  mIsEnabled = 1;
  // Half the width that the virtual camera covers at the ship's distance if it looks straight
  // down: a field of view of pi/2 radians at height 1000 gives 1000. It is worked out once here
  // from the current fields, so a later change to the angle or height needs it computed again.
  mMiniMapRange = std::tan(mCameraFOVy / 2.0f) * mCameraHeightAboveMainEntity;
}

void SkirmishUniverseMapMini::Shutdown()
{
  // The element may already draw another pilot's map; it is only ours to clear when it is ours.
  if (mDrawer && mDrawer->mOwnerMiniMap == this)
    mDrawer->mOwnerMiniMap = nullptr;
  // Once the element no longer knows the map it cannot tell the map when it goes.
  mDrawer = nullptr;
  mOwner = nullptr;
}

void SkirmishUniverseMapMini::SetEnabled(bool inIsEnabled)
{
  mIsEnabled = inIsEnabled ? 1 : 0;
  if (!inIsEnabled)
    mCurrentQuadrant = nullptr;
}

void SkirmishUniverseMapMini::Tick()
{
  // This method only drops a quadrant that no longer applies; it does not look for the next one.
  if (!mCurrentQuadrant)
    return;
  SkirmishShip* ship = GetOwnerShip();
  if (!ship || !mCurrentQuadrant->ContainsPoint(ship->mLocation))
    mCurrentQuadrant = nullptr;
}

SkirmishShip* SkirmishUniverseMapMini::GetOwnerShip() const
{
  ZOAvatar* avatar = mOwner ? mOwner->mAvatar : nullptr;
  ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
  // Liveness is tested before the class, and the class before the cast, so callers get a usable
  // ship or null. A ship returned from here also proves that mOwner is set, which Draw relies on.
  return ZFIsLiveMapObject(entity) && ZFIsOfClass(entity, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(entity) : nullptr;
}

bool SkirmishUniverseMapMini::Project(const ZCVector3& inPoint, const ZCMatrix& inViewProjection,
                                      ZCVector2& outMapPosition)
{
  const ZCVector4 p = inViewProjection.TransformVector4(ZCVector4(inPoint.mX, inPoint.mY, inPoint.mZ, 1.0f));
  // Level with or above the eye the division flips or explodes the point: it has no place here.
  if (!(p.mW > 0.0f))
    return false;
  // Dividing by w gives -1..1 across the view; this maps it to 0..1 and flips y because map units
  // run downward. A divided point of (0.5, 0.5) lands at (0.75, 0.25), right of and above the
  // centre.
  outMapPosition = ZCVector2(p.mX / p.mW * 0.5f + 0.5f, p.mY / p.mW * -0.5f + 0.5f);
  return std::isfinite(outMapPosition.mX) && std::isfinite(outMapPosition.mY);
}

bool SkirmishUniverseMapMini::GetViewProjection(const SkirmishShip* inShip, ZCMatrix& outViewProjection) const
{
  const ZUCameraView* mainView = mOwner ? mOwner->mCameraView : nullptr;
  if (!inShip || !mainView)
    return false;
  ZCMatrix view;
  // Only the rotation comes from the main view; the position is the ship's, raised by the camera
  // height. The map therefore turns with the main view but stays with the ship.
  view.SetViewMatrix(inShip->mLocation + ZCVector3(0.0f, 0.0f, mCameraHeightAboveMainEntity), mainView->mRotation);
  ZCMatrix projection;
  projection.SetPerspective(mCameraFOVy, 1.0f, kMiniMapNear, kMiniMapFar);
  // The view is applied to a point first and the projection second, so the factors cannot be
  // swapped.
  outViewProjection = projection * view;
  return true;
}

void SkirmishUniverseMapMini::BuildDrawState(ZCUniverseMapDrawState& outState)
{
  outState.mFont = mFont;
  outState.mCaptionPositions = mCaptionPositions;
  SkirmishShip* ship = GetOwnerShip();
  ZCMatrix viewProjection;
  // On this return the icon list stays empty, which Draw takes as nothing to draw. The font and
  // caption placement are already set by then but go unused.
  if (!mIsEnabled || !ship || !GetViewProjection(ship, viewProjection))
    return;
  // The background goes in first so that everything else is painted over it, and the overlay goes
  // in last to cover the rest.
  if (mBackgroundImage)
    outState.mIcons.Append(WholeMapIcon(mBackgroundImage, mOpacity));
  AddShipIcons(outState, viewProjection, mMapRadius * mMapRadius);
  auto addEntityIcons = [&](ZEEntity* inEntity) {
    ZCVector2 at;
    // The projection comes last in the chain, so at is set whenever the icons are asked for. An
    // entity with no place on the map adds nothing.
    if (ZFIsLiveMapObject(inEntity) && !inEntity->mInvisible && Project(inEntity->mLocation, viewProjection, at))
      inEntity->GetMiniMapIcons(at, mOpacity, &outState.mIcons);
  };
  if (gUniverse)
    for (ZOObject* pickup : gUniverse->mPickups)
      if (ZFIsOfClass(pickup, ZEEntity::sClass))
        addEntityIcons(static_cast<ZEEntity*>(pickup));
  if (SkirmishGameLogic* logic = ZFGetSkirmishGameLogic())
    for (ZEEntity* volume : logic->mCaptureVolumesInLevel)
      addEntityIcons(volume);
  if (mOverlayImage)
    outState.mIcons.Append(WholeMapIcon(mOverlayImage, mOpacity));
}

void SkirmishUniverseMapMini::AddShipIcons(ZCUniverseMapDrawState& ioState, const ZCMatrix& inViewProjection,
                                           float inRadiusSquared)
{
  SkirmishShip* own = GetOwnerShip();
  ZOAvatar* player = mOwner ? mOwner->mAvatar : nullptr;
  // The pilot's own ship is needed as the origin for the distances of the rim arrows.
  if (!gUniverse || !own)
    return;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    ZEEntity* entity = ZFIsLiveMapObject(avatar) ? avatar->mMainEntity : nullptr;
    if (!ZFIsLiveMapObject(entity) || !ZFIsOfClass(entity, SkirmishShip::sClass))
      continue;
    SkirmishShip* ship = static_cast<SkirmishShip*>(entity);
    ZCVector2 p;
    // A cloaked ship is skipped before the circle test, so it gets neither an icon nor an arrow
    // that would give away its direction.
    if (ship->mIsCloaked || !Project(ship->mLocation, inViewProjection, p))
      continue;
    const float dx = p.mX - 0.5f;
    const float dy = p.mY - 0.5f;
    // Comparing squares spares the root. A radius of 0 means no circle, so each ship then takes
    // the arrow path below.
    if (inRadiusSquared != 0.0f && dx * dx + dy * dy <= inRadiusSquared)
    {
      ship->GetMiniMapIcons(p, mOpacity, &ioState.mIcons);
      const bool ally = player && ship->mAvatar && ship->mAvatar->IsFriendly(player);
      if (!ally || !ship->mIsInDistress)
        continue;
      // The ring's size is fixed in pixels while icon rects are in map units, so it is divided by
      // the element's size: 16 pixels in an element 200 wide give 0.08 to each side. Without a
      // drawer of positive size there is nothing to divide by and the ring is left out.
      if (mDistressRingIcon && mDrawer && mDrawer->mWidth > 0.0f && mDrawer->mHeight > 0.0f)
        ioState.mIcons.Append(CentredIcon(
            mDistressRingIcon, kMapWhite, p,
            ZCVector2(kDistressRingHalfPixels / mDrawer->mWidth, kDistressRingHalfPixels / mDrawer->mHeight),
            mOpacity, 0, true));
      if (mDistressRingAnimatedIcon)
      {
        // A period of 0 or less has no pulse: the ring keeps its smallest size.
        const float t = mDistressRingAnimatedTime > 0.0f
                            ? std::fmod(gGameTime - ship->mDistressEntryTime, mDistressRingAnimatedTime)
                            : 0.0f;
        const ZCVector2 size = Lerp2(mDistressRingAnimatedMinSize, mDistressRingAnimatedMaxSize, t);
        ioState.mIcons.Append(CentredIcon(mDistressRingAnimatedIcon, kMapWhite, p, Half(size), mOpacity, 0, true));
      }
      continue;
    }
    // Beyond the rim: an arrow on it, pointing at the ship, smaller and fainter the farther it is.
    const float d0 = 2.0f * mMapRadius * mMiniMapRange;
    const float d = (ship->mLocation - own->mLocation).GetLength();
    const float span = mOutOfBoundsIconMinSizeDistance - d0;
    float f = 0.0f;
    // f falls from 1 at d0 to 0 at mOutOfBoundsIconMinSizeDistance. With d0 at 900 and that
    // distance at 4900, a ship 1900 away gets 1 - 1000 / 4000 = 0.75. When the two distances are
    // equal there is no slope to divide by, and f becomes a plain step.
    if (span != 0.0f)
      f = 1.0f - std::clamp((d - d0) / span, 0.0f, 1.0f);
    else
      f = d <= d0 ? 1.0f : 0.0f;
    const ZCVector2 size = Lerp2(mOutOfBoundsIconMinSize, mOutOfBoundsIconMaxSize, f);
    ZCVector2 dir(dx, dy);
    int32 angle = 0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f)
    {
      // Stretches the offset so that the arrow's centre lies half its height outside the circle
      // and its inner end touches the rim. With a radius of 0.45 and a height of 0.04 the centre
      // ends up 0.47 from the middle.
      const float scale = (size.mY / 2.0f + mMapRadius) / length;
      dir = ZCVector2(dx * scale, dy * scale);
      // A full turn is 65536 units, and the added quarter turn makes 0 mean up. A ship straight
      // above has atan2 of -pi/2 and gets about 0; one to the right gets about 16384.
      angle = static_cast<int32>((std::atan2(dir.mY, dir.mX) + kMiniMapPi / 2.0f) * (65536.0f / (2.0f * kMiniMapPi)));
    }
    const ZCVector2 at(dir.mX + 0.5f, dir.mY + 0.5f);
    // The opacity is multiplied by f, so an arrow fades out completely at the distance where it
    // reaches its smallest size.
    ioState.mIcons.Append(CentredIcon(mOutOfBoundsIcon, ship->mFaction == 1 ? kRimArrowCyan : kRimArrowGreen, at,
                                      Half(size), mOpacity * f, angle, false));
  }
}

// ---- The element ----

bool ZFCutMapRectToUnitSquare(ZCRect& ioRect, ZCVector2& ioUV1, ZCVector2& ioUV2)
{
  // These are references into ioRect, so assigning to them cuts the caller's rect. Each cut below
  // works with edges and texture corners that earlier cuts have already moved, which keeps the
  // proportion right.
  float& l = ioRect.GetLeft();
  float& t = ioRect.GetTop();
  float& r = ioRect.GetRight();
  float& b = ioRect.GetBottom();
  if (!(l < 1.0f && r >= 0.0f && t < 1.0f && b >= 0.0f))
    return false;
  // Without width or height there is no proportion to move the texture by.
  if (!(r > l) || !(b > t))
    return false;
  if (l < 0.0f)
  {
    // The hidden share of the width is taken off the texture too. For a rect from -0.5 to 1.5 with
    // texture 0 to 1, this moves the left corner to 0.25; the right cut then removes 0.75 * 0.5 /
    // 1.5 = 0.25 and leaves 0.75.
    ioUV1.mX += (ioUV2.mX - ioUV1.mX) * (0.0f - l) / (r - l);
    l = 0.0f;
  }
  if (r > 1.0f)
  {
    ioUV2.mX -= (ioUV2.mX - ioUV1.mX) * (r - 1.0f) / (r - l);
    r = 1.0f;
  }
  if (t < 0.0f)
  {
    ioUV1.mY += (ioUV2.mY - ioUV1.mY) * (0.0f - t) / (b - t);
    t = 0.0f;
  }
  if (b > 1.0f)
  {
    ioUV2.mY -= (ioUV2.mY - ioUV1.mY) * (b - 1.0f) / (b - t);
    b = 1.0f;
  }
  return true;
}

void ZOUIMiniMapUIElement::Delete()
{
  // The map may have been linked to another element since, so its pointer is cleared only when it
  // still names this one.
  if (mOwnerMiniMap && mOwnerMiniMap->mDrawer == this)
    mOwnerMiniMap->mDrawer = nullptr;
  mOwnerMiniMap = nullptr;
  ZOUIElement::Delete();
}

void ZOUIMiniMapUIElement::Draw(ZU2DDrawer* inDrawer)
{
  if (gIsEditor)
    ZOUIElement::Draw(inDrawer);
  if (!mOwnerMiniMap)
    return;
  SkirmishUniverseMapMini& map = *mOwnerMiniMap;
  // The drawer is shared with other elements, so its multiplier is kept here and put back on both
  // ways out below.
  const float batchConstant = inDrawer->mColorMultiplier;
  inDrawer->SetOpacity(mStereoscopicDepth);
  ZCUniverseMapDrawState state;
  map.BuildDrawState(state);
  if (state.mIcons.IsEmpty())
  {
    inDrawer->SetOpacity(batchConstant);
    return;
  }
  ZFDrawMiniMapIcons(inDrawer, state, mWidth, mHeight, map.mClippingMask);
  // The outline of what the main screen shows, on the ship's plane.
  SkirmishShip* ship = map.GetOwnerShip();
  ZURenderView* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  ZCMatrix viewProjection;
  // A non-null ship implies a non-null mOwner, which is why the owner is used here without its own
  // test.
  if (ship && window && map.mOwner->mCameraView && map.GetViewProjection(ship, viewProjection))
  {
    const ZCVector2 size(window->mWidth, window->mHeight);
    ZCVector3 topLeft;
    ZCVector3 bottomRight;
    ZCVector2 a;
    ZCVector2 b;
    // The outline needs both opposite screen corners to hit the ship's plane and to project onto
    // the map. If one of the four steps fails, for instance because a corner looks above the
    // horizon, no outline is drawn.
    if (RayOnPlane(*map.mOwner->mCameraView, ZCVector2(0.0f, 0.0f), size, ship->mLocation.mZ, topLeft) &&
        RayOnPlane(*map.mOwner->mCameraView, ZCVector2(size.mX - 1.0f, size.mY - 1.0f), size, ship->mLocation.mZ,
                   bottomRight) &&
        SkirmishUniverseMapMini::Project(topLeft, viewProjection, a) &&
        SkirmishUniverseMapMini::Project(bottomRight, viewProjection, b))
    {
      inDrawer->SetColor(map.mScreenBorderColor);
      // The turned view can put the first corner right of or below the second, so the edges are
      // sorted before scaling to pixels.
      inDrawer->DrawRectFrame(ZCRect(std::min(a.mX, b.mX) * mWidth, std::min(a.mY, b.mY) * mHeight,
                                     std::max(a.mX, b.mX) * mWidth, std::max(a.mY, b.mY) * mHeight),
                              1.0f, EBM_Translucent);
    }
  }
  inDrawer->SetOpacity(batchConstant);
}

void ZFDrawMiniMapIcons(ZU2DDrawer* ioDrawer, const ZCUniverseMapDrawState& inState, float inWidth, float inHeight,
                        ZOTexture* inMask)
{
  ZOFont* font = ioDrawer->GetFont();
  if (inState.mFont)
    ioDrawer->SetFont(inState.mFont);
  const ZCRect element(0.0f, 0.0f, inWidth, inHeight);
  for (const ZCUniverseMapIconDonk& icon : inState.mIcons)
  {
    // The state is read-only and the cut changes the rect and texture corners, so each icon is
    // worked on as a copy.
    ZCUniverseMapIconDonk cut = icon;
    if (!ZFCutMapRectToUnitSquare(cut.mRect, cut.mUV1, cut.mUV2))
      continue;
    // From map units to pixels of the element: 0.25 to 0.5 across a width of 200 becomes 50 to
    // 100.
    const ZCRect scaled(cut.mRect.GetLeft() * inWidth, cut.mRect.GetTop() * inHeight, cut.mRect.GetRight() * inWidth,
                        cut.mRect.GetBottom() * inHeight);
    cut.mRect = scaled;
    // The mask is laid over the whole element, not over the icon, so that each masked icon is
    // trimmed by the same shape. Captions are asked for only when the state brought its own font.
    if (icon.mShouldUseClippingMask)
      ZOUIUniverseMapDrawer::DrawIcon(ioDrawer, cut, inState.mFont != nullptr, inState.mCaptionPositions, inMask,
                                      element);
    else
      ZOUIUniverseMapDrawer::DrawIcon(ioDrawer, cut, inState.mFont != nullptr, inState.mCaptionPositions);
  }
  if (inState.mFont)
    ioDrawer->SetFont(font);
}
