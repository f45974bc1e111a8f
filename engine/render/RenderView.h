// The render view of one window: its camera views, laid out for one view or the editor's four,
// and the stack of user-interface screens drawn over them.
#pragma once

#include "engine/render/CameraView.h"
#include "engine/render/PlatformRenderObject.h"
#include "engine/render/Textures.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZOUIScreen;
class ZU2DDrawer;
class ZUPlatformLock;

// The FPS switch: the render view draws the frame-time line while it is set.
extern int32 gShowFrameRate;

// Draws one queued cube-map renderer's faces with a view's clear colour; the world floor sets it
// at start-up (null: the queue is only emptied).
class ZECubeMapRenderer;
class ZURenderView;
extern void (*gRenderCubeMapFacesHook)(ZECubeMapRenderer* inRenderer, ZURenderView* inView);

// The FPS line for a frame time: "Ticks per second: %0.1f\tSeconds per tick: %0.4f".
ZUString ZFFormatFrameTimeLine(float inDeltaTime);

// The view of one window: the scene through its camera views, then its stack of user-interface
// screens (bottom first). The stack is changed and walked under mUIStackLock.
class ZURenderView
{
public:
  ZURenderView(float inWidth, float inHeight);
  virtual ~ZURenderView();

  // The first four operations; a platform window overrides them.
  virtual void* GetWindowHandle();
  virtual void SetTitle(const ZChar* inTitle);
  // Copies at most 99 characters and a terminator into a buffer of 100.
  virtual void GetTitle(ZChar* outTitle);
  virtual void SetSize(int32 inWidth, int32 inHeight);

  ZOUIScreen* GetTopScreen();
  ZOUIScreen* GetBottomScreen();
  // A screen is inTemplate itself or was instanced from it.
  static bool IsFromTemplate(ZOUIScreen* inScreen, ZOUIScreen* inTemplate);
  // inTemplate, or a screen instanced from it, is on the stack.
  bool IsOnUIStack(ZOUIScreen* inTemplate);
  void PushScreen(ZOUIScreen* inScreen);
  // Instances a screen from the template, logs "Pushing screen based on %ls" and pushes it.
  ZOUIScreen* PushScreenFromTemplate(ZOUIScreen* inTemplate);
  // The same under the view's lock, without the log line.
  ZOUIScreen* InstanceAndPushScreen(ZOUIScreen* inTemplate);
  void PopScreen(int32 inFlag);
  // Pops down to and including the screen instanced from inTemplate (nothing when none is).
  void PopScreensThrough(ZOUIScreen* inTemplate);
  void PopAllScreens();
  void RemoveScreen(ZOUIScreen* inScreen, int32 inFlag);
  // The screen instanced from inOld is replaced in place by an instance of inNew; null when
  // no such screen is stacked.
  ZOUIScreen* ReplaceScreen(ZOUIScreen* inOld, ZOUIScreen* inNew);
  ZOUIScreen* RecreateScreen(ZOUIScreen* inTemplate);
  // Pushes [Game] LoadingScreen when it names a screen.
  void ShowLoadingScreen();

  // Draws one frame: the camera views into the scene target, the screens, the post effects,
  // then presents. Without a device only the frame's time is recorded.
  void Render();
  // The screens (the top one and the always-visible ones, bottom up), the debug texts and the
  // frame-time line.
  void DrawScreens();
  // 1 or 4 views (4 in the editor's main window); the eye of the view that carries it over
  // (view 0 of one, view 3 of four) survives the change.
  void SetCameraViewLayout(int32 inCount);
  // After a resize: one view covers the window, four follow the editor's split.
  void LayOutCameraViews();
  // The first view whose rectangle holds the point (edges included); none is a fatal stop.
  ZUCameraView& GetCameraViewForPoint(const ZCVector2& inPoint);
  int32 GetCameraViewIndexForPoint(const ZCVector2& inPoint);
  // outIndex is the view count when no view holds the point.
  bool FindCameraViewIndexForPoint(const ZCVector2& inPoint, int32& outIndex);
  // The donk drawn at the point by the view under it; null when no view holds the point (a
  // click on the window's bar or outside the split views).
  ZOVisibleDonk* PickDonkAtPoint(const ZCVector2& inPoint, int32 inEditorObjectsOnly);
  // The screen just below inScreen; null for the bottom one or one not stacked.
  ZOUIScreen* GetScreenBelow(ZOUIScreen* inScreen);
  void PushScreenToBottom(ZOUIScreen* inScreen);
  ZOUIScreen* PushScreenToBottomFromTemplate(ZOUIScreen* inTemplate);

  // A copy of a screen template: no container, a fresh name, the template remembered.
  static ZOUIScreen* InstanceScreen(ZOUIScreen* inTemplate);

  ZU2DDrawer* m2DDrawer;
  ZCByteColor mClearColor;
  float mWidth;
  float mHeight;
  float mMouseX;
  float mMouseY;
  ZUArray<ZOUIScreen*> mUIStack;  // bottom first
  ZUPlatformLock* mUIStackLock;
  float mTimeOfLastRender;  // gTotalTime of the last Render
  float mRenderInterval;    // least seconds between renders of a background window
  ZUArray<ZUCameraView> mCameraViews;
  int32 mShouldRenderCameraViews;
  float mCameraViewsTop;  // where the split views start below the main window's bar
  ZUString mTitle;

private:
  ZCRect GetSplitViewRect(int32 inIndex) const;
  int32 FindViewIndex(const ZCVector2& inPoint) const;
  void TellScreenPopped(ZOUIScreen* inScreen, int32 inFlag);
  void TellTopScreen();
};
