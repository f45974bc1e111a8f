/*
 * Cuts a 2D outline into triangles by ear clipping and returns them as corner indices. The
 * constructor links the corners into a ring and lists the reflex ones; Triangulate then walks the
 * ring, lets IsEar test the convex corners and has RemoveCorner unlink each ear it finds. A
 * corner's mReflexIndex and its place in mReflexList must agree at all times, since both the walk
 * and the removal rely on them. The turn tests expect a clockwise outline with y pointing up.
 * Clipping uses up the ring, so each run needs a newly constructed object.
 */
#include "foundation/math/Triangulator.h"

#include "foundation/core/GlobalFunctions.h"

namespace
{

const float kTolerance = 0.0001f;

// Positive when the second vector turns counter-clockwise from the first, with y up: (1, 0) and
// (0, 1) give 1.
float Cross(float inAX, float inAY, float inBX, float inBY)
{
  return inAX * inBY - inAY * inBX;
}

// Unit vector; (0, 0) stays (0, 0).
void Normalize2D(float& ioX, float& ioY)
{
  const float length = ZFSqrt(ioX * ioX + ioY * ioY);
  if (length != 0.0f)
  {
    ioX /= length;
    ioY /= length;
  }
}

}  // namespace

int ZFIsNearlyEqual2D(const ZCVector2& inA, const ZCVector2& inB, float inTolerance)
{
  return ZFIsNearlyEqual(inA.mX, inB.mX, inTolerance) && ZFIsNearlyEqual(inA.mY, inB.mY, inTolerance);
}

ZUTriangulator::ZUTriangulator(const ZCVector2* inVerts, int inVertCount)
    : mVerts(inVerts), mVertCount(inVertCount)
{
  ZFAssert( inVertCount > 0 );
  // Corner indices travel as 16-bit values.
  ZFAssert( inVertCount <= 32767 );

  mRing.SetCapacity(inVertCount);
  for (int i = 0; i < inVertCount; ++i)
  {
    RingEntry entry;
    entry.mPrev = int16(i == 0 ? inVertCount - 1 : i - 1);
    entry.mNext = int16(i == inVertCount - 1 ? 0 : i + 1);
    // -1 marks a convex corner; other values are the corner's position in mReflexList.
    entry.mReflexIndex = -1;
    mRing.Append(entry);
  }

  // One or two corners make no triangle, and their turns would name the same corner twice.
  if (inVertCount < 3)
    return;
  for (int i = 0; i < inVertCount; ++i)
  {
    RingEntry& entry = mRing[i];
    if (IsReflexTurn(entry.mPrev, i, entry.mNext))
    {
      entry.mReflexIndex = int16(mReflexList.GetLength());
      mReflexList.Append(int16(i));
    }
  }
}

ZUTriangulator::~ZUTriangulator() = default;

int ZUTriangulator::IsReflexTurn(int inU, int inV, int inW) const
{
  const ZCVector2& u = mVerts[inU];
  const ZCVector2& v = mVerts[inV];
  const ZCVector2& w = mVerts[inW];
  // Zero counts as reflex, so a straight corner is not tried as an ear until a neighbour's removal
  // bends it.
  return Cross(v.mX - u.mX, v.mY - u.mY, w.mX - v.mX, w.mY - v.mY) >= 0.0f;
}

int ZUTriangulator::IsEar(int inCorner, const RingEntry& inEntry) const
{
  const ZCVector2& p = mVerts[inEntry.mPrev];
  const ZCVector2& c = mVerts[inCorner];
  const ZCVector2& n = mVerts[inEntry.mNext];

  const float e1x = c.mX - p.mX, e1y = c.mY - p.mY;
  const float e2x = n.mX - c.mX, e2y = n.mY - c.mY;
  if ((e1x == 0.0f && e1y == 0.0f) || (e2x == 0.0f && e2y == 0.0f) || (p.mX == n.mX && p.mY == n.mY))
    return 0;

  // A straight corner or one where the outline doubles back cuts no area.
  float u1x = e1x, u1y = e1y, u2x = e2x, u2y = e2y;
  // With unit vectors the dot product is the cosine of the turn, so the tolerance does not depend
  // on edge length: 1 is straight on, -1 doubles back.
  Normalize2D(u1x, u1y);
  Normalize2D(u2x, u2y);
  const float d = u2x * u1x + u2y * u1y;
  if (ZFIsNearlyEqual(d, 1.0f, kTolerance) || ZFIsNearlyEqual(d, -1.0f, kTolerance))
    return 0;

  // Only a reflex corner can lie inside the candidate triangle.
  for (int16 r : mReflexList)
  {
    if (r == inEntry.mPrev || r == inCorner || r == inEntry.mNext)
      continue;
    const ZCVector2& rv = mVerts[r];
    // Duplicates of a neighbour do not block the ear.
    if (ZFIsNearlyEqual2D(rv, p, kTolerance) || ZFIsNearlyEqual2D(rv, n, kTolerance))
      continue;
    // The inside of a clockwise triangle is to the right of each edge, so a positive cross product
    // puts the corner outside. It blocks the ear only if all three tests fail to exclude it.
    if (Cross(e1x, e1y, rv.mX - c.mX, rv.mY - c.mY) > 0.0f)
      continue;
    if (Cross(e2x, e2y, rv.mX - n.mX, rv.mY - n.mY) > 0.0f)
      continue;
    if (Cross(p.mX - n.mX, p.mY - n.mY, rv.mX - p.mX, rv.mY - p.mY) > 0.0f)
      continue;
    return 0;  // inside the triangle or on its border
  }
  return 1;
}

// Fills the gap with the last entry instead of shifting the list: removing 4 from 4, 7, 9 leaves
// 9, 7. The corner must be in the list.
void ZUTriangulator::RemoveFromReflexList(int inCorner)
{
  const int16 position = mRing[inCorner].mReflexIndex;
  const int16 last = mReflexList.GetLast();
  mReflexList[position] = last;
  mRing[last].mReflexIndex = position;
  mReflexList.SetLength(mReflexList.GetLength() - 1);
  // Must come last: if the corner is itself the last entry, the line that updates the moved entry
  // has just written its old position back.
  mRing[inCorner].mReflexIndex = -1;
}

void ZUTriangulator::RemoveCorner(int inCorner, const RingEntry& inEntry)
{
  (void)inCorner;
  const int prev = inEntry.mPrev;
  const int next = inEntry.mNext;
  mRing[prev].mNext = int16(next);
  mRing[next].mPrev = int16(prev);

  // Clipping an ear only narrows its neighbours' angles: a corner never becomes reflex again.
  if (mRing[next].mReflexIndex != -1 && !IsReflexTurn(prev, next, mRing[next].mNext))
    RemoveFromReflexList(next);
  if (mRing[prev].mReflexIndex != -1 && !IsReflexTurn(mRing[prev].mPrev, prev, next))
    RemoveFromReflexList(prev);
}

void ZUTriangulator::Triangulate(ZUArray<int16>& outIndices)
{
  // n corners give n - 2 triangles, so five corners give 9 indices.
  const int target = mVertCount >= 3 ? (mVertCount - 2) * 3 : 0;
  outIndices.Clear(target);
  if (target == 0)
    return;

  int corner = 0;
  int stepsSinceClip = 0;
  int remaining = mVertCount;
  int64 work = 0;
  mRanOutOfWork = false;
  for (;;)
  {
    // A copy, because the neighbours are still needed after RemoveCorner has changed the ring.
    const RingEntry entry = mRing[corner];
    ++stepsSinceClip;
    // Charges a convex corner for the reflex corners IsEar may scan: with 10 of them it costs 11,
    // a reflex corner 1.
    work += 1 + (entry.mReflexIndex == -1 ? mReflexList.GetLength() : 0);
    if (work > kMaxWork)
    {
      mRanOutOfWork = true;
      break;
    }
    if (entry.mReflexIndex == -1 && IsEar(corner, entry))
    {
      RemoveCorner(corner, entry);
      outIndices.Append(entry.mPrev);
      outIndices.Append(int16(corner));
      outIndices.Append(entry.mNext);
      stepsSinceClip = 0;
      --remaining;
    }
    // A full lap without an ear ends the run, leaving fewer than target indices.
    if (stepsSinceClip >= remaining || outIndices.GetLength() >= target)
      break;
    corner = entry.mNext;
  }
}
