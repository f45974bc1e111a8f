// The engine object's session dispatch on channel 0: which kinds it takes and from whom, what
// each of its own handlers changes, the host's kind-16 and kind-34 writers, and packets that
// are short, lie about their counts or come from the wrong side.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/StreamFormat.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "tests/engine/session/SessionFixture.h"

// A game logic that takes the kinds the test names and may read a little of what it declines.
#define ZTSESSIONLOGIC_MEMBERS(X)

// Both results of a game logic's turn can be staged through the two statics: a taken kind ends the
// dispatch, a declined one goes on to the engine's own handlers. Tests install it with
// MakeGameLogic after SetUp has registered the class.
class ZTSessionLogic : public ZOGameLogic
{
public:
  bool HandleSessionPacket(ZUBasePacketInputStream& inStream) override
  {
    uint8 kind = 0;
    inStream.SerializeByte(kind);
    // Counted before the decision, so declined packets count as well as taken ones.
    ++sOffered;
    if (kind == sTakenKind)
    {
      // A taken packet is left with its head at the end, so it reads as spent even if bytes follow
      // the kind.
      inStream.SetHeadPos(inStream.GetSize());
      return true;
    }
    // Reads on past the end, as a careless game mode might, before declining.
    uint32 more = 0;
    // For a packet of only a kind byte, both reads start at the end and find none of the eight
    // bytes they ask for. The dispatch must cope with a stream left in that state.
    inStream.Serialize32Bits(more);
    inStream.Serialize32Bits(more);
    return false;
  }

  // Wider than the uint8 kind on purpose: -1 then equals no kind from 0 to 255, so the logic
  // declines everything until a test picks one.
  static int32 sTakenKind;
  // Statics outlive a test, so SetUp resets both; otherwise counts would carry over from the test
  // before.
  static int32 sOffered;

  ZREFL_REFLECTED_CLASS(ZTSessionLogic)
};

ZREFL_DEFINE_CLASS(ZTSessionLogic, ZTSESSIONLOGIC_MEMBERS)
int32 ZTSessionLogic::sTakenKind = -1;
int32 ZTSessionLogic::sOffered = 0;

namespace
{
typedef std::vector<uint8> Bytes;

// Filled by RecordPacketBox and emptied in SetUp, so a test sees only the boxes raised since its
// own setup.
std::vector<std::u16string> sPacketBoxes;
// Stands in for a user at a message box: it notes the text and answers yes at once, so a test that
// raises an error can run on unattended.
int RecordPacketBox(const ZChar* inText, const ZChar*, uint32)
{
  sPacketBoxes.push_back(inText);
  return EMBA_Yes;
}

// Session packets as our own writers build them.
class PacketWriter
{
public:
  // The kind goes in first because the dispatch reads it from byte 0. Each U32 then adds four
  // bytes, so a kind with one U32 makes a packet of 5 bytes, the size several head checks rely on.
  explicit PacketWriter(uint8 inKind) : mStream(256) { mStream.WriteByte(inKind); }
  PacketWriter& U32(uint32 inValue)
  {
    mStream.Write32Bits(inValue);
    return *this;
  }
  // Uses the engine's own string serializer, so the length and characters have the form its reader
  // expects. Tests that need a lying length write a bare U32 in place of this call.
  PacketWriter& Text(const ZChar* inText)
  {
    ZUString text(inText);
    ZFSerializeString(&mStream, text);
    return *this;
  }
  // Adds the bytes with no count in front. This is how fields are cut short: U32(1).Raw({1, 2})
  // leaves the second four-byte field with only two bytes.
  PacketWriter& Raw(const Bytes& inBytes)
  {
    for (uint8 b : inBytes)
      mStream.WriteByte(b);
    return *this;
  }
  // For values the helpers do not cover, such as a member variable; what is written here follows
  // whatever the chain has already added.
  ZUPacketOutputStream& Stream() { return mStream; }
  // Returns a copy, so the packet stays valid after the temporary writer at the head of a call
  // chain is gone.
  Bytes Get() const { return Bytes(mStream.GetData(), mStream.GetData() + mStream.GetSize()); }

private:
  ZUPacketOutputStream mStream;
};

// Copies the bytes instead of casting the pointer, since fields after the kind byte start at odd
// offsets such as 1. The caller must make sure that inAt + 4 lies within the packet; nothing is
// checked here.
uint32 U32At(const Bytes& inBytes, size_t inAt)
{
  uint32 value = 0;
  std::memcpy(&value, inBytes.data() + inAt, 4);
  return value;
}

// Lets the case tables name a sender without holding a connection pointer; Sender turns the value
// into the engine's end for the running test.
enum ESender
{
  ES_First,     // the manager's connection 0 (a client's host)
  ES_Other,     // any other peer
  ES_NextHost,  // another peer, speaking for the avatar marked as the next host
};

// Starts each test as a client with three peers: the host, an ordinary peer and the next host.
// Most tests build bytes with PacketWriter, hand them straight to the dispatch through Deliver,
// then check the head, the log and the engine's state. What the engine itself sends is read at the
// peer with ReceivedOfKind, after some frames have run.
class SessionPacketTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // here before the engine is used.
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTSessionLogic>(u"ZTSessionLogic", ZOGameLogic::sClass);
    ZTSessionLogic::sTakenKind = -1;
    ZTSessionLogic::sOffered = 0;
    // As a client: the first peer is the host.
    SetRole(ENPT_Client);
    // The order of these calls decides who is the host: the peer connected first gets the
    // connection for which IsFirstConnection holds, as asserted below.
    mHostPeer = ConnectPeer();
    mOtherPeer = ConnectPeer();
    mNextHostPeer = ConnectPeer();
    mFirst = EngineConnectionTo(mHostPeer);
    mOther = EngineConnectionTo(mOtherPeer);
    mNextHost = EngineConnectionTo(mNextHostPeer);
    ASSERT_TRUE(mFirst && mOther && mNextHost);
    ASSERT_TRUE(mFirst->IsFirstConnection());
    // The mark and the connection are both needed to link this avatar to mNextHost. On a client,
    // that makes the peer count as the host side, so an entity pair from it is accepted.
    ZOAvatar* next = MakeAvatar();
    next->mIsNextHost = 1;
    next->mConnection = mNextHost;
    // The flag is a global that some tests change, so TearDown puts the old value back for
    // whichever test runs next.
    mSavedIsEditor = gIsEditor;
    sPacketBoxes.clear();
    ZFSetMessageBoxResponder(RecordPacketBox);
  }

  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    gIsEditor = mSavedIsEditor;
    // Avatars let go of their connections before the base class takes the session down, so none
    // still points at one during that. The null tests cover a SetUp that stopped early and empty
    // avatar slots.
    if (mUniverse)
      for (ZOAvatar* avatar : mUniverse->mAvatars)
        if (avatar)
          avatar->mConnection = nullptr;
    ZTSessionTest::TearDown();
  }

  ZUNetConnection* Sender(ESender inSender)
  {
    return inSender == ES_First ? mFirst : inSender == ES_Other ? mOther : mNextHost;
  }

  // The dispatch as channel 0 runs it: the message alone in its stream. The head is left in
  // *outHead.
  bool Deliver(const Bytes& inPacket, ZUNetConnection* inFrom, uint32* outHead = nullptr)
  {
    // DeliverDirect reports the bytes left, and the head is worked out from them: a 5-byte packet
    // with 0 left gives head 5, and one with all 5 left gives head 0, meaning not even the kind
    // was consumed.
    uint32 left = 0;
    const bool handled = DeliverDirect(mEngine, inFrom, inPacket, &left);
    if (outHead)
      *outHead = uint32(inPacket.size()) - left;
    return handled;
  }

  // The session messages of inKind the peer has received from the engine, in order.
  std::vector<Bytes> ReceivedOfKind(ZTSessionPeer* inPeer, uint8 inKind)
  {
    // Sending is not immediate: the frames give the message time to cross the link before the
    // peer's recorder is read.
    StepFrames(4);
    std::vector<Bytes> got;
    for (const ZTBytes& message : Received(inPeer, 0))
      if (!message.empty() && message[0] == inKind)
        got.push_back(message);
    return got;
  }

  // A network entity of the world listening on channel inChannel of the connection.
  ZEEntity* BindEntity(int32 inIndex, ZUNetConnection* inConnection, int32 inChannel)
  {
    // Both directions are set: the entity knows its channel number and the channel knows its
    // listener. Numbers belong to one connection, so different entities may use the same number on
    // different connections.
    ZEEntity* entity = mEntities[inIndex];
    entity->mNetChannelIndex = inChannel;
    inConnection->CreateChannel(inChannel)->SetListener(entity);
    return entity;
  }

  // These three are the remote ends, used to send over the link and to read what arrived.
  ZTSessionPeer* mHostPeer = nullptr;
  ZTSessionPeer* mOtherPeer = nullptr;
  ZTSessionPeer* mNextHostPeer = nullptr;
  // The engine's ends of the same three links, in the same order. Deliver takes one of these as
  // the sender, and the severing and removal flags are read from them.
  ZUNetConnection* mFirst = nullptr;
  ZUNetConnection* mOther = nullptr;
  ZUNetConnection* mNextHost = nullptr;
  int32 mSavedIsEditor = 0;
};

// What a refused packet must leave alone.
struct SessionState
{
  // For this list and the pairs only the length is kept, which an append changes.
  int32 mRequirements;
  int32 mPairs;
  int32 mGameFull;
  std::u16string mError;
  // Two entries for each connection, the sever flag and then the remove flag, so a refusal that
  // also drops its sender shows up.
  std::vector<int32> mConnectionFlags;
  // The stage, with 100 added if the entity is flagged destroyed: stage 4 on a destroyed entity is
  // stored as 104.
  std::vector<int32> mDestroyStages;
  std::vector<ZUNetConnection*> mAvatarConnections;
  // Holds the X of each entity's location, followed by each avatar's voice flag as 0 or 1.
  std::vector<float> mLocations;

  // Compares member by member and vectors in order, so two snapshots match only if entities and
  // avatars were visited in the same order and none was added in between.
  bool operator==(const SessionState&) const = default;
};

TEST_F(SessionPacketTest, TheGameLogicSeesEveryPacketFirstAndADecliningOneLeavesTheStream)
{
  MakeGameLogic(ZTSessionLogic::sClass);
  ZTSessionLogic::sTakenKind = PKT_TYPE_SECTOR_WAS_LOADED;

  // Starts at a value that no packet here can produce, so a head that was never written would fail
  // the check.
  uint32 head = 99;
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_SECTOR_WAS_LOADED).Get(), mFirst, &head));
  EXPECT_EQ(head, 1u);
  EXPECT_EQ(ZTSessionLogic::sOffered, 1);

  // Declined after reading past the end: the dispatch still reads the kind from the start.
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_PLEASE_DC_ME).Get(), mOther, &head));
  // The declined packet was offered too, which makes two.
  EXPECT_EQ(ZTSessionLogic::sOffered, 2);
  EXPECT_EQ(mOther->mShouldSeverMe, 1);
  EXPECT_EQ(head, 1u);

  // The base game logic takes nothing: kind 3 is then no one's.
  MakeGameLogic(ZOGameLogic::sClass);
  EXPECT_FALSE(Deliver(PacketWriter(PKT_TYPE_SECTOR_WAS_LOADED).Get(), mFirst, &head));
  // An unhandled packet is left as it came, with even its kind byte unread.
  EXPECT_EQ(head, 0u);
}

TEST_F(SessionPacketTest, KindsTheDispatchDoesNotOwnAreNotHandledAndLeftUnread)
{
  // The four bytes after the kind make head 0 mean that neither kind nor payload was consumed.
  for (uint8 kind : {PKT_TYPE_SECTOR_WAS_LOADED, uint8(21), uint8(200)})
  {
    mLines->mLines.clear();
    uint32 head = 99;
    EXPECT_FALSE(Deliver(PacketWriter(kind).U32(1).Get(), mFirst, &head)) << int(kind);
    EXPECT_EQ(head, 0u) << int(kind);
    EXPECT_TRUE(mLines->mLines.empty()) << int(kind);
  }
  // An unknown kind is reported by the false result alone; it is not counted as a bad packet and
  // logs nothing.
  EXPECT_EQ(BadPackets(), 0u);
}

// Records the authentication packets the dispatch hands over.
class ZTAuthRecordingProfile : public ZTBaseProfileManager
{
public:
  void HandleAuthRequestPacket(ZUBasePacketInputStream& ioStream) override { Take(ioStream, 19); }
  void HandleAuthResultPacket(ZUBasePacketInputStream& ioStream) override { Take(ioStream, 20); }
  // Reads the one value each test packet carries, so a packet handed over ends at head 5, the same
  // as one the dispatch dropped. Only mTaken tells the two apart, and the number in it also shows
  // which handler was called.
  void Take(ZUBasePacketInputStream& ioStream, int inKind)
  {
    uint32 value = 0;
    ioStream.Serialize32Bits(value);
    mTaken.push_back(inKind);
  }
  std::vector<int> mTaken;
};

TEST_F(SessionPacketTest, AuthenticationGoesToTheProfileOnlyFromWhoMayAnswer)
{
  struct Case
  {
    const char* mWhat;
    int32 mRole;
    ESender mSender;
    // When set, the sender is given a user ID address for the length of one delivery.
    bool mUserAddress;
    uint8 mKind;
    bool mTaken;
  };
  // A verdict needs a client role and the first connection; a ticket needs a host role and a
  // sender with a user ID address. Each of the four refused rows breaks just one of these
  // conditions, so a failure points at the check that went wrong.
  const Case cases[] = {
      {"a client hears its host's verdict", ENPT_Client, ES_First, false, PKT_TYPE_PLATFORM_AUTH_20, true},
      {"a verdict from another peer", ENPT_Client, ES_Other, false, PKT_TYPE_PLATFORM_AUTH_20, false},
      {"a verdict on the host", ENPT_Host, ES_First, true, PKT_TYPE_PLATFORM_AUTH_20, false},
      {"a host takes a platform peer's ticket", ENPT_Host, ES_Other, true, PKT_TYPE_PLATFORM_AUTH_19, true},
      {"a ticket from an address peer", ENPT_Host, ES_Other, false, PKT_TYPE_PLATFORM_AUTH_19, false},
      {"a ticket on a client", ENPT_Client, ES_First, true, PKT_TYPE_PLATFORM_AUTH_19, false},
  };
  for (const Case& c : cases)
  {
    // Made anew for every row, so mTaken starts empty and holds only this row's result.
    ZTAuthRecordingProfile profile;
    SetRole(c.mRole);
    ZUNetConnection* from = Sender(c.mSender);
    // The connection is shared by all the rows, so its address is put back right after the
    // delivery, before the next row can see it.
    const NetAddress saved = from->mAddress;
    if (c.mUserAddress)
    {
      from->mAddress.mType = ENA_UserID;
      from->mAddress.mUserID.mUserIDLow = 7;
      from->mAddress.mUserID.mUserIDHigh = 0x01000000;
    }
    uint32 head = 0;
    EXPECT_TRUE(Deliver(PacketWriter(c.mKind).U32(1).Get(), from, &head)) << c.mWhat;
    from->mAddress = saved;
    EXPECT_EQ(profile.mTaken, c.mTaken ? std::vector<int>{c.mKind} : std::vector<int>{}) << c.mWhat;
    EXPECT_EQ(head, 5u) << c.mWhat;  // read or dropped, the packet is spent
  }
  SetRole(ENPT_Client);
}

TEST_F(SessionPacketTest, HelloIsTakenOnlyByAHostThatAcceptsHellos)
{
  struct Case
  {
    int32 mRole;
    int32 mAccepting;
    bool mHandled;
  };
  // Only a host that is accepting gets true; the other rows fail on the role or on the accepting
  // flag, never on both.
  const Case cases[] = {
      {ENPT_Client, 1, false},
      {ENPT_SinglePlayer, 1, false},
      {ENPT_Host, 0, false},
      {ENPT_Host, 1, true},
  };
  for (const Case& c : cases)
  {
    mEngine->SetNetPlayType(c.mRole);
    EngineManager()->mAcceptingHellos = c.mAccepting;
    // A refused row leaves this flag at 1, so it is cleared before each delivery, as are the log
    // lines; otherwise one row's refusal would show up in the next.
    mOther->mShouldRemoveNow = 0;
    mLines->mLines.clear();
    const Bytes hello = PacketWriter(PKT_TYPE_HELLO).U32(0x4854525A).Raw({0}).Get();
    EXPECT_EQ(Deliver(hello, mOther), c.mHandled) << c.mRole << c.mAccepting;
    // The kind is logged in every row, so the line shows that a hello arrived, not that it was
    // taken.
    EXPECT_TRUE(mLines->Holds(" PKT_TYPE_HELLO"));
    // A refused hello marks its connection for removal and returns false, unlike the host-only
    // kinds, which are dropped as handled with the connection left alone.
    EXPECT_EQ(mOther->mShouldRemoveNow, c.mHandled ? 0 : 1) << c.mRole << c.mAccepting;
    EXPECT_EQ(mLines->Holds("Ignoring and dumping connection (don't worry, it'll form again if necessary)"),
              !c.mHandled);
  }
}

TEST_F(SessionPacketTest, ProfileManagerKindIsHandledWithNothingRead)
{
  uint32 head = 99;
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_PROFILE_MANAGER).U32(7).U32(8).Get(), mOther, &head));
  // Only the kind byte is consumed; the eight bytes behind it stay unread, yet the packet is
  // handled and not counted as bad.
  EXPECT_EQ(head, 1u);
  EXPECT_EQ(BadPackets(), 0u);
}

TEST_F(SessionPacketTest, GameFullSeversTheHostAndRaisesTheError)
{
  // The error text comes from the localization cache, so the test loads its own wording and points
  // the cache at it. The old file and section are put back at the end, because the cache is a
  // global.
  gIniCache.LoadText(ZUString(u"SessionLoc"), ZUString(u"[Text]\r\nGameFull = The game is full\r\n"));
  const ZUString oldFile = gIniCache.mLocalizationFile;
  const ZUString oldSection = gIniCache.mLocalizationSection;
  gIniCache.mLocalizationFile = ZUString(u"SessionLoc");
  gIniCache.mLocalizationSection = ZUString(u"Text");

  uint32 head = 0;
  // Anything after the kind byte is skipped.
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_GAME_FULL).U32(5).Get(), mFirst, &head));
  EXPECT_EQ(head, 5u);
  EXPECT_EQ(mFirst->mShouldSeverMe, 1);
  EXPECT_EQ(mEngine->mGameIsFullErrorUp, 1);
  EXPECT_EQ(std::u16string(mEngine->mErrorMessage.GetCString()), u"The game is full");
  // Comparing the whole list also proves that the box was raised exactly once.
  EXPECT_EQ(sPacketBoxes, std::vector<std::u16string>{u"The game is full"});
  EXPECT_TRUE(mLines->Holds("PKT_TYPE_GAME_FULL"));
  EXPECT_TRUE(mLines->Holds("Game was full, being ignored!"));

  gIniCache.mLocalizationFile = oldFile;
  gIniCache.mLocalizationSection = oldSection;
}

TEST_F(SessionPacketTest, PleaseDisconnectMeSeversTheSender)
{
  mEngine->SetNetPlayType(ENPT_Host);
  uint32 head = 0;
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_PLEASE_DC_ME).Get(), mOther, &head));
  EXPECT_EQ(head, 1u);
  EXPECT_EQ(mOther->mShouldSeverMe, 1);
  // Only the connection the request came on is severed, even though the host connection is open as
  // well.
  EXPECT_EQ(mFirst->mShouldSeverMe, 0);
  EXPECT_TRUE(
      mLines->Holds("PKT_TYPE_PLEASE_DC_ME ( " + ZTNarrow(mOther->mAddress.ToString().GetCString()) + " )"));
}

TEST_F(SessionPacketTest, DestroyedChannelsGoInPacketsOf294EachWithItsEndMark)
{
  mEngine->SetNetPlayType(ENPT_Host);
  mEngine->SendDestroyedEntityChannels(mOther);
  // With nothing destroyed, no packet is sent at all, not even one holding just the end mark.
  EXPECT_TRUE(ReceivedOfKind(mOtherPeer, PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS).empty());

  for (int32 i = 0; i < 600; ++i)
    mUniverse->mDestroyedEntityChannels.Append(100 + i);
  mEngine->SendDestroyedEntityChannels(mOther);
  const std::vector<Bytes> sent = ReceivedOfKind(mOtherPeer, PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS);
  ASSERT_EQ(sent.size(), 3u);
  // 600 channels fill two packets and leave 600 - 2 * 294 = 12 for the third.
  const size_t counts[] = {294, 294, 12};
  uint32 next = 100;
  for (size_t p = 0; p < sent.size(); ++p)
  {
    const Bytes& packet = sent[p];
    // One kind byte, then four bytes for each channel and for the end mark: 1 + 4 * 295 = 1181
    // bytes for a full packet and 1 + 4 * 13 = 53 for the last.
    ASSERT_EQ(packet.size(), 1 + 4 * (counts[p] + 1)) << p;
    EXPECT_EQ(packet[0], 34);
    // The counter runs on from packet to packet, so a channel lost, repeated or moved at a split
    // would fail here.
    for (size_t i = 0; i < counts[p]; ++i)
      EXPECT_EQ(U32At(packet, 1 + 4 * i), next++);
    EXPECT_EQ(U32At(packet, packet.size() - 4), 0xFFFFFFFFu) << p;
  }
}

TEST_F(SessionPacketTest, DestroyedChannelsDestroyTheirEntitiesAndSkipWhatIsNotThere)
{
  ZEEntity* bound = BindEntity(0, mFirst, 5);
  // Channel 6 is bound here on another connection than the sender's. It must survive, because a
  // number in the list is looked up only on the connection the packet came from.
  ZEEntity* elsewhere = BindEntity(1, mOther, 6);
  mFirst->CreateChannel(7);  // no listener
  ZEEntity* untouched = mEntities[2];

  // 6 exists only on another connection, 7 has no listener, 9 and 0x12345 do not exist, 0 is
  // the session's own.
  const Bytes packet = PacketWriter(PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS)
                           .U32(6)
                           .U32(7)
                           .U32(9)
                           .U32(0)
                           .U32(0x12345)
                           .U32(5)
                           .U32(0xFFFFFFFF)
                           .Get();
  uint32 head = 0;
  EXPECT_TRUE(Deliver(packet, mFirst, &head));
  // The entry that matters, 5, stands behind five that are skipped, so the handler must carry on
  // past each of them. The whole packet is 1 + 7 * 4 = 29 bytes.
  EXPECT_EQ(head, packet.size());
  EXPECT_EQ(bound->mReplicationDestroyStage, 4);
  EXPECT_TRUE(bound->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(elsewhere->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(untouched->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_TRUE(mLines->Holds("PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS"));
  // Naming a channel that is not there is allowed and does not count as a bad packet.
  EXPECT_EQ(BadPackets(), 0u);
}

TEST_F(SessionPacketTest, LevelRequirementsSplitUnder1000BytesAndArriveInOrder)
{
  // Long names, some of them wide, so that the list needs several packets.
  std::vector<ZCLevelContainerRequirement> list;
  for (int32 i = 0; i < 40; ++i)
  {
    std::u16string name = u"Container" + std::u16string(50, char16_t(u'a' + i % 26));
    // This character does not fit in one byte, so every third name needs the wide form, which
    // takes more room; the split has to allow for both sizes.
    if (i % 3 == 0)
      name += u"\u0100";
    ZCLevelContainerRequirement requirement;
    requirement.mContainerIDString = ZUString(name.c_str());
    // Each entry gets its own checksum, so a name paired with another entry's value would be
    // noticed.
    requirement.mCRC = 0xC0DE0000u + uint32(i);
    requirement.mContainer = nullptr;
    list.push_back(requirement);
  }
  mEngine->SetNetPlayType(ENPT_Host);
  for (const ZCLevelContainerRequirement& requirement : list)
    mEngine->mLevelContainerRequirements.Append(requirement);
  ZUPacketOutputStream stream(8192);
  // If this byte stayed, the first message would begin with 99, ReceivedOfKind would pass it over,
  // and the total would fall short of 40.
  stream.WriteByte(99);  // whatever the stream held before is emptied
  mEngine->SendLevelRequirements(mOther, stream);
  const std::vector<Bytes> sent = ReceivedOfKind(mOtherPeer, PKT_TYPE_LEVEL_REQUIREMENTS);
  ASSERT_GT(sent.size(), 2u);
  uint32 total = 0;
  for (const Bytes& packet : sent)
  {
    EXPECT_EQ(packet[0], 16);
    EXPECT_LT(packet.size(), 1000u);
    // Each packet carries its own count right after the kind byte, so the counts must add up to
    // the whole list.
    total += U32At(packet, 1);
  }
  EXPECT_EQ(total, list.size());

  // The client appends them after what it holds, in order, without containers.
  mEngine->SetNetPlayType(ENPT_Client);
  // The same engine now plays the receiver, so what it held as the sender has to go first.
  mEngine->mLevelContainerRequirements.Clear();
  ZCLevelContainerRequirement held;
  held.mContainerIDString = ZUString(u"Held");
  held.mCRC = 1;
  // The held entry has a container while the received ones must have none, so a container carried
  // over from it would show.
  held.mContainer = mLoadedContainer;
  mEngine->mLevelContainerRequirements.Append(held);
  for (const Bytes& packet : sent)
    EXPECT_TRUE(Deliver(packet, mFirst));
  const ZUArray<ZCLevelContainerRequirement>& got = mEngine->mLevelContainerRequirements;
  // Fatal on failure, because the loop below indexes up to this length. The held entry stays at 0,
  // which is why received entry i is found at i + 1.
  ASSERT_EQ(got.GetLength(), int32(list.size()) + 1);
  for (size_t i = 0; i < list.size(); ++i)
  {
    EXPECT_EQ(std::u16string(got[int32(i) + 1].mContainerIDString.GetCString()),
              std::u16string(list[i].mContainerIDString.GetCString()));
    EXPECT_EQ(got[int32(i) + 1].mCRC, list[i].mCRC);
    EXPECT_EQ(got[int32(i) + 1].mContainer, nullptr);
  }
  EXPECT_EQ(BadPackets(), 0u);
}

TEST_F(SessionPacketTest, EntityChannelPairsAreAppendedForTheNextSector)
{
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_ENTITY_NETCHANNEL).U32(3).U32(40).Get(), mFirst));
  // The next host may send pairs as well as the host. Entity 3 arrives before entity 1 and stays
  // in front, so the list keeps arrival order and is not sorted.
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_ENTITY_NETCHANNEL).U32(1).U32(41).Get(), mNextHost));
  const ZUArray<ZCEntityNetChannelPair>& pairs = mUniverse->mEntityNetChannelPairsForNextLoadedSector;
  ASSERT_EQ(pairs.GetLength(), 2);
  EXPECT_EQ(pairs[0].mEntityIndex, 3);
  EXPECT_EQ(pairs[0].mNetChannelIndex, 40);
  EXPECT_EQ(pairs[1].mEntityIndex, 1);
  EXPECT_EQ(pairs[1].mNetChannelIndex, 41);
  EXPECT_TRUE(mLines->Holds("PKT_TYPE_ENTITY_NETCHANNEL"));
}

TEST_F(SessionPacketTest, VoiceHelloBindsTheAvatarsItNames)
{
  ZOAvatar* talker = MakeAvatar();
  talker->mNetChannelIndex = 21;
  talker->mNeedsVoiceConnectionCreated = 1;
  ZOAvatar* again = MakeAvatar();
  again->mNetChannelIndex = 22;
  // This avatar is already bound to the sender, so the hello is no takeover: the connection stays
  // and only the flag is cleared.
  again->mConnection = mOther;
  again->mNeedsVoiceConnectionCreated = 1;
  // Both play at the sender's address, as the host recorded it.
  const uint64 address = mOther->mAddress.GetUserID();
  for (ZOAvatar* avatar : {talker, again})
    for (int32 i = 0; i < 8; ++i)
      avatar->mIPAddress.Append(uint8(address >> (8 * i)));

  // 99 names no avatar and is skipped.
  EXPECT_TRUE(Deliver(PacketWriter(PKT_TYPE_VOIP_HELLO).U32(3).U32(21).U32(99).U32(22).Get(), mOther));
  EXPECT_EQ(talker->mConnection, mOther);
  EXPECT_EQ(talker->mNeedsVoiceConnectionCreated, 0);
  EXPECT_EQ(again->mConnection, mOther);
  EXPECT_EQ(again->mNeedsVoiceConnectionCreated, 0);
  EXPECT_TRUE(mLines->Holds("PKT_TYPE_VOIP_HELLO for 3 avatars. IP: " +
                            ZTNarrow(mOther->mAddress.ToString().GetCString())));
  EXPECT_EQ(BadPackets(), 0u);
}

TEST_F(SessionPacketTest, AnEditorTakesEntityEditsByPathAndRebuildsTheTransform)
{
  gIsEditor = 1;
  ZEEntity* entity = mEntities[1];
  const ZCVector3 target(7.0f, -3.0f, 12.5f);
  // WriteMemberVar takes the value from an object, so another entity is lent the target location
  // while the packet is built and gets its own back before delivery. The edited entity is not
  // touched here, so its new location can only come from the packet.
  ZEEntity* source = mEntities[2];
  const ZCVector3 saved = source->mLocation;
  source->mLocation = target;
  PacketWriter writer(1);
  // The path is followed by the number of member variables, here one, and then by the variable
  // itself.
  writer.Text(entity->GetFullPath().GetCString()).U32(1);
  writer.Stream().WriteMemberVar(ZEEntity::sClass, ZEEntity::sClass->GetMemberVar(ZUID(u"mLocation", 1)),
                                 source);
  source->mLocation = saved;

  uint32 head = 0;
  const Bytes packet = writer.Get();
  EXPECT_TRUE(Deliver(packet, mOther, &head));
  EXPECT_EQ(head, packet.size());
  EXPECT_EQ(entity->mLocation, target);
  // Setting the field alone is not enough: the transform built from it must follow.
  EXPECT_EQ(entity->mObjectToWorld.GetTranslation(), target);

  // A path naming nothing in memory is ignored; its names are not even added to the name table.
  const Bytes nowhere = PacketWriter(PKT_TYPE_UPDATE_OBJECT_BY_NAME)
                            .Text(u"NeverNamedContainer.NeverNamedEntity_3")
                            .U32(0)
                            .Get();
  EXPECT_TRUE(Deliver(nowhere, mOther, &head));
  EXPECT_EQ(head, nowhere.size());
  // A negative index means the name is not in the table. The lookup passes 0 so that it does not
  // add the name itself, which would defeat the check.
  EXPECT_LT(ZUID(u"NeverNamedContainer", 0).mNameIndex, 0);
  EXPECT_LT(ZUID(u"NeverNamedEntity", 0).mNameIndex, 0);
  EXPECT_EQ(BadPackets(), 0u);
}

// Keeps the platform session data it is handed.
class ZTMigrateRecorder : public ZTFakeProfileManager
{
public:
  // The bytes are copied, so they can be compared after the packet and the array made from it are
  // gone.
  void HandleMigrateSession(const ZUArray<uint8>& inData) override
  {
    mHanded.emplace_back(inData.GetBasePtr(), inData.GetBasePtr() + inData.GetLength());
  }
  std::vector<Bytes> mHanded;
};

TEST_F(SessionPacketTest, MigrateSessionDataGoesToThePlatformUnlessTheGameIsLocal)
{
  delete mProfile;
  ZTMigrateRecorder* recorder = new ZTMigrateRecorder;
  mProfile = recorder;
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), mEngine);
  mEngine->mNextGame = nextGame;
  const Bytes packet = PacketWriter(PKT_TYPE_MIGRATE_SESSION).U32(3).Raw({7, 8, 9}).Get();
  // The same packet is delivered twice, first for a game that is not system link and then for one
  // that is. Both are read to their end at 1 + 4 + 3 = 8 bytes, but only the first may reach the
  // platform, hence the single entry expected below.
  for (int32 systemLink : {0, 1})
  {
    nextGame->mIsSystemLink = systemLink;
    uint32 head = 0;
    EXPECT_TRUE(Deliver(packet, mOther, &head));
    EXPECT_EQ(head, packet.size());
  }
  EXPECT_EQ(recorder->mHanded, std::vector<Bytes>{Bytes({7, 8, 9})});
  EXPECT_TRUE(mLines->Holds("PKT_TYPE_MIGRATE_SESSION ( " +
                            ZTNarrow(mOther->mAddress.ToString().GetCString()) + " )"));
  // The engine lets go of the game configuration made for this test before the fixture is torn
  // down.
  mEngine->mNextGame = nullptr;
}

// Adds the check that a refusal leaves no trace: Snapshot captures the state a handler could
// change, and ExpectDropped compares it from before and after one delivery.
class SessionRefusalTest : public SessionPacketTest
{
protected:
  // Reads everything in a fixed order, and must be called again without adding entities or avatars
  // in between, since the lists are compared by position.
  SessionState Snapshot()
  {
    SessionState state;
    state.mRequirements = mEngine->mLevelContainerRequirements.GetLength();
    state.mPairs = mUniverse->mEntityNetChannelPairsForNextLoadedSector.GetLength();
    state.mGameFull = mEngine->mGameIsFullErrorUp;
    state.mError = mEngine->mErrorMessage.GetCString();
    for (ZUNetConnection* connection : {mFirst, mOther, mNextHost})
    {
      state.mConnectionFlags.push_back(connection->mShouldSeverMe);
      state.mConnectionFlags.push_back(connection->mShouldRemoveNow);
    }
    for (ZEEntity* entity : mEntities)
    {
      state.mDestroyStages.push_back(entity->mReplicationDestroyStage +
                                     (entity->IsAnyFlags(EOF_IsDestroyed) ? 100 : 0));
      state.mLocations.push_back(entity->mLocation.mX);
    }
    for (ZOAvatar* avatar : mUniverse->mAvatars)
    {
      state.mAvatarConnections.push_back(avatar->mConnection);
      state.mLocations.push_back(float(avatar->mNeedsVoiceConnectionCreated));
    }
    return state;
  }

  // Delivers a packet that must be dropped whole: handled (so the channel does not count it
  // again), read to its end, counted once, and nothing changed.
  void ExpectDropped(const Bytes& inPacket, ZUNetConnection* inFrom, const std::string& inWhat)
  {
    const SessionState before = Snapshot();
    // Taken just before the delivery, so many drops can be checked in one test without resetting
    // the counter. Exactly one more is expected: a drop counted twice fails as well as one not
    // counted.
    const uint32 bad = BadPackets();
    uint32 head = 0;
    EXPECT_TRUE(Deliver(inPacket, inFrom, &head)) << inWhat;
    EXPECT_EQ(head, inPacket.size()) << inWhat;
    EXPECT_EQ(BadPackets(), bad + 1) << inWhat;
    EXPECT_TRUE(Snapshot() == before) << inWhat;
  }
};

TEST_F(SessionRefusalTest, HostOnlyKindsAreTakenOnlyFromTheHostSide)
{
  // Channel 5 has an entity on every connection, so the destroyed-channel packet names a real one
  // whoever sends it. Without these bindings it would change nothing even if it were accepted, and
  // the check would prove nothing.
  BindEntity(0, mFirst, 5);
  BindEntity(1, mOther, 5);
  BindEntity(2, mNextHost, 5);
  const std::vector<std::pair<uint8, Bytes>> packets = {
      {PKT_TYPE_LOAD_SECTOR,
       PacketWriter(PKT_TYPE_LOAD_SECTOR).U32(0x4854525A).U32(0).Text(u"FixtureArena").U32(0).Get()},
      {PKT_TYPE_OBJECT_CREATE, PacketWriter(PKT_TYPE_OBJECT_CREATE).Raw({0, 0, 0, 0, 0, 0, 0, 0}).Get()},
      {PKT_TYPE_LEVEL_REQUIREMENTS,
       PacketWriter(PKT_TYPE_LEVEL_REQUIREMENTS).U32(1).Text(u"Stolen").U32(7).Get()},
      {PKT_TYPE_END_LEVEL_REQUIREMENTS, PacketWriter(PKT_TYPE_END_LEVEL_REQUIREMENTS).U32(0).Get()},
      {PKT_TYPE_ENTITY_NETCHANNEL, PacketWriter(PKT_TYPE_ENTITY_NETCHANNEL).U32(1).U32(9).Get()},
      {PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER,
       PacketWriter(PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER).Text(u"Elsewhere").Get()},
      {PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS,
       PacketWriter(PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS).U32(5).U32(0xFFFFFFFF).Get()},
      {PKT_TYPE_GAME_FULL, PacketWriter(PKT_TYPE_GAME_FULL).Get()},
  };
  struct Case
  {
    int32 mRole;
    ESender mSender;
  };
  // A client with its host or next host is left out, because there these kinds are accepted. A
  // host or single player engine has no host side, so even the first connection is refused. Six
  // cases with eight packets give 48 drops.
  const Case cases[] = {
      {ENPT_Client, ES_Other},  {ENPT_Host, ES_First},         {ENPT_Host, ES_Other},
      {ENPT_Host, ES_NextHost}, {ENPT_SinglePlayer, ES_First}, {ENPT_SinglePlayer, ES_Other},
  };
  for (const Case& c : cases)
  {
    mEngine->SetNetPlayType(c.mRole);
    for (const auto& [kind, packet] : packets)
      ExpectDropped(packet, Sender(c.mSender),
                    "kind " + std::to_string(kind) + " role " + std::to_string(c.mRole) + " sender " +
                        std::to_string(c.mSender));
  }
}

TEST_F(SessionRefusalTest, VoiceHelloNeverMovesAnotherPlayersAvatar)
{
  // Has a local brain and no connection, so a check that looked only for a different connection
  // would let it be taken over.
  ZOAvatar* local = AddLocalPlayer(0);
  local->mNetChannelIndex = 31;
  ZOAvatar* theirs = MakeAvatar();
  theirs->mNetChannelIndex = 32;
  // Bound to another peer, so a hello from mOther must not move it.
  theirs->mConnection = mFirst;
  ZOAvatar* free = MakeAvatar();
  free->mNetChannelIndex = 33;
  free->mNeedsVoiceConnectionCreated = 1;
  for (int32 role : {int32(ENPT_Client), int32(ENPT_Host)})
  {
    mEngine->SetNetPlayType(role);
    // The free avatar listed first is not bound either: the packet goes whole, and with it the
    // connection it came on (nothing else changes).
    for (const auto& [packet, what] : {std::pair<Bytes, std::string>{
                                           PacketWriter(PKT_TYPE_VOIP_HELLO).U32(2).U32(33).U32(31).Get(),
                                           "local brain"},
                                       {PacketWriter(PKT_TYPE_VOIP_HELLO).U32(2).U32(33).U32(32).Get(),
                                        "another connection's"}})
    {
      // ExpectDropped does not fit here, as it requires the connection flags to stay as they were,
      // while this refusal marks the sender for removal.
      const SessionState before = Snapshot();
      const uint32 bad = BadPackets();
      uint32 head = 0;
      EXPECT_TRUE(Deliver(packet, mOther, &head)) << what;
      EXPECT_EQ(head, packet.size()) << what;
      EXPECT_EQ(BadPackets(), bad + 1) << what;
      EXPECT_EQ(mOther->mShouldRemoveNow, 1) << what;
      // Cleared before the comparison because the snapshot includes this flag, and so that the
      // next packet starts from an unmarked connection.
      mOther->mShouldRemoveNow = 0;
      EXPECT_TRUE(Snapshot() == before) << what;
    }
  }
}

TEST_F(SessionRefusalTest, EntityEditsAreTakenOnlyInTheEditorAndOnlyForEntities)
{
  ZEEntity* entity = mEntities[0];
  // The path is right and the edit holds no variables, so outside the editor the only ground for
  // refusal is gIsEditor.
  const Bytes edit =
      PacketWriter(PKT_TYPE_UPDATE_OBJECT_BY_NAME).Text(entity->GetFullPath().GetCString()).U32(0).Get();
  gIsEditor = 0;
  ExpectDropped(edit, mOther, "outside the editor");
  gIsEditor = 1;
  // This path does find an object, but one of the wrong type, which counts as a bad packet. A path
  // that finds nothing is ignored without being counted.
  ExpectDropped(PacketWriter(PKT_TYPE_UPDATE_OBJECT_BY_NAME)
                    .Text(mEngine->mGameLogic->GetFullPath().GetCString())
                    .U32(0)
                    .Get(),
                mOther, "not an entity");
  ExpectDropped(
      PacketWriter(PKT_TYPE_UPDATE_OBJECT_BY_NAME).Text(mUniverse->GetFullPath().GetCString()).U32(0).Get(),
      mOther, "the universe");
}

TEST_F(SessionRefusalTest, CountsAndLengthsAreCheckedAgainstTheBytesLeft)
{
  // The destroyed list without an end names this channel first. The entity must survive, so the
  // handler has to find the end mark before it acts on any entry.
  BindEntity(0, mFirst, 5);
  ZOAvatar* talker = MakeAvatar();
  talker->mNetChannelIndex = 21;
  talker->mNeedsVoiceConnectionCreated = 1;
  struct Case
  {
    const char* mWhat;
    Bytes mPacket;
  };
  // Counts are chosen to break careless arithmetic: 0x40000000 entries of four bytes come to 2^32,
  // which is 0 in 32 bits, and 0xFFFFFFF0 is -16 as a signed number. In the packets cut short, the
  // first entry is complete, yet it must not be applied either: requirement A is not kept when B
  // lacks half its checksum.
  const Case cases[] = {
      {"voice hello count", PacketWriter(PKT_TYPE_VOIP_HELLO).U32(1000000).U32(21).Get()},
      {"voice hello cut short", PacketWriter(PKT_TYPE_VOIP_HELLO).U32(2).U32(21).Raw({0, 0}).Get()},
      {"migrate length", PacketWriter(PKT_TYPE_MIGRATE_SESSION).U32(0xFFFFFFF0).Raw({1, 2, 3}).Get()},
      {"requirement count",
       PacketWriter(PKT_TYPE_LEVEL_REQUIREMENTS).U32(0x40000000).Text(u"A").U32(1).Get()},
      {"requirement cut short",
       PacketWriter(PKT_TYPE_LEVEL_REQUIREMENTS).U32(2).Text(u"A").U32(1).Text(u"B").Raw({1, 2}).Get()},
      {"requirement name length",
       PacketWriter(PKT_TYPE_LEVEL_REQUIREMENTS).U32(1).U32(0x7FFFFFFF).U32(0).Get()},
      {"pair cut short", PacketWriter(PKT_TYPE_ENTITY_NETCHANNEL).U32(1).Raw({1, 2}).Get()},
      {"destroyed list without end",
       PacketWriter(PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS).U32(5).U32(6).Get()},
      {"edit path length",
       PacketWriter(PKT_TYPE_UPDATE_OBJECT_BY_NAME).U32(0x10000000).Raw({'a', 'b'}).Get()},
  };
  // Lets the edit case get past the editor check to the length check. Sending from mFirst does the
  // same for the host-only kinds, which would otherwise be refused for their sender.
  gIsEditor = 1;
  for (const Case& c : cases)
    ExpectDropped(c.mPacket, mFirst, c.mWhat);
}
TEST_F(SessionRefusalTest, ADroppedPacketOverTheLinkIsCountedOnce)
{
  // Refused by its sender, and cut short from the right sender.
  SendFromPeer(mOtherPeer, 0, PacketWriter(PKT_TYPE_LEVEL_REQUIREMENTS).U32(1).Text(u"Stolen").U32(7).Get());
  // Seven bytes where a pair needs nine, sent by the host, so the length is the only thing wrong
  // with it.
  SendFromPeer(mHostPeer, 0, PacketWriter(PKT_TYPE_ENTITY_NETCHANNEL).U32(1).Raw({1, 2}).Get());
  StepFrames(4);
  EXPECT_EQ(BadPackets(), 2u);
  // The dispatch reports a dropped packet as handled, so the channel's own counter stays at 0 and
  // the total above is 2 and not 4. Unlike the direct deliveries, this runs the whole way from the
  // peer through channel 0.
  EXPECT_EQ(mOther->GetChannel(0)->mMalformedMessageCount, 0u);
  EXPECT_EQ(mFirst->GetChannel(0)->mMalformedMessageCount, 0u);
  EXPECT_EQ(mEngine->mLevelContainerRequirements.GetLength(), 0);
  EXPECT_EQ(mUniverse->mEntityNetChannelPairsForNextLoadedSector.GetLength(), 0);
}
}  // namespace
