// What the engine object's console table needs beyond ZOZarnith::ExecuteCommand: the lines that
// reach the head of the chain are counted, and the few rows whose objects come later keep their
// working parts here, where they can be exercised on their own.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZOClass;

// Lines handed to ZOZarnith::ExecuteCommand since start. Only local input may get there; a
// session that moved it would show here.
extern uint32 gExecutedCommandLines;

// A running timeline instance's playback, as the idle-animation word changes it: the timeline's
// speed, the instance's running time and whether it plays.
struct ZCTimelinePlayback
{
  float mSpeedFactor;
  float mPosition;
  int32 mIsPlaying;
};

// The idle animation played faster so it ends soon: with d the operation's length, p the
// position and s the speed factor, the speed becomes 2 (d - p) and the position p s / (2 (d - p)).
// False (nothing changed) once the position has reached the end, where that would divide by zero
// or run backwards.
bool ZFSpeedUpTimelinePlayback(float inDuration, ZCTimelinePlayback& ioPlayback);

// Destroys every entity of every loaded sector whose class is inClass or derives from it;
// nothing for a null class. Returns how many were destroyed.
int32 ZFDestroyEntitiesOfClass(ZOClass* inClass);
