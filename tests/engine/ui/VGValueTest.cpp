// Script values: their bytes on the stack, their conversions and texts, and how variables are
// found and assigned along environment chains.
#include "tests/engine/ui/VGFixture.h"

namespace
{
using VGValueTest = ZTVGTest;

// Shortens the tables below, where most string values are literals.
ZUVGValue Str(const ZChar* inText)
{
  return ZUVGValue::String(ZUString(inText));
}

// A value lies with its payload below and its tag on top, so a pop reads the tag first and learns
// from it how much lies beneath. "ab" takes nine bytes: three units with the terminator, a
// two-byte count of 3 and the tag 0. The empty string has no units at all, only its count and tag.
TEST_F(VGValueTest, ValuesLieOnTheStackByteByByteAndPopBackWhole)
{
  const struct
  {
    const char* what;
    ZUVGValue value;
    std::vector<uint8> bytes;
  } cases[] = {
      {"empty string", Str(u""), {0, 0, 0}},
      {"ab", Str(u"ab"), {'a', 0, 'b', 0, 0, 0, 3, 0, 0}},
      {"float 1", ZUVGValue::Float(1.0f), {0x00, 0x00, 0x80, 0x3F, 1}},
      {"true", ZUVGValue::Bool(true), {1, 0, 0, 0, 3}},
      {"integer -2", ZUVGValue::Integer(-2), {0xFE, 0xFF, 0xFF, 0xFF, 5}},
      {"null", ZUVGValue::Null(), {9}},
      {"undefined", ZUVGValue::Undefined(), {10}},
      {"native (pointer lost)", ZUVGValue::Native(ZFVGPlay), {12}},
  };
  for (const auto& c : cases)
  {
    gVGInterpreter->Push(c.value);
    // The comparison covers the whole stack, which must therefore be empty at the start of each
    // case. The check after the pop makes sure of that.
    EXPECT_EQ(StackBytes(), c.bytes) << c.what;
    const ZUVGValue back = gVGInterpreter->Pop();
    EXPECT_EQ(back.mType, c.value.mType) << c.what;
    // Type, payload and text are compared separately, because a string keeps its contents in mText
    // rather than in the payload.
    EXPECT_EQ(back.mPayload, c.value.mPayload) << c.what;
    EXPECT_TRUE(back.mText == c.value.mText) << c.what;
    EXPECT_TRUE(StackBytes().empty()) << c.what;
  }
  EXPECT_TRUE(Errors().empty());
}

// Several results differ from what other script languages lead one to expect: a string is false
// even when it reads "1", and the number of true is 0.
TEST_F(VGValueTest, ConversionsFollowTheTagAndReadTextAsItsLeadingNumber)
{
  const struct
  {
    const char* what;
    ZUVGValue value;
    float number;
    // Conversion cuts the fraction off towards zero, so -3.7 becomes -3 and not -4.
    int32 integer;
    bool truth;
    const ZChar* text;
    // Tracing has texts of its own: a boolean traces as nothing although its text is TRUE or
    // FALSE, and null changes from "Null" to "NULL".
    const ZChar* trace;
  } cases[] = {
      {"string 3.7", Str(u"3.7"), 3.7f, 3, false, u"3.7", u"3.7"},
      {"string 1", Str(u"1"), 1.0f, 1, false, u"1", u"1"},
      {"empty string", Str(u""), 0.0f, 0, false, u"", u""},
      {"string 12abc", Str(u"12abc"), 12.0f, 12, false, u"12abc", u"12abc"},
      {"float 3.7", ZUVGValue::Float(3.7f), 3.7f, 3, true, u"3.700000", u"3.700000"},
      {"float -3.7", ZUVGValue::Float(-3.7f), -3.7f, -3, true, u"-3.700000", u"-3.700000"},
      {"float 0", ZUVGValue::Float(0.0f), 0.0f, 0, false, u"0.000000", u"0.000000"},
      {"integer 5", ZUVGValue::Integer(5), 5.0f, 5, true, u"5", u"5"},
      {"true", ZUVGValue::Bool(true), 0.0f, 0, true, u"TRUE", u""},
      {"false", ZUVGValue::Bool(false), 0.0f, 0, false, u"FALSE", u""},
      {"null", ZUVGValue::Null(), 0.0f, 0, false, u"Null", u"NULL"},
      {"undefined", ZUVGValue::Undefined(), 0.0f, 0, false, u"Undefined", u""},
      {"object", ZUVGValue::Object(gVGSpriteClass), 0.0f, 0, false, u"", u""},
  };
  for (const auto& c : cases)
  {
    EXPECT_FLOAT_EQ(c.value.ToNumber(), c.number) << c.what;
    EXPECT_EQ(c.value.ToInteger(), c.integer) << c.what;
    EXPECT_EQ(c.value.ToBool(), c.truth) << c.what;
    EXPECT_TRUE(c.value.ToText() == c.text) << c.what;
    EXPECT_TRUE(c.value.ToTraceText() == c.trace) << c.what;
  }
}

// Find looks in one environment only, while LookUp goes on through the parents. The test uses Find
// to see where a binding was made and LookUp to see what a script would read.
TEST_F(VGValueTest, DefineStaysLocalAssignReachesTheNearestBinding)
{
  ZUVGEnvironment global(nullptr);
  ZUVGEnvironment local(&global);
  const ZUID x(u"x"), y(u"y"), x2(u"x_2");
  global.Define(x, ZUVGValue::Integer(1));

  // The name is bound only in the parent at this point, so the assignment climbs to it.
  local.Assign(x, ZUVGValue::Integer(2));
  EXPECT_EQ(global.Find(x)->GetInt(), 2) << "assign changes the parent's binding";
  EXPECT_EQ(local.Find(x), nullptr) << "and adds none of its own";

  // From here on the local binding hides the parent's, which keeps its value 2.
  local.Define(x, ZUVGValue::Integer(3));
  EXPECT_EQ(local.LookUp(x).GetInt(), 3) << "define binds in its own environment";
  EXPECT_EQ(global.Find(x)->GetInt(), 2);

  // When no environment in the chain has the name, the assignment binds it where it started, not
  // at the outermost level.
  local.Assign(y, ZUVGValue::Integer(4));
  EXPECT_EQ(local.Find(y)->GetInt(), 4) << "an unbound name lands in the own environment";
  EXPECT_EQ(global.Find(y), nullptr);

  // Starts as a valid pointer, so the null expected after the failed search must have been written
  // by LookUp.
  ZUVGEnvironment* foundIn = &local;
  EXPECT_EQ(local.LookUp(x2, &foundIn).mType, EVGDT_Undefined) << "x_2 is another name than x";
  EXPECT_EQ(foundIn, nullptr);
  global.Define(x2, ZUVGValue::Integer(5));
  EXPECT_EQ(local.LookUp(x2, &foundIn).GetInt(), 5);
  EXPECT_EQ(foundIn, &global);
}

// A value refers to its object by a handle and doesn't keep it alive, so whoever reads one must be
// ready for null.
TEST_F(VGValueTest, ObjectValuesAreWeak)
{
  ZUVGAObject* object = new ZUVGAObject(nullptr);
  const ZUVGValue value = ZUVGValue::Object(object);
  EXPECT_EQ(value.GetObject(), object);
  delete object;
  EXPECT_EQ(value.GetObject(), nullptr) << "a deleted object's handle names nothing";
  // The allocator may well return the address just freed. A value that remembered only an address
  // could then name this new object.
  ZUVGAObject* next = new ZUVGAObject(nullptr);
  EXPECT_EQ(value.GetObject(), nullptr) << "handles are not reused";
  delete next;
}

// This name is taken by the instance itself, which converts the text "2.5" to a number. An
// environment is created only when some other variable needs one, and its parent is that of the
// sprite class, so lookups continue there.
TEST_F(VGValueTest, StereoDepthSetsTheInstanceAndBindsNothing)
{
  ZOVGSprite* sprite = MakeSprite(1, 0.1f);
  ZUVGSpriteInstanceData* instance = Instance(sprite);
  instance->SetVariable(ZUID(u"mStereoDepth"), Str(u"2.5"));
  EXPECT_FLOAT_EQ(instance->mStereoDepth, 2.5f);
  EXPECT_EQ(instance->mEnvironment, nullptr);
  instance->SetVariable(ZUID(u"other"), ZUVGValue::Integer(1));
  ASSERT_NE(instance->mEnvironment, nullptr);
  EXPECT_EQ(instance->mEnvironment->mParent, gVGSpriteClass->mEnvironment);
}

// A pop of damaged or mistyped data must fail the running script with a single logged error and
// must not read below the bottom of the stack.
TEST_F(VGValueTest, BadPopsFailTheScriptWithoutReadingOutsideTheStack)
{
  const struct
  {
    const char* what;
    // Written bottom first, so the last byte is the tag. In the second row tag 0 announces a
    // string of 9 units, 18 bytes, where only two remain. In the third, a float's four bytes are
    // wanted and two are there.
    std::vector<uint8> stack;
    int kind;  // 0 general, 1 name, 2 integer, 3 object
    const ZChar* error;
  } cases[] = {
      {"empty", {}, 0, u"stack underflow"},
      {"string count past the bottom", {'a', 0, 9, 0, 0}, 0, u"stack underflow"},
      {"float with two bytes", {1, 2, 1}, 0, u"stack underflow"},
      {"name of an integer", {5, 0, 0, 0, 5}, 1, u"type == EVGDT_Integer"},
      {"integer of a string", {0, 0, 0}, 2, u"type == EVGDT_Integer"},
      {"object of a float", {0, 0, 0, 0, 1}, 3, u"0"},
  };
  for (const auto& c : cases)
  {
    // Bytes that a failed pop left behind would lie under this case's own and could satisfy a read
    // that is meant to run out.
    gVGInterpreter->mStack.Clear();
    for (uint8 b : c.stack)
      gVGInterpreter->mStack.Append(b);
    delete mLog;
    mLog = new ZTestLogCapture;
    // Each case as its own host entry, so the failure ends there.
    gVGInterpreter->RunActions(Script(""), nullptr);
    // These three only receive results. Each typed pop is expected to return false, so their
    // values are never read.
    ZUID name;
    int32 integer;
    ZUVGAObject* object;
    if (c.kind == 0)
      gVGInterpreter->Pop();
    else if (c.kind == 1)
      EXPECT_FALSE(gVGInterpreter->PopName(&name, true)) << c.what;
    else if (c.kind == 2)
      EXPECT_FALSE(gVGInterpreter->PopInteger(&integer)) << c.what;
    else
      EXPECT_FALSE(gVGInterpreter->PopObject(&object)) << c.what;
    // The plain pop has no success result to test, so the interpreter's failure flag is what all
    // four kinds have in common.
    EXPECT_TRUE(gVGInterpreter->HasFailed()) << c.what;
    const std::vector<std::u16string> errors = Errors();
    if (c.kind == 1)
      EXPECT_EQ(errors, std::vector<std::u16string>{u"type == EVGDT_String"}) << c.what;
    else
      EXPECT_EQ(errors, std::vector<std::u16string>{c.error}) << c.what;
  }
}
}  // namespace
