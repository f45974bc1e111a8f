// User functions: designer value sources (a constant, a random choice or value between two
// values, a curve over an input, or a named parameter supplied at run time) over the nine value
// types of the curves.
#pragma once

#include "foundation/core/Random.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Interpolator.h"
#include "foundation/object/Reflection.h"

#include <type_traits>

// Stored as Int.
enum EUserFunctionType : int32
{
  EUFT_Constant = 0,
  EUFT_MinMax = 1,
  EUFT_Random = 2,
  EUFT_Curve = 3,
  EUFT_Param = 4,
};

// One named parameter, as the owner of user functions (the particle system) keeps them.
struct ZCUserFunctionParam
{
  ZUID mID;
  ZCVector4 mFloats;

  ZCUserFunctionParam() : mID(ZUID::sNullID) {}
  ZCUserFunctionParam(const ZUID& inID, const ZCVector4& inFloats) : mID(inID), mFloats(inFloats) {}

  static inline ZORecord* sRecord = nullptr;
};

void ZFLogInvalidUserFunctionType();

// A parameter's floats as a value: the leading floats fill the components of the float value
// types; the integer ones (byte colours, Euler angles) have no float form and keep the fallback.
template <class T>
T ZFValueFromParamFloats(const ZCVector4& inFloats, const T& inFallback)
{
  typedef ZCComponents<T> V;
  if constexpr (std::is_same_v<typename V::Ops, ZCFloatComponent>)
  {
    const float floats[4] = {inFloats.mX, inFloats.mY, inFloats.mZ, inFloats.mW};
    V out;
    for (int32 i = 0; i < ZCValueTraits<T>::kCount; ++i)
    {
      out.mC[i] = floats[i];
    }
    return out.ToValue();
  }
  else
  {
    (void)inFloats;
    return inFallback;
  }
}

template <class T>
struct ZCUserFunction
{
  int32 mFunctionType;
  // 0: the random kinds of a multi-component value decide each component on its own when
  // evaluated with parameters; anything else: one decision for the whole value.
  int32 mFunctionFlags;
  T mMin;
  T mMax;
  ZUID mParamID;
  ZCInterpolator<T> mCurveInterpolator;

  ZCUserFunction() : mFunctionType(EUFT_Constant), mFunctionFlags(0), mParamID(ZUID::sNullID) {}

  T Evaluate(float inInput) const
  {
    switch (mFunctionType)
    {
      case EUFT_Constant:
        return mMin;
      case EUFT_MinMax:
        return (ZFRand() & 1) ? mMax : mMin;
      case EUFT_Random:
        // One draw for every component: the value lies on the segment from mMin to mMax.
        return ZFLerpValue(mMin, mMax, ZFRandomUnitFloat());
      case EUFT_Curve:
      {
        T value;
        return mCurveInterpolator.Evaluate(inInput, value) ? value : mMin;
      }
      default:
        // Parameters are only known to EvaluateWithParams.
        ZFLogInvalidUserFunctionType();
        return mMin;
    }
  }

  T EvaluateWithParams(float inInput, const ZUArray<ZCUserFunctionParam>& inParams) const
  {
    typedef ZCComponents<T> V;
    constexpr int32 count = ZCValueTraits<T>::kCount;
    if (count > 1 && mFunctionFlags == 0 && mFunctionType == EUFT_MinMax)
    {
      const V low(mMin), high(mMax);
      V out;
      if constexpr (std::is_same_v<T, ZCFloatColor>)
      {
        // One draw: bit i of its low four bits picks mMin's component i.
        const int32 bits = ZFRand() % 16;
        for (int32 i = 0; i < count; ++i)
        {
          out.mC[i] = (bits >> i) & 1 ? low.mC[i] : high.mC[i];
        }
      }
      else
      {
        for (int32 i = count - 1; i >= 0; --i)
        {
          out.mC[i] = (ZFRand() & 1) ? high.mC[i] : low.mC[i];
        }
      }
      return out.ToValue();
    }
    if (count > 1 && mFunctionFlags == 0 && mFunctionType == EUFT_Random)
    {
      const V low(mMin), high(mMax);
      V out;
      for (int32 i = count - 1; i >= 0; --i)
      {
        out.mC[i] = V::Ops::Lerp(low.mC[i], high.mC[i], ZFRandomUnitFloat());
      }
      return out.ToValue();
    }
    if (mFunctionType == EUFT_Param)
    {
      return LookUpParam(inParams);
    }
    return Evaluate(inInput);
  }

  // The first parameter named mParamID (name and number); mMin when there is none.
  T LookUpParam(const ZUArray<ZCUserFunctionParam>& inParams) const
  {
    for (int32 i = 0; i < inParams.GetLength(); ++i)
    {
      if (inParams[i].mID == mParamID)
      {
        return ZFValueFromParamFloats(inParams[i].mFloats, mMin);
      }
    }
    return mMin;
  }

  static inline ZORecord* sRecord = nullptr;
};

typedef ZCUserFunction<float> ZCFloatUserFunction;
typedef ZCUserFunction<ZCFloatColor> ZCZCFloatColorUserFunction;
typedef ZCUserFunction<ZCByteColor> ZCZCByteColorUserFunction;
typedef ZCUserFunction<ZCVector2> ZCZCVector2UserFunction;
typedef ZCUserFunction<ZCVector3> ZCZCVector3UserFunction;
typedef ZCUserFunction<ZCVector4> ZCZCVector4UserFunction;
typedef ZCUserFunction<ZCEulerRot> ZCZCEulerRotUserFunction;
typedef ZCUserFunction<ZCQuat> ZCZCQuatUserFunction;
typedef ZCUserFunction<ZCRect> ZCZCRectUserFunction;

// Reflected types of curves and user functions, registered by the reflection bootstrap after
// the built-in value records: the two enums first, then the parameter record, then the
// point, curve and user-function records of each value type in this order.
void ZFRegisterUserFunctionEnums();
void ZFRegisterUserFunctionParamType();
void ZFRegisterFloatUserFunctionTypes();
void ZFRegisterZCFloatColorUserFunctionTypes();
void ZFRegisterZCByteColorUserFunctionTypes();
void ZFRegisterZCVector2UserFunctionTypes();
void ZFRegisterZCVector3UserFunctionTypes();
void ZFRegisterZCVector4UserFunctionTypes();
void ZFRegisterZCEulerRotUserFunctionTypes();
void ZFRegisterZCQuatUserFunctionTypes();
void ZFRegisterZCRectUserFunctionTypes();
