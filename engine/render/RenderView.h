// The render view of one window, its camera views and the texture object, as far as the window
// layer and the engine core use them. The renderer proper (scene drawing, texture data, the
// device copy of a texture) comes with the rendering subsystem; until then:
//   - ZURenderView keeps its screen stack (under its lock), its size, title, clear colour and
//     camera views, and Render only records the time of the frame;
//   - ZUCameraView holds the placement fields the engine sets;
//   - ZOTexture is the reflected texture with its size and format fields; rebuilding its
//     device copy does nothing while there is no device.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZOUIScreen;
class ZUPlatformLock;

// A texture object: its top mip level's size and its storage format. 0 compression is
// uncompressed 32-bit pixels.
#define ZOTEXTURE_MEMBERS(X)                            \
  X(Member, int32, mWidth, ZREFL_PRIM(Int), 0x0)           \
  X(Member, int32, mHeight, ZREFL_PRIM(Int), 0x0)          \
  X(Member, int32, mCompressionType, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mPixelFormat, ZREFL_PRIM(Int), 0x0)

class ZOTexture : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTEXTURE_MEMBERS)

  // Re-creates the device copy after a format change; nothing while there is no device.
  void RebuildPlatformTexture();

  ZREFL_REFLECTED_CLASS(ZOTexture)
};

// Lighting of a camera view.
enum ECameraViewLighting
{
  ECVL_Wireframe = 0,
  ECVL_Unlit = 1,
  ECVL_Lit = 2,
};

// One camera of a render view.
class ZUCameraView
{
public:
  ZUCameraView();

  void SetNearPlane(float inValue) { mNearPlane = inValue; }
  void SetFarPlane(float inValue) { mFarPlane = inValue; }
  // Places the eye; the view matrices come with the renderer.
  void SetLocationAndRotation(const ZCVector3& inLocation, const ZCEulerRot& inRotation);

  float mNearPlane;
  float mFarPlane;
  ZCVector3 mEyeLocation;
  ZCEulerRot mEyeRotation;
  float mFieldOfView;
  int32 mLightingType;  // ECameraViewLighting
  // The local brain that drives the main window's first camera (set and cleared by it).
  ZOObject* mOwnerBrain;
};

// The view of one window: the scene through its camera views, then its stack of user-interface
// screens (bottom first). The stack is changed and walked under mLock.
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

  // Draws one frame; here only the frame's time is recorded.
  void Render();
  // 4 in the editor's main window, 1 elsewhere.
  void SetCameraViewLayout(int32 inCount);

  // A copy of a screen template: no container, a fresh name, the template remembered.
  static ZOUIScreen* InstanceScreen(ZOUIScreen* inTemplate);

  ZCByteColor mClearColor;
  float mWidth;
  float mHeight;
  float mMouseX;
  float mMouseY;
  ZUArray<ZOUIScreen*> mScreens;  // bottom first
  ZUPlatformLock* mLock;
  float mLastRenderTime;  // gTotalTime of the last Render
  float mRenderInterval;  // least seconds between renders of a background window
  ZUArray<ZUCameraView*> mCameraViews;
  int32 mIsCameraViewRenderingEnabled;
  ZUString mTitle;

private:
  void TellScreenPopped(ZOUIScreen* inScreen, int32 inFlag);
  void TellTopScreen();
};
