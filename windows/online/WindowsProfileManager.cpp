/*
 * Runs the player's profile from local files, and chooses at startup between that and the online
 * service. ZFCreateProfileManager makes the choice; the offline manager's constructor then loads
 * the boards and the friends. Update drives the boards' delayed answers, posted scores change rows
 * in memory only, and SaveLeaderboards has to run before destruction for them to reach the disk.
 * Settings and the player's name are set in gIniCache, and each save ends by asking it to write
 * its changed files.
 */
#include "windows/online/WindowsProfileManager.h"

#include <cstring>

#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/world/Avatar.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "windows/online/SteamProfileManager.h"
#include "windows/online/WindowsLeaderboard.h"
#include "windows/online/WindowsVoice.h"

namespace
{
// The fixed data of one board, handed to a ZUWindowsLeaderboard by the manager's constructor.
struct ZCOfflineLeaderboard
{
  // GetLeaderboardByID returns the first board with this number, so a repeated one would hide the
  // later board.
  int32 mID;
  const ZChar* mTitle;
  int32 mView;
  const ZChar* mFile;
};

// The order here becomes the order of mLeaderboards, and so the one the next and previous lookups
// step through. Each title stands twice, once with view 0 and once with view 2, each with its own
// file.
const ZCOfflineLeaderboard kOfflineLeaderboards[] = {
    {1, u"Single Player", 0, u"\\TestLeaderboards\\SinglePlayerScores.txt"},
    {2, u"Single Player", 2, u"\\TestLeaderboards\\SinglePlayerScoresWeekly.txt"},
    {3, u"Coop", 0, u"\\TestLeaderboards\\CoopScores.txt"},
    {4, u"Coop", 2, u"\\TestLeaderboards\\CoopScoresWeekly.txt"},
    {5, u"Multiplayer Assault", 0, u"\\TestLeaderboards\\MultiplayerAssaultScores.txt"},
    {6, u"Multiplayer Assault", 2, u"\\TestLeaderboards\\MultiplayerAssaultScoresWeekly.txt"},
};

ZUString ConfigPath(const ZChar* inName)
{
  // No separator is added between the two parts, which is why the names passed in begin with a
  // backslash.
  const ZUString folder = gFileManager ? gFileManager->GetPlatformConfigFolder() : ZUString();
  return folder + ZUString(inName);
}

const ZChar* const kProfileFile = u"Profile";
const ZChar* const kSettingsSection = u"Settings";

int32 WriteChangedFiles()
{
  return gIniCache.SaveChangedFiles();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

bool ZUWindowsProfileSettingsManager::LoadSettings(int32 inController)
{
  // Must come before the walk, which handles only settings already in the map.
  RegisterSettingsFromKeySources();
  ZUSettingMap& map = GetMap(inController);
  // The loop writes to the map it is walking. It uses only ids taken from the map's own entries,
  // so it changes values and asks for no new setting.
  for (const ZUSettingMap::Entry& entry : map.GetSettings())
  {
    const int32 key = entry.mID;
    ZFAssert(key != ZUSettingMap::sInvalidSettingKey);
    const ZChar* name = entry.mName.GetCString();
    switch (entry.mType)
    {
    case EST_Byte:
    {
      uint8 value = 0;
      map.GetByte(key, value);
      // The current value is passed as the fallback, so a missing key changes nothing. The cast
      // keeps the low 8 bits: 300 in the file becomes 44.
      map.SetByte(key, static_cast<uint8>(gIniCache.GetInt(kProfileFile, kSettingsSection, name, value)));
      break;
    }
    case EST_Int:
    {
      int32 value = 0;
      map.GetInt(key, value);
      map.SetInt(key, gIniCache.GetInt(kProfileFile, kSettingsSection, name, value));
      break;
    }
    case EST_Bool:
    {
      int32 value = 0;
      map.GetBool(key, value);
      // Any number other than 0 in the file is stored as 1.
      map.SetBool(key, gIniCache.GetInt(kProfileFile, kSettingsSection, name, value) != 0 ? 1 : 0);
      break;
    }
    case EST_Float:
    {
      float value = 0.0f;
      map.GetFloat(key, value);
      map.SetFloat(key, gIniCache.GetFloat(kProfileFile, kSettingsSection, name, value));
      break;
    }
    case EST_String:
    {
      ZUString value;
      map.GetString(key, value);
      map.SetString(key, gIniCache.GetString(kProfileFile, kSettingsSection, name, value.GetCString()));
      break;
    }
    default:
      // A type without a case is reported, keeps its value, and the loop goes on with the next
      // setting.
      ZFAssert(0);
      break;
    }
  }
  return true;
}

int32 ZUWindowsProfileSettingsManager::SaveSettings(int32 inController, int32 inFlag)
{
  (void)inFlag;
  // Set before anything is written, so the indicator shows whether or not the write succeeds.
  if (gZarnith)
    gZarnith->mTimeToDisplaySaveUntil = gTotalTime + 1.5f;
  RegisterSettingsFromKeySources();
  // The keys carry no controller number, so the controller saved last decides what all of them
  // load.
  const ZUSettingMap& map = GetMap(inController);
  // Loading does not look at the flag tested below: a value put into the file by hand for such a
  // setting is still read, but not written from here.
  for (const ZUSettingMap::Entry& entry : map.GetSettings())
  {
    const int32 key = entry.mID;
    ZFAssert(key != ZUSettingMap::sInvalidSettingKey);
    // Bit 0 marks a setting that is never saved.
    if (entry.mFlags & kSettingFlagNotSaved)
      continue;
    const ZChar* name = entry.mName.GetCString();
    switch (entry.mType)
    {
    case EST_Byte:
    {
      uint8 value = 0;
      map.GetByte(key, value);
      gIniCache.SetInt(kProfileFile, kSettingsSection, name, value);
      break;
    }
    case EST_Int:
    {
      int32 value = 0;
      map.GetInt(key, value);
      gIniCache.SetInt(kProfileFile, kSettingsSection, name, value);
      break;
    }
    case EST_Bool:
    {
      int32 value = 0;
      map.GetBool(key, value);
      gIniCache.SetInt(kProfileFile, kSettingsSection, name, value ? 1 : 0);
      break;
    }
    case EST_Float:
    {
      float value = 0.0f;
      map.GetFloat(key, value);
      gIniCache.SetFloat(kProfileFile, kSettingsSection, name, value);
      break;
    }
    case EST_String:
    {
      ZUString value;
      map.GetString(key, value);
      gIniCache.SetString(kProfileFile, kSettingsSection, name, value.GetCString());
      break;
    }
    default:
      ZFAssert(0);
      break;
    }
  }
  // One write after the loop covers all the settings set above.
  return WriteChangedFiles();
}

// ---------------------------------------------------------------------------------------------
// The profile manager

ZUWindowsProfileManager::ZUWindowsProfileManager()
{
  // Made before the editor check, so the editor has settings too, while its boards and friends
  // stay empty.
  mSettingsManager = new ZUWindowsProfileSettingsManager;
  if (gIsEditor)
    return;
  for (const ZCOfflineLeaderboard& board : kOfflineLeaderboards)
  {
    const ZUString path = ConfigPath(board.mFile);
    // The board makes its own string from the path, so the local one may end with this turn of the
    // loop.
    mLeaderboards.Append(new ZUWindowsLeaderboard(board.mID, board.mTitle, path.GetCString(), board.mView));
  }
  ZUString text;
  text.LoadFromFile(ConfigPath(u"\\TestLeaderboards\\FriendsList.txt").GetCString());
  // Friends are read by the same rules as board names ('_' as a space, the same cut), so the
  // friends filter can compare the two exactly.
  ZFReadLeaderboardTokens(text, mFriends, kMaxFriends);
}

ZUWindowsProfileManager::~ZUWindowsProfileManager()
{
  // The manager owns the boards: pointers handed out by the lookups end here.
  for (ZUWindowsLeaderboard* board : mLeaderboards)
    delete board;
  mLeaderboards.Clear();
  mFriends.Clear();
}

void ZUWindowsProfileManager::Update()
{
  // Boards do not tick during the initial load, so a request made then keeps its full delay.
  if (gStartupScreens.mIsInitialLoad)
    return;
  // Made on the first update after the load, and tried again on each later one while there is
  // none.
  if (!mLeaderboardMenuHandler)
  {
    ZOLeaderboardMenuHandler* handler =
        ZOLeaderboardMenuHandler::sClass ? ZFCreateObjectOfClass<ZOLeaderboardMenuHandler>(ZUID(u"Board", 1), nullptr) : nullptr;
    // The boards cast this member back to ZOLeaderboardMenuHandler when they answer, so no other
    // type may be stored in it.
    mLeaderboardMenuHandler = handler;
    ZFAssert(mLeaderboardMenuHandler);
    if (handler)
    {
      handler->SetIsRoot(true);
      handler->mCurrentLeaderboard = nullptr;
      gNamedObjectRegistry.Register(u"Board", handler);
    }
  }
  for (ZUWindowsLeaderboard* board : mLeaderboards)
    board->Tick();
}

void ZUWindowsProfileManager::PostLeaderboardScore(ZOAvatar* inAvatar, int32 inLeaderboardID, int32 inColumn,
                                                   int64 inScore)
{
  (void)inColumn;
  if (!inAvatar)
    return;
  // An id without a board is ignored. The downcast below holds because mLeaderboards contains
  // nothing but ZUWindowsLeaderboard objects.
  ZUPlatformLeaderboard* board = GetLeaderboardByID(inLeaderboardID);
  if (board)
    static_cast<ZUWindowsLeaderboard*>(board)->PostScore(inAvatar->mPlayerName.GetCString(),
                                                         static_cast<uint64>(inScore));
}

void ZUWindowsProfileManager::SaveLeaderboards()
{
  // Boards without a posted score skip the write themselves, and one that fails does not stop the
  // rest.
  for (ZUWindowsLeaderboard* board : mLeaderboards)
    board->SaveToFile();
}

void ZUWindowsProfileManager::CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar)
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!inAvatar || !manager)
    return;
  // An avatar without an address is taken as the server's and shares the first connection, or gets
  // null while there is none.
  if (inAvatar->mIPAddress.IsEmpty())
  {
    ZFPrintf(gTextWriter, u"Got the server's avatar '%ls', hooking up connection", inAvatar->mPlayerName.GetCString());
    inAvatar->mConnection = manager->mConnections.IsEmpty() ? nullptr : manager->mConnections[0];
    return;
  }
  // The record arrives from a peer: one that is no address makes nothing.
  NetAddress record;
  if (!ZFNetAddressFromRecord(inAvatar->mIPAddress.GetBasePtr(), inAvatar->mIPAddress.GetLength(), record))
    return;
  const ZUString text = record.ToString();
  ZFPrintf(gTextWriter, u"Avatar '%ls' has IP: %ls", inAvatar->mPlayerName.GetCString(), text.GetCString());
  // The search uses an address rebuilt from the record's text and the avatar's peer port, not the
  // record itself.
  const NetAddress address =
      ZFNetAddressFromString(text.GetCString(), static_cast<uint16>(ZFGetAvatarPeerPort(inAvatar)));
  ZUNetConnection* connection = manager->FindConnection(address);
  // The hello goes out only for a connection made here; a known one is simply shared. If none can
  // be added, the avatar's connection becomes null.
  if (!connection)
  {
    connection = manager->AddConnection(address);
    if (connection)
      SendVoipHello(connection);
  }
  inAvatar->mConnection = connection;
}

void ZUWindowsProfileManager::GetPlayerName(ZUString& outName, int32 inController)
{
  (void)inController;
  outName = gIniCache.GetString(kProfileFile, u"attributes", u"name", u"");
  // Profile.ini is outside data: a name is cut where a leaderboard row's name is.
  if (outName.GetStringLength() > ZUWindowsLeaderboard::kMaxNameLength)
    outName = ZUString(outName.GetCString(), ZUWindowsLeaderboard::kMaxNameLength);
  if (outName.GetStringLength() == 0)
  {
    // The default is stored as well as returned, so the file shows a name the player can edit.
    gIniCache.SetString(kProfileFile, u"attributes", u"name", u"New Player");
    WriteChangedFiles();
    outName = ZUString(u"New Player");
  }
}

void ZUWindowsProfileManager::SetPlayerName(int32 inController, const ZChar* inName)
{
  (void)inController;
  // A null name is stored as an empty one, which the next GetPlayerName replaces with "New
  // Player".
  gIniCache.SetString(kProfileFile, u"attributes", u"name", inName ? inName : u"");
  WriteChangedFiles();
}

int32 ZUWindowsProfileManager::IndexOf(ZUPlatformLeaderboard* inLeaderboard) const
{
  for (int32 i = 0; i < mLeaderboards.GetLength(); ++i)
    if (mLeaderboards[i] == inLeaderboard)
      return i;
  // Also the answer for null, which the next and previous lookups rely on.
  return -1;
}

ZUPlatformLeaderboard* ZUWindowsProfileManager::GetLeaderboardByID(int32 inID)
{
  for (ZUWindowsLeaderboard* board : mLeaderboards)
    if (board->mLeaderboardID == inID)
      return board;
  return nullptr;
}

ZUPlatformLeaderboard* ZUWindowsProfileManager::GetFirstLeaderboard()
{
  return mLeaderboards.IsEmpty() ? nullptr : mLeaderboards[0];
}

ZUPlatformLeaderboard* ZUWindowsProfileManager::GetPreviousLeaderboard(ZUPlatformLeaderboard* inLeaderboard)
{
  if (mLeaderboards.IsEmpty())
    return nullptr;
  const int32 index = IndexOf(inLeaderboard);
  // The first board (index 0) and an unknown one (-1) both lead to the last, so stepping back
  // wraps around.
  return index > 0 ? mLeaderboards[index - 1] : mLeaderboards.GetLast();
}

ZUPlatformLeaderboard* ZUWindowsProfileManager::GetNextLeaderboard(ZUPlatformLeaderboard* inLeaderboard)
{
  if (mLeaderboards.IsEmpty())
    return nullptr;
  const int32 index = IndexOf(inLeaderboard);
  // The last board and an unknown one both lead to the first.
  return index >= 0 && index + 1 < mLeaderboards.GetLength() ? mLeaderboards[index + 1] : mLeaderboards[0];
}

// The online service when ZARNITH_ONLINE reaches one on this machine; else the offline profile
// (voice chat off).
void ZFCreateProfileManager()
{
  if (!COInitFromEnvironment())
  {
    // Without the platform there is no voice chat.
    gVoiceEnabled = 0;
    new ZUWindowsProfileManager;
    return;
  }
  // The relay must be read before the first connection exists.
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->mUseRelay = 1;
  ZUSteamProfileManager* manager = new ZUSteamProfileManager(gCOOnline);
  // The manager already exists at this point and stays; without a login only the request for
  // statistics is left out.
  if (!gCOOnline || !gCOOnline->IsLoggedOn())
  {
    ZFAssertFailed("FALSE", __FILE__, __LINE__);
    return;
  }
  ZFPrintf(gTextWriter, u"Requested steam stats....");
  gCOOnline->RequestStats(manager->mGameID);
}
