// The element classes that carry data for other subsystems and add little or no behaviour of
// their own: the sound element (an audio source for scripts), the node-graph editing view's
// state, the searching-for-content screen's handler, and the vehicle instruments (a dial and a
// needle read from the values every vehicle tick publishes).
//
// Like every element, none of them sets a value in its constructor: values come from the class
// template or the container file. Their own strings and arrays free themselves.
#pragma once

#include "engine/ui/UIElements.h"
#include "engine/ui/UIEventHandler.h"

class ZUAudioSource;
class ZOEditNetworkNode;

// mCorrespondingAudioSource: a run-time pointer (the audio driver owns the source), never stored.
#define ZOUISOUNDELEMENT_MEMBERS(X) \
  X(Member, ZUAudioSource*, mCorrespondingAudioSource, ZREFL_PRIM(PtrMirror), 0x1)

class ZOUISoundElement : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISOUNDELEMENT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOUISoundElement)
};

// The node-graph editing view's state. mRolledOverIO, mConnectingIO, mNodeArrayPtr and mDragData
// point into the edited graph while the editor works on it: run-time only, never stored.
#define ZOUIEDITNETWORKELEMENT_MEMBERS(X)                                                \
  X(Member, int32, mScrollFlags, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, ZCVector2, mNetworkScrollOffset, ZREFL_RECORD(ZCVector2), 0x0)              \
  X(Member, float, mScrollSpeed, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, float, mDrawScale, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZOEditNetworkNode*, mRolledOverNode, ZREFL_CLASS(ZOObject), 0x0)            \
  X(Member, ZUArray<ZOEditNetworkNode*>, mSelectedNodes, ZREFL_CLASS(ZOObject), 0x0)    \
  X(Member, void*, mRolledOverIO, ZREFL_PRIM(PtrMirror), 0x1)                           \
  X(Member, int32, mRolledOverIOIndex, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, int32, mRolledOverTabType, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, void*, mNodeArrayPtr, ZREFL_PRIM(PtrMirror), 0x1)                           \
  X(Member, ZUString, mNodeArrayAbsRef, ZREFL_PRIM(String), 0x0)                        \
  X(Member, int32, mResizeFlags, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, ZOEditNetworkNode*, mConnectingNode, ZREFL_CLASS(ZOObject), 0x0)            \
  X(Member, void*, mConnectingIO, ZREFL_PRIM(PtrMirror), 0x1)                           \
  X(Member, int32, mConnectingIOIndex, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, int32, mConnectingTabType, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, void*, mDragData, ZREFL_PRIM(PtrMirror), 0x1)                               \
  X(Member, ZOObject*, mEditedObject, ZREFL_CLASS(ZOObject), 0x0)                       \
  X(Member, ZOClass*, mBaseNodeClass, ZREFL_CLASS(ZOClass), 0x0)                        \
  X(Member, int32, mNumPastesInPlace, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, int32, mTabDragMode, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, int32, mNodeDragMode, ZREFL_PRIM(Int), 0x0)

class ZOUIEditNetworkElement : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIEDITNETWORKELEMENT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOUIEditNetworkElement)
};

#define ZOUIPARTICLESYSTEMNETWORKELEMENT_MEMBERS(X)
class ZOUIParticleSystemNetworkElement : public ZOUIEditNetworkElement
{
public:
  ZREFL_REFLECTED_CLASS(ZOUIParticleSystemNetworkElement)
};

// The handler of the screen shown while downloadable content is looked for. The four element
// identifiers name objects in the screen's tree; the element pointers are their run-time lookups.
#define ZOUISEARCHINGFORCONTENTMENUHANDLER_MEMBERS(X)                          \
  X(Member, float, mMinimumDisplayTime, ZREFL_PRIM(Float), 0x0)                \
  X(Member, ZUString, mContentListFileName, ZREFL_PRIM(String), 0x0)           \
  X(Member, ZUArray<ZUString>, mSectionList, ZREFL_PRIM(String), 0x0)          \
  X(Member, ZUString, mMessageLabelID, ZREFL_PRIM(String), 0x0)                \
  X(Member, ZUString, mContentPackLabelID, ZREFL_PRIM(String), 0x0)            \
  X(Member, ZUString, mContentFoundLabelID, ZREFL_PRIM(String), 0x0)           \
  X(Member, ZUString, mWorkIndicatorID, ZREFL_PRIM(String), 0x0)               \
  X(Member, float, mTimeLeftBeforePopIsAllowed, ZREFL_PRIM(Float), 0x0)        \
  X(Member, ZOObject*, mMessageLabelElement, ZREFL_CLASS(ZOObject), 0x0)       \
  X(Member, ZOObject*, mContentPackLabelElement, ZREFL_CLASS(ZOObject), 0x0)   \
  X(Member, ZOObject*, mContentFoundLabelElement, ZREFL_CLASS(ZOObject), 0x0)  \
  X(Member, ZOObject*, mWorkIndicatorElement, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, int32, mCurrentPackageIndex, ZREFL_PRIM(Int), 0x0)                 \
  X(Member, ZUString, mCurrentPackage, ZREFL_PRIM(String), 0x0)                \
  X(Member, ZUArray<ZUString>, mFileNamesFound, ZREFL_PRIM(String), 0x0)

class ZOUISearchingForContentMenuHandler : public ZOUIEventHandler
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISEARCHINGFORCONTENTMENUHANDLER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOUISearchingForContentMenuHandler)
};

// The instruments read gVehicleSpeedMPH and gVehicleRPM, which every vehicle tick publishes
// (engine/world/VehicleEntity.h); they hold no reference to a vehicle.

// Needle angles in degrees: the speedometer's scale runs 0..10 over the first 20 mph, 10..110
// up to 120 mph and 110..250 up to 330 mph; the engine-speed needle 0 at 500 rpm, 180 at 6500.
// Nothing clamps them.
float ZFSpeedMeterDegrees(float inMPH);
float ZFRPMMeterDegrees(float inRPM);

#define ZOUIVEHICLEMINIMAPHUD_MEMBERS(X)
class ZOUIVehicleMiniMapHUD : public ZOUIElement
{
public:
  // A placeholder: draws nothing.
  void Draw(ZU2DDrawer* inDrawer) override { (void)inDrawer; }
  ZREFL_REFLECTED_CLASS(ZOUIVehicleMiniMapHUD)
};

#define ZOUIVEHICLERPMMETERHUD_MEMBERS(X)                                 \
  X(Member, ZOTexture*, mTexRPMMeter, ZREFL_CLASS(ZOObject), 0x0)        \
  X(Member, ZOTexture*, mTexRPMMeterPointer, ZREFL_CLASS(ZOObject), 0x0)

class ZOUIVehicleRPMMeterHUD : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIVEHICLERPMMETERHUD_MEMBERS)
  void Draw(ZU2DDrawer* inDrawer) override;
  ZREFL_REFLECTED_CLASS(ZOUIVehicleRPMMeterHUD)
};

#define ZOUIVEHICLESPEEDMETERHUD_MEMBERS(X)                                 \
  X(Member, ZOTexture*, mTexSpeedMeter, ZREFL_CLASS(ZOObject), 0x0)        \
  X(Member, ZOTexture*, mTexSpeedMeterPointer, ZREFL_CLASS(ZOObject), 0x0)

class ZOUIVehicleSpeedMeterHUD : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIVEHICLESPEEDMETERHUD_MEMBERS)
  void Draw(ZU2DDrawer* inDrawer) override;
  ZREFL_REFLECTED_CLASS(ZOUIVehicleSpeedMeterHUD)
};
