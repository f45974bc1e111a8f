// The D3DX 9 shaped utility calls the back end makes: shader compilation with its constant
// table, texture loading from files and memory, texture and surface saving, surface copies.
//
// Written once over the device interface of D3D9StandIn.h (create, lock, copy), so it works
// with every device. Files go through the compat file layer (engine paths: '\' separators,
// letter case ignored where the exact name is missing).
#pragma once

#include "d3d/standin/D3D9StandIn.h"

constexpr HRESULT D3DXERR_INVALIDDATA = (HRESULT)0x88760B59u;

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_BOX = 5;

enum D3DXIMAGE_FILEFORMAT : uint32_t
{
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO
{
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY
{
  BYTE peRed, peGreen, peBlue, peFlags;
};

class ID3DXBuffer
{
public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

protected:
  virtual ~ID3DXBuffer() = default;
};

// ---------------------------------------------------------------------------------------------
// Shader compilation

struct D3DXMACRO
{
  const char* Name;
  const char* Definition;
};

typedef const char* D3DXHANDLE;

enum D3DXREGISTER_SET : uint32_t
{
  D3DXRS_BOOL = 0,
  D3DXRS_INT4 = 1,
  D3DXRS_FLOAT4 = 2,
  D3DXRS_SAMPLER = 3,
};

enum D3DXPARAMETER_CLASS : uint32_t
{
  D3DXPC_SCALAR = 0,
  D3DXPC_VECTOR = 1,
  D3DXPC_MATRIX_ROWS = 2,
  D3DXPC_MATRIX_COLUMNS = 3,
  D3DXPC_OBJECT = 4,
  D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE : uint32_t
{
  D3DXPT_FLOAT = 3,
  D3DXPT_SAMPLER2D = 12,
  D3DXPT_SAMPLER3D = 13,
  D3DXPT_SAMPLERCUBE = 14,
};

struct D3DXCONSTANTTABLE_DESC
{
  const char* Creator;
  DWORD Version;
  UINT Constants;
};

struct D3DXCONSTANT_DESC
{
  const char* Name;
  D3DXREGISTER_SET RegisterSet;
  UINT RegisterIndex;
  UINT RegisterCount;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;
  UINT StructMembers;
  UINT Bytes;
  const void* DefaultValue;
};

class ID3DXConstantTable
{
public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* outDesc) = 0;
  // Top-level constants only (inParent null); null for an index past the table.
  virtual D3DXHANDLE GetConstant(D3DXHANDLE inParent, UINT inIndex) = 0;
  // Fills up to *ioCount descriptions (one per handle here) and sets *ioCount to that number.
  virtual HRESULT GetConstantDesc(D3DXHANDLE inConstant, D3DXCONSTANT_DESC* outDescs, UINT* ioCount) = 0;

protected:
  virtual ~ID3DXConstantTable() = default;
};

// Compiles HLSL (profiles vs_* and ps_*, entry point "main") into the stand-in's byte code
// (ShaderByteCode.h). Float constants and samplers only; a failure answers E_FAIL with the
// messages, each refusal naming the constant. Any text gets an answer: the compiler never stops
// the process.
HRESULT D3DXCompileShader(const char* inSource, UINT inSourceLength, const D3DXMACRO* inDefines,
                          void* inInclude, const char* inFunctionName, const char* inProfile, DWORD inFlags,
                          ID3DXBuffer** outShader, ID3DXBuffer** outErrorMessages,
                          ID3DXConstantTable** outConstantTable);

// ---------------------------------------------------------------------------------------------
// Images

HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* inDevice, const char16_t* inPath, UINT inWidth,
                                     UINT inHeight, UINT inMipLevels, DWORD inUsage, D3DFORMAT inFormat,
                                     D3DPOOL inPool, DWORD inFilter, DWORD inMipFilter, DWORD inColorKey,
                                     D3DXIMAGE_INFO* outInfo, PALETTEENTRY* outPalette,
                                     IDirect3DTexture9** outTexture);

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* inDevice, const void* inData, UINT inDataSize,
                                            UINT inWidth, UINT inHeight, UINT inMipLevels, DWORD inUsage,
                                            D3DFORMAT inFormat, D3DPOOL inPool, DWORD inFilter,
                                            DWORD inMipFilter, DWORD inColorKey, D3DXIMAGE_INFO* outInfo,
                                            PALETTEENTRY* outPalette, IDirect3DTexture9** outTexture);

// Level 0 of a 2D texture as a PNG or JPEG file.
HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** outBuffer, D3DXIMAGE_FILEFORMAT inFormat,
                                      IDirect3DBaseTexture9* inTexture, const PALETTEENTRY* inPalette);

// A surface (or a rectangle of it) as a 24-bit BMP file (screenshots). The file is written whole
// or not at all.
HRESULT D3DXSaveSurfaceToFileW(const char16_t* inPath, D3DXIMAGE_FILEFORMAT inFormat,
                               IDirect3DSurface9* inSurface, const PALETTEENTRY* inPalette,
                               const RECT* inRect);

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* inDest, const PALETTEENTRY* inDestPalette,
                                   const RECT* inDestRect, IDirect3DSurface9* inSource,
                                   const PALETTEENTRY* inSourcePalette, const RECT* inSourceRect,
                                   DWORD inFilter, DWORD inColorKey);
