/*
 * Turns calls on a player's avatar logic into named remote calls. Every method follows one path: a
 * parameter block on its stack takes the arguments, ZFSendProxyCall gets the block's address with
 * the operation's name as text, and the block's mReturnValue is handed back. The methods keep no
 * state between calls, so they need no order among themselves.
 */
#include "engine/world/AvatarLogicProxy.h"

#include "foundation/core/GlobalFunctions.h"

ZREFL_DEFINE_CLASS(ZOAvatarLogicProxy, ZOAVATARLOGICPROXY_MEMBERS)

ZPInt ZOAvatarLogicProxy::SetListenPort(ZPInt inPort)
{
  ZCPBSetListenPort block;
  block.inPort = inPort;
  ZFSendProxyCall(this, u"SetListenPort", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SetPlayerName(const ZUString& inPlayerName)
{
  ZCPBSetPlayerName block;
  block.inPlayerName = inPlayerName;
  // Nothing here ties the text to the block type, so a renamed operation needs both changed
  // together.
  ZFSendProxyCall(this, u"SetPlayerName", &block);
  // The block's copy of the name is freed as it goes out of scope.
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SetOnlineIDAndInvited(const ZCOnlineId& inOnlineID, ZPBool inIsInvited)
{
  ZCPBSetOnlineIDAndInvited block;
  block.inOnlineID = inOnlineID;
  block.inIsInvited = inIsInvited;
  ZFSendProxyCall(this, u"SetOnlineIDAndInvited", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SwitchTeams(ZPBool inShouldForce)
{
  ZCPBSwitchTeams block;
  block.inShouldForce = inShouldForce;
  ZFSendProxyCall(this, u"SwitchTeams", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::ForceDamage(ZPFloat inDamage)
{
  ZCPBForceDamage block;
  block.inDamage = inDamage;
  ZFSendProxyCall(this, u"ForceDamage", &block);
  return block.mReturnValue;
}

ZPInt ZOAvatarLogicProxy::SetHasHeadset(ZPBool inHasHeadset)
{
  ZCPBSetHasHeadset block;
  block.inHasHeadset = inHasHeadset;
  ZFSendProxyCall(this, u"SetHasHeadset", &block);
  return block.mReturnValue;
}
