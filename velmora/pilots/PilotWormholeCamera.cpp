// The human pilot's camera and sound around wormhole travel: the glide from the normal camera to
// the tube's entrance, the camera riding behind the ship inside the tube, the glide back out, and
// the entering/ambient sound that plays while the pilot is inside. Kept apart from the brain's
// main file because only wormhole travel drives it.
#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// The normal camera looks straight down.
constexpr ZCEulerRot kStraightDown(-16384, 0, 0);

ZCQuat QuatOfRotation(const ZCEulerRot& inRotation)
{
  ZCQuat quat;
  quat.SetFromMatrix(ZCMatrix(inRotation));
  return quat;
}

float Clamp01(float inValue)
{
  return inValue < 0.0f ? 0.0f : (inValue > 1.0f ? 1.0f : inValue);
}
}  // namespace

void SkirmishLocalHumanBrain::CacheCameraPosition()
{
  mCachedCamPos = mLookLocation;
}

void SkirmishLocalHumanBrain::ResetWormholeCamera()
{
  mCachedCamPos = ZCVector3(0.0f, 0.0f, 0.0f);
  // The lead and zoom the camera had before the tube would make it jump once the glide ends.
  if (SkirmishShip* ship = GetShip())
  {
    ship->mCurrentCameraOffset = ZCVector3(0.0f, 0.0f, 0.0f);
    ship->mCurrentZoomCameraLevel = 0.0f;
  }
}

void SkirmishLocalHumanBrain::UpdateWormholeCamera(SkirmishShip* inShip)
{
  Skirmhole* skirmhole = inShip->mSkirmhole;
  if (!skirmhole)
    return;
  const float length = skirmhole->GetTubeLength();
  float distance = inShip->mSkirmholeTraversalDistance;
  distance = distance > length ? length : (distance > 0.0f ? distance : 0.0f);
  ZCVector3 centre;
  ZCQuat tubeRotation;
  skirmhole->GetWorldPointAndRotationAtDistance(distance, centre, tubeRotation);
  mLookRotation.SetFromQuat(tubeRotation);
  mLookLocation = inShip->mLocation + inShip->mRotMatForCamera.TransformDirection(inShip->mWormholeCameraOffset);
}

void SkirmishLocalHumanBrain::UpdateWormholeGlide(SkirmishShip* inShip)
{
  const float progress = Clamp01(inShip->mProgressTowardsFinalPos);
  const ZCMatrix shipFrame(inShip->mRotation);
  const ZCVector3 offset = shipFrame.TransformDirection(inShip->mWormholeCameraOffset);
  if (inShip->mEnteringSkirmholeMode)
  {
    const ZCVector3 end = inShip->mEnteringWormholeDesiredFinalPos + offset;
    mLookLocation = mCachedCamPos + (end - mCachedCamPos) * progress;
    mLookRotation =
        ZFBlendRotations(QuatOfRotation(kStraightDown), inShip->mEnteringWormholeFinalCamRotation, progress);
  }
  else if (inShip->mExitingSkirmholeMode)
  {
    mLookRotation =
        ZFBlendRotations(inShip->mStartingRotationOfExitingSequence, QuatOfRotation(kStraightDown), progress);
    // From behind the ship, where the tube's camera was, back to the normal place by half-way.
    const ZCVector3 behind = inShip->mLocation + offset;
    const float blend = progress * 2.0f < 1.0f ? progress * 2.0f : 1.0f;
    mLookLocation = behind + (mLookLocation - behind) * blend;
  }
}

void SkirmishLocalHumanBrain::StartWormholeSound()
{
  // A sound still playing from an earlier entry is released first, never leaked.
  StopWormholeSound();
  if (gAudioDriver && mWormholeEnterAndAmbientSound)
    mWormholeAudioSource = gAudioDriver->PlaySound(mWormholeEnterAndAmbientSound, 1.0f, 1.0f, 0);
}

void SkirmishLocalHumanBrain::StopWormholeSound()
{
  ZUAudioSource* source = static_cast<ZUAudioSource*>(mWormholeAudioSource);
  mWormholeAudioSource = nullptr;
  if (!source || !gAudioDriver)
    return;
  source->Stop();
  gAudioDriver->DestroySource(source);
}
