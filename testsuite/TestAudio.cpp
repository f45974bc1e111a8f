// Audio test of "audio": plays "explosion.wav" of the executable's folder through the audio
// driver, first without and then with 3D positioning while the listener sweeps out of and back
// into the sound's range of 8, and logs the voices in use for a person to read. It checks
// nothing; without a driver, the file or a source it says so and returns.
#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RawSoundData.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/platform/PlatformFunctions.h"
#include "testsuite/TestSuite.h"

namespace
{
// The main loop, which advances these, does not run during the tests.
void AdvanceClock()
{
  const float previous = gTotalTime;
  gTotalTime = float(ZFGetTime());
  gFrameDeltaTime = gTotalTime - previous;
}

// A sound that never ends (a device that does not play) is given up after a while.
void UpdateWhilePlaying(ZUAudioSource* inSource)
{
  const double giveUp = ZFGetTime() + 10.0;
  while (inSource->IsPlaying())
  {
    AdvanceClock();
    inSource->Update();
    if (ZFGetTime() > giveUp)
    {
      ZFPrintf(gTextWriter, u"TestAudio: the sound is still playing after 10 s; going on");
      break;
    }
    ZFSleep(1);
  }
}

void MoveListener(ZUAudioDriver* inDriver, ZUEars& ioListener, float inX)
{
  ioListener.mPosition = ZCVector3(inX, 0.0f, 0.0f);
  inDriver->SetEars(0, ioListener);
  inDriver->SetActiveListener(0);
}

void SweepStep(ZUAudioDriver* inDriver, ZUAudioSource* inSource, ZUEars& ioListener, int32 inStep)
{
  ZFSleep(10);
  MoveListener(inDriver, ioListener, float(inStep + 1));
  AdvanceClock();
  inSource->Update();
  ZFPrintf(gTextWriter, u"Channels in use: %d", inDriver->GetActiveVoiceCount());
}

void SweepOut(ZUAudioDriver* inDriver, ZUAudioSource* inSource, ZUEars& ioListener)
{
  for (int32 i = 0; i <= 15; ++i)
    SweepStep(inDriver, inSource, ioListener, i);
}

void SweepIn(ZUAudioDriver* inDriver, ZUAudioSource* inSource, ZUEars& ioListener)
{
  for (int32 i = 15; i >= 0; --i)
    SweepStep(inDriver, inSource, ioListener, i);
}
}  // namespace

void TestAudio()
{
  ZUAudioDriver* driver = gAudioDriver;
  if (!driver)
  {
    ZFPrintf(gTextWriter, u"TestAudio: no audio driver ([Audio] UseAudio is 0): nothing to play");
    return;
  }
  if (!driver->InitAudioSystem(32))
  {
    // The driver said why and cleared gAudioDriver; it is still to be deleted.
    delete driver;
    gAudioDriver = nullptr;
    ZFPrintf(gTextWriter, u"TestAudio: the audio driver did not start: nothing to play");
    return;
  }
  ZORawSoundData* data = nullptr;
  if (gFileManager)
  {
    const ZUString path = gFileManager->GetExecutableFolder() + ZUString(u"\\explosion.wav");
    data = ZFImportRawSoundData(path.GetCString(), nullptr);
  }
  ZUAudioSource* source = data ? driver->CreateSource(data, 1.0f, 1.0f, 1) : nullptr;
  if (!source)
  {
    ZFPrintf(gTextWriter, data ? u"TestAudio: no source could be made from explosion.wav"
                               : u"TestAudio: explosion.wav could not be loaded");
    driver->Shutdown();
    return;
  }
  source->SetMaxFalloffDistance(8.0f);

  ZFPrintf(gTextWriter, u"Channels in use before play: %d", driver->GetActiveVoiceCount());
  source->Play();
  ZFPrintf(gTextWriter, u"Channels in use after play: %d", driver->GetActiveVoiceCount());
  UpdateWhilePlaying(source);
  source->Stop();
  ZFSleep(500);
  ZFPrintf(gTextWriter, u"Channels in use: %d", driver->GetActiveVoiceCount());

  ZUEars listener;
  listener.mPosition = ZCVector3(-1.0f, -1.0f, -1.0f);
  driver->SetEars(0, listener);
  driver->SetActiveListener(0);
  source->SetPositional(1);
  source->SetRelativeToListener(0);
  source->Play();
  SweepOut(driver, source, listener);
  SweepIn(driver, source, listener);
  UpdateWhilePlaying(source);
  source->Stop();

  MoveListener(driver, listener, 16.0f);
  source->Play();
  SweepIn(driver, source, listener);
  SweepOut(driver, source, listener);
  UpdateWhilePlaying(source);
  source->Stop();

  driver->DestroySource(source);
  driver->Shutdown();
}
