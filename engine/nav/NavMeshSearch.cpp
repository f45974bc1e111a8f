// A* and Dijkstra over nav-mesh faces. One search procedure serves both records: Dijkstra orders
// by the real cost, improves closed faces too, and has no estimate.
#include "engine/nav/NavMeshSearch.h"

#include <algorithm>
#include <vector>

#include "engine/nav/NavMeshDonk.h"

ZREFL_DEFINE_RECORD(ZCNavMeshPathStep, ZCNAVMESHPATHSTEP_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshAStarNode, ZCNAVMESHASTARNODE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshDijkstraNode, ZCNAVMESHDIJKSTRANODE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshAStar, ZCNAVMESHASTAR_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshDijkstra, ZCNAVMESHDIJKSTRA_MEMBERS)

namespace
{
float NavOrderCost(const ZCNavMeshAStarNode& inNode)
{
  return inNode.mEstimatedCost;
}
float NavOrderCost(const ZCNavMeshDijkstraNode& inNode)
{
  return inNode.mRealCost;
}
void NavSetEstimate(ZCNavMeshAStarNode& ioNode, float inEstimate)
{
  ioNode.mEstimatedCost = inEstimate;
}
// Does nothing but must exist: NavRunSearch tests kIsAStar with a plain if, so the call is
// compiled for Dijkstra nodes too.
void NavSetEstimate(ZCNavMeshDijkstraNode& ioNode, float inEstimate)
{
  (void)ioNode;
  (void)inEstimate;
}

template <class Record, class Node, bool kIsAStar>
bool NavRunSearch(Record& ioRecord)
{
  // Equal faces return before mPath is cleared, so the record then still holds the path of an
  // earlier search.
  if (ioRecord.mSourceFaceID == ioRecord.mTargetFaceID)
    return false;
  ioRecord.mPath.Clear();
  if (!ioRecord.mNavMeshDonk)
    return false;
  const ZCNavMesh& mesh = ioRecord.mNavMeshDonk->mNavMesh;
  const int32 n = mesh.GetFaceCount();
  const int32 source = ioRecord.mSourceFaceID;
  const int32 target = ioRecord.mTargetFaceID;
  if (source < 0 || source >= n || target < 0 || target >= n)
    return false;

  // Holds one node per face, indexed by face ID. Zeroing marks every face as unchecked and gives
  // the source its cost of 0. closed points into this array, so it must not grow during the
  // search.
  ZUArray<Node>& nodes = ioRecord.mSearchFrontier;
  ZUArray<Node*>& closed = ioRecord.mShortestPathArray;
  nodes.Reset();
  nodes.InsertZeroed(0, n);
  closed.Reset();
  closed.InsertZeroed(0, n);
  std::vector<int32> open;
  std::vector<uint8> isOpen(size_t(n), 0);
  open.push_back(source);
  isOpen[size_t(source)] = 1;
  const ZCVector3 targetCenter = mesh.mFaces[target].mCenter;

  // Descending costs: a face goes before the first strictly lower one, so the last of equals is
  // taken first.
  auto insert = [&](int32 inFace) {
    const float cost = NavOrderCost(nodes[inFace]);
    auto at = std::partition_point(open.begin(), open.end(),
                                   [&](int32 inOther) { return !(NavOrderCost(nodes[inOther]) < cost); });
    // Costs 9, 5, 5, 2 take a new 5 after the other fives: 9, 5, 5, 5, 2.
    open.insert(at, inFace);
    isOpen[size_t(inFace)] = 1;
  };
  // After a face's cost fell: where the bubble passes would carry it, before the first later
  // face whose cost is not higher.
  auto reposition = [&](int32 inFace, float inOldCost) {
    // The node already holds its lower cost, but its place in the list still follows from the old
    // one, so that is what the search uses.
    auto it = std::partition_point(open.begin(), open.end(),
                                   [&](int32 inOther) { return NavOrderCost(nodes[inOther]) > inOldCost; });
    while (it != open.end() && *it != inFace && NavOrderCost(nodes[*it]) == inOldCost)
      ++it;
    if (it == open.end() || *it != inFace)
      it = std::find(open.begin(), open.end(), inFace);
    if (it == open.end())
      return;
    const float cost = NavOrderCost(nodes[inFace]);
    auto to = std::partition_point(it + 1, open.end(), [&](int32 inOther) { return NavOrderCost(nodes[inOther]) > cost; });
    // With costs 9, 7, 5, 2 and the 7 fallen to 3, the face moves past the 5 and stops before the
    // 2: 9, 5, 3, 2.
    std::rotate(it, it + 1, to);
  };

  bool found = false;
  while (!open.empty())
  {
    const int32 f = open.back();
    open.pop_back();
    isOpen[size_t(f)] = 0;
    closed[f] = &nodes[f];
    // The search ends when the target is taken from the list, not when it is first reached,
    // because a cheaper route may still turn up in between.
    if (f == target)
    {
      found = true;
      break;
    }
    const ZCNavMeshFace& face = mesh.mFaces[f];
    for (int32 i = 0; i < face.mEdges.GetLength(); ++i)
    {
      const ZCNavMeshFaceEdge& edge = face.mEdges[i];
      const int32 g = edge.mAdjecentFace;
      if (g == INVALID_NAV_MESH_ID || !mesh.mFaces[g].mIsActive)
        continue;
      // A radius of 0 turns the width check off. Otherwise a radius of 30 rejects an edge with
      // mHalfLength 25 and passes one with 30.
      if (ioRecord.mObjectRadius != 0.0f && ioRecord.mObjectRadius > edge.mHalfLength)
        continue;
      const float real = nodes[f].mRealCost + edge.mAdjecentFaceDistance;
      Node& node = nodes[g];
      if (!node.mAlreadyChecked)
      {
        node.mAlreadyChecked = 1;
        node.mFromFaceID = f;
        // The index belongs to the edges of f, the face being left, not to those of g. The path
        // steps take it over as their exit edge.
        node.mFromEdgeID = i;
        node.mRealCost = real;
        if (kIsAStar)
          NavSetEstimate(node, real + (targetCenter - mesh.mFaces[g].mCenter).GetLength());
        // The costs must be set first, since insert reads them from the node to find the place.
        insert(g);
      }
      else if (real < node.mRealCost && (!kIsAStar || !closed[g]))
      {
        const float oldCost = NavOrderCost(node);
        node.mFromFaceID = f;
        node.mFromEdgeID = i;
        node.mRealCost = real;
        if (kIsAStar)
          NavSetEstimate(node, real + (targetCenter - mesh.mFaces[g].mCenter).GetLength());
        // A closed face is no longer in the open list; its node is rewritten, but the face is not
        // expanded again.
        if (isOpen[size_t(g)])
          reposition(g, oldCost);
      }
    }
  }

  if (found)
  {
    ZCNavMeshPathStep step = {target, -1};
    ioRecord.mPath.Append(step);
    int32 current = target;
    // Rewritten closed faces can chain into a loop: no path is longer than the face count.
    for (int32 walked = 0;; ++walked)
    {
      const Node& node = nodes[current];
      // Tests where the step came from, not whether current is the source: the source's own node
      // can be filled in too, when a neighbour leads back to it.
      if (node.mFromFaceID == source)
      {
        step = {source, node.mFromEdgeID};
        ioRecord.mPath.Append(step);
        break;
      }
      if (walked >= n)
      {
        ioRecord.mPath.Clear();
        found = false;
        break;
      }
      step = {node.mFromFaceID, node.mFromEdgeID};
      ioRecord.mPath.Append(step);
      current = node.mFromFaceID;
    }
    // The walk ran from the target back. A route 4, 7, 2 through edges 1 and 0 was appended as
    // {2,-1}, {7,0}, {4,1} and becomes {4,1}, {7,0}, {2,-1}.
    ioRecord.mPath.Reverse();
  }
  nodes.Reset();
  closed.Reset();
  return found;
}

template <class Record>
void NavAppendFaceCenters(const Record& inRecord, ZUArray<ZCVector3>& outPoints, bool inIncludeSource)
{
  if (!inRecord.mNavMeshDonk)
    return;
  const ZCNavMesh& mesh = inRecord.mNavMeshDonk->mNavMesh;
  for (int32 i = inIncludeSource ? 0 : 1; i < inRecord.mPath.GetLength(); ++i)
    outPoints.Append(mesh.mFaces[inRecord.mPath[i].mFaceID].mCenter);
}
}  // namespace

// ---- A* ----

ZCNavMeshAStar::ZCNavMeshAStar() : mNavMeshDonk(nullptr), mSourceFaceID(0), mTargetFaceID(0), mObjectRadius(0.0f) {}

ZCNavMeshAStar::ZCNavMeshAStar(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius)
    : ZCNavMeshAStar()
{
  Setup(inDonk, inSource, inTarget, inRadius);
}

ZCNavMeshAStar::~ZCNavMeshAStar()
{
  mShortestPathArray.Clear();
  mSearchFrontier.Clear();
  mPath.Clear();
}

// Only stores the request; mPath keeps its content until Search. The path getters index the mesh
// with the stored face IDs unchecked, so the mesh must not change between Search and them.
void ZCNavMeshAStar::Setup(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius)
{
  mNavMeshDonk = inDonk;
  mSourceFaceID = inSource;
  mTargetFaceID = inTarget;
  mObjectRadius = inRadius;
}

bool ZCNavMeshAStar::Search()
{
  return NavRunSearch<ZCNavMeshAStar, ZCNavMeshAStarNode, true>(*this);
}

void ZCNavMeshAStar::GetPathWaypoints(ZUArray<ZCVector3>& outPoints, bool inIncludeSourceCenter,
                                      bool inIncludeTargetCenter, bool inIncludeFaceCenters) const
{
  const int32 count = mPath.GetLength();
  const int32 lowerBound = inIncludeSourceCenter ? -1 : 0;
  if (!(count - 1 > lowerBound) || !mNavMeshDonk)
    return;
  const ZCNavMesh& mesh = mNavMeshDonk->mNavMesh;
  // Goes from the target's end to the source's. Step d - 1 holds the edge through which face d is
  // entered, so the target's exit edge of -1 is never looked up. With inIncludeFaceCenters false,
  // a path A, B, C gives the midpoints of B-C and then A-B.
  for (int32 d = count - 1; d >= (inIncludeSourceCenter ? 0 : 1); --d)
  {
    if (d >= 1)
    {
      const ZCNavMeshPathStep& step = mPath[d - 1];
      const ZCNavMeshFace& face = mesh.mFaces[step.mFaceID];
      ZCVector3 a;
      ZCVector3 b;
      face.GetEdgeEndPoints(mesh, step.mExitEdgeID, a, b);
      outPoints.Append((a + b) * 0.5f);
    }
    if (inIncludeFaceCenters && (d != count - 1 || inIncludeTargetCenter))
      outPoints.Append(mesh.mFaces[mPath[d].mFaceID].mCenter);
  }
}

// Appends from the source towards the target, the opposite direction to GetPathWaypoints.
void ZCNavMeshAStar::GetPathFaceCenters(ZUArray<ZCVector3>& outPoints, bool inIncludeSource) const
{
  NavAppendFaceCenters(*this, outPoints, inIncludeSource);
}

// ---- Dijkstra ----

ZCNavMeshDijkstra::ZCNavMeshDijkstra() : mNavMeshDonk(nullptr), mSourceFaceID(0), mTargetFaceID(0), mObjectRadius(0.0f)
{
}

ZCNavMeshDijkstra::ZCNavMeshDijkstra(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius)
    : ZCNavMeshDijkstra()
{
  Setup(inDonk, inSource, inTarget, inRadius);
}

ZCNavMeshDijkstra::~ZCNavMeshDijkstra()
{
  mShortestPathArray.Clear();
  mSearchFrontier.Clear();
  mPath.Clear();
}

void ZCNavMeshDijkstra::Setup(ZONavMeshDonk* inDonk, int32 inSource, int32 inTarget, float inRadius)
{
  mNavMeshDonk = inDonk;
  mSourceFaceID = inSource;
  mTargetFaceID = inTarget;
  mObjectRadius = inRadius;
}

// False means that mPath holds no new route: equal, out-of-range or unconnected faces, or no
// mNavMeshDonk.
bool ZCNavMeshDijkstra::Search()
{
  return NavRunSearch<ZCNavMeshDijkstra, ZCNavMeshDijkstraNode, false>(*this);
}

// Appends to outPoints without clearing it. Leaving out the source drops the first step of mPath;
// the target's centre is included either way.
void ZCNavMeshDijkstra::GetPathFaceCenters(ZUArray<ZCVector3>& outPoints, bool inIncludeSource) const
{
  NavAppendFaceCenters(*this, outPoints, inIncludeSource);
}
