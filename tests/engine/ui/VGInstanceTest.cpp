// Sprite and button instances: frames advanced by time, frame scripts run once as frames become
// current, go-to requests, display lists that keep or replace child instances, and the screen
// that owns the root instance.
#include "tests/engine/ui/VGFixture.h"

#include "engine/ui/UIScreen.h"
#include "foundation/core/FrameClock.h"

namespace
{
using VGInstanceTest = ZTVGTest;

// Each case gets a sprite and instance of its own, so no time is left over from the case before.
// With 0.25 s at 0.1 s a frame, two whole frames are taken and 0.05 s stays in mTimeAccumulator.
// With three frames and 0.35 s, three steps lead through 1 and 2 back to 0.
TEST_F(VGInstanceTest, TimeAdvancesWholeFramesAndKeepsTheRest)
{
  const struct
  {
    const char* what;
    int32 frames;
    float seconds;  // per frame
    // Passed to Tick one after another, so a case can also spread its time over several calls.
    std::vector<float> ticks;
    int32 frame;
    // Seconds expected in mTimeAccumulator afterwards. It is 0 in the cases that cannot step, so
    // their time is dropped and not saved up.
    float left;
  } cases[] = {
      {"0.25 s at 0.1 s a frame", 5, 0.1f, {0.25f}, 2, 0.05f},
      {"the timeline loops", 3, 0.1f, {0.35f}, 0, 0.05f},
      {"no frames never advances", 0, 0.1f, {1.0f}, 0, 0.0f},
      {"a frame duration of 0 does not step", 5, 0.0f, {1.0f}, 0, 0.0f},
      {"a negative frame duration does not step", 5, -1.0f, {1.0f}, 0, 0.0f},
      {"a non-finite frame time is ignored", 5, 0.1f, {1.0f / 0.0f}, 0, 0.0f},
  };
  for (const auto& c : cases)
  {
    ZUVGSpriteInstanceData* instance = Instance(MakeSprite(c.frames, c.seconds));
    for (float tick : c.ticks)
      instance->Tick(tick);
    EXPECT_EQ(instance->mCurrentFrame, c.frame) << c.what;
    // The remainder comes from float arithmetic on 0.1f, which has no exact binary form, so it is
    // compared with a tolerance.
    EXPECT_NEAR(instance->mTimeAccumulator, c.left, 1e-5f) << c.what;
  }
}

// Traces() gathers everything logged since the test began, so each expectation lists the whole
// history and not just the last tick.
TEST_F(VGInstanceTest, FrameScriptsRunOnceWhenTheirFrameBecomesCurrent)
{
  ZOVGSprite* sprite = MakeSprite(3, 0.1f);
  SetFrameScript(sprite, 0, "push string \"frame 0\"\ntrace");
  SetFrameScript(sprite, 2, "push string \"frame 2\"\ntrace");
  ZUVGSpriteInstanceData* instance = Instance(sprite);
  instance->Tick(0.0f);
  EXPECT_EQ(Traces(), std::vector<std::u16string>{u"frame 0"}) << "before any time passes";
  // The zero tick must not run the script of frame 0 a second time. The 0.1 s tick then moves to
  // frame 1.
  instance->Tick(0.0f);
  instance->Tick(0.1f);
  EXPECT_EQ(Traces(), std::vector<std::u16string>{u"frame 0"}) << "frame 1 has no script";
  instance->Tick(0.1f);
  // The tick before reaches frame 2, and this one wraps from the last frame to 0. Frame 0 has
  // become current again, so its script runs again.
  instance->Tick(0.1f);
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // further macro arguments.
  EXPECT_EQ(Traces(), (std::vector<std::u16string>{u"frame 0", u"frame 2", u"frame 0"}));

  ZUVGSpriteInstanceData* none = Instance(MakeSprite(0, 0.1f));
  // The script is attached after the instance was made and must still not run. The count of 3
  // below is what the first sprite left in the log.
  SetFrameScript(none->mSprite, 0, "push string \"never\"\ntrace");
  none->Tick(1.0f);
  EXPECT_EQ(Traces().size(), 3u) << "a sprite without frames runs no script";
}

// The script of frame 0 runs in the zero tick and leaves a request. The next 0.1 s tick carries it
// out in place of the normal step to frame 1. Method calls push the arguments first, then their
// count, the object and the method name.
TEST_F(VGInstanceTest, GoToRequestsMoveAtTheNextFrameStep)
{
  const struct
  {
    const char* what;
    std::string frame0;
    // The frame after one step of 0.1 s. With no request, or one for an unknown label, a playing
    // sprite simply goes from 0 to 1.
    int32 frameAfterStep;
    bool playing;
    // The value -1 means that no request is waiting. Each case expects it, so a request is used up
    // by the step whether or not its target exists.
    int32 pending;
    std::vector<std::u16string> traces;
  } cases[] = {
      {"gotoAndStop to a later label runs it once and stays",
       "push string \"end\", int 1, string \"this\"\ngetVariable\npush string \"gotoAndStop\"\ncallMethod\npop", 3,
       false, -1, {u"end"}},
      {"gotoAndPlay with an unknown label clears the request and plays",
       "stop\npush string \"nowhere\", int 1, string \"this\"\ngetVariable\npush string \"gotoAndPlay\"\ncallMethod\n"
       "pop",
       1, true, -1, {}},
      {"gotoAndPlay with a frame number", "push int 2, int 1, string \"this\"\ngetVariable\npush string "
                                          "\"gotoAndPlay\"\ncallMethod\npop",
       2, true, -1, {u"end"}},
      {"the go-to-frame instruction", "gotoFrame 3\nstop", 3, false, -1, {u"end"}},
      {"the go-to-label instruction", "gotoLabel \"end\"", 3, true, -1, {u"end"}},
      {"stop alone keeps the frame", "stop", 0, false, -1, {}},
      {"play through the sprite's method",
       "stop\npush int 0, string \"this\"\ngetVariable\npush string \"play\"\ncallMethod", 1, true, -1, {}},
  };
  for (const auto& c : cases)
  {
    // A new capture for each case keeps Traces() and Errors() free of earlier output. The old one
    // is deleted first, so two captures never exist together.
    delete mLog;
    mLog = new ZTestLogCapture;
    ZOVGSprite* sprite = MakeSprite(5, 0.1f);
    SetFrameScript(sprite, 0, c.frame0);
    // Frame 3 carries both the label "end" and a script that traces it, so the trace shows that
    // the frame was entered and how often.
    SetFrameScript(sprite, 3, "push string \"end\"\ntrace", u"end");
    ZUVGSpriteInstanceData* instance = Instance(sprite);
    instance->Tick(0.0f);
    instance->Tick(0.1f);
    EXPECT_EQ(instance->mCurrentFrame, c.frameAfterStep) << c.what;
    EXPECT_EQ(instance->mIsPlaying != 0, c.playing) << c.what;
    EXPECT_EQ(instance->mPendingFrame, c.pending) << c.what;
    // One more step tells playing from stopped. In the case of gotoAndPlay with frame 2 it moves
    // from 2 to 3, which is where its "end" trace comes from. The label instruction has already
    // run frame 3 and moves on to 4, so it still has one trace.
    instance->Tick(0.1f);
    if (!c.playing)
    {
      EXPECT_EQ(instance->mCurrentFrame, c.frameAfterStep) << c.what << ": stays stopped";
    }
    EXPECT_EQ(Traces(), c.traces) << c.what;
    EXPECT_TRUE(Errors().empty()) << c.what;
  }
}

TEST_F(VGInstanceTest, StoppedParentsTickTheirChildren)
{
  ZOVGSprite* child = MakeSprite(10, 0.1f);
  ZOVGSprite* parent = MakeSprite(10, 0.1f);
  AddLayer(parent, {child});
  ZUVGSpriteInstanceData* instance = Instance(parent);
  // The second argument says whether the children are set too. Here it is false, so only the
  // parent stops.
  instance->SetPlaying(false, false);
  instance->Tick(0.0f);
  instance->Tick(0.3f);
  // AddLayer was given no name here, and the child is found as "child". Tests that need another
  // name pass it as the third argument.
  ZUVGSpriteInstanceData* childInstance = static_cast<ZUVGSpriteInstanceData*>(instance->FindChild(ZUID(u"child")));
  ASSERT_NE(childInstance, nullptr);
  EXPECT_EQ(instance->mCurrentFrame, 0);
  EXPECT_EQ(childInstance->mCurrentFrame, 3);
  // Stopping recursively stops the child too.
  instance->SetPlaying(false, true);
  // Were the child still playing, these 0.3 s would take it from frame 3 to 6.
  instance->Tick(0.3f);
  EXPECT_EQ(childInstance->mCurrentFrame, 3);
}

// The ticks below move the outer sprite one frame at a time from 0 to 4, so each change of the
// layer's entry is seen on its own.
TEST_F(VGInstanceTest, DisplayListsKeepOrReplaceChildInstances)
{
  ZOVGSprite* inner = MakeSprite(10, 0.1f);
  ZOVGShape* shape = static_cast<ZOVGShape*>(ZFCreateObject(ZOVGShape::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZOVGSprite* outer = MakeSprite(5, 0.1f);
  // Frames: inner, inner, shape, inner; then nothing more (the layer keeps its last entry).
  AddLayer(outer, {inner, inner, shape, inner});
  AddLayer(outer, {});  // a layer without frames shows nothing
  ZUVGSpriteInstanceData* instance = Instance(outer);
  // The display list has one entry for each layer, including the one without frames, whose
  // mFrameData stays null.
  ASSERT_EQ(instance->mDisplayList.GetLength(), 2);
  EXPECT_EQ(instance->mDisplayList[1].mFrameData, nullptr);
  ZUVGCharacterInstanceData* first = instance->FindChild(ZUID(u"child"));
  ASSERT_NE(first, nullptr);
  // The variable gives this instance an environment. That is how the test later tells it from the
  // new instance, whose mEnvironment is null.
  first->SetVariable(ZUID(u"kept"), ZUVGValue::Integer(1));

  instance->Tick(0.0f);
  instance->Tick(0.1f);
  EXPECT_EQ(instance->FindChild(ZUID(u"child")), first) << "the same character keeps its instance";
  instance->Tick(0.1f);
  EXPECT_EQ(instance->FindChild(ZUID(u"child")), nullptr) << "a shape has no instance";
  // FindChild returns null for the shape, but the entry still has frame data, so the layer is
  // occupied and not empty.
  EXPECT_NE(instance->mDisplayList[0].mFrameData, nullptr);
  instance->Tick(0.1f);
  ZUVGCharacterInstanceData* fresh = instance->FindChild(ZUID(u"child"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(static_cast<ZUVGSpriteInstanceData*>(fresh)->mCurrentFrame, 1)
      << "a fresh instance: made at its frame 0, then stepped once with its parent";
  EXPECT_EQ(fresh->mEnvironment, nullptr) << "without the old one's variables";
  // The layer has entries for frames 0 to 3 only. Frame 4 is past its end, so the entry of frame 3
  // and its instance must stay.
  instance->Tick(0.1f);
  EXPECT_EQ(instance->mCurrentFrame, 4);
  EXPECT_EQ(instance->FindChild(ZUID(u"child")), fresh) << "a short layer keeps its last entry";
}

TEST_F(VGInstanceTest, SetCurrentFrameShowsTheFrameAndLeavesItsScriptToTheNextTick)
{
  ZOVGSprite* sprite = MakeSprite(5, 0.1f);
  SetFrameScript(sprite, 2, "push string \"two\"\ntrace");
  ZUVGSpriteInstanceData* instance = Instance(sprite);
  // This tick deals with frame 0 first, so the trace checked later can only come from the jump to
  // frame 2.
  instance->Tick(0.0f);
  instance->SetCurrentFrame(2);
  EXPECT_EQ(instance->mCurrentFrame, 2);
  EXPECT_TRUE(Traces().empty());
  // No time passes, so the frame stays at 2 and only the waiting script runs.
  instance->Tick(0.0f);
  EXPECT_EQ(Traces(), std::vector<std::u16string>{u"two"});
}

TEST_F(VGInstanceTest, DeletedInstancesReadAsNoObject)
{
  ZOVGSprite* child = MakeSprite(1, 0.1f);
  ZOVGSprite* parent = MakeSprite(2, 0.1f);
  AddLayer(parent, {child, nullptr});
  ZUVGSpriteInstanceData* instance = Instance(parent);
  // Frame 0 keeps the child in a global; frame 1 removes it from the display list.
  SetFrameScript(parent, 0, "push string \"kept\", string \"child\"\ngetVariable\nsetVariable");
  // The script reads a member through the kept value, then turns the value itself into a string.
  // The first gives "Undefined", the second an empty string, and neither may log an error.
  SetFrameScript(parent, 1, "push string \"kept\"\ngetVariable\npush string \"x\"\ngetMember\ntoString\ntrace\n"
                            "push string \"kept\"\ngetVariable\ntoString\ntrace");
  instance->Tick(0.0f);
  // This is a local const copy. When GetObject returns null further down, it is because the object
  // is gone and not because a script changed the global.
  const ZUVGValue kept = gVGInterpreter->GetGlobalEnvironment()->LookUp(ZUID(u"kept"));
  EXPECT_NE(kept.GetObject(), nullptr);
  instance->Tick(0.1f);
  EXPECT_EQ(kept.GetObject(), nullptr);
  EXPECT_EQ(Traces(), (std::vector<std::u16string>{u"Undefined", u""}));
  EXPECT_TRUE(Errors().empty());
}

// The sprite places itself in its only layer, so making its instance would never end without a
// limit on depth.
TEST_F(VGInstanceTest, SelfPlacingSpritesStopAtTheDepthBound)
{
  ZOVGSprite* sprite = MakeSprite(2, 0.1f);
  AddLayer(sprite, {sprite});
  ZUVGSpriteInstanceData* instance = Instance(sprite);
  // Counting starts at 1 because the root instance counts towards kVGMaxInstanceDepth as well.
  int32 depth = 1;
  for (ZUVGCharacterInstanceData* at = instance->FindChild(ZUID(u"child")); at; at = at->FindChild(ZUID(u"child")))
    ++depth;
  EXPECT_EQ(depth, kVGMaxInstanceDepth);
  // Nothing is checked afterwards: ticking the whole chain only has to return.
  instance->Tick(0.5f);
}

TEST_F(VGInstanceTest, ButtonsTickTheLayersOfTheirState)
{
  ZOVGSprite* normal = MakeSprite(10, 0.1f);
  ZOVGSprite* hilighted = MakeSprite(10, 0.1f);
  ZOVGButton* button =
      static_cast<ZOVGButton*>(ZFCreateObject(ZOVGButton::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  ZCVGButtonLayer layer{};
  layer.mCharacter = normal;
  // The masks are sets of bits matched against mState. The first layer answers to bit 1, the
  // second to 2 or 8, so a state of 2 picks only the second.
  layer.mStateMask = 1;
  button->mLayers.Append(layer);
  layer.mCharacter = hilighted;
  layer.mStateMask = 2 | 8;
  button->mLayers.Append(layer);
  layer.mCharacter = nullptr;  // a layer without a character gets no instance
  button->mLayers.Append(layer);
  ZOVGSprite* holder = MakeSprite(1, 0.1f);
  AddLayer(holder, {button}, u"button");
  ZUVGSpriteInstanceData* root = Instance(holder);
  ZUVGButtonInstanceData* instance = static_cast<ZUVGButtonInstanceData*>(root->FindChild(ZUID(u"button")));
  ASSERT_NE(instance, nullptr);
  // The layer without a character keeps its place as a null entry, so an index into mChildren
  // matches the same index in mLayers.
  ASSERT_EQ(instance->mChildren.GetLength(), 3);
  EXPECT_EQ(instance->mChildren[2], nullptr);
  EXPECT_EQ(instance->FindChild(ZUID(u"anything")), nullptr);
  instance->Tick(0.0f);
  instance->Tick(0.2f);
  EXPECT_EQ(static_cast<ZUVGSpriteInstanceData*>(instance->mChildren[0])->mCurrentFrame, 2);
  EXPECT_EQ(static_cast<ZUVGSpriteInstanceData*>(instance->mChildren[1])->mCurrentFrame, 0);
  instance->mState = 2;
  instance->Tick(0.1f);
  // The second child moves one frame for this 0.1 s. The 0.2 s that passed while its layer was
  // inactive are not made up.
  EXPECT_EQ(static_cast<ZUVGSpriteInstanceData*>(instance->mChildren[1])->mCurrentFrame, 1);
}

TEST_F(VGInstanceTest, AScreenOwnsTicksAndStopsItsSpriteInstance)
{
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // The root flag keeps the screen from being collected until the end of the test, where it is
  // taken away again.
  screen->SetIsRoot(true);
  ZOVGSprite* sprite = MakeSprite(10, 0.1f);
  screen->mVGSprite = sprite;
  screen->mSlowMoMultiplier = 2.0f;
  // Assigning mVGSprite does not go through the screen's code. This notification is what makes the
  // screen build the instance.
  screen->OnMemberVarChanged(u"mVGSprite");
  ZUVGSpriteInstanceData* instance = static_cast<ZUVGSpriteInstanceData*>(screen->mSpriteInstanceData);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->mSprite, sprite);
  // The frame time is a global, so it is put back below. Only EXPECT checks stand in between,
  // because a failing ASSERT would return early and leave 0.1 behind for other tests.
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 0.1f;
  screen->Tick();
  EXPECT_EQ(instance->mCurrentFrame, 2) << "the frame time times the slow-motion multiplier";
  screen->SetIsInEditMode(true);
  EXPECT_EQ(instance->mIsPlaying, 0) << "edit mode stops the graphic";
  screen->mIsInEditMode = 1;
  screen->RecreateSpriteInstanceData();
  // The pointer is read again because the screen has just made a new instance and the old one must
  // not be used any more.
  instance = static_cast<ZUVGSpriteInstanceData*>(screen->mSpriteInstanceData);
  EXPECT_EQ(instance->mIsPlaying, 0) << "an instance made in edit mode starts stopped";
  gFrameDeltaTime = savedDelta;
  // The handle is taken while the instance is alive. After the collection the pointer may dangle,
  // but a handle can still be looked up and gives null.
  const uint32 handle = instance->GetHandle();
  ASSERT_NE(ZUVGAObject::FromHandle(handle), nullptr);
  screen->SetIsRoot(false);
  screen->SetIsGarbage(true);
  ZFCollectGarbage();
  EXPECT_EQ(ZUVGAObject::FromHandle(handle), nullptr) << "the instance goes with its screen";
}
}  // namespace
