// Members of ZUPlatformProfileManager (engine/platform) whose defaults read the universe, the
// avatars and the network role: the platform base sits on the services floor, which cannot.
#include "engine/world/ProfileManagerWorld.h"

#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

namespace
{
// The default answers are real functions, so GetVoiceChatState can call through the hooks without
// a null check.
bool NobodyTalkingLocally(int32)
{
  return false;
}

bool NobodyTalkingRemotely(uint64)
{
  return false;
}
}  // namespace

const ZCVoiceTalkingHooks kDefaultVoiceTalkingHooks = {NobodyTalkingLocally, NobodyTalkingRemotely};
ZCVoiceTalkingHooks gVoiceTalkingHooks = kDefaultVoiceTalkingHooks;

// Gives 0 for no avatar, one not controlled by a human or one without a headset, 1 for a silent
// headset and 2 while talking.
int32 ZUPlatformProfileManager::GetVoiceChatState(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->mIsHumanControlled || !inAvatar->mHasHeadset)
    return 0;
  bool talking = false;
  // An avatar with a local brain is asked about by controller; any other is looked up by its
  // online identity.
  if (ZOLocalBrain* brain = inAvatar->GetLocalBrain())
    talking = gVoiceTalkingHooks.mIsLocalTalking(brain->mControllerId);
  else
    talking = gVoiceTalkingHooks.mIsRemoteTalking(ZFGetOnlineIdNumber(inAvatar->mOnlineID));
  return talking ? 2 : 1;
}

// The message is a kind byte, a 32-bit count, then one 32-bit channel index for each local avatar.
void ZUPlatformProfileManager::SendVoipHello(ZUNetConnection* inConnection)
{
  if (!inConnection)
    return;
  ZFPrintf(gTextWriter, u"Sending VOIP_HELLO to IP: %ls", inConnection->mAddress.ToString().GetCString());
  ZUPacketOutputStream stream(8192);
  ZFAssert(stream.IsOutput());
  stream.WriteByte(PKT_TYPE_VOIP_HELLO);
  // Empty slots are skipped both here and when writing, so the count matches what follows. With
  // two of four slots filled, the count is 2 and two indices follow. Without a universe it is 0.
  int32 count = 0;
  if (gUniverse)
    for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
      count += avatar ? 1 : 0;
  stream.Write32Bits(static_cast<uint32>(count));
  if (gUniverse)
    for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
      if (avatar)
        stream.Write32Bits(static_cast<uint32>(avatar->mNetChannelIndex));
  inConnection->Send(stream.GetData(), static_cast<int32>(stream.GetSize()), true);
}

// The answer is the same for every controller.
bool ZUPlatformProfileManager::CanInvite(int32 inController)
{
  (void)inController;
  return ZFGetNetPlayType() == ENPT_SinglePlayer;
}
