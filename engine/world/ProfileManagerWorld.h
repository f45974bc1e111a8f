// The profile manager's default bodies that read the world (avatars, brains, the network role),
// defined on the world's floor; the voice layer's talking queries they ask.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Whether the local talker of a controller, or the remote talker of an online identity, is
// talking now. ZFInitVoice installs the voice layer's answers; by default nobody is.
struct ZCVoiceTalkingHooks
{
  bool (*mIsLocalTalking)(int32 inController);
  bool (*mIsRemoteTalking)(uint64 inTalkerID);
};
extern ZCVoiceTalkingHooks gVoiceTalkingHooks;
extern const ZCVoiceTalkingHooks kDefaultVoiceTalkingHooks;
