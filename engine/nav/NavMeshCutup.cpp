// Build method 0. The walkable surfaces become faces; each face gathers, as potential obstacles,
// the sides of the obstacle boxes of the donks above it that stand steeply enough against it;
// each face is then cut along those sides, one plane at a time (the plane that divides the other
// obstacles most evenly first), so every piece lies wholly inside or outside each box. Pieces
// whose centre is inside a box go; the rest are merged, pruned, and joined by the toggleable
// faces that donks ask for.
#include "engine/nav/NavMeshCutup.h"

#include <cmath>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshMerge.h"
#include "engine/nav/NavWorldFace.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/Octree.h"
#include "foundation/math/Plane3.h"

namespace
{
constexpr float kNavDegreesToRadians = 0.017453292f;

// Each side moves out by inBy, so the size grows by twice that: an axis from 0 to 10 grown by 2
// runs from -2 to 12.
ZCBox3 NavGrow(const ZCBox3& inBox, const ZCVector3& inBy)
{
  ZCBox3 box = inBox;
  box.mMin -= inBy;
  box.mMax += inBy;
  return box;
}

// The plane of an outline: its first point and its polygon normal (zero when it has none).
ZCPlane3 NavPlaneOf(const ZUArray<ZCVector3>& inPoints)
{
  ZCVector3 normal(0.0f, 0.0f, 0.0f);
  ZFGetPolygonNormal(inPoints, normal);
  return ZCPlane3(inPoints.IsEmpty() ? ZCVector3(0.0f, 0.0f, 0.0f) : inPoints[0], normal);
}

// The first vertex within 0.0001 of the point on every axis, or a new one there.
int32 NavFindOrAddVertex(ZCNavMesh& ioMesh, const ZCVector3& inPoint)
{
  for (int32 v = 0; v < ioMesh.mVertices.GetLength(); ++v)
    if (ioMesh.mVertices[v].mLocation.IsAlmostEqual(inPoint, 0.0001f))
      return v;
  ZCNavMeshVertex* vertex = new (ioMesh.mVertices.AddEmpty()) ZCNavMeshVertex();
  vertex->mLocation = inPoint;
  return ioMesh.mVertices.GetLastIndex();
}

// Which side of a cut a classified set belongs to: 2 both, 1 the new face, 0 stays, -1 dropped.
int32 NavSideOfCut(int32 inClass, bool inNewFaceIsBehind)
{
  // The classes are 3 for spanning, 2 for in front, 1 for behind and 0 for none of these. With the
  // new face behind the plane, class 1 gives 1 and class 2 gives 0; with it in front, the two
  // answers swap.
  if (inClass == 3)
    return 2;
  if ((inClass == 2 && !inNewFaceIsBehind) || (inClass == 1 && inNewFaceIsBehind))
    return 1;
  // A set in the plane itself belongs to neither part. CutFaces drops an obstacle with this result
  // but leaves an entity where it is.
  if (inClass == 0)
    return -1;
  return 0;
}
}  // namespace

float ZFNavClearance(float inOffset, float inDonkScale, float inOwnerScale)
{
  // The box is grown in local space and scaled afterwards, so the offset is divided by the scale
  // first: offset 10 under scales 2 and 2.5 gives 2 local units, which become 10 again in the
  // world. The absolute value keeps a mirrored scale from shrinking the box.
  const float scale = std::fabs(inDonkScale * inOwnerScale);
  return scale == 0.0f ? 0.0f : inOffset / scale;
}

// The steps depend on their order: gather obstacles per face, cut, remove the pieces inside boxes,
// merge, prune, add toggleable faces, link. Record k in mInBuildWalkableFaces describes face k of
// the mesh throughout the gathering and cutting, so no face may be removed or reordered before
// CutFaces returns. Faces already in the mesh get records too.
void ZCNMBWalkableSurfaceCutup::Build(ZONavMeshDonk* inDonk, ZCNavMeshBuilder& ioBuilder)
{
  ZCNavMesh& mesh = inDonk->mNavMesh;
  mInBuildObstacleFaces.Clear();
  mInBuildWalkableFaces.Clear();
  mInBuildmObstacleThresholdAngleRad = mObstacleSurfaceThresholdAngleFromNormal * kNavDegreesToRadians;

  for (const ZCNMBWalkableSurfaceCutupObstacleFace& surface : mWalkableSurfaces)
  {
    ZUArray<int32> indices;
    for (const ZCVector3& point : surface.mVertices)
    {
      // Every surface point gets a vertex of its own here, even where two surfaces touch.
      ZCNavMeshVertex* vertex = new (mesh.mVertices.AddEmpty()) ZCNavMeshVertex();
      vertex->mLocation = inDonk->mObjectToWorld.TransformPoint(point);
      indices.Append(mesh.mVertices.GetLastIndex());
    }
    mesh.AddFace(indices);
  }

  // These boxes outlive the cutting: the same grown boxes supply the cutting sides and later
  // decide which pieces go.
  ZUArray<ZCNMBObstacleBox> obstacleBoxes;
  ZUArray<ZCBox3> toggleableBoxes;
  ZUArray<ZOVisibleDonk*> toggleableDonks;
  ZUArray<ZOVisibleDonk*> donks;
  const int32 faceCount = mesh.GetFaceCount();
  for (int32 k = 0; k < faceCount; ++k)
  {
    ZCNMBWalkableSurfaceCutupWalkabkeFace* record = new (mInBuildWalkableFaces.AddEmpty())
        ZCNMBWalkableSurfaceCutupWalkabkeFace();
    record->mFaceID = k;
    record->mNormal = mesh.mFaces[k].mNormal;

    ZCBox3 query = mesh.mFaces[k].GetBoundingBox(mesh);
    // The query reaches upwards only. A flat face at height 0 with an actor height of 180 looks
    // from 0 to 180, so an obstacle hanging at 150 still counts.
    query.mMax.mZ += mActorMaxHeight;
    donks.Reset();
    if (ZUDynOctreeNode::sRootOctree)
      ZUDynOctreeNode::sRootOctree->CollectDonksInBox(nullptr, query, 0, donks);

    for (ZOVisibleDonk* donk : donks)
    {
      if (!donk->mIsMovementColliding && !donk->mIsNavMeshBlocking && !donk->mShouldCreateToggleableNavMeshFace)
        continue;
      // A donk without an owner is an obstacle: it is neither stored nor ignored.
      ZEEntity* owner = ZFNavGetDonkOwner(donk);
      // An entity to be stored is recorded on the face instead of cutting it. The Contains test is
      // needed because several donks can share one owner.
      if (owner && mesh.ShouldStoreEntity(owner))
      {
        if (!mesh.mFaces[k].mEntities.Contains(owner))
          mesh.mFaces[k].mEntities.Append(owner);
        continue;
      }
      // A donk that asks for a toggleable face is cut out even when its owner is on the ignore
      // side, so that its own face has a hole to fill.
      if (!donk->mShouldCreateToggleableNavMeshFace && owner && mesh.ShouldIgnoreObstacle(owner))
        continue;

      const ZCVector3 ownerScale = owner ? ZFNavGetScale(owner) : ZCVector3(1.0f, 1.0f, 1.0f);
      const ZCVector3 clearance(ZFNavClearance(mObjectOffset, donk->mScale.mX, ownerScale.mX),
                                ZFNavClearance(mObjectOffset, donk->mScale.mY, ownerScale.mY),
                                ZFNavClearance(mObjectOffset, donk->mScale.mZ, ownerScale.mZ));
      const ZCBox3 grownLocal = NavGrow(donk->GetLocalBoundingBox(), clearance);

      ZCCollisionShapeDescription* description =
          donk->ShouldNavMeshGenerationUseCSD() ? donk->GetCollisionShapeDescription() : nullptr;
      ZUArray<ZCCollisionShapeBase*> shapes;
      if (description)
        description->GetAllShapes(shapes);
      // A rigid mesh donk with collision shapes gives one box per shape, which follows its form
      // more closely than the single local box used for the others.
      if (!shapes.IsEmpty() && dynamic_cast<ZORigidMeshDonk*>(donk))
      {
        for (ZCCollisionShapeBase* shape : shapes)
        {
          ZCBox3 bounds(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
          shape->GetLocalBounds(bounds);
          ZCNMBObstacleBox* box = obstacleBoxes.AddEmpty();
          box->mBox = NavGrow(bounds, clearance);
          // Combines the shape's own transform with the donk's, because the bounds are in the
          // shape's space.
          box->mBoxToWorld.SetToProduct(donk->mObjectToWorld, shape->GetElementTransform());
          box->mWorldToBox.SetInverse(box->mBoxToWorld);
          const ZCNMBObstacleBox copy = *box;
          AddBoxObstacles(copy.mBox, copy.mBoxToWorld, k);
        }
      }
      else
      {
        ZCNMBObstacleBox* box = obstacleBoxes.AddEmpty();
        box->mBox = grownLocal;
        box->mBoxToWorld = donk->mObjectToWorld;
        box->mWorldToBox = donk->mWorldToObject;
        const ZCNMBObstacleBox copy = *box;
        AddBoxObstacles(copy.mBox, copy.mBoxToWorld, k);
      }

      // One toggleable face per donk, however many faces it stands over.
      if (donk->mShouldCreateToggleableNavMeshFace && !toggleableDonks.Contains(donk))
      {
        toggleableDonks.Append(donk);
        // The transformed box is again a plain min and max box, so a rotated donk gets an
        // axis-aligned toggleable face that encloses it.
        ZCBox3 world = grownLocal;
        world.Transform(donk->mObjectToWorld);
        toggleableBoxes.Append(world);
      }
    }
    ZCNMBWalkableSurfaceCutupWalkabkeFace& filled = mInBuildWalkableFaces[k];
    // The scores run parallel to the obstacles, and CutFaces removes from both at the same index,
    // so their lengths must match.
    filled.mPotentialObstaclesScores.Clear();
    for (int32 i = 0; i < filled.mPotentialObstacles.GetLength(); ++i)
      filled.mPotentialObstaclesScores.Append(0.0f);
  }

  CutFaces(mesh, ioBuilder);

  mInBuildWalkableFaces.Clear();
  mInBuildObstacleFaces.Clear();
  RemoveFacesInsideObstacles(mesh, obstacleBoxes);

  if (mesh.GetFaceCount() > 0)
  {
    ZUArray<ZCNMBVertexAdjecencyInfo> lists;
    ZCNavMeshBuilder::BuildVertexAdjacency(mesh, lists);
    ioBuilder.MergeFaces(mesh, lists, true, true);
    ZCNavMeshBuilder::RemoveUnusedVertices(mesh, lists);
    mesh.CompactFaces();
  }

  ioBuilder.PruneUnreachableFaces(mesh);
  ioBuilder.RemoveSmallFaces(mesh);

  // These faces join after the pruning and the small-face removal, so neither pass can take them
  // away and the reachability flood doesn't cross them.
  for (const ZCBox3& box : toggleableBoxes)
    AddToggleableFace(mesh, box);

  // Linking comes last because the toggleable faces add faces and may split edges of their
  // neighbours; the tree is then built over the final faces.
  mesh.RebuildAdjacency();
  mesh.BuildQuadTree();
}

// Takes one box side in local space and stores it in world space if it stands steeply enough
// against the record's face. Returns its position in the record's obstacle list, or -1 when it is
// rejected.
int32 ZCNMBWalkableSurfaceCutup::AddPotentialObstacle(int32 inRecord, const ZCVector3& inA, const ZCVector3& inB,
                                                      const ZCVector3& inC, const ZCVector3& inD,
                                                      const ZCMatrix& inMatrix)
{
  const ZCVector3 w0 = inMatrix.TransformPoint(inA);
  const ZCVector3 w1 = inMatrix.TransformPoint(inB);
  const ZCVector3 w2 = inMatrix.TransformPoint(inC);
  const ZCVector3 w3 = inMatrix.TransformPoint(inD);
  const ZCVector3 m = ((w1 - w0) ^ (w2 - w1)).GetNormalized();
  ZCNMBWalkableSurfaceCutupWalkabkeFace& record = mInBuildWalkableFaces[inRecord];
  const ZCVector3 n = record.mNormal;
  // Parallel to the walkable face, facing either way.
  if (std::fabs(std::fabs(n.mX) - std::fabs(m.mX)) <= 0.0001f && std::fabs(std::fabs(n.mY) - std::fabs(m.mY)) <= 0.0001f &&
      std::fabs(std::fabs(n.mZ) - std::fabs(m.mZ)) <= 0.0001f)
    return -1;
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, hence
  // the clamp. The angle runs from 0 to 180 degrees: over a flat floor with a threshold of 45, an
  // upright wall at 90 is kept and a ramp whose normal leans 30 is rejected.
  const float angle = std::acos(ZFClamp(n.Dot(m), -1.0f, 1.0f));
  if (angle < mInBuildmObstacleThresholdAngleRad)
    return -1;
  ZCNMBWalkableSurfaceCutupObstacleFace* face = new (mInBuildObstacleFaces.AddEmpty()) ZCNMBWalkableSurfaceCutupObstacleFace();
  face->mVertices.Append(w0);
  face->mVertices.Append(w1);
  face->mVertices.Append(w2);
  face->mVertices.Append(w3);
  face->mNormal = m;
  // Records hold indices into the shared obstacle array, so a side can later belong to several
  // records without being copied, and growth of the array doesn't disturb them.
  record.mPotentialObstacles.Append(mInBuildObstacleFaces.GetLastIndex());
  return record.mPotentialObstacles.GetLastIndex();
}

// The corners are wound so that the cross product taken in AddPotentialObstacle points out of the
// box: the first side runs along +x and then +z, giving -y. For an upright box over a flat floor
// the top and bottom are rejected as parallel, leaving four walls.
void ZCNMBWalkableSurfaceCutup::AddBoxObstacles(const ZCBox3& inBox, const ZCMatrix& inMatrix, int32 inRecord)
{
  const float x0 = inBox.mMin.mX, y0 = inBox.mMin.mY, z0 = inBox.mMin.mZ;
  const float x1 = inBox.mMax.mX, y1 = inBox.mMax.mY, z1 = inBox.mMax.mZ;
  using V = ZCVector3;
  AddPotentialObstacle(inRecord, V(x0, y0, z0), V(x1, y0, z0), V(x1, y0, z1), V(x0, y0, z1), inMatrix);
  AddPotentialObstacle(inRecord, V(x0, y1, z0), V(x1, y1, z0), V(x1, y0, z0), V(x0, y0, z0), inMatrix);
  AddPotentialObstacle(inRecord, V(x0, y0, z0), V(x0, y0, z1), V(x0, y1, z1), V(x0, y1, z0), inMatrix);
  AddPotentialObstacle(inRecord, V(x0, y1, z1), V(x1, y1, z1), V(x1, y1, z0), V(x0, y1, z0), inMatrix);
  AddPotentialObstacle(inRecord, V(x0, y0, z1), V(x1, y0, z1), V(x1, y1, z1), V(x0, y1, z1), inMatrix);
  AddPotentialObstacle(inRecord, V(x1, y0, z0), V(x1, y1, z0), V(x1, y1, z1), V(x1, y0, z1), inMatrix);
}

// Testing the centre is enough because the cuts have left no piece partly inside a box. It needs
// the centres that CutFaces computes at its end. Moving the centre into box space lets a rotated
// box be tested as a plain min and max box.
void ZCNMBWalkableSurfaceCutup::RemoveFacesInsideObstacles(ZCNavMesh& ioMesh, const ZUArray<ZCNMBObstacleBox>& inBoxes)
{
  for (ZCNavMeshFace& face : ioMesh.mFaces)
    for (const ZCNMBObstacleBox& box : inBoxes)
    {
      if (!face.mIsActive)
        break;
      if (box.mBox.ContainsPoint(box.mWorldToBox.TransformPoint(face.mCenter)))
        face.mIsActive = 0;
    }
  ioMesh.CompactFaces();
}

int32 ZCNMBWalkableSurfaceCutup::AddToggleableFace(ZCNavMesh& ioMesh, const ZCBox3& inBox)
{
  // The corners run counter-clockwise with x to the right and y up. The outline keeps this order.
  const ZCVector3 corners[4] = {ZCVector3(inBox.mMax.mX, inBox.mMax.mY, 0.0f), ZCVector3(inBox.mMin.mX, inBox.mMax.mY, 0.0f),
                                ZCVector3(inBox.mMin.mX, inBox.mMin.mY, 0.0f), ZCVector3(inBox.mMax.mX, inBox.mMin.mY, 0.0f)};
  int32 indices[4] = {-1, -1, -1, -1};
  for (int32 v = 0; v < ioMesh.mVertices.GetLength(); ++v)
    for (int32 c = 0; c < 4; ++c)
      if (ioMesh.mVertices[v].mLocation.IsAlmostEqual(corners[c], 0.001f))
      {
        // If several vertices match a corner, the last one found is used; a corner left at -1 gets
        // a new vertex below.
        indices[c] = v;
        break;
      }
  ZUArray<int32> fresh;
  for (int32 c = 0; c < 4; ++c)
  {
    if (indices[c] >= 0)
      continue;
    ZCNavMeshVertex* vertex = new (ioMesh.mVertices.AddEmpty()) ZCNavMeshVertex();
    vertex->mLocation = corners[c];
    indices[c] = ioMesh.mVertices.GetLastIndex();
    // Only new corners can lie on a neighbour's edge without being part of it through this step,
    // so they are kept for the splitting below.
    fresh.Append(indices[c]);
  }
  ZUArray<int32> outline;
  for (int32 c = 0; c < 4; ++c)
    outline.Append(indices[c]);

  // Vertices of the mesh lying inside an outline edge join the outline, so the faces beside it
  // can be linked to it.
  auto liesInside = [](const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inP) {
    if (inP == inA || inP == inB)
      return false;
    const ZCVector3 edge = inB - inA;
    const float length = edge.GetLength();
    if (length == 0.0f)
      return false;
    const ZCVector3 dir = edge * (1.0f / length);
    const float along = (inP - inA).Dot(dir);
    const ZCVector3 projected = inA + dir * along;
    // Accepts points strictly between the ends and within 0.001 of the line. On an edge from x 0
    // to 10, a point at x 4 that is 0.0005 aside passes, one 0.01 aside fails, and one at x 12
    // fails because it is past the end.
    return (projected - inP).GetLength() < 0.001f && along > 0.0f && along < length;
  };
  // An insertion turns one edge into two, so the scan restarts until a pass adds nothing. It ends
  // because a vertex already in the outline is skipped.
  for (bool inserted = true; inserted;)
  {
    inserted = false;
    const int32 n = outline.GetLength();
    for (int32 e = 0; e < n && !inserted; ++e)
    {
      const ZCVector3 a = ioMesh.mVertices[outline[e]].mLocation;
      const ZCVector3 b = ioMesh.mVertices[outline[(e + 1) % n]].mLocation;
      for (int32 v = 0; v < ioMesh.mVertices.GetLength(); ++v)
      {
        if (outline.Contains(v) || !liesInside(a, b, ioMesh.mVertices[v].mLocation))
          continue;
        // With outline 7, 8, 9, 10 and vertex 3 on the first edge, the result is 7, 3, 8, 9, 10.
        // On the closing edge the index equals the length, which places the vertex at the end.
        outline.InsertAt(e + 1, v);
        inserted = true;
        break;
      }
    }
  }
  // A new corner that lies inside an edge of a face beside the box (the straight pass removed
  // the vertex there) is put into that edge, or the faces could never be linked.
  bool split = false;
  for (int32 v : fresh)
  {
    const ZCVector3 p = ioMesh.mVertices[v].mLocation;
    for (int32 f = 0; f < ioMesh.GetFaceCount(); ++f)
    {
      ZCNavMeshFace& face = ioMesh.mFaces[f];
      if (!face.mIsActive || face.mVertices.Contains(v))
        continue;
      const int32 n = face.mVertices.GetLength();
      for (int32 e = 0; e < n; ++e)
      {
        ZCVector3 a, b;
        face.GetEdgeEndPoints(ioMesh, e, a, b);
        if (liesInside(a, b, p))
        {
          // The edge count taken before the loop is out of date after a split, and the face now
          // holds the vertex, so the search of this face stops.
          ioMesh.SplitEdge(f, e, v);
          split = true;
          break;
        }
      }
    }
  }
  // A vertex on an edge moves its faces' centres (the average of their vertices).
  if (split)
    for (ZCNavMeshFace& face : ioMesh.mFaces)
    {
      face.ComputeCenter(ioMesh);
      face.ComputeIncircleRadius(ioMesh);
    }
  const int32 added = ioMesh.AddFace(outline);
  // PruneUnreachableFaces does not switch off a face with this flag, which matters when a later
  // build runs on the mesh without clearing it.
  ioMesh.mFaces[added].mShouldNotOptimizeOutFace = 1;
  return added;
}

// The lowest score wins and the first one wins a tie: 3, 1, 1 gives index 1. A score of -1 marks
// an entry to pass over, and -1 is returned when nothing can be chosen.
int32 ZCNMBWalkableSurfaceCutup::GetBestObstacle(const ZUArray<float>& inScores)
{
  int32 best = -1;
  for (int32 i = 0; i < inScores.GetLength(); ++i)
  {
    if (inScores[i] == -1.0f)
      continue;
    if (best < 0 || inScores[i] < inScores[best])
      best = i;
  }
  return best;
}

// Scores each remaining obstacle by how unevenly its plane divides the others, plus the number it
// spans, since a spanning one must be handled in both parts. Two in front, two behind and one
// spanning give 1; four in front and one spanning give 5, so the first is cut earlier.
void ZCNMBWalkableSurfaceCutup::ScoreObstacles(ZCNavMesh& ioMesh, ZCNavMeshBuilder& ioBuilder, int32 inRecord)
{
  (void)ioMesh;
  (void)ioBuilder;
  ZCNMBWalkableSurfaceCutupWalkabkeFace& record = mInBuildWalkableFaces[inRecord];
  const int32 count = record.mPotentialObstacles.GetLength();
  record.mPotentialObstaclesScores.Clear();
  for (int32 i = 0; i < count; ++i)
  {
    const ZUArray<ZCVector3>& o = mInBuildObstacleFaces[record.mPotentialObstacles[i]].mVertices;
    // This normal points opposite to the one AddPotentialObstacle stores. The score is unaffected,
    // because swapping front and behind leaves the absolute difference the same.
    const ZCPlane3 plane(o[0], ((o[0] - o[1]) ^ (o[2] - o[1])).GetNormalized());
    int32 front = 0, behind = 0, spanning = 0;
    for (int32 j = 0; j < count; ++j)
    {
      if (j == i)
        continue;
      const int32 kind = plane.ClassifyPolygon(mInBuildObstacleFaces[record.mPotentialObstacles[j]].mVertices);
      front += kind == 2;
      behind += kind == 1;
      spanning += kind == 3;
    }
    record.mPotentialObstaclesScores.Append(float(std::abs(front - behind) + spanning));
  }
}

// Each cut keeps one part as face k and appends the other, with its own record, so the outer loop
// reaches new parts as the array grows. It ends because every pass uses up one obstacle of record
// k, and a new record receives only obstacles that are still left.
void ZCNMBWalkableSurfaceCutup::CutFaces(ZCNavMesh& ioMesh, ZCNavMeshBuilder& ioBuilder)
{
  for (int32 k = 0; k < mInBuildWalkableFaces.GetLength(); ++k)
  {
    while (!mInBuildWalkableFaces[k].mPotentialObstacles.IsEmpty())
    {
      // The outline and the scores are taken afresh in each pass, because the previous cut changed
      // both the face and its obstacle list.
      ZUArray<ZCVector3> outline;
      ioMesh.mFaces[k].AppendVertexLocations(ioMesh, outline);
      ScoreObstacles(ioMesh, ioBuilder, k);
      const int32 z = GetBestObstacle(mInBuildWalkableFaces[k].mPotentialObstaclesScores);
      if (z < 0)
        break;
      const ZUArray<ZCVector3> obstacle = mInBuildObstacleFaces[mInBuildWalkableFaces[k].mPotentialObstacles[z]].mVertices;
      const ZCPlane3 planeO = NavPlaneOf(obstacle);
      const ZCPlane3 planeF = NavPlaneOf(outline);
      // The obstacle is removed before the tests below, so one that misses the face is used up as
      // well and the loop can't pick it again.
      mInBuildWalkableFaces[k].mPotentialObstacles.RemoveAt(z);
      mInBuildWalkableFaces[k].mPotentialObstaclesScores.RemoveAt(z);

      ZCPolygonCrossings onFace;
      ZCPolygonCrossings onObstacle;
      // The obstacle's plane must cross the face, giving the chord from a to b, and the face's
      // plane must cross the obstacle, giving its trace along that chord.
      if (!planeO.FindPolygonCrossings(outline, onFace) || !planeF.FindPolygonCrossings(obstacle, onObstacle))
        continue;
      const ZCVector3 a = onFace.firstPoint;
      const ZCVector3 b = onFace.secondPoint;
      const ZCVector3 dir = (b - a).GetNormalized();
      const float length = (b - a).GetLength();
      // Both ends of the trace are measured along the chord from a. With a chord of length 10, a
      // trace from 12 to 15 is skipped, while one from -3 to 4 overlaps and the face is cut along
      // the whole chord.
      const float u = (onObstacle.firstPoint - a).Dot(dir);
      const float t = (onObstacle.secondPoint - a).Dot(dir);
      // The obstacle's trace on the face lies beyond the chord.
      if ((u <= 0.0f && t <= 0.0f) || (u >= length && t >= length))
        continue;

      int32 f = onFace.first;
      int32 s = onFace.second;
      if (!onFace.firstAtVertex)
      {
        // Splitting edge f puts the new corner at f + 1 and moves later corners up by one, so both
        // indices advance. For a square cut through edges 0 and 2, f goes from 0 to 1 and s from 2
        // to 3, then to 4 after the second split, leaving six corners.
        ioMesh.SplitEdge(k, f, NavFindOrAddVertex(ioMesh, a));
        f += 1;
        s += 1;
      }
      if (!onFace.secondAtVertex)
      {
        ioMesh.SplitEdge(k, s, NavFindOrAddVertex(ioMesh, b));
        s += 1;
      }
      const int32 n = ioMesh.mFaces[k].mVertices.GetLength();
      // Both parts need three corners; a cut along an edge makes none.
      if (s - f < 2 || f + 1 + (n - s) < 3)
        continue;

      // The index the new part will get is fixed here, so the cut edge of the kept part can name
      // it before it is appended.
      const int32 added = ioMesh.GetFaceCount();
      ZCNavMeshFace kept;
      ZCNavMeshFace part;
      {
        const ZCNavMeshFace& face = ioMesh.mFaces[k];
        kept = face;
        kept.mVertices.Clear();
        kept.mEdges.Clear();
        ZCNavMeshFaceEdge cut;
        cut.mHalfLength = 0.0f;
        cut.mAdjecentFaceDistance = 0.0f;
        // The kept part takes corners 0 to f and s to the end, with the cut as its edge f. In the
        // square example that is 0, 1, 4, 5, and the other part gets 1, 2, 3, 4.
        for (int32 i = 0; i <= f; ++i)
        {
          kept.mVertices.Append(face.mVertices[i]);
          if (i < f)
            kept.mEdges.Append(face.mEdges[i]);
        }
        cut.mAdjecentFace = added;
        cut.mAdjecentFaceEdge = s - f;
        kept.mEdges.Append(cut);
        for (int32 i = s; i < n; ++i)
        {
          kept.mVertices.Append(face.mVertices[i]);
          kept.mEdges.Append(face.mEdges[i]);
        }
        // The centre is provisional until the loop at the end of the method. The entity list is
        // not copied, as entities are shared out further down.
        part.mCenter = face.mCenter;
        part.mIsActive = 1;
        part.mShouldNotOptimizeOutFace = 0;
        part.mIncircleRadius = 0.0f;
        part.mNormal = face.mNormal;
        for (int32 i = f; i <= s; ++i)
        {
          part.mVertices.Append(face.mVertices[i]);
          if (i < s)
            part.mEdges.Append(face.mEdges[i]);
        }
        // The cut closes the new part as its edge s - f, and the two cut edges name each other:
        // edge 1 of the kept square part and edge 3 of the new one.
        cut.mAdjecentFace = k;
        cut.mAdjecentFaceEdge = f;
        part.mEdges.Append(cut);
      }
      ioMesh.mFaces[k] = kept;
      ioMesh.mFaces.Append(part);
      ZCNavMeshFace& keptFace = ioMesh.mFaces[k];
      ZCNavMeshFace& newFace = ioMesh.mFaces[added];
      keptFace.ComputeEdgeHalfLength(ioMesh, f);
      newFace.ComputeEdgeHalfLength(ioMesh, s - f);
      keptFace.ComputeNormal(ioMesh);
      newFace.ComputeNormal(ioMesh);

      // One record is appended for one appended face, which keeps record and face indices equal.
      // The references below are taken after this growth.
      ZCNMBWalkableSurfaceCutupWalkabkeFace* newRecord = new (mInBuildWalkableFaces.AddEmpty())
          ZCNMBWalkableSurfaceCutupWalkabkeFace();
      newRecord->mFaceID = added;
      newRecord->mNormal = ioMesh.mFaces[added].mNormal;
      ZCNMBWalkableSurfaceCutupWalkabkeFace& record = mInBuildWalkableFaces[k];
      ZCNMBWalkableSurfaceCutupWalkabkeFace& other = mInBuildWalkableFaces.GetLast();
      record.mNormal = ioMesh.mFaces[k].mNormal;

      // The new part is made of the corners between the two crossings, so the side of that middle
      // stretch is the side of the new face.
      const bool newIsBehind = onFace.middleIsBack;
      for (int32 i = 0; i < record.mPotentialObstacles.GetLength();)
      {
        // With the new face behind the plane, an obstacle behind moves to it, one in front stays,
        // a spanning one goes to both and one in the plane is dropped. The index stays put after a
        // removal because the next entry has moved into its place.
        const int32 side =
            NavSideOfCut(planeO.ClassifyPolygon(mInBuildObstacleFaces[record.mPotentialObstacles[i]].mVertices), newIsBehind);
        if (side >= 1)
        {
          other.mPotentialObstacles.Append(record.mPotentialObstacles[i]);
          other.mPotentialObstaclesScores.Append(0.0f);
        }
        if (side == 1 || side == -1)
        {
          record.mPotentialObstacles.RemoveAt(i);
          record.mPotentialObstaclesScores.RemoveAt(i);
          continue;
        }
        ++i;
      }

      ZUArray<ZEEntity*>& entities = ioMesh.mFaces[k].mEntities;
      for (int32 i = 0; i < entities.GetLength();)
      {
        // An entity without a main donk has no box to cut by: it stays.
        ZOVisibleDonk* donk = ZFNavGetMainDonk(entities[i]);
        int32 side = 0;
        if (donk)
        {
          ZCVertexBox3 cornersBox;
          donk->GetLocalBoundingBox().GetVertexBox(cornersBox);
          ZUArray<ZCVector3> corners;
          for (const ZCVector3& corner : cornersBox.mVerts)
            corners.Append(donk->mObjectToWorld.TransformPoint(corner));
          // Entities are shared out by the eight world corners of their main donk's box, without
          // clearance. One that spans the plane is listed on both faces.
          side = NavSideOfCut(planeO.ClassifyPolygon(corners), newIsBehind);
        }
        if (side >= 1)
          ioMesh.mFaces[added].mEntities.Append(entities[i]);
        if (side == 1)
        {
          entities.RemoveAt(i);
          continue;
        }
        ++i;
      }

      // Edges changed their numbers and some moved to the new face, so the links with the
      // neighbours are renewed for both parts before the next cut.
      ioMesh.RelinkFaceEdges(k);
      ioMesh.RelinkFaceEdges(added);
    }
  }
  for (ZCNavMeshFace& face : ioMesh.mFaces)
  {
    // Centres are settled once all cutting is done; RemoveFacesInsideObstacles decides by them.
    face.ComputeCenter(ioMesh);
    face.ComputeNormal(ioMesh);
  }
  ioMesh.RecomputeEdgeMetrics(true);
  for (ZCNavMeshFace& face : ioMesh.mFaces)
    face.ComputeIncircleRadius(ioMesh);
}
