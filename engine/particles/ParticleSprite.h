// Sprite particle units: the unit classes (settings, node lists, the baked block their nodes are
// packed into), the per-donk unit data that holds the live particles, the fixed-size particle
// record, the spawn and update loops, the instance records written for one instanced quad draw,
// and the three render buffers every sprite-like particle draw shares.
//
// Threads: Tick and FillVertexData may run on the particle ticker, which never calls the device;
// FillVertexData writes the unit data's CPU staging records, which Draw (main thread) uploads.
#pragma once

#include "engine/particles/PackedUserFunction.h"
#include "engine/particles/ParticleNodes.h"
#include "engine/particles/Particles.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"

#include <cstddef>
#include <vector>

class ZOMaterial;
class ZUCameraView;
struct ZCRenderLight;
class ZUPlatformVertexBuffer;
class ZUPlatformIndexBuffer;
class ZOParticleUnitBase;
class ZOParticleUnitSpriteBase;
class ZOParticleUnit;

// ---- The particle record ----

enum EParticleFlags : int16
{
  EPF_New = 0x1,
  EPF_SpawnedLastUpdate = 0x2,
  EPF_ChainFactorA = 0x4,
  EPF_ChainFactorB = 0x8,
  EPF_PerlinDamping = 0x10,
  EPF_PhrictionDamping = 0x20,
  EPF_Delayed = 0x40,
};

// The fixed 96 bytes of every particle; the optional data follows at the unit's offsets.
struct ZCSpriteParticle
{
  ZCVector2 mInitialSize;
  ZCVector2 mSize;
  ZCFloatColor mInitialColor;
  ZCFloatColor mColor;
  float mInitialRotation;
  float mRotation;
  float mDelay;
  float mLifeFraction;
  ZCVector3 mPosition;
  float mInverseLifetime;
  float mLifetime;
  int16 mNewer;
  int16 mOlder;
  int16 mIndex;
  int16 mFlags;
  float mAge;
};

constexpr int32 kSpriteParticleFixedSize = 96;
constexpr int32 kFilmStripFrameOffset = 96;
// Links are 16-bit: no unit data may hold more particles than this.
constexpr int32 kMaxSpriteParticleCount = 32767;

static_assert(sizeof(ZCSpriteParticle) == kSpriteParticleFixedSize, "the fixed part is 96 bytes");
static_assert(offsetof(ZCSpriteParticle, mSize) == 8 && offsetof(ZCSpriteParticle, mInitialColor) == 16 &&
                  offsetof(ZCSpriteParticle, mColor) == 32 && offsetof(ZCSpriteParticle, mInitialRotation) == 48 &&
                  offsetof(ZCSpriteParticle, mRotation) == 52 && offsetof(ZCSpriteParticle, mDelay) == 56 &&
                  offsetof(ZCSpriteParticle, mLifeFraction) == 60 && offsetof(ZCSpriteParticle, mPosition) == 64 &&
                  offsetof(ZCSpriteParticle, mInverseLifetime) == 76 && offsetof(ZCSpriteParticle, mLifetime) == 80 &&
                  offsetof(ZCSpriteParticle, mNewer) == 84 && offsetof(ZCSpriteParticle, mOlder) == 86 &&
                  offsetof(ZCSpriteParticle, mIndex) == 88 && offsetof(ZCSpriteParticle, mFlags) == 90 &&
                  offsetof(ZCSpriteParticle, mAge) == 92,
              "particle record layout");

// ---- The baked block's header ----

struct ZCSpriteUnitBlockHeader
{
  ZCPackedFloatUserFunction mTimeToLive;
  int32 mVelocityDataOffset;
  int32 mParticleDataStride;
  int32 mPhrictionDataOffset;
  int32 mPerlinNoiseDataOffset;
  int32 mRotationRateDataOffset;
  int32 mUseWorldSpaceVerts;
  ZCVector3 mLocalOffsetPosition;
  int32 mMaxParticleCount;
  float mParticlesPerSecond;
  float mSecondsPerParticle;
  float mPhriction;
  float mChainingDistanceClamp;
  float mChainVelocityFactor;
  int32 mSpurtCount;
  uint32 mSpurtListOffset;
  float mLifeSpan;
  float mLifeSpanVariability;
  float mMinParticleDelay;
  float mMaxParticleDelay;
  uint8 mUnused[324 - 124];
  float mDuration;
  int32 mShouldLoopInGame;
  uint32 mNodeWords[14];

  // The byte offset the node word at inWord holds (0: no such node).
  uint32 GetNodeOffset(EParticleBlockWord inWord) const { return mNodeWords[(inWord - EPBW_Size) / 4]; }
};

static_assert(sizeof(ZCPackedFloatUserFunction) == 40, "packed time to live head and curve");
static_assert(offsetof(ZCSpriteUnitBlockHeader, mVelocityDataOffset) == 40 &&
                  offsetof(ZCSpriteUnitBlockHeader, mUseWorldSpaceVerts) == 60 &&
                  offsetof(ZCSpriteUnitBlockHeader, mLocalOffsetPosition) == 64 &&
                  offsetof(ZCSpriteUnitBlockHeader, mMaxParticleCount) == 76 &&
                  offsetof(ZCSpriteUnitBlockHeader, mChainVelocityFactor) == 96 &&
                  offsetof(ZCSpriteUnitBlockHeader, mSpurtCount) == 100 &&
                  offsetof(ZCSpriteUnitBlockHeader, mSpurtListOffset) == 104 &&
                  offsetof(ZCSpriteUnitBlockHeader, mLifeSpan) == 108 &&
                  offsetof(ZCSpriteUnitBlockHeader, mDuration) == 324 &&
                  offsetof(ZCSpriteUnitBlockHeader, mShouldLoopInGame) == 328 &&
                  offsetof(ZCSpriteUnitBlockHeader, mNodeWords) == EPBW_Size &&
                  offsetof(ZCSpriteUnitBlockHeader, mNodeWords) + sizeof(uint32) * 14 == EPBW_FirstRecord,
              "baked block header layout");

// Where the packed nodes start in the sizing pass (the header, then one unused word).
constexpr uint32 kSpriteUnitBlockSizingStart = 392;

// ---- Spurts ----

#define ZCPARTICLESPURT_MEMBERS(X)             \
  X(Member, float, mTime, ZREFL_PRIM(Float), 0x0) \
  X(Member, int32, mSpurtCount, ZREFL_PRIM(Int), 0x0)

struct ZCParticleSpurt
{
  ZREFL_DECLARE_MEMBERS(ZCPARTICLESPURT_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCParticleSpurt)
};
static_assert(sizeof(ZCParticleSpurt) == 8, "a spurt is copied as 8 bytes");

// ---- Unit data ----

// The run-time state of one unit inside one donk; the donk owns it.
class ZUParticleUnitDataBase
{
public:
  ZUParticleUnitDataBase(ZOParticleUnitBase* inUnit, ZOParticleSystemDonk* inDonk);
  virtual ~ZUParticleUnitDataBase();
  ZUParticleUnitDataBase(const ZUParticleUnitDataBase&) = delete;
  ZUParticleUnitDataBase& operator=(const ZUParticleUnitDataBase&) = delete;

  virtual void OnStopSpawning() {}
  virtual void OnRemovedFromWorld() {}
  virtual void Reset();
  // The staging records are never busy; only live particles keep a sprite unit data busy.
  virtual bool IsIdle() const { return true; }

  // The staged instance records written by FillVertexData, uploaded to the device by Draw.
  uint8* GetVertexData() { return mVertexData.data(); }

  ZOParticleUnitBase* mUnit;
  ZOParticleSystemDonk* mDonk;
  ZUArray<ZCUserFunctionParam>* mUserFunctionParams;
  int32 mLiveCount;
  int32 mNewestIndex;
  // CPU staging (written by the ticker) and the device buffer (created and filled in Draw).
  std::vector<uint8> mVertexData;
  int32 mVertexRecordSize;
  int32 mFilledRecordCount;
  ZUPlatformVertexBuffer* mVertexBuffer;
  uint32 mLastFilledFrame;
  float mSpawnAccumulator;
  float mFlowLevel;
  float mEnvelopeLevel;
  int32 mIsInParticleSystemEditor;
};

class ZUParticleBaseSpriteUnitData : public ZUParticleUnitDataBase
{
public:
  ZUParticleBaseSpriteUnitData(ZOParticleUnitSpriteBase* inUnit, ZOParticleSystemDonk* inDonk);
  void Reset() override;
  bool IsIdle() const override { return mLiveCount == 0 && ZUParticleUnitDataBase::IsIdle(); }

  float mStep;
  int32 mIsSpawning;
  ZCVector3 mOwnerVelocity;
  int32 mUserFunctionParamCount;
  ZCVector3 mDonkWorldPosition;
  float mElapsedTime;
  float mRotationAccumulator;
};

// Preallocated particle slots recycled through a free list kept in the free slots' first word.
struct ZCParticleSlotPool
{
  uint8* mRecords = nullptr;
  int32 mFreeHead = -1;
  int32 mHighWater = 0;
  int32 mCapacity = 0;
  int32 mStride = 0;
  int32 mUsedCount = 0;

  uint8* GetSlot(int32 inIndex) const { return mRecords + size_t(inIndex) * size_t(mStride); }
  // A free slot's index, or -1 when every slot is in use.
  int32 Take();
  void Give(int32 inIndex);
  void Clear();
};

class ZUParticleManagedSpriteUnitData : public ZUParticleBaseSpriteUnitData
{
public:
  ZUParticleManagedSpriteUnitData(ZOParticleUnitSpriteBase* inUnit, ZOParticleSystemDonk* inDonk);
  ~ZUParticleManagedSpriteUnitData() override;
  void Reset() override;

  ZCSpriteParticle* GetParticle(int32 inIndex) const
  {
    return reinterpret_cast<ZCSpriteParticle*>(mPool.GetSlot(inIndex));
  }

  ZCParticleSlotPool mPool;
};

class ZUParticleSimpleSpriteUnitData : public ZUParticleManagedSpriteUnitData
{
public:
  ZUParticleSimpleSpriteUnitData(ZOParticleUnitSpriteBase* inUnit, ZOParticleSystemDonk* inDonk);
  void Reset() override;

  int32 mNextSpurt;
};

// ---- Units ----

// mVertexDeclaration is built by Init and never stored.
#define ZOPARTICLEUNITBASE_MEMBERS(X)                                                      \
  X(Member, int32, mMaxParticleCount, ZREFL_PRIM(Int), 0x0)                                 \
  X(Member, ZOMaterial*, mMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                           \
  X(Member, float, mUnitSpawnDuration, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPBool, mUseWorldSpaceVerts, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, ZOParticleSystem*, mParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)         \
  X(Member, ZOParticleUnitBaseNode*, mUnitNode, ZREFL_CLASS(ZOParticleUnitBaseNode), 0x0)   \
  X(Member, int32, mUsedMaterialFlags, ZREFL_PRIM(Int), 0x0)                                \
  X(Member, ZUVertexDeclaration*, mVertexDeclaration, ZREFL_PRIM(PtrMirror), 0x1)

class ZOParticleUnitBase : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEUNITBASE_MEMBERS)

  ZOParticleUnitBase();
  ~ZOParticleUnitBase() override;

  void PostLoad() override;

  virtual void FillVertexData(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inSortView);
  virtual ZUParticleUnitDataBase* CreateUnitData(ZOParticleSystemDonk* inDonk);
  virtual void Tick(ZUParticleUnitDataBase* ioUnitData);
  virtual void Draw(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inView, const ZCRenderLight* inLight,
                    ZOParticleSystemDonk* inDonk, int32 inPickID);
  virtual void Init();
  // Replaces the unit data at ioUnitData by a new one for the old one's donk.
  virtual void RecreateUnitData(ZUParticleUnitDataBase** ioUnitData);
  virtual float GetBoundingRadius(ZOVisibleDonk* inDonk);
  // Every live donk that shows this unit's system recomputes its material flags (after the
  // unit's material changed).
  void RefreshDonkMaterialFlags();

  ZREFL_REFLECTED_CLASS(ZOParticleUnitBase)
};

// mUnityData is the baked block (owned, never stored).
#define ZOPARTICLEUNITSPRITEBASE_MEMBERS(X)                                                                     \
  X(Member, int32, mBillboardOrientation, ZREFL_PRIM(Int), 0x0)                                                  \
  X(Member, ZUArray<ZOParticleUpdateNode*>, mParticleUpdateNodes, ZREFL_CLASS(ZOParticleUpdateNode), 0x0)        \
  X(Member, ZUArray<ZOParticleInitNode*>, mParticleInitNodes, ZREFL_CLASS(ZOParticleInitNode), 0x0)              \
  X(Member, int32, mVelocityDataOffset, ZREFL_PRIM(Int), 0x0)                                                    \
  X(Member, int32, mRotationRateDataOffset, ZREFL_PRIM(Int), 0x0)                                                \
  X(Member, int32, mInitialSizeDataOffset, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, int32, mPerlinNoiseDataOffset, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, int32, mPhrictionDataOffset, ZREFL_PRIM(Int), 0x0)                                                   \
  X(Member, uint8*, mUnityData, ZREFL_PRIM(PtrMirror), 0x1)                                                      \
  X(Member, int32, mParticleDataStride, ZREFL_PRIM(Int), 0x0)

class ZOParticleUnitSpriteBase : public ZOParticleUnitBase
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEUNITSPRITEBASE_MEMBERS)

  ZOParticleUnitSpriteBase();
  ~ZOParticleUnitSpriteBase() override;

  void Draw(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inView, const ZCRenderLight* inLight,
            ZOParticleSystemDonk* inDonk, int32 inPickID) override;
  void Init() override;
  virtual void ComputeDataLayout();
  virtual void HandleDonkMoved(ZUParticleUnitDataBase* ioUnitData, ZOParticleSystemDonk* inDonk,
                               const ZUCameraView* inView);

  // 1 for film strip units (frame index at byte 96, declaration type 7).
  virtual int32 IsFilmStrip() const { return 0; }
  // Vertex shader constant 39 .w for the orientation.
  static float GetOrientationConstant(int32 inBillboardOrientation);
  static bool UsesVelocity(int32 inBillboardOrientation);
  // Bytes of one instance record: 40, +4 film strip, +12 velocity.
  int32 GetInstanceRecordSize() const;

  const ZCSpriteUnitBlockHeader* GetBlockHeader() const
  {
    return reinterpret_cast<const ZCSpriteUnitBlockHeader*>(mUnityData);
  }

  ZREFL_REFLECTED_CLASS(ZOParticleUnitSpriteBase)
};

#define ZOPARTICLEUNIT_MEMBERS(X)                                                           \
  X(Member, float, mChainingDistanceClamp, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, float, mChainVelocityFactor, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZCVector3, mLocalOffsetPosition, ZREFL_RECORD(ZCVector3), 0x0)                   \
  X(Member, float, mPhriction, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, float, mGravitation, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZCFloatUserFunction, mTimeToLive, ZREFL_RECORD(ZCFloatUserFunction), 0x0)        \
  X(Member, float, mParticlesPerSecond, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZUArray<ZCParticleSpurt>, mSpurts, ZREFL_RECORD(ZCParticleSpurt), 0x0)           \
  X(Member, float, mSecondsPerParticle, ZREFL_PRIM(Float), 0x0)

class ZOParticleUnit : public ZOParticleUnitSpriteBase
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEUNIT_MEMBERS)

  ZOParticleUnit();

  void PostLoad() override;
  void OnMemberVarChanged(const ZChar* inPath) override;

  void FillVertexData(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inSortView) override;
  ZUParticleUnitDataBase* CreateUnitData(ZOParticleSystemDonk* inDonk) override;
  void Tick(ZUParticleUnitDataBase* ioUnitData) override;
  void Init() override;
  float GetBoundingRadius(ZOVisibleDonk* inDonk) override;
  void HandleDonkMoved(ZUParticleUnitDataBase* ioUnitData, ZOParticleSystemDonk* inDonk,
                       const ZUCameraView* inView) override;
  virtual void BakeNodes();

  // The frame's inputs of a tick, read on the ticker thread before the core runs: the scaled
  // step, the owner's velocity, spawning, the parameter count and the donk's world position.
  void PrepareTick(ZUParticleSimpleSpriteUnitData* ioData);
  // The tick core on the baked block with the step already set in the unit data.
  void TickCore(ZUParticleSimpleSpriteUnitData* ioData);
  // Spawns one particle; false at the cap.
  bool SpawnParticle(ZUParticleSimpleSpriteUnitData* ioData, float inLifetime, float inAge, float inDelay,
                     const ZCVector3& inSpawnPosition);
  // The flow unit moves particles without integrating their rotation rate.
  void UpdateParticles(ZUParticleSimpleSpriteUnitData* ioData, const ZCVector3& inSpawnPosition,
                       bool inIntegrateRotation = true);

  ZREFL_REFLECTED_CLASS(ZOParticleUnit)
};

#define ZOSPRITEFILMSTRIPPARTICLEUNIT_MEMBERS(X) \
  X(Member, ZCVector4, mFilmStripFrameDimensions, ZREFL_RECORD(ZCVector4), 0x0)

class ZOSpriteFilmStripParticleUnit : public ZOParticleUnit
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSPRITEFILMSTRIPPARTICLEUNIT_MEMBERS)

  ZOSpriteFilmStripParticleUnit() : mFilmStripFrameDimensions(0.0f, 0.0f, 0.0f, 0.0f) {}

  void Draw(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inView, const ZCRenderLight* inLight,
            ZOParticleSystemDonk* inDonk, int32 inPickID) override;
  void Init() override;
  int32 IsFilmStrip() const override { return 1; }

  ZREFL_REFLECTED_CLASS(ZOSpriteFilmStripParticleUnit)
};

// ---- Shared render buffers ----

constexpr int32 kParticleQuadCount = 16383;
constexpr int32 kParticleQuadIndexCount = kParticleQuadCount * 6;
// The engine frame the main loop is in, for the editor's fill-once-per-frame test.
extern uint32 gParticleEngineFrameCount;
// Set while a shader-usage caching run loads data: units keep their node lists after baking.
extern int32 gIsCachingShaderUsage;

ZUPlatformIndexBuffer* ZRGetParticleQuadIndexBuffer();
ZUPlatformVertexBuffer* ZRGetParticleCornerBuffer();
ZUPlatformVertexBuffer* ZRGetSingleSpriteInstanceBuffer();
