#include <gtest/gtest.h>

#include "foundation/core/Random.h"
#include "foundation/core/Tree.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace
{
typedef ZUTree<int32> SimpleTree;
typedef ZUTree<int32, ZChar> PairTree;

// Checks everything a tree promises at rest and answers its in-order node indices. Keys along
// the walk never decrease (equal keys may sit on either side after rotations).
template <class Tree>
std::vector<int32> CheckTree(const Tree& inTree)
{
  std::vector<int32> order;
  const auto& nodes = inTree.mNodes;
  const auto& sentinel = nodes[0];
  EXPECT_EQ(sentinel.mColour, Tree::kBlack);
  EXPECT_EQ(sentinel.mParent, 0);
  EXPECT_EQ(sentinel.mLeft, 0);
  EXPECT_EQ(sentinel.mRight, 0);
  EXPECT_EQ(nodes.GetLength(), 1 + inTree.mNumNodes + inTree.mFreeNodes.GetLength());
  if (inTree.mRoot == 0)
  {
    EXPECT_EQ(inTree.mNumNodes, 0);
    return order;
  }
  EXPECT_EQ(nodes[inTree.mRoot].mColour, Tree::kBlack);
  EXPECT_EQ(nodes[inTree.mRoot].mParent, 0);

  // Black height of each subtree, -1 once a fault was seen.
  struct Walker
  {
    const Tree& mTree;
    std::vector<int32>& mOrder;
    int Walk(int32 inIndex, int inDepth)
    {
      if (inIndex == 0)
        return 1;
      if (inDepth > 128)
        return -1;  // a cycle
      const auto& node = mTree.mNodes[inIndex];
      for (int32 child : {node.mLeft, node.mRight})
      {
        if (child == 0)
          continue;
        EXPECT_EQ(mTree.mNodes[child].mParent, inIndex) << "child " << child;
        if (node.mColour == Tree::kRed)
        {
          EXPECT_EQ(mTree.mNodes[child].mColour, Tree::kBlack) << "red " << inIndex << " has a red child";
        }
      }
      const int left = Walk(node.mLeft, inDepth + 1);
      mOrder.push_back(inIndex);
      const int right = Walk(node.mRight, inDepth + 1);
      EXPECT_EQ(left, right) << "black heights differ below " << inIndex;
      if (left < 0 || right < 0 || left != right)
        return -1;
      return left + (node.mColour == Tree::kBlack ? 1 : 0);
    }
  } walker{inTree, order};
  EXPECT_GT(walker.Walk(inTree.mRoot, 0), 0);
  EXPECT_EQ(int32(order.size()), inTree.mNumNodes);
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LE(nodes[order[i - 1]].mKey, nodes[order[i]].mKey);

  // The iterator walks the same nodes.
  std::vector<int32> iterated;
  for (typename Tree::Iterator it(inTree); it.IsValid(); it.Next())
    iterated.push_back(it.GetIndex());
  EXPECT_EQ(iterated, order);
  return order;
}

std::vector<std::pair<int32, ZChar>> Contents(const PairTree& inTree, const std::vector<int32>& inOrder)
{
  std::vector<std::pair<int32, ZChar>> contents;
  for (int32 index : inOrder)
    contents.emplace_back(inTree.GetNode(index).mKey, inTree.GetNode(index).GetValue());
  return contents;
}
}  // namespace

// Seeded random inserts, deletes and searches over a small key range, so keys repeat, compared
// step by step with std::multimap.
TEST(TreeTest, AgreesWithMultimapOnRandomOperations)
{
  struct Case
  {
    uint32 seed;
    int32 keyRange;
    int operations;
  } cases[] = {{1, 8, 400}, {12, 50, 1500}, {99, 1000, 1500}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    ZFSeedRandom(c.seed);
    PairTree tree;
    std::multimap<int32, ZChar> model;
    for (int step = 0; step < c.operations && !testing::Test::HasFailure(); ++step)
    {
      const int32 key = ZFRand() % c.keyRange - c.keyRange / 2;
      const int action = ZFRand() % 10;
      if (action < 5)
      {
        const ZChar value = ZChar(u'A' + step % 26);
        EXPECT_TRUE(tree.Insert(key, value));
        model.emplace(key, value);
        CheckTree(tree);
      }
      else if (action < 8)
      {
        // The node that Delete removes is the one Search finds: remove that pair from the model.
        const int32 found = tree.Search(key);
        const bool expected = model.count(key) > 0;
        ASSERT_EQ(found != 0, expected);
        if (found != 0)
        {
          const ZChar value = tree.GetNode(found).GetValue();
          auto range = model.equal_range(key);
          auto it = std::find_if(range.first, range.second, [&](const auto& p) { return p.second == value; });
          ASSERT_NE(it, range.second);
          model.erase(it);
        }
        EXPECT_EQ(tree.Delete(key), expected);
        CheckTree(tree);
      }
      else
      {
        const int32 found = tree.Search(key);
        EXPECT_EQ(found != 0, model.count(key) > 0);
        if (found != 0)
        {
          EXPECT_EQ(tree.GetNode(found).mKey, key);
        }
      }
      EXPECT_EQ(tree.GetNumNodes(), int32(model.size()));
    }
    std::vector<std::pair<int32, ZChar>> expected(model.begin(), model.end());
    std::vector<std::pair<int32, ZChar>> actual = Contents(tree, CheckTree(tree));
    // Equal keys keep no particular order among themselves.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
  }
}

// Ascending, descending and zig-zag insertions each stay balanced after every step, and the
// removals in the other order keep the colouring too.
TEST(TreeTest, StaysBalancedThroughOrderedInsertsAndRemovals)
{
  std::vector<int32> ascending, descending, zigzag;
  for (int32 i = 1; i <= 64; ++i)
  {
    ascending.push_back(i);
    descending.push_back(65 - i);
    zigzag.push_back(i % 2 ? i : 66 - i);
  }
  for (const std::vector<int32>* keys : {&ascending, &descending, &zigzag})
  {
    SimpleTree tree;
    for (int32 key : *keys)
    {
      tree.Insert(key);
      CheckTree(tree);
    }
    for (auto it = keys->rbegin(); it != keys->rend(); ++it)
    {
      EXPECT_TRUE(tree.Delete(*it));
      CheckTree(tree);
    }
    EXPECT_EQ(tree.mRoot, 0);
    EXPECT_EQ(tree.GetNumNodes(), 0);
  }
}

TEST(TreeTest, EmptyTreeAnswersWithTheSentinel)
{
  SimpleTree tree;
  EXPECT_EQ(tree.Search(0), 0);  // the sentinel's zeroed key is not a match
  EXPECT_FALSE(tree.Delete(0));
  EXPECT_EQ(tree.GetMinimum(tree.mRoot), 0);
  EXPECT_FALSE(SimpleTree::Iterator(tree).IsValid());
  EXPECT_EQ(tree.GetNode(0).GetValue(), 0);
  EXPECT_EQ(tree.mNodes.GetLength(), 1);
}

// The key whose bit pattern is 0xCDCDCDCD, and -1, are ordinary keys: found, ordered, removed.
TEST(TreeTest, FillPatternKeyIsAnOrdinaryKey)
{
  const int32 pattern = int32(0xCDCDCDCDu);
  ASSERT_EQ(pattern, -842150451);
  SimpleTree tree;
  for (int32 key : {5, pattern, -1, 0, -900000000, pattern + 1})
    tree.Insert(key);
  const int32 found = tree.Search(pattern);
  ASSERT_NE(found, 0);
  EXPECT_EQ(tree.GetNode(found).GetValue(), pattern);
  std::vector<int32> keys;
  for (int32 index : CheckTree(tree))
    keys.push_back(tree.GetNode(index).GetValue());
  EXPECT_EQ(keys, (std::vector<int32>{-900000000, pattern, pattern + 1, -1, 0, 5}));
  EXPECT_TRUE(tree.Delete(-1));
  EXPECT_NE(tree.Search(pattern), 0);
  EXPECT_TRUE(tree.Delete(pattern));
  EXPECT_EQ(tree.Search(pattern), 0);
  CheckTree(tree);
}

// Nine removals leave nine free slots; the next twelve insertions take them last-freed first,
// then append three new nodes.
TEST(TreeTest, FreedSlotsAreReusedLastFreedFirst)
{
  PairTree tree;
  for (int32 key : {7, 2, 8, 1, 9, 5, 4, 6, 3})
    tree.Insert(key, ZChar(u'A' + key - 1));
  ASSERT_EQ(tree.mNodes.GetLength(), 10);
  for (int32 key = 1; key <= 9; ++key)
    EXPECT_TRUE(tree.Delete(key));
  EXPECT_EQ(tree.GetNumNodes(), 0);
  EXPECT_EQ(tree.mRoot, 0);
  ASSERT_EQ(tree.mFreeNodes.GetLength(), 9);
  std::vector<int32> freed(tree.mFreeNodes.begin(), tree.mFreeNodes.end());
  std::vector<int32> sortedFreed = freed;
  std::sort(sortedFreed.begin(), sortedFreed.end());
  EXPECT_EQ(sortedFreed, (std::vector<int32>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  for (int32 key = 1; key <= 12; ++key)
  {
    tree.Insert(key, ZChar(u'A' + key - 1));
    const int32 expectedSlot = key <= 9 ? freed[size_t(9 - key)] : key;
    EXPECT_EQ(tree.Search(key), expectedSlot) << "key " << key;
  }
  EXPECT_EQ(tree.mNodes.GetLength(), 13);
  EXPECT_TRUE(tree.mFreeNodes.IsEmpty());
  for (int32 key = 1; key <= 12; ++key)
    EXPECT_EQ(tree.GetNode(tree.Search(key)).GetValue(), ZChar(u'A' + key - 1));
  CheckTree(tree);
}

// Removing a node with two children moves its successor's data into its slot and frees the
// successor's slot; the other nodes keep their indices.
TEST(TreeTest, RemovingAnInnerNodeMovesTheSuccessorData)
{
  PairTree tree;
  for (int32 key : {20, 10, 30, 25, 35})
    tree.Insert(key, ZChar(u'a' + key / 5));
  const int32 rootSlot = tree.Search(20);
  ASSERT_EQ(rootSlot, tree.mRoot);
  const int32 successorSlot = tree.Search(25);
  const int32 keptSlot = tree.Search(35);
  EXPECT_TRUE(tree.Delete(20));
  EXPECT_EQ(tree.Search(25), rootSlot);
  EXPECT_EQ(tree.GetNode(rootSlot).GetValue(), ZChar(u'a' + 5));
  EXPECT_EQ(tree.Search(35), keptSlot);
  ASSERT_EQ(tree.mFreeNodes.GetLength(), 1);
  EXPECT_EQ(tree.mFreeNodes[0], successorSlot);
  CheckTree(tree);
}

// Equal keys are separate nodes; each removal takes one of them.
TEST(TreeTest, DuplicateKeysAreSeparateNodes)
{
  SimpleTree tree;
  for (int i = 0; i < 5; ++i)
    tree.Insert(4);
  tree.Insert(3);
  tree.Insert(5);
  EXPECT_EQ(tree.GetNumNodes(), 7);
  CheckTree(tree);
  for (int remaining = 4; remaining >= 0; --remaining)
  {
    EXPECT_TRUE(tree.Delete(4));
    EXPECT_EQ(tree.Search(4) != 0, remaining > 0);
    CheckTree(tree);
  }
  EXPECT_FALSE(tree.Delete(4));
  EXPECT_EQ(tree.GetNumNodes(), 2);
}
