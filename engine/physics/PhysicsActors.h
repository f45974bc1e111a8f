// The adapter's operations on what lives in a physics scene: actors built from a donk's collision
// shape description, D6 joints and their drives, wheel shapes, materials, and particle fluids with
// their emitters. Every handle is the runtime's object (PhysicsRuntime.h) passed opaquely. All of
// them may be called only while gUseExternalPhysicsEngine is set; those that say so assert it.
//
// Matrices are the engine's: rotation rows in rows 0-2, translation in elements 3, 7 and 11.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

struct ZCCollisionShapeDescription;
class ZODonk;

// A joint's freedom per axis: negative free, 0 locked, positive limited (degrees for the angles).
// The break limits are kept for data; joints stay unbreakable.
#define ZCPHYSICSJOINTINFO_MEMBERS(X)                                   \
  X(Member, float, mXTranslationLimit, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mYTranslationLimit, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mZTranslationLimit, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mXTwistDegreeLimit, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mSwing1DegreeLimit, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mSwing2DegreeLimit, ZREFL_PRIM(Float), 0x0)          \
  X(Member, float, mMaxForceToBreak, ZREFL_PRIM(Float), 0x0)            \
  X(Member, float, mMaxTorqueToBreak, ZREFL_PRIM(Float), 0x0)           \
  X(Member, ZCVector3[2], mLocalAnchor, ZREFL_RECORD(ZCVector3), 0x0)   \
  X(Member, ZCVector3[2], mLocalAxis, ZREFL_RECORD(ZCVector3), 0x0)     \
  X(Member, ZCVector3[2], mLocalNormal, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCPhysicsJointInfo
{
  ZREFL_DECLARE_MEMBERS(ZCPHYSICSJOINTINFO_MEMBERS)

  ZCPhysicsJointInfo();

  ZREFL_REFLECTED_RECORD(ZCPhysicsJointInfo)
};

// mInternalParticleInteractionType: 0 none, 1 smoothed-particle hydrodynamics, 2 mixed;
// mEnvironmentCollisionType: bit 0 static shapes, bit 1 dynamic shapes.
#define ZCFLUIDPARAMS_MEMBERS(X)                                                    \
  X(Member, float, mDamping, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, float, mRestDensity, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, float, mRestParticlesPerMeter, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, float, mStiffness, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mSurfaceTension, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, float, mViscosity, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZCVector3, mExternalAcceleration, ZREFL_RECORD(ZCVector3), 0x0)         \
  X(Member, int32, mInternalParticleInteractionType, ZREFL_PRIM(Int), 0x0)          \
  X(Member, int32, mEnvironmentCollisionType, ZREFL_PRIM(Int), 0x0)                 \
  X(Member, float, mDynamicFrictionForDynamicShapes, ZREFL_PRIM(Float), 0x0)        \
  X(Member, float, mDynamicFrictionForStaticShapes, ZREFL_PRIM(Float), 0x0)         \
  X(Member, float, mRestitutionForDynamicShapes, ZREFL_PRIM(Float), 0x0)            \
  X(Member, float, mRestitutionForStaticShapes, ZREFL_PRIM(Float), 0x0)             \
  X(Member, int32, mMaxParticles, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, ZPBool, mIgnoresGravity, ZREFL_PRIM(Bool), 0x0)                         \
  X(Member, ZPBool, mForceCreationInSoftware, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZPBool, mProjectToPlane, ZREFL_PRIM(Bool), 0x0)                         \
  X(Member, ZCVector3, mPlaneNormal, ZREFL_RECORD(ZCVector3), 0x0)                  \
  X(Member, ZCVector3, mPlanePoint, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCFluidParams
{
  ZREFL_DECLARE_MEMBERS(ZCFLUIDPARAMS_MEMBERS)

  ZCFluidParams();

  ZREFL_REFLECTED_RECORD(ZCFluidParams)
};

// mDimensions: the x and y extent of the emitter's ellipse. mMaxParticles is the unit's own and
// not passed on; mRotation is applied by the caller to the emitter's pose.
#define ZCFLUIDEMITTERPARAMS_MEMBERS(X)                                   \
  X(Member, float[2], mDimensions, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mParticlesPerSecond, ZREFL_PRIM(Float), 0x0)           \
  X(Member, float, mRandomAngle, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZCVector3, mRandomPos, ZREFL_RECORD(ZCVector3), 0x0)          \
  X(Member, float, mSpeed, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, float, mRepulsionCoefficient, ZREFL_PRIM(Float), 0x0)         \
  X(Member, int32, mMaxParticles, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, float, mParticleLifetime, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZCEulerRot, mRotation, ZREFL_RECORD(ZCEulerRot), 0x0)

struct ZCFluidEmitterParams
{
  ZREFL_DECLARE_MEMBERS(ZCFLUIDEMITTERPARAMS_MEMBERS)

  ZCFluidEmitterParams();

  ZREFL_REFLECTED_RECORD(ZCFluidEmitterParams)
};

// The record layout ZPhCreateFluid's particle buffer holds (20 bytes each).
struct ZCPhysicsFluidParticle
{
  ZCVector3 mPosition;
  float mLifetime;
  uint32 mId;
};
static_assert(sizeof(ZCPhysicsFluidParticle) == 20, "the runtime writes 20-byte particle records");

// ---- Actors ----

// An actor's donk without a substance gets density 1.0; that is logged once a run (set when it
// was; tests clear it).
extern bool gPhysicsNoSubstanceLogged;

// An actor of the donk's shapes: null when no element is in use (or every one is bad: each bad
// one is logged and skipped). Scale: the donk's mScale times its owner's, unless scaleOverride is
// non-zero. Dynamic unless inIsStatic, and kinematic unless the owner moves by physics
// (mMovementType 1). Asserts "gUseExternalPhysicsEngine" and "inSubIndex >= 0".
void* ZPhCreateActor(void* inScene, ZCCollisionShapeDescription* inShapes, ZODonk* inDonk, const ZCMatrix& inGlobalPose,
                     int32 inSubIndex, int32 inIsStatic, const ZCVector3& inScaleOverride);
void ZPhReleaseActor(void* inActor);
void ZPhSetActorKinematic(void* inActor, int32 inKinematic);
void ZPhSetActorGravityDisabled(void* inActor, int32 inDisabled);
void ZPhGetActorGlobalPose(void* inActor, ZCMatrix& outPose);
ZCVector3& ZPhGetActorGlobalPosition(void* inActor, ZCVector3& outPosition);
ZCMatrix& ZPhGetActorGlobalOrientation(void* inActor, ZCMatrix& outOrientation);
ZCQuat& ZPhGetActorGlobalOrientationQuat(void* inActor, ZCQuat& outOrientation);
void ZPhSetActorGlobalPose(void* inActor, const ZCMatrix& inPose);
void ZPhMoveActorGlobalPose(void* inActor, const ZCMatrix& inPose);
void ZPhSetActorGlobalPosition(void* inActor, float inX, float inY, float inZ);
void ZPhSetActorGlobalOrientation(void* inActor, float in00, float in01, float in02, float in10, float in11, float in12,
                                  float in20, float in21, float in22);
void ZPhSetActorGlobalOrientationQuat(void* inActor, float inX, float inY, float inZ, float inW);
void ZPhAddActorImpulse(void* inActor, const ZCVector3& inVector);
void ZPhAddActorForce(void* inActor, const ZCVector3& inVector);
void ZPhAddActorTorqueImpulse(void* inActor, const ZCVector3& inVector);
void ZPhAddActorForceAtLocalPos(void* inActor, const ZCVector3& inForce, const ZCVector3& inLocalPosition);
void ZPhSetActorLinearVelocity(void* inActor, const ZCVector3& inVelocity);
void ZPhSetActorAngularVelocity(void* inActor, const ZCVector3& inVelocity);
ZCVector3& ZPhGetActorLinearVelocity(void* inActor, ZCVector3& outVelocity);
ZCVector3& ZPhGetActorAngularVelocity(void* inActor, ZCVector3& outVelocity);
ZCVector3& ZPhGetActorLocalPointVelocity(void* inActor, ZCVector3& outVelocity, const ZCVector3& inLocalPoint);
float ZPhGetActorMass(void* inActor);
void ZPhSetActorCMassOffsetLocalPosition(void* inActor, float inX, float inY, float inZ);
bool ZPhIsActorDynamic(void* inActor);
bool ZPhIsActorSleeping(void* inActor);
void ZPhWakeUpActor(void* inActor, float inWakeCounter);
void* ZPhGetActorScene(void* inActor);
void ZPhSetActorShapesVisualization(void* inActor, int32 inOn);
// Whether the two actors collide; nothing for a null or the same actor twice.
void ZPhSetActorsCollide(void* inActorA, void* inActorB, int32 inCollide);
// A shape on the actor from a wheel-shape description (ZPhSetWheelShapeDescription).
void* ZPhCreateActorShape(void* inActor, void* inWheelShapeDescription);

// ---- Joints ----

// Null when the runtime refuses it. Either actor may be null (joined to the world); the scene is
// actor A's, else actor B's.
void* ZPhCreateD6Joint(void* inScene, void* inActorA, void* inActorB, const ZCPhysicsJointInfo& inInfo);
void ZPhReleaseJoint(void* inJoint);
void ZPhSetJointAngularDrive(void* inJoint, float inSwingSpring, float inSwingDamping, float inTwistSpring,
                             float inTwistDamping);
void ZPhSetJointLinearDrive(void* inJoint, float inXSpring, float inXDamping, float inYSpring, float inYDamping,
                            float inZSpring, float inZDamping);
void ZPhSetJointDriveOrientation(void* inJoint, const ZCQuat& inOrientation);
void ZPhSetJointDriveOrientationFromMatrix(void* inJoint, const ZCMatrix& inMatrix);
void ZPhSetJointDrivePosition(void* inJoint, const ZCVector3& inPosition);
// The rotation of a matrix by the trace method (from the largest diagonal element, x before y
// before z, when the trace is negative).
ZCQuat ZFQuatFromMatrixTrace(const ZCMatrix& inMatrix);

// ---- Shapes and wheels ----

ZCMatrix& ZPhGetShapeGlobalPose(void* inShape, ZCMatrix& outPose);
ZCMatrix& ZPhGetShapeLocalPose(void* inShape, ZCMatrix& outPose);
ZCVector3& ZPhGetShapeLocalPosition(void* inShape, ZCVector3& outPosition);
// Twelve floats: the three rotation rows, then the translation.
void ZPhSetShapeGlobalPose(void* inShape, float in00, float in01, float in02, float in10, float in11, float in12,
                           float in20, float in21, float in22, float inX, float inY, float inZ);
void ZPhSetWheelRadius(void* inWheel, float inRadius);
float ZPhGetWheelRadius(void* inWheel);
float ZPhGetWheelSuspensionTravel(void* inWheel);
// The spring, damper and target are scaled by k = (radius + travel) / travel.
void ZPhSetWheelSuspension(void* inWheel, float inRadius, float inTravel, float inSpring, float inDamper,
                           float inTarget);
// Lateral {extremum a3, a4; asymptote a1, a2; stiffness a5 x 1,000,000}, then longitudinal
// {extremum a8, a9; asymptote a6, a7; stiffness a10 x 1,000,000}.
void ZPhSetWheelTireFunctions(void* inWheel, float inA1, float inA2, float inA3, float inA4, float inA5, float inA6,
                              float inA7, float inA8, float inA9, float inA10);
void ZPhSetWheelMotorTorque(void* inWheel, float inTorque);
void ZPhSetWheelBrakeTorque(void* inWheel, float inTorque);
void ZPhSetWheelSteerAngle(void* inWheel, float inRadians);
float ZPhGetWheelSteerAngle(void* inWheel);
float ZPhGetWheelAxleSpeed(void* inWheel);
// Allocates the contact data into *outContactData from the memory manager (the caller frees it
// with ZFFree) and answers the touched shape, or null.
void* ZPhGetWheelContact(void* inWheel, void** outContactData);
void* ZPhGetWheelContactActor(void* inWheel);
// Creates the description in *ioDescription on first use (the runtime's defaults; freed by
// ZPhFreeWheelShapeDescription) and fills these fields.
void ZPhSetWheelShapeDescription(void** ioDescription, const ZCMatrix& inLocalPose, int32 inMaterialIndex,
                                 float inSpring, float inDamper, float inTarget, float inRadius, float inTravel,
                                 float inInverseWheelMass);
// As ZPhSetWheelTireFunctions, each stiffness multiplying the description's current one.
void ZPhSetWheelDescriptionTireFunctions(void* inDescription, float inA1, float inA2, float inA3, float inA4,
                                         float inA5, float inA6, float inA7, float inA8, float inA9, float inA10);
void ZPhFreeWheelShapeDescription(void* inDescription);

// ---- Materials ----

void* ZPhCreateMaterial(void* inScene, float inDynamicFriction, float inStaticFriction, float inRestitution,
                        int32 inCombineMode);
uint16 ZPhGetMaterialIndex(void* inMaterial);
// Gives the material back to the scene that made it.
void ZPhReleaseMaterial(void* inScene, void* inMaterial);

// ---- Fluids ----

// Allocates *outParticleData (mMaxParticles records of ZCPhysicsFluidParticle; the caller frees it
// with ZFFree after releasing the fluid), which the runtime fills after every fetch with the
// count in *ioParticleCount; the identifiers of particles made in a step go to outCreatedIds (at
// most its length) with their count in *outCreatedIdCount. Asserts "outParticleData == 0" (the
// pointer must be null on entry), "gUseExternalPhysicsEngine", "inPhysEnv" and "ioParticleCount".
void* ZPhCreateFluid(void* inPhysEnv, const ZCFluidParams& inParams, uint32* ioParticleCount, void** outParticleData,
                     int32 inReserved, const ZUArray<ZCVector3>* inInitialParticlePositions,
                     ZUArray<uint32>* outCreatedIds, uint32* outCreatedIdCount);
void ZPhReleaseFluid(void* inFluid);
void* ZPhCreateFluidEmitter(void* inFluid, const ZCFluidEmitterParams& inParams);
void ZPhSetFluidEmitterPose(void* inEmitter, const ZCMatrix& inPose);
void ZPhSetFluidEmitterRate(void* inEmitter, float inParticlesPerSecond);
// The emitter's fluid releases it.
void ZPhReleaseFluidEmitter(void* inEmitter);
