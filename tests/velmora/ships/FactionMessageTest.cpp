// The pilot's messages: the player message line, the faction message queue (order, timing, the
// "iFactionMSG" clip that opens and closes around it, removal), the XP pop-up, and the bounds a
// peer's texts meet: 1024 UTF-16 units, never split inside a surrogate pair, stored as they came
// (a "%" is text, not a format), and a queue that never grows past its limit.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Sounds.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/velmora/ships/PilotClipFixture.h"
#include "velmora/ships/PilotMessages.h"

namespace
{
// Feeds texts to the pilot's brain and reads back its message fields, its queue and the state of
// two HUD clips. A faction message is queued by SetFactionMessage, picked by
// UpdateFactionMessages, and stays in the queue while it is shown, until its duration has passed.
// The clip decides when that duration starts, so tests put it at a chosen frame, move gGameTime
// and update again. Each update takes one step: the one that removes a message does not yet show
// the next.
ZUString Repeat(ZChar inUnit, int32 inCount)
{
  std::u16string text(static_cast<size_t>(inCount), inUnit);
  return ZUString(text.c_str());
}

// Converts to a standard string so that expectations can compare contents, take prefixes and print
// a mismatch.
std::u16string Text(const ZUString& inText)
{
  return std::u16string(inText.GetCString());
}

TEST(PilotMessageCutTest, LongTextsAreCutTo1024Units)
{
  struct Case
  {
    const char* name;
    ZUString text;
    int32 expectedLength;
  };
  // A pair whose high half would be unit 1024 goes whole.
  ZUString straddling = Repeat(u'a', 1023);
  // The high half lands on unit 1024 and the low half on 1025. Cutting at 1024 would leave half a
  // character, so the result stops at 1023.
  straddling += ZUString(u"\xD83D\xDE80tail");
  // One unit fewer in front: the pair fills units 1023 and 1024 and is kept whole.
  ZUString pairBefore = Repeat(u'a', 1022);
  pairBefore += ZUString(u"\xD83D\xDE80tail");
  const Case cases[] = {
      {"empty", ZUString(), 0},
      {"short", ZUString(u"Hold the gate"), 13},
      {"exactly the limit", Repeat(u'x', 1024), 1024},
      {"one over", Repeat(u'x', 1025), 1024},
      {"64 k units", Repeat(u'%', 65536), 1024},
      {"pair across the cut", straddling, 1023},
      {"pair just inside", pairBefore, 1024},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const ZUString cut = ZFCutPilotMessage(c.text);
    EXPECT_EQ(cut.GetStringLength(), c.expectedLength);
    // Length alone would not show which end was dropped; the result must be a prefix of the input.
    EXPECT_EQ(Text(cut), Text(c.text).substr(0, c.expectedLength));
  }
}

// The pilot's HUD movie holds "iFactionMSG" (40 frames of 0.05 s) and "iPopUpXP" (10 frames).
class FactionMessageTest : public ZTPilotClipTest
{
public:
  void SetUp() override
  {
    ZTPilotClipTest::SetUp();
    if (HasFatalFailure())
      return;
    // The sprites are placed before ShowMovie, and Clip is asked only afterwards, when the movie
    // has instances to find.
    Place(MakeSprite(40, 0.05f, {}), u"iFactionMSG");
    Place(MakeSprite(10, 0.05f, {}), u"iPopUpXP");
    ShowMovie();
    mClip = Clip(u"iFactionMSG");
    ASSERT_NE(mClip, nullptr);
    mBrain->mFactionMessageDuration = 3.0f;
  }

  // The clip stands at inFrame, stopped.
  void StandAt(int32 inFrame)
  {
    mClip->SetCurrentFrame(inFrame);
    // -1 stands for no frame requested, so any other value seen later was asked for by the code
    // under test.
    mClip->mPendingFrame = -1;
    mClip->mIsPlaying = 0;
  }

  // Expected texts come from the same lookup the code uses, so the tests hold whatever wording the
  // cache returns.
  ZUString Localized(const ZChar* inKey) { return gIniCache.GetLocalizedString(inKey); }

  ZUVGSpriteInstanceData* mClip = nullptr;
};

TEST_F(FactionMessageTest, PlayerMessageCodesAndTexts)
{
  // Codes other than 0 and 1 clear the line instead of keeping the previous text, which is why
  // each round starts from "old".
  const struct
  {
    ZPInt code;
    ZUString expected;
  } codes[] = {{0, Localized(u"Contested")}, {1, Localized(u"Capturing")}, {2, ZUString()}, {-1, ZUString()}};
  for (const auto& c : codes)
  {
    mBrain->mPlayerMessage = ZUString(u"old");
    EXPECT_EQ(mBrain->SetPlayerMessage(c.code), 0);
    EXPECT_EQ(Text(mBrain->mPlayerMessage), Text(c.expected)) << "code " << c.code;
  }
  // Format marks have to survive unchanged; passing this text as a format string would read
  // arguments that do not exist.
  EXPECT_EQ(mBrain->SetPlayerMessageWithString(ZUString(u"100% %s %n")), 0);
  EXPECT_EQ(Text(mBrain->mPlayerMessage), u"100% %s %n");
  mBrain->SetPlayerMessageWithString(Repeat(u'w', 65536));
  EXPECT_EQ(mBrain->mPlayerMessage.GetStringLength(), 1024);
  EXPECT_EQ(mBrain->ClearPlayerMessage(), 0);
  EXPECT_EQ(mBrain->mPlayerMessage.GetStringLength(), 0);
}

TEST_F(FactionMessageTest, QueuedRecordsAreLocalizedCutAndKeepOnlyRealSounds)
{
  // A ship fits the parameter's type but is no sound, so the record must hold null while its text
  // and priority are kept.
  ZOObject* notASound = mShip;
  EXPECT_EQ(mBrain->SetFactionMessage(ZUString(u"Capturing"), notASound, 3), 0);
  mBrain->SetFactionMessage(ZUString(u"no such key %s"), nullptr, 1);
  // The limit applies to the queued text as well, even when the key itself is 65536 units long.
  mBrain->SetFactionMessage(Repeat(u'k', 65536), nullptr, 1);
  ASSERT_EQ(mBrain->mQueuedFactionMessages.GetLength(), 3);
  const ZCSoundMessageRecord& first = mBrain->mQueuedFactionMessages[0];
  EXPECT_EQ(Text(first.mMessage), Text(Localized(u"Capturing")));
  EXPECT_EQ(first.mPriority, 3);
  EXPECT_EQ(first.mTimeReceived, gGameTime);
  EXPECT_EQ(first.mSoundToPlay, nullptr) << "a ship is no sound";
  EXPECT_EQ(Text(mBrain->mQueuedFactionMessages[1].mMessage), Text(Localized(u"no such key %s")));
  EXPECT_EQ(mBrain->mQueuedFactionMessages[2].mMessage.GetStringLength(), 1024);
}

TEST_F(FactionMessageTest, LowestPriorityShowsFirstAndTheOtherAfterItsDuration)
{
  // The less important message is queued first, so showing "Two" proves that priority, with lower
  // numbers first, beats arrival order.
  mBrain->SetFactionMessage(ZUString(u"Five"), nullptr, 5);
  mBrain->SetFactionMessage(ZUString(u"Two"), nullptr, 2);
  StandAt(0);
  mBrain->UpdateFactionMessages();
  EXPECT_EQ(Text(mBrain->mFactionMessage), Text(Localized(u"Two")));
  EXPECT_TRUE(mClip->mIsPlaying) << "the clip opens";
  // 18 frames of 0.05 s until the clip is fully open.
  EXPECT_FLOAT_EQ(mBrain->mFactionMessageStartTime, gGameTime + 0.9f);
  const float start = mBrain->mFactionMessageStartTime;

  // At exactly 3.0 s the message still stands; it goes only once more than the duration has
  // passed. Counting begins when the clip is fully open, so the opening time does not shorten the
  // reading time.
  gGameTime = start + 3.0f;
  mBrain->UpdateFactionMessages();
  EXPECT_EQ(Text(mBrain->mFactionMessage), Text(Localized(u"Two"))) << "shown for the whole duration";
  gGameTime = start + 3.01f;
  mBrain->UpdateFactionMessages();
  EXPECT_EQ(mBrain->mFactionMessage.GetStringLength(), 0);
  // Only the expired record has left. "Five" is still waiting and appears with the next update.
  ASSERT_EQ(mBrain->mQueuedFactionMessages.GetLength(), 1);

  StandAt(kFactionMessageOpenFrame);
  mBrain->UpdateFactionMessages();
  EXPECT_EQ(Text(mBrain->mFactionMessage), Text(Localized(u"Five")));
  EXPECT_FLOAT_EQ(mBrain->mFactionMessageStartTime, gGameTime) << "the clip is open already";
  EXPECT_FALSE(mClip->mIsPlaying) << "an open clip stays at its frame";
}

TEST_F(FactionMessageTest, TheLaterOfTwoEqualTextsIsRemovedFirst)
{
  mBrain->SetFactionMessage(ZUString(u"Same"), nullptr, 1);
  gGameTime += 1.0f;
  mBrain->SetFactionMessage(ZUString(u"Same"), nullptr, 1);
  StandAt(kFactionMessageOpenFrame);
  mBrain->UpdateFactionMessages();
  // With the clip already open the duration began 3.5 s ago, longer than the 3 s allowed, so this
  // update removes one record.
  gGameTime += 3.5f;
  mBrain->UpdateFactionMessages();
  ASSERT_EQ(mBrain->mQueuedFactionMessages.GetLength(), 1);
  // The first record came 1 + 3.5 = 4.5 s ago, so it is the one left. The texts are equal, which
  // makes the time the only way to tell them apart.
  EXPECT_EQ(mBrain->mQueuedFactionMessages[0].mTimeReceived, gGameTime - 4.5f);
}

TEST_F(FactionMessageTest, TheClipOpensAroundAMessageAndClosesFromItsOpenFrame)
{
  const struct
  {
    const char* what;
    bool queued;
    int32 frame;
    bool playing;
    int32 nextFrame;
  } cases[] = {
      {"a message opens a closed clip", true, 0, true, -1},
      {"a message keeps opening", true, 17, true, -1},
      {"a message holds the open clip", true, 18, false, -1},
      {"no message closes the open clip", false, 18, true, 19},
      {"no message leaves a closed clip", false, 0, false, -1},
      {"no message leaves a closing clip", false, 25, false, -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Both the queue and the text on show are emptied, or a case without a message would inherit
    // the one before it.
    mBrain->mQueuedFactionMessages.Clear();
    mBrain->mFactionMessage = ZUString();
    if (c.queued)
      mBrain->SetFactionMessage(ZUString(u"Hold"), nullptr, 0);
    StandAt(c.frame);
    mBrain->UpdateFactionMessages();
    EXPECT_EQ(mClip->mIsPlaying != 0, c.playing);
    EXPECT_EQ(mClip->mPendingFrame, c.nextFrame);
    if (c.queued)
    {
      // What is left of the opening is added to the start: 18 frames give 0.9 s, one frame 0.05 s,
      // and an open clip nothing.
      EXPECT_FLOAT_EQ(mBrain->mFactionMessageStartTime, gGameTime + (18 - c.frame) * 0.05f);
    }
  }
}

TEST_F(FactionMessageTest, WithoutTheClipTheDurationCountsFromNow)
{
  // Deletes the clip instances, so mClip must not be used from here on. The message must still get
  // a start time, or it would never expire.
  mBrain->mHUDScreen->DeleteSpriteInstanceData();
  mBrain->SetFactionMessage(ZUString(u"Bare"), nullptr, 0);
  mBrain->UpdateFactionMessages();
  EXPECT_FLOAT_EQ(mBrain->mFactionMessageStartTime, gGameTime);
  gGameTime += 3.5f;
  mBrain->UpdateFactionMessages();
  EXPECT_TRUE(mBrain->mQueuedFactionMessages.IsEmpty());
}

TEST_F(FactionMessageTest, AFullQueueKeepsTheMessagesShownFirst)
{
  for (int32 i = 0; i < kFactionMessageQueueMax; ++i)
    mBrain->SetFactionMessage(ZUString::Format(u"Flood %d", i), nullptr, 9);
  // Equal priority does not displace anything: in a full queue the newcomer is dropped and "Flood
  // 63" stays last.
  mBrain->SetFactionMessage(ZUString(u"Late and unimportant"), nullptr, 9);
  ASSERT_EQ(mBrain->mQueuedFactionMessages.GetLength(), kFactionMessageQueueMax);
  EXPECT_EQ(Text(mBrain->mQueuedFactionMessages.GetLast().mMessage), Text(Localized(u"Flood 63")));
  // A more important message takes the place of the last record, so the length stays at the limit.
  // It sits at the end, and the update still finds it by priority.
  mBrain->SetFactionMessage(ZUString(u"Urgent"), nullptr, 1);
  ASSERT_EQ(mBrain->mQueuedFactionMessages.GetLength(), kFactionMessageQueueMax);
  EXPECT_EQ(Text(mBrain->mQueuedFactionMessages.GetLast().mMessage), Text(Localized(u"Urgent")));
  StandAt(kFactionMessageOpenFrame);
  mBrain->UpdateFactionMessages();
  EXPECT_EQ(Text(mBrain->mFactionMessage), Text(Localized(u"Urgent")));
}

TEST_F(FactionMessageTest, TheXPPopUpStartsUnlessItPlaysForAQueue)
{
  ZUVGSpriteInstanceData* popUp = Clip(u"iPopUpXP");
  ASSERT_NE(popUp, nullptr);
  popUp->mIsPlaying = 0;
  mBrain->ShowMessage(ZUString(u"+100 %s"));
  EXPECT_EQ(Text(mBrain->mBrainMessage), u"+100 %s");
  EXPECT_EQ(popUp->mPendingFrame, 1);
  EXPECT_TRUE(popUp->mIsPlaying);

  // A marker value: a restart would overwrite it with 1, so finding 5 shows the running pop-up was
  // not touched.
  popUp->mPendingFrame = 5;
  mBrain->ShowMessage(ZUString(u"second"));
  EXPECT_EQ(mBrain->mPendingBrainMessages.GetLength(), 1);
  EXPECT_EQ(popUp->mPendingFrame, 5) << "a playing pop-up with a queue is left alone";

  // One message is still waiting here, so it is the stopped clip, not an empty queue, that permits
  // the restart.
  popUp->mIsPlaying = 0;
  mBrain->ShowMessage(ZUString(u"third"));
  EXPECT_EQ(popUp->mPendingFrame, 1) << "a stopped pop-up starts again";

  // Twice the limit is sent, so the queue would overrun if it were not capped.
  for (int32 i = 0; i < 2 * kFactionMessageQueueMax; ++i)
    mBrain->ShowMessage(ZUString(u"flood"));
  EXPECT_EQ(mBrain->mPendingBrainMessages.GetLength(), kFactionMessageQueueMax);
}
}  // namespace
