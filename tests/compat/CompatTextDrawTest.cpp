// Text drawn with SDL2_ttf and DejaVu Sans: sizes that grow with the text, pixels in the asked
// colour, empty text, and a font that is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compat/CompatTextDraw.h"

namespace
{
class CompatTextDrawTest : public testing::Test
{
protected:
  void SetUp() override
  {
    std::string reason;
    // The null path names no font file, so the default font has to load. A failed ASSERT here
    // makes gtest skip the test body, with the reason printed.
    ASSERT_TRUE(CompatTextDrawStart(14, nullptr, &reason)) << reason;
  }
  void TearDown() override { CompatTextDrawStop(); }
};

TEST_F(CompatTextDrawTest, LinesMeasureAndDrawInTheirColour)
{
  int32_t shortWidth = 0, shortHeight = 0, longWidth = 0, longHeight = 0;
  ASSERT_TRUE(CompatTextDrawMeasure(u"Hi", &shortWidth, &shortHeight));
  // The last three letters are Latin, Greek and Cyrillic, and still the height must equal that of
  // "Hi".
  ASSERT_TRUE(CompatTextDrawMeasure(u"Hi there, \u00E9\u03A9\u0416", &longWidth, &longHeight));
  EXPECT_GT(shortWidth, 0);
  EXPECT_GT(longWidth, shortWidth);
  EXPECT_EQ(longHeight, shortHeight);

  CompatTextImage image;
  ASSERT_TRUE(CompatTextDrawLine(u"Hi", 0xFF0000, &image));
  EXPECT_EQ(image.mWidth, shortWidth);
  EXPECT_EQ(image.mHeight, shortHeight);
  ASSERT_EQ(image.mPixels.size(), static_cast<size_t>(image.mWidth * image.mHeight));
  // A pixel holds alpha in its top byte and the colour below it. Edge pixels may be partly
  // transparent, so the colour is read from a fully opaque one: 0xFFFF0000 masked gives 0xFF0000.
  const auto solid = std::find_if(image.mPixels.begin(), image.mPixels.end(),
                                  [](uint32_t inPixel) { return (inPixel >> 24) == 0xFF; });
  ASSERT_NE(solid, image.mPixels.end());
  EXPECT_EQ(*solid & 0xFFFFFFu, 0xFF0000u);
  // Some of the line is background.
  EXPECT_TRUE(std::any_of(image.mPixels.begin(), image.mPixels.end(),
                          [](uint32_t inPixel) { return (inPixel >> 24) == 0; }));
}

TEST_F(CompatTextDrawTest, EmptyTextIsAnEmptyImageAndAMissingFontIsRefused)
{
  CompatTextImage image;
  // A stale width shows that drawing empty text resets the image.
  image.mWidth = 5;
  ASSERT_TRUE(CompatTextDrawLine(u"", 0, &image));
  EXPECT_EQ(image.mWidth, 0);
  EXPECT_TRUE(image.mPixels.empty());
  int32_t width = -1, height = -1;
  ASSERT_TRUE(CompatTextDrawMeasure(u"", &width, &height));
  EXPECT_EQ(width, 0);
  EXPECT_GT(height, 0);

  std::string reason;
  // A failed start also leaves no earlier font in use: the draw below fails although SetUp had
  // loaded one.
  EXPECT_FALSE(CompatTextDrawStart(14, "/nonexistent/font.ttf", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(CompatTextDrawLine(u"x", 0, &image));
}
}  // namespace
