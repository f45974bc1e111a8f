// Host stand-in for the rigid-body runtime, on Bullet (single precision). Plain types only: the
// platform layer (windows/physics) puts the engine's runtime interface on top of it. When the
// build has no Bullet, CompatPhysicsIsAvailable is false and every creation answers null.
//
// A world steps on the calling thread with fixed sub-steps. After each step it compares the
// touching body pairs with the step before and reports each pair that started touching once.
#pragma once

#include <cstdint>
#include <vector>

struct CompatPhysicsWorld;
struct CompatPhysicsBody;
struct CompatPhysicsJoint;
struct CompatPhysicsWheel;
struct CompatPhysicsFluid;
struct CompatPhysicsEmitter;

bool CompatPhysicsIsAvailable();

enum CompatPhysicsShapeKind : int32_t
{
  kCompatShapeBox = 0,
  kCompatShapeSphere,
  kCompatShapeCapsule,       // along local Y
  kCompatShapeConvexHull,    // mPoints
  kCompatShapeTriangleMesh,  // mPoints, mTriangles; static bodies only
  kCompatShapeHeightField    // mHeights: mRows x mColumns, corner at the local origin, up local Y
};

struct CompatPhysicsShape
{
  int32_t mKind = kCompatShapeBox;
  float mPosition[3] = {0.0f, 0.0f, 0.0f};
  float mOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
  float mHalfExtents[3] = {0.0f, 0.0f, 0.0f};
  float mRadius = 0.0f;
  float mHeight = 0.0f;             // capsule: between the caps' centres
  std::vector<float> mPoints;       // x, y, z each
  std::vector<int32_t> mTriangles;  // three indices each
  int32_t mRows = 0;                // height field, along local X
  int32_t mColumns = 0;             // along local Z
  std::vector<int16_t> mHeights;    // row by row
  float mHeightScale = 1.0f;
  float mRowScale = 1.0f;
  float mColumnScale = 1.0f;
  uint16_t mMaterial = 0;  // the world's material of that index (0 when it has none)
};

// How two materials' values meet at a contact: the pair takes the higher of the two modes.
enum CompatPhysicsCombine : int32_t
{
  kCompatCombineAverage = 0,
  kCompatCombineMin,
  kCompatCombineMultiply,
  kCompatCombineMax
};

// Static friction holds a contact that is not sliding; dynamic friction slows one that is.
struct CompatPhysicsMaterial
{
  float mDynamicFriction = 1.0f;
  float mStaticFriction = 1.0f;
  float mRestitution = 0.1f;
  int32_t mFrictionCombine = kCompatCombineAverage;
  int32_t mRestitutionCombine = kCompatCombineAverage;
};

struct CompatPhysicsBodyDesc
{
  const CompatPhysicsShape* mShapes = nullptr;
  int32_t mShapeCount = 0;
  bool mIsDynamic = false;
  float mMass = 0.0f;     // used when above 0
  float mDensity = 0.0f;  // else the mass is the shapes' volume times this (1 when 0)
  float mPosition[3] = {0.0f, 0.0f, 0.0f};
  float mOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float mLinearVelocity[3] = {0.0f, 0.0f, 0.0f};
  float mAngularVelocity[3] = {0.0f, 0.0f, 0.0f};
  bool mIsKinematic = false;
  bool mDisableGravity = false;
  float mMaxAngularVelocity = 0.0f;  // radians a second, held after each solve; 0: no limit
  void* mUserData = nullptr;
};

// One contact point of a pair that started touching. mShapeA and mShapeB are indices into the
// bodies' shape lists; mNormal points from body B to body A; mImpulse is the solver's impulse.
struct CompatPhysicsContactPoint
{
  float mPosition[3];
  float mNormal[3];
  float mImpulse;
  int32_t mShapeA;
  int32_t mShapeB;
};

struct CompatPhysicsNewTouch
{
  CompatPhysicsBody* mBodyA;
  CompatPhysicsBody* mBodyB;
  std::vector<CompatPhysicsContactPoint> mPoints;
};

struct CompatPhysicsDebugLine
{
  float mFrom[3];
  float mTo[3];
  uint32_t mColor;  // 0xRRGGBB
};

CompatPhysicsWorld* CompatPhysicsCreateWorld();
// Destroys the world with every body still in it.
void CompatPhysicsDestroyWorld(CompatPhysicsWorld* inWorld);
void CompatPhysicsSetGravity(CompatPhysicsWorld* inWorld, const float inGravity[3]);
void CompatPhysicsGetGravity(const CompatPhysicsWorld* inWorld, float outGravity[3]);
// One step of inSeconds in fixed sub-steps of inMaxTimestep, at most inMaxSubSteps of them. The
// pairs that started touching in it are appended to outNewTouches (may be null).
void CompatPhysicsStep(CompatPhysicsWorld* inWorld, float inSeconds, float inMaxTimestep,
                       int32_t inMaxSubSteps, std::vector<CompatPhysicsNewTouch>* outNewTouches);
// Wireframes of the bodies' shapes and, with inContacts, the contact normals.
void CompatPhysicsDebugDraw(CompatPhysicsWorld* inWorld, bool inShapes, bool inContacts,
                            std::vector<CompatPhysicsDebugLine>* outLines);

// A world starts with material 0 as CompatPhysicsMaterial's defaults. Changes reach contacts
// from the next step on; shapes of a removed material use material 0.
void CompatPhysicsSetMaterial(CompatPhysicsWorld* inWorld, uint16_t inIndex, const CompatPhysicsMaterial& inMaterial);
void CompatPhysicsRemoveMaterial(CompatPhysicsWorld* inWorld, uint16_t inIndex);

// Null when a shape cannot be built (a dynamic body with a triangle mesh, empty data). A moving
// body's centre of mass starts at its shapes' centroid (by volume), turned to their principal
// axes; positions, orientations, joint frames and wheel frames are the body's own (its origin),
// velocities and forces those of its centre of mass.
CompatPhysicsBody* CompatPhysicsCreateBody(CompatPhysicsWorld* inWorld, const CompatPhysicsBodyDesc& inDesc);
void CompatPhysicsDestroyBody(CompatPhysicsWorld* inWorld, CompatPhysicsBody* inBody);
// Whether the two bodies pass through each other.
void CompatPhysicsSetPairIgnored(CompatPhysicsBody* inA, CompatPhysicsBody* inB, bool inIgnored);
bool CompatPhysicsIsPairIgnored(const CompatPhysicsBody* inA, const CompatPhysicsBody* inB);

void* CompatPhysicsGetUserData(const CompatPhysicsBody* inBody);
void CompatPhysicsGetPosition(const CompatPhysicsBody* inBody, float outPosition[3]);
void CompatPhysicsSetPosition(CompatPhysicsBody* inBody, const float inPosition[3]);
// The centre of mass in the body's frame. Setting it moves the mass, not the body: the shapes,
// the pose and the inertia stay (static bodies have none and ignore it).
void CompatPhysicsGetCentreOfMass(const CompatPhysicsBody* inBody, float outPosition[3]);
void CompatPhysicsSetCentreOfMass(CompatPhysicsBody* inBody, const float inPosition[3]);
// Moves shape inIndex (of the description's list) to a new pose in the body's frame; the mass
// stays as it was. False for an index out of range.
bool CompatPhysicsSetShapePose(CompatPhysicsBody* inBody, int32_t inIndex, const float inPosition[3],
                               const float inOrientation[4]);
void CompatPhysicsGetOrientation(const CompatPhysicsBody* inBody, float outOrientation[4]);
void CompatPhysicsSetOrientation(CompatPhysicsBody* inBody, const float inOrientation[4]);
// A kinematic body's target position for the next step.
void CompatPhysicsMoveKinematic(CompatPhysicsBody* inBody, const float inPosition[3]);
void CompatPhysicsGetLinearVelocity(const CompatPhysicsBody* inBody, float outVelocity[3]);
void CompatPhysicsSetLinearVelocity(CompatPhysicsBody* inBody, const float inVelocity[3]);
void CompatPhysicsGetAngularVelocity(const CompatPhysicsBody* inBody, float outVelocity[3]);
void CompatPhysicsSetAngularVelocity(CompatPhysicsBody* inBody, const float inVelocity[3]);
// inImpulse: applied at once; else a force for the next step. inRelativePoint is from the centre
// of mass in world axes (null: at the centre).
void CompatPhysicsApplyForce(CompatPhysicsBody* inBody, const float inForce[3], const float* inRelativePoint,
                             bool inImpulse, bool inWakeUp);
void CompatPhysicsApplyTorque(CompatPhysicsBody* inBody, const float inTorque[3], bool inImpulse,
                              bool inWakeUp);
float CompatPhysicsGetMass(const CompatPhysicsBody* inBody);
bool CompatPhysicsIsDynamic(const CompatPhysicsBody* inBody);
bool CompatPhysicsIsSleeping(const CompatPhysicsBody* inBody);
// Wakes the body for at least inSeconds: at rest, it sleeps when they have run out; still moving
// then, it sleeps once it has rested for Bullet's own rest time.
void CompatPhysicsWakeUp(CompatPhysicsBody* inBody, float inSeconds = 0.4f);
void CompatPhysicsPutToSleep(CompatPhysicsBody* inBody);
void CompatPhysicsSetKinematic(CompatPhysicsBody* inBody, bool inKinematic);
bool CompatPhysicsIsKinematic(const CompatPhysicsBody* inBody);
void CompatPhysicsSetGravityDisabled(CompatPhysicsBody* inBody, bool inDisabled);
bool CompatPhysicsIsGravityDisabled(const CompatPhysicsBody* inBody);

// ---- Joints: six degrees of freedom (btGeneric6DofSpring2Constraint) ----

// Each body's frame is given in its own space; a null body is the world (the frame then is a
// world pose). Per axis (X, Y, Z; angular: about X, Y, Z of the frame): lower > upper is free,
// lower == upper locked, else limited. A spring drives an axis toward its target. The angles are
// those of frame 1's rotation in frame 0 taken as R = Rx Ry Rz: a target of +a about X turns a
// lone body on side 1 by +a about X (and a body on side 0 by -a).
struct CompatPhysicsJointDesc
{
  CompatPhysicsBody* mBodies[2] = {nullptr, nullptr};
  float mFramePosition[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  float mFrameOrientation[2][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  float mLinearLower[3] = {1.0f, 1.0f, 1.0f};
  float mLinearUpper[3] = {-1.0f, -1.0f, -1.0f};
  float mAngularLower[3] = {1.0f, 1.0f, 1.0f};
  float mAngularUpper[3] = {-1.0f, -1.0f, -1.0f};
  bool mLinearSpring[3] = {false, false, false};
  float mLinearStiffness[3] = {0.0f, 0.0f, 0.0f};
  float mLinearDamping[3] = {0.0f, 0.0f, 0.0f};
  float mLinearTarget[3] = {0.0f, 0.0f, 0.0f};
  bool mAngularSpring[3] = {false, false, false};
  float mAngularStiffness[3] = {0.0f, 0.0f, 0.0f};
  float mAngularDamping[3] = {0.0f, 0.0f, 0.0f};
  float mAngularTarget[3] = {0.0f, 0.0f, 0.0f};  // radians about the frame's X, Y, Z
};

// Null without a body, with a body of another world, or with the same body twice.
CompatPhysicsJoint* CompatPhysicsCreateJoint(CompatPhysicsWorld* inWorld, const CompatPhysicsJointDesc& inDesc);
// Limits, springs and targets anew (the bodies and frames stay).
void CompatPhysicsUpdateJoint(CompatPhysicsJoint* inJoint, const CompatPhysicsJointDesc& inDesc);
void CompatPhysicsDestroyJoint(CompatPhysicsWorld* inWorld, CompatPhysicsJoint* inJoint);

// ---- Wheels: a ray cast down the wheel frame's -Z with a spring and damper ----

// A tire's force factor against its slip: straight from the origin to the extremum, straight on
// to the asymptote, flat after it, times mStiffness / 1,000,000; the force is that times the
// wheel's load.
struct CompatPhysicsTire
{
  float mExtremumSlip = 1.0f;
  float mExtremumValue = 1.0f;
  float mAsymptoteSlip = 2.0f;
  float mAsymptoteValue = 0.8f;
  float mStiffness = 1000000.0f;
};

// The frame (in the body's space) is where the suspension hangs from: the wheel rolls along its
// X, and turns about its Z by the steer angle. The spring pushes spring x (compression - target)
// plus damper x the compression's speed, never pulling.
struct CompatPhysicsWheelDesc
{
  float mPosition[3] = {0.0f, 0.0f, 0.0f};
  float mOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float mRadius = 1.0f;
  float mTravel = 1.0f;
  float mSpring = 0.0f;
  float mDamper = 0.0f;
  float mTarget = 0.0f;
  float mInverseWheelMass = 1.0f;
  CompatPhysicsTire mLongitudinal;
  CompatPhysicsTire mLateral;
  float mMotorTorque = 0.0f;
  float mBrakeTorque = 0.0f;
  float mSteerAngle = 0.0f;
};

struct CompatPhysicsWheelState
{
  CompatPhysicsBody* mContactBody = nullptr;  // null: hangs free
  float mPoint[3] = {0.0f, 0.0f, 0.0f};
  float mNormal[3] = {0.0f, 0.0f, 0.0f};
  float mLongitudinalDirection[3] = {0.0f, 0.0f, 0.0f};
  float mLateralDirection[3] = {0.0f, 0.0f, 0.0f};
  float mLoad = 0.0f;         // the suspension's push
  float mCompression = 0.0f;  // metres
  float mLongitudinalSlip = 0.0f;
  float mLateralSlip = 0.0f;
  float mLongitudinalForce = 0.0f;
  float mLateralForce = 0.0f;
  float mAxleSpeed = 0.0f;  // radians per second
};

// Null for a static body; the wheel goes with the body.
CompatPhysicsWheel* CompatPhysicsCreateWheel(CompatPhysicsBody* inBody, const CompatPhysicsWheelDesc& inDesc);
void CompatPhysicsSetWheel(CompatPhysicsWheel* inWheel, const CompatPhysicsWheelDesc& inDesc);
void CompatPhysicsGetWheel(const CompatPhysicsWheel* inWheel, CompatPhysicsWheelDesc& outDesc);
void CompatPhysicsGetWheelState(const CompatPhysicsWheel* inWheel, CompatPhysicsWheelState& outState);
void CompatPhysicsDestroyWheel(CompatPhysicsWheel* inWheel);

// ---- Fluids: particles without interaction ----

// Particles fall (unless mIgnoreGravity) with mExternalAcceleration, slowed by mDamping, bounce
// off static (and, with mCollideDynamic, moving) bodies found by ray tests, and stay on the plane
// mPlaneNormal . p + mPlaneDistance = 0 with mProjectToPlane.
struct CompatPhysicsFluidDesc
{
  int32_t mMaxParticles = 0;
  float mDamping = 0.0f;
  float mExternalAcceleration[3] = {0.0f, 0.0f, 0.0f};
  bool mIgnoreGravity = false;
  bool mCollideStatic = true;
  bool mCollideDynamic = false;
  float mRestitutionStatic = 0.5f;
  float mFrictionStatic = 0.05f;
  float mRestitutionDynamic = 0.5f;
  float mFrictionDynamic = 0.5f;
  bool mProjectToPlane = false;
  float mPlaneNormal[3] = {0.0f, 0.0f, 1.0f};
  float mPlaneDistance = 0.0f;
  std::vector<float> mInitialPositions;  // x, y, z each; at most mMaxParticles are taken
};

struct CompatPhysicsParticle
{
  float mPosition[3];
  float mLifetime;  // remaining seconds; 0 for particles that live forever
  uint32_t mId;
};

// Particles leave the ellipse of radii mDimensions in the emitter's X and Y at mRate a second,
// mSpeed along its Z turned by up to mRandomAngle, moved by up to mRandomPos, living mLifetime
// seconds (0: forever).
struct CompatPhysicsEmitterDesc
{
  float mPosition[3] = {0.0f, 0.0f, 0.0f};
  float mOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float mDimensions[2] = {0.0f, 0.0f};
  float mRandomPos[3] = {0.0f, 0.0f, 0.0f};
  float mRandomAngle = 0.0f;
  float mSpeed = 0.0f;
  float mRate = 0.0f;
  float mLifetime = 0.0f;
};

CompatPhysicsFluid* CompatPhysicsCreateFluid(CompatPhysicsWorld* inWorld, const CompatPhysicsFluidDesc& inDesc);
void CompatPhysicsDestroyFluid(CompatPhysicsWorld* inWorld, CompatPhysicsFluid* inFluid);
CompatPhysicsEmitter* CompatPhysicsCreateEmitter(CompatPhysicsFluid* inFluid, const CompatPhysicsEmitterDesc& inDesc);
void CompatPhysicsSetEmitterPose(CompatPhysicsEmitter* inEmitter, const float inPosition[3],
                                 const float inOrientation[4]);
void CompatPhysicsSetEmitterRate(CompatPhysicsEmitter* inEmitter, float inRate);
float CompatPhysicsGetEmitterRate(const CompatPhysicsEmitter* inEmitter);
void CompatPhysicsDestroyEmitter(CompatPhysicsFluid* inFluid, CompatPhysicsEmitter* inEmitter);
// The live particles, and the identifiers of those made in the last CompatPhysicsStep.
const std::vector<CompatPhysicsParticle>& CompatPhysicsGetParticles(const CompatPhysicsFluid* inFluid);
const std::vector<uint32_t>& CompatPhysicsGetCreatedIds(const CompatPhysicsFluid* inFluid);
