// The engine object's console commands: the first word, upper-cased, is looked up in the table
// below in order; a matching word returns 0 whatever its arguments. Every other line goes on to
// the universe (whose chain ends in the object model's interpreter), or straight to that
// interpreter before the universe exists. Only local console input arrives here (typed lines and
// start-up's own commands), which that interpreter requires.
#include "engine/core/ConsoleCommands.h"

#include <cmath>

#include "d3d/D3D.h"
#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sounds.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/Shaders.h"
#include "engine/script/GlyphRecognizer.h"
#include "engine/script/Montagio.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Entities.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/MemoryUsageReport.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ReferenceSearch.h"
#include "foundation/object/ReflectionConsole.h"
#include "foundation/platform/PlatformFunctions.h"

uint32 gExecutedCommandLines = 0;

namespace
{
bool ZarnithUsesCameraCuts()
{
  return gZarnith && gZarnith->mShouldUseCameraCuts;
}
}  // namespace

bool (*gMontagioShouldUseCameraCuts)() = ZarnithUsesCameraCuts;

bool ZFSpeedUpTimelinePlayback(float inDuration, ZCTimelinePlayback& ioPlayback)
{
  const float left = inDuration - ioPlayback.mPosition;
  if (!(left > 0.0f))
    return false;
  const float speed = 2.0f * left;
  ioPlayback.mPosition = ioPlayback.mPosition * ioPlayback.mSpeedFactor / speed;
  ioPlayback.mSpeedFactor = speed;
  return true;
}

int32 ZFDestroyEntitiesOfClass(ZOClass* inClass)
{
  if (!inClass || !gUniverse)
    return 0;
  // Destroying changes the sectors' lists: gather first.
  ZUArray<ZEEntity*> doomed;
  for (ZUEntityIterator it(inClass); it.IsValid(); it.Next())
    doomed.Append(it.GetCurrent());
  for (int32 i = 0; i < doomed.GetLength(); ++i)
    doomed[i]->Destroy();
  return doomed.GetLength();
}

namespace
{
ZUString NextWord(const ZChar*& ioCursor)
{
  ZUString word;
  ZFGetNextWord(word, ioCursor);
  return word;
}

// A number argument; missing or empty reads as 0.
float NextFloat(const ZChar*& ioCursor)
{
  return ZFStrToFloat(NextWord(ioCursor).GetCString());
}

int32 NextInt(const ZChar*& ioCursor)
{
  return ZFStrToInt(NextWord(ioCursor).GetCString());
}

// The front-end timeline piece inPieceName of the first sector after the transient one, with its
// running instance in the universe's default script environment; null when either is missing.
ZOSOMontagio* FindFrontEndTimeline(const ZChar* inPieceName, ZCStrudelSustainedOperationInstance*& outInstance)
{
  outInstance = nullptr;
  if (!gUniverse || gUniverse->mSectors.GetLength() < 2 || !gUniverse->mSectors[1])
    return nullptr;
  const ZUID id(inPieceName, 0);
  ZOObject* sector = gUniverse->mSectors[1];
  ZOObject* found = ZFGetObjectInContainerTree(id, sector->mLocalContainer ? sector->mLocalContainer : sector);
  if (!found || !ZOSOMontagio::sClass || !found->IsOfClass(ZOSOMontagio::sClass))
    return nullptr;
  ZOSOMontagio* timeline = static_cast<ZOSOMontagio*>(found);
  ZUArray<ZCStrudelSustainedOperationInstance>& instances =
      gUniverse->mDefaultStrudelEnvironment.mSustainedStrudelOperationInstances;
  for (int32 i = instances.GetLastIndex(); i >= 0; --i)
  {
    if (instances[i].mSustainedOperation == timeline)
    {
      outInstance = &instances[i];
      return timeline;
    }
  }
  return nullptr;
}

// The one local brain, or null when there is none or more than one (GetOnlyLocalBrain would
// stop the program on a second).
ZOLocalBrain* SingleLocalBrain()
{
  if (!gUniverse)
    return nullptr;
  ZOLocalBrain* found = nullptr;
  for (int32 i = 0; i < gUniverse->mLocalPlayerAvatars.GetLength(); ++i)
  {
    ZOLocalBrain* brain = gUniverse->GetLocalPlayerBrain(i);
    if (!brain)
      continue;
    if (found)
      return nullptr;
    found = brain;
  }
  return found;
}

// A net knob's value: a non-finite one counts as missing.
float NetKnob(const ZChar*& ioCursor, bool& outGiven)
{
  const ZUString word = NextWord(ioCursor);
  const float value = ZFStrToFloat(word.GetCString());
  outGiven = word.GetStringLength() > 0 && std::isfinite(value);
  return outGiven ? value : 0.0f;
}

// The rest of a "PHYS" line: the visualisation word, as typed.
void ExecutePhys(const ZChar* ioArguments)
{
  if (!gUseExternalPhysicsEngine)
    return;
  ZUString setting;
  ZFGetNextWord(setting, ioArguments);
  ZPhExecuteCommand(setting.GetCString());
}

void ExecuteDumpMemoryUsage(const ZChar* inArguments)
{
  ZFConsoleDumpMemoryUsage(inArguments);
}

void ExecuteDumpStreamBufferSize(const ZChar*)
{
  ZFDumpStreamBufferSize();
}

void ExecuteSpeedUpIdleShipAnimation(const ZChar*)
{
  ZCStrudelSustainedOperationInstance* instance = nullptr;
  ZOSOMontagio* timeline = FindFrontEndTimeline(u"ZOSOMontagio_10", instance);
  if (!timeline)
    return;
  ZCTimelinePlayback playback = {timeline->mSpeed, instance->mDurationInstanced, !instance->mIsPaused};
  if (!ZFSpeedUpTimelinePlayback(timeline->mDuration, playback))
    return;
  timeline->mSpeed = playback.mSpeedFactor;
  instance->mDurationInstanced = playback.mPosition;
}

void ExecuteProceedToMainMenu(const ZChar*)
{
  if (!gZarnith->mHasProceededToMainMenu)
  {
    gZarnith->mHasProceededToMainMenu = 1;
    return;
  }
  ZCStrudelSustainedOperationInstance* instance = nullptr;
  if (ZOSOMontagio* timeline = FindFrontEndTimeline(u"ZOSOMontagio_8", instance))
    timeline->JumpToTime(instance, 12.47f);
}

void ExecuteSetStandardEarsHeight(const ZChar* inArguments)
{
  gZarnith->mStandardEarsHeight = NextFloat(inArguments);
}

void ExecuteSetUniverseMapEarsHeight(const ZChar* inArguments)
{
  gZarnith->mUniverseMapEarsHeight = NextFloat(inArguments);
}

void ExecuteSetMinFalloff(const ZChar* inArguments)
{
  gZarnith->mDefaultSoundMinFalloffDistance = NextFloat(inArguments);
}

void ExecuteSetMaxFalloff(const ZChar* inArguments)
{
  gZarnith->mDefaultSoundMaxFalloffDistance = NextFloat(inArguments);
}

void ExecuteFakeVoice(const ZChar* inArguments)
{
  gZarnith->mFakeVoicePacketsPerSecond = NextInt(inArguments);
}

// The next word names a glyph of the recognizer's search list; it is only compared. Without a
// recognizer there is nothing to set.
void ExecuteFakeGlyph(const ZChar* inArguments)
{
  if (ZOGlyphRecognizer* recognizer = gGetGlyphRecognizer())
    recognizer->SetSeenGlyphByName(NextWord(inArguments));
}

void ExecuteSetSfxVolume(const ZChar* inArguments)
{
  const float value = NextFloat(inArguments);
  ZFPrintf(gTextWriter, u"We got a SETSFXVOLUME token with value: %f ", static_cast<double>(value));
  if (ZOLocalBrain* brain = SingleLocalBrain())
  {
    brain->mSFXVolumeScaler = value;
    brain->ApplyVolumeSettings();
  }
}

void ExecuteSetSpMusicVolume(const ZChar* inArguments)
{
  const float value = NextFloat(inArguments);
  if (ZOLocalBrain* brain = SingleLocalBrain())
  {
    brain->mSPMusicVolumeScaler = value;
    brain->ApplyVolumeSettings();
  }
}

void ExecuteSetMpMusicVolume(const ZChar* inArguments)
{
  const float value = NextFloat(inArguments);
  if (ZOLocalBrain* brain = SingleLocalBrain())
  {
    brain->mMPMusicVolumeScaler = value;
    brain->ApplyVolumeSettings();
  }
}

void ExecuteSetPacketLoss(const ZChar* inArguments)
{
  bool given = false;
  const float value = std::fmin(std::fmax(NetKnob(inArguments, given), 0.0f), 1.0f);
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager)
    return;
  if (value > 0.0f)
  {
    manager->mSimulatedLossRate = value;
    manager->mSimulateLoss = 1;
  }
  else
  {
    manager->mSimulatedLossRate = 0.0f;
  }
}

void ExecutePlayMusic(const ZChar* inArguments)
{
  const ZUString path = NextWord(inArguments);
  if (path.GetStringLength() == 0)
    return;
  if (ZOObject* sound = ZFFindObjectOfClass(ZOSound::sClass, path.GetCString()))
    gZarnith->PlayBackgroundMusic(static_cast<ZOSound*>(sound));
}

void ExecuteStopMusic(const ZChar*)
{
  gZarnith->PlayBackgroundMusic(nullptr);
}

// The frame clock's broken-clock check ends the run on a zero step in the first 3 seconds, and a
// negative or non-finite scale would run the clocks backwards or poison them.
void ExecuteSetSpeed(const ZChar* inArguments)
{
  const float value = NextFloat(inArguments);
  if (!std::isfinite(value) || value < 0.0f || (value == 0.0f && gTotalTime < 3.0f))
  {
    ZFPrintf(gTextWriter, u"SETSPEED %f ignored: the scale must be finite and positive, or 0 after the first 3 seconds",
             static_cast<double>(value));
    return;
  }
  gTimeScale = value;
}

// A longer simulated lag would only hold datagrams in memory.
void ExecuteSetLatency(const ZChar* inArguments)
{
  bool given = false;
  const float value = std::fmin(std::fmax(NetKnob(inArguments, given), 0.0f), 10.0f);
  if (ZUNetManager* manager = ZUNetManager::sInstance)
    manager->mSimulatedLag = value;
}

void ExecutePacketLossDecay(const ZChar* inArguments)
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager)
    return;
  bool given = false;
  const float smoothing = NetKnob(inArguments, given);
  if (given)
    manager->mStatsSmoothing = smoothing;
  const float interval = NetKnob(inArguments, given);
  if (given)
    manager->mStatsInterval = interval;
}

void ExecuteStatSmoothing(const ZChar*)
{
  ZFShowMessageBox(u"Stats are disabled in the current build.", nullptr, 0);
}

void ExecuteXbl(const ZChar* inArguments)
{
  const ZUString what = NextWord(inArguments).ToUpper();
  if (!gProfileManager)
    return;
  if (what == u"START")
    gProfileManager->StartOnlineMatch();
  else if (what == u"JOIN")
    gProfileManager->FindMatches(1, 0);
}

void ExecuteNet(const ZChar* inArguments)
{
  const ZUString what = NextWord(inArguments).ToUpper();
  // A game hosted or joined by address has no online platform behind it: a local-network
  // game, which needs no online sign-in to start (as from the command line).
  if ((what == u"HOST" || what == u"JOIN") && gZarnith->mNextGame)
    gZarnith->mNextGame->mIsSystemLink = 1;
  if (what == u"HOST")
    gZarnith->BecomeNetHost();
  else if (what == u"JOIN")
    gZarnith->JoinNetGame(NextWord(inArguments), 0, 0);
}

void ExecuteBoom(const ZChar*)
{
  ZFDestroyEntitiesOfClass(ZFFindClass(u"Engine.ZEPhysicsEngineRigidMeshEntity"));
}

void ExecuteDrawAxes(const ZChar*)
{
  gZarnith->mDrawCoordinateAxes = !gZarnith->mDrawCoordinateAxes;
}

void ExecuteGetPathToRoot(const ZChar* inArguments)
{
  ZFConsoleGetPathToRoot(inArguments);
}

void ExecuteGetAllRefs(const ZChar* inArguments)
{
  ZFConsoleGetAllRefs(inArguments);
}

void ExecuteSize(const ZChar* inArguments)
{
  const int32 width = NextInt(inArguments);
  const int32 height = NextInt(inArguments);
  const ZUString modeWord = NextWord(inArguments);
  const int32 mode = modeWord.GetStringLength() > 0 ? ZFStrToInt(modeWord.GetCString()) : 2;
  // A window of no size cannot be drawn into.
  if (width <= 0 || height <= 0)
  {
    ZFPrintf(gTextWriter, u"SIZE %i x %i ignored: a window needs a width and a height", width, height);
    return;
  }
  if (gWindowManager)
    gWindowManager->SetDisplayMode(width, height, mode, false);
}

void ExecuteGetRes(const ZChar*)
{
  ZRAddDebugText(ZUString::Format(u"Current resolution: %i x %i", gScreenWidth, gScreenHeight), 5.0f,
                 ZCByteColor(255, 255, 255, 255));
}

// "SETGPV" and "SETGNPV": a global volume modifier of the driver, kept in the configuration; a
// missing number reads as 0.
float ReadAudioModifier(const ZChar* ioArguments)
{
  ZUString value;
  ZFGetNextWord(value, ioArguments);
  return ZFStrToFloat(value.GetCString());
}

void ExecuteSetGlobalPositionalVolume(const ZChar* ioArguments)
{
  const float value = ReadAudioModifier(ioArguments);
  if (gAudioDriver)
    gAudioDriver->mGlobalPositionalVolumeModifier = value;
  gIniCache.SetFloat(u"Config", u"Audio", u"GlobalPositionalVolumeModifier", value);
}

void ExecuteSetGlobalNonPositionalVolume(const ZChar* ioArguments)
{
  const float value = ReadAudioModifier(ioArguments);
  if (gAudioDriver)
    gAudioDriver->mGlobalNonPositionalVolumeModifier = value;
  gIniCache.SetFloat(u"Config", u"Audio", u"GlobalNonPositionalVolumeModifier", value);
}

// The renderer writes it when the frame is presented.
void ExecuteScreenShot(const ZChar*)
{
  gIsScreenShotRequested = true;
}

void ExecuteSgt(const ZChar*)
{
  ZFPrintf(gTextWriter, u"time spent generating %i shaders: %f", gShaderGenerationCount,
           static_cast<double>(gShaderGenerationSeconds));
}

struct ZCConsoleCommandRow
{
  const ZChar* mWord;
  void (*mRun)(const ZChar* inArguments);
};

// In the order the words are tested; the first match wins.
const ZCConsoleCommandRow kConsoleCommands[] = {
    {u"PHYS", ExecutePhys},
    {u"SETGPV", ExecuteSetGlobalPositionalVolume},
    {u"SETGNPV", ExecuteSetGlobalNonPositionalVolume},
    {u"DUMPMEMORYUSAGE", ExecuteDumpMemoryUsage},
    {u"DUMPSTREAMBUFFERSIZE", ExecuteDumpStreamBufferSize},
    {u"SPEEDUPIDLESHIPANIMATION", ExecuteSpeedUpIdleShipAnimation},
    {u"PROCEEDTOMAINMENU", ExecuteProceedToMainMenu},
    {u"SETSTANDARDEARSHEIGHT", ExecuteSetStandardEarsHeight},
    {u"SETUNIVERSEMAPEARSHEIGHT", ExecuteSetUniverseMapEarsHeight},
    {u"SETMINFALLOFF", ExecuteSetMinFalloff},
    {u"SETMAXFALLOFF", ExecuteSetMaxFalloff},
    {u"FAKEVOICE", ExecuteFakeVoice},
    {u"FAKEGLYPH", ExecuteFakeGlyph},
    {u"SETSFXVOLUME", ExecuteSetSfxVolume},
    {u"SETSPMUSICVOLUME", ExecuteSetSpMusicVolume},
    {u"SETMPMUSICVOLUME", ExecuteSetMpMusicVolume},
    {u"SETPACKETLOSS", ExecuteSetPacketLoss},
    {u"PLAYMUSIC", ExecutePlayMusic},
    {u"STOPMUSIC", ExecuteStopMusic},
    {u"SETSPEED", ExecuteSetSpeed},
    {u"SETLATENCY", ExecuteSetLatency},
    {u"PACKETLOSSDECAY", ExecutePacketLossDecay},
    {u"STATSMOOTHING", ExecuteStatSmoothing},
    {u"XBL", ExecuteXbl},
    {u"NET", ExecuteNet},
    {u"SCREENSHOT", ExecuteScreenShot},
    {u"SGT", ExecuteSgt},
    {u"BOOM", ExecuteBoom},
    {u"DRAWAXES", ExecuteDrawAxes},
    {u"GETPATHTOROOT", ExecuteGetPathToRoot},
    {u"GETALLREFS", ExecuteGetAllRefs},
    {u"SIZE", ExecuteSize},
    {u"GETRES", ExecuteGetRes},
};
}  // namespace

int32 ZOZarnith::ExecuteCommand(const ZChar* inCommand)
{
  // The chain reaches every object and the file system: the main thread's own input only.
  ZFAssert(!gThreadManager || ZFIsMainThread());
  ++gExecutedCommandLines;
  const ZChar* cursor = inCommand ? inCommand : u"";
  ZUString word;
  ZFGetNextWord(word, cursor);
  word = word.ToUpper();
  for (const ZCConsoleCommandRow& row : kConsoleCommands)
  {
    if (word == row.mWord)
    {
      row.mRun(cursor);
      return 0;
    }
  }
  const int32 taken =
      gUniverse ? gUniverse->ExecuteCommand(inCommand) : ZFExecuteReflectionCommand(inCommand);
  // A line no interpreter took would otherwise vanish without a trace; a blank one says nothing.
  const ZChar* rest = inCommand;
  if (!taken && rest && !ZFSkipWhitespace(rest))
    ZFPrintf(gTextWriter, u"Unknown command: %ls", inCommand);
  return taken;
}
