/*
 * Keeps a player's avatar in step with the game it takes part in. On a client, a new avatar joins
 * gUniverse->mAvatars, and the members that arrive later drive the rest: the name announces the
 * player, the brain ties in the local controller, the team rebuilds member lists, and the removal
 * flag leads to RemoveFromGame. Peer voice connections need facts that may arrive in different
 * messages, so a flag on the avatar holds the request until the peer is reachable. The free
 * functions at the end map connections to avatars and pass received voice to a replaceable table
 * of hooks.
 */
#include "engine/world/Avatar.h"

#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/RunNews.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/TestEvents.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"

ZREFL_DEFINE_CLASS(ZOAvatar, ZOAVATAR_MEMBERS)

const ZChar* const kPlayerJoiningName = u"[PlayerJoining]";

namespace
{
// The local brain of the universe's only local player, or null unless there is exactly one. A
// second local player (split screen) is a normal case here, not the fault the universe's
// single-player query asserts.
ZOLocalBrain* SingleLocalBrain()
{
  if (!gUniverse)
    return nullptr;
  ZOLocalBrain* found = nullptr;
  for (int32 i = 0; i < gUniverse->mLocalPlayerAvatars.GetLength(); ++i)
  {
    ZOLocalBrain* brain = gUniverse->GetLocalPlayerBrain(i);
    // A local avatar whose brain has not arrived is passed over, so two local avatars with one
    // brain between them still give that brain.
    if (!brain)
      continue;
    if (found)
      return nullptr;
    found = brain;
  }
  return found;
}

// The running game logic, or null.
ZOGameLogic* RunningGameLogic()
{
  return static_cast<ZOGameLogic*>(ZFGetGameLogic());
}

void CreateVoiceConnection(ZOAvatar* inAvatar)
{
  if (gProfileManager)
    gProfileManager->CreateVoiceConnectionForAvatar(inAvatar);
}

// Takes inAvatar out of inTeam's members; the team then puts its list back in order.
void LeaveTeamMembers(ZOTeam* inTeam, ZOAvatar* inAvatar)
{
  if (!inTeam)
    return;
  inTeam->mMembers.Remove(inAvatar);
  inTeam->SortMembers();
}
}  // namespace

ZOAvatar::ZOAvatar()
    : mMainEntity(nullptr), mBrain(nullptr), mAvatarLogic(nullptr), mTeam(nullptr), mConnection(nullptr)
{
}

ZOAvatar::~ZOAvatar() = default;

void ZOAvatar::PostCreate()
{
  // Set before the base class runs, so code reached from there already finds the placeholder. The
  // placeholder doubles as the mark for "no name yet": the join logic here and in
  // ZOAvatarLogic::SetPlayerName compares against it.
  mPlayerName = kPlayerJoiningName;
  ZONetworkObject::PostCreate();
}

void ZOAvatar::HandleNoLongerExistsOnHost()
{
  ZONetworkObject::HandleNoLongerExistsOnHost();
  if (gUniverse)
    gUniverse->mAvatars.Remove(this);
}

void ZOAvatar::HandleClientReceivedReplication()
{
  if (!gUniverse)
    return;
  gUniverse->mAvatars.Append(this);
  if (mIPAddress.IsEmpty())
    return;
  ZOAvatar* localAvatar = gUniverse->GetFirstLocalPlayerAvatar();
  if (!localAvatar || !localAvatar->mBrain)
    return;
  // An unreachable peer is only marked. The reactions to mListenPort and mOnlineID, and
  // ZFConnectWaitingPeers, look at the mark and try again.
  if (ZFIsAvatarPeerReachable(this))
    CreateVoiceConnection(this);
  else
    mNeedsVoiceConnectionCreated = 1;
}

void ZOAvatar::OnMemberVarReplicated(const ZUID& inMemberID)
{
  // The identifiers are built once, on the first call. Their text has to match the member names in
  // ZOAVATAR_MEMBERS, or the branch for that member does not run.
  static const ZUID sPlayerName(u"mPlayerName");
  static const ZUID sBrain(u"mBrain");
  static const ZUID sMainEntity(u"mMainEntity");
  static const ZUID sListenPort(u"mListenPort");
  static const ZUID sOnlineID(u"mOnlineID");
  static const ZUID sIsNextHost(u"mIsNextHost");
  static const ZUID sTeam(u"mTeam");
  static const ZUID sRemoveMe(u"mRemoveMeFromAvatarList");

  if (inMemberID == sPlayerName)
  {
    // The placeholder is not a join, and mHasJoinedGame keeps later renames quiet. For the values
    // "[PlayerJoining]", "Red", "Blue" in that order, only "Red" gets past this test.
    if (mPlayerName == kPlayerJoiningName || mHasJoinedGame)
      return;
    mHasJoinedGame = 1;
    if (!HasLocalBrain() && IsHumanControlled())
    {
      ZFTellRunNews(ZFPlayerJoinedLine(mPlayerName));
      ZFNoteTestEvent(u"joined");
    }
    ZOGameLogic* gameLogic = RunningGameLogic();
    if (!gameLogic || gameLogic->mGameStage != 1 || HasLocalBrain() || !IsHumanControlled())
      return;
    ZOLocalBrain* brain = SingleLocalBrain();
    if (!brain)
      return;
    // gUniverse needs no test here, since SingleLocalBrain returns a brain only when there is a
    // universe. Round 0 shows the message at any time; a later round shows it only after 10
    // seconds, so in round 2 a join at 4.0 is silent and one at 12.0 is shown.
    if (gUniverse->mAssaultRoundNumber == 0 || gameLogic->mGameTime > 10.0f)
    {
      // The name is an argument, never the format: it may hold mark-up or '%'.
      const ZUString format = gIniCache.GetLocalizedString(u"PlayerJoined");
      brain->ShowMessage(ZUString::Format(format.GetCString(), mPlayerName.GetCString()));
    }
  }
  else if (inMemberID == sBrain)
  {
    ZOLocalBrain* brain = GetLocalBrain();
    ZFAssert(brain);
    // A brain that already has an avatar is left alone, so a repeated mBrain value does not run
    // OnSpawned again. The link is made before OnSpawned, which can then reach its avatar.
    if (brain && !brain->mAvatar)
    {
      brain->mAvatar = this;
      brain->OnSpawned();
      // The players that came before this machine's own were put off until it had one; a brain
      // that hooks them up itself (the game's pilot) has left none waiting that it could reach.
      ZFConnectWaitingPeers();
    }
  }
  else if (inMemberID == sMainEntity)
  {
    if (mMainEntity)
      if (ZOLocalBrain* brain = GetLocalBrain())
        brain->OnMainEntityChanged();
  }
  else if (inMemberID == sListenPort)
  {
    // Reachability can depend on both the port and the online identity, which may arrive in either
    // order. Both reactions make the same test, so the later arrival is the one that passes it.
    if (mNeedsVoiceConnectionCreated && ZFIsAvatarPeerReachable(this))
      CreateVoiceConnection(this);
  }
  else if (inMemberID == sOnlineID)
  {
    if (gProfileManager)
      gProfileManager->OnAvatarOnlineIDChanged(this);
    if (!HasLocalBrain())
      gVoiceLayerHooks.mAddRemoteTalker(ZFGetOnlineIdNumber(mOnlineID));
    if (mNeedsVoiceConnectionCreated && ZFIsAvatarPeerReachable(this))
      CreateVoiceConnection(this);
  }
  else if (inMemberID == sIsNextHost)
  {
    ZFPrintf(gTextWriter, mIsNextHost ? u"NEXT HOST AVATAR: %ls = true" : u"NEXT HOST AVATAR: %ls = false",
             mPlayerName.GetCString());
  }
  else if (inMemberID == sTeam)
  {
    // First the avatar leaves the lists of all teams other than the new one, so that a switch does
    // not leave it listed in two. With mTeam null this takes it out of every team.
    if (ZOGameLogic* gameLogic = RunningGameLogic())
      for (int32 i = 0; i < gameLogic->mTeams.GetLength(); ++i)
      {
        ZOTeam* team = static_cast<ZOTeam*>(gameLogic->mTeams[i]);
        if (team && team != mTeam && team->mMembers.Contains(this))
          LeaveTeamMembers(team, this);
      }
    if (mTeam)
    {
      // A repeated value must not list the avatar twice.
      if (!mTeam->mMembers.Contains(this))
        mTeam->mMembers.Append(this);
      mTeam->SortMembers();
      // The host's SetTeam replicates mTeam alone, so a client derives the faction from the team
      // here.
      mFaction = mTeam->mFaction;
    }
  }
  else if (inMemberID == sRemoveMe)
  {
    if (!mRemoveMeFromAvatarList)
      return;
    if (!HasLocalBrain() && IsHumanControlled() && mHasJoinedGame)
    {
      ZFTellRunNews(ZFPlayerLeftLine(mPlayerName));
      ZFNoteTestEvent(u"left");
    }
    // The game logic is told first, while the avatar still has its team, entities and connection;
    // RemoveFromGame then takes these apart.
    if (ZOGameLogic* gameLogic = RunningGameLogic())
      gameLogic->HandlePlayerLeft(this);
    RemoveFromGame();
  }
}

void ZOAvatar::SetTeam(ZOTeam* inTeam)
{
  mTeam = inTeam;
  mFaction = inTeam ? inTeam->mFaction : 0;
  if (ZFIsHost())
  {
    static const ZUID sTeam(u"mTeam");
    ReplicateMemberVar(sTeam, true);
  }
  if (mMainEntity)
    mMainEntity->mTimeToLive = 0.0001f;
}

bool ZOAvatar::IsFriendly(ZOAvatar* inOther)
{
  // A null avatar is neither friend nor enemy. Only the faction numbers count, so two avatars that
  // both have faction 0 are friends.
  return inOther && inOther->mFaction == mFaction;
}

bool ZOAvatar::IsEnemy(ZOAvatar* inOther)
{
  return inOther && inOther->mFaction != mFaction;
}

void ZOAvatar::RemoveFromGame()
{
  // 1. The player's entities in the spawn sector. A copy of the list: destroying an entity may
  // take it out of its sector.
  if (gUniverse && gUniverse->mSpawnSector)
  {
    ZUArray<ZEEntity*> entities;
    entities.Copy(gUniverse->mSpawnSector->mEntities);
    for (int32 i = 0; i < entities.GetLength(); ++i)
    {
      ZEEntity* entity = entities[i];
      if (!entity || entity->mAvatar != this)
        continue;
      if (entity->mShouldReplicate)
        ZFRemoveObjectToReplicate(entity);
      // The link back is cut before Destroy, so the entity's destruction finds no avatar to act
      // on.
      entity->mAvatar = nullptr;
      entity->Destroy();
    }
  }

  // 2. The team.
  if (mTeam)
  {
    // A client only corrects its own copy of the member list; elsewhere the team's RemoveMember
    // carries out the departure.
    if (ZFIsClient())
      LeaveTeamMembers(mTeam, this);
    else
      mTeam->RemoveMember(this);
  }

  // 3. A human's server seat and connection.
  if (IsHumanControlled())
  {
    // Called before mConnection is cleared below, so the profile manager still sees the avatar
    // with its connection.
    if (gProfileManager)
      gProfileManager->RemovePlayerFromServer(this);
    // Cleared first: the removal releases the avatars still holding the connection.
    ZUNetConnection* connection = mConnection;
    mConnection = nullptr;
    if (connection && ZUNetManager::sInstance)
      ZUNetManager::sInstance->RemoveConnection(connection);
  }

  // 4. The universe's list.
  if (gUniverse)
    gUniverse->mAvatars.Remove(this);

  // 5. The next host: the first remaining human that another machine controls.
  const bool isClient = ZFIsClient();
  // The avatar has left mAvatars by now, so the search cannot hand the role back to it. If no
  // remaining avatar qualifies, nobody is marked.
  if (!isClient && mIsNextHost && gUniverse)
  {
    for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
    {
      ZOAvatar* other = gUniverse->mAvatars[i];
      if (!other || !other->IsHumanControlled() || other->HasLocalBrain())
        continue;
      other->mIsNextHost = 1;
      if (ZFIsHost())
      {
        static const ZUID sIsNextHost(u"mIsNextHost");
        other->ReplicateMemberVar(sIsNextHost, true);
      }
      break;
    }
  }

  // 6. A bot's avatar stays until its owner lets it go.
  if (IsHumanControlled())
    SetIsGarbage(true);
}

bool ZOAvatar::IsLocationRelevant(const ZCVector3&)
{
  return true;
}

bool ZOAvatar::HasLocalBrain() const
{
  return GetLocalBrain() != nullptr;
}

ZOLocalBrain* ZOAvatar::GetLocalBrain() const
{
  if (!mBrain)
    return nullptr;
  // mBrain is held as an interface, so the object behind it is fetched and its class checked
  // before the cast. A proxy fails the check and gives null.
  ZOObject* owner = mBrain->GetInterfaceOwner();
  return owner && owner->IsOfClass(ZOLocalBrain::sClass) ? static_cast<ZOLocalBrain*>(owner) : nullptr;
}

void ZOAvatar::ReleaseLocalBrainState()
{
  if (ZOLocalBrain* brain = GetLocalBrain())
    brain->ReleaseLocalState();
}

int32 ZFGetAvatarPeerPort(const ZOAvatar* inAvatar)
{
  if (!inAvatar)
    return 0;
  // A published port wins. Outside a local-network game an unpublished port stays 0, and the
  // address record is not consulted.
  if (inAvatar->mListenPort != 0 || !ZFIsSystemLinkGame())
    return inAvatar->mListenPort;
  NetAddress record;
  if (inAvatar->mIPAddress.IsEmpty() ||
      !ZFNetAddressFromRecord(inAvatar->mIPAddress.GetBasePtr(), inAvatar->mIPAddress.GetLength(), record))
    return 0;
  // The record keeps the port with its high byte first, so it is put together byte by byte,
  // whatever the machine's own byte order. Bytes 0x1E and 0x61 give 0x1E61, which is 7777.
  const uint8* port = reinterpret_cast<const uint8*>(&record.mSockAddr.mPort);
  return (int32(port[0]) << 8) | port[1];
}

bool ZFIsAvatarPeerReachable(const ZOAvatar* inAvatar)
{
  if (!inAvatar)
    return false;
  // With an identity, the listen port alone decides. The address record counts only for a player
  // without one, and then only in a local-network game.
  if (!ZFIsOnlineIdEmpty(inAvatar->mOnlineID))
    return inAvatar->mListenPort != 0;
  return ZFIsSystemLinkGame() && !inAvatar->mIPAddress.IsEmpty() && ZFGetAvatarPeerPort(inAvatar) != 0;
}

void ZFConnectWaitingPeers()
{
  if (!gUniverse)
    return;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    // Avatars that already have a connection are skipped, so a second call leaves them as they
    // are.
    if (!avatar || avatar->mConnection || avatar->HasLocalBrain() || !avatar->IsHumanControlled())
      continue;
    // The host's player (no address record) is the host connection's.
    if (avatar->mIPAddress.IsEmpty() || (avatar->mNeedsVoiceConnectionCreated && ZFIsAvatarPeerReachable(avatar)))
      CreateVoiceConnection(avatar);
  }
}

bool ZFIsOnlineIdEmpty(const ZCOnlineId& inOnlineID)
{
  for (uint8 byte : inOnlineID.mData)
    if (byte)
      return false;
  return true;
}

// Runs from byte 7 down to byte 0, so byte 0 ends up lowest: bytes 01 02 followed by zeros give
// 0x0201. Identities that differ only after the eighth byte give the same number.
uint64 ZFGetOnlineIdNumber(const ZCOnlineId& inOnlineID)
{
  uint64 number = 0;
  for (int32 i = 7; i >= 0; --i)
    number = (number << 8) | inOnlineID.mData[i];
  return number;
}

namespace
{
bool NoVoiceInput(int32)
{
  return false;
}
void NoRemoteTalker(uint64)
{
}
void DropRemoteVoice(const uint8*, int32, int32, uint64)
{
}
void NoVoiceSession(ZUNetConnection*)
{
}
// The outputs are cleared as well, so a caller that overlooks the 0 does not read an old frame.
// Either pointer may be null.
int32 NoLocalVoice(int32, const uint8** outFrame, int32* outLength)
{
  if (outFrame)
    *outFrame = nullptr;
  if (outLength)
    *outLength = 0;
  return 0;
}
}  // namespace

// The entries are matched by position, so their order has to follow the fields of
// ZCVoiceLayerHooks. With these in place, callers can use a hook without testing it for null.
const ZCVoiceLayerHooks kDefaultVoiceLayerHooks = {&NoVoiceInput, &NoRemoteTalker, &DropRemoteVoice,
                                                   &NoVoiceSession, &NoLocalVoice};
ZCVoiceLayerHooks gVoiceLayerHooks = kDefaultVoiceLayerHooks;

bool ZFAvatarConnectionHasLoadedAvatar(ZUNetConnection* inConnection)
{
  if (!inConnection || !ZFHasEngineObject())
    return false;
  ZOAvatar* avatar = ZFGetAvatarForConnection(inConnection);
  return avatar && avatar->mHasLoadedSector;
}

void ZFAvatarPlayReceivedVoice(const uint8* inData, int32 inLength, ZUNetConnection* inConnection)
{
  if (!inConnection || !ZFHasEngineObject())
    return;
  ZOAvatar* sender = ZFGetAvatarForConnection(inConnection);
  // The talker is named by the number taken from its identity, so voice from a sender without one
  // is dropped.
  if (!sender || ZFIsOnlineIdEmpty(sender->mOnlineID))
    return;
  int32 controller = -1;
  // A sender was found, which implies a universe, so gUniverse is not tested again. With no local
  // player the controller stays -1; a local player without a local brain drops the data.
  if (ZOAvatar* local = gUniverse->GetFirstLocalPlayerAvatar())
  {
    ZOLocalBrain* brain = local->GetLocalBrain();
    if (!brain)
      return;
    controller = brain->mControllerId;
  }
  gVoiceLayerHooks.mSubmitRemoteVoiceData(inData, inLength, controller,
                                          ZFGetOnlineIdNumber(sender->mOnlineID));
}

// A null inConnection would match the first avatar that has no connection, so the two voice and
// loading functions above test for null before they call this.
ZOAvatar* ZFGetAvatarForConnection(ZUNetConnection* inConnection)
{
  if (!gUniverse)
    return nullptr;
  for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = gUniverse->mAvatars[i];
    if (avatar && avatar->mConnection == inConnection)
      return avatar;
  }
  return nullptr;
}
