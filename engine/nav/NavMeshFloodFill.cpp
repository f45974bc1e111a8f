// Build method 1. Triangle (x, y) of the grid lies in row y and points up when x + y is even.
// Corners are compared on the integer lattice of half edges and rows, so shared corners and edges
// are found exactly, whatever the float positions. Each generation only looks for shared corners
// among the triangles of the current and the next generation.
#include "engine/nav/NavMeshFloodFill.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavWorldFace.h"
#include "engine/physics/Octree.h"

namespace
{
// Grows a triangle grid around the donk's position and turns it into nav-mesh faces. Build lays
// the first triangle, FloodFill adds neighbours one generation at a time within the bound radius
// and clear of obstacles, and AddGridTriangle welds each new triangle to those already laid. Build
// then merges faces, drops unused vertices and compacts. The mInBuild members carry centre, sizes
// and per-vertex face lists between these steps, so Build must set them first. The face lists run
// parallel to the mesh's vertices, and a vertex is added to both together.
struct NavLattice
{
  // Counted in half edges, while mY counts rows; a triangle is therefore two units wide and one
  // high.
  int32 mX;
  int32 mY;
  bool operator==(const NavLattice& inOther) const { return mX == inOther.mX && mY == inOther.mY; }
};

// Up cell (0, 0) has corners (0, 0), (2, 0) and (1, 1); down cell (1, 0) has (3, 1), (1, 1) and
// (2, 0), so the two share two points. The order must match GetCornerLocation, because a corner
// matched here reuses the vertex placed there.
NavLattice NavCornerLattice(const ZCNMBFloodFillFaceInfo& inCell, int32 inCorner)
{
  const int32 x = inCell.mX;
  const int32 y = inCell.mY;
  if (((x + y) & 1) == 0)
  {
    static const NavLattice kUp[3] = {{0, 0}, {2, 0}, {1, 1}};
    return {x + kUp[inCorner].mX, y + kUp[inCorner].mY};
  }
  static const NavLattice kDown[3] = {{2, 1}, {0, 1}, {1, 0}};
  return {x + kDown[inCorner].mX, y + kDown[inCorner].mY};
}

// Edge i runs from corner i to corner i + 1. Edge 0 is the base of an up cell and the top of a
// down cell, so it leads one row down or up; edges 1 and 2 lead to the cells beside it. Crossing
// the same edge number again leads back: (0, 0) over edge 1 gives (1, 0), and that over edge 1
// gives (0, 0).
ZCNMBFloodFillFaceInfo NavNeighbour(const ZCNMBFloodFillFaceInfo& inCell, int32 inEdge)
{
  const bool up = ((inCell.mX + inCell.mY) & 1) == 0;
  ZCNMBFloodFillFaceInfo cell = inCell;
  if (inEdge == 0)
    cell.mY += up ? -1 : 1;
  else if (inEdge == 1)
    cell.mX += up ? 1 : -1;
  else
    cell.mX += up ? -1 : 1;
  return cell;
}
}  // namespace

double ZFNavEstimateFloodFillTriangles(float inFaceIncircleRadiusMin, float inMeshBoundingRadius)
{
  const double l = std::sqrt(3.0) * double(inFaceIncircleRadiusMin);
  // Written as a negation so that a NaN size also gives infinity, as do zero and negative ones.
  if (!(l > 0.0))
    return std::numeric_limits<double>::infinity();
  const double reach = double(inMeshBoundingRadius) + l;
  // For a size of 1 and a radius of 10, the edge is 1.732, the reach 11.732 and a triangle's area
  // 1.299, which gives about 333 triangles.
  return 3.14159265358979 * reach * reach / (std::sqrt(3.0) * 0.25 * l * l);
}

ZCVector3 ZCNMBFloodFillFaceInfo::GetCornerLocation(int32 inCorner, const ZCVector3& inOrigin, float inL,
                                                    float inH) const
{
  // One step in mX is half an edge, so neighbouring cells of a row overlap by half their width.
  const float x = inL * float(mX) / 2.0f;
  const float y = inH * float(mY);
  ZCVector3 offset;
  if (((mX + mY) & 1) == 0)
  {
    const ZCVector3 up[3] = {ZCVector3(x, y, 0.0f), ZCVector3(x + inL, y, 0.0f), ZCVector3(x + inL / 2.0f, y + inH, 0.0f)};
    offset = up[inCorner];
  }
  else
  {
    const ZCVector3 down[3] = {ZCVector3(x + inL, y + inH, 0.0f), ZCVector3(x, y + inH, 0.0f),
                               ZCVector3(x + inL / 2.0f, y, 0.0f)};
    offset = down[inCorner];
  }
  return inOrigin + offset;
}

int32 ZCNMBFloodFillFaceInfo::GetMatchingCorner(int32 inCorner, const ZCNMBFloodFillFaceInfo& inOther) const
{
  const NavLattice point = NavCornerLattice(*this, inCorner);
  for (int32 j = 0; j < 3; ++j)
    if (NavCornerLattice(inOther, j) == point)
      return j;
  return -1;
}

int32 ZCNMBFloodFillFaceInfo::GetSharedEdge(const ZCNMBFloodFillFaceInfo& inOther) const
{
  // A cell would match itself on all corners and report edge 0, so it is ruled out first.
  if (inOther.mX == mX && inOther.mY == mY)
    return -1;
  // Both ends of the edge must match. Cell (0, 0) against (1, 0) matches at corners 1 and 2, so
  // the answer is 1.
  for (int32 i = 0; i < 3; ++i)
    if (GetMatchingCorner(i, inOther) >= 0 && GetMatchingCorner((i + 1) % 3, inOther) >= 0)
      return i;
  return -1;
}

void ZCMBFlatTriangleFloodFill::GetTriangleBounds(const ZCVector3 inCorners[3], float inMinRadius,
                                                  ZCVector3& outCenter, float& outRadius)
{
  outCenter = (inCorners[0] + inCorners[1] + inCorners[2]) * (1.0f / 3.0f);
  outRadius = 0.0f;
  for (int32 i = 0; i < 3; ++i)
    outRadius = ZFMax(outRadius, (inCorners[i] - outCenter).GetLength());
  // Only a triangle whose radius is below half the minimum is widened, and then to the full
  // minimum.
  if (inMinRadius * 0.5f > outRadius)
    outRadius = inMinRadius;
}

bool ZCMBFlatTriangleFloodFill::TriangleTouchesDonk(const ZCVector3 inCorners[3], ZOVisibleDonk* inDonk)
{
  // The flat triangle is lifted to the obstacle's height: its owner's, or its own without one.
  ZEEntity* owner = ZFNavGetDonkOwner(inDonk);
  const float z = owner ? ZFNavGetLocation(owner).mZ : inDonk->mObjectToWorld.GetTranslation().mZ;
  ZCVector3 local[3];
  // Testing in the donk's own space lets its local box be used as it is, however the donk is
  // rotated.
  for (int32 i = 0; i < 3; ++i)
    local[i] = inDonk->mWorldToObject.TransformPoint(ZCVector3(inCorners[i].mX, inCorners[i].mY, z));
  ZCVector3 normal;
  ZFGetTriangleNormal(normal, local[0], local[1], local[2]);
  return inDonk->GetLocalBoundingBox().IntersectsTriangle(local[0], local[1], local[2], normal);
}

void ZCMBFlatTriangleFloodFill::Build(ZONavMeshDonk* inDonk, ZCNavMeshBuilder& ioBuilder)
{
  ZCNavMesh& mesh = inDonk->mNavMesh;
  // The first triangle takes vertices 0, 1 and 2, so the mesh starts empty.
  mesh.Clear();
  // The donk's position becomes corner 0 of the first triangle, not its middle.
  mInBuildCenter = inDonk->mObjectToWorld.GetTranslation();
  mInBuildBoundRadiusSquared = mMeshBoundingRadius * mMeshBoundingRadius;
  mInBuildTriEdgeLength = std::sqrt(3.0f) * mFaceIncircleRadiusMin;
  // The height of an equilateral triangle: a setting of 1 gives an edge of 1.732 and a height of
  // 1.5.
  mInBuildTriHeight = std::sqrt(3.0f) * mInBuildTriEdgeLength * 0.5f;
  mInBuildVertexAdjecency.Clear();

  ZCNMBFloodFillFaceInfo first;
  first.mX = 0;
  first.mY = 0;
  for (int32 i = 0; i < 3; ++i)
  {
    ZCNavMeshVertex* vertex = new (mesh.mVertices.AddEmpty()) ZCNavMeshVertex();
    vertex->mLocation = first.GetCornerLocation(i, mInBuildCenter, mInBuildTriEdgeLength, mInBuildTriHeight);
    new (mInBuildVertexAdjecency.AddEmpty()) ZCNMBVertexAdjecencyInfo();
  }
  // The first triangle is laid without the radius and obstacle tests that FloodFill applies to the
  // others.
  const int32 face = mesh.AddTriangleFace(0, 1, 2);
  for (int32 i = 0; i < 3; ++i)
    mInBuildVertexAdjecency[i].mAdjecentFaces.Append(face);

  ZUArray<ZCNMBFloodFrontierEntry> frontier;
  frontier.Append({face, first});
  FloodFill(inDonk, frontier);

  MergeFaces(mesh, ioBuilder);
  // The face lists hold face indices, so they are used up here before CompactFaces and cleared
  // after it.
  ZCNavMeshBuilder::RemoveUnusedVertices(mesh, mInBuildVertexAdjecency);
  mesh.CompactFaces();
  mInBuildVertexAdjecency.Clear();
}

void ZCMBFlatTriangleFloodFill::FloodFill(ZONavMeshDonk* inDonk, ZUArray<ZCNMBFloodFrontierEntry>& ioFrontier)
{
  ZCNavMesh& mesh = inDonk->mNavMesh;
  ZUArray<ZOVisibleDonk*> donks;
  ZUArray<ZEEntity*> entities;
  // The fill ends with the first generation that lays nothing.
  while (!ioFrontier.IsEmpty())
  {
    ZUArray<ZCNMBFloodFrontierEntry> next;
    for (int32 entry = 0; entry < ioFrontier.GetLength(); ++entry)
    {
      const ZCNMBFloodFrontierEntry current = ioFrontier[entry];
      for (int32 d = 0; d < 3; ++d)
      {
        // Read afresh each time, because AddGridTriangle may have linked this edge while laying a
        // triangle for another entry.
        if (mesh.mFaces[current.mFace].mEdges[d].mAdjecentFace != INVALID_NAV_MESH_ID)
          continue;
        const ZCNMBFloodFillFaceInfo cell = NavNeighbour(current.mCell, d);
        ZCVector3 corners[3];
        bool outside = false;
        for (int32 i = 0; i < 3; ++i)
        {
          corners[i] = cell.GetCornerLocation(i, mInBuildCenter, mInBuildTriEdgeLength, mInBuildTriHeight);
          // One corner beyond the radius is enough to drop the triangle.
          outside = outside || (corners[i] - mInBuildCenter).GetLengthSquared() > mInBuildBoundRadiusSquared;
        }
        if (outside)
          continue;
        ZCVector3 center;
        float radius = 0.0f;
        GetTriangleBounds(corners, mFaceIncircleRadiusMin, center, radius);
        donks.Reset();
        // Without an octree the list stays empty and only the radius limits the fill.
        if (ZUDynOctreeNode::sRootOctree)
          ZUDynOctreeNode::sRootOctree->CollectDonksInSphere(nullptr, nullptr, center, radius, 0x22, donks);
        entities.Reset();
        bool blocked = false;
        for (int32 p = 0; p < donks.GetLength() && !blocked; ++p)
        {
          if (!TriangleTouchesDonk(corners, donks[p]))
            continue;
          ZEEntity* owner = ZFNavGetDonkOwner(donks[p]);
          // An owner the mesh wants stored is noted on the face and does not block; an ignored
          // owner has no effect. Anything else blocks, including a donk without an owner.
          if (owner && mesh.ShouldStoreEntity(owner))
          {
            if (!entities.Contains(owner))
              entities.Append(owner);
          }
          else if (!(owner && mesh.ShouldIgnoreObstacle(owner)))
            blocked = true;
        }
        if (blocked)
          continue;
        const int32 k = AddGridTriangle(mesh, cell, ioFrontier, next);
        mesh.mFaces[k].mEntities = entities;
        next.Append({k, cell});
      }
    }
    ioFrontier = next;
  }
}

int32 ZCMBFlatTriangleFloodFill::AddGridTriangle(ZCNavMesh& ioMesh, const ZCNMBFloodFillFaceInfo& inCell,
                                                 const ZUArray<ZCNMBFloodFrontierEntry>& inCurrent,
                                                 const ZUArray<ZCNMBFloodFrontierEntry>& inNext)
{
  int32 vertex[3] = {-1, -1, -1};
  int32 linkFace[3] = {-1, -1, -1};
  int32 linkEdge[3] = {-1, -1, -1};
  auto search = [&](const ZUArray<ZCNMBFloodFrontierEntry>& inEntries) {
    bool found = false;
    for (const ZCNMBFloodFrontierEntry& entry : inEntries)
    {
      // Cells further apart share no corner.
      if (std::abs(entry.mCell.mX - inCell.mX) > 2 || std::abs(entry.mCell.mY - inCell.mY) > 1)
        continue;
      const int32 e = inCell.GetSharedEdge(entry.mCell);
      for (int32 i = 0; i < 3; ++i)
      {
        if (vertex[i] != -1)
          continue;
        const int32 j = inCell.GetMatchingCorner(i, entry.mCell);
        if (j >= 0)
        {
          vertex[i] = ioMesh.mFaces[entry.mFace].mVertices[j];
          found = true;
        }
      }
      if (e != -1)
      {
        linkFace[e] = entry.mFace;
        // The same edge as numbered by the other cell, needed for the link back.
        linkEdge[e] = entry.mCell.GetSharedEdge(inCell);
        found = true;
      }
    }
    return found;
  };
  // In the fill the parent triangle is in the current generation, so the first search succeeds and
  // the second runs, finding siblings laid moments ago.
  if (search(inCurrent))
    search(inNext);
  for (int32 i = 0; i < 3; ++i)
  {
    if (vertex[i] != -1)
      continue;
    // Vertex and face list are added as a pair to keep their indices equal.
    ZCNavMeshVertex* added = new (ioMesh.mVertices.AddEmpty()) ZCNavMeshVertex();
    added->mLocation = inCell.GetCornerLocation(i, mInBuildCenter, mInBuildTriEdgeLength, mInBuildTriHeight);
    new (mInBuildVertexAdjecency.AddEmpty()) ZCNMBVertexAdjecencyInfo();
    vertex[i] = ioMesh.mVertices.GetLastIndex();
  }
  const int32 k = ioMesh.AddTriangleFace(vertex[0], vertex[1], vertex[2]);
  for (int32 e = 0; e < 3; ++e)
  {
    if (linkFace[e] < 0)
      continue;
    // These references are taken only after AddTriangleFace, which grows the face array.
    ZCNavMeshFace& face = ioMesh.mFaces[k];
    ZCNavMeshFace& other = ioMesh.mFaces[linkFace[e]];
    const float distance = (face.mCenter - other.mCenter).GetLength();
    face.mEdges[e].mAdjecentFace = linkFace[e];
    face.mEdges[e].mAdjecentFaceEdge = linkEdge[e];
    face.mEdges[e].mAdjecentFaceDistance = distance;
    // Links are written on both sides, so the neighbour's own turn in FloodFill skips this edge.
    other.mEdges[linkEdge[e]].mAdjecentFace = k;
    other.mEdges[linkEdge[e]].mAdjecentFaceEdge = e;
    other.mEdges[linkEdge[e]].mAdjecentFaceDistance = distance;
  }
  for (int32 i = 0; i < 3; ++i)
    if (!mInBuildVertexAdjecency[vertex[i]].mAdjecentFaces.Contains(k))
      mInBuildVertexAdjecency[vertex[i]].mAdjecentFaces.Append(k);
  return k;
}
