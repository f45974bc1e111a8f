/*
 * Drives wheeled vehicles on top of the physics runtime's wheel shapes. An entity's descriptions
 * are checked and copied into run-time records hung on the first physics actor of its skinned main
 * donk, so that donk needs its actors before a vehicle can be built. Each tick then runs in a
 * fixed order: motor and gear step, driver input, speed-dependent steering values, and last the
 * steer angles and torques handed to the wheel shapes. The drawing side asks for wheel poses
 * separately, and that call also rolls the wheels on. Wheels are matched to their descriptions by
 * index throughout, so both lists must keep the same order.
 */
#include "engine/world/VehicleEntity.h"

#include <cmath>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_RECORD(VehicleWheelDesc, VEHICLEWHEELDESC_MEMBERS)
ZREFL_DEFINE_RECORD(VehicleMotorDesc, VEHICLEMOTORDESC_MEMBERS)
ZREFL_DEFINE_RECORD(VehicleGearDesc, VEHICLEGEARDESC_MEMBERS)
ZREFL_DEFINE_RECORD(VehicleDesc, VEHICLEDESC_MEMBERS)
ZREFL_DEFINE_RECORD(VehicleWheel, VEHICLEWHEEL_MEMBERS)
ZREFL_DEFINE_RECORD(VehicleMotor, VEHICLEMOTOR_MEMBERS)
ZREFL_DEFINE_RECORD(VehicleGears, VEHICLEGEARS_MEMBERS)
ZREFL_DEFINE_RECORD(Vehicle, VEHICLE_MEMBERS)
ZREFL_DEFINE_CLASS(VehicleEntity, VEHICLEENTITY_MEMBERS)

float gVehicleSpeedMPH = 0.0f;
// Both readouts are overwritten by each entity that ticks with a vehicle, so with several vehicles
// they hold the values of the last one.
float gVehicleRPM = 0.0f;

namespace
{
constexpr float kVehicleTwoPi = 6.28318530717958647692f;
constexpr float kVehiclePi = 3.14159265358979323846f;
constexpr float kDegreesToRadians = 0.017453292f;
// 65536 / (2 * pi), for the matrix code's integer angles: a quarter turn of 1.5708 radians becomes
// 16384.
constexpr float kRadiansToUnits = 10430.378f;
// This is miles per metre; the step from seconds to hours is made where it is used, by the two
// factors of 60 in VehicleEntity::Tick.
constexpr float kMetresPerSecondToMPH = 0.0006213712f;
// One unit short of a quarter turn, in 1/65536 of a full turn.
constexpr int32 kWheelQuarterTurn = 16383;

// The one wheel material every vehicle of a scene shares, made with the scene's first wheel. Only
// its index is kept: the scene owns the material and may go (and a new one come) at any time.
void* gVehicleWheelMaterialScene = nullptr;
int32 gVehicleWheelMaterialIndex = 0;

// The record comes from ZFAlloc with placement new, so it must go back through FreeVehicleRecord
// and not through delete.
template <class T>
T* NewVehicleRecord()
{
  return new (ZFAlloc(static_cast<int32>(sizeof(T)), 8)) T();
}

// Runs the destructor by hand before returning the memory, so arrays inside the record are
// released too. Null is accepted, which lets Release free a motor or gearbox that was not made.
template <class T>
void FreeVehicleRecord(T* inRecord)
{
  if (!inRecord)
    return;
  inRecord->~T();
  ZFFree(inRecord);
}

// Projects a world vector on the three body axes. For a pure rotation this equals multiplying by
// the inverse, so the matrix must carry no scale.
ZCVector3 ToBodyFrame(const ZCMatrix& inOrientation, const ZCVector3& inWorld)
{
  return ZCVector3(inOrientation.GetAxis(0).Dot(inWorld), inOrientation.GetAxis(1).Dot(inWorld),
                   inOrientation.GetAxis(2).Dot(inWorld));
}

ZCMatrix AxisRotation(const ZCVector3& inAxis, float inRadians)
{
  ZCMatrix rotation;
  rotation.SetAxisAngleRotation(inAxis, ZFFloatToInt(inRadians * kRadiansToUnits));
  return rotation;
}

// A wheel without a shape counts as airborne.
bool WheelTouches(const VehicleWheel* inWheel)
{
  return inWheel->mWheelShape && ZPhGetWheelContact(inWheel->mWheelShape, nullptr) != nullptr;
}

// The wheel's rotation on the body. The vehicle data describe a wheel that hangs along its -Y and
// rolls along its Z (two near-quarter turns, about x then y); the runtime's wheel hangs along its
// -Z and rolls along its X, so the frame is turned onto the runtime's axes (X to Z, Y to X, Z to
// Y) after the data's two turns.
ZCMatrix WheelLocalPose(const ZCVector3& inPosition)
{
  ZCMatrix aboutX;
  aboutX.SetAxisAngleRotation(ZCVector3(1.0f, 0.0f, 0.0f), kWheelQuarterTurn);
  ZCMatrix aboutY;
  aboutY.SetAxisAngleRotation(ZCVector3(0.0f, 1.0f, 0.0f), kWheelQuarterTurn);
  const ZCMatrix toRuntimeAxes(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
  ZCMatrix pose = aboutX * aboutY * toRuntimeAxes;
  // Elements 3, 7 and 11 hold the translation. They are written after the products so that the
  // rotations do not move the position.
  pose.mElements[3] = inPosition.mX;
  pose.mElements[7] = inPosition.mY;
  pose.mElements[11] = inPosition.mZ;
  return pose;
}

void ApplyWheelSuspension(void* inWheel, const VehicleWheelDesc& inDesc)
{
  ZPhSetWheelSuspension(inWheel, inDesc.mWheelRadius, inDesc.mWheelSuspension, inDesc.mSpringRestitution,
                        inDesc.mSpringDamping, inDesc.mSpringBias);
}

// The order is asymptote before extremum and lateral before longitudinal. All of these are plain
// numbers, so a swapped pair would compile without a word.
void ApplyWheelTires(void* inWheel, const VehicleWheelDesc& inDesc)
{
  ZPhSetWheelTireFunctions(inWheel, inDesc.mLateralAsymptoteSlip, inDesc.mLateralAsymptoteValue,
                           inDesc.mLateralExtremumSlip, inDesc.mLateralExtremumValue, inDesc.mFrictionToSide,
                           inDesc.mLongitudalAsymptoteSlip, inDesc.mLongitudalAsymptoteValue,
                           inDesc.mLongitudalExtremumSlip, inDesc.mLongitudalExtremumValue, inDesc.mFrictionToFront);
}

// A wheel shape on the body from its description; null when the runtime refuses it.
VehicleWheel* CreateWheel(void* inScene, void* inBody, const VehicleWheelDesc& inDesc)
{
  // The first wheel in a new scene makes the material. If that fails, index 0 is used and the
  // scene is still remembered, so the next wheels do not try again.
  if (gVehicleWheelMaterialScene != inScene)
  {
    void* material = ZPhCreateMaterial(inScene, 0.4f, 0.9f, 0.0f, 0);
    gVehicleWheelMaterialIndex = material ? ZPhGetMaterialIndex(material) : 0;
    gVehicleWheelMaterialScene = inScene;
  }
  // Spring values grow with the ratio of suspension plus radius to suspension: travel 0.2 and
  // radius 0.4 give k = 3. The travel must not be 0.
  const float k = (inDesc.mWheelSuspension + inDesc.mWheelRadius) / inDesc.mWheelSuspension;
  void* description = nullptr;
  ZPhSetWheelShapeDescription(&description, WheelLocalPose(inDesc.mPosition),
                              gVehicleWheelMaterialIndex,
                              inDesc.mSpringRestitution * k, inDesc.mSpringDamping * k, inDesc.mSpringBias * k,
                              inDesc.mWheelRadius, inDesc.mWheelSuspension, 0.1f);
  ZPhSetWheelDescriptionTireFunctions(description, inDesc.mLateralAsymptoteSlip, inDesc.mLateralAsymptoteValue,
                                      inDesc.mLateralExtremumSlip, inDesc.mLateralExtremumValue,
                                      inDesc.mFrictionToSide, inDesc.mLongitudalAsymptoteSlip,
                                      inDesc.mLongitudalAsymptoteValue, inDesc.mLongitudalExtremumSlip,
                                      inDesc.mLongitudalExtremumValue, inDesc.mFrictionToFront);
  // The description is needed just for this call and is freed at once, before the result is
  // tested, so a refused shape does not leak it.
  void* shape = ZPhCreateActorShape(inBody, description);
  ZPhFreeWheelShapeDescription(description);
  if (!shape)
    return nullptr;
  VehicleWheel* wheel = NewVehicleRecord<VehicleWheel>();
  wheel->mWheelFlags = inDesc.mWheelFlags;
  wheel->mActor = inBody;
  wheel->mWheelShape = shape;
  wheel->mCurrentAxleAngle = 0.0f;
  wheel->mMaxBrakeForce = inDesc.mMaxBrakeForce;
  wheel->userData = inDesc.userData;
  return wheel;
}

// The body is borrowed from the owner's main donk, not created here. Null when there is no donk,
// when it is not a skinned mesh, or when it has no physics actors yet.
void* BodyActorOf(VehicleEntity* inOwner)
{
  ZOVisibleDonk* donk = inOwner ? inOwner->mMainDonk : nullptr;
  if (!donk || !donk->IsOfClass(ZOSkinnedMeshDonk::sClass))
    return nullptr;
  ZOSkinnedMeshDonk* skinned = static_cast<ZOSkinnedMeshDonk*>(donk);
  return skinned->mPhActors.IsEmpty() ? nullptr : skinned->mPhActors[0];
}
}  // namespace

// ---- Descriptions ----

VehicleWheelDesc::VehicleWheelDesc()
    : mPosition(0.0f, 0.0f, 0.0f), mRelativePosition(0.0f, 0.0f, 0.0f), mWheelRadius(0.0f), mWheelWidth(0.0f),
      mWheelSuspension(0.0f), mSpringRestitution(0.0f), mSpringDamping(0.0f), mSpringBias(0.0f),
      mMaxBrakeForce(0.0f), mLateralAsymptoteSlip(0.0f), mLateralAsymptoteValue(0.0f), mLateralExtremumSlip(0.0f),
      mLateralExtremumValue(0.0f), mFrictionToSide(0.0f), mLongitudalAsymptoteSlip(0.0f),
      mLongitudalAsymptoteValue(0.0f), mLongitudalExtremumSlip(0.0f), mLongitudalExtremumValue(0.0f),
      mFrictionToFront(0.0f), mWheelApproximation(0), mWheelFlags(0), mAdjustWheelToBodyRotation(0, 0, 0),
      userData(nullptr)
{
}

bool VehicleWheelDesc::IsValid() const
{
  // 0 passes, and so does 4 or more; 1 to 3 are refused.
  if (mWheelApproximation != 0 && mWheelApproximation < 4)
  {
    ZFPrintf(gTextWriter, u"Error!!! mWheelApproximation must be either 0 or bigger than 3\n");
    return false;
  }
  // Vehicle::Update tests the input flag first, so with both flags set the automatic steering
  // would be silently ignored.
  if ((mWheelFlags & WF_STEERABLE_AUTO) && (mWheelFlags & WF_STEERABLE_INPUT))
  {
    ZFPrintf(gTextWriter, u"Error!!! WF_STEERABLE_AUTO and WF_STEERABLE_INPUT not permitted at the same time\n");
    return false;
  }
  return true;
}

VehicleMotorDesc::VehicleMotorDesc()
    : mMaxRpmToGearUp(0.0f), mMinRpmToGearDown(0.0f), mMaxRpm(0.0f), mMinRpm(0.0f)
{
}

bool VehicleMotorDesc::IsValid() const
{
  if (mTorqueCurve.mCurveData.IsEmpty())
  {
    ZFPrintf(gTextWriter, u"Error!!! VehicleMotorDesc::isValid(): Empty TorqueCurve\n");
    return false;
  }
  // With crossed limits one rpm would satisfy both shifts in MotorStep: up at 2000, down at 3000
  // and a motor at 2500 would shift up and straight down again. Equal limits pass.
  if (mMaxRpmToGearUp < mMinRpmToGearDown)
  {
    ZFPrintf(gTextWriter,
             u"Error!!! VehicleMotorDesc::isValid(): mMaxRpmToGearUp (%2.3f) is smaller than mMinRpmToGearDown "
             u"(%2.3f)\n",
             double(mMaxRpmToGearUp), double(mMinRpmToGearDown));
    return false;
  }
  return true;
}

VehicleGearDesc::VehicleGearDesc() : mNbForwardGears(0), mBackwardGearRatio(0.0f), mIsAutoTransmission(0)
{
}

bool VehicleGearDesc::IsValid() const
{
  // This check comes first because the loop below indexes the ratios by mNbForwardGears.
  if (mNbForwardGears > mForwardGearRatios.GetLength())
  {
    ZFPrintf(gTextWriter, u"Error!!! VehicleGearDesc::isValid(): mNbForwardGears(%d) is bigger than max (%d)\n",
             mNbForwardGears, mForwardGearRatios.GetLength());
    return false;
  }
  // At least one forward gear is needed, as a new gearbox starts in gear 1.
  if (mNbForwardGears <= 0)
  {
    ZFPrintf(gTextWriter, u"Error!!! VehicleGearDesc::isValid(): mNbForwardGears(%d) smaller or equal 0\n",
             mNbForwardGears);
    return false;
  }
  // The sign of the reverse ratio is what turns the drive torque round in DriveTorque, so a
  // positive one would drive forwards. 0 passes.
  if (mBackwardGearRatio > 0.0f)
  {
    ZFPrintf(gTextWriter,
             u"Error!!! NxVehilceGearDesc::isValid(): mBackwardGearRatio(%2.3f) is bigger than 0, make it negative\n",
             double(mBackwardGearRatio));
    return false;
  }
  for (int32 i = 0; i < mNbForwardGears; ++i)
  {
    if (mForwardGearRatios[i] < 0.0f)
    {
      ZFPrintf(gTextWriter,
               u"Error!!! NxVehilceGearDesc::isValid(): mForwardGearRatios[%d] (%2.3f) has value smaller 0\n", i,
               double(mForwardGearRatios[i]));
      return false;
    }
  }
  return true;
}

VehicleDesc::VehicleDesc()
    : mMotorDesc(nullptr), mGearDesc(nullptr), mPosition(0.0f, 0.0f, 0.0f), mMass(0.0f), mMotorForce(0.0f),
      mTransmissionEfficiency(0.0f), mDifferentialRatio(0.0f), mSteeringTurnPoint(0.0f, 0.0f, 0.0f),
      mSteeringSteerPoint(0.0f, 0.0f, 0.0f), mSteeringMaxAngle(0.0f), mCenterOfMass(0.0f, 0.0f, 0.0f),
      mDigitalSteeringDelta(0.0f), mSteeringCurvePointVelocity(0.0f), mSteeringCurvePointScalar(0.0f),
      mMaxVelocity(0.0f), mCameraDistance(0.0f), mAdjustBodyToWorldRotation(0, 0, 0), userData(nullptr)
{
}

// Covers the wheels and the mass. The motor and gear descriptions are checked by Vehicle::Create
// when it reaches them. An empty wheel list and a mass of 0 both pass.
bool VehicleDesc::IsValid() const
{
  for (const VehicleWheelDesc* wheel : mCarWheels)
  {
    if (!wheel || !wheel->IsValid())
      return false;
  }
  return mMass >= 0.0f;
}

// ---- Run-time records ----

VehicleWheel::VehicleWheel()
    : mWheelFlags(0), mActor(nullptr), mWheelShape(nullptr), mCurrentAxleAngle(0.0f), mMaxBrakeForce(0.0f),
      userData(nullptr)
{
}

VehicleMotor::VehicleMotor()
    : mRpm(0.0f), mMaxTorque(0.0f), mMaxTorquePos(0.0f), mMaxRpmToGearUp(0.0f), mMinRpmToGearDown(0.0f),
      mMaxRpm(0.0f), mMinRpm(0.0f)
{
}

VehicleGears::VehicleGears() : mNbForwardGears(0), mBackwardGearRatio(0.0f), mCurGear(0), mIsAutoTrans(0)
{
}

// Gear -1 is reverse, 0 neutral, and 1 upwards index the ratios from 0: with ratios 3.5 and 2.0,
// gear 2 gives 2.0. Neutral, or a gear beyond the list, gives 0 and so no drive torque.
float VehicleGears::GetCurrentRatio() const
{
  if (mCurGear == -1)
    return mBackwardGearRatio;
  if (mCurGear >= 1 && mForwardGearRatios.IsValidIndex(mCurGear - 1))
    return mForwardGearRatios[mCurGear - 1];
  return 0.0f;
}

Vehicle::Vehicle()
    : mBodyActor(nullptr), mScene(nullptr), mCarMaterial(nullptr), mMostTouchedActor(nullptr),
      mVehicleMotor(nullptr), mVehicleGears(nullptr), mSteeringWheelState(0.0f), mAccelerationPedal(0.0f),
      mBrakePedal(0.0f), mBrakePedalChanged(0), mHandBrake(0), mAcceleration(0.0f),
      mSteeringTurnPoint(0.0f, 0.0f, 0.0f), mSteeringSteerPoint(0.0f, 0.0f, 0.0f), mSteeringMaxAngleRad(0.0f),
      mMotorForce(0.0f), mTransmissionEfficiency(0.0f), mDifferentialRatio(0.0f), mDigitalSteeringDelta(0.0f),
      mLocalVelocity(0.0f, 0.0f, 0.0f), mBraking(0), mReleaseBraking(0), mMaxVelocity(0.0f),
      mCameraDistance(0.0f), mNextTrailSlot(0), mLastTrailTime(0.0f), mOwner(nullptr), userData(nullptr),
      mAdjustedSteeringDelta(0.0f), mAdjustedSteeringMaxAngleRad(0.0f)
{
}

// Builds a vehicle from its description, or returns null after releasing whatever was already
// made. Values are copied out of the description, so it and its wheel list may be locals of the
// caller. The result must be freed with Release.
Vehicle* Vehicle::Create(void* inScene, const VehicleDesc& inDesc, VehicleEntity* inOwner)
{
  if (!inDesc.IsValid())
  {
    ZFPrintf(gTextWriter, u"Vehicle Desc not valid!!\n");
    return nullptr;
  }
  Vehicle* vehicle = NewVehicleRecord<Vehicle>();
  vehicle->mOwner = inOwner;
  vehicle->userData = inDesc.userData;
  vehicle->mScene = inScene;
  // Given to no shape; it lives and goes with the vehicle.
  vehicle->mCarMaterial = ZPhCreateMaterial(inScene, 0.4f, 0.4f, 0.0f, 2);

  vehicle->mBodyActor = BodyActorOf(inOwner);
  if (!vehicle->mBodyActor)
  {
    // Release copes with a half-built vehicle because the constructor nulls the pointers and the
    // wheel list holds finished wheels.
    Release(vehicle);
    return nullptr;
  }
  ZPhSetActorGlobalPosition(vehicle->mBodyActor, inDesc.mPosition.mX, inDesc.mPosition.mY, inDesc.mPosition.mZ);

  if (const VehicleMotorDesc* motorDesc = inDesc.mMotorDesc)
  {
    if (!motorDesc->IsValid())
    {
      Release(vehicle);
      return nullptr;
    }
    VehicleMotor* motor = NewVehicleRecord<VehicleMotor>();
    motor->mTorqueCurve = motorDesc->mTorqueCurve;
    motor->mMaxRpmToGearUp = motorDesc->mMaxRpmToGearUp;
    motor->mMinRpmToGearDown = motorDesc->mMinRpmToGearDown;
    motor->mMaxRpm = motorDesc->mMaxRpm;
    motor->mMinRpm = motorDesc->mMinRpm;
    vehicle->mVehicleMotor = motor;
    // With a motor the torque comes from the curve; the constant force serves DriveTorque for
    // vehicles without one.
    vehicle->mMotorForce = 0.0f;
  }
  else
  {
    vehicle->mMotorForce = inDesc.mMotorForce;
  }

  if (const VehicleGearDesc* gearDesc = inDesc.mGearDesc)
  {
    if (!gearDesc->IsValid())
    {
      ZFPrintf(gTextWriter, u"Vehicle gear-creation failed\n");
      Release(vehicle);
      return nullptr;
    }
    VehicleGears* gears = NewVehicleRecord<VehicleGears>();
    gears->mNbForwardGears = gearDesc->mNbForwardGears;
    gears->mForwardGearRatios = gearDesc->mForwardGearRatios;
    gears->mBackwardGearRatio = gearDesc->mBackwardGearRatio;
    gears->mCurGear = 1;
    gears->mIsAutoTrans = gearDesc->mIsAutoTransmission;
    vehicle->mVehicleGears = gears;
  }

  for (const VehicleWheelDesc* wheelDesc : inDesc.mCarWheels)
  {
    VehicleWheel* wheel = CreateWheel(inScene, vehicle->mBodyActor, *wheelDesc);
    if (!wheel)
    {
      Release(vehicle);
      return nullptr;
    }
    // Wheel i must stay at index i: GetWheelPose and OnMemberVarChanged pair it with
    // mVehicleWheelDesc[i], and the speed is read from wheel 1.
    vehicle->mWheels.Append(wheel);
  }

  vehicle->mDigitalSteeringDelta = inDesc.mDigitalSteeringDelta;
  // The entity's tick calls Control before it computes the first speed-dependent value, so the
  // plain one has to stand in until then.
  vehicle->mAdjustedSteeringDelta = inDesc.mDigitalSteeringDelta;
  vehicle->mSteeringSteerPoint = inDesc.mSteeringSteerPoint;
  vehicle->mSteeringTurnPoint = inDesc.mSteeringTurnPoint;
  vehicle->mSteeringMaxAngleRad = inDesc.mSteeringMaxAngle * kDegreesToRadians;
  vehicle->mTransmissionEfficiency = inDesc.mTransmissionEfficiency;
  vehicle->mDifferentialRatio = inDesc.mDifferentialRatio;
  vehicle->mMaxVelocity = inDesc.mMaxVelocity;
  vehicle->mCameraDistance = inDesc.mCameraDistance;
  ZPhSetActorCMassOffsetLocalPosition(vehicle->mBodyActor, inDesc.mCenterOfMass.mX, inDesc.mCenterOfMass.mY,
                                      inDesc.mCenterOfMass.mZ);
  // Update uses this as a ring buffer of ground points, and its modulo needs a nonzero length.
  vehicle->mTrailBuffer.InsertZeroed(0, kVehicleTrailSlots);
  // With no input this does not wake the body, but it sets the touched actor and local velocity.
  // It reads the wheels, so it has to follow their creation.
  vehicle->Control(0.0f, 0.0f, 0);
  return vehicle;
}

// Frees the children first, then the wheel, motor and gear records, the material and the vehicle
// itself. The body actor is left alone since it belongs to the donk. The caller's pointer dangles
// afterwards and must be cleared, as ReleaseVehicle does.
void Vehicle::Release(Vehicle* inVehicle)
{
  if (!inVehicle)
    return;
  for (Vehicle* child : inVehicle->mChildren)
    Release(child);
  inVehicle->mChildren.Clear();
  for (VehicleWheel* wheel : inVehicle->mWheels)
    FreeVehicleRecord(wheel);
  inVehicle->mWheels.Clear();
  FreeVehicleRecord(inVehicle->mVehicleMotor);
  FreeVehicleRecord(inVehicle->mVehicleGears);
  // A scene that went away took its materials with it.
  if (inVehicle->mCarMaterial && gUseExternalPhysicsEngine && inVehicle->mScene &&
      inVehicle->mScene == ZFGetWorldPhysicsEnvironment())
    ZPhReleaseMaterial(inVehicle->mScene, inVehicle->mCarMaterial);
  inVehicle->mCarMaterial = nullptr;
  FreeVehicleRecord(inVehicle);
}

// Without a gearbox the drive is direct, so the ratio is 1 and not 0.
float Vehicle::GetGearRatio() const
{
  return mVehicleGears ? mVehicleGears->GetCurrentRatio() : 1.0f;
}

// Scales the largest steering angle down with speed: 1 at standstill, falling towards
// inCurvePointScalar. With velocity 30 and scalar 0.2, 30 mph gives (0.368 - 1) * 0.8 + 1 = 0.49.
// The curve velocity must be above 0.
float Vehicle::SteeringAngleFactor(float inMPH, float inCurvePointVelocity, float inCurvePointScalar)
{
  return (std::exp(-inMPH / inCurvePointVelocity) - 1.0f) * (1.0f - inCurvePointScalar) + 1.0f;
}

// The steering rate rises from the digital delta at standstill towards delta + 1 at high speed:
// 0.5 at 100 mph becomes 0.5 + 1 - 0.368 = 1.13.
float Vehicle::SteeringDelta(float inMPH, float inDigitalSteeringDelta)
{
  return inDigitalSteeringDelta + 1.0f - std::exp(-inMPH / 100.0f);
}

float Vehicle::GetDrivenWheelRPM() const
{
  float sum = 0.0f;
  int32 driven = 0;
  for (const VehicleWheel* wheel : mWheels)
  {
    if (!(wheel->mWheelFlags & WF_DRIVEN))
      continue;
    // Radians per second to revolutions per minute: 10 rad/s is about 95.5 rpm. The absolute value
    // keeps wheels turning in opposite directions from cancelling out, so reversing also reads as
    // positive.
    sum += std::fabs(ZPhGetWheelAxleSpeed(wheel->mWheelShape)) / kVehicleTwoPi * 60.0f;
    ++driven;
  }
  // No driven wheel turns nothing: 0 rather than a division by zero.
  return driven > 0 ? sum / static_cast<float>(driven) : 0.0f;
}

// Returns the motor speed that matches the wheel speed, and with a motor also stores it and shifts
// an automatic gearbox. With a motor it runs twice per entity tick, once from VehicleEntity::Tick
// and once through Update, so calling it is not a free query.
float Vehicle::MotorStep(float inWheelRPM)
{
  VehicleMotor* motor = mVehicleMotor;
  if (!motor)
    return GetGearRatio() * mDifferentialRatio * inWheelRPM;
  VehicleGears* gears = mVehicleGears;
  if (gears && gears->mIsAutoTrans)
  {
    // The shift is decided on the rpm stored by the previous call; the new gear then takes effect
    // in the rpm computed below.
    if (motor->mRpm > motor->mMaxRpmToGearUp && gears->mCurGear < gears->mNbForwardGears)
      gears->mCurGear = ZFMin(gears->mCurGear + 1, gears->mNbForwardGears);
    if (motor->mRpm < motor->mMinRpmToGearDown && gears->mCurGear > 1)
      gears->mCurGear -= 1;
  }
  // 500 wheel rpm in a 3.5 gear with a differential of 3 gives 5250. Neutral gives 0 and reverse a
  // negative product, so both settle at mMinRpm.
  const float rpm = ZFMax(motor->mMinRpm, inWheelRPM * GetGearRatio() * mDifferentialRatio);
  motor->mRpm = rpm;
  return rpm;
}

// Total drive torque before it is shared among the wheels. A curve torque of 300 at half pedal,
// gear 3.5, differential 3 and efficiency 0.9 gives 1417.5. The pedal and the gear ratio both
// carry a sign, so either can reverse the drive.
float Vehicle::DriveTorque(float inWheelRPM)
{
  if (!mVehicleMotor)
    return mMotorForce * mAccelerationPedal;
  // Refreshes mRpm, and perhaps the gear, before both are read below.
  MotorStep(inWheelRPM);
  float torque = 0.0f;
  // A curve that cannot be evaluated (empty, or a point of an unknown kind) gives no torque.
  if (!mVehicleMotor->mTorqueCurve.Evaluate(mVehicleMotor->mRpm, torque) || !std::isfinite(torque))
    return 0.0f;
  return torque * mAccelerationPedal * GetGearRatio() * mDifferentialRatio * mTransmissionEfficiency;
}

// Takes the driver's input for this tick: moves the steering state towards it, finds what the car
// stands on, and stores pedal, handbrake and local velocity for Update. It applies no forces
// itself.
void Vehicle::Control(float inSteering, float inThrottle, int32 inHandBrake)
{
  const float dt = gFrameDeltaTime;
  // Without input the body is not woken, so a parked car can go to sleep.
  if (inSteering != 0.0f || inThrottle != 0.0f || inHandBrake != 0)
    ZPhWakeUpActor(mBodyActor, 0.05f);

  float& state = mSteeringWheelState;
  if (inSteering == 0.0f)
  {
    if (std::fabs(state) > 0.0001f)
    {
      // The wheel returns to centre by a fraction of its deflection, 4 percent per tick at 60
      // frames per second: 1.0 becomes 0.96. The factor 60 * dt keeps the rate much the same at
      // other frame rates.
      const float step = std::fabs(state) * 0.04f * 60.0f * dt;
      state += state > 0.0f ? -step : step;
    }
  }
  else if (std::fabs(inSteering - state) > 0.05f)
  {
    // Closes part of the gap to the input: from 0 towards 1 with a delta of 0.5 at 60 frames per
    // second, the state moves by 0.1. Within 0.05 of the input it holds still, which avoids jitter
    // around the target.
    const float step = std::fabs(inSteering - state) * mAdjustedSteeringDelta * 0.2f * 60.0f * dt;
    state += inSteering > state ? step : -step;
  }
  // A long frame can make either step overshoot, so the range is enforced here.
  state = ZFClamp(state, -1.0f, 1.0f);

  // The actor most wheels stand on (the first found on a tie).
  mMostTouchedActor = nullptr;
  int32 best = 0;
  const int32 wheelCount = mWheels.GetLength();
  for (int32 i = 0; i < wheelCount; ++i)
  {
    void* actor = ZPhGetWheelContactActor(mWheels[i]->mWheelShape);
    if (!actor)
      continue;
    int32 count = 0;
    for (int32 j = 0; j < wheelCount; ++j)
    {
      if (ZPhGetWheelContactActor(mWheels[j]->mWheelShape) == actor)
        ++count;
    }
    if (count > best)
    {
      best = count;
      mMostTouchedActor = actor;
    }
  }
  ZCVector3 velocity;
  ZPhGetActorLinearVelocity(mBodyActor, velocity);
  // On a moving body, such as another vehicle, the speed is taken relative to it. Actors that are
  // not dynamic are not asked for a velocity.
  if (mMostTouchedActor && ZPhIsActorDynamic(mMostTouchedActor))
  {
    ZCVector3 under;
    velocity -= ZPhGetActorLinearVelocity(mMostTouchedActor, under);
  }
  ZCMatrix orientation;
  ZPhGetActorGlobalOrientation(mBodyActor, orientation);
  mLocalVelocity = ToBodyFrame(orientation, velocity);

  mHandBrake = inHandBrake;
  mAccelerationPedal = ZFClamp(inThrottle, -1.0f, 1.0f);
  mBrakePedal = 0.0f;
}

// Turns the state left by Control into wheel commands. The first pass steers the wheels, records
// the trail and counts the driven wheels by their state; the second applies torque, since each
// wheel's share depends on the finished counts.
void Vehicle::Update(float inDeltaTime)
{
  // The turn centre: a point on the body's y axis through the turn point.
  bool hasTurnCentre = false;
  float turnCentreY = 0.0f;
  // Near the centre position the tangent goes to 0 and the turn centre to infinity, so the wheels
  // are simply set straight.
  if (std::fabs(mSteeringWheelState) > 0.01f)
  {
    const float angle = mSteeringMaxAngleRad * mSteeringWheelState * mAdjustedSteeringMaxAngleRad;
    // With the steer point at x 1.5, the turn point at x -1.5 and an angle of 0.5 radians, the
    // centre lies at y = 3 / 0.546 = 5.49. Steering the other way puts it at -5.49.
    turnCentreY = (mSteeringSteerPoint.mX - mSteeringTurnPoint.mX) / std::tan(angle);
    hasTurnCentre = true;
  }

  ZCMatrix bodyPose;
  ZPhGetActorGlobalPose(mBodyActor, bodyPose);
  mLastTrailTime += inDeltaTime;
  // Decided once before the loop, so all touching wheels of the same update leave a point, each in
  // its own slot.
  const bool writeTrail = mLastTrailTime > kVehicleTrailInterval;
  if (writeTrail)
    mLastTrailTime = 0.0f;

  int32 handbraked = 0;
  int32 grounded = 0;
  int32 airborne = 0;
  for (VehicleWheel* wheel : mWheels)
  {
    void* shape = wheel->mWheelShape;
    const bool touches = WheelTouches(wheel);
    ZCVector3 local;
    ZPhGetShapeLocalPosition(shape, local);
    if (writeTrail && touches && !mTrailBuffer.IsEmpty())
    {
      ZCMatrix shapePose;
      ZPhGetShapeGlobalPose(shape, shapePose);
      // The bottom of the wheel: its centre moved down the body's z axis by one radius.
      const ZCVector3 lowest = shapePose.GetTranslation() - bodyPose.GetAxis(2) * ZPhGetWheelRadius(shape);
      mTrailBuffer[mNextTrailSlot] = lowest;
      mNextTrailSlot = (mNextTrailSlot + 1) % mTrailBuffer.GetLength();
    }

    if (wheel->mWheelFlags & WF_STEERABLE_INPUT)
    {
      float angle = 0.0f;
      if (hasTurnCentre)
        angle = -std::atan2(local.mX - mSteeringTurnPoint.mX, turnCentreY - local.mY);
      ZPhSetWheelSteerAngle(shape, angle);
    }
    else if (wheel->mWheelFlags & WF_STEERABLE_AUTO)
    {
      // A self-steering wheel follows the direction in which its own point of the body moves.
      ZCVector3 world;
      ZPhGetActorLocalPointVelocity(mBodyActor, world, local);
      ZCVector3 atWheel = ToBodyFrame(bodyPose, world);
      atWheel.mZ = 0.0f;
      float angle = 0.0f;
      // Below a speed of 0.1 the direction is mostly noise, so the wheel stays straight.
      if (atWheel.GetLengthSquared() >= 0.01f)
      {
        // When rolling backwards the vector is flipped so that the angle stays near 0: (-2, 0.2)
        // becomes (2, -0.2) and steers by 0.1 instead of by almost half a turn.
        if (atWheel.mX < 0.0f)
          atWheel = -atWheel;
        angle = ZFClamp(-std::atan2(atWheel.mY, atWheel.mX), -0.3f, 0.3f);
      }
      ZPhSetWheelSteerAngle(shape, angle);
    }

    if (wheel->mWheelFlags & WF_DRIVEN)
    {
      if (mHandBrake && (wheel->mWheelFlags & WF_HANDBRAKED))
        ++handbraked;
      else if (touches)
        ++grounded;
      else
        ++airborne;
    }
  }

  const float wheelRPM = GetDrivenWheelRPM();
  float motorTorque = 0.0f;
  if (grounded > 0 && std::fabs(mAccelerationPedal) > 0.01f)
  {
    // The divisor cannot be 0: a grounded driven wheel is in the list and is not counted as
    // handbraked.
    float share = DriveTorque(wheelRPM) / static_cast<float>(mWheels.GetLength() - handbraked);
    if (airborne > 0)
      share -= std::pow(0.5f, static_cast<float>(airborne)) * share;
    motorTorque = share / static_cast<float>(grounded);
  }
  else if (mVehicleMotor)
  {
    // Coasting or airborne, the motor still follows the wheels, so rpm and automatic shifts go on
    // without drive.
    mVehicleMotor->mRpm = MotorStep(wheelRPM);
  }

  for (VehicleWheel* wheel : mWheels)
  {
    const bool handbrakedWheel = mHandBrake && (wheel->mWheelFlags & WF_HANDBRAKED);
    // On a handbraked wheel the handbrake replaces the pedal's brake torque rather than adding to
    // it.
    const float brake = handbrakedWheel ? wheel->mMaxBrakeForce * 700.0f : wheel->mMaxBrakeForce * 300.0f * mBrakePedal;
    // Written even when it is 0, so that the torque of the tick before does not go on driving the
    // wheel.
    if (wheel->mWheelFlags & WF_DRIVEN)
      ZPhSetWheelMotorTorque(wheel->mWheelShape, motorTorque);
    ZPhSetWheelBrakeTorque(wheel->mWheelShape, brake);
  }
}

// ---- The entity ----

VehicleEntity::VehicleEntity() : mVehicle(nullptr), mWorldJoint(nullptr)
{
}

void VehicleEntity::ReleaseVehicle()
{
  Vehicle::Release(mVehicle);
  mVehicle = nullptr;
}

// The vehicle goes first because it points at this entity and at its donk's body actor.
void VehicleEntity::Delete()
{
  ReleaseVehicle();
  ZEEntity::Delete();
}

// Builds the car from the entity's own descriptions at inPosition, replacing any earlier one. The
// drive arguments add WF_DRIVEN to the front or rear pair. Position and transmission mode are
// stored in the entity's descriptions, while the wheel flags are changed on local copies and do
// not pile up over repeated calls.
void VehicleEntity::CreateVehicle(const ZCVector3& inPosition, int32 inFrontWheelDrive, int32 inRearWheelDrive,
                                  int32 inIsAutomatic, int32 inKeepFlags)
{
  ZOVisibleDonk* mainDonk = mMainDonk;
  ZOSkinnedMeshDonk* smDonk =
      mainDonk && mainDonk->IsOfClass(ZOSkinnedMeshDonk::sClass) ? static_cast<ZOSkinnedMeshDonk*>(mainDonk) : nullptr;
  ZFAssert(smDonk);
  if (!smDonk)
    return;
  // Without the physics runtime there is no scene to build the car in: the car is simply not made.
  if (!gUseExternalPhysicsEngine)
    return;
  // A donk simulated in a scene of its own gets its car there, since the wheels must share the
  // scene of the body.
  void* scene = smDonk->mPhysicsEnvironment ? smDonk->mPhysicsEnvironment : ZFGetWorldPhysicsEnvironment();
  ZFAssert(scene);
  if (!scene)
    return;
  // A vehicle made again replaces the one before.
  ReleaseVehicle();
  // This sets the gravity of the whole scene, so every body in it that feels gravity is affected,
  // not just the car.
  ZPhSetSceneGravity(scene, 0.0f, 0.0f, -29.8f);

  mVehicleDesc.mPosition = inPosition;
  mVehicleGearDesc.mIsAutoTransmission = inIsAutomatic;
  VehicleDesc working = mVehicleDesc;
  working.mMotorDesc = &mVehicleMotorDesc;
  working.mGearDesc = &mVehicleGearDesc;
  // The working description keeps pointers into this array, so it must live until Create returns.
  VehicleWheelDesc wheels[4];
  working.mCarWheels.Clear();
  for (int32 i = 0; i < 4; ++i)
  {
    wheels[i] = mVehicleWheelDesc[i];
    if (!inKeepFlags)
      wheels[i].mWheelFlags |= 0x200;
    // Wheels 0 and 1 are the front pair, steered by input; 2 and 3 are the rear pair, held by the
    // handbrake.
    const bool front = i < 2;
    wheels[i].mWheelFlags |= 0x100 | (front ? WF_STEERABLE_INPUT : WF_HANDBRAKED);
    if (front ? inFrontWheelDrive : inRearWheelDrive)
      wheels[i].mWheelFlags |= WF_DRIVEN;
    working.mCarWheels.Append(&wheels[i]);
  }

  mVehicle = Vehicle::Create(scene, working, this);
  if (mVehicle)
  {
    for (int32 i = 0; i < working.mChildren.GetLength(); ++i)
    {
      Vehicle* child = working.mChildren[i] ? Vehicle::Create(scene, *working.mChildren[i], this) : nullptr;
      if (child)
        mVehicle->mChildren.Append(child);
      else
        ZFPrintf(gTextWriter, u"Error!!! Warning, child %d could not be created\n", i);
    }
  }
  ZCMatrix identity;
  identity.SetIdentity();
  // The body starts with just the description's adjustment rotation; the entity's own facing is
  // not used. Does nothing if Create failed.
  SetGlobalPose(identity, inPosition);
}

void VehicleEntity::SetGlobalPose(ZCMatrix inRotation, ZCVector3 inPosition)
{
  if (!mVehicle || !mVehicle->mBodyActor)
    return;
  const ZCMatrix adjust(mVehicleDesc.mAdjustBodyToWorldRotation);
  const ZCMatrix r = inRotation * adjust;
  // The nine rotation elements row by row, leaving out 3, 7 and 11, which hold the translation.
  const float* m = r.mElements;
  ZPhSetActorGlobalOrientation(mVehicle->mBodyActor, m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);
  ZPhSetActorGlobalPosition(mVehicle->mBodyActor, inPosition.mX, inPosition.mY, inPosition.mZ);
}

// Manual gearboxes only: from first gear one step gives neutral and the next reverse, where it
// stops.
void VehicleEntity::GearDown()
{
  VehicleGears* gears = mVehicle ? mVehicle->mVehicleGears : nullptr;
  if (gears && !gears->mIsAutoTrans)
    gears->mCurGear = ZFMax(gears->mCurGear - 1, -1);
}

void VehicleEntity::GearUp()
{
  VehicleGears* gears = mVehicle ? mVehicle->mVehicleGears : nullptr;
  if (gears && !gears->mIsAutoTrans)
    gears->mCurGear = ZFMin(gears->mCurGear + 1, gears->mNbForwardGears);
}

// Just sets a flag; the next Tick passes it to Control.
void VehicleEntity::HandbrakeOn()
{
  mIsHandbrakeOn = 1;
}

void VehicleEntity::HandbrakeOff()
{
  mIsHandbrakeOn = 0;
}

void VehicleEntity::ReleaseHandbrake()
{
  mIsHandbrakeOn = 0;
}

// Returns the new mode, 1 for automatic and 0 for manual. 0 also comes back when there is no
// vehicle or no gearbox.
int32 VehicleEntity::ToggleTransmission()
{
  VehicleGears* gears = mVehicle ? mVehicle->mVehicleGears : nullptr;
  if (!gears)
    return 0;
  gears->mIsAutoTrans = gears->mIsAutoTrans ? 0 : 1;
  const ZCByteColor white(255, 255, 255, 255);
  if (gears->mIsAutoTrans)
  {
    // In neutral or reverse MotorStep holds the rpm at its minimum, too low as a rule for an
    // automatic upshift, so the gearbox is put into first gear here.
    if (gears->mCurGear <= 0)
      gears->mCurGear = 1;
    ZRAddDebugText(ZUString(u"Set to Auto Trans!"), 5.0f, white);
  }
  else
  {
    ZRAddDebugText(ZUString(u"Set to Manual Trans!"), 5.0f, white);
  }
  // The description has to follow, because OnMemberVarChanged copies it back into the gearbox and
  // would otherwise undo the switch.
  mVehicleGearDesc.mIsAutoTransmission = mVehicleGearDesc.mIsAutoTransmission ? 0 : 1;
  return gears->mIsAutoTrans;
}

// Builds the drawn pose of a wheel from the body, the steer angle and the roll, and places it on
// the ground. Each call adds one frame of roll to mCurrentAxleAngle, so it should run once per
// wheel and frame. Without a vehicle, or for a wheel outside the four descriptions, the pose is
// the identity.
ZCMatrix& VehicleEntity::GetWheelPose(ZCMatrix& outPose, int32 inWheel)
{
  outPose.SetIdentity();
  if (!mVehicle || !mVehicle->mWheels.IsValidIndex(inWheel) || inWheel >= 4)
    return outPose;
  VehicleWheel* wheel = mVehicle->mWheels[inWheel];
  const VehicleWheelDesc& desc = mVehicleWheelDesc[inWheel];
  void* shape = wheel->mWheelShape;

  ZCMatrix body;
  ZPhGetActorGlobalOrientation(mVehicle->mBodyActor, body);
  float steer = ZPhGetWheelSteerAngle(shape);
  // Undoes the half turn Update gives a wheel when the turn centre is on the negative side: -2.57
  // becomes 0.57.
  if (steer < -kVehiclePi * 0.5f)
    steer += kVehiclePi;
  steer -= kVehiclePi * 0.5f;
  // Kept apart from the roll so that the offsets below are steered with the wheel but do not spin
  // with it.
  const ZCMatrix beforeAxle = body * ZCMatrix(desc.mAdjustWheelToBodyRotation) *
                              AxisRotation(ZCVector3(0.0f, 0.0f, 1.0f), steer);

  float turn = ZPhGetWheelAxleSpeed(shape) * gFrameDeltaTime;
  // Steered to this side, the runtime's wheel stands half a turn round and its axle speed has the
  // opposite sign, so the drawn roll is reversed to match.
  if ((wheel->mWheelFlags & WF_STEERABLE_INPUT) && mVehicle->mSteeringWheelState < -0.01f)
    turn = -turn;
  wheel->mCurrentAxleAngle += turn;
  outPose = beforeAxle * AxisRotation(ZCVector3(1.0f, 0.0f, 0.0f), -wheel->mCurrentAxleAngle);

  ZCMatrix shapePose;
  ZPhGetShapeGlobalPose(shape, shapePose);
  const ZCVector3 offset = beforeAxle.TransformDirection(desc.mRelativePosition);
  // Starts with the wheel hanging at the full length of its suspension; a contact may lift it
  // below.
  ZCVector3 position =
      shapePose.GetTranslation() + offset - beforeAxle.TransformDirection(ZCVector3(0.0f, 0.0f, desc.mWheelSuspension));
  void* contactData = nullptr;
  const bool touches = ZPhGetWheelContact(shape, &contactData) != nullptr;
  if (touches && contactData)
  {
    const ZCVector3 c = static_cast<ZCPhysicsWheelContactData*>(contactData)->mContactPoint + offset;
    // If the hanging wheel would sink into the ground it is raised to one radius above the
    // contact: with radius 0.4 and a contact 0.3 away, 0.3 is under 0.396. The small margin leaves
    // a wheel that already rests on the ground alone. Both points carry the same offset, so it
    // does not alter the distance.
    if ((position - c).GetLength() < 0.99f * desc.mWheelRadius)
      position = c + beforeAxle.TransformDirection(ZCVector3(0.0f, 0.0f, desc.mWheelRadius));
  }
  // The contact record passes to the caller of ZPhGetWheelContact; its point was already copied
  // into c.
  ZFFree(contactData);
  outPose.mElements[3] = position.mX;
  outPose.mElements[7] = position.mY;
  outPose.mElements[11] = position.mZ;
  return outPose;
}

// Aims the world joint, if there is one, then runs the vehicle for this frame. The base class
// ticks last, after the entity has been moved to where its body drove.
void VehicleEntity::Tick()
{
  if (mWorldJoint)
  {
    const ZCVector3 f = mDesiredWorldFacingAxis;
    ZCVector3 u = mDesiredWorldUpAxis;
    const float fu = f.Dot(u);
    // Removes from up its part along facing, leaving a right angle: facing (1, 0, 0) and up (0.6,
    // 0, 0.8) give up (0, 0, 1) and a third axis of (0, 1, 0). This is exact for a facing axis of
    // length 1.
    if (fu != 0.0f)
      u = (u - f * fu).GetNormalized();
    const ZCVector3 c = (u ^ f).GetNormalized();
    // Parallel or zero axes span no frame; the joint then keeps its previous target and the inputs
    // are printed.
    if (!c.IsZero())
    {
      // Rows (u, f, c) turned so that facing lies on x, c on y and up on z.
      static const ZCMatrix kAxisPermutation(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
      const ZCMatrix rows(u.mX, u.mY, u.mZ, 0, f.mX, f.mY, f.mZ, 0, c.mX, c.mY, c.mZ, 0, 0, 0, 0, 1);
      ZPhSetJointDriveOrientationFromMatrix(mWorldJoint, rows * kAxisPermutation);
    }
    else
    {
      const ZUString name = GetName();
      ZFPrintf(gTextWriter, u"Bad Part constraint for %ls", name.GetCString());
      ZFPrintf(gTextWriter, u"Desired face: %f, %f, %f", double(f.mX), double(f.mY), double(f.mZ));
      ZFPrintf(gTextWriter, u"Desired up: %f, %f, %f", double(u.mX), double(u.mY), double(u.mZ));
      ZFPrintf(gTextWriter, u"upCrossFace: %f, %f, %f", double(c.mX), double(c.mY), double(c.mZ));
    }
  }

  if (mVehicle)
  {
    Vehicle& vehicle = *mVehicle;
    mMPHFromWheels = 0.0f;
    if (vehicle.mWheels.IsValidIndex(1))
    {
      void* wheel1 = vehicle.mWheels[1]->mWheelShape;
      // Speed from the axle of wheel 1: 50 rad/s at a radius of 0.4 m is 20 m/s, or 72000 m per
      // hour, which is 44.7 mph. The absolute value makes reversing count as well.
      mMPHFromWheels = std::fabs(ZPhGetWheelAxleSpeed(wheel1)) / kVehicleTwoPi * 60.0f * 60.0f * kVehicleTwoPi *
                       ZPhGetWheelRadius(wheel1) * kMetresPerSecondToMPH;
    }
    const float mph = mMPHFromWheels;
    const float rpm = vehicle.MotorStep(vehicle.GetDrivenWheelRPM());
    float throttle = mDriveAmount;
    // Cuts the throttle without braking, so the car coasts back under the limit while steering
    // still works. mMaxVelocity is in miles per hour, and 500 rpm of overrun is allowed before the
    // motor limit acts.
    if ((vehicle.mVehicleMotor && rpm > vehicle.mVehicleMotor->mMaxRpm + 500.0f) || mph > mVehicleDesc.mMaxVelocity)
      throttle = 0.0f;
    vehicle.Control(mStrafeAmount, throttle, mIsHandbrakeOn);

    // Control above still used the rate of the previous tick. The angle factor must be fresh
    // before Update, which multiplies the steering angle by it.
    vehicle.mAdjustedSteeringDelta = Vehicle::SteeringDelta(mph, vehicle.mDigitalSteeringDelta);
    vehicle.mAdjustedSteeringMaxAngleRad = Vehicle::SteeringAngleFactor(
        mph, mVehicleDesc.mSteeringCurvePointVelocity, mVehicleDesc.mSteeringCurvePointScalar);

    gVehicleSpeedMPH = mph;
    gVehicleRPM = rpm;
    vehicle.Update(gFrameDeltaTime);
    // A body simulated wholly by its actors carries the entity along with its chassis, so the
    // vehicle's place is where it has driven to.
    auto* donk = dynamic_cast<ZOSkinnedMeshDonk*>(mMainDonk);
    if (donk && donk->mPhysicsInfluence == 1.0f && vehicle.mBodyActor)
      donk->UpdateOwnerFromPhysics();
  }
  ZEEntity::Tick();
}

// Pushes edited descriptions into the living vehicle, whatever inPath names. Wheel positions,
// wheel flags, the differential ratio and the digital steering delta are not among them and take
// effect when the vehicle is created again. The steering curve needs no copy, since Tick reads it
// from the description.
void VehicleEntity::OnMemberVarChanged(const ZChar* inPath)
{
  ZEEntity::OnMemberVarChanged(inPath);
  if (gIsEditor || !mVehicle)
    return;
  Vehicle& vehicle = *mVehicle;
  ZPhSetActorCMassOffsetLocalPosition(vehicle.mBodyActor, mVehicleDesc.mCenterOfMass.mX, mVehicleDesc.mCenterOfMass.mY,
                                      mVehicleDesc.mCenterOfMass.mZ);
  vehicle.mSteeringMaxAngleRad = mVehicleDesc.mSteeringMaxAngle * kDegreesToRadians;
  vehicle.mSteeringSteerPoint = mVehicleDesc.mSteeringSteerPoint;
  vehicle.mSteeringTurnPoint = mVehicleDesc.mSteeringTurnPoint;
  vehicle.mMaxVelocity = mVehicleDesc.mMaxVelocity;
  vehicle.mTransmissionEfficiency = mVehicleDesc.mTransmissionEfficiency;
  if (VehicleMotor* motor = vehicle.mVehicleMotor)
  {
    motor->mTorqueCurve = mVehicleMotorDesc.mTorqueCurve;
    motor->mMaxRpmToGearUp = mVehicleMotorDesc.mMaxRpmToGearUp;
    motor->mMinRpmToGearDown = mVehicleMotorDesc.mMinRpmToGearDown;
    motor->mMaxRpm = mVehicleMotorDesc.mMaxRpm;
    motor->mMinRpm = mVehicleMotorDesc.mMinRpm;
  }
  if (VehicleGears* gears = vehicle.mVehicleGears)
  {
    // mCurGear is kept, so the car stays in its gear; if that gear no longer has a ratio,
    // GetCurrentRatio returns 0.
    gears->mForwardGearRatios = mVehicleGearDesc.mForwardGearRatios;
    gears->mBackwardGearRatio = mVehicleGearDesc.mBackwardGearRatio;
    gears->mNbForwardGears = mVehicleGearDesc.mNbForwardGears;
    gears->mIsAutoTrans = mVehicleGearDesc.mIsAutoTransmission;
  }
  // The entity has four wheel descriptions, and the vehicle may have fewer wheels.
  for (int32 i = 0; i < 4 && vehicle.mWheels.IsValidIndex(i); ++i)
  {
    VehicleWheel* wheel = vehicle.mWheels[i];
    const VehicleWheelDesc& desc = mVehicleWheelDesc[i];
    wheel->mMaxBrakeForce = desc.mMaxBrakeForce;
    ZPhSetWheelRadius(wheel->mWheelShape, desc.mWheelRadius);
    ApplyWheelSuspension(wheel->mWheelShape, desc);
    ApplyWheelTires(wheel->mWheelShape, desc);
  }
}

// ---- What a donk asks of its owner ----

bool ZFIsDonkOwnerVehicle(const ZEEntity* inOwner)
{
  return inOwner && inOwner->IsOfClass(VehicleEntity::sClass);
}

bool ZFGetDonkOwnerWheelPose(ZEEntity* inOwner, int32 inWheel, ZCMatrix& outPose)
{
  if (!ZFIsDonkOwnerVehicle(inOwner))
    return false;
  VehicleEntity* vehicle = static_cast<VehicleEntity*>(inOwner);
  // The same tests as in GetWheelPose, repeated so that the caller gets false and an untouched
  // outPose instead of an identity pose that looks valid.
  if (!vehicle->mVehicle || !vehicle->mVehicle->mWheels.IsValidIndex(inWheel) || inWheel >= 4)
    return false;
  vehicle->GetWheelPose(outPose, inWheel);
  return true;
}
