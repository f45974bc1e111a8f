/*
 * Keeps a ring of entered commands and the text field that fills and browses it. Submitting a line
 * stores it in the ring and hands it to gZarnith as text to execute. The ring is shared by all
 * fields: it is read from disk when a field's screen first becomes the top one, and written back
 * when a field is deleted. Saving depends on that load having run.
 */
#include "engine/core/CommandLine.h"

#include "engine/core/Zarnith.h"
#include "engine/render/RenderView.h"
#include "foundation/io/PlatformFileManager.h"

ZREFL_DEFINE_CLASS(ZOUICommanderEdit, ZOUICOMMANDEREDIT_MEMBERS)

ZUString sCommanderHistory[kCommanderHistorySize];
// Next slot to write; once the ring is full, this is also the oldest entry.
int32 sCommanderHistoryHead = 0;
int32 sIsCommanderHistoryLoaded = 0;

namespace
{
void PopCommanderScreen(ZOUIElement* inField)
{
  ZOUIScreen* screen = inField->GetScreen();
  if (screen && screen->mRenderView)
    screen->mRenderView->PopScreen(0);
}
}  // namespace

ZUString ZFGetCommanderHistoryFileName()
{
  const ZUString folder = gFileManager ? gFileManager->GetPlatformConfigFolder() : ZUString(u"");
  return ZUString::Format(u"%ls\\EditorCmdHistory.txt", folder.GetCString());
}

void ZFLoadCommanderHistory()
{
  // Clearing first leaves every slot empty when the file is missing or has no text.
  for (ZUString& slot : sCommanderHistory)
    slot = ZUString(u"");
  const ZUString fileName = ZFGetCommanderHistoryFileName();
  ZUString text;
  text.LoadFromFile(fileName.GetCString());
  if (text.GetStringLength() > 0)
  {
    for (int32 i = 0; i < kCommanderHistorySize; ++i)
    {
      const ZUString key = ZUString::Format(u"historyline%i", i);
      ZUString value;
      text.GetValueForKey(value, key.GetCString(), 0);
      if (value == u"(null)")
        value = ZUString(u"");
      sCommanderHistory[i] = value;
    }
  }
  // Set even if nothing was read, so the load is not repeated and a later save may write. The file
  // lists entries oldest first, so head 0 again points at the oldest.
  sIsCommanderHistoryLoaded = 1;
  sCommanderHistoryHead = 0;
}

void ZFSaveCommanderHistory()
{
  // The field is deleted with the object tables, after the file manager is gone: the
  // shutdown's own save has written the file then, and a path without its folder would
  // name a file at the root.
  if (!sIsCommanderHistoryLoaded || !gFileManager)
    return;
  ZUString text(u"");
  for (int32 i = 0; i < kCommanderHistorySize; ++i)
  {
    // Starts at the head to write oldest first: with head 3, slot 3 becomes historyline0 and slot
    // 2 the last line.
    const ZUString& slot = sCommanderHistory[(sCommanderHistoryHead + i) % kCommanderHistorySize];
    text += ZUString::Format(u"historyline%i=%ls\n", i, slot.GetStringLength() > 0 ? slot.GetCString() : u"");
  }
  text.SaveToFile(ZFGetCommanderHistoryFileName().GetCString(), 0);
}

void ZFCreateCommanderScreen()
{
  ZOUIScreen* screen = static_cast<ZOUIScreen*>(
      ZFCreateObject(ZOUIScreen::sClass, ZUID(u"CommanderScreen", 1), nullptr, nullptr, nullptr, 0));
  if (!screen)
    return;
  screen->mShouldIgnoreFocusChangeButtons = 1;
  ZOUICommanderEdit* field = static_cast<ZOUICommanderEdit*>(
      ZFCreateObject(ZOUICommanderEdit::sClass, ZUID(), screen, nullptr, nullptr, 0));
  if (!field)
    return;
  const float lineHeight = field->GetLineHeight();
  const ZCSideLayout layouts[4] = {
      {0, 0.0f, nullptr, 0, 0},
      {0, 0.8f, nullptr, 0, 0},
      {0, 1.0f, nullptr, 0, 0},
      {1, lineHeight, field, 1, 0},
  };
  for (int32 side = 0; side < 4; ++side)
    field->mSideLayouts[side] = layouts[side];
  field->mShouldHideCommanderWhenDone = 1;
  // The field is the screen's one element: it takes both focuses whenever the screen is pushed.
  field->mIsVisible = 1;
  field->mAcceptsFocus = 1;
  field->mAcceptsKeyboardFocus = 1;
  screen->AddUIElement(field, -1);
  screen->mFocusedElement = field;
  // Published only once the screen is complete; the early returns above leave mCommanderScreen
  // untouched.
  if (gZarnith)
    gZarnith->mCommanderScreen = screen;
}

void ZOUICommanderEdit::AddToHistory()
{
  if (mTextData.GetStringLength() == 0)
    return;
  // Overwrites the oldest entry when the ring is full; repeated commands each take a slot.
  sCommanderHistory[sCommanderHistoryHead] = ZUString(mTextData.GetCString());
  sCommanderHistoryHead = (sCommanderHistoryHead + 1) % kCommanderHistorySize;
}

void ZOUICommanderEdit::ShowHistoryEntry()
{
  // An unused slot shows as an empty line.
  const ZUString& entry = sCommanderHistory[mMyHistoryHeadIndex];
  mTextData = ZUString(entry.GetStringLength() > 0 ? entry.GetCString() : u"");
  mCursorPos = mTextData.GetStringLength();
}

bool ZOUICommanderEdit::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  // Code 9 closes the screen under event type 0, so its type 3 event is swallowed before the base
  // edit sees it.
  if (inEventType == 3 && inCode == 9)
    return true;
  if (inEventType != 0)
    return ZOUITextEdit::HandleInput(inController, inCode, inEventType, inValue);
  switch (inCode)
  {
    case 9:
    case 27:
      PopCommanderScreen(this);
      break;
    case 13:
      AddToHistory();
      if (gZarnith)
        gZarnith->mTextToExecute = ZUString(mTextData.GetStringLength() > 0 ? mTextData.GetCString() : u"");
      // Cleared only after the history and mTextToExecute have taken their copies.
      mTextData = ZUString(u"");
      mCursorPos = 0;
      // Browsing restarts at the head: a command stored in slot 4 moves the head to 5, and code 38
      // then steps back to 4.
      mMyHistoryHeadIndex = sCommanderHistoryHead;
      if (mShouldHideCommanderWhenDone)
        PopCommanderScreen(this);
      break;
    case 38:
      mMyHistoryHeadIndex = mMyHistoryHeadIndex - 1 < 0 ? kCommanderHistorySize - 1 : mMyHistoryHeadIndex - 1;
      ShowHistoryEntry();
      break;
    case 40:
      mMyHistoryHeadIndex = mMyHistoryHeadIndex + 1 >= kCommanderHistorySize ? 0 : mMyHistoryHeadIndex + 1;
      ShowHistoryEntry();
      break;
    default:
      // The base result is dropped: every type 0 event counts as handled.
      ZOUITextEdit::HandleInput(inController, inCode, inEventType, inValue);
      break;
  }
  return true;
}

void ZOUICommanderEdit::OnBecameTopScreen()
{
  ZOUITextEdit::OnBecameTopScreen();
  if (!sIsCommanderHistoryLoaded)
    ZFLoadCommanderHistory();
}

void ZOUICommanderEdit::Delete()
{
  // Writes nothing if the history was never loaded, so an unopened field cannot blank the saved
  // file.
  ZFSaveCommanderHistory();
  ZOUITextEdit::Delete();
}
