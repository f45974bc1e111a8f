/*
 * Finds an outside compatibility layer through functions exported by two modules already in the
 * process, and passes full-screen requests on to it. Init must run first: it sets mIsActive, and
 * the full-screen calls test that flag before using a looked-up pointer. Without a layer, requests
 * do nothing and the query answers 0.
 */
#include "foundation/platform/CompatibilityLayerSupport.h"

#include "foundation/core/GlobalFunctions.h"

ZUCompatibilityLayerSupport gCompatibilityLayerSupport;

namespace
{
// Export names of the layer. They belong to the layer itself; none is known on this host.
const char* const kPresenceQueryName = nullptr;
const char* const kIsFullScreenName = nullptr;
const char* const kSetFullScreenName = nullptr;
const char* const kStartFullScreenName = nullptr;

void* Lookup(void* inModule, const char* inName)
{
  // A missing module or name gives null, so the null names above leave mIsPresent null and the
  // layer inactive.
  return inModule && inName ? ZFGetModuleFunction(inModule, inName) : nullptr;
}
}  // namespace

void ZUCompatibilityLayerSupport::Init()
{
  mIsActive = 0;
  mNtDllModule = ZFGetLoadedModule("ntdll.dll");
  mUser32Module = ZFGetLoadedModule("user32.dll");
  mIsPresent = reinterpret_cast<PresenceQuery>(Lookup(mNtDllModule, kPresenceQueryName));
  if (mIsPresent && mIsPresent() != 0)
  {
    mIsActive = 1;
    mIsFullScreen = reinterpret_cast<FullScreenQuery>(Lookup(mUser32Module, kIsFullScreenName));
    mSetFullScreen = reinterpret_cast<FullScreenCall>(Lookup(mUser32Module, kSetFullScreenName));
    mStartFullScreen = reinterpret_cast<FullScreenCall>(Lookup(mUser32Module, kStartFullScreenName));
    ZFAssert(mIsFullScreen && mSetFullScreen && mStartFullScreen);
  }
}

void ZUCompatibilityLayerSupport::Shutdown()
{
  // The modules stay loaded; only the handles are dropped.
  mNtDllModule = nullptr;
  mUser32Module = nullptr;
}

void ZUCompatibilityLayerSupport::StartFullScreen(int32 inOn)
{
  // The flag is tested first because mIsFullScreen is null while no layer was found; a request for
  // the current state stops here.
  if (mIsActive && inOn != mIsFullScreen())
    mStartFullScreen(inOn);
}

void ZUCompatibilityLayerSupport::SetFullScreen(int32 inOn)
{
  if (mIsActive && inOn != mIsFullScreen())
    mSetFullScreen(inOn);
}

int32 ZUCompatibilityLayerSupport::IsFullScreen()
{
  return mIsActive ? mIsFullScreen() : 0;
}
