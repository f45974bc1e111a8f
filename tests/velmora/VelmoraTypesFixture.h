// The game's types bound from the container the build writes (Velmora.zo), after the engine's,
// as start-up binds them: once per start of the reflection tables, shared by every fixture of
// the program that needs them.
#pragma once

#include <string>

#include "tests/engine/EngineTypesFixture.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"

// The game folder's Velmora.zo as the "Velmora" container of inManager, bound on the first call
// after the reflection tables (re)started.
inline void ZTBindVelmoraTypesOnce(ZUWindowsFileManager* inManager)
{
  // One literal: GCC 12's optimiser takes a join of two strings here for an overflow.
  const std::string file = ZT_GAME_FOLDER "/ObjectFiles/CompiledScript/Velmora.zo";
  inManager->SetContainerFileName(ZUID(u"Velmora", 1), ZUString(ZTEnginePath(file).c_str()));
  static ZOClass* sBound = nullptr;
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFLoadGameScriptClasses();
  }
}

class ZTVelmoraTypesTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ZTBindVelmoraTypesOnce(mManager);
  }
};
