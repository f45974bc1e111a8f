#include "velmora/rules/SkirmholeDonk.h"

#include "velmora/rules/Skirmhole.h"

ZREFL_DEFINE_RECORD(SkirmholePoint, SKIRMHOLEPOINT_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmholeDonk, SKIRMHOLEDONK_MEMBERS)

void SkirmholeDonk::Delete() { ZOCurveDonk::Delete(); }
void SkirmholeDonk::Tick() { ZOCurveDonk::Tick(); }
void SkirmholeDonk::AddToWorld() { ZOCurveDonk::AddToWorld(); }
void SkirmholeDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  ZOCurveDonk::Draw(inView, inLight, inPickIndex, inPassKind);
}
void SkirmholeDonk::CacheCurvePoints() {}
float SkirmholeDonk::ComputeRollAngle(const ZCQuat&, const ZCVector3&) { return 16384.0f; }
float SkirmholeDonk::GetTubeLength() const { return 0.0f; }
void SkirmholeDonk::GetPointAndRotationAtDistance(float, ZCVector3& outPos, ZCQuat& outRot) const
{
  outPos = ZCVector3(0.0f, 0.0f, 0.0f);
  outRot = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
}
void SkirmholeDonk::GetRollAndTurnRateAtDistance(float, float& outRoll, float& outTurnRate) const
{
  outRoll = 0.0f;
  outTurnRate = 0.0f;
}
bool SkirmholeDonk::IsLocalShipInside() const { return false; }
void SkirmholeDonk::RebuildMesh() {}
void SkirmholeDonk::RebuildGameMesh() {}
void SkirmholeDonk::RebuildEditorMesh() {}
void SkirmholeDonk::UpdateMaterial() {}
void SkirmholeDonk::SetMaterial(ZODerivedMaterial* inMaterial) { mMaterial = inMaterial; }
bool SkirmholeDonk::CreateRenderUnit() { return false; }
Skirmhole* SkirmholeDonk::GetSkirmhole() const { return nullptr; }
void ZFWriteTubeIndices(uint16*, int32, int32) {}
bool ZFAreTubeRingCountsValid(int32, int32) { return false; }
