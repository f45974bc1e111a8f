#include "engine/core/GameFlow.h"

#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"


void ZFLoadNextGame(ZOGameConfiguration* ioNextGame)
{
  // The world is about to go: nothing of it may stay bound to the device.
  ZRUnbindAll();
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (ioNextGame->mPreserveConnectedClients && manager &&
      !manager->StopAcceptingHellos(ioNextGame->mNextSectorName.GetCString()))
    return;
  if (gUniverse)
    gUniverse->PreserveAssetsForReload(ioNextGame->mNextSectorName.GetCString());
  if (manager)
    manager->StopBroadcasting();
  ioNextGame->mShouldLoadNow = 0;
  if (gUniverse)
  {
    gUniverse->UnloadAllSectors();
    gUniverse->ResetForNewGame();
  }
  ZFCollectGarbage();

  if (!ioNextGame->mKeyData.IsEmpty() && gProfileManager &&
      gProfileManager->JoinSessionByKey(ioNextGame->mKeyData, ioNextGame->mIPAddress,
                                        ioNextGame->mIsSystemLink))
    return;

  if (ioNextGame->mHostType >= 1)
  {
    if (manager)
      manager->mWantsBroadcast = ioNextGame->mHostType == 3 ? 1 : 0;
    if (gProfileManager)
      gProfileManager->SetMatchOptions(1, 1, ioNextGame->mHostType == 3 ? 2 : 3);
    if (gZarnith)
      gZarnith->BecomeNetHost();
    ZFPrintf(gTextWriter, u"LoadNextGame : BecomeNetHost + LoadSector");
    if (gUniverse)
      gUniverse->LoadSector(ioNextGame->mNextSectorName);
    return;
  }

  if (ioNextGame->mIPAddress.GetStringLength() > 0)
  {
    ZFPrintf(gTextWriter, u"LoadNextGame : NetJoin");
    if (gZarnith)
      gZarnith->JoinNetGame(ioNextGame->mIPAddress, uint16(ioNextGame->mPort),
                            uint16(ioNextGame->mSneakyPort));
    if (gProfileManager)
      gProfileManager->SetMatchOptions(1, 1, ioNextGame->mIsSystemLink ? 2 : 3);
    return;
  }

  if (gZarnith)
    gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  if (!(ioNextGame->mNextSectorName == start) && gProfileManager)
    gProfileManager->SetMatchOptions(1, 1, 1);
  ZFPrintf(gTextWriter, u"LoadNextGame LocalOnlyMode LoadSector");
  if (gUniverse)
    gUniverse->LoadSector(ioNextGame->mNextSectorName);
}

void ZFReturnToStartSector(ZOGameConfiguration* ioNextGame)
{
  ioNextGame->mWantsToReturnToStartSector = 0;
  if (gZarnith)
  {
    gZarnith->mTeamSpeakOnly = 0;
    gZarnith->mIsPaused = 0;
  }
  if (gUniverse)
  {
    gUniverse->mSwapAssaultFactions = 0;
    gUniverse->mAssaultRoundNumber = 0;
  }
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  const int32 isProcessingInvite = gProfileManager ? gProfileManager->mIsJoiningFromInvite : 0;
  if (gZarnith && gZarnith->mIsLoadingThreaded)
  {
    if (!(ioNextGame->mNextSectorName == start))
    {
      ZFPrintf(gTextWriter, u"ReturnToStartSector() will return later. GetIsProcessingInvite() = %d",
               isProcessingInvite);
      ioNextGame->mWantsToReturnToStartSector = 10;
    }
    else
    {
      ZFPrintf(gTextWriter,
               u"ReturnToStartSector() but I'm already returning, who cares~ GetIsProcessingInvite() = %d",
               isProcessingInvite);
    }
    return;
  }
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (manager)
    manager->SendPleaseDisconnectMe();
  if (gUniverse)
    gUniverse->ClearPreservedAssets();
  ZFPrintf(gTextWriter, u"ReturnToStartSector() returning to start! GetIsProcessingInvite() = %d",
           isProcessingInvite);
  ioNextGame->mPreserveConnectedClients = 0;
  ioNextGame->mKeyData.Clear();
  ioNextGame->mHostType = 0;
  ioNextGame->mIPAddress = ZUString();
  if (ioNextGame->mNextSectorName == start)
  {
    ioNextGame->mMultiplayerType = 3;
    ioNextGame->mMultiplayerMode = 4;
  }
  ioNextGame->mNextSectorName = start;
  ioNextGame->mShouldLoadNow = 1;
  if (gProfileManager)
  {
    gProfileManager->mIsJoiningFromInvite = 0;
    gProfileManager->SetMatchOptions(0, 0, 1);
    // Each local player's settings are saved before the game is left.
    if (gUniverse)
    {
      for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
      {
        if (ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr)
          gProfileManager->GetSettingsManager()->SaveSettings(brain->mControllerId, 0);
      }
    }
  }
  if (manager)
  {
    manager->RemoveAllConnections(0);
    manager->Unbind();
  }
  ioNextGame->mMultiplayerType = 3;
  ioNextGame->mMultiplayerMode = 4;
  if (gZarnith)
  {
    gZarnith->mPendingSectorName = ZUString();
    gZarnith->mProbablyPreloadedSector = 0;
  }
}
