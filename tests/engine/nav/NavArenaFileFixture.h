// The NavArena sector as the generator wrote it, loaded from a copy of the file: its mesh entity
// and the mesh. The container is let go at the end, so later tests load it again.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/world/StockEntities.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/engine/EngineTypesFixture.h"

class NavArenaFileTest : public ZTEngineTypesTest
{
protected:
  void TearDown() override
  {
    for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
      if (ZUString(it.GetCurrent()->mID.GetName()) == u"NavArena")
      {
        ZOContainer* container = it.GetCurrent();
        container->CloseStream();
        for (ZOObject* object : ZOObject::sObjectTable)
          if (object && object->IsInContainerTree(container))
            object->ClearFlags(EOF_IsLoadedForEditing);
        container->ClearFlags(EOF_IsLoadedForEditing);
        break;
      }
    ZFCollectGarbage();
    ZTEngineTypesTest::TearDown();
  }

  // The arena's nav-mesh entity read from a copy of inFile (in the fixture's tree); null when
  // it does not load.
  ZENavMesh* LoadArena(const std::filesystem::path& inFile)
  {
    const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "VelmoraGame" / "NavArena.zsc";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(inFile, copy, std::filesystem::copy_options::overwrite_existing);
    mManager->SetContainerFileName(ZUID(u"NavArena", 1), ZUString(ZTEnginePath(copy).c_str()));
    return ZFFindOrLoadObjectOfClass<ZENavMesh>(u"NavArena.NavMesh");
  }
};
