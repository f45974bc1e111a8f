#include "engine/core/Zarnith.h"

#include "engine/audio/AudioDriver.h"
#include "engine/core/EngineStartup.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Octree.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ReflectionConsole.h"
#include "foundation/platform/PlatformFunctions.h"

ZR_DEFINE_CLASS(ZOZarnith, ZOZARNITH_MEMBERS)

ZOZarnith* gZarnith = nullptr;

ZOZarnith::~ZOZarnith() = default;

ZOZarnith* ZOZarnith::AsZarnith()
{
  return this;
}

int32 ZOZarnith::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inCode;
  (void)inEventType;
  (void)inValue;
  return 0;
}

int32 ZOZarnith::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  (void)inController;
  (void)inCode;
  (void)inEventType;
  (void)inValue;
  return 0;
}

int32 ZOZarnith::ExecuteCommand(const ZChar* inCommand)
{
  // The engine's own console commands and the universe's link come with their subsystems; until
  // then every line goes to the chain's last link, the object model's interpreter. Only local
  // console input arrives here (typed lines and start-up's own commands), which that
  // interpreter requires.
  return ZFExecuteReflectionCommand(inCommand);
}

void ZOZarnith::OnEditorViewRendered(ZUCameraView* inView, void* inViewData, int32 inIsFirstPass)
{
  (void)inView;
  (void)inViewData;
  (void)inIsFirstPass;
}

void ZOZarnith::OnEditorViewSetUp(ZUCameraView* inView)
{
  (void)inView;
}

void ZOZarnith::OnEditorViewSetUpDone(ZUCameraView* inView)
{
  (void)inView;
}

namespace
{
// The per-frame cross-fade of the background music's volumes.
void UpdateBackgroundMusicVolumes(ZOZarnith& ioEngine)
{
  // A transition time of 0 (or less) switches at once instead of dividing by it.
  const float step = ioEngine.mBackgroundMusicTransitionTime > 0.0f
                         ? gFrameDeltaTime / ioEngine.mBackgroundMusicTransitionTime
                         : 1.0f;
  const float current = ioEngine.mCurrentBackgroundMusicVolume + step;
  const float previous = ioEngine.mPreviousBackgroundMusicVolume - step;
  ioEngine.mCurrentBackgroundMusicVolume = current < 1.0f ? current : 1.0f;
  ioEngine.mPreviousBackgroundMusicVolume = previous > 0.0f ? previous : 0.0f;
  // The music sources themselves play once the audio driver exists.
}
}  // namespace

int32 ZOZarnith::Tick()
{
  if (mIsLoadingThreaded)
  {
    // Completing a threaded sector load comes with sector loading.
    ZFSleep(100);
    return 1;
  }
  if (mNextGame->mWantsToReturnToStartSector > 0)
  {
    --mNextGame->mWantsToReturnToStartSector;
    ZFPrintf(gTextWriter, u"Zarnith::Tick() Wants To ReturnToStartSector.");
    // At 0 the return itself comes with game flow.
    return 0;
  }
  if (mTextToExecute.GetStringLength() > 0)
  {
    ExecuteCommand(mTextToExecute.GetCString());
    mTextToExecute = ZUString();
  }
  // The game logic, the glyph recognizer, the universe and a client's hello tick once their
  // subsystems exist.
  UpdateBackgroundMusicVolumes(*this);
  if (gAudioDriver)
    ZFUpdateAudio();
  if (gShouldMarkOldGeneration)
    ZFMarkOldGeneration();
  // A cycle that has started steps every frame; a new one starts mTimeBetweenGC after the last
  // step.
  if (mTimeOfLastGC + mTimeBetweenGC < gTotalTime || !ZFIsGarbageCollectionIdle())
  {
    ZFGarbageCollectionStep();
    mTimeOfLastGC = gTotalTime;
  }
  ZFUpdateBroadphaseHitBuffer();
  return 1;
}

void ZOZarnith::Init()
{
  // The render switches, settings, default objects and shader table come with the renderer and
  // the rest of the engine object.
  if (ZFIsToolRun())
    return;
  mDefaultTerrainMesh = nullptr;
  mNextGame = static_cast<ZOGameConfiguration*>(
      ZFCreateObject(ZOGameConfiguration::sClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
}

void ZOZarnith::Shutdown()
{
  ZFStopParticleSystem();
}

void ZOZarnith::OnObjectChanged(ZOObject* inObject, const ZChar* inWhat)
{
  (void)inObject;
  (void)inWhat;
}

int32 ZOZarnith::QueryViewSetting(const ZChar* inQuery, int32& outValue)
{
  (void)inQuery;
  (void)outValue;
  return 0;
}

void ZOZarnith::UnusedOperation1()
{
}

void ZOZarnith::OnSectorUnloading(ZOSector* inSector)
{
  (void)inSector;
}

void ZOZarnith::UnusedOperation2()
{
}

void ZOZarnith::UpdateNetworking()
{
}

int32 ZOZarnith::HandleThumbnailPress(int32 inButtonState1, int32 inButtonState2, int32 inValue1,
                                      int32 inValue2)
{
  (void)inButtonState1;
  (void)inButtonState2;
  (void)inValue1;
  (void)inValue2;
  return 0;
}

float ZOZarnith::UnusedOperation3(int32 inValue1, int32 inValue2)
{
  (void)inValue1;
  (void)inValue2;
  return 1.0f;
}

bool ZOZarnith::ReceivePacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
  return false;
}

bool ZOZarnith::IsAcceptingPackets()
{
  return false;
}

void ZOZarnith::ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}
