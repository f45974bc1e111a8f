#include "velmora/rules/Skirmhole.h"

#include "velmora/rules/SkirmholeDonk.h"

ZREFL_DEFINE_RECORD(SkirmholeChildInfo, SKIRMHOLECHILDINFO_MEMBERS)
ZREFL_DEFINE_CLASS(Skirmhole, SKIRMHOLE_MEMBERS)

void Skirmhole::PostLoad() { ZEEntity::PostLoad(); }
void Skirmhole::OnMemberVarReplicated(const ZUID& inMemberID) { ZEEntity::OnMemberVarReplicated(inMemberID); }
void Skirmhole::OnAttachmentChildAdded(ZEEntity*) {}
void Skirmhole::OnAttachmentChildRemoved(ZEEntity*) {}
void Skirmhole::Tick() { ZEEntity::Tick(); }
void Skirmhole::OnTransformChanged(bool inBroadcast) { ZEEntity::OnTransformChanged(inBroadcast); }
SkirmholeDonk* Skirmhole::GetTube() const { return nullptr; }
float Skirmhole::GetTubeLength() const { return 0.0f; }
void Skirmhole::GetWorldPointAndRotationAtDistance(float, ZCVector3& outPos, ZCQuat& outRot) const
{
  outPos = mLocation;
  outRot = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
}
void Skirmhole::GetRollAndTurnRateAtDistance(float, float& outRoll, float& outTurnRate) const
{
  outRoll = 0.0f;
  outTurnRate = 0.0f;
}
void Skirmhole::SetAnimationState(int32, WormholeTrigger*, bool, float) {}
void Skirmhole::UpdateOpening() {}
void Skirmhole::UpdateClosing() {}
void Skirmhole::AlignToTrigger(WormholeTrigger*, bool) {}
void Skirmhole::SetChildrenInvisible(bool) {}
void Skirmhole::PrepareExit(SkirmishShip*) {}
void Skirmhole::OnShipExited(SkirmishShip*) {}
void Skirmhole::SetLightActive(bool) {}
void Skirmhole::RegisterChild(ZEEntity*) {}
void Skirmhole::PlaceChild(SkirmholeChildInfo&) {}
