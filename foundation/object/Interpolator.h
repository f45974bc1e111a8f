// Curves over the nine value types: a list of points, each with an input, a value, a tangent
// and the kind of interpolation that leads to the next point.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/Clock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMatrix.h"

#include <cstring>

class ZORecord;

// How the segment that starts at a point is interpolated (stored as Int).
enum EInterpolationType : int32
{
  EIT_Constant = 0,
  EIT_Linear = 1,
  EIT_HermiteCurve = 2,
};

// ---------------------------------------------------------------------------------------------
// Arithmetic of the value types. Every value type is a run of components of one kind: floats
// compute each formula in single precision; the integer kinds (Euler angles, colour bytes)
// truncate each product toward zero, as their stored form requires.
// ---------------------------------------------------------------------------------------------

struct ZCFloatComponent
{
  typedef float Type;
  static float Lerp(float inA, float inB, float inT) { return inA + (inB - inA) * inT; }
  static float Weighted(float inA, float inTa, float inB, float inTb, const float inW[4])
  {
    return inA * inW[0] + inTa * inW[1] + inB * inW[2] + inTb * inW[3];
  }
  static float Divide(float inA, float inB, float inDivisor) { return (inB - inA) / inDivisor; }
};

// Euler angles: 32-bit integers whose differences and sums wrap.
struct ZCAngleComponent
{
  typedef int32 Type;
  static int32 Add(int32 inA, int32 inB) { return int32(uint32(inA) + uint32(inB)); }
  static int32 Lerp(int32 inA, int32 inB, float inT)
  {
    const int32 difference = int32(uint32(inB) - uint32(inA));
    return Add(inA, ZFFloatToInt(float(difference) * inT));
  }
  static int32 Weighted(int32 inA, int32 inTa, int32 inB, int32 inTb, const float inW[4])
  {
    int32 sum = ZFFloatToInt(float(inA) * inW[0]);
    sum = Add(sum, ZFFloatToInt(float(inTa) * inW[1]));
    sum = Add(sum, ZFFloatToInt(float(inB) * inW[2]));
    return Add(sum, ZFFloatToInt(float(inTb) * inW[3]));
  }
  static int32 Divide(int32 inA, int32 inB, float inDivisor)
  {
    return ZFFloatToInt(float(int32(uint32(inB) - uint32(inA))) / inDivisor);
  }
};

// Colour channels: unsigned bytes; a linear blend stays between its two ends, a Hermite sum
// wraps modulo 256.
struct ZCByteComponent
{
  typedef uint8 Type;
  static uint8 Lerp(uint8 inA, uint8 inB, float inT)
  {
    return uint8(int32(inA) + ZFFloatToInt(float(int32(inB) - int32(inA)) * inT));
  }
  static uint8 Weighted(uint8 inA, uint8 inTa, uint8 inB, uint8 inTb, const float inW[4])
  {
    const uint32 sum = uint32(ZFFloatToInt(float(inA) * inW[0])) +
                       uint32(ZFFloatToInt(float(inTa) * inW[1])) +
                       uint32(ZFFloatToInt(float(inB) * inW[2])) + uint32(ZFFloatToInt(float(inTb) * inW[3]));
    return uint8(sum);
  }
  static uint8 Divide(uint8 inA, uint8 inB, float inDivisor)
  {
    return uint8(ZFFloatToInt(float(int32(inB) - int32(inA)) / inDivisor));
  }
};

// Which components a value type has, and the name its records are registered under.
template <class T>
struct ZCValueTraits;

#define ZC_VALUE_TRAITS(T, ComponentKind, Count, Name) \
  template <>                                          \
  struct ZCValueTraits<T>                              \
  {                                                    \
    typedef ComponentKind Component;                   \
    static constexpr int32 kCount = Count;             \
    static const ZChar* GetName() { return Name; }     \
  };

ZC_VALUE_TRAITS(float, ZCFloatComponent, 1, u"Float")
ZC_VALUE_TRAITS(ZCFloatColor, ZCFloatComponent, 4, u"ZCFloatColor")
ZC_VALUE_TRAITS(ZCByteColor, ZCByteComponent, 4, u"ZCByteColor")
ZC_VALUE_TRAITS(ZCVector2, ZCFloatComponent, 2, u"ZCVector2")
ZC_VALUE_TRAITS(ZCVector3, ZCFloatComponent, 3, u"ZCVector3")
ZC_VALUE_TRAITS(ZCVector4, ZCFloatComponent, 4, u"ZCVector4")
ZC_VALUE_TRAITS(ZCEulerRot, ZCAngleComponent, 3, u"ZCEulerRot")
ZC_VALUE_TRAITS(ZCQuat, ZCFloatComponent, 4, u"ZCQuat")
ZC_VALUE_TRAITS(ZCRect, ZCFloatComponent, 4, u"ZCRect")
#undef ZC_VALUE_TRAITS

// A value seen as its run of components. Copies in and out keep the value types plain structs.
template <class T>
struct ZCComponents
{
  typedef ZCValueTraits<T> Traits;
  typedef typename Traits::Component Ops;
  typedef typename Ops::Type C;
  static_assert(sizeof(T) == sizeof(C) * Traits::kCount, "a value type is a run of components");

  C mC[Traits::kCount];

  ZCComponents() = default;
  explicit ZCComponents(const T& inValue) { std::memcpy(mC, &inValue, sizeof(T)); }
  T ToValue() const
  {
    T value;
    std::memcpy(&value, mC, sizeof(T));
    return value;
  }
};

template <class T>
T ZFLerpValue(const T& inA, const T& inB, float inT)
{
  typedef ZCComponents<T> V;
  const V a(inA), b(inB);
  V out;
  for (int32 i = 0; i < ZCValueTraits<T>::kCount; ++i)
  {
    out.mC[i] = V::Ops::Lerp(a.mC[i], b.mC[i], inT);
  }
  return out.ToValue();
}

// a·w0 + ta·w1 + b·w2 + tb·w3, per component.
template <class T>
T ZFWeightedValue(const T& inA, const T& inTa, const T& inB, const T& inTb, const float inW[4])
{
  typedef ZCComponents<T> V;
  const V a(inA), ta(inTa), b(inB), tb(inTb);
  V out;
  for (int32 i = 0; i < ZCValueTraits<T>::kCount; ++i)
  {
    out.mC[i] = V::Ops::Weighted(a.mC[i], ta.mC[i], b.mC[i], tb.mC[i], inW);
  }
  return out.ToValue();
}

// (b - a) / divisor, per component.
template <class T>
T ZFDifferenceOverValue(const T& inA, const T& inB, float inDivisor)
{
  typedef ZCComponents<T> V;
  const V a(inA), b(inB);
  V out;
  for (int32 i = 0; i < ZCValueTraits<T>::kCount; ++i)
  {
    out.mC[i] = V::Ops::Divide(a.mC[i], b.mC[i], inDivisor);
  }
  return out.ToValue();
}

template <class T>
T ZFZeroValue()
{
  T value;
  std::memset(&value, 0, sizeof(T));
  return value;
}

// ---------------------------------------------------------------------------------------------
// Points and curves.
// ---------------------------------------------------------------------------------------------

template <class T>
struct ZCInterpolationPoint
{
  T mPoint;
  T mTangent;
  int32 mInterpolationType;
  float mInputValue;

  ZCInterpolationPoint() = default;
  ZCInterpolationPoint(float inInputValue, const T& inPoint, const T& inTangent, int32 inInterpolationType)
      : mPoint(inPoint),
        mTangent(inTangent),
        mInterpolationType(inInterpolationType),
        mInputValue(inInputValue)
  {
  }

  static inline ZORecord* sRecord = nullptr;
};

void ZFLogInvalidInterpolationType(int32 inType, int32 inIndex);

template <class T>
struct ZCInterpolator
{
  typedef ZCInterpolationPoint<T> Point;

  // Declared before the points although it is registered after them; the layouts agree.
  int32 mShouldRestrictParametricRange = 0;
  ZUArray<Point> mCurveData;

  // Where a point with this input goes: before the first point with a strictly greater input,
  // so points with equal inputs keep the order they were added in.
  int32 FindInsertIndex(float inInputValue) const
  {
    int32 i = 0;
    while (i < mCurveData.GetLength() && !(mCurveData[i].mInputValue > inInputValue))
    {
      ++i;
    }
    return i;
  }

  void AddPoint(float inInputValue, const T& inPoint, const T& inTangent, int32 inInterpolationType)
  {
    mCurveData.InsertAt(FindInsertIndex(inInputValue),
                        Point(inInputValue, inPoint, inTangent, inInterpolationType));
  }
  void AddPointRecord(const Point& inPoint) { mCurveData.InsertAt(FindInsertIndex(inPoint.mInputValue), inPoint); }

  // The segment holding the input and the position in it, clamped to [0, 1]: inputs before
  // the first point give segment 0 at 0, inputs after the last the last segment at 1.
  bool FindSegment(float inInput, int32& outIndex, float& outT) const
  {
    return FindSegmentIn(mCurveData.GetBasePtr(), mCurveData.GetLength(), inInput, outIndex, outT);
  }

  bool EvaluateSegment(int32 inIndex, float inT, T& outValue) const
  {
    return EvaluateSegmentIn(mCurveData.GetBasePtr(), mCurveData.GetLength(), inIndex, inT, outValue);
  }

  // The same over a plain run of points, so a curve packed into a baked block evaluates with
  // the very code of the object it was packed from.
  static bool FindSegmentIn(const Point* inPoints, int32 inCount, float inInput, int32& outIndex, float& outT)
  {
    if (inCount <= 0)
    {
      return false;
    }
    if (inCount == 1)
    {
      outIndex = 0;
      outT = 0.0f;
      return true;
    }
    int32 i = 0;
    while (i < inCount - 2 && inInput > inPoints[i + 1].mInputValue)
    {
      ++i;
    }
    const float start = inPoints[i].mInputValue;
    const float width = inPoints[i + 1].mInputValue - start;
    outIndex = i;
    outT = width == 0.0f ? 0.0f : ZFClamp((inInput - start) / width, 0.0f, 1.0f);
    return true;
  }

  static bool EvaluateSegmentIn(const Point* inPoints, int32 inCount, int32 inIndex, float inT, T& outValue)
  {
    if (inCount == 1)
    {
      outValue = inPoints[0].mPoint;
      return true;
    }
    if (inIndex < 0 || inIndex >= inCount - 1)
    {
      return false;
    }
    const float t = ZFClamp(inT, 0.0f, 1.0f);
    const Point& a = inPoints[inIndex];
    const Point& b = inPoints[inIndex + 1];
    switch (a.mInterpolationType)
    {
      case EIT_Constant:
        outValue = a.mPoint;
        return true;
      case EIT_Linear:
        outValue = ZFLerpValue(a.mPoint, b.mPoint, t);
        return true;
      case EIT_HermiteCurve:
      {
        // The cubic Hermite basis on the unit interval, summed p0, p1, m0, m1 in that order;
        // tangents are used as stored.
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float weights[4] = {1.0f - 3.0f * t2 + 2.0f * t3, 3.0f * t2 - 2.0f * t3, t * ((t - 1.0f) * (t - 1.0f)),
                                  t2 * (t - 1.0f)};
        outValue = ZFWeightedValue(a.mPoint, b.mPoint, a.mTangent, b.mTangent, weights);
        return true;
      }
      default:
        ZFLogInvalidInterpolationType(a.mInterpolationType, inIndex);
        return false;
    }
  }

  static bool EvaluateIn(const Point* inPoints, int32 inCount, float inInput, T& outValue)
  {
    int32 index;
    float t;
    return FindSegmentIn(inPoints, inCount, inInput, index, t) &&
           EvaluateSegmentIn(inPoints, inCount, index, t, outValue);
  }

  // False (output untouched) for an empty curve or an invalid interpolation type.
  bool Evaluate(float inInput, T& outValue) const
  {
    int32 index;
    float t;
    return FindSegment(inInput, index, t) && EvaluateSegment(index, t, outValue);
  }

  // The derivative with respect to the segment position (not divided by the input width for
  // Hermite segments, as the tangents are stored per unit of position).
  bool GetTangent(float inInput, T& outTangent) const
  {
    int32 index;
    float t;
    if (!FindSegment(inInput, index, t))
    {
      return false;
    }
    const int32 count = mCurveData.GetLength();
    if (count == 1)
    {
      outTangent = mCurveData[0].mTangent;
      return true;
    }
    if (index < 0 || index > count - 2)
    {
      return false;
    }
    t = ZFClamp(t, 0.0f, 1.0f);
    const Point& a = mCurveData[index];
    const Point& b = mCurveData[index + 1];
    switch (a.mInterpolationType)
    {
      case EIT_Constant:
        outTangent = ZFZeroValue<T>();
        return true;
      case EIT_Linear:
      {
        const float width = b.mInputValue - a.mInputValue;
        // A segment without width has no slope to speak of; zero rather than a division by 0.
        outTangent = width == 0.0f ? ZFZeroValue<T>() : ZFDifferenceOverValue(a.mPoint, b.mPoint, width);
        return true;
      }
      case EIT_HermiteCurve:
      {
        const float t2 = t * t;
        const float weights[4] = {6.0f * t2 - 6.0f * t, 3.0f * t2 - 4.0f * t + 1.0f, 6.0f * t - 6.0f * t2,
                                  3.0f * t2 - 2.0f * t};
        outTangent = ZFWeightedValue(a.mPoint, a.mTangent, b.mPoint, b.mTangent, weights);
        return true;
      }
      default:
        ZFLogInvalidInterpolationType(a.mInterpolationType, index);
        return false;
    }
  }

  // Key navigation over points in ascending input order; -1 when there is no such key.
  float GetPreviousKeyInput(float inX) const
  {
    const int32 index = GetPreviousKeyIndex(inX);
    return index < 0 ? -1.0f : mCurveData[index].mInputValue;
  }
  float GetNextKeyInput(float inX) const
  {
    const int32 index = GetNextKeyIndex(inX);
    return index < 0 ? -1.0f : mCurveData[index].mInputValue;
  }
  int32 GetPreviousKeyIndex(float inX) const
  {
    for (int32 i = mCurveData.GetLength() - 1; i >= 0; --i)
    {
      if (mCurveData[i].mInputValue < inX)
      {
        return i;
      }
    }
    return -1;
  }
  int32 GetNextKeyIndex(float inX) const
  {
    for (int32 i = 0; i < mCurveData.GetLength(); ++i)
    {
      if (mCurveData[i].mInputValue > inX)
      {
        return i;
      }
    }
    return -1;
  }
  int32 GetKeyIndexAt(float inX) const
  {
    for (int32 i = 0; i < mCurveData.GetLength(); ++i)
    {
      if (mCurveData[i].mInputValue == inX)
      {
        return i;
      }
    }
    return -1;
  }
  float GetKeyInput(int32 inIndex) const
  {
    return mCurveData.IsValidIndex(inIndex) ? mCurveData[inIndex].mInputValue : -1.0f;
  }

  static inline ZORecord* sRecord = nullptr;
};

// The point and curve records, by the names they are registered under.
typedef ZCInterpolationPoint<float> ZCFloatInterpolationPoint;
typedef ZCInterpolationPoint<ZCFloatColor> ZCZCFloatColorInterpolationPoint;
typedef ZCInterpolationPoint<ZCByteColor> ZCZCByteColorInterpolationPoint;
typedef ZCInterpolationPoint<ZCVector2> ZCZCVector2InterpolationPoint;
typedef ZCInterpolationPoint<ZCVector3> ZCZCVector3InterpolationPoint;
typedef ZCInterpolationPoint<ZCVector4> ZCZCVector4InterpolationPoint;
typedef ZCInterpolationPoint<ZCEulerRot> ZCZCEulerRotInterpolationPoint;
typedef ZCInterpolationPoint<ZCQuat> ZCZCQuatInterpolationPoint;
typedef ZCInterpolationPoint<ZCRect> ZCZCRectInterpolationPoint;

typedef ZCInterpolator<float> ZCFloatInterpolator;
typedef ZCInterpolator<ZCFloatColor> ZCZCFloatColorInterpolator;
typedef ZCInterpolator<ZCByteColor> ZCZCByteColorInterpolator;
typedef ZCInterpolator<ZCVector2> ZCZCVector2Interpolator;
typedef ZCInterpolator<ZCVector3> ZCZCVector3Interpolator;
typedef ZCInterpolator<ZCVector4> ZCZCVector4Interpolator;
typedef ZCInterpolator<ZCEulerRot> ZCZCEulerRotInterpolator;
typedef ZCInterpolator<ZCQuat> ZCZCQuatInterpolator;
typedef ZCInterpolator<ZCRect> ZCZCRectInterpolator;

// ---------------------------------------------------------------------------------------------
// A curve packed into a baked block: 16 bytes {restrict flag, key reference, count, capacity}.
// The key reference is a byte offset from the packed copy itself, so the block can move; it is
// never overwritten with an address (that would not fit 32 bits, and two threads read the block).
// ---------------------------------------------------------------------------------------------

template <class T>
struct ZCPackedCurveData
{
  int32 mKeyReference;
  int32 mCount;
  int32 mCapacity;

  int32 GetBasePtr() const { return mKeyReference; }
};

template <class T>
struct ZCPackedInterpolator
{
  typedef ZCInterpolationPoint<T> Point;

  int32 mShouldRestrictParametricRange;
  ZCPackedCurveData<T> mCurveData;

  // Copies inSource's flag and keys: the keys go to ioCursor, which advances past them. The
  // copy must not have been packed before.
  void PackInto(const ZCInterpolator<T>& inSource, uint8*& ioCursor)
  {
    ZFAssert(mCurveData.GetBasePtr() == 0);
    const int32 count = inSource.mCurveData.GetLength();
    const size_t bytes = size_t(count) * sizeof(Point);
    mShouldRestrictParametricRange = inSource.mShouldRestrictParametricRange;
    mCurveData.mKeyReference = int32(ioCursor - reinterpret_cast<uint8*>(this));
    mCurveData.mCount = count;
    mCurveData.mCapacity = count;
    if (bytes)
    {
      std::memcpy(ioCursor, inSource.mCurveData.GetBasePtr(), bytes);
    }
    ioCursor += bytes;
  }

  // The keys' address for this position of the block; the stored offset stays as it is.
  const Point* ResolveKeys() const
  {
    return reinterpret_cast<const Point*>(reinterpret_cast<const uint8*>(this) + mCurveData.mKeyReference);
  }

  bool Evaluate(float inInput, T& outValue) const
  {
    return ZCInterpolator<T>::EvaluateIn(ResolveKeys(), mCurveData.mCount, inInput, outValue);
  }
};
