// The timeline's data model: tracks and their variable tabs, track lookup, the subtracks' names,
// the classes they animate, which are special, and the key queries every keyed subtrack answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/UIElements.h"
#include "engine/world/StockEntities.h"
#include "tests/engine/script/MontagioFixture.h"

namespace
{
// Checks the timeline as data; no test here starts a run. Tracks and variable tabs are two lists
// paired by index, and the first two tests guard that pairing while tracks are added and renamed.
// The other two question the subtracks: first as bare objects made from their class, with no
// track, then with keys on a track, where a class with two curves must answer from one of them.
class MontagioTrackTest : public ZTMontagioTest
{
};

TEST_F(MontagioTrackTest, AddTrackAddsATabOnlyWhenTabsAreFewerThanTracks)
{
  // What counts is the number of tracks after the new one. With 1 and 1, one tab faces two tracks
  // and a tab is added; with 2 and 1 the lists come out level and none is.
  struct Case
  {
    int32 mTabsBefore, mTracksBefore;
    int32 mTabsAfter;
  } const cases[] = {
      {0, 0, 1},
      {1, 1, 2},
      // Tabs already outnumber tracks: the new track takes the tab at its own index.
      {3, 0, 3},
      {2, 1, 2},
  };
  for (const Case& c : cases)
  {
    ZOSOMontagio* timeline = Timeline(1.0f);
    // The lists are filled directly, because AddTrack would not leave them as uneven as 3 tabs and
    // no tracks.
    for (int32 i = 0; i < c.mTabsBefore; ++i)
      timeline->mVariables.Append(ZCEditNetworkVariableIO());
    for (int32 i = 0; i < c.mTracksBefore; ++i)
      timeline->mTracks.Append(ZCMTrack());
    ZCMTrack* track = timeline->AddTrack(ZUID(u"Ship", 1));
    // The new track goes at the end, so its index is the old count.
    const int32 index = c.mTracksBefore;
    ASSERT_EQ(timeline->mTracks.GetLength(), c.mTracksBefore + 1);
    // The returned pointer is to the element in the list, not to a copy.
    EXPECT_EQ(track, &timeline->mTracks[index]);
    EXPECT_EQ(timeline->mVariables.GetLength(), c.mTabsAfter) << c.mTabsBefore << " " << c.mTracksBefore;
    EXPECT_EQ(track->mID, ZUID(u"Ship", 1));
    EXPECT_TRUE(track->mSubTracks.IsEmpty());
    // A tab that was already there is renamed too: with 3 tabs and no tracks, tab 0 takes the new
    // ID.
    EXPECT_EQ(timeline->mVariables[index].mID, ZUID(u"Ship", 1));
    // These settings are checked only on a tab that AddTrack made; a reused one was appended by
    // the test itself.
    if (c.mTabsAfter > c.mTabsBefore)
    {
      EXPECT_EQ(timeline->mVariables[index].mAllowMultipleConnections, 1);
      EXPECT_TRUE(timeline->mVariables[index].mConnections.IsEmpty());
    }
  }
}

TEST_F(MontagioTrackTest, SetTrackIDNamesTrackAndTabAndFindTrackReturnsTheFirst)
{
  ZOSOMontagio* timeline = Timeline(1.0f);
  timeline->AddTrack(ZUID(u"A", 1));
  timeline->AddTrack(ZUID(u"B", 1));
  // A second B is accepted, so IDs are not unique and a lookup has to settle for one of them.
  timeline->AddTrack(ZUID(u"B", 1));
  // From here on A is gone from both lists and C stands at index 0.
  timeline->SetTrackID(0, ZUID(u"C", 1));
  EXPECT_EQ(timeline->mTracks[0].mID, ZUID(u"C", 1));
  EXPECT_EQ(timeline->mVariables[0].mID, ZUID(u"C", 1));

  // B stands at 1 and 2 and gives 1; A was renamed, so it gives -1, as does B_3, which no track is
  // called.
  struct Case
  {
    ZUID mID;
    int32 mIndex;
  } const cases[] = {{ZUID(u"B", 1), 1}, {ZUID(u"C", 1), 0}, {ZUID(u"A", 1), -1}, {ZUID(u"B_3", 1), -1}};
  for (const Case& c : cases)
  {
    // 99 is neither an expected index nor -1, so a failed lookup must write -1 itself.
    int32 index = 99;
    ZCMTrack* found = timeline->FindTrack(c.mID, &index);
    EXPECT_EQ(index, c.mIndex);
    EXPECT_EQ(found, c.mIndex < 0 ? nullptr : &timeline->mTracks[c.mIndex]);
  }
  // An index beyond the lists changes nothing.
  timeline->SetTrackID(7, ZUID(u"D", 1));
  // The index pointer can be left out when only the track is wanted.
  EXPECT_EQ(timeline->FindTrack(ZUID(u"D", 1)), nullptr);
}

TEST_F(MontagioTrackTest, SubTracksNameThemselvesAndSayWhatTheyAnimate)
{
  // The generic classes answer false for both kinds, although member subtracks are played on
  // entities in MontagioSubTrackTest.
  struct Case
  {
    ZOClass* mClass;
    const char16_t* mName;
    bool mEntities, mElements, mSpecial;
  } const cases[] = {
      {ZOMSubTrack::sClass, u"A Subtrack", true, false, false},
      {ZOMLocationSubTrack::sClass, u"Location", true, false, false},
      {ZOMRotationSubTrack::sClass, u"Rotation", true, false, false},
      {ZOMQuatRotationSubTrack::sClass, u"Quat Rotation", true, false, false},
      {ZOMMotionSubTrack::sClass, u"Motion", true, false, false},
      {ZOMOrbitSubTrack::sClass, u"Orbit", true, false, true},
      {ZOMAimAtSubTrack::sClass, u"AimAt", true, false, true},
      {ZOMMatParamSubTrack::sClass, u"Material Param", true, false, true},
      {ZOMGenericSubTrack::sClass, u"Generic", false, false, false},
      {ZOMZCVector3SubTrack::sClass, u"Generic", false, false, false},
      {ZOMZCByteColorSubTrack::sClass, u"Generic", false, false, false},
      {ZOMUIBoundsSubTrack::sClass, u"UIBounds", false, true, false},
      {ZOMUIRotationSubTrack::sClass, u"UIRotation", false, true, false},
  };
  for (const Case& c : cases)
  {
    // The class is known only at run time and the cast is unchecked, so every row has to name a
    // subtrack class.
    ZOMSubTrack* subTrack =
        static_cast<ZOMSubTrack*>(ZFCreateObject(c.mClass, ZUID(u"Sub", 2), nullptr, nullptr, nullptr, 0));
    ZUString name;
    subTrack->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), c.mName);
    EXPECT_EQ(subTrack->CanAnimateClass(ZEEntity::sClass), c.mEntities) << ZTMontagioText(name);
    // The camera must get the same answer as ZEEntity, so comparing for exactly ZEEntity would not
    // be enough.
    EXPECT_EQ(subTrack->CanAnimateClass(ZECamera::sClass), c.mEntities);
    EXPECT_EQ(subTrack->CanAnimateClass(ZOUIElement::sClass), c.mElements);
    EXPECT_FALSE(subTrack->CanAnimateClass(ZOSOMontagio::sClass));
    EXPECT_EQ(subTrack->IsSpecialSubTrack(), c.mSpecial);
  }

  ZOMZPFloatSubTrack* generic = Op<ZOMZPFloatSubTrack>();
  // Once a member is named, its name less the leading m replaces Generic: mLocation shows as
  // Location.
  generic->mMVID = ZUID(u"mLocation", 1);
  ZUString name;
  generic->GetDisplayName(name);
  EXPECT_EQ(std::u16string(name.GetCString()), u"Location");

  // Starts at zero in all four channels, so each one, alpha included, must be written by the call.
  ZCByteColor color{0, 0, 0, 0};
  Timeline(1.0f)->GetNodeColor(color);
  EXPECT_EQ(color.mR, 255);
  EXPECT_EQ(color.mG, 128);
  EXPECT_EQ(color.mB, 255);
  EXPECT_EQ(color.mA, 255);
}

// Keys at 0 and 1 (the second of type 2) on the curve the class answers from.
TEST_F(MontagioTrackTest, EveryKeyedSubTrackAnswersTheKeyQueriesFromItsCurve)
{
  ZOSOMontagio* timeline = Timeline(1.0f);
  // The track animates nothing: key queries need only the curve.
  const int32 track = Track(timeline, u"T", {});
  // Each maker adds its subtrack only when the loop below calls it, so they gather one by one on
  // the same track.
  const std::function<ZOMSubTrack*()> makers[] = {
      [&] {
        auto* s = SubTrack<ZOMLocationSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCVector3(0, 0, 0)), Key(s->mInterpolator, 1.0f, ZCVector3(1, 0, 0), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMRotationSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCEulerRot(0, 0, 0)), Key(s->mInterpolator, 1.0f, ZCEulerRot(1, 0, 0), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMQuatRotationSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCQuat()), Key(s->mInterpolator, 1.0f, ZCQuat(), 2);
        return s;
      },
      [&] {
        // Rotation keys elsewhere must not be the ones answered.
        auto* s = SubTrack<ZOMMotionSubTrack>(timeline, track);
        Key(s->mLocationInterpolator, 0.0f, ZCVector3(0, 0, 0)), Key(s->mLocationInterpolator, 1.0f, ZCVector3(), 2);
        Key(s->mRotationInterpolator, 5.0f, ZCEulerRot(0, 0, 0));
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMOrbitSubTrack>(timeline, track);
        Key(s->mRotationInterpolator, 0.0f, ZCQuat()), Key(s->mRotationInterpolator, 1.0f, ZCQuat(), 2);
        // If the distance curve were counted as well, there would be 3 keys, and the next key
        // after 1.0 would be at 5.0.
        Key(s->mDistInterpolator, 5.0f, 3.0f);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMMatParamSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCVector4()), Key(s->mInterpolator, 1.0f, ZCVector4(), 2);
        return s;
      },
      [&] {
        // No member ID is set on this or the other member subtracks; their keys can be queried
        // without one.
        auto* s = SubTrack<ZOMZCVector2SubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCVector2()), Key(s->mInterpolator, 1.0f, ZCVector2(), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMZCVector3SubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCVector3()), Key(s->mInterpolator, 1.0f, ZCVector3(), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMZCVector4SubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCVector4()), Key(s->mInterpolator, 1.0f, ZCVector4(), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMZPFloatSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, 0.0f), Key(s->mInterpolator, 1.0f, 0.0f, 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMZCByteColorSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCByteColor()), Key(s->mInterpolator, 1.0f, ZCByteColor(), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMZCFloatColorSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCFloatColor()), Key(s->mInterpolator, 1.0f, ZCFloatColor(), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMUIBoundsSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, ZCRect()), Key(s->mInterpolator, 1.0f, ZCRect(), 2);
        return s;
      },
      [&] {
        auto* s = SubTrack<ZOMUIRotationSubTrack>(timeline, track);
        Key(s->mInterpolator, 0.0f, 0.0f), Key(s->mInterpolator, 1.0f, 0.0f, 2);
        return s;
      },
  };
  for (const auto& make : makers)
  {
    ZOMSubTrack* s = make();
    ZUString name;
    s->GetDisplayName(name);
    // ZOMZCVector3SubTrack and ZOMZCByteColorSubTrack both show as Generic, so for those the trace
    // gives the kind, not the class.
    SCOPED_TRACE(ZTMontagioText(name));
    EXPECT_EQ(s->GetKeyCount(), 2);
    // Previous means strictly earlier: the key at 0.0 doesn't count for time 0.0. -1 stands for no
    // key, in times and indices alike.
    EXPECT_FLOAT_EQ(s->GetPreviousKeyTime(0.0f), -1.0f);
    EXPECT_EQ(s->GetPreviousKeyIndex(0.0f), -1);
    EXPECT_FLOAT_EQ(s->GetPreviousKeyTime(0.5f), 0.0f);
    EXPECT_EQ(s->GetPreviousKeyIndex(1.0f), 0);
    // Next is strict as well, so nothing follows the last key at its own time.
    EXPECT_FLOAT_EQ(s->GetNextKeyTime(1.0f), -1.0f);
    EXPECT_EQ(s->GetNextKeyIndex(1.0f), -1);
    EXPECT_FLOAT_EQ(s->GetNextKeyTime(0.0f), 1.0f);
    // A time before the first key, even a negative one, leads to key 0.
    EXPECT_EQ(s->GetNextKeyIndex(-3.0f), 0);
    EXPECT_EQ(s->GetKeyIndexAtTime(1.0f), 1);
    // No nearest key is taken: 0.5 lies between the two and matches neither.
    EXPECT_EQ(s->GetKeyIndexAtTime(0.5f), -1);
    EXPECT_FLOAT_EQ(s->GetKeyTime(1), 1.0f);
    // Two keys have indices 0 and 1, so 2 is the first past the end.
    EXPECT_FLOAT_EQ(s->GetKeyTime(2), -1.0f);
    EXPECT_FLOAT_EQ(s->GetKeyTime(-1), -1.0f);
    EXPECT_EQ(s->GetKeyInterpolationType(1), 2);
  }

  // Aim-at has no keys: the base answers.
  ZOMAimAtSubTrack* aim = SubTrack<ZOMAimAtSubTrack>(timeline, track);
  EXPECT_EQ(aim->GetKeyCount(), 0);
  EXPECT_FLOAT_EQ(aim->GetPreviousKeyTime(1.0f), -1.0f);
  EXPECT_EQ(aim->GetNextKeyIndex(0.0f), -1);
  EXPECT_EQ(aim->GetKeyIndexAtTime(0.0f), -1);
  EXPECT_FLOAT_EQ(aim->GetKeyTime(0), -1.0f);
  // Without a key the interpolation type is 0, unlike the times and indices, which are -1.
  EXPECT_EQ(aim->GetKeyInterpolationType(0), 0);
}
}  // namespace
