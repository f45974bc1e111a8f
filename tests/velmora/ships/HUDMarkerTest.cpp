// The ship markers on the pilot's HUD: an ordinary ship hides the escape pod's five markers only
// when all five exist, a flagship touches none, and a pod points to an off-screen safe zone with
// an arrow and a distance kept inside the safe area (0.31 W each side, 0.13 H top, 0.2 H bottom).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/render/CameraView.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
constexpr float kMarkerHUDWidth = 1000.0f;
constexpr float kMarkerHUDHeight = 500.0f;

const char16_t* const kMarkerNames[] = {u"ArvReticle",         u"KetReticle",      u"EscapePodDirectionArrow",
                                        u"DistanceToSafeZone", u"ZOUIElement_252", u"ZOUIElement_286"};

class HUDMarkerTest : public ZTPilotTest
{
protected:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_FALSE(mView->mCameraViews.IsEmpty());
    // An identity projection: world (x, y) maps to ((x + 1) W / 2, (1 - y) H / 2).
    ZUCameraView& camera = mView->mCameraViews[0];
    camera.mViewProjection.SetIdentity();
    camera.mViewportRect = ZCRect(0.0f, 0.0f, kMarkerHUDWidth, kMarkerHUDHeight);
    NewHUD();
  }

  // A fresh, empty HUD on the main window in place of the last one.
  void NewHUD()
  {
    if (mHUD)
      mHUD->mRenderView = nullptr;
    mElements.clear();
    mHUD = MakeScreenTemplate();
    mHUD->mWidth = kMarkerHUDWidth;
    mHUD->mHeight = kMarkerHUDHeight;
    mHUD->mRenderView = mView;
  }

  void TearDown() override
  {
    if (mHUD)
      mHUD->mRenderView = nullptr;
    ZTPilotTest::TearDown();
  }

  // Every marker but inLeftOut, visible, 40 x 20 at the origin.
  void AddMarkers(const char16_t* inLeftOut = nullptr)
  {
    for (const char16_t* name : kMarkerNames)
    {
      if (inLeftOut && std::u16string(name) == inLeftOut)
        continue;
      ZOUIElement* element =
          static_cast<ZOUIElement*>(ZFCreateObject(ZOUIElement::sClass, ZUID(name, 1), mHUD, nullptr, nullptr, 0));
      element->mIsVisible = 1;
      element->SetBounds(ZCRect(0.0f, 0.0f, 40.0f, 20.0f));
      mElements[name] = element;
    }
  }

  bool Shown(const char16_t* inName) { return mElements.count(inName) && mElements[inName]->mIsVisible != 0; }

  EscapePod* MakePod(const ZCVector3& inVectorToSafeZone)
  {
    EscapePod* pod = static_cast<EscapePod*>(MakeShip(EscapePod::sClass));
    pod->mVectorToSafeZone = inVectorToSafeZone;
    return pod;
  }

  ZOUIScreen* mHUD = nullptr;
  std::map<std::u16string, ZOUIElement*> mElements;
};

TEST_F(HUDMarkerTest, AnOrdinaryShipHidesThePodMarkersOnlyWhenAllFiveExist)
{
  struct Case
  {
    const char* name;
    const char16_t* leftOut;
    bool hidden;
  };
  const Case cases[] = {
      {"all present", nullptr, true},
      // The pod's own panel is no part of the five.
      {"no pod panel", u"ZOUIElement_286", true},
      {"no label", u"ZOUIElement_252", false},
      {"no distance", u"DistanceToSafeZone", false},
      {"no Ket reticle", u"KetReticle", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    NewHUD();
    AddMarkers(c.leftOut);
    mShip->UpdateHudMarkers(mHUD, mBrain);
    for (const char16_t* name : {u"ArvReticle", u"KetReticle", u"EscapePodDirectionArrow", u"DistanceToSafeZone",
                                 u"ZOUIElement_252"})
    {
      if (mElements.count(name))
      {
        EXPECT_EQ(Shown(name), !c.hidden);
      }
    }
    if (mElements.count(u"ZOUIElement_286"))
    {
      EXPECT_TRUE(Shown(u"ZOUIElement_286"));
    }
  }
}

TEST_F(HUDMarkerTest, AFlagshipLeavesEveryMarkerAlone)
{
  AddMarkers();
  SkirmishShip* flagship = MakeShip(SkirmishFlagShip::sClass);
  flagship->UpdateHudMarkers(mHUD, mBrain);
  for (const char16_t* name : kMarkerNames)
    EXPECT_TRUE(Shown(name));
}

TEST_F(HUDMarkerTest, APodPointsToAnOffScreenSafeZone)
{
  struct Case
  {
    const char* name;
    ZCVector3 toSafeZone;
    bool shown;
    ZCVector2 arrowCentre;
    float arrowDegrees;
  };
  // Arrow 40 x 20: its centre keeps within x 330..670 and y 75..390.
  const Case cases[] = {
      {"straight ahead", ZCVector3(0.0f, 0.0f, 5.0f), false, {}, 0.0f},
      {"no safe zone known", ZCVector3(0.0f, 0.0f, 0.0f), false, {}, 0.0f},
      // Exactly on the right edge is still on the screen.
      {"on the right edge", ZCVector3(1.0f, 0.0f, 0.0f), false, {}, 0.0f},
      {"far right", ZCVector3(3.0f, 0.0f, 0.0f), true, ZCVector2(670.0f, 250.0f), 90.0f},
      {"far below", ZCVector3(0.0f, -3.0f, 0.0f), true, ZCVector2(500.0f, 390.0f), 180.0f},
      {"up and left", ZCVector3(-3.0f, 3.0f, 0.0f), true, ZCVector2(330.0f, 75.0f),
       std::atan2(-1000.0f - 330.0f, 75.0f + 500.0f) * 57.29578f},
  };
  AddMarkers();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (auto& entry : mElements)
      entry.second->mIsVisible = 1;
    EscapePod* pod = MakePod(c.toSafeZone);
    pod->UpdateHudMarkers(mHUD, mBrain);
    EXPECT_FALSE(Shown(u"ArvReticle"));
    EXPECT_FALSE(Shown(u"KetReticle"));
    EXPECT_FALSE(Shown(u"ZOUIElement_286"));
    EXPECT_EQ(Shown(u"EscapePodDirectionArrow"), c.shown);
    EXPECT_EQ(Shown(u"DistanceToSafeZone"), c.shown);
    EXPECT_EQ(Shown(u"ZOUIElement_252"), c.shown);
    if (!c.shown)
      continue;
    ZOUIElement* arrow = mElements[u"EscapePodDirectionArrow"];
    const ZCVector2 centre = ZFRectCenter(arrow->mBounds);
    EXPECT_NEAR(centre.mX, c.arrowCentre.mX, 1e-3f);
    EXPECT_NEAR(centre.mY, c.arrowCentre.mY, 1e-3f);
    EXPECT_NEAR(arrow->mBounds.GetWidth(), 40.0f, 1e-3f);
    EXPECT_NEAR(arrow->mRotationDegrees, c.arrowDegrees, 1e-2f);
    // The distance does not turn; the label sits centred on it at its own size.
    ZOUIElement* distance = mElements[u"DistanceToSafeZone"];
    EXPECT_EQ(distance->mRotationDegrees, 0.0f);
    const ZCVector2 labelCentre = ZFRectCenter(mElements[u"ZOUIElement_252"]->mBounds);
    EXPECT_NEAR(labelCentre.mX, ZFRectCenter(distance->mBounds).mX, 1e-3f);
    EXPECT_NEAR(labelCentre.mY, ZFRectCenter(distance->mBounds).mY, 1e-3f);
    EXPECT_NEAR(mElements[u"ZOUIElement_252"]->mBounds.GetHeight(), 20.0f, 1e-3f);
  }
}

TEST_F(HUDMarkerTest, WithTheUniverseMapOpenThePodHidesOnlyTheLabel)
{
  AddMarkers();
  mBrain->mUniverseMap.mIsEnabled = 1;
  MakePod(ZCVector3(3.0f, 0.0f, 0.0f))->UpdateHudMarkers(mHUD, mBrain);
  EXPECT_TRUE(Shown(u"EscapePodDirectionArrow"));
  EXPECT_TRUE(Shown(u"DistanceToSafeZone"));
  EXPECT_FALSE(Shown(u"ZOUIElement_252"));
}

TEST_F(HUDMarkerTest, APodNeedsItsOwnFiveMarkers)
{
  struct Case
  {
    const char* name;
    const char16_t* leftOut;
    bool acts;
  };
  const Case cases[] = {
      {"no pod panel", u"ZOUIElement_286", false},
      {"no arrow", u"EscapePodDirectionArrow", false},
      {"no label", u"ZOUIElement_252", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    NewHUD();
    AddMarkers(c.leftOut);
    MakePod(ZCVector3(3.0f, 0.0f, 0.0f))->UpdateHudMarkers(mHUD, mBrain);
    EXPECT_EQ(Shown(u"ArvReticle"), !c.acts);
    EXPECT_EQ(Shown(u"DistanceToSafeZone"), true);
    if (c.acts)
    {
      EXPECT_NEAR(ZFRectCenter(mElements[u"DistanceToSafeZone"]->mBounds).mX, 670.0f, 1e-3f);
    }
  }
}

TEST_F(HUDMarkerTest, PlacingAMarkerMovesRightBottomLeftTopInThatOrder)
{
  struct Case
  {
    const char* name;
    ZCRect size;
    ZCVector2 point;
    ZCRect expected;
  };
  const Case cases[] = {
      {"inside stays", ZCRect(0, 0, 40, 20), ZCVector2(500, 250), ZCRect(480, 240, 520, 260)},
      {"past the right", ZCRect(0, 0, 40, 20), ZCVector2(900, 250), ZCRect(650, 240, 690, 260)},
      {"past the bottom", ZCRect(0, 0, 40, 20), ZCVector2(500, 499), ZCRect(480, 380, 520, 400)},
      // Wider than the safe area: moved left for the right edge, then right for the left edge.
      {"wider than the area", ZCRect(0, 0, 500, 20), ZCVector2(500, 250), ZCRect(310, 240, 810, 260)},
      // Taller than the area: the top edge wins.
      {"taller than the area", ZCRect(0, 0, 40, 400), ZCVector2(500, 250), ZCRect(480, 65, 520, 465)},
  };
  AddMarkers();
  ZOUIElement* element = mElements[u"DistanceToSafeZone"];
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    element->mIsVisible = 0;
    element->mRotationDegrees = 12.0f;
    element->SetBounds(c.size);
    SkirmishShip::PlaceMarkerInSafeArea(element, c.point, mHUD, false);
    EXPECT_TRUE(element->mIsVisible);
    EXPECT_EQ(element->mRotationDegrees, 12.0f);
    EXPECT_NEAR(element->mBounds.GetLeft(), c.expected.GetLeft(), 1e-3f);
    EXPECT_NEAR(element->mBounds.GetTop(), c.expected.GetTop(), 1e-3f);
    EXPECT_NEAR(element->mBounds.GetRight(), c.expected.GetRight(), 1e-3f);
    EXPECT_NEAR(element->mBounds.GetBottom(), c.expected.GetBottom(), 1e-3f);
  }
}
}  // namespace
