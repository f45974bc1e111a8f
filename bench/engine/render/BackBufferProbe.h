// A system-memory surface the size and format of the device's back buffer: reading the back
// buffer into it after a frame makes the frame's time include the device's work.
#pragma once

#include "d3d/D3D.h"

// Null when the device could not make it.
inline IDirect3DSurface9* ZBMakeBackBufferProbe()
{
  D3DSURFACE_DESC desc = {};
  gBackBuffer->GetDesc(&desc);
  IDirect3DTexture9* copy = nullptr;
  gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  IDirect3DSurface9* probe = nullptr;
  if (copy)
    copy->GetSurfaceLevel(0, &probe);
  return probe;
}
