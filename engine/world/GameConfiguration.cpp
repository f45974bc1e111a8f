/*
 * Defines the reflection of the configuration types and turns a sector name into a game mode: the
 * index of the first map list that holds the name is the mode number.
 */
#include "engine/world/GameConfiguration.h"

ZREFL_DEFINE_RECORD(ZCSectorAndContext, ZCSECTORANDCONTEXT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSectorsForMode, ZCSECTORSFORMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOGameConfiguration, ZOGAMECONFIGURATION_MEMBERS)

void ZOGameConfiguration::AdoptSector(const ZUString& inSectorName)
{
  mMultiplayerMode = 4;
  for (int32 mode = 0; mode < mSectorsForModes.GetLength(); ++mode)
  {
    for (const ZCSectorAndContext& entry : mSectorsForModes[mode].mSectors)
    {
      if (inSectorName == ZUString(entry.mID.GetName()))
      {
        mMultiplayerMode = mode;
        return;
      }
    }
  }
}
