#include "engine/core/GameFlow.h"

#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Universe.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"

ZR_DEFINE_RECORD(ZCSectorAndContext, ZCSECTORANDCONTEXT_MEMBERS)
ZR_DEFINE_RECORD(ZCSectorsForMode, ZCSECTORSFORMODE_MEMBERS)
ZR_DEFINE_CLASS(ZOGameConfiguration, ZOGAMECONFIGURATION_MEMBERS)
ZR_DEFINE_CLASS(ZOFoundGame, ZOFOUNDGAME_MEMBERS)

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
