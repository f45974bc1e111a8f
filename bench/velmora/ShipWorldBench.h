// The world the ship and gun benchmarks run in: the object model with the engine's and the
// game's types, a universe, an engine object and a skirmish game logic, made once a program.
#pragma once

#include "bench/common/ObjectModelBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/TrigTables.h"
#include "velmora/rules/GameStartup.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

inline void ZBStartShipWorld()
{
  if (SkirmishShip::sClass && gUniverse && gZarnith)
    return;
  if (!ZOObject::sClass)
    ZBStartObjectModel();
  ZBUseCompiledScripts({"Engine", "Editor", "Velmora"});
  if (!ZEEntity::sClass)
    ZFLoadEngineDataTypes();
  ZFLoadGameScriptClasses();
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  if (!gUniverse)
    ZFCreateUniverse();
  gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->mGameLogic = ZFCreateObject(SkirmishGameLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;
}
