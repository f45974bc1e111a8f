// Memory usage report and stream-buffer report.
#include "foundation/core/MemoryUsageReport.h"

#include "foundation/core/Array.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"

namespace
{
// Classes above this many bytes get a line of their own.
const int32 kUnlistedLimit = 2048;
// What each open input stream's read buffer is counted as; not measured.
const int32 kStreamBufferBytes = 524288;

int32 ObjectSize(ZOObject* inObject)
{
  return static_cast<int32>(inObject->mClass->CalcMemoryUsage(inObject));
}

// Largest first; an entry goes after those with an equal total.
int32 CompareTotals(const ZUClassMemoryUsage& inNew, const ZUClassMemoryUsage& inExisting)
{
  return inNew.mTotalBytes > inExisting.mTotalBytes ? -1 : 1;
}
}  // namespace

// Runs in stages: the target picks a filter, one walk over the objects adds each size to its
// class's entry, the entries are sorted by total, and the printing loop splits them into listed
// and unlisted classes. An object that is neither a container nor a class takes a short path that
// prints its own size and returns before the walk.
void ZFDumpMemoryUsage(ZOObject* inTarget)
{
  ZFPrintf(gTextWriter,
           u"Note that Dump Memory Usage only dumps serializable- it can't read through Pointer "
           u"Mirrors so you're on your own tracking that stuff");
  ZFPrintf(gTextWriter, u"Also, we only list things that take up more than 1KB");

  ZOObject* container = nullptr;
  ZOClass* baseClass = nullptr;
  // At most one of container and baseClass gets set. With a null target both stay null, so neither
  // filter below rejects anything.
  if (inTarget && inTarget->IsOfClass(ZOContainer::sClass))
  {
    container = inTarget;
    ZFPrintf(gTextWriter, u"Dumping current Main Memory Usage for loaded objects in %ls",
             inTarget->GetName().GetCString());
  }
  else if (inTarget && inTarget->IsOfClass(ZOClass::sClass))
  {
    baseClass = static_cast<ZOClass*>(inTarget);
    ZFPrintf(gTextWriter, u"Dumping current Main Memory Usage for loaded objects of base class %ls",
             inTarget->GetName().GetCString());
  }
  else if (inTarget)
  {
    // The format takes an 8-bit text: the path goes through the platform's code page.
    const ZUString path = inTarget->GetFullPath();
    ZUArray<char> narrow;
    narrow.InsertZeroed(0, path.GetStringLength() + 2);
    ZFWideToNarrow(path.GetCString(), narrow.GetBasePtr(), narrow.GetLength());
    // Integer division rounds down: an object of 1500 bytes prints as 1KB and one of 1000 bytes as
    // 0KB.
    ZFPrintf(gTextWriter, u"Sife of %s is %dKB", narrow.GetBasePtr(), ObjectSize(inTarget) / 1024);
    return;
  }
  else
  {
    ZFPrintf(gTextWriter, u"Dumping current Main Memory Usage for all loaded objects");
  }

  ZUArray<ZUClassMemoryUsage> byClass;
  for (ZUObjectIterator<ZOObject> it(ZOObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZOObject* object = it.GetCurrent();
    if (container && !object->IsInContainerTree(container))
      continue;
    if (baseClass && !object->IsOfClass(baseClass))
      continue;
    // Entries are keyed by the object's exact class, so a subclass gets its own entry even when
    // the report was asked for its base class. When the search finds nothing, entry equals the
    // length, which is the index the appended record then takes, so the additions below work in
    // both cases.
    int32 entry = 0;
    while (entry < byClass.GetLength() && byClass[entry].mClass != object->mClass)
      ++entry;
    if (entry == byClass.GetLength())
      byClass.Append(ZUClassMemoryUsage{object->mClass, object->mClass->GetName(), 0, 0});
    byClass[entry].mTotalBytes += ObjectSize(object);
    byClass[entry].mObjectCount += 1;
  }

  // Sorting waits until the walk is over, because the totals that decide the order keep changing
  // until then.
  ZUArray<ZUClassMemoryUsage> sorted;
  for (int32 i = 0; i < byClass.GetLength(); ++i)
    sorted.InsertSorted(byClass[i], CompareTotals);

  int32 unlistedCount = 0;
  int32 unlistedBytes = 0;
  int32 totalCount = 0;
  int32 totalBytes = 0;
  for (int32 i = 0; i < sorted.GetLength(); ++i)
  {
    const ZUClassMemoryUsage& entry = sorted[i];
    // The limit applies to the class total, not to single objects: 100 objects of 20 bytes total
    // 2000 and go unlisted, as does a total of exactly 2048, while 2049 gets its own line.
    if (entry.mTotalBytes > kUnlistedLimit)
    {
      ZFPrintf(gTextWriter, u"%d 0bjects of class %ls take a total of %dKB", entry.mObjectCount,
               entry.mName.GetCString(), entry.mTotalBytes / 1024);
    }
    else
    {
      unlistedCount += entry.mObjectCount;
      unlistedBytes += entry.mTotalBytes;
    }
    totalCount += entry.mObjectCount;
    totalBytes += entry.mTotalBytes;
  }
  // Tests bytes rather than the count, so classes whose objects all measured 0 bytes print no line
  // here but still count in the closing total.
  if (unlistedBytes != 0)
  {
    ZFPrintf(gTextWriter,
             u"%d Objects of unlisted classes individually taking up less than 2 KB take a total of %dKB",
             unlistedCount, unlistedBytes / 1024);
  }
  // Divides the byte sum once, so it can exceed the sum of the printed lines: two classes of 3000
  // bytes show 2KB each, but 6000 bytes show 5KB.
  ZFPrintf(gTextWriter, u"This gives a total of %d objects taking up %dKB", totalCount, totalBytes / 1024);
}

void ZFDumpStreamBufferSize()
{
  int32 count = 0;
  int32 bytes = 0;
  for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZUStream* stream = it.GetCurrent()->mStream;
    if (!stream || !stream->IsInput())
      continue;
    // Every input stream is counted, but only a file stream with an allocated buffer adds bytes,
    // so the count can be higher than the size suggests.
    ++count;
    ZUFileInputStream* fileStream = dynamic_cast<ZUFileInputStream*>(stream);
    if (fileStream && fileStream->mBuffer)
      bytes += kStreamBufferBytes;
  }
  // The second size is one eighth of the first: two buffers make 1048576 bytes, printed as 1024 KB
  // and 128KB.
  ZFPrintf(
      gTextWriter,
      u"%d open Input stream buffers are using %d KB ( or actually if you're checkin on the pc then the ps3 "
      u"will use only %dKB )",
      count, bytes / 1024, bytes / 8192);
}

void ZFConsoleDumpMemoryUsage(const ZChar* inArguments)
{
  // Null arguments become empty text, which yields an empty word and so the full report.
  const ZChar* cursor = inArguments ? inArguments : u"";
  ZUString word;
  ZFGetNextWord(word, cursor);
  if (word.GetStringLength() == 0)
  {
    ZFDumpMemoryUsage(nullptr);
    return;
  }
  ZOObject* target = ZFFindObject(word.GetCString());
  // A failed lookup has to stop here, since passing null on would report every object instead.
  if (!target)
  {
    ZFPrintf(gTextWriter, u"Unable to find object %ls", word.GetCString());
    return;
  }
  ZFDumpMemoryUsage(target);
}
