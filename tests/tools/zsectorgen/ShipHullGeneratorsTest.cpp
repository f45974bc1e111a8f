// The ship hull generator: per kind a closed, outward-wound, flat-shaded hull along +x of the
// length asked, whose collision shape is one box, its bounds; bad arguments refused.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/mesh/RigidMesh.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/ShipHullGenerators.h"

namespace
{
class ShipHullMeshTest : public ZTEngineTypesTest
{
protected:
  ZORigidMesh* MakeMesh() { return ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr); }
};

// Positions as exact keys: the faces share corners computed the same way.
using Point = std::tuple<float, float, float>;
Point Key(const ZCVector3& inV) { return {inV.mX, inV.mY, inV.mZ}; }

TEST_F(ShipHullMeshTest, EveryKindIsAClosedOutwardHullOfItsLength)
{
  std::vector<float> volumes;
  for (const char* kind : {"fighter", "bomber", "flagship", "frigate", "support"})
  {
    SCOPED_TRACE(kind);
    ZORigidMesh* mesh = MakeMesh();
    std::string error;
    ASSERT_TRUE(ZFGenerateShipHullMesh(mesh, {kind, "4"}, error)) << error;
    ASSERT_EQ(mesh->mMeshSections.GetLength(), 1);
    const ZCMeshSection& section = mesh->mMeshSections[0];
    ASSERT_EQ(section.mIndices.GetLength() % 3, 0);
    EXPECT_EQ(section.mVertNormals.GetLength(), section.mVertPositions.GetLength());
    ASSERT_EQ(mesh->mCollisionShapeDescription.mBoxes.GetLength(), 1);
    EXPECT_EQ(mesh->mCollisionShapeDescription.mSpheres.GetLength(), 0);
    const ZCCollisionShapeBox& box = mesh->mCollisionShapeDescription.mBoxes[0];
    EXPECT_EQ(box.mOrigin.mX, 0.0f);
    EXPECT_EQ(box.mOrigin.mY, 0.0f);
    EXPECT_EQ(box.mOrigin.mZ, 0.0f);

    // Closed and consistently wound: each directed edge once, and its reverse once.
    std::map<std::pair<Point, Point>, int> edges;
    float volume = 0.0f;
    float minX = 1e9f, maxX = -1e9f;
    ZCVector3 reach(0.0f, 0.0f, 0.0f);
    for (int32 i = 0; i < section.mIndices.GetLength(); i += 3)
    {
      const ZCVector3 a = section.mVertPositions[section.mIndices[i]];
      const ZCVector3 b = section.mVertPositions[section.mIndices[i + 1]];
      const ZCVector3 c = section.mVertPositions[section.mIndices[i + 2]];
      ++edges[{Key(a), Key(b)}];
      ++edges[{Key(b), Key(c)}];
      ++edges[{Key(c), Key(a)}];
      // Signed volume of the tetrahedron with the origin: positive in sum when wound outward.
      volume += (a.mX * (b.mY * c.mZ - b.mZ * c.mY) - a.mY * (b.mX * c.mZ - b.mZ * c.mX) +
                 a.mZ * (b.mX * c.mY - b.mY * c.mX)) / 6.0f;
      // Flat shading: the face's three normals agree with its winding.
      const ZCVector3 n = section.mVertNormals[section.mIndices[i]];
      const ZCVector3 u = b - a, v = c - a;
      const ZCVector3 cross(u.mY * v.mZ - u.mZ * v.mY, u.mZ * v.mX - u.mX * v.mZ, u.mX * v.mY - u.mY * v.mX);
      EXPECT_GT(n.mX * cross.mX + n.mY * cross.mY + n.mZ * cross.mZ, 0.0f);
      for (const ZCVector3& p : {a, b, c})
      {
        minX = std::min(minX, p.mX);
        maxX = std::max(maxX, p.mX);
        reach = ZCVector3(std::max(reach.mX, std::fabs(p.mX)), std::max(reach.mY, std::fabs(p.mY)),
                          std::max(reach.mZ, std::fabs(p.mZ)));
      }
    }
    for (const auto& [edge, count] : edges)
    {
      EXPECT_EQ(count, 1);
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
    EXPECT_GT(volume, 0.0f);
    EXPECT_FLOAT_EQ(minX, -2.0f);
    EXPECT_FLOAT_EQ(maxX, 2.0f);
    // The box is the hull's bounds (the hulls are symmetric about the axis).
    EXPECT_FLOAT_EQ(box.mDimensions.mX, reach.mX);
    EXPECT_FLOAT_EQ(box.mDimensions.mY, reach.mY);
    EXPECT_FLOAT_EQ(box.mDimensions.mZ, reach.mZ);
    // Low-polygon: at most 28 faces.
    EXPECT_LE(section.mIndices.GetLength() / 3, 28);
    volumes.push_back(volume);
  }
  // The kinds are told apart by their shapes.
  for (size_t i = 0; i < volumes.size(); ++i)
    for (size_t j = i + 1; j < volumes.size(); ++j)
      EXPECT_NE(volumes[i], volumes[j]);
}

TEST_F(ShipHullMeshTest, BadArgumentsAreRefused)
{
  const std::vector<std::vector<std::string>> cases = {
      {}, {"fighter"}, {"shuttle", "4"}, {"fighter", "0"}, {"fighter", "-2"}, {"fighter", "four"}, {"fighter", "4", "x"}};
  for (const auto& arguments : cases)
  {
    ZORigidMesh* mesh = MakeMesh();
    std::string error;
    EXPECT_FALSE(ZFGenerateShipHullMesh(mesh, arguments, error));
    EXPECT_NE(error.find("ShipHullMesh takes"), std::string::npos);
  }
}
}  // namespace
