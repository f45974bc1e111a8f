// Labels, the progress bar and the external drawer on the drawer's batch.
#include <gtest/gtest.h>

#include "tests/engine/ui/UITreeFixture.h"

namespace
{
using UILabelsTest = ZTUITreeTest;

const ZCByteColor kBarRed(255, 0, 0, 255);

TEST_F(UILabelsTest, ProgressBarClampsAndFillsItsShare)
{
  const struct
  {
    float set;
    float stored;
    int32 vertices;  // border (none here) plus the bar
    float right;     // the bar's right edge
  } cases[] = {
      {150.0f, 100.0f, 4, 100.0f},  // 99 pixels: one in from the left, two short of the right
      {-5.0f, 0.0f, 0, 0.0f},       // an empty bar draws nothing, not an inverted quad
      {50.0f, 50.0f, 4, 50.0f},
  };
  for (const auto& c : cases)
  {
    ZOUIScreen* screen = MakeScreen();
    ZOUIProgressBar* bar = Add<ZOUIProgressBar>(screen, ZCRect(0, 0, 102, 20));
    SetState(bar->mDrawStateInfos.mDrawStateInfos[0], 0, kBarRed);
    bar->SetPercent(c.set);
    EXPECT_FLOAT_EQ(bar->mPercentComplete, c.stored) << c.set;
    ZU2DDrawer drawer;
    bar->Draw(&drawer);
    ASSERT_EQ(drawer.mVertices.GetLength(), c.vertices) << c.set;
    if (c.vertices)
    {
      EXPECT_FLOAT_EQ(drawer.mVertices[0].mX, 1.0f) << "one pixel in from the left";
      EXPECT_FLOAT_EQ(drawer.mVertices[3].mX, c.right) << c.set;
    }
  }
}

// An element draws with its stereoscopic depth as the batch constant and gives the drawer its
// own back afterwards; the class default is the drawer's 1.0, so such an element batches on.
TEST_F(UILabelsTest, AnElementsBatchConstantIsItsDepthForItsOwnDrawOnly)
{
  const struct
  {
    float mDepth;
    bool mFlushed;  // a different constant ends the element's batch when the drawer's returns
  } cases[] = {{-1.0f, false}, {0.5f, true}, {1.0f, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mDepth);
    ZOUIScreen* screen = MakeScreen();
    ZOUIElement* panel = Add<ZOUIElement>(screen, ZCRect(0, 0, 102, 20));
    EXPECT_FLOAT_EQ(panel->mStereoscopicDepth, 1.0f);
    if (c.mDepth >= 0.0f)
      panel->mStereoscopicDepth = c.mDepth;
    SetState(panel->mDrawStateInfos.mDrawStateInfos[0], 0, kBarRed);
    ZU2DDrawer drawer;
    panel->Draw(&drawer);
    EXPECT_FLOAT_EQ(drawer.mColorMultiplier, 1.0f);
    EXPECT_EQ(drawer.mVertices.IsEmpty(), c.mFlushed);
  }
}

TEST_F(UILabelsTest, ALabelUsesTheSkinsLabelStatesNeverItsBaseStates)
{
  ZOSkinReference* skin = ZFCreateObjectOfClass<ZOSkinReference>(ZUID(), nullptr);
  skin->SetIsRoot(true);
  mRooted.push_back(skin);
  SetState(skin->mBaseDrawStateInfos.mDrawStateInfos[0], 0, kBarRed);
  ZOUIScreen* screen = MakeScreen();
  ZOUITextLabel* label = Add<ZOUITextLabel>(screen, ZCRect(0, 0, 10, 10));
  ZOUIButton* button = Add<ZOUIButton>(screen, ZCRect(0, 0, 10, 10));
  label->mSkinRef = skin;
  button->mSkinRef = skin;
  EXPECT_EQ(label->GetDrawStateInfo(), nullptr);
  EXPECT_EQ(button->GetDrawStateInfo(), &skin->mBaseDrawStateInfos.mDrawStateInfos[0]);
  SetState(skin->mTextLabelDrawStateInfos.mDrawStateInfos[2], 0, kBarRed);
  EXPECT_EQ(label->GetDrawStateInfo(), &skin->mTextLabelDrawStateInfos.mDrawStateInfos[2]);
  label->ApplySkin();
  EXPECT_TRUE(label->mDrawStateInfos.mDrawStateInfos[2].mShouldUseThisStateDrawInfo);
}

int gProxyDraws = 0;
ZCVector2 gProxyOrigin;
int32 gProxyClipping = -1;

class ZTCountingProxy : public ZOUIExternalDrawerProxy
{
public:
  void Draw(ZU2DDrawer* inDrawer) override
  {
    ++gProxyDraws;
    gProxyOrigin = inDrawer->mOrigin;
    gProxyClipping = inDrawer->mIsClipping;
  }
};

TEST_F(UILabelsTest, ExternalDrawersDrawAbsoluteAndUnclipped)
{
  ZOUIScreen* screen = MakeScreen();
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(40, 40, 100, 100));
  box->mClipsElements = 1;
  box->mScrollOffset = ZCVector2(5, 5);
  ZOUIExternalDrawer* drawer = Add<ZOUIExternalDrawer>(box, ZCRect(0, 0, 10, 10));
  // Lives for the process and carries its base class: the collector may still trace it after
  // the test (game code derives its proxies the same way, bound to classes of their own).
  static ZTCountingProxy proxy;
  proxy.mClass = ZOUIExternalDrawerProxy::sClass;
  gProxyDraws = 0;
  drawer->mExternalDrawers.Append(&proxy);
  ZU2DDrawer batch;
  screen->SetBounds(ZCRect(0, 0, 640, 480));
  screen->Draw(&batch);
  EXPECT_EQ(gProxyDraws, 1);
  EXPECT_FLOAT_EQ(gProxyOrigin.mX, 0.0f);
  EXPECT_FLOAT_EQ(gProxyOrigin.mY, 0.0f);
  EXPECT_EQ(gProxyClipping, 0);
  drawer->mExternalDrawers.Clear();
}

// Recompressing a texture names its new form on every live element that shows it in its first
// state, as the start-up hook runs it; an element showing it in another state, or another
// texture, keeps its text.
TEST_F(UILabelsTest, RecompressingATextureCaptionsTheElementsShowingIt)
{
  ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(u"Hull"), nullptr);
  texture->mWidth = 64;
  texture->mHeight = 32;
  ZO2DTexture* other = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
  ZOUIScreen* screen = MakeScreen();
  ZOUIElement* shows = Add<ZOUIElement>(screen, ZCRect(0, 0, 10, 10));
  ZOUIElement* hovered = Add<ZOUIElement>(screen, ZCRect(0, 0, 10, 10));
  ZOUIElement* elsewhere = Add<ZOUIElement>(screen, ZCRect(0, 0, 10, 10));
  shows->mDrawStateInfos.mDrawStateInfos[0].mBackgroundTexture = texture;
  hovered->mDrawStateInfos.mDrawStateInfos[1].mBackgroundTexture = texture;
  elsewhere->mDrawStateInfos.mDrawStateInfos[0].mBackgroundTexture = other;
  for (ZOUIElement* element : {shows, hovered, elsewhere})
    element->SetText(ZUString(u"before"));

  auto* saved = gSetTextureCaptionHook;
  ZFInstallTextureCaptionHook();
  texture->mCompressionType = ETCT_DXT1;
  texture->OnMemberVarChanged(u"mCompressionType");
  gSetTextureCaptionHook = saved;
  EXPECT_EQ(shows->mTextData, texture->GetEditorCaption());
  EXPECT_NE(shows->mTextData.Find(u"Hull"), -1);
  EXPECT_NE(shows->mTextData.Find(u"64x32"), -1);
  EXPECT_EQ(hovered->mTextData, ZUString(u"before"));
  EXPECT_EQ(elsewhere->mTextData, ZUString(u"before"));
}
}  // namespace
