// The pilot's aiming reticle: one element chosen by faction and exact ship class, following the
// mouse or a flagship's aim input, held whole on the screen, hidden while dying or while the
// universe map is open; a flagship aims at its centre.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/UIScreen.h"
#include "foundation/core/FrameClock.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// The expected edges below come from these sizes: a 40-pixel reticle held on the screen can have
// its left at most at 760 and its top at most at 560.
constexpr float kReticleHUDWidth = 800.0f;
constexpr float kReticleHUDHeight = 600.0f;

const char16_t* const kReticles[] = {u"ArvReticle",     u"KetReticle",     u"ArvMissileReticle",
                                     u"KetMissileReticle", u"ArvShipReticle", u"KetShipReticle"};

class ReticleTest : public ZTPilotTest
{
protected:
  // The base fixture runs first because it provides mBrain, and the HUD screen is reached through
  // the brain. Elements are added only after the screen is known to exist.
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so without this check
    // the code would go on with a half-built fixture.
    if (HasFatalFailure())
      return;
    mHUD = mBrain->mHUDScreen;
    ASSERT_NE(mHUD, nullptr);
    // The tests place the mouse through the platform window, so the cast must succeed. A render
    // view of another type gives null and stops at the assertion.
    mWindow = dynamic_cast<ZUPlatformWindow*>(mHUD->mRenderView);
    ASSERT_NE(mWindow, nullptr);
    mHUD->mWidth = kReticleHUDWidth;
    mHUD->mHeight = kReticleHUDHeight;
    // Each reticle is 40 by 40, centred at (400, 300), the middle of the HUD, and Add leaves it
    // hidden.
    for (const char16_t* name : kReticles)
      Add(name, ZCRect(380.0f, 280.0f, 420.0f, 320.0f));
    // The pod markers start visible, so that an update which hides them can be told from one that
    // does nothing.
    for (const char16_t* name : {u"EscapePodDirectionArrow", u"ZOUIElement_252", u"DistanceToSafeZone"})
      if (AddsPodMarker(name))
        Add(name, ZCRect(0.0f, 0.0f, 10.0f, 10.0f))->mIsVisible = 1;
    // The frame time is global and one test sets it to 0.1, so it is kept here for TearDown to put
    // back before other tests run.
    mSavedDelta = gFrameDeltaTime;
  }

  void TearDown() override
  {
    gFrameDeltaTime = mSavedDelta;
    ZTPilotTest::TearDown();
  }

  // SetUp asks this for each pod marker. It is called after construction, so a derived fixture's
  // override takes effect and can leave a marker out.
  virtual bool AddsPodMarker(const char16_t* inName)
  {
    (void)inName;
    return true;
  }

  // Creates an element belonging to the HUD under the ID (inName, 1). Find builds the same ID, so
  // the two must stay in step. The element starts hidden, and callers that need it shown set
  // mIsVisible themselves.
  ZOUIElement* Add(const char16_t* inName, const ZCRect& inBounds)
  {
    ZOUIElement* element =
        static_cast<ZOUIElement*>(ZFCreateObject(ZOUIElement::sClass, ZUID(inName, 1), mHUD, nullptr, nullptr, 0));
    element->SetBounds(inBounds);
    element->mIsVisible = 0;
    return element;
  }

  // Returns null for a name that was not added, which the test without the distance marker relies
  // on.
  ZOUIElement* Find(const char16_t* inName) { return ZFFindElementByID(mHUD, ZUID(inName, 1)); }

  // Makes a ship and links it with the pilot both ways, as the brain finds its ship through the
  // avatar. A later call puts a new ship in the pilot's hands, so looped cases each start with
  // fresh ship state. The slow motion factor of 1 leaves speeds unscaled.
  SkirmishShip* Fly(ZOClass* inClass, bool inBomber = false)
  {
    SkirmishShip* ship = MakeShip(inClass);
    ship->mIsBomber = inBomber ? 1 : 0;
    ship->mAvatar = mAvatar;
    ship->mSlowMoPowerUpMultiplier = 1.0f;
    mAvatar->mMainEntity = ship;
    return ship;
  }

  // The one reticle shown, "" for none.
  std::u16string ShownReticle()
  {
    std::u16string shown;
    // Names are joined, not returned at the first match, so two reticles shown at once give a
    // string that equals no expected name.
    for (const char16_t* name : kReticles)
      if (Find(name)->mIsVisible)
        shown += name;
    return shown;
  }

  ZOUIScreen* mHUD = nullptr;
  ZUPlatformWindow* mWindow = nullptr;
  float mSavedDelta = 0.0f;
};

TEST_F(ReticleTest, TheReticleFollowsFactionAndExactShipClass)
{
  struct Case
  {
    const char* name;
    ZOClass* shipClass;
    bool bomber;
    int32 faction;
    const char16_t* expected;
  };
  // The last three rows fly other ship classes that must not fall back to the plain fighter's
  // reticle. The bomber row has the fighter's class and differs only by its flag.
  const Case cases[] = {
      {"Arv flagship", SkirmishFlagShip::sClass, false, 1, u"ArvReticle"},
      {"Ket flagship", SkirmishFlagShip::sClass, false, 2, u"KetReticle"},
      {"Arv frigate", SkirmishMissileFrigate::sClass, false, 1, u"ArvMissileReticle"},
      {"Ket frigate", SkirmishMissileFrigate::sClass, false, 2, u"KetMissileReticle"},
      {"Arv fighter", SkirmishShip::sClass, false, 1, u"ArvShipReticle"},
      {"Ket fighter", SkirmishShip::sClass, false, 2, u"KetShipReticle"},
      {"bomber", SkirmishShip::sClass, true, 1, u""},
      {"support ship", SkirmishSupportShip::sClass, false, 1, u""},
      {"escape pod", EscapePod::sClass, false, 2, u""},
      {"rammer", SkirmishRammer::sClass, false, 1, u""},
  };
  // A plain fighter shows its reticle only under mouse control, so the mouse must be on for the
  // fighter rows to expect one.
  mBrain->mIsMouseBeingUsedForInput = 1;
  mWindow->SetMousePosition(400, 300);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mAvatar->mFaction = c.faction;
    // A reticle left over from another ship is simulated here: the update must hide it as well as
    // show the right one. The arrow is shown again because an earlier case may have hidden it.
    Find(u"ArvReticle")->mIsVisible = 1;
    Find(u"EscapePodDirectionArrow")->mIsVisible = 1;
    Fly(c.shipClass, c.bomber);
    mBrain->UpdateReticle();
    EXPECT_EQ(ShownReticle(), std::u16string(c.expected));
    // Whenever a reticle shows, the escape pod's markers do not.
    if (*c.expected)
    {
      EXPECT_FALSE(Find(u"EscapePodDirectionArrow")->mIsVisible);
    }
  }
}

TEST_F(ReticleTest, AFighterShowsItsReticleOnlyWhileTheMouseSteers)
{
  Fly(SkirmishShip::sClass);
  mBrain->mIsMouseBeingUsedForInput = 0;
  mBrain->UpdateReticle();
  EXPECT_EQ(ShownReticle(), u"");

  mBrain->mIsMouseBeingUsedForInput = 1;
  // The reticle is centred on the mouse: half of 40 is 20, so (100, 150) puts its left at 80 and
  // its top at 130.
  mWindow->SetMousePosition(100, 150);
  mBrain->UpdateReticle();
  EXPECT_EQ(ShownReticle(), u"ArvShipReticle");
  const ZCRect& r = Find(u"ArvShipReticle")->mBounds;
  EXPECT_FLOAT_EQ(r.GetLeft(), 80.0f);
  EXPECT_FLOAT_EQ(r.GetTop(), 130.0f);
  EXPECT_FLOAT_EQ(r.GetWidth(), 40.0f);
}

TEST_F(ReticleTest, AFlagshipsAimInputMovesTheReticleUntilTheScreenEdge)
{
  struct Case
  {
    const char* name;
    float slowMo;
    int32 frames;
    float expectedLeft;
  };
  // 100 pixels per second for 0.1 s frames: 10 a frame, 5 at half speed; the right edge stops
  // the 40-pixel reticle at 760.
  const Case cases[] = {
      {"one frame", 1.0f, 1, 390.0f},
      {"half speed", 0.5f, 1, 385.0f},
      {"into the edge", 1.0f, 100, 760.0f},
  };
  gFrameDeltaTime = 0.1f;
  mBrain->mIsMouseBeingUsedForInput = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The element outlives each case, so its position is reset. Otherwise the second case would
    // start from 390 and not 380.
    Find(u"ArvReticle")->SetBounds(ZCRect(380.0f, 280.0f, 420.0f, 320.0f));
    SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(Fly(SkirmishFlagShip::sClass));
    flagship->mReticleMovementSpeedMultiplier = 100.0f;
    flagship->mSlowMoPowerUpMultiplier = c.slowMo;
    flagship->mReticleInputDirection = ZCVector2(1.0f, 0.0f);
    // Unclamped, 100 frames of 10 pixels would carry the left edge from 380 to 1380.
    for (int32 i = 0; i < c.frames; ++i)
      mBrain->UpdateReticle();
    const ZCRect& r = Find(u"ArvReticle")->mBounds;
    // Positions build up over many float additions, so the comparison allows a small error.
    EXPECT_NEAR(r.GetLeft(), c.expectedLeft, 1e-3f);
    EXPECT_NEAR(r.GetWidth(), 40.0f, 1e-3f);
    // The flagship gets the centre of the clamped reticle, not its corner: a left edge of 390
    // gives 410, and 760 gives 780.
    EXPECT_NEAR(flagship->mReticleLocation.mX, c.expectedLeft + 20.0f, 1e-3f);
    EXPECT_NEAR(flagship->mReticleLocation.mY, 300.0f, 1e-3f);
    EXPECT_TRUE(Find(u"ArvReticle")->mIsVisible);
  }
}

TEST_F(ReticleTest, AReticlePastAnEdgeIsPulledBackWhole)
{
  struct Case
  {
    const char* name;
    ZCRect start;
    ZCRect expected;
  };
  // A reticle is moved, never resized. In the bottom right row it reaches 30 past both 800 and
  // 600, so it shifts by 30 each way, from (790, 590) to (760, 560). The widest one is 1000
  // across: the left rule puts it at 0 to 1000, then the right rule moves it to -200 to 800.
  const Case cases[] = {
      {"10 past the left", ZCRect(-10.0f, 100.0f, 30.0f, 140.0f), ZCRect(0.0f, 100.0f, 40.0f, 140.0f)},
      {"past the top", ZCRect(100.0f, -5.0f, 140.0f, 35.0f), ZCRect(100.0f, 0.0f, 140.0f, 40.0f)},
      {"past the bottom right", ZCRect(790.0f, 590.0f, 830.0f, 630.0f), ZCRect(760.0f, 560.0f, 800.0f, 600.0f)},
      // Wider than the screen: the right edge is applied last and wins.
      {"wider than the screen", ZCRect(-100.0f, 0.0f, 900.0f, 40.0f), ZCRect(-200.0f, 0.0f, 800.0f, 40.0f)},
  };
  mBrain->mIsMouseBeingUsedForInput = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Fly(SkirmishFlagShip::sClass);
    Find(u"ArvReticle")->SetBounds(c.start);
    mBrain->UpdateReticle();
    const ZCRect& r = Find(u"ArvReticle")->mBounds;
    EXPECT_FLOAT_EQ(r.GetLeft(), c.expected.GetLeft());
    EXPECT_FLOAT_EQ(r.GetTop(), c.expected.GetTop());
    EXPECT_FLOAT_EQ(r.GetRight(), c.expected.GetRight());
    EXPECT_FLOAT_EQ(r.GetBottom(), c.expected.GetBottom());
  }
}

TEST_F(ReticleTest, TheReticleHidesWhileDyingOrWhileTheMapIsOpen)
{
  struct Case
  {
    const char* name;
    bool dying;
    bool mapOpen;
    bool shown;
  };
  // One flagship goes through the rows in order. The last row follows a hidden one, so it checks
  // that the reticle comes back once the map closes.
  const Case cases[] = {
      {"flying", false, false, true},
      {"dying", true, false, false},
      {"map open", false, true, false},
      {"map closed again", false, false, true},
  };
  SkirmishShip* flagship = Fly(SkirmishFlagShip::sClass);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    flagship->mIsInDeathSequence = c.dying ? 1 : 0;
    mBrain->mUniverseMap.mIsEnabled = c.mapOpen ? 1 : 0;
    mBrain->UpdateReticle();
    EXPECT_EQ(Find(u"ArvReticle")->mIsVisible != 0, c.shown);
  }
}

class ReticleWithoutDistanceTest : public ReticleTest
{
protected:
  // The name is turned into a string so that the text is compared, not the pointers.
  bool AddsPodMarker(const char16_t* inName) override { return std::u16string(inName) != u"DistanceToSafeZone"; }
};

// With one of the pod's markers absent, the update still hides a reticle that was showing, but
// does not write the flagship's aim location.
TEST_F(ReticleWithoutDistanceTest, NoReticleShows)
{
  SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(Fly(SkirmishFlagShip::sClass));
  // These values are far from the reticle's centre at (400, 300), so any write to the location
  // would show.
  flagship->mReticleLocation = ZCVector2(1.0f, 2.0f);
  ASSERT_EQ(Find(u"DistanceToSafeZone"), nullptr);
  Find(u"ArvReticle")->mIsVisible = 1;
  mBrain->UpdateReticle();
  EXPECT_EQ(ShownReticle(), u"");
  EXPECT_FLOAT_EQ(flagship->mReticleLocation.mX, 1.0f);
}
}  // namespace

namespace
{
TEST_F(ReticleTest, TheMouseIsConfinedToWhereTheReticleStaysWhole)
{
  struct Case
  {
    const char* name;
    ZOClass* shipClass;
    bool bomber;
    int32 faction;
    float reticleSize;
  };
  // The reticle's size decides the shrink; a ship without a reticle keeps the whole HUD.
  const Case cases[] = {
      {"Arv fighter", SkirmishShip::sClass, false, 1, 40.0f},
      {"Ket flagship", SkirmishFlagShip::sClass, false, 2, 60.0f},
      {"Arv frigate", SkirmishMissileFrigate::sClass, false, 1, 20.0f},
      {"bomber", SkirmishShip::sClass, true, 1, 0.0f},
      {"support ship", SkirmishSupportShip::sClass, false, 2, 0.0f},
  };
  // SetUp gives the screen only a width and a height, so this test sets its bounds as well.
  mHUD->mBounds = ZCRect(0.0f, 0.0f, kReticleHUDWidth, kReticleHUDHeight);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mAvatar->mFaction = c.faction;
    // All six reticles get the row's size, so a row need not name the one its ship uses.
    for (const char16_t* name : kReticles)
      Find(name)->SetBounds(ZCRect(0.0f, 0.0f, c.reticleSize, c.reticleSize));
    // A rectangle that matches no expected result, so a case where the confinement is not
    // rewritten fails, including the ships without a reticle.
    mHUD->mMouseConfineRect = ZCRect(1.0f, 1.0f, 2.0f, 2.0f);
    Fly(c.shipClass, c.bomber);
    // A new ship confines the mouse for its own reticle.
    mBrain->OnMainEntityChanged();
    // The mouse sits at the reticle's centre, so it must keep half a reticle from each edge. A
    // size of 40 allows 20 to 780 across and 20 to 580 down, and a size of 0 allows the whole 800
    // by 600.
    const float half = c.reticleSize * 0.5f;
    const ZCRect& r = mHUD->mMouseConfineRect;
    EXPECT_FLOAT_EQ(r.GetLeft(), half);
    EXPECT_FLOAT_EQ(r.GetTop(), half);
    EXPECT_FLOAT_EQ(r.GetRight(), kReticleHUDWidth - half);
    EXPECT_FLOAT_EQ(r.GetBottom(), kReticleHUDHeight - half);
  }
}
}  // namespace
