// Small element classes on the element: the text label (skinned from the skin's label set),
// the button (a plain element: tracking, command and triggers are the element's), the external
// drawer (game code draws through proxies in absolute coordinates, unclipped) and the progress
// bar of the loading windows.
#pragma once

#include "engine/ui/UIElements.h"

#define ZOUITEXTLABEL_MEMBERS(X)
class ZOUITextLabel : public ZOUIElement
{
public:
  ZCDrawStateInfo* GetDrawStateInfo() override;
  void ApplySkin() override;
  ZREFL_REFLECTED_CLASS(ZOUITextLabel)
};

#define ZOUIBUTTON_MEMBERS(X)
class ZOUIButton : public ZOUIElement
{
public:
  ZREFL_REFLECTED_CLASS(ZOUIButton)
};

#define ZOUIEXTERNALDRAWERPROXY_MEMBERS(X)
class ZOUIExternalDrawerProxy : public ZOObject
{
public:
  // Draws the overlay; nothing in the base.
  virtual void Draw(ZU2DDrawer* inDrawer) { (void)inDrawer; }
  ZREFL_REFLECTED_CLASS(ZOUIExternalDrawerProxy)
};

#define ZOUIEXTERNALDRAWER_MEMBERS(X) \
  X(Member, ZUArray<ZOUIExternalDrawerProxy*>, mExternalDrawers, ZREFL_CLASS(ZOUIExternalDrawerProxy), 0x0)

class ZOUIExternalDrawer : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIEXTERNALDRAWER_MEMBERS)
  void Draw(ZU2DDrawer* inDrawer) override;
  ZREFL_REFLECTED_CLASS(ZOUIExternalDrawer)
};

// A bar showing how far a task has got. mTaskComplete is set by the owner of the task while a
// progress thread polls it, so both sides go through the atomic accessors.
#define ZOUIPROGRESSBAR_MEMBERS(X)                        \
  X(Member, float, mPercentComplete, ZREFL_PRIM(Float), 0x0) \
  X(Member, int32, mTaskComplete, ZREFL_PRIM(Bool), 0x0)

class ZOUIProgressBar : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIPROGRESSBAR_MEMBERS)

  // Stores the value limited to 0..100.
  void SetPercent(float inPercent);
  void SetTaskComplete(bool inIsComplete);
  bool IsTaskComplete() const;
  // The state's border over the element, the bar's share filled with its background.
  void Draw(ZU2DDrawer* inDrawer) override;

  ZREFL_REFLECTED_CLASS(ZOUIProgressBar)
};
