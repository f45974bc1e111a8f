// The recording device the d3d stand-in's fuzz targets hand their bytes to: one for the whole
// run, its call log emptied after every input so that a long run does not grow it.
#pragma once

#include "d3d/standin/RecordingDevice.h"
#include "tests/fuzz/FuzzTarget.h"

class ZTFuzzD3DDevice
{
public:
  static ZTFuzzD3DDevice& Get()
  {
    static ZTFuzzD3DDevice sDevice;
    return sDevice;
  }
  IDirect3DDevice9* Device() const { return mDevice; }
  D3DRecordingDevice* Recording() const { return D3DAsRecordingDevice(mDevice); }
  void EndInput() { mD3D->GetRecorder().ClearCalls(); }

private:
  ZTFuzzD3DDevice()
  {
    D3DSetBackEnd(ED3DBE_Recording);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    mD3D = D3DAsRecording(d3d);
    ZT_FUZZ_CHECK(mD3D != nullptr);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 8;
    parameters.BackBufferHeight = 8;
    parameters.Windowed = 1;
    ZT_FUZZ_CHECK(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &mDevice) == D3D_OK);
  }
  D3DRecording* mD3D = nullptr;
  IDirect3DDevice9* mDevice = nullptr;
};
