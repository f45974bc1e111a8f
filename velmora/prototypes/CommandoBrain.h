// Commando: a character seen from straight above. The brain spawns the walking test character
// as its avatar's body, walks it in world directions from the left stick or two keys, turns it
// to face where it walks, looks down on it from 20 above, and plays a masked upper-body
// animation on a button. It has no game or avatar logic of its own: data pairs it with an avatar
// logic that asks the brain for the body (the Klonk one).
#pragma once

#include "engine/world/Entities.h"
#include "velmora/prototypes/PrototypeModes.h"

class PlayerPackageMan;

// mDesiredCamVelocity, mInputRotation and mTestMeshEntity are declared for data and not used.
#define COMMANDOPLAYERBRAIN_MEMBERS(X)                                     \
  X(Member, ZCVector3, mDesiredCamVelocity, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mInputDirection, ZREFL_RECORD(ZCVector3), 0x0)     \
  X(Member, ZCVector3, mInputRotation, ZREFL_RECORD(ZCVector3), 0x0)      \
  X(Member, ZEEntity*, mTestMeshEntity, ZREFL_CLASS(ZEEntity), 0x0)

class CommandoPlayerBrain : public ZOLocalBrain
{
public:
  ZREFL_DECLARE_MEMBERS(COMMANDOPLAYERBRAIN_MEMBERS)

  CommandoPlayerBrain() : mTestMeshEntity(nullptr) {}
  ~CommandoPlayerBrain() override { ZFFreePrototypeEars(this); }

  // Frees the ears, then the base.
  void Delete() override;
  void CreateEars() override;
  // The mode's per-frame control: walks and turns the character (a PlayerPackageMan main entity
  // only); the base is not run.
  void UpdateAvatarNetStats() override;
  // The mode's camera: 20 above the character looking straight down; the ears follow.
  void Tick() override;
  void OnSpawned() override;
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;

  // A PlayerPackageMan at the place, owned by the avatar, as its main entity (from the walker's
  // template "PackageMan.PackageManTemplate" when there is one).
  void BuildBody(const ZCVector3& inLocation, const ZCEulerRot& inRotation);

  // The character this brain steers, or null (none, or of another class).
  PlayerPackageMan* GetCharacter();

  ZREFL_REFLECTED_CLASS(CommandoPlayerBrain)
};
