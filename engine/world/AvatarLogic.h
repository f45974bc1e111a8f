// The avatar logic (the authority-side logic of one player); clients hold its proxy
// (engine/net/AvatarLogicProxy.h). The player's remotely callable operations are those of
// ZOAvatarLogicInterface; every operation answers 0. Member changes are replicated reliably, and
// only when this machine is the host. Calls received from the network are owner-checked before
// they get here (engine/net/NetworkObject.cpp).
//
// mAvatar is the ZOAvatar this logic serves (typed as a plain object so that the avatar's header
// is not needed here).
#pragma once

#include "engine/net/AvatarLogicProxy.h"
#include "engine/net/NetworkObject.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

#define ZOAVATARLOGIC_MEMBERS(X)                                          \
  X(Interface, ZOAvatarLogicInterface, 0x1)                               \
  X(Member, ZOObject*, mAvatar, ZR_CLASS(ZOObject), 0x0)                  \
  X(Member, ZPFloat, mTimeBetweenReplications, ZR_PRIM(Float), 0x0)       \
  X(Member, ZPFloat, mTimeBetweenForcedReplications, ZR_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mTimeSinceLastReplication, ZR_PRIM(Float), 0x0)      \
  X(Member, ZPFloat, mTimeSinceLastForcedReplication, ZR_PRIM(Float), 0x0)

class ZOAvatarLogic : public ZOProxyableNetworkObject, public ZOAvatarLogicInterface
{
public:
  ZR_DECLARE_MEMBERS(ZOAVATARLOGIC_MEMBERS)

  ZOAvatarLogic() : mAvatar(nullptr) {}

  ZOObject* GetInterfaceOwner() override { return this; }
  ZPInt SetListenPort(ZPInt inPort) override;
  ZPInt SetPlayerName(const ZUString& inPlayerName) override;
  ZPInt SetOnlineIDAndInvited(const ZCOnlineId& inOnlineID, ZPBool inIsInvited) override;
  ZPInt SwitchTeams(ZPBool inShouldForce) override;
  ZPInt ForceDamage(ZPFloat inDamage) override;
  ZPInt SetHasHeadset(ZPBool inHasHeadset) override;

  // Own virtual operations, in slot order.
  // Called after SetPlayerName; nothing here.
  virtual void OnPlayerNameChanged() {}
  // Spawns the player's main entity there; the game module's avatar logic fills it in.
  virtual void SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
  {
    (void)inLocation;
    (void)inRotation;
  }
  // The counters change only while the game runs (stage 1) outside its ending sequence. A score
  // of at most 1 point goes to mScore; more goes to mCompoundScore and re-sorts the team.
  virtual void AddDeath();
  virtual void AddAssist();
  virtual void AddScore(int32 inPoints);
  virtual void ReservedOperation(int32 inArgument) { (void)inArgument; }
  // The per-frame replication on the authority.
  virtual void UpdateReplication() {}

  // Longest name SetPlayerName keeps, in UTF-16 units: a longer one would make the host's
  // replication message outgrow a datagram.
  static const int32 kMaxPlayerNameLength = 128;

  ZR_REFLECTED_CLASS(ZOAvatarLogic)
};

// The call thunks of the interface's functions (on any object that implements it through
// ZOAvatarLogic); a derived class's overrides run.
int32 InvokeSetListenPort(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetPlayerName(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetOnlineIDAndInvited(ZOObject* inObject, void* inParamBlock);
int32 InvokeSwitchTeams(ZOObject* inObject, void* inParamBlock);
int32 InvokeForceDamage(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetHasHeadset(ZOObject* inObject, void* inParamBlock);
