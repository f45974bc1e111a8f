// Shaft units: the unit classes, the unit data with its holder chain, pools and shafts, and the
// ribbon build and draw (see ParticleShaft.h for the vertex record).
#include "engine/particles/ParticleShaft.h"

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/particles/ParticleNodes.h"
#include "engine/particles/ParticleShaftNodes.h"
#include "engine/particles/Particles.h"
#include "engine/render/CameraView.h"
#include "engine/render/Materials.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns chains of holders into ribbons and draws them as indexed triangles. A unit checks its
// sizes, creates its unit data and applies the init nodes to it; Tick then applies the update
// nodes and marks the geometry dirty. Draw creates the device buffers on first need and has
// BuildGeometry refill them when the data is dirty or when a camera-facing ribbon sees the camera
// move. Holders, segments and shafts refer to points and segments by raw pointer into fixed pools,
// so pool memory must not move or be cleared while those references are in use.
ZREFL_DEFINE_RECORD(ZCShaftParticleHolder, ZCSHAFTPARTICLEHOLDER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCShaftParticleHolderSphere, ZCSHAFTPARTICLEHOLDERSPHERE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShaftParticleUnit, ZOSHAFTPARTICLEUNIT_MEMBERS)
ZREFL_DEFINE_CLASS(ZODynamicShaftParticleUnit, ZODYNAMICSHAFTPARTICLEUNIT_MEMBERS)

namespace
{
// Slot numbers are 16-bit.
constexpr int64_t kMaxShaftPoolCapacity = 32767;

// Sets up one zeroed block of inCapacity records. A negative capacity counts as 0, and an empty or
// failed allocation leaves the capacity at 0, so the pool never claims slots it has no memory for.
// Clear comes last because the capacity must be final by then.
void InitPool(ZCParticleSlotPool& ioPool, int32 inCapacity, int32 inStride)
{
  ioPool.mCapacity = std::max(0, inCapacity);
  ioPool.mStride = inStride;
  const size_t bytes = size_t(ioPool.mCapacity) * size_t(inStride);
  ioPool.mRecords = bytes ? static_cast<uint8*>(std::calloc(bytes, 1)) : nullptr;
  if (!ioPool.mRecords)
    ioPool.mCapacity = 0;
  ioPool.Clear();
}

void ReleaseGraphicsBuffer(ZUPlatformGraphicsBuffer* inBuffer)
{
  if (!inBuffer)
    return;
  inBuffer->Release();
  delete inBuffer;
}

// Writes one record of nine floats, 9 * 4 = 36 bytes. Null memory or an index outside the capacity
// is skipped silently, so BuildGeometry can run its whole loop even when a buffer could not be
// locked.
void WriteVertex(uint8* outVertices, int32 inIndex, int32 inCapacity, const ZCVector3& inPosition,
                 const ZCShaftParticlePoint& inPoint, float inV)
{
  if (!outVertices || inIndex < 0 || inIndex >= inCapacity)
    return;
  float* v = reinterpret_cast<float*>(outVertices + size_t(inIndex) * ZUShaftParticleUnitData::kVertexSize);
  v[0] = inPosition.mX;
  v[1] = inPosition.mY;
  v[2] = inPosition.mZ;
  v[3] = inPoint.mColor.mR;
  v[4] = inPoint.mColor.mG;
  v[5] = inPoint.mColor.mB;
  v[6] = inPoint.mColor.mA;
  v[7] = inPoint.mTextureU;
  v[8] = inV;
}
}  // namespace

// Rows are four floats apart and the fourth float is skipped, so only the 3x3 part counts. Rows
// (2,0,0), (0,3,0) and (0,0,1) give 3; an all-zero matrix gives 0.
float ZFGetLargestRowLength(const ZCMatrix& inMatrix)
{
  const float* m = inMatrix.mElements;
  float largest = 0.0f;
  for (int32 row = 0; row < 3; ++row)
  {
    const ZCVector3 r(m[row * 4], m[row * 4 + 1], m[row * 4 + 2]);
    largest = std::max(largest, r.GetLength());
  }
  return largest;
}

// ---------------------------------------------------------------------------------------------
// Unit data.
// ---------------------------------------------------------------------------------------------

ZUShaftParticleUnitData::ZUShaftParticleUnitData(ZOShaftParticleUnit* inUnit, ZOParticleSystemDonk* inDonk)
    : ZUParticleUnitDataBase(inUnit, inDonk), mIndexBuffer(nullptr), mVertexCursor(0), mIndexCursor(0),
      mFirstHolder(nullptr), mSecondToLastHolder(nullptr), mChainLength(0.0f), mFirstVertex(0), mFirstIndex(0),
      mVertexCount(0), mIndexCount(0), mGeometryDirty(1), mLastCameraLocation(0.0f, 0.0f, 0.0f),
      mVertexCapacity(0), mIndexCapacity(0), mLastHolder(nullptr)
{
  // The unit refuses sizes that do not fit before any unit data is made; these stay in range.
  mVertexRecordSize = kVertexSize;
  // Each point becomes two vertices, one on either side of the ribbon. With 2 shafts and 10
  // holders there are 20 points, 40 vertices, 2 * 9 = 18 segments and 108 indices.
  mVertexCapacity = std::max(0, inUnit->mMaxShaftCount) * std::max(0, inUnit->mMaxHolderCount) * 2;
  mIndexCapacity = inUnit->GetIndexCapacity();
  InitPool(mPointPool, inUnit->GetPointCapacity(), int32(sizeof(ZCShaftParticlePoint)));
  InitPool(mSegmentPool, inUnit->GetSegmentCapacity(), int32(sizeof(ZCShaftParticleSegment)));
}

ZUShaftParticleUnitData::~ZUShaftParticleUnitData()
{
  // The index buffer is first made in Draw, so it is still null for data that was never drawn.
  // Points and segments are not deleted one by one: they live inside the two pool blocks freed
  // below.
  ReleaseGraphicsBuffer(mIndexBuffer);
  mIndexBuffer = nullptr;
  for (ZCShaftParticleHolder* holder : mHolders)
    FreeHolder(holder);
  mHolders.Clear();
  std::free(mPointPool.mRecords);
  std::free(mSegmentPool.mRecords);
}

ZOShaftParticleUnit* ZUShaftParticleUnitData::GetShaftUnit() const
{
  return static_cast<ZOShaftParticleUnit*>(mUnit);
}

// AppendHolder takes a base pointer, but the cast here is only valid for objects that came from
// NewHolder.
void ZUShaftParticleUnitData::FreeHolder(ZCShaftParticleHolder* inHolder)
{
  // Every holder the unit data makes is a sphere holder.
  delete static_cast<ZCShaftParticleHolderSphere*>(inHolder);
}

// The new holder is not yet in the chain and has no points. It belongs to the unit data only once
// AppendHolder has put it in mHolders, which is the list the destructor and ResetShafts free.
ZCShaftParticleHolderSphere* ZUShaftParticleUnitData::NewHolder(const ZCVector3& inLocation, float inRadius)
{
  ZCShaftParticleHolderSphere* holder = new ZCShaftParticleHolderSphere();
  holder->mLocation = inLocation;
  holder->mInitLocation = inLocation;
  holder->mRadius = inRadius;
  return holder;
}

// The holder's location must be final before this call, because the distance from the old end is
// added to mChainLength here. Holders at x = 0, 3 and 7 give lengths 0, 3 and 7, with the one at 3
// as second to last. Moving a holder later does not update the length; RecomputeChainLength does.
void ZUShaftParticleUnitData::AppendHolder(ZCShaftParticleHolder* inHolder)
{
  mHolders.Append(inHolder);
  inHolder->mNextHolder = nullptr;
  if (!mFirstHolder)
  {
    mFirstHolder = inHolder;
  }
  else
  {
    mChainLength += (inHolder->mLocation - mLastHolder->mLocation).GetLength();
    mLastHolder->mNextHolder = inHolder;
    mSecondToLastHolder = mLastHolder;
  }
  mLastHolder = inHolder;
}

// Subtracts the present distance between the first two holders, so mChainLength must be current
// before the call. Only the holder itself is freed: its points stay taken in the pool, and
// segments that use them stay in their shafts, until the caller deals with both. With two holders
// left, the survivor becomes both first and last, and there is no second to last.
void ZUShaftParticleUnitData::RemoveFirstHolder()
{
  ZCShaftParticleHolder* first = mFirstHolder;
  if (!first)
    return;
  ZCShaftParticleHolder* second = first->mNextHolder;
  if (second)
    mChainLength -= (second->mLocation - first->mLocation).GetLength();
  mFirstHolder = second;
  if (mSecondToLastHolder == first)
    mSecondToLastHolder = nullptr;
  if (mLastHolder == first)
    mLastHolder = nullptr;
  for (int32 i = 0; i < mHolders.GetLength(); ++i)
  {
    if (mHolders[i] == first)
    {
      mHolders.RemoveAt(i);
      break;
    }
  }
  FreeHolder(first);
}

void ZUShaftParticleUnitData::RecomputeChainLength()
{
  float length = 0.0f;
  for (ZCShaftParticleHolder* h = mFirstHolder; h && h->mNextHolder; h = h->mNextHolder)
    length += (h->mNextHolder->mLocation - h->mLocation).GetLength();
  mChainLength = length;
}

// mDirection is a cached end-minus-start vector, not normalised, and BuildGeometry derives the
// ribbon sides from it. Call this after points have moved, or the sides follow the old direction.
// Each shaft's mLength is left as it was.
void ZUShaftParticleUnitData::RefreshSegmentDirections()
{
  for (ZCShaftParticleShaft& shaft : mShafts)
    for (ZCShaftParticleSegment* s = shaft.mFirst; s; s = s->mNext)
      s->mDirection = s->mEnd->mPosition - s->mStart->mPosition;
}

// Shafts have to be emptied together with the pools, since their segment pointers would otherwise
// lead into slots that can be handed out again. A live count of 0 makes Draw return early until
// new segments are counted.
void ZUShaftParticleUnitData::ResetShafts()
{
  mLiveCount = 0;
  for (ZCShaftParticleHolder* holder : mHolders)
    FreeHolder(holder);
  mHolders.Clear();
  mFirstHolder = nullptr;
  mSecondToLastHolder = nullptr;
  mLastHolder = nullptr;
  mChainLength = 0.0f;
  mPointPool.Clear();
  mSegmentPool.Clear();
  mShafts.clear();
  mGeometryDirty = 1;
}

// Moves the holder's points by the same delta, so their offsets from the holder are kept. Neither
// mChainLength nor the segment directions are updated; after moving holders, call
// RecomputeChainLength and RefreshSegmentDirections if those values are needed.
void ZUShaftParticleUnitData::TranslateHolder(ZCShaftParticleHolder* ioHolder, const ZCVector3& inDelta, bool inAlsoInit)
{
  ioHolder->mLocation += inDelta;
  if (inAlsoInit)
    ioHolder->mInitLocation += inDelta;
  for (ZCShaftParticlePoint* point : ioHolder->mPoints)
    if (point)
      point->mPosition += inDelta;
}

void ZUShaftParticleUnitData::MoveHolderTo(ZCShaftParticleHolder* ioHolder, const ZCVector3& inTarget, bool inAlsoInit)
{
  TranslateHolder(ioHolder, inTarget - ioHolder->mLocation, inAlsoInit);
}

// The offset is measured from the initial location, so repeated calls do not add up. With an
// initial location of (1,0,0), a present one of (1,5,0) and an offset of (0,2,0), the holder moves
// by (0,-3,0) to (1,2,0).
void ZUShaftParticleUnitData::SetHolderOffsetFromInit(ZCShaftParticleHolder* ioHolder, const ZCVector3& inOffset)
{
  TranslateHolder(ioHolder, ioHolder->mInitLocation + inOffset - ioHolder->mLocation, false);
}

// mDirection must be set before the call, because its length is added to the shaft's mLength here.
// mSequence counts up from 0 along the shaft until a sorted BuildGeometry replaces it with a draw
// slot. mLiveCount is not touched, yet Draw depends on it.
void ZUShaftParticleUnitData::AppendSegment(ZCShaftParticleShaft& ioShaft, ZCShaftParticleSegment* inSegment)
{
  inSegment->mNext = nullptr;
  if (ioShaft.mLast)
  {
    inSegment->mSequence = ioShaft.mLast->mSequence + 1;
    ioShaft.mLast->mNext = inSegment;
  }
  else
  {
    inSegment->mSequence = 0;
    ioShaft.mFirst = inSegment;
  }
  ioShaft.mLast = inSegment;
  ++ioShaft.mSegmentCount;
  ioShaft.mLength += inSegment->mDirection.GetLength();
}

// A slot may hold values from an earlier use, so the point is reset to zero position and width and
// to opaque white before it is returned.
ZCShaftParticlePoint* ZUShaftParticleUnitData::TakePoint()
{
  const int32 slot = mPointPool.Take();
  if (slot < 0)
    return nullptr;
  ZCShaftParticlePoint* point = reinterpret_cast<ZCShaftParticlePoint*>(mPointPool.GetSlot(slot));
  *point = ZCShaftParticlePoint{ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f)};
  return point;
}

ZCShaftParticleSegment* ZUShaftParticleUnitData::TakeSegment()
{
  const int32 slot = mSegmentPool.Take();
  if (slot < 0)
    return nullptr;
  ZCShaftParticleSegment* segment = reinterpret_cast<ZCShaftParticleSegment*>(mSegmentPool.GetSlot(slot));
  *segment = ZCShaftParticleSegment{nullptr, nullptr, ZCVector3(0.0f, 0.0f, 0.0f), nullptr, 0};
  return segment;
}

// Recovers the slot number from the address: with a stride of 36, a point 72 bytes into the block
// is slot 2. The pointer must come from this pool; null is ignored.
void ZUShaftParticleUnitData::GivePoint(ZCShaftParticlePoint* inPoint)
{
  if (inPoint)
    mPointPool.Give(int32((reinterpret_cast<uint8*>(inPoint) - mPointPool.mRecords) / mPointPool.mStride));
}

void ZUShaftParticleUnitData::GiveSegment(ZCShaftParticleSegment* inSegment)
{
  if (inSegment)
    mSegmentPool.Give(int32((reinterpret_cast<uint8*>(inSegment) - mSegmentPool.mRecords) / mSegmentPool.mStride));
}

// A shaft of n segments has n + 1 points, hence 2n + 2 vertices and 6n indices: 3 segments need 8
// and 18. An empty shaft still counts 2 vertices, and BuildGeometry steps its base by the same
// rule, so the two must change together.
void ZUShaftParticleUnitData::CountGeometry(int32& outVertexCount, int32& outIndexCount) const
{
  outVertexCount = 0;
  outIndexCount = 0;
  for (const ZCShaftParticleShaft& shaft : mShafts)
  {
    outVertexCount += 2 * shaft.mSegmentCount + 2;
    outIndexCount += 6 * shaft.mSegmentCount;
  }
}

void ZUShaftParticleUnitData::BuildGeometry(uint8* outVertices, uint16* outIndices, const ZCVector3& inCamera)
{
  const ZOShaftParticleUnit* unit = GetShaftUnit();
  int32 vertexCount = 0;
  int32 indexCount = 0;
  CountGeometry(vertexCount, indexCount);

  // Blending materials draw back to front: the sorted rank becomes each segment's draw slot.
  const bool sorted = (unit->mUsedMaterialFlags & 0x2) != 0;
  if (sorted)
  {
    struct Entry
    {
      ZCShaftParticleSegment* segment;
      float distance;
    };
    std::vector<Entry> entries;
    for (ZCShaftParticleShaft& shaft : mShafts)
      for (ZCShaftParticleSegment* s = shaft.mFirst; s; s = s->mNext)
      {
        // Squared distance gives the same order as distance without a square root.
        const ZCVector3 middle = (s->mStart->mPosition + s->mEnd->mPosition) * 0.5f;
        entries.push_back({s, (middle - inCamera).GetLengthSquared()});
      }
    // Returning here leaves the cursors and the stored counts from the previous build unchanged.
    if (entries.empty())
      return;
    // A stable sort keeps segments at equal distance in shaft order, so ties do not change places
    // from one build to the next.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
    // The ranking spans all shafts, so their segments can interleave. Squared distances 4, 25 and
    // 9 give the slots 2, 0 and 1, which puts the farthest first in the index buffer.
    for (size_t i = 0; i < entries.size(); ++i)
      entries[i].segment->mSequence = int32(i);
  }

  mVertexCursor = 0;
  mIndexCursor = 0;
  int32 base = 0;
  int32 written = 0;
  for (const ZCShaftParticleShaft& shaft : mShafts)
  {
    ZCVector3 previousSide(0.0f, 0.0f, 0.0f);
    int32 j = 0;
    for (ZCShaftParticleSegment* s = shaft.mFirst; s; s = s->mNext, ++j)
    {
      const ZCShaftParticlePoint& a = *s->mStart;
      const ZCShaftParticlePoint& b = *s->mEnd;
      // Segment j uses four vertices from here, and its last two are the first two of segment j +
      // 1. With base 8, segment 1 uses 10 to 13 and segment 2 uses 12 to 15.
      const int32 firstOfPair = base + 2 * j;
      if (unit->mFaceCamera)
      {
        // Only the first segment writes a start pair; later ones reuse the end pair of the segment
        // before them.
        if (j == 0)
        {
          // The cross product is perpendicular to both the view line and the segment, which turns
          // the flat of the ribbon to the camera. The offset goes both ways, so mWidth is half the
          // drawn width.
          const ZCVector3 side = ((inCamera - a.mPosition) ^ s->mDirection).GetNormalized() * a.mWidth;
          WriteVertex(outVertices, firstOfPair, mVertexCapacity, a.mPosition + side, a, 0.0f);
          WriteVertex(outVertices, firstOfPair + 1, mVertexCapacity, a.mPosition - side, a, 1.0f);
          previousSide = side;
        }
        // At a joint the two directions are added, so both segments share one slanted edge without
        // a gap. (1,0,0) and (0,1,0) give the diagonal (1,1,0); a longer segment pulls the result
        // towards itself.
        ZCVector3 along = s->mDirection;
        if (s->mNext)
          along += s->mNext->mDirection;
        const ZCVector3 raw = ((inCamera - b.mPosition) ^ along).GetNormalized() * b.mWidth;
        // Checks whether the new side and the previous one lie on opposite sides of this segment.
        // Dot products of 2 and -3 multiply to -6, so the side is negated, which keeps the quad
        // from crossing over itself. A product of 0 counts as not flipped.
        const ZCVector3 c = (inCamera - b.mPosition) ^ s->mDirection;
        const bool flipped = c.Dot(previousSide) * c.Dot(raw) < 0.0f;
        const ZCVector3 side = flipped ? -raw : raw;
        // The v values swap along with the positions, so the vertex on the +raw side has v = 0 in
        // both cases.
        WriteVertex(outVertices, firstOfPair + 2, mVertexCapacity, b.mPosition + side, b, flipped ? 1.0f : 0.0f);
        WriteVertex(outVertices, firstOfPair + 3, mVertexCapacity, b.mPosition - side, b, flipped ? 0.0f : 1.0f);
        previousSide = side;
      }
      else
      {
        if (j == 0)
        {
          // Without camera facing, the ribbon is widened along the Y axis only, so vertex
          // positions do not depend on the camera.
          const ZCVector3 side(0.0f, a.mWidth, 0.0f);
          WriteVertex(outVertices, firstOfPair, mVertexCapacity, a.mPosition + side, a, 0.0f);
          WriteVertex(outVertices, firstOfPair + 1, mVertexCapacity, a.mPosition - side, a, 1.0f);
        }
        const ZCVector3 side(0.0f, b.mWidth, 0.0f);
        WriteVertex(outVertices, firstOfPair + 2, mVertexCapacity, b.mPosition + side, b, 0.0f);
        WriteVertex(outVertices, firstOfPair + 3, mVertexCapacity, b.mPosition - side, b, 1.0f);
      }
      // Sorting changes only where a segment's indices go; its vertices stay in shaft order.
      const int32 slot = sorted ? s->mSequence : written;
      ++written;
      // Both the six indices and the four vertices must fit. With an index capacity of 108, slot
      // 17 ends exactly at 108 and is written, while slot 18 would need 114 and is skipped.
      if (outIndices && slot >= 0 && 6 * slot + 6 <= mIndexCapacity && firstOfPair + 3 < mVertexCapacity)
      {
        const uint16 b0 = uint16(firstOfPair);
        uint16* out = outIndices + 6 * slot;
        // The triangles (0,1,2) and (1,3,2) share the edge 1-2 and wind the same way.
        out[0] = b0;
        out[1] = uint16(b0 + 1);
        out[2] = uint16(b0 + 2);
        out[3] = uint16(b0 + 1);
        out[4] = uint16(b0 + 3);
        out[5] = uint16(b0 + 2);
      }
    }
    base += 2 * shaft.mSegmentCount + 2;
  }
  mFirstVertex = mVertexCursor;
  mFirstIndex = mIndexCursor;
  // These are the full counts, not limited to the capacities; Draw applies the limits when it uses
  // them.
  mVertexCount = vertexCount;
  mIndexCount = indexCount;
  mVertexCursor += vertexCount;
  mIndexCursor += indexCount;
}

// ---------------------------------------------------------------------------------------------
// Units.
// ---------------------------------------------------------------------------------------------

ZOShaftParticleUnit::ZOShaftParticleUnit()
    : mMaxHolderCount(0), mMaxShaftCount(0), mFaceCamera(0), mTextureScale(0.0f), mShouldResetOnMovedInEditor(0),
      mBoundingSphereRadius(0.0f)
{
  mHolderInitNodes.Clear();
  mPointInitNodes.Clear();
  mHolderUpdateNodes.Clear();
  mPointUpdateNodes.Clear();
}

ZOShaftParticleUnit::~ZOShaftParticleUnit() = default;

// The product is taken in 64 bits and then capped: 100000 shafts by 100000 holders would overflow
// 32 bits and gives INT32_MAX instead.
int32 ZOShaftParticleUnit::GetPointCapacity() const
{
  const int64_t count = int64_t(std::max(0, mMaxShaftCount)) * int64_t(std::max(0, mMaxHolderCount));
  return int32(std::min<int64_t>(count, INT32_MAX));
}

// A chain of h holders has h - 1 gaps, so a single holder gives no segments. The early return
// keeps zero holders from producing a negative count.
int32 ZOShaftParticleUnit::GetSegmentCapacity() const
{
  if (mMaxHolderCount <= 0)
    return 0;
  const int64_t count = int64_t(mMaxHolderCount - 1) * int64_t(std::max(0, mMaxShaftCount));
  return int32(std::min<int64_t>(count, INT32_MAX));
}

int32 ZOShaftParticleUnit::GetIndexCapacity() const
{
  const int64_t count = int64_t(GetSegmentCapacity()) * 6;
  return int32(std::min<int64_t>(count, INT32_MAX));
}

// 100 holders by 100 shafts pass with 10000 points and 9900 * 6 = 59400 indices; 200 by 60 fail,
// since 11940 segments need 71640. The point limit also bounds the vertices at 2 * 32767 = 65534,
// so the uint16 vertex numbers in BuildGeometry cannot wrap.
bool ZOShaftParticleUnit::HasSupportedSizes() const
{
  if (mMaxHolderCount < 0 || mMaxShaftCount < 0)
    return false;
  const int64_t points = int64_t(mMaxShaftCount) * int64_t(mMaxHolderCount);
  const int64_t indices = int64_t(GetSegmentCapacity()) * 6;
  // Slot numbers and indices are 16-bit; exactly 65536 indices still address 16-bit vertices.
  return points <= kMaxShaftPoolCapacity && GetSegmentCapacity() <= kMaxShaftPoolCapacity &&
         (indices < 65535 || indices == 65536);
}

// Existing unit data keeps the capacities it was constructed with, so an edited size does not
// reach it by itself.
void ZOShaftParticleUnit::OnMemberVarChanged(const ZChar* inPath)
{
  if (mParticleSystem)
    mParticleSystem->RefreshDonks();
  ZOParticleUnitBase::OnMemberVarChanged(inPath);
}

// Outside the editor a second call asserts; in the editor it may run again and keeps the vertex
// declaration it already has. Unsupported sizes are only reported here, and CreateUnitData does
// the refusing.
void ZOShaftParticleUnit::Init()
{
  if (!gIsEditor && IsAnyFlags(EOF_IsInitted))
    ZFAssertFailed("gIsEditor || !IsAnyFlags( EOF_IsInitted )", "ParticleShaft", __LINE__);
  SetFlags(EOF_IsInitted);
  if (!HasSupportedSizes())
  {
    ZFPrintf(gTextWriter, u"Shaft particle unit %ls: %d holders x %d shafts do not fit 16-bit slots and indices; "
                          u"it draws nothing",
             GetFullPath().GetCString(), mMaxHolderCount, mMaxShaftCount);
  }
  if (!mVertexDeclaration)
  {
    ZUShaftParticleVertexDeclarationAssembler assembler(this);
    mVertexDeclaration = assembler.Assemble();
  }
}

ZUParticleUnitDataBase* ZOShaftParticleUnit::CreateUnitData(ZOParticleSystemDonk* inDonk)
{
  if (!IsAnyFlags(EOF_IsInitted))
    Init();
  // A refused unit has no run-time data: it neither ticks nor draws.
  if (!HasSupportedSizes())
    return nullptr;
  // In the game a point-to-point node reads its end points from the donk; a missing one is added
  // here, on the main thread, so the ticker only ever reads the donk's list.
  if (!gIsEditor && inDonk && ZOPHUPointToPoint::sClass)
  {
    for (ZOShaftParticleHolderUpdateNode* node : mHolderUpdateNodes)
    {
      if (node && node->IsOfClass(ZOPHUPointToPoint::sClass))
      {
        inDonk->FindOrAddUserFunctionParam(ZUID(u"PointA"));
        inDonk->FindOrAddUserFunctionParam(ZUID(u"PointB"));
        // One matching node is enough, because a second would ask for the same two names.
        break;
      }
    }
  }
  ZUShaftParticleUnitData* data = new ZUShaftParticleUnitData(this, inDonk);
  // Holder nodes finish before the first point node starts, so point nodes see the complete set of
  // holders. Tick keeps the same order.
  for (ZOShaftParticleHolderInitNode* node : mHolderInitNodes)
    if (node)
      node->Apply(data);
  for (ZOShaftParticlePointInitNode* node : mPointInitNodes)
    if (node)
      node->Apply(data);
  return data;
}

void ZOShaftParticleUnit::Tick(ZUParticleUnitDataBase* ioUnitData)
{
  if (!ioUnitData)
    return;
  ZUShaftParticleUnitData* data = static_cast<ZUShaftParticleUnitData*>(ioUnitData);
  // While the donk is not spawning the data stays frozen, and Draw skips it by the same test. Data
  // without a donk is still updated.
  if (data->mDonk && !data->mDonk->IsSpawning())
    return;
  for (ZOShaftParticleHolderUpdateNode* node : mHolderUpdateNodes)
    if (node)
      node->Apply(data);
  for (ZOShaftParticlePointUpdateNode* node : mPointUpdateNodes)
    if (node)
      node->Apply(data);
  // A unit without update nodes is not marked dirty here, so its buffers can be reused from frame
  // to frame.
  if (mHolderUpdateNodes.GetLength() > 0 || mPointUpdateNodes.GetLength() > 0)
    data->mGeometryDirty = 1;
}

void ZOShaftParticleUnit::Draw(ZUParticleUnitDataBase* ioUnitData, const ZUCameraView* inView,
                               const ZCRenderLight* inLight, ZOParticleSystemDonk* inDonk, int32 inPickID)
{
  if (!ioUnitData)
    return;
  ZUShaftParticleUnitData* data = static_cast<ZUShaftParticleUnitData*>(ioUnitData);
  ZOParticleSystemDonk* donk = inDonk ? inDonk : data->mDonk;
  if ((donk && !donk->IsSpawning()) || data->mLiveCount <= 0 || !gD3DDevice)
    return;

  // The device buffers are made here, on the main thread, at their largest size.
  if (!data->mVertexBuffer && data->mVertexCapacity > 0)
  {
    data->mVertexBuffer = ZRCreateVertexBuffer();
    // BuildGeometry writes 36-byte records whatever the declaration says, so the declaration's
    // stride for stream 0 has to equal kVertexSize.
    const int32 stride = mVertexDeclaration ? mVertexDeclaration->mStreamStrides[0] : ZUShaftParticleUnitData::kVertexSize;
    data->mVertexBuffer->Create(data->mVertexCapacity, stride, 3);
  }
  if (!data->mIndexBuffer && data->mIndexCapacity > 0)
  {
    data->mIndexBuffer = ZRCreateIndexBuffer();
    data->mIndexBuffer->Create(data->mIndexCapacity, 2, 3);
  }
  // A unit with one holder has an index capacity of 0, so it gets no index buffer and stops here.
  if (!data->mVertexBuffer || !data->mIndexBuffer)
    return;

  const ZCVector3 camera = inView ? inView->mLocation : ZCVector3(0.0f, 0.0f, 0.0f);
  if (data->mGeometryDirty || (mFaceCamera && !(camera == data->mLastCameraLocation)))
  {
    int32 vertexCount = 0;
    int32 indexCount = 0;
    data->CountGeometry(vertexCount, indexCount);
    if (indexCount > 0)
    {
      // The locked ranges are limited by the same capacities that BuildGeometry checks, so its
      // writes stay inside them.
      vertexCount = std::min(vertexCount, data->mVertexCapacity);
      indexCount = std::min(indexCount, data->mIndexCapacity);
      uint8* vertices = nullptr;
      uint16* indices = nullptr;
      if (data->mVertexBuffer->Lock(0, vertexCount * ZUShaftParticleUnitData::kVertexSize, 4) == 0)
        vertices = static_cast<uint8*>(data->mVertexBuffer->mLockedBufferArea);
      if (data->mIndexBuffer->Lock(0, indexCount * 2, 4) == 0)
        indices = static_cast<uint16*>(data->mIndexBuffer->mLockedBufferArea);
      if (data->mIndexBuffer->mElementSize != 2)
        ZFAssertFailed("indexSize == 2", "ParticleShaft", __LINE__);
      // Indices are written as 16-bit values, so a buffer with another element size gets none. The
      // call is made even with null memory because it also updates the counts used by the draw
      // call.
      data->BuildGeometry(vertices, data->mIndexBuffer->mElementSize == 2 ? indices : nullptr, camera);
      if (vertices)
        data->mVertexBuffer->Unlock();
      if (indices)
        data->mIndexBuffer->Unlock();
    }
    data->mGeometryDirty = 0;
    data->mLastCameraLocation = camera;
  }

  if (!mMaterial)
  {
    ZFAssertFailed("mMaterial", "ParticleShaft", __LINE__);
    return;
  }
  ZOObject* material = nullptr;
  if (donk)
    donk->GetMaterialForDraw(material, inPickID, mMaterial);
  else
    material = mMaterial;
  int32 cullSet = 0;
  if (material && material->IsOfClass(ZODerivedMaterial::sClass))
    static_cast<ZODerivedMaterial*>(material)->ApplyForLight(inView, inLight, donk, mVertexDeclaration, 0, &cullSet);
  ZRSetVertexBuffer(0, data->mVertexBuffer);
  ZRSetIndexBuffer(data->mIndexBuffer);
  ZRSetCullMode(0);
  // mLiveCount is taken as the number of segments, two triangles each. 18 live segments give 36
  // triangles, which is also the limit for 108 indices.
  const int32 triangles = std::min(2 * data->mLiveCount, data->mIndexCapacity / 3);
  // The last vertex is inclusive: 8 vertices from 0 end at 7. The outer max keeps it from falling
  // below the first when the count is 0.
  const int32 lastVertex = std::max(data->mFirstVertex, data->mFirstVertex + std::min(data->mVertexCount, data->mVertexCapacity) - 1);
  ZRDrawIndexedPrimitive(3, data->mFirstVertex, lastVertex, data->mFirstIndex, triangles);
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
  if (cullSet && inView)
    ZRSetCullMode(inView->mCullClockwise);
}

// The radius is returned unscaled when there is no donk to take a scale from or when the vertices
// are already in world space.
float ZOShaftParticleUnit::GetBoundingRadius(ZOVisibleDonk* inDonk)
{
  if (!inDonk || mUseWorldSpaceVerts)
    return mBoundingSphereRadius;
  return mBoundingSphereRadius * ZFGetLargestRowLength(inDonk->mWorldToObject);
}
