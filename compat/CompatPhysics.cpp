// The rigid-body stand-in on Bullet (see CompatPhysics.h).
#include "compat/CompatPhysics.h"

#if ZARNITH_HAS_BULLET

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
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
  bool mUsesCompound = false;
  bool mIsDynamic = false;
  bool mIsKinematic = false;
  bool mGravityDisabled = false;
  float mMass = 0.0f;
  btVector3 mInertia = btVector3(0, 0, 0);
  void* mUserData = nullptr;
  CompatPhysicsWorld* mWorld = nullptr;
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

bool IsIdentity(const CompatPhysicsShape& inShape)
{
  return inShape.mPosition[0] == 0.0f && inShape.mPosition[1] == 0.0f && inShape.mPosition[2] == 0.0f &&
         inShape.mOrientation[0] == 0.0f && inShape.mOrientation[1] == 0.0f &&
         inShape.mOrientation[2] == 0.0f && inShape.mOrientation[3] == 1.0f;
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
  if (!inBody->mUsesCompound || inChildIndex < 0 || inChildIndex >= inBody->mShapeCount)
    return 0;
  return inChildIndex;
}
}  // namespace

struct CompatPhysicsWorld
{
  btDefaultCollisionConfiguration mConfiguration;
  btCollisionDispatcher mDispatcher{&mConfiguration};
  btDbvtBroadphase mBroadphase;
  btSequentialImpulseConstraintSolver mSolver;
  btDiscreteDynamicsWorld mWorld{&mDispatcher, &mBroadphase, &mSolver, &mConfiguration};
  std::vector<CompatPhysicsBody*> mBodies;
  std::map<PairKey, bool> mTouching;
};

bool CompatPhysicsIsAvailable()
{
  return true;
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
  while (!inWorld->mBodies.empty())
    CompatPhysicsDestroyBody(inWorld, inWorld->mBodies.back());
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

void CompatPhysicsStep(CompatPhysicsWorld* inWorld, float inSeconds, float inMaxTimestep,
                       int32_t inMaxSubSteps, std::vector<CompatPhysicsNewTouch>* outNewTouches)
{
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
  body->mShapeCount = inDesc.mShapeCount;
  body->mUserData = inDesc.mUserData;
  body->mWorld = inWorld;
  const bool useCompound = inDesc.mShapeCount > 1 || !IsIdentity(inDesc.mShapes[0]) ||
                           inDesc.mShapes[0].mKind == kCompatShapeHeightField;
  btCompoundShape* compound = useCompound ? new btCompoundShape(false, inDesc.mShapeCount) : nullptr;
  if (compound)
    body->mShapes.push_back(compound);
  body->mUsesCompound = useCompound;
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
    volume += ShapeVolume(description);
    if (compound)
    {
      const btTransform local = Transform(description.mPosition, description.mOrientation);
      compound->addChildShape(local * btTransform(btQuaternion::getIdentity(), offset), shape);
    }
    else
    {
      body->mTopShape = shape;
    }
  }
  if (compound)
    body->mTopShape = compound;

  if (inDesc.mIsDynamic)
  {
    body->mMass =
        inDesc.mMass > 0.0f ? inDesc.mMass : volume * (inDesc.mDensity > 0.0f ? inDesc.mDensity : 1.0f);
    if (!(body->mMass > 0.0f))
      body->mMass = 1.0f;
    body->mTopShape->calculateLocalInertia(body->mMass, body->mInertia);
  }
  body->mMotionState = new btDefaultMotionState(Transform(inDesc.mPosition, inDesc.mOrientation));
  const bool kinematic = inDesc.mIsDynamic && inDesc.mIsKinematic;
  btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : body->mMass, body->mMotionState,
                                                body->mTopShape,
                                                kinematic ? btVector3(0, 0, 0) : body->mInertia);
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

void CompatPhysicsDestroyBody(CompatPhysicsWorld* inWorld, CompatPhysicsBody* inBody)
{
  if (!inWorld || !inBody)
    return;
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
  Store(inBody->mBody->getWorldTransform().getOrigin(), outPosition);
}

void CompatPhysicsSetPosition(CompatPhysicsBody* inBody, const float inPosition[3])
{
  btTransform transform = inBody->mBody->getWorldTransform();
  transform.setOrigin(Vector(inPosition));
  inBody->mBody->setWorldTransform(transform);
  inBody->mMotionState->setWorldTransform(transform);
}

void CompatPhysicsGetOrientation(const CompatPhysicsBody* inBody, float outOrientation[4])
{
  const btQuaternion rotation = inBody->mBody->getWorldTransform().getRotation();
  outOrientation[0] = rotation.x();
  outOrientation[1] = rotation.y();
  outOrientation[2] = rotation.z();
  outOrientation[3] = rotation.w();
}

void CompatPhysicsSetOrientation(CompatPhysicsBody* inBody, const float inOrientation[4])
{
  btTransform transform = inBody->mBody->getWorldTransform();
  transform.setRotation(btQuaternion(inOrientation[0], inOrientation[1], inOrientation[2], inOrientation[3]));
  inBody->mBody->setWorldTransform(transform);
  inBody->mMotionState->setWorldTransform(transform);
}

void CompatPhysicsMoveKinematic(CompatPhysicsBody* inBody, const float inPosition[3])
{
  btTransform transform;
  inBody->mMotionState->getWorldTransform(transform);
  transform.setOrigin(Vector(inPosition));
  inBody->mMotionState->setWorldTransform(transform);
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

void CompatPhysicsWakeUp(CompatPhysicsBody* inBody)
{
  if (inBody->mIsDynamic && !inBody->mIsKinematic)
    inBody->mBody->activate(true);
}

void CompatPhysicsPutToSleep(CompatPhysicsBody* inBody)
{
  if (inBody->mIsDynamic && !inBody->mIsKinematic)
  {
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
void CompatPhysicsWakeUp(CompatPhysicsBody*)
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

#endif
