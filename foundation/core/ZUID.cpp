#include "foundation/core/ZUID.h"

#include "foundation/core/CRC.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"

#include <cstdint>

// The bucket array starts at 8192 heads and doubles whenever there are more names than heads.
static const int32 kStartIDBucketBits = 13;
static const int32 kNoEntry = -1;
// Entries live in blocks that never move: bucket chains and the name pointers handed out by
// GetName stay valid however far the table grows. The first block is the reserved table.
static const int32 kIDEntriesPerBlockShift = 15;
static const int32 kIDEntriesPerBlock = 1 << kIDEntriesPerBlockShift;  // 32768

ZSTATIC_INIT(ESIO_NullID) ZUID ZUID::sNullID;

static int32* sIDBuckets = nullptr;
static int32 sIDBucketBits = 0;
// The CRC of each name, by name index, so that growing the buckets need not hash every name
// again. Plain static storage (no constructor): names are made during static initialisation.
static uint32* sIDEntryCRCs = nullptr;
static int32 sIDEntryCRCCapacity = 0;

namespace
{
// The entry storage; its blocks are released at process exit, as the names may be read until
// then.
struct ZUIDEntryTable
{
  ZUIDEntry** mBlocks = nullptr;
  int32 mBlockCount = 0;
  int32 mCount = 0;

  ~ZUIDEntryTable()
  {
    for (int32 i = 0; i < mBlockCount; ++i)
    {
      ZFFree(mBlocks[i]);
    }
    ZFFree(mBlocks);
  }

  ZUIDEntry& operator[](int32 inIndex)
  {
    return mBlocks[inIndex >> kIDEntriesPerBlockShift][inIndex & (kIDEntriesPerBlock - 1)];
  }

  // Makes room for entries up to inIndex; new entries are zero-filled.
  void GrowTo(int32 inIndex)
  {
    const int32 neededBlocks = (inIndex >> kIDEntriesPerBlockShift) + 1;
    if (neededBlocks > mBlockCount)
    {
      ZUIDEntry** blocks = static_cast<ZUIDEntry**>(ZFAlloc(int32(sizeof(ZUIDEntry*)) * neededBlocks, 8));
      for (int32 i = 0; i < mBlockCount; ++i)
      {
        blocks[i] = mBlocks[i];
      }
      for (int32 i = mBlockCount; i < neededBlocks; ++i)
      {
        blocks[i] = static_cast<ZUIDEntry*>(ZFAlloc(int32(sizeof(ZUIDEntry)) * kIDEntriesPerBlock, 8));
      }
      ZFFree(mBlocks);
      mBlocks = blocks;
      mBlockCount = neededBlocks;
    }
    for (int32 i = mCount; i <= inIndex; ++i)
    {
      ZFMemZero(&(*this)[i], sizeof(ZUIDEntry));
    }
    mCount = inIndex + 1;
  }
};

// Ranked: it outlives every unranked global, whose destructors may still read names.
ZSTATIC_INIT(ESIO_NameTable) ZUIDEntryTable sIDEntries;

int32 BucketOf(uint32 inCRC)
{
  return int32(((inCRC >> 3) ^ (inCRC >> 19)) & ((1u << sIDBucketBits) - 1));
}

void AllocateBuckets(int32 inBits)
{
  sIDBuckets = static_cast<int32*>(ZFAlloc(int32(sizeof(int32)) << inBits, 8));
  sIDBucketBits = inBits;
  for (int32 i = 0; i < (1 << inBits); ++i)
  {
    sIDBuckets[i] = kNoEntry;
  }
}

// Twice the heads, every name chained again by the CRC its lookup computed.
void GrowBuckets()
{
  ZFFree(sIDBuckets);
  AllocateBuckets(sIDBucketBits + 1);
  for (int32 i = 0; i < sIDEntries.mCount; ++i)
  {
    ZUIDEntry& entry = sIDEntries[i];
    if (entry.mIndex != i)
    {
      continue;  // a zero-filled gap below a forced index
    }
    const int32 bucket = BucketOf(sIDEntryCRCs[i]);
    entry.mNextInBucket = sIDBuckets[bucket];
    sIDBuckets[bucket] = i;
  }
}

// The number after the name's highest. Numbers come from files and peers, so the highest may
// already be the largest int32: then there is no fresh number that could not equal an existing
// instance, and the request is refused (false, number 0) with a log line.
bool TakeFreshNumber(ZUIDEntry& ioEntry, int32& outNumber)
{
  if (ioEntry.mHighestNumber == INT32_MAX)
  {
    ZFPrintf(gTextWriter, u"Identifier %ls has no fresh instance number left", ioEntry.mName);
    outNumber = 0;
    return false;
  }
  // A name first met with a negative number ("no number") starts its fresh numbers at 1.
  outNumber = ioEntry.mHighestNumber < 0 ? 1 : ioEntry.mHighestNumber + 1;
  ioEntry.mHighestNumber = outNumber;
  return true;
}

// The one lookup behind the text constructor. inForcedIndex >= 0 places a new name there
// (only "NullID" into the empty table).
void LookUp(const ZChar* inText, int32 inMode, int32 inForcedIndex, int32& outIndex, int32& outNumber)
{
  // One pass: hash the low bytes (of at most the stored length), find the split. Only the
  // units 0 and '_' end the name: testing the low byte alone would split at units such as
  // U+015F or U+4E00, so that two names became one and a name's text did not read back.
  uint32 crc = 0xFFFFFFFFu;
  int32 scanned = 0;
  const ZChar* p = inText;
  while (*p != 0 && *p != u'_')
  {
    if (scanned < ZUID_MAX_NAME_LENGTH)
    {
      crc = ZFUpdateCRC(crc, uint8(*p));
    }
    ++scanned;
    ++p;
  }
  crc = ~crc;

  const int32 number = *p == u'_' ? ZFStrToInt(p + 1) : 0;
  int32 nameLength = scanned;
  if (nameLength > ZUID_MAX_NAME_LENGTH)
  {
    nameLength = ZUID_MAX_NAME_LENGTH;
  }

  int32 bucket = BucketOf(crc);
  for (int32 i = sIDBuckets[bucket]; i != kNoEntry; i = sIDEntries[i].mNextInBucket)
  {
    ZUIDEntry& entry = sIDEntries[i];
    if (entry.mName[nameLength] != 0 ||
        !ZFIsMemEqual(entry.mName, inText, sizeof(ZChar) * size_t(nameLength)))
    {
      continue;
    }
    if (inMode == 2)
    {
      outIndex = TakeFreshNumber(entry, outNumber) ? i : -1;
      return;
    }
    if (number > entry.mHighestNumber)
    {
      entry.mHighestNumber = number;
    }
    outIndex = i;
    outNumber = number;
    return;
  }

  if (inMode < 1)
  {
    outIndex = -1;
    outNumber = number;
    return;
  }

  if (sIDEntries.mCount >= (1 << sIDBucketBits))
  {
    GrowBuckets();
    bucket = BucketOf(crc);
  }
  const int32 index = inForcedIndex >= 0 ? inForcedIndex : sIDEntries.mCount;
  if (index >= sIDEntries.mCount)
  {
    sIDEntries.GrowTo(index);
  }
  if (index >= sIDEntryCRCCapacity)
  {
    const int32 capacity = index * 2 + 1024;
    sIDEntryCRCs = static_cast<uint32*>(ZFRealloc(sIDEntryCRCs, capacity * int32(sizeof(uint32)), 8));
    sIDEntryCRCCapacity = capacity;
  }
  sIDEntryCRCs[index] = crc;
  ZUIDEntry& entry = sIDEntries[index];
  ZFMemCopy(entry.mName, inText, sizeof(ZChar) * size_t(nameLength));
  entry.mName[nameLength] = 0;
  entry.mIndex = index;
  entry.mHighestNumber = number;
  entry.mNextInBucket = sIDBuckets[bucket];
  sIDBuckets[bucket] = index;
  outIndex = index;
  outNumber = number;
}

ZUIDEntry& EntryOf(int32 inNameIndex)
{
  ZFAssert(inNameIndex >= 0 && inNameIndex < sIDEntries.mCount);
  return sIDEntries[inNameIndex];
}
}  // namespace

void ZFInitIDTable()
{
  // A table started again begins with the starting number of heads.
  ZFFree(sIDBuckets);
  AllocateBuckets(kStartIDBucketBits);
  sIDEntries.mCount = 0;
  LookUp(u"NullID", 1, 0, ZUID::sNullID.mNameIndex, ZUID::sNullID.mNumber);
}

void ZFShutdownIDTable()
{
  ZFFree(sIDBuckets);
  sIDBuckets = nullptr;
  sIDBucketBits = 0;
}

ZUID::ZUID(const ZChar* inText, int32 inMode)
{
  LookUp(inText, inMode, -1, mNameIndex, mNumber);
}

ZUID::ZUID(const ZUID& inBase, int32 /*inIgnored*/) : mNameIndex(inBase.mNameIndex)
{
  if (!TakeFreshNumber(EntryOf(mNameIndex), mNumber))
  {
    mNameIndex = -1;
  }
}

void ZUID::SetNumber(int32 inNumber)
{
  mNumber = inNumber;
  ZUIDEntry& entry = EntryOf(mNameIndex);
  if (inNumber > entry.mHighestNumber)
  {
    entry.mHighestNumber = inNumber;
  }
}

const ZChar* ZUID::GetName() const
{
  return EntryOf(mNameIndex).mName;
}

const ZChar* ZUID::GetName(int32 inNameIndex)
{
  return EntryOf(inNameIndex).mName;
}

ZUString ZUID::ToString() const
{
  if (mNumber <= 0)
  {
    return ZUString(GetName());
  }
  return ZUString::Format(u"%ls%c%d", GetName(), 95, mNumber);
}

uint32 ZUID::GetHash() const
{
  const uint8 bytes[2] = {uint8(mNumber), uint8(mNumber >> 8)};
  return ZFGetCRC(bytes, 2, uint32(mNameIndex));
}

int32 ZUID::Compare(const ZUID& inA, const ZUID& inB)
{
  if (inA.mNameIndex != inB.mNameIndex)
  {
    return ZFStrCmp(inA.GetName(), inB.GetName());
  }
  if (inA.mNumber > inB.mNumber)
  {
    return -1;
  }
  return inA.mNumber == inB.mNumber ? 0 : 1;
}
