// Terrain: a heightmap drawn by one small shared grid, once per patch of a quadtree whose depth
// follows the distance to the eye. The vertex shader lifts each grid vertex to the height read
// from the heightmap texture and blends towards the next coarser level.
//
// The heightmap texture (pixel format EPF_A32B32G32R32F) holds one mip per level 0 to L. Level
// i has n_i = (B - 1) 2^(L - i) + 1 samples per side (B the grid's block size), taken from the
// source image with a stride of 2^i, in (B + 1) 2^(L - i) rows of half that many texels. A
// texel (x, r) holds the heights of samples 2x and 2x + 1 of row r, then their morph heights
// (what they would be at the next coarser level). n_i is odd, so the last sample of a row
// starts the next texel (channel 0, its morph height in channel 2). The texture's mWidth is
// half the sample width. Terrain takes part in collision only through its height-field actors.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/render/PlatformRenderObject.h"
#include "engine/render/VertexDeclaration.h"

class ZO2DTexture;
class ZOMaterial;
class ZUCameraView;
struct ZCMipData;
struct ZCRigidMeshRenderUnit;

// ---- The heightmap layout (pure, shared by import, drawing, the normal map and physics) ----

// The level count of a block size and a sample width: the width rounded up to a power of two,
// divided by B + 1 (integer division), log 2 of that; -1 when the quotient is 0.
int32 ZFGetTerrainLevelCount(int32 inBlockSize, uint32 inSampleWidth);
// Samples per side at level inLevel of L levels.
inline int32 ZFGetTerrainLevelSamples(int32 inBlockSize, int32 inLevelCount, int32 inLevel)
{
  return (inBlockSize - 1) * (1 << (inLevelCount - inLevel)) + 1;
}
// Builds the mips of the heightmap layout from inWidth x inHeight float heights (row by row).
// Reads only inside the source: answers the level count, or -1 when the image cannot hold the
// samples of its level count (too small, less tall than wide, or not a power of two wide).
int32 ZFPackTerrainHeightmap(const float* inHeights, uint32 inWidth, uint32 inHeight, int32 inBlockSize,
                             ZUArray<ZCMipData>& outMips);
// Whether the texture's mips 0 to inLevelCount hold the packed layout (format, sizes, pitch and
// bytes).
bool ZFIsTerrainHeightmapSound(ZO2DTexture* inHeightmap, int32 inBlockSize, int32 inLevelCount);
bool ZFIsTerrainHeightmapSound(int32 inPixelFormat, const ZUArray<ZCMipData>& inMips, int32 inBlockSize,
                               int32 inLevelCount);
// Height sample (x, z) of a packed level: channel x mod 2 of texel (x / 2, z). The caller keeps
// x and z inside the level.
float ZFGetTerrainHeight(const ZCMipData& inMip, int32 inX, int32 inZ);
// A height as a physics sample: (h - 0.5) x 65535 towards zero, kept inside 16 bits.
int16 ZFGetTerrainPhysicsSample(float inHeight);
// The normal map of level 0: n x n texels of bytes (z, y, x, 0), each ((c + 1) / 2) x 255 half
// up, n = (B - 1) 2^L + 1, corners placed at (x / n Sx, z / n Sy, h Sz).
void ZFBuildTerrainNormalBytes(const ZCMipData& inLevel0, int32 inBlockSize, int32 inLevelCount,
                               const ZCVector3& inScale, ZUArray<uint8>& outBytes);
// The height field of patch (inRow, inColumn): B x B samples, row r and within it c, from level
// 0 column inRow (B - 1) + r and row inColumn (B - 1) + (B - 1 - c).
void ZFBuildTerrainHeightFieldSamples(const ZCMipData& inLevel0, int32 inBlockSize, int32 inRow, int32 inColumn,
                                      ZUArray<uint32>& outSamples);

// The terrain vertex shader's three constants for patch (a, b) of size s drawn at level l of
// L levels with the two blend factors.
struct ZCTerrainPatchConstants
{
  float mBiasAndBlendFactors[4];
  float mScaleAndLoD[4];
  float mHeightmapSize[4];
};
ZCTerrainPatchConstants ZFGetTerrainPatchConstants(float inA, float inB, float inSize, int32 inLevel,
                                                   int32 inLevelCount, float inBlend0, float inBlend1);

// ---- The shared grid ----

// mBlockSize grid points per patch side (15 once the device data is built); the vertices are
// (u, v, w): w 1 inside, -1 on the skirt ring that hides cracks between levels.
#define ZOTERRAINMESH_MEMBERS(X)                                                       \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                              \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZCRigidMeshRenderUnit*, mTerrainMeshRenderUnit, ZREFL_PRIM(PtrMirror), 0x1)   \
  X(Member, ZUArray<ZCVector3>, mVertPositions, ZREFL_RECORD(ZCVector3), 0x0)             \
  X(Member, ZUArray<int32>, mIndices, ZREFL_PRIM(Int), 0x0)                               \
  X(Member, int32, mBlockSize, ZREFL_PRIM(Int), 0x0)

class ZOTerrainMesh : public ZOPlatformRenderObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTERRAINMESH_MEMBERS)

  ZOTerrainMesh();
  ~ZOTerrainMesh() override;
  void Delete() override;
  // The grid's members are built, not edited: an edit only marks the container for saving.
  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostLoad() override;
  // The grid and its device data, only while the device is available and none exists.
  void CreatePlatformResources() override;
  void ReleasePlatformResources() override;

  // mVertPositions and mIndices of a grid of inBlockSize points per side with its skirt ring.
  void BuildGrid(int32 inBlockSize);

  ZREFL_REFLECTED_CLASS(ZOTerrainMesh)
};

// Builds the terrain grid's layout (vdaType 5: one float3 position) and fills its vertices.
class ZUTerrainMeshVertexDeclarationAssembler : public ZUVertexDeclarationAssembler
{
public:
  explicit ZUTerrainMeshVertexDeclarationAssembler(ZOTerrainMesh* inMesh) : ZUVertexDeclarationAssembler(5, inMesh, nullptr)
  {
  }
  ZUVertexDeclaration* Assemble() override;
  // The mesh's positions, three floats each, in order.
  void FillVertices(void* outDestination);
};

// ---- The terrain donk ----

// Run time only, never stored: mPhActors (one static height-field actor per patch; an entry is
// null where the runtime made none), mLastDrawPatchCount (the patches the last Draw drew, for
// tools and tests) and mReportedHeightmap (the broken heightmap already logged).
#define ZOTERRAINMESHDONK_MEMBERS(X)                                                                  \
  X(Member, ZO2DTexture*, mHeightmap, ZREFL_CLASS(ZOObject), 0x0)                                        \
  X(Member, ZO2DTexture*, mGrassTexture, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZOMaterial*, mMaterial, ZREFL_CLASS(ZOObject), 0x0)                                          \
  X(Member, ZO2DTexture*, mNormalmap, ZREFL_CLASS(ZOObject), 0x0)                                        \
  X(Member, ZOTerrainMesh*, mTerrainMesh, ZREFL_CLASS(ZOTerrainMesh), 0x0)                               \
  X(Member, ZCCollisionShapeDescription, mCollisionShapeDescription, ZREFL_RECORD(ZCCollisionShapeDescription), \
    0x0)                                                                                                 \
  X(Member, ZOMaterial*, mMaterialToUse, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, int32, mMaxLoD, ZREFL_PRIM(Int), 0x0)                                                        \
  X(Member, ZUArray<void*>, mPhActors, ZREFL_PRIM(PtrMirror), 0x1)                                       \
  X(Member, int32, mLastDrawPatchCount, ZREFL_PRIM(Int), 0x1)                                            \
  X(Member, ZO2DTexture*, mReportedHeightmap, ZREFL_PRIM(PtrMirror), 0x1)

class ZOTerrainMeshDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTERRAINMESHDONK_MEMBERS)

  ZOTerrainMeshDonk();
  ~ZOTerrainMeshDonk() override;

  void OnMemberVarChanged(const ZChar* inPath) override;
  // Takes the engine's shared grid, making it when none exists yet.
  void PostLoad() override;
  void PreSave() override;
  void AddToWorld() override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  void UpdateLocalBounds() override;
  ZCBox3 GetLocalBoundingBox() override;
  float GetBoundingSphereRadius() override;
  // Terrain answers collision through its height fields only: segments never hit the donk.
  bool LineCheck(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit) override;
  bool LineCheckAllHits(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                        ZUArray<ZCHitRecord>& ioHits) override;
  void AddToPhysics() override;
  void RemoveFromPhysics() override;
  void UpdateMaterials() override;
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override { return &mCollisionShapeDescription; }
  void SetMaterial(ZOMaterial* inMaterial);

  // mMaxLoD from the grid's block size and twice the heightmap's mWidth.
  void UpdateMaxLoD();
  // Takes the sector's "TerrainMeshNormalmap", or builds it from the heightmap.
  void UpdateNormalmap();
  // Whether the heightmap holds the packed layout of mMaxLoD (logged once when not).
  bool HasSoundHeightmap();

private:
  void DrawPatch(ZUCameraView* inEyeView, ZCRenderLight* inLight, float inA, float inB, float inC, float inD,
                 float inSize, int32 inLevel, float inParentBlend, const ZCVector3& inEye);

  ZREFL_REFLECTED_CLASS(ZOTerrainMeshDonk)
};

// Imports an image of 32-bit float heights as a heightmap texture at inObjectPath, the file
// asked of the user. Null on cancel or failure (with a message box naming the file).
ZO2DTexture* ImportTerrainHeightmap(const ZChar* inObjectPath);
// The same for a known file (the dialog's second half; tools and tests call it directly).
ZO2DTexture* ZFImportTerrainHeightmapFile(const ZChar* inFilePath, const ZChar* inObjectPath);
