// An ordered multimap kept as a red-black tree whose nodes live in one array and link by index.
//
// Element 0 of mNodes is the sentinel: black, links 0, data zeroed. It stands for every missing
// child and parent, so Search answers 0 for "not found". Real nodes are 1 and up. Removal does
// not compact the array: a freed index goes to mFreeNodes and the next insertion takes the
// most recently freed one, so indices of live nodes never change and a tree that shrinks and
// grows again reuses its storage. Growing mNodes moves the nodes, which is harmless because
// nothing holds their addresses.
//
// Equal keys are allowed; a new key goes left of an equal one, and Search answers the first
// equal node met on the way down. Keys compare with < and > as they are stored.
//
// ZUTree<Key> holds keys that are their own values; ZUTree<Key, Value> holds key and value.
// Key and Value must be plain data (they are copied bytewise with the nodes).
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

#include <type_traits>

template <class Key, class Value>
struct ZUTreeNodeData
{
  Key mKey;
  Value mValue;

  const Value& GetValue() const { return mValue; }
};

template <class Key>
struct ZUTreeNodeData<Key, void>
{
  Key mKey;

  const Key& GetValue() const { return mKey; }
};

template <class Key, class Value = void>
struct ZUTreeNode : ZUTreeNodeData<Key, Value>
{
  int32 mColour;  // 1 black, 0 red
  int32 mParent;
  int32 mLeft;
  int32 mRight;
};

template <class Key, class Value = void>
class ZUTree
{
public:
  typedef ZUTreeNode<Key, Value> Node;
  static_assert(std::is_trivially_copyable_v<Node>, "tree nodes are copied bytewise");

  enum
  {
    kRed = 0,
    kBlack = 1
  };

  ZUArray<Node> mNodes;
  ZUArray<int32> mFreeNodes;
  int32 mRoot = 0;
  int32 mNumNodes = 0;

  ZUTree()
  {
    // The sentinel's data is zeroed too: a failed search that reads it sees a defined value.
    mNodes.InsertZeroed(0, 1);
    mNodes[0].mColour = kBlack;
  }

  ~ZUTree()
  {
    mFreeNodes.Clear(0);
    mNodes.Clear(0);
  }

  ZUTree(const ZUTree&) = default;
  ZUTree& operator=(const ZUTree&) = default;

  int32 GetNumNodes() const { return mNumNodes; }

  // inIndex must be an element of mNodes (0, the sentinel, included).
  const Node& GetNode(int32 inIndex) const
  {
    ZFAssert(mNodes.IsValidIndex(inIndex));
    return mNodes[inIndex];
  }

  // Index of a node holding inKey, 0 when there is none.
  int32 Search(const Key& inKey) const
  {
    if (mNumNodes <= 0)
      return 0;
    int32 index = mRoot;
    while (index != 0)
    {
      const Node& node = mNodes[index];
      if (inKey < node.mKey)
        index = node.mLeft;
      else if (inKey == node.mKey)
        return index;
      else
        index = node.mRight;
    }
    return 0;
  }

  bool Insert(const Key& inKey) requires std::is_void_v<Value>
  {
    Node data = {};
    data.mKey = inKey;
    return InsertNode(data);
  }

  template <class V = Value>
  bool Insert(const Key& inKey, const V& inValue) requires(!std::is_void_v<Value>)
  {
    Node data = {};
    data.mKey = inKey;
    data.mValue = inValue;
    return InsertNode(data);
  }

  // Removes one node holding inKey (the one Search finds); false when there is none.
  bool Delete(const Key& inKey)
  {
    const int32 z = Search(inKey);
    if (z == 0)
      return false;

    // y is the node that leaves the tree: z itself, or z's successor when z has two children.
    const int32 y = (mNodes[z].mLeft != 0 && mNodes[z].mRight != 0) ? GetNext(z) : z;
    const int32 x = mNodes[y].mLeft != 0 ? mNodes[y].mLeft : mNodes[y].mRight;
    const int32 yParent = mNodes[y].mParent;

    // The sentinel's parent is scratch here: the fix-up climbs from x even when x is 0.
    mNodes[x].mParent = yParent;
    if (yParent == 0)
      mRoot = x;
    else if (y == mNodes[yParent].mLeft)
      mNodes[yParent].mLeft = x;
    else
      mNodes[yParent].mRight = x;

    if (y != z)
      static_cast<ZUTreeNodeData<Key, Value>&>(mNodes[z]) = mNodes[y];

    if (mNodes[y].mColour == kBlack)
      FixAfterDelete(x);

    mFreeNodes.Append(y);
    ZFMemZero(&mNodes[y], sizeof(Node));
    ResetSentinel();

    --mNumNodes;
    if (mNumNodes == 0)
      mRoot = 0;
    return true;
  }

  // The leftmost node below inIndex (0 for the sentinel).
  int32 GetMinimum(int32 inIndex) const
  {
    while (mNodes[inIndex].mLeft != 0)
      inIndex = mNodes[inIndex].mLeft;
    return inIndex;
  }

  // The in-order successor of inIndex, 0 past the largest key.
  int32 GetNext(int32 inIndex) const
  {
    if (mNodes[inIndex].mRight != 0)
      return GetMinimum(mNodes[inIndex].mRight);
    int32 parent = mNodes[inIndex].mParent;
    while (parent != 0 && inIndex == mNodes[parent].mRight)
    {
      inIndex = parent;
      parent = mNodes[parent].mParent;
    }
    return parent;
  }

  // Walks the nodes in ascending key order. The tree must not change during the walk.
  class Iterator
  {
  public:
    explicit Iterator(const ZUTree& inTree)
        : mTree(&inTree), mCurrent(inTree.GetMinimum(inTree.mRoot)), mIsDone(inTree.mNumNodes == 0)
    {
    }

    bool IsValid() const { return !mIsDone; }
    int32 GetIndex() const { return mCurrent; }
    const Node& GetNode() const { return mTree->GetNode(mCurrent); }

    void Next()
    {
      if (!mIsDone)
        mCurrent = mTree->GetNext(mCurrent);
      if (mCurrent == 0)
        mIsDone = true;
    }

  private:
    const ZUTree* mTree;
    int32 mCurrent;
    bool mIsDone;
  };

private:
  bool InsertNode(const Node& inData)
  {
    int32 parent = 0;
    for (int32 index = mRoot; index != 0;)
    {
      parent = index;
      index = inData.mKey > mNodes[index].mKey ? mNodes[index].mRight : mNodes[index].mLeft;
    }

    int32 z;
    if (!mFreeNodes.IsEmpty())
    {
      z = mFreeNodes.GetLast();
      mFreeNodes.RemoveLast();
      mNodes[z] = inData;
    }
    else
    {
      mNodes.Append(inData);
      z = mNodes.GetLastIndex();
    }
    Node& node = mNodes[z];
    node.mColour = kRed;
    node.mParent = parent;
    node.mLeft = 0;
    node.mRight = 0;

    if (mNumNodes == 0)
      mRoot = z;
    else if (inData.mKey > mNodes[parent].mKey)
      mNodes[parent].mRight = z;
    else
      mNodes[parent].mLeft = z;

    FixAfterInsert(z);
    mNodes[mRoot].mColour = kBlack;
    ResetSentinel();
    ++mNumNodes;
    return true;
  }

  int32 ParentOf(int32 inIndex) const { return mNodes[inIndex].mParent; }
  bool IsRed(int32 inIndex) const { return mNodes[inIndex].mColour == kRed; }

  void FixAfterInsert(int32 z)
  {
    while (z != mRoot && IsRed(ParentOf(z)))
    {
      const int32 p = ParentOf(z);
      const int32 g = ParentOf(p);
      if (p == mNodes[g].mLeft)
      {
        const int32 u = mNodes[g].mRight;
        if (IsRed(u))
        {
          mNodes[p].mColour = kBlack;
          mNodes[u].mColour = kBlack;
          mNodes[g].mColour = kRed;
          z = g;
          continue;
        }
        if (z == mNodes[p].mRight)
        {
          z = p;
          RotateLeft(z);
        }
        mNodes[ParentOf(z)].mColour = kBlack;
        mNodes[ParentOf(ParentOf(z))].mColour = kRed;
        RotateRight(ParentOf(ParentOf(z)));
      }
      else
      {
        const int32 u = mNodes[g].mLeft;
        if (IsRed(u))
        {
          mNodes[p].mColour = kBlack;
          mNodes[u].mColour = kBlack;
          mNodes[g].mColour = kRed;
          z = g;
          continue;
        }
        if (z == mNodes[p].mLeft)
        {
          z = p;
          RotateRight(z);
        }
        mNodes[ParentOf(z)].mColour = kBlack;
        mNodes[ParentOf(ParentOf(z))].mColour = kRed;
        RotateLeft(ParentOf(ParentOf(z)));
      }
    }
  }

  // Restores the black heights after a black node left the tree above x (x may be the
  // sentinel, whose parent field then holds where it hangs).
  void FixAfterDelete(int32 x)
  {
    while (x != mRoot && !IsRed(x))
    {
      const int32 p = ParentOf(x);
      if (x == mNodes[p].mLeft)
      {
        int32 w = mNodes[p].mRight;
        if (IsRed(w))
        {
          mNodes[w].mColour = kBlack;
          mNodes[p].mColour = kRed;
          RotateLeft(p);
          w = mNodes[p].mRight;
        }
        if (!IsRed(mNodes[w].mLeft) && !IsRed(mNodes[w].mRight))
        {
          mNodes[w].mColour = kRed;
          x = p;
          continue;
        }
        if (!IsRed(mNodes[w].mRight))
        {
          mNodes[mNodes[w].mLeft].mColour = kBlack;
          mNodes[w].mColour = kRed;
          RotateRight(w);
          w = mNodes[p].mRight;
        }
        mNodes[w].mColour = mNodes[p].mColour;
        mNodes[p].mColour = kBlack;
        mNodes[mNodes[w].mRight].mColour = kBlack;
        RotateLeft(p);
        x = mRoot;
      }
      else
      {
        int32 w = mNodes[p].mLeft;
        if (IsRed(w))
        {
          mNodes[w].mColour = kBlack;
          mNodes[p].mColour = kRed;
          RotateRight(p);
          w = mNodes[p].mLeft;
        }
        if (!IsRed(mNodes[w].mLeft) && !IsRed(mNodes[w].mRight))
        {
          mNodes[w].mColour = kRed;
          x = p;
          continue;
        }
        if (!IsRed(mNodes[w].mLeft))
        {
          mNodes[mNodes[w].mRight].mColour = kBlack;
          mNodes[w].mColour = kRed;
          RotateLeft(w);
          w = mNodes[p].mLeft;
        }
        mNodes[w].mColour = mNodes[p].mColour;
        mNodes[p].mColour = kBlack;
        mNodes[mNodes[w].mLeft].mColour = kBlack;
        RotateRight(p);
        x = mRoot;
      }
    }
    mNodes[x].mColour = kBlack;
  }

  void RotateLeft(int32 x)
  {
    const int32 y = mNodes[x].mRight;
    if (y == 0)
      return;
    mNodes[x].mRight = mNodes[y].mLeft;
    mNodes[mNodes[y].mLeft].mParent = x;
    mNodes[y].mParent = mNodes[x].mParent;
    const int32 parent = mNodes[x].mParent;
    if (x == mRoot)
      mRoot = y;
    else if (x == mNodes[parent].mLeft)
      mNodes[parent].mLeft = y;
    else
      mNodes[parent].mRight = y;
    mNodes[y].mLeft = x;
    mNodes[x].mParent = y;
  }

  void RotateRight(int32 x)
  {
    const int32 y = mNodes[x].mLeft;
    if (y == 0)
      return;
    mNodes[x].mLeft = mNodes[y].mRight;
    mNodes[mNodes[y].mRight].mParent = x;
    mNodes[y].mParent = mNodes[x].mParent;
    const int32 parent = mNodes[x].mParent;
    if (x == mRoot)
      mRoot = y;
    else if (x == mNodes[parent].mRight)
      mNodes[parent].mRight = y;
    else
      mNodes[parent].mLeft = y;
    mNodes[y].mRight = x;
    mNodes[x].mParent = y;
  }

  // Rotations and removals write the sentinel's links as scratch; at rest they are 0 and it is
  // black.
  void ResetSentinel()
  {
    Node& sentinel = mNodes[0];
    sentinel.mColour = kBlack;
    sentinel.mParent = 0;
    sentinel.mLeft = 0;
    sentinel.mRight = 0;
  }
};
