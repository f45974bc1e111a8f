/*
 * Turns typed calls on a network object into calls sent by index. Each wrapper fills a parameter
 * block on its stack, hands the block's address and the function's name to ZFSendProxyStubCall,
 * and returns the block's mReturnValue. The name is looked up in the receive-function map of the
 * proxy's class, so the literal in a wrapper must match a name registered there.
 */
#include "engine/net/AvatarLogicProxy.h"

#include "foundation/core/GlobalFunctions.h"

ZR_DEFINE_CLASS(ZOAvatarLogicProxy, ZOAVATARLOGICPROXY_MEMBERS)

void ZFSendProxyStubCall(ZONetworkObject* inProxy, const ZChar* inFunctionName, void* inParamBlock)
{
  // Nothing is cached: the index is looked up by name on every call.
  const ZUID functionID(inFunctionName, 1);
  int32 index = -1;
  if (!inProxy->mClass->mReceiveFunctionMap.Get(functionID, index))
  {
    ZFFatalError(u"Couldn't find function '%ls' in class '%ls'", inFunctionName,
                 inProxy->GetName().GetCString());
    // Keeps an unresolved index from reaching SendCall should ZFFatalError return.
    return;
  }
  inProxy->SendCall(index, inParamBlock, false);
}

ZPInt ZOAvatarLogicProxy::SetListenPort(ZPInt inPort)
{
  ZCPBSetListenPort block;
  block.inPort = inPort;
  // The block lives in this stack frame, so its address is valid only until the wrapper returns.
  ZFSendProxyStubCall(this, u"SetListenPort", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SetPlayerName(const ZUString& inPlayerName)
{
  ZCPBSetPlayerName block;
  block.inPlayerName = inPlayerName;
  ZFSendProxyStubCall(this, u"SetPlayerName", &block);
  // The block's copy of the name is freed as it goes out of scope.
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SetOnlineIDAndInvited(const ZCOnlineId& inOnlineID, ZPBool inIsInvited)
{
  ZCPBSetOnlineIDAndInvited block;
  block.inOnlineID = inOnlineID;
  block.inIsInvited = inIsInvited;
  ZFSendProxyStubCall(this, u"SetOnlineIDAndInvited", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SwitchTeams(ZPBool inShouldForce)
{
  ZCPBSwitchTeams block;
  block.inShouldForce = inShouldForce;
  ZFSendProxyStubCall(this, u"SwitchTeams", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::ForceDamage(ZPFloat inDamage)
{
  ZCPBForceDamage block;
  block.inDamage = inDamage;
  ZFSendProxyStubCall(this, u"ForceDamage", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SetHasHeadset(ZPBool inHasHeadset)
{
  ZCPBSetHasHeadset block;
  block.inHasHeadset = inHasHeadset;
  ZFSendProxyStubCall(this, u"SetHasHeadset", &block);
  return block.mReturnValue;
}
