// The program's spine from entry to exit code: engine start-up (foundation, platform services,
// the class bindings on two loader threads while the start-up pictures show, the engine object
// and the first sector), the main loop, and the two shutdown stages.
//
// The game and the test suite are modules the engine cannot name; the program hands their
// entries in through gModuleEntries before it calls ZFMain.
#pragma once

#include "foundation/core/ZUString.h"
#include "engine/render/DisplaySettings.h"
#include "foundation/core/ZarnithTypes.h"

class ZOObject;
class ZUPlatformThread;

// Editor mode as it was when the logging switches had been read; object creation reads it.
extern int32 gIsEditorAtStart;

// The start-up pictures: slots 1 to 3 hold "Startup1.jpg" to "Startup3.jpg", 0 and 4 stay empty.
struct ZCStartupScreens
{
  ZOObject* mTextures[5];
  // Set from the release of the pictures until the first sector has loaded.
  int32 mIsInitialLoad;
};
extern ZCStartupScreens gStartupScreens;
// The screen [Game] InitialLoadingScreen names, or null.
extern ZOObject* gInitialLoadingScreen;

struct ZCModuleEntries
{
  // The game module's class binding (second loader thread).
  void (*mGameDataTypeLoader)();
  // The test suite's class registration (part of loading the engine classes).
  void (*mTestSuiteDataTypeLoader)();
  // Runs the test group named by the word; returns only when no check failed.
  void (*mRunTestSuite)(ZUString& ioTestName);
  // The game's start-up hook, run outside the editor once the first sector is chosen.
  void (*mGameStartupHook)();
};
extern ZCModuleEntries gModuleEntries;

// What the first-word dispatch and the start sector do with what they pick. The defaults ask
// the engine object and the profile manager; tests and the command-line fuzz target record the
// calls instead.
struct ZCStartupActions
{
  int32 (*mExecuteCommand)(const ZChar* inLine);
  // False when the host cannot be reached (the reason is already on standard error).
  bool (*mBecomeNetHost)();
  void (*mJoinNetGame)(const ZChar* inAddress);
  void (*mFindMatches)(int32 inJoinImmediately, int32 inQueryIndex);
};
extern ZCStartupActions gStartupActions;
extern const ZCStartupActions kDefaultStartupActions;

// The whole run: start-up, main loop, shutdown. Returns the exit code.
int32 ZFMain(const ZChar* inCommandLine);
// ZFMain in two halves around the main loop, for measuring: ZFStartProgram returns what the
// run needs next (0: the main loop), which ZFEndProgram takes to shut down as far as needed and
// return the exit code.
int32 ZFStartProgram(const ZChar* inCommandLine);
int32 ZFEndProgram(int32 inStartOutcome);

// Foundation and engine services up to the video-memory check.
void ZFInitEngine(const ZChar* inCommandLine);
// The modules' initialisation hooks; none of them has work to do.
void ZFInitPlatformHooks();
// Points the fluid particle units and the scene pass's fluid batch at the physics adapter.
void ZFInitFluidParticleHooks();
// The test run when the first word is "test": 1 when it happened, else 0.
int32 ZFRunTestsIfRequested(const ZUString& inFirstWord, const ZChar* inRest);

// The start-up screens, shown while the script classes load; engine code under the renderer's
// prefix, defined in EngineStartup.cpp. The pictures go through d3d's ZRShowStartupScreens.
void ZRPrepAndShowFirstStartScreen();
void ZRPrepAndShowOtherStartupScreens();
void ZFLoadEngineScriptClassesThreaded(ZUPlatformThread* inThread);
void ZFLoadGameScriptClassesThreaded(ZUPlatformThread* inThread);
void ZFLoadEngineScriptClasses();
void ZFLoadAllScriptClasses();
void ZFRegisterStoredShaderCreators();

// The universe, the engine object, its Init and registration, and the time base.
void ZFPostScriptLoadedInitEngine();
// Picks the first sector from the command line (first word, the words after it).
void ZFDispatchFirstWord(const ZUString& inFirstWord, const ZChar* inRest);
// Loads [Game] StartSector.
void ZFLoadStartSectorFromConfig();
// Quits, lowers texture quality or goes on, by the amount of video memory.
void ZFCheckVideoMemory();
void ZFSetUseExternalPhysicsEngine(int32 inUse);
// Releases any start-up picture still held and clears mIsInitialLoad.
void ZFReleaseStartupScreens();

// The two shutdown stages.
void ZFShutdownRenderingAndAudio();
void ZFShutdownEngine();

// A tool run: "compile", "cacheshaderusage" or "buildshaders" anywhere in the command line.
int32 ZFIsToolRun();
