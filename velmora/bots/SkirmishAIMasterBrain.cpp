// The bot coordinator's stand-in: it asks the configuration whether bots are wanted, and makes
// none until the bot brain exists.
#include "velmora/bots/SkirmishAIMasterBrain.h"

#include "foundation/io/IniCache.h"

ZREFL_DEFINE_CLASS(SkirmishAIMasterBrain, SKIRMISHAIMASTERBRAIN_MEMBERS)

int32 SkirmishAIMasterBrain::sAddBotCalls = 0;
int32 SkirmishAIMasterBrain::sRemoveBotCalls = 0;
ZOAvatar* SkirmishAIMasterBrain::sLastRemovedBot = nullptr;

ZOLocalBrain* SkirmishAIMasterBrain::AddBot()
{
  ++sAddBotCalls;
  if (gIniCache.GetInt(u"Config", u"GameLogic", u"NoBots", 0) == 1)
    return nullptr;
  return nullptr;
}
