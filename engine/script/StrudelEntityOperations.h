// The stock operations through which scripts act on the world: the local player's entity and
// brain, entity location, damage and collision switches, damage dealt, inventory items given,
// taken and checked, score changes, and entity factories steered. Operations that change the
// game state do so only where it is decided (never on a network client). An object pin can
// hold any object, so every operation checks the class before it touches a member.
#pragma once

#include "engine/script/Strudel.h"
#include "engine/world/EntityFactory.h"

// Forward declarations are enough for these two, as the classes below hold them by pointer. The
// factory header is included in full because a template list is held by value further down.
class ZEEntity;
class ZOInventoryObject;

// ---- Entity and player operations (none chooses an output) ----

#define ZOSOGETLOCALPLAYERENTITY_MEMBERS(X)
// Puts the main entity of the first local avatar present on the "Entity" pin. With no such avatar
// the pin is not written, so a script should not take an old value there as fresh.
class ZOSOGetLocalPlayerEntity : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetLocalPlayerEntity)
};

// The brain counterpart of the operation above, writing to the "Brain" pin. It has no fields, so
// its list is empty and nothing is remembered between firings.
#define ZOSOGETLOCALPLAYERBRAIN_MEMBERS(X)
class ZOSOGetLocalPlayerBrain : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetLocalPlayerBrain)
};

// Switches whether the entity on "Entity" can be damaged, from the integer pin "IsDamageable",
// where values above 0 mean yes. The switch comes from the pin alone; there is no field to fall
// back on.
#define ZOSOSETENTITYISDAMAGEABLE_MEMBERS(X)
class ZOSOSetEntityIsDamageable : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetEntityIsDamageable)
};

// Copies the location of "Entity" to "EntityLocation". A missing entity yields the origin, which a
// script cannot tell apart from an entity that really stands there.
#define ZOSOGETENTITYLOCATION_MEMBERS(X)
class ZOSOGetEntityLocation : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetEntityLocation)
};

// Moves "Entity" to "EntityLocation" and keeps its rotation. Without an entity the firing has no
// effect.
#define ZOSOSETENTITYLOCATION_MEMBERS(X)
class ZOSOSetEntityLocation : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetEntityLocation)
};

// The first entity of the last loaded sector whose identifier text equals mEntityID.
#define ZOSOGETENTITYBYID_MEMBERS(X) X(Member, ZUString, mEntityID, ZREFL_PRIM(String), 0x0)
// When no identifier matches, the "Entity" pin is left unwritten and no output tells the script
// so.
class ZOSOGetEntityByID : public ZOStrudelOperation
{
public:
  // Expands the list above into the fields themselves. The .cpp hands the same list to
  // ZREFL_DEFINE_CLASS, so a field is added in one place and both uses follow.
  ZREFL_DECLARE_MEMBERS(ZOSOGETENTITYBYID_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetEntityByID)
};

// Measures from "EntityA" to "EntityB" and writes "Distance", or -1 when either entity is missing.
#define ZOSOENTITYDISTANCEBETWEENSPHEREBOUNDS_MEMBERS(X)
class ZOSOEntityDistanceBetweenSphereBounds : public ZOStrudelOperation
{
public:
  // Supplies a fixed, readable title; the text does not depend on the state of the operation.
  void GetDisplayName(ZUString& outName) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityDistanceBetweenSphereBounds)
};

// Sets the blocking and colliding switches of the entities of "EntitiesToSet"; with
// mShouldReplicateToClients, an authority also calls SetCollisionMembers on the replicated ones.
#define ZOSOSETCOLLISION_MEMBERS(X)                             \
  X(Member, ZPBool, mCollidable, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, ZPBool, mMovementBlocking, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mShouldReplicateToClients, ZREFL_PRIM(Bool), 0x0)
// mMovementBlocking feeds two flags, the entity's mCanBlock and its main donk's own blocking flag,
// while mCollidable feeds the donk alone. The fields apply to the whole list, so entities that
// need different settings need separate operations.
class ZOSOSetCollision : public ZOStrudelOperation
{
public:
  // A field added to the list is declared here by itself, but the constructor below must be
  // extended by hand, or a plain value such as a flag starts out undefined.
  ZREFL_DECLARE_MEMBERS(ZOSOSETCOLLISION_MEMBERS)
  ZOSOSetCollision() : mCollidable(0), mMovementBlocking(0), mShouldReplicateToClients(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetCollision)
};

// mTarget and mWhoDealtDamage are not read; mDamageToDeal when "Damage" is unlinked.
#define ZOSODODAMAGE_MEMBERS(X)                                   \
  X(Member, ZOObject*, mTarget, ZREFL_CLASS(ZOObject), 0x0)         \
  X(Member, ZOObject*, mWhoDealtDamage, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, int32, mDamageToDeal, ZREFL_PRIM(Int), 0x0)
// Hurts the entity on "Target", naming the avatar of the local brain on "DamageDealer" when there
// is one. Nothing happens on a client or without a target.
class ZOSODoDamage : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSODODAMAGE_MEMBERS)
  ZOSODoDamage() : mTarget(nullptr), mWhoDealtDamage(nullptr), mDamageToDeal(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSODoDamage)
};

// Accepts nothing but a ZEDestructibleRigidMeshEntity on the "DestructibleEntity" pin and ignores
// other objects quietly. The amount comes from the "Damage" pin alone; there is no field to stand
// in for it as in ZOSODoDamage.
#define ZOSODAMAGEDESTRUCTIBLEENTITY_MEMBERS(X)
class ZOSODamageDestructibleEntity : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSODamageDestructibleEntity)
};

// ---- Inventory operations: the entity and item they resolved stay for later firings ----

#define ZOSOGIVEINVENTORY_MEMBERS(X)                                                     \
  X(Member, ZOInventoryObject*, mObjectToAdd, ZREFL_CLASS(ZOInventoryObject), 0x0)         \
  X(Member, int32, mQuantity, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZEEntity*, mTargetObject, ZREFL_CLASS(ZEEntity), 0x0)
// Output 0 means the item was added, 1 that it was not; an entity without an inventory fires
// neither. mTargetObject and mObjectToAdd can be preset in the script's data and are overwritten
// when the "Entity" and "Item" pins supply something usable.
class ZOSOGiveInventory : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGIVEINVENTORY_MEMBERS)
  ZOSOGiveInventory() : mObjectToAdd(nullptr), mQuantity(0), mTargetObject(nullptr) {}
  // Appends at most one index to ioOutputs, which must not be null here, unlike in the operations
  // that choose no output and ignore the argument.
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGiveInventory)
};

#define ZOSOREMOVEINVENTORY_MEMBERS(X)                                                   \
  X(Member, ZOInventoryObject*, mObjectToRemove, ZREFL_CLASS(ZOInventoryObject), 0x0)      \
  X(Member, int32, mQuantity, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZEEntity*, mEntityToRemoveFrom, ZREFL_CLASS(ZEEntity), 0x0)                    \
  X(Member, ZUString, mTargetObjectName, ZREFL_PRIM(String), 0x0)
// Takes items out by object or, while mObjectToRemove is null, by mTargetObjectName. Output 0
// reports that the removal succeeded and 1 that it did not; with no inventory no output fires.
class ZOSORemoveInventory : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOREMOVEINVENTORY_MEMBERS)
  ZOSORemoveInventory() : mObjectToRemove(nullptr), mQuantity(0), mEntityToRemoveFrom(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSORemoveInventory)
};

// Output 0: at least mQuantity held; 1: at least one; 2: none.
#define ZOSOCHECKINVENTORY_MEMBERS(X)                                                    \
  X(Member, ZOInventoryObject*, mObjectToCheckFor, ZREFL_CLASS(ZOInventoryObject), 0x0)    \
  X(Member, int32, mQuantity, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZEEntity*, mEntityToCheck, ZREFL_CLASS(ZEEntity), 0x0)                         \
  X(Member, ZUString, mTargetObjectName, ZREFL_PRIM(String), 0x0)
// Counts without changing the inventory, though the resolved entity and item are still stored in
// the fields. The count goes by object when one is known and otherwise by mTargetObjectName. No
// output fires when there is no inventory to look at.
class ZOSOCheckInventory : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOCHECKINVENTORY_MEMBERS)
  ZOSOCheckInventory() : mObjectToCheckFor(nullptr), mQuantity(0), mEntityToCheck(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCheckInventory)
};

// ---- Score operations (none chooses an output; refused on a client) ----

// A faction or increment of 0 is read from the pins once and kept for good.
#define ZOSOCHANGEFACTIONSCORE_MEMBERS(X)               \
  X(Member, int32, mFaction, ZREFL_PRIM(Int), 0x0)      \
  X(Member, float, mScoreIncrement, ZREFL_PRIM(Float), 0x0)
// Adds an increment to the score of the teams whose faction matches. The zeros set by the
// constructor are what make a fresh operation consult its pins; a non-zero value in the script's
// data takes precedence, and that pin is then never read.
class ZOSOChangeFactionScore : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOCHANGEFACTIONSCORE_MEMBERS)
  ZOSOChangeFactionScore() : mFaction(0), mScoreIncrement(0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOChangeFactionScore)
};

// mTargetBrain and mScoreIncrement are not read: the pins "Target" and "Score" are.
#define ZOSOCHANGESCORE_MEMBERS(X)                              \
  X(Member, ZOObject*, mTargetBrain, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, int32, mScoreIncrement, ZREFL_PRIM(Int), 0x0)
// Adds to one player's score, through the logic of the avatar on "Target". An object of another
// class, or an avatar without a suitable logic object, leaves the scores unchanged.
class ZOSOChangeScore : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOCHANGESCORE_MEMBERS)
  ZOSOChangeScore() : mTargetBrain(nullptr), mScoreIncrement(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOChangeScore)
};

// ---- Entity-factory operations: every object of "Targets" must be a factory (else fatal) ----

#define ZOSOENTITYFACTORYSETOFFSET_MEMBERS(X)                       \
  X(Member, ZCVector3, mOffsetMin, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mOffsetMax, ZREFL_RECORD(ZCVector3), 0x0)
// Overwrites the offset range of the targeted factories. Both bounds are written together, so
// leaving one at its zero default sets that bound to zero and does not keep the factory's own.
class ZOSOEntityFactorySetOffset : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYSETOFFSET_MEMBERS)
  ZOSOEntityFactorySetOffset() : mOffsetMin(0.0f, 0.0f, 0.0f), mOffsetMax(0.0f, 0.0f, 0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactorySetOffset)
};

// Same scheme for the velocity range: the fields carry the names and types of the factory's
// fields, since they are assigned straight across.
#define ZOSOENTITYFACTORYSETVELOCITY_MEMBERS(X)                       \
  X(Member, ZCVector3, mVelocityMin, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mVelocityMax, ZREFL_RECORD(ZCVector3), 0x0)
class ZOSOEntityFactorySetVelocity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYSETVELOCITY_MEMBERS)
  ZOSOEntityFactorySetVelocity() : mVelocityMin(0.0f, 0.0f, 0.0f), mVelocityMax(0.0f, 0.0f, 0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactorySetVelocity)
};

// The rotation range is a pair of Euler rotations instead of vectors, as the factory stores it.
#define ZOSOENTITYFACTORYSETROTATION_MEMBERS(X)                        \
  X(Member, ZCEulerRot, mRotationMin, ZREFL_RECORD(ZCEulerRot), 0x0) \
  X(Member, ZCEulerRot, mRotationMax, ZREFL_RECORD(ZCEulerRot), 0x0)
class ZOSOEntityFactorySetRotation : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYSETROTATION_MEMBERS)
  ZOSOEntityFactorySetRotation() : mRotationMin(0, 0, 0), mRotationMax(0, 0, 0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactorySetRotation)
};

#define ZOSOENTITYFACTORYSETROTATIONVELOCITY_MEMBERS(X)                        \
  X(Member, ZCEulerRot, mRotationVelocityMin, ZREFL_RECORD(ZCEulerRot), 0x0) \
  X(Member, ZCEulerRot, mRotationVelocityMax, ZREFL_RECORD(ZCEulerRot), 0x0)
// Sets how fast spawned entities turn, as a range. It is separate from
// ZOSOEntityFactorySetRotation, and neither operation touches the other's fields, so a script that
// wants both must fire both.
class ZOSOEntityFactorySetRotationVelocity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYSETROTATIONVELOCITY_MEMBERS)
  ZOSOEntityFactorySetRotationVelocity() : mRotationVelocityMin(0, 0, 0), mRotationVelocityMax(0, 0, 0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactorySetRotationVelocity)
};

#define ZOSOENTITYFACTORYSETSPAWNTIME_MEMBERS(X)           \
  X(Member, float, mSpawnTimeMin, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mSpawnTimeMax, ZREFL_PRIM(Float), 0x0)
// Sets the factory's spawn time range from the two fields; there are no pins for the values, so
// changing them means changing the script's data.
class ZOSOEntityFactorySetSpawnTime : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYSETSPAWNTIME_MEMBERS)
  ZOSOEntityFactorySetSpawnTime() : mSpawnTimeMin(0.0f), mSpawnTimeMax(0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactorySetSpawnTime)
};

#define ZOSOENTITYFACTORYSETTIMETOLIVE_MEMBERS(X)           \
  X(Member, float, mTimeToLiveMin, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mTimeToLiveMax, ZREFL_PRIM(Float), 0x0)
// Sets the factory's time-to-live range. The operation writes to the factories alone and does not
// itself visit entities that are already active.
class ZOSOEntityFactorySetTimeToLive : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYSETTIMETOLIVE_MEMBERS)
  ZOSOEntityFactorySetTimeToLive() : mTimeToLiveMin(0.0f), mTimeToLiveMax(0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactorySetTimeToLive)
};

// The factory's own template list type, so the copy keeps each template's weight.
#define ZOSOENTITYFACTORYSETTEMPLATES_MEMBERS(X)                                                      \
  X(Member, ZUArray<ZCSpawnableEntityTemplate>, mEntityTemplates, ZREFL_RECORD(ZCSpawnableEntityTemplate), \
    0x0)
// Replaces the template list of each targeted factory. No constructor is needed, as the array sets
// itself up, unlike the plain numbers in the neighbouring classes.
class ZOSOEntityFactorySetTemplates : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYSETTEMPLATES_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactorySetTemplates)
};

// The constructor leaves the quantity at 0, so an operation whose data does not set it spawns
// nothing.
#define ZOSOENTITYFACTORYFORCESPAWN_MEMBERS(X) X(Member, int32, mQuantity, ZREFL_PRIM(Int), 0x0)
// Calls SpawnEntity directly the requested number of times within a single firing, so a large
// quantity multiplied by many targets is paid for at once.
class ZOSOEntityFactoryForceSpawn : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENTITYFACTORYFORCESPAWN_MEMBERS)
  ZOSOEntityFactoryForceSpawn() : mQuantity(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactoryForceSpawn)
};

// Asks each targeted factory to destroy its active entities. The factory's settings are not
// written here, so ranges and templates set by the operations above are left to the factory.
#define ZOSOENTITYFACTORYDESTROYACTIVEENTITIES_MEMBERS(X)
class ZOSOEntityFactoryDestroyActiveEntities : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEntityFactoryDestroyActiveEntities)
};
