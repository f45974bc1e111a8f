/*
 * Writes keyed timeline values into interface elements, one subtrack for the rectangle and one for
 * the angle. Both accept classes through IsElementClass and check the object when its instance
 * data is made. Evaluate then samples the interpolator and stores the result, using neither the
 * previous time nor the instance data, so the sample depends on inTime and the keys alone.
 */
#include "engine/script/UIMontagio.h"

#include "engine/ui/UIElements.h"
#include "foundation/core/GlobalFunctions.h"

ZREFL_DEFINE_CLASS(ZOMUIBoundsSubTrack, ZOMUIBOUNDSSUBTRACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMUIRotationSubTrack, ZOMUIROTATIONSUBTRACK_MEMBERS)

namespace
{
ZOUIElement* UIMontagioElementOf(ZOSustainedOperationTargetObject* inObject)
{
  // The static_cast below checks nothing at run time, so callers must pass a non-null object that
  // is a ZOUIElement.
  ZFAssert(inObject->IsOfClass( ZOUIElement::sClass ));
  return static_cast<ZOUIElement*>(inObject);
}

bool IsElementClass(ZOClass* inClass)
{
  return inClass && ZOUIElement::sClass && inClass->IsChildOf(ZOUIElement::sClass);
}
}  // namespace

bool ZOMUIBoundsSubTrack::CanAnimateClass(ZOClass* inClass)
{
  return IsElementClass(inClass);
}

void ZOMUIBoundsSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"UIBounds";
}

ZUMPerObjectSubTrackInstanceData* ZOMUIBoundsSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)
{
  // Called for its assertion alone, so a wrong object shows up here, before Evaluate writes to it.
  UIMontagioElementOf(inObject);
  return new ZUMPerObjectUIBoundsTrackInstanceData();
}

void ZOMUIBoundsSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                   ZUMPerObjectSubTrackInstanceData*)
{
  ZCRect bounds;
  // No keys, or a key of no known kind: the element keeps its rectangle.
  if (!mInterpolator.Evaluate(inTime, bounds))
    return;
  ZOUIElement* element = UIMontagioElementOf(inObject);
  element->SetBounds(bounds);
  // The anchor-relative placement follows the new rectangle.
  element->CaptureSideLayouts();
}

bool ZOMUIRotationSubTrack::CanAnimateClass(ZOClass* inClass)
{
  return IsElementClass(inClass);
}

void ZOMUIRotationSubTrack::GetDisplayName(ZUString& outName) const
{
  outName = u"UIRotation";
}

ZUMPerObjectSubTrackInstanceData* ZOMUIRotationSubTrack::CreatePerObjectInstanceData(
    ZOSustainedOperationTargetObject* inObject, ZOSOMontagio*, ZUMontagioSustainedInstanceData*)
{
  UIMontagioElementOf(inObject);
  return new ZUMPerObjectUIRotationTrackInstanceData();
}

void ZOMUIRotationSubTrack::Evaluate(float inTime, float, ZOSustainedOperationTargetObject* inObject,
                                     ZUMPerObjectSubTrackInstanceData*)
{
  // Holds no value until the interpolator succeeds, so it must not be read after a false result.
  float degrees;
  if (!mInterpolator.Evaluate(inTime, degrees))
    return;
  // Replaces the angle instead of adding to it: a sample of 90 gives 90 whatever the element had
  // before.
  UIMontagioElementOf(inObject)->mRotationDegrees = degrees;
}
