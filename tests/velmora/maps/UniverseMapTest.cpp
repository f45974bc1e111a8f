// The universe map: which camera it flies to, the flight and its ends (zero switch times
// included), the map action with and without waiting for full transitions, the icons' fade, the
// quadrant's lists, the ping, and the drawer's crosshair, icons and captions read back from the
// 2D batch over the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/Textures.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/maps/UniverseMap.h"
#include "velmora/rules/Skirmhole.h"

namespace
{
class UniverseMapTest : public ZTPilotTest
{
protected:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    Boxes().clear();
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
      Boxes().push_back(inText);
      return 0;
    });
    mSavedTotal = gTotalTime;
    mSavedDelta = gFrameDeltaTime;
    gTotalTime = 50.0f;
    gFrameDeltaTime = 0.25f;
    mMap = &mBrain->mUniverseMap;
    mMap->mOwner = mBrain;
    mMap->mSwitchTimeTo = 1.0f;
    mMap->mSwitchTimeFrom = 0.5f;
    mMap->mMinMapDisplayTime = 2.0f;
    mMap->mUIBlendStartPercent = 0.0f;
    mBrain->mMiniMap.mIsEnabled = 1;
    if (!mBrain->mCameraView && !mView->mCameraViews.IsEmpty())
      mBrain->mCameraView = &mView->mCameraViews[0];
    mDrawer = static_cast<ZOUIUniverseMapDrawer*>(ZFCreateObject(
        ZOUIUniverseMapDrawer::sClass, ZUID(u"UniverseMapDrawer", 1), mBrain->mHUDScreen, nullptr, nullptr, 0));
    mDrawer->mStereoscopicDepth = 0.75f;
    mDrawer->mCrosshairStereoscopicDepth = 0.25f;
    mSkirmish->mTheArvenianPingSound = mSounds.MakeSound();
    mSkirmish->mTheKethrinPingSound = mSounds.MakeSound();
  }

  void TearDown() override
  {
    // The ping goes back to the recording driver before the driver goes.
    if (mMap)
      mMap->~SkirmishUniverseMapFullScreen();
    gTotalTime = mSavedTotal;
    gFrameDeltaTime = mSavedDelta;
    ZFSetMessageBoxResponder(nullptr);
    ZTPilotTest::TearDown();
  }

  static std::vector<std::u16string>& Boxes()
  {
    static std::vector<std::u16string> sBoxes;
    return sBoxes;
  }

  // A quadrant over the box of half size inHalf about inCentre.
  SkirmishUniverseMapQuadrant* MakeQuadrant(const ZCVector3& inCentre, float inHalf)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(SkirmishUniverseMapQuadrant::sClass, inCentre, ZCEulerRot(0, 0, 0),
                                              nullptr, nullptr);
    ZOVisibleDonk* box = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), entity);
    box->mLocalBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
    entity->AddVisibleDonk(box);
    entity->mMainDonk = box;
    entity->UpdateTransforms();
    return static_cast<SkirmishUniverseMapQuadrant*>(entity);
  }

  SkirmishUniverseMapCamera* MakeCamera(const ZCVector3& inLocation, const ZCEulerRot& inRotation = ZCEulerRot(-16384, 0, 0))
  {
    return static_cast<SkirmishUniverseMapCamera*>(
        mUniverse->SpawnEntity(SkirmishUniverseMapCamera::sClass, inLocation, inRotation, nullptr, nullptr));
  }

  // One quadrant of half size 100 about the origin with its camera 400 above; the map is opened.
  SkirmishUniverseMapCamera* OpenOverhead()
  {
    SkirmishUniverseMapQuadrant* quadrant = MakeQuadrant(ZCVector3(0.0f, 0.0f, 0.0f), 500.0f);
    SkirmishUniverseMapCamera* camera = MakeCamera(ZCVector3(0.0f, 0.0f, 400.0f));
    quadrant->Tick();
    mBrain->mLookLocation = ZCVector3(0.0f, 0.0f, 60.0f);
    mBrain->mLookRotation = ZCEulerRot(-16384, 0, 0);
    EXPECT_TRUE(mMap->Open());
    return camera;
  }

  ZTRecordingSource* Ping() { return static_cast<ZTRecordingSource*>(mMap->mThePingAudioSource); }

  ZTPlayedSounds mSounds;
  SkirmishUniverseMapFullScreen* mMap = nullptr;
  ZOUIUniverseMapDrawer* mDrawer = nullptr;
  float mSavedTotal = 0.0f;
  float mSavedDelta = 0.0f;
};

// The nearest camera over every quadrant that holds the ship wins (the first of equals); a camera
// outside its quadrant does not count; no camera at all warns by message box.
TEST_F(UniverseMapTest, OpenFliesToTheNearestCameraOfEveryQuadrantHoldingTheShip)
{
  SkirmishUniverseMapQuadrant* west = MakeQuadrant(ZCVector3(-50.0f, 0.0f, 0.0f), 100.0f);
  SkirmishUniverseMapQuadrant* east = MakeQuadrant(ZCVector3(50.0f, 0.0f, 0.0f), 100.0f);
  SkirmishUniverseMapQuadrant* far = MakeQuadrant(ZCVector3(1000.0f, 0.0f, 0.0f), 100.0f);
  SkirmishUniverseMapCamera* westCam = MakeCamera(ZCVector3(-40.0f, 0.0f, 30.0f));
  SkirmishUniverseMapCamera* eastCam = MakeCamera(ZCVector3(40.0f, 0.0f, 30.0f));
  SkirmishUniverseMapCamera* farCam = MakeCamera(ZCVector3(1000.0f, 0.0f, 1.0f));
  west->Tick();
  east->Tick();
  far->Tick();
  ASSERT_EQ(west->mCameras.GetLength(), 2);  // both -40 and 40 lie in -150..50
  EXPECT_EQ(far->mCameras.GetLength(), 1);

  struct Case
  {
    const char* name;
    ZCVector3 ship;
    SkirmishUniverseMapCamera* camera;
    SkirmishUniverseMapQuadrant* quadrant;
  };
  const Case cases[] = {
      {"nearer the east camera: found through the west quadrant first", ZCVector3(30.0f, 0.0f, 0.0f), eastCam, west},
      {"at the centre: equal, the first met wins", ZCVector3(0.0f, 0.0f, 0.0f), westCam, west},
      {"only in the east quadrant", ZCVector3(120.0f, 0.0f, 0.0f), eastCam, east},
      {"on the far quadrant's face (bounds included)", ZCVector3(900.0f, 0.0f, 0.0f), farCam, far},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mShip->mLocation = c.ship;
    mMap->mIsEnabled = 0;
    ASSERT_TRUE(mMap->Open());
    EXPECT_EQ(mMap->mDestinationCamera, c.camera);
    EXPECT_EQ(mMap->mCurrentQuadrant, c.quadrant);
    EXPECT_TRUE(mMap->IsEnabled());
    EXPECT_EQ(mDrawer->mOwnerUniverseMap, mMap);
    EXPECT_EQ(mBrain->mMiniMap.mIsEnabled, 0);
    EXPECT_EQ(mBrain->mHUDScreen->mDrawVGBeforeUI, 1);
    mMap->Close();
  }

  mShip->mLocation = ZCVector3(500.0f, 0.0f, 0.0f);
  EXPECT_FALSE(mMap->Open());
  EXPECT_FALSE(mMap->IsEnabled());
  EXPECT_EQ(mBrain->mHUDScreen->mDrawVGBeforeUI, 0) << "the HUD is not left in the map's drawing order";
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], u"UniverseMap: You are not in a quadrant OR you did not create a camera in it.");
}

// No HUD to hold the drawer, or no ship: the map stays closed.
TEST_F(UniverseMapTest, OpenNeedsTheDrawerAndAShip)
{
  SkirmishUniverseMapQuadrant* quadrant = MakeQuadrant(ZCVector3(0.0f, 0.0f, 0.0f), 100.0f);
  MakeCamera(ZCVector3(0.0f, 0.0f, 50.0f));
  quadrant->Tick();

  ZOUIScreen* hud = mBrain->mHUDScreen;
  mBrain->mHUDScreen = nullptr;
  EXPECT_FALSE(mMap->Open());
  EXPECT_FALSE(mMap->IsEnabled());
  EXPECT_EQ(mBrain->mMiniMap.mIsEnabled, 1);
  mBrain->mHUDScreen = hud;

  mAvatar->mMainEntity = nullptr;
  EXPECT_FALSE(mMap->Open());
  EXPECT_FALSE(mMap->IsEnabled());
  EXPECT_TRUE(Boxes().empty());
}

// The flight in takes mSwitchTimeTo, moves the look toward the camera by the flight's value and
// snaps to it past 1, when the display time starts; the flight back closes the map below 0.
TEST_F(UniverseMapTest, TheFlightInSnapsToTheCameraAndTheFlightBackCloses)
{
  SkirmishUniverseMapCamera* camera = OpenOverhead();
  camera->mRotation = ZCEulerRot(-16384, 8192, 0);
  mMap->TickTransition();
  EXPECT_FLOAT_EQ(mMap->mTransitionInterp, 0.25f);
  EXPECT_FLOAT_EQ(mBrain->mLookLocation.mZ, 60.0f + (400.0f - 60.0f) * 0.25f);
  EXPECT_EQ(mBrain->mLookRotation.mYaw, 2048);
  for (int32 i = 0; i < 3; ++i)
    mMap->TickTransition();
  EXPECT_FLOAT_EQ(mMap->mTransitionInterp, 1.0f);
  EXPECT_EQ(mBrain->mLookLocation, camera->mLocation);
  EXPECT_EQ(mBrain->mLookRotation.mYaw, 8192);
  EXPECT_FLOAT_EQ(mMap->mMapDisplayStartTime, 50.0f);
  gTotalTime = 51.0f;
  mMap->TickTransition();
  EXPECT_FLOAT_EQ(mMap->mMapDisplayStartTime, 50.0f) << "set once, on arrival";

  mMap->SetShouldExit();
  mMap->TickTransition();
  EXPECT_FLOAT_EQ(mMap->mTransitionInterp, 0.5f);
  EXPECT_TRUE(mMap->IsEnabled());
  mMap->TickTransition();
  mMap->TickTransition();
  EXPECT_FALSE(mMap->IsEnabled());
  EXPECT_FLOAT_EQ(mMap->mTransitionInterp, 0.0f);
  EXPECT_EQ(mDrawer->mOwnerUniverseMap, nullptr);
  EXPECT_EQ(mBrain->mMiniMap.mIsEnabled, 1);
  EXPECT_EQ(mBrain->mHUDScreen->mDrawVGBeforeUI, 0);
}

// A switch time of zero would divide by zero (0 / 0 while paused): the flight completes at once.
TEST_F(UniverseMapTest, ZeroSwitchTimesCompleteTheFlightAtOnce)
{
  struct Case
  {
    const char* name;
    float frameTime;
    bool exiting;
  };
  const Case cases[] = {
      {"in", 0.25f, false}, {"in while paused", 0.0f, false}, {"back", 0.25f, true}, {"back while paused", 0.0f, true}};
  SkirmishUniverseMapCamera* camera = OpenOverhead();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mMap->mIsEnabled = 0;
    ASSERT_TRUE(mMap->Open());
    mMap->mSwitchTimeTo = 0.0f;
    mMap->mSwitchTimeFrom = 0.0f;
    mMap->mTransitionInterp = c.exiting ? 1.0f : 0.0f;
    mMap->mShouldBeExiting = c.exiting ? 1 : 0;
    gFrameDeltaTime = c.frameTime;
    mMap->TickTransition();
    if (c.exiting)
    {
      EXPECT_FALSE(mMap->IsEnabled());
      EXPECT_FLOAT_EQ(mMap->mTransitionInterp, 0.0f);
    }
    else
    {
      EXPECT_TRUE(mMap->IsEnabled());
      EXPECT_FLOAT_EQ(mMap->mTransitionInterp, 1.0f);
      EXPECT_EQ(mBrain->mLookLocation, camera->mLocation);
    }
  }
}

// The map action while the map is up or flying, with and without waiting for full transitions.
TEST_F(UniverseMapTest, TheMapActionHonoursTheWaitForFullTransitions)
{
  OpenOverhead();
  struct Case
  {
    const char* name;
    bool wait;
    float interp;
    bool exiting;
    float since;  // seconds since the display started
    bool acts;
    bool exitingAfter;
  };
  const Case cases[] = {
      {"waiting: during the flight in", true, 0.5f, false, 5.0f, false, false},
      {"waiting: up, before the least display time", true, 1.0f, false, 1.5f, false, false},
      {"waiting: up, the least time passed", true, 1.0f, false, 2.0f, true, true},
      {"waiting: flying back", true, 0.5f, true, 5.0f, false, true},
      {"not waiting: during the flight in", false, 0.5f, false, 0.0f, true, true},
      {"not waiting: flying back turns back to the map", false, 0.5f, true, 0.0f, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mBrain->mWaitForFullTransition = c.wait ? 1 : 0;
    mMap->mIsEnabled = 1;
    mMap->mTransitionInterp = c.interp;
    mMap->mShouldBeExiting = c.exiting ? 1 : 0;
    mMap->mMapDisplayStartTime = gTotalTime - c.since;
    EXPECT_EQ(mMap->Toggle(false), c.acts);
    EXPECT_EQ(mMap->mShouldBeExiting != 0, c.exitingAfter);
    EXPECT_TRUE(mMap->IsEnabled());
  }
  mBrain->mWaitForFullTransition = 0;
  mMap->mShouldBeExiting = 0;
  EXPECT_TRUE(mMap->Toggle(true));
  EXPECT_FALSE(mMap->IsEnabled()) << "closed at once";
}

// Icons fade in from mUIBlendStartPercent; a start of 1 or more shows them only on arrival.
TEST_F(UniverseMapTest, IconsFadeInFromTheBlendStart)
{
  struct Case
  {
    float start;
    float interp;
    float alpha;
  };
  const Case cases[] = {{0.5f, 0.25f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, 0.75f, 0.5f}, {0.5f, 1.0f, 1.0f},
                        {0.0f, 0.3f, 0.3f},  {1.0f, 0.99f, 0.0f}, {1.0f, 1.0f, 1.0f}, {1.5f, 1.0f, 1.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", at " << c.interp);
    mMap->mUIBlendStartPercent = c.start;
    mMap->mTransitionInterp = c.interp;
    EXPECT_FLOAT_EQ(mMap->GetIconAlpha(), c.alpha);
  }
}

// The quadrant lists live visible pickups, the logic's volumes and the avatars' live ships each
// tick; a ship destroyed since then is skipped when icons are built.
TEST_F(UniverseMapTest, TheQuadrantListsWhatTheMapShowsAndDestroyedEntitiesAreSkipped)
{
  SkirmishUniverseMapCamera* camera = OpenOverhead();
  (void)camera;
  SkirmishShip* other = MakeShip(nullptr, ZCVector3(20.0f, 0.0f, 0.0f));
  SkirmishAvatar* otherAvatar =
      ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"OtherAvatar", 2), mSpawnSector->GetAbsoluteContainer());
  otherAvatar->mMainEntity = other;
  other->mAvatar = otherAvatar;
  mUniverse->mAvatars.Append(otherAvatar);
  ZEEntity* shown = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(5.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                           nullptr, nullptr);
  ZEEntity* hidden = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(6.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
  hidden->mInvisible = 1;
  mUniverse->mPickups.Append(shown);
  mUniverse->mPickups.Append(hidden);
  ZEEntity* volume = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(7.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
  mSkirmish->mCaptureVolumesInLevel.Append(volume);

  SkirmishUniverseMapQuadrant* quadrant = mMap->mCurrentQuadrant;
  quadrant->Tick();
  std::vector<ZEEntity*> listed(quadrant->mCachedEntities.begin(), quadrant->mCachedEntities.end());
  EXPECT_EQ(listed, (std::vector<ZEEntity*>{shown, volume, mShip, other}));

  // Icons: the ships give theirs (a texture each); the destroyed one gives none.
  ZOTexture* icon = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  mShip->mUniverseMapTexture = icon;
  mShip->mUniverseMapHalfWidth = 4.0f;
  mShip->mUniverseMapHalfHeight = 4.0f;
  other->mUniverseMapTexture = icon;
  mMap->mTransitionInterp = 1.0f;
  ZCUniverseMapDrawState state;
  mMap->BuildDrawState(state);
  EXPECT_EQ(state.mIcons.GetLength(), 2);
  other->SetFlags(EOF_IsDestroyed);
  ZCUniverseMapDrawState after;
  mMap->BuildDrawState(after);
  EXPECT_EQ(after.mIcons.GetLength(), 1);
  other->ClearFlags(EOF_IsDestroyed);
}

// The ping loops in the player's faction, follows the flight's value, stops on close and is
// replaced (the old one released) when the player changed sides.
TEST_F(UniverseMapTest, ThePingFollowsTheFlightAndTheFaction)
{
  OpenOverhead();
  ASSERT_NE(Ping(), nullptr);
  EXPECT_EQ(static_cast<ZOObject*>(Ping()->mSound), mSkirmish->mTheArvenianPingSound);
  EXPECT_EQ(Ping()->mState, EASS_Playing);
  mMap->TickTransition();
  EXPECT_FLOAT_EQ(Ping()->mVolume, 0.25f);
  mMap->Close();
  EXPECT_EQ(Ping()->mState, EASS_Stopped);
  ZTRecordingSource* first = Ping();

  ASSERT_TRUE(mMap->Open());
  EXPECT_EQ(Ping(), first) << "the same source plays again";
  mMap->Close();
  mAvatar->mFaction = 2;
  const int live = ZTRecordingSource::sLive;
  ASSERT_TRUE(mMap->Open());
  EXPECT_EQ(static_cast<ZOObject*>(Ping()->mSound), mSkirmish->mTheKethrinPingSound);
  EXPECT_EQ(ZTRecordingSource::sLive, live) << "the Arvenian ping went back to the driver";
}

// Caption placements 0 to 3 beside a rect (10, 20)-(30, 60) for a text 8 x 6; y is the bottom line.
TEST_F(UniverseMapTest, CaptionPlacements)
{
  struct Case
  {
    int32 placement;
    ZCVector2 at;
  };
  const Case cases[] = {{0, ZCVector2(2.0f, 43.0f)},
                        {1, ZCVector2(16.0f, 20.0f)},
                        {2, ZCVector2(30.0f, 43.0f)},
                        {3, ZCVector2(16.0f, 66.0f)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.placement);
    const ZCVector2 at = ZFMapCaptionPosition(ZCRect(10.0f, 20.0f, 30.0f, 60.0f), 8.0f, 6.0f, c.placement);
    EXPECT_FLOAT_EQ(at.mX, c.at.mX);
    EXPECT_FLOAT_EQ(at.mY, c.at.mY);
  }
}

// The drawer over the recording device: the crosshair through the ship in the faction's colour at
// the crosshair's depth, then the icons at the element's depth, tinted with their alpha, from
// the window's origin; the drawer's origin and clip come back. No icon, nothing drawn.
class UniverseMapDrawTest : public UniverseMapTest
{
protected:
  void SetUp() override
  {
    UniverseMapTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  }
  void TearDown() override
  {
    if (gD3DDevice)
      gD3DDevice->Release();
    gD3DDevice = nullptr;
    if (gD3D)
      gD3D->Release();
    gD3D = nullptr;
    UniverseMapTest::TearDown();
  }

  // Draws with a batch that keeps every vertex (read back from the batch).
  void DrawAll(ZU2DDrawer& ioDrawer)
  {
    ioDrawer.mKeepAfterFlush = 1;
    mDrawer->Draw(&ioDrawer);
    ioDrawer.Flush();
  }

  // The batch constants the device held after the crosshair's flush and after the icons'.
  std::vector<float> BatchConstants()
  {
    constexpr int32 kColorMultiplierRegister = 46;
    D3DRecordingDevice* recording = D3DAsRecordingDevice(gD3DDevice);
    ZU2DDrawer drawer;
    mDrawer->Draw(&drawer);
    std::vector<float> constants{recording->GetVertexConstants()[kColorMultiplierRegister * 4]};
    drawer.Flush();
    constants.push_back(recording->GetVertexConstants()[kColorMultiplierRegister * 4]);
    return constants;
  }

  static uint8 Alpha(const ZCPrimitiveVertex& inVertex) { return static_cast<uint8>(inVertex.mColor >> 24); }
  static uint32 Rgb(const ZCPrimitiveVertex& inVertex) { return inVertex.mColor & 0xFFFFFF; }
};

TEST_F(UniverseMapDrawTest, CrosshairThenIconsFromTheWindowsOrigin)
{
  OpenOverhead();
  for (int32 i = 0; i < 8; ++i)
    mMap->TickTransition();
  mBrain->mCameraView->SetLocationAndRotation(mBrain->mLookLocation, mBrain->mLookRotation);
  ZOTexture* icon = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  mShip->mUniverseMapTexture = icon;
  mShip->mUniverseMapHalfWidth = 4.0f;
  mShip->mUniverseMapHalfHeight = 4.0f;
  mMap->mCurrentQuadrant->Tick();

  for (const int32 faction : {1, 2})
  {
    SCOPED_TRACE(faction);
    mAvatar->mFaction = faction;
    ZU2DDrawer drawer;
    drawer.SetPixelOrigin(ZCVector2(100.0f, 50.0f));
    drawer.SetClipRect(ZCRect(1.0f, 2.0f, 3.0f, 4.0f), 1);
    DrawAll(drawer);
    // Two crosshair lines (four vertices), then the ship's icon quad.
    ASSERT_EQ(drawer.mVertices.GetLength(), 8);
    float x = 0.0f;
    float y = 0.0f;
    mBrain->mCameraView->WorldToScreen(mShip->mLocation, x, y);
    const ZCPrimitiveVertex* v = drawer.mVertices.begin();
    EXPECT_FLOAT_EQ(v[0].mX, 0.0f);
    EXPECT_FLOAT_EQ(v[0].mY, y);
    EXPECT_FLOAT_EQ(v[1].mX, mView->mWidth - 1.0f);
    EXPECT_FLOAT_EQ(v[2].mX, x);
    EXPECT_FLOAT_EQ(v[3].mY, mView->mHeight - 1.0f);
    for (int32 i = 0; i < 4; ++i)
    {
      // The packed colour holds blue in its low byte: faction 1's (0, 0, 255) reads 0x0000FF.
      EXPECT_EQ(Rgb(v[i]), faction == 1 ? 0x0000FFu : 0x00FF00u);
      EXPECT_EQ(Alpha(v[i]), 255);
    }
    EXPECT_FLOAT_EQ(v[4].mX, x - 4.0f) << "the icon from the window's origin, not the drawer's";
    EXPECT_FLOAT_EQ(v[4].mY, y - 4.0f);
    EXPECT_EQ(BatchConstants(), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(drawer.mOrigin.mX, 100.0f);
    EXPECT_FLOAT_EQ(drawer.mOrigin.mY, 50.0f);
    EXPECT_EQ(drawer.mIsClipping, 1);
  }

  mShip->mUniverseMapTexture = nullptr;
  ZU2DDrawer empty;
  DrawAll(empty);
  EXPECT_EQ(empty.mVertices.GetLength(), 0) << "no icon: no crosshair either";
}

// An icon's tint and caption alpha are their own alpha times the icon's, truncated; a rotated icon
// turns about its centre; a caption needs the draw state's font.
TEST_F(UniverseMapDrawTest, IconTintCaptionAndRotation)
{
  ZOTexture* icon = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  ZCUniverseMapIconDonk donk(ZUString(u"Ace"), ZCByteColor(10, 20, 30, 200), icon, ZCByteColor(255, 255, 255, 255),
                             ZCRect(10.0f, 20.0f, 30.0f, 60.0f), ZCVector2(0.0f, 0.0f), ZCVector2(1.0f, 1.0f), 2, 0.5f,
                             0, false);
  ZU2DDrawer drawer;
  drawer.mKeepAfterFlush = 1;
  ZOUIUniverseMapDrawer::DrawIcon(&drawer, donk, false, 0);
  ASSERT_EQ(drawer.mVertices.GetLength(), 4);
  EXPECT_EQ(Alpha(drawer.mVertices[0]), 127);
  EXPECT_FLOAT_EQ(drawer.mVertices[0].mX, 10.0f);
  EXPECT_FLOAT_EQ(drawer.mVertices[3].mY, 60.0f);

  ZU2DDrawer turned;
  turned.mKeepAfterFlush = 1;
  donk.mRotation = 16384;
  ZOUIUniverseMapDrawer::DrawIcon(&turned, donk, false, 0);
  ASSERT_EQ(turned.mVertices.GetLength(), 4);
  // A quarter turn about the centre (20, 40): the corners swap their spans.
  const float spanX = std::fabs(turned.mVertices[3].mX - turned.mVertices[0].mX);
  EXPECT_NEAR(spanX, 40.0f, 0.01f);
}

// ---- The pilot's side ----

// The map action (pad code 1003): toggles unless the ship is in a tube or dying, then plays the
// logic's open or close sound and stops the trigger; it answers whether the map was toggled.
TEST_F(UniverseMapTest, TheMapActionTogglesTheMapWithItsSounds)
{
  SkirmishUniverseMapQuadrant* quadrant = MakeQuadrant(ZCVector3(0.0f, 0.0f, 0.0f), 500.0f);
  MakeCamera(ZCVector3(0.0f, 0.0f, 400.0f));
  quadrant->Tick();
  mSkirmish->mUniverseMapOpenSound = mSounds.MakeSound();
  mSkirmish->mUniverseMapCloseSound = mSounds.MakeSound();
  auto played = [&](ZOObject* inSound) {
    int32 count = 0;
    for (const ZTPlayedSounds::Played& sound : mSounds.Sounds())
      count += sound.mSound == inSound ? 1 : 0;
    return count;
  };

  struct Case
  {
    const char* name;
    bool inTube;
    bool dying;
    int32 answer;
  };
  const Case blocked[] = {{"in a tube", true, false, 0}, {"dying", false, true, 0}};
  for (const Case& c : blocked)
  {
    SCOPED_TRACE(c.name);
    mShip->mSkirmhole = c.inTube ? ZFCreateObjectOfClass<Skirmhole>(ZUID(), nullptr) : nullptr;
    mShip->mIsInDeathSequence = c.dying ? 1 : 0;
    EXPECT_EQ(Press(1003), c.answer);
    EXPECT_FALSE(mMap->IsEnabled());
  }
  mShip->mSkirmhole = nullptr;
  mShip->mIsInDeathSequence = 0;

  mShip->mIsShooting = 1;
  EXPECT_EQ(Press(1003), 1);
  EXPECT_TRUE(mMap->IsEnabled());
  EXPECT_EQ(mShip->mIsShooting, 0);
  EXPECT_EQ(played(mSkirmish->mUniverseMapOpenSound), 1);
  EXPECT_EQ(Release(1003), 0) << "the release does nothing";
  EXPECT_EQ(Press(1003), 1);
  EXPECT_TRUE(mMap->mShouldBeExiting);
  EXPECT_EQ(played(mSkirmish->mUniverseMapCloseSound), 1) << "flying back counts as closing";
  EXPECT_EQ(played(mSkirmish->mUniverseMapOpenSound), 1);
}

// Every frame the pilot's camera first follows the ship, then the map's flight moves it; the
// listener rises from the standard ears height toward the map's with the flight.
TEST_F(UniverseMapTest, TheBrainTicksTheFlightAndRaisesItsEars)
{
  ASSERT_NE(gZarnith, nullptr);
  const float savedStandard = gZarnith->mStandardEarsHeight;
  const float savedMap = gZarnith->mUniverseMapEarsHeight;
  gZarnith->mStandardEarsHeight = 10.0f;
  gZarnith->mUniverseMapEarsHeight = 110.0f;
  mBrain->CreateEars();
  ASSERT_NE(mBrain->mEars, nullptr);
  mShip->mCameraZOffset = -60.0f;
  mShip->mLocation = ZCVector3(20.0f, 0.0f, 0.0f);

  mBrain->UpdateCameraAndListener();
  EXPECT_FLOAT_EQ(mBrain->mEars->mPosition.mZ, 10.0f) << "no map: the standard height";
  EXPECT_FLOAT_EQ(mBrain->mEars->mPosition.mX, 20.0f);

  OpenOverhead();
  mBrain->UpdateCameraAndListener();
  EXPECT_FLOAT_EQ(mMap->mTransitionInterp, 0.25f);
  // The ship's camera put the look 60 above the ship; the flight took it a quarter of the way up.
  EXPECT_FLOAT_EQ(mBrain->mLookLocation.mZ, 60.0f + (400.0f - 60.0f) * 0.25f);
  EXPECT_FLOAT_EQ(mBrain->mLookLocation.mX, 20.0f * 0.75f);
  EXPECT_FLOAT_EQ(mBrain->mCameraView->mLocation.mZ, mBrain->mLookLocation.mZ);
  EXPECT_FLOAT_EQ(mBrain->mEars->mPosition.mZ, 10.0f + 100.0f * 0.25f);

  gZarnith->mStandardEarsHeight = savedStandard;
  gZarnith->mUniverseMapEarsHeight = savedMap;
}

// The tilted view leans from straight down toward the travel: an eighth of a turn per unit of
// tilt scale at full air speed, in proportion below, never past full speed.
TEST_F(UniverseMapTest, TheTiltedViewLeansTowardTheTravel)
{
  struct Case
  {
    const char* name;
    ZCVector3 velocity;
    float tiltScale;
    ZCVector3 front;
  };
  const float h = 0.70710678f;
  const Case cases[] = {
      {"standing: straight down", ZCVector3(0.0f, 0.0f, 0.0f), 1.0f, ZCVector3(0.0f, 0.0f, -1.0f)},
      {"full speed along +x", ZCVector3(10.0f, 0.0f, 0.0f), 1.0f, ZCVector3(h, 0.0f, -h)},
      {"past full speed counts as full", ZCVector3(0.0f, -30.0f, 0.0f), 1.0f, ZCVector3(0.0f, -h, -h)},
      {"half speed, scale 2", ZCVector3(-5.0f, 0.0f, 0.0f), 2.0f, ZCVector3(-h, 0.0f, -h)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const ZCVector3 front =
        ZCMatrix(ZFTiltedLookRotation(c.velocity, 10.0f, c.tiltScale)).TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(front.mX, c.front.mX, 0.002f);
    EXPECT_NEAR(front.mY, c.front.mY, 0.002f);
    EXPECT_NEAR(front.mZ, c.front.mZ, 0.002f);
  }
  mShip->mTiltScale = 1.0f;
  mShip->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
  mBrain->UpdateCamera(mShip);
  const ZCVector3 front = ZCMatrix(mBrain->mLookRotation).TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(front.mX, h, 0.002f) << "the tilt is kept, not replaced by straight down";
}

// A local pilot who lets go of the controls slows at the air deceleration, or at the brain's
// own while the map is up and set to slow the ship; input, a wing slot or a boost go the usual way.
TEST_F(UniverseMapTest, ThePilotsShipCoastsDownAtTheMapsDeceleration)
{
  mShip->mAirDecel = 4.0f;
  mShip->mAirAccel = 8.0f;
  mShip->mCachedAcceleration = 1.0f;
  mShip->mSlowMoPowerUpMultiplier = 1.0f;
  mBrain->mUniverseMapShipDeceleration = 1.0f;
  gFrameDeltaTime = 1.0f;
  struct Case
  {
    const char* name;
    bool mapUp;
    bool shouldSlow;
    bool input;
    int32 wingSlot;
    float speedAfter;  // from 10 along +x with no desired velocity
  };
  const Case cases[] = {
      {"map closed: the air deceleration", false, true, false, -1, 6.0f},
      {"map up, slowing: the map's", true, true, false, -1, 9.0f},
      {"map up, not slowing: the air deceleration", true, false, false, -1, 6.0f},
      {"input held: the usual step", true, true, true, -1, 6.0f},
      {"in a wing slot: the usual step", true, true, false, 0, 6.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mBrain->mUniverseMap.mIsEnabled = c.mapUp ? 1 : 0;
    mBrain->mShouldVelocitySlow = c.shouldSlow ? 1 : 0;
    mBrain->mAdjustedInputDirection = c.input ? ZCVector3(1.0f, 0.0f, 0.0f) : ZCVector3(0.0f, 0.0f, 0.0f);
    mShip->mLocationInWing = c.wingSlot;
    mShip->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
    mShip->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    mShip->UpdateVelocity();
    EXPECT_FLOAT_EQ(mShip->mVelocity.mX, c.speedAfter);
  }
  mBrain->mUniverseMap.mIsEnabled = 0;
  mShip->mLocationInWing = -1;
}
}  // namespace
