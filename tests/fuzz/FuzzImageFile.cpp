// Image files (PNG, JPEG, BMP, TGA, DDS) through D3DXCreateTextureFromFileInMemoryEx on the
// recording device. The first byte picks the request (texture format, size, levels, colour
// key); the rest is the file. A file is taken as a texture within the size limits, or refused
// without a texture; nothing stays alive after the texture's release.
#include "tests/fuzz/FuzzTarget.h"

#include "d3d/standin/D3DX9StandIn.h"
#include "tests/fuzz/FuzzD3DDevice.h"

static int FuzzImageFile(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInput input(inData, inSize);
  const uint8_t request = input.Byte();
  static const D3DFORMAT kFormats[] = {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8,     D3DFMT_X8R8G8B8,
                                       D3DFMT_DXT1,    D3DFMT_DXT5,         D3DFMT_R32F,
                                       D3DFMT_G16R16F, D3DFMT_A16B16G16R16F};
  static const UINT kSizes[] = {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT, 0, 5};
  static const UINT kMips[] = {1, D3DX_DEFAULT, 0, 3};
  const D3DFORMAT format = kFormats[request & 7];
  const UINT size = kSizes[(request >> 3) & 3];
  const UINT mips = kMips[(request >> 5) & 3];
  const DWORD colorKey = (request & 0x80) ? 0xFF000000u : 0;

  ZTFuzzD3DDevice& device = ZTFuzzD3DDevice::Get();
  const size_t liveBefore = device.Recording()->GetLiveResourceCount();
  D3DXIMAGE_INFO info = {};
  info.Width = 12345;
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(&info);
  const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
      device.Device(), input.Here(), UINT(input.Left()), size, size, mips, 0, format, D3DPOOL_MANAGED,
      D3DX_DEFAULT, D3DX_DEFAULT, colorKey, &info, nullptr, &texture);
  if (FAILED(result))
  {
    ZT_FUZZ_CHECK(texture == nullptr && info.Width == 12345);
  }
  else
  {
    ZT_FUZZ_CHECK(texture != nullptr);
    ZT_FUZZ_CHECK(info.Width >= 1 && info.Width <= 8192 && info.Height >= 1 && info.Height <= 8192);
    IDirect3DSurface9* top = nullptr;
    ZT_FUZZ_CHECK(texture->GetSurfaceLevel(0, &top) == D3D_OK);
    D3DSURFACE_DESC desc = {};
    ZT_FUZZ_CHECK(top->GetDesc(&desc) == D3D_OK);
    top->Release();
    ZT_FUZZ_CHECK(desc.Width >= 1 && desc.Width <= 8192 && desc.Height >= 1 && desc.Height <= 8192);
    ZT_FUZZ_CHECK(format == D3DFMT_UNKNOWN || desc.Format == format);
    texture->Release();
  }
  ZT_FUZZ_CHECK(device.Recording()->GetLiveResourceCount() == liveBefore);
  device.EndInput();
  return 0;
}

ZT_FUZZ_TARGET(image, FuzzImageFile)
