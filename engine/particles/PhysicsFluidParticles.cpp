// Physics fluid particle units and the one fluid they share (see the header).
//
// The runtime writes two things during its step: the particle buffer (kFluidParticleCapacity
// records of ZCPhysicsFluidParticle: position, remaining lifetime, id) with its count, and the
// ids made since the last update with their count. Neither count nor id is trusted: counts are
// clamped to what the buffers hold and an id past the record block is skipped and counted, so a
// runtime that misbehaves can never make this file write out of bounds.
#include "engine/particles/PhysicsFluidParticles.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"
#include "engine/render/Materials.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/platform/PlatformFunctions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Runs one shared fluid whose particles are moved by the physics runtime, while per-particle
// sprite data is kept here in a record block indexed by particle id. The first unit data
// constructed sets up the shared state, the fluid and one global unit data; each unit data then
// holds its own emitter, which the unit's Tick poses and switches on or off. Once per frame
// UpdateFluidParticles runs init nodes on newly made ids, update nodes on live particles, and
// packs the visible ones into an instance buffer that DrawFluidParticles draws in one call. The
// release function has to let the fluid go before the buffers the runtime writes into.
ZREFL_DEFINE_CLASS(ZOPhysicsEngineFluidParticleUnit, ZOPHYSICSENGINEFLUIDPARTICLEUNIT_MEMBERS)

ZCFluidParticleRuntimeHooks gFluidParticleRuntimeHooks = {};

namespace
{
// Ten floats of 4 bytes: position (3), colour (4), size (2) and rotation (1), in the order
// FillFluidVertexBuffer writes them.
constexpr int32 kFluidInstanceRecordSize = 40;

// Everything the single fluid needs between frames. The creation hook is given the addresses of
// mParticleCount, mParticleData, mCreatedIds and mCreatedIdCount, so this object must not move
// while a fluid lives.
struct ZCFluidState
{
  void* mFluid = nullptr;
  ZOParticleSystem* mSystem = nullptr;
  // Kept rooted while the fluid lives: the copied material and node lists are its.
  ZOPhysicsEngineFluidParticleUnit* mUnit = nullptr;
  // Whether the unit was already rooted before the fluid rooted it, so that release only takes
  // back a root flag set here.
  bool mUnitWasRoot = false;
  // Set through the creation hook and freed with ZFFree in ZFReleaseFluidParticles.
  void* mParticleData = nullptr;
  uint32 mParticleCount = 0;
  ZUArray<uint32> mCreatedIds;
  uint32 mCreatedIdCount = 0;
  // kFluidParticleCapacity records of mStride bytes each. A particle's record is found by its id,
  // not by its place in the runtime's buffer, so its sprite data stays put when the buffer's order
  // changes.
  uint8* mRecords = nullptr;
  // One flag per record: hidden until its id is made again.
  std::vector<uint8> mHidden;
  // Belongs to no emitter: it is the unit data handed to the nodes, and it holds the instance
  // vertex buffer.
  ZUPhysicsEngineFluidParticleUnitData* mGlobalUnitData = nullptr;
  int32 mBillboardOrientation = 0;
  ZOMaterial* mMaterial = nullptr;
  ZUVertexDeclaration* mVertexDeclaration = nullptr;
  int32 mStride = kFluidParticleFixedSize;
  ZUArray<ZOParticleInitNode*> mInitNodes;
  ZUArray<ZOParticleUpdateNode*> mUpdateNodes;
  float mInverseLifetime = 0.0f;
  uint32 mLastUpdateFrame = 0;
  bool mHasUpdated = false;
  // Instances written by the last fill. It can be lower than mParticleCount, because hidden
  // particles and bad ids are left out.
  int32 mFilledCount = 0;
  int32 mSkippedIdCount = 0;
  // Set while the first unit data makes the fluid, so that the global unit data it makes in
  // turn is not taken for a second owner.
  bool mIsCreating = false;
};

ZCFluidState& State()
{
  // Built on first use and kept at one address for the rest of the program, which the pointers
  // given to the runtime rely on.
  static ZCFluidState sState;
  return sState;
}

bool RuntimeInUse()
{
  // The null test on mIsRuntimeInUse comes before the call to it, so an unfilled hook table simply
  // gives false. The other hooks are tested here once, which lets callers use them without a test
  // of their own.
  const ZCFluidParticleRuntimeHooks& hooks = gFluidParticleRuntimeHooks;
  return hooks.mIsRuntimeInUse && hooks.mIsRuntimeInUse() && hooks.mCreateFluid && hooks.mReleaseFluid &&
         hooks.mCreateFluidEmitter && hooks.mSetFluidEmitterPose && hooks.mSetFluidEmitterRate &&
         hooks.mReleaseFluidEmitter;
}

uint8* RecordOf(uint32 inId)
{
  ZCFluidState& state = State();
  // With a stride of 64, id 3 gives byte 192 of the block. Id 1000 is the first one past the end
  // and gives null, so callers must test the result.
  if (!state.mRecords || inId >= uint32(kFluidParticleCapacity))
    return nullptr;
  return state.mRecords + size_t(inId) * size_t(state.mStride);
}

bool IsHidden(uint32 inId)
{
  const ZCFluidState& state = State();
  return inId < state.mHidden.size() && state.mHidden[inId] != 0;
}

ZUString NameOf(const ZOObject* inObject)
{
  if (!inObject || inObject->mID == ZUID())
    return ZUString(u"");
  return inObject->GetName();
}

void FillFluidVertexBuffer()
{
  ZCFluidState& state = State();
  ZUPhysicsEngineFluidParticleUnitData* data = state.mGlobalUnitData;
  // Cleared before any early return, so a fill that fails or finds no particles leaves nothing to
  // draw instead of last frame's count.
  state.mFilledCount = 0;
  if (!data || !gD3DDevice || !state.mVertexDeclaration)
    return;
  // The declaration's stride may be larger than the 40 bytes written, but a slot must never be
  // smaller than them, or neighbouring instances would overlap.
  const int32 elementSize = std::max(state.mVertexDeclaration->mStreamStrides[1], kFluidInstanceRecordSize);
  // Made on demand at full capacity, so it never has to grow; this is also how it returns after
  // ZFReleaseFluidParticleBuffers.
  if (!data->mVertexBuffer)
  {
    data->mVertexBuffer = ZRCreateVertexBuffer();
    data->mVertexBuffer->Create(kFluidParticleCapacity, elementSize, 1);
  }
  const uint32 count = std::min(state.mParticleCount, uint32(kFluidParticleCapacity));
  if (count == 0)
    return;
  ZUPlatformVertexBuffer* buffer = data->mVertexBuffer;
  if (buffer->Lock(0, int32(count) * elementSize, 4) != 0 || !buffer->mLockedBufferArea)
    return;
  uint8* out = static_cast<uint8*>(buffer->mLockedBufferArea);
  const auto* particles = static_cast<const ZCPhysicsFluidParticle*>(state.mParticleData);
  // Counts output slots separately from the input index, so the stream has no gaps: with five
  // particles of which the third is hidden, slots 0 to 3 are filled and mFilledCount becomes 4.
  int32 written = 0;
  for (uint32 i = 0; i < count; ++i)
  {
    const ZCPhysicsFluidParticle& particle = particles[i];
    const uint8* raw = RecordOf(particle.mId);
    if (!raw || IsHidden(particle.mId))
      continue;
    const ZCSpriteParticle* record = reinterpret_cast<const ZCSpriteParticle*>(raw);
    const float instance[10] = {particle.mPosition.mX, particle.mPosition.mY, particle.mPosition.mZ,
                                record->mColor.mR,     record->mColor.mG,     record->mColor.mB,
                                record->mColor.mA,     record->mSize.mX,      record->mSize.mY,
                                record->mRotation};
    uint8* slot = out + size_t(written) * size_t(elementSize);
    // Zeroes the whole slot first, so the bytes past the 40 written hold no leftovers when the
    // stride is larger.
    std::memset(slot, 0, size_t(elementSize));
    std::memcpy(slot, instance, sizeof(instance));
    ++written;
  }
  buffer->Unlock();
  state.mFilledCount = written;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The unit.
// ---------------------------------------------------------------------------------------------

ZUParticleUnitDataBase* ZOPhysicsEngineFluidParticleUnit::CreateUnitData(ZOParticleSystemDonk* inDonk)
{
  return new ZUPhysicsEngineFluidParticleUnitData(this, inDonk);
}

void ZOPhysicsEngineFluidParticleUnit::ComputeDataLayout()
{
  // The sprite layout with the fixed part cut to the fluid record's 64 bytes.
  ZOParticleUnitSpriteBase::ComputeDataLayout();
  // Optional data follows the fixed part, so a shorter fixed part moves each offset down by the
  // same amount: one equal to kSpriteParticleFixedSize becomes 64. An offset of zero marks data
  // the layout doesn't have and must stay zero. The offsets and the stride have to shift together,
  // or nodes would write into the next record.
  const int32 cut = kSpriteParticleFixedSize - kFluidParticleFixedSize;
  for (int32* offset :
       {&mVelocityDataOffset, &mRotationRateDataOffset, &mInitialSizeDataOffset, &mPerlinNoiseDataOffset,
        &mPhrictionDataOffset})
    if (*offset)
      *offset -= cut;
  mParticleDataStride -= cut;
}

void ZOPhysicsEngineFluidParticleUnit::Tick(ZUParticleUnitDataBase* ioUnitData)
{
  if (!ioUnitData || !RuntimeInUse())
    return;
  auto* data = static_cast<ZUPhysicsEngineFluidParticleUnitData*>(ioUnitData);
  ZOParticleSystemDonk* donk = data->mDonk;
  if (!donk)
    return;
  const ZCFluidParticleRuntimeHooks& hooks = gFluidParticleRuntimeHooks;
  if (data->mEmitter)
  {
    // The emitter's own rotation first, then the donk's place.
    hooks.mSetFluidEmitterPose(data->mEmitter, donk->mObjectToWorld * ZCMatrix(mFluidEmitterParams.mRotation));
  }
  // The rate is sent only when the donk's spawning differs from mIsEmitting, not on every tick.
  // The flag and rate are kept up to date even without an emitter.
  const bool spawning = donk->IsSpawning();
  if (spawning && !data->mIsEmitting)
  {
    data->mEmissionRate = mFluidEmitterParams.mParticlesPerSecond;
    if (data->mEmitter)
      hooks.mSetFluidEmitterRate(data->mEmitter, data->mEmissionRate);
    data->mIsEmitting = 1;
  }
  else if (!spawning && data->mIsEmitting)
  {
    data->mEmissionRate = 0.0f;
    if (data->mEmitter)
      hooks.mSetFluidEmitterRate(data->mEmitter, 0.0f);
    data->mIsEmitting = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// The unit data.
// ---------------------------------------------------------------------------------------------

ZUPhysicsEngineFluidParticleUnitData::ZUPhysicsEngineFluidParticleUnitData(ZOPhysicsEngineFluidParticleUnit* inUnit,
                                                                           ZOParticleSystemDonk* inDonk)
    : ZUParticleBaseSpriteUnitData(inUnit, inDonk)
{
  // Leaves the member defaults: no emitter, zero rate, not emitting.
  if (!RuntimeInUse())
    return;
  const ZCFluidParticleRuntimeHooks& hooks = gFluidParticleRuntimeHooks;
  ZCFluidState& state = State();
  ZOParticleSystem* system = inUnit->mParticleSystem;

  if (inUnit->mFluidParams.mMaxParticles != inUnit->mMaxParticleCount)
  {
    // The NameOf temporary lives until the end of this statement, so its C string stays valid for
    // the call.
    ZFShowMessage(u"max particle count in %ls doesn't match max particle count in fluid params for same unit.  "
                  u"eventually this will be forced.  for now, fix it yourself. ",
                  NameOf(inUnit).GetCString());
    inUnit->mFluidParams.mMaxParticles = inUnit->mMaxParticleCount;
  }

  if (!state.mFluid && !state.mIsCreating)
  {
    // Must be set before the nested construction below, which runs this same constructor and would
    // otherwise start a second creation if no fluid came back.
    state.mIsCreating = true;
    // Both counts are overwritten on the unit itself, so the fluid is created at the size of the
    // buffers here. It also keeps them equal, so the nested constructor shows no mismatch message.
    inUnit->mFluidParams.mMaxParticles = kFluidParticleCapacity;
    inUnit->mMaxParticleCount = kFluidParticleCapacity;
    state.mBillboardOrientation = inUnit->mBillboardOrientation;
    state.mMaterial = inUnit->mMaterial;
    delete state.mVertexDeclaration;
    ZUSpriteParticleVertexDeclarationAssembler assembler(inUnit, 0, inUnit->mBillboardOrientation);
    state.mVertexDeclaration = assembler.Assemble();
    // Taken from the unit's computed layout, so ComputeDataLayout must have run before this. The
    // lower bound keeps room for the fixed part that is read as a ZCSpriteParticle.
    state.mStride = std::max(inUnit->mParticleDataStride, kFluidParticleFixedSize);
    state.mInitNodes = inUnit->mParticleInitNodes;
    state.mUpdateNodes = inUnit->mParticleUpdateNodes;
    const float lifetime = inUnit->mFluidEmitterParams.mParticleLifetime;
    // A lifetime of zero gives an inverse of zero instead of a division by zero; every updated
    // particle then has a life fraction of 1.
    state.mInverseLifetime = lifetime != 0.0f ? 1.0f / lifetime : 0.0f;
    inUnit->mTotalParticlesToSpawn = 0;
    std::free(state.mRecords);
    state.mRecords = static_cast<uint8*>(std::calloc(size_t(kFluidParticleCapacity), size_t(state.mStride)));
    state.mHidden.assign(size_t(kFluidParticleCapacity), 0);
    state.mCreatedIds.Clear(kFluidParticleCapacity);
    // The list is sized to full capacity up front because the runtime fills it in place and
    // reports how much it used through mCreatedIdCount.
    state.mCreatedIds.SetLength(kFluidParticleCapacity);
    std::memset(state.mCreatedIds.GetBasePtr(), 0, sizeof(uint32) * size_t(kFluidParticleCapacity));
    state.mCreatedIdCount = 0;
    state.mParticleCount = 0;
    state.mUnit = inUnit;
    state.mUnitWasRoot = inUnit->IsAnyFlags(EOF_IsRoot);
    inUnit->SetIsRoot(true);
    // The donk's own physics environment is preferred, with the world's as fallback. With neither,
    // no fluid is made and the unit data gets no emitter.
    void* environment = inDonk && inDonk->mPhysicsEnvironment ? inDonk->mPhysicsEnvironment
                                                              : ZFGetWorldPhysicsEnvironment();
    if (environment)
      state.mFluid = hooks.mCreateFluid(environment, inUnit->mFluidParams, &state.mParticleCount, &state.mParticleData,
                                        0, nullptr, &state.mCreatedIds, &state.mCreatedIdCount);
    // Set before the nested construction, whose ownership check would otherwise see another system
    // and end in the fatal error.
    state.mSystem = system;
    state.mGlobalUnitData = new ZUPhysicsEngineFluidParticleUnitData(inUnit, inDonk);
    // The nested constructor makes an emitter like any other, but the first donk's emitter is made
    // further down by the outer constructor. Keeping both would emit twice.
    state.mGlobalUnitData->ReleaseEmitter();
    state.mIsCreating = false;
  }
  else if (state.mSystem != system)
  {
    // Material, node lists and stride are held once for the whole fluid, so units of a second
    // system could not be served with their own.
    const ZUString text =
        ZUString::Format(u"multiple physics particles systems are in use- you can only have one and I see both %ls and %ls",
                         NameOf(system).GetCString(), NameOf(state.mSystem).GetCString());
    ZFShowMessage(u"%ls", text.GetCString());
    ZFFatalError(u"%ls", text.GetCString());
    return;
  }

  if (state.mFluid)
    mEmitter = hooks.mCreateFluidEmitter(state.mFluid, inUnit->mFluidEmitterParams);
  // Starts in step with the donk, so the first Tick sends a rate only if spawning has changed
  // since.
  mIsEmitting = inDonk && inDonk->IsSpawning() ? 1 : 0;
  mEmissionRate = mIsEmitting ? inUnit->mFluidEmitterParams.mParticlesPerSecond : 0.0f;
  if (mEmitter)
    hooks.mSetFluidEmitterRate(mEmitter, mEmissionRate);
}

ZUPhysicsEngineFluidParticleUnitData::~ZUPhysicsEngineFluidParticleUnitData()
{
  ReleaseEmitter();
  ZCFluidState& state = State();
  // Stops the shared state from pointing at a deleted object; UpdateFluidParticles and
  // DrawFluidParticles both test this pointer.
  if (state.mGlobalUnitData == this)
    state.mGlobalUnitData = nullptr;
}

void ZUPhysicsEngineFluidParticleUnitData::OnRemovedFromWorld()
{
  ReleaseEmitter();
}

void ZUPhysicsEngineFluidParticleUnitData::ReleaseEmitter()
{
  // Once the fluid is gone its emitters went with it.
  if (mEmitter && State().mFluid && RuntimeInUse())
    gFluidParticleRuntimeHooks.mReleaseFluidEmitter(mEmitter);
  // Cleared even when the hook isn't called, so a second call does nothing. That matters because
  // both leaving the world and the destructor come through here.
  mEmitter = nullptr;
  mIsEmitting = 0;
}

// ---------------------------------------------------------------------------------------------
// The global fluid.
// ---------------------------------------------------------------------------------------------

bool ZFParticleSystemHasFluidUnit(const ZOParticleSystem* inSystem)
{
  // sClass is tested as well, so the question can be asked before the class is registered.
  if (!inSystem || !ZOPhysicsEngineFluidParticleUnit::sClass)
    return false;
  for (int32 i = 0; i < inSystem->mParticleUnits.GetLength(); ++i)
  {
    const ZOObject* unit = inSystem->mParticleUnits[i];
    if (unit && unit->IsOfClass(ZOPhysicsEngineFluidParticleUnit::sClass))
      return true;
  }
  return false;
}

void UpdateFluidParticles(uint32 inFrameCount)
{
  ZCFluidState& state = State();
  if (!state.mFluid || !state.mRecords || !state.mGlobalUnitData)
    return;
  // mHasUpdated is needed because mLastUpdateFrame starts at 0, and a first call with frame 0
  // would otherwise be taken as already done.
  if (state.mHasUpdated && state.mLastUpdateFrame == inFrameCount)
    return;
  ZUParticleUnitDataBase* data = state.mGlobalUnitData;

  // New ids are handled before live particles, so a particle made in this step has its init data
  // by the time the update nodes and the fill read its record.
  const uint32 created = std::min(state.mCreatedIdCount, uint32(state.mCreatedIds.GetLength()));
  for (uint32 i = 0; i < created; ++i)
  {
    uint8* record = RecordOf(state.mCreatedIds[int32(i)]);
    if (!record)
    {
      ++state.mSkippedIdCount;
      continue;
    }
    // A made id is a new particle: whatever hid the record's last one is over.
    const uint32 id = state.mCreatedIds[int32(i)];
    // Has to be cleared before the init nodes run, since one of them may hide this new particle
    // through ZFHideNewFluidParticle, which sets the flag again.
    state.mHidden[id] = 0;
    for (ZOParticleInitNode* node : state.mInitNodes)
    {
      if (node)
        node->InitParticle(data, record);
      // A refused particle takes no further init node.
      if (state.mHidden[id])
        break;
    }
    reinterpret_cast<ZCSpriteParticle*>(record)->mLifeFraction = 0.0f;
  }
  // Marks the ids as consumed. Without this a later frame with no physics step in between would
  // initialise the same particles again.
  state.mCreatedIdCount = 0;

  const uint32 count = std::min(state.mParticleCount, uint32(kFluidParticleCapacity));
  const auto* particles = static_cast<const ZCPhysicsFluidParticle*>(state.mParticleData);
  for (uint32 i = 0; i < count; ++i)
  {
    uint8* record = RecordOf(particles[i].mId);
    if (!record)
    {
      ++state.mSkippedIdCount;
      continue;
    }
    if (IsHidden(particles[i].mId))
      continue;
    // The runtime gives remaining lifetime, while the nodes expect the fraction already lived:
    // with a lifetime of 4 and 3 remaining, 1 - 3 * 0.25 gives 0.25. It is set before the update
    // nodes so they work with this frame's age.
    reinterpret_cast<ZCSpriteParticle*>(record)->mLifeFraction =
        1.0f - particles[i].mLifetime * state.mInverseLifetime;
    for (ZOParticleUpdateNode* node : state.mUpdateNodes)
      if (node)
        node->UpdateParticle(data, record);
  }

  FillFluidVertexBuffer();
  state.mLastUpdateFrame = inFrameCount;
  state.mHasUpdated = true;
}

bool ZFIsFluidParticleBatchInUse()
{
  // Both are tested because the fluid pointer stays set if the runtime is switched off while a
  // fluid exists.
  return State().mFluid != nullptr && RuntimeInUse();
}

void DrawFluidParticles(ZCRenderLight* inLight, ZUCameraView* inView)
{
  ZCFluidState& state = State();
  // The instance positions are used just as the runtime gives them, so the world matrix must add
  // nothing.
  ZCMatrix identity;
  identity.SetIdentity();
  ZRSetWorldConstants(1, inView, identity, identity);
  ZUPhysicsEngineFluidParticleUnitData* data = state.mGlobalUnitData;
  // mFilledCount dates from the last fill while mParticleCount is live: if the runtime has since
  // dropped to zero particles, the limit becomes 0 and the old instances aren't drawn.
  const int32 count = std::min(state.mFilledCount, state.mParticleCount > 0 ? kFluidParticleCapacity : 0);
  if (count <= 0 || !data || !data->mVertexBuffer || !gD3DDevice)
    return;

  // The sprite's facing mode goes in the fourth component. It comes from the value saved at
  // creation, as the batch covers many donks and belongs to none of them.
  const float orientation[4] = {0.0f, 0.0f, 0.0f,
                                ZOParticleUnitSpriteBase::GetOrientationConstant(state.mBillboardOrientation)};
  ZRSetVertexShaderConstants(39, orientation, 1);

  int32 cullSet = 0;
  // The material wants a donk to read from, and the batch has no single one, so the class's
  // template object is passed.
  const ZOObject* templateDonk = ZOVisibleDonk::sClass ? ZOVisibleDonk::sClass->mObjectTemplate : nullptr;
  if (state.mMaterial && state.mMaterial->IsOfClass(ZODerivedMaterial::sClass))
    static_cast<ZODerivedMaterial*>(static_cast<ZOObject*>(state.mMaterial))
        ->ApplyForLight(inView, inLight, templateDonk, state.mVertexDeclaration, 0, &cullSet);

  // Stream 0 holds the shared quad corners and stream 1 one slot per particle; instancing repeats
  // the quad count times. Instancing and the index buffer are undone right after the draw so they
  // don't carry over to later draws.
  ZRSetVertexBuffer(0, ZRGetParticleCornerBuffer());
  ZRSetVertexBuffer(1, data->mVertexBuffer);
  ZRBeginParticleInstancing(count);
  ZRSetIndexBuffer(ZRGetParticleQuadIndexBuffer());
  ZRDrawIndexedPrimitive(3, 0, 3, 0, 2);
  ZRSetIndexBuffer(nullptr);
  ZREndParticleInstancing();
  // Applying the material may change the cull mode and reports this through cullSet; the view's
  // own mode is then put back.
  if (cullSet && inView)
    ZRSetCullMode(inView->mCullClockwise);
}

bool ZFHideNewFluidParticle(const uint8* inRecord)
{
  ZCFluidState& state = State();
  // Addresses as numbers: the pointer may belong to anything.
  const uintptr_t record = reinterpret_cast<uintptr_t>(inRecord);
  const uintptr_t first = reinterpret_cast<uintptr_t>(state.mRecords);
  if (!inRecord || !state.mRecords || record < first || state.mStride <= 0)
    return false;
  // Turns the address back into an id. With a stride of 64, an offset of 192 is id 3, while 200
  // leaves a remainder of 8 and is refused because it points inside a record rather than at its
  // start.
  const size_t at = size_t(record - first);
  const size_t id = at / size_t(state.mStride);
  if (at % size_t(state.mStride) != 0 || id >= state.mHidden.size())
    return false;
  state.mHidden[id] = 1;
  return true;
}

void ZFReleaseFluidParticleBuffers()
{
  ZCFluidState& state = State();
  // Only the device buffer goes; the fluid, records and emitters stay, so particles carry on after
  // the reset.
  if (state.mGlobalUnitData && state.mGlobalUnitData->mVertexBuffer)
  {
    state.mGlobalUnitData->mVertexBuffer->Release();
    delete state.mGlobalUnitData->mVertexBuffer;
    state.mGlobalUnitData->mVertexBuffer = nullptr;
  }
  // Keeps DrawFluidParticles from drawing until a new fill has made and filled the buffer again.
  state.mFilledCount = 0;
}

void ZFReleaseFluidParticles()
{
  ZCFluidState& state = State();
  // Deleted while the fluid pointer is still set; its destructor also clears mGlobalUnitData in
  // the state.
  delete state.mGlobalUnitData;
  state.mGlobalUnitData = nullptr;
  // Only this hook is tested, not RuntimeInUse, so the fluid is still released when the runtime
  // reports itself as no longer in use. The fluid goes before the particle buffer and the id list
  // it writes into.
  if (state.mFluid && gFluidParticleRuntimeHooks.mReleaseFluid)
    gFluidParticleRuntimeHooks.mReleaseFluid(state.mFluid);
  state.mFluid = nullptr;
  if (state.mParticleData)
    ZFFree(state.mParticleData);
  std::free(state.mRecords);
  delete state.mVertexDeclaration;
  if (state.mUnit && !state.mUnitWasRoot)
    state.mUnit->SetIsRoot(false);
  // Resets counts, flags and pointers in place, so nothing freed above is still referenced and the
  // next fluid unit data can create a new fluid.
  state = ZCFluidState();
}

ZCFluidParticleStats ZFGetFluidParticleStats()
{
  ZCFluidState& state = State();
  // Mixes copies with live pointers: the plain counts are as of this call, while the two count
  // references and the buffers point into the shared state and follow later changes. The pointers
  // are stale after ZFReleaseFluidParticles, except those to the counts.
  return ZCFluidParticleStats{state.mFluid,
                              state.mSystem,
                              state.mParticleCount,
                              state.mCreatedIdCount,
                              state.mStride,
                              state.mLastUpdateFrame,
                              state.mSkippedIdCount,
                              int32(std::count(state.mHidden.begin(), state.mHidden.end(), uint8(1))),
                              state.mFilledCount,
                              RecordOf,
                              static_cast<uint8*>(state.mParticleData),
                              state.mCreatedIds.GetBasePtr(),
                              &state.mParticleCount,
                              &state.mCreatedIdCount,
                              state.mGlobalUnitData};
}
