// The bot coordinator's stand-in: it asks the configuration whether bots are wanted, and makes
// none until the bot brain exists.
#include "velmora/bots/SkirmishAIMasterBrain.h"

#include "engine/world/LocalBrain.h"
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

void SkirmishAIMasterBrain::RemoveBot(ZOAvatar* inBotAvatar)
{
  sLastRemovedBot = inBotAvatar;
  ++sRemoveBotCalls;
  for (int32 i = mAIBrains.GetLength() - 1; i >= 0; --i)
    if (mAIBrains[i] && inBotAvatar && mAIBrains[i]->mAvatar == inBotAvatar)
      mAIBrains.RemoveAt(i);
}
