// Klonk: a player made of rigid physics parts held by six-degree-of-freedom joints: a ball that
// rolls under torques, a skirt riding on it that a drive to the world keeps upright and turned
// to the look, a core on a springy spine, a head on a springy neck and two free arms. The brain
// builds the body when its avatar respawns, rolls the ball, hops, throws physics objects and
// views the body from behind.
//
// A single-machine mode: the body is built and steered where the brain runs (the authority).
// Without the physics runtime the parts are spawned without joints or drives.
#pragma once

#include "engine/world/Entities.h"
#include "velmora/prototypes/PrototypeModes.h"

ZREFL_DECLARE_PROTOTYPE_INTERFACE(KlonkAvatarLogicInterface)

#define KLONKAVATARLOGICPROXY_MEMBERS(X) X(Interface, KlonkAvatarLogicInterface, 0x1)

class KlonkAvatarLogicProxy : public ZOAvatarLogicProxy, public KlonkAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKAVATARLOGICPROXY_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  ZREFL_REFLECTED_CLASS(KlonkAvatarLogicProxy)
};

// mWorldJoint is the runtime's joint handle (null when the part is not held to the world).
#define KLONKPART_MEMBERS(X)                                                        \
  X(Member, ZCVector3, mFacingAxis, ZREFL_RECORD(ZCVector3), 0x0)                   \
  X(Member, ZCVector3, mUpAxis, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZCVector3, mDesiredWorldFacingAxis, ZREFL_RECORD(ZCVector3), 0x0)       \
  X(Member, ZCVector3, mDesiredWorldUpAxis, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, void*, mWorldJoint, ZREFL_PRIM(PtrMirror), 0x1)

class KlonkPart : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKPART_MEMBERS)

  KlonkPart() : mWorldJoint(nullptr) {}
  ~KlonkPart() override;

  // With a world joint: its drive turned so the part faces mDesiredWorldFacingAxis with its up
  // along mDesiredWorldUpAxis (a degenerate pair is logged once and changes nothing); then the
  // entity tick.
  void Tick() override;

  ZREFL_REFLECTED_CLASS(KlonkPart)
};

#define KLONKPART_NO_MEMBERS(X)

class KlonkSkirt : public KlonkPart
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKPART_NO_MEMBERS)
  ZREFL_REFLECTED_CLASS(KlonkSkirt)
};

class KlonkCore : public KlonkPart
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKPART_NO_MEMBERS)
  ZREFL_REFLECTED_CLASS(KlonkCore)
};

#define KLONKBALL_MEMBERS(X)                                  \
  X(Member, ZPFloat, mDriveAmount, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mStrafeAmount, ZREFL_PRIM(Float), 0x0)

class KlonkBall : public KlonkPart
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKBALL_MEMBERS)

  // A torque impulse of 5000 x (strafe x F + drive x -(F x Z)) while driven (F the desired
  // facing; not scaled by the frame time), then the part's tick.
  void Tick() override;

  static constexpr float kRollTorque = 5000.0f;

  ZREFL_REFLECTED_CLASS(KlonkBall)
};

#define KLONKHEAD_MEMBERS(X) X(Member, void*, mNeckJoint, ZREFL_PRIM(PtrMirror), 0x1)

class KlonkHead : public KlonkPart
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKHEAD_MEMBERS)
  KlonkHead() : mNeckJoint(nullptr) {}
  ZREFL_REFLECTED_CLASS(KlonkHead)
};

#define KLONKARM_MEMBERS(X) X(Member, void*, mArmJoint, ZREFL_PRIM(PtrMirror), 0x1)

class KlonkArm : public KlonkPart
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKARM_MEMBERS)
  KlonkArm() : mArmJoint(nullptr) {}
  ZREFL_REFLECTED_CLASS(KlonkArm)
};

#define KLONKTESTGAMELOGIC_MEMBERS(X)

class KlonkTestGameLogic : public ZOGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKTESTGAMELOGIC_MEMBERS)
  // The base start, then every avatar respawned in list order (authority only).
  void StartGame() override;
  ZOAvatar* SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam) override;
  ZREFL_REFLECTED_CLASS(KlonkTestGameLogic)
};

#define KLONKAVATARLOGIC_MEMBERS(X) X(Interface, KlonkAvatarLogicInterface, 0x1)

class KlonkAvatarLogic : public ZOAvatarLogic, public KlonkAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKAVATARLOGIC_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  // The avatar's brain builds the body (Klonk, Commando); another brain builds nothing (logged
  // once).
  void SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation);
  ZREFL_REFLECTED_CLASS(KlonkAvatarLogic)
};

// The part members hold the parts' templates in data and the spawned parts once built.
#define KLONKPLAYERBRAIN_MEMBERS(X)                                 \
  X(Member, KlonkPart*, mBall, ZREFL_CLASS(KlonkPart), 0x0)         \
  X(Member, KlonkPart*, mSkirt, ZREFL_CLASS(KlonkPart), 0x0)        \
  X(Member, KlonkPart*, mCore, ZREFL_CLASS(KlonkPart), 0x0)         \
  X(Member, KlonkPart*, mHead, ZREFL_CLASS(KlonkPart), 0x0)         \
  X(Member, KlonkPart*, mLeftArm, ZREFL_CLASS(KlonkPart), 0x0)      \
  X(Member, KlonkPart*, mRightArm, ZREFL_CLASS(KlonkPart), 0x0)     \
  X(Member, ZCVector2, mRightStick, ZREFL_RECORD(ZCVector2), 0x0)

class KlonkPlayerBrain : public ZOLocalBrain
{
public:
  ZREFL_DECLARE_MEMBERS(KLONKPLAYERBRAIN_MEMBERS)

  KlonkPlayerBrain()
      : mBall(nullptr), mSkirt(nullptr), mCore(nullptr), mHead(nullptr), mLeftArm(nullptr), mRightArm(nullptr)
  {
  }
  ~KlonkPlayerBrain() override { ZFFreePrototypeEars(this); }

  // Frees the ears, then the base.
  void Delete() override;
  void CreateEars() override;
  // The mode's per-frame control: the ball and skirt face the look, the right stick turns the
  // look; then the base.
  void UpdateAvatarNetStats() override;
  // The mode's camera: 3 behind the main entity along the look, 1 up.
  void Tick() override;
  void OnSpawned() override;
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;

  // Spawns the six parts from their templates, joins them and sets the drives; the ball becomes
  // the avatar's main entity. Each part member must hold a template (asserted in order); a body
  // already built stays as it is (logged once).
  void BuildBody(const ZCVector3& inLocation, const ZCEulerRot& inRotation);

  // A physics object spawned 1.5 ahead of the skirt and pushed along that way.
  void Throw();

  // The spawned ball and skirt, or null (not built yet).
  KlonkBall* GetBall() const;
  KlonkPart* GetSkirt() const;

  ZREFL_REFLECTED_CLASS(KlonkPlayerBrain)
};

// The physics actor of an entity's main donk, or null.
void* ZFKlonkActorOf(ZEEntity* inEntity);
