// The modes without rules of their own: their types, nothing more.
#include "velmora/rules/OtherModes.h"

// Registers the four modes with reflection and starts each co-op defence number at zero. The wave
// multipliers too begin at 0, not at a neutral 1, so they need setting before anything scales by
// them.
ZREFL_DEFINE_CLASS(SkirmishCaptureTheFlagGameLogic, SKIRMISHCAPTURETHEFLAGGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishStationDefenseGameLogic, SKIRMISHSTATIONDEFENSEGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishWormholeRunGameLogic, SKIRMISHWORMHOLERUNGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishCoopDefenseGameLogic, SKIRMISHCOOPDEFENSEGAMELOGIC_MEMBERS)

SkirmishCoopDefenseGameLogic::SkirmishCoopDefenseGameLogic()
    : mAIFaction(0),
      mPlayerFaction(0),
      mMaxLives(0),
      mWaveSpeedMultiplier(0.0f),
      mWaveDamageMultiplier(0.0f),
      mWaveHealthMultiplier(0.0f),
      mWaveEnergyRegenMultiplier(0.0f),
      mWaveHealthRegenMultiplier(0.0f),
      mAimModifier(0.0f),
      mCurrentWave(0),
      mStationDamage(0.0f),
      mLivesLeft(0)
{
}
