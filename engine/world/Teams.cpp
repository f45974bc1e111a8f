#include "engine/world/Teams.h"

ZR_DEFINE_CLASS(ZOTeam, ZOTEAM_MEMBERS)
ZR_DEFINE_CLASS(ZOScoreboardEntry, ZOSCOREBOARDENTRY_MEMBERS)

ZOTeam::ZOTeam() : mFaction(0), mIsScoreSumOfPlayers(0), mScore(0.0f), mColor(0, 0, 0, 0)
{
}
ZOTeam::~ZOTeam()
{
}
ZOScoreboardEntry::~ZOScoreboardEntry()
{
}

float ZOTeam::GetScore()
{
  return mScore;
}
void ZOTeam::AddScore(float)
{
}
void ZOTeam::AddMember(ZOAvatar*)
{
}
void ZOTeam::RemoveMember(ZOAvatar*)
{
}
void ZOTeam::SortMembers()
{
}
int32 ZOTeam::CountHumanMembers()
{
  return 0;
}
int ZOTeam::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  return ZONetworkObject::GetMemberVarAsString(inPath, outValue);
}
void ZOTeam::OnCreateReplicated()
{
}
