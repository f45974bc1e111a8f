// A session packet on channel 0, handed to the engine object's dispatch from one of three
// connections of a small universe: connection 0 (a client's host), another peer, and a peer
// speaking for the avatar marked as the next host. Entities listen on channel 5 of connection 0
// and of the other peer; channel 6 of connection 0 has a network object that is no entity,
// channel 7 none. Avatars: one free, one bound to connection 0, one bound to the other peer.
// Input: u8 flags (bits 0-1 role: single, host, client, client; bits 2-3 sender: connection 0,
// other, next host, other; bit 4 editor; bit 5 the sender writes the other byte order), then the
// message (kind byte first).
// Checked: the dispatch never reads past the message and leaves no failed read behind; a
// packet not handled is left unread; a dropped one is read to its end and changes nothing (but
// for a refused voice hello's connection, marked to go); the
// host's kinds change nothing unless they come from the host's side; no avatar bound to one
// connection moves to another; requirements read from a packet carry no container.
// The LOAD_SECTOR, END_LEVEL_REQUIREMENTS and object-creation readers are not reached from the
// host's side here: they are readers of their own. Nor is a reconnect request from connection 0,
// which unloads the world and drops the other connections; from the next host it is refused.
// Nor is NEW_HOST from the host's side, which swaps connection 0 or ends the session.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/engine/net/ReplicaTestTypes.h"
#include "tests/fuzz/FuzzNetObjects.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

int AnswerYes(const ZChar*, const ZChar*, uint32)
{
  return 1;
}

struct SessionSetup
{
  ZUNetManager* mManager;
  ZUNetConnection* mConnections[3];
  ZOZarnith* mEngine;
  ZOUniverse* mUniverse;
  ZEEntity* mEntities[2];
  ZOAvatar* mAvatars[4];
  ZTReplica* mReplica;
};

SessionSetup* sSessionSetup = nullptr;

SessionSetup& GetSessionSetup()
{
  if (sSessionSetup)
    return *sSessionSetup;
  ZTStartNetObjectFuzzing();
  ZFSetMessageBoxResponder(AnswerYes);
  sSessionSetup = new SessionSetup;
  SessionSetup& s = *sSessionSetup;
  s.mManager = new ZUNetManager;
  // Made without their classes' templates: every member the dispatch reads is set here.
  s.mEngine = new ZOZarnith;
  s.mEngine->mGameLogic = nullptr;
  s.mEngine->mNextGame = nullptr;
  s.mEngine->mGameIsFullErrorUp = 0;
  s.mUniverse = new ZOUniverse;
  for (int32 i = 0; i < 3; ++i)
  {
    s.mConnections[i] = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", uint16(4100 + i)));
    s.mConnections[i]->CreateChannel(0)->SetListener(s.mEngine);
  }
  for (int32 i = 0; i < 2; ++i)
  {
    s.mEntities[i] = new ZEEntity;
    s.mEntities[i]->mAttachmentParent = nullptr;
    s.mEntities[i]->mSector = nullptr;
    s.mEntities[i]->mExportParticleSystemsAfterDeath = 0;
    s.mEntities[i]->mShouldReplicate = 0;
    s.mEntities[i]->mNetChannelIndex = 5;
    s.mConnections[i]->CreateChannel(5)->SetListener(s.mEntities[i]);
  }
  s.mReplica = ZTMakeReplica();
  s.mReplica->SetIsRoot(true);
  s.mConnections[0]->CreateChannel(6)->SetListener(s.mReplica);
  s.mConnections[0]->CreateChannel(7);
  for (int32 i = 0; i < 4; ++i)
  {
    s.mAvatars[i] = new ZOAvatar;
    s.mAvatars[i]->mNetChannelIndex = 20 + i;
    s.mAvatars[i]->mIsNextHost = 0;
    s.mUniverse->mAvatars.Append(s.mAvatars[i]);
  }
  s.mAvatars[3]->mIsNextHost = 1;
  return s;
}

void Reset(SessionSetup& s)
{
  s.mEngine->mLevelContainerRequirements.Clear();
  s.mEngine->mGameIsFullErrorUp = 0;
  s.mEngine->mErrorMessage = ZUString();
  s.mUniverse->mEntityNetChannelPairsForNextLoadedSector.Clear();
  s.mUniverse->mDestroyedEntityChannels.Clear();
  for (ZEEntity* entity : s.mEntities)
  {
    entity->ClearFlags(EOF_IsDestroyed);
    entity->mReplicationDestroyStage = 0;
  }
  ZUNetConnection* const bound[4] = {nullptr, s.mConnections[0], s.mConnections[1], s.mConnections[2]};
  for (int32 i = 0; i < 4; ++i)
  {
    s.mAvatars[i]->mConnection = bound[i];
    s.mAvatars[i]->mNeedsVoiceConnectionCreated = 1;
  }
  for (ZUNetConnection* connection : s.mConnections)
  {
    connection->mShouldSeverMe = 0;
    connection->mShouldRemoveNow = 0;
  }
  s.mManager->mAcceptingHellos = 0;
}

struct State
{
  int32 mRequirements;
  int32 mPairs;
  int32 mGameFull;
  int32 mFlags[6];
  int32 mDestroyed[2];
  ZUNetConnection* mAvatarConnections[4];

  bool operator==(const State&) const = default;
};

State Capture(const SessionSetup& s)
{
  State state{};
  state.mRequirements = s.mEngine->mLevelContainerRequirements.GetLength();
  state.mPairs = s.mUniverse->mEntityNetChannelPairsForNextLoadedSector.GetLength();
  state.mGameFull = s.mEngine->mGameIsFullErrorUp;
  for (int32 i = 0; i < 3; ++i)
  {
    state.mFlags[2 * i] = s.mConnections[i]->mShouldSeverMe;
    state.mFlags[2 * i + 1] = s.mConnections[i]->mShouldRemoveNow;
  }
  for (int32 i = 0; i < 2; ++i)
    state.mDestroyed[i] = s.mEntities[i]->IsAnyFlags(EOF_IsDestroyed) ? 1 : 0;
  for (int32 i = 0; i < 4; ++i)
    state.mAvatarConnections[i] = s.mAvatars[i]->mConnection;
  return state;
}

int FuzzNetSession(const uint8_t* inData, size_t inSize)
{
  SessionSetup& s = GetSessionSetup();
  if (inSize < 2)
    return 0;
  Reset(s);
  const uint8 flags = inData[0];
  const int32 roles[4] = {ENPT_SinglePlayer, ENPT_Host, ENPT_Client, ENPT_Client};
  const int32 senders[4] = {0, 1, 2, 1};
  ZUNetConnection* sender = s.mConnections[senders[(flags >> 2) & 3]];
  sender->mPeerByteOrderSwapped = (flags >> 5) & 1;
  const uint8 kind = inData[1];

  gZarnith = s.mEngine;
  gUniverse = s.mUniverse;
  // The handlers that look up the sender in the program's manager find this one.
  ZUNetManager::sInstance = s.mManager;
  gIsEditor = (flags >> 4) & 1;
  s.mEngine->SetNetPlayType(roles[flags & 3]);
  const bool fromHostSide = ZFIsFromHostSide(sender);
  if (((kind == PKT_TYPE_LOAD_SECTOR || kind == PKT_TYPE_OBJECT_CREATE ||
        kind == PKT_TYPE_END_LEVEL_REQUIREMENTS) &&
       fromHostSide) ||
      (kind == PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER && fromHostSide && sender->IsFirstConnection()) ||
      (kind == PKT_TYPE_NEW_HOST && fromHostSide))
  {
    gZarnith = nullptr;
    gUniverse = nullptr;
    ZUNetManager::sInstance = nullptr;
    return 0;
  }

  const State before = Capture(s);
  const uint32 bad = s.mManager->mBadPacketCount;
  const uint32 size = uint32(inSize - 1);
  ZUBasePacketInputStream stream(inData + 1, size, sender);
  const bool handled = s.mEngine->ReceivePacket(stream);
  const State after = Capture(s);
  gZarnith = nullptr;
  gUniverse = nullptr;
  ZUNetManager::sInstance = nullptr;
  gIsEditor = 0;

  ZT_FUZZ_CHECK(!stream.IsCorrupt());
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= size);
  if (!handled)
    ZT_FUZZ_CHECK(stream.GetHeadPos() == 0 || kind == PKT_TYPE_HELLO);
  const bool dropped = s.mManager->mBadPacketCount != bad;
  if (dropped)
  {
    ZT_FUZZ_CHECK(s.mManager->mBadPacketCount == bad + 1);
    ZT_FUZZ_CHECK(handled && stream.GetHeadPos() == size);
    // A refused voice hello takes its connection with it (a client's host excepted).
    State compared = after;
    const int32 senderIndex = senders[(flags >> 2) & 3];
    if (kind == PKT_TYPE_VOIP_HELLO && !(roles[flags & 3] == ENPT_Client && senderIndex == 0))
    {
      ZT_FUZZ_CHECK(after.mFlags[2 * senderIndex + 1] == 1);
      compared.mFlags[2 * senderIndex + 1] = before.mFlags[2 * senderIndex + 1];
    }
    ZT_FUZZ_CHECK(compared == before);
  }
  if (ZFIsHostOnlyKind(kind) && !fromHostSide)
    ZT_FUZZ_CHECK(dropped);
  for (int32 i = 1; i < 4; ++i)
    ZT_FUZZ_CHECK(after.mAvatarConnections[i] == before.mAvatarConnections[i]);
  ZT_FUZZ_CHECK(after.mAvatarConnections[0] == nullptr || after.mAvatarConnections[0] == sender);
  for (const ZCLevelContainerRequirement& requirement : s.mEngine->mLevelContainerRequirements)
    ZT_FUZZ_CHECK(requirement.mContainer == nullptr);
  return 0;
}

void SaveSeed(const std::filesystem::path& inFolder, const char* inName, uint8 inFlags, const uint8* inData,
              uint32 inSize)
{
  Bytes bytes(1, inFlags);
  bytes.insert(bytes.end(), inData, inData + inSize);
  std::ofstream(inFolder / inName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

ZT_FUZZ_TARGET(net_session, FuzzNetSession)

// Seeds: what a conforming peer sends, through the packet output stream; the host's requirement
// and destroyed-channel packets come from the engine object's own writers.
void ZTNetSessionSeeds(const std::filesystem::path& inFolder)
{
  SessionSetup& s = GetSessionSetup();
  Reset(s);
  std::filesystem::create_directories(inFolder);
  const uint8 kClientFromHost = 2;
  const uint8 kHostFromOther = 1 | (1 << 2);
  const uint8 kEditor = 1 << 4;

  auto save = [&](const char* inName, uint8 inFlags, const std::vector<uint32>& inWords, uint8 inKind,
                  const ZChar* inText = nullptr)
  {
    ZUPacketOutputStream out(64);
    out.WriteByte(inKind);
    if (inText)
    {
      ZUString text(inText);
      ZFSerializeString(&out, text);
    }
    for (uint32 word : inWords)
      out.Write32Bits(word);
    SaveSeed(inFolder, inName, inFlags, out.GetData(), out.GetSize());
  };
  save("hello_not_accepting", kHostFromOther, {0x4854525A}, PKT_TYPE_HELLO);
  save("voip_hello", kHostFromOther, {3, 20, 99, 21}, PKT_TYPE_VOIP_HELLO);
  save("new_host", kClientFromHost, {0xFFFFFFFF, 1, 0x00020005}, PKT_TYPE_NEW_HOST);
  save("migrate_session", kClientFromHost, {4, 0x01020304}, PKT_TYPE_MIGRATE_SESSION);
  save("entity_netchannel", kClientFromHost, {2, 40}, PKT_TYPE_ENTITY_NETCHANNEL);
  save("profile_manager", kClientFromHost, {}, PKT_TYPE_PROFILE_MANAGER);
  save("reconnect_later", kClientFromHost, {}, PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER, u"FixtureArena");
  save("please_dc_me", kHostFromOther, {}, PKT_TYPE_PLEASE_DC_ME);
  save("game_full", kClientFromHost, {}, PKT_TYPE_GAME_FULL);
  save("unknown_kind", kClientFromHost, {1}, PKT_TYPE_PLATFORM_AUTH_19);
  save("edit_not_entity", kEditor | kHostFromOther, {0}, PKT_TYPE_UPDATE_OBJECT_BY_NAME,
       s.mReplica->GetFullPath().GetCString());
  save("level_requirements_wrong_sender", kHostFromOther, {1, 7}, PKT_TYPE_LEVEL_REQUIREMENTS);

  // The host's own writers, read by a client from its host.
  gZarnith = s.mEngine;
  gUniverse = s.mUniverse;
  s.mEngine->SetNetPlayType(ENPT_Host);
  ZUNetConnection* to = s.mConnections[1];
  const ZChar* const names[] = {u"Engine", u"FixtureArena", u"Kethr\u0101n Outpost", u"TestSuite"};
  for (int32 i = 0; i < 30; ++i)
  {
    ZCLevelContainerRequirement requirement;
    requirement.mContainerIDString = ZUString(names[i % 4]);
    requirement.mCRC = 0x1000u * uint32(i + 1);
    requirement.mContainer = nullptr;
    s.mEngine->mLevelContainerRequirements.Append(requirement);
  }
  ZUPacketOutputStream stream(8192);
  s.mEngine->SendLevelRequirements(to, stream);
  for (int32 channel : {5, 6, 7, 9, 5})
    s.mUniverse->mDestroyedEntityChannels.Append(channel);
  s.mEngine->SendDestroyedEntityChannels(to);
  NetChannel* session = to->GetChannel(0);
  int32 index = 0;
  for (const ZCPacketQueueEntry& entry : session->mSentQueue->mEntries)
  {
    std::vector<uint8> data(entry.mLength);
    session->mSentQueue->CopyData(entry, data.data());
    const std::string name = "host_writer_kind" + std::to_string(data[0]) + "_" + std::to_string(index++);
    SaveSeed(inFolder, name.c_str(), kClientFromHost, data.data(), uint32(data.size()));
  }
  gZarnith = nullptr;
  gUniverse = nullptr;
  Reset(s);
}
