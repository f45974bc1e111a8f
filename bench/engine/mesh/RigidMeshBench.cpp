// Rigid meshes on the recording device: building the render units of a 60,000-vertex section;
// a segment against 10,000 render triangles (every hit) beside the nearest hit over a 10-box
// collision description; and 1,000 donks of 3 sections drawn one after the other ("calls/section":
// device calls per drawn section; "repeats": render-state calls that set the value a state
// already had, the waste a state cache would remove).
#include <benchmark/benchmark.h>

#include <map>

#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"

namespace
{
// Creates the device on first use and gives the same one to every later caller through the global
// pointer.
D3DRecordingDevice* Device()
{
  if (!gD3DDevice)
  {
    // The back end is chosen before Direct3DCreate9, because the conversion at the end expects the
    // device to be a recording one.
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 1280;
    parameters.BackBufferHeight = 720;
    parameters.BackBufferCount = 1;
    parameters.Windowed = 1;
    gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                       &gD3DDevice);
  }
  // Set outside the guard, so it also holds when the device already existed on the first call.
  gIsRendererReady = true;
  return D3DAsRecordingDevice(gD3DDevice);
}

// A grid of inSide x inSide vertices in the plane x = 0, two triangles per cell.
ZORigidMesh* GridMesh(int32 inSide)
{
  ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
  // The mesh is handed out as a root; the caller drops the flag when it is done with it.
  mesh->SetIsRoot(true);
  mesh->mMeshSections.Append(ZCMeshSection{});
  ZCMeshSection& section = mesh->mMeshSections[0];
  for (int32 y = 0; y < inSide; ++y)
    for (int32 z = 0; z < inSide; ++z)
    {
      // z runs fastest, so vertex (y, z) has index y * inSide + z, which the index loop below
      // relies on.
      section.mVertPositions.Append(ZCVector3(0.0f, float(y), float(z)));
      section.mVertNormals.Append(ZCVector3(1.0f, 0.0f, 0.0f));
      section.mTextureCoordinates.Append(ZCVector2(float(y), float(z)));
    }
  for (int32 y = 0; y + 1 < inSide; ++y)
    for (int32 z = 0; z + 1 < inSide; ++z)
    {
      // For a side of 4, cell 0 gives 0, 4, 5 and 0, 5, 1. This winding has its cross product
      // along +x, in agreement with the normals stored above.
      const int32 a = y * inSide + z;
      for (int32 index : {a, a + inSide, a + inSide + 1, a, a + inSide + 1, a + 1})
        section.mIndices.Append(index);
    }
  return mesh;
}

void BM_RenderUnitsOf60000Vertices(benchmark::State& ioState)
{
  ZBEngineWorld();
  D3DRecordingDevice* device = Device();
  ZORigidMesh* mesh = GridMesh(245);  // 60,025 vertices
  int64 triangles = 0;
  for (auto _ : ioState)
  {
    // Inside the timed part, so each pass pays for freeing the previous pass's units as well as
    // for building new ones. Without it a pass would start with units already there.
    mesh->DestroyRenderUnits();
    mesh->CreatePlatformResources();
    ioState.PauseTiming();
    // The recorder keeps a list of calls, so it is emptied on every pass, with the clock stopped,
    // to keep it from growing with the iterations.
    device->GetRecorder().ClearCalls();
    // The triangles the new units draw, with their buffers made.
    for (const ZCRigidMeshRenderUnit* unit : mesh->mRigidMeshRenderUnits)
      if (unit && unit->mVertexBuffer && unit->mIndexBuffer)
        triangles += unit->mPrimitiveCount;
    ioState.ResumeTiming();
  }
  mesh->DestroyRenderUnits();
  mesh->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
  // kAvgIterations divides the sum by the iterations. One full set of units for this grid is 244 x
  // 244 x 2 = 119,072 triangles.
  ioState.counters["unit_triangles"] = benchmark::Counter(double(triangles), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderUnitsOf60000Vertices)->Unit(benchmark::kMillisecond);

void BM_LineCheckAllHitsOver10kTriangles(benchmark::State& ioState)
{
  ZBEngineWorld();
  // Called for its effect alone: the device must exist before the mesh creates its platform
  // resources.
  Device();
  ZORigidMesh* mesh = GridMesh(72);  // 71 x 71 x 2 = 10,082 triangles
  mesh->CreatePlatformResources();
  ZCMatrix identity;
  identity.SetIdentity();
  ZUArray<ZCHitRecord> hits;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    hits.Reset();
    // The segment crosses the plane x = 0 in the cell at y = 30, z = 40. The fractions 0.3 and 0.7
    // keep it off the cell's edges and its diagonal, so it passes through the inside of one
    // triangle and no hit depends on how shared edges are treated.
    benchmark::DoNotOptimize(mesh->LineCheckAllHits(identity, identity, ZCVector3(-5.0f, 30.3f, 40.7f),
                                                    ZCVector3(5.0f, 30.3f, 40.7f), 0, hits));
    found += hits.GetLength();
  }
  hits.Clear();
  mesh->DestroyRenderUnits();
  mesh->SetIsRoot(false);
  ioState.counters["hits"] = double(found);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_LineCheckAllHitsOver10kTriangles)->Unit(benchmark::kMicrosecond);

void BM_LineCheckNearestOver10Boxes(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZCCollisionShapeDescription shapes = {};
  for (int32 i = 0; i < 10; ++i)
  {
    ZCCollisionShapeBox box = {};
    // The origins run from x = 0 to 27 in steps of 3, and the segment below goes from x = -5 to 40
    // close to the axis. It passes through all ten boxes, so the nearest has to be picked among
    // ten candidates, the first box being the one met first.
    box.mOrigin = ZCVector3(float(i) * 3.0f, 0.0f, 0.0f);
    box.mDimensions = ZCVector3(1.0f, 1.0f, 1.0f);
    shapes.mBoxes.Append(box);
  }
  // Called after the last box is appended, so it works on the complete list.
  shapes.SetShapeTypes();
  ZCMatrix identity;
  identity.SetIdentity();
  ZCHitRecord hit = {};
  int64_t hits = 0;
  for (auto _ : ioState)
  {
    const auto found = shapes.LineCheckNearest(identity, identity, ZCVector3(-5.0f, 0.2f, 0.1f),
                                               ZCVector3(40.0f, 0.2f, 0.1f), 0, hit);
    benchmark::DoNotOptimize(found);
    hits += found ? 1 : 0;
  }
  ioState.counters["hits"] = double(hits);
  shapes.mBoxes.Clear();
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_LineCheckNearestOver10Boxes)->Unit(benchmark::kMicrosecond);

void BM_DrawThousandDonksOfThreeSections(benchmark::State& ioState)
{
  ZBEngineWorld();
  D3DRecordingDevice* device = Device();
  constexpr int32 kDonks = 1000;
  ZOMaterial* materials[3] = {};
  for (ZOMaterial*& material : materials)
  {
    material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), nullptr);
    material->SetIsRoot(true);
    material->UpdateMaterialFlags();
  }
  // A 4 x 4 grid has only 18 triangles, which keeps geometry small beside the per-section work
  // being measured. The two copies below give three equal sections, one for each material.
  ZORigidMesh* mesh = GridMesh(4);
  mesh->mMeshSections.Append(mesh->mMeshSections[0]);
  mesh->mMeshSections.Append(mesh->mMeshSections[0]);
  for (ZOMaterial* material : materials)
    mesh->mMaterials.Append(material);
  // Comes after the sections and materials are in place. All the donks then share this one mesh,
  // so its resources are created once and not a thousand times.
  mesh->CreatePlatformResources();
  std::vector<ZORigidMeshDonk*> donks;
  for (int32 i = 0; i < kDonks; ++i)
  {
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), nullptr);
    donk->SetIsRoot(true);
    donk->SetRigidMesh(mesh);
    donks.push_back(donk);
  }
  ZUCameraView view;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 1280.0f, 720.0f), 1.2f, 1.0f, 2000.0f);
  view.SetLocationAndRotation(ZCVector3(-50.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  ZCRenderLight light = {nullptr, ZCFloatColor(1, 1, 1, 1), ZCVector4(), ZCVector4(), 3, 0, 0};
  double calls = 0.0;
  double repeats = 0.0;
  for (auto _ : ioState)
  {
    for (ZORigidMeshDonk* donk : donks)
      donk->Draw(&view, &light, 0, 1);
    ioState.PauseTiming();
    // Holds the last value set for each state, and starts empty on every pass, so the first
    // setting of a state in a pass is not a repeat. Setting one state to 1, 1, 0, 0 counts two
    // repeats.
    std::map<double, double> states;
    for (const D3DRecordedCall& call : device->GetRecorder().GetCalls())
    {
      if (call.mName != "SetRenderState" || call.mArgs.size() != 2)
        continue;
      auto found = states.find(call.mArgs[0]);
      if (found != states.end() && found->second == call.mArgs[1])
        ++repeats;
      states[call.mArgs[0]] = call.mArgs[1];
    }
    // The total covers every recorded call, not just the render states, and has to be read before
    // the list is cleared.
    calls += double(device->GetRecorder().GetCalls().size());
    device->GetRecorder().ClearCalls();
    ioState.ResumeTiming();
  }
  // Each pass draws 1,000 x 3 = 3,000 sections, so 30,000 calls in one pass would show as 10 calls
  // per section.
  const double sections = double(ioState.iterations()) * kDonks * 3.0;
  ioState.counters["calls/section"] = calls / sections;
  ioState.counters["repeats/section"] = repeats / sections;
  for (ZORigidMeshDonk* donk : donks)
    donk->SetIsRoot(false);
  mesh->DestroyRenderUnits();
  for (ZOMaterial* material : materials)
    material->SetIsRoot(false);
}
BENCHMARK(BM_DrawThousandDonksOfThreeSections)->Unit(benchmark::kMillisecond);
}  // namespace
