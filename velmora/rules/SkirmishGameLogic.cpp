// Kind 3, PKT_TYPE_SECTOR_WAS_LOADED (client to host, channel 0, reliable): u8 3 and nothing
// more. The host's answer goes to that connection only:
//   - kind 10 for the avatar's mHasLoadedSector (to every ready connection, this one included);
//   - kind 4 creates on channel 0 (teams, game logic, avatars, the client's avatar logic and
//     brain proxy, the spawn sector's replicated entities);
//   - kind 10 per entity with its changed members, on the entity's channel:
//       u8 10, i32 count, count x (u32 member reference, member body);
//   - kind 34, the destroyed entity channels.
#include "velmora/rules/SkirmishGameLogic.h"

#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/session/EngineNetworking.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/TextWriter.h"
#include "velmora/ships/ShipVariants.h"

ZREFL_DEFINE_CLASS(SkirmishGameLogic, SKIRMISHGAMELOGIC_MEMBERS)

namespace
{
constexpr int32 kMemberMessageCapacity = 1024;

void SendCreateOf(ZONetworkObject* inObject, ZUNetConnection* inConnection)
{
  if (inObject)
    inObject->SendCreate(inConnection);
}

ZONetworkObject* NetworkObjectOf(ZOObject* inObject)
{
  return inObject ? inObject->AsNetworkObject() : nullptr;
}
}  // namespace

void SkirmishGameLogic::PostSectorLoad()
{
  if (gIsEditor)
    return;
  if (gZarnith && gZarnith->IsAuthority())
  {
    if (ZOAvatar* local = SpawnAvatar(false, true, nullptr))
    {
      local->mHasLoadedSector = 1;
      local->mHasBeenWelcomed = 1;
    }
  }
  FireStartupTriggers();
}

int32 SkirmishGameLogic::GetMaxPlayers()
{
  const ZOGameConfiguration* nextGame = gZarnith ? gZarnith->mNextGame : nullptr;
  return nextGame && nextGame->mMultiplayerType == 1 ? 6 : 12;
}

bool SkirmishGameLogic::HandleSessionPacket(ZUBasePacketInputStream& inStream)
{
  if (inStream.GetBytesLeft() < 1 || inStream.GetHeadData()[0] != PKT_TYPE_SECTOR_WAS_LOADED)
    return false;
  inStream.Skip(1);

  ZUNetConnection* connection = inStream.GetConnection();
  if (!gZarnith || !gZarnith->IsHost())
  {
    // Only a host welcomes players.
    ZFRefuseMessage(connection, u"PKT_TYPE_SECTOR_WAS_LOADED on a machine that does not host");
    return true;
  }
  ZOAvatar* avatar = connection ? gZarnith->GetAvatarForConnection(connection) : nullptr;
  if (!avatar)
  {
    ZFRefuseMessage(connection, u"PKT_TYPE_SECTOR_WAS_LOADED from a connection without an avatar");
    return true;
  }
  if (connection->mIsReadyForReplication || avatar->mHasLoadedSector)
  {
    // The welcome goes once per load: a second one would create every object again.
    ZFRefuseMessage(connection, u"PKT_TYPE_SECTOR_WAS_LOADED repeated");
    return true;
  }

  connection->mIsReadyForReplication = 1;
  avatar->mHasLoadedSector = 1;
  avatar->ReplicateMemberVar(ZUID(u"mHasLoadedSector", 1), true);

  for (ZOTeam* team : mTeams)
    SendCreateOf(team, connection);
  SendCreate(connection);
  if (gUniverse)
  {
    for (ZOAvatar* each : gUniverse->mAvatars)
      SendCreateOf(each, connection);
  }
  if (avatar->mAvatarLogic)
    SendCreateOf(NetworkObjectOf(avatar->mAvatarLogic->GetInterfaceOwner()), connection);
  // Only a proxy: the client's own brain is real on its machine and never sent.
  if (avatar->mBrain && !avatar->HasLocalBrain())
    SendCreateOf(NetworkObjectOf(avatar->mBrain->GetInterfaceOwner()), connection);
  ZOSector* sector = gUniverse ? gUniverse->mSpawnSector : nullptr;
  if (sector)
  {
    for (ZEEntity* entity : sector->mEntities)
    {
      if (entity && entity->mShouldReplicate && !entity->IsAnyFlags(EOF_IsDestroyed))
        entity->SendCreate(connection);
    }
  }

  SendMemberVarsToConnection(connection);
  gZarnith->SendDestroyedEntityChannels(connection);
  return true;
}

void SkirmishGameLogic::SendMemberVarsToConnection(ZUNetConnection* inConnection)
{
  ZOSector* sector = gUniverse ? gUniverse->mSpawnSector : nullptr;
  if (!sector || !inConnection)
    return;
  for (ZEEntity* entity : sector->mEntities)
  {
    if (!entity || !entity->mShouldReplicate || entity->IsAnyFlags(EOF_IsDestroyed))
      continue;
    ZOObject* entityTemplate = entity->mTemplate;
    ZOObject* base = entity;
    ZUPacketOutputStream stream(kMemberMessageCapacity);
    uint8 kind = PKT_TYPE_OBJECT_MEMBERS;
    uint32 count = 0;
    stream.SerializeByte(kind).Serialize32Bits(count);
    // Base classes first: the members in declaration order. The object's own record (class,
    // identity, template) is not sent: the create made the object from its template.
    ZUArray<ZORecord*> chain;
    for (ZORecord* record = entity->mClass; record && record != ZOObject::sClass; record = record->mParent)
      chain.InsertFirst(record);
    for (ZORecord* record : chain)
    {
      for (ZCMemberVar& member : record->mMemberVars)
      {
        if (member.IsAnyFlags(kMemberFlagTransient) || !ZFIsReplicableMemberVar(member))
          continue;
        if (entityTemplate && member.IsValueEqual(base, entityTemplate))
          continue;
        stream.WriteMemberVar(record, &member, base);
        ++count;
      }
    }
    if (count == 0)
      continue;
    ZFPrintf(gTextWriter, u"Sending %d MemberVars for %ls", static_cast<int32>(count),
             entity->GetFullPath().GetCString());
    NetChannel* channel = entity->GetChannelForConnection(inConnection);
    if (!channel)
    {
      ZFPrintf(gTextWriter, u"SendMemberVarsToConnection: %ls has no channel",
               entity->GetName().GetCString());
      continue;
    }
    const uint32 end = stream.GetHeadPos();
    stream.SetHeadPos(1);
    stream.Serialize32Bits(count);
    stream.SetHeadPos(end);
    channel->SendPacket(stream.GetData(), static_cast<uint16>(stream.GetSize()), true);
  }
}

bool SkirmishGameLogic::FindNearestShips(bool inSkipCloaked, const ZCVector3& inCentre, float inRadius,
                                         int32 inFaction, int32 inCount, ZUArray<ZEEntity*>& outList)
{
  outList.Clear();
  if (!gUniverse || inCount <= 0)
    return false;
  const bool unlimited = inRadius >= 3.4028235e38f;
  const float radiusSquared = inRadius * inRadius;
  ZUArray<float> distances;
  for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = gUniverse->mAvatars[i];
    if (!avatar || (inFaction != -1 && avatar->mFaction != inFaction))
      continue;
    ZEEntity* entity = avatar->mMainEntity;
    if (!entity || !(entity->mHealth > 0.0f) || outList.Contains(entity))
      continue;
    if (SkirmishShip::sClass && entity->IsOfClass(SkirmishShip::sClass))
    {
      if (EscapePod::sClass && entity->IsOfClass(EscapePod::sClass))
        continue;
      if (inSkipCloaked && static_cast<SkirmishShip*>(entity)->mIsCloaked)
        continue;
    }
    const ZCVector3 offset = entity->mLocation - inCentre;
    const float distanceSquared = offset.mX * offset.mX + offset.mY * offset.mY + offset.mZ * offset.mZ;
    if (!unlimited && !(distanceSquared < radiusSquared))
      continue;
    // Insertion after every equal one keeps the avatars' order among equal distances.
    int32 at = distances.GetLength();
    while (at > 0 && distances[at - 1] > distanceSquared)
      --at;
    if (at >= inCount)
      continue;
    outList.InsertAt(at, entity);
    distances.InsertAt(at, distanceSquared);
    if (outList.GetLength() > inCount)
    {
      outList.RemoveLast();
      distances.RemoveLast();
    }
  }
  return !outList.IsEmpty();
}
