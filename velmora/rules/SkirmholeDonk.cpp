/*
 * Samples a curve into evenly spaced frames and skins a ring mesh over them as a tube seen from
 * inside. On entering the world the curve is walked into mCachedPoints, ring normals and indices
 * are built, and the material is resolved; the vertices come from a later rebuild, and drawing
 * waits for the first one. A rebuild picks a stretch of the tube, interpolates a frame for each
 * ring and fills a locked vertex buffer. Changed ring counts are picked up by the next rebuild,
 * whereas a changed curve or spacing needs the points cached again.
 */
#include "velmora/rules/SkirmholeDonk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Zarnith.h"
#include "engine/mesh/ShatterableRenderUnit.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/TrigTables.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_RECORD(SkirmholePoint, SKIRMHOLEPOINT_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmholeDonk, SKIRMHOLEDONK_MEMBERS)

namespace
{
// Radians to angle units, as the roll is measured.
constexpr float kTubeRadiansToUnits = 10430.378f;
// Frames one tube may cache: a curve with a huge jump against a tiny spacing would otherwise pile
// up frames without bound.
constexpr int32 kMaxTubeFrames = 1 << 20;

// These flags belong to the whole file, not to one tube: the first tube with a given problem is
// named in the log and later ones stay silent.
bool sLoggedBadRings = false;
bool sLoggedTooFewFrames = false;
bool sLoggedTooManyFrames = false;

float TubeCos(int32 inUnits)
{
  // With no table set up yet, the cosine is computed directly instead.
  return gCosTable ? gCosTable[ZFAngleTableIndex(inUnits)] : ZFCos(ZFAngleUnitsToRadians(inUnits));
}

float TubeSin(int32 inUnits)
{
  return gSinTable ? gSinTable[ZFAngleTableIndex(inUnits)] : ZFSin(ZFAngleUnitsToRadians(inUnits));
}

ZCVector3 RotateByTubeQuat(const ZCQuat& inQuat, const ZCVector3& inV)
{
  ZCVector3 out = inV;
  out.RotateByQuat(inQuat);
  return out;
}

void GrowTubeBox(ZCBox3& ioBox, const ZCVector3& inPoint)
{
  ioBox.mMin = ZCVector3(std::min(ioBox.mMin.mX, inPoint.mX), std::min(ioBox.mMin.mY, inPoint.mY),
                         std::min(ioBox.mMin.mZ, inPoint.mZ));
  ioBox.mMax = ZCVector3(std::max(ioBox.mMax.mX, inPoint.mX), std::max(ioBox.mMax.mY, inPoint.mY),
                         std::max(ioBox.mMax.mZ, inPoint.mZ));
}

// One ring of the mesh at (inPos, inRot) with texture row inV; inTangent overrides the frame's
// forward axis when given.
void WriteTubeRing(SkirmholeDonk* inDonk, SkirmholeVertex* outRing, const ZCVector3& inPos, const ZCQuat& inRot,
                   const ZCVector3* inTangent, float inV)
{
  const int32 verts = inDonk->mVertsPerCrossSection;
  const ZCVector3 forward(1.0f, 0.0f, 0.0f);
  const ZCVector3 tangent = inTangent ? *inTangent : RotateByTubeQuat(inRot, forward);
  for (int32 j = 0; j < verts; ++j)
  {
    // The cached normal lies in the plane across the tube (its X is 0), so turning it by the frame
    // gives the outward direction of this vertex and the ring stands square to the path.
    const ZCVector3 n = RotateByTubeQuat(inRot, inDonk->mNormalCache[j]);
    const ZCVector3 position = inPos + n * inDonk->mRadius;
    // The bounds grow before the buffer is tested, so they are kept up even when the vertex lock
    // returned no memory.
    GrowTubeBox(inDonk->mBoundingBox, position);
    if (!outRing)
      continue;
    SkirmholeVertex& vertex = outRing[j];
    vertex.mPosition = position;
    // Reversed, the normal points at the axis, towards a viewer inside the tube.
    vertex.mNormal = n * -1.0f;
    vertex.mTangent = tangent;
    vertex.mBinormal = n ^ forward;
    vertex.mZero = ZCVector3(0.0f, 0.0f, 0.0f);
    // With 16 vertices and a tiling of 4, vertex 15 gets U = 15 / 16 * 4 = 3.75; no vertex carries
    // the full 4, because the ring closes onto vertex 0.
    vertex.mUV = ZCVector2((float(j) / float(verts)) * inDonk->mUVTiling.mX, inV * inDonk->mUVTiling.mY);
  }
}

// Unlocks the written vertices, then sets the bounds and the counts the draw reads.
void FinishTubeMesh(SkirmholeDonk* ioTube, uint8* inLockedVertices)
{
  if (inLockedVertices)
    ZFUnlockShatterableVerts(ioTube->mRenderUnit);
  // Half the box's diagonal: a box measuring 6 by 8 by 0 gives (3, 4, 0) and so a radius of 5.
  ioTube->mBoundingSphereRadius = (ioTube->mBoundingBox.GetSize() * 0.5f).GetLength();
  if (ioTube->mRenderUnit)
  {
    // For 10 rings of 16 vertices the highest index is 159, and 9 * 16 * 6 = 864 indices make 288
    // triangles.
    ioTube->mRenderUnit->mMaxVertexIndex = ioTube->mTotalVertCount - 1;
    ioTube->mRenderUnit->mPrimitiveCount = ioTube->mTotalIndexCount / 3;
  }
}
}  // namespace

bool ZFAreTubeRingCountsValid(int32 inRings, int32 inVertsPerRing)
{
  // The product is taken in 64 bits because two large int32 counts would overflow. Exactly 65536
  // vertices still pass, since the highest index is then 65535: 2048 rings of 32 are accepted,
  // 2049 are not.
  return inRings >= 2 && inVertsPerRing >= 3 &&
         int64(inRings) * int64(inVertsPerRing) <= int64(SkirmholeDonk::kMaxTubeVerts);
}

void ZFWriteTubeIndices(uint16* outIndices, int32 inRings, int32 inVertsPerRing)
{
  if (!outIndices || inRings < 2 || inVertsPerRing < 3)
    return;
  const int32 v = inVertsPerRing;
  uint16* out = outIndices;
  // Writes two triangles and moves the captured pointer on by six, so the order of the calls below
  // is the order of the index buffer.
  auto quad = [&out](int32 a, int32 b, int32 c, int32 d, int32 e, int32 f) {
    out[0] = uint16(a);
    out[1] = uint16(b);
    out[2] = uint16(c);
    out[3] = uint16(d);
    out[4] = uint16(e);
    out[5] = uint16(f);
    out += 6;
  };
  for (int32 j = 0; j < inRings - 1; ++j)
  {
    for (int32 k = 0; k < v - 1; ++k)
    {
      const int32 b = j * v + k;
      // With 4 vertices per ring, the first quad is 0, 4, 5 and 0, 5, 1: this ring's edge joined
      // to the same edge of the next ring.
      quad(b, b + v, b + v + 1, b, b + v + 1, b + 1);
    }
    const int32 b = j * v + v - 1;
    // For the ring's last vertex, b + 1 is already the first vertex of the next ring and b + 1 - v
    // the first of this one. With 4 vertices, b = 3 gives 3, 7, 4 and 3, 4, 0, which closes the
    // tube.
    quad(b, b + v, b + 1, b, b + 1, b + 1 - v);
  }
}

void SkirmholeDonk::Delete()
{
  ZFFreeShatterableRenderUnit(mRenderUnit);
  ZOCurveDonk::Delete();
}

void SkirmholeDonk::Tick()
{
  ZOCurveDonk::Tick();
  // Otherwise the mesh stays as last built, and a change of mOpenAnimationRatio shows nothing
  // until RebuildMesh is called.
  if (gIsEditor || IsLocalShipInside())
    RebuildMesh();
}

void SkirmholeDonk::AddToWorld()
{
  ZOCurveDonk::AddToWorld();
  CacheCurvePoints();
  CreateRenderUnit();
  UpdateMaterial();
}

void SkirmholeDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  if (mHasEverBeenSkinned && mRenderUnit)
  {
    ZOObject* material = nullptr;
    const int32 variant = GetMaterialForDraw(material, inPickIndex, mMaterialToUse);
    if (material && material->IsOfClass(ZODerivedMaterial::sClass))
      static_cast<ZODerivedMaterial*>(material)->ApplyForLight(inView, inLight, this,
                                                                mRenderUnit->mVertexDeclaration, variant, nullptr);
    ZFDrawShatterableRenderUnit(mRenderUnit);
  }
  ZOCurveDonk::Draw(inView, inLight, inPickIndex, inPassKind);
}

void SkirmholeDonk::CacheCurvePoints()
{
  WalkCurve();
  if (mCachedPoints.GetLength() < 2)
  {
    if (!sLoggedTooFewFrames)
      ZFPrintf(gTextWriter, u"Wormhole tube %ls builds no mesh: %d cached frames", GetFullPath().GetCString(),
               mCachedPoints.GetLength());
    sLoggedTooFewFrames = true;
  }
}

void SkirmholeDonk::WalkCurve()
{
  UpdateLocalBounds();
  // Emptied before the checks below, so an early return leaves no frames of an older curve behind.
  mCachedPoints.Reset();
  const int32 keys = mCurve.mCurveData.GetLength();
  const float spacing = mDistBetweenCachedPoints;
  // A spacing of 0 or less (or not a number) would never advance along the curve.
  if (keys == 0 || !(spacing > 0.0f) || !std::isfinite(spacing))
    return;
  const float last = mCurve.mCurveData[keys - 1].mInputValue;
  if (!std::isfinite(last))
    return;
  // A guess for the reservation, since input values need not be distances: 1000 over a spacing of
  // 50 reserves 20 frames. The cap is applied while the value is still a double, because a huge
  // quotient would not fit an int32.
  const double wanted = std::ceil(double(last) / double(spacing));
  if (wanted > 0.0 && mCachedPoints.GetCapacity() < std::min(wanted, double(kMaxTubeFrames)))
    mCachedPoints.SetCapacity(int32(std::min(wanted, double(kMaxTubeFrames))));

  // The step is in curve input units. It starts at the spacing and is only ever halved, so after a
  // fast stretch the walk stays fine for the rest of the curve.
  float step = spacing;
  const float half = spacing * 0.5f;
  float t = 0.0f;
  float target = 0.0f;
  float walked = 0.0f;
  ZCVector3 p(0.0f, 0.0f, 0.0f);
  mCurve.Evaluate(0.0f, p);
  ZCVector3 prev = p;
  ZCVector3 prevDir(1.0f, 0.0f, 0.0f);
  bool hasPrevious = false;
  bool stalled = false;
  // A completed pass appends one frame. In the first pass target and walked are both 0, so the
  // inner loop is skipped and the frame lands on the start of the curve.
  while (t < last)
  {
    if (hasPrevious)
      prev = mCachedPoints[mCachedPoints.GetLength() - 1].mPos;
    while (target > walked && t < last)
    {
      const float from = t;
      t += step;
      // A step too small to move t any more would never end the walk.
      if (!(t > from))
      {
        stalled = true;
        break;
      }
      mCurve.Evaluate(t, p);
      const float d = (p - prev).GetLength();
      // A step may overshoot the target by at most half a spacing. With spacing 100 and target 100
      // the limit is 150: a first step covering 180 units is undone and halved, one covering 90 is
      // kept, and the next is judged against the same 150.
      if (walked + d > target + half)
      {
        const float stepped = t;
        t -= step;
        // A step halved until it no longer advances t is taken as it is: a jump in the curve
        // must not stall the walk.
        if (t + step * 0.5f > t)
        {
          step *= 0.5f;
          continue;
        }
        // Taking a jump whole puts walked far ahead of target. The following passes then append
        // frames at this same position, one per spacing, until target catches up, which is what
        // the frame cap guards against.
        t = stepped;
      }
      walked += d;
      prev = p;
    }
    if (stalled)
      break;
    // A curve that gives no finite positions has no length to walk.
    if (!std::isfinite(walked))
    {
      mCachedPoints.Reset();
      return;
    }
    if (mCachedPoints.GetLength() >= kMaxTubeFrames)
    {
      if (!sLoggedTooManyFrames)
        ZFPrintf(gTextWriter, u"Wormhole tube %ls stops caching at %d frames", GetFullPath().GetCString(),
                 kMaxTubeFrames);
      sLoggedTooManyFrames = true;
      return;
    }

    ZCVector3 tangent(0.0f, 0.0f, 0.0f);
    mCurve.GetTangent(t, tangent);
    ZCVector3 dir = tangent.GetNormalized();
    // A flat stretch (constant keys) has no direction of its own: it keeps the previous one.
    if (dir.IsZero() || !std::isfinite(dir.mX + dir.mY + dir.mZ))
      dir = prevDir;

    ZCQuat orientation(0.0f, 0.0f, 0.0f, 1.0f);
    if (t <= 0.0f || !hasPrevious)
    {
      ZCVector3(1.0f, 0.0f, 0.0f).GetRotationTo(dir, orientation);
    }
    else
    {
      // Turning the previous orientation by the smallest rotation between the two directions
      // carries the frame round the bend without adding twist. Deriving it afresh from the X axis
      // could make neighbouring rings spin against each other.
      const ZCQuat previous = mCachedPoints[mCachedPoints.GetLength() - 1].mQuatRot;
      ZCQuat turn(0.0f, 0.0f, 0.0f, 1.0f);
      prevDir.GetRotationTo(dir, turn);
      orientation = turn * previous;
      // A quaternion and its negative are the same rotation. Keeping neighbours on the same side
      // lets a plain blend between them take the short way.
      if (orientation.Dot(previous) < 0.0f)
        orientation = -orientation;
    }

    // The first frame has nothing to compare with, so prevDir becomes dir: the bend vector is
    // zero, the roll 16384 and the turn rate about 0.
    ZCVector3 previousPos = p;
    if (hasPrevious)
      previousPos = mCachedPoints[mCachedPoints.GetLength() - 1].mPos;
    else
      prevDir = dir;
    SkirmholePoint point(p, orientation);
    point.mOuterRollAngle = ComputeRollAngle(orientation, dir - prevDir);
    // The test against 1 keeps rounding from handing the arc cosine a value above its range. The
    // angle is then divided by the distance moved: 0.1 radians over 50 units is 0.002.
    const float c = dir.Dot(prevDir);
    float deltaTheta = c < 1.0f ? ZFACos(c) : 0.0f;
    const float moved = (p - previousPos).GetLength();
    if (moved > 0.0f)
      deltaTheta /= moved;
    point.mDeltaTheta = deltaTheta;
    mCachedPoints.Append(point);
    hasPrevious = true;

    prevDir = dir;
    // Advancing from the ideal distance, not from where the step landed, keeps small overshoots
    // from adding up along the tube.
    target += spacing;
  }
}

float SkirmholeDonk::ComputeRollAngle(const ZCQuat& inQuat, const ZCVector3& inVector)
{
  ZCMatrix m;
  m.SetFromQuat(inQuat);
  const ZCVector3 forward = m.GetAxis(0);
  const ZCVector3 left = m.GetAxis(1);
  const ZCVector3 up = m.GetAxis(2);
  // Removing the part along the forward axis leaves what a roll about that axis can express. A
  // zero vector stays zero and ends as a quarter turn, 16384.
  ZCVector3 w = inVector - forward * inVector.Dot(forward);
  if (!w.IsZero())
    w.Normalize();
  float c = w.Dot(up);
  // A vector that is not a number has no direction: taken as straight.
  if (std::isnan(c))
  {
    c = 0.0f;
    w = ZCVector3(0.0f, 0.0f, 0.0f);
  }
  int32 angle;
  if (c < -1.0f)
    angle = 32768;
  else if (c > 1.0f)
    angle = 0;
  else
    angle = ZFFloatToInt(ZFACos(c) * kTubeRadiansToUnits);
  if (angle < 0)
    angle += 65536;
  const float side = w.Dot(left);
  // The arc cosine covers half a turn, and the left axis tells the halves apart: straight left
  // gives 16384, straight right gives 16384 and is mirrored to 49152.
  if ((side > 0.0f && angle > 32768) || (side < 0.0f && angle < 32768))
    angle = 65536 - angle;
  // Mirroring an angle of 0 yields exactly 65536, which has to come back to 0.
  if (angle >= 65536)
    angle -= 65536;
  if (!(angle >= 0 && angle < 65536))
    ZFAssertFailed("rollAngle >=0 && rollAngle < 65536", __FILE__, __LINE__);
  return float(angle);
}

float SkirmholeDonk::GetTubeLength() const
{
  const int32 count = mCachedPoints.GetLength();
  // The walk stores a last frame where the curve runs out, even short of its target, and that gap
  // counts as a full spacing.
  return count > 0 ? float(count - 1) * mDistBetweenCachedPoints : 0.0f;
}

void SkirmholeDonk::GetPointAndRotationAtDistance(float inDist, ZCVector3& outPos, ZCQuat& outRot) const
{
  const int32 count = mCachedPoints.GetLength();
  if (count == 0 || !(mDistBetweenCachedPoints > 0.0f))
  {
    outPos = ZCVector3(0.0f, 0.0f, 0.0f);
    outRot = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }
  if (!(inDist <= mDistBetweenCachedPoints * (count - 1)))
    ZFAssertFailed("inDist <= mDistBetweenCachedPoints * ( mCachedPoints.GetLength() - 1 )", __FILE__, __LINE__);
  if (!(inDist >= 0.0f))
    ZFAssertFailed("inDist >= 0", __FILE__, __LINE__);
  // At spacing 100, distance 250 gives f = 2.5, so frames 2 and 3 are blended half and half.
  // Exactly on a frame both indices agree and u is 0.
  const float f = ZFClamp(inDist / mDistBetweenCachedPoints, 0.0f, float(count - 1));
  const int32 i0 = std::min(int32(std::floor(f)), count - 1);
  const int32 i1 = std::min(int32(std::ceil(f)), count - 1);
  const float u = f - float(i0);
  const SkirmholePoint& a = mCachedPoints[i0];
  const SkirmholePoint& b = mCachedPoints[i1];
  ZFLerp(outPos, u, a.mPos, b.mPos);
  ZFLerpQuat(outRot, u, a.mQuatRot, b.mQuatRot);
}

void SkirmholeDonk::GetRollAndTurnRateAtDistance(float inDist, float& outRoll, float& outTurnRate) const
{
  const int32 count = mCachedPoints.GetLength();
  if (count == 0 || !(mDistBetweenCachedPoints > 0.0f))
  {
    outRoll = 16384.0f;
    outTurnRate = 0.0f;
    return;
  }
  // This admits up to one spacing more than GetPointAndRotationAtDistance; past the last frame the
  // clamp below holds that frame's values.
  if (!(inDist < mDistBetweenCachedPoints * count))
    ZFAssertFailed("inDist < mDistBetweenCachedPoints * mCachedPoints.GetLength()", __FILE__, __LINE__);
  if (!(inDist >= 0.0f))
    ZFAssertFailed("inDist >= 0", __FILE__, __LINE__);
  const float f = ZFClamp(inDist / mDistBetweenCachedPoints, 0.0f, float(count - 1));
  const int32 i0 = std::min(int32(std::floor(f)), count - 1);
  const int32 i1 = std::min(int32(std::ceil(f)), count - 1);
  const float u = f - float(i0);
  float r0 = mCachedPoints[i0].mOuterRollAngle;
  float r1 = mCachedPoints[i1].mOuterRollAngle;
  // Rolls lie in [0, 65536): one lowering brings a pair across 0; the bound keeps stored values
  // out of that range from looping.
  for (int32 pass = 0; pass < 2 && std::fabs(r0 - r1) > 32768.0f; ++pass)
  {
    // Rolls of 65000 and 500 are 1036 units apart across 0: lowering the first to -536 makes the
    // halfway value -18 instead of 32750. The result can therefore be negative.
    if (r0 > r1)
      r0 -= 65536.0f;
    else
      r1 -= 65536.0f;
  }
  outRoll = r0 + (r1 - r0) * u;
  outTurnRate = mCachedPoints[i0].mDeltaTheta + (mCachedPoints[i1].mDeltaTheta - mCachedPoints[i0].mDeltaTheta) * u;
}

bool SkirmholeDonk::IsLocalShipInside() const
{
  if (!gUniverse || !mOwner)
    return false;
  for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
  {
    ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
    if (entity && SkirmishShip::sClass && entity->IsOfClass(SkirmishShip::sClass) &&
        static_cast<ZEEntity*>(static_cast<SkirmishShip*>(entity)->mSkirmhole) == mOwner)
      return true;
  }
  return false;
}

Skirmhole* SkirmholeDonk::GetSkirmhole() const
{
  if (!mOwner || !Skirmhole::sClass || !mOwner->IsOfClass(Skirmhole::sClass))
    return nullptr;
  return static_cast<Skirmhole*>(mOwner);
}

void SkirmholeDonk::RebuildMesh()
{
  if (gIsEditor)
    RebuildEditorMesh();
  else
    RebuildGameMesh();
}

bool SkirmholeDonk::CreateRenderUnit()
{
  const int32 rings = mCrossSectionCount;
  const int32 verts = mVertsPerCrossSection;
  if (!ZFAreTubeRingCountsValid(rings, verts))
  {
    if (!sLoggedBadRings)
      ZFPrintf(gTextWriter, u"Wormhole tube %ls builds no mesh: %d rings of %d vertices", GetFullPath().GetCString(),
               rings, verts);
    sLoggedBadRings = true;
    // Zeroed counts make the next rebuild with valid ring counts see a mismatch and come back
    // here.
    mTotalVertCount = 0;
    mTotalIndexCount = 0;
    mNormalCache.Reset();
    return false;
  }
  mTotalVertCount = rings * verts;
  mTotalIndexCount = (rings - 1) * verts * 6;
  mNormalCache.Reset();
  for (int32 i = 0; i < verts; ++i)
  {
    // The product fits an int32: with at least two rings, a ring has at most 32768 vertices, and
    // 32767 * 65535 is still below the limit. Four vertices give the angles 0, 16383, 32767 and
    // 49151.
    const int32 a = i * 65535 / verts;
    mNormalCache.Append(ZCVector3(0.0f, -TubeCos(a), -TubeSin(a)));
  }
  if (!mRenderUnit)
    mRenderUnit = ZFCreateShatterableRenderUnit(this);
  // Indices depend on the ring counts alone, so they are written here while rebuilds rewrite just
  // the vertices.
  if (uint16* indices = ZFLockShatterableIndices(mRenderUnit, mTotalIndexCount))
  {
    ZFWriteTubeIndices(indices, rings, verts);
    ZFUnlockShatterableIndices(mRenderUnit);
  }
  return true;
}

void SkirmholeDonk::RebuildGameMesh()
{
  mHasEverBeenSkinned = 1;
  const int32 rings = mCrossSectionCount;
  const int32 verts = mVertsPerCrossSection;
  // The counts may have changed since the unit was made (member edits, data); counts that make
  // no mesh are refused before they are multiplied.
  if (!ZFAreTubeRingCountsValid(rings, verts) || mTotalVertCount != rings * verts ||
      mNormalCache.GetLength() != verts)
    if (!CreateRenderUnit())
      return;
  if (mTotalVertCount == 0)
    return;
  // A tube of fewer than two frames has no length to skin (said once when it was cached).
  if (mCachedPoints.GetLength() < 2)
    return;

  const float length = GetTubeLength();
  const float shown = std::min(mMaxSkinDistance, length);
  const float halfVisible = mVisibleButNotEnteredSkinDist * 0.5f;
  const float exitStart = length - halfVisible;
  Skirmhole* owner = GetSkirmhole();
  float s;
  SkirmishShip* ship = nullptr;
  if (owner && gUniverse)
  {
    ZOAvatar* avatar = gUniverse->GetFirstLocalPlayerAvatar();
    ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
    if (entity && SkirmishShip::sClass && entity->IsOfClass(SkirmishShip::sClass) &&
        static_cast<ZEEntity*>(static_cast<SkirmishShip*>(entity)->mSkirmhole) == owner)
      ship = static_cast<SkirmishShip*>(entity);
  }
  if (ship)
  {
    const float travelled = ship->mSkirmholeTraversalDistance;
    if (exitStart > travelled)
    {
      // The stretch starts a tenth of mMaxSkinDistance behind the ship: 500 units of wall at its
      // back for a maximum of 5000.
      s = travelled - mMaxSkinDistance * 0.1f;
      // mPrevSkinDistance carries the visible length from one rebuild to the next. It grows with
      // time until it passes the jump threshold, then goes to the full length at once and is held
      // there.
      if (mPrevSkinDistance >= shown)
      {
        mPrevSkinDistance = shown;
      }
      else if (mPrevSkinDistance > mJumpToFullSkinDistanceAtDistance)
      {
        owner->SetChildrenInvisible(false);
        mPrevSkinDistance = shown;
      }
      else
      {
        mPrevSkinDistance += gFrameDeltaTime * mSkinDistanceIncreaseSpeed;
      }
    }
    else
    {
      // Close to the exit the stretch stops following the ship and rests on the end of the tube.
      // For a length of 10000 and a stretch of 2000, exitStart is 9000 and s is 8000.
      s = exitStart - halfVisible;
      mPrevSkinDistance = mVisibleButNotEnteredSkinDist;
    }
  }
  else if (owner && owner->mIsCurrentlyControlledByEntranceTrigger)
  {
    // The mesh grows from inside the tube towards the entrance at 0. With a stretch of 2000 and a
    // ratio of 0.25 the gap is 1500, so 1500 to 2000 is skinned. The floor of 0.1 keeps a closed
    // tube from having no length at all.
    const float gap = (1.0f - mOpenAnimationRatio) * mVisibleButNotEnteredSkinDist;
    s = gap;
    mPrevSkinDistance = std::max(0.1f, mVisibleButNotEnteredSkinDist - gap);
  }
  else
  {
    // The same growth at the other end: for a length of 10000, a stretch of 2000 and a ratio of
    // 0.25, the skin covers 8000 to 8500 and extends towards the exit as the ratio rises.
    s = exitStart - halfVisible;
    mPrevSkinDistance = std::max(0.1f, mOpenAnimationRatio * mVisibleButNotEnteredSkinDist);
  }

  const float visible = std::min(mPrevSkinDistance, length);
  // Keeps the whole stretch inside the tube: a ship 100 units in, with 500 wanted behind it, would
  // start at -400 and starts at 0 instead.
  s = ZFClamp(s, 0.0f, std::max(0.0f, length - visible));
  const float ringStep = visible / float(rings);

  uint8* out = ZFLockShatterableVerts(mRenderUnit, mTotalVertCount);
  SkirmholeVertex* vertices = reinterpret_cast<SkirmholeVertex*>(out);
  for (int32 i = 0; i < rings; ++i)
  {
    ZCVector3 pos(0.0f, 0.0f, 0.0f);
    ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
    GetPointAndRotationAtDistance(s, pos, rot);
    // V comes from the place along the tube, not from the ring number, so the texture stays put on
    // the wall while the visible stretch slides.
    WriteTubeRing(this, vertices ? vertices + i * verts : nullptr, pos, rot, nullptr, s / length);
    s = std::min(length, s + ringStep);
  }
  FinishTubeMesh(this, out);
}

void SkirmholeDonk::RebuildEditorMesh()
{
  mHasEverBeenSkinned = 1;
  const int32 rings = mCrossSectionCount;
  const int32 verts = mVertsPerCrossSection;
  if (!ZFAreTubeRingCountsValid(rings, verts) || mTotalVertCount != rings * verts ||
      mNormalCache.GetLength() != verts)
    if (!CreateRenderUnit())
      return;
  if (mTotalVertCount == 0 || mCachedPoints.GetLength() < 2)
    return;
  const float length = GetTubeLength();
  uint8* out = ZFLockShatterableVerts(mRenderUnit, mTotalVertCount);
  SkirmholeVertex* vertices = reinterpret_cast<SkirmholeVertex*>(out);
  ZCVector3 previous(0.0f, 0.0f, 0.0f);
  mCurve.Evaluate(0.0f, previous);
  for (int32 i = 0; i < rings; ++i)
  {
    // Rings start one step in, since the curve's start serves as the previous point for the first
    // tangent. A length of 1000 with 10 rings puts them at 100, 200 and so on up to 1000.
    const float s = std::min(length, length * float(i + 1) / float(rings));
    ZCVector3 pos(0.0f, 0.0f, 0.0f);
    ZCQuat rot(0.0f, 0.0f, 0.0f, 1.0f);
    GetPointAndRotationAtDistance(s, pos, rot);
    const ZCVector3 tangent = (pos - previous).GetNormalized();
    WriteTubeRing(this, vertices ? vertices + i * verts : nullptr, pos, rot, &tangent,
                  float(i) / float(rings));
    previous = pos;
  }
  FinishTubeMesh(this, out);
}

void SkirmholeDonk::UpdateMaterial()
{
  // Resolved first because the flags below are read from the result; a null mMaterial falls back
  // to the default material.
  mMaterialToUse = mMaterial ? mMaterial : static_cast<ZODerivedMaterial*>(ZFGetDefaultMaterial());
  ClearLighters();
  mUsedMaterialFlags = mMaterialToUse ? static_cast<uint32>(mMaterialToUse->UpdateMaterialFlags()) : 0;
  mAreLightersInvalid = 1;
}

void SkirmholeDonk::SetMaterial(ZODerivedMaterial* inMaterial)
{
  mMaterial = inMaterial;
  UpdateMaterial();
}
