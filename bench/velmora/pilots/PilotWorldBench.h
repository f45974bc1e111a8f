// A human pilot for the game's benchmarks: a skirmish avatar of faction 1 and its brain on
// controller 0, the machine's local player, in the ships' benchmark world.
#pragma once

#include "bench/velmora/ships/ShipWorldBench.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "windows/window/HeadlessWindowManager.h"

inline SkirmishLocalHumanBrain* ZBMakeHumanPilot()
{
  ZBShipWorld();
  if (!gWindowManager)
    new ZUHeadlessWindowManager;
  SkirmishAvatar* avatar =
      static_cast<SkirmishAvatar*>(ZFCreateObject(SkirmishAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  avatar->mIsHumanControlled = 1;
  avatar->mFaction = 1;
  SkirmishLocalHumanBrain* brain = static_cast<SkirmishLocalHumanBrain*>(
      ZFCreateObject(SkirmishLocalHumanBrain::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  brain->mAvatar = avatar;
  avatar->mBrain = static_cast<ZOLocalBrainInterface*>(static_cast<ZOLocalBrain*>(brain));
  if (gUniverse->mLocalPlayerAvatars.IsEmpty())
    gUniverse->mLocalPlayerAvatars.Append(nullptr);
  gUniverse->mLocalPlayerAvatars[0] = avatar;
  return brain;
}
