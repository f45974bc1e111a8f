// Vorp: coloured bubbles in the vertical y-z plane, and a walking test character on the same
// class. A free bubble flies, bounces off the walls of the play area (y within 21, z within 12)
// and off other free bubbles, and sticks to the first stuck bubble it touches (centres at most
// 2 apart), attaching to that cluster's root; three or more touching of one colour pop together,
// and bubbles then cut off from the root fall away. PlayerPackageMan walks by its desired
// velocity and turn rates, steered by VorpPlayerBrain like a third-person character; without a
// character the brain is a free camera that fires cannon balls.
//
// Like every prototype mode it runs where it runs: a client neither runs the bubble rules nor
// steers a character of another class than it expects.
#pragma once

#include "engine/world/Entities.h"
#include "velmora/prototypes/PrototypeModes.h"

#define VORP_MEMBERS(X)                                 \
  X(Member, ZPBool, mIsFreeMoving, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPFloat, mXRotRate, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mYRotRate, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPInt, mVorpColorIndex, ZREFL_PRIM(Int), 0x0)

class Vorp : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(VORP_MEMBERS)

  // Flies (unattached: spin about X, move with a sweep), bounces and sticks (free and moving),
  // then the entity tick.
  void Tick() override;
  void OnDestroyed() override { ZEEntity::OnDestroyed(); }

  // The pop step at inLocation for the cluster of root inRoot: same-coloured stuck groups of
  // three or more near the location are destroyed, then the root's children no longer joined
  // to it (chains within squared distance 5.5) are detached to fall away within 0.2 s.
  static void Pop(const ZCVector3& inLocation, Vorp* inRoot);

  // The play area and the touch distance.
  static constexpr float kWallY = 21.0f;
  static constexpr float kWallZ = 12.0f;

  ZREFL_REFLECTED_CLASS(Vorp)
};

#define PLAYERPACKAGEMAN_MEMBERS(X)                     \
  X(Member, ZPFloat, mLandSpeed, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mFootAcceleration, ZREFL_PRIM(Float), 0x0)

class PlayerPackageMan : public Vorp
{
public:
  ZREFL_DECLARE_MEMBERS(PLAYERPACKAGEMAN_MEMBERS)

  // Velocity from the desired velocity, pitch and yaw rates from mYRotRate and mXRotRate
  // (truncated), then the entity tick; no bubble rule.
  void Tick() override;

  ZREFL_REFLECTED_CLASS(PlayerPackageMan)
};

// One frame of walking input on the character: inInputDirection (x sideways, y forward) snapped
// onto an axis when close to one, at most length 1, times the top speed and turned by the
// character's rotation, is the target its desired velocity moves toward, by at most the foot
// acceleration x the frame time (z untouched).
void ZFWalkPackageMan(PlayerPackageMan* ioCharacter, const ZCVector3& inInputDirection);
// Its two halves: the walking input (x sideways, y forward) as a direction in the character's
// frame (x forward, y left), snapped and at most length 1; and the desired velocity moved toward
// a target by at most the acceleration x the frame time, its z untouched.
ZCVector3 ZFSnapWalkInput(const ZCVector3& inInputDirection);
void ZFStepDesiredVelocity(ZEEntity* ioEntity, const ZCVector3& inTarget, float inFootAcceleration);

// An empty placeholder; it takes no part in play.
#define VORPGAMELOGIC_MEMBERS(X)

class VorpGameLogic : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(VORPGAMELOGIC_MEMBERS)
  virtual void DoNothing() {}
  ZREFL_REFLECTED_CLASS(VorpGameLogic)
};

#define VORPPLAYERBRAIN_MEMBERS(X)                                         \
  X(Member, ZCVector3, mDesiredCamVelocity, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mInputDirection, ZREFL_RECORD(ZCVector3), 0x0)     \
  X(Member, ZCVector3, mInputRotation, ZREFL_RECORD(ZCVector3), 0x0)      \
  X(Member, ZEEntity*, mTestMeshEntity, ZREFL_CLASS(ZEEntity), 0x0)

class VorpPlayerBrain : public ZOLocalBrain
{
public:
  ZREFL_DECLARE_MEMBERS(VORPPLAYERBRAIN_MEMBERS)

  VorpPlayerBrain() : mTestMeshEntity(nullptr) {}
  ~VorpPlayerBrain() override { ZFFreePrototypeEars(this); }

  // Frees the ears, then the base.
  void Delete() override;
  void CreateEars() override;
  // The mode's per-frame control: walks the character (only a PlayerPackageMan main entity).
  void UpdateAvatarNetStats() override;
  // The mode's camera: behind the character, or the free camera; the ears follow the look.
  void Tick() override;
  void OnSpawned() override;
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;

  // The character this brain steers, or null (none, or of another class).
  PlayerPackageMan* GetCharacter();
  // A cannon ball from "VovevuVivovod.CannonBallTemplate" 2 below the eye, pushed along the look.
  void FireCannonBall();

  ZREFL_REFLECTED_CLASS(VorpPlayerBrain)
};
