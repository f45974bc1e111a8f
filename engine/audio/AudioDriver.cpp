#include "engine/audio/AudioDriver.h"

#include "foundation/core/TextWriter.h"

ZUAudioDriver* gAudioDriver = nullptr;

void ZFCreateAudioDriver()
{
  ZFPrintf(gTextWriter, u"No audio back end in this build: running without sound");
}

void ZFDeleteAudioDriver()
{
  delete gAudioDriver;
  gAudioDriver = nullptr;
}

void ZFUpdateAudio()
{
}
