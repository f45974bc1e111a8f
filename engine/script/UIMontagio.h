// The timeline subtracks that animate user-interface elements: one moves and resizes an element
// through its rectangle, the other turns it. They play in the same timelines as the entity
// subtracks; the element keeps the last rectangle and rotation when the run ends.
#pragma once

#include "engine/script/Montagio.h"

#define ZOMUIBOUNDSSUBTRACK_MEMBERS(X) \
  X(Member, ZCZCRectInterpolator, mInterpolator, ZREFL_RECORD(ZCZCRectInterpolator), 0x0)

class ZOMUIBoundsSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMUIBOUNDSSUBTRACK_MEMBERS)
  bool CanAnimateClass(ZOClass* inClass) override;
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  ZOM_KEY_QUERIES(mInterpolator)
  ZREFL_REFLECTED_CLASS(ZOMUIBoundsSubTrack)
};

// Keys in degrees.
#define ZOMUIROTATIONSUBTRACK_MEMBERS(X) \
  X(Member, ZCFloatInterpolator, mInterpolator, ZREFL_RECORD(ZCFloatInterpolator), 0x0)

class ZOMUIRotationSubTrack : public ZOMSubTrack
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMUIROTATIONSUBTRACK_MEMBERS)
  bool CanAnimateClass(ZOClass* inClass) override;
  void GetDisplayName(ZUString& outName) const override;
  ZUMPerObjectSubTrackInstanceData* CreatePerObjectInstanceData(ZOSustainedOperationTargetObject* inObject,
                                                                ZOSOMontagio* inNode,
                                                                ZUMontagioSustainedInstanceData* inRunData) override;
  void Evaluate(float inTime, float inPreviousTime, ZOSustainedOperationTargetObject* inObject,
                ZUMPerObjectSubTrackInstanceData* inData) override;
  ZOM_KEY_QUERIES(mInterpolator)
  ZREFL_REFLECTED_CLASS(ZOMUIRotationSubTrack)
};
