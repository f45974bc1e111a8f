// The material usage cache: for every material (by full path), the set of vertex layouts
// (vdaTypes) it has been seen drawn with, so the shader build makes only the permutations that
// are needed. The table lives in "MaterialUsageTable.txt" in the configuration folder (its format
// is described in MaterialUsage.cpp). What fills it (the scan of live meshes, donks, particle
// units and UI elements, and the caching passes) stands on the world floor and reaches the
// table's scan through gMaterialUsageScanHook.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

class ZOObject;
class ZOMaterial;

// Usage bits the scan sets: bit n for vdaType n.
enum EMaterialUsage
{
  EMU_RigidMesh = 0x1,
  EMU_Sprite = 0x2,
  EMU_SkinnedMesh = 0x8,
  EMU_ShaftParticle = 0x40,
  EMU_FilmStripParticle = 0x80,
};

#define ZCMATERIALUSAGEPAIR_MEMBERS(X)                      \
  X(Member, ZUString, mIDString, ZREFL_PRIM(String), 0x0)   \
  X(Member, int32, mVDAUsageFlags, ZREFL_PRIM(Int), 0x0)

struct ZCMaterialUsagePair
{
  ZREFL_DECLARE_MEMBERS(ZCMATERIALUSAGEPAIR_MEMBERS)
  ZCMaterialUsagePair() : mVDAUsageFlags(0) {}
  ZCMaterialUsagePair(const ZUString& inID, int32 inFlags) : mIDString(inID), mVDAUsageFlags(inFlags) {}
  ZREFL_REFLECTED_RECORD(ZCMaterialUsagePair)
};

// The table and its operations are one type: mUsageTable is kept in ascending order of
// mIDString (16-bit units compared unsigned; a prefix sorts first).
#define ZCMATERIALUSAGETABLE_MEMBERS(X) \
  X(Member, ZUArray<ZCMaterialUsagePair>, mUsageTable, ZREFL_RECORD(ZCMaterialUsagePair), 0x0)

struct ZCMaterialUsageTable
{
  ZREFL_DECLARE_MEMBERS(ZCMATERIALUSAGETABLE_MEMBERS)

  // Reads the configuration folder's file into the (empty) table; a missing file is an empty
  // table. The pairs are sorted and equal paths merged, so lookups hold whatever order the file
  // was written in.
  void Load();
  // Reads pairs from a text as Load reads the file's.
  void LoadFromText(const ZUString& inText);
  // Sorts the table and writes the file. False when the file could not be written.
  bool Save();
  // The file's text for the table as it stands (sorted first).
  ZUString SaveToText();

  // ORs inFlags into the material's pair (keyed by its full path), inserting one in order.
  void AddUsage(const ZOObject* inMaterial, int32 inFlags);
  void AddUsage(const ZUString& inPath, int32 inFlags);
  // The material's flags; 0 without a pair.
  int32 GetUsage(const ZOObject* inMaterial) const;
  int32 GetUsage(const ZUString& inPath) const;

  // Adds the usage of every live object (through gMaterialUsageScanHook; nothing without it).
  void ScanLoadedObjects();

  ZREFL_REFLECTED_RECORD(ZCMaterialUsageTable)
};
using ZUMaterialUsageTable = ZCMaterialUsageTable;

// The usage order: negative, 0 or positive.
int ZFCompareMaterialUsagePaths(const ZUString& inA, const ZUString& inB);
// "%ls\MaterialUsageTable.txt" in the file manager's configuration folder.
ZUString ZFGetMaterialUsageTableFileName();

// The world floor's scan of live objects (set at start-up).
extern void (*gMaterialUsageScanHook)(ZCMaterialUsageTable* ioTable);
// The shader build's table: set only while "buildshaders" runs; the per-material build reads it.
extern ZCMaterialUsageTable* gShaderBuildUsageTable;
// The shader build's usage of a material: its flags in gShaderBuildUsageTable, 0 without one.
int32 ZFGetShaderBuildUsage(const ZOMaterial* inMaterial);
