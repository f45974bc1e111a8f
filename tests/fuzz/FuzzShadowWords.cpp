// The rest of a console "SHADOWDIST", "DEPTHBIAS" or "DEPTHSLOPESCALE" line is outside data: its
// first word becomes the shadow distance or the shadow map's depth bias or slope scale, and the
// directional lights' cascades are cut from the distance against a view's near plane (the
// console's NEARPLANE may make that 0 or less too).
// Input: u8 near plane in tenths (signed), then UTF-16 text.
// Checked: nothing changes without a word; a word sets exactly its number; for a distance
// beyond the near plane the cascade starts stay finite and rise.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <vector>

#include "engine/mesh/Lights.h"
#include "engine/render/FramePasses.h"
#include "engine/render/PostEffects.h"
#include "engine/world/ViewCommands.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"

static int FuzzShadowWords(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const float nearPlane = input.AtEnd() ? 1.0f : static_cast<float>(static_cast<int8_t>(input.Take<uint8_t>())) / 10.0f;
  std::vector<ZChar> text;
  while (!input.AtEnd())
    text.push_back(input.Take<ZChar>());
  text.push_back(0);

  gShadowDistance = 100.0f;
  const ZChar* cursor = text.data();
  ZUString word;
  ZFGetNextWord(word, cursor);
  ZFSetShadowDistance(text.data());
  if (word.GetStringLength() == 0)
  {
    ZT_FUZZ_CHECK(gShadowDistance == 100.0f);
  }
  else
  {
    const float expected = ZFStrToFloat(word.GetCString());
    ZT_FUZZ_CHECK(gShadowDistance == expected || (std::isnan(gShadowDistance) && std::isnan(expected)));
  }

  const float n = nearPlane > 0.0f ? nearPlane : 0.01f;
  if (std::isfinite(gShadowDistance) && gShadowDistance > n && gShadowDistance < 1e30f)
  {
    float previous = 0.0f;
    for (int32 i = 0; i < 4; ++i)
    {
      const float start = ZODirectionalLightDonk::GetSplitDistance(i, nearPlane, gShadowDistance);
      ZT_FUZZ_CHECK(std::isfinite(start));
      ZT_FUZZ_CHECK(start >= previous * (1.0f - 1e-5f));
      previous = start;
    }
  }
  gShadowDistance = 100.0f;

  // The same word as the shadow map's depth bias and slope scale.
  struct ZCBiasWord
  {
    void (*mSet)(const ZChar*);
    float* mValue;
    float mDefault;
  };
  const ZCBiasWord biasWords[] = {{&ZFSetShadowDepthBias, &gShadowDepthBias, 0.00001f},
                                  {&ZFSetShadowDepthSlopeScale, &gShadowDepthSlopeScale, 5.0f}};
  for (const ZCBiasWord& bias : biasWords)
  {
    *bias.mValue = bias.mDefault;
    bias.mSet(text.data());
    if (word.GetStringLength() == 0)
    {
      ZT_FUZZ_CHECK(*bias.mValue == bias.mDefault);
    }
    else
    {
      const float expected = ZFStrToFloat(word.GetCString());
      ZT_FUZZ_CHECK(*bias.mValue == expected || (std::isnan(*bias.mValue) && std::isnan(expected)));
    }
    *bias.mValue = bias.mDefault;
  }
  return 0;
}

ZT_FUZZ_TARGET(shadow_words, FuzzShadowWords)
