// Vorp: the bubbles' flight, bounces, sticking and pops; the walking character; the brain that
// walks it or flies the free camera.
#include "velmora/prototypes/Vorp.h"

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/net/NetRole.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Sectors.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

#include <cmath>

// Bubble play, character walking and the free camera run here from per-frame ticks. A flying
// bubble moves first, then is tested against the walls and the other entities of the spawn sector;
// when it lands on a stuck one it attaches to that cluster's root and runs the pop step, which may
// destroy it within its own tick. The brain's input handlers mostly store axes and rates, and its
// per-frame methods turn these into a desired velocity or a camera move. The character copies its
// desired velocity into its real one at its own tick. Which half of the controls applies depends
// on whether the brain has a character.
ZREFL_DEFINE_CLASS(Vorp, VORP_MEMBERS)
ZREFL_DEFINE_CLASS(PlayerPackageMan, PLAYERPACKAGEMAN_MEMBERS)
ZREFL_DEFINE_CLASS(VorpGameLogic, VORPGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(VorpPlayerBrain, VORPPLAYERBRAIN_MEMBERS)

namespace
{
// Centres at most 2 apart touch; pops gather within squared 5, the cluster holds within 5.5.
const float kTouchSquared = 4.0f;
// Both limits lie above 4, the squared distance of a pair placed exactly 2 apart, so neighbours
// still count after a small drift. As plain distances they are about 2.24 and 2.35.
const float kPopGatherSquared = 5.0f;
const float kJoinedSquared = 5.5f;
const float kCutOffLifetime = 0.2f;
const float kCharacterTurnRate = 20000.0f;
const float kCameraSpeed = 20.0f;

// The live bubble at index inIndex of the spawn sector's entities, or null.
Vorp* LiveVorpAt(const ZUArray<ZEEntity*>& inEntities, int32 inIndex)
{
  // Entries can be null, already destroyed or of another class; the class test is what makes the
  // cast below valid.
  ZEEntity* entity = inEntities[inIndex];
  if (!entity || entity->IsAnyFlags(EOF_IsDestroyed) || !entity->IsOfClass(Vorp::sClass))
    return nullptr;
  return static_cast<Vorp*>(entity);
}

// Hands out the sector's own array, not a copy, so callers read its length afresh at each step.
ZUArray<ZEEntity*>* SpawnSectorEntities()
{
  return gUniverse && gUniverse->mSpawnSector ? &gUniverse->mSpawnSector->mEntities : nullptr;
}
}  // namespace

// ---- Bubbles ----

void Vorp::Tick()
{
  const float frameTime = gFrameDeltaTime;
  // An attached bubble skips its own motion and spin.
  if (!mAttachmentParent)
  {
    ZCEulerRot rotation = mRotation;
    if (mXRotRate != 0.0f)
    {
      ZCMatrix spin;
      spin.SetAxisAngleRotation(ZCVector3(1.0f, 0.0f, 0.0f), ZFFloatToInt(mXRotRate * frameTime));
      rotation = (spin * ZCMatrix(mRotation)).GetEulerRot();
    }
    SetLocationAndRotation(mLocation + mVelocity * frameTime, rotation, 1);
  }
  // A bubble at rest runs no rules itself, but it can still be struck from the walk of a moving
  // one.
  const bool isMoving = !(mVelocity == ZCVector3(0.0f, 0.0f, 0.0f)) || mYRotRate != 0.0f || mXRotRate != 0.0f;
  ZUArray<ZEEntity*>* entities = SpawnSectorEntities();
  // The bubble rules are decided where the mode runs; a client only shows the result.
  if (isMoving && mIsFreeMoving && entities && !ZFIsClient() && !IsAnyFlags(EOF_IsDestroyed))
  {
    // The velocity flips only while it points outward. At y 21.3 with speed 5 it becomes -5; if
    // the next frame still finds the bubble at 21.2, it is heading inward and is left alone
    // instead of being flipped back out.
    if ((mLocation.mY > kWallY && mVelocity.mY > 0.0f) || (mLocation.mY < -kWallY && mVelocity.mY < 0.0f))
      mVelocity.mY = -mVelocity.mY;
    if ((mLocation.mZ > kWallZ && mVelocity.mZ > 0.0f) || (mLocation.mZ < -kWallZ && mVelocity.mZ < 0.0f))
      mVelocity.mZ = -mVelocity.mZ;
    // Destroyed entities stay listed until the sector's tick removes them, so the walk can read
    // every index; a bubble popped during the walk is skipped, and the walk ends when this one
    // popped.
    for (int32 i = 0; i < entities->GetLength() && !IsAnyFlags(EOF_IsDestroyed); ++i)
    {
      Vorp* other = LiveVorpAt(*entities, i);
      if (!other || other == this)
        continue;
      ZCVector3 direction = other->mLocation - mLocation;
      const float distanceSquared = direction.GetLengthSquared();
      // Two centres on one point give no direction to push or stick along.
      if (distanceSquared > kTouchSquared || distanceSquared == 0.0f)
        continue;
      direction.Normalize();
      // The closing speed along the line between the centres, positive when the two approach. Free
      // pairs that overlap but already separate are skipped, so one contact is not bounced twice;
      // a stuck bubble is not skipped for that reason.
      const float approach = (mVelocity - other->mVelocity).Dot(direction);
      if (!(approach > 0.0f) && other->mIsFreeMoving)
        continue;
      ZCVector3 push = direction * approach;
      push.mX = 0.0f;
      // Both sides trade the closing speed, as equal masses do in an elastic hit: at 6 along y
      // into a resting bubble, this one stops and the other leaves at 6. A limited lifetime on
      // either side also forces a bounce, so nothing sticks to or from a bubble that is about to
      // vanish.
      if (other->mIsFreeMoving || mTimeToLive > 0.0f || other->mTimeToLive > 0.0f)
      {
        mVelocity -= push;
        other->mVelocity += push;
        continue;
      }
      // Attaching to the root rather than to the bubble touched keeps the cluster one level deep,
      // which Pop relies on when it reads only the root's direct children.
      Vorp* root = other->mAttachmentParent && other->mAttachmentParent->IsOfClass(Vorp::sClass)
                       ? static_cast<Vorp*>(other->mAttachmentParent)
                       : other;
      // Backs out of any overlap: with the other at y 10 and this one at 8.5, the direction is +y
      // and the centre is set to 8, exactly 2 away.
      mLocation = other->mLocation - direction * 2.0f;
      UpdateTransforms();
      root->UpdateTransforms();
      SetAttachmentParent(root);
      // Must be cleared before Pop, whose colour groups count only bubbles that are not free
      // moving.
      mIsFreeMoving = 0;
      // Later hits measure their closing speed against this bubble's velocity, so it has to carry
      // the cluster's.
      mVelocity = root->mVelocity;
      Pop(mLocation, root);
    }
  }
  // Pop may have destroyed this bubble above, in which case the entity tick is left out.
  if (!IsAnyFlags(EOF_IsDestroyed))
    ZEEntity::Tick();
}

void Vorp::Pop(const ZCVector3& inLocation, Vorp* inRoot)
{
  ZUArray<ZEEntity*>* entities = SpawnSectorEntities();
  if (!entities)
    return;
  ZUArray<Vorp*> popList;
  // Each bubble near the landing point gathers its own same-coloured neighbours, so the reach is
  // two steps and not the whole colour chain. With reds at y 0, 2, 4 and 6 and the landing at 6,
  // the one at 4 gathers 2, 4 and 6, which pop; the one at 0 stays.
  for (int32 i = entities->GetLength() - 1; i >= 0; --i)
  {
    Vorp* near = LiveVorpAt(*entities, i);
    if (!near || (near->mLocation - inLocation).GetLengthSquared() > kPopGatherSquared)
      continue;
    ZUArray<Vorp*> group;
    for (int32 j = 0; j < entities->GetLength(); ++j)
    {
      Vorp* member = LiveVorpAt(*entities, j);
      if (member && member->mVorpColorIndex == near->mVorpColorIndex && !member->mIsFreeMoving &&
          (member->mLocation - near->mLocation).GetLengthSquared() <= kPopGatherSquared)
        group.Append(member);
    }
    // Groups of different centres overlap, so the search keeps a bubble from being listed and
    // destroyed twice.
    if (group.GetLength() > 2)
      for (Vorp* member : group)
        if (popList.Find(member) < 0)
          popList.Append(member);
  }
  // Destruction waits until all groups are gathered, because LiveVorpAt skips destroyed bubbles
  // and later groups would come out too small.
  if (popList.GetLength() > 2)
    for (Vorp* member : popList)
      member->Destroy();
  if (!inRoot || inRoot->IsAnyFlags(EOF_IsDestroyed))
    return;
  ZUArray<ZEEntity*> joined;
  joined.Append(inRoot);
  ZUArray<ZEEntity*> candidates;
  for (ZEEntity* child : inRoot->mAttachmentChildren)
    if (child && !child->IsAnyFlags(EOF_IsDestroyed))
      candidates.Append(child);
  // Grows the joined set outward from the root. With the root at y 0 and children at 2, 4 and 8,
  // the first joins through the root, the second through the first, and 8 is left over as cut off.
  // Every pass that repeats has removed a candidate, so the loop ends.
  for (bool moved = true; moved;)
  {
    moved = false;
    for (int32 c = 0; c < candidates.GetLength() && !moved; ++c)
    {
      for (ZEEntity* member : joined)
      {
        if ((candidates[c]->mLocation - member->mLocation).GetLengthSquared() <= kJoinedSquared)
        {
          // Changing both arrays upsets the loops over them, so the scan stops here and starts
          // again.
          joined.Append(candidates[c]);
          candidates.RemoveAt(c);
          moved = true;
          break;
        }
      }
    }
  }
  for (ZEEntity* cutOff : candidates)
  {
    cutOff->SetAttachmentParent(nullptr);
    if (cutOff->IsOfClass(Vorp::sClass))
      static_cast<Vorp*>(cutOff)->mIsFreeMoving = 1;
    // Random lifetimes stagger the disappearance, and a positive one makes Vorp::Tick bounce the
    // bubble instead of sticking it again.
    cutOff->mTimeToLive = ZFRandomUnitFloat() * kCutOffLifetime;
  }
}

// ---- The character ----

void PlayerPackageMan::Tick()
{
  // Calls the entity tick directly and bypasses Vorp::Tick. The names cross over: mYRotRate drives
  // pitch and mXRotRate drives yaw.
  mVelocity = mDesiredVelocity;
  mRotationVelocity.mPitch = ZFFloatToInt(mYRotRate);
  mRotationVelocity.mYaw = ZFFloatToInt(mXRotRate);
  ZEEntity::Tick();
}

// ---- The brain ----

ZCVector3 ZFSnapWalkInput(const ZCVector3& inInputDirection)
{
  // Turns sideways and forward into forward and left, hence the swap and the sign. Input (0.4, 1)
  // becomes (1, -0.4) and snaps to (1, 0); input (1, 1) is too diagonal to snap and is scaled to
  // about (0.71, -0.71).
  ZCVector3 input(inInputDirection.mY, -inInputDirection.mX, 0.0f);
  // Close to one axis snaps onto it.
  if (std::fabs(input.mX) > 2.0f * std::fabs(input.mY))
    input.mY = 0.0f;
  else if (std::fabs(input.mY) > 2.0f * std::fabs(input.mX))
    input.mX = 0.0f;
  // Shorter input keeps its length, so a half-pushed stick walks at half speed.
  if (input.GetLengthSquared() > 1.0f)
    input.Normalize();
  return input;
}

// With acceleration 100 and a frame of 0.02 s the limit is 2, so a change of (6, 8, 0), length 10,
// is scaled to (1.2, 1.6, 0). The vertical part is left out because HandleInput writes it
// directly.
void ZFStepDesiredVelocity(ZEEntity* ioEntity, const ZCVector3& inTarget, float inFootAcceleration)
{
  ZCVector3 change = inTarget - ioEntity->mDesiredVelocity;
  change.mZ = 0.0f;
  const float limit = inFootAcceleration * gFrameDeltaTime;
  const float length = change.GetLength();
  if (length > limit)
    change *= length > 0.0f ? limit / length : 0.0f;
  ioEntity->mDesiredVelocity += change;
}

void ZFWalkPackageMan(PlayerPackageMan* ioCharacter, const ZCVector3& inInputDirection)
{
  const ZCVector3 input = ZFSnapWalkInput(inInputDirection);
  const ZCVector3 target = ZCMatrix(ioCharacter->mRotation).TransformDirection(input * ioCharacter->mLandSpeed);
  ZFStepDesiredVelocity(ioCharacter, target, ioCharacter->mFootAcceleration);
}

PlayerPackageMan* VorpPlayerBrain::GetCharacter()
{
  return static_cast<PlayerPackageMan*>(ZFPrototypeMainEntityOf(this, PlayerPackageMan::sClass));
}

void VorpPlayerBrain::Delete()
{
  ZFFreePrototypeEars(this);
  ZOLocalBrain::Delete();
}

void VorpPlayerBrain::CreateEars()
{
  ZOLocalBrain::CreateEars();
  ZFCreatePrototypeEars(this);
}

void VorpPlayerBrain::OnSpawned()
{
  ZOLocalBrain::OnSpawned();
  ZFBindPrototypeCameraView(this);
}

void VorpPlayerBrain::UpdateAvatarNetStats()
{
  PlayerPackageMan* character = GetCharacter();
  if (!character)
    return;
  // Runs from the stored input, so the character keeps accelerating on frames without an input
  // event.
  ZFWalkPackageMan(character, mInputDirection);
  character->mXRotRate = mInputRotation.mX * kCharacterTurnRate;
}

void VorpPlayerBrain::Tick()
{
  if (PlayerPackageMan* character = GetCharacter())
  {
    // The offset turns with the look while the half unit of height does not: with no rotation the
    // camera sits at (-4, 0, 0.5) from the character.
    const ZCVector3 behind = ZCMatrix(mLookRotation).TransformDirection(ZCVector3(-4.0f, 0.0f, 0.0f));
    if (mCameraView)
      mCameraView->SetLocationAndRotation(character->mLocation + ZCVector3(0.0f, 0.0f, 0.5f) + behind,
                                          mLookRotation);
  }
  else
  {
    // The wanted velocity is in the camera's frame, so moving forward while looking down also
    // descends.
    if (!(mDesiredCamVelocity == ZCVector3(0.0f, 0.0f, 0.0f)))
      mLookLocation += ZCMatrix(mLookRotation).TransformDirection(mDesiredCamVelocity) * gFrameDeltaTime;
    if (mCameraView)
      mCameraView->SetLocationAndRotation(mLookLocation, mLookRotation);
  }
  if (mEars)
  {
    const ZCMatrix look(mLookRotation);
    mEars->mPosition = mLookLocation;
    mEars->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    mEars->mFront = ZCVector3(look.mElements[0], look.mElements[1], look.mElements[2]);
    mEars->mTop = ZCVector3(0.0f, 1.0f, 0.0f);
    ZFApplyPrototypeEars(this);
  }
}

int32 VorpPlayerBrain::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  const float value = StickAxis(inValue);
  switch (inCode)
  {
    case 1016:
      mInputDirection.mX = value;
      return 1;
    case 1017:
      mInputDirection.mY = value;
      return 1;
    case 1018:
      mInputRotation.mX = value;
      return 1;
    case 2000:
      // The horizontal movement rides in the value, the vertical one in the event type.
      if (gWindowManager && gWindowManager->mExclusiveMouseWindow)
        ApplyLookInput(static_cast<int16>(ZFFloatToInt(inValue)), static_cast<int16>(inEventType));
      return 1;
    default:
      return 0;
  }
}

int32 VorpPlayerBrain::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inValue;
  const bool isPress = inEventType == EIET_Press;
  // Every case of this switch returns, the default included, so the camera controls further down
  // are reached only without a character.
  if (PlayerPackageMan* character = GetCharacter())
  {
    switch (inCode)
    {
      case 65:
        ApplyDigitalAxis(inEventType, mInputDirection.mX, -1.0f);
        return 1;
      case 68:
        ApplyDigitalAxis(inEventType, mInputDirection.mX, 1.0f);
        return 1;
      case 83:
        ApplyDigitalAxis(inEventType, mInputDirection.mY, -1.0f);
        return 1;
      case 87:
        ApplyDigitalAxis(inEventType, mInputDirection.mY, 1.0f);
        return 1;
      case 70:
        ApplyDigitalAxis(inEventType, character->mDesiredVelocity.mZ, -character->mLandSpeed);
        return 1;
      case 82:
        ApplyDigitalAxis(inEventType, character->mDesiredVelocity.mZ, character->mLandSpeed);
        return 1;
      case 73:
        ApplyDigitalAxis(inEventType, character->mYRotRate, kCharacterTurnRate);
        return 1;
      case 75:
        ApplyDigitalAxis(inEventType, character->mYRotRate, -kCharacterTurnRate);
        return 1;
      case 74:
        ApplyDigitalAxis(inEventType, character->mXRotRate, -kCharacterTurnRate);
        return 1;
      case 76:
        ApplyDigitalAxis(inEventType, character->mXRotRate, kCharacterTurnRate);
        return 1;
      case 77:
        return 1;
      case 78:
      case 1001:
        if (isPress)
        {
          // Gives null when there is no main donk or it is not a skinned one; the press is then
          // consumed without effect.
          auto* donk = dynamic_cast<ZOSkinnedMeshDonk*>(character->mMainDonk);
          if (donk && donk->m3DAnimNetwork)
            donk->m3DAnimNetwork->StartTransition(ZUID(u"punch", 1), 0.0f);
        }
        return 1;
      default:
        return 0;
    }
  }
  switch (inCode)
  {
    case 87:
      ApplyDigitalAxis(inEventType, mDesiredCamVelocity.mX, kCameraSpeed);
      return 1;
    case 83:
      ApplyDigitalAxis(inEventType, mDesiredCamVelocity.mX, -kCameraSpeed);
      return 1;
    // Left is positive here but negative in the walking controls, because ZFSnapWalkInput flips
    // the sideways sign.
    case 65:
      ApplyDigitalAxis(inEventType, mDesiredCamVelocity.mY, kCameraSpeed);
      return 1;
    case 68:
      ApplyDigitalAxis(inEventType, mDesiredCamVelocity.mY, -kCameraSpeed);
      return 1;
    case 69:
    case 1004:
      ApplyDigitalAxis(inEventType, mDesiredCamVelocity.mZ, kCameraSpeed);
      return 1;
    case 67:
    case 1020:
      ApplyDigitalAxis(inEventType, mDesiredCamVelocity.mZ, -kCameraSpeed);
      return 1;
    case 33:
    case 34:
      if (isPress && mTestMeshEntity)
      {
        // The location is written directly, so the transforms have to be refreshed by hand.
        mTestMeshEntity->mLocation.mX += inCode == 33 ? 0.5f : -0.5f;
        mTestMeshEntity->UpdateTransforms();
      }
      return 1;
    case 1000:
    case 1021:
    case 2001:
      // The ball is driven only by a physics impulse, so none is fired without the external
      // engine.
      if (isPress && gUseExternalPhysicsEngine)
        FireCannonBall();
      return 1;
    default:
      return 0;
  }
}

void VorpPlayerBrain::FireCannonBall()
{
  auto* ballTemplate = static_cast<ZEEntity*>(ZFFindPrototypeObject(
      u"VovevuVivovod.CannonBallTemplate", ZEPhysicsEngineRigidMeshEntity::sClass, u"VorpPlayerBrain"));
  if (!ballTemplate || !gUniverse)
    return;
  ZEEntity* ball = gUniverse->SpawnEntity(ballTemplate->mClass, mLookLocation - ZCVector3(0.0f, 0.0f, 2.0f),
                                          mLookRotation, mAvatar, ballTemplate);
  if (!ball)
    return;
  ball->SetScale(ZCVector3(0.3f, 0.3f, 0.3f));
  // The lift is added after the turn and so stays along world z: a level look gives 200 forward
  // and 30 up, a look straight up gives 230 up.
  ZCVector3 impulse = ZCMatrix(mLookRotation).TransformDirection(ZCVector3(200.0f, 0.0f, 0.0f));
  impulse.mZ += 30.0f;
  if (ball->mMainDonk)
    ball->mMainDonk->AddPhysicsImpulse(impulse);
}
