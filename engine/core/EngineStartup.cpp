// Start-up and shutdown (see EngineStartup.h).
//
// Services this machine lacks (a display, a device) are absent rather than faked: the render device
// is the no-device form of d3d/D3D.h; the window manager is the platform layer's (headless
// here). Every step that would use one of them is skipped while it is null, so a headless run goes from entry to exit
// code through the real order of everything that does exist.
#include "engine/core/EngineStartup.h"

#include <atomic>
#include <cstdlib>

#include "d3d/D3D.h"
#include "engine/audio/AudioDriver.h"
#include "engine/core/CommandLine.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/GameFlow.h"
#include "engine/core/MainLoop.h"
#include "engine/core/MessageBoxRouting.h"
#include "engine/core/ScoreBoardRouting.h"
#include "engine/core/RunBanner.h"
#include "engine/core/Zarnith.h"
#include "engine/world/GameConfiguration.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Textures.h"
#include "engine/net/NetManager.h"
#include "engine/particles/Particles.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/FrameSeams.h"
#include "engine/physics/Octree.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformVoice.h"
#include "engine/mesh/Donks.h"
#include "engine/ui/UIThumbnail.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/world/CubeMapRenderer.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/MaterialUsageScan.h"
#include "engine/world/SubstanceEffects.h"
#include "engine/world/Universe.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"
#include "foundation/platform/CompatibilityLayerSupport.h"
#include "foundation/platform/PlatformFunctions.h"

int32 gIsEditorAtStart = 0;
ZCStartupScreens gStartupScreens = {};
ZOObject* gInitialLoadingScreen = nullptr;
ZCModuleEntries gModuleEntries = {};

namespace
{
// Longest name a container identifier keeps: a longer word would be cut to a different name.
constexpr int32 kMaxSectorNameLength = ZUID_MAX_NAME_LENGTH;
// The program's first log line, written once the run log exists.
ZUString sStartLine;
// The sector start-up asked to load, for the line that tells the user what the run does.
ZUString sStartSector;
// Loader threads are waited for this long; longer is fatal.
constexpr int32 kLoaderThreadTimeoutMs = 100000;
// How long a quit waits for a threaded sector load to leave its body.
constexpr int32 kLoadThreadQuitWait = 100000;

int32 ExecuteWithEngineObject(const ZChar* inLine)
{
  return gZarnith ? gZarnith->ExecuteCommand(inLine) : 0;
}

// A game hosted or joined from the command line names its host by address, with no online
// platform behind it: it is a local-network game, which needs no online sign-in to start.
void MarkLocalNetworkGame()
{
  if (gZarnith && gZarnith->mNextGame)
    gZarnith->mNextGame->mIsSystemLink = 1;
}

bool BecomeHostWithEngineObject()
{
  MarkLocalNetworkGame();
  return gZarnith && gZarnith->BecomeNetHost();
}

// "host": a host nobody can reach is no use to anyone, so the run ends (status 1) rather than
// loading its sector. False when it does.
bool HostOrQuit()
{
  if (gStartupActions.mBecomeNetHost())
    return true;
  ZFRequestQuit(1);
  return false;
}

void JoinWithEngineObject(const ZChar* inAddress)
{
  MarkLocalNetworkGame();
  if (gZarnith)
    gZarnith->JoinNetGame(ZUString(inAddress ? inAddress : u""), 0, 0);
}

void FindMatchesWithProfileManager(int32 inJoinImmediately, int32 inQueryIndex)
{
  if (gProfileManager)
    gProfileManager->FindMatches(inJoinImmediately, inQueryIndex);
}

bool ContainsWord(const ZChar* inText)
{
  return gCommandLine.FindText(inText) != nullptr;
}

// The pending name names a container the file manager knows. Only the table is asked: the
// name is never used as a path.
bool NamesContainer(const ZUString& inName)
{
  if (inName.GetStringLength() > kMaxSectorNameLength || !gFileManager)
    return false;
  const ZUID containerID(inName.GetCString(), 1);
  return gFileManager->GetContainerFileName(containerID).GetStringLength() > 0;
}

// Words the command line gives a meaning of their own: the first words of the dispatch (and
// "test"), then those that count anywhere in the line. Such a word naming no sector is no mistake.
const ZChar* const kFirstWords[] = {u"test <suite>",    u"host <sector>", u"join <address>",
                                    u"xblhost <sector>", u"xbljoin",       u"+connect_lobby <lobby>",
                                    u"buildshaders"};
const ZChar* const kWordsAnywhere[] = {u"compile",       u"cacheshaderusage", u"buildshaders",  u"nolog",
                                       u"nologging",     u"nopostprocess",    u"nodistortionpass",
                                       u"nodepthtexture", u"pix",             u"dumpshaders",   u"dumpmovie",
                                       u"noshadows"};

bool HasMeaningOfItsOwn(const ZUString& inWord)
{
  for (const ZChar* word : kFirstWords)
  {
    // Up to the space before a placeholder.
    int32 length = 0;
    while (word[length] && word[length] != u' ')
      ++length;
    if (inWord.GetStringLength() == length && ZFStrNCmp(inWord.GetCString(), word, length) == 0)
      return true;
  }
  // These count as substrings of the line, so a word holding one has that meaning too.
  for (const ZChar* word : kWordsAnywhere)
    if (inWord.FindText(word) != nullptr)
      return true;
  return false;
}

// The words and sectors a command line may name, as one line.
ZUString KnownWordsLine()
{
  ZUString line(u"words the program knows:");
  const char16_t* separator = u" ";
  for (const ZChar* word : kFirstWords)
  {
    line += ZUString::Format(u"%ls%ls", separator, word);
    separator = u", ";
  }
  for (const ZChar* word : kWordsAnywhere)
    if (!(ZUString(word) == u"buildshaders"))
      line += ZUString::Format(u", %ls", word);
  line += ZUString(u"; sectors:");
  separator = u" ";
  if (gFileManager)
  {
    const ZUMap<ZUID, ZUString>& table = gFileManager->mContainerFileTable;
    for (int32 i = 0; i < table.GetLength(); ++i)
    {
      const ZUString& path = table[i].mValue;
      const int32 length = path.GetStringLength();
      if (length > 4 && ZFStrICmp(path.GetCString() + length - 4, u".zsc") == 0)
      {
        line += ZUString::Format(u"%ls%ls", separator, table[i].mKey.GetName());
        separator = u", ";
      }
    }
  }
  if (separator[0] == u' ')
    line += ZUString(u" none");
  return line;
}

// The command line named no sector to run: the person who typed it hears why and what the program
// knows, and the run ends with status 2 before anything else starts.
void ReportMissingSector(const ZUString& inMessage)
{
  const ZUString known = KnownWordsLine();
  ZFPrintf(gTextWriter, u"%ls", inMessage.GetCString());
  ZFPrintf(gTextWriter, u"%ls", known.GetCString());
  ZFWriteErrorLine(inMessage.GetCString());
  ZFWriteErrorLine(known.GetCString());
  ZFRequestQuit(2);
}

// A word that should have named a sector names nothing.
void ReportNoSector(const ZUString& inWord)
{
  ReportMissingSector(ZUString::Format(u"no sector named '%ls'", inWord.GetCString()));
}

// "host" named no sector at all: an empty world would open the game port for nobody to play in.
void ReportHostWithoutSector()
{
  ReportMissingSector(ZUString(u"host needs an arena: name the sector to host, as in 'host <sector>'"));
}

// From ioPending on, the first word that names a container; words that name none are skipped
// until one does or the line ends. Empty when none does; outUnknown is then the first word
// tried that has no meaning of its own either (empty when there was none).
ZUString FindSectorWord(ZUString inPending, const ZChar*& ioRest, ZUString& outUnknown)
{
  outUnknown = ZUString();
  while (inPending.GetStringLength() > 0)
  {
    if (NamesContainer(inPending))
      return inPending;
    if (outUnknown.GetStringLength() == 0 && !HasMeaningOfItsOwn(inPending))
      outUnknown = inPending;
    ZFGetNextWord(inPending, ioRest);
  }
  return ZUString();
}

void ExecuteLoadSector(const ZUString& inName)
{
  sStartSector = inName;
  const ZUString line = ZUString::Format(u"loadSector %ls", inName.GetCString());
  gStartupActions.mExecuteCommand(line.GetCString());
}

void ResetTimeBase()
{
  gTotalTime = ZFGetTimeFloat();
  gGameTime = 0.0f;
  gTimeVector = ZCVector4(gTotalTime, ZFCos(gTotalTime), ZFFrac(gTotalTime), 1.0f);
}

void LoadStartupPicture(int32 inSlot)
{
  if (!gFileManager)
    return;
  const ZUString path =
      ZUString::Format(u"%ls\\StartupScreens\\Startup%d.jpg", gFileManager->mRootFolder.GetCString(), inSlot);
  // A picture that is not there is no error: the screens show what they have.
  const uint32 size = gFileManager->GetFileSize(path.GetCString());
  if (size == 0 || size == 0xFFFFFFFFu)
    return;
  gStartupScreens.mTextures[inSlot] = ZFLoadStartupTexture(path.GetCString());
}

// Empties the picture slots; a texture goes when nothing else holds it (the collector).
void ReleaseStartupPictures(int32 inLastSlot)
{
  for (int32 slot = 0; slot <= inLastSlot; ++slot)
    gStartupScreens.mTextures[slot] = nullptr;
}

// A stop signal (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT) taken before the main loop: it ends the
// pictures at once, and the run then ends through the ordinary shutdown (a window closed during
// the pictures returns without one). The loader threads finish their binding first: a binding cut
// short leaves half-read classes that the shutdown could not walk.
// Read by the first loader thread too.
std::atomic<bool> sStopSignalledDuringStartUp{false};

// Takes a stop signal that came in since; true once one has, or once a quit was requested.
bool StopRequestedDuringStartUp()
{
  if (!sStopSignalledDuringStartUp && ZFTakeQuitRequest())
    sStopSignalledDuringStartUp = true;
  return sStopSignalledDuringStartUp || !gIsRunning;
}

// The pictures are loaded and waited for only where somebody can see them.
bool StartupPicturesCanBeSeen()
{
  return gWindowManager && gWindowManager->HasDisplay();
}

// How a started program ends.
enum EStartupOutcome
{
  ESO_RunLoop,           // the main loop, then both shutdown stages
  ESO_SkipLoop,          // a quit before the loop: both shutdown stages
  ESO_TestRunDone,       // the second shutdown stage only
  ESO_ReturnImmediately  // a quit during the start-up pictures: nothing is shut down
};

EStartupOutcome StartProgram(const ZChar* inCommandLine)
{
  gIsRunning = 1;
  sStartSector = ZUString();
  sStopSignalledDuringStartUp = false;
  // From here a stop signal is a request to quit, not the end of the process.
  ZFInstallQuitRequestListener();
  // The run log opens inside the foundation's start; the first line is kept until then.
  sStartLine = ZUString::Format(u"Zarnith Start (%.2f)", ZFGetTime());
  ZFInitEngine(inCommandLine);
  ZFInitPlatformHooks();
  ZFInitFluidParticleHooks();

  ZUString firstWord;
  const ZChar* rest = gCommandLine.GetCString();
  ZFGetNextWord(firstWord, rest);
  ZFPrintf(gTextWriter, u"Running with command: '%ls'", gCommandLine.GetCString());
  // Test and tool runs load no sector: they say what they do before they do it.
  if (firstWord == u"test" || ZFIsToolRun())
    ZFTellUserHowTheRunStarts(firstWord, rest, ZUString());

  if (ZFRunTestsIfRequested(firstWord, rest))
    return ESO_TestRunDone;

  if (gAudioDriver)
  {
    // A driver that fails clears gAudioDriver itself; it is still ours to delete.
    ZUAudioDriver* driver = gAudioDriver;
    if (!driver->InitAudioSystem(32))
    {
      delete driver;
      gAudioDriver = nullptr;
    }
  }
  // Voice chat plays through the audio driver: without one it stays off.
  if (gAudioDriver)
    ZFInitVoice();
  ZFCreateWindowManager(nullptr);
  ZFPrintf(gTextWriter, u"Init Window Manager done (%.2f)", ZFGetTime());
  // The start-up screen shaders draw only the pictures: where nobody can see them, none is
  // compiled (the fixed shaders of the engine object's start come from its shader table).
  if (StartupPicturesCanBeSeen())
    ZRInitStartupScreenShaders();
  else
    ZRLoadBaseDefines();
  ZFPrintf(gTextWriter, u"ZRInitStartupScreenShaders done (%.2f)", ZFGetTime());
  if (gProfileManager)
    gProfileManager->LateInit();

  ZRPrepAndShowFirstStartScreen();
  ZFPrintf(gTextWriter, u"ZRPrepAndShowFirstStartScreen done (%.2f)", ZFGetTime());
  ZRPrepAndShowOtherStartupScreens();
  ZFPrintf(gTextWriter, u"ZRPrepAndShowOtherStartupScreens done (%.2f)", ZFGetTime());
  // A stop signal up to here (the pictures have already ended for it) ends the run through the
  // ordinary shutdown: nothing of the settings is lost.
  StopRequestedDuringStartUp();
  if (sStopSignalledDuringStartUp && gIsRunning)
  {
    ZFPrintf(gTextWriter, u"Stop signal during start-up: shutting down (%.2f)", ZFGetTime());
    ZFRequestQuit(0);
    return ESO_SkipLoop;
  }
  // The main window closed while the pictures showed.
  if (gWindowManager)
    gWindowManager->PumpMessages();
  if (!gIsRunning)
  {
    ZFPrintf(gTextWriter, u"We're finally going to exit (%.2f)", ZFGetTime());
    return ESO_ReturnImmediately;
  }

  ReleaseStartupPictures(4);
  gStartupScreens.mIsInitialLoad = 1;
  ZFPrintf(gTextWriter, u"ZFLoadGameScriptClasses done (%.2f)", ZFGetTime());

  ZFPostScriptLoadedInitEngine();
  ZFPrintf(gTextWriter, u"ZFPostScriptLoadedInitEngine() done (%.2f)", ZFGetTime());

  if (firstWord == u"buildshaders")
  {
    ZRBuildShaders();
    ZFPrintf(gTextWriter, u"Done!");
    ZFRequestQuit(0);
  }
  else if (ContainsWord(u"cacheshaderusage"))
  {
    ZFCacheShaderUsage(gCommandLine);
    ZFPrintf(gTextWriter, u"Done!");
    ZFRequestQuit(0);
    return ESO_SkipLoop;
  }
  else if (ZFIsToolRun())
  {
    // "compile" leaves the engine object without its next game, so the
    // engine cannot tick: this build has no such tool, so the run ends here, cleanly.
    ZFPrintf(gTextWriter, u"The tool this command line asks for is not available; nothing to do.");
    ZFRequestQuit(0);
    return ESO_SkipLoop;
  }

  ResetTimeBase();
  ZFCreateCommanderScreen();
  if (gShouldMarkOldGeneration)
    ZFMarkOldGeneration();
  ZFDispatchFirstWord(firstWord, rest);
  // A dispatch that already ended the run (a word naming nothing, a port it cannot host on) has
  // said why; a banner announcing the run would contradict it.
  if (!ZFIsToolRun() && ZFIsRunning())
    ZFTellUserHowTheRunStarts(firstWord, rest, sStartSector);
  sStartSector = ZUString();
  // Only a threaded load ends the start-up screens itself; an editor load, or a line that
  // loads nothing, would leave them up for good.
  if (!gZarnith || !gZarnith->mIsLoadingThreaded)
    ZFReleaseStartupScreens();
  if (!gIsEditor && gModuleEntries.mGameStartupHook)
    gModuleEntries.mGameStartupHook();
  return gIsRunning ? ESO_RunLoop : ESO_SkipLoop;
}

int32 EndProgram(EStartupOutcome inOutcome)
{
  if (inOutcome == ESO_ReturnImmediately)
    return gExitCode;
  if (inOutcome != ESO_TestRunDone)
  {
    // A quit during a threaded load: the load thread still uses the world and the object model.
    ZFWaitForLoadThread(kLoadThreadQuitWait);
    if (ZUNetManager::sInstance)
      ZUNetManager::sInstance->SendPleaseDisconnectMe();
    ZFShutdownRenderingAndAudio();
  }
  ZFShutdownEngine();
  return gExitCode;
}
}  // namespace

const ZCStartupActions kDefaultStartupActions = {ExecuteWithEngineObject, BecomeHostWithEngineObject,
                                                 JoinWithEngineObject, FindMatchesWithProfileManager};
ZCStartupActions gStartupActions = kDefaultStartupActions;

int32 ZFStartProgram(const ZChar* inCommandLine)
{
  return StartProgram(inCommandLine);
}

int32 ZFEndProgram(int32 inStartOutcome)
{
  return EndProgram(static_cast<EStartupOutcome>(inStartOutcome));
}

int32 ZFMain(const ZChar* inCommandLine)
{
  const EStartupOutcome outcome = StartProgram(inCommandLine);
  if (outcome == ESO_RunLoop)
    ZFMainLoop();
  return EndProgram(outcome);
}

int32 ZFIsToolRun()
{
  return ContainsWord(u"compile") || ContainsWord(u"cacheshaderusage") || ContainsWord(u"buildshaders") ? 1
                                                                                                        : 0;
}

void ZFInitEngine(const ZChar* inCommandLine)
{
  gCommandLine = ZUString(inCommandLine ? inCommandLine : u"");
  ZFInstallMessageBoxRoute();
  if (ZFIsShiftKeyDown())
    gIsEditor = !gIsEditor;

  ZFInitFoundation(gCommandLine.GetCString(), u"Velmora");
  if (sStartLine.GetStringLength() > 0)
    ZFPrintf(gTextWriter, u"%ls", sStartLine.GetCString());
  sStartLine = ZUString();
  // The container index and the application-active flag complete the foundation's start. The
  // index is built from the data folders that the cooked-folder switch chooses.
  gUseCookedFolder = gIniCache.GetInt(u"Config", u"Game", u"UseCookedFolder", 0) != 0;
  gFileManager->BuildContainerFileTable(!ContainsWord(u"compile worryfree"));
  gApplicationActive = 1;
  ZFPrintf(gTextWriter, u"[%f] ZFInitFoundation() done", ZFGetTime());

  if (ContainsWord(u"nolog") || ContainsWord(u"nologging"))
    gLogEnabled = 0;
  ZFPrintf(gTextWriter, u"now here");
  gIsEditorAtStart = gIsEditor;

  gScreenWidth = gIniCache.GetInt(u"Config", u"Display", u"Width", 640);
  gScreenHeight = gIniCache.GetInt(u"Config", u"Display", u"Height", 480);
  if (ZFIsToolRun())
    return;

  gUseLitAlpha = gIniCache.GetInt(u"Config", u"Display", u"UseLitAlpha", 0) != 0;
  gFullscreen = gIsEditor ? 0 : gIniCache.GetInt(u"Config", u"Display", u"Fullscreen", 0) != 0;
  gCompatibilityLayerSupport.SetFullScreen(gFullscreen != 0);
  gMSAALevel = gIniCache.GetInt(u"Config", u"Display", u"MSAALevel", 0);
  gTopMipCountToSkip = gIniCache.GetInt(u"Config", u"Display", u"TopMipCountToSkip", 0);
  ZFSetUseExternalPhysicsEngine(gIniCache.GetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", 0) != 0);
  gLogEnabled = gIniCache.GetInt(u"Config", u"Log", u"UsePCLogging", 1) != 0;

  ZUNetManager::Create();
  ZFPrintf(gTextWriter, u"[%f] Net Manager initted", ZFGetTime());
  ZFCreateProfileManager();
  ZFPrintf(gTextWriter, u"[%f] Profile Manager initted", ZFGetTime());
  ZFCreateForceFeedbackManager();
  if (gIniCache.GetInt(u"Config", u"Audio", u"UseAudio", 0) != 0)
    ZFCreateAudioDriver();
  ZFPrintf(gTextWriter, u"[%f] audio driver initted", ZFGetTime());
  ZFInitOctree();
  ZFPrintf(gTextWriter, u"[%f] octree initted", ZFGetTime());
  if (gUseExternalPhysicsEngine)
    ZPhInitPhysicsEngine();
  ZFPrintf(gTextWriter, u"[%f] ZPhInitPhysicsEngine initted", ZFGetTime());
  ZCNoiseSpec::InitNoiseTables();
  ZFPrintf(gTextWriter, u"[%f] ZCNoiseSpec initted", ZFGetTime());
  ZFCheckVideoMemory();
}

void ZFInitFluidParticleHooks()
{
  // The particles and the renderer sit beside the physics adapter, not above it.
  gFluidParticleRuntimeHooks = ZCFluidParticleRuntimeHooks{
      [] { return gUseExternalPhysicsEngine != 0; }, ZPhCreateFluid, ZPhReleaseFluid, ZPhCreateFluidEmitter,
      ZPhSetFluidEmitterPose, ZPhSetFluidEmitterRate, ZPhReleaseFluidEmitter};
  gFluidParticleBatchHooks = ZCFluidParticleBatchHooks{ZFIsFluidParticleBatchInUse, DrawFluidParticles};
}

void ZFInitPlatformHooks()
{
  // One hook per module; none of the others has start-up work on this platform.
  ZFInitVoicePlatformHook();
}

int32 ZFRunTestsIfRequested(const ZUString& inFirstWord, const ZChar* inRest)
{
  if (inFirstWord != u"test")
    return 0;
  ZFLoadAllScriptClasses();
  ZUString group;
  ZFGetNextWord(group, inRest);
  if (gModuleEntries.mRunTestSuite)
    gModuleEntries.mRunTestSuite(group);
  ZFPrintf(gTextWriter, u"Done!");
  return 1;
}

namespace
{
// ZARNITH_STARTUP_SECONDS=s replaces the seconds each start-up picture stays (0: one frame
// each), so that runs without a person at the screen keep their speed.
float StartupSecondsPerPicture(float inDefault)
{
  const char* value = std::getenv("ZARNITH_STARTUP_SECONDS");
  if (!value || !*value)
    return inDefault;
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  if (*end != 0 || !(seconds >= 0.0) || seconds > 3600.0)
  {
    ZFPrintf(gTextWriter, u"ZARNITH_STARTUP_SECONDS ignored: not a number of seconds");
    return inDefault;
  }
  return static_cast<float>(seconds);
}
}  // namespace

// Declared in EngineStartup.h; defined only here (not a hook).
void ZRPrepAndShowFirstStartScreen()
{
  if (!gIsRunning)
    return;
  const bool canBeSeen = StartupPicturesCanBeSeen();
  if (canBeSeen)
    LoadStartupPicture(1);
  ZUPlatformThread* loader = gThreadManager->CreateThread(
      ZFLoadEngineScriptClassesThreaded, u"ZFLoadEngineScriptClassesThreaded", nullptr, ETF_Waitable);
  if (!gIsEditor && canBeSeen)
    ZRShowStartupScreens(gStartupScreens.mTextures, 1, 1, StartupSecondsPerPicture(7.0f),
                         StopRequestedDuringStartUp);
  else if (!gIsEditor)
    ZFPrintf(gTextWriter, u"No display: the start-up pictures are skipped");
  loader->WaitAndDestroy(kLoaderThreadTimeoutMs);
}

void ZRPrepAndShowOtherStartupScreens()
{
  if (!gIsRunning)
    return;
  ZUPlatformThread* loader = gThreadManager->CreateThread(
      ZFLoadGameScriptClassesThreaded, u"ZFLoadGameScriptClassesThreaded", nullptr, ETF_Waitable);
  if (!gIsEditor && StartupPicturesCanBeSeen() && !StopRequestedDuringStartUp())
    ZRShowStartupScreens(gStartupScreens.mTextures, 2, 2, StartupSecondsPerPicture(5.0f),
                         StopRequestedDuringStartUp);
  loader->WaitAndDestroy(kLoaderThreadTimeoutMs);
}

void ZFLoadEngineScriptClassesThreaded(ZUPlatformThread*)
{
  if (gIsRunning)
    ZFLoadEngineScriptClasses();
  // Pictures nobody sees, or that a stop signal ended, are not decoded.
  if (!gIsRunning || !StartupPicturesCanBeSeen() || sStopSignalledDuringStartUp)
    return;
  for (int32 slot = 1; slot <= 3; ++slot)
    LoadStartupPicture(slot);
}

void ZFLoadGameScriptClassesThreaded(ZUPlatformThread*)
{
  ZFPrintf(gTextWriter, u"Loading game script classes...");
  if (gIsRunning && gModuleEntries.mGameDataTypeLoader)
    gModuleEntries.mGameDataTypeLoader();
  if (!gIsRunning)
    return;
  const ZUString path = gIniCache.GetString(u"Config", u"Game", u"InitialLoadingScreen", u"");
  ZOUIScreen* screen =
      path.GetStringLength() > 0 ? ZFFindOrLoadObjectOfClass<ZOUIScreen>(path.GetCString()) : nullptr;
  gInitialLoadingScreen = screen;
  // The start sector's load instances it long after start-up; the collector must not take it.
  if (screen)
    screen->SetIsRoot(true);
}

void ZFLoadEngineScriptClasses()
{
  ZFRegisterStoredShaderCreators();
  ZFLoadEngineDataTypes();
  if (gModuleEntries.mTestSuiteDataTypeLoader)
    gModuleEntries.mTestSuiteDataTypeLoader();
}

void ZFLoadAllScriptClasses()
{
  ZFRegisterStoredShaderCreators();
  ZFLoadEngineDataTypes();
  if (gModuleEntries.mGameDataTypeLoader)
    gModuleEntries.mGameDataTypeLoader();
  if (gModuleEntries.mTestSuiteDataTypeLoader)
    gModuleEntries.mTestSuiteDataTypeLoader();
}

void ZFRegisterStoredShaderCreators()
{
  // The stored-shader records are bound with the engine's other records; nothing to register.
}

void ZFPostScriptLoadedInitEngine()
{
  ZFInstallSubstanceImpactEffects();
  ZFInstallCubeMapRenderer();
  ZFInstallMaterialUsageScan();
  ZFInstallThumbnailDonkHooks();
  ZFInstallDonkMaterialUpdate();
  ZFInstallTextureCaptionHook();
  ZFCreateUniverse();
  ZOClass* engineClass = ZFFindClass(gIsEditor ? u"Editor.ZOZarnithEditor" : u"Engine.ZOZarnith");
  ZUID engineID;
  ZOObject* container = nullptr;
  gZarnith = nullptr;
  if (engineClass && ZFResolveObjectPath(engineID, container, u"Zarnith", 1, 0))
    gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(engineClass, engineID, container, nullptr, nullptr, 0));
  ZFAssert(gZarnith);
  gDebugTextRecords = &gZarnith->mDebugTextRecords;
  gZarnith->CreateInputHandler();
  gZarnith->SetIsRoot(true);
  if (gWindowManager)
    gWindowManager->LoadToolCursors();
  gZarnith->Init();
  gNamedObjectRegistry.Register(u"Zarnith", gZarnith);
  ZFInitVGScript();
  ZFInstallScoreBoardRoute();
  ResetTimeBase();
}

namespace
{
// Decimal digits only, and no more than an unsigned 64-bit number holds.
bool IsLobbyNumber(const ZUString& inText)
{
  const ZChar* text = inText.GetCString();
  if (!text || !*text)
    return false;
  uint64 value = 0;
  for (const ZChar* c = text; *c; ++c)
  {
    if (*c < u'0' || *c > u'9')
      return false;
    const uint64 digit = uint64(*c - u'0');
    if (value > (~uint64(0) - digit) / 10)
      return false;
    value = value * 10 + digit;
  }
  return true;
}
}  // namespace

void ZFDispatchFirstWord(const ZUString& inFirstWord, const ZChar* inRest)
{
  if (inFirstWord.GetStringLength() == 0)
  {
    if (!gIsEditor)
      ZFLoadStartSectorFromConfig();
    return;
  }

  ZUString pending;
  bool becomeHost = false;
  if (gIsEditor)
  {
    pending = inFirstWord;
  }
  else if (inFirstWord == u"xblhost")
  {
    ZFGetNextWord(pending, inRest);
  }
  else if (inFirstWord == u"+connect_lobby")
  {
    // A decimal unsigned 64-bit lobby number, handed to the online platform when it is up.
    ZUString lobby;
    ZFGetNextWord(lobby, inRest);
    if (!IsLobbyNumber(lobby))
      ZFPrintf(gTextWriter, u"+connect_lobby: '%ls' is not a lobby number", lobby.GetCString() ? lobby.GetCString() : u"");
    else if (gProfileManager && gProfileManager->JoinInvitedLobby(lobby))
      ZFLoadStartSectorFromConfig();
  }
  else if (inFirstWord == u"xbljoin")
  {
    gStartupActions.mFindMatches(1, 0);
  }
  else if (inFirstWord == u"host")
  {
    ZFGetNextWord(pending, inRest);
    becomeHost = true;
  }
  else if (inFirstWord == u"join")
  {
    ZUString address;
    ZFGetNextWord(address, inRest);
    gStartupActions.mJoinNetGame(address.GetCString());
  }
  else
  {
    pending = inFirstWord;
  }

  // The sector is looked up first, so that a host whose sector names nothing never opens.
  ZUString unknown;
  const ZUString sector = FindSectorWord(pending, inRest, unknown);
  if (sector.GetStringLength() == 0 && unknown.GetStringLength() > 0)
  {
    ReportNoSector(unknown);
    return;
  }
  // A host with no arena would open the game port on an empty world that nobody can play in.
  if (becomeHost && sector.GetStringLength() == 0)
  {
    ReportHostWithoutSector();
    return;
  }
  if (becomeHost && !HostOrQuit())
    return;
  if (sector.GetStringLength() > 0)
    ExecuteLoadSector(sector);
}

void ZFLoadStartSectorFromConfig()
{
  const ZUString sector = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  if (sector.GetStringLength() == 0)
    return;
  // The load logs the same line and goes on without a sector; a person at a terminal hears it.
  if (!NamesContainer(sector))
    ZFWriteErrorLine(
        ZUString::Format(u"No sector file for '%ls': nothing is loaded", sector.GetCString()).GetCString());
  ZUPlatformWindow* mainWindow = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (gZarnith && !gIsEditor && mainWindow && gInitialLoadingScreen && ZOUIScreen::sClass &&
      gInitialLoadingScreen->IsOfClass(ZOUIScreen::sClass))
    mainWindow->PushScreenFromTemplate(static_cast<ZOUIScreen*>(gInitialLoadingScreen));
  ExecuteLoadSector(sector);
}

void ZFCheckVideoMemory()
{
  const int32 megabytes = static_cast<int32>(ZRQueryVideoMemory() >> 20);
  if (megabytes == 0)
  {
    ZFPrintf(gTextWriter, u"Failed to detect VRAM! Will continue at your own risk!");
  }
  else if (megabytes < 120)
  {
    ZFShowMessageBox(gIniCache.GetLocalizedString(u"NotEnoughVRAM").GetCString(), nullptr, 0);
    ZFPrintf(gTextWriter, u"You have %i MB of VRAM, so we're going to quit!", megabytes);
    ZFExit(0);
  }
  else if (megabytes < 240)
  {
    if (gTopMipCountToSkip != 1)
    {
      gTopMipCountToSkip = 1;
      ZFShowMessageBox(gIniCache.GetLocalizedString(u"LowVRAMTurningOffHQTextures").GetCString(), nullptr, 0);
      gIniCache.SetInt(u"Config", u"Display", u"TopMipCountToSkip", 1);
    }
    ZFPrintf(gTextWriter, u"You have %i MB of VRAM, disabling High Quality Textures!", megabytes);
  }
  else
  {
    ZFPrintf(gTextWriter, u"You have %i MB of VRAM, and you're good to go!", megabytes);
  }
}

void ZFSetUseExternalPhysicsEngine(int32 inUse)
{
  gUseExternalPhysicsEngine = inUse;
  gIniCache.SetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", inUse);
}

void ZFReleaseStartupScreens()
{
  ReleaseStartupPictures(3);
  gStartupScreens.mIsInitialLoad = 0;
}

void ZFShutdownRenderingAndAudio()
{
  const bool isLoadingThreaded = gZarnith && gZarnith->mIsLoadingThreaded;
  if (gUseExternalPhysicsEngine && !isLoadingThreaded)
    ZPhFetchResults(nullptr);
  if (gMemoryManager)
    gMemoryManager->OnFrame();
  if (gZarnith)
    ZFSaveShaderTable(gZarnith->mShaderTable);
  // Local brains let go of their HUDs and camera views while the windows that own them exist.
  if (ZOLocalBrain::sClass)
  {
    for (ZUObjectIterator<ZOLocalBrain> it(ZOLocalBrain::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
      it.GetCurrent()->ReleaseLocalState();
  }
  if (gWindowManager)
  {
    gWindowManager->PopAllScreensOfAllWindows();
    while (!gWindowManager->mWindows.IsEmpty())
      delete gWindowManager->mWindows.GetLast();
  }
  // The fluid goes with the universe's scene, which holds it.
  ZFReleaseFluidParticles();
  ZFDestroyUniverse();
  if (gAudioDriver)
    gAudioDriver->Shutdown();
  ZRShutdownDevice();
}

void ZFShutdownEngine()
{
  ZCNoiseSpec::FreeNoiseTables();
  // A test run never made an engine object.
  if (gZarnith)
    gZarnith->Shutdown();
  ZUNetManager::Destroy();
  ZFSaveCommanderHistory();
  gIniCache.SaveChangedFiles();
  if (gUseExternalPhysicsEngine)
    ZPhShutdownPhysicsEngine();
  ZFShutdownVoice();
  ZFDeleteAudioDriver();
  ZFDeleteForceFeedbackManager();
  ZFDeleteProfileManager();
  ZFDeleteWindowManager();
  // Nothing else frees the octree's root.
  ZFDestroyOctree();
  ZFPrintf(gTextWriter, u"done with shutdown engine at %f", ZFGetTime());
  ZFShutdownFoundation();
  // The object tables, and the engine object with them, are gone.
  gZarnith = nullptr;
  gDebugTextRecords = nullptr;
}
