/*
 * Checks how a user function turns its kind, its two limits, a curve or a named parameter into a
 * value, and then that the reflected records and enums match the compiled types. The evaluation
 * tests fill in the fields by hand and call Evaluate, or EvaluateWithParams where a parameter list
 * or separate choices per component matter. Random and min-max kinds draw from the global ZFRand
 * generator, so a test seeds it with ZFSRand before the call, and an extra draw in between would
 * shift the results. A log capture separates silent fallbacks to the minimum from reported ones.
 */
#include <gtest/gtest.h>

#include "foundation/object/UserFunction.h"
#include "tests/common/LogCapture.h"
#include "tests/common/MemberVarTestTypes.h"

#include <cstddef>

namespace
{
const ZChar* const kInvalidTypeLine =
    u"Invalid function type specified for UserFunction!  Using the min value";

ZCFloatUserFunction MakeFloat(int32 inType, float inMin, float inMax)
{
  ZCFloatUserFunction function;
  function.mFunctionType = inType;
  function.mMin = inMin;
  function.mMax = inMax;
  return function;
}

// The draws a freshly seeded generator gives, in order.
std::vector<int32> Draws(uint32 inSeed, int inCount)
{
  ZFSRand(inSeed);
  std::vector<int32> draws;
  for (int i = 0; i < inCount; ++i)
  {
    draws.push_back(ZFRand());
  }
  // Seeding again rewinds the generator, so the code under test receives the very draws returned
  // here.
  ZFSRand(inSeed);
  return draws;
}
}  // namespace

TEST(UserFunctionTest, DefaultsToAConstantWithAnEmptyCurve)
{
  const ZCZCVector3UserFunction function;
  EXPECT_EQ(function.mFunctionType, EUFT_Constant);
  EXPECT_EQ(function.mFunctionFlags, 0);
  EXPECT_EQ(function.mParamID, ZUID::sNullID);
  EXPECT_EQ(function.mCurveInterpolator.mShouldRestrictParametricRange, 0);
  EXPECT_TRUE(function.mCurveInterpolator.mCurveData.IsEmpty());
}

TEST(UserFunctionTest, KindsThatGiveTheMinimum)
{
  struct Case
  {
    const char* name;
    int32 type;
    bool logs;
  };
  // All five give 3, the minimum, not 9. The constant and the empty curve do so silently; a
  // parameter asked through Evaluate is reported like an unknown kind, because no list comes with
  // the call.
  const Case cases[] = {
      {"constant", EUFT_Constant, false},
      {"curve without points", EUFT_Curve, false},
      {"parameter asked without parameters", EUFT_Param, true},
      {"unknown kind", 7, true},
      {"negative kind", -1, true},
  };
  for (const Case& c : cases)
  {
    ZTestLogCapture log;
    EXPECT_EQ(MakeFloat(c.type, 3.0f, 9.0f).Evaluate(0.5f), 3.0f) << c.name;
    if (c.logs)
    {
      ASSERT_EQ(log.Lines().size(), 1u) << c.name;
      EXPECT_EQ(log.Lines()[0], kInvalidTypeLine);
    }
    else
    {
      EXPECT_TRUE(log.Lines().empty()) << c.name;
    }
  }
}

TEST(UserFunctionTest, CurveKind)
{
  ZCFloatUserFunction function = MakeFloat(EUFT_Curve, -1.0f, 0.0f);
  // A straight line from 0 at input 0 to 10 at input 1, so 0.25 gives 2.5. The minimum of -1 is
  // not on the curve, which makes the fallback below recognisable.
  function.mCurveInterpolator.mCurveData.Append(ZCFloatInterpolationPoint(0, 0, 0, EIT_Linear));
  function.mCurveInterpolator.mCurveData.Append(ZCFloatInterpolationPoint(1, 10, 0, EIT_Linear));
  EXPECT_EQ(function.Evaluate(0.25f), 2.5f);

  // A curve that fails falls back to the minimum (its log line comes from the curve).
  function.mCurveInterpolator.mCurveData[0].mInterpolationType = 5;
  ZTestLogCapture log;
  EXPECT_EQ(function.Evaluate(0.25f), -1.0f);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(UserFunctionTest, MinMaxChoosesByDrawParity)
{
  const ZCFloatUserFunction function = MakeFloat(EUFT_MinMax, 2.0f, 4.0f);
  const std::vector<int32> draws = Draws(7, 64);
  for (int32 draw : draws)
  {
    // Each call has to use exactly one draw to stay in step with the list: odd picks the maximum
    // 4, even the minimum 2.
    EXPECT_EQ(function.Evaluate(0.0f), draw % 2 ? 4.0f : 2.0f);
  }
}

TEST(UserFunctionTest, RandomStaysWithinTheRange)
{
  const ZCFloatUserFunction function = MakeFloat(EUFT_Random, 2.0f, 4.0f);
  ZFSRand(1);  // first draw 41
  // The draw is divided by 32768: 41 / 32768 is about 0.00125, so the result is about 2.0025. With
  // draws below 32768 the fraction never reaches 1 and the maximum is left out.
  EXPECT_EQ(function.Evaluate(0.0f), 2.0f + 2.0f * (41.0f / 32768.0f));
  for (int i = 0; i < 1000; ++i)
  {
    const float value = function.Evaluate(0.0f);
    EXPECT_GE(value, 2.0f);
    EXPECT_LT(value, 4.0f);
  }
  // A zero draw gives exactly the minimum.
  uint32 seed = 0;
  for (;; ++seed)
  {
    ZFSRand(seed);
    if (ZFRand() == 0)
    {
      break;
    }
  }
  // The search has used up the zero draw, so the seed it found is set again for Evaluate to
  // receive it.
  ZFSRand(seed);
  EXPECT_EQ(function.Evaluate(0.0f), 2.0f);
}

TEST(UserFunctionTest, RandomVectorOnTheSegmentOrPerComponent)
{
  ZCZCVector3UserFunction function;
  function.mFunctionType = EUFT_Random;
  function.mMin = ZCVector3(0, 0, 0);
  function.mMax = ZCVector3(1, 2, 4);
  const ZUArray<ZCUserFunctionParam> noParams;

  // With flag 1 one draw serves all three components, so the result lies on the line from mMin to
  // mMax. As mMin is zero and the maxima are 1, 2 and 4, y is exactly 2x and z exactly 4x.
  function.mFunctionFlags = 1;
  for (int i = 0; i < 100; ++i)
  {
    const ZCVector3 v = function.EvaluateWithParams(0.0f, noParams);
    EXPECT_EQ(v.mY, v.mX * 2.0f);
    EXPECT_EQ(v.mZ, v.mX * 4.0f);
  }

  // Independent draws, the last component first.
  function.mFunctionFlags = 0;
  // Draws 41, 18467 and 6334 give z = 4 * 41 / 32768, about 0.005, y about 1.127 and x about
  // 0.193.
  const std::vector<int32> draws = Draws(1, 3);
  const ZCVector3 v = function.EvaluateWithParams(0.0f, noParams);
  EXPECT_EQ(v.mZ, 4.0f * (float(draws[0]) / 32768.0f));
  EXPECT_EQ(v.mY, 2.0f * (float(draws[1]) / 32768.0f));
  EXPECT_EQ(v.mX, 1.0f * (float(draws[2]) / 32768.0f));

  // Evaluate itself always makes one decision.
  ZFSRand(1);
  const ZCVector3 w = function.Evaluate(0.0f);
  EXPECT_EQ(w.mY, w.mX * 2.0f);
}

TEST(UserFunctionTest, MinMaxPerComponent)
{
  const ZUArray<ZCUserFunctionParam> noParams;

  ZCZCVector3UserFunction vector;
  vector.mFunctionType = EUFT_MinMax;
  vector.mMin = ZCVector3(1, 2, 3);
  vector.mMax = ZCVector3(10, 20, 30);
  // Seed 1 draws 41, 18467, 6334: z and y odd (mMax), x even (mMin).
  ZFSRand(1);
  EXPECT_EQ(vector.EvaluateWithParams(0.0f, noParams), ZCVector3(1, 20, 30));

  ZCZCFloatColorUserFunction color;
  color.mFunctionType = EUFT_MinMax;
  color.mMin = ZCFloatColor(0, 0, 0, 0);
  color.mMax = ZCFloatColor(1, 1, 1, 1);
  // One draw, 41: 41 mod 16 = 0b1001, a set bit picks mMin's component.
  ZFSRand(1);
  // Bits 0 and 3 of the draw are set, so R and A get 0 from mMin, and G and B get 1 from mMax.
  // This is the reverse of the vector above, where an odd draw picks mMax.
  const ZCFloatColor c = color.EvaluateWithParams(0.0f, noParams);
  EXPECT_EQ(c.mR, 0.0f);
  EXPECT_EQ(c.mG, 1.0f);
  EXPECT_EQ(c.mB, 1.0f);
  EXPECT_EQ(c.mA, 0.0f);
  EXPECT_EQ(ZFRand(), 18467);  // only one draw was taken
}

TEST(UserFunctionTest, ParametersByIdentifier)
{
  // Identifiers compare as two integers; no name table is needed to tell them apart.
  ZUID size, other, missing;
  size.mNameIndex = 5;
  other.mNameIndex = 6;
  missing.mNameIndex = 7;
  ZUArray<ZCUserFunctionParam> params;
  // An entry with another ID comes first and the wanted ID appears twice, so the expected 1, 2, 3,
  // 4 shows that the search goes by ID and uses the first match.
  params.Append(ZCUserFunctionParam(other, ZCVector4(9, 9, 9, 9)));
  params.Append(ZCUserFunctionParam(size, ZCVector4(1, 2, 3, 4)));
  params.Append(ZCUserFunctionParam(size, ZCVector4(5, 6, 7, 8)));

  ZCFloatUserFunction scalar = MakeFloat(EUFT_Param, -1.0f, 0.0f);
  scalar.mParamID = size;
  ZCZCVector3UserFunction vector;
  vector.mFunctionType = EUFT_Param;
  vector.mParamID = size;
  vector.mMin = ZCVector3(-1, -1, -1);
  ZCZCFloatColorUserFunction color;
  color.mFunctionType = EUFT_Param;
  color.mParamID = size;

  ZTestLogCapture log;
  // A scalar takes the parameter's first component, a vector the first three, and a colour all
  // four, with the first as R and the last as A.
  EXPECT_EQ(scalar.EvaluateWithParams(0.0f, params), 1.0f);
  EXPECT_EQ(vector.EvaluateWithParams(0.0f, params), ZCVector3(1, 2, 3));
  const ZCFloatColor c = color.EvaluateWithParams(0.0f, params);
  EXPECT_EQ(c.mR, 1.0f);
  EXPECT_EQ(c.mA, 4.0f);

  // Missing from the list, or no list: the minimum, silently.
  scalar.mParamID = missing;
  EXPECT_EQ(scalar.EvaluateWithParams(0.0f, params), -1.0f);
  EXPECT_EQ(vector.EvaluateWithParams(0.0f, ZUArray<ZCUserFunctionParam>()), ZCVector3(-1, -1, -1));
  EXPECT_TRUE(log.Lines().empty());

  // Asked through Evaluate, the parameter is unknown.
  EXPECT_EQ(vector.Evaluate(0.0f), ZCVector3(-1, -1, -1));
  EXPECT_EQ(log.Lines().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The reflected types: two enums and, per value type, the point, curve and user-function
// records, each matching its compiled layout.

TEST(UserFunctionTypesTest, EnumsInOrder)
{
  ZTRegisterCurveTypesOnce();
  struct Case
  {
    const ZChar* name;
    std::vector<std::u16string> elements;
  };
  // Position is value: element i must have the value i, so inserting or moving an element changes
  // what stored numbers mean.
  const Case cases[] = {
      {u"EInterpolationType", {u"EIT_Constant", u"EIT_Linear", u"EIT_HermiteCurve"}},
      {u"EUserFunctionType",
       {u"EUFT_Constant", u"EUFT_MinMax", u"EUFT_Random", u"EUFT_Curve", u"EUFT_Param"}},
  };
  for (const Case& c : cases)
  {
    ZODataType* type = ZTFindType(c.name);
    ASSERT_NE(type, nullptr) << ZTestNarrow(c.name);
    ASSERT_TRUE(type->IsOfClass(ZOEnum::sClass));
    EXPECT_EQ(type->mPrimitiveDataType, ZODataType::EPDT_Int);
    EXPECT_EQ(type->GetSize(), 4u);
    const ZUArray<ZCEnumElement>& elements = static_cast<ZOEnum*>(type)->mElements;
    ASSERT_EQ(elements.GetLength(), int32(c.elements.size()));
    for (int32 i = 0; i < elements.GetLength(); ++i)
    {
      EXPECT_EQ(ZTText(elements[i].mID), c.elements[size_t(i)]);
      EXPECT_EQ(elements[i].mValue, i);
    }
  }
  ZODataType* param = ZTFindType(u"ZCUserFunctionParam");
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param, ZCUserFunctionParam::sRecord);
  EXPECT_EQ(param->mSize, sizeof(ZCUserFunctionParam));
}

// RecordsMatchTheCompiledLayout runs once for each type listed; a new value type needs its
// ZCValueTraits name and registered records before it is added.
typedef ::testing::Types<float, ZCFloatColor, ZCByteColor, ZCVector2, ZCVector3, ZCVector4, ZCEulerRot,
                         ZCQuat, ZCRect>
    ZTUserFunctionValueTypes;

template <class T>
class UserFunctionTypesTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterCurveTypesOnce(); }

  // Every member: not traced, edited under the record's own name, slider -10 to 10.
  static void ExpectMembers(ZORecord* inRecord, const std::vector<std::u16string>& inNames)
  {
    // An ASSERT in a helper ends only the helper, not the calling test; here it keeps inNames from
    // being read past its end.
    ASSERT_EQ(inRecord->mMemberVars.GetLength(), int32(inNames.size()));
    for (int32 i = 0; i < inRecord->mMemberVars.GetLength(); ++i)
    {
      const ZCMemberVar& member = inRecord->mMemberVars[i];
      EXPECT_EQ(ZTText(member.mID.ToString()), inNames[size_t(i)]);
      EXPECT_EQ(member.mFlags, 0x2u);
      EXPECT_EQ(member.mEditorSection, inRecord->mID);
      EXPECT_EQ(member.mMinSliderVal, -10.0f);
      EXPECT_EQ(member.mMaxSliderVal, 10.0f);
      EXPECT_EQ(member.mIsSliderLogarithmic, 0);
      EXPECT_EQ(member.mArrayCount, member.mID == ZUID(u"mCurveData", 1) ? 0 : 1);
    }
  }
};
TYPED_TEST_SUITE(UserFunctionTypesTest, ZTUserFunctionValueTypes);

TYPED_TEST(UserFunctionTypesTest, RecordsMatchTheCompiledLayout)
{
  typedef ZCInterpolationPoint<TypeParam> Point;
  typedef ZCInterpolator<TypeParam> Curve;
  typedef ZCUserFunction<TypeParam> Function;
  // Record names are built around the value's name: Float gives ZCFloatInterpolationPoint, and a
  // name that itself begins with ZC gives the doubled prefix, as in ZCZCVector3UserFunction.
  const std::u16string value = ZCValueTraits<TypeParam>::GetName();
  struct Case
  {
    ZORecord* record;
    std::u16string name;
    uint32 size;
    std::vector<std::u16string> members;
  };
  const Case cases[] = {
      {Point::sRecord,
       u"ZC" + value + u"InterpolationPoint",
       sizeof(Point),
       {u"mPoint", u"mTangent", u"mInterpolationType", u"mInputValue"}},
      {Curve::sRecord,
       u"ZC" + value + u"Interpolator",
       sizeof(Curve),
       {u"mCurveData", u"mShouldRestrictParametricRange"}},
      {Function::sRecord,
       u"ZC" + value + u"UserFunction",
       sizeof(Function),
       {u"mFunctionType", u"mFunctionFlags", u"mMin", u"mMax", u"mParamID", u"mCurveInterpolator"}},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(c.record, nullptr) << ZTestNarrow(c.name);
    EXPECT_EQ(ZTText(c.record->mID.ToString()), c.name);
    EXPECT_EQ(ZTFindType(c.name.c_str()), c.record);
    EXPECT_EQ(c.record->mSize, c.size) << ZTestNarrow(c.name);
    // this-> is required, because the base class depends on TypeParam and its members are not
    // found by a plain name.
    this->ExpectMembers(c.record, c.members);
  }
  // The members' types: the value type by its name, the enums, the nested records.
  ZODataType* valueType = ZTFindType(value.c_str());
  EXPECT_EQ(Point::sRecord->mMemberVars[0].mDataType, valueType);
  EXPECT_EQ(Point::sRecord->mMemberVars[2].mDataType, ZTFindType(u"EInterpolationType"));
  EXPECT_EQ(Curve::sRecord->mMemberVars[0].mDataType, Point::sRecord);
  EXPECT_EQ(Curve::sRecord->mMemberVars[0].mOffset, offsetof(Curve, mCurveData));
  EXPECT_EQ(Curve::sRecord->mMemberVars[1].mOffset, offsetof(Curve, mShouldRestrictParametricRange));
  EXPECT_EQ(Function::sRecord->mMemberVars[0].mDataType, ZTFindType(u"EUserFunctionType"));
  EXPECT_EQ(Function::sRecord->mMemberVars[5].mDataType, Curve::sRecord);
}
