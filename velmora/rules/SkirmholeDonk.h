// The visible tube of a wormhole: a curve donk that caches evenly spaced frames along its curve
// (position, orientation, the roll that points out of the bend, the turn rate) and draws itself
// as a ring mesh whose visible stretch follows the wormhole's opening and the local pilot's travel.
// Its owner (mOwner) is the Skirmhole entity.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/Materials.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZUCameraView;
struct ZCRenderLight;
class Skirmhole;

// One cached frame: its X axis is the tube's direction; the roll is in angle units (65536 per
// turn) and the turn rate in radians per unit of distance since the previous frame.
#define SKIRMHOLEPOINT_MEMBERS(X)                                  \
  X(Member, ZCQuat, mQuatRot, ZREFL_RECORD(ZCQuat), 0x0)            \
  X(Member, ZCVector3, mPos, ZREFL_RECORD(ZCVector3), 0x0)          \
  X(Member, float, mOuterRollAngle, ZREFL_PRIM(Float), 0x0)         \
  X(Member, float, mDeltaTheta, ZREFL_PRIM(Float), 0x0)

struct SkirmholePoint
{
  ZREFL_DECLARE_MEMBERS(SKIRMHOLEPOINT_MEMBERS)
  // The roll and the turn rate are left for the cache to fill.
  SkirmholePoint() {}
  SkirmholePoint(const ZCVector3& inPos, const ZCQuat& inQuatRot) : mQuatRot(inQuatRot), mPos(inPos) {}
  ZREFL_REFLECTED_RECORD(SkirmholePoint)
};

// One vertex of the tube's mesh: the shatterable donks' 72-byte layout, texture coordinate at 64.
struct SkirmholeVertex
{
  ZCVector3 mPosition;
  ZCVector3 mNormal;
  ZCVector3 mTangent;
  ZCVector3 mBinormal;
  ZCVector3 mZero;
  float mUnused;
  ZCVector2 mUV;
};
static_assert(sizeof(SkirmholeVertex) == 72, "the tube's vertex stride");

// mRenderUnit (never stored) holds the device buffers; mMaterialToUse is what mMaterial resolves to.
#define SKIRMHOLEDONK_MEMBERS(X)                                                                \
  X(Member, ZUArray<SkirmholePoint>, mCachedPoints, ZREFL_RECORD(SkirmholePoint), 0x0)          \
  X(Member, float, mDistBetweenCachedPoints, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, int32, mVertsPerCrossSection, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, int32, mCrossSectionCount, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, ZCVector2, mUVTiling, ZREFL_RECORD(ZCVector2), 0x0)                                 \
  X(Member, ZODerivedMaterial*, mMaterial, ZREFL_CLASS(ZODerivedMaterial), 0x0)                 \
  X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)                                             \
  X(Member, float, mMaxSkinDistance, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, float, mVisibleButNotEnteredSkinDist, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, float, mMovedAndExitedSkinDist, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, float, mSkinDistanceIncreaseSpeed, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mJumpToFullSkinDistanceAtDistance, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, float, mOpenAnimationRatio, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZUArray<ZCVector3>, mNormalCache, ZREFL_RECORD(ZCVector3), 0x0)                     \
  X(Member, ZPBool, mHasEverBeenSkinned, ZREFL_PRIM(Bool), 0x0)                                 \
  X(Member, ZCRigidMeshRenderUnit*, mRenderUnit, ZREFL_PRIM(PtrMirror), 0x1)                    \
  X(Member, ZODerivedMaterial*, mMaterialToUse, ZREFL_CLASS(ZODerivedMaterial), 0x0)            \
  X(Member, int32, mTotalVertCount, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, int32, mTotalIndexCount, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, float, mPrevSkinDistance, ZREFL_PRIM(Float), 0x0)

class SkirmholeDonk : public ZOCurveDonk
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMHOLEDONK_MEMBERS)
  SkirmholeDonk() : mRenderUnit(nullptr) {}

  // Virtual operations, in slot order.
  // Frees the render unit, then the donk's own delete.
  void Delete() override;
  // Rebuilds the mesh each frame in the editor or while a local pilot travels the tube.
  void Tick() override;
  // The donk's own, then the frames, the render unit and the material.
  void AddToWorld() override;
  // Only after the first mesh; then the curve's own draw.
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  void UpdateMaterials() override { UpdateMaterial(); }

  // Rebuilds mCachedPoints from the curve: a frame every mDistBetweenCachedPoints of arc length.
  void CacheCurvePoints();
  // Angle units in [0, 65536) of v's direction about q's forward axis, measured from q's up axis
  // and mirrored by its left axis; 16384 for a zero v.
  static float ComputeRollAngle(const ZCQuat& inQuat, const ZCVector3& inVector);
  // (frames - 1) x spacing; 0 without frames.
  float GetTubeLength() const;
  // Position and orientation in the owner's space at a distance along the tube (0 to the length).
  void GetPointAndRotationAtDistance(float inDist, ZCVector3& outPos, ZCQuat& outRot) const;
  // Roll (angle units, unwrapped across 0) and turn rate at a distance along the tube.
  void GetRollAndTurnRateAtDistance(float inDist, float& outRoll, float& outTurnRate) const;
  // Whether the main entity of a local player avatar travels in this tube's owner.
  bool IsLocalShipInside() const;
  // The preview mesh in the editor, else the game mesh.
  void RebuildMesh();
  // The mesh of the running game: the visible stretch around the pilot or the opening end.
  void RebuildGameMesh();
  // The whole tube, C rings from L / C to L.
  void RebuildEditorMesh();
  // mMaterialToUse, the lights and the used-material flags from mMaterial.
  void UpdateMaterial();
  void SetMaterial(ZODerivedMaterial* inMaterial);
  // Ring normals, counts and the index buffer; false (logged once) for ring counts that build no
  // mesh.
  bool CreateRenderUnit();
  // The owner as a wormhole, or null.
  Skirmhole* GetSkirmhole() const;

  // Ring counts whose mesh would not fit 16-bit indices build nothing.
  static constexpr int32 kMaxTubeVerts = 65536;

  ZREFL_REFLECTED_CLASS(SkirmholeDonk)

private:
  // The arc-length walk of CacheCurvePoints.
  void WalkCurve();
};

// The tube's triangle list over C rings of V vertices: 6 (C - 1) V 16-bit indices, each ring's
// quads closed back onto its first vertex. Writes nothing for fewer than 2 rings or 3 vertices.
void ZFWriteTubeIndices(uint16* outIndices, int32 inRings, int32 inVertsPerRing);
// Whether C rings of V vertices make a mesh: C >= 2, V >= 3, C x V <= 65536.
bool ZFAreTubeRingCountsValid(int32 inRings, int32 inVertsPerRing);
