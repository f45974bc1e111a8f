// Ending one connection (each role and kind of connection, with its log lines) and ending the
// whole session (avatars, connections, error text, screens, invitation flags, the way back).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/session/HostMigration.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/session/SessionFixture.h"
#include "windows/window/HeadlessWindowManager.h"

// A game logic that records who it was told left.
#define ZTLEAVINGLOGIC_MEMBERS(X)

// Ends single connections with SeverConnection and whole sessions with EndNetSession, directly or
// through a message that arrives during the manager's update. The effects are caught in records:
// the game logic notes who left, the responder notes message boxes, the voice hook notes closed
// connections and the profile manager notes session calls. Most of these records are static or
// global, so SetUp empties them and the table tests clear the ones they check before each call.
// The table tests run all cases in one world, so each case first drops the peers and avatars of
// the case before it and then sets its role.
class ZTLeavingLogic : public ZOGameLogic
{
public:
  void HandlePlayerLeft(ZOAvatar* inAvatar) override { sLeft.push_back(inAvatar); }
  // Static, so tests can read it without holding the logic object that MakeGameLogic creates from
  // the class. Entries can be null, as they are when the whole session ends.
  static std::vector<ZOAvatar*> sLeft;
  ZREFL_REFLECTED_CLASS(ZTLeavingLogic)
};

ZREFL_DEFINE_CLASS(ZTLeavingLogic, ZTLEAVINGLOGIC_MEMBERS)
std::vector<ZOAvatar*> ZTLeavingLogic::sLeft;

namespace
{
std::vector<std::u16string> sEndBoxes;
int RecordEndBox(const ZChar* inText, const ZChar*, uint32)
{
  // The text is copied, so the record does not depend on the caller's buffer. The immediate Yes
  // keeps a box from waiting for a person.
  sEndBoxes.push_back(inText);
  return EMBA_Yes;
}

// For comparing addresses only: a connection in here may already be deleted when a test looks at
// it.
std::vector<ZUNetConnection*> sVoiceClosed;
void RecordVoiceClose(ZUNetConnection* inConnection)
{
  sVoiceClosed.push_back(inConnection);
}

class SessionEndProfile : public ZTFakeProfileManager
{
public:
  void EndOnlineSession() override { ++mEndOnlineSessions; }
  void RemoveConnectionFromSession(ZUNetConnection* inConnection) override
  {
    mRemovedFromSession.push_back(inConnection);
  }
  int32 mEndOnlineSessions = 0;
  std::vector<ZUNetConnection*> mRemovedFromSession;
};

std::u16string Localized(const ZChar* inKey)
{
  // Expected texts come from the string cache by key, so the tests don't depend on the wording.
  return gIniCache.GetLocalizedString(inKey).GetCString();
}

class SessionEndTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    // Registration comes first, since MakeGameLogic needs the class's sClass.
    RegisterTestClass<ZTLeavingLogic>(u"ZTLeavingLogic", ZOGameLogic::sClass);
    MakeGameLogic(ZTLeavingLogic::sClass);
    ZTLeavingLogic::sLeft.clear();
    // The fixture's own profile manager is replaced. mProfile and mSessionProfile then point to
    // one object, the second only giving access to the recording members, so it must not be
    // deleted through both.
    delete mProfile;
    mSessionProfile = new SessionEndProfile;
    mProfile = mSessionProfile;
    sEndBoxes.clear();
    ZFSetMessageBoxResponder(RecordEndBox);
    sVoiceClosed.clear();
    gVoiceLayerHooks.mCloseVoiceSession = RecordVoiceClose;
    // A configuration is made only if the engine has none, and mMadeNextGame remembers that, so
    // TearDown clears only a pointer that was set here.
    if (!mEngine->mNextGame)
    {
      mEngine->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), mEngine);
      mMadeNextGame = true;
    }
  }

  void TearDown() override
  {
    // The hooks and the responder are global and would outlive this test, so they are put back
    // before anything else is taken down.
    gVoiceLayerHooks = kDefaultVoiceLayerHooks;
    ZFSetMessageBoxResponder(nullptr);
    // The base TearDown destroys the connections, so no avatar may still point to one. The null
    // checks cover a SetUp that stopped early.
    if (mUniverse)
      for (ZOAvatar* avatar : mUniverse->mAvatars)
        if (avatar)
          avatar->mConnection = nullptr;
    if (gWindowManager)
      ZFDeleteWindowManager();
    if (mMadeNextGame)
      mEngine->mNextGame = nullptr;
    ZTSessionTest::TearDown();
  }

  ZOAvatar* RemotePlayer(const ZChar* inName, ZUNetConnection* inConnection, bool inIsHuman = true)
  {
    ZOAvatar* avatar = MakeAvatar(inIsHuman);
    avatar->mPlayerName = inName;
    avatar->mConnection = inConnection;
    return avatar;
  }

  // Empties the list directly and not through the engine's own leaving path, so clearing up
  // between cases records no departure.
  void ForgetAvatars()
  {
    for (ZOAvatar* avatar : mUniverse->mAvatars)
      if (avatar)
        avatar->mConnection = nullptr;
    mUniverse->mAvatars.Reset();
  }

  // Each line logged whole, in this order (other lines may come between).
  bool LoggedInOrder(const std::vector<std::string>& inLines) const
  {
    // Counts the wanted lines found so far. For wanted A, B, a log of A, X, B takes it through 1,
    // 1, 2 and passes; a log of B, A stops at 1 and fails. An empty wanted list passes.
    size_t next = 0;
    for (const std::string& line : mLines->mLines)
      if (next < inLines.size() && line == inLines[next])
        ++next;
    return next == inLines.size();
  }

  // Looks the pointer up without following it, so it can be asked about a connection that is
  // already deleted.
  bool Listed(ZUNetConnection* inConnection) const
  {
    return EngineManager()->mConnections.Contains(inConnection);
  }

  SessionEndProfile* mSessionProfile = nullptr;
  bool mMadeNextGame = false;
};

TEST_F(SessionEndTest, SeverConnectionEndsEachKindOfConnectionInItsOwnTerms)
{
  struct Case
  {
    const char* mName;
    int32 mRole;
    bool mHasAvatar;
    std::vector<std::string> mLines;
    // True only for the host's player. On a client the avatar loses its connection but stays in
    // the universe's list.
    bool mAvatarLeaves;
    bool mVoiceClosed;
    bool mLeavesSession;
  };
  // The log lines speak of 2 connections because each case connects two peers and the count is
  // logged before the severed one goes. Voice is closed directly only for the host's connection
  // without an avatar, and only the client's peer without an avatar is taken out of the profile's
  // session.
  const Case cases[] = {
      {"host, player",
       ENPT_Host,
       true,
       {"I am host, calling SeverConnection on Avatar Pat when I currently have 2 connections"},
       true,
       false,
       false},
      {"host, no avatar", ENPT_Host, false, {"SeverConnection as Host (no avatar)"}, false, true, false},
      {"client, peer with avatar",
       ENPT_Client,
       true,
       {"SeverConnection with Peer as Client when I currently have 2 connections", "  It's for avatar Pat",
        "Removing Connection as Client"},
       false,
       false,
       false},
      {"client, peer without avatar",
       ENPT_Client,
       false,
       {"SeverConnection with Peer as Client when I currently have 2 connections",
        "Removing Connection from Active Session since it has no avatar", "Removing Connection as Client"},
       false,
       false,
       true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ResetPeers();
    ForgetAvatars();
    SetRole(c.mRole);
    ZUNetConnection* first = EngineConnectionTo(ConnectPeer());
    ZUNetConnection* other = EngineConnectionTo(ConnectPeer());
    ASSERT_TRUE(first && other);
    // The second connection is severed, because on a client the first is the host and would lead
    // to the lost-host handling tested further down.
    ZUNetConnection* severed = other;
    ZOAvatar* avatar = c.mHasAvatar ? RemotePlayer(u"Pat", severed) : nullptr;
    ZTLeavingLogic::sLeft.clear();
    sVoiceClosed.clear();
    mSessionProfile->mRemovedFromSession.clear();
    // Cleared only now, after connecting and making the avatar, so that the records hold nothing
    // but what SeverConnection causes.
    mReplications.Clear();
    mLines->mLines.clear();

    mEngine->SeverConnection(severed);

    EXPECT_TRUE(LoggedInOrder(c.mLines));
    EXPECT_FALSE(Listed(severed));
    EXPECT_TRUE(Listed(first));
    if (avatar)
    {
      // The avatar object is still there after it has left the list, so its fields can be read in
      // both outcomes.
      EXPECT_EQ(avatar->mConnection, nullptr);
      EXPECT_EQ(mUniverse->mAvatars.Contains(avatar), !c.mAvatarLeaves);
      EXPECT_EQ(avatar->mRemoveMeFromAvatarList, c.mAvatarLeaves ? 1 : 0);
    }
    if (c.mAvatarLeaves)
    {
      EXPECT_EQ(ZTLeavingLogic::sLeft, std::vector<ZOAvatar*>{avatar});
      // The whole record is compared: the removal flag must be replicated once, and nothing else
      // with it.
      EXPECT_EQ(mReplications.All(),
                (std::vector<ZTReplication>{{avatar, u"mRemoveMeFromAvatarList", true}}));
    }
    else
    {
      EXPECT_TRUE(ZTLeavingLogic::sLeft.empty());
    }
    EXPECT_EQ(sVoiceClosed,
              c.mVoiceClosed ? std::vector<ZUNetConnection*>{severed} : std::vector<ZUNetConnection*>{});
    EXPECT_EQ(mSessionProfile->mRemovedFromSession,
              c.mLeavesSession ? std::vector<ZUNetConnection*>{severed} : std::vector<ZUNetConnection*>{});
  }
}

TEST_F(SessionEndTest, AClientSeveringItsHostGoesToTheLostHostHandling)
{
  SetRole(ENPT_Client);
  ZUNetConnection* host = EngineConnectionTo(ConnectPeer());
  // The first peer of a client plays the host, and being the first connection is what selects this
  // path.
  ASSERT_TRUE(host && host->IsFirstConnection());
  mEngine->SeverConnection(host);
  EXPECT_TRUE(
      mLines->Holds("calling HandleConnectionToServerLost as a result of SeverConnection since I'm a "
                    "client and called SeverConnection on connection 0!"));
  // The lines for severing an ordinary peer must be absent, which shows that the two client paths
  // exclude each other.
  EXPECT_FALSE(mLines->Holds("SeverConnection with Peer as Client"));
}

// The avatar removes only a human's connection: a bot's connection must still go, once.
TEST_F(SessionEndTest, AHostSeveringABotsConnectionRemovesItOnce)
{
  SetRole(ENPT_Host);
  ZUNetConnection* connection = EngineConnectionTo(ConnectPeer());
  ASSERT_NE(connection, nullptr);
  ZOAvatar* bot = RemotePlayer(u"Bot", connection, false);
  mEngine->SeverConnection(connection);
  EXPECT_FALSE(Listed(connection));
  EXPECT_FALSE(mUniverse->mAvatars.Contains(bot));
  // Further updates let a removal that is still pending run, so a connection left half removed or
  // removed twice has a chance to show.
  StepFrames(2);
  EXPECT_TRUE(EngineManager()->mConnections.IsEmpty());
}

// While the manager updates, removal is deferred: severing from the monitor's call inside the
// receive loop must leave the connection to be deleted once, after the loop.
TEST_F(SessionEndTest, AHostSeversAPlayerThatAsksToLeaveDuringTheUpdate)
{
  SetRole(ENPT_Host);
  // The monitor has to be installed before ConnectPeer, because a connection passes through it
  // when it is added.
  ZUNetManager::sInstance->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  ZTSessionPeer* peer = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(peer);
  ZOAvatar* avatar = RemotePlayer(u"Pat", connection);
  SendFromPeer(peer, 0, ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_ME));
  // In the first frame the engine updates before the peer flushes, so the request is read in the
  // second at the earliest. The third leaves time for the deferred removal.
  StepFrames(3);
  EXPECT_TRUE(mLines->Holds("I hate you, so DISCONNECTING CONNECTION: IP = "));
  EXPECT_TRUE(
      mLines->Holds("I am host, calling SeverConnection on Avatar Pat when I currently have 1 connections"));
  EXPECT_FALSE(Listed(connection));
  EXPECT_FALSE(mUniverse->mAvatars.Contains(avatar));
}

// A host that leaves ends a client's session from inside the manager's receive loop: every
// connection and avatar goes, each connection deleted once.
TEST_F(SessionEndTest, AClientWhoseHostLeavesEndsItsSessionDuringTheUpdate)
{
  SetRole(ENPT_Client);
  EngineManager()->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  // Connection order matters here: on a client the first peer becomes the host, so this one has to
  // be connected before Pat's.
  ZTSessionPeer* host = ConnectPeer();
  ZTSessionPeer* peer = ConnectPeer();
  RemotePlayer(u"Host", EngineConnectionTo(host));
  RemotePlayer(u"Pat", EngineConnectionTo(peer));
  SendFromPeer(host, 0, ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_ME), false);
  StepFrames(3);
  EXPECT_TRUE(mLines->Holds("calling HandleConnectionToServerLost as a result of SeverConnection"));
  EXPECT_TRUE(EngineManager()->mConnections.IsEmpty());
  EXPECT_TRUE(mUniverse->mAvatars.IsEmpty());
  EXPECT_EQ(std::u16string(mEngine->mErrorMessage.GetCString()), Localized(u"LostConnection"));
  EXPECT_EQ(mEngine->mNextGame->mWantsToReturnToStartSector, 10);
  // Ending the session leaves the network role as it was; the way back is requested through
  // mNextGame only.
  EXPECT_EQ(mEngine->mNetPlayType, ENPT_Client);
}

TEST_F(SessionEndTest, TheSessionConvertedBoxShowsOnlyForAHostLeftAloneAfterANetworkLoss)
{
  struct Case
  {
    const char* mName;
    int32 mDisconnected;
    int32 mPreserve;
    int32 mSystemLink;
    bool mOtherRemotePlayer;
    bool mBox;
  };
  // Each later row differs from the first in a single condition, so a missing box can be put down
  // to that condition alone.
  const Case cases[] = {
      {"alone after the loss", 1, 0, 0, false, true},
      {"network still up", 0, 0, 0, false, false},
      {"keeping clients", 1, 1, 0, false, false},
      {"system link", 1, 0, 1, false, false},
      {"another remote player stays", 1, 0, 0, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ResetPeers();
    ForgetAvatars();
    SetRole(ENPT_Host);
    // A local player stays behind, so after Pat leaves the host really is alone and not without
    // players.
    AddLocalPlayer(0);
    ZUNetConnection* leaving = EngineConnectionTo(ConnectPeer());
    RemotePlayer(u"Pat", leaving);
    if (c.mOtherRemotePlayer)
      RemotePlayer(u"Sam", EngineConnectionTo(ConnectPeer()));
    mEngine->mDisconnectedFromNetwork = c.mDisconnected;
    mEngine->mNextGame->mPreserveConnectedClients = c.mPreserve;
    mEngine->mNextGame->mIsSystemLink = c.mSystemLink;
    sEndBoxes.clear();

    mEngine->SeverConnection(leaving);

    EXPECT_EQ(sEndBoxes, c.mBox ? std::vector<std::u16string>{Localized(u"SessionConverted")}
                             : std::vector<std::u16string>{});
  }
}

TEST_F(SessionEndTest, EndNetSessionLeavesNoSessionBehind)
{
  struct Case
  {
    const char* mName;
    int32 mRole;
    int32 mGameFull;
    // Null goes with the two cases where the full error is up: the text set before the call must
    // survive, and no box may show.
    const ZChar* mError;  // null: the error text is left as it was
  };
  const Case cases[] = {
      {"host", ENPT_Host, 0, u"SessionConverted"},
      {"client", ENPT_Client, 0, u"LostConnection"},
      {"client refused as full", ENPT_Client, 1, nullptr},
      {"host with the full error up", ENPT_Host, 1, nullptr},
  };
  // The constructor sets gWindowManager, which the next line relies on; TearDown deletes it.
  new ZUHeadlessWindowManager;
  ZURenderView* view = gWindowManager->mMainWindow;
  ZOUIScreen* disconnected = ZFCreateObjectOfClass<ZOUIScreen>(ZUID(u"Disconnected", 2), mGameLogic);
  ZOUIScreen* hud = ZFCreateObjectOfClass<ZOUIScreen>(ZUID(u"Hud", 2), mGameLogic);
  mEngine->mDisconnectedScreen = disconnected;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ResetPeers();
    ForgetAvatars();
    SetRole(c.mRole);
    ZOAvatar* local = AddLocalPlayer(0);
    ZOAvatar* bot = MakeAvatar(false);
    std::vector<ZOAvatar*> remotes;
    for (const ZChar* name : {u"Pat", u"Sam"})
      remotes.push_back(RemotePlayer(name, EngineConnectionTo(ConnectPeer())));
    view->PopAllScreens();
    // Two screens are pushed, so removing just the top one would not be enough to pass.
    view->PushScreenFromTemplate(hud);
    view->PushScreenFromTemplate(hud);
    mEngine->mGameIsFullErrorUp = c.mGameFull;
    // Gives the error message a known text, so the cases can tell whether EndNetSession replaced
    // it or left it.
    mEngine->SetErrorMessage(u"GameFull", nullptr);
    // The invitation flags start at 1 and the return value at 0, the opposite of what is expected
    // afterwards; otherwise values left by the case before could pass.
    mProfile->mIsJoiningFromInvite = 1;
    mProfile->mIsAcceptingInvite = 1;
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    mSessionProfile->mEndOnlineSessions = 0;
    ZTLeavingLogic::sLeft.clear();
    sEndBoxes.clear();

    mEngine->EndNetSession();

    EXPECT_TRUE(mUniverse->mAvatars.IsEmpty());
    // Four players leave (the local one, the bot, Pat and Sam), and the logic is told four times,
    // each time with a null avatar.
    EXPECT_EQ(ZTLeavingLogic::sLeft, std::vector<ZOAvatar*>(4, nullptr));
    // The list is empty by now, so the remote avatars are reached through the test's own pointers.
    for (ZOAvatar* avatar : remotes)
      EXPECT_EQ(avatar->mConnection, nullptr);
    (void)local;
    (void)bot;
    EXPECT_TRUE(EngineManager()->mConnections.IsEmpty());
    EXPECT_EQ(mSessionProfile->mEndOnlineSessions, 1);
    const std::u16string error = Localized(c.mError ? c.mError : u"GameFull");
    EXPECT_EQ(std::u16string(mEngine->mErrorMessage.GetCString()), error);
    EXPECT_EQ(sEndBoxes, c.mError ? std::vector<std::u16string>{error} : std::vector<std::u16string>{});
    EXPECT_EQ(mEngine->mGameIsFullErrorUp, 0);
    // Fatal on purpose: the next line reads entry 0, which must exist.
    ASSERT_EQ(view->mUIStack.GetLength(), 1);
    EXPECT_TRUE(ZURenderView::IsFromTemplate(view->mUIStack[0], disconnected));
    EXPECT_EQ(mProfile->mIsJoiningFromInvite, 0);
    EXPECT_EQ(mProfile->mIsAcceptingInvite, 0);
    EXPECT_EQ(mEngine->mNextGame->mWantsToReturnToStartSector, 10);
    // As with a lost host, the role is kept, whether host or client.
    EXPECT_EQ(mEngine->mNetPlayType, c.mRole);
  }
  // Drops the view's screens and the engine's pointer to the template before TearDown takes the
  // window manager and the world away.
  view->PopAllScreens();
  mEngine->mDisconnectedScreen = nullptr;
}
}  // namespace
