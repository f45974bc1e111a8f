// The base of everything placed in a sector or spawned at run time, on the network-object base
// that sustained script operations act on. Movement and collision resolution live in
// EntityMovement.cpp; the game's entities (velmora/ships) add damage, death and the movement
// message.
//
// Some references are declared and registered as plain object references (ZOObject*); the
// comment beside the list names the class each holds. A reference
// to the entity's own class, or to a class bound after it (the sector), is typed in C++ but
// registered as a plain object reference, because that class's type does not exist yet while
// the entity's members are being registered.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/world/NavMeshTracker.h"
#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZUOperationInstanceData;
class ZEEntity;
class ZOAvatar;
class ZOStrudelOperation;
class ZOStrudelPiece;
class ZCInventory;
class ZUPacketOutputStream;
struct ZCHitRecord;
struct ZCUniverseMapIconDonk;
struct ZCSweepInfo;
struct ZCPhysicsCallbackRecord;

// The data of the sustained operation currently driving the object, or null; never stored.
#define ZOSUSTAINEDOPERATIONTARGETOBJECT_MEMBERS(X) \
  X(Member, ZUOperationInstanceData*, mSustainedOperationInstanceData, ZREFL_PRIM(PtrMirror), 0x1)

class ZOSustainedOperationTargetObject : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSUSTAINEDOPERATIONTARGETOBJECT_MEMBERS)

  ZOSustainedOperationTargetObject() : mSustainedOperationInstanceData(nullptr) {}

  // Tells the engine object of the change, then marks the container as needing a save.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // The driving instance forgets this object first, so it never reaches a deleted one.
  void Delete() override;

  ZREFL_REFLECTED_CLASS(ZOSustainedOperationTargetObject)
};

// Object flag of an entity whose donks are in the world.
constexpr uint32 EOF_EntityDonksInWorld = 0x800;

// References become: mFactoryWhoCreatedMe: ZEEntityFactory.
// mAvatar, mAttachmentParent, mAttachmentChildren, mCollidingEntities and mSector are typed but
// registered as plain object references (see above).
// The donks are owned (flag 0x4): an entity spawned from a template gets copies of the template's
// donks, so that no two spawned entities share one donk in the world.
#define ZEENTITY_MEMBERS(X)                                                                  \
  X(Member, ZPBool, mCanBeDamagedByFriendlies, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, ZPBool, mShouldPool, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, ZPInt, mIndexInPool, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZPBool, mTickWhenGamePaused, ZREFL_PRIM(Bool), 0x0)                                 \
  X(Member, ZUString, mDescription, ZREFL_PRIM(String), 0x0)                                    \
  X(Member, ZPBool, mExportParticleSystemsAfterDeath, ZREFL_PRIM(Bool), 0x0)                    \
  X(Member, ZPBool, mCanBlock, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPFloat, mTimeToLive, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPBool, mIsDamageable, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0)                                 \
  X(Member, ZCEulerRot, mRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                               \
  X(Member, ZCVector3, mScale, ZREFL_RECORD(ZCVector3), 0x0)                                    \
  X(Member, ZCVector3, mVelocity, ZREFL_RECORD(ZCVector3), 0x0)                                 \
  X(Member, ZCEulerRot, mRotationVelocity, ZREFL_RECORD(ZCEulerRot), 0x0)                       \
  X(Member, ZPBool, mInvisible, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZUArray<ZOVisibleDonk*>, mVisibleDonks, ZREFL_CLASS(ZOVisibleDonk), 0x4)            \
  X(Member, ZOVisibleDonk*, mMainDonk, ZREFL_CLASS(ZOVisibleDonk), 0x4)                         \
  X(Member, ZPBool, mShouldPlaySubstanceImpactEffects, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZPFloat, mTimeBetweenCausingImpactEffects, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZEEntity*, mAttachmentParent, ZREFL_CLASS(ZOObject), 0x0)                           \
  X(Member, ZUArray<ZEEntity*>, mAttachmentChildren, ZREFL_CLASS(ZOObject), 0x0)                \
  X(Member, ZCVector3, mAttachmentTranslation, ZREFL_RECORD(ZCVector3), 0x0)                    \
  X(Member, ZCEulerRot, mAttachmentRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                     \
  X(Member, ZPBool, mRotatesWithParent, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, ZPBool, mScalesWithParent, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, ZPBool, mEverMoves, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPInt, mMovementType, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZPFloat, mRestitution, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPInt, mAmbulationType, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZCVector3, mMovementHalfCollisionBoxSize, ZREFL_RECORD(ZCVector3), 0x0)             \
  X(Member, ZPBool, mShouldCheckForMovementCollisions, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZPBool, mShouldSlideOnMovementCollision, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZPBool, mCanNotBeMovementBlocked, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZPBool, mShouldUseDeltaTranslation, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZPFloat, mAutoClimbHeight, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZPBool, mNoSlidingInNoSlideDir, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, ZCVector3, mNoSlideDirection, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZPFloat, mHealth, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPBool, mEditorInvisible, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, ZPBool, mShouldSendPeriodicReplicationData, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZPFloat, mTimeWhenNextImpactCanBeCaused, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZPBool, mExcludeAvatarFromReplication, ZREFL_PRIM(Bool), 0x0)                       \
  X(Member, ZCVector3, mBumpLocation, ZREFL_RECORD(ZCVector3), 0x0)                             \
  X(Member, ZCVector3, mDesiredVelocity, ZREFL_RECORD(ZCVector3), 0x0)                          \
  X(Member, ZCEulerRot, mDesiredRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                        \
  X(Member, ZCEulerRot, mDesiredAimRotation, ZREFL_RECORD(ZCEulerRot), 0x0)                     \
  X(Member, ZOAvatar*, mAvatar, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZCMatrix, mObjectToWorld, ZREFL_RECORD(ZCMatrix), 0x0)                              \
  X(Member, ZCMatrix, mWorldToObject, ZREFL_RECORD(ZCMatrix), 0x0)                              \
  X(Member, ZOSector*, mSector, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZCMatrix, mAttachmentTransform, ZREFL_RECORD(ZCMatrix), 0x0)                        \
  X(Member, ZUArray<ZEEntity*>, mCollidingEntities, ZREFL_CLASS(ZOObject), 0x0)                 \
  X(Member, ZUArray<ZOStrudelPiece*>, mStrudelTriggers, ZREFL_CLASS(ZOStrudelPiece), 0x0)       \
  X(Member, ZPBool, mIsFirstMove, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPInt, mReplicationDestroyStage, ZREFL_PRIM(Int), 0x8)                              \
  X(Member, ZCNavMeshEntityTracker, mNavMeshTracker, ZREFL_RECORD(ZCNavMeshEntityTracker), 0x0) \
  X(Member, ZOObject*, mFactoryWhoCreatedMe, ZREFL_CLASS(ZOObject), 0x0)

#define ZEENTITY_FUNCTIONS(F) F(SetCollisionMembers)

// Lifecycle: an entity is loaded with its sector (PostLoad) or spawned by the universe
// (PostCreate, then OnSpawned); AddDonksToWorld puts its donks into the world once; the
// sector ticks it every frame; Destroy runs once and takes it out of the world, after which
// the garbage collector frees it or the pool reuses it.
class ZEEntity : public ZOSustainedOperationTargetObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZEENTITY_MEMBERS)

  // Arrays and the description start empty, the pool index at -1 and the creating factory
  // null (an entity made without a template is told apart from a factory's); every other value
  // comes from the class's template.
  ZEEntity();
  ~ZEEntity() override;

  // Virtual operations, in slot order; those not named here are the bases'.
  void OnMemberVarChanged(const ZChar* inPath) override;
  void OnObjectInstanced(ZOObject* inInstancedObject) override;
  ZEEntity* AsEntity() override { return this; }
  void PostLoad() override;
  void OnMemberVarRefChanged(ZCAbsoluteMemoryReference* inReference) override;
  bool ShouldReplicateToAvatar(ZOAvatar* inAvatar) override;
  void HandleNoLongerExistsOnHost() override;
  void HandleClientReceivedReplication() override;
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  void ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream) override;
  virtual void SendEntityMessage15(ZOAvatar* inAvatar) { (void)inAvatar; }
  virtual bool ShouldTrackOnNavMesh() { return false; }
  virtual void GetUniverseMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                                   ZUArray<ZCUniverseMapIconDonk>* ioIcons);
  virtual void GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCUniverseMapIconDonk>* ioIcons);
  virtual bool HasMapIcons() { return false; }
  virtual void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs);
  virtual void OnAttachmentChildAdded(ZEEntity* inChild) { (void)inChild; }
  virtual void OnAttachmentChildRemoved(ZEEntity* inChild) { (void)inChild; }
  virtual ZCInventory* GetInventory() { return nullptr; }
  virtual void OnInventoryChanged(ZOObject* inItem, bool inWasAdded);
  virtual void Tick();
  // What an idle tick reads, fetched ahead by the sector's tick loop in three stages, each needing
  // the one before to have arrived: the entity, its donk list, its donks.
  void PrefetchTickState(int32 inStage) const
  {
    if (inStage == 0)
    {
      __builtin_prefetch(this);
      __builtin_prefetch(&mTimeToLive);
      __builtin_prefetch(&mVisibleDonks);
      __builtin_prefetch(&mEverMoves);
    }
    else if (inStage == 1)
      __builtin_prefetch(mVisibleDonks.begin());
    else
      for (const ZOVisibleDonk* donk : mVisibleDonks)
        if (donk)
        {
          __builtin_prefetch(donk);
          __builtin_prefetch(&donk->mAttachmentParentDonk);
        }
  }
  virtual void UpdateMovement();
  virtual void OnSpawned();
  virtual void AddDonksToWorld();
  virtual void RemoveDonksFromWorld();
  virtual void OnDestroyed();
  virtual void SetAttachmentParent(ZEEntity* inParent);
  virtual void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit);
  virtual void OnCollisionEnded(ZEEntity* inOther) { (void)inOther; }
  virtual bool ShouldBlock(ZOVisibleDonk* inDonk);
  virtual void OnTransformChanged(bool inBroadcast);
  virtual void HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther);
  virtual void HandleAnimationEvent(const ZUID& inEventID) { (void)inEventID; }
  // Kind 13 to inAvatar (null: from a client to its host); see Entities.cpp for the body.
  virtual void SendPeriodicReplicationData(ZOAvatar* inAvatar);
  // Authority only: health down by a positive amount, softened first when lethal; 0 dies.
  virtual void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar);
  virtual void HandleHit(ZCHitRecord* inHit, ZPBool inFlag, ZOAvatar* inSourceAvatar);
  virtual void ModifyLethalDamage(float& ioAmount) { (void)ioAmount; }
  virtual void Die();
  virtual int32 GetRelationTo(ZEEntity* inOther);
  // Hands the live particle-system donks to the universe's dying-particle-systems holder.
  virtual void ExportParticleSystems();
  virtual ZCVector3 GetVelocity() { return mVelocity; }
  virtual uint32 GetDonkSkipFlags() { return 0; }
  // Whether octree queries with the collision filter (flag 0x20) may report inDonk to this entity.
  virtual bool ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags)
  {
    (void)inDonk;
    (void)inFlags;
    return true;
  }

  // Sends a finished message unreliably on this entity's channel: to inAvatar when it has loaded
  // the sector and has a connection (else nothing), or with no avatar from a client to its host.
  void SendPacketOnChannel(ZOAvatar* inAvatar, ZUPacketOutputStream& inPacket);
  // The movement message (kind byte first) onto ioPacket; wraps this entity's angles to 0..65535.
  void WritePeriodicReplicationData(ZUPacketOutputStream& ioPacket);

  // Destroys the entity once: contacts end, OnDestroyed, it leaves its parent and its children,
  // its donks leave the world.
  void Destroy();
  // Asserts the entity is neither garbage nor destroyed; the donk becomes this entity's and,
  // unless the entity is a template, enters the world.
  void AddVisibleDonk(ZOVisibleDonk* inDonk);
  // mObjectToWorld from location, rotation and scale, its inverse, and every visible donk's
  // world transform.
  void UpdateTransforms();
  // A decal projected onto this entity's own rigid meshes (see engine/mesh/Decals.h); null for a
  // destroyed entity. A negative distance spaces it above the entity's other decals.
  class ZODecalDonk* AddDecal(const ZCBox3& inBox, const ZCMatrix& inTransform, class ZODerivedMaterial* inMaterial,
                              float inTimeToLive, float inSurfaceDistance);
  // mAttachmentTransform = inverse(parent's mObjectToWorld) x mObjectToWorld.
  void UpdateAttachmentTransform();
  // Contacts kept symmetric in mCollidingEntities.
  void BeginCollision(ZCHitRecord* inHit);
  void EndCollision(int32 inIndex, ZEEntity* inOther);
  // BeginCollision for every owned donk overlapping the main donk.
  void BeginInitialCollisions();
  // Stores the scale with every component of magnitude below 0.0001 raised to 0.0001, rebuilds
  // the transforms and, unless destroyed, rescales the children that scale with their parent.
  void SetScale(const ZCVector3& inScale);
  // mIsActive of every light among the entity's visible donks (LightEntities.cpp).
  void SetLightsActive(bool inActive);
  // Nothing when unchanged; otherwise stores mInvisible and recomputes every donk's skip flags.
  void SetInvisible(ZPBool inInvisible);
  // Every donk's UpdateSkipFlags: after a change to what the donks' skip flags read of this entity
  // (mInvisible, mEditorInvisible, the inputs of GetDonkSkipFlags) made other than by SetInvisible.
  void UpdateDonkSkipFlags();
  // Asserts mEverMoves; switches the main donk's body between entity- and simulation-driven when
  // type 1 is entered or left; answers the donk's result (1 when nothing was asked).
  int32 SetMovementType(int32 inMovementType);
  // mAttachmentParent = the first live, non-template entity whose children list holds this one.
  void FindAttachmentParent();
  // The first, second and third column of mObjectToWorld, normalised.
  ZCVector3 GetForwardDirection() const;
  ZCVector3 GetLeftDirection() const;
  ZCVector3 GetUpDirection() const;
  // The distance between the two locations less each main donk's bounding radius as scaled
  // along the connecting line; 0 when the locations coincide.
  float GetDistanceBetweenSphereBounds(ZEEntity* inOther);
  // Editor repair: a donk that belongs to a template is replaced by an own copy, a donk missing
  // from mVisibleDonks is added; inWarn shows what was done.
  void RepairInstancedDonk(ZODonk* inDonk, bool inWarn);
  // RepairInstancedDonk (donk, true) for every reflected member that refers to a donk.
  void RepairDonkReferences();

  // The squared distance from mLocation to inPoint.
  float GetDistanceSquaredTo(const ZCVector3& inPoint) const { return (inPoint - mLocation).GetLengthSquared(); }

  // mDescription when not empty, otherwise the full path.
  ZUString GetDisplayName() const;

  // Movement (EntityMovement.cpp). The one way an entity changes place: sweeps the movement
  // shape from mLocation to inLocation, stops or slides at blocking hits, keeps mVelocity and the
  // contacts up to date and carries the children along. Always answers 1.
  int32 SetLocationAndRotation(const ZCVector3& inLocation, const ZCEulerRot& inRotation, int32 inSweep);
  // A rotating obstacle (ambulation type 3) pushes the sphere movers its collision faces reach
  // on the way from mRotation to inRotation. Answers whether any was pushed; the rotation is
  // never blocked.
  bool ResolveRotationPushes(const ZCEulerRot& inRotation, uint32 inFlags, ZCEulerRot& outRotation,
                             ZCEulerRot& outRotationVelocity, ZUArray<ZCHitRecord>& ioHits);

  // Collision response (EntityCollision.cpp).
  // The movement sphere's radius (ambulation type 1); the same at every place.
  float GetCollisionRadius(const ZCVector3& inLocation);
  // The movement box placed at inLocation (ambulation type 2).
  ZCBox3 GetWorldBoundingBoxAt(const ZCVector3& inLocation);
  // Reaction to the first movement-blocking hit of a sweep: backs off, slides, pushes or carries
  // the other entity; updates ioSweep's location and move and ioHit's mTParam for the next sweep.
  // Answers false when there was nothing to react to (zero move or zero normal).
  bool HandleBlockedMove(ZCSweepInfo& ioSweep, ZCHitRecord& ioHit);
  // Per tick: moves by mDesiredVelocity and turns by mRotationVelocity with collision.
  void ApplyDesiredMotion();
  // Movement type 2 along the navigation mesh; nothing while no mesh is loaded.
  void WalkNavMesh();

  // Writes mCanBlock and the main donk's blocking and colliding switches; answers 0.
  ZPInt SetCollisionMembers(ZPBool inMovementBlocking, ZPBool inMovementColliding);

  ZREFL_REFLECTED_CLASS(ZEEntity)
};

// The call thunk of SetCollisionMembers.
int32 InvokeSetCollisionMembers(ZOObject* inObject, void* inParamBlock);

// The entity link of the console chain. "DESTROY <object ID or dotted path>" destroys that
// object when it is an entity (logging "Destroying <name>!") and answers 1 whatever it found;
// any other line goes to the reflection interpreter, whose result it answers. Like that
// interpreter it reaches every object: only console input typed on this machine may come here,
// never chat or text from the network.
int HandleEntityConsoleCommand(const ZChar* inLine);
