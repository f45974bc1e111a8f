// The engine's door to the player's platform account. This base carries the default bodies of
// the operations that start-up, the main loop and shutdown call; the offline and online
// profiles derive from it and override what their platform offers.
#pragma once

#include "foundation/core/ZarnithTypes.h"

class ZUPlatformProfileManager
{
public:
  // Becomes gProfileManager.
  ZUPlatformProfileManager();
  virtual ~ZUPlatformProfileManager();

  // Once, after the start-up screen shaders and before the first start-up screen.
  virtual void LateInit() {}
  // Every frame, in the main loop's network and platform step.
  virtual void Update() {}
  // A sector load begins and ends (either thread), and the reset between games has unloaded
  // every sector.
  virtual void OnLoadBegin() {}
  virtual void OnLoadEnd() {}
  virtual void OnAllSectorsUnloaded() {}
  // Looks for games to join; the command-line word "xbljoin" asks with (1, 0).
  virtual void FindMatches(int32 inJoinImmediately, int32 inQueryIndex)
  {
    (void)inJoinImmediately;
    (void)inQueryIndex;
  }
};

extern ZUPlatformProfileManager* gProfileManager;

// Creates the profile manager of this platform (start-up). With neither the online platform
// nor the offline profile built yet, that is the base with its defaults.
void ZFCreateProfileManager();
// Deletes gProfileManager (the manager clears the global); nothing when there is none.
void ZFDeleteProfileManager();
