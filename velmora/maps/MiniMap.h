// The minimap: the small round radar of the in-flight HUD. Its state is a record the human
// pilot's brain holds by value (mMiniMap); a virtual camera hangs above the pilot's ship with
// the main view's rotation and looks down on what lies around it. Ships inside the map's circle
// show their own icons (allies in distress with rings), ships beyond it an arrow at the rim
// sized and faded by their distance; pickups and capture volumes add their own icons; the HUD
// element ZOUIMiniMapUIElement draws the frame, cut to the element, with the outline of what
// the main screen shows.
//
// Icon rects are in map units: 0..1 across the element, (0.5, 0.5) its centre.
#pragma once

#include "engine/ui/UIElements.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"
#include "velmora/maps/UniverseMap.h"

class SkirmishLocalHumanBrain;
class SkirmishShip;
class ZEEntity;
class ZOFont;
class ZOTexture;
class ZOUIMiniMapUIElement;
struct SkirmishUniverseMapMini;

// The object exists and is neither garbage nor destroyed: what the minimap and the overlay show.
inline bool ZFIsLiveMapObject(const ZOObject* inObject)
{
  return inObject && !inObject->IsGarbage() && !(inObject->mFlags & EOF_IsDestroyed);
}

#define SKIRMISHUNIVERSEMAPMINI_MEMBERS(X)                                                  \
  X(Member, ZOFont*, mFont, ZREFL_CLASS(ZOFont), 0x0)                                       \
  X(Member, ZOTexture*, mBackgroundImage, ZREFL_CLASS(ZOTexture), 0x0)                      \
  X(Member, ZOTexture*, mOverlayImage, ZREFL_CLASS(ZOTexture), 0x0)                         \
  X(Member, ZOTexture*, mClippingMask, ZREFL_CLASS(ZOTexture), 0x0)                         \
  X(Member, ZOTexture*, mOutOfBoundsIcon, ZREFL_CLASS(ZOTexture), 0x0)                      \
  X(Member, ZOTexture*, mDistressRingIcon, ZREFL_CLASS(ZOTexture), 0x0)                     \
  X(Member, ZOTexture*, mDistressRingAnimatedIcon, ZREFL_CLASS(ZOTexture), 0x0)             \
  X(Member, ZPFloat, mOutOfBoundsIconMinSizeDistance, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZCVector2, mOutOfBoundsIconMinSize, ZREFL_RECORD(ZCVector2), 0x0)               \
  X(Member, ZCVector2, mOutOfBoundsIconMaxSize, ZREFL_RECORD(ZCVector2), 0x0)               \
  X(Member, ZCVector2, mDistressRingAnimatedMinSize, ZREFL_RECORD(ZCVector2), 0x0)          \
  X(Member, ZCVector2, mDistressRingAnimatedMaxSize, ZREFL_RECORD(ZCVector2), 0x0)          \
  X(Member, ZPFloat, mDistressRingAnimatedTime, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZCByteColor, mScreenBorderColor, ZREFL_RECORD(ZCByteColor), 0x0)                \
  X(Member, ZPFloat, mMapRadius, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPInt, mCaptionPositions, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, ZPFloat, mOpacity, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mCameraHeightAboveMainEntity, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZPFloat, mCameraFOVy, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZPFloat, mMiniMapRange, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPBool, mIsEnabled, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, SkirmishLocalHumanBrain*, mOwner, ZREFL_CLASS(ZOObject), 0x0)                   \
  X(Member, ZOUIMiniMapUIElement*, mDrawer, ZREFL_CLASS(ZOObject), 0x0)                     \
  X(Member, SkirmishUniverseMapQuadrant*, mCurrentQuadrant, ZREFL_CLASS(ZOObject), 0x0)

struct SkirmishUniverseMapMini
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHUNIVERSEMAPMINI_MEMBERS)
  SkirmishUniverseMapMini() { ZFMemZero(this, sizeof(*this)); }

  // Takes inBrain as owner and its HUD's element "ZOUIMiniMapUIElement_1" as drawer, switches
  // the map on and works out mMiniMapRange. Called when the brain's HUD is made.
  void Init(SkirmishLocalHumanBrain* inBrain);
  // Lets go of the element (clearing its link back when it is still ours) and of the owner: the
  // HUD is going.
  void Shutdown();
  // Off also forgets the quadrant.
  void SetEnabled(bool inIsEnabled);
  // Forgets the quadrant when the ship is gone or left its region.
  void Tick();
  // inPoint through the view-projection into map units, y down; false when the point is level
  // with or above the eye (w <= 0), where it has no place on the map, or the result is not a
  // number.
  static bool Project(const ZCVector3& inPoint, const ZCMatrix& inViewProjection, ZCVector2& outMapPosition);
  // The virtual camera's view-projection over inShip; false without the main camera view.
  bool GetViewProjection(const SkirmishShip* inShip, ZCMatrix& outViewProjection) const;
  // The frame's icons: background, ships, pickups, capture volumes, overlay.
  void BuildDrawState(ZCUniverseMapDrawState& outState);
  // The ships' icons, rim arrows and distress rings (inRadiusSquared: the map radius squared).
  void AddShipIcons(ZCUniverseMapDrawState& ioState, const ZCMatrix& inViewProjection, float inRadiusSquared);
  // The pilot's ship, or null.
  SkirmishShip* GetOwnerShip() const;

  ZREFL_REFLECTED_RECORD(SkirmishUniverseMapMini)
};

#define ZOUIMINIMAPUIELEMENT_MEMBERS(X) \
  X(Member, SkirmishUniverseMapMini*, mOwnerMiniMap, ZREFL_PRIM(PtrMirror), 0x1)

class ZOUIMiniMapUIElement : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIMINIMAPUIELEMENT_MEMBERS)
  ZOUIMiniMapUIElement() : mOwnerMiniMap(nullptr) {}
  void Draw(ZU2DDrawer* inDrawer) override;
  // Lets go of the map that draws through it: a sweep may free the element before the pilot's
  // brain, whose map would then reach freed memory when it shuts down.
  void Delete() override;
  ZREFL_REFLECTED_CLASS(ZOUIMiniMapUIElement)
};

// Cuts inRect to the unit square, moving the texture corners in proportion. False when the
// rect lies wholly outside or has no width or height (no proportion to move by).
bool ZFCutMapRectToUnitSquare(ZCRect& ioRect, ZCVector2& ioUV1, ZCVector2& ioUV2);

// The state's icons cut to the element (inWidth x inHeight pixels from the drawer's origin) and
// scaled to it, masked by inMask stretched over it where an icon asks, each with its caption in
// the state's font (the drawer's font is given back).
void ZFDrawMiniMapIcons(ZU2DDrawer* ioDrawer, const ZCUniverseMapDrawState& inState, float inWidth, float inHeight,
                        ZOTexture* inMask);
