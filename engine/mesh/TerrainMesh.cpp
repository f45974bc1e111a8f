// Terrain meshes and their donks (see TerrainMesh.h for the heightmap layout).
#include "engine/mesh/TerrainMesh.h"

#include <cmath>
#include <cstring>

#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Lights.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/LogWriters.h"
#include "foundation/io/PlatformFileManager.h"

// Packs float heights into a mipped texture, draws that texture through one shared grid and
// mirrors it in physics height fields. Import writes the packed layout; a donk takes its level
// count from the texture's width, and the normal map, the actors and the quadtree's root all
// follow from that count. The count must therefore be current before the others are rebuilt, and
// the normal map, physics and drawing each check the layout before they use it. Draw binds the
// shared state once, then DrawPatch recurses from the whole terrain and issues one indexed draw
// per chosen patch.
ZREFL_DEFINE_CLASS(ZOTerrainMesh, ZOTERRAINMESH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOTerrainMeshDonk, ZOTERRAINMESHDONK_MEMBERS)

namespace
{
// Empties the array and opens inCount zero-filled elements (a zeroed array record is empty).
template <class T>
void TerrainResizeZeroed(ZUArray<T>& ioArray, int32 inCount)
{
  ioArray.Clear();
  ioArray.InsertZeroed(0, inCount);
}

// The unit owns its two buffers and its declaration, so they are deleted with it. The pointer is
// taken by reference and nulled, so a later call, such as the destructor's after Delete, finds
// nothing to free.
void TerrainReleaseRenderUnit(ZCRigidMeshRenderUnit*& ioUnit)
{
  if (!ioUnit)
    return;
  delete ioUnit->mVertexBuffer;
  delete ioUnit->mIndexBuffer;
  delete ioUnit->mVertexDeclaration;
  delete ioUnit;
  ioUnit = nullptr;
}

// Four 32-bit floats: two heights and their two morph heights.
constexpr int32 kTerrainTexelBytes = 16;
// A patch nearer than this many squared grid steps is split while levels remain.
constexpr float kTerrainSplitDistanceSquared = 1225.0f;
// UpdateNormalmap both looks the texture up and creates it under this name, so a stored map is
// found again only while the name stays the same.
constexpr const ZChar* kTerrainNormalmapName = u"TerrainMeshNormalmap";
// The terrain vertex shader's normal-map switch and size (after its three named constants).
constexpr int32 kTerrainNormalmapRegister = 93;

// 200 gives 256, 256 stays 256 and 0 gives 1. The second condition stops at 0x80000000, where one
// more shift would make p 0 and the loop would not end.
uint32 TerrainRoundUpToPowerOfTwo(uint32 inValue)
{
  uint32 p = 1;
  while (p < inValue && p < 0x80000000u)
    p <<= 1;
  return p;
}

// Steps by the mip's own pitch and answers the four floats of one texel. Nothing is checked here:
// the caller keeps the texel and the row inside the mip.
float* TerrainTexelFloats(ZCMipData& ioMip, int32 inTexelX, int32 inRow)
{
  return reinterpret_cast<float*>(ioMip.mTexData.GetBasePtr() + int64(inRow) * ioMip.mPitch +
                                  int64(inTexelX) * kTerrainTexelBytes);
}

// Maps -1 to 1 onto 0 to 255, rounding half up: -1 gives 0, 0 gives 128 and 1 gives 255. The
// negated comparison also catches NaN, which becomes 0, and positive infinity is cut to 255.
uint8 TerrainNormalByte(float inComponent)
{
  const float value = std::floor((inComponent + 1.0f) * 0.5f * 255.0f + 0.5f);
  // Heights are data: a NaN or infinite height must not reach the byte conversion.
  if (!(value >= 0.0f))
    return 0;
  return static_cast<uint8>(value > 255.0f ? 255.0f : value);
}

// The donk's scale times its owner's, per axis.
ZCVector3 TerrainTotalScale(ZOVisibleDonk* inDonk)
{
  ZCVector3 scale = inDonk->mScale;
  if (inDonk->mOwner)
  {
    const ZCVector3& owner = ZFGetDonkOwnerScale(inDonk->mOwner);
    scale = ZCVector3(scale.mX * owner.mX, scale.mY * owner.mY, scale.mZ * owner.mZ);
  }
  return scale;
}
}  // namespace

// ---- The heightmap layout ----

int32 ZFGetTerrainLevelCount(int32 inBlockSize, uint32 inSampleWidth)
{
  if (inBlockSize < 2)
    return -1;
  const uint32 width = TerrainRoundUpToPowerOfTwo(inSampleWidth);
  // With block size 15 a width of 256 gives 256 / 16 = 16, which halves four times to reach 1, so
  // the level count is 4. A width of 200 is rounded up to 256 first and gives the same.
  uint32 quotient = width / uint32(inBlockSize + 1);
  if (quotient == 0)
    return -1;
  int32 level = 0;
  while (quotient > 1)
  {
    quotient >>= 1;
    ++level;
  }
  return level;
}

// The output is cleared before the checks, so a refused image leaves it empty. With block size 15
// a 256 x 256 source gives four levels: mip 0 is 128 x 256 texels holding 225 x 225 samples, and
// mip 4 is 8 x 16 texels holding 15 x 15.
int32 ZFPackTerrainHeightmap(const float* inHeights, uint32 inWidth, uint32 inHeight, int32 inBlockSize,
                             ZUArray<ZCMipData>& outMips)
{
  outMips.Clear();
  // The sample count per side comes from the width alone and applies to both axes, which is why
  // the height may not be smaller than the width.
  if (!inHeights || inBlockSize < 2 || inWidth == 0 || (inWidth & (inWidth - 1)) != 0 || inHeight < inWidth ||
      inWidth > kMaxTextureDimension || inHeight > kMaxTextureDimension)
    return -1;
  const int32 levels = ZFGetTerrainLevelCount(inBlockSize, inWidth);
  if (levels < 0)
    return -1;
  const int32 B = inBlockSize;
  // The finest level reads samples 0 to (B - 1) 2^L of each side.
  if (uint32((B - 1) << levels) >= inWidth || uint32((B - 1) << levels) >= inHeight)
    return -1;
  TerrainResizeZeroed(outMips, levels + 1);
  for (int32 level = 0; level <= levels; ++level)
  {
    const int32 n = ZFGetTerrainLevelSamples(B, levels, level);
    const int32 stride = 1 << level;
    ZCMipData& mip = outMips[level];
    mip.mFormat = EPF_A32B32G32R32F;
    mip.mHeight = uint32((B + 1) << (levels - level));
    mip.mWidth = mip.mHeight / 2;
    mip.mPitch = int32(mip.mWidth) * kTerrainTexelBytes;
    // The samples fill only part of a mip, 225 of 256 rows in the largest mip of a 256-wide
    // source. The texels beyond them stay zero.
    TerrainResizeZeroed(mip.mTexData, int32(int64(mip.mPitch) * mip.mHeight));
    std::memset(mip.mTexData.GetBasePtr(), 0, size_t(mip.mTexData.GetLength()));
    // Takes coordinates of the current level: sample (3, 2) of level 1 is source sample (6, 4).
    auto h = [&](int32 inX, int32 inZ) { return inHeights[size_t(inZ) * stride * inWidth + size_t(inX) * stride]; };
    for (int32 r = 0; r < n; ++r)
    {
      const bool oddRow = (r & 1) != 0;
      for (int32 x = 0; x < n; ++x)
      {
        float morph;
        // A sample with even x and row also exists on the next coarser level and keeps its height.
        // The others get the midpoint of the coarser edge they lie on. With both odd that edge is
        // the cell's diagonal, from (x + 1, r - 1) to (x - 1, r + 1), the same diagonal BuildGrid
        // cuts its cells along; changing one without the other would make the morph heights leave
        // the coarser surface.
        if ((x & 1) == 0)
          morph = oddRow ? 0.5f * (h(x, r - 1) + h(x, r + 1)) : h(x, r);
        else
          morph = oddRow ? 0.5f * (h(x + 1, r - 1) + h(x - 1, r + 1)) : 0.5f * (h(x - 1, r) + h(x + 1, r));
        // Sample 5 of a row goes to texel 2, its height in channel 1 and its morph height in
        // channel 3.
        float* texel = TerrainTexelFloats(mip, x / 2, r);
        texel[x & 1] = h(x, r);
        texel[2 + (x & 1)] = morph;
      }
    }
  }
  return levels;
}

bool ZFIsTerrainHeightmapSound(ZO2DTexture* inHeightmap, int32 inBlockSize, int32 inLevelCount)
{
  return inHeightmap && ZFIsTerrainHeightmapSound(inHeightmap->mPixelFormat, inHeightmap->mMips, inBlockSize,
                                                  inLevelCount);
}

bool ZFIsTerrainHeightmapSound(int32 inPixelFormat, const ZUArray<ZCMipData>& inMips, int32 inBlockSize,
                               int32 inLevelCount)
{
  // Stored block sizes and widths are data: keep the layout's row counts far from overflow.
  bool sound = inBlockSize >= 2 && inBlockSize <= 1024 && inLevelCount >= 0 && inLevelCount <= 16 &&
               (int64(inBlockSize + 1) << inLevelCount) <= 16384 && inPixelFormat == EPF_A32B32G32R32F &&
               inMips.GetLength() > inLevelCount;
  // The loop is entered only when the range tests above have passed, which bounds the shift and
  // the mip index. With block size 15 up to 10 levels pass, as 16 << 10 is exactly 16384.
  for (int32 level = 0; sound && level <= inLevelCount; ++level)
  {
    const ZCMipData& mip = inMips[level];
    const uint32 height = uint32((inBlockSize + 1) << (inLevelCount - level));
    // Sizes and pitch must match exactly, since readers compute offsets from them, but the byte
    // array may be longer than needed.
    sound = mip.mHeight == height && mip.mWidth == height / 2 && mip.mPitch == int32(mip.mWidth) * kTerrainTexelBytes &&
            int64(mip.mTexData.GetLength()) >= int64(mip.mPitch) * mip.mHeight;
  }
  return sound;
}

// Sample 5 of a row lies 2 x 16 + 4 = 36 bytes into it. The bytes are copied out because the mip
// stores raw bytes and not floats.
float ZFGetTerrainHeight(const ZCMipData& inMip, int32 inX, int32 inZ)
{
  float value;
  std::memcpy(&value,
              inMip.mTexData.GetBasePtr() + int64(inZ) * inMip.mPitch + int64(inX / 2) * kTerrainTexelBytes + (inX % 2) * 4,
              sizeof(value));
  return value;
}

// 0.5 gives 0, 0.75 gives 16383 and 1.0 gives 32767.5, which is cut to 32767. The first test is
// negated so that NaN also ends at -32768 and does not reach the cast, which is undefined for
// values outside the range.
int16 ZFGetTerrainPhysicsSample(float inHeight)
{
  const float value = (inHeight - 0.5f) * 65535.0f;
  if (!(value > -32768.0f))
    return -32768;
  if (value > 32767.0f)
    return 32767;
  return static_cast<int16>(value);
}

// Each sample's normal is the average of the unit normals of the triangles that meet there,
// normalised again. The scale goes into the corners before the cross products, so the result fits
// the terrain as stretched by inScale and has to be rebuilt for another scale.
void ZFBuildTerrainNormalBytes(const ZCMipData& inLevel0, int32 inBlockSize, int32 inLevelCount,
                               const ZCVector3& inScale, ZUArray<uint8>& outBytes)
{
  const int32 n = ZFGetTerrainLevelSamples(inBlockSize, inLevelCount, 0);
  TerrainResizeZeroed(outBytes, n * n * 4);
  auto corner = [&](int32 inX, int32 inZ) {
    return ZCVector3(float(inX) / float(n) * inScale.mX, float(inZ) / float(n) * inScale.mY,
                     ZFGetTerrainHeight(inLevel0, inX, inZ) * inScale.mZ);
  };
  // Each face normal is brought to unit length here, so a large steep triangle weighs no more in
  // the average than a small flat one.
  auto faceNormal = [](const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC) {
    ZCVector3 normal = (inB - inA) ^ (inC - inA);
    normal.NormalizeIfNonZero();
    return normal;
  };
  // The two triangles of cell (x, z): ((x, z), (x + 1, z), (x, z + 1)) and
  // ((x + 1, z), (x + 1, z + 1), (x, z + 1)).
  auto first = [&](int32 inX, int32 inZ) {
    return faceNormal(corner(inX, inZ), corner(inX + 1, inZ), corner(inX, inZ + 1));
  };
  auto second = [&](int32 inX, int32 inZ) {
    return faceNormal(corner(inX + 1, inZ), corner(inX + 1, inZ + 1), corner(inX, inZ + 1));
  };
  // A cell spans samples x and x + 1, so the last cell is n - 2, one less than the last sample.
  auto inside = [&](int32 inX, int32 inZ) { return inX >= 0 && inZ >= 0 && inX <= n - 2 && inZ <= n - 2; };
  for (int32 z = 0; z < n; ++z)
  {
    for (int32 x = 0; x < n; ++x)
    {
      ZCVector3 sum(0.0f, 0.0f, 0.0f);
      int32 count = 0;
      // The four blocks take, from each neighbouring cell, only the triangles that touch sample
      // (x, z). Inside the map that makes six, along an edge three, and at the corner (0, 0) just
      // one. The split must stay the one described above, or triangles that do not touch the
      // sample would be averaged in.
      if (inside(x - 1, z - 1))
      {
        sum += second(x - 1, z - 1);
        ++count;
      }
      if (inside(x, z - 1))
      {
        sum += first(x, z - 1);
        sum += second(x, z - 1);
        count += 2;
      }
      if (inside(x - 1, z))
      {
        sum += first(x - 1, z);
        sum += second(x - 1, z);
        count += 2;
      }
      if (inside(x, z))
      {
        sum += first(x, z);
        ++count;
      }
      if (count > 0)
        sum = sum * (1.0f / float(count));
      sum.NormalizeIfNonZero();
      uint8* texel = outBytes.GetBasePtr() + (int64(z) * n + x) * 4;
      // The bytes go in as z, y, x because EPF_A8R8G8B8 is laid out in memory as blue, green, red,
      // alpha. A level surface with normal (0, 0, 1) gives 255, 128, 128, 0.
      texel[0] = TerrainNormalByte(sum.mZ);
      texel[1] = TerrainNormalByte(sum.mY);
      texel[2] = TerrainNormalByte(sum.mX);
      texel[3] = 0;
    }
  }
}

// Neighbouring patches share their border samples: with block size 15, patch 0 reads samples 0 to
// 14 and patch 1 reads 14 to 28, so no gap opens between two actors.
void ZFBuildTerrainHeightFieldSamples(const ZCMipData& inLevel0, int32 inBlockSize, int32 inRow, int32 inColumn,
                                      ZUArray<uint32>& outSamples)
{
  const int32 B = inBlockSize;
  TerrainResizeZeroed(outSamples, B * B);
  for (int32 r = 0; r < B; ++r)
    for (int32 c = 0; c < B; ++c)
    {
      // The index c runs backwards through the level's rows: in patch column 0, c = 0 reads row 14
      // and c = 14 reads row 0. AddToPhysics places the field to suit, one patch step further
      // along y.
      const float h = ZFGetTerrainHeight(inLevel0, inRow * (B - 1) + r, inColumn * (B - 1) + (B - 1 - c));
      // The cast through uint16 keeps the upper half of the word zero. A sample of -1 is stored as
      // 0x0000FFFF; widened directly it would fill all 32 bits.
      outSamples[r * B + c] = uint32(uint16(ZFGetTerrainPhysicsSample(h)));
    }
}

ZCTerrainPatchConstants ZFGetTerrainPatchConstants(float inA, float inB, float inSize, int32 inLevel,
                                                   int32 inLevelCount, float inBlend0, float inBlend1)
{
  // t counts the levels below the patch's: the grid of level l holds C texels of N samples.
  const int32 t = inLevelCount - inLevel;
  // The 16 and the 14 are B + 1 and B - 1 for block size 15, so these constants fit only the grid
  // that CreatePlatformResources builds. With four levels, a level 4 patch has t = 0, C = 16 and N
  // = 15, while a level 0 patch has t = 4, C = 256 and N = 225.
  const float C = 16.0f * float(1 << t);
  const float N = 14.0f * float(1 << t) + 1.0f;
  ZCTerrainPatchConstants constants = {};
  constants.mBiasAndBlendFactors[0] = inA;
  constants.mBiasAndBlendFactors[1] = inB;
  constants.mBiasAndBlendFactors[2] = inBlend0;
  constants.mBiasAndBlendFactors[3] = inBlend1;
  constants.mScaleAndLoD[0] = inSize;
  constants.mScaleAndLoD[1] = float(inLevel);
  constants.mScaleAndLoD[2] = ((C - 1.0f) / C) * (N / C);
  constants.mScaleAndLoD[3] = (N / C) * (0.5f / C);
  constants.mHeightmapSize[0] = N - 1.0f;
  constants.mHeightmapSize[1] = N - 1.0f;
  return constants;
}

// ---- ZOTerrainMesh ----

ZOTerrainMesh::ZOTerrainMesh()
    : mBoundingBox(0.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f),
      mBoundingSphereRadius(0.0f),
      mTerrainMeshRenderUnit(nullptr),
      mBlockSize(0)
{
  mVertPositions.Clear();
  mIndices.Clear();
}

ZOTerrainMesh::~ZOTerrainMesh()
{
  // As a rigid mesh's: the unit's buffers and layout are the engine's own objects and go with
  // the grid even after the device has gone (the shared grid lives until the program ends).
  TerrainReleaseRenderUnit(mTerrainMeshRenderUnit);
  mVertPositions.Clear();
  mIndices.Clear();
}

void ZOTerrainMesh::Delete()
{
  // Releasing also nulls the pointer, so the destructor that runs later does not free the unit
  // again.
  TerrainReleaseRenderUnit(mTerrainMeshRenderUnit);
  ZOObject::Delete();
}

void ZOTerrainMesh::OnMemberVarChanged(const ZChar* inPath)
{
  (void)inPath;
  MarkContainerNeedsSave();
}

void ZOTerrainMesh::PostLoad()
{
  ZOObject::PostLoad();
  // Whatever box was stored is replaced by the unit box. It reaches down to -1 to take in the
  // skirt's w, and the donk's matrices scale it to the terrain.
  mBoundingBox = ZCBox3(0.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f);
}

// Lays out (B + 2) squared vertices, the B x B grid plus one ring around it, then two triangles
// per cell. For B = 15 that is 289 vertices, and 256 cells less the 4 corners make 504 triangles.
// B must be at least 2, as coordinates are divided by B - 1.
void ZOTerrainMesh::BuildGrid(int32 inBlockSize)
{
  const int32 B = inBlockSize;
  mBlockSize = B;
  mVertPositions.Clear();
  mIndices.Clear();
  auto coordinate = [B](int32 inIndex) {
    // Ring indices are clamped to the border: for B = 15, index -1 lands on 0 like index 0, and 15
    // lands on 1 like 14. A ring vertex thus shares its neighbour's u and v and differs only in w,
    // which makes the skirt vertical.
    return inIndex < 0 ? 0.0f : (inIndex >= B ? 1.0f : float(inIndex) / float(B - 1));
  };
  for (int32 i = -1; i <= B; ++i)
    for (int32 j = -1; j <= B; ++j)
    {
      const bool interior = i >= 0 && i < B && j >= 0 && j < B;
      mVertPositions.Append(ZCVector3(coordinate(j), coordinate(i), interior ? 1.0f : -1.0f));
    }
  // Rows are B + 2 long and start at -1, hence the shifts by one. For B = 15 the first interior
  // vertex (0, 0) has index 17 + 0 + 1 = 18.
  auto index = [B](int32 inI, int32 inJ) { return (B + 2) * (inI + 1) + inJ + 1; };
  for (int32 i = -1; i <= B - 1; ++i)
    for (int32 j = -1; j <= B - 1; ++j)
    {
      // The four vertices of a corner cell share the same u and v, so its triangles would have no
      // area.
      const bool ringCorner = (i == -1 || i == B - 1) && (j == -1 || j == B - 1);
      if (ringCorner)
        continue;
      const int32 m = index(i, j);
      const int32 n = index(i + 1, j);
      mIndices.Append(m);
      mIndices.Append(m + 1);
      mIndices.Append(n);
      mIndices.Append(n);
      mIndices.Append(m + 1);
      mIndices.Append(n + 1);
    }
}

void ZOTerrainMesh::CreatePlatformResources()
{
  if (!ZFIsMeshDeviceAvailable() || mTerrainMeshRenderUnit)
    return;
  ZCRigidMeshRenderUnit* unit = new ZCRigidMeshRenderUnit;
  unit->mVertexBuffer = ZRCreateVertexBuffer();
  unit->mIndexBuffer = ZRCreateIndexBuffer();
  ZUTerrainMeshVertexDeclarationAssembler assembler(this);
  unit->mVertexDeclaration = assembler.Assemble();
  // The grid has to exist before the vertex count is taken and the buffers are filled. This also
  // sets mBlockSize to 15, whatever it held before.
  BuildGrid(15);

  const int32 vertexCount = mVertPositions.GetLength();
  unit->mVertexBuffer->Create(vertexCount, unit->mVertexDeclaration->mStreamStrides[0], 0);
  if (unit->mVertexBuffer->Lock(0, 0, 0) == 0 && unit->mVertexBuffer->mLockedBufferArea)
  {
    assembler.FillVertices(unit->mVertexBuffer->mLockedBufferArea);
    unit->mVertexBuffer->Unlock();
  }
  ZFFillSectionIndexBuffer(unit->mIndexBuffer, mIndices, vertexCount, this);
  unit->mPrimitiveType = 3;
  unit->mMinVertexIndex = 0;
  unit->mMaxVertexIndex = vertexCount - 1;
  unit->mPrimitiveCount = mIndices.GetLength() / 3;
  // Storing the unit is what makes a second call return early; after ReleasePlatformResources has
  // nulled it, the resources can be built again.
  mTerrainMeshRenderUnit = unit;
}

void ZOTerrainMesh::ReleasePlatformResources()
{
  if (ZFIsMeshDeviceAvailable())
    TerrainReleaseRenderUnit(mTerrainMeshRenderUnit);
}

ZUVertexDeclaration* ZUTerrainMeshVertexDeclarationAssembler::Assemble()
{
  // The caller owns the new declaration; here it passes to the render unit and is deleted along
  // with it.
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(mVdaType);
  ZFAddTerrainMeshElements(*declaration);
  declaration->CreatePlatformData();
  return declaration;
}

// Writes 12 bytes per position, matching the single float3 of the layout. BuildGrid must have run,
// and the destination must hold the whole grid: 3468 bytes for 289 vertices.
void ZUTerrainMeshVertexDeclarationAssembler::FillVertices(void* outDestination)
{
  const ZOTerrainMesh* mesh = static_cast<const ZOTerrainMesh*>(mObject);
  float* out = static_cast<float*>(outDestination);
  for (const ZCVector3& position : mesh->mVertPositions)
  {
    *out++ = position.mX;
    *out++ = position.mY;
    *out++ = position.mZ;
  }
}

// ---- ZOTerrainMeshDonk ----

ZOTerrainMeshDonk::ZOTerrainMeshDonk()
    : mHeightmap(nullptr),
      mGrassTexture(nullptr),
      mMaterial(nullptr),
      mNormalmap(nullptr),
      mTerrainMesh(nullptr),
      mMaterialToUse(nullptr),
      mMaxLoD(0),
      mLastDrawPatchCount(0),
      mReportedHeightmap(nullptr)
{
  mPhActors.Clear();
}

ZOTerrainMeshDonk::~ZOTerrainMeshDonk()
{
  // The actors are held as raw pointers and were created with this donk as an argument, so they
  // are released before it goes.
  RemoveFromPhysics();
}

void ZOTerrainMeshDonk::UpdateMaxLoD()
{
  ZFAssert(mHeightmap);
  ZFAssert(mTerrainMesh);
  if (!mHeightmap || !mTerrainMesh)
    return;
  // A texel holds two samples across, so the width is doubled: 128 texels are 256 samples, which
  // gives level 4 with block size 15. A heightmap too narrow for the grid gives -1, which the
  // layout check then refuses.
  mMaxLoD = ZFGetTerrainLevelCount(mTerrainMesh->mBlockSize, 2 * mHeightmap->mWidth);
}

// Judges the heightmap against the current mMaxLoD, so UpdateMaxLoD has to run first whenever the
// heightmap or the block size changes.
bool ZOTerrainMeshDonk::HasSoundHeightmap()
{
  if (!mHeightmap || !mTerrainMesh)
    return false;
  if (ZFIsTerrainHeightmapSound(mHeightmap, mTerrainMesh->mBlockSize, mMaxLoD))
    return true;
  // Once per heightmap: drawing asks every frame.
  if (mReportedHeightmap != mHeightmap)
  {
    mReportedHeightmap = mHeightmap;
    ZFPrintf(gTextWriter, u"Heightmap %ls does not hold the terrain layout of %d levels; no normal map or actors",
             mHeightmap->GetFullPath().GetCString(), mMaxLoD);
  }
  return false;
}

void ZOTerrainMeshDonk::OnMemberVarChanged(const ZChar* inPath)
{
  const ZUString path(inPath ? inPath : u"");
  if (path == u"mMaterial")
    UpdateMaterials();
  else if (path == u"mHeightmap" && mHeightmap && mTerrainMesh)
  {
    // The level count comes first because the two steps after it check and read the heightmap by
    // it. The old actors are removed even when no new ones are made, as they carry the previous
    // heights.
    UpdateMaxLoD();
    UpdateNormalmap();
    RemoveFromPhysics();
    // Without the physics runtime there is nothing to rebuild.
    if (mUseInPhysicsEngine && mPhysicsEnvironment)
      AddToPhysics();
  }
  ZOVisibleDonk::OnMemberVarChanged(inPath);
}

void ZOTerrainMeshDonk::PostLoad()
{
  if (!IsTemplate())
  {
    ZOObject** slot = ZFGetDefaultTerrainMeshSlot();
    if (slot)
    {
      // The engine starts without a grid: the first terrain donk makes the shared one.
      if (!*slot)
      {
        ZOTerrainMesh* mesh = ZFCreateObjectOfClass<ZOTerrainMesh>(ZUID(), nullptr);
        mesh->SetIsRoot(true);
        // CreatePlatformResources does nothing without a device, so the block size is set by hand.
        // Level counts, layout checks and physics then work even where nothing can be drawn.
        mesh->mBlockSize = 15;
        mesh->CreatePlatformResources();
        *slot = mesh;
      }
      mTerrainMesh = dynamic_cast<ZOTerrainMesh*>(*slot);
    }
  }
  ZOVisibleDonk::PostLoad();
}

void ZOTerrainMeshDonk::PreSave()
{
  ZFPrintf(gTextWriter, u"I'm here!");
}

void ZOTerrainMeshDonk::AddToWorld()
{
  UpdateMaterials();
  // A sector stored without the normal map (written by a tool, not saved by the editor) gets
  // one here; without it the terrain would be lit as a flat sheet.
  if (!mNormalmap && mHeightmap && mTerrainMesh)
    UpdateNormalmap();
  ZOVisibleDonk::AddToWorld();
}

void ZOTerrainMeshDonk::UpdateLocalBounds()
{
  // The box belongs to the shared grid, so every terrain donk must write the same value here. A
  // box fitted to one heightmap would change the bounds of all the others.
  if (mTerrainMesh)
    mTerrainMesh->mBoundingBox = ZCBox3(0.0f, 0.0f, -1.0f, 1.0f, 1.0f, 1.0f);
}

ZCBox3 ZOTerrainMeshDonk::GetLocalBoundingBox()
{
  static const ZCBox3 sEmpty(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  return mTerrainMesh ? mTerrainMesh->mBoundingBox : sEmpty;
}

float ZOTerrainMeshDonk::GetBoundingSphereRadius()
{
  return mTerrainMesh ? mTerrainMesh->mBoundingSphereRadius : 0.0f;
}

bool ZOTerrainMeshDonk::LineCheck(const ZCVector3&, const ZCVector3&, uint32, ZCHitRecord&)
{
  return false;
}

bool ZOTerrainMeshDonk::LineCheckAllHits(const ZCVector3&, const ZCVector3&, uint32, ZUArray<ZCHitRecord>&)
{
  return false;
}

void ZOTerrainMeshDonk::UpdateMaterials()
{
  // Sets up what Draw depends on: the material, with a default when none is assigned, and the
  // flags that Draw tests its pass against. Without any material the flags are 0, so Draw returns
  // at once.
  mMaterialToUse = mMaterial;
  if (!mMaterialToUse)
    mMaterialToUse = dynamic_cast<ZOMaterial*>(ZFFindOrLoadObject(u"TerrainObjects.TerrainMaterial"));
  ClearLighters();
  mUsedMaterialFlags = mMaterialToUse ? static_cast<uint32>(mMaterialToUse->UpdateMaterialFlags()) : 0;
  mAreLightersInvalid = 1;
}

void ZOTerrainMeshDonk::SetMaterial(ZOMaterial* inMaterial)
{
  mMaterial = inMaterial;
  UpdateMaterials();
}

void ZOTerrainMeshDonk::UpdateNormalmap()
{
  ZOObject* ownerObject = mOwner ? ZFGetDonkOwnerAsObject(mOwner) : nullptr;
  ZOContainer* container = ownerObject ? ownerObject->GetAbsoluteContainer() : GetAbsoluteContainer();
  if (container)
  {
    const ZUString path = container->GetFullPath() + ZUString(u".") + ZUString(kTerrainNormalmapName);
    // A texture already in the container is taken before the heightmap is looked at, so a stored
    // normal map is used without being built again.
    if (ZO2DTexture* existing = dynamic_cast<ZO2DTexture*>(ZFFindObject(path.GetCString())))
    {
      mNormalmap = existing;
      return;
    }
  }
  if (!HasSoundHeightmap())
    return;
  const int32 B = mTerrainMesh->mBlockSize;
  const int32 n = ZFGetTerrainLevelSamples(B, mMaxLoD, 0);
  ZO2DTexture* normalmap = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(kTerrainNormalmapName), container);
  // The platform copy is dropped before the mips change and made again only once format, sizes and
  // mip count are all set.
  normalmap->DeletePlatformTextureData();
  TerrainResizeZeroed(normalmap->mMips, 1);
  ZCMipData& mip = normalmap->mMips[0];
  mip.mFormat = EPF_A8R8G8B8;
  mip.mWidth = uint32(n);
  mip.mHeight = uint32(n);
  mip.mPitch = 4 * n;
  // The owner's scale is included, so the stored normals hold for the scale the terrain has at
  // this moment.
  ZFBuildTerrainNormalBytes(mHeightmap->mMips[0], B, mMaxLoD, TerrainTotalScale(this), mip.mTexData);
  normalmap->mPixelFormat = EPF_A8R8G8B8;
  normalmap->mWidth = uint32(n);
  normalmap->mHeight = uint32(n);
  normalmap->mMipCount = 1;
  normalmap->CreatePlatformResources();
  mNormalmap = normalmap;
}

// Splits level 0 into P x P patches and makes one actor for each: level count 4 gives P = 16 and
// 256 actors. Actors are appended without clearing the list, so RemoveFromPhysics must come before
// a second call.
void ZOTerrainMeshDonk::AddToPhysics()
{
  if (!mHeightmap || !mTerrainMesh)
    return;
  if (!HasSoundHeightmap())
    return;
  const int32 B = mTerrainMesh->mBlockSize;
  const int32 P = 1 << mMaxLoD;
  const float n = float((B - 1) * P + 1);
  const ZCVector3& s = mScale;
  ZCMatrix pose;
  pose.SetIdentity();
  if (mOwner)
    pose = ZFGetDonkOwnerObjectToWorld(mOwner);
  const ZCVector3 scaleOverride(s.mX / float(P), s.mY / float(P), s.mZ);
  for (int32 j = 0; j < P; ++j)
    for (int32 k = 0; k < P; ++k)
    {
      ZCCollisionShapeDescription description;
      TerrainResizeZeroed(description.mHeightFields, 1);
      ZCCollisionShapeHeightField& field = description.mHeightFields[0];
      field.mType = ECSK_HeightField;
      field.mUseInPhysicsEngine = 1;
      field.mWidth = B;
      field.mHeight = B;
      field.mRotation = ZCEulerRot(0, 0, -16384);
      // This equals 1 / P, a patch's share of the unit square: 14 / 224 = 0.0625 for P = 16.
      // Below, y gets one extra step because the samples run backwards along it, and z is raised
      // by half the height scale because physics samples are centred on 0.5.
      const float step = float(B - 1) / (n - 1.0f);
      // The patch's place in the donk's space; the adapter scales an element's origin by the
      // actor's scale, so it is handed over divided by the override.
      const ZCVector3 place(float(j) * step * s.mY, float(k) * step * s.mX + step * s.mX, s.mZ * 0.5f);
      // With a scale of 1600 and P = 16 the override is 100, so patch row 2 at x = 200 is handed
      // over as 2. A zero scale gives 0 instead of a division by zero.
      field.mOrigin = ZCVector3(scaleOverride.mX != 0.0f ? place.mX / scaleOverride.mX : 0.0f,
                                scaleOverride.mY != 0.0f ? place.mY / scaleOverride.mY : 0.0f,
                                scaleOverride.mZ != 0.0f ? place.mZ / scaleOverride.mZ : 0.0f);
      ZFBuildTerrainHeightFieldSamples(mHeightmap->mMips[0], B, j, k, field.mSamples);
      void* actor = ZPhCreateActor(mPhysicsEnvironment, &description, this, pose, 0, 1, scaleOverride);
      // A null actor is appended too, so that entry j * P + k still belongs to patch (j, k) in the
      // loop below.
      mPhActors.Append(actor);
    }
  // Visualising every patch would flood the debug view: the first four rows and columns only.
  for (int32 j = 0; j < P && j < 4; ++j)
    for (int32 k = 0; k < P && k < 4; ++k)
      if (void* actor = mPhActors[j * P + k])
        ZPhSetActorShapesVisualization(actor, 1);
}

void ZOTerrainMeshDonk::RemoveFromPhysics()
{
  for (void* actor : mPhActors)
    if (actor)
      ZPhReleaseActor(actor);
  // With the list emptied, a second call, such as the destructor's, releases nothing twice.
  mPhActors.Clear();
}

void ZOTerrainMeshDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  // Reset before the early returns, so a skipped draw reports zero patches and not the count of
  // the one before.
  mLastDrawPatchCount = 0;
  if (!(inPassKind & mUsedMaterialFlags) || !mTerrainMesh || !mTerrainMesh->mTerrainMeshRenderUnit ||
      !HasSoundHeightmap())
    return;
  ZCRigidMeshRenderUnit* unit = mTerrainMesh->mTerrainMeshRenderUnit;
  ZOObject* chosen = nullptr;
  const int32 variant = GetMaterialForDraw(chosen, inPickIndex, mMaterialToUse);
  ZODerivedMaterial* material = dynamic_cast<ZODerivedMaterial*>(chosen);
  if (!material)
    return;
  ZCMatrix objectToView;
  objectToView.SetToProduct(inView->mView, mObjectToWorld);
  const bool velocity = gMotionBlurEnabled && inLight->mLightType == ELT_DOFVelocity;
  // On the first velocity pass there is no earlier matrix, so the current one stands in for it and
  // the terrain starts without motion.
  if (velocity && !mDontNeedToResetPrevObjectToView)
  {
    mPrevObjectToView = objectToView;
    mDontNeedToResetPrevObjectToView = 1;
  }
  int32 cullSet = 0;
  // This comes before the patches because DrawPatch sets its constants on whichever vertex shader
  // is current at that point.
  material->ApplyForLight(inView, inLight, this, unit->mVertexDeclaration, variant, &cullSet);

  ZRSetVertexBuffer(0, unit->mVertexBuffer);
  ZRSetIndexBuffer(unit->mIndexBuffer);
  ZRSetTexture(257, mHeightmap);
  ZRSetSamplerState(257, 5, 1);
  ZRSetSamplerState(257, 4, 1);
  ZRSetSamplerState(257, 6, 1);
  // The grid is flat: lighting takes each vertex's normal from the normal map (second vertex
  // sampler, filtered so the shade runs smoothly between samples).
  const bool hasNormalmap = mNormalmap && mNormalmap->mPlatformTextureData;
  // Written on every draw, also without a normal map, so that the switch left by another terrain
  // does not carry over. The size is then 1 and not 0.
  const float normalmapParams[4] = {hasNormalmap ? 1.0f : 0.0f, hasNormalmap ? float(mNormalmap->mWidth) : 1.0f,
                                    0.0f, 0.0f};
  ZRSetVertexShaderConstants(kTerrainNormalmapRegister, normalmapParams, 1);
  ZRSetTexture(258, hasNormalmap ? mNormalmap : nullptr);
  if (hasNormalmap)
  {
    ZRSetSamplerState(258, 5, 2);
    ZRSetSamplerState(258, 4, 2);
    ZRSetSamplerState(258, 6, 1);
  }

  // Patches are chosen by the main window's eye and not by the view being drawn, so passes from
  // different views split the terrain alike. The drawn view serves only when there is no main one.
  ZUCameraView* eyeView = ZFGetMainWindowEyeView();
  if (!eyeView)
    eyeView = inView;
  // Starts with the whole unit square at the coarsest level. The parent blend of 0 has no effect
  // there, as the root takes fixed weights.
  DrawPatch(inView, inLight, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, mMaxLoD, 0.0f, eyeView->mLocation);

  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  if (hasNormalmap)
    ZRSetTexture(258, nullptr);
  // The previous matrix is replaced only after the patches are drawn, ready for the next velocity
  // pass.
  if (velocity)
    mPrevObjectToView = objectToView;
  if (cullSet)
    ZRSetCullMode(inView->mCullClockwise ? 1 : 2);
}

// Draws the patch from (inA, inB) to (inC, inD), or hands its four quarters to itself one level
// finer. The recursion ends at level 0 or where the patch is far enough from the eye, so only
// undivided patches issue a draw.
void ZOTerrainMeshDonk::DrawPatch(ZUCameraView* inView, ZCRenderLight* inLight, float inA, float inB, float inC,
                                  float inD, float inSize, int32 inLevel, float inParentBlend,
                                  const ZCVector3& inEye)
{
  const int32 B = mTerrainMesh->mBlockSize;
  const ZCVector3 ownerScale = mOwner ? ZFGetDonkOwnerScale(mOwner) : ZCVector3(1.0f, 1.0f, 1.0f);
  // The size of one grid step after scaling: with a total scale of 1400, the whole terrain at
  // block size 15 has K = 1400 / 14 = 100.
  const float K = ownerScale.mX * mScale.mX * (inC - inA) / float(B - 1);
  // The centre takes the owner's x scale on both axes and no position, as the shader does.
  const ZCVector3 centre(mScale.mX * (inA + inC) * 0.5f * ownerScale.mX, mScale.mY * (inB + inD) * 0.5f * ownerScale.mX,
                         0.0f);
  const ZCVector3 offset = inEye - centre;
  // The squared distance in grid steps. At K = 100 an eye 3500 away gives 35 squared = 1225, which
  // still splits. Halving the patch halves K, so the same distance counts four times as much for a
  // child. With K = 0 the value lies just past the limit, which avoids the division and draws the
  // patch undivided.
  const float D = K != 0.0f ? offset.Dot(offset) / (K * K) : kTerrainSplitDistanceSquared + 1.0f;
  if (D <= kTerrainSplitDistanceSquared && inLevel >= 1)
  {
    const float midX = 0.5f * (inA + inC);
    const float midY = 0.5f * (inB + inD);
    // Tells the children how far inside the split distance their parent lies: 0 right at the
    // limit, growing as the eye comes nearer.
    const float blend = 2.0f * (kTerrainSplitDistanceSquared - D);
    const float half = inSize * 0.5f;
    DrawPatch(inView, inLight, inA, inB, midX, midY, half, inLevel - 1, blend, inEye);
    DrawPatch(inView, inLight, midX, inB, inC, midY, half, inLevel - 1, blend, inEye);
    DrawPatch(inView, inLight, inA, midY, midX, inD, half, inLevel - 1, blend, inEye);
    DrawPatch(inView, inLight, midX, midY, inC, inD, half, inLevel - 1, blend, inEye);
    return;
  }
  // Only undivided patches are tested against the light. The unit box is first placed on the patch
  // and then taken through the donk's matrix, in that order, as the patch position is in the
  // donk's own space.
  if (inLight && inLight->mLight)
  {
    ZCBox3 box = GetLocalBoundingBox();
    ZCMatrix place;
    place.SetFromTranslationEulerRotAndScale(ZCVector3(inA, inB, 0.0f), ZCEulerRot(0, 0, 0),
                                             ZCVector3(inSize, inSize, 1.0f));
    box.Transform(place);
    box.Transform(mObjectToWorld);
    if (!inLight->mLight->IntersectsBox(box))
      return;
  }
  float first = 0.0f;
  float second = 1.0f;
  // The two weights add up to 1. With a parent at D = 1125 the blend is 200; a child at D = 4225
  // has g = 3000 and gets 0.9375 and 0.0625. Right after its parent splits a child starts at 1 and
  // 0, and it moves to 0 and 1 as it nears its own split, which are also the root's fixed weights.
  // This keeps the shape from jumping when the level changes.
  if (inLevel != mMaxLoD)
  {
    const float g = D - kTerrainSplitDistanceSquared;
    const float sum = g + inParentBlend;
    first = sum != 0.0f ? g / sum : 0.0f;
    second = sum != 0.0f ? inParentBlend / sum : 1.0f;
  }
  const ZCTerrainPatchConstants constants =
      ZFGetTerrainPatchConstants(inA, inB, inSize, inLevel, mMaxLoD, first, second);
  if (ZUTerrainMeshVertexShader* shader = dynamic_cast<ZUTerrainMeshVertexShader*>(ZRGetCurrentVertexShader()))
  {
    shader->mBiasAndBlendFactors.Set(constants.mBiasAndBlendFactors);
    shader->mScaleAndLoD.Set(constants.mScaleAndLoD);
    shader->mHeightmapSize.Set(constants.mHeightmapSize);
  }
  (void)inView;
  const ZCRigidMeshRenderUnit* unit = mTerrainMesh->mTerrainMeshRenderUnit;
  ZRDrawIndexedPrimitive(unit->mPrimitiveType, unit->mMinVertexIndex, unit->mMaxVertexIndex, 0,
                         unit->mPrimitiveCount);
  ++mLastDrawPatchCount;
}

// ---- Import ----

ZO2DTexture* ZFImportTerrainHeightmapFile(const ZChar* inFilePath, const ZChar* inObjectPath)
{
  ZO2DTexture* texture = ZFImport2DTexture(inFilePath, 1, inObjectPath);
  if (!texture)
    return nullptr;
  // Besides the format, the byte count is checked against the stated size, because the row copies
  // below rely on it.
  if (texture->mMips.IsEmpty() || texture->mMips[0].mFormat != EPF_R32F ||
      int64(texture->mMips[0].mTexData.GetLength()) <
          int64(texture->mMips[0].mWidth) * texture->mMips[0].mHeight * 4)
  {
    ZFShowMessage(u"Heightmap %ls is not an image of 32-bit float heights; it was not imported", inFilePath);
    // A refused file leaves no texture behind at the asked path.
    texture->SetIsGarbage(true);
    return nullptr;
  }
  ZOTerrainMesh* grid = nullptr;
  if (ZOObject** slot = ZFGetDefaultTerrainMeshSlot())
    grid = dynamic_cast<ZOTerrainMesh*>(*slot);
  // Packs for the shared grid's block size, so that the level count found here agrees with the one
  // UpdateMaxLoD works out later. Before any grid exists, 15 is what the first terrain donk will
  // use.
  const int32 B = grid && grid->mBlockSize >= 2 ? grid->mBlockSize : 15;
  const ZCMipData& source = texture->mMips[0];
  // Rows of the source are mWidth floats long, stored at its pitch.
  ZUArray<float> heights;
  // ZFPackTerrainHeightmap steps from row to row by the width alone, so any padding in the
  // source's pitch has to be removed first.
  TerrainResizeZeroed(heights, int32(int64(source.mWidth) * source.mHeight));
  for (uint32 row = 0; row < source.mHeight; ++row)
    std::memcpy(heights.GetBasePtr() + int64(row) * source.mWidth,
                source.mTexData.GetBasePtr() + int64(row) * source.mPitch, size_t(source.mWidth) * 4);
  ZUArray<ZCMipData> mips;
  if (ZFPackTerrainHeightmap(heights.GetBasePtr(), source.mWidth, source.mHeight, B, mips) < 0)
  {
    ZFShowMessage(u"Heightmap %ls is too small, or less tall than wide, for a terrain; it was not imported",
                  inFilePath);
    texture->SetIsGarbage(true);
    return nullptr;
  }
  // Copied out now because source refers to the texture's first mip, which the assignment of the
  // packed mips replaces.
  const uint32 sampleWidth = source.mWidth;
  texture->DeletePlatformTextureData();
  texture->mMips = mips;
  texture->mMipCount = mips.GetLength();
  texture->mPixelFormat = EPF_A32B32G32R32F;
  // Two samples share a texel, so 256 samples are stored as a width of 128, which UpdateMaxLoD
  // doubles again.
  texture->mWidth = sampleWidth / 2;
  texture->CreatePlatformResources();
  texture->SetFlags(0x10);
  texture->MarkContainerNeedsSave();
  return texture;
}

// Asks for the file and leaves the rest to ZFImportTerrainHeightmapFile. The filter goes by file
// extension only; whether the image really holds float heights is decided there, and a cancelled
// dialog returns null without a message.
ZO2DTexture* ImportTerrainHeightmap(const ZChar* inObjectPath)
{
  if (!gFileManager)
    return nullptr;
  ZUArray<ZUFileDialogFilter> filters;
  ZUFileDialogFilter filter;
  filter.mDescription = ZUString(u"Texture");
  filter.mPattern = ZUString(u"*.png;*.jpg;*.bmp;*.tga;*.dds");
  filters.Append(filter);
  ZUString path;
  if (!gFileManager->ShowOpenDialog(path, &filters, 0, nullptr, nullptr))
    return nullptr;
  return ZFImportTerrainHeightmapFile(path.GetCString(), inObjectPath);
}
