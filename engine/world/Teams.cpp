/*
 * Keeps the membership, order and score of teams and answers the interface's questions about them
 * by text path. A change of members edits mMembers, tells the running game logic and then sorts
 * again; a change of score goes from AddScore to replication on the host and on to the logic.
 * These changes assert authority. The logic is reached through RunningGameLogic, and without one
 * the notices, the sorting and AddScore do nothing.
 */
#include "engine/world/Teams.h"

#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"

ZREFL_DEFINE_CLASS(ZOTeam, ZOTEAM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOScoreboardEntry, ZOSCOREBOARDENTRY_MEMBERS)

namespace
{
ZOGameLogic* RunningGameLogic()
{
  // The logic arrives as a plain object, so its class is checked before the static cast.
  ZOObject* gameLogic = ZFGetGameLogic();
  if (!gameLogic || !gameLogic->IsOfClass(ZOGameLogic::sClass))
    return nullptr;
  return static_cast<ZOGameLogic*>(gameLogic);
}

void TellTeamsChanged()
{
  if (ZOGameLogic* logic = RunningGameLogic())
    logic->OnTeamsChanged();
}
}  // namespace

ZOTeam::ZOTeam() : mFaction(0), mIsScoreSumOfPlayers(0), mScore(0.0f), mColor(0, 0, 0, 0)
{
  // A replicated team owns a channel, and a client creates it from this default: the avatars'
  // mTeam references name that channel.
  mShouldCreateNetChannel = 1;
}

ZOTeam::~ZOTeam() = default;

ZOScoreboardEntry::~ZOScoreboardEntry() = default;

float ZOTeam::GetScore()
{
  if (mIsScoreSumOfPlayers)
  {
    // Each read rebuilds the sum and overwrites mScore: members with 3 and 5 give 8, whatever was
    // stored before.
    mScore = 0.0f;
    for (int32 i = 0; i < mMembers.GetLength(); ++i)
      if (mMembers[i])
        mScore += static_cast<float>(mMembers[i]->mScore);
  }
  return mScore;
}

void ZOTeam::AddScore(float inAmount)
{
  // The stage is tested before authority is asserted, so a call outside the running game returns
  // quietly on a client too.
  ZOGameLogic* logic = RunningGameLogic();
  if (!logic || logic->mGameStage != 1 || logic->mIsInEndingSequence)
    return;
  ZFAssertAuthority();
  mScore += inAmount;
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mScore", 1), true);
  logic->OnTeamScoreChanged(this);
}

void ZOTeam::AddMember(ZOAvatar* inAvatar)
{
  ZFAssertAuthority();
  if (!inAvatar)
    return;
  // Removing before appending keeps the avatar from being listed twice: adding A to its own team
  // [A, B, C] gives [B, C, A].
  if (ZOTeam* oldTeam = inAvatar->mTeam)
  {
    oldTeam->mMembers.Remove(inAvatar);
    oldTeam->SortMembers();
  }
  mMembers.Append(inAvatar);
  inAvatar->SetTeam(this);
  TellTeamsChanged();
  SortMembers();
}

void ZOTeam::RemoveMember(ZOAvatar* inAvatar)
{
  ZFAssertAuthority();
  if (!inAvatar)
    return;
  // An avatar of another team stays listed there, but the logic is still told and that team is
  // sorted.
  if (inAvatar->mTeam == this)
    mMembers.Remove(inAvatar);
  TellTeamsChanged();
  if (inAvatar->mTeam)
    inAvatar->mTeam->SortMembers();
}

void ZOTeam::SortMembers()
{
  ZOGameLogic* logic = RunningGameLogic();
  if (!logic || logic->mGameStage != 0 || mMembers.GetLength() == 0)
    return;
  // Each human found after a bot swaps with the first bot not yet passed over; the walk goes on
  // from that bot's place.
  int32 firstBot = -1;
  // With [b1, b2, h1, h2] the first swap gives [h1, b2, b1, h2] and the walk resumes after place
  // 0; the second gives [h1, h2, b1, b2]. Null entries count as bots.
  for (int32 i = 0; i < mMembers.GetLength(); ++i)
  {
    ZOAvatar* member = mMembers[i];
    const bool isHuman = member && member->mIsHumanControlled;
    if (!isHuman)
    {
      if (firstBot == -1)
        firstBot = i;
      continue;
    }
    if (firstBot != -1)
    {
      mMembers[i] = mMembers[firstBot];
      mMembers[firstBot] = member;
      i = firstBot;
      firstBot = -1;
    }
  }
}

int32 ZOTeam::CountHumanMembers()
{
  int32 count = 0;
  for (int32 i = 0; i < mMembers.GetLength(); ++i)
    if (mMembers[i] && mMembers[i]->mIsHumanControlled)
      ++count;
  return count;
}

int ZOTeam::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  if (ZONetworkObject::GetMemberVarAsString(inPath, outValue))
    return 1;
  const ZUString path(inPath);
  if (path == u"TeamScore")
  {
    outValue = ZUString::Format(u"%f", static_cast<double>(GetScore()));
    return 1;
  }
  const int32 dot = path.Find(u".");
  // A member path needs a leading digit and a dot after it: "2.mScore" asks member 2 for "mScore".
  if (dot <= 0 || inPath[0] < u'0' || inPath[0] > u'9')
    return 0;
  ZUString indexText;
  path.GetSubString(indexText, 0, dot);
  const int32 index = indexText.ToInt();
  ZOAvatar* member = index >= 0 && index < mMembers.GetLength() ? mMembers[index] : nullptr;
  ZUString answer;
  // A member that takes no player slot, or does not know the path, also reads as vacant, and the
  // call still reports success.
  if (member && member->mDoesConsumePlayerSlot && member->GetMemberVarAsString(inPath + dot + 1, answer))
  {
    // The text goes into the HUD's mark-up: '<' and '{' would open tags there.
    answer.ReplaceChar(u'<', u'\u2264');
    answer.ReplaceChar(u'{', u'\u2193');
    outValue = answer;
  }
  else
  {
    outValue = gIniCache.GetLocalizedString(u"Vacant");
  }
  return 1;
}

void ZOTeam::OnCreateReplicated()
{
  if (mFaction == 1)
    gNamedObjectRegistry.Register(u"Arvs", this);
  else if (mFaction == 2)
    gNamedObjectRegistry.Register(u"Kets", this);
  if (ZOGameLogic* logic = RunningGameLogic())
    logic->AdoptReplicatedTeam(this);
}
