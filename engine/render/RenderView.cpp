/*
 * Runs a window's frame and keeps what stands in it: a stack of UI screens, the camera views and
 * the debug text. Render picks and clears the scene target, redraws waiting cube maps, draws the
 * camera views and then the screens, applies the post effects and presents. The push, pop, remove
 * and replace methods change the stack under the view's lock and tell the screens about it after
 * letting the lock go. A stacked screen is also held as a collector root, from before it enters
 * the stack until its pop hook has run. The camera views are laid out from the view's size and
 * mCameraViewsTop, and point lookups and picking search those rectangles.
 */
#include "engine/render/RenderView.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DTextures.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DebugText.h"
#include "engine/render/Fonts.h"
#include "foundation/object/ObjectIterators.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FramePasses.h"
#include "engine/render/FrameSeams.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Shaders.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/ViewScreens.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"

// Nonzero makes DrawScreens add the frame-time line, on frames whose delta is above zero.
int32 gShowFrameRate = 0;

namespace
{
// Holds the view's lock for a scope. A view made before the thread manager exists has no lock
// and needs none: nothing else runs yet.
class ZUViewLock
{
public:
  explicit ZUViewLock(ZUPlatformLock* inLock) : mUIStackLock(inLock)
  {
    if (mUIStackLock)
      mUIStackLock->Lock();
  }
  ~ZUViewLock()
  {
    if (mUIStackLock)
      mUIStackLock->Unlock();
  }
  // A copy would unlock the same lock a second time at the end of its scope.
  ZUViewLock(const ZUViewLock&) = delete;
  ZUViewLock& operator=(const ZUViewLock&) = delete;

private:
  ZUPlatformLock* mUIStackLock;
};

// Nothing reflected references a stacked screen (the stack is a plain array), so the stack
// keeps its screens alive itself: a screen is a collector root while any stack holds it. A
// screen that was a root already stays one after its last entry goes; one the stacks rooted is
// unrooted then. Counted across views, since one screen may sit on several stacks.
struct ZCStackHold
{
  // Stack entries over all views: a screen twice on one stack and once on another counts 3.
  int32 mCount = 0;
  // Remembers who made the screen a root, so that the last release does not unroot one that was a
  // root before it was stacked.
  bool mStackMadeRoot = false;
};
// The holds are shared by all views, and one view's lock does not keep another view out, so they
// have a lock of their own.
std::mutex sStackHoldsLock;
std::unordered_map<ZOObject*, ZCStackHold> sStackHolds;

void HoldStackedScreen(ZOUIScreen* inScreen)
{
  ZOObject* object = inScreen ? ZFScreenAsObject(inScreen) : nullptr;
  if (!object)
    return;
  std::lock_guard<std::mutex> lock(sStackHoldsLock);
  // A screen not held yet gets a fresh entry with count 0, which the test below takes as the first
  // hold.
  ZCStackHold& hold = sStackHolds[object];
  if (hold.mCount++ == 0 && !object->IsAnyFlags(EOF_IsRoot))
  {
    object->SetIsRoot(true);
    hold.mStackMadeRoot = true;
  }
}

// inIsLive false: the object may be gone (a view outliving the object tables); its entry is
// forgotten without touching it.
void ReleaseStackedScreen(ZOUIScreen* inScreen, bool inIsLive = true)
{
  ZOObject* object = inScreen ? ZFScreenAsObject(inScreen) : nullptr;
  if (!object)
    return;
  std::lock_guard<std::mutex> lock(sStackHoldsLock);
  auto found = sStackHolds.find(object);
  if (found == sStackHolds.end())
    return;
  // With two entries the first release leaves 1 and stops here; the second reaches 0 and goes on
  // to unroot and forget the screen.
  if (--found->second.mCount > 0)
    return;
  if (found->second.mStackMadeRoot && inIsLive)
    object->SetIsRoot(false);
  sStackHolds.erase(found);
}

constexpr uint32 kClearAll = 0x7;  // target, depth and stencil
constexpr int32 kSolidFill = 2;
constexpr float kDebugTextLeft = 40.0f;
constexpr float kDebugTextTop = 20.0f;
constexpr float kDebugTextLineHeight = 30.0f;
constexpr float kFrameTimeLeft = 20.0f;
constexpr float kFrameTimeTop = 20.0f;
}  // namespace

ZURenderView::ZURenderView(float inWidth, float inHeight)
    : m2DDrawer(nullptr),
      mClearColor(0, 0, 0, 255),
      mWidth(inWidth),
      mHeight(inHeight),
      mMouseX(0.0f),
      mMouseY(0.0f),
      mUIStackLock(gThreadManager ? gThreadManager->CreateLock() : nullptr),
      mTimeOfLastRender(0.0f),
      mRenderInterval(1.0f),
      mShouldRenderCameraViews(1),
      mCameraViewsTop(0.0f)
{
  const bool editor = gIsEditor != 0;
  auto channel = [editor](const ZChar* inKey, const ZChar* inEditorKey) {
    // A missing key gives 0, and the cast keeps only the low eight bits, so a configured 256 also
    // becomes 0.
    return static_cast<uint8>(gIniCache.GetInt(u"Config", u"Display", editor ? inEditorKey : inKey, 0));
  };
  mClearColor = ZCByteColor(channel(u"ClearColorRed", u"EditorClearColorRed"),
                            channel(u"ClearColorGreen", u"EditorClearColorGreen"),
                            channel(u"ClearColorBlue", u"EditorClearColorBlue"), 255);
  m2DDrawer = new ZU2DDrawer;
  m2DDrawer->SetPixelOrigin(ZCVector2(-0.5f, -0.5f));
}

ZURenderView::~ZURenderView()
{
  ZFAssert(m2DDrawer);
  delete m2DDrawer;
  m2DDrawer = nullptr;
  mCameraViews.Clear();
  // Screens still stacked lose this view's hold; one already freed is only forgotten.
  for (ZOUIScreen* screen : mUIStack)
  {
    ZOObject* object = screen ? ZFScreenAsObject(screen) : nullptr;
    ReleaseStackedScreen(screen, object && ZOObject::sObjectTable.Find(object) >= 0);
  }
  mUIStack.Clear();
  if (mUIStackLock && gThreadManager)
    gThreadManager->DeleteLock(&mUIStackLock);
}

void* ZURenderView::GetWindowHandle()
{
  return nullptr;
}

// A null title is stored as an empty one.
void ZURenderView::SetTitle(const ZChar* inTitle)
{
  mTitle = ZUString(inTitle ? inTitle : u"");
}

void ZURenderView::GetTitle(ZChar* outTitle)
{
  // outTitle must have room for 100 characters: at most 99 are copied, and the terminator takes
  // the last place. A longer title is cut.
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
  ZUArray<ZOUIScreen*> screens;
  {
    ZUViewLock lock(mUIStackLock);
    // Layout works on a copy, so the lock is not held while the screens are laid out and a change
    // to the stack meanwhile does not disturb the loop.
    screens = mUIStack;
  }
  for (ZOUIScreen* screen : screens)
    ZFLayOutScreen(screen, inWidth, inHeight);
  if (ZFIsMainWindowView(this))
  {
    float top = 0.0f;
    // When the bottom screen has no such element, the camera views keep the top edge they had.
    if (ZOUIScreen* bottom = GetBottomScreen(); bottom && ZFGetScreenElementTop(bottom, u"CameraViewsContainer", top))
      mCameraViewsTop = top;
  }
  // Comes after the new size and top edge are stored, because the split rectangles are computed
  // from both.
  LayOutCameraViews();
}

ZOUIScreen* ZURenderView::GetTopScreen()
{
  ZUViewLock lock(mUIStackLock);
  return mUIStack.IsEmpty() ? nullptr : mUIStack.GetLast();
}

ZOUIScreen* ZURenderView::GetBottomScreen()
{
  ZUViewLock lock(mUIStackLock);
  return mUIStack.IsEmpty() ? nullptr : mUIStack[0];
}

// Accepts the very screen as well as one instanced from it, so callers may pass either a template
// or a stacked screen. Null on either side never matches.
bool ZURenderView::IsFromTemplate(ZOUIScreen* inScreen, ZOUIScreen* inTemplate)
{
  return inScreen && inTemplate && (inScreen == inTemplate || ZFGetOriginalScreen(inScreen) == inTemplate);
}

bool ZURenderView::IsOnUIStack(ZOUIScreen* inTemplate)
{
  ZUViewLock lock(mUIStackLock);
  for (ZOUIScreen* screen : mUIStack)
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
    ZUViewLock lock(mUIStackLock);
    // Held before it is appended, so the stack never contains a screen the collector could take.
    HoldStackedScreen(inScreen);
    mUIStack.Append(inScreen);
  }
  // Told after the lock is released, so the screen's hook does not run with the stack locked by
  // this call.
  ZFTellScreenPushed(inScreen, this);
}

void ZURenderView::PushScreenToBottom(ZOUIScreen* inScreen)
{
  if (!inScreen)
    return;
  {
    ZUViewLock lock(mUIStackLock);
    HoldStackedScreen(inScreen);
    // Goes beneath every other screen, so the top one stays the same unless the stack was empty.
    mUIStack.InsertAt(0, inScreen);
  }
  ZFTellScreenPushed(inScreen, this);
}

ZOUIScreen* ZURenderView::PushScreenToBottomFromTemplate(ZOUIScreen* inTemplate)
{
  ZOUIScreen* screen = InstanceScreen(inTemplate);
  // A failed instance is null, which PushScreenToBottom ignores; the caller then gets null back.
  PushScreenToBottom(screen);
  return screen;
}

ZOUIScreen* ZURenderView::GetScreenBelow(ZOUIScreen* inScreen)
{
  const int32 index = mUIStack.Find(inScreen);
  // The bottom screen (index 0) and a screen that is not on the stack (negative index) both give
  // null.
  return index > 0 ? mUIStack[index - 1] : nullptr;
}

ZOUIScreen* ZURenderView::InstanceScreen(ZOUIScreen* inTemplate)
{
  if (!inTemplate)
    return nullptr;
  ZOObject* templateObject = ZFScreenAsObject(inTemplate);
  // The copy takes its class from the template, and the template is passed along as the object to
  // build from; it has the null name.
  ZOObject* copy = ZFCreateObject(templateObject->mClass, ZUID::sNullID, nullptr, templateObject, nullptr, 0);
  ZOUIScreen* screen = ZFObjectAsScreen(copy);
  // IsFromTemplate reads this link. Without it the stack could not recognise the copy by its
  // template, and PopScreensThrough, ReplaceScreen and RecreateScreen would not find it.
  if (screen)
    ZFSetOriginalScreen(screen, inTemplate);
  return screen;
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

// Unlike PushScreenFromTemplate this writes no log line, and it makes the instance under the
// view's lock. The lock is released before the push, which takes it again itself.
ZOUIScreen* ZURenderView::InstanceAndPushScreen(ZOUIScreen* inTemplate)
{
  ZOUIScreen* screen = nullptr;
  {
    ZUViewLock lock(mUIStackLock);
    screen = InstanceScreen(inTemplate);
  }
  PushScreen(screen);
  return screen;
}

// The flag is handed to the screen's hook unread: ReplaceScreen sends 0, while the methods that
// clear several screens send 1.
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

// The screen leaves the stack first, then its hook runs, then its hold is released, and last the
// new top is told. The top is read afresh after the hook, so a screen the hook pushed counts.
void ZURenderView::PopScreen(int32 inFlag)
{
  ZOUIScreen* popped = nullptr;
  {
    ZUViewLock lock(mUIStackLock);
    if (mUIStack.IsEmpty())
      return;
    popped = mUIStack.GetLast();
    mUIStack.RemoveLast();
  }
  TellScreenPopped(popped, inFlag);
  // Released after the pop hook, which may still use the screen.
  ReleaseStackedScreen(popped);
  // With nothing left on the main window the game has the mouse again.
  if (!GetTopScreen() && ZFIsMainWindowView(this))
    ZFCaptureMainWindowMouse();
  else
    TellTopScreen();
}

void ZURenderView::PopScreensThrough(ZOUIScreen* inTemplate)
{
  // Without this test a template that is not stacked would make the loop below pop every screen in
  // search of it.
  if (!IsOnUIStack(inTemplate))
    return;
  while (ZOUIScreen* top = GetTopScreen())
  {
    PopScreen(1);
    // The matching screen is popped too: with A, B, C on the stack and B's template given, C and B
    // go and A stays. With several matches the topmost ends the loop.
    if (IsFromTemplate(top, inTemplate))
      break;
  }
}

void ZURenderView::PopAllScreens()
{
  // The stack is asked again after each pop, so a screen pushed by a pop hook is popped as well.
  while (GetTopScreen())
    PopScreen(1);
}

void ZURenderView::RemoveScreen(ZOUIScreen* inScreen, int32 inFlag)
{
  bool topChanged = false;
  {
    ZUViewLock lock(mUIStackLock);
    const int32 index = mUIStack.Find(inScreen);
    if (index < 0)
      return;
    // Worked out before the removal, which moves the last index: of three screens the top is index
    // 2, and afterwards the last index is 1.
    topChanged = index == mUIStack.GetLastIndex();
    mUIStack.RemoveAt(index);
  }
  TellScreenPopped(inScreen, inFlag);
  ReleaseStackedScreen(inScreen);
  // Unlike in PopScreen, an emptied stack does not give the mouse back to the game here.
  if (topChanged)
    TellTopScreen();
}

ZOUIScreen* ZURenderView::ReplaceScreen(ZOUIScreen* inOld, ZOUIScreen* inNew)
{
  ZOUIScreen* replaced = nullptr;
  ZOUIScreen* screen = nullptr;
  {
    ZUViewLock lock(mUIStackLock);
    for (int32 i = 0; i < mUIStack.GetLength(); ++i)
    {
      if (!IsFromTemplate(mUIStack[i], inOld))
        continue;
      // The instance is made before the slot is touched, so when it fails the old screen stays
      // where it was.
      screen = InstanceScreen(inNew);
      if (!screen)
        return nullptr;
      replaced = mUIStack[i];
      HoldStackedScreen(screen);
      // The new screen takes over the same position, so the order of the others is kept. The
      // search runs from the bottom, and only the first match is replaced.
      mUIStack[i] = screen;
      break;
    }
  }
  if (!screen)
    return nullptr;
  TellScreenPopped(replaced, 0);
  ReleaseStackedScreen(replaced);
  ZFTellScreenPushed(screen, this);
  // Whichever screen is on top is told, also when the replaced one lies lower.
  TellTopScreen();
  return screen;
}

ZOUIScreen* ZURenderView::RecreateScreen(ZOUIScreen* inTemplate)
{
  ZOUIScreen* stacked = nullptr;
  {
    ZUViewLock lock(mUIStackLock);
    for (ZOUIScreen* screen : mUIStack)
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
  // The stacked screen itself is passed as the old one, and the new one is instanced from the
  // template. The lock is free by now, as ReplaceScreen takes it itself.
  return ReplaceScreen(stacked, inTemplate);
}

void ZURenderView::ShowLoadingScreen()
{
  ZUArray<ZOUIScreen*> screens;
  {
    ZUViewLock lock(mUIStackLock);
    // RemoveScreen changes the stack during the walk, so the walk goes over a copy.
    screens = mUIStack;
  }
  bool hasLoadingScreen = false;
  // Runs from the top down, so each removal of the top screen tells the next one, even if that one
  // is about to go too.
  for (int32 i = screens.GetLastIndex(); i >= 0; --i)
  {
    ZOUIScreen* screen = screens[i];
    if (ZFIsLoadingScreen(screen))
      hasLoadingScreen = true;
    else
      RemoveScreen(screen, 1);
  }
  // A loading screen already on the stack is kept, and no second one is pushed.
  if (hasLoadingScreen)
    return;
  const ZUString path = gIniCache.GetString(u"Config", u"Game", u"LoadingScreen", u"");
  ZOObject* object = nullptr;
  if (path.GetStringLength() > 0 && ZFGetScreenClass())
    object = ZFFindOrLoadObject(path.GetCString());
  // The pending marker is not an object, so it must be ruled out before the class is asked for.
  if (object && object != ZO_LOAD_PENDING && object->IsOfClass(ZFGetScreenClass()))
  {
    PushScreenFromTemplate(ZFObjectAsScreen(object));
    return;
  }
  // Nothing can be pushed; say which setting to mend.
  ZFPrintf(gTextWriter, u"ShowLoadingScreen: no loading screen at \"%ls\"", path.GetCString());
}

// While this is null Render redraws no cube faces, but it still empties the list of waiting
// renderers.
void (*gRenderCubeMapFacesHook)(ZECubeMapRenderer* inRenderer, ZURenderView* inView) = nullptr;

namespace
{
// Render target 0 for the scene: the scene texture when post-processing or the distortion pass
// reads it afterwards (with motion blur the velocity texture is cleared there first), else the
// back buffer. The record and the device follow ZRSetEngineRenderTarget.
void SelectSceneTarget()
{
  const ZCShaderEngineSwitches switches = ZRGetShaderEngineSwitches();
  if (switches.mUsePostProcessing)
  {
    if (gMotionBlurEnabled)
    {
      // Pass target 5 is the current velocity texture; below, 1 is the scene texture and 0 the
      // back buffer.
      ZRSetEngineRenderTarget(0, 5);
      ZRClear(kClearAll, ZCByteColor(0, 0, 0, 0), 1.0f, 0);
    }
    ZRSetDepthStencilEnabled(0);
    ZRSetEngineRenderTarget(0, 1);
    ZRSetDepthStencilEnabled(1);
    return;
  }
  ZRSetEngineRenderTarget(0, switches.mUseDistortionPass ? 1 : 0);
}
}  // namespace

void ZURenderView::Render()
{
  if (!gD3DDevice)
  {
    // A frame without a device still counts as rendered, so the time of the last render keeps
    // moving.
    mTimeOfLastRender = gTotalTime;
    return;
  }
  ZRSetFrameConstants();
  SelectSceneTarget();
  ZRSetDepthStencilTexture(nullptr, 1);
  int32 depthTest = 0;
  int32 depthWrite = 0;
  int32 compare = 0;
  ZRGetDepthState(depthTest, depthWrite, compare);
  // Depth test off and depth writing on; only the compare function is carried over from the state
  // just read.
  ZRSetDepthState(0, 1, compare);
  // The clear covers the device's viewport, which is what a view's own clear would cover when it
  // lies inside it.
  ZCRect cleared(0.0f, 0.0f, 0.0f, 0.0f);
  ZRGetViewport(cleared);
  ZRClear(kClearAll, mClearColor, 1.0f, 0);
  ZRBeginScene();
  if (mShouldRenderCameraViews)
  {
    // Every renderer that ticked since the last frame redraws its cube before the views that
    // may reflect it.
    bool depthTouched = gIsEditor != 0;
    if (ZUArray<ZECubeMapRenderer*>* cubeMaps = ZFGetCubeMapRenderersNeedingUpdate())
    {
      if (gRenderCubeMapFacesHook)
        for (int32 i = 0; i < cubeMaps->GetLength(); ++i)
        {
          gRenderCubeMapFacesHook((*cubeMaps)[i], this);
          depthTouched = true;
        }
      // Emptied each time the camera views are drawn, so a renderer is redrawn again only after it
      // has been put back on the list.
      cubeMaps->Reset();
    }
    // Nothing has drawn since the clear above: the first view keeps its depth when it lies inside
    // what was cleared (the editor's hooks may draw before its layers).
    if (!depthTouched && !mCameraViews.IsEmpty())
    {
      const ZCRect& first = mCameraViews[0].mViewportRect;
      // With 0,0 to 1280,720 cleared, a first view from 0,40 to 1280,720 lies inside and skips its
      // own depth clear; one reaching to 1300 does not. Only the first view can qualify, since
      // later ones follow its drawing.
      mCameraViews[0].mIsDepthAlreadyClear = first.mTopLeft.mX >= cleared.mTopLeft.mX &&
                                             first.mTopLeft.mY >= cleared.mTopLeft.mY &&
                                             first.mBottomRight.mX <= cleared.mBottomRight.mX &&
                                             first.mBottomRight.mY <= cleared.mBottomRight.mY;
    }
    for (ZUCameraView& view : mCameraViews)
      view.Render(0);
  }
  else
  {
    ZRResetBlendCache();
  }
  bool screensDrawn = false;
  ZOUIScreen* top = GetTopScreen();
  // The top screen decides for the whole stack. On this path the screens are drawn into the
  // multisampled targets and resolved, and screensDrawn then keeps them from being drawn again and
  // the postponed distortion from being drawn at all.
  if (top && gMSAALevel > 0 && !gIsEditor && ZFScreenWantsAAWithoutDistortion(top))
  {
    ZRBindMSAATargets();
    DrawScreens();
    ZRResolveMSAA();
    screensDrawn = true;
  }
  // The postponed distortion set is drawn with the first view unless the screens' own pass
  // took the frame; it never outlives a frame.
  if (ZUArray<ZOObject*>* distortion = ZFGetPostponedDistortionSet())
  {
    if (!distortion->IsEmpty() && !screensDrawn && !mCameraViews.IsEmpty())
      ZRRenderPostponedDistortion(mCameraViews[0], *distortion);
    // Emptied whether or not it was drawn, so entries do not pile up over frames that skip it.
    distortion->Reset();
  }
  if (!screensDrawn)
    DrawScreens();
  ZRSetDepthStencilEnabled(0);
  ZRApplyPostEffects(1);
  ZRSetDepthStencilEnabled(1);
  // The scene has to be closed before the present, which Direct3D does not accept between begin
  // and end.
  ZREndScene();
  mTimeOfLastRender = gTotalTime;
  ZRPresent(this);
}

// inDeltaTime must not be zero, since it is divided by; DrawScreens checks that before calling.
ZUString ZFFormatFrameTimeLine(float inDeltaTime)
{
  // Ticks per second to one decimal: 10 / dt rounded half up, then tenths.
  const float ticks = std::floor(10.0f / inDeltaTime + 0.5f) / 10.0f;
  return ZUString::Format(u"Ticks per second: %0.1f\tSeconds per tick: %0.4f", ticks, inDeltaTime);
}

void ZURenderView::DrawScreens()
{
  // Both locks are held to the end of the method, so no screen can leave the stack while it is
  // being drawn. The view's lock comes first; code that needs both has to take them in the same
  // order or the two can deadlock.
  ZUViewLock lock(mUIStackLock);
  ZUViewLock registryLock(gNamedObjectRegistry.mLock.load());
  // The camera views draw in their own rectangles, so the viewport is set back to the whole view.
  ZRSetViewport(ZCRect(0.0f, 0.0f, mWidth, mHeight));
  int32 depthTest = 0;
  int32 depthWrite = 0;
  int32 compare = 0;
  ZRGetDepthState(depthTest, depthWrite, compare);
  // With depth test and write off, drawing order alone decides what covers what.
  ZRSetDepthState(0, 0, compare);
  ZRSetFillMode(kSolidFill);
  // The reset makes the next call set the states even if the cache already holds translucent with
  // threshold 0.
  ZRResetBlendCache();
  ZRSetBlendMode(EBM_Translucent, 0.0f, 0);
  const int32 topIndex = mUIStack.GetLastIndex();
  for (int32 i = 0; i < mUIStack.GetLength(); ++i)
  {
    ZOUIScreen* screen = mUIStack[i];
    // Drawn from the bottom up, so the top screen lies over the rest. Lower screens are skipped
    // unless they are marked always visible.
    if (screen && (i == topIndex || ZFIsAlwaysVisibleScreen(screen)))
      ZFDrawScreen(screen, m2DDrawer);
  }
  m2DDrawer->SetColor(ZCByteColor(255, 255, 255, 255));
  m2DDrawer->SetFont(DynamicCast<ZOFont>(ZFGetMidFont()));
  if (ZUArray<ZCDebugTextRecord>* records = ZFGetDebugTextRecords())
  {
    float y = kDebugTextTop;
    // No step in the loop head: the index moves on only past a record that was kept.
    for (int32 i = 0; i < records->GetLength();)
    {
      ZCDebugTextRecord& record = (*records)[i];
      if (gTotalTime < record.mExpirationTime)
      {
        m2DDrawer->SetColor(record.mColor);
        m2DDrawer->DrawText(kDebugTextLeft, y, record.mText);
        // Moves down only for a drawn record, so live lines sit at 20, 50, 80 without gaps for
        // expired ones.
        y += kDebugTextLineHeight;
        ++i;
      }
      else
      {
        // The record that takes its place is looked at next.
        records->RemoveAt(i);
      }
    }
  }
  if (gShowFrameRate && gFrameDeltaTime > 0.0f)
  {
    // Set again because the debug lines leave the colour of the last record behind.
    m2DDrawer->SetColor(ZCByteColor(255, 255, 255, 255));
    m2DDrawer->SetFont(DynamicCast<ZOFont>(ZFGetMidFont()));
    m2DDrawer->DrawText(kFrameTimeLeft, kFrameTimeTop, ZFFormatFrameTimeLine(gFrameDeltaTime));
  }
  m2DDrawer->Flush();
  m2DDrawer->Reset();
}

void ZURenderView::SetCameraViewLayout(int32 inCount)
{
  // 1 and 4 are the layouts; any other count gets the split views in table order.
  // The eye the user was flying carries over: the only view, or the editor's perspective view.
  const int32 keptIndex = mCameraViews.GetLength() == 1 ? 0 : 3;
  const bool hasKept = keptIndex < mCameraViews.GetLength();
  // Location and rotation are copied out here because the Clear below destroys the view they come
  // from.
  const ZCVector3 keptLocation = hasKept ? mCameraViews[keptIndex].mLocation : ZCVector3(0.0f, 0.0f, 0.0f);
  const ZCEulerRot keptRotation = hasKept ? mCameraViews[keptIndex].mRotation : ZCEulerRot(0, 0, 0);
  mCameraViews.Clear();
  for (int32 i = 0; i < inCount; ++i)
  {
    mCameraViews.Append(ZUCameraView(this));
    const ZCRect rect = inCount == 1 ? ZCRect(0.0f, mCameraViewsTop, mWidth, mHeight) : GetSplitViewRect(i);
    // The kind follows the index and stays at 3 for further views, which also all get the
    // rectangle of index 3.
    mCameraViews[i].SetViewKind(inCount == 1 ? ECVK_Perspective : ZFMin(i, 3), &rect);
  }
  // Going from one view to four, the eye of view 0 moves to view 3; going back, view 3 gives it to
  // view 0. With two or three views there is no index 3, and the eye is dropped.
  const int32 receiver = inCount == 1 ? 0 : 3;
  if (hasKept && receiver < mCameraViews.GetLength())
    mCameraViews[receiver].SetLocationAndRotation(keptLocation, keptRotation);
}

ZCRect ZURenderView::GetSplitViewRect(int32 inIndex) const
{
  const float w = mWidth;
  const float h = mHeight;
  const float t = mCameraViewsTop;
  // Halfway between the top edge and the bottom: a top of 40 and a height of 720 give 20 + 360 =
  // 380.
  const float m = t / 2.0f + h / 2.0f;
  switch (inIndex)
  {
    // The order runs clockwise from the top left, so index 3, the perspective view, is at the
    // bottom left.
    case 0:
      return ZCRect(0.0f, t, w / 2.0f, m);
    case 1:
      // Starts one unit right of the left column: at a width of 1280 the left views end at 640 and
      // the right ones begin at 641.
      return ZCRect(w / 2.0f + 1.0f, t, w, m);
    case 2:
      return ZCRect(w / 2.0f + 1.0f, m, w, h);
    default:
      return ZCRect(0.0f, m, w / 2.0f, h);
  }
}

// Only layouts of one or four views are fitted to the new size; with any other count the views
// keep their rectangles.
void ZURenderView::LayOutCameraViews()
{
  if (mCameraViews.GetLength() == 1)
  {
    mCameraViews[0].SetViewportRect(ZCRect(0.0f, 0.0f, mWidth, mHeight));
  }
  else if (mCameraViews.GetLength() == 4)
  {
    for (int32 i = 0; i < 4; ++i)
      mCameraViews[i].SetViewportRect(GetSplitViewRect(i));
  }
}

// Returns the number of views when no rectangle holds the point, so callers must compare before
// indexing.
int32 ZURenderView::FindViewIndex(const ZCVector2& inPoint) const
{
  int32 index = 0;
  for (; index < mCameraViews.GetLength(); ++index)
  {
    const ZCRect& r = mCameraViews[index].mViewportRect;
    // All four edges count as inside. Views 0 and 3 share the row at the middle height, and a
    // point on it goes to view 0, which is tested first.
    if (r.GetLeft() <= inPoint.mX && inPoint.mX <= r.GetRight() && r.GetTop() <= inPoint.mY &&
        inPoint.mY <= r.GetBottom())
      break;
  }
  return index;
}

// The point must lie in a view, as a miss is a fatal error; FindCameraViewIndexForPoint is for
// points that may miss.
ZUCameraView& ZURenderView::GetCameraViewForPoint(const ZCVector2& inPoint)
{
  const int32 index = FindViewIndex(inPoint);
  if (index >= mCameraViews.GetLength())
    ZFFatalError(u"Called GetCameraViewForPoint when not in a camera view!");
  return mCameraViews[index];
}

int32 ZURenderView::GetCameraViewIndexForPoint(const ZCVector2& inPoint)
{
  const int32 index = FindViewIndex(inPoint);
  if (index >= mCameraViews.GetLength())
    ZFFatalError(u"Called GetCameraViewIndexForPoint when not in a camera view!");
  return index;
}

bool ZURenderView::FindCameraViewIndexForPoint(const ZCVector2& inPoint, int32& outIndex)
{
  // On a miss outIndex holds the number of views, which is not a valid index; use it only when the
  // result is true.
  outIndex = FindViewIndex(inPoint);
  return outIndex < mCameraViews.GetLength();
}

ZOVisibleDonk* ZURenderView::PickDonkAtPoint(const ZCVector2& inPoint, int32 inEditorObjectsOnly)
{
  int32 index = 0;
  if (!FindCameraViewIndexForPoint(inPoint, index))
    return nullptr;
  // The point is passed on in this view's coordinates, not made relative to the camera view's
  // corner.
  return mCameraViews[index].PickDonk(inPoint, inEditorObjectsOnly);
}
