// What survival shows: the lives on the pilot's HUD and their ship icons, the tally screen's lines
// lighting and settling, the best-score marker, the tally screen playing on at the end, and the
// dead camera gliding to the next spawn spot. Graphics are built in code and found by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/RenderView.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphics.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/Teams.h"
#include "foundation/io/TextExpander.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/rules/SurvivalOperations.h"

class SurvivalScreenTest : public ZTPilotTest
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    ZFInitVGScript();
    mSurvival = static_cast<SkirmishSurvivalGameLogic*>(MakeGameLogic(SkirmishSurvivalGameLogic::sClass));
    ASSERT_NE(mSurvival, nullptr);
    mSurvival->mInSurvivalMode = 1;
  }

  void TearDown() override
  {
    ZTPilotTest::TearDown();
    ZFShutdownVGScript();
    for (ZOVGSprite* sprite : mSprites)
      sprite->SetIsRoot(false);
  }

  // A sprite of one frame per label (stopped: the test moves it).
  ZOVGSprite* Sprite(std::vector<const char16_t*> inLabels)
  {
    ZOVGSprite* sprite =
        static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    sprite->SetIsRoot(true);
    mSprites.push_back(sprite);
    sprite->mFrameCount = static_cast<int32>(inLabels.size());
    sprite->mSecondsPerFrame = 1.0f / 30.0f;
    for (const char16_t* label : inLabels)
    {
      ZCVGFrameMetaData meta{};
      if (label)
        meta.mLabel = ZUID(label);
      sprite->mFrameMetaData.Append(meta);
    }
    return sprite;
  }

  // inChild placed under inName on a layer of its own in every frame of ioParent.
  static void Place(ZOVGSprite* ioParent, ZOVGSprite* inChild, const char16_t* inName)
  {
    ZCVGLayer layer{};
    layer.mDepth = ioParent->mLayers.GetLength() + 1;
    ZCVGFrameData data{};
    data.mCharacter = inChild;
    data.mInstanceID = ZUID(inName);
    layer.mFrames.Append(data);
    ioParent->mLayers.Append(layer);
  }

  // inScreen's graphic becomes inSprite (a fresh instance, stopped).
  static ZUVGSpriteInstanceData* Show(ZOUIScreen* inScreen, ZOVGSprite* inSprite)
  {
    inScreen->mVGSprite = inSprite;
    inScreen->RecreateSpriteInstanceData();
    ZUVGSpriteInstanceData* root = static_cast<ZUVGSpriteInstanceData*>(inScreen->mSpriteInstanceData);
    if (root)
      root->SetPlaying(false, true);
    return root;
  }

  ZUVGSpriteInstanceData* Child(ZUVGCharacterInstanceData* inParent, const char16_t* inName)
  {
    return SkirmishSurvivalGameLogic::FindSpriteChild(inParent, inName);
  }

  // The HUD with "iLives" (its five frames) holding "iShipIcon1" and "iShipIcon2".
  ZUVGSpriteInstanceData* LivesHUD()
  {
    ZOVGSprite* lives = Sprite({u"lOff", u"l1", u"l2", u"l3", u"l3Plus"});
    for (const char16_t* name : {u"iShipIcon1", u"iShipIcon2"})
      Place(lives, Sprite({u"lFighter", u"lBomber", u"lFlagship", u"lMissile"}), name);
    ZOVGSprite* hud = Sprite({nullptr});
    Place(hud, lives, u"iLives");
    return Show(mBrain->mHUDScreen, hud);
  }

  SkirmishSurvivalGameLogic* mSurvival = nullptr;
  std::vector<ZOVGSprite*> mSprites;
};

TEST_F(SurvivalScreenTest, TheLivesFrameComesFirstThenTheShipIcons)
{
  ZUVGSpriteInstanceData* root = LivesHUD();
  ASSERT_NE(root, nullptr);
  ZUVGSpriteInstanceData* lives = Child(root, u"iLives");
  ASSERT_NE(lives, nullptr);
  ZUVGSpriteInstanceData* icon = Child(lives, u"iShipIcon2");
  ASSERT_NE(icon, nullptr);
  mSurvival->mLabelToUseForFlashLives = ZUID(u"lFlagship");
  const struct
  {
    int32 mLives;
    int32 mFrame;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {9, 4}, {-2, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mLives);
    mSurvival->mLivesLeft = c.mLives;
    lives->mCurrentFrame = c.mFrame == 0 ? 1 : 0;
    lives->mPendingFrame = -1;
    icon->mPendingFrame = -1;
    mSurvival->UpdateLivesDisplay(mBrain);
    EXPECT_EQ(lives->mPendingFrame, c.mFrame);
    EXPECT_EQ(icon->mPendingFrame, -1);
    // Once the frame shows, the icons go to the kind's frame.
    lives->mCurrentFrame = c.mFrame;
    mSurvival->UpdateLivesDisplay(mBrain);
    EXPECT_EQ(icon->mPendingFrame, 2);
  }
  // A HUD without "iLives", or no HUD at all, shows nothing and fails nothing.
  Show(mBrain->mHUDScreen, Sprite({nullptr}));
  mSurvival->UpdateLivesDisplay(mBrain);
  mSurvival->UpdateLivesDisplay(nullptr);
}

TEST_F(SurvivalScreenTest, ALostShipCostsALifeAndEveryTickUpdatesTheLives)
{
  ZUVGSpriteInstanceData* lives = Child(LivesHUD(), u"iLives");
  ASSERT_NE(lives, nullptr);
  mSurvival->mLivesLeft = 3;
  mSurvival->mGameStage = 1;
  mSurvival->Tick();
  EXPECT_EQ(lives->mPendingFrame, 3);
  lives->mPendingFrame = -1;
  // The pilot's ship destroyed: the rules hear of it and a life goes (the dead camera heads for
  // the faction's generator).
  ZEPlayerGenerator* generator = static_cast<ZEPlayerGenerator*>(mUniverse->SpawnEntity(
      ZEPlayerGenerator::sClass, ZCVector3(50.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  generator->mIsEnabled = 1;
  generator->mFaction = 1;
  mSurvival->mSpawnLocationsInLevel.Append(generator);
  mShip->Destroy();
  EXPECT_EQ(mSurvival->mLivesLeft, 2);
  EXPECT_EQ(lives->mPendingFrame, 2);
  EXPECT_EQ(mSurvival->mShouldPlayerSpawnInvul, 1);
}

TEST_F(SurvivalScreenTest, TallyLinesLightAndSettleAndTheMarkerFlashes)
{
  ZOVGSprite* tallyLines = Sprite({nullptr});
  for (const char16_t* name : {u"iTallyScore", u"iTallyShipBonus", u"iTallyAccuracyBonus"})
    Place(tallyLines, Sprite({nullptr, u"lTally", u"lTallyOver"}), name);
  ZOVGSprite* scores = Sprite({nullptr});
  for (const char16_t* name : {u"iHighScoreFR", u"iHighScoreBR", u"iHighScoreMC", u"iHighScoreFS"})
    Place(scores, Sprite({nullptr, nullptr}), name);
  ZOVGSprite* screen = Sprite({nullptr});
  Place(screen, tallyLines, u"iAllTally");
  Place(screen, scores, u"iAllScores");
  ZUVGSpriteInstanceData* root = Show(mBrain->mHUDScreen, screen);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(mView->GetTopScreen(), mBrain->mHUDScreen);
  ZUVGSpriteInstanceData* lines = Child(root, u"iAllTally");
  ZUVGSpriteInstanceData* score = Child(lines, u"iTallyScore");
  ZUVGSpriteInstanceData* ship = Child(lines, u"iTallyShipBonus");
  ASSERT_NE(score, nullptr);
  ASSERT_NE(ship, nullptr);

  mSurvival->LightTally(u"iTallyShipBonus", u"iTallyScore");
  EXPECT_EQ(ship->mPendingFrame, 1);
  EXPECT_EQ(ship->mIsPlaying, 1);
  EXPECT_EQ(score->mPendingFrame, 2);
  // Already on its frame: left alone.
  ship->mCurrentFrame = 1;
  ship->mPendingFrame = -1;
  ship->mIsPlaying = 0;
  mSurvival->LightTally(u"iTallyShipBonus", nullptr);
  EXPECT_EQ(ship->mPendingFrame, -1);
  EXPECT_EQ(ship->mIsPlaying, 0);

  // The marker of the kind played flashes after a new best only.
  ZUVGSpriteInstanceData* missile = Child(Child(root, u"iAllScores"), u"iHighScoreFS");
  ASSERT_NE(missile, nullptr);
  mSurvival->mPlayerShipIndex = 3;
  mSurvival->mIsNewHighScore = 0;
  mSurvival->FlashBestScore();
  EXPECT_EQ(missile->mIsPlaying, 0);
  mSurvival->mIsNewHighScore = 1;
  ZOSOFlashScores* flash = static_cast<ZOSOFlashScores*>(ZFCreateObject(
      ZOSOFlashScores::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  ZUArray<int32> outputs;
  flash->DoTheStrudel(nullptr, 0, &outputs);
  EXPECT_EQ(missile->mIsPlaying, 1);

  // The end of the tally sets the whole screen playing, with or without a local pilot.
  mSurvival->FinishTally();
  EXPECT_EQ(root->mIsPlaying, 1);
}

TEST_F(SurvivalScreenTest, TheDeadCameraGlidesToTheNextSpawnSpot)
{
  SkirmishAvatarLogic* logic =
      ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"Logic", 2), mSpawnSector->GetAbsoluteContainer());
  mAvatar->mAvatarLogic = logic;
  ZEEntity* spot = mUniverse->SpawnEntity(ZEPlayerGenerator::sClass, ZCVector3(100.0f, 0.0f, 0.0f),
                                          ZCEulerRot(0, 0, 0), nullptr, nullptr);
  logic->mChosenSpawnSpot = spot;
  mShip->mCameraZOffset = -60.0f;
  logic->mShipToSpawn = mShip;
  mAvatar->mMainEntity = nullptr;
  mBrain->mSurvivalDeadCamInterpStartLocation = ZCVector3(0.0f, 0.0f, 60.0f);
  mBrain->mLookLocation = ZCVector3(0.0f, 0.0f, 60.0f);
  mBrain->mSurvivalDeadCamInterpStartTime = 10.0f;
  mBrain->mSurvivalDeadCamStartDelay = 1.0f;
  mBrain->mSurvivalDeadCamInterpTime = 2.0f;
  mBrain->mSurvivalDeadCamShouldBeInterping = 1;
  const struct
  {
    float mClock;
    float mX;
    int32 mInterping;
  } timed[] = {{10.5f, 0.0f, 1}, {12.0f, 50.0f, 1}, {13.0f, 100.0f, 0}, {20.0f, 100.0f, 0}};
  for (const auto& c : timed)
  {
    SCOPED_TRACE(c.mClock);
    gGameTime = c.mClock;
    mBrain->UpdateCameraAndListener();
    EXPECT_NEAR(mBrain->mLookLocation.mX, c.mX, 0.001f);
    EXPECT_NEAR(mBrain->mLookLocation.mZ, 60.0f, 0.001f);
    EXPECT_EQ(mBrain->mSurvivalDeadCamShouldBeInterping, c.mInterping);
  }

  // At a fixed speed: 30 a second, frames of half a second, over a distance of 40.
  mBrain->mLookLocation = ZCVector3(60.0f, 0.0f, 60.0f);
  mBrain->mSurvivalDeadCamShouldUseSpeedValue = 1;
  mBrain->mSurvivalDeadCamSpeedValue = 30.0f;
  mBrain->mSurvivalDeadCamShouldBeInterping = 1;
  gFrameDeltaTime = 0.5f;
  mBrain->UpdateCameraAndListener();
  EXPECT_NEAR(mBrain->mLookLocation.mX, 75.0f, 0.001f);
  mBrain->UpdateCameraAndListener();
  EXPECT_NEAR(mBrain->mLookLocation.mX, 90.0f, 0.001f);
  mBrain->UpdateCameraAndListener();
  EXPECT_NEAR(mBrain->mLookLocation.mX, 100.0f, 0.001f);
  EXPECT_EQ(mBrain->mSurvivalDeadCamShouldBeInterping, 0);

  // No glide time: straight there.
  mBrain->mLookLocation = ZCVector3(0.0f, 0.0f, 60.0f);
  mBrain->mSurvivalDeadCamShouldUseSpeedValue = 0;
  mBrain->mSurvivalDeadCamInterpTime = 0.0f;
  mBrain->mSurvivalDeadCamShouldBeInterping = 1;
  mBrain->UpdateCameraAndListener();
  EXPECT_NEAR(mBrain->mLookLocation.mX, 100.0f, 0.001f);
  mAvatar->mAvatarLogic = nullptr;
}

// The survival arena's own tally screen, as shipped: it names its three lines and shows their
// numbers as the tally counts them (read through the game logic), and its finished frame the total.
// A screen of shapes alone draws its lines and rule with nothing to read.
class ShippedTallyScreenTest : public ZTShipWorldTest
{
protected:
  // The texts of every frame of inCharacter and of what it holds, as they would be drawn now.
  static void CollectTexts(ZOVGCharacter* inCharacter, std::vector<std::u16string>& ioTexts, int inDepth = 0)
  {
    if (!inCharacter || inDepth > 8)
      return;
    if (inCharacter->IsOfClass(ZOVGText::sClass))
    {
      ZUTextExpanderIterator pieces(static_cast<ZOVGText*>(inCharacter)->GetTextNode());
      std::u16string text;
      for (ZUString piece; pieces.GetNextText(piece);)
        text += piece.GetCString();
      ioTexts.push_back(text);
    }
    else if (inCharacter->IsOfClass(ZOVGSprite::sClass))
    {
      for (ZCVGLayer& layer : static_cast<ZOVGSprite*>(inCharacter)->mLayers)
        for (ZCVGFrameData& frame : layer.mFrames)
          CollectTexts(frame.mCharacter, ioTexts, inDepth + 1);
    }
  }
};

TEST_F(ShippedTallyScreenTest, NamesItsLinesAndShowsTheirNumbers)
{
  // The screen's graphics are a container of their own, found as the game finds it.
  const std::filesystem::path graphics =
      std::filesystem::path(ZT_GAME_FOLDER) / "ObjectFiles" / "VectorGraphics" / "SurvivalHUD.zo";
  ASSERT_TRUE(std::filesystem::exists(graphics)) << graphics;
  mManager->SetContainerFileName(ZUID(u"SurvivalHUD", 1), ZUString(ZTEnginePath(graphics.string()).c_str()));
  LoadFixtureSector(u"SurvivalArena");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(mGameLogic, nullptr);
  ASSERT_TRUE(mGameLogic->IsOfClass(SkirmishSurvivalGameLogic::sClass));
  SkirmishSurvivalGameLogic* logic = static_cast<SkirmishSurvivalGameLogic*>(mGameLogic);
  ASSERT_NE(logic->mHostGameEndedMenu, nullptr);
  ZOObject* sprite = logic->mHostGameEndedMenu->mVGSprite;
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->IsOfClass(ZOVGSprite::sClass));
  logic->mGameTally = 1234;
  logic->mShipTally = 617;
  logic->mAccuracyTally = 98;
  std::vector<std::u16string> texts;
  CollectTexts(static_cast<ZOVGSprite*>(sprite), texts);
  for (const char16_t* shown : {u"Score", u"Ship bonus", u"Accuracy bonus", u"1234", u"617", u"98"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << ZTestNarrow(shown);
  bool total = false;
  for (const std::u16string& text : texts)
    total = total || text.rfind(u"Total: ", 0) == 0;
  EXPECT_TRUE(total);
}
