// Fluid and cloud donks: the runtime fluid and emitter at the donk's pose, bounds from the
// initial particle positions, self-destruction once empty, the cloud's randomised positions,
// sizes and noise deviations, and the cloud's instanced draw.
//
// The cloud's instance record (40 bytes, stream 1 of the sprite-particle layout), per particle:
//   position x, y, z | colour 1, 1, 1, 1 | size, size (the particle record's fourth value) | 0
#include "engine/mesh/FluidDonk.h"

#include <algorithm>
#include <cstring>

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/Random.h"
#include "foundation/core/WideText.h"
#include "foundation/object/ObjectIterators.h"

// Keeps one runtime fluid and emitter per donk in step with a shared particle description. The
// runtime is handed the addresses of the donk's particle count and particle pointer; Tick reads
// the count to decide when the donk is finished, and the cloud's Draw copies the particles into a
// vertex buffer sized to the description's particle limit. Any edit that changes the description
// or a cloud's settings goes through RebuildFluid, which tears the fluid down and makes it again.
// Buffer capacity, particle limit and the cloud's random arrays all take their size from
// GetMaxParticles.
ZREFL_DEFINE_CLASS(ZOPhysicsEngineFluidParticleSystem, ZOPHYSICSENGINEFLUIDPARTICLESYSTEM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOFluidDonk, ZOFLUIDDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCloudDonk, ZOCLOUDDONK_MEMBERS)

namespace
{
constexpr int32 kFluidInstanceRecordFloats = 10;
constexpr int32 kFluidInstanceRecordSize = kFluidInstanceRecordFloats * 4;
// Sizes drawn below this are raised to it.
constexpr float kFluidMinimumParticleSize = 0.01f;

int32 FluidInstanceStride(const ZUVertexDeclaration* inDeclaration)
{
  // The stride is never smaller than the record Draw copies, so a missing declaration gives 40 and
  // a declared 48 stays 48, with the last 8 bytes of each element left unwritten.
  const int32 stride = inDeclaration ? inDeclaration->mStreamStrides[1] : 0;
  return std::max(stride, kFluidInstanceRecordSize);
}

bool FluidPathIs(const ZChar* inPath, const ZChar* inName)
{
  return inPath && ZFStrCmp(inPath, inName) == 0;
}

bool FluidPathHas(const ZChar* inPath, const ZChar* inPart)
{
  return inPath && ZFStrStr(inPath, inPart) != nullptr;
}
}  // namespace

// ---- The shared description ----

int32 ZOPhysicsEngineFluidParticleSystem::GetMaxParticles() const
{
  // A negative limit counts as zero, so callers can use the result directly as an array or buffer
  // size.
  return std::max(mFluidParams.mMaxParticles, 0);
}

void ZOPhysicsEngineFluidParticleSystem::OnMemberVarChanged(const ZChar* inPath)
{
  // The description keeps no list of its users, so an edit searches the fluid donks for those
  // pointing at it and rebuilds each one.
  for (ZUObjectIterator<ZOFluidDonk> it(ZOFluidDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZOFluidDonk* donk = it.GetCurrent();
    if (donk->mPhParticleSystem == this)
      donk->RebuildFluid();
  }
  ZOObject::OnMemberVarChanged(inPath);
}

// ---- Fluid donk ----

ZOFluidDonk::~ZOFluidDonk()
{
  delete mVertexBuffer;
  mVertexBuffer = nullptr;
  if (mParticleData)
    ZFFree(mParticleData);
  mParticleData = nullptr;
}

void ZOFluidDonk::Delete()
{
  mCurrentParticleCount = 0;
  delete mVertexBuffer;
  mVertexBuffer = nullptr;
  ZO2DBillboardSpriteDonk::Delete();
}

void ZOFluidDonk::AddToWorld()
{
  ZO2DBillboardSpriteDonk::AddToWorld();
  if (mPhParticleSystem)
    CreateInstanceBuffer();
}

// Makes the buffer match the current limit and stride. One that already matches is kept, so
// repeated calls cost nothing; a limit of zero leaves no buffer, which the cloud's Draw treats as
// a capacity of 0.
void ZOFluidDonk::CreateInstanceBuffer()
{
  if (!mPhParticleSystem || !gD3DDevice)
    return;
  const int32 count = mPhParticleSystem->GetMaxParticles();
  const int32 stride = FluidInstanceStride(mVertexDeclaration);
  if (mVertexBuffer && mVertexBuffer->mElementCount == count && mVertexBuffer->mElementSize == stride)
    return;
  delete mVertexBuffer;
  mVertexBuffer = nullptr;
  if (count <= 0)
    return;
  mVertexBuffer = ZRCreateVertexBuffer();
  mVertexBuffer->Create(count, stride, 3);
}

void ZOFluidDonk::ReleaseDeviceBuffers()
{
  // Only the device resource is given up. The buffer object stays, because RestoreDeviceBuffers
  // reads the element count and size back from it.
  if (mVertexBuffer)
    mVertexBuffer->Release();
}

void ZOFluidDonk::RestoreDeviceBuffers()
{
  if (!mVertexBuffer)
    return;
  // Contents need no saving across a reset, since the cloud's Draw rewrites the records it is
  // about to use.
  mVertexBuffer->Recreate(mVertexBuffer->mElementCount, mVertexBuffer->mElementSize, 3);
}

void ZOFluidDonk::Draw(ZUCameraView*, ZCRenderLight*, int32, uint32)
{
}

void ZOFluidDonk::UpdateLocalBounds()
{
  ZCBox3 box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  if (!mInitialParticlePositions.IsEmpty())
    box.SetToBoundPoints(mInitialParticlePositions, true);
  // The points are particle centres, so the box grows by the largest particle size on every side:
  // centres from -50 to 50 with a size of 5 give -55 to 55. With no positions the box is a cube
  // around the origin, reaching one margin each way.
  const float margin = mLargestParticleSize;
  box.mMin = ZCVector3(box.mMin.mX - margin, box.mMin.mY - margin, box.mMin.mZ - margin);
  box.mMax = ZCVector3(box.mMax.mX + margin, box.mMax.mY + margin, box.mMax.mZ + margin);
  mBoundingBox = box;
  mBoundingSphereRadius = box.GetBoundingRadius();
}

void ZOFluidDonk::AddToPhysics()
{
  // No fluid exists while editing; a donk without a description has nothing to simulate.
  if (gIsEditor || !mPhParticleSystem || !mPhysicsEnvironment)
    return;
  ZFAssert(!mFluid);
  // The create call below receives the address of this pointer, so a leftover block is freed
  // first, while it can still be reached.
  if (mParticleData)
  {
    ZFFree(mParticleData);
    mParticleData = nullptr;
  }
  // Works on a copy, so the clamped limit reaches the runtime without altering the shared
  // description.
  ZCFluidParams params = mPhParticleSystem->mFluidParams;
  params.mMaxParticles = mPhParticleSystem->GetMaxParticles();
  static_assert(sizeof(mCurrentParticleCount) == sizeof(uint32), "the runtime writes the count as 32 bits");
  mFluid = ZPhCreateFluid(mPhysicsEnvironment, params, reinterpret_cast<uint32*>(&mCurrentParticleCount),
                          &mParticleData, 0, nullptr, nullptr, nullptr);
  // A failure here or at the emitter returns quietly. A fluid can therefore exist without an
  // emitter, which is why later code tests the two separately.
  if (!mFluid)
    return;
  mFluidEmitter = ZPhCreateFluidEmitter(mFluid, mPhParticleSystem->mFluidEmitterParams);
  if (!mFluidEmitter)
    return;
  ZPhSetFluidEmitterPose(mFluidEmitter, mObjectToWorld);
  // SetIsSpawning may have been called before any emitter existed; the stored flag is applied now.
  if (!mIsSpawning)
    ZPhSetFluidEmitterRate(mFluidEmitter, 0.0f);
}

void ZOFluidDonk::RemoveFromPhysics()
{
  // The emitter belongs to the fluid: it goes first.
  if (mFluidEmitter)
    ZPhReleaseFluidEmitter(mFluidEmitter);
  mFluidEmitter = nullptr;
  if (mFluid)
    ZPhReleaseFluid(mFluid);
  mFluid = nullptr;
  // The particle block goes after the fluid that was given its address. Every pointer is nulled
  // and the count zeroed, so a second call finds nothing to release.
  if (mParticleData)
    ZFFree(mParticleData);
  mParticleData = nullptr;
  mCurrentParticleCount = 0;
}

void ZOFluidDonk::RebuildFluid()
{
  if (mVertexBuffer)
    CreateInstanceBuffer();
  if (!mUseInPhysicsEngine || !mPhysicsEnvironment)
    return;
  // The order matters: AddToPhysics asserts that no fluid exists.
  RemoveFromPhysics();
  AddToPhysics();
}

void ZOFluidDonk::OnOwnerMoved()
{
  if (mFluidEmitter)
    ZPhSetFluidEmitterPose(mFluidEmitter, mObjectToWorld);
}

void ZOFluidDonk::SetIsSpawning(bool inIsSpawning)
{
  // The flag is stored even without an emitter, so AddToPhysics can pick it up. Stopping only sets
  // the rate to zero; the emitter stays and can be restarted at the description's rate.
  mIsSpawning = inIsSpawning ? 1 : 0;
  if (mFluidEmitter && mPhParticleSystem)
    ZPhSetFluidEmitterRate(mFluidEmitter, inIsSpawning ? mPhParticleSystem->mFluidEmitterParams.mParticlesPerSecond
                                                       : 0.0f);
}

void ZOFluidDonk::Tick()
{
  if (mFluid)
  {
    if (mFluidEmitter)
      ZPhSetFluidEmitterPose(mFluidEmitter, mObjectToWorld);
    UpdateLocalBounds();
    UpdateWorldTransform();
    // An empty fluid that is still spawning is kept, since new particles may yet arrive.
    if (mCurrentParticleCount == 0 && mSelfDestructWhenEmpty && !mIsSpawning)
    {
      // A donk without an owner is held by whoever made it: it only leaves the world.
      const bool owned = mOwner != nullptr;
      // The answer is saved before mOwner is cleared, because the garbage mark further down still
      // depends on it.
      if (owned)
      {
        ZFDetachDonkFromOwner(mOwner, this);
        mOwner = nullptr;
      }
      RemoveFromWorld();
      // Covers the case where leaving the world did not already release the fluid.
      if (mFluid)
        RemoveFromPhysics();
      if (owned)
        SetIsGarbage(true);
    }
  }
  ZO2DBillboardSpriteDonk::Tick();
}

// ---- Cloud donk ----

void ZOCloudDonk::OnMemberVarChanged(const ZChar* inPath)
{
  if (!FluidPathIs(inPath, u"mMaxParticles"))
  {
    // A bare component name does not say which vector was edited, so both positions and noise are
    // redone.
    if (FluidPathIs(inPath, u"mX") || FluidPathIs(inPath, u"mY") || FluidPathIs(inPath, u"mZ"))
    {
      RandomizeInitialPositions(true);
      RandomizeNoiseDeviations();
    }
    else if (FluidPathHas(inPath, u"ParticleSize"))
    {
      RandomizeParticleSizes(true);
    }
    else if (FluidPathHas(inPath, u"NoiseParam"))
    {
      RandomizeNoiseDeviations();
    }
  }
  RebuildFluid();
  ZOFluidDonk::OnMemberVarChanged(inPath);
}

void ZOCloudDonk::RandomizeInitialPositions(bool inForced)
{
  if (!mPhParticleSystem)
    return;
  const int32 count = mPhParticleSystem->GetMaxParticles();
  // Unforced calls keep an existing set when randomising on init is off and the length still fits:
  // 200 stored positions survive a limit of 200 but are redone for 300.
  if (!inForced && !mRandomizeOnInit && mInitialParticlePositions.GetLength() == count)
    return;
  mInitialParticlePositions.Clear(count);
  for (int32 i = 0; i < count; ++i)
  {
    ZCVector3 point;
    ZFRandomVector(point, ZCVector3(-1.0f, -1.0f, -1.0f), ZCVector3(1.0f, 1.0f, 1.0f));
    // A zero vector has no direction to normalise, so it is stored as it is, at the centre, and
    // the array still gets one entry per particle.
    if (point.mX != 0.0f || point.mY != 0.0f || point.mZ != 0.0f)
    {
      point.Normalize();
      // Picks a signed distance along the direction: a draw of 24576 gives 0.75, so r is 0.5.
      // Scaling by mDimensions then turns the unit ball into an ellipsoid with those half-extents,
      // denser towards the middle because r is spread evenly along the radius.
      const float r = 2.0f * (float(ZFRand()) * (1.0f / 32768.0f)) - 1.0f;
      point = ZCVector3(point.mX * r, point.mY * r, point.mZ * r);
      point = ZCVector3(point.mX * mDimensions.mX, point.mY * mDimensions.mY, point.mZ * mDimensions.mZ);
    }
    mInitialParticlePositions.Append(point);
  }
}

void ZOCloudDonk::RandomizeParticleSizes(bool inForced)
{
  if (!mPhParticleSystem)
    return;
  const int32 count = mPhParticleSystem->GetMaxParticles();
  if (!inForced && !mRandomizeOnInit && mParticleSizes.GetLength() == count)
    return;
  mParticleSizes.Clear(count);
  for (int32 i = 0; i < count; ++i)
  {
    // Spreads sizes around the average: with average 10 and variance 4, a draw of 24576 gives 0.75
    // * 2 * 4 + 6 = 12. A variance above the average can go negative, which the minimum below
    // catches.
    const float size = (float(ZFRand()) * (1.0f / 32768.0f)) * 2.0f * mParticleSizeVariance +
                       (mAverageParticleSize - mParticleSizeVariance);
    mParticleSizes.Append(std::max(size, kFluidMinimumParticleSize));
  }
}

void ZOCloudDonk::RandomizeNoiseDeviations()
{
  if (!mPhParticleSystem)
    return;
  const int32 count = mPhParticleSystem->GetMaxParticles();
  mNoiseDeviations.Clear(count);
  for (int32 i = 0; i < count; ++i)
  {
    // While a fluid exists the entries are zero; otherwise each holds the base noise plus its
    // random offset, so base 2 with deviation 0.5 lands between 1.5 and 2.5.
    if (mFluid)
    {
      mNoiseDeviations.Append(ZCVector3(0.0f, 0.0f, 0.0f));
      continue;
    }
    const ZCVector3 d(mNoiseParamDeviation.mX, mNoiseParamDeviation.mY, mNoiseParamDeviation.mZ);
    ZCVector3 deviation;
    ZFRandomVector(deviation, ZCVector3(-d.mX, -d.mY, -d.mZ), d);
    mNoiseDeviations.Append(ZCVector3(mNoiseParams.mX + deviation.mX, mNoiseParams.mY + deviation.mY,
                                      mNoiseParams.mZ + deviation.mZ));
  }
}

void ZOCloudDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32)
{
  if (!mParticleData)
    return;
  // Never more records than the buffer holds, whatever count the runtime reports.
  int32 count = mCurrentParticleCount;
  const int32 capacity = mVertexBuffer ? mVertexBuffer->mElementCount : 0;
  if (count > capacity)
    count = capacity;
  // Without a buffer the capacity is 0, so count cannot be positive here and the pointer is not
  // followed.
  if (count > 0 && mVertexBuffer->Lock(0, count * mVertexBuffer->mElementSize, 4) == 0 &&
      mVertexBuffer->mLockedBufferArea)
  {
    auto* out = static_cast<uint8*>(mVertexBuffer->mLockedBufferArea);
    const auto* particles = static_cast<const ZCPhysicsFluidParticle*>(mParticleData);
    for (int32 i = 0; i < count; ++i)
    {
      const ZCPhysicsFluidParticle& particle = particles[i];
      const float record[kFluidInstanceRecordFloats] = {particle.mPosition.mX,
                                                   particle.mPosition.mY,
                                                   particle.mPosition.mZ,
                                                   1.0f,
                                                   1.0f,
                                                   1.0f,
                                                   1.0f,
                                                   particle.mLifetime,
                                                   particle.mLifetime,
                                                   0.0f};
      // Steps by the buffer's element size, not the record size, since the declared stride may be
      // larger.
      std::memcpy(out + size_t(i) * size_t(mVertexBuffer->mElementSize), record, sizeof(record));
    }
    mVertexBuffer->Unlock();
  }
  if (count <= 0)
    return;
  const ZCBillboardSpriteBuffers& buffers = gBillboardSpriteBuffers;
  if (!buffers.mCorner || !buffers.mQuadIndex)
    return;

  const float orientation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  ZRSetVertexShaderConstants(39, orientation, 1);

  ZOObject* material = nullptr;
  const int32 variant = GetMaterialForDraw(material, inPickIndex, mPhParticleSystem ? mPhParticleSystem->mMaterial
                                                                                     : nullptr);
  int32 cullSet = 0;
  if (material && material->IsOfClass(ZODerivedMaterial::sClass))
    static_cast<ZODerivedMaterial*>(material)->ApplyForLight(inView, inLight, this, mVertexDeclaration, variant,
                                                              &cullSet);
  ZRSetVertexBuffer(0, buffers.mCorner);
  // Stream 0 holds the corners shared by all sprites and stream 1 the per-particle records; the
  // draw between the begin and end calls repeats the quad count times.
  ZRSetVertexBuffer(1, mVertexBuffer);
  ZRBeginParticleInstancing(count);
  ZRSetIndexBuffer(buffers.mQuadIndex);
  ZRDrawIndexedPrimitive(3, 0, 3, 0, 2);
  ZRSetIndexBuffer(nullptr);
  ZREndParticleInstancing();
  // Applying the material can report through cullSet that it changed culling, in which case the
  // view's own winding is put back for later draws.
  if (cullSet && inView)
    ZRSetCullMode(inView->mCullClockwise ? 1 : 2);
}

// ---- Device reset ----

void ZFReleaseFluidDonkBuffers()
{
  // A reset may come before the class is registered, when there is nothing to iterate.
  if (!ZOFluidDonk::sClass)
    return;
  for (ZUObjectIterator<ZOFluidDonk> it(ZOFluidDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    it.GetCurrent()->ReleaseDeviceBuffers();
}

void ZFRestoreFluidDonkBuffers()
{
  if (!ZOFluidDonk::sClass)
    return;
  for (ZUObjectIterator<ZOFluidDonk> it(ZOFluidDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    it.GetCurrent()->RestoreDeviceBuffers();
}
