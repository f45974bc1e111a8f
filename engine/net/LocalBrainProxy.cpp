/*
 * Sends velocity, hello, achievement and team-swap calls through ZFSendProxyStubCall. Each method
 * fills a parameter block, passes it with the function's name and returns the block's result, so
 * the name must be registered with the proxy's class.
 */
#include "engine/net/LocalBrainProxy.h"

#include "engine/net/AvatarLogicProxy.h"

ZR_DEFINE_CLASS(ZOLocalBrainProxy, ZOLOCALBRAINPROXY_MEMBERS)

ZPInt ZOLocalBrainProxy::AddVelocity(const ZCVector3& inVelocity)
{
  ZCPBAddVelocity block;
  block.inVelocity = inVelocity;
  ZFSendProxyStubCall(this, u"AddVelocity", &block);
  return block.mReturnValue;
}

ZPInt ZOLocalBrainProxy::ResendHelloAsClient()
{
  ZCPBResendHelloAsClient block;
  // A block is passed even without arguments, because the result is read from it.
  ZFSendProxyStubCall(this, u"ResendHelloAsClient", &block);
  return block.mReturnValue;
}

ZPInt ZOLocalBrainProxy::UnlockAchievement(ZPInt inAchievementId)
{
  ZCPBUnlockAchievement block;
  block.inAchievementId = inAchievementId;
  ZFSendProxyStubCall(this, u"UnlockAchievement", &block);
  return block.mReturnValue;
}

ZPInt ZOLocalBrainProxy::HandleFailedToSwapTeams()
{
  ZCPBHandleFailedToSwapTeams block;
  ZFSendProxyStubCall(this, u"HandleFailedToSwapTeams", &block);
  return block.mReturnValue;
}
