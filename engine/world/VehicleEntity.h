// The four-wheeled car: an entity whose main donk is a skinned mesh donk with bone physics gets one
// wheel shape per wheel on the donk's first (chassis) actor, a motor with a torque curve and a
// gearbox, steering about a turn centre, and per-tick motor and brake torques. It runs only with
// the physics runtime. The description records are edited as members of the entity; the run-time
// records live while the vehicle exists and are owned by it (the entity's Delete releases them).
//
// Every vehicle tick publishes its speed and engine speed for the HUD meters.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Interpolator.h"
#include "foundation/object/Reflection.h"

// Published by every vehicle tick (miles per hour of wheel 1, engine revolutions per minute);
// the HUD meters read them and hold no reference to a vehicle.
extern float gVehicleSpeedMPH;
extern float gVehicleRPM;

// Bits of a wheel's mWheelFlags. 0x100 and 0x200 are kept in the wheel record, not interpreted.
enum EVehicleWheelFlags : uint32
{
  WF_STEERABLE_INPUT = 0x1,  // steered from the steering state around the turn centre
  WF_STEERABLE_AUTO = 0x2,   // steers itself into the direction its contact point moves
  WF_HANDBRAKED = 0x4,       // locked by the handbrake
  WF_DRIVEN = 0x8,           // receives motor torque
};

class VehicleEntity;
struct Vehicle;
struct VehicleDesc;

#define VEHICLEWHEELDESC_MEMBERS(X)                                                  \
  X(Member, ZCVector3, mPosition, ZREFL_RECORD(ZCVector3), 0x0)                      \
  X(Member, ZCVector3, mRelativePosition, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, float, mWheelRadius, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, float, mWheelWidth, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mWheelSuspension, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, float, mSpringRestitution, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, float, mSpringDamping, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, float, mSpringBias, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mMaxBrakeForce, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, float, mLateralAsymptoteSlip, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, float, mLateralAsymptoteValue, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, float, mLateralExtremumSlip, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, float, mLateralExtremumValue, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, float, mFrictionToSide, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mLongitudalAsymptoteSlip, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, float, mLongitudalAsymptoteValue, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mLongitudalExtremumSlip, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, float, mLongitudalExtremumValue, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, float, mFrictionToFront, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, int32, mWheelApproximation, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, uint32, mWheelFlags, ZREFL_PRIM(UInt), 0x0)                              \
  X(Member, ZCEulerRot, mAdjustWheelToBodyRotation, ZREFL_RECORD(ZCEulerRot), 0x0)   \
  X(Member, void*, userData, ZREFL_PRIM(PtrMirror), 0x1)

// One wheel: mPosition in the body's frame, mRelativePosition the visible wheel's offset from the
// shape, the suspension (travel, spring, damper, bias) and both tire functions.
struct VehicleWheelDesc
{
  ZREFL_DECLARE_MEMBERS(VEHICLEWHEELDESC_MEMBERS)

  VehicleWheelDesc();
  // Logs the first fault (one line) and answers false.
  bool IsValid() const;

  ZREFL_REFLECTED_RECORD(VehicleWheelDesc)
};

// mTorqueCurve: engine revolutions per minute to torque.
#define VEHICLEMOTORDESC_MEMBERS(X)                                                      \
  X(Member, ZCFloatInterpolator, mTorqueCurve, ZREFL_RECORD(ZCFloatInterpolator), 0x0)   \
  X(Member, float, mMaxRpmToGearUp, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mMinRpmToGearDown, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, float, mMaxRpm, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, float, mMinRpm, ZREFL_PRIM(Float), 0x0)

struct VehicleMotorDesc
{
  ZREFL_DECLARE_MEMBERS(VEHICLEMOTORDESC_MEMBERS)

  VehicleMotorDesc();
  bool IsValid() const;

  ZREFL_REFLECTED_RECORD(VehicleMotorDesc)
};

// mBackwardGearRatio is negative.
#define VEHICLEGEARDESC_MEMBERS(X)                                          \
  X(Member, int32, mNbForwardGears, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZUArray<float>, mForwardGearRatios, ZREFL_PRIM(Float), 0x0)     \
  X(Member, float, mBackwardGearRatio, ZREFL_PRIM(Float), 0x0)              \
  X(Member, int32, mIsAutoTransmission, ZREFL_PRIM(Int), 0x0)

struct VehicleGearDesc
{
  ZREFL_DECLARE_MEMBERS(VEHICLEGEARDESC_MEMBERS)

  VehicleGearDesc();
  bool IsValid() const;

  ZREFL_REFLECTED_RECORD(VehicleGearDesc)
};

// The working description CreateVehicle builds points at the entity's own motor, gear and wheel
// descriptions; those pointers are never stored. Velocities in miles per hour, the steering angle
// in degrees.
#define VEHICLEDESC_MEMBERS(X)                                                         \
  X(Member, ZUArray<VehicleWheelDesc*>, mCarWheels, ZREFL_PRIM(PtrMirror), 0x1)        \
  X(Member, ZUArray<VehicleDesc*>, mChildren, ZREFL_PRIM(PtrMirror), 0x1)       \
  X(Member, VehicleMotorDesc*, mMotorDesc, ZREFL_PRIM(PtrMirror), 0x1)                 \
  X(Member, VehicleGearDesc*, mGearDesc, ZREFL_PRIM(PtrMirror), 0x1)                   \
  X(Member, ZCVector3, mPosition, ZREFL_RECORD(ZCVector3), 0x0)                        \
  X(Member, float, mMass, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, float, mMotorForce, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, float, mTransmissionEfficiency, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, float, mDifferentialRatio, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZCVector3, mSteeringTurnPoint, ZREFL_RECORD(ZCVector3), 0x0)               \
  X(Member, ZCVector3, mSteeringSteerPoint, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, float, mSteeringMaxAngle, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZCVector3, mCenterOfMass, ZREFL_RECORD(ZCVector3), 0x0)                    \
  X(Member, float, mDigitalSteeringDelta, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mSteeringCurvePointVelocity, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mSteeringCurvePointScalar, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, float, mMaxVelocity, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, float, mCameraDistance, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, ZCEulerRot, mAdjustBodyToWorldRotation, ZREFL_RECORD(ZCEulerRot), 0x0)     \
  X(Member, void*, userData, ZREFL_PRIM(PtrMirror), 0x1)

struct VehicleDesc
{
  ZREFL_DECLARE_MEMBERS(VEHICLEDESC_MEMBERS)

  VehicleDesc();
  // Every wheel description valid, the mass not negative.
  bool IsValid() const;

  ZREFL_REFLECTED_RECORD(VehicleDesc)
};

// mActor: the body actor; mWheelShape: the runtime's wheel; mCurrentAxleAngle (radians) turns the
// visible wheel.
#define VEHICLEWHEEL_MEMBERS(X)                                    \
  X(Member, uint32, mWheelFlags, ZREFL_PRIM(UInt), 0x0)            \
  X(Member, void*, mActor, ZREFL_PRIM(PtrMirror), 0x1)             \
  X(Member, void*, mWheelShape, ZREFL_PRIM(PtrMirror), 0x1)        \
  X(Member, float, mCurrentAxleAngle, ZREFL_PRIM(Float), 0x0)      \
  X(Member, float, mMaxBrakeForce, ZREFL_PRIM(Float), 0x0)         \
  X(Member, void*, userData, ZREFL_PRIM(PtrMirror), 0x1)

struct VehicleWheel
{
  ZREFL_DECLARE_MEMBERS(VEHICLEWHEEL_MEMBERS)

  VehicleWheel();

  ZREFL_REFLECTED_RECORD(VehicleWheel)
};

// mMaxTorque and mMaxTorquePos are kept for data; the vehicle does not read them.
#define VEHICLEMOTOR_MEMBERS(X)                                                          \
  X(Member, ZCFloatInterpolator, mTorqueCurve, ZREFL_RECORD(ZCFloatInterpolator), 0x0)   \
  X(Member, float, mRpm, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, float, mMaxTorque, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, float, mMaxTorquePos, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, float, mMaxRpmToGearUp, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mMinRpmToGearDown, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, float, mMaxRpm, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, float, mMinRpm, ZREFL_PRIM(Float), 0x0)

struct VehicleMotor
{
  ZREFL_DECLARE_MEMBERS(VEHICLEMOTOR_MEMBERS)

  VehicleMotor();

  ZREFL_REFLECTED_RECORD(VehicleMotor)
};

// mCurGear: -1 reverse, 0 neutral, 1 .. mNbForwardGears forward.
#define VEHICLEGEARS_MEMBERS(X)                                            \
  X(Member, int32, mNbForwardGears, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, ZUArray<float>, mForwardGearRatios, ZREFL_PRIM(Float), 0x0)    \
  X(Member, float, mBackwardGearRatio, ZREFL_PRIM(Float), 0x0)             \
  X(Member, int32, mCurGear, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, int32, mIsAutoTrans, ZREFL_PRIM(Int), 0x0)

struct VehicleGears
{
  ZREFL_DECLARE_MEMBERS(VEHICLEGEARS_MEMBERS)

  VehicleGears();
  // The forward ratio of the gear, the backward ratio in reverse, 0 in neutral (and for a gear
  // beyond the ratios).
  float GetCurrentRatio() const;

  ZREFL_REFLECTED_RECORD(VehicleGears)
};

#define VEHICLE_MEMBERS(X)                                                            \
  X(Member, ZUArray<VehicleWheel*>, mWheels, ZREFL_PRIM(PtrMirror), 0x1)              \
  X(Member, ZUArray<Vehicle*>, mChildren, ZREFL_PRIM(PtrMirror), 0x1)                 \
  X(Member, void*, mBodyActor, ZREFL_PRIM(PtrMirror), 0x1)                            \
  X(Member, void*, mScene, ZREFL_PRIM(PtrMirror), 0x1)                                \
  X(Member, void*, mCarMaterial, ZREFL_PRIM(PtrMirror), 0x1)                          \
  X(Member, void*, mMostTouchedActor, ZREFL_PRIM(PtrMirror), 0x1)                     \
  X(Member, VehicleMotor*, mVehicleMotor, ZREFL_PRIM(PtrMirror), 0x1)                 \
  X(Member, VehicleGears*, mVehicleGears, ZREFL_PRIM(PtrMirror), 0x1)                 \
  X(Member, float, mSteeringWheelState, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, float, mAccelerationPedal, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, float, mBrakePedal, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, int32, mBrakePedalChanged, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mHandBrake, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, float, mAcceleration, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZCVector3, mSteeringTurnPoint, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, ZCVector3, mSteeringSteerPoint, ZREFL_RECORD(ZCVector3), 0x0)             \
  X(Member, float, mSteeringMaxAngleRad, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mMotorForce, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, float, mTransmissionEfficiency, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, float, mDifferentialRatio, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, float, mDigitalSteeringDelta, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZCVector3, mLocalVelocity, ZREFL_RECORD(ZCVector3), 0x0)                  \
  X(Member, int32, mBraking, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, int32, mReleaseBraking, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, float, mMaxVelocity, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mCameraDistance, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZUArray<ZCVector3>, mTrailBuffer, ZREFL_RECORD(ZCVector3), 0x1)           \
  X(Member, int32, mNextTrailSlot, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, float, mLastTrailTime, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, VehicleEntity*, mOwner, ZREFL_PRIM(PtrMirror), 0x1)                       \
  X(Member, void*, userData, ZREFL_PRIM(PtrMirror), 0x1)                              \
  X(Member, float, mAdjustedSteeringDelta, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, float, mAdjustedSteeringMaxAngleRad, ZREFL_PRIM(Float), 0x0)

// The ring of wheel positions the vehicle leaves behind, and how often it writes one.
constexpr int32 kVehicleTrailSlots = 1200;
constexpr float kVehicleTrailInterval = 0.025f;

struct Vehicle
{
  ZREFL_DECLARE_MEMBERS(VEHICLE_MEMBERS)

  Vehicle();

  // Null (logged) for an invalid description, without a body actor, or when a part fails; what
  // was made then is released.
  static Vehicle* Create(void* inScene, const VehicleDesc& inDesc, VehicleEntity* inOwner);
  // Releases the children, wheels, motor, gearbox and car material, and frees the record. The
  // body actor and the wheel shapes on it belong to the donk.
  static void Release(Vehicle* inVehicle);

  // Steering s, throttle t, handbrake h (the frame time from the clock).
  void Control(float inSteering, float inThrottle, int32 inHandBrake);
  void Update(float inDeltaTime);
  // The average of |axle speed| in revolutions per minute over the driven wheels; 0 without one.
  float GetDrivenWheelRPM() const;
  // Shifts an automatic gearbox, then answers (and stores in the motor) the engine speed for the
  // wheel speed. Without a motor: ratio x differential x wheel speed, nothing stored.
  float MotorStep(float inWheelRPM);
  // The torque the motor gives at the pedal; 0 when the torque curve cannot be evaluated.
  float DriveTorque(float inWheelRPM);
  // The ratio of the current gear, 1 without a gearbox.
  float GetGearRatio() const;
  // The speed-dependent steering: the factor on the largest steering angle, and how fast the
  // steering state follows its input, at a speed in miles per hour.
  static float SteeringAngleFactor(float inMPH, float inCurvePointVelocity, float inCurvePointScalar);
  static float SteeringDelta(float inMPH, float inDigitalSteeringDelta);

  ZREFL_REFLECTED_RECORD(Vehicle)
};

#define VEHICLEENTITY_MEMBERS(X)                                                        \
  X(Member, ZCVector3, mFacingAxis, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZCVector3, mUpAxis, ZREFL_RECORD(ZCVector3), 0x0)                           \
  X(Member, ZCVector3, mDesiredWorldFacingAxis, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, ZCVector3, mDesiredWorldUpAxis, ZREFL_RECORD(ZCVector3), 0x0)               \
  X(Member, Vehicle*, mVehicle, ZREFL_PRIM(PtrMirror), 0x1)                             \
  X(Member, VehicleDesc, mVehicleDesc, ZREFL_RECORD(VehicleDesc), 0x0)                  \
  X(Member, VehicleWheelDesc[4], mVehicleWheelDesc, ZREFL_RECORD(VehicleWheelDesc), 0x0) \
  X(Member, VehicleMotorDesc, mVehicleMotorDesc, ZREFL_RECORD(VehicleMotorDesc), 0x0)   \
  X(Member, VehicleGearDesc, mVehicleGearDesc, ZREFL_RECORD(VehicleGearDesc), 0x0)      \
  X(Member, int32, mIsHandbrakeOn, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, float, mDriveAmount, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, float, mStrafeAmount, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, void*, mWorldJoint, ZREFL_PRIM(PtrMirror), 0x1)                             \
  X(Member, float, mMPHFromWheels, ZREFL_PRIM(Float), 0x0)

// Wheels 0 and 1 are the front wheels, 2 and 3 the rear ones. mDriveAmount is the throttle and
// mStrafeAmount the steering input, both -1 to 1.
class VehicleEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(VEHICLEENTITY_MEMBERS)

  VehicleEntity();

  // Releases the vehicle and its car material: nothing else would once the entity is gone.
  void Delete() override;
  void OnMemberVarChanged(const ZChar* inPath) override;
  void Tick() override;

  virtual void CreateVehicle(const ZCVector3& inPosition, int32 inFrontWheelDrive, int32 inRearWheelDrive,
                             int32 inIsAutomatic, int32 inKeepFlags);
  virtual void SetGlobalPose(ZCMatrix inRotation, ZCVector3 inPosition);
  // Manual gearbox only.
  virtual void GearDown();
  virtual void GearUp();
  virtual void HandbrakeOn();
  virtual void HandbrakeOff();
  // The new automatic flag (0 without a gearbox).
  virtual int32 ToggleTransmission();
  virtual void ReleaseHandbrake();
  virtual void VehicleUnused0() {}
  virtual void VehicleUnused1() {}
  virtual void VehicleUnused2() {}
  virtual void VehicleUnused3() {}
  // The world transform of wheel inWheel's visible mesh; advances the wheel's axle angle by the
  // frame. Identity without a vehicle or that wheel.
  virtual ZCMatrix& GetWheelPose(ZCMatrix& outPose, int32 inWheel);

  // The vehicle and its children, released; mVehicle null.
  void ReleaseVehicle();

  ZREFL_REFLECTED_CLASS(VehicleEntity)
};
