// The game's script operations on the game as a whole (see the header).
#include "velmora/rules/GameOperations.h"

#include <cmath>

#include "engine/core/Zarnith.h"
#include "engine/net/NetRole.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/script/StrudelPins.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/ui/VectorGraphicsScript.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/SkirmishShip.h"

using namespace ZStrudelPins;

// Runs the script operations that act on the whole match: resetting options, adding and removing
// bots, reading or switching teams, and fetching menu selections. Each DoTheStrudel looks up the
// current game logic or its master brain, checks the machine's role or the game mode where the
// operation needs it, then changes that state or writes a result to an output pin. Inputs come
// from the operation's own members, its linked pins or variables of the menu's script interpreter.
// Results meant for other machines are replicated by the host, and operations that find nothing to
// act on mostly return quietly.
ZREFL_DEFINE_CLASS(ZOSOResetGameSettings, ZOSORESETGAMESETTINGS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishSpawnBotPlayer, ZOSOSKIRMISHSPAWNBOTPLAYER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishKillAllBots, ZOSOSKIRMISHKILLALLBOTS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOAddBot, ZOSOADDBOT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSORemoveBot, ZOSOREMOVEBOT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOUpdateAutoSwitchSidesValue, ZOSOUPDATEAUTOSWITCHSIDESVALUE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishAIPriorities, ZOSOSKIRMISHAIPRIORITIES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishAIAttack, ZOSOSKIRMISHAIATTACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishAIDefend, ZOSOSKIRMISHAIDEFEND_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetMaxNumberOfSurvivalAI, ZOSOSETMAXNUMBEROFSURVIVALAI_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetAverageNumberOfTeamPickups, ZOSOGETAVERAGENUMBEROFTEAMPICKUPS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetAttackingFaction, ZOSOGETATTACKINGFACTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetDefendingFaction, ZOSOGETDEFENDINGFACTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSwitchTeam, ZOSOSWITCHTEAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetUISelectedAvatar, ZOSOGETUISELECTEDAVATAR_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOOpenSelectedLeaderboardProfile, ZOSOOPENSELECTEDLEADERBOARDPROFILE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIncrementBotDifficultyModifiers, ZOSOINCREMENTBOTDIFFICULTYMODIFIERS_MEMBERS)

namespace
{
// Accepts null for both arguments and answers false, so callers can test a looked-up object and go
// straight to the static_cast when this is true.
bool IsA(ZOObject* inObject, ZOClass* inClass)
{
  return inObject && inClass && inObject->IsOfClass(inClass);
}

ZOGameLogic* CurrentLogic()
{
  return ZFGetCurrentGameLogic();
}

// Null when the current logic is not a skirmish one as well as when it has no master brain, so
// callers need a single check.
SkirmishAIMasterBrain* MasterBrain()
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  return logic ? logic->mMasterBrain : nullptr;
}

// An option back to its default; the entry of inList it names then, or null when the index lies
// outside the list (the logic's value stays).
template <class T>
const T* ResetOption(ZUGameOptionSetting& ioOption, const ZUArray<T>& inList)
{
  // The index is reset even if the list has no such entry. The returned pointer reaches into
  // inList, so it must be used before that list changes.
  ioOption.mIndex = ioOption.mDefault;
  return ioOption.mIndex >= 0 && ioOption.mIndex < inList.GetLength() ? &inList[ioOption.mIndex] : nullptr;
}

// Callers assign the member first and then call this. Away from the host the assignment stands but
// nothing is sent.
void Replicate(ZOGameLogic* inLogic, const ZChar* inMember)
{
  if (ZFIsHost())
    inLogic->ReplicateMemberVar(ZUID(inMember, 1), true);
}

// Counts slots, including any that hold null, and treats a missing team as empty.
int32 MemberCount(ZOTeam* inTeam)
{
  return inTeam ? inTeam->mMembers.GetLength() : 0;
}
} // namespace

// The text is passed as an argument rather than as the format, so a percent sign in it is printed
// as it is. Callers still skip or return on their own after this call.
void ZFScriptDesignerError(const ZChar* inText)
{
  ZFShowMessage(u"%ls", inText);
  ZFFatalError(u"%ls", inText);
}

// Reads a menu variable as an integer, from the current environment or, when there is none but
// stack frames exist, from the global one. A missing interpreter, environment or name and a type
// without a conversion give 0, so callers cannot tell an absent variable from a real 0.
int32 ZFReadVGVariableAsInt(const ZChar* inName)
{
  if (!gVGInterpreter || !inName)
    return 0;
  ZUVGEnvironment* environment = gVGInterpreter->GetCurrentEnvironment();
  if (!environment && !gVGInterpreter->mStackFrames.IsEmpty())
    environment = gVGInterpreter->GetGlobalEnvironment();
  if (!environment)
    return 0;
  // Looking a name up never adds it to the name table.
  const ZUID id(inName, 0);
  if (id == ZUID())
    return 0;
  const ZUVGValue value = environment->LookUp(id);
  switch (value.mType)
  {
  case EVGDT_Integer:
    return value.GetInt();
  case EVGDT_Float:
  {
    const float number = value.GetFloat();
    // Converting a float outside the int32 range is undefined, so such values give 0. 2147483520
    // is the largest float below 2 to the power 31. Numbers that pass lose their fraction toward
    // zero: -2.7 becomes -2.
    if (!std::isfinite(number) || std::fabs(number) >= 2147483520.0f)
      return 0;
    return static_cast<int32>(number);
  }
  case EVGDT_String:
  {
    // A decimal number at the start of the text (after blanks, with a sign); 0 when none.
    const ZChar* text = value.mText.GetCString();
    if (!text)
      return 0;
    while (*text == u' ' || *text == u'\t')
      ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+')
      negative = *text++ == u'-';
    int64 number = 0;
    while (*text >= u'0' && *text <= u'9')
    {
      number = number * 10 + (*text++ - u'0');
      // Capping inside the loop keeps the next multiplication by ten far within int64, however
      // many digits follow. The cap is one above the largest int32 so that the smallest one,
      // -2147483648, can still be reached.
      if (number > 2147483648LL)
        number = 2147483648LL;
    }
    number = negative ? -number : number;
    // Only a positive number can still be one too large here. "3000000000" ends as 2147483647,
    // "-3000000000" as -2147483648, and " -12abc" as -12, because reading stops at the first
    // character that is no digit.
    if (number > 2147483647LL)
      number = 2147483647LL;
    return static_cast<int32>(number);
  }
  default:
    return 0;
  }
}

// ---- Game options ----

void ZOSOResetGameSettings::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // The position in mGameOptions decides what an option means, so the order of that array must
  // match the branches below. An option whose mode is not being played keeps its current index.
  ZOGameLogic* logic = CurrentLogic();
  if (!logic || !gUniverse)
    return;
  ZUArray<ZUGameOptionSetting>& options = gUniverse->mGameOptions;
  const bool assault = IsA(logic, SkirmishAssaultGameLogic::sClass);
  for (int32 i = 0; i < options.GetLength(); ++i)
  {
    ZUGameOptionSetting& option = options[i];
    // Positions 0 and 3 both set mGameDuration. The assault test makes them exclude each other, so
    // one cannot overwrite the other.
    if (i == 0 && !assault)
    {
      if (const float* duration = ResetOption(option, logic->mValidGameDurations))
      {
        logic->mGameDuration = *duration;
        Replicate(logic, u"mGameDuration");
      }
    }
    else if (i == 1 && IsA(logic, SkirmishDeathMatchGameLogic::sClass))
    {
      if (const int32* kills = ResetOption(option, logic->mGoalKills))
      {
        logic->mMaxTeamScore = *kills;
        Replicate(logic, u"mMaxTeamScore");
      }
    }
    else if (i == 2)
    {
      // Difficulty has no list of values: the index itself is the setting, and the random depot
      // uses it to pick a bot's approved powerups.
      option.mIndex = option.mDefault;
      logic->mBotDifficulty = option.mIndex;
      Replicate(logic, u"mBotDifficulty");
    }
    else if (i == 3 && assault)
    {
      if (const float* start = ResetOption(option, logic->mAssaultStartTimes))
      {
        logic->mGameDuration = *start;
        Replicate(logic, u"mGameDuration");
      }
    }
    else if (i == 4 && assault)
    {
      if (const float* bonus = ResetOption(option, logic->mAssaultBonusTimes))
      {
        logic->mGameDurationIncreaseValue = *bonus;
        Replicate(logic, u"mGameDurationIncreaseValue");
      }
    }
    else if (i == 5 && IsA(logic, SkirmishCapturePointGameLogic::sClass))
    {
      if (const float* suddenDeath = ResetOption(option, logic->mSuddenDeathTimes))
      {
        logic->mSuddenDeathIncreaseValue = *suddenDeath;
        Replicate(logic, u"mSuddenDeathIncreaseValue");
      }
    }
  }
  // Comes after the loop so that the warning is worked out from the options as they stand after
  // the reset.
  gUniverse->UpdateNoLeaderboardWarning();
}

// ---- Bots ----

void ZOSOSkirmishSpawnBotPlayer::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZFIsClient())
    return;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!logic)
    return;
  if (!logic->CanAddBot())
  {
    ZFPrintf(gTextWriter, u"Failed to spawn AI avatar: maximum bot count reached");
    return;
  }
  // Factions count from 1 and the team array from 0. With two teams, faction 2 gives mTeams[1],
  // while 0 or 3 gives null and leaves the team open to SpawnAvatar.
  ZOTeam* team = mFaction >= 1 && mFaction <= logic->mTeams.GetLength() ? logic->mTeams[mFaction - 1] : nullptr;
  ZOAvatar* aiAvatar = logic->SpawnAvatar(true, true, team);
  ZFAssert(aiAvatar);
  if (!aiAvatar)
    return;
  if (logic->mMasterBrain)
    logic->mMasterBrain->RegisterBot(ZFGetSkirmishLocalAIBrain(aiAvatar));
  // With no entity on the pin, both pointers are null and the placement is left to the game logic.
  // Otherwise location and rotation are copied, so the pointers passed on refer to locals and not
  // to the entity.
  if (ZEEntity* place = ReadEntity(this, ioEnvironment, u"SpawnLocation"))
  {
    const ZCVector3 location = place->mLocation;
    const ZCEulerRot rotation = place->mRotation;
    logic->SpawnMainEntity(aiAvatar, &location, &rotation);
  }
  else
  {
    logic->SpawnMainEntity(aiAvatar, nullptr, nullptr);
  }
  WriteObject(this, ioEnvironment, u"SpawnedBot", aiAvatar);
}

void ZOSOSkirmishKillAllBots::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  SkirmishAIMasterBrain* master = MasterBrain();
  if (!master)
    return;
  master->KillAllBots();
}

void ZOSOAddBot::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!ZFIsAuthority() || !logic || !logic->CanAddBot())
    return;
  if (logic->mMasterBrain)
    logic->mMasterBrain->AddBot();
  // Balancing comes last, so it works on the teams as they are once the bot has been added.
  logic->BalanceTeams(1, 0);
}

void ZOSORemoveBot::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  SkirmishAIMasterBrain* master = logic ? logic->mMasterBrain : nullptr;
  if (!ZFIsAuthority() || !master)
    return;
  const int32 count = master->mAIBrains.GetLength();
  // Co-op keeps its last bot: with one left nothing is removed, while in other modes the count may
  // drop to 0.
  if (logic->mInCoopMode ? count <= 1 : count <= 0)
    return;
  SkirmishLocalAIBrain* candidate = master->mAIBrains[count - 1];
  // Only the last two bots in the list are compared. The last one goes unless its team is at least
  // two members smaller than the other's: 3 against 5 gives 4 < 5 and picks the previous bot, 4
  // against 5 gives 5 < 5 and keeps the last as the choice.
  if (count > 1)
  {
    SkirmishLocalAIBrain* previous = master->mAIBrains[count - 2];
    // A bot without team (or without avatar) counts as a team of none.
    const int32 candidateCount = candidate && candidate->mAvatar ? MemberCount(candidate->mAvatar->mTeam) : 0;
    const int32 previousCount = previous && previous->mAvatar ? MemberCount(previous->mAvatar->mTeam) : 0;
    if (candidateCount + 1 < previousCount)
      candidate = previous;
  }
  master->RemoveBot(candidate);
  logic->BalanceTeams(0, 0);
}

void ZOSOSkirmishAIPriorities::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Only the authority passes the three shares on, for the one faction set on the operation.
  if (!ZFIsAuthority())
    return;
  if (SkirmishAIMasterBrain* master = MasterBrain())
    master->SetBotStateForTeam(mFaction, mAttackPercent, mDefendPercent, mWanderPercent);
}

void ZOSOSkirmishAIAttack::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFAssert(0);
}

void ZOSOSkirmishAIDefend::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFAssert(0);
}

void ZOSOIncrementBotDifficultyModifiers::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                       ZUArray<int32>*)
{
  ZUArray<ZOObject*> targets;
  ReadObjects(this, ioEnvironment, u"Targets", targets);
  for (ZOObject* target : targets)
  {
    // A null entry fails this test as well and is reported the same way. The loop then goes on, so
    // one wrong link does not keep the other ships from their modifiers.
    if (!IsA(target, SkirmishShip::sClass))
    {
      ZFScriptDesignerError(
          u"Designer: you have an object hooked up to the IncrementBotDifficultyModifiers strudel operation that is "
          u"not a SkirmishShip!");
      continue;
    }
    SkirmishShip* ship = static_cast<SkirmishShip*>(target);
    // An unlinked pin keeps the ship's value.
    if (ZCEditNetworkVariableIO* pin = LinkedPin(this, u"HealthMultiplier"))
      pin->GetFloat(ioEnvironment, ship->mSurvivalHealthModifier);
    // Each pin is handled on its own and read straight into the ship's field, so a script may link
    // just the modifiers it wants to change.
    if (ZCEditNetworkVariableIO* pin = LinkedPin(this, u"SpeedMultiplier"))
      pin->GetFloat(ioEnvironment, ship->mSurvivalSpeedModifier);
    if (ZCEditNetworkVariableIO* pin = LinkedPin(this, u"DamageMultiplier"))
      pin->GetFloat(ioEnvironment, ship->mSurvivalDamageModifier);
    if (ZCEditNetworkVariableIO* pin = LinkedPin(this, u"RateOfFireMultiplier"))
      pin->GetFloat(ioEnvironment, ship->mSurvivalRateOfFireModifier);
    if (ZCEditNetworkVariableIO* pin = LinkedPin(this, u"IncreaseInWeaponPowerupCount"))
      pin->GetInt(ioEnvironment, ship->mSurvivalWeaponPowerupCount);
  }
}

// ---- Modes and teams ----

void ZOSOUpdateAutoSwitchSidesValue::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = CurrentLogic();
  // Does nothing outside assault mode or with the pin unlinked. The class test must precede the
  // cast, because mTimeUntilAutoSwitchSides belongs to the assault logic.
  ZCEditNetworkVariableIO* pin = LinkedPin(this, u"Value");
  if (pin && IsA(logic, SkirmishAssaultGameLogic::sClass))
    pin->GetFloat(ioEnvironment, static_cast<SkirmishAssaultGameLogic*>(logic)->mTimeUntilAutoSwitchSides);
}

void ZOSOSetMaxNumberOfSurvivalAI::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = CurrentLogic();
  // Follows the same pattern for survival mode: an unlinked pin or another mode leaves
  // mMaxNumberOfBots as it was.
  ZCEditNetworkVariableIO* pin = LinkedPin(this, u"mMaxAI");
  if (pin && IsA(logic, SkirmishSurvivalGameLogic::sClass))
    pin->GetInt(ioEnvironment, static_cast<SkirmishSurvivalGameLogic*>(logic)->mMaxNumberOfBots);
}

void ZOSOGetAverageNumberOfTeamPickups::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                     ZUArray<int32>*)
{
  ZOGameLogic* logic = CurrentLogic();
  ZCEditNetworkVariableIO* factionPin = LinkedPin(this, u"mFaction");
  // Without a logic, a linked faction pin or a matching team, the output is not written at all. A
  // team with no members does write 0.
  if (!logic || !factionPin)
    return;
  int32 faction = 0;
  factionPin->GetInt(ioEnvironment, faction);
  ZOTeam* team = logic->FindTeamByFaction(faction);
  if (!team)
    return;
  int64 sum = 0;
  int32 count = 0;
  for (ZOAvatar* member : team->mMembers)
  {
    if (!member)
      continue;
    // A member of another class adds nothing to the sum but still counts in the divisor, while
    // null slots are left out of both. Counts of 3, 4 and 4 give 11 / 3, cut to 3.
    if (IsA(member, SkirmishAvatar::sClass))
      sum += static_cast<SkirmishAvatar*>(member)->mPowerupCount;
    ++count;
  }
  WriteInt(this, ioEnvironment, u"mAveragePickupsNumber", count ? static_cast<int32>(sum / count) : 0);
}

void ZOSOGetAttackingFaction::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = CurrentLogic();
  // Unlike the quieter operations, a wrong mode here is reported to the designer, and the output
  // pin is not written.
  if (!IsA(logic, SkirmishAssaultGameLogic::sClass))
  {
    ZFScriptDesignerError(u"ZOSOGetAttackingFaction used when gamelogic wasn't a SkirmishAssaultGameLogic");
    return;
  }
  WriteInt(this, ioEnvironment, u"mFaction", static_cast<SkirmishAssaultGameLogic*>(logic)->mAttackingFaction);
}

void ZOSOGetDefendingFaction::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = CurrentLogic();
  // Handled like the attacking side: outside assault mode the error is shown and mFaction is left
  // unwritten.
  if (!IsA(logic, SkirmishAssaultGameLogic::sClass))
  {
    ZFScriptDesignerError(u"ZOSOGetDefendingFaction used when gamelogic wasn't a SkirmishAssaultGameLogic");
    return;
  }
  WriteInt(this, ioEnvironment, u"mFaction", static_cast<SkirmishAssaultGameLogic*>(logic)->mDefendingFaction);
}

void ZOSOSwitchTeam::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = CurrentLogic();
  if (!logic)
    return;
  // Two ways to switch. The host with a linked Avatar pin moves that avatar itself and always
  // returns inside this block. In other cases the first local player asks its own avatar logic to
  // switch.
  if (ZFIsHost() && LinkedPin(this, u"Avatar"))
  {
    ZOObject* object = ReadObject(this, ioEnvironment, u"Avatar");
    if (!IsA(object, ZOAvatar::sClass))
      return;
    ZOAvatar* avatar = static_cast<ZOAvatar*>(object);
    // Two teams are needed to have another one.
    if (!avatar->mTeam || logic->mTeams.GetLength() < 2)
      return;
    // Picks the second team for a member of faction 1 and the first team for anyone else. The
    // check below covers the case where that turns out to be the avatar's own team.
    ZOTeam* other = logic->mTeams[avatar->mTeam->mFaction == 1 ? 1 : 0];
    if (!other || other == avatar->mTeam)
      return;
    // The move may not go to a team that is already larger, nor to one with six members. 3 against
    // 3 is allowed, 3 against 4 is not, and a target team of 6 is refused whatever the other side
    // has.
    if (MemberCount(avatar->mTeam) >= MemberCount(other) && MemberCount(other) < 6)
      other->AddMember(avatar);
    return;
  }
  ZOAvatar* player = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
  if (!player || logic->mInCoopMode)
    return;
  // Cleared before SwitchTeams so that the flag is already off while the switch runs.
  if (IsA(player, SkirmishAvatar::sClass))
    static_cast<SkirmishAvatar*>(player)->mIsSafeToShowShipSelect = 0;
  if (player->mAvatarLogic)
    player->mAvatarLogic->SwitchTeams(0);
}

// ---- Menu selections ----

void ZOSOGetUISelectedAvatar::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The menu counts factions from 1. An absent variable reads as 0 and becomes -1, which fails the
  // range test below, so no faction chosen means no avatar.
  const int32 teamIndex = ZFReadVGVariableAsInt(u"gSelectedFaction") - 1;
  const int32 playerIndex = ZFReadVGVariableAsInt(u"gSelectedPlayerIndex");
  ZOGameLogic* logic = CurrentLogic();
  ZOAvatar* selected = nullptr;
  if (logic && (teamIndex == 0 || teamIndex == 1) && playerIndex >= 0 && teamIndex < logic->mTeams.GetLength())
  {
    ZOTeam* team = logic->mTeams[teamIndex];
    if (team && playerIndex < team->mMembers.GetLength())
      selected = team->mMembers[playerIndex];
  }
  // Written in every case, so an invalid selection replaces an earlier avatar on the pin with
  // null.
  WriteObject(this, ioEnvironment, u"Avatar", selected);
}

void ZOSOOpenSelectedLeaderboardProfile::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // An absent variable reads as row 0. The handler's class is tested before the cast, and without
  // a profile manager or a matching handler nothing opens.
  const int32 row = ZFReadVGVariableAsInt(u"gSelectedLeaderboardIndex");
  ZOObject* handler = gProfileManager ? gProfileManager->mLeaderboardMenuHandler : nullptr;
  if (IsA(handler, ZOLeaderboardMenuHandler::sClass))
    static_cast<ZOLeaderboardMenuHandler*>(handler)->ShowPlayerProfile(row);
}
