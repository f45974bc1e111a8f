// The optional rigid-body runtime as the physics adapter sees it: abstract classes behind opaque
// handles, reached through a loader. The platform layer supplies the loader (windows/physics);
// when no runtime is built in, the loader answers null and the engine moves entities itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"

// The runtime's interface version the adapter asks for (2.8.1).
constexpr uint32 kPhysicsSDKVersion = 0x02080100;

// Numbered SDK parameters the engine sets or reads.
enum EPhysicsParameter
{
  EPP_SkinWidth = 1,
  EPP_VisualizationScale = 9,
  EPP_VisualizeJointLocalAxes = 27,
  EPP_VisualizeJointLimits = 29,
  EPP_VisualizeContactNormal = 34,
  EPP_VisualizeCollisionShapes = 39,
  EPP_ParameterCount = 64
};

// Actor-pair and group-pair flags.
constexpr uint32 kPhysicsPairIgnore = 0x1;
constexpr uint32 kPhysicsNotifyOnStartTouch = 0x2;
constexpr uint32 kPhysicsNotifyForces = 0x80;

// Body flags.
constexpr uint32 kPhysicsBodyDisableGravity = 0x1;
constexpr uint32 kPhysicsBodyKinematic = 0x80;

enum EPhysicsForceMode
{
  EPFM_Force = 0,
  EPFM_Impulse = 1
};

// Answers of the output stream's assertion report.
enum EPhysicsAssertResponse
{
  EPAR_Continue = 0,
  EPAR_Ignore = 1,
  EPAR_Breakpoint = 2
};

// Memory for the runtime's own records.
class ZUPhysicsAllocator
{
public:
  virtual void* Malloc(size_t inSize, const char* inFileName, int32 inLine) = 0;
  virtual void* Malloc(size_t inSize) = 0;
  virtual void* Realloc(void* inMemory, size_t inSize) = 0;
  virtual void Free(void* inMemory) = 0;
  virtual ~ZUPhysicsAllocator() = default;
};

// Where the runtime's errors, assertion reports and prints go. Texts may be null.
class ZUPhysicsOutputStream
{
public:
  virtual void ReportError(int32 inCode, const char* inMessage, const char* inFile, int32 inLine) = 0;
  virtual EPhysicsAssertResponse ReportAssertViolation(const char* inMessage, const char* inFile,
                                                       int32 inLine) = 0;
  virtual void Print(const char* inMessage) = 0;
  virtual ~ZUPhysicsOutputStream() = default;
};

// The stream cooking writes and mesh creation reads.
class ZUPhysicsStream
{
public:
  virtual ~ZUPhysicsStream() = default;
  virtual uint8 ReadByte() = 0;
  virtual uint16 ReadWord() = 0;
  virtual uint32 ReadDword() = 0;
  virtual float ReadFloat() = 0;
  virtual double ReadDouble() = 0;
  virtual void ReadBuffer(void* outBuffer, uint32 inSize) = 0;
  virtual ZUPhysicsStream& StoreByte(uint8 inValue) = 0;
  virtual ZUPhysicsStream& StoreWord(uint16 inValue) = 0;
  virtual ZUPhysicsStream& StoreDword(uint32 inValue) = 0;
  virtual ZUPhysicsStream& StoreFloat(float inValue) = 0;
  virtual ZUPhysicsStream& StoreDouble(double inValue) = 0;
  virtual ZUPhysicsStream& StoreBuffer(const void* inBuffer, uint32 inSize) = 0;
};

class ZUPhysicsActor;
class ZUPhysicsShape;

// One contact patch: its normal and a run of the pair's points.
struct ZCPhysicsContactPatch
{
  ZCVector3 mNormal;
  int32 mFirstPoint;
  int32 mPointCount;
};

// The patches two touching shapes share.
struct ZCPhysicsContactShapePair
{
  ZUPhysicsShape* mShapes[2];
  int32 mFirstPatch;
  int32 mPatchCount;
};

// What a contact notification carries: the actor pair, the summed normal force and the contact
// stream (shape pairs, their patches and points).
struct ZCPhysicsContactPair
{
  ZUPhysicsActor* mActors[2];
  ZCVector3 mSumNormalForce;
  const ZCPhysicsContactShapePair* mShapePairs;
  int32 mShapePairCount;
  const ZCPhysicsContactPatch* mPatches;
  const ZCVector3* mPoints;
};

// Receives contact notifications during a fetch, on the fetching thread.
class ZUPhysicsContactReport
{
public:
  virtual void OnContactNotify(const ZCPhysicsContactPair& inPair, uint32 inEvents) = 0;
  virtual ~ZUPhysicsContactReport() = default;
};

struct ZCPhysicsDebugPoint
{
  ZCVector3 mPoint;
  uint32 mColor;
};

struct ZCPhysicsDebugLine
{
  ZCVector3 mPoint0;
  ZCVector3 mPoint1;
  uint32 mColor;  // 0xRRGGBB
};

struct ZCPhysicsDebugTriangle
{
  ZCVector3 mPoint0;
  ZCVector3 mPoint1;
  ZCVector3 mPoint2;
  uint32 mColor;  // 0xRRGGBB
};

// What a scene asks to be drawn for debugging; valid until the next step.
struct ZCPhysicsDebugRenderable
{
  const ZCPhysicsDebugPoint* mPoints = nullptr;
  int32 mPointCount = 0;
  const ZCPhysicsDebugLine* mLines = nullptr;
  int32 mLineCount = 0;
  const ZCPhysicsDebugTriangle* mTriangles = nullptr;
  int32 mTriangleCount = 0;
};

struct ZCPhysicsSDKDescription
{
  uint32 mHardwarePageSize = 0;
  uint32 mHardwareMaxPages = 0;
  uint32 mHardwareMaxConvex = 0;
  uint32 mCookerThreadMask = 0;
  uint32 mFlags = 0;
  uint32 mGpuHeapSize = 0;
  uint32 mMeshCacheSize = 0;
};

struct ZCPhysicsSceneDescription
{
  ZCVector3 mGravity = ZCVector3(0.0f, 0.0f, 0.0f);
  ZUPhysicsContactReport* mUserContactReport = nullptr;
  float mMaxTimestep = 0.0f;
  uint32 mMaxIterations = 0;
  uint32 mTimeStepMethod = 0;  // 0 fixed
  uint32 mSimType = 0;         // 0 software, 1 hardware
  uint32 mFlags = 0;
  uint32 mSimThreadPriority = 0;
  uint32 mWorkerThreadPriority = 0;
  uint32 mBackgroundThreadPriority = 0;
  uint32 mSubdivisionLevel = 0;
  uint32 mStaticStructure = 0;
  uint32 mDynamicStructure = 0;
  uint32 mDynamicTreeRebuildRateHint = 0;
  uint32 mSolverBatchSize = 0;
  void* mUserData = nullptr;
};

class ZUPhysicsConvexMesh;
class ZUPhysicsTriangleMesh;
class ZUPhysicsHeightField;

enum EPhysicsShapeType
{
  EPST_Box = 0,
  EPST_Sphere,
  EPST_Capsule,
  EPST_Convex,
  EPST_TriangleMesh,
  EPST_HeightField
};

struct ZCPhysicsShapeDescription
{
  EPhysicsShapeType mType = EPST_Box;
  ZCVector3 mLocalPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCQuat mLocalOrientation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  ZCVector3 mDimensions = ZCVector3(0.0f, 0.0f, 0.0f);  // box half extents
  float mRadius = 0.0f;                                 // sphere, capsule
  float mHeight = 0.0f;                                 // capsule: between the caps' centres, on local Y
  ZUPhysicsConvexMesh* mConvexMesh = nullptr;
  ZUPhysicsTriangleMesh* mTriangleMesh = nullptr;
  ZUPhysicsHeightField* mHeightField = nullptr;
  float mHeightScale = 1.0f;  // height field: sample to local Y
  float mRowScale = 1.0f;     // along local X
  float mColumnScale = 1.0f;  // along local Z
  uint16 mMaterialIndex = 0;
  intptr_t mUserData = 0;
};

struct ZCPhysicsBodyDescription
{
  ZCVector3 mLinearVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mAngularVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  float mMass = 0.0f;  // 0: from the actor's density
  float mMaxAngularVelocity = 0.0f;  // 0: the runtime's own limit
  uint32 mFlags = 0;
};

// An actor is static without a body description.
struct ZCPhysicsActorDescription
{
  const ZCPhysicsShapeDescription* mShapes = nullptr;
  int32 mShapeCount = 0;
  const ZCPhysicsBodyDescription* mBody = nullptr;
  float mDensity = 0.0f;
  ZCVector3 mPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCQuat mOrientation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  void* mUserData = nullptr;
};

// Mesh descriptions for cooking.
constexpr uint32 kPhysicsMeshFlag16BitIndices = 0x2;
constexpr uint32 kPhysicsConvexComputeConvex = 0x4;
constexpr uint32 kPhysicsConvexInflateConvex = 0x8;

struct ZCPhysicsConvexMeshDescription
{
  const ZCVector3* mPoints = nullptr;
  int32 mPointCount = 0;
  // Without triangles (or with kPhysicsConvexComputeConvex) the hull of the points.
  const int16* mTriangles = nullptr;  // three indices a triangle
  int32 mTriangleCount = 0;
  uint32 mFlags = 0;
};

struct ZCPhysicsTriangleMeshDescription
{
  const ZCVector3* mPoints = nullptr;
  int32 mPointCount = 0;
  const int32* mTriangles = nullptr;  // three indices a triangle
  int32 mTriangleCount = 0;
};

class ZUPhysicsScene;
class ZUPhysicsWheelShape;

// A tire's force against its slip: a curve through the origin, the extremum and the asymptote,
// flat after the asymptote, times the stiffness factor.
struct ZCPhysicsTireFunction
{
  float mExtremumSlip = 1.0f;
  float mExtremumValue = 1.0f;
  float mAsymptoteSlip = 2.0f;
  float mAsymptoteValue = 0.8f;
  float mStiffnessFactor = 1000000.0f;
};

// A ray-cast wheel: it hangs from its pose down the pose's Z axis, rolls along X and turns
// about Z by the steer angle.
struct ZCPhysicsWheelShapeDescription
{
  ZCVector3 mLocalPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCQuat mLocalOrientation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  uint16 mMaterialIndex = 0;
  float mRadius = 1.0f;
  float mSuspensionTravel = 1.0f;
  float mSpring = 0.0f;
  float mDamper = 0.0f;
  float mTargetValue = 0.0f;  // the compression (metres) at which the spring pushes nothing
  float mInverseWheelMass = 1.0f;
  ZCPhysicsTireFunction mLongitudinalTireForceFunction;
  ZCPhysicsTireFunction mLateralTireForceFunction;
  float mMotorTorque = 0.0f;
  float mBrakeTorque = 0.0f;
  float mSteerAngle = 0.0f;
  intptr_t mUserData = 0;
};

// What a wheel touches.
struct ZCPhysicsWheelContactData
{
  ZCVector3 mContactPoint = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mContactNormal = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mLongitudinalDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 mLateralDirection = ZCVector3(0.0f, 0.0f, 0.0f);
  float mContactForce = 0.0f;
  float mLongitudinalSlip = 0.0f;
  float mLateralSlip = 0.0f;
  float mLongitudinalImpulse = 0.0f;
  float mLateralImpulse = 0.0f;
  float mContactPosition = 0.0f;  // suspension length from the wheel's pose to the contact, less the radius
};

class ZUPhysicsShape
{
public:
  virtual ~ZUPhysicsShape() = default;
  virtual EPhysicsShapeType GetType() const = 0;
  virtual ZUPhysicsActor* GetActor() const = 0;
  // The pose in the actor's frame.
  virtual ZCVector3 GetLocalPosition() const { return ZCVector3(0.0f, 0.0f, 0.0f); }
  virtual ZCQuat GetLocalOrientation() const { return ZCQuat(0.0f, 0.0f, 0.0f, 1.0f); }
  // Moves the shape on its actor so that it lands on the world pose.
  virtual void SetGlobalPose(const ZCVector3&, const ZCQuat&) {}

  intptr_t mUserData = 0;  // the sub-index given when the actor was built
  bool mVisualization = true;
};

// How long a woken actor stays awake unless told otherwise (20 steps of 1/50 s).
constexpr float kPhysicsSleepInterval = 0.4f;

class ZUPhysicsActor
{
public:
  virtual ~ZUPhysicsActor() = default;
  virtual ZCVector3 GetGlobalPosition() const = 0;
  virtual void SetGlobalPosition(const ZCVector3& inPosition) = 0;
  virtual ZCQuat GetGlobalOrientation() const = 0;
  virtual void SetGlobalOrientation(const ZCQuat& inOrientation) = 0;
  // A kinematic actor's target for the next step.
  virtual void MoveGlobalPosition(const ZCVector3& inPosition) = 0;
  virtual void AddForce(const ZCVector3& inForce, EPhysicsForceMode inMode, bool inWakeUp) = 0;
  virtual void AddTorque(const ZCVector3& inTorque, EPhysicsForceMode inMode, bool inWakeUp) = 0;
  virtual void AddForceAtLocalPosition(const ZCVector3& inForce, const ZCVector3& inLocalPosition,
                                       EPhysicsForceMode inMode, bool inWakeUp) = 0;
  virtual ZCVector3 GetLinearVelocity() const = 0;
  virtual void SetLinearVelocity(const ZCVector3& inVelocity) = 0;
  virtual ZCVector3 GetAngularVelocity() const = 0;
  virtual void SetAngularVelocity(const ZCVector3& inVelocity) = 0;
  virtual float GetMass() const = 0;
  virtual bool IsDynamic() const = 0;
  virtual bool IsSleeping() const = 0;
  // Awake for at least inWakeCounter seconds.
  virtual void WakeUp(float inWakeCounter = kPhysicsSleepInterval) = 0;
  virtual void PutToSleep() = 0;
  virtual void RaiseBodyFlag(uint32 inFlag) = 0;
  virtual void ClearBodyFlag(uint32 inFlag) = 0;
  virtual bool ReadBodyFlag(uint32 inFlag) const = 0;
  virtual int32 GetShapeCount() const = 0;
  virtual ZUPhysicsShape* GetShape(int32 inIndex) const = 0;
  virtual ZUPhysicsScene* GetScene() const { return nullptr; }
  // The velocity of a point given in the actor's frame.
  virtual ZCVector3 GetLocalPointVelocity(const ZCVector3&) const { return ZCVector3(0.0f, 0.0f, 0.0f); }
  virtual void SetCMassOffsetLocalPosition(const ZCVector3&) {}
  // Null when the runtime has no wheels.
  virtual ZUPhysicsWheelShape* CreateWheelShape(const ZCPhysicsWheelShapeDescription&) { return nullptr; }

  void* mUserData = nullptr;  // the donk that owns the actor
};

class ZUPhysicsMaterial
{
public:
  virtual ~ZUPhysicsMaterial() = default;
  virtual uint16 GetMaterialIndex() const = 0;
  virtual void SetRestitution(float inValue) = 0;
  virtual float GetRestitution() const = 0;
  virtual void SetStaticFriction(float inValue) = 0;
  virtual float GetStaticFriction() const = 0;
  virtual void SetDynamicFriction(float inValue) = 0;
  virtual float GetDynamicFriction() const = 0;
};

class ZUPhysicsWheelShape : public ZUPhysicsShape
{
public:
  virtual void SetRadius(float inRadius) = 0;
  virtual float GetRadius() const = 0;
  virtual void SetSuspensionTravel(float inTravel) = 0;
  virtual float GetSuspensionTravel() const = 0;
  virtual void SetSuspension(float inSpring, float inDamper, float inTargetValue) = 0;
  virtual void GetSuspension(float& outSpring, float& outDamper, float& outTargetValue) const = 0;
  virtual void SetLongitudinalTireForceFunction(const ZCPhysicsTireFunction& inFunction) = 0;
  virtual ZCPhysicsTireFunction GetLongitudinalTireForceFunction() const = 0;
  virtual void SetLateralTireForceFunction(const ZCPhysicsTireFunction& inFunction) = 0;
  virtual ZCPhysicsTireFunction GetLateralTireForceFunction() const = 0;
  virtual void SetMotorTorque(float inTorque) = 0;
  virtual void SetBrakeTorque(float inTorque) = 0;
  virtual void SetSteerAngle(float inRadians) = 0;
  virtual float GetSteerAngle() const = 0;
  virtual float GetAxleSpeed() const = 0;
  // The touched shape (null when the wheel hangs free; so does one on a static actor without
  // shapes of ours) and, when outContact is given, the contact.
  virtual ZUPhysicsShape* GetContact(ZCPhysicsWheelContactData* outContact) const = 0;
};

enum EPhysicsD6Motion : uint32
{
  EPD6M_Locked = 0,
  EPD6M_Limited = 1,
  EPD6M_Free = 2
};

constexpr uint32 kPhysicsD6DrivePosition = 0x1;
constexpr uint32 kPhysicsD6DriveVelocity = 0x2;
constexpr uint32 kPhysicsD6SlerpDrive = 0x20;

struct ZCPhysicsJointDrive
{
  uint32 mDriveType = 0;  // kPhysicsD6DrivePosition and / or kPhysicsD6DriveVelocity
  float mSpring = 0.0f;
  float mDamping = 0.0f;
  float mForceLimit = 3.402823e38f;
};

struct ZCPhysicsJointLimit
{
  float mValue = 0.0f;
  float mRestitution = 0.0f;
  float mSpring = 0.0f;
  float mDamping = 0.0f;
};

// A joint of six degrees of freedom. The frame of each actor: X along mLocalAxis (twist), Y along
// mLocalNormal, Z their cross product, at mLocalAnchor. A null actor is the world.
struct ZCPhysicsD6JointDescription
{
  ZUPhysicsActor* mActors[2] = {nullptr, nullptr};
  ZCVector3 mLocalAnchor[2] = {ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f)};
  ZCVector3 mLocalAxis[2] = {ZCVector3(1.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)};
  ZCVector3 mLocalNormal[2] = {ZCVector3(0.0f, 1.0f, 0.0f), ZCVector3(0.0f, 1.0f, 0.0f)};
  EPhysicsD6Motion mXMotion = EPD6M_Free;
  EPhysicsD6Motion mYMotion = EPD6M_Free;
  EPhysicsD6Motion mZMotion = EPD6M_Free;
  EPhysicsD6Motion mTwistMotion = EPD6M_Free;
  EPhysicsD6Motion mSwing1Motion = EPD6M_Free;
  EPhysicsD6Motion mSwing2Motion = EPD6M_Free;
  ZCPhysicsJointLimit mLinearLimit;
  ZCPhysicsJointLimit mSwing1Limit;
  ZCPhysicsJointLimit mSwing2Limit;
  ZCPhysicsJointLimit mTwistLimitLow;
  ZCPhysicsJointLimit mTwistLimitHigh;
  ZCPhysicsJointDrive mXDrive;
  ZCPhysicsJointDrive mYDrive;
  ZCPhysicsJointDrive mZDrive;
  ZCPhysicsJointDrive mSwingDrive;
  ZCPhysicsJointDrive mTwistDrive;
  ZCPhysicsJointDrive mSlerpDrive;
  ZCVector3 mDrivePosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCQuat mDriveOrientation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  uint32 mFlags = 0;  // kPhysicsD6SlerpDrive
  float mMaxForce = 3.402823e38f;
  float mMaxTorque = 3.402823e38f;
};

class ZUPhysicsJoint
{
public:
  virtual ~ZUPhysicsJoint() = default;
  virtual bool IsD6Joint() const = 0;
  virtual ZUPhysicsScene* GetScene() const = 0;
  virtual void SaveToDescription(ZCPhysicsD6JointDescription& outDescription) const = 0;
  virtual void LoadFromDescription(const ZCPhysicsD6JointDescription& inDescription) = 0;
  virtual void SetDrivePosition(const ZCVector3& inPosition) = 0;
  virtual void SetDriveOrientation(const ZCQuat& inOrientation) = 0;
  // The joint's own description, changed in place: motors set their drives on every bone each
  // frame, where a save and load would copy the whole description twice per call. The bodies
  // and frames must stay; DescriptionChanged makes the runtime take the rest (at the latest
  // before the next step).
  virtual ZCPhysicsD6JointDescription& EditDescription() = 0;
  virtual void DescriptionChanged() = 0;
};

// Fluid flags.
constexpr uint32 kPhysicsFluidVisualization = 0x1;
constexpr uint32 kPhysicsFluidDisableGravity = 0x2;
constexpr uint32 kPhysicsFluidCollisionTwoway = 0x4;
constexpr uint32 kPhysicsFluidEnabled = 0x8;
constexpr uint32 kPhysicsFluidHardware = 0x10;
constexpr uint32 kPhysicsFluidProjectToPlane = 0x40;
constexpr uint32 kPhysicsFluidDefaultFlags =
    kPhysicsFluidVisualization | kPhysicsFluidEnabled | kPhysicsFluidHardware;  // 25

// Collision methods (bits).
constexpr uint32 kPhysicsFluidCollideStatic = 0x1;
constexpr uint32 kPhysicsFluidCollideDynamic = 0x2;

enum EPhysicsFluidMethod : uint32
{
  EPFSM_NoParticleInteraction = 0,
  EPFSM_SPH = 1,
  EPFSM_MixedMode = 2
};

// The stride of the runtime's particle records: position, remaining lifetime, identifier.
constexpr uint32 kPhysicsFluidParticleStride = 20;

struct ZCPhysicsFluidDescription
{
  uint32 mMaxParticles = 32767;
  float mRestParticlesPerMeter = 50.0f;
  float mRestDensity = 1000.0f;
  float mKernelRadiusMultiplier = 1.2f;
  float mMotionLimitMultiplier = 3.6f;
  float mCollisionDistanceMultiplier = 0.12f;
  uint32 mPacketSizeMultiplier = 16;
  float mStiffness = 20.0f;
  float mViscosity = 6.0f;
  float mSurfaceTension = 0.0f;
  float mDamping = 0.0f;
  ZCVector3 mExternalAcceleration = ZCVector3(0.0f, 0.0f, 0.0f);
  float mRestitutionForStaticShapes = 0.5f;
  float mDynamicFrictionForStaticShapes = 0.05f;
  float mStaticFrictionForStaticShapes = 0.05f;
  float mAttractionForStaticShapes = 0.0f;
  float mRestitutionForDynamicShapes = 0.5f;
  float mDynamicFrictionForDynamicShapes = 0.5f;
  float mStaticFrictionForDynamicShapes = 0.5f;
  float mAttractionForDynamicShapes = 0.0f;
  float mCollisionResponseCoefficient = 0.2f;
  uint32 mSimulationMethod = EPFSM_SPH;
  uint32 mCollisionMethod = kPhysicsFluidCollideStatic | kPhysicsFluidCollideDynamic;
  uint32 mFlags = kPhysicsFluidDefaultFlags;
  // The plane particles are projected on: mProjectionPlaneNormal . p + mProjectionPlaneDistance = 0.
  ZCVector3 mProjectionPlaneNormal = ZCVector3(0.0f, 0.0f, 1.0f);
  float mProjectionPlaneDistance = 0.0f;
  // Particles present at creation (12-byte stride).
  const ZCVector3* mInitialPositions = nullptr;
  uint32 mInitialCount = 0;
  // Where the runtime writes the particles after every fetch: mParticleCapacity records of
  // kPhysicsFluidParticleStride bytes, their count into *mParticleCount.
  uint8* mParticleBuffer = nullptr;
  uint32 mParticleCapacity = 0;
  uint32* mParticleCount = nullptr;
  // Where the identifiers of particles created in a step go (null: nowhere), at most
  // mCreatedIdCapacity of them, their count into *mCreatedIdCount.
  uint32* mCreatedIds = nullptr;
  uint32 mCreatedIdCapacity = 0;
  uint32* mCreatedIdCount = nullptr;
};

constexpr uint32 kPhysicsEmitterConstantFlowRate = 0x2;
constexpr uint32 kPhysicsEmitterShapeEllipse = 0x2;
constexpr uint32 kPhysicsEmitterDefaultFlags = 25;

// Particles leave the emitter's ellipse (mDimensionX by mDimensionY in its X and Y) along its Z.
struct ZCPhysicsFluidEmitterDescription
{
  ZCVector3 mRelativePosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCQuat mRelativeOrientation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  uint32 mType = kPhysicsEmitterConstantFlowRate;
  uint32 mShape = kPhysicsEmitterShapeEllipse;
  uint32 mMaxParticles = 0;  // 0: no limit of its own
  float mDimensionX = 0.25f;
  float mDimensionY = 0.25f;
  ZCVector3 mRandomPos = ZCVector3(0.0f, 0.0f, 0.0f);
  float mRandomAngle = 0.0f;
  float mFluidVelocityMagnitude = 1.0f;
  float mRate = 100.0f;
  float mParticleLifetime = 0.0f;  // 0: forever
  float mRepulsionCoefficient = 1.0f;
  uint32 mFlags = kPhysicsEmitterDefaultFlags;
};

class ZUPhysicsFluid;

class ZUPhysicsFluidEmitter
{
public:
  virtual ~ZUPhysicsFluidEmitter() = default;
  virtual void SetLocalPose(const ZCVector3& inPosition, const ZCQuat& inOrientation) = 0;
  virtual void SetRate(float inParticlesPerSecond) = 0;
  virtual float GetRate() const = 0;
  virtual ZUPhysicsFluid* GetFluid() const = 0;
};

class ZUPhysicsFluid
{
public:
  virtual ~ZUPhysicsFluid() = default;
  virtual ZUPhysicsScene* GetScene() const = 0;
  virtual uint32 GetFlags() const = 0;
  virtual ZUPhysicsFluidEmitter* CreateEmitter(const ZCPhysicsFluidEmitterDescription& inDescription) = 0;
  virtual void ReleaseEmitter(ZUPhysicsFluidEmitter* inEmitter) = 0;
};

struct ZCPhysicsMaterialDescription
{
  float mDynamicFriction = 0.0f;
  float mStaticFriction = 0.0f;
  float mRestitution = 0.0f;
  ZCVector3 mDirOfAnisotropy = ZCVector3(1.0f, 0.0f, 0.0f);
  uint32 mFrictionCombineMode = 0;  // 0 average, 2 multiply
};

class ZUPhysicsScene
{
public:
  virtual ~ZUPhysicsScene() = default;
  // Records a step of inSeconds; the step runs by the blocking fetch.
  virtual void Simulate(float inSeconds) = 0;
  virtual void FlushStream() = 0;
  // Runs what Simulate recorded and delivers its contacts; false when nothing was recorded.
  virtual bool FetchResults(bool inBlock) = 0;
  virtual void SetGravity(const ZCVector3& inGravity) = 0;
  virtual ZCVector3 GetGravity() const = 0;
  virtual void SetTiming(float inMaxTimestep, uint32 inMaxIterations, uint32 inMethod) = 0;
  virtual void SetActorGroupPairFlags(uint16 inGroup0, uint16 inGroup1, uint32 inFlags) = 0;
  virtual uint32 GetActorGroupPairFlags(uint16 inGroup0, uint16 inGroup1) const = 0;
  virtual ZUPhysicsMaterial* GetMaterialFromIndex(uint16 inIndex) = 0;
  virtual ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) = 0;
  virtual void ReleaseActor(ZUPhysicsActor* inActor) = 0;
  virtual void SetActorPairFlags(ZUPhysicsActor* inA, ZUPhysicsActor* inB, uint32 inFlags) = 0;
  virtual uint32 GetActorPairFlags(ZUPhysicsActor* inA, ZUPhysicsActor* inB) const = 0;
  virtual const ZCPhysicsDebugRenderable* GetDebugRenderable() = 0;
  // Null when the runtime refuses the description.
  virtual ZUPhysicsJoint* CreateJoint(const ZCPhysicsD6JointDescription&) { return nullptr; }
  virtual void ReleaseJoint(ZUPhysicsJoint*) {}
  virtual ZUPhysicsFluid* CreateFluid(const ZCPhysicsFluidDescription&) { return nullptr; }
  virtual void ReleaseFluid(ZUPhysicsFluid*) {}
  virtual ZUPhysicsMaterial* CreateMaterial(const ZCPhysicsMaterialDescription&) { return nullptr; }
  virtual void ReleaseMaterial(ZUPhysicsMaterial*) {}
};

class ZUPhysicsSDK
{
public:
  virtual ~ZUPhysicsSDK() = default;
  virtual bool SetParameter(int32 inParameter, float inValue) = 0;
  virtual float GetParameter(int32 inParameter) const = 0;
  // Null when the scene is refused.
  virtual ZUPhysicsScene* CreateScene(const ZCPhysicsSceneDescription& inDescription) = 0;
  virtual void ReleaseScene(ZUPhysicsScene* inScene) = 0;
  virtual ZUPhysicsConvexMesh* CreateConvexMesh(ZUPhysicsStream& inStream) = 0;
  virtual void ReleaseConvexMesh(ZUPhysicsConvexMesh* inMesh) = 0;
  virtual ZUPhysicsTriangleMesh* CreateTriangleMesh(ZUPhysicsStream& inStream) = 0;
  virtual void ReleaseTriangleMesh(ZUPhysicsTriangleMesh* inMesh) = 0;
  // inSamples: inRows x inColumns 4-byte samples, the low 16 bits a signed height.
  virtual ZUPhysicsHeightField* CreateHeightField(int32 inRows, int32 inColumns, const uint32* inSamples) = 0;
  virtual void ReleaseHeightField(ZUPhysicsHeightField* inField) = 0;
};

class ZUPhysicsCooking
{
public:
  virtual ~ZUPhysicsCooking() = default;
  virtual bool InitCooking(ZUPhysicsAllocator* inAllocator, ZUPhysicsOutputStream* inOutput) = 0;
  virtual void CloseCooking() = 0;
  virtual bool CookConvexMesh(const ZCPhysicsConvexMeshDescription& inDescription,
                              ZUPhysicsStream& outStream) = 0;
  virtual bool CookTriangleMesh(const ZCPhysicsTriangleMeshDescription& inDescription,
                                ZUPhysicsStream& outStream) = 0;
};

// The runtime's loader.
class ZUPhysicsLoader
{
public:
  virtual ~ZUPhysicsLoader() = default;
  // Null when no runtime of that version can be started. outErrorCode may be null.
  virtual ZUPhysicsSDK* CreatePhysicsSDK(uint32 inVersion, ZUPhysicsAllocator* inAllocator,
                                         ZUPhysicsOutputStream* inOutput,
                                         const ZCPhysicsSDKDescription& inDescription,
                                         int32* outErrorCode) = 0;
  virtual ZUPhysicsCooking* GetCookingLib(uint32 inVersion) = 0;
  virtual void ReleasePhysicsSDK(ZUPhysicsSDK* inSDK) = 0;
};

// The platform's loader (windows/physics); it answers null when no runtime is built in.
ZUPhysicsLoader* ZFGetPhysicsLoader();
