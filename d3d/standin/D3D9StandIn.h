// The Direct3D 9 shaped interface the rendering back end is written against.
//
// Direct3D 9 does not exist on these machines. This header declares our own small layer with
// the device calls the back end makes, the values it passes and the results it relies on;
// nothing more. Objects are reference counted (AddRef/Release, the last Release frees).
// Numeric values (formats, states, usages, result codes) are the ones the back end's tables
// and stored data use, so they must not change.
//
// Direct3DCreate9 hands out the back end picked by a process-wide setting (D3DSetBackEnd): the
// OpenGL device (GLDevice.h) by default, or the recording device (RecordingDevice.h).
#pragma once

#include <cstdint>

// Signed on purpose: failure codes have the top bit set and so are negative, which is what
// SUCCEEDED and FAILED test.
typedef int32_t HRESULT;
typedef uint32_t UINT;
// Exactly 32 bits, also where a plain long has 64, so flag masks and float bit patterns passed as
// a DWORD keep their size.
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef void* HWND;
typedef void* HANDLE;

// Direct3DCreate9 compares its argument with this value and returns null for another one.
#define D3D_SDK_VERSION    32u
#define D3DADAPTER_DEFAULT 0u

// Puts the code in the low 16 bits under a fixed prefix whose top bit is set, so the result is a
// failure. 2156 is 0x86C and gives 0x8876086C. The code must fit in 16 bits, or the OR would alter
// the prefix.
constexpr HRESULT MakeD3DResult(uint32_t inCode)
{
  return (HRESULT)(0x88760000u | inCode);
}

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT E_FAIL = (HRESULT)0x80004005u;
constexpr HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000Eu;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeD3DResult(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3DResult(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeD3DResult(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeD3DResult(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeD3DResult(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeD3DResult(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeD3DResult(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeD3DResult(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeD3DResult(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3DResult(2082);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeD3DResult(2086);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DResult(2087);
constexpr HRESULT D3DERR_NOTFOUND = MakeD3DResult(2150);
constexpr HRESULT D3DERR_MOREDATA = MakeD3DResult(2151);
// In Direct3D 9 a lost device cannot be reset yet, while D3DERR_DEVICENOTRESET says that Reset may
// now be called. Code that waits for the device must tell the two apart.
constexpr HRESULT D3DERR_DEVICELOST = MakeD3DResult(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DResult(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DResult(2154);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeD3DResult(2155);
constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DResult(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeD3DResult(2157);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DResult(380);

// Positive codes count as success too, so comparing a result with D3D_OK is a stricter test than
// this one.
constexpr bool SUCCEEDED(HRESULT inResult)
{
  return inResult >= 0;
}
constexpr bool FAILED(HRESULT inResult)
{
  return inResult < 0;
}

// The first character goes into the lowest byte, so the code reads in order in little-endian
// memory: DXT1 is 0x31545844. The casts to uint8_t keep a negative char from spreading its sign
// over the higher bytes.
constexpr uint32_t MakeFourCC(char inA, char inB, char inC, char inD)
{
  return (uint32_t)(uint8_t)inA | ((uint32_t)(uint8_t)inB << 8) | ((uint32_t)(uint8_t)inC << 16) |
         ((uint32_t)(uint8_t)inD << 24);
}

// The names list channels from the highest bits to the lowest, so memory order is the reverse:
// A8R8G8B8 starts with the blue byte, A16B16G16R16F with red. D3DWritePixel and D3DReadPixel
// depend on this.
enum D3DFORMAT : uint32_t
{
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_G16R16 = 34,
  D3DFMT_D32 = 71,
  D3DFMT_D24S8 = 75,
  // The two index formats describe index buffers and not pixels; D3DGetLevelLayout returns false
  // for them.
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  D3DFMT_G16R16F = 112,
  D3DFMT_A16B16G16R16F = 113,
  D3DFMT_R32F = 114,
  D3DFMT_A32B32G32R32F = 116,
  D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
  D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

// In Direct3D 9, resources in the default pool must be released before Reset and made again after
// it, while managed and system memory ones survive.
enum D3DPOOL : uint32_t
{
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2
};

enum D3DRESOURCETYPE : uint32_t
{
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Each value equals its sample count, apart from 0 for no multisampling.
enum D3DMULTISAMPLE_TYPE : uint32_t
{
  D3DMULTISAMPLE_NONE = 0,
  D3DMULTISAMPLE_2_SAMPLES = 2,
  D3DMULTISAMPLE_4_SAMPLES = 4,
  D3DMULTISAMPLE_8_SAMPLES = 8,
  D3DMULTISAMPLE_16_SAMPLES = 16,
};

enum D3DDEVTYPE : uint32_t
{
  D3DDEVTYPE_HAL = 1
};
enum D3DSWAPEFFECT : uint32_t
{
  D3DSWAPEFFECT_DISCARD = 1
};
enum D3DBACKBUFFER_TYPE : uint32_t
{
  D3DBACKBUFFER_TYPE_MONO = 0
};
// Faces come in pairs per axis, positive before negative: face / 2 is the axis and face & 1 the
// sign, so face 3 is axis 1, negative Y.
enum D3DCUBEMAP_FACES : uint32_t
{
  D3DCUBEMAP_FACE_POSITIVE_X = 0,
  D3DCUBEMAP_FACE_NEGATIVE_X = 1,
  D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
  D3DCUBEMAP_FACE_POSITIVE_Z = 4,
  D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Usages, lock flags, creation flags.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
// The flag groups share numbers: 0x2 is also D3DCLEAR_ZBUFFER, and 0x1 is both a usage and a clear
// flag. They are plain DWORDs, so the compiler does not notice a flag from the wrong group.
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x400;
constexpr DWORD D3DLOCK_READONLY = 0x10;
// With this flag the caller promises to leave alone data that earlier draws may still read;
// D3DLOCK_DISCARD instead gives up the old contents of the buffer. Both exist to avoid waiting for
// the device.
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;
// For SetStreamSourceFreq: the top two bits hold the kind and the lower bits a count. Indexed data
// combined with 100 asks for 100 instances, and instance data combined with 1 moves to the next
// element after each instance. The unsigned literal matters for 2u << 30, which would not fit in
// an int.
constexpr DWORD D3DSTREAMSOURCE_INDEXEDDATA = 1u << 30;
constexpr DWORD D3DSTREAMSOURCE_INSTANCEDATA = 2u << 30;
// Stage numbers for SetTexture and SetSamplerState outside the pixel shader's range. Vertex
// texture samplers run from 257 to 260, so a table indexed by stage needs these mapped first.
constexpr DWORD D3DDMAPSAMPLER = 256;
constexpr DWORD D3DVERTEXTEXTURESAMPLER0 = 257;
constexpr DWORD D3DVERTEXTEXTURESAMPLER3 = 260;

enum D3DRENDERSTATETYPE : uint32_t
{
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  // The value is a mask with 1 for red, 2 for green, 4 for blue and 8 for alpha; 15 writes the
  // full colour.
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_SCISSORTESTENABLE = 174,
  // This state and D3DRS_DEPTHBIAS are floats passed as the bits of a DWORD: 1.0 goes in as
  // 0x3F800000. A numeric cast would pass 1, which is a tiny float close to zero.
  D3DRS_SLOPESCALEDEPTHBIAS = 175,
  D3DRS_DEPTHBIAS = 195,
};

enum D3DSAMPLERSTATETYPE : uint32_t
{
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_BORDERCOLOR = 4,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  // A float passed by its bits, as with the depth bias states.
  D3DSAMP_MIPMAPLODBIAS = 8,
  // The index of the most detailed level that may be used, not the last one of the chain: 0 allows
  // the full chain and 2 skips the two largest levels.
  D3DSAMP_MAXMIPLEVEL = 9,
  D3DSAMP_MAXANISOTROPY = 10,
};

// Draw calls count primitives, not vertices. Ten triangles take 30 vertices as a list but 12 as a
// strip or fan; ten lines take 20 as a list and 11 as a strip.
enum D3DPRIMITIVETYPE : uint32_t
{
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DZBUFFERTYPE : uint32_t
{
  D3DZB_FALSE = 0,
  D3DZB_TRUE = 1,
  D3DZB_USEW = 2
};
// Numbering starts at 1, so a zeroed state is no valid function. The incoming value stands on the
// left: LESS passes when the new depth is below the stored one. For stencil, the reference stands
// on the left.
enum D3DCMPFUNC : uint32_t
{
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};
enum D3DBLEND : uint32_t
{
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  D3DBLEND_SRCALPHASAT = 11,
};
enum D3DSTENCILOP : uint32_t
{
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  // The SAT operations stop at the ends of the stencil range, while D3DSTENCILOP_INCR and
  // D3DSTENCILOP_DECR wrap around: in 8 bits, 255 stays 255 with INCRSAT and becomes 0 with INCR.
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,
  D3DSTENCILOP_DECR = 8,
};
// The value names the winding that is thrown away, not the one that is drawn.
enum D3DCULL : uint32_t
{
  D3DCULL_NONE = 1,
  D3DCULL_CW = 2,
  D3DCULL_CCW = 3
};
enum D3DFILLMODE : uint32_t
{
  D3DFILL_POINT = 1,
  D3DFILL_WIREFRAME = 2,
  D3DFILL_SOLID = 3
};
enum D3DTEXTUREADDRESS : uint32_t
{
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3
};
enum D3DTEXTUREFILTERTYPE : uint32_t
{
  // As the mip filter, this turns mipmapping off, so sampling stays on one level.
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
};

// Vertex declarations: the engine's element types and usages are these numbers.
enum D3DDECLTYPE : uint8_t
{
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  // Four bytes stored blue first, as in A8R8G8B8; the shader receives them as red, green, blue,
  // alpha from 0 to 1.
  D3DDECLTYPE_D3DCOLOR = 4,
  // Arrives in the shader as whole numbers from 0 to 255, which suits bone indices. The types
  // ending in N are scaled instead, so a byte of 255 in UBYTE4N arrives as 1.0.
  D3DDECLTYPE_UBYTE4 = 5,
  D3DDECLTYPE_SHORT2 = 6,
  D3DDECLTYPE_SHORT4 = 7,
  D3DDECLTYPE_UBYTE4N = 8,
  D3DDECLTYPE_SHORT2N = 9,
  D3DDECLTYPE_SHORT4N = 10,
  D3DDECLTYPE_USHORT2N = 11,
  D3DDECLTYPE_USHORT4N = 12,
  D3DDECLTYPE_UDEC3 = 13,
  D3DDECLTYPE_DEC3N = 14,
  D3DDECLTYPE_FLOAT16_2 = 15,
  D3DDECLTYPE_FLOAT16_4 = 16,
  D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLUSAGE : uint8_t
{
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_BLENDWEIGHT = 1,
  D3DDECLUSAGE_BLENDINDICES = 2,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_PSIZE = 4,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_TANGENT = 6,
  D3DDECLUSAGE_BINORMAL = 7,
  D3DDECLUSAGE_TESSFACTOR = 8,
  D3DDECLUSAGE_POSITIONT = 9,
  D3DDECLUSAGE_COLOR = 10,
  D3DDECLUSAGE_FOG = 11,
  D3DDECLUSAGE_DEPTH = 12,
  D3DDECLUSAGE_SAMPLE = 13,
};
constexpr BYTE D3DDECLMETHOD_DEFAULT = 0;

// Eight bytes without padding. A declaration is an array of these without a count, so a reader
// goes on until the end marker. A float3 position at offset 0 is followed by a float2 texture
// coordinate at offset 12.
struct D3DVERTEXELEMENT9
{
  WORD Stream;  // 0xFF ends the list
  WORD Offset;
  BYTE Type;
  BYTE Method;
  BYTE Usage;
  // Tells apart elements of the same usage, such as two sets of texture coordinates with indices 0
  // and 1.
  BYTE UsageIndex;
};
// Must be the last entry in the array; without it, a reader walks past the end. It expands to a
// braced initialiser, so it works only inside one.
#define D3DDECL_END()                    \
  {                                      \
    0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0 \
  }

// Right and bottom lie just outside the area, so width is right - left: 0, 0, 64, 32 covers 64x32
// pixels.
struct RECT
{
  int32_t left, top, right, bottom;
};

struct D3DVIEWPORT9
{
  DWORD X, Y, Width, Height;
  float MinZ, MaxZ;
};

struct D3DLOCKED_RECT
{
  // Bytes from one row to the next, which may exceed the packed row size from D3DGetLevelLayout,
  // so copies go row by row. For DXT formats a row is a row of blocks, covering four lines of
  // pixels.
  int32_t Pitch;
  // Valid only between LockRect and UnlockRect.
  void* pBits;
};

struct D3DSURFACE_DESC
{
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  UINT Width;
  UINT Height;
};

// CreateDevice and Reset take this through a non-const pointer, so a caller should read the fields
// back rather than assume that its own values still stand.
struct D3DPRESENT_PARAMETERS
{
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

// The capabilities the engine reads.
struct D3DCAPS9
{
  DWORD MaxAnisotropy;
  DWORD NumSimultaneousRTs;
  // The largest surface, back buffer included, the device makes.
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
};

// Declared early because resources name the device in GetDevice, while the device in turn names
// the resources.
class IDirect3DDevice9;

class IUnknownStandIn
{
public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  // Protected, so code outside cannot delete through this interface and has to give up objects
  // with Release.
  virtual ~IUnknownStandIn() = default;
};

class IDirect3DResource9 : public IUnknownStandIn
{
public:
  virtual D3DRESOURCETYPE GetType() = 0;
  // Hands out a counted reference under the COM rule, as the other getters with an outgoing
  // interface pointer do; a caller that does not release it keeps the object alive.
  virtual HRESULT GetDevice(IDirect3DDevice9** outDevice) = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9
{
public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* outDesc) = 0;
  // A null rectangle locks the whole surface. A successful lock must be paired with UnlockRect
  // before the surface is used in drawing or copies.
  virtual HRESULT LockRect(D3DLOCKED_RECT* outLocked, const RECT* inRect, DWORD inFlags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

// The shared base of 2D and cube textures, which lets SetTexture take either kind. Surfaces are
// reached only through the derived types, because a cube also needs a face.
class IDirect3DBaseTexture9 : public IDirect3DResource9
{
public:
  virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9
{
public:
  virtual HRESULT GetSurfaceLevel(UINT inLevel, IDirect3DSurface9** outSurface) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9
{
public:
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES inFace, UINT inLevel,
                                    IDirect3DSurface9** outSurface) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9
{
public:
  // Offset and size are in bytes, and in Direct3D 9 a size of 0 locks the whole buffer.
  virtual HRESULT Lock(UINT inOffset, UINT inSize, void** outData, DWORD inFlags) = 0;
  virtual HRESULT Unlock() = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9
{
public:
  virtual HRESULT Lock(UINT inOffset, UINT inSize, void** outData, DWORD inFlags) = 0;
  virtual HRESULT Unlock() = 0;
};

// This type and the two shader types add no methods. They are separate so that the compiler
// rejects, for example, a vertex shader handed to SetPixelShader.
class IDirect3DVertexDeclaration9 : public IUnknownStandIn
{
};
class IDirect3DVertexShader9 : public IUnknownStandIn
{
};
class IDirect3DPixelShader9 : public IUnknownStandIn
{
};

class IDirect3DDevice9 : public IUnknownStandIn
{
public:
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* outCaps) = 0;
  // The caller first lets go of its default pool resources, including extra references to the back
  // buffer and depth surface, since Direct3D 9 refuses a reset while they are held.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* ioParameters) = 0;
  virtual HRESULT Present(const RECT* inSourceRect, const RECT* inDestRect, HWND inDestWindow,
                          const void* inDirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT inSwapChain, UINT inIndex, D3DBACKBUFFER_TYPE inType,
                                IDirect3DSurface9** outSurface) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;

  // A level count of 0 asks for the full chain, whose length D3DGetFullMipCount gives.
  virtual HRESULT CreateTexture(UINT inWidth, UINT inHeight, UINT inLevels, DWORD inUsage, D3DFORMAT inFormat,
                                D3DPOOL inPool, IDirect3DTexture9** outTexture, HANDLE* inShared) = 0;
  virtual HRESULT CreateCubeTexture(UINT inEdgeLength, UINT inLevels, DWORD inUsage, D3DFORMAT inFormat,
                                    D3DPOOL inPool, IDirect3DCubeTexture9** outTexture, HANDLE* inShared) = 0;
  virtual HRESULT CreateVertexBuffer(UINT inLength, DWORD inUsage, DWORD inFVF, D3DPOOL inPool,
                                     IDirect3DVertexBuffer9** outBuffer, HANDLE* inShared) = 0;
  virtual HRESULT CreateIndexBuffer(UINT inLength, DWORD inUsage, D3DFORMAT inFormat, D3DPOOL inPool,
                                    IDirect3DIndexBuffer9** outBuffer, HANDLE* inShared) = 0;
  virtual HRESULT CreateRenderTarget(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                     D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality, BOOL inLockable,
                                     IDirect3DSurface9** outSurface, HANDLE* inShared) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT inWidth, UINT inHeight, D3DFORMAT inFormat,
                                            D3DMULTISAMPLE_TYPE inMultiSample, DWORD inQuality,
                                            BOOL inDiscard, IDirect3DSurface9** outSurface,
                                            HANDLE* inShared) = 0;
  // Besides scaling, this is how a multisampled surface is resolved into a plain one, which a
  // texture can then be sampled from. Null rectangles stand for the whole surface.
  virtual HRESULT StretchRect(IDirect3DSurface9* inSource, const RECT* inSourceRect,
                              IDirect3DSurface9* inDest, const RECT* inDestRect,
                              D3DTEXTUREFILTERTYPE inFilter) = 0;
  // The destination has to be a system memory surface of the same size and format as the render
  // target; it can then be locked for reading.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* inRenderTarget, IDirect3DSurface9* inDest) = 0;

  // In Direct3D 9, binding index 0 also sets the viewport to the full target, so a smaller
  // viewport has to be set after this call. Null unbinds the higher indices.
  virtual HRESULT SetRenderTarget(DWORD inIndex, IDirect3DSurface9* inSurface) = 0;
  virtual HRESULT GetRenderTarget(DWORD inIndex, IDirect3DSurface9** outSurface) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* inSurface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** outSurface) = 0;
  // A rectangle count of 0 with null clears the whole viewport. The colour is packed as A8R8G8B8,
  // so 0xFF0000FF is opaque blue.
  virtual HRESULT Clear(DWORD inRectCount, const RECT* inRects, DWORD inFlags, DWORD inColor, float inZ,
                        DWORD inStencil) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9* inViewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* outViewport) = 0;
  virtual HRESULT SetScissorRect(const RECT* inRect) = 0;

  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE inState, DWORD inValue) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE inState, DWORD* outValue) = 0;
  virtual HRESULT SetTexture(DWORD inStage, IDirect3DBaseTexture9* inTexture) = 0;
  virtual HRESULT SetSamplerState(DWORD inStage, D3DSAMPLERSTATETYPE inType, DWORD inValue) = 0;

  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* inElements,
                                          IDirect3DVertexDeclaration9** outDeclaration) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* inDeclaration) = 0;
  // Shaders take the stand-in's byte code (ShaderByteCode.h) with its size: it is self-contained.
  virtual HRESULT CreateVertexShader(const void* inByteCode, UINT inSize,
                                     IDirect3DVertexShader9** outShader) = 0;
  virtual HRESULT CreatePixelShader(const void* inByteCode, UINT inSize,
                                    IDirect3DPixelShader9** outShader) = 0;
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* inShader) = 0;
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* inShader) = 0;
  // Counts registers of four floats, so a 4x4 matrix is a count of 4 and 16 floats of data.
  virtual HRESULT SetVertexShaderConstantF(UINT inStartRegister, const float* inData,
                                           UINT inVector4fCount) = 0;
  virtual HRESULT SetPixelShaderConstantF(UINT inStartRegister, const float* inData,
                                          UINT inVector4fCount) = 0;

  virtual HRESULT SetStreamSource(UINT inStream, IDirect3DVertexBuffer9* inBuffer, UINT inOffset,
                                  UINT inStride) = 0;
  virtual HRESULT SetStreamSourceFreq(UINT inStream, UINT inSetting) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* inBuffer) = 0;
  // The UP calls read vertices straight from the caller's memory instead of a bound buffer. In
  // Direct3D 9 they leave stream 0 unset, so SetStreamSource is needed again before the next
  // buffered draw.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inPrimitiveCount, const void* inVertices,
                                  UINT inStride) = 0;
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE inType, UINT inMinVertexIndex, UINT inVertexCount,
                                         UINT inPrimitiveCount, const void* inIndices,
                                         D3DFORMAT inIndexFormat, const void* inVertices, UINT inStride) = 0;
  // The base is added to each index after it is read: index 5 with base 100 fetches vertex 105.
  // The minimum index and vertex count describe the range before that addition, and the start
  // index counts indices, not bytes.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE inType, int32_t inBaseVertexIndex,
                                       UINT inMinVertexIndex, UINT inVertexCount, UINT inStartIndex,
                                       UINT inPrimitiveCount) = 0;
};

class IDirect3D9 : public IUnknownStandIn
{
public:
  virtual HRESULT CheckDeviceFormat(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inAdapterFormat,
                                    DWORD inUsage, D3DRESOURCETYPE inType, D3DFORMAT inCheckFormat) = 0;
  // On success the quality levels are a count, so valid quality values run from 0 to one less than
  // it.
  virtual HRESULT CheckDeviceMultiSampleType(UINT inAdapter, D3DDEVTYPE inDeviceType, D3DFORMAT inFormat,
                                             BOOL inWindowed, D3DMULTISAMPLE_TYPE inType,
                                             DWORD* outQualityLevels) = 0;
  virtual HRESULT CreateDevice(UINT inAdapter, D3DDEVTYPE inDeviceType, HWND inFocusWindow, DWORD inFlags,
                               D3DPRESENT_PARAMETERS* ioParameters, IDirect3DDevice9** outDevice) = 0;
};

// Which device Direct3DCreate9 hands out. Process-wide; tests pick the one they need.
enum ED3DBackEnd
{
  // Direct3DCreate9 handles these two values and returns null for another, so a new back end needs
  // a case there as well.
  ED3DBE_Recording = 0,
  ED3DBE_GL = 1,
};
void D3DSetBackEnd(ED3DBackEnd inBackEnd);
ED3DBackEnd D3DGetBackEnd();

// The largest width or height of a back buffer, texture or surface that either device takes.
constexpr uint32_t kStandInMaxDimension = 8192;

// A new Direct3D object of the current back end; null for another SDK version.
IDirect3D9* Direct3DCreate9(UINT inSDKVersion);

// Bytes per packed row and row count of one level of a format (4x4 blocks for DXT formats);
// false for a format the stand-in does not know. 64-bit so that no size can wrap.
bool D3DGetLevelLayout(D3DFORMAT inFormat, uint32_t inWidth, uint32_t inHeight, uint64_t* outRowBytes,
                       uint32_t* outRowCount);
// Number of levels of a full chain down to 1x1.
uint32_t D3DGetFullMipCount(uint32_t inWidth, uint32_t inHeight);
