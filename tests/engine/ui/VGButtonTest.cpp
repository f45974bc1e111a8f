// Buttons of a screen's graphic: collecting them and their hit areas, pointer hilighting,
// key-code mapping, automatic triggers, directional moves, presses, the order of transition
// scripts and handlers, sounds, and HilightButton.
#include <map>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInput.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/ui/UITreeFixture.h"
#include "tools/zvggen/VGAssembler.h"

namespace
{
// The log shared by transition scripts and handlers, so that one comparison checks both what ran
// and in which order. It is static because the natives are plain functions without access to the
// fixture; SetUp empties it.
std::vector<std::string> sEvents;
// Maps a button instance to its placed name. Start fills it, and the handlers use it to say which
// button they ran on.
std::map<ZUVGAObject*, std::string> sNames;
std::vector<ZOObject*> sSounds;

// Keeps just the pointer, so any object can serve as a sound here.
void RecordSound(ZOObject* inSound)
{
  sSounds.push_back(inSound);
}

// The global Record(text): transition scripts call it.
void RecordNative(ZUVGInterpreter* inInterpreter, ZUVGAObject*)
{
  // The call instruction took the count: one argument is left.
  const ZUVGValue value = inInterpreter->Pop();
  // Narrows character by character, which is enough because the recorded texts are plain ASCII
  // such as "T128" or "77".
  std::string text;
  for (ZChar c : std::u16string(value.ToText().GetCString()))
    text += char(c);
  sEvents.push_back(text);
}

// Kind picks the name, which gives each handler its own function for BindNative. The numbers have
// to agree with the binding in Start: 0 roll over, 1 roll out, 2 release, 3 press.
template <int Kind>
void Handler(ZUVGInterpreter*, ZUVGAObject* inThis)
{
  static const char* const kNames[] = {"onRollOver", "onRollOut", "onRelease", "onPress"};
  sEvents.push_back(std::string(kNames[Kind]) + " " + sNames[inThis]);
}

class VGButtonTest : public ZTUITreeTest
{
protected:
  // The base runs first because it creates the window manager and screen hooks. ZFInitVGScript has
  // to come before the use of gVGInterpreter below.
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    ZFInitVGScript();
    // Defined in the global environment so that the assembled scripts find it by name.
    gVGInterpreter->GetGlobalEnvironment()->Define(ZUID(u"Record"), ZUVGValue::Native(RecordNative));
    gVGHostHooks.mPlaySound = RecordSound;
    sEvents.clear();
    sNames.clear();
    sSounds.clear();
    // Without a device the graphic maps to the configured screen size, which each test sets.
    mSavedDevice = gD3DDevice;
    gD3DDevice = nullptr;
    mSavedWidth = gScreenWidth;
    mSavedHeight = gScreenHeight;
    // The same size as the graphic, so one graphic unit is one pixel and hit areas can be read
    // straight from the placement.
    gScreenWidth = 400;
    gScreenHeight = 300;
    // Three distinct objects stand for the sounds; the tests compare them by address.
    mHilightSound = MakeMarker();
    mPushedSound = MakeMarker();
    mBackSound = MakeMarker();
    mGraphic = MakeSprite(400, 300);
    mScreen = MakeScreen();
    mScreen->mVGButtonHilightSound = mHilightSound;
    mScreen->mVGButtonPushedSound = mPushedSound;
    mScreen->mVGBackButtonPushedSound = mBackSound;
    mScreen->mSendAllInputToVG = 1;
  }

  // The order matters. The instances go first, while the interpreter still exists. The scripts are
  // deleted after its shutdown, because script values may point into their functions. The base
  // comes last, as it removes the window and its screens.
  void TearDown() override
  {
    if (mScreen)
      mScreen->DeleteSpriteInstanceData();
    gScreenWidth = mSavedWidth;
    gScreenHeight = mSavedHeight;
    gD3DDevice = mSavedDevice;
    gVGHostHooks = kDefaultVGHostHooks;
    ZFShutdownVGScript();
    for (ZCVGActionsConstantsFunctions* script : mScripts)
      delete script;
    mScripts.clear();
    ZTUITreeTest::TearDown();
  }

  // Creates an unnamed object of T's class, roots it against garbage collection and lists it in
  // mRooted, as MakeScreen does for screens.
  template <class T>
  T* MakeObject()
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    mRooted.push_back(object);
    return object;
  }
  ZOObject* MakeMarker() { return MakeObject<ZOVGTexture>(); }

  ZOVGSprite* MakeSprite(float inWidth, float inHeight)
  {
    ZOVGSprite* sprite = MakeObject<ZOVGSprite>();
    sprite->mFrameCount = 1;
    sprite->mSecondsPerFrame = 0.1f;
    sprite->mFrameRect = ZCRect(0, 0, inWidth, inHeight);
    return sprite;
  }

  // A shape with bounds and no drawn content, which is enough for hit areas.
  ZOVGShape* Box(float inWidth, float inHeight)
  {
    ZOVGShape* shape = MakeObject<ZOVGShape>();
    shape->mShapeBounds = ZCRect(0, 0, inWidth, inHeight);
    return shape;
  }

  // Identity with the translation in elements 3 and 7.
  static ZCMatrix At(float inX, float inY)
  {
    ZCMatrix m;
    m.SetIdentity();
    m.mElements[3] = inX;
    m.mElements[7] = inY;
    return m;
  }

  // A button whose hit layer is a inWidth x inHeight box; its transition scripts record "T<mask>".
  ZOVGButton* MakeButton(float inWidth = 100, float inHeight = 40)
  {
    // The three layers share one box size, and the mask doubles as a distinct depth. Only the hit
    // layer, mask 8, is shifted by 1000, so applying its matrix would throw the hit area far off
    // the expected bounds.
    ZOVGButton* button = MakeObject<ZOVGButton>();
    const int32 masks[] = {1, 2, 8};
    for (int32 mask : masks)
    {
      ZCVGButtonLayer layer{};
      layer.mDepth = mask;
      layer.mStateMask = mask;
      layer.mMatrix = At(mask == 8 ? 1000.0f : 0.0f, 0);  // a hit layer's own matrix is not applied
      layer.mCharacter = Box(inWidth, inHeight);
      button->mLayers.Append(layer);
    }
    // One script per event, so the number in the log tells which transition fired: T128 roll over,
    // T64 roll out, T32 press and T16 release.
    for (int32 mask : {EVGBE_Press, EVGBE_Release, EVGBE_RollOver, EVGBE_RollOut})
    {
      ZCVGTransitionActions actions{};
      actions.mTransitionMask = mask;
      std::string error;
      // The script pushes the argument, the count 1 and the name, calls Record, and pops the
      // result to leave the stack balanced. EXPECT is used because ASSERT cannot return from a
      // function that yields a value.
      EXPECT_TRUE(ZFVGAssemble("push string \"T" + std::to_string(mask) + "\", int 1, string \"Record\"\n"
                               "callFunction\npop\n",
                               actions.mACF, &error))
          << error;
      button->mTransitionActions.Append(actions);
    }
    return button;
  }

  // Appends a layer with a single frame. A clip depth other than 0 makes the layer a mask, and a
  // name gives the instance its ID. The returned reference points into the sprite's arrays, so it
  // should not be kept across another Place, whose Append may move them.
  ZCVGFrameData& Place(ZOVGSprite* ioSprite, ZOVGCharacter* inCharacter, const ZCMatrix& inMatrix,
                       const ZChar* inName = nullptr, int32 inClipDepth = 0)
  {
    ZCVGLayer layer{};
    // One more than the number of layers so far, so later placements get greater depths.
    layer.mDepth = ioSprite->mLayers.GetLength() + 1;
    ZCVGFrameData data{};
    data.mMatrix = inMatrix;
    data.mCharacter = inCharacter;
    data.mClipDepth = inClipDepth;
    if (inName)
      data.mInstanceID = ZUID(inName);
    layer.mFrames.Append(data);
    ioSprite->mLayers.Append(layer);
    // Looks the frame up in the sprite again, since the local layer ends with this call.
    return ioSprite->mLayers[ioSprite->mLayers.GetLength() - 1].mFrames[0];
  }

  // Starts the graphic on the screen, pushed on the main window; names each button instance
  // and gives it the four handlers.
  void Start()
  {
    // The graphic has to be set before the push, after which the instance data must exist.
    mScreen->mVGSprite = mGraphic;
    Push(mScreen);
    // A failed ASSERT leaves Start but not the test that called it.
    ASSERT_TRUE(mScreen->mSpriteInstanceData);
    ZUArray<ZUVGButtonHit> buttons;
    // Works on live instances, so it has to follow the push. Buttons that the walk does not reach,
    // such as one behind a named clip, get no name and no handlers.
    ZFCollectVGButtons(mScreen, buttons);
    for (int32 i = 0; i < buttons.GetLength(); ++i)
    {
      ZUVGButtonInstanceData* button = buttons[i].mButton;
      std::string name;
      for (ZChar c : std::u16string(buttons[i].mName.ToString().GetCString()))
        name += char(c);
      sNames[button] = name;
      mButtons[name] = button;
      button->BindNative(u"onRollOver", Handler<0>);
      button->BindNative(u"onRollOut", Handler<1>);
      button->BindNative(u"onRelease", Handler<2>);
      button->BindNative(u"onPress", Handler<3>);
    }
  }

  // Needs a name that Start has collected: the map would add a null entry for an unknown one, and
  // it is dereferenced here.
  void SetKey(const char* inButton, ZUVGValue inValue)
  {
    mButtons[inButton]->SetVariable(ZUID(u"mAutoTriggerKey"), inValue);
  }

  // Joins the names with commas in map order, so two buttons hilighted at once give "A,B" and fail
  // a comparison with one name. No hilight gives an empty string.
  std::string Hilighted()
  {
    std::string out;
    for (auto& entry : mButtons)
      if (entry.second->mState == kVGButtonHilighted)
        out += (out.empty() ? "" : ",") + entry.first;
    return out;
  }

  // Empties the logs only; the hilight and the interpreter's state carry on to the next step.
  void Clear()
  {
    sEvents.clear();
    sSounds.clear();
  }

  ZOVGSprite* mGraphic = nullptr;
  ZOUIScreen* mScreen = nullptr;
  ZOObject* mHilightSound = nullptr;
  ZOObject* mPushedSound = nullptr;
  ZOObject* mBackSound = nullptr;
  std::map<std::string, ZUVGButtonInstanceData*> mButtons;
  // Owned by the fixture and freed in TearDown, so that a function value taken from a script stays
  // valid for the whole test.
  std::vector<ZCVGActionsConstantsFunctions*> mScripts;
  IDirect3DDevice9* mSavedDevice = nullptr;
  int32 mSavedWidth = 0;
  int32 mSavedHeight = 0;
};

using Strings = std::vector<std::string>;

// Positions add up through the nesting: Menu at (5, 5) and First at (10, 20) put the 100 x 40 box
// at 15, 25 to 115, 65.
TEST_F(VGButtonTest, HitAreasUniteTheHitLayersWithoutTheirMatricesAndMasksWithInstancesStopTheWalk)
{
  ZOVGSprite* menu = MakeSprite(400, 300);
  Place(menu, MakeButton(), At(10, 20), u"First");
  // A mask made of a shape stops nothing.
  Place(menu, Box(50, 50), At(0, 0), nullptr, 9);
  Place(menu, MakeButton(50, 10), At(200, 100), u"Second");
  ZOVGSprite* clip = MakeSprite(10, 10);
  Place(menu, clip, At(0, 0), u"Clip", 9);
  // Placed after the mask that has an instance, so it is missing from the list although its area
  // lies inside the graphic.
  Place(menu, MakeButton(), At(300, 200), u"Hidden");
  Place(mGraphic, menu, At(5, 5), u"Menu");
  Start();
  ZUArray<ZUVGButtonHit> buttons;
  ZFCollectVGButtons(mScreen, buttons);
  ASSERT_EQ(buttons.GetLength(), 2);
  EXPECT_EQ(sNames[buttons[0].mButton], "First");
  EXPECT_EQ(sNames[buttons[1].mButton], "Second");
  const ZCRect& a = buttons[0].mBounds;
  EXPECT_EQ(std::vector<float>({a.mTopLeft.mX, a.mTopLeft.mY, a.mBottomRight.mX, a.mBottomRight.mY}),
            std::vector<float>({15, 25, 115, 65}));
  // Edges hit; the first in list order wins.
  EXPECT_EQ(ZFHitTestVGButtons(buttons, ZCVector2(115, 65)), 0);
  // Second covers 205, 105 to 255, 115: 5 + 200 and 5 + 100, with a size of 50 x 10.
  EXPECT_EQ(ZFHitTestVGButtons(buttons, ZCVector2(230, 110)), 1);
  // One pixel past First's right edge, so there is no hit and the result is -1.
  EXPECT_EQ(ZFHitTestVGButtons(buttons, ZCVector2(116, 65)), -1);
}

TEST_F(VGButtonTest, KeptAspectHitAreasFollowTheDrawnShapes)
{
  // A 4:3 graphic on a 16:9 back buffer is drawn centred: 640 x 360 shows it 480 wide from x 80.
  gScreenWidth = 640;
  gScreenHeight = 360;
  Place(mGraphic, MakeButton(100, 40), At(0, 0), u"Corner");
  const struct
  {
    bool keep;
    // Kept aspect scales both ways by 360 / 300 = 1.2 and leaves (640 - 480) / 2 = 80 at the left,
    // so the button ends at 80 + 120 = 200. Stretched, the width scales by 640 / 400 = 1.6 and it
    // ends at 160. The height is 40 * 1.2 = 48 in both.
    float left, right;
  } cases[] = {{true, 80.0f, 200.0f}, {false, 0.0f, 160.0f}};
  Start();
  for (const auto& c : cases)
  {
    // Changed on the running graphic: the areas are worked out anew at each collection, so no
    // restart is needed.
    mScreen->mShouldMaintainVGAspectRatio = c.keep ? 1 : 0;
    ZUArray<ZUVGButtonHit> buttons;
    ZFCollectVGButtons(mScreen, buttons);
    ASSERT_EQ(buttons.GetLength(), 1);
    EXPECT_NEAR(buttons[0].mBounds.mTopLeft.mX, c.left, 1e-3f) << c.keep;
    EXPECT_NEAR(buttons[0].mBounds.mBottomRight.mX, c.right, 1e-3f) << c.keep;
    EXPECT_NEAR(buttons[0].mBounds.mBottomRight.mY, 48.0f, 1e-3f) << c.keep;
  }
}

// The steps depend on their order, since each one starts from the hilight the last one left.
// Moving within a button fires nothing, changing buttons rolls out of the old one before rolling
// over the new, and leaving for empty space plays no sound.
TEST_F(VGButtonTest, ThePointerHilightsWhatItIsOverAndNothingElse)
{
  Place(mGraphic, MakeButton(), At(0, 0), u"A");
  Place(mGraphic, MakeButton(), At(0, 100), u"B");
  Start();
  const struct
  {
    float x, y;
    const char* hilighted;
    Strings events;
    size_t sounds;
  } steps[] = {
      {50, 20, "A", {"T128", "onRollOver A"}, 1},
      {60, 20, "A", {}, 0},
      {50, 120, "B", {"T64", "onRollOut A", "T128", "onRollOver B"}, 1},
      {300, 250, "", {"T64", "onRollOut B"}, 0},
  };
  for (const auto& s : steps)
  {
    Clear();
    MoveMouse(s.x, s.y);
    // The move counts as handled even when no button lies under the pointer.
    EXPECT_TRUE(ZFHandleVGPointerMoved(mScreen, 0, kUICodePointerMove));
    EXPECT_EQ(Hilighted(), s.hilighted) << s.x << "," << s.y;
    EXPECT_EQ(sEvents, s.events) << s.x << "," << s.y;
    EXPECT_EQ(sSounds.size(), s.sounds);
    for (ZOObject* sound : sSounds)
      EXPECT_EQ(sound, mHilightSound);
  }
  // 2001 is the click code, not a pointer move, so this function turns it down.
  EXPECT_FALSE(ZFHandleVGPointerMoved(mScreen, 0, 2001));
  EXPECT_EQ(gVGInterpreter->mWasButtonHilightedByController, 0);
}

TEST_F(VGButtonTest, KeysMapToCodesTriggersAndMoves)
{
  // Back (key 1001) sits left of Start; Options below Start; Quit has the key 1000.
  Place(mGraphic, MakeButton(), At(0, 0), u"Back");
  Place(mGraphic, MakeButton(), At(200, 0), u"Start");
  Place(mGraphic, MakeButton(), At(200, 100), u"Options");
  Place(mGraphic, MakeButton(), At(200, 200), u"Quit");
  Start();
  // The keys can be set only after Start, which fills mButtons. The buttons left without one,
  // Start and Options, are the candidates for directional moves; Back is first in the list but is
  // passed over for its key.
  SetKey("Back", ZUVGValue::Integer(1001));
  SetKey("Quit", ZUVGValue::Integer(1000));
  // Escape, 1001 and 3005 all reach the button with key 1001 and play the back sound. 3004 reaches
  // the one with key 1000 and plays none. Enter pushes the hilighted button with the pushed sound,
  // and a directional move plays the hilight sound only if the hilight changes.
  const struct
  {
    const char* what;
    int32 code;
    const char* hilightBefore;  // null: leave as it is
    bool handled;
    const char* hilightAfter;
    Strings events;
    std::vector<int> sounds;  // 0 hilight, 1 pushed, 2 back
  } cases[] = {
      {"Escape pushes the back button", 27, "", true, "", {"T32", "onPress Back", "T16", "onRelease Back"}, {2}},
      {"so does the back code", 1001, "", true, "", {"T32", "onPress Back", "T16", "onRelease Back"}, {2}},
      {"and 3005", 3005, "", true, "", {"T32", "onPress Back", "T16", "onRelease Back"}, {2}},
      {"Tab triggers nothing", 9, "", false, "", {}, {}},
      {"3004 is accept: the key-1000 button", 3004, "", true, "", {"T32", "onPress Quit", "T16", "onRelease Quit"},
       {}},
      {"right with no hilight takes the first button without a key", 39, "", true, "Start",
       {"T128", "onRollOver Start"}, {0}},
      {"down moves to the button below", 40, "Start", true, "Options",
       {"T64", "onRollOut Start", "T128", "onRollOver Options"}, {0}},
      // The directional scores rate an overlapping button behind as well; the keyed Quit below
      // is no candidate, so down from Options goes back to Start.
      {"down skips a button with a non-zero key", 1025, "Options", true, "Start",
       {"T64", "onRollOut Options", "T128", "onRollOver Start"}, {0}},
      {"up takes the nearest above", 1008, "Options", true, "Start",
       {"T64", "onRollOut Options", "T128", "onRollOver Start"}, {0}},
      {"left finds no candidate but the keyed one: the hilight stays", 37, "Start", true, "Start", {}, {}},
      {"Enter pushes the hilighted button", 13, "Options", true, "Options",
       {"T32", "onPress Options", "T16", "onRelease Options"}, {1}},
      {"Enter without a hilight is handled and pushes nothing", 13, "", true, "", {}, {}},
      {"another key is not handled", 65, "", false, "", {}, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (c.hilightBefore)
    {
      // Written straight to the states, so setting up a row runs no scripts or handlers.
      for (auto& entry : mButtons)
        entry.second->mState = entry.first == c.hilightBefore ? kVGButtonHilighted : kVGButtonNormal;
    }
    Clear();
    EXPECT_EQ(ZFHandleVGInput(mScreen, 0, c.code, EUIK_Press), c.handled);
    EXPECT_EQ(Hilighted(), c.hilightAfter);
    EXPECT_EQ(sEvents, c.events);
    std::vector<int> sounds;
    // Turns pointers into the table's numbers; whatever is neither the hilight nor the pushed
    // sound counts as 2.
    for (ZOObject* sound : sSounds)
      sounds.push_back(sound == mHilightSound ? 0 : sound == mPushedSound ? 1 : 2);
    EXPECT_EQ(sounds, c.sounds);
  }
  // A directional move records where it came from and that a controller did it.
  EXPECT_EQ(gVGInterpreter->mPreviousButtonName, ZUID(u"Start"));
  // The flag is still 1 after the Enter rows and the unhandled key. The name above is Start
  // because the row for left began there, even though its hilight stayed; the row for up before it
  // began at Options.
  EXPECT_EQ(gVGInterpreter->mWasButtonHilightedByController, 1);
}

TEST_F(VGButtonTest, APointerClickHilightsWhatIsUnderThePointerThenPushesIt)
{
  Place(mGraphic, MakeButton(), At(0, 0), u"A");
  Place(mGraphic, MakeButton(), At(0, 100), u"B");
  Start();
  // The key 1000 would match an accept: a click never triggers automatically.
  SetKey("A", ZUVGValue::Integer(1000));
  // y 120 lies in B, which spans 100 to 140, while the matching key is on A.
  MoveMouse(50, 120);
  EXPECT_TRUE(ZFHandleVGInput(mScreen, 0, 2001, EUIK_Press));
  // B is hilighted first and then pushed, and A stays silent. The sounds follow the same order.
  EXPECT_EQ(sEvents, (Strings{"T128", "onRollOver B", "T32", "onPress B", "T16", "onRelease B"}));
  EXPECT_EQ(sSounds, (std::vector<ZOObject*>{mHilightSound, mPushedSound}));
}

TEST_F(VGButtonTest, ScriptHandlersRunWithTheButtonAsThis)
{
  Place(mGraphic, MakeButton(), At(0, 0), u"A");
  Start();
  // Replace the native onRelease by a script function that records its this object's key.
  ZCVGActionsConstantsFunctions* script = new ZCVGActionsConstantsFunctions;
  // The handler value set below points at this script's first function, so the script has to
  // outlive the call.
  mScripts.push_back(script);
  std::string error;
  ASSERT_TRUE(ZFVGAssemble("function - 2 preload this\n"
                           "  push register 0, string \"mAutoTriggerKey\"\n  getMember\n"
                           "  push int 1, string \"Record\"\n  callFunction\n  pop\nend\n",
                           *script, &error))
      << error;
  SetKey("A", ZUVGValue::Integer(77));
  // Takes the place of the native handler that Start bound under the same name.
  mButtons["A"]->SetVariable(ZUID(u"onRelease"), ZUVGValue::Function(&script->mFunctions[0]));
  ZFFireVGButtonEvents(mButtons["A"], EVGBE_Release);
  // The transition script runs before the handler. The text "77" can come only from the button's
  // own variable, which shows what this was.
  EXPECT_EQ(sEvents, (Strings{"T16", "77"}));
  // After the event the interpreter's this object is the button's parent, no longer the button.
  EXPECT_EQ(gVGInterpreter->GetThisInstance(), mButtons["A"]->mParent);
}

TEST_F(VGButtonTest, HilightButtonMovesTheHilightWithoutASound)
{
  Place(mGraphic, MakeButton(), At(0, 0), u"A");
  Place(mGraphic, MakeButton(), At(0, 100), u"B");
  Start();
  // Set directly, so that A is hilighted without leaving anything in the log.
  mButtons["A"]->mState = kVGButtonHilighted;
  // B is an instance within the graphic, so the graphic is made the interpreter's this object
  // before the name is passed.
  gVGInterpreter->SetThisInstance(static_cast<ZUVGCharacterInstanceData*>(mScreen->mSpriteInstanceData));
  ZFVGHilightButton(ZUID(u"B"));
  EXPECT_EQ(Hilighted(), "B");
  EXPECT_EQ(sEvents, (Strings{"T64", "onRollOut A", "T128", "onRollOver B"}));
  Clear();
  // Already hilighted: rolled over again.
  ZFVGHilightButton(ZUID(u"B"));
  // There is no roll out, since no other button held the hilight.
  EXPECT_EQ(sEvents, (Strings{"T128", "onRollOver B"}));
  // Not a button: nothing.
  Clear();
  ZFVGHilightButton(ZUID(u"Nobody"));
  EXPECT_TRUE(sEvents.empty());
  EXPECT_TRUE(sSounds.empty());
  // The calls left no value of another type on top of the interpreter's stack.
  EXPECT_EQ(gVGInterpreter->Pop().mType, int32(EVGDT_Undefined));
}

// Goes through the screen's own input methods instead of calling the graphic's functions directly.
TEST_F(VGButtonTest, TheScreenSendsPressesAndPointerMovesToItsGraphic)
{
  Place(mGraphic, MakeButton(), At(0, 0), u"A");
  Start();
  // Escape maps to key 1001, so it pushes A without any hilight.
  SetKey("A", ZUVGValue::Integer(1001));
  EXPECT_TRUE(mScreen->HandleInput(0, 27, EUIK_Press, 1.0f));
  EXPECT_EQ(sEvents, (Strings{"T32", "onPress A", "T16", "onRelease A"}));
  Clear();
  // Releases do not reach the graphic.
  mScreen->HandleInput(0, 27, EUIK_Release, 0.0f);
  EXPECT_TRUE(sEvents.empty());
  MoveMouse(10, 10);
  EXPECT_TRUE(mScreen->HandleAnalogInput(0, kUICodePointerMove, EUIK_Press, 0.0f));
  EXPECT_EQ(sEvents, (Strings{"T128", "onRollOver A"}));
  // Without mSendAllInputToVG the graphic sees nothing.
  Clear();
  // The same Escape press that pushed A above now leaves the log empty.
  mScreen->mSendAllInputToVG = 0;
  mScreen->HandleInput(0, 27, EUIK_Press, 1.0f);
  EXPECT_TRUE(sEvents.empty());
}
}  // namespace

namespace
{
TEST_F(VGButtonTest, TheReturnToTheFrontEndJumpsOnlyAMainMenuGraphic)
{
  ZCVGActionsConstantsFunctions* script = new ZCVGActionsConstantsFunctions;
  mScripts.push_back(script);
  std::string error;
  // The script declares JumpToMainMenu and then defines it; the body records "jumped" when called.
  ASSERT_TRUE(ZFVGAssemble("function JumpToMainMenu 1 preload root\n  push string \"jumped\", int 1, string \"Record\"\n"
                           "  callFunction\n  pop\nend\ndefineFunction 0 0\n",
                           *script, &error))
      << error;
  // Running the script defines the function, so the refusal below is due to the graphic and not to
  // a missing function.
  gVGInterpreter->RunActions(script, nullptr);
  // Any other graphic: nothing runs.
  Start();
  EXPECT_FALSE(ZFVGJumpToMainMenu());
  EXPECT_TRUE(sEvents.empty());
  // Made by hand because it needs the name MainMenu, while MakeSprite creates unnamed sprites.
  ZOVGSprite* menu = static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(u"MainMenu"), nullptr, nullptr, nullptr, 0));
  menu->SetIsRoot(true);
  mRooted.push_back(menu);
  menu->mFrameCount = 1;
  menu->mSecondsPerFrame = 0.1f;
  menu->mFrameRect = ZCRect(0, 0, 400, 300);
  mScreen->mVGSprite = menu;
  // Setting mVGSprite alone leaves the instances of the old graphic running; they have to be
  // rebuilt from the new one.
  mScreen->RecreateSpriteInstanceData();
  EXPECT_TRUE(ZFVGJumpToMainMenu());
  EXPECT_EQ(sEvents, (Strings{"jumped"}));
  // The jump leaves the new graphic's top instance as the interpreter's this object.
  EXPECT_EQ(gVGInterpreter->GetThisInstance(), mScreen->mSpriteInstanceData);
}
}  // namespace
