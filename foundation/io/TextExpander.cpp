// Parsing texts into expander trees and walking them (see TextExpander.h).
#include "foundation/io/TextExpander.h"

#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/TextFile.h"
#include "foundation/object/NamedObjectRegistry.h"

namespace
{
bool EndsWith(const ZUString& inText, const ZChar* inEnd)
{
  const int32 length = inText.GetStringLength();
  const int32 endLength = ZFStrLen(inEnd);
  return length >= endLength && ZFStrCmp(inText.GetCString() + length - endLength, inEnd) == 0;
}

// The value text of a variable path through the registry ("%d" for ".i", minutes and seconds
// for ".t").
ZUString ReadVariable(const ZUString& inPath)
{
  const bool isInt = EndsWith(inPath, u".i");
  const bool isTime = EndsWith(inPath, u".t");
  ZUString value;
  if (!isInt && !isTime)
  {
    gNamedObjectRegistry.GetValueAsString(inPath.GetCString(), value);
    return value;
  }
  ZUString path;
  inPath.GetSubString(path, 0, inPath.GetStringLength() - 2);
  gNamedObjectRegistry.GetValueAsString(path.GetCString(), value);
  const int32 number = ZFStrToInt(value.GetCString());
  if (isInt)
    return ZUString::Format(u"%d", number);
  const int32 minutes = number / 60;
  const int32 seconds = number % 60;
  if (seconds > 9)
    return ZUString::Format(u"%d:%d", minutes, seconds);
  return ZUString::Format(u"%d:0%d", minutes, seconds);
}
}  // namespace

// Nodes the parse on this thread may still make; a parse of depth 0 starts a new count.
static thread_local int32 sNodesLeft = 0;

void ZUString::ParseIntoTextExpanderNode(ZUTextExpanderNode& ioNode, int32 inDepth) const
{
  if (inDepth == 0)
    sNodesLeft = kTextExpanderMaxNodes;
  ioNode.mChildren.Clear(0);
  ioNode.mVariableChildren.Clear(0);
  const ZChar* cursor = GetCString();
  while (*cursor)
  {
    ZUString token = ZFReadToken(cursor);
    ZUTextExpanderNode* child = ::new (static_cast<void*>(ioNode.mChildren.AddEmpty())) ZUTextExpanderNode();
    const ZChar first = token[0];
    if (sNodesLeft > 0)
      --sNodesLeft;
    if ((first == u'{' || first == u'[') && inDepth < kTextExpanderMaxDepth && sNodesLeft > 0)
    {
      child->mHasVariables = first == u'{' ? 1 : 0;
      child->mIsVariable = child->mHasVariables;
      // The inside: without the opener and the character the token ends with.
      const int32 length = token.GetStringLength();
      ZUString inside;
      if (length >= 2)
        token.GetSubString(inside, 1, length - 2);
      else
        inside = ZUString(u"");
      if (first == u'[')
        inside = gIniCache.GetLocalizedString(inside.GetCString());
      child->mText = inside;
      // The child's own references; the child array may move while the grandchildren are
      // built, so the child is addressed by index from here on.
      const int32 childIndex = ioNode.mChildren.GetLength() - 1;
      ZUTextExpanderNode expanded;
      expanded.mHasVariables = child->mHasVariables;
      expanded.mText = child->mText;
      inside.ParseIntoTextExpanderNode(expanded, inDepth + 1);
      for (int32 i = 0; i < expanded.mChildren.GetLength(); ++i)
      {
        if (expanded.mChildren[i].mHasVariables)
        {
          expanded.mHasVariables = 1;
          expanded.mVariableChildren.Append(i);
        }
      }
      ZUTextExpanderNode& stored = ioNode.mChildren[childIndex];
      stored.mHasVariables = expanded.mHasVariables;
      stored.mVariableChildren = expanded.mVariableChildren;
      stored.mChildren = static_cast<ZUArray<ZUTextExpanderNode>&&>(expanded.mChildren);
    }
    else
    {
      child->mHasVariables = 0;
      child->mText = token;
    }
  }
}

ZUTextExpanderIterator::ZUTextExpanderIterator(ZUTextExpanderNode* inNode)
    : mNode(inNode), mOwnedNode(nullptr), mNextChild(0), mChildIterator(nullptr)
{
}

ZUTextExpanderIterator::~ZUTextExpanderIterator()
{
  delete mChildIterator;
  delete mOwnedNode;
}

int32 ZUTextExpanderIterator::GetNextText(ZUString& outText)
{
  for (;;)
  {
    if (mChildIterator && mChildIterator->GetNextText(outText))
      return 1;
    if (!mNode || mNextChild >= mNode->mChildren.GetLength())
      return 0;
    ZUTextExpanderNode* child = &mNode->mChildren[mNextChild];
    ++mNextChild;
    if (child->mChildren.GetLength() > 0)
    {
      // Its pieces come first; a child with none left moves the walk on to the next one.
      delete mChildIterator;
      mChildIterator = new ZUTextExpanderIterator(child);
      continue;
    }
    if (!mNode->mIsVariable)
    {
      outText = child->mText;
      return 1;
    }
    // A word of a variable token is a path. Its value is shown as written: a value is never
    // parsed for references of its own (it may be anyone's text, and could name itself).
    outText = ReadVariable(child->mText);
    return 1;
  }
}
