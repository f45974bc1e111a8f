// The stand-in's shader byte code reader on any bytes. A blob is taken whole or refused: what it
// takes keeps every limit of the layout and writes back to exactly the bytes read, and the
// recording device builds a shader of its stage from it and refuses it for the other stage.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>

#include "d3d/standin/ShaderByteCode.h"
#include "tests/fuzz/FuzzD3DDevice.h"

static int FuzzShaderByteCode(const uint8_t* inData, size_t inSize)
{
  D3DShaderByteCode code;
  code.mFloatRegisterCount = 12345;  // a refusal leaves the output alone
  if (!D3DReadShaderByteCode(inData, inSize, code))
  {
    ZT_FUZZ_CHECK(code.mFloatRegisterCount == 12345 && code.mGLSL.empty());
    return 0;
  }
  ZT_FUZZ_CHECK(code.mStage <= ED3DSS_Pixel && code.mFloatRegisterCount <= kShaderByteCodeMaxRegisters);
  ZT_FUZZ_CHECK(!code.mGLSL.empty() && code.mAttributes.size() <= kShaderByteCodeMaxAttributes &&
                code.mSamplers.size() <= kShaderByteCodeMaxSamplers);
  for (const D3DShaderSampler& sampler : code.mSamplers)
    ZT_FUZZ_CHECK(sampler.mRegister < kShaderByteCodeMaxSamplers && !sampler.mName.empty() &&
                  sampler.mName.size() <= kShaderByteCodeMaxName);
  const std::vector<uint8_t> written = D3DWriteShaderByteCode(code);
  ZT_FUZZ_CHECK(written.size() == inSize && std::memcmp(written.data(), inData, inSize) == 0);

  ZTFuzzD3DDevice& device = ZTFuzzD3DDevice::Get();
  const size_t liveBefore = device.Recording()->GetLiveResourceCount();
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  const HRESULT vertex = device.Device()->CreateVertexShader(inData, UINT(inSize), &vertexShader);
  const HRESULT pixel = device.Device()->CreatePixelShader(inData, UINT(inSize), &pixelShader);
  ZT_FUZZ_CHECK((vertex == D3D_OK) == (code.mStage == ED3DSS_Vertex));
  ZT_FUZZ_CHECK((pixel == D3D_OK) == (code.mStage == ED3DSS_Pixel));
  if (vertexShader)
    vertexShader->Release();
  if (pixelShader)
    pixelShader->Release();
  ZT_FUZZ_CHECK(device.Recording()->GetLiveResourceCount() == liveBefore);
  device.EndInput();
  return 0;
}

ZT_FUZZ_TARGET(shadercode, FuzzShaderByteCode)
