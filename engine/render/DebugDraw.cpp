#include "engine/render/DebugDraw.h"

#include <cmath>

#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/io/IniCache.h"

// ---- Debug text ----
ZUArray<ZCDebugTextRecord>* gDebugTextRecords = nullptr;

void ZRAddDebugText(const ZUString& inText, float inDuration, const ZCByteColor& inColor)
{
  if (gIniCache.GetInt(u"Config", u"Debug", u"ShowDebugText", 0) != 1 || !gDebugTextRecords)
    return;
  ZCDebugTextRecord record;
  record.mText = inText;
  record.mExpirationTime = gTotalTime + inDuration;
  record.mColor = inColor;
  gDebugTextRecords->Append(record);
}
// ---- End of debug text ----

// --- Debug shapes ---

ZUArray<ZCDebugDrawShapeCall> gDebugDrawShapeCalls;
const ZCByteColor kDebugHitColor(255, 0, 0, 255);
const ZCByteColor kDebugNoHitColor(0, 255, 0, 255);
const ZCByteColor kDebugWhiteColor(255, 255, 255, 255);

namespace
{
ZCDebugDrawShapeCall& Record(int32 inKind, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall call = {};
  call.mKind = inKind;
  call.mMatrix.SetIdentity();
  call.mColor = inColor;
  gDebugDrawShapeCalls.Append(call);
  return gDebugDrawShapeCalls.GetLast();
}

// A circle of inSegments lines around inCenter in the plane of the unit vectors inU and inV.
void DrawCircle(const ZCVector3& inCenter, const ZCVector3& inU, const ZCVector3& inV, float inRadius,
                int32 inSegments, const ZCByteColor& inColor)
{
  if (inSegments < 3)
    inSegments = 3;
  ZCVector3 previous = inCenter + inU * inRadius;
  for (int32 i = 1; i <= inSegments; ++i)
  {
    const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(inSegments);
    const ZCVector3 point = inCenter + inU * (inRadius * std::cos(angle)) + inV * (inRadius * std::sin(angle));
    ZRDrawDebugLine(previous, point, inColor);
    previous = point;
  }
}

// Two unit vectors at right angles to the unit vector inAxis.
void GetPerpendiculars(const ZCVector3& inAxis, ZCVector3& outU, ZCVector3& outV)
{
  const ZCVector3 other = std::fabs(inAxis.mX) < 0.9f ? ZCVector3(1.0f, 0.0f, 0.0f) : ZCVector3(0.0f, 1.0f, 0.0f);
  inAxis.Cross(other, outU);
  outU.NormalizeIfNonZero();
  inAxis.Cross(outU, outV);
  outV.NormalizeIfNonZero();
}
}  // namespace

void ZRDrawDebugOrientedBox(const ZCVector3& inHalfExtents, const ZCMatrix& inBoxToWorld, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_OrientedBox, inColor);
  call.mA = inHalfExtents;
  call.mMatrix = inBoxToWorld;
  ZCVector3 corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = inBoxToWorld.TransformPoint(ZCVector3((i & 1) ? inHalfExtents.mX : -inHalfExtents.mX,
                                                       (i & 2) ? inHalfExtents.mY : -inHalfExtents.mY,
                                                       (i & 4) ? inHalfExtents.mZ : -inHalfExtents.mZ));
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit))
        ZRDrawDebugLine(corners[i], corners[i | bit], inColor);
}

void ZRDrawDebugSphere(const ZCVector3& inCenter, float inRadius, const ZCByteColor& inColor, int32 inSegments)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Sphere, inColor);
  call.mA = inCenter;
  call.mSize = inRadius;
  call.mSegments = inSegments;
  const ZCVector3 x(1.0f, 0.0f, 0.0f);
  const ZCVector3 y(0.0f, 1.0f, 0.0f);
  const ZCVector3 z(0.0f, 0.0f, 1.0f);
  DrawCircle(inCenter, x, y, inRadius, inSegments, inColor);
  DrawCircle(inCenter, y, z, inRadius, inSegments, inColor);
  DrawCircle(inCenter, z, x, inRadius, inSegments, inColor);
}

void ZRDrawDebugCapsule(const ZCVector3& inCenter, const ZCVector3& inAxis, float inRadius, int32 inSegments,
                        const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Capsule, inColor);
  call.mA = inCenter;
  call.mB = inAxis;
  call.mSize = inRadius;
  call.mSegments = inSegments;
  ZCVector3 axis = inAxis;
  axis.NormalizeIfNonZero();
  if (axis.IsZero())
    axis = ZCVector3(0.0f, 1.0f, 0.0f);
  ZCVector3 u;
  ZCVector3 v;
  GetPerpendiculars(axis, u, v);
  const ZCVector3 end = inCenter + inAxis;
  DrawCircle(inCenter, u, v, inRadius, inSegments, inColor);
  DrawCircle(end, u, v, inRadius, inSegments, inColor);
  DrawCircle(inCenter, u, axis, inRadius, inSegments, inColor);
  DrawCircle(end, u, axis, inRadius, inSegments, inColor);
  const ZCVector3 sides[4] = {u * inRadius, u * -inRadius, v * inRadius, v * -inRadius};
  for (const ZCVector3& side : sides)
    ZRDrawDebugLine(inCenter + side, end + side, inColor);
}

void ZRDrawDebugTriangle(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Triangle, inColor);
  call.mA = inA;
  call.mB = inB;
  call.mC = inC;
  ZRDrawDebugLine(inA, inB, inColor);
  ZRDrawDebugLine(inB, inC, inColor);
  ZRDrawDebugLine(inC, inA, inColor);
}

void ZRDrawDebugArrow(const ZCVector3& inFrom, const ZCVector3& inTo, float inHeadLength, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Arrow, inColor);
  call.mA = inFrom;
  call.mB = inTo;
  call.mSize = inHeadLength;
  ZRDrawDebugLine(inFrom, inTo, inColor);
  ZCVector3 direction = inTo - inFrom;
  direction.NormalizeIfNonZero();
  if (direction.IsZero())
    return;
  ZCVector3 u;
  ZCVector3 v;
  GetPerpendiculars(direction, u, v);
  const ZCVector3 back = inTo - direction * inHeadLength;
  ZRDrawDebugLine(inTo, back + u * (inHeadLength * 0.5f), inColor);
  ZRDrawDebugLine(inTo, back - u * (inHeadLength * 0.5f), inColor);
}

void ZRDrawDebugCone(const ZCVector3& inApex, const ZCVector3& inAxis, float inHalfAngle, const ZCByteColor& inColor,
                     int32 inSegments)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Cone, inColor);
  call.mA = inApex;
  call.mB = inAxis;
  call.mSize = inHalfAngle;
  call.mSegments = inSegments;
  ZCVector3 axis = inAxis;
  axis.NormalizeIfNonZero();
  if (axis.IsZero())
    return;
  ZCVector3 u;
  ZCVector3 v;
  GetPerpendiculars(axis, u, v);
  const ZCVector3 end = inApex + inAxis;
  const float radius = inAxis.GetLength() * std::tan(inHalfAngle);
  DrawCircle(end, u, v, radius, inSegments, inColor);
  const ZCVector3 sides[4] = {u * radius, u * -radius, v * radius, v * -radius};
  for (const ZCVector3& side : sides)
    ZRDrawDebugLine(inApex, end + side, inColor);
}

// The lines went to the line hook as they were recorded; the record goes.
void ZRFlushDebugDraw()
{
  gDebugDrawShapeCalls.Reset();
}

void ZRResetDebugDraw()
{
  gDebugDrawShapeCalls.Reset();
}
