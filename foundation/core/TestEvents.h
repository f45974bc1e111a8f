// Events a headless run's test lists can count frames from (engine/core/TestInput.h and
// engine/core/MainLoop.h): "E/F" is F frames after the frame on which event E was first seen,
// "E.K/F" after its K-th occurrence, and a plain "F" keeps counting from start-up. A test list
// that waits for a load or a screen keys to it instead of guessing a number of frames, which a
// slow machine would outrun.
//
// The events (each raise is one occurrence):
//   loaded      a sector load finished
//   shipselect  a local pilot's ship selection screen opened
//   spawned     a local pilot's ship was spawned
//   died        a local pilot's ship was destroyed
//   gameend     the game logic's end
//   menu        the start sector's main menu was shown
//   joined      a remote player joined the match
//   left        a remote player who had joined left the match
//
// Raising is cheap (a count and a frame kept, from the start of the run, so that a load before the
// main loop reads its lists counts too) and logs only while a list names an event; it may come
// from any thread.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// The highest K of "E.K/F".
constexpr uint32 kMaxTestEventOccurrence = 64;

// A frame of a test list: mFrame frames after start-up (mEvent < 0) or after the frame of the
// mOccurrence-th occurrence of event mEvent.
struct ZCTestFrameKey
{
  uint32 mFrame = 0;
  int32 mEvent = -1;
  uint32 mOccurrence = 1;
};

// The index of a named event; -1 for a name that is none.
int32 ZFFindTestEvent(const ZChar* inName, int32 inLength);
const ZChar* ZFGetTestEventName(int32 inEvent);

// Parses "F", "E/F" or "E.K/F" (F a decimal below 2^32, K from 1 to kMaxTestEventOccurrence,
// E a known event) spanning exactly inBegin to inEnd.
bool ZFParseTestFrameKey(const ZChar* inBegin, const ZChar* inEnd, ZCTestFrameKey& outKey);
// Whether inBegin to inEnd has the shape of a keyed frame, "letters[.digits]/digits", known
// event or not: a list tells a mistyped key from text that is no key by it.
bool ZFLooksLikeTestEventKey(const ZChar* inBegin, const ZChar* inEnd);

// Logs each occurrence from now on, the ones recorded so far first (a list names an event), or
// stops logging.
void ZFWatchTestEvents(bool inWatch);
bool ZFIsWatchingTestEvents();
// Forgets every occurrence recorded.
void ZFForgetTestEvents();
// The frame an occurrence raised now belongs to (the main loop sets it each pass).
void ZFSetTestEventFrame(uint32 inFrame);
// Raises the named event at the current frame; while watched, logged as "Test event <name>.<K> at
// frame <F>" (for K up to kMaxTestEventOccurrence). An unknown name is logged once.
void ZFNoteTestEvent(const ZChar* inName);
// The frame of the inOccurrence-th occurrence (from 1); -1 while it has not happened.
int64 ZFGetTestEventFrame(int32 inEvent, uint32 inOccurrence);
// The first frame inKey names, up to 2^32 - 1; -1 while its event has not happened.
int64 ZFResolveTestFrameKey(const ZCTestFrameKey& inKey);

// A decimal below 2^32 spanning exactly inBegin to inEnd (a test aid's frame number); false for
// anything else.
bool ZFParseTestFrameNumber(const ZChar* inBegin, const ZChar* inEnd, uint32& outValue);
