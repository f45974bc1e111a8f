/*
 * Makes cube and sphere geometry inside an existing rigid mesh, and offers the start, finish and
 * number-reading steps for other mesh generators to share. A generator reads its arguments first,
 * so bad words leave the mesh untouched. It then empties the mesh, appends vertices and indices to
 * the one new section, adds a matching collision shape and finishes with the bounds. That order
 * matters, because the bounds are computed from what the mesh holds at that moment.
 */
#include "tools/zsectorgen/MeshGenerators.h"

#include <cmath>
#include <cstdlib>

#include "engine/mesh/RigidMesh.h"
#include "foundation/math/TrigTables.h"

// Refuses a word with anything after the number, such as "1.5m", as well as infinity and NaN.
// outValue is written on success alone.
bool ZFReadGeneratorPositive(const std::string& inWord, float inMax, float& outValue)
{
  char* end = nullptr;
  const double value = std::strtod(inWord.c_str(), &end);
  if (end == inWord.c_str() || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > inMax)
    return false;
  outValue = static_cast<float>(value);
  return true;
}

namespace
{

// Reads a whole decimal number within inMin to inMax. A number too large for long comes back from
// strtol as the type's limit, which the range test then refuses.
bool ReadCount(const std::string& inWord, int32 inMin, int32 inMax, int32& outValue)
{
  char* end = nullptr;
  const long value = std::strtol(inWord.c_str(), &end, 10);
  if (end == inWord.c_str() || *end != '\0' || value < inMin || value > inMax)
    return false;
  outValue = static_cast<int32>(value);
  return true;
}

}  // namespace

// The geometry replaces whatever the mesh held; bounds and radius follow it.
ZCMeshSection& ZFStartGeneratedMesh(ZORigidMesh* ioMesh)
{
  ioMesh->DestroyRenderUnits();
  ioMesh->mMeshSections.Clear();
  ioMesh->mMeshSections.Append(ZCMeshSection{});
  ioMesh->mCollisionShapeDescription.mBoxes.Clear();
  ioMesh->mCollisionShapeDescription.mSpheres.Clear();
  // The reference points into the section array, so a generator should not add sections while it
  // still uses it.
  return ioMesh->mMeshSections[0];
}

// Saving recomputes the bounds through the shapes' placement, which reads the angle tables; the
// tool starts without them.
void ZFFinishGeneratedMesh(ZORigidMesh* ioMesh)
{
  // Tables made here are not freed on return, since the later save needs them too.
  if (!gCosTable)
    ZFInitTrigTables();
  ioMesh->ComputeBounds(true);
  ioMesh->UpdateBoundingSphereRadius();
}

bool ZFGenerateCubeMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  float half = 0.0f;
  if (inArguments.size() != 1 || !ZFReadGeneratorPositive(inArguments[0], 1.0e6f, half))
  {
    outError = "CubeMesh takes one half size above 0";
    return false;
  }
  ZORigidMesh* mesh = static_cast<ZORigidMesh*>(ioObject);
  ZCMeshSection& section = ZFStartGeneratedMesh(mesh);
  // Per face: the outward normal and two axes whose cross product is it, so the corners wind
  // counter-clockwise seen from outside.
  const ZCVector3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& face : faces)
  {
    // Corners are not shared between faces, because each face needs its own normal. The second
    // face starts at 4 and gets the indices 4, 5, 6, 4, 6, 7.
    const int32 first = section.mVertPositions.GetLength();
    for (const auto& corner : corners)
    {
      // With half = 2 the first corner of the +X face is (1, -1, -1) * 2 = (2, -2, -2).
      section.mVertPositions.Append((face[0] + face[1] * corner[0] + face[2] * corner[1]) * half);
      section.mVertNormals.Append(face[0]);
      // V runs against the second axis: corner (-1, -1) gets (0, 1) and corner (1, 1) gets (1, 0).
      section.mTextureCoordinates.Append(ZCVector2((corner[0] + 1.0f) * 0.5f, (1.0f - corner[1]) * 0.5f));
    }
    for (int32 index : {0, 1, 2, 0, 2, 3})
      section.mIndices.Append(first + index);
  }
  ZCCollisionShapeBox box = {};
  box.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
  box.mRotation = ZCEulerRot(0, 0, 0);
  box.mUseInPhysicsEngine = 1;
  box.mDimensions = ZCVector3(half, half, half);
  mesh->mCollisionShapeDescription.mBoxes.Append(box);
  ZFFinishGeneratedMesh(mesh);
  return true;
}

bool ZFGenerateSphereMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  float radius = 0.0f;
  int32 segments = 0;
  int32 rings = 0;
  if (inArguments.size() != 3 || !ZFReadGeneratorPositive(inArguments[0], 1.0e6f, radius) ||
      !ReadCount(inArguments[1], 3, 256, segments) || !ReadCount(inArguments[2], 2, 256, rings))
  {
    outError = "SphereMesh takes a radius above 0, 3 to 256 segments and 2 to 256 rings";
    return false;
  }
  ZORigidMesh* mesh = static_cast<ZORigidMesh*>(ioObject);
  ZCMeshSection& section = ZFStartGeneratedMesh(mesh);
  constexpr float kPi = 3.14159265358979f;
  // A seam column repeats the first so the texture wraps once around.
  for (int32 ring = 0; ring <= rings; ++ring)
  {
    const float theta = kPi * float(ring) / float(rings);
    for (int32 segment = 0; segment <= segments; ++segment)
    {
      // The modulo gives the seam column exactly the first column's angle, so no crack opens
      // through rounding, while its U still reaches 1.
      const float phi = 2.0f * kPi * float(segment % segments) / float(segments);
      const ZCVector3 normal(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
      section.mVertPositions.Append(normal * radius);
      section.mVertNormals.Append(normal);
      section.mTextureCoordinates.Append(ZCVector2(float(segment) / float(segments), float(ring) / float(rings)));
    }
  }
  // Each ring holds segments + 1 vertices because of the seam. With 4 segments a row is 5, so ring
  // 1, segment 2 has a = 7 and b = 12.
  const int32 row = segments + 1;
  for (int32 ring = 0; ring < rings; ++ring)
  {
    for (int32 segment = 0; segment < segments; ++segment)
    {
      const int32 a = ring * row + segment;
      const int32 b = a + row;
      // The pole rows would give triangles of no area.
      if (ring != rings - 1)
        for (int32 index : {a, b, b + 1})
          section.mIndices.Append(index);
      if (ring != 0)
        for (int32 index : {a, b + 1, a + 1})
          section.mIndices.Append(index);
    }
  }
  ZCCollisionShapeSphere sphere = {};
  sphere.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
  sphere.mRotation = ZCEulerRot(0, 0, 0);
  sphere.mUseInPhysicsEngine = 1;
  sphere.mRadius = radius;
  mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
  ZFFinishGeneratedMesh(mesh);
  return true;
}
