// The HUD's eject prompt ("iEject") through a pilot's death: the frame the dying ship, the
// destroyed ship and the lost pod show, the clip reset by a new ship, its play while the pilot
// waits, the ejection and the pod's warp-out, none of it while the prompt is off; and the level
// the pilot's HUD shows when the avatar's powerup count arrives.
#include <gtest/gtest.h>

#include "foundation/core/FrameClock.h"
#include "tests/velmora/ships/PilotClipFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
const ZChar* const kEjectLabels[] = {u"lEject", u"lPodDeath", u"lRespawn", u"lEjectTimer", u"lEjectWarpOut"};

// "iEject" has 60 frames; label i of kEjectLabels is frame 10 (i + 1).
class EjectPromptTest : public ZTPilotClipTest
{
public:
  void SetUp() override
  {
    ZTPilotClipTest::SetUp();
    if (HasFatalFailure())
      return;
    ZOVGSprite* eject = MakeSprite(60, 0.05f, {});
    for (int32 i = 0; i < 5; ++i)
    {
      while (eject->mFrameMetaData.GetLength() <= 10 * (i + 1))
        eject->mFrameMetaData.Append(ZCVGFrameMetaData());
      eject->mFrameMetaData[10 * (i + 1)].mLabel = ZUID(kEjectLabels[i], 1);
    }
    Place(eject, u"iEject");
    Place(MakeSprite(10, 0.05f, {}), u"iDamageFlash");
    ShowMovie();
    mEject = Clip(u"iEject");
    ASSERT_NE(mEject, nullptr);
    mSkirmish->mGameStage = 1;
    for (const ZChar* name : {u"ArvReticle", u"KetReticle"})
      mReticles.push_back(static_cast<ZOUIElement*>(
          ZFCreateObject(ZOUIElement::sClass, ZUID(name, 1), mBrain->mHUDScreen, nullptr, nullptr, 0)));
  }

  void Reset(int32 inShow)
  {
    mBrain->mShouldShowEjectScreen = inShow;
    mEject->SetCurrentFrame(3);
    mEject->mPendingFrame = -1;
    mEject->mIsPlaying = 0;
  }

  ZUVGSpriteInstanceData* mEject = nullptr;
  std::vector<ZOUIElement*> mReticles;
};

TEST_F(EjectPromptTest, ADeathShowsThePromptAtItsFrame)
{
  EscapePod* pod = static_cast<EscapePod*>(MakeShip(EscapePod::sClass, ZCVector3(50.0f, 0.0f, 0.0f)));
  ASSERT_NE(pod, nullptr);
  pod->mAvatar = mAvatar;
  const struct
  {
    const char* what;
    SkirmishShip* ship;
    int32 show;
    bool dying;  // StartDeathSequence, else ShowDeathScreen
    int32 frame;  // the next frame, stopped; -1 untouched
  } cases[] = {
      {"a dying ship", mShip, 1, true, 10},
      {"a dying pod", pod, 1, true, 20},
      {"a destroyed ship", mShip, 1, false, 30},
      {"a pod lost outside its death sequence", pod, 1, false, 20},
      {"the prompt off", mShip, 0, true, -1},
      {"the prompt off, destroyed", pod, 0, false, -1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    Reset(c.show);
    mAvatar->mMainEntity = c.ship;
    c.ship->mIsInDeathSequence = 0;
    for (ZOUIElement* reticle : mReticles)
      reticle->mIsVisible = 1;
    mBrain->mUniverseMap.mIsEnabled = 1;
    if (c.dying)
    {
      c.ship->StartDeathSequence();
      for (ZOUIElement* reticle : mReticles)
        EXPECT_EQ(reticle->mIsVisible, 0);
      EXPECT_FALSE(mBrain->mUniverseMap.IsEnabled());
    }
    else
    {
      c.ship->ShowDeathScreen();
    }
    EXPECT_EQ(mEject->mPendingFrame, c.frame);
    EXPECT_FALSE(mEject->mIsPlaying);
  }
}

TEST_F(EjectPromptTest, ThePilotsLifeMovesThePrompt)
{
  // A new ship resets the prompt and the damage flash.
  Reset(1);
  Clip(u"iDamageFlash")->mIsPlaying = 1;
  mBrain->OnMainEntityChanged();
  EXPECT_EQ(mEject->mPendingFrame, 0);
  EXPECT_FALSE(mEject->mIsPlaying);
  EXPECT_FALSE(Clip(u"iDamageFlash")->mIsPlaying);

  // The pod's warp-out plays from its label, and the ship choice is due.
  Reset(1);
  mBrain->HandleEscapePodWarpedOut();
  EXPECT_EQ(mEject->mPendingFrame, 50);
  EXPECT_TRUE(mEject->mIsPlaying);
  EXPECT_FLOAT_EQ(mBrain->mTimeToShowShipSelectScreen, gGameTime + 0.5f);

  // Waiting without a ship: the prompt plays once the ship choice may open.
  mAvatar->mMainEntity = nullptr;
  mAvatar->mIsSafeToShowShipSelect = 1;
  const struct
  {
    int32 show;
    bool playing;
  } waits[] = {{1, true}, {0, false}};
  for (const auto& w : waits)
  {
    Reset(w.show);
    mBrain->mTimeToShowShipSelectScreen = 0.0f;
    mBrain->mTimeOfDeath = gGameTime - 100.0f;
    mBrain->UpdateRespawnTime();
    EXPECT_EQ(mEject->mIsPlaying != 0, w.playing);
    EXPECT_NE(mBrain->mTimeToShowShipSelectScreen, 0.0f);
  }
}

TEST_F(EjectPromptTest, TheArrivingPowerupCountSetsTheDisplayedLevel)
{
  mAvatar->mPowerupCount = 4;
  mAvatar->OnMemberVarReplicated(ZUID(u"mPowerupCount", 1));
  EXPECT_EQ(mBrain->mDisplayedLevel, 5);
}
}  // namespace

namespace
{
TEST_F(EjectPromptTest, AFramePastTheClipsEndShowsItsLast)
{
  const struct
  {
    int32 asked;
    int32 shown;
  } cases[] = {{0, 0}, {59, 59}, {60, 59}, {100000, 59}, {-4, 0}};
  for (const auto& c : cases)
  {
    ZFClipShowFrame(mEject, c.asked);
    EXPECT_EQ(mEject->mPendingFrame, c.shown) << "frame " << c.asked;
    ZFClipGoToAndPlay(mEject, c.asked);
    EXPECT_EQ(mEject->mPendingFrame, c.shown) << "frame " << c.asked;
  }
  // A missing label is frame 0; no clip is nothing.
  ZFClipPlayFromLabel(mEject, ZUID(u"lNoSuchLabel", 1));
  EXPECT_EQ(mEject->mPendingFrame, 0);
  ZFClipShowFrame(nullptr, 3);
  EXPECT_EQ(ZFClipFrame(nullptr), 0);
}
}  // namespace
