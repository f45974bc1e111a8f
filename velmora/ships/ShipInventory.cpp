// What a ship does when its inventory changes. Permanent powerups set the pilot's level: every
// held copy of every kind counts.
#include "engine/net/NetRole.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/Pickups.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
bool IsTutorialGame()
{
  ZOObject* logic = ZFGetGameLogic();
  return logic && logic->IsOfClass(ZOGameLogic::sClass) && static_cast<ZOGameLogic*>(logic)->mTutorialMode;
}
}  // namespace

void SkirmishShip::OnInventoryChanged(ZOObject* inItem, bool inWasAdded)
{
  SkirmishEntity::OnInventoryChanged(inItem, inWasAdded);
  // Items are handed out and taken on the authority; a client only mirrors the results.
  if (ZFIsClient() || !inItem || !PermaPowerup::sClass || !inItem->IsOfClass(PermaPowerup::sClass))
    return;
  if (EscapePod::sClass && IsOfClass(EscapePod::sClass))
    return;
  // The weapon level and a flagship's reticle speed per stack come with the ship's weapon
  // levels (Ships 4).
  int32 total = 0;
  const bool tutorial = IsTutorialGame();
  for (const ZCInventorySlot& slot : mInventory.mItems)
  {
    if (!slot.mObject || !slot.mObject->IsOfClass(PermaPowerup::sClass))
      continue;
    total += slot.mCount;
    if (tutorial)
      ZFFireGameTriggers(mStrudelTriggers, ZOSTPlayerGetsCommonPickup::sClass, this, inItem);
  }
  if (!mAvatar || !mAvatar->IsOfClass(SkirmishAvatar::sClass))
    return;
  SkirmishAvatar* avatar = static_cast<SkirmishAvatar*>(mAvatar);
  avatar->mPowerupCount = total;
  if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(avatar))
    brain->mDisplayedLevel = total + 1;
  // A zero score tells the pilot's logic that its standing changed.
  ZEEntity* flown = avatar->mMainEntity;
  if (mSpawnTime > 0.0f && flown && flown->mHealth > 0.0f && avatar->mAvatarLogic)
  {
    ZOObject* owner = avatar->mAvatarLogic->GetInterfaceOwner();
    if (owner && owner->IsOfClass(ZOAvatarLogic::sClass))
      static_cast<ZOAvatarLogic*>(owner)->AddScore(0);
  }
  if (ZFIsHost())
    avatar->ReplicateMemberVar(ZUID(u"mPowerupCount", 1), true);
}
