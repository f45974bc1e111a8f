// Validation of a nav mesh's derived values and links: the verdict and the exact lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/nav/NavMesh.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// Damages one thing at a time in a fresh two-square mesh and holds Validate to its verdict and,
// word for word, to the lines it logs. Each case brings a function that breaks the mesh after it
// is built. The mesh is then validated twice, with 0 to log and with 1 to stay silent, and both
// must agree. Expected lines are kept as plain ASCII and widened one character at a time, which
// would not hold for other text.
std::u16string NavU16(const char* inText)
{
  std::u16string text;
  for (const char* c = inText; *c; ++c)
    text += char16_t(*c);
  return text;
}
}  // namespace

TEST(NavMeshValidateTest, ReportsEachProblemWithItsLine)
{
  struct Case
  {
    const char* mName;
    std::function<void(ZCNavMesh&)> mBreak;
    bool mPasses;
    std::vector<const char*> mLines;
  };
  // The tolerance lies between 0.00005, which passes, and 0.0002, which fails. The squares are 100
  // wide, so half lengths and incircle radii are 50 and the centres are 100 apart. Moving face 0's
  // centre right by 0.0002 brings it to 49.999802 from its right edge and 99.999802 from its
  // neighbour's centre, which are the figures in the extra lines.
  const Case cases[] = {
      {"sound mesh", [](ZCNavMesh&) {}, true, {}},
      {"empty mesh", [](ZCNavMesh& m) { m.Clear(); }, true, {}},
      {"one inactive face", [](ZCNavMesh& m) { m.mFaces[1].mIsActive = 0; }, false,
       {"NavMesh Failed Warning: The NavMesh contains 1 inactive faces"}},
      // Off along the normal, so the distances measured from the stored centre stay as they were.
      {"centre off by 0.0002", [](ZCNavMesh& m) { m.mFaces[0].mCenter.mZ += 0.0002f; }, false,
       {"NavMesh Failed: Face ID 0, center is off (is (50.000000,50.000000,0.000200), should be "
        "(50.000000,50.000000,0.000000)"}},
      {"centre off by 0.00005", [](ZCNavMesh& m) { m.mFaces[0].mCenter.mZ += 0.00005f; }, true, {}},
      // Off in the plane: the other checks measure from the stored centre and see it too.
      {"centre off in the plane", [](ZCNavMesh& m) { m.mFaces[0].mCenter.mX += 0.0002f; }, false,
       {"NavMesh Failed: Face ID 0, center is off (is (50.000198,50.000000,0.000000), should be "
        "(50.000000,50.000000,0.000000)",
        "NavMesh Failed: Face ID 0, incircle radius is off (is 50.000000, should be 49.999802)",
        "NavMesh Failed: Face ID 0, edge 1, adjecent face distance is off (is 100.000000, should be 99.999802)",
        "NavMesh Failed: Face ID 1, edge 3, adjecent face distance is off (is 100.000000, should be 99.999802)"}},
      {"incircle radius", [](ZCNavMesh& m) { m.mFaces[1].mIncircleRadius = 40.0f; }, false,
       {"NavMesh Failed: Face ID 1, incircle radius is off (is 40.000000, should be 50.000000)"}},
      {"half length", [](ZCNavMesh& m) { m.mFaces[0].mEdges[2].mHalfLength = 1.0f; }, false,
       {"NavMesh Failed: Face ID 0, edge 2, half length is off (is 1.000000, should be 50.000000)"}},
      {"distance on one side",
       [](ZCNavMesh& m) { m.mFaces[0].mEdges[1].mAdjecentFaceDistance = 99.0f; },
       false,
       {"NavMesh Failed: Face ID 0, edge 1, adjecent face distance is off (is 99.000000, should be 100.000000)"}},
      {"swapped edge indices",
       [](ZCNavMesh& m) {
         // The true link joins edge 1 of face 0 to edge 3 of face 1. Edges 2 and 0 are outer edges
         // without a neighbour, which is why both lines report Face ID -1, edge -1.
         m.mFaces[0].mEdges[1].mAdjecentFaceEdge = 2;
         m.mFaces[1].mEdges[3].mAdjecentFaceEdge = 0;
       },
       false,
       {"NavMesh Failed: Face ID 0, edge 1, adjecent Face ID 1, edge 2, doesn't point back to the same face "
        "(instead points to Face ID -1, edge -1)",
        "NavMesh Failed: Face ID 1, edge 3, adjecent Face ID 0, edge 0, doesn't point back to the same face "
        "(instead points to Face ID -1, edge -1)"}},
  };
  for (const Case& c : cases)
  {
    ZCNavMesh mesh;
    ZTMakeTwoSquares(mesh);
    c.mBreak(mesh);
    std::vector<std::u16string> lines;
    bool passed = false;
    {
      // This capture ends with its block, after the lines are copied out, so it does not overlap
      // the quiet one started further down.
      ZTestLogCapture capture;
      passed = mesh.Validate(0);
      lines = capture.Lines();
    }
    EXPECT_EQ(passed, c.mPasses) << c.mName;
    // The counts must match before the loop, which indexes the expected lines by the number of
    // logged ones.
    ASSERT_EQ(lines.size(), c.mLines.size()) << c.mName;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(ZTestNarrow(lines[i]), ZTestNarrow(NavU16(c.mLines[i]))) << c.mName;
    // Quiet: the same verdict, no line.
    ZTestLogCapture quiet;
    EXPECT_EQ(mesh.Validate(1), c.mPasses) << c.mName;
    EXPECT_TRUE(quiet.Lines().empty()) << c.mName;
  }
}

TEST(NavMeshValidateTest, InactiveFacesAreCountedIntoOneLine)
{
  ZCNavMesh mesh;
  ZTMakeNavGrid(mesh, 3, 3, 10, 0, 1);
  // Faces are numbered row by row, so 1, 4 and 7 are the middle column of the 3 x 3 grid.
  for (int32 f : {1, 4, 7})
    mesh.mFaces[f].mIsActive = 0;
  mesh.mFaces[4].mCenter.mX = 1000.0f;  // an inactive face is not checked
  ZTestLogCapture capture;
  EXPECT_FALSE(mesh.Validate(0));
  const std::vector<std::u16string>& lines = capture.Lines();
  ASSERT_FALSE(lines.empty());
  // Only the last line is compared in full. Faces 3 and 5 are still active and border face 4, so
  // lines about their distance to its moved centre may come first.
  EXPECT_EQ(ZTestNarrow(lines.back()), "NavMesh Failed Warning: The NavMesh contains 3 inactive faces");
  // Links to the inactive face still check their distance from its stored (wrong) centre.
  for (const std::u16string& line : lines)
    EXPECT_EQ(ZTestNarrow(line).find("center is off"), std::string::npos);
}
