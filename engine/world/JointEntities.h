// Three small entities placed by level designers: a physics joint between two entities (or a
// bone of one), an entity that hurts what touches it, and a field that drives the velocity of
// what touches it toward a push velocity. "Touching" is being in mCollidingEntities.
#pragma once

#include "engine/mesh/SpriteDonks.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/world/Entities.h"
#include "foundation/object/Reflection.h"

// mEntity entries are held as plain objects: sector data may name anything there, and an
// entry that is not an entity counts as empty. mPhJoint is the runtime's joint while it exists; never stored.
#define ZEPHYSICSENGINEJOINT_MEMBERS(X)                                                \
  X(Member, ZCPhysicsJointInfo, mJointInfo, ZREFL_RECORD(ZCPhysicsJointInfo), 0x0)   \
  X(Member, ZOObject* [2], mEntity, ZREFL_CLASS(ZEEntity), 0x0)                      \
  X(Member, ZUID[2], mBone, ZREFL_PRIM(ID), 0x0)                                     \
  X(Member, void*, mPhJoint, ZREFL_PRIM(PtrMirror), 0x1)

class ZEPhysicsEngineJoint : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEPHYSICSENGINEJOINT_MEMBERS)

  ZEPhysicsEngineJoint() : mEntity{nullptr, nullptr}, mPhJoint(nullptr) {}

  // Releases the runtime joint before the object goes.
  void Delete() override;
  // "mEntity" and "mBone" recompute the anchors; every change runs the entity's hook too.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // The entity's donks, then the runtime joint (none in the editor or without the runtime).
  void AddDonksToWorld() override;
  void OnDestroyed() override;
  void OnTransformChanged(bool inBroadcast) override;
  virtual void ReleaseJoint();

  // The entity of side i, or null when the entry is empty or no entity.
  ZEEntity* GetJoinedEntity(int32 inSide) const;
  // The runtime body of side i: a rigid-mesh main donk's actor; none for a skinned main donk,
  // no main donk or an empty side. The side's entity enters the world first.
  void* GetJointBody(int32 inSide);
  // Where side i's body frame stands in the world (see JointEntities.cpp).
  ZCMatrix GetJointFrame(int32 inSide) const;
  // The local anchors, axes and normals of both sides from where this entity stands.
  void UpdateJointAnchors();
  bool Joins(const ZEEntity* inEntity) const;

  ZREFL_REFLECTED_CLASS(ZEPhysicsEngineJoint)
};

// Every joint that joins inEntity recomputes its anchors (the entity moved).
void ZFUpdateJointsOf(ZEEntity* inEntity);

// The editor's billboard of a joint; draws which bodies it joins.
#define ZOPHYSICSENGINEJOINTDONK_MEMBERS(X)

class ZOPhysicsEngineJointDonk : public ZO2DBillboardSpriteDonk
{
public:
  ZOPhysicsEngineJointDonk() = default;

  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;

  ZREFL_REFLECTED_CLASS(ZOPhysicsEngineJointDonk)
};

#define ZEDAMAGEENTITY_MEMBERS(X)                                       \
  X(Member, ZPFloat, mDamage, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, ZPFloat, mSecondsBetweenDamage, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPBool, mShouldDoDamageImmediately, ZREFL_PRIM(Bool), 0x0)  \
  X(Member, ZPInt, mFactionToNotHurt, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZPFloat, mPreviousDamageTime, ZREFL_PRIM(Float), 0x0)

class ZEDamageEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEDAMAGEENTITY_MEMBERS)

  ZEDamageEntity()
      : mDamage(0.0f), mSecondsBetweenDamage(0.0f), mShouldDoDamageImmediately(0), mFactionToNotHurt(0),
        mPreviousDamageTime(0.0f)
  {
  }

  // Periodic damage to everything touching, last to first; no movement and no time to live.
  void Tick() override;
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  void OnCollisionEnded(ZEEntity* inOther) override { (void)inOther; }

  // mDamage with no source, unless inOther's avatar is of mFactionToNotHurt.
  void Hurt(ZEEntity* inOther);

  ZREFL_REFLECTED_CLASS(ZEDamageEntity)
};

#define ZEPUSHFIELD_MEMBERS(X)                                         \
  X(Member, ZCVector3, mPushVelocity, ZREFL_RECORD(ZCVector3), 0x0)  \
  X(Member, ZPFloat, mMaxAccel, ZREFL_PRIM(Float), 0x0)

class ZEPushField : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEPUSHFIELD_MEMBERS)

  ZEPushField() : mMaxAccel(0.0f) { mPushVelocity = ZCVector3(0.0f, 0.0f, 0.0f); }

  // Each touching mover's velocity toward mPushVelocity by at most mMaxAccel x the frame step;
  // no movement and no time to live of its own.
  void Tick() override;

  ZREFL_REFLECTED_CLASS(ZEPushField)
};
