// Walking text expander trees (see TextExpander.h); the parse that builds them is
// ZUString::ParseIntoTextExpanderNode, in foundation/core/ZUString.cpp.
#include "foundation/io/TextExpander.h"

#include "foundation/core/WideText.h"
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
