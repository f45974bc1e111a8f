// Members by name, index and dotted path: lookups across the parent chain, element addresses,
// path reads and writes with their log lines.
#include "tests/common/LogCapture.h"
#include "tests/common/MemberVarTestTypes.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{

class MemberPathTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterMemberVarTestTypesOnce(); }

  void SetUp() override
  {
    mHolder = ZTMake<ZTHolder>(u"Holder");
    const ZChar* const names[] = {u"Alpha", u"Beta", u"Gamma"};
    for (const ZChar* name : names)
    {
      ZTItem* item = ZTMake<ZTItem>(u"Item", mHolder);
      item->mName = ZUString(name);
      mHolder->mItems.Append(item);
    }
    mHolder->mFixedItems[0] = mHolder->mItems[2];
    mHolder->mFixedItems[1] = mHolder->mItems[0];
    mHolder->mBest = mHolder->mItems[1];
    mHolder->mInner.mDepth = 7;
    mHolder->mInner.mRef = mHolder->mItems[0];
    mHolder->mValue = 42;
  }

  ZCMemberVar* Member(ZORecord* inRecord, const ZChar* inName)
  {
    return inRecord->GetMemberVar(ZUID(inName, 1));
  }

  ZTHolder* mHolder = nullptr;
};

TEST_F(MemberPathTest, LookupPrefersTheClassOwnMember)
{
  ZCMemberVar* own = Member(ZTSpecialHolder::sClass, u"mValue");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->mOffset, offsetof(ZTSpecialHolder, mValue));
  EXPECT_NE(own, Member(ZTHolder::sClass, u"mValue"));
  // Inherited members are found through the parent, absent ones are not.
  EXPECT_EQ(Member(ZTSpecialHolder::sClass, u"mItems"), Member(ZTHolder::sClass, u"mItems"));
  EXPECT_EQ(Member(ZTSpecialHolder::sClass, u"mNowhere"), nullptr);
}

TEST_F(MemberPathTest, NumberingAcrossTheParentChain)
{
  ZORecord* special = ZTSpecialHolder::sClass;
  ZORecord* holder = ZTHolder::sClass;
  ZORecord* object = ZOObject::sClass;
  // The binding numbers members from the root class down.
  const int32 savedHolder = holder->mMemberVarsStartIndex;
  const int32 savedSpecial = special->mMemberVarsStartIndex;
  holder->mMemberVarsStartIndex = object->mMemberVarsStartIndex + object->mMemberVars.GetLength();
  special->mMemberVarsStartIndex = holder->mMemberVarsStartIndex + holder->mMemberVars.GetLength();

  for (ZORecord* record = special; record; record = record->mParent)
  {
    for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
    {
      ZCMemberVar* member = &record->mMemberVars[i];
      const int32 index = special->GetMemberVarIndex(member->mID);
      // A name both classes declare numbers as the class's own member.
      if (member == Member(special, member->mID.GetName()))
      {
        EXPECT_EQ(index, record->mMemberVarsStartIndex + i);
        EXPECT_EQ(special->GetMemberVarByIndex(index), member);
      }
    }
  }
  EXPECT_EQ(special->GetMemberVarByIndex(-1), nullptr);
  EXPECT_EQ(special->GetMemberVarByIndex(special->mMemberVarsStartIndex + special->mMemberVars.GetLength()),
            nullptr);

  holder->mMemberVarsStartIndex = savedHolder;
  special->mMemberVarsStartIndex = savedSpecial;
}

TEST_F(MemberPathTest, FindFromWrapsAroundTheChain)
{
  ZORecord* special = ZTSpecialHolder::sClass;
  ZORecord* holder = ZTHolder::sClass;
  const ZUID ratio(u"mRatio", 1);
  const ZUID items(u"mItems", 1);
  // Forward from a parent's member, and from past it through the wrap to the class itself.
  EXPECT_EQ(special->FindMemberVarFrom(items, 0, holder), Member(holder, u"mItems"));
  EXPECT_EQ(special->FindMemberVarFrom(ratio, 0, holder), Member(special, u"mRatio"));
  EXPECT_EQ(special->FindMemberVarFrom(items, 1, holder), Member(holder, u"mItems"));
  EXPECT_EQ(special->FindMemberVarFrom(ZUID(u"mNowhere", 1), 1, holder), nullptr);
  EXPECT_EQ(special->FindMemberVarFrom(ZUID(u"mNowhere", 1), 0, special), nullptr);
}

TEST_F(MemberPathTest, ElementAddresses)
{
  ZCMemberVar* items = Member(ZTHolder::sClass, u"mItems");
  ZCMemberVar* fixed = Member(ZTHolder::sClass, u"mFixedItems");
  EXPECT_EQ(items->GetAddress(mHolder, -1), &mHolder->mItems);
  EXPECT_EQ(items->GetAddress(mHolder, 2), &mHolder->mItems[2]);
  EXPECT_EQ(items->GetAddress(mHolder, 3), ZO_NO_ELEMENT);
  EXPECT_EQ(fixed->GetAddress(mHolder, 1), &mHolder->mFixedItems[1]);
  EXPECT_EQ(fixed->GetAddress(mHolder, -1), &mHolder->mFixedItems);
}

TEST_F(MemberPathTest, ReadsByPath)
{
  struct Case
  {
    const ZChar* path;
    int result;
    const char16_t* text;  // null: not checked
  };
  const Case cases[] = {
      {u"mItems.2.mName", 1, u"Gamma"},
      {u"mItems.0.mName", 1, u"Alpha"},
      {u"mItems.Length", 1, u"3"},
      {u"mItems.x.mName", 0, nullptr},
      {u"mItems..mName", 0, nullptr},
      {u"mItems.7.mName", 0, u""},
      {u"mItems.length", 0, nullptr},  // "Length" is case-sensitive
      {u"mItems.mName", 1, u"Alpha"},  // without an index, element 0
      {u"mFixedItems.1.mName", 1, u"Alpha"},
      {u"mFixedItems.Length", 1, u"2"},
      {u"mFixedItems.9.mName", 0, u""},  // past a fixed array's count
      {u"mBest.mName", 1, u"Beta"},
      {u"mNull.mName", 0, nullptr},
      {u"mInner.mDepth", 1, u"7"},
      {u"mInner.mRef.mName", 1, u"Alpha"},
      {u"mInners.mDepth", 0, nullptr},  // an empty array of records
      {u"mValue", 1, u"42"},
      {u"mValue.x", 0, nullptr},
      {u"mNowhere", 0, nullptr},
      {u"mNowhere.x", 0, nullptr},
  };
  for (const Case& c : cases)
  {
    ZUString text(u"unchanged");
    EXPECT_EQ(mHolder->GetMemberVarAsString(c.path, text), c.result) << ZTestNarrow(c.path);
    if (c.text)
    {
      EXPECT_EQ(ZTText(text), c.text) << ZTestNarrow(c.path);
    }
  }
}

// An array of records takes an element number as an array of references does; a path without
// one reads element 0 as before.
TEST_F(MemberPathTest, ReadsElementsOfRecordArraysByPath)
{
  for (int32 depth : {10, 11, 12})
  {
    ZTInner inner;
    inner.mDepth = depth;
    inner.mRef = mHolder->mItems[depth - 10];
    mHolder->mInners.Append(inner);
  }
  struct Case
  {
    const ZChar* path;
    int result;
    const char16_t* text;  // null: not checked
  };
  const Case cases[] = {
      {u"mInners.2.mDepth", 1, u"12"}, {u"mInners.1.mRef.mName", 1, u"Beta"},
      {u"mInners.Length", 1, u"3"},    {u"mInners.mDepth", 1, u"10"},
      {u"mInners.3.mDepth", 0, u""},   {u"mInners.x.mDepth", 0, nullptr},
  };
  for (const Case& c : cases)
  {
    ZUString text(u"unchanged");
    EXPECT_EQ(mHolder->GetMemberVarAsString(c.path, text), c.result) << ZTestNarrow(c.path);
    if (c.text)
    {
      EXPECT_EQ(ZTText(text), c.text) << ZTestNarrow(c.path);
    }
  }
}

// Paths come from console lines and UI text: a self-referencing object and a path of many
// thousand segments must not exhaust the stack.
TEST_F(MemberPathTest, LongPathsThroughASelfReferenceEndCleanly)
{
  ZTLink* link = ZTMake<ZTLink>(u"Link");
  link->mNext = link;
  link->mValue = 5;

  std::u16string shortPath;
  for (int i = 0; i < 10; ++i)
    shortPath += u"mNext.";
  shortPath += u"mValue";
  ZUString text;
  EXPECT_EQ(link->GetMemberVarAsString(shortPath.c_str(), text), 1);
  EXPECT_EQ(ZTText(text), u"5");

  std::u16string longPath;
  for (int i = 0; i < 20000; ++i)
    longPath += u"mNext.";
  longPath += u"mValue";
  ZTestLogCapture log;
  text = ZUString(u"unchanged");
  EXPECT_EQ(link->GetMemberVarAsString(longPath.c_str(), text), 0);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back().rfind(u"Member path is nested too deeply", 0), 0u);

  // The full-path walks loop instead of recursing: they follow the whole path.
  ZCMemberVar* member = nullptr;
  EXPECT_EQ(ZTLink::sClass->GetFullPathMemberVarRef(link, longPath.c_str(), -1, member), &link->mValue);
  ZTLink::sClass->SetFullPathMemberVarFromString(link, longPath.c_str(), -1, u"9");
  EXPECT_EQ(link->mValue, 9);
  link->mNext = nullptr;
}

TEST_F(MemberPathTest, FullPathReferences)
{
  ZTestLogCapture log;
  ZCMemberVar* member = nullptr;
  EXPECT_EQ(ZTHolder::sClass->GetFullPathMemberVarRef(mHolder, u"mInner.mDepth", -1, member),
            &mHolder->mInner.mDepth);
  EXPECT_EQ(member, Member(ZTInner::sRecord, u"mDepth"));
  EXPECT_EQ(ZTHolder::sClass->GetFullPathMemberVarRef(mHolder, u"mBest.mName", -1, member),
            &mHolder->mBest->mName);
  EXPECT_EQ(ZTHolder::sClass->GetFullPathMemberVarRef(mHolder, u"mItems", 1, member), &mHolder->mItems[1]);
  EXPECT_EQ(ZTHolder::sClass->GetFullPathMemberVarRef(mHolder, u"mItems", 5, member), nullptr);
  EXPECT_TRUE(log.Lines().empty());

  struct Failure
  {
    const ZChar* path;
    const char16_t* line;
  };
  const Failure failures[] = {
      {u"mNull.mName", u"ACK!  GetFullPathMemberVarRef Hit Null at mNull"},
      {u"mValue.mName", u"ACK!  GetFullPathMemberVarRef Can't deref after mValue"},
      {u"mItems.mName", u"ACK!  GetFullPathMemberVarRef Can't deref after mItems"},
      {u"mNowhere.mName", nullptr},
      {u"mBest.mNowhere", nullptr},
  };
  for (const Failure& f : failures)
  {
    const size_t before = log.Lines().size();
    EXPECT_EQ(ZTHolder::sClass->GetFullPathMemberVarRef(mHolder, f.path, -1, member), nullptr)
        << ZTestNarrow(f.path);
    if (f.line)
    {
      ASSERT_EQ(log.Lines().size(), before + 1) << ZTestNarrow(f.path);
      EXPECT_EQ(log.Lines().back(), f.line);
    }
    else
    {
      EXPECT_EQ(log.Lines().size(), before) << ZTestNarrow(f.path);
    }
  }

  ZUString text(u"unchanged");
  ZTHolder::sClass->GetFullPathMemberVarAsString(text, mHolder, u"mBest.mName", -1);
  EXPECT_EQ(ZTText(text), u"Beta");
  ZTHolder::sClass->GetFullPathMemberVarAsString(text, mHolder, u"mNowhere", -1);
  EXPECT_EQ(ZTText(text), u"");
}

// The full-path walks (the console's GET and SET) take an element number after an array member
// too; a path without one still reads the element of the walk's own index. "Length" after an
// array reads its length, as the registry's walk does.
TEST_F(MemberPathTest, FullPathsTakeElementNumbers)
{
  for (int32 depth : {10, 11, 12})
  {
    ZTInner inner;
    inner.mDepth = depth;
    inner.mRef = mHolder->mItems[depth - 10];
    mHolder->mInners.Append(inner);
  }
  ZTestLogCapture log;
  struct Case
  {
    const ZChar* path;
    int32 index;
    const char16_t* text;
  };
  const Case cases[] = {
      {u"mInners.2.mDepth", 0, u"12"},         {u"mInners.1.mRef.mName", 0, u"Beta"},
      {u"mItems.2.mName", -1, u"Gamma"},       {u"mFixedItems.1.mName", 0, u"Alpha"},
      {u"mInners.mDepth", 0, u"10"},           {u"mInners.3.mDepth", 0, u""},
      {u"mFixedItems.2.mName", 0, u""},        {u"mInner.0.mDepth", 0, u""},
      {u"mInners.99999999999.mDepth", 0, u""},
      {u"mInners.Length", 0, u"3"},            {u"mItems.Length", 0, u"3"},
      {u"mFixedItems.Length", 0, u"2"},        {u"mBest.Length", 0, u""},
  };
  for (const Case& c : cases)
  {
    ZUString text(u"unchanged");
    ZTHolder::sClass->GetFullPathMemberVarAsString(text, mHolder, c.path, c.index);
    EXPECT_EQ(ZTText(text), c.text) << ZTestNarrow(c.path);
  }

  ZTHolder::sClass->SetFullPathMemberVarFromString(mHolder, u"mInners.1.mDepth", 0, u"21");
  ZTHolder::sClass->SetFullPathMemberVarFromString(mHolder, u"mItems.0.mCount", -1, u"4");
  ZTHolder::sClass->SetFullPathMemberVarFromString(mHolder, u"mInners.7.mDepth", 0, u"99");
  EXPECT_EQ(mHolder->mInners[0].mDepth, 10);
  EXPECT_EQ(mHolder->mInners[1].mDepth, 21);
  EXPECT_EQ(mHolder->mInners[2].mDepth, 12);
  EXPECT_EQ(mHolder->mItems[0]->mCount, 4);
  EXPECT_EQ(ZTHolder::sLastChanged, u"mInners");
}

// The console's GET reaches any member a text names. One without a text form is refused with a
// line, and a raw pointer of a class loaded from data (whose type was not written, so the member
// holds none) reads and steps like any raw pointer instead of following a null type.
TEST_F(MemberPathTest, FullPathReadsRefuseMembersWithoutATextForm)
{
  ZTAllValues values{};
  values.mWord = 3;
  ZCMemberVar* pointer = ZTAllValues::sRecord->GetMemberVar(ZUID(u"mPointer", 1));
  ASSERT_NE(pointer, nullptr);
  ZODataType* const pointerType = pointer->mDataType;
  struct Case
  {
    const ZChar* path;
    bool typeFromData;
    const char16_t* line;  // the one line logged
  };
  const Case cases[] = {
      {u"mWord", false, u"ACK!  Can't get member var mWord as text"},
      {u"mPointer", false, u"ACK!  Can't get member var mPointer as text"},
      {u"mPointer", true, u"ACK!  Can't get member var mPointer as text"},
      {u"mPointer.mX", true, u"ACK!  GetFullPathMemberVarRef Can't deref after mPointer"},
  };
  for (const Case& c : cases)
  {
    pointer->mDataType = c.typeFromData ? nullptr : pointerType;
    ZTestLogCapture log;
    ZUString text(u"unchanged");
    ZTAllValues::sRecord->GetFullPathMemberVarAsString(text, &values, c.path, 0);
    pointer->mDataType = pointerType;
    EXPECT_EQ(ZTText(text), u"") << ZTestNarrow(c.path);
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{c.line}) << ZTestNarrow(c.path);
  }
  EXPECT_EQ(values.mWord, 3);
}

TEST_F(MemberPathTest, WritesByPathAndTellsTheObjectTheHead)
{
  ZTestLogCapture log;
  struct Case
  {
    const ZChar* path;
    const ZChar* value;
    const char16_t* head;
    const char16_t* line;
  };
  const Case cases[] = {
      {u"mValue", u"12", u"mValue", nullptr},
      {u"mInner.mDepth", u"9", u"mInner", nullptr},
      {u"mBest.mCount", u"5", u"mBest", nullptr},
      {u"mNull.mCount", u"5", u"mNull", nullptr},
      {u"mNowhere.mCount", u"5", u"mNowhere", u"ACK!  Can't find member var mNowhere"},
      {u"mValue.mCount", u"5", u"mValue", u"ACK!  Can't derefer after mValue"},
  };
  for (const Case& c : cases)
  {
    ZTHolder::sLastChanged.clear();
    const size_t before = log.Lines().size();
    ZTHolder::sClass->SetFullPathMemberVarFromString(mHolder, c.path, -1, c.value);
    EXPECT_EQ(ZTHolder::sLastChanged, c.head) << ZTestNarrow(c.path);
    if (c.line)
    {
      ASSERT_EQ(log.Lines().size(), before + 1) << ZTestNarrow(c.path);
      EXPECT_EQ(log.Lines().back(), c.line);
    }
    else
    {
      EXPECT_EQ(log.Lines().size(), before) << ZTestNarrow(c.path);
    }
  }
  EXPECT_EQ(mHolder->mValue, 12);
  EXPECT_EQ(mHolder->mInner.mDepth, 9);
  EXPECT_EQ(mHolder->mBest->mCount, 5);

  // An element past the end of a dynamic array is left alone.
  ZCMemberVar* values = Member(ZTInner::sRecord, u"mValues");
  mHolder->mInner.mValues.Append(1);
  ZORecord::SetMemberVarFromString(&mHolder->mInner, values, 1, u"8");
  ZORecord::SetMemberVarFromString(&mHolder->mInner, values, 0, u"8");
  EXPECT_EQ(mHolder->mInner.mValues.GetLength(), 1);
  EXPECT_EQ(mHolder->mInner.mValues[0], 8);
}

// A member of an interface type holds a pointer into its object, not to it, and the interface
// does not derive from ZISerializable: reads and writes reach the object through the interface's
// own first slot, and a value set from a name stores the object's view of the interface.
class MemberPathInterfaceTest : public MemberPathTest
{
protected:
  void SetUp() override
  {
    MemberPathTest::SetUp();
    mPointer = ZTMake<ZTPointer>(u"Pointer");
    mFirst = ZTMake<ZTPointee>(u"Pointee");
    mSecond = ZTMake<ZTPointee>(u"Pointee");
    mFirst->mPoints = 8;
    mSecond->mPoints = 9;
    mPointer->mPointable = mFirst;
    mPointer->mPointables.Append(mFirst);
    mPointer->mPointables.Append(mSecond);
  }

  ZTPointer* mPointer = nullptr;
  ZTPointee* mFirst = nullptr;
  ZTPointee* mSecond = nullptr;
};

TEST_F(MemberPathInterfaceTest, ReadsThroughAnInterfaceReference)
{
  // The stored pointer is not the object's address: read as an object it would be wrong.
  ASSERT_NE(static_cast<void*>(mPointer->mPointable), static_cast<void*>(mFirst));
  const std::u16string firstPath = ZTText(mFirst->GetFullPath());
  struct Case
  {
    const ZChar* path;
    int result;            // of GetMemberVarAsString
    std::u16string text;   // of both reads
    const char16_t* line;  // the full-path read's one log line, or null
  };
  const Case cases[] = {
      {u"mPointable", 1, firstPath, nullptr},
      {u"mPointable.mPoints", 1, u"8", nullptr},
      {u"mPointable.mID", 1, ZTText(mFirst->mID.ToString()), nullptr},
      {u"mPointables.1.mPoints", 1, u"9", nullptr},
      {u"mNoPointable", 1, u"NULL", nullptr},
      {u"mNoPointable.mPoints", 0, u"", u"ACK!  GetFullPathMemberVarRef Hit Null at mNoPointable"},
      {u"mPointable.mNowhere", 0, u"", nullptr},
  };
  for (const Case& c : cases)
  {
    ZUString text;
    EXPECT_EQ(mPointer->GetMemberVarAsString(c.path, text), c.result) << ZTestNarrow(c.path);
    if (c.result)
    {
      EXPECT_EQ(ZTText(text), c.text) << ZTestNarrow(c.path);
    }
    // The console's GET.
    ZTestLogCapture log;
    text = ZUString(u"unchanged");
    ZTPointer::sClass->GetFullPathMemberVarAsString(text, mPointer, c.path, 0);
    EXPECT_EQ(ZTText(text), c.text) << ZTestNarrow(c.path);
    EXPECT_EQ(log.Lines(), c.line ? std::vector<std::u16string>{c.line} : std::vector<std::u16string>{})
        << ZTestNarrow(c.path);
  }
  ZCMemberVar* member = nullptr;
  EXPECT_EQ(ZTPointer::sClass->GetFullPathMemberVarRef(mPointer, u"mPointable.mPoints", 0, member),
            &mFirst->mPoints);
}

TEST_F(MemberPathInterfaceTest, WritesThroughAndIntoAnInterfaceReference)
{
  ZTestLogCapture log;
  // Through the reference: the object's own members.
  ZTPointer::sClass->SetFullPathMemberVarFromString(mPointer, u"mPointable.mPoints", 0, u"12");
  ZTPointer::sClass->SetFullPathMemberVarFromString(mPointer, u"mPointables.1.mPoints", 0, u"13");
  ZTPointer::sClass->SetFullPathMemberVarFromString(mPointer, u"mNoPointable.mPoints", 0, u"14");
  EXPECT_EQ(mFirst->mPoints, 12);
  EXPECT_EQ(mSecond->mPoints, 13);
  EXPECT_EQ(mPointer->mNoPointable, nullptr);
  EXPECT_TRUE(log.Lines().empty());

  // Into the reference: an object that implements the interface is stored as its view of it,
  // which answers through the interface; any other object stores null.
  struct Case
  {
    std::u16string value;
    ZTIPointable* stored;
  };
  const Case cases[] = {
      {ZTText(mSecond->GetFullPath()), mSecond},
      {ZTText(mHolder->mItems[0]->GetFullPath()), nullptr},
      {ZTText(mFirst->GetFullPath()), mFirst},
  };
  for (const Case& c : cases)
  {
    ZTPointer::sClass->SetFullPathMemberVarFromString(mPointer, u"mPointable", 0, c.value.c_str());
    EXPECT_EQ(mPointer->mPointable, c.stored) << ZTestNarrow(c.value.c_str());
  }
  ASSERT_EQ(mPointer->mPointable, static_cast<ZTIPointable*>(mFirst));
  EXPECT_EQ(mPointer->mPointable->GetPoints(), 12);
}

TEST_F(MemberPathTest, MemoryUsageCountsOwnedStorage)
{
  ZTInner inner{};
  const uint32 empty = ZTInner::sRecord->CalcMemoryUsage(&inner);
  // An int, a reference, and the array's header.
  EXPECT_EQ(empty, 4 + sizeof(void*) + sizeof(ZUArray<int32>));
  inner.mValues.Append(1);
  inner.mValues.Append(2);
  EXPECT_EQ(ZTInner::sRecord->CalcMemoryUsage(&inner), empty + 2 * 4);

  // Strings count their characters with the terminator; nested records count their own.
  ZTItem* item = ZTMake<ZTItem>(u"Item");
  const uint32 unnamed = ZTItem::sClass->CalcMemoryUsage(item);
  item->mName = ZUString(u"abc");
  EXPECT_EQ(ZTItem::sClass->CalcMemoryUsage(item), unnamed + 2 * 4);
  mHolder->mInners.Append(inner);
  const uint32 withInner = ZTHolder::sClass->CalcMemoryUsage(mHolder);
  mHolder->mInners.Append(inner);
  EXPECT_EQ(ZTHolder::sClass->CalcMemoryUsage(mHolder), withInner + empty + 2 * 4);
}

}  // namespace

namespace
{
using MemberPathDeathTest = MemberPathTest;

TEST_F(MemberPathDeathTest, NumberOfAnUnknownNameAsserts)
{
  EXPECT_DEATH(ZTHolder::sClass->GetMemberVarIndex(ZUID(u"mNowhere", 1)), "Failure: false");
}
}  // namespace
