// The local brain's proxy: the host holds one for the brain of every remote player, which acts
// on that player's machine. Each interface operation packs its arguments into the function's
// parameter block and sends it to the owner's machine as a remote call; nothing runs here.
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/object/Reflection.h"

#define ZOLOCALBRAINPROXY_MEMBERS(X) X(Interface, ZOLocalBrainInterface, 0x1)

class ZOLocalBrainProxy : public ZOProxyableNetworkObject, public ZOLocalBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZOLOCALBRAINPROXY_MEMBERS)

  // A proxy's calls travel on its own channel, and the host's brain proxy is created on its
  // owner's machine as the real brain: the class's default has a channel.
  ZOLocalBrainProxy() { mShouldCreateNetChannel = 1; }

  ZOObject* GetInterfaceOwner() override { return this; }
  // Stubs: each sends its call and answers the block's mReturnValue (0).
  ZPInt AddVelocity(const ZCVector3& inVelocity) override;
  ZPInt ResendHelloAsClient() override;
  ZPInt UnlockAchievement(ZPInt inAchievementId) override;
  ZPInt HandleFailedToSwapTeams() override;

  ZREFL_REFLECTED_CLASS(ZOLocalBrainProxy)
};
