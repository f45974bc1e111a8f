// The stored script format: operands little-endian and unaligned, string operands counted with
// their terminator, jumps relative to the byte after their operand, and unknown opcodes one byte
// long. The bytes come from the assembler and are checked against the format by hand.
#include "tests/engine/ui/VGFixture.h"

#include "foundation/object/ObjectIterators.h"
#include "tests/common/StreamTestSupport.h"

namespace
{
using VGScriptFormatTest = ZTVGTest;

// Copies the script's bytes into a vector, so that whole streams can be compared at once and are
// printed when they differ.
std::vector<uint8> Bytes(const ZCVGActionsConstantsFunctions& inScript)
{
  return std::vector<uint8>(inScript.mActions.GetBasePtr(), inScript.mActions.GetBasePtr() + inScript.mActions.GetLength());
}

// The expected bytes are written out by hand, so a mistake shared by the assembler and the
// interpreter would still show here.
TEST_F(VGScriptFormatTest, InstructionsEncodeAsTheFormatSays)
{
  const struct
  {
    const char* text;
    // The opcode comes first. A string has a two-byte count of units, then two bytes for each
    // unit: "ab" counts 3 with its terminator, but the empty string is a bare 0. A push has an
    // item count, then a tag before each operand. A jump to itself is -3, stored as FD FF, because
    // its offset counts from the end of the three-byte instruction. The branch over one nop is 1.
    std::vector<uint8> bytes;
  } cases[] = {
      {"gotoLabel \"\"", {4, 0, 0}},
      {"gotoLabel \"ab\"", {4, 3, 0, 'a', 0, 'b', 0, 0, 0}},
      {"gotoFrame 258", {3, 2, 1}},
      {"constantBase 0x01020304", {9, 4, 3, 2, 1}},
      {"push", {5, 0}},
      {"push int -2, float 1, register 7, const 255, const16 256, null, undefined",
       {5, 7, 5, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0x80, 0x3F, 2, 7, 6, 255, 7, 0, 1, 9, 10}},
      {"push raw8 0x0807060504030201", {5, 1, 4, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"defineFunction 1 -1", {16, 1, 0, 0xFF, 0xFF}},
      {"storeRegister 200", {17, 200}},
      {"here:\njump here", {22, 0xFD, 0xFF}},
      {"if there\nnop\nthere:", {21, 1, 0, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Bytes(*Script(c.text)), c.bytes) << c.text;
}

TEST_F(VGScriptFormatTest, StreamsRunToTheirEnd)
{
  const struct
  {
    const char* what;
    std::string text;
    std::vector<std::u16string> traces;
    // An integer takes four bytes and its tag one, so a single one left behind makes 5.
    int32 stackBytes;  // left behind
  } cases[] = {
      {"an empty record runs nothing", "", {}, 0},
      {"opcodes 30 to 255 are one byte", "byte 30\nbyte 99\nbyte 255\npush string \"x\"\ntrace", {u"x"}, 0},
      {"a push of no items is two bytes", "push\npush int 1", {}, 5},
      {"a string of count 0 is two bytes", "byte 5\nbyte 1\nbyte 0\nbyte 0\nbyte 0\npush int 1\nadd\ntrace",
       {u"1.000000"}, 0},
      {"text ends at its first zero unit",
       "byte 5\nbyte 1\nbyte 0\nbyte 3\nbyte 0\nbyte 65\nbyte 0\nbyte 0\nbyte 0\nbyte 66\nbyte 0\ntrace", {u"A"}, 0},
      {"a loop ends only at the end of the stream",
       "push string \"n\", int 3\nsetVariable\ntop:\npush string \"n\", string \"n\"\ngetVariable\npush int -1\nadd\n"
       "setVariable\npush string \"n\"\ngetVariable\ndup\ntrace\nif top",
       {u"2.000000", u"1.000000", u"0.000000"}, 0},
  };
  // The loop case counts n down from 3 and traces after each subtraction: 2, 1 and then 0, at
  // which the branch isn't taken and the stream runs out. Adding an integer to an integer gives a
  // float, hence the decimals in the traces.
  for (const auto& c : cases)
  {
    delete mLog;
    mLog = new ZTestLogCapture;
    // The push case leaves its value on the stack, and without clearing it the next case would
    // count those bytes as its own.
    gVGInterpreter->mStack.Clear();
    Run(c.text);
    EXPECT_EQ(Traces(), c.traces) << c.what;
    EXPECT_EQ(gVGInterpreter->mStack.GetLength(), c.stackBytes) << c.what;
    EXPECT_TRUE(Errors().empty()) << c.what;
  }
}

// defineFunction takes two indices into the script's functions: the first selects the body, the
// second the record that supplies the name. If the second has no name, nothing is bound and the
// function is pushed instead. The call pushes the argument count first and the name last, so that
// the name is on top.
TEST_F(VGScriptFormatTest, DefineFunctionNamesByTheSecondRecord)
{
  // Function 0 is anonymous; function 1 is named g and traces "g".
  Run(R"(
function - 0
  push string "anonymous"
  trace
end
function g 0
  push string "g"
  trace
end
defineFunction 0 1
push int 0, string "g"
callFunction
pop
defineFunction 1 0
)");
  // "defineFunction 0 1" binds function 0 under g's name; "defineFunction 1 0" pushes function 1.
  EXPECT_EQ(Traces(), std::vector<std::u16string>{u"anonymous"});
  EXPECT_TRUE(Errors().empty());
  // Popping is only meaningful if the value left on top is a function, so any other type stops the
  // test.
  ASSERT_EQ(gVGInterpreter->PeekType(), EVGDT_Function);
  const ZUVGValue pushed = gVGInterpreter->Pop();
  // The value points at the record inside the script rather than at a copy, so the script has to
  // outlive it.
  EXPECT_EQ(pushed.GetFunction(), &mScripts.back()->mFunctions[1]);
}

// Three of the messages begin with the line, counted from 1. A missing end belongs to no single
// line and is reported without one.
TEST_F(VGScriptFormatTest, TheAssemblerNamesTheLineOfAMistake)
{
  const struct
  {
    const char* text;
    const char* error;
  } cases[] = {
      {"jump nowhere", "line 1: no label nowhere"},
      {"nop\nfrobnicate", "line 2: unknown instruction frobnicate"},
      {"function f 0\nnop", "function without end"},
      {"push string \"open", "line 1: unclosed string"},
  };
  for (const auto& c : cases)
  {
    ZCVGActionsConstantsFunctions script{};
    std::string error;
    // The assembler returns false and puts its message in the string passed in, which is new for
    // each case.
    EXPECT_FALSE(ZFVGAssemble(c.text, script, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}
}  // namespace

namespace
{
using VGStoredScriptTest = ZTVGTest;

// Scripts come from containers: a frame script's nested functions go out and come back whole.
TEST_F(VGStoredScriptTest, NestedFunctionsSurviveAContainer)
{
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"VGBox", 1), nullptr, nullptr, nullptr, 0));
  box->SetIsRoot(true);
  // Created inside the box, so that it belongs to the container that is written and read back.
  ZOVGSprite* sprite =
      static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(u"Clip", 1), box, nullptr, nullptr, 0));
  sprite->mFrameCount = 2;
  sprite->mSecondsPerFrame = 0.1f;
  // Goes on frame 1, the second one, so playback must advance before it runs. Function indices are
  // local to the enclosing body: "defineFunction 0 0" within outer binds inner, while the same
  // text at the end binds outer.
  SetFrameScript(sprite, 1, R"(
const "outer"
function outer 1 param x 1
  function inner 0
    push string "inner"
    trace
  end
  defineFunction 0 0
  push int 0, string "inner"
  callFunction
  pop
  push register 0
  trace
end
function - 0
end
defineFunction 0 0
push const 0, int 1, string "outer"
callFunction
pop
)",
                 u"second");
  ZTStreamFiles files;
  const ZTBytes bytes = files.Write(box, {sprite});
  // Read under another name, so the original and the copy exist side by side.
  ZOContainer* read = files.Read(bytes, ZUID(u"VGBoxCopy", 1));
  ASSERT_NE(read, nullptr);
  read->SetIsRoot(true);
  ZOVGSprite* copy = nullptr;
  // Visits sprites from the whole program, the original among them, so membership in the container
  // just read picks out the copy.
  for (ZUObjectIterator<ZOVGSprite> it(ZOVGSprite::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    if (it.GetCurrent()->IsInContainerTree(read))
      copy = it.GetCurrent();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->mFrameMetaData.GetLength(), 2);
  EXPECT_EQ(copy->FindFrameIndexByLabel(ZUID(u"second")), 1);
  const ZCVGActionsConstantsFunctions& script = copy->mFrameMetaData[1].mACF;
  // Only outer and the anonymous function count here. The nested one is stored in outer's own list
  // and is checked there.
  ASSERT_EQ(script.mFunctions.GetLength(), 2);
  EXPECT_EQ(script.mFunctions[0].mID, ZUID(u"outer"));
  EXPECT_EQ(script.mFunctions[0].mRegisterParams.GetLength(), 1);
  ASSERT_EQ(script.mFunctions[0].mACF.mFunctions.GetLength(), 1);
  EXPECT_EQ(script.mFunctions[0].mACF.mFunctions[0].mID, ZUID(u"inner"));
  // A function without a name must come back with the empty name, not with one borrowed from its
  // neighbour.
  EXPECT_EQ(script.mFunctions[1].mID, ZUID());
  // Compares only the length of the code. Whether its contents survived is shown by running it
  // below.
  EXPECT_TRUE(script.mActions.GetLength() == sprite->mFrameMetaData[1].mACF.mActions.GetLength());

  ZUVGSpriteInstanceData* instance = Instance(copy);
  instance->Tick(0.0f);
  // One frame lasts 0.1 seconds, so this tick moves from frame 0 to frame 1 and runs its script.
  // Outer calls inner before it traces its argument, which explains the order of the two traces.
  instance->Tick(0.1f);
  EXPECT_EQ(Traces(), (std::vector<std::u16string>{u"inner", u"outer"}));
  EXPECT_TRUE(Errors().empty());
  box->SetIsRoot(false);
  box->SetIsGarbage(true);
}
}  // namespace
