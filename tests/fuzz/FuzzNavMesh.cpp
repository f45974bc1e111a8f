// Nav meshes read from sector files: the input is 8 bytes of query choices, then a sector
// container stream holding a nav-mesh entity and its donk. The stream is read through the link
// pass and post-load (which checks the mesh and empties a bad one); then validation, both face
// lookups at points, both searches between faces and the way-point readers must stay inside the
// mesh's arrays whatever it holds.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/physics/Octree.h"
#include "foundation/math/TrigTables.h"
#include "engine/nav/NavMeshSearch.h"
#include "engine/world/Entities.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/nav/NavMeshFixture.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tools/zsectorgen/SectorWriter.h"
#include "windows/files/WindowsFile.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
// Two rounds of four bytes: point x, point y, source face and target face. A mesh without faces
// uses only the first two of each round.
constexpr size_t kNavQueryBytes = 8;

// Called by both the target and the seed maker, so the work is guarded to run once. The engine
// data types are loaded only if ZEEntity has no class yet.
void StartNavFuzzing()
{
  static bool sStarted = false;
  if (sStarted)
    return;
  sStarted = true;
  ZTFuzzInitOnce();
  ZTRegisterTestTypesOnce();
  // The seed maker may have started a file manager for another target already.
  ZTFuzzUseCompiledScripts({"Engine", "Editor"});
  if (!ZEEntity::sClass)
    ZFLoadEngineDataTypes();
  // Without this class no object would match in FuzzNavMesh's search, and every input would pass
  // without a mesh being tried.
  ZT_FUZZ_CHECK(ZONavMeshDonk::sClass != nullptr);
}

// Runs the queries on one mesh. The query input is shared by all donks of a stream, so a second
// donk goes on reading where the first stopped.
void Exercise(ZONavMeshDonk* inDonk, ZTFuzzInput& ioQueries)
{
  ZCNavMesh& mesh = inDonk->mNavMesh;
  mesh.Validate(1);
  const int32 faceCount = mesh.GetFaceCount();
  for (int32 round = 0; round < 2; ++round)
  {
    // This byte serves three purposes: x offset, choice of vertex and radius. For 240 with four
    // vertices, x is -16 * 3 = -48, the vertex is 240 % 4 = 0 and the radius is 0 - 1 = -1.
    const uint8 pick = ioQueries.Byte();
    ZCVector3 point(float(int8(pick)) * 3.0f, float(int8(ioQueries.Byte())) * 3.0f, 0.0f);
    // Offsetting from a vertex brings the point near the mesh, wherever the stream placed it; a
    // mesh without vertices is queried around the origin.
    if (!mesh.mVertices.IsEmpty())
      point += mesh.mVertices[pick % mesh.mVertices.GetLength()].mLocation;
    const float radius = float(int32(pick % 3) - 1);
    int32 face = 0;
    int32 inside = 0;
    int32 edge = 0;
    mesh.FindFace(point, face, inside, radius, nullptr, 0);
    // -1 stands for no face. With an empty mesh faceCount is 0, so -1 is the only answer that
    // passes.
    ZT_FUZZ_CHECK(face >= -1 && face < faceCount);
    mesh.FindFaceBruteForce(point, face, inside, edge, radius, nullptr, 0);
    ZT_FUZZ_CHECK(face >= -1 && face < faceCount);
    // The face choices below take a modulo by faceCount, which must not be zero.
    if (faceCount == 0)
      continue;
    const int32 source = ioQueries.Byte() % faceCount;
    const int32 target = ioQueries.Byte() % faceCount;
    ZCNavMeshAStar astar(inDonk, source, target, 0.0f);
    ZCNavMeshDijkstra dijkstra(inDonk, source, target, 0.0f);
    // Finding no path is an accepted result. The path is read only after success, when it must
    // hold both ends; if source and target are the same face, a single entry satisfies the check.
    if (astar.Search())
    {
      ZT_FUZZ_CHECK(astar.mPath[0].mFaceID == source && astar.mPath.GetLast().mFaceID == target);
      ZUArray<ZCVector3> points;
      astar.GetPathWaypoints(points, true, true, true);
      astar.GetPathFaceCenters(points, true);
    }
    if (dijkstra.Search())
    {
      ZUArray<ZCVector3> points;
      dijkstra.GetPathFaceCenters(points, false);
    }
  }
}

// Loads the stream into a container, exercises each nav mesh donk found there, then drops the
// objects so that the next input starts without them.
int FuzzNavMesh(const uint8_t* inData, size_t inSize)
{
  StartNavFuzzing();
  ZTFuzzInput queries(inData, inSize < kNavQueryBytes ? inSize : kNavQueryBytes);
  // An input shorter than eight bytes is all queries and leaves an empty file: 5 bytes give 5 and
  // 0, while 300 give 8 and 292.
  const size_t skip = inSize < kNavQueryBytes ? inSize : kNavQueryBytes;
  static TempFolder sFolder;
  const std::string hostPath =
      sFolder.Write("in.zsc", std::string(reinterpret_cast<const char*>(inData) + skip, inSize - skip));
  const std::u16string path = Wide(hostPath);
  ZUFileInputStream* in = new ZUFileInputStream(ZFWinOpenFileForReading(path.c_str()), path.c_str());
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"NavFuzzBox", 1), nullptr, nullptr, nullptr, 0));
  ZT_FUZZ_CHECK(box != nullptr);
  // A stream that does not open skips the link pass, but the steps below still run, so whatever is
  // in the container is handled and released.
  if (in->OpenObjectStream(box))
  {
    in->LinkAllObjects();
    in->CloseObjectStream();
  }
  delete in;
  std::vector<ZONavMeshDonk*> donks;
  // The table can have empty slots, hence the null test. Donks are gathered first so that the walk
  // over the table has ended before any mesh is exercised.
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && object->IsInContainerTree(box) && object->IsOfClass(ZONavMeshDonk::sClass))
      donks.push_back(static_cast<ZONavMeshDonk*>(object));
  }
  for (ZONavMeshDonk* donk : donks)
  {
    // Exercise relies on post-load having checked the mesh and emptied a bad one, so a donk that
    // missed it is a failure.
    ZT_FUZZ_CHECK(donk->IsAnyFlags(EOF_IsPostLoaded));
    Exercise(donk, queries);
  }
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    // Objects still marked as roots would survive the collection below and pile up from input to
    // input.
    if (object && object->IsInContainerTree(box))
      object->SetIsRoot(false);
  }
  ZFCollectGarbage();
  return 0;
}

// A sector text holding a nav-mesh entity whose donk holds inMesh, in the fixture's form.
std::string MeshSectorText(const ZCNavMesh& mesh, const std::string& inName)
{
  // The donk's section comes last, so every mesh statement appended below belongs to it. Object
  // names start with inName, which has to be the container name the caller gives to
  // SaveSectorSeed.
  std::string text = "[Engine.ZOSector Sector]\nmEntities += " + inName + ".NavMesh\n\n[Engine.ZENavMesh NavMesh]\n" +
                     "mVisibleDonks += " + inName + ".NavMesh.Donk\nmMainDonk = " + inName + ".NavMesh.Donk\n\n" +
                     "[Engine.ZONavMeshDonk NavMesh.Donk]\nmOwner = " + inName + ".NavMesh\n";
  // Writes six decimals, so 0.25 becomes "0.250000" and anything much smaller than a millionth
  // becomes zero.
  auto number = [](float inValue) { return std::to_string(inValue); };
  for (int32 v = 0; v < mesh.mVertices.GetLength(); ++v)
  {
    const std::string at = "mNavMesh.mVertices." + std::to_string(v) + ".mLocation.";
    // An array element is added by an empty += and then filled through its index, so elements must
    // be written in array order. Only x and y are written for a vertex.
    text += "mNavMesh.mVertices +=\n" + at + "mX = " + number(mesh.mVertices[v].mLocation.mX) + "\n" + at +
            "mY = " + number(mesh.mVertices[v].mLocation.mY) + "\n";
  }
  for (int32 f = 0; f < mesh.GetFaceCount(); ++f)
  {
    const ZCNavMeshFace& face = mesh.mFaces[f];
    const std::string at = "mNavMesh.mFaces." + std::to_string(f) + ".";
    text += "mNavMesh.mFaces +=\n" + at + "mIsActive = true\n" + at + "mCenter.mX = " + number(face.mCenter.mX) +
            "\n" + at + "mCenter.mY = " + number(face.mCenter.mY) + "\n" + at + "mIncircleRadius = " +
            number(face.mIncircleRadius) + "\n" + at + "mNormal.mZ = 1\n";
    // The "badvertex" seed searches for this statement's exact text, so a change of format here
    // has to be made there too.
    for (int32 v : face.mVertices)
      text += at + "mVertices += " + std::to_string(v) + "\n";
    for (int32 e = 0; e < face.mEdges.GetLength(); ++e)
    {
      const ZCNavMeshFaceEdge& edge = face.mEdges[e];
      const std::string edgeAt = at + "mEdges." + std::to_string(e) + ".";
      text += at + "mEdges +=\n" + edgeAt + "mHalfLength = " + number(edge.mHalfLength) + "\n" + edgeAt +
              "mAdjecentFace = " + std::to_string(edge.mAdjecentFace) + "\n" + edgeAt +
              "mAdjecentFaceEdge = " + std::to_string(edge.mAdjecentFaceEdge) + "\n" + edgeAt +
              "mAdjecentFaceDistance = " + number(edge.mAdjecentFaceDistance) + "\n";
    }
  }
  // Nodes name their children and faces by index, so the tree is written exactly as it stands in
  // the mesh; a mesh whose tree was not built gets none.
  for (int32 n = 0; n < mesh.mQuadTree.GetLength(); ++n)
  {
    const ZCNavMeshQuadTreeNode& node = mesh.mQuadTree[n];
    const std::string at = "mNavMesh.mQuadTree." + std::to_string(n) + ".";
    text += "mNavMesh.mQuadTree +=\n" + at + "mDividePoint = " + number(node.mDividePoint) + "\n";
    for (int32 child : node.mChildNodes)
      text += at + "mChildNodes += " + std::to_string(child) + "\n";
    for (int32 faceIndex : node.mFaceIndex)
      text += at + "mFaceIndex += " + std::to_string(faceIndex) + "\n";
  }
  return text;
}

// Turns sector text into a corpus file: the text is parsed, written as a sector file in a
// temporary folder, read back as bytes and saved behind the query bytes, the layout FuzzNavMesh
// splits again.
void SaveSectorSeed(const std::filesystem::path& inFolder, const char* inName, const char* inContainer,
                    const std::string& inText, const std::string& inQueries)
{
  ZCSectorText parsed;
  std::string error;
  ZT_FUZZ_CHECK(ZFParseSectorText(inText.data(), inText.size(), parsed, error));
  static TempFolder sFolder;
  const std::string hostPath = sFolder.Write("seed.zsc", "");
  // Widens character by character, which suits plain ASCII names such as those used here.
  const std::u16string container(inContainer, inContainer + std::strlen(inContainer));
  ZT_FUZZ_CHECK(ZFWriteSectorFile(container.c_str(), parsed, ZTEnginePath(hostPath).c_str(), error));
  ZFCollectGarbage();
  std::ifstream file(hostPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::filesystem::create_directories(inFolder);
  std::ofstream(inFolder / inName, std::ios::binary) << inQueries << bytes;
}

// The mesh the builder makes with method inMethod around a few blocks: ownerless rigid-mesh
// donks in a world octree of its own.
ZCNavMesh BuiltMesh(uint32 inMethod)
{
  // Tables and octree are made only if they do not exist yet, and only what was made here is freed
  // at the end, so a setup made elsewhere in the process is left as it was.
  const bool madeTables = gCosTable == nullptr;
  if (madeTables)
    ZFInitTrigTables();
  const bool madeOctree = ZUDynOctreeNode::sRootOctree == nullptr;
  if (madeOctree)
    ZFInitOctree();
  // Each row is min x, min y, max x, max y. The first two form a wall along x = 0 with a gap from
  // y = 35 to 65.
  const float blocks[][4] = {{-5, -60, 5, 35}, {-5, 65, 5, 100}, {30, 20, 45, 30}, {-40, -30, -25, -20}};
  std::vector<ZORigidMeshDonk*> donks;
  // Ownerless blocks enter the octree only with a local container: one holder keeps them.
  ZOVisibleDonk* holder = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
  for (const auto& b : blocks)
  {
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), holder);
    donk->mOwner = nullptr;
    // The row becomes a centre and a box around it: {30, 20, 45, 30} gives centre (37.5, 25) and
    // half sizes 7.5 and 5. In height the box runs from 2 - 3 = -1 to 5, so it cuts through the
    // ground at z = 0.
    donk->mLocation = ZCVector3((b[0] + b[2]) * 0.5f, (b[1] + b[3]) * 0.5f, 2.0f);
    donk->mScale = ZCVector3(1, 1, 1);
    donk->mLocalBoundingBox =
        ZCBox3(-(b[2] - b[0]) * 0.5f, -(b[3] - b[1]) * 0.5f, -3.0f, (b[2] - b[0]) * 0.5f, (b[3] - b[1]) * 0.5f, 3.0f);
    donk->mIsMovementColliding = 1;
    donk->AddToWorld();
    donks.push_back(donk);
  }
  ZONavMeshDonk* nav = ZFCreateObjectOfClass<ZONavMeshDonk>(ZUID(), nullptr);
  nav->UpdateWorldTransform();
  ZCNavMeshBuilder& builder = nav->mNavMeshBuilder;
  // Settings for both methods are filled in below whichever is chosen; the seeds call 0 "cutup"
  // and 1 "floodfill".
  builder.mBuildMethod = inMethod;
  builder.mFlatTriangleFloodFill.mFaceIncircleRadiusMin = 8.0f;
  builder.mFlatTriangleFloodFill.mMeshBoundingRadius = 70.0f;
  ZCNMBWalkableSurfaceCutup& cutup = builder.mWalkableSurfaceCutup;
  cutup.mObstacleSurfaceThresholdAngleFromNormal = 45.0f;
  cutup.mActorMaxHeight = 10.0f;
  cutup.mObjectOffset = 2.0f;
  // AddEmpty supplies the slot and placement new constructs the face in it, before any vertex is
  // appended.
  ZCNMBWalkableSurfaceCutupObstacleFace* surface =
      new (cutup.mWalkableSurfaces.AddEmpty()) ZCNMBWalkableSurfaceCutupObstacleFace();
  for (const ZCVector3& p : {ZCVector3(100, 100, 0), ZCVector3(-100, 100, 0), ZCVector3(-100, -100, 0), ZCVector3(100, -100, 0)})
    surface->mVertices.Append(p);
  builder.Build(nav, 1);
  // Copied out before the teardown, so the result does not depend on the donk or the octree. The
  // blocks leave the world before the octree they were added to is destroyed.
  const ZCNavMesh mesh = nav->mNavMesh;
  for (ZORigidMeshDonk* donk : donks)
    donk->RemoveFromWorld();
  if (madeOctree)
    ZFDestroyOctree();
  if (madeTables)
    ZFFreeTrigTables();
  return mesh;
}
}  // namespace

// The seeds: the fixture sector's two squares, grids with and without holes, a fixture whose
// face names a vertex that does not exist, and meshes of both build methods.
void ZTNavMeshSeeds(const std::filesystem::path& inFolder)
{
  StartNavFuzzing();
  const std::string builtQueries("\x03\x41\xf0\x02\x22\x10\x05\x80", kNavQueryBytes);
  SaveSectorSeed(inFolder, "cutup", "Built", MeshSectorText(BuiltMesh(0), "Built"), builtQueries);
  SaveSectorSeed(inFolder, "floodfill", "Built", MeshSectorText(BuiltMesh(1), "Built"), builtQueries);
  ZCNavMesh squares;
  ZTMakeTwoSquares(squares);
  const std::string fixtureText = MeshSectorText(squares, "NavFixture");
  // The length must be given: the third byte is zero, and a string made from the bare literal
  // would end after two bytes.
  const std::string queries("\x01\x02\x00\x01\x05\xfb\x01\x00", kNavQueryBytes);
  SaveSectorSeed(inFolder, "fixture", "NavFixture", fixtureText, queries);
  std::string broken = fixtureText;
  const std::string statement = "mNavMesh.mFaces.1.mVertices += 4\n";
  // The fixture's face 1 must name vertex 4. If it stopped doing so, find would return npos and
  // replace would throw instead of saving an unchanged seed.
  broken.replace(broken.find(statement), statement.size(), "mNavMesh.mFaces.1.mVertices += 99\n");
  SaveSectorSeed(inFolder, "badvertex", "NavFixture", broken, queries);
  ZCNavMesh grid;
  ZTMakeNavGrid(grid, 4, 4, 10.0f, 0.0f, 1);
  // Needed before the text is made, because MeshSectorText copies mQuadTree and does not build it.
  grid.BuildQuadTree();
  SaveSectorSeed(inFolder, "grid", "Grid", MeshSectorText(grid, "Grid"), queries);
  ZCNavMesh holes;
  ZTMakeNavGrid(holes, 6, 5, 10.0f, 0.25f, 3);
  holes.BuildQuadTree();
  SaveSectorSeed(inFolder, "holes", "Grid", MeshSectorText(holes, "Grid"), std::string("\x07\x30\x02\x11\x90\x10\x03\x1d", 8));
}

ZT_FUZZ_TARGET(navmesh, FuzzNavMesh)
