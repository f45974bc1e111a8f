// The ship's variants. Each answers its own ship type; their data and behaviour come with their
// own topics (flagship beams, support healing, ejection, frigate missiles, rammer).
#pragma once

#include "velmora/ships/SkirmishShip.h"

#define SKIRMISHSHIPVARIANT_NO_MEMBERS(X)

class SkirmishFlagShip : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPVARIANT_NO_MEMBERS)
  SkirmishFlagShip() = default;
  int32 GetShipType() override { return ESST_Flagship; }
  ZREFL_REFLECTED_CLASS(SkirmishFlagShip)
};

class SkirmishSupportShip : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPVARIANT_NO_MEMBERS)
  SkirmishSupportShip() = default;
  int32 GetShipType() override { return ESST_SupportShip; }
  ZREFL_REFLECTED_CLASS(SkirmishSupportShip)
};

class EscapePod : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPVARIANT_NO_MEMBERS)
  EscapePod() = default;
  int32 GetShipType() override { return ESST_EscapePod; }
  ZREFL_REFLECTED_CLASS(EscapePod)
};

class SkirmishMissileFrigate : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPVARIANT_NO_MEMBERS)
  SkirmishMissileFrigate() = default;
  int32 GetShipType() override { return ESST_MissileFrigate; }
  ZREFL_REFLECTED_CLASS(SkirmishMissileFrigate)
};

// A rammer counts as a fighter.
class SkirmishRammer : public SkirmishShip
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSHIPVARIANT_NO_MEMBERS)
  SkirmishRammer() = default;
  int32 GetShipType() override { return ESST_Fighter; }
  ZREFL_REFLECTED_CLASS(SkirmishRammer)
};
