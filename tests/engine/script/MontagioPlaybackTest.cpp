// How a timeline plays: output events against the playhead (ends, wraps, long frames, speed 0, the
// editor), start, end, stop, pause and resume, binding an object once, a bound object deleted,
// camera cuts, and the two console words that move the front end's timelines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/render/CameraView.h"
#include "engine/world/StockEntities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/script/MontagioFixture.h"

// A subtrack whose evaluation past 0.4 fires the stop input of a timeline, as a script run by a
// swept move could.
#define ZTSTOPPINGSUBTRACK_MEMBERS(X)
// Plays timelines frame by frame and checks the outputs they choose, the objects they move and the
// state of their run. Input 0 starts, 1 stops, 2 pauses and 3 resumes; output 0 is "Finished" and
// 1 is "Stopped". The fixture's Tick adds seconds to the run's running time, calls the timeline
// and removes the run once it reports that it finished; timeline time is running time multiplied
// by speed. This subtrack lets a test send a stop from inside such a tick, and SetUp registers its
// class before any test creates one.
class ZTStoppingSubTrack : public ZOMSubTrack
{
public:
  // Evaluations at 0 and 0.25 stay below the threshold and the one at 0.5 passes it. The limit
  // also keeps the evaluation at time zero, which a stop brings about, from firing the stop again.
  void Evaluate(float inTime, float, ZOSustainedOperationTargetObject*, ZUMPerObjectSubTrackInstanceData*) override
  {
    if (inTime > 0.4f && sTimeline)
      sTimeline->FireInput(sEnvironment, 1);
  }
  // Objects are created through their class, with no arguments of their own, so the test hands the
  // targets over in statics. Null switches the stop off; when this is set, sEnvironment must be
  // set too, because it is not checked.
  static inline ZOSOMontagio* sTimeline = nullptr;
  static inline ZCStrudelEnvironment* sEnvironment = nullptr;
  ZREFL_REFLECTED_CLASS(ZTStoppingSubTrack)
};
ZREFL_DEFINE_CLASS(ZTStoppingSubTrack, ZTSTOPPINGSUBTRACK_MEMBERS)

namespace
{
class MontagioPlaybackTest : public ZTMontagioTest
{
protected:
  void SetUp() override
  {
    ZTMontagioTest::SetUp();
    // Remembers which ZOObject class the registration was made under. Later tests skip it while
    // that class is unchanged, and a new class object makes it happen again.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTStoppingSubTrack>(u"ZTStoppingSubTrack", ZOMSubTrack::sClass);
    }
  }
  void TearDown() override
  {
    // The table of output events ends with an editor case, so without this the tests that follow
    // would run as in the editor.
    gIsEditor = 0;
    ZTMontagioTest::TearDown();
  }
  // A location subtrack moving inEntity's track from inFrom at 0 to inTo at inEnd.
  ZOMLocationSubTrack* Mover(ZOSOMontagio* ioTimeline, ZEEntity* inEntity, float inFrom, float inTo, float inEnd)
  {
    const int32 track = Track(ioTimeline, u"Movers", {inEntity});
    ZOMLocationSubTrack* location = SubTrack<ZOMLocationSubTrack>(ioTimeline, track);
    // Both keys are linear by default, so x at time t is from + (to - from) * t / end: 5 to 15
    // over 1 second reads 10 at 0.5.
    Key(location->mInterpolator, 0.0f, ZCVector3(inFrom, 0, 0));
    Key(location->mInterpolator, inEnd, ZCVector3(inTo, 0, 0));
    return location;
  }
};

TEST_F(MontagioPlaybackTest, OutputEventsFireWhenThePlayheadPassesThem)
{
  // Outputs: 0 "Finished", 1 "Stopped", 2 "Half"; the event names "Half".
  struct Case
  {
    const char* mWhat;
    float mEventTime, mDuration, mSpeed;
    bool mLoop, mEditor;
    // Frame lengths in seconds; mOutputs holds one list of outputs for each of them.
    std::vector<float> mFrames;
    std::vector<std::vector<int32>> mOutputs;
    // An event fires when the previous time lies before it and the new time is at or past it, so
    // one at 0 has no earlier time to be passed from. A run ends or wraps once time exceeds the
    // length: two frames of 0.5 reach 1.0 and fire the event there, while two of 0.6 reach 1.2 and
    // give just "Finished". In the wrap row, 0.8 + 0.3 = 1.1 falls back to 0.1, skipping the event
    // at 0.9, and the next frame reaches 0.95 and fires it.
    bool mFinished;
  } const cases[] = {
      {"event at 0 never fires", 0.0f, 1.0f, 1.0f, false, false, {0.25f, 0.25f}, {{}, {}}, false},
      {"passed on the second frame", 0.5f, 1.0f, 1.0f, false, false, {0.25f, 0.25f, 0.25f}, {{}, {2}, {}}, false},
      {"at the end, a frame lands on it", 1.0f, 1.0f, 1.0f, false, false, {0.5f, 0.5f}, {{}, {2}}, false},
      {"at the end, frames pass it", 1.0f, 1.0f, 1.0f, false, false, {0.6f, 0.6f}, {{}, {0}}, true},
      {"twice the speed", 0.5f, 1.0f, 2.0f, false, false, {0.2f, 0.1f}, {{}, {2}}, false},
      {"wrap frame fires nothing", 0.9f, 1.0f, 1.0f, true, false, {0.8f, 0.3f, 0.85f}, {{}, {0}, {2}}, false},
      {"a long frame wraps once", 5.0f, 1.0f, 1.0f, true, false, {2.5f, 0.0f}, {{0}, {0}}, false},
      {"length 0 looping", 5.0f, 0.0f, 1.0f, true, false, {0.1f, 0.1f}, {{0}, {0}}, false},
      {"length 0 ends at once", 5.0f, 0.0f, 1.0f, false, false, {0.1f}, {{0}}, true},
      {"speed 0 never ends", 0.5f, 1.0f, 0.0f, false, false, {5.0f, 5.0f}, {{}, {}}, false},
      {"the editor fires no event", 0.5f, 1.0f, 1.0f, false, true, {0.25f, 0.25f, 0.25f}, {{}, {}, {}}, false},
  };
  for (const Case& c : cases)
  {
    gIsEditor = c.mEditor ? 1 : 0;
    ZOSOMontagio* timeline = Timeline(c.mDuration, c.mSpeed, {u"Half"});
    timeline->mShouldLoop = c.mLoop ? 1 : 0;
    ZCMOutputEvent event;
    // The event finds its output by name; "Half" is the extra pin, so it has index 2 after the two
    // standard outputs.
    event.mOutputName = u"Half";
    event.mTime = c.mEventTime;
    timeline->mOutputEventTrack.Append(event);
    Input(timeline, 0);
    ASSERT_NE(Instance(timeline), nullptr) << c.mWhat;
    std::vector<std::vector<int32>> seen;
    // Tick overwrites this on every call, so after the loop it tells whether the last frame ended
    // the run.
    bool finished = false;
    for (float frame : c.mFrames)
      seen.push_back(Tick(timeline, frame, &finished));
    EXPECT_EQ(seen, c.mOutputs) << c.mWhat;
    EXPECT_EQ(finished, c.mFinished) << c.mWhat;
    EXPECT_EQ(Instance(timeline) == nullptr, c.mFinished) << c.mWhat;
    // Cases that have not finished still have a run here; the reset keeps it out of the next case.
    mEnv.Reset();
  }
}

TEST_F(MontagioPlaybackTest, LoopingSubtractsOnePeriodPerFrame)
{
  ZOSOMontagio* timeline = Timeline(1.0f, 2.0f);
  timeline->mShouldLoop = 1;
  Input(timeline, 0);
  Tick(timeline, 3.0f);  // timeline time 6: one period of running time (0.5) comes off
  // Running time counts seconds, so a period is length 1 / speed 2 = 0.5 and 3.0 becomes 2.5. The
  // last time is kept in timeline time, 2.5 * 2 = 5, which is still past the end, so the next
  // frame wraps again.
  EXPECT_FLOAT_EQ(Instance(timeline)->mDurationInstanced, 2.5f);
  EXPECT_FLOAT_EQ(Run(timeline)->mLastTime, 5.0f);
}

TEST_F(MontagioPlaybackTest, AStartBindsAndShowsTimeZeroAndTheEndKeepsThePreviousFrame)
{
  ZEEntity* entity = mEntities[0];
  ZOSOMontagio* timeline = Timeline(1.0f, 1.0f, {u"Half"});
  Mover(timeline, entity, 5.0f, 15.0f, 1.0f);
  ZCMOutputEvent event;
  event.mOutputName = u"Half";
  event.mTime = 0.0f;
  timeline->mOutputEventTrack.Append(event);

  Input(timeline, 0);
  // The pointer is good while the run exists. It is not used after the tick that finishes the
  // timeline, because the run is removed there.
  ZUMontagioSustainedInstanceData* run = Run(timeline);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(entity->mSustainedOperationInstanceData, run);
  // The entity stood at x = 0, so 5 shows that the start input itself evaluated time zero, before
  // any tick.
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 5.0f);
  EXPECT_FLOAT_EQ(run->mLastTime, 0.0f);
  ASSERT_EQ(run->mTrackInstances.GetLength(), 1);
  ASSERT_EQ(run->mTrackInstances[0].GetLength(), 1);
  EXPECT_EQ(run->mTrackInstances[0][0]->mObject, entity);
  EXPECT_EQ(run->mTrackInstances[0][0]->mSubTrackData.GetLength(), 1);

  Tick(timeline, 0.5f);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 10.0f);
  // A second start neither restarts nor adds a run.
  Input(timeline, 0);
  EXPECT_EQ(Run(timeline), run);
  EXPECT_EQ(mEnv.mSustainedStrudelOperationInstances.GetLength(), 1);
  // A restart would have set the running time back to 0 and the entity back to x = 5.
  EXPECT_FLOAT_EQ(Instance(timeline)->mDurationInstanced, 0.5f);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 10.0f);

  bool finished = false;
  // 0.5 + 0.6 = 1.1 is past the length. Evaluating there would have put the entity on its last
  // key, x = 15, but it stays at 10.
  EXPECT_EQ(Tick(timeline, 0.6f, &finished), std::vector<int32>{0});
  EXPECT_TRUE(finished);
  // No evaluation at the end: the state of the last frame stays, and the binding is gone.
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 10.0f);
  EXPECT_EQ(entity->mSustainedOperationInstanceData, nullptr);
  // The end takes the binding away but leaves this flag set. In the curve tests, where no location
  // was written, it stays 0.
  EXPECT_EQ(entity->mCanNotBeMovementBlocked, 1);
}

TEST_F(MontagioPlaybackTest, StopShowsTimeZeroFirstAndPauseHoldsTheLatestRun)
{
  ZEEntity* entity = mEntities[1];
  ZOSOMontagio* timeline = Timeline(4.0f);
  // x runs 0 to 40 in 4 seconds, so the entity's x is ten times the timeline time.
  Mover(timeline, entity, 0.0f, 40.0f, 4.0f);

  // Nothing runs: stop, pause and resume do nothing and fire nothing.
  for (int32 input : {1, 2, 3})
    EXPECT_TRUE(Fire(timeline, input).empty());

  Input(timeline, 0);
  Tick(timeline, 1.0f);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 10.0f);
  EXPECT_TRUE(Fire(timeline, 2).empty());
  EXPECT_EQ(Instance(timeline)->mIsPaused, 1);
  // A paused run gains no time, so it stays at 1.0 second and x = 10, and the first second after
  // the resume carries it to x = 20.
  Tick(timeline, 1.0f);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 10.0f);
  EXPECT_FLOAT_EQ(Instance(timeline)->mDurationInstanced, 1.0f);
  Fire(timeline, 3);
  EXPECT_EQ(Instance(timeline)->mIsPaused, 0);
  Tick(timeline, 1.0f);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 20.0f);

  // Stop evaluates time zero before the run is removed: x falls from 20 back to 0, and then the
  // binding is cleared and "Stopped" fires.
  EXPECT_EQ(Fire(timeline, 1), std::vector<int32>{1});
  EXPECT_EQ(Instance(timeline), nullptr);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 0.0f);
  EXPECT_EQ(entity->mSustainedOperationInstanceData, nullptr);
}

TEST_F(MontagioPlaybackTest, AStopFromInsideTheRunsOwnEvaluationWaitsForItsNextTick)
{
  ZEEntity* entity = mEntities[0];
  ZOSOMontagio* timeline = Timeline(1.0f);
  Mover(timeline, entity, 0.0f, 10.0f, 1.0f);
  // Appended after the mover on the same track, so the entity has a location subtrack and the
  // stopping one side by side in a single run.
  SubTrack<ZTStoppingSubTrack>(timeline, 0);
  // Both statics are set before the start because the start already evaluates the subtracks.
  ZTStoppingSubTrack::sTimeline = timeline;
  ZTStoppingSubTrack::sEnvironment = &mEnv;
  Input(timeline, 0);
  bool finished = false;
  EXPECT_TRUE(Tick(timeline, 0.25f, &finished).empty());
  EXPECT_FALSE(finished);
  // The stop arrives while the run evaluates at 0.5: it ends that same tick, back at time zero.
  EXPECT_EQ(Tick(timeline, 0.25f, &finished), std::vector<int32>{1});
  EXPECT_TRUE(finished);
  EXPECT_EQ(Instance(timeline), nullptr);
  EXPECT_FLOAT_EQ(entity->mLocation.mX, 0.0f);
  EXPECT_EQ(entity->mSustainedOperationInstanceData, nullptr);
  // The static outlives this test; left set, a later evaluation could fire into a timeline that is
  // gone.
  ZTStoppingSubTrack::sTimeline = nullptr;
}

TEST_F(MontagioPlaybackTest, AnObjectIsBoundOnceAndOnlyTargetsAreBound)
{
  ZEEntity* entity = mEntities[2];
  ZOSOMontagio* timeline = Timeline(1.0f);
  // Of the three, just the entity gets an instance; the null and the game logic are passed over
  // without a message.
  const int32 first = Track(timeline, u"First", {entity, nullptr, mGameLogic});
  const int32 second = Track(timeline, u"Second", {entity});
  SubTrack<ZOMLocationSubTrack>(timeline, first);
  SubTrack<ZOMLocationSubTrack>(timeline, second);
  Input(timeline, 0);
  ZUMontagioSustainedInstanceData* run = Run(timeline);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->mTrackInstances[first].GetLength(), 1);
  // The first track to reach an object keeps it. The second track ends up with no instance, and
  // the user is told in a box.
  EXPECT_EQ(run->mTrackInstances[second].GetLength(), 0);
  const std::u16string box = std::u16string(u"It looks like ") + entity->GetName().GetCString() +
                             u" is connected to two tracks, which will break everything, so beware...";
  EXPECT_EQ(sBoxes, std::vector<std::u16string>{box});

  // Another timeline finds it bound too; the first binding stays.
  sBoxes.clear();
  ZOSOMontagio* other = Timeline(1.0f);
  Track(other, u"Other", {entity});
  Input(other, 0);
  EXPECT_EQ(sBoxes, std::vector<std::u16string>{box});
  // The other timeline's start must not replace the pointer, since the first run is still moving
  // the entity.
  EXPECT_EQ(entity->mSustainedOperationInstanceData, run);
}

TEST_F(MontagioPlaybackTest, ADeletedObjectLeavesEveryTrackOfItsRun)
{
  // Unlike what the fixture's helpers create, this entity is not rooted, so the collector may
  // delete it once nothing refers to it.
  ZEEntity* loose = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(u"Loose", 2), nullptr, nullptr, nullptr, 0));
  ZOSOMontagio* timeline = Timeline(4.0f);
  Mover(timeline, mEntities[0], 0.0f, 4.0f, 4.0f);
  const int32 track = Track(timeline, u"Loose", {loose, mEntities[1]});
  SubTrack<ZOMZPFloatSubTrack>(timeline, track)->mMVID = ZUID(u"mHealth", 1);
  Input(timeline, 0);
  ZUMontagioSustainedInstanceData* run = Run(timeline);
  ASSERT_EQ(run->mTrackInstances[track].GetLength(), 2);

  // Only the variable reached it: once it lets go, collection deletes it.
  for (ZOObject* object : mRootedOps)
    if (object->IsOfClass(ZOSVObject::sClass) && static_cast<ZOSVObject*>(object)->mDefaultObject == loose)
      static_cast<ZOSVObject*>(object)->mDefaultObject = nullptr;
  ZFCollectGarbage();
  // The entry of the deleted object has to leave the run, or the next frame would work on a dead
  // pointer. The other object of the track keeps its entry, moved up to index 0.
  ASSERT_EQ(run->mTrackInstances[track].GetLength(), 1);
  EXPECT_EQ(run->mTrackInstances[track][0]->mObject, mEntities[1]);
  // One more frame shows that the run still works after the collection: the mover takes its entity
  // to x = 1.
  Tick(timeline, 1.0f);
  EXPECT_FLOAT_EQ(mEntities[0]->mLocation.mX, 1.0f);
}

TEST_F(MontagioPlaybackTest, CameraCutsPointTheViewThroughTheFirstCutHoldingTheTime)
{
  auto camera = [&](float inFOV, float inX) {
    ZECamera* made = Op<ZECamera>();
    made->mFOV = inFOV;
    made->mLocation = ZCVector3(inX, 1.0f, 2.0f);
    made->mRotation = ZCEulerRot(100, 200, 0);
    return made;
  };
  ZECamera* a = camera(90.0f, 5.0f);
  ZECamera* b = camera(60.0f, 7.0f);
  auto cut = [](ZECamera* inCamera, float inStart, float inEnd) {
    ZCMCameraCut made;
    made.mCamera = inCamera;
    made.mStartTime = inStart;
    made.mEndTime = inEnd;
    return made;
  };
  struct Case
  {
    std::vector<ZCMCameraCut> mCuts;
    float mTime;
    float mViewportWidth;
    // Both ends of a cut count, so time 3.0 still shows the cut from 1 to 3. Where cuts overlap,
    // the first listed wins: 1.5 lies in both and shows the first camera. A cut without a camera
    // still takes its time span, so at 2.0 it hides the cut behind it. With a viewport width of 0
    // the view is left alone.
    ZECamera* mSeen;  // null: the view is left alone
  } const cases[] = {
      {{cut(a, 0, 2), cut(b, 1, 3)}, 1.5f, 200.0f, a},
      {{cut(a, 0, 2), cut(b, 1, 3)}, 2.5f, 200.0f, b},
      {{cut(a, 0, 2), cut(b, 1, 3)}, 3.0f, 200.0f, b},
      {{cut(a, 0, 2), cut(b, 1, 3)}, 3.5f, 200.0f, nullptr},
      {{cut(nullptr, 0, 2), cut(b, 0, 5)}, 2.0f, 200.0f, nullptr},
      {{cut(nullptr, 0, 2), cut(b, 0, 5)}, 2.5f, 200.0f, b},
      {{cut(a, 0, 2)}, 1.0f, 0.0f, nullptr},
  };
  for (const Case& c : cases)
  {
    ZOSOMontagio* timeline = Timeline(5.0f);
    for (const ZCMCameraCut& each : c.mCuts)
      timeline->mCameraCutTrack.Append(each);
    ZUCameraView view;
    view.SetViewportRect(ZCRect(0.0f, 0.0f, c.mViewportWidth, 100.0f));
    view.SetNearAndFarPlanes(1.0f, 500.0f);
    // No camera stands at x = -1, so a view that was left alone can be told from one that was
    // moved.
    view.SetLocationAndRotation(ZCVector3(-1.0f, -1.0f, -1.0f), ZCEulerRot(0, 0, 0));
    const float fovBefore = view.mFieldOfView;
    // Called directly with a time; the timeline needs no run for this.
    timeline->ApplyCameraCuts(c.mTime, &view);
    if (!c.mSeen)
    {
      EXPECT_FLOAT_EQ(view.mLocation.mX, -1.0f) << c.mTime;
      EXPECT_EQ(view.mFieldOfView, fovBefore);
      continue;
    }
    EXPECT_FLOAT_EQ(view.mLocation.mX, c.mSeen->mLocation.mX) << c.mTime;
    EXPECT_EQ(view.mRotation.mYaw, 200);
    // Degrees become radians and are scaled by height over width: 90 degrees in a 200 by 100
    // viewport gives about 1.571 * 0.5 = 0.785.
    EXPECT_FLOAT_EQ(view.mFieldOfView, c.mSeen->mFOV * 0.017453292f * 100.0f / c.mViewportWidth);
    EXPECT_EQ(view.mProjectionKind, 0);
    // The planes set before the cut must survive it; a cut changes the place, rotation and field
    // of view.
    EXPECT_FLOAT_EQ(view.mNearPlane, 1.0f);
    EXPECT_FLOAT_EQ(view.mFarPlane, 500.0f);
  }
}

TEST_F(MontagioPlaybackTest, TheFrontEndWordsJumpAndSpeedUpTheirRunningTimelines)
{
  // The first sector after the transient one holds the front end's timelines.
  while (mUniverse->mSectors.GetLength() < 2)
    mUniverse->mSectors.Append(MakeSector(u"MontagioFrontEnd"));
  ZOSector* frontEnd = mUniverse->mSectors[1];
  ZCStrudelEnvironment& environment = mUniverse->mDefaultStrudelEnvironment;
  // The timelines are created inside the front end sector under fixed names, which tell the title
  // timeline from the idle one.
  auto named = [&](const char16_t* inName, float inDuration) {
    ZOSOMontagio* timeline = static_cast<ZOSOMontagio*>(
        ZFCreateObject(ZOSOMontagio::sClass, ZUID(inName, 1), frontEnd->mLocalContainer, nullptr, nullptr, 0));
    timeline->mDuration = inDuration;
    timeline->mSpeed = 1.0f;
    return timeline;
  };
  ZOSOMontagio* title = named(u"ZOSOMontagio_8", 20.0f);
  ZOSOMontagio* idle = named(u"ZOSOMontagio_10", 20.0f);
  Mover(title, mEntities[0], 0.0f, 20.0f, 20.0f);

  // Not running yet: both words do nothing.
  mEngine->mHasProceededToMainMenu = 1;
  mEngine->ExecuteCommand(u"PROCEEDTOMAINMENU");
  mEngine->ExecuteCommand(u"SPEEDUPIDLESHIPANIMATION");
  EXPECT_FLOAT_EQ(idle->mSpeed, 1.0f);

  title->FireInput(&environment, 0);
  idle->FireInput(&environment, 0);
  // Runs are listed in the order they started, so the title is at 0 and the idle one at 1. The
  // pointer is taken after both starts, because adding a run may move the array.
  ZCStrudelSustainedOperationInstance* titleRun = &environment.mSustainedStrudelOperationInstances[0];
  titleRun->mIsPaused = 1;
  // With the flag at 0, the first word leaves the run at time 0; the second one makes the jump and
  // also lifts the pause.
  mEngine->mHasProceededToMainMenu = 0;
  mEngine->ExecuteCommand(u"proceedtomainmenu");
  EXPECT_FLOAT_EQ(titleRun->mDurationInstanced, 0.0f);
  mEngine->ExecuteCommand(u"PROCEEDTOMAINMENU");
  EXPECT_FLOAT_EQ(titleRun->mDurationInstanced, 12.47f);
  EXPECT_EQ(titleRun->mIsPaused, 0);
  // This mover's x equals the timeline time, so 12.47 shows that the jump evaluated the timeline
  // at once, without waiting for a tick.
  EXPECT_NEAR(mEntities[0]->mLocation.mX, 12.47f, 1e-4f);

  // The timeline time (speed x running time) stays where it was; the speed is 2 (d - p).
  ZCStrudelSustainedOperationInstance* idleRun = &environment.mSustainedStrudelOperationInstances[1];
  idleRun->mDurationInstanced = 4.0f;
  mEngine->ExecuteCommand(u"SPEEDUPIDLESHIPANIMATION");
  // With length d = 20 and position p = 4 the speed becomes 2 * (20 - 4) = 32, so the remaining 16
  // pass in half a second. Running time must shrink to 4 / 32 = 0.125, or the position would leap
  // to 4 * 32 = 128.
  EXPECT_FLOAT_EQ(idle->mSpeed, 32.0f);
  EXPECT_FLOAT_EQ(idleRun->mDurationInstanced, 0.125f);
  EXPECT_FLOAT_EQ(idle->mSpeed * idleRun->mDurationInstanced, 4.0f);
  // These runs live in the universe's own environment, not in the fixture's mEnv, so they are
  // cleared here by hand.
  environment.Reset();
}
}  // namespace
