// The material usage table and its file.
//
// File "MaterialUsageTable.txt" (configuration folder): plain text, one line per pair, written
// "%ls %d\r\n": the material's full path, one blank, its usage flags in decimal, in table order.
// One byte per character unless a path holds a character above 255; then UTF-16LE after the mark
// FF FE (the string file routines of the foundation). Reading takes two blank-separated words at
// a time and stops at the first missing word; flags are read as a decimal integer ("12abc" is
// 12, "x" is 0). Reading never goes past the text's end, and the text itself is bounded by the
// foundation's text-file limit.
#include "engine/render/MaterialUsage.h"

#include "engine/render/Materials.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PlatformFileManager.h"

ZREFL_DEFINE_RECORD(ZCMaterialUsagePair, ZCMATERIALUSAGEPAIR_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMaterialUsageTable, ZCMATERIALUSAGETABLE_MEMBERS)

void (*gMaterialUsageScanHook)(ZCMaterialUsageTable* ioTable) = nullptr;
ZCMaterialUsageTable* gShaderBuildUsageTable = nullptr;

int ZFCompareMaterialUsagePaths(const ZUString& inA, const ZUString& inB)
{
  // GetCString gives "" for a string without text; ZChar is unsigned, so a unit above 0x7FFF
  // sorts after every ASCII one, and the terminator puts a prefix first.
  const ZChar* a = inA.GetCString();
  const ZChar* b = inB.GetCString();
  while (*a && *a == *b)
  {
    ++a;
    ++b;
  }
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

ZUString ZFGetMaterialUsageTableFileName()
{
  const ZUString folder = gFileManager ? gFileManager->GetPlatformConfigFolder() : ZUString(u"");
  return ZUString::Format(u"%ls\\MaterialUsageTable.txt", folder.GetCString());
}

namespace
{
int ComparePairs(const void* inA, const void* inB)
{
  return ZFCompareMaterialUsagePaths(static_cast<const ZCMaterialUsagePair*>(inA)->mIDString,
                                     static_cast<const ZCMaterialUsagePair*>(inB)->mIDString);
}

// A path the file cannot carry as one word: it would read back as other pairs.
bool IsWritablePath(const ZUString& inPath)
{
  if (inPath.GetStringLength() == 0)
    return false;
  for (const ZChar* c = inPath.GetCString(); *c; ++c)
    if (ZFIsWhitespace(*c))
      return false;
  return true;
}

// Binary search as the table has always run it: low 0, high count - 1, middle (low + high) / 2.
// outMiddle is the last middle examined; the result is that entry's order against the key
// (0: found).
int Search(const ZUArray<ZCMaterialUsagePair>& inTable, const ZUString& inKey, int32& outMiddle)
{
  int32 low = 0;
  int32 high = inTable.GetLength() - 1;
  int order = 1;
  outMiddle = 0;
  while (low <= high)
  {
    outMiddle = (low + high) / 2;
    order = ZFCompareMaterialUsagePaths(inTable[outMiddle].mIDString, inKey);
    if (order > 0)
      high = outMiddle - 1;
    else if (order < 0)
      low = outMiddle + 1;
    else
      break;
  }
  return order;
}
}  // namespace

void ZCMaterialUsageTable::LoadFromText(const ZUString& inText)
{
  const ZChar* cursor = inText.GetCString();
  ZUString path;
  ZUString flags;
  for (;;)
  {
    ZFGetNextWord(path, cursor);
    ZFGetNextWord(flags, cursor);
    if (path.GetStringLength() == 0 || flags.GetStringLength() == 0)
      break;
    mUsageTable.Append(ZCMaterialUsagePair(path, ZFStrToInt(flags.GetCString())));
  }
  // A file written out of order (by hand, or by an older tool) would defeat the binary search
  // and let AddUsage add a second pair for a path: sort, then merge equal paths.
  mUsageTable.Sort(ComparePairs);
  int32 kept = 0;
  for (int32 i = 0; i < mUsageTable.GetLength(); ++i)
  {
    if (kept > 0 && ZFCompareMaterialUsagePaths(mUsageTable[kept - 1].mIDString, mUsageTable[i].mIDString) == 0)
    {
      mUsageTable[kept - 1].mVDAUsageFlags |= mUsageTable[i].mVDAUsageFlags;
      continue;
    }
    if (kept != i)
    {
      mUsageTable[kept].mIDString = mUsageTable[i].mIDString;
      mUsageTable[kept].mVDAUsageFlags = mUsageTable[i].mVDAUsageFlags;
    }
    ++kept;
  }
  if (kept < mUsageTable.GetLength())
    mUsageTable.RemoveAt(kept, mUsageTable.GetLength() - kept);
}

void ZCMaterialUsageTable::Load()
{
  ZUString text;
  text.LoadFromFile(ZFGetMaterialUsageTableFileName().GetCString());
  LoadFromText(text);
}

ZUString ZCMaterialUsageTable::SaveToText()
{
  mUsageTable.Sort(ComparePairs);
  // Gathered in an array, which grows by doubling: a string reallocates on every append, which
  // made a table of thousands of pairs quadratic to write.
  ZUArray<ZChar> text;
  for (const ZCMaterialUsagePair& pair : mUsageTable)
  {
    if (!IsWritablePath(pair.mIDString))
    {
      ZFPrintf(gTextWriter, u"MaterialUsageTable: leaving out '%ls', which a blank would split", pair.mIDString.GetCString());
      continue;
    }
    // The path is appended whole: a formatted line stops at 8192 characters.
    text.AppendItems(pair.mIDString.GetCString(), pair.mIDString.GetStringLength());
    const ZUString flags = ZUString::Format(u" %d\r\n", pair.mVDAUsageFlags);
    text.AppendItems(flags.GetCString(), flags.GetStringLength());
  }
  return ZUString(text.IsEmpty() ? u"" : text.GetBasePtr(), text.GetLength());
}

bool ZCMaterialUsageTable::Save()
{
  const ZUString text = SaveToText();
  return text.SaveToFile(ZFGetMaterialUsageTableFileName().GetCString(), 0);
}

void ZCMaterialUsageTable::AddUsage(const ZUString& inPath, int32 inFlags)
{
  if (mUsageTable.IsEmpty())
  {
    mUsageTable.Append(ZCMaterialUsagePair(inPath, inFlags));
    return;
  }
  int32 middle = 0;
  const int order = Search(mUsageTable, inPath, middle);
  if (order == 0)
    mUsageTable[middle].mVDAUsageFlags |= inFlags;
  else
    mUsageTable.InsertAt(order > 0 ? middle : middle + 1, ZCMaterialUsagePair(inPath, inFlags));
}

void ZCMaterialUsageTable::AddUsage(const ZOObject* inMaterial, int32 inFlags)
{
  AddUsage(ZOObject::GetFullPath(inMaterial), inFlags);
}

int32 ZCMaterialUsageTable::GetUsage(const ZUString& inPath) const
{
  int32 middle = 0;
  return !mUsageTable.IsEmpty() && Search(mUsageTable, inPath, middle) == 0 ? mUsageTable[middle].mVDAUsageFlags : 0;
}

int32 ZCMaterialUsageTable::GetUsage(const ZOObject* inMaterial) const
{
  return GetUsage(ZOObject::GetFullPath(inMaterial));
}

void ZCMaterialUsageTable::ScanLoadedObjects()
{
  if (gMaterialUsageScanHook)
    gMaterialUsageScanHook(this);
}

int32 ZFGetShaderBuildUsage(const ZOMaterial* inMaterial)
{
  return gShaderBuildUsageTable ? gShaderBuildUsageTable->GetUsage(inMaterial) : 0;
}
