// The interpreter: instruction semantics, calls with their parameters and preloads, what host
// entries leave on the stack, and malformed scripts ending with one error line and the stack
// and frames back where the host entered.
#include "tests/engine/ui/VGFixture.h"

namespace
{
using VGInterpreterTest = ZTVGTest;

// Sum stores a + b in "total", which is declared outside the function so that tests can read it
// after the call. Parameter a is given register 1, which the body reads as slot 0. Parameter b has
// 0, meaning no register, so it is read by name.
const char* const kSum = R"(
push string "total"
declare
function Sum 2 param a 1 param b 0
  push string "total", register 0, string "b"
  getVariable
  add
  setVariable
end
defineFunction 0 0
)";

// Scripts work on a stack, so results come off in reverse order. In the null case the comparison
// of null with null is made first but traced last, giving FALSE and then TRUE.
TEST_F(VGInterpreterTest, InstructionsComputeWhatTheyShould)
{
  const struct
  {
    const char* what;
    std::string script;
    // Results of add print as floats with six decimals, while an untouched integer prints plainly,
    // as in "9". Comparisons go through toString first, because tracing a boolean directly gives
    // an empty string.
    std::vector<std::u16string> traces;
  } cases[] = {
      {"add reads strings by their leading number", "push string \"2abc\", string \"3\"\nadd\ntrace", {u"5.000000"}},
      {"add2 is add", "push int 2, float 0.5\nadd2\ntrace", {u"2.500000"}},
      {"a string on top equals the integer's text", "push int 5, string \"5\"\nequals\ntoString\ntrace", {u"TRUE"}},
      {"an integer on top converts the string", "push string \"5.9\", int 5\nequals\ntoString\ntrace", {u"TRUE"}},
      {"a float on top compares numbers", "push int 2, float 2\nequals\ntoString\ntrace", {u"TRUE"}},
      {"null equals only null", "push null, null\nequals\ntoString\npush undefined, null\nequals\ntoString\ntrace\ntrace",
       {u"FALSE", u"TRUE"}},
      {"undefined equals nothing", "push undefined, undefined\nequals\ntoString\ntrace", {u"FALSE"}},
      {"a boolean on top answers with itself", "push int 7, int 2, int 2\nequals\nequals\ntoString\ntrace", {u"TRUE"}},
      {"less compares the one below with the top", "push string \"3x\", int 4\nless\ntoString\ntrace", {u"TRUE"}},
      {"less2 is less", "push int 4, int 3\nless2\ntoString\ntrace", {u"FALSE"}},
      {"greater", "push int 4, string \"\"\ngreater\ntoString\ntrace", {u"TRUE"}},
      {"not of a string is true", "push string \"1\"\nnot\ntoString\ntrace", {u"TRUE"}},
      {"dup", "push int 4\ndup\nadd\ntrace", {u"8.000000"}},
      {"toString of undefined", "push undefined\ntoString\ntrace", {u"Undefined"}},
      {"trace of null", "push null\ntrace", {u"NULL"}},
      {"trace of a boolean is empty", "push int 1\nnot\ntrace", {u""}},
      {"a loop counts with if and jump",
       "push string \"i\", int 0\nsetVariable\ntop:\npush string \"i\"\ngetVariable\npush int 3\nless\nnot\nif done\n"
       "push string \"i\", string \"i\"\ngetVariable\npush int 1\nadd\nsetVariable\npush string \"i\"\ngetVariable\n"
       "trace\njump top\ndone:",
       {u"1.000000", u"2.000000", u"3.000000"}},
      {"opcode 40 is one byte", "byte 40\npush string \"after\"\ntrace", {u"after"}},
      {"a push of no items reads only its count", "push\npush string \"x\"\ntrace", {u"x"}},
      {"a string of count 1 is empty", "byte 5\nbyte 1\nbyte 0\nbyte 1\nbyte 0\nbyte 0\nbyte 0\ntoString\ntrace",
       {u""}},
      {"a jump of 0 goes on", "jump 0\npush string \"on\"\ntrace", {u"on"}},
      {"the constant base shifts the pool", "const \"a\"\nconst \"b\"\nconstantBase 1\npush const 0\ntrace", {u"b"}},
      {"a 16-bit constant index", "const \"a\"\npush const16 0\ntrace", {u"a"}},
      {"set and get variable", "push string \"v\", int 9\nsetVariable2\npush string \"v\"\ngetVariable\ntrace",
       {u"9"}},
      {"a declared variable is undefined", "push string \"v\"\ndeclare\npush string \"v\"\ngetVariable\ntoString\ntrace",
       {u"Undefined"}},
      {"this, -root and -parent without an instance are undefined",
       "push string \"this\"\ngetVariable\ntoString\ntrace\npush string \"-root\"\ngetVariable\ntoString\ntrace\n"
       "push string \"-parent\"\ngetVariable\ntoString\ntrace",
       {u"Undefined", u"Undefined", u"Undefined"}},
      {"calling an unbound name discards its arguments",
       "push int 1, int 2, int 2, string \"nobody\"\ncallFunction\ntoString\ntrace\npush string \"x\", int 0\n"
       "setVariable\npush int 4, int 1, string \"x\"\ncallFunction\ntrace",
       {u"Undefined", u""}},
      {"a method of null discards its arguments",
       "push int 1, int 1, null, string \"m\"\ncallMethod\ntoString\ntrace", {u"Undefined"}},
      {"a constant after a call uses the base from before it",
       "const \"a\"\nconst \"b\"\nfunction f 0\n  constantBase 0\nend\ndefineFunction 0 0\nconstantBase 1\n"
       "push int 0, string \"f\"\ncallFunction\npop\npush const 0\ntrace",
       {u"b"}},
  };
  for (const auto& c : cases)
  {
    delete mLog;
    mLog = new ZTestLogCapture;
    // Only the log and the stack are reset. The interpreter and its global environment are the
    // same for all cases, so a new case should set the names it reads or use names of its own.
    gVGInterpreter->mStack.Clear();
    Run(c.script);
    EXPECT_EQ(Traces(), c.traces) << c.what;
    EXPECT_TRUE(Errors().empty()) << c.what;
  }
}

// The argument nearest the count is the first one. For 3, 2 and the count 2, a is 2 and b is 3.
// With 9, 8, 3, 2 and the count 4, the same two are taken and 9 and 8 are dropped, so the sum is
// still 5.
TEST_F(VGInterpreterTest, ParametersTakeArgumentsInOrderAndExtraOnesAreDropped)
{
  const struct
  {
    const char* what;
    std::string call;
    std::vector<std::u16string> traces;
  } cases[] = {
      {"two arguments", "push int 3, int 2, int 2, string \"Sum\"", {u"5.000000"}},
      {"one argument: b is undefined", "push int 2, int 1, string \"Sum\"", {u"2.000000"}},
      {"four arguments: the extra two go", "push int 9, int 8, int 3, int 2, int 4, string \"Sum\"",
       {u"5.000000"}},
  };
  for (const auto& c : cases)
  {
    delete mLog;
    mLog = new ZTestLogCapture;
    gVGInterpreter->mStack.Clear();
    // Running kSum again declares "total" anew for each case. With one argument b is undefined and
    // adds nothing, so the sum is 2.
    Run(std::string(kSum) + c.call + "\ncallFunction\npop\npush string \"total\"\ngetVariable\ntrace");
    EXPECT_EQ(Traces(), c.traces) << c.what;
    EXPECT_TRUE(StackBytes().empty()) << c.what << ": nothing but the result stays, and it was popped";
  }
}

TEST_F(VGInterpreterTest, PreloadsFollowParametersInTheirOwnOrder)
{
  // Three levels are needed to tell parent from grandparent. Seen from the leaf the parent is
  // middle and the grandparent is the root, so comparing slots 1 and 2 would give FALSE if the
  // direct parent were loaded.
  ZOVGSprite* inner = MakeSprite(1, 0.1f);
  ZOVGSprite* middle = MakeSprite(1, 0.1f);
  ZOVGSprite* outer = MakeSprite(1, 0.1f);
  AddLayer(middle, {inner}, u"inner");
  AddLayer(outer, {middle}, u"middle");
  ZUVGSpriteInstanceData* root = Instance(outer);
  ZUVGCharacterInstanceData* mid = root->FindChild(ZUID(u"middle"));
  ASSERT_NE(mid, nullptr);
  ZUVGCharacterInstanceData* leaf = mid->FindChild(ZUID(u"inner"));
  ASSERT_NE(leaf, nullptr);
  // f(p) with p in register 1 (slot 0), preloading this, root and the grandparent: this
  // overwrites p in slot 0; root goes to slot 1, the grandparent to slot 2.
  Run(R"(
function f 3 param p 1 preload this preload root preload parent
  push register 0
  toString
  trace
  push register 1, register 2
  equals
  toString
  trace
  push register 0, register 1
  equals
  toString
  trace
end
defineFunction 0 0
)",
      leaf);
  // The function preloads this, so the instance must be set before the call. Without one, such a
  // preload ends in the error "inThis", as the table of malformed scripts shows.
  gVGInterpreter->SetThisInstance(leaf);
  gVGInterpreter->Push(ZUVGValue::Integer(42));
  // A host pushes only the arguments and passes their count here, whereas a script pushes the
  // count and the name as well.
  gVGInterpreter->CallFunctionByName(ZUID(u"f"), 1, leaf);
  // Slot 0 holds this, not the argument 42; the grandparent (slot 2) is the root (slot 1); this
  // (the leaf) is not the root.
  EXPECT_EQ(Traces(), (std::vector<std::u16string>{u"", u"TRUE", u"FALSE"}));
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(StackBytes().empty());
}

TEST_F(VGInterpreterTest, HostCallsLeaveNothingBehind)
{
  Run(std::string(kSum));
  for (int i = 0; i < 3; ++i)
  {
    // The value pushed last is the first argument, so a is 1 and b is i.
    gVGInterpreter->Push(ZUVGValue::Integer(i));
    gVGInterpreter->Push(ZUVGValue::Integer(1));
    gVGInterpreter->CallFunctionByName(ZUID(u"Sum"), 2, nullptr);
    // A call to a name that is not bound must leave the stack as it was too, and it must not
    // disturb the calls that follow in the loop.
    gVGInterpreter->CallFunctionByName(ZUID(u"unbound"), 0, nullptr);
  }
  EXPECT_TRUE(StackBytes().empty());
  // The function overwrites "total" each time, giving 1, 2 and then 3. It does not add up over the
  // calls.
  EXPECT_FLOAT_EQ(gVGInterpreter->GetGlobalEnvironment()->LookUp(ZUID(u"total")).ToNumber(), 3.0f);
}

// All cases share one instance at the root of its tree. Scripts can therefore reach this and its
// methods, while a request for a parent above it must fail.
TEST_F(VGInterpreterTest, MalformedScriptsEndWithOneErrorAndTheEntryState)
{
  ZOVGSprite* sprite = MakeSprite(2, 0.1f);
  ZUVGSpriteInstanceData* instance = Instance(sprite);
  const struct
  {
    const char* what;
    std::string script;
    // The one line expected in the error log. Some are messages, others are the text of the
    // condition that did not hold, such as "argCount == 1" or plain "false", so rewording a check
    // in the interpreter also changes this table.
    const ZChar* error;
  } cases[] = {
      {"push item 3", "push item 3", u"false"},
      {"discard of a function", "function - 0\nend\ndefineFunction 0 0\npop", u"false"},
      {"operand past the stream", "byte 3\nbyte 1", u"operand past the end of the actions"},
      {"string past the stream", "byte 4\nbyte 5\nbyte 0\nbyte 65", u"operand past the end of the actions"},
      {"constant past the pool", "const \"a\"\nconstantBase 1\npush const 0", u"constant index plus base past the pool"},
      {"constant base near the top", "const \"a\"\nconstantBase 4294967295\npush const 1",
       u"constant index plus base past the pool"},
      {"function index", "defineFunction 0 0", u"function index past mFunctions"},
      {"register in the base frame", "push register 0", u"register slot past the frame"},
      {"store past the frame", "function f 1\n  push int 1\n  storeRegister 1\nend\ndefineFunction 0 0\n"
                               "push int 0, string \"f\"\ncallFunction",
       u"register slot past the frame"},
      {"jump before the start", "jump -10", u"jump outside the actions"},
      {"jump past the end", "jump 100", u"jump outside the actions"},
      {"underflow (the caller's value is out of reach)", "pop", u"stack underflow"},
      {"add of one value", "push int 1\nadd\nadd", u"stack underflow"},
      {"endless loop", "top:\njump top", u"more than 1000000 instructions"},
      {"endless recursion", "function f 0\n  push int 0, string \"f\"\n  callFunction\nend\ndefineFunction 0 0\n"
                            "push int 0, string \"f\"\ncallFunction",
       u"call depth above 256"},
      {"preload arguments", "function f 0 preload arguments\nend\ndefineFunction 0 0\npush int 0, string \"f\"\n"
                            "callFunction",
       u"0"},
      {"preload this without this", "function f 1 preload this\nend\ndefineFunction 0 0\npush int 0, string \"f\"\n"
                                    "callFunction",
       u"inThis"},
      {"preload parent at the root", "function f 1 preload parent\nend\ndefineFunction 0 0\npush int 0, string \"this\"\n"
                                     "getVariable\npush string \"f\"\ncallMethod",
       u"parentUpOne"},
      {"a member that is no function", "push string \"this\"\ngetVariable\npush string \"n\", int 1\nsetMember\n"
                                       "push int 0, string \"this\"\ngetVariable\npush string \"n\"\ncallMethod",
       u"0"},
      {"a name that is no string", "push int 1\ngetVariable", u"type == EVGDT_String"},
      {"gotoAndStop with two arguments",
       "push int 1, int 1, int 2, string \"this\"\ngetVariable\npush string \"gotoAndStop\"\ncallMethod",
       u"argCount == 1"},
      {"gotoAndPlay of a float",
       "push float 1, int 1, string \"this\"\ngetVariable\npush string \"gotoAndPlay\"\ncallMethod", u"false"},
      {"a growing stack",
       "top:\npush string \"0123456789012345678901234567890123456789\", string "
       "\"0123456789012345678901234567890123456789\"\njump top",
       u"stack above 1 MiB"},
  };
  // The growing-stack case must reach its own limit before the one on instructions. Each turn
  // pushes at least 80 bytes with two instructions, so 1 MiB is passed after some 26,000
  // instructions at most, far below 1000000.
  for (const auto& c : cases)
  {
    delete mLog;
    mLog = new ZTestLogCapture;
    gVGInterpreter->mStack.Clear();
    gVGInterpreter->Push(ZUVGValue::Integer(77));  // a caller's value below the entry
    Run(c.script, instance);
    // Checked before the second run, so it covers the malformed script alone. The comparison is
    // with a list of one, so a follow-up error would fail as well.
    EXPECT_EQ(Errors(), std::vector<std::u16string>{c.error}) << c.what;
    // An integer lies on the stack as four bytes, lowest first, with its type byte 5 on top. These
    // bytes are the caller's 77, so the script neither took it nor left anything above it.
    EXPECT_EQ(StackBytes(), (std::vector<uint8>{77, 0, 0, 0, 5})) << c.what;
    // The one frame left is the base frame. The recursion case shows this best, as it stops deep
    // inside nested calls and all of their frames have to go.
    EXPECT_EQ(gVGInterpreter->mStackFrames.GetLength(), 1) << c.what;
    // The next entry runs normally.
    Run("push string \"fine\"\ntrace", instance);
    // The log still belongs to the same case, so "fine" alone also shows that the malformed script
    // traced nothing.
    EXPECT_EQ(Traces(), std::vector<std::u16string>{u"fine"}) << c.what;
  }
}

TEST_F(VGInterpreterTest, AFailedHostCallLeavesTheStackAsItFoundIt)
{
  // The function pushes two values and pops three times. The third pop must fail at the function's
  // own floor and not take the 5 that the host pushes before the call.
  Run("function f 0\n  push int 1, int 2\n  pop\n  pop\n  pop\nend\ndefineFunction 0 0");
  gVGInterpreter->Push(ZUVGValue::Integer(5));
  gVGInterpreter->CallFunctionByName(ZUID(u"f"), 0, nullptr);
  EXPECT_EQ(Errors(), std::vector<std::u16string>{u"stack underflow"});
  // The first 5 is the host's value and the last is the type byte of an integer. The failed call
  // leaves no result and none of its own values.
  EXPECT_EQ(StackBytes(), (std::vector<uint8>{5, 0, 0, 0, 5}));
}

// A host function that runs another script, as button events do.
ZCVGActionsConstantsFunctions* gOtherScript = nullptr;
// The callback's parameters have no room for a script, so it is taken from gOtherScript, which
// must be set before any script calls this function.
void RunOther(ZUVGInterpreter* inInterpreter, ZUVGAObject*)
{
  inInterpreter->RunActions(gOtherScript, nullptr);
}

// A run started by the host resets the base frame's script. Called from the base script, it
// replaces what was running, so the rest of that script is not executed.
TEST_F(VGInterpreterTest, ANestedRunEndsTheInterruptedBaseScript)
{
  gOtherScript = Script("push string \"other\"\ntrace");
  // Binding the function in the global environment lets scripts call it by name like one of their
  // own.
  gVGInterpreter->GetGlobalEnvironment()->Define(ZUID(u"runOther"), ZUVGValue::Native(RunOther));
  Run("push int 0, string \"runOther\"\ncallFunction\npush string \"never\"\ntrace");
  EXPECT_EQ(Traces(), std::vector<std::u16string>{u"other"});
  EXPECT_TRUE(Errors().empty());

  // From inside a function the nested run is refused; the function goes on.
  delete mLog;
  mLog = new ZTestLogCapture;
  Run("function f 0\n  push int 0, string \"runOther\"\n  callFunction\n  pop\n  push string \"goes on\"\n  trace\n"
      "end\ndefineFunction 0 0\npush int 0, string \"f\"\ncallFunction");
  // Inside f there is a second frame above the base, so the check for exactly one frame fails.
  // "other" is not traced, and f carries on after its call.
  EXPECT_EQ(Errors(), std::vector<std::u16string>{u"mStackFrames.GetLength() == 1"});
  EXPECT_EQ(Traces(), std::vector<std::u16string>{u"goes on"});
  // Clears the file-level pointer so that it does not outlast the script made for this test.
  gOtherScript = nullptr;
}

// Names and strings are decoded in a short buffer up to 127 units and on the heap beyond it
// (names keep their first 63 characters, so the unbound one differs in its first).
TEST_F(VGInterpreterTest, NamesAndStringsOfAnyLengthKeepEveryUnit)
{
  // The lengths 127 and 128 lie on either side of the switch from buffer to heap. 1 is the
  // shortest name, and 300 is well beyond the switch.
  for (const size_t length : {size_t(1), size_t(127), size_t(128), size_t(300)})
  {
    delete mLog;
    mLog = new ZTestLogCapture;
    // The different last letter makes a lost final unit visible in the traced text. Names are cut
    // to 63 characters, so the three long ones come out the same, which does no harm because each
    // round sets the variable before reading it.
    const std::string name = std::string(length - 1, 'n') + "z";
    const std::string text = std::string(length - 1, 't') + "z";
    // The second lookup changes the first letter to x. For length 1, substr(1) starts exactly at
    // the end, which is allowed and gives an empty string, so the name is just "x".
    Run("push string \"" + name + "\", string \"" + text + "\"\nsetVariable\npush string \"" + name +
        "\"\ngetVariable\ntrace\npush string \"x" + name.substr(1) + "\"\ngetVariable\ntoString\ntrace");
    EXPECT_EQ(Traces(), (std::vector<std::u16string>{std::u16string(text.begin(), text.end()), u"Undefined"}))
        << length;
    EXPECT_TRUE(Errors().empty()) << length;
    EXPECT_TRUE(StackBytes().empty()) << length;
  }
}

TEST_F(VGInterpreterTest, ReadsDoNotGrowTheNameTable)
{
  // Covers three ways of looking up a name: a variable, a member of null and a frame label. None
  // of the names exist, and a script must not add them by asking.
  Run("push string \"neverSeenNameForReading\"\ngetVariable\npop\npush null, string \"alsoNeverSeenMember\"\n"
      "getMember\npop\ngotoLabel \"neverSeenLabelName\"");
  // The second argument 0 has to look the name up without adding it, or the check itself would
  // create the entry. These names must not be used elsewhere in a way that adds them, since the
  // index would then no longer be -1.
  EXPECT_EQ(ZUID(u"neverSeenNameForReading", 0).mNameIndex, -1);
  EXPECT_EQ(ZUID(u"alsoNeverSeenMember", 0).mNameIndex, -1);
  EXPECT_EQ(ZUID(u"neverSeenLabelName", 0).mNameIndex, -1);
}
}  // namespace
