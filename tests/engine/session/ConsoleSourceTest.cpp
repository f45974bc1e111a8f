// Remote text never reaches the console chain: every message kind the session, the network
// objects and the connections read, and a call of every engine function that takes text, each
// carrying console words, arrive at a host and at a client, and the chain's head sees no line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/ConsoleCommands.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/ParamBlocks.h"
#include "engine/world/AvatarLogic.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{
class ConsoleSourceTest : public ZTSessionTest
{
protected:
  // A kind-11 call of inClass's function (by index) with the block as sent.
  static ZTBytes ConsoleCallMessage(ZOClass* inClass, uint32 inIndex, void* inBlock)
  {
    ZORecord* record = inClass->mMemberFunctions[int32(inIndex)].mParamBlockRecord;
    ZUPacketOutputStream stream(256);
    uint8 kind = PKT_TYPE_OBJECT_CALL;
    stream.SerializeByte(kind).Serialize32Bits(inIndex);
    ZFSerializeRecord(record, &stream, inBlock, nullptr);
    return ZTBytes(stream.GetData(), stream.GetData() + stream.GetSize());
  }

  // One message of every kind read on channel 0 or an object's channel, their text fields
  // holding console lines.
  static std::vector<ZTBytes> EveryKind()
  {
    const char* line = "QUIT";
    auto kind = [](uint8 inKind) {
      ZTByteWriter writer;
      writer.U8(inKind);
      return writer;
    };
    return {
        kind(PKT_TYPE_HELLO).U32(PKT_ZARNITH_BOM).U8(0).U32(0),
        kind(PKT_TYPE_UPDATE_OBJECT_BY_NAME).Text("UNLOADSECTOR FixtureArena").I32(0),
        kind(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(0).Text("loadSector FixtureArena").U32(0),
        kind(PKT_TYPE_SECTOR_WAS_LOADED),
        kind(PKT_TYPE_OBJECT_CREATE).U16(3).U16(0).U16(0).Raw(ZTBytes(40, 0)).I32(0),
        kind(PKT_TYPE_PING).F32(1.0f).U8(0).F32(0.1f).F32(2.0f),
        kind(PKT_TYPE_PONG).F32(1.0f).U8(0),
        kind(PKT_TYPE_VOIP_HELLO).U32(1).U32(7),
        kind(PKT_TYPE_JOIN_COOKIE).U32(99),
        kind(PKT_TYPE_NEW_HOST).U32(7).U32(0),
        kind(PKT_TYPE_OBJECT_MEMBERS).I32(0),
        kind(PKT_TYPE_MIGRATE_SESSION).U32(4).Text(line),
        kind(PKT_TYPE_ENTITY_MOVEMENT).F32(0).F32(0).Raw(ZTBytes(12, 0)),
        kind(PKT_TYPE_ENTITY_MESSAGE_14).Text(line),
        kind(PKT_TYPE_ENTITY_MESSAGE_15).Text(line),
        kind(PKT_TYPE_LEVEL_REQUIREMENTS).U32(1).Text("GC").U32(7),
        kind(PKT_TYPE_END_LEVEL_REQUIREMENTS).U32(0),
        kind(PKT_TYPE_ENTITY_NETCHANNEL).U32(1).U32(9),
        kind(PKT_TYPE_PLATFORM_AUTH_19).Text(line),
        kind(PKT_TYPE_PLATFORM_AUTH_20).Text(line),
        kind(PKT_TYPE_PROFILE_MANAGER).Text(line),
        kind(PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER).Text("QUIT"),
        kind(PKT_TYPE_PLEASE_DC_ME),
        kind(PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS).U32(5).U32(0xFFFFFFFF),
        kind(PKT_TYPE_GAME_FULL),
    };
  }
};

TEST_F(ConsoleSourceTest, NoReceivedMessageOrCallBuildsOrRunsAConsoleLine)
{
  ZCPBSetPlayerName name;
  name.inPlayerName = ZUString(u"QUIT");
  ZCPBFireNamedTrigger trigger;
  trigger.inTriggerName = ZUString(u"loadSector FixtureArena");
  const ZTBytes nameCall = ConsoleCallMessage(ZOAvatarLogic::sClass, 1, &name);
  const ZTBytes triggerCall = ConsoleCallMessage(ZOGameLogic::sClass, 0, &trigger);

  const uint32 linesBefore = gExecutedCommandLines;
  for (int32 role : {ENPT_Host, ENPT_Client})
  {
    SCOPED_TRACE(role);
    ResetPeers();
    SetRole(role);
    ZTSessionPeer* peer = ConnectPeer();
    ZUNetConnection* connection = EngineConnectionTo(peer);
    ASSERT_NE(connection, nullptr);
    ZOAvatar* avatar = MakeAvatar(true);
    auto* logic = static_cast<ZOAvatarLogic*>(ZFCreateObject(
        ZOAvatarLogic::sClass, ZUID(u"SourceLogic", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    avatar->mConnection = connection;
    // The objects' channels first: a session message may end the game they belong to.
    DeliverDirect(logic, connection, nameCall);
    if (mGameLogic)
      DeliverDirect(mGameLogic, connection, triggerCall);
    // An object hands the kinds it does not read to the engine object: those follow below.
    for (const ZTBytes& message : EveryKind())
      if (message[0] == PKT_TYPE_OBJECT_MEMBERS || message[0] == PKT_TYPE_ENTITY_MOVEMENT ||
          message[0] == PKT_TYPE_ENTITY_MESSAGE_14 || message[0] == PKT_TYPE_ENTITY_MESSAGE_15)
        DeliverDirect(logic, connection, message);
    avatar->mConnection = nullptr;
    for (const ZTBytes& message : EveryKind())
    {
      SCOPED_TRACE(int(message[0]));
      if (ZUNetConnection* still = EngineConnectionTo(peer))
        DeliverDirect(Engine(), still, message);
    }
    // And through the transport, as the peer would send them.
    for (const ZTBytes& message : EveryKind())
      if (EngineConnectionTo(peer))
        SendFromPeer(peer, 0, message);
    StepFrames(3);
    EXPECT_EQ(gExecutedCommandLines, linesBefore);
  }
  // The head counts the lines it is given.
  Engine()->ExecuteCommand(u"GETRES");
  EXPECT_EQ(gExecutedCommandLines, linesBefore + 1);
}

// No code that reads the network hands anything to the chain: the words of the chain's links
// appear in none of the network's and the session's sources.
TEST_F(ConsoleSourceTest, NoNetworkOrSessionSourceCallsTheChain)
{
  const std::filesystem::path root = std::filesystem::path(ZT_DATA_FOLDER).parent_path();
  const char* const links[] = {"ExecuteCommand(", "ZFExecuteReflectionCommand(", "HandleEntityConsoleCommand("};
  int32 files = 0;
  for (const char* folder : {"engine/net", "engine/session"})
  {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder))
    {
      std::ifstream file(entry.path());
      const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      ++files;
      for (const char* link : links)
        EXPECT_EQ(text.find(link), std::string::npos) << entry.path() << " calls " << link;
    }
  }
  EXPECT_GT(files, 10);
}

// The console's own NET words, typed here: the command word and the sub-word in any case, the
// address as typed. A game hosted or joined by address is a local-network one (no online
// sign-in keeps it from starting).
TEST_F(ConsoleSourceTest, NetWordsHostAndJoinInAnyCase)
{
  struct Case
  {
    const ZChar* mLine;
    int32 mRole;
    const char16_t* mServer;  // null: left as it was
    int32 mSystemLink;
  } const cases[] = {
      {u"net host", ENPT_Host, nullptr, 1},
      {u"net join 127.0.0.2", ENPT_Client, u"127.0.0.2", 1},
      {u"NET HOST", ENPT_Host, nullptr, 1},
      {u"Net Join LocalHost", ENPT_Client, u"LocalHost", 1},
      {u"net leave 10.0.0.1", ENPT_Client, nullptr, 0},
  };
  if (!Engine()->mNextGame)
    Engine()->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), Engine());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.mLine, c.mLine + std::char_traits<char16_t>::length(c.mLine)));
    Engine()->mServerIP = ZUString(u"unchanged");
    Engine()->mNextGame->mIsSystemLink = 0;
    EXPECT_EQ(Engine()->ExecuteCommand(c.mLine), 0);
    EXPECT_EQ(Engine()->mNetPlayType, c.mRole);
    EXPECT_EQ(std::u16string(Engine()->mServerIP.GetCString()), c.mServer ? c.mServer : u"unchanged");
    EXPECT_EQ(Engine()->mNextGame->mIsSystemLink, c.mSystemLink);
  }
}
}  // namespace
