// Direct3D formats and states in OpenGL terms (see the header).
#include "d3d/standin/GLFormats.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

// The row is built in a local and copied out only at the end, so a refused format leaves
// *outFormat as it was. Colour cases override only the swizzle entries of channels the format
// lacks.
bool D3DGLGetFormat(D3DFORMAT inFormat, bool inHasS3TC, D3DGLFormat* outFormat)
{
  D3DGLFormat f;
  switch (inFormat)
  {
    case D3DFMT_A8R8G8B8:
      // A8R8G8B8 is a little-endian word, so its bytes in memory run B, G, R, A; GL_BGRA names
      // that order and leaves the reordering to GL.
      f.mInternal = GL_RGBA8, f.mFormat = GL_BGRA, f.mType = GL_UNSIGNED_BYTE;
      break;
    case D3DFMT_X8R8G8B8:
      f.mInternal = GL_RGBA8, f.mFormat = GL_BGRA, f.mType = GL_UNSIGNED_BYTE;
      // The X byte is uploaded as it stands and may hold anything; forcing alpha to one at
      // sampling hides it from shaders.
      f.mSwizzle[3] = GL_ONE;
      break;
    case D3DFMT_G16R16:
      f.mInternal = GL_RG16, f.mFormat = GL_RG, f.mType = GL_UNSIGNED_SHORT;
      // Red is the low half of the word and so comes first in memory, which is GL_RG order.
      f.mSwizzle[2] = f.mSwizzle[3] = GL_ONE;
      break;
    case D3DFMT_G16R16F:
      f.mInternal = GL_RG16F, f.mFormat = GL_RG, f.mType = GL_HALF_FLOAT;
      f.mSwizzle[2] = f.mSwizzle[3] = GL_ONE;
      break;
    case D3DFMT_R32F:
      f.mInternal = GL_R32F, f.mFormat = GL_RED, f.mType = GL_FLOAT;
      f.mSwizzle[1] = f.mSwizzle[2] = f.mSwizzle[3] = GL_ONE;
      break;
    case D3DFMT_A16B16G16R16F:
      f.mInternal = GL_RGBA16F, f.mFormat = GL_RGBA, f.mType = GL_HALF_FLOAT;
      break;
    case D3DFMT_A32B32G32R32F:
      f.mInternal = GL_RGBA32F, f.mFormat = GL_RGBA, f.mType = GL_FLOAT;
      break;
    case D3DFMT_D24S8:
      // Depth in the high 24 bits, stencil in the low 8: the same word in both.
      f.mInternal = GL_DEPTH24_STENCIL8, f.mFormat = GL_DEPTH_STENCIL, f.mType = GL_UNSIGNED_INT_24_8;
      f.mDepth = f.mStencil = true;
      break;
    case D3DFMT_D32:
      f.mInternal = GL_DEPTH_COMPONENT32, f.mFormat = GL_DEPTH_COMPONENT, f.mType = GL_UNSIGNED_INT;
      f.mDepth = true;
      break;
    case D3DFMT_DXT1:
    case D3DFMT_DXT5:
      // With S3TC the blocks go up as they are and mFormat and mType stay 0, so callers must test
      // mCompressed before using them. Without it the row equals that of A8R8G8B8 and mCompressed
      // stays false.
      if (inHasS3TC)
      {
        f.mInternal =
            inFormat == D3DFMT_DXT1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        f.mCompressed = true;
      }
      else
        f.mInternal = GL_RGBA8, f.mFormat = GL_BGRA, f.mType = GL_UNSIGNED_BYTE;
      break;
    default:
      return false;
  }
  *outFormat = f;
  return true;
}

bool D3DGLGetVertexFormat(uint8_t inDeclType, GLint* outSize, GLenum* outType, GLboolean* outNormalized,
                          uint32_t* outBytes)
{
  struct Row
  {
    GLint mSize;
    GLenum mType;
    GLboolean mNormalized;
    uint32_t mBytes;
  };
  // Indexed directly by the D3DDECLTYPE number, so the rows must keep that order: type 4 is
  // D3DCOLOR, type 16 is FLOAT16_4. For D3DCOLOR the size is the GL_BGRA token instead of a count;
  // GL accepts it only with normalised data.
  static const Row kRows[] = {
      {1, GL_FLOAT, GL_FALSE, 4},               // FLOAT1
      {2, GL_FLOAT, GL_FALSE, 8},               // FLOAT2
      {3, GL_FLOAT, GL_FALSE, 12},              // FLOAT3
      {4, GL_FLOAT, GL_FALSE, 16},              // FLOAT4
      {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4},  // D3DCOLOR: memory B, G, R, A
      {4, GL_UNSIGNED_BYTE, GL_FALSE, 4},       // UBYTE4
      {2, GL_SHORT, GL_FALSE, 4},               // SHORT2
      {4, GL_SHORT, GL_FALSE, 8},               // SHORT4
      {4, GL_UNSIGNED_BYTE, GL_TRUE, 4},        // UBYTE4N
      {2, GL_SHORT, GL_TRUE, 4},                // SHORT2N
      {4, GL_SHORT, GL_TRUE, 8},                // SHORT4N
      {2, GL_UNSIGNED_SHORT, GL_TRUE, 4},       // USHORT2N
      {4, GL_UNSIGNED_SHORT, GL_TRUE, 8},       // USHORT4N
      {0, 0, GL_FALSE, 0},                      // UDEC3
      {0, 0, GL_FALSE, 0},                      // DEC3N
      {2, GL_HALF_FLOAT, GL_FALSE, 4},          // FLOAT16_2
      {4, GL_HALF_FLOAT, GL_FALSE, 8},          // FLOAT16_4
  };
  // The bound test must come first to keep the lookup inside the table: 17 fails it, while 13 and
  // 14 are caught by their zero size. The outputs are untouched on failure.
  if (inDeclType >= sizeof(kRows) / sizeof(kRows[0]) || kRows[inDeclType].mSize == 0)
    return false;
  const Row& row = kRows[inDeclType];
  *outSize = row.mSize;
  *outType = row.mType;
  *outNormalized = row.mNormalized;
  *outBytes = row.mBytes;
  return true;
}

// Values outside the list, 0 included, compare as D3DCMP_ALWAYS does.
GLenum D3DGLCompare(DWORD inFunc)
{
  switch (inFunc)
  {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

// D3DBLEND_ONE has no case of its own: it takes the default, as does any value not listed.
GLenum D3DGLBlend(DWORD inBlend)
{
  switch (inBlend)
  {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

// The two APIs name these crosswise: INCRSAT clamps, which is plain GL_INCR, while INCR wraps,
// which needs GL_INCR_WRAP. In an 8-bit stencil 255 stays 255 under the first and becomes 0 under
// the second.
GLenum D3DGLStencilOp(DWORD inOp)
{
  switch (inOp)
  {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

// D3DTADDRESS_WRAP takes the default. Clamping uses the edge mode, so filtering at the rim repeats
// the edge texel and mixes in no border colour.
GLenum D3DGLAddress(DWORD inAddress)
{
  switch (inAddress)
  {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case 4:  // border
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

// Triangle lists take the default. Only the topology is converted; a primitive count still has to
// become a vertex count, as 10 strip triangles use 12 vertices.
GLenum D3DGLPrimitive(D3DPRIMITIVETYPE inType)
{
  switch (inType)
  {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}
