#include "engine/ui/UILabels.h"

#include <atomic>

#include "foundation/core/FoundationInit.h"

ZREFL_DEFINE_CLASS(ZOUITextLabel, ZOUITEXTLABEL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIButton, ZOUIBUTTON_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIExternalDrawerProxy, ZOUIEXTERNALDRAWERPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIExternalDrawer, ZOUIEXTERNALDRAWER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIProgressBar, ZOUIPROGRESSBAR_MEMBERS)

ZCDrawStateInfo* ZOUITextLabel::GetDrawStateInfo()
{
  return FindDrawStateInfoWithSkinSet(mSkinRef ? &mSkinRef->mTextLabelDrawStateInfos : nullptr);
}

void ZOUITextLabel::ApplySkin()
{
  if (mSkinRef)
    CopySkinSet(mSkinRef->mTextLabelDrawStateInfos);
}

void ZOUIExternalDrawer::Draw(ZU2DDrawer* inDrawer)
{
  // In the editor the element shows like any other, so that it can be seen and picked.
  if (gIsEditor)
  {
    ZOUIElement::Draw(inDrawer);
    return;
  }
  const ZCVector2 origin = inDrawer->mOrigin;
  const ZCRect clip = inDrawer->mClipRect;
  const int32 clipping = inDrawer->mIsClipping;
  inDrawer->mOrigin = ZCVector2(0.0f, 0.0f);
  inDrawer->SetClipRect(ZCRect(0.0f, 0.0f, 0.0f, 0.0f), 0);
  for (ZOUIExternalDrawerProxy* proxy : mExternalDrawers)
  {
    if (proxy)
      proxy->Draw(inDrawer);
  }
  inDrawer->mOrigin = origin;
  inDrawer->SetClipRect(clip, clipping);
}

void ZOUIProgressBar::SetPercent(float inPercent)
{
  // NaN is not a percentage: it shows as none done.
  if (!(inPercent > 0.0f))
    mPercentComplete = 0.0f;
  else if (inPercent > 100.0f)
    mPercentComplete = 100.0f;
  else
    mPercentComplete = inPercent;
}

void ZOUIProgressBar::SetTaskComplete(bool inIsComplete)
{
  std::atomic_ref<int32>(mTaskComplete).store(inIsComplete ? 1 : 0, std::memory_order_release);
}

bool ZOUIProgressBar::IsTaskComplete() const
{
  return std::atomic_ref<int32>(const_cast<int32&>(mTaskComplete)).load(std::memory_order_acquire) != 0;
}

void ZOUIProgressBar::Draw(ZU2DDrawer* inDrawer)
{
  ZCDrawStateInfo* state = GetDrawStateInfo();
  if (!state)
    return;
  const ZCVector2 origin = inDrawer->mOrigin;
  const int32 rotation = inDrawer->mRotation;
  ZCRect local;
  BeginLocalDraw(inDrawer, local);
  DrawBorder(inDrawer, *state, local);
  const float left = local.GetLeft() + 1.0f;
  const float right = local.GetLeft() + (mWidth - 2.0f) * mPercentComplete / 100.0f;
  // At 0 % the right edge falls left of the left one: an inverted quad would draw, so an empty
  // bar draws nothing.
  if (right > left)
    DrawBackground(inDrawer, *state, ZCRect(left, local.GetTop() + 1.0f, right, local.GetTop() + mHeight - 2.0f));
  inDrawer->mOrigin = origin;
  inDrawer->mRotation = rotation;
}
