// The visual-script operations the world reacts to. Until the scripting module brings the node
// graph (pins, pieces, the runner), an operation is a reflected object with its one base member
// and its display name; the entity handlers receive them through HandleStrudelOperation.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// mShouldTriggerAllOutputsByDefault: every output fires after the body, whatever it chose.
#define ZOSTRUDELOPERATION_MEMBERS(X) X(Member, ZPBool, mShouldTriggerAllOutputsByDefault, ZREFL_PRIM(Bool), 0x0)

class ZOStrudelOperation : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTRUDELOPERATION_MEMBERS)

  ZOStrudelOperation() : mShouldTriggerAllOutputsByDefault(0) {}

  // The class identifier without its four-letter prefix ("SetVisible" for ZOSOSetVisible).
  virtual ZUString GetDisplayName() const;

  ZREFL_REFLECTED_CLASS(ZOStrudelOperation)
};

// Shows (mIsVisible set) or hides the entities it targets.
#define ZOSOSETVISIBLE_MEMBERS(X) X(Member, ZPBool, mIsVisible, ZREFL_PRIM(Bool), 0x0)

class ZOSOSetVisible : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETVISIBLE_MEMBERS)

  ZOSOSetVisible() : mIsVisible(0) {}

  ZREFL_REFLECTED_CLASS(ZOSOSetVisible)
};

// Switches the entities it targets; the input that fired is the kind: 0 on, 1 off, 2 toggle.
#define ZOSOTOGGLEENTITY_MEMBERS(X)

enum EToggleEntityKind : int32
{
  ETEK_On = 0,
  ETEK_Off = 1,
  ETEK_Toggle = 2,
};

class ZOSOToggleEntity : public ZOStrudelOperation
{
public:
  ZOSOToggleEntity() = default;

  ZREFL_REFLECTED_CLASS(ZOSOToggleEntity)
};
