// On-screen debug text: kept for its duration on the engine clock in its colour, only while the
// configuration's "ShowDebugText" of [Debug] is 1 (read at every call).
#include <gtest/gtest.h>

#include "engine/render/DebugDraw.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"

namespace
{
class DebugTextTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mSavedSetting = gIniCache.GetString(u"Config", u"Debug", u"ShowDebugText", u"0");
    mSavedRecords = gDebugTextRecords;
    mSavedTotalTime = gTotalTime;
    gDebugTextRecords = &mRecords;
  }
  void TearDown() override
  {
    gIniCache.SetString(u"Config", u"Debug", u"ShowDebugText", mSavedSetting.GetCString());
    gDebugTextRecords = mSavedRecords;
    gTotalTime = mSavedTotalTime;
  }

  ZUArray<ZCDebugTextRecord> mRecords;
  ZUString mSavedSetting;
  ZUArray<ZCDebugTextRecord>* mSavedRecords = nullptr;
  float mSavedTotalTime = 0.0f;
};

TEST_F(DebugTextTest, TextIsKeptOnlyWhileTheSettingIsOne)
{
  struct Case
  {
    const char16_t* setting;
    bool kept;
  };
  // An empty value counts as absent: the default 1.
  const Case cases[] = {{u"1", true}, {u"0", false}, {u"2", false}, {u"", true}};
  const ZCByteColor white = {255, 255, 255, 255};
  gTotalTime = 100.0f;
  for (const Case& c : cases)
  {
    mRecords.Clear();
    gIniCache.SetString(u"Config", u"Debug", u"ShowDebugText", c.setting);
    ZRAddDebugText(ZUString(u"Probe.  Triggering all outputs."), 5.0f, white);
    ASSERT_EQ(mRecords.GetLength(), c.kept ? 1 : 0);
    if (c.kept)
    {
      EXPECT_EQ(mRecords[0].mText, ZUString(u"Probe.  Triggering all outputs."));
      EXPECT_EQ(mRecords[0].mExpirationTime, 105.0f);
      EXPECT_EQ(mRecords[0].mColor.mR + mRecords[0].mColor.mG + mRecords[0].mColor.mB + mRecords[0].mColor.mA,
                4 * 255);
    }
  }
  // Without an engine object there is no list to keep it in.
  gIniCache.SetString(u"Config", u"Debug", u"ShowDebugText", u"1");
  mRecords.Clear();
  gDebugTextRecords = nullptr;
  ZRAddDebugText(ZUString(u"lost"), 5.0f, white);
  EXPECT_TRUE(mRecords.IsEmpty());
}
}  // namespace
