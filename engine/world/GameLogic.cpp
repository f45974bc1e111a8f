#include "engine/world/GameLogic.h"

#include "engine/ui/UIElements.h"
#include "engine/world/LocalBrain.h"

ZR_DEFINE_RECORD(ZCGameScoreboard, ZCGAMESCOREBOARD_MEMBERS)
ZR_DEFINE_CLASS(ZOGameLogic, ZOGAMELOGIC_MEMBERS)

ZOGameLogic::ZOGameLogic()
{
}
ZOGameLogic::~ZOGameLogic()
{
}

int ZOGameLogic::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  return ZONetworkObject::GetMemberVarAsString(inPath, outValue);
}
void ZOGameLogic::HandleClientReceivedReplication()
{
}
void ZOGameLogic::OnMemberVarReplicated(const ZUID& inMemberID)
{
  (void)inMemberID;
}
ZUString ZOGameLogic::GetGameModeName()
{
  return ZUString(u"Zarnith");
}
ZUString ZOGameLogic::GetGameModeInstructions()
{
  return ZUString(u"Zarnith Instructions");
}
ZOUIScreen* ZOGameLogic::GetPregameMenu()
{
  return nullptr;
}
void ZOGameLogic::PostSectorLoad()
{
}
void ZOGameLogic::Tick()
{
}
int32 ZOGameLogic::CreateTeams()
{
  return 0;
}
ZOTeam* ZOGameLogic::GetSmallestTeam()
{
  return nullptr;
}
void ZOGameLogic::UpdatePauseMenu()
{
}
void ZOGameLogic::StartGame()
{
}
void ZOGameLogic::HandleGameEnd(int32, ZUString, int32)
{
}
bool ZOGameLogic::HandleEndingSequenceFinished()
{
  return true;
}
ZOAvatar* ZOGameLogic::SpawnAvatar(bool, bool, ZOTeam*)
{
  return nullptr;
}
void ZOGameLogic::SpawnMainEntity(ZOAvatar*, const ZCVector3*, const ZCEulerRot*)
{
}
ZEEntity* ZOGameLogic::GetSpawnPoint(int32)
{
  return nullptr;
}
void ZOGameLogic::OnTeamScoreChanged(ZOTeam*)
{
}
void ZOGameLogic::OnAvatarScoreChanged(ZOAvatar*)
{
}
void ZOGameLogic::WriteScoreboards()
{
}
void ZOGameLogic::StopForceFeedback()
{
}
void ZOGameLogic::HandlePointCaptured(ZEEntity*)
{
  ZFAssert(!"HandlePointCaptured");
}
void ZOGameLogic::HandleScorePickup(ZEEntity*)
{
  ZFAssert(!"HandleScorePickup");
}
void ZOGameLogic::HandleShipDied(ZEEntity*)
{
  ZFAssert(!"HandleShipDied");
}
void ZOGameLogic::SetIsTimeRunning(bool)
{
}
void ZOGameLogic::ShowPregameMenu()
{
}
void ZOGameLogic::ShowGameEndedMenu()
{
}
void ZOGameLogic::FireStartupTriggers()
{
}
void ZOGameLogic::FireTriggersOfClass(ZOClass*)
{
}
ZOTeam* ZOGameLogic::FindTeamByFaction(int32)
{
  return nullptr;
}
ZOObject* ZOGameLogic::CreateAvatarLogic(ZOAvatar*)
{
  return nullptr;
}
ZOLocalBrain* ZOGameLogic::CreateBrain(ZOAvatar*, int32)
{
  return nullptr;
}
ZOLocalBrainProxy* ZOGameLogic::CreateBrainProxy(ZOAvatar*)
{
  return nullptr;
}
ZOObject* ZOGameLogic::GetPlayerBrainTemplate()
{
  return nullptr;
}
void ZOGameLogic::WriteScoreboardsForAvatar(ZOAvatar*, const ZUArray<ZCGameScoreboard>&)
{
}

ZPInt ZOGameLogic::FireNamedTrigger(const ZUString& inTriggerName)
{
  (void)inTriggerName;
  return 0;
}

int32 InvokeFireNamedTrigger(ZOObject* inObject, void* inParamBlock)
{
  ZCPBFireNamedTrigger* block = static_cast<ZCPBFireNamedTrigger*>(inParamBlock);
  block->mReturnValue = static_cast<ZOGameLogic*>(inObject)->FireNamedTrigger(block->inTriggerName);
  return block->mReturnValue;
}

void ZFSetGameLogicTime(float)
{
}
void ZFSetPresenceForLocalPlayers(ZOLocalBrain*, int32, int32, int32)
{
}
