/*
 * Breaks debug shapes down into coloured line segments and gathers them in one shared batch until
 * ZRFlushDebugDraw draws them or ZRResetDebugDraw discards them. Triangles, arrows, cones,
 * oriented boxes, spheres and capsules also leave their parameters in a parallel list of shape
 * calls, which the flush and the reset empty too. Curves step through the sine and cosine tables
 * in integer angle units, so a segment count becomes a whole-number step. Text takes two separate
 * paths: timed records are queued with an expiry time, while screen text is drawn at once through
 * its own drawer.
 */
#include "engine/render/DebugDraw.h"

#include <cmath>

#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/io/IniCache.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/ObjectIterators.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/RichText.h"

// ---- Debug text ----
ZUArray<ZCDebugTextRecord>* gDebugTextRecords = nullptr;

void ZRAddDebugText(const ZUString& inText, float inDuration, const ZCByteColor& inColor)
{
  // The setting is read again on every call and must be exactly 1; a missing entry counts as 1.
  // Without a record array the text is dropped silently.
  if (gIniCache.GetInt(u"Config", u"Debug", u"ShowDebugText", 1) != 1 || !gDebugTextRecords)
    return;
  ZCDebugTextRecord record;
  record.mText = inText;
  // Stored as an absolute time on the gTotalTime clock, so a duration of 5 added at time 100
  // expires at 105.
  record.mExpirationTime = gTotalTime + inDuration;
  record.mColor = inColor;
  gDebugTextRecords->Append(record);
}
// ---- End of debug text ----

// --- Debug shapes ---

ZUPrimitiveBatch gDebugDrawBatch(0, 0);
// Parameters of the recorded shapes, kept beside the lines in the batch. Arcs, cone pairs and the
// installed line and box handlers add lines only, so this list does not describe everything in the
// batch.
ZUArray<ZCDebugDrawShapeCall> gDebugDrawShapeCalls;
const ZCByteColor kDebugHitColor(255, 0, 0, 255);
const ZCByteColor kDebugNoHitColor(0, 255, 0, 255);
const ZCByteColor kDebugWhiteColor(255, 255, 255, 255);

namespace
{
// Radians to the tables' 16-bit units, cut toward zero.
constexpr float kUnitsPerRadian = 10430.378f;
// A quarter turn is 16384 units. Full rings step up to and including this value, so the table
// index must accept it as well as 0.
constexpr int32 kFullTurn = 65536;

// Appends a zeroed call with an identity matrix and returns it in place for the caller to fill in.
// The reference points into the array, so finish with it before anything else is appended there.
ZCDebugDrawShapeCall& Record(int32 inKind, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall call = {};
  call.mKind = inKind;
  call.mMatrix.SetIdentity();
  call.mColor = inColor;
  gDebugDrawShapeCalls.Append(call);
  return gDebugDrawShapeCalls.GetLast();
}

void Line(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor)
{
  // Room for both vertices is reserved before either is added, since the line refers to them by
  // index.
  gDebugDrawBatch.ReserveVertices(2);
  const int32 a = gDebugDrawBatch.AddVertexNoUV(inA.mX, inA.mY, inA.mZ, inColor);
  const int32 b = gDebugDrawBatch.AddVertexNoUV(inB.mX, inB.mY, inB.mZ, inColor);
  gDebugDrawBatch.AddLine(a, b);
}

float TableCos(int32 inUnits)
{
  return gCosTable[ZFAngleTableIndex(inUnits)];
}

float TableSin(int32 inUnits)
{
  return gSinTable[ZFAngleTableIndex(inUnits)];
}

// The segment count of a ring, kept where its step stays at least one unit.
int32 ClampSegments(int32 inSegments)
{
  // Zero would make the callers divide by zero, and a count above 65536 would give a step of 0, on
  // which their loops would never advance.
  return inSegments < 1 ? 1 : (inSegments > kFullTurn ? kFullTurn : inSegments);
}

ZCVector3 Perpendicular(const ZCVector3& inDirection)
{
  // A zero direction has nothing to remove from the start axis (+Z, as for any direction along
  // X); the general form would divide by its zero length.
  if (inDirection.IsZero())
    return ZCVector3(0.0f, 0.0f, 1.0f);
  ZCVector3 result;
  result.SetPerpendicularTo(inDirection);
  return result;
}

ZCVector3 CrossOf(const ZCVector3& inA, const ZCVector3& inB)
{
  ZCVector3 result;
  inA.Cross(inB, result);
  return result;
}

void Arc(const ZCVector3& inCenter, const ZCVector3& inRadius, const ZCVector3& inAxis, float inAngle, int32 inSpokes,
         int32 inSegments, ZCVector3* outEndPoint, const ZCByteColor& inColor)
{
  // An angle that is zero, negative or not a number draws nothing and leaves outEndPoint
  // unwritten.
  if (!(inAngle > 0.0f))
    return;
  const int32 total = static_cast<int32>(inAngle * kUnitsPerRadian);
  // The division drops the remainder, so the arc may stop slightly short: 1 radian is 10430 units,
  // 8 segments give a step of 1303, and the last point lies at 10424. That point is also the one
  // the closing spoke and outEndPoint use.
  int32 step = total / ClampSegments(inSegments);
  if (step < 1)
    step = 1;
  // Both inRadius and inAxis need a non-zero length, as each is normalised by division. They
  // should also be perpendicular, or w is shorter than u and the arc is flattened.
  const float length = inRadius.GetLength();
  const ZCVector3 u = inRadius * (1.0f / length);
  const ZCVector3 k = inAxis * (1.0f / inAxis.GetLength());
  const ZCVector3 w = CrossOf(u, k);
  if (inSpokes)
    Line(inCenter, inCenter + inRadius, inColor);
  ZCVector3 previous;
  for (int32 t = 0; t <= total; t += step)
  {
    const ZCVector3 point = inCenter + (u * TableCos(t) + w * TableSin(t)) * length;
    // The point at t = 0 only seeds previous; there is no earlier point to join it to.
    if (t > 0)
      Line(previous, point, inColor);
    previous = point;
  }
  if (inSpokes)
    Line(inCenter, previous, inColor);
  if (outEndPoint)
    *outEndPoint = previous;
}

// Draws three great circles, one in each pair of world axes. A ring closes exactly when the
// segment count divides 65536: 16 segments step by 4096 and end on 65536, while 12 step by 5461
// and end at 65532.
void Sphere(const ZCVector3& inCenter, float inRadius, int32 inSegments, const ZCByteColor& inColor)
{
  const int32 step = kFullTurn / ClampSegments(inSegments);
  for (int32 plane = 0; plane < 3; ++plane)
  {
    auto at = [&](int32 inT) {
      const float c = inRadius * TableCos(inT);
      const float s = inRadius * TableSin(inT);
      if (plane == 0)
        return inCenter + ZCVector3(c, s, 0.0f);
      if (plane == 1)
        return inCenter + ZCVector3(c, 0.0f, s);
      return inCenter + ZCVector3(0.0f, s, c);
    };
    ZCVector3 previous = at(0);
    for (int32 t = 0; t <= kFullTurn; t += step)
    {
      const ZCVector3 point = at(t);
      Line(previous, point, inColor);
      previous = point;
    }
  }
}

// Expects corners 0 to 3 in order around one face and 4 to 7 in the same order around the opposite
// one. Each pass draws one edge of either face and the edge joining them, twelve in all.
void Box(const ZCVector3* inCorners, const ZCByteColor& inColor)
{
  for (int32 i = 0; i < 4; ++i)
  {
    Line(inCorners[i], inCorners[(i + 1) % 4], inColor);
    Line(inCorners[4 + i], inCorners[4 + (i + 1) % 4], inColor);
    Line(inCorners[i], inCorners[4 + i], inColor);
  }
}

void BoxCorners(const ZCVector3& inMin, const ZCVector3& inMax, ZCVector3* outCorners)
{
  // Read together, the two tables walk around the face as (min, min), (max, min), (max, max),
  // (min, max). Neighbours differ in one coordinate only, which Box needs to draw edges and not
  // diagonals.
  const float ys[4] = {inMin.mY, inMax.mY, inMax.mY, inMin.mY};
  const float zs[4] = {inMin.mZ, inMin.mZ, inMax.mZ, inMax.mZ};
  for (int32 i = 0; i < 4; ++i)
  {
    outCorners[i] = ZCVector3(inMin.mX, ys[i], zs[i]);
    outCorners[4 + i] = ZCVector3(inMax.mX, ys[i], zs[i]);
  }
}

void BoxHandler(const ZCVector3& inMin, const ZCVector3& inMax, const ZCByteColor& inColor)
{
  ZCVector3 corners[8];
  BoxCorners(inMin, inMax, corners);
  Box(corners, inColor);
}
}  // namespace

void ZRDrawDebugTriangle(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Triangle, inColor);
  call.mA = inA;
  call.mB = inB;
  call.mC = inC;
  Line(inA, inB, inColor);
  Line(inB, inC, inColor);
  Line(inC, inA, inColor);
}

void ZRDrawDebugArrow(const ZCVector3& inFrom, const ZCVector3& inTo, float inHeadLength, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Arrow, inColor);
  call.mA = inFrom;
  call.mB = inTo;
  call.mSize = inHeadLength;
  Line(inFrom, inTo, inColor);
  // The head strokes run back from the tip along the normalised d + p and d - p, so both are
  // inHeadLength long whatever the arrow's length. If the ends coincide, d is zero and
  // Perpendicular supplies +Z, leaving a stroke along Z through the point.
  ZCVector3 d = inTo - inFrom;
  d.NormalizeIfNonZero();
  const ZCVector3 p = Perpendicular(d);
  ZCVector3 h1 = d + p;
  ZCVector3 h2 = d - p;
  h1.NormalizeIfNonZero();
  h2.NormalizeIfNonZero();
  Line(inTo, inTo - h1 * inHeadLength, inColor);
  Line(inTo, inTo - h2 * inHeadLength, inColor);
}

void ZRDrawDebugArc(const ZCVector3& inCenter, const ZCVector3& inRadius, const ZCVector3& inAxis, float inAngle,
                    int32 inSpokes, int32 inSegments, ZCVector3* outEndPoint, const ZCByteColor& inColor)
{
  // Adds no shape call, only lines.
  Arc(inCenter, inRadius, inAxis, inAngle, inSpokes, inSegments, outEndPoint, inColor);
}

void ZRDrawDebugCone(const ZCVector3& inApex, float inLength, const ZCVector3& inAxis, float inHalfAngle,
                     int32 inSegments, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Cone, inColor);
  call.mA = inApex;
  call.mB = inAxis * inLength;
  call.mSize = inHalfAngle;
  call.mSegments = inSegments;
  const int32 segments = ClampSegments(inSegments);
  // inLength is the slant length from apex to rim, not the height: length 10 with a half angle of
  // 0.5 puts the rim circle about 8.78 along the axis with a radius of about 4.79. This uses
  // inAxis as given, so it must be a unit vector for the rim to meet the cap arcs below, which use
  // a normalised copy.
  const ZCVector3 centre = inApex + inAxis * (inLength * std::cos(inHalfAngle));
  const float radius = inLength * std::sin(inHalfAngle);
  const ZCVector3 p = Perpendicular(inAxis);
  const ZCVector3 q = CrossOf(inAxis, p);
  ZCVector3 previous = inApex;
  for (int32 t = 0; t <= kFullTurn; t += kFullTurn / segments)
  {
    const ZCVector3 point = centre + p * (radius * TableCos(t)) + q * (radius * TableSin(t));
    Line(previous, point, inColor);
    Line(inApex, point, inColor);
    previous = point;
  }
  ZCVector3 axis = inAxis;
  axis.NormalizeIfNonZero();
  const float step = inHalfAngle / static_cast<float>(segments);
  ZCVector3 previous1;
  ZCVector3 previous2;
  bool first = true;
  // Draws two arcs at distance inLength from the apex, bulging over the open end in the planes of
  // q and p. Sweeping from minus to plus the half angle takes twice the segment count: 0.5 with 4
  // segments steps by 0.125 and gives 9 points, 8 lines per arc.
  for (float g = -inHalfAngle; g <= inHalfAngle; g += step)
  {
    const ZCVector3 along = inApex + axis * (inLength * std::cos(g));
    const ZCVector3 p1 = along + q * (inLength * std::sin(g));
    const ZCVector3 p2 = along + p * (inLength * std::sin(g));
    if (!first)
    {
      Line(previous1, p1, inColor);
      Line(previous2, p2, inColor);
    }
    previous1 = p1;
    previous2 = p2;
    first = false;
    // A cone without opening has a one-point outline (and a zero step).
    if (!(step > 0.0f))
      break;
  }
}

void ZRDrawDebugConePair(const ZCVector3& inCenter, const ZCVector3& inRadius, const ZCVector3& inAxis, float inAngle,
                         int32 inSegments, const ZCByteColor& inColor)
{
  const int32 segments = ClampSegments(inSegments);
  if (segments == 1)
    return;
  const int32 step = kFullTurn / segments;
  // The angle is the elevation from inRadius towards inAxis. The mask wraps a negative angle into
  // 0 to 65535, and opposite is its mirror to within one unit: 0.5 radians gives 5215 and 60320,
  // with nearly equal cosines and opposed sines, so the second cone opens the other way.
  const int32 e = static_cast<int32>(inAngle * kUnitsPerRadian) & 0xFFFF;
  const int32 opposite = 0xFFFF - e;
  const ZCVector3 side = CrossOf(inAxis, inRadius);
  ZCVector3 previousUp = inCenter;
  ZCVector3 previousDown = inCenter;
  for (int32 t = 0; t < kFullTurn - step; t += step)
  {
    const ZCVector3 w = inRadius * TableCos(t) + side * TableSin(t);
    const ZCVector3 up = inCenter + w * TableCos(e) + inAxis * TableSin(e);
    const ZCVector3 down = inCenter + w * TableCos(opposite) + inAxis * TableSin(opposite);
    Line(previousUp, up, inColor);
    Line(inCenter, up, inColor);
    Line(previousDown, down, inColor);
    Line(inCenter, down, inColor);
    previousUp = up;
    previousDown = down;
  }
}

void ZRDrawDebugOrientedBox(const ZCVector3& inHalfExtents, const ZCMatrix& inBoxToWorld, const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_OrientedBox, inColor);
  call.mA = inHalfExtents;
  call.mMatrix = inBoxToWorld;
  ZCVector3 corners[8];
  BoxCorners(inHalfExtents * -1.0f, inHalfExtents, corners);
  // Corners are transformed one by one after being built in box space, so the matrix's rotation
  // and translation both reach the drawn edges.
  for (ZCVector3& corner : corners)
    corner = inBoxToWorld.TransformPoint(corner);
  Box(corners, inColor);
}

void ZRDrawDebugSphere(const ZCVector3& inCenter, float inRadius, const ZCByteColor& inColor, int32 inSegments)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Sphere, inColor);
  call.mA = inCenter;
  call.mSize = inRadius;
  call.mSegments = inSegments;
  Sphere(inCenter, inRadius, inSegments, inColor);
}

void ZRDrawDebugCapsule(const ZCVector3& inCenter, const ZCVector3& inAxis, float inRadius, int32 inSegments,
                        const ZCByteColor& inColor)
{
  ZCDebugDrawShapeCall& call = Record(EDDS_Capsule, inColor);
  call.mA = inCenter;
  call.mB = inAxis;
  call.mSize = inRadius;
  call.mSegments = inSegments;
  if (inAxis.IsZero())
  {
    // A zero axis has no direction to normalise, so the capsule collapses to a sphere; the shape
    // call above still records it as a capsule.
    Sphere(inCenter, inRadius, inSegments, inColor);
    return;
  }
  // inAxis is the whole vector between the cap centres, not a unit direction. An axis of (0, 0,
  // 10) with radius 2 puts them at z -5 and +5 from the centre, 14 long overall.
  const ZCVector3 start = inCenter - inAxis * 0.5f;
  const ZCVector3 end = start + inAxis;
  const ZCVector3 n = inAxis * (1.0f / inAxis.GetLength());
  const ZCVector3 p = Perpendicular(n);
  const ZCVector3 v = CrossOf(n, p);
  const float pi = 3.14159265f;
  // Arc sweeps from its radius towards the cross product of radius and axis. The signs here make
  // that -n at the start and +n at the end, so the half circles bulge outwards; flipping one sign
  // would fold a cap into the body.
  Arc(start, v * inRadius, p, pi, 0, inSegments, nullptr, inColor);
  Arc(start, p * -inRadius, v, pi, 0, inSegments, nullptr, inColor);
  Arc(end, v * -inRadius, p, pi, 0, inSegments, nullptr, inColor);
  Arc(end, p * inRadius, v, pi, 0, inSegments, nullptr, inColor);
  int32 step = kFullTurn / ClampSegments(inSegments);
  if (step < 1)
    step = 1;
  // Starting at the cap centres makes the first pass draw a spoke from each centre to its ring.
  // Later passes join ring points, and the bound includes the full turn so that an evenly dividing
  // step closes the rings.
  ZCVector3 previousJ = start;
  ZCVector3 previousK = end;
  for (int32 t = 0; t < kFullTurn + 1; t += step)
  {
    const ZCVector3 j = start + v * (inRadius * TableSin(t)) + p * (inRadius * TableCos(t));
    const ZCVector3 k = j + inAxis;
    Line(j, k, inColor);
    Line(previousJ, j, inColor);
    Line(previousK, k, inColor);
    previousJ = j;
    previousK = k;
  }
}

void ZRFlushDebugDraw()
{
  // The blend mode is set before the flush so the lines do not inherit whatever state the previous
  // drawing left.
  ZRSetBlendMode(EBM_Opaque, 0.0f, 0);
  gDebugDrawBatch.Flush(1);
  gDebugDrawShapeCalls.Reset();
}

void ZRResetDebugDraw()
{
  gDebugDrawBatch.Reset();
  gDebugDrawShapeCalls.Reset();
}

void ZRInstallDebugDrawHandlers()
{
  // Callers of the render hooks reach the same batch through these two, so their lines are drawn
  // by the same flush but leave no shape call.
  ZRSetDebugDrawHandlers(&Line, &BoxHandler);
}

void ZRDrawScreenText(const ZUString& inText)
{
  // Built on first use and kept to the end of the run.
  static ZU2DDrawer* sDrawer = new ZU2DDrawer;
  sDrawer->SetTextureState(nullptr, EBM_Translucent, nullptr, ZCRect(0.0f, 0.0f, 0.0f, 0.0f));
  sDrawer->SetColor(kDebugWhiteColor);
  ZOFont* font = DynamicCast<ZOFont>(ZFGetMidFont());
  // The text area starts at the top left, 200 units high, and takes the current screen width on
  // each call.
  ZRDrawColorTaggedText(ZCRect(0.0f, 0.0f, static_cast<float>(gScreenWidth), 200.0f), inText, nullptr, font, sDrawer);
  // Flushed at once, so this text does not wait for ZRFlushDebugDraw.
  sDrawer->Flush();
}
