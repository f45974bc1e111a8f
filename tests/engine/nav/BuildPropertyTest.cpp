// Both build methods over seeded random layouts of blocks: every mesh they leave is valid, its
// faces convex, every vertex used, and no face centre inside a (grown) block.
#include <gtest/gtest.h>

#include "tests/engine/nav/NavBuildFixture.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// One suite per method, so the two run side by side.
class NavBuildPropertyTest : public ZTNavBuildTest
{
protected:
  void RunLayouts(uint32 method)
  {
    constexpr int32 kLayouts = 200;
    for (int32 layout = 0; layout < kLayouts; ++layout)
    {
      SCOPED_TRACE(testing::Message() << "method " << method << " layout " << layout);
      ZTNavRandom random(uint32(layout) * 2 + method + 1);
      mBlocks.clear();
      Builder().mWalkableSurfaceCutup.mWalkableSurfaces.Clear();
      if (method == 0)
        UseSquare(100.0f);
      else
      {
        Builder().mBuildMethod = 1;
        Builder().mFlatTriangleFloodFill.mFaceIncircleRadiusMin = 5.0f;
        Builder().mFlatTriangleFloodFill.mMeshBoundingRadius = 45.0f;
      }
      const float grow = method == 0 ? 2.0f : 0.0f;
      std::vector<ZCBox3> grown;
      const int32 count = random.Below(31);
      for (int32 b = 0; b < count; ++b)
      {
        const float x = random.Unit() * 200.0f - 100.0f;
        const float y = random.Unit() * 200.0f - 100.0f;
        const float w = 1.0f + random.Unit() * 30.0f;
        const float h = 1.0f + random.Unit() * 30.0f;
        // Keep clear of the flood fill's first triangle, which is never tested.
        if (method == 1 && x < 12.0f && x + w > -2.0f && y < 12.0f && y + h > -2.0f)
          continue;
        AddBlock(x, y, x + w, y + h);
        grown.push_back(ZCBox3(x - grow, y - grow, -10, x + w + grow, y + h + grow, 10));
      }
      Build();
      ASSERT_TRUE(ZTNavBoxes::Texts().empty());
      ExpectSound(grown);
      if (HasFailure())
        return;
    }
  }
};
using NavCutupPropertyTest = NavBuildPropertyTest;
using NavFloodFillPropertyTest = NavBuildPropertyTest;

TEST_F(NavCutupPropertyTest, RandomLayoutsGiveSoundMeshes)
{
  RunLayouts(0);
}

TEST_F(NavFloodFillPropertyTest, RandomLayoutsGiveSoundMeshes)
{
  RunLayouts(1);
}
}  // namespace
