// Navigation mesh data: face and mesh operations, validation, and the checks a mesh read from a
// sector file must pass before anything indexes with its numbers.
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/nav/NavWorldFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/IntersectionTests.h"

// Builds, edits and checks a polygon mesh whose faces refer to shared vertices, and to each other,
// by index. A face caches values derived from its vertices (centre, incircle radius, normal, edge
// half lengths, distances to neighbours), so a change of vertices or links has to be followed by
// the matching compute or relink call. Faces are added unlinked, joined by RebuildAdjacency, and,
// once some are marked inactive, squeezed together by CompactFaces. For a mesh read from storage
// CheckLoaded comes first, as it proves the indices in range; Validate follows those indices
// unchecked and compares the cached values with freshly computed ones.
ZREFL_DEFINE_RECORD(ZCNavMeshVertex, ZCNAVMESHVERTEX_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshFaceEdge, ZCNAVMESHFACEEDGE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshFace, ZCNAVMESHFACE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshQuadTreeNode, ZCNAVMESHQUADTREENODE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMesh, ZCNAVMESH_MEMBERS)

namespace
{
// Distance from P to the infinite line through A and B; |P - A| when A equals B.
float NavDistanceToLine(const ZCVector3& inP, const ZCVector3& inA, const ZCVector3& inB)
{
  const ZCVector3 ab = inB - inA;
  const float length = ab.GetLength();
  // A zero-length edge would divide by zero below. Otherwise the cross product's length is the
  // area of the parallelogram on AP and AB, and dividing by the base AB leaves the height: P
  // (0,3,0), A (0,0,0), B (4,0,0) gives 12 / 4 = 3.
  if (length == 0.0f)
    return (inP - inA).GetLength();
  return ((inP - inA) ^ ab).GetLength() / length;
}

// The tolerance is absolute. Near a coordinate of 10000 neighbouring floats lie about 0.001 apart,
// so a difference of one rounding step already counts as off. Validate therefore has to repeat the
// arithmetic of the Compute methods in the same order.
bool NavIsOff(float inA, float inB)
{
  return std::fabs(inA - inB) > 0.0001f;
}

// An edge with no face across it. The zero lengths are placeholders that satisfy CheckLoaded;
// callers compute the half length once the face's vertex list is in place.
ZCNavMeshFaceEdge NavMakeEdge()
{
  ZCNavMeshFaceEdge edge;
  edge.mHalfLength = 0.0f;
  edge.mAdjecentFace = INVALID_NAV_MESH_ID;
  edge.mAdjecentFaceEdge = -1;
  edge.mAdjecentFaceDistance = 0.0f;
  return edge;
}
}  // namespace

void ZFGetTriangleNormal(ZCVector3& outNormal, const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC)
{
  // For A (0,0,0), B (1,0,0), C (0,1,0) the cross product is (1,0,0) x (-1,1,0) = (0,0,1): the
  // normal points to the side from which the corners run counterclockwise. Swapping two corners
  // flips it.
  outNormal = ((inB - inA) ^ (inC - inB)).GetNormalized();
}

// ---- Face operations ----

const ZCVector3& ZCNavMeshFace::GetVertexLocation(const ZCNavMesh& inMesh, int32 inIndex) const
{
  // Two lookups: inIndex is a corner of this face, and the number stored there is an index into
  // the mesh's vertices. Neither is range-checked. The result refers into the mesh's own array, so
  // don't hold it while that array changes.
  return inMesh.mVertices[mVertices[inIndex]].mLocation;
}

// The centre is the plain average of the vertices, not the centroid of the area, so a vertex added
// in the middle of an edge shifts it. The face needs at least one vertex, or this divides by zero.
void ZCNavMeshFace::ComputeCenter(const ZCNavMesh& inMesh)
{
  ZCVector3 sum(0.0f, 0.0f, 0.0f);
  for (int32 i = 0; i < mVertices.GetLength(); ++i)
    sum += GetVertexLocation(inMesh, i);
  mCenter = sum / float(mVertices.GetLength());
}

// Takes the smallest distance from mCenter to the edge lines, so ComputeCenter has to run first. A
// 4 by 2 rectangle gives 1, 2, 1, 2 and therefore a radius of 1.
void ZCNavMeshFace::ComputeIncircleRadius(const ZCNavMesh& inMesh)
{
  const int32 n = mVertices.GetLength();
  ZFAssert(mVertices.GetLength() > 2);
  float smallest = 0.0f;
  for (int32 i = 0; i < n; ++i)
  {
    const float d = NavDistanceToLine(mCenter, GetVertexLocation(inMesh, i), GetVertexLocation(inMesh, (i + 1) % n));
    if (i == 0 || d < smallest)
      smallest = d;
  }
  mIncircleRadius = smallest;
}

// Edge i joins vertex i and vertex (i + 1) % n; in a quad, edge 3 joins vertices 3 and 0. The rest
// of the mesh code relies on this pairing, so mVertices and mEdges must stay equally long and in
// step.
void ZCNavMeshFace::ComputeEdgeHalfLength(const ZCNavMesh& inMesh, int32 inEdge)
{
  const int32 n = mVertices.GetLength();
  mEdges[inEdge].mHalfLength =
      (GetVertexLocation(inMesh, inEdge) - GetVertexLocation(inMesh, (inEdge + 1) % n)).GetLength() * 0.5f;
}

ZCBox3 ZCNavMeshFace::GetBoundingBox(const ZCNavMesh& inMesh) const
{
  if (mVertices.IsEmpty())
    return ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  // The box starts at a real vertex. Starting from zero would stretch it to the origin for a face
  // that lies elsewhere.
  const ZCVector3& first = GetVertexLocation(inMesh, 0);
  ZCBox3 box(first.mX, first.mY, first.mZ, first.mX, first.mY, first.mZ);
  for (int32 i = 1; i < mVertices.GetLength(); ++i)
  {
    const ZCVector3& p = GetVertexLocation(inMesh, i);
    box.mMin = ZCVector3(ZFMin(box.mMin.mX, p.mX), ZFMin(box.mMin.mY, p.mY), ZFMin(box.mMin.mZ, p.mZ));
    box.mMax = ZCVector3(ZFMax(box.mMax.mX, p.mX), ZFMax(box.mMax.mY, p.mY), ZFMax(box.mMax.mZ, p.mZ));
  }
  return box;
}

void ZCNavMeshFace::ComputeNormal(const ZCNavMesh& inMesh, ZCVector3& outNormal) const
{
  ZUArray<ZCVector3> points;
  AppendVertexLocations(inMesh, points);
  ZFGetPolygonNormal(points, outNormal);
}

void ZCNavMeshFace::GetEdgeEndPoints(const ZCNavMesh& inMesh, int32 inEdge, ZCVector3& outA, ZCVector3& outB) const
{
  outA = GetVertexLocation(inMesh, inEdge);
  outB = GetVertexLocation(inMesh, (inEdge + 1) % mVertices.GetLength());
}

// A vertex is a corner when the direction of travel changes there. With neighbours (0,0,0) and
// (2,0,0), a vertex at (1,0,0) has the same direction before and after and is none, as with a
// vertex put on a straight edge by SplitEdge.
bool ZCNavMeshFace::IsCornerVertex(const ZCNavMesh& inMesh, int32 inIndex) const
{
  const int32 n = mVertices.GetLength();
  // Adding n keeps the index from going negative: for vertex 0 of 4 this gives 3, whereas -1 % 4
  // is -1 in C++.
  const ZCVector3& p = GetVertexLocation(inMesh, (inIndex + n - 1) % n);
  const ZCVector3& c = GetVertexLocation(inMesh, inIndex);
  const ZCVector3& q = GetVertexLocation(inMesh, (inIndex + 1) % n);
  return !(c - p).GetNormalized().IsAlmostEqual((q - c).GetNormalized(), 0.0001f);
}

void ZCNavMeshFace::AppendVertexLocations(const ZCNavMesh& inMesh, ZUArray<ZCVector3>& ioPoints) const
{
  for (int32 i = 0; i < mVertices.GetLength(); ++i)
    ioPoints.Append(GetVertexLocation(inMesh, i));
}

void ZCNavMeshFace::AppendTransformedVertexLocations(const ZCNavMesh& inMesh, const ZCMatrix& inMatrix,
                                                     ZUArray<ZCVector3>& ioPoints) const
{
  const float* m = inMatrix.mElements;
  for (int32 i = 0; i < mVertices.GetLength(); ++i)
  {
    const ZCVector3& p = GetVertexLocation(inMesh, i);
    ioPoints.Append(ZCVector3(m[0] * p.mX + m[1] * p.mY + m[2] * p.mZ + m[3],
                              m[4] * p.mX + m[5] * p.mY + m[6] * p.mZ + m[7],
                              m[8] * p.mX + m[9] * p.mY + m[10] * p.mZ + m[11]));
  }
}

// ---- Mesh operations ----

int32 ZCNavMesh::CountActiveFaces() const
{
  int32 count = 0;
  for (const ZCNavMeshFace& face : mFaces)
    count += face.mIsActive ? 1 : 0;
  return count;
}

void ZCNavMesh::Clear()
{
  mVertices.Clear();
  mFaces.Clear();
  mQuadTree.Clear();
}

// The vertices must already be in the mesh, at least three of them, because the metrics are
// computed from their locations here. The new face's edges are unlinked, and no existing face
// learns of it until the adjacency is rebuilt.
int32 ZCNavMesh::AddFace(const ZUArray<int32>& inVertexIndices)
{
  ZCNavMeshFace* face = new (mFaces.AddEmpty()) ZCNavMeshFace();
  face->mCenter = ZCVector3(0.0f, 0.0f, 0.0f);
  face->mIsActive = 1;
  face->mShouldNotOptimizeOutFace = 0;
  face->mVertices = inVertexIndices;
  face->mIncircleRadius = 0.0f;
  // ComputeNormal leaves its output alone for a degenerate outline, so this zero is what such a
  // face ends up with.
  face->mNormal = ZCVector3(0.0f, 0.0f, 0.0f);
  for (int32 i = 0; i < inVertexIndices.GetLength(); ++i)
  {
    face->mEdges.Append(NavMakeEdge());
    face->ComputeEdgeHalfLength(*this, i);
  }
  // The centre comes before the radius, which is measured from it.
  face->ComputeCenter(*this);
  face->ComputeIncircleRadius(*this);
  face->ComputeNormal(*this);
  return mFaces.GetLength() - 1;
}

int32 ZCNavMesh::AddTriangleFace(int32 inA, int32 inB, int32 inC)
{
  ZUArray<int32> indices;
  indices.Append(inA);
  indices.Append(inB);
  indices.Append(inC);
  return AddFace(indices);
}

// The copy brings along its source's links and entities. Its neighbours still point back at the
// source until RelinkFaceEdges is called with the returned index. The links are plain face
// indices, so they only make sense if the source uses this mesh's numbering.
int32 ZCNavMesh::AddFaceCopy(const ZCNavMeshFace& inFace)
{
  mFaces.Append(inFace);
  mFaces.GetLast().mShouldNotOptimizeOutFace = 0;
  return mFaces.GetLength() - 1;
}

// Edges match by vertex index, not by location: two vertices at the same spot with different
// indices do not join their faces.
void ZCNavMesh::FindFaceWithEdge(int32 inA, int32 inB, int32 inExcludedFace, int32& outFace, int32& outEdge) const
{
  for (int32 f = 0; f < mFaces.GetLength(); ++f)
  {
    const ZCNavMeshFace& face = mFaces[f];
    if (f == inExcludedFace || !face.mIsActive)
      continue;
    const int32 n = face.mVertices.GetLength();
    for (int32 k = 0; k < n; ++k)
    {
      const int32 a = face.mVertices[k];
      const int32 b = face.mVertices[(k + 1) % n];
      if ((a == inA && b == inB) || (a == inB && b == inA))
      {
        outFace = f;
        outEdge = k;
        return;
      }
    }
  }
  outFace = INVALID_NAV_MESH_ID;
  outEdge = -1;
}

// Gives each edge what FindFaceWithEdge would, from one table of the active faces' edges keyed
// by their vertex pair: a scan per edge is quadratic in the face count.
void ZCNavMesh::RebuildAdjacency()
{
  struct EdgeEntry
  {
    uint64 mKey;
    int32 mFace;
    int32 mEdge;
  };
  auto keyOf = [](int32 inA, int32 inB) {
    // Ordering the pair makes both directions of an edge share a key: (7,3) and (3,7) both give 3
    // in the high half and 7 in the low half. The widening to 64 bits has to precede the shift, as
    // shifting a 32-bit value by 32 is undefined.
    const uint32 lo = uint32(inA < inB ? inA : inB);
    const uint32 hi = uint32(inA < inB ? inB : inA);
    return (uint64(lo) << 32) | hi;
  };
  std::vector<EdgeEntry> table;
  for (int32 f = 0; f < mFaces.GetLength(); ++f)
  {
    const ZCNavMeshFace& face = mFaces[f];
    if (!face.mIsActive)
      continue;
    const int32 n = face.mVertices.GetLength();
    for (int32 k = 0; k < n; ++k)
      table.push_back({keyOf(face.mVertices[k], face.mVertices[(k + 1) % n]), f, k});
  }
  // Within one key the entries stay in face and edge order: the first other face wins.
  std::stable_sort(table.begin(), table.end(),
                   [](const EdgeEntry& inA, const EdgeEntry& inB) { return inA.mKey < inB.mKey; });
  for (int32 f = 0; f < mFaces.GetLength(); ++f)
  {
    ZCNavMeshFace& face = mFaces[f];
    if (!face.mIsActive)
      continue;
    const int32 n = face.mVertices.GetLength();
    for (int32 k = 0; k < n; ++k)
    {
      const uint64 key = keyOf(face.mVertices[k], face.mVertices[(k + 1) % n]);
      auto it = std::lower_bound(table.begin(), table.end(), key,
                                 [](const EdgeEntry& inEntry, uint64 inKey) { return inEntry.mKey < inKey; });
      int32 g = INVALID_NAV_MESH_ID;
      int32 j = -1;
      for (; it != table.end() && it->mKey == key; ++it)
      {
        // Skips the face's own entries under this key. If faces 2, 5 and 9 share one edge, 2 gets
        // 5, 5 gets 2 and 9 gets 2. The link from 9 is then one-sided, and Validate reports it.
        if (it->mFace != f)
        {
          g = it->mFace;
          j = it->mEdge;
          break;
        }
      }
      ZCNavMeshFaceEdge& edge = face.mEdges[k];
      edge.mAdjecentFace = g;
      edge.mAdjecentFaceEdge = j;
      // An edge left without a neighbour keeps its former distance; Validate doesn't compare the
      // distance of such edges.
      if (g != INVALID_NAV_MESH_ID)
        edge.mAdjecentFaceDistance = (face.mCenter - mFaces[g].mCenter).GetLength();
    }
  }
}

// Makes the neighbours agree with this face: each linked edge writes its own face and edge number
// into the edge it names. Needed after a face changes its index or its edges shift position. The
// face's own links must already name the right face and edge, since they decide where the write
// lands.
void ZCNavMesh::RelinkFaceEdges(int32 inFace)
{
  ZCNavMeshFace& face = mFaces[inFace];
  for (int32 i = 0; i < face.mEdges.GetLength(); ++i)
  {
    ZCNavMeshFaceEdge& edge = face.mEdges[i];
    if (edge.mAdjecentFace == INVALID_NAV_MESH_ID)
      continue;
    ZCNavMeshFace& other = mFaces[edge.mAdjecentFace];
    ZCNavMeshFaceEdge& back = other.mEdges[edge.mAdjecentFaceEdge];
    back.mAdjecentFace = inFace;
    back.mAdjecentFaceEdge = i;
    const float distance = (face.mCenter - other.mCenter).GetLength();
    edge.mAdjecentFaceDistance = distance;
    back.mAdjecentFaceDistance = distance;
  }
}

// Refreshes lengths and distances only. After vertices move, the centres must be recomputed for
// all faces first, because a distance reads the centres on both sides.
void ZCNavMesh::RecomputeEdgeMetrics(bool inActiveOnly)
{
  for (int32 f = 0; f < mFaces.GetLength(); ++f)
  {
    ZCNavMeshFace& face = mFaces[f];
    if (inActiveOnly && !face.mIsActive)
      continue;
    for (int32 i = 0; i < face.mEdges.GetLength(); ++i)
    {
      face.ComputeEdgeHalfLength(*this, i);
      ZCNavMeshFaceEdge& edge = face.mEdges[i];
      if (edge.mAdjecentFace != INVALID_NAV_MESH_ID)
        edge.mAdjecentFaceDistance = (face.mCenter - mFaces[edge.mAdjecentFace].mCenter).GetLength();
    }
  }
}

void ZCNavMesh::SplitEdge(int32 inFace, int32 inEdge, int32 inVertex)
{
  ZCNavMeshFace& face = mFaces[inFace];
  // The link is saved before the edge is rewritten; it tells which edge of the neighbour has to be
  // split as well.
  const int32 g = face.mEdges[inEdge].mAdjecentFace;
  const int32 j = face.mEdges[inEdge].mAdjecentFaceEdge;
  // The same position is used in both lists, which keeps edge i starting at vertex i. Later edges
  // move up by one: splitting edge 1 of a quad turns old edge 2 into edge 3, so the faces across
  // those edges hold outdated edge numbers until RelinkFaceEdges runs.
  face.mVertices.InsertAt(inEdge + 1, inVertex);
  face.mEdges.InsertAt(inEdge + 1, NavMakeEdge());
  if (g == INVALID_NAV_MESH_ID)
  {
    face.mEdges[inEdge].mAdjecentFace = INVALID_NAV_MESH_ID;
    face.ComputeEdgeHalfLength(*this, inEdge);
    face.ComputeEdgeHalfLength(*this, inEdge + 1);
    RelinkFaceEdges(inFace);
    return;
  }
  ZCNavMeshFace& other = mFaces[g];
  other.mVertices.InsertAt(j + 1, inVertex);
  other.mEdges.InsertAt(j + 1, NavMakeEdge());
  // The other face walks the shared edge the other way.
  face.mEdges[inEdge].mAdjecentFace = g;
  // With this edge as A to B and the neighbour's as B to A, the new vertex V cuts them into A-V,
  // V-B here and B-V, V-A there. A-V thus pairs with the neighbour's second half, j + 1, and V-B
  // with its first, j.
  face.mEdges[inEdge].mAdjecentFaceEdge = j + 1;
  face.mEdges[inEdge + 1].mAdjecentFace = g;
  face.mEdges[inEdge + 1].mAdjecentFaceEdge = j;
  other.mEdges[j + 1].mAdjecentFace = inFace;
  other.mEdges[j + 1].mAdjecentFaceEdge = inEdge;
  other.mEdges[j].mAdjecentFace = inFace;
  other.mEdges[j].mAdjecentFaceEdge = inEdge + 1;
  face.ComputeEdgeHalfLength(*this, inEdge);
  face.ComputeEdgeHalfLength(*this, inEdge + 1);
  other.ComputeEdgeHalfLength(*this, j);
  other.ComputeEdgeHalfLength(*this, j + 1);
  RelinkFaceEdges(g);
  RelinkFaceEdges(inFace);
}

// Removes from the end only, so the remaining faces keep their indices. Links to the removed faces
// are not touched; CompactFaces clears them beforehand.
void ZCNavMesh::TrimInactiveFaces()
{
  while (!mFaces.IsEmpty() && !mFaces.GetLast().mIsActive)
    mFaces.RemoveLast();
}

// Moves are recorded old -> new in a table: the faces that move are distinct, and a link is
// renumbered by its first recorded move, as a scan of the recorded pairs would.
void ZCNavMesh::CompactFaces()
{
  // Taken before trimming, since links and the move table use the old numbering.
  const int32 originalCount = mFaces.GetLength();
  for (ZCNavMeshFace& face : mFaces)
  {
    for (ZCNavMeshFaceEdge& edge : face.mEdges)
    {
      // Links to inactive faces are cut while the old indices still hold. Later, a filled hole
      // would make such a link name an unrelated active face.
      if (edge.mAdjecentFace != INVALID_NAV_MESH_ID && !mFaces[edge.mAdjecentFace].mIsActive)
        edge.mAdjecentFace = INVALID_NAV_MESH_ID;
    }
  }
  TrimInactiveFaces();
  std::vector<int32> moved(size_t(originalCount), INVALID_NAV_MESH_ID);
  bool anyMoved = false;
  for (int32 k = 0; k < mFaces.GetLength(); ++k)
  {
    if (mFaces[k].mIsActive)
      continue;
    const int32 last = mFaces.GetLastIndex();
    // After trimming, the last face is active and lies beyond hole k. For active A, inactive, B,
    // inactive, C, hole 1 receives C and moved[4] becomes 1; marking slot 4 inactive lets the trim
    // drop slots 4 and 3, leaving A, C, B.
    mFaces[k] = mFaces[last];
    mFaces[last].mIsActive = 0;
    if (moved[size_t(last)] == INVALID_NAV_MESH_ID)
      moved[size_t(last)] = k;
    anyMoved = true;
    TrimInactiveFaces();
  }
  if (!anyMoved)
    return;
  for (ZCNavMeshFace& face : mFaces)
  {
    for (ZCNavMeshFaceEdge& edge : face.mEdges)
    {
      const int32 g = edge.mAdjecentFace;
      // One pass is enough: the recorded old indices lie at or past the new end and the new ones
      // before it, so a renumbered link can't match a second move. Quad tree face indices are not
      // renumbered here, so a tree built earlier has to be rebuilt.
      if (g >= 0 && g < originalCount && moved[size_t(g)] != INVALID_NAV_MESH_ID)
        edge.mAdjecentFace = moved[size_t(g)];
    }
  }
}

void ZCNavMesh::RemoveNullEntities()
{
  for (ZCNavMeshFace& face : mFaces)
  {
    // Runs backwards because a removal shifts the later entries down. Going forwards over null,
    // null, A would remove the first null and step over the second.
    for (int32 i = face.mEntities.GetLength() - 1; i >= 0; --i)
    {
      if (!face.mEntities[i])
        face.mEntities.RemoveAt(i);
    }
  }
}

// The result is an index into inFaces, not into mFaces. Only centres are compared, so of several
// faces with an equal centre the first is returned.
int32 ZCNavMesh::FindFaceWithCenter(const ZCNavMeshFace& inFace, const ZUArray<ZCNavMeshFace>& inFaces) const
{
  for (int32 i = 0; i < inFaces.GetLength(); ++i)
  {
    if (inFaces[i].mCenter == inFace.mCenter)
      return i;
  }
  return -1;
}

bool ZCNavMesh::ShouldIgnoreObstacle(ZEEntity* inEntity) const
{
  // An empty class list switches off the whole test, including the blocking query below: an entity
  // that can't block is then not ignored.
  if (mIgnoreObstacleByClass.IsEmpty())
    return false;
  if (!ZFNavGetCanBlock(inEntity))
    return true;
  for (ZOClass* cls : mIgnoreObstacleByClass)
  {
    if (cls && ZFNavIsEntityOfClass(inEntity, cls))
      return true;
  }
  return false;
}

bool ZCNavMesh::ShouldStoreEntity(ZEEntity* inEntity) const
{
  for (ZOClass* cls : mStoreEntityByClass)
  {
    if (cls && ZFNavIsEntityOfClass(inEntity, cls))
      return true;
  }
  ZOObject* entityTemplate = ZFNavGetTemplate(inEntity);
  return entityTemplate && mStoreEntityByTemplate.Contains(entityTemplate);
}

bool ZCNavMesh::HasBlockingHit(const ZUArray<ZCHitRecord>& inHits) const
{
  for (const ZCHitRecord& hit : inHits)
  {
    ZEEntity* owner = ZFNavGetDonkOwner(hit.mHitDonk);
    // A hit without an owning entity counts as blocking. An owned one blocks only if its entity is
    // neither ignored nor stored on faces, so an empty hit list blocks nothing.
    if (!owner || (!ShouldIgnoreObstacle(owner) && !ShouldStoreEntity(owner)))
      return true;
  }
  return false;
}

// ---- Validation ----

bool ZCNavMesh::Validate(ZPBool inQuiet) const
{
  // An empty mesh passes. Otherwise the scan goes on after a failure, so one run reports the
  // problems of all active faces.
  if (mFaces.IsEmpty())
    return true;
  bool failed = false;
  int32 inactive = 0;
  ZUTextWriter* writer = inQuiet ? nullptr : gTextWriter;
  for (int32 f = 0; f < mFaces.GetLength(); ++f)
  {
    const ZCNavMeshFace& face = mFaces[f];
    if (!face.mIsActive)
    {
      ++inactive;
      continue;
    }
    const int32 n = face.mVertices.GetLength();
    ZCVector3 sum(0.0f, 0.0f, 0.0f);
    for (int32 i = 0; i < n; ++i)
      sum += face.GetVertexLocation(*this, i);
    const ZCVector3 c = sum / float(n);
    if (NavIsOff(c.mX, face.mCenter.mX) || NavIsOff(c.mY, face.mCenter.mY) || NavIsOff(c.mZ, face.mCenter.mZ))
    {
      failed = true;
      ZFPrintf(writer, u"NavMesh Failed: Face ID %d, center is off (is (%f,%f,%f), should be (%f,%f,%f)", f,
               face.mCenter.mX, face.mCenter.mY, face.mCenter.mZ, c.mX, c.mY, c.mZ);
    }
    float r = 0.0f;
    for (int32 i = 0; i < n; ++i)
    {
      const float d = NavDistanceToLine(face.mCenter, face.GetVertexLocation(*this, i),
                                     face.GetVertexLocation(*this, (i + 1) % n));
      if (i == 0 || d < r)
        r = d;
    }
    if (NavIsOff(face.mIncircleRadius, r))
    {
      failed = true;
      ZFPrintf(writer, u"NavMesh Failed: Face ID %d, incircle radius is off (is %f, should be %f)", f,
               face.mIncircleRadius, r);
    }
    for (int32 i = 0; i < n; ++i)
    {
      const ZCNavMeshFaceEdge& edge = face.mEdges[i];
      const float h = (face.GetVertexLocation(*this, i) - face.GetVertexLocation(*this, (i + 1) % n)).GetLength() * 0.5f;
      if (NavIsOff(h, edge.mHalfLength))
      {
        failed = true;
        ZFPrintf(writer, u"NavMesh Failed: Face ID %d, edge %d, half length is off (is %f, should be %f)", f, i,
                 edge.mHalfLength, h);
      }
      const int32 g = edge.mAdjecentFace;
      if (g == INVALID_NAV_MESH_ID)
        continue;
      const ZCNavMeshFace& other = mFaces[g];
      const float d = (face.mCenter - other.mCenter).GetLength();
      if (NavIsOff(d, edge.mAdjecentFaceDistance))
      {
        failed = true;
        ZFPrintf(writer, u"NavMesh Failed: Face ID %d, edge %d, adjecent face distance is off (is %f, should be %f)",
                 f, i, edge.mAdjecentFaceDistance, d);
      }
      // A link must be mutual: if face 3, edge 1 names face 8, edge 0, then face 8, edge 0 has to
      // name face 3, edge 1. RelinkFaceEdges depends on this when it writes through a link.
      const ZCNavMeshFaceEdge& back = other.mEdges[edge.mAdjecentFaceEdge];
      if (back.mAdjecentFace != f || back.mAdjecentFaceEdge != i)
      {
        failed = true;
        ZFPrintf(writer,
                 u"NavMesh Failed: Face ID %d, edge %d, adjecent Face ID %d, edge %d, doesn't point back to the same "
                 u"face (instead points to Face ID %d, edge %d)",
                 f, i, g, edge.mAdjecentFaceEdge, back.mAdjecentFace, back.mAdjecentFaceEdge);
      }
    }
  }
  if (inactive != 0)
    ZFPrintf(writer, u"NavMesh Failed Warning: The NavMesh contains %d inactive faces", inactive);
  // Leftover inactive faces are logged as a warning yet still make the result false, so
  // CompactFaces has to run before a mesh with holes can pass.
  return !failed && inactive == 0;
}

// ---- Checks of a loaded mesh ----

bool ZCNavMesh::CheckLoaded(ZUString& outProblem) const
{
  const int32 vertexCount = mVertices.GetLength();
  const int32 faceCount = mFaces.GetLength();
  auto finite = [](const ZCVector3& inV) {
    return std::isfinite(inV.mX) && std::isfinite(inV.mY) && std::isfinite(inV.mZ);
  };
  for (int32 v = 0; v < vertexCount; ++v)
  {
    if (!finite(mVertices[v].mLocation))
    {
      outProblem = ZUString::Format(u"vertex %d is not finite", v);
      return false;
    }
  }
  for (int32 f = 0; f < faceCount; ++f)
  {
    const ZCNavMeshFace& face = mFaces[f];
    const int32 n = face.mVertices.GetLength();
    // Fewer than three vertices would trip the assertion in ComputeIncircleRadius, and unequal
    // counts would let a vertex position index past the edges.
    if (n < 3 || face.mEdges.GetLength() != n)
    {
      outProblem = ZUString::Format(u"face %d has %d vertices and %d edges", f, n, face.mEdges.GetLength());
      return false;
    }
    for (int32 i = 0; i < n; ++i)
    {
      if (face.mVertices[i] < 0 || face.mVertices[i] >= vertexCount)
      {
        outProblem = ZUString::Format(u"face %d names vertex %d", f, face.mVertices[i]);
        return false;
      }
    }
    // The finite test is needed beside the sign test, because NaN < 0 is false and would get
    // through. Whether the values fit the geometry is left to Validate.
    if (!finite(face.mCenter) || !finite(face.mNormal) || !std::isfinite(face.mIncircleRadius) ||
        face.mIncircleRadius < 0.0f)
    {
      outProblem = ZUString::Format(u"face %d has a bad centre, normal or incircle radius", f);
      return false;
    }
    for (int32 i = 0; i < n; ++i)
    {
      const ZCNavMeshFaceEdge& edge = face.mEdges[i];
      if (!std::isfinite(edge.mHalfLength) || edge.mHalfLength < 0.0f || !std::isfinite(edge.mAdjecentFaceDistance) ||
          edge.mAdjecentFaceDistance < 0.0f)
      {
        outProblem = ZUString::Format(u"face %d, edge %d has a bad length or distance", f, i);
        return false;
      }
      const int32 g = edge.mAdjecentFace;
      if (g == INVALID_NAV_MESH_ID)
        continue;
      // The face index is tested first; the short-circuit keeps mFaces[g] from being read with a
      // bad one. Only the edge count of that face is used, so it doesn't matter that a later face
      // has not been checked yet.
      if (g < 0 || g >= faceCount || edge.mAdjecentFaceEdge < 0 ||
          edge.mAdjecentFaceEdge >= mFaces[g].mEdges.GetLength())
      {
        outProblem = ZUString::Format(u"face %d, edge %d names face %d, edge %d", f, i, g, edge.mAdjecentFaceEdge);
        return false;
      }
    }
  }
  const int32 nodeCount = mQuadTree.GetLength();
  for (int32 b = 0; b < nodeCount; ++b)
  {
    const ZCNavMeshQuadTreeNode& node = mQuadTree[b];
    if (node.mChildNodes.GetLength() > 2 || !std::isfinite(node.mDividePoint))
    {
      outProblem = ZUString::Format(u"tree node %d is malformed", b);
      return false;
    }
    // Children after their parent: the descent always ends.
    for (int32 child : node.mChildNodes)
    {
      // With five nodes, node 3 may name only node 4. Indices grow at each step down, so a cycle
      // is impossible and a path visits at most nodeCount nodes.
      if (child <= b || child >= nodeCount)
      {
        outProblem = ZUString::Format(u"tree node %d names child %d", b, child);
        return false;
      }
    }
    for (int32 faceIndex : node.mFaceIndex)
    {
      if (faceIndex < 0 || faceIndex >= faceCount)
      {
        outProblem = ZUString::Format(u"tree node %d names face %d", b, faceIndex);
        return false;
      }
    }
  }
  return true;
}
