// Teams and scoreboard rows. A team groups player records under a name, a colour, a faction
// number (1 for the first team, 2 for the second, ...) and a score. Teams are made by the game
// logic's CreateTeams inside the game logic, replicated to clients and changed only by the
// authority. An avatar's mTeam names the team whose mMembers holds it; AddMember keeps both
// sides in step through the avatar's own setter.
//
// Scoreboard rows are kept by the universe (mScoreboardEntries) for interface data that
// addresses them by path; the game module's scoreboard screen fills and empties the list.
//
// mMembers holds ZOAvatar records, typed as plain objects here so that this header does not need
// the avatar's.
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOAvatar;

// mScore is replicated by the authority (AddScore). mFaction, the name, how the score is counted
// and the colour travel with the creation: a client reads its avatars' factions from their
// teams, and its scoreboard and markers show the teams as the host names, scores and colours them.
#define ZOTEAM_MEMBERS(X)                                         \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x10)               \
  X(Member, ZPBool, mIsScoreSumOfPlayers, ZREFL_PRIM(Bool), 0x10) \
  X(Member, ZPFloat, mScore, ZREFL_PRIM(Float), 0x10)             \
  X(Member, ZUString, mTeamName, ZREFL_PRIM(String), 0x10)        \
  X(Member, ZCByteColor, mColor, ZREFL_RECORD(ZCByteColor), 0x10) \
  X(Member, ZUArray<ZOAvatar*>, mMembers, ZREFL_CLASS(ZOObject), 0x0)

class ZOTeam : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTEAM_MEMBERS)

  ZOTeam();
  ~ZOTeam() override;

  // With mIsScoreSumOfPlayers, mScore is first recomputed as the sum of the members' scores.
  float GetScore();
  // Authority only; ignored unless the game runs (stage 1) outside its ending sequence.
  void AddScore(float inAmount);
  // Authority only. Moves the avatar here from its old team (to the end when already here).
  void AddMember(ZOAvatar* inAvatar);
  // Authority only. The avatar's mTeam is left as it is.
  void RemoveMember(ZOAvatar* inAvatar);
  // Humans before bots (humans keep their order), only before the start.
  void SortMembers();
  int32 CountHumanMembers();

  // "TeamScore", and "<n>.<member path>" of member n: "Vacant" when there is no such player.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;
  // Registers the first two factions' teams as "Arvs" and "Kets"; a client's game logic, when
  // it is already there, takes the team into its list.
  void OnCreateReplicated() override;

  ZREFL_REFLECTED_CLASS(ZOTeam)
};

#define ZOSCOREBOARDENTRY_MEMBERS(X)                        \
  X(Member, ZPInt, mRankNum, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZUString, mPlayerName, ZREFL_PRIM(String), 0x0)    \
  X(Member, ZUString, mPlayerScore, ZREFL_PRIM(String), 0x0)   \
  X(Member, uint32, mPlayerUIDHighPart, ZREFL_PRIM(UInt), 0x0) \
  X(Member, uint32, mPlayerUIDLowPart, ZREFL_PRIM(UInt), 0x0)

class ZOScoreboardEntry : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSCOREBOARDENTRY_MEMBERS)

  ZOScoreboardEntry() : mRankNum(0), mPlayerUIDHighPart(0), mPlayerUIDLowPart(0) {}
  ~ZOScoreboardEntry() override;

  ZREFL_REFLECTED_CLASS(ZOScoreboardEntry)
};
