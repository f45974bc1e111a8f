// Nav meshes made in code for the navigation tests and benchmarks: a square grid with holes, and
// the two squares of the NavFixture sector.
#pragma once

#include "engine/nav/NavMesh.h"

// A small deterministic generator, so meshes are the same on every run.
struct ZTNavRandom
{
  uint32 mState;
  explicit ZTNavRandom(uint32 inSeed) : mState(inSeed * 2654435761u + 1u) {}
  uint32 Next()
  {
    mState = mState * 1664525u + 1013904223u;
    return mState >> 8;
  }
  int32 Below(int32 inLimit) { return int32(Next() % uint32(inLimit)); }
  float Unit() { return float(Next() & 0xFFFF) / 65536.0f; }
};

inline int32 ZTAddNavVertex(ZCNavMesh& ioMesh, float inX, float inY, float inZ = 0.0f)
{
  ZCNavMeshVertex* vertex = new (ioMesh.mVertices.AddEmpty()) ZCNavMeshVertex();
  vertex->mLocation = ZCVector3(inX, inY, inZ);
  return ioMesh.mVertices.GetLength() - 1;
}

inline int32 ZTAddNavFace(ZCNavMesh& ioMesh, std::initializer_list<int32> inVertices)
{
  ZUArray<int32> indices;
  for (int32 v : inVertices)
    indices.Append(v);
  return ioMesh.AddFace(indices);
}

// inWidth x inHeight square cells of side inSize, counter-clockwise seen from +z; each cell is left
// out with probability inHoleFraction. Faces are linked by RebuildAdjacency.
inline void ZTMakeNavGrid(ZCNavMesh& outMesh, int32 inWidth, int32 inHeight, float inSize, float inHoleFraction,
                          uint32 inSeed)
{
  ZTNavRandom random(inSeed);
  for (int32 j = 0; j <= inHeight; ++j)
    for (int32 i = 0; i <= inWidth; ++i)
      ZTAddNavVertex(outMesh, float(i) * inSize, float(j) * inSize);
  auto at = [inWidth](int32 inI, int32 inJ) { return inJ * (inWidth + 1) + inI; };
  for (int32 j = 0; j < inHeight; ++j)
    for (int32 i = 0; i < inWidth; ++i)
    {
      if (inHoleFraction > 0.0f && random.Unit() < inHoleFraction)
        continue;
      ZTAddNavFace(outMesh, {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  outMesh.RebuildAdjacency();
}

// Two squares (0, 0)-(100, 100) and (100, 0)-(200, 100) at z 0, linked through face 0's edge 1
// and face 1's edge 3.
inline void ZTMakeTwoSquares(ZCNavMesh& outMesh)
{
  ZTAddNavVertex(outMesh, 0, 0);
  ZTAddNavVertex(outMesh, 100, 0);
  ZTAddNavVertex(outMesh, 100, 100);
  ZTAddNavVertex(outMesh, 0, 100);
  ZTAddNavVertex(outMesh, 200, 0);
  ZTAddNavVertex(outMesh, 200, 100);
  ZTAddNavFace(outMesh, {0, 1, 2, 3});
  ZTAddNavFace(outMesh, {1, 4, 5, 2});
  outMesh.RebuildAdjacency();
}
