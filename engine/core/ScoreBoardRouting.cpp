/*
 * Gives the windows two answers they take from the world: whether the scoreboard may toggle and
 * which brain gets a key binding. ZFInstallScoreBoardRoute stores both functions in
 * gWindowInputHooks; they look up gUniverse when called, so installing before a universe exists
 * works, and both answer false without one.
 */
#include "engine/core/ScoreBoardRouting.h"

#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/io/IniCache.h"

void ZFInstallScoreBoardRoute()
{
  gWindowInputHooks.mIsScoreBoardAllowed = ZFIsScoreBoardAllowed;
  gWindowInputHooks.mBindKeyToAction = ZFBindKeyToLocalBrain;
}

bool ZFBindKeyToLocalBrain(int32 inController, int32 inCode, const ZUString& inAction)
{
  ZOLocalBrain* brain = gUniverse ? gUniverse->GetLocalPlayerBrain(inController) : nullptr;
  if (!brain)
    return false;
  brain->BindKeyToAction(inCode, inAction);
  return true;
}

bool ZFIsScoreBoardAllowed(ZUPlatformWindow* inMainWindow)
{
  if (!inMainWindow || !gUniverse || gUniverse->mSectors.GetLength() < 2 || !gUniverse->mSectors[1])
    return false;
  ZOObject* container = gUniverse->mSectors[1]->GetAbsoluteContainer();
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  // A sector without a container has no name to compare with the start sector's, so it is refused.
  if (!container || ZUString(container->GetName()) == start)
    return false;
  // The scoreboard itself covers the HUD: Tab again must be able to take it off.
  const ZOObject* logic = ZFGetGameLogic();
  if (logic && logic->IsOfClass(ZOGameLogic::sClass) &&
      static_cast<const ZOGameLogic*>(logic)->mIsScoreBoardShowing)
    return true;
  ZOAvatar* avatar = gUniverse->GetFirstLocalPlayerAvatar();
  ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr;
  // Compared by identity: a screen stacked over the HUD makes the top screen differ and refuses
  // the board.
  return brain && brain->mHUDScreen && inMainWindow->GetTopScreen() == brain->mHUDScreen;
}
