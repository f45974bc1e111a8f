// The star field generator: the count of stars asked, inside the disc, facing up, the same sky
// from the same seed and another from another; bad arguments refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh/RigidMesh.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/StarFieldGenerators.h"

namespace
{
class StarFieldMeshTest : public ZTEngineTypesTest
{
protected:
  ZORigidMesh* Generate(const std::vector<std::string>& inArguments)
  {
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
    std::string error;
    EXPECT_TRUE(ZFGenerateStarFieldMesh(mesh, inArguments, error)) << error;
    return mesh;
  }
};

TEST_F(StarFieldMeshTest, StarsFillTheDiscFacingUpAndFollowTheirSeed)
{
  const ZCMeshSection& sky = Generate({"500", "300", "2", "7"})->mMeshSections[0];
  ASSERT_EQ(sky.mVertPositions.GetLength(), 500 * 4);
  ASSERT_EQ(sky.mIndices.GetLength(), 500 * 6);
  int32 outerHalf = 0;
  for (int32 i = 0; i < sky.mVertPositions.GetLength(); ++i)
  {
    const ZCVector3& p = sky.mVertPositions[i];
    EXPECT_EQ(p.mZ, 0.0f);
    // A star's corner lies at most its half size (at most 1 here) outside the disc.
    EXPECT_LE(std::sqrt(p.mX * p.mX + p.mY * p.mY), 301.5f);
    EXPECT_EQ(sky.mVertNormals[i].mZ, 1.0f);
    if (i % 4 == 0 && std::sqrt(p.mX * p.mX + p.mY * p.mY) > 300.0f / std::sqrt(2.0f))
      ++outerHalf;
  }
  // Even over the area: about half the stars beyond the radius that halves the disc.
  EXPECT_GT(outerHalf, 200);
  EXPECT_LT(outerHalf, 300);
  // Every quad wound counter-clockwise seen from above.
  for (int32 i = 0; i < sky.mIndices.GetLength(); i += 3)
  {
    const ZCVector3 a = sky.mVertPositions[sky.mIndices[i]];
    const ZCVector3 b = sky.mVertPositions[sky.mIndices[i + 1]];
    const ZCVector3 c = sky.mVertPositions[sky.mIndices[i + 2]];
    EXPECT_GT((b.mX - a.mX) * (c.mY - a.mY) - (b.mY - a.mY) * (c.mX - a.mX), 0.0f);
  }

  const ZCMeshSection& same = Generate({"500", "300", "2", "7"})->mMeshSections[0];
  const ZCMeshSection& other = Generate({"500", "300", "2", "8"})->mMeshSections[0];
  EXPECT_EQ(same.mVertPositions[100].mX, sky.mVertPositions[100].mX);
  EXPECT_EQ(same.mVertPositions[100].mY, sky.mVertPositions[100].mY);
  EXPECT_NE(other.mVertPositions[100].mX, sky.mVertPositions[100].mX);
}

TEST_F(StarFieldMeshTest, BadArgumentsAreRefused)
{
  const std::vector<std::vector<std::string>> cases = {
      {"500", "300", "2"}, {"0", "300", "2", "1"},   {"2.5", "300", "2", "1"}, {"20001", "300", "2", "1"},
      {"500", "0", "2", "1"}, {"500", "300", "-1", "1"}, {"500", "300", "2", "x"}, {"500", "300", "2", "1", "1"}};
  for (const auto& arguments : cases)
  {
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
    std::string error;
    EXPECT_FALSE(ZFGenerateStarFieldMesh(mesh, arguments, error));
    EXPECT_NE(error.find("StarFieldMesh takes"), std::string::npos);
  }
}
}  // namespace
