// The text expander: turns a text with localisation references ("[Key]", the key's text in
// the current language) and variable references ("{Root.member.path}", a value read through
// the named-object registry) into the pieces of the text to display.
//
// Variable values come from outside (player and lobby names travel over the network), so a
// value is inserted as literal text: it is never parsed for further references, which keeps
// member paths out of reach of such strings and makes expansion finite. References nest at
// most four levels deep inside one text; deeper brackets are shown as written. A localised
// text may name itself several times, which would multiply at every level: one parse makes at
// most kTextExpanderMaxNodes nodes, and references past that are shown as written too.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// Bracket references nest at most this deep in one text.
constexpr int32 kTextExpanderMaxDepth = 4;
// Nodes one parse makes at most (a whole text, its references included).
constexpr int32 kTextExpanderMaxNodes = 8192;

class ZUTextExpanderNode
{
public:
  ZUTextExpanderNode() : mHasVariables(0), mIsVariable(0) {}

  // The node's text: a plain token as read, or the inside of a bracket token (for a
  // localisation key, the key's localised text).
  ZUString mText;
  // 1 for a variable token and for every node with one below it.
  int32 mHasVariables;
  // Indexes of the children whose mHasVariables is 1.
  ZUArray<int32> mVariableChildren;
  // The node's tokens, in order.
  ZUArray<ZUTextExpanderNode> mChildren;
  // 1 for a variable token itself: only its words are paths. A localised text that holds a
  // variable has mHasVariables set too, but its other words are plain text.
  int32 mIsVariable;
};

// Walks a node tree and hands out the expanded text piece by piece; variable values are read
// when the walk reaches them, so a new iterator over the same tree shows fresh values.
class ZUTextExpanderIterator
{
public:
  explicit ZUTextExpanderIterator(ZUTextExpanderNode* inNode);
  ~ZUTextExpanderIterator();
  ZUTextExpanderIterator(const ZUTextExpanderIterator&) = delete;
  ZUTextExpanderIterator& operator=(const ZUTextExpanderIterator&) = delete;

  // 1 and the next piece, or 0 at the end.
  int32 GetNextText(ZUString& outText);

  ZUTextExpanderNode* mNode;
  // Kept for the layout of the walk; values are literal, so no parsed value node is owned.
  ZUTextExpanderNode* mOwnedNode;
  int32 mNextChild;
  ZUTextExpanderIterator* mChildIterator;
};
