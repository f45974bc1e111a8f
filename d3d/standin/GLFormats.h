// How each Direct3D format lives in OpenGL: internal format, the client format and type used
// both to upload and to read back (so bytes keep their Direct3D memory order), and the swizzle
// that gives missing channels the value Direct3D reads for them (1).
#pragma once

#include "d3d/standin/D3D9StandIn.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

struct D3DGLFormat
{
  GLenum mInternal = 0;
  GLenum mFormat = 0;  // client format (0 for compressed formats)
  GLenum mType = 0;
  GLint mSwizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  bool mCompressed = false;
  bool mDepth = false;
  bool mStencil = false;
};

// False for a format the GL device cannot hold. DXT formats map to S3TC when inHasS3TC, else to
// RGBA8 filled by the CPU decoder.
bool D3DGLGetFormat(D3DFORMAT inFormat, bool inHasS3TC, D3DGLFormat* outFormat);

// Vertex element types: component count, GL type and normalisation; false for the packed
// 10-bit types that have no GL vertex format.
bool D3DGLGetVertexFormat(uint8_t inDeclType, GLint* outSize, GLenum* outType, GLboolean* outNormalized,
                          uint32_t* outBytes);

GLenum D3DGLCompare(DWORD inFunc);
GLenum D3DGLBlend(DWORD inBlend);
GLenum D3DGLStencilOp(DWORD inOp);
GLenum D3DGLAddress(DWORD inAddress);
GLenum D3DGLPrimitive(D3DPRIMITIVETYPE inType);
