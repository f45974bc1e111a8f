#include "engine/ui/UIElements.h"

#include <atomic>

#include "engine/render/RenderView.h"

ZREFL_DEFINE_RECORD(ZCSideLayout, ZCSIDELAYOUT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIElement, ZOUIELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIContainer, ZOUICONTAINER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIScreen, ZOUISCREEN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIProgressBar, ZOUIPROGRESSBAR_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUITextEdit, ZOUITEXTEDIT_MEMBERS)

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

int32 ZOUIElement::OnAddedToContainer(ZOUIContainer* inContainer)
{
  mUIContainer = inContainer;
  return 1;
}

ZOUIScreen* ZOUIElement::GetScreen()
{
  ZOUIElement* outermost = this;
  while (outermost->mUIContainer)
    outermost = outermost->mUIContainer;
  return outermost->IsOfClass(ZOUIScreen::sClass) ? static_cast<ZOUIScreen*>(outermost) : nullptr;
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

int32 ZOUIContainer::AddUIElement(ZOUIElement* inUIElement, int32 inIndex)
{
  ZFAssert(inUIElement->mLocalContainer == this);
  if (inIndex == -1)
    mUIElements.Append(inUIElement);
  else
    mUIElements.InsertAt(inIndex, inUIElement);
  inUIElement->mUIContainer = this;
  return inUIElement->OnAddedToContainer(this);
}

void ZOUIScreen::Tick()
{
  gUIScreenHooks.mTick(this);
}

bool ZOUIScreen::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (gUIScreenHooks.mHandleInput(this, inController, inCode, inEventType, inValue))
    return true;
  // Until focus handling exists, keys go to the element a screen was given to focus.
  return mFocusedElement && mFocusedElement->HandleKeyInput(inController, inCode, inEventType, inValue);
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
  // A screen pushed on top is the top screen now: its elements activate (the command line reads
  // its history then). One pushed beneath others waits until it comes up.
  if (inView && inView->GetTopScreen() == this)
    OnBecameTopScreen();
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

void ZOUITextEdit::SetText(const ZUString& inText)
{
  mCursorPos = 0;
  mFirstCharToDrawIndex = 0;
  mSelectionEndPos = -1;
  ZOUIElement::SetText(inText);
}

bool ZOUITextEdit::HandleKeyInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  ZUArray<ZChar>& chars = mTextData.GetArray();
  if (chars.IsEmpty())
    mTextData = ZUString(u"");
  const int32 count = mTextData.GetStringLength();
  // A caret left out of range by a direct write of the text stands at its end.
  if (mCursorPos < 0 || mCursorPos > count)
    mCursorPos = count;
  bool handled = false;
  if (inEventType == 0 || inEventType == 2)
  {
    switch (inCode)
    {
      case 35:  // End
        mCursorPos = count;
        mSelectionEndPos = count;
        mPixelWidth = 0;
        handled = true;
        break;
      case 36:  // Home
        mCursorPos = 0;
        mSelectionEndPos = 0;
        mPixelWidth = 0;
        handled = true;
        break;
      case 37:  // Left
        if (mCursorPos > 0)
          --mCursorPos;
        mSelectionEndPos = -1;
        mPixelWidth = 0;
        handled = true;
        break;
      case 39:  // Right
        if (mCursorPos < count)
          ++mCursorPos;
        mSelectionEndPos = -1;
        mPixelWidth = 0;
        handled = true;
        break;
      case 46:  // Delete
        mPixelWidth = 0;
        if (mCursorPos < count)
          chars.RemoveAt(mCursorPos);
        mSelectionEndPos = -1;
        handled = true;
        break;
      default:
        break;
    }
  }
  else if (inEventType == 3)
  {
    mPixelWidth = 0;
    const ZChar character = ZChar(inCode);
    if (character == 8)
    {
      if (mCursorPos > 0)
      {
        --mCursorPos;
        chars.RemoveAt(mCursorPos);
      }
      mSelectionEndPos = -1;
    }
    else if (character != 9 && character != 13 && character != 27 && character != 0)
    {
      chars.InsertAt(mCursorPos, character);
      ++mCursorPos;
      mSelectionEndPos = -1;
      handled = true;
    }
  }
  return handled || ZOUIElement::HandleKeyInput(inController, inCode, inEventType, inValue);
}
