// The skinned figure and its animations: seven bones with one box each, every vertex bound to
// one bone and lying in its bone's box; the walk loops over its cycle with its footsteps, the
// punch swings the right arm forward and back; arguments are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh/AnimSet.h"
#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/SkinnedMesh.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/SkinnedMeshGenerators.h"

namespace
{
// Each test creates an empty mesh or animation set through the engine types fixture, passes it to
// a generator with no arguments and reads the result straight from the object's fields. The
// generator call and the length checks are asserts because the lines after them index into the
// arrays. Bones, channels and animations are found by position, so reordering them in a generator
// breaks these tests even if the shapes stay the same. The last test sits outside the unnamed
// namespace but can still name this fixture, as both are in one source file.
class SkinnedFigureTest : public ZTEngineTypesTest
{
};

TEST_F(SkinnedFigureTest, SevenBonesEachCarryingItsOwnBox)
{
  ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), nullptr);
  std::string error;
  ASSERT_TRUE(ZFGenerateSkinnedFigureMesh(mesh, {}, error)) << error;
  ASSERT_EQ(mesh->mBones.GetLength(), 7);
  EXPECT_EQ(mesh->mBones[0].mParentIndex, -1);
  // Bone 0 is the only root, so a second -1 among the others would mean a part detached from the
  // body.
  for (int32 b = 1; b < 7; ++b)
    EXPECT_GE(mesh->mBones[b].mParentIndex, 0);
  const ZCMeshSection& section = mesh->mMeshSections[0];
  const int32 vertices = section.mVertPositions.GetLength();
  // A box has 6 faces of 4 corners, not 8 shared ones, which gives 24 vertices a bone and 168 in
  // all; two triangles a face give 252 indices.
  ASSERT_EQ(vertices, 7 * 6 * 4);
  ASSERT_EQ(section.mIndices.GetLength(), 7 * 6 * 6);
  for (int32 v = 0; v < vertices; ++v)
  {
    // Each vertex owns four consecutive influence slots, hence the stride of 4, and boxes are
    // stored in bone order: vertex 47 reads slot 188 and must name bone 47 / 24 = 1. The first
    // slot takes the full weight and -1 marks the second as unused.
    EXPECT_EQ(section.mBoneIndices[4 * v], v / 24);
    EXPECT_EQ(section.mBoneWeights[4 * v], 1.0f);
    EXPECT_EQ(section.mBoneIndices[4 * v + 1], -1);
  }
  // About 1.6 high around the hips, feet below, head above.
  EXPECT_LT(mesh->mBoundingBox.mMin.mZ, -0.7f);
  EXPECT_GT(mesh->mBoundingBox.mMax.mZ, 0.8f);
  EXPECT_FALSE(ZFGenerateSkinnedFigureMesh(mesh, {"1"}, error));
}

TEST_F(SkinnedFigureTest, TheJumpSendsTakeOffInAirAndLandingInOrder)
{
  ZO3DAnimSet* set = ZFCreateObjectOfClass<ZO3DAnimSet>(ZUID(), nullptr);
  std::string error;
  ASSERT_TRUE(ZFGenerateSkinnedFigureAnimSet(set, {}, error)) << error;
  ASSERT_EQ(set->mAnimations.GetLength(), 3);
  const ZC3DAnim& jump = set->mAnimations[2];
  EXPECT_EQ(jump.mID, ZUID(u"jump"));
  EXPECT_FALSE(jump.mShouldLoop);
  const char16_t* const names[] = {u"TakeOff", u"InAir", u"Landing"};
  ASSERT_EQ(jump.mEventTrack.mEvents.GetLength(), 3);
  for (int32 i = 0; i < 3; ++i)
  {
    EXPECT_EQ(jump.mEventTrack.mEvents[i].mID, ZUID(names[i]));
    EXPECT_LT(jump.mEventTrack.mEvents[i].mTime, jump.mDuration);
    // The first event has no predecessor to compare with; the others must be strictly later, so
    // two events at the same time fail.
    if (i > 0)
    {
      EXPECT_GT(jump.mEventTrack.mEvents[i].mTime, jump.mEventTrack.mEvents[i - 1].mTime);
    }
  }
}

TEST_F(SkinnedFigureTest, TheWalkLoopsAndThePunchSwingsTheRightArm)
{
  ZO3DAnimSet* set = ZFCreateObjectOfClass<ZO3DAnimSet>(ZUID(), nullptr);
  std::string error;
  ASSERT_TRUE(ZFGenerateSkinnedFigureAnimSet(set, {}, error)) << error;
  ASSERT_EQ(set->mAnimations.GetLength(), 3);
  const ZC3DAnim& walk = set->mAnimations[0];
  const ZC3DAnim& punch = set->mAnimations[1];
  EXPECT_EQ(walk.mID, ZUID(u"walk"));
  EXPECT_TRUE(walk.mShouldLoop);
  EXPECT_FLOAT_EQ(walk.mDuration, 1.0f);
  ASSERT_EQ(walk.mEventTrack.mEvents.GetLength(), 2);
  EXPECT_EQ(walk.mEventTrack.mEvents[0].mID, ZUID(u"footstepLeft"));
  EXPECT_EQ(punch.mID, ZUID(u"punch"));
  EXPECT_FALSE(punch.mShouldLoop);
  ASSERT_EQ(punch.mEventTrack.mEvents.GetLength(), 1);
  EXPECT_FLOAT_EQ(punch.mEventTrack.mEvents[0].mTime, 0.25f);
  // One channel per bone, so the channel indices below are bone indices.
  ASSERT_EQ(walk.mChannels.GetLength(), 7);
  ASSERT_EQ(punch.mChannels.GetLength(), 7);
  // The walk's cycle ends where it starts; the legs swing opposite at a quarter of it.
  ZCQuat start, end, left, right;
  ZCVector3 unused;
  bool hasTranslation = false;
  ASSERT_TRUE(walk.mChannels[5].GetSample(0.0f, start, unused, hasTranslation));
  ASSERT_TRUE(walk.mChannels[5].GetSample(1.0f, end, unused, hasTranslation));
  EXPECT_NEAR(start.mY, end.mY, 1e-5f);
  ASSERT_TRUE(walk.mChannels[5].GetSample(0.25f, left, unused, hasTranslation));
  ASSERT_TRUE(walk.mChannels[6].GetSample(0.25f, right, unused, hasTranslation));
  // For a turn about Y alone, mY is the sine of half the angle, so 0.2 means more than about 23
  // degrees. Without this check, two legs that never move would pass the mirror check below.
  EXPECT_GT(std::fabs(left.mY), 0.2f);
  EXPECT_NEAR(left.mY, -right.mY, 1e-5f);
  // The punch: the right arm (bone 4) out at the middle, back at the end; the left stays.
  ZCQuat arm, rest, other;
  ASSERT_TRUE(punch.mChannels[4].GetSample(0.25f, arm, unused, hasTranslation));
  ASSERT_TRUE(punch.mChannels[4].GetSample(0.5f, rest, unused, hasTranslation));
  ASSERT_TRUE(punch.mChannels[3].GetSample(0.25f, other, unused, hasTranslation));
  // By the same measure 0.6 is a swing of more than about 73 degrees, at the very time of the
  // punch's event. The absolute value leaves the direction open.
  EXPECT_GT(std::fabs(arm.mY), 0.6f);
  EXPECT_NEAR(rest.mY, 0.0f, 1e-5f);
  EXPECT_NEAR(other.mY, 0.0f, 1e-5f);
  EXPECT_FALSE(ZFGenerateSkinnedFigureAnimSet(set, {"x"}, error));
}
}  // namespace

TEST_F(SkinnedFigureTest, TheCarHasAChassisAndFourWheelsEachWithABox)
{
  ZOSkinnedMesh* mesh = ZFCreateObjectOfClass<ZOSkinnedMesh>(ZUID(), nullptr);
  std::string error;
  ASSERT_TRUE(ZFGenerateSkinnedCarMesh(mesh, {}, error)) << error;
  ASSERT_EQ(mesh->mBones.GetLength(), 5);
  EXPECT_EQ(mesh->mBones[0].mParentIndex, -1);
  const ZCVector3 wheels[4] = {ZCVector3(1.2f, 0.8f, -0.2f), ZCVector3(1.2f, -0.8f, -0.2f),
                               ZCVector3(-1.2f, 0.8f, -0.2f), ZCVector3(-1.2f, -0.8f, -0.2f)};
  // Wheel w is bone w + 1, since the chassis takes bone 0. The positions are in object space, so
  // they are compared without adding the parent's.
  for (int32 w = 0; w < 4; ++w)
  {
    EXPECT_EQ(mesh->mBones[w + 1].mParentIndex, 0) << w;
    EXPECT_TRUE(mesh->mBones[w + 1].mReferenceObjectSpaceTransform.GetTranslation().IsAlmostEqual(wheels[w])) << w;
  }
  ASSERT_NE(mesh->mBonePhysics, nullptr);
  ASSERT_EQ(mesh->mBonePhysics->mPerBonePhysics.GetLength(), 5);
  const ZCCollisionShapeBox& chassis = mesh->mBonePhysics->mPerBonePhysics[0].mCSD.mBoxes[0];
  EXPECT_TRUE(chassis.mDimensions.IsAlmostEqual(ZCVector3(1.5f, 0.8f, 0.25f)));
  EXPECT_EQ(chassis.mUseInPhysicsEngine, 1);
  EXPECT_FALSE(ZFGenerateSkinnedCarMesh(mesh, {"1"}, error));
}
