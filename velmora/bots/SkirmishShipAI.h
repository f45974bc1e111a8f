// What the bot script operations share: the way from a script environment to the bot's skirmish
// avatar, ship, brain and AI components, pins read and written by name, outputs fired by name, and
// the editor colour most of them show in. They run where the bot's brain runs (the authority).
//
// A broken chain (an operation outside an AI state machine, an avatar that is not a skirmish
// avatar, a main entity of another class than a ship) is a code error: an assertion. A missing
// component is a data problem: one log line, nothing fired. A bot between ships has no ship: an
// operation that needs one then ends without effect or output.
#pragma once

#include <cmath>

#include "engine/ai/AIStrudelOperations.h"
#include "engine/script/Strudel.h"

class SkirmishAvatar;
class SkirmishLocalAIBrain;
class SkirmishShip;

// The green of the bot operations that show in it (the others keep the node's default colour).
inline constexpr ZCByteColor kBotOperationGreen{87, 178, 38, 255};

// The start of every best search: any real score beats it.
inline constexpr float kBotNoScore = 1e37f;

// inObject as a T; null for none or another class.
template <class T>
T* ZFBotAs(ZOObject* inObject)
{
  return inObject && inObject->IsOfClass(T::sClass) ? static_cast<T*>(inObject) : nullptr;
}
// None, garbage or destroyed: such an entity is looked at no further than its flags.
inline bool ZFIsGoneEntity(const ZOObject* inObject)
{
  return !inObject || inObject->IsGarbage() || inObject->IsAnyFlags(EOF_IsDestroyed);
}
// Whether inEntity is a ship with its cloak on.
bool ZFIsCloakedShip(ZEEntity* inEntity);
// Whether every component is a finite number (a target's location from hostile data may not be).
inline bool ZFIsFiniteVector(const ZCVector3& inVector)
{
  return std::isfinite(inVector.mX) && std::isfinite(inVector.mY) && std::isfinite(inVector.mZ);
}

// The bot's avatar as a skirmish avatar (asserting "outAvatar" when it is none).
SkirmishAvatar* ZFGetSkirmishAvatar(ZCStrudelEnvironment* inEnvironment);
// The bot's ship: null while it has none; asserts "outShip" for a main entity of another class.
SkirmishShip* ZFGetSkirmishShip(ZCStrudelEnvironment* inEnvironment);
// The bot's brain, or null when the avatar's brain is not a bot's.
SkirmishLocalAIBrain* ZFGetBotBrain(ZCStrudelEnvironment* inEnvironment);

// The controller's first component of class T, or null; a missing one is logged under inOperation's
// name unless inLog is false.
template <class T>
T* ZFGetBotComponent(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, bool inLog = true)
{
  ZOAIComponent* component = ZFGetAIComponent(inEnvironment, T::sClass);
  T* typed = component && component->IsOfClass(T::sClass) ? static_cast<T*>(component) : nullptr;
  if (!typed && inLog)
    ZFLogMissingAIComponent(inOperation, T::sClass->mID.ToString().GetCString());
  return typed;
}

// Appends every output named inName (an operation may list one name several times).
void ZFFireOutput(ZOStrudelOperation* inOperation, const ZChar* inName, ZUArray<int32>* ioOutputs);
// The object an object pin holds; null when nothing is linked.
ZOObject* ZFReadObjectPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName);
// The object pin's object when it is a T, else null: a pin holding another class reads as empty.
template <class T>
T* ZFReadPinAs(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  ZOObject* object = ZFReadObjectPin(inOperation, inEnvironment, inName);
  return object && object->IsOfClass(T::sClass) ? static_cast<T*>(object) : nullptr;
}
// Writes to every variable linked to the pin; nothing when none is.
void ZFWriteObjectPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                      ZOObject* inValue);
void ZFWriteIntPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                   int32 inValue);

// Two operations that keep the base body: neither hands itself to a Targets pin, so firing them
// does nothing beyond the engine's output handling.
#define ZOSOSKIRMISHGETALLBOTS_MEMBERS(X)
class ZOSOSkirmishGetAllBots : public ZOStrudelOperation
{
public:
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishGetAllBots)
};

#define ZOSOSKIRMISHSHIPSHOULDPICKUPPOWERUP_MEMBERS(X)
class ZOSOSkirmishShipShouldPickupPowerup : public ZOStrudelOperation
{
public:
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishShipShouldPickupPowerup)
};
