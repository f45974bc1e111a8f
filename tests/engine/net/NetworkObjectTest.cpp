// Network objects on a session: creation messages byte for byte and the class swap, member and
// call messages between the engine and peer programs, the routing of calls, the checks on who
// may send what, and the binding of objects to their channels.
#include <cstring>

#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetworkObject.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/io/StreamFormat.h"
#include "tests/engine/net/ReplicaTestTypes.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{

class NetworkObjectTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    // Replicated entities have channels of their own.
    mEntityTemplate = static_cast<ZEEntity*>(ZEEntity::sClass->mObjectTemplate);
    mSavedCreatesChannel = mEntityTemplate->mShouldCreateNetChannel;
    mEntityTemplate->mShouldCreateNetChannel = 1;
  }

  void TearDown() override
  {
    if (mEntityTemplate)
      mEntityTemplate->mShouldCreateNetChannel = mSavedCreatesChannel;
    for (ZOClass* objectClass : mFlaggedClasses)
      objectClass->mRecordFlags &= ~ERF_HasProxyClass;
    ZTSessionTest::TearDown();
  }

  // The template's container enters the requirement table, so messages can name the template.
  void ShareTemplate(ZOObject* inTemplate)
  {
    ASSERT_NE(inTemplate, nullptr);
    ZOContainer* container = inTemplate->GetAbsoluteContainer();
    ASSERT_NE(container, nullptr);
    for (int32 i = 0; i < mEngine->mLevelContainerRequirements.GetLength(); ++i)
      if (mEngine->mLevelContainerRequirements[i].mContainer == container)
        return;
    ZCLevelContainerRequirement requirement;
    requirement.mContainerIDString = container->GetName();
    requirement.mCRC = 0;
    requirement.mContainer = container;
    container->mIndexInLevelContainerRequirementTable =
        int16(mEngine->mLevelContainerRequirements.GetLength());
    mEngine->mLevelContainerRequirements.Append(requirement);
    ASSERT_EQ(ZFGetRequiredContainerObject(container->mIndexInLevelContainerRequirementTable,
                                           inTemplate->mStreamInfoObjectTableRowNum),
              inTemplate);
  }

  // The engine hosts; every peer is a client that has loaded.
  ZTSessionPeer* HostWithReadyClient()
  {
    SetRole(ENPT_Host);
    ZTSessionPeer* peer = ConnectPeer();
    EngineConnectionTo(peer)->mIsReadyForReplication = 1;
    return peer;
  }

  // A network object of inClass from its class template, with a channel of its own.
  template <class T>
  T* MakeObject(ZOClass* inClass, int32 inChannel)
  {
    T* object = static_cast<T*>(ZFCreateObject(inClass, ZUID(u"NetObject", 2),
                                               mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    object->mShouldCreateNetChannel = 1;
    object->mNetChannelIndex = inChannel;
    return object;
  }

  // A call message: kind 11, the function's index, its parameter record as the writer sends it.
  static ZTBytes CallMessage(uint32 inIndex, int32 inNumber, const ZChar* inWord)
  {
    ZCPBTestFunction block;
    block.number = inNumber;
    block.word = inWord;
    ZORecord* record = ZOTestClass::sClass->mMemberFunctions[0].mParamBlockRecord;
    ZUPacketOutputStream stream(64);
    uint8 kind = PKT_TYPE_OBJECT_CALL;
    stream.SerializeByte(kind).Serialize32Bits(inIndex);
    ZFSerializeRecord(record, &stream, &block, nullptr);
    return ZTBytes(stream.GetData(), stream.GetData() + stream.GetSize());
  }

  // A creation message for an object of the template's class.
  static ZTBytes CreateMessage(uint16 inChannel, ZOObject* inTemplate, bool inEntity,
                               uint32 inAvatarChannel = 0)
  {
    ZTByteWriter writer;
    writer.U8(PKT_TYPE_OBJECT_CREATE)
        .U16(inChannel)
        .U16(uint16(inTemplate->GetAbsoluteContainer()->mIndexInLevelContainerRequirementTable));
    writer.U16(uint16(inTemplate->mStreamInfoObjectTableRowNum));
    if (inEntity)
      writer.U32(inAvatarChannel).F32(1.0f).F32(2.0f).F32(3.0f).U16(0xC000);
    writer.I32(0);
    return writer;
  }

  // The creation message without its kind byte, into ReceiveCreate as the session dispatch hands it.
  static bool ReceiveCreate(ZUNetConnection* inConnection, const ZTBytes& inMessage)
  {
    ZUBasePacketInputStream stream(inMessage.data() + 1, uint32(inMessage.size() - 1), inConnection, 1);
    return ZONetworkObject::ReceiveCreate(stream);
  }

  // The object listening on the engine's channel inChannel of the connection, if any.
  static ZONetworkObject* ListenerOn(ZUNetConnection* inConnection, int32 inChannel)
  {
    NetChannel* channel = inConnection ? inConnection->GetChannel(inChannel) : nullptr;
    return channel && channel->mListener ? dynamic_cast<ZONetworkObject*>(channel->mListener) : nullptr;
  }

  void SetHasProxyClass(ZOClass* inClass)
  {
    inClass->mRecordFlags |= ERF_HasProxyClass;
    mFlaggedClasses.push_back(inClass);
  }

  std::vector<ZOClass*> mFlaggedClasses;
  ZEEntity* mEntityTemplate = nullptr;
  int32 mSavedCreatesChannel = 0;
};

// ---------------------------------------------------------------------------------------------
// Kind 4
// ---------------------------------------------------------------------------------------------

// An entity without avatar, yaw 0xC000, nothing changed from its template: the exact bytes on
// channel 0, and on a client they make an entity at the place with yaw -16384.
TEST_F(NetworkObjectTest, EntityCreationGoldenBytesAndTheirReading)
{
  ZTSessionPeer* client = HostWithReadyClient();
  ZEEntity* entity = mEntities[0];
  ShareTemplate(entity->mTemplate);
  entity->mShouldCreateNetChannel = 1;
  entity->mNetChannelIndex = 0x0107;
  entity->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  entity->mRotation.mYaw = 0xC000;
  entity->SendCreate(EngineConnectionTo(client));
  StepFrames(2);

  const ZTBytes expected = CreateMessage(0x0107, entity->mTemplate, true);
  const uint16 row = uint16(entity->mTemplate->mStreamInfoObjectTableRowNum);
  const ZTBytes literal = {4,    0x07, 0x01, 0,    0,    uint8(row), uint8(row >> 8),
                           0,    0,    0,    0,    0,    0,          0x80,
                           0x3F, 0,    0,    0,    0x40, 0,          0,
                           0x40, 0x40, 0,    0xC0, 0,    0,          0,
                           0};
  EXPECT_EQ(expected, literal);
  ASSERT_EQ(Received(client, 0).size(), 1u);
  EXPECT_EQ(Received(client, 0)[0], expected);
  // The host's own channel for the entity on that connection.
  EXPECT_EQ(ListenerOn(EngineConnectionTo(client), 0x0107), entity);

  // The same bytes read by a client.
  ResetPeers();
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  const int32 entitiesBefore = mSpawnSector->mEntities.GetLength();
  ASSERT_TRUE(ReceiveCreate(EngineConnectionTo(host), expected));
  ZONetworkObject* created = ListenerOn(EngineConnectionTo(host), 0x0107);
  ASSERT_NE(created, nullptr);
  ZEEntity* copy = created->AsEntity();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->mNetChannelIndex, 0x0107);
  EXPECT_EQ(copy->mRotation.mYaw, -16384);
  EXPECT_EQ(copy->mLocation.mY, 2.0f);
  EXPECT_EQ(copy->mAvatar, nullptr);
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), entitiesBefore + 1);
  EXPECT_EQ(BadPackets(), 0u);
}

// Members of the replicate-on-create list go only when they differ from the template.
TEST_F(NetworkObjectTest, CreationCarriesOnlyChangedCreateMembers)
{
  ZTSessionPeer* client = HostWithReadyClient();
  ZOTeam* team = MakeObject<ZOTeam>(ZOTeam::sClass, 12);
  ShareTemplate(team->mTemplate);
  ZCMemberVar* score = ZOTeam::sClass->GetMemberVar(ZUID(u"mScore", 1));
  ASSERT_NE(score, nullptr);
  const uint32 savedFlags = score->mFlags;
  score->mFlags |= 0x10;
  ZOTeam::sClass->PostLoad();
  team->SendCreate(EngineConnectionTo(client));
  team->mScore = 41.0f;
  team->SendCreate(EngineConnectionTo(client));
  score->mFlags = savedFlags;
  ZOTeam::sClass->PostLoad();
  StepFrames(2);
  ASSERT_EQ(Received(client, 0).size(), 2u);
  const ZTBytes& unchanged = Received(client, 0)[0];
  const ZTBytes& changed = Received(client, 0)[1];
  ASSERT_EQ(unchanged.size(), 11u);
  EXPECT_EQ(ZTBytes(unchanged.end() - 4, unchanged.end()), (ZTBytes{0, 0, 0, 0}));
  ASSERT_GT(changed.size(), 15u);
  EXPECT_EQ(ZTBytes(changed.begin() + 7, changed.begin() + 11), (ZTBytes{1, 0, 0, 0}));
  uint32 index = 0;
  std::memcpy(&index, changed.data() + 11, 4);
  EXPECT_EQ(ZOTeam::sClass->GetMemberVarByIndex(int32(index)), score);
}

// A player's address record and listen port go with its creation: every client needs them to
// open its peer connection to that player, and to check who speaks for it, on a local network.
TEST_F(NetworkObjectTest, APlayersAddressAndListenPortGoWithItsCreation)
{
  ZTSessionPeer* client = HostWithReadyClient();
  ZOAvatar* player = MakeObject<ZOAvatar>(ZOAvatar::sClass, 21);
  ShareTemplate(player->mTemplate);
  const ZTBytes record = {2, 0, 0x75, 0x30, 127, 0, 0, 1};
  for (uint8 byte : record)
    player->mIPAddress.Append(byte);
  player->mListenPort = 29123;
  player->SendCreate(EngineConnectionTo(client));
  StepFrames(2);
  ASSERT_EQ(Received(client, 0).size(), 1u);
  const ZTBytes message = Received(client, 0)[0];

  ResetPeers();
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  const int32 before = gUniverse->mAvatars.GetLength();
  ASSERT_TRUE(ReceiveCreate(EngineConnectionTo(host), message));
  // A client's new avatar joins the universe's list.
  ASSERT_EQ(gUniverse->mAvatars.GetLength(), before + 1);
  ZOAvatar* copy = gUniverse->mAvatars[before];
  ASSERT_NE(copy, player);
  EXPECT_EQ(ZTBytes(copy->mIPAddress.begin(), copy->mIPAddress.end()), record);
  EXPECT_EQ(copy->mListenPort, 29123);
  EXPECT_EQ(BadPackets(), 0u);
}

// A real class arrives as its proxy and a proxy as its real class.
TEST_F(NetworkObjectTest, CreationSwapsRealAndProxyClasses)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  struct Case
  {
    ZOClass** sent;
    ZOClass** made;
  };
  const Case cases[] = {{&ZOTestClass::sClass, &ZOTestClassProxy::sClass},
                        {&ZOTestClassProxy::sClass, &ZOTestClass::sClass}};
  uint16 channel = 30;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTNarrow((*c.sent)->GetName().GetCString()));
    ZOObject* sentTemplate = (*c.sent)->mObjectTemplate;
    ShareTemplate(sentTemplate);
    ASSERT_TRUE(ReceiveCreate(EngineConnectionTo(host), CreateMessage(channel, sentTemplate, false)));
    ZONetworkObject* made = ListenerOn(EngineConnectionTo(host), channel);
    if ((*c.made)->mObjectTemplate &&
        !static_cast<ZONetworkObject*>((*c.made)->mObjectTemplate)->mShouldCreateNetChannel)
    {
      // Without a channel of its own the object is made but binds to nothing.
      EXPECT_EQ(made, nullptr);
    }
    else
    {
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->mClass, *c.made);
    }
    ++channel;
  }
  EXPECT_EQ(BadPackets(), 0u);
}

// A create for a channel that already has its object: logged, not consumed, nothing made.
TEST_F(NetworkObjectTest, CreationForAnOccupiedChannelIsNotConsumed)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZOObject* entityTemplate = mEntities[0]->mTemplate;
  ShareTemplate(entityTemplate);
  const ZTBytes message = CreateMessage(40, entityTemplate, true);
  ASSERT_TRUE(ReceiveCreate(EngineConnectionTo(host), message));
  ZONetworkObject* first = ListenerOn(EngineConnectionTo(host), 40);
  const int32 entities = mSpawnSector->mEntities.GetLength();
  EXPECT_FALSE(ReceiveCreate(EngineConnectionTo(host), message));
  EXPECT_TRUE(mLines->Holds("Hey, got object on channel because we already had an object on that channel: "));
  EXPECT_EQ(ListenerOn(EngineConnectionTo(host), 40), first);
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), entities);
  EXPECT_EQ(BadPackets(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Sender checks and malformed messages: each refused case is dropped, counted, changes nothing.
// ---------------------------------------------------------------------------------------------

TEST_F(NetworkObjectTest, RefusedObjectMessagesChangeNothing)
{
  enum Role
  {
    kClient,
    kHost
  };
  enum Target
  {
    kCreate,         // kind 4 through ReceiveCreate
    kTestClass,      // on a ZOTestClass's channel
    kTestClassProxy  // on a ZOTestClassProxy's channel
  };
  enum From
  {
    kHostSide,   // the client's connection 0
    kOtherPeer,  // a second connection with no standing
    kOwner,      // the connection of the object's owning avatar
  };
  struct Case
  {
    const char* what;
    Role role;
    Target target;
    From from;
    ZTBytes message;  // kind byte first
  };
  ZOObject* entityTemplate = mEntities[0]->mTemplate;
  ShareTemplate(entityTemplate);
  ShareTemplate(ZOTestClass::sClass->mObjectTemplate);
  const ZTBytes create = CreateMessage(50, entityTemplate, true);
  const int32 container = entityTemplate->GetAbsoluteContainer()->mIndexInLevelContainerRequirementTable;
  const ZTBytes call = CallMessage(0, 7, u"abc");
  const ZTBytes member = ZTByteWriter().U8(PKT_TYPE_OBJECT_MEMBERS).I32(1).U32(0).I32(8).I32(5);
  const Case cases[] = {
      {"create from a client's other connection", kClient, kCreate, kOtherPeer, create},
      {"create on a host", kHost, kCreate, kOwner, create},
      {"create naming a container outside the table", kClient, kCreate, kHostSide,
       ZTByteWriter().U8(PKT_TYPE_OBJECT_CREATE).U16(50).U16(uint16(container + 9)).U16(1).I32(0)},
      {"create naming a row outside the container", kClient, kCreate, kHostSide,
       ZTByteWriter().U8(PKT_TYPE_OBJECT_CREATE).U16(50).U16(uint16(container)).U16(32000).I32(0)},
      {"create naming a class, not a template", kClient, kCreate, kHostSide,
       ZTByteWriter()
           .U8(PKT_TYPE_OBJECT_CREATE)
           .U16(50)
           .U16(uint16(container))
           .U16(uint16(ZEEntity::sClass->mStreamInfoObjectTableRowNum))
           .I32(0)},
      {"create cut short", kClient, kCreate, kHostSide, ZTByteWriter().U8(PKT_TYPE_OBJECT_CREATE).U16(50)},
      {"entity create cut short", kClient, kCreate, kHostSide, ZTBytes(create.begin(), create.begin() + 12)},
      {"create with a member count past the end", kClient, kCreate, kHostSide,
       ZTByteWriter().Raw(ZTBytes(create.begin(), create.end() - 4)).I32(1000)},
      {"member message on a host", kHost, kTestClass, kOwner, member},
      {"member message from a client's other connection", kClient, kTestClass, kOtherPeer, member},
      {"call from a client's other connection", kClient, kTestClass, kOtherPeer, call},
      {"entity message from a client's other connection", kClient, kTestClass, kOtherPeer,
       ZTBytes{PKT_TYPE_ENTITY_MOVEMENT, 0}},
      {"call from a connection that does not own the object", kHost, kTestClass, kOtherPeer, call},
      {"call on a proxy, host", kHost, kTestClassProxy, kOwner, call},
      {"call on a proxy, client", kClient, kTestClassProxy, kHostSide, call},
      {"call of an index outside the table", kHost, kTestClass, kOwner, CallMessage(7, 7, u"abc")},
      {"call with its text cut short", kHost, kTestClass, kOwner, ZTBytes(call.begin(), call.end() - 2)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ResetPeers();
    SetRole(c.role == kHost ? ENPT_Host : ENPT_Client);
    ZTSessionPeer* first = ConnectPeer();
    ZTSessionPeer* second = ConnectPeer();
    ZUNetConnection* hostSide = EngineConnectionTo(first);
    ZUNetConnection* other = EngineConnectionTo(second);
    ZOAvatar* owner = MakeAvatar(true);
    owner->mConnection = c.role == kHost ? hostSide : nullptr;
    ZUNetConnection* from = c.from == kOtherPeer ? other : hostSide;

    const uint32 badBefore = BadPackets();
    const int32 entitiesBefore = mSpawnSector->mEntities.GetLength();
    mLines->mLines.clear();
    if (c.target == kCreate)
    {
      EXPECT_TRUE(ReceiveCreate(from, c.message));
      EXPECT_EQ(ListenerOn(from, 50), nullptr);
    }
    else
    {
      ZOClass* objectClass = c.target == kTestClass ? ZOTestClass::sClass : ZOTestClassProxy::sClass;
      ZOProxyableNetworkObject* object = MakeObject<ZOProxyableNetworkObject>(objectClass, 60);
      object->mProxyOwner = owner;
      if (c.target == kTestClass)
        static_cast<ZOTestClass*>(object)->mNumber = 5;
      uint32 left = 0;
      EXPECT_TRUE(DeliverDirect(object, from, c.message, &left));
      EXPECT_EQ(left, 0u);
      if (c.target == kTestClass)
      {
        EXPECT_EQ(static_cast<ZOTestClass*>(object)->mNumber, 5);
      }
    }
    EXPECT_EQ(BadPackets(), badBefore + 1);
    EXPECT_EQ(mSpawnSector->mEntities.GetLength(), entitiesBefore);
    EXPECT_FALSE(mLines->Holds("TestFunction("));
    mUniverse->mAvatars.Remove(owner);
    owner->mConnection = nullptr;
  }
}

// Received data that the tables cannot answer: the avatar channel of an entity holds something
// else or nothing while the template wants reliability; a class whose proxy is missing.
TEST_F(NetworkObjectTest, CreationsTheTablesCannotAnswerAreRefused)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(host);
  ZOObject* entityTemplate = mEntities[0]->mTemplate;
  ShareTemplate(entityTemplate);
  ZOTestClass* notAnAvatar = MakeObject<ZOTestClass>(ZOTestClass::sClass, 70);
  ASSERT_NE(notAnAvatar->GetChannelForConnection(connection), nullptr);

  ZEEntity* classTemplate = static_cast<ZEEntity*>(ZEEntity::sClass->mObjectTemplate);
  const int32 savedReliable = classTemplate->mReplicateReliably;
  classTemplate->mReplicateReliably = 1;
  EXPECT_TRUE(ReceiveCreate(connection, CreateMessage(71, entityTemplate, true, 70)));
  EXPECT_TRUE(ReceiveCreate(connection, CreateMessage(72, entityTemplate, true, 69)));
  EXPECT_TRUE(mLines->Holds("classobj: "));
  classTemplate->mReplicateReliably = savedReliable;

  // A class that claims a proxy it does not have.
  ShareTemplate(ZOTeam::sClass->mObjectTemplate);
  SetHasProxyClass(ZOTeam::sClass);
  EXPECT_TRUE(ReceiveCreate(connection, CreateMessage(73, ZOTeam::sClass->mObjectTemplate, false)));
  EXPECT_TRUE(mLines->Holds("ZOTeamProxy"));

  EXPECT_EQ(BadPackets(), 3u);
  for (int32 channel : {71, 72, 73})
    EXPECT_EQ(ListenerOn(connection, channel), nullptr);
  // Without reliability the entity is made without avatar.
  EXPECT_TRUE(ReceiveCreate(connection, CreateMessage(74, entityTemplate, true, 69)));
  ASSERT_NE(ListenerOn(connection, 74), nullptr);
  EXPECT_EQ(ListenerOn(connection, 74)->AsEntity()->mAvatar, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Calls
// ---------------------------------------------------------------------------------------------

// Where a call runs and where it goes, by role, class and owner.
TEST_F(NetworkObjectTest, SendCallRouting)
{
  enum Kind
  {
    kReal,
    kProxy,
    kEntity
  };
  struct Case
  {
    const char* what;
    bool withEngine;
    int32 role;
    Kind kind;
    bool received;
    bool withOwner;
    bool runsHere;
    bool sent;
    const char* log;
  };
  const Case cases[] = {
      {"no engine object", false, ENPT_Host, kProxy, false, true, false, false, "cannot run here"},
      {"received", true, ENPT_Client, kReal, true, false, true, false, nullptr},
      {"class with proxies", true, ENPT_Host, kReal, false, true, true, false, nullptr},
      {"proxy on a client", true, ENPT_Client, kProxy, false, false, false, true, nullptr},
      {"proxy on the host, with owner", true, ENPT_Host, kProxy, false, true, false, true, nullptr},
      {"proxy on the host, without owner", true, ENPT_Host, kProxy, false, false, false, false, nullptr},
      {"proxy in single play", true, ENPT_SinglePlayer, kProxy, false, true, false, false,
       "Proxy exists in Single player, this is a problem"},
      {"authority", true, ENPT_Host, kEntity, false, false, true, true,
       "Error: SendCall against a net channel that doesnt exist for a connection"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ResetPeers();
    SetRole(c.role);
    ZTSessionPeer* peer = c.role == ENPT_SinglePlayer ? nullptr : ConnectPeer();
    ZTSessionPeer* lacking = c.role == ENPT_Host ? ConnectPeer() : nullptr;
    ZUNetConnection* connection = peer ? EngineConnectionTo(peer) : nullptr;
    if (connection)
      connection->mIsReadyForReplication = 1;
    if (lacking)
      EngineConnectionTo(lacking)->mIsReadyForReplication = 1;
    ZOAvatar* owner = MakeAvatar(true);
    owner->mConnection = connection;

    ZONetworkObject* object = nullptr;
    if (c.kind == kEntity)
    {
      object = mEntities[1];
      object->mShouldCreateNetChannel = 1;
      object->mNetChannelIndex = 80;
    }
    else
    {
      ZOProxyableNetworkObject* proxyable = MakeObject<ZOProxyableNetworkObject>(
          c.kind == kReal ? ZOTestClass::sClass : ZOTestClassProxy::sClass, 80);
      proxyable->mProxyOwner = c.withOwner ? owner : nullptr;
      object = proxyable;
    }
    if (connection)
    {
      object->GetChannelForConnection(connection);
      if (peer->mRole == ENPT_Host)
        OpenPeerChannel(peer, 80);
    }

    mLines->mLines.clear();
    ZOZarnith* engine = gZarnith;
    if (!c.withEngine)
      gZarnith = nullptr;
    ZCPBSetCollisionMembers collision;
    ZCPBTestFunction block;
    block.number = 7;
    block.word = u"abc";
    object->SendCall(0, c.kind == kEntity ? static_cast<void*>(&collision) : &block, c.received);
    gZarnith = engine;
    StepFrames(2);

    if (c.kind != kEntity)
    {
      EXPECT_EQ(mLines->Holds("TestFunction( 7, 'abc' )"), c.runsHere);
    }
    if (peer)
    {
      const std::vector<ZTBytes>& got = Received(peer, 80);
      EXPECT_EQ(got.size(), c.sent ? 1u : 0u);
      if (c.sent && !got.empty())
      {
        EXPECT_EQ(got[0][0], 11);
        if (c.kind != kEntity)
        {
          EXPECT_EQ(got[0], CallMessage(0, 7, u"abc"));
        }
      }
    }
    if (c.log)
    {
      EXPECT_TRUE(mLines->Holds(c.log));
    }
    mUniverse->mAvatars.Remove(owner);
    owner->mConnection = nullptr;
  }
}

// The client's proxy sends exactly the call that the host runs when it comes from the owner's
// connection; the same bytes from another connection run nothing.
TEST_F(NetworkObjectTest, ProxyCallReachesTheHostOnlyFromTheOwner)
{
  // The engine as client: what its proxy sends.
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  OpenPeerChannel(host, 90);
  ZOTestClassProxy* proxy = MakeObject<ZOTestClassProxy>(ZOTestClassProxy::sClass, 90);
  proxy->GetChannelForConnection(EngineConnectionTo(host));
  EXPECT_EQ(proxy->TestFunction(7, u"abc"), 0);
  StepFrames(2);
  ASSERT_EQ(Received(host, 90).size(), 1u);
  const ZTBytes sent = Received(host, 90)[0];
  EXPECT_EQ(sent, CallMessage(0, 7, u"abc"));
  EXPECT_FALSE(mLines->Holds("TestFunction("));

  // The engine as host, its ZOTestClass owned by the first client's avatar.
  ResetPeers();
  SetRole(ENPT_Host);
  ZTSessionPeer* ownerPeer = ConnectPeer();
  ZTSessionPeer* otherPeer = ConnectPeer();
  ZOAvatar* owner = MakeAvatar(true);
  owner->mConnection = EngineConnectionTo(ownerPeer);
  ZOAvatar* otherAvatar = MakeAvatar(true);
  otherAvatar->mConnection = EngineConnectionTo(otherPeer);
  ZOTestClass* real = MakeObject<ZOTestClass>(ZOTestClass::sClass, 91);
  real->mProxyOwner = owner;
  for (ZTSessionPeer* peer : {ownerPeer, otherPeer})
    real->GetChannelForConnection(EngineConnectionTo(peer));

  ZTBytes message = sent;
  SendFromPeer(otherPeer, 91, message);
  StepFrames(3);
  EXPECT_FALSE(mLines->Holds("TestFunction("));
  EXPECT_EQ(BadPackets(), 1u);

  SendFromPeer(ownerPeer, 91, message);
  StepFrames(3);
  int32 runs = 0;
  for (const std::string& line : mLines->mLines)
    runs += line == "TestFunction( 7, 'abc' )" ? 1 : 0;
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(BadPackets(), 1u);
  owner->mConnection = nullptr;
  otherAvatar->mConnection = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Members, channels and the object channel's dispatch
// ---------------------------------------------------------------------------------------------

// A member goes to ready connections only, on the object's channel.
TEST_F(NetworkObjectTest, MemberGoesOnlyToReadyConnections)
{
  ZTSessionPeer* ready = HostWithReadyClient();
  ZTSessionPeer* loading = ConnectPeer();
  ZOTeam* team = MakeObject<ZOTeam>(ZOTeam::sClass, 95);
  team->mScore = 9.0f;
  team->ReplicateMemberVar(ZUID(u"mScore", 1), true);
  StepFrames(2);
  ASSERT_EQ(Received(ready, 95).size(), 1u);
  const ZTBytes& message = Received(ready, 95)[0];
  ASSERT_EQ(message.size(), 1u + 4 + 4 + 4 + 4);
  EXPECT_EQ(message[0], 10);
  EXPECT_EQ(ZTBytes(message.begin() + 1, message.begin() + 5), (ZTBytes{1, 0, 0, 0}));
  EXPECT_EQ(ZTBytes(message.end() - 4, message.end()), (ZTBytes{0, 0, 0x10, 0x41}));
  EXPECT_TRUE(Received(loading, 95).empty());
  EXPECT_EQ(ListenerOn(EngineConnectionTo(loading), 95), nullptr);
}

// A member message from the host reaches the object; a client loads an object, takes the next
// channel ID and gets the message that arrived before it.
TEST_F(NetworkObjectTest, LoadedObjectOnAClientGetsTheMessagesThatWaited)
{
  ZTRegisterReplicaTypesOnce();
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  EngineManager()->mNextAvailableChannelID = 120;
  const uint32 healthIndex = uint32(ZTReplica::sClass->GetMemberVarIndex(ZUID(u"mHealth", 1)));
  SendFromPeer(host, 120, ZTByteWriter().U8(PKT_TYPE_OBJECT_MEMBERS).I32(1).U32(healthIndex).I32(8).I32(33));
  StepFrames(3);

  ZTReplica* replica = ZTMakeReplica();
  replica->mShouldReplicate = 1;
  replica->mShouldCreateNetChannel = 1;
  replica->PostLoad();
  EXPECT_EQ(replica->mNetChannelIndex, 120);
  EXPECT_EQ(replica->mHealth, 33);
  EXPECT_EQ(ListenerOn(EngineConnectionTo(host), 120), replica);
  EXPECT_FALSE(mEngine->mObjectsToReplicate.Contains(replica));
}

// Other kinds on an object's channel go to the engine object's listener at their kind byte; a
// member message from a client's second (next-host) connection drops what waited.
TEST_F(NetworkObjectTest, ObjectChannelHandsOtherKindsOnAndSecondConnectionsResetWaitingReferences)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZTSessionPeer* nextHost = ConnectPeer();
  ZOAvatar* nextHostAvatar = MakeAvatar(true);
  nextHostAvatar->mIsNextHost = 1;
  nextHostAvatar->mConnection = EngineConnectionTo(nextHost);
  ZOTeam* team = MakeObject<ZOTeam>(ZOTeam::sClass, 100);

  // A migrate-session packet (kind 12) is the engine object's: it reads it whole.
  uint32 left = 0;
  EXPECT_TRUE(DeliverDirect(team, EngineConnectionTo(host),
                            ZTByteWriter().U8(PKT_TYPE_MIGRATE_SESSION).U32(2).U8(7).U8(9).mBytes, &left));
  EXPECT_EQ(left, 0u);
  EXPECT_TRUE(mLines->Holds("PKT_TYPE_MIGRATE_SESSION"));

  ZOObject* slot = nullptr;
  EngineManager()->mDanglingReferences.Append({team, &slot, 555, nullptr});
  team->mDanglingReferenceCount = 1;
  const uint32 scoreIndex = uint32(ZOTeam::sClass->GetMemberVarIndex(ZUID(u"mScore", 1)));
  EXPECT_TRUE(DeliverDirect(
      team, EngineConnectionTo(nextHost),
      ZTByteWriter().U8(PKT_TYPE_OBJECT_MEMBERS).I32(1).U32(scoreIndex).I32(8).F32(4.0f), &left));
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(team->mScore, 4.0f);
  EXPECT_TRUE(EngineManager()->mDanglingReferences.IsEmpty());
  EXPECT_EQ(EngineManager()->mReplicationFromOtherConnection, 1);
  EXPECT_EQ(BadPackets(), 0u);
  nextHostAvatar->mConnection = nullptr;
}

// Binding keeps an existing listener; garbage unbinds but keeps the channel; the host's report
// that the object is gone deletes the channels and says so.
TEST_F(NetworkObjectTest, ChannelsBindUnbindAndGo)
{
  ZTSessionPeer* client = HostWithReadyClient();
  ZUNetConnection* connection = EngineConnectionTo(client);
  ZOTeam* first = MakeObject<ZOTeam>(ZOTeam::sClass, 110);
  ZOTeam* second = MakeObject<ZOTeam>(ZOTeam::sClass, 110);
  NetChannel* channel = first->GetChannelForConnection(connection);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(second->GetChannelForConnection(connection), channel);
  EXPECT_EQ(channel->mListener, static_cast<ZIChannelListener*>(first));

  ZOObject* slot = nullptr;
  EngineManager()->mDanglingReferences.Append({first, &slot, 555, nullptr});
  EngineManager()->mDanglingReferences.Append({second, &slot, 556, nullptr});
  first->OnBecomeGarbage();
  // What waited inside the object waits no more; the others stay.
  ASSERT_EQ(EngineManager()->mDanglingReferences.GetLength(), 1);
  EXPECT_EQ(EngineManager()->mDanglingReferences[0].mBaseObj, second);
  EngineManager()->mDanglingReferences.Clear();
  EXPECT_EQ(connection->GetChannel(110), channel);
  EXPECT_EQ(channel->mListener, nullptr);
  second->GetChannelForConnection(connection);
  EXPECT_EQ(channel->mListener, static_cast<ZIChannelListener*>(second));

  second->HandleNoLongerExistsOnHost();
  EXPECT_EQ(connection->GetChannel(110), nullptr);
  EXPECT_TRUE(mLines->Holds("NetworkObject " + ZTNarrow(second->GetName().GetCString()) +
                            " ( NetChannelIndex: 110 ) NoLongerExistsOnHost"));
  ZOTeam* none = MakeObject<ZOTeam>(ZOTeam::sClass, -1);
  EXPECT_EQ(none->GetChannelForConnection(connection), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------------

// Run-time creation takes an ID and queues the object on the authority only; loaded templates
// and objects that do not replicate take none.
TEST_F(NetworkObjectTest, RegistrationByRole)
{
  ZTRegisterReplicaTypesOnce();
  struct Case
  {
    const char* what;
    int32 role;
    bool load;
    int32 shouldReplicate;
    bool isTemplate;
    bool takesID;
    bool queued;
  };
  const Case cases[] = {
      {"created on the host", ENPT_Host, false, 1, false, true, true},
      {"created in single play", ENPT_SinglePlayer, false, 1, false, true, true},
      {"created on a client", ENPT_Client, false, 1, false, false, false},
      {"created, not replicated", ENPT_Host, false, 0, false, false, false},
      {"loaded on the host", ENPT_Host, true, 1, false, true, true},
      {"loaded template", ENPT_Host, true, 1, true, false, false},
      {"loaded, not replicated", ENPT_Host, true, 0, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    SetRole(c.role);
    mEngine->mObjectsToReplicate.Clear();
    EngineManager()->mNextAvailableChannelID = 200;
    ZTReplica* replica = ZTMakeReplica();
    replica->mShouldReplicate = c.shouldReplicate;
    replica->mShouldCreateNetChannel = 1;
    if (c.isTemplate)
      replica->SetFlags(EOF_IsTemplate);
    if (c.load)
      replica->PostLoad();
    else
      replica->PostCreate();
    EXPECT_EQ(replica->mNetChannelIndex, c.takesID ? 200 : -1);
    EXPECT_EQ(mEngine->mObjectsToReplicate.Contains(replica), c.queued);
    replica->ClearFlags(EOF_IsTemplate);
  }
  mEngine->mObjectsToReplicate.Clear();
}

// On the load thread an object only takes its ID; the main thread queues (host) or binds
// (client) what was loaded, in load order.
TEST_F(NetworkObjectTest, LoadThreadObjectsRegisterOnTheMainThread)
{
  ZTRegisterReplicaTypesOnce();
  for (int32 role : {ENPT_Host, ENPT_Client})
  {
    SCOPED_TRACE(role);
    ResetPeers();
    SetRole(role);
    ZTSessionPeer* peer = ConnectPeer();
    mEngine->mObjectsToReplicate.Clear();
    EngineManager()->mNextAvailableChannelID = 300;
    mEngine->mIsLoadingThreaded = 1;
    std::vector<ZTReplica*> loaded;
    for (int32 i = 0; i < 3; ++i)
    {
      loaded.push_back(ZTMakeReplica());
      loaded.back()->mShouldReplicate = 1;
      loaded.back()->mShouldCreateNetChannel = 1;
      loaded.back()->PostLoad();
      EXPECT_EQ(loaded.back()->mNetChannelIndex, 300 + i);
    }
    EXPECT_TRUE(mEngine->mObjectsToReplicate.IsEmpty());
    EXPECT_EQ(ListenerOn(EngineConnectionTo(peer), 300), nullptr);
    mEngine->mIsLoadingThreaded = 0;
    mEngine->RegisterLoadedNetworkObjects();
    if (role == ENPT_Host)
    {
      ASSERT_EQ(mEngine->mObjectsToReplicate.GetLength(), 3);
      for (int32 i = 0; i < 3; ++i)
        EXPECT_EQ(mEngine->mObjectsToReplicate[i], loaded[size_t(i)]);
    }
    else
    {
      EXPECT_TRUE(mEngine->mObjectsToReplicate.IsEmpty());
      for (int32 i = 0; i < 3; ++i)
        EXPECT_EQ(ListenerOn(EngineConnectionTo(peer), 300 + i), loaded[size_t(i)]);
    }
  }
  mEngine->mObjectsToReplicate.Clear();
}

// References waiting for channels resolve when their objects arrive; an entity with two open
// references joins its sector only when the second resolves.
TEST_F(NetworkObjectTest, WaitingReferencesResolveAndTheEntityJoinsItsSector)
{
  SetRole(ENPT_Client);
  ConnectPeer();
  ZEEntity* holder = mEntities[2];
  mSpawnSector->mEntities.Remove(holder);
  holder->mSector = nullptr;
  ZCMemberVar* parent = ZEEntity::sClass->GetMemberVar(ZUID(u"mAttachmentParent", 1));
  ZCMemberVar* factory = ZEEntity::sClass->GetMemberVar(ZUID(u"mFactoryWhoCreatedMe", 1));
  ASSERT_TRUE(parent && factory);
  ZTRegisterReplicaTypesOnce();
  ZTReplica* reportHolder = ZTMakeReplica();
  ZCMemberVar* target = ZTReplicaMember(u"mTarget");
  ZUArray<ZCDanglingReference>& dangling = EngineManager()->mDanglingReferences;
  dangling.Append({holder, &holder->mAttachmentParent, 130, parent});
  dangling.Append({holder, &holder->mFactoryWhoCreatedMe, 131, factory});
  dangling.Append({reportHolder, &reportHolder->mTarget, 130, target});
  holder->mDanglingReferenceCount = 2;
  reportHolder->mDanglingReferenceCount = 1;

  ZEEntity* first = mEntities[0];
  first->mNetChannelIndex = 130;
  mEngine->ResolvePendingReferences(first);
  EXPECT_EQ(holder->mAttachmentParent, first);
  EXPECT_EQ(reportHolder->mTarget, first);
  EXPECT_EQ(reportHolder->mReported.GetLength(), 1);
  EXPECT_EQ(holder->mDanglingReferenceCount, 1);
  EXPECT_EQ(holder->mSector, nullptr);
  EXPECT_FALSE(mSpawnSector->mEntities.Contains(holder));

  ZEEntity* second = mEntities[1];
  second->mNetChannelIndex = 131;
  mEngine->ResolvePendingReferences(second);
  EXPECT_EQ(holder->mFactoryWhoCreatedMe, second);
  EXPECT_EQ(holder->mDanglingReferenceCount, 0);
  EXPECT_EQ(holder->mSector, mSpawnSector);
  EXPECT_TRUE(mSpawnSector->mEntities.Contains(holder));
  EXPECT_TRUE(dangling.IsEmpty());
  holder->mAttachmentParent = nullptr;
  holder->mFactoryWhoCreatedMe = nullptr;
}

}  // namespace

// Replicated members of an entity reach its donks' skip flags at once: mInvisible arriving in a
// member message hides the donk from the queries, and showing it again clears the bit.
TEST_F(NetworkObjectTest, ReplicatedMembersReachTheEntitysDonkSkipFlags)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZEEntity* entity = mEntities[1];
  ZOVisibleDonk* donk = entity->mVisibleDonks[0];
  donk->UpdateSkipFlags();
  ASSERT_EQ(donk->mSkipFlags & EDSF_Invisible, 0u);
  const uint32 index = uint32(ZEEntity::sClass->GetMemberVarIndex(ZUID(u"mInvisible", 1)));
  for (const int32 invisible : {1, 0})
  {
    EXPECT_TRUE(DeliverDirect(entity, EngineConnectionTo(host),
                              ZTByteWriter().U8(PKT_TYPE_OBJECT_MEMBERS).I32(1).U32(index).I32(8).I32(invisible)));
    EXPECT_EQ(entity->mInvisible, invisible);
    EXPECT_EQ((donk->mSkipFlags & EDSF_Invisible) != 0, invisible != 0);
  }
  EXPECT_EQ(BadPackets(), 0u);
}
