// The connection hooks of engine/net/AvatarPending.h answer through the avatars; the game clock
// keeps its stand-ins until the game logic's clock exists.
#include "engine/net/AvatarPending.h"

#include "engine/world/Avatar.h"

namespace
{
float NoGameTime()
{
  return 0.0f;
}
void KeepNoGameTime(float)
{
}
}  // namespace

const ZCAvatarPendingHooks kDefaultAvatarPendingHooks = {
    &ZFAvatarConnectionHasLoadedAvatar, &ZFAvatarPlayReceivedVoice, &NoGameTime, &KeepNoGameTime};
ZCAvatarPendingHooks gAvatarPendingHooks = kDefaultAvatarPendingHooks;

bool ZFConnectionHasLoadedAvatar(ZUNetConnection* inConnection)
{
  return gAvatarPendingHooks.mHasLoadedAvatar(inConnection);
}

void ZFPlayReceivedVoice(const uint8* inData, int32 inLength, ZUNetConnection* inConnection)
{
  gAvatarPendingHooks.mPlayReceivedVoice(inData, inLength, inConnection);
}

float ZFGetRunningGameTime()
{
  return gAvatarPendingHooks.mGetGameTime();
}

void ZFSetRunningGameTime(float inGameTime)
{
  gAvatarPendingHooks.mSetGameTime(inGameTime);
}
