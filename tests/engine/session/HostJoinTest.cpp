// Hosting and joining on the engine object: the client's check of the host's container list,
// the HELLO retries on a stepped clock, the host's answer to a HELLO and the client's handling
// of the welcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
std::vector<std::u16string> sJoinBoxes;

int RecordJoinBox(const ZChar* inText, const ZChar*, uint32)
{
  sJoinBoxes.push_back(inText ? inText : u"");
  return int(EMBA_OK);
}

class HostJoinWorldTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    sJoinBoxes.clear();
    ZFSetMessageBoxResponder(RecordJoinBox);
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    for (ZOContainer* container : mOpened)
      container->CloseStream();
    mEngine->mLevelContainerRequirements.Clear();
    ZTGameWorldTest::TearDown();
  }

  void Require(const char16_t* inName, uint32 inCRC)
  {
    ZCLevelContainerRequirement requirement;
    requirement.mContainerIDString = ZUString(inName);
    requirement.mCRC = inCRC;
    requirement.mContainer = nullptr;
    mEngine->mLevelContainerRequirements.Append(requirement);
  }

  ZOContainer* FindContainer(const char16_t* inName)
  {
    ZOObject* object = GetObject(ZUID(inName, 1), nullptr);
    return object && object->IsContainer() ? static_cast<ZOContainer*>(object) : nullptr;
  }

  std::vector<ZOContainer*> mOpened;
};

// The engine's own module containers are never checked, wherever the word stands in the name;
// a found one still gets its index.
TEST_F(HostJoinWorldTest, ModuleContainersAreNotChecked)
{
  ZOContainer* engineData = ZFCreateObjectOfClass<ZOContainer>(ZUID(u"MyEngineData", 1), nullptr);
  engineData->mCRC = 5;
  const char16_t* names[] = {u"ShaderTable", u"MyEngineData", u"xEditorx",    u"VelmoraUI",
                             u"D3DStuff",    u"Foundation",   u"OldTestSuite"};
  for (const char16_t* name : names)
    Require(name, 12345);
  EXPECT_TRUE(mEngine->CheckLevelContainerRequirements());
  EXPECT_TRUE(sJoinBoxes.empty());
  EXPECT_EQ(engineData->mIndexInLevelContainerRequirementTable, 1);
  EXPECT_EQ(mEngine->mLevelContainerRequirements[1].mContainer, engineData);
  EXPECT_EQ(mProfile->CountOf("OnLoadBegin"), 1);
  EXPECT_EQ(mProfile->CountOf("OnLoadEnd"), 1);
}

TEST_F(HostJoinWorldTest, RequirementCheckTable)
{
  RegisterSectorFile(u"FixtureOutpost");
  ZOContainer* loaded = ZFCreateObjectOfClass<ZOContainer>(ZUID(u"AlphaMaps", 1), nullptr);
  loaded->mCRC = 0xABCD;

  struct Case
  {
    const char* mName;
    const char16_t* mContainer;
    uint32 mCRC;
    bool mPasses;
    std::u16string mBox;
  };
  const std::u16string bigName(70, u'x');
  const Case cases[] = {
      {"loaded, same CRC", u"AlphaMaps", 0xABCD, true, u""},
      {"loaded, other CRC", u"AlphaMaps", 0xABCE, false,
       u"CRC doesn't match server's for container: 'AlphaMaps'"},
      {"no container, no file", u"Nowhere", 1, false, u"Unable to find file required by Server: 'Nowhere'"},
      {"a path is no container name", u"..\\Secret", 1, false,
       u"Unable to find file required by Server: '..\\Secret'"},
      {"a dotted path is no container name", u"AlphaMaps.Sector", 0xABCD, false,
       u"Unable to find file required by Server: 'AlphaMaps.Sector'"},
      {"a name too long for an identifier", bigName.c_str(), 1, false,
       u"Unable to find file required by Server: '" + bigName + u"'"},
  };
  for (const Case& c : cases)
  {
    sJoinBoxes.clear();
    mEngine->mLevelContainerRequirements.Clear();
    loaded->mIndexInLevelContainerRequirementTable = -1;
    Require(u"TestSuite", 0);
    Require(c.mContainer, c.mCRC);
    EXPECT_EQ(mEngine->CheckLevelContainerRequirements(), c.mPasses) << c.mName;
    if (c.mBox.empty())
    {
      EXPECT_TRUE(sJoinBoxes.empty()) << c.mName;
    }
    else
    {
      EXPECT_EQ(sJoinBoxes, std::vector<std::u16string>{c.mBox}) << c.mName;
    }
    if (c.mPasses)
    {
      EXPECT_EQ(loaded->mIndexInLevelContainerRequirementTable, 1) << c.mName;
    }
  }
  // Every check, passed or failed, begins and ends the profile manager's load once.
  EXPECT_EQ(mProfile->CountOf("OnLoadBegin"), int32(std::size(cases)));
  EXPECT_EQ(mProfile->CountOf("OnLoadEnd"), int32(std::size(cases)));
}

// A container only on disk is opened from the container table's file and its CRC compared.
TEST_F(HostJoinWorldTest, ContainerOnDiskIsOpenedAndItsCRCCompared)
{
  RegisterSectorFile(u"FixtureOutpost");
  Require(u"FixtureOutpost", 0);
  EXPECT_FALSE(mEngine->CheckLevelContainerRequirements());
  ZOContainer* opened = FindContainer(u"FixtureOutpost");
  ASSERT_NE(opened, nullptr);
  mOpened.push_back(opened);
  ASSERT_NE(opened->mCRC, 0u);
  EXPECT_EQ(sJoinBoxes,
            std::vector<std::u16string>{u"CRC doesn't match server's for container: 'FixtureOutpost'"});

  sJoinBoxes.clear();
  mEngine->mLevelContainerRequirements[0].mCRC = opened->mCRC;
  Require(u"Engine", 0);
  EXPECT_TRUE(mEngine->CheckLevelContainerRequirements());
  EXPECT_TRUE(sJoinBoxes.empty());
  EXPECT_EQ(mEngine->mLevelContainerRequirements[0].mContainer, opened);
  EXPECT_EQ(opened->mIndexInLevelContainerRequirementTable, 0);
}

// The host's list: every container in memory in object-table order, each told its index.
TEST_F(HostJoinWorldTest, HostListsEveryContainerWithItsIndex)
{
  ZOContainer* extra = ZFCreateObjectOfClass<ZOContainer>(ZUID(u"ExtraMaps", 1), nullptr);
  extra->mCRC = 77;
  mEngine->BuildLevelContainerRequirements();
  const ZUArray<ZCLevelContainerRequirement>& list = mEngine->mLevelContainerRequirements;
  ASSERT_GT(list.GetLength(), 1);
  int32 previousRow = -1;
  bool sawExtra = false;
  for (int32 i = 0; i < list.GetLength(); ++i)
  {
    ZOContainer* container = list[i].mContainer;
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->mIndexInLevelContainerRequirementTable, i);
    EXPECT_EQ(list[i].mCRC, container->mCRC);
    EXPECT_TRUE(list[i].mContainerIDString == container->GetName());
    int32 row = ZOObject::sObjectTable.Find(container);
    EXPECT_GT(row, previousRow);
    previousRow = row;
    sawExtra = sawExtra || container == extra;
  }
  EXPECT_TRUE(sawExtra);
}
}  // namespace

#include "engine/world/AvatarLogic.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/session/SessionFixture.h"

// A game logic with a player limit the test sets (the engine's own answers 0: always full).
#define ZTHOSTLOGIC_MEMBERS(X)

class ZTHostLogic : public ZOGameLogic
{
public:
  int32 GetMaxPlayers() override { return sMaxPlayers; }
  static int32 sMaxPlayers;
  ZREFL_REFLECTED_CLASS(ZTHostLogic)
};

ZREFL_DEFINE_CLASS(ZTHostLogic, ZTHOSTLOGIC_MEMBERS)
int32 ZTHostLogic::sMaxPlayers = 8;

namespace
{
const ZTBytes kHello = {PKT_TYPE_HELLO, 0x5A, 0x52, 0x54, 0x48, 0};

class HostJoinSessionTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTHostLogic>(u"ZTHostLogic", ZOGameLogic::sClass);
    ZTHostLogic::sMaxPlayers = 8;
    MakeGameLogic(ZTHostLogic::sClass);
    mGameLogic->mAvatarTemplate = ZOAvatar::sClass;
    mGameLogic->mAvatarLogicTemplate = ZOAvatarLogic::sClass;
    gIniCache.SetInt(u"Config", u"Net", u"PCGamePort", 0);
    if (!mEngine->mNextGame)
      mEngine->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), nullptr);
    sJoinBoxes.clear();
    ZFSetMessageBoxResponder(RecordJoinBox);
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    mEngine->mLevelContainerRequirements.Clear();
    ZTSessionTest::TearDown();
  }

  // A host whose sector is loaded and whose HELLOs are open.
  void BecomeLoadedHost()
  {
    SetRole(ENPT_Host);
    EngineManager()->mAcceptingHellos = 1;
    // As hosting sets it: connections a HELLO opens are read by the engine object.
    EngineManager()->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
    ASSERT_GE(mUniverse->mSectors.GetLength(), 2);
    ASSERT_EQ(mUniverse->mSectors[1], mSpawnSector);
  }

  // The kinds of the messages a peer got on channel 0.
  std::vector<uint8> KindsReceived(ZTSessionPeer* inPeer)
  {
    std::vector<uint8> kinds;
    for (const ZTBytes& message : Received(inPeer, 0))
      kinds.push_back(message.empty() ? 0xFF : message[0]);
    return kinds;
  }

  // [Net] PCGamePort set to the text, or removed when it is null.
  static void SetGamePortSetting(const char16_t* inSetting)
  {
    if (inSetting)
    {
      gIniCache.SetString(u"Config", u"Net", u"PCGamePort", inSetting);
      return;
    }
    if (ZUIniSection* net = gIniCache.FindSection(u"Config", u"Net"))
    {
      const int32 index = net->mValues.FindIndex(ZUString(u"PCGamePort"));
      if (index >= 0)
        net->mValues.RemoveAt(index);
    }
  }

  // The HELLO handshake as a joiner of this version runs it: inHello, then inHello again with
  // the four bytes of the cookie the host answered. The welcome follows at the next frames.
  void JoinWith(ZTSessionPeer* inPeer, const ZTBytes& inHello = kHello)
  {
    SendFromPeer(inPeer, 0, inHello, false);
    StepFrames(3);
    const ZTBytes* cookie = nullptr;
    for (const ZTBytes& message : Received(inPeer, 0))
      if (message.size() == 5 && message[0] == PKT_TYPE_JOIN_COOKIE)
        cookie = &message;
    ASSERT_NE(cookie, nullptr);
    ZTBytes answer = inHello;
    answer.insert(answer.end(), cookie->begin() + 1, cookie->end());
    SendFromPeer(inPeer, 0, answer, false);
  }

  // The player slots taken, as the game-full rule counts them.
  int32 HumanAvatars() const
  {
    int32 humans = 0;
    for (ZOAvatar* avatar : mUniverse->mAvatars)
      humans += avatar && avatar->mIsHumanControlled ? 1 : 0;
    return humans;
  }

  size_t CountLines(const std::string& inPart) const
  {
    size_t count = 0;
    for (const std::string& line : mLines->mLines)
      count += line.find(inPart) != std::string::npos ? 1 : 0;
    return count;
  }
};

TEST_F(HostJoinSessionTest, WelcomeGoesOutInOrderAndOnlyOnce)
{
  BecomeLoadedHost();
  ZCEntityNetChannelPair pair;
  mSpawnSector->mEntityNetChannelPairs.Clear();
  for (int32 i = 0; i < 3; ++i)
  {
    pair.mEntityIndex = i;
    pair.mNetChannelIndex = 40 + i;
    mSpawnSector->mEntityNetChannelPairs.Append(pair);
  }
  mEngine->BuildLevelContainerRequirements();
  EngineManager()->mParity = 1;

  // The peers take the session parity as a client does from LOAD_SECTOR.
  ZTSessionPeer* first = ConnectPeer();
  first->mManager.mParity = 1;
  JoinWith(first);
  StepFrames(6);

  // The join cookie, then the welcome.
  const std::vector<uint8> kinds = KindsReceived(first);
  ASSERT_GE(kinds.size(), 7u);
  EXPECT_EQ(kinds[0], PKT_TYPE_JOIN_COOKIE);
  EXPECT_EQ(kinds[1], PKT_TYPE_LOAD_SECTOR);
  EXPECT_EQ(std::vector<uint8>(kinds.begin() + 2, kinds.begin() + 5),
            (std::vector<uint8>{PKT_TYPE_ENTITY_NETCHANNEL, PKT_TYPE_ENTITY_NETCHANNEL,
                                PKT_TYPE_ENTITY_NETCHANNEL}));
  for (size_t i = 5; i + 1 < kinds.size(); ++i)
    EXPECT_EQ(kinds[i], PKT_TYPE_LEVEL_REQUIREMENTS) << i;
  EXPECT_EQ(kinds.back(), PKT_TYPE_END_LEVEL_REQUIREMENTS);
  // LOAD_SECTOR: mark, the parity, the sector's outermost container, the offline server block.
  const ZTBytes loadSector =
      ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(1).Text("FixtureArena").U32(0);
  EXPECT_EQ(Received(first, 0)[1], loadSector);
  EXPECT_EQ(Received(first, 0)[3], ZTBytes(ZTByteWriter().U8(PKT_TYPE_ENTITY_NETCHANNEL).U32(1).U32(41)));
  EXPECT_EQ(Received(first, 0).back(), ZTBytes(ZTByteWriter().U8(PKT_TYPE_END_LEVEL_REQUIREMENTS).U32(0)));

  ZUNetConnection* firstEnd = EngineConnectionTo(first);
  ZOAvatar* avatar = mEngine->GetAvatarForConnection(firstEnd);
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(avatar->mWasInvited);
  EXPECT_TRUE(avatar->mIsNextHost);
  EXPECT_TRUE(avatar->mHasBeenWelcomed);
  const uint64 userID = firstEnd->mAddress.GetUserID();
  ASSERT_EQ(avatar->mIPAddress.GetLength(), 8);
  EXPECT_EQ(std::memcmp(avatar->mIPAddress.GetBasePtr(), &userID, 8), 0);

  // A repeated HELLO sends nothing; a second player is no next host.
  const size_t before = Received(first, 0).size();
  SendFromPeer(first, 0, kHello, false);
  ZTSessionPeer* second = ConnectPeer();
  second->mManager.mParity = 1;
  JoinWith(second);
  StepFrames(6);
  EXPECT_EQ(Received(first, 0).size(), before);
  ZOAvatar* secondAvatar = mEngine->GetAvatarForConnection(EngineConnectionTo(second));
  ASSERT_NE(secondAvatar, nullptr);
  EXPECT_FALSE(secondAvatar->mIsNextHost);
  EXPECT_TRUE(avatar->mIsNextHost);
  ASSERT_GE(KindsReceived(second).size(), 2u);
  EXPECT_EQ(KindsReceived(second)[1], PKT_TYPE_LOAD_SECTOR);
  EXPECT_EQ(BadPackets(), 0u);
}

TEST_F(HostJoinSessionTest, HelloThatCannotJoin)
{
  struct Case
  {
    const char* mName;
    ZTBytes mHello;
    int32 mMaxPlayers;
    std::string mLine;
    std::vector<uint8> mKinds;
    bool mSevered;  // mShouldSeverMe set on the engine's end
    bool mRemoved;  // the engine's end removed
  };
  const Case cases[] = {
      {"game full", kHello, 0, "Game full, sending GameFull Packet...", {PKT_TYPE_GAME_FULL}, true, false},
      {"wrong mark",
       {PKT_TYPE_HELLO, 'A', 'B', 'C', 'D', 0},
       8,
       "rejecting client who sent bom of ABCD",
       {},
       false,
       true},
  };
  for (const Case& c : cases)
  {
    mPeers.clear();
    BecomeLoadedHost();
    ZTHostLogic::sMaxPlayers = c.mMaxPlayers;
    const int32 avatarsBefore = mUniverse->mAvatars.GetLength();
    ZTSessionPeer* peer = ConnectPeer();
    ZUNetConnection* engineEnd = EngineConnectionTo(peer);
    SendFromPeer(peer, 0, c.mHello, false);
    StepFrames(2);
    EXPECT_TRUE(mLines->Holds(c.mLine)) << c.mName;
    EXPECT_EQ(mUniverse->mAvatars.GetLength(), avatarsBefore) << c.mName;
    if (c.mRemoved)
      EXPECT_EQ(EngineConnectionTo(peer), nullptr) << c.mName;
    else
      EXPECT_EQ(engineEnd->mShouldSeverMe, c.mSevered ? 1 : 0) << c.mName;
    StepFrames(3);
    EXPECT_EQ(KindsReceived(peer), c.mKinds) << c.mName;
  }
}

// Whatever removes a joined player's connection, the player goes with it: its slot frees and
// no avatar keeps a pointer to the freed connection.
TEST_F(HostJoinSessionTest, RemovedConnectionTakesItsPlayer)
{
  enum class Removal
  {
    WrongMark,
    HelloWhileRefused,
    NetManager,
    Severed,
  };
  struct Case
  {
    const char* mName;
    Removal mRemoval;
  };
  const Case cases[] = {
      {"HELLO with a wrong mark", Removal::WrongMark},
      {"HELLO while HELLOs are refused", Removal::HelloWhileRefused},
      {"removed by the net manager", Removal::NetManager},
      {"severed", Removal::Severed},
  };
  for (const Case& c : cases)
  {
    mPeers.clear();
    BecomeLoadedHost();
    const int32 takenBefore = HumanAvatars();
    ZTSessionPeer* peer = ConnectPeer();
    JoinWith(peer);
    StepFrames(3);
    ZUNetConnection* engineEnd = EngineConnectionTo(peer);
    ASSERT_NE(engineEnd, nullptr) << c.mName;
    ASSERT_NE(mEngine->GetAvatarForConnection(engineEnd), nullptr) << c.mName;
    ASSERT_EQ(HumanAvatars(), takenBefore + 1) << c.mName;

    switch (c.mRemoval)
    {
      case Removal::WrongMark:
        SendFromPeer(peer, 0, {PKT_TYPE_HELLO, 'A', 'B', 'C', 'D', 0}, false);
        break;
      case Removal::HelloWhileRefused:
        EngineManager()->mAcceptingHellos = 0;
        SendFromPeer(peer, 0, kHello, false);
        break;
      case Removal::NetManager:
        EngineManager()->RemoveConnection(engineEnd);
        break;
      case Removal::Severed:
        mEngine->SeverConnection(engineEnd);
        break;
    }
    StepFrames(3);
    EXPECT_EQ(EngineConnectionTo(peer), nullptr) << c.mName;
    EXPECT_EQ(HumanAvatars(), takenBefore) << c.mName;
    for (ZOAvatar* avatar : mUniverse->mAvatars)
      EXPECT_TRUE(!avatar || !avatar->mConnection || EngineManager()->mConnections.Contains(avatar->mConnection))
          << c.mName;
  }
}

// A HELLO and a HELLO with a wrong mark from more ports than the game has slots leave the game
// open to an honest joiner.
TEST_F(HostJoinSessionTest, WrongMarkFloodLeavesTheGameOpen)
{
  BecomeLoadedHost();
  ZTHostLogic::sMaxPlayers = 3;
  for (int32 i = 0; i < ZTHostLogic::sMaxPlayers + 1; ++i)
  {
    ZTSessionPeer* flooder = ConnectPeer();
    SendFromPeer(flooder, 0, kHello, false);
    StepFrames(2);
    SendFromPeer(flooder, 0, {PKT_TYPE_HELLO, 'A', 'B', 'C', 'D', 0}, false);
    StepFrames(2);
  }
  ZTSessionPeer* honest = ConnectPeer();
  JoinWith(honest);
  StepFrames(3);
  ASSERT_GE(KindsReceived(honest).size(), 2u);
  EXPECT_EQ(KindsReceived(honest)[1], PKT_TYPE_LOAD_SECTOR);
  EXPECT_NE(mEngine->GetAvatarForConnection(EngineConnectionTo(honest)), nullptr);
  EXPECT_EQ(HumanAvatars(), 1);
}

// HELLOs from sources that never read the host's answer (forged ones) take no player slot:
// only the cookie the host sent, carried back, makes a player. A wrong cookie gets the same
// cookie again. An honest joiner still gets in.
TEST_F(HostJoinSessionTest, AHelloWithoutItsCookieHoldsNoSlot)
{
  BecomeLoadedHost();
  ZTHostLogic::sMaxPlayers = 2;
  for (int32 i = 0; i < 12; ++i)
    SendFromPeer(ConnectPeer(), 0, kHello, false);
  StepFrames(3);
  EXPECT_EQ(HumanAvatars(), 0);

  ZTSessionPeer* guesser = ConnectPeer();
  SendFromPeer(guesser, 0, kHello, false);
  StepFrames(3);
  ASSERT_EQ(KindsReceived(guesser), std::vector<uint8>{PKT_TYPE_JOIN_COOKIE});
  ZTBytes wrong = kHello;
  wrong.insert(wrong.end(), Received(guesser, 0)[0].begin() + 1, Received(guesser, 0)[0].end());
  wrong.back() ^= 1;
  SendFromPeer(guesser, 0, wrong, false);
  StepFrames(3);
  ASSERT_EQ(Received(guesser, 0).size(), 2u);
  EXPECT_EQ(Received(guesser, 0)[1], Received(guesser, 0)[0]);
  EXPECT_EQ(HumanAvatars(), 0);

  ZTSessionPeer* honest = ConnectPeer();
  JoinWith(honest);
  StepFrames(3);
  EXPECT_NE(mEngine->GetAvatarForConnection(EngineConnectionTo(honest)), nullptr);
  EXPECT_EQ(HumanAvatars(), 1);
  EXPECT_FALSE(mLines->Holds("Game full, sending GameFull Packet..."));
  EXPECT_EQ(BadPackets(), 0u);
}

// A HELLO without a valid cookie gets one and leaves nothing behind, so a flood of them from many
// ports holds no connection, and the joiner's cookie (its own: each port gets another) is still
// good when it comes back after them.
TEST_F(HostJoinSessionTest, AHelloFloodHoldsNothingAndTheJoinerStillGetsIn)
{
  BecomeLoadedHost();
  ZTSessionPeer* joiner = ConnectPeer();
  SendFromPeer(joiner, 0, kHello, false);
  StepFrames(3);
  ASSERT_EQ(KindsReceived(joiner), std::vector<uint8>{PKT_TYPE_JOIN_COOKIE});
  const ZTBytes cookie = Received(joiner, 0)[0];

  std::vector<ZTSessionPeer*> flooders;
  for (int32 i = 0; i < 40; ++i)
  {
    flooders.push_back(ConnectPeer());
    SendFromPeer(flooders.back(), 0, kHello, false);
  }
  StepFrames(3);
  for (ZTSessionPeer* flooder : flooders)
  {
    ASSERT_EQ(KindsReceived(flooder), std::vector<uint8>{PKT_TYPE_JOIN_COOKIE});
    EXPECT_NE(Received(flooder, 0)[0], cookie);
  }
  EXPECT_EQ(EngineManager()->mConnections.GetLength(), 0);

  ZTBytes answer = kHello;
  answer.insert(answer.end(), cookie.begin() + 1, cookie.end());
  SendFromPeer(joiner, 0, answer, false);
  StepFrames(3);
  EXPECT_NE(mEngine->GetAvatarForConnection(EngineConnectionTo(joiner)), nullptr);
  EXPECT_EQ(HumanAvatars(), 1);
  EXPECT_EQ(EngineManager()->mConnections.GetLength(), 1);
}

// A cookie lasts into the next time slice (4 s each) and no longer; a joiner whose cookie ran out
// gets a new one, which reaches it although the connection that sent the first one is gone.
TEST_F(HostJoinSessionTest, AJoinCookieRunsOutAfterTheNextSlice)
{
  struct Case
  {
    double mWait;
    bool mJoins;
  };
  for (const Case& c : {Case{3.5, true}, Case{8.5, false}})
  {
    mPeers.clear();
    BecomeLoadedHost();
    ZTSessionPeer* joiner = ConnectPeer();
    SendFromPeer(joiner, 0, kHello, false);
    StepFrames(3);
    ASSERT_EQ(KindsReceived(joiner), std::vector<uint8>{PKT_TYPE_JOIN_COOKIE}) << c.mWait;
    ZTBytes answer = kHello;
    answer.insert(answer.end(), Received(joiner, 0)[0].begin() + 1, Received(joiner, 0)[0].end());
    mClock->Step(c.mWait);
    SendFromPeer(joiner, 0, answer, false);
    StepFrames(3);
    ZUNetConnection* engineEnd = EngineConnectionTo(joiner);
    EXPECT_EQ(engineEnd && mEngine->GetAvatarForConnection(engineEnd), c.mJoins) << c.mWait;
    if (c.mJoins)
      continue;
    ASSERT_EQ(KindsReceived(joiner), (std::vector<uint8>{PKT_TYPE_JOIN_COOKIE, PKT_TYPE_JOIN_COOKIE})) << c.mWait;
    EXPECT_NE(Received(joiner, 0)[1], Received(joiner, 0)[0]);
  }
}

// A joiner answers the host's JOIN_COOKIE at its next frame, and every HELLO after carries the
// cookie's bytes back; a cookie of 0 is refused.
TEST_F(HostJoinSessionTest, AJoinerCarriesTheHostsCookieBack)
{
  auto owned = std::make_unique<ZTSessionPeer>();
  uint16 port = 0;
  ASSERT_TRUE(owned->mManager.Bind(port, false));
  owned->mPort = port;
  owned->mRole = ENPT_Host;
  ZTSessionPeer* host = owned.get();
  mPeers.push_back(std::move(owned));
  mEngine->JoinNetGame(ZUString(u"127.0.0.1"), port, 0);
  auto frame = [&]()
  {
    mEngine->UpdateHello();
    StepFrame();
  };
  // The first HELLO makes the host's connection (and reaches no listener yet); a later one is
  // read.
  for (int32 i = 0; i < 40 && Received(host, 0).empty(); ++i)
    frame();
  ASSERT_EQ(Received(host, 0).size(), 1u);
  EXPECT_EQ(Received(host, 0)[0], ZTBytes(ZTByteWriter().Raw(kHello).U32(0)));

  SendFromPeer(host, 0, {PKT_TYPE_JOIN_COOKIE, 0, 0, 0, 0}, false);
  for (int32 i = 0; i < 3; ++i)
    frame();
  EXPECT_EQ(BadPackets(), 1u);
  EXPECT_EQ(Received(host, 0).size(), 1u);

  // Answered within a few frames, not at the next retry a second later.
  SendFromPeer(host, 0, {PKT_TYPE_JOIN_COOKIE, 0xA1, 0xB2, 0xC3, 0xD4}, false);
  for (int32 i = 0; i < 5; ++i)
    frame();
  const ZTBytes withCookie = ZTByteWriter().Raw(kHello).Raw({0xA1, 0xB2, 0xC3, 0xD4});
  ASSERT_EQ(Received(host, 0).size(), 2u);
  EXPECT_EQ(Received(host, 0)[1], withCookie);
  for (int32 i = 0; i < 25; ++i)
    frame();
  ASSERT_EQ(Received(host, 0).size(), 3u);
  EXPECT_EQ(Received(host, 0)[2], withCookie);
}

// A mark written by a peer of the other byte order is taken and remembered on the connection.
TEST_F(HostJoinSessionTest, ReversedMarkFlagsTheConnection)
{
  BecomeLoadedHost();
  ZTSessionPeer* peer = ConnectPeer();
  const ZTBytes reversed = {0, 0x48, 0x54, 0x52, 0x5A, 1};
  SendFromPeer(peer, 0, reversed, false);
  StepFrames(3);
  ASSERT_EQ(KindsReceived(peer), std::vector<uint8>{PKT_TYPE_JOIN_COOKIE});
  // A peer of the other order also writes its message headers reversed, which this one cannot:
  // its answer goes to the dispatch directly, on the connection it would open (the first one
  // went with the cookie), the cookie's bytes as they came.
  ZUNetConnection* engineEnd = EngineManager()->AddConnection(ZFNetAddressFromString(u"127.0.0.1", peer->mPort));
  ZTBytes answer = reversed;
  answer.insert(answer.end(), Received(peer, 0)[0].begin() + 1, Received(peer, 0)[0].end());
  EXPECT_TRUE(DeliverDirect(mEngine, engineEnd, answer));
  EXPECT_EQ(engineEnd->mPeerByteOrderSwapped, 1);
  StepFrames(3);
  EXPECT_NE(mEngine->GetAvatarForConnection(EngineConnectionTo(peer)), nullptr);
  ASSERT_GE(KindsReceived(peer).size(), 2u);
  EXPECT_EQ(KindsReceived(peer)[1], PKT_TYPE_LOAD_SECTOR);
}

// The host binds the configured port or nothing; a joiner moves on to the next free port.
TEST_F(HostJoinSessionTest, GamePortBinding)
{
  ZTSessionPeer blocker;
  uint16 taken = 0;
  ASSERT_TRUE(blocker.mManager.Bind(taken, false));
  gIniCache.SetInt(u"Config", u"Net", u"PCGamePort", taken);
  EXPECT_EQ(mEngine->GetGamePort(), taken);

  mEngine->BecomeNetHost();
  EXPECT_EQ(mEngine->mNetPlayType, ENPT_Host);
  EXPECT_EQ(EngineManager()->mIsBound, 0);
  EXPECT_EQ(EngineManager()->mConnectionMonitor, &ZUConnectionMonitor::sInstance);

  EngineManager()->SetConnectionMonitor(nullptr);
  mEngine->JoinNetGame(ZUString(u"127.0.0.1"), 0, 0);
  EXPECT_EQ(mEngine->mNetPlayType, ENPT_Client);
  EXPECT_EQ(EngineManager()->mIsBound, 1);
  EXPECT_NE(EngineManager()->mBoundPort, taken);
  EXPECT_EQ(mEngine->mServerHostPort, int32(taken));
  EXPECT_EQ(EngineManager()->mConnectionMonitor, &ZUConnectionMonitor::sInstance);
}

// [Net] PCGamePort as the program reads it: a port from 1 to 65535, else 0 (no port).
TEST_F(HostJoinSessionTest, GamePortSetting)
{
  struct Case
  {
    const char16_t* mSetting;  // null: the key is missing
    uint16 mPort;
  } const cases[] = {
      {nullptr, 0},
      {u"", 0},
      {u"0", 0},
      {u"70000", 0},
      {u"65536", 0},
      {u"abc", 0},
      {u"12abc", 0},
      {u"-1", 0},
      {u"29415", 29415},
      {u" 29415 ", 29415},
      {u"29415 ; my port", 29415},
      {u"1", 1},
      {u"65535", 65535},
  };
  for (const Case& c : cases)
  {
    SetGamePortSetting(c.mSetting);
    EXPECT_EQ(mEngine->GetGamePort(), c.mPort) << (c.mSetting ? ZTestNarrow(c.mSetting) : "missing");
  }
}

// A host without its game port binds nothing, not even a port of the system's choosing, and
// says why on standard error; one with it says which port it hosts on.
TEST_F(HostJoinSessionTest, HostWithoutItsGamePortSaysWhy)
{
  CSSetBackend(ECSB_UDP);
  uint16 held = ZTFreePort();
  const SOCKET blocker = ZFCreateBoundSocket(held, false);
  ASSERT_FALSE(ZFIsSocketInvalid(blocker));
  const uint16 free = ZTFreePort();
  const auto widen = [](const std::string& inText) { return std::u16string(inText.begin(), inText.end()); };
  const std::u16string heldText = widen(std::to_string(held));
  const std::u16string freeText = widen(std::to_string(free));
  struct Case
  {
    const char16_t* mSetting;
    bool mBinds;
    std::string mSays;
    const char16_t* mUnspacedLine = nullptr;  // a line of [Net] written without blanks around '='
  } const cases[] = {
      {nullptr, false,
       "Cannot host: [Net] PCGamePort in Config.ini is missing; it must be a port number from 1 to 65535"},
      {nullptr, false,
       "Cannot host: [Net] PCGamePort in Config.ini is missing: the line 'PCGamePort=31515' reads as one key "
       "of that whole name; write it with a blank each side of '=', as 'PCGamePort = <port>'",
       u"PCGamePort=31515"},
      {u"0", false, "Cannot host: [Net] PCGamePort in Config.ini is '0', not a port number from 1 to 65535"},
      {u"70000", false,
       "Cannot host: [Net] PCGamePort in Config.ini is '70000', not a port number from 1 to 65535"},
      {u"abc", false,
       "Cannot host: [Net] PCGamePort in Config.ini is 'abc', not a port number from 1 to 65535"},
      {heldText.c_str(), false,
       "Cannot host: the game port " + std::to_string(held) +
           " ([Net] PCGamePort in Config.ini) is in use by another program"},
      {freeText.c_str(), true, "Game port " + std::to_string(free) + " bound: hosting on it"},
  };
  for (const Case& c : cases)
  {
    const std::string name = c.mSetting ? ZTestNarrow(c.mSetting) : c.mUnspacedLine ? ZTestNarrow(c.mUnspacedLine) : "missing";
    // Each case starts from a bound socket: a failed host must not keep it.
    uint16 any = 0;
    ASSERT_TRUE(EngineManager()->Bind(any, false));
    SetGamePortSetting(c.mSetting);
    if (c.mUnspacedLine)
      gIniCache.SetString(u"Config", u"Net", c.mUnspacedLine, u"");
    mLines->mLines.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(mEngine->BecomeNetHost(), c.mBinds) << name;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, c.mSays + "\n") << name;
    EXPECT_TRUE(mLines->Holds(c.mSays)) << name;
    EXPECT_EQ(mLines->Holds("Unable to bind the game port " + std::to_string(mEngine->GetGamePort())),
              !c.mBinds)
        << name;
    EXPECT_EQ(EngineManager()->mIsBound, c.mBinds ? 1 : 0) << name;
    if (c.mBinds)
    {
      EXPECT_EQ(EngineManager()->mBoundPort, free) << name;
    }
    EXPECT_EQ(mEngine->mNetPlayType, ENPT_Host) << name;
    if (ZUIniSection* net = c.mUnspacedLine ? gIniCache.FindSection(u"Config", u"Net") : nullptr)
    {
      const int32 index = net->mValues.FindIndex(ZUString(c.mUnspacedLine));
      if (index >= 0)
        net->mValues.RemoveAt(index);
    }
  }
  ZFCloseSocket(blocker);
}

// A join of a host on this machine leaves the game port to that host, whichever starts first;
// a join of another machine binds the game port, or the next free one when it is taken.
TEST_F(HostJoinSessionTest, JoinLeavesTheGamePortToAHostOnThisMachine)
{
  const uint16 gamePort = 29415;  // the sockets of this test live in memory: no other run sees it
  SetGamePortSetting(u"29415");
  EngineManager()->mLocalAddress = ZFMakeSockAddr(0xC0000209, 0);  // 192.0.2.9
  struct Case
  {
    const char16_t* mAddress;
    bool mPortTaken;
    bool mTakesGamePort;
    const char* mSays;  // after "Game port <bound> bound"
  } const cases[] = {
      {u"", false, false, ": joining a host on this machine, which keeps port 29415"},
      {u"127.0.0.1", false, false, ": joining a host on this machine, which keeps port 29415"},
      {u"127.1.2.3", false, false, ": joining a host on this machine, which keeps port 29415"},
      {u"0.0.0.0", false, false, ": joining a host on this machine, which keeps port 29415"},
      {u"192.0.2.9", false, false, ": joining a host on this machine, which keeps port 29415"},
      {u"192.0.2.7", false, true, ""},
      {u"76561198000000001", false, true, ""},
      {u"192.0.2.7", true, false, ": port 29415 is taken on this machine"},
  };
  for (const Case& c : cases)
  {
    const std::string name = ZTestNarrow(c.mAddress) + (c.mPortTaken ? " (port taken)" : "");
    EngineManager()->Unbind();
    mEngine->SetNetPlayType(ENPT_SinglePlayer);
    ZTSessionPeer blocker;
    uint16 taken = gamePort;
    if (c.mPortTaken)
    {
      ASSERT_TRUE(blocker.mManager.Bind(taken, false)) << name;
    }
    mLines->mLines.clear();
    testing::internal::CaptureStderr();
    mEngine->JoinNetGame(ZUString(c.mAddress), 0, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    const uint16 bound = EngineManager()->mBoundPort;
    ASSERT_EQ(EngineManager()->mIsBound, 1) << name;
    EXPECT_EQ(bound == gamePort, c.mTakesGamePort) << name;
    const std::string line = "Game port " + std::to_string(bound) + " bound" + c.mSays;
    EXPECT_EQ(said, line + "\n") << name;
    EXPECT_TRUE(mLines->Holds(line)) << name;
    if (!c.mTakesGamePort && !c.mPortTaken)
    {
      // The host started after this client still gets its port.
      ZTSessionPeer host;
      uint16 port = gamePort;
      EXPECT_TRUE(host.mManager.Bind(port, false)) << name;
    }
  }
}

// The first HELLO goes at once, the next ones about a second apart; after ten the join is given up.
TEST_F(HostJoinSessionTest, HelloRetriesThenGiveUp)
{
  struct Case
  {
    const char* mName;
    int32 mFromInvite;
  };
  for (const Case& c : {Case{"plain join", 0}, Case{"join from an invitation", 1}})
  {
    mLines->mLines.clear();
    sJoinBoxes.clear();
    mEngine->mErrorMessage = ZUString();
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    mProfile->mIsJoiningFromInvite = c.mFromInvite;
    mProfile->mIsAcceptingInvite = c.mFromInvite;
    mEngine->JoinNetGame(ZUString(u"127.0.0.1"), 27999, 28000);
    EXPECT_EQ(mEngine->mServerHostSneakyPort, 28000) << c.mName;
    const double joinedAt = ZTSteppedClock::Now();
    std::vector<double> sentAt;
    for (int32 frame = 0; frame < 300 && mEngine->IsClient(); ++frame)
    {
      mClock->Step(0.05);
      const int32 before = mEngine->mHelloAttemptsSent;
      mEngine->UpdateHello();
      if (mEngine->mHelloAttemptsSent != before)
        sentAt.push_back(ZTSteppedClock::Now());
    }
    ASSERT_EQ(sentAt.size(), 10u) << c.mName;
    EXPECT_NEAR(sentAt[0] - joinedAt, 0.05, 1e-6) << c.mName;  // the first frame after the join
    // The first frame whose summed steps pass one second (twenty steps of 0.05 s in float).
    for (size_t i = 1; i < sentAt.size(); ++i)
      EXPECT_NEAR(sentAt[i] - sentAt[i - 1], 1.0, 0.06) << c.mName;
    EXPECT_EQ(CountLines("(new connection) to ip: 127.0.0.1, port: 27999, sneakyPort: 28000"), 10u)
        << c.mName;
    EXPECT_TRUE(mLines->Holds("Unable to connect to desired host. Give up!")) << c.mName;
    EXPECT_EQ(mEngine->mNetPlayType, ENPT_SinglePlayer) << c.mName;
    EXPECT_EQ(EngineManager()->mDiscardIncoming.load(), 1) << c.mName;
    EXPECT_EQ(EngineManager()->mTimeoutsSuspended.load(), 0) << c.mName;
    EXPECT_EQ(mEngine->mNextGame->mWantsToReturnToStartSector, 10) << c.mName;
    EXPECT_EQ(mProfile->mIsJoiningFromInvite, 0) << c.mName;
    EXPECT_EQ(mProfile->mIsAcceptingInvite, 0) << c.mName;
    const ZUString key =
        gIniCache.GetLocalizedString(c.mFromInvite ? u"FailedJoinInvite" : u"NoConnectionToHost");
    EXPECT_EQ(sJoinBoxes, std::vector<std::u16string>{key.GetCString()}) << c.mName;
    EXPECT_EQ(mEngine->mErrorMessage == key, c.mFromInvite == 0) << c.mName;
    // The HELLO (mark, invited, no cookie yet) goes unreliably to the host's address.
    ZUNetConnection* toHost =
        EngineManager()->mConnections.IsEmpty() ? nullptr : EngineManager()->mConnections[0];
    ASSERT_NE(toHost, nullptr);
    EXPECT_EQ(toHost->mAddress.mType, uint32(ENA_IPv4));
    EXPECT_EQ(ZFNetworkToHost16(toHost->mAddress.mSockAddr.mPort), 27999);
    EXPECT_EQ(toHost->mWaitingForLoadSectorPacket, 1);
  }
}

// What the join's address text becomes: a dotted address is always IPv4, a number a user id.
TEST_F(HostJoinSessionTest, HostAddressFromTheJoinText)
{
  gIniCache.SetInt(u"Config", u"Net", u"PCGamePort", 27100);
  struct Case
  {
    const char* mName;
    const char16_t* mText;
    uint16 mPort;
    uint32 mType;  // ENA_None: given up, no HELLO
    const char16_t* mServerIP;
    int32 mHostPort;
  };
  const Case cases[] = {
      {"dotted, not a system-link game", u"127.0.0.1", 27200, ENA_IPv4, u"127.0.0.1", 27200},
      {"empty", u"", 27200, ENA_IPv4, u"127.0.0.1", 27200},
      {"port 0 takes the game port", u"127.0.0.1", 0, ENA_IPv4, u"127.0.0.1", 27100},
      {"a user id", u"76561197960287930", 27200, ENA_UserID, u"76561197960287930", 27200},
      {"neither", u"localhost", 27200, ENA_None, u"localhost", 27200},
      {"a dotted text that is no address", u"300.1.1.1", 27200, ENA_None, u"300.1.1.1", 27200},
  };
  for (const Case& c : cases)
  {
    mEngine->SetNetPlayType(ENPT_SinglePlayer);
    mLines->mLines.clear();
    mEngine->JoinNetGame(ZUString(c.mText), c.mPort, 0);
    EXPECT_TRUE(mEngine->mServerIP == ZUString(c.mServerIP)) << c.mName;
    EXPECT_EQ(mEngine->mServerHostPort, c.mHostPort) << c.mName;
    mClock->Step(0.05);
    mEngine->UpdateHello();
    if (c.mType == ENA_None)
    {
      EXPECT_TRUE(EngineManager()->mConnections.IsEmpty()) << c.mName;
      EXPECT_EQ(mEngine->mNetPlayType, ENPT_SinglePlayer) << c.mName;
      EXPECT_TRUE(mLines->Holds("Unable to connect to desired host. Give up!")) << c.mName;
      continue;
    }
    ASSERT_EQ(EngineManager()->mConnections.GetLength(), 1) << c.mName;
    const NetAddress& address = EngineManager()->mConnections[0]->mAddress;
    EXPECT_EQ(address.mType, c.mType) << c.mName;
    if (c.mType == ENA_UserID)
      EXPECT_EQ(address.GetUserID(), 76561197960287930ull) << c.mName;
    else
      EXPECT_EQ(ZFNetworkToHost16(address.mSockAddr.mPort), c.mHostPort) << c.mName;
  }
}

// A client joining again with no address keeps connection 0 and says hello on it.
TEST_F(HostJoinSessionTest, RejoinWithoutAddressKeepsConnectionZero)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* first = EngineConnectionTo(host);
  mEngine->mServerIP = ZUString(u"127.0.0.1");
  mEngine->mHelloAttemptsSent = 4;
  mEngine->mWelcomeReceived = 1;
  mEngine->JoinNetGame(ZUString(), 0, 0);
  ASSERT_EQ(EngineManager()->mConnections.GetLength(), 1);
  EXPECT_EQ(EngineManager()->mConnections[0], first);
  EXPECT_EQ(mEngine->mServerIP.GetStringLength(), 0);
  EXPECT_EQ(mEngine->mHelloAttemptsSent, 0);
  EXPECT_EQ(mEngine->mWelcomeReceived, 0);
  EXPECT_EQ(EngineManager()->mTimeoutsSuspended.load(), 1);

  mClock->Step(0.05);
  mEngine->UpdateHello();
  StepFrames(2);
  EXPECT_TRUE(mLines->Holds("Hello #1 (connection 0)... mServerIP was \"\""));
  EXPECT_TRUE(mLines->Holds("Connection address: 127.0.0.1"));
  // No cookie from the host yet: four zero bytes.
  EXPECT_EQ(Received(host, 0), std::vector<ZTBytes>{ZTByteWriter().Raw(kHello).U32(0)});
  EXPECT_EQ(first->mWaitingForLoadSectorPacket, 1);
}

// The client's LOAD_SECTOR in either byte order, and what it refuses.
TEST_F(HostJoinSessionTest, LoadSectorPacket)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* first = EngineConnectionTo(host);
  const ZTBytes native =
      ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(1).Text("FixtureOutpost").U32(0);
  // The same packet from a peer of the other byte order.
  const ZTBytes swapped = {2,   0x48, 0x54, 0x52, 0x5A, 0,   0,   0,   1,   0,   0,   0, 14, 'F', 'i', 'x',
                           't', 'u',  'r',  'e',  'O',  'u', 't', 'p', 'o', 's', 't', 0, 0,  0,   0};
  struct Case
  {
    const char* mName;
    ZTBytes mPacket;
    bool mTaken;
    int32 mSwapped;
    std::string mLine;
  };
  const Case cases[] = {
      {"native", native, true, 0, "HandleLoadSectorPacket() mWaitingForLoadSectorPacket = false"},
      {"swapped", swapped, true, 1, "HandleLoadSectorPacket() mWaitingForLoadSectorPacket = false"},
      // Refused and counted (the count's log line is rate-limited).
      {"a path for a sector",
       ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(1).Text("..\\Other").U32(0), false, 0,
       ""},
      {"no sector name", ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(1).Text("").U32(0),
       false, 0, ""},
      {"parity other than 0 or 1",
       ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(2).Text("FixtureOutpost").U32(0),
       false, 0, ""},
      {"short", ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(1), false, 0, ""},
      // Last: it removes the host's connection.
      {"wrong mark",
       ZTByteWriter()
           .U8(PKT_TYPE_LOAD_SECTOR)
           .U8('W')
           .U8('X')
           .U8('Y')
           .U8('Z')
           .U32(1)
           .Text("FixtureOutpost")
           .U32(0),
       false, 0, "rejecting server who sent bom of WXYZ"},
  };
  for (const Case& c : cases)
  {
    mLines->mLines.clear();
    EngineManager()->mParity = 0;
    first->mPeerByteOrderSwapped = 0;
    first->mWaitingForLoadSectorPacket = 1;
    mEngine->mPendingSectorName = ZUString(u"Before");
    ZCLevelContainerRequirement requirement;
    requirement.mContainer = nullptr;
    mEngine->mLevelContainerRequirements.Append(requirement);
    mUniverse->mEntityNetChannelPairsForNextLoadedSector.Append(ZCEntityNetChannelPair());
    const uint32 badBefore = BadPackets();
    EXPECT_TRUE(DeliverDirect(mEngine, first, c.mPacket)) << c.mName;
    if (!c.mLine.empty())
    {
      EXPECT_TRUE(mLines->Holds(c.mLine)) << c.mName;
    }
    EXPECT_EQ(BadPackets(), badBefore + (c.mLine.empty() ? 1 : 0)) << c.mName;
    if (!c.mTaken)
    {
      EXPECT_TRUE(mEngine->mPendingSectorName == ZUString(u"Before")) << c.mName;
      if (EngineConnectionTo(host) == nullptr)
        break;
      EXPECT_EQ(EngineManager()->mParity.load(), 0) << c.mName;
      continue;
    }
    EXPECT_EQ(first->mPeerByteOrderSwapped, c.mSwapped) << c.mName;
    EXPECT_EQ(mEngine->mWelcomeReceived, 1) << c.mName;
    EXPECT_EQ(first->mWaitingForLoadSectorPacket, 0) << c.mName;
    EXPECT_EQ(EngineManager()->mParity.load(), 1) << c.mName;
    EXPECT_TRUE(mEngine->mPendingSectorName == ZUString(u"FixtureOutpost")) << c.mName;
    EXPECT_TRUE(mEngine->mLevelContainerRequirements.IsEmpty()) << c.mName;
    EXPECT_TRUE(mUniverse->mEntityNetChannelPairsForNextLoadedSector.IsEmpty()) << c.mName;
  }
  // The wrong mark removed the host's connection.
  EXPECT_EQ(EngineConnectionTo(host), nullptr);
}

// LOAD_SECTOR naming the sector the client preloads keeps its world; any other resets it.
TEST_F(HostJoinSessionTest, LoadSectorKeepsOnlyTheSectorBeingPreloaded)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  struct Case
  {
    const char* mName;
    const char* mSector;
    int32 mStillPreloaded;
  };
  for (const Case& c :
       {Case{"the preloaded sector", "FixtureArena", 1}, Case{"another sector", "FixtureOutpost", 0}})
  {
    mUniverse->mAvatars.Clear();
    ZOAvatar* avatar = MakeAvatar(true);
    mEngine->mProbablyPreloadedSector = 1;
    mEngine->mPendingSectorName = ZUString(u"FixtureArena");
    const ZTBytes packet =
        ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(0).Text(c.mSector).U32(0);
    EXPECT_TRUE(DeliverDirect(mEngine, EngineConnectionTo(host), packet)) << c.mName;
    EXPECT_EQ(mEngine->mProbablyPreloadedSector, c.mStillPreloaded) << c.mName;
    // The reset between games empties the avatar list.
    EXPECT_EQ(mUniverse->mAvatars.Find(avatar) >= 0, c.mStillPreloaded == 1) << c.mName;
  }
}

// END_LEVEL_REQUIREMENTS: a failed check severs the host; a preloaded sector is bound to the
// host's channels at once and confirmed; otherwise the sector is loaded.
TEST_F(HostJoinSessionTest, EndLevelRequirements)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* first = EngineConnectionTo(host);
  const ZTBytes end = ZTByteWriter().U8(PKT_TYPE_END_LEVEL_REQUIREMENTS).U32(0);

  // A container the client does not have.
  ZCLevelContainerRequirement missing;
  missing.mContainer = nullptr;
  missing.mContainerIDString = ZUString(u"Nowhere");
  mEngine->mLevelContainerRequirements.Append(missing);
  mEngine->mPendingSectorName = ZUString(u"FixtureArena");
  uint32 left = 99;
  EXPECT_TRUE(DeliverDirect(mEngine, first, end, &left));
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(first->mShouldSeverMe, 1);
  EXPECT_EQ(mEngine->mPendingSectorName.GetStringLength(), 0);
  EXPECT_EQ(sJoinBoxes, std::vector<std::u16string>{u"Unable to find file required by Server: 'Nowhere'"});
  first->mShouldSeverMe = 0;
  mEngine->mLevelContainerRequirements.Clear();

  // No LOAD_SECTOR before: nothing to load, and no empty name reaches the load (it would ask
  // the user for a file).
  uint32 badBefore = BadPackets();
  EXPECT_TRUE(DeliverDirect(mEngine, first, end, &left));
  EXPECT_EQ(BadPackets(), badBefore + 1);
  EXPECT_FALSE(mLines->Holds("No sector file for"));

  // Not preloaded: the sector is loaded (this one has no file, which the load says).
  mEngine->mPendingSectorName = ZUString(u"NoSuchSector");
  EXPECT_TRUE(DeliverDirect(mEngine, first, end, &left));
  EXPECT_EQ(left, 0u);
  EXPECT_TRUE(mLines->Holds("No sector file for 'NoSuchSector'"));
  EXPECT_EQ(first->mShouldSeverMe, 0);

  // Preloaded: pairs naming channel 0, a channel above 65535 or an entity outside the sector are
  // skipped; the first pair naming an entity counts.
  for (ZEEntity* entity : mSpawnSector->mEntities)
  {
    if (entity)
    {
      entity->mShouldReplicate = 1;
      entity->mNetChannelIndex = -1;
    }
  }
  ASSERT_GE(mSpawnSector->mEntities.GetLength(), 3);
  const int32 pairs[][2] = {{0, 7}, {1, 0}, {99, 8}, {-1, 8}, {2, 70000}, {2, 9}, {0, 11}};
  for (const auto& p : pairs)
  {
    ZCEntityNetChannelPair pair;
    pair.mEntityIndex = p[0];
    pair.mNetChannelIndex = p[1];
    mUniverse->mEntityNetChannelPairsForNextLoadedSector.Append(pair);
  }
  mEngine->mProbablyPreloadedSector = 1;
  mEngine->mPendingSectorName = ZUString(u"FixtureArena");
  badBefore = BadPackets();
  EXPECT_TRUE(DeliverDirect(mEngine, first, end, &left));
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(mEngine->mProbablyPreloadedSector, 0);
  EXPECT_EQ(mSpawnSector->mEntities[0]->mNetChannelIndex, 7);
  EXPECT_EQ(mSpawnSector->mEntities[1]->mNetChannelIndex, -1);
  EXPECT_EQ(mSpawnSector->mEntities[2]->mNetChannelIndex, 9);
  // Bound on connection 0: the host's messages on those channels reach the entities.
  for (const auto& bound : {std::pair<int32, int32>{0, 7}, std::pair<int32, int32>{2, 9}})
  {
    NetChannel* channel = first->GetChannel(bound.second);
    ASSERT_NE(channel, nullptr) << bound.second;
    EXPECT_EQ(channel->mListener, static_cast<ZIChannelListener*>(mSpawnSector->mEntities[bound.first]));
  }
  EXPECT_EQ(first->GetChannel(8), nullptr);
  EXPECT_EQ(BadPackets(), badBefore + 4);
  StepFrames(3);
  EXPECT_EQ(Received(host, 0), std::vector<ZTBytes>{ZTBytes{PKT_TYPE_SECTOR_WAS_LOADED}});
}

// After a client's own load the host hears of it, unless the sector was preloaded.
TEST_F(HostJoinSessionTest, FinishedLoadTellsTheHost)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* first = EngineConnectionTo(host);
  for (int32 preloaded : {1, 0})
  {
    mEngine->mProbablyPreloadedSector = preloaded;
    mEngine->mIsLoadingThreaded = 1;
    mEngine->HandleSectorFinishedLoading();
    EXPECT_EQ(mEngine->mIsLoadingThreaded, 0);
    StepFrames(3);
    EXPECT_EQ(first->mIsReadyForReplication, preloaded ? 0 : 1) << preloaded;
    EXPECT_EQ(mLines->Holds("Sent PKT_TYPE_SECTOR_WAS_LOADED"), preloaded == 0) << preloaded;
    EXPECT_EQ(Received(host, 0).size(), preloaded ? 0u : 1u) << preloaded;
  }
  EXPECT_EQ(Received(host, 0), std::vector<ZTBytes>{ZTBytes{PKT_TYPE_SECTOR_WAS_LOADED}});
}
}  // namespace

namespace
{
// The main loop: the engine tick says hello while joining, and a deferred re-join runs once its
// time has come (with the address already held: HELLOs on connection 0).
TEST_F(HostJoinSessionTest, MainLoopRejoinsAndSaysHello)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  mEngine->mWelcomeReceived = 1;
  mEngine->mTimeToResendHelloAsClient = gTotalTime + 0.5f;
  gFixedFrameTime = 0.05f;
  ZFMainLoopPass(0);
  EXPECT_GT(mEngine->mTimeToResendHelloAsClient, 0.0f);
  EXPECT_EQ(mEngine->mWelcomeReceived, 1);
  for (int32 i = 0; i < 20 && mEngine->mTimeToResendHelloAsClient > 0.0f; ++i)
    ZFMainLoopPass(0);
  EXPECT_EQ(mEngine->mTimeToResendHelloAsClient, 0.0f);
  EXPECT_EQ(mEngine->mWelcomeReceived, 0);
  EXPECT_EQ(EngineConnectionTo(host), EngineManager()->mConnections[0]);
  ZFMainLoopPass(0);
  gFixedFrameTime = 0.0f;
  EXPECT_EQ(mEngine->mHelloAttemptsSent, 1);
  EXPECT_TRUE(mLines->Holds("Hello #1 (connection 0)"));
}
}  // namespace
