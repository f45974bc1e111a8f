// The shaft holder and point nodes and the trail (see ParticleShaftNodes.h).
#include "engine/particles/ParticleShaftNodes.h"

#include "engine/particles/Particles.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Builds and animates a chain of holders whose points are joined by segments into shafts. Holder
// init fills mHolders and links the chain, point init then joins point i of neighbouring holders
// into shaft i, and the update steps move holders or rewrite points afterwards. Most settings are
// functions evaluated at a fraction or a distance along the chain. Segment directions and
// mChainLength are stored values, so steps that move things refresh what later steps read. The
// trail does its own setup, adding holders toward its emitter and folding them away at the old
// end.
ZREFL_DEFINE_CLASS(ZOPHISphereUserFunction, ZOPHISPHEREUSERFUNCTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPHUPointToPoint, ZOPHUPOINTTOPOINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPHUSin, ZOPHUSIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPPIOverHolderLength, ZOPPIOVERHOLDERLENGTH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPPUOffsetFromHolderOriginOverHolderLength, ZOPPUOFFSETFROMHOLDERORIGINOVERHOLDERLENGTH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPPUOffsetFromHolderOriginOverWorldLength, ZOPPUOFFSETFROMHOLDERORIGINOVERWORLDLENGTH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPPUOffsetFromHolderOriginOverTime, ZOPPUOFFSETFROMHOLDERORIGINOVERTIME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPPUOverHolderIndex, ZOPPUOVERHOLDERINDEX_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPPUOverHolderLength, ZOPPUOVERHOLDERLENGTH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPPUPointToPointPointUpdate, ZOPPUPOINTTOPOINTPOINTUPDATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPHUTrail, ZOPHUTRAIL_MEMBERS)

namespace
{
constexpr float kShaftPi = 3.1415927f;
// The straight rebuild makes holders without points past the pools; this bounds it.
constexpr int32 kMaxRebuildHolders = 32767;

template <class F>
auto EvaluateShaftFunction(const F& inFunction, float inInput, const ZUShaftParticleUnitData* inData)
{
  if (inData->mUserFunctionParams)
    return inFunction.EvaluateWithParams(inInput, *inData->mUserFunctionParams);
  return inFunction.Evaluate(inInput);
}

template <class F>
auto EvaluateWithParams(const F& inFunction, float inInput, const ZUArray<ZCUserFunctionParam>* inParams)
{
  if (inParams)
    return inFunction.EvaluateWithParams(inInput, *inParams);
  return inFunction.Evaluate(inInput);
}

ZCMatrix DonkMatrix(const ZUShaftParticleUnitData* inData)
{
  ZCMatrix m;
  if (inData->mDonk)
    return inData->mDonk->mObjectToWorld;
  m.SetIdentity();
  return m;
}

// i / (count - 1), the divisor taken as 1 below two.
float FractionOf(int32 inIndex, int32 inCount)
{
  // Three items give 0, 0.5 and 1; a single item gives 0 / 1 = 0, where count - 1 would divide by
  // zero.
  return float(inIndex) / float(inCount < 2 ? 1 : inCount - 1);
}

void ClearUserFunction(ZCFloatUserFunction& ioFunction)
{
  ioFunction = ZCFloatUserFunction();
  ioFunction.mMin = 0.0f;
  ioFunction.mMax = 0.0f;
}
void ClearUserFunction(ZCZCVector3UserFunction& ioFunction)
{
  ioFunction = ZCZCVector3UserFunction();
  ioFunction.mMin = ZCVector3(0.0f, 0.0f, 0.0f);
  ioFunction.mMax = ZCVector3(0.0f, 0.0f, 0.0f);
}
void ClearUserFunction(ZCZCFloatColorUserFunction& ioFunction)
{
  ioFunction = ZCZCFloatColorUserFunction();
  ioFunction.mMin = ZCFloatColor(0.0f, 0.0f, 0.0f, 0.0f);
  ioFunction.mMax = ZCFloatColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// The first three floats of the donk's parameter, (0, 0, 0) when it has none. The list is only
// read here: the node may run on the ticker, which must not grow the donk's list (the unit adds
// the game's missing end points when it makes the donk's data).
ZCVector3 ReadDonkPoint(const ZUShaftParticleUnitData* inData, const ZChar* inName)
{
  if (inData->mUserFunctionParams)
  {
    const ZUID id(inName);
    for (const ZCUserFunctionParam& param : *inData->mUserFunctionParams)
      if (param.mID == id)
        return ZCVector3(param.mFloats.mX, param.mFloats.mY, param.mFloats.mZ);
  }
  return ZCVector3(0.0f, 0.0f, 0.0f);
}

// Chain distance of each holder from the head, in chain order.
template <class Fn>
void ForEachInChain(ZUShaftParticleUnitData* ioData, Fn inFn)
{
  // The head gets 0, and holders at 0, 10 and 25 on a line get 0, 10 and 25. Distances come from
  // mLocation as the walk proceeds, so a callback that moves a holder changes the distances passed
  // for later ones. The callback must also leave mNextHolder alone, since the walk reads it
  // afterwards.
  float distance = 0.0f;
  int32 position = 0;
  ZCShaftParticleHolder* previous = nullptr;
  for (ZCShaftParticleHolder* h = ioData->mFirstHolder; h; h = h->mNextHolder, ++position)
  {
    if (previous)
      distance += (h->mLocation - previous->mLocation).GetLength();
    inFn(h, position, distance);
    previous = h;
  }
}

ZCVector3 AwayFromHolder(const ZCShaftParticlePoint& inPoint, const ZCShaftParticleHolder& inHolder,
                         const ZCMatrix& inDonk, const ZCVector3& inDirIfInCenter)
{
  ZCVector3 d = inPoint.mPosition - inHolder.mLocation;
  // A point exactly on its holder has no direction of its own, so the given one is used, turned by
  // the donk. If that is zero as well, d stays zero and the point gets no offset.
  if (inPoint.mPosition == inHolder.mLocation)
    d = inDonk.TransformDirection(inDirIfInCenter);
  d.NormalizeIfNonZero();
  return d;
}

// Index and length agree only when holders are evenly spaced: for holders at 0, 10 and 100 the
// middle one is evaluated at 1 / 2 = 0.5 by index and at 10 / 100 = 0.1 by length.
void ApplyOverHolder(ZUShaftParticleUnitData* ioData, bool inByLength, ZPBool inColor, ZPBool inSize, ZPBool inTexCoord,
                     const ZCZCFloatColorUserFunction& inColorFn, const ZCFloatUserFunction& inSizeFn,
                     const ZCFloatUserFunction& inTexFn)
{
  const int32 count = ioData->mHolders.GetLength();
  const float chain = ioData->mChainLength;
  ForEachInChain(ioData, [&](ZCShaftParticleHolder* h, int32 n, float l) {
    // Holders that all share one spot give a chain length of 0; they take 0 here instead of a
    // division by zero. Length mode relies on mChainLength matching the current locations, or the
    // last holder does not land on 1.
    const float f = inByLength ? (chain != 0.0f ? l / chain : 0.0f) : FractionOf(n, count);
    for (ZCShaftParticlePoint* p : h->mPoints)
    {
      if (inColor)
        p->mColor = EvaluateShaftFunction(inColorFn, f, ioData);
      if (inSize)
        p->mWidth = EvaluateShaftFunction(inSizeFn, f, ioData);
      if (inTexCoord)
        p->mTextureU = EvaluateShaftFunction(inTexFn, f, ioData);
    }
  });
}

// With a chain of 100 and a holder 25 along it, the function gets 0.25 in mode 0, 25 in mode 1 and
// 75 in mode 2. One amount is evaluated per holder and shared by its points.
void PlaceAtOffset(ZUShaftParticleUnitData* ioData, const ZCFloatUserFunction& inAmount, const ZCVector3& inDir,
                   int32 inMode)
{
  // inMode 0: over holder length (L / C); 1: over world length (L); 2: reversed (C - L).
  const ZCMatrix donk = DonkMatrix(ioData);
  const float chain = ioData->mChainLength;
  ForEachInChain(ioData, [&](ZCShaftParticleHolder* h, int32, float l) {
    const float input = inMode == 0 ? (chain != 0.0f ? l / chain : 0.0f) : (inMode == 1 ? l : chain - l);
    const float a = EvaluateShaftFunction(inAmount, input, ioData);
    // Only the direction survives from the old position; the distance is replaced by a.
    for (ZCShaftParticlePoint* p : h->mPoints)
      p->mPosition = h->mLocation + AwayFromHolder(*p, *h, donk, inDir) * a;
  });
  // Segments store end minus start in mDirection, which is stale once points have moved.
  ioData->RefreshSegmentDirections();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Holder init.
// ---------------------------------------------------------------------------------------------

ZOPHISphereUserFunction::ZOPHISphereUserFunction()
{
  ClearUserFunction(mSphereLocation);
  ClearUserFunction(mSphereRadius);
}

void ZOPHISphereUserFunction::GetDisplayName(ZUString& outName) const
{
  outName = u"Init Sphere Holder";
}

// Can run again on the same data: holders already in mHolders are reused and moved, and just the
// missing or null slots get a new one. The links are rebuilt from the array order each time.
void ZOPHISphereUserFunction::Apply(ZUShaftParticleUnitData* ioData) const
{
  const ZOShaftParticleUnit* unit = ioData->GetShaftUnit();
  const int32 n = unit->mMaxHolderCount;
  const ZCMatrix donk = DonkMatrix(ioData);
  ZCShaftParticleHolder* previous = nullptr;
  for (int32 i = 0; i < n; ++i)
  {
    ZCShaftParticleHolder* holder = i < ioData->mHolders.GetLength() ? ioData->mHolders[i] : nullptr;
    if (!holder)
    {
      holder = ioData->NewHolder(ZCVector3(0.0f, 0.0f, 0.0f), 0.0f);
      if (i < ioData->mHolders.GetLength())
        ioData->mHolders[i] = holder;
      else
        ioData->mHolders.Append(holder);
    }
    if (previous)
      previous->mNextHolder = holder;
    const float t = FractionOf(i, n);
    ZCVector3 p = EvaluateShaftFunction(mSphereLocation, t, ioData);
    // Without world-space verts the location stays in the donk's space, as the function gave it.
    if (unit->mUseWorldSpaceVerts)
      p = donk.TransformPoint(p);
    holder->mLocation = p;
    holder->mInitLocation = p;
    // The cast is unchecked: every holder in mHolders has to be a ZCShaftParticleHolderSphere.
    static_cast<ZCShaftParticleHolderSphere*>(holder)->mRadius = EvaluateShaftFunction(mSphereRadius, t, ioData);
    previous = holder;
  }
  // With no holders previous is still null and mHolders[0] may not exist, so the chain ends are
  // cleared and the function leaves before using either.
  if (n <= 0)
  {
    ioData->mFirstHolder = nullptr;
    ioData->mSecondToLastHolder = nullptr;
    ioData->mLastHolder = nullptr;
    return;
  }
  // A reused last holder may still point on to a holder from a longer chain.
  previous->mNextHolder = nullptr;
  ioData->mFirstHolder = ioData->mHolders[0];
  ioData->mSecondToLastHolder = n >= 2 ? ioData->mHolders[n - 2] : nullptr;
  ioData->mLastHolder = previous;
  // Point init divides by mChainLength, so it has to match the locations just set.
  ioData->RecomputeChainLength();
}

float ZOPHISphereUserFunction::GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                                                 const ZUArray<ZCUserFunctionParam>* inParams) const
{
  // A refused unit has no holders; its sizes may be far past what a loop should walk.
  if (!inUnit || !inUnit->HasSupportedSizes())
    return 0.0f;
  ZCMatrix donk;
  donk.SetIdentity();
  ZCVector3 centre(0.0f, 0.0f, 0.0f);
  if (inDonk)
  {
    donk = inDonk->mObjectToWorld;
    centre = donk.TransformPoint(inDonk->mLocation);
  }
  const int32 n = inUnit->mMaxHolderCount;
  float largest = 0.0f;
  for (int32 i = 0; i < n; ++i)
  {
    const float t = FractionOf(i, n);
    const ZCVector3 v = EvaluateWithParams(mSphereLocation, t, inParams);
    const float r = EvaluateWithParams(mSphereRadius, t, inParams);
    const float d2 = inUnit->mUseWorldSpaceVerts ? v.GetLengthSquared()
                                                 : (donk.TransformPoint(v) - centre).GetLengthSquared();
    largest = std::max(largest, r * r + d2);
  }
  return std::sqrt(largest);
}

// ---------------------------------------------------------------------------------------------
// Point init.
// ---------------------------------------------------------------------------------------------

ZOPPIOverHolderLength::ZOPPIOverHolderLength() : mPointCount(0)
{
  ClearUserFunction(mPointColor);
  ClearUserFunction(mPointSize);
  ClearUserFunction(mPointTexCoord);
  ClearUserFunction(mPointOffsetInHolder);
}

void ZOPPIOverHolderLength::GetDisplayName(ZUString& outName) const
{
  outName = u"Init Points Over Holder Length";
}

// Makes mPointCount points on each holder and joins point i of one holder to point i of the next.
// Two points on three holders take 6 points and 4 segments, giving two shafts of two segments
// each.
void ZOPPIOverHolderLength::Apply(ZUShaftParticleUnitData* ioData) const
{
  if (!ioData->mFirstHolder || mPointCount <= 0)
    return;
  const int32 k = mPointCount;
  // New shafts go in at the front, so indices 0 to k - 1 below are this call's own and earlier
  // shafts move up by k.
  ioData->mShafts.insert(ioData->mShafts.begin(), size_t(k), ZCShaftParticleShaft());
  const ZCMatrix donk = DonkMatrix(ioData);
  const float chain = ioData->mChainLength;
  std::vector<ZCShaftParticlePoint*> previousPoints;
  std::vector<ZCShaftParticlePoint*> points(size_t(k), nullptr);
  bool hasPrevious = false;
  ForEachInChain(ioData, [&](ZCShaftParticleHolder* h, int32, float l) {
    const float f = chain != 0.0f ? l / chain : 0.0f;
    // Slots left over when the pool runs dry must be null, or the next holder would join to stale
    // points.
    std::fill(points.begin(), points.end(), nullptr);
    for (int32 i = 0; i < k; ++i)
    {
      ZCShaftParticlePoint* point = ioData->TakePoint();
      if (!point)
        break;
      // The offset is spread over the holder's points by index, while colour, width and u below
      // are evaluated by distance along the chain.
      point->mPosition =
          h->mLocation + donk.TransformDirection(EvaluateShaftFunction(mPointOffsetInHolder, FractionOf(i, k), ioData));
      point->mColor = EvaluateShaftFunction(mPointColor, f, ioData);
      point->mWidth = EvaluateShaftFunction(mPointSize, f, ioData);
      point->mTextureU = EvaluateShaftFunction(mPointTexCoord, f, ioData);
      h->mPoints.Append(point);
      points[size_t(i)] = point;
      // previousPoints is still empty at the head, so hasPrevious has to be tested first.
      if (hasPrevious && previousPoints[size_t(i)])
      {
        ZCShaftParticleSegment* segment = ioData->TakeSegment();
        // Without a segment the point stays and can still start one to the next holder, leaving a
        // gap in the shaft.
        if (!segment)
          continue;
        segment->mStart = previousPoints[size_t(i)];
        segment->mEnd = point;
        segment->mDirection = point->mPosition - segment->mStart->mPosition;
        ioData->AppendSegment(ioData->mShafts[size_t(i)], segment);
        ++ioData->mLiveCount;
      }
    }
    previousPoints = points;
    hasPrevious = true;
  });
}

// ---------------------------------------------------------------------------------------------
// Holder update.
// ---------------------------------------------------------------------------------------------

ZOPHUPointToPoint::ZOPHUPointToPoint()
    : mShouldReadEndPointsFromDonkInGame(0), mStartLocation(0.0f, 0.0f, 0.0f), mEndLocation(0.0f, 0.0f, 0.0f)
{
}

void ZOPHUPointToPoint::Apply(ZUShaftParticleUnitData* ioData) const
{
  ZCShaftParticleHolder* head = ioData->mFirstHolder;
  if (!head || !head->mNextHolder)
    return;
  ZCShaftParticleHolder* second = head->mNextHolder;
  if (gIsEditor)
  {
    ioData->MoveHolderTo(head, mStartLocation, true);
    ioData->MoveHolderTo(second, mEndLocation, true);
    // The editor ticks on the main thread, where the donk's list may grow.
    if (ioData->mDonk)
      ioData->mDonk->SetUserFunctionParam(ZUID(u"endPoint"),
                                          ZCVector4(mEndLocation.mX, mEndLocation.mY, mEndLocation.mZ, 0.0f));
  }
  else
  {
    const ZCVector3 a = ReadDonkPoint(ioData, u"PointA");
    const ZCVector3 b = ReadDonkPoint(ioData, u"PointB");
    ioData->MoveHolderTo(head, a, true);
    ZCVector3 target = b;
    // Keeps the authored length and takes just the direction from the donk: with 100 between start
    // and end, A at the origin and B at (30, 40, 0), the factor is 100 / 50 = 2 and the target
    // (60, 80, 0). Equal points, as when neither parameter exists, would divide by zero, so b is
    // used as it is.
    if (!mShouldReadEndPointsFromDonkInGame && !(a == b))
      target = a + (b - a) * ((mEndLocation - mStartLocation).GetLength() / (b - a).GetLength());
    ioData->MoveHolderTo(second, target, true);
  }
  ioData->RefreshSegmentDirections();
}

ZOPHUSin::ZOPHUSin()
    : mWaveScale(0.0f), mWaveSpeed(0.0f), mWaveAmplitude(0.0f, 0.0f, 0.0f), mAdjustForDonkTransform(0)
{
}

void ZOPHUSin::Apply(ZUShaftParticleUnitData* ioData) const
{
  const int32 count = ioData->mHolders.GetLength();
  const ZCMatrix donk = DonkMatrix(ioData);
  ForEachInChain(ioData, [&](ZCShaftParticleHolder* h, int32 n, float) {
    // Once per point: an accumulating holder moves by its point count times the offset.
    for (int32 p = 0; p < h->mPoints.GetLength(); ++p)
    {
      // The last holder is mWaveScale * pi ahead of the head, so a scale of 2 lays one full wave
      // along the chain.
      const float phase = gGameTime * mWaveSpeed + mWaveScale * FractionOf(n, count) * kShaftPi;
      ZCVector3 o = mWaveAmplitude * std::sin(phase);
      if (mAdjustForDonkTransform)
        o = donk.TransformDirection(o);
      if (mMultiplyByOriginal)
        ioData->SetHolderOffsetFromInit(h, o);
      else
        ioData->TranslateHolder(h, o, false);
    }
  });
  ioData->RefreshSegmentDirections();
}

// ---------------------------------------------------------------------------------------------
// Point update.
// ---------------------------------------------------------------------------------------------

ZOPPUOffsetFromHolderOriginOverHolderLength::ZOPPUOffsetFromHolderOriginOverHolderLength()
    : mMoveAwayDirIfInCenter(0.0f, 0.0f, 0.0f)
{
  ClearUserFunction(mOffsetAmout);
}

void ZOPPUOffsetFromHolderOriginOverHolderLength::GetDisplayName(ZUString& outName) const
{
  outName = u"Offset From Holder Origin Over Holder Length";
}

void ZOPPUOffsetFromHolderOriginOverHolderLength::Apply(ZUShaftParticleUnitData* ioData) const
{
  PlaceAtOffset(ioData, mOffsetAmout, mMoveAwayDirIfInCenter, 0);
}

ZOPPUOffsetFromHolderOriginOverWorldLength::ZOPPUOffsetFromHolderOriginOverWorldLength()
    : mMoveAwayDirIfInCenter(0.0f, 0.0f, 0.0f), mReverse(0)
{
  ClearUserFunction(mOffsetAmout);
}

void ZOPPUOffsetFromHolderOriginOverWorldLength::GetDisplayName(ZUString& outName) const
{
  outName = u"Offset From Holder Origin Over World Length";
}

void ZOPPUOffsetFromHolderOriginOverWorldLength::Apply(ZUShaftParticleUnitData* ioData) const
{
  PlaceAtOffset(ioData, mOffsetAmout, mMoveAwayDirIfInCenter, mReverse ? 2 : 1);
}

ZOPPUOffsetFromHolderOriginOverTime::ZOPPUOffsetFromHolderOriginOverTime()
    : mMoveAwaySpeed(0.0f), mMoveAwayDirIfInCenter(0.0f, 0.0f, 0.0f)
{
}

void ZOPPUOffsetFromHolderOriginOverTime::GetDisplayName(ZUString& outName) const
{
  outName = u"Offset From Holder Origin Over Time";
}

void ZOPPUOffsetFromHolderOriginOverTime::Apply(ZUShaftParticleUnitData* ioData) const
{
  const ZCMatrix donk = DonkMatrix(ioData);
  // Moves each point on from its present position, so the offset builds up from tick to tick. A
  // speed of 20 over a step of 0.05 moves a point 1 unit.
  ForEachInChain(ioData, [&](ZCShaftParticleHolder* h, int32, float) {
    for (ZCShaftParticlePoint* p : h->mPoints)
      p->mPosition += AwayFromHolder(*p, *h, donk, mMoveAwayDirIfInCenter) * (mMoveAwaySpeed * gFrameDeltaTime);
  });
  ioData->RefreshSegmentDirections();
}

ZOPPUOverHolderIndex::ZOPPUOverHolderIndex() : mUpdatePointColor(0), mUpdatePointSize(0), mUpdatePointTexCoord(0)
{
  ClearUserFunction(mPointColor);
  ClearUserFunction(mPointSize);
  ClearUserFunction(mPointTexCoord);
}

void ZOPPUOverHolderIndex::GetDisplayName(ZUString& outName) const
{
  outName = u"Update Points Over Holder Index";
}

void ZOPPUOverHolderIndex::Apply(ZUShaftParticleUnitData* ioData) const
{
  ApplyOverHolder(ioData, false, mUpdatePointColor, mUpdatePointSize, mUpdatePointTexCoord, mPointColor, mPointSize,
                  mPointTexCoord);
}

ZOPPUOverHolderLength::ZOPPUOverHolderLength() : mUpdatePointColor(0), mUpdatePointSize(0), mUpdatePointTexCoord(0)
{
  ClearUserFunction(mPointColor);
  ClearUserFunction(mPointSize);
  ClearUserFunction(mPointTexCoord);
}

void ZOPPUOverHolderLength::GetDisplayName(ZUString& outName) const
{
  outName = u"Update Points Over Holder Length";
}

void ZOPPUOverHolderLength::Apply(ZUShaftParticleUnitData* ioData) const
{
  ApplyOverHolder(ioData, true, mUpdatePointColor, mUpdatePointSize, mUpdatePointTexCoord, mPointColor, mPointSize,
                  mPointTexCoord);
}

// Sets u to the distance covered so far divided by mUVChange: holders 0, 50 and 100 along with
// mUVChange 25 get u 0, 2 and 4. The loop follows mHolders but measures along mNextHolder, so u
// grows along the chain when the array is in chain order.
void ZOPPUPointToPointPointUpdate::Apply(ZUShaftParticleUnitData* ioData) const
{
  float sum = 0.0f;
  for (ZCShaftParticleHolder* h : ioData->mHolders)
  {
    const float u = mUVChange != 0.0f ? sum / mUVChange : 0.0f;
    for (ZCShaftParticlePoint* p : h->mPoints)
      p->mTextureU = u;
    if (h->mNextHolder)
      sum += (h->mNextHolder->mLocation - h->mLocation).GetLength();
  }
}

// ---------------------------------------------------------------------------------------------
// The trail.
// ---------------------------------------------------------------------------------------------

struct ZOPHUTrail::Context
{
  ZUShaftParticleUnitData* mData;
  const ZOShaftParticleUnit* mUnit;
  ZCMatrix mDonk;
  ZCVector3 mEmitter;
  // Set when the newest holder could not reach the emitter within one spacing. Fold clears it if a
  // reused holder lands on the emitter; otherwise Apply adds holders toward it.
  bool mNeedsToGrow;
};

float ZOPHUTrail::GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                                    const ZUArray<ZCUserFunctionParam>*) const
{
  // The largest row of the world-to-object matrix converts the world length for the most stretched
  // axis. A donk scaled evenly to half size has rows of length 2, so a trail of 100 counts as 200
  // in its space.
  const float scale =
      !inDonk || (inUnit && inUnit->mUseWorldSpaceVerts) ? 1.0f : ZFGetLargestRowLength(inDonk->mWorldToObject);
  return mTrailMaxLength * scale + mHolderRadius;
}

ZOPHUTrail::ZOPHUTrail()
    : mTrailMaxLength(0.0f), mTrailFoldSpeed(0.0f), mTrailHolderMinSpacing(0.0f), mTrailHolderMaxSpacing(0.0f),
      mAdjustSpacingForCurvature(0), mStartOffest(0.0f, 0.0f, 0.0f), mTextureScaleInWorld(0.0f), mShaftCount(0),
      mHolderRadius(0.0f), mPointSize(0.0f)
{
  ClearUserFunction(mPointOffsetInHolder);
}

namespace
{
// Trail points on one holder share a single u, so the first point speaks for all; a holder left
// without points counts as 0.
float FirstPointU(const ZCShaftParticleHolder* inHolder)
{
  return inHolder && inHolder->mPoints.GetLength() > 0 ? inHolder->mPoints[0]->mTextureU : 0.0f;
}

// The holder whose next is inHolder (null for the head).
ZCShaftParticleHolder* HolderBefore(ZUShaftParticleUnitData* inData, const ZCShaftParticleHolder* inHolder)
{
  for (ZCShaftParticleHolder* h = inData->mFirstHolder; h; h = h->mNextHolder)
    if (h->mNextHolder == inHolder)
      return h;
  return nullptr;
}
}  // namespace

void ZOPHUTrail::AddHolder(Context& ioContext, const ZCVector3& inLocation) const
{
  ZUShaftParticleUnitData* data = ioContext.mData;
  // Read before AppendHolder, which makes the new holder the last.
  ZCShaftParticleHolder* previous = data->mLastHolder;
  ZCShaftParticleHolder* holder = data->NewHolder(inLocation, mHolderRadius);
  data->AppendHolder(holder);
  // u carries on from the previous holder: 50 units at mTextureScaleInWorld 0.01 and a unit scale
  // of 2 add 1. The first holder starts at 0.
  const float u = previous ? (inLocation - previous->mLocation).GetLength() * mTextureScaleInWorld *
                                     ioContext.mUnit->mTextureScale +
                                 FirstPointU(previous)
                           : 0.0f;
  for (int32 i = 0; i < mShaftCount; ++i)
  {
    ZCShaftParticlePoint* point = data->TakePoint();
    if (!point)
      break;
    point->mPosition = inLocation + ioContext.mDonk.TransformDirection(
                                        EvaluateShaftFunction(mPointOffsetInHolder, FractionOf(i, mShaftCount), data));
    point->mWidth = mPointSize;
    point->mColor = ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
    point->mTextureU = u;
    holder->mPoints.Append(point);
    // Point i can be joined just when the previous holder has a point i. The size test lets i
    // equal the shaft count, which appends one shaft below, but allows no larger gap.
    if (!previous || i >= previous->mPoints.GetLength() || size_t(i) > data->mShafts.size())
      continue;
    ZCShaftParticleSegment* segment = data->TakeSegment();
    if (!segment)
      continue;
    segment->mStart = previous->mPoints[i];
    segment->mEnd = point;
    segment->mDirection = point->mPosition - segment->mStart->mPosition;
    if (size_t(i) == data->mShafts.size())
      data->mShafts.push_back(ZCShaftParticleShaft());
    data->AppendSegment(data->mShafts[size_t(i)], segment);
    ++data->mLiveCount;
  }
}

// Brings what depends on the newest holder's location up to date after it moved: its points, the
// last segment of each shaft and u. It reads mLastHolder and walks the chain, so the links must be
// in order before the call.
void ZOPHUTrail::RefreshNewest(Context& ioContext) const
{
  ZUShaftParticleUnitData* data = ioContext.mData;
  ZCShaftParticleHolder* newest = data->mLastHolder;
  if (!newest)
    return;
  const int32 count = std::min(mShaftCount, newest->mPoints.GetLength());
  for (int32 i = 0; i < count; ++i)
    newest->mPoints[i]->mPosition =
        newest->mLocation + ioContext.mDonk.TransformDirection(
                                EvaluateShaftFunction(mPointOffsetInHolder, FractionOf(i, mShaftCount), data));
  for (ZCShaftParticleShaft& shaft : data->mShafts)
    if (shaft.mLast)
      shaft.mLast->mDirection = shaft.mLast->mEnd->mPosition - shaft.mLast->mStart->mPosition;
  const ZCShaftParticleHolder* previous = HolderBefore(data, newest);
  const float u = previous ? (newest->mLocation - previous->mLocation).GetLength() * mTextureScaleInWorld *
                                     ioContext.mUnit->mTextureScale +
                                 FirstPointU(previous)
                           : 0.0f;
  for (ZCShaftParticlePoint* p : newest->mPoints)
    p->mTextureU = u;
}

// Takes inAmount off the old end by pulling the head toward its next holder, and retires the head
// whenever the amount exceeds the whole link. With links of 10 and an amount of 25, two heads are
// retired and the third moves 5.
void ZOPHUTrail::Fold(Context& ioContext, float inAmount) const
{
  ZUShaftParticleUnitData* data = ioContext.mData;
  const float uScale = mTextureScaleInWorld * ioContext.mUnit->mTextureScale;
  float f = inAmount;
  for (;;)
  {
    ZCShaftParticleHolder* head = data->mFirstHolder;
    ZCShaftParticleHolder* next = head ? head->mNextHolder : nullptr;
    if (!next)
      return;
    ZCVector3 d = next->mLocation - head->mLocation;
    float b = d.GetLength();
    // Holders that coincide count as a link of length 0 without a direction, which avoids dividing
    // by almost nothing.
    if (b > 0.0001f)
    {
      d = d / b;
    }
    else
    {
      d = ZCVector3(0.0f, 0.0f, 0.0f);
      b = 0.0f;
    }
    if (b >= f)
    {
      data->TranslateHolder(head, d * f, true);
      for (ZCShaftParticleShaft& shaft : data->mShafts)
        if (shaft.mFirst)
          shaft.mFirst->mDirection = shaft.mFirst->mEnd->mPosition - shaft.mFirst->mStart->mPosition;
      // The head slides along the link, so its u moves on by the same distance to keep the texture
      // in place on what remains.
      const float u = FirstPointU(head) + f * uScale;
      for (ZCShaftParticlePoint* p : head->mPoints)
        p->mTextureU = u;
      return;
    }
    // Two holders are the least that is kept: the head is laid on the last one and the loop ends.
    if (next == data->mLastHolder)
    {
      data->MoveHolderTo(head, next->mLocation, true);
      const float u = f * uScale + FirstPointU(head);
      for (ZCShaftParticlePoint* p : head->mPoints)
        p->mTextureU = u;
      return;
    }
    f -= b;
    // While the trail has to grow, the head is moved to the emitter end rather than removed, so
    // this growth takes nothing from the pools and leaves the holder count as it was.
    if (ioContext.mNeedsToGrow)
    {
      // The head becomes the newest holder: its points and segments are reused as they are.
      ZCShaftParticleHolder* newest = data->mLastHolder;
      const ZCVector3 c = ioContext.mEmitter - newest->mLocation;
      // Within one spacing the head lands on the emitter and growth is done, so further heads in
      // this loop are removed instead of reused.
      if (c.GetLength() <= mTrailHolderMaxSpacing)
      {
        data->MoveHolderTo(head, ioContext.mEmitter, true);
        ioContext.mNeedsToGrow = false;
      }
      else
      {
        data->MoveHolderTo(head, newest->mLocation + c.GetNormalized() * mTrailHolderMaxSpacing, true);
      }
      for (size_t i = 0; i < data->mShafts.size(); ++i)
      {
        ZCShaftParticleShaft& shaft = data->mShafts[i];
        ZCShaftParticleSegment* segment = shaft.mFirst;
        if (!segment)
          continue;
        shaft.mFirst = segment->mNext;
        if (shaft.mLast == segment)
          shaft.mLast = nullptr;
        --shaft.mSegmentCount;
        shaft.mLength -= segment->mDirection.GetLength();
        if (int32(i) < newest->mPoints.GetLength() && int32(i) < head->mPoints.GetLength())
        {
          segment->mStart = newest->mPoints[int32(i)];
          segment->mEnd = head->mPoints[int32(i)];
          segment->mDirection = segment->mEnd->mPosition - segment->mStart->mPosition;
          data->AppendSegment(shaft, segment);
        }
        else
        {
          data->GiveSegment(segment);
          --data->mLiveCount;
        }
      }
      // next and newest are different holders here, as the case where they are the same returned
      // above. RefreshNewest comes last because it finds the moved holder and the one before it
      // through these links.
      data->mFirstHolder = next;
      newest->mNextHolder = head;
      head->mNextHolder = nullptr;
      data->mSecondToLastHolder = newest;
      data->mLastHolder = head;
      RefreshNewest(ioContext);
    }
    else
    {
      // The head's segments go back before the points they start from, and mPoints is cleared so
      // the holder no longer refers to points that the pool can hand out again.
      for (ZCShaftParticleShaft& shaft : data->mShafts)
      {
        ZCShaftParticleSegment* segment = shaft.mFirst;
        if (!segment)
          continue;
        shaft.mFirst = segment->mNext;
        if (shaft.mLast == segment)
          shaft.mLast = nullptr;
        --shaft.mSegmentCount;
        shaft.mLength -= segment->mDirection.GetLength();
        data->GiveSegment(segment);
        --data->mLiveCount;
      }
      for (ZCShaftParticlePoint* p : head->mPoints)
        data->GivePoint(p);
      head->mPoints.Clear();
      data->RemoveFirstHolder();
    }
  }
}

// The order matters: the newest holder is placed first, folding comes next so that retired heads
// can be reused for growth, and new holders are taken only for the distance still left.
void ZOPHUTrail::Apply(ZUShaftParticleUnitData* ioData) const
{
  const ZOShaftParticleUnit* unit = ioData->GetShaftUnit();
  if (unit->mMaxHolderCount <= 1)
  {
    ZFAssertFailed("((ZOShaftParticleUnit*)ioInstanceData->mPSUnit)->mMaxHolderCount > 1", "ParticleShaftNodes",
                   __LINE__);
    return;
  }
  // Written as a negation so that a NaN spacing is refused too.
  if (!(mTrailHolderMaxSpacing > 0.0f))
  {
    // A spacing of 0 or less would make the straight rebuild endless.
    ZFPrintfOnce(gTextWriter, u"Trail %ls: mTrailHolderMaxSpacing must be above 0; the trail does nothing",
                 GetFullPath().GetCString());
    return;
  }
  Context context{ioData, unit, DonkMatrix(ioData), ZCVector3(0.0f, 0.0f, 0.0f), false};
  context.mEmitter = context.mDonk.TransformPoint(mStartOffest);
  const ZCVector3 e = context.mEmitter;

  // 1-2: a new trail starts as two holders at the emitter.
  if (ioData->mHolders.GetLength() < 2 || !ioData->mSecondToLastHolder || !ioData->mLastHolder)
  {
    AddHolder(context, e);
    AddHolder(context, e);
    return;
  }

  // 3-5: the newest holder follows the emitter up to one spacing from the one before it.
  ZCShaftParticleHolder* a = ioData->mSecondToLastHolder;
  ZCShaftParticleHolder* b = ioData->mLastHolder;
  ZCVector3 g = e - a->mLocation;
  const float j = g.GetLength();
  g.NormalizeIfNonZero();
  // The length the trail would have if its last link reached the emitter: a chain of 100 whose
  // last link is 10, with the emitter 14 from a, gives 104.
  const double estimated =
      double(ioData->mChainLength) - double((a->mLocation - b->mLocation).GetLength()) + double(j);
  float spacing = mTrailHolderMaxSpacing;
  if (mAdjustSpacingForCurvature && ioData->mHolders.GetLength() > 2)
  {
    if (ZCShaftParticleHolder* p = HolderBefore(ioData, a))
    {
      const ZCVector3 h = (p->mLocation - a->mLocation).GetNormalized();
      spacing = mTrailHolderMinSpacing +
                std::clamp(h.Dot(g), 0.0f, 1.0f) * (mTrailHolderMaxSpacing - mTrailHolderMinSpacing);
    }
  }
  if (j <= spacing)
  {
    ioData->MoveHolderTo(b, e, true);
  }
  else
  {
    ioData->MoveHolderTo(b, a->mLocation + g * spacing, true);
    context.mNeedsToGrow = true;
  }
  RefreshNewest(context);

  // 6-7: fold the oldest end in; a jump past the whole length rebuilds the trail straight.
  float fold = mTrailFoldSpeed * gFrameDeltaTime;
  const float m = mTrailMaxLength;
  // The speed alone is not enough here, so the fold is raised to end at the maximum length:
  // estimated 130, maximum 100 and a fold of 5 give 130 - 100 = 30. A maximum of 0 means no limit.
  if (m != 0.0f && double(m) < estimated - double(fold))
  {
    fold = float(estimated - double(m));
    // Reached when estimated is at least twice the maximum, for example 250 against 100, where the
    // fold of 150 would use up the whole trail.
    if (m <= fold)
    {
      const ZCVector3 d = (e - b->mLocation).GetNormalized();
      ioData->ResetShafts();
      const ZCVector3 start = e - d * m;
      // A length of 100 at spacing 30 places holders at 0, 30, 60 and 90, so the last one stops
      // short of the emitter until a later Apply moves it.
      for (int32 i = 0; float(i) < m / mTrailHolderMaxSpacing && i < kMaxRebuildHolders; ++i)
        AddHolder(context, start + d * (float(i) * mTrailHolderMaxSpacing));
      return;
    }
  }
  else if (estimated <= double(fold))
  {
    fold = float(estimated);
  }
  if (fold > 0.0f)
    Fold(context, fold);

  // 8-9: grow toward the emitter while holders are left.
  ioData->RecomputeChainLength();
  if (!context.mNeedsToGrow)
    return;
  // With 25 units left and a spacing of 10, holders go in at 10, at 20 and then at the emitter
  // itself. newest is read anew each turn because AddHolder changes the last holder.
  while (ioData->mHolders.GetLength() < unit->mMaxHolderCount)
  {
    const ZCShaftParticleHolder* newest = ioData->mLastHolder;
    const ZCVector3 d = e - newest->mLocation;
    if (d.GetLength() < mTrailHolderMaxSpacing)
    {
      AddHolder(context, e);
      return;
    }
    AddHolder(context, newest->mLocation + d.GetNormalized() * mTrailHolderMaxSpacing);
  }
  // The holder limit is reached, so the last one is stretched to the emitter and its link can be
  // longer than the spacing.
  ioData->MoveHolderTo(ioData->mLastHolder, e, true);
  RefreshNewest(context);
  ZFPrintf(gTextWriter, u"Warning: ShaftParticle Trail ran out of holders to expand! Is (MaxTrailLength / "
                        u"mTrailHolderMinSpacing) > mMaxHolderCount ?");
}
