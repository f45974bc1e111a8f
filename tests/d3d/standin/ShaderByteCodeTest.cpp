// Shader byte code is outside data (it is stored in the shader table): it round-trips, and
// every damaged or foreign blob is refused by the reader and by the device.
#include "d3d/standin/HLSLCompiler.h"
#include "d3d/standin/RecordingDevice.h"
#include "d3d/standin/ShaderByteCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Tests the shader container at two levels: one test writes and reads a hand-built record
// directly, the other compiles HLSL and offers the bytes to a recording device. CompileBytes
// copies the compiler's buffer into a vector and releases the buffer, so the tests work on plain
// bytes; a failed compile is a non-fatal failure that yields an empty vector, which the caller
// asserts against before use. In the device test the back end is chosen before Direct3DCreate9,
// and the shaders are released before the device, the device before the d3d object.
std::vector<uint8_t> CompileBytes(const char* inSource, const char* inProfile)
{
  ID3DXBuffer* code = nullptr;
  HRESULT result = D3DXCompileShader(inSource, (UINT)std::string(inSource).size(), nullptr, nullptr, "main",
                                     inProfile, 0, &code, nullptr, nullptr);
  EXPECT_EQ(result, D3D_OK);
  // EXPECT_EQ does not return, so a compile that gave no buffer has to be stopped here before it
  // is dereferenced.
  if (!code)
    return {};
  const uint8_t* bytes = (const uint8_t*)code->GetBufferPointer();
  // The pointer belongs to the buffer, so the bytes are copied out before Release.
  std::vector<uint8_t> out(bytes, bytes + code->GetBufferSize());
  code->Release();
  return out;
}

TEST(ShaderByteCode, RoundTripsFieldByField)
{
  D3DShaderByteCode code;
  code.mStage = ED3DSS_Vertex;
  code.mFloatRegisterCount = 104;
  code.mGLSL = "#version 330\nvoid main() {}\n";
  code.mAttributes = {{0, 0, 0}, {5, 3, 1}};
  code.mSamplers = {{0, ED3DSK_2D, "vs_s0"}};
  std::vector<uint8_t> bytes = D3DWriteShaderByteCode(code);
  D3DShaderByteCode back;
  ASSERT_TRUE(D3DReadShaderByteCode(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.mStage, code.mStage);
  EXPECT_EQ(back.mFloatRegisterCount, 104u);
  EXPECT_EQ(back.mGLSL, code.mGLSL);
  ASSERT_EQ(back.mAttributes.size(), 2u);
  EXPECT_EQ(back.mAttributes[1].mUsageIndex, 3u);
  ASSERT_EQ(back.mSamplers.size(), 1u);
  EXPECT_EQ(back.mSamplers[0].mName, "vs_s0");
  // Writing the read record again also covers what is not compared by name above, such as the
  // sampler's register.
  EXPECT_EQ(D3DWriteShaderByteCode(back), bytes);

  // Counts and indices beyond their bounds are refused even when the bytes are all there.
  D3DShaderByteCode bad = code;
  // Counting from 0, register 16 would be a seventeenth sampler.
  bad.mSamplers[0].mRegister = 16;
  std::vector<uint8_t> badBytes = D3DWriteShaderByteCode(bad);
  EXPECT_FALSE(D3DReadShaderByteCode(badBytes.data(), badBytes.size(), back));
  // Starts again from the good record, so that the sampler above cannot be what causes the
  // refusal.
  bad = code;
  bad.mAttributes.assign(17, {});
  badBytes = D3DWriteShaderByteCode(bad);
  EXPECT_FALSE(D3DReadShaderByteCode(badBytes.data(), badBytes.size(), back));
  std::vector<uint8_t> longer = bytes;
  // One spare byte is enough for a refusal: the size must match the contents exactly.
  longer.push_back(0);
  EXPECT_FALSE(D3DReadShaderByteCode(longer.data(), longer.size(), back));
}

TEST(ShaderByteCode, DeviceRefusesTruncatedAndForeignBlobs)
{
  std::vector<uint8_t> vertex = CompileBytes(
      "float4 main(float4 p : POSITION, float2 t : TEXCOORD3) : POSITION { return p + t.xyxy; }", "vs_3_0");
  std::vector<uint8_t> pixel = CompileBytes(
      "sampler2D s : register(s2); float4 main(float2 t : TEXCOORD0) : COLOR { return tex2D(s, t); }",
      "ps_3_0");
  ASSERT_FALSE(vertex.empty());
  ASSERT_FALSE(pixel.empty());

  D3DSetBackEnd(ED3DBE_Recording);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 8;
  parameters.BackBufferHeight = 8;
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3D_OK);

  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  // Tries each proper prefix, from 0 bytes to one short of the whole; the whole blob must succeed
  // further down. The streamed size tells which cut was accepted.
  for (size_t size = 0; size < vertex.size(); ++size)
    ASSERT_EQ(device->CreateVertexShader(vertex.data(), (UINT)size, &vertexShader), D3DERR_INVALIDCALL)
        << size;
  for (size_t size = 0; size < pixel.size(); ++size)
    ASSERT_EQ(device->CreatePixelShader(pixel.data(), (UINT)size, &pixelShader), D3DERR_INVALIDCALL) << size;
  // These blobs are complete but belong to the other stage.
  EXPECT_EQ(device->CreateVertexShader(pixel.data(), (UINT)pixel.size(), &vertexShader), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreatePixelShader(vertex.data(), (UINT)vertex.size(), &pixelShader), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateVertexShader(nullptr, 16, &vertexShader), D3DERR_INVALIDCALL);

  ASSERT_EQ(device->CreateVertexShader(vertex.data(), (UINT)vertex.size(), &vertexShader), D3D_OK);
  ASSERT_EQ(device->CreatePixelShader(pixel.data(), (UINT)pixel.size(), &pixelShader), D3D_OK);
  D3DShaderByteCode code;
  ASSERT_TRUE(D3DReadShaderByteCode(vertex.data(), vertex.size(), code));
  ASSERT_EQ(code.mAttributes.size(), 2u);
  // 5 is D3DDECLUSAGE_TEXCOORD; with index 3 it is the TEXCOORD3 input of the source.
  EXPECT_EQ(code.mAttributes[1].mUsage, 5u);
  EXPECT_EQ(code.mAttributes[1].mUsageIndex, 3u);
  vertexShader->Release();
  pixelShader->Release();
  // Release returns the references left, so 0 shows that the shaders kept none on the device.
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
}
}  // namespace
