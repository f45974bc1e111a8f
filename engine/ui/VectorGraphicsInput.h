// Button input of a screen's vector graphic: pointer movement, keys and controller buttons
// become button hilights and presses, and those become the button's transition scripts and its
// handlers onRollOver, onRollOut, onRelease and onPress.
#pragma once

#include "engine/ui/VectorGraphicsInstances.h"
#include "foundation/math/ZarnithMath.h"

class ZOUIScreen;

// Event bits (also ZCVGTransitionActions::mTransitionMask).
enum EVGButtonEvent : int32
{
  EVGBE_Release = 16,
  EVGBE_Press = 32,
  EVGBE_RollOut = 64,
  EVGBE_RollOver = 128,
};

// Button states.
static const int32 kVGButtonNormal = 1;
static const int32 kVGButtonHilighted = 2;

// One button of the list collected for an input event: bounds in back-buffer pixels.
struct ZUVGButtonHit
{
  ZUVGButtonInstanceData* mButton = nullptr;
  ZCRect mBounds;
  ZUID mName;
};

// Every button of the screen's graphic, in display-list order. Their hit bounds go through the
// same mapping as the drawn shapes (centred on screens that keep the graphic's aspect ratio).
void ZFCollectVGButtons(ZOUIScreen* inScreen, ZUArray<ZUVGButtonHit>& outButtons);
// The first entry whose bounds hold the point (edges included), or -1.
int32 ZFHitTestVGButtons(const ZUArray<ZUVGButtonHit>& inButtons, const ZCVector2& inPoint);

// Pointer movement (code 2000) over the screen's graphic; true when handled.
bool ZFHandleVGPointerMoved(ZOUIScreen* inScreen, int32 inController, int32 inCode);
// A press event for the screen's graphic; true when handled.
bool ZFHandleVGInput(ZOUIScreen* inScreen, int32 inController, int32 inCode, int32 inKind);
// Runs the button's transition scripts whose mask shares a bit with inMask, then its handlers.
void ZFFireVGButtonEvents(ZUVGButtonInstanceData* inButton, int32 inMask);
// Hilights the named child of the interpreter's this instance (the host function HilightButton);
// pushes undefined.
void ZFVGHilightButton(const ZUID& inInstanceName);
