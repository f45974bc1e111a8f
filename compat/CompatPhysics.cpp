// The rigid-body stand-in on Bullet (see CompatPhysics.h).
#include "compat/CompatPhysics.h"

#if ZARNITH_HAS_BULLET

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>

struct CompatPhysicsBody
{
  btRigidBody* mBody = nullptr;
  btDefaultMotionState* mMotionState = nullptr;
  btCollisionShape* mTopShape = nullptr;
  std::vector<btCollisionShape*> mShapes;
  std::vector<btTriangleIndexVertexArray*> mMeshes;
  // Heights and triangles the shapes point into, kept for the body's life.
  std::vector<std::vector<int16_t>> mHeightData;
  std::vector<std::vector<float>> mPointData;
  std::vector<std::vector<int32_t>> mTriangleData;
  int32_t mShapeCount = 0;
  // Every body is a compound whose child i is shape i. The body's frame (what callers place and
  // read) is Bullet's centre-of-mass frame times mCentre's inverse.
  btCompoundShape* mCompound = nullptr;
  btTransform mCentre = btTransform::getIdentity();  // centre of mass in the body's frame
  std::vector<btTransform> mShapePoses;              // each shape in the body's frame
  std::vector<btTransform> mShapeOffsets;            // Bullet's shape to the description's origin
  std::vector<uint16_t> mShapeMaterials;
  float mWakeCounter = 0.0f;  // seconds the body stays awake at the least
  float mMaxAngularVelocity = 0.0f;  // 0: none
  bool mIsDynamic = false;
  bool mIsKinematic = false;
  bool mGravityDisabled = false;
  float mMass = 0.0f;
  btVector3 mInertia = btVector3(0, 0, 0);
  void* mUserData = nullptr;
  CompatPhysicsWorld* mWorld = nullptr;
  std::vector<CompatPhysicsWheel*> mWheels;
};

namespace
{
class LineCollector : public btIDebugDraw
{
public:
  explicit LineCollector(std::vector<CompatPhysicsDebugLine>* outLines) : mLines(outLines) {}

  void drawLine(const btVector3& inFrom, const btVector3& inTo, const btVector3& inColor) override
  {
    CompatPhysicsDebugLine line;
    for (int i = 0; i < 3; ++i)
    {
      line.mFrom[i] = inFrom[i];
      line.mTo[i] = inTo[i];
    }
    auto channel = [](btScalar inValue)
    { return static_cast<uint32_t>(std::clamp(inValue, btScalar(0), btScalar(1)) * 255.0f + 0.5f); };
    line.mColor = (channel(inColor.x()) << 16) | (channel(inColor.y()) << 8) | channel(inColor.z());
    mLines->push_back(line);
  }
  void drawContactPoint(const btVector3& inPoint, const btVector3& inNormal, btScalar, int,
                        const btVector3& inColor) override
  {
    drawLine(inPoint, inPoint + inNormal, inColor);
  }
  void reportErrorWarning(const char*) override {}
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int inMode) override { mMode = inMode; }
  int getDebugMode() const override { return mMode; }

private:
  std::vector<CompatPhysicsDebugLine>* mLines;
  int mMode = 0;
};

btVector3 Vector(const float inValue[3])
{
  return btVector3(inValue[0], inValue[1], inValue[2]);
}

void Store(const btVector3& inValue, float outValue[3])
{
  outValue[0] = inValue.x();
  outValue[1] = inValue.y();
  outValue[2] = inValue.z();
}

btTransform Transform(const float inPosition[3], const float inOrientation[4])
{
  return btTransform(btQuaternion(inOrientation[0], inOrientation[1], inOrientation[2], inOrientation[3]),
                     Vector(inPosition));
}

// The volume of the convex hull of the points.
float HullVolume(const std::vector<float>& inPoints)
{
  btConvexHullComputer hull;
  hull.compute(inPoints.data(), 3 * sizeof(float), static_cast<int>(inPoints.size() / 3), 0.0f, 0.0f);
  btVector3 centre(0, 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i)
    centre += hull.vertices[i];
  if (hull.vertices.size() > 0)
    centre /= btScalar(hull.vertices.size());
  btScalar volume = 0;
  for (int f = 0; f < hull.faces.size(); ++f)
  {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btVector3 a = hull.vertices[first->getSourceVertex()] - centre;
    const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
    while (edge->getTargetVertex() != first->getSourceVertex())
    {
      const btVector3 b = hull.vertices[edge->getSourceVertex()] - centre;
      const btVector3 c = hull.vertices[edge->getTargetVertex()] - centre;
      volume += std::fabs(a.dot(b.cross(c))) / 6.0f;
      edge = edge->getNextEdgeOfFace();
    }
  }
  return static_cast<float>(volume);
}

float ShapeVolume(const CompatPhysicsShape& inShape)
{
  const float pi = 3.14159265f;
  switch (inShape.mKind)
  {
    case kCompatShapeBox:
      return 8.0f * inShape.mHalfExtents[0] * inShape.mHalfExtents[1] * inShape.mHalfExtents[2];
    case kCompatShapeSphere:
      return 4.0f / 3.0f * pi * inShape.mRadius * inShape.mRadius * inShape.mRadius;
    case kCompatShapeCapsule:
      return pi * inShape.mRadius * inShape.mRadius * inShape.mHeight +
             4.0f / 3.0f * pi * inShape.mRadius * inShape.mRadius * inShape.mRadius;
    case kCompatShapeConvexHull:
      return HullVolume(inShape.mPoints);
    default:
      return 0.0f;
  }
}

// The Bullet shape of one description and the offset that places it at the description's origin
// (a height field is centred on its bounds); null when the data cannot make one.
btCollisionShape* MakeShape(CompatPhysicsBody& ioBody, const CompatPhysicsShape& inShape,
                            btVector3& outOffset)
{
  outOffset = btVector3(0, 0, 0);
  switch (inShape.mKind)
  {
    case kCompatShapeBox:
      return new btBoxShape(Vector(inShape.mHalfExtents));
    case kCompatShapeSphere:
      return new btSphereShape(inShape.mRadius);
    case kCompatShapeCapsule:
      return new btCapsuleShape(inShape.mRadius, inShape.mHeight);
    case kCompatShapeConvexHull:
    {
      if (inShape.mPoints.size() < 3 * 4)
        return nullptr;
      auto* hull = new btConvexHullShape(inShape.mPoints.data(), static_cast<int>(inShape.mPoints.size() / 3),
                                         3 * sizeof(float));
      hull->optimizeConvexHull();
      return hull;
    }
    case kCompatShapeTriangleMesh:
    {
      if (ioBody.mIsDynamic || inShape.mTriangles.empty() || inShape.mPoints.empty())
        return nullptr;
      for (int32_t index : inShape.mTriangles)
      {
        if (index < 0 || static_cast<size_t>(index) * 3 >= inShape.mPoints.size())
          return nullptr;
      }
      ioBody.mPointData.push_back(inShape.mPoints);
      ioBody.mTriangleData.push_back(inShape.mTriangles);
      std::vector<float>& points = ioBody.mPointData.back();
      std::vector<int32_t>& triangles = ioBody.mTriangleData.back();
      auto* mesh = new btTriangleIndexVertexArray(static_cast<int>(triangles.size() / 3), triangles.data(),
                                                  3 * sizeof(int32_t), static_cast<int>(points.size() / 3),
                                                  points.data(), 3 * sizeof(float));
      ioBody.mMeshes.push_back(mesh);
      return new btBvhTriangleMeshShape(mesh, true);
    }
    case kCompatShapeHeightField:
    {
      const int32_t rows = inShape.mRows;
      const int32_t columns = inShape.mColumns;
      if (rows < 2 || columns < 2 || inShape.mHeights.size() != static_cast<size_t>(rows) * columns)
        return nullptr;
      // Bullet walks X fastest: rows run along X, so the samples are stored column by column.
      std::vector<int16_t> data(inShape.mHeights.size());
      int16_t lowest = inShape.mHeights[0];
      int16_t highest = inShape.mHeights[0];
      for (int32_t row = 0; row < rows; ++row)
      {
        for (int32_t column = 0; column < columns; ++column)
        {
          const int16_t height = inShape.mHeights[static_cast<size_t>(row) * columns + column];
          data[static_cast<size_t>(column) * rows + row] = height;
          lowest = std::min(lowest, height);
          highest = std::max(highest, height);
        }
      }
      ioBody.mHeightData.push_back(std::move(data));
      const float minHeight = lowest * inShape.mHeightScale;
      const float maxHeight = highest * inShape.mHeightScale;
      auto* field = new btHeightfieldTerrainShape(rows, columns, ioBody.mHeightData.back().data(),
                                                  inShape.mHeightScale, std::min(minHeight, maxHeight),
                                                  std::max(minHeight, maxHeight), 1, PHY_SHORT, false);
      field->setLocalScaling(btVector3(inShape.mRowScale, 1.0f, inShape.mColumnScale));
      outOffset = btVector3(0.5f * (rows - 1) * inShape.mRowScale, 0.5f * (minHeight + maxHeight),
                            0.5f * (columns - 1) * inShape.mColumnScale);
      return field;
    }
    default:
      return nullptr;
  }
}

using PairKey = std::pair<const btCollisionObject*, const btCollisionObject*>;

PairKey KeyOf(const btCollisionObject* inA, const btCollisionObject* inB)
{
  return inA < inB ? PairKey(inA, inB) : PairKey(inB, inA);
}

int32_t ShapeIndex(const CompatPhysicsBody* inBody, int inChildIndex)
{
  if (inChildIndex < 0 || inChildIndex >= inBody->mShapeCount)
    return 0;
  return inChildIndex;
}

// The body's own pose (its origin), from Bullet's centre-of-mass pose.
btTransform BodyPose(const CompatPhysicsBody* inBody)
{
  return inBody->mBody->getWorldTransform() * inBody->mCentre.inverse();
}

// Teleports the body so that its origin lands on inPose.
void PlaceBody(CompatPhysicsBody* inBody, const btTransform& inPose)
{
  const btTransform centre = inPose * inBody->mCentre;
  inBody->mBody->setCenterOfMassTransform(centre);
  inBody->mMotionState->setWorldTransform(centre);
}

// After the body's shapes moved on it: its bounds anew, the contacts it had dropped (their
// points were in the old shapes' frames), awake.
void RefreshBody(CompatPhysicsBody* inBody);

// The child transforms from the shapes' poses and the centre of mass.
void PlaceChildren(CompatPhysicsBody* inBody)
{
  const btTransform toCentre = inBody->mCentre.inverse();
  for (int32_t i = 0; i < inBody->mShapeCount; ++i)
    inBody->mCompound->updateChildTransform(i, toCentre * inBody->mShapePoses[static_cast<size_t>(i)], false);
  inBody->mCompound->recalculateLocalAabb();
}

// Contact values of two materials met with a pair's mode.
float Combine(float inA, float inB, int32_t inMode)
{
  switch (inMode)
  {
    case kCompatCombineMin:
      return std::min(inA, inB);
    case kCompatCombineMultiply:
      return inA * inB;
    case kCompatCombineMax:
      return std::max(inA, inB);
    default:
      return 0.5f * (inA + inB);
  }
}

// Contacts slower than this along their surface are held by static friction.
constexpr btScalar kSlidingSpeed = 0.05f;
}  // namespace

void ApplyMaterials(CompatPhysicsWorld* inWorld);
// Whether the world holds a driven joint (its drives then softened for this step).
bool SoftenDrives(CompatPhysicsWorld* inWorld, btScalar inStep);
constexpr int kDriveSolverIterations = 20;
void CountDownWakeTime(CompatPhysicsWorld* inWorld, btScalar inStep);
void LimitAngularVelocities(CompatPhysicsWorld* inWorld);

// Bullet's world with the contacts' materials set before each solve and the bodies' wake time
// counted down before each sub-step.
class CompatDynamicsWorld : public btDiscreteDynamicsWorld
{
public:
  CompatDynamicsWorld(btDispatcher* inDispatcher, btBroadphaseInterface* inBroadphase, btConstraintSolver* inSolver,
                      btCollisionConfiguration* inConfiguration, CompatPhysicsWorld* inOwner)
      : btDiscreteDynamicsWorld(inDispatcher, inBroadphase, inSolver, inConfiguration), mOwner(inOwner)
  {
  }
  void solveConstraints(btContactSolverInfo& ioInfo) override
  {
    ApplyMaterials(mOwner);
    if (!SoftenDrives(mOwner, ioInfo.m_timeStep))
      btDiscreteDynamicsWorld::solveConstraints(ioInfo);
    else
    {
      // A drive holds up what hangs on the light part it moves only once the iterations have
      // carried it along the chain of joints.
      btContactSolverInfo info = ioInfo;
      info.m_numIterations = std::max(info.m_numIterations, kDriveSolverIterations);
      btDiscreteDynamicsWorld::solveConstraints(info);
    }
    // Before the velocities move the bodies.
    LimitAngularVelocities(mOwner);
  }
  void internalSingleStepSimulation(btScalar inStep) override
  {
    CountDownWakeTime(mOwner, inStep);
    btDiscreteDynamicsWorld::internalSingleStepSimulation(inStep);
  }

private:
  CompatPhysicsWorld* mOwner;
};

struct CompatPhysicsWorld
{
  btDefaultCollisionConfiguration mConfiguration;
  btCollisionDispatcher mDispatcher{&mConfiguration};
  btDbvtBroadphase mBroadphase;
  btSequentialImpulseConstraintSolver mSolver;
  CompatDynamicsWorld mWorld{&mDispatcher, &mBroadphase, &mSolver, &mConfiguration, this};
  std::map<uint16_t, CompatPhysicsMaterial> mMaterials{{0, CompatPhysicsMaterial()}};
  std::vector<CompatPhysicsBody*> mBodies;
  std::map<PairKey, bool> mTouching;
  std::vector<CompatPhysicsJoint*> mJoints;
  std::vector<CompatPhysicsFluid*> mFluids;
  std::unique_ptr<btActionInterface> mWheelStepper;  // made with the first wheel
};

bool CompatPhysicsIsAvailable()
{
  return true;
}

namespace
{
const CompatPhysicsMaterial& MaterialOf(const CompatPhysicsWorld* inWorld, const CompatPhysicsBody* inBody,
                                        int inChildIndex)
{
  const uint16_t index = inBody->mShapeMaterials.empty()
                             ? 0
                             : inBody->mShapeMaterials[static_cast<size_t>(ShapeIndex(inBody, inChildIndex))];
  auto found = inWorld->mMaterials.find(index);
  if (found == inWorld->mMaterials.end())
    found = inWorld->mMaterials.find(0);
  static const CompatPhysicsMaterial kDefault;
  return found == inWorld->mMaterials.end() ? kDefault : found->second;
}
}  // namespace

void ApplyMaterials(CompatPhysicsWorld* inWorld)
{
  btDispatcher* dispatcher = inWorld->mWorld.getDispatcher();
  for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
  {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const btRigidBody* objectA = btRigidBody::upcast(manifold->getBody0());
    const btRigidBody* objectB = btRigidBody::upcast(manifold->getBody1());
    const auto* bodyA = objectA ? static_cast<const CompatPhysicsBody*>(objectA->getUserPointer()) : nullptr;
    const auto* bodyB = objectB ? static_cast<const CompatPhysicsBody*>(objectB->getUserPointer()) : nullptr;
    if (!bodyA || !bodyB)
      continue;
    for (int p = 0; p < manifold->getNumContacts(); ++p)
    {
      btManifoldPoint& point = manifold->getContactPoint(p);
      const CompatPhysicsMaterial& a = MaterialOf(inWorld, bodyA, point.m_index0);
      const CompatPhysicsMaterial& b = MaterialOf(inWorld, bodyB, point.m_index1);
      const btVector3 relative =
          objectA->getVelocityInLocalPoint(point.getPositionWorldOnA() - objectA->getCenterOfMassPosition()) -
          objectB->getVelocityInLocalPoint(point.getPositionWorldOnB() - objectB->getCenterOfMassPosition());
      const btVector3& normal = point.m_normalWorldOnB;
      const btVector3 along = relative - normal * relative.dot(normal);
      const bool sliding = along.length2() > kSlidingSpeed * kSlidingSpeed;
      point.m_combinedFriction = Combine(sliding ? a.mDynamicFriction : a.mStaticFriction,
                                         sliding ? b.mDynamicFriction : b.mStaticFriction,
                                         std::max(a.mFrictionCombine, b.mFrictionCombine));
      point.m_combinedRestitution =
          Combine(a.mRestitution, b.mRestitution, std::max(a.mRestitutionCombine, b.mRestitutionCombine));
    }
  }
}

// A body with wake time left is kept from sleeping: Bullet lets a body sleep once it has been at
// rest longer than gDeactivationTime, so its rest time is held that far below the limit.
void CountDownWakeTime(CompatPhysicsWorld* inWorld, btScalar inStep)
{
  for (CompatPhysicsBody* body : inWorld->mBodies)
  {
    if (body->mWakeCounter <= 0.0f)
      continue;
    body->mBody->setDeactivationTime(
        std::min(body->mBody->getDeactivationTime(), gDeactivationTime - body->mWakeCounter));
    body->mWakeCounter = std::max(0.0f, body->mWakeCounter - static_cast<float>(inStep));
  }
}

// A body's maximum spin, scaled down along its axis (Bullet itself only keeps a step's turn
// under a quarter).
void LimitAngularVelocities(CompatPhysicsWorld* inWorld)
{
  for (CompatPhysicsBody* body : inWorld->mBodies)
  {
    const btScalar limit = body->mMaxAngularVelocity;
    if (limit <= 0 || !body->mIsDynamic)
      continue;
    const btVector3 spin = body->mBody->getAngularVelocity();
    const btScalar speed = spin.length();
    if (speed > limit)
      body->mBody->setAngularVelocity(spin * (limit / speed));
  }
}

namespace
{
void RefreshBody(CompatPhysicsBody* inBody)
{
  btDiscreteDynamicsWorld& world = inBody->mWorld->mWorld;
  world.updateSingleAabb(inBody->mBody);
  if (btBroadphaseProxy* proxy = inBody->mBody->getBroadphaseHandle())
    world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world.getDispatcher());
  if (inBody->mIsDynamic && !inBody->mIsKinematic)
    inBody->mBody->activate(true);
}
}  // namespace

void CompatPhysicsSetMaterial(CompatPhysicsWorld* inWorld, uint16_t inIndex, const CompatPhysicsMaterial& inMaterial)
{
  if (inWorld)
    inWorld->mMaterials[inIndex] = inMaterial;
}

void CompatPhysicsRemoveMaterial(CompatPhysicsWorld* inWorld, uint16_t inIndex)
{
  if (inWorld && inIndex != 0)
    inWorld->mMaterials.erase(inIndex);
}

CompatPhysicsWorld* CompatPhysicsCreateWorld()
{
  auto* world = new CompatPhysicsWorld();
  world->mWorld.setGravity(btVector3(0, 0, -9.81f));
  return world;
}

void CompatPhysicsDestroyWorld(CompatPhysicsWorld* inWorld)
{
  if (!inWorld)
    return;
  while (!inWorld->mFluids.empty())
    CompatPhysicsDestroyFluid(inWorld, inWorld->mFluids.back());
  while (!inWorld->mJoints.empty())
    CompatPhysicsDestroyJoint(inWorld, inWorld->mJoints.back());
  while (!inWorld->mBodies.empty())
    CompatPhysicsDestroyBody(inWorld, inWorld->mBodies.back());
  if (inWorld->mWheelStepper)
    inWorld->mWorld.removeAction(inWorld->mWheelStepper.get());
  delete inWorld;
}

void CompatPhysicsSetGravity(CompatPhysicsWorld* inWorld, const float inGravity[3])
{
  inWorld->mWorld.setGravity(Vector(inGravity));
}

void CompatPhysicsGetGravity(const CompatPhysicsWorld* inWorld, float outGravity[3])
{
  Store(inWorld->mWorld.getGravity(), outGravity);
}

void ClearCreatedIds(CompatPhysicsWorld* inWorld);

void CompatPhysicsStep(CompatPhysicsWorld* inWorld, float inSeconds, float inMaxTimestep,
                       int32_t inMaxSubSteps, std::vector<CompatPhysicsNewTouch>* outNewTouches)
{
  ClearCreatedIds(inWorld);
  inWorld->mWorld.stepSimulation(inSeconds, std::max<int32_t>(inMaxSubSteps, 1), inMaxTimestep);

  // The pairs touching now, with their points; a pair may have several manifolds.
  std::map<PairKey, size_t> touchIndex;
  std::vector<CompatPhysicsNewTouch> touching;
  btDispatcher* dispatcher = inWorld->mWorld.getDispatcher();
  const int manifoldCount = dispatcher->getNumManifolds();
  for (int m = 0; m < manifoldCount; ++m)
  {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const btCollisionObject* objectA = manifold->getBody0();
    const btCollisionObject* objectB = manifold->getBody1();
    auto* bodyA = static_cast<CompatPhysicsBody*>(objectA->getUserPointer());
    auto* bodyB = static_cast<CompatPhysicsBody*>(objectB->getUserPointer());
    if (!bodyA || !bodyB)
      continue;
    const PairKey key = KeyOf(objectA, objectB);
    for (int p = 0; p < manifold->getNumContacts(); ++p)
    {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      if (point.getDistance() > 0.01f)
        continue;
      auto found = touchIndex.find(key);
      if (found == touchIndex.end())
      {
        found = touchIndex.emplace(key, touching.size()).first;
        touching.push_back(CompatPhysicsNewTouch{bodyA, bodyB, {}});
      }
      CompatPhysicsNewTouch& touch = touching[found->second];
      // Points are given from the first body's side of the pair.
      const bool swapped = touch.mBodyA != bodyA;
      CompatPhysicsContactPoint contact;
      Store(point.getPositionWorldOnB(), contact.mPosition);
      Store(swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB, contact.mNormal);
      contact.mImpulse = point.getAppliedImpulse();
      const int32_t shapeA = ShapeIndex(bodyA, point.m_index0);
      const int32_t shapeB = ShapeIndex(bodyB, point.m_index1);
      contact.mShapeA = swapped ? shapeB : shapeA;
      contact.mShapeB = swapped ? shapeA : shapeB;
      touch.mPoints.push_back(contact);
    }
  }
  std::map<PairKey, bool> now;
  for (const auto& [key, index] : touchIndex)
  {
    now.emplace(key, true);
    if (outNewTouches && !inWorld->mTouching.count(key))
      outNewTouches->push_back(std::move(touching[index]));
  }
  inWorld->mTouching = std::move(now);
}

void CompatPhysicsDebugDraw(CompatPhysicsWorld* inWorld, bool inShapes, bool inContacts,
                            std::vector<CompatPhysicsDebugLine>* outLines)
{
  LineCollector collector(outLines);
  collector.setDebugMode((inShapes ? btIDebugDraw::DBG_DrawWireframe : 0) |
                         (inContacts ? btIDebugDraw::DBG_DrawContactPoints : 0));
  if (collector.getDebugMode() == 0)
    return;
  inWorld->mWorld.setDebugDrawer(&collector);
  inWorld->mWorld.debugDrawWorld();
  inWorld->mWorld.setDebugDrawer(nullptr);
}

CompatPhysicsBody* CompatPhysicsCreateBody(CompatPhysicsWorld* inWorld, const CompatPhysicsBodyDesc& inDesc)
{
  if (!inWorld || inDesc.mShapeCount <= 0 || !inDesc.mShapes)
    return nullptr;
  auto body = std::make_unique<CompatPhysicsBody>();
  body->mIsDynamic = inDesc.mIsDynamic;
  body->mMaxAngularVelocity = std::isfinite(inDesc.mMaxAngularVelocity) ? std::max(inDesc.mMaxAngularVelocity, 0.0f) : 0.0f;
  body->mShapeCount = inDesc.mShapeCount;
  body->mUserData = inDesc.mUserData;
  body->mWorld = inWorld;
  body->mCompound = new btCompoundShape(false, inDesc.mShapeCount);
  body->mShapes.push_back(body->mCompound);
  std::vector<btScalar> volumes;
  float volume = 0.0f;
  for (int32_t i = 0; i < inDesc.mShapeCount; ++i)
  {
    const CompatPhysicsShape& description = inDesc.mShapes[i];
    btVector3 offset;
    btCollisionShape* shape = MakeShape(*body, description, offset);
    if (!shape)
    {
      for (btCollisionShape* made : body->mShapes)
        delete made;
      for (btTriangleIndexVertexArray* mesh : body->mMeshes)
        delete mesh;
      return nullptr;
    }
    body->mShapes.push_back(shape);
    const float shapeVolume = ShapeVolume(description);
    volumes.push_back(shapeVolume);
    volume += shapeVolume;
    const btTransform offsetTransform(btQuaternion::getIdentity(), offset);
    body->mShapeOffsets.push_back(offsetTransform);
    body->mShapePoses.push_back(Transform(description.mPosition, description.mOrientation) * offsetTransform);
    body->mShapeMaterials.push_back(description.mMaterial);
    body->mCompound->addChildShape(body->mShapePoses.back(), shape);
  }
  body->mTopShape = body->mCompound;

  if (inDesc.mIsDynamic)
  {
    body->mMass =
        inDesc.mMass > 0.0f ? inDesc.mMass : volume * (inDesc.mDensity > 0.0f ? inDesc.mDensity : 1.0f);
    if (!(body->mMass > 0.0f))
      body->mMass = 1.0f;
    // The mass spread over the shapes by volume (evenly when they have none), about their
    // centroid and along their principal axes.
    std::vector<btScalar> masses(volumes.size(), body->mMass / static_cast<btScalar>(volumes.size()));
    if (volume > 0.0f)
    {
      for (size_t i = 0; i < volumes.size(); ++i)
        masses[i] = body->mMass * volumes[i] / volume;
    }
    btTransform principal;
    btVector3 inertia;
    body->mCompound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    // A frame that is not finite (shapes of bad data) falls back to the origin.
    const btVector3 origin = principal.getOrigin();
    const btQuaternion turn = principal.getRotation();
    const btScalar check = origin.x() + origin.y() + origin.z() + turn.x() + turn.y() + turn.z() + turn.w() +
                           inertia.x() + inertia.y() + inertia.z();
    if (!std::isfinite(check))
    {
      principal.setIdentity();
      body->mCompound->calculateLocalInertia(body->mMass, inertia);
    }
    body->mCentre = principal;
    body->mInertia = inertia;
    PlaceChildren(body.get());
  }
  const btTransform pose = Transform(inDesc.mPosition, inDesc.mOrientation);
  body->mMotionState = new btDefaultMotionState(pose * body->mCentre);
  const bool kinematic = inDesc.mIsDynamic && inDesc.mIsKinematic;
  btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : body->mMass, body->mMotionState,
                                                body->mTopShape,
                                                kinematic ? btVector3(0, 0, 0) : body->mInertia);
  // The contacts' values come from the shapes' materials before every solve.
  info.m_friction = 1.0f;
  info.m_restitution = 0.1f;
  body->mBody = new btRigidBody(info);
  body->mBody->setUserPointer(body.get());
  if (inDesc.mIsDynamic)
  {
    body->mBody->setLinearVelocity(Vector(inDesc.mLinearVelocity));
    body->mBody->setAngularVelocity(Vector(inDesc.mAngularVelocity));
  }
  if (kinematic)
  {
    body->mIsKinematic = true;
    body->mBody->setCollisionFlags(body->mBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->mBody->setActivationState(DISABLE_DEACTIVATION);
  }
  if (inDesc.mIsDynamic && inDesc.mDisableGravity)
  {
    body->mGravityDisabled = true;
    body->mBody->setFlags(body->mBody->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->mBody->setGravity(btVector3(0, 0, 0));
  }
  inWorld->mWorld.addRigidBody(body->mBody);
  inWorld->mBodies.push_back(body.get());
  return body.release();
}

void DetachJoints(CompatPhysicsWorld* inWorld, CompatPhysicsBody* inBody);

void CompatPhysicsDestroyBody(CompatPhysicsWorld* inWorld, CompatPhysicsBody* inBody)
{
  if (!inWorld || !inBody)
    return;
  // Joints on the body go slack (their owners still release them); its wheels go with it.
  DetachJoints(inWorld, inBody);
  while (!inBody->mWheels.empty())
    CompatPhysicsDestroyWheel(inBody->mWheels.back());
  // Other bodies that ignore this one forget it.
  for (CompatPhysicsBody* other : inWorld->mBodies)
  {
    if (other != inBody)
    {
      other->mBody->setIgnoreCollisionCheck(inBody->mBody, false);
    }
  }
  for (auto it = inWorld->mTouching.begin(); it != inWorld->mTouching.end();)
  {
    if (it->first.first == inBody->mBody || it->first.second == inBody->mBody)
      it = inWorld->mTouching.erase(it);
    else
      ++it;
  }
  inWorld->mWorld.removeRigidBody(inBody->mBody);
  inWorld->mBodies.erase(std::find(inWorld->mBodies.begin(), inWorld->mBodies.end(), inBody));
  delete inBody->mBody;
  delete inBody->mMotionState;
  for (btCollisionShape* shape : inBody->mShapes)
    delete shape;
  for (btTriangleIndexVertexArray* mesh : inBody->mMeshes)
    delete mesh;
  delete inBody;
}

void CompatPhysicsSetPairIgnored(CompatPhysicsBody* inA, CompatPhysicsBody* inB, bool inIgnored)
{
  inA->mBody->setIgnoreCollisionCheck(inB->mBody, inIgnored);
  inB->mBody->setIgnoreCollisionCheck(inA->mBody, inIgnored);
  if (inIgnored)
  {
    // Contacts the pair already has are dropped with it.
    inA->mWorld->mWorld.getBroadphase()->getOverlappingPairCache()->removeOverlappingPair(
        inA->mBody->getBroadphaseHandle(), inB->mBody->getBroadphaseHandle(),
        inA->mWorld->mWorld.getDispatcher());
    inA->mWorld->mTouching.erase(KeyOf(inA->mBody, inB->mBody));
  }
}

bool CompatPhysicsIsPairIgnored(const CompatPhysicsBody* inA, const CompatPhysicsBody* inB)
{
  return !inA->mBody->checkCollideWith(inB->mBody);
}

void* CompatPhysicsGetUserData(const CompatPhysicsBody* inBody)
{
  return inBody->mUserData;
}

void CompatPhysicsGetPosition(const CompatPhysicsBody* inBody, float outPosition[3])
{
  Store(BodyPose(inBody).getOrigin(), outPosition);
}

void CompatPhysicsSetPosition(CompatPhysicsBody* inBody, const float inPosition[3])
{
  btTransform pose = BodyPose(inBody);
  pose.setOrigin(Vector(inPosition));
  PlaceBody(inBody, pose);
}

void PlaceJointFramesOf(CompatPhysicsBody* inBody);

void CompatPhysicsGetCentreOfMass(const CompatPhysicsBody* inBody, float outPosition[3])
{
  Store(inBody->mCentre.getOrigin(), outPosition);
}

void CompatPhysicsSetCentreOfMass(CompatPhysicsBody* inBody, const float inPosition[3])
{
  const btVector3 position = Vector(inPosition);
  if (!inBody->mIsDynamic || !std::isfinite(position.x() + position.y() + position.z()))
    return;
  // The velocities stay as they are: they now belong to the new centre.
  const btTransform pose = BodyPose(inBody);
  inBody->mCentre.setOrigin(position);
  PlaceChildren(inBody);
  PlaceBody(inBody, pose);
  PlaceJointFramesOf(inBody);
  RefreshBody(inBody);
}

bool CompatPhysicsSetShapePose(CompatPhysicsBody* inBody, int32_t inIndex, const float inPosition[3],
                               const float inOrientation[4])
{
  if (!inBody || inIndex < 0 || inIndex >= inBody->mShapeCount)
    return false;
  const btTransform pose = Transform(inPosition, inOrientation);
  const btScalar check = pose.getOrigin().x() + pose.getOrigin().y() + pose.getOrigin().z() +
                         pose.getRotation().x() + pose.getRotation().y() + pose.getRotation().z() +
                         pose.getRotation().w();
  if (!std::isfinite(check))
    return false;
  const size_t index = static_cast<size_t>(inIndex);
  inBody->mShapePoses[index] = pose * inBody->mShapeOffsets[index];
  inBody->mCompound->updateChildTransform(inIndex, inBody->mCentre.inverse() * inBody->mShapePoses[index], true);
  RefreshBody(inBody);
  return true;
}

void CompatPhysicsGetOrientation(const CompatPhysicsBody* inBody, float outOrientation[4])
{
  const btQuaternion rotation = BodyPose(inBody).getRotation();
  outOrientation[0] = rotation.x();
  outOrientation[1] = rotation.y();
  outOrientation[2] = rotation.z();
  outOrientation[3] = rotation.w();
}

void CompatPhysicsSetOrientation(CompatPhysicsBody* inBody, const float inOrientation[4])
{
  btTransform pose = BodyPose(inBody);
  pose.setRotation(btQuaternion(inOrientation[0], inOrientation[1], inOrientation[2], inOrientation[3]));
  PlaceBody(inBody, pose);
}

void CompatPhysicsMoveKinematic(CompatPhysicsBody* inBody, const float inPosition[3])
{
  btTransform centre;
  inBody->mMotionState->getWorldTransform(centre);
  btTransform pose = centre * inBody->mCentre.inverse();
  pose.setOrigin(Vector(inPosition));
  inBody->mMotionState->setWorldTransform(pose * inBody->mCentre);
}

void CompatPhysicsGetLinearVelocity(const CompatPhysicsBody* inBody, float outVelocity[3])
{
  Store(inBody->mBody->getLinearVelocity(), outVelocity);
}

void CompatPhysicsSetLinearVelocity(CompatPhysicsBody* inBody, const float inVelocity[3])
{
  inBody->mBody->setLinearVelocity(Vector(inVelocity));
}

void CompatPhysicsGetAngularVelocity(const CompatPhysicsBody* inBody, float outVelocity[3])
{
  Store(inBody->mBody->getAngularVelocity(), outVelocity);
}

void CompatPhysicsSetAngularVelocity(CompatPhysicsBody* inBody, const float inVelocity[3])
{
  inBody->mBody->setAngularVelocity(Vector(inVelocity));
}

void CompatPhysicsApplyForce(CompatPhysicsBody* inBody, const float inForce[3], const float* inRelativePoint,
                             bool inImpulse, bool inWakeUp)
{
  if (!inBody->mIsDynamic || inBody->mIsKinematic)
    return;
  const btVector3 force = Vector(inForce);
  const btVector3 at = inRelativePoint ? Vector(inRelativePoint) : btVector3(0, 0, 0);
  if (inImpulse)
    inBody->mBody->applyImpulse(force, at);
  else
    inBody->mBody->applyForce(force, at);
  if (inWakeUp)
    inBody->mBody->activate(true);
}

void CompatPhysicsApplyTorque(CompatPhysicsBody* inBody, const float inTorque[3], bool inImpulse,
                              bool inWakeUp)
{
  if (!inBody->mIsDynamic || inBody->mIsKinematic)
    return;
  if (inImpulse)
    inBody->mBody->applyTorqueImpulse(Vector(inTorque));
  else
    inBody->mBody->applyTorque(Vector(inTorque));
  if (inWakeUp)
    inBody->mBody->activate(true);
}

float CompatPhysicsGetMass(const CompatPhysicsBody* inBody)
{
  return inBody->mMass;
}

bool CompatPhysicsIsDynamic(const CompatPhysicsBody* inBody)
{
  return inBody->mIsDynamic;
}

bool CompatPhysicsIsSleeping(const CompatPhysicsBody* inBody)
{
  return inBody->mIsDynamic && inBody->mBody->getActivationState() == ISLAND_SLEEPING;
}

void CompatPhysicsWakeUp(CompatPhysicsBody* inBody, float inSeconds)
{
  if (!inBody->mIsDynamic || inBody->mIsKinematic)
    return;
  inBody->mBody->activate(true);
  inBody->mWakeCounter = std::isfinite(inSeconds) ? std::max(0.0f, inSeconds) : 0.0f;
  inBody->mBody->setDeactivationTime(gDeactivationTime - inBody->mWakeCounter);
}

void CompatPhysicsPutToSleep(CompatPhysicsBody* inBody)
{
  if (inBody->mIsDynamic && !inBody->mIsKinematic)
  {
    inBody->mWakeCounter = 0.0f;
    inBody->mBody->setLinearVelocity(btVector3(0, 0, 0));
    inBody->mBody->setAngularVelocity(btVector3(0, 0, 0));
    inBody->mBody->setActivationState(ISLAND_SLEEPING);
  }
}

void CompatPhysicsSetKinematic(CompatPhysicsBody* inBody, bool inKinematic)
{
  if (!inBody->mIsDynamic || inBody->mIsKinematic == inKinematic)
    return;
  btDiscreteDynamicsWorld& world = inBody->mWorld->mWorld;
  world.removeRigidBody(inBody->mBody);
  inBody->mIsKinematic = inKinematic;
  const int flags = inBody->mBody->getCollisionFlags();
  if (inKinematic)
  {
    inBody->mBody->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    inBody->mBody->setMassProps(0.0f, btVector3(0, 0, 0));
    inBody->mBody->setLinearVelocity(btVector3(0, 0, 0));
    inBody->mBody->setAngularVelocity(btVector3(0, 0, 0));
    inBody->mBody->forceActivationState(DISABLE_DEACTIVATION);
  }
  else
  {
    inBody->mBody->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    inBody->mBody->setMassProps(inBody->mMass, inBody->mInertia);
    inBody->mBody->forceActivationState(ACTIVE_TAG);
  }
  world.addRigidBody(inBody->mBody);
  if (inBody->mGravityDisabled)
    inBody->mBody->setGravity(btVector3(0, 0, 0));
}

bool CompatPhysicsIsKinematic(const CompatPhysicsBody* inBody)
{
  return inBody->mIsKinematic;
}

void CompatPhysicsSetGravityDisabled(CompatPhysicsBody* inBody, bool inDisabled)
{
  if (!inBody->mIsDynamic)
    return;
  inBody->mGravityDisabled = inDisabled;
  if (inDisabled)
  {
    inBody->mBody->setFlags(inBody->mBody->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    inBody->mBody->setGravity(btVector3(0, 0, 0));
  }
  else
  {
    inBody->mBody->setFlags(inBody->mBody->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    inBody->mBody->setGravity(inBody->mWorld->mWorld.getGravity());
  }
}

bool CompatPhysicsIsGravityDisabled(const CompatPhysicsBody* inBody)
{
  return inBody->mGravityDisabled;
}

// ---- Joints ----

struct CompatPhysicsJoint
{
  btGeneric6DofSpring2Constraint* mConstraint = nullptr;  // null once a body went away
  CompatPhysicsBody* mBodies[2] = {nullptr, nullptr};
  btTransform mFrames[2];  // as given: in each body's frame, or the world's
  // The angular springs on free axes, held as soft locks at their targets (0 stiffness: none).
  btScalar mDriveStiffness[3] = {0, 0, 0};
  btScalar mDriveDamping[3] = {0, 0, 0};
};

namespace
{
// A frame given in the body's frame, in its centre-of-mass frame (as Bullet takes it).
btTransform CentreFrame(const CompatPhysicsBody* inBody, const btTransform& inFrame)
{
  return inBody ? inBody->mCentre.inverse() * inFrame : inFrame;
}
}  // namespace

// The frames of the body's joints after its centre of mass moved.
void PlaceJointFramesOf(CompatPhysicsBody* inBody)
{
  for (CompatPhysicsJoint* joint : inBody->mWorld->mJoints)
  {
    CompatPhysicsBody* a = joint->mBodies[0];
    CompatPhysicsBody* b = joint->mBodies[1];
    if (!joint->mConstraint || (a != inBody && b != inBody))
      continue;
    // A missing body is the world: its frame is given in the world and stays.
    joint->mConstraint->setFrames(CentreFrame(a, joint->mFrames[0]), CentreFrame(b, joint->mFrames[1]));
  }
}

namespace
{
// Bullet's springs push with an explicit force, which it weakens (to the body's own inertia) where
// that would overshoot: a light part held up by a spring against the parts on it then sags or
// falls. An angular spring on a free axis is instead a soft lock at its target whose error
// reduction and softness make it an implicit spring and damper on whatever the joint moves.
//
// The constraint reads its angles from the transpose of frame B's rotation in frame A, so a turn
// of +a about X reads as -a. The description's angles are frame 1's rotation R = Rx Ry Rz in
// frame 0: the targets become the constraint's reading of R, and a limit [lo, hi] becomes
// [-hi, -lo] (exact about one axis, as the description's limits are meant).
btVector3 ConstraintReadingOf(const float inAngles[3])
{
  const btQuaternion q = btQuaternion(btVector3(1, 0, 0), inAngles[0]) * btQuaternion(btVector3(0, 1, 0), inAngles[1]) *
                         btQuaternion(btVector3(0, 0, 1), inAngles[2]);
  const btMatrix3x3 t = btMatrix3x3(q).transpose();
  return btVector3(std::atan2(-t[1][2], t[2][2]), std::asin(std::clamp<btScalar>(t[0][2], -1, 1)),
                   std::atan2(-t[0][1], t[0][0]));
}

void ApplyJointSettings(CompatPhysicsJoint& ioJoint, const CompatPhysicsJointDesc& inDesc)
{
  btGeneric6DofSpring2Constraint& constraint = *ioJoint.mConstraint;
  constraint.setLinearLowerLimit(Vector(inDesc.mLinearLower));
  constraint.setLinearUpperLimit(Vector(inDesc.mLinearUpper));
  btVector3 angularLower;
  btVector3 angularUpper;
  const bool finiteTargets = std::isfinite(inDesc.mAngularTarget[0]) && std::isfinite(inDesc.mAngularTarget[1]) &&
                             std::isfinite(inDesc.mAngularTarget[2]);
  const btVector3 targets = finiteTargets ? ConstraintReadingOf(inDesc.mAngularTarget) : btVector3(0, 0, 0);
  for (int axis = 0; axis < 3; ++axis)
  {
    const bool free = inDesc.mAngularLower[axis] > inDesc.mAngularUpper[axis];
    angularLower[axis] = free ? inDesc.mAngularLower[axis] : -inDesc.mAngularUpper[axis];
    angularUpper[axis] = free ? inDesc.mAngularUpper[axis] : -inDesc.mAngularLower[axis];
  }
  for (int axis = 0; axis < 3; ++axis)
  {
    constraint.enableSpring(axis, inDesc.mLinearSpring[axis]);
    constraint.setStiffness(axis, inDesc.mLinearStiffness[axis]);
    constraint.setDamping(axis, inDesc.mLinearDamping[axis]);
    constraint.setEquilibriumPoint(axis, inDesc.mLinearTarget[axis]);
    const bool soft = inDesc.mAngularSpring[axis] && inDesc.mAngularLower[axis] > inDesc.mAngularUpper[axis] &&
                      inDesc.mAngularStiffness[axis] > 0.0f && finiteTargets;
    ioJoint.mDriveStiffness[axis] = soft ? inDesc.mAngularStiffness[axis] : 0.0f;
    ioJoint.mDriveDamping[axis] = soft ? std::max(inDesc.mAngularDamping[axis], 0.0f) : 0.0f;
    if (soft)
      angularLower[axis] = angularUpper[axis] = targets[axis];
    else
    {
      // Bullet's own stops again.
      constraint.setParam(BT_CONSTRAINT_STOP_ERP, 0.2f, axis + 3);
      constraint.setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis + 3);
    }
    constraint.enableSpring(axis + 3, inDesc.mAngularSpring[axis] && !soft);
    constraint.setStiffness(axis + 3, inDesc.mAngularStiffness[axis]);
    constraint.setDamping(axis + 3, inDesc.mAngularDamping[axis]);
    constraint.setEquilibriumPoint(axis + 3, targets[axis]);
  }
  constraint.setAngularLowerLimit(angularLower);
  constraint.setAngularUpperLimit(angularUpper);
}
}  // namespace

// Each step's softness of the drives' locks. A lock row's softness is Bullet's cfm over the
// row's own effective inertia, so cfm = inertia / (h (h k + c)) with error reduction
// h k / (h k + c) gives every row the same compliance 1 / (h (h k + c)): the implicit spring k
// with damping c over step h, however light or heavy the bodies joined.
bool SoftenDrives(CompatPhysicsWorld* inWorld, btScalar inStep)
{
  bool driven = false;
  if (inStep <= 0)
    return driven;
  for (CompatPhysicsJoint* joint : inWorld->mJoints)
  {
    btGeneric6DofSpring2Constraint* constraint = joint->mConstraint;
    if (!constraint || (joint->mDriveStiffness[0] <= 0 && joint->mDriveStiffness[1] <= 0 &&
                        joint->mDriveStiffness[2] <= 0))
      continue;
    driven = true;
    constraint->calculateTransforms();
    const btMatrix3x3& inverseA = constraint->getRigidBodyA().getInvInertiaTensorWorld();
    const btMatrix3x3& inverseB = constraint->getRigidBodyB().getInvInertiaTensorWorld();
    for (int axis = 0; axis < 3; ++axis)
    {
      const btScalar k = joint->mDriveStiffness[axis];
      if (k <= 0)
        continue;
      const btScalar c = joint->mDriveDamping[axis];
      const btVector3 direction = constraint->getAxis(axis);
      const btScalar inverseInertia = direction.dot(inverseA * direction) + direction.dot(inverseB * direction);
      const btScalar scale = inStep * k + c;
      const btScalar cfm = inverseInertia > SIMD_EPSILON ? 1 / (inverseInertia * inStep * scale) : 0;
      constraint->setParam(BT_CONSTRAINT_STOP_ERP, inStep * k / scale, axis + 3);
      constraint->setParam(BT_CONSTRAINT_STOP_CFM, cfm, axis + 3);
    }
  }
  return driven;
}

void DetachJoints(CompatPhysicsWorld* inWorld, CompatPhysicsBody* inBody)
{
  for (CompatPhysicsJoint* joint : inWorld->mJoints)
  {
    if (joint->mConstraint && (joint->mBodies[0] == inBody || joint->mBodies[1] == inBody))
    {
      inWorld->mWorld.removeConstraint(joint->mConstraint);
      delete joint->mConstraint;
      joint->mConstraint = nullptr;
    }
  }
}

CompatPhysicsJoint* CompatPhysicsCreateJoint(CompatPhysicsWorld* inWorld, const CompatPhysicsJointDesc& inDesc)
{
  CompatPhysicsBody* a = inDesc.mBodies[0];
  CompatPhysicsBody* b = inDesc.mBodies[1];
  if (!inWorld || (!a && !b) || a == b || (a && a->mWorld != inWorld) || (b && b->mWorld != inWorld))
    return nullptr;
  const btTransform givenA = Transform(inDesc.mFramePosition[0], inDesc.mFrameOrientation[0]);
  const btTransform givenB = Transform(inDesc.mFramePosition[1], inDesc.mFrameOrientation[1]);
  const btTransform frameA = CentreFrame(a, givenA);
  const btTransform frameB = CentreFrame(b, givenB);
  // The world is Bullet's fixed body, on the side it was given: Bullet's one-body form would
  // take the world frame from the body's pose instead of the given one, and measure the angles
  // (and so the drive's target) from the body to the world rather than the other way round.
  btRigidBody& bodyA = a ? *a->mBody : btTypedConstraint::getFixedBody();
  btRigidBody& bodyB = b ? *b->mBody : btTypedConstraint::getFixedBody();
  auto* constraint = new btGeneric6DofSpring2Constraint(bodyA, bodyB, frameA, frameB);
  auto* joint = new CompatPhysicsJoint();
  joint->mConstraint = constraint;
  ApplyJointSettings(*joint, inDesc);
  inWorld->mWorld.addConstraint(constraint, true);
  joint->mBodies[0] = a;
  joint->mBodies[1] = b;
  joint->mFrames[0] = givenA;
  joint->mFrames[1] = givenB;
  inWorld->mJoints.push_back(joint);
  if (a)
    a->mBody->activate(true);
  if (b)
    b->mBody->activate(true);
  return joint;
}

void CompatPhysicsUpdateJoint(CompatPhysicsJoint* inJoint, const CompatPhysicsJointDesc& inDesc)
{
  if (!inJoint || !inJoint->mConstraint)
    return;
  ApplyJointSettings(*inJoint, inDesc);
  for (CompatPhysicsBody* body : inJoint->mBodies)
  {
    if (body)
      body->mBody->activate(true);
  }
}

void CompatPhysicsDestroyJoint(CompatPhysicsWorld* inWorld, CompatPhysicsJoint* inJoint)
{
  if (!inWorld || !inJoint)
    return;
  auto found = std::find(inWorld->mJoints.begin(), inWorld->mJoints.end(), inJoint);
  if (found == inWorld->mJoints.end())
    return;
  inWorld->mJoints.erase(found);
  if (inJoint->mConstraint)
  {
    inWorld->mWorld.removeConstraint(inJoint->mConstraint);
    delete inJoint->mConstraint;
  }
  delete inJoint;
}

// ---- Wheels ----

namespace
{
// The tire's factor for a slip (sign kept).
float TireFactor(const CompatPhysicsTire& inTire, float inSlip)
{
  const float slip = std::fabs(inSlip);
  float value;
  if (inTire.mExtremumSlip > 0.0f && slip <= inTire.mExtremumSlip)
    value = inTire.mExtremumValue * slip / inTire.mExtremumSlip;
  else if (inTire.mAsymptoteSlip > inTire.mExtremumSlip && slip < inTire.mAsymptoteSlip)
  {
    const float t = (slip - inTire.mExtremumSlip) / (inTire.mAsymptoteSlip - inTire.mExtremumSlip);
    value = inTire.mExtremumValue + (inTire.mAsymptoteValue - inTire.mExtremumValue) * t;
  }
  else
    value = inTire.mAsymptoteValue;
  value *= inTire.mStiffness / 1000000.0f;
  return inSlip < 0.0f ? -value : value;
}

// The closest hit of a ray that is not the wheel's own body.
struct WheelRayCallback : btCollisionWorld::ClosestRayResultCallback
{
  WheelRayCallback(const btVector3& inFrom, const btVector3& inTo, const btCollisionObject* inSelf)
      : ClosestRayResultCallback(inFrom, inTo), mSelf(inSelf)
  {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* inProxy) const override
  {
    return static_cast<const btCollisionObject*>(inProxy->m_clientObject) != mSelf &&
           ClosestRayResultCallback::needsCollision(inProxy);
  }
  const btCollisionObject* mSelf;
};
}  // namespace

struct CompatPhysicsWheel
{
  CompatPhysicsBody* mBody = nullptr;
  CompatPhysicsWheelDesc mDesc;
  CompatPhysicsWheelState mState;
  float mLastCompression = 0.0f;
  bool mHadContact = false;
  // What Compute found, for Apply: two impulses and where they act, from the centre of mass.
  btVector3 mPushImpulse = btVector3(0, 0, 0);
  btVector3 mPushAt = btVector3(0, 0, 0);
  btVector3 mTireImpulse = btVector3(0, 0, 0);
  btVector3 mTireAt = btVector3(0, 0, 0);

  void Compute(btCollisionWorld* inWorld, btScalar inStep);
  void Apply()
  {
    mBody->mBody->applyImpulse(mPushImpulse, mPushAt);
    mBody->mBody->applyImpulse(mTireImpulse, mTireAt);
  }
};

// Every wheel of the world reads the bodies' motion first and only then pushes, so the order of
// the wheels changes nothing.
struct CompatPhysicsWheelStepper : btActionInterface
{
  explicit CompatPhysicsWheelStepper(CompatPhysicsWorld* inWorld) : mWorld(inWorld) {}
  void updateAction(btCollisionWorld* inWorld, btScalar inStep) override
  {
    for (CompatPhysicsBody* body : mWorld->mBodies)
    {
      for (CompatPhysicsWheel* wheel : body->mWheels)
        wheel->Compute(inWorld, inStep);
    }
    for (CompatPhysicsBody* body : mWorld->mBodies)
    {
      for (CompatPhysicsWheel* wheel : body->mWheels)
        wheel->Apply();
    }
  }
  void debugDraw(btIDebugDraw*) override {}
  CompatPhysicsWorld* mWorld;
};

void CompatPhysicsWheel::Compute(btCollisionWorld* inWorld, btScalar inStep)
{
  btRigidBody& body = *mBody->mBody;
  const float axleSpeed = mState.mAxleSpeed;
  mState = CompatPhysicsWheelState();
  mState.mAxleSpeed = axleSpeed;
  mPushImpulse = mTireImpulse = btVector3(0, 0, 0);
  const btTransform frame = BodyPose(mBody) * Transform(mDesc.mPosition, mDesc.mOrientation) *
                            btTransform(btQuaternion(btVector3(0, 0, 1), mDesc.mSteerAngle));
  const btMatrix3x3& axes = frame.getBasis();
  const btVector3 forward = axes.getColumn(0);
  const btVector3 left = axes.getColumn(1);
  const btVector3 up = axes.getColumn(2);
  const btVector3 from = frame.getOrigin();
  // The ray starts a radius above the hanging point, so a wheel pressed flat (its frame at or
  // under the ground) still finds the ground and pushes at full compression.
  const float reach = mDesc.mTravel + mDesc.mRadius;
  const btVector3 start = from + up * mDesc.mRadius;
  const btVector3 to = from - up * reach;
  WheelRayCallback ray(start, to, &body);
  inWorld->rayTest(start, to, ray);

  float driveTorque = mDesc.mMotorTorque;
  float longitudinalForce = 0.0f;
  if (ray.hasHit() && inStep > 0.0f)
  {
    const float length = ray.m_closestHitFraction * (reach + mDesc.mRadius) - 2.0f * mDesc.mRadius;
    const float compression = std::clamp(mDesc.mTravel - length, 0.0f, mDesc.mTravel);
    // A wheel that just landed has no compression speed yet.
    const float speed = mHadContact ? (compression - mLastCompression) / inStep : 0.0f;
    mLastCompression = compression;
    mHadContact = true;
    const float load = std::max(0.0f, mDesc.mSpring * (compression - mDesc.mTarget) + mDesc.mDamper * speed);
    const btVector3 normal = ray.m_hitNormalWorld;
    const btVector3 point = ray.m_hitPointWorld;
    // Tire forces act under the contact at the height of the centre of mass, so they turn the
    // body about its vertical but never roll it over.
    const btVector3 toContact = point - body.getCenterOfMassPosition();
    const btVector3 relative = toContact - up * toContact.dot(up);
    // Actions run after the step's forces were used (and before they are cleared): push by
    // impulses, as a force over the step.
    mPushImpulse = up * (load * inStep);
    mPushAt = from - body.getCenterOfMassPosition();

    // Tire directions on the ground.
    btVector3 longitudinal = forward - normal * forward.dot(normal);
    btVector3 lateral = left - normal * left.dot(normal);
    if (longitudinal.length2() > 1e-8f)
      longitudinal.normalize();
    if (lateral.length2() > 1e-8f)
      lateral.normalize();
    btVector3 velocity = body.getVelocityInLocalPoint(toContact);
    const btRigidBody* other = btRigidBody::upcast(ray.m_collisionObject);
    if (other)
      velocity -= other->getVelocityInLocalPoint(point - other->getCenterOfMassPosition());
    const float forwardSpeed = velocity.dot(longitudinal);
    const float sideSpeed = velocity.dot(lateral);
    const float reference = std::max(std::fabs(forwardSpeed), 0.1f);
    const float longitudinalSlip = (mState.mAxleSpeed * mDesc.mRadius - forwardSpeed) / reference;
    const float lateralSlip = std::atan2(-sideSpeed, reference);
    longitudinalForce = TireFactor(mDesc.mLongitudinal, longitudinalSlip) * load;
    float lateralForce = TireFactor(mDesc.mLateral, lateralSlip) * load;
    // A tire grips, it does not throw: in one step it takes out at most this wheel's share of
    // the sliding speed at its contact.
    const float share = 1.0f / static_cast<float>(std::max<size_t>(mBody->mWheels.size(), 1));
    // Along the wheel the axle gives way too, by the radius squared over the wheel's mass.
    auto limit = [&](float inForce, const btVector3& inDirection, float inSliding, float inAxleGive)
    {
      const btVector3 arm = relative.cross(inDirection);
      const float k = (body.getInvMass() + arm.dot(body.getInvInertiaTensorWorld() * arm)) / share + inAxleGive;
      const float most = k > 0.0f ? std::fabs(inSliding) / k / inStep : 0.0f;
      return std::clamp(inForce, -most, most);
    };
    longitudinalForce = limit(longitudinalForce, longitudinal, mState.mAxleSpeed * mDesc.mRadius - forwardSpeed,
                              mDesc.mRadius * mDesc.mRadius * std::max(mDesc.mInverseWheelMass, 0.0f));
    lateralForce = limit(lateralForce, lateral, sideSpeed, 0.0f);
    mTireImpulse = (longitudinal * longitudinalForce + lateral * lateralForce) * inStep;
    mTireAt = relative;

    mState.mContactBody =
        static_cast<CompatPhysicsBody*>(const_cast<btCollisionObject*>(ray.m_collisionObject)->getUserPointer());
    Store(point, mState.mPoint);
    Store(normal, mState.mNormal);
    Store(longitudinal, mState.mLongitudinalDirection);
    Store(lateral, mState.mLateralDirection);
    mState.mLoad = load;
    mState.mCompression = compression;
    mState.mLongitudinalSlip = longitudinalSlip;
    mState.mLateralSlip = lateralSlip;
    mState.mLongitudinalForce = longitudinalForce;
    mState.mLateralForce = lateralForce;
    body.activate(true);
  }
  else
  {
    mLastCompression = 0.0f;
    mHadContact = false;
  }
  // The axle: motor less the ground's pull, then the brake, which never turns it backwards.
  float spin = mState.mAxleSpeed + (driveTorque - longitudinalForce * mDesc.mRadius) * mDesc.mInverseWheelMass * inStep;
  const float brake = std::fabs(mDesc.mBrakeTorque) * mDesc.mInverseWheelMass * inStep;
  spin = spin > 0.0f ? std::max(0.0f, spin - brake) : std::min(0.0f, spin + brake);
  mState.mAxleSpeed = std::isfinite(spin) ? spin : 0.0f;
}

CompatPhysicsWheel* CompatPhysicsCreateWheel(CompatPhysicsBody* inBody, const CompatPhysicsWheelDesc& inDesc)
{
  if (!inBody || !inBody->mIsDynamic)
    return nullptr;
  auto* wheel = new CompatPhysicsWheel();
  wheel->mBody = inBody;
  wheel->mDesc = inDesc;
  inBody->mWheels.push_back(wheel);
  CompatPhysicsWorld* world = inBody->mWorld;
  if (!world->mWheelStepper)
  {
    world->mWheelStepper = std::make_unique<CompatPhysicsWheelStepper>(world);
    world->mWorld.addAction(world->mWheelStepper.get());
  }
  return wheel;
}

void CompatPhysicsSetWheel(CompatPhysicsWheel* inWheel, const CompatPhysicsWheelDesc& inDesc)
{
  inWheel->mDesc = inDesc;
  inWheel->mBody->mBody->activate(true);
}

void CompatPhysicsGetWheel(const CompatPhysicsWheel* inWheel, CompatPhysicsWheelDesc& outDesc)
{
  outDesc = inWheel->mDesc;
}

void CompatPhysicsGetWheelState(const CompatPhysicsWheel* inWheel, CompatPhysicsWheelState& outState)
{
  outState = inWheel->mState;
}

void CompatPhysicsDestroyWheel(CompatPhysicsWheel* inWheel)
{
  if (!inWheel)
    return;
  CompatPhysicsBody* body = inWheel->mBody;
  body->mWheels.erase(std::find(body->mWheels.begin(), body->mWheels.end(), inWheel));
  delete inWheel;
}

// ---- Fluids ----

struct CompatPhysicsEmitter
{
  CompatPhysicsEmitterDesc mDesc;
  float mDue = 0.0f;  // particles owed from earlier steps
};

struct CompatPhysicsFluid : btActionInterface
{
  CompatPhysicsWorld* mWorld = nullptr;
  CompatPhysicsFluidDesc mDesc;
  std::vector<CompatPhysicsParticle> mParticles;
  std::vector<btVector3> mVelocities;
  std::vector<uint32_t> mCreatedIds;
  std::vector<CompatPhysicsEmitter*> mEmitters;
  uint32_t mNextId = 0;
  std::minstd_rand mRandom{12345u};

  float Random(float inLow, float inHigh)
  {
    return inLow + (inHigh - inLow) * std::uniform_real_distribution<float>(0.0f, 1.0f)(mRandom);
  }
  void Spawn(const btVector3& inPosition, const btVector3& inVelocity, float inLifetime);
  void Emit(CompatPhysicsEmitter& ioEmitter, float inStep);
  void updateAction(btCollisionWorld* inWorld, btScalar inStep) override;
  void debugDraw(btIDebugDraw*) override {}
};

void CompatPhysicsFluid::Spawn(const btVector3& inPosition, const btVector3& inVelocity, float inLifetime)
{
  if (mParticles.size() >= static_cast<size_t>(std::max(mDesc.mMaxParticles, 0)))
    return;
  CompatPhysicsParticle particle;
  Store(inPosition, particle.mPosition);
  particle.mLifetime = inLifetime;
  particle.mId = mNextId++;
  mParticles.push_back(particle);
  mVelocities.push_back(inVelocity);
  mCreatedIds.push_back(particle.mId);
}

void CompatPhysicsFluid::Emit(CompatPhysicsEmitter& ioEmitter, float inStep)
{
  const CompatPhysicsEmitterDesc& desc = ioEmitter.mDesc;
  if (!(desc.mRate > 0.0f) || !std::isfinite(desc.mRate))
  {
    ioEmitter.mDue = 0.0f;
    return;
  }
  ioEmitter.mDue += desc.mRate * inStep;
  const btTransform pose = Transform(desc.mPosition, desc.mOrientation);
  // Rounding keeps a whole number of steps from losing the last particle to float error.
  while (ioEmitter.mDue >= 1.0f - 1e-4f)
  {
    ioEmitter.mDue -= 1.0f;
    // A point of the ellipse, evenly spread over its area.
    const float angle = Random(0.0f, 6.2831853f);
    const float radius = std::sqrt(Random(0.0f, 1.0f));
    btVector3 local(desc.mDimensions[0] * radius * std::cos(angle), desc.mDimensions[1] * radius * std::sin(angle),
                    0.0f);
    local += btVector3(Random(-desc.mRandomPos[0], desc.mRandomPos[0]), Random(-desc.mRandomPos[1], desc.mRandomPos[1]),
                       Random(-desc.mRandomPos[2], desc.mRandomPos[2]));
    btVector3 direction(0, 0, 1);
    if (desc.mRandomAngle > 0.0f)
    {
      const float tilt = Random(0.0f, desc.mRandomAngle);
      const float around = Random(0.0f, 6.2831853f);
      direction = btVector3(std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt));
    }
    Spawn(pose * local, pose.getBasis() * direction * desc.mSpeed, desc.mLifetime);
  }
}

void CompatPhysicsFluid::updateAction(btCollisionWorld* inWorld, btScalar inStep)
{
  // Age first, so a particle lives its lifetime and no longer.
  size_t kept = 0;
  for (size_t i = 0; i < mParticles.size(); ++i)
  {
    CompatPhysicsParticle& particle = mParticles[i];
    if (particle.mLifetime > 0.0f)
    {
      particle.mLifetime -= inStep;
      if (particle.mLifetime <= 1e-6f)
        continue;
    }
    mParticles[kept] = particle;
    mVelocities[kept] = mVelocities[i];
    ++kept;
  }
  mParticles.resize(kept);
  mVelocities.resize(kept);

  for (CompatPhysicsEmitter* emitter : mEmitters)
    Emit(*emitter, inStep);

  btVector3 acceleration = Vector(mDesc.mExternalAcceleration);
  if (!mDesc.mIgnoreGravity)
    acceleration += mWorld->mWorld.getGravity();
  const btVector3 planeNormal = Vector(mDesc.mPlaneNormal);
  const bool collide = mDesc.mCollideStatic || mDesc.mCollideDynamic;
  for (size_t i = 0; i < mParticles.size(); ++i)
  {
    CompatPhysicsParticle& particle = mParticles[i];
    btVector3& velocity = mVelocities[i];
    velocity += acceleration * inStep;
    if (mDesc.mDamping > 0.0f)
      velocity /= 1.0f + mDesc.mDamping * inStep;
    const btVector3 from = Vector(particle.mPosition);
    btVector3 to = from + velocity * inStep;
    if (collide && (to - from).length2() > 1e-12f)
    {
      // The ray starts a little behind the particle: one resting on a surface must still find it
      // (Bullet misses rays that start on or just inside a shape).
      const btVector3 back = from - (to - from).normalized() * 0.01f;
      btCollisionWorld::ClosestRayResultCallback ray(back, to);
      inWorld->rayTest(back, to, ray);
      const btRigidBody* hit = ray.hasHit() ? btRigidBody::upcast(ray.m_collisionObject) : nullptr;
      const bool isStatic = hit && (hit->isStaticObject() || hit->isKinematicObject());
      if (hit && ((isStatic && mDesc.mCollideStatic) || (!isStatic && mDesc.mCollideDynamic)))
      {
        const btVector3 normal = ray.m_hitNormalWorld;
        const float restitution = isStatic ? mDesc.mRestitutionStatic : mDesc.mRestitutionDynamic;
        const float friction = isStatic ? mDesc.mFrictionStatic : mDesc.mFrictionDynamic;
        const btVector3 normalPart = normal * velocity.dot(normal);
        const btVector3 tangentPart = velocity - normalPart;
        velocity = tangentPart * std::clamp(1.0f - friction, 0.0f, 1.0f) - normalPart * restitution;
        to = ray.m_hitPointWorld + normal * 0.002f;
      }
    }
    if (mDesc.mProjectToPlane && planeNormal.length2() > 1e-12f)
    {
      const btVector3 unit = planeNormal.normalized();
      const float distance = (unit.dot(to) + mDesc.mPlaneDistance / planeNormal.length());
      to -= unit * distance;
      velocity -= unit * velocity.dot(unit);
    }
    Store(to, particle.mPosition);
  }
}

void ClearCreatedIds(CompatPhysicsWorld* inWorld)
{
  for (CompatPhysicsFluid* fluid : inWorld->mFluids)
    fluid->mCreatedIds.clear();
}

CompatPhysicsFluid* CompatPhysicsCreateFluid(CompatPhysicsWorld* inWorld, const CompatPhysicsFluidDesc& inDesc)
{
  if (!inWorld || inDesc.mMaxParticles <= 0)
    return nullptr;
  auto* fluid = new CompatPhysicsFluid();
  fluid->mWorld = inWorld;
  fluid->mDesc = inDesc;
  fluid->mDesc.mInitialPositions.clear();
  fluid->mParticles.reserve(static_cast<size_t>(inDesc.mMaxParticles));
  for (size_t i = 0; i + 2 < inDesc.mInitialPositions.size(); i += 3)
    fluid->Spawn(Vector(&inDesc.mInitialPositions[i]), btVector3(0, 0, 0), 0.0f);
  inWorld->mFluids.push_back(fluid);
  inWorld->mWorld.addAction(fluid);
  return fluid;
}

void CompatPhysicsDestroyFluid(CompatPhysicsWorld* inWorld, CompatPhysicsFluid* inFluid)
{
  if (!inWorld || !inFluid)
    return;
  auto found = std::find(inWorld->mFluids.begin(), inWorld->mFluids.end(), inFluid);
  if (found == inWorld->mFluids.end())
    return;
  inWorld->mFluids.erase(found);
  inWorld->mWorld.removeAction(inFluid);
  for (CompatPhysicsEmitter* emitter : inFluid->mEmitters)
    delete emitter;
  delete inFluid;
}

CompatPhysicsEmitter* CompatPhysicsCreateEmitter(CompatPhysicsFluid* inFluid, const CompatPhysicsEmitterDesc& inDesc)
{
  if (!inFluid)
    return nullptr;
  auto* emitter = new CompatPhysicsEmitter();
  emitter->mDesc = inDesc;
  inFluid->mEmitters.push_back(emitter);
  return emitter;
}

void CompatPhysicsSetEmitterPose(CompatPhysicsEmitter* inEmitter, const float inPosition[3],
                                 const float inOrientation[4])
{
  std::copy(inPosition, inPosition + 3, inEmitter->mDesc.mPosition);
  std::copy(inOrientation, inOrientation + 4, inEmitter->mDesc.mOrientation);
}

void CompatPhysicsSetEmitterRate(CompatPhysicsEmitter* inEmitter, float inRate)
{
  inEmitter->mDesc.mRate = inRate;
}

float CompatPhysicsGetEmitterRate(const CompatPhysicsEmitter* inEmitter)
{
  return inEmitter->mDesc.mRate;
}

void CompatPhysicsDestroyEmitter(CompatPhysicsFluid* inFluid, CompatPhysicsEmitter* inEmitter)
{
  if (!inFluid || !inEmitter)
    return;
  auto found = std::find(inFluid->mEmitters.begin(), inFluid->mEmitters.end(), inEmitter);
  if (found == inFluid->mEmitters.end())
    return;
  inFluid->mEmitters.erase(found);
  delete inEmitter;
}

const std::vector<CompatPhysicsParticle>& CompatPhysicsGetParticles(const CompatPhysicsFluid* inFluid)
{
  return inFluid->mParticles;
}

const std::vector<uint32_t>& CompatPhysicsGetCreatedIds(const CompatPhysicsFluid* inFluid)
{
  return inFluid->mCreatedIds;
}

#else  // no Bullet in this build: nothing can be created.

bool CompatPhysicsIsAvailable()
{
  return false;
}

CompatPhysicsWorld* CompatPhysicsCreateWorld()
{
  return nullptr;
}

void CompatPhysicsDestroyWorld(CompatPhysicsWorld*)
{
}
void CompatPhysicsSetGravity(CompatPhysicsWorld*, const float[3])
{
}
void CompatPhysicsGetGravity(const CompatPhysicsWorld*, float outGravity[3])
{
  outGravity[0] = outGravity[1] = outGravity[2] = 0.0f;
}
void CompatPhysicsStep(CompatPhysicsWorld*, float, float, int32_t, std::vector<CompatPhysicsNewTouch>*)
{
}
void CompatPhysicsDebugDraw(CompatPhysicsWorld*, bool, bool, std::vector<CompatPhysicsDebugLine>*)
{
}
CompatPhysicsBody* CompatPhysicsCreateBody(CompatPhysicsWorld*, const CompatPhysicsBodyDesc&)
{
  return nullptr;
}
void CompatPhysicsDestroyBody(CompatPhysicsWorld*, CompatPhysicsBody*)
{
}
void CompatPhysicsSetPairIgnored(CompatPhysicsBody*, CompatPhysicsBody*, bool)
{
}
bool CompatPhysicsIsPairIgnored(const CompatPhysicsBody*, const CompatPhysicsBody*)
{
  return false;
}
void* CompatPhysicsGetUserData(const CompatPhysicsBody*)
{
  return nullptr;
}
void CompatPhysicsGetPosition(const CompatPhysicsBody*, float[3])
{
}
void CompatPhysicsSetPosition(CompatPhysicsBody*, const float[3])
{
}
void CompatPhysicsGetCentreOfMass(const CompatPhysicsBody*, float[3])
{
}
void CompatPhysicsSetCentreOfMass(CompatPhysicsBody*, const float[3])
{
}
bool CompatPhysicsSetShapePose(CompatPhysicsBody*, int32_t, const float[3], const float[4])
{
  return false;
}
void CompatPhysicsSetMaterial(CompatPhysicsWorld*, uint16_t, const CompatPhysicsMaterial&)
{
}
void CompatPhysicsRemoveMaterial(CompatPhysicsWorld*, uint16_t)
{
}
void CompatPhysicsGetOrientation(const CompatPhysicsBody*, float[4])
{
}
void CompatPhysicsSetOrientation(CompatPhysicsBody*, const float[4])
{
}
void CompatPhysicsMoveKinematic(CompatPhysicsBody*, const float[3])
{
}
void CompatPhysicsGetLinearVelocity(const CompatPhysicsBody*, float[3])
{
}
void CompatPhysicsSetLinearVelocity(CompatPhysicsBody*, const float[3])
{
}
void CompatPhysicsGetAngularVelocity(const CompatPhysicsBody*, float[3])
{
}
void CompatPhysicsSetAngularVelocity(CompatPhysicsBody*, const float[3])
{
}
void CompatPhysicsApplyForce(CompatPhysicsBody*, const float[3], const float*, bool, bool)
{
}
void CompatPhysicsApplyTorque(CompatPhysicsBody*, const float[3], bool, bool)
{
}
float CompatPhysicsGetMass(const CompatPhysicsBody*)
{
  return 0.0f;
}
bool CompatPhysicsIsDynamic(const CompatPhysicsBody*)
{
  return false;
}
bool CompatPhysicsIsSleeping(const CompatPhysicsBody*)
{
  return false;
}
void CompatPhysicsWakeUp(CompatPhysicsBody*, float)
{
}
void CompatPhysicsPutToSleep(CompatPhysicsBody*)
{
}
void CompatPhysicsSetKinematic(CompatPhysicsBody*, bool)
{
}
bool CompatPhysicsIsKinematic(const CompatPhysicsBody*)
{
  return false;
}
void CompatPhysicsSetGravityDisabled(CompatPhysicsBody*, bool)
{
}
bool CompatPhysicsIsGravityDisabled(const CompatPhysicsBody*)
{
  return false;
}

CompatPhysicsJoint* CompatPhysicsCreateJoint(CompatPhysicsWorld*, const CompatPhysicsJointDesc&)
{
  return nullptr;
}
void CompatPhysicsUpdateJoint(CompatPhysicsJoint*, const CompatPhysicsJointDesc&)
{
}
void CompatPhysicsDestroyJoint(CompatPhysicsWorld*, CompatPhysicsJoint*)
{
}
CompatPhysicsWheel* CompatPhysicsCreateWheel(CompatPhysicsBody*, const CompatPhysicsWheelDesc&)
{
  return nullptr;
}
void CompatPhysicsSetWheel(CompatPhysicsWheel*, const CompatPhysicsWheelDesc&)
{
}
void CompatPhysicsGetWheel(const CompatPhysicsWheel*, CompatPhysicsWheelDesc& outDesc)
{
  outDesc = CompatPhysicsWheelDesc();
}
void CompatPhysicsGetWheelState(const CompatPhysicsWheel*, CompatPhysicsWheelState& outState)
{
  outState = CompatPhysicsWheelState();
}
void CompatPhysicsDestroyWheel(CompatPhysicsWheel*)
{
}
CompatPhysicsFluid* CompatPhysicsCreateFluid(CompatPhysicsWorld*, const CompatPhysicsFluidDesc&)
{
  return nullptr;
}
void CompatPhysicsDestroyFluid(CompatPhysicsWorld*, CompatPhysicsFluid*)
{
}
CompatPhysicsEmitter* CompatPhysicsCreateEmitter(CompatPhysicsFluid*, const CompatPhysicsEmitterDesc&)
{
  return nullptr;
}
void CompatPhysicsSetEmitterPose(CompatPhysicsEmitter*, const float[3], const float[4])
{
}
void CompatPhysicsSetEmitterRate(CompatPhysicsEmitter*, float)
{
}
float CompatPhysicsGetEmitterRate(const CompatPhysicsEmitter*)
{
  return 0.0f;
}
void CompatPhysicsDestroyEmitter(CompatPhysicsFluid*, CompatPhysicsEmitter*)
{
}
const std::vector<CompatPhysicsParticle>& CompatPhysicsGetParticles(const CompatPhysicsFluid*)
{
  static const std::vector<CompatPhysicsParticle> sNone;
  return sNone;
}
const std::vector<uint32_t>& CompatPhysicsGetCreatedIds(const CompatPhysicsFluid*)
{
  static const std::vector<uint32_t> sNone;
  return sNone;
}

#endif
