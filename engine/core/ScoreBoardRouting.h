// The world's part of the Tab scoreboard test, which the window asks through its input hooks:
// a loaded sector after the transient one that is not the start sector ("StartSector" of the
// Config's [Game], "SkirmishStart" by default), and the first local player's brain showing its HUD
// as the main window's top screen (so no menu, selection screen or dialog is up); or the game
// logic's scoreboard showing, which covers the HUD, so that Tab takes it off again.
//
// It also gives the window's key binding its brain: while the engine waits for a key for an
// action (an options menu's key button), a press goes to the local player brain of its controller.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUPlatformWindow;
class ZUString;

// Installs ZFIsScoreBoardAllowed as the windows' scoreboard test and ZFBindKeyToLocalBrain as
// their key binding (engine start-up).
void ZFInstallScoreBoardRoute();

// The controller's local player brain binds the code to the action; false without one (the
// window then keeps waiting for a key).
bool ZFBindKeyToLocalBrain(int32 inController, int32 inCode, const ZUString& inAction);

bool ZFIsScoreBoardAllowed(ZUPlatformWindow* inMainWindow);
