// The thumbnail element without a device: content and camera framing, the mouse controls,
// motion, the remembered preview cameras, the pop-up menu actions, and the script operation
// that fills a thumbnail; then its passes in order on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/particles/Particles.h"
#include "engine/render/CameraView.h"
#include "engine/render/2DDrawer.h"
#include "engine/script/StrudelVariables.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIThumbnail.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/engine/render/FramePassFixture.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// Fixture for the tests that need no drawing: one 128 by 96 thumbnail on a screen, with its
// camera, light, drag and motion fields set to known values so that the expected numbers below
// don't hang on class defaults.
class ThumbnailTest : public ZTUITreeTest
{
protected:
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    // Tests below write both globals, so their values are kept here and put back in TearDown;
    // otherwise a changed time step or editor flag would leak into later tests.
    mSavedDelta = gFrameDeltaTime;
    mSavedEditor = gIsEditor;
    gIsEditor = 0;
    mScreen = MakeScreen();
    mThumb = Add<ZOUIThumbnailElement>(mScreen, ZCRect(0, 0, 128, 96));
    // With the editor flag at 0, this permission is what lets mouse input through. The wheel test
    // takes it away and expects the input to be refused.
    mThumb->mAllowUserControlOutsideEditor = 1;
    mThumb->mShouldAllowDragging = 1;
    mThumb->mAutoAdjustLockedCameraDistWhenDonkAdded = 1;
    mThumb->mIsLockedCamera = 1;
    mThumb->mShouldSaveCamerView = 0;
    // 10 is the baseline for the camera tests: a result still at 10 means that nothing re-framed
    // or zoomed the camera.
    mThumb->mLockedCameraDist = 10.0f;
    mThumb->mLockedCameraRot = ZCEulerRot(0, 0, 0);
    mThumb->mLightRot = ZCEulerRot(0, 0, 0);
    mThumb->mDonksMove = 0;
    mThumb->mDonkRotationVelocity = ZCEulerRot(0, 0, 0);
    mThumb->mDragType = 0;
  }

  void TearDown() override
  {
    gFrameDeltaTime = mSavedDelta;
    gIsEditor = mSavedEditor;
    ZTUITreeTest::TearDown();
  }

  // Takes half the edge length, so Box(1.0f) spans -1 to 1 and has extent 2. The mesh has no
  // outer, so the root flag is what keeps it alive through a collection.
  ZORigidMesh* Box(float inHalf)
  {
    ZORigidMesh* mesh = ZTMakeBoxMesh(nullptr, ZCVector3(inHalf, inHalf, inHalf));
    mesh->SetIsRoot(true);
    mRooted.push_back(mesh);
    return mesh;
  }

  // Creates an unnamed object with no outer and makes it a root. The unchecked cast holds because
  // the class asked for is T's own.
  template <class T>
  T* Make()
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    mRooted.push_back(object);
    return object;
  }

  float mSavedDelta = 0.0f;
  int32 mSavedEditor = 0;
  ZOUIScreen* mScreen = nullptr;
  ZOUIThumbnailElement* mThumb = nullptr;
};

// The cases share one thumbnail, so the list and the distance are reset at the top of the loop.
// The distance is compared after the last add, which shows whether that donk changed the framing.
TEST_F(ThumbnailTest, TheFirstDonkFramesTheCamera)
{
  const struct
  {
    const char* what;
    int32 kind;  // 0 rigid box of half size 1, 1 billboard, 2 particle system
    int32 autoAdjust;
    int32 before;  // donks already shown
    float distance;
  } cases[] = {
      {"a cube of extent 2 gives 3.6", 0, 1, 0, 3.6f},
      {"without auto-adjust the distance stays", 0, 0, 0, 10.0f},
      {"only the first donk counts", 0, 1, 1, 10.0f},
      {"a billboard gives 2.5", 1, 1, 0, 2.5f},
      {"a particle system gives 15", 2, 1, 0, 15.0f},
  };
  for (const auto& c : cases)
  {
    // Emptying the list makes the next donk count as the first one again.
    mThumb->ClearDonks();
    mThumb->mLockedCameraDist = 10.0f;
    mThumb->mAutoAdjustLockedCameraDistWhenDonkAdded = c.autoAdjust;
    // The earlier donk goes in before the box under test. The box alone would give 3.6, so a
    // distance still at 10 shows that a later donk doesn't re-frame.
    for (int32 i = 0; i < c.before; ++i)
      mThumb->AddDonk(Make<ZORigidMeshDonk>());
    if (c.kind == 0)
      mThumb->AddRigidMesh(Box(1.0f));
    else if (c.kind == 1)
      mThumb->AddBillboard(nullptr);
    else
    {
      ZOParticleSystem* system = Make<ZOParticleSystem>();
      // These saved values differ from the still, non-following state of the thumbnail, so finding
      // them there afterwards proves that they were copied.
      system->mSavedDonksMove = 1;
      system->mSavedDonksMoveLinearVelocity = ZCVector3(1, 2, 3);
      system->mSavedCameraFollowDonks = 1;
      mThumb->AddObject(system);
      EXPECT_EQ(mThumb->mDonksMove, 1) << "the system's saved preview motion is taken";
      EXPECT_FLOAT_EQ(mThumb->mDonksMoveLinearVelocity.mZ, 3.0f);
      EXPECT_EQ(mThumb->mCameraFollowDonks, 1);
      // Undoes the copied motion, so that what follows starts from a still preview again.
      mThumb->mDonksMove = 0;
      mThumb->mCameraFollowDonks = 0;
    }
    EXPECT_EQ(mThumb->mDonks.GetLength(), c.before + 1) << c.what;
    EXPECT_NEAR(mThumb->mLockedCameraDist, c.distance, 1e-5f) << c.what;
  }
  // A rigid mesh is centred on the origin by its box.
  mThumb->ClearDonks();
  ZORigidMesh* offset = Box(1.0f);
  // The box runs from (2, 2, 2) to (4, 6, 8), so its centre is (3, 4, 5). The donk must sit at the
  // negative of that to bring the centre to the origin.
  offset->mBoundingBox = ZCBox3(2, 2, 2, 4, 6, 8);
  ZOVisibleDonk* donk = mThumb->AddRigidMesh(offset);
  EXPECT_FLOAT_EQ(donk->mLocation.mX, -3.0f);
  EXPECT_FLOAT_EQ(donk->mLocation.mY, -4.0f);
  EXPECT_FLOAT_EQ(donk->mLocation.mZ, -5.0f);
}

TEST_F(ThumbnailTest, TheViewAndLightAreSetUpOnceAsked)
{
  mThumb->ResetView();
  ASSERT_NE(mThumb->mCameraView, nullptr);
  ASSERT_NE(mThumb->mLight, nullptr);
  // The field of view is in radians: 0.7853982 is a quarter of pi, or 45 degrees.
  EXPECT_FLOAT_EQ(mThumb->mCameraView->mFieldOfView, 0.7853982f);
  EXPECT_FLOAT_EQ(mThumb->mCameraView->mNearPlane, 0.2f);
  EXPECT_FLOAT_EQ(mThumb->mCameraView->mFarPlane, 2000.0f);
  // With no rotation the camera looks along positive X, so an eye kept 10 units from the origin
  // stands at X = -10.
  EXPECT_FLOAT_EQ(mThumb->mCameraView->mLocation.mX, -10.0f) << "locked: the eye keeps its distance";
  EXPECT_EQ(mThumb->mLight->mLightType, 4);
  EXPECT_FLOAT_EQ(mThumb->mLight->mPosition.mX, -100.0f);
  EXPECT_FLOAT_EQ(mThumb->mLight->mColor.mR, 1.0f);
  // Starts at -1, which is neither answer, so a query that leaves the value unwritten can't pass
  // by chance.
  int32 value = -1;
  EXPECT_EQ(mThumb->QueryViewMode(ZUString(u"show lit"), value), 1);
  // The expected answer is worked out from the view's current render mode, so the check holds
  // whichever mode the view starts in.
  EXPECT_EQ(value, mThumb->mCameraView->mRenderMode == 2 ? 1 : 0);
  EXPECT_EQ(mThumb->QueryViewMode(ZUString(u"HIDE LIT"), value), 0);
}

// One wheel step divides or multiplies the distance by 1.4: 10 / 1.4 = 7.142857 and 10 * 1.4 = 14.
// A step up followed by a step down therefore returns to the start.
TEST_F(ThumbnailTest, TheWheelZoomsALockedCameraOnly)
{
  const struct
  {
    int32 locked;
    int32 code;
    float distance;
  } cases[] = {
      {1, kUICodeWheelUp, 7.142857f},
      {1, kUICodeWheelDown, 14.0f},
      {0, kUICodeWheelUp, 10.0f},
  };
  for (const auto& c : cases)
  {
    mThumb->mIsLockedCamera = c.locked;
    mThumb->mLockedCameraDist = 10.0f;
    // The unlocked camera also reports the wheel as handled though its distance stays at 10, so
    // the return value alone doesn't tell whether anything zoomed.
    EXPECT_TRUE(mThumb->HandleInput(0, c.code, EUIK_Press, 1.0f)) << "handled either way";
    EXPECT_NEAR(mThumb->mLockedCameraDist, c.distance, 1e-5f);
  }
  mThumb->mAllowUserControlOutsideEditor = 0;
  EXPECT_FALSE(mThumb->HandleInput(0, kUICodeWheelUp, EUIK_Press, 1.0f)) << "no control outside the editor";
}

// The turn is twice the square of the movement with its sign kept, cut to a whole number and held
// within 10000 either way. So 3 gives 18, 10.5 gives 220.5 and then 220, 70 gives 9800, while 71
// would give 10082 and is limited.
TEST_F(ThumbnailTest, DragAmountsAreSquaredSignedAndLimited)
{
  const struct
  {
    float value;
    int32 turn;
  } cases[] = {{0.0f, 0}, {3.0f, 18}, {-3.0f, -18}, {10.5f, 220}, {70.0f, 9800}, {71.0f, 10000}, {-80.0f, -10000}};
  for (const auto& c : cases)
    EXPECT_EQ(ZFThumbnailTurnAmount(c.value), c.turn) << c.value;
  // A NaN fails both limit comparisons, and converting it to an integer is undefined in C++, so it
  // needs an answer of its own: no turn.
  EXPECT_EQ(ZFThumbnailTurnAmount(std::nanf("")), 0);
}

// Runs the same right-button drag with 0, 1 and 5 donks and compares the final light rotations. A
// turn applied once per donk would give three different results, and none at all for the empty
// thumbnail.
TEST_F(ThumbnailTest, ALightDragTurnsTheLightOnceWhateverTheDonks)
{
  std::vector<ZCEulerRot> results;
  for (int32 donks : {0, 1, 5})
  {
    mThumb->ClearDonks();
    for (int32 i = 0; i < donks; ++i)
      mThumb->AddRigidMesh(Box(1.0f));
    // Each run starts from the same light rotation; otherwise the turns would add up and the
    // results couldn't be compared.
    mThumb->mLightRot = ZCEulerRot(0, 0, 0);
    mThumb->ResetView();
    EXPECT_TRUE(mThumb->HandleInput(0, kUICodeRightButton, EUIK_Press, 1.0f));
    EXPECT_EQ(mThumb->mDragType, ETD_Light);
    EXPECT_TRUE(mThumb->HandleAnalogInput(0, kUICodePointerMove, 4, -6.0f));
    EXPECT_TRUE(mThumb->mHasMouseDragged);
    // The release ends the drag and puts the drag type back to none, so the press of the next run
    // starts a fresh one.
    EXPECT_TRUE(mThumb->HandleInput(0, kUICodeRightButton, EUIK_Release, 0.0f));
    EXPECT_EQ(mThumb->mDragType, ETD_None);
    results.push_back(mThumb->mLightRot);
    for (ZOVisibleDonk* donk : mThumb->mDonks)
      EXPECT_EQ(donk->mRotation.mYaw, 0) << "a light drag leaves the donks";
  }
  // The bitwise or is non-zero when either angle is. Without this check, three drags that did
  // nothing would also count as equal.
  EXPECT_NE(results[0].mPitch | results[0].mYaw, 0);
  for (const ZCEulerRot& r : results)
  {
    EXPECT_EQ(r.mPitch, results[0].mPitch);
    EXPECT_EQ(r.mYaw, results[0].mYaw);
    EXPECT_EQ(r.mRoll, results[0].mRoll);
  }
}

// Mode 1 drifts by velocity and mode 2 circles the origin. A single tick is enough to check the
// jump back, the radius and that no coordinate becomes infinite or NaN.
TEST_F(ThumbnailTest, MotionDriftsSpinsAndStaysFinite)
{
  const struct
  {
    const char* what;
    int32 mode;
    ZCVector3 velocity;
    ZCVector3 axis;
    ZCVector3 start;
  } cases[] = {
      {"a drift past 1e6 jumps back to the origin", 1, ZCVector3(2e6f, 0, 0), ZCVector3(0, 0, 0), ZCVector3(0, 0, 0)},
      {"circle about an axis near X", 2, ZCVector3(0, 0, 0), ZCVector3(1.0f, 1e-7f, 1e-7f), ZCVector3(0, 0, 0)},
      {"circle about an axis near -X", 2, ZCVector3(0, 0, 0), ZCVector3(-1.0f, 1e-7f, 0), ZCVector3(0, 0, 0)},
      {"circle about Z", 2, ZCVector3(0, 0, 0), ZCVector3(0, 0, 3.0f), ZCVector3(0, 0, 0)},
  };
  // With a step of one second the velocity is also the distance moved: 2e6 in one tick, which is
  // past the 1e6 limit.
  gFrameDeltaTime = 1.0f;
  for (const auto& c : cases)
  {
    mThumb->ClearDonks();
    ZOVisibleDonk* donk = mThumb->AddRigidMesh(Box(1.0f));
    mThumb->mDonksMove = c.mode;
    mThumb->mDonksMoveLinearVelocity = c.velocity;
    mThumb->mDonksMoveRotationAxis = c.axis;
    mThumb->mDonksMoveRotationRadius = 2.0f;
    mThumb->mDonksMoveRotationSpeed = 0.5f;
    mThumb->Tick();
    const ZCVector3 at = donk->mLocation;
    EXPECT_TRUE(std::isfinite(at.mX) && std::isfinite(at.mY) && std::isfinite(at.mZ)) << c.what;
    if (c.mode == 1)
    {
      EXPECT_FLOAT_EQ(at.mX, 0.0f) << c.what;
    }
    else
    {
      // The distance from the origin must equal the radius wherever on the circle the donk is, so
      // the check doesn't depend on the starting angle.
      EXPECT_NEAR(std::sqrt(at.mX * at.mX + at.mY * at.mY + at.mZ * at.mZ), 2.0f, 1e-4f) << c.what;
    }
  }
  // The spin adds whole angle units per second, not while edited.
  mThumb->mDonksMove = 0;
  mThumb->ClearDonks();
  ZOVisibleDonk* donk = mThumb->AddRigidMesh(Box(1.0f));
  mThumb->mDonkRotationVelocity = ZCEulerRot(0, 1000, 0);
  // Nothing in this test gives the thumbnail focus, so the spin must not wait for it.
  mThumb->mOnlyRotateWhileFocused = 0;
  gFrameDeltaTime = 0.25f;
  mThumb->Tick();
  // 1000 units per second over 0.25 seconds is 250. The tick in edit mode below must leave that
  // figure alone.
  EXPECT_EQ(donk->mRotation.mYaw, 250);
  mThumb->mIsInEditMode = 1;
  mThumb->Tick();
  EXPECT_EQ(donk->mRotation.mYaw, 250);
}

// Saves a camera, overwrites it and loads it back, then spoils the stored entry by hand to see
// which values are refused.
TEST_F(ThumbnailTest, PreviewCamerasAreRememberedPerObject)
{
  ZORigidMesh* mesh = ZTMakeBoxMesh(nullptr, ZCVector3(1, 1, 1));
  // The named container gives the stored mesh a full path to serve as its section name in the
  // previews file. The edits below must use the same section as the save.
  ZOContainer* box =
      static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, ZUID(u"PreviewBox", 1), nullptr, nullptr, nullptr, 0));
  box->SetIsRoot(true);
  mRooted.push_back(box);
  ZORigidMesh* stored = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(u"Stored", 1), box);
  (void)mesh;
  const ZUString section = ZOObject::GetFullPath(stored);
  mThumb->mPreviewedObject = stored;
  EXPECT_EQ(mThumb->LoadCameraSettings(), 0) << "nothing stored yet";

  mThumb->mLockedCameraRot = ZCEulerRot(1200, -3400, 56);
  mThumb->mLockedCameraDist = 4.25f;
  mThumb->SaveCameraSettings();
  // Overwritten with other values, so that the checks after the load can't pass on what was left
  // in memory.
  mThumb->mLockedCameraRot = ZCEulerRot(0, 0, 0);
  mThumb->mLockedCameraDist = 1.0f;
  EXPECT_EQ(mThumb->LoadCameraSettings(), 1);
  EXPECT_EQ(mThumb->mLockedCameraRot.mPitch, 1200);
  EXPECT_EQ(mThumb->mLockedCameraRot.mYaw, -3400);
  EXPECT_EQ(mThumb->mLockedCameraRot.mRoll, 56);
  EXPECT_FLOAT_EQ(mThumb->mLockedCameraDist, 4.25f);

  // A hand-edited distance that is not a finite positive number loads nothing.
  for (const char16_t* bad : {u"0", u"-3", u"nan", u"inf"})
  {
    gIniCache.SetString(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraDist", bad);
    // A refused load must leave the current distance as it was, not just return 0.
    mThumb->mLockedCameraDist = 1.0f;
    EXPECT_EQ(mThumb->LoadCameraSettings(), 0);
    EXPECT_FLOAT_EQ(mThumb->mLockedCameraDist, 1.0f);
  }
  gIniCache.SetString(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraRotPitch", u"-100000");
  // The distance is made valid again, so that the pitch marker alone can be the reason for the
  // refusal.
  gIniCache.SetString(kObjectCatalogPreviewsFile, section.GetCString(), u"mLockedCameraDist", u"2");
  EXPECT_EQ(mThumb->LoadCameraSettings(), 0) << "the absent marker";
}

// Opens a real pop-up menu with one entry for each case and chooses it, so the action is reached
// the way a user would reach it, through its function pointer and user data.
TEST_F(ThumbnailTest, TheMenuActionsResetTheCameraAndToggleTheLock)
{
  mThumb->AddRigidMesh(Box(1.0f));
  Push(mScreen);
  const struct
  {
    const char* what;
    ZFUIMenuCallback action;
    bool userDataIsThumbnail;
    int32 lockedBefore;
    int32 lockedAfter;
    float distanceAfter;  // the camera starts at 10, turned
    bool turnedAfter;
  } cases[] = {
      {"reset frames the first donk and clears the turn", ZFThumbnailMenuResetCamera, true, 1, 1, 3.6f,
       false},
      {"the toggle unlocks and keeps the camera", ZFThumbnailMenuToggleLockedCamera, true, 1, 0, 10.0f, true},
      {"the toggle locks and re-frames", ZFThumbnailMenuToggleLockedCamera, true, 0, 1, 3.6f, false},
      {"an entry without the thumbnail does nothing", ZFThumbnailMenuResetCamera, false, 1, 1, 10.0f, true},
      {"nor does a toggle with another element", ZFThumbnailMenuToggleLockedCamera, false, 0, 0, 10.0f, true},
  };
  for (const auto& c : cases)
  {
    mThumb->mIsLockedCamera = c.lockedBefore;
    mThumb->mLockedCameraDist = 10.0f;
    // The camera starts turned, so a reset that restores the distance but forgets the rotation is
    // noticed.
    mThumb->mLockedCameraRot = ZCEulerRot(300, 200, 0);
    ZUArray<ZCPopupMenuItem> items;
    ZCPopupMenuItem item{};
    item.mText = ZUString(u"Camera");
    item.mFunctionPtr = c.action;
    // User data is an untyped pointer, so an action may be handed an element of another class.
    // Given the screen, it must leave the thumbnail untouched.
    item.mUserData = c.userDataIsThumbnail ? static_cast<void*>(mThumb) : static_cast<void*>(mScreen);
    items.Append(item);
    ZUPlatformWindow* menu =
        mManager->ShowPopupMenu(ZCVector2(20, 20), ZCRect(20, 20, 20, 20), items, mThumb, 0, nullptr);
    ASSERT_NE(menu, nullptr) << c.what;
    ZOUIScreen* menuScreen = menu->GetBottomScreen();
    ASSERT_NE(menuScreen, nullptr);
    // The menu's screen holds a list as its first element, and the list holds the entry. Letting
    // go of the left button over the entry is what chooses it.
    ZOUIContainer* list = static_cast<ZOUIContainer*>(menuScreen->mUIElements[0]);
    ZOUIElement* entry = list->mUIElements[0];
    EXPECT_TRUE(entry->HandleInput(0, kUICodeLeftButton, EUIK_Release, 0.0f)) << c.what;
    EXPECT_EQ(mThumb->mIsLockedCamera, c.lockedAfter) << c.what;
    EXPECT_NEAR(mThumb->mLockedCameraDist, c.distanceAfter, 1e-5f) << c.what;
    EXPECT_EQ(mThumb->mLockedCameraRot.mPitch != 0 || mThumb->mLockedCameraRot.mYaw != 0, c.turnedAfter)
        << c.what;
    // A distance other than 10 marks the cases that re-frame. There the rotation is also cleared,
    // so the eye must be on the X axis at -3.6; changing the stored fields without updating the
    // view would fail here.
    if (c.distanceAfter != 10.0f)
    {
      ASSERT_NE(mThumb->mCameraView, nullptr);
      EXPECT_NEAR(mThumb->mCameraView->mLocation.mX, -c.distanceAfter, 1e-4f)
          << "the camera moved: " << c.what;
    }
    EXPECT_TRUE(menu->mIsCloseRequested) << "choosing closes the menu: " << c.what;
    // Choosing an entry merely requests the close, so the manager gets a pass over its windows
    // before the next case opens another menu.
    mManager->RenderWindows();
  }
}

// In the editor a donk leaving the world leaves the thumbnail views that only list it (each
// occurrence, and it becomes garbage), but stays in, and is not destroyed by, the view that
// contains it; the views that show a donk are found in object-table order.
TEST_F(ThumbnailTest, ADonkLeavingTheWorldLeavesTheViewsThatOnlyListIt)
{
  // Created after the fixture's thumbnail, so it comes later in the object table, and the lists
  // are expected in that order.
  ZOUIThumbnailElement* other = Add<ZOUIThumbnailElement>(mScreen, ZCRect(0, 0, 64, 64));
  ZFInstallThumbnailDonkHooks();
  gIsEditor = 1;
  struct Case
  {
    const char* mName;
    bool mOwnedByFirst;
    int32 mInFirst, mInOther;  // occurrences before
    int32 mLeftInFirst;
    bool mDestroyed, mGarbage;
  };
  // Removal makes the donk garbage when some view drops it, and destroys it unless a view is its
  // outer. So a donk contained by the first view and listed by both is garbage but not destroyed.
  const Case cases[] = {
      {"in no view", false, 0, 0, 0, true, false},
      {"in two views", false, 1, 1, 0, true, true},
      {"twice in one view", false, 2, 0, 0, true, true},
      {"contained by the first view, listed by both", true, 1, 1, 1, false, true},
      {"contained by the first view only", true, 1, 0, 1, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Passing the thumbnail as outer is what makes the view contain the donk rather than merely
    // list it.
    ZOVisibleDonk* donk = static_cast<ZOVisibleDonk*>(
        ZFCreateObject(ZOBoxDonk::sClass, ZUID(), c.mOwnedByFirst ? mThumb : nullptr, nullptr, nullptr, 0));
    // An unrelated donk at the head of the first list; it must still be there afterwards,
    // unflagged, which shows that the removal takes out nothing else.
    ZOVisibleDonk* bystander = Make<ZOBoxDonk>();
    mThumb->mDonks.Clear();
    other->mDonks.Clear();
    mThumb->mDonks.Append(bystander);
    // Appended straight to the array rather than through AddDonk, which would also frame the
    // camera.
    for (int32 i = 0; i < c.mInFirst; ++i)
      mThumb->mDonks.Append(donk);
    for (int32 i = 0; i < c.mInOther; ++i)
      other->mDonks.Append(donk);
    ZUArray<ZUArray<ZOVisibleDonk*>*> lists;
    gThumbnailDonkListsHook(donk, lists);
    ZUArray<ZUArray<ZOVisibleDonk*>*> expectedLists;
    // A view appears once in the result however often it lists the donk: the case with two
    // occurrences expects one list.
    if (c.mInFirst)
      expectedLists.Append(&mThumb->mDonks);
    if (c.mInOther)
      expectedLists.Append(&other->mDonks);
    ASSERT_EQ(lists.GetLength(), expectedLists.GetLength());
    for (int32 i = 0; i < lists.GetLength(); ++i)
      EXPECT_EQ(lists[i], expectedLists[i]);

    donk->RemoveFromWorld();
    EXPECT_EQ(mThumb->mDonks.GetLength(), 1 + c.mLeftInFirst);
    EXPECT_EQ(mThumb->mDonks[0], bystander);
    EXPECT_TRUE(other->mDonks.IsEmpty());
    EXPECT_EQ(donk->IsAnyFlags(EOF_IsDestroyed) != 0, c.mDestroyed);
    EXPECT_EQ(donk->IsAnyFlags(EOF_IsGarbage) != 0, c.mGarbage);
    EXPECT_FALSE(bystander->IsAnyFlags(EOF_IsGarbage | EOF_IsDestroyed));
  }
  mThumb->mDonks.Clear();
  // Outside the editor the views keep what they list.
  gIsEditor = 0;
  ZOVisibleDonk* donk = Make<ZOBoxDonk>();
  other->mDonks.Append(donk);
  donk->RemoveFromWorld();
  EXPECT_EQ(other->mDonks.GetLength(), 1);
  EXPECT_FALSE(donk->IsAnyFlags(EOF_IsGarbage));
  other->mDonks.Clear();
  // The hooks are globals, so they are cleared to keep them from running in later tests.
  gVisibleDonkLeftWorldHook = nullptr;
  gThumbnailDonkListsHook = nullptr;
}

// A thumbnail loaded with its screen is of the old generation, which the incremental collector
// neither traces nor collects: the donks it makes at run time (a game menu filling it) are listed
// nowhere else, so they stay roots while listed and are let go when the list is emptied.
TEST_F(ThumbnailTest, TheDonksOfAnOldGenerationThumbnailSurviveCollectionWhileListed)
{
  // As after a load: the thumbnail and all it reaches are of the old generation.
  mThumb->SetFlags(EOF_IsOldGeneration);
  ZFMarkOldGeneration();
  // Made after the marking, so the mesh and the donk that shows it are young objects which the
  // incremental collector does look at.
  ZORigidMesh* mesh = Box(1.0f);
  ZOVisibleDonk* shown = mThumb->SetPreviewedObject(mesh);
  ASSERT_NE(shown, nullptr);
  // Two whole cycles, so a donk that outlives the first just because it is new would still be
  // caught by the second.
  for (int32 cycle = 0; cycle < 2; ++cycle)
    ZFCollectGarbageInSteps();
  ASSERT_EQ(mThumb->mDonks.GetLength(), 1);
  EXPECT_EQ(static_cast<ZORigidMeshDonk*>(mThumb->mDonks[0])->mRigidMesh, mesh);
  EXPECT_FALSE(shown->IsAnyFlags(EOF_IsGarbage | EOF_IsDestroyed));
  mThumb->ClearDonks();
  EXPECT_TRUE(mThumb->mDonks.IsEmpty());
  // The thumbnail takes back the root flag it gave. If it stayed set, the donk could never be
  // collected.
  EXPECT_FALSE(shown->IsAnyFlags(EOF_IsRoot));
  // A donk that was a root already is left one.
  ZOVisibleDonk* rooted = Make<ZOBoxDonk>();
  // Adding must remember whether the donk was a root before; clearing the flag regardless would
  // let go of an object that someone else holds.
  mThumb->AddDonk(rooted);
  mThumb->ClearDonks();
  EXPECT_TRUE(rooted->IsAnyFlags(EOF_IsRoot));
}

TEST_F(ThumbnailTest, AddToThumbnailPlacesEachPreview)
{
  ZOSOAddToThumbnail* op = Make<ZOSOAddToThumbnail>();
  op->mShouldEmptyFirst = 1;
  op->mDonkScale = ZCVector3(2, 2, 2);
  op->mRotation = ZCEulerRot(0, 100, 0);
  op->mDonkLocation = ZCVector3(1, 2, 3);
  // The fractions test the cut to whole units: 1500.7 becomes 1500 and -2.5 becomes -2, where
  // rounding down would give -3.
  op->mRotationVelocity = ZCVector3(0.9f, 1500.7f, -2.5f);
  ZOSVObject* target = Make<ZOSVObject>();
  ZOSVObjectArray* toAdd = Make<ZOSVObjectArray>();
  target->mVarID = ZUID(u"ThumbVarTarget", 1);
  toAdd->mVarID = ZUID(u"ThumbVarToAdd", 1);
  const std::pair<const char16_t*, ZOStrudelInOutVariable*> pins[] = {{u"Target", target}, {u"ToAdd", toAdd}};
  // Wires the two variables to the operation's pins by hand, as a script network would, since the
  // operation finds its target and its objects through these connections.
  for (const auto& pin : pins)
  {
    ZCEditNetworkVariableIO added;
    added.mID = ZUID(pin.first, 1);
    added.mAllowMultipleConnections = 1;
    added.mAllowRead = added.mAllowWrite = added.mWillRead = added.mWillWrite = 1;
    added.mConnections.Append(ZCEditNetworkNodeIOConnection{pin.second, 0});
    op->mVariables.Append(added);
  }
  target->mDefaultObject = mThumb;
  ZCStrudelEnvironment env;

  // There has to be something in the thumbnail, or the check that it is emptied first would prove
  // nothing.
  mThumb->AddRigidMesh(Box(1.0f));
  ZUArray<int32> outputs;
  op->DoTheStrudel(&env, 0, &outputs);
  EXPECT_TRUE(mThumb->mDonks.IsEmpty()) << "emptied first, nothing to add";

  ZOParticleSystem* system = Make<ZOParticleSystem>();
  toAdd->mDefaultObjects.Append(system);
  // The empty entry between the two objects must be skipped without leaving a gap: three entries
  // give two donks, and the box is at index 1.
  toAdd->mDefaultObjects.Append(nullptr);
  toAdd->mDefaultObjects.Append(Box(0.5f));
  op->DoTheStrudel(&env, 0, &outputs);
  ASSERT_EQ(mThumb->mDonks.GetLength(), 2);
  ZOParticleSystemDonk* particles = DynamicCast<ZOParticleSystemDonk>(mThumb->mDonks[0]);
  ASSERT_NE(particles, nullptr) << "an exact particle system gets its own donk";
  EXPECT_TRUE(particles->IsSpawning());
  ZOVisibleDonk* preview = mThumb->mDonks[1];
  EXPECT_NE(DynamicCast<ZORigidMeshDonk>(preview), nullptr);
  EXPECT_FLOAT_EQ(preview->mScale.mX, 2.0f);
  EXPECT_EQ(preview->mRotation.mYaw, 100);
  EXPECT_FLOAT_EQ(preview->mLocation.mZ, 3.0f);
  EXPECT_EQ(mThumb->mDonkRotationVelocity.mYaw, 1500) << "the spin is truncated to whole units";
  EXPECT_EQ(mThumb->mDonkRotationVelocity.mRoll, -2);

  target->mDefaultObject = mScreen;
  op->DoTheStrudel(&env, 0, &outputs);
  // The operation is still set to empty first, so an unchanged count of 2 also shows that the
  // target's class is checked before anything is cleared.
  EXPECT_EQ(mThumb->mDonks.GetLength(), 2) << "a target that is no thumbnail changes nothing";
  env.Reset();
}
// The engine hook is a plain function pointer and can't capture a local, so each case passes its
// setting through this global.
bool gTestEngineDistortion = false;

bool TestEngineDistortion()
{
  return gTestEngineDistortion;
}

bool TestNoSinglePass()
{
  return false;
}

class ThumbnailPassTest : public ZTFramePassTest
{
};

// Records what a draw sends to the device and compares the whole ordered list. The distortion
// steps must come after the scene and before the pick donks, and both the engine and the thumbnail
// must ask for them.
TEST_F(ThumbnailPassTest, TheDistortionPassFollowsTheSceneWhenBothAskForIt)
{
  // The hooks are shared by the whole program, so a copy is taken here and put back at the end.
  const ZCUIEngineObjectHooks savedHooks = gUIEngineObjectHooks;
  gUIEngineObjectHooks.mUseSinglePassLighting = TestNoSinglePass;
  gUIEngineObjectHooks.mUseDistortionPass = TestEngineDistortion;
  const std::vector<std::string> scene = {"Draw(1, 1, 3, 0, 0, 1)", "Draw(1, 1, 4, 0, 0, 1025)",
                                          "Draw(1, 1, 3, 0, 0, 2)"};
  // The distortion pass first copies the scene, then draws the donk again, and last combines the
  // two with a full-screen quad.
  const std::vector<std::string> distortion = {"CopyFromRenderTarget(0, DistortionScene)",
                                               "Draw(1, 1, 3, 0, 0, 4)", "SetDistortionCompositeShaders(-)",
                                               "DrawFullScreenQuad(-)"};
  const std::string pick = "Draw(2, 1, 3, 0, 0, 1)";
  const struct
  {
    const char* what;
    bool engine;
    int32 thumbnail;
    float originX;
    bool distorted;
    bool drawn;
  } cases[] = {
      {"both on: after the scene, before the pick donks", true, 1, 10.0f, true, true},
      {"the engine without the pass", false, 1, 10.0f, false, true},
      {"the thumbnail without the pass", true, 0, 10.0f, false, true},
      {"a rectangle left of the edge draws nothing", true, 1, -5.0f, false, false},
  };
  for (const auto& c : cases)
  {
    gTestEngineDistortion = c.engine;
    ZOUIThumbnailElement* thumb = ZFCreateObjectOfClass<ZOUIThumbnailElement>(ZUID(), nullptr);
    thumb->SetIsRoot(true);
    thumb->mIsVisible = 1;
    thumb->mIsLockedCamera = 1;
    thumb->mLockedCameraDist = 8.0f;
    thumb->mLockedCameraRot = ZCEulerRot(0, 0, 0);
    thumb->mShouldClear = 0;
    thumb->mUseDistortionPass = c.thumbnail;
    thumb->SetBounds(ZCRect(0.0f, 0.0f, 40.0f, 30.0f));
    ZTRecordingDonk* shown = ZFCreateObjectOfClass<ZTRecordingDonk>(ZUID(), nullptr);
    // The donk's material asks for distortion in all cases, so when the pass is missing, the
    // engine or thumbnail switch is the reason, or the rectangle.
    shown->mUsedMaterialFlags = kPassDistortion | kPassLit;
    // The number becomes the first argument in the recorded draws, which is how the shown donk (1)
    // and the pick donk (2) are told apart.
    mNumbers[shown] = 1;
    thumb->AddDonk(shown);
    ZTRecordingDonk* picked = ZFCreateObjectOfClass<ZTRecordingDonk>(ZUID(), nullptr);
    mNumbers[picked] = 2;
    thumb->mPickDonks.Append(picked);
    thumb->ResetView();
    // Drops what the setup recorded, so the events read below come from Draw alone.
    ClearCalls();

    ZU2DDrawer drawer;
    // The thumbnail's own bounds start at 0, so the drawer's origin decides its place on the
    // target: at -5 the left edge falls outside and even the pick donk isn't drawn.
    drawer.mOrigin = ZCVector2(c.originX, 10.0f);
    thumb->Draw(&drawer);

    std::vector<std::string> passes;
    for (const std::string& event : Events())
    {
      for (const char* kept :
           {"Draw(", "CopyFromRenderTarget(", "SetDistortionCompositeShaders(", "DrawFullScreenQuad("})
      {
        // Searching backwards from position 0 tests whether the event starts with the name. The
        // bracket in the names keeps "Draw(" from matching "DrawFullScreenQuad(", so an event is
        // added at most once.
        if (event.rfind(kept, 0) == 0)
          passes.push_back(event);
      }
    }
    std::vector<std::string> expected;
    if (c.drawn)
    {
      expected = scene;
      if (c.distorted)
        expected.insert(expected.end(), distortion.begin(), distortion.end());
      expected.push_back(pick);
    }
    EXPECT_EQ(passes, expected) << c.what;
    thumb->ClearDonks();
    thumb->mPickDonks.Reset();
    thumb->SetIsRoot(false);
  }
  gUIEngineObjectHooks = savedHooks;
}
}  // namespace
