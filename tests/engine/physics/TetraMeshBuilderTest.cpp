// The tetrahedral mesh builder: the engine's cube mesh through TetGen (counts, faces used once
// or twice, the surface with the mesh's texture coordinates), the gate that keeps what TetGen
// cannot take away from it, the faces of hand-made tetrahedra, the attribute mapping's choices,
// and the check of stored data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "engine/physics/ShatterableDonk.h"
#include "foundation/object/Reflection.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/physics/TetraMeshTestSupport.h"
#include "tools/zsectorgen/SectorWriter.h"

namespace
{
// Tests the way from a triangle mesh to a tetrahedral one, stage by stage. ZFCheckTetraInput welds
// and vets the triangles, ZFTetrahedralize fills the volume, BuildTris derives the shared faces,
// and MapSurfaceAttributes gives the outside its normals and texture coordinates. Some tests run
// the whole chain, by object path, from a sector text or through a saved file, and others feed a
// single stage with points and tetrahedra written by hand. The stored-data check is tried on a
// good mesh damaged in one way at a time.
class TetraMeshBuilderTest : public ZTTetraMeshTest
{
protected:
  // "ZarnithObjects.CubeMesh" as the engine's objects hold it, in a container of that name.
  static ZORigidMesh* EngineCube()
  {
    // A mesh already present under this name is reused, so that no second object is created with
    // the same name.
    if (ZORigidMesh* mesh = FindRigidMeshByName(u"ZarnithObjects.CubeMesh"))
      return mesh;
    ZOObject* container = ZFFindContainer(u"ZarnithObjects");
    if (!container)
      container = ZFCreateObject(ZOContainer::sClass, ZUID(u"ZarnithObjects", 1), nullptr, nullptr, nullptr, 0);
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(u"CubeMesh", 1), container);
    std::string error;
    EXPECT_TRUE(ZFGenerateCubeMesh(mesh, {"1"}, error)) << error;
    return mesh;
  }

  // True when some captured line contains the text, so tests need not spell out whole log lines.
  static bool Logged(const ZTestLogCapture& inLog, const std::u16string& inText)
  {
    for (const std::u16string& line : inLog.Lines())
      if (line.find(inText) != std::u16string::npos)
        return true;
    return false;
  }
};

// The twelve triangles of an axis-aligned box as 8 corners.
const ZCVector3 kBox[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                           {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Wound so that the normals point outward. The first triangle (0, 2, 1) has edges (2, 2, 0) and
// (2, 0, 0), whose cross product points to -z, out of the bottom.
const int32 kBoxTris[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                            1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};

// A bare triangle list with three indices to a triangle, which the tests can damage freely before
// it goes to the gate.
struct Soup
{
  std::vector<ZCVector3> mPoints;
  std::vector<int32> mIndices;
};

// Scales first, then moves: offset (1, 0.5, 0.25) at scale 1 gives a box from x = 0 to x = 2.
Soup Box(const ZCVector3& inOffset, float inScale)
{
  Soup soup;
  for (const ZCVector3& p : kBox)
    soup.mPoints.push_back(p * inScale + inOffset);
  soup.mIndices.assign(std::begin(kBoxTris), std::end(kBoxTris));
  return soup;
}

// Puts two lists into one without merging points. The second list's indices are shifted by the
// first's point count, so corner 0 of a second box becomes 8.
Soup Join(const Soup& inA, const Soup& inB)
{
  Soup soup = inA;
  const int32 base = int32(inA.mPoints.size());
  soup.mPoints.insert(soup.mPoints.end(), inB.mPoints.begin(), inB.mPoints.end());
  for (int32 index : inB.mIndices)
    soup.mIndices.push_back(index + base);
  return soup;
}

// Copies the list into the engine's arrays and returns the gate's verdict; outInput receives the
// welded mesh.
ETetraBuildResult Gate(const Soup& inSoup, ZCTetraInput& outInput)
{
  ZUArray<ZCVector3> points;
  ZUArray<int32> indices;
  for (const ZCVector3& p : inSoup.mPoints)
    points.Append(p);
  for (int32 i : inSoup.mIndices)
    indices.Append(i);
  return ZFCheckTetraInput(points, indices, outInput);
}
}  // namespace

// Runs the whole chain by object name on a cube with corners at plus and minus 1, small enough for
// exact counts.
TEST_F(TetraMeshBuilderTest, EngineCubeGivesSixTetrahedraAndTwelveSurfaceTriangles)
{
  ZORigidMesh* cube = EngineCube();
  ASSERT_TRUE(cube);
  // Must be in place before the build, since the counts are read from the lines the build logs.
  ZTestLogCapture log;
  ZOTetraMesh* tetra = ZFBuildTetraMesh(u"ZarnithObjects.CubeMesh");
  ASSERT_TRUE(tetra);
  EXPECT_EQ(tetra, ZFFindObject(u"ZarnithObjects.CubeMesh-Tetra"));
  EXPECT_EQ(tetra->mSourceRigidMesh, cube);
  // The counts fit together: 6 tetrahedra have 24 face uses, and 12 outside faces used once plus 6
  // inner faces used twice give the same 24, over 18 faces.
  EXPECT_TRUE(Logged(log, u"vert count: 8, tetra count: 6, tri count: 18"));
  EXPECT_TRUE(Logged(log, u"surface tris: 12"));
  const ZCTetraMeshData& data = tetra->mData;
  ZTExpectTetraInvariants(data);
  EXPECT_EQ(data.mUsedTetraCount, 6);

  // The surface covers the six faces: 12 triangles of area 24 in all, each in a face's plane.
  ASSERT_EQ(data.mSurfaceTris.GetLength(), 12);
  float area = 0.0f;
  std::set<int32> physical;
  for (const ZCTetraMeshSurfaceTri& tri : data.mSurfaceTris)
  {
    const ZCVector3& a = data.mSurfaceVerts[tri.mVertIndex[0]].mPos;
    // The ^ operator is the cross product; half its length is the triangle's area.
    const ZCVector3 cross =
        (data.mSurfaceVerts[tri.mVertIndex[1]].mPos - a) ^ (data.mSurfaceVerts[tri.mVertIndex[2]].mPos - a);
    area += 0.5f * cross.GetLength();
    // Wound outward: the normal points the way of the corners from the centre.
    EXPECT_GT(cross.Dot(a), 0.0f);
    for (int32 k = 0; k < 3; ++k)
    {
      // Collects the physics corners over the whole surface. They must lie at the same place as
      // the render corners, although several render vertices may share one.
      physical.insert(tri.mPhysVertIndex[k]);
      EXPECT_EQ(data.mSurfaceVerts[tri.mPhysVertIndex[k]].mPos, data.mSurfaceVerts[tri.mVertIndex[k]].mPos);
    }
  }
  EXPECT_NEAR(area, 24.0f, 1e-4f);
  // Corners differing only in their attributes share one physics vertex: the cube's 8 corners.
  EXPECT_EQ(physical.size(), 8u);
  // Each of the 6 sides keeps its own 4 corners, because the normals differ from side to side.
  EXPECT_EQ(data.mSurfaceVerts.GetLength(), 24);

  // Each surface vertex has the coordinates and normal of the source vertex at its place on
  // its face.
  const ZCMeshSection& section = cube->mMeshSections[0];
  // A cube corner exists three times in the source, once per side, so position alone does not
  // identify it. The normal picks the copy: those of the other two sides are perpendicular and
  // give a dot product near 0, far below 0.99.
  for (const ZCTetraMeshVert& vert : data.mSurfaceVerts)
  {
    bool found = false;
    for (int32 i = 0; i < section.mVertPositions.GetLength() && !found; ++i)
    {
      if (!(section.mVertPositions[i] == vert.mPos) || vert.mNormal.Dot(section.mVertNormals[i]) < 0.99f)
        continue;
      found = true;
      EXPECT_NEAR(vert.mUV.mX, section.mTextureCoordinates[i].mX, 1e-5f);
      EXPECT_NEAR(vert.mUV.mY, section.mTextureCoordinates[i].mY, 1e-5f);
    }
    EXPECT_TRUE(found) << vert.mPos.mX << " " << vert.mPos.mY << " " << vert.mPos.mZ;
  }

  // Interior faces: used twice, once each way; surface faces once, with their render triangle.
  int32 interior = 0;
  for (const ZCTetraMeshTri& tri : data.mTris)
  {
    if (tri.mUsedInTetraCount == 2)
    {
      ++interior;
      // The two users lie on opposite sides of the face, so exactly one of them must see it turned
      // round.
      EXPECT_EQ(tri.mTetraRef[0].mShouldFlipWinding + tri.mTetraRef[1].mShouldFlipWinding, 1);
      EXPECT_EQ(tri.mSurfaceTriIndex, -1);
    }
    else
    {
      EXPECT_EQ(tri.mUsedInTetraCount, 1);
      EXPECT_GE(tri.mSurfaceTriIndex, 0);
    }
  }
  EXPECT_EQ(interior, 6);
}

// The sphere mesh repeats points along its seam and at its poles. Unless they are welded, the
// surface has open edges there and the gate would refuse it.
TEST_F(TetraMeshBuilderTest, SphereWithPoleAndSeamCopiesIsWeldedAndFilled)
{
  // 16 x 8 with its pole rows and seam column repeated (the south pole's copies differ by
  // rounding): welded to 114 surface points, filled with about 700 tetrahedra.
  ZORigidMesh* sphere = MakeMesh(true);
  ZCTetraInput input;
  const ZCMeshSection& section = sphere->mMeshSections[0];
  ASSERT_EQ(ZFCheckTetraInput(section.mVertPositions, section.mIndices, input), ETBR_Ok);
  // Seven rings of 16 points and the two poles.
  EXPECT_EQ(input.mPoints.GetLength(), 16 * 7 + 2);
  // 224 triangles, as a closed surface without holes must have for 114 points: 2 x 114 - 4.
  EXPECT_EQ(input.mTriangles.GetLength(), 3 * 16 * 2 * 7);
  ZCTetraMeshData data = Build(sphere);
  // Ranges rather than exact numbers, as the fill depends on TetGen's floating-point decisions.
  // More than 114 points means that some were added to the surface ones.
  EXPECT_NEAR(data.mVerts.GetLength(), 209, 10);
  EXPECT_NEAR(data.mTetras.GetLength(), 694, 35);
  ZTExpectTetraInvariants(data);
}

// Three paths for which the build must return null and leave no object under the result's name.
TEST_F(TetraMeshBuilderTest, PathsThatGiveNothing)
{
  ZORigidMesh* open = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(u"TetraOpenMesh", 1), nullptr);
  std::string error;
  ASSERT_TRUE(ZFGenerateCubeMesh(open, {"1"}, error));
  // Drops the last triangle, so three edges are left with a single user.
  open->mMeshSections[0].mIndices.SetLength(open->mMeshSections[0].mIndices.GetLength() - 3);
  // Created without geometry. The test finds it by name and not through the pointer.
  ZORigidMesh* empty = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(u"TetraEmptyMesh", 1), nullptr);
  struct Case
  {
    const ZChar* mPath;
    const ZChar* mLog;
  };
  const Case cases[] = {
      {u"NoSuchContainer.NoMesh", nullptr},
      {u"TetraEmptyMesh", u"has no section"},
      {u"TetraOpenMesh", u"an edge is not shared by exactly two triangles"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.mPath));
    ZTestLogCapture log;
    EXPECT_EQ(ZFBuildTetraMesh(c.mPath), nullptr);
    // For the unknown container only the null result is checked, not what is logged.
    if (c.mLog)
    {
      EXPECT_TRUE(Logged(log, c.mLog));
    }
    // Nothing half-made is left behind.
    EXPECT_EQ(ZFFindObject(ZUString::Format(u"%ls-Tetra", c.mPath).GetCString()), nullptr);
  }
  (void)empty;
}

// Gives the gate a table of good and bad triangle lists, and expects a particular refusal for each
// kind of fault, since the reason is also what gets logged.
TEST_F(TetraMeshBuilderTest, GateRefusesWhatTetGenCannotTake)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Soup withNaN = Box(ZCVector3(0, 0, 0), 1.0f);
  withNaN.mPoints[3].mY = nan;
  Soup withInf = Box(ZCVector3(0, 0, 0), 1.0f);
  withInf.mPoints[5].mZ = inf;
  Soup badIndex = Box(ZCVector3(0, 0, 0), 1.0f);
  // The box's indices end at 7, so 8 is the first one past its points.
  badIndex.mIndices[7] = 8;
  Soup negativeIndex = Box(ZCVector3(0, 0, 0), 1.0f);
  negativeIndex.mIndices[0] = -1;
  Soup partial = Box(ZCVector3(0, 0, 0), 1.0f);
  partial.mIndices.pop_back();
  Soup open = Box(ZCVector3(0, 0, 0), 1.0f);
  // 33 indices are 11 whole triangles: the list is well formed but the box has a hole.
  open.mIndices.resize(33);
  // The second box has its own points, but they weld onto the first's. Each edge then has four
  // triangles instead of two.
  Soup doubled = Join(Box(ZCVector3(0, 0, 0), 1.0f), Box(ZCVector3(0, 0, 0), 1.0f));
  // Two boxes through each other, each closed on its own.
  Soup overlapping = Join(Box(ZCVector3(0, 0, 0), 1.0f), Box(ZCVector3(1, 0.5f, 0.25f), 1.0f));
  // A box inside another: closed, no crossing faces, but the surfaces nest.
  Soup apart = Join(Box(ZCVector3(0, 0, 0), 1.0f), Box(ZCVector3(5, 0, 0), 1.0f));
  // A tetrahedron pressed flat: closed, four points, no volume.
  Soup flat;
  // All four points have z = 0. Every edge still has exactly two triangles, so only the volume
  // gives it away.
  flat.mPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0}};
  flat.mIndices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  Soup triangle;
  // The same triangle from both sides closes every edge, but three points cannot enclose anything.
  triangle.mPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  triangle.mIndices = {0, 1, 2, 0, 2, 1};
  // The box with its corner 0 repeated as a copy (welded) and a triangle made degenerate.
  Soup copies = Box(ZCVector3(0, 0, 0), 1.0f);
  copies.mPoints.push_back(copies.mPoints[0]);
  // The first triangle now uses the copy, so the box is closed only after welding. The triangle
  // added below has corners 0 and 8 at one place and collapses, which leaves the 8 points
  // expected.
  copies.mIndices[0] = 8;
  copies.mIndices.insert(copies.mIndices.end(), {0, 8, 1});
  // A triangle folded back onto its neighbour across their common edge.
  Soup folded;
  folded.mPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}};
  // All four triangles contain the edge from 0 to 1, twice as many as allowed. No triangle uses
  // the fifth point.
  folded.mIndices = {0, 1, 2, 0, 2, 1, 0, 1, 3, 0, 3, 1};

  struct Case
  {
    const char* mName;
    const Soup* mSoup;
    ETetraBuildResult mResult;
    int32 mPoints;
  };
  const Soup box = Box(ZCVector3(0, 0, 0), 1.0f);
  // Accepted lists come with the number of points left after welding, refused ones with 0, which
  // is not looked at. The separate boxes span x from -1 to 1 and from 4 to 6, so a mesh of several
  // closed parts is accepted.
  const Case cases[] = {
      {"closed box", &box, ETBR_Ok, 8},
      {"copies welded, degenerate triangle dropped", &copies, ETBR_Ok, 8},
      {"two separate boxes", &apart, ETBR_Ok, 16},
      {"not a number", &withNaN, ETBR_NonFinite, 0},
      {"infinite", &withInf, ETBR_NonFinite, 0},
      {"index past the points", &badIndex, ETBR_BadIndex, 0},
      {"negative index", &negativeIndex, ETBR_BadIndex, 0},
      {"index count not a multiple of 3", &partial, ETBR_BadIndex, 0},
      {"one triangle missing", &open, ETBR_OpenOrNonManifold, 0},
      {"every triangle twice", &doubled, ETBR_OpenOrNonManifold, 0},
      {"boxes cutting each other", &overlapping, ETBR_Intersecting, 0},
      {"flat", &flat, ETBR_ZeroVolume, 0},
      {"three points", &triangle, ETBR_TooFewPoints, 0},
      {"folded faces", &folded, ETBR_OpenOrNonManifold, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZTestLogCapture log;
    ZCTetraInput input;
    EXPECT_EQ(Gate(*c.mSoup, input), c.mResult);
    if (c.mResult == ETBR_Ok)
    {
      EXPECT_EQ(input.mPoints.GetLength(), c.mPoints);
      // Passing the gate is not enough: TetGen must really fill what the gate let through.
      ZCTetraMeshData data;
      EXPECT_EQ(ZFTetrahedralize(input, data), ETBR_Ok);
      EXPECT_GT(data.mTetras.GetLength(), 0);
    }
    else
    {
      EXPECT_TRUE(Logged(log, ZFGetTetraBuildResultText(c.mResult)));
    }
  }
}

// The gate's search for crossing triangles must not take a common edge or corner for a cut, or it
// would refuse ordinary closed meshes.
TEST_F(TetraMeshBuilderTest, TrianglesThatTouchOnlyAlongWhatTheyShareAreNotCuts)
{
  // A square pyramid (closed, faces meeting at shared edges and the apex) passes; pushing the
  // apex through the base makes side faces cross the base.
  Soup pyramid;
  // Four base corners and an apex at which all four sides meet.
  pyramid.mPoints = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1}};
  pyramid.mIndices = {0, 2, 1, 0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  ZCTetraInput input;
  EXPECT_EQ(Gate(pyramid, input), ETBR_Ok);
  // Two tetrahedra meeting at one corner only.
  Soup corner;
  corner.mPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  // The first four triangles use points 0 to 3 and the last four use points 0, 4, 5 and 6, so the
  // two solids have only point 0 in common.
  corner.mIndices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3, 0, 4, 5, 0, 6, 4, 0, 5, 6, 4, 6, 5};
  EXPECT_EQ(Gate(corner, input), ETBR_Ok);
  // The same with the second tetrahedron turned into the first.
  Soup inside = corner;
  // The moved point has positive coordinates with a sum of 0.9, so it lies inside the first
  // tetrahedron, while points 5 and 6 stay outside. The triangles between them must pierce its
  // faces.
  inside.mPoints[4] = {0.5f, 0.2f, 0.2f};
  EXPECT_EQ(Gate(inside, input), ETBR_Intersecting);
}

// Calls BuildTris on tetrahedra given only by their corners, to check how faces are matched, wound
// and counted.
TEST_F(TetraMeshBuilderTest, FacesOfHandMadeTetrahedra)
{
  // Two tetrahedra sharing the face (1, 2, 3); a third one on that face is logged and left out.
  ZCTetraMeshData data;
  for (const ZCVector3& p : {ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0), ZCVector3(0, 0, 1),
                             ZCVector3(1, 1, 1), ZCVector3(2, 2, 2)})
  {
    ZCTetraMeshVert vert;
    vert.mPos = p;
    data.mVerts.Append(vert);
  }
  // All three contain the corners 1, 2 and 3, but a face has room for only two users.
  const int32 corners[3][4] = {{0, 1, 2, 3}, {1, 2, 3, 4}, {5, 1, 2, 3}};
  for (const auto& c : corners)
  {
    ZCTetraMeshTetra tetra;
    for (int32 k = 0; k < 4; ++k)
      tetra.mVertIndex[k] = c[k];
    data.mTetras.Append(tetra);
  }
  ZTestLogCapture log;
  data.BuildTris();
  EXPECT_TRUE(Logged(log, u"tri with used count 2 wants to be used in 2, but it's already used in 0 and 1"));
  // 4 + 3 + 3 faces.
  EXPECT_EQ(data.mTris.GetLength(), 10);
  // The common face is entry 1 of the first tetrahedron and entry 0 of the second, whose corner
  // list begins with 1, 2, 3.
  const ZCTetraMeshARefWithWinding first = data.mTetras[0].mFaceRef[1];
  const ZCTetraMeshARefWithWinding second = data.mTetras[1].mFaceRef[0];
  EXPECT_EQ(first.mIndex, second.mIndex);
  EXPECT_EQ(first.mShouldFlipWinding + second.mShouldFlipWinding, 1);
  EXPECT_EQ(data.mTris[first.mIndex].mUsedInTetraCount, 2);
  // The first tetrahedron's face (1, 2, 3) faces away from corner 0: stored as met, unflipped.
  EXPECT_EQ(first.mShouldFlipWinding, 0);
  // The left-out tetrahedron names the face, which does not name it back: such data is refused.
  EXPECT_FALSE(data.CheckStoredData(u"three on a face"));
}

// FindOrAddSurfaceVert returns two indices: the vertex equal in everything, added if there is
// none, and the first vertex at the same place, which physics uses.
TEST_F(TetraMeshBuilderTest, SurfaceVerticesAreSharedByPositionAndByAll)
{
  ZCTetraMeshData data;
  ZCTetraMeshVert a;
  a.mPos = ZCVector3(1, 2, 3);
  a.mNormal = ZCVector3(0, 0, 1);
  ZCTetraMeshVert otherNormal = a;
  otherNormal.mNormal = ZCVector3(0, 1, 0);
  ZCTetraMeshVert otherUV = a;
  otherUV.mUV = ZCVector2(0.5f, 0);
  ZCTetraMeshVert elsewhere = a;
  elsewhere.mPos = ZCVector3(1, 2, 4);
  struct Case
  {
    const char* mName;
    ZCTetraMeshVert mVert;
    int32 mIndex;
    int32 mPhys;
  };
  // The rows build on one another. The second adds vertex 1 but keeps 0 as its physics vertex; the
  // last finds nothing at its place, so its new index 3 serves as both.
  const Case cases[] = {
      {"first", a, 0, 0},
      {"same place, other normal", otherNormal, 1, 0},
      {"equal to the first", a, 0, 0},
      {"same place, other coordinates", otherUV, 2, 0},
      {"equal to the second", otherNormal, 1, 0},
      {"elsewhere", elsewhere, 3, 3},
  };
  // All cases share one data object, so their order cannot be changed without changing the
  // expected indices.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    int32 index = -1, phys = -1;
    data.FindOrAddSurfaceVert(c.mVert, index, phys);
    EXPECT_EQ(index, c.mIndex);
    EXPECT_EQ(phys, c.mPhys);
  }
}

// Checks which source triangle supplies a corner's texture coordinate when several touch it, when
// none contains it and when none faces the right way.
TEST_F(TetraMeshBuilderTest, SurfaceCornersTakeTheSourceTriangleTheyLieOn)
{
  // One tetrahedron on the unit corner; its face in z = 0 faces -z.
  ZCTetraMeshData base;
  for (const ZCVector3& p : {ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0), ZCVector3(0, 0, 1)})
  {
    ZCTetraMeshVert vert;
    vert.mPos = p;
    base.mVerts.Append(vert);
  }
  ZCTetraMeshTetra tetra;
  for (int32 k = 0; k < 4; ++k)
    tetra.mVertIndex[k] = k;
  base.mTetras.Append(tetra);
  base.BuildTris();
  ASSERT_EQ(base.mTris.GetLength(), 4);
  // The face in z = 0.
  int32 bottom = -1;
  // Finds the face by its plane, so the test does not depend on the order in which BuildTris
  // stores faces.
  for (int32 i = 0; i < 4; ++i)
  {
    bool inPlane = true;
    for (int32 corner : base.mTris[i].mVertIndex)
      inPlane = inPlane && base.mVerts[corner].mPos.mZ == 0.0f;
    if (inPlane)
      bottom = i;
  }
  ASSERT_GE(bottom, 0);

  // Source triangles facing -z, each with its own coordinate at every corner.
  auto section = [](std::initializer_list<std::pair<ZCVector3, float>> inCorners)
  {
    // Corners are not shared between triangles, so two triangles can meet at one point and still
    // carry different coordinates there. That shows which one was chosen.
    ZCMeshSection s{};
    for (const auto& corner : inCorners)
    {
      s.mVertPositions.Append(corner.first);
      s.mVertNormals.Append(ZCVector3(0, 0, -1));
      s.mTextureCoordinates.Append(ZCVector2(corner.second, 0));
      // The length before appending is the next index, so the list runs 0, 1, 2 and on, one index
      // per corner.
      s.mIndices.Append(s.mIndices.GetLength());
    }
    return s;
  };
  // The bottom face's corner (1, 0, 0) lies on the edge both triangles share; (0, 1, 0) outside
  // both but nearest the second.
  const ZCMeshSection twoOnAnEdge = section({{{0, 0, 0}, 0.1f}, {{1, 1, 0}, 0.1f}, {{1, 0, 0}, 0.1f},
                                             {{0, 0, 0}, 0.2f}, {{1, 0, 0}, 0.2f}, {{1, -1, 0}, 0.2f}});
  // The corners run counter-clockwise seen from +z, so the triangle faces up, although its stored
  // normals still say -z. The test expects it to be passed over, so facing is judged by the
  // winding.
  const ZCMeshSection facingUp = [&]()
  {
    ZCMeshSection s = section({{{0, 0, 0}, 0.3f}, {{1, 0, 0}, 0.3f}, {{0, 1, 0}, 0.3f}});
    return s;
  }();
  struct Case
  {
    const char* mName;
    const ZCMeshSection* mSection;
    ZCVector3 mCorner;
    float mU;
    float mV;
  };
  const Case cases[] = {
      {"on the shared edge: the first in section order", &twoOnAnEdge, ZCVector3(1, 0, 0), 0.1f, 0.0f},
      // Weights (-1, 1, 1) on the first triangle clamp to (0, 1, 1): twice its coordinate.
      {"off every triangle: the nearest facing the same way", &twoOnAnEdge, ZCVector3(0, 1, 0), 0.2f, 0.0f},
      {"none facing the same way: the inner-face look", &facingUp, ZCVector3(0, 1, 0), 0.5f, 0.5f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Mapping fills in the surface, so each case starts again from the bare tetrahedron.
    ZCTetraMeshData data = base;
    data.MapSurfaceAttributes(*c.mSection);
    const int32 surface = data.mTris[bottom].mSurfaceTriIndex;
    ASSERT_GE(surface, 0);
    bool found = false;
    for (int32 k = 0; k < 3; ++k)
    {
      const ZCTetraMeshVert& vert = data.mSurfaceVerts[data.mSurfaceTris[surface].mVertIndex[k]];
      // The order of a face's corners is not fixed, so the wanted one is found by its position,
      // and the test fails if it is absent.
      if (!(vert.mPos == c.mCorner))
        continue;
      found = true;
      EXPECT_NEAR(vert.mUV.mX, c.mU, 1e-5f);
      EXPECT_NEAR(vert.mUV.mY, c.mV, 1e-5f);
    }
    EXPECT_TRUE(found);
  }
}

// Each case breaks one rule of the stored form that other code relies on when it follows the
// indices. The check must refuse the mesh and name it in the log.
TEST_F(TetraMeshBuilderTest, StoredDataWithBadIndicesOrLinksIsRefused)
{
  const ZCTetraMeshData good = Build(MakeMesh(false));
  // The untouched mesh must pass first; otherwise the refusals below would prove nothing.
  ASSERT_TRUE(good.CheckStoredData(u"good"));
  struct Case
  {
    const char* mName;
    void (*mBreak)(ZCTetraMeshData&);
  };
  // The cube has 6 tetrahedra, so index 6 and a used count of 7 are each just one too far, while
  // 99, 1000 and 12345 lie well outside.
  const Case cases[] = {
      {"tetrahedron corner past the points", [](ZCTetraMeshData& d) { d.mTetras[2].mVertIndex[3] = d.mVerts.GetLength(); }},
      {"face reference past the faces", [](ZCTetraMeshData& d) { d.mTetras[0].mFaceRef[1].mIndex = 1000; }},
      {"face reference negative", [](ZCTetraMeshData& d) { d.mTetras[0].mFaceRef[1].mIndex = -1; }},
      {"face corner negative", [](ZCTetraMeshData& d) { d.mTris[4].mVertIndex[0] = -3; }},
      {"use count of 3", [](ZCTetraMeshData& d) { d.mTris[0].mUsedInTetraCount = 3; }},
      {"use count of 0", [](ZCTetraMeshData& d) { d.mTris[0].mUsedInTetraCount = 0; }},
      {"face names a tetrahedron past the list", [](ZCTetraMeshData& d) { d.mTris[0].mTetraRef[0].mIndex = 99; }},
      {"winding disagrees", [](ZCTetraMeshData& d) { d.mTetras[0].mFaceRef[0].mShouldFlipWinding ^= 1; }},
      {"winding not a flag", [](ZCTetraMeshData& d) { d.mTetras[0].mFaceRef[0].mShouldFlipWinding = 7; }},
      {"surface face's render triangle past the list",
       [](ZCTetraMeshData& d)
       {
         // Damages all outside faces, so the test need not know which entries of the list these
         // are.
         for (ZCTetraMeshTri& tri : d.mTris)
           if (tri.mUsedInTetraCount == 1)
             tri.mSurfaceTriIndex = 12345;
       }},
      {"render corner past the vertices", [](ZCTetraMeshData& d) { d.mSurfaceTris[3].mVertIndex[1] = 1 << 30; }},
      {"physics corner past the vertices", [](ZCTetraMeshData& d) { d.mSurfaceTris[3].mPhysVertIndex[2] = -1; }},
      {"render triangle's tetrahedron past the list", [](ZCTetraMeshData& d) { d.mSurfaceTris[0].mTetraRef[0].mIndex = 6; }},
      {"used count above the tetrahedra", [](ZCTetraMeshData& d) { d.mUsedTetraCount = 7; }},
      {"fewer faces than the tetrahedra name", [](ZCTetraMeshData& d) { d.mTris.SetLength(d.mTris.GetLength() - 1); }},
      {"removed tetrahedron joined to a kept one", [](ZCTetraMeshData& d) { d.mTetras[0].mFlags |= ETF_Removed; }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A fresh copy for each case, so that one fault cannot hide behind an earlier one.
    ZCTetraMeshData data = good;
    c.mBreak(data);
    ZTestLogCapture log;
    EXPECT_FALSE(data.CheckStoredData(u"Sector.Broken"));
    EXPECT_TRUE(Logged(log, u"Tetrahedral mesh Sector.Broken refused"));
  }
}

// Builds containers from sector texts with a TetraMesh line and checks that it needs geometry
// before it, takes no argument, and fills an object that the text already declares.
TEST_F(TetraMeshBuilderTest, ObjectTextsGenerateTheTetrahedralMeshOfARigidMesh)
{
  struct Case
  {
    const char* mName;
    const char* mText;
    bool mBuilds;
    // A shatterable donk of the text that names the tetrahedra (declared in the text, filled by
    // the generator), or null.
    const char16_t* mNamedBy = nullptr;
  };
  // Generate lines work in the order written, so the second text fails for want of geometry. The
  // last text spells out the container name TetraText3, so it must stay the fourth case.
  const Case cases[] = {
      {"after the geometry", "[Engine.ZORigidMesh Cube]\ngenerate CubeMesh 1\ngenerate TetraMesh\n", true},
      {"no geometry yet", "[Engine.ZORigidMesh Cube]\ngenerate TetraMesh\ngenerate CubeMesh 1\n", false},
      {"with an argument", "[Engine.ZORigidMesh Cube]\ngenerate CubeMesh 1\ngenerate TetraMesh 2\n", false},
      {"declared so that a member names it",
       "[Engine.ZORigidMesh Cube]\ngenerate CubeMesh 1\ngenerate TetraMesh\n[Engine.ZOTetraMesh Cube-Tetra]\n"
       "[Engine.ZOShatterableDonk Ball]\nmSourceTetra = TetraText3.Cube-Tetra\n",
       true, u"Ball"},
  };
  int32 serial = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZCSectorText text;
    std::string error;
    ASSERT_TRUE(ZFParseSectorText(c.mText, std::strlen(c.mText), text, error)) << error;
    // The number moves on for failed cases too, so each text gets a container name of its own.
    const ZUString name = ZUString::Format(u"TetraText%d", serial++);
    ZTestLogCapture log;
    ZOContainer* container = ZFBuildSectorContainer(name.GetCString(), text, error);
    EXPECT_EQ(container != nullptr, c.mBuilds) << error;
    if (!c.mBuilds)
    {
      // The message must name the generator at fault, so the author of a text can find the line.
      EXPECT_NE(error.find("TetraMesh"), std::string::npos) << error;
      continue;
    }
    // The result stands in the same container as its source, under the source's name with -Tetra
    // added.
    ZOObject* made = ZFFindObject(ZUString::Format(u"%ls.Cube-Tetra", name.GetCString()).GetCString());
    ASSERT_TRUE(made && made->IsOfClass(ZOTetraMesh::sClass));
    EXPECT_EQ(static_cast<ZOTetraMesh*>(made)->mData.mTetras.GetLength(), 6);
    EXPECT_TRUE(Logged(log, u"surface tris: 12"));
    if (c.mNamedBy)
    {
      ZOObject* donk = ZFFindObject(ZUString::Format(u"%ls.%ls", name.GetCString(), c.mNamedBy).GetCString());
      ASSERT_TRUE(donk && donk->IsOfClass(ZOShatterableDonk::sClass));
      // The same pointer shows that the generator filled the declared object instead of making a
      // second one, which the donk would not see.
      EXPECT_EQ(static_cast<ZOShatterableDonk*>(donk)->mSourceTetra, made);
    }
  }
}

// Writes a generated mesh to a sector file, loads it back and compares it with one built in
// memory.
TEST_F(TetraMeshBuilderTest, ATetrahedralMeshSavedWithItsContainerLoadsTheSame)
{
  const char* source = "[Engine.ZORigidMesh Cube]\ngenerate CubeMesh 1\ngenerate TetraMesh\n";
  ZCSectorText text;
  std::string error;
  ASSERT_TRUE(ZFParseSectorText(source, std::strlen(source), text, error)) << error;
  const std::u16string file = Under("TetraSaved.zsc");
  ASSERT_TRUE(ZFWriteSectorFile(u"TetraSaved", text, file.c_str(), error)) << error;
  // Tells the manager which file holds the container, so that the lookup by name below can load
  // it.
  mManager->SetContainerFileName(ZUID(u"TetraSaved", 1), ZUString(file.c_str()));

  ZOObject* loaded = ZFFindOrLoadObject(u"TetraSaved.Cube-Tetra");
  ASSERT_TRUE(loaded && loaded->IsOfClass(ZOTetraMesh::sClass));
  const ZOTetraMesh* tetra = static_cast<ZOTetraMesh*>(loaded);
  // The link to the source mesh must lead to the loaded object of the same container.
  EXPECT_EQ(tetra->mSourceRigidMesh, FindRigidMeshByName(u"TetraSaved.Cube"));
  // Built afresh from a cube. The comparison goes index by index, so it relies on equal input
  // giving the same order of faces and tetrahedra.
  const ZCTetraMeshData built = Build(MakeMesh(false));
  const ZCTetraMeshData& data = tetra->mData;
  ASSERT_EQ(data.mTris.GetLength(), built.mTris.GetLength());
  ASSERT_EQ(data.mTetras.GetLength(), built.mTetras.GetLength());
  ASSERT_EQ(data.mSurfaceTris.GetLength(), built.mSurfaceTris.GetLength());
  ASSERT_EQ(data.mSurfaceVerts.GetLength(), built.mSurfaceVerts.GetLength());
  EXPECT_EQ(data.mUsedTetraCount, built.mUsedTetraCount);
  for (int32 i = 0; i < data.mTris.GetLength(); ++i)
  {
    const ZCTetraMeshTri& a = data.mTris[i];
    const ZCTetraMeshTri& b = built.mTris[i];
    EXPECT_EQ(std::vector<int32>(a.mVertIndex, a.mVertIndex + 3), std::vector<int32>(b.mVertIndex, b.mVertIndex + 3));
    EXPECT_EQ(a.mUsedInTetraCount, b.mUsedInTetraCount);
    EXPECT_EQ(a.mSurfaceTriIndex, b.mSurfaceTriIndex);
    // Only the slots in use are compared, as an outside face has one user and its second slot
    // carries no link.
    for (int32 r = 0; r < a.mUsedInTetraCount; ++r)
    {
      EXPECT_EQ(a.mTetraRef[r].mIndex, b.mTetraRef[r].mIndex);
      EXPECT_EQ(a.mTetraRef[r].mShouldFlipWinding, b.mTetraRef[r].mShouldFlipWinding);
    }
  }
  for (int32 t = 0; t < data.mTetras.GetLength(); ++t)
    for (int32 f = 0; f < 4; ++f)
    {
      EXPECT_EQ(data.mTetras[t].mVertIndex[f], built.mTetras[t].mVertIndex[f]);
      EXPECT_EQ(data.mTetras[t].mFaceRef[f].mIndex, built.mTetras[t].mFaceRef[f].mIndex);
      EXPECT_EQ(data.mTetras[t].mFaceRef[f].mShouldFlipWinding, built.mTetras[t].mFaceRef[f].mShouldFlipWinding);
    }
  for (int32 s = 0; s < data.mSurfaceTris.GetLength(); ++s)
    for (int32 k = 0; k < 3; ++k)
    {
      EXPECT_EQ(data.mSurfaceTris[s].mPhysVertIndex[k], built.mSurfaceTris[s].mPhysVertIndex[k]);
      // Render vertices are compared by what they hold, not by index, while the physics corners
      // above must match as indices.
      const ZCTetraMeshVert& a = data.mSurfaceVerts[data.mSurfaceTris[s].mVertIndex[k]];
      const ZCTetraMeshVert& b = built.mSurfaceVerts[built.mSurfaceTris[s].mVertIndex[k]];
      EXPECT_EQ(a.mPos, b.mPos);
      EXPECT_EQ(a.mUV.mX, b.mUV.mX);
      EXPECT_EQ(a.mUV.mY, b.mUV.mY);
    }
  // Loaded data must also pass the check that refuses damaged meshes.
  EXPECT_TRUE(data.CheckStoredData(u"TetraSaved.Cube-Tetra"));
}
