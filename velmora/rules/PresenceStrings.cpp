// The rich-presence texts of the skirmish game, by the index the platform layer passes. Every
// answer but the empty one and the error texts is a localisation key.
#include "foundation/io/IniCache.h"
#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
// A key of inKeys at inIndex, localised; -1 is empty; an index outside or a null key is inError.
ZUString PresenceText(const ZChar* const* inKeys, int32 inCount, int32 inIndex, const ZChar* inError)
{
  if (inIndex == -1)
    return ZUString();
  if (inIndex < 0 || inIndex >= inCount || !inKeys[inIndex])
    return ZUString(inError);
  return gIniCache.GetLocalizedString(inKeys[inIndex]);
}
}  // namespace

ZUString SkirmishGameLogic::GetPresenceModeString(int32 inIndex)
{
  if (inIndex >= 0 && inIndex <= 2)
    return ZUString();
  return ZUString(u"Invalid presence mode string requested.");
}

ZUString SkirmishGameLogic::GetPresenceSubModeString(int32 inIndex)
{
  static const ZChar* const sKeys[] = {u"JustDeathmatch", u"Conquest", u"Assault", u"JustSurvival"};
  return PresenceText(sKeys, 4, inIndex, u"Invalid presence sub mode string requested.");
}

ZUString SkirmishGameLogic::GetPresenceMapString(int32 inIndex)
{
  // Index 3 names no map.
  static const ZChar* const sKeys[] = {u"SkirmishDMFire6",      u"SkirmishDMJupiter",    u"SkirmishCPAssault",
                                       nullptr,                 u"SkirmishCPJunkyard",   u"SkirmishCPRock2",
                                       u"SkirmishTDMCryophobe", u"SkirmishTDMStarbase",  u"SkirmishTDMStarbase"};
  return PresenceText(sKeys, 9, inIndex, u"Invalid presence map string requested.");
}
