// The skirmish modes that add no rules of their own: capture the flag (its stands and flags are
// the ships' objects), station defence, wormhole run and co-op defence. Each plays by the skirmish
// logic (game type 0, its name and instructions); co-op defence only carries the numbers its
// level scripts read and write, and ends when its hub falls (SkirmishSinglePlayerHub).
#pragma once

#include "velmora/rules/SkirmishGameLogic.h"

#define SKIRMISHCAPTURETHEFLAGGAMELOGIC_MEMBERS(X)
#define SKIRMISHSTATIONDEFENSEGAMELOGIC_MEMBERS(X)
#define SKIRMISHWORMHOLERUNGAMELOGIC_MEMBERS(X)

class SkirmishCaptureTheFlagGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHCAPTURETHEFLAGGAMELOGIC_MEMBERS)
  SkirmishCaptureTheFlagGameLogic() = default;
  ZREFL_REFLECTED_CLASS(SkirmishCaptureTheFlagGameLogic)
};

class SkirmishStationDefenseGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHSTATIONDEFENSEGAMELOGIC_MEMBERS)
  SkirmishStationDefenseGameLogic() = default;
  ZREFL_REFLECTED_CLASS(SkirmishStationDefenseGameLogic)
};

class SkirmishWormholeRunGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHWORMHOLERUNGAMELOGIC_MEMBERS)
  SkirmishWormholeRunGameLogic() = default;
  ZREFL_REFLECTED_CLASS(SkirmishWormholeRunGameLogic)
};

// The factions of the AI and of the players, the lives, the wave's multipliers and the station's
// damage: the level's scripts keep them.
#define SKIRMISHCOOPDEFENSEGAMELOGIC_MEMBERS(X)                          \
  X(Member, ZPInt, mAIFaction, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, ZPInt, mPlayerFaction, ZREFL_PRIM(Int), 0x0)                 \
  X(Member, ZPInt, mMaxLives, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZPFloat, mWaveSpeedMultiplier, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZPFloat, mWaveDamageMultiplier, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPFloat, mWaveHealthMultiplier, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPFloat, mWaveEnergyRegenMultiplier, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mWaveHealthRegenMultiplier, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mAimModifier, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPInt, mCurrentWave, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZPFloat, mStationDamage, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPInt, mLivesLeft, ZREFL_PRIM(Int), 0x0)

class SkirmishCoopDefenseGameLogic : public SkirmishGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHCOOPDEFENSEGAMELOGIC_MEMBERS)
  SkirmishCoopDefenseGameLogic();
  ZREFL_REFLECTED_CLASS(SkirmishCoopDefenseGameLogic)
};
