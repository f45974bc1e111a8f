// A recording device for benchmarks that batch or draw: made when none runs, released by the
// benchmark that made it (its buffers go first).
#pragma once

#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"

// A recording device of inWidth x inHeight unless one runs; true when it was made here.
inline bool ZBMakeRecordingDevice(uint32_t inWidth, uint32_t inHeight)
{
  if (gD3DDevice)
    return false;
  D3DSetBackEnd(ED3DBE_Recording);
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = inWidth;
  parameters.BackBufferHeight = inHeight;
  parameters.BackBufferCount = 1;
  parameters.Windowed = 1;
  gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                     &gD3DDevice);
  return true;
}

// The device and its factory, when ZBMakeRecordingDevice made them.
inline void ZBReleaseRecordingDevice(bool inMadeHere)
{
  if (!inMadeHere)
    return;
  if (gD3DDevice)
    gD3DDevice->Release();
  gD3DDevice = nullptr;
  if (gD3D)
    gD3D->Release();
  gD3D = nullptr;
}
