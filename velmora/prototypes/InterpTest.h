// InterpTest: the spawn test. At the start every avatar gets a walking test character from the
// template "PackageMan.PackageManTemplate"; the Vorp brain steers it.
#pragma once

#include "velmora/prototypes/PrototypeModes.h"

#define INTERPTESTGAMELOGIC_MEMBERS(X)

class InterpTestGameLogic : public ZOGameLogic
{
public:
  ZREFL_DECLARE_MEMBERS(INTERPTESTGAMELOGIC_MEMBERS)
  // The base start, then every avatar respawned in list order (authority only).
  void StartGame() override;
  ZREFL_REFLECTED_CLASS(InterpTestGameLogic)
};

#define INTERPTESTAVATARLOGIC_MEMBERS(X) X(Interface, InterpTestAvatarLogicInterface, 0x1)

class InterpTestAvatarLogic : public ZOAvatarLogic, public InterpTestAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(INTERPTESTAVATARLOGIC_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  // The character from its template at the place, owned by the avatar; a missing template
  // spawns nothing (logged once).
  void SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation) override;
  ZREFL_REFLECTED_CLASS(InterpTestAvatarLogic)
};
