// A car for the vehicle's tests and benchmarks: a vehicle entity whose skinned donk has a chassis
// bone with a 720 kg box and four wheel bones, described with four wheels, a flat torque curve and
// five gears (rear-wheel drive is the caller's choice at CreateVehicle).
#pragma once

#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/Substance.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/world/Universe.h"
#include "engine/world/VehicleEntity.h"

// Front wheels at x 1.2, rear at -1.2, 0.8 to each side, hanging from just under the chassis.
inline const ZCVector3 kZTVehicleWheelPositions[4] = {ZCVector3(1.2f, 0.8f, -0.2f), ZCVector3(1.2f, -0.8f, -0.2f),
                                                     ZCVector3(-1.2f, 0.8f, -0.2f), ZCVector3(-1.2f, -0.8f, -0.2f)};

inline ZCFloatInterpolator ZTFlatTorqueCurve(float inTorque)
{
  ZCFloatInterpolator curve;
  curve.AddPoint(0.0f, inTorque, 0.0f, EIT_Linear);
  curve.AddPoint(10000.0f, inTorque, 0.0f, EIT_Linear);
  return curve;
}

// A 720 kg car: four wheels of radius 0.4 on 0.3 of travel, rear-wheel drive through five gears
// that shift up at 1500 rpm.
inline void ZTDescribeCar(VehicleEntity* ioCar)
{
  for (int32 i = 0; i < 4; ++i)
  {
    VehicleWheelDesc& wheel = ioCar->mVehicleWheelDesc[i];
    wheel = VehicleWheelDesc();
    wheel.mPosition = kZTVehicleWheelPositions[i];
    wheel.mWheelRadius = 0.4f;
    wheel.mWheelSuspension = 0.3f;
    wheel.mSpringRestitution = 15000.0f;
    wheel.mSpringDamping = 1300.0f;
    wheel.mMaxBrakeForce = 10.0f;
    wheel.mLateralExtremumSlip = 0.3f;
    wheel.mLateralExtremumValue = 1.0f;
    wheel.mLateralAsymptoteSlip = 0.6f;
    wheel.mLateralAsymptoteValue = 0.8f;
    wheel.mFrictionToSide = 1.0f;
    wheel.mLongitudalExtremumSlip = 0.2f;
    wheel.mLongitudalExtremumValue = 1.0f;
    wheel.mLongitudalAsymptoteSlip = 0.5f;
    wheel.mLongitudalAsymptoteValue = 0.8f;
    wheel.mFrictionToFront = 1.0f;
  }
  ioCar->mVehicleMotorDesc.mTorqueCurve = ZTFlatTorqueCurve(800.0f);
  ioCar->mVehicleMotorDesc.mMaxRpmToGearUp = 1500.0f;
  ioCar->mVehicleMotorDesc.mMinRpmToGearDown = 500.0f;
  ioCar->mVehicleMotorDesc.mMaxRpm = 5000.0f;
  ioCar->mVehicleMotorDesc.mMinRpm = 500.0f;
  VehicleGearDesc& gears = ioCar->mVehicleGearDesc;
  gears.mNbForwardGears = 5;
  gears.mForwardGearRatios.Clear();
  for (float ratio : {2.66f, 1.78f, 1.3f, 1.0f, 0.74f})
    gears.mForwardGearRatios.Append(ratio);
  gears.mBackwardGearRatio = -2.9f;
  VehicleDesc& desc = ioCar->mVehicleDesc;
  desc.mMass = 720.0f;
  desc.mTransmissionEfficiency = 0.9f;
  desc.mDifferentialRatio = 3.42f;
  desc.mSteeringTurnPoint = ZCVector3(-1.2f, 0.0f, 0.0f);
  desc.mSteeringSteerPoint = ZCVector3(1.2f, 0.0f, 0.0f);
  desc.mSteeringMaxAngle = 30.0f;
  desc.mDigitalSteeringDelta = 0.5f;
  desc.mSteeringCurvePointVelocity = 50.0f;
  desc.mSteeringCurvePointScalar = 0.3f;
  desc.mMaxVelocity = 200.0f;
}

// A vehicle entity at the location whose skinned donk has a chassis bone with a box and four
// wheel bones, and a joint between the chassis and wheel 0's bone.
inline VehicleEntity* ZTMakeVehicleEntity(ZOUniverse* inUniverse, const ZCVector3& inLocation)
{
  VehicleEntity* car = static_cast<VehicleEntity*>(
      inUniverse->SpawnEntity(VehicleEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  car->SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
  car->mEverMoves = 1;
  car->mMovementType = 1;
  ZTDescribeCar(car);

  ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), inUniverse);
  for (int32 i = 0; i < 5; ++i)
  {
    ZCBone bone{};
    ZCMatrix local;
    local.SetFromTranslation(i == 0 ? ZCVector3(0.0f, 0.0f, 0.0f) : kZTVehicleWheelPositions[i - 1]);
    ZCMatrix parentObject;
    parentObject.SetIdentity();
    const ZChar* names[] = {u"Chassis", u"Wheel0", u"Wheel1", u"Wheel2", u"Wheel3"};
    bone.SetFromParent(ZUID(names[i]), -1, local, parentObject);
    bone.mMirrorBoneIndex = -1;
    bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
    bone.mReferenceParentSpaceTranslation = local.GetTranslation();
    mesh->mBones.Append(bone);
  }
  ZOBonePhysics* physics = ZFCreateObjectOfClass<ZOBonePhysics>(ZUID(), mesh);
  physics->mSkinnedMesh = mesh;
  for (int32 i = 0; i < 5; ++i)
  {
    ZCPerBonePhysics entry;
    entry.mBoneIndex = i;
    ZCCollisionShapeBox box{};
    box.mType = ECSK_Box;
    box.mUseInPhysicsEngine = 1;
    box.mRotation = ZCEulerRot(0, 0, 0);
    box.mDimensions = i == 0 ? ZCVector3(1.5f, 0.8f, 0.25f) : ZCVector3(0.4f, 0.1f, 0.4f);
    entry.mCSD.mBoxes.Append(box);
    physics->mPerBonePhysics.Append(entry);
    physics->mBoneToPerBonePhysics.Append(int16(i));
  }
  ZCBonePhysicsJoint joint;
  joint.mBoneIndices[0] = 0;
  joint.mBoneIndices[1] = 1;
  joint.mJointInfo.mSwing1DegreeLimit = 45.0f;
  joint.mJointInfo.mLocalAnchor[1] = ZCVector3(0.5f, 0.0f, 0.0f);
  physics->mJoints.Append(joint);
  mesh->mBonePhysics = physics;

  ZOSubstance* substance = ZFCreateObjectOfClass<ZOSubstance>(ZUID(), inUniverse);
  substance->mDensity = 300.0f;  // 720 kg for the chassis box
  ZOSkinnedMeshDonk* donk = ZFCreateObjectOfClass<ZOSkinnedMeshDonk>(ZUID(), car);
  donk->mSkinnedMesh = mesh;
  donk->mSubstance = substance;
  donk->mUseInPhysicsEngine = 1;
  donk->mShouldUseJointMotors = 1;
  donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  car->AddVisibleDonk(donk);
  car->mMainDonk = donk;
  return car;
}

