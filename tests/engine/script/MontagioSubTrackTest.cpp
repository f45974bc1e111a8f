// What each subtrack does to what it animates: the transform subtracks on entities (movement
// flags, quaternions, orbit and aim-at around another track's centre, tracks without entities),
// member subtracks (the entity first, then its main donk, members of another type refused),
// material parameters on an entity's own copy of a root material, the user-interface subtracks,
// and the checks that stop a subtrack handed the wrong kind of object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/render/Materials.h"
#include "engine/ui/UIElements.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/script/MontagioFixture.h"

namespace
{
// Each test builds a timeline with the fixture's helpers, adds its tracks, subtracks and keys,
// starts it with Play, then reads the animated objects directly. Starting already applies the
// values at time zero, so several tests check straight after Play; others tick on and expect a
// value between two keys. The entities are shared state within a test: where a test runs several
// timelines, it ends one run with mEnv.Reset() before the next is built.
class MontagioSubTrackTest : public ZTMontagioTest
{
protected:
  // A timeline of one track holding inObjects, started.
  ZOSOMontagio* Play(ZOSOMontagio* ioTimeline)
  {
    // Input 0 starts the run. The timeline is handed back so that building and starting can be one
    // expression, as the material test does.
    Input(ioTimeline, 0);
    return ioTimeline;
  }
};

TEST_F(MontagioSubTrackTest, TransformSubTracksMoveTheirEntities)
{
  ZEEntity* a = mEntities[0];
  ZEEntity* b = mEntities[1];
  // The two entities start with opposite sweep flags, so a write of either value by the timeline
  // would show on one of them.
  a->mShouldCheckForMovementCollisions = 0;
  b->mShouldCheckForMovementCollisions = 1;
  ZOSOMontagio* timeline = Timeline(10.0f);
  const int32 track = Track(timeline, u"Pair", {a, b});
  // Location then rotation on one track: the second keeps what the first set.
  ZOMLocationSubTrack* location = SubTrack<ZOMLocationSubTrack>(timeline, track);
  // One key makes a constant curve: at 0.5 seconds the location is still (3, 4, 5).
  Key(location->mInterpolator, 0.0f, ZCVector3(3, 4, 5));
  ZOMRotationSubTrack* rotation = SubTrack<ZOMRotationSubTrack>(timeline, track);
  Key(rotation->mInterpolator, 0.0f, ZCEulerRot(0, 1000, 0));
  // At 0.5 seconds the yaw is 1000 + 0.5 * 2000 = 2000.
  Key(rotation->mInterpolator, 1.0f, ZCEulerRot(0, 3000, 0));
  Play(timeline);
  Tick(timeline, 0.5f);
  // One track holds both entities, so each subtrack has to write to both and not just to the
  // first.
  for (ZEEntity* entity : {a, b})
  {
    EXPECT_FLOAT_EQ(entity->mLocation.mX, 3.0f);
    EXPECT_FLOAT_EQ(entity->mLocation.mZ, 5.0f);
    EXPECT_EQ(entity->mRotation.mYaw, 2000);
    EXPECT_EQ(entity->mCanNotBeMovementBlocked, 1);
  }
  // The sweep flag is the entity's own and is never changed.
  EXPECT_EQ(a->mShouldCheckForMovementCollisions, 0);
  EXPECT_EQ(b->mShouldCheckForMovementCollisions, 1);
}

TEST_F(MontagioSubTrackTest, QuaternionAndMotionSubTracks)
{
  ZEEntity* turned = mEntities[0];
  ZEEntity* moved = mEntities[1];
  ZOSOMontagio* timeline = Timeline(10.0f);
  // A quarter turn about Z, stored at twice unit length: normalised before use.
  ZOMQuatRotationSubTrack* quat = SubTrack<ZOMQuatRotationSubTrack>(timeline, Track(timeline, u"Q", {turned}));
  // s is about 1.414, so the quaternion (0, 0, s, s) has length sqrt(2 + 2) = 2; dividing by it
  // gives the unit quaternion used for the expected angles below.
  const float s = 2.0f * 0.70710678f;
  Key(quat->mInterpolator, 0.0f, ZCQuat(0.0f, 0.0f, s, s));
  ZOMMotionSubTrack* motion = SubTrack<ZOMMotionSubTrack>(timeline, Track(timeline, u"M", {moved}));
  Key(motion->mLocationInterpolator, 0.0f, ZCVector3(0, 0, 0));
  // Halfway along these two seconds Y is 4, which is what the check after the one-second tick
  // expects.
  Key(motion->mLocationInterpolator, 2.0f, ZCVector3(0, 8, 0));
  // Taken before Play, since starting the timeline already writes to the entity.
  const ZCEulerRot before = moved->mRotation;
  Play(timeline);
  Tick(timeline, 1.0f);
  ZCEulerRot expected;
  ZCMatrix matrix;
  // The expected angles go through the engine's own conversion, so the test follows its angle
  // units and signs without a written constant.
  matrix.SetFromQuat(ZCQuat(0.0f, 0.0f, 0.70710678f, 0.70710678f));
  matrix.GetEulerRot(expected);
  // A quarter turn; the normalisation may round the last unit.
  EXPECT_NEAR(turned->mRotation.mYaw, expected.mYaw, 1);
  EXPECT_NEAR(turned->mRotation.mPitch, expected.mPitch, 1);
  EXPECT_FLOAT_EQ(turned->mLocation.mX, 0.0f);
  // Turning alone leaves the movement flag at 0; the motion subtrack, which writes a location,
  // leaves it at 1.
  EXPECT_EQ(turned->mCanNotBeMovementBlocked, 0);
  // Location keys without rotation keys: the rotation stays.
  EXPECT_FLOAT_EQ(moved->mLocation.mY, 4.0f);
  EXPECT_EQ(moved->mRotation.mYaw, before.mYaw);
  EXPECT_EQ(moved->mCanNotBeMovementBlocked, 1);
}

TEST_F(MontagioSubTrackTest, OrbitAndAimAtFollowTheCentreOfAnotherTrack)
{
  // Every row names its target track Centre, so a row whose mTarget is another name finds no
  // track. mOrbitAt is read only when mMoves is true.
  struct Case
  {
    const char* mWhat;
    bool mDistanceKey;
    const char16_t* mTarget;
    std::vector<int32> mTargetEntities;  // indices into mEntities; -1: a user-interface element
    // Entity 2's centre lies at X = 20: the default distance gives 20 - 2 = 18 and the key gives
    // 20 - 5 = 15. Entities 1 and 2 average 15, hence 15 - 2 = 13.
    ZCVector3 mOrbitAt;
    bool mMoves;
  } const cases[] = {
      {"two units behind the centre", false, u"Centre", {2}, ZCVector3(18, 0, 0), true},
      {"the keyed distance", true, u"Centre", {2}, ZCVector3(15, 0, 0), true},
      {"the mean of the track", false, u"Centre", {1, 2}, ZCVector3(13, 0, 0), true},
      {"no such track", false, u"Elsewhere", {2}, ZCVector3(), false},
      {"a track without entities", false, u"Centre", {-1}, ZCVector3(), false},
  };
  for (const Case& c : cases)
  {
    ZEEntity* orbiter = mEntities[0];
    // Put back for every row, far from all the expected positions, so that an orbiter which never
    // moved can't be mistaken for one that did.
    orbiter->SetLocationAndRotation(ZCVector3(-50, -50, 0), ZCEulerRot(0, 0, 0), 0);
    ZOSOMontagio* timeline = Timeline(10.0f);
    std::vector<ZOObject*> targets;
    // An index of -1 puts a user-interface element on the track: the track is found, but it has no
    // entity to take a centre from.
    for (int32 index : c.mTargetEntities)
      targets.push_back(index < 0 ? static_cast<ZOObject*>(Op<ZOUIElement>()) : mEntities[index]);
    Track(timeline, u"Centre", targets);
    ZOMOrbitSubTrack* orbit = SubTrack<ZOMOrbitSubTrack>(timeline, Track(timeline, u"Orbiter", {orbiter}));
    orbit->mTrackToOrbit = ZUID(c.mTarget, 1);
    // With the identity rotation the orbiter sits straight back along X from the centre, so Y ends
    // at 0.
    Key(orbit->mRotationInterpolator, 0.0f, ZCQuat(0, 0, 0, 1));
    if (c.mDistanceKey)
      Key(orbit->mDistInterpolator, 0.0f, 5.0f);
    Play(timeline);
    if (c.mMoves)
    {
      EXPECT_FLOAT_EQ(orbiter->mLocation.mX, c.mOrbitAt.mX) << c.mWhat;
      EXPECT_FLOAT_EQ(orbiter->mLocation.mY, 0.0f) << c.mWhat;
    }
    else
    {
      EXPECT_FLOAT_EQ(orbiter->mLocation.mX, -50.0f) << c.mWhat;
    }
    // Entity 0 is used again by the next row, so this run has to end first.
    mEnv.Reset();
  }

  // Aim-at: facing the centre with no roll; at the centre itself the rotation stays.
  ZEEntity* aimer = mEntities[0];
  aimer->SetLocationAndRotation(ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), 0);
  // The target is level with the aimer and off to one side, so pitch must be 0 while yaw must not.
  mEntities[1]->SetLocationAndRotation(ZCVector3(10, 10, 0), ZCEulerRot(0, 0, 0), 0);
  ZOSOMontagio* timeline = Timeline(10.0f);
  Track(timeline, u"Centre", {mEntities[1]});
  SubTrack<ZOMAimAtSubTrack>(timeline, Track(timeline, u"Aimer", {aimer}))->mTrackToAimAt = ZUID(u"Centre", 1);
  Play(timeline);
  EXPECT_EQ(aimer->mRotation.mRoll, 0);
  EXPECT_EQ(aimer->mRotation.mPitch, 0);
  ZCMatrix facing;
  facing.SetIdentity();
  // Column 0 is the direction to the target at its full length and the other two stay unit axes,
  // so this is no pure rotation; only its yaw is compared.
  facing.SetColumn(0, ZCVector3(10, 10, 0));
  facing.SetColumn(1, ZCVector3(0, 1, 0));
  facing.SetColumn(2, ZCVector3(0, 0, 1));
  EXPECT_EQ(aimer->mRotation.mYaw, facing.GetEulerRot().mYaw);
  // Guards the check above, which would also pass if both yaws were 0.
  EXPECT_NE(aimer->mRotation.mYaw, 0);
  mEnv.Reset();

  ZOSOMontagio* own = Timeline(10.0f);
  aimer->SetLocationAndRotation(ZCVector3(0, 0, 0), ZCEulerRot(0, 1234, 0), 0);
  // The aimer's own track is the target, so the centre is its own location and the direction has
  // no length.
  SubTrack<ZOMAimAtSubTrack>(own, Track(own, u"Self", {aimer}))->mTrackToAimAt = ZUID(u"Self", 1);
  Play(own);
  EXPECT_EQ(aimer->mRotation.mYaw, 1234);
  EXPECT_FLOAT_EQ(aimer->mLocation.mX, 0.0f);
}

TEST_F(MontagioSubTrackTest, MemberSubTracksWriteOnlyMembersOfTheirType)
{
  ZEEntity* entity = mEntities[1];
  // The checks below read the donk's members, so the entity must have one.
  if (!entity->mMainDonk)
    entity->mMainDonk = DonkOf(entity);
  const std::u16string name = entity->GetName().GetCString();
  // Builds the expected message box text, which has to match character for character, double space
  // included.
  auto missing = [&](const char16_t* inMember) {
    return u"Attempt to montagio a member variable on an object that doesn't have that member variable in itself "
           u"or its donk.  Object is '" +
           name + u"' and mv is '" + inMember + u"'";
  };
  ZOSOMontagio* timeline = Timeline(10.0f);
  const int32 track = Track(timeline, u"Members", {entity});
  ZOMZCVector3SubTrack* location = SubTrack<ZOMZCVector3SubTrack>(timeline, track);
  location->mMVID = ZUID(u"mLocation", 1);
  Key(location->mInterpolator, 0.0f, ZCVector3(1, 2, 3));
  ZOMZPFloatSubTrack* health = SubTrack<ZOMZPFloatSubTrack>(timeline, track);
  health->mMVID = ZUID(u"mHealth", 1);
  Key(health->mInterpolator, 0.0f, 42.0f);
  ZOMZPFloatSubTrack* donkMass = SubTrack<ZOMZPFloatSubTrack>(timeline, track);
  // This member is found on the donk and not on the entity, so the 7 must end up there.
  donkMass->mMVID = ZUID(u"mAmbulationMass", 1);
  Key(donkMass->mInterpolator, 0.0f, 7.0f);
  // A float over a vector member would write the wrong size: refused.
  ZOMZPFloatSubTrack* wrongType = SubTrack<ZOMZPFloatSubTrack>(timeline, track);
  // mScale is a vector on the entity and on its donk, so the search finds no float in either
  // place.
  wrongType->mMVID = ZUID(u"mScale", 1);
  Key(wrongType->mInterpolator, 0.0f, 99.0f);
  ZOMZCByteColorSubTrack* absent = SubTrack<ZOMZCByteColorSubTrack>(timeline, track);
  absent->mMVID = ZUID(u"mNoSuchMember", 1);
  Key(absent->mInterpolator, 0.0f, ZCByteColor{1, 2, 3, 4});
  // Both scales are copied before Play, because the values at time zero are written as soon as the
  // run starts.
  const ZCVector3 scale = entity->mScale;
  const ZCVector3 donkScale = entity->mMainDonk->mScale;

  Play(timeline);
  EXPECT_FLOAT_EQ(entity->mLocation.mY, 2.0f);
  EXPECT_FLOAT_EQ(entity->mHealth, 42.0f);
  EXPECT_FLOAT_EQ(entity->mMainDonk->mAmbulationMass, 7.0f);
  EXPECT_FLOAT_EQ(entity->mScale.mX, scale.mX);
  EXPECT_FLOAT_EQ(entity->mMainDonk->mScale.mX, donkScale.mX);
  // A wrong type and an unknown name give the same message, in subtrack order; the three good
  // subtracks give none.
  EXPECT_EQ(sBoxes, (std::vector<std::u16string>{missing(u"mScale"), missing(u"mNoSuchMember")}));
  // Written straight into the member: no movement flag.
  EXPECT_EQ(entity->mCanNotBeMovementBlocked, 0);
}

TEST_F(MontagioSubTrackTest, MaterialParametersGoToTheEntitysOwnCopy)
{
  ZOMaterial* root = Op<ZOMaterial>();
  ZCMaterialParam tint{};
  tint.mID = ZUID(u"Tint", 1);
  tint.mParamType = 0;
  root->mMaterialParams.Append(tint);
  // Both entities get a mesh donk with the same root material as its one entry, so a copy made for
  // one can be told from the other's.
  auto meshEntity = [&](int32 inIndex) {
    ZEEntity* entity = mEntities[inIndex];
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), entity);
    donk->mMaterials.Append(root);
    entity->mMainDonk = donk;
    return donk;
  };
  ZORigidMeshDonk* first = meshEntity(0);
  ZORigidMeshDonk* second = meshEntity(1);

  // Only builds the timeline; the caller starts it.
  auto timelineOf = [&](ZEEntity* inEntity, const ZUID& inParameter, int32 inIndex) {
    ZOSOMontagio* timeline = Timeline(10.0f);
    ZOMMatParamSubTrack* param = SubTrack<ZOMMatParamSubTrack>(timeline, Track(timeline, u"Mesh", {inEntity}));
    param->mParameterID = inParameter;
    param->mMaterialIndex = inIndex;
    Key(param->mInterpolator, 0.0f, ZCVector4(0, 0, 0, 0));
    Key(param->mInterpolator, 1.0f, ZCVector4(1, 2, 3, 4));
    return timeline;
  };
  // An index outside the list: nothing changes.
  Play(timelineOf(mEntities[0], ZUID(u"Tint", 1), 3));
  // The list has one entry, so index 3 names none and no copy is made.
  EXPECT_EQ(first->mMaterials[0], root);
  mEnv.Reset();

  // A null parameter still gets the entity its own copy, but never changes a value.
  ZOSOMontagio* quiet = Play(timelineOf(mEntities[0], ZUID(), 0));
  ZODerivedMaterial* copy = first->mMaterials[0];
  ASSERT_NE(copy, root);
  EXPECT_FALSE(copy->IsOfClass(ZOMaterial::sClass));
  EXPECT_EQ(copy->mParentMaterial, root);
  EXPECT_TRUE(copy->IsAnyFlags(EOF_IsRoot));
  EXPECT_EQ(copy->mLocalContainer, nullptr);
  // The other entity still uses the shared root.
  EXPECT_EQ(second->mMaterials[0], root);
  Tick(quiet, 0.5f);
  ASSERT_EQ(copy->mMaterialParams.GetLength(), 1);
  // The curve's Y is already 1.0 at this time, so a 0 shows that nothing was written.
  EXPECT_FLOAT_EQ(copy->mMaterialParams[0].mVectorValue.mY, 0.0f);
  // The run ends: the copy stays.
  mEnv.Reset();
  EXPECT_EQ(first->mMaterials[0], copy);

  // A second run finds the copy (a derived material) and animates it as it is.
  ZOSOMontagio* tinted = Play(timelineOf(mEntities[0], ZUID(u"Tint", 1), 0));
  EXPECT_EQ(first->mMaterials[0], copy);
  Tick(tinted, 0.5f);
  // Y runs from 0 to 2 in a second, so it is 1.0 halfway.
  EXPECT_FLOAT_EQ(copy->mMaterialParams[0].mVectorValue.mY, 1.0f);
  EXPECT_FLOAT_EQ(root->mMaterialParams[0].mVectorValue.mY, 0.0f);
  // The end of a run doesn't take the root flag off the copy, so the test does it.
  copy->SetIsRoot(false);
}

TEST_F(MontagioSubTrackTest, UserInterfaceSubTracksMoveAndTurnElements)
{
  ZOUIElement* element = Op<ZOUIElement>();
  ZOSOMontagio* timeline = Timeline(10.0f);
  const int32 track = Track(timeline, u"Panel", {element});
  ZOMUIBoundsSubTrack* bounds = SubTrack<ZOMUIBoundsSubTrack>(timeline, track);
  Key(bounds->mInterpolator, 0.0f, ZCRect(0, 0, 100, 50));
  // Halfway the rectangle is (50, 0, 200, 100), so the width is 200 - 50 = 150 and the height 100
  // - 0 = 100.
  Key(bounds->mInterpolator, 1.0f, ZCRect(100, 0, 300, 150));
  ZOMUIRotationSubTrack* rotation = SubTrack<ZOMUIRotationSubTrack>(timeline, track);
  // The only key lies at 3 seconds, yet its value already holds from the start of the run.
  Key(rotation->mInterpolator, 3.0f, 90.0f);
  Play(timeline);
  EXPECT_FLOAT_EQ(element->mRotationDegrees, 90.0f);
  Tick(timeline, 0.5f);
  EXPECT_FLOAT_EQ(element->mBounds.mTopLeft.mX, 50.0f);
  EXPECT_FLOAT_EQ(element->mBounds.mBottomRight.mX, 200.0f);
  EXPECT_FLOAT_EQ(element->mBounds.mBottomRight.mY, 100.0f);
  EXPECT_FLOAT_EQ(element->mWidth, 150.0f);
  EXPECT_FLOAT_EQ(element->mHeight, 100.0f);
  EXPECT_FLOAT_EQ(element->mRotationDegrees, 90.0f);
  // The run ends: nothing is put back.
  mEnv.Reset();
  EXPECT_FLOAT_EQ(element->mWidth, 150.0f);
}

TEST_F(MontagioSubTrackTest, ASubTrackHandedTheWrongKindOfObjectStopsTheProgram)
{
  ZOUIElement* element = Op<ZOUIElement>();
  ZOSOMontagio* entities = Timeline(1.0f);
  // Adding the subtrack to a track with the wrong object goes through; the check comes when the
  // run starts.
  SubTrack<ZOMLocationSubTrack>(entities, Track(entities, u"T", {element}));
  // The statement runs in a child process, so clearing the hook there doesn't reach the code after
  // it.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Input(entities, 0);
      },
      ZTEscapeRegex("inObject->IsOfClass( ZEEntity::sClass )") + ".*Montagio");
  ZOSOMontagio* elements = Timeline(1.0f);
  SubTrack<ZOMUIRotationSubTrack>(elements, Track(elements, u"T", {mEntities[0]}));
  // The class in the failed condition tells this stop from the one above, whose looser ending
  // would match here too.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Input(elements, 0);
      },
      ZTEscapeRegex("inObject->IsOfClass( ZOUIElement::sClass )") + ".*UIMontagio");
}
}  // namespace
