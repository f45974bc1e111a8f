// Face merging and clean-up. Both build methods end with many small faces; the merge pass joins
// each face with the neighbour whose union fills its incircle best, the straight pass drops
// vertices that lie on straight runs, and runs repeat until nothing changes. The per-vertex face
// lists let both passes find a vertex's faces without scanning the mesh.
#include "engine/nav/NavMeshMerge.h"

#include <cmath>
#include <vector>

namespace
{
// Reduces a mesh of many small faces to fewer, larger convex ones. MergeFacesWithRules does the
// work for both build methods, alternating the two passes and calling the polygon helpers to judge
// each union. Faces it absorbs are only marked inactive and vertices it drops only lose their face
// lists, so indices hold throughout. RemoveUnusedVertices and then CompactFaces must follow to
// clear them away, as Optimize does. The face lists must have one entry per vertex and name the
// faces that use it.
constexpr float kNavOneDegree = 0.017453292f;
constexpr float kNavPi = 3.14159265f;

// Zero is a class of its own, so NavSameSigns matches a zero component only with another zero.
int32 NavSign(float inValue)
{
  return inValue > 0.0f ? 1 : (inValue < 0.0f ? -1 : 0);
}

bool NavSameSigns(const ZCVector3& inA, const ZCVector3& inB)
{
  return NavSign(inA.mX) == NavSign(inB.mX) && NavSign(inA.mY) == NavSign(inB.mY) &&
         NavSign(inA.mZ) == NavSign(inB.mZ);
}

void NavAddUnique(ZUArray<int32>& ioList, int32 inValue)
{
  if (!ioList.Contains(inValue))
    ioList.Append(inValue);
}

// A rejected union stays in the list with mValid false; its area and radius may then be unset and
// must not be scored.
struct NavMergeCandidate
{
  ZCNavMeshFace mFace;
  int32 mAbsorbed;
  bool mValid;
  float mArea;
};
}  // namespace

// Takes the turn at the start corner as reference and requires each later turn to have the same
// component signs, so either winding passes. Straight runs are skipped, and an edge that doubles
// back fails.
bool ZFIsConvexPolygon(const ZUArray<ZCVector3>& inOutline)
{
  const int32 n = inOutline.GetLength();
  if (n < 3)
    return false;
  // The reference turn is taken at the first vertex; on a straight run it would be no turn at
  // all and every true turn would differ from it, so the outline starts at its first corner.
  int32 start = 0;
  for (int32 i = 0; i < n; ++i)
  {
    const ZCVector3 in = (inOutline[i] - inOutline[(i + n - 1) % n]).GetNormalized();
    const ZCVector3 out = (inOutline[(i + 1) % n] - inOutline[i]).GetNormalized();
    if (!in.IsAlmostEqual(out, 0.0001f))
    {
      start = i;
      break;
    }
  }
  auto point = [&](int32 inIndex) -> const ZCVector3& { return inOutline[(start + inIndex) % n]; };
  // The closing edge, from the last point to the start. It gives the reference turn here and is
  // compared again at the end, which covers the turn at the last point.
  const ZCVector3 r = (point(0) - point(n - 1)).GetNormalized();
  ZCVector3 prev = (point(1) - point(0)).GetNormalized();
  const ZCVector3 ref = prev ^ r;
  for (int32 i = 1; i <= n - 2; ++i)
  {
    const ZCVector3 cur = (point(i + 1) - point(i)).GetNormalized();
    if (cur.IsAlmostEqual(prev, 0.0001f))
    {
      prev = cur;
      continue;
    }
    if (cur.IsAlmostEqual(-prev, 0.0001f))
      return false;
    if (!NavSameSigns(cur ^ prev, ref))
      return false;
    prev = cur;
  }
  if (r.IsAlmostEqual(prev, 0.0001f))
    return true;
  if (r.IsAlmostEqual(-prev, 0.0001f))
    return false;
  return NavSameSigns(r ^ prev, ref);
}

// Sums cross terms of x and y only, so a sloped face counts with its area seen from above. A 2 by
// 1 rectangle sums to 4 and gives 2; the absolute value makes winding irrelevant.
float ZFGetPolygonArea(const ZUArray<ZCVector3>& inPoints)
{
  const int32 n = inPoints.GetLength();
  float sum = 0.0f;
  for (int32 i = 0; i < n; ++i)
  {
    const ZCVector3& a = inPoints[i];
    const ZCVector3& b = inPoints[(i + 1) % n];
    sum += a.mX * b.mY - b.mX * a.mY;
  }
  return std::fabs(sum) * 0.5f;
}

void ZFGetPolygonDiagonalRange(const ZUArray<ZCVector3>& inPoints, float& outShortest, float& outLongest)
{
  // Both results stay at -1 when there is no diagonal, as in a triangle.
  outShortest = -1.0f;
  outLongest = -1.0f;
  const int32 n = inPoints.GetLength();
  for (int32 i = 0; i < n; ++i)
    for (int32 k = i + 2; k <= n - 1; ++k)
    {
      // The pair of first and last point is the closing edge, not a diagonal. A quad is left with
      // the pairs 0-2 and 1-3.
      if (i == 0 && k == n - 1)
        continue;
      const float d = (inPoints[k] - inPoints[i]).GetLengthSquared();
      if (outShortest < 0.0f || d < outShortest)
        outShortest = d;
      if (outLongest < 0.0f || d > outLongest)
        outLongest = d;
    }
  // Lengths are compared squared, so only the two results need a root.
  if (outShortest >= 0.0f)
    outShortest = std::sqrt(outShortest);
  if (outLongest >= 0.0f)
    outLongest = std::sqrt(outLongest);
}

void ZCNavMeshBuilder::BuildVertexAdjacency(const ZCNavMesh& inMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& outLists)
{
  outLists.Clear();
  for (int32 v = 0; v < inMesh.mVertices.GetLength(); ++v)
    new (outLists.AddEmpty()) ZCNMBVertexAdjecencyInfo();
  // Inactive faces are listed as well, and vertex indices are used unchecked, so they must lie
  // within the vertex array.
  for (int32 f = 0; f < inMesh.mFaces.GetLength(); ++f)
    for (int32 v : inMesh.mFaces[f].mVertices)
      NavAddUnique(outLists[v].mAdjecentFaces, f);
}

void ZCNavMeshBuilder::MergeFaces(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists, bool inMergePass,
                                  bool inStraightPass)
{
  MergeFacesWithRules(ioMesh, ioLists, inMergePass, inStraightPass, false);
}

void ZCMBFlatTriangleFloodFill::MergeFaces(ZCNavMesh& ioMesh, ZCNavMeshBuilder& ioBuilder)
{
  ioBuilder.MergeFacesWithRules(ioMesh, mInBuildVertexAdjecency, true, true, true);
}

void ZCNavMeshBuilder::MergeFacesWithRules(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists,
                                           bool inMergePass, bool inStraightPass, bool inFloodFill)
{
  bool changed = true;
  // The arguments choose the passes of the first round only. If that round changes something, the
  // following ones run both; if not, the loop ends.
  bool mergePass = inMergePass;
  bool straightPass = inStraightPass;
  while (changed)
  {
    changed = false;
    if (mergePass)
    {
      ZUArray<NavMergeCandidate> candidates;
      ZUArray<ZCVector3> outline;
      // A face merges at most once per round, since the loop moves on after a merge; further
      // growth waits for the next round.
      for (int32 d = 0; d < ioMesh.mFaces.GetLength(); ++d)
      {
        {
          const ZCNavMeshFace& face = ioMesh.mFaces[d];
          if (!face.mIsActive || (!inFloodFill && face.mShouldNotOptimizeOutFace))
            continue;
        }
        candidates.Clear();
        const int32 edgeCount = ioMesh.mFaces[d].mEdges.GetLength();
        for (int32 h = 0; h < edgeCount; ++h)
        {
          const ZCNavMeshFace& face = ioMesh.mFaces[d];
          const int32 r = face.mEdges[h].mAdjecentFace;
          if (r == INVALID_NAV_MESH_ID || r == d || !ioMesh.mFaces[r].mIsActive)
            continue;
          const ZCNavMeshFace& other = ioMesh.mFaces[r];
          if (!inFloodFill)
          {
            // A face beside a toggleable face keeps its outline.
            if (other.mShouldNotOptimizeOutFace)
            {
              candidates.Clear();
              break;
            }
            // Rounding can push the dot product just above 1, where acos would return NaN, hence
            // the clamp.
            const float dot = ZFClamp(face.mNormal.Dot(other.mNormal), -1.0f, 1.0f);
            if (std::acos(dot) > kNavOneDegree)
              continue;
          }
          const int32 j = face.mEdges[h].mAdjecentFaceEdge;
          const int32 m = other.mVertices.GetLength();
          NavMergeCandidate* candidate = new (candidates.AddEmpty()) NavMergeCandidate();
          candidate->mAbsorbed = r;
          candidate->mValid = true;
          candidate->mArea = 0.0f;
          ZCNavMeshFace& merged = candidate->mFace;
          merged.mIsActive = 1;
          merged.mShouldNotOptimizeOutFace = 0;
          merged.mEntities = face.mEntities;
          merged.mIncircleRadius = 0.0f;
          merged.mCenter = face.mCenter;
          merged.mNormal = face.mNormal;
          // Replaces vertex h by the other face's vertices after j. With face A B C D joined over
          // edge B-C to C B E F, h is 1 and j is 0: the result is A, then B E F, then C D, six
          // vertices. This relies on the two faces running along the shared edge in opposite
          // directions.
          for (int32 i = 0; i < face.mVertices.GetLength(); ++i)
          {
            if (i != h)
            {
              merged.mVertices.Append(face.mVertices[i]);
              merged.mEdges.Append(face.mEdges[i]);
              continue;
            }
            for (int32 step = 1; step < m; ++step)
            {
              const int32 at = (j + step) % m;
              merged.mVertices.Append(other.mVertices[at]);
              merged.mEdges.Append(other.mEdges[at]);
            }
          }
          outline.Reset();
          merged.AppendVertexLocations(ioMesh, outline);
          if (!ZFIsConvexPolygon(outline))
          {
            candidate->mValid = false;
            continue;
          }
          candidate->mArea = ZFGetPolygonArea(outline);
          // A flat outline has no area to score.
          if (!(candidate->mArea > 0.0f) || (mFaceAreaMax != 0.0f && candidate->mArea > mFaceAreaMax))
          {
            candidate->mValid = false;
            continue;
          }
          // The longest diagonal is never shorter than the shortest, so a limit below 1 could not
          // be met and instead switches the test off.
          if (mDiagonalMaxToMinRatioMax >= 1.0f)
          {
            float shortest = 0.0f;
            float longest = 0.0f;
            ZFGetPolygonDiagonalRange(outline, shortest, longest);
            if (shortest > 0.0f && longest / shortest > mDiagonalMaxToMinRatioMax)
            {
              candidate->mValid = false;
              continue;
            }
          }
          merged.ComputeCenter(ioMesh);
          merged.ComputeIncircleRadius(ioMesh);
          merged.ComputeNormal(ioMesh);
          if (mFaceIncircleRadiusMax != 0.0f && merged.mIncircleRadius > mFaceIncircleRadiusMax)
            candidate->mValid = false;
        }
        int32 best = -1;
        float bestScore = 0.0f;
        for (int32 c = 0; c < candidates.GetLength(); ++c)
        {
          if (!candidates[c].mValid)
            continue;
          const float r = candidates[c].mFace.mIncircleRadius;
          // The share of the union that its incircle covers: radius 1 gives 0.785 in an area of 4
          // but 0.393 in an area of 8, so compact shapes win. On a tie the earlier edge is kept.
          const float score = kNavPi * r * r / candidates[c].mArea;
          if (best < 0 || score > bestScore)
          {
            best = c;
            bestScore = score;
          }
        }
        if (best < 0)
          continue;
        const int32 absorbed = candidates[best].mAbsorbed;
        ZUArray<ZEEntity*> entities = ioMesh.mFaces[absorbed].mEntities;
        ioMesh.mFaces[d] = candidates[best].mFace;
        // The absorbed face keeps its slot and vertex list; the loop below still reads that list
        // to move its vertices over to face d.
        ioMesh.mFaces[absorbed].mIsActive = 0;
        for (ZEEntity* entity : entities)
          if (!ioMesh.mFaces[d].mEntities.Contains(entity))
            ioMesh.mFaces[d].mEntities.Append(entity);
        // The merged outline numbers its edges anew and took some from the absorbed face, so links
        // held by the neighbours are out of date at this point.
        ioMesh.RelinkFaceEdges(d);
        for (int32 v : ioMesh.mFaces[absorbed].mVertices)
        {
          ioLists[v].mAdjecentFaces.Remove(absorbed);
          NavAddUnique(ioLists[v].mAdjecentFaces, d);
        }
        changed = true;
      }
    }
    if (straightPass)
    {
      // A vertex goes only when no active face in its list needs it: in each of them it must lie
      // on a straight run and leave at least three vertices behind.
      for (int32 v = 0; v < ioLists.GetLength(); ++v)
      {
        ZUArray<int32>& faces = ioLists[v].mAdjecentFaces;
        bool stays = false;
        for (int32 t : faces)
        {
          const ZCNavMeshFace& face = ioMesh.mFaces[t];
          if (!face.mIsActive)
            continue;
          const int32 at = face.mVertices.Find(v);
          // A triangle keeps its vertices: a face needs three.
          if (at < 0 || face.mVertices.GetLength() <= 3 || face.IsCornerVertex(ioMesh, at))
          {
            stays = true;
            break;
          }
        }
        // An empty list means the vertex is already gone. Without this test it would set changed
        // in every round and the outer loop would never end.
        if (stays || faces.IsEmpty())
          continue;
        // Backwards, because the entries are removed on the way.
        for (int32 entry = faces.GetLength() - 1; entry >= 0; --entry)
        {
          const int32 t = faces[entry];
          faces.RemoveAt(entry);
          ZCNavMeshFace& face = ioMesh.mFaces[t];
          if (!face.mIsActive)
            continue;
          const int32 e = face.mVertices.Find(v);
          const int32 n = face.mVertices.GetLength();
          // The edge that ends at the removed vertex takes over the length of the one that starts
          // there.
          const int32 before = e == 0 ? n - 1 : e - 1;
          face.mEdges[before].mHalfLength += face.mEdges[e].mHalfLength;
          const int32 g = face.mEdges[e].mAdjecentFace;
          const int32 j = face.mEdges[e].mAdjecentFaceEdge;
          // The index of the surviving edge after the removal. With five vertices and e 0, edge 4
          // moves down to 3; with e 2 it is edge 1, which does not move.
          const int32 mergedEdge = e == 0 ? n - 2 : e - 1;
          face.mVertices.RemoveAt(e);
          face.mEdges.RemoveAt(e);
          // The neighbour's edge j faced the edge just removed, so it is pointed at the surviving
          // one.
          if (g != INVALID_NAV_MESH_ID)
          {
            ioMesh.mFaces[g].mEdges[j].mAdjecentFace = t;
            ioMesh.mFaces[g].mEdges[j].mAdjecentFaceEdge = mergedEdge;
          }
          face.ComputeCenter(ioMesh);
          face.ComputeIncircleRadius(ioMesh);
          ioMesh.RelinkFaceEdges(t);
        }
        changed = true;
      }
    }
    // A merge can leave new straight runs, and dropping vertices can make new unions acceptable,
    // so later rounds need both passes.
    mergePass = true;
    straightPass = true;
  }
}

void ZCNavMeshBuilder::RemoveTrailingUnusedVertices(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists)
{
  // Shortens both arrays in step and stops at the last vertex still in use.
  while (!ioLists.IsEmpty() && ioLists.GetLast().mAdjecentFaces.IsEmpty() && !ioMesh.mVertices.IsEmpty())
  {
    ioLists.RemoveLast();
    ioMesh.mVertices.RemoveLast();
  }
}

void ZCNavMeshBuilder::RemoveUnusedVertices(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>& ioLists)
{
  const int32 originalCount = ioMesh.mVertices.GetLength();
  RemoveTrailingUnusedVertices(ioMesh, ioLists);
  // Maps an old index to its new one; -1 means the vertex did not move.
  std::vector<int32> moved(size_t(originalCount), -1);
  for (int32 k = 0; k < ioMesh.mVertices.GetLength(); ++k)
  {
    if (!ioLists[k].mAdjecentFaces.IsEmpty())
      continue;
    // The trailing clean-up has run, so the last vertex is in use and cannot be k itself. With
    // vertices 1 and 3 of five unused, 4 moves into 1, then 4 and 3 are cut off and three remain.
    const int32 last = ioMesh.mVertices.GetLastIndex();
    ioMesh.mVertices[k] = ioMesh.mVertices[last];
    ioLists[k] = ioLists[last];
    if (moved[size_t(last)] < 0)
      moved[size_t(last)] = k;
    ioLists[last].mAdjecentFaces.Clear();
    RemoveTrailingUnusedVertices(ioMesh, ioLists);
  }
  // One look-up is enough: a filled slot lies below the later ones and is not moved again.
  for (ZCNavMeshFace& face : ioMesh.mFaces)
    for (int32& v : face.mVertices)
      if (v >= 0 && v < originalCount && moved[size_t(v)] >= 0)
        v = moved[size_t(v)];
}

void ZCNavMeshBuilder::RemoveSmallFaces(ZCNavMesh& ioMesh)
{
  // A minimum of 0 turns the removal off.
  if (mFaceAreaMin == 0.0f)
    return;
  for (ZCNavMeshFace& face : ioMesh.mFaces)
  {
    // The flag is set from the area alone, whatever it was before, so absorbed faces must have
    // been compacted away first. An area equal to the minimum is removed.
    face.mIsActive = 0;
    ZUArray<ZCVector3> outline;
    face.AppendVertexLocations(ioMesh, outline);
    if (ZFGetPolygonArea(outline) > mFaceAreaMin)
      face.mIsActive = 1;
  }
  ioMesh.CompactFaces();
}

void ZCNavMeshBuilder::Optimize(ZCNavMesh& ioMesh, ZUArray<ZCNMBVertexAdjecencyInfo>* ioLists, bool inMergePass,
                                bool inStraightPass)
{
  if (ioMesh.mFaces.IsEmpty())
    return;
  ZUArray<ZCNMBVertexAdjecencyInfo> own;
  // Lists passed in are used and altered in place and must already match the mesh; without them a
  // local set is built.
  ZUArray<ZCNMBVertexAdjecencyInfo>& lists = ioLists ? *ioLists : own;
  if (!ioLists)
    BuildVertexAdjacency(ioMesh, lists);
  MergeFaces(ioMesh, lists, inMergePass, inStraightPass);
  // Must come before CompactFaces, since the lists refer to faces by their present indices.
  RemoveUnusedVertices(ioMesh, lists);
  ioMesh.CompactFaces();
}
