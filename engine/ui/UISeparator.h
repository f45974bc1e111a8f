// The draggable separator (a bar the user drags to resize the areas laid out against it; it
// spans its container across, and a change of orientation transposes it and the side rules
// aligned to it), and the glyph data of the input handling.
#pragma once

#include "engine/ui/UIElements.h"

#define ZOUIDRAGGABLESEPARATOR_MEMBERS(X)                         \
  X(Member, int32, mIsHorizontal, ZREFL_PRIM(Bool), 0x0)             \
  X(Member, int32, mRefreshLayoutWhileMoving, ZREFL_PRIM(Bool), 0x0) \
  X(Member, int32, mIsDragging, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, int32, mNeedLayoutRefresh, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZCVector2, mLastDragPos, ZREFL_RECORD(ZCVector2), 0x0)

class ZOUIDraggableSeparator : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUIDRAGGABLESEPARATOR_MEMBERS)

  void CaptureSideLayouts() override;
  void OnMemberVarChanged(const ZChar* inPath) override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;

  // Transposes the bar and the side rules aligned to it (after mIsHorizontal changed).
  void FlipOrientation();
  // Lays the screen out (the separator's own when null) and clears mNeedLayoutRefresh.
  void RefreshScreenLayout(ZOUIScreen* inScreen);

  ZREFL_REFLECTED_CLASS(ZOUIDraggableSeparator)

private:
  // The container whose size the bar spans; null when it is not held by one.
  ZOUIContainer* GetHolder();
  bool AcceptsEditing();
};
