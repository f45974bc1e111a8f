// Layout managers: a container names a class in mLayoutManagerClass and its Layout asks that
// class's template object to place the children, so the managers hold no per-container state.
// Uber solves each element's four side rules against the container and its siblings; Menu
// stacks visible children vertically; Grid fills rows left to right and wraps.
#pragma once

#include "engine/ui/UIElements.h"

#define ZOUILAYOUTMANAGER_MEMBERS(X)
class ZOUILayoutManager : public ZOObject
{
public:
  virtual void LayoutContainer(ZOUIContainer* ioContainer, bool inClamp) { (void)ioContainer, (void)inClamp; }
  // The children a manager places: all, or the collapsed prefix.
  static int32 GetLayoutCount(ZOUIContainer* inContainer);
  ZREFL_REFLECTED_CLASS(ZOUILayoutManager)
};

#define ZOUIUBERLAYOUTMANAGER_MEMBERS(X)
class ZOUIUberLayoutManager : public ZOUILayoutManager
{
public:
  void LayoutContainer(ZOUIContainer* ioContainer, bool inClamp) override;
  // Places one element; false when an alignment cycle reached it (the alignment that led here
  // is cleared by the caller).
  bool ResolveElement(ZOUIContainer* ioContainer, ZOUIElement* ioElement, bool inClamp);
  ZREFL_REFLECTED_CLASS(ZOUIUberLayoutManager)
};

#define ZOUIMENULAYOUTMANAGER_MEMBERS(X)                              \
  X(Member, float, mYPadding, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, int32, mShouldCenterX, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, int32, mShouldCenterY, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, int32, mShouldStretchContentsX, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, int32, mShouldStretchContainerY, ZREFL_PRIM(Bool), 0x0)      \
  X(Member, int32, mShouldStretchContainerX, ZREFL_PRIM(Bool), 0x0)

class ZOUIMenuLayoutManager : public ZOUILayoutManager
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIMENULAYOUTMANAGER_MEMBERS)
  void LayoutContainer(ZOUIContainer* ioContainer, bool inClamp) override;
  ZREFL_REFLECTED_CLASS(ZOUIMenuLayoutManager)
};

#define ZOUIGRIDMENULAYOUTMANAGER_MEMBERS(X)                  \
  X(Member, int32, mNumItemsPerRow, ZREFL_PRIM(Int), 0x0)        \
  X(Member, float, mXPadding, ZREFL_PRIM(Float), 0x0)

class ZOUIGridMenuLayoutManager : public ZOUIMenuLayoutManager
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIGRIDMENULAYOUTMANAGER_MEMBERS)
  void LayoutContainer(ZOUIContainer* ioContainer, bool inClamp) override;
  ZREFL_REFLECTED_CLASS(ZOUIGridMenuLayoutManager)
};
