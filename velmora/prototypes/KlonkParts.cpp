// Klonk: the parts' drives and rolling torque, the body's build (spawns, collisions, joints and
// drives in one fixed order), and the brain that steers and views it.
#include "velmora/prototypes/KlonkParts.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetRole.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

#include <algorithm>
#include <set>

// Builds a jointed physics character and then steers it. BuildBody replaces the brain's six part
// templates with spawned parts, ball first, because each joint needs the actors spawned before it.
// Movement input then only stores amounts in the ball and stick values in the brain.
// UpdateAvatarNetStats flattens the look into one facing shared by ball and skirt, and the parts'
// own ticks turn that facing into rolling torque and a joint drive target. GetBall and GetSkirt
// return null until the body exists, and joint handles stay null without a physics runtime, so
// both drive helpers test for that.
ZREFL_DEFINE_CLASS(KlonkAvatarLogicProxy, KLONKAVATARLOGICPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkPart, KLONKPART_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkSkirt, KLONKPART_NO_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkCore, KLONKPART_NO_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkBall, KLONKBALL_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkHead, KLONKHEAD_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkArm, KLONKARM_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkTestGameLogic, KLONKTESTGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkAvatarLogic, KLONKAVATARLOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(KlonkPlayerBrain, KLONKPLAYERBRAIN_MEMBERS)

namespace
{
const ZCVector3 kZero(0.0f, 0.0f, 0.0f);
const ZCVector3 kWorldUp(0.0f, 0.0f, 1.0f);
const ZCQuat kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

// The part frame's axes (up, facing, side) onto the joint frame's (x along the joint axis).
const ZCMatrix& PartToJointFrame()
{
  // Built once, on the first call. The rows are unit axes at right angles, so the transpose is
  // also the inverse. A part with up (0,0,1), facing (1,0,0) and side (0,1,0) has exactly these
  // rows, and the product in KlonkPart::Tick is then the identity.
  static const ZCMatrix sTransposed = []
  {
    const ZCMatrix axes(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                        1.0f);
    ZCMatrix transposed;
    axes.GetTransposed(transposed);
    return transposed;
  }();
  return sTransposed;
}

// A joint record: translation limits, twist and swing limits (degrees; below 0 free, 0 locked),
// anchors, axes and normals of actor 0 and 1. Break limits stay 0.
ZCPhysicsJointInfo JointInfo(const ZCVector3& inTranslationLimits, const ZCVector3& inAngleLimits,
                             const ZCVector3& inAnchor0, const ZCVector3& inAnchor1, const ZCVector3& inAxis0,
                             const ZCVector3& inAxis1, const ZCVector3& inNormal0, const ZCVector3& inNormal1)
{
  ZCPhysicsJointInfo info;
  info.mXTranslationLimit = inTranslationLimits.mX;
  info.mYTranslationLimit = inTranslationLimits.mY;
  info.mZTranslationLimit = inTranslationLimits.mZ;
  // The angle vector is packed as twist, swing 1, swing 2, with twist taken about the joint's x
  // axis. Where a caller lays that axis along a part's up, twist means turning and swing means
  // tilting.
  info.mXTwistDegreeLimit = inAngleLimits.mX;
  info.mSwing1DegreeLimit = inAngleLimits.mY;
  info.mSwing2DegreeLimit = inAngleLimits.mZ;
  info.mLocalAnchor[0] = inAnchor0;
  info.mLocalAnchor[1] = inAnchor1;
  info.mLocalAxis[0] = inAxis0;
  info.mLocalAxis[1] = inAxis1;
  info.mLocalNormal[0] = inNormal0;
  info.mLocalNormal[1] = inNormal1;
  return info;
}

// The body's joints and collision switches, or nothing at all without the physics runtime (its
// joint calls assert the runtime, and a drive on a missing joint asserts the joint).
class BodyJoiner
{
public:
  // A null mScene turns NoCollisions into a no-op and makes Join return null, so BuildBody needs
  // no branches of its own for a missing runtime.
  BodyJoiner() : mScene(gUseExternalPhysicsEngine ? ZFGetWorldPhysicsEnvironment() : nullptr)
  {
    if (!mScene)
      ZFPrintfOnce(gTextWriter, u"KlonkPlayerBrain: no physics runtime: the body is built without joints or drives");
  }

  void NoCollisions(ZEEntity* inA, ZEEntity* inB)
  {
    if (mScene)
      ZPhSetActorsCollide(ZFKlonkActorOf(inA), ZFKlonkActorOf(inB), 0);
  }

  // The joint of inA to inB (null: the world); null when either part has no actor or the
  // runtime refuses it, and then its drives are left unset.
  void* Join(ZEEntity* inA, ZEEntity* inB, const ZCPhysicsJointInfo& inInfo)
  {
    if (!mScene)
      return nullptr;
    void* actorA = ZFKlonkActorOf(inA);
    void* actorB = inB ? ZFKlonkActorOf(inB) : nullptr;
    // A joint missing an actor would hold the other part to the world instead.
    void* joint = actorA && (actorB || !inB) ? ZPhCreateD6Joint(mScene, actorA, actorB, inInfo) : nullptr;
    if (!joint)
      ZFPrintfOnce(gTextWriter, u"KlonkPlayerBrain: a joint of the body was not made; its drives are left unset");
    return joint;
  }

private:
  void* mScene;
};

// Accepts the null that Join returns on failure. The identity target asks the joint to bring its
// two frames into line; for the skirt's world joint it is only a starting value, since
// KlonkPart::Tick replaces it.
void AngularDrive(void* inJoint, float inSwingSpring, float inTwistSpring)
{
  if (!inJoint)
    return;
  ZPhSetJointAngularDrive(inJoint, inSwingSpring, 0.1f, inTwistSpring, 0.1f);
  ZPhSetJointDriveOrientation(inJoint, kIdentity);
}

// Only the joint's x axis gets a spring, and both callers lay that axis along the parts' up. The
// zero target draws the two anchors back together within the joint's translation limit.
void SpringDriveX(void* inJoint)
{
  if (!inJoint)
    return;
  ZPhSetJointLinearDrive(inJoint, 40.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f);
  ZPhSetJointDrivePosition(inJoint, kZero);
}

// The parts whose degenerate orientation was logged and has not become valid since. Kept out of
// the part: its layout is the data's.
std::set<const KlonkPart*>& PartsReportedBad()
{
  static std::set<const KlonkPart*> sParts;
  return sParts;
}

// The live, spawned part of a member (not its template), of inClass.
KlonkPart* SpawnedPart(KlonkPart* inPart, ZOClass* inClass)
{
  // The template test matters before BuildBody has run, while the members still point at templates
  // that must not be steered.
  if (!inPart || inPart->IsTemplate() || inPart->IsAnyFlags(EOF_IsDestroyed) || !inPart->IsOfClass(inClass))
    return nullptr;
  return inPart;
}
}  // namespace

void* ZFKlonkActorOf(ZEEntity* inEntity)
{
  // The cast also gives null for an entity without a main donk, so callers have a single null case
  // to handle.
  auto* donk = inEntity ? dynamic_cast<ZORigidMeshDonk*>(inEntity->mMainDonk) : nullptr;
  return donk ? donk->mPhActor : nullptr;
}

// ---- Parts ----

KlonkPart::~KlonkPart()
{
  // The set is keyed by address: an entry left behind would silence the log for a new part
  // allocated at the same place.
  PartsReportedBad().erase(this);
}

void KlonkPart::Tick()
{
  if (mWorldJoint)
  {
    // The facing is kept and the up gives way: its share along the facing is removed, which is
    // exact only for a unit facing. For facing (1,0,0) and up (0.6,0,0.8), d is 0.6, the remainder
    // (0,0,0.8) normalises to (0,0,1), and the side becomes (0,1,0). When d is already 0 the up
    // keeps its own length, so it has to come in as a unit vector.
    const ZCVector3 facing = mDesiredWorldFacingAxis;
    ZCVector3 up = mDesiredWorldUpAxis;
    const float d = facing.Dot(up);
    // Parallel axes leave nothing to keep: the guarded normalisation gives zero, not NaNs.
    if (d != 0.0f)
      up = (up - facing * d).GetNormalized();
    const ZCVector3 side = (up ^ facing).GetNormalized();
    if (side.IsZero())
    {
      // The insertion succeeds only for a part not yet in the set, so a bad pair is printed when
      // it starts and not on every tick. The joint keeps its previous drive target meanwhile.
      if (PartsReportedBad().insert(this).second)
      {
        ZFPrintf(gTextWriter, u"Bad Part constraint for %ls", GetName().GetCString());
        ZFPrintf(gTextWriter, u"Desired face: %f, %f, %f", facing.mX, facing.mY, facing.mZ);
        ZFPrintf(gTextWriter, u"Desired up: %f, %f, %f", up.mX, up.mY, up.mZ);
        ZFPrintf(gTextWriter, u"upCrossFace: %f, %f, %f", side.mX, side.mY, side.mZ);
      }
    }
    else
    {
      // A valid pair clears the mark, so a later failure is logged again.
      PartsReportedBad().erase(this);
      const ZCMatrix rows(up.mX, up.mY, up.mZ, 0.0f, facing.mX, facing.mY, facing.mZ, 0.0f, side.mX, side.mY, side.mZ,
                          0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
      ZCMatrix drive;
      drive.SetToProduct(rows, PartToJointFrame());
      ZCQuat orientation;
      orientation.SetFromMatrix(drive);
      orientation.Normalize();
      ZPhSetJointDriveOrientation(mWorldJoint, orientation);
    }
  }
  ZEEntity::Tick();
}

void KlonkBall::Tick()
{
  if ((mDriveAmount != 0.0f || mStrafeAmount != 0.0f) && mMainDonk)
  {
    const ZCVector3& facing = mDesiredWorldFacingAxis;
    // Facing (1,0,0) crossed with up gives (0,-1,0), so a drive of 1 yields a torque of
    // (0,5000,0), and turning about +y rolls the ball towards +x, along the facing. A strafe of 1
    // turns it about the facing itself and rolls it towards -y.
    const ZCVector3 torque = (facing * mStrafeAmount + (facing ^ kWorldUp) * -mDriveAmount) * kRollTorque;
    mMainDonk->AddPhysicsTorqueImpulse(torque);
  }
  KlonkPart::Tick();
}

// ---- Game and avatar logic ----

void KlonkTestGameLogic::StartGame()
{
  ZOGameLogic::StartGame();
  if (ZFIsAuthority())
    ZFRespawnEveryAvatar(this);
}

ZOAvatar* KlonkTestGameLogic::SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam)
{
  return ZOGameLogic::SpawnAvatar(inIsAI, inCreateLocalBrain, inTeam);
}

void KlonkAvatarLogic::SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  // An avatar of another class is handed on as null instead of being cast to a type it does not
  // have.
  ZOAvatar* avatar = mAvatar && mAvatar->IsOfClass(ZOAvatar::sClass) ? static_cast<ZOAvatar*>(mAvatar) : nullptr;
  ZFBuildPrototypeBody(avatar, inLocation, inRotation, u"KlonkAvatarLogic");
}

// ---- The brain ----

KlonkBall* KlonkPlayerBrain::GetBall() const
{
  // The class check in SpawnedPart is what makes this cast valid, since mBall is declared as a
  // plain KlonkPart and could hold another kind.
  return static_cast<KlonkBall*>(SpawnedPart(mBall, KlonkBall::sClass));
}

KlonkPart* KlonkPlayerBrain::GetSkirt() const
{
  return SpawnedPart(mSkirt, KlonkPart::sClass);
}

void KlonkPlayerBrain::BuildBody(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  // Built once: the members then hold the parts, and a second body would leave the first one
  // joined to nothing the brain steers.
  if (mBall && !mBall->IsTemplate())
  {
    ZFPrintfOnce(gTextWriter, u"KlonkPlayerBrain: the body is already built; it stays as it is");
    return;
  }
  // All six members are checked before anything is spawned, so a missing template stops the build
  // without leaving half a body behind.
  const struct
  {
    KlonkPart* mPart;
    const char* mText;
  } templates[] = {
      {mBall, "mBall && mBall->IsTemplate()"},         {mSkirt, "mSkirt && mSkirt->IsTemplate()"},
      {mCore, "mCore && mCore->IsTemplate()"},         {mHead, "mHead && mHead->IsTemplate()"},
      {mLeftArm, "mLeftArm && mLeftArm->IsTemplate()"}, {mRightArm, "mRightArm && mRightArm->IsTemplate()"},
  };
  for (const auto& t : templates)
  {
    if (!t.mPart || !t.mPart->IsTemplate())
    {
      ZFAssertFailed(t.mText, __FILE__, __LINE__);
      return;
    }
  }
  if (!mAvatar || !gUniverse || !gUniverse->mSpawnSector)
    return;
  // Offsets are added in world axes and inRotation reaches only the ball, so the other parts start
  // in the same pose whatever rotation was asked for.
  auto spawn = [&](KlonkPart* inTemplate, const ZCVector3& inOffset, const ZCEulerRot& inPartRotation)
  {
    return static_cast<KlonkPart*>(
        gUniverse->SpawnEntity(inTemplate->mClass, inLocation + inOffset, inPartRotation, mAvatar, inTemplate));
  };
  const ZCEulerRot turned(0, 16384, 0);
  BodyJoiner joiner;

  KlonkPart* ball = spawn(mBall, kZero, inRotation);
  // From here mBall is no longer a template, which is what makes a second BuildBody call return
  // early.
  mBall = ball;
  mAvatar->mMainEntity = ball;

  KlonkPart* skirt = spawn(mSkirt, ZCVector3(0.0f, 0.0f, 0.2f), turned);
  mSkirt = skirt;
  joiner.NoCollisions(ball, skirt);
  // Translation is locked and every angle is free, so the ball can roll under the skirt. The skirt
  // spawns 0.2 above the ball, and its anchor lies 0.2 back down its up axis, at the ball's
  // centre.
  joiner.Join(ball, skirt,
              JointInfo(ZCVector3(0, 0, 0), ZCVector3(-1, -1, -1), kZero, skirt->mUpAxis * -0.2f, ball->mUpAxis,
                        skirt->mUpAxis, ball->mFacingAxis, skirt->mFacingAxis));
  // With every limit free this joint restrains nothing by itself: the skirt may travel anywhere,
  // and only the angular drive acts on it. The world side's axis (0,0,1) and normal (1,0,0) match
  // the pose for which KlonkPart::Tick computes the identity.
  skirt->mWorldJoint = joiner.Join(skirt, nullptr,
                                   JointInfo(ZCVector3(-1, -1, -1), ZCVector3(-1, -1, -1), kZero, kZero,
                                             skirt->mUpAxis, kWorldUp, skirt->mFacingAxis, ZCVector3(1, 0, 0)));
  // The joint axis is the skirt's up, so the swing spring of 4 resists tipping over, while the
  // weaker twist spring of 1.5 turns the skirt to its heading.
  AngularDrive(skirt->mWorldJoint, 4.0f, 1.5f);

  KlonkPart* core = spawn(mCore, ZCVector3(-0.04f, 0.0f, 0.56f), turned);
  mCore = core;
  // The anchors mirror the spawn offsets: 0.56 less 0.36 is the skirt's height of 0.2, and -0.04
  // along the facing matches the x offset. Change an offset and its anchor together, or the joint
  // starts out stretched. All angles are locked, so the core tilts and turns with the skirt and
  // only slides along the spine.
  SpringDriveX(joiner.Join(skirt, core,
                           JointInfo(ZCVector3(0.05f, 0, 0), ZCVector3(0, 0, 0), skirt->mFacingAxis * -0.04f,
                                     core->mUpAxis * -0.36f, skirt->mUpAxis, core->mUpAxis, skirt->mFacingAxis,
                                     core->mFacingAxis)));
  joiner.NoCollisions(core, skirt);
  joiner.NoCollisions(core, ball);

  KlonkPart* head = spawn(mHead, ZCVector3(-0.04f, 0.0f, 0.73f), turned);
  mHead = head;
  // The anchor 0.17 up the core is the difference between the spawn heights, 0.73 and 0.56.
  void* neck = joiner.Join(core, head,
                           JointInfo(ZCVector3(0.05f, 0, 0), ZCVector3(-1.0f, 0.5235988f, 0.5235988f),
                                     core->mUpAxis * 0.17f, kZero, core->mUpAxis, head->mUpAxis, core->mFacingAxis,
                                     head->mFacingAxis));
  // The handle is stored only in a part that has the field, but the drives below are set for
  // whatever kind of head was spawned.
  if (head->IsOfClass(KlonkHead::sClass))
    static_cast<KlonkHead*>(head)->mNeckJoint = neck;
  SpringDriveX(neck);
  AngularDrive(neck, 1.0f, 1.0f);
  joiner.NoCollisions(core, head);

  const struct
  {
    // A reference to the brain's own member, so the loop can read the template through it and then
    // write the spawned arm back.
    KlonkPart*& mMember;
    ZCVector3 mOffset;
    ZCEulerRot mRotation;
    // Given in the core's frame, which is a quarter turn round: local x -0.28 is the left arm's
    // world y of 0.28, and -0.1 takes the core's height of 0.56 down to the arm's 0.46.
    ZCVector3 mAnchor;
    // The right arm is spawned with an extra half turn, and the -1 reverses its up axis to make up
    // for it when the joint's normals are matched.
    float mNormalSign;
  } arms[] = {
      {mLeftArm, ZCVector3(-0.04f, 0.28f, 0.46f), ZCEulerRot(0, -16384, 0), ZCVector3(-0.28f, 0.0f, -0.1f), 1.0f},
      {mRightArm, ZCVector3(-0.04f, -0.28f, 0.46f), ZCEulerRot(0, 16384, 32768), ZCVector3(0.28f, 0.0f, -0.1f),
       -1.0f},
  };
  for (const auto& a : arms)
  {
    KlonkPart* arm = spawn(a.mMember, a.mOffset, a.mRotation);
    a.mMember = arm;
    joiner.NoCollisions(core, arm);
    void* joint = joiner.Join(core, arm,
                              JointInfo(ZCVector3(0, 0, 0), ZCVector3(-1, -1, -1), a.mAnchor, kZero, core->mFacingAxis,
                                        arm->mFacingAxis, core->mUpAxis, arm->mUpAxis * a.mNormalSign));
    if (arm->IsOfClass(KlonkArm::sClass))
      static_cast<KlonkArm*>(arm)->mArmJoint = joint;
    AngularDrive(joint, 1.0f, 1.0f);
  }
}

void KlonkPlayerBrain::Delete()
{
  ZFFreePrototypeEars(this);
  ZOLocalBrain::Delete();
}

void KlonkPlayerBrain::CreateEars()
{
  ZOLocalBrain::CreateEars();
  ZFCreatePrototypeEars(this);
}

void KlonkPlayerBrain::OnSpawned()
{
  ZOLocalBrain::OnSpawned();
  ZFBindPrototypeCameraView(this);
}

void KlonkPlayerBrain::UpdateAvatarNetStats()
{
  if (KlonkBall* ball = GetBall())
  {
    // The facing is taken before the right stick is applied below, so a stick turn reaches the
    // ball and skirt on the next call.
    ZCVector3 facing = ZCMatrix(mLookRotation).GetAxis(0);
    facing.mZ = 0.0f;
    // The look's pitch stays short of straight up or down, so a flat facing remains.
    if (!facing.IsZero())
    {
      facing.Normalize();
      ball->mDesiredWorldFacingAxis = facing;
      if (KlonkPart* skirt = GetSkirt())
        skirt->mDesiredWorldFacingAxis = facing;
    }
  }
  if (mRightStick.mX != 0.0f || mRightStick.mY != 0.0f)
  {
    // Truncated toward zero: a stick too small for the frame turns nothing.
    auto step = [](float inValue)
    { return static_cast<int16>(std::clamp(inValue / 100.0f * gFrameDeltaTime, -32768.0f, 32767.0f)); };
    // A value of 16000 over a 0.02 second frame gives 3.2 and turns by 3 units, while 4000 gives
    // 0.8 and turns by 0. The clamp keeps the result within what int16 can hold.
    ApplyLookInput(step(mRightStick.mX), step(-mRightStick.mY));
  }
  ZOLocalBrain::UpdateAvatarNetStats();
}

void KlonkPlayerBrain::Tick()
{
  ZEEntity* body = mAvatar ? mAvatar->mMainEntity : nullptr;
  if (!body || body->IsAnyFlags(EOF_IsDestroyed) || !mCameraView)
    return;
  // With the body at the origin and a level look along +x, the camera lands at (-3,0,1). Looking
  // down lifts it, because the offset follows the full look and not the flattened facing.
  const ZCVector3 behind = ZCMatrix(mLookRotation).GetAxis(0) * 3.0f;
  mCameraView->SetLocationAndRotation(body->mLocation + kWorldUp - behind, mLookRotation);
}

int32 KlonkPlayerBrain::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inValue;
  // Null until the body is built; movement codes are then still reported as handled but change
  // nothing.
  KlonkBall* ball = GetBall();
  // Press sets the amount, release clears only its own value, a repeat changes nothing.
  auto axis = [&](float KlonkBall::*inAmount, float inTarget)
  {
    if (!ball)
      return;
    float& amount = ball->*inAmount;
    // Press 65, press 68, release 65: the amount is already 1, not -1, so the release leaves the
    // newer direction running.
    if (inEventType == EIET_Press)
      amount = inTarget;
    else if (inEventType == EIET_Release && amount == inTarget)
      amount = 0.0f;
  };
  switch (inCode)
  {
    case 65:
    case 1022:
      axis(&KlonkBall::mStrafeAmount, -1.0f);
      return 1;
    case 68:
    case 1023:
      axis(&KlonkBall::mStrafeAmount, 1.0f);
      return 1;
    case 87:
    case 1024:
      axis(&KlonkBall::mDriveAmount, 1.0f);
      return 1;
    case 83:
    case 1025:
      axis(&KlonkBall::mDriveAmount, -1.0f);
      return 1;
    // The push goes to the skirt, and the ball comes along because their joint allows no
    // translation between them.
    case 32:
    case 1000:
      // The hop is passed on to the input handler as well.
      if (inEventType == EIET_Press)
        if (KlonkPart* skirt = GetSkirt(); skirt && skirt->mMainDonk)
          skirt->mMainDonk->AddPhysicsImpulse(ZCVector3(0.0f, 0.0f, 0.5f));
      return 0;
    case 1021:
    case 2001:
      if (inEventType == EIET_Press)
        Throw();
      return 1;
    case 1006:
      if (inEventType == EIET_Press || inEventType == EIET_Release)
        ZFRequestPrototypeQuit();
      return 0;
    default:
      return 0;
  }
}

int32 KlonkPlayerBrain::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  switch (inCode)
  {
    // The event counts as handled even when no window holds the mouse exclusively; only the
    // turning is skipped.
    case 2000:
      // The horizontal movement rides in the value, the vertical one in the event type.
      if (gWindowManager && gWindowManager->mExclusiveMouseWindow)
        ApplyLookInput(static_cast<int16>(ZFFloatToInt(inValue)), static_cast<int16>(inEventType));
      return 1;
    case 1018:
      // Only stored here: UpdateAvatarNetStats applies it on every call, so a stick held still
      // keeps turning the look without further events.
      mRightStick.mX = inValue;
      return ZOLocalBrain::HandleAnalogInput(inController, inCode, inEventType, inValue);
    case 1019:
      mRightStick.mY = inValue;
      return ZOLocalBrain::HandleAnalogInput(inController, inCode, inEventType, inValue);
    default:
      return 0;
  }
}

void KlonkPlayerBrain::Throw()
{
  KlonkPart* skirt = GetSkirt();
  if (!skirt || !skirt->mMainDonk || !gUniverse || !gUniverse->mSpawnSector)
    return;
  const ZCMatrix& world = skirt->mMainDonk->mObjectToWorld;
  // Going through Euler angles keeps just the rotation of the skirt's matrix, so its translation
  // does not enter the direction.
  ZCVector3 ahead = ZCMatrix(world.GetEulerRot()).TransformDirection(ZCVector3(1.5f, 0.0f, 0.0f));
  ahead.mZ += 0.25f;
  ZEEntity* thrown = gUniverse->SpawnEntity(ZEPhysicsEngineRigidMeshEntity::sClass, world.GetTranslation() + ahead,
                                            ZCEulerRot(0, 0, 0), nullptr, nullptr);
  if (!thrown)
    return;
  thrown->SetScale(ZCVector3(1.0f, 1.0f, 1.0f));
  // The spawn offset doubles as the push direction, so changing the distance also changes the
  // strength. For a level skirt with its x axis along world x, ahead is (1.5,0,0.25) and the
  // impulse is (30,0,15).
  if (thrown->mMainDonk)
    thrown->mMainDonk->AddPhysicsImpulse((ahead + ZCVector3(0.0f, 0.0f, 0.5f)) * 20.0f);
}
