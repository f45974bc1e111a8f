// The game's start-up hook sets the post effects the game wants.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/DisplaySettings.h"
#include "engine/render/PostEffects.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/IniCache.h"
#include "velmora/rules/GameStartup.h"

namespace
{
// One run of the hook: the switches it reads, the two effects as they stand before it, and the
// same two as they must be after it.
struct HookCase
{
  const char* mName;
  int32 mEditor;
  int32 mLitAlpha;
  int32 mUseMotionBlur;
  int32 mDepthOfFieldBefore;
  int32 mMotionBlurBefore;
  int32 mDepthOfField;
  int32 mMotionBlur;
};

class GameStartupTest : public testing::TestWithParam<HookCase>
{
protected:
  void TearDown() override
  {
    gIsEditor = mSavedEditor;
    gUseLitAlpha = mSavedLitAlpha;
    gBloomEnabled = 0;
    gDepthOfFieldEnabled = 0;
    gMotionBlurEnabled = 0;
    gIniCache.SetInt(u"Config", u"Display", u"UseMotionBlur", 0);
  }
  // Read when the fixture is built, before the test body overwrites the global, so TearDown can
  // restore the real value.
  int32 mSavedEditor = gIsEditor;
  int32 mSavedLitAlpha = gUseLitAlpha;
};
}  // namespace

TEST_P(GameStartupTest, BloomOnAndTheVelocityEffectsAsConfigured)
{
  const HookCase& c = GetParam();
  gIsEditor = c.mEditor;
  gUseLitAlpha = c.mLitAlpha;
  gIniCache.SetInt(u"Config", u"Display", u"UseMotionBlur", c.mUseMotionBlur);
  // Cleared first, so the 1 expected below can only come from the hook.
  gBloomEnabled = 0;
  gDepthOfFieldEnabled = c.mDepthOfFieldBefore;
  gMotionBlurEnabled = c.mMotionBlurBefore;
  ZFGameStartupHook();
  EXPECT_EQ(gBloomEnabled, 1);
  EXPECT_EQ(gDepthOfFieldEnabled, c.mDepthOfField);
  EXPECT_EQ(gMotionBlurEnabled, c.mMotionBlur);
}

// Outside the editor, depth of field goes off and motion blur follows the configuration, so 1 and
// 0 become 0 and 1. The editor keeps both as they were, even with motion blur configured. Lit
// alpha wins over either case and turns both off.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameStartupTest,
    testing::Values(HookCase{"game_motion_blur_off", 0, 0, 0, 1, 1, 0, 0},
                    HookCase{"game_motion_blur_configured", 0, 0, 1, 1, 0, 0, 1},
                    HookCase{"editor_keeps_its_switches", 1, 0, 1, 1, 0, 1, 0},
                    HookCase{"lit_alpha_turns_both_off", 0, 1, 1, 1, 1, 0, 0},
                    HookCase{"lit_alpha_in_the_editor", 1, 1, 0, 1, 1, 0, 0}),
    [](const testing::TestParamInfo<HookCase>& inInfo) { return std::string(inInfo.param.mName); });
