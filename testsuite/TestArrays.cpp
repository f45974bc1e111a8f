// Array tests of the "mem" suite: insertion, capacity, removal, search, prepending, lists made
// from arrays, sorting pointers, and one check of wide-string formatting.
#include "foundation/core/Array.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/Random.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "testsuite/TestSuite.h"

#include <new>

// Fills arrays with known or random values, changes them, and checks the outcome against results
// worked out beforehand or against a second container. The tests share no arrays: each builds its
// own on the stack and clears them before returning, so TestArrays may call them in any order. The
// random helpers feed the list conversions and the pointer sorts. TestStringFormat stands apart
// and is not called by TestArrays.
static const ZChar* const kTestSourceFile = u".\\Src\\TestArrays";

namespace
{
struct TestRecord
{
  int32 mInt = 0;
  float mFloat = 0.0f;

  TestRecord() = default;
  TestRecord(int32 inInt, float inFloat) : mInt(inInt), mFloat(inFloat) {}
  // TestListConversion compares records with this. Exact float equality suits it, because both
  // sides stem from the same stored value and nothing is recomputed.
  bool operator==(const TestRecord& inOther) const
  {
    return mInt == inOther.mInt && mFloat == inOther.mFloat;
  }
};

int32 RandomInt()
{
  return ZFRand() % 500;
}

float RandomFloat()
{
  return float(ZFRandomUnitFloat() * 100);
}

// The float is drawn first.
TestRecord& RandomRecord(TestRecord& outRecord)
{
  // Two statements fix the order of the draws; as arguments of one constructor call they could be
  // evaluated in either order.
  const float randomFloat = RandomFloat();
  const int32 randomInt = RandomInt();
  outRecord.mInt = randomInt;
  outRecord.mFloat = randomFloat;
  return outRecord;
}

// Builds the record in a raw block, so the caller owns it and releases it with ZFFree. No
// destructor call is needed, as TestRecord is trivially destructible. Returns null when the
// allocation fails.
TestRecord* NewRandomRecord()
{
  void* block = ZFAlloc(int32(sizeof(TestRecord)), 8);
  if (!block)
    return nullptr;
  TestRecord* record = ::new (block) TestRecord();
  RandomRecord(*record);
  return record;
}

// Largest x first: 1 when b's x is greater than a's.
int CompareVectorPointersByX(const void* inA, const void* inB)
{
  // The sorted elements are themselves pointers, so each argument points to a pointer and takes
  // two steps to reach the vector.
  const ZCVector3* a = *static_cast<const ZCVector3* const*>(inA);
  const ZCVector3* b = *static_cast<const ZCVector3* const*>(inB);
  // Compared rather than subtracted: with x of 3.2 in a and 3.7 in b this gives 1, while the
  // difference of 0.5 would be cut to 0 as an int.
  if (b->mX > a->mX)
    return 1;
  if (b->mX < a->mX)
    return -1;
  return 0;
}

void TestArrayInsert()
{
  ZUArray<int32> testArray;
  for (int32 i = 0; i < 100; ++i)
    testArray.Append(i);
  ZTEST_CHECK( testArray.GetLength() == 100 );
  for (int32 i = 0; i < testArray.GetLength(); ++i)
    ZTEST_CHECK( testArray[ i ] == i );

  testArray.Clear(testArray.GetLength());
  for (int32 i = 0; i < 100; ++i)
    testArray.InsertFirst(i);
  for (int32 i = 0; i < 100; ++i)
    ZTEST_CHECK( testArray[ i ] == ( 99 - i ) );

  testArray.Clear(testArray.GetLength());
  for (int32 i = 0; i < 10; ++i)
    testArray.Append(i);
  // Opens a slot at each odd index. From 0, 1, 2 the first pass makes 0, 100, 1, 2 and the second
  // 0, 100, 1, 100, 2. The last, at 19, inserts at the very end, since the length is 19 by then.
  for (int32 i = 1; i < 20; i += 2)
  {
    testArray.InsertSlots(i, 1);
    testArray[i] = 100;
  }
  for (int32 i = 0; i < 20; ++i)
    ZTEST_CHECK( ( ( i & 1 ) == 1 && testArray[ i ] == 100 ) || ( ( i & 1 ) == 0 && testArray[ i ] == ( i / 2 ) ) );
  testArray.Clear(0);
}

void TestArrayCapacity()
{
  ZUArray<int32> testArray;
  for (int32 i = 0; i < 10; ++i)
    testArray.Append(i);
  // Growth may have reserved more than ten slots, so the capacity is set to the length before it
  // is checked.
  testArray.SetCapacity(testArray.GetLength());
  ZTEST_CHECK( testArray.GetCapacity() == 10 );
  testArray.Clear(0);
}

void TestArrayRemove()
{
  ZUArray<int32> testArray;
  for (int32 i = 0; i < 200; ++i)
    testArray.Append(i);
  // Each removal moves the next value down into i, so every odd value goes.
  for (int32 i = 1; i < testArray.GetLength(); ++i)
    testArray.RemoveAt(i);
  for (int32 i = 0; i < 100; ++i)
    ZTEST_CHECK( testArray[ i ] == i * 2 );
  // The length is read again on each pass while it shrinks: the pass at i = 100 removes the last
  // value, 199, from a length of 101, and the loop ends with 100 left.
  ZTEST_CHECK( testArray.GetLength() == 100 );
  testArray.Clear(0);
}

void TestArrayFind()
{
  ZUArray<int32> testArray;
  for (int32 i = 0; i < 100; ++i)
  {
    testArray.Append(i);
    // Only the first pass adds 1000, right after 0. The array becomes 0, 1000, 1, 2 and so on,
    // which puts the value 10 at index 11 and makes 101 elements.
    testArray.AddUnique(1000);
  }
  ZTEST_CHECK( testArray.GetLength() == 101 );
  ZTEST_CHECK( testArray.Find( 10 ) == 11 );
  testArray.Append(10);
  ZTEST_CHECK( testArray.FindLast( 10 ) == 101 );
  testArray.Clear(0);
}

void TestArrayPrepend()
{
  ZUArray<int32> testArray;
  for (int32 i = 0; i < 100; ++i)
    testArray.Append(i);
  ZTEST_CHECK( testArray.GetLength() == 100 );
  for (int32 i = 0; i < testArray.GetLength(); ++i)
    ZTEST_CHECK( testArray[ i ] == i );
  testArray.Clear(0);

  for (int32 i = 0; i < 100; ++i)
    testArray.InsertAt(0, i);
  ZTEST_CHECK( testArray.GetLength() == 100 );
  for (int32 i = 0; i < testArray.GetLength(); ++i)
    ZTEST_CHECK( testArray[ i ] == 99 - i );
  testArray.Clear(0);
}

// inFill sets one new element (appended default-built) from its generator.
template <class T, class Fill>
void TestListConversion(int32 inCount, Fill inFill)
{
  ZUArray<T> testArray;
  for (int32 i = 0; i < inCount; ++i)
  {
    testArray.Append(T());
    inFill(testArray.GetLast());
  }

  ZUListNode<T>* testNode = ZFArrayToList(testArray);
  const int32 length = ZFGetListLength(testNode);
  ZTEST_CHECK( length == testArray.GetLength() );
  int32 i = 0;
  // Stops at the end of whichever is shorter, so a list of the wrong length fails the length check
  // without a read past the array.
  for (ZUListNode<T>* iterNode = testNode; iterNode && i < testArray.GetLength();
       iterNode = iterNode->mNext, ++i)
    ZTEST_CHECK( iterNode->mData == testArray[ i ] );

  // The call must also null the caller's pointer, which the next check tests.
  ZFFreeList(testNode);
  ZTEST_CHECK( testNode == NULL );
  testArray.Clear(0);
}

void TestListConversions()
{
  TestListConversion<int32>(100, [](int32& outValue) { outValue = RandomInt(); });
  TestListConversion<float>(100, [](float& outValue) { outValue = RandomFloat(); });
  TestListConversion<TestRecord>(100, [](TestRecord& outValue) { RandomRecord(outValue); });

  // The list holds only the pointers: the records are freed here once it is gone.
  TestRecord* records[4] = {};
  int32 made = 0;
  // The count must not exceed the size of records, because the lambda stores through made++
  // without a bound. For this type the list check compares addresses, not the records' contents.
  TestListConversion<TestRecord*>(
      4, [&](TestRecord*& outValue) { outValue = records[made++] = NewRandomRecord(); });
  for (TestRecord* record : records)
    ZFFree(record);
}

void FillVectors(ZUArray<ZCVector3>& outVectors, ZUArray<ZCVector3*>& outPointers)
{
  for (int32 i = 0; i < 100; ++i)
  {
    ZCVector3 vector;
    vector.mX = RandomFloat();
    vector.mY = RandomFloat();
    vector.mZ = RandomFloat();
    outVectors.Append(vector);
  }
  // Taken once the vectors are all in: the array does not grow afterwards.
  for (int32 i = 0; i < outVectors.GetLength(); ++i)
    outPointers.Append(&outVectors[i]);
}

void TestPointerBufferSort()
{
  ZUArray<ZCVector3> testBuf;
  ZUArray<ZCVector3*> ptrBuf;
  FillVectors(testBuf, ptrBuf);
  // Sorting moves only the pointers; the vectors stay in place, so the pointers remain valid.
  ptrBuf.Sort(CompareVectorPointersByX);
  ZTEST_CHECK( ptrBuf.GetLength() == testBuf.GetLength() );
  for (int32 i = 1; i < ptrBuf.GetLength(); ++i)
  {
    ZTEST_CHECK( testBuf.Contains( *ptrBuf[ i ] ) );
    // Equal x values are allowed side by side, as the comparison returns 0 for them.
    ZTEST_CHECK( ptrBuf[ i - 1 ]->mX >= ptrBuf[ i ]->mX );
  }
  ptrBuf.Clear(0);
  testBuf.Clear(0);
}

void TestPointerBufferBubbleSort()
{
  ZUArray<ZCVector3> testBuf;
  ZUArray<ZCVector3*> ptrBuf;
  FillVectors(testBuf, ptrBuf);
  ptrBuf.BubbleSort(CompareVectorPointersByX);
  ptrBuf.Clear(0);
  testBuf.Clear(0);
}
}  // namespace

void TestArrays()
{
  TestArrayInsert();
  TestArrayCapacity();
  TestArrayRemove();
  TestArrayFind();
  TestArrayPrepend();
  TestListConversions();
  TestPointerBufferSort();
  TestPointerBufferBubbleSort();
}

void TestStringFormat()
{
  ZUString testString = ZUString::Format(TEXT("Holy %ls"), TEXT("cow?"));
  ZTEST_CHECK( testString == TEXT( "Holy cow?" ) );
}
