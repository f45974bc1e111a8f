// The nav mesh's quad tree (a recursive x/y halving of the mesh's extent whose leaves list the
// faces overlapping them) and the two face lookups: through the tree, or by a scan of every face.
// Both answer the face containing the point or else a nearby face reachable in a straight line.
//
// The tree is not stored with its cells: a node's cell follows from the root cell and the splits,
// and a half gets a child only when a face overlaps it, so the descent compares against
// mDividePoint and takes the first child for >= and the last for <.
#include "engine/nav/NavMesh.h"

#include <cmath>

#include "engine/physics/Octree.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/IntersectionTests.h"

namespace
{
constexpr uint32 kNavSweepFlags = 0xA0;
constexpr int32 kNavLeafFaceCount = 5;

// A straight move from inStart by inMove: sphere sweep for a radius above 0, line sweep for 0.
// Unobstructed when nothing is hit or no hit blocks.
bool NavIsMoveUnobstructed(const ZCNavMesh& inMesh, const ZCVector3& inStart, const ZCVector3& inMove, float inRadius,
                        ZOVisibleDonk* inIgnoreDonk)
{
  ZCSweepInfo sweep;
  sweep.mMainDonk = inIgnoreDonk;
  sweep.mCurLocation = inStart;
  sweep.mDeltaMove = inMove;
  sweep.mDeltaTime = gFrameDeltaTime;
  sweep.mRadius = inRadius;
  const int32 kind = inRadius > 0.0f ? ESSK_Sphere : ESSK_Line;
  bool hit = false;
  // An installed override answers the sweep in place of the octree. With neither of them present,
  // hit stays false and the move counts as unobstructed.
  if (ZUDynOctreeNode::sSweepOverride)
    hit = ZUDynOctreeNode::sSweepOverride->Sweep(kind, sweep, kNavSweepFlags);
  else if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
    hit = kind == ESSK_Sphere ? root->SweepShape(ESSK_Sphere, sweep, kNavSweepFlags)
                              : root->SweepLineForHits(sweep, kNavSweepFlags);
  return !hit || !inMesh.HasBlockingHit(sweep.mHits);
}

// Projects the point onto the segment, clamps to its ends and returns the squared distance. For
// inA (0,0,0), inB (10,0,0) and inP (12,3,0), t is 120 / 100 = 1.2, clamped to 1, so the result is
// 4 + 9 = 13. A segment of zero length is measured from inA.
float NavSegmentDistanceSquared(const ZCVector3& inP, const ZCVector3& inA, const ZCVector3& inB)
{
  const ZCVector3 ab = inB - inA;
  const float lengthSquared = ab.GetLengthSquared();
  float t = lengthSquared > 0.0f ? (inP - inA).Dot(ab) / lengthSquared : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return (inP - (inA + ab * t)).GetLengthSquared();
}

struct NavEdgeCandidate
{
  int32 mFace;
  ZCVector3 mMidpoint;
  int32 mEdge;
  float mDistance;
};
}  // namespace

// ---- Polygon helpers ----

bool ZFGetPolygonNormal(const ZUArray<ZCVector3>& inPoints, ZCVector3& outNormal)
{
  const int32 n = inPoints.GetLength();
  if (n < 3)
    return false;
  const ZCVector3 d0 = (inPoints[1] - inPoints[0]).GetNormalized();
  const ZCVector3 minusD0 = -d0;
  // Looks for the first edge not parallel to edge 0, since parallel edges have no cross product to
  // normalize. With (0,0,0), (1,0,0), (2,0,0), (2,1,0) the edge at i = 2 is passed over, and i = 3
  // gives (1,0,0) x (1,1,0) = (0,0,1). If none is found, outNormal stays untouched.
  for (int32 i = 2; i < n; ++i)
  {
    const ZCVector3 d = (inPoints[i] - inPoints[i - 1]).GetNormalized();
    if (!d.IsAlmostEqual(d0, 0.0001f) && !d.IsAlmostEqual(minusD0, 0.0001f))
    {
      outNormal = ((inPoints[1] - inPoints[0]) ^ (inPoints[i] - inPoints[1])).GetNormalized();
      return true;
    }
  }
  return false;
}

void ZFTriangulatePolygonFan(const ZUArray<ZCVector3>& inPoints, ZUArray<ZCTriangle3>& outTriangles)
{
  const int32 n = inPoints.GetLength();
  if (n < 3)
    return;
  ZCVector3 r = (inPoints[1] - inPoints[0]).GetNormalized();
  for (int32 i = 2; i < n; ++i)
  {
    const ZCVector3 d = (inPoints[i] - inPoints[0]).GetNormalized();
    // A vertex in the same direction from vertex 0 would give a flat triangle. Nothing is lost by
    // the skip, as the next triangle uses inPoints[i - 1], the end of the straight run: (0,0),
    // (1,0), (2,0), (2,2) gives one triangle, of vertices 0, 2 and 3.
    if (d.IsAlmostEqual(r, 0.0001f))
      continue;
    r = d;
    outTriangles.Append(ZCTriangle3(inPoints[0], inPoints[i - 1], inPoints[i], true));
  }
}

// Walks the same fan as ZFTriangulatePolygonFan and tests the point against each triangle. Only
// the part of the offset in the triangle's plane enters the dot products, so a point straight
// above or below a face counts as inside.
bool ZFIsPointInPolygon(const ZUArray<ZCVector3>& inPoints, const ZCVector3& inPoint)
{
  const int32 n = inPoints.GetLength();
  if (n < 3)
    return false;
  ZCVector3 r = (inPoints[1] - inPoints[0]).GetNormalized();
  for (int32 i = 2; i < n; ++i)
  {
    const ZCVector3 d = (inPoints[i] - inPoints[0]).GetNormalized();
    if (d.IsAlmostEqual(r, 0.0001f))
      continue;
    r = d;
    // Barycentric coordinates of the point in the plane of (p0, p[i - 1], p[i]).
    const ZCVector3& a = inPoints[0];
    const ZCVector3 v0 = inPoints[i] - a;
    const ZCVector3 v1 = inPoints[i - 1] - a;
    const ZCVector3 v2 = inPoint - a;
    const float dot00 = v0.Dot(v0);
    const float dot01 = v0.Dot(v1);
    const float dot02 = v0.Dot(v2);
    const float dot11 = v1.Dot(v1);
    const float dot12 = v1.Dot(v2);
    const float denominator = dot00 * dot11 - dot01 * dot01;
    if (denominator == 0.0f)
      continue;
    const float inverse = 1.0f / denominator;
    const float u = (dot11 * dot02 - dot01 * dot12) * inverse;
    const float v = (dot00 * dot12 - dot01 * dot02) * inverse;
    // For sides (0,4) and (4,0) and the offset (1,1), u and v are both 16 * 4 / 256 = 0.25, which
    // is inside. The offset (2,2) gives 0.5 each, and their sum of 1 fails the strict test.
    if (u > 0.0f && v > 0.0f && u + v < 1.0f)
      return true;
  }
  return false;
}

// ---- Tree build ----

ZCRect ZCNavMesh::GetRootCell() const
{
  if (mVertices.IsEmpty())
    return ZCRect(0.0f, 0.0f, 0.0f, 0.0f);
  float minX = mVertices[0].mLocation.mX;
  float maxX = minX;
  float minY = mVertices[0].mLocation.mY;
  float maxY = minY;
  for (const ZCNavMeshVertex& vertex : mVertices)
  {
    minX = ZFMin(minX, vertex.mLocation.mX);
    maxX = ZFMax(maxX, vertex.mLocation.mX);
    minY = ZFMin(minY, vertex.mLocation.mY);
    maxY = ZFMax(maxY, vertex.mLocation.mY);
  }
  // The maxima go first, so mTopLeft is the high corner. The first half cut from a cell is then
  // its high side, which the >= in FindLeaf relies on.
  return ZCRect(maxX, maxY, minX, minY);
}

// Separating-axis test in x and y: two convex shapes are apart exactly when the normal of an edge
// of either one keeps their projections apart.
bool ZCNavMesh::FaceOverlapsRect(int32 inFace, const ZCRect& inRect) const
{
  const ZCNavMeshFace& face = mFaces[inFace];
  const int32 n = face.mVertices.GetLength();
  const float x0 = inRect.mTopLeft.mX;
  const float y0 = inRect.mTopLeft.mY;
  const float x1 = inRect.mBottomRight.mX;
  const float y1 = inRect.mBottomRight.mY;
  const float corners[4][2] = {{x1, y1}, {x0, y1}, {x0, y0}, {x1, y0}};
  auto separates = [&](float inAxisX, float inAxisY) {
    float faceMin = 0.0f, faceMax = 0.0f, rectMin = 0.0f, rectMax = 0.0f;
    for (int32 i = 0; i < n; ++i)
    {
      const ZCVector3& p = face.GetVertexLocation(*this, i);
      const float s = p.mX * inAxisX + p.mY * inAxisY;
      faceMin = i == 0 ? s : ZFMin(faceMin, s);
      faceMax = i == 0 ? s : ZFMax(faceMax, s);
    }
    for (int32 i = 0; i < 4; ++i)
    {
      const float s = corners[i][0] * inAxisX + corners[i][1] * inAxisY;
      rectMin = i == 0 ? s : ZFMin(rectMin, s);
      rectMax = i == 0 ? s : ZFMax(rectMax, s);
    }
    // The strict comparisons make touching count as overlap, so a face that only borders a split
    // line is listed in both halves.
    return faceMax < rectMin || rectMax < faceMin;
  };
  for (int32 i = 0; i < n; ++i)
  {
    const ZCVector3& a = face.GetVertexLocation(*this, i);
    const ZCVector3& b = face.GetVertexLocation(*this, (i + 1) % n);
    if (separates(-(b.mY - a.mY), b.mX - a.mX))
      return false;
  }
  for (int32 i = 0; i < 4; ++i)
  {
    const float* a = corners[i];
    const float* b = corners[(i + 1) % 4];
    if (separates(-(b[1] - a[1]), b[0] - a[0]))
      return false;
  }
  return true;
}

void ZCNavMesh::BuildQuadTree()
{
  mQuadTree.Clear();
  new (mQuadTree.AddEmpty()) ZCNavMeshQuadTreeNode();
  mQuadTree[0].mDividePoint = 0.0f;
  ZUArray<int32> all;
  for (int32 f = 0; f < mFaces.GetLength(); ++f)
    all.Append(f);
  // The split axis is not stored in the nodes. FindLeaf also starts along x and alternates, and
  // the two must stay in step.
  BuildQuadTree(0, all, true, mQuadTree, GetRootCell(), 0);
}

// A half lies inside its parent, so only the parent's faces can overlap it; they are tested in
// index order, as a test of every face would list them.
void ZCNavMesh::BuildQuadTree(int32 inNode, const ZUArray<int32>& inFaces, bool inSplitAlongX,
                              ZUArray<ZCNavMeshQuadTreeNode>& ioNodes, const ZCRect& inCell, int32 inDepth)
{
  // Six faces sharing a vertex all overlap whichever cell holds it, however small, so the face
  // count alone would never end the recursion; the depth limit does.
  if (inFaces.GetLength() <= kNavLeafFaceCount || inDepth >= kNavMeshQuadTreeMaxDepth)
  {
    for (int32 face : inFaces)
      ioNodes[inNode].mFaceIndex.Append(face);
    return;
  }
  const float first = inSplitAlongX ? inCell.mTopLeft.mX : inCell.mTopLeft.mY;
  const float second = inSplitAlongX ? inCell.mBottomRight.mX : inCell.mBottomRight.mY;
  const float middle = (first + second) * 0.5f;
  ioNodes[inNode].mDividePoint = middle;
  ZCRect halfA = inCell;
  ZCRect halfB = inCell;
  if (inSplitAlongX)
  {
    halfA.mBottomRight.mX = middle;
    halfB.mTopLeft.mX = middle;
  }
  else
  {
    halfA.mBottomRight.mY = middle;
    halfB.mTopLeft.mY = middle;
  }
  ZUArray<int32> facesA;
  ZUArray<int32> facesB;
  for (int32 face : inFaces)
  {
    if (FaceOverlapsRect(face, halfA))
      facesA.Append(face);
    if (FaceOverlapsRect(face, halfB))
      facesB.Append(face);
  }
  const ZUArray<int32>* lists[2] = {&facesA, &facesB};
  const ZCRect* cells[2] = {&halfA, &halfB};
  for (int32 h = 0; h < 2; ++h)
  {
    if (lists[h]->IsEmpty())
      continue;
    // The child is named by index because growing the array can move it. For the same reason node
    // is not used after the recursion below, and ioNodes[inNode] is looked up afresh.
    const int32 child = ioNodes.GetLength();
    ZCNavMeshQuadTreeNode* node = new (ioNodes.AddEmpty()) ZCNavMeshQuadTreeNode();
    node->mDividePoint = 0.0f;
    // The high half is appended first, which gives FindLeaf its order. If the other half is empty,
    // the sole child is both first and last, so either comparison leads to it.
    ioNodes[inNode].mChildNodes.Append(child);
    BuildQuadTree(child, *lists[h], !inSplitAlongX, ioNodes, *cells[h], inDepth + 1);
  }
}

// ---- Lookups ----

int32 ZCNavMesh::FindLeaf(const ZCVector3& inPoint) const
{
  if (mQuadTree.IsEmpty())
    return -1;
  int32 node = 0;
  bool alongX = true;
  // Only dividing coordinates are compared, so a point outside the root cell still ends in a leaf.
  while (!mQuadTree[node].mChildNodes.IsEmpty())
  {
    const ZCNavMeshQuadTreeNode& current = mQuadTree[node];
    const float coordinate = alongX ? inPoint.mX : inPoint.mY;
    node = coordinate >= current.mDividePoint ? current.mChildNodes[0] : current.mChildNodes.GetLast();
    alongX = !alongX;
  }
  return node;
}

// With a tree, looks only at the faces listed in the point's leaf; a nearer face outside it is not
// considered. An empty leaf leaves outFace at INVALID_NAV_MESH_ID.
void ZCNavMesh::FindFace(const ZCVector3& inPoint, int32& outFace, int32& outIsInside, float inRadius,
                         ZOVisibleDonk* inIgnoreDonk, int32 inSpare) const
{
  if (mQuadTree.IsEmpty())
  {
    int32 edge = -1;
    FindFaceBruteForce(inPoint, outFace, outIsInside, edge, inRadius, inIgnoreDonk, inSpare);
    return;
  }
  const ZCNavMeshQuadTreeNode& leaf = mQuadTree[FindLeaf(inPoint)];
  outIsInside = 0;
  outFace = INVALID_NAV_MESH_ID;
  // A negative radius skips both the inside test and the sweeps: the answer is the lowest face
  // index in the leaf, with outIsInside left at 0.
  if (inRadius < 0.0f)
  {
    if (!leaf.mFaceIndex.IsEmpty())
      outFace = leaf.mFaceIndex[0];
    return;
  }
  const int32 count = leaf.mFaceIndex.GetLength();
  ZUArray<ZCVector3> midpoints;
  midpoints.SetCapacity(count);
  ZUArray<ZCVector3> points;
  for (int32 k = 0; k < count; ++k)
  {
    const ZCNavMeshFace& face = mFaces[leaf.mFaceIndex[k]];
    points.Reset();
    face.AppendVertexLocations(*this, points);
    if (ZFIsPointInPolygon(points, inPoint))
    {
      outFace = leaf.mFaceIndex[k];
      outIsInside = 1;
      return;
    }
    // From the closing edge on; the first nearest midpoint wins.
    const int32 n = points.GetLength();
    ZCVector3 best(0.0f, 0.0f, 0.0f);
    float bestDistance = 0.0f;
    for (int32 e = 0; e < n; ++e)
    {
      const ZCVector3& a = points[(e + n - 1) % n];
      const ZCVector3& b = points[e];
      const ZCVector3 mid = (a + b) * 0.5f;
      const float distance = (mid - inPoint).GetLengthSquared();
      if (e == 0 || distance < bestDistance)
      {
        best = mid;
        bestDistance = distance;
      }
    }
    midpoints.Append(best);
  }
  float bestLength = 1e37f;
  bool takenUnobstructed = false;
  for (int32 k = 0; k < count; ++k)
  {
    const ZCVector3 move = midpoints[k] - inPoint;
    const float length = move.GetLengthSquared();
    // Only a shorter move can replace the best; the sweep decides whether it may.
    if (!(length < bestLength))
      continue;
    const bool unobstructed = NavIsMoveUnobstructed(*this, inPoint, move, inRadius, inIgnoreDonk);
    // A blocked face may be taken as long as no unobstructed one has been; after that only a
    // shorter unobstructed move replaces it. Squared lengths of 9 blocked, 4 clear and 1 blocked,
    // in this order, end with the face at 4.
    if (unobstructed || !takenUnobstructed)
    {
      bestLength = length;
      outFace = leaf.mFaceIndex[k];
      takenUnobstructed = takenUnobstructed || unobstructed;
    }
  }
}

// Scans the mesh in index order, and the first face containing the point ends the search at once.
// The nearest edges are collected on the way and used only if no face contains it.
void ZCNavMesh::FindFaceBruteForce(const ZCVector3& inPoint, int32& outFace, int32& outIsInside, int32& outEdge,
                                   float inRadius, ZOVisibleDonk* inIgnoreDonk, int32 inSpare) const
{
  (void)inSpare;
  outFace = INVALID_NAV_MESH_ID;
  outEdge = -1;
  outIsInside = 0;
  if (mFaces.IsEmpty())
    return;
  // Without sweeps the nearest edge is the answer, so one slot is enough. Otherwise the ten
  // nearest edges are kept, and no others are tried.
  const int32 capacity = inRadius < 0.0f ? 1 : 10;
  NavEdgeCandidate candidates[10];
  int32 candidateCount = 0;
  ZUArray<ZCVector3> points;
  for (int32 f = 0; f < mFaces.GetLength(); ++f)
  {
    points.Reset();
    mFaces[f].AppendVertexLocations(*this, points);
    const int32 n = points.GetLength();
    // A face without a normal (a straight outline) contains no point.
    ZCVector3 normal(0.0f, 0.0f, 0.0f);
    if (n > 0 && ZFGetPolygonNormal(points, normal))
    {
      // The dot product is the signed height above the face's plane. With normal (0,0,1), a plane
      // at z = 2 and a point at z = 5 it is 3, which brings the point down to z = 2.
      const ZCVector3 projected = inPoint - normal * (inPoint - points[0]).Dot(normal);
      if (ZFIsPointInPolygon(points, projected))
      {
        outFace = f;
        outEdge = -1;
        outIsInside = 1;
        return;
      }
    }
    for (int32 j = 0; j < n; ++j)
    {
      const ZCVector3& a = points[(j + n - 1) % n];
      const ZCVector3& b = points[j];
      const NavEdgeCandidate candidate = {f, (a + b) * 0.5f, j, NavSegmentDistanceSquared(inPoint, a, b)};
      if (candidateCount == capacity)
      {
        if (!(candidate.mDistance < candidates[candidateCount - 1].mDistance))
          continue;
        // A full list gives up its farthest entry, which keeps the shift below within the array.
        // The list stays sorted by distance, and an equal distance goes after the entries already
        // there.
        --candidateCount;
      }
      int32 at = 0;
      while (at < candidateCount && !(candidates[at].mDistance > candidate.mDistance))
        ++at;
      for (int32 m = candidateCount; m > at; --m)
        candidates[m] = candidates[m - 1];
      candidates[at] = candidate;
      ++candidateCount;
    }
  }
  if (candidateCount == 0)
    return;
  if (inRadius < 0.0f)
  {
    outFace = candidates[0].mFace;
    outEdge = candidates[0].mEdge;
    return;
  }
  // Edges are tried from the nearest on, each by a move to its midpoint. If all are blocked,
  // outFace and outEdge keep their invalid values.
  for (int32 c = 0; c < candidateCount; ++c)
  {
    if (NavIsMoveUnobstructed(*this, inPoint, candidates[c].mMidpoint - inPoint, inRadius, inIgnoreDonk))
    {
      outFace = candidates[c].mFace;
      outEdge = candidates[c].mEdge;
      return;
    }
  }
}
