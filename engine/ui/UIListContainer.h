// The list container: one child per object found in named data sources (registry paths to
// arrays of object references), ordered by sort keys over the objects' members. The children
// are copies of one template element; each is bound to its object as "ListItem" (in its
// script environment, and in the registry while it draws). Gathered, sorted and rebound on
// every frame drawn outside the editor. Sources and sort keys reach only registry and member
// paths.
#pragma once

#include "engine/ui/UIElements.h"

#define ZCLISTCONTAINERSORTSTYLE_MEMBERS(X)      \
  X(Member, int32, mSortOrder, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUString, mMVPath, ZREFL_PRIM(String), 0x0)

struct ZCListContainerSortStyle
{
  ZREFL_DECLARE_MEMBERS(ZCLISTCONTAINERSORTSTYLE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCListContainerSortStyle)
};

#define ZOUILISTCONTAINER_MEMBERS(X)                                                            \
  X(Member, ZUArray<ZUString>, mListSources, ZREFL_PRIM(String), 0x0)                           \
  X(Member, ZUArray<ZCListContainerSortStyle>, mSortStyles, ZREFL_RECORD(ZCListContainerSortStyle), 0x0) \
  X(Member, ZUArray<ZOObject*>, mCachedList, ZREFL_CLASS(ZOObject), 0x0)                        \
  X(Member, ZOUIElement*, mListItemElement, ZREFL_CLASS(ZOUIElement), 0x0)

class ZOUIListContainer : public ZOUIContainer
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUILISTCONTAINER_MEMBERS)

  // Gathers the sources' objects (null entries skipped) and sorts them into mCachedList.
  void RebuildList();
  // Makes the child count equal the cached count (copies of the template).
  void RecreateItems();

  void Draw(ZU2DDrawer* inDrawer) override;
  void OnBeforeDrawChild(int32 inIndex) override;

  ZREFL_REFLECTED_CLASS(ZOUIListContainer)
};
