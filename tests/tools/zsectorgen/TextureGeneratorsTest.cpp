// The map icon generator: the arrow is a notched dart pointing up (its tip toward the first
// row), the disc fills the inscribed circle and the ring is only its edge, each in the colour
// asked on transparent with smoothed edges; bad arguments refused. The cursor pictures beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Textures.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/TextureGenerators.h"

namespace
{
class MapIconTextureTest : public ZTEngineTypesTest
{
protected:
  ZO2DTexture* Generate(const std::vector<std::string>& inArguments)
  {
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
    std::string error;
    EXPECT_TRUE(ZFGenerateMapIconTexture(texture, inArguments, error)) << error;
    return texture;
  }

  // The pixel (inX, inY) as 0xAARRGGBB.
  static uint32_t Pixel(const ZO2DTexture* inTexture, uint32_t inX, uint32_t inY)
  {
    const ZCMipData& mip = inTexture->mMips[0];
    const uint8_t* p = mip.mTexData.GetBasePtr() + inY * static_cast<uint32_t>(mip.mPitch) + inX * 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }

  static uint32_t Alpha(const ZO2DTexture* inTexture, uint32_t inX, uint32_t inY)
  {
    return Pixel(inTexture, inX, inY) >> 24;
  }
};

TEST_F(MapIconTextureTest, TheArrowPointsUpInItsColour)
{
  const ZO2DTexture* arrow = Generate({"32", "arrow", "FF20C040"});
  ASSERT_EQ(arrow->mMips.GetLength(), 1);
  EXPECT_EQ(arrow->mWidth, 32u);
  EXPECT_EQ(arrow->mHeight, 32u);
  EXPECT_EQ(arrow->mPixelFormat, EPF_A8R8G8B8);
  EXPECT_EQ(arrow->mMipCount, 1);
  // Solid in the middle, in the colour; nothing above the tip nor below the base, nor in the
  // notch between the base's two prongs.
  EXPECT_EQ(Pixel(arrow, 16, 16), 0xFF20C040u);
  EXPECT_EQ(Alpha(arrow, 16, 0), 0u);
  EXPECT_EQ(Alpha(arrow, 16, 29), 0u);
  uint32_t leftProng = 0;
  uint32_t bottom = 0;
  for (uint32_t x = 0; x < 32; ++x)
  {
    leftProng += x < 12 ? Alpha(arrow, x, 29) : 0;
    bottom += Alpha(arrow, x, 31);
  }
  EXPECT_GT(leftProng, 0u);
  EXPECT_EQ(bottom, 0u);
  // Wide low down, narrow at the top: the row below the middle covers far more than the row
  // near the tip, whose cover stays about the middle.
  uint32_t nearTip = 0;
  uint32_t belowMiddle = 0;
  for (uint32_t x = 0; x < 32; ++x)
  {
    nearTip += Alpha(arrow, x, 6);
    belowMiddle += Alpha(arrow, x, 20);
  }
  EXPECT_GT(belowMiddle, 3 * nearTip);
  EXPECT_EQ(Alpha(arrow, 8, 6), 0u);
  EXPECT_EQ(Alpha(arrow, 24, 6), 0u);
  // Left and right halves mirror each other.
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      EXPECT_EQ(Alpha(arrow, x, y), Alpha(arrow, 31 - x, y)) << x << ", " << y;
}

TEST_F(MapIconTextureTest, TheDiscFillsTheCircleAndTheRingIsItsEdge)
{
  const ZO2DTexture* disc = Generate({"64", "disc", "A0102030"});
  const ZO2DTexture* ring = Generate({"64", "ring", "FFB0C8E0"});
  // The disc: its colour with its own alpha inside, clear in the corners, a smoothed edge.
  EXPECT_EQ(Pixel(disc, 32, 32), 0xA0102030u);
  EXPECT_EQ(Pixel(disc, 2, 32), 0xA0102030u);
  EXPECT_EQ(Alpha(disc, 0, 0), 0u);
  EXPECT_EQ(Alpha(disc, 63, 63), 0u);
  bool partial = false;
  for (uint32_t x = 0; x < 64; ++x)
    partial = partial || (Alpha(disc, x, 8) > 0 && Alpha(disc, x, 8) < 0xA0);
  EXPECT_TRUE(partial);
  // The ring: clear in the middle and in the corners, opaque on the edge's middle, two pixels
  // wide at this size.
  EXPECT_EQ(Alpha(ring, 32, 32), 0u);
  EXPECT_EQ(Alpha(ring, 32, 10), 0u);
  EXPECT_EQ(Alpha(ring, 0, 0), 0u);
  EXPECT_EQ(Pixel(ring, 32, 1), 0xFFB0C8E0u);
  EXPECT_EQ(Pixel(ring, 1, 32), 0xFFB0C8E0u);
  EXPECT_EQ(Alpha(ring, 32, 4), 0u);
}

TEST_F(MapIconTextureTest, BadArgumentsAreRefused)
{
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"32", "arrow"},
      {"32", "arrow", "FFFFFFFF", "extra"},
      {"4", "arrow", "FFFFFFFF"},
      {"512", "disc", "FFFFFFFF"},
      {"0", "disc", "FFFFFFFF"},
      {"32", "square", "FFFFFFFF"},
      {"32", "ring", "FFFFFF"},
      {"32", "ring", "FFFFFFZZ"},
  };
  for (const std::vector<std::string>& arguments : cases)
  {
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
    std::string error;
    EXPECT_FALSE(ZFGenerateMapIconTexture(texture, arguments, error)) << arguments.size();
    EXPECT_EQ(error, "expected <size 8..256> <arrow|disc|ring> <AARRGGBB>");
  }
}
// The tool cursors' pictures: 32 x 32, one uncompressed level; the pointer's tip at (1, 1), the
// double-headed arrows through the middle along their own direction only, each white inside a
// black rim on transparent, and turned half round onto themselves.
TEST_F(MapIconTextureTest, CursorPicturesPointWhereTheirToolSays)
{
  const struct
  {
    const char* mShape;
    uint32_t mOnX, mOnY;    // a point on the shape, away from the middle
    uint32_t mOffX, mOffY;  // a point as far out in another direction, not on it
  } cases[] = {
      {"we", 4, 16, 16, 4},    {"ns", 16, 4, 4, 16},  {"nwse", 7, 7, 24, 7},
      {"nesw", 24, 7, 7, 7},   {"arrow", 1, 3, 20, 3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mShape);
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
    std::string error;
    ASSERT_TRUE(ZFGenerateCursorTexture(texture, {c.mShape}, error)) << error;
    ASSERT_EQ(texture->mMips.GetLength(), 1);
    EXPECT_EQ(texture->mWidth, 32u);
    EXPECT_EQ(texture->mHeight, 32u);
    EXPECT_EQ(texture->mPixelFormat, EPF_A8R8G8B8);
    EXPECT_EQ(texture->mMips[0].mTexData.GetLength(), 32 * 32 * 4);
    EXPECT_EQ(Alpha(texture, c.mOnX, c.mOnY), 0xFFu);
    EXPECT_EQ(Alpha(texture, c.mOffX, c.mOffY), 0u);
    uint32_t white = 0, black = 0;
    for (uint32_t y = 0; y < 32; ++y)
      for (uint32_t x = 0; x < 32; ++x)
      {
        const uint32_t pixel = Pixel(texture, x, y);
        EXPECT_TRUE(pixel == 0u || pixel == 0xFFFFFFFFu || pixel == 0xFF000000u) << x << ", " << y;
        white += pixel == 0xFFFFFFFFu ? 1 : 0;
        black += pixel == 0xFF000000u ? 1 : 0;
        if (std::string(c.mShape) != "arrow")
        {
          EXPECT_EQ(pixel, Pixel(texture, 31 - x, 31 - y)) << x << ", " << y;
        }
      }
    EXPECT_GT(white, 20u);
    EXPECT_GT(black, 20u);
  }
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"hand"}, {"arrow", "32"}})
  {
    ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
    std::string error;
    EXPECT_FALSE(ZFGenerateCursorTexture(texture, arguments, error)) << arguments.size();
    EXPECT_EQ(error, "expected <arrow|we|ns|nwse|nesw>");
  }
}
}  // namespace
