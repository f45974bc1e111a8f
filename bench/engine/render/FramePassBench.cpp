// One camera view's frame passes over 1,000 donks on the recording device: with 4 point lights
// lighting them, and with a shadow-casting directional light (three shadow maps and four split
// passes). The donks (mesh donks, so that lights light them) count their draws and do nothing
// else, so the time is the pass
// machinery: gathering, sorting, constants, states and the device's own bookkeeping (items:
// donk draws; "calls/donk": device calls per donk draw).
#include <benchmark/benchmark.h>

#include <random>

#include "bench/engine/world/WorldBench.h"
#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/mesh/Lights.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/Shaders.h"

#define ZBCOUNTINGDONK_MEMBERS(X)
class ZBCountingDonk : public ZORigidMeshDonk
{
public:
  void Draw(ZUCameraView*, ZCRenderLight*, int32, uint32) override { ++sDraws; }
  static int64 sDraws;
  ZREFL_REFLECTED_CLASS(ZBCountingDonk)
};
ZREFL_DEFINE_CLASS(ZBCountingDonk, ZBCOUNTINGDONK_MEMBERS)
int64 ZBCountingDonk::sDraws = 0;

namespace
{
constexpr int32 kFrameDonks = 1000;
ZCShaderEngineSwitches sBenchSwitches;

ZCShaderEngineSwitches ReadBenchSwitches()
{
  return sBenchSwitches;
}

D3DRecordingDevice* MakeDevice()
{
  if (!gD3DDevice)
  {
    D3DSetBackEnd(ED3DBE_Recording);
    gD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 1280;
    parameters.BackBufferHeight = 720;
    parameters.BackBufferCount = 1;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                       &gD3DDevice);
  }
  return D3DAsRecordingDevice(gD3DDevice);
}

// 1,000 lit opaque donks in a 100-unit cube 200 in front of the eye.
void BuildDonks()
{
  static bool sBuilt = false;
  if (sBuilt)
    return;
  sBuilt = true;
  ZBEngineWorld();
  ZFRegisterCodeClass<ZBCountingDonk>(u"ZBCountingDonk", ZORigidMeshDonk::sClass);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> place(-50.0f, 50.0f);
  for (int32 i = 0; i < kFrameDonks; ++i)
  {
    ZBCountingDonk* donk = ZFCreateObjectOfClass<ZBCountingDonk>(ZUID(), ZBDonkHolder());
    donk->SetIsRoot(true);
    donk->mDrawPlane = 1;
    donk->mShouldBeLit = 1;
    donk->mIsShadowCaster = 1;
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
    donk->mLocation = ZCVector3(200.0f + place(random), place(random), place(random));
    donk->AddToWorld();
    // As a lit material would set them (entering the world resolves the materials).
    donk->mUsedMaterialFlags = 0x401;
  }
}

template <class T>
T* MakeLight()
{
  T* light = ZFCreateObjectOfClass<T>(ZUID(), ZBDonkHolder());
  light->SetIsRoot(true);
  light->mColor = ZCByteColor(255, 255, 255, 255);
  light->mBrightness = 1.0f;
  light->mIsActive = 1;
  light->mShouldCastShadows = 0;
  return light;
}

// One view for the whole run: a new view would restart its gathering stamps, and the lights
// would rebuild their lit donks as if they had just come into sight.
void RunFrames(benchmark::State& ioState, ZUCameraView& ioView)
{
  D3DRecordingDevice* device = MakeDevice();
  ZRSetShaderEngineSwitchesReader(&ReadBenchSwitches);
  ZUCameraView& view = ioView;
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 1280.0f, 720.0f), 1.2f, 1.0f, 2000.0f);
  view.SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  view.Render(0);
  ZBCountingDonk::sDraws = 0;
  size_t calls = 0;
  for (auto _ : ioState)
  {
    view.Render(0);
    // The log would grow without end; its length is the frame's device calls.
    ioState.PauseTiming();
    calls += device->GetRecorder().GetCalls().size();
    device->GetRecorder().ClearCalls();
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ZBCountingDonk::sDraws);
  const double draws = static_cast<double>(ZBCountingDonk::sDraws);
  ioState.counters["draws/frame"] = draws / static_cast<double>(ioState.iterations());
  ioState.counters["calls/donk"] = draws > 0.0 ? static_cast<double>(calls) / draws : 0.0;
  ZRSetShaderEngineSwitchesReader(nullptr);
}

void BM_RenderWithFourPointLights(benchmark::State& ioState)
{
  BuildDonks();
  static bool sLit = false;
  if (!sLit)
  {
    sLit = true;
    for (int32 i = 0; i < 4; ++i)
    {
      auto* light = MakeLight<ZOPointLightDonk>();
      light->mRadius = 150.0f;
      light->mRadiusSquared = 150.0f * 150.0f;
      light->mLocation = ZCVector3(200.0f, 30.0f * static_cast<float>(i) - 45.0f, 20.0f);
      light->AddToWorld();
    }
  }
  sBenchSwitches = ZCShaderEngineSwitches();
  static ZUCameraView sView;
  RunFrames(ioState, sView);
}
BENCHMARK(BM_RenderWithFourPointLights)->Unit(benchmark::kMicrosecond);

void BM_RenderWithAShadowCastingSun(benchmark::State& ioState)
{
  BuildDonks();
  static bool sLit = false;
  if (!sLit)
  {
    sLit = true;
    auto* sun = MakeLight<ZODirectionalLightDonk>();
    sun->mShouldCastShadows = 1;
    sun->AddToWorld();
  }
  sBenchSwitches = ZCShaderEngineSwitches();
  sBenchSwitches.mUseShadows = 1;
  static ZUCameraView sView;
  RunFrames(ioState, sView);
}
BENCHMARK(BM_RenderWithAShadowCastingSun)->Unit(benchmark::kMicrosecond);
}  // namespace
