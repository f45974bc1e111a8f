/*
 * Gives each value-making script node its body: read input pins, compute, write output pins.
 * DoTheStrudel is the entry point, and the pins are reached by name through ZStrudelPins. The
 * three math nodes share the Arithmetic template, which picks the operands and operator from codes
 * stored on the node and reports success, so a bad code leads to no write. The four member readers
 * share FindMember, which finds the object and its member before the reader converts and writes
 * the value. The bodies keep no state of their own between runs: results go into the linked
 * variables.
 */
#include "engine/script/StrudelMathOperations.h"

#include "engine/script/StrudelPins.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/object/MemberVars.h"
#include "foundation/platform/PlatformFunctions.h"

// Each definition takes the same _MEMBERS list the header uses to declare the fields, so a field
// added to a list reaches both places. The constructors are written by hand, so a new field also
// needs its own initial value there.
ZREFL_DEFINE_CLASS(ZOSOSetInt, ZOSOSETINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOAddInt, ZOSOADDINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOMultInt, ZOSOMULTINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetObject, ZOSOSETOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetString, ZOSOSETSTRING_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOObjectVarNullify, ZOSOOBJECTVARNULLIFY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSORandomInt, ZOSORANDOMINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSORandomFloat, ZOSORANDOMFLOAT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIntMath, ZOSOINTMATH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFloatMath, ZOSOFLOATMATH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOVectorMath, ZOSOVECTORMATH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetObjectMember, ZOSOGETOBJECTMEMBER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetObjectMemberInt, ZOSOGETOBJECTMEMBERINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetObjectMemberFloat, ZOSOGETOBJECTMEMBERFLOAT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetObjectMemberVector3, ZOSOGETOBJECTMEMBERVECTOR3_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetObjectMemberString, ZOSOGETOBJECTMEMBERSTRING_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetObjectUsingIndex, ZOSOGETOBJECTUSINGINDEX_MEMBERS)

namespace
{
// Two's-complement wrap-around: the sum or product in 64 bits, cut to the low 32.
int32 WrapAdd(int32 inA, int32 inB)
{
  // Signed overflow is undefined in C++, while unsigned arithmetic is defined modulo 2^32, hence
  // the casts. 2147483647 + 1 gives -2147483648.
  return static_cast<int32>(static_cast<uint32>(inA) + static_cast<uint32>(inB));
}
int32 WrapMultiply(int32 inA, int32 inB)
{
  // 65536 * 65536 is exactly 2^32, so the low 32 bits, and the result, are 0.
  return static_cast<int32>(static_cast<uint32>(inA) * static_cast<uint32>(inB));
}
int32 WrapSubtract(int32 inA, int32 inB)
{
  // -2147483648 - 1 wraps round to 2147483647.
  return static_cast<int32>(static_cast<uint32>(inA) - static_cast<uint32>(inB));
}

// A bad code in the script's data: the box names the node, then the program stops.
void StopOnBadCode(const ZChar* inClassName, ZOStrudelOperation* inOperation, const ZChar* inWhat)
{
  const ZUString text = ZUString::Format(u"%ls %ls is using %ls", inClassName,
                                         inOperation->GetFullPath().GetCString(), inWhat);
  ZFShowMessageBox(text.GetCString(), nullptr, 0);
  // The finished text goes in as an argument, not as the format, so a percent sign in the node's
  // path is not read as a format code.
  ZFFatalError(u"%ls", text.GetCString());
}

// Operand 1 op operand 2 for one of the three arithmetic operations; false (after the stop)
// for a bad code.
template <class T, class Add, class Multiply, class Subtract>
bool Arithmetic(ZOStrudelOperation* inOperation, const ZChar* inClassName, int32 inOperand1, int32 inOperator,
                int32 inOperand2, const T& inConstant, const T& inVar1, const T& inVar2, T& outResult, Add inAdd,
                Multiply inMultiply, Subtract inSubtract)
{
  // The position in this array is the operand code, so reordering it would change what the stored
  // codes select. Pointers avoid copying a T such as a vector.
  const T* operands[3] = {&inConstant, &inVar1, &inVar2};
  // The code is used as an array index below, so both operands must be checked before either is
  // looked up.
  if (inOperand1 < 0 || inOperand1 > 2)
  {
    StopOnBadCode(inClassName, inOperation, u"an unimplemented operand type for mOperand1.");
    // outResult stays untouched here, and the false return keeps the caller from writing its
    // starting value to the Result pin.
    return false;
  }
  if (inOperand2 < 0 || inOperand2 > 2)
  {
    StopOnBadCode(inClassName, inOperation, u"an unimplemented operand type for mOperand2.");
    return false;
  }
  const T& a = *operands[inOperand1];
  const T& b = *operands[inOperand2];
  // Order matters for subtraction only. With inOperand1 1, inOperator 2 and inOperand2 0, an
  // InputVar1 of 7 and a constant of 3 give 7 - 3 = 4.
  switch (inOperator)
  {
    case 0:
      outResult = inAdd(a, b);
      return true;
    case 1:
      outResult = inMultiply(a, b);
      return true;
    case 2:
      outResult = inSubtract(a, b);
      return true;
    default:
      StopOnBadCode(inClassName, inOperation, u"an unimplemented operator.");
      return false;
  }
}
}  // namespace

void ZOSOSetInt::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZStrudelPins::WriteInt(this, ioEnvironment, u"Dest", ZStrudelPins::ReadInt(this, ioEnvironment, u"Src"));
}

void ZOSOAddInt::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Both inputs are read before the write, so Output may be linked to the same variable as Src,
  // which turns the node into a running total.
  const int32 src = ZStrudelPins::ReadInt(this, ioEnvironment, u"Src");
  ZStrudelPins::WriteInt(this, ioEnvironment, u"Output", WrapAdd(src, ZStrudelPins::ReadInt(this, ioEnvironment, u"IntToAdd")));
}

void ZOSOMultInt::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  const int32 src = ZStrudelPins::ReadInt(this, ioEnvironment, u"Src");
  ZStrudelPins::WriteInt(this, ioEnvironment, u"Output", WrapMultiply(src, ZStrudelPins::ReadInt(this, ioEnvironment, u"IntToMultBy")));
}

void ZOSOSetObject::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZStrudelPins::WriteObject(this, ioEnvironment, u"Dest", ZStrudelPins::ReadObject(this, ioEnvironment, u"Src"));
}

void ZOSOSetString::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZStrudelPins::WriteString(this, ioEnvironment, u"Dest", ZStrudelPins::ReadString(this, ioEnvironment, u"Src"));
}

void ZOSOObjectVarNullify::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"Nullify Object Var");
}

void ZOSOObjectVarNullify::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZStrudelPins::WriteInt(this, ioEnvironment, u"Object", 0);
}

void ZOSORandomInt::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  const int32 low = ZStrudelPins::ReadInt(this, ioEnvironment, u"Min");
  const int32 high = ZStrudelPins::ReadInt(this, ioEnvironment, u"Max");
  // The span in 64 bits: Max - Min of two far-apart ints does not fit in 32.
  const int64_t span = static_cast<int64_t>(high) - static_cast<int64_t>(low);
  // The test for a positive span also guards the remainder against a division by zero when Min
  // equals Max. With Min 5, Max 8 and a draw of 10, the span is 3, 10 % 3 is 1 and the result is
  // 6.
  const int64_t drawn = span > 0 ? static_cast<int64_t>(ZFRand()) % span : 0;
  ZStrudelPins::WriteInt(this, ioEnvironment, u"Result", static_cast<int32>(low + drawn));
}

void ZOSORandomFloat::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  const float low = ZStrudelPins::ReadFloat(this, ioEnvironment, u"Min");
  const float high = ZStrudelPins::ReadFloat(this, ioEnvironment, u"Max");
  // The draw is scaled by 1/32768, so 16384 becomes 0.5, and Min 2 with Max 4 gives 3. There is no
  // remainder here, so a Max below Min needs no special case: the range simply runs downwards.
  const float value = low + (high - low) * (static_cast<float>(ZFRand()) * (1.0f / 32768.0f));
  ZStrudelPins::WriteString(this, ioEnvironment, u"Result", ZUString::Format(u"%f", value));
}

void ZOSOIntMath::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Both pins are read even when the codes select only the constant. Their values are then left
  // unused.
  const int32 var1 = ZStrudelPins::ReadInt(this, ioEnvironment, u"InputVar1");
  const int32 var2 = ZStrudelPins::ReadInt(this, ioEnvironment, u"InputVar2");
  int32 result = 0;
  if (Arithmetic<int32>(this, u"ZOSOIntMath", mOperand1, mOperator, mOperand2, mConstant, var1, var2, result,
                        WrapAdd, WrapMultiply, WrapSubtract))
    ZStrudelPins::WriteInt(this, ioEnvironment, u"Result", result);
}

void ZOSOFloatMath::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  const float var1 = ZStrudelPins::ReadFloat(this, ioEnvironment, u"InputVar1");
  const float var2 = ZStrudelPins::ReadFloat(this, ioEnvironment, u"InputVar2");
  float result = 0.0f;
  // The lambdas are plain float arithmetic, so overflow gives an infinity rather than wrapping as
  // the integer node does.
  if (Arithmetic<float>(
          this, u"ZOSOFloatMath", mOperand1, mOperator, mOperand2, mConstant, var1, var2, result,
          [](float a, float b) { return a + b; }, [](float a, float b) { return a * b; },
          [](float a, float b) { return a - b; }))
    ZStrudelPins::WriteFloat(this, ioEnvironment, u"Result", result);
}

void ZOSOVectorMath::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  const ZCVector3 var1 = ZStrudelPins::ReadVector3(this, ioEnvironment, u"InputVar1");
  const ZCVector3 var2 = ZStrudelPins::ReadVector3(this, ioEnvironment, u"InputVar2");
  ZCVector3 result(0.0f, 0.0f, 0.0f);
  // The product is taken component by component, neither dot nor cross: (1, 2, 3) times (2, 2, 2)
  // gives (2, 4, 6).
  if (Arithmetic<ZCVector3>(
          this, u"ZOSOVectorMath", mOperand1, mOperator, mOperand2, mConstant, var1, var2, result,
          [](const ZCVector3& a, const ZCVector3& b) { return ZCVector3(a.mX + b.mX, a.mY + b.mY, a.mZ + b.mZ); },
          [](const ZCVector3& a, const ZCVector3& b) { return ZCVector3(a.mX * b.mX, a.mY * b.mY, a.mZ * b.mZ); },
          [](const ZCVector3& a, const ZCVector3& b) { return ZCVector3(a.mX - b.mX, a.mY - b.mY, a.mZ - b.mZ); }))
    ZStrudelPins::WriteVector3(this, ioEnvironment, u"Result", result);
}

// ---- Member readers ----

bool ZOSOGetObjectMember::FindMember(ZCStrudelEnvironment* inEnvironment, ZOObject*& outObject,
                                     ZCMemberVar*& outMember)
{
  // Both out parameters are set before the first return, so callers may pass uninitialised
  // pointers. On failure outMember is null, but outObject may still hold the object, so callers
  // must go by the return value.
  outObject = ZStrudelPins::ReadObject(this, inEnvironment, u"InObject");
  outMember = nullptr;
  if (!outObject)
    return false;
  // The lookup goes through the object's own class, so one node can read a member of that name
  // from objects of different classes.
  ZCMemberVar* outVar = outObject->mClass->GetMemberVar(ZUID(mVariableName.GetCString(), 1));
  if (!outVar)
  {
    // A member the class lacks is an error in the script's data.
    ZFAssertFailed("outVar", "Strudel", __LINE__);
    // Returning false here keeps the readers from using a null member if the assertion handler
    // returns.
    return false;
  }
  // Element 0 of an empty dynamic array does not exist: nothing to read.
  if (outVar->mArrayCount < 1 && outVar->GetAddress(outObject, 0) == ZO_NO_ELEMENT)
    return false;
  outMember = outVar;
  return true;
}

void ZOSOGetObjectMemberInt::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"Get Object's Int Member");
}

void ZOSOGetObjectMemberInt::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOObject* object;
  ZCMemberVar* member;
  // The last argument, 0, is the array element, the one FindMember has made sure exists. When it
  // returns false, OutInt keeps its earlier value.
  if (FindMember(ioEnvironment, object, member))
    ZStrudelPins::WriteInt(this, ioEnvironment, u"OutInt", ZORecord::MemberVarToInt(object, member, 0));
}

void ZOSOGetObjectMemberFloat::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"Get Object's Float Member");
}

void ZOSOGetObjectMemberFloat::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOObject* object;
  ZCMemberVar* member;
  if (FindMember(ioEnvironment, object, member))
    ZStrudelPins::WriteFloat(this, ioEnvironment, u"OutFloat", ZORecord::MemberVarToFloat(object, member, 0));
}

void ZOSOGetObjectMemberVector3::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"Get Object's Vector3 Member");
}

void ZOSOGetObjectMemberVector3::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOObject* object;
  ZCMemberVar* member;
  if (FindMember(ioEnvironment, object, member))
    ZStrudelPins::WriteVector3(this, ioEnvironment, u"OutVector3", ZORecord::MemberVarToVector3(object, member, 0));
}

void ZOSOGetObjectMemberString::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"Get Object's String Member");
}

void ZOSOGetObjectMemberString::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOObject* object;
  ZCMemberVar* member;
  // The text comes back through an out parameter, so it needs a local variable and cannot be
  // passed straight into the write as in the other readers.
  if (!FindMember(ioEnvironment, object, member))
    return;
  ZUString text;
  ZORecord::MemberVarToString(text, object, member, 0);
  ZStrudelPins::WriteString(this, ioEnvironment, u"OutString", text);
}

void ZOSOGetObjectUsingIndex::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZUArray<ZOObject*> list;
  ZStrudelPins::ReadObjects(this, ioEnvironment, u"InListToIndex", list);
  const int32 index = ZStrudelPins::ReadInt(this, ioEnvironment, u"InIndexToUse");
  // With three objects, index 2 picks the last, while 3 and -1 leave OutObjectFromList as it was.
  // An empty list fails the test for any index.
  if (index >= 0 && index < list.GetLength())
    ZStrudelPins::WriteObject(this, ioEnvironment, u"OutObjectFromList", list[index]);
}
