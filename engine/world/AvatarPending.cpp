// Stand-ins until the avatar layer and the game logic's clock exist (see AvatarPending.h).
#include "engine/world/AvatarPending.h"

namespace
{
bool NoAvatar(ZUNetConnection*)
{
  return false;
}
void DropVoice(const uint8*, int32, ZUNetConnection*)
{
}
float NoGameTime()
{
  return 0.0f;
}
void KeepNoGameTime(float)
{
}
}  // namespace

const ZCAvatarPendingHooks kDefaultAvatarPendingHooks = {&NoAvatar, &DropVoice, &NoGameTime, &KeepNoGameTime};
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
