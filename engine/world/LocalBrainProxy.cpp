/*
 * Turns each interface operation into a remote call of the same shape: a block on the stack takes
 * the arguments, ZFSendProxyCall gets the function's name as text, and the block's mReturnValue is
 * handed back.
 */
#include "engine/world/LocalBrainProxy.h"

#include "engine/world/AvatarLogicProxy.h"

ZREFL_DEFINE_CLASS(ZOLocalBrainProxy, ZOLOCALBRAINPROXY_MEMBERS)

ZPInt ZOLocalBrainProxy::AddVelocity(const ZCVector3& inVelocity)
{
  ZCPBAddVelocity block;
  block.inVelocity = inVelocity;
  // The name is plain text, so renaming the interface function alone still compiles here.
  ZFSendProxyCall(this, u"AddVelocity", &block);
  return block.mReturnValue;
}

ZPInt ZOLocalBrainProxy::ResendHelloAsClient()
{
  ZCPBResendHelloAsClient block;
  ZFSendProxyCall(this, u"ResendHelloAsClient", &block);
  return block.mReturnValue;
}

ZPInt ZOLocalBrainProxy::UnlockAchievement(ZPInt inAchievementId)
{
  ZCPBUnlockAchievement block;
  block.inAchievementId = inAchievementId;
  ZFSendProxyCall(this, u"UnlockAchievement", &block);
  return block.mReturnValue;
}

ZPInt ZOLocalBrainProxy::HandleFailedToSwapTeams()
{
  ZCPBHandleFailedToSwapTeams block;
  ZFSendProxyCall(this, u"HandleFailedToSwapTeams", &block);
  return block.mReturnValue;
}
