// The quit request's offer to save modified containers, and the one service it needs of
// container saving, which is not built yet. ContainerSavePending.cpp holds the offer and a
// stand-in for the save: container saving replaces ZFSaveContainerBeforeQuit with the real
// save in the user-requested mode (and may take the offer over next to it).
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOContainer;

// Outside the editor 1 at once. In the editor, each container that needs saving (shader
// tables aside) is offered in object-table order with a Yes/No/Cancel box "Save '%ls' before
// quitting?": Yes saves it, No leaves it, Cancel refuses the quit. 1 to go on quitting, 0 to
// stay; a Cancel or a save that did not go through is never overruled by a later answer.
int32 ZFPromptSaveContainersBeforeQuit();

// Saves the container as the user asked for it; 1 when the save went through. Until container
// saving exists nothing can be saved: the stand-in logs that and returns 0, so the quit is
// refused rather than the changes lost.
int32 ZFSaveContainerBeforeQuit(ZOContainer* inContainer);
