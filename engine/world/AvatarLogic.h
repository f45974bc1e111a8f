// The avatar logic (the authority-side logic of one player); clients hold its proxy
// (engine/world/AvatarLogicProxy.h). The player's remotely callable operations are those of
// ZOAvatarLogicInterface; every operation answers 0. Member changes are replicated reliably, and
// only when this machine is the host. Calls received from the network are owner-checked before
// they get here (engine/net/NetworkObject.cpp).
//
// mAvatar is the ZOAvatar this logic serves (typed as a plain object so that the avatar's header
// is not needed here).
#pragma once

#include "engine/world/AvatarLogicProxy.h"
#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZEEntity;

// How often the movement of one entity class goes to the player: an entity is sent when
// mTimeOfLastReplication (a gTotalTime reading) + mTimeBetweenReplications, stretched by the
// pass's scale, is not later than now. The values come from the class template's data.
#define ZCPERCLASSREPLICATION_MEMBERS(X)                            \
  X(Member, ZOClass*, mClass, ZREFL_CLASS(ZOClass), 0x0)               \
  X(Member, ZPBool, mReplicatedThisTick, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZPFloat, mTimeBetweenReplications, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mTimeOfLastReplication, ZREFL_PRIM(Float), 0x0)

struct ZCPerClassReplication
{
  ZREFL_DECLARE_MEMBERS(ZCPERCLASSREPLICATION_MEMBERS)

  ZCPerClassReplication()
      : mClass(nullptr), mReplicatedThisTick(0), mTimeBetweenReplications(0.0f), mTimeOfLastReplication(0.0f)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCPerClassReplication)
};

#define ZOAVATARLOGIC_MEMBERS(X)                                                                             \
  X(Interface, ZOAvatarLogicInterface, 0x1)                                                                  \
  X(Member, ZOObject*, mAvatar, ZREFL_CLASS(ZOObject), 0x0)                                                     \
  X(Member, ZPFloat, mTimeBetweenReplications, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPFloat, mTimeBetweenForcedReplications, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZUArray<ZCPerClassReplication>, mPerClassReplicationData, ZREFL_RECORD(ZCPerClassReplication), 0x0) \
  X(Member, ZPFloat, mTimeSinceLastReplication, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mTimeSinceLastForcedReplication, ZREFL_PRIM(Float), 0x0)

class ZOAvatarLogic : public ZOProxyableNetworkObject, public ZOAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAVATARLOGIC_MEMBERS)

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
  // The per-frame replication of entity movement to a remote human player, on the authority:
  // a relevance pass around the player (per class, at the class's own rate) or, when none is
  // due, a slower forced pass over every entity. Both intervals stretch while the host sends
  // more than 20000 bytes a second outside system-link games.
  virtual void UpdateReplication();

  // Sends one entity's movement to this player outside the passes, when it replicates, is not
  // the player's own and lies where the player cares.
  void ReplicateEntityIfRelevant(ZEEntity* inEntity);

  // Longest name SetPlayerName keeps, in UTF-16 units: a longer one would make the host's
  // replication message outgrow a datagram.
  static const int32 kMaxPlayerNameLength = 128;

  ZREFL_REFLECTED_CLASS(ZOAvatarLogic)
};

// The call thunks of the interface's functions (on any object that implements it through
// ZOAvatarLogic); a derived class's overrides run.
int32 InvokeSetListenPort(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetPlayerName(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetOnlineIDAndInvited(ZOObject* inObject, void* inParamBlock);
int32 InvokeSwitchTeams(ZOObject* inObject, void* inParamBlock);
int32 InvokeForceDamage(ZOObject* inObject, void* inParamBlock);
int32 InvokeSetHasHeadset(ZOObject* inObject, void* inParamBlock);
