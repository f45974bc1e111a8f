// The HUD overlay: a tag for every other pilot's ship on the screen (or in a tube) in its team's
// colour, with a level icon unless names only are asked or the level has no icon, none for a
// cloaked enemy, a dying ship, while the map is up or in mode 2; names drawn as plain text; a
// support-ship pilot sees the allies' health, its entry held to 0..10; tube fades by the
// traversal distance (full for a skin of 0); tube markers with the distance, held on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/world/Teams.h"
#include "tests/velmora/maps/MapDrawFixture.h"
#include "velmora/maps/HUDOverlay.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// Runs HUD overlay elements on a recording device and reads the pictures, glyphs and colours back
// from the batches they flush. The fixture hangs one overlay on the pilot's HUD screen and fills
// the brain with icons and health textures; helpers add another pilot's ship or a tube. A
// table-driven test sets the state for a row, draws once, retires that row's ship and then
// compares, so one row's ship does not show in the next. Draw tells text from pictures by the
// font's texture, and later tests read raw vertices or call the HUD's own entry points instead.
constexpr float kTagNaN = std::numeric_limits<float>::quiet_NaN();

class HUDOverlayTest : public ZTMapDrawTest
{
protected:
  void SetUp() override
  {
    ZTMapDrawTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the lines below would go on with a brain or screen that may not be there.
    if (HasFatalFailure())
      return;
    mOverlay = static_cast<ZOUISkirmishHUDOverlay*>(ZFCreateObject(
        ZOUISkirmishHUDOverlay::sClass, ZUID(u"ZOUISkirmishHUDOverlay_1"), mBrain->mHUDScreen, nullptr, nullptr, 0));
    mOverlay->mPlayerNameFont = mFont = Font();
    // The marker's size in pixels; the edge test below counts on half of it, 10 by 5.
    mOverlay->mOverlayDimensions = ZCVector2(20.0f, 10.0f);
    // Unlike the 1 that DrawElement starts the drawer with, so a glyph batch carrying 0.6 must
    // have taken it from the overlay.
    mOverlay->mNameStereoscopicDepth = 0.6f;
    mOverlay->mOwnerBrain = mBrain;
    mBrain->mNameDrawMode = 0;
    mBrain->mLevelIconPadding = 2.0f;
    mBrain->mHealthBarPadding = 3.0f;
    // Two icons for each faction, so 0 and 1 are the level indices that have a picture.
    for (int32 i = 0; i < 2; ++i)
    {
      mBrain->mArvLevelIcons.Append(Texture(8, 8));
      mBrain->mKetLevelIcons.Append(Texture(8, 8));
    }
    // Eleven textures, for the entries 0 to 10 inclusive.
    for (int32 i = 0; i <= 10; ++i)
    {
      mBrain->mArvHealthLevelTextures.Append(Texture(12, 4));
      mBrain->mKetHealthLevelTextures.Append(Texture(12, 4));
    }
    mTeam = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // Three different channels show up a swapped colour, and the full alpha lets a faded tag's
    // alpha be read directly as 255 times the fade.
    mTeam->mColor = ZCByteColor(10, 20, 30, 255);
    // Well outside the camera's view, which at z 0 reaches about 55 by 41 units from the origin;
    // tests that need the pilot's ship elsewhere move it.
    mShip->mLocation = ZCVector3(1000.0f, 1000.0f, 0.0f);
  }

  // Another pilot's ship, "Vesna" of mTeam, with inPowerups permanent powerups.
  SkirmishShip* Other(int32 inFaction, const ZCVector3& inAt, int32 inPowerups = 2)
  {
    SkirmishShip* ship = MakePilotedShip(inFaction, inAt);
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mFaction = inFaction;
    avatar->mMainEntity = ship;
    avatar->mTeam = mTeam;
    avatar->mPlayerName = ZUString(u"Vesna");
    avatar->mPowerupCount = inPowerups;
    // The avatar the ship came with must let go of it before the named one takes over, or two
    // avatars would have the same ship as their main entity.
    ship->mAvatar->mMainEntity = nullptr;
    ship->mAvatar = avatar;
    mUniverse->mAvatars.Append(avatar);
    return ship;
  }

  // The avatar stays in the universe's list without a ship, which keeps it out of later draws. The
  // ship itself is left alone, so a test may still read its fields afterwards.
  static void Retire(SkirmishShip* inShip) { inShip->mAvatar->mMainEntity = nullptr; }

  // What a draw showed: the text of the glyph quads, the pictures in order, the glyphs' colour.
  struct Shown
  {
    std::u16string mText;
    std::vector<const ZOObject*> mPictures;
    uint32 mTextColor = 0;
    float mTextConstant = 0.0f;
    float mFirstGlyphX = 0.0f;
    float mFirstGlyphBottom = 0.0f;
  };
  Shown Draw()
  {
    Shown shown;
    bool first = true;
    for (const ZTMapBatch& batch : DrawElement(mOverlay))
    {
      // A batch that does not use the font's first texture counts as one picture, however many
      // quads it holds.
      if (batch.mTexture != mFont->mTextures[0])
      {
        shown.mPictures.push_back(batch.mTexture);
        continue;
      }
      for (const std::vector<ZCPrimitiveVertex>& quad : Quads(batch))
      {
        // The fixture's font puts each glyph at u = code / 128, so the code comes back by
        // multiplying: 'V' is 86, stored as 0.671875. Rounding absorbs float error.
        shown.mText += static_cast<char16_t>(std::lround(quad[0].mU * 128.0f));
        shown.mTextColor = quad[0].mColor;
        // The flag lives outside the batch loop, so the position kept is that of the first glyph
        // of the whole draw, while colour and constant are those of the last.
        if (first)
        {
          shown.mFirstGlyphX = quad[0].mX;
          shown.mFirstGlyphBottom = quad[2].mY;
          first = false;
        }
      }
      shown.mTextConstant = batch.mBatchConstant;
    }
    return shown;
  }

  // A wormhole whose tube is inLength long with a skin of inSkin; the exit a duck pond or not.
  Skirmhole* Tube(float inLength, float inSkin, bool inDuckPond)
  {
    Skirmhole* wormhole = MakeSkirmhole(ZCVector3(0.0f, 0.0f, 0.0f));
    SkirmholeDonk* tube = ZFCreateObjectOfClass<SkirmholeDonk>(ZUID(), wormhole);
    // Eleven points leave ten gaps, so a length of 100 gives a spacing of 10. The points all sit
    // at the origin; the length comes from the spacing and the count.
    tube->mDistBetweenCachedPoints = inLength / 10.0f;
    // Whole points at the mouth: a default point leaves every member unset.
    SkirmholePoint point(ZCVector3(0.0f, 0.0f, 0.0f), ZCQuat(0.0f, 0.0f, 0.0f, 1.0f));
    point.mOuterRollAngle = 0.0f;
    point.mDeltaTheta = 0.0f;
    for (int32 i = 0; i <= 10; ++i)
      tube->mCachedPoints.Append(point);
    tube->mVisibleButNotEnteredSkinDist = inSkin;
    tube->mOwner = wormhole;
    wormhole->mMainDonk = tube;
    wormhole->mExitWormholeTrigger = static_cast<WormholeTrigger*>(
        mUniverse->SpawnEntity(WormholeTrigger::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    wormhole->mExitWormholeTrigger->mIsDuckPond = inDuckPond ? 1 : 0;
    return wormhole;
  }

  ZOUISkirmishHUDOverlay* mOverlay = nullptr;
  ZOFont* mFont = nullptr;
  ZOTeam* mTeam = nullptr;
};

TEST_F(HUDOverlayTest, TagsFollowTheDrawModeLevelCloakAndScreen)
{
  struct Case
  {
    const char* name;
    int32 faction;
    // The rows fit a level of half this count: 1 gives 0, 2 gives 1, 4 gives 2, which is one past
    // the two icons, and -2 gives -1.
    int32 powerups;
    int32 mode;
    bool cloaked;
    bool dying;
    bool mapUp;
    ZCVector3 at;
    bool named;
    int32 icon;  // level icon index shown, -1 for none
  };
  const ZCVector3 centre(0.0f, 0.0f, 0.0f);
  const Case cases[] = {
      {"enemy, level 1", 2, 2, 0, false, false, false, centre, true, 1},
      {"ally, level 0", 1, 1, 0, false, false, false, centre, true, 0},
      {"names only", 2, 2, 1, false, false, false, centre, true, -1},
      {"no tags", 2, 2, 2, false, false, false, centre, false, -1},
      {"a level past the icons", 2, 4, 0, false, false, false, centre, true, -1},
      {"a negative level", 1, -2, 0, false, false, false, centre, true, -1},
      {"cloaked enemy", 2, 2, 0, true, false, false, centre, false, -1},
      {"cloaked ally", 1, 2, 0, true, false, false, centre, true, 1},
      {"dying", 2, 2, 0, false, true, false, centre, false, -1},
      {"the map is up", 2, 2, 0, false, false, true, centre, false, -1},
      {"off the screen", 2, 2, 0, false, false, false, {500.0f, 0.0f, 0.0f}, false, -1},
      {"a position that is not a number", 2, 2, 0, false, false, false, {kTagNaN, 0.0f, 0.0f}, false, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mBrain->mNameDrawMode = c.mode;
    mBrain->mUniverseMap.mIsEnabled = c.mapUp ? 1 : 0;
    SkirmishShip* ship = Other(c.faction, c.at, c.powerups);
    // Written directly, so the draw reads exactly the row's value, the NaN one too.
    ship->mLocation = c.at;
    ship->mIsCloaked = c.cloaked ? 1 : 0;
    ship->mIsInDeathSequence = c.dying ? 1 : 0;
    const Shown shown = Draw();
    // Done before the checks, since a failed ASSERT leaves the test at once.
    Retire(ship);
    EXPECT_EQ(shown.mText, c.named ? u"Vesna" : u"");
    const ZUArray<ZOTexture*>& icons = c.faction == 1 ? mBrain->mArvLevelIcons : mBrain->mKetLevelIcons;
    if (c.icon < 0)
    {
      EXPECT_TRUE(shown.mPictures.empty());
    }
    else
    {
      // Fatal, because the next line indexes the first picture.
      ASSERT_EQ(shown.mPictures.size(), 1u);
      EXPECT_EQ(shown.mPictures[0], icons[c.icon]);
    }
    if (c.named)
    {
      EXPECT_EQ(shown.mTextColor, Packed(ZCByteColor(10, 20, 30, 255)));
      EXPECT_FLOAT_EQ(shown.mTextConstant, 0.6f);
    }
  }
  // Each DrawElement overwrites mLastConstant, so this is the drawer's constant after the last
  // row: still the 1 it was given.
  EXPECT_FLOAT_EQ(mLastConstant, 1.0f);
}

TEST_F(HUDOverlayTest, NamesAreDrawnAsPlainTextAroundTheLevelIcon)
{
  SkirmishShip* ship = Other(2, ZCVector3(0.0f, 0.0f, 0.0f), 2);
  ship->mAvatar->mPlayerName = ZUString(u"<b>Vesna</b>");
  mBrain->mNameOffset = ZCVector2(4.0f, 6.0f);
  float x = 0.0f;
  float y = 0.0f;
  // The ship's projected point is the reference for both expected positions, so the test does not
  // depend on the screen's size.
  ASSERT_TRUE(mBrain->mCameraView->WorldToScreen(ship->mLocation, x, y));
  const Shown shown = Draw();
  // Every character, the mark-up too, as a glyph.
  EXPECT_EQ(shown.mText, u"<b>Vesna</b>");
  // Text 72 wide, 10 high; icon 8 wide; the pair centred on the point plus the offset.
  const float t = (8.0f + 2.0f + 72.0f) / 2.0f;
  // The first glyph starts at the left edge of the 82-pixel pair, 41 left of the offset point,
  // which puts the icon to the right of the text.
  EXPECT_NEAR(shown.mFirstGlyphX, 4.0f + x - t, 1e-3f);
  // The bottom of the text lies a whole 10-pixel line below the offset point.
  EXPECT_NEAR(shown.mFirstGlyphBottom, 6.0f + y + 5.0f + 5.0f, 1e-3f);
}

TEST_F(HUDOverlayTest, ASupportPilotSeesTheAlliesHealthEntryHeldToTheTenSteps)
{
  SkirmishShip* own = MakeShip(SkirmishSupportShip::sClass, ZCVector3(1000.0f, 1000.0f, 0.0f));
  own->mAvatar = mAvatar;
  // Both links are changed, ship to avatar and avatar to ship, so that the support ship is the one
  // the pilot now flies.
  mAvatar->mMainEntity = own;
  struct Case
  {
    const char* name;
    int32 faction;
    float health;
    float maxHealth;
    // Ten times health over maximum, cut down to a whole number and then held: 55 of 100 is 5.5
    // and gives 5, 150 gives 15 and is held to 10, -20 gives -2 and is held to 0. A maximum of 0
    // gives entry 0, and a health that is not a number gives no picture.
    int32 entry;  // -1: none
  };
  const Case cases[] = {
      {"full ally", 1, 100.0f, 100.0f, 10},
      {"ally at 55", 1, 55.0f, 100.0f, 5},
      {"ally at 0", 1, 0.0f, 100.0f, 0},
      {"ally past its maximum", 1, 150.0f, 100.0f, 10},
      {"ally below 0", 1, -20.0f, 100.0f, 0},
      {"ally with a maximum of 0", 1, 50.0f, 0.0f, 0},
      {"ally whose health is not a number", 1, kTagNaN, 100.0f, -1},
      {"enemy", 2, 100.0f, 100.0f, -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Other(c.faction, ZCVector3(0.0f, 0.0f, 0.0f), 0);
    ship->mHealth = c.health;
    ship->mMaxHealth = c.maxHealth;
    const Shown shown = Draw();
    Retire(ship);
    // With no powerups a ship still has its level icon, so one picture is the least; the health
    // picture comes second.
    ASSERT_EQ(shown.mPictures.size(), c.entry < 0 ? 1u : 2u);
    if (c.entry >= 0)
    {
      EXPECT_EQ(shown.mPictures[1], mBrain->mArvHealthLevelTextures[c.entry]);
    }
  }
}

TEST_F(HUDOverlayTest, TubeShipsFadeByTheirDistanceAndHideMidTube)
{
  struct Case
  {
    const char* name;
    float skin;
    bool duckPond;
    bool ownInTube;
    float distance;
    // Within the skin the alpha falls in a line from either end: 5 in gives 15 / 20 of 255, cut to
    // 191, and 90 is 10 from the exit, so half, 127. At 0.1 the tag is expected at the full 255,
    // not the 253 that line would give.
    int32 alpha;
    // The draw also sets this flag on the ship itself. Mid tube it is expected only when the pilot
    // is not in the same tube and the exit is no duck pond.
    bool invisible;
  };
  // A tube 100 long with a skin of 20.
  const Case cases[] = {
      {"at the entrance", 20.0f, false, false, 0.1f, 255, false},
      {"near the entrance", 20.0f, false, false, 5.0f, 191, false},
      {"near the exit", 20.0f, false, false, 90.0f, 127, false},
      {"mid tube", 20.0f, false, false, 50.0f, 0, true},
      {"mid tube, the pilot in the same tube", 20.0f, false, true, 50.0f, 0, false},
      {"mid tube of a duck pond", 20.0f, true, false, 50.0f, 255, false},
      {"a skin of 0 at the exit", 0.0f, false, false, 100.5f, 255, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Skirmhole* tube = Tube(100.0f, c.skin, c.duckPond);
    mShip->mSkirmhole = c.ownInTube ? tube : nullptr;
    SkirmishShip* ship = Other(2, ZCVector3(500.0f, 0.0f, 0.0f), 0);
    ship->mSkirmhole = tube;
    ship->mSkirmholeTraversalDistance = c.distance;
    const Shown shown = Draw();
    Retire(ship);
    mShip->mSkirmhole = nullptr;
    // Off the screen, yet tagged: it is in a tube.
    EXPECT_EQ(shown.mText, u"Vesna");
    // A wholly faded tag still reaches the device, as glyphs of alpha 0, which is why the text is
    // expected in the mid-tube rows too.
    EXPECT_EQ(shown.mTextColor, Packed(ZCByteColor(10, 20, 30, static_cast<uint8>(c.alpha))));
    EXPECT_EQ(ship->mInvisible != 0, c.invisible);
  }
}

TEST_F(HUDOverlayTest, TubeMarkersShowTheDistanceWithinTheRangeAndStayOnScreen)
{
  mOverlay->mOwnerBrain = nullptr;  // markers only
  mOverlay->mMaxDistanceToDraw = 100.0f;
  mOverlay->mMaxDistanceAtFullAlpha = 50.0f;
  mOverlay->mMaxDistanceBehindToDraw = 20.0f;
  // A negative scale shows that the text drops the sign: 30 ahead gives -15 and reads 15, 10
  // behind gives 5. Fractions are cut, so 75 gives 37.
  mOverlay->mDistanceMulScale = -0.5f;
  ZOTexture* marker = mOverlay->mOverlayTexture = Texture(4, 4);
  Skirmhole* tube = Tube(1000.0f, 10.0f, false);
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  mShip->mSkirmhole = tube;
  mShip->mSkirmholeTraversalDistance = 200.0f;
  // The owner's ship is in the list as well and must get no marker of its own: the out-of-range
  // rows expect no picture at all.
  tube->mInternalShips.Append(mShip);
  mOverlay->SetOwnerShip(mShip);
  EXPECT_TRUE(mOverlay->mIsVisible);
  struct Case
  {
    const char* name;
    float ahead;
    const char16_t* text;  // null: no marker
    // Full up to 50, then falling to nothing at 100: 75 is halfway, so 127.
    int32 alpha;
  };
  const Case cases[] = {
      {"ahead, in full", 30.0f, u"15", 255},
      {"ahead, fading", 75.0f, u"37", 127},
      {"at the far end (exclusive)", 100.0f, nullptr, 0},
      {"behind", -10.0f, u"5", 255},
      {"at the near end behind (exclusive)", -20.0f, nullptr, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* other = Other(2, ZCVector3(10.0f, 0.0f, 0.0f), 0);
    other->mSkirmhole = tube;
    // The gap is measured along the tube from the owner's 200, so the ships' world positions do
    // not decide who is in range.
    other->mSkirmholeTraversalDistance = 200.0f + c.ahead;
    tube->mInternalShips.Append(other);
    const Shown shown = Draw();
    // The tube is shared by the rows, so the ship has to leave its list or the next row would find
    // two.
    tube->mInternalShips.Remove(other);
    Retire(other);
    if (!c.text)
    {
      EXPECT_TRUE(shown.mPictures.empty());
      EXPECT_EQ(shown.mText, u"");
      continue;
    }
    ASSERT_EQ(shown.mPictures.size(), 1u);
    EXPECT_EQ(shown.mPictures[0], marker);
    EXPECT_EQ(shown.mText, c.text);
    EXPECT_EQ(shown.mTextColor, Packed(ZCByteColor(10, 20, 30, static_cast<uint8>(c.alpha))));
  }
  mOverlay->SetOwnerShip(nullptr);
  EXPECT_FALSE(mOverlay->mIsVisible);
}

TEST_F(HUDOverlayTest, AMarkerBehindTheCameraIsPushedToTheOppositeEdge)
{
  mOverlay->mOwnerBrain = nullptr;
  mOverlay->mMaxDistanceToDraw = 100.0f;
  mOverlay->mMaxDistanceAtFullAlpha = 100.0f;
  mOverlay->mMaxDistanceBehindToDraw = 100.0f;
  mOverlay->mDistanceMulScale = 1.0f;
  mOverlay->mOverlayTexture = Texture(4, 4);
  Skirmhole* tube = Tube(1000.0f, 10.0f, false);
  mShip->mSkirmhole = tube;
  tube->mInternalShips.Append(mShip);
  mOverlay->SetOwnerShip(mShip);
  // Above the camera, which looks down: behind it, its raw projection mirrored.
  SkirmishShip* other = Other(2, ZCVector3(30.0f, 20.0f, 200.0f), 0);
  other->mSkirmhole = tube;
  other->mSkirmholeTraversalDistance = 10.0f;
  tube->mInternalShips.Append(other);
  ZCVector2 raw;
  // The call returns false for a point behind the camera but still has to fill in raw, which the
  // direction check below compares with.
  ASSERT_FALSE(mBrain->mCameraView->WorldToScreen(other->mLocation, raw.mX, raw.mY));
  const std::vector<ZTMapBatch> batches = DrawElement(mOverlay);
  ASSERT_FALSE(batches.empty());
  ASSERT_EQ(batches[0].mVertices.size(), 4u);
  // The marker's point: its rect is centred half a text height above it.
  const float px = (batches[0].mVertices[0].mX + batches[0].mVertices[3].mX) / 2.0f;
  const float py = (batches[0].mVertices[0].mY + batches[0].mVertices[3].mY) / 2.0f + 5.0f;
  const ZCVector2 centre(float(gScreenWidth) / 2.0f, float(gScreenHeight) / 2.0f);
  // A negative dot product means that, seen from the screen's centre, the marker lies on the other
  // side from the raw projection.
  EXPECT_LT((px - centre.mX) * (raw.mX - centre.mX) + (py - centre.mY) * (raw.mY - centre.mY), 0.0f);
  // Held against the edge: half the marker (10 x 5) and half a text line (5) in from it.
  const float reach = std::max(std::fabs(px - centre.mX) / (centre.mX - 10.0f),
                               std::fabs(py - centre.mY) / (centre.mY - 5.0f - 5.0f));
  EXPECT_NEAR(reach, 1.0f, 1e-4f);
}

TEST_F(HUDOverlayTest, TheHUDGivesTheOverlayItsBrainAndTheTubeOverlayFollowsTheShip)
{
  // SetUp has already set the brain, so it is cleared here to show that PushGameHUD puts it in.
  mOverlay->mOwnerBrain = nullptr;
  // The same class and parent as mOverlay; the ID is what sets the two apart.
  auto* tubeOverlay = static_cast<ZOUISkirmishHUDOverlay*>(ZFCreateObject(
      ZOUISkirmishHUDOverlay::sClass, ZUID(u"ZOUISkirmholeOverlay_1"), mBrain->mHUDScreen, nullptr, nullptr, 0));
  mBrain->PushGameHUD();
  EXPECT_EQ(mOverlay->mOwnerBrain, mBrain);
  EXPECT_EQ(mBrain->mMiniMap.mOwner, mBrain);
  EXPECT_TRUE(mBrain->mMiniMap.mIsEnabled);
  ZFSetSkirmholeOverlayShip(mBrain, mShip);
  EXPECT_EQ(tubeOverlay->mOwnerShip, mShip);
  EXPECT_TRUE(tubeOverlay->mIsVisible);
  ZFSetSkirmholeOverlayShip(mBrain, nullptr);
  EXPECT_EQ(tubeOverlay->mOwnerShip, nullptr);
  EXPECT_FALSE(tubeOverlay->mIsVisible);
  // PushGameHUD set the minimap going and this fixture's teardown does not stop it, so the test
  // does, which makes it let go of the brain.
  mBrain->mMiniMap.Shutdown();
}
}  // namespace
