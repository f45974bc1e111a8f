// The in-game message box until the user interface draws it: on the main thread a box goes to
// the platform's stand-in for the message screen (whose responder stands in for the player
// pressing a button); another thread's box is recorded, answered 0 and shown by the main loop. The record
// is written by one thread and taken by the main thread, so both sides hold one lock.
#include "engine/ui/MessageBoxHelper.h"

#include <mutex>

#include "foundation/core/PlatformThreadManager.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
std::mutex sPendingLock;
}  // namespace

int32 ZCMessageBoxHelper::ShowMessageBox(const ZChar* inText, const ZChar* inCaption, int32 inButtonSet)
{
  if (ZFIsMainThread())
    return ZFAnswerInGameMessageBox(inText, inCaption, inButtonSet);
  std::lock_guard<std::mutex> hold(sPendingLock);
  mCachedMessage = ZUString(inText ? inText : u"");
  mCachedTitle = ZUString(inCaption ? inCaption : u"");
  mCachedFlags = inButtonSet;
  return 0;
}

int32 ZCMessageBoxHelper::HasPendingMessage()
{
  std::lock_guard<std::mutex> hold(sPendingLock);
  return mCachedMessage.GetStringLength() > 0 ? 1 : 0;
}

void ZCMessageBoxHelper::ShowPendingMessage()
{
  ZUString text;
  ZUString caption;
  int32 buttonSet = 0;
  {
    std::lock_guard<std::mutex> hold(sPendingLock);
    text = mCachedMessage;
    caption = mCachedTitle;
    buttonSet = mCachedFlags;
    mCachedMessage = ZUString();
    mCachedTitle = ZUString();
    mCachedFlags = 0;
  }
  if (text.GetStringLength() == 0)
    return;
  ShowMessageBox(text.GetCString(), caption.GetStringLength() > 0 ? caption.GetCString() : nullptr,
                 buttonSet);
}
