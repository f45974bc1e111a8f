/*
 * Supplies the neutral base behaviour that handler classes inherit, so a subclass overrides just
 * the hooks it needs.
 */
#include "engine/ui/UIEventHandler.h"

ZREFL_DEFINE_CLASS(ZOUIEventHandler, ZOUIEVENTHANDLER_MEMBERS)

bool ZOUIEventHandler::HandleCommand(ZOUIElement*, const ZUString&)
{
  return false;
}

bool ZOUIEventHandler::HandleInput(ZOUIElement*, int32, int32, int32, float)
{
  return false;
}

bool ZOUIEventHandler::HandleAnalogInput(ZOUIElement*, int32, int32, int32, float)
{
  return false;
}

// Neither flag is written, so a caller must initialise both or ignore them when this returns
// false.
bool ZOUIEventHandler::GetCommandState(const ZUString&, bool&, bool&)
{
  return false;
}

void ZOUIEventHandler::SetScrollOffset(ZOUIElement*, const ZCVector2&)
{
}

void ZOUIEventHandler::ScrollBy(ZOUIElement*, const ZCVector2&)
{
}

ZCVector2 ZOUIEventHandler::GetScrollIncrement(ZOUIElement*)
{
  return ZCVector2(0.0f, 0.0f);
}

ZCVector2 ZOUIEventHandler::GetScrollOffset(ZOUIElement*)
{
  return ZCVector2(0.0f, 0.0f);
}

// Zero agrees with the zero offset above, describing content with no distance to scroll.
ZCVector2 ZOUIEventHandler::GetMaxScrollOffset(ZOUIElement*)
{
  return ZCVector2(0.0f, 0.0f);
}
