// A file-manager fixture whose reflection has the engine's types bound from the containers the
// build writes (Engine.zo and Editor.zo), once per start of the reflection tables.
#pragma once

#include <string>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/particles/Particles.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/ReflectionTestSupport.h"

class ZTEngineTypesTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    ZTInitReflectionOnce();
    // Windows lay out their camera views, whose eyes turn through the angle tables; they stay
    // for the process (the globals keep them reachable).
    if (!gCosTable)
      ZFInitTrigTables();
    for (const char* module : {"Engine", "Editor"})
    {
      // Appended: GCC 12's optimiser takes a join of strings here for an overflow.
      std::string file = ZT_GAME_FOLDER "/ObjectFiles/CompiledScript/";
      file += module;
      file += ".zo";
      mManager->SetContainerFileName(ZUID(Wide(module).c_str(), 1), ZUString(ZTEnginePath(file).c_str()));
    }
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFLoadEngineDataTypes();
    }
  }

  // A root engine object made from the bound class, as start-up makes it (not initialised);
  // null when the class is not bound.
  static ZOZarnith* CreateEngineObject()
  {
    ZOClass* engineClass = ZFFindClass(u"Engine.ZOZarnith");
    if (!engineClass)
      return nullptr;
    ZOZarnith* engine =
        static_cast<ZOZarnith*>(ZFCreateObject(engineClass, ZUID(), nullptr, nullptr, nullptr, 0));
    if (engine)
      engine->SetIsRoot(true);
    return engine;
  }

  // The engine object as gZarnith, initialised as start-up leaves it (with its next game).
  static void StartEngineObject()
  {
    gZarnith = CreateEngineObject();
    ASSERT_TRUE(gZarnith);
    gZarnith->Init();
    // Particle systems tick on the main thread here: the ticker thread Init started would
    // outlive the thread managers the fixtures make and destroy.
    StopParticleTicker();
    ASSERT_TRUE(gZarnith->mNextGame);
  }
};
