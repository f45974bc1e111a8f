// The material nodes' code emitters: component conversion, each class's text and count with
// inputs absent and present, parameter declarations and registers, and the node graph queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/render/MaterialTestSupport.h"

namespace
{
// Builds small node graphs in memory, asks a node for the shader text of one output, and compares
// that text and the reported component count with literal strings. Code() runs the emitter against
// the fixture's mMaterial and mEnv, so registers, declarations and flags left by one call are seen
// by the next call in the same test. Settings such as mLightType therefore have to be in mEnv
// before the call. The later NodeValueTest cases go one step further and have the material write a
// whole color function from its main node, to see when node texts move into named locals and when
// a graph is refused.
class EmitterTest : public ZTMaterialTest
{
protected:
  // Links an operand of inCount components (whole-vector output for 4).
  void LinkOperand(ZOMaterialNode* inTo, const char16_t* inName, int32 inCount, float inValue = 1.0f)
  {
    // Output 4 is the whole vector of a four component constant, while its output 0 would be the x
    // component alone. The narrower operands give their full text from output 0.
    Link(inTo, inName, Operand(inCount, inValue), inCount == 4 ? 4 : 0);
  }
  // The text that a linked operand of inCount components emits with the default value of 1. A test
  // that passes another inValue to LinkOperand has to spell its text out, as the if-then loop does
  // with 2.000000.
  static std::string OperandText(int32 inCount)
  {
    switch (inCount)
    {
      case 1:
        return "1.000000";
      case 2:
        return "inCCParams.mUVs.xy * float2( 1.000000, 1.000000 )";
      case 3:
        return "inCCParams.mTangentVertToEye";
      default:
        return "float4( 1.000000, 1.000000, 1.000000, 1.000000 )";
    }
  }
};

TEST(ConvertComponentsTest, AdaptsAnExpressionToACount)
{
  struct Row
  {
    int32 mFrom, mTo;
    // Lets a one component source through unchanged, for places where the shader language spreads
    // a scalar by itself. It has no effect on wider sources: 3 to 1 is still cut to .x with this
    // set.
    bool mAllowScalar;
    const char* mExpected;
  };
  // A count of 0 on either side, or equal counts, leaves the text alone. Widening pads with zeros,
  // so 1 to 3 adds two of them. Narrowing puts the text in parentheses before the swizzle, so that
  // .xyz applies to the whole expression and not just to its last term.
  const Row rows[] = {
      {0, 3, false, "X"},
      {3, 0, false, "X"},
      {2, 2, false, "X"},
      {1, 4, true, "X"},
      {1, 3, false, "float3( X, 0.000000, 0.000000 )"},
      {4, 2, true, "( X ).xy"},
      {3, 1, true, "( X ).x"},
      {4, 3, false, "( X ).xyz"},
      {2, 4, false, "float4( X, 0.000000, 0.000000 )"},
  };
  for (const Row& row : rows)
  {
    const ZUString text = ZCShaderGenEnv::ConvertComponents(ZUString(u"X"), row.mFrom, row.mTo, row.mAllowScalar);
    EXPECT_EQ(CFWideToUtf8(text.GetCString()), row.mExpected) << row.mFrom << " -> " << row.mTo;
  }
  EXPECT_EQ(CFWideToUtf8(ZCShaderGenEnv::ConvertComponents(ZUString(u"uv"), 2, 4, false).GetCString()),
            "float4( uv, 0.000000, 0.000000 )");
  // Empty text with a count of 0 stays empty; no constructor is wrapped around nothing.
  EXPECT_EQ(CFWideToUtf8(ZCShaderGenEnv::ConvertComponents(ZUString(), 0, 2, false).GetCString()), "");
}

TEST_F(EmitterTest, NodesWithoutInputsGiveTheirTextAndCount)
{
  struct Row
  {
    // Printed when a row fails, since the rows share one pair of checks and the line number alone
    // would not tell them apart.
    const char* mName;
    // A maker instead of a node, so a row gets a fresh node of its own even where several rows
    // share one of the lambdas below.
    std::function<ZOMaterialNode*()> mMake;
    int32 mOutput;
    int32 mLightType;
    int32 mVdaType;
    const char* mExpected;
    // The count reported along with the text. It is checked even for rows whose text is empty:
    // output 3 of the two component constant gives no text but still reports 2.
    int32 mCount;
  };
  // The components differ from one another, so an emitter that picks or orders them wrongly gives
  // a visibly different text.
  auto vector4 = [this] {
    auto* node = Node<ZOMaterialNodeVectorConstant4>();
    node->mValue = ZCVector4(1.0f, 2.0f, 3.0f, 4.0f);
    return node;
  };
  auto vector3 = [this] {
    auto* node = Node<ZOMaterialNodeVectorConstant3>();
    node->mValue = ZCVector3(1.0f, 2.0f, 3.0f);
    return node;
  };
  auto vector2 = [this] {
    auto* node = Node<ZOMaterialNodeVectorConstant2>();
    node->mValue = ZCVector2(0.5f, 0.25f);
    return node;
  };
  // Outputs of a constant run through its single components first and then the whole vector: for
  // three components, 0 to 2 are scalars and 3 is the float3. One past that gives empty text.
  // Light type 3 stands in the rows for a pass without a light, where the light and reflection
  // nodes give a zero float3 instead of reading an interpolant. The particle color is plain white
  // for mVdaType 0 and read from inCCParams.mColor for 1, 6 and 7.
  const std::vector<Row> rows = {
      {"scene uv 0", [this] { return Node<ZOMaterialNodeSceneTexCoords>(); }, 0, 3, 0, "inCCParams.mUVs.zw", 2},
      {"scene uv 1", [this] { return Node<ZOMaterialNodeSceneTexCoords>(); }, 1, 3, 0, "inCCParams.mUVs.z", 1},
      {"scene uv 2", [this] { return Node<ZOMaterialNodeSceneTexCoords>(); }, 2, 3, 0, "inCCParams.mUVs.w", 1},
      {"tangent view", [this] { return Node<ZOMaterialNodeTangentView>(); }, 0, 3, 0, "inCCParams.mTangentVertToEye", 3},
      {"tangent light unlit pass", [this] { return Node<ZOMaterialNodeTangentLight>(); }, 0, 3, 0,
       "float3( 0.0, 0.0, 0.0 )", 3},
      {"tangent light", [this] { return Node<ZOMaterialNodeTangentLight>(); }, 0, 4, 0,
       "inCCParams.mTangentVertToLightDir", 3},
      {"tangent reflection unlit pass", [this] { return Node<ZOMaterialNodeTangentReflection>(); }, 0, 3, 0,
       "float3( 0.0, 0.0, 0.0 )", 3},
      {"tangent reflection", [this] { return Node<ZOMaterialNodeTangentReflection>(); }, 0, 6, 0,
       "inCCParams.mTangentVertToReflection", 3},
      {"world reflection unlit pass", [this] { return Node<ZOMaterialNodeWorldReflection>(); }, 0, 3, 0,
       "float3( 0.0, 0.0, 0.0 )", 3},
      {"time 0", [this] { return Node<ZOMaterialNodeTime>(); }, 0, 3, 0, "gTimeCosFrac.x", 1},
      {"time 1", [this] { return Node<ZOMaterialNodeTime>(); }, 1, 3, 0, "gTimeCosFrac.y", 1},
      {"time 2", [this] { return Node<ZOMaterialNodeTime>(); }, 2, 3, 0, "gTimeCosFrac.z", 1},
      {"time 3", [this] { return Node<ZOMaterialNodeTime>(); }, 3, 3, 0, "0.0", 1},
      {"constant1 0",
       [this] {
         auto* node = Node<ZOMaterialNodeVectorConstant1>();
         node->mValue = -2.5f;
         return node;
       },
       0, 3, 0, "-2.500000", 1},
      {"constant1 1", [this] { return Node<ZOMaterialNodeVectorConstant1>(); }, 1, 3, 0, "", 1},
      {"constant2 1", vector2, 1, 3, 0, "0.250000", 1},
      {"constant2 2", vector2, 2, 3, 0, "float2( 0.500000, 0.250000 )", 2},
      {"constant2 3", vector2, 3, 3, 0, "", 2},
      {"constant3 2", vector3, 2, 3, 0, "3.000000", 1},
      {"constant3 3", vector3, 3, 3, 0, "float3( 1.000000, 2.000000, 3.000000 )", 3},
      {"constant3 4", vector3, 4, 3, 0, "", 3},
      {"constant4 3", vector4, 3, 3, 0, "4.000000", 1},
      {"constant4 4", vector4, 4, 3, 0, "float4( 1.000000, 2.000000, 3.000000, 4.000000 )", 4},
      {"constant4 5", vector4, 5, 3, 0, "", 4},
      {"constant 4",
       [this] {
         auto* node = Node<ZOMaterialNodeVectorConstant>();
         node->mValue = ZCVector4(0.0f, 0.0f, 0.0f, 1.0f);
         return node;
       },
       4, 3, 0, "float4( 0.000000, 0.000000, 0.000000, 1.000000 )", 4},
      {"particle colour mesh", [this] { return Node<ZOMaterialNodeParticleColor>(); }, 1, 3, 0,
       "( float4( 1, 1, 1, 1 ) ).g", 1},
      {"particle colour sprite", [this] { return Node<ZOMaterialNodeParticleColor>(); }, 4, 3, 1,
       "( inCCParams.mColor )", 4},
      {"particle colour shaft", [this] { return Node<ZOMaterialNodeParticleColor>(); }, 3, 3, 6,
       "( inCCParams.mColor ).a", 1},
      {"particle colour flip book", [this] { return Node<ZOMaterialNodeParticleColor>(); }, 0, 3, 7,
       "( inCCParams.mColor ).r", 1},
      {"pixel depth",
       [this] {
         // The multiplier is written into the text as a literal, so changing it changes the shader
         // text and not a register value.
         auto* node = Node<ZOMaterialNodePixelDepth>();
         node->mMultiplier = 0.5f;
         return node;
       },
       0, 3, 0, " ( inCCParams.mPixelDepthW * 0.500000 )", 1},
      {"pixel depth inverted",
       [this] {
         auto* node = Node<ZOMaterialNodePixelDepth>();
         node->mMultiplier = 2.0f;
         // The inversion comes after the multiply and is clamped: a depth of 0.25 gives 1 - 0.5 =
         // 0.5, while a depth of 1 gives 1 - 2 = -1, which saturate brings to 0.
         node->mShouldInvertAfterMultiply = 1;
         return node;
       },
       0, 3, 0, "saturate ( 1.0 - ( inCCParams.mPixelDepthW * 2.000000 ) )", 1},
      {"distance",
       [this] {
         auto* node = Node<ZOMaterialNodeDistToMainEntity>();
         node->mOffsetAmount = 1.5f;
         return node;
       },
       0, 3, 0, "( gSelectionColorAndDistToMainEntity.w + 1.500000 )", 1},
      {"distance negated",
       [this] {
         auto* node = Node<ZOMaterialNodeDistToMainEntity>();
         // The sign applies to the distance alone, ahead of the offset: with an offset of 1.5, a
         // distance of 3 would give -3 + 1.5 = -1.5 and not -4.5.
         node->mShouldNegatize = 1;
         return node;
       },
       0, 3, 0, "( -gSelectionColorAndDistToMainEntity.w + 0.000000 )", 1},
      {"distance 1", [this] { return Node<ZOMaterialNodeDistToMainEntity>(); }, 1, 3, 0, "0.0", 1},
      {"pan defaults",
       [this] {
         auto* node = Node<ZOMaterialNodePan>();
         // With no UV or Amount linked, the node falls back to the mesh coordinates and the
         // running time, so the two speeds act as a scroll rate for u and v.
         node->mUSpeed = 1.0f;
         node->mVSpeed = -1.0f;
         return node;
       },
       0, 3, 0, " ( inCCParams.mUVs.xy ) + float2( 1.000000, -1.000000 ) * ( gTimeCosFrac.x ) ", 2},
      {"rotate defaults",
       [this] {
         auto* node = Node<ZOMaterialNodeRotate>();
         // The pivot is taken off before the rotation and added back after it, so the point (0.5,
         // 0.25) stays where it is whatever the angle.
         node->mSpeed = 2.0f;
         node->mPivot = ZCVector2(0.5f, 0.25f);
         return node;
       },
       0, 3, 0,
       " ZFRotate( 2.000000 * ( gTimeCosFrac.x ), inCCParams.mUVs.xy - float2( 0.500000, 0.250000 ) ) + "
       "float2( 0.500000, 0.250000 ) ",
       2},
  };
  for (const Row& row : rows)
  {
    // Both settings are written for each row because mEnv outlives the row; otherwise a lit row
    // would change the rows after it.
    mEnv.mLightType = row.mLightType;
    mEnv.mVdaType = row.mVdaType;
    // -1 is a count that no row expects, so an emitter that never writes its count fails the check
    // instead of passing on a leftover value.
    int32 count = -1;
    EXPECT_EQ(Code(row.mMake(), row.mOutput, &count), row.mExpected) << row.mName;
    EXPECT_EQ(count, row.mCount) << row.mName;
  }
}

TEST_F(EmitterTest, SceneTexCoordsOutOfRangeAsserts)
{
  std::vector<std::u16string> fatals;
  // The hook is a lambda without captures, so it can reach the local list only through this static
  // pointer.
  static std::vector<std::u16string>* sFatals = nullptr;
  sFatals = &fatals;
  ZFSetFatalErrorHook([](const ZChar* inText) { sFatals->push_back(inText); });
  int32 count = -1;
  // The node has outputs 0 to 2. With the hook in place the call returns after the fatal error,
  // which lets the test check what comes back: empty text with a count of 1.
  EXPECT_EQ(Code(Node<ZOMaterialNodeSceneTexCoords>(), 3, &count), "");
  // Taken out before the test ends, since the hook writes into a vector that lives on this stack
  // frame.
  ZFSetFatalErrorHook(nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fatals.size(), 1u);
}

TEST_F(EmitterTest, WorldReflectionMarksTheEnvironmentInLitPasses)
{
  // With light type 3 the same node gives a zero vector, as the table above shows. Type 4 makes it
  // read the interpolant, and the flag in mEnv records that the shader now needs it. Passing no
  // count pointer is allowed here.
  mEnv.mLightType = 4;
  EXPECT_EQ(Code(Node<ZOMaterialNodeWorldReflection>(), 0, nullptr), "inCCParams.mWorldVertToReflection");
  EXPECT_EQ(mEnv.mUsesWorldReflection, 1);
}

TEST_F(EmitterTest, InputNodesWithoutTheirInputsGiveTheAbsentValue)
{
  // Some makers name inputs that are never linked and others name none. Both must end in the same
  // "0.0" with a count of 1, which a reader can use like any other scalar.
  const std::vector<std::function<ZOMaterialNode*()>> makers = {
      [this] { return Node<ZOMaterialNodeDotProduct>({u"A"}); },
      [this] { return Node<ZOMaterialNodePow>({u"Base", u"Exp"}); },
      [this] { return Node<ZOMaterialNodeMultiply>(); },
      [this] { return Node<ZOMaterialNodeAdd>({u"A", u"B"}); },
      [this] { return Node<ZOMaterialNodeLerp>({u"A", u"B", u"Scalar"}); },
      [this] { return Node<ZOMaterialNodeReverseLerp>(); },
      [this] { return Node<ZOMaterialNodeClamp>({u"In"}); },
      [this] { return Node<ZOMaterialNodeOneMinus>({u"In"}); },
      [this] { return Node<ZOMaterialNodeSaturate>(); },
      [this] { return Node<ZOMaterialNodeAbs>(); },
      [this] { return Node<ZOMaterialNodeFrac>(); },
      [this] { return Node<ZOMaterialNodeSin>(); },
      [this] { return Node<ZOMaterialNodeTan>(); },
      [this] { return Node<ZOMaterialNodeCos>(); },
      [this] { return Node<ZOMaterialNodeIfThen>({u"A", u"B"}); },
      [this] { return Node<ZOMaterialNodeConcatVector>({u"A", u"B", u"C", u"D"}); },
      [this] { return Node<ZOMaterialNodeSwizzleAndMask>({u"In"}); },
  };
  for (size_t i = 0; i < makers.size(); ++i)
  {
    int32 count = -1;
    // Makers have no names, so the index in the message is what identifies the class that failed.
    EXPECT_EQ(Code(makers[i](), 0, &count), "0.0") << i;
    EXPECT_EQ(count, 1) << i;
  }
}

TEST_F(EmitterTest, OperatorNodesJoinTheirOperands)
{
  struct Row
  {
    const char* mName;
    std::function<ZOMaterialNode*()> mMake;
    // Input name and component count, linked in this order. An input left out of the list stays
    // absent, as A and C do in the concat of two.
    std::vector<std::pair<const char16_t*, int32>> mInputs;
    // A std::string and not a literal, because the expected texts are joined at run time from the
    // operand texts f1 to f4.
    std::string mExpected;
    int32 mCount;
  };
  const std::string f1 = OperandText(1), f2 = OperandText(2), f3 = OperandText(3), f4 = OperandText(4);
  // Nodes settle on a common width in different ways. Multiply, add and lerp cut wide operands to
  // the narrowest one that is not a scalar, so 4 by 3 gives .xyz and a count of 3, and leave
  // scalars as they are. Dot and clamp widen to the largest instead. Pow follows its base, and
  // if-then compares x components only. Concat adds up counts and skips an input that would pass
  // four: 3, then 2 is skipped because 5 is too many, then 1 fits and makes 4.
  const std::vector<Row> rows = {
      {"multiply 4 by 3", [this] { return Node<ZOMaterialNodeMultiply>(); }, {{u"A", 4}, {u"B", 3}},
       " ( ( " + f4 + " ).xyz * " + f3 + ") ", 3},
      {"multiply by a scalar", [this] { return Node<ZOMaterialNodeMultiply>(); }, {{u"A", 1}, {u"B", 3}},
       " ( " + f1 + " * " + f3 + ") ", 3},
      {"add 2 and 2", [this] { return Node<ZOMaterialNodeAdd>(); }, {{u"A", 2}, {u"B", 2}},
       " ( " + f2 + " + " + f2 + ") ", 2},
      {"dot widens the narrower", [this] { return Node<ZOMaterialNodeDotProduct>(); }, {{u"A", 2}, {u"B", 3}},
       "dot( float3( " + f2 + ", 0.000000 ), " + f3 + ") ", 1},
      {"pow", [this] { return Node<ZOMaterialNodePow>(); }, {{u"Base", 3}, {u"Exp", 1}},
       "pow( abs(" + f3 + "), " + f1 + ") ", 3},
      {"pow narrows the exponent", [this] { return Node<ZOMaterialNodePow>(); }, {{u"Base", 2}, {u"Exp", 3}},
       "pow( abs(" + f2 + "), ( " + f3 + " ).xy) ", 2},
      {"lerp keeps scalars", [this] { return Node<ZOMaterialNodeLerp>(); },
       {{u"A", 3}, {u"B", 1}, {u"Scalar", 1}}, "lerp( " + f3 + ", " + f1 + ", " + f1 + ") ", 3},
      {"lerp narrows", [this] { return Node<ZOMaterialNodeLerp>(); }, {{u"A", 4}, {u"B", 2}, {u"Scalar", 4}},
       "lerp( ( " + f4 + " ).xy, " + f2 + ", ( " + f4 + " ).xy) ", 2},
      {"reverse lerp", [this] { return Node<ZOMaterialNodeReverseLerp>(); },
       {{u"A", 1}, {u"B", 1}, {u"Scalar", 1}},
       "saturate( ( " + f1 + " - ( " + f1 + " ) ) / ( " + f1 + " - ( " + f1 + " ) ) )", 1},
      {"clamp to the largest", [this] { return Node<ZOMaterialNodeClamp>(); },
       {{u"In", 3}, {u"Min", 1}, {u"Max", 4}},
       " clamp( float4( " + f3 + ", 0.000000 ), " + f1 + ", " + f4 + ") ", 4},
      {"one minus", [this] { return Node<ZOMaterialNodeOneMinus>(); }, {{u"In", 2}}, "( 1.0 - ( " + f2 + " ) ) ", 2},
      {"saturate", [this] { return Node<ZOMaterialNodeSaturate>(); }, {{u"In", 3}}, "( saturate ( " + f3 + " ) ) ", 3},
      {"abs", [this] { return Node<ZOMaterialNodeAbs>(); }, {{u"In", 1}}, "( abs( " + f1 + " ) ) ", 1},
      {"frac", [this] { return Node<ZOMaterialNodeFrac>(); }, {{u"In", 1}}, "( frac ( " + f1 + " ) ) ", 1},
      {"sin", [this] { return Node<ZOMaterialNodeSin>(); }, {{u"In", 4}}, "( sin ( " + f4 + " ) ) ", 4},
      {"tan", [this] { return Node<ZOMaterialNodeTan>(); }, {{u"In", 1}}, "( tan ( " + f1 + " ) ) ", 1},
      {"if then narrows", [this] { return Node<ZOMaterialNodeIfThen>(); }, {{u"A", 3}, {u"B", 1}},
       " ( ( " + f3 + " ).x == " + f1 + " ? 1.0 : 0.0 ) ", 1},
      {"concat skips what overflows", [this] { return Node<ZOMaterialNodeConcatVector>(); },
       {{u"A", 3}, {u"B", 2}, {u"C", 1}}, "float4( " + f3 + ", " + f1 + " )", 4},
      {"concat of two", [this] { return Node<ZOMaterialNodeConcatVector>(); }, {{u"B", 1}, {u"D", 2}},
       "float3( " + f1 + ", " + f2 + " )", 3},
      {"pan with inputs", [this] { return Node<ZOMaterialNodePan>(); }, {{u"UV", 4}, {u"Amount", 3}},
       " ( ( " + f4 + " ).xy ) + float2( 0.000000, 0.000000 ) * ( ( " + f3 + " ).x ) ", 2},
  };
  for (const Row& row : rows)
  {
    ZOMaterialNode* node = row.mMake();
    // Linking has to come before the emitter runs, because the node chooses its width from the
    // operands it finds at that moment.
    for (const auto& input : row.mInputs)
      LinkOperand(node, input.first, input.second);
    int32 count = -1;
    EXPECT_EQ(Code(node, 0, &count), row.mExpected) << row.mName;
    EXPECT_EQ(count, row.mCount) << row.mName;
  }
}

TEST_F(EmitterTest, CosAndIfThenConditions)
{
  // Cosine has four settings of its own, so it is tested apart from the one-operand nodes in the
  // table. The values differ, which pins each one to its place: gain outside, frequency inside,
  // phase added inside and bias added last.
  auto* cosine = Node<ZOMaterialNodeCos>();
  cosine->mGain = 2.0f;
  cosine->mFrequency = 3.0f;
  cosine->mPhase = 0.5f;
  cosine->mBias = 1.0f;
  LinkOperand(cosine, u"In", 2);
  int32 count = -1;
  EXPECT_EQ(Code(cosine, 0, &count),
            "( 2.000000 * cos ( 3.000000 * " + OperandText(2) + " + 0.500000 ) + 1.000000 ) ");
  EXPECT_EQ(count, 2);

  const char* const expected[] = {" == ", " > ", " < ", " >= ", " <= "};
  // Runs one past the five known conditions on purpose. Condition 5 has no operator, so the text
  // is empty while the count is still 1.
  for (int32 condition = 0; condition <= 5; ++condition)
  {
    auto* node = Node<ZOMaterialNodeIfThen>();
    node->mCondition = condition;
    LinkOperand(node, u"A", 1, 1.0f);
    // A value other than A's, so that swapped operands would show in the text.
    LinkOperand(node, u"B", 1, 2.0f);
    count = -1;
    const std::string text = Code(node, 0, &count);
    EXPECT_EQ(count, 1);
    // Also keeps the index within bounds, since expected has entries for 0 to 4 only.
    if (condition == 5)
      EXPECT_EQ(text, "") << condition;
    else
      EXPECT_EQ(text, std::string(" ( 1.000000") + expected[condition] + "2.000000 ? 1.0 : 0.0 ) ") << condition;
  }
}

TEST_F(EmitterTest, SwizzleWidensItsInputToTheLargestSelector)
{
  auto* node = Node<ZOMaterialNodeSwizzleAndMask>();
  // Selectors 0 to 3 name a component and 4 leaves that slot out. The largest in use is 2, which
  // needs three components, so the two component input is padded to float3 first. Slots 2 and 0
  // then read as .zx, two components.
  const int32 selectors[4] = {2, 0, 4, 4};
  for (int32 i = 0; i < 4; ++i)
    node->mOut[i] = selectors[i];
  LinkOperand(node, u"In", 2);
  int32 count = -1;
  EXPECT_EQ(Code(node, 0, &count), "float3( " + OperandText(2) + ", 0.000000 ).zx");
  EXPECT_EQ(count, 2);

  // With no slot selecting a component there is nothing to swizzle, and the node gives the absent
  // value even though its input is linked.
  for (int32 i = 0; i < 4; ++i)
    node->mOut[i] = 7;
  EXPECT_EQ(Code(node, 0, &count), "0.0");
  EXPECT_EQ(count, 1);
}

TEST_F(EmitterTest, TexCoordsReplacesZeroTiling)
{
  auto* node = Node<ZOMaterialNodeTexCoords>();
  node->mXTiling = 0.0f;
  node->mYTiling = 2.0f;
  int32 count = -1;
  EXPECT_EQ(Code(node, 0, &count), "inCCParams.mUVs.xy * float2( 1.000000, 2.000000 )");
  EXPECT_EQ(count, 2);
  // The replacement is stored in the node itself and not just used in the text. A tiling of 0
  // would collapse the coordinates to a single point.
  EXPECT_EQ(node->mXTiling, 1.0f);
  EXPECT_EQ(node->mYTiling, 2.0f);
}

TEST_F(EmitterTest, VectorParameterKeepsItsFirstRegisterAndDeclaresOnce)
{
  auto* first = Node<ZOMaterialNodeVectorParam>();
  first->mParamID = ZUID(u"Tint");
  first->mDefaultValue = ZCVector4(0.25f, 0.5f, 0.75f, 1.0f);
  auto* second = Node<ZOMaterialNodeVectorParam>();
  second->mParamID = ZUID(u"Glow");

  // Outputs 0 to 3 each pick one component and 4 is the whole vector. Reading the parameter five
  // times must still leave one declaration for it.
  const int32 outputs[5] = {0, 1, 2, 3, 4};
  const char* const suffixes[5] = {".x", ".y", ".z", ".w", ""};
  for (int32 output : outputs)
  {
    int32 count = -1;
    EXPECT_EQ(Code(first, output, &count), std::string("gTint") + suffixes[output]);
    EXPECT_EQ(count, output == 4 ? 4 : 1);
  }
  EXPECT_EQ(Code(second, 4, nullptr), "gGlow");
  // Registers are handed out in order of first use, so Tint takes c7 and Glow c8.
  EXPECT_EQ(Utf8(mEnv.mDeclarations),
            "DeclarePixelGlobal( float4, gTint, c7 )\nDeclarePixelGlobal( float4, gGlow, c8 )\n");
  ASSERT_EQ(mMaterial->mMaterialParams.GetLength(), 2);
  const ZCMaterialParam& tint = mMaterial->mMaterialParams[0];
  EXPECT_EQ(tint.mPixelRegisterIndex, 7);
  // -1 marks a register that has not been assigned; so far only a pixel shader has used the
  // parameter.
  EXPECT_EQ(tint.mVertexRegisterIndex, -1);
  EXPECT_EQ(tint.mParamType, 0);
  EXPECT_EQ(tint.mVectorValue.mY, 0.5f);

  // A later compile starts its counters again; the parameter keeps c7 in the pixel shader and
  // takes the vertex counter's start in a vertex shader.
  ZCShaderGenEnv pixel;
  // Glow is compiled here without Tint, and the counter offers 7. It still declares c8, because
  // the register comes from the material's record of the parameter and not from the counter.
  // Declarations do belong to the environment, so the new one gets its own line.
  pixel.mNextConstantRegister = 7;
  Code(second, 0, nullptr);
  EXPECT_EQ(Utf8(second->GetCode(0, nullptr, mMaterial, &pixel)), "gGlow.x");
  EXPECT_EQ(Utf8(pixel.mDeclarations), "DeclarePixelGlobal( float4, gGlow, c8 )\n");
  ZCShaderGenEnv vertex;
  // Selects which of the two register fields is used. The first vertex compile fills in 40 and
  // must leave the pixel register at 7.
  vertex.mIsVertexShader = 1;
  vertex.mNextConstantRegister = 40;
  first->GetCode(0, nullptr, mMaterial, &vertex);
  EXPECT_EQ(mMaterial->mMaterialParams[0].mVertexRegisterIndex, 40);
  EXPECT_EQ(mMaterial->mMaterialParams[0].mPixelRegisterIndex, 7);
}

TEST_F(EmitterTest, TextureNodesDeclareTheirSamplers)
{
  auto* texture = Node<ZOMaterialNode2DTextureParam>();
  texture->mParamID = ZUID(u"Albedo");
  int32 count = -1;
  EXPECT_EQ(Code(texture, 1, &count), "( tex2D( gAlbedo, (inCCParams.mUVs.xy) ) ).g");
  EXPECT_EQ(count, 1);
  texture->mIsNormalMap = 1;
  // A normal map sample is stretched from 0..1 to -1..1: 0.5 becomes 0 and 1 becomes 1. The alpha
  // output below is left as sampled.
  EXPECT_EQ(Code(texture, 4, &count), "( 2.0 * ( tex2D( gAlbedo, (inCCParams.mUVs.xy) ) - 0.5 ) )");
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Code(texture, 3, &count), "( tex2D( gAlbedo, (inCCParams.mUVs.xy) ) ).a");
  // A scalar operand is padded to the float2 that the lookup needs, which gives 1 and 0.
  LinkOperand(texture, u"UV", 1);
  texture->mIsNormalMap = 0;
  EXPECT_EQ(Code(texture, 0, &count), "( tex2D( gAlbedo, (float2( 1.000000, 0.000000 )) ) ).r");

  auto* cube = Node<ZOMaterialNodeCubeTextureParam>();
  cube->mParamID = ZUID(u"Sky");
  EXPECT_EQ(Code(cube, 4, &count), "( texCUBE( gSky, inCCParams.mWorldVertToReflection ) )");
  // The cube lookup uses the reflection vector by default, so it has to mark the environment just
  // as the world reflection node does.
  EXPECT_EQ(mEnv.mUsesWorldReflection, 1);

  auto* relief = Node<ZOMaterialNode2DReliefParam>();
  relief->mParamID = ZUID(u"Bumps");
  relief->mDepthScale = 0.5f;
  // Output 0 is the intersected coordinate, with two components. Output 1 wraps that same text to
  // turn it into a normal, with three.
  const std::string r = "ray_intersect_relaxedcone_combo( gBumps, inCCParams.mUVs.xy, inCCParams.mTangentVertToEye, "
                        "0.500000 )";
  EXPECT_EQ(Code(relief, 0, &count), r);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Code(relief, 1, &count), "normal_from_relief( gBumps, (" + r + ") )");
  EXPECT_EQ(count, 3);

  auto* scene = Node<ZOMaterialNode2DSceneTexture>();
  scene->mSceneTextureID = ZUID(u"SceneColor");
  EXPECT_EQ(Code(scene, 2, &count), "( tex2D( gSceneColor, (inCCParams.mUVs.xy) ) ).b");

  // Albedo twice, then the others in order; each line once.
  EXPECT_EQ(Utf8(mEnv.mDeclarations), "DeclarePixelGlobal( sampler2D, gAlbedo, s1 )\n"
                                      "DeclarePixelGlobal( samplerCUBE, gSky, s2 )\n"
                                      "DeclarePixelGlobal( sampler2D, gBumps, s3 )\n"
                                      "DeclarePixelGlobal( sampler2D, gSceneColor, s4 )\n");
  // Type 1 is a texture parameter; the vector parameter test sees 0 for a value.
  EXPECT_EQ(mMaterial->mMaterialParams[0].mParamType, 1);
}

TEST_F(EmitterTest, FilmStripPicksTheFrame)
{
  auto* strip = Node<ZOMaterialNodeFilmStripTextureParam>();
  strip->mParamID = ZUID(u"Strip");
  int32 count = -1;
  // With no default texture there is no frame layout to work from, so the node gives zeros of the
  // requested width. The sampler is declared all the same.
  EXPECT_EQ(Code(strip, 4, &count), " float4(0,0,0,0) ");
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Code(strip, 2, &count), " float1(0) ");
  EXPECT_EQ(Utf8(mEnv.mDeclarations), "DeclarePixelGlobal( sampler2D, gStrip, s1 )\n");

  // The frame layout is the texture's own; a plain texture is one frame filling it.
  struct Row
  {
    const char* mName;
    ZOObject* mTexture;
    // The divisor of the frame number, half a frame below the real count: 4 - 0.5 = 3.5 for the
    // strip and 1 - 0.5 = 0.5 for the plain texture.
    const char* mFrameCount;
    const char* mWidth;
    const char* mHeight;
  };
  const Row rows[] = {
      {"film strip", FilmStrip(4, ZCVector2(0.25f, 0.5f)), "3.500000", "0.250000", "0.500000"},
      {"plain texture", ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), mMaterial), "0.500000", "1.000000", "1.000000"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.mName);
    strip->mDefaultTexture = row.mTexture;
    // With no frame input linked the frame number is the literal 0. The expression appears twice
    // in the final text, once for the column and once for the row.
    const std::string frame = std::string("( trunc( ( 0 ).x ) % ") + row.mFrameCount + "  )";
    const std::string w = row.mWidth, h = row.mHeight;
    // The coordinates are scaled down to one frame and then moved to it. At a width of 0.25, frame
    // 3 starts at u = frac(0.75) = 0.75 and in row trunc(0.75) = 0, so v starts at 0. For the
    // plain texture both factors are 1 and the offsets come to 0.
    EXPECT_EQ(Code(strip, 0, &count),
              "( tex2D( gStrip, (( ( inCCParams.mUVs.xy ) * float2( " + w + ", " + h + " ) + float2( frac( trunc( " +
                  frame + " ) * " + w + " ), trunc( trunc( " + frame + " ) * " + w + " ) * " + h + "   ) )) ) ).r");
    EXPECT_EQ(count, 1);
  }
}

TEST_F(EmitterTest, UnsafeParameterIdentifiersNeverReachTheCode)
{
  ZTestLogCapture log;
  auto* param = Node<ZOMaterialNodeVectorParam>();
  // The identifier is pasted into shader source after a g, so one with punctuation could end the
  // expression and start another. A leading digit is turned down as well.
  param->mParamID = ZUID(u"x);evil(");
  auto* texture = Node<ZOMaterialNode2DTextureParam>();
  texture->mParamID = ZUID(u"9lives");
  int32 count = -1;
  EXPECT_EQ(Code(param, 4, &count), "0.0");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Code(texture, 0, &count), "0.0");
  EXPECT_EQ(Utf8(mEnv.mDeclarations), "");
  // A refused node leaves no trace: no declaration and no entry in the material, just one log line
  // for each of the two nodes.
  EXPECT_EQ(mMaterial->mMaterialParams.GetLength(), 0);
  EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(EmitterTest, ACycleGivesTheAbsentValueAndLogsOnce)
{
  // Created before the emitters run, so that the lines they write are among those it counts.
  ZTestLogCapture log;
  auto* a = Node<ZOMaterialNodeOneMinus>();
  auto* b = Node<ZOMaterialNodeOneMinus>();
  Link(a, u"In", b, 0);
  Link(b, u"In", a, 0);
  int32 count = -1;
  const std::string text = Code(a, 0, &count);
  // Looks for the absent value somewhere inside the text, since the walk may go around the loop
  // before it stops and the nesting around it is not fixed here.
  EXPECT_NE(text.find("0.0"), std::string::npos);
  EXPECT_EQ(count, 1);
  // Entering the same loop from its other node must not add a second line.
  Code(b, 0, &count);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(EmitterTest, ACycleThroughTwoInputsEndsOnItsVisitBudget)
{
  ZTestLogCapture log;
  auto* a = Node<ZOMaterialNodeAdd>();
  auto* b = Node<ZOMaterialNodeAdd>();
  // Both inputs of each node read the other node, so the number of paths doubles with each step:
  // ten steps deep there are already 1024. A limit on depth alone would not keep this short, so
  // the total number of visits has to be bounded.
  for (const char16_t* input : {u"A", u"B"})
  {
    Link(a, input, b, 0);
    Link(b, input, a, 0);
  }
  int32 count = -1;
  EXPECT_NE(Code(a, 0, &count).find("0.0"), std::string::npos);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// A parameter name that material data uses for a value and for a texture: whichever comes
// second is refused with a log line and gives the absent value, not the other kind's registers.
TEST_F(EmitterTest, AParameterNameUsedForBothKindsRefusesTheSecond)
{
  struct Order
  {
    const char* name;
    bool textureFirst;
  };
  for (const Order order : {Order{"value first", false}, Order{"texture first", true}})
  {
    // Both orders run on the same material and environment with the same name, so what the first
    // order registered has to go before the second one starts.
    mMaterial->mMaterialParams.Reset();
    mEnv.mDeclarations = ZUString(u"");
    auto* vector = Node<ZOMaterialNodeVectorParam>();
    vector->mParamID = ZUID(u"Shared");
    auto* texture = Node<ZOMaterialNode2DTextureParam>();
    texture->mParamID = ZUID(u"Shared");
    // Declared inside the loop so that its count starts from zero for each order.
    ZTestLogCapture log;
    int32 count = -1;
    const std::string first = order.textureFirst ? Code(texture, 0, &count) : Code(vector, 0, &count);
    EXPECT_NE(first, "0.0") << order.name;
    const std::string second = order.textureFirst ? Code(vector, 0, &count) : Code(texture, 0, &count);
    EXPECT_EQ(second, "0.0") << order.name;
    EXPECT_EQ(count, 1) << order.name;
    ASSERT_EQ(mMaterial->mMaterialParams.GetLength(), 1) << order.name;
    // The entry keeps the kind of whichever node came first: 1 for a texture, 0 for a value.
    EXPECT_EQ(mMaterial->mMaterialParams[0].mParamType, order.textureFirst ? 1 : 0) << order.name;
    EXPECT_EQ(log.Lines().size(), 1u) << order.name;
  }
}

TEST_F(EmitterTest, DisplayNamesDropTheClassPrefix)
{
  ZUString name;
  Node<ZOMaterialNodeLerp>()->GetDisplayName(name);
  EXPECT_EQ(Utf8(name), "Lerp");
  Node<ZOMaterialNodeMain>()->GetDisplayName(name);
  EXPECT_EQ(Utf8(name), "Main");
  // The base class has nothing left after its prefix. The string still holds "Main" at this point,
  // so the check also shows that it is overwritten.
  Node<ZOMaterialNode>()->GetDisplayName(name);
  EXPECT_EQ(Utf8(name), "");
}

TEST_F(EmitterTest, FindInputComparesNameAndNumber)
{
  // A and A_2 differ only in their number, which makes the lookup for A_3 a real test: sharing the
  // part before the number is not enough for a match. A hit is a pointer into the node's own
  // mInputs.
  ZOMaterialNode* node = Node<ZOMaterialNodeAdd>({u"A", u"A_2", u"B"});
  EXPECT_EQ(node->FindInput(ZUID(u"A")), &node->mInputs[0]);
  EXPECT_EQ(node->FindInput(ZUID(u"A_2")), &node->mInputs[1]);
  EXPECT_EQ(node->FindInput(ZUID(u"A_3")), nullptr);
  EXPECT_EQ(node->FindInput(ZUID(u"C")), nullptr);
}

TEST_F(EmitterTest, MainNodeRenamesTransparencyToOpacity)
{
  auto* main = Node<ZOMaterialNodeMain>({u"diffuse", u"transparency", u"opacity"});
  LinkOperand(main, u"transparency", 1, 0.5f);
  // The rename happens on load and does not look for an existing opacity input, so two inputs end
  // up with the same name. The lookup returns the first match, index 1, which is the former
  // transparency input.
  main->PostLoad();
  EXPECT_TRUE(main->mInputs[1].mID == ZUID(u"opacity"));
  EXPECT_TRUE(main->mInputs[2].mID == ZUID(u"opacity"));
  EXPECT_EQ(main->FindInput(ZUID(u"opacity")), &main->mInputs[1]);
  // -1 because the main node has no outputs of its own; it ends the graph.
  EXPECT_EQ(main->GetLastOutputIndex(), -1);
}
}  // namespace

namespace
{
// Tests the step above single emitters: the material walks back from its main node and writes a
// complete function, deciding which node texts become locals. Diffuse drives that walk and AddTree
// supplies graphs of a chosen size.
class NodeValueTest : public ZTMaterialTest
{
protected:
  // The diffuse function of a material whose main node reads inTop.
  std::string Diffuse(ZOMaterialNode* inTop)
  {
    auto* main = Node<ZOMaterialNodeMain>();
    Link(main, u"diffuse", inTop, 0);
    mMaterial->mMainNode = main;
    // Emptied first, so the returned text holds this function alone even when a test calls Diffuse
    // twice.
    mEnv.mFunctions = ZUString();
    // Asks for three components and passes "0.0" as the default, which is what the function
    // returns when the graph is refused.
    mMaterial->WriteColorFunction(ZUID(u"diffuse"), 3, u"CalcDiffuse", u"0.0", mEnv);
    return CFWideToUtf8(mEnv.mFunctions.GetCString());
  }
  // A balanced tree of adds over 2^inLevels distinct leaves.
  ZOMaterialNode* AddTree(int32 inLevels)
  {
    // A leaf is a new three component node on each call, so no node in the tree has two readers.
    if (inLevels == 0)
      return Node<ZOMaterialNodeTangentView>();
    auto* add = Node<ZOMaterialNodeAdd>();
    // Each level doubles the leaves: 3 levels make 8 leaves under 7 adds, and 9 levels make 512
    // under 511.
    Link(add, u"A", AddTree(inLevels - 1), 0);
    Link(add, u"B", AddTree(inLevels - 1), 0);
    return add;
  }
};

size_t Occurrences(const std::string& inText, const std::string& inPart)
{
  size_t count = 0;
  // The search resumes one character after the last hit, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = inText.find(inPart); at != std::string::npos; at = inText.find(inPart, at + 1))
    ++count;
  return count;
}

// A node read by several users (here reverse lerp, which reads its A twice, fed the node before
// as all three operands) is made once per color function, into a named local its users read: a
// chain of 40 gives text that grows with the chain, not four times per link.
TEST_F(NodeValueTest, ASharedNodeIsMadeOnceIntoANamedLocal)
{
  ZOMaterialNode* previous = Node<ZOMaterialNodeTangentView>();
  for (int32 i = 0; i < 40; ++i)
  {
    auto* step = Node<ZOMaterialNodeReverseLerp>();
    // All three operands are the same node, so the step's formula names it four times. Pasted
    // inline, 40 steps would repeat the leaf 4^40 times.
    for (const char16_t* input : {u"A", u"B", u"Scalar"})
      Link(step, input, previous, 0);
    previous = step;
  }
  const std::string text = Diffuse(previous);
  // A line with two-digit names is about 105 characters, so 120 for each link leaves some room for
  // the function's own lines.
  EXPECT_LT(text.size(), 40u * 120u);
  EXPECT_EQ(Occurrences(text, "\tfloat3 nodeValue"), 40u);
  EXPECT_EQ(Occurrences(text, "inCCParams.mTangentVertToEye"), 4u);  // the first step reads the leaf inline
  EXPECT_NE(text.find("\tfloat3 nodeValue0 = saturate( ( inCCParams.mTangentVertToEye - ( "), std::string::npos);
  // The locals are numbered in the order they are made, so 38 already exists when 39 reads it. The
  // last one is what the function returns.
  EXPECT_NE(text.find("\tfloat3 nodeValue39 = saturate( ( nodeValue38 - ( nodeValue38 ) ) / ( nodeValue38 - ( "
                      "nodeValue38 ) ) );\n\treturn nodeValue39;"),
            std::string::npos)
      << text;
}

// Short texts stay in their users, so a small graph reads as it always did.
TEST_F(NodeValueTest, ShortTextsStayInline)
{
  auto* add = Node<ZOMaterialNodeAdd>();
  Link(add, u"A", Node<ZOMaterialNodeTangentView>(), 0);
  Link(add, u"B", Node<ZOMaterialNodeTangentView>(), 0);
  // Compared to the last tab and newline. The extra spaces around the sum belong to the add node's
  // own text, which starts with a space and ends with one.
  EXPECT_EQ(Diffuse(add), "float3 CalcDiffuse( ZUColorCalculationParams inCCParams )\t\t\t\n{\t\t\t\t\t\t\t\t\t\t\t\n"
                          "\treturn  ( inCCParams.mTangentVertToEye + inCCParams.mTangentVertToEye) ;\t\t\t\n}\n");
}

// A graph whose node text passes the limit is refused whole with one log line: the function
// keeps its default. One level less passes.
TEST_F(NodeValueTest, AGraphPastTheTextLimitIsRefusedWithOneLogLine)
{
  ZTestLogCapture log;
  const std::string accepted = Diffuse(AddTree(8));
  // No node in the tree is read twice, so the locals here come from the length of the text and not
  // from sharing.
  EXPECT_NE(accepted.find("nodeValue"), std::string::npos);
  EXPECT_TRUE(log.Lines().empty());

  // Twice the leaves of the accepted tree. Their text alone is 512 times 28 = 14336 characters,
  // well below the limit, so what is counted includes the text made by the adds above them.
  const std::string refused = Diffuse(AddTree(9));
  EXPECT_EQ(refused.find("nodeValue"), std::string::npos);
  EXPECT_NE(refused.find("\treturn 0.0;"), std::string::npos);
  // Stops the test here if the count is wrong, because the next check reads the first line.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(CFWideToUtf8(log.Lines()[0].c_str()),
            "Material " + CFWideToUtf8(ZOObject::GetFullPath(mMaterial).GetCString()) +
                ": node graph makes more than 32768 characters of shader text, graph not used");
}
}  // namespace
