// A user function as the particle nodes pack it into a unit's baked block: the head exactly as
// the object stores it (type, flags, min, max, parameter name), then the 16-byte packed curve,
// then (at the write cursor, possibly after other members of the node's record) the curve keys.
// Evaluation runs the same code as the object it was packed from, so both give the same values.
#pragma once

#include "foundation/object/UserFunction.h"

#include <cstddef>
#include <cstring>

template <class T>
struct ZCPackedUserFunction
{
  typedef ZCInterpolationPoint<T> Point;

  int32 mFunctionType;
  int32 mFunctionFlags;
  T mMin;
  T mMax;
  ZUID mParamID;
  ZCPackedInterpolator<T> mCurveInterpolator;

  // The bytes of the head: everything before the object's curve.
  static constexpr size_t kHeadSize = offsetof(ZCUserFunction<T>, mParamID) + sizeof(ZUID);

  // The size a packed function takes in a block, keys included.
  static uint32 GetPackedSize(const ZCUserFunction<T>& inSource)
  {
    return uint32(sizeof(ZCPackedUserFunction) + size_t(inSource.mCurveInterpolator.mCurveData.GetLength()) * sizeof(Point));
  }

  // Copies the head and the curve; the keys go to ioCursor, which advances past them.
  void PackInto(const ZCUserFunction<T>& inSource, uint8*& ioCursor)
  {
    // Member by member: the head's layout is the object's (the offsets below are checked), and
    // the stores stay within this record's own members.
    mFunctionType = inSource.mFunctionType;
    mFunctionFlags = inSource.mFunctionFlags;
    mMin = inSource.mMin;
    mMax = inSource.mMax;
    mParamID = inSource.mParamID;
    mCurveInterpolator.PackInto(inSource.mCurveInterpolator, ioCursor);
  }

  // The packed keys at this block's address (the stored offset is never rewritten).
  const Point* ResolveKeys() const { return mCurveInterpolator.ResolveKeys(); }

  T Evaluate(float inInput) const
  {
    switch (mFunctionType)
    {
      case EUFT_Constant:
        return mMin;
      case EUFT_MinMax:
        return (ZFRand() & 1) ? mMax : mMin;
      case EUFT_Random:
        return ZFLerpValue(mMin, mMax, ZFRandomUnitFloat());
      case EUFT_Curve:
      {
        T value;
        return mCurveInterpolator.Evaluate(inInput, value) ? value : mMin;
      }
      default:
        ZFLogInvalidUserFunctionType();
        return mMin;
    }
  }

  T EvaluateWithParams(float inInput, const ZUArray<ZCUserFunctionParam>& inParams) const
  {
    // The per-component draws and the parameter lookup only read the head, which is laid out as
    // the object's; the object's code is reused on a head-only view for them.
    if (mFunctionType == EUFT_Curve)
    {
      return Evaluate(inInput);
    }
    return AsHead().EvaluateWithParams(inInput, inParams);
  }

  T LookUpParam(const ZUArray<ZCUserFunctionParam>& inParams) const { return AsHead().LookUpParam(inParams); }

private:
  // A user function with this head and an empty curve (never evaluated as a curve).
  ZCUserFunction<T> AsHead() const
  {
    static_assert(offsetof(ZCPackedUserFunction, mParamID) + sizeof(ZUID) == kHeadSize,
                  "the packed head is laid out as the object's");
    ZCUserFunction<T> head;
    std::memcpy(static_cast<void*>(&head), this, kHeadSize);
    return head;
  }
};

static_assert(sizeof(ZCPackedInterpolator<float>) == 16, "a packed curve is 16 bytes");
static_assert(ZCPackedUserFunction<float>::kHeadSize == 24, "a float function's head is 24 bytes");
static_assert(ZCPackedUserFunction<ZCVector3>::kHeadSize == 40, "a vector function's head is 40 bytes");
static_assert(ZCPackedUserFunction<ZCFloatColor>::kHeadSize == 48, "a colour function's head is 48 bytes");
static_assert(offsetof(ZCPackedUserFunction<float>, mCurveInterpolator) == 24, "the curve follows the head");
static_assert(offsetof(ZCPackedUserFunction<ZCVector3>, mCurveInterpolator) == 40, "the curve follows the head");
static_assert(offsetof(ZCPackedUserFunction<ZCFloatColor>, mCurveInterpolator) == 48, "the curve follows the head");
static_assert(sizeof(ZCInterpolationPoint<float>) == 16 && sizeof(ZCInterpolationPoint<ZCVector3>) == 32 &&
                  sizeof(ZCInterpolationPoint<ZCFloatColor>) == 40,
              "keys are packed at their stored sizes");

typedef ZCPackedUserFunction<float> ZCPackedFloatUserFunction;
typedef ZCPackedUserFunction<ZCVector3> ZCPackedVector3UserFunction;
typedef ZCPackedUserFunction<ZCFloatColor> ZCPackedFloatColorUserFunction;
