// The voice layer answers the profile manager's talking queries once it has started: a local
// player talks for 2 s after a captured frame, a remote one for 2 s after a played frame (the
// talker is the first 8 bytes of the avatar's online id); bots, players without a headset and a
// layer switched off never show talking.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "compat/CompatAudio.h"
#include "compat/CompatVoice.h"
#include "engine/world/ProfileManagerWorld.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/session/SessionFixture.h"
#include "tests/windows/online/VoiceTestFrames.h"
#include "windows/online/WindowsVoice.h"

namespace
{
float sNow = 0.0f;
float TalkingTestClock()
{
  return sNow;
}

class VoiceTalkingTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    CompatAudioUseLoopback(true);
    gVoiceEnabled = 1;
    sNow = kStart;
    gVoiceClock = TalkingTestClock;
  }
  void TearDown() override
  {
    ZFShutdownVoice();
    ZFRemoveRemoteTalker(kTalker);
    gVoiceClock = nullptr;
    gVoiceEnabled = 1;
    CompatAudioUseLoopback(false);
    ZTSessionTest::TearDown();
  }

  // One frame captured from the microphone.
  static void Capture()
  {
    const std::vector<int16_t> tone = ZTVoiceTone(440);
    CVQueueCaptureForTest(tone.data(), uint32_t(tone.size()));
    const uint8* frame = nullptr;
    int32 length = 0;
    ASSERT_EQ(ZFGetLocalVoiceData(0, &frame, &length), 1);
  }
  // One frame of the remote talker, received and played.
  static void Hear()
  {
    const std::vector<uint8_t> frame = ZTVoiceFrame(440);
    ZFSubmitRemoteVoiceData(0, kTalker, frame.data(), int32(frame.size()));
  }

  static constexpr uint64 kTalker = 0x0807060504030201ull;
  // Later than any voice earlier tests of the program left behind.
  static constexpr float kStart = 100000.0f;
};

TEST_F(VoiceTalkingTest, TheStateFollowsCapturedAndPlayedFrames)
{
  ZTScopedRecordingDriver driver;
  ZFInitVoice();
  ASSERT_EQ(gVoiceEnabled, 1);
  ZOAvatar* bot = MakeAvatar(false);
  bot->mHasHeadset = 1;
  ZOAvatar* player = AddLocalPlayer(0);
  player->mHasHeadset = 1;
  ZOAvatar* remote = MakeAvatar(true);
  remote->mHasHeadset = 1;
  // The talker id is the online id's first 8 bytes; the rest does not count.
  for (int32 i = 0; i < 8; ++i)
    remote->mOnlineID.mData[i] = uint8(i + 1);
  remote->mOnlineID.mData[8] = 0x77;

  struct Step
  {
    const char* mName;
    void (*mAction)();
    float mNow;
    int32 mBot, mPlayer, mRemote;
  };
  const Step steps[] = {
      {"before any voice", nullptr, kStart, 0, 1, 1},
      {"a captured frame", &Capture, kStart, 0, 2, 1},
      {"just under 2 s later", nullptr, kStart + 1.9f, 0, 2, 1},
      {"2 s later", nullptr, kStart + 2.0f, 0, 1, 1},
      {"a played frame", &Hear, kStart + 2.5f, 0, 1, 2},
      {"2 s after it", nullptr, kStart + 4.5f, 0, 1, 1},
  };
  for (const Step& step : steps)
  {
    SCOPED_TRACE(step.mName);
    sNow = step.mNow;
    if (step.mAction)
      step.mAction();
    EXPECT_EQ(mProfile->GetVoiceChatState(bot), step.mBot);
    EXPECT_EQ(mProfile->GetVoiceChatState(player), step.mPlayer);
    EXPECT_EQ(mProfile->GetVoiceChatState(remote), step.mRemote);
  }
  // Without a headset nobody shows talking.
  sNow = kStart + 4.5f;
  Capture();
  player->mHasHeadset = 0;
  EXPECT_EQ(mProfile->GetVoiceChatState(player), 0);
  player->mHasHeadset = 1;
  EXPECT_EQ(mProfile->GetVoiceChatState(player), 2);

  // Shut down, the queries are the defaults again: nobody talks.
  ZFShutdownVoice();
  EXPECT_EQ(mProfile->GetVoiceChatState(player), 1);
  EXPECT_EQ(gVoiceTalkingHooks.mIsLocalTalking, kDefaultVoiceTalkingHooks.mIsLocalTalking);
  EXPECT_EQ(gVoiceLayerHooks.mGetLocalVoiceData, kDefaultVoiceLayerHooks.mGetLocalVoiceData);
}

TEST_F(VoiceTalkingTest, WithVoiceOffNobodyTalks)
{
  gVoiceEnabled = 0;
  ZFInitVoice();
  ZOAvatar* player = AddLocalPlayer(0);
  player->mHasHeadset = 1;
  const uint8* frame = nullptr;
  int32 length = 0;
  EXPECT_EQ(gVoiceLayerHooks.mGetLocalVoiceData(0, &frame, &length), 0);
  EXPECT_EQ(mProfile->GetVoiceChatState(player), 1);
}
}  // namespace
