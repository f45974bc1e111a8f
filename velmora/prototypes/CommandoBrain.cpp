// Commando: the character brain seen from above.
#include "velmora/prototypes/CommandoBrain.h"

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/CameraView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/prototypes/Vorp.h"

#include <cmath>

ZREFL_DEFINE_CLASS(CommandoPlayerBrain, COMMANDOPLAYERBRAIN_MEMBERS)

namespace
{
constexpr float kAngleUnitsPerRadian = 32768.0f / 3.14159265358979f;
constexpr float kCameraHeight = 20.0f;

// The character's upper-body blend, or null when its donk has no network or no such node.
ZO3DAnimNetworkNodeBlend* UpperBodyBlend(ZEEntity* inCharacter)
{
  auto* donk = inCharacter ? dynamic_cast<ZOSkinnedMeshDonk*>(inCharacter->mMainDonk) : nullptr;
  ZO3DAnimNetwork* network = donk ? donk->m3DAnimNetwork : nullptr;
  if (!network)
    return nullptr;
  static const ZUID sName(u"ZO3DAnimNetworkNodeBlendMasked_2");
  for (ZO3DAnimNetworkNode* node : network->mAllNodes)
    if (node && node->mID == sName &&
        node->IsOfClass(ZO3DAnimNetworkNodeBlend::sClass))
      return static_cast<ZO3DAnimNetworkNodeBlend*>(node);
  return nullptr;
}
}  // namespace

PlayerPackageMan* CommandoPlayerBrain::GetCharacter()
{
  return static_cast<PlayerPackageMan*>(ZFPrototypeMainEntityOf(this, PlayerPackageMan::sClass));
}

void CommandoPlayerBrain::BuildBody(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  if (!mAvatar || !gUniverse || !gUniverse->mSpawnSector)
    return;
  // The class's own default carries no tuning values (data gives them per template): the
  // walker's template, when there is one, gives the character its speeds and its figure.
  ZOObject* walker = ZFFindOrLoadObject(u"PackageMan.PackageManTemplate");
  auto* walkerTemplate = walker && walker->IsTemplate() && walker->IsOfClass(PlayerPackageMan::sClass)
                             ? static_cast<ZEEntity*>(walker)
                             : nullptr;
  auto* character = static_cast<PlayerPackageMan*>(
      gUniverse->SpawnEntity(PlayerPackageMan::sClass, inLocation, inRotation, mAvatar, walkerTemplate));
  character->mVorpColorIndex = -1;
  mAvatar->mMainEntity = character;
}

void CommandoPlayerBrain::Delete()
{
  ZFFreePrototypeEars(this);
  ZOLocalBrain::Delete();
}

void CommandoPlayerBrain::CreateEars()
{
  ZOLocalBrain::CreateEars();
  ZFCreatePrototypeEars(this);
}

void CommandoPlayerBrain::OnSpawned()
{
  ZOLocalBrain::OnSpawned();
  ZFBindPrototypeCameraView(this);
}

void CommandoPlayerBrain::UpdateAvatarNetStats()
{
  PlayerPackageMan* character = GetCharacter();
  if (!character)
    return;
  const ZCVector3 input = ZFSnapWalkInput(mInputDirection);
  // World directions: the character turns to the walk, the walk does not turn with it.
  const ZCVector3 target = input * character->mLandSpeed;
  if (input.GetLengthSquared() > 0.0f)
    character->mRotation.mYaw = static_cast<int32>(std::atan2(-target.mY, target.mX) * kAngleUnitsPerRadian);
  ZFStepDesiredVelocity(character, target, character->mFootAcceleration);
}

void CommandoPlayerBrain::Tick()
{
  ZEEntity* body = mAvatar ? mAvatar->mMainEntity : nullptr;
  if (!body || body->IsAnyFlags(EOF_IsDestroyed))
    return;
  mLookLocation = body->mLocation + ZCVector3(0.0f, 0.0f, kCameraHeight);
  mLookRotation = ZCEulerRot(-16384, 0, 0);
  if (mCameraView)
    mCameraView->SetLocationAndRotation(mLookLocation, mLookRotation);
  if (mEars)
  {
    const ZCMatrix look(mLookRotation);
    mEars->mPosition = mLookLocation;
    mEars->mVelocity = body->mVelocity;
    mEars->mFront = ZCVector3(look.mElements[0], look.mElements[1], look.mElements[2]);
    mEars->mTop = ZCVector3(look.mElements[8], look.mElements[9], look.mElements[10]);
    ZFApplyPrototypeEars(this);
  }
}

int32 CommandoPlayerBrain::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inValue;
  // Without the character the keys steer nothing and are passed on.
  PlayerPackageMan* character = GetCharacter();
  if (!character)
    return 0;
  switch (inCode)
  {
    case 65:
      ApplyDigitalAxis(inEventType, mInputDirection.mY, -1.0f);
      return 1;
    case 68:
      ApplyDigitalAxis(inEventType, mInputDirection.mY, 1.0f);
      return 1;
    case 78:
    case 1001:
      // Every event type: a held button keeps asking, and a running transition that may not be
      // cut ignores it (nor is its animation rewound).
      if (ZO3DAnimNetworkNodeBlend* blend = UpperBodyBlend(character); blend && !blend->IsBusy())
      {
        blend->BeginTransition(1.0f, 0.1f, 1.1f, 0.1f, 0);
        if (ZO3DAnimNetworkNode* input = blend->GetInputNode(0))
          input->SetAnimPos(0.0f);
      }
      return 0;
    default:
      return 0;
  }
}

int32 CommandoPlayerBrain::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inEventType;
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
      return 1;
    default:
      return 0;
  }
}
