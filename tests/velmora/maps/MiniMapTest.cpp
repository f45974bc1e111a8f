// The minimap: ships inside the circle (the rim counts) show their own icons, ships beyond it
// an arrow on the rim sized and faded by their distance, cloaked ships and points level with or
// above the virtual camera nothing; allies in distress get rings whose pulse is not divided by
// its period; icons are cut to the element with their texture; the frame is drawn with the
// element's batch constant, through the mask where asked, with the main screen's outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/UIScreen.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/velmora/maps/MapDrawFixture.h"
#include "velmora/maps/MiniMap.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
constexpr float kElementSize = 256.0f;
constexpr float kMapNaN = std::numeric_limits<float>::quiet_NaN();

class MiniMapTest : public ZTMapDrawTest
{
protected:
  void SetUp() override
  {
    ZTMapDrawTest::SetUp();
    if (HasFatalFailure())
      return;
    mMap = &mBrain->mMiniMap;
    mMap->mOpacity = 0.5f;
    mMap->mMapRadius = 0.25f;
    mMap->mCameraHeightAboveMainEntity = 100.0f;
    mMap->mCameraFOVy = 1.5707964f;
    mMap->mOutOfBoundsIcon = mArrow = Texture(8, 8);
    mMap->mOutOfBoundsIconMinSizeDistance = 150.0f;
    mMap->mOutOfBoundsIconMinSize = ZCVector2(0.02f, 0.04f);
    mMap->mOutOfBoundsIconMaxSize = ZCVector2(0.1f, 0.2f);
    mShipIcon = Texture(4, 4);
    mDistressIcon = Texture(4, 4);
    mElement = static_cast<ZOUIMiniMapUIElement*>(ZFCreateObject(
        ZOUIMiniMapUIElement::sClass, ZUID(u"ZOUIMiniMapUIElement_1"), mBrain->mHUDScreen, nullptr, nullptr, 0));
    mElement->SetBounds(ZCRect(0.0f, 0.0f, kElementSize, kElementSize));
    mElement->mStereoscopicDepth = 0.75f;
    mMap->Init(mBrain);
  }

  void TearDown() override
  {
    if (mMap)
      mMap->Shutdown();
    ZTMapDrawTest::TearDown();
  }

  // World (x, y) at z 1 onto the map at (x + 0.5, y + 0.5); w is the point's z.
  static ZCMatrix Flat()
  {
    ZCMatrix m;
    m.SetRow(0, 2.0f, 0.0f, 0.0f, 0.0f);
    m.SetRow(1, 0.0f, -2.0f, 0.0f, 0.0f);
    m.SetRow(2, 0.0f, 0.0f, 0.0f, 0.0f);
    m.SetRow(3, 0.0f, 0.0f, 1.0f, 0.0f);
    return m;
  }

  // Another pilot's ship with its minimap icon.
  SkirmishShip* Other(int32 inFaction, const ZCVector3& inAt)
  {
    SkirmishShip* ship = MakePilotedShip(inFaction, inAt);
    ship->mMiniMapIcon = mShipIcon;
    ship->mMiniMapDistressIcon = mDistressIcon;
    ship->mMiniMapHalfWidth = 0.01f;
    ship->mMiniMapHalfHeight = 0.01f;
    return ship;
  }

  static void Retire(SkirmishShip* inShip) { inShip->mAvatar->mMainEntity = nullptr; }

  std::vector<ZCUniverseMapIconDonk> ShipIcons(float inRadius)
  {
    ZCUniverseMapDrawState state;
    mMap->AddShipIcons(state, Flat(), inRadius * inRadius);
    return std::vector<ZCUniverseMapIconDonk>(state.mIcons.begin(), state.mIcons.end());
  }

  SkirmishUniverseMapMini* mMap = nullptr;
  ZOUIMiniMapUIElement* mElement = nullptr;
  ZOTexture* mArrow = nullptr;
  ZOTexture* mShipIcon = nullptr;
  ZOTexture* mDistressIcon = nullptr;
};

TEST_F(MiniMapTest, InitTakesTheElementAndShutdownLetsItGo)
{
  EXPECT_EQ(mMap->mOwner, mBrain);
  EXPECT_EQ(mMap->mDrawer, mElement);
  EXPECT_EQ(mElement->mOwnerMiniMap, mMap);
  EXPECT_TRUE(mMap->mIsEnabled);
  // tan(fovy / 2) * height: a quarter turn of view 100 above sees 100 to each side.
  EXPECT_NEAR(mMap->mMiniMapRange, 100.0f, 1e-3f);
  mMap->mCurrentQuadrant = ZFCreateObjectOfClass<SkirmishUniverseMapQuadrant>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  mMap->SetEnabled(false);
  EXPECT_FALSE(mMap->mIsEnabled);
  EXPECT_EQ(mMap->mCurrentQuadrant, nullptr);
  mMap->Shutdown();
  EXPECT_EQ(mElement->mOwnerMiniMap, nullptr);
  EXPECT_EQ(mMap->mOwner, nullptr);
  EXPECT_EQ(mMap->mDrawer, nullptr);
  // An element of that name but another class is not the minimap's.
  SkirmishUniverseMapMini other;
  mElement->SetID(ZUID(u"Other_1"));
  ZFCreateObject(ZOUIElement::sClass, ZUID(u"ZOUIMiniMapUIElement_1"), mBrain->mHUDScreen, nullptr, nullptr, 0);
  other.Init(mBrain);
  EXPECT_EQ(other.mDrawer, nullptr);
  EXPECT_TRUE(other.mIsEnabled);
}

// A level's sweep frees the HUD's element and the pilot's brain in either order: whichever goes
// first, the other is left nothing freed to reach. Here the element, reached by nothing, goes in
// a collection, before or after the map has shut down.
TEST_F(MiniMapTest, TheElementAndTheMapLetGoOfEachOtherInEitherOrder)
{
  for (const bool elementFirst : {true, false})
  {
    SCOPED_TRACE(elementFirst ? "element first" : "map first");
    SkirmishUniverseMapMini map;
    auto* element = static_cast<ZOUIMiniMapUIElement*>(
        ZFCreateObject(ZOUIMiniMapUIElement::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    ASSERT_NE(element, nullptr);
    map.mDrawer = element;
    element->mOwnerMiniMap = &map;
    if (!elementFirst)
      map.Shutdown();
    ZFCollectGarbage();
    EXPECT_EQ(map.mDrawer, nullptr);
    if (elementFirst)
      map.Shutdown();
  }
}

TEST_F(MiniMapTest, InsideTheRimAnIconBeyondItAnArrowCloakedOrBehindTheEyeNothing)
{
  enum Shown
  {
    kNothing,
    kIcon,
    kArrow
  };
  struct Case
  {
    const char* name;
    ZCVector3 at;
    float radius;
    bool cloaked;
    Shown shown;
  };
  const Case cases[] = {
      {"at the centre", {0.0f, 0.0f, 1.0f}, 0.25f, false, kIcon},
      {"exactly on the rim", {0.25f, 0.0f, 1.0f}, 0.25f, false, kIcon},
      {"exactly on the rim, above", {0.0f, -0.25f, 1.0f}, 0.25f, false, kIcon},
      {"just past the rim", {0.2501f, 0.0f, 1.0f}, 0.25f, false, kArrow},
      {"cloaked inside", {0.0f, 0.0f, 1.0f}, 0.25f, true, kNothing},
      {"cloaked beyond", {5.0f, 0.0f, 1.0f}, 0.25f, true, kNothing},
      {"map radius 0: even the centre is an arrow", {0.0f, 0.0f, 1.0f}, 0.0f, false, kArrow},
      {"level with the eye (w = 0)", {0.0f, 0.0f, 0.0f}, 0.25f, false, kNothing},
      {"above the eye (w < 0)", {0.1f, 0.0f, -1.0f}, 0.25f, false, kNothing},
      {"a position that is not a number", {kMapNaN, 0.0f, 1.0f}, 0.25f, false, kNothing},
  };
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 1.0f);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Other(2, c.at);
    ship->mLocation = c.at;
    ship->mIsCloaked = c.cloaked ? 1 : 0;
    const std::vector<ZCUniverseMapIconDonk> icons = ShipIcons(c.radius);
    // The pilot's own ship (no icon of its own here) adds nothing inside; beyond, its arrow.
    int32 own = 0;
    int32 arrows = 0;
    for (const ZCUniverseMapIconDonk& icon : icons)
    {
      own += icon.mTexture == mShipIcon;
      arrows += icon.mTexture == mArrow;
    }
    const int32 ownArrow = c.radius == 0.0f ? 1 : 0;
    EXPECT_EQ(own, c.shown == kIcon ? 1 : 0);
    EXPECT_EQ(arrows - ownArrow, c.shown == kArrow ? 1 : 0);
    Retire(ship);
  }
}

TEST_F(MiniMapTest, RimArrowsShrinkAndFadeWithDistanceAndPointAtTheShip)
{
  // d0 = 2 * radius * range = 50; the arrow is smallest and gone at mOutOfBoundsIconMinSizeDistance.
  struct Case
  {
    const char* name;
    ZCVector3 at;
    int32 faction;
    float minSizeDistance;
    float f;
    int32 angle;
  };
  const Case cases[] = {
      {"at d0, to the right", {50.0f, 0.0f, 1.0f}, 1, 150.0f, 1.0f, 16384},
      {"halfway, below", {0.0f, 100.0f, 1.0f}, 2, 150.0f, 0.5f, 32768},
      {"at the least-size distance, to the left", {-150.0f, 0.0f, 1.0f}, 1, 150.0f, 0.0f, 49152},
      {"beyond it, above", {0.0f, -400.0f, 1.0f}, 2, 150.0f, 0.0f, 0},
      {"least-size distance equal to d0: full up to it", {50.0f, 0.0f, 1.0f}, 1, 50.0f, 1.0f, 16384},
      {"least-size distance equal to d0: gone past it", {51.0f, 0.0f, 1.0f}, 1, 50.0f, 0.0f, 16384},
  };
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 1.0f);
  mShip->mIsCloaked = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mMap->mOutOfBoundsIconMinSizeDistance = c.minSizeDistance;
    SkirmishShip* ship = Other(c.faction, c.at);
    const std::vector<ZCUniverseMapIconDonk> icons = ShipIcons(0.25f);
    Retire(ship);
    ASSERT_EQ(icons.size(), 1u);
    const ZCUniverseMapIconDonk& arrow = icons[0];
    EXPECT_EQ(arrow.mTexture, mArrow);
    const float w = 0.02f + 0.08f * c.f;
    const float h = 0.04f + 0.16f * c.f;
    EXPECT_NEAR(arrow.mRect.GetWidth(), w, 1e-5f);
    EXPECT_NEAR(arrow.mRect.GetHeight(), h, 1e-5f);
    EXPECT_NEAR(arrow.mAlpha, 0.5f * c.f, 1e-5f);
    // On the rim, pushed out by half the arrow's height, toward the ship.
    const float cx = (arrow.mRect.GetLeft() + arrow.mRect.GetRight()) / 2.0f - 0.5f;
    const float cy = (arrow.mRect.GetTop() + arrow.mRect.GetBottom()) / 2.0f - 0.5f;
    EXPECT_NEAR(std::sqrt(cx * cx + cy * cy), h / 2.0f + 0.25f, 1e-5f);
    EXPECT_GT(cx * c.at.mX + cy * c.at.mY, 0.0f);
    EXPECT_NEAR(static_cast<float>(((arrow.mRotation % 65536) + 65536) % 65536),
                static_cast<float>(c.angle), 1.0f);
    EXPECT_EQ(arrow.mTextureColor.mR, 0);
    EXPECT_EQ(arrow.mTextureColor.mG, 255);
    EXPECT_EQ(arrow.mTextureColor.mB, c.faction == 1 ? 255 : 0);
    EXPECT_EQ(arrow.mTextureColor.mA, 255);
    EXPECT_FALSE(arrow.mShouldUseClippingMask);
  }
}

TEST_F(MiniMapTest, AShipAtTheExactCentreOfAZeroMapGetsAnUnturnedArrowThere)
{
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 1.0f);
  mShip->mIsCloaked = 1;
  Other(1, ZCVector3(0.0f, 0.0f, 1.0f));
  const std::vector<ZCUniverseMapIconDonk> icons = ShipIcons(0.0f);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].mRotation, 0);
  EXPECT_FLOAT_EQ((icons[0].mRect.GetLeft() + icons[0].mRect.GetRight()) / 2.0f, 0.5f);
  EXPECT_FLOAT_EQ((icons[0].mRect.GetTop() + icons[0].mRect.GetBottom()) / 2.0f, 0.5f);
}

TEST_F(MiniMapTest, AlliesInDistressGetRingsThatPulseByTheUndividedTime)
{
  ZOTexture* ring = mMap->mDistressRingIcon = Texture(4, 4);
  ZOTexture* pulse = mMap->mDistressRingAnimatedIcon = Texture(4, 4);
  mMap->mDistressRingAnimatedMinSize = ZCVector2(0.1f, 0.1f);
  mMap->mDistressRingAnimatedMaxSize = ZCVector2(0.2f, 0.3f);
  mMap->mDistressRingAnimatedTime = 4.0f;
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 1.0f);
  mShip->mIsCloaked = 1;
  struct Case
  {
    const char* name;
    int32 faction;
    float sinceEntry;
    float pulseWidth;  // 0: no rings
  };
  // gGameTime - entry = 5 or 6 in a 4 s period: t = 1 or 2, so the ring grows past its maximum.
  const Case cases[] = {
      {"ally, t = 1", 1, 5.0f, 0.2f},
      {"ally, t = 2", 1, 6.0f, 0.3f},
      {"enemy", 2, 5.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Other(c.faction, ZCVector3(0.1f, 0.0f, 1.0f));
    ship->mIsInDistress = 1;
    ship->mDistressEntryTime = gGameTime - c.sinceEntry;
    const std::vector<ZCUniverseMapIconDonk> icons = ShipIcons(0.25f);
    Retire(ship);
    ASSERT_EQ(icons.size(), c.pulseWidth > 0.0f ? 3u : 1u);
    EXPECT_EQ(icons[0].mTexture, mDistressIcon);
    if (c.pulseWidth == 0.0f)
      continue;
    // The static ring: 16 pixels of the 256-pixel element each way, through the mask.
    EXPECT_EQ(icons[1].mTexture, ring);
    EXPECT_NEAR(icons[1].mRect.GetWidth(), 32.0f / kElementSize, 1e-6f);
    EXPECT_NEAR(icons[1].mRect.GetLeft(), 0.6f - 16.0f / kElementSize, 1e-6f);
    EXPECT_TRUE(icons[1].mShouldUseClippingMask);
    EXPECT_EQ(icons[2].mTexture, pulse);
    EXPECT_NEAR(icons[2].mRect.GetWidth(), c.pulseWidth, 1e-5f);
    EXPECT_NEAR(icons[2].mRect.GetHeight(), 0.1f + 0.2f * (c.sinceEntry - 4.0f), 1e-5f);
    EXPECT_NEAR((icons[2].mRect.GetLeft() + icons[2].mRect.GetRight()) / 2.0f, 0.6f, 1e-6f);
    EXPECT_EQ(icons[2].mAlpha, 0.5f);
    EXPECT_TRUE(icons[2].mShouldUseClippingMask);
  }
}

TEST_F(MiniMapTest, TheFrameRunsBackgroundShipsOverlayAndOnlyWhileEnabledWithAShip)
{
  ZOTexture* background = mMap->mBackgroundImage = Texture(2, 2);
  ZOTexture* overlay = mMap->mOverlayImage = Texture(2, 2);
  ZOFont* font = mMap->mFont = Font();
  mMap->mCaptionPositions = 3;
  Other(2, ZCVector3(10.0f, 0.0f, 0.0f));
  ZCUniverseMapDrawState state;
  mMap->BuildDrawState(state);
  EXPECT_EQ(state.mFont, font);
  EXPECT_EQ(state.mCaptionPositions, 3);
  ASSERT_EQ(state.mIcons.GetLength(), 3);
  EXPECT_EQ(state.mIcons[0].mTexture, background);
  EXPECT_EQ(state.mIcons[0].mAlpha, 0.5f);
  EXPECT_EQ(state.mIcons[0].mRect.GetRight(), 1.0f);
  EXPECT_EQ(state.mIcons[1].mTexture, mShipIcon);
  // 10 to the side of a ship 100 below a camera that sees 100 to each side: 0.05 off centre.
  const ZCRect& rect = state.mIcons[1].mRect;
  const float dx = (rect.GetLeft() + rect.GetRight()) / 2.0f - 0.5f;
  const float dy = (rect.GetTop() + rect.GetBottom()) / 2.0f - 0.5f;
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.05f, 1e-4f);
  EXPECT_EQ(state.mIcons[2].mTexture, overlay);

  ZCUniverseMapDrawState off;
  mMap->SetEnabled(false);
  mMap->BuildDrawState(off);
  EXPECT_EQ(off.mFont, font);
  EXPECT_TRUE(off.mIcons.IsEmpty());
  mMap->SetEnabled(true);
  mAvatar->mMainEntity = nullptr;
  ZCUniverseMapDrawState shipless;
  mMap->BuildDrawState(shipless);
  EXPECT_TRUE(shipless.mIcons.IsEmpty());
}

TEST_F(MiniMapTest, IconsAreCutToTheElementWithTheMatchingPartOfTheirTexture)
{
  struct Case
  {
    const char* name;
    ZCRect rect;
    bool drawn;
    ZCRect cut;
    ZCVector2 uv1;
    ZCVector2 uv2;
  };
  const Case cases[] = {
      {"inside", {0.2f, 0.2f, 0.4f, 0.4f}, true, {0.2f, 0.2f, 0.4f, 0.4f}, {0.0f, 0.0f}, {1.0f, 1.0f}},
      {"half out on the left", {-0.5f, 0.2f, 0.5f, 0.4f}, true, {0.0f, 0.2f, 0.5f, 0.4f}, {0.5f, 0.0f}, {1.0f, 1.0f}},
      {"half out on the right", {0.5f, 0.0f, 1.5f, 1.0f}, true, {0.5f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 1.0f}},
      // The bottom cut works on the already cut top: v from 1/3 to 2/3.
      {"out at top and bottom", {0.2f, -1.0f, 0.4f, 2.0f}, true, {0.2f, 0.0f, 0.4f, 1.0f}, {0.0f, 1.0f / 3.0f},
       {1.0f, 2.0f / 3.0f}},
      {"left edge on the right border", {1.0f, 0.0f, 2.0f, 1.0f}, false, {}, {}, {}},
      {"wholly out on the left", {-2.0f, 0.0f, -0.5f, 1.0f}, false, {}, {}, {}},
      {"wholly below", {0.2f, 1.5f, 0.4f, 2.0f}, false, {}, {}, {}},
      {"no width", {-0.5f, 0.2f, -0.5f, 0.4f}, false, {}, {}, {}},
      {"no height", {0.2f, -0.5f, 0.4f, -0.5f}, false, {}, {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCRect rect = c.rect;
    ZCVector2 uv1(0.0f, 0.0f);
    ZCVector2 uv2(1.0f, 1.0f);
    ASSERT_EQ(ZFCutMapRectToUnitSquare(rect, uv1, uv2), c.drawn);
    if (!c.drawn)
      continue;
    EXPECT_FLOAT_EQ(rect.GetLeft(), c.cut.GetLeft());
    EXPECT_FLOAT_EQ(rect.GetTop(), c.cut.GetTop());
    EXPECT_FLOAT_EQ(rect.GetRight(), c.cut.GetRight());
    EXPECT_FLOAT_EQ(rect.GetBottom(), c.cut.GetBottom());
    EXPECT_NEAR(uv1.mX, c.uv1.mX, 1e-6f);
    EXPECT_NEAR(uv1.mY, c.uv1.mY, 1e-6f);
    EXPECT_NEAR(uv2.mX, c.uv2.mX, 1e-6f);
    EXPECT_NEAR(uv2.mY, c.uv2.mY, 1e-6f);
  }
}

TEST_F(MiniMapTest, TheElementDrawsScaledIconsThroughTheMaskAndTheScreenOutline)
{
  ZOTexture* background = mMap->mBackgroundImage = Texture(2, 2);
  ZOTexture* mask = mMap->mClippingMask = Texture(2, 2);
  mMap->mScreenBorderColor = ZCByteColor(200, 100, 50, 255);
  Other(1, ZCVector3(0.0f, 0.0f, 0.0f));
  const std::vector<ZTMapBatch> batches = DrawElement(mElement, 0.3f);
  ASSERT_GE(batches.size(), 3u);
  // The background over the whole element, its white tint faded to the map's opacity.
  EXPECT_EQ(batches[0].mTexture, background);
  EXPECT_EQ(batches[0].mMask, nullptr);
  EXPECT_FLOAT_EQ(batches[0].mBatchConstant, 0.75f);
  ASSERT_EQ(batches[0].mVertices.size(), 4u);
  float backLeft = 1e9f;
  float backRight = -1e9f;
  for (const ZCPrimitiveVertex& v : batches[0].mVertices)
  {
    backLeft = std::min(backLeft, v.mX);
    backRight = std::max(backRight, v.mX);
  }
  EXPECT_FLOAT_EQ(backLeft, 0.0f);
  EXPECT_FLOAT_EQ(backRight, kElementSize);
  EXPECT_EQ(batches[0].mVertices[0].mColor, Packed(ZCByteColor(255, 255, 255, 127)));
  // The ship at the centre, 0.01 map units each way: 2.56 pixels, through the stretched mask.
  EXPECT_EQ(batches[1].mTexture, mShipIcon);
  EXPECT_EQ(batches[1].mMask, mask);
  ASSERT_EQ(batches[1].mVertices.size(), 4u);
  float left = 1e9f;
  float right = -1e9f;
  for (const ZCPrimitiveVertex& v : batches[1].mVertices)
  {
    left = std::min(left, v.mX);
    right = std::max(right, v.mX);
  }
  EXPECT_NEAR(right - left, 0.02f * kElementSize, 1e-3f);
  EXPECT_NEAR((left + right) / 2.0f, kElementSize / 2.0f, 1e-3f);
  // Last, the outline of the main screen in the border colour, drawn with white.
  const ZTMapBatch& outline = batches.back();
  EXPECT_EQ(outline.mTexture, mWhite);
  ASSERT_FALSE(outline.mVertices.empty());
  EXPECT_EQ(outline.mVertices.back().mColor, Packed(ZCByteColor(200, 100, 50, 255)));
  // The main view (a quarter turn wide over 640 x 480, 100 above the ship) sees 55.2 x 41.4 to
  // each side on the ship's plane; the minimap's 100 to each side over 128 pixels: about
  // 141 x 106 pixels around the centre, one pixel of frame outside.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const ZCPrimitiveVertex& v : outline.mVertices)
  {
    minX = std::min(minX, v.mX);
    maxX = std::max(maxX, v.mX);
    minY = std::min(minY, v.mY);
    maxY = std::max(maxY, v.mY);
  }
  EXPECT_NEAR((minX + maxX) / 2.0f, kElementSize / 2.0f, 1.0f);
  EXPECT_NEAR((minY + maxY) / 2.0f, kElementSize / 2.0f, 1.0f);
  const float wide = std::max(maxX - minX, maxY - minY);
  const float high = std::min(maxX - minX, maxY - minY);
  EXPECT_NEAR(wide, 141.4f + 2.0f, 2.0f);
  EXPECT_NEAR(high, 106.0f + 2.0f, 2.0f);
  // The batch constant the drawer came with is given back.
  EXPECT_FLOAT_EQ(mLastConstant, 0.3f);

  mMap->Shutdown();
  EXPECT_TRUE(DrawElement(mElement).empty());
}
}  // namespace
