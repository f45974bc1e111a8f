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

// Null when a shape cannot be built (a dynamic body with a triangle mesh, empty data).
CompatPhysicsBody* CompatPhysicsCreateBody(CompatPhysicsWorld* inWorld, const CompatPhysicsBodyDesc& inDesc);
void CompatPhysicsDestroyBody(CompatPhysicsWorld* inWorld, CompatPhysicsBody* inBody);
// Whether the two bodies pass through each other.
void CompatPhysicsSetPairIgnored(CompatPhysicsBody* inA, CompatPhysicsBody* inB, bool inIgnored);
bool CompatPhysicsIsPairIgnored(const CompatPhysicsBody* inA, const CompatPhysicsBody* inB);

void* CompatPhysicsGetUserData(const CompatPhysicsBody* inBody);
void CompatPhysicsGetPosition(const CompatPhysicsBody* inBody, float outPosition[3]);
void CompatPhysicsSetPosition(CompatPhysicsBody* inBody, const float inPosition[3]);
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
void CompatPhysicsWakeUp(CompatPhysicsBody* inBody);
void CompatPhysicsPutToSleep(CompatPhysicsBody* inBody);
void CompatPhysicsSetKinematic(CompatPhysicsBody* inBody, bool inKinematic);
bool CompatPhysicsIsKinematic(const CompatPhysicsBody* inBody);
void CompatPhysicsSetGravityDisabled(CompatPhysicsBody* inBody, bool inDisabled);
bool CompatPhysicsIsGravityDisabled(const CompatPhysicsBody* inBody);
