// Elements drawn on the GL device: a button shows the draw state of its focus (the keyboard-focus
// bit never picks another state), a progress bar fills the part of its inside that its percentage
// says (nothing at 0 %), and a label drawn through a skin lights text pixels only in its bounds.
#include "tests/d3d/gl/FixedShaderGLFixture.h"

#include <filesystem>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/core/Zarnith.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/Fonts.h"
#include "engine/render/FrameSeams.h"
#include "engine/ui/UILabels.h"
#include "engine/ui/UIScreen.h"

namespace
{
// Draws a screen with one element into the fixture's target and reads the pixels back. SetUp
// supplies the white texture through a hook and roots a full-size screen. Each test adds its
// element with Add, gives it colours through SetState or a skin, and calls DrawScreen, which can
// be repeated after a change of focus or percentage. TearDown puts the hook back before the base
// fixture shuts down.
class UIPixelTest : public ZTFixedShaderGLTest
{
protected:
  void SetUp() override
  {
    ZTFixedShaderGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    gZarnith->mWhiteTexture = MakePicture(4, 4, 0xFFFFFFFFu);
    mSavedWhiteHook = gGetWhiteTextureHook;
    // The lambda captures nothing, so it converts to the plain function pointer the hook needs. It
    // looks up gZarnith on each call and returns null once the engine is gone.
    gGetWhiteTextureHook = [] { return gZarnith ? gZarnith->mWhiteTexture : nullptr; };
    mDevice->SetDepthStencilSurface(nullptr);
    mScreen = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    mScreen->SetIsRoot(true);
    // The base fixture's list of rooted objects, which keeps the screen alive for the whole test.
    mRooted.push_back(mScreen);
    mScreen->mIsVisible = 1;
    mScreen->SetBounds(ZCRect(0.0f, 0.0f, 640.0f, 480.0f));
  }
  void TearDown() override
  {
    if (mDevice)
    {
      gGetWhiteTextureHook = mSavedWhiteHook;
      if (gZarnith)
        gZarnith->mWhiteTexture = nullptr;
    }
    ZTFixedShaderGLTest::TearDown();
  }

  template <class T>
  T* Add(const ZCRect& inBounds)
  {
    T* element = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), mScreen, nullptr, nullptr, 0));
    element->mIsVisible = 1;
    // Both kinds of focus are allowed, so a test can give an element either one through
    // SetFocusedElement.
    element->mAcceptsFocus = 1;
    element->mAcceptsKeyboardFocus = 1;
    element->SetBounds(inBounds);
    mScreen->AddUIElement(element, -1);
    return element;
  }

  // The slot and the flags are separate: the slot says where the state is stored, the flags say
  // which element condition it stands for. Without mShouldUseThisStateDrawInfo the entry would not
  // be marked for use.
  static void SetState(ZOUIElement* ioElement, int32 inSlot, int32 inFlags, const ZCByteColor& inColor)
  {
    ZCDrawStateInfo& state = ioElement->mDrawStateInfos.mDrawStateInfos[inSlot];
    state.mShouldUseThisStateDrawInfo = 1;
    state.mDrawStateFlags = inFlags;
    state.mBackgroundColor = inColor;
  }

  // The screen drawn on black into the 640 x 480 target.
  std::vector<uint32_t> DrawScreen()
  {
    ZRBeginScene();
    ZRClear(1, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
    ZRSetViewport(ZCRect(0.0f, 0.0f, 640.0f, 480.0f));
    ZRSetCullMode(0);
    ZU2DDrawer drawer;
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes a
    // rectangle from 100 to 200 cover exactly columns 100 to 199.
    drawer.SetPixelOrigin(ZCVector2(-0.5f, -0.5f));
    mScreen->Draw(&drawer);
    // Whatever the drawer still holds must reach the target before the scene ends and the pixels
    // are read.
    drawer.Flush();
    ZREndScene();
    return Read(mTarget);
  }

  // Drops alpha, so expected colours are written as 0xRRGGBB. The position must lie inside the 640
  // x 480 target, as nothing is checked here.
  static uint32_t RGB(const std::vector<uint32_t>& inPixels, int32 inX, int32 inY)
  {
    return inPixels[size_t(inY * 640 + inX)] & 0xFFFFFFu;
  }

  ZOTexture* (*mSavedWhiteHook)() = nullptr;
  ZOUIScreen* mScreen = nullptr;
};

TEST_F(UIPixelTest, AButtonShowsTheStateOfItsFocus)
{
  struct Case
  {
    const char* mName;
    bool mPointer;
    bool mKeyboard;
    uint32_t mExpected;
  };
  const Case cases[] = {
      {"unfocused: state 0", false, false, 0xC82828u},
      {"pointer focus: state 1", true, false, 0x28C828u},
      {"keyboard focus alone: still state 0", false, true, 0xC82828u},
      {"both: state 1", true, true, 0x28C828u},
  };
  ZOUIButton* button = Add<ZOUIButton>(ZCRect(100.0f, 100.0f, 200.0f, 140.0f));
  SetState(button, 0, 0, ZCByteColor(200, 40, 40, 255));
  SetState(button, 1, EUISF_Focused, ZCByteColor(40, 200, 40, 255));
  for (const Case& test : cases)
  {
    // Both focuses are set in every case, with null clearing the one left by the case before.
    mScreen->SetFocusedElement(test.mPointer ? button : nullptr, false);
    mScreen->SetFocusedElement(test.mKeyboard ? button : nullptr, true);
    const std::vector<uint32_t> pixels = DrawScreen();
    EXPECT_EQ(RGB(pixels, 150, 120), test.mExpected) << test.mName;
    // Columns 99 and 200 are the first ones outside the button, since its right edge is exclusive.
    EXPECT_EQ(RGB(pixels, 99, 120), 0u) << test.mName;
    EXPECT_EQ(RGB(pixels, 200, 120), 0u) << test.mName;
  }
}

TEST_F(UIPixelTest, AProgressBarFillsItsShareAndNothingAtZero)
{
  struct Case
  {
    float mPercent;
    int32 mLastFilled;  // the last column lit inside, -1 for none
  };
  // The bar spans x 100 to 302: its inside starts a pixel in, and a full bar is 200 wide.
  const Case cases[] = {{0.0f, -1}, {25.0f, 150}, {50.0f, 200}, {100.0f, 300}};
  ZOUIProgressBar* bar = Add<ZOUIProgressBar>(ZCRect(100.0f, 200.0f, 302.0f, 220.0f));
  // Add switched this on. Only state 0 is set up for the bar, so it should not take focus.
  bar->mAcceptsFocus = 0;
  SetState(bar, 0, 0, ZCByteColor(40, 80, 220, 255));
  for (const Case& test : cases)
  {
    bar->mPercentComplete = test.mPercent;
    const std::vector<uint32_t> pixels = DrawScreen();
    int32 last = -1;
    // Scans the bar's middle row and keeps the last column in the fill colour (40, 80, 220 is
    // 0x2850DC), or -1 if there is none.
    for (int32 x = 0; x < 640; ++x)
      last = RGB(pixels, x, 210) == 0x2850DCu ? x : last;
    // One column of rounding is allowed for a filled bar, but an empty one must match -1 exactly.
    EXPECT_NEAR(last, test.mLastFilled, test.mLastFilled < 0 ? 0 : 1) << test.mPercent << " %";
  }
}

TEST_F(UIPixelTest, ASkinnedLabelLightsTextOnlyInItsBounds)
{
  const std::string file = std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/EngineFonts.zo";
  // The container's file has to be registered before the font inside it is looked up by name.
  mManager->SetContainerFileName(ZUID(u"EngineFonts", 1), ZUString(ZTEnginePath(file).c_str()));
  ZOFont* font = DynamicCast<ZOFont>(ZFFindOrLoadObject(u"EngineFonts.Mid"));
  ASSERT_NE(font, nullptr);
  if (font->mLocalContainer)
  {
    font->mLocalContainer->SetIsRoot(true);
    mRooted.push_back(font->mLocalContainer);
  }
  ZOSkinReference* skin = ZFCreateObjectOfClass<ZOSkinReference>(ZUID(), nullptr);
  skin->SetIsRoot(true);
  mRooted.push_back(skin);
  // The label gets no draw state of its own in this test: font and colour are set only on the
  // skin.
  ZCDrawStateInfo& state = skin->mTextLabelDrawStateInfos.mDrawStateInfos[0];
  state.mShouldUseThisStateDrawInfo = 1;
  state.mTextFont = font;
  state.mTextColor = ZCByteColor(255, 255, 255, 255);
  ZOUITextLabel* label = Add<ZOUITextLabel>(ZCRect(50.0f, 300.0f, 250.0f, 340.0f));
  label->mSkinRef = skin;
  label->SetText(ZUString(u"Paused"));
  const std::vector<uint32_t> pixels = DrawScreen();
  int32 inside = 0;
  int32 outside = 0;
  for (int32 y = 0; y < 480; ++y)
    for (int32 x = 0; x < 640; ++x)
    {
      // Any pixel that is not pure black counts, so faint glyph edges outside the bounds would
      // fail the test too.
      if (RGB(pixels, x, y) == 0)
        continue;
      const bool within = x >= 50 && x < 250 && y >= 300 && y < 340;
      (within ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 40);
  EXPECT_EQ(outside, 0);
}
}  // namespace
