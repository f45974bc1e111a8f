/*
 * Plays sound data through the platform's audio engine, with one driver that owns the engine and
 * its output and one voice per playing source. Queued data becomes a list of buffer records. Play
 * makes the voice, submits slices ahead and starts it, and Update polls how many have ended, tops
 * up the queue and stops the source after the last one. Sources share the driver's listener,
 * distance curve and active voice count through pointers, so the driver has to outlive them. The
 * format of a source is fixed by the first data queued, which therefore has to come before Play.
 */
#include "windows/audio/XAudio2Source.h"

#include <cmath>

#include "engine/audio/RawSoundData.h"
#include "engine/core/Zarnith.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
constexpr int16 kTagPCM = 1;
constexpr int16 kTagADPCM = 2;
constexpr int16 kTagXMA2 = 358;
// This is 0xFFFE of the 16-bit tag field, read as a signed number.
constexpr int16 kTagExtensible = -2;
// The buffer-format codes of 16-bit mono and stereo.
constexpr int32 kBufferFormatMono16 = 0x1101;
constexpr int32 kBufferFormatStereo16 = 0x1103;
// What a refused submission reports (an invalid call).
constexpr uint32 kInvalidCall = 0x88960001u;
// Fixed-point predictor pairs in which 256 stands for 1, so {512, -256} predicts twice the last
// sample minus the one before. An ADPCM block names its pair by index, so the order must not
// change.
const int16 kADPCMCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
// Where the end of the first loop sits in the 60-byte sampler record.
constexpr int32 kSamplerLoopEndOffset = 48;

// Negating a single axis switches the handedness of the frame. Apply it once per vector, since a
// second pass would mirror the value back.
CompatAudio3DVector ToBackEnd(const ZCVector3& inVector)
{
  return {-inVector.mX, inVector.mY, inVector.mZ};
}

// For vectors whose x was negated when they were stored; ToBackEnd would undo that.
CompatAudio3DVector AsIs(const ZCVector3& inVector)
{
  return {inVector.mX, inVector.mY, inVector.mZ};
}

// Adding a half before the cast cuts off the fraction rounds values from 0 up to the nearest
// sample: 1.5 seconds at 44100 Hz give 66150.
int32 RoundSamples(float inSeconds, float inFrequency)
{
  return int32(inSeconds * inFrequency + 0.5f);
}
}  // namespace

// ---- The driver ----

ZUXAudio2Driver::ZUXAudio2Driver()
{
  // The curve holds only a pointer to the driver's own array, so rewriting the points changes the
  // curve for everyone who refers to it.
  mDistanceCurve.mPoints = mDistanceCurvePoints;
  mDistanceCurve.mPointCount = 3;
}

ZUXAudio2Driver::~ZUXAudio2Driver()
{
  Shutdown();
}

int32 ZUXAudio2Driver::InitAudioSystem(int32 inVoiceCount)
{
  ZUAudioDriver::InitAudioSystem(inVoiceCount);
  mXAudio2 = CompatAudioCreateEngine();
  // Each later step runs only while ok holds, so every failure ends in the one cleanup block
  // below.
  bool ok = mXAudio2 != nullptr;
  if (!ok)
    ZFPrintf(gTextWriter, u"ZUXAudio2Driver::InitAudioSystem - Failed to initialize XAudio2 System");
  if (ok && !CompatAudioCreateMastering(mXAudio2))
  {
    ZFPrintf(gTextWriter, u"ZUXAudio2Driver::InitAudioSystem - Failed to initialize XAudio2's Mastering Voice System");
    ok = false;
  }
  uint32 channels = 0;
  if (ok && !CompatAudioGetOutputDetails(mXAudio2, &channels, &mChannelMask))
    ok = false;
  if (!ok)
  {
    CompatAudioDestroyEngine(mXAudio2);
    mXAudio2 = nullptr;
    gAudioDriver = nullptr;
    return 0;
  }
  // Apply3D sizes its output matrix by this count, so it has to be known before a source is
  // positioned.
  mMasteringChannelCount = int32(channels);
  CompatAudio3DInitialize(mChannelMask, 343.5f, &mX3DAudioHandle);
  ZFPrintf(gTextWriter, u"XAudio2 Driver Init: Successfully initialized the XAudio2 Mastering Voice System with %d voices",
           inVoiceCount);
  // The engine's own debug output: warnings too when asked for, errors only otherwise.
  const int32 traceMask = gIniCache.GetInt(u"Config", u"Audio", u"ShowXAudioDebug", 0) == 1 ? 2 : 1;
  ZFPrintf(gTextWriter, u"Don't forget to check the mastering voice to see if that's what blew up!");
  ZFPrintf(gTextWriter, u"XAudio2 debug configuration: trace mask %d, thread ids and function names logged", traceMask);
  return 1;
}

void ZUXAudio2Driver::Shutdown()
{
  // Sources go first because their voices belong to the engine destroyed next. Clearing the
  // pointer lets the destructor call this again after an explicit shutdown without destroying the
  // engine twice.
  DestroyAllSources();
  if (mXAudio2)
  {
    CompatAudioDestroyEngine(mXAudio2);
    mXAudio2 = nullptr;
  }
  ZUAudioDriver::Shutdown();
}

ZUAudioSource* ZUXAudio2Driver::CreateSource(ZORawSoundData* inData, float inVolume, float inPitch,
                                             int32 inShouldRegister)
{
  ZUXAudio2Source* source = new ZUXAudio2Source();
  // The driver has to be set before Init, because queueing the first data reaches InitEmitter,
  // which reads the driver's curve and channel count.
  source->mDriver = this;
  source->mListenerData = &mListener;
  if (!source->Init(inData, inVolume, inPitch))
  {
    delete source;
    return nullptr;
  }
  // With 0 the source stays out of mSources, and the returned pointer is the only one this method
  // leaves behind.
  if (inShouldRegister)
    mSources.Append(source);
  return source;
}

void ZUXAudio2Driver::SetEars(int32 inIndex, const ZUEars& inEars)
{
  // The base call has to come first: it stores the engine's values, which are then negated in
  // place, so an x of 3 is kept as -3.
  ZUAudioDriver::SetEars(inIndex, inEars);
  if (inIndex < 0 || inIndex >= mListeners.GetLength())
    return;
  ZUEars& ears = *mListeners[inIndex];
  ears.mPosition.mX = -ears.mPosition.mX;
  ears.mVelocity.mX = -ears.mVelocity.mX;
  ears.mFront.mX = -ears.mFront.mX;
  ears.mTop.mX = -ears.mTop.mX;
}

// Fills the one listener record that every source from CreateSource points to, so all of them use
// the new ears at their next Apply3D. The values are copied, so a change to the stored ears needs
// another call to get here.
void ZUXAudio2Driver::SetActiveListener(int32 inIndex)
{
  if (inIndex < 0 || inIndex >= mListeners.GetLength())
    return;
  // The stored record is already in the back end's frame.
  const ZUEars& ears = *mListeners[inIndex];
  mListener.mFront = AsIs(ears.mFront);
  mListener.mTop = AsIs(ears.mTop);
  mListener.mPosition = AsIs(ears.mPosition);
  mListener.mVelocity = AsIs(ears.mVelocity);
}

void ZUXAudio2Driver::RunSelfTest()
{
  ZORawSoundData* data = nullptr;
  if (gFileManager)
  {
    const ZUString path = gFileManager->GetExecutableFolder() + ZUString(u"\\explosion.wav");
    data = ZFImportRawSoundData(path.GetCString(), nullptr);
  }
  if (!data)
  {
    ZFPrintf(gTextWriter, u"XAudio2 TesT: Raw Sound failed to load");
    return;
  }
  // A source made without data has no format yet; the queue call below gives it one.
  ZUAudioSource* source = CreateSource(nullptr, 1.0f, 1.0f, 1);
  if (source && source->QueueSoundData(data, 1.0f, 1.0f))
    source->Play();
}

CompatAudioVoice* ZUXAudio2Driver::CreateSourceVoice(const CompatAudioVoiceFormat& inFormat, uint32 inFlags)
{
  (void)inFlags;
  // Stop takes this count back when it destroys the voice, so voices have to be made here and
  // ended there for the number to stay right.
  ++mActiveVoiceCount;
  CompatAudioVoice* voice = CompatAudioCreateVoice(mXAudio2, inFormat);
  if (!voice)
    --mActiveVoiceCount;
  return voice;
}

float ZUXAudio2Driver::GetDefaultMaxFalloffDistance()
{
  // Without an engine object the distance reads as 0 and takes the fallback of 1 below.
  const float distance = gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f;
  if (distance > 0.0f)
    return distance;
  static bool sSaidSo = false;
  if (!sSaidSo)
  {
    sSaidSo = true;
    ZFPrintf(gTextWriter, u"Warning: the default sound falloff distance %f is not above 0; sounds fall off over 1 unit",
             double(distance));
  }
  return 1.0f;
}

// Distances on the curve are fractions of the maximum. A minimum of 200 and a maximum of 1000 put
// the knee at 0.2, so volume stays full over the first fifth and reaches 0 at the end. The
// division is sound because the maximum returned is above 0.
void ZUXAudio2Driver::RewriteDistanceCurve()
{
  const float maximum = GetDefaultMaxFalloffDistance();
  const float minimum = gZarnith ? gZarnith->mDefaultSoundMinFalloffDistance : 0.0f;
  float knee = minimum / maximum;
  // A minimum beyond the maximum, such as 500 over 100, would give 5 and put the points out of
  // order; it is held at 1.
  knee = knee < 0.0f ? 0.0f : (knee > 1.0f ? 1.0f : knee);
  mDistanceCurvePoints[0] = {0.0f, 1.0f};
  mDistanceCurvePoints[1] = {knee, 1.0f};
  mDistanceCurvePoints[2] = {1.0f, 0.0f};
  mDistanceCurve.mPoints = mDistanceCurvePoints;
  mDistanceCurve.mPointCount = 3;
}

// Only constructs the driver and publishes it. InitAudioSystem is a separate step, and clears
// gAudioDriver again if it fails.
void ZFCreateAudioDriver()
{
  gAudioDriver = new ZUXAudio2Driver();
}

// ---- The source ----

ZUXAudio2Source::~ZUXAudio2Source()
{
  Release();
  mBuffers.Clear();
}

int32 ZUXAudio2Source::Init(ZORawSoundData* inData, float inVolume, float inPitch)
{
  // No data counts as success, which lets a source be created first and filled by QueueSoundData
  // later.
  return inData ? QueueSoundData(inData, inVolume, inPitch) : 1;
}

// Works on a local format and stores it only after every check has passed. A refusal thus leaves
// mVoiceFormat null, and the next data queued gets a fresh attempt.
bool ZUXAudio2Source::CreateVoiceFormat(ZORawSoundData* inData)
{
  ZFAssert(!mVoiceFormat);
  ZCXAudio2FormatExtras& extras = inData->mBufferXAudio2FormatExtras;
  // The reference makes this write land in the sound data itself: a tag of 0 is kept as PCM from
  // here on.
  if (extras.mFormatTag == 0)
    extras.mFormatTag = kTagPCM;
  const ZUString name = inData->GetFullPath();
  ZCWaveFormat wave;
  inData->FillWaveFormat(wave);
  CompatAudioVoiceFormat format;
  format.mChannels = wave.mChannels;
  format.mRate = wave.mSamplesPerSec;
  switch (extras.mFormatTag)
  {
    case kTagPCM:
      if (wave.mBitsPerSample != 16)
      {
        ZFPrintf(gTextWriter, u"Cannot play %ls: only 16-bit samples are played", name.GetCString());
        return false;
      }
      break;
    case kTagADPCM:
      format.mIsADPCM = true;
      format.mBlockAlign = wave.mBlockAlign;
      for (int32 i = 0; i < 7; ++i)
      {
        format.mCoefficients[i][0] = kADPCMCoefficients[i][0];
        format.mCoefficients[i][1] = kADPCMCoefficients[i][1];
      }
      break;
    case kTagExtensible:
      // Extensible data is judged by its buffer-format code, not by the bits per sample as plain
      // PCM is.
      if (inData->mBufferFormat != kBufferFormatMono16 && inData->mBufferFormat != kBufferFormatStereo16)
      {
        ZFPrintf(gTextWriter, u"Cannot play %ls: extensible data other than 16-bit mono or stereo is not played",
                 name.GetCString());
        return false;
      }
      break;
    case kTagXMA2:
      ZFPrintf(gTextWriter, u"Cannot play %ls: XMA2 data is not played on this platform", name.GetCString());
      return false;
    default:
      ZFPrintf(gTextWriter, u"Cannot play %ls: format tag %d is not played", name.GetCString(),
               int32(extras.mFormatTag));
      return false;
  }
  // An ADPCM block opens with 7 bytes of header per channel, so a block of 7 bytes in mono or 14
  // in stereo would hold nothing beyond it and is refused.
  if (format.mChannels < 1 || format.mChannels > 2 || format.mRate == 0 ||
      (format.mIsADPCM && format.mBlockAlign <= 7u * format.mChannels))
  {
    ZFPrintf(gTextWriter, u"Cannot play %ls: %d channels at %u Hz is not a playable format", name.GetCString(),
             int32(format.mChannels), format.mRate);
    return false;
  }
  mVoiceFormat = new CompatAudioVoiceFormat(format);
  mFrequency = float(format.mRate);
  mChannelCount = int32(format.mChannels);
  InitEmitter();
  return true;
}

// Rebuilds the emitter and the 3D settings from scratch for the channel count just learned.
// Position and velocity may have been set before any data arrived, so they are copied back from
// the source, where their x is already negated.
void ZUXAudio2Source::InitEmitter()
{
  mDriver->RewriteDistanceCurve();
  mEmitter = CompatAudio3DEmitter();
  mEmitter.mFront = {1.0f, 0.0f, 0.0f};
  mEmitter.mTop = {0.0f, 1.0f, 0.0f};
  mEmitter.mPosition = AsIs(mPosition);
  mEmitter.mVelocity = AsIs(mVelocity);
  mEmitter.mChannelCount = uint32(mChannelCount);
  mEmitter.mChannelRadius = 1.0f;
  mEmitter.mVolumeCurve = &mDriver->mDistanceCurve;
  mEmitter.mCurveDistanceScaler = mMaxFalloffDistanceSquared > 0.0f ? std::sqrt(mMaxFalloffDistanceSquared) : 0.0f;
  mEmitter.mDopplerScaler = 1.0f;
  mDSPSettings = CompatAudio3DSettings();
  mDSPSettings.mSourceChannelCount = uint32(mChannelCount);
  mDSPSettings.mDestinationChannelCount = uint32(mDriver->mMasteringChannelCount);
}

int32 ZUXAudio2Source::QueueSoundData(ZORawSoundData* inData, float inVolume, float inPitch)
{
  if (!inData)
    return 0;
  // Only the first data builds a format; later data has to match its rate and channel count below,
  // since one voice plays them all.
  if (!mVoiceFormat && !CreateVoiceFormat(inData))
    return 0;
  if (float(inData->mFrequency) != mFrequency || inData->mChannelCount != mChannelCount)
  {
    const ZUString name = inData->GetName();
    static const ZChar kMismatch[] =
        u"Could not queue audio %ls: the channel count and/or frequency does not match the source";
    ZFShowMessage(kMismatch, name.GetCString());
    ZFFatalError(kMismatch, name.GetCString());
    return 0;
  }
  // The bytes queued always lie inside the data's own array.
  const uint32 size = uint32(inData->mSoundData.GetLength());
  // This test also refuses an empty array, and it keeps the subtraction for the byte count below
  // from wrapping around.
  if (inData->mOffset >= size)
  {
    ZFPrintf(gTextWriter, u"Cannot play %ls: it holds no sample data", inData->GetFullPath().GetCString());
    return 0;
  }
  ZCXAudio2Buffer record = {};
  record.mData = inData;
  record.mFlags = kXAudio2EndOfStream;
  // The record points into the data's own array and copies nothing, so the data has to stay alive
  // and unchanged until ReleaseSoundData or the destructor clears the list.
  record.mBuffer.mBytes = inData->mSoundData.GetBasePtr() + inData->mOffset;
  record.mBuffer.mByteCount = size - inData->mOffset;
  record.mVolume = inVolume;
  record.mPitch = inPitch;
  if (mVoiceFormat->mIsADPCM)
  {
    const ZUArray<uint8>& sampler = inData->mBufferXAudio2FormatExtras.mExtraData;
    // The four bytes of the loop end start at 48, so at least 52 bytes are needed.
    const bool smpl = sampler.GetLength() >= kSamplerLoopEndOffset + 4;
    ZFAssert(smpl);
    if (!smpl)
      return 0;
    const uint8* end = sampler.GetBasePtr() + kSamplerLoopEndOffset;
    const uint32 loopEnd = uint32(end[0]) | uint32(end[1]) << 8 | uint32(end[2]) << 16 | uint32(end[3]) << 24;
    // The loop end is the last sample included, hence the 1 added, in 64 bits so that the largest
    // value does not wrap to 0. The length is cut to whole groups of 128: an end of 1023 gives
    // 1024, an end of 1000 gives 896.
    const uint32 playLength = uint32((uint64(loopEnd) + 1) / 128 * 128);
    record.mBuffer.mPlayLength = playLength;
    record.mDuration = float(playLength) / mFrequency;
  }
  else
  {
    record.mDuration = inData->mDuration;
  }
  // The source reports the duration of the data queued last, while each record keeps its own for
  // SubmitNextBuffer.
  mDuration = record.mDuration;
  mBuffers.Append(record);
  return 1;
}

int32 ZUXAudio2Source::SubmitNextBuffer()
{
  const int32 bufferCount = mBuffers.GetLength();
  ZFAssert(bufferCount);
  if (bufferCount == 0 || !mVoice)
    return 0;
  // The limit counts submissions over all passes: 2 buffers with a loop count of 3 stop after 6. A
  // loop count of 0 or less sets no limit.
  if (mLoopCount > 0 && mSubmittedCount >= bufferCount * mLoopCount)
    return 0;
  // With 2 buffers, submission 4 is buffer 0 again, at the start of the third pass.
  const int32 localBufferIndex = mSubmittedCount % bufferCount;
  ZCXAudio2Buffer& buffer = mBuffers[localBufferIndex];
  // Only the first buffer of a pass gets its slice worked out anew, because the start position
  // applies to it alone. The others play the slice set when they were queued.
  if (localBufferIndex == 0)
  {
    int32 start = RoundSamples(mPlayPosition, mFrequency);
    int32 end = RoundSamples(buffer.mDuration, mFrequency);
    // Never past the samples the data holds.
    const int32 available = int32(CompatAudioFrameCount(*mVoiceFormat, buffer.mBuffer.mByteCount));
    if (end > available)
      end = available;
    if (start < 0)
      start = 0;
    // A start at or past the end submits nothing and leaves the counter alone, so callers see the
    // 0 and stop topping up.
    if (end <= start)
      return 0;
    // The requested start is used up by this pass; later passes begin at sample 0.
    mPlayPosition = 0.0f;
    int32 length = end - start;
    if (mVoiceFormat->mIsADPCM)
    {
      // ADPCM slices are kept on multiples of 128 samples. A start of 200 with a length of 800
      // becomes 128 with 768.
      start = start / 128 * 128;
      length = length / 128 * 128;
    }
    buffer.mBuffer.mPlayBegin = uint32(start);
    buffer.mBuffer.mPlayLength = uint32(length);
  }
  // The counter moves on only after a successful submission, so a refused buffer remains the next
  // one to try.
  if (!CompatAudioSubmitSlice(mVoice, buffer.mBuffer))
  {
    ZFFatalError(u"mVoice->SubmitSourceBuffer( &mBuffers[ localBufferIndex ].mBuffer ) evaluates to 0x%.8x, but it "
                 u"should instead evaluate to 0x%.8x",
                 kInvalidCall, 0u);
    return 0;
  }
  // Nothing loops inside a buffer here, so there is no loop to leave.
  ++mSubmittedCount;
  return 1;
}

// The three factors multiply: a volume of 0.5, a buffer volume of 0.8 and a mix of 0.5 send 0.2 to
// the voice.
float ZUXAudio2Source::DeviceVolume(float inVolume, float inBufferVolume) const
{
  const float mix = mIsMusic ? mDriver->mMusicVolume : mDriver->mEffectsVolume;
  return inVolume * inBufferVolume * mix;
}

void ZUXAudio2Source::SetVolume(float inVolume)
{
  // The value is kept even without a voice; Play sends it on through ApplyBufferSettings once
  // there is one.
  mVolume = inVolume;
  if (mVoice)
    CompatAudioSetVoiceVolume(mVoice, DeviceVolume(mVolume, mBufferVolume));
}

void ZUXAudio2Source::SetBufferVolume(float inVolume)
{
  mBufferVolume = inVolume;
  if (mVoice)
    CompatAudioSetVoiceVolume(mVoice, DeviceVolume(mVolume, mBufferVolume));
}

void ZUXAudio2Source::SetPitch(float inPitch)
{
  mPitch = inPitch;
  // The voice has one frequency ratio, so source pitch and buffer pitch are multiplied: 1.5 and 2
  // give 3.
  if (mVoice)
    CompatAudioSetVoiceFrequencyRatio(mVoice, inPitch * mBufferPitch);
}

void ZUXAudio2Source::SetBufferPitch(float inPitch)
{
  mBufferPitch = inPitch;
  if (mVoice)
    CompatAudioSetVoiceFrequencyRatio(mVoice, inPitch * mPitch);
}

void ZUXAudio2Source::ApplyBufferSettings(int32 inIndex)
{
  if (!mBuffers.IsValidIndex(inIndex))
    return;
  SetBufferVolume(mBuffers[inIndex].mVolume);
  SetBufferPitch(mBuffers[inIndex].mPitch);
}

// Starts, resumes or virtualises the source. A paused source still has its voice and skips the
// submission; a stopped one gets a new voice and a filled queue.
int32 ZUXAudio2Source::Play()
{
  if (mVoiceState == EASS_Playing)
    return 1;
  if (mMaxFalloffDistanceSquared > 0.0f &&
      !mDriver->IsWithinRange(0, mPosition, mMaxFalloffDistanceSquared, mIsRelativeToListener))
  {
    // Out of range counts as success although no voice is made: GetState reports the source as
    // virtual. One that is to be deleted when done is marked stopped underneath.
    mIsVirtual = 1;
    if (mShouldDeleteWhenDone)
      mVoiceState = EASS_Stopped;
    return 1;
  }
  mIsVirtual = 0;
  if (mBuffers.IsEmpty())
  {
    mVoiceState = EASS_Stopped;
    return 0;
  }
  const int32 previousState = mVoiceState;
  if (!mVoice)
  {
    const uint32 flags = (mIsMusic || mPretendsToBeBackgroundMusic) ? kXAudio2MusicVoiceFlag : 0u;
    mVoice = mDriver->CreateSourceVoice(*mVoiceFormat, flags);
    if (!mVoice)
    {
      ZFFatalError(u"XAudio2 Failure: CreateSourceVoice() returned %d", -1);
      return 0;
    }
    CompatAudioFlushVoice(mVoice);
    bool anySubmitted = false;
    // Without a voice the index is normally -1, which makes ten attempts. Those beyond the last
    // pass return 0 and do no harm, so a single success is enough.
    for (int32 i = mCurrentBuffer; i <= 8; ++i)
      if (SubmitNextBuffer())
        anySubmitted = true;
    if (!anySubmitted)
    {
      static const ZChar kNoBuffers[] =
          u"Error: ZUXAudio2Source::Play() failed to load any buffers even though there are some!";
      ZFShowMessage(kNoBuffers);
      ZFFatalError(kNoBuffers);
      return 0;
    }
  }
  // Only mono sources are positioned, and that happens before the start so that the first samples
  // already use the right output matrix.
  if (mChannelCount == 1)
    Apply3D();
  const bool started = CompatAudioStartVoice(mVoice);
  ZFAssert(started);
  mVoiceState = EASS_Playing;
  // A fresh start moves the index from -1 to 0. A resume continues the buffer it was paused in, so
  // the index must stay.
  if (previousState != EASS_Paused)
    ++mCurrentBuffer;
  // The index counts across passes.
  ApplyBufferSettings(mCurrentBuffer % mBuffers.GetLength());
  return 1;
}

void ZUXAudio2Source::Update()
{
  // This comes first because it can change the state that the next line tests.
  UpdateVirtualState();
  if (GetState() != EASS_Playing)
    return;
  if (mChannelCount == 1)
    Apply3D();
  // Every buffer that ended since the last update counts, however many there were.
  mBufferEnded = int32(CompatAudioTakeProcessedCount(mVoice));
  while (mBufferEnded > 0)
  {
    --mBufferEnded;
    ++mCurrentBuffer;
    // The index has caught up with the submissions, so nothing is left to play. With one buffer
    // and one pass, the first end raises it to 1, equal to the count, and the source stops.
    if (mCurrentBuffer >= mSubmittedCount)
    {
      mBufferEnded = 0;
      Stop();
      return;
    }
    // Keeps up to 11 buffers submitted from the current one on, so that several may end between
    // two updates without a gap. The loop ends early once SubmitNextBuffer has no more to give.
    while (mSubmittedCount < mCurrentBuffer + 11 && SubmitNextBuffer())
    {
    }
    ApplyBufferSettings(mCurrentBuffer % mBuffers.GetLength());
  }
}

void ZUXAudio2Source::Apply3D()
{
  if (!mIsPositional || !mDriver || !mVoice)
    return;
  ZFAssert(mChannelCount == 1);
  ZFAssert(mListenerData);
  if (!mListenerData)
    return;
  const uint32 coefficientCount = uint32(mChannelCount * mDriver->mMasteringChannelCount);
  // Allocated once and kept until Release, zeroed, with one coefficient per output channel for the
  // mono source. The 3D settings only borrow the pointer.
  if (!mMatrixCoefficients)
    mMatrixCoefficients = new float[coefficientCount > 0 ? coefficientCount : 1]();
  mDSPSettings.mMatrixCoefficients = mMatrixCoefficients;
  mDSPSettings.mSourceChannelCount = uint32(mChannelCount);
  mDSPSettings.mDestinationChannelCount = uint32(mDriver->mMasteringChannelCount);
  // Works on a copy, because the listener is shared by all sources. For a relative source its
  // position becomes the origin, so the emitter's position acts as an offset from the listener.
  CompatAudio3DListener listener = *mListenerData;
  if (mIsRelativeToListener)
    listener.mPosition = CompatAudio3DVector();
  // A voice without a distance of its own (a mixer's) falls off over the engine's default.
  mEmitter.mCurveDistanceScaler = mMaxFalloffDistanceSquared > 0.0f ? std::sqrt(mMaxFalloffDistanceSquared)
                                                                    : ZUXAudio2Driver::GetDefaultMaxFalloffDistance();
  uint32 flags = kCompatAudio3DMatrix;
  if (mUseDoppler)
    flags |= kCompatAudio3DDoppler;
  else
    mDSPSettings.mDopplerFactor = 1.0f;
  CompatAudio3DCalculate(mDriver->mX3DAudioHandle, listener, mEmitter, flags, &mDSPSettings);
  CompatAudioSetVoiceOutputMatrix(mVoice, uint32(mChannelCount), uint32(mDriver->mMasteringChannelCount),
                                  mMatrixCoefficients);
  CompatAudioSetVoiceFrequencyRatio(mVoice, mPitch * mBufferPitch * mDSPSettings.mDopplerFactor);
}

void ZUXAudio2Source::Pause()
{
  // Without a voice there is nothing to pause, and the state stays as it was.
  if (!mVoice)
    return;
  const bool stopped = CompatAudioStopVoice(mVoice);
  ZFAssert(stopped);
  mVoiceState = EASS_Paused;
  mIsVirtual = 0;
}

// Pause halts the voice before it is destroyed. The state it leaves is then overwritten, and both
// counters go back to where Play expects them for a fresh start. The queued buffers stay, so the
// source can be played again.
void ZUXAudio2Source::Stop()
{
  if (mVoice)
  {
    Pause();
    --mDriver->mActiveVoiceCount;
    CompatAudioDestroyVoice(mVoice);
    mVoice = nullptr;
  }
  mVoiceState = EASS_Stopped;
  mIsVirtual = 0;
  mCurrentBuffer = -1;
  mSubmittedCount = 0;
}

void ZUXAudio2Source::Release()
{
  Stop();
  // Dropping the format lets the next data queued choose a new one.
  delete mVoiceFormat;
  mVoiceFormat = nullptr;
  delete[] mMatrixCoefficients;
  mMatrixCoefficients = nullptr;
  // The settings held a second pointer to the freed matrix, so it has to be cleared too.
  mDSPSettings.mMatrixCoefficients = nullptr;
}

int32 ZUXAudio2Source::UsesSoundData(ZORawSoundData* inData)
{
  // Compares addresses, not contents: an equal copy of the data does not count as in use.
  for (const ZCXAudio2Buffer& buffer : mBuffers)
    if (buffer.mData == inData)
      return 1;
  return 0;
}

void ZUXAudio2Source::ReleaseSoundData()
{
  // The voice has to go before the records, since it may still be reading the bytes they point to.
  // The format stays, so data queued later still has to match it.
  Stop();
  mBuffers.Clear();
}

float ZUXAudio2Source::GetPlayPosition()
{
  // Until a voice exists, the answer is the position at which the next start will begin.
  if (!mVoice || mFrequency <= 0.0f)
    return mPlayPosition;
  uint64 samplesPlayed = 0;
  CompatAudioGetVoiceState(mVoice, nullptr, &samplesPlayed);
  // Divides in double because a float holds whole numbers exactly only up to 16777216, about 380
  // seconds at 44100 Hz.
  return float(double(samplesPlayed) / double(mFrequency));
}

void ZUXAudio2Source::SetPosition(const ZCVector3& inPosition)
{
  // The source's own copy is negated as well, which is why InitEmitter can restore the emitter
  // from it unchanged.
  mPosition = ZCVector3(-inPosition.mX, inPosition.mY, inPosition.mZ);
  mEmitter.mPosition = ToBackEnd(inPosition);
}

void ZUXAudio2Source::SetVelocity(const ZCVector3& inVelocity)
{
  mVelocity = ZCVector3(-inVelocity.mX, inVelocity.mY, inVelocity.mZ);
  mEmitter.mVelocity = ToBackEnd(inVelocity);
}

void ZUXAudio2Source::SetMaxFalloffDistance(float inDistance)
{
  ZUAudioSource::SetMaxFalloffDistance(inDistance);
  // The base class keeps the square, so the root gives the distance back. A 0 here is replaced by
  // the default distance in Apply3D.
  mEmitter.mCurveDistanceScaler = std::sqrt(mMaxFalloffDistanceSquared);
}
