#include "engine/ui/UIElements.h"

#include <atomic>

#include "engine/render/RenderView.h"

ZREFL_DEFINE_RECORD(ZCSideLayout, ZCSIDELAYOUT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIElement, ZOUIELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIContainer, ZOUICONTAINER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIScreen, ZOUISCREEN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIProgressBar, ZOUIPROGRESSBAR_MEMBERS)

int32 gUIActiveController = 0;

namespace
{
void NoTick(ZOUIScreen*)
{
}
bool NotConsumed(ZOUIScreen*, int32, int32, int32, float)
{
  return false;
}
}  // namespace

const ZCUIScreenHooks kDefaultUIScreenHooks = {NoTick, NotConsumed, NotConsumed};
ZCUIScreenHooks gUIScreenHooks = kDefaultUIScreenHooks;

bool ZOUIElement::HandleKeyInput(int32, int32, int32, float)
{
  return false;
}

void ZOUIElement::OnAddedToContainer(ZOUIContainer* inContainer)
{
  mUIContainer = inContainer;
}

void ZOUIElement::OnBecameTopScreen()
{
}

float ZOUIElement::GetTextHeight(const ZChar*)
{
  return 0.0f;
}

void ZOUIElement::SetText(const ZUString& inText)
{
  mTextData = inText;
}

void ZOUIElement::FireCommanderTriggers(const ZUString& inText)
{
  const ZUString name = inText.ToUpper();
  for (int32 i = 0; i < mStrudelPieces.GetLength(); ++i)
  {
    ZOStrudelPiece* piece = mStrudelPieces[i];
    if (piece && piece->IsOfClass(ZOSTCommander::sClass) && static_cast<ZOSTCommander*>(piece)->mName == name)
      static_cast<ZOSTCommander*>(piece)->Trigger(&mStrudelEnv, nullptr, nullptr, nullptr);
  }
}

void ZOUIElement::SetBounds(const ZCRect& inBounds)
{
  mBounds = inBounds;
  Relayout(0);
}

void ZOUIElement::Relayout(int32)
{
}

void ZOUIElement::Draw(ZU2DDrawer*)
{
}

ZOUIElement* ZOUIElement::FindElementByName(const ZChar* inName)
{
  if (mID == ZUID(inName))
    return this;
  if (!IsOfClass(ZOUIContainer::sClass))
    return nullptr;
  for (ZOUIElement* element : static_cast<ZOUIContainer*>(this)->mUIElements)
  {
    if (ZOUIElement* found = element ? element->FindElementByName(inName) : nullptr)
      return found;
  }
  return nullptr;
}

void ZOUIElement::PostCreate()
{
  ZOObject::PostCreate();
  mStrudelEnv.mOwner = ZCEditNetworkOwner::Object(this);
}

void ZOUIElement::PostLoad()
{
  ZOObject::PostLoad();
  mStrudelEnv.mOwner = ZCEditNetworkOwner::Object(this);
}

void ZOUIContainer::OnBecameTopScreen()
{
  for (ZOUIElement* element : mUIElements)
  {
    if (element)
      element->OnBecameTopScreen();
  }
}

void ZOUIScreen::Tick()
{
  gUIScreenHooks.mTick(this);
}

bool ZOUIScreen::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  return gUIScreenHooks.mHandleInput(this, inController, inCode, inEventType, inValue);
}

bool ZOUIScreen::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  return gUIScreenHooks.mHandleAnalogInput(this, inController, inCode, inEventType, inValue);
}

void ZOUIScreen::Reset(int32)
{
}

void ZOUIScreen::ReapplyMouseConfinement()
{
}

void ZOUIScreen::OnPushed(ZURenderView* inView)
{
  mRenderView = inView;
}

void ZOUIScreen::OnPopped(int32)
{
  mRenderView = nullptr;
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
