// Tree tests of the "mem" suite: the same sequence on a tree of plain keys and on a tree of
// key and letter pairs (key k carries the k-th capital letter).
#include "foundation/core/Tree.h"
#include "testsuite/TestSuite.h"

// Runs one scripted sequence on two kinds of ZUTree: fill, search, walk and empty, with the node
// count checked along the way. TestTrees owns both trees and passes them by reference to the two
// helpers. A helper needs an empty tree on entry, because its checks expect exact counts, and it
// leaves the tree empty again. The helpers mirror each other, so a change to one sequence belongs
// in the other too.
static const ZChar* const kTestSourceFile = u".\\Src\\TestTrees";

namespace
{
// The keys 1 to 9, once each and out of order; the expected count of 9 relies on there being no
// duplicates.
const int32 kMixedKeys[9] = {7, 2, 8, 1, 9, 5, 4, 6, 3};

ZChar LetterOf(int32 inKey)
{
  // Key 1 gives 'A', key 3 gives 'C' and key 12 gives 'L'; the result is a letter only for keys 1
  // to 26.
  return ZChar(u'A' + inKey - 1);
}

template <class Tree>
void WalkTree(const Tree& inTree)
{
  // The body is empty because the walk only has to reach its end; neither the order nor the values
  // are checked.
  for (typename Tree::Iterator it(inTree); it.IsValid(); it.Next())
  {
  }
}

void TestSimpleTree(ZUTree<int32>& testTreeSimple)
{
  for (int32 key : kMixedKeys)
    testTreeSimple.Insert(key);
  ZTEST_CHECK( testTreeSimple.GetNumNodes() == 9 );
  ZTEST_CHECK( testTreeSimple.GetNode( testTreeSimple.Search( 3 ) ).GetValue() == 3 );
  WalkTree(testTreeSimple);

  for (int32 key = 1; key <= 8; ++key)
    testTreeSimple.Delete(key);
  ZTEST_CHECK( testTreeSimple.GetNumNodes() == 1 );
  // A missing key is expected to give 0 from Search and false from Delete.
  ZTEST_CHECK( testTreeSimple.Search( 3 ) == 0 );
  ZTEST_CHECK( testTreeSimple.GetNode( testTreeSimple.Search( 9 ) ).GetValue() == 9 );
  ZTEST_CHECK( testTreeSimple.Delete( 1 ) == false );
  testTreeSimple.Delete(9);
  ZTEST_CHECK( testTreeSimple.GetNumNodes() == 0 );

  // Second round on the same, now empty tree: keys go in ascending and come out descending, unlike
  // the mixed inserts of the first round.
  for (int32 key = 1; key <= 12; ++key)
    testTreeSimple.Insert(key);
  ZTEST_CHECK( testTreeSimple.GetNumNodes() == 12 );
  for (int32 key = 12; key >= 1; --key)
    testTreeSimple.Delete(key);
  ZTEST_CHECK( testTreeSimple.GetNumNodes() == 0 );
}

void TestPairTree(ZUTree<int32, ZChar>& testTreePairs)
{
  for (int32 key : kMixedKeys)
    testTreePairs.Insert(key, LetterOf(key));
  ZTEST_CHECK( testTreePairs.GetNumNodes() == 9 );
  // GetValue yields the letter here, not the key, so key 3 must give 'C'.
  ZTEST_CHECK( testTreePairs.GetNode( testTreePairs.Search( 3 ) ).GetValue() == 'C' );
  WalkTree(testTreePairs);

  for (int32 key = 1; key <= 8; ++key)
    testTreePairs.Delete(key);
  ZTEST_CHECK( testTreePairs.GetNumNodes() == 1 );
  ZTEST_CHECK( testTreePairs.Search( 3 ) == 0 );
  ZTEST_CHECK( testTreePairs.GetNode( testTreePairs.Search( 9 ) ).GetValue() == 'I' );
  ZTEST_CHECK( testTreePairs.Delete( 1 ) == false );
  testTreePairs.Delete(9);
  ZTEST_CHECK( testTreePairs.GetNumNodes() == 0 );

  for (int32 key = 1; key <= 12; ++key)
    testTreePairs.Insert(key, LetterOf(key));
  ZTEST_CHECK( testTreePairs.GetNumNodes() == 12 );
  for (int32 key = 12; key >= 1; --key)
    testTreePairs.Delete(key);
  ZTEST_CHECK( testTreePairs.GetNumNodes() == 0 );
}
}  // namespace

void TestTrees()
{
  ZUTree<int32> testTreeSimple;
  ZUTree<int32, ZChar> testTreePairs;
  TestSimpleTree(testTreeSimple);
  TestPairTree(testTreePairs);
}
