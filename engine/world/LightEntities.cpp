/*
 * Switches lights by writing mIsActive on light donks: a script toggle reaches an entity's main
 * donk alone, while SetLightsActive, a ZEEntity method defined here, covers the lights among all
 * its visible donks.
 */
#include "engine/world/LightEntities.h"

#include "engine/script/Strudel.h"

ZREFL_DEFINE_CLASS(ZELight, ZELIGHT_MEMBERS)
ZREFL_DEFINE_CLASS(ZEPointLight, ZEPOINTLIGHT_MEMBERS)
ZREFL_DEFINE_CLASS(ZESpotLight, ZESPOTLIGHT_MEMBERS)
ZREFL_DEFINE_CLASS(ZEDirectionalLight, ZEDIRECTIONALLIGHT_MEMBERS)

void ZELight::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs)
{
  // Exactly the toggle class: operations derived from it are the entity's.
  if (!inOperation || !ZOSOToggleEntity::sClass || inOperation->mClass != ZOSOToggleEntity::sClass)
  {
    ZEEntity::HandleStrudelOperation(inOperation, inInput, ioOutputs);
    return;
  }
  // A toggle on an entity whose main donk is missing or no light ends here; it is not passed on to
  // ZEEntity.
  if (!mMainDonk || !mMainDonk->IsOfClass(ZOLightDonk::sClass))
    return;
  ZOLightDonk* light = static_cast<ZOLightDonk*>(mMainDonk);
  if (inInput == 0)
    light->mIsActive = 1;
  else if (inInput == 2)
    light->mIsActive = !light->mIsActive;
  else
    light->mIsActive = 0;
}

void ZEEntity::SetLightsActive(bool inActive)
{
  for (ZOVisibleDonk* donk : mVisibleDonks)
  {
    if (donk && ZOLightDonk::sClass && donk->IsOfClass(ZOLightDonk::sClass))
      static_cast<ZOLightDonk*>(donk)->mIsActive = inActive ? 1 : 0;
  }
}
