// The platform's physics runtime: the engine's runtime interface (engine/physics/PhysicsRuntime.h)
// on compat's Bullet stand-in. Steps run inside the blocking fetch on the calling thread, which
// also delivers the contacts. The runtime's own records come from the allocator the SDK was
// created with; Bullet keeps its own aligned allocator.
#include "engine/physics/PhysicsRuntime.h"

#include <map>
#include <new>
#include <utility>
#include <vector>

#include "compat/CompatPhysics.h"

class ZUPhysicsConvexMesh
{
public:
  std::vector<float> mPoints;
};

class ZUPhysicsTriangleMesh
{
public:
  std::vector<float> mPoints;
  std::vector<int32_t> mTriangles;
};

class ZUPhysicsHeightField
{
public:
  int32 mRows = 0;
  int32 mColumns = 0;
  std::vector<int16_t> mHeights;
};

namespace
{
// Marks at the head of cooked data.
constexpr uint32 kCookedConvex = 0x58564E43;     // "CNVX"
constexpr uint32 kCookedTriangles = 0x48534D54;  // "TMSH"

template <typename T, typename... Args>
T* NewRecord(ZUPhysicsAllocator* inAllocator, Args&&... inArgs)
{
  void* memory = inAllocator->Malloc(sizeof(T));
  return memory ? new (memory) T(std::forward<Args>(inArgs)...) : nullptr;
}

template <typename T>
void DeleteRecord(ZUPhysicsAllocator* inAllocator, T* inRecord)
{
  if (!inRecord)
    return;
  inRecord->~T();
  inAllocator->Free(inRecord);
}

void ToFloats(const ZCVector3& inValue, float outValue[3])
{
  outValue[0] = inValue.mX;
  outValue[1] = inValue.mY;
  outValue[2] = inValue.mZ;
}

ZCVector3 FromFloats(const float inValue[3])
{
  return ZCVector3(inValue[0], inValue[1], inValue[2]);
}

class ZUBulletScene;
class ZUBulletActor;

class ZUBulletShape : public ZUPhysicsShape
{
public:
  ZUBulletShape(EPhysicsShapeType inType, ZUPhysicsActor* inActor) : mType(inType), mActor(inActor) {}
  EPhysicsShapeType GetType() const override { return mType; }
  ZUPhysicsActor* GetActor() const override { return mActor; }

  EPhysicsShapeType mType;
  ZUPhysicsActor* mActor;
};

class ZUBulletActor : public ZUPhysicsActor
{
public:
  ZUBulletActor(ZUPhysicsAllocator* inAllocator, CompatPhysicsBody* inBody)
      : mAllocator(inAllocator), mBody(inBody)
  {
  }
  ~ZUBulletActor() override
  {
    for (ZUBulletShape* shape : mShapes)
      DeleteRecord(mAllocator, shape);
  }

  ZCVector3 GetGlobalPosition() const override
  {
    float position[3];
    CompatPhysicsGetPosition(mBody, position);
    return FromFloats(position);
  }
  void SetGlobalPosition(const ZCVector3& inPosition) override
  {
    float position[3];
    ToFloats(inPosition, position);
    CompatPhysicsSetPosition(mBody, position);
  }
  ZCQuat GetGlobalOrientation() const override
  {
    float rotation[4];
    CompatPhysicsGetOrientation(mBody, rotation);
    return ZCQuat(rotation[0], rotation[1], rotation[2], rotation[3]);
  }
  void SetGlobalOrientation(const ZCQuat& inOrientation) override
  {
    const float rotation[4] = {inOrientation.mX, inOrientation.mY, inOrientation.mZ, inOrientation.mW};
    CompatPhysicsSetOrientation(mBody, rotation);
  }
  void MoveGlobalPosition(const ZCVector3& inPosition) override
  {
    float position[3];
    ToFloats(inPosition, position);
    CompatPhysicsMoveKinematic(mBody, position);
  }
  void AddForce(const ZCVector3& inForce, EPhysicsForceMode inMode, bool inWakeUp) override
  {
    float force[3];
    ToFloats(inForce, force);
    CompatPhysicsApplyForce(mBody, force, nullptr, inMode == EPFM_Impulse, inWakeUp);
  }
  void AddTorque(const ZCVector3& inTorque, EPhysicsForceMode inMode, bool inWakeUp) override
  {
    float torque[3];
    ToFloats(inTorque, torque);
    CompatPhysicsApplyTorque(mBody, torque, inMode == EPFM_Impulse, inWakeUp);
  }
  void AddForceAtLocalPosition(const ZCVector3& inForce, const ZCVector3& inLocalPosition,
                               EPhysicsForceMode inMode, bool inWakeUp) override
  {
    // The local point in world axes, from the centre.
    const ZCQuat q = GetGlobalOrientation();
    const ZCVector3 v = inLocalPosition;
    const ZCVector3 u(q.mX, q.mY, q.mZ);
    const float s = q.mW;
    const float uv = u.mX * v.mX + u.mY * v.mY + u.mZ * v.mZ;
    const float uu = u.mX * u.mX + u.mY * u.mY + u.mZ * u.mZ;
    const ZCVector3 cross(u.mY * v.mZ - u.mZ * v.mY, u.mZ * v.mX - u.mX * v.mZ, u.mX * v.mY - u.mY * v.mX);
    const ZCVector3 rotated = u * (2.0f * uv) + v * (s * s - uu) + cross * (2.0f * s);
    float force[3];
    float at[3];
    ToFloats(inForce, force);
    ToFloats(rotated, at);
    CompatPhysicsApplyForce(mBody, force, at, inMode == EPFM_Impulse, inWakeUp);
  }
  ZCVector3 GetLinearVelocity() const override
  {
    float velocity[3];
    CompatPhysicsGetLinearVelocity(mBody, velocity);
    return FromFloats(velocity);
  }
  void SetLinearVelocity(const ZCVector3& inVelocity) override
  {
    float velocity[3];
    ToFloats(inVelocity, velocity);
    CompatPhysicsSetLinearVelocity(mBody, velocity);
  }
  ZCVector3 GetAngularVelocity() const override
  {
    float velocity[3];
    CompatPhysicsGetAngularVelocity(mBody, velocity);
    return FromFloats(velocity);
  }
  void SetAngularVelocity(const ZCVector3& inVelocity) override
  {
    float velocity[3];
    ToFloats(inVelocity, velocity);
    CompatPhysicsSetAngularVelocity(mBody, velocity);
  }
  float GetMass() const override { return CompatPhysicsGetMass(mBody); }
  bool IsDynamic() const override { return CompatPhysicsIsDynamic(mBody); }
  bool IsSleeping() const override { return CompatPhysicsIsSleeping(mBody); }
  void WakeUp() override { CompatPhysicsWakeUp(mBody); }
  void PutToSleep() override { CompatPhysicsPutToSleep(mBody); }
  void RaiseBodyFlag(uint32 inFlag) override { SetBodyFlag(inFlag, true); }
  void ClearBodyFlag(uint32 inFlag) override { SetBodyFlag(inFlag, false); }
  bool ReadBodyFlag(uint32 inFlag) const override
  {
    if (inFlag == kPhysicsBodyKinematic)
      return CompatPhysicsIsKinematic(mBody);
    if (inFlag == kPhysicsBodyDisableGravity)
      return CompatPhysicsIsGravityDisabled(mBody);
    return false;
  }
  int32 GetShapeCount() const override { return static_cast<int32>(mShapes.size()); }
  ZUPhysicsShape* GetShape(int32 inIndex) const override
  {
    return inIndex >= 0 && inIndex < GetShapeCount() ? mShapes[static_cast<size_t>(inIndex)] : nullptr;
  }

  void SetBodyFlag(uint32 inFlag, bool inSet)
  {
    if (inFlag & kPhysicsBodyKinematic)
      CompatPhysicsSetKinematic(mBody, inSet);
    if (inFlag & kPhysicsBodyDisableGravity)
      CompatPhysicsSetGravityDisabled(mBody, inSet);
  }

  ZUPhysicsAllocator* mAllocator;
  CompatPhysicsBody* mBody;
  std::vector<ZUBulletShape*> mShapes;
};

class ZUBulletMaterial : public ZUPhysicsMaterial
{
public:
  explicit ZUBulletMaterial(uint16 inIndex) : mIndex(inIndex) {}
  uint16 GetMaterialIndex() const override { return mIndex; }
  void SetRestitution(float inValue) override { mRestitution = inValue; }
  float GetRestitution() const override { return mRestitution; }
  void SetStaticFriction(float inValue) override { mStaticFriction = inValue; }
  float GetStaticFriction() const override { return mStaticFriction; }
  void SetDynamicFriction(float inValue) override { mDynamicFriction = inValue; }
  float GetDynamicFriction() const override { return mDynamicFriction; }

  uint16 mIndex;
  float mRestitution = 0.0f;
  float mStaticFriction = 0.5f;
  float mDynamicFriction = 0.5f;
};

class ZUBulletSDK;

class ZUBulletScene : public ZUPhysicsScene
{
public:
  ZUBulletScene(ZUBulletSDK* inSDK, ZUPhysicsAllocator* inAllocator,
                const ZCPhysicsSceneDescription& inDescription)
      : mSDK(inSDK),
        mAllocator(inAllocator),
        mWorld(CompatPhysicsCreateWorld()),
        mReport(inDescription.mUserContactReport),
        mMaxTimestep(inDescription.mMaxTimestep > 0.0f ? inDescription.mMaxTimestep : 1.0f / 60.0f),
        mMaxIterations(inDescription.mMaxIterations > 0 ? inDescription.mMaxIterations : 8),
        mDefaultMaterial(0)
  {
    SetGravity(inDescription.mGravity);
  }
  ~ZUBulletScene() override
  {
    for (ZUBulletActor* actor : mActors)
    {
      CompatPhysicsDestroyBody(mWorld, actor->mBody);
      DeleteRecord(mAllocator, actor);
    }
    CompatPhysicsDestroyWorld(mWorld);
  }

  void Simulate(float inSeconds) override
  {
    mPendingSeconds = inSeconds;
    mHasPendingStep = true;
  }
  void FlushStream() override {}
  bool FetchResults(bool) override;
  void SetGravity(const ZCVector3& inGravity) override
  {
    float gravity[3];
    ToFloats(inGravity, gravity);
    CompatPhysicsSetGravity(mWorld, gravity);
  }
  ZCVector3 GetGravity() const override
  {
    float gravity[3];
    CompatPhysicsGetGravity(mWorld, gravity);
    return FromFloats(gravity);
  }
  void SetTiming(float inMaxTimestep, uint32 inMaxIterations, uint32) override
  {
    if (inMaxTimestep > 0.0f)
      mMaxTimestep = inMaxTimestep;
    if (inMaxIterations > 0)
      mMaxIterations = inMaxIterations;
  }
  void SetActorGroupPairFlags(uint16 inGroup0, uint16 inGroup1, uint32 inFlags) override
  {
    mGroupPairFlags[GroupKey(inGroup0, inGroup1)] = inFlags;
  }
  uint32 GetActorGroupPairFlags(uint16 inGroup0, uint16 inGroup1) const override
  {
    const auto found = mGroupPairFlags.find(GroupKey(inGroup0, inGroup1));
    return found == mGroupPairFlags.end() ? 0 : found->second;
  }
  ZUPhysicsMaterial* GetMaterialFromIndex(uint16 inIndex) override
  {
    return inIndex == 0 ? &mDefaultMaterial : nullptr;
  }
  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) override;
  void ReleaseActor(ZUPhysicsActor* inActor) override
  {
    auto* actor = static_cast<ZUBulletActor*>(inActor);
    for (size_t i = 0; i < mActors.size(); ++i)
    {
      if (mActors[i] == actor)
      {
        mActors.erase(mActors.begin() + static_cast<std::ptrdiff_t>(i));
        CompatPhysicsDestroyBody(mWorld, actor->mBody);
        DeleteRecord(mAllocator, actor);
        return;
      }
    }
  }
  void SetActorPairFlags(ZUPhysicsActor* inA, ZUPhysicsActor* inB, uint32 inFlags) override
  {
    CompatPhysicsSetPairIgnored(static_cast<ZUBulletActor*>(inA)->mBody,
                                static_cast<ZUBulletActor*>(inB)->mBody, (inFlags & kPhysicsPairIgnore) != 0);
  }
  uint32 GetActorPairFlags(ZUPhysicsActor* inA, ZUPhysicsActor* inB) const override
  {
    return CompatPhysicsIsPairIgnored(static_cast<ZUBulletActor*>(inA)->mBody,
                                      static_cast<ZUBulletActor*>(inB)->mBody)
               ? kPhysicsPairIgnore
               : 0;
  }
  const ZCPhysicsDebugRenderable* GetDebugRenderable() override;

  static uint32 GroupKey(uint16 inA, uint16 inB)
  {
    return inA < inB ? (uint32(inA) << 16) | inB : (uint32(inB) << 16) | inA;
  }

  ZUBulletSDK* mSDK;
  ZUPhysicsAllocator* mAllocator;
  CompatPhysicsWorld* mWorld;
  ZUPhysicsContactReport* mReport;
  float mMaxTimestep;
  uint32 mMaxIterations;
  float mPendingSeconds = 0.0f;
  bool mHasPendingStep = false;
  std::map<uint32, uint32> mGroupPairFlags;
  ZUBulletMaterial mDefaultMaterial;
  std::vector<ZUBulletActor*> mActors;
  std::vector<CompatPhysicsNewTouch> mNewTouches;
  // The contact stream handed to the report, reused from step to step.
  std::vector<ZCPhysicsContactShapePair> mShapePairs;
  std::vector<ZCPhysicsContactPatch> mPatches;
  std::vector<ZCVector3> mPoints;
  std::vector<CompatPhysicsDebugLine> mDebugSource;
  std::vector<ZCPhysicsDebugLine> mDebugLines;
  ZCPhysicsDebugRenderable mRenderable;
};

class ZUBulletSDK : public ZUPhysicsSDK
{
public:
  explicit ZUBulletSDK(ZUPhysicsAllocator* inAllocator) : mAllocator(inAllocator)
  {
    for (float& value : mParameters)
      value = 0.0f;
  }
  ~ZUBulletSDK() override
  {
    while (!mScenes.empty())
      ReleaseScene(mScenes.back());
  }

  bool SetParameter(int32 inParameter, float inValue) override
  {
    if (inParameter < 0 || inParameter >= EPP_ParameterCount)
      return false;
    mParameters[inParameter] = inValue;
    return true;
  }
  float GetParameter(int32 inParameter) const override
  {
    return inParameter >= 0 && inParameter < EPP_ParameterCount ? mParameters[inParameter] : 0.0f;
  }
  ZUPhysicsScene* CreateScene(const ZCPhysicsSceneDescription& inDescription) override
  {
    ZUBulletScene* scene = NewRecord<ZUBulletScene>(mAllocator, this, mAllocator, inDescription);
    if (scene && !scene->mWorld)
    {
      DeleteRecord(mAllocator, scene);
      return nullptr;
    }
    if (scene)
      mScenes.push_back(scene);
    return scene;
  }
  void ReleaseScene(ZUPhysicsScene* inScene) override
  {
    for (size_t i = 0; i < mScenes.size(); ++i)
    {
      if (mScenes[i] == inScene)
      {
        mScenes.erase(mScenes.begin() + static_cast<std::ptrdiff_t>(i));
        ZUBulletScene* scene = static_cast<ZUBulletScene*>(inScene);
        // The scene owns its contact report, as the description handed it over.
        ZUPhysicsContactReport* report = scene->mReport;
        DeleteRecord(mAllocator, scene);
        DeleteRecord(mAllocator, report);
        return;
      }
    }
  }
  ZUPhysicsConvexMesh* CreateConvexMesh(ZUPhysicsStream& inStream) override
  {
    if (inStream.ReadDword() != kCookedConvex)
      return nullptr;
    const uint32 count = inStream.ReadDword();
    ZUPhysicsConvexMesh* mesh = NewRecord<ZUPhysicsConvexMesh>(mAllocator);
    mesh->mPoints.resize(size_t(count) * 3);
    for (float& value : mesh->mPoints)
      value = inStream.ReadFloat();
    return mesh;
  }
  void ReleaseConvexMesh(ZUPhysicsConvexMesh* inMesh) override { DeleteRecord(mAllocator, inMesh); }
  ZUPhysicsTriangleMesh* CreateTriangleMesh(ZUPhysicsStream& inStream) override
  {
    if (inStream.ReadDword() != kCookedTriangles)
      return nullptr;
    ZUPhysicsTriangleMesh* mesh = NewRecord<ZUPhysicsTriangleMesh>(mAllocator);
    mesh->mPoints.resize(size_t(inStream.ReadDword()) * 3);
    for (float& value : mesh->mPoints)
      value = inStream.ReadFloat();
    mesh->mTriangles.resize(size_t(inStream.ReadDword()) * 3);
    for (int32_t& index : mesh->mTriangles)
      index = static_cast<int32_t>(inStream.ReadDword());
    return mesh;
  }
  void ReleaseTriangleMesh(ZUPhysicsTriangleMesh* inMesh) override { DeleteRecord(mAllocator, inMesh); }
  ZUPhysicsHeightField* CreateHeightField(int32 inRows, int32 inColumns, const uint32* inSamples) override
  {
    if (inRows < 2 || inColumns < 2 || !inSamples)
      return nullptr;
    ZUPhysicsHeightField* field = NewRecord<ZUPhysicsHeightField>(mAllocator);
    field->mRows = inRows;
    field->mColumns = inColumns;
    field->mHeights.resize(size_t(inRows) * size_t(inColumns));
    for (size_t i = 0; i < field->mHeights.size(); ++i)
      field->mHeights[i] = static_cast<int16_t>(inSamples[i] & 0xFFFF);
    return field;
  }
  void ReleaseHeightField(ZUPhysicsHeightField* inField) override { DeleteRecord(mAllocator, inField); }

  ZUPhysicsAllocator* mAllocator;
  float mParameters[EPP_ParameterCount];
  std::vector<ZUBulletScene*> mScenes;
};

bool ZUBulletScene::FetchResults(bool)
{
  if (!mHasPendingStep)
    return false;
  mHasPendingStep = false;
  mNewTouches.clear();
  CompatPhysicsStep(mWorld, mPendingSeconds, mMaxTimestep, static_cast<int32_t>(mMaxIterations),
                    &mNewTouches);
  const uint32 flags = GetActorGroupPairFlags(0, 0);
  if (!mReport || !(flags & kPhysicsNotifyOnStartTouch))
    return true;
  for (const CompatPhysicsNewTouch& touch : mNewTouches)
  {
    auto* actorA = static_cast<ZUBulletActor*>(CompatPhysicsGetUserData(touch.mBodyA));
    auto* actorB = static_cast<ZUBulletActor*>(CompatPhysicsGetUserData(touch.mBodyB));
    if (!actorA || !actorB)
      continue;
    // One shape pair per pair of shape indices; each point is a patch of its own.
    mShapePairs.clear();
    mPatches.clear();
    mPoints.clear();
    ZCVector3 force(0.0f, 0.0f, 0.0f);
    std::map<std::pair<int32_t, int32_t>, std::vector<const CompatPhysicsContactPoint*>> byShapes;
    for (const CompatPhysicsContactPoint& point : touch.mPoints)
    {
      byShapes[{point.mShapeA, point.mShapeB}].push_back(&point);
      if (mPendingSeconds > 0.0f)
        force += FromFloats(point.mNormal) * (point.mImpulse / mPendingSeconds);
    }
    for (const auto& [shapes, points] : byShapes)
    {
      ZCPhysicsContactShapePair pair;
      pair.mShapes[0] = actorA->GetShape(shapes.first);
      pair.mShapes[1] = actorB->GetShape(shapes.second);
      pair.mFirstPatch = static_cast<int32>(mPatches.size());
      pair.mPatchCount = static_cast<int32>(points.size());
      for (const CompatPhysicsContactPoint* point : points)
      {
        mPatches.push_back(
            ZCPhysicsContactPatch{FromFloats(point->mNormal), static_cast<int32>(mPoints.size()), 1});
        mPoints.push_back(FromFloats(point->mPosition));
      }
      if (pair.mShapes[0] && pair.mShapes[1])
        mShapePairs.push_back(pair);
    }
    ZCPhysicsContactPair contact;
    contact.mActors[0] = actorA;
    contact.mActors[1] = actorB;
    contact.mSumNormalForce = (flags & kPhysicsNotifyForces) ? force : ZCVector3(0.0f, 0.0f, 0.0f);
    contact.mShapePairs = mShapePairs.data();
    contact.mShapePairCount = static_cast<int32>(mShapePairs.size());
    contact.mPatches = mPatches.data();
    contact.mPoints = mPoints.data();
    mReport->OnContactNotify(contact, kPhysicsNotifyOnStartTouch);
  }
  return true;
}

ZUPhysicsActor* ZUBulletScene::CreateActor(const ZCPhysicsActorDescription& inDescription)
{
  if (inDescription.mShapeCount <= 0 || !inDescription.mShapes)
    return nullptr;
  std::vector<CompatPhysicsShape> shapes(static_cast<size_t>(inDescription.mShapeCount));
  for (int32 i = 0; i < inDescription.mShapeCount; ++i)
  {
    const ZCPhysicsShapeDescription& source = inDescription.mShapes[i];
    CompatPhysicsShape& shape = shapes[static_cast<size_t>(i)];
    ToFloats(source.mLocalPosition, shape.mPosition);
    shape.mOrientation[0] = source.mLocalOrientation.mX;
    shape.mOrientation[1] = source.mLocalOrientation.mY;
    shape.mOrientation[2] = source.mLocalOrientation.mZ;
    shape.mOrientation[3] = source.mLocalOrientation.mW;
    ToFloats(source.mDimensions, shape.mHalfExtents);
    shape.mRadius = source.mRadius;
    shape.mHeight = source.mHeight;
    switch (source.mType)
    {
      case EPST_Box:
        shape.mKind = kCompatShapeBox;
        break;
      case EPST_Sphere:
        shape.mKind = kCompatShapeSphere;
        break;
      case EPST_Capsule:
        shape.mKind = kCompatShapeCapsule;
        break;
      case EPST_Convex:
        if (!source.mConvexMesh)
          return nullptr;
        shape.mKind = kCompatShapeConvexHull;
        shape.mPoints = source.mConvexMesh->mPoints;
        break;
      case EPST_TriangleMesh:
        if (!source.mTriangleMesh)
          return nullptr;
        shape.mKind = kCompatShapeTriangleMesh;
        shape.mPoints = source.mTriangleMesh->mPoints;
        shape.mTriangles = source.mTriangleMesh->mTriangles;
        break;
      case EPST_HeightField:
        if (!source.mHeightField)
          return nullptr;
        shape.mKind = kCompatShapeHeightField;
        shape.mRows = source.mHeightField->mRows;
        shape.mColumns = source.mHeightField->mColumns;
        shape.mHeights = source.mHeightField->mHeights;
        shape.mHeightScale = source.mHeightScale;
        shape.mRowScale = source.mRowScale;
        shape.mColumnScale = source.mColumnScale;
        break;
      default:
        return nullptr;
    }
  }
  CompatPhysicsBodyDesc body;
  body.mShapes = shapes.data();
  body.mShapeCount = inDescription.mShapeCount;
  body.mIsDynamic = inDescription.mBody != nullptr;
  body.mDensity = inDescription.mDensity;
  ToFloats(inDescription.mPosition, body.mPosition);
  body.mOrientation[0] = inDescription.mOrientation.mX;
  body.mOrientation[1] = inDescription.mOrientation.mY;
  body.mOrientation[2] = inDescription.mOrientation.mZ;
  body.mOrientation[3] = inDescription.mOrientation.mW;
  if (const ZCPhysicsBodyDescription* dynamic = inDescription.mBody)
  {
    body.mMass = dynamic->mMass;
    ToFloats(dynamic->mLinearVelocity, body.mLinearVelocity);
    ToFloats(dynamic->mAngularVelocity, body.mAngularVelocity);
    body.mIsKinematic = (dynamic->mFlags & kPhysicsBodyKinematic) != 0;
    body.mDisableGravity = (dynamic->mFlags & kPhysicsBodyDisableGravity) != 0;
  }
  ZUBulletActor* actor = NewRecord<ZUBulletActor>(mAllocator, mAllocator, nullptr);
  body.mUserData = actor;
  actor->mBody = CompatPhysicsCreateBody(mWorld, body);
  if (!actor->mBody)
  {
    DeleteRecord(mAllocator, actor);
    return nullptr;
  }
  actor->mUserData = inDescription.mUserData;
  for (int32 i = 0; i < inDescription.mShapeCount; ++i)
  {
    ZUBulletShape* shape = NewRecord<ZUBulletShape>(mAllocator, inDescription.mShapes[i].mType, actor);
    shape->mUserData = inDescription.mShapes[i].mUserData;
    actor->mShapes.push_back(shape);
  }
  mActors.push_back(actor);
  return actor;
}

const ZCPhysicsDebugRenderable* ZUBulletScene::GetDebugRenderable()
{
  mDebugSource.clear();
  mDebugLines.clear();
  if (mSDK->GetParameter(EPP_VisualizationScale) > 0.0f)
  {
    CompatPhysicsDebugDraw(mWorld, mSDK->GetParameter(EPP_VisualizeCollisionShapes) != 0.0f,
                           mSDK->GetParameter(EPP_VisualizeContactNormal) != 0.0f, &mDebugSource);
  }
  for (const CompatPhysicsDebugLine& line : mDebugSource)
    mDebugLines.push_back(ZCPhysicsDebugLine{FromFloats(line.mFrom), FromFloats(line.mTo), line.mColor});
  mRenderable = ZCPhysicsDebugRenderable();
  mRenderable.mLines = mDebugLines.data();
  mRenderable.mLineCount = static_cast<int32>(mDebugLines.size());
  return &mRenderable;
}

class ZUBulletCooking : public ZUPhysicsCooking
{
public:
  bool InitCooking(ZUPhysicsAllocator*, ZUPhysicsOutputStream*) override { return true; }
  void CloseCooking() override {}
  bool CookConvexMesh(const ZCPhysicsConvexMeshDescription& inDescription,
                      ZUPhysicsStream& outStream) override
  {
    if (!inDescription.mPoints || inDescription.mPointCount < 4)
      return false;
    outStream.StoreDword(kCookedConvex).StoreDword(static_cast<uint32>(inDescription.mPointCount));
    for (int32 i = 0; i < inDescription.mPointCount; ++i)
    {
      const ZCVector3& point = inDescription.mPoints[i];
      outStream.StoreFloat(point.mX).StoreFloat(point.mY).StoreFloat(point.mZ);
    }
    return true;
  }
  bool CookTriangleMesh(const ZCPhysicsTriangleMeshDescription& inDescription,
                        ZUPhysicsStream& outStream) override
  {
    if (!inDescription.mPoints || !inDescription.mTriangles || inDescription.mTriangleCount <= 0)
      return false;
    for (int32 i = 0; i < inDescription.mTriangleCount * 3; ++i)
    {
      if (inDescription.mTriangles[i] < 0 || inDescription.mTriangles[i] >= inDescription.mPointCount)
        return false;
    }
    outStream.StoreDword(kCookedTriangles).StoreDword(static_cast<uint32>(inDescription.mPointCount));
    for (int32 i = 0; i < inDescription.mPointCount; ++i)
    {
      const ZCVector3& point = inDescription.mPoints[i];
      outStream.StoreFloat(point.mX).StoreFloat(point.mY).StoreFloat(point.mZ);
    }
    outStream.StoreDword(static_cast<uint32>(inDescription.mTriangleCount));
    for (int32 i = 0; i < inDescription.mTriangleCount * 3; ++i)
      outStream.StoreDword(static_cast<uint32>(inDescription.mTriangles[i]));
    return true;
  }
};

class ZUBulletLoader : public ZUPhysicsLoader
{
public:
  ZUPhysicsSDK* CreatePhysicsSDK(uint32 inVersion, ZUPhysicsAllocator* inAllocator,
                                 ZUPhysicsOutputStream* inOutput, const ZCPhysicsSDKDescription&,
                                 int32* outErrorCode) override
  {
    if (inVersion != kPhysicsSDKVersion || !inAllocator || !CompatPhysicsIsAvailable())
    {
      if (outErrorCode)
        *outErrorCode = 1;
      return nullptr;
    }
    (void)inOutput;
    if (outErrorCode)
      *outErrorCode = 0;
    return NewRecord<ZUBulletSDK>(inAllocator, inAllocator);
  }
  ZUPhysicsCooking* GetCookingLib(uint32 inVersion) override
  {
    static ZUBulletCooking sCooking;
    return inVersion == kPhysicsSDKVersion && CompatPhysicsIsAvailable() ? &sCooking : nullptr;
  }
  void ReleasePhysicsSDK(ZUPhysicsSDK* inSDK) override
  {
    if (!inSDK)
      return;
    auto* sdk = static_cast<ZUBulletSDK*>(inSDK);
    DeleteRecord(sdk->mAllocator, sdk);
  }
};
}  // namespace

ZUPhysicsLoader* ZFGetPhysicsLoader()
{
  static ZUBulletLoader sLoader;
  return &sLoader;
}
