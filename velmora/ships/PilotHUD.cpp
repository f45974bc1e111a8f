// The human pilot's HUD: the aiming reticle, chosen by faction and exact ship class, moved by
// the mouse or a flagship's aim input and held whole on the screen.
#include "engine/ui/UIScreen.h"
#include "engine/world/Avatar.h"
#include "foundation/core/FrameClock.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// The reticle's name for the ship's exact class; null for a ship without one.
const ZChar* ReticleName(ZEEntity* inShip, bool inIsArv)
{
  if (!inShip)
    return nullptr;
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
  ZCRect r = hud->mBounds;
  if (reticle)
  {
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

  SkirmishShip* ship = static_cast<SkirmishShip*>(entity);
  SkirmishFlagShip* flagship = entity->mClass == SkirmishFlagShip::sClass ? static_cast<SkirmishFlagShip*>(entity) : nullptr;
  ZCVector2 move(0.0f, 0.0f);
  if (mIsMouseBeingUsedForInput)
  {
    const ZCVector2 mouse = hud->GetMousePosition();
    const ZCVector2 centre = ZFRectCenter(reticle->mBounds);
    move = ZCVector2(mouse.mX - centre.mX, mouse.mY - centre.mY);
  }
  else if (flagship)
  {
    const float scale =
        flagship->mReticleMovementSpeedMultiplier * gFrameDeltaTime * flagship->mSlowMoPowerUpMultiplier;
    move = ZCVector2(flagship->mReticleInputDirection.mX * scale, flagship->mReticleInputDirection.mY * scale);
  }
  else
  {
    return;
  }

  ZCRect r = ZFMovedRect(reticle->mBounds, move.mX, move.mY);
  if (r.GetLeft() < 0.0f)
    r = ZFMovedRect(r, -r.GetLeft(), 0.0f);
  if (r.GetTop() < 0.0f)
    r = ZFMovedRect(r, 0.0f, -r.GetTop());
  if (r.GetRight() > hud->mWidth)
    r = ZFMovedRect(r, hud->mWidth - r.GetRight(), 0.0f);
  if (r.GetBottom() > hud->mHeight)
    r = ZFMovedRect(r, 0.0f, hud->mHeight - r.GetBottom());
  reticle->SetBounds(r);
  if (flagship)
    flagship->mReticleLocation = ZFRectCenter(r);
  reticle->mIsVisible = ship->mIsInDeathSequence || mUniverseMap.IsEnabled() ? 0 : 1;
}
