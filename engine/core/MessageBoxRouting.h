// Where a message box goes, and the switch out of full screen around a system box.
//
// The in-game box (the engine object's mMessageBoxHelper) is used when the window manager, its
// main window and the engine object exist, outside the editor, and not while the windows are
// being drawn; otherwise the system box, which first leaves full screen when the display is
// full screen and a main window exists, and goes back to it after the answer.
//
// The full-screen switch belongs to the main thread. Another thread asks for it through the
// engine object's mAnotherThreadWantsToToggleFullScreen and waits for the main loop to carry it
// out. While the main loop is not running (before its first pass, or after its last) nobody
// would: during start-up the main thread may itself be waiting for that thread. So the switch
// is not asked for then, and a request still open when the loop ends is taken back.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Installs ZFRouteMessageBox as ZFShowMessageBox's route (engine start-up).
void ZFInstallMessageBoxRoute();

// ZFShowMessageBox's route (see above); the button set is already checked.
int ZFRouteMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons);

// On the main thread: the window manager toggles full screen and then its cursor, and the
// other thread's request is cleared; nothing without a window manager. On another thread:
// asks the main loop for the switch and waits for it (not while the loop is not running).
// 1 when the switch was made, 0 when it was not.
int32 ZFToggleFullScreenFromAnyThread();
// The main thread's part of the above (also the main loop's step for another thread's request).
int32 ZFToggleFullScreenOnMainThread();
