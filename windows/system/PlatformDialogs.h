// The editor's generic progress dialog: a screen window that a worker thread keeps drawing
// while the main thread does long work and counts it.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUPlatformThread;

// Opens "EditorObjects.ProgressBarDialog" in a window of its own and starts the worker that
// shows *ioCurrent / *ioTotal until the current count reaches the total; the worker then
// closes the window and sets *outDone to 1. The caller keeps the three integers alive until
// then and writes the counts through std::atomic_ref (relaxed); it reads the done flag with
// acquire. Returns after 100 ms.
void ZFStartGenericProgressBar(int32* ioCurrent, int32* ioTotal, int32* outDone);

// The worker's body (the thread's name).
void GenericProgressBarFunction(ZUPlatformThread* inThread);
