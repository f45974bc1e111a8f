// The nav-mesh donk's drawing, read back from the recorded debug-draw calls: when it draws at all
// (pass, editor, NAVMESH switch, selection) and what it draws (face fans and edges, connections,
// entity links, walkable outlines, obstacle faces).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/RenderHooks.h"
#include "tests/engine/nav/NavBuildFixture.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// One line as the debug-draw line handler received it: both ends and the colour, which is what the
// tests tell the kinds of line apart by.
struct ZTDrawnLine
{
  ZCVector3 mA, mB;
  ZCByteColor mColor;
};
// Shared by the whole file because the handler is a plain function with no object to record into.
// Filled triangles don't come here: they are read from gDebugDrawShapeCalls.
std::vector<ZTDrawnLine> sLines;
void RecordLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor)
{
  sLines.push_back({inA, inB, inColor});
}

// Alpha counts too, so a face fill at alpha 50 does not match an opaque colour.
bool SameColor(const ZCByteColor& inA, const ZCByteColor& inB)
{
  return inA.mR == inB.mR && inA.mG == inB.mG && inA.mB == inB.mB && inA.mA == inB.mA;
}

const ZCByteColor kOrange(255, 165, 0, 255);
const ZCByteColor kFaceGreen(0, 125, 0, 50);
const ZCByteColor kEdgeGreen(0, 255, 0, 255);
const ZCByteColor kRed(255, 0, 0, 255);
const ZCByteColor kBlue(0, 0, 255, 255);
const ZCByteColor kWhite(255, 255, 255, 255);
}  // namespace

class NavMeshDrawTest : public ZTNavBuildTest
{
protected:
  void SetUp() override
  {
    // The base makes mNav, and Mesh() and Builder() reach through it, so it has to run first.
    ZTNavBuildTest::SetUp();
    // Both switches are globals that the tests overwrite; TearDown puts these values back for the
    // tests that follow.
    mSavedEditor = gIsEditor;
    mSavedSwitch = gDrawNavMesh;
    ZTMakeTwoSquares(Mesh());
    // Face 1 is the toggleable one.
    Mesh().mFaces[1].mShouldNotOptimizeOutFace = 1;
    // Method 1 draws no surface or obstacle outlines, so by default the line counts hold just
    // edges, connections and entity links.
    Builder().mBuildMethod = 1;
    ZRSetDebugDrawHandlers(RecordLine, nullptr);
    Reset();
  }
  void TearDown() override
  {
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    ZRResetDebugDraw();
    gIsEditor = mSavedEditor;
    gDrawNavMesh = mSavedSwitch;
    ZTNavBuildTest::TearDown();
  }

  // Empties both records, lines and shapes. Without it between two draws the counts would add up.
  void Reset()
  {
    sLines.clear();
    ZRResetDebugDraw();
  }

  // With the editor off and the switch on, neither selection nor mDrawWhenNotSelected is needed
  // for the mesh to draw.
  void DrawInGame(int32 inLightType = -1)
  {
    gIsEditor = 0;
    gDrawNavMesh = 1;
    Draw(inLightType);
  }

  // -1: no light record.
  void Draw(int32 inLightType)
  {
    // Zeroed, so the type is the one field with a value; for a negative type the record is not
    // passed at all.
    ZCRenderLight light = {};
    light.mLightType = inLightType;
    mNav->Draw(nullptr, inLightType < 0 ? nullptr : &light, 0, 0);
  }

  int32 Lines(const ZCByteColor& inColor) const
  {
    int32 count = 0;
    for (const ZTDrawnLine& line : sLines)
      count += SameColor(line.mColor, inColor) ? 1 : 0;
    return count;
  }
  // Other kinds of shape in the record are passed over, whatever their colour.
  int32 Triangles(const ZCByteColor& inColor) const
  {
    int32 count = 0;
    for (const ZCDebugDrawShapeCall& call : gDebugDrawShapeCalls)
      count += call.mKind == EDDS_Triangle && SameColor(call.mColor, inColor) ? 1 : 0;
    return count;
  }

  int32 mSavedEditor = 0;
  int32 mSavedSwitch = 0;
};

TEST_F(NavMeshDrawTest, DrawsOnlyInTheAmbientPassAndInTheEditorOrWithTheSwitchOn)
{
  ZEEntity* owner = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  // The fixture's donk has no owner. Selection is a flag on the owning entity, so the editor cases
  // need one.
  mNav->mOwner = owner;
  struct Case
  {
    const char* mName;
    int32 mEditor;
    int32 mSwitch;
    int32 mLightType;
    int32 mDrawWhenNotSelected;
    bool mSelected;
    bool mDraws;
  };
  // Type 3 is the ambient pass, and no light record counts the same. The last row has the editor,
  // the switch and the selection all on and still draws nothing, because a light's pass rules
  // drawing out by itself.
  const Case cases[] = {
      {"game, switch off", 0, 0, -1, 0, false, false},
      {"game, switch on, no light", 0, 1, -1, 0, false, true},
      {"game, switch on, ambient pass", 0, 1, 3, 0, false, true},
      {"game, switch on, a point light's pass", 0, 1, 1, 0, false, false},
      {"game, switch on, light type 0", 0, 1, 0, 0, false, false},
      {"editor, not selected", 1, 0, -1, 0, false, false},
      {"editor, drawn when not selected", 1, 0, -1, 1, false, true},
      {"editor, selected", 1, 0, 3, 0, true, true},
      {"editor, selected, a light's pass", 1, 1, 2, 0, true, false},
  };
  for (const Case& c : cases)
  {
    // Each case sets or clears every input itself, the selection flag included, so no row depends
    // on the one before it.
    Reset();
    gIsEditor = c.mEditor;
    gDrawNavMesh = c.mSwitch;
    mNav->mDrawWhenNotSelected = c.mDrawWhenNotSelected;
    if (c.mSelected)
      owner->mFlags |= 0x40;
    else
      owner->mFlags &= ~0x40u;
    Draw(c.mLightType);
    // Lines and triangles are checked apart: a draw gives both or neither.
    EXPECT_EQ(!sLines.empty(), c.mDraws) << c.mName;
    EXPECT_EQ(!gDebugDrawShapeCalls.IsEmpty(), c.mDraws) << c.mName;
  }
  // Leaves the entity unselected and the donk ownerless, as the fixture made it, before TearDown.
  owner->mFlags &= ~0x40u;
  mNav->mOwner = nullptr;
}

TEST_F(NavMeshDrawTest, FacesAreFansAroundTheirCentreWithGreenEdgesAndInactiveFacesAreSkipped)
{
  DrawInGame();
  // One triangle per vertex of each face: face 0 green at alpha 50, face 1 orange.
  EXPECT_EQ(Triangles(kFaceGreen), 4);
  // Two faces of four vertices give 4 triangles each. The shared side is drawn once by each face,
  // so there are 8 edge lines, not 7.
  EXPECT_EQ(Triangles(kOrange), 4);
  EXPECT_EQ(Lines(kEdgeGreen), 8);
  EXPECT_EQ(Lines(kRed) + Lines(kBlue) + Lines(kWhite), 0);
  // The fan of face 0 closes back to its first vertex.
  const ZCDebugDrawShapeCall& last = gDebugDrawShapeCalls[3];
  // Shape 3 is the fourth triangle of face 0: its centre, then vertex 3 at (0, 100), then vertex 0
  // again.
  EXPECT_EQ(last.mA, ZCVector3(50.0f, 50.0f, 0.0f));
  EXPECT_EQ(last.mB, ZCVector3(0.0f, 100.0f, 0.0f));
  EXPECT_EQ(last.mC, ZCVector3(0.0f, 0.0f, 0.0f));

  Reset();
  // The active face keeps its four edges, the side shared with the inactive one included.
  Mesh().mFaces[1].mIsActive = 0;
  DrawInGame();
  EXPECT_EQ(Triangles(kOrange), 0);
  EXPECT_EQ(Triangles(kFaceGreen), 4);
  EXPECT_EQ(Lines(kEdgeGreen), 4);
}

TEST_F(NavMeshDrawTest, ConnectionsGoHalfWayAndEntityLinksJoinTheFaceCentre)
{
  ZEEntity* entity = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(10, 20, 30), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  Mesh().mFaces[0].mEntities.Append(entity);
  // An empty entry gives no line: the list holds two entries, yet one blue line is expected below.
  Mesh().mFaces[0].mEntities.Append(nullptr);
  DrawInGame();
  // The links and the entity are there, but nothing is drawn for them until the two flags are set.
  EXPECT_EQ(Lines(kRed) + Lines(kBlue), 0);

  Reset();
  mNav->mDrawConnections = 1;
  mNav->mDrawEntityLinks = 1;
  DrawInGame();
  // One line for each side of the link: face 0 draws toward face 1 and face 1 toward face 0.
  ASSERT_EQ(Lines(kRed), 2);
  ASSERT_EQ(Lines(kBlue), 1);
  for (const ZTDrawnLine& line : sLines)
  {
    if (SameColor(line.mColor, kBlue))
    {
      EXPECT_EQ(line.mA, ZCVector3(10.0f, 20.0f, 30.0f));
      EXPECT_EQ(line.mB, ZCVector3(50.0f, 50.0f, 0.0f));
    }
    if (SameColor(line.mColor, kRed))
    {
      // The start is the middle of the shared edge, (100, 0) to (100, 100). The centres lie at x
      // 50 and 150, so the lines end at x 75 and 125, both 25 away.
      EXPECT_EQ(line.mA, ZCVector3(100.0f, 50.0f, 0.0f));
      // Half way toward the other face's centre, from either side.
      EXPECT_FLOAT_EQ(std::fabs(line.mB.mX - 100.0f), 25.0f);
      EXPECT_FLOAT_EQ(line.mB.mY, 50.0f);
    }
  }
}

TEST_F(NavMeshDrawTest, TheBuildsOutlinesAreDrawnForTheSurfaceMethodOnly)
{
  UseSquare(100.0f);
  // The donk lifted by 10: the surface's corners are in its space.
  mNav->mObjectToWorld.SetFromTranslationEulerRotAndScale(ZCVector3(0.0f, 0.0f, 10.0f), ZCEulerRot(0, 0, 0),
                                                          ZCVector3(1.0f, 1.0f, 1.0f));
  // Put straight into the builder's list, so there is something to draw without running a build.
  ZCNMBWalkableSurfaceCutupObstacleFace* obstacle = new (Builder().mWalkableSurfaceCutup.mInBuildObstacleFaces.AddEmpty())
      ZCNMBWalkableSurfaceCutupObstacleFace();
  obstacle->mVertices.Append(ZCVector3(0.0f, 0.0f, 0.0f));
  obstacle->mVertices.Append(ZCVector3(3.0f, 0.0f, 0.0f));
  obstacle->mVertices.Append(ZCVector3(0.0f, 3.0f, 0.0f));
  // Given by hand, as no build works it out. The corners average to (1, 1, 0), where the normal's
  // line starts.
  obstacle->mNormal = ZCVector3(0.0f, 0.0f, 1.0f);
  // A surface of two points is no outline.
  ZCNMBWalkableSurfaceCutupObstacleFace* line = new (Builder().mWalkableSurfaceCutup.mWalkableSurfaces.AddEmpty())
      ZCNMBWalkableSurfaceCutupObstacleFace();
  line->mVertices.Append(ZCVector3(0.0f, 0.0f, 0.0f));
  line->mVertices.Append(ZCVector3(1.0f, 0.0f, 0.0f));

  struct Case
  {
    uint32 mMethod;
    int32 mDrawSurfaces;
    int32 mWhite;
    int32 mRed;
  };
  // The obstacle: three outline lines and its normal; the square: four lines.
  const Case cases[] = {{0, 0, 0, 4}, {0, 1, 4, 4}, {1, 1, 0, 0}};
  // Method 0 draws the obstacle whatever the surface flag says and the square only with it; method
  // 1 draws neither, even with the flag on.
  for (const Case& c : cases)
  {
    Reset();
    Builder().mBuildMethod = c.mMethod;
    mNav->mDrawDefinedWalkableSurfaces = c.mDrawSurfaces;
    DrawInGame(3);
    // Four, not more, also shows that the two-point surface adds no line.
    EXPECT_EQ(Lines(kWhite), c.mWhite) << "method " << c.mMethod << ", surfaces " << c.mDrawSurfaces;
    EXPECT_EQ(Lines(kRed), c.mRed) << "method " << c.mMethod << ", surfaces " << c.mDrawSurfaces;
  }
  // The surface's corners go through the donk's transform; the normal line is 5 long.
  bool sawLiftedCorner = false;
  bool sawNormal = false;
  // The last case ran with method 1 and recorded no outlines, so the scene is drawn again with
  // method 0. mDrawDefinedWalkableSurfaces is still 1 from that case, and the white lines depend
  // on it.
  Reset();
  Builder().mBuildMethod = 0;
  DrawInGame(3);
  for (const ZTDrawnLine& drawn : sLines)
  {
    if (SameColor(drawn.mColor, kWhite) && drawn.mA == ZCVector3(100.0f, 100.0f, 10.0f))
      sawLiftedCorner = true;
    // The obstacle's points are drawn as stored, without the donk's lift: its normal starts at z
    // 0, while the square's corner above is at z 10.
    if (SameColor(drawn.mColor, kRed) && drawn.mA == ZCVector3(1.0f, 1.0f, 0.0f) &&
        drawn.mB == ZCVector3(1.0f, 1.0f, 5.0f))
      sawNormal = true;
  }
  EXPECT_TRUE(sawLiftedCorner);
  EXPECT_TRUE(sawNormal);
}
