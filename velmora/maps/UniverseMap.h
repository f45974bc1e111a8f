// The universe map: the pilot's full-screen tactical view. The map action flies the pilot's view
// camera from the ship to the nearest overview camera of a map quadrant that holds the ship;
// while it flies, the HUD element ZOUIUniverseMapDrawer draws the icons the level's entities
// append (ships, pickups, capture volumes), a crosshair through the pilot's ship, and a ping
// loops in the pilot's faction. The state lives in the human brain's mUniverseMap; the brain
// calls Toggle from its input and TickTransition every frame before it places its camera.
// The beacon, marker and icon-description records are placed and saved with levels; the map
// does not read them.
#pragma once

#include "engine/ui/UIElements.h"
#include "engine/world/Entities.h"
#include "engine/world/MapIcon.h"
#include "engine/world/StockEntities.h"
#include "foundation/object/Reflection.h"

class ZOFont;
class ZOTexture;
class SkirmishLocalHumanBrain;
class SkirmishUniverseMapCamera;
class SkirmishUniverseMapQuadrant;
class ZOUIUniverseMapDrawer;

// ---- Records ----

#define ZCUNIVERSEMAPDRAWSTATE_MEMBERS(X)                                                \
  X(Member, ZUArray<ZCUniverseMapIconDonk>, mIcons, ZREFL_RECORD(ZCUniverseMapIconDonk), 0x0) \
  X(Member, ZOFont*, mFont, ZREFL_CLASS(ZOFont), 0x0)                                    \
  X(Member, ZPInt, mCaptionPositions, ZREFL_PRIM(Int), 0x0)

// The icons of one map frame, drawn in order; without a font no caption is drawn. Caption
// placement: 0 left of the icon, 1 above, 2 right, 3 below.
struct ZCUniverseMapDrawState
{
  ZREFL_DECLARE_MEMBERS(ZCUNIVERSEMAPDRAWSTATE_MEMBERS)
  ZCUniverseMapDrawState() : mFont(nullptr), mCaptionPositions(0) {}
  ZREFL_REFLECTED_RECORD(ZCUniverseMapDrawState)
};

#define ZCUNIVERSEMAPICONAPPEARANCE_MEMBERS(X)                              \
  X(Member, ZUString, mCaption, ZREFL_PRIM(String), 0x0)                    \
  X(Member, ZCByteColor, mCaptionColor, ZREFL_RECORD(ZCByteColor), 0x0)     \
  X(Member, ZOTexture*, mTexture, ZREFL_CLASS(ZOTexture), 0x0)              \
  X(Member, ZCByteColor, mTextureColor, ZREFL_RECORD(ZCByteColor), 0x0)     \
  X(Member, ZCVector2, mSize, ZREFL_RECORD(ZCVector2), 0x0)                 \
  X(Member, ZPFloat, mAlpha, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPBool, mOrientToEntity, ZREFL_PRIM(Bool), 0x0)

struct ZCUniverseMapIconAppearance
{
  ZREFL_DECLARE_MEMBERS(ZCUNIVERSEMAPICONAPPEARANCE_MEMBERS)
  ZCUniverseMapIconAppearance()
      : mCaptionColor(0, 0, 0, 0), mTexture(nullptr), mTextureColor(0, 0, 0, 0), mSize(0.0f, 0.0f), mAlpha(0.0f),
        mOrientToEntity(0)
  {
  }
  ZREFL_REFLECTED_RECORD(ZCUniverseMapIconAppearance)
};

#define ZCUNIVERSEMAPICONENTITYCONDITION_MEMBERS(X)                            \
  X(Member, ZOClass*, mEntityClass, ZREFL_CLASS(ZOClass), 0x0)                 \
  X(Member, ZPInt, mDispenseCase, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZUArray<ZEEntity*>, mTemplates, ZREFL_CLASS(ZEEntity), 0x0)        \
  X(Member, ZPInt, mFactionFlags, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPInt, mFactionRelationToViewer, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZUID, mBeaconID, ZREFL_PRIM(ID), 0x0)                              \
  X(Member, ZPBool, mShipInDistress, ZREFL_PRIM(Bool), 0x0)

struct ZCUniverseMapIconEntityCondition
{
  ZREFL_DECLARE_MEMBERS(ZCUNIVERSEMAPICONENTITYCONDITION_MEMBERS)
  ZCUniverseMapIconEntityCondition()
      : mEntityClass(nullptr), mDispenseCase(0), mFactionFlags(0), mFactionRelationToViewer(0), mShipInDistress(0)
  {
  }
  ZREFL_REFLECTED_RECORD(ZCUniverseMapIconEntityCondition)
};

#define ZCUNIVERSEMAPENTITYICONINFO_MEMBERS(X)                                                              \
  X(Member, ZCUniverseMapIconEntityCondition, mViewerCondition, ZREFL_RECORD(ZCUniverseMapIconEntityCondition), \
    0x0)                                                                                                    \
  X(Member, ZCUniverseMapIconEntityCondition, mEntityCondition, ZREFL_RECORD(ZCUniverseMapIconEntityCondition), \
    0x0)                                                                                                    \
  X(Member, ZCUniverseMapIconAppearance, mAppearance, ZREFL_RECORD(ZCUniverseMapIconAppearance), 0x0)

struct ZCUniverseMapEntityIconInfo
{
  ZREFL_DECLARE_MEMBERS(ZCUNIVERSEMAPENTITYICONINFO_MEMBERS)
  ZCUniverseMapEntityIconInfo() = default;
  ZREFL_REFLECTED_RECORD(ZCUniverseMapEntityIconInfo)
};

#define ZCUNIVERSEMAPSKIRMISHSHIPICONINFO_MEMBERS(X)                              \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZOTexture*, mOutOfBoundsIcon, ZREFL_CLASS(ZOTexture), 0x0)            \
  X(Member, ZOTexture*, mDistressRingIcon, ZREFL_CLASS(ZOTexture), 0x0)           \
  X(Member, ZOTexture*, mDistressRingAnimatedIcon, ZREFL_CLASS(ZOTexture), 0x0)   \
  X(Member, ZCVector2, mSize, ZREFL_RECORD(ZCVector2), 0x0)                       \
  X(Member, ZPFloat, mAlpha, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPBool, mOrientToShip, ZREFL_PRIM(Bool), 0x0)                         \
  X(Member, ZPFloat, mOutOfBoundsIconMinSizeDistance, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mOutOfBoundsIconMinSize, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mOutOfBoundsIconMaxSize, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mDistressRingAnimatedMinSize, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZPFloat, mDistressRingAnimatedMaxSize, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZPFloat, mDistressRingAnimatedTime, ZREFL_PRIM(Float), 0x0)

struct ZCUniverseMapSkirmishShipIconInfo
{
  ZREFL_DECLARE_MEMBERS(ZCUNIVERSEMAPSKIRMISHSHIPICONINFO_MEMBERS)
  ZCUniverseMapSkirmishShipIconInfo() { ZFMemZero(this, sizeof(*this)); }
  ZREFL_REFLECTED_RECORD(ZCUniverseMapSkirmishShipIconInfo)
};

// ---- The map's state, held by the human pilot's brain ----

#define SKIRMISHUNIVERSEMAPFULLSCREEN_MEMBERS(X)                                                 \
  X(Member, ZPFloat, mSwitchTimeTo, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mSwitchTimeFrom, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPFloat, mMinMapDisplayTime, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPFloat, mUIBlendStartPercent, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZOFont*, mFont, ZREFL_CLASS(ZOFont), 0x0)                                            \
  X(Member, ZOTexture*, mBackgroundImage, ZREFL_CLASS(ZOTexture), 0x0)                           \
  X(Member, ZOTexture*, mOverlayImage, ZREFL_CLASS(ZOTexture), 0x0)                              \
  X(Member, ZCByteColor, mShipLocatorLinesColor, ZREFL_RECORD(ZCByteColor), 0x0)                 \
  X(Member, ZPInt, mCaptionPositions, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, void*, mThePingAudioSource, ZREFL_PRIM(PtrMirror), 0x1)                              \
  X(Member, ZPFloat, mMapDisplayStartTime, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, SkirmishLocalHumanBrain*, mOwner, ZREFL_CLASS(SkirmishLocalHumanBrain), 0x0)         \
  X(Member, ZPBool, mIsEnabled, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPBool, mShouldBeExiting, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPFloat, mTransitionInterp, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, SkirmishUniverseMapQuadrant*, mCurrentQuadrant, ZREFL_CLASS(SkirmishUniverseMapQuadrant), 0x0) \
  X(Member, SkirmishUniverseMapCamera*, mDestinationCamera, ZREFL_CLASS(SkirmishUniverseMapCamera), 0x0)   \
  X(Member, ZOUIUniverseMapDrawer*, mDrawer, ZREFL_CLASS(ZOUIUniverseMapDrawer), 0x0)

struct SkirmishUniverseMapFullScreen
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHUNIVERSEMAPFULLSCREEN_MEMBERS)
  SkirmishUniverseMapFullScreen() { ZFMemZero(this, sizeof(*this)); }
  // The ping source goes back to the audio driver.
  ~SkirmishUniverseMapFullScreen();

  // Finds the nearest map camera over the ship, binds the HUD's drawer, turns the minimap off and
  // starts the ping. False (the map stays closed) without a ship, camera or drawer.
  bool Open();
  bool IsEnabled() const { return mIsEnabled != 0; }
  // The next transition ticks fly the camera back.
  void SetShouldExit() { mShouldBeExiting = 1; }
  // Closed at once: the ping stops, the drawer lets go, the minimap comes back.
  void Close();
  // The map action; true when it acted. See the file's head for the flight.
  bool Toggle(bool inCloseAtOnce);
  // One frame of the flight (only while enabled): moves the brain's look location and rotation.
  void TickTransition();
  // The icons of this frame (nothing while the map is closed).
  void BuildDrawState(ZCUniverseMapDrawState& outState);
  // The icons' opacity at the current point of the flight.
  float GetIconAlpha() const;
  // An Open that finds no ship, camera or drawer: the map stays closed; answers false.
  bool Refuse();

  ZREFL_REFLECTED_RECORD(SkirmishUniverseMapFullScreen)
};

// ---- Level entities ----

#define SKIRMISHUNIVERSEMAPBEACON_MEMBERS(X) X(Member, ZUID, mBeaconID, ZREFL_PRIM(ID), 0x0)

class SkirmishUniverseMapBeacon : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHUNIVERSEMAPBEACON_MEMBERS)
  SkirmishUniverseMapBeacon() = default;
  ZREFL_REFLECTED_CLASS(SkirmishUniverseMapBeacon)
};

// An overview camera: its mLocation and mRotation are the map's view.
#define SKIRMISHUNIVERSEMAPCAMERA_MEMBERS(X)

class SkirmishUniverseMapCamera : public ZECamera
{
public:
  SkirmishUniverseMapCamera() = default;
  ZREFL_REFLECTED_CLASS(SkirmishUniverseMapCamera)
};

#define SKIRMISHUNIVERSEMAPMARKER_MEMBERS(X) \
  X(Member, ZCUniverseMapIconAppearance, mIconAppearance, ZREFL_RECORD(ZCUniverseMapIconAppearance), 0x0)

class SkirmishUniverseMapMarker : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHUNIVERSEMAPMARKER_MEMBERS)
  SkirmishUniverseMapMarker() = default;
  ZREFL_REFLECTED_CLASS(SkirmishUniverseMapMarker)
};

#define SKIRMISHUNIVERSEMAPQUADRANT_MEMBERS(X)                                                          \
  X(Member, ZUArray<ZOClass*>, mClassesToCache, ZREFL_CLASS(ZOClass), 0x0)                               \
  X(Member, ZPBool, mHasCachedCameras, ZREFL_PRIM(Bool), 0x0)                                            \
  X(Member, ZUArray<SkirmishUniverseMapCamera*>, mCameras, ZREFL_CLASS(SkirmishUniverseMapCamera), 0x0)  \
  X(Member, ZUArray<ZEEntity*>, mCachedEntities, ZREFL_CLASS(ZEEntity), 0x0)

// A box-shaped region of the level (its main donk's local box): the map cameras inside it, found
// once, and what the map shows, gathered every tick.
class SkirmishUniverseMapQuadrant : public ZEQuadrant
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHUNIVERSEMAPQUADRANT_MEMBERS)
  SkirmishUniverseMapQuadrant() : mHasCachedCameras(0) {}

  // The cameras the first time, the shown entities every time, then the entity tick.
  void Tick() override;
  // inPoint lies in the region (bounds included); never without a main donk.
  bool ContainsPoint(const ZCVector3& inPoint) const;

  ZREFL_REFLECTED_CLASS(SkirmishUniverseMapQuadrant)
};

// ---- The HUD element ----

#define ZOUIUNIVERSEMAPDRAWER_MEMBERS(X)                                    \
  X(Member, ZPFloat, mCrosshairStereoscopicDepth, ZREFL_PRIM(Float), 0x0)   \
  X(Member, SkirmishUniverseMapFullScreen*, mOwnerUniverseMap, ZREFL_PRIM(PtrMirror), 0x1)

class ZOUIUniverseMapDrawer : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIUNIVERSEMAPDRAWER_MEMBERS)
  ZOUIUniverseMapDrawer() : mCrosshairStereoscopicDepth(0.0f), mOwnerUniverseMap(nullptr) {}

  // The map's icons and the crosshair over the whole window (the base element only in the editor).
  void Draw(ZU2DDrawer* inDrawer) override;
  // One icon with its caption; the caption is drawn only when inCaptions is set. The picture goes
  // through inMask stretched over inMaskRect when one is given (the minimap's clipping mask).
  static void DrawIcon(ZU2DDrawer* inDrawer, const ZCUniverseMapIconDonk& inIcon, bool inCaptions,
                       int32 inCaptionPosition, ZOTexture* inMask = nullptr,
                       const ZCRect& inMaskRect = ZCRect(0.0f, 0.0f, 0.0f, 0.0f));

  ZREFL_REFLECTED_CLASS(ZOUIUniverseMapDrawer)
};

// Where a caption of size (inWidth, inHeight) goes beside inRect for placement 0 (left), 1 (above),
// 2 (right) or 3 (below); y is the text's bottom line. Any other placement counts as 0.
ZCVector2 ZFMapCaptionPosition(const ZCRect& inRect, float inWidth, float inHeight, int32 inPlacement);
