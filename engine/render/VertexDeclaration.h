// Vertex declarations: how one vertex (over up to four streams) is laid out, with the vdaType
// that picks the shader permutation; the assemblers that build them from what will be drawn;
// and the sharing of device declarations between equal element lists.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOObject;
class ZUPlatformVertexDeclaration;

// Element types and usages, by their Direct3D 9 numbers.
enum EVertexElementType : int32
{
  EVET_Float1 = 0,
  EVET_Float2 = 1,
  EVET_Float3 = 2,
  EVET_Float4 = 3,
  EVET_D3DColor = 4,
  EVET_UByte4 = 5,
  EVET_Short2 = 6,
  EVET_Short4 = 7,
  EVET_UByte4N = 8,
  EVET_Short2N = 9,
  EVET_Short4N = 10,
  EVET_UShort2N = 11,
  EVET_UShort4N = 12,
  EVET_UDec3 = 13,
  EVET_Dec3N = 14,
  EVET_Float16_2 = 15,
  EVET_Float16_4 = 16,
};

enum EVertexElementUsage : int32
{
  EVEU_Position = 0,
  EVEU_Normal = 3,
  EVEU_PointSize = 4,
  EVEU_TextureCoordinate = 5,
  EVEU_Tangent = 6,
  EVEU_Binormal = 7,
  EVEU_PositionT = 9,
  EVEU_Color = 10,
};

// Size in bytes of an element type (0 for a number that is no type).
int32 ZFGetVertexElementSize(int32 inType);

struct ZCVertexElement
{
  int32 mStream;
  int32 mOffset;
  int32 mType;
  int32 mMethod;
  int32 mUsage;
  int32 mUsageIndex;
  // 4 in the instanced sprite-particle layout; neither the device nor the checksum sees it.
  int32 mInstanceFlag;
};

class ZUVertexDeclaration
{
public:
  explicit ZUVertexDeclaration(int32 inVdaType);
  ~ZUVertexDeclaration();
  ZUVertexDeclaration(const ZUVertexDeclaration&) = delete;
  ZUVertexDeclaration& operator=(const ZUVertexDeclaration&) = delete;

  // Usage 9 (a pre-transformed position) is stored as 0 and clears mTransformFlag. The offset is
  // the stream's running stride.
  void AddElement(int32 inStream, int32 inType, int32 inMethod, int32 inUsage, int32 inUsageIndex,
                  int32 inInstanceFlag = 0);
  // Computes mCRC and attaches the device declaration shared by equal element lists.
  void CreatePlatformData();
  // Gives up this declaration's use of the shared device declaration.
  void DestroyPlatformData();

  int32 mTransformFlag;
  int32 mVdaType;
  int32 mStreamStrides[4];
  ZUPlatformVertexDeclaration* mPlatformData;
  uint32 mCRC;
  ZUArray<ZCVertexElement> mElements;
};

// The shared device declarations, for the start-up checks and the tests: the number of checksums
// held, and how many declarations use those of one checksum (0 when it is not held).
int32 ZRGetSharedVertexDeclarationKeyCount();
int32 ZRGetSharedVertexDeclarationUserCount(uint32 inCRC);

#define ZCCHANGEDMESHINDEX_MEMBERS(X)                 \
  X(Member, int32, mOldIndex, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mNewIndex, ZREFL_PRIM(Int), 0x0)

struct ZCChangedMeshIndex
{
  ZREFL_DECLARE_MEMBERS(ZCCHANGEDMESHINDEX_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCChangedMeshIndex)
};

// One mesh section: parallel vertex arrays (each non-empty one as long as mVertPositions) and a
// triangle list; the skinning arrays hold four entries per vertex.
#define ZCMESHSECTION_MEMBERS(X)                                                                     \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                                                         \
  X(Member, ZUArray<ZCVector3>, mVertPositions, ZREFL_RECORD(ZCVector3), 0x0)                       \
  X(Member, ZUArray<ZCVector3>, mVertNormals, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZUArray<ZCVector2>, mTextureCoordinates, ZREFL_RECORD(ZCVector2), 0x0)                  \
  X(Member, ZUArray<ZCVector3>, mTextureTangents, ZREFL_RECORD(ZCVector3), 0x0)                     \
  X(Member, ZUArray<ZCVector3>, mTextureBinormals, ZREFL_RECORD(ZCVector3), 0x0)                    \
  X(Member, ZUArray<uint32>, mVertColors, ZREFL_PRIM(UInt), 0x0)                                    \
  X(Member, ZUArray<int32>, mIndices, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZUArray<float>, mBoneWeights, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZUArray<int32>, mBoneIndices, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZUArray<ZCChangedMeshIndex>, mChangedIndices, ZREFL_RECORD(ZCChangedMeshIndex), 0x0)

struct ZCMeshSection
{
  ZREFL_DECLARE_MEMBERS(ZCMESHSECTION_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCMeshSection)
};

// Layouts of the geometry kinds, element by element, on a new declaration.
// Rigid and CPU-skinned mesh sections (vdaType 0 and 3): only the arrays the section has;
// normals bring tangent and binormal, which the vertex fills compute.
void ZFAddMeshSectionElements(ZUVertexDeclaration& ioDeclaration, const ZCMeshSection& inSection);
// The same layout from which arrays a section's vertices carry (a mesh that drops an array it
// cannot use lays out the rest).
void ZFAddMeshSectionElements(ZUVertexDeclaration& ioDeclaration, bool inHasPositions, bool inHasNormals,
                              bool inHasColors, bool inHasTextureCoordinates);
// Sprite particles (1) and film-strip sprite particles (7): the per-particle stream 1 and the
// quad corner in stream 0; orientations 1, 5, 6 and 7 add a normal.
void ZFAddSpriteParticleElements(ZUVertexDeclaration& ioDeclaration, int32 inIsFilmStrip,
                                 int32 inBillboardOrientation);
void ZFAddAnimatedSpriteElements(ZUVertexDeclaration& ioDeclaration);   // 2
void ZFAddMeshParticleElements(ZUVertexDeclaration& ioDeclaration);     // 4
void ZFAddTerrainMeshElements(ZUVertexDeclaration& ioDeclaration);      // 5
void ZFAddShaftParticleElements(ZUVertexDeclaration& ioDeclaration);    // 6

// Builds a declaration for what its user draws; short-lived, on the user's stack.
class ZUVertexDeclarationAssembler
{
public:
  ZUVertexDeclarationAssembler(int32 inVdaType, ZOObject* inObject, const ZCMeshSection* inMeshSection)
      : mVdaType(inVdaType), mObject(inObject), mMeshSection(inMeshSection)
  {
  }
  virtual ~ZUVertexDeclarationAssembler() = default;
  // A new declaration of the layout, with its platform data created.
  virtual ZUVertexDeclaration* Assemble() = 0;

  int32 mVdaType;
  ZOObject* mObject;
  const ZCMeshSection* mMeshSection;
};

class ZURigidMeshVertexDeclarationAssembler : public ZUVertexDeclarationAssembler
{
public:
  ZURigidMeshVertexDeclarationAssembler(ZOObject* inMesh, const ZCMeshSection* inSection)
      : ZUVertexDeclarationAssembler(0, inMesh, inSection)
  {
  }
  ZUVertexDeclaration* Assemble() override;
};

class ZOSkinnedMeshDonk;

// A skinned mesh's section (inSectionIndex: its index in the mesh, which picks the blend-shape
// sections). FillVertices, the CPU skinning into a donk's locked vertex memory, lives with the
// skinned mesh.
class ZUCPUSkinnedMeshVertexDeclarationAssembler : public ZUVertexDeclarationAssembler
{
public:
  ZUCPUSkinnedMeshVertexDeclarationAssembler(ZOObject* inMesh, const ZCMeshSection* inSection,
                                             int32 inSectionIndex = 0)
      : ZUVertexDeclarationAssembler(3, inMesh, inSection), mSectionIndex(inSectionIndex)
  {
  }
  ZUVertexDeclaration* Assemble() override;
  // Writes every vertex of the section, skinned by the donk's bone matrices and moved by its
  // active blend shapes, in the layout Assemble builds.
  void FillVertices(void* outDestination, ZOSkinnedMeshDonk* inDonk);

  int32 mSectionIndex;
};

// Sprite particle units (vdaType 1, or 7 for film strips): stream 0 the shared quad corner,
// stream 1 one record per particle. The unit passes what shapes the layout.
// Shaft particle ribbons (vdaType 6): one stream of position, colour and (u, v).
class ZUShaftParticleVertexDeclarationAssembler : public ZUVertexDeclarationAssembler
{
public:
  explicit ZUShaftParticleVertexDeclarationAssembler(ZOObject* inUnit) : ZUVertexDeclarationAssembler(6, inUnit, nullptr)
  {
  }
  ZUVertexDeclaration* Assemble() override;
};

class ZUSpriteParticleVertexDeclarationAssembler : public ZUVertexDeclarationAssembler
{
public:
  ZUSpriteParticleVertexDeclarationAssembler(ZOObject* inUnit, int32 inIsFilmStrip, int32 inBillboardOrientation)
      : ZUVertexDeclarationAssembler(inIsFilmStrip ? 7 : 1, inUnit, nullptr), mIsFilmStrip(inIsFilmStrip),
        mBillboardOrientation(inBillboardOrientation)
  {
  }
  ZUVertexDeclaration* Assemble() override;

  int32 mIsFilmStrip;
  int32 mBillboardOrientation;
};
