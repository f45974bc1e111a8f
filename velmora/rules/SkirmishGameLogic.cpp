// Kind 3, PKT_TYPE_SECTOR_WAS_LOADED (client to host, channel 0, reliable): u8 3 and nothing
// more. The host's answer goes to that connection only:
//   - kind 10 for the avatar's mHasLoadedSector (to every ready connection, this one included);
//   - kind 4 creates on channel 0 (teams, game logic, avatars, the client's avatar logic and
//     brain proxy, the spawn sector's replicated entities);
//   - kind 10 per level entity with its changed members, on the entity's channel, in messages
//     of at most 1024 bytes (more members go in further messages of the same form):
//       u8 10, i32 count, count x (u32 member reference, member body);
//   - kind 34, the destroyed entity channels;
// then the level's ZOSTRemotePlayerJoined triggers fire.
#include "velmora/rules/SkirmishGameLogic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelGameOperations.h"
#include "engine/session/EngineNetworking.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Entities.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Sectors.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishTurret.h"

// Holds the rules that the skirmish modes share, from sector load to the welcome of late players.
// PostSectorLoad sets up the authority's side first (master brain, teams, slots, local avatar,
// bots) and then applies the lobby options on every machine. OnCreateReplicated collects the
// level's volumes, turrets, generators and timed triggers into lists that the later methods read.
// Tick drives the bots, the replication of volumes and a first-come spawn queue. When a client
// reports its sector loaded, HandleSessionPacket sends it the existing objects and then the level
// entities' changed members.
ZREFL_DEFINE_CLASS(SkirmishGameLogic, SKIRMISHGAMELOGIC_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishBrainsWaitingToSpawn, SKIRMISHBRAINSWAITINGTOSPAWN_MEMBERS)
ZREFL_DEFINE_RECORD(ShipSpecificScoreboardInfo, SHIPSPECIFICSCOREBOARDINFO_MEMBERS)

namespace
{
// The limit for one whole member message, header included; MemberMessageWriter starts a new
// message rather than pass it.
constexpr int32 kMemberMessageCapacity = 1024;

// Lists of teams and avatars may hold null entries, so the null check sits here instead of at each
// call.
void SendCreateOf(ZONetworkObject* inObject, ZUNetConnection* inConnection)
{
  if (inObject)
    inObject->SendCreate(inConnection);
}

// Turns an interface's owner into something that can be sent; a null owner gives null, which
// SendCreateOf then skips.
ZONetworkObject* NetworkObjectOf(ZOObject* inObject)
{
  return inObject ? inObject->AsNetworkObject() : nullptr;
}
}  // namespace

namespace
{
// The largest finite float, used as the distance to the nearest ship before any ship has been
// measured.
const float kLargestFloat = 3.4028235e38f;

ZUPlatformWindow* MainWindow()
{
  return gWindowManager ? gWindowManager->mMainWindow : nullptr;
}

// The chosen value of lobby option inIndex (0 when the lobby set none).
int32 GameOption(int32 inIndex)
{
  if (!gUniverse || inIndex < 0 || inIndex >= gUniverse->mGameOptions.GetLength())
    return 0;
  return gUniverse->mGameOptions[inIndex].mIndex;
}

// ioValue := inList[inOption] when that index lies in the list; an index outside it (a lobby
// that knows more choices than this level) keeps the template's value.
template <class T, class U>
void TakeOption(const ZUArray<T>& inList, int32 inOption, U& ioValue)
{
  // With a list of 300, 600, 900, option 1 sets 600, while option 3 or -1 leaves ioValue as it
  // was.
  if (inOption < 0 || inOption >= inList.GetLength())
    return;
  // The entry is converted to the target's type before comparing, so a list of whole numbers can
  // feed a float member.
  if (ioValue != static_cast<U>(inList[inOption]))
    ioValue = static_cast<U>(inList[inOption]);
}

// 0 means that no assault round is under way, or that there is no universe; bot counts, balancing
// and the assault durations depend on it.
int32 AssaultRound()
{
  return gUniverse ? gUniverse->mAssaultRoundNumber : 0;
}

float DistanceSquared(const ZCVector3& inA, const ZCVector3& inB)
{
  const ZCVector3 d = inA - inB;
  return d.mX * d.mX + d.mY * d.mY + d.mZ * d.mZ;
}
}  // namespace

ZOGameLogic* ZFGetCurrentGameLogic()
{
  // The cast is made only after the class check, so a logic of another class gives null instead of
  // a wrong pointer.
  ZOObject* logic = ZFGetGameLogic();
  return logic && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic) : nullptr;
}

SkirmishGameLogic* ZFGetSkirmishGameLogic()
{
  // Builds on the general lookup and narrows it once more; callers must expect null while another
  // kind of logic is running.
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  return logic && SkirmishGameLogic::sClass && logic->IsOfClass(SkirmishGameLogic::sClass)
             ? static_cast<SkirmishGameLogic*>(logic)
             : nullptr;
}

// Finds a class by its name at run time, so this code needs no header for it. The result is null
// when the name is unknown or belongs to an object that is not a class, and callers skip their
// work then.
ZOClass* ZFFindGameClass(const ZChar* inName)
{
  ZOObject* found = GetObject(ZUID(inName, 1), ZO_ANY_CONTAINER);
  return found && ZOClass::sClass && found->IsOfClass(ZOClass::sClass) ? static_cast<ZOClass*>(found) : nullptr;
}

// Decoys sit in the avatar list like other bots; the player counts below use this test to leave
// them out.
bool ZFIsDecoyBot(ZOAvatar* inAvatar)
{
  const SkirmishLocalAIBrain* bot = ZFGetSkirmishLocalAIBrain(inAvatar);
  return bot && bot->IsDecoy();
}

// Compares the next sector with the configured start sector. PostSectorLoad and BalanceTeams both
// use it to keep default and balancing bots out of network games there.
bool ZFIsNextSectorStartSector()
{
  const ZOGameConfiguration* nextGame = ZFGetNextGame();
  if (!nextGame)
    return false;
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  return nextGame->mNextSectorName == start;
}

void SkirmishGameLogic::HandleClientReceivedReplication()
{
  ZOGameLogic::HandleClientReceivedReplication();
  // A client learns here which kind of game it has joined: co-op gives 1, another game as a client
  // 2, and anything else 0. PostSectorLoad and later loads read the same field.
  if (ZOGameConfiguration* nextGame = ZFGetNextGame())
    nextGame->mMultiplayerType = mInCoopMode ? 1 : ZFIsClient() ? 2 : 0;
}

void SkirmishGameLogic::OnMemberVarReplicated(const ZUID& inMemberID)
{
  static const ZUID sFormations(u"mFormations", 1);
  // The formations' member lists are derived from mFormations, so they are rebuilt before the base
  // sees the change.
  if (inMemberID == sFormations)
    RefreshFormations();
  ZOGameLogic::OnMemberVarReplicated(inMemberID);
}

void SkirmishGameLogic::OnCreateReplicated()
{
  // Emptied first, so that running this again for the same logic does not list a trigger twice.
  mLevelTimesToTrigger.Clear();
  // The last sector in the list is the one whose scripts are searched; without a universe or a
  // sector, the trigger list stays empty.
  ZOSector* sector =
      gUniverse && gUniverse->mSectors.GetLength() > 0 ? gUniverse->mSectors[gUniverse->mSectors.GetLength() - 1]
                                                       : nullptr;
  if (sector)
  {
    for (ZOStrudelPiece* piece : sector->mStrudelPieces)
    {
      if (!piece || !piece->IsOfClass(ZOSTLevelTimeReachesValue::sClass))
        continue;
      // Latest first; a new trigger goes before the first one with a smaller time.
      ZOSTLevelTimeReachesValue* trigger = static_cast<ZOSTLevelTimeReachesValue*>(piece);
      int32 at = 0;
      // With 90 and 30 listed, a trigger at 60 passes 90 and stops at index 1, giving 90, 60, 30.
      // Equal times keep the order in which the sector lists them.
      while (at < mLevelTimesToTrigger.GetLength() &&
             !(mLevelTimesToTrigger[at]->mTimeToTrigger < trigger->mTimeToTrigger))
        ++at;
      mLevelTimesToTrigger.InsertAt(at, trigger);
    }
  }
  // -1 marks a level without timed triggers; otherwise the walk starts at the latest time.
  mNextTimeIndexToTrigger = mLevelTimesToTrigger.IsEmpty() ? -1 : 0;
  // The level lists are filled before the base's handling, so whatever runs from there already
  // finds them complete.
  GatherLevelObjects();
  ZOGameLogic::OnCreateReplicated();
}

// Rebuilds the four level lists from scratch. The entries are plain pointers to level entities, so
// users still test for null or destroyed ones.
void SkirmishGameLogic::GatherLevelObjects()
{
  mCaptureVolumesInLevel.Clear();
  mAssaultTargetsInLevel.Clear();
  mSpawnLocationsInLevel.Clear();
  mTurretsInLevel.Clear();
  if (ZOClass* volumeClass = ZFFindGameClass(u"ZECaptureVolume"))
  {
    for (ZUEntityIterator it(volumeClass); it.IsValid(); it.Next())
    {
      ZEEntity* volume = it.GetCurrent();
      int32 at = 0;
      // Sorts by falling Y: volumes at 10 and -5 with a new one at 3 become 10, 3, -5. Volumes at
      // the same height keep the iterator's order.
      while (at < mCaptureVolumesInLevel.GetLength() &&
             !(mCaptureVolumesInLevel[at]->mLocation.mY < volume->mLocation.mY))
        ++at;
      mCaptureVolumesInLevel.InsertAt(at, volume);
    }
  }
  // A class that is not present gives null, and its list simply stays empty; the same holds for
  // the generators and turrets below.
  if (ZOClass* targetClass = ZFFindGameClass(u"SkirmishAssaultTargetEntity"))
    for (ZUEntityIterator it(targetClass); it.IsValid(); it.Next())
      mAssaultTargetsInLevel.Append(it.GetCurrent());
  if (ZEPlayerGenerator::sClass)
    for (ZUEntityIterator it(ZEPlayerGenerator::sClass); it.IsValid(); it.Next())
      mSpawnLocationsInLevel.Append(static_cast<ZEPlayerGenerator*>(it.GetCurrent()));
  if (SkirmishTurret::sClass)
    for (ZUEntityIterator it(SkirmishTurret::sClass); it.IsValid(); it.Next())
      mTurretsInLevel.Append(it.GetCurrent());
}

void SkirmishGameLogic::ToggleScoreBoard()
{
  // The board can be toggled only in stage 1 and with a menu template; otherwise the call does
  // nothing, not even to the pause.
  if (mGameStage != 1 || !mClientGameEndedMenu)
    return;
  ZUPlatformWindow* window = MainWindow();
  // Closing is checked before the pause test on purpose: in single player the open board itself
  // pauses the game, and a pause test first would keep it from closing.
  if (mIsScoreBoardShowing)
  {
    if (window)
      window->PopScreensThrough(mClientGameEndedMenu);
    // The flag follows the toggle even without a main window, so the next call goes the other way.
    mIsScoreBoardShowing = 0;
  }
  else if (!ZFIsGamePaused())
  {
    if (window)
      window->PushScreenFromTemplate(mClientGameEndedMenu);
    mIsScoreBoardShowing = 1;
  }
  // Only single player stops for the board; a network game keeps running for the others.
  if (ZFGetNetPlayType() == ENPT_SinglePlayer)
    ZFSetGamePaused(mIsScoreBoardShowing);
}

int32 SkirmishGameLogic::GetNetworkGameType()
{
  // 0 stands for a game that is not on the network, 1 for co-op and 2 for any other network game,
  // matching the values of mMultiplayerType.
  if (!ZFIsHost() && !ZFIsClient())
    return 0;
  return mInCoopMode ? 1 : 2;
}

namespace
{
// Names come from the players: '<' and '{' would open mark-up on the screen.
ZUString ShownName(const ZUString& inName)
{
  // Works on a copy, so the stored name stays as the player chose it and only the screen text
  // changes.
  ZUString name = inName;
  name.ReplaceChar(u'<', u'\u2264');
  name.ReplaceChar(u'{', u'\u2193');
  return name;
}

// A score or ping as a whole number. On a client the value is the host's: one that is not a
// number, or beyond an int, must not reach the conversion.
ZUString WholeNumber(float inValue)
{
  // Both bounds lie inside the range of int32: 3.0e9 is shown as 2000000000, and infinity or NaN
  // as 0. The finite test must come first, because clamping does not remove a NaN.
  const float value = std::isfinite(inValue) ? std::clamp(inValue, -2.0e9f, 2.0e9f) : 0.0f;
  return ZUString::Format(u"%d", static_cast<int32>(value));
}

// A team's pilots as its rows show them: highest score first, then by name, then in the team's
// order. The team's own order differs between machines (a client lists pilots as they reach
// it), the ranking does not.
std::vector<const ZOAvatar*> RankedPilots(const ZOTeam* inTeam)
{
  std::vector<const ZOAvatar*> pilots;
  if (!inTeam)
    return pilots;
  // Null members are dropped here, which lets the comparison below use its pointers without a
  // test.
  for (const ZOAvatar* avatar : inTeam->mMembers)
    if (avatar)
      pilots.push_back(avatar);
  // Scores 10, 25, 10 with the names Cy, Ann, Bo give Ann, Bo, Cy. The sort is stable, so two
  // pilots with the same score and name keep the team's order and do not swap rows between calls.
  std::stable_sort(pilots.begin(), pilots.end(),
                   [](const ZOAvatar* inA, const ZOAvatar* inB)
                   {
                     if (inA->mScore != inB->mScore)
                       return inA->mScore > inB->mScore;
                     return ZFStrCmp(inA->mPlayerName.GetCString(), inB->mPlayerName.GetCString()) < 0;
                   });
  return pilots;
}

// Reads "<number>" or "<number>.<number>" after inPrefix; false for anything else.
bool ParseIndices(const ZChar* inPath, const ZChar* inPrefix, int32 inCount, int32* outIndices)
{
  // Each index is written as a dot and digits. "PilotName.1.3" with a count of 2 gives 1 and 3,
  // while "PilotName.1" fails at the missing second dot.
  const int32 prefixLength = ZUString(inPrefix).GetStringLength();
  if (ZFStrNCmp(inPath, inPrefix, prefixLength) != 0)
    return false;
  const ZChar* at = inPath + prefixLength;
  for (int32 n = 0; n < inCount; ++n)
  {
    if (*at != u'.' || at[1] < u'0' || at[1] > u'9')
      return false;
    ++at;
    int32 value = 0;
    // Three digits are more than any team or member count.
    for (int32 digits = 0; *at >= u'0' && *at <= u'9'; ++at)
    {
      // The fourth digit ends the parse, which also keeps value at 999 or less, so it cannot
      // overflow.
      if (++digits > 3)
        return false;
      value = value * 10 + (*at - u'0');
    }
    outIndices[n] = value;
  }
  // Text after the last index makes the whole path invalid, so "TeamScore.0x" falls through to the
  // next reader.
  return *at == 0;
}

// The texts of one pilot's row, by the path's name.
const struct
{
  const ZChar* mPrefix;
  // The lambdas in the table capture nothing, so each converts to this plain function pointer.
  // They read the avatar without a test; the caller passes only entries from RankedPilots, which
  // are not null.
  ZUString (*mText)(const ZOAvatar* inAvatar);
} kPilotTexts[] = {
    {u"PilotName", [](const ZOAvatar* inAvatar) { return ShownName(inAvatar->mPlayerName); }},
    {u"PilotPing", [](const ZOAvatar* inAvatar) { return WholeNumber(inAvatar->mLatency); }},
    {u"PilotScore", [](const ZOAvatar* inAvatar) { return ZUString::Format(u"%d", inAvatar->mScore); }},
    {u"PilotDeaths", [](const ZOAvatar* inAvatar) { return ZUString::Format(u"%d", inAvatar->mDeaths); }},
    {u"PilotAssists", [](const ZOAvatar* inAvatar) { return ZUString::Format(u"%d", inAvatar->mAssists); }},
};
}  // namespace

// Answers the scoreboard's text paths. Team paths take one index and pilot paths take a team and a
// row. "BestPlayers" lists the leaders, and every other path goes to the base. A known path with
// an index beyond the list gives an empty text and still returns 1, so unused rows stay blank.
int SkirmishGameLogic::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  if (!inPath)
    return ZOGameLogic::GetMemberVarAsString(inPath, outValue);
  int32 index[2] = {0, 0};
  // The flag is kept because TeamScore and TeamName share the index lookup and differ only in the
  // text taken from the team.
  const bool score = ParseIndices(inPath, u"TeamScore", 1, index);
  if (score || ParseIndices(inPath, u"TeamName", 1, index))
  {
    ZOTeam* team = index[0] < mTeams.GetLength() ? mTeams[index[0]] : nullptr;
    outValue = !team ? ZUString() : score ? WholeNumber(team->GetScore()) : ShownName(team->mTeamName);
    return 1;
  }
  for (const auto& text : kPilotTexts)
  {
    if (!ParseIndices(inPath, text.mPrefix, 2, index))
      continue;
    // The ranking is built afresh for each row text, so a row follows score changes at once; a
    // missing team gives an empty ranking.
    const std::vector<const ZOAvatar*> pilots =
        RankedPilots(index[0] < mTeams.GetLength() ? mTeams[index[0]] : nullptr);
    outValue = index[1] < static_cast<int32>(pilots.size())
                   ? text.mText(pilots[static_cast<size_t>(index[1])])
                   : ZUString();
    return 1;
  }
  if (ZFStrICmp(inPath, u"BestPlayers") != 0)
    return ZOGameLogic::GetMemberVarAsString(inPath, outValue);
  const ZOAvatar* best = nullptr;
  // Only the highest score matters in this pass; who holds it is settled in the second walk.
  for (ZOTeam* team : mTeams)
    if (team)
      for (ZOAvatar* avatar : team->mMembers)
        if (avatar && (!best || avatar->mScore > best->mScore))
          best = avatar;
  outValue = ZUString();
  int32 named = 0;
  for (ZOTeam* team : mTeams)
  {
    for (const ZOAvatar* avatar : RankedPilots(team))
    {
      // best is set whenever this line runs, since a pilot in the ranking is also a member seen by
      // the first walk. Of four pilots tied for the top score, the first three are named, in team
      // order and then by name.
      if (avatar->mScore != best->mScore || named == 3)
        continue;
      if (named++ > 0)
        outValue += ZUString(u", ");
      outValue += ShownName(avatar->mPlayerName);
    }
  }
  return 1;
}

int32 SkirmishGameLogic::GetMaxPlayers()
{
  // Private slots count too: 6 public and 2 private ones allow 8 players.
  return mPublicSlots + mPrivateSlots;
}

// Tells whether another bot fits. With 8 slots, 5 humans and 3 bots, a normal game is full, while
// a co-op game counts only the 3 bots and has room for 5 more.
bool SkirmishGameLogic::CanAddBot()
{
  if (!gUniverse)
    return false;
  int32 players = 0;
  int32 bots = 0;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    // Decoys take no slot in either count.
    if (!avatar || ZFIsDecoyBot(avatar))
      continue;
    ++players;
    if (avatar->IsAIControlled())
      ++bots;
  }
  return (mInCoopMode ? bots : players) < GetMaxPlayers();
}

void SkirmishGameLogic::BalanceBots(int32 inForce, int32 inAddFirst)
{
  BalanceTeams(inForce, inAddFirst);
}

// Evens out the first two teams through the master brain. Co-op is left alone because its sides
// are uneven by design, as are assault rounds and the start sector. inForce asks for one bot at
// most and removes none; the other path can also take a bot off the larger team.
void SkirmishGameLogic::BalanceTeams(int32 inForce, int32 inAddFirst)
{
  if (mInCoopMode || AssaultRound() != 0 || ZFIsNextSectorStartSector())
    return;
  int32 counts[2] = {0, 0};
  ZOAvatar* lastBot[2] = {nullptr, nullptr};
  for (int32 t = 0; t < 2 && t < mTeams.GetLength(); ++t)
  {
    if (!mTeams[t])
      continue;
    // Humans and bots both count towards a team's size, but only a bot is remembered for removal;
    // the last one in the member list wins.
    for (ZOAvatar* member : mTeams[t]->mMembers)
    {
      if (!member || ZFIsDecoyBot(member))
        continue;
      ++counts[t];
      if (member->IsAIControlled())
        lastBot[t] = member;
    }
  }
  if (!mMasterBrain)
    return;
  if (inForce)
  {
    // Teams of 4 and 3 get one bot from this call; 4 and 4 get none. Forced calls end here and
    // never reach the removal below.
    if (counts[0] != counts[1])
      mMasterBrain->AddBot();
    return;
  }
  // The counts are not taken again after this bot, so the loop below still works from the sizes at
  // the start of the call.
  if (inAddFirst && counts[0] != counts[1])
    mMasterBrain->AddBot();
  // At most one pass acts, since only one of the two teams can be larger. With 5 and 3, the first
  // team's last bot goes; if that team has only humans, a bot is added instead.
  for (int32 t = 0; t < 2; ++t)
  {
    if (counts[t] <= counts[1 - t])
      continue;
    if (lastBot[t])
      mMasterBrain->RemoveBot(lastBot[t]);
    else
      mMasterBrain->AddBot();
  }
}

void SkirmishGameLogic::HandleAvatarAdded(ZOAvatar* inAvatar)
{
  // The removal handler's slot: a bot leaving leaves the master brain's roster.
  if (inAvatar && inAvatar->IsAIControlled() && inAvatar->HasLocalBrain() && mMasterBrain)
    mMasterBrain->RemoveBot(inAvatar);
}

// Prepares a freshly loaded sector. The order matters on the authority: co-op mode is known before
// avatars are given teams, and the master brain, teams and slots exist before SpawnAvatar, which
// balances the teams, and before the bots are added.
void SkirmishGameLogic::PostSectorLoad()
{
  if (gZarnith)
    gZarnith->mUseShadows = 0;
  mSupportsHints = 1;
  // In the editor there is no match to set up, so nothing past the two settings above is done.
  if (gIsEditor)
    return;
  ZOGameConfiguration* nextGame = ZFGetNextGame();
  if (ZFIsAuthority())
  {
    // Only the authority decides this from the configuration; HandleClientReceivedReplication
    // carries the mode back into a client's configuration.
    mInCoopMode = nextGame && nextGame->mMultiplayerType == 1 ? 1 : 0;
    mMasterBrain = ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(), this);
    if (mMasterBrain)
      mMasterBrain->InitBotNames();
    CreateTeams();
    if (nextGame)
    {
      mPublicSlots = nextGame->mPublicSlots;
      mPrivateSlots = nextGame->mPrivateSlots;
    }
    ZFPrintf(gTextWriter, u"Calling HandleGameLogicCreated from SkirmishGameLogic::PostSectorLoad()");
    if (gProfileManager)
      gProfileManager->HandleGameLogicCreated(this);
    if (ZOAvatar* local = SpawnAvatar(false, true, nullptr))
    {
      // The local player loaded this sector itself and sends no sector message, so its flags are
      // set by hand.
      local->mHasLoadedSector = 1;
      local->mHasBeenWelcomed = 1;
    }
    const int32 playKind = nextGame ? nextGame->mMultiplayerType : 0;
    int32 bots = 0;
    if (mInCoopMode)
      bots = mDefaultCoopBotCount;
    else if (playKind != 0)
      bots = !ZFIsNextSectorStartSector() && AssaultRound() != 1 ? mDefaultMPBotCount : 0;
    else
      bots = mDefaultSPBotCount;
    // Counting from 1 leaves one place for the local player: a bot count of 8 adds 7 bots, and 0
    // or 1 adds none.
    for (int32 i = 1; i < bots && mMasterBrain; ++i)
      mMasterBrain->AddBot();
  }
  // From here on the code runs on clients as well, so each machine applies the same lobby choices
  // to its own copy.
  if (gUniverse && mBotDifficulty != GameOption(2))
    mBotDifficulty = GameOption(2);
  const int32 gameType = nextGame ? nextGame->mMultiplayerMode : 0;
  if (gameType == 0 || gameType == 1)
  {
    // The duration is shared by both modes; then a kill match takes its goal score and a capture
    // match its sudden-death increase.
    TakeOption(mValidGameDurations, GameOption(0), mGameDuration);
    if (gameType == 0)
      TakeOption(mGoalKills, GameOption(1), mMaxTeamScore);
    else
      TakeOption(mSuddenDeathTimes, GameOption(5), mSuddenDeathIncreaseValue);
  }
  else if (gameType == 2)
  {
    // Only the first load of an assault match reads the lobby's times. Later rounds take both
    // values from the universe, which lives through the reload, so the second side plays under the
    // first side's times.
    if (AssaultRound() == 0)
    {
      TakeOption(mAssaultStartTimes, GameOption(3), mGameDuration);
      TakeOption(mAssaultBonusTimes, GameOption(4), mGameDurationIncreaseValue);
    }
    else if (gUniverse)
    {
      if (mGameDuration != gUniverse->mGameDurationCache)
        mGameDuration = gUniverse->mGameDurationCache;
      if (mGameDurationIncreaseValue != gUniverse->mGameDurationIncreaseValueCache)
        mGameDurationIncreaseValue = gUniverse->mGameDurationIncreaseValueCache;
    }
  }
  // Fired last, so that the level's startup scripts meet finished teams, avatars and option
  // values.
  FireStartupTriggers();
}

// Tells the local player that someone left. Bots are left out, and so is a player who still
// carries the joining placeholder, since there is no real name to show yet.
void SkirmishGameLogic::HandlePlayerLeft(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->IsHumanControlled() || inAvatar->mPlayerName == kPlayerJoiningName || !gUniverse)
    return;
  ZOLocalBrain* brain = gUniverse->GetOnlyLocalBrain();
  if (!brain)
    return;
  // The player's name is only ever the argument: a name with % in it stays text.
  const ZUString format = gIniCache.GetLocalizedString(u"PlayerLeft");
  brain->ShowMessage(ZUString::Format(format.GetCString(), inAvatar->mPlayerName.GetCString()));
}

void SkirmishGameLogic::QueueSpawn(ZOObject* inAvatarLogic)
{
  // One request per player: a repeated choice (a client may send any number) keeps its place.
  if (IsSpawnQueued(inAvatarLogic))
    return;
  SkirmishBrainsWaitingToSpawn request;
  request.mAvatarLogic = inAvatarLogic;
  // The engine's game clock, not the match clock: survival stops the match clock for good.
  request.mTimeSpawnRequested = gGameTime;
  mWaitingListToSpawn.Append(request);
}

// Compares the queued pointers without reading through them.
bool SkirmishGameLogic::IsSpawnQueued(const ZOObject* inAvatarLogic) const
{
  for (const SkirmishBrainsWaitingToSpawn& queued : mWaitingListToSpawn)
    if (queued.mAvatarLogic == inAvatarLogic)
      return true;
  return false;
}

// Three parts run in order: the base tick, the authority's periodic work and the spawn queue. The
// queue is not limited to the authority. A paused game stops after the base tick.
void SkirmishGameLogic::Tick()
{
  ZOGameLogic::Tick();
  if (ZFIsGamePaused())
    return;
  if (ZFIsAuthority())
  {
    if (mMasterBrain && !gBotsBrainDead)
      mMasterBrain->Tick();
    // Wing slots are handed out again at intervals instead of each tick; the time is stored so the
    // next round waits a full mBalanceInterval.
    if (mGameTime > mLastBalance + mBalanceInterval)
    {
      for (SkirmishFormation* formation : mFormations)
        if (formation)
          formation->AssignWingSlots();
      mLastBalance = mGameTime;
    }
    // The next time counts from now and not from the missed one, so a long frame causes one send
    // and no burst.
    if (mTimeToNextReplicate < mGameTime)
    {
      ReplicateCaptureVolumes();
      mTimeToNextReplicate = mGameTime + mTimeBetweenCaptureReplication;
    }
  }
  if (mIsInEndingSequence || mWaitingListToSpawn.IsEmpty())
    return;
  // Copied, because RemoveAt would leave a reference pointing into the changed list.
  const SkirmishBrainsWaitingToSpawn first = mWaitingListToSpawn[0];
  // Only the head of the queue is tested, so requests are served in order. With 2 seconds between
  // spawns and 3 of waiting, a request made at 10 after a spawn at 12 is due once the clock is
  // past 14.
  if (gGameTime > mLastAvatarSpawnedAt + mTimeBetweenSpawns &&
      gGameTime > first.mTimeSpawnRequested + mMinTimeToViewEmptySpace)
  {
    // The request leaves the queue before its ship is made. GetSpawnPoint passes over spots chosen
    // by queued players, so the player's own request must be gone or it would block that player's
    // spot.
    mWaitingListToSpawn.RemoveAt(0);
    mLastAvatarSpawnedAt = gGameTime;
    // The player may have left while waiting. A null, destroyed or wrong-class logic is dropped,
    // and its turn still uses up the spawn interval.
    if (first.mAvatarLogic && SkirmishAvatarLogic::sClass && first.mAvatarLogic->IsOfClass(SkirmishAvatarLogic::sClass) &&
        !first.mAvatarLogic->IsAnyFlags(EOF_IsDestroyed | EOF_IsGarbage))
      static_cast<SkirmishAvatarLogic*>(first.mAvatarLogic)->SpawnChosenShip();
  }
}

// Sends each living volume's capture progress and owner. Tick calls it on the authority at
// intervals, and the host test leaves a single-player game with nothing to send.
void SkirmishGameLogic::ReplicateCaptureVolumes()
{
  if (!ZFIsHost())
    return;
  static const ZUID sPercent(u"mPercentCaptured", 1);
  static const ZUID sFaction(u"mFaction", 1);
  for (ZEEntity* volume : mCaptureVolumesInLevel)
  {
    if (!volume || volume->IsAnyFlags(EOF_IsDestroyed))
      continue;
    volume->ReplicateMemberVar(sPercent, false);
    volume->ReplicateMemberVar(sFaction, false);
  }
}

// Rebuilds the members of each formation that has a leader; one without a leader is left as it is.
void SkirmishGameLogic::RefreshFormations()
{
  for (int32 i = mFormations.GetLength() - 1; i >= 0; --i)
  {
    SkirmishFormation* formation = mFormations[i];
    if (formation && formation->mLeader)
      formation->RebuildMembers();
  }
}

// Creates an avatar for a player or bot on the authority. A joining human may first push out a
// bot, then the base creates the avatar, its skirmish logic is linked, its brain picks a ship, and
// the teams are balanced. It returns null when the base creates nothing, though a bot may already
// have gone by then.
ZOAvatar* SkirmishGameLogic::SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam)
{
  ZFAssertAuthority();
  if (!inIsAI && !mInCoopMode && gUniverse)
  {
    int32 players = 0;
    int32 perFaction[3] = {0, 0, 0};
    ZOAvatar* candidate = nullptr;
    for (ZOAvatar* avatar : gUniverse->mAvatars)
    {
      if (!avatar || ZFIsDecoyBot(avatar))
        continue;
      ++players;
      if (!avatar->IsAIControlled())
        continue;
      // Any faction other than 1 and 2 is counted at index 0 and never gives a candidate.
      const int32 faction = avatar->mFaction == 1 || avatar->mFaction == 2 ? avatar->mFaction : 0;
      ++perFaction[faction];
      const int32 other = faction == 1 ? 2 : 1;
      // The candidate is the last bot that put its side ahead in the running count. Bots of
      // factions 1, 2, 1, 2 make the third the choice: after it the count stands at 2 to 1, and
      // the fourth only evens it.
      if (faction != 0 && perFaction[faction] > perFaction[other])
        candidate = avatar;
    }
    // Outside assault a bot leaves for each human when there is a candidate; during an assault
    // round only once 12 or more players are in.
    if (candidate && (AssaultRound() == 0 || players >= 12) && mMasterBrain)
      mMasterBrain->RemoveBot(candidate);
  }
  ZOTeam* team = inTeam;
  if (mInCoopMode && !team)
  {
    // Co-op puts humans in the first team and bots in the second. An explicit team wins over this,
    // and outside co-op a null team goes on to the base.
    const int32 index = inIsAI ? 1 : 0;
    team = index < mTeams.GetLength() ? mTeams[index] : nullptr;
  }
  ZOAvatar* avatar = ZOGameLogic::SpawnAvatar(inIsAI, inCreateLocalBrain, team);
  if (!avatar)
    return nullptr;
  // Linked before the brain is told about its avatar, so the brain's handler can already reach the
  // skirmish logic.
  LinkSkirmishAvatarLogic(avatar);
  // A player brain picks the ship of its first spawn now: a bot's from its list, while a human's
  // waits for the pilot's choice.
  if (ZOLocalBrain* brain = avatar->GetLocalBrain())
    if (SkirmishPlayerBrain::sClass && brain->IsOfClass(SkirmishPlayerBrain::sClass))
      static_cast<SkirmishPlayerBrain*>(brain)->OnAvatarCreated();
  if (!inIsAI && !mInSurvivalMode)
  {
    ZFPrintf(gTextWriter, u"Now we're going to balance teams and hope it works.");
    // The forced form may only add a bot, so the player who has just joined does not cause another
    // removal here.
    BalanceTeams(1, 0);
  }
  return avatar;
}

// Stores the avatar logic's skirmish interface in the avatar, so users need not look it up each
// time. If the logic is missing or lacks that interface, the link becomes null rather than keeping
// an old pointer.
void SkirmishGameLogic::LinkSkirmishAvatarLogic(ZOAvatar* inAvatar)
{
  if (!inAvatar || !SkirmishAvatar::sClass || !inAvatar->IsOfClass(SkirmishAvatar::sClass))
    return;
  SkirmishAvatar* skirmishAvatar = static_cast<SkirmishAvatar*>(inAvatar);
  ZOObject* logic = inAvatar->mAvatarLogic ? inAvatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
  skirmishAvatar->mSkirmishAvatarLogic =
      logic && SkirmishAvatarLogicInterface::sClass
          ? static_cast<SkirmishAvatarLogicInterface*>(ZFGetInterfacePointer(logic, SkirmishAvatarLogicInterface::sClass))
          : nullptr;
}

// Picks the enabled generator whose nearest ship is farthest away, among those of the faction or
// of faction 0. If A has its closest ship at 50 and B at 200, B is chosen.
ZEEntity* SkirmishGameLogic::GetSpawnPoint(int32 inFaction)
{
  ZEPlayerGenerator* best = nullptr;
  float bestDistance = 0.0f;
  ZEPlayerGenerator* lastCandidate = nullptr;
  bool anyCandidate = false;
  for (ZEPlayerGenerator* generator : mSpawnLocationsInLevel)
  {
    if (!generator || !generator->mIsEnabled || (generator->mFaction != 0 && generator->mFaction != inFaction))
      continue;
    bool chosen = false;
    // A spot that a waiting player has already chosen is not given to someone else.
    for (const SkirmishBrainsWaitingToSpawn& request : mWaitingListToSpawn)
    {
      if (request.mAvatarLogic && SkirmishAvatarLogic::sClass &&
          request.mAvatarLogic->IsOfClass(SkirmishAvatarLogic::sClass) &&
          static_cast<SkirmishAvatarLogic*>(request.mAvatarLogic)->mChosenSpawnSpot == generator)
      {
        chosen = true;
        break;
      }
    }
    if (chosen)
      continue;
    anyCandidate = true;
    lastCandidate = generator;
    // With no ships about, this start value stays, so the first candidate becomes best and later
    // ones, being equal, do not replace it.
    float nearest = kLargestFloat;
    if (gUniverse)
    {
      for (int32 j = 0; j < gUniverse->mAvatars.GetLength(); ++j)
      {
        ZOAvatar* avatar = gUniverse->mAvatars[j];
        // An avatar between lives has no ship to keep away from.
        if (!avatar || !avatar->mMainEntity)
          continue;
        if (!gUniverse->mAvatars[j]->mMainEntity->IsOfClass(SkirmishShip::sClass))
          ZFAssertFailed("gUniverse->mAvatars[ j ]->mMainEntity->IsOfClass( SkirmishShip::sClass )", __FILE__,
                         __LINE__);
        const float distance = std::sqrt(DistanceSquared(generator->mLocation, avatar->mMainEntity->mLocation));
        if (distance < nearest)
          nearest = distance;
      }
    }
    // Strictly greater than a start of 0: a generator with a ship exactly on it never becomes best
    // and can be used only through lastCandidate.
    if (nearest > bestDistance)
    {
      bestDistance = nearest;
      best = generator;
    }
  }
  // Reached when generators are disabled, belong to the other faction or are all chosen by waiting
  // players, as well as when the level has none. It ends the game with an error.
  if (!anyCandidate)
  {
    const ZChar* text = u"There aren't enough player generators in this level for what you're trying to do.  "
                        u"Add some player generators.";
    ZFShowMessageBox(text, nullptr, 0);
    ZFFatalError(u"%ls", text);
    return nullptr;
  }
  // The fallback covers the case where each candidate has a ship at distance 0.
  return best ? best : lastCandidate;
}

// Welcomes a client that has finished loading. The return value tells whether the message was of
// this kind, not whether it was accepted: a refused one also gives true, so no other handler tries
// it.
bool SkirmishGameLogic::HandleSessionPacket(ZUBasePacketInputStream& inStream)
{
  // The kind is only looked at here, not read, so the stream is untouched for other handlers when
  // this returns false.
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
  // Either flag alone is enough to refuse; both are set below before anything is sent.
  if (connection->mIsReadyForReplication || avatar->mHasLoadedSector)
  {
    // The welcome goes once per load: a second one would create every object again.
    ZFRefuseMessage(connection, u"PKT_TYPE_SECTOR_WAS_LOADED repeated");
    return true;
  }

  ZFPrintf(gTextWriter, u"Client has loaded the sector we can send him stuff");
  // Set before the avatar's flag is replicated, so that this connection counts as ready and
  // receives it too.
  connection->mIsReadyForReplication = 1;
  avatar->mHasLoadedSector = 1;
  avatar->ReplicateMemberVar(ZUID(u"mHasLoadedSector", 1), true);

  // Creates go out before member values, because a value can only be applied to an object the
  // client already has.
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
      // Entities already destroyed are not created on the client; the list sent further down
      // covers destroyed level entities.
      if (entity && entity->mShouldReplicate && !entity->IsAnyFlags(EOF_IsDestroyed))
        entity->SendCreate(connection);
    }
  }

  // False limits the push to members that differ from the template, which the client has from
  // loading the same level.
  SendMemberVarsToConnection(connection, false);
  gZarnith->SendDestroyedEntityChannels(connection);
  // Fired after the whole welcome has been queued, so that what the scripts change comes on top of
  // the state just sent.
  if (const ZUArray<ZOStrudelPiece*>* scripts = ZFGetLastSectorScripts())
    ZFFireGameTriggers(*scripts, ZOSTRemotePlayerJoined::sClass, this, this);
  return true;
}

namespace
{
// Whether the level's entity stays out of the hand-over's full member push: these classes, and
// only they (not their subclasses), keep what each machine already holds.
bool IsSkippedWithAllMembers(const ZEEntity* inEntity)
{
  static const ZChar* const kSkipped[] = {u"SkirmishRandomInventoryObjectDepot", u"SkirmishPlannedInventoryObjectDepot"};
  if (inEntity->mClass == ZEDestructibleRigidMeshEntity::sClass || inEntity->mClass == SkirmishTurret::sClass)
    return true;
  for (const ZChar* name : kSkipped)
  {
    ZOClass* skipped = ZFFindGameClass(name);
    if (skipped && inEntity->mClass == skipped)
      return true;
  }
  return false;
}

// One entity's kind-10 messages for one channel: records are added while they fit in
// kMemberMessageCapacity; a full message is sent and the next one begun in the same form.
class MemberMessageWriter
{
public:
  // Writes the first header at once, so Add can be called straight away. The channel is borrowed
  // and must outlive the writer.
  explicit MemberMessageWriter(NetChannel* inChannel) : mChannel(inChannel), mStream(kMemberMessageCapacity)
  {
    Begin();
  }

  // False when the record alone is larger than a whole message (it is left out).
  bool Add(const uint8* inRecord, uint32 inSize)
  {
    // A message holds 1024 bytes with 5 for the header, so a record of 1019 bytes just fits and
    // one of 1020 is refused.
    if (inSize > kMemberMessageCapacity - kHeaderSize)
      return false;
    // After the header and a 600-byte record the position is 605. Another 500 would reach 1105, so
    // the first message is sent and the new one ends at 505.
    if (mStream.GetHeadPos() + inSize > kMemberMessageCapacity)
    {
      Flush();
      Begin();
    }
    mStream.SerializeBytes(const_cast<uint8*>(inRecord), inSize);
    ++mCount;
    return true;
  }

  // Sends what has been collected. It must be called once more after the last Add, since the
  // destructor does not send; with no records nothing goes out.
  void Flush()
  {
    if (mCount == 0 || !mChannel)
      return;
    const uint32 end = mStream.GetHeadPos();
    // The count is known only now, so it is written over the placeholder after the kind byte. The
    // position is then put back to the end.
    mStream.SetHeadPos(1);
    mStream.Serialize32Bits(mCount);
    mStream.SetHeadPos(end);
    mChannel->SendPacket(mStream.GetData(), static_cast<uint16>(end), true);
    mCount = 0;
  }

private:
  // One byte for the message kind and four for the record count.
  static constexpr uint32 kHeaderSize = 5;

  void Begin()
  {
    mStream.SetHeadPos(0);
    uint8 kind = PKT_TYPE_OBJECT_MEMBERS;
    // A placeholder that keeps the four bytes free until Flush fills in the real count.
    uint32 count = 0;
    mStream.SerializeByte(kind).Serialize32Bits(count);
    mCount = 0;
  }

  NetChannel* mChannel;
  ZUPacketOutputStream mStream;
  uint32 mCount = 0;
};
}  // namespace

// Brings one client's level entities up to date. For each entity the wanted members are written
// into one buffer with the end of each record noted, and then cut into messages. inAllMembers
// sends members even when they equal the template, but leaves out the classes named above.
void SkirmishGameLogic::SendMemberVarsToConnection(ZUNetConnection* inConnection, bool inAllMembers)
{
  // The level's own entities (the loaded sector after the transient one); what spawned since
  // (ships, shots) lives in the spawn sector and arrived whole with its creation.
  ZOSector* sector = gUniverse && gUniverse->mSectors.GetLength() > 1 ? gUniverse->mSectors[1] : nullptr;
  if (!sector || !inConnection)
    return;
  static const ZUID sIsLocked(u"mIsLocked", 1);
  for (ZEEntity* entity : sector->mEntities)
  {
    if (!entity || !entity->mShouldReplicate || entity->IsAnyFlags(EOF_IsDestroyed))
      continue;
    if (inAllMembers && IsSkippedWithAllMembers(entity))
      continue;
    ZOObject* entityTemplate = entity->mTemplate;
    ZOObject* base = entity;
    const bool isCaptureVolume = ZECaptureVolume::sClass && entity->IsOfClass(ZECaptureVolume::sClass);
    // Each taken member's record (reference and body), in order, before any message is built.
    ZUPacketOutputStream records(kMemberMessageCapacity);
    // Each entry is the position after one record: 12, 20, 45 stand for records of 12, 8 and 25
    // bytes.
    ZUArray<uint32> ends;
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
        // A volume's lock state is sent even when it equals the template's value.
        const bool always = isCaptureVolume && member.mID == sIsLocked;
        // Without a template there is nothing to compare with, so each replicable member is sent.
        if (!inAllMembers && !always && entityTemplate && member.IsValueEqual(base, entityTemplate))
          continue;
        records.WriteMemberVar(record, &member, base);
        ends.Append(records.GetHeadPos());
      }
    }
    if (ends.IsEmpty())
      continue;
    ZFPrintf(gTextWriter, u"Sending %d MemberVars for %ls", static_cast<int32>(ends.GetLength()),
             entity->GetFullPath().GetCString());
    NetChannel* channel = entity->GetChannelForConnection(inConnection);
    if (!channel)
    {
      ZFPrintf(gTextWriter, u"SendMemberVarsToConnection: %ls has no channel",
               entity->GetName().GetCString());
      continue;
    }
    MemberMessageWriter writer(channel);
    uint32 begin = 0;
    for (uint32 end : ends)
    {
      // The pointer is taken after all records are written, and a record too large for a message
      // is logged and skipped without stopping the ones after it.
      if (!writer.Add(records.GetData() + begin, end - begin))
        ZFPrintf(gTextWriter, u"SendMemberVarsToConnection: a member of %ls does not fit in a message",
                 entity->GetName().GetCString());
      begin = end;
    }
    writer.Flush();
  }
}

// Fills outList with up to inCount living main entities, nearest first, and returns whether there
// is any. A faction of -1 accepts all sides. The distances array runs in step with outList, so
// every insertion and removal is made in both.
bool SkirmishGameLogic::FindNearestShips(bool inSkipCloaked, const ZCVector3& inCentre, float inRadius,
                                         int32 inFaction, int32 inCount, ZUArray<ZEEntity*>& outList)
{
  outList.Clear();
  if (!gUniverse || inCount <= 0)
    return false;
  // Squaring a radius this large would overflow to infinity, so the distance test is left out
  // instead.
  const bool unlimited = inRadius >= 3.4028235e38f;
  const float radiusSquared = inRadius * inRadius;
  ZUArray<float> distances;
  for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = gUniverse->mAvatars[i];
    if (!avatar || (inFaction != -1 && avatar->mFaction != inFaction))
      continue;
    ZEEntity* entity = avatar->mMainEntity;
    // Written as not greater than 0, so a NaN health also counts as dead. The list test keeps an
    // entity shared by two avatars from appearing twice.
    if (!entity || !(entity->mHealth > 0.0f) || outList.Contains(entity))
      continue;
    // Pods and cloaking are questions for ships only; a main entity of another class goes on to
    // the distance test.
    if (SkirmishShip::sClass && entity->IsOfClass(SkirmishShip::sClass))
    {
      if (EscapePod::sClass && entity->IsOfClass(EscapePod::sClass))
        continue;
      if (inSkipCloaked && static_cast<SkirmishShip*>(entity)->mIsCloaked)
        continue;
    }
    const ZCVector3 offset = entity->mLocation - inCentre;
    const float distanceSquared = offset.mX * offset.mX + offset.mY * offset.mY + offset.mZ * offset.mZ;
    // Compared as squares to save the root: a radius of 100 takes a ship at 99 (9801 below 10000)
    // but not one at exactly 100.
    if (!unlimited && !(distanceSquared < radiusSquared))
      continue;
    // Insertion after every equal one keeps the avatars' order among equal distances.
    int32 at = distances.GetLength();
    // With 100 and 400 kept, a new 225 moves ahead of 400 to index 1. If inCount is 2, the 400 is
    // then dropped from the end.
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

// Shows the pickup hint to a local human pilot who has not had it yet; bots and pickups without
// such a pilot are ignored.
void SkirmishGameLogic::HandleScorePickup(ZEEntity* inPickup)
{
  SkirmishLocalHumanBrain* brain = inPickup ? ZFGetSkirmishLocalHumanBrain(inPickup->mAvatar) : nullptr;
  if (!brain || brain->mPermaStats.mHasEverPickedUpAScorePickup)
    return;
  // The mark is set only when the hint was really shown, so a refused hint gets another chance at
  // the next pickup.
  if (brain->ShowHint(gIniCache.GetLocalizedString(u"ScorePickupHint")))
    brain->mPermaStats.mHasEverPickedUpAScorePickup = 1;
}
