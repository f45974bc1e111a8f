// Vorp bubbles: the walls, bounces between free bubbles, sticking to the cluster, pops of three
// of one colour, bubbles cut off from the root falling away, a pop during the pair walk, the
// spin, and a client that leaves the rules to the machine that runs them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/net/NetRole.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/Vorp.h"

class VorpBubbleTest : public ZTPrototypeTest
{
public:
  Vorp* MakeBubble(const ZCVector3& inLocation, int32 inColour, bool inFree,
                   const ZCVector3& inVelocity = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    Vorp* bubble = Spawn<Vorp>(inLocation);
    bubble->mVorpColorIndex = inColour;
    bubble->mIsFreeMoving = inFree ? 1 : 0;
    bubble->mVelocity = inVelocity;
    return bubble;
  }

  // The live bubbles of the spawn sector.
  int32 LiveBubbles()
  {
    int32 count = 0;
    for (ZEEntity* entity : mSpawnSector->mEntities)
      count += entity && entity->IsOfClass(Vorp::sClass) && !entity->IsAnyFlags(EOF_IsDestroyed) ? 1 : 0;
    return count;
  }
};

TEST_F(VorpBubbleTest, WallsTurnBackOnlyAnOutwardVelocity)
{
  gFrameDeltaTime = 0.01f;
  const struct
  {
    ZCVector3 mLocation;
    ZCVector3 mVelocity;
    ZCVector3 mAfter;
  } cases[] = {
      {{0.0f, 21.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
      {{0.0f, 21.5f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
      {{0.0f, -21.5f, 0.0f}, {0.0f, -1.0f, 2.0f}, {0.0f, 1.0f, 2.0f}},
      {{0.0f, 0.0f, 12.5f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -1.0f}},
      {{0.0f, 0.0f, -12.5f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
  };
  for (const auto& c : cases)
  {
    Vorp* bubble = MakeBubble(c.mLocation, 1, true, c.mVelocity);
    bubble->Tick();
    EXPECT_EQ(bubble->mVelocity, c.mAfter) << c.mLocation.mY << " " << c.mLocation.mZ;
    bubble->Destroy();
  }
}

TEST_F(VorpBubbleTest, FreeBubblesBounceOnlyWhileApproaching)
{
  gFrameDeltaTime = 0.01f;
  // Approaching along y: the whole approach moves to the other one; x is never exchanged.
  Vorp* mover = MakeBubble({0.0f, 0.0f, 0.0f}, 1, true, {3.0f, 2.0f, 0.0f});
  Vorp* still = MakeBubble({0.03f, 1.5f, 0.0f}, 2, true);
  mover->Tick();
  EXPECT_FLOAT_EQ(mover->mVelocity.mX, 3.0f);
  EXPECT_FLOAT_EQ(still->mVelocity.mX, 0.0f);
  EXPECT_NEAR(mover->mVelocity.mY + still->mVelocity.mY, 2.0f, 1e-5f);
  EXPECT_GT(still->mVelocity.mY, 1.9f);
  EXPECT_EQ(mover->mAttachmentParent, nullptr);

  // Moving away from an overlapping free bubble changes nothing.
  Vorp* leaving = MakeBubble({0.0f, 10.0f, 0.0f}, 1, true, {0.0f, -2.0f, 0.0f});
  Vorp* other = MakeBubble({0.0f, 11.0f, 0.0f}, 2, true);
  leaving->Tick();
  EXPECT_EQ(leaving->mVelocity, ZCVector3(0.0f, -2.0f, 0.0f));
  EXPECT_EQ(other->mVelocity, ZCVector3(0.0f, 0.0f, 0.0f));
}

TEST_F(VorpBubbleTest, ABubbleSticksToTheClusterEvenMovingAwayUnlessOneIsDying)
{
  gFrameDeltaTime = 0.01f;
  Vorp* root = MakeBubble({0.0f, 0.0f, 0.0f}, 1, false, {0.0f, 0.0f, 0.5f});
  Vorp* child = MakeBubble({0.0f, 2.0f, 0.0f}, 2, false);
  child->SetAttachmentParent(root);
  // Touching the child while moving away from it: it sticks to the child's root, 2 from the child.
  Vorp* leaving = MakeBubble({0.0f, 3.5f, 0.0f}, 3, true, {0.0f, 1.0f, 0.0f});
  leaving->Tick();
  EXPECT_EQ(leaving->mAttachmentParent, root);
  EXPECT_FALSE(leaving->mIsFreeMoving);
  EXPECT_NEAR(leaving->mLocation.mY, 4.0f, 1e-4f);
  EXPECT_EQ(leaving->mVelocity, root->mVelocity);

  // A stuck bubble with a time to live only bounces.
  Vorp* dying = MakeBubble({0.0f, -10.0f, 0.0f}, 1, false);
  dying->mTimeToLive = 0.1f;
  Vorp* hitter = MakeBubble({0.0f, -11.5f, 0.0f}, 2, true, {0.0f, 1.0f, 0.0f});
  hitter->Tick();
  EXPECT_EQ(hitter->mAttachmentParent, nullptr);
  EXPECT_TRUE(hitter->mIsFreeMoving);
  EXPECT_GT(dying->mVelocity.mY, 0.9f);
}

TEST_F(VorpBubbleTest, TwoOfAColourStayAThirdPopsAllThree)
{
  gFrameDeltaTime = 0.05f;
  // Two touching reds: nothing pops.
  Vorp* lone = MakeBubble({0.0f, 0.0f, -8.0f}, 3, false);
  Vorp* second = MakeBubble({0.0f, -2.3f, -8.0f}, 3, true, {0.0f, 10.0f, 0.0f});
  second->Tick();
  EXPECT_EQ(second->mAttachmentParent, lone);
  EXPECT_FALSE(second->IsAnyFlags(EOF_IsDestroyed));

  // Reds stuck at (0, 0, 0) and (0, 2, 0), a blue at (0, 10, 0); a red from below sticks at
  // (0, -2, 0) and the three reds pop, during its own pair walk: the walk stops on the popped.
  MakeBubble({0.0f, 0.0f, 0.0f}, 3, false);
  MakeBubble({0.0f, 2.0f, 0.0f}, 3, false);
  Vorp* blue = MakeBubble({0.0f, 10.0f, 0.0f}, 1, false);
  Vorp* red = MakeBubble({0.0f, -2.4f, 0.0f}, 3, true, {0.0f, 10.0f, 0.0f});
  // Bubbles listed after it, so the walk would reach them after the pop.
  MakeBubble({0.0f, -1.0f, 1.0f}, 2, true);
  MakeBubble({15.0f, 0.0f, 0.0f}, 2, true);
  const int32 before = LiveBubbles();
  red->Tick();
  EXPECT_TRUE(red->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(LiveBubbles(), before - 3);
  EXPECT_FALSE(blue->IsAnyFlags(EOF_IsDestroyed));
  // The sector's tick takes the popped ones out of its list.
  mSpawnSector->Tick();
  EXPECT_EQ(LiveBubbles(), before - 3);
}

TEST_F(VorpBubbleTest, BubblesCutOffFromTheRootFallAway)
{
  gFrameDeltaTime = 0.05f;
  Vorp* root = MakeBubble({0.0f, 0.0f, 0.0f}, 1, false);
  Vorp* green = MakeBubble({0.0f, 2.0f, 0.0f}, 2, false);
  Vorp* red1 = MakeBubble({0.0f, 4.0f, 0.0f}, 3, false);
  Vorp* red2 = MakeBubble({0.0f, 6.0f, 0.0f}, 3, false);
  Vorp* yellow = MakeBubble({0.0f, 8.0f, 0.0f}, 4, false);
  for (Vorp* child : {green, red1, red2, yellow})
    child->SetAttachmentParent(root);
  // A red from the side joins the two reds: all three pop, which cuts the yellow off.
  Vorp* red = MakeBubble({0.0f, 4.0f, -2.4f}, 3, true, {0.0f, 0.0f, 10.0f});
  red->Tick();
  for (Vorp* popped : {red, red1, red2})
    EXPECT_TRUE(popped->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(green->mAttachmentParent, root);
  EXPECT_FALSE(green->mIsFreeMoving);
  EXPECT_EQ(yellow->mAttachmentParent, nullptr);
  EXPECT_TRUE(yellow->mIsFreeMoving);
  EXPECT_GE(yellow->mTimeToLive, 0.0f);
  EXPECT_LT(yellow->mTimeToLive, 0.2f);
  EXPECT_EQ(root->mAttachmentChildren.GetLength(), 1);
}

TEST_F(VorpBubbleTest, AnUnattachedBubbleSpinsAboutX)
{
  gFrameDeltaTime = 1.0f;
  Vorp* bubble = MakeBubble({0.0f, 0.0f, 0.0f}, 1, false);
  bubble->mXRotRate = 16384.0f;
  bubble->Tick();
  const ZCMatrix turned(bubble->mRotation);
  // A quarter turn about X: forward stays, up tips over to the side.
  EXPECT_NEAR(turned.GetAxis(0).mX, 1.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(turned.GetAxis(2).mY), 1.0f, 1e-3f);
}

TEST_F(VorpBubbleTest, AClientLeavesTheRulesToTheHost)
{
  SetRole(ENPT_Client);
  gFrameDeltaTime = 0.01f;
  Vorp* bubble = MakeBubble({0.0f, 21.5f, 0.0f}, 1, true, {0.0f, 1.0f, 0.0f});
  Vorp* stuck = MakeBubble({0.0f, 23.0f, 0.0f}, 1, false);
  bubble->Tick();
  EXPECT_EQ(bubble->mVelocity, ZCVector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(bubble->mAttachmentParent, nullptr);
  EXPECT_EQ(stuck->mAttachmentChildren.GetLength(), 0);
  SetRole(ENPT_SinglePlayer);
}
