// The material usage scan and the passes that refresh "MaterialUsageTable.txt".
#include "engine/world/MaterialUsageScan.h"

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/render/MaterialUsage.h"
#include "engine/render/Materials.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/Clock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"

namespace
{
// The material whose shaders draw inMaterial: a root material itself, a derived one's parent.
ZODerivedMaterial* UsageMaterial(ZODerivedMaterial* inMaterial)
{
  if (!inMaterial)
    return nullptr;
  // sClass is tested first so that IsOfClass is not asked about a null class.
  if (ZOMaterial::sClass && inMaterial->IsOfClass(ZOMaterial::sClass))
    return inMaterial;
  // Climbs one step only. The parent may be null, which Add then drops.
  return inMaterial->mParentMaterial;
}

// One null test covers both an empty material slot and a derived material without a parent, so
// callers pass their slots unchecked.
void Add(ZCMaterialUsageTable& ioTable, ZODerivedMaterial* inMaterial, int32 inFlags)
{
  if (ZODerivedMaterial* material = UsageMaterial(inMaterial))
    ioTable.AddUsage(material, inFlags);
}

void AddAll(ZCMaterialUsageTable& ioTable, const ZUArray<ZODerivedMaterial*>& inMaterials, int32 inFlags)
{
  for (ZODerivedMaterial* material : inMaterials)
    Add(ioTable, material, inFlags);
}

// A null class answers false, so the scan passes over that row and tries the next one.
bool IsA(ZOObject* inObject, ZOClass* inClass)
{
  return inClass && inObject->IsOfClass(inClass);
}

// Matched as substrings anywhere in the path, not as whole folder names, so a short entry such as
// "TerrainObjects" also drops a container that merely has it inside a longer name.
const ZChar* const kUsageCachingSkippedPaths[] = {
    u"ObjectFiles\\DataContainers\\DemoAndTestStuff",
    u"ObjectFiles\\Sectors\\SkirmishTestAndOldMaps",
    u"ObjectFiles\\Sectors\\NonSkirmishMaps",
    u"ShaderTable",
    u"TerrainObjects",
};
}  // namespace

// Each cast relies on the IsA test of its own row. The result tells that a row matched, not that
// usage was added: a rigid mesh whose materials are all null still gives true.
bool ZFScanObjectMaterialUsage(ZCMaterialUsageTable& ioTable, ZOObject* inObject)
{
  // In this order: a film-strip unit is also a sprite-base unit and must count as film strip.
  if (IsA(inObject, ZORigidMesh::sClass))
    AddAll(ioTable, static_cast<ZORigidMesh*>(inObject)->mMaterials, EMU_RigidMesh);
  else if (IsA(inObject, ZORigidMeshDonk::sClass))
    AddAll(ioTable, static_cast<ZORigidMeshDonk*>(inObject)->mMaterials, EMU_RigidMesh);
  else if (IsA(inObject, ZOSkinnedMesh::sClass))
    AddAll(ioTable, static_cast<ZOSkinnedMesh*>(inObject)->mMaterials, EMU_SkinnedMesh);
  else if (IsA(inObject, ZOSkinnedMeshDonk::sClass))
    AddAll(ioTable, static_cast<ZOSkinnedMeshDonk*>(inObject)->mMaterials, EMU_SkinnedMesh);
  else if (IsA(inObject, ZO2DBillboardSpriteDonk::sClass))
    Add(ioTable, static_cast<ZO2DBillboardSpriteDonk*>(inObject)->mMaterial, EMU_Sprite);
  else if (IsA(inObject, ZOSpriteFilmStripParticleUnit::sClass))
    Add(ioTable, static_cast<ZOSpriteFilmStripParticleUnit*>(inObject)->mMaterial, EMU_FilmStripParticle);
  else if (IsA(inObject, ZOParticleUnitSpriteBase::sClass))
    Add(ioTable, static_cast<ZOParticleUnitSpriteBase*>(inObject)->mMaterial, EMU_Sprite);
  else if (IsA(inObject, ZOShaftParticleUnit::sClass))
    Add(ioTable, static_cast<ZOShaftParticleUnit*>(inObject)->mMaterial, EMU_ShaftParticle);
  else if (IsA(inObject, ZOUIElement::sClass))
  {
    // Every draw state is visited, since each can have a background material of its own.
    for (ZCDrawStateInfo& state : static_cast<ZOUIElement*>(inObject)->mDrawStateInfos.mDrawStateInfos)
      Add(ioTable, state.mBackgroundMaterial, EMU_Sprite);
  }
  else
    return false;
  return true;
}

// Has the signature of gMaterialUsageScanHook, hence the pointer and its null check. Objects that
// match no row are simply passed by.
void ZFScanLoadedObjectsMaterialUsage(ZCMaterialUsageTable* ioTable)
{
  if (!ioTable || !ZOObject::sClass)
    return;
  for (ZUObjectIterator<ZOObject> it(ZOObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    ZFScanObjectMaterialUsage(*ioTable, it.GetCurrent());
}

void ZFInstallMaterialUsageScan()
{
  gMaterialUsageScanHook = &ZFScanLoadedObjectsMaterialUsage;
}

bool ZFIsTakenByUsageCaching(const ZUString& inPath)
{
  // Find gives a negative index when the text is absent, so a match at index 0 counts.
  // "ObjectFiles\Sectors\NonSkirmishMaps\A" passes this test at 0 and is then refused by the list
  // below.
  if (inPath.Find(u"ObjectFiles\\Sectors") < 0)
    return false;
  for (const ZChar* skipped : kUsageCachingSkippedPaths)
    if (inPath.Find(skipped) >= 0)
      return false;
  return true;
}

void ZFCacheShaderUsageForContainer(ZOObject* inContainer)
{
  (void)inContainer;
  const double start = ZFGetTime();
  ZCMaterialUsageTable* table = new ZCMaterialUsageTable();
  // Unlike the full caching pass, this one does not clear the table after loading it. The scan
  // then adds what is live now, and needs ZFInstallMaterialUsageScan to have set the hook.
  table->Load();
  table->ScanLoadedObjects();
  table->Save();
  delete table;
  ZFPrintf(gTextWriter, u"ZFCacheShaderUsageForContainer took %.2f seconds of your save, sorry!", ZFGetTime() - start);
}

void ZFCacheShaderUsage(const ZUString& inPlatformOptions)
{
  ZUString platform;
  // The whole option text is upper-cased, so the key and the names compared below must be in
  // capitals: "platform=ps3" is read as "PLATFORM=PS3" and gives "PS3". Without the key the string
  // stays empty and PC is taken.
  inPlatformOptions.ToUpper().GetValueForKey(platform, u"PLATFORM", 1);
  if (platform.GetStringLength() == 0)
    platform = ZUString(u"PC");
  // The flag stays set after the pass, so a second PS3 pass does not build the container list
  // again.
  if (platform == u"PS3" && !gIsCachingForPS3)
  {
    gIsCachingForPS3 = 1;
    // The container list was made before the flag: make it again with the PS3 materials.
    if (gFileManager)
      gFileManager->BuildContainerFileTable(false);
  }

  ZCMaterialUsageTable* table = new ZCMaterialUsageTable();
  // Raised for the whole loop and lowered before the save. The loop skips entries with continue; a
  // return from inside it would leave the flag at 1 and leak the table.
  gIsCachingMaterialUsage = 1;
  // Starts empty, so the saved table holds only usage found during this pass.
  table->mUsageTable.Clear();
  ZFPrintf(gTextWriter, u"caching vda usage for materials!!");
  if (gFileManager)
  {
    // Loading can name more containers; the pass walks the list as it stood.
    const ZUMap<ZUID, ZUString> entries = gFileManager->mContainerFileTable;
    for (const ZUMapPair<ZUID, ZUString>& entry : entries)
    {
      if (!ZFIsTakenByUsageCaching(entry.mValue))
        continue;
      const ZUString name = entry.mKey.ToString();
      // A container that already exists is reused and not created a second time. It still goes
      // through the load, scan and unload below like the others.
      ZOContainer* container = ZFFindContainer(name.GetCString());
      if (container)
        ZFPrintf(gTextWriter, u"Using previously loaded container '%ls'", name.GetCString());
      else
        container = ZFCreateContainerAtPath(name.GetCString(), nullptr, nullptr);
      ZFPrintf(gTextWriter, u"Force loading container '%ls'", name.GetCString());
      if (!container)
        continue;
      // The scan sees live objects only, so it must run between Load and Unload. Collecting after
      // each container keeps the unloaded objects from piling up over the pass.
      container->Load();
      table->ScanLoadedObjects();
      container->Unload();
      ZFCollectGarbage();
    }
  }
  gIsCachingMaterialUsage = 0;
  // The only save of the pass: if it is interrupted during the loop, no usage found so far is
  // written.
  table->Save();
  ZFPrintf(gTextWriter, u"MATERIAL VDA UPDATING SUCCESSFUL!");
  delete table;
}
