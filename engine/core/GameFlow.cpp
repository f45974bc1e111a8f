#include "engine/core/GameFlow.h"

#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Universe.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"

ZREFL_DEFINE_RECORD(ZCSectorAndContext, ZCSECTORANDCONTEXT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSectorsForMode, ZCSECTORSFORMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOGameConfiguration, ZOGAMECONFIGURATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOFoundGame, ZOFOUNDGAME_MEMBERS)

void ZOGameConfiguration::AdoptSector(const ZUString& inSectorName)
{
  mMultiplayerMode = 4;
  for (int32 mode = 0; mode < mSectorsForModes.GetLength(); ++mode)
  {
    for (const ZCSectorAndContext& entry : mSectorsForModes[mode].mSectors)
    {
      if (inSectorName == ZUString(entry.mID.GetName()))
      {
        mMultiplayerMode = mode;
        return;
      }
    }
  }
}

void ZOGameConfiguration::LoadNextGame()
{
  // The world is about to go: nothing of it may stay bound to the device.
  ZRUnbindAll();
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (mPreserveConnectedClients && manager && !manager->StopAcceptingHellos(mNextSectorName.GetCString()))
    return;
  if (gUniverse)
    gUniverse->PreserveAssetsForReload(mNextSectorName.GetCString());
  if (manager)
    manager->StopBroadcasting();
  mShouldLoadNow = 0;
  if (gUniverse)
  {
    gUniverse->UnloadAllSectors();
    gUniverse->ResetForNewGame();
  }
  ZFCollectGarbage();

  if (!mKeyData.IsEmpty() && gProfileManager &&
      gProfileManager->JoinSessionByKey(mKeyData, mIPAddress, mIsSystemLink))
    return;

  if (mHostType >= 1)
  {
    if (manager)
      manager->mWantsBroadcast = mHostType == 3 ? 1 : 0;
    if (gProfileManager)
      gProfileManager->SetMatchOptions(1, 1, mHostType == 3 ? 2 : 3);
    if (gZarnith)
      gZarnith->BecomeNetHost();
    ZFPrintf(gTextWriter, u"LoadNextGame : BecomeNetHost + LoadSector");
    if (gUniverse)
      gUniverse->LoadSector(mNextSectorName);
    return;
  }

  if (mIPAddress.GetStringLength() > 0)
  {
    ZFPrintf(gTextWriter, u"LoadNextGame : NetJoin");
    if (gZarnith)
      gZarnith->JoinNetGame(mIPAddress, uint16(mPort), uint16(mSneakyPort));
    if (gProfileManager)
      gProfileManager->SetMatchOptions(1, 1, mIsSystemLink ? 2 : 3);
    return;
  }

  if (gZarnith)
    gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  if (!(mNextSectorName == start) && gProfileManager)
    gProfileManager->SetMatchOptions(1, 1, 1);
  ZFPrintf(gTextWriter, u"LoadNextGame LocalOnlyMode LoadSector");
  if (gUniverse)
    gUniverse->LoadSector(mNextSectorName);
}

void ZOGameConfiguration::ReturnToStartSector()
{
  mWantsToReturnToStartSector = 0;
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
    if (!(mNextSectorName == start))
    {
      ZFPrintf(gTextWriter, u"ReturnToStartSector() will return later. GetIsProcessingInvite() = %d",
               isProcessingInvite);
      mWantsToReturnToStartSector = 10;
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
  mPreserveConnectedClients = 0;
  mKeyData.Clear();
  mHostType = 0;
  mIPAddress = ZUString();
  if (mNextSectorName == start)
  {
    mMultiplayerType = 3;
    mMultiplayerMode = 4;
  }
  mNextSectorName = start;
  mShouldLoadNow = 1;
  if (gProfileManager)
  {
    gProfileManager->mIsJoiningFromInvite = 0;
    gProfileManager->SetMatchOptions(0, 0, 1);
  }
  if (manager)
  {
    manager->RemoveAllConnections(0);
    manager->Unbind();
  }
  mMultiplayerType = 3;
  mMultiplayerMode = 4;
  if (gZarnith)
  {
    gZarnith->mPendingSectorName = ZUString();
    gZarnith->mProbablyPreloadedSector = 0;
  }
}
