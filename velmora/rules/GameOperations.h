// The game's script operations on the game as a whole: the game options, bots (spawned, added,
// removed, killed, prioritised, toughened), teams and assault roles, and the selections of
// vector-graphics menus. Pins are read and written by name; a designer error shows its text and
// then stops the program with it.
#pragma once

#include "engine/script/Strudel.h"

class ZOAvatar;
class SkirmishAIMasterBrain;

// Puts the game options back to their defaults and copies each into the running mode that uses it.
#define ZOSORESETGAMESETTINGS_MEMBERS(X)
class ZOSOResetGameSettings : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOResetGameSettings)
};

// One bot now (authority), on team mFaction when there is one, at "SpawnLocation" when an entity
// is linked; the avatar goes to "SpawnedBot". mPowerupLevel is data only.
#define ZOSOSKIRMISHSPAWNBOTPLAYER_MEMBERS(X) \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZPInt, mPowerupLevel, ZREFL_PRIM(Int), 0x0) 
class ZOSOSkirmishSpawnBotPlayer : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSPAWNBOTPLAYER_MEMBERS)
  ZOSOSkirmishSpawnBotPlayer() : mFaction(0), mPowerupLevel(0) {}
  void GetDisplayName(ZUString& outName) const override { outName = u"Spawn Bot Player"; }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSpawnBotPlayer)
};

// Every registered bot's ship takes its health plus 1, the last registered bot first.
#define ZOSOSKIRMISHKILLALLBOTS_MEMBERS(X)
class ZOSOSkirmishKillAllBots : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishKillAllBots)
};

// Authority: one bot without team when the mode takes another, then the teams rebalance.
#define ZOSOADDBOT_MEMBERS(X)
class ZOSOAddBot : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOAddBot)
};

// Authority: the last registered bot, or the one before it when its team is clearly bigger; one
// bot always stays in co-operative mode.
#define ZOSOREMOVEBOT_MEMBERS(X)
class ZOSORemoveBot : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSORemoveBot)
};

// An assault game's time until the sides switch, from "Value".
#define ZOSOUPDATEAUTOSWITCHSIDESVALUE_MEMBERS(X)
class ZOSOUpdateAutoSwitchSidesValue : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUpdateAutoSwitchSidesValue)
};

// Authority: how a faction's bots share out between attacking, defending and wandering.
#define ZOSOSKIRMISHAIPRIORITIES_MEMBERS(X) \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZPFloat, mAttackPercent, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mDefendPercent, ZREFL_PRIM(Float), 0x0)  \
  X(Member, ZPFloat, mWanderPercent, ZREFL_PRIM(Float), 0x0) 
class ZOSOSkirmishAIPriorities : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHAIPRIORITIES_MEMBERS)
  ZOSOSkirmishAIPriorities() : mFaction(0), mAttackPercent(0), mDefendPercent(0), mWanderPercent(0) {}
  void GetDisplayName(ZUString& outName) const override { outName = u"Set Bot Priorities"; }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishAIPriorities)
};

// A node that carries only its name: firing it stops the program.
#define ZOSOSKIRMISHAIATTACK_MEMBERS(X)
class ZOSOSkirmishAIAttack : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = u"Attack Targets"; }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishAIAttack)
};

// A node that carries only its name: firing it stops the program.
#define ZOSOSKIRMISHAIDEFEND_MEMBERS(X)
class ZOSOSkirmishAIDefend : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = u"Defend Targets"; }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishAIDefend)
};

// A survival game's cap on live bots, from "mMaxAI".
#define ZOSOSETMAXNUMBEROFSURVIVALAI_MEMBERS(X)
class ZOSOSetMaxNumberOfSurvivalAI : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetMaxNumberOfSurvivalAI)
};

// The whole average of the powerups held by the members of the team of "mFaction".
#define ZOSOGETAVERAGENUMBEROFTEAMPICKUPS_MEMBERS(X)
class ZOSOGetAverageNumberOfTeamPickups : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetAverageNumberOfTeamPickups)
};

// The assault game's attacking faction to "mFaction"; any other mode is a designer error.
#define ZOSOGETATTACKINGFACTION_MEMBERS(X)
class ZOSOGetAttackingFaction : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetAttackingFaction)
};

// The assault game's defending faction to "mFaction"; any other mode is a designer error.
#define ZOSOGETDEFENDINGFACTION_MEMBERS(X)
class ZOSOGetDefendingFaction : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetDefendingFaction)
};

// Moves the "Avatar" to the other team on the host, or asks for the local player's switch.
#define ZOSOSWITCHTEAM_MEMBERS(X)
class ZOSOSwitchTeam : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSwitchTeam)
};

// The team member a vector-graphics menu selected ("gSelectedFaction", "gSelectedPlayerIndex").
#define ZOSOGETUISELECTEDAVATAR_MEMBERS(X)
class ZOSOGetUISelectedAvatar : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetUISelectedAvatar)
};

// Shows the profile of the leaderboard row "gSelectedLeaderboardIndex".
#define ZOSOOPENSELECTEDLEADERBOARDPROFILE_MEMBERS(X)
class ZOSOOpenSelectedLeaderboardProfile : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOOpenSelectedLeaderboardProfile)
};

// The survival modifiers of every ship of "Targets" := the multiplier pins.
#define ZOSOINCREMENTBOTDIFFICULTYMODIFIERS_MEMBERS(X)
class ZOSOIncrementBotDifficultyModifiers : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIncrementBotDifficultyModifiers)
};

// A designer error: the text in a message box, then the fatal-error routine with it.
void ZFScriptDesignerError(const ZChar* inText);
// A vector-graphics variable along the running script's environments (the global one when no
// script runs) as an integer: whole numbers as they are, fractions truncated, texts as decimal
// numbers, anything else (or nothing) 0.
int32 ZFReadVGVariableAsInt(const ZChar* inName);
