#include "engine/render/RenderView.h"

#include "engine/render/ViewScreens.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"

ZREFL_DEFINE_CLASS(ZOTexture, ZOTEXTURE_MEMBERS)

namespace
{
// Holds the view's lock for a scope. A view made before the thread manager exists has no lock
// and needs none: nothing else runs yet.
class ZUViewLock
{
public:
  explicit ZUViewLock(ZUPlatformLock* inLock) : mLock(inLock)
  {
    if (mLock)
      mLock->Lock();
  }
  ~ZUViewLock()
  {
    if (mLock)
      mLock->Unlock();
  }
  ZUViewLock(const ZUViewLock&) = delete;
  ZUViewLock& operator=(const ZUViewLock&) = delete;

private:
  ZUPlatformLock* mLock;
};

// Where the stand-in camera starts until the renderer sets its own values.
constexpr float kDefaultNearPlane = 10.0f;
constexpr float kDefaultFarPlane = 100000.0f;
constexpr float kDefaultFieldOfView = 1.5707964f;
}  // namespace

void ZOTexture::RebuildPlatformTexture()
{
}

ZUCameraView::ZUCameraView()
    : mNearPlane(kDefaultNearPlane),
      mFarPlane(kDefaultFarPlane),
      mEyeLocation(0.0f, 0.0f, 0.0f),
      mEyeRotation(0, 0, 0),
      mFieldOfView(kDefaultFieldOfView),
      mLightingType(ECVL_Lit),
      mOwnerBrain(nullptr)
{
}

void ZUCameraView::SetLocationAndRotation(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  mEyeLocation = inLocation;
  mEyeRotation = inRotation;
}

ZURenderView::ZURenderView(float inWidth, float inHeight)
    : mClearColor(0, 0, 0, 255),
      mWidth(inWidth),
      mHeight(inHeight),
      mMouseX(0.0f),
      mMouseY(0.0f),
      mLock(gThreadManager ? gThreadManager->CreateLock() : nullptr),
      mLastRenderTime(0.0f),
      mRenderInterval(1.0f),
      mIsCameraViewRenderingEnabled(1)
{
}

ZURenderView::~ZURenderView()
{
  for (ZUCameraView* view : mCameraViews)
    delete view;
  mCameraViews.Clear();
  if (mLock && gThreadManager)
    gThreadManager->DeleteLock(&mLock);
}

void* ZURenderView::GetWindowHandle()
{
  return nullptr;
}

void ZURenderView::SetTitle(const ZChar* inTitle)
{
  mTitle = ZUString(inTitle ? inTitle : u"");
}

void ZURenderView::GetTitle(ZChar* outTitle)
{
  constexpr int32 kTitleBufferLength = 100;
  const ZChar* title = mTitle.GetCString();
  int32 i = 0;
  for (; title && title[i] && i < kTitleBufferLength - 1; ++i)
    outTitle[i] = title[i];
  outTitle[i] = 0;
}

void ZURenderView::SetSize(int32 inWidth, int32 inHeight)
{
  mWidth = static_cast<float>(inWidth);
  mHeight = static_cast<float>(inHeight);
  // The screens' layout and the camera views' viewports follow once they draw.
}

ZOUIScreen* ZURenderView::GetTopScreen()
{
  ZUViewLock lock(mLock);
  return mScreens.IsEmpty() ? nullptr : mScreens.GetLast();
}

ZOUIScreen* ZURenderView::GetBottomScreen()
{
  ZUViewLock lock(mLock);
  return mScreens.IsEmpty() ? nullptr : mScreens[0];
}

bool ZURenderView::IsFromTemplate(ZOUIScreen* inScreen, ZOUIScreen* inTemplate)
{
  return inScreen && inTemplate &&
         (inScreen == inTemplate || ZFScreenAsObject(inScreen)->mTemplate == ZFScreenAsObject(inTemplate));
}

bool ZURenderView::IsOnUIStack(ZOUIScreen* inTemplate)
{
  ZUViewLock lock(mLock);
  for (ZOUIScreen* screen : mScreens)
  {
    if (IsFromTemplate(screen, inTemplate))
      return true;
  }
  return false;
}

void ZURenderView::PushScreen(ZOUIScreen* inScreen)
{
  if (!inScreen)
    return;
  {
    ZUViewLock lock(mLock);
    mScreens.Append(inScreen);
  }
  ZFTellScreenPushed(inScreen, this);
  TellTopScreen();
}

ZOUIScreen* ZURenderView::InstanceScreen(ZOUIScreen* inTemplate)
{
  if (!inTemplate)
    return nullptr;
  ZOObject* templateObject = ZFScreenAsObject(inTemplate);
  ZOObject* copy = ZFCreateObject(templateObject->mClass, ZUID::sNullID, nullptr, templateObject, nullptr, 0);
  return ZFObjectAsScreen(copy);
}

ZOUIScreen* ZURenderView::PushScreenFromTemplate(ZOUIScreen* inTemplate)
{
  ZOUIScreen* screen = InstanceScreen(inTemplate);
  if (!screen)
    return nullptr;
  ZFPrintf(gTextWriter, u"Pushing screen based on %ls",
           ZOObject::GetName(ZFScreenAsObject(inTemplate)).GetCString());
  PushScreen(screen);
  return screen;
}

ZOUIScreen* ZURenderView::InstanceAndPushScreen(ZOUIScreen* inTemplate)
{
  ZOUIScreen* screen = nullptr;
  {
    ZUViewLock lock(mLock);
    screen = InstanceScreen(inTemplate);
  }
  PushScreen(screen);
  return screen;
}

void ZURenderView::TellScreenPopped(ZOUIScreen* inScreen, int32 inFlag)
{
  if (inScreen)
    ZFTellScreenPopped(inScreen, inFlag);
}

void ZURenderView::TellTopScreen()
{
  if (ZOUIScreen* top = GetTopScreen())
    ZFTellScreenBecameTop(top);
}

void ZURenderView::PopScreen(int32 inFlag)
{
  ZOUIScreen* popped = nullptr;
  {
    ZUViewLock lock(mLock);
    if (mScreens.IsEmpty())
      return;
    popped = mScreens.GetLast();
    mScreens.RemoveLast();
  }
  TellScreenPopped(popped, inFlag);
  TellTopScreen();
}

void ZURenderView::PopScreensThrough(ZOUIScreen* inTemplate)
{
  if (!IsOnUIStack(inTemplate))
    return;
  while (ZOUIScreen* top = GetTopScreen())
  {
    PopScreen(0);
    if (IsFromTemplate(top, inTemplate))
      break;
  }
}

void ZURenderView::PopAllScreens()
{
  while (GetTopScreen())
    PopScreen(0);
}

void ZURenderView::RemoveScreen(ZOUIScreen* inScreen, int32 inFlag)
{
  bool topChanged = false;
  {
    ZUViewLock lock(mLock);
    const int32 index = mScreens.Find(inScreen);
    if (index < 0)
      return;
    topChanged = index == mScreens.GetLastIndex();
    mScreens.RemoveAt(index);
  }
  TellScreenPopped(inScreen, inFlag);
  if (topChanged)
    TellTopScreen();
}

ZOUIScreen* ZURenderView::ReplaceScreen(ZOUIScreen* inOld, ZOUIScreen* inNew)
{
  ZOUIScreen* replaced = nullptr;
  ZOUIScreen* screen = nullptr;
  {
    ZUViewLock lock(mLock);
    for (int32 i = 0; i < mScreens.GetLength(); ++i)
    {
      if (!IsFromTemplate(mScreens[i], inOld))
        continue;
      screen = InstanceScreen(inNew);
      if (!screen)
        return nullptr;
      replaced = mScreens[i];
      mScreens[i] = screen;
      break;
    }
  }
  if (!screen)
    return nullptr;
  TellScreenPopped(replaced, 0);
  ZFTellScreenPushed(screen, this);
  TellTopScreen();
  return screen;
}

ZOUIScreen* ZURenderView::RecreateScreen(ZOUIScreen* inTemplate)
{
  ZOUIScreen* stacked = nullptr;
  {
    ZUViewLock lock(mLock);
    for (ZOUIScreen* screen : mScreens)
    {
      if (IsFromTemplate(screen, inTemplate))
      {
        stacked = screen;
        break;
      }
    }
  }
  if (!stacked)
    return nullptr;
  return ReplaceScreen(stacked, inTemplate);
}

void ZURenderView::ShowLoadingScreen()
{
  const ZUString path = gIniCache.GetString(u"Config", u"Game", u"LoadingScreen", u"");
  if (path.GetStringLength() == 0 || !ZFGetScreenClass())
    return;
  ZOObject* object = ZFFindOrLoadObject(path.GetCString());
  if (object && object != ZO_LOAD_PENDING && object->IsOfClass(ZFGetScreenClass()))
    PushScreenFromTemplate(ZFObjectAsScreen(object));
}

void ZURenderView::Render()
{
  mLastRenderTime = gTotalTime;
}

void ZURenderView::SetCameraViewLayout(int32 inCount)
{
  for (ZUCameraView* view : mCameraViews)
    delete view;
  mCameraViews.Clear();
  for (int32 i = 0; i < inCount; ++i)
    mCameraViews.Append(new ZUCameraView);
}
