// The rest of a console "DOF", "BLOOM", "MOTIONBLUR" or "SHOWDEPTH" line is outside data: its
// words become the post effects' parameters, which every later frame hands to the shaders.
// Input: u8 word (0 DOF, 1 BLOOM, 2 MOTIONBLUR, 3 SHOWDEPTH, by the low two bits), then UTF-16
// text.
// Checked: depth of field's stored 2 / range stays finite and above 0 whatever the range; the
// switches stay 0 or 1; a bloom threshold word sets exactly its number.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <vector>

#include "engine/render/PostEffects.h"
#include "engine/world/ViewCommands.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"

static int FuzzEffectWords(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const int32 which = input.AtEnd() ? 0 : (input.Take<uint8_t>() & 3);
  std::vector<ZChar> text;
  while (!input.AtEnd() && text.size() < 4096)
    text.push_back(input.Take<ZChar>());
  text.push_back(0);

  gDepthOfFieldParams = {4.0f, 5.0f, 0.01f};
  gBloomThreshold = 1.0f;
  const ZChar* cursor = text.data();
  ZUString word;
  ZFGetNextWord(word, cursor);
  switch (which)
  {
    case 0:
      ZFDepthOfFieldCommand(text.data());
      break;
    case 1:
      ZFBloomCommand(text.data());
      if (word.GetStringLength() > 0)
      {
        const float expected = ZFStrToFloat(word.GetCString());
        ZT_FUZZ_CHECK(gBloomThreshold == expected || (std::isnan(gBloomThreshold) && std::isnan(expected)));
      }
      else
      {
        ZT_FUZZ_CHECK(gBloomThreshold == 1.0f);
      }
      break;
    case 2:
      ZFMotionBlurCommand(text.data());
      break;
    default:
      ZFToggleShowDepth();
      break;
  }
  ZT_FUZZ_CHECK(std::isfinite(gDepthOfFieldParams.mTwoOverRange) && gDepthOfFieldParams.mTwoOverRange > 0.0f);
  for (const int32 flag : {gDepthOfFieldEnabled, gBloomEnabled, gMotionBlurEnabled, gShowDepth})
    ZT_FUZZ_CHECK(flag == 0 || flag == 1);
  gDepthOfFieldEnabled = 0;
  gBloomEnabled = 0;
  gMotionBlurEnabled = 0;
  gMotionBlurParams = ZCVector2(0.2f, 12.0f);
  gMotionBlurSleepMs = 0;
  gShowDepth = 0;
  gBloomThreshold = 1.0f;
  gDepthOfFieldParams = {4.0f, 5.0f, 0.01f};
  return 0;
}

ZT_FUZZ_TARGET(effect_words, FuzzEffectWords)
