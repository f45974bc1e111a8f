// Jeep: the player walks a test character to a wheeled vehicle, gets in, drives it with one of
// three cameras (bonnet, chase that keeps clear of walls, plain chase) and gets out again.
//
// The brain holds every rule. The vehicle's chassis is the first physics actor of its main donk:
// points on the vehicle are given in the chassis frame and turned by the chassis' orientation.
// A vehicle without a chassis actor is not driven by these rules: the steps that would read it
// do nothing. The walker faces the way it walks (its X axis); the route steering and the facing
// test at the door use that axis.
//
// Like the other prototype modes, the brain runs its per-frame control in the engine's
// UpdateAvatarNetStats slot and places the camera in the engine's Tick slot.
#pragma once

#include "engine/world/VehicleEntity.h"
#include "velmora/prototypes/PrototypeModes.h"
#include "velmora/prototypes/Vorp.h"

ZREFL_DECLARE_PROTOTYPE_INTERFACE(JeepAvatarLogicInterface)

#define JEEPAVATARLOGICPROXY_MEMBERS(X) X(Interface, JeepAvatarLogicInterface, 0x1)

class JeepAvatarLogicProxy : public ZOAvatarLogicProxy, public JeepAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(JEEPAVATARLOGICPROXY_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  ZREFL_REFLECTED_CLASS(JeepAvatarLogicProxy)
};

#define JEEPTESTGAMELOGIC_MEMBERS(X)

class JeepTestGameLogic : public ZOGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(JEEPTESTGAMELOGIC_MEMBERS)
  // The base start, then every avatar respawned in list order (authority only).
  void StartGame() override;
  ZOAvatar* SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam) override
  {
    return ZOGameLogic::SpawnAvatar(inIsAI, inCreateLocalBrain, inTeam);
  }
  ZREFL_REFLECTED_CLASS(JeepTestGameLogic)
};

#define JEEPAVATARLOGIC_MEMBERS(X) X(Interface, JeepAvatarLogicInterface, 0x1)

class JeepAvatarLogic : public ZOAvatarLogic, public JeepAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(JEEPAVATARLOGIC_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  // BuildBody of the avatar's brain, which must be a local Jeep brain (anything else: nothing,
  // logged once); the main entity then goes to the clients.
  void SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation) override;
  ZREFL_REFLECTED_CLASS(JeepAvatarLogic)
};

#define JEEPPLAYERBRAIN_MEMBERS(X)                                                     \
  X(Member, ZEEntity*, mBody, ZREFL_CLASS(ZEEntity), 0x0)                              \
  X(Member, ZCVector2, mRightStick, ZREFL_RECORD(ZCVector2), 0x0)                      \
  X(Member, ZPInt, mCameraMode, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, ZCVector3, mDesiredCamVelocity, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, ZCVector3, mInputDirection, ZREFL_RECORD(ZCVector3), 0x0)                  \
  X(Member, ZCVector3, mHeading, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZCVector3, mInputRotation, ZREFL_RECORD(ZCVector3), 0x0)                   \
  X(Member, VehicleEntity*, mJeepEntity, ZREFL_CLASS(VehicleEntity), 0x0)              \
  X(Member, PlayerPackageMan*, mPackageMan, ZREFL_CLASS(PlayerPackageMan), 0x0)        \
  X(Member, ZPBool, mIsDriving, ZREFL_PRIM(Bool), 0x0)                                 \
  X(Member, ZPBool, mIsRunningTo, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, ZUArray<ZCVector3>, mRoutePoint, ZREFL_RECORD(ZCVector3), 0x0)             \
  X(Member, ZPFloat, mRotationSpeed, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZCVector3, mOldVelocity, ZREFL_RECORD(ZCVector3), 0x0)

class JeepPlayerBrain : public ZOLocalBrain
{
public:
  ZREFL_DECLARE_MEMBERS(JEEPPLAYERBRAIN_MEMBERS)

  JeepPlayerBrain() : mBody(nullptr), mJeepEntity(nullptr), mPackageMan(nullptr) {}

  // This brain keeps no ears: both only run the base.
  void Delete() override { ZOLocalBrain::Delete(); }
  void CreateEars() override { ZOLocalBrain::CreateEars(); }
  // The mode's per-frame control: driving or walking.
  void UpdateAvatarNetStats() override;
  // The mode's camera.
  void Tick() override;
  void OnSpawned() override;
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;

  // The vehicle from mBody (a template) at the place, and the walker beside it; the player
  // starts on foot. Without the walker template the player starts, and stays, in the vehicle.
  virtual void BuildBody(const ZCVector3& inLocation, const ZCEulerRot& inRotation);

  void EnterVehicle();
  void ExitVehicle();
  // The go-to-the-vehicle control: cancels a run, or plans the route to the door.
  void GoToVehicle();

  // The chassis actor, or null (no vehicle, no skinned main donk, or no actor).
  void* GetChassisActor() const;
  // The vehicle's location + inOffset turned by the chassis orientation (needs the chassis).
  ZCVector3 VehiclePoint(void* inChassis, const ZCVector3& inOffset) const;

  // Camera mode 1 on the vehicle: from the chase distance 10, the camera comes in by 0.02 while
  // above 3 and then tilts up in steps of 10 angle units until the segment from above the
  // vehicle to the eye is clear or the extra pitch reaches -16384.
  struct ChaseView
  {
    ZCEulerRot mRotation;
    ZCVector3 mEye;
    float mDistance;
    int32 mExtraPitch;
    int32 mSegmentTests;
  };
  ChaseView ClearChaseView() const;

  // The door, in the chassis frame.
  static const ZCVector3 kDoor;

  ZREFL_REFLECTED_CLASS(JeepPlayerBrain)

private:
  void DriveTick();
  void WalkTick();
  void DriveCamera();
  void WalkCamera();
  // The right stick turns the look: stick / 100 x frame time, truncated.
  void StickLook();
  void ShowVehicleHUD(bool inShow);
  // The walker's skinned main donk's animation network, or null.
  class ZO3DAnimNetwork* WalkerNetwork() const;
};

