// The wormhole, level-up and control script operations, and the respawn trigger's switch.
#include "velmora/rules/WormholeOperations.h"

#include <algorithm>
#include <cmath>

#include "engine/net/NetRole.h"
#include "engine/script/EditNetworkNode.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/Random.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_CLASS(ZOSOOpenWormhole, ZOSOOPENWORMHOLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCloseWormhole, ZOSOCLOSEWORMHOLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSpawnSkirmhole, ZOSOSPAWNSKIRMHOLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLevelUp, ZOSOLEVELUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOChangeControls, ZOSOCHANGECONTROLS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLoadXP, ZOSOLOADXP_MEMBERS)
ZREFL_DEFINE_CLASS(RespawnTrigger, RESPAWNTRIGGER_MEMBERS)

namespace
{
// The object on the operation's "inPlayerBrain" pin, when it is a pilot brain of this machine.
ZOLocalBrain* ReadPlayerBrain(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment)
{
  // Stays null when the operation has no such pin, so a missing pin, an empty one and an object of
  // another class all end as null for the caller.
  ZOObject* object = nullptr;
  if (ZCEditNetworkVariableIO* pin = inOperation->FindVariableIO(ZUID(u"inPlayerBrain", 1)))
    pin->GetObject(inEnvironment, object);
  return object && object->IsOfClass(ZOLocalBrain::sClass) ? static_cast<ZOLocalBrain*>(object) : nullptr;
}

// Every live entity of inClass in the universe's sectors, in sector and entity order.
template <typename T>
ZUArray<T*> CollectEntities(ZOClass* inClass)
{
  // The result is a separate list, so callers can act on the entities without walking the live
  // sector lists. The cast below trusts the caller: inClass must be T's own class or one derived
  // from it.
  ZUArray<T*> found;
  if (!gUniverse || !inClass)
    return found;
  for (ZOSector* sector : gUniverse->mSectors)
  {
    if (!sector)
      continue;
    // A destroyed entity can still be in its sector's list, so the flag is tested as well as the
    // pointer.
    for (ZEEntity* entity : sector->mEntities)
      if (entity && !entity->IsAnyFlags(EOF_IsDestroyed) && entity->IsOfClass(inClass))
        found.Append(static_cast<T*>(entity));
  }
  return found;
}
}  // namespace

void ZOSOOpenWormhole::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // On a client, or with no trigger set, the node does nothing and gives no message.
  if (mWormholeTrigger && ZFIsAuthority())
    mWormholeTrigger->Open();
}

void ZOSOCloseWormhole::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (mWormholeTrigger && ZFIsAuthority())
    mWormholeTrigger->BeginClosing();
}

// Picks the trigger whose distances to the ships differ least, measured by their standard
// deviation. Fair means equally far for everyone, not near. The result is null when there is no
// ship or no trigger that can be opened.
WormholeTrigger* ZFPickFairestWormholeTrigger(const ZUArray<ZCVector3>& inShipLocations,
                                              const ZUArray<WormholeTrigger*>& inTriggers)
{
  ZUArray<WormholeTrigger*> candidates;
  // An always open trigger has nothing to gain from being picked, so it does not compete.
  for (WormholeTrigger* trigger : inTriggers)
    if (trigger && !trigger->mAlwaysOpen)
      candidates.Append(trigger);
  if (candidates.IsEmpty() || inShipLocations.IsEmpty())
    return nullptr;
  // With one ship the deviation is 0 for every trigger and the first in the list would win each
  // time, so chance decides instead. The empty list was ruled out above, which keeps the modulo
  // valid.
  if (inShipLocations.GetLength() == 1)
    return candidates[ZFRand() % candidates.GetLength()];
  const float n = static_cast<float>(inShipLocations.GetLength());
  WormholeTrigger* best = nullptr;
  float bestDeviation = 1e37f;
  for (WormholeTrigger* trigger : candidates)
  {
    float sum = 0.0f;
    float sumOfSquares = 0.0f;
    for (const ZCVector3& location : inShipLocations)
    {
      // Ships 300 and 500 from a trigger give a sum of 800 and squares of 340000, so the variance
      // is (340000 - 640000 / 2) / 2 = 10000 and the deviation 100. A trigger 900 from both has a
      // deviation of 0 and wins, though it is farther away.
      const float distance = (location - trigger->mLocation).GetLength();
      sum += distance;
      sumOfSquares += distance * distance;
    }
    // Equal distances can round the variance just below 0; its root would be NaN and lose the
    // trigger that fits best.
    const float variance = std::max(0.0f, (sumOfSquares - sum * sum / n) / n);
    const float deviation = std::sqrt(variance);
    // Strictly smaller, so among equal triggers the earliest in the list stays.
    if (deviation < bestDeviation)
    {
      bestDeviation = deviation;
      best = trigger;
    }
  }
  return best;
}

void ZOSOSpawnSkirmhole::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (!ZFIsAuthority())
    return;
  ZUArray<ZCVector3> locations;
  // Escape pods are left out, so they do not pull the choice towards themselves.
  for (SkirmishShip* ship : CollectEntities<SkirmishShip>(SkirmishShip::sClass))
    if (!ZFIsOfClass(ship, EscapePod::sClass))
      locations.Append(ship->mLocation);
  if (WormholeTrigger* picked =
          ZFPickFairestWormholeTrigger(locations, CollectEntities<WormholeTrigger>(WormholeTrigger::sClass)))
    picked->Open();
}

void ZOSOLevelUp::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // A call on a client counts as an error in the level's script: it is shown to the user and then
  // raised as fatal instead of being ignored.
  if (!ZFIsAuthority())
  {
    const ZChar* text = u"You can only call level up on the server";
    ZFShowMessageBox(text, nullptr, 0);
    ZFFatalError(u"%ls", text);
    return;
  }
  ZOLocalBrain* brain = ReadPlayerBrain(this, ioEnvironment);
  ZOAvatar* avatar = brain ? brain->mAvatar : nullptr;
  // The order matters: mMainEntity is read only once the avatar has passed its own test. Both
  // casts below rest on these two checks.
  if (!ZFIsOfClass(avatar, SkirmishAvatar::sClass) || !ZFIsOfClass(avatar->mMainEntity, SkirmishShip::sClass))
    return;
  ZFGiveNextLevelPowerup(static_cast<SkirmishAvatar*>(avatar), static_cast<SkirmishShip*>(avatar->mMainEntity));
}

void ZOSOChangeControls::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  // Only the three schemes exist; a node wired with more inputs leaves the controls alone.
  if (inInput < 0 || inInput > 2)
    return;
  ZOLocalBrain* brain = ReadPlayerBrain(this, ioEnvironment);
  // The number of the input that fired is itself the scheme, 0 to 2. Brains that are not a local
  // human's are ignored.
  if (brain && ZFIsOfClass(brain, SkirmishLocalHumanBrain::sClass))
    static_cast<SkirmishLocalHumanBrain*>(brain)->SetControlScheme(inInput);
}

void ZOSOLoadXP::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*) {}

void RespawnTrigger::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs)
{
  // Only the toggle operation is handled here; the rest go to the base entity.
  if (!inOperation || !inOperation->IsOfClass(ZOSOToggleEntity::sClass))
  {
    ZEEntity::HandleStrudelOperation(inOperation, inInput, ioOutputs);
    return;
  }
  // Starting from the current value makes an input that is none of the three end at the comparison
  // below as no change.
  ZPBool enabled = mIsEnabled;
  if (inInput == ETEK_On)
    enabled = 1;
  else if (inInput == ETEK_Off)
    enabled = 0;
  else if (inInput == ETEK_Toggle)
    enabled = mIsEnabled ? 0 : 1;
  // Switching on a trigger that is already on stops here, so nothing is sent over the network for
  // it.
  if (enabled == mIsEnabled)
    return;
  mIsEnabled = enabled;
  // The new value is stored before this call, so it is the one replicated. Other machines change
  // just their own copy.
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mIsEnabled", 1), true);
}
