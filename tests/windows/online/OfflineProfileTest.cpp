// The offline profile: the player's name and settings in the file "Profile", the six text
// leaderboards with their ring and score posting, the friends list, and the per-frame update
// that makes the leaderboard menu's handler once the start-up screens are gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/world/Avatar.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/online/WindowsLeaderboard.h"
#include "windows/online/WindowsProfileManager.h"

namespace
{
// File names are appended directly to this path, so it has to end in a slash.
constexpr const char* kConfig = "VelmoraGame/Config/PC/";

// Each test makes its own manager, because the files, the ini cache and the editor flag must be in
// place before the constructor runs.
class OfflineProfileTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // The cache is global and could still hold a file from an earlier test, so it is emptied here
    // and again in TearDown.
    gIniCache.mFiles.Clear();
    // A score file is a run of name and score pairs parted by spaces, so a space inside a name is
    // written as an underscore. "Red_Leader" is read back as "Red Leader".
    mTree.Write(std::string(kConfig) + "TestLeaderboards/SinglePlayerScores.txt", "Red_Leader 300 Ace 1200");
    mTree.Write(std::string(kConfig) + "TestLeaderboards/CoopScoresWeekly.txt", "Wing 50");
    // The friends are parted by a line break, and the space at the end does not make a third name.
    mTree.Write(std::string(kConfig) + "TestLeaderboards/FriendsList.txt", "Red_Leader\r\nWing ");
  }
  void TearDown() override
  {
    delete mProfile;
    mProfile = nullptr;
    gIniCache.mFiles.Clear();
    gStartupScreens.mIsInitialLoad = 0;
    // Only some of the tests make an engine object, so there may be nothing to release.
    if (gZarnith)
    {
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ZTEngineTypesTest::TearDown();
  }
  // Returns the file's whole text, so comparisons with it also fix the blank first line, the order
  // of the keys and the missing line break at the end.
  std::string Profile() const { return mTree.Read(std::string(kConfig) + "Profile.ini"); }

  ZUWindowsProfileManager* mProfile = nullptr;
};
}  // namespace

// The controller index makes no difference to the name: it is set through controller 2 and read
// back through 0 and 3.
TEST_F(OfflineProfileTest, ANewProfileIsCalledNewPlayerUntilRenamed)
{
  mProfile = new ZUWindowsProfileManager;
  // The constructor makes the new manager the global profile manager.
  EXPECT_EQ(gProfileManager, mProfile);
  ZUString name;
  mProfile->GetPlayerName(name, 0);
  EXPECT_EQ(std::u16string(name.GetCString()), u"New Player");
  // The default name is in the file by the time it has been read once, without any explicit save.
  EXPECT_EQ(Profile(), "\r\n[attributes]\r\nname = New Player");
  mProfile->SetPlayerName(2, u"Vessa");
  mProfile->GetPlayerName(name, 3);
  EXPECT_EQ(std::u16string(name.GetCString()), u"Vessa");
  EXPECT_EQ(Profile(), "\r\n[attributes]\r\nname = Vessa");
  EXPECT_TRUE(mProfile->IsAllowedOnline(0));
  EXPECT_EQ(mProfile->GetOnlineID(1), 0u);
}

TEST_F(OfflineProfileTest, ANameInTheProfileFileIsCutAtTheLeaderboardsLength)
{
  mTree.Write(std::string(kConfig) + "Profile.ini", "[attributes]\r\nname = " + std::string(300, 'x'));
  // The file must be in the ini cache before the manager is made, or the name would not be found
  // there.
  gIniCache.LoadConfigFolder(1);
  mProfile = new ZUWindowsProfileManager;
  ZUString name;
  mProfile->GetPlayerName(name, 0);
  // All 300 letters are in the file, but only the first kMaxNameLength of them become the player's
  // name.
  EXPECT_EQ(std::u16string(name.GetCString()), std::u16string(ZUWindowsLeaderboard::kMaxNameLength, u'x'));
}

TEST_F(OfflineProfileTest, SettingsAreProfileKeysSharedByEveryController)
{
  // Saving sets the time until which the save notice is shown, and that field lives on the engine
  // object.
  gZarnith = CreateEngineObject();
  ASSERT_TRUE(gZarnith);
  mProfile = new ZUWindowsProfileManager;
  ZUPlatformProfileSettingsManager* settings = mProfile->GetSettingsManager();
  // Each registration gives an id, the key's name in the file, a default value and flags. The
  // values are then reached by id, and the key names matter only for the file.
  settings->RegisterByte(1, u"Byte", 7, 0);
  settings->RegisterInt(2, u"Int", -4, 0);
  settings->RegisterBool(3, u"Bool", 1, 0);
  settings->RegisterFloat(67, u"SFXVolume", 1.0f, 0);
  settings->RegisterString(5, u"Callsign", u"Ace", 0);
  // The flag keeps this setting out of the saved text, which is why Secret is missing from the
  // file expected below.
  settings->RegisterInt(6, u"Secret", 9, kSettingFlagNotSaved);
  // Only controller 1's map is changed, and that is the map saved, so the file gets 0.5 rather
  // than the default of 1.
  settings->GetMap(1).SetFloat(67, 0.5f);
  gTotalTime = 10.0f;
  EXPECT_EQ(settings->SaveSettings(1, 0), 1);
  // The notice lasts 1.5 seconds from the save: 10 + 1.5 = 11.5.
  EXPECT_EQ(gZarnith->mTimeToDisplaySaveUntil, 11.5f);
  // The keys appear in the order of registration, and the float is written with six decimals.
  EXPECT_EQ(Profile(), "\r\n[Settings]\r\nByte = 7\r\nInt = -4\r\nBool = 1\r\nSFXVolume = 0.500000\r\nCallsign = Ace");

  // Every controller reads the same keys.
  mTree.Write(std::string(kConfig) + "Profile.ini",
              "[Settings]\r\nByte = 300\r\nInt = 12\r\nBool = 5\r\nSFXVolume = 0.25\r\nCallsign = Wing\r\nSecret = 3\r\n");
  // The old text is still cached, so the cache is emptied and the folder loaded again before the
  // settings are read.
  gIniCache.mFiles.Clear();
  gIniCache.LoadConfigFolder(1);
  EXPECT_TRUE(settings->LoadSettings(3));
  const ZUSettingMap& map = settings->GetMap(3);
  uint8 b = 0;
  int32 i = 0;
  int32 flag = 0;
  float f = 0.0f;
  ZUString s;
  map.GetByte(1, b);
  map.GetInt(2, i);
  map.GetBool(3, flag);
  map.GetFloat(67, f);
  map.GetString(5, s);
  // A byte setting keeps the low 8 bits of the number in the file: 300 becomes 44. A bool turns
  // any nonzero number into 1, here from 5.
  EXPECT_EQ(b, 300 & 0xFF);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(f, 0.25f);
  EXPECT_EQ(std::u16string(s.GetCString()), u"Wing");
  // The clock is global, so it is put back for the tests that follow.
  gTotalTime = 0.0f;
}

TEST_F(OfflineProfileTest, EnsureSettingsLoadedLoadsOnce)
{
  mProfile = new ZUWindowsProfileManager;
  EXPECT_EQ(mProfile->EnsureSettingsLoaded(0), 1);
  EXPECT_EQ(mProfile->mSettingsLoaded, 1);
  // The key sources of the engine data: the three volumes, registered on the first load.
  float volume = 0.0f;
  // The load was asked for by controller 0, yet controller 2's map holds the volume too.
  EXPECT_TRUE(mProfile->GetSettingsManager()->GetMap(2).GetFloat(68, volume));
  EXPECT_EQ(volume, 1.0f);
  // This change is in memory only. A second load could overwrite it, so finding 0.5 afterwards
  // shows that the call for controller 1 loaded nothing.
  mProfile->GetSettingsManager()->GetMap(0).SetFloat(68, 0.5f);
  EXPECT_EQ(mProfile->EnsureSettingsLoaded(1), 1);
  mProfile->GetSettingsManager()->GetMap(0).GetFloat(68, volume);
  EXPECT_EQ(volume, 0.5f);
}

// Ids count from 1 and positions from 0. The boards come in pairs with the same title, the first
// with view 0 and the second with view 2.
TEST_F(OfflineProfileTest, SixLeaderboardsInARing)
{
  mProfile = new ZUWindowsProfileManager;
  ASSERT_EQ(mProfile->GetLeaderboardCount(), 6);
  const char16_t* titles[] = {u"Single Player", u"Single Player", u"Coop", u"Coop", u"Multiplayer Assault",
                              u"Multiplayer Assault"};
  for (int32 i = 0; i < 6; ++i)
  {
    ZUPlatformLeaderboard* board = mProfile->GetLeaderboardByID(i + 1);
    ASSERT_EQ(board, mProfile->GetLeaderboard(i));
    EXPECT_EQ(std::u16string(board->GetName().GetCString()), titles[i]);
    EXPECT_EQ(board->mView, i % 2 == 0 ? 0 : 2);
  }
  EXPECT_EQ(mProfile->GetLeaderboardByID(7), nullptr);
  ZUPlatformLeaderboard* first = mProfile->GetFirstLeaderboard();
  ZUPlatformLeaderboard* last = mProfile->GetLeaderboard(5);
  // The ring closes at both ends. With no board given, the step back lands on the last board and
  // the step forward on the first.
  EXPECT_EQ(mProfile->GetPreviousLeaderboard(first), last);
  EXPECT_EQ(mProfile->GetNextLeaderboard(last), first);
  EXPECT_EQ(mProfile->GetNextLeaderboard(first), mProfile->GetLeaderboard(1));
  EXPECT_EQ(mProfile->GetPreviousLeaderboard(nullptr), last);
  EXPECT_EQ(mProfile->GetNextLeaderboard(nullptr), first);
  EXPECT_EQ(first->GetRowCount(), 2);
  // Position 3 is the second Coop board, the one filled from the weekly file with its single row.
  EXPECT_EQ(mProfile->GetLeaderboard(3)->GetRowCount(), 1);
  EXPECT_EQ(mProfile->GetFriends().GetLength(), 2);
  EXPECT_EQ(std::u16string(mProfile->GetFriends()[0].GetCString()), u"Red Leader");
}

TEST_F(OfflineProfileTest, ScoresArePostedByIdAndSavedAtGameEndOnly)
{
  const std::string file = std::string(kConfig) + "TestLeaderboards/SinglePlayerScores.txt";
  mProfile = new ZUWindowsProfileManager;
  // Without an avatar there is no name to post under, so the board keeps its two rows.
  mProfile->PostLeaderboardScore(nullptr, 1, 0, 5000);
  EXPECT_EQ(mProfile->GetLeaderboard(0)->GetRowCount(), 2);
  // This score is in memory only and is lost with the manager, so the file must still show 300.
  mProfile->GetLeaderboard(0)->PostScore(u"Red Leader", 400);
  // Unchanged boards are not written; the destructor writes nothing.
  delete mProfile;
  mProfile = nullptr;
  EXPECT_EQ(mTree.Read(file), "Red_Leader 300 Ace 1200");
  mProfile = new ZUWindowsProfileManager;
  mProfile->GetLeaderboard(0)->PostScore(u"Red Leader", 400);
  mProfile->OnGameEnded();
  // After the game's end the file holds the new 400 in place of 300, with the highest score first,
  // the space in the name turned back into an underscore and a space after the last score.
  EXPECT_EQ(mTree.Read(file), "Ace 1200 Red_Leader 400 ");
  EXPECT_FALSE(mTree.Exists(std::string(kConfig) + "TestLeaderboards/CoopScores.txt"));
}

TEST_F(OfflineProfileTest, TheEditorHasNoLeaderboards)
{
  // The flag is read while the manager is being made, so it is set only around the constructor and
  // cleared before the checks.
  gIsEditor = 1;
  mProfile = new ZUWindowsProfileManager;
  gIsEditor = 0;
  EXPECT_EQ(mProfile->GetLeaderboardCount(), 0);
  EXPECT_EQ(mProfile->GetFirstLeaderboard(), nullptr);
  // With no boards the ring has nowhere to start, so a null board leads to null instead of a first
  // board.
  EXPECT_EQ(mProfile->GetNextLeaderboard(nullptr), nullptr);
  EXPECT_EQ(mProfile->GetFriends().GetLength(), 0);
}

TEST_F(OfflineProfileTest, UpdateMakesTheBoardHandlerOnceTheStartUpScreensAreGone)
{
  mProfile = new ZUWindowsProfileManager;
  // While the initial load is marked as running, Update leaves the handler unmade; the first
  // Update after it makes one.
  gStartupScreens.mIsInitialLoad = 1;
  mProfile->Update();
  EXPECT_EQ(mProfile->mLeaderboardMenuHandler, nullptr);
  gStartupScreens.mIsInitialLoad = 0;
  mProfile->Update();
  ZOObject* handler = mProfile->mLeaderboardMenuHandler;
  ASSERT_NE(handler, nullptr);
  EXPECT_TRUE(handler->IsOfClass(ZOLeaderboardMenuHandler::sClass));
  EXPECT_TRUE(handler->IsAnyFlags(EOF_IsRoot));
  // A further Update has to keep the handler it has rather than make a second.
  mProfile->Update();
  EXPECT_EQ(mProfile->mLeaderboardMenuHandler, handler);
  static_cast<ZOLeaderboardMenuHandler*>(handler)->mCurrentLeaderboardFilter = 2;
  ZUString text;
  // The handler is registered under the name "Board", and the registry reads the field's present
  // value as text.
  gNamedObjectRegistry.GetValueAsString(u"Board.mCurrentLeaderboardFilter", text);
  EXPECT_EQ(std::u16string(text.GetCString()), u"2");

  // A request is answered by the update: the handler learns of it.
  ZUWindowsLeaderboard* board = mProfile->GetLeaderboard(0);
  static_cast<ZOLeaderboardMenuHandler*>(handler)->mCurrentLeaderboard = board;
  board->RequestRows(0, nullptr, 1, 10);
  // The request is answered by an Update in which frame time passes. The delta is global, so it
  // goes back to 0 right after.
  gFrameDeltaTime = 0.5f;
  mProfile->Update();
  gFrameDeltaTime = 0.0f;
  EXPECT_EQ(board->IsIdle(), 1);
  EXPECT_EQ(static_cast<ZOLeaderboardMenuHandler*>(handler)->mLeaderboardReadStatus, 0) << "rows available";
  // No row belongs to a local player, which is told as -1.
  EXPECT_EQ(static_cast<ZOLeaderboardMenuHandler*>(handler)->mSelfIndex, -1);

  // The friends filter keeps the rows of the friends list.
  board->RequestRows(ELF_Friends, nullptr, 1, 10);
  gFrameDeltaTime = 0.5f;
  mProfile->Update();
  gFrameDeltaTime = 0.0f;
  // The board holds Red Leader and Ace and the friends are Red Leader and Wing, so only the name
  // on both lists is left.
  ASSERT_EQ(board->GetPageRowCount(), 1);
  EXPECT_EQ(std::u16string(board->GetRowPlayerName(0).GetCString()), u"Red Leader");
  // The handler was made a root and registered by name, so both ties are undone before the fixture
  // ends.
  handler->SetIsRoot(false);
  gNamedObjectRegistry.Register(u"Board", nullptr);
}

// A local-network player's voice connection from the address record the host replicated (the
// 8-byte value of its connection address) and its listen port: made once, then found; a record
// that is no address makes nothing.
TEST_F(OfflineProfileTest, AVoiceConnectionGoesToTheRecordedAddressAndListenPort)
{
  StartEngineObject();
  mProfile = new ZUWindowsProfileManager;
  ZUNetManager::Create();
  ZUNetManager* manager = ZUNetManager::sInstance;
  ASSERT_NE(manager, nullptr);
  // Port 4000 is the port of the host's connection to the player, chosen to differ from the listen
  // port so that the two cannot be confused below.
  const uint64 value = ZFNetAddressFromString(u"127.0.0.1", 4000).GetUserID();
  ZOAvatar* peer = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  ASSERT_NE(peer, nullptr);
  peer->mPlayerName = ZUString(u"Lan");
  for (size_t i = 0; i < sizeof(value); ++i)
    peer->mIPAddress.Append(uint8(value >> (8 * i)));
  // The voice connection uses this port in place of the 4000 packed into the record.
  peer->mListenPort = 29123;
  for (int round = 0; round < 2; ++round)
  {
    // Clearing the avatar's connection makes the second round look it up again. The manager's
    // count staying at 1 shows that the first connection was found and not doubled.
    peer->mConnection = nullptr;
    mProfile->CreateVoiceConnectionForAvatar(peer);
    ASSERT_NE(peer->mConnection, nullptr) << "round " << round;
    EXPECT_TRUE(peer->mConnection->mAddress.Equals(ZFNetAddressFromString(u"127.0.0.1", 29123)));
    EXPECT_EQ(manager->mConnections.GetLength(), 1) << "round " << round;
  }
  // A user id where an IPv4 address belongs (kind 2 first), and records of no address's length.
  std::vector<uint8> userID(sizeof(NetAddress), 7);
  userID[0] = ENA_UserID;
  userID[1] = userID[2] = userID[3] = 0;
  // The lengths are 1, 7 and 12 bytes, none of them the 8 of the valid record, followed by a full
  // sized record of the wrong kind.
  const std::vector<uint8> kNoAddresses[] = {{1}, std::vector<uint8>(7, 1), std::vector<uint8>(12, 1), userID};
  for (const std::vector<uint8>& bytes : kNoAddresses)
  {
    ZOAvatar* bad = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    for (uint8 byte : bytes)
      bad->mIPAddress.Append(byte);
    // The port is a usable one, so the record alone is the reason that nothing is made.
    bad->mListenPort = 29124;
    mProfile->CreateVoiceConnectionForAvatar(bad);
    EXPECT_EQ(bad->mConnection, nullptr) << bytes.size() << " bytes";
  }
  EXPECT_EQ(manager->mConnections.GetLength(), 1);
  ZUNetManager::Destroy();
}
