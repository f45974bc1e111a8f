// The connection hooks of engine/net/AvatarPending.h answer through the avatars and the running
// game logic.
#include "engine/net/AvatarPending.h"

#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"

namespace
{
float RunningGameLogicTime()
{
  // Answers 0 both when no game logic exists and when the object is of another class, so the cast
  // below runs only on a checked type.
  ZOObject* gameLogic = ZFGetGameLogic();
  if (gameLogic && gameLogic->IsOfClass(ZOGameLogic::sClass))
    return static_cast<ZOGameLogic*>(gameLogic)->mGameTime;
  return 0.0f;
}
}  // namespace

// The entries are matched by position, so they must stay in the order of the struct's fields.
const ZCAvatarPendingHooks kDefaultAvatarPendingHooks = {
    &ZFAvatarConnectionHasLoadedAvatar, &ZFAvatarPlayReceivedVoice, &RunningGameLogicTime, &ZFSetGameLogicTime};
// A writable copy: the four functions below call through it, and assigning the constant table
// brings the defaults back.
ZCAvatarPendingHooks gAvatarPendingHooks = kDefaultAvatarPendingHooks;

bool ZFConnectionHasLoadedAvatar(ZUNetConnection* inConnection)
{
  return gAvatarPendingHooks.mHasLoadedAvatar(inConnection);
}

void ZFPlayReceivedVoice(const uint8* inData, int32 inLength, ZUNetConnection* inConnection)
{
  gAvatarPendingHooks.mPlayReceivedVoice(inData, inLength, inConnection);
}

float ZFGetGameTime()
{
  return gAvatarPendingHooks.mGetGameTime();
}

void ZFSetRunningGameTime(float inGameTime)
{
  gAvatarPendingHooks.mSetGameTime(inGameTime);
}
