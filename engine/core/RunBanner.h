// What a run tells the person who started it, once, on standard error: the program and its
// mode, the sector it loads (or that none was found), where its run log is and how it ends.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// inFirstWord and inRest are the command line split as start-up splits it; inStartSector is
// the sector start-up asked to load (empty: none).
void ZFTellUserHowTheRunStarts(const ZUString& inFirstWord, const ZChar* inRest,
                               const ZUString& inStartSector);
