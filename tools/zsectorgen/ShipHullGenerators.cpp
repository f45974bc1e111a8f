#include "tools/zsectorgen/ShipHullGenerators.h"

#include <algorithm>
#include <cmath>

#include "engine/mesh/RigidMesh.h"
#include "tools/zsectorgen/MeshGenerators.h"

namespace
{
// One cross-section of a hull: where it stands along the ship (+1 the nose, -1 the tail) and its
// half width and half height, all as fractions of half the ship's length. The section is a
// diamond (top, side, bottom, side): four faces along each stretch keep the hull low-polygon.
struct HullStation
{
  float mX;
  float mHalfWidth;
  float mHalfHeight;
};

struct HullKind
{
  const char* mName;
  HullStation mStations[4];
};

// Nose to tail. A station of no width is a point (the fighter's and frigate's needle noses).
const HullKind kHullKinds[] = {
    // A flat arrowhead, widest near the tail.
    {"fighter", {{1.0f, 0.0f, 0.0f}, {0.1f, 0.35f, 0.12f}, {-0.7f, 0.6f, 0.1f}, {-1.0f, 0.3f, 0.08f}}},
    // A heavy wedge, deep through the middle.
    {"bomber", {{1.0f, 0.12f, 0.08f}, {0.4f, 0.4f, 0.3f}, {-0.6f, 0.5f, 0.35f}, {-1.0f, 0.4f, 0.25f}}},
    // A long slab with a blunt bow.
    {"flagship", {{1.0f, 0.15f, 0.1f}, {0.7f, 0.3f, 0.2f}, {-0.8f, 0.35f, 0.25f}, {-1.0f, 0.3f, 0.2f}}},
    // A slender needle.
    {"frigate", {{1.0f, 0.0f, 0.0f}, {0.3f, 0.16f, 0.12f}, {-0.7f, 0.22f, 0.15f}, {-1.0f, 0.12f, 0.1f}}},
    // A round-shouldered pod.
    {"support", {{1.0f, 0.06f, 0.06f}, {0.4f, 0.38f, 0.32f}, {-0.4f, 0.38f, 0.32f}, {-1.0f, 0.16f, 0.14f}}},
};

const HullKind* FindHullKind(const std::string& inName)
{
  for (const HullKind& kind : kHullKinds)
  {
    if (inName == kind.mName)
      return &kind;
  }
  return nullptr;
}

// The four corners of a station's diamond, going round the x axis: top, left (+y), bottom, right.
void StationCorners(const HullStation& inStation, float inHalfLength, ZCVector3 outCorners[4])
{
  const float x = inStation.mX * inHalfLength;
  const float w = inStation.mHalfWidth * inHalfLength;
  const float h = inStation.mHalfHeight * inHalfLength;
  outCorners[0] = ZCVector3(x, 0.0f, h);
  outCorners[1] = ZCVector3(x, w, 0.0f);
  outCorners[2] = ZCVector3(x, 0.0f, -h);
  outCorners[3] = ZCVector3(x, -w, 0.0f);
}

ZCVector3 Cross(const ZCVector3& inA, const ZCVector3& inB)
{
  return ZCVector3(inA.mY * inB.mZ - inA.mZ * inB.mY, inA.mZ * inB.mX - inA.mX * inB.mZ,
                   inA.mX * inB.mY - inA.mY * inB.mX);
}

// One flat-shaded triangle (its own three vertices, so each face keeps its normal), wound counter-
// clockwise seen from outside: outside is away from inInside. A triangle of no area is left out.
void AddFace(ZCMeshSection& ioSection, ZCVector3 inA, ZCVector3 inB, ZCVector3 inC, const ZCVector3& inInside)
{
  ZCVector3 normal = Cross(inB - inA, inC - inA);
  const float length = std::sqrt(normal.mX * normal.mX + normal.mY * normal.mY + normal.mZ * normal.mZ);
  if (!(length > 1.0e-6f))
    return;
  normal = normal * (1.0f / length);
  const ZCVector3 centre = (inA + inB + inC) * (1.0f / 3.0f);
  const ZCVector3 outward = centre - inInside;
  if (normal.mX * outward.mX + normal.mY * outward.mY + normal.mZ * outward.mZ < 0.0f)
  {
    std::swap(inB, inC);
    normal = normal * -1.0f;
  }
  const int32 first = ioSection.mVertPositions.GetLength();
  const ZCVector3 corners[3] = {inA, inB, inC};
  const ZCVector2 uvs[3] = {ZCVector2(0.0f, 0.0f), ZCVector2(1.0f, 0.0f), ZCVector2(0.5f, 1.0f)};
  for (int32 i = 0; i < 3; ++i)
  {
    ioSection.mVertPositions.Append(corners[i]);
    ioSection.mVertNormals.Append(normal);
    ioSection.mTextureCoordinates.Append(uvs[i]);
    ioSection.mIndices.Append(first + i);
  }
}
}  // namespace

bool ZFGenerateShipHullMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  float length = 0.0f;
  const HullKind* kind = inArguments.size() == 2 ? FindHullKind(inArguments[0]) : nullptr;
  if (!kind || !ZFReadGeneratorPositive(inArguments[1], 1.0e4f, length))
  {
    outError = "ShipHullMesh takes a kind (fighter, bomber, flagship, frigate or support) and a length above 0";
    return false;
  }
  ZORigidMesh* mesh = static_cast<ZORigidMesh*>(ioObject);
  ZCMeshSection& section = ZFStartGeneratedMesh(mesh);
  const float half = length * 0.5f;
  constexpr int32 kStations = 4;
  ZCVector3 corners[kStations][4];
  for (int32 s = 0; s < kStations; ++s)
    StationCorners(kind->mStations[s], half, corners[s]);
  // Every face is judged from a point on the axis at its own stretch, so a hull whose sections
  // swell and narrow stays wound outward everywhere.
  for (int32 s = 0; s + 1 < kStations; ++s)
  {
    const ZCVector3 inside((kind->mStations[s].mX + kind->mStations[s + 1].mX) * 0.5f * half, 0.0f, 0.0f);
    for (int32 c = 0; c < 4; ++c)
    {
      const int32 n = (c + 1) % 4;
      AddFace(section, corners[s][c], corners[s][n], corners[s + 1][n], inside);
      AddFace(section, corners[s][c], corners[s + 1][n], corners[s + 1][c], inside);
    }
  }
  // The caps: the bow's (when it is blunt) and the stern's, judged from just inside them.
  const ZCVector3 bowInside((kind->mStations[0].mX - 0.01f) * half, 0.0f, 0.0f);
  const ZCVector3 sternInside((kind->mStations[kStations - 1].mX + 0.01f) * half, 0.0f, 0.0f);
  for (int32 c : {0, 2})
  {
    AddFace(section, corners[0][c], corners[0][c + 1], corners[0][(c + 2) % 4], bowInside);
    AddFace(section, corners[kStations - 1][c], corners[kStations - 1][c + 1], corners[kStations - 1][(c + 2) % 4],
            sternInside);
  }
  // One box, the hull's bounds, is its collision shape: what bolts strike when the hull donk
  // blocks and collides (a thin hull still answers a sweep through its plane).
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  for (const HullStation& station : kind->mStations)
  {
    halfWidth = std::max(halfWidth, station.mHalfWidth * half);
    halfHeight = std::max(halfHeight, station.mHalfHeight * half);
  }
  ZCCollisionShapeBox box = {};
  box.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
  box.mRotation = ZCEulerRot(0, 0, 0);
  box.mUseInPhysicsEngine = 1;
  box.mDimensions = ZCVector3(half, halfWidth, halfHeight);
  mesh->mCollisionShapeDescription.mBoxes.Append(box);
  ZFFinishGeneratedMesh(mesh);
  return true;
}
