// User functions and their packed form: the edge cases of evaluation, parameter lookup, the
// random range helper, and a packed function (float, vector, colour; every type) giving the
// source object's values, also after its block has been moved.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/particles/PackedUserFunction.h"
#include "foundation/core/MemoryManager.h"
#include "tests/common/LogCapture.h"

namespace
{
// Identifiers compare as two integers; no name table is needed.
ZUID Id(int32 inNameIndex, int32 inNumber)
{
  ZUID id;
  id.mNameIndex = inNameIndex;
  id.mNumber = inNumber;
  return id;
}

// Taken as a range, this pair runs downwards in x (1 to -4) and z (3 to 0.5) and upwards in y (2
// to 8), so the vector cases cover both directions at once.
const ZCVector3 kV0(1.0f, 2.0f, 3.0f);
const ZCVector3 kV1(-4.0f, 8.0f, 0.5f);
const ZCFloatColor kC0 = {0.1f, 0.2f, 0.3f, 0.4f};
const ZCFloatColor kC1 = {0.9f, 0.7f, 0.5f, 0.25f};

// Fills the range, the parameter identifier and the keys whatever the type, so a caller can ask
// for any type and still get a complete function. The two values serve as range ends and again as
// key values.
template <class T>
ZCUserFunction<T> Make(int32 inType, int32 inFlags, const T& inMin, const T& inMax)
{
  ZCUserFunction<T> function;
  function.mFunctionType = inType;
  function.mFunctionFlags = inFlags;
  function.mMin = inMin;
  function.mMax = inMax;
  function.mParamID = Id(5, 2);
  // Three keys: a Hermite, a linear and a constant segment.
  function.mCurveInterpolator.AddPoint(0.0f, inMin, inMax, EIT_HermiteCurve);
  // A key's type governs the segment that starts at it: from input 1 to 3 the curve runs linearly
  // from inMax to inMin, so input 2 gives their midpoint.
  function.mCurveInterpolator.AddPoint(1.0f, inMax, inMin, EIT_Linear);
  function.mCurveInterpolator.AddPoint(3.0f, inMin, inMin, EIT_Constant);
  return function;
}

ZUArray<ZCUserFunctionParam> Params()
{
  // The order matters. A lookup comparing one word alone would stop at a 9, and one that kept the
  // last match would answer 1. The right entry has four different values, so a float must show 5
  // and a colour 5, 6, 7, 8.
  ZUArray<ZCUserFunctionParam> params;
  params.Append(ZCUserFunctionParam(Id(6, 2), ZCVector4(9.0f, 9.0f, 9.0f, 9.0f)));  // name differs
  params.Append(ZCUserFunctionParam(Id(5, 1), ZCVector4(9.0f, 9.0f, 9.0f, 9.0f)));  // number differs
  params.Append(ZCUserFunctionParam(Id(5, 2), ZCVector4(5.0f, 6.0f, 7.0f, 8.0f)));
  params.Append(ZCUserFunctionParam(Id(5, 2), ZCVector4(1.0f, 1.0f, 1.0f, 1.0f)));  // not the first
  return params;
}

// Compares bytes, not values, so even a zero of the other sign counts as a difference. T must have
// no padding, since padding bytes would be compared too.
template <class T>
bool SameBits(const T& inA, const T& inB)
{
  return std::memcmp(&inA, &inB, sizeof(T)) == 0;
}

// Packs the function at an odd position of a block (after a few bytes of other data, with one
// extra member between the head and the keys), checks the packed values against the object's,
// moves the block and checks again.
template <class T>
void ExpectPackedMatchesSource(const ZCUserFunction<T>& inSource)
{
  // The 12 bytes keep the keys from following the head directly, so they are found only through
  // the stored offset, not by stepping over the head.
  const uint32 extra = 12;
  const uint32 start = 20;
  const uint32 size = start + ZCPackedUserFunction<T>::GetPackedSize(inSource) + extra;
  // The zero fill is needed: PackInto asserts that the base pointer in the curve copy is still 0
  // when it starts.
  std::vector<uint8> block(size, 0);
  auto* packed = reinterpret_cast<ZCPackedUserFunction<T>*>(block.data() + start);
  // PackInto writes the keys here and moves the cursor past them. Ending exactly at the block's
  // end shows that GetPackedSize, head plus keys, counted what was really written.
  uint8* cursor = block.data() + start + sizeof(ZCPackedUserFunction<T>) + extra;
  packed->PackInto(inSource, cursor);
  EXPECT_EQ(cursor, block.data() + size);

  // The copy starts 36 bytes into a new buffer and the old block is overwritten, so an absolute
  // address kept in the packed form would lead to 0xEE bytes instead of keys.
  std::vector<uint8> moved(size + 36, 0xCD);
  std::memcpy(moved.data() + 36, block.data(), size);
  std::memset(block.data(), 0xEE, size);  // the old block is gone
  const auto* movedPacked = reinterpret_cast<const ZCPackedUserFunction<T>*>(moved.data() + 36 + start);

  const ZUArray<ZCUserFunctionParam> params = Params();
  // Covers an input before the first key, the three keys themselves (0, 1, 3), points inside both
  // segments and one past the last key.
  const float inputs[] = {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 7.0f};
  for (float input : inputs)
  {
    // The random types draw from one shared generator. Seeding it alike before both pairs, and
    // calling in the same order, gives the packed function the same draws as the source; without
    // the second seeding it would get later ones.
    ZFSRand(77);
    const T expected = inSource.Evaluate(input);
    const T expectedWithParams = inSource.EvaluateWithParams(input, params);
    ZFSRand(77);
    const T got = movedPacked->Evaluate(input);
    const T gotWithParams = movedPacked->EvaluateWithParams(input, params);
    EXPECT_TRUE(SameBits(expected, got)) << "type " << inSource.mFunctionType << " input " << input;
    EXPECT_TRUE(SameBits(expectedWithParams, gotWithParams)) << "type " << inSource.mFunctionType << " input " << input;
  }
}

TEST(PackedUserFunctionTest, PackedFunctionsOfEveryTypeEvaluateAsTheirSourceAfterAMove)
{
  for (int32 type : {EUFT_Constant, EUFT_MinMax, EUFT_Random, EUFT_Curve, EUFT_Param})
  {
    for (int32 flags : {0, 1})
    {
      ExpectPackedMatchesSource(Make<float>(type, flags, 2.0f, 5.0f));
      ExpectPackedMatchesSource(Make<ZCVector3>(type, flags, kV0, kV1));
      ExpectPackedMatchesSource(Make<ZCFloatColor>(type, flags, kC0, kC1));
    }
  }
}

TEST(PackedUserFunctionTest, PackedFormIsHeadThenSelfRelativeCurveThenKeysAtTheCursor)
{
  const ZCUserFunction<ZCVector3> source = Make<ZCVector3>(EUFT_Curve, 0, kV0, kV1);
  alignas(8) uint8 block[256] = {};
  auto* packed = reinterpret_cast<ZCPackedUserFunction<ZCVector3>*>(block + 8);
  uint8* cursor = block + 100;
  packed->PackInto(source, cursor);

  // The 40 bytes are the type and flag words, two 12-byte vectors and the 8-byte identifier. The
  // curve copy follows at block + 48, and its offset word counts from there: 100 - 48 = 52.
  EXPECT_EQ(0, std::memcmp(block + 8, &source, 40));  // the head as stored
  int32 words[4];
  std::memcpy(words, block + 8 + 40, sizeof(words));
  EXPECT_EQ(source.mCurveInterpolator.mShouldRestrictParametricRange, words[0]);
  EXPECT_EQ(100 - (8 + 40), words[1]);  // from the curve copy itself
  EXPECT_EQ(3, words[2]);
  EXPECT_EQ(3, words[3]);
  // A vector key takes 32 bytes, so three keys move the cursor from 100 to 196.
  EXPECT_EQ(block + 100 + 3 * 32, cursor);
  EXPECT_EQ(0, std::memcmp(block + 100, source.mCurveInterpolator.mCurveData.GetBasePtr(), 3 * 32));

  // Resolving answers the address and leaves the stored offset as it was.
  EXPECT_EQ(reinterpret_cast<const void*>(block + 100), packed->ResolveKeys());
  EXPECT_EQ(reinterpret_cast<const void*>(block + 100), packed->ResolveKeys());
  std::memcpy(words, block + 8 + 40, sizeof(words));
  EXPECT_EQ(100 - (8 + 40), words[1]);
}

TEST(PackedUserFunctionTest, PackingACurveCopyTwiceFailsItsAssertion)
{
  // The first call leaves the offset 64 - 24 = 40 in the curve copy, which the second call finds
  // where it wants 0. The block would have held both sets of keys (64 to 112 to 160), so it is the
  // assertion that ends the child process.
  const ZCUserFunction<float> source = Make<float>(EUFT_Curve, 0, 1.0f, 2.0f);
  EXPECT_DEATH(
      {
        alignas(8) uint8 block[256] = {};
        auto* packed = reinterpret_cast<ZCPackedFloatUserFunction*>(block);
        uint8* cursor = block + 64;
        packed->PackInto(source, cursor);
        packed->PackInto(source, cursor);
      },
      "mCurveData.GetBasePtr\\(\\) == 0.*Interpolator");
}

TEST(PackedUserFunctionTest, CurveEdgeCases)
{
  // With one key there is no segment: inputs before, on and after it give its value 7, and the 100
  // must not leak into the result.
  ZCUserFunction<float> single;
  single.mFunctionType = EUFT_Curve;
  single.mMin = -1.0f;
  single.mCurveInterpolator.AddPoint(2.0f, 7.0f, 100.0f, EIT_HermiteCurve);

  // Two keys at the same input make a segment of length zero, which must not be divided by. The
  // first key's 7 wins over the second's 9.
  ZCUserFunction<float> sameInput = single;
  sameInput.mCurveInterpolator.AddPoint(2.0f, 9.0f, 0.0f, EIT_Linear);

  // With no keys the curve falls back to mMin, and the packed form must do so too.
  ZCUserFunction<float> empty;
  empty.mFunctionType = EUFT_Curve;
  empty.mMin = -1.0f;

  struct Case
  {
    const ZCUserFunction<float>* function;
    float input;
    float expected;
  };
  const Case cases[] = {
      {&single, -50.0f, 7.0f}, {&single, 2.0f, 7.0f},      {&single, 1e6f, 7.0f},
      {&sameInput, 2.0f, 7.0f}, {&sameInput, 1.0f, 7.0f}, {&empty, 0.5f, -1.0f},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.expected, c.function->Evaluate(c.input)) << c.input;
    // A new zeroed block for each case, as PackInto requires. Its 128 bytes hold the 40-byte head
    // and at most two 16-byte keys.
    alignas(8) uint8 block[128] = {};
    auto* packed = reinterpret_cast<ZCPackedFloatUserFunction*>(block);
    uint8* cursor = block + sizeof(ZCPackedFloatUserFunction);
    packed->PackInto(*c.function, cursor);
    EXPECT_EQ(c.expected, packed->Evaluate(c.input)) << c.input;
  }
}

TEST(PackedUserFunctionTest, AnUnknownInterpolationTypeLogsAndFallsBackToTheMinimum)
{
  ZCUserFunction<float> function = Make<float>(EUFT_Curve, 0, 2.0f, 5.0f);
  // Input 1.5 lies between the keys at 1 and 3, so the type of key 1 is the one read. A linear
  // segment would give 5 - 3 * 0.25 = 4.25, so the 2 can only be the fallback.
  function.mCurveInterpolator.mCurveData[1].mInterpolationType = 7;
  ZTestLogCapture log;
  EXPECT_EQ(2.0f, function.Evaluate(1.5f));
  ASSERT_EQ(1u, log.Lines().size());
  EXPECT_EQ(u"Tried to interpolate with invalid interpolation type 7 at point 1", log.Lines()[0]);
}

TEST(PackedUserFunctionTest, LookUpParamTakesTheFirstEntryMatchingBothWords)
{
  const ZUArray<ZCUserFunctionParam> params = Params();
  const ZUArray<ZCUserFunctionParam> none;
  EXPECT_EQ(5.0f, Make<float>(EUFT_Param, 0, 2.0f, 3.0f).LookUpParam(params));
  EXPECT_EQ(2.0f, Make<float>(EUFT_Param, 0, 2.0f, 3.0f).LookUpParam(none));
  const ZCVector3 v = Make<ZCVector3>(EUFT_Param, 0, kV0, kV1).EvaluateWithParams(0.0f, params);
  EXPECT_TRUE(SameBits(ZCVector3(5.0f, 6.0f, 7.0f), v));
  const ZCFloatColor c = Make<ZCFloatColor>(EUFT_Param, 0, kC0, kC1).EvaluateWithParams(0.0f, params);
  const ZCFloatColor expected = {5.0f, 6.0f, 7.0f, 8.0f};
  EXPECT_TRUE(SameBits(expected, c));
  // No entry has number 3, so the lookup ends without a match and mMin, here kV0, is the answer.
  ZCUserFunction<ZCVector3> other = Make<ZCVector3>(EUFT_Param, 0, kV0, kV1);
  other.mParamID = Id(5, 3);
  EXPECT_TRUE(SameBits(kV0, other.EvaluateWithParams(0.0f, params)));
}

TEST(PackedUserFunctionTest, RandomKindsStayInsideTheirRange)
{
  const ZUArray<ZCUserFunctionParam> none;
  ZFSRand(5);
  // This type picks one of the two ends and nothing between them. The fixed seed makes the 200
  // picks repeatable, so seeing both ends does not depend on luck.
  const ZCUserFunction<float> minMax = Make<float>(EUFT_MinMax, 0, 2.0f, 5.0f);
  int32 counts[2] = {0, 0};
  for (int32 i = 0; i < 200; ++i)
  {
    const float value = minMax.Evaluate(0.0f);
    ASSERT_TRUE(value == 2.0f || value == 5.0f);
    ++counts[value == 5.0f];
  }
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);

  // Per-component draws fill the box between the corners; one draw stays on the diagonal.
  const ZCVector3 low(0.0f, 0.0f, 0.0f), high(1.0f, 2.0f, 4.0f);
  for (int32 flags : {0, 1})
  {
    // With flag 0 each component has its own draw; with flag 1 a single draw t gives (t, 2t, 4t).
    // The comparison can be exact because multiplying by 2 or 4 changes only a float's exponent.
    const ZCUserFunction<ZCVector3> random = Make<ZCVector3>(EUFT_Random, flags, low, high);
    int32 offDiagonal = 0;
    for (int32 i = 0; i < 100; ++i)
    {
      const ZCVector3 v = random.EvaluateWithParams(0.0f, none);
      ASSERT_TRUE(v.mX >= 0.0f && v.mX < 1.0f && v.mY >= 0.0f && v.mY < 2.0f && v.mZ >= 0.0f && v.mZ < 4.0f);
      if (v.mY != 2.0f * v.mX || v.mZ != 4.0f * v.mX)
        ++offDiagonal;
    }
    if (flags == 0)
      EXPECT_GT(offDiagonal, 90);
    else
      EXPECT_EQ(0, offDiagonal);
  }
}

TEST(PackedUserFunctionTest, RandomFloatScalesOneDrawIntoTheRange)
{
  struct Case
  {
    float min;
    float max;
  };
  // A unit range, one across zero, an empty one that must give 10, and a reversed one that counts
  // down from 4.
  const Case cases[] = {{0.0f, 1.0f}, {-3.0f, 5.0f}, {10.0f, 10.0f}, {4.0f, -4.0f}};
  for (const Case& c : cases)
  {
    ZFSRand(1);
    const float value = ZFRandomFloat(c.min, c.max);
    ZFSRand(1);
    const int32 draw = ZFRand();  // 41 from seed 1
    EXPECT_EQ(41, draw);
    // Worked out in double and rounded to float once at the end. For -3 to 5 the draw 41 gives -3
    // + 8 * 41 / 32768, about -2.99. Dividing by 32768 rather than the largest draw keeps the
    // maximum itself out of reach.
    EXPECT_EQ(float(double(c.min) + double(c.max - c.min) * draw / 32768.0), value);
  }
  ZFSRand(9);
  for (int32 i = 0; i < 1000; ++i)
  {
    const float value = ZFRandomFloat(-2.0f, 3.0f);
    ASSERT_TRUE(value >= -2.0f && value < 3.0f) << value;
  }
}
}  // namespace
