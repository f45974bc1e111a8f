// The input handler and the mouse cursor picture.
//
// Input events that no screen of the main window consumed reach the engine object, which hands
// them to its one input handler (mInputHandler; none in editor mode). The configuration names
// the handler's class ([Input] InputHandler in Config), so a game module may route input its
// own way; the engine's handler offers each event to the visual scripts waiting for input and
// then gives it to the controller's local brain, whose answer is the result.
//
// The cursor: a 32 by 32 uncompressed texture and the pixel that marks the pointer. The window
// manager's tool cursors and screens use cursor objects; any edit or load brings the object back
// into that shape.
#pragma once

#include "engine/render/RenderView.h"
#include "engine/ui/Cursor.h"
#include "foundation/object/Reflection.h"

#define ZOINPUTHANDLER_MEMBERS(X)

class ZOInputHandler : public ZOObject
{
public:
  ZOInputHandler() = default;

  // Digital events (keys, buttons, characters, double-clicks): the top screen's running script
  // operations see the event first (whether they consume it or not), then the controller's
  // local brain answers. Non-zero: consumed.
  virtual int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  // Analog events (mouse motion, sticks, triggers): the top screen's running operations, the
  // universe's default environment's, then the local brain answers.
  virtual int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue);

  ZREFL_REFLECTED_CLASS(ZOInputHandler)
};

