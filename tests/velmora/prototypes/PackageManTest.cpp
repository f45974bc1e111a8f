// The walking test character: its velocity and turn rates come from what the brain set, the
// entity's movement moves it, and the bubble rules leave it alone.
#include <gtest/gtest.h>

#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/Vorp.h"

class PackageManTest : public ZTPrototypeTest
{
};

TEST_F(PackageManTest, WalksByItsDesiredVelocityAndTruncatedRates)
{
  gFrameDeltaTime = 0.5f;
  auto* walker = Spawn<PlayerPackageMan>(ZCVector3(0.0f, 0.0f, 0.0f));
  walker->mEverMoves = 1;
  walker->mIsFreeMoving = 1;
  walker->mDesiredVelocity = ZCVector3(4.0f, -2.0f, 1.0f);
  walker->mXRotRate = 1000.9f;
  walker->mYRotRate = -500.7f;
  // A free bubble in touch, coming at it: the character neither bounces nor sticks.
  Vorp* bubble = Spawn<Vorp>(ZCVector3(1.0f, 0.0f, 0.0f));
  bubble->mIsFreeMoving = 1;
  bubble->mVelocity = ZCVector3(0.0f, -3.0f, 0.0f);
  walker->Tick();
  EXPECT_EQ(walker->mVelocity, ZCVector3(4.0f, -2.0f, 1.0f));
  EXPECT_EQ(walker->mRotationVelocity.mYaw, 1000);
  EXPECT_EQ(walker->mRotationVelocity.mPitch, -500);
  EXPECT_EQ(walker->mLocation, ZCVector3(2.0f, -1.0f, 0.5f));
  EXPECT_EQ(walker->mRotation.mYaw, 500);
  EXPECT_EQ(walker->mRotation.mPitch, -250);
  EXPECT_EQ(bubble->mVelocity, ZCVector3(0.0f, -3.0f, 0.0f));
  EXPECT_EQ(walker->mAttachmentParent, nullptr);
}
