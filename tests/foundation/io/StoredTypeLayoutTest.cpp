// Types read from a container must hold their members: a class whose member (or a nested
// record, or a collector place) reaches past its size is refused before any object of it is
// made, the stream is marked corrupt, and the class leaves the lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/io/StreamFormat.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"

namespace
{
// A data-only class: the object header, two ints, a two-float record at the very end, and a
// member never stored (whose layout the cases change without touching what is written).
struct ZTStoredTypes
{
  ZOContainer* mBox = nullptr;
  ZORecord* mPart = nullptr;
  ZOClass* mHolder = nullptr;
  ZOObject* mThing = nullptr;
  // Size of ZOObject, and so the offset where the holder's own members begin.
  uint32 mHeader = 0;
};

// Builds the sound layout: counted from mHeader, mValues takes bytes 0 to 7, mPart 8 to 15 and
// mSpare 12 to 15, which makes the size mHeader + 16. mSpare shares its bytes with mPart's
// mWeight; the stored data do not suffer, as mSpare is not stored.
ZTStoredTypes ZTMakeStoredTypes()
{
  ZTStoredTypes t;
  t.mBox = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"LayoutBox"), nullptr, nullptr, nullptr, 0));
  t.mPart = ZFCreateRecordType(ZTUniqueID(u"LayoutPart"), nullptr, t.mBox, 0);
  ZFAddMemberVar(t.mPart, 0, u"mSpeed", ZREFL_PRIM(Float), 0, 1, ZReflMemberOptions());
  ZFAddMemberVar(t.mPart, 4, u"mWeight", ZREFL_PRIM(Float), 0, 1, ZReflMemberOptions());
  // The record needs its size, 8 bytes for two floats, before the holder that embeds it is laid
  // out.
  t.mPart->CalcSize();
  t.mHeader = ZOObject::sClass->mSize;
  t.mHolder = ZFCreateClassType(ZTUniqueID(u"LayoutHolder"), ZOObject::sClass, t.mBox, 0);
  ZFAddMemberVar(t.mHolder, t.mHeader, u"mValues", ZREFL_PRIM(Int), 0, 2, ZReflMemberOptions());
  ZFAddMemberVar(t.mHolder, t.mHeader + 8, u"mPart", t.mPart, 0, 1, ZReflMemberOptions());
  ZFAddMemberVar(t.mHolder, t.mHeader + 12, u"mSpare", ZREFL_PRIM(Int), 0x1, 1, ZReflMemberOptions());
  t.mHolder->CalcSize();
  t.mHolder->BuildGarbageCollectionOffsets();
  EXPECT_EQ(t.mHolder->mSize, t.mHeader + 16);
  t.mThing = ZFCreateObject(t.mHolder, ZUID(u"Thing_1", 1), t.mBox, ZO_NO_TEMPLATE, nullptr, 0);
  // No C++ struct describes the holder, so its values are reached by offset from the object's
  // address.
  int32* values = reinterpret_cast<int32*>(reinterpret_cast<uint8*>(t.mThing) + t.mHeader);
  values[0] = 11;
  values[1] = 22;
  return t;
}

// Index 2 depends on the order of the ZFAddMemberVar calls for the holder: mValues, mPart, mSpare.
ZCMemberVar& ZTSpare(ZTStoredTypes& t)
{
  return t.mHolder->mMemberVars[2];
}

class StoredTypeLayoutTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterTestTypesOnce(); }
  ZTStreamFiles mFiles;
};

struct ZTLayoutCase
{
  const char* mName;
  // Changes the live type objects after they are built and before they are written, so the damage
  // ends up in the file.
  void (*mTamper)(ZTStoredTypes& ioTypes);
  bool mLoads;
};

TEST_F(StoredTypeLayoutTest, TypesWhoseMembersDoNotFitAreRefusedBeforeAnyObject)
{
  const ZTLayoutCase cases[] = {
      {"sound, the last member ending at the size", [](ZTStoredTypes&) {}, true},
      {"sound, a fixed array up to the size",
       [](ZTStoredTypes& t)
       {
         // Two ints from offset 8 end at 16, exactly the size, which is still allowed.
         ZTSpare(t).mOffset = t.mHeader + 8;
         ZTSpare(t).mArrayCount = 2;
       },
       true},
      {"offset past the end", [](ZTStoredTypes& t) { ZTSpare(t).mOffset = t.mHolder->mSize; }, false},
      {"array count past the end", [](ZTStoredTypes& t) { ZTSpare(t).mArrayCount = 2; }, false},
      {"negative array count", [](ZTStoredTypes& t) { ZTSpare(t).mArrayCount = -1; }, false},
      {"a nested record that grew", [](ZTStoredTypes& t) { t.mPart->mSize = 16; }, false},
      // 0xfffffffc + 8 wraps to 4 in 32-bit arithmetic.
      {"an offset that overflows 32 bits",
       [](ZTStoredTypes& t)
       {
         ZTSpare(t).mOffset = 0xfffffffcu;
         ZTSpare(t).mArrayCount = 2;
       },
       false},
      {"a huge array count",
       [](ZTStoredTypes& t)
       {
         // 0x40000001 ints of 4 bytes make 0x100000004, which wraps to 4 in 32 bits and would seem
         // to fit.
         ZTSpare(t).mOffset = 0;
         ZTSpare(t).mArrayCount = 0x40000001;
       },
       false},
      {"smaller than its parent", [](ZTStoredTypes& t) { t.mHolder->mSize = t.mHeader - 8; }, false},
      {"a collector place past the end",
       [](ZTStoredTypes& t)
       {
         // A place at mSize itself starts just behind the last byte of the object.
         t.mHolder->mGarbageCollectionOffsets.Append(
             ZCGarbageCollectionOffset{t.mHolder->mSize, ZOObject::sClass, 0});
       },
       false},
      {"a collector place of a plain type",
       [](ZTStoredTypes& t)
       {
         // The offset lies within the object here, so the refusal comes from the type: an int
         // holds nothing to collect.
         t.mHolder->mGarbageCollectionOffsets.Append(
             ZCGarbageCollectionOffset{t.mHeader, ZREFL_PRIM(Int), EGCOF_DynamicArray});
       },
       false},
      {"a class without a size that is not of the class kind",
       [](ZTStoredTypes& t)
       {
         t.mHolder->mSize = 0;
         t.mHolder->mPrimitiveDataType = ZODataType::EPDT_Int;
       },
       false},
      {"a record holding itself in place",
       [](ZTStoredTypes& t) { ZFAddMemberVar(t.mPart, 0, u"mSelf", t.mPart, 0x1, 1, ZReflMemberOptions()); },
       false},
  };
  for (const ZTLayoutCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Built anew for each row with fresh unique IDs, so no row works on types that another has
    // changed.
    ZTStoredTypes types = ZTMakeStoredTypes();
    const ZUID holderID = types.mHolder->mID;
    // Only the type objects change: the object is written by the sound layout's members.
    const ZUArray<ZCMemberVar> members = types.mHolder->mMemberVars;
    const ZUArray<ZCGarbageCollectionOffset> places = types.mHolder->mGarbageCollectionOffsets;
    const uint32 holderSize = types.mHolder->mSize;
    const uint32 partSize = types.mPart->mSize;
    const ZUArray<ZCMemberVar> partMembers = types.mPart->mMemberVars;
    // Order matters: tamper, write, then put everything back. The file keeps the bad layout, while
    // the live holder and record are whole again before anything is read.
    c.mTamper(types);
    const ZTBytes bytes = mFiles.Write(types.mBox, {types.mHolder, types.mPart, types.mThing});
    types.mHolder->mMemberVars = members;
    types.mHolder->mGarbageCollectionOffsets = places;
    types.mHolder->mSize = holderSize;
    types.mPart->mSize = partSize;
    types.mPart->mMemberVars = partMembers;
    // Set without a saved copy, since a type from ZFCreateClassType is of the class kind to begin
    // with.
    types.mHolder->mPrimitiveDataType = ZODataType::EPDT_Class;

    // Started after the write, so the lines searched below come from the read.
    ZTestLogCapture log;
    ZOContainer* read = mFiles.Open(bytes, ZTUniqueID(u"LayoutRead"));
    ASSERT_NE(read, nullptr);
    ZUStream* stream = read->mStream;
    // Opening succeeds even for a bad layout; the fault shows when the objects are linked, so this
    // call has to come before the expectations.
    stream->LinkAllObjects();
    ZOObject* thing = GetObject(ZUID(u"Thing_1", 1), read);
    ZOClass* holder = DynamicCast<ZOClass>(GetObject(holderID, read));
    if (c.mLoads)
    {
      EXPECT_FALSE(stream->IsCorrupt());
      ASSERT_NE(thing, nullptr);
      ASSERT_NE(holder, nullptr);
      // The object must belong to the class read from the file, not to the live one it was written
      // from.
      EXPECT_EQ(thing->mClass, holder);
      const int32* values = reinterpret_cast<const int32*>(reinterpret_cast<uint8*>(thing) + types.mHeader);
      EXPECT_EQ(values[0], 11);
      EXPECT_EQ(values[1], 22);
    }
    else
    {
      EXPECT_TRUE(stream->IsCorrupt());
      EXPECT_EQ(thing, nullptr);
      // Out of the lookups: nothing makes objects of it later by name.
      EXPECT_EQ(holder, nullptr);
      const bool isLogged = std::any_of(log.Lines().begin(), log.Lines().end(),
                                        [](const std::u16string& l) {
                                          return l.find(u"does not fit its storage") != std::u16string::npos;
                                        });
      EXPECT_TRUE(isLogged);
    }
    ZTStreamFiles::Close(read);
  }
}

// Here no object of the holder is written, so nothing asks for the class while linking; the types
// themselves must still be examined before LinkAllObjects returns.
TEST_F(StoredTypeLayoutTest, TypesNoObjectNeedsAreCheckedAtTheEndOfThePass)
{
  for (const bool isTampered : {false, true})
  {
    SCOPED_TRACE(isTampered ? "a record member past the record's end" : "sound");
    ZTStoredTypes types = ZTMakeStoredTypes();
    // mWeight moves from offset 4 to 8, the record's size, so its four bytes would end at 12.
    if (isTampered)
      types.mPart->mMemberVars[1].mOffset = types.mPart->mSize;
    const ZTBytes bytes = mFiles.Write(types.mBox, {types.mHolder, types.mPart});
    // Changes nothing in the sound round, where the offset is 4 already.
    types.mPart->mMemberVars[1].mOffset = 4;

    ZTestLogCapture log;
    ZOContainer* read = mFiles.Open(bytes, ZTUniqueID(u"LayoutTypesRead"));
    ASSERT_NE(read, nullptr);
    ZUStream* stream = read->mStream;
    stream->LinkAllObjects();
    EXPECT_EQ(stream->IsCorrupt(), isTampered);
    // The record and the class that holds it: both refused, or both there.
    ZOClass* holder = DynamicCast<ZOClass>(GetObject(types.mHolder->mID, read));
    ZORecord* part = DynamicCast<ZORecord>(GetObject(types.mPart->mID, read));
    // The holder's own members fit; it is refused for embedding a record that was refused.
    EXPECT_EQ(holder == nullptr, isTampered);
    EXPECT_EQ(part == nullptr, isTampered);
    ZTStreamFiles::Close(read);
  }
}
}  // namespace
