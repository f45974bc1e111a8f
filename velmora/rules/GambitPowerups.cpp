// The special powerups' shared rules: when one may be taken, what using it does, when a held one
// goes, and how an effect giver puts its effect on the user.
#include "velmora/rules/GambitPowerups.h"

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/WideText.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/ships/ShipVariants.h"

// A powerup passes through CanBeAddedTo, Use, Tick and Discard in that order. CanBeAddedTo keeps
// the slot to one by looking for a held powerup, Use stamps mTimeUsed, and Tick measures
// mActiveTime from that stamp until Discard takes the item out. An effect giver adds its effect to
// the same inventory before the base use, and the effect then leaves on its own through OnExpired.
// Removal goes by mName, not by pointer.
ZREFL_DEFINE_CLASS(SkirmishGambitPowerup, SKIRMISHGAMBITPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishGambitPowerupEffectGiver, SKIRMISHGAMBITPOWERUPEFFECTGIVER_MEMBERS)
#define SKIRMISHGAMBITPOWERUPEFFECT_MEMBERS(X)
ZREFL_DEFINE_CLASS(SkirmishGambitPowerupEffect, SKIRMISHGAMBITPOWERUPEFFECT_MEMBERS)

namespace
{
// False when there is no game logic or it is of another class.
bool IsTutorial()
{
  ZOObject* logic = ZFGetGameLogic();
  return logic && logic->IsOfClass(ZOGameLogic::sClass) && static_cast<ZOGameLogic*>(logic)->mTutorialMode;
}
}  // namespace

// The class pointer is tested too, so a call made before the ship class is bound gives null.
SkirmishShip* ZFPowerupShip(ZEEntity* inEntity)
{
  return inEntity && SkirmishShip::sClass && inEntity->IsOfClass(SkirmishShip::sClass)
             ? static_cast<SkirmishShip*>(inEntity)
             : nullptr;
}

SkirmishGambitPowerup* ZFFindHeldGambitPowerup(ZEEntity* inOwner)
{
  ZCInventory* inventory = inOwner ? inOwner->GetInventory() : nullptr;
  if (!inventory || !SkirmishGambitPowerup::sClass)
    return nullptr;
  int32 index = -1;
  return static_cast<SkirmishGambitPowerup*>(inventory->FindItemOfClass(SkirmishGambitPowerup::sClass, &index));
}

// ---- The special powerup ----

void SkirmishGambitPowerup::Use(ZEEntity* inUser)
{
  mTimeUsed = gGameTime;
  SkirmishShip* ship = ZFPowerupShip(inUser);
  // The effect giver applies its effect before it gets here, so without the name test a cloak
  // powerup would end the cloak it had just given.
  if (ship && ship->mIsCloaked && ZFStrCmp(mName.GetCString(), u"Cloak") != 0)
    ship->Decloak();
  if (inUser && IsTutorial())
    ZFFireGameTriggers(inUser->mStrudelTriggers, ZOSTPlayerUsedSpecialPickup::sClass, inUser, this);
  if (inUser && mUseSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mUseSound, inUser->mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f, 1);
}

void SkirmishGambitPowerup::Tick(ZEEntity* inOwner)
{
  // A stamp of 0 never runs out. Used at 120 with an active time of 5, the copy goes at the first
  // tick at or after 125.
  const bool timeIsUp = mTimeUsed > 0.0f && gGameTime >= mTimeUsed + mActiveTime;
  SkirmishShip* ship = ZFPowerupShip(inOwner);
  // This applies to an unused copy as well; an owner that is not a ship can lose one only to time.
  const bool lostToDeath = ship && ship->mIsInDeathSequence && !mCanUseWhileDieing;
  if (timeIsUp || lostToDeath)
    Discard(inOwner);
}

bool SkirmishGambitPowerup::CanBeAddedTo(ZEEntity* inOwner)
{
  if (!inOwner || (EscapePod::sClass && inOwner->IsOfClass(EscapePod::sClass)))
    return false;
  if (ZFFindHeldGambitPowerup(inOwner))
    return false;
  // The trigger fires after both refusals, so a refused pickup stays silent. In a tutorial each
  // call that answers yes fires it, so this is not a free query.
  if (IsTutorial())
    ZFFireGameTriggers(inOwner->mStrudelTriggers, ZOSTPlayerGotSpecialPickup::sClass, inOwner, this);
  return true;
}

void SkirmishGambitPowerup::Discard(ZEEntity* inOwner)
{
  if (ZCInventory* inventory = inOwner ? inOwner->GetInventory() : nullptr)
    inventory->RemoveItems(mName, 1);
}

// ---- The effect giver and the effect ----

void SkirmishGambitPowerupEffectGiver::Use(ZEEntity* inUser)
{
  ZCInventory* inventory = inUser ? inUser->GetInventory() : nullptr;
  if (inventory && mEffectToGive)
  {
    ZOInventoryObject* added = inventory->AddItem(mEffectToGive, 1);
    // AddItem can hand back an effect the user already held. That one is marked used, and using it
    // again would apply its change twice.
    if (added && added->IsOfClass(ZOTimedInventoryObject::sClass) &&
        !static_cast<ZOTimedInventoryObject*>(added)->mUsed)
      added->Use(inUser);
  }
  SkirmishGambitPowerup::Use(inUser);
}

// Subclasses call this last, since it takes the effect out of the inventory.
void SkirmishGambitPowerupEffect::OnExpired(ZEEntity* inOwner)
{
  if (ZCInventory* inventory = inOwner ? inOwner->GetInventory() : nullptr)
    inventory->RemoveItems(mName, 1);
}
