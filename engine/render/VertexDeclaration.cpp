// Vertex declarations, their layouts and the sharing of device declarations. Equal element
// lists share one device declaration through a map keyed by the CRC-32 of the elements; two
// different lists whose checksums collide each keep a declaration of their own under that key.
#include "engine/render/VertexDeclaration.h"

#include "d3d/D3DShaders.h"
#include "foundation/core/CRC.h"
#include "foundation/core/Tree.h"
#include "foundation/platform/PlatformFunctions.h"

#include <new>

// Builds vertex layouts and ties each one to a device declaration. A layout helper appends
// elements to a new ZUVertexDeclaration, which works out offsets and strides as they arrive;
// CreatePlatformData then hashes the finished list and either joins an equal layout's device
// declaration or has a new one made. Destroying a declaration gives up its share, and the last
// user deletes the device object. Two function-static maps carry the shared state, so elements
// must be complete before CreatePlatformData runs, and the checksum it stores must stay unchanged
// until the share is given up.
ZREFL_DEFINE_RECORD(ZCChangedMeshIndex, ZCCHANGEDMESHINDEX_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMeshSection, ZCMESHSECTION_MEMBERS)

namespace
{
// Six fields of four bytes each; CreatePlatformData writes them at offsets 0 to 20.
constexpr int32 kElementKeyBytes = 24;
// Up to 16 elements (384 key bytes) are hashed from the stack.
constexpr int32 kLocalKeyElements = 16;

// One device declaration under a checksum, with the element list it was made from.
struct ZCSharedVertexDeclaration
{
  // Kept because an equal checksum does not prove an equal layout; SameDeviceLayout compares
  // against this list.
  ZUArray<ZCVertexElement> mElements;
  // Owned by this record: the ZUVertexDeclaration objects only borrow the pointer, and it is
  // deleted when the last of them leaves.
  ZUPlatformVertexDeclaration* mPlatformData = nullptr;
  // Users of this one layout, whereas UserCountMap sums over the checksum: colliding layouts with
  // 2 and 1 users give 3 there.
  int32 mUserCount = 0;
};
typedef ZUArray<ZCSharedVertexDeclaration> ZCSharedVertexDeclarationList;

// CRC -> the device declarations of that checksum (one, unless lists collide).
ZUTree<uint32, ZCSharedVertexDeclarationList*>& DeclarationMap()
{
  // A function-local static is built on first use, so the map is ready even for a caller running
  // during static initialisation.
  static ZUTree<uint32, ZCSharedVertexDeclarationList*> sMap;
  return sMap;
}

// CRC -> the number of declarations using the device declarations of that checksum.
ZUTree<uint32, int32>& UserCountMap()
{
  static ZUTree<uint32, int32> sMap;
  return sMap;
}

// Writes the value low byte first, so the key does not depend on the machine's byte order: 0x102
// becomes 02 01 00 00. The cast to unsigned keeps the shifts well defined for negative values.
void PutElementKeyField(uint8* outBytes, int32 inValue)
{
  const uint32 value = uint32(inValue);
  outBytes[0] = uint8(value);
  outBytes[1] = uint8(value >> 8);
  outBytes[2] = uint8(value >> 16);
  outBytes[3] = uint8(value >> 24);
}

// The six fields the device sees; the seventh number is no part of the layout.
bool SameDeviceLayout(const ZUArray<ZCVertexElement>& inA, const ZUArray<ZCVertexElement>& inB)
{
  if (inA.GetLength() != inB.GetLength())
    return false;
  for (int32 i = 0; i < inA.GetLength(); ++i)
  {
    const ZCVertexElement& a = inA[i];
    const ZCVertexElement& b = inB[i];
    if (a.mStream != b.mStream || a.mOffset != b.mOffset || a.mType != b.mType || a.mMethod != b.mMethod ||
        a.mUsage != b.mUsage || a.mUsageIndex != b.mUsageIndex)
      return false;
  }
  return true;
}

// Does nothing for a checksum without an entry (node 0), so the entry has to be inserted before
// the first user is counted.
void ChangeDeclarationUserCount(uint32 inCRC, int32 inDelta)
{
  ZUTree<uint32, int32>& counts = UserCountMap();
  const int32 node = counts.Search(inCRC);
  if (node != 0)
    counts.mNodes[node].mValue += inDelta;
}
}  // namespace

// Size in bytes by element type: type 2 gives 12, type 3 gives 16. A type outside 0-16 gives 0,
// which leaves the stride in AddElement as it was.
int32 ZFGetVertexElementSize(int32 inType)
{
  static const int32 kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
  return inType >= 0 && inType < int32(sizeof(kSizes) / sizeof(kSizes[0])) ? kSizes[inType] : 0;
}

ZUVertexDeclaration::ZUVertexDeclaration(int32 inVdaType)
    : mTransformFlag(1), mVdaType(inVdaType), mStreamStrides{0, 0, 0, 0}, mPlatformData(nullptr), mCRC(0)
{
}

ZUVertexDeclaration::~ZUVertexDeclaration()
{
  if (mPlatformData)
    DestroyPlatformData();
  mElements.Clear();
}

// Places the element at the current end of its stream, so call order fixes the layout. Two
// elements of type 2 (12 bytes) on stream 0 get offsets 0 and 12 and leave a stride of 24; the
// other streams are unaffected.
void ZUVertexDeclaration::AddElement(int32 inStream, int32 inType, int32 inMethod, int32 inUsage,
                                     int32 inUsageIndex, int32 inInstanceFlag)
{
  ZFAssert(inStream >= 0 && inStream < 4);
  if (inUsage == EVEU_PositionT)
  {
    // The pre-transformed position survives only in this flag. The element itself is stored as a
    // plain position, so both kinds produce the same key and can share a device declaration.
    mTransformFlag = 0;
    inUsage = EVEU_Position;
  }
  mElements.Append({inStream, mStreamStrides[inStream], inType, inMethod, inUsage, inUsageIndex, inInstanceFlag});
  mStreamStrides[inStream] += ZFGetVertexElementSize(inType);
}

// Call once the element list is complete; the key covers only what has been added by then.
void ZUVertexDeclaration::CreatePlatformData()
{
  // Layouts are short: their key fits on the stack, longer ones take the heap.
  const int32 keyLength = mElements.GetLength() * kElementKeyBytes;
  uint8 localKey[kLocalKeyElements * kElementKeyBytes];
  ZUArray<uint8> heapKey;
  uint8* key = localKey;
  // 17 elements need 408 bytes, more than the 384 of the stack buffer.
  if (mElements.GetLength() > kLocalKeyElements)
  {
    heapKey.InsertZeroed(0, keyLength);
    key = heapKey.GetBasePtr();
  }
  for (int32 i = 0; i < mElements.GetLength(); ++i)
  {
    const ZCVertexElement& element = mElements[i];
    uint8* out = key + i * kElementKeyBytes;
    PutElementKeyField(out + 0, element.mStream);
    PutElementKeyField(out + 4, element.mOffset);
    PutElementKeyField(out + 8, element.mType);
    PutElementKeyField(out + 12, element.mMethod);
    PutElementKeyField(out + 16, element.mUsage);
    PutElementKeyField(out + 20, element.mUsageIndex);
  }
  mCRC = ZFGetCRC(key, keyLength, 0);
  heapKey.Clear();

  ZUTree<uint32, ZCSharedVertexDeclarationList*>& declarations = DeclarationMap();
  const int32 node = declarations.GetNumNodes() > 0 ? declarations.Search(mCRC) : 0;
  ZCSharedVertexDeclarationList* list = node != 0 ? declarations.GetNode(node).GetValue() : nullptr;
  if (list)
  {
    // Usually a single entry; with colliding checksums the comparison picks the right one, or
    // none, in which case a new entry is added below.
    for (ZCSharedVertexDeclaration& shared : *list)
    {
      if (!SameDeviceLayout(shared.mElements, mElements))
        continue;
      mPlatformData = shared.mPlatformData;
      ++shared.mUserCount;
      ChangeDeclarationUserCount(mCRC, 1);
      return;
    }
  }

  mPlatformData = ZRCreatePlatformVertexDeclaration(this);
  if (!list)
  {
    list = new ZCSharedVertexDeclarationList;
    declarations.Insert(mCRC, list);
    // Starts at 0 because the shared path below adds this first user; a layout joining an existing
    // list keeps the count already there.
    UserCountMap().Insert(mCRC, 0);
  }
  ZCSharedVertexDeclaration* shared = list->AddEmpty();
  // Constructs the record in the slot that AddEmpty returned, before its array member is assigned
  // to.
  new (shared) ZCSharedVertexDeclaration;
  shared->mElements = mElements;
  shared->mPlatformData = mPlatformData;
  shared->mUserCount = 1;
  ChangeDeclarationUserCount(mCRC, 1);
}

// Finds the entry by checksum and then by device pointer, since colliding layouts sit in the same
// list.
void ZUVertexDeclaration::DestroyPlatformData()
{
  ZUTree<uint32, ZCSharedVertexDeclarationList*>& declarations = DeclarationMap();
  const int32 node = declarations.GetNumNodes() > 0 ? declarations.Search(mCRC) : 0;
  ZCSharedVertexDeclarationList* list = node != 0 ? declarations.GetNode(node).GetValue() : nullptr;
  int32 index = -1;
  for (int32 i = 0; list && i < list->GetLength(); ++i)
    if ((*list)[i].mPlatformData == mPlatformData)
      index = i;
  if (index == -1)
  {
    ZFFatalError(u"Exisiting vertex declaration not found while attempting ZUVertexDeclaration::DestroyPlatformData()");
    return;
  }

  ZCSharedVertexDeclaration& shared = (*list)[index];
  ChangeDeclarationUserCount(mCRC, -1);
  // Other declarations still hold this pointer, so only the count drops.
  if (shared.mUserCount > 1)
  {
    --shared.mUserCount;
    return;
  }
  delete shared.mPlatformData;
  list->RemoveAt(index);
  mPlatformData = nullptr;
  // The key leaves both maps together with its last layout, so a later CreatePlatformData starts
  // again with a new list and a zero count.
  if (list->IsEmpty())
  {
    delete list;
    declarations.Delete(mCRC);
    UserCountMap().Delete(mCRC);
  }
}

// Counts checksums, not device declarations: two colliding layouts count as one.
int32 ZRGetSharedVertexDeclarationKeyCount()
{
  return DeclarationMap().GetNumNodes();
}

int32 ZRGetSharedVertexDeclarationUserCount(uint32 inCRC)
{
  const ZUTree<uint32, int32>& counts = UserCountMap();
  const int32 node = counts.Search(inCRC);
  return node != 0 ? counts.GetNode(node).GetValue() : 0;
}

// ---------------------------------------------------------------------------------------------
// Layouts
// ---------------------------------------------------------------------------------------------

void ZFAddMeshSectionElements(ZUVertexDeclaration& ioDeclaration, const ZCMeshSection& inSection)
{
  ZFAddMeshSectionElements(ioDeclaration, !inSection.mVertPositions.IsEmpty(), !inSection.mVertNormals.IsEmpty(),
                           !inSection.mVertColors.IsEmpty(), !inSection.mTextureCoordinates.IsEmpty());
}

// Vertex data has to be packed in this order, as offsets follow from it. With everything present
// the stride is 12 + 36 + 4 + 8 = 60 bytes; without normals the colour moves from offset 48 to 12.
void ZFAddMeshSectionElements(ZUVertexDeclaration& ioDeclaration, bool inHasPositions, bool inHasNormals,
                              bool inHasColors, bool inHasTextureCoordinates)
{
  if (inHasPositions)
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  if (inHasNormals)
  {
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Normal, 0);
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Tangent, 0);
    ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Binormal, 0);
  }
  if (inHasColors)
    ioDeclaration.AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
  if (inHasTextureCoordinates)
    ioDeclaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
}

// Stream 1 carries position, colour and first texture coordinate, stream 0 only the second
// coordinate. Stream 1 takes 40 bytes, or 44 for a film strip, whose first coordinate has a fourth
// component.
void ZFAddSpriteParticleElements(ZUVertexDeclaration& ioDeclaration, int32 inIsFilmStrip,
                                 int32 inBillboardOrientation)
{
  ioDeclaration.AddElement(1, EVET_Float3, 0, EVEU_Position, 0, 4);
  ioDeclaration.AddElement(1, EVET_Float4, 0, EVEU_Color, 0, 4);
  ioDeclaration.AddElement(1, inIsFilmStrip ? EVET_Float4 : EVET_Float3, 0, EVEU_TextureCoordinate, 0, 4);
  ioDeclaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 1, 4);
  // Orientations 1, 5, 6 and 7 add a normal at the end of stream 1, growing it by 12 bytes to 52,
  // or 56 for a film strip.
  if (inBillboardOrientation == 1 || (inBillboardOrientation >= 5 && inBillboardOrientation <= 7))
    ioDeclaration.AddElement(1, EVET_Float3, 0, EVEU_Normal, 0, 4);
}

// Packs to 40 bytes: the colour is a four-byte packed value, and the texture coordinate has three
// components.
void ZFAddAnimatedSpriteElements(ZUVertexDeclaration& ioDeclaration)
{
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Normal, 0);
  ioDeclaration.AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_TextureCoordinate, 0);
}

// Packs to 72 bytes; unlike a mesh section, the colour takes three floats, and a point size
// precedes the texture coordinate.
void ZFAddMeshParticleElements(ZUVertexDeclaration& ioDeclaration)
{
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Normal, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Tangent, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Binormal, 0);
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Color, 0);
  ioDeclaration.AddElement(0, EVET_Float1, 0, EVEU_PointSize, 0);
  ioDeclaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
}

void ZFAddTerrainMeshElements(ZUVertexDeclaration& ioDeclaration)
{
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
}

void ZFAddShaftParticleElements(ZUVertexDeclaration& ioDeclaration)
{
  ioDeclaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  ioDeclaration.AddElement(0, EVET_Float4, 0, EVEU_Color, 0);
  ioDeclaration.AddElement(0, EVET_Float2, 0, EVEU_TextureCoordinate, 0);
}

// The caller receives a new declaration that already holds its share; deleting it gives the share
// back. Without a mesh section the element list stays empty.
ZUVertexDeclaration* ZURigidMeshVertexDeclarationAssembler::Assemble()
{
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(mVdaType);
  if (mMeshSection)
    ZFAddMeshSectionElements(*declaration, *mMeshSection);
  declaration->CreatePlatformData();
  return declaration;
}

ZUVertexDeclaration* ZUCPUSkinnedMeshVertexDeclarationAssembler::Assemble()
{
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(mVdaType);
  if (mMeshSection)
    ZFAddMeshSectionElements(*declaration, *mMeshSection);
  declaration->CreatePlatformData();
  return declaration;
}

ZUVertexDeclaration* ZUShaftParticleVertexDeclarationAssembler::Assemble()
{
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(mVdaType);
  ZFAddShaftParticleElements(*declaration);
  declaration->CreatePlatformData();
  return declaration;
}

// The film-strip flag and orientation change the element list, so variants with different layouts
// get separate device declarations.
ZUVertexDeclaration* ZUSpriteParticleVertexDeclarationAssembler::Assemble()
{
  ZUVertexDeclaration* declaration = new ZUVertexDeclaration(mVdaType);
  ZFAddSpriteParticleElements(*declaration, mIsFilmStrip, mBillboardOrientation);
  declaration->CreatePlatformData();
  return declaration;
}
