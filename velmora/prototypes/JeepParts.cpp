// Jeep: the start of the mode, the avatar logic that asks the brain for the player's entities,
// and the brain's walking, route to the door, getting in and out, driving and cameras.
#include "velmora/prototypes/JeepParts.h"

#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/net/NetRole.h"
#include "engine/physics/Octree.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

#include <cmath>

// Runs one player who is either on foot or driving, with mIsDriving choosing the half of the brain
// that handles input, per-frame control and camera. Input handlers mostly store values (stick,
// heading, drive and steer amounts) that the next UpdateAvatarNetStats turns into movement; Tick
// then only places the camera from mLookRotation. EnterVehicle and ExitVehicle are the two places
// that switch modes, and they change mIsDriving, mBody and the avatar's main entity together, so
// these must stay in step. BuildBody has to run first, because it creates the vehicle and walker
// that the other steps work on.
ZREFL_DEFINE_CLASS(JeepAvatarLogicProxy, JEEPAVATARLOGICPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(JeepTestGameLogic, JEEPTESTGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(JeepAvatarLogic, JEEPAVATARLOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(JeepPlayerBrain, JEEPPLAYERBRAIN_MEMBERS)

const ZCVector3 JeepPlayerBrain::kDoor(0.0f, 1.5f, -0.25f);

namespace
{
const float kJeepPi = 3.14159265358979f;
// Rotations count 65536 units to a full turn, so 16384 is a right angle; the yaw easing in
// DriveTick converts to radians and back with this factor.
const float kJeepAngleUnitsPerRadian = 65536.0f / (2.0f * kJeepPi);
const ZChar* const kVehicleHUD[3] = {u"ZOUIVehicleRPMMeterHUD_1", u"ZOUIVehicleMiniMapHUD_1",
                                     u"ZOUIVehicleSpeedMeterHUD_1"};

float JeepSign(float inValue)
{
  // Zero maps to zero, so TurnToward asks for no turn when the facing already matches the
  // direction.
  return inValue > 0.0f ? 1.0f : (inValue < 0.0f ? -1.0f : 0.0f);
}

ZCVector3 JeepAxis(const ZEEntity* inEntity, int inIndex)
{
  return inEntity->mObjectToWorld.GetAxis(inIndex).GetNormalized();
}

ZCMatrix ChassisOrientation(void* inChassis)
{
  ZCMatrix orientation;
  ZPhGetActorGlobalOrientation(inChassis, orientation);
  return orientation;
}

// The turn input that brings the facing F toward the direction D (both normalised, horizontal),
// with the steering's bend k: sign((D x F).Z) x (1 - k a^2), a = (D.F + 1) / 2.
float TurnToward(const ZCVector3& inD, const ZCVector3& inF, const ZCVector3& inZ, float inBend, float& outA)
{
  // outA is 1 when facing the target, 0.5 at a right angle and 0 when facing away. With a bend of
  // 0.9 the turn is 1 - 0.9 x 0.25 = 0.775 at a right angle and eases towards 0.1 as the facing
  // closes in, which damps swinging around the target.
  outA = (inD.Dot(inF) + 1.0f) / 2.0f;
  return JeepSign((inD ^ inF).Dot(inZ)) * (1.0f - inBend * outA * outA);
}
}  // namespace

// ---- The mode's start and avatar logic ----

void JeepTestGameLogic::StartGame()
{
  ZOGameLogic::StartGame();
  if (ZFIsAuthority())
    ZFRespawnEveryAvatar(this);
}

void JeepAvatarLogic::SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  // The class is checked before the cast; an owner of another class ends up in the same refusal as
  // a missing brain.
  ZOAvatar* avatar = mAvatar && mAvatar->IsOfClass(ZOAvatar::sClass) ? static_cast<ZOAvatar*>(mAvatar) : nullptr;
  ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr;
  if (!brain || !brain->IsOfClass(JeepPlayerBrain::sClass))
  {
    ZFPrintfOnce(gTextWriter, u"JeepAvatarLogic: the avatar has no local Jeep brain to build its body");
    return;
  }
  static_cast<JeepPlayerBrain*>(brain)->BuildBody(inLocation, inRotation);
  // BuildBody made the main entity; a host sends it on.
  ZFSetPrototypeMainEntity(avatar, avatar->mMainEntity);
}

// ---- The brain: the body ----

void JeepPlayerBrain::BuildBody(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  // mBody has two roles: the vehicle template up to this point, and from here on the live entity
  // the player controls.
  if (!mBody || !mBody->IsTemplate())
  {
    ZFAssertFailed("mBody && mBody->IsTemplate()", __FILE__, __LINE__);
    return;
  }
  if (!gUniverse || !mAvatar || !mBody->IsOfClass(VehicleEntity::sClass))
  {
    ZFPrintfOnce(gTextWriter, u"JeepPlayerBrain: the vehicle template is not a vehicle: %ls",
                 mBody->GetFullPath().GetCString());
    return;
  }
  auto* vehicle = static_cast<VehicleEntity*>(gUniverse->SpawnEntity(mBody->mClass, inLocation, inRotation, mAvatar, mBody));
  if (!vehicle)
    return;
  // Set before the walker is spawned, so the player already has a body if the walker template
  // turns out to be missing.
  mBody = vehicle;
  mAvatar->mMainEntity = vehicle;
  const bool isSkinned = vehicle->mMainDonk && vehicle->mMainDonk->IsOfClass(ZOSkinnedMeshDonk::sClass);
  if (isSkinned)
    static_cast<ZOSkinnedMeshDonk*>(vehicle->mMainDonk)->SetPhysicsInfluence(1.0f);
  vehicle->ReleaseHandbrake();
  // Only a skinned body has the chassis actor a vehicle is built on.
  if (isSkinned)
    vehicle->CreateVehicle(inLocation, 0, 1, 1, 0);
  mJeepEntity = vehicle;

  auto* walkerTemplate = static_cast<ZEEntity*>(
      ZFFindPrototypeObject(u"PackageMan.PackageManTemplate", PlayerPackageMan::sClass, u"JeepPlayerBrain"));
  // The offset is along world axes and is not turned by inRotation. When the vehicle has a
  // chassis, ExitVehicle below moves the walker again straight away.
  mPackageMan = walkerTemplate ? static_cast<PlayerPackageMan*>(gUniverse->SpawnEntity(
                                     walkerTemplate->mClass, inLocation + ZCVector3(0.0f, 5.0f, -2.45f), inRotation,
                                     mAvatar, walkerTemplate))
                               : nullptr;
  if (mPackageMan)
    ExitVehicle();
  else
    EnterVehicle();  // Nobody to walk: the player keeps the vehicle.
}

void JeepPlayerBrain::ExitVehicle()
{
  // Also used by BuildBody to start the player on foot. mJeepEntity keeps the vehicle while mBody
  // and the main entity move to the walker, so GoToVehicle can still find it.
  if (!mPackageMan || !mJeepEntity || !mAvatar)
    return;
  mIsDriving = 0;
  mAvatar->mMainEntity = mPackageMan;
  mBody = mPackageMan;
  mJeepEntity->HandbrakeOn();
  if (void* chassis = GetChassisActor())
  {
    // Two units along the chassis Y axis, a little beyond the door at 1.5. Z is then replaced by a
    // fixed world height, so the vehicle's own height or tilt does not lift or sink the walker.
    ZCVector3 location = VehiclePoint(chassis, ZCVector3(0.0f, 2.0f, 0.0f));
    location.mZ = 0.025f;
    mPackageMan->mLocation = location;
    mPackageMan->UpdateTransforms();
  }
  mPackageMan->SetInvisible(0);
  // About 27 degrees off level (5000 of 65536 units), the starting pitch for the walking camera;
  // EnterVehicle levels it again.
  mLookRotation.mPitch = -5000;
  ShowVehicleHUD(false);
}

void JeepPlayerBrain::EnterVehicle()
{
  // A walker is not required: BuildBody relies on this when there is nobody to walk.
  if (!mJeepEntity || !mAvatar)
    return;
  // WalkTick stops steering the walker once mIsDriving is set, so its last walk and turn orders
  // must be cleared here or they would stay in force while the player drives.
  mInputDirection.mX = mInputDirection.mY = 0.0f;
  mInputRotation.mX = mInputRotation.mY = 0.0f;
  if (mPackageMan)
  {
    mPackageMan->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    mPackageMan->mXRotRate = 0.0f;
  }
  mIsDriving = 1;
  mAvatar->mMainEntity = mJeepEntity;
  mBody = mJeepEntity;
  mJeepEntity->HandbrakeOff();
  // Entering shows the whole screen, while leaving hides just the three vehicle elements through
  // ShowVehicleHUD.
  if (mHUDScreen)
    mHUDScreen->mIsVisible = 1;
  if (mPackageMan)
    mPackageMan->SetInvisible(1);
  // WalkTick calls this on arrival at the door, so the automatic run ends here. The leftover route
  // point does no harm because GoToVehicle clears the list before planning.
  mIsRunningTo = 0;
  mLookRotation.mPitch = 0;
  ShowVehicleHUD(true);
}

void JeepPlayerBrain::ShowVehicleHUD(bool inShow)
{
  if (!mHUDScreen)
    return;
  for (const ZChar* name : kVehicleHUD)
    if (ZOUIElement* element = ZFFindElementByID(mHUDScreen, ZUID(name)))
      element->mIsVisible = inShow ? 1 : 0;
}

void* JeepPlayerBrain::GetChassisActor() const
{
  // Looked up afresh on each call instead of being cached. A non-null result also proves that
  // mJeepEntity is set, which VehiclePoint depends on.
  ZOVisibleDonk* donk = mJeepEntity ? mJeepEntity->mMainDonk : nullptr;
  if (!donk || !donk->IsOfClass(ZOSkinnedMeshDonk::sClass))
    return nullptr;
  const ZUArray<void*>& actors = static_cast<ZOSkinnedMeshDonk*>(donk)->mPhActors;
  return actors.IsEmpty() ? nullptr : actors[0];
}

ZCVector3 JeepPlayerBrain::VehiclePoint(void* inChassis, const ZCVector3& inOffset) const
{
  // mJeepEntity is read without a check, so call this only with a chassis that GetChassisActor has
  // just returned.
  return mJeepEntity->mLocation + ChassisOrientation(inChassis).TransformDirection(inOffset);
}

ZO3DAnimNetwork* JeepPlayerBrain::WalkerNetwork() const
{
  ZOVisibleDonk* donk = mPackageMan ? mPackageMan->mMainDonk : nullptr;
  if (!donk || !donk->IsOfClass(ZOSkinnedMeshDonk::sClass))
    return nullptr;
  return static_cast<ZOSkinnedMeshDonk*>(donk)->m3DAnimNetwork;
}

void JeepPlayerBrain::GoToVehicle()
{
  void* chassis = GetChassisActor();
  if (!mPackageMan || !chassis)
    return;
  // A second press during the run cancels it and gives the walker back to the stick; the press
  // after that plans a new route from wherever the walker then stands.
  if (mIsRunningTo)
  {
    mIsRunningTo = 0;
    return;
  }
  const ZCVector3 door = VehiclePoint(chassis, kDoor);
  ZCVector3 h = mPackageMan->mLocation - door;
  // Height is ignored here and in WalkTick, so a difference in ground level cannot keep a point
  // from counting as reached.
  h.mZ = 0.0f;
  mRoutePoint.Clear();
  if (h.GetLength() > 0.5f)
  {
    const ZCVector3 j = (mPackageMan->mLocation - mJeepEntity->mLocation).GetNormalized();
    const ZCVector3 yv = JeepAxis(mJeepEntity, 1);
    const ZCVector3 zv = JeepAxis(mJeepEntity, 2);
    // n is the cosine of the angle between the vehicle's Y axis and the direction to the walker,
    // and the sign of m tells on which side of that axis the walker is. k is the cosine of 45
    // degrees.
    const float n = yv.Dot(j);
    const float m = (yv ^ j).Dot(zv);
    const float k = std::sqrt(2.0f) / 2.0f;
    const float side = n >= 0.0f ? 1.0f : -1.0f;
    // Corner points lead the walker round the vehicle. With m negative, n = 0.5 is below 0.707 and
    // gives the 2.1 corner, the 1.8 corner and the door, while n = 0.9 skips the first corner.
    // With m positive, n = 0.9 gives the 1.8 corner and the door, and n = 0.5 the door alone. A
    // negative n mirrors the corners through side.
    if (m < 0.0f)
    {
      if (n >= 0.0f ? n < k : n > -k)
        mRoutePoint.Append(VehiclePoint(chassis, ZCVector3(2.1f * side, -1.2f, -0.25f)));
      mRoutePoint.Append(VehiclePoint(chassis, ZCVector3(1.8f * side, 1.2f, -0.25f)));
    }
    else if (n >= 0.0f ? n > k : n < -k)
    {
      mRoutePoint.Append(VehiclePoint(chassis, ZCVector3(1.8f * side, 1.2f, -0.25f)));
    }
  }
  // The door must be the last point: WalkTick takes a route with one point left to mean that the
  // walker is at the door.
  mRoutePoint.Append(door);
  mIsRunningTo = 1;
}

// ---- The brain: per frame ----

void JeepPlayerBrain::UpdateAvatarNetStats()
{
  if (mIsDriving)
    DriveTick();
  else
    WalkTick();
}

void JeepPlayerBrain::StickLook()
{
  if (mRightStick.mX == 0.0f && mRightStick.mY == 0.0f)
    return;
  // At a 60th of a second a stick value of 6000 gives 6000 / 100 / 60 = 1 unit; anything smaller
  // truncates to 0 and does not turn the look in that frame.
  ApplyLookInput(static_cast<int16>(ZFFloatToInt(mRightStick.mX / 100.0f * gFrameDeltaTime)),
                 static_cast<int16>(ZFFloatToInt(mRightStick.mY / 100.0f * gFrameDeltaTime)));
}

void JeepPlayerBrain::DriveTick()
{
  if (mJeepEntity)
  {
    // Flattened and normalised again, so the pitch of the look does not affect the facing asked of
    // the vehicle.
    ZCVector3 facing = ZCMatrix(mLookRotation).GetAxis(0);
    facing.mZ = 0.0f;
    mJeepEntity->mDesiredWorldFacingAxis = facing.GetNormalized();
  }
  void* chassis = GetChassisActor();
  const float frameTime = gFrameDeltaTime;
  // With the stick at rest, modes 0 and 1 swing the look back behind the vehicle. Mode 2 leaves
  // the look where the player put it.
  if (mRightStick.mX == 0.0f && mRightStick.mY == 0.0f && (mCameraMode == 0 || mCameraMode == 1))
  {
    if (chassis)
    {
      // The share of the gap closed per 60th of a second; the factor 60 x frameTime scales it to
      // the actual frame length.
      const float r = mCameraMode == 0 ? 0.2f : 0.1f;
      float a = static_cast<float>(mLookRotation.mYaw) / kJeepAngleUnitsPerRadian;
      const float b = static_cast<float>(ChassisOrientation(chassis).GetEulerRot().mYaw) / kJeepAngleUnitsPerRadian;
      // The stored yaw can build up whole turns, so it is brought into -pi to pi before the
      // comparison.
      a = std::remainder(a, 2.0f * kJeepPi);
      const float difference = a - b;
      // A gap above pi means the short way crosses the seam. With a = 3.0 and b = -3.0 the
      // difference is 6.0 but the real gap is 0.283, so at r = 0.2 and a 60th of a second a grows
      // to about 3.057 instead of swinging back through zero. Gaps up to 0.005 are left alone to
      // avoid jitter.
      if (std::fabs(difference) > kJeepPi)
        a += std::fabs(2.0f * kJeepPi - std::fabs(a) - std::fabs(b)) * JeepSign(difference) * r * 60.0f * frameTime;
      else if (std::fabs(difference) > 0.005f)
        a -= std::fabs(difference) * JeepSign(difference) * r * 60.0f * frameTime;
      mLookRotation.mYaw = ZFFloatToInt(a * kJeepAngleUnitsPerRadian);
    }
  }
  else
  {
    StickLook();
  }
  if (chassis)
  {
    ZCVector3 velocity;
    ZPhGetActorLinearVelocity(chassis, velocity);
    const float speed = velocity.GetLength();
    const float oldSpeed = mOldVelocity.GetLength();
    // A change of more than 5 between two frames is treated as a jolt and sent as force feedback.
    // Only the speeds are compared, so turning at a steady speed triggers nothing.
    if (std::fabs(speed - oldSpeed) > 5.0f && gWindowManager)
    {
      if (speed > oldSpeed)
        gWindowManager->SetConstantForce(speed, speed);
      else
        gWindowManager->SetConstantForce(oldSpeed / 150.0f, oldSpeed / 300.0f * 10000.0f);
    }
    // Stored after the comparison, and in each driven frame with a chassis, so the test above sees
    // the change since the previous one.
    mOldVelocity = velocity;
  }
  ZOLocalBrain::UpdateAvatarNetStats();
}

void JeepPlayerBrain::WalkTick()
{
  if (!mAvatar || !mAvatar->mMainEntity)
    return;
  PlayerPackageMan* walker = mPackageMan;
  // The walker is steered only while it is the avatar's main entity; with another main entity just
  // the look is updated.
  if (walker && mAvatar->mMainEntity == walker)
  {
    const ZCVector3 facing = JeepAxis(walker, 0);
    const ZCVector3 up = JeepAxis(walker, 2);
    // Guards the read of mRoutePoint[0] below.
    if (mIsRunningTo && mRoutePoint.IsEmpty())
      mIsRunningTo = 0;
    if (mIsRunningTo)
    {
      ZCVector3 d = mRoutePoint[0] - walker->mLocation;
      d.mZ = 0.0f;
      float a = 0.0f;
      if (d.GetLength() > 0.5f)
      {
        d.Normalize();
        if (d.Dot(facing) > 1.0f)
        {
          mInputRotation.mX = 0.0f;
          mInputDirection.mY = 1.0f;
        }
        else
        {
          // The pace is the cube of the alignment: 0.125 at a right angle, 0 when facing away,
          // near 1 when lined up. The walker therefore turns almost on the spot before setting
          // off, instead of walking a wide arc.
          mInputRotation.mX = TurnToward(d, facing, up, 0.9f, a);
          mInputDirection.mY = a * a * a;
        }
      }
      else if (mRoutePoint.GetLength() == 1)
      {
        // Within 0.5 of the door: the walker stands still and turns towards the vehicle, and gets
        // in once the facing is within about 18 degrees (cosine 0.95).
        ZCVector3 p = mJeepEntity ? mJeepEntity->mLocation - walker->mLocation : ZCVector3(0.0f, 0.0f, 0.0f);
        p.mZ = 0.0f;
        p = p.GetNormalized();
        if (p.Dot(facing) < 0.95f)
        {
          mInputRotation.mX = TurnToward(p, facing, up, 0.8f, a);
          mInputDirection.mY = 0.0f;
        }
        else
        {
          EnterVehicle();
          // Returning at once matters: the code below would hand the walker the orders of this run
          // again, right after EnterVehicle cleared them.
          return;
        }
      }
      else
      {
        // A corner has been reached. The previous orders carry on for this frame, and the next
        // frame steers for the following point.
        mRoutePoint.RemoveAt(0);
      }
    }
    else
    {
      // Without a camera view the eye is taken to be 4 behind the walker along the look, the same
      // distance WalkCamera uses.
      const ZCVector3 eye = mCameraView ? mCameraView->mLocation
                                        : walker->mLocation - ZCMatrix(mLookRotation).GetAxis(0) * 4.0f;
      ZCVector3 c = eye - walker->mLocation;
      c.mZ = 0.0f;
      c = c.GetNormalized();
      // The stick is read relative to the camera. c points from the walker back to the eye, so a
      // positive mHeading.mY sends the walker away from the camera and mHeading.mX moves it
      // sideways.
      ZCVector3 s = (up ^ c) * mHeading.mX + c * -mHeading.mY;
      s = s.GetNormalized();
      const float heading = mHeading.GetLength();
      float a = 0.0f;
      // The direction of the stick sets only the turn and its deflection only the pace. A centred
      // stick has no direction, so the turn is forced to 0.
      mInputRotation.mX = heading > 0.0f ? TurnToward(s, facing, up, 0.9f, a) : 0.0f;
      mInputDirection.mY = heading;
    }
    ZFWalkPackageMan(walker, mInputDirection);
    walker->mXRotRate = mInputRotation.mX * mRotationSpeed;
  }
  StickLook();
  ZOLocalBrain::UpdateAvatarNetStats();
}

// ---- The brain: camera ----

void JeepPlayerBrain::Tick()
{
  if (mIsDriving && mAvatar && mAvatar->mMainEntity)
    DriveCamera();
  else
    WalkCamera();
}

void JeepPlayerBrain::WalkCamera()
{
  if (mAvatar && mAvatar->mMainEntity)
  {
    // The eye is 4 behind a point 0.5 above the main entity, so turning the look orbits the camera
    // around it.
    const ZCVector3 behind = ZCMatrix(mLookRotation).TransformDirection(ZCVector3(-4.0f, 0.0f, 0.0f));
    if (mCameraView)
      mCameraView->SetLocationAndRotation(mAvatar->mMainEntity->mLocation + ZCVector3(0.0f, 0.0f, 0.5f) + behind,
                                          mLookRotation);
    return;
  }
  // Without a body the camera flies freely. mLookLocation is a world position here, whereas
  // DriveCamera uses the same field as a small offset from the vehicle.
  if (!(mDesiredCamVelocity == ZCVector3(0.0f, 0.0f, 0.0f)))
    mLookLocation += ZCMatrix(mLookRotation).TransformDirection(mDesiredCamVelocity) * gFrameDeltaTime;
  if (mCameraView)
    mCameraView->SetLocationAndRotation(mLookLocation, mLookRotation);
}

JeepPlayerBrain::ChaseView JeepPlayerBrain::ClearChaseView() const
{
  // The search starts again from distance 10 on each call, so the camera moves back out as soon as
  // the view is clear.
  ChaseView view{mLookRotation, ZCVector3(0.0f, 0.0f, 0.0f), 10.0f, 0, 0};
  if (!mJeepEntity)
    return view;
  const ZCVector3 above = mJeepEntity->mLocation + ZCVector3(0.0f, 0.0f, 1.0f);
  ZCVector3 forward = ZCMatrix(mLookRotation).GetAxis(0);
  ZUDynOctreeNode* octree = ZUDynOctreeNode::sRootOctree;
  ZOVisibleDonk* own = mJeepEntity->mMainDonk;
  // Coming in from 10 to 3 takes about 350 tests and the tilt up to about 1,640 more, all within
  // one call, so the step sizes directly set the worst-case cost. Without an octree the full
  // distance is used untested.
  while (octree && view.mExtraPitch > -16384)
  {
    ZCHitRecord hit = {};
    ++view.mSegmentTests;
    if (!octree->LineCheckAny(own, above, above + mLookLocation - forward * view.mDistance, 0, hit))
      break;
    if (view.mDistance > 3.0f)
    {
      view.mDistance -= 0.02f;
    }
    else
    {
      view.mExtraPitch -= 10;
      const ZCEulerRot tilted(mLookRotation.mPitch + view.mExtraPitch, mLookRotation.mYaw, mLookRotation.mRoll);
      // The direction is rebuilt from the tilted rotation so that the next test follows the new
      // line of sight.
      forward = ZCMatrix(tilted).GetAxis(0);
    }
  }
  view.mRotation = ZCEulerRot(mLookRotation.mPitch + view.mExtraPitch, mLookRotation.mYaw, mLookRotation.mRoll);
  // The eye sits 1 closer than the distance tested, which leaves a margin to whatever is behind
  // it: an unobstructed view gives 9, not 10.
  view.mEye = above + mLookLocation - forward * (view.mDistance - 1.0f);
  return view;
}

void JeepPlayerBrain::DriveCamera()
{
  void* chassis = GetChassisActor();
  if (!mJeepEntity || !chassis)
    return;
  const ZCMatrix orientation = ChassisOrientation(chassis);
  ZCVector3 velocity;
  ZPhGetActorLinearVelocity(chassis, velocity);
  // Fades the sway with speed: 0 at rest, about 0.63 at speed 1 and 0.95 at speed 3. Steering a
  // parked vehicle therefore does not shift the camera.
  const float s = 1.0f - std::exp(-velocity.GetLength());
  const ZCVector3 target =
      orientation.TransformDirection(ZCVector3(0.0f, -2.0f * mJeepEntity->mStrafeAmount, 0.0f)) * s;
  // Each axis closes 2 percent of its gap per 60th of a second, so a gap of 2.0 shrinks by 0.04.
  // Below 0.05 the offset rests, which stops endless tiny corrections.
  if ((mLookLocation - target).GetLength() > 0.05f)
  {
    const float step = 0.02f * 60.0f * gFrameDeltaTime;
    for (int axis = 0; axis < 3; ++axis)
    {
      const float c = mLookLocation[axis];
      mLookLocation[axis] = c - std::fabs(c - target[axis]) * JeepSign(c - target[axis]) * step;
    }
  }
  const ZCVector3 forward = ZCMatrix(mLookRotation).GetAxis(0);
  const ZCVector3 above = mJeepEntity->mLocation + mLookLocation + ZCVector3(0.0f, 0.0f, 1.0f);
  ZCVector3 eye;
  ZCEulerRot rotation = mLookRotation;
  if (mCameraMode == 1)
  {
    const ChaseView view = ClearChaseView();
    eye = view.mEye;
    rotation = view.mRotation;
  }
  else if (mCameraMode == 2)
  {
    eye = above - forward * 10.0f;
  }
  else
  {
    // The stored pitch is reset, not just the copy, so vertical look input does not build up in
    // this mode and a switch to a chase view starts level.
    mLookRotation.mPitch = 0;
    rotation = mLookRotation;
    eye = VehiclePoint(chassis, ZCVector3(1.0f, 0.1f, 1.8f)) - forward;
  }
  if (mCameraView)
    mCameraView->SetLocationAndRotation(eye, rotation);
}

void JeepPlayerBrain::OnSpawned()
{
  // The base runs first; the camera view is bound on top of it.
  ZOLocalBrain::OnSpawned();
  ZFBindPrototypeCameraView(this);
}

// ---- The brain: input ----

int32 JeepPlayerBrain::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inValue;
  const bool isPress = inEventType == EIET_Press;
  const bool isRelease = inEventType == EIET_Release;
  if (mIsDriving)
  {
    VehicleEntity* vehicle = mJeepEntity;
    if (!vehicle)
      return 0;
    switch (inCode)
    {
      case 1000:
        if (isPress)
          ExitVehicle();
        return 0;
      case 1001:
        if (isPress)
          vehicle->HandbrakeOn();
        else if (isRelease)
          vehicle->HandbrakeOff();
        return 0;
      case 1002:
        if (isPress)
          vehicle->ToggleTransmission();
        return 0;
      case 1003:
        if (void* chassis = isPress ? GetChassisActor() : nullptr)
        {
          // Lifts the vehicle 20 above its present place and levels it. Code 1006 levels it too,
          // but puts it back at the position held in its description.
          ZCVector3 position;
          ZPhGetActorGlobalPosition(chassis, position);
          ZCMatrix upright;
          vehicle->SetGlobalPose(upright.SetIdentity(), position + ZCVector3(0.0f, 0.0f, 20.0f));
        }
        return 0;
      case 1004:
      case 1005:
        if (isPress)
          inCode == 1004 ? vehicle->GearDown() : vehicle->GearUp();
        return 1;
      case 1006:
      {
        ZCMatrix upright;
        vehicle->SetGlobalPose(upright.SetIdentity(), vehicle->mVehicleDesc.mPosition);
        return 0;
      }
      case 1008:
        // Acts on release and cycles 0, 1, 2 and back to 0.
        if (isRelease)
          mCameraMode = (mCameraMode + 1) % 3;
        return 0;
      case 1020:
      case 1021:
      {
        const float amount = inCode == 1020 ? -1.0f : 1.0f;
        // Release clears the amount only if it is still this control's own. Holding 1020, pressing
        // 1021 and then letting go of 1020 leaves the amount at 1, so the newer control wins.
        if (isPress)
          vehicle->mDriveAmount = amount;
        else if (isRelease && vehicle->mDriveAmount == amount)
          vehicle->mDriveAmount = 0.0f;
        return 1;
      }
      default:
        return 0;
    }
  }
  switch (inCode)
  {
    case 65:
    case 68:
      ApplyDigitalAxis(inEventType, mInputDirection.mX, inCode == 65 ? -1.0f : 1.0f);
      return 1;
    case 83:
    case 87:
      ApplyDigitalAxis(inEventType, mInputDirection.mY, inCode == 83 ? -1.0f : 1.0f);
      return 1;
    case 70:
    case 82:
      if (mPackageMan)
        ApplyDigitalAxis(inEventType, mPackageMan->mDesiredVelocity.mZ,
                         inCode == 70 ? -mPackageMan->mLandSpeed : mPackageMan->mLandSpeed);
      return 1;
    case 78:
    case 1000:
      if (isPress)
        GoToVehicle();
      return 0;
    case 1001:
    case 1021:
      if (isPress)
        if (ZO3DAnimNetwork* network = WalkerNetwork())
          network->StartTransition(ZUID(inCode == 1001 ? u"jumpforward" : u"punch"), 0.0f);
      return 1;
    case 1020:
      // The animation rate is 3 from the press on, and any other event puts it back to 1. A
      // missing network or node leaves it unchanged.
      if (ZO3DAnimNetwork* network = WalkerNetwork())
        if (auto* node = DynamicCast<ZO3DAnimNetworkNodePlayer>(
                ZFFindAnimNetworkNode(network, ZUID(u"ZO3DAnimNetworkNodePlayer_4"))))
          node->mAnimRate = isPress ? 3.0f : 1.0f;
      return 1;
    default:
      return 0;
  }
}

int32 JeepPlayerBrain::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  // Scales the signed 16-bit range to -1 up to just under 1.
  const float e = inValue / 32768.0f;
  const bool isFirst = inEventType == 0;
  // Kept raw, since StickLook does its own scaling, and handled ahead of the mode split so that
  // looking works both on foot and in the vehicle.
  if (inCode == 1018 || inCode == 1019)
  {
    (inCode == 1018 ? mRightStick.mX : mRightStick.mY) = inValue;
    return mIsDriving ? 0 : 1;
  }
  if (inCode == 2000)
  {
    // For this code inEventType is not an event kind: it carries the second look amount. Movement
    // counts only while a window holds the mouse exclusively.
    if (gWindowManager && gWindowManager->mExclusiveMouseWindow)
      ApplyLookInput(static_cast<int16>(ZFFloatToInt(inValue)), static_cast<int16>(inEventType));
    return 1;
  }
  if (mIsDriving)
  {
    VehicleEntity* vehicle = mJeepEntity;
    if (!vehicle)
      return 0;
    // Codes 3002 and 3003 run backwards from 32767: that value gives 0, 0 gives about 0.5 and
    // -32768 gives 1, with 3003 negated so that it drives the opposite way.
    if (inCode == 1016 || (inCode == 3001 && isFirst))
      vehicle->mStrafeAmount = e;
    else if (inCode == 3002 && isFirst)
      vehicle->mDriveAmount = (32767.0f - inValue) / 65535.0f;
    else if (inCode == 3003 && isFirst)
      vehicle->mDriveAmount = -(32767.0f - inValue) / 65535.0f;
    return 0;
  }
  switch (inCode)
  {
    case 1016:
    case 3001:
      // The 3001 to 3003 codes count only with event type 0, while 1016 and 1017 are taken with
      // any type.
      if (inCode == 1016 || isFirst)
        mHeading.mX = e;
      return 1;
    case 1017:
    case 3002:
      if (inCode == 1017 || isFirst)
        mHeading.mY = e;
      return 1;
    case 3003:
      if (isFirst)
        mHeading.mY = -e;
      return 1;
    default:
      return 0;
  }
}
