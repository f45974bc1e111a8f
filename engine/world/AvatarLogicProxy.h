// The avatar logic's proxy: clients hold one for every player's avatar logic, which acts on the
// host. Each interface operation packs its arguments into the function's parameter block and
// sends it to the host as a remote call; nothing runs here and the answer never comes back.
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/object/Reflection.h"

#define ZOAVATARLOGICPROXY_MEMBERS(X) X(Interface, ZOAvatarLogicInterface, 0x1)

class ZOAvatarLogicProxy : public ZOProxyableNetworkObject, public ZOAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAVATARLOGICPROXY_MEMBERS)

  // Its calls travel on its own channel: the class's default has one.
  ZOAvatarLogicProxy() { mShouldCreateNetChannel = 1; }

  ZOObject* GetInterfaceOwner() override { return this; }
  // Stubs: each sends its call and answers the block's mReturnValue (0).
  ZPInt SetListenPort(ZPInt inPort) override;
  ZPInt SetPlayerName(const ZUString& inPlayerName) override;
  ZPInt SetOnlineIDAndInvited(const ZCOnlineId& inOnlineID, ZPBool inIsInvited) override;
  ZPInt SwitchTeams(ZPBool inShouldForce) override;
  ZPInt ForceDamage(ZPFloat inDamage) override;
  ZPInt SetHasHeadset(ZPBool inHasHeadset) override;

  ZREFL_REFLECTED_CLASS(ZOAvatarLogicProxy)
};
