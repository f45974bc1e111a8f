// The platform's physics runtime: the engine's runtime interface (engine/physics/PhysicsRuntime.h)
// on compat's Bullet stand-in. Steps run inside the blocking fetch on the calling thread, which
// also delivers the contacts. The runtime's own records come from the allocator the SDK was
// created with; Bullet keeps its own aligned allocator.
#include "engine/physics/PhysicsRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "compat/CompatPhysics.h"

// The points of a cooked convex shape, three floats each (x, y, z), so mPoints.size() is three
// times the point count. The SDK fills it from a cooked stream, and CreateActor passes the points
// on when a shape description refers to this mesh.
class ZUPhysicsConvexMesh
{
public:
  std::vector<float> mPoints;
};

// Points as x, y, z floats and triangles as three point numbers, both flat. Two triangles over
// four points give 12 floats and 6 indices. The indices count points, not floats: point 2 begins
// at mPoints[6].
class ZUPhysicsTriangleMesh
{
public:
  std::vector<float> mPoints;
  std::vector<int32_t> mTriangles;
};

// A grid of mRows times mColumns heights in the order the samples came. The heights are raw 16-bit
// values: their scale is not kept here but comes with the shape description that uses the field,
// so one field can serve shapes of different scales.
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

// Builds a T in memory from the engine's allocator, or gives null when Malloc does. Records made
// here have to end in DeleteRecord with the same allocator: a plain delete would hand the block to
// the wrong heap.
template <typename T, typename... Args>
T* NewRecord(ZUPhysicsAllocator* inAllocator, Args&&... inArgs)
{
  void* memory = inAllocator->Malloc(sizeof(T));
  return memory ? new (memory) T(std::forward<Args>(inArgs)...) : nullptr;
}

// The counterpart of NewRecord: runs the destructor by hand, then gives the block back. Null is
// ignored. Both arguments are the function's own copies, so a caller may pass an allocator pointer
// that it reads out of the record being destroyed, as ReleasePhysicsSDK does.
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

// Turns a vector by a unit quaternion without building a matrix: 2(u.v)u + (s*s - u.u)v + 2s(u x
// v), with u the vector part and s the scalar part. For a quarter turn about Z, u = (0, 0, 0.7071)
// and s = 0.7071, and (1, 0, 0) gives a zero dot product, a zero middle factor and a cross term of
// (0, 1, 0).
ZCVector3 Rotate(const ZCQuat& inQ, const ZCVector3& inV)
{
  const ZCVector3 u(inQ.mX, inQ.mY, inQ.mZ);
  const float s = inQ.mW;
  const float uv = u.mX * inV.mX + u.mY * inV.mY + u.mZ * inV.mZ;
  const float uu = u.mX * u.mX + u.mY * u.mY + u.mZ * u.mZ;
  const ZCVector3 cross(u.mY * inV.mZ - u.mZ * inV.mY, u.mZ * inV.mX - u.mX * inV.mZ, u.mX * inV.mY - u.mY * inV.mX);
  return u * (2.0f * uv) + inV * (s * s - uu) + cross * (2.0f * s);
}

// Equals the inverse for unit quaternions alone. The pose code below relies on that to go from
// world axes to an actor's own axes, so orientations must arrive normalised.
ZCQuat Conjugate(const ZCQuat& inQ)
{
  return ZCQuat(-inQ.mX, -inQ.mY, -inQ.mZ, inQ.mW);
}

void ToFloats(const ZCQuat& inValue, float outValue[4])
{
  outValue[0] = inValue.mX;
  outValue[1] = inValue.mY;
  outValue[2] = inValue.mZ;
  outValue[3] = inValue.mW;
}

// One shape of an actor's body. mIndex is its place both in the body's shape array and in the
// actor's mShapes; contact points name shapes by that number, so the two orders must stay the
// same. The local pose is kept here as well and has to follow what the body holds.
class ZUBulletShape : public ZUPhysicsShape
{
public:
  ZUBulletShape(EPhysicsShapeType inType, ZUPhysicsActor* inActor, CompatPhysicsBody* inBody, int32 inIndex)
      : mType(inType), mActor(inActor), mBody(inBody), mIndex(inIndex)
  {
  }
  EPhysicsShapeType GetType() const override { return mType; }
  ZUPhysicsActor* GetActor() const override { return mActor; }
  ZCVector3 GetLocalPosition() const override { return mLocalPosition; }
  ZCQuat GetLocalOrientation() const override { return mLocalOrientation; }
  // Moves the body's shape itself; the actor's mass stays as it was.
  void SetGlobalPose(const ZCVector3& inPosition, const ZCQuat& inOrientation) override
  {
    // World pose to actor space: take off the actor's position, then undo its rotation. With an
    // unturned actor at (10, 0, 0), a shape sent to (12, 0, 0) gets the local position (2, 0, 0).
    const ZCQuat inverse = Conjugate(mActor->GetGlobalOrientation());
    const ZCVector3 position = Rotate(inverse, inPosition - mActor->GetGlobalPosition());
    const ZCQuat orientation = inverse * inOrientation;
    float at[3];
    float turn[4];
    ToFloats(position, at);
    ToFloats(orientation, turn);
    // The stored pose changes after the body has accepted the new one. On a refusal both keep the
    // old pose, so GetLocalPosition and GetLocalOrientation still match the body.
    if (!CompatPhysicsSetShapePose(mBody, mIndex, at, turn))
      return;
    mLocalPosition = position;
    mLocalOrientation = orientation;
  }

  EPhysicsShapeType mType;
  ZUPhysicsActor* mActor;
  CompatPhysicsBody* mBody;
  int32 mIndex;
  ZCVector3 mLocalPosition = ZCVector3(0.0f, 0.0f, 0.0f);
  ZCQuat mLocalOrientation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
};

// A wheel keeps no settings of its own: getters read the description back from the wheel in
// compat, and setters read it, change their part and write it whole. Wheels sit in the actor's
// mWheels, not in mShapes, so GetShape and GetShapeCount do not see them.
class ZUBulletWheelShape : public ZUPhysicsWheelShape
{
public:
  ZUBulletWheelShape(ZUPhysicsActor* inActor, CompatPhysicsWheel* inWheel) : mActor(inActor), mWheel(inWheel) {}
  // Wheels have no type of their own in this answer: code that goes by GetType sees a sphere.
  EPhysicsShapeType GetType() const override { return EPST_Sphere; }
  ZUPhysicsActor* GetActor() const override { return mActor; }
  ZCVector3 GetLocalPosition() const override
  {
    const CompatPhysicsWheelDesc desc = Desc();
    return FromFloats(desc.mPosition);
  }
  ZCQuat GetLocalOrientation() const override
  {
    const CompatPhysicsWheelDesc desc = Desc();
    return ZCQuat(desc.mOrientation[0], desc.mOrientation[1], desc.mOrientation[2], desc.mOrientation[3]);
  }
  // The same change from world to actor space as for an ordinary shape, but written into the
  // wheel's description. The description is read first so that the radius, suspension and tire
  // values go back unchanged with the new pose.
  void SetGlobalPose(const ZCVector3& inPosition, const ZCQuat& inOrientation) override
  {
    const ZCQuat inverse = Conjugate(mActor->GetGlobalOrientation());
    CompatPhysicsWheelDesc desc = Desc();
    ToFloats(Rotate(inverse, inPosition - mActor->GetGlobalPosition()), desc.mPosition);
    ToFloats(inverse * inOrientation, desc.mOrientation);
    CompatPhysicsSetWheel(mWheel, desc);
  }
  void SetRadius(float inRadius) override { Change([&](CompatPhysicsWheelDesc& d) { d.mRadius = inRadius; }); }
  float GetRadius() const override { return Desc().mRadius; }
  void SetSuspensionTravel(float inTravel) override
  {
    Change([&](CompatPhysicsWheelDesc& d) { d.mTravel = inTravel; });
  }
  float GetSuspensionTravel() const override { return Desc().mTravel; }
  void SetSuspension(float inSpring, float inDamper, float inTargetValue) override
  {
    Change(
        [&](CompatPhysicsWheelDesc& d)
        {
          d.mSpring = inSpring;
          d.mDamper = inDamper;
          d.mTarget = inTargetValue;
        });
  }
  void GetSuspension(float& outSpring, float& outDamper, float& outTargetValue) const override
  {
    const CompatPhysicsWheelDesc desc = Desc();
    outSpring = desc.mSpring;
    outDamper = desc.mDamper;
    outTargetValue = desc.mTarget;
  }
  void SetLongitudinalTireForceFunction(const ZCPhysicsTireFunction& inFunction) override
  {
    Change([&](CompatPhysicsWheelDesc& d) { d.mLongitudinal = ToTire(inFunction); });
  }
  ZCPhysicsTireFunction GetLongitudinalTireForceFunction() const override { return FromTire(Desc().mLongitudinal); }
  void SetLateralTireForceFunction(const ZCPhysicsTireFunction& inFunction) override
  {
    Change([&](CompatPhysicsWheelDesc& d) { d.mLateral = ToTire(inFunction); });
  }
  ZCPhysicsTireFunction GetLateralTireForceFunction() const override { return FromTire(Desc().mLateral); }
  void SetMotorTorque(float inTorque) override
  {
    Change([&](CompatPhysicsWheelDesc& d) { d.mMotorTorque = inTorque; });
  }
  void SetBrakeTorque(float inTorque) override
  {
    Change([&](CompatPhysicsWheelDesc& d) { d.mBrakeTorque = inTorque; });
  }
  void SetSteerAngle(float inRadians) override
  {
    Change([&](CompatPhysicsWheelDesc& d) { d.mSteerAngle = inRadians; });
  }
  float GetSteerAngle() const override { return Desc().mSteerAngle; }
  float GetAxleSpeed() const override
  {
    CompatPhysicsWheelState state;
    CompatPhysicsGetWheelState(mWheel, state);
    return state.mAxleSpeed;
  }
  ZUPhysicsShape* GetContact(ZCPhysicsWheelContactData* outContact) const override;

  // Copies the tire curve field by field between the engine's form and compat's. FromTire is the
  // exact reverse, so a function that is set and then read back keeps its values; a field added to
  // one must be added to the other.
  static CompatPhysicsTire ToTire(const ZCPhysicsTireFunction& inFunction)
  {
    CompatPhysicsTire tire;
    tire.mExtremumSlip = inFunction.mExtremumSlip;
    tire.mExtremumValue = inFunction.mExtremumValue;
    tire.mAsymptoteSlip = inFunction.mAsymptoteSlip;
    tire.mAsymptoteValue = inFunction.mAsymptoteValue;
    tire.mStiffness = inFunction.mStiffnessFactor;
    return tire;
  }
  static ZCPhysicsTireFunction FromTire(const CompatPhysicsTire& inTire)
  {
    ZCPhysicsTireFunction function;
    function.mExtremumSlip = inTire.mExtremumSlip;
    function.mExtremumValue = inTire.mExtremumValue;
    function.mAsymptoteSlip = inTire.mAsymptoteSlip;
    function.mAsymptoteValue = inTire.mAsymptoteValue;
    function.mStiffnessFactor = inTire.mStiffness;
    return function;
  }
  CompatPhysicsWheelDesc Desc() const
  {
    CompatPhysicsWheelDesc desc;
    CompatPhysicsGetWheel(mWheel, desc);
    return desc;
  }
  // Read, change, write back. inChange gets the full current description, so a setter touches its
  // own fields and leaves the others as they were. Writing a freshly made description instead
  // would reset the rest of the wheel.
  template <typename F>
  void Change(F inChange)
  {
    CompatPhysicsWheelDesc desc = Desc();
    inChange(desc);
    CompatPhysicsSetWheel(mWheel, desc);
  }

  ZUPhysicsActor* mActor;
  CompatPhysicsWheel* mWheel;
};

// The engine's face of one compat body. Position, velocity, mass and sleep state are asked of the
// body at each call, so nothing here goes stale after a step. The actor owns the records of its
// shapes and wheels, while the scene owns the actor and destroys the body.
class ZUBulletActor : public ZUPhysicsActor
{
public:
  ZUBulletActor(ZUPhysicsAllocator* inAllocator, CompatPhysicsBody* inBody)
      : mAllocator(inAllocator), mBody(inBody)
  {
  }
  // Frees the records but does not touch mBody. The scene destroys the body just before it deletes
  // the actor, because the pointer to the body is stored here.
  ~ZUBulletActor() override
  {
    for (ZUBulletShape* shape : mShapes)
      DeleteRecord(mAllocator, shape);
    // The wheels themselves go with the body.
    for (ZUBulletWheelShape* wheel : mWheels)
      DeleteRecord(mAllocator, wheel);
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
    // The force mode comes down to one question, impulse or not: EPFM_Impulse goes on as an
    // impulse and other modes as a force. AddTorque and AddForceAtLocalPosition do the same.
    CompatPhysicsApplyForce(mBody, force, nullptr, inMode == EPFM_Impulse, inWakeUp);
  }
  void AddTorque(const ZCVector3& inTorque, EPhysicsForceMode inMode, bool inWakeUp) override
  {
    float torque[3];
    ToFloats(inTorque, torque);
    CompatPhysicsApplyTorque(mBody, torque, inMode == EPFM_Impulse, inWakeUp);
  }
  // The point is in the actor's axes and is turned into world axes; the force is passed on
  // unturned. The arm starts at the centre of mass, not at the actor's origin, so a point at the
  // centre of mass gives a zero arm.
  void AddForceAtLocalPosition(const ZCVector3& inForce, const ZCVector3& inLocalPosition,
                               EPhysicsForceMode inMode, bool inWakeUp) override
  {
    // The local point in world axes, from the centre of mass.
    const ZCVector3 rotated = Rotate(GetGlobalOrientation(), inLocalPosition - CentreOfMass());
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
  void WakeUp(float inWakeCounter) override { CompatPhysicsWakeUp(mBody, inWakeCounter); }
  void PutToSleep() override { CompatPhysicsPutToSleep(mBody); }
  void RaiseBodyFlag(uint32 inFlag) override { SetBodyFlag(inFlag, true); }
  void ClearBodyFlag(uint32 inFlag) override { SetBodyFlag(inFlag, false); }
  // Answers for one flag at a time, by equality. Flags other than the kinematic and gravity ones
  // read as false, since the body keeps no state for them here.
  bool ReadBodyFlag(uint32 inFlag) const override
  {
    if (inFlag == kPhysicsBodyKinematic)
      return CompatPhysicsIsKinematic(mBody);
    if (inFlag == kPhysicsBodyDisableGravity)
      return CompatPhysicsIsGravityDisabled(mBody);
    return false;
  }
  int32 GetShapeCount() const override { return static_cast<int32>(mShapes.size()); }
  // An index out of range gives null instead of reading past the vector. The contact report in
  // FetchResults counts on this when it looks up shapes by the numbers the contact points carry.
  ZUPhysicsShape* GetShape(int32 inIndex) const override
  {
    return inIndex >= 0 && inIndex < GetShapeCount() ? mShapes[static_cast<size_t>(inIndex)] : nullptr;
  }

  ZUPhysicsScene* GetScene() const override { return mScene; }
  ZCVector3 GetLocalPointVelocity(const ZCVector3& inPoint) const override
  {
    // v + w x r, with r the point in world axes from the centre of mass.
    const ZCVector3 r = Rotate(GetGlobalOrientation(), inPoint - CentreOfMass());
    // The angular part for a spin of 2 about Z and a point one unit out on X: w = (0, 0, 2) and r
    // = (1, 0, 0) give (0, 2, 0), which is added to the body's linear velocity.
    const ZCVector3 w = GetAngularVelocity();
    const ZCVector3 cross(w.mY * r.mZ - w.mZ * r.mY, w.mZ * r.mX - w.mX * r.mZ, w.mX * r.mY - w.mY * r.mX);
    return GetLinearVelocity() + cross;
  }
  // Makes the wheel in compat first and the record after it, so a refusal leaves nothing to undo.
  // The description's values are copied in full, as later changes go through the wheel shape. The
  // record lives until the actor is deleted; there is no separate release.
  ZUPhysicsWheelShape* CreateWheelShape(const ZCPhysicsWheelShapeDescription& inDescription) override
  {
    CompatPhysicsWheelDesc desc;
    ToFloats(inDescription.mLocalPosition, desc.mPosition);
    ToFloats(inDescription.mLocalOrientation, desc.mOrientation);
    desc.mRadius = inDescription.mRadius;
    desc.mTravel = inDescription.mSuspensionTravel;
    desc.mSpring = inDescription.mSpring;
    desc.mDamper = inDescription.mDamper;
    desc.mTarget = inDescription.mTargetValue;
    desc.mInverseWheelMass = inDescription.mInverseWheelMass;
    desc.mLongitudinal = ZUBulletWheelShape::ToTire(inDescription.mLongitudinalTireForceFunction);
    desc.mLateral = ZUBulletWheelShape::ToTire(inDescription.mLateralTireForceFunction);
    desc.mMotorTorque = inDescription.mMotorTorque;
    desc.mBrakeTorque = inDescription.mBrakeTorque;
    desc.mSteerAngle = inDescription.mSteerAngle;
    CompatPhysicsWheel* wheel = CompatPhysicsCreateWheel(mBody, desc);
    if (!wheel)
      return nullptr;
    ZUBulletWheelShape* shape = NewRecord<ZUBulletWheelShape>(mAllocator, this, wheel);
    shape->mUserData = inDescription.mUserData;
    mWheels.push_back(shape);
    return shape;
  }

  void SetCMassOffsetLocalPosition(const ZCVector3& inPosition) override
  {
    float position[3];
    ToFloats(inPosition, position);
    CompatPhysicsSetCentreOfMass(mBody, position);
  }
  // The centre of mass in the actor's own axes, which is why callers subtract it from a local
  // point before they rotate the result.
  ZCVector3 CentreOfMass() const
  {
    float position[3];
    CompatPhysicsGetCentreOfMass(mBody, position);
    return FromFloats(position);
  }

  // Tests bits, so one call can set or clear both flags. Bits other than these two are passed over
  // without a sign to the caller.
  void SetBodyFlag(uint32 inFlag, bool inSet)
  {
    if (inFlag & kPhysicsBodyKinematic)
      CompatPhysicsSetKinematic(mBody, inSet);
    if (inFlag & kPhysicsBodyDisableGravity)
      CompatPhysicsSetGravityDisabled(mBody, inSet);
  }

  ZUPhysicsAllocator* mAllocator;
  CompatPhysicsBody* mBody;
  ZUPhysicsScene* mScene = nullptr;
  std::vector<ZUBulletShape*> mShapes;
  std::vector<ZUBulletWheelShape*> mWheels;
};

// The shape a wheel touches: the first of the touched actor's.
ZUPhysicsShape* ZUBulletWheelShape::GetContact(ZCPhysicsWheelContactData* outContact) const
{
  // The wheel state is read once and serves both the filled-in data and the returned shape, so the
  // two speak of the same contact. outContact may be null when the caller wants just the shape.
  CompatPhysicsWheelState state;
  CompatPhysicsGetWheelState(mWheel, state);
  if (outContact)
  {
    *outContact = ZCPhysicsWheelContactData();
    if (state.mContactBody)
    {
      outContact->mContactPoint = FromFloats(state.mPoint);
      outContact->mContactNormal = FromFloats(state.mNormal);
      outContact->mLongitudinalDirection = FromFloats(state.mLongitudinalDirection);
      outContact->mLateralDirection = FromFloats(state.mLateralDirection);
      outContact->mContactForce = state.mLoad;
      outContact->mLongitudinalSlip = state.mLongitudinalSlip;
      outContact->mLateralSlip = state.mLateralSlip;
      outContact->mLongitudinalImpulse = state.mLongitudinalForce;
      outContact->mLateralImpulse = state.mLateralForce;
      // How far the suspension is still extended at the contact: with a travel of 0.3 and a
      // compression of 0.1 this is 0.2, and a fully compressed wheel gives 0. The other fields
      // come from the state, but the travel is a setting, so it takes a read of the description.
      outContact->mContactPosition = Desc().mTravel - state.mCompression;
    }
  }
  if (!state.mContactBody)
    return nullptr;
  // The body's user data is the actor that CreateActor stored there. A body without one, or an
  // actor with no shapes, gives null, although outContact then still holds the contact's numbers.
  auto* actor = static_cast<ZUBulletActor*>(CompatPhysicsGetUserData(state.mContactBody));
  return actor && actor->GetShapeCount() > 0 ? actor->GetShape(0) : nullptr;
}

// A joint is its full description plus the compat constraint made from it. Changes go into the
// description, and Apply turns the whole of it into constraint settings. That happens at once in
// LoadFromDescription, and at the start of the next step for changes that set mNeedsApply.
class ZUBulletJoint : public ZUPhysicsJoint
{
public:
  bool IsD6Joint() const override { return true; }
  ZUPhysicsScene* GetScene() const override { return mScene; }
  void SaveToDescription(ZCPhysicsD6JointDescription& outDescription) const override { outDescription = mDescription; }
  void LoadFromDescription(const ZCPhysicsD6JointDescription& inDescription) override;
  // Drive changes come per bone and frame, four at a time: the constraint takes them once, when
  // the scene steps next.
  void SetDrivePosition(const ZCVector3& inPosition) override
  {
    mDescription.mDrivePosition = inPosition;
    mNeedsApply = true;
  }
  void SetDriveOrientation(const ZCQuat& inOrientation) override
  {
    mDescription.mDriveOrientation = inOrientation;
    mNeedsApply = true;
  }
  // Gives direct access to the stored description. Writing through the reference does not mark the
  // joint, so the caller has to follow with DescriptionChanged or the constraint keeps its old
  // settings until another change marks it.
  ZCPhysicsD6JointDescription& EditDescription() override { return mDescription; }
  void DescriptionChanged() override { mNeedsApply = true; }
  void Apply();

  ZUPhysicsScene* mScene = nullptr;
  CompatPhysicsJoint* mJoint = nullptr;
  ZCPhysicsD6JointDescription mDescription;
  bool mNeedsApply = false;
};

class ZUBulletFluidEmitter : public ZUPhysicsFluidEmitter
{
public:
  ZUBulletFluidEmitter(ZUPhysicsFluid* inFluid, CompatPhysicsEmitter* inEmitter) : mFluid(inFluid), mEmitter(inEmitter) {}
  ZUPhysicsFluid* GetFluid() const override { return mFluid; }
  void SetLocalPose(const ZCVector3& inPosition, const ZCQuat& inOrientation) override
  {
    float position[3];
    float orientation[4];
    ToFloats(inPosition, position);
    ToFloats(inOrientation, orientation);
    CompatPhysicsSetEmitterPose(mEmitter, position, orientation);
  }
  void SetRate(float inParticlesPerSecond) override { CompatPhysicsSetEmitterRate(mEmitter, inParticlesPerSecond); }
  float GetRate() const override { return CompatPhysicsGetEmitterRate(mEmitter); }

  ZUPhysicsFluid* mFluid;
  CompatPhysicsEmitter* mEmitter;
};

// A particle fluid whose results go straight into memory the caller named in the description.
// Those buffer and counter pointers are kept in mDescription and written after each step, so they
// must stay valid until the fluid is released. The fluid owns its emitter records.
class ZUBulletFluid : public ZUPhysicsFluid
{
public:
  // Frees the emitter records alone. By then ReleaseFluid has already destroyed the compat fluid,
  // so no call on mFluid may be added here.
  ~ZUBulletFluid() override
  {
    for (ZUBulletFluidEmitter* emitter : mEmitters)
      DeleteRecord(mAllocator, emitter);
  }
  ZUPhysicsScene* GetScene() const override { return mScene; }
  uint32 GetFlags() const override { return mDescription.mFlags; }
  // Translates the description and keeps the record in mEmitters, from which ReleaseEmitter or the
  // fluid's destructor frees it. Null when compat makes no emitter.
  ZUPhysicsFluidEmitter* CreateEmitter(const ZCPhysicsFluidEmitterDescription& inDescription) override
  {
    CompatPhysicsEmitterDesc desc;
    ToFloats(inDescription.mRelativePosition, desc.mPosition);
    ToFloats(inDescription.mRelativeOrientation, desc.mOrientation);
    desc.mDimensions[0] = inDescription.mDimensionX;
    desc.mDimensions[1] = inDescription.mDimensionY;
    ToFloats(inDescription.mRandomPos, desc.mRandomPos);
    desc.mRandomAngle = inDescription.mRandomAngle;
    desc.mSpeed = inDescription.mFluidVelocityMagnitude;
    desc.mRate = inDescription.mRate;
    desc.mLifetime = inDescription.mParticleLifetime;
    CompatPhysicsEmitter* emitter = CompatPhysicsCreateEmitter(mFluid, desc);
    if (!emitter)
      return nullptr;
    ZUBulletFluidEmitter* made = NewRecord<ZUBulletFluidEmitter>(mAllocator, this, emitter);
    mEmitters.push_back(made);
    return made;
  }
  void ReleaseEmitter(ZUPhysicsFluidEmitter* inEmitter) override
  {
    // Searches by address, so a pointer this fluid does not hold is ignored. The compat emitter
    // goes before the record, since the record holds the pointer to it.
    for (size_t i = 0; i < mEmitters.size(); ++i)
    {
      if (mEmitters[i] == inEmitter)
      {
        CompatPhysicsDestroyEmitter(mFluid, mEmitters[i]->mEmitter);
        DeleteRecord(mAllocator, mEmitters[i]);
        mEmitters.erase(mEmitters.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  // The particles into the caller's buffers, never past their capacity.
  void WriteResults()
  {
    const std::vector<CompatPhysicsParticle>& particles = CompatPhysicsGetParticles(mFluid);
    // With 100 particles and a capacity of 64, the first 64 are written and the count says 64; the
    // caller is not told of the rest.
    const size_t count = std::min<size_t>(particles.size(), mDescription.mParticleCapacity);
    if (mDescription.mParticleBuffer)
    {
      for (size_t i = 0; i < count; ++i)
      {
        // Each record begins on a multiple of kPhysicsFluidParticleStride and takes up its first
        // 20 bytes: position at 0, lifetime at 12, id at 16. Bytes of the stride after these are
        // left alone. memcpy keeps this right for a buffer with no particular alignment.
        uint8* record = mDescription.mParticleBuffer + i * kPhysicsFluidParticleStride;
        std::memcpy(record, particles[i].mPosition, 12);
        std::memcpy(record + 12, &particles[i].mLifetime, 4);
        std::memcpy(record + 16, &particles[i].mId, 4);
      }
    }
    if (mDescription.mParticleCount)
      *mDescription.mParticleCount = mDescription.mParticleBuffer ? static_cast<uint32>(count) : 0;
    // The ids of newly created particles follow the same rules as the particles: cut to the
    // capacity, and a count of 0 when there is a counter but no buffer, so a reader of the counter
    // never looks for entries that were not written.
    const std::vector<uint32_t>& created = CompatPhysicsGetCreatedIds(mFluid);
    const size_t createdCount = std::min<size_t>(created.size(), mDescription.mCreatedIdCapacity);
    if (mDescription.mCreatedIds)
      std::copy(created.begin(), created.begin() + static_cast<std::ptrdiff_t>(createdCount), mDescription.mCreatedIds);
    if (mDescription.mCreatedIdCount)
      *mDescription.mCreatedIdCount = mDescription.mCreatedIds ? static_cast<uint32>(createdCount) : 0;
  }

  ZUPhysicsAllocator* mAllocator = nullptr;
  ZUPhysicsScene* mScene = nullptr;
  CompatPhysicsFluid* mFluid = nullptr;
  ZCPhysicsFluidDescription mDescription;
  std::vector<ZUBulletFluidEmitter*> mEmitters;
};

// A material's values live in the Bullet world, which reads them at every contact.
class ZUBulletMaterial : public ZUPhysicsMaterial
{
public:
  // The constructor pushes the defaults at once, so the world knows the index before the first
  // setter runs. This needs mWorld and mIndex set first, which the order of the fields gives.
  ZUBulletMaterial(CompatPhysicsWorld* inWorld, uint16 inIndex) : mWorld(inWorld), mIndex(inIndex) { Push(); }
  uint16 GetMaterialIndex() const override { return mIndex; }
  void SetRestitution(float inValue) override
  {
    mMaterial.mRestitution = inValue;
    Push();
  }
  float GetRestitution() const override { return mMaterial.mRestitution; }
  void SetStaticFriction(float inValue) override
  {
    mMaterial.mStaticFriction = inValue;
    Push();
  }
  float GetStaticFriction() const override { return mMaterial.mStaticFriction; }
  void SetDynamicFriction(float inValue) override
  {
    mMaterial.mDynamicFriction = inValue;
    Push();
  }
  float GetDynamicFriction() const override { return mMaterial.mDynamicFriction; }
  // Writes the full set of values under the index. Code that changes mMaterial directly, as
  // CreateMaterial does, has to call this afterwards, or the world goes on with the old values.
  void Push() { CompatPhysicsSetMaterial(mWorld, mIndex, mMaterial); }

  CompatPhysicsWorld* mWorld;
  uint16 mIndex;
  // The runtime's defaults: no friction, no bounce, averaged.
  CompatPhysicsMaterial mMaterial{0.0f, 0.0f, 0.0f, kCompatCombineAverage, kCompatCombineAverage};
};

class ZUBulletSDK;

// One Bullet world with the records of what lives in it. Simulate notes a time and FetchResults
// does the work: pending joint changes, the step, fluid results, then contact reports. The scene
// owns its materials, actors, joints and fluids, and what is still there when it is destroyed goes
// with it.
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
        mDefaultMaterial(mWorld, 0)
  {
    SetGravity(inDescription.mGravity);
  }
  ~ZUBulletScene() override
  {
    // Fluids and joints go first, while the bodies and the world they belong to still exist;
    // bodies go next and the world last. The release calls take the entry out of its vector, which
    // is what ends these loops. Materials need no removal from a world that is about to go.
    while (!mFluids.empty())
      ReleaseFluid(mFluids.back());
    while (!mJoints.empty())
      ReleaseJoint(mJoints.back());
    for (ZUBulletMaterial* material : mMaterials)
      DeleteRecord(mAllocator, material);
    for (ZUBulletActor* actor : mActors)
    {
      CompatPhysicsDestroyBody(mWorld, actor->mBody);
      DeleteRecord(mAllocator, actor);
    }
    CompatPhysicsDestroyWorld(mWorld);
  }

  // Notes the time and returns; nothing moves until FetchResults. A second call before the fetch
  // replaces the first time and does not add to it: 0.01 and then 0.02 gives one step of 0.02.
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
  // Stores the flags for an unordered pair of groups, replacing earlier ones. A pair that was
  // never set reads as 0. FetchResults looks at the pair (0, 0) alone to decide about contact
  // reports.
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
    // Index 0 is the default material, which is a member of the scene and not in mMaterials. It
    // therefore exists as long as the scene does, and ReleaseMaterial does not find it.
    if (inIndex == 0)
      return &mDefaultMaterial;
    for (ZUBulletMaterial* material : mMaterials)
    {
      if (material->mIndex == inIndex)
        return material;
    }
    return nullptr;
  }
  ZUPhysicsMaterial* CreateMaterial(const ZCPhysicsMaterialDescription& inDescription) override
  {
    // Takes the lowest free index from 1 up, so released numbers are used again: with 1, 2 and 4
    // taken, the new one is 3. The loop stops at 0xFFFF to keep the 16-bit counter from wrapping
    // to 0, and the check after it tells a free last index from a full table.
    uint16 index = 1;
    while (GetMaterialFromIndex(index) && index < 0xFFFF)
      ++index;
    if (GetMaterialFromIndex(index))
      return nullptr;
    ZUBulletMaterial* material = NewRecord<ZUBulletMaterial>(mAllocator, mWorld, index);
    if (!material)
      return nullptr;
    material->mMaterial.mRestitution = inDescription.mRestitution;
    material->mMaterial.mStaticFriction = inDescription.mStaticFriction;
    material->mMaterial.mDynamicFriction = inDescription.mDynamicFriction;
    // A mode above the highest one compat knows becomes that highest one, so the world is not
    // given a number outside its range. The second combining mode is not taken from the
    // description and stays at average.
    material->mMaterial.mFrictionCombine = static_cast<int32_t>(
        std::min<uint32>(inDescription.mFrictionCombineMode, kCompatCombineMax));
    material->Push();
    mMaterials.push_back(material);
    return material;
  }
  void ReleaseMaterial(ZUPhysicsMaterial* inMaterial) override
  {
    auto found = std::find(mMaterials.begin(), mMaterials.end(), inMaterial);
    if (found == mMaterials.end())
      return;
    // The world forgets the index before the record goes. From here on CreateMaterial may give the
    // same number to a new material, so a shape description that still holds it would then mean
    // the new one.
    CompatPhysicsRemoveMaterial(mWorld, (*found)->mIndex);
    DeleteRecord(mAllocator, *found);
    mMaterials.erase(found);
  }
  ZUPhysicsJoint* CreateJoint(const ZCPhysicsD6JointDescription& inDescription) override;
  // A pointer the scene does not hold, null included, is ignored. The constraint is destroyed
  // while the record that points to it still exists. Releasing a joint after one of its actors is
  // allowed, since ReleaseActor leaves the joint in mJoints.
  void ReleaseJoint(ZUPhysicsJoint* inJoint) override
  {
    auto found = std::find(mJoints.begin(), mJoints.end(), inJoint);
    if (found == mJoints.end())
      return;
    CompatPhysicsDestroyJoint(mWorld, (*found)->mJoint);
    DeleteRecord(mAllocator, *found);
    mJoints.erase(found);
  }
  ZUPhysicsFluid* CreateFluid(const ZCPhysicsFluidDescription& inDescription) override;
  void ReleaseFluid(ZUPhysicsFluid* inFluid) override
  {
    auto found = std::find(mFluids.begin(), mFluids.end(), inFluid);
    if (found == mFluids.end())
      return;
    CompatPhysicsDestroyFluid(mWorld, (*found)->mFluid);
    DeleteRecord(mAllocator, *found);
    mFluids.erase(found);
  }
  ZUPhysicsActor* CreateActor(const ZCPhysicsActorDescription& inDescription) override;
  void ReleaseActor(ZUPhysicsActor* inActor) override
  {
    // The cast pointer is compared with the list before it is used, so an actor that is not in
    // this scene changes nothing.
    auto* actor = static_cast<ZUBulletActor*>(inActor);
    for (size_t i = 0; i < mActors.size(); ++i)
    {
      if (mActors[i] == actor)
      {
        mActors.erase(mActors.begin() + static_cast<std::ptrdiff_t>(i));
        // Joints on it stay as records (their owners release them) but hold nothing.
        for (ZUBulletJoint* joint : mJoints)
        {
          // A later Apply reads the bodies through these pointers, so they must be cleared before
          // the actor is deleted. ToCompatJoint then passes null for that side. An actor named on
          // both sides of a joint is cleared on both.
          for (ZUPhysicsActor*& jointActor : joint->mDescription.mActors)
          {
            if (jointActor == actor)
              jointActor = nullptr;
          }
        }
        CompatPhysicsDestroyBody(mWorld, actor->mBody);
        DeleteRecord(mAllocator, actor);
        return;
      }
    }
  }
  // Of the pair flags just the ignore bit has an effect; others are dropped and do not come back
  // from GetActorPairFlags. Both actors must be non-null and come from this runtime, as their
  // bodies are read without a check.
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

  // Puts the smaller group in the upper half, so the order of the arguments does not matter: (1,
  // 3) and (3, 1) both give 0x00010003.
  static uint32 GroupKey(uint16 inA, uint16 inB)
  {
    return inA < inB ? (uint32(inA) << 16) | inB : (uint32(inB) << 16) | inA;
  }

  ZUBulletSDK* mSDK;
  ZUPhysicsAllocator* mAllocator;
  // Declared before mDefaultMaterial on purpose: members are initialised in the order of
  // declaration, and the material's constructor already writes to the world. Moving it below would
  // pass on a pointer that is not set yet.
  CompatPhysicsWorld* mWorld;
  // May be null, in which case no contacts are reported. The scene's destructor leaves it alone;
  // ZUBulletSDK::ReleaseScene deletes it after the scene.
  ZUPhysicsContactReport* mReport;
  float mMaxTimestep;
  uint32 mMaxIterations;
  float mPendingSeconds = 0.0f;
  bool mHasPendingStep = false;
  std::map<uint32, uint32> mGroupPairFlags;
  ZUBulletMaterial mDefaultMaterial;
  std::vector<ZUBulletMaterial*> mMaterials;
  std::vector<ZUBulletActor*> mActors;
  std::vector<ZUBulletJoint*> mJoints;
  std::vector<ZUBulletFluid*> mFluids;
  std::vector<CompatPhysicsNewTouch> mNewTouches;
  // The contact stream handed to the report, reused from step to step.
  std::vector<ZCPhysicsContactShapePair> mShapePairs;
  std::vector<ZCPhysicsContactPatch> mPatches;
  std::vector<ZCVector3> mPoints;
  std::vector<CompatPhysicsDebugLine> mDebugSource;
  std::vector<ZCPhysicsDebugLine> mDebugLines;
  ZCPhysicsDebugRenderable mRenderable;
};

// Owns the scenes and the shared numeric parameters. Meshes and height fields come from here too,
// but they are not listed: the caller has to release them, and must do so before the SDK's
// allocator goes away.
class ZUBulletSDK : public ZUPhysicsSDK
{
public:
  explicit ZUBulletSDK(ZUPhysicsAllocator* inAllocator) : mAllocator(inAllocator)
  {
    for (float& value : mParameters)
      value = 0.0f;
  }
  // ReleaseScene takes the scene out of mScenes, so the loop ends, and the contact reports are
  // freed on the same path as in a normal release.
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
    // The scene's constructor has no return value to report with, so a world that could not be
    // made is noticed here and the record is taken down again. The contact report is not deleted
    // on this path: it passes to the runtime just when a scene is returned.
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
  // Reads what CookConvexMesh wrote, in the same order: the mark, the number of points, then three
  // floats per point. A stream that starts with another mark gives null after that one read, so
  // the stream's position has moved on by a dword.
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
  // Same layout as CookTriangleMesh writes: mark, point count, points, triangle count, indices.
  // Each count is read just before its data, so these statements cannot change places. For 4
  // points and 2 triangles that is 12 floats and then 6 indices.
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
    // A field needs two rows and two columns to have a single cell of surface; smaller grids and a
    // null sample array give null.
    if (inRows < 2 || inColumns < 2 || !inSamples)
      return nullptr;
    ZUPhysicsHeightField* field = NewRecord<ZUPhysicsHeightField>(mAllocator);
    field->mRows = inRows;
    field->mColumns = inColumns;
    field->mHeights.resize(size_t(inRows) * size_t(inColumns));
    // The height is the low half of the sample, read as a signed number; the upper 16 bits are
    // dropped. The sample 0x0001FFFF becomes 0xFFFF, that is -1.
    for (size_t i = 0; i < field->mHeights.size(); ++i)
      field->mHeights[i] = static_cast<int16_t>(inSamples[i] & 0xFFFF);
    return field;
  }
  void ReleaseHeightField(ZUPhysicsHeightField* inField) override { DeleteRecord(mAllocator, inField); }

  ZUPhysicsAllocator* mAllocator;
  float mParameters[EPP_ParameterCount];
  std::vector<ZUBulletScene*> mScenes;
};

// Runs the noted step and reports its results. Returns true when a step was run, whether or not
// there were contacts, and false when Simulate was not called since the last fetch. The bool
// argument has no effect, since the work is done before the return.
bool ZUBulletScene::FetchResults(bool)
{
  if (!mHasPendingStep)
    return false;
  // Cleared before the work, so one Simulate gives one step: a second fetch returns false and does
  // not move the world again.
  mHasPendingStep = false;
  mNewTouches.clear();
  // Joint changes have to reach the constraints before the step, or the bodies would be driven
  // towards the targets of the frame before. Unmarked joints are skipped, which saves building
  // their descriptions again.
  for (ZUBulletJoint* joint : mJoints)
  {
    if (joint->mNeedsApply)
      joint->Apply();
  }
  CompatPhysicsStep(mWorld, mPendingSeconds, mMaxTimestep, static_cast<int32_t>(mMaxIterations),
                    &mNewTouches);
  // Fluid buffers are written before the contact part, because that part returns early when there
  // is no report or no flag.
  for (ZUBulletFluid* fluid : mFluids)
    fluid->WriteResults();
  // The flags of the group pair (0, 0) stand for the whole scene here: the actors' own groups are
  // not looked at. Without the start-touch bit the step still counts as fetched.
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
      // The step gives impulses and the report wants a force, so each impulse is divided by the
      // time of the whole fetch: an impulse of 2 over 0.02 seconds counts as 100 along the normal.
      // The test keeps a step of zero length from dividing by zero; the sum then stays zero.
      if (mPendingSeconds > 0.0f)
        force += FromFloats(point.mNormal) * (point.mImpulse / mPendingSeconds);
    }
    for (const auto& [shapes, points] : byShapes)
    {
      // The pair records where its patches begin and how many follow. With two shape pairs of 3
      // and 2 points, the first has patches 0 to 2 and the second starts at 3.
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
      // A pair whose shape number is not known to its actor is left out, but its patches and
      // points stay in the arrays. The pairs that follow keep correct starting positions, as those
      // count from the arrays' real sizes.
      if (pair.mShapes[0] && pair.mShapes[1])
        mShapePairs.push_back(pair);
    }
    ZCPhysicsContactPair contact;
    contact.mActors[0] = actorA;
    contact.mActors[1] = actorB;
    contact.mSumNormalForce = (flags & kPhysicsNotifyForces) ? force : ZCVector3(0.0f, 0.0f, 0.0f);
    // The addresses are taken after the last push_back, since growing a vector may move its
    // contents. The report may use them during the call alone: the next touch clears and refills
    // the same vectors.
    contact.mShapePairs = mShapePairs.data();
    contact.mShapePairCount = static_cast<int32>(mShapePairs.size());
    contact.mPatches = mPatches.data();
    contact.mPoints = mPoints.data();
    mReport->OnContactNotify(contact, kPhysicsNotifyOnStartTouch);
  }
  return true;
}

// Translates the shapes, makes one body from them, then makes the records. Unknown shape types and
// missing meshes return null while nothing but local data exists. A description without mBody
// gives a body that is not dynamic.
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
    shape.mMaterial = source.mMaterialIndex;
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
  // Velocities, the kinematic and gravity flags and the mass exist just for bodies with a body
  // description. Without one these fields keep the defaults of CompatPhysicsBodyDesc.
  if (const ZCPhysicsBodyDescription* dynamic = inDescription.mBody)
  {
    body.mMass = dynamic->mMass;
    ToFloats(dynamic->mLinearVelocity, body.mLinearVelocity);
    ToFloats(dynamic->mAngularVelocity, body.mAngularVelocity);
    body.mIsKinematic = (dynamic->mFlags & kPhysicsBodyKinematic) != 0;
    body.mDisableGravity = (dynamic->mFlags & kPhysicsBodyDisableGravity) != 0;
    body.mMaxAngularVelocity = dynamic->mMaxAngularVelocity;
  }
  // The record comes before the body because the body's user data must point to it, and contacts
  // and wheels find their actor through that pointer. The body pointer is therefore null at first
  // and filled in on the next lines; if no body was made, the record is dropped.
  ZUBulletActor* actor = NewRecord<ZUBulletActor>(mAllocator, mAllocator, nullptr);
  body.mUserData = actor;
  actor->mBody = CompatPhysicsCreateBody(mWorld, body);
  if (!actor->mBody)
  {
    DeleteRecord(mAllocator, actor);
    return nullptr;
  }
  actor->mUserData = inDescription.mUserData;
  actor->mScene = this;
  // The records follow the order in which the shapes went into the body, so shape i of the body is
  // mShapes[i]. Contact lookups depend on this.
  for (int32 i = 0; i < inDescription.mShapeCount; ++i)
  {
    ZUBulletShape* shape = NewRecord<ZUBulletShape>(mAllocator, inDescription.mShapes[i].mType, actor, actor->mBody, i);
    shape->mUserData = inDescription.mShapes[i].mUserData;
    shape->mLocalPosition = inDescription.mShapes[i].mLocalPosition;
    shape->mLocalOrientation = inDescription.mShapes[i].mLocalOrientation;
    actor->mShapes.push_back(shape);
  }
  mActors.push_back(actor);
  return actor;
}

// The rotation whose columns are the frame's X (axis), Y (normal) and Z; identity when the two
// are parallel or zero.
ZCQuat FrameOrientation(const ZCVector3& inAxis, const ZCVector3& inNormal)
{
  const float axisLength = std::sqrt(inAxis.mX * inAxis.mX + inAxis.mY * inAxis.mY + inAxis.mZ * inAxis.mZ);
  // Written as a negated comparison so that a NaN length takes this way out too, and a division by
  // a tiny or invalid length cannot follow.
  if (!(axisLength > 1e-6f))
    return ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  const ZCVector3 x = inAxis * (1.0f / axisLength);
  // The normal made square to the axis.
  const float along = x.mX * inNormal.mX + x.mY * inNormal.mY + x.mZ * inNormal.mZ;
  // Takes away the part of the normal that runs along the axis. For axis (2, 0, 0) and normal (1,
  // 1, 0), x is (1, 0, 0), along is 1 and y becomes (0, 1, 0); the cross product then gives z =
  // (0, 0, 1), so the result is the identity.
  ZCVector3 y = inNormal - x * along;
  const float yLength = std::sqrt(y.mX * y.mX + y.mY * y.mY + y.mZ * y.mZ);
  if (!(yLength > 1e-6f))
    return ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  y = y * (1.0f / yLength);
  const ZCVector3 z(x.mY * y.mZ - x.mZ * y.mY, x.mZ * y.mX - x.mX * y.mZ, x.mX * y.mY - x.mY * y.mX);
  // m[row][column], columns x, y, z.
  const float m[3][3] = {{x.mX, y.mX, z.mX}, {x.mY, y.mY, z.mY}, {x.mZ, y.mZ, z.mZ}};
  const float trace = m[0][0] + m[1][1] + m[2][2];
  ZCQuat q;
  // The four cases compute the largest usable component first and divide by it, so r stays at 1 or
  // more and the division is well behaved. A quarter turn about Z has trace 1, so r is 1.414, w is
  // 0.707 and z is 2 * 0.354 = 0.707.
  if (trace >= 0.0f)
  {
    const float r = std::sqrt(trace + 1.0f);
    const float k = 0.5f / r;
    q = ZCQuat((m[2][1] - m[1][2]) * k, (m[0][2] - m[2][0]) * k, (m[1][0] - m[0][1]) * k, 0.5f * r);
  }
  else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2])
  {
    const float r = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
    const float k = 0.5f / r;
    q = ZCQuat(0.5f * r, (m[0][1] + m[1][0]) * k, (m[0][2] + m[2][0]) * k, (m[2][1] - m[1][2]) * k);
  }
  else if (m[1][1] >= m[2][2])
  {
    const float r = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
    const float k = 0.5f / r;
    q = ZCQuat((m[0][1] + m[1][0]) * k, 0.5f * r, (m[1][2] + m[2][1]) * k, (m[0][2] - m[2][0]) * k);
  }
  else
  {
    const float r = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
    const float k = 0.5f / r;
    q = ZCQuat((m[0][2] + m[2][0]) * k, (m[1][2] + m[2][1]) * k, 0.5f * r, (m[1][0] - m[0][1]) * k);
  }
  return q;
}

// Angles about X, then Y, then Z (R = Rx Ry Rz) of a rotation, as the spring constraint reads them.
void EulerXYZ(const ZCQuat& inQ, float outAngles[3])
{
  const float x = inQ.mX, y = inQ.mY, z = inQ.mZ, w = inQ.mW;
  const float m01 = 2.0f * (x * y - z * w);
  const float m02 = 2.0f * (x * z + y * w);
  const float m12 = 2.0f * (y * z - x * w);
  const float m00 = 1.0f - 2.0f * (y * y + z * z);
  const float m22 = 1.0f - 2.0f * (x * x + y * y);
  outAngles[0] = std::atan2(-m12, m22);
  // Rounding can push the sine just past 1, and asin would then give NaN and spoil the joint's
  // target. The clamp turns such a value into a quarter turn. The outer two angles use atan2 and
  // cover the full circle.
  outAngles[1] = std::asin(std::clamp(m02, -1.0f, 1.0f));
  outAngles[2] = std::atan2(-m01, m00);
}

// Sets the two ends of one axis in Bullet's convention: equal ends lock the axis, lower below
// upper limits it, and lower above upper leaves it free. That is why a free axis gets 1 and -1;
// two zeros would lock it instead.
void SetRange(EPhysicsD6Motion inMotion, float inLow, float inHigh, float& outLower, float& outUpper)
{
  switch (inMotion)
  {
    case EPD6M_Locked:
      outLower = outUpper = 0.0f;
      break;
    case EPD6M_Limited:
      outLower = inLow;
      outUpper = inHigh;
      break;
    default:
      outLower = 1.0f;
      outUpper = -1.0f;
      break;
  }
}

// Builds the complete constraint settings from a description, for both creation and later updates.
// A null actor gives a null body for that side. Twist is about the frame's X, the swings about Y
// and Z, and limits and drives use the same order.
CompatPhysicsJointDesc ToCompatJoint(const ZCPhysicsD6JointDescription& inDescription)
{
  CompatPhysicsJointDesc desc;
  for (int side = 0; side < 2; ++side)
  {
    auto* actor = static_cast<ZUBulletActor*>(inDescription.mActors[side]);
    desc.mBodies[side] = actor ? actor->mBody : nullptr;
    ToFloats(inDescription.mLocalAnchor[side], desc.mFramePosition[side]);
    ToFloats(FrameOrientation(inDescription.mLocalAxis[side], inDescription.mLocalNormal[side]),
             desc.mFrameOrientation[side]);
  }
  // One limit value serves the three linear axes, symmetric about zero: 0.5 allows -0.5 to 0.5 on
  // a limited axis. The motion of each axis decides whether the value counts at all.
  const float linear = inDescription.mLinearLimit.mValue;
  const EPhysicsD6Motion linearMotions[3] = {inDescription.mXMotion, inDescription.mYMotion, inDescription.mZMotion};
  for (int axis = 0; axis < 3; ++axis)
    SetRange(linearMotions[axis], -linear, linear, desc.mLinearLower[axis], desc.mLinearUpper[axis]);
  // Bullet keeps the middle angle inside a quarter turn.
  const float swing1 = std::min(inDescription.mSwing1Limit.mValue, 1.5f);
  const float swing2 = inDescription.mSwing2Limit.mValue;
  // Twist has separate low and high ends, while a swing has one value used in both directions. The
  // fixed places 0, 1 and 2 are X, Y and Z.
  SetRange(inDescription.mTwistMotion, inDescription.mTwistLimitLow.mValue, inDescription.mTwistLimitHigh.mValue,
           desc.mAngularLower[0], desc.mAngularUpper[0]);
  SetRange(inDescription.mSwing1Motion, -swing1, swing1, desc.mAngularLower[1], desc.mAngularUpper[1]);
  SetRange(inDescription.mSwing2Motion, -swing2, swing2, desc.mAngularLower[2], desc.mAngularUpper[2]);

  const ZCPhysicsJointDrive* linearDrives[3] = {&inDescription.mXDrive, &inDescription.mYDrive,
                                                &inDescription.mZDrive};
  const float targets[3] = {inDescription.mDrivePosition.mX, inDescription.mDrivePosition.mY,
                            inDescription.mDrivePosition.mZ};
  for (int axis = 0; axis < 3; ++axis)
  {
    const ZCPhysicsJointDrive& drive = *linearDrives[axis];
    // The spring is switched on by the position bit of the drive type. Stiffness, damping and
    // target are filled in regardless, so the switch decides whether they matter.
    desc.mLinearSpring[axis] = (drive.mDriveType & kPhysicsD6DrivePosition) != 0;
    desc.mLinearStiffness[axis] = drive.mSpring;
    desc.mLinearDamping[axis] = drive.mDamping;
    desc.mLinearTarget[axis] = targets[axis];
  }
  // A slerp drive is three equal angular springs; else twist drives X, swing Y and Z.
  const bool slerp = (inDescription.mFlags & kPhysicsD6SlerpDrive) != 0;
  const ZCPhysicsJointDrive* angularDrives[3] = {
      slerp ? &inDescription.mSlerpDrive : &inDescription.mTwistDrive,
      slerp ? &inDescription.mSlerpDrive : &inDescription.mSwingDrive,
      slerp ? &inDescription.mSlerpDrive : &inDescription.mSwingDrive};
  // The constraint takes its angular target as three angles and not as a quaternion, so the drive
  // orientation is taken apart in the order that EulerXYZ documents.
  EulerXYZ(inDescription.mDriveOrientation, desc.mAngularTarget);
  for (int axis = 0; axis < 3; ++axis)
  {
    const ZCPhysicsJointDrive& drive = *angularDrives[axis];
    desc.mAngularSpring[axis] = (drive.mDriveType & kPhysicsD6DrivePosition) != 0;
    desc.mAngularStiffness[axis] = drive.mSpring;
    desc.mAngularDamping[axis] = drive.mDamping;
  }
  return desc;
}

void ZUBulletJoint::LoadFromDescription(const ZCPhysicsD6JointDescription& inDescription)
{
  // The bodies and frames stay those the joint was made with.
  ZUPhysicsActor* actors[2] = {mDescription.mActors[0], mDescription.mActors[1]};
  mDescription = inDescription;
  mDescription.mActors[0] = actors[0];
  mDescription.mActors[1] = actors[1];
  // Applied at once, unlike the drive setters, so the constraint matches the new description
  // before this returns. Apply also clears mNeedsApply, which covers drive changes that were still
  // waiting.
  Apply();
}

// Sends the full description, not just what changed. The mark is cleared here so that several
// changes between two steps cost one update.
void ZUBulletJoint::Apply()
{
  mNeedsApply = false;
  CompatPhysicsUpdateJoint(mJoint, ToCompatJoint(mDescription));
}

// Accepts actors of this scene alone; null on a side is allowed and means no body there. The check
// comes before the conversion, because ToCompatJoint reads the body out of the actor.
ZUPhysicsJoint* ZUBulletScene::CreateJoint(const ZCPhysicsD6JointDescription& inDescription)
{
  for (ZUPhysicsActor* actor : inDescription.mActors)
  {
    if (actor && std::find(mActors.begin(), mActors.end(), actor) == mActors.end())
      return nullptr;
  }
  CompatPhysicsJoint* made = CompatPhysicsCreateJoint(mWorld, ToCompatJoint(inDescription));
  if (!made)
    return nullptr;
  ZUBulletJoint* joint = NewRecord<ZUBulletJoint>(mAllocator);
  joint->mScene = this;
  joint->mJoint = made;
  joint->mDescription = inDescription;
  mJoints.push_back(joint);
  return joint;
}

// Returns null for fluids that ask for hardware or have no room for particles. The limit of
// 0x7FFFFFFF makes the particle maximum fit the signed 32-bit field it is cast to.
ZUPhysicsFluid* ZUBulletScene::CreateFluid(const ZCPhysicsFluidDescription& inDescription)
{
  // There is no physics hardware here.
  if ((inDescription.mFlags & kPhysicsFluidHardware) || inDescription.mMaxParticles == 0 ||
      inDescription.mMaxParticles > 0x7FFFFFFF)
    return nullptr;
  CompatPhysicsFluidDesc desc;
  desc.mMaxParticles = static_cast<int32_t>(inDescription.mMaxParticles);
  desc.mDamping = inDescription.mDamping;
  ToFloats(inDescription.mExternalAcceleration, desc.mExternalAcceleration);
  desc.mIgnoreGravity = (inDescription.mFlags & kPhysicsFluidDisableGravity) != 0;
  desc.mCollideStatic = (inDescription.mCollisionMethod & kPhysicsFluidCollideStatic) != 0;
  desc.mCollideDynamic = (inDescription.mCollisionMethod & kPhysicsFluidCollideDynamic) != 0;
  desc.mRestitutionStatic = inDescription.mRestitutionForStaticShapes;
  desc.mFrictionStatic = inDescription.mDynamicFrictionForStaticShapes;
  desc.mRestitutionDynamic = inDescription.mRestitutionForDynamicShapes;
  desc.mFrictionDynamic = inDescription.mDynamicFrictionForDynamicShapes;
  desc.mProjectToPlane = (inDescription.mFlags & kPhysicsFluidProjectToPlane) != 0;
  ToFloats(inDescription.mProjectionPlaneNormal, desc.mPlaneNormal);
  desc.mPlaneDistance = inDescription.mProjectionPlaneDistance;
  if (inDescription.mInitialPositions)
  {
    // Starting particles beyond the fluid's maximum are dropped: 500 positions with a maximum of
    // 300 give 300 points, or 900 floats.
    const uint32 count = std::min(inDescription.mInitialCount, inDescription.mMaxParticles);
    desc.mInitialPositions.reserve(size_t(count) * 3);
    for (uint32 i = 0; i < count; ++i)
    {
      const ZCVector3& point = inDescription.mInitialPositions[i];
      desc.mInitialPositions.insert(desc.mInitialPositions.end(), {point.mX, point.mY, point.mZ});
    }
  }
  CompatPhysicsFluid* made = CompatPhysicsCreateFluid(mWorld, desc);
  if (!made)
    return nullptr;
  ZUBulletFluid* fluid = NewRecord<ZUBulletFluid>(mAllocator);
  fluid->mAllocator = mAllocator;
  fluid->mScene = this;
  fluid->mFluid = made;
  fluid->mDescription = inDescription;
  // The starting positions are needed during creation alone. The stored description forgets them,
  // so it does not keep a pointer to an array that the caller may free afterwards.
  fluid->mDescription.mInitialPositions = nullptr;
  fluid->mDescription.mInitialCount = 0;
  mFluids.push_back(fluid);
  // The particles present at creation are in the buffer at once.
  fluid->WriteResults();
  return fluid;
}

// Collects the lines afresh at each call. The result is never null, but it has no lines while the
// visualization scale is zero or less. It points into the scene's own vectors, so it holds until
// the next call or the end of the scene.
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

// Whether the points are finite and span a solid: not all on one plane (or line, or point).
bool HasVolume(const ZCVector3* inPoints, int32 inCount)
{
  for (int32 i = 0; i < inCount; ++i)
  {
    if (!std::isfinite(inPoints[i].mX) || !std::isfinite(inPoints[i].mY) || !std::isfinite(inPoints[i].mZ))
      return false;
  }
  auto sub = [](const ZCVector3& a, const ZCVector3& b) { return ZCVector3(a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ); };
  auto cross = [](const ZCVector3& a, const ZCVector3& b)
  { return ZCVector3(a.mY * b.mZ - a.mZ * b.mY, a.mZ * b.mX - a.mX * b.mZ, a.mX * b.mY - a.mY * b.mX); };
  auto dot = [](const ZCVector3& a, const ZCVector3& b) { return a.mX * b.mX + a.mY * b.mY + a.mZ * b.mZ; };
  // The farthest point from the first, the farthest from that line, then from that plane.
  const ZCVector3& origin = inPoints[0];
  float extent = 0.0f;
  int32 second = 0;
  for (int32 i = 1; i < inCount; ++i)
  {
    // Squared distance, so extent is a squared length too; the root is taken later, once. If no
    // point differs from the first, extent stays 0 and there is no line to go on with.
    const float d = dot(sub(inPoints[i], origin), sub(inPoints[i], origin));
    if (d > extent)
    {
      extent = d;
      second = i;
    }
  }
  if (!(extent > 0.0f))
    return false;
  const ZCVector3 line = sub(inPoints[second], origin);
  ZCVector3 normal(0.0f, 0.0f, 0.0f);
  float best = 0.0f;
  for (int32 i = 1; i < inCount; ++i)
  {
    // The length of this cross product is the line's length times the point's distance from the
    // line. The largest one therefore belongs to the point farthest off the line and gives the
    // most reliable normal.
    const ZCVector3 n = cross(line, sub(inPoints[i], origin));
    const float d = dot(n, n);
    if (d > best)
    {
      best = d;
      normal = n;
    }
  }
  const float scale = std::sqrt(extent);
  // Both sides are squared, so this asks whether some point lies farther from the line than a
  // millionth of the spread. For a spread of 10 units that is 0.00001; anything closer counts as
  // one straight line.
  if (!(best > 1e-12f * extent * extent))
    return false;
  const float length = std::sqrt(best);
  for (int32 i = 1; i < inCount; ++i)
  {
    // Dividing by the normal's length gives the true distance to the plane. It must exceed a
    // hundred-thousandth of the spread: for 10 units, 0.0001. One such point is enough.
    if (std::fabs(dot(normal, sub(inPoints[i], origin))) / length > 1e-5f * scale)
      return true;
  }
  return false;
}

// Turns descriptions into the streams that the SDK's mesh functions read. It has no state, so
// InitCooking has nothing to prepare. Input is checked before the first write, so a refused mesh
// leaves the stream untouched.
class ZUBulletCooking : public ZUPhysicsCooking
{
public:
  bool InitCooking(ZUPhysicsAllocator*, ZUPhysicsOutputStream*) override { return true; }
  void CloseCooking() override {}
  bool CookConvexMesh(const ZCPhysicsConvexMeshDescription& inDescription,
                      ZUPhysicsStream& outStream) override
  {
    // The count is tested before HasVolume runs, which therefore has a first point to read. Four
    // points is the least that can enclose a volume. The points are stored as given; no hull is
    // worked out here.
    if (!inDescription.mPoints || inDescription.mPointCount < 4 || !HasVolume(inDescription.mPoints, inDescription.mPointCount))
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
    // Indices must name an existing point: with 4 points, 0 to 3 pass and 4 refuses the whole
    // mesh. CreateTriangleMesh does not test them again, so this is where the rule is kept.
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
    // The version must match exactly, an allocator is required, and Bullet has to be available.
    // Failure gives null with error code 1, and a passed check sets 0. The code pointer may be
    // null.
    if (inVersion != kPhysicsSDKVersion || !inAllocator || !CompatPhysicsIsAvailable())
    {
      if (outErrorCode)
        *outErrorCode = 1;
      return nullptr;
    }
    (void)inOutput;
    if (outErrorCode)
      *outErrorCode = 0;
    // The allocator serves twice: it provides the memory for the SDK record and is then kept
    // inside it for the scenes and meshes. It must outlive the SDK.
    return NewRecord<ZUBulletSDK>(inAllocator, inAllocator);
  }
  ZUPhysicsCooking* GetCookingLib(uint32 inVersion) override
  {
    // One cooking object shared by all callers and living until the program ends. It is not
    // allocated through an engine allocator, so callers must not free it.
    static ZUBulletCooking sCooking;
    return inVersion == kPhysicsSDKVersion && CompatPhysicsIsAvailable() ? &sCooking : nullptr;
  }
  void ReleasePhysicsSDK(ZUPhysicsSDK* inSDK) override
  {
    if (!inSDK)
      return;
    // The SDK record comes from the allocator it stores, so that is where it returns. Its
    // destructor releases the scenes that are left first, with the allocator still in use.
    auto* sdk = static_cast<ZUBulletSDK*>(inSDK);
    DeleteRecord(sdk->mAllocator, sdk);
  }
};
}  // namespace

ZUPhysicsLoader* ZFGetPhysicsLoader()
{
  // Made on the first call and the same object after that. The loader holds no state, so what
  // differs between SDKs is in the SDK objects it makes.
  static ZUBulletLoader sLoader;
  return &sLoader;
}
