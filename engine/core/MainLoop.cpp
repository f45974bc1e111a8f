// The main loop (see MainLoop.h).
//
// Steps whose service is absent (no universe, no device) are skipped while it is
// absent. One step is added: while no render device can draw, rendering takes no
// time at all, and passes of a few microseconds would make the frame clock read a step below
// its 1e-6 s floor in the first seconds, which it treats as a broken clock and stops the
// program. So, standing in for the display's refresh, a pass that could not render waits out
// the rest of a 1/60 s frame.
#include "engine/core/MainLoop.h"
#include "engine/core/TestInput.h"

#include <cstdlib>

#include "d3d/D3D.h"
#include "d3d/OptionalDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/MessageBoxRouting.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/particles/Particles.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/DebugDraw.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformVoice.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/MessageBoxHelper.h"
#include "engine/world/Universe.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

int32 gApplicationActive = 0;
std::atomic<int32> gIsMainLoopRunning{0};
uint32 gQuitAfterFrames = 0;
int32 gQuitAfterEvent = -1;
uint32 gQuitAfterOccurrence = 1;

namespace
{
constexpr double kFrameSeconds = 1.0 / 60.0;
// Whether ZARNITH_FIXED_FRAME_SECONDS set the frame clock's fixed step (undone with the aids).
bool sTestAidFixedFrameTime = false;


ZUArray<ZCTestCommand> sTestCommands;

bool IsLoadingThreaded()
{
  return gZarnith && gZarnith->mIsLoadingThreaded;
}

void WaitOutFrame(double inFrameStart)
{
  const double left = kFrameSeconds - (ZFGetTime() - inFrameStart);
  if (left > 0.0)
  {
    const int32 milliseconds = static_cast<int32>(left * 1000.0);
    ZFSleep(milliseconds > 0 ? milliseconds : 1);
  }
}

// Hands the next typed line to the engine object once it has room for it.
void FeedTestCommand()
{
  if (sTestCommands.IsEmpty() || !gZarnith || gZarnith->mTextToExecute.GetStringLength() > 0)
    return;
  const ZCTestCommand& next = sTestCommands[0];
  const int64 due = ZFResolveTestFrameKey({next.mFrame, next.mEvent, next.mOccurrence});
  if (due < 0 || due > static_cast<int64>(gZarnith->mFrameCount))
    return;
  gZarnith->mTextToExecute = sTestCommands[0].mLine;
  sTestCommands.RemoveAt(0);
}


bool Reject(const ZChar* inReason)
{
  ZFPrintf(gTextWriter, u"ZARNITH_TEST_COMMANDS ignored: %ls", inReason);
  return false;
}
}  // namespace

bool ZFParseTestCommands(const ZChar* inText, ZUArray<ZCTestCommand>& outCommands)
{
  ZUArray<ZCTestCommand> commands;
  const ZChar* piece = inText ? inText : u"";
  while (*piece)
  {
    const ZChar* end = piece;
    while (*end && *end != u';')
      ++end;
    if (end != piece)
    {
      // "N:" or "E/N:" in front holds the line back until frame N (after event E); a line
      // with neither before its first colon is taken whole.
      const ZChar* colon = piece;
      while (colon != end && *colon != u':')
        ++colon;
      const ZChar* digits = piece;
      while (digits != colon && *digits >= u'0' && *digits <= u'9')
        ++digits;
      ZCTestCommand command;
      command.mFrame = 0;
      const ZChar* lineStart = piece;
      if (colon != end && colon != piece && digits == colon)
      {
        if (!ZFParseTestFrameNumber(piece, colon, command.mFrame))
          return Reject(u"a frame number does not fit in 32 bits");
        lineStart = colon + 1;
      }
      else if (colon != end && ZFLooksLikeTestEventKey(piece, colon))
      {
        ZCTestFrameKey key;
        if (!ZFParseTestFrameKey(piece, colon, key))
          return Reject(u"a frame's key is not E/N or E.K/N with E a known event and K from 1 to 64");
        command.mFrame = key.mFrame;
        command.mEvent = key.mEvent;
        command.mOccurrence = key.mOccurrence;
        lineStart = colon + 1;
      }
      if (end - lineStart > kMaxTestCommandLength)
        return Reject(u"a line is too long");
      if (commands.GetLength() >= kMaxTestCommands)
        return Reject(u"too many lines");
      for (const ZChar* p = lineStart; p != end; ++p)
      {
        const ZChar one[2] = {*p, 0};
        command.mLine += ZUString(one);
      }
      if (command.mLine.GetStringLength() > 0)
        commands.Append(command);
    }
    piece = *end ? end + 1 : end;
  }
  outCommands = static_cast<ZUArray<ZCTestCommand>&&>(commands);
  return true;
}

namespace
{
// The test aids' settings undone; the events recorded so far are kept when inForgetEvents is 0
// (a load before the main loop read its lists still counts).
void ClearTestAids(int32 inForgetEvents)
{
  gQuitAfterFrames = 0;
  gQuitAfterEvent = -1;
  gQuitAfterOccurrence = 1;
  ZFWatchTestEvents(false);
  if (inForgetEvents)
    ZFForgetTestEvents();
  if (sTestAidFixedFrameTime)
    gFixedFrameTime = 0.0f;
  sTestAidFixedFrameTime = false;
  sTestCommands.Clear();
  ZFClearTestInput();
}
}  // namespace

void ZFReadTestAidsFromEnvironment()
{
  ClearTestAids(0);
  if (const char* frames = std::getenv("ZARNITH_QUIT_AFTER_FRAMES"))
  {
    const ZUString text(frames);
    ZCTestFrameKey key;
    if (ZFParseTestFrameKey(text.GetCString(), text.GetCString() + text.GetStringLength(), key))
    {
      gQuitAfterFrames = key.mFrame;
      gQuitAfterEvent = key.mEvent;
      gQuitAfterOccurrence = key.mOccurrence;
    }
    else
      ZFPrintf(gTextWriter, u"ZARNITH_QUIT_AFTER_FRAMES ignored: not N, E/N or E.K/N with E a known event");
  }
  if (const char* seconds = std::getenv("ZARNITH_FIXED_FRAME_SECONDS"))
  {
    char* end = nullptr;
    const double step = std::strtod(seconds, &end);
    // The frame clock clamps a step to 0.2 s; a larger fixed one would be clamped anyway.
    if (end != seconds && *end == 0 && step > 0.0 && step <= 0.2)
    {
      gFixedFrameTime = static_cast<float>(step);
      sTestAidFixedFrameTime = true;
    }
    else
      ZFPrintf(gTextWriter, u"ZARNITH_FIXED_FRAME_SECONDS ignored: not a number of seconds above 0 and up to 0.2");
  }
  if (const char* lines = std::getenv("ZARNITH_TEST_COMMANDS"))
  {
    const ZUString text(lines);
    ZFParseTestCommands(text.GetCString(), sTestCommands);
  }
  ZFReadTestInputFromEnvironment();
  bool keyed = gQuitAfterEvent >= 0;
  for (const ZCTestCommand& command : sTestCommands)
    keyed = keyed || command.mEvent >= 0;
  if (keyed && !ZFIsWatchingTestEvents())
    ZFWatchTestEvents(true);
}

void ZFClearTestAids()
{
  ClearTestAids(1);
}

void ZFMainLoop()
{
  ZFReadTestAidsFromEnvironment();
  gIsMainLoopRunning = 1;
  while (ZFIsRunning())
    ZFMainLoopPass(1);
  gIsMainLoopRunning = 0;
  ZFClearTestAids();
}

void ZFMainLoopPass(int32 inWaitOutFrame)
{
  const double frameStart = ZFGetTime();
  if (gMemoryManager)
    gMemoryManager->OnFrame();
  if (gZarnith)
  {
    ++gZarnith->mFrameCount;
    // The frame the particle units fill their vertices for, read by the ticker thread too.
    gParticleEngineFrameCount = gZarnith->mFrameCount;
    ZFSetTestEventFrame(gZarnith->mFrameCount);
  }

  if (gZarnith && gZarnith->mMessageBoxHelper.HasPendingMessage() && !IsLoadingThreaded())
    gZarnith->mMessageBoxHelper.ShowPendingMessage();
  if (gIsEditor && !gApplicationActive)
    ZFSleep(1000);

  ZFUpdateFrameTime();
  if (gZarnith && gZarnith->mIsPaused)
    gGameTime -= gFrameDeltaTime;
  // The platform's per-frame hook.
  ZFUpdateVoice();

  // The universe owns the physics scene.
  if (gUseExternalPhysicsEngine && !IsLoadingThreaded())
    ZPhFetchResults(gUniverse ? gUniverse->mPhysicsEnvironment : nullptr);
  // A full-screen switch asked for by another thread.
  if (gZarnith && gWindowManager &&
      std::atomic_ref<int32>(gZarnith->mAnotherThreadWantsToToggleFullScreen).load())
    ZFToggleFullScreenOnMainThread();

  if (!gZarnith || gZarnith->Tick())
  {
    if (gUseExternalPhysicsEngine)
      UpdateFluidParticles(gZarnith ? gZarnith->mFrameCount : 0);
    if (ZUNetManager::sInstance)
      ZUNetManager::sInstance->Update();
    if (gForceFeedbackManager)
      gForceFeedbackManager->Update();
    if (gProfileManager)
      gProfileManager->Update();
    if (gWindowManager)
      gWindowManager->TickWindows();
  }

  if (!IsLoadingThreaded())
  {
    // The window manager's messages carry the stop signal (the main window closed); without
    // one, the signal is taken here.
    if (gWindowManager)
    {
      if (gZarnith)
        ZFFeedTestInput(gZarnith->mFrameCount);
      gWindowManager->PumpMessages();
    }
    else if (ZFTakeQuitRequest())
      ZFRequestQuit(0);
  }

  if (gUseExternalPhysicsEngine && !IsLoadingThreaded() && !(gZarnith && gZarnith->mIsPaused))
    ZPhStartSimulation(gUniverse ? gUniverse->mPhysicsEnvironment : nullptr, gFrameDeltaTime);

  if (gWindowManager)
    gWindowManager->RenderWindows();
  // With no device able to draw, rendering takes no time, and a device drawing offscreen has no
  // display to wait on at present: the pass waits for the frame's end.
  if (inWaitOutFrame && (!(gIsRendererReady && ZRIsDeviceUsable()) || ZRIsDeviceOffscreen()))
    WaitOutFrame(frameStart);

  WaitForParticleTicker();
  ZRResetDebugDraw();
  // The frame's creates, then every connection's gathered messages leave as datagrams.
  if (gZarnith)
    gZarnith->ReplicatePendingObjects();

  // A pending next game starts here (a host keeping its clients may put it off, frame after
  // frame); the deferred re-join runs only in its place.
  if (!IsLoadingThreaded() && gZarnith && gZarnith->mNextGame)
  {
    if (gZarnith->mNextGame->mShouldLoadNow)
    {
      // Once more, so the loading screen is what stays on screen.
      if (gWindowManager)
        gWindowManager->RenderWindows();
      ZFLoadNextGame(gZarnith->mNextGame);
    }
    else if (gZarnith->mTimeToResendHelloAsClient > 0.0f && gZarnith->mTimeToResendHelloAsClient < gTotalTime)
    {
      gZarnith->mTimeToResendHelloAsClient = 0.0f;
      gZarnith->JoinNetGame(ZUString(), 0, 0);
    }
  }

  FeedTestCommand();
  // A threaded load is waited out: on a slow machine it may outlast the frames a run asked for.
  if ((gQuitAfterFrames > 0 || gQuitAfterEvent >= 0) && gZarnith && !gZarnith->mIsLoadingThreaded)
  {
    const int64 last = ZFResolveTestFrameKey({gQuitAfterFrames, gQuitAfterEvent, gQuitAfterOccurrence});
    if (last >= 0 && static_cast<int64>(gZarnith->mFrameCount) >= last)
      ZFRequestQuit(0);
  }
}
