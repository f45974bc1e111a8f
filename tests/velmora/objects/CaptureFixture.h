// Capture volumes in the ship world: a volume with the three faction colours, ships put inside it
// by hand (their contacts), and counters of the volume's capture and loss triggers.
#pragma once

#include <string>
#include <vector>

#include "foundation/platform/PlatformFunctions.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/GameTriggers.h"

class ZTCaptureWorldTest : public ZTShipWorldTest
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    Fatals().clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { Fatals().push_back(inText); });
  }

  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    ZTShipWorldTest::TearDown();
  }

  static std::vector<std::u16string>& Fatals()
  {
    static std::vector<std::u16string> sFatals;
    return sFatals;
  }

  // A neutral volume that fills in inTimeToCapture seconds for one ship, 0.5 faster per extra
  // ship, decays 0.1 a second, and awards its first capture.
  ZECaptureVolume* MakeVolume(float inTimeToCapture = 10.0f)
  {
    ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(mUniverse->SpawnEntity(
        ZECaptureVolume::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    if (!volume)
      return nullptr;
    volume->mTimeToCapture = inTimeToCapture;
    volume->mMultiplierPerExtraShip = 0.5f;
    volume->mCaptureDecayPerSecond = 0.1f;
    volume->mBaseFlashDuration = 1.0f;
    volume->mHasLostControlSinceLastCaptureAwarded = 1;
    volume->mFactionCaptureColors.Append(ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f));
    volume->mFactionCaptureColors.Append(ZCFloatColor(0.0f, 0.0f, 1.0f, 1.0f));
    volume->mFactionCaptureColors.Append(ZCFloatColor(0.0f, 1.0f, 0.0f, 1.0f));
    return volume;
  }

  // A ship of a new skirmish avatar (human, not local) of inFaction, in contact with inVolume.
  SkirmishShip* PutShipInside(ZECaptureVolume* inVolume, int32 inFaction)
  {
    SkirmishShip* ship = MakeShip();
    if (!ship)
      return nullptr;
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = 1;
    avatar->mFaction = inFaction;
    avatar->mMainEntity = ship;
    mUniverse->mAvatars.Append(avatar);
    ship->mAvatar = avatar;
    ship->mFaction = inFaction;
    ship->mCollidingEntities.Append(inVolume);
    inVolume->mCollidingEntities.Append(ship);
    return ship;
  }

  // A capture (inLost false) or loss trigger on inVolume that lets inFilter through.
  ZOStrudelTrigger* AddCaptureTrigger(ZECaptureVolume* inVolume, bool inLost, int32 inFilter)
  {
    ZOStrudelTrigger* trigger = nullptr;
    if (inLost)
    {
      ZOSTPointLost* lost = ZFCreateObjectOfClass<ZOSTPointLost>(ZUID(), mSpawnSector->GetAbsoluteContainer());
      lost->mFactionsThatTrigger = inFilter;
      trigger = lost;
    }
    else
    {
      ZOSTPointCaptured* captured =
          ZFCreateObjectOfClass<ZOSTPointCaptured>(ZUID(), mSpawnSector->GetAbsoluteContainer());
      captured->mFactionsThatTrigger = inFilter;
      trigger = captured;
    }
    trigger->mIsTriggerable = 1;
    trigger->mHasTriggered = 1;
    inVolume->mStrudelTriggers.Append(trigger);
    return trigger;
  }

  // Ticks inVolume inSeconds of game time in frames of gFrameDeltaTime.
  void TickFor(ZECaptureVolume* inVolume, float inSeconds)
  {
    for (float t = 0.0f; t < inSeconds - 1e-4f; t += gFrameDeltaTime)
    {
      gGameTime += gFrameDeltaTime;
      inVolume->Tick();
    }
  }
};
