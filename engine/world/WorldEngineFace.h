// What the world asks of the engine object. The engine object stands on a higher floor
// (engine/core) and owns this state, so the world declares what it needs here and
// engine/core/Zarnith.cpp defines it. Without an engine object (before start-up makes it, after
// shutdown, in tests that make none) a query answers null or 0 and a setter or notice does
// nothing, unless its line says otherwise. The network role is engine/net/NetRole.h.
#pragma once

#include "engine/net/NetRole.h"
#include "engine/net/NetSessionFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZarnithTypes.h"

class ZOGameConfiguration;
class ZOObject;
class ZOSector;
class ZUString;

// Whether the engine object exists: ZFHasEngineObject, with the transport's questions.

// The running game logic (the engine object's mGameLogic), and its replacement.
ZOObject* ZFGetGameLogic();
void ZFSetGameLogic(ZOObject* inGameLogic);
// The next-game configuration (mNextGame).
ZOGameConfiguration* ZFGetNextGame();
// Whether a single-player game is paused (mIsPaused), and the switch.
int32 ZFIsGamePaused();
void ZFSetGamePaused(int32 inIsPaused);
// Voice to team mates only (mTeamSpeakOnly), set while the scoreboard of a round's end shows.
void ZFSetTeamSpeakOnly(int32 inTeamSpeakOnly);
// SHOW NETDEBUG: the engine object's mShouldShowNetDebugText switches.
void ZFToggleNetDebugText();
// SHADOWS and POSTPROCESS: the engine object's mUseShadows and mUsePostProcessing switches.
void ZFToggleEngineShadows();
void ZFToggleEnginePostProcessing();
// The engine object's OnObjectChanged and OnSectorUnloading notices.
void ZFNotifyObjectChanged(ZOObject* inObject, const ZChar* inWhat);
void ZFNotifySectorUnloading(ZOSector* inSector);
// The engine object's UpdateNetworking now, or asked for at the load's hand-over.
void ZFUpdateNetworking();
void ZFRequestUpdateNetworking();
// The engine object's CheckSignedOut (1: signed out, the return to the start sector is set up).
int32 ZFCheckSignedOut();
// Whether the engine has gone on to the main menu (mHasProceededToMainMenu).
int32 ZFHasProceededToMainMenu();
// The level-container requirements a joining client checks: emptied, or built from the loaded
// level.
void ZFClearLevelContainerRequirements();
void ZFBuildLevelContainerRequirements();
// inObject leaves the objects waiting to be replicated (mObjectsToReplicate).
void ZFRemoveObjectToReplicate(ZOObject* inObject);
// The donks whose distortion was postponed (mPostponedDistortionSet) are forgotten.
void ZFClearPostponedDistortionSet();
// The threaded load's hand-over flags, mIsLoadingThreaded and mDidFinishLoadingThreaded, for
// the memory-ordering contract of engine/world/SectorLoading.cpp. Only with an engine object.
int32& ZFEngineLoadingThreadedFlag();
int32& ZFEngineDidFinishLoadingThreadedFlag();

// What the window manager's input routing asks of the engine object: the key binding it waits
// for (null without an engine object), its own input handling (0: not consumed), the commander
// screen when the commander is on (null otherwise), and the pause switch.
ZUString* ZFGetActionAwaitingKey();
int32 ZFEngineHandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
int32 ZFEngineHandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
int32 ZFIsCommanderEnabled();
ZOObject* ZFGetCommanderScreen();
void ZFTogglePause();

// The game logic's side of pausing: its stage, whether its scoreboard shows, and its pause-menu
// slot. The defaults ask the game logic (an object of another class answers stage 0, so pausing
// does nothing); tests swap them.
struct ZCGameLogicPauseHooks
{
  int32 (*mGetGameStage)(ZOObject* inGameLogic);
  int32 (*mIsScoreBoardShowing)(ZOObject* inGameLogic);
  void (*mOnPauseToggled)(ZOObject* inGameLogic);
};
extern ZCGameLogicPauseHooks gGameLogicPauseHooks;
extern const ZCGameLogicPauseHooks kDefaultGameLogicPauseHooks;

// The world's authority assertions, reported in the engine object's terms as they always were.
#define ZFAssertAuthority() \
  (ZFIsAuthority() ? (void)0 : (void)ZFAssertFailed("gZarnith->IsAuthority()", __FILE__, __LINE__))
