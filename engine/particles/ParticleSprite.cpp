/*
 * Simulates and draws sprite particles for a particle system donk. A unit holds the shared
 * settings and bakes them, with its nodes, into one flat block, while the per-donk state lives in
 * a unit data object with a slot pool, a staging array and a vertex buffer. Tick samples the donk,
 * spawns into the pool, then ages, moves and expires the particles by reading that block.
 * FillVertexData turns live particles into instance records, and Draw uploads them and draws one
 * quad per record. Init must fix the record layout before unit data is sized or nodes are baked,
 * and the shared quad buffers must exist before drawing.
 */
#include "engine/particles/ParticleSprite.h"
#include "engine/particles/ParticleFlowControl.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "engine/particles/Particles.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/FluidDonk.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

ZREFL_DEFINE_RECORD(ZCParticleSpurt, ZCPARTICLESPURT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleUnitBase, ZOPARTICLEUNITBASE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleUnitSpriteBase, ZOPARTICLEUNITSPRITEBASE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleUnit, ZOPARTICLEUNIT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSpriteFilmStripParticleUnit, ZOSPRITEFILMSTRIPPARTICLEUNIT_MEMBERS)

uint32 gParticleEngineFrameCount = 0;
// While this is nonzero, PostLoad skips baking and BakeNodes keeps the node lists it would
// otherwise clear.
int32 gIsCachingShaderUsage = 0;

namespace
{
// Being non-null also marks the whole set of shared buffers as created, which is what
// ZRCreateParticleBuffers tests.
ZUPlatformIndexBuffer* sQuadIndexBuffer = nullptr;
ZUPlatformVertexBuffer* sCornerBuffer = nullptr;
ZUPlatformVertexBuffer* sSingleSpriteBuffer = nullptr;

template <class T>
T* At(uint8* inBase, int32 inOffset)
{
  return reinterpret_cast<T*>(inBase + inOffset);
}
// Offsets count from the start of the baked block. Zero is where the header sits, so no record can
// be there and it can stand for "this unit has no such node".
template <class T>
const T* RecordAt(const uint8* inBlock, uint32 inOffset)
{
  return inOffset ? reinterpret_cast<const T*>(inBlock + inOffset) : nullptr;
}

// Reads a packed function: parameter functions look their id up in the donk's list.
template <class T>
T EvaluatePacked(const ZCPackedUserFunction<T>& inFunction, float inInput, const ZUArray<ZCUserFunctionParam>* inParams)
{
  // A parameter function needs the donk's list. Without one it falls back to its minimum, so a
  // unit with no donk still gets a defined value.
  if (inParams && inFunction.mFunctionType == EUFT_Param)
    return inFunction.EvaluateWithParams(inInput, *inParams);
  if (inFunction.mFunctionType == EUFT_Param)
    return inFunction.mMin;
  return inFunction.Evaluate(inInput);
}

const ZUArray<ZCUserFunctionParam>* ParamsOf(const ZUParticleUnitDataBase* inData)
{
  return inData->mUserFunctionParams;
}

// Takes the pointer by reference and nulls it, so a second call on the same pointer does nothing.
void ReleaseBuffer(ZUPlatformGraphicsBuffer*& ioBuffer)
{
  if (!ioBuffer)
    return;
  ioBuffer->Release();
  delete ioBuffer;
  ioBuffer = nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared render buffers.
// ---------------------------------------------------------------------------------------------

void ZRCreateParticleBuffers()
{
  // The existing index buffer makes repeated calls harmless, and without a device nothing is
  // created. ZRReleaseParticleBuffers must run before the set can be built again.
  if (!gD3DDevice || sQuadIndexBuffer)
    return;
  sQuadIndexBuffer = ZRCreateIndexBuffer();
  sQuadIndexBuffer->Create(kParticleQuadIndexCount, 2, 0);
  if (sQuadIndexBuffer->Lock(0, 0, 0) == 0 && sQuadIndexBuffer->mLockedBufferArea)
  {
    uint16* indices = static_cast<uint16*>(sQuadIndexBuffer->mLockedBufferArea);
    for (int32 k = 0; k < kParticleQuadCount; ++k)
    {
      // Quad k uses vertices 4k to 4k+3 in two triangles that share a diagonal. For k = 1 the
      // indices are 4, 5, 6 and 4, 6, 7. Indices are 16-bit, so the quad count must keep 4k+3
      // within 65535.
      const uint16 base = uint16(4 * k);
      const uint16 quad[6] = {base, uint16(base + 1), uint16(base + 2), base, uint16(base + 2), uint16(base + 3)};
      std::memcpy(indices + 6 * k, quad, sizeof(quad));
    }
    sQuadIndexBuffer->Unlock();
  }
  sCornerBuffer = ZRCreateVertexBuffer();
  sCornerBuffer->Create(4, 8, 0);
  if (sCornerBuffer->Lock(0, 0, 0) == 0 && sCornerBuffer->mLockedBufferArea)
  {
    // The four corners as two floats each, in the order the first six indices expect: (0,0),
    // (0,1), (1,1), (1,0).
    static const float kCorners[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    std::memcpy(sCornerBuffer->mLockedBufferArea, kCorners, sizeof(kCorners));
    sCornerBuffer->Unlock();
  }
  sSingleSpriteBuffer = ZRCreateVertexBuffer();
  // Room for four records of 40 bytes, the size of an instance record with neither film strip
  // frame nor velocity.
  sSingleSpriteBuffer->Create(4, 40, 1);
  // This struct shares the same pointers and owns nothing, so it has to be cleared whenever the
  // buffers are released.
  gBillboardSpriteBuffers = ZCBillboardSpriteBuffers{sCornerBuffer, sSingleSpriteBuffer, sQuadIndexBuffer};
  ZFRestoreFluidDonkBuffers();
}

void ZRReleaseParticleBuffers()
{
  // The fluid donks' instance buffers go and come back with the particles'.
  ZFReleaseFluidDonkBuffers();
  ZFReleaseFluidParticleBuffers();
  // The array holds copies of the pointers. ReleaseBuffer nulls just those copies, which is why
  // the three statics are cleared by hand afterwards.
  ZUPlatformGraphicsBuffer* buffers[3] = {sQuadIndexBuffer, sCornerBuffer, sSingleSpriteBuffer};
  for (ZUPlatformGraphicsBuffer*& buffer : buffers)
    ReleaseBuffer(buffer);
  sQuadIndexBuffer = nullptr;
  sCornerBuffer = nullptr;
  sSingleSpriteBuffer = nullptr;
  gBillboardSpriteBuffers = ZCBillboardSpriteBuffers{nullptr, nullptr, nullptr};
}

ZUPlatformIndexBuffer* ZRGetParticleQuadIndexBuffer()
{
  return sQuadIndexBuffer;
}
ZUPlatformVertexBuffer* ZRGetParticleCornerBuffer()
{
  return sCornerBuffer;
}
ZUPlatformVertexBuffer* ZRGetSingleSpriteInstanceBuffer()
{
  return sSingleSpriteBuffer;
}

// ---------------------------------------------------------------------------------------------
// Unit data.
// ---------------------------------------------------------------------------------------------

ZUParticleUnitDataBase::ZUParticleUnitDataBase(ZOParticleUnitBase* inUnit, ZOParticleSystemDonk* inDonk)
    : mUnit(inUnit), mDonk(inDonk), mUserFunctionParams(inDonk ? &inDonk->mUserFunctionParams : nullptr),
      mLiveCount(0), mNewestIndex(-1), mVertexRecordSize(0), mFilledRecordCount(0), mVertexBuffer(nullptr),
      mLastFilledFrame(0), mSpawnAccumulator(0.0f), mFlowLevel(1.0f), mEnvelopeLevel(1.0f),
      mIsInParticleSystemEditor(inDonk ? inDonk->mIsInParticleSystemEditor : 0)
{
  // Derived constructors size their arrays from the unit's clamped particle count and its stride.
  // This base constructor runs first, so initialising the unit here guarantees those values are
  // ready.
  if (inUnit && !inUnit->IsAnyFlags(EOF_IsInitted))
    inUnit->Init();
}

ZUParticleUnitDataBase::~ZUParticleUnitDataBase()
{
  // ReleaseBuffer needs a reference to a base-class pointer, which the member's own type cannot
  // bind to. A local goes through it and the member is cleared separately.
  ZUPlatformGraphicsBuffer* buffer = mVertexBuffer;
  ReleaseBuffer(buffer);
  mVertexBuffer = nullptr;
}

// Restarts emission without freeing the staging array or vertex buffer. The filled record count
// can stay as it is, because Draw takes the smaller of it and the live count, which is now zero.
void ZUParticleUnitDataBase::Reset()
{
  mSpawnAccumulator = 0.0f;
  mLiveCount = 0;
  mLastFilledFrame = 0;
  mFlowLevel = 1.0f;
  mEnvelopeLevel = 1.0f;
}

ZUParticleBaseSpriteUnitData::ZUParticleBaseSpriteUnitData(ZOParticleUnitSpriteBase* inUnit,
                                                           ZOParticleSystemDonk* inDonk)
    : ZUParticleUnitDataBase(inUnit, inDonk), mStep(0.0f), mIsSpawning(0), mOwnerVelocity(1.0f, 1.0f, 1.0f),
      mUserFunctionParamCount(0), mDonkWorldPosition(0.0f, 0.0f, 0.0f), mElapsedTime(0.0f), mRotationAccumulator(0.0f)
{
  mVertexRecordSize = inUnit->GetInstanceRecordSize();
  // A negative count becomes zero and a large one is clamped, the same rule the particle pool
  // uses. With 40-byte records, 100 particles need 4000 bytes of staging.
  const int32 count = std::max(0, std::min(inUnit->mMaxParticleCount, kMaxSpriteParticleCount));
  mVertexData.assign(size_t(count) * size_t(mVertexRecordSize), 0);
}

void ZUParticleBaseSpriteUnitData::Reset()
{
  ZUParticleUnitDataBase::Reset();
  mElapsedTime = 0.0f;
  mRotationAccumulator = 0.0f;
}

// Hands out a slot index, or -1 when the pool is full. Freed slots are reused first, then
// untouched ones from the high-water mark. The slot's old contents are not cleared here;
// SpawnParticle does that.
int32 ZCParticleSlotPool::Take()
{
  int32 index = -1;
  if (mFreeHead >= 0)
  {
    index = mFreeHead;
    // A free slot stores the index of the next free slot in its first four bytes, so popping the
    // head means reading the link out of the slot being taken.
    std::memcpy(&mFreeHead, GetSlot(index), sizeof(int32));
  }
  else if (mHighWater < mCapacity)
  {
    index = mHighWater++;
  }
  if (index >= 0)
    ++mUsedCount;
  return index;
}

// Returns a slot to the pool. The caller must have unlinked the particle already, because its
// first four bytes may be overwritten by the free-list link.
void ZCParticleSlotPool::Give(int32 inIndex)
{
  --mUsedCount;
  // The topmost slot just lowers the mark, which keeps scans up to mHighWater short and keeps
  // every listed free index below it. With a mark of 5, giving back 4 makes it 4; giving back 1
  // then puts 1 at the head of the free list, and the next Take returns 1.
  if (inIndex == mHighWater - 1)
  {
    --mHighWater;
    return;
  }
  std::memcpy(GetSlot(inIndex), &mFreeHead, sizeof(int32));
  mFreeHead = inIndex;
}

// Forgets all slots without touching their memory. Stale records do no harm, since scans stop at
// the high-water mark and a slot is zeroed when it is next spawned into.
void ZCParticleSlotPool::Clear()
{
  mFreeHead = -1;
  mHighWater = 0;
  mUsedCount = 0;
}

ZUParticleManagedSpriteUnitData::ZUParticleManagedSpriteUnitData(ZOParticleUnitSpriteBase* inUnit,
                                                                 ZOParticleSystemDonk* inDonk)
    : ZUParticleBaseSpriteUnitData(inUnit, inDonk)
{
  mPool.mCapacity = std::max(0, std::min(inUnit->mMaxParticleCount, kMaxSpriteParticleCount));
  mPool.mStride = inUnit->mParticleDataStride;
  const size_t bytes = size_t(mPool.mCapacity) * size_t(mPool.mStride);
  mPool.mRecords = bytes ? static_cast<uint8*>(std::calloc(bytes, 1)) : nullptr;
  // If the allocation fails or is empty, a capacity of zero makes Take return -1 and brings the
  // spawn cap in TickCore to zero, so the unit simply emits nothing.
  if (!mPool.mRecords)
    mPool.mCapacity = 0;
}

ZUParticleManagedSpriteUnitData::~ZUParticleManagedSpriteUnitData()
{
  std::free(mPool.mRecords);
}

void ZUParticleManagedSpriteUnitData::Reset()
{
  ZUParticleBaseSpriteUnitData::Reset();
  mPool.Clear();
  mNewestIndex = -1;
}

ZUParticleSimpleSpriteUnitData::ZUParticleSimpleSpriteUnitData(ZOParticleUnitSpriteBase* inUnit,
                                                               ZOParticleSystemDonk* inDonk)
    : ZUParticleManagedSpriteUnitData(inUnit, inDonk), mNextSpurt(0)
{
}

void ZUParticleSimpleSpriteUnitData::Reset()
{
  ZUParticleManagedSpriteUnitData::Reset();
  // The spurt list plays from its first entry again, matching the elapsed time that the base Reset
  // has set to zero.
  mNextSpurt = 0;
}

// ---------------------------------------------------------------------------------------------
// Unit base and sprite base.
// ---------------------------------------------------------------------------------------------

ZOParticleUnitBase::ZOParticleUnitBase()
    : mMaxParticleCount(0), mMaterial(nullptr), mUnitSpawnDuration(0.0f), mUseWorldSpaceVerts(0),
      mParticleSystem(nullptr), mUnitNode(nullptr), mUsedMaterialFlags(0), mVertexDeclaration(nullptr)
{
}

ZOParticleUnitBase::~ZOParticleUnitBase()
{
  delete mVertexDeclaration;
  mVertexDeclaration = nullptr;
}

void ZOParticleUnitBase::PostLoad()
{
  // Makes the unit's node its local container before the base PostLoad runs, loading the node
  // first if its 0x80 flag is not set. Once the two pointers match, a later call skips this.
  if (mUnitNode && static_cast<ZOObject*>(mUnitNode) != mLocalContainer)
  {
    if (!mUnitNode->IsAnyFlags(0x80))
      mUnitNode->PostLoad();
    mLocalContainer = mUnitNode;
  }
  ZOObject::PostLoad();
}

void ZOParticleUnitBase::FillVertexData(ZUParticleUnitDataBase*, const ZUCameraView*)
{
}

ZUParticleUnitDataBase* ZOParticleUnitBase::CreateUnitData(ZOParticleSystemDonk*)
{
  return nullptr;
}

void ZOParticleUnitBase::Tick(ZUParticleUnitDataBase*)
{
}

void ZOParticleUnitBase::Draw(ZUParticleUnitDataBase*, const ZUCameraView*, const ZCRenderLight*, ZOParticleSystemDonk*,
                              int32)
{
}

void ZOParticleUnitBase::Init()
{
}

// Replaces the data with a fresh object for the same donk, so all live particles are lost. The
// slot owns its object. An empty slot has no donk to carry over, so its new data is built without
// one.
void ZOParticleUnitBase::RecreateUnitData(ZUParticleUnitDataBase** ioUnitData)
{
  if (!ioUnitData)
    return;
  // Must be read before the delete, since the old data is the one place this function can learn
  // the donk from.
  ZOParticleSystemDonk* donk = *ioUnitData ? (*ioUnitData)->mDonk : nullptr;
  delete *ioUnitData;
  *ioUnitData = CreateUnitData(donk);
}

float ZOParticleUnitBase::GetBoundingRadius(ZOVisibleDonk*)
{
  return 0.0f;
}

// Material flags are cached per donk, so after a change each donk that plays this unit's particle
// system has to recompute them.
void ZOParticleUnitBase::RefreshDonkMaterialFlags()
{
  if (!mParticleSystem || !ZOParticleSystemDonk::sClass)
    return;
  for (ZUObjectIterator<ZOParticleSystemDonk> it(ZOParticleSystemDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    if (it.GetCurrent()->mParticleSystem == mParticleSystem)
      it.GetCurrent()->UpdateUsedMaterialFlags();
}

ZOParticleUnitSpriteBase::ZOParticleUnitSpriteBase()
    : mBillboardOrientation(0), mVelocityDataOffset(0), mRotationRateDataOffset(0), mInitialSizeDataOffset(0),
      mPerlinNoiseDataOffset(0), mPhrictionDataOffset(0), mUnityData(nullptr), mParticleDataStride(0)
{
  mParticleUpdateNodes.Clear();
  mParticleInitNodes.Clear();
}

ZOParticleUnitSpriteBase::~ZOParticleUnitSpriteBase()
{
  std::free(mUnityData);
  mUnityData = nullptr;
}

// Turns an orientation mode into the number Draw passes to the vertex shader. The modes with a
// nonzero result are exactly those for which UsesVelocity is true, so a new mode has to be
// considered in both.
float ZOParticleUnitSpriteBase::GetOrientationConstant(int32 inBillboardOrientation)
{
  switch (inBillboardOrientation)
  {
    case 1:
      return 1.0f;
    case 5:
      return -1.0f;
    case 6:
      return -0.5f;
    case 7:
      return 0.5f;
    default:
      return 0.0f;
  }
}

bool ZOParticleUnitSpriteBase::UsesVelocity(int32 inBillboardOrientation)
{
  return inBillboardOrientation == 1 || (inBillboardOrientation >= 5 && inBillboardOrientation <= 7);
}

int32 ZOParticleUnitSpriteBase::GetInstanceRecordSize() const
{
  // The 40 bytes are ten floats: position 3, colour 4, size 2, rotation 1. A film strip adds its
  // frame and a velocity mode adds three floats, so the largest record is 56 bytes. The writer in
  // FillVertexData and the vertex declaration must agree with this.
  return 40 + (IsFilmStrip() ? 4 : 0) + (UsesVelocity(mBillboardOrientation) ? 12 : 0);
}

// Prepares what unit data and baking depend on: the clamped particle count, the particle layout
// and the vertex declaration. Outside the editor it may run once per unit.
void ZOParticleUnitSpriteBase::Init()
{
  if (!gIsEditor && IsAnyFlags(EOF_IsInitted))
    ZFAssertFailed("gIsEditor || !IsAnyFlags( EOF_IsInitted )", "ParticleSprite", __LINE__);
  // Set before anything else is done, because BakeNodes calls Init when the flag is missing. Set
  // later, the two would call each other without end.
  SetFlags(EOF_IsInitted);
  if (mMaxParticleCount > kMaxSpriteParticleCount)
  {
    // Particle links are 16-bit: more would corrupt the lists.
    ZFPrintf(gTextWriter, u"Particle unit %ls asks for %d particles; clamped to %d", GetFullPath().GetCString(),
             mMaxParticleCount, kMaxSpriteParticleCount);
    mMaxParticleCount = kMaxSpriteParticleCount;
  }
  ComputeDataLayout();
  if (!mVertexDeclaration)
  {
    ZUSpriteParticleVertexDeclarationAssembler assembler(this, IsFilmStrip(), mBillboardOrientation);
    mVertexDeclaration = assembler.Assemble();
  }
}

// Decides which optional fields a particle record carries and where. Nodes state their needs as
// flags, and fields are appended after the fixed part in a fixed order. The node lists must still
// be filled when this runs.
void ZOParticleUnitSpriteBase::ComputeDataLayout()
{
  int32 stride = kSpriteParticleFixedSize;
  uint32 flags = 0;
  for (ZOParticleUpdateNode* node : mParticleUpdateNodes)
    if (node)
      flags |= node->GetRequiredDataFlags();
  for (ZOParticleInitNode* node : mParticleInitNodes)
    if (node)
      flags |= node->GetRequiredDataFlags();
  // The frame number comes directly after the fixed part, ahead of the optional fields, so its
  // position does not depend on which nodes are present.
  if (IsFilmStrip())
    stride += 4;
  // Reserves room for a field if some node asked for it and returns its offset. Zero means "not
  // present", which cannot clash with a real offset since the fixed part comes first. With
  // velocity and initial size alone, they land at the starting stride and 12 bytes after it, and
  // the stride grows by 24.
  auto take = [&](uint32 inFlag, int32 inSize) {
    if (!(flags & inFlag))
      return 0;
    const int32 offset = stride;
    stride += inSize;
    return offset;
  };
  mVelocityDataOffset = take(EPDF_Velocity, 12);
  mRotationRateDataOffset = take(EPDF_RotationRate, 4);
  mInitialSizeDataOffset = take(EPDF_InitialSize, 12);
  mPerlinNoiseDataOffset = take(EPDF_PerlinNoiseFactor, 4);
  mPhrictionDataOffset = take(EPDF_PhrictionFactor, 4);
  mParticleDataStride = stride;
}

void ZOParticleUnitSpriteBase::HandleDonkMoved(ZUParticleUnitDataBase*, ZOParticleSystemDonk*, const ZUCameraView*)
{
}

// Brings the staging records up to date if needed, uploads them and draws one instanced quad per
// particle. It draws nothing without live particles, filled records or a device.
void ZOParticleUnitSpriteBase::Draw(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inView, const ZCRenderLight* inLight,
                                    ZOParticleSystemDonk* inDonk, int32 inPickID)
{
  if (!ioUnitData || ioUnitData->mLiveCount <= 0)
    return;
  if (gIsEditor)
  {
    // In the editor the records are filled on demand, and the frame number keeps several passes in
    // one frame from refilling them.
    if (ioUnitData->mLastFilledFrame != gParticleEngineFrameCount)
    {
      FillVertexData(ioUnitData, inView);
      ioUnitData->mLastFilledFrame = gParticleEngineFrameCount;
    }
  }
  else if (mUseWorldSpaceVerts)
  {
    // World-space particles were placed for the donk's position at the last tick. If it has moved
    // since, they are shifted and the records rewritten before the upload.
    HandleDonkMoved(ioUnitData, inDonk, inView);
  }
  // The two counts can differ, since particles may spawn or expire after the last fill. Taking the
  // smaller never reads past the written records: 30 filled and 20 live draws 20.
  const int32 count = std::min(ioUnitData->mFilledRecordCount, ioUnitData->mLiveCount);
  if (count <= 0 || !gD3DDevice)
    return;

  // The upload: the ticker only wrote the staging records.
  const int32 recordSize = ioUnitData->mVertexRecordSize;
  const int32 capacity = int32(ioUnitData->mVertexData.size() / size_t(std::max(1, recordSize)));
  // Created on first draw at the staging array's full capacity, so it never has to grow, whatever
  // the count is later.
  if (!ioUnitData->mVertexBuffer)
  {
    ioUnitData->mVertexBuffer = ZRCreateVertexBuffer();
    ioUnitData->mVertexBuffer->Create(std::max(1, capacity), recordSize, 1);
  }
  if (ioUnitData->mVertexBuffer->Lock(0, count * recordSize, 4) == 0 && ioUnitData->mVertexBuffer->mLockedBufferArea)
  {
    std::memcpy(ioUnitData->mVertexBuffer->mLockedBufferArea, ioUnitData->mVertexData.data(),
                size_t(count) * size_t(recordSize));
    ioUnitData->mVertexBuffer->Unlock();
  }

  // Only the fourth component of the constant carries a value, the orientation number for this
  // unit's billboard mode.
  const float orientation[4] = {0.0f, 0.0f, 0.0f, GetOrientationConstant(mBillboardOrientation)};
  ZRSetVertexShaderConstants(39, orientation, 1);

  ZOObject* material = nullptr;
  if (inDonk)
    inDonk->GetMaterialForDraw(material, inPickID, mMaterial);
  else
    material = mMaterial;
  int32 cullSet = 0;
  if (material && material->IsOfClass(ZODerivedMaterial::sClass))
    static_cast<ZODerivedMaterial*>(material)->ApplyForLight(inView, inLight, inDonk, mVertexDeclaration, 0, &cullSet);

  // Stream 0 supplies the four shared corners and stream 1 one record per particle. For 100
  // particles the same two triangles are drawn 100 times, each time with the next record.
  ZRSetVertexBuffer(0, sCornerBuffer);
  ZRSetVertexBuffer(1, ioUnitData->mVertexBuffer);
  ZRBeginParticleInstancing(count);
  ZRSetIndexBuffer(sQuadIndexBuffer);
  // An indexed triangle list over the 4 corners, 2 triangles, once per instance.
  ZRDrawIndexedPrimitive(3, 0, 3, 0, 2);
  ZRSetIndexBuffer(nullptr);
  ZREndParticleInstancing();
  // The material's cull mode is the draw's own: the view's goes back.
  if (cullSet && inView)
    ZRSetCullMode(inView->mCullClockwise);
}

// ---------------------------------------------------------------------------------------------
// ZOParticleUnit.
// ---------------------------------------------------------------------------------------------

ZOParticleUnit::ZOParticleUnit()
    : mChainingDistanceClamp(0.0f), mChainVelocityFactor(0.0f), mLocalOffsetPosition(0.0f, 0.0f, 0.0f),
      mPhriction(0.0f), mGravitation(0.0f), mParticlesPerSecond(0.0f), mSecondsPerParticle(0.0f)
{
  mSpurts.Clear();
  mTimeToLive = ZCFloatUserFunction();
}

void ZOParticleUnit::PostLoad()
{
  // Baking comes before the base PostLoad. Templates are not baked.
  if (!IsTemplate() && !gIsCachingShaderUsage)
    BakeNodes();
  ZOParticleUnitSpriteBase::PostLoad();
}

void ZOParticleUnit::OnMemberVarChanged(const ZChar* inPath)
{
  ZOParticleUnitSpriteBase::OnMemberVarChanged(inPath);
  // The reciprocal has to be refreshed before baking, because the block stores both values. A rate
  // of 4 gives 0.25 seconds per particle.
  if (inPath && ZUString(inPath) == ZUString(u"mParticlesPerSecond"))
    mSecondsPerParticle = 1.0f / mParticlesPerSecond;
  BakeNodes();
}

// The concrete type matters: Tick, FillVertexData and HandleDonkMoved cast the data back to it
// without a check. The caller owns the result.
ZUParticleUnitDataBase* ZOParticleUnit::CreateUnitData(ZOParticleSystemDonk* inDonk)
{
  return new ZUParticleSimpleSpriteUnitData(this, inDonk);
}

void ZOParticleUnit::Init()
{
  ZOParticleUnitSpriteBase::Init();
  // A rate of zero gives infinity here. TickCore tests the rate itself before using the interval,
  // so it is not read in that case.
  mSecondsPerParticle = 1.0f / mParticlesPerSecond;
  BakeNodes();
}

// Not meant to be reached for this kind of unit: it asserts, then returns zero.
float ZOParticleUnit::GetBoundingRadius(ZOVisibleDonk*)
{
  ZFAssertFailed("0", "ParticleSprite", __LINE__);
  return 0.0f;
}

// Packs the unit's settings, node parameters, lifetime curve and spurts into one block that the
// simulation reads instead of the objects. It makes two passes over the nodes, first to measure
// and then to write, and both must visit them in the same way.
void ZOParticleUnit::BakeNodes()
{
  // Init bakes as well, so a block may already exist after this call. Outside the editor the next
  // test then returns, and in the editor the block is built again.
  if (!IsAnyFlags(EOF_IsInitted))
    Init();
  if (mUnityData)
  {
    if (!gIsEditor)
      return;
    std::free(mUnityData);
    mUnityData = nullptr;
  }
  uint32 counter = kSpriteUnitBlockSizingStart;
  // With a null block BakeParameters just advances the counter by the space the node will need.
  for (ZOParticleInitNode* node : mParticleInitNodes)
    if (node)
      node->BakeParameters(nullptr, 0, counter);
  for (ZOParticleUpdateNode* node : mParticleUpdateNodes)
    if (node)
      node->BakeParameters(nullptr, 0, counter);
  const int32 keyCount = mTimeToLive.mCurveInterpolator.mCurveData.GetLength();
  // Spurts take 8 bytes each and lifetime curve keys 16. Three spurts and two keys add 24 + 32 =
  // 56 bytes to what the nodes asked for.
  const uint32 size = counter + 8u * uint32(mSpurts.GetLength()) + 16u * uint32(keyCount);
  // Zeroed memory matters: the header's offset for a node that is absent stays zero, which readers
  // take as "no record". If the allocation fails the unit has no block, and Tick and
  // FillVertexData do nothing.
  uint8* block = static_cast<uint8*>(std::calloc(size, 1));
  if (!block)
    return;
  ZCSpriteUnitBlockHeader* header = reinterpret_cast<ZCSpriteUnitBlockHeader*>(block);
  uint8* cursor = block + EPBW_FirstRecord;
  header->mTimeToLive.PackInto(mTimeToLive, cursor);
  // Node records continue from where the lifetime function's packing stopped, and every offset is
  // relative to the start of the block.
  uint32 position = uint32(cursor - block);
  for (ZOParticleInitNode* node : mParticleInitNodes)
    if (node)
      node->BakeParameters(block, size, position);
  for (ZOParticleUpdateNode* node : mParticleUpdateNodes)
    if (node)
      node->BakeParameters(block, size, position);
  const uint32 spurtBytes = 8u * uint32(mSpurts.GetLength());
  ZFAssert(position + spurtBytes <= size);
  // The test is repeated outside the assertion so that a size mismatch drops the block instead of
  // letting the spurt copy run past its end.
  if (position + spurtBytes > size)
  {
    std::free(block);
    return;
  }
  // Copied as raw bytes and read back in TickCore as an array, so a spurt must stay a plain 8-byte
  // record.
  if (spurtBytes)
    std::memcpy(block + position, mSpurts.GetBasePtr(), spurtBytes);
  // These are copies. The simulation reads the header, so changing a member of the unit has no
  // effect there until the block is baked again.
  header->mVelocityDataOffset = mVelocityDataOffset;
  header->mParticleDataStride = mParticleDataStride;
  header->mPhrictionDataOffset = mPhrictionDataOffset;
  header->mPerlinNoiseDataOffset = mPerlinNoiseDataOffset;
  header->mRotationRateDataOffset = mRotationRateDataOffset;
  header->mUseWorldSpaceVerts = mUseWorldSpaceVerts;
  header->mLocalOffsetPosition = mLocalOffsetPosition;
  header->mMaxParticleCount = mMaxParticleCount;
  header->mParticlesPerSecond = mParticlesPerSecond;
  header->mSecondsPerParticle = mSecondsPerParticle;
  header->mPhriction = mPhriction;
  header->mChainingDistanceClamp = mChainingDistanceClamp;
  header->mChainVelocityFactor = mChainVelocityFactor;
  header->mSpurtCount = mSpurts.GetLength();
  header->mSpurtListOffset = position;
  header->mDuration = mParticleSystem ? mParticleSystem->mDuration : 0.0f;
  header->mShouldLoopInGame = mParticleSystem ? mParticleSystem->mShouldLoopInGame : 0;
  // Stored once the block is complete, so a failure above never leaves a half-filled block behind.
  mUnityData = block;

  // After this a new layout computation would find no nodes and drop all optional fields, one more
  // reason why Init must not run twice outside the editor.
  if (!gIsEditor && !gIsCachingShaderUsage)
  {
    // Outside the editor the block is never rebuilt: the nodes are not needed any more.
    mParticleInitNodes.Clear();
    mParticleUpdateNodes.Clear();
    if (mUnitNode)
    {
      for (ZCEditNetworkNodeIO& input : mUnitNode->mInputs)
        input.mConnections.Clear();
    }
  }
}

// Advances one donk's particles by a frame. It does nothing until the unit has a baked block.
void ZOParticleUnit::Tick(ZUParticleUnitDataBase* ioUnitData)
{
  if (!ioUnitData || !mUnityData)
    return;
  ZUParticleSimpleSpriteUnitData* data = static_cast<ZUParticleSimpleSpriteUnitData*>(ioUnitData);
  PrepareTick(data);
  TickCore(data);
}

// Samples the frame's inputs from the donk and the clock into the unit data. It must run before
// TickCore, which takes its step and spawning state from there.
void ZOParticleUnit::PrepareTick(ZUParticleSimpleSpriteUnitData* ioData)
{
  const float timeScale = mParticleSystem ? mParticleSystem->mTimeScale : 1.0f;
  // The system's time scale slows or speeds everything at once: a frame of 0.02 s at scale 0.5
  // gives a step of 0.01 s.
  ioData->mStep = timeScale * gFrameDeltaTime;
  ZOParticleSystemDonk* donk = ioData->mDonk;
  ioData->mOwnerVelocity =
      (donk && donk->mOwner) ? ZFGetDonkOwnerVelocity(donk->mOwner) : ZCVector3(1.0f, 1.0f, 1.0f);
  ioData->mIsSpawning = donk ? (donk->IsSpawning() ? 1 : 0) : 0;
  ioData->mUserFunctionParamCount = ioData->mUserFunctionParams ? ioData->mUserFunctionParams->GetLength() : 0;
  // HandleDonkMoved measures from this position to find how far the donk has moved since the tick.
  ioData->mDonkWorldPosition = donk ? donk->mObjectToWorld.GetTranslation() : ZCVector3(0.0f, 0.0f, 0.0f);
}

// Spawns by rate and then by spurt, updates all particles, and last bends velocities along the
// chain. New particles are therefore part of the same tick's update.
void ZOParticleUnit::TickCore(ZUParticleSimpleSpriteUnitData* ioData)
{
  const uint8* block = mUnityData;
  const ZCSpriteUnitBlockHeader& header = *reinterpret_cast<const ZCSpriteUnitBlockHeader*>(block);
  const float step = ioData->mStep;
  ZOParticleSystemDonk* donk = ioData->mDonk;
  // The offset is in the donk's space. It is transformed here once, so code that receives the
  // spawn position must not transform it again.
  ZCVector3 spawnPosition = header.mLocalOffsetPosition;
  if (header.mUseWorldSpaceVerts && donk)
    spawnPosition = donk->mObjectToWorld.TransformPoint(spawnPosition);
  ioData->mElapsedTime += step;

  const int32 cap = std::min(header.mMaxParticleCount, ioData->mPool.mCapacity);
  // Evaluated anew for each particle, at the elapsed time of that moment, so a time wrapped by
  // looping is picked up by the spurts that follow.
  auto lifetime = [&]() {
    return EvaluatePacked(header.mTimeToLive, ioData->mElapsedTime, ParamsOf(ioData));
  };
  // While the unit is full or not spawning, no emission time is added, so it does not build up a
  // debt that would burst out later.
  if (ioData->mLiveCount < cap && ioData->mIsSpawning)
  {
    if (header.mParticlesPerSecond > 0.0f)
    {
      ioData->mSpawnAccumulator += step;
      // The accumulator may end below zero, which delays the next particle and keeps the average
      // rate. With 0.1 s per particle and a step of 0.25, it goes 0.25, 0.15, 0.05, -0.05 and
      // spawns three.
      while (ioData->mSpawnAccumulator > 0.0f && ioData->mLiveCount < cap)
      {
        SpawnParticle(ioData, lifetime(), step, 0.0f, spawnPosition);
        // Subtracted even when the spawn fails, so the loop always ends. It comes after the spawn
        // because the noisy nozzle is given the accumulator as it stood for this particle.
        ioData->mSpawnAccumulator -= header.mSecondsPerParticle;
      }
    }
    const bool inEditor = gIsEditor && ioData->mIsInParticleSystemEditor;
    // Subtracting the duration instead of zeroing the time keeps the remainder: 5.03 s into a 5 s
    // system continues at 0.03 s. The spurt list starts over with it.
    if (header.mDuration < ioData->mElapsedTime && (inEditor || header.mShouldLoopInGame))
    {
      ioData->mElapsedTime -= header.mDuration;
      ioData->mNextSpurt = 0;
    }
    // Looks at the next entry alone and fires at most one per tick, so the list has to be in time
    // order, and an early entry holds back those behind it.
    if (ioData->mNextSpurt < header.mSpurtCount)
    {
      const ZCParticleSpurt* spurts = reinterpret_cast<const ZCParticleSpurt*>(block + header.mSpurtListOffset);
      const ZCParticleSpurt& spurt = spurts[ioData->mNextSpurt];
      if (spurt.mTime < ioData->mElapsedTime)
      {
        // Counted as used before its particles are made. If the unit fills up, the rest of the
        // spurt is dropped: with room for 5, a spurt of 20 gives 5.
        ++ioData->mNextSpurt;
        for (int32 i = 0; i < spurt.mSpurtCount && ioData->mLiveCount < cap; ++i)
          SpawnParticle(ioData, lifetime(), step, 0.0f, spawnPosition);
      }
    }
  }
  UpdateParticles(ioData, spawnPosition);

  // Turns each particle's velocity away from its newer neighbour, or from the spawn point for the
  // newest, and keeps its speed. This runs after the positions are integrated, so it shows in the
  // next tick.
  if (header.mChainVelocityFactor != 0.0f && header.mVelocityDataOffset)
  {
    ZCVector3 previous = spawnPosition;
    for (int32 index = ioData->mNewestIndex; index >= 0;)
    {
      ZCSpriteParticle* particle = ioData->GetParticle(index);
      ZCVector3& velocity = *At<ZCVector3>(reinterpret_cast<uint8*>(particle), header.mVelocityDataOffset);
      const ZCVector3 d = (particle->mPosition - previous).GetNormalized();
      const float speed = velocity.GetLength();
      // With velocity (2,0,0), direction (0,1,0) and a weight of 1, the sum normalises to about
      // (0.71, 0.71, 0), and the result is about (1.41, 1.41, 0), still of length 2.
      velocity = (velocity.GetNormalized() + d * (header.mChainVelocityFactor * step)).GetNormalized() * speed;
      previous = particle->mPosition;
      index = particle->mOlder;
    }
  }
}

// Takes a slot, links it as the newest particle and sets its starting state from the baked node
// records. Returns false if the pool is full or the noisy nozzle rejects the particle.
bool ZOParticleUnit::SpawnParticle(ZUParticleSimpleSpriteUnitData* ioData, float inLifetime, float inAge,
                                   float inDelay, const ZCVector3& inSpawnPosition)
{
  const uint8* block = mUnityData;
  const ZCSpriteUnitBlockHeader& header = *reinterpret_cast<const ZCSpriteUnitBlockHeader*>(block);
  const int32 index = ioData->mPool.Take();
  if (index < 0)
    return false;
  uint8* raw = ioData->mPool.GetSlot(index);
  // A reused slot still holds its last particle and a free-list link. Zeroing it also supplies the
  // defaults for fields no node sets, such as the size when there is no size record.
  std::memset(raw, 0, size_t(ioData->mPool.mStride));
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(raw);
  // The list runs from newest to oldest. The new particle becomes its head, and the former head,
  // if there is one, gets a link back to it.
  particle->mNewer = -1;
  particle->mOlder = int16(ioData->mNewestIndex);
  if (ioData->mNewestIndex >= 0)
    ioData->GetParticle(ioData->mNewestIndex)->mNewer = int16(index);
  ioData->mNewestIndex = index;
  particle->mIndex = int16(index);
  // Marks the particle so that its first update advances it by its starting age instead of the
  // frame's step. A particle spawned at age zero is thus first shown exactly where it was placed.
  particle->mFlags = EPF_New;
  ++ioData->mLiveCount;

  particle->mAge = inAge;
  particle->mDelay = inDelay;
  if (inDelay > 0.0f)
    particle->mFlags |= EPF_Delayed;
  particle->mLifetime = inLifetime;
  particle->mInverseLifetime = 1.0f / inLifetime;
  particle->mLifeFraction = inAge / inLifetime;

  const float t = ioData->mElapsedTime;
  const ZUArray<ZCUserFunctionParam>* params = ParamsOf(ioData);
  ZOParticleSystemDonk* donk = ioData->mDonk;

  // An offset record wins over a sphere record, and the unit's own spawn position is used when
  // there is neither. The offset is in donk space and needs its own transform for world-space
  // units.
  if (const ZCPackedVectorRecord* offset = RecordAt<ZCPackedVectorRecord>(block, header.GetNodeOffset(EPBW_SpawnAtOffset)))
  {
    ZCVector3 p = EvaluatePacked(offset->mFunction, t, params);
    if (header.mUseWorldSpaceVerts && donk)
      p = donk->mObjectToWorld.TransformPoint(p);
    particle->mPosition = p;
  }
  else if (const ZCPackedFloatRecord* sphere =
               RecordAt<ZCPackedFloatRecord>(block, header.GetNodeOffset(EPBW_SpawnInSphere)))
  {
    // The lambda passed below captures nothing so that it can become a plain function pointer.
    // What it needs travels through this struct, which lives on the stack and is valid for the
    // duration of the call.
    struct RadiusContext
    {
      const ZCPackedFloatRecord* mSphere;
      float mTime;
      const ZUArray<ZCUserFunctionParam>* mParams;
    } const context = {sphere, t, params};
    particle->mPosition = ZFSpawnInSpherePosition(
        [](const void* inContext) {
          const RadiusContext* c = static_cast<const RadiusContext*>(inContext);
          return EvaluatePacked(c->mSphere->mFunction, c->mTime, c->mParams);
        },
        &context);
  }
  else
  {
    particle->mPosition = inSpawnPosition;
  }

  if (header.mVelocityDataOffset)
  {
    ZCVector3& velocity = *At<ZCVector3>(raw, header.mVelocityDataOffset);
    velocity = ZCVector3(0.0f, 0.0f, 0.0f);
    if (const ZCPackedVelocityRecord* record =
            RecordAt<ZCPackedVelocityRecord>(block, header.GetNodeOffset(EPBW_Velocity)))
    {
      ZFAddInitialVelocity(velocity, EvaluatePacked(record->mVelocity, t, params),
                           header.mUseWorldSpaceVerts || record->mUseLocalOrientation, donk, ioData->mOwnerVelocity,
                           record->mInheritOwnerVelocityAmt);
    }
  }

  if (const ZCPackedColorRecord* color = RecordAt<ZCPackedColorRecord>(block, header.GetNodeOffset(EPBW_Color)))
  {
    // The spawn colour is kept apart from the current one, because the colour-by-life function can
    // multiply by it on every update.
    particle->mInitialColor = EvaluatePacked(color->mColor, t, params);
    particle->mColor = particle->mInitialColor;
  }
  else
  {
    particle->mInitialColor = ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
    particle->mColor = particle->mInitialColor;
  }

  // Runs after position, velocity and colour are set and before rotation and size. On a false
  // result the slot has already gone back to the pool, so the particle must not be touched again.
  if (const ZCPackedNoisyNozzleRecord* nozzle =
          RecordAt<ZCPackedNoisyNozzleRecord>(block, header.GetNodeOffset(EPBW_NoisyNozzle)))
  {
    ZCMatrix donkToWorld;
    if (donk)
      donkToWorld = donk->mObjectToWorld;
    else
      donkToWorld.SetIdentity();
    // A particle under the nozzle's clamp is freed at once.
    if (!ApplyNoisyNozzle(*nozzle, ioData, particle, header.mVelocityDataOffset, header.mPerlinNoiseDataOffset,
                          header.mPhrictionDataOffset, ioData->mSpawnAccumulator, header.mLocalOffsetPosition,
                          donkToWorld, header.mUseWorldSpaceVerts != 0, header.mRotationRateDataOffset))
      return false;
  }

  if (const ZCPackedRotationAndRateRecord* rotation =
          RecordAt<ZCPackedRotationAndRateRecord>(block, header.GetNodeOffset(EPBW_RotationAndRate)))
  {
    if (header.mRotationRateDataOffset)
      *At<float>(raw, header.mRotationRateDataOffset) = EvaluatePacked(rotation->mRotationRate, t, params);
    // Successive particles start turned a little further. With an increment of 10 and no rotation
    // of their own, the first three start at 10, 20 and 30. The sum belongs to the donk's data and
    // restarts on Reset.
    ioData->mRotationAccumulator += rotation->mIncrementalRotation;
    particle->mInitialRotation = ioData->mRotationAccumulator + EvaluatePacked(rotation->mRotation, t, params);
    particle->mRotation = particle->mInitialRotation;
  }
  else
  {
    particle->mRotation = 0.0f;
  }

  if (const ZCPackedVectorRecord* size = RecordAt<ZCPackedVectorRecord>(block, header.GetNodeOffset(EPBW_Size)))
  {
    const ZCVector3 s = EvaluatePacked(size->mFunction, t, params);
    particle->mInitialSize = ZCVector2(s.mX, s.mY);
    particle->mSize = particle->mInitialSize;
  }

  if (const ZCPackedFloatRecord* frame = RecordAt<ZCPackedFloatRecord>(block, header.GetNodeOffset(EPBW_FrameIndex)))
  {
    // The frame field exists only in film strip records; in others the same bytes belong to
    // something else. Truncation gives a whole frame, so 3.7 becomes 3.
    if (IsFilmStrip())
      *At<float>(raw, kFilmStripFrameOffset) = std::trunc(EvaluatePacked(frame->mFunction, t, params));
  }
  return true;
}

// Walks the list from newest to oldest, expiring, moving and restyling each particle, then applies
// the chain distance limit. Passing false for the last argument leaves rotation alone.
void ZOParticleUnit::UpdateParticles(ZUParticleSimpleSpriteUnitData* ioData, const ZCVector3& inSpawnPosition,
                                     bool inIntegrateRotation)
{
  const uint8* block = mUnityData;
  const ZCSpriteUnitBlockHeader& header = *reinterpret_cast<const ZCSpriteUnitBlockHeader*>(block);
  const float dt = ioData->mStep;
  const ZUArray<ZCUserFunctionParam>* params = ParamsOf(ioData);
  const ZCPackedColorByFunctionRecord* colorBy =
      RecordAt<ZCPackedColorByFunctionRecord>(block, header.GetNodeOffset(EPBW_ColorByFunction));
  const ZCPackedVectorByFunctionRecord* sizeBy =
      RecordAt<ZCPackedVectorByFunctionRecord>(block, header.GetNodeOffset(EPBW_SizeByFunction));
  const ZCPackedVectorByFunctionRecord* velocityBy =
      RecordAt<ZCPackedVectorByFunctionRecord>(block, header.GetNodeOffset(EPBW_VelocityByFunction));
  const ZCPackedFloatRecord* frameBy =
      RecordAt<ZCPackedFloatRecord>(block, header.GetNodeOffset(EPBW_FrameIndexByFunction));
  const ZCPackedFrameIndexByLoopRecord* frameLoop =
      RecordAt<ZCPackedFrameIndexByLoopRecord>(block, header.GetNodeOffset(EPBW_FrameIndexByLoop));
  const bool filmStrip = IsFilmStrip() != 0;
  ZOParticleSystemDonk* donk = ioData->mDonk;
  const ZCVector2 donkScale = donk ? ZCVector2(donk->mScale.mX, donk->mScale.mY) : ZCVector2(1.0f, 1.0f);

  for (int32 index = ioData->mNewestIndex; index >= 0;)
  {
    uint8* raw = ioData->mPool.GetSlot(index);
    ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(raw);
    // Read in advance, because an expired particle's slot goes back to the pool below and may be
    // overwritten there.
    const int32 older = particle->mOlder;
    // A delayed particle is held at zero size and does not age or move. With a delay of 0.05 and
    // steps of 0.02 it waits three updates and starts to live on the fourth.
    if (particle->mDelay > 0.0f)
    {
      particle->mDelay -= dt;
      particle->mSize = ZCVector2(0.0f, 0.0f);
      if (particle->mDelay <= 0.0f)
        particle->mFlags = int16(particle->mFlags & ~EPF_Delayed);
      index = older;
      continue;
    }
    float particleStep;
    if (particle->mFlags & EPF_New)
    {
      particleStep = particle->mAge;
      particle->mFlags = int16((particle->mFlags & ~EPF_New) | EPF_SpawnedLastUpdate);
    }
    else
    {
      particle->mFlags = int16(particle->mFlags & ~EPF_SpawnedLastUpdate);
      particle->mAge += dt;
      particleStep = dt;
    }
    // The test is strict, so a particle exactly at its lifetime gets one more update, with a life
    // fraction of about 1.
    if (particle->mAge > particle->mLifetime)
    {
      // Unlink: the newer neighbour takes this one's older link and the other way round.
      if (particle->mNewer >= 0)
        ioData->GetParticle(particle->mNewer)->mOlder = particle->mOlder;
      if (particle->mOlder >= 0)
        ioData->GetParticle(particle->mOlder)->mNewer = particle->mNewer;
      if (ioData->mNewestIndex == index)
        ioData->mNewestIndex = particle->mOlder;
      // Clearing the index marks the slot as dead for the sorted fill, which scans slots instead
      // of following the list. All unlinking must be done before Give.
      particle->mIndex = -1;
      ioData->mPool.Give(index);
      --ioData->mLiveCount;
      index = older;
      continue;
    }
    particle->mLifeFraction = particle->mAge * particle->mInverseLifetime;
    if (header.mRotationRateDataOffset && inIntegrateRotation)
      particle->mRotation += *At<float>(raw, header.mRotationRateDataOffset) * particleStep;
    if (header.mVelocityDataOffset)
    {
      // The unit's friction is scaled by the particle's own factors where its flags ask for them.
      float f = header.mPhriction;
      if ((particle->mFlags & EPF_PerlinDamping) && header.mPerlinNoiseDataOffset)
        f *= *At<float>(raw, header.mPerlinNoiseDataOffset);
      if ((particle->mFlags & EPF_PhrictionDamping) && header.mPhrictionDataOffset)
        f *= *At<float>(raw, header.mPhrictionDataOffset);
      // With friction 2 and a step of 0.1 the velocity keeps 0.8 of itself. The floor at zero
      // stops a particle on a long step instead of reversing it. Damping is applied before the
      // move, so the position uses the reduced velocity.
      const float damping = std::max(0.0f, 1.0f - f * particleStep);
      ZCVector3& velocity = *At<ZCVector3>(raw, header.mVelocityDataOffset);
      velocity *= damping;
      particle->mPosition = particle->mPosition + velocity * particleStep;
    }
    const float life = particle->mLifeFraction;
    if (colorBy)
    {
      ZCFloatColor c = EvaluatePacked(colorBy->mColor, life, params);
      if (colorBy->mShouldMultByOriginal)
      {
        c.mR *= particle->mInitialColor.mR;
        c.mG *= particle->mInitialColor.mG;
        c.mB *= particle->mInitialColor.mB;
        c.mA *= particle->mInitialColor.mA;
      }
      particle->mColor = c;
    }
    if (sizeBy)
    {
      if (particle->mDelay > 0.0f)
      {
        particle->mSize = ZCVector2(0.0f, 0.0f);
      }
      else
      {
        const ZCVector3 s = EvaluatePacked(sizeBy->mFunction, life, params);
        // The function's result scales either the size the particle was born with or the donk's
        // scale, not both.
        const ZCVector2 by = sizeBy->mShouldMultByOriginal ? particle->mInitialSize : donkScale;
        particle->mSize = ZCVector2(s.mX * by.mX, s.mY * by.mY);
      }
    }
    // Replaces the velocity after this step's move, so the new value first carries the particle in
    // the next update, where it is damped again.
    if (velocityBy && header.mVelocityDataOffset)
      *At<ZCVector3>(raw, header.mVelocityDataOffset) = EvaluatePacked(velocityBy->mFunction, life, params);
    if (filmStrip)
    {
      // A frame function takes precedence over the looping sequence, and it runs on life fraction
      // while the loop runs on age in seconds.
      if (frameBy)
        *At<float>(raw, kFilmStripFrameOffset) = std::trunc(EvaluatePacked(frameBy->mFunction, life, params));
      else if (frameLoop)
        *At<float>(raw, kFilmStripFrameOffset) = ZOPUNFrameIndexByLoop::GetFrame(
            frameLoop->mFirstFrame, frameLoop->mLastFrame, frameLoop->mFramesPerSecond, particle->mAge);
    }
    index = older;
  }

  // Keeps neighbours in the chain within a set distance. The newest particle is pinned to the
  // spawn point and the rest are pulled towards it in turn.
  if (header.mChainingDistanceClamp != 0.0f && ioData->mNewestIndex >= 0)
  {
    const float clamp = header.mChainingDistanceClamp;
    ZCSpriteParticle* previous = ioData->GetParticle(ioData->mNewestIndex);
    previous->mPosition = inSpawnPosition;
    // Going from newest to oldest matters, as each particle is measured against a neighbour that
    // is already corrected. With a limit of 2 and a gap of 5, the offset is scaled by 0.4 and ends
    // at length 2.
    for (int32 index = previous->mOlder; index >= 0;)
    {
      ZCSpriteParticle* particle = ioData->GetParticle(index);
      const ZCVector3 delta = particle->mPosition - previous->mPosition;
      const float distance = delta.GetLength();
      if (distance > clamp)
        particle->mPosition = previous->mPosition + delta * (clamp / distance);
      previous = particle;
      index = particle->mOlder;
    }
  }
}

// Writes live particles into the staging array as instance records and notes how many. It does not
// touch the vertex buffer, which Draw fills from here.
void ZOParticleUnit::FillVertexData(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inSortView)
{
  if (!ioUnitData || !mUnityData)
    return;
  ZUParticleSimpleSpriteUnitData* data = static_cast<ZUParticleSimpleSpriteUnitData*>(ioUnitData);
  const int32 recordSize = data->mVertexRecordSize;
  const int32 capacity = int32(data->mVertexData.size() / size_t(std::max(1, recordSize)));
  const int32 count = std::min(data->mLiveCount, capacity);
  const bool filmStrip = IsFilmStrip() != 0;
  // The billboard mode may want a velocity that no node provides. The record still has room for
  // it, and zeros are written there to keep the layout.
  const bool withVelocity = UsesVelocity(mBillboardOrientation) && mVelocityDataOffset;
  const int32 velocityOffset = mVelocityDataOffset;
  uint8* out = data->mVertexData.data();

  auto write = [&](const uint8* inRaw) {
    const ZCSpriteParticle* particle = reinterpret_cast<const ZCSpriteParticle*>(inRaw);
    float* f = reinterpret_cast<float*>(out);
    // The order of these ten floats is the record layout the vertex declaration describes, with
    // the optional frame and velocity following in that order.
    f[0] = particle->mPosition.mX;
    f[1] = particle->mPosition.mY;
    f[2] = particle->mPosition.mZ;
    f[3] = particle->mColor.mR;
    f[4] = particle->mColor.mG;
    f[5] = particle->mColor.mB;
    f[6] = particle->mColor.mA;
    f[7] = particle->mSize.mX;
    f[8] = particle->mSize.mY;
    f[9] = particle->mRotation;
    int32 next = 10;
    if (filmStrip)
      std::memcpy(&f[next++], inRaw + kFilmStripFrameOffset, 4);
    if (UsesVelocity(mBillboardOrientation))
    {
      if (withVelocity)
        std::memcpy(&f[next], inRaw + velocityOffset, 12);
      else
        f[next] = f[next + 1] = f[next + 2] = 0.0f;
    }
    out += recordSize;
  };

  int32 written = 0;
  if (mParticleSystem && mParticleSystem->mRequiresSorting)
  {
    std::vector<std::pair<float, const uint8*>> order;
    order.reserve(size_t(count));
    // Collects live particles by slot. A live particle's stored index equals its slot number, and
    // an expired one holds -1, so the comparison skips the gaps below the high-water mark.
    for (int32 i = 0; i < data->mPool.mHighWater && int32(order.size()) < count; ++i)
    {
      const uint8* raw = data->mPool.GetSlot(i);
      if (reinterpret_cast<const ZCSpriteParticle*>(raw)->mIndex != i)
        continue;
      order.emplace_back(0.0f, raw);
    }
    if ((mUsedMaterialFlags & 0x2) && inSortView)
    {
      const ZCVector3 eye = inSortView->mLocation;
      // Squared distance gives the same order as distance and saves a square root per particle.
      for (auto& entry : order)
        entry.first = (reinterpret_cast<const ZCSpriteParticle*>(entry.second)->mPosition - eye).GetLengthSquared();
      // Farthest first, so nearer sprites are drawn over those behind them. The stable sort keeps
      // equal distances in slot order from one fill to the next.
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& inA, const auto& inB) { return inA.first > inB.first; });
    }
    for (const auto& entry : order)
      write(entry.second);
    written = int32(order.size());
  }
  else
  {
    // Unsorted units follow the list from the newest particle, so if staging space ran short the
    // oldest ones would be left out.
    for (int32 index = data->mNewestIndex; index >= 0 && written < count; ++written)
    {
      const uint8* raw = data->mPool.GetSlot(index);
      write(raw);
      index = reinterpret_cast<const ZCSpriteParticle*>(raw)->mOlder;
    }
  }
  data->mFilledRecordCount = written;
}

// Moves world-space particles along with the donk when it has moved between the tick and the draw.
// Only translation is followed; a turn or a change of scale leaves them where they are.
void ZOParticleUnit::HandleDonkMoved(ZUParticleUnitDataBase* ioUnitData, ZOParticleSystemDonk* inDonk,
                                     const ZUCameraView* inView)
{
  if (!ioUnitData || !inDonk)
    return;
  ZUParticleSimpleSpriteUnitData* data = static_cast<ZUParticleSimpleSpriteUnitData*>(ioUnitData);
  const ZCVector3 delta = inDonk->mObjectToWorld.GetTranslation() - data->mDonkWorldPosition;
  // Tiny moves are ignored without updating the stored position, so several of them add up and are
  // applied once they pass the threshold on some axis.
  if (std::fabs(delta.mX) <= 0.0001f && std::fabs(delta.mY) <= 0.0001f && std::fabs(delta.mZ) <= 0.0001f)
    return;
  for (int32 index = data->mNewestIndex; index >= 0;)
  {
    ZCSpriteParticle* particle = data->GetParticle(index);
    particle->mPosition = particle->mPosition + delta;
    index = particle->mOlder;
  }
  // The particles now follow the donk where it is: a second draw of the frame (another pass)
  // must not shift them again.
  data->mDonkWorldPosition = inDonk->mObjectToWorld.GetTranslation();
  // The staging records still hold the old positions and have to be rewritten before Draw uploads
  // them.
  FillVertexData(ioUnitData, inView);
}

// ---------------------------------------------------------------------------------------------
// Film strip units.
// ---------------------------------------------------------------------------------------------

void ZOSpriteFilmStripParticleUnit::Init()
{
  ZOParticleUnit::Init();
  // The frame size comes from the material's first film-strip texture, which the renderer's
  // textures bring; until then the stored dimensions are used as they are.
}

void ZOSpriteFilmStripParticleUnit::Draw(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inView,
                                         const ZCRenderLight* inLight, ZOParticleSystemDonk* inDonk, int32 inPickID)
{
  // The same conditions under which the base draw stops early, so the constant is not set when
  // nothing would be drawn.
  if (ioUnitData && ioUnitData->mLiveCount > 0 && gD3DDevice)
  {
    const float dimensions[4] = {mFilmStripFrameDimensions.mX, mFilmStripFrameDimensions.mY,
                                 mFilmStripFrameDimensions.mZ, mFilmStripFrameDimensions.mW};
    // Must be set before the base Draw, which issues the draw call. Register 38 is separate from
    // the 39 the base uses for orientation, so neither overwrites the other.
    ZRSetVertexShaderConstants(38, dimensions, 1);
  }
  ZOParticleUnit::Draw(ioUnitData, inView, inLight, inDonk, inPickID);
}
