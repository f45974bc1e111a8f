// InterpTest: every avatar respawned at the start, each as a walking test character.
#include "velmora/prototypes/InterpTest.h"

#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"
#include "velmora/prototypes/Vorp.h"

// Starts the mode and gives a spawned avatar its body. StartGame runs the base start first and
// then, on the authority, respawns the avatars; SpawnMainEntity looks up the character template,
// spawns from it with the avatar as owner and makes the result the main entity.
ZREFL_DEFINE_CLASS(InterpTestGameLogic, INTERPTESTGAMELOGIC_MEMBERS)
ZREFL_DEFINE_CLASS(InterpTestAvatarLogic, INTERPTESTAVATARLOGIC_MEMBERS)

void InterpTestGameLogic::StartGame()
{
  ZOGameLogic::StartGame();
  // Spawning is the authority's; a client receives the characters.
  if (ZFIsAuthority())
    ZFRespawnEveryAvatar(this);
}

void InterpTestAvatarLogic::SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  // The class is checked before the cast, so an owner of another class gets no body.
  ZOAvatar* avatar = mAvatar && mAvatar->IsOfClass(ZOAvatar::sClass) ? static_cast<ZOAvatar*>(mAvatar) : nullptr;
  if (!avatar || !gUniverse)
    return;
  auto* characterTemplate = static_cast<ZEEntity*>(
      ZFFindPrototypeObject(u"PackageMan.PackageManTemplate", PlayerPackageMan::sClass, u"InterpTestAvatarLogic"));
  if (!characterTemplate)
    return;
  ZEEntity* character =
      gUniverse->SpawnEntity(characterTemplate->mClass, inLocation, inRotation, avatar, characterTemplate);
  ZFSetPrototypeMainEntity(avatar, character);
}
