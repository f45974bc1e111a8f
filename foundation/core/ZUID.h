// Identifiers: a name from the process-wide name table plus an instance number.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUString;

// Longest name the table stores; longer names are cut to this before hashing and comparing.
static const int32 ZUID_MAX_NAME_LENGTH = 63;

// One name of the table. Chains link by index, so entries may live anywhere and never need
// their links rewritten when the table grows.
struct ZUIDEntry
{
  ZChar mName[ZUID_MAX_NAME_LENGTH + 1];
  int32 mIndex;
  int32 mHighestNumber;  // highest instance number met or handed out for this name
  int32 mNextInBucket;   // index of the next entry of the same bucket, -1 at the end
};

class ZUID
{
public:
  // {0, 0}: "NullID".
  ZUID() : mNameIndex(0), mNumber(0) {}

  // The text is split at its first '_' into name and number; the hash covers the low byte of
  // each unit of the name. Modes (find or add unless told): 0 find only (index -1 when the name is absent; nothing is
  // added), 1 find or add, 2 add with a fresh number (a brand-new name keeps the number the
  // text carried). A fresh number that does not exist (the highest is already INT32_MAX) is
  // refused with a log line: index -1.
  explicit ZUID(const ZChar* inText, int32 inMode = 1);

  // A new instance of the base's name: the name's highest number plus one (1 when the highest
  // is below 0); index -1 with a log line when no number is left.
  ZUID(const ZUID& inBase, int32 inIgnored);

  ZUID(const ZUID&) = default;
  ZUID& operator=(const ZUID&) = default;

  // Sets the number and raises the name's highest number to it.
  void SetNumber(int32 inNumber);

  // The name without the number; valid for the life of the process.
  const ZChar* GetName() const;
  static const ZChar* GetName(int32 inNameIndex);

  // The name alone when the number is 0 or less, else name "_" number.
  ZUString ToString() const;

  bool operator==(const ZUID& inOther) const
  {
    return mNameIndex == inOther.mNameIndex && mNumber == inOther.mNumber;
  }
  bool operator!=(const ZUID& inOther) const { return !(*this == inOther); }

  // CRC-32 of the number's two low bytes seeded with the name index; tables use its low 13 bits.
  uint32 GetHash() const;

  // Names in code-unit order; for the same name the higher number sorts first.
  static int32 Compare(const ZUID& inA, const ZUID& inB);

  static ZUID sNullID;

  int32 mNameIndex;  // -1: looked up in find-only mode and absent
  int32 mNumber;     // 0 or less: no number
};

// Builds the empty table with "NullID" at index 0. Needs the CRC table. Calling it again
// starts a fresh table (every identifier made before then becomes meaningless).
void ZFInitIDTable();

// Frees the buckets. The names stay readable until process exit.
void ZFShutdownIDTable();
