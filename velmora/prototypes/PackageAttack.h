// PackageAttack: a side-on character that walks left and right in the plane x = 0, jumps as high
// as the jump button was held long, and punches. Its animation drives the jump: the take-off
// event launches the character with the brain's jump power, the landing event ends the jump.
//
// The avatar logic spawns the character where the mode runs and replicates nothing. The brain
// steers only a main entity of the character's class with a skinned main donk; otherwise its
// input changes nothing and is reported unhandled.
#pragma once

#include "engine/world/Entities.h"
#include "velmora/prototypes/PrototypeModes.h"

#define PACKAGEATTACKPLAYERENTITY_MEMBERS(X)                \
  X(Member, ZPBool, mIsFreeMoving, ZREFL_PRIM(Bool), 0x0)     \
  X(Member, ZPFloat, mXRotRate, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZPFloat, mYRotRate, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZPInt, mVorpColorIndex, ZREFL_PRIM(Int), 0x0)     \
  X(Member, ZPFloat, mLandSpeed, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPFloat, mFootAcceleration, ZREFL_PRIM(Float), 0x0)

class PackageAttackPlayerEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(PACKAGEATTACKPLAYERENTITY_MEMBERS)

  // Velocity from the desired velocity; the yaw rate that reaches the desired yaw within the
  // frame, at most 131000 units a second (0 when the frame took no time); then the entity tick.
  void Tick() override;
  void OnDestroyed() override { ZEEntity::OnDestroyed(); }
  // "TakeOff" launches with the brain's jump power, "Landing" blends the jump out.
  void HandleAnimationEvent(const ZUID& inEventID) override;

  // The jump power of the avatar's local PackageAttack brain; 1 without one.
  float GetJumpPower() const;

  static constexpr int32 kMaxYawRate = 131000;

  ZREFL_REFLECTED_CLASS(PackageAttackPlayerEntity)
};

#define PACKAGEATTACKAVATARLOGIC_MEMBERS(X)

class PackageAttackAvatarLogic : public ZOAvatarLogic
{
public:
  ZREFL_DECLARE_MEMBERS(PACKAGEATTACKAVATARLOGIC_MEMBERS)
  // A character from "PackageMan.PackageAttackPlayerTemplate" at the place, owned by the avatar,
  // colour -1, not replicated; a missing template spawns nothing (logged once).
  void SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation) override;
  ZREFL_REFLECTED_CLASS(PackageAttackAvatarLogic)
};

#define PACKAGEATTACKPLAYERBRAIN_MEMBERS(X)                                     \
  X(Member, ZCVector3, mDesiredCamVelocity, ZREFL_RECORD(ZCVector3), 0x0)       \
  X(Member, ZCVector3, mInputDirection, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, ZCVector3, mInputRotation, ZREFL_RECORD(ZCVector3), 0x0)            \
  X(Member, ZEEntity*, mTestMeshEntity, ZREFL_CLASS(ZEEntity), 0x0)             \
  X(Member, ZPInt, mJumpState, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, ZCVector3, mInitialJumpVelocity, ZREFL_RECORD(ZCVector3), 0x0)      \
  X(Member, ZPFloat, mJumpTimer, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mJumpPower, ZREFL_PRIM(Float), 0x0)

class PackageAttackPlayerBrain : public ZOLocalBrain
{
public:
  ZREFL_DECLARE_MEMBERS(PACKAGEATTACKPLAYERBRAIN_MEMBERS)

  PackageAttackPlayerBrain() : mTestMeshEntity(nullptr) {}
  ~PackageAttackPlayerBrain() override { ZFFreePrototypeEars(this); }

  void Delete() override;
  void CreateEars() override;
  // The mode's per-frame control: walking in the plane x = 0.
  void UpdateAvatarNetStats() override;
  // The mode's camera: from the side, and the ears on the character.
  void Tick() override;
  void OnSpawned() override;
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;

  // The character this brain steers, or null (none, or of another class).
  PackageAttackPlayerEntity* GetCharacter();

  ZREFL_REFLECTED_CLASS(PackageAttackPlayerBrain)
};
