/*
 * Keeps a container's children in step with a sorted list of objects. Outside the editor each Draw
 * gathers and sorts the objects into mCachedList, adds or removes rows only if the count differs,
 * and then binds row i to object i. Rows are therefore reused: a change of order moves the
 * bindings, not the elements. New rows are deep copies of mListItemElement, whose references are
 * redirected to the copies once all of them exist.
 */
#include "engine/ui/UIListContainer.h"

#include <algorithm>
#include <vector>

#include "foundation/core/FoundationInit.h"
#include "foundation/core/WideText.h"
#include "foundation/object/InstancingRemap.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_RECORD(ZCListContainerSortStyle, ZCLISTCONTAINERSORTSTYLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIListContainer, ZOUILISTCONTAINER_MEMBERS)

namespace
{
// Follows the C comparison convention: a negative result puts the first value ahead, zero calls
// them equal.
typedef int (*ZFListCompare)(const void* inA, const void* inB);

// Numbers sort in descending order by default: comparing 5 with 3 gives -1, so 5 comes first.
// Comparing instead of subtracting avoids overflow and works for unsigned values as well.
template <class T>
int LargerFirst(const void* inA, const void* inB)
{
  const T a = *static_cast<const T*>(inA);
  const T b = *static_cast<const T*>(inB);
  return a > b ? -1 : (a < b ? 1 : 0);
}

template <class T>
int SmallerFirst(const void* inA, const void* inB)
{
  return -LargerFirst<T>(inA, inB);
}

// The data pointers address the ZUString members themselves, not their characters.
int AlphabeticalNoCase(const void* inA, const void* inB)
{
  return ZFStrICmp(static_cast<const ZUString*>(inA)->GetCString(), static_cast<const ZUString*>(inB)->GetCString());
}

int ReverseAlphabeticalNoCase(const void* inA, const void* inB)
{
  return -AlphabeticalNoCase(inA, inB);
}

// One key of one object: a pointer to the member inside the object, not a copy of its value, so it
// is meant to live only for one RebuildList call.
struct ZCListSortField
{
  const void* mDataRef;
  ZFListCompare mCompare;
};

// An object's position in the gathered list and the start of its run of keys. With two sort styles
// the third object has mIndex 2 and mFirstField 4. Sorting moves these small records while the
// keys stay in place.
struct ZCListSortRecord
{
  int32 mIndex;
  int32 mFirstField;
};

// Unreversed means largest first for numbers but A to Z for text. A null result tells the caller
// that the type cannot be sorted.
ZFListCompare PickCompare(int32 inPrimitive, bool inReversed)
{
  switch (inPrimitive)
  {
    case ZODataType::EPDT_Int:
      return inReversed ? SmallerFirst<int32> : LargerFirst<int32>;
    case ZODataType::EPDT_UInt:
      return inReversed ? SmallerFirst<uint32> : LargerFirst<uint32>;
    case ZODataType::EPDT_Float:
      return inReversed ? SmallerFirst<float> : LargerFirst<float>;
    case ZODataType::EPDT_String:
      return inReversed ? ReverseAlphabeticalNoCase : AlphabeticalNoCase;
    default:
      return nullptr;
  }
}

// Built on first use and then kept, as Draw asks for it once per row and frame.
const ZUID& ListItemID()
{
  static const ZUID sID(u"ListItem");
  return sID;
}

// Replaces the children the copy still shares with the template by copies of its own (same
// identifiers, so lookups by name inside a row find the row's element), depth first. Only
// children that live in the template's object tree are copied: others are not the template's to
// duplicate. The map answers elements met twice (a child listed twice, a loop) with one copy.
void CopyChildren(ZOUIContainer* ioCopy, ZOUIElement* inTemplate, ZUInstancingMap& ioMap,
                  std::vector<ZOObject*>& ioMade, int32 inDepth)
{
  // Stops runaway nesting; containers below this depth keep the children they share with the
  // template.
  if (inDepth > 32)
    return;
  for (int32 i = 0; i < ioCopy->mUIElements.GetLength(); ++i)
  {
    ZOUIElement* child = ioCopy->mUIElements[i];
    if (!child)
      continue;
    ZOObject* made = nullptr;
    // This lookup comes before the tree test and the copying, so a child listed twice ends up as
    // the same copy in both slots.
    if (ioMap.Get(child, made))
    {
      ioCopy->mUIElements[i] = static_cast<ZOUIElement*>(made);
      continue;
    }
    if (!child->IsInContainerTree(inTemplate))
      continue;
    ZOUIElement* childCopy = static_cast<ZOUIElement*>(child->Instantiate(&ioMap, ioCopy, child->mID));
    if (!childCopy)
      continue;
    childCopy->mUIContainer = ioCopy;
    ioCopy->mUIElements[i] = childCopy;
    // Remembered so that InstanceRow can redirect references after the whole tree has been copied.
    ioMade.push_back(childCopy);
    if (ZOUIContainer* nested = childCopy->AsContainer())
      CopyChildren(nested, inTemplate, ioMap, ioMade, inDepth + 1);
  }
}

// A row: a copy of the template that owns copies of the template's nested elements.
ZOUIElement* InstanceRow(ZOUIElement* inTemplate, ZOObject* inContainer)
{
  ZUInstancingMap map(inTemplate, 0, 0);
  ZOUIElement* row = static_cast<ZOUIElement*>(inTemplate->Instantiate(&map, inContainer, ZUID()));
  if (!row)
    return nullptr;
  if (ZOUIContainer* container = row->AsContainer())
  {
    // The row itself is in the list too, since its own references may also name elements of the
    // template. A template that is not a container has no nested elements and skips this step.
    std::vector<ZOObject*> made{row};
    CopyChildren(container, inTemplate, map, made, 0);
    // An alignment to a later sibling names the template's element until the copies are settled.
    for (ZOObject* copy : made)
      ZFRemapReferencesToCopies(copy, &map);
  }
  return row;
}
}  // namespace

void ZOUIListContainer::RebuildList()
{
  std::vector<ZOObject*> gathered;
  // Objects are taken in source order and duplicates are kept, so an object named by two sources
  // gets two rows. A path that does not resolve is skipped.
  for (const ZUString& source : mListSources)
  {
    void* address = nullptr;
    ZCMemberVar* member = nullptr;
    gNamedObjectRegistry.GetMemberVarRef(source.GetCString(), address, member);
    if (!address || !member || !member->mDataType)
      continue;
    ZODataType* dataType = member->mDataType;
    // The same conditions are tested again below, so if execution carries on past a failed
    // assertion the source is skipped instead of being cast to the wrong type.
    ZFAssert(dataType->mPrimitiveDataType == ZODataType::EPDT_Class);
    // Only a dynamic array of references may be read as one.
    ZFAssert(member->mArrayCount == 0);
    if (dataType->mPrimitiveDataType != ZODataType::EPDT_Class || member->mArrayCount != 0)
      continue;
    const ZUArray<ZOObject*>& objects = *static_cast<const ZUArray<ZOObject*>*>(address);
    for (ZOObject* object : objects)
    {
      // A null entry has no sort key and nothing to bind.
      if (object)
        gathered.push_back(object);
    }
  }

  const int32 styleCount = mSortStyles.GetLength();
  std::vector<ZCListSortField> fields;
  fields.reserve(gathered.size() * size_t(styleCount));
  std::vector<ZCListSortRecord> records;
  records.reserve(gathered.size());
  for (size_t i = 0; i < gathered.size(); ++i)
  {
    ZOObject* object = gathered[i];
    records.push_back(ZCListSortRecord{int32(i), int32(fields.size())});
    for (const ZCListContainerSortStyle& style : mSortStyles)
    {
      ZCMemberVar* mv = nullptr;
      ZCListSortField field{nullptr, nullptr};
      ZCListSortField* newSortField = &field;
      // The path is resolved for each object separately, since the gathered objects can be of
      // different classes.
      newSortField->mDataRef = object->mClass->GetFullPathMemberVarRef(object, style.mMVPath.GetCString(), -1, mv);
      ZFAssert(mv && mv->mDataType && newSortField->mDataRef);
      // A single object without the member empties the whole list, not just its own row. Draw then
      // finds a count of zero and removes the children.
      if (!(mv && mv->mDataType && newSortField->mDataRef))
      {
        mCachedList.Clear();
        return;
      }
      newSortField->mCompare = PickCompare(mv->mDataType->mPrimitiveDataType, style.mSortOrder != 0);
      if (!newSortField->mCompare)
      {
        ZFFatalError(u"Can't sort on mv of type: %ls", mv->mDataType->mID.ToString().GetCString());
        mCachedList.Clear();
        return;
      }
      // Either every style adds its key or the function has returned, so each record owns exactly
      // styleCount consecutive fields; the comparison below relies on that.
      fields.push_back(field);
    }
  }

  std::sort(records.begin(), records.end(),
            [&](const ZCListSortRecord& inA, const ZCListSortRecord& inB)
            {
              // The first style that tells two objects apart decides, and later ones only break
              // ties. Objects equal in every key come in no guaranteed order, because std::sort is
              // not stable.
              for (int32 f = 0; f < styleCount; ++f)
              {
                const ZCListSortField& a = fields[size_t(inA.mFirstField + f)];
                const ZCListSortField& b = fields[size_t(inB.mFirstField + f)];
                const int result = a.mCompare(a.mDataRef, b.mDataRef);
                if (result != 0)
                  return result < 0;
              }
              return false;
            });
  mCachedList.Clear();
  for (const ZCListSortRecord& record : records)
    mCachedList.Append(gathered[size_t(record.mIndex)]);
}

void ZOUIListContainer::RecreateItems()
{
  // Without a configured template the first child becomes it. This has to happen before the
  // removal below, which can take that very child out of the list.
  if (!mListItemElement && !mUIElements.IsEmpty())
    mListItemElement = mUIElements[0];
  const int32 wanted = mCachedList.GetLength();
  while (mUIElements.GetLength() > wanted)
    RemoveUIElementAt(mUIElements.GetLength() - 1);
  if (mListItemElement)
  {
    // The template may just have been removed from the children, yet it is still needed as the
    // source of copies, so its garbage mark is cleared and its containers are set again.
    mListItemElement->SetIsGarbage(false);
    mListItemElement->mLocalContainer = this;
    mListItemElement->mAbsoluteContainer = GetAbsoluteContainer();
  }
  while (mUIElements.GetLength() < wanted)
  {
    ZFAssert(mListItemElement);
    // Leaving the loop matters here: without a new child the count would not grow and the loop
    // would not end. Draw copes with too few rows.
    if (!mListItemElement)
      break;
    ZOUIElement* item = InstanceRow(mListItemElement, mListItemElement->mLocalContainer);
    if (!item)
      break;
    // A new row starts without the state flags the template happens to carry at this moment.
    item->mCurStateFlags = 0;
    AddUIElement(item, -1);
  }
  // A removed child may have been the alignment of one that stays.
  ValidateAlignmentElements();
  Layout(true);
}

void ZOUIListContainer::Draw(ZU2DDrawer* inDrawer)
{
  // In the editor the children stay as they were placed, with no gathering and no binding.
  if (!gIsEditor)
  {
    RebuildList();
    if (mCachedList.GetLength() != mUIElements.GetLength())
      RecreateItems();
    // The counts can still differ if rows could not be made, so only pairs that exist on both
    // sides are bound.
    const int32 count = std::min(mCachedList.GetLength(), mUIElements.GetLength());
    for (int32 i = 0; i < count; ++i)
    {
      if (ZOUIElement* child = mUIElements[i])
        child->mStrudelEnv.SetObject(ListItemID(), mCachedList[i]);
    }
  }
  ZOUIContainer::Draw(inDrawer);
}

void ZOUIListContainer::OnBeforeDrawChild(int32 inIndex)
{
  // The base class can hold more children than there are objects, and the editor has no current
  // list, so the index is checked before it is used.
  if (gIsEditor || inIndex < 0 || inIndex >= mCachedList.GetLength())
    return;
  // All rows share one registry name, so it has to be set again right before each row is drawn for
  // lookups to find that row's object.
  gNamedObjectRegistry.Register(u"ListItem", mCachedList[inIndex]);
}
