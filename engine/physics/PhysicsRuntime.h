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
struct ZCPhysicsConvexMeshDescription
{
  const ZCVector3* mPoints = nullptr;
  int32 mPointCount = 0;
};

struct ZCPhysicsTriangleMeshDescription
{
  const ZCVector3* mPoints = nullptr;
  int32 mPointCount = 0;
  const int32* mTriangles = nullptr;  // three indices a triangle
  int32 mTriangleCount = 0;
};

class ZUPhysicsShape
{
public:
  virtual ~ZUPhysicsShape() = default;
  virtual EPhysicsShapeType GetType() const = 0;
  virtual ZUPhysicsActor* GetActor() const = 0;

  intptr_t mUserData = 0;  // the sub-index given when the actor was built
};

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
  virtual void WakeUp() = 0;
  virtual void PutToSleep() = 0;
  virtual void RaiseBodyFlag(uint32 inFlag) = 0;
  virtual void ClearBodyFlag(uint32 inFlag) = 0;
  virtual bool ReadBodyFlag(uint32 inFlag) const = 0;
  virtual int32 GetShapeCount() const = 0;
  virtual ZUPhysicsShape* GetShape(int32 inIndex) const = 0;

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
