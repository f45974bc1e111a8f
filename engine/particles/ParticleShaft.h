// Shaft particle units: ribbons drawn between chains of holders. Each holder carries one point per
// shaft; shaft i joins point i of each holder to point i of the next. The unit data keeps the
// holders, the point and segment pools and the shaft records, and builds the ribbon geometry.
//
// Vertex record (36 bytes, stream 0): position FLOAT3 at 0, colour FLOAT4 at 12, (u, v) FLOAT2 at
// 28. Indices are 16-bit: pools and index counts are checked against that when the unit
// initialises, and a unit that does not fit is refused (no unit data, nothing drawn).
//
// Threads: Tick (nodes) may run on the particle ticker and writes only the unit data's CPU-side
// records; the device buffers are created, filled and drawn in Draw on the main thread.
#pragma once

#include "engine/particles/ParticleSprite.h"

#include <vector>

class ZOShaftParticleHolderInitNode;
class ZOShaftParticleHolderUpdateNode;
class ZOShaftParticlePointInitNode;
class ZOShaftParticlePointUpdateNode;

struct ZCShaftParticlePoint
{
  ZCVector3 mPosition;
  float mWidth;
  float mTextureU;
  ZCFloatColor mColor;
};

struct ZCShaftParticleSegment
{
  ZCShaftParticlePoint* mStart;
  ZCShaftParticlePoint* mEnd;
  ZCVector3 mDirection;
  ZCShaftParticleSegment* mNext;
  int32 mSequence;
};

struct ZCShaftParticleShaft
{
  ZCShaftParticleSegment* mFirst = nullptr;
  ZCShaftParticleSegment* mLast = nullptr;
  int32 mSegmentCount = 0;
  float mLength = 0.0f;
};

struct ZCShaftParticleHolder;

#define ZCSHAFTPARTICLEHOLDER_MEMBERS(X)                                                     \
  X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0)                             \
  X(Member, ZCVector3, mInitLocation, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZUArray<ZCShaftParticlePoint*>, mPoints, ZREFL_PRIM(PtrMirror), 0x1)            \
  X(Member, ZCShaftParticleHolder*, mNextHolder, ZREFL_PRIM(PtrMirror), 0x1)

struct ZCShaftParticleHolder
{
  ZREFL_DECLARE_MEMBERS(ZCSHAFTPARTICLEHOLDER_MEMBERS)

  ZCShaftParticleHolder()
      : mLocation(0.0f, 0.0f, 0.0f), mInitLocation(0.0f, 0.0f, 0.0f), mNextHolder(nullptr)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCShaftParticleHolder)
};

#define ZCSHAFTPARTICLEHOLDERSPHERE_MEMBERS(X) X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)

struct ZCShaftParticleHolderSphere : public ZCShaftParticleHolder
{
  ZREFL_DECLARE_MEMBERS(ZCSHAFTPARTICLEHOLDERSPHERE_MEMBERS)

  ZCShaftParticleHolderSphere() : mRadius(0.0f) {}

  ZREFL_REFLECTED_RECORD(ZCShaftParticleHolderSphere)
};

class ZOShaftParticleUnit;

class ZUShaftParticleUnitData : public ZUParticleUnitDataBase
{
public:
  static constexpr int32 kVertexSize = 36;

  ZUShaftParticleUnitData(ZOShaftParticleUnit* inUnit, ZOParticleSystemDonk* inDonk);
  ~ZUShaftParticleUnitData() override;

  ZOShaftParticleUnit* GetShaftUnit() const;

  // Holders are made here and owned by the unit data.
  ZCShaftParticleHolderSphere* NewHolder(const ZCVector3& inLocation, float inRadius);
  void AppendHolder(ZCShaftParticleHolder* inHolder);
  void RemoveFirstHolder();
  void RecomputeChainLength();
  void RefreshSegmentDirections();
  // Empties holders, pools and shafts (the base Reset keeps them).
  void ResetShafts();

  void TranslateHolder(ZCShaftParticleHolder* ioHolder, const ZCVector3& inDelta, bool inAlsoInit);
  void MoveHolderTo(ZCShaftParticleHolder* ioHolder, const ZCVector3& inTarget, bool inAlsoInit);
  void SetHolderOffsetFromInit(ZCShaftParticleHolder* ioHolder, const ZCVector3& inOffset);
  void AppendSegment(ZCShaftParticleShaft& ioShaft, ZCShaftParticleSegment* inSegment);

  // Null when the pool is full.
  ZCShaftParticlePoint* TakePoint();
  ZCShaftParticleSegment* TakeSegment();
  void GivePoint(ZCShaftParticlePoint* inPoint);
  void GiveSegment(ZCShaftParticleSegment* inSegment);

  // Writes the ribbons into the given vertex and index memory (either may be null: a failed lock
  // writes nothing but counts as written).
  void BuildGeometry(uint8* outVertices, uint16* outIndices, const ZCVector3& inCamera);
  // Vertex and index counts the current shafts need.
  void CountGeometry(int32& outVertexCount, int32& outIndexCount) const;

  ZUPlatformIndexBuffer* mIndexBuffer;
  int32 mVertexCursor;
  int32 mIndexCursor;
  ZUArray<ZCShaftParticleHolder*> mHolders;
  ZCShaftParticleHolder* mFirstHolder;
  ZCShaftParticleHolder* mSecondToLastHolder;
  float mChainLength;
  ZCParticleSlotPool mPointPool;
  ZCParticleSlotPool mSegmentPool;
  std::vector<ZCShaftParticleShaft> mShafts;
  int32 mFirstVertex;
  int32 mFirstIndex;
  int32 mVertexCount;
  int32 mIndexCount;
  int32 mGeometryDirty;
  ZCVector3 mLastCameraLocation;
  // Capacities the device buffers are made with (in Draw).
  int32 mVertexCapacity;
  int32 mIndexCapacity;
  // The newest holder (end of the chain).
  ZCShaftParticleHolder* mLastHolder;

private:
  void FreeHolder(ZCShaftParticleHolder* inHolder);
};

#define ZOSHAFTPARTICLEUNIT_MEMBERS(X)                                                                              \
  X(Member, int32, mMaxHolderCount, ZREFL_PRIM(Int), 0x0)                                                           \
  X(Member, int32, mMaxShaftCount, ZREFL_PRIM(Int), 0x0)                                                            \
  X(Member, ZPBool, mFaceCamera, ZREFL_PRIM(Bool), 0x0)                                                             \
  X(Member, float, mTextureScale, ZREFL_PRIM(Float), 0x0)                                                           \
  X(Member, ZPBool, mShouldResetOnMovedInEditor, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, float, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, ZUArray<ZOShaftParticleHolderInitNode*>, mHolderInitNodes, ZREFL_CLASS(ZOShaftParticleHolderInitNode), 0x0) \
  X(Member, ZUArray<ZOShaftParticlePointInitNode*>, mPointInitNodes, ZREFL_CLASS(ZOShaftParticlePointInitNode), 0x0)    \
  X(Member, ZUArray<ZOShaftParticleHolderUpdateNode*>, mHolderUpdateNodes,                                           \
    ZREFL_CLASS(ZOShaftParticleHolderUpdateNode), 0x0)                                                              \
  X(Member, ZUArray<ZOShaftParticlePointUpdateNode*>, mPointUpdateNodes, ZREFL_CLASS(ZOShaftParticlePointUpdateNode), \
    0x0)

class ZOShaftParticleUnit : public ZOParticleUnitBase
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEUNIT_MEMBERS)

  ZOShaftParticleUnit();
  ~ZOShaftParticleUnit() override;

  void OnMemberVarChanged(const ZChar* inPath) override;
  ZUParticleUnitDataBase* CreateUnitData(ZOParticleSystemDonk* inDonk) override;
  void Tick(ZUParticleUnitDataBase* ioUnitData) override;
  void Draw(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inView, const ZCRenderLight* inLight,
            ZOParticleSystemDonk* inDonk, int32 inPickID) override;
  void Init() override;
  float GetBoundingRadius(ZOVisibleDonk* inDonk) override;

  // The sizes fit 16-bit slot numbers and 16-bit indices (an empty unit fits).
  bool HasSupportedSizes() const;
  int32 GetPointCapacity() const;
  int32 GetSegmentCapacity() const;
  int32 GetIndexCapacity() const;

  ZREFL_REFLECTED_CLASS(ZOShaftParticleUnit)
};

#define ZODYNAMICSHAFTPARTICLEUNIT_MEMBERS(X)

class ZODynamicShaftParticleUnit : public ZOShaftParticleUnit
{
public:
  ZREFL_DECLARE_MEMBERS(ZODYNAMICSHAFTPARTICLEUNIT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZODynamicShaftParticleUnit)
};

// The largest row length of inMatrix's 3x3 part (the scale a radius grows by).
float ZFGetLargestRowLength(const ZCMatrix& inMatrix);
