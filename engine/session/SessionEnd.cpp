// The session's planned hand-over to the next sector while the clients stay (they are asked to
// disconnect and reconnect later), and its two ends: one connection, or the whole session.
//
//  32  PLEASE_DC_AND_RECONNECT_LATER  host to every client, reliable, on channel 0; after the
//      kind byte: string, the sector the host loads next (i32 n, then n bytes; -n: n 16-bit
//      units). A client takes it only from connection 0 and only a plain container name;
//      anything else is refused and counted.
//  33  PLEASE_DC_ME  the client's answer: the kind byte alone, unreliable, flushed at once.
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetSessionFace.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "engine/session/HostingJoining.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/RunNews.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TestEvents.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
const int32 kReconnectLaterCapacity = 8192;

ZOGameLogic* RunningLogic(ZOZarnith* inEngine)
{
  ZOObject* logic = inEngine->mGameLogic;
  return logic && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic) : nullptr;
}

bool EveryAvatarIsLocal()
{
  if (!gUniverse)
    return true;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
    if (avatar && !avatar->HasLocalBrain())
      return false;
  return true;
}

// A host that lost its last remote player over a dropped network tells the player the session
// became a local one.
// The host's player leaves the game: the clients drop its avatar, the game logic hears of it.
void PlayerLeaves(ZOZarnith* inEngine, ZOAvatar* inAvatar)
{
  static const ZUID sRemoveMe(u"mRemoveMeFromAvatarList");
  if (!inAvatar->HasLocalBrain() && inAvatar->IsHumanControlled() && inAvatar->mPlayerName != kPlayerJoiningName)
  {
    ZFTellRunNews(ZFPlayerLeftLine(inAvatar->mPlayerName));
    ZFNoteTestEvent(u"left");
  }
  inAvatar->mRemoveMeFromAvatarList = 1;
  inAvatar->ReplicateMemberVar(sRemoveMe, true);
  if (ZOGameLogic* logic = RunningLogic(inEngine))
    logic->HandlePlayerLeft(inAvatar);
  inAvatar->RemoveFromGame();
}

void ShowSessionConvertedWhenAlone(ZOZarnith* inEngine)
{
  const ZOGameConfiguration* next = inEngine->mNextGame;
  if (!inEngine->mDisconnectedFromNetwork || !next || next->mPreserveConnectedClients || next->mIsSystemLink)
    return;
  if (!EveryAvatarIsLocal())
    return;
  ZFShowMessageBox(gIniCache.GetLocalizedString(u"SessionConverted").GetCString(), nullptr, 0);
}
}  // namespace

void ZUConnectionMonitor::OnRefusingHellos(const ZChar* inReason)
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager)
    return;
  ZUPacketOutputStream stream(kReconnectLaterCapacity);
  stream.WriteByte(PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER);
  ZUString sectorName(inReason ? inReason : u"");
  ZFSerializeString(&stream, sectorName);
  for (ZUNetConnection* connection : manager->mConnections)
  {
    connection->Send(stream.GetData(), int32(stream.GetSize()), true);
    // The player comes back through a new join and loads again.
    if (ZOAvatar* avatar = gZarnith ? gZarnith->GetAvatarForConnection(connection) : nullptr)
      avatar->mHasLoadedSector = 0;
  }
}

void ZOZarnith::HandlePleaseReconnectLaterPacket(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  ZUNetManager* manager = connection ? connection->mManager : nullptr;
  // Only the host itself may send us away: connection 0 is the one kept for the way back.
  if (!connection || !manager || !connection->IsFirstConnection())
  {
    ZFRefuseMessage(connection, u"a reconnect request not from the host");
    inStream.SetHeadPos(inStream.GetSize());
    return;
  }
  ZUString sectorName;
  ZFSerializeString(&inStream, sectorName);
  // The name becomes a sector load: a container name, never a path or an empty name.
  if (inStream.IsCorrupt())
    return;  // dropped and counted by the dispatch
  if (!ZFIsPlainContainerName(sectorName))
  {
    ZFRefuseMessage(connection, u"a reconnect request without a sector name");
    inStream.SetHeadPos(inStream.GetSize());
    return;
  }

  if (gUniverse && gUniverse->GetFirstLocalPlayerAvatar() && gProfileManager)
    gProfileManager->mIsAcceptingInvite = 1;
  ZFPrintf(gTextWriter, u" PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER");
  mPendingSectorName = sectorName;

  manager->mDiscardIncoming = 1;
  const uint8 leave = PKT_TYPE_PLEASE_DC_ME;
  connection->Send(&leave, 1, false);
  connection->Flush();
  inStream.SetHeadPos(inStream.GetSize());

  if (mNextGame)
    mNextGame->AdoptSector(mPendingSectorName);
  if (gUniverse)
    gUniverse->PreserveAssetsForReload(mPendingSectorName.GetCString());

  mTimeToResendHelloAsClient = mDelayToResendHelloAsClient + gTotalTime;
  ZFPrintf(gTextWriter, u" mWaitingForLoadSectorPacket = true");
  connection->mWaitingForLoadSectorPacket = 1;

  if (gUniverse)
  {
    gUniverse->UnloadAllSectors();
    gUniverse->ResetForNewGame();
  }
  ZFCollectGarbage();
  // Connection 0 stays (with fresh channels) for the HELLOs of the re-join.
  manager->RemoveAllConnections(1);

  if (gUniverse)
    gUniverse->LoadSector(mPendingSectorName);
  mProbablyPreloadedSector = 1;
}

void ZOZarnith::SeverConnection(ZUNetConnection* inConnection)
{
  ZUNetManager* manager = inConnection ? inConnection->mManager : nullptr;
  if (!inConnection || !manager)
    return;
  ZOAvatar* avatar = GetAvatarForConnection(inConnection);

  if (IsHost())
  {
    if (avatar)
    {
      ZFPrintf(gTextWriter,
               u"I am host, calling SeverConnection on Avatar %ls when I currently have %d connections",
               avatar->mPlayerName.GetCString(), manager->mConnections.GetLength());
      PlayerLeaves(this, avatar);
      // The avatar removes a human's connection itself; any other kind keeps it, and a kept
      // connection would be severed again every frame.
      if (manager->mConnections.Contains(inConnection))
        manager->RemoveConnection(inConnection);
      ShowSessionConvertedWhenAlone(this);
      return;
    }
    ZFPrintf(gTextWriter, u"SeverConnection as Host (no avatar)");
    gVoiceLayerHooks.mCloseVoiceSession(inConnection);
    manager->RemoveConnection(inConnection);
    return;
  }

  if (IsClient() && !manager->mConnections.IsEmpty() && manager->mConnections[0] == inConnection)
  {
    ZFPrintf(gTextWriter,
             u"calling HandleConnectionToServerLost as a result of SeverConnection since "
             u"I'm a client and called SeverConnection on connection 0!");
    HandleConnectionToServerLost();
    return;
  }

  ZFPrintf(gTextWriter, u"SeverConnection with Peer as Client when I currently have %d connections",
           manager->mConnections.GetLength());
  if (avatar)
  {
    ZFPrintf(gTextWriter, u"  It's for avatar %ls", avatar->mPlayerName.GetCString());
  }
  else
  {
    ZFPrintf(gTextWriter, u"Removing Connection from Active Session since it has no avatar");
    if (gProfileManager)
      gProfileManager->RemoveConnectionFromSession(inConnection);
  }
  ZFPrintf(gTextWriter, u"Removing Connection as Client");
  manager->RemoveConnection(inConnection);
  if (avatar)
    avatar->mConnection = nullptr;
}

void ZFReleaseRemovedConnection(ZUNetConnection* inConnection, bool inPlayerLeaves)
{
  if (!inConnection || !gUniverse)
    return;
  std::vector<ZOAvatar*> holders;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
    if (avatar && avatar->mConnection == inConnection)
      holders.push_back(avatar);
  if (holders.empty())
    return;
  const bool leaves = inPlayerLeaves && gZarnith && gZarnith->IsHost();
  for (ZOAvatar* avatar : holders)
  {
    avatar->mConnection = nullptr;
    if (leaves && gUniverse->mAvatars.Contains(avatar))
      PlayerLeaves(gZarnith, avatar);
  }
  if (leaves)
    ShowSessionConvertedWhenAlone(gZarnith);
}

void ZOZarnith::EndNetSession()
{
  if (gUniverse)
  {
    // A copy: removing an avatar takes it out of mAvatars.
    ZUArray<ZOAvatar*> avatars;
    avatars.Copy(gUniverse->mAvatars);
    for (ZOAvatar* avatar : avatars)
    {
      if (!avatar)
        continue;
      if (ZOGameLogic* logic = RunningLogic(this))
        logic->HandlePlayerLeft(nullptr);
      avatar->RemoveFromGame();
    }
  }

  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->RemoveAllConnections(0);
  if (gProfileManager)
    gProfileManager->EndOnlineSession();

  if (!mGameIsFullErrorUp)
  {
    if (IsHost())
      SetErrorMessage(u"SessionConverted", u"SessionConverted");
    else
      SetErrorMessage(u"LostConnection", u"LostConnection");
  }
  mGameIsFullErrorUp = 0;

  if (ZUPlatformWindow* mainWindow = gWindowManager ? gWindowManager->mMainWindow : nullptr)
  {
    mainWindow->PopAllScreens();
    if (mDisconnectedScreen && ZOUIScreen::sClass && mDisconnectedScreen->IsOfClass(ZOUIScreen::sClass))
      mainWindow->PushScreenFromTemplate(static_cast<ZOUIScreen*>(mDisconnectedScreen));
  }

  if (gProfileManager)
  {
    gProfileManager->mIsJoiningFromInvite = 0;
    gProfileManager->mIsAcceptingInvite = 0;
  }
  if (mNextGame)
    mNextGame->mWantsToReturnToStartSector = 10;
}
