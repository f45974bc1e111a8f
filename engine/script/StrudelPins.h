// Reading and writing an operation's named variable pins: an unlinked pin reads as 0, 0.0, the
// zero vector, the empty text or none, and a write to it goes nowhere. Shared by the stock
// operation families of this folder and the game's operations.
#pragma once

#include "engine/script/Strudel.h"

namespace ZStrudelPins
{
// The pin is looked up by identifier on each call and nothing is kept between calls. The result
// can be null, which the helpers below test before using it. inOperation itself is dereferenced
// unchecked, so it must not be null.
inline ZCEditNetworkVariableIO* Pin(ZOStrudelOperation* inOperation, const ZChar* inName)
{
  return inOperation->FindVariableIO(ZUID(inName, 1));
}

// The pin when a variable is linked to it, else null.
inline ZCEditNetworkVariableIO* LinkedPin(ZOStrudelOperation* inOperation, const ZChar* inName)
{
  // A pin without connections counts as missing here, which lets a caller fall back on a member of
  // its own, as ZOSOStateChangeState does with mStateName. ReadInt cannot show that difference: an
  // unlinked pin and a variable holding 0 both read as 0.
  ZCEditNetworkVariableIO* pin = Pin(inOperation, inName);
  return pin && !pin->mConnections.IsEmpty() ? pin : nullptr;
}

inline int32 ReadInt(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  // This start value is the default, returned untouched when there is no such pin.
  int32 value = 0;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetInt(inEnvironment, value);
  return value;
}

inline float ReadFloat(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  float value = 0.0f;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetFloat(inEnvironment, value);
  return value;
}

inline ZCVector3 ReadVector3(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment,
                             const ZChar* inName)
{
  ZCVector3 value(0.0f, 0.0f, 0.0f);
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetVector3(inEnvironment, value);
  return value;
}

inline ZUString ReadString(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment,
                           const ZChar* inName)
{
  ZUString value;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetString(inEnvironment, value);
  return value;
}

inline ZOObject* ReadObject(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment,
                            const ZChar* inName)
{
  // Null does not tell the caller whether the pin is missing, unlinked or linked to a variable
  // that holds no object.
  ZOObject* value = nullptr;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetObject(inEnvironment, value);
  return value;
}

inline void ReadObjects(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                        ZUArray<ZOObject*>& ioValues)
{
  // The array is not cleared here, and without the pin it keeps what it held. A caller that reuses
  // an array must empty it first if it wants this pin's objects alone.
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetObjects(inEnvironment, ioValues);
}

// The entity an object pin holds; none for any other object (a pin can hold anything).
inline ZEEntity* ReadEntity(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment,
                            const ZChar* inName)
{
  // The null test must come before AsEntity, which is called through the object. Callers then need
  // one null check for a missing object and for an object of another kind.
  ZOObject* object = ReadObject(inOperation, inEnvironment, inName);
  return object ? object->AsEntity() : nullptr;
}

inline void WriteInt(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                     int32 inValue)
{
  // Nothing reports whether the value was stored; a caller that has to know can ask LinkedPin
  // first.
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->SetInt(inEnvironment, inValue);
}

inline void WriteFloat(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                       float inValue)
{
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->SetFloat(inEnvironment, inValue);
}

inline void WriteVector3(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                         const ZCVector3& inValue)
{
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->SetVector3(inEnvironment, inValue);
}

inline void WriteString(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                        const ZUString& inValue)
{
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->SetString(inEnvironment, inValue);
}

inline void WriteObject(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                        ZOObject* inValue)
{
  // A null inValue is still written, so it is a way to set the pin to none and not a skipped
  // write.
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->SetObject(inEnvironment, inValue);
}
}  // namespace ZStrudelPins
