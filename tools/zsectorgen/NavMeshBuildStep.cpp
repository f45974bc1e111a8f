// Nav meshes are built in advance and only read at run time, so the fixture generator builds
// them: the sector is made again from its text (entity transforms included), its donks enter a
// world octree of their own and its sector a universe of its own, so the builder's octree
// queries and the reachability walk see the sector as the editor would. What the builder
// reports (boxes, "NavMesh" lines) fails the generation: a fixture must build cleanly.
#include "tools/zsectorgen/NavMeshBuildStep.h"

#include <filesystem>
#include <vector>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
std::vector<std::u16string> sReports;

int RecordBox(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  (void)inCaption;
  (void)inStyle;
  sReports.emplace_back(inText ? inText : u"");
  return 1;
}

class ZCNavStepLineWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override
  {
    const std::u16string line(inText ? inText : u"");
    if (line.rfind(u"NavMesh", 0) == 0)
      sReports.push_back(line);
  }
};

std::string NarrowText(const std::u16string& inText)
{
  std::string text;
  for (char16_t c : inText)
    text += (c >= 32 && c < 127) ? char(c) : (c == u'\n' ? ' ' : '?');
  return text;
}
}  // namespace

bool ZFSectorTextHasNavMesh(const ZCSectorText& inText)
{
  for (const ZCSectorTextObject& object : inText.mObjects)
  {
    if (object.mIsTemplate || object.mClass != u"Engine.ZENavMesh")
      continue;
    bool built = false;
    for (const ZCSectorTextMember& member : object.mMembers)
      built = built || (member.mPath == u"mIsNavMeshBuilt" && member.mValue == u"true");
    if (!built)
      return true;
  }
  return false;
}

bool ZFBuildSectorNavMeshes(const ZChar* inContainerName, const ZCSectorText& inText, const ZChar* inFile,
                            std::string& outError)
{
  // The written container was unloaded; its objects go before it is made again.
  ZFCollectGarbage();
  const bool madeTables = gCosTable == nullptr;
  if (madeTables)
    ZFInitTrigTables();
  const bool madeOctree = ZUDynOctreeNode::sRootOctree == nullptr;
  if (madeOctree)
    ZFInitOctree();

  bool ok = true;
  ZOContainer* container = ZFBuildSectorContainer(inContainerName, inText, outError);
  std::vector<ZEEntity*> entities;
  ZOUniverse* universe = nullptr;
  ZOUniverse* savedUniverse = gUniverse;
  if (!container)
    ok = false;
  else
  {
    universe = ZFCreateObjectOfClass<ZOUniverse>(ZUID(), nullptr);
    for (const ZCSectorTextObject& entry : inText.mObjects)
    {
      if (entry.mIsTemplate)
        continue;
      const std::u16string path = std::u16string(inContainerName) + u"." + entry.mName;
      ZOObject* object = ZFFindObject(path.c_str());
      if (object && object->IsOfClass(ZOSector::sClass))
        universe->mSectors.Append(static_cast<ZOSector*>(object));
      else if (object && object->IsOfClass(ZEEntity::sClass))
        entities.push_back(static_cast<ZEEntity*>(object));
    }
    gUniverse = universe;
    for (ZEEntity* entity : entities)
      for (ZOVisibleDonk* donk : entity->mVisibleDonks)
        if (donk)
          donk->AddToWorld();

    sReports.clear();
    ZUMultiTextWriter* savedWriter = gTextWriter;
    gTextWriter = new ZUMultiTextWriter;
    gTextWriter->AddWriter(new ZCNavStepLineWriter);
    ZFSetMessageBoxResponder(&RecordBox);
    for (ZEEntity* entity : entities)
    {
      // A mesh the text gives whole (built flag set) is kept as it stands.
      if (!entity->IsOfClass(ZENavMesh::sClass) || static_cast<ZENavMesh*>(entity)->mIsNavMeshBuilt)
        continue;
      ZONavMeshDonk* donk = dynamic_cast<ZONavMeshDonk*>(entity->mMainDonk);
      if (!donk)
      {
        outError = "the nav-mesh entity " + NarrowText(entity->GetFullPath().GetCString()) + " has no nav-mesh main donk";
        ok = false;
        break;
      }
      donk->mNavMeshBuilder.Build(donk, 1);
      static_cast<ZENavMesh*>(entity)->mIsNavMeshBuilt = 1;
    }
    ZFSetMessageBoxResponder(nullptr);
    delete gTextWriter;
    gTextWriter = savedWriter;
    if (ok && !sReports.empty())
    {
      outError = "the nav-mesh build reported: " + NarrowText(sReports[0]);
      ok = false;
    }

    for (ZEEntity* entity : entities)
      for (ZOVisibleDonk* donk : entity->mVisibleDonks)
        if (donk)
          donk->RemoveFromWorld();
    gUniverse = savedUniverse;
    universe->mSectors.Clear();

    if (ok)
    {
      container->mNeedsSave = 1;
      if (!container->Save(EFSM_UserRequested))
      {
        outError = "the container could not be written again";
        ok = false;
      }
    }
    container->Unload();
  }
  ZFCollectGarbage();
  if (madeOctree)
    ZFDestroyOctree();
  if (madeTables)
    ZFFreeTrigTables();
  if (!ok)
  {
    // Nothing half-built stays behind.
    std::u16string path(inFile);
    for (char16_t& c : path)
      if (c == u'\\')
        c = u'/';
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(NarrowText(path)), ignored);
  }
  return ok;
}
