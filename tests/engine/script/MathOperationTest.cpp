// The variable and math operations: arithmetic over the three operand sources and operators
// (integers wrapping in 32 bits), random numbers at their edges, member readers, list picks,
// assignments, and the fatal stop on bad codes.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "engine/script/StrudelMathOperations.h"
#include "foundation/core/Random.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/script/StrudelOpsFixture.h"

namespace
{
// Fires script operation nodes one at a time and checks what they leave in their linked variables.
// A test makes a node with Op, sets its codes or member name, links variables to its named pins,
// calls Fire and reads the variables back. Bad codes are checked first through the boxes and fatal
// texts the fixture records, then in death tests, where the real stop happens in a child process.
// Op is made public here because the lambdas of the bad-code test call it through a
// MathOperationTest reference.
class MathOperationTest : public ZTStrudelOpsTest
{
public:
  using ZTStrudelOpsTest::Op;
};

// Operand 0 is the node's constant, 1 is InputVar1 and 2 is InputVar2; operator 0 adds, 1
// multiplies and 2 subtracts. So {1, 2, 0} with var1 at 5 and the constant at 10 gives 5 - 10 =
// -5.
struct Codes
{
  int32 operand1, op, operand2;
};

TEST_F(MathOperationTest, IntArithmeticPicksOperandsAndWraps)
{
  struct Case
  {
    const char* what;
    Codes codes;
    int32 constant, var1, var2, result;
  };
  // The last three rows leave the 32-bit range: INT_MAX + 1 becomes INT_MIN, 65536 * 65536 is 2^32
  // and leaves 0, and INT_MIN - 1 becomes INT_MAX.
  const Case cases[] = {
      {"var1 minus the constant", {1, 2, 0}, 10, 5, 0, -5},
      {"var1 times the constant", {1, 1, 0}, 10, 5, 0, 50},
      {"var2 plus var1", {2, 0, 1}, 0, 3, 4, 7},
      {"constant minus var2", {0, 2, 2}, 1, 0, 4, -3},
      {"overflowing sum wraps", {1, 0, 2}, 0, INT_MAX, 1, INT_MIN},
      {"overflowing product wraps", {1, 1, 2}, 0, 65536, 65536, 0},
      {"overflowing difference wraps", {1, 2, 2}, 0, INT_MIN, 1, INT_MAX},
  };
  for (const Case& c : cases)
  {
    ZOSOIntMath* op = Op<ZOSOIntMath>();
    op->mOperand1 = c.codes.operand1;
    op->mOperator = c.codes.op;
    op->mOperand2 = c.codes.operand2;
    op->mConstant = c.constant;
    Int(op, u"InputVar1", c.var1);
    Int(op, u"InputVar2", c.var2);
    // No row expects 12345, so a node that wrote nothing would fail even in the row whose answer
    // is 0.
    ZOSVInt* result = Int(op, u"Result", 12345);
    EXPECT_TRUE(Fire(op).empty()) << c.what;
    EXPECT_EQ(IntOf(result), c.result) << c.what;
  }
}

TEST_F(MathOperationTest, FloatAndVectorArithmetic)
{
  ZOSOFloatMath* f = Op<ZOSOFloatMath>();
  // InputVar2 minus the constant, 3.0 - 0.5 = 2.5. InputVar1 stays unlinked because neither
  // operand code names it.
  f->mOperand1 = 2;
  f->mOperator = 2;
  f->mOperand2 = 0;
  f->mConstant = 0.5f;
  Float(f, u"InputVar2", 3.0f);
  ZOSVFloat* fr = Float(f, u"Result", 0.0f);
  Fire(f);
  EXPECT_FLOAT_EQ(FloatOf(fr), 2.5f);

  ZOSOVectorMath* v = Op<ZOSOVectorMath>();
  // Vectors multiply component by component: (1, 2, 3) by (2, 2, 2) gives (2, 4, 6), not one dot
  // product.
  v->mOperand1 = 1;
  v->mOperator = 1;
  v->mOperand2 = 2;
  Vector(v, u"InputVar1", ZCVector3(1.0f, 2.0f, 3.0f));
  Vector(v, u"InputVar2", ZCVector3(2.0f, 2.0f, 2.0f));
  ZOSVVector3* vr = Vector(v, u"Result", ZCVector3(0.0f, 0.0f, 0.0f));
  Fire(v);
  const ZCVector3 product = VectorOf(vr);
  EXPECT_EQ(product.mX, 2.0f);
  EXPECT_EQ(product.mY, 4.0f);
  EXPECT_EQ(product.mZ, 6.0f);
}

TEST_F(MathOperationTest, IntegerAssignmentsAddAndMultiplyWrapping)
{
  ZOSOAddInt* add = Op<ZOSOAddInt>();
  Int(add, u"Src", INT_MAX);
  Int(add, u"IntToAdd", 2);
  ZOSVInt* sum = Int(add, u"Output", 0);
  Fire(add);
  // INT_MAX + 1 is already INT_MIN after wrapping, so adding 2 ends one above it.
  EXPECT_EQ(IntOf(sum), INT_MIN + 1);

  ZOSOMultInt* mult = Op<ZOSOMultInt>();
  Int(mult, u"Src", -7);
  Int(mult, u"IntToMultBy", 6);
  ZOSVInt* product = Int(mult, u"Output", 0);
  Fire(mult);
  EXPECT_EQ(IntOf(product), -42);

  ZOSOSetInt* set = Op<ZOSOSetInt>();
  // Dest starts at 9, so reading 0 afterwards shows that the node did write, although Src has no
  // variable.
  ZOSVInt* dest = Int(set, u"Dest", 9);
  Fire(set);
  EXPECT_EQ(IntOf(dest), 0) << "an unlinked source reads 0";
}

TEST_F(MathOperationTest, RandomIntStaysBelowMaxAndSurvivesWideRanges)
{
  struct Case
  {
    int32 low, high;
  };
  // A top that is not above the bottom yields the bottom, so {5, 5} and {5, 3} both give 5.
  // Otherwise the top is excluded: {0, 2} allows 0 and 1, {-10, -9} allows just -10. INT_MIN to
  // INT_MAX spans 2^32 - 1, which does not fit a signed 32-bit difference.
  const Case cases[] = {{5, 5}, {5, 3}, {0, 2}, {INT_MIN, INT_MAX}, {-10, -9}};
  // The fixed seed keeps the drawn numbers the same from run to run, so a failure can be repeated.
  ZFSRand(1);
  for (const Case& c : cases)
  {
    ZOSORandomInt* op = Op<ZOSORandomInt>();
    Int(op, u"Min", c.low);
    Int(op, u"Max", c.high);
    ZOSVInt* result = Int(op, u"Result", 0);
    for (int32 i = 0; i < 50; ++i)
    {
      Fire(op);
      const int32 value = IntOf(result);
      if (c.high <= c.low)
        EXPECT_EQ(value, c.low);
      else
      {
        EXPECT_GE(value, c.low);
        EXPECT_LT(value, c.high);
      }
    }
  }
}

TEST_F(MathOperationTest, RandomFloatWritesSixDecimalText)
{
  ZOSORandomFloat* op = Op<ZOSORandomFloat>();
  Float(op, u"Min", 1.0f);
  Float(op, u"Max", 2.0f);
  // A string and a float variable share the one Result pin, so a single firing shows both the text
  // written and the number that comes back.
  ZOSVString* text = Var<ZOSVString>(op, u"Result");
  ZOSVFloat* number = Var<ZOSVFloat>(op, u"Result");
  Fire(op);
  ZUString written;
  text->GetString(&mEnv, written);
  // Copying UTF-16 units into chars is enough here, as the expected text holds digits and a point.
  const std::string narrow(written.GetCString(), written.GetCString() + written.GetStringLength());
  // This must stop the test when there is no point, because the count of decimals below is taken
  // from the point's position. In "1.234567" the length is 8 and the point is at 1, leaving 8 - 1
  // - 1 = 6.
  ASSERT_NE(narrow.find('.'), std::string::npos);
  EXPECT_EQ(narrow.size() - narrow.find('.') - 1, 6u) << narrow;
  const float back = FloatOf(number);
  EXPECT_GE(back, 1.0f);
  EXPECT_LT(back, 2.0f);
}

TEST_F(MathOperationTest, NullifyClearsIntsAndLeavesObjects)
{
  ZOSOObjectVarNullify* op = Op<ZOSOObjectVarNullify>();
  // The number and the object hang on the same pin. One firing zeroes the 7 but leaves the object
  // pointing at its entity.
  ZOSVInt* number = Int(op, u"Object", 7);
  ZOSVObject* object = Object(op, u"Object", mEntities[0]);
  Fire(op);
  EXPECT_EQ(IntOf(number), 0);
  EXPECT_EQ(ObjectOf(object), mEntities[0]);
  ZUString name;
  op->GetDisplayName(name);
  EXPECT_EQ(name, ZUString(u"Nullify Object Var"));
}

TEST_F(MathOperationTest, MemberReadersReadElementZeroOrWriteNothing)
{
  mGameLogic->mGameDuration = 90.5f;
  mGameLogic->mGameStage = 1;
  // The array has to start empty for the case below that expects no write.
  mGameLogic->mValidGameDurations.Clear();
  ZEEntity* entity = mEntities[1];

  ZOSOGetObjectMemberFloat* f = Op<ZOSOGetObjectMemberFloat>();
  f->mVariableName = u"mGameDuration";
  Object(f, u"InObject", mGameLogic);
  // Outputs start at -1, which none of the members read here holds, so an output left alone can be
  // told from one written.
  ZOSVFloat* fout = Float(f, u"OutFloat", -1.0f);
  Fire(f);
  EXPECT_EQ(FloatOf(fout), 90.5f);

  ZOSOGetObjectMemberInt* i = Op<ZOSOGetObjectMemberInt>();
  i->mVariableName = u"mGameStage";
  Object(i, u"InObject", mGameLogic);
  ZOSVInt* iout = Int(i, u"OutInt", -1);
  Fire(i);
  EXPECT_EQ(IntOf(iout), 1);

  ZOSOGetObjectMemberVector3* v = Op<ZOSOGetObjectMemberVector3>();
  v->mVariableName = u"mLocation";
  Object(v, u"InObject", entity);
  ZOSVVector3* vout = Vector(v, u"OutVector3", ZCVector3(-1.0f, -1.0f, -1.0f));
  Fire(v);
  EXPECT_EQ(VectorOf(vout).mX, entity->mLocation.mX);

  // An empty array member and a missing object write nothing.
  ZOSOGetObjectMemberFloat* empty = Op<ZOSOGetObjectMemberFloat>();
  empty->mVariableName = u"mValidGameDurations";
  Object(empty, u"InObject", mGameLogic);
  ZOSVFloat* untouched = Float(empty, u"OutFloat", -1.0f);
  Fire(empty);
  EXPECT_EQ(FloatOf(untouched), -1.0f);
  // With one element present the same node now writes it, so the reader looks the array up afresh
  // when it fires.
  mGameLogic->mValidGameDurations.Append(30.0f);
  Fire(empty);
  EXPECT_EQ(FloatOf(untouched), 30.0f);

  ZOSOGetObjectMemberString* s = Op<ZOSOGetObjectMemberString>();
  s->mVariableName = u"mNoSuchMember";
  ZOSVString* sout = Var<ZOSVString>(s, u"OutString");
  // InObject is not linked, so the node gives up before it looks for the member. With an object
  // linked, the same name stops the program, as the next test shows.
  Fire(s);
  ZUString text;
  sout->GetString(&mEnv, text);
  EXPECT_EQ(text.GetStringLength(), 0) << "no object: nothing read, not even the missing member";

  ZUString name;
  s->GetDisplayName(name);
  EXPECT_EQ(name, ZUString(u"Get Object's String Member"));
}

TEST_F(MathOperationTest, MemberReaderStopsOnAMissingMember)
{
  ZOSOGetObjectMemberInt* op = Op<ZOSOGetObjectMemberInt>();
  op->mVariableName = u"mNoSuchMember";
  Object(op, u"InObject", mGameLogic);
  Int(op, u"OutInt", 0);
  // The statement runs in a child process, so clearing the hook there leaves the parent's hook in
  // place. With the hook gone the fatal error really ends the child, and its error output must
  // contain "outVar".
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Fire(op);
      },
      "outVar");
}

TEST_F(MathOperationTest, ListPickWritesOnlyInsideTheList)
{
  struct Case
  {
    int32 index;
    int32 expected;  // entity index, -1 for untouched
  };
  const Case cases[] = {{0, 0}, {2, 2}, {3, -1}, {-1, -1}};
  for (const Case& c : cases)
  {
    ZOSOGetObjectUsingIndex* op = Op<ZOSOGetObjectUsingIndex>();
    Object(op, u"InListToIndex", mEntities[0]);
    // The list is what both variables on the pin hold, in link order: entity 0 from the object
    // variable, then entities 1 and 2 from the array. Valid indices are therefore 0 to 2, and 3
    // and -1 fall just outside.
    ZOSVObjectArray* rest = Var<ZOSVObjectArray>(op, u"InListToIndex");
    rest->mDefaultObjects.Append(mEntities[1]);
    rest->mDefaultObjects.Append(mEntities[2]);
    Int(op, u"InIndexToUse", c.index);
    // The game logic is not in the list, so finding it afterwards means the node wrote nothing.
    ZOSVObject* out = Object(op, u"OutObjectFromList", mGameLogic);
    Fire(op);
    EXPECT_EQ(ObjectOf(out), c.expected < 0 ? static_cast<ZOObject*>(mGameLogic) : mEntities[c.expected])
        << c.index;
  }
}

TEST_F(MathOperationTest, ObjectsAndTextsAreCopied)
{
  ZOSOSetObject* object = Op<ZOSOSetObject>();
  ZOSVObject* dest = Object(object, u"Dest", mEntities[0]);
  Fire(object);
  EXPECT_EQ(ObjectOf(dest), nullptr) << "an unlinked source gives none";

  ZOSOSetString* text = Op<ZOSOSetString>();
  ZOSVString* src = Var<ZOSVString>(text, u"Src");
  src->mDefaultString = u"hello";
  ZOSVString* out = Var<ZOSVString>(text, u"Dest");
  Fire(text);
  ZUString value;
  out->GetString(&mEnv, value);
  EXPECT_EQ(value, ZUString(u"hello"));
}

// A bad code shows a box naming the node, then stops the program with the same text.
TEST_F(MathOperationTest, BadCodesStopTheProgram)
{
  struct Case
  {
    // Returns the base type so that one loop can drive three unrelated node classes; the generic
    // lambda below sets the codes while the concrete type is still known.
    std::function<ZOStrudelOperation*(MathOperationTest&, Codes)> make;
    const char16_t* name;
  };
  auto make = [](auto* op, Codes c) {
    op->mOperand1 = c.operand1;
    op->mOperator = c.op;
    op->mOperand2 = c.operand2;
    return op;
  };
  const Case classes[] = {
      {[&](MathOperationTest& t, Codes c) { return make(t.Op<ZOSOIntMath>(), c); }, u"ZOSOIntMath"},
      {[&](MathOperationTest& t, Codes c) { return make(t.Op<ZOSOFloatMath>(), c); }, u"ZOSOFloatMath"},
      {[&](MathOperationTest& t, Codes c) { return make(t.Op<ZOSOVectorMath>(), c); }, u"ZOSOVectorMath"},
  };
  // Every row has one bad code and keeps the others at 0, so just one message is due. 3 lies just
  // past the last known code and -1 just below the first.
  const std::pair<Codes, const char16_t*> faults[] = {
      {{3, 0, 0}, u"an unimplemented operand type for mOperand1."},
      {{0, 0, -1}, u"an unimplemented operand type for mOperand2."},
      {{0, 3, 0}, u"an unimplemented operator."},
  };
  for (const Case& c : classes)
    for (const auto& [codes, what] : faults)
    {
      ZOStrudelOperation* op = c.make(*this, codes);
      const std::u16string text =
          std::u16string(c.name) + u" " + op->GetFullPath().GetCString() + u" is using " + what;
      // Both records are emptied before firing, so the counts of one below belong to this pair of
      // class and fault.
      sBoxes.clear();
      sFatal.clear();
      Fire(op);
      ASSERT_EQ(sBoxes.size(), 1u);
      EXPECT_EQ(sBoxes[0], text);
      ASSERT_EQ(sFatal.size(), 1u);
      EXPECT_EQ(sFatal[0], text);
      // The real stop once per class (a death test reruns the test up to here: node names differ).
      if (what != faults[&c - classes].second)
        continue;
      // The node path between the class name and this tail is matched by ".*"; the fixed parts are
      // escaped so that their full stops match literally.
      const std::u16string tail = std::u16string(u" is using ") + what;
      EXPECT_DEATH(
          {
            ZFSetFatalErrorHook(nullptr);
            Fire(op);
          },
          ZTEscapeRegex(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))) + " .*" +
              ZTEscapeRegex(std::string(tail.begin(), tail.end())));
    }
}
}  // namespace
