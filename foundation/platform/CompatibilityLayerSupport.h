// Support for an outside Windows compatibility layer: when one is present it offers its own
// full-screen functions, which the window manager then uses. Without it every query is 0.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUCompatibilityLayerSupport
{
public:
  typedef int32 (*PresenceQuery)();
  typedef int32 (*FullScreenQuery)();
  typedef void (*FullScreenCall)(int32 inOn);

  // Called by the platform's first start-up step; finds the layer if it is there.
  void Init();
  // The last step of the foundation shutdown: forgets the module handles.
  void Shutdown();
  void SetFullScreen(int32 inOn);
  void StartFullScreen(int32 inOn);
  int32 IsFullScreen();

  PresenceQuery mIsPresent = nullptr;
  FullScreenQuery mIsFullScreen = nullptr;
  FullScreenCall mSetFullScreen = nullptr;
  FullScreenCall mStartFullScreen = nullptr;
  int32 mIsActive = 0;
  void* mNtDllModule = nullptr;
  void* mUser32Module = nullptr;
};

extern ZUCompatibilityLayerSupport gCompatibilityLayerSupport;
