#include "engine/ui/LeaderboardMenuHandler.h"

ZREFL_DEFINE_CLASS(ZOLeaderboardMenuHandler, ZOLEADERBOARDMENUHANDLER_MEMBERS)

void ZOLeaderboardMenuHandler::OnLeaderboardRowsArrived(int32 inSelfIndex, int32 inFailed)
{
  mSelfIndex = inSelfIndex;
  mLeaderboardReadStatus = inFailed ? 2 : 1;
}
