// The vehicle HUD meters over the recording device: the needle's quad turned by the published
// speed or engine speed in 1/65536 turns, the dial and needle drawn white and flushed, nothing
// drawn in the editor or when hidden, and a quad whose texture is unset left out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/2DDrawer.h"
#include "engine/ui/UIElementFamily.h"
#include "engine/world/VehicleEntity.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/math/TrigTables.h"
#include "tests/engine/render/FontFixture.h"

namespace
{
// Both meters share one dial texture and one needle texture and start out visible, so a test
// changes just the field it is about. The published speed and engine speed are globals, so they
// are saved here and put back after each test.
class VehicleMeterTest : public ZTFontTest
{
protected:
  void SetUp() override
  {
    ZTFontTest::SetUp();
    mSavedSpeed = gVehicleSpeedMPH;
    mSavedRPM = gVehicleRPM;
    mDial = Make(u"FixtureDial");
    mNeedle = Make(u"FixtureNeedle");
    mSpeed = ZFCreateObjectOfClass<ZOUIVehicleSpeedMeterHUD>(ZUID(), nullptr);
    mSpeed->mIsVisible = 1;
    mSpeed->mTexSpeedMeter = mDial;
    mSpeed->mTexSpeedMeterPointer = mNeedle;
    mRPM = ZFCreateObjectOfClass<ZOUIVehicleRPMMeterHUD>(ZUID(), nullptr);
    mRPM->mIsVisible = 1;
    mRPM->mTexRPMMeter = mDial;
    mRPM->mTexRPMMeterPointer = mNeedle;
    // Forgets the device calls recorded during set-up, so that a draw count starts from zero.
    ClearCalls();
  }
  void TearDown() override
  {
    gVehicleSpeedMPH = mSavedSpeed;
    gVehicleRPM = mSavedRPM;
    ZTFontTest::TearDown();
  }

  // The last quad the device drew.
  std::vector<ZCPrimitiveVertex> LastQuad() const
  {
    const std::vector<uint8_t>& bytes = mRecording->GetLastUPVertices();
    // The device keeps the vertices as raw bytes; they are copied into typed vertices rather than
    // cast, so the alignment of the byte buffer does not matter.
    std::vector<ZCPrimitiveVertex> vertices(bytes.size() / sizeof(ZCPrimitiveVertex));
    if (!vertices.empty())
      std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(ZCPrimitiveVertex));
    // One draw call may carry several quads. The needle is drawn after the dial, so its four
    // vertices are the last ones.
    if (vertices.size() > 4)
      vertices.erase(vertices.begin(), vertices.end() - 4);
    return vertices;
  }

  // The needle's top-left corner for an angle in units: (0, 0) to (256, 256) turned about its
  // centre, placed by the drawer's origin and scale.
  static ZCVector2 TurnedCorner(const ZU2DDrawer& inDrawer, int32 inUnits)
  {
    // With origin (0, 0), scale 1 and 16384 units (a quarter turn), the centre is (128, 128), the
    // cosine 0 and the sine 1. The corner (0, 0) then lands on (256, 0), which is clockwise on a
    // screen whose Y runs down.
    const float l = inDrawer.mOrigin.mX;
    const float t = inDrawer.mOrigin.mY;
    const float r = 256.0f * inDrawer.mScale + inDrawer.mOrigin.mX;
    const float b = 256.0f * inDrawer.mScale + inDrawer.mOrigin.mY;
    const float cx = (l + r) * 0.5f;
    const float cy = (t + b) * 0.5f;
    // The mask wraps a negative angle into the table: -2730 becomes 62806, the same direction.
    const float c = gCosTable[inUnits & 0xFFFF];
    const float s = gSinTable[inUnits & 0xFFFF];
    return ZCVector2(cx + c * (l - cx) - s * (t - cy), cy + s * (l - cx) + c * (t - cy));
  }

  size_t Draws() const { return CallsNamed("DrawIndexedPrimitiveUP").size(); }

  ZOTexture* mDial = nullptr;
  ZOTexture* mNeedle = nullptr;
  ZOUIVehicleSpeedMeterHUD* mSpeed = nullptr;
  ZOUIVehicleRPMMeterHUD* mRPM = nullptr;
  float mSavedSpeed = 0.0f;
  float mSavedRPM = 0.0f;
};

TEST_F(VehicleMeterTest, NeedlesTurnByThePublishedValuesInSixteenBitUnits)
{
  struct Case
  {
    bool mSpeedMeter;
    float mValue;
    int32 mUnits;
  };
  // The units are degrees * 65536 / 360, cut to a whole number. 20 mph is 10 degrees (1820.4, so
  // 1820) and 120 mph is 110 degrees, so the speed scale is not one straight line from zero. 3500
  // rpm is 90 degrees, counted from 500 rpm at 0.03 degrees per rpm.
  const Case cases[] = {
      {true, 0.0f, 0},         {true, 20.0f, 1820},    {true, 120.0f, 20024},
      {true, 330.0f, 45511},   {false, 3500.0f, 16384}, {false, 500.0f, 0},
      // Below 500 rpm the needle turns the other way: -15 degrees, truncated toward zero.
      {false, 0.0f, -2730},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.mSpeedMeter ? "mph " : "rpm ") << c.mValue);
    ClearCalls();
    ZU2DDrawer drawer;
    // Starts from a colour that is not white, so that white afterwards shows the meter set it.
    drawer.SetColor(ZCByteColor(10, 20, 30, 40));
    if (c.mSpeedMeter)
    {
      gVehicleSpeedMPH = c.mValue;
      mSpeed->Draw(&drawer);
    }
    else
    {
      gVehicleRPM = c.mValue;
      mRPM->Draw(&drawer);
    }
    // The dial and the needle, each with its own texture, emptied from the batch.
    EXPECT_EQ(Draws(), 2u);
    EXPECT_TRUE(drawer.mVertices.IsEmpty());
    EXPECT_EQ(drawer.mColor.mR, 255);
    EXPECT_EQ(drawer.mColor.mA, 255);
    const std::vector<ZCPrimitiveVertex> needle = LastQuad();
    ASSERT_EQ(needle.size(), 4u);
    const ZCVector2 corner = TurnedCorner(drawer, c.mUnits);
    EXPECT_FLOAT_EQ(needle[0].mX, corner.mX);
    EXPECT_FLOAT_EQ(needle[0].mY, corner.mY);
    EXPECT_EQ(needle[0].mColor, 0xFFFFFFFFu);
  }
}

TEST_F(VehicleMeterTest, HiddenEditorAndTexturelessMetersDrawOnlyWhatTheyCan)
{
  struct Case
  {
    const char* mName;
    int32 mVisible;
    int32 mEditor;
    bool mDial;
    bool mNeedle;
    size_t mDraws;
    bool mColorTouched;
  };
  // The last row draws nothing yet still changes the colour: the meter sets white before it looks
  // at its textures, but after the hidden and editor checks.
  const Case cases[] = {
      {"hidden", 0, 0, true, true, 0, false},
      {"in the editor", 1, 1, true, true, 0, false},
      {"no needle texture", 1, 0, true, false, 1, true},
      {"no dial texture", 1, 0, false, true, 1, true},
      {"no textures", 1, 0, false, false, 0, true},
  };
  gVehicleSpeedMPH = 50.0f;
  gVehicleRPM = 2000.0f;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    for (int32 meter = 0; meter < 2; ++meter)
    {
      ClearCalls();
      gIsEditor = c.mEditor;
      ZU2DDrawer drawer;
      const ZCByteColor start(10, 20, 30, 40);
      drawer.SetColor(start);
      if (meter == 0)
      {
        // Every row sets all three fields again, because the meters live through the whole loop
        // and would otherwise carry over a null texture.
        mSpeed->mIsVisible = c.mVisible;
        mSpeed->mTexSpeedMeter = c.mDial ? mDial : nullptr;
        mSpeed->mTexSpeedMeterPointer = c.mNeedle ? mNeedle : nullptr;
        mSpeed->Draw(&drawer);
      }
      else
      {
        mRPM->mIsVisible = c.mVisible;
        mRPM->mTexRPMMeter = c.mDial ? mDial : nullptr;
        mRPM->mTexRPMMeterPointer = c.mNeedle ? mNeedle : nullptr;
        mRPM->Draw(&drawer);
      }
      // Put back before the checks, so that the editor flag is on for no more than the drawing.
      gIsEditor = 0;
      EXPECT_TRUE(Fatals().empty()) << (Fatals().empty() ? "" : Fatals()[0]);
      EXPECT_EQ(Draws(), c.mDraws);
      // The starting red is 10, so red 255 can come just from the meter's own white.
      EXPECT_EQ(drawer.mColor.mR == 255, c.mColorTouched);
      EXPECT_TRUE(drawer.mVertices.IsEmpty());
    }
  }
}
}  // namespace
