// The Direct3D side of the shader classes: HLSL compiled into byte code and a constant list,
// device shaders made from byte code, device vertex declarations, binding for drawing and
// shader constants.
#pragma once

#include "d3d/standin/D3D9StandIn.h"
#include "engine/render/Shaders.h"
#include "foundation/core/ZarnithTypes.h"

class ZUVertexDeclaration;

template <int32 Kind>
struct ZTD3DDeviceShader;
template <>
struct ZTD3DDeviceShader<ESK_Vertex>
{
  typedef IDirect3DVertexShader9 Type;
};
template <>
struct ZTD3DDeviceShader<ESK_Pixel>
{
  typedef IDirect3DPixelShader9 Type;
};

// The platform side of one shader.
template <int32 Kind>
class ZUPlatformShaderData
{
public:
  ZUPlatformShaderData() = default;
  ZUPlatformShaderData(const ZUPlatformShaderData&) = delete;
  ZUPlatformShaderData& operator=(const ZUPlatformShaderData&) = delete;
  virtual ~ZUPlatformShaderData() = default;
  virtual void CreateDeviceShader() = 0;
  virtual void OnDeviceChanged() {}
};

template <int32 Kind>
class ZUD3DShaderData : public ZUPlatformShaderData<Kind>
{
public:
  ~ZUD3DShaderData() override;
  // From the owner's byte code, unchecked. Nothing without a device; a shader without byte code
  // (a compile skipped while caching material usage) keeps a null device shader.
  void CreateDeviceShader() override;

  ZUShader<Kind>* mShader = nullptr;
  typename ZTD3DDeviceShader<Kind>::Type* mDeviceShader = nullptr;
};

class ZUPlatformLinkedShader
{
public:
  virtual ~ZUPlatformLinkedShader() = default;
  // The linked binary the shader table keeps; Direct3D has none.
  virtual void WriteLinkedBinary(ZUArray<uint8>& /*outBinary*/, int32& /*outFormat*/) {}
};

class ZUD3DLinkedShader : public ZUPlatformLinkedShader
{
public:
  ZUVertexDeclaration* mVertexDeclaration = nullptr;
  ZUVertexShader* mVertexShader = nullptr;
  ZUPixelShader* mPixelShader = nullptr;
};

// The device declaration that declarations with equal elements share.
class ZUPlatformVertexDeclaration
{
public:
  ZUPlatformVertexDeclaration() = default;
  ZUPlatformVertexDeclaration(const ZUPlatformVertexDeclaration&) = delete;
  ZUPlatformVertexDeclaration& operator=(const ZUPlatformVertexDeclaration&) = delete;
  ~ZUPlatformVertexDeclaration();

  IDirect3DVertexDeclaration9* mD3DVertexDeclaration = nullptr;
};

ZUPlatformShaderData<ESK_Vertex>* ZRCreateVertexShaderData();
ZUPlatformShaderData<ESK_Pixel>* ZRCreatePixelShaderData();

// Compiles into the shader's byte code and constants, then binds its named constants. A length
// of 0 makes inSourceOrPath a file path ("BaseDefines.hlsl"'s text and a line break go in front);
// otherwise it is source text of that many characters. inDefines may be null. A compile error
// logs the source and the messages and stops the program, or answers false when inStopOnError
// is false.
template <int32 Kind>
bool ZRCompileShader(ZUShader<Kind>* ioShader, const ZChar* inSourceOrPath, int32 inLength,
                     const ZUArray<ZCShaderDefine>* inDefines, bool inStopOnError = true);

// The device elements of a declaration: stream by stream (0 first), each stream's elements in
// the order they were added, then the end marker.
void ZRGetD3DVertexElements(const ZUVertexDeclaration* inDeclaration, ZUArray<D3DVERTEXELEMENT9>& outElements);
// The device declaration of a declaration's elements.
ZUPlatformVertexDeclaration* ZRCreatePlatformVertexDeclaration(const ZUVertexDeclaration* inDeclaration);

void ZRSetVertexDeclaration(const ZUVertexDeclaration* inDeclaration);
// Remember the shader as current (null included) and bind its device shader.
void ZRSetVertexShader(ZUVertexShader* inShader);
void ZRSetPixelShader(ZUPixelShader* inShader);
ZUVertexShader* ZRGetCurrentVertexShader();
ZUPixelShader* ZRGetCurrentPixelShader();
// Declaration, vertex shader, pixel shader, in that order.
void ZRBindShaders(const ZUVertexDeclaration* inDeclaration, ZUVertexShader* inVertexShader,
                   ZUPixelShader* inPixelShader);
void ZRBindShaderPair(const ZCShaderPair& inPair, const ZUVertexDeclaration* inDeclaration,
                      int32 inPixelShaderIndex);
ZUD3DLinkedShader* ZRCreateLinkedShader(ZUVertexDeclaration* inDeclaration, ZUVertexShader* inVertexShader,
                                        ZUPixelShader* inPixelShader);
void ZRBindLinkedShader(const ZUD3DLinkedShader* inLinked);

// Sets inNumFloatVectors float4 registers from inFirstRegister; a device failure stops the
// program through the failure report.
void ZRSetVertexShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors);
void ZRSetPixelShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors);
