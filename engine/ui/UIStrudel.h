// The visual-script operations of menus and screens: push and pop screens on the main window,
// close the front window, read the focused element or the screen running the script, show or
// hide elements, and answer the in-game message box. None selects an output.
#pragma once

#include "engine/script/Strudel.h"
#include "foundation/object/Reflection.h"

#define ZOSOUICLOSEWINDOW_MEMBERS(X)
class ZOSOUICloseWindow : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUICloseWindow)
};

// mUIToShow is stored class data that the operation does not read.
#define ZOSOSHOWUI_MEMBERS(X)                                       \
  X(Member, ZOObject*, mUIScreenToShow, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZOObject*, mUIToShow, ZREFL_CLASS(ZOObject), 0x0)
class ZOSOShowUI : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSHOWUI_MEMBERS)
  ZOSOShowUI() : mUIScreenToShow(nullptr), mUIToShow(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOShowUI)
};

#define ZOSOPOPUI_MEMBERS(X) X(Member, ZPBool, mShouldPopAllScreens, ZREFL_PRIM(Bool), 0x0)
class ZOSOPopUI : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOPOPUI_MEMBERS)
  ZOSOPopUI() : mShouldPopAllScreens(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOPopUI)
};

#define ZOSOSETALLOWINPUTFROMANYCONTROLLER_MEMBERS(X) X(Member, ZPBool, mShouldAllow, ZREFL_PRIM(Bool), 0x0)
class ZOSOSetAllowInputFromAnyController : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETALLOWINPUTFROMANYCONTROLLER_MEMBERS)
  ZOSOSetAllowInputFromAnyController() : mShouldAllow(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetAllowInputFromAnyController)
};

#define ZOSOSETCANBEPOPPEDOFF_MEMBERS(X) X(Member, ZPBool, mCanBePoppedOff, ZREFL_PRIM(Bool), 0x0)
class ZOSOSetCanBePoppedOff : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETCANBEPOPPEDOFF_MEMBERS)
  ZOSOSetCanBePoppedOff() : mCanBePoppedOff(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetCanBePoppedOff)
};

#define ZOSOUIOPENCONTAINERCATALOG_MEMBERS(X)
class ZOSOUIOpenContainerCatalog : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUIOpenContainerCatalog)
};

// mCurrentUI is stored class data that the operation does not read.
#define ZOSOGETFOCUSEDELEMENT_MEMBERS(X) X(Member, ZOObject*, mCurrentUI, ZREFL_CLASS(ZOObject), 0x0)
class ZOSOGetFocusedElement : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGETFOCUSEDELEMENT_MEMBERS)
  ZOSOGetFocusedElement() : mCurrentUI(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetFocusedElement)
};

#define ZOSOUIGETCALLINGSCREEN_MEMBERS(X)
class ZOSOUIGetCallingScreen : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUIGetCallingScreen)
};

#define ZOSOSETUIVISIBILITY_MEMBERS(X) X(Member, ZPBool, mShouldBeVisible, ZREFL_PRIM(Bool), 0x0)
class ZOSOSetUIVisibility : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETUIVISIBILITY_MEMBERS)
  ZOSOSetUIVisibility() : mShouldBeVisible(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetUIVisibility)
};

// The message screen's buttons: the position (0 left, 1 middle, 2 right) becomes the waiting
// box's result through its button set.
#define ZOSOSETMESSAGEBOXHELPERPRESSEDBUTTONINDEX_MEMBERS(X) X(Member, int32, mButtonIndex, ZREFL_PRIM(Int), 0x0)
class ZOSOSetMessageBoxHelperPressedButtonIndex : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETMESSAGEBOXHELPERPRESSEDBUTTONINDEX_MEMBERS)
  ZOSOSetMessageBoxHelperPressedButtonIndex() : mButtonIndex(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetMessageBoxHelperPressedButtonIndex)
};
