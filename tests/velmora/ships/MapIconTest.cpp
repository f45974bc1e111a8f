// A ship's map icons: on the universe map the pilot's name in the team colour, a cloaked ship
// only for the viewer's own side with its cloaked texture; on the minimap nothing while cloaked,
// blue for faction 1, green otherwise, the distress icon while in distress.
#include <gtest/gtest.h>

#include "engine/render/Textures.h"
#include "engine/world/MapIcon.h"
#include "engine/world/Teams.h"
#include "tests/velmora/pilots/PilotFixture.h"

namespace
{
// Asks a ship for its universe map and minimap icons and compares what lands in an empty array
// with a table of expected results. Cloak, faction and distress decide whether an icon appears and
// which texture it uses, while placement, rotation, alpha and blending follow the same rules on
// both maps and share one check. The fixture gives every texture, size and colour its own value,
// so a mix-up between the maps shows. This point is the centre of every expected rectangle.
const ZCVector2 kIconAt(100.0f, 50.0f);

// The four textures are separate objects with no content of their own, as the tests only compare
// pointers to see which one was chosen.
class MapIconTest : public ZTPilotTest
{
protected:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    // Stops before mSpawnSector is used if the base SetUp failed.
    if (HasFatalFailure())
      return;
    mPlain = ZFCreateObjectOfClass<ZOTexture>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    mCloaked = ZFCreateObjectOfClass<ZOTexture>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    mMini = ZFCreateObjectOfClass<ZOTexture>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    mDistress = ZFCreateObjectOfClass<ZOTexture>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    mTeam = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // The three channels differ, so a swapped red and blue would show in the caption colour.
    mTeam->mColor = ZCByteColor(10, 20, 30, 255);
  }

  // A ship of inFaction flown by "Vesna" of mTeam, with every texture; the viewer is faction 1.
  SkirmishShip* Ship(int32 inFaction)
  {
    SkirmishShip* ship = MakePilotedShip(inFaction, ZCVector3(0.0f, 0.0f, 0.0f));
    ship->mAvatar->mPlayerName = ZUString(u"Vesna");
    ship->mAvatar->mTeam = mTeam;
    ship->mUniverseMapTexture = mPlain;
    ship->mCloakedUniverseMapTexture = mCloaked;
    // The universe map uses 8 by 6 and the minimap 2 by 3, so taking the wrong pair changes the
    // rectangle.
    ship->mUniverseMapHalfWidth = 8.0f;
    ship->mUniverseMapHalfHeight = 6.0f;
    ship->mMiniMapIcon = mMini;
    ship->mMiniMapDistressIcon = mDistress;
    ship->mMiniMapHalfWidth = 2.0f;
    ship->mMiniMapHalfHeight = 3.0f;
    ship->mRotation.mYaw = 1234;
    return ship;
  }

  // The rectangle reaches one half size to each side of kIconAt: 8 by 6 around (100, 50) gives
  // left 92, top 44, right 108 and bottom 56. These values and the alpha of 0.75 are exact in
  // binary, so plain equality is enough.
  static void ExpectCommon(const ZCUniverseMapIconDonk& inIcon, float inHalfWidth, float inHalfHeight)
  {
    EXPECT_EQ(inIcon.mBlendMode, 2);
    EXPECT_EQ(inIcon.mAlpha, 0.75f);
    EXPECT_EQ(inIcon.mRotation, 1234);
    EXPECT_EQ(inIcon.mUV1.mX, 0.0f);
    EXPECT_EQ(inIcon.mUV1.mY, 0.0f);
    EXPECT_EQ(inIcon.mUV2.mX, 1.0f);
    EXPECT_EQ(inIcon.mUV2.mY, 1.0f);
    EXPECT_EQ(inIcon.mTextureColor.mR, 255);
    EXPECT_EQ(inIcon.mTextureColor.mB, 255);
    EXPECT_EQ(inIcon.mRect.GetLeft(), kIconAt.mX - inHalfWidth);
    EXPECT_EQ(inIcon.mRect.GetTop(), kIconAt.mY - inHalfHeight);
    EXPECT_EQ(inIcon.mRect.GetRight(), kIconAt.mX + inHalfWidth);
    EXPECT_EQ(inIcon.mRect.GetBottom(), kIconAt.mY + inHalfHeight);
  }

  ZOTexture* mPlain = nullptr;
  ZOTexture* mCloaked = nullptr;
  ZOTexture* mMini = nullptr;
  ZOTexture* mDistress = nullptr;
  ZOTeam* mTeam = nullptr;
};

TEST_F(MapIconTest, CloakSideAndDistressChooseTheIcons)
{
  // The values index the textures array below, so both must keep the same order.
  enum Texture
  {
    kNone,
    kPlain,
    kCloaked,
    kMini,
    kDistress
  };
  struct Case
  {
    const char* name;
    bool cloaked;
    int32 faction;
    bool distress;
    Texture universe;
    Texture mini;
  };
  // All eight combinations of cloak, side and distress. Distress never changes the universe map
  // icon, and on the minimap the cloak wins over distress.
  const Case cases[] = {
      {"friend", false, 1, false, kPlain, kMini},
      {"friend in distress", false, 1, true, kPlain, kDistress},
      {"enemy", false, 2, false, kPlain, kMini},
      {"enemy in distress", false, 2, true, kPlain, kDistress},
      {"cloaked friend", true, 1, false, kCloaked, kNone},
      {"cloaked friend in distress", true, 1, true, kCloaked, kNone},
      {"cloaked enemy", true, 2, false, kNone, kNone},
      {"cloaked enemy in distress", true, 2, true, kNone, kNone},
  };
  ZOTexture* const textures[] = {nullptr, mPlain, mCloaked, mMini, mDistress};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Ship(c.faction);
    ship->mIsCloaked = c.cloaked ? 1 : 0;
    ship->mIsInDistress = c.distress ? 1 : 0;

    // A new array per row, so its length counts this ship's icons only.
    ZUArray<ZCUniverseMapIconDonk> universe;
    ship->GetUniverseMapIcons(kIconAt, 0.75f, &universe);
    // A fatal check, because the block below reads element 0 and must not do so on an empty array.
    ASSERT_EQ(universe.GetLength(), c.universe == kNone ? 0 : 1);
    if (c.universe != kNone)
    {
      const ZCUniverseMapIconDonk& icon = universe[0];
      EXPECT_EQ(icon.mTexture, textures[c.universe]);
      EXPECT_EQ(icon.mCaption, ZUString(u"Vesna"));
      EXPECT_EQ(icon.mCaptionColor.mR, 10);
      EXPECT_EQ(icon.mCaptionColor.mB, 30);
      EXPECT_FALSE(icon.mShouldUseClippingMask);
      ExpectCommon(icon, 8.0f, 6.0f);
    }

    ZUArray<ZCUniverseMapIconDonk> mini;
    ship->GetMiniMapIcons(kIconAt, 0.75f, &mini);
    ASSERT_EQ(mini.GetLength(), c.mini == kNone ? 0 : 1);
    if (c.mini != kNone)
    {
      const ZCUniverseMapIconDonk& icon = mini[0];
      EXPECT_EQ(icon.mTexture, textures[c.mini]);
      // The minimap icon has no name, yet its caption colour still carries the side.
      EXPECT_EQ(icon.mCaption.GetStringLength(), 0);
      // Blue for faction 1, green for the other.
      EXPECT_EQ(icon.mCaptionColor.mB, c.faction == 1 ? 255 : 0);
      EXPECT_EQ(icon.mCaptionColor.mG, c.faction == 1 ? 0 : 255);
      EXPECT_TRUE(icon.mShouldUseClippingMask);
      ExpectCommon(icon, 2.0f, 3.0f);
    }
  }
}

TEST_F(MapIconTest, AShipWithoutPilotOrTexturesShowsLess)
{
  struct Case
  {
    const char* name;
    bool avatar;
    bool cloaked;
    bool textures;
    int32 universe;
    int32 mini;
  };
  const Case cases[] = {
      // Without a pilot the caption is empty and white.
      {"no pilot", false, false, true, 1, 1},
      // A cloaked ship nobody flies belongs to no side that could see it.
      {"no pilot, cloaked", false, true, true, 0, 0},
      {"no textures", true, false, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Ship(1);
    // The pilot is taken away only now, because Ship() writes the name and team through the
    // avatar.
    if (!c.avatar)
      ship->mAvatar = nullptr;
    if (!c.textures)
    {
      // The cloaked and distress textures stay set, so this row also shows that neither stands in
      // for a missing plain one.
      ship->mUniverseMapTexture = nullptr;
      ship->mMiniMapIcon = nullptr;
    }
    ship->mIsCloaked = c.cloaked ? 1 : 0;
    ZUArray<ZCUniverseMapIconDonk> universe;
    ZUArray<ZCUniverseMapIconDonk> mini;
    ship->GetUniverseMapIcons(kIconAt, 0.75f, &universe);
    ship->GetMiniMapIcons(kIconAt, 0.75f, &mini);
    // Fatal because element 0 is read below; the minimap count needs no such stop, as nothing
    // indexes that array.
    ASSERT_EQ(universe.GetLength(), c.universe);
    EXPECT_EQ(mini.GetLength(), c.mini);
    // Picks the uncloaked ship without a pilot. Its caption must be white rather than the team's
    // 10, 20, 30, which is reached through the avatar.
    if (c.universe == 1 && !c.avatar)
    {
      EXPECT_EQ(universe[0].mCaption.GetStringLength(), 0);
      EXPECT_EQ(universe[0].mCaptionColor.mR, 255);
      EXPECT_EQ(universe[0].mCaptionColor.mG, 255);
    }
  }
}
}  // namespace
