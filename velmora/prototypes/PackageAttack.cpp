// PackageAttack: the jumping character, its spawn and the brain that walks, jumps and punches it.
#include "velmora/prototypes/PackageAttack.h"

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/prototypes/Vorp.h"

#include <cmath>

// Runs a character that is held on the plane x = 0 and can walk, jump and punch. The avatar logic
// spawns it from a named template and links it to the avatar; the brain turns input into a desired
// velocity and yaw, and the character's tick makes those its actual motion. A jump crosses both
// classes: the key starts an animation and sets the brain's jump power, and the launch follows
// when the TakeOff event reads that power back through the avatar.
ZREFL_DEFINE_CLASS(PackageAttackPlayerEntity, PACKAGEATTACKPLAYERENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(PackageAttackAvatarLogic, PACKAGEATTACKAVATARLOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(PackageAttackPlayerBrain, PACKAGEATTACKPLAYERBRAIN_MEMBERS)

namespace
{
// A full turn is 65536 units, so a quarter turn of pi/2 radians comes to 16384.
const float kYawUnitsPerRadian = 65536.0f / (2.0f * 3.14159265358979f);
const float kLaunchSpeed = 7.5f;

ZOSkinnedMeshDonk* CharacterSkinnedDonk(ZEEntity* inEntity)
{
  ZOVisibleDonk* donk = inEntity ? inEntity->mMainDonk : nullptr;
  return donk && donk->IsOfClass(ZOSkinnedMeshDonk::sClass) ? static_cast<ZOSkinnedMeshDonk*>(donk) : nullptr;
}

void StartCharacterTransition(ZEEntity* inCharacter, const ZChar* inName)
{
  ZOSkinnedMeshDonk* donk = CharacterSkinnedDonk(inCharacter);
  if (donk && donk->m3DAnimNetwork)
    donk->m3DAnimNetwork->StartTransition(ZUID(inName), 0.0f);
}
}  // namespace

// ---- The character ----

void PackageAttackPlayerEntity::Tick()
{
  mVelocity = mDesiredVelocity;
  // The cast to int16 wraps the difference to the shorter way round: from yaw 65000 to 500 the raw
  // -64500 becomes 1036. Dividing by the frame time then asks for the whole turn in one frame, up
  // to the clamp below.
  const int16 turn = static_cast<int16>(mDesiredRotation.mYaw - mRotation.mYaw);
  const float frameTime = gFrameDeltaTime;
  // A frame that took no time cannot turn at a finite rate.
  const int32 rate = frameTime > 0.0f ? ZFFloatToInt(static_cast<float>(turn) / frameTime) : 0;
  mRotationVelocity.mYaw = ZFClamp(rate, -kMaxYawRate, kMaxYawRate);
  ZEEntity::Tick();
}

float PackageAttackPlayerEntity::GetJumpPower() const
{
  ZOAvatar* avatar = mAvatar && mAvatar->IsOfClass(ZOAvatar::sClass) ? static_cast<ZOAvatar*>(mAvatar) : nullptr;
  ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr;
  // A character steered by any other brain, or by none, jumps at full power.
  if (!brain || !brain->IsOfClass(PackageAttackPlayerBrain::sClass))
    return 1.0f;
  return static_cast<PackageAttackPlayerBrain*>(brain)->mJumpPower;
}

void PackageAttackPlayerEntity::HandleAnimationEvent(const ZUID& inEventID)
{
  static const ZUID sTakeOff(u"TakeOff");
  static const ZUID sLanding(u"Landing");
  ZOSkinnedMeshDonk* donk = CharacterSkinnedDonk(this);
  if (inEventID == sTakeOff)
  {
    if (donk)
      donk->SetRootDeltaTransferType(4);
    mShouldUseDeltaTranslation = 0;
    // The power is read at this event and not at the key press, so an early release still counts.
    // Full power launches at 7.5 and the floor of 0.35 at 2.625.
    mDesiredVelocity.mZ = GetJumpPower() * kLaunchSpeed;
  }
  else if (inEventID == sLanding)
  {
    // Restored before the donk is tested, so a character without a skinned mesh also leaves the
    // state set at take-off.
    mShouldUseDeltaTranslation = 1;
    if (!donk)
      return;
    donk->SetRootDeltaTransferType(3);
    if (auto* blend = DynamicCast<ZO3DAnimNetworkNodeBlend>(
            ZFFindAnimNetworkNode(donk->m3DAnimNetwork, ZUID(u"ZO3DAnimNetworkNodeBlend_1"))))
      blend->BeginTransition(0.0f, 0.6f, -1.0f, 0.0f, 0);
  }
}

// ---- The spawn ----

void PackageAttackAvatarLogic::SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  ZOAvatar* avatar = mAvatar && mAvatar->IsOfClass(ZOAvatar::sClass) ? static_cast<ZOAvatar*>(mAvatar) : nullptr;
  if (!avatar || !gUniverse)
    return;
  auto* characterTemplate = static_cast<ZEEntity*>(ZFFindPrototypeObject(
      u"PackageMan.PackageAttackPlayerTemplate", PackageAttackPlayerEntity::sClass, u"PackageAttackAvatarLogic"));
  if (!characterTemplate)
    return;
  // The template is passed along with its class: a class's own template carries no body, no
  // animation and no speeds here, so a character made from the class alone could not move.
  auto* character = static_cast<PackageAttackPlayerEntity*>(
      gUniverse->SpawnEntity(characterTemplate->mClass, inLocation, inRotation, avatar, characterTemplate));
  if (!character)
    return;
  character->mVorpColorIndex = -1;
  character->mAvatar = avatar;
  // Both links are set before the brain is notified, so that it can already reach the new
  // character through its avatar.
  avatar->mMainEntity = character;
  if (ZOLocalBrain* brain = avatar->GetLocalBrain())
    brain->OnMainEntityChanged();
}

// ---- The brain ----

PackageAttackPlayerEntity* PackageAttackPlayerBrain::GetCharacter()
{
  auto* character =
      static_cast<PackageAttackPlayerEntity*>(ZFPrototypeMainEntityOf(this, PackageAttackPlayerEntity::sClass));
  // Input needs a skinned mesh to play its animations on; UpdateAvatarNetStats looks the entity up
  // itself and moves it without that condition.
  return character && CharacterSkinnedDonk(character) ? character : nullptr;
}

void PackageAttackPlayerBrain::Delete()
{
  ZFFreePrototypeEars(this);
  ZOLocalBrain::Delete();
}

void PackageAttackPlayerBrain::CreateEars()
{
  ZOLocalBrain::CreateEars();
  ZFCreatePrototypeEars(this);
}

void PackageAttackPlayerBrain::OnSpawned()
{
  ZOLocalBrain::OnSpawned();
  ZFBindPrototypeCameraView(this);
}

void PackageAttackPlayerBrain::UpdateAvatarNetStats()
{
  auto* character =
      static_cast<PackageAttackPlayerEntity*>(ZFPrototypeMainEntityOf(this, PackageAttackPlayerEntity::sClass));
  if (!character)
    return;
  const ZCVector3 input = ZFSnapWalkInput(mInputDirection);
  const ZCVector3 target = input * character->mLandSpeed;
  // Without input the desired yaw is left alone, so the character keeps facing the way it last
  // walked. The minus sign makes yaw grow towards -y: a target along +y gives about -16384.
  if (!input.IsZero())
    character->mDesiredRotation.mYaw = ZFFloatToInt(std::atan2(-target.mY, target.mX) * kYawUnitsPerRadian);
  ZFStepDesiredVelocity(character, target, character->mFootAcceleration);
  // Puts the character back on the plane after whatever moved it along x.
  character->mLocation.mX = 0.0f;
}

void PackageAttackPlayerBrain::Tick()
{
  ZEEntity* character = mAvatar ? mAvatar->mMainEntity : nullptr;
  if (!character)
    return;
  // Height is fixed at 5 and only x and y follow the character, so a jump moves it within the view
  // instead of moving the view.
  if (mCameraView)
    mCameraView->SetLocationAndRotation(
        ZCVector3(character->mLocation.mX - 15.0f, character->mLocation.mY, 5.0f), ZCEulerRot(0, 0, 0));
  if (mEars)
  {
    const ZCMatrix rotation(character->mRotation);
    mEars->mPosition = character->mLocation;
    mEars->mTop = ZCVector3(0.0f, 1.0f, 0.0f);
    mEars->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    mEars->mFront = ZCVector3(rotation.mElements[0], rotation.mElements[1], rotation.mElements[2]);
    ZFApplyPrototypeEars(this);
  }
}

int32 PackageAttackPlayerBrain::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inValue;
  PackageAttackPlayerEntity* character = GetCharacter();
  if (!character)
    return 0;
  switch (inCode)
  {
    case 32:
    case 1000:
      // A jump starts only while the character has an attachment parent. The press also restores
      // full power, so a shortened earlier jump does not carry over.
      if (inEventType == EIET_Press && character->mAttachmentParent)
      {
        StartCharacterTransition(character, u"jump");
        mJumpPower = 1.0f;
      }
      else if (inEventType == EIET_Release && mJumpState == 1)
      {
        // A timer of 0.135 gives 0.5; from about 0.18 upwards the floor of 0.35 holds, which also
        // stops the result going negative past 0.27.
        mJumpPower = ZFMax(0.35f, 1.0f - mJumpTimer / 0.27f);
      }
      return 0;
    case 65:
    case 68:
      ApplyDigitalAxis(inEventType, mInputDirection.mX, inCode == 65 ? -1.0f : 1.0f);
      return 1;
    case 78:
    case 1001:
      if (inEventType == EIET_Press)
        StartCharacterTransition(character, u"punch");
      return 0;
    default:
      return 0;
  }
}

int32 PackageAttackPlayerBrain::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inEventType;
  if (inCode != 1016 || !GetCharacter())
    return 0;
  // Writes the same field as codes 65 and 68, so whichever input came last decides the direction.
  mInputDirection.mX = StickAxis(inValue);
  return 1;
}
