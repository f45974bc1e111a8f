// Shader compilation, device shaders, vertex declarations, binding and shader constants. Failure
// reports carry the lines the shader source has always given them, so that a report reads the
// same whatever this file looks like.
#include "d3d/D3DShaders.h"

#include "d3d/D3D.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

#include <string>
#include <vector>

namespace
{
constexpr int32 kConstantDescLine = 162;
constexpr int32 kCreateVertexDeclarationLine = 239;
constexpr int32 kVertexConstantsLine = 351;
constexpr int32 kPixelConstantsLine = 359;
// Names are cut to this length before their ZUID is built, so two constants that differ only after
// character 128 would end up with the same identifier.
constexpr int32 kMaxConstantNameChars = 128;

// Plain pointers to the shaders last passed to the two setters; they hold no reference. They
// record the engine's request, not the device's state: a shader without platform data is current
// here while the device was given null.
ZUVertexShader* sCurrentVertexShader = nullptr;
ZUPixelShader* sCurrentPixelShader = nullptr;

// Each unit's low byte, as the platform's code page gives it.
std::string NarrowText(const ZChar* inText, int32 inLength)
{
  // A negative length gives an empty string; without the test it would convert to a huge size_t.
  // The result has exactly one char per unit, which is why ZRCompileShader can pass its unit count
  // as the byte count.
  std::string narrow(size_t(inLength > 0 ? inLength : 0), '\0');
  for (int32 i = 0; i < inLength; ++i)
    narrow[size_t(i)] = char(inText[i] & 0xFF);
  return narrow;
}

// Stops at a null pointer, at the terminator or after inMaxChars, whichever comes first, so a
// buffer without a terminator is not read past its size. The cast to uint8 prevents sign
// extension: byte 0xE9 becomes unit 0x00E9, not 0xFFE9.
ZUString WidenText(const char* inText, int32 inMaxChars)
{
  std::u16string wide;
  for (int32 i = 0; inText && inText[i] && i < inMaxChars; ++i)
    wide += char16_t(uint8(inText[i]));
  return ZUString(wide.c_str());
}

template <int32 Kind>
const char* ProfileOf()
{
  return Kind == ESK_Vertex ? "vs_3_0" : "ps_3_0";
}

// The two overloads let the shader-data template make one call for both kinds: the type of
// outShader picks the device method. Neither tests gD3DDevice; CreateDeviceShader does so first.
HRESULT CreateDeviceShaderOf(const void* inCode, UINT inSize, IDirect3DVertexShader9** outShader)
{
  return gD3DDevice->CreateVertexShader(inCode, inSize, outShader);
}
HRESULT CreateDeviceShaderOf(const void* inCode, UINT inSize, IDirect3DPixelShader9** outShader)
{
  return gD3DDevice->CreatePixelShader(inCode, inSize, outShader);
}

// Null for a missing shader or one without platform data, and binding that null leaves the stage
// without a shader. The cast relies on mPlatformData being the object ZRCreateVertexShaderData
// makes for this kind.
IDirect3DVertexShader9* DeviceShaderOf(ZUVertexShader* inShader)
{
  if (!inShader || !inShader->mPlatformData)
    return nullptr;
  return static_cast<ZUD3DShaderData<ESK_Vertex>*>(inShader->mPlatformData)->mDeviceShader;
}
IDirect3DPixelShader9* DeviceShaderOf(ZUPixelShader* inShader)
{
  if (!inShader || !inShader->mPlatformData)
    return nullptr;
  return static_cast<ZUD3DShaderData<ESK_Pixel>*>(inShader->mPlatformData)->mDeviceShader;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Shader data
// ---------------------------------------------------------------------------------------------

template <int32 Kind>
ZUD3DShaderData<Kind>::~ZUD3DShaderData()
{
  if (mDeviceShader)
    mDeviceShader->Release();
  mDeviceShader = nullptr;
}

template <int32 Kind>
void ZUD3DShaderData<Kind>::CreateDeviceShader()
{
  // Empty byte code is a normal case, left behind by a material-usage caching run; mDeviceShader
  // then keeps its value.
  if (!gD3DDevice || !mShader || mShader->mShaderByteCode.GetLength() == 0)
    return;
  CreateDeviceShaderOf(mShader->mShaderByteCode.GetBasePtr(), UINT(mShader->mShaderByteCode.GetLength()),
                       &mDeviceShader);
}

// The template members are defined in this source file, so both kinds are instantiated here for
// other files to link against.
template class ZUD3DShaderData<ESK_Vertex>;
template class ZUD3DShaderData<ESK_Pixel>;

// Makes only the holder, which the caller owns. The device shader comes later, from
// CreateDeviceShader, once the shader has byte code.
ZUPlatformShaderData<ESK_Vertex>* ZRCreateVertexShaderData()
{
  return new ZUD3DShaderData<ESK_Vertex>;
}

ZUPlatformShaderData<ESK_Pixel>* ZRCreatePixelShaderData()
{
  return new ZUD3DShaderData<ESK_Pixel>;
}

ZUPlatformVertexDeclaration::~ZUPlatformVertexDeclaration()
{
  if (mD3DVertexDeclaration)
    mD3DVertexDeclaration->Release();
  mD3DVertexDeclaration = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Compilation
// ---------------------------------------------------------------------------------------------

template <int32 Kind>
bool ZRCompileShader(ZUShader<Kind>* ioShader, const ZChar* inSourceOrPath, int32 inLength,
                     const ZUArray<ZCShaderDefine>* inDefines, bool inStopOnError)
{
  // The macros point into the strings of inDefines without copying them, so that array must stay
  // unchanged until the compile call returns.
  std::vector<D3DXMACRO> macros;
  if (inDefines)
    for (const ZCShaderDefine& define : *inDefines)
      macros.push_back({define.mName.GetBasePtr(), define.mValue.GetBasePtr()});
  // The compiler gets no macro count; this null pair ends the list and is needed even when there
  // are no defines.
  macros.push_back({nullptr, nullptr});

  // Material-usage caching only records what is used: the shader stays without byte code and
  // constants, so no device shader is ever made from it.
  if (gIsCachingMaterialUsage)
  {
    ioShader->mShaderByteCode.Clear();
    ioShader->mConstants.Clear();
    return true;
  }

  // A length of 0 marks the string as a path, so empty source text cannot be passed as source.
  const bool isFile = inLength == 0;
  // Declared outside the block because source points into it until the end of the function.
  ZUString joined;
  const ZChar* source = inSourceOrPath;
  int32 sourceLength = inLength;
  if (isFile)
  {
    ZUString fileText;
    fileText.LoadFromFile(inSourceOrPath);
    // Only files get the base defines in front; text passed directly is compiled as it stands. The
    // newline keeps the last define and the first line of the file from running together.
    joined = gBaseDefinesText + ZUString(u"\n") + fileText;
    source = joined.GetCString();
    sourceLength = joined.GetStringLength();
  }
  const std::string narrow = NarrowText(source, sourceLength);

  // Starting from null lets the failure branch release just the objects the compiler did hand
  // back.
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* table = nullptr;
  const HRESULT result = D3DXCompileShader(narrow.c_str(), UINT(sourceLength), macros.data(), nullptr, "main",
                                           ProfileOf<Kind>(), 0, &code, &errors, &table);
  // Nothing in the shader has been touched yet, so a failed compile leaves its earlier byte code
  // and constants in place.
  if (FAILED(result))
  {
    if (isFile)
      ZFPrintf(gTextWriter, u"File: %ls", inSourceOrPath);
    ZFPrintf(gTextWriter, u"Starts on next line...");
    // Logs the text that was really compiled, base defines included, so that line numbers in the
    // compiler's messages can be matched against it.
    const ZUString sourceText(source, sourceLength);
    if (gTextWriter)
      gTextWriter->WriteLine(sourceText.GetCString());
    // The message is copied out before its buffer is released, because both the log and the fatal
    // error below still need it.
    ZUString errorText;
    if (errors)
      errorText = WidenText(static_cast<const char*>(errors->GetBufferPointer()), int32(errors->GetBufferSize()));
    if (gTextWriter)
      gTextWriter->WriteLine(errorText.GetCString());
    if (errors)
      errors->Release();
    if (code)
      code->Release();
    if (table)
      table->Release();
    if (inStopOnError)
      ZFFatalError(u"Shader Compilation Error: %ls", errorText.GetCString());
    return false;
  }
  // A successful compile can also return a message buffer, for warnings; it is released unread.
  if (errors)
    errors->Release();

  ioShader->mShaderByteCode.Clear();
  ioShader->mShaderByteCode.AppendItems(static_cast<const uint8*>(code->GetBufferPointer()),
                                        int32(code->GetBufferSize()));
  code->Release();

  ioShader->mConstants.Clear();
  if (table)
  {
    D3DXCONSTANTTABLE_DESC tableDesc = {};
    table->GetDesc(&tableDesc);
    for (UINT i = 0; i < tableDesc.Constants; ++i)
    {
      D3DXHANDLE constant = table->GetConstant(nullptr, i);
      D3DXCONSTANT_DESC constantDescs[3];
      // Goes in as the capacity of constantDescs and comes back as the number of descriptions. The
      // loop below also tests against 3, so it stays inside the array whatever count returns.
      UINT arrayCount = 3;
      const HRESULT descResult = table->GetConstantDesc(constant, constantDescs, &arrayCount);
      if (FAILED(descResult))
      {
        ZRReportD3DFailure("ppConstantTable->GetConstantDesc( aConstant, constantDescs, &arrayCount )", descResult,
                           "D3DShaders", kConstantDescLine);
        // Only this constant is left out; the rest of the table is still read.
        continue;
      }
      for (UINT j = 0; j < arrayCount && j < 3; ++j)
      {
        const ZUString name = WidenText(constantDescs[j].Name, kMaxConstantNameChars);
        // Each description gets its own entry, so a constant with two of them appears twice under
        // one name. An entry with index 10 and count 4 covers registers 10 to 13.
        ioShader->mConstants.Append(ZUShaderConstant<Kind>(ZUID(name.GetCString(), 1),
                                                           int32(constantDescs[j].RegisterIndex),
                                                           int32(constantDescs[j].RegisterCount)));
      }
    }
    // Released only after the loop, since the description names point into memory the table owns.
    table->Release();
  }
  // Runs last, when the new byte code and constants are both in place; the failure and caching
  // returns above never get here.
  ioShader->BindNamedConstants();
  return true;
}

template bool ZRCompileShader<ESK_Vertex>(ZUShader<ESK_Vertex>*, const ZChar*, int32, const ZUArray<ZCShaderDefine>*,
                                          bool);
template bool ZRCompileShader<ESK_Pixel>(ZUShader<ESK_Pixel>*, const ZChar*, int32, const ZUArray<ZCShaderDefine>*,
                                         bool);

// ---------------------------------------------------------------------------------------------
// Vertex declarations
// ---------------------------------------------------------------------------------------------

void ZRGetD3DVertexElements(const ZUVertexDeclaration* inDeclaration, ZUArray<D3DVERTEXELEMENT9>& outElements)
{
  outElements.Reset();
  // Direct3D expects elements ordered by stream, so one pass per stream groups them and keeps
  // their order within it: streams 1, 0, 1 come out as 0, 1, 1. An element whose stream is not 0
  // to 3 is dropped.
  for (int32 stream = 0; stream < 4; ++stream)
    for (const ZCVertexElement& element : inDeclaration->mElements)
      if (element.mStream == stream)
        outElements.Append({WORD(element.mStream), WORD(element.mOffset), BYTE(element.mType), BYTE(element.mMethod),
                            BYTE(element.mUsage), BYTE(element.mUsageIndex)});
  // The device call takes no element count and reads up to this end marker, so even an empty
  // declaration needs it.
  outElements.Append(D3DVERTEXELEMENT9 D3DDECL_END());
}

ZUPlatformVertexDeclaration* ZRCreatePlatformVertexDeclaration(const ZUVertexDeclaration* inDeclaration)
{
  ZUPlatformVertexDeclaration* platform = new ZUPlatformVertexDeclaration;
  ZUArray<D3DVERTEXELEMENT9> vertexElements;
  ZRGetD3DVertexElements(inDeclaration, vertexElements);
  // The caller gets an object even without a device; it merely carries no device declaration.
  if (!gD3DDevice)
    return platform;
  const HRESULT result =
      gD3DDevice->CreateVertexDeclaration(vertexElements.GetBasePtr(), &platform->mD3DVertexDeclaration);
  if (FAILED(result))
    ZRReportD3DFailure("gD3DDevice->CreateVertexDeclaration( vertexElements.GetBasePtr(), &mD3DVertexDeclaration )",
                       result, "D3DShaders", kCreateVertexDeclarationLine);
  return platform;
}

// ---------------------------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------------------------

void ZRSetVertexDeclaration(const ZUVertexDeclaration* inDeclaration)
{
  // A missing declaration, or one without platform data, is passed on as null instead of leaving
  // the previous one bound.
  IDirect3DVertexDeclaration9* declaration =
      inDeclaration && inDeclaration->mPlatformData ? inDeclaration->mPlatformData->mD3DVertexDeclaration : nullptr;
  if (gD3DDevice)
    gD3DDevice->SetVertexDeclaration(declaration);
}

// The request is recorded before the device test, so ZRGetCurrentVertexShader answers even without
// a device. Repeated calls with the same shader are not filtered; each one reaches the device.
void ZRSetVertexShader(ZUVertexShader* inShader)
{
  sCurrentVertexShader = inShader;
  if (gD3DDevice)
    gD3DDevice->SetVertexShader(DeviceShaderOf(inShader));
}

void ZRSetPixelShader(ZUPixelShader* inShader)
{
  sCurrentPixelShader = inShader;
  if (gD3DDevice)
    gD3DDevice->SetPixelShader(DeviceShaderOf(inShader));
}

ZUVertexShader* ZRGetCurrentVertexShader()
{
  return sCurrentVertexShader;
}

ZUPixelShader* ZRGetCurrentPixelShader()
{
  return sCurrentPixelShader;
}

// Replaces all three bindings together; a null argument clears its own binding and does not keep
// the old one.
void ZRBindShaders(const ZUVertexDeclaration* inDeclaration, ZUVertexShader* inVertexShader,
                   ZUPixelShader* inPixelShader)
{
  ZRSetVertexDeclaration(inDeclaration);
  ZRSetVertexShader(inVertexShader);
  ZRSetPixelShader(inPixelShader);
}

// The index is used unchecked, so the caller must keep it within the pair's pixel shaders.
void ZRBindShaderPair(const ZCShaderPair& inPair, const ZUVertexDeclaration* inDeclaration,
                      int32 inPixelShaderIndex)
{
  ZRBindShaders(inDeclaration, inPair.mVertexShader, inPair.mPixelShaders[inPixelShaderIndex]);
}

// Stores the three pointers as given and makes no device object, so they must still be valid
// whenever ZRBindLinkedShader reads them. The caller owns the result.
ZUD3DLinkedShader* ZRCreateLinkedShader(ZUVertexDeclaration* inDeclaration, ZUVertexShader* inVertexShader,
                                        ZUPixelShader* inPixelShader)
{
  ZUD3DLinkedShader* linked = new ZUD3DLinkedShader;
  linked->mVertexDeclaration = inDeclaration;
  linked->mVertexShader = inVertexShader;
  linked->mPixelShader = inPixelShader;
  return linked;
}

void ZRBindLinkedShader(const ZUD3DLinkedShader* inLinked)
{
  ZRBindShaders(inLinked->mVertexDeclaration, inLinked->mVertexShader, inLinked->mPixelShader);
}

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

void ZRSetVertexShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors)
{
  // Unlike the binding functions, this needs an existing device. The count is in vectors of four
  // floats: 4 vectors from register 100 read 16 floats and fill registers 100 to 103.
  const HRESULT result = gD3DDevice->SetVertexShaderConstantF(static_cast<UINT>(inFirstRegister), inFloats,
                                                              static_cast<UINT>(inNumFloatVectors));
  if (FAILED(result))
    ZRReportD3DFailure("gD3DDevice->SetVertexShaderConstantF( inFirstRegister, inFloats, inNumFloatVectors )",
                       result, "D3DShaders", kVertexConstantsLine);
}

// Same units and same need for a device as the vertex version. Pixel constants have their own
// registers, so writing register 0 here leaves vertex register 0 alone.
void ZRSetPixelShaderConstants(int32 inFirstRegister, const float* inFloats, int32 inNumFloatVectors)
{
  const HRESULT result = gD3DDevice->SetPixelShaderConstantF(static_cast<UINT>(inFirstRegister), inFloats,
                                                             static_cast<UINT>(inNumFloatVectors));
  if (FAILED(result))
    ZRReportD3DFailure("gD3DDevice->SetPixelShaderConstantF( inFirstRegister, inFloats, inNumFloatVectors )",
                       result, "D3DShaders", kPixelConstantsLine);
}
