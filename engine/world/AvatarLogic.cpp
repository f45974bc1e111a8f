#include "engine/world/AvatarLogic.h"

ZR_DEFINE_CLASS(ZOAvatarLogic, ZOAVATARLOGIC_MEMBERS)

ZPInt ZOAvatarLogic::SetListenPort(ZPInt)
{
  return 0;
}
ZPInt ZOAvatarLogic::SetPlayerName(const ZUString&)
{
  return 0;
}
ZPInt ZOAvatarLogic::SetOnlineIDAndInvited(const ZCOnlineId&, ZPBool)
{
  return 0;
}
ZPInt ZOAvatarLogic::SwitchTeams(ZPBool)
{
  return 0;
}
ZPInt ZOAvatarLogic::ForceDamage(ZPFloat)
{
  return 0;
}
ZPInt ZOAvatarLogic::SetHasHeadset(ZPBool)
{
  return 0;
}

// Through the interface base, so a derived class's override runs.
static ZOAvatarLogicInterface* ZFAvatarLogicInterfaceOf(ZOObject* inObject)
{
  return static_cast<ZOAvatarLogic*>(inObject);
}

int32 InvokeSetListenPort(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetListenPort* block = static_cast<ZCPBSetListenPort*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetListenPort(block->inPort);
  return block->mReturnValue;
}

int32 InvokeSetPlayerName(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetPlayerName* block = static_cast<ZCPBSetPlayerName*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetPlayerName(block->inPlayerName);
  return block->mReturnValue;
}

int32 InvokeSetOnlineIDAndInvited(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetOnlineIDAndInvited* block = static_cast<ZCPBSetOnlineIDAndInvited*>(inParamBlock);
  block->mReturnValue =
      ZFAvatarLogicInterfaceOf(inObject)->SetOnlineIDAndInvited(block->inOnlineID, block->inIsInvited);
  return block->mReturnValue;
}

int32 InvokeSwitchTeams(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSwitchTeams* block = static_cast<ZCPBSwitchTeams*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SwitchTeams(block->inShouldForce);
  return block->mReturnValue;
}

int32 InvokeForceDamage(ZOObject* inObject, void* inParamBlock)
{
  ZCPBForceDamage* block = static_cast<ZCPBForceDamage*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->ForceDamage(block->inDamage);
  return block->mReturnValue;
}

int32 InvokeSetHasHeadset(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetHasHeadset* block = static_cast<ZCPBSetHasHeadset*>(inParamBlock);
  block->mReturnValue = ZFAvatarLogicInterfaceOf(inObject)->SetHasHeadset(block->inHasHeadset);
  return block->mReturnValue;
}
