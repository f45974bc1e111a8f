/*
 * Runs the scripts of vector graphics as byte code over one byte stack, with variables held in
 * chained environments. Control enters through RunActions or CallFunctionByName, which wrap the
 * work in BeginEntry and EndEntry; Run then fetches opcodes for Execute, and a script call pushes
 * a frame and runs a nested Run. Values lie on the stack as payload bytes with a type tag on top,
 * and objects and functions travel as 32-bit handles that resolve to null once their target is
 * gone. An error only sets mFailed, so code has to test it after each step that can fail; EndEntry
 * unwinds the frames and the stack afterwards.
 */
#include "engine/ui/VectorGraphicsScript.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/ui/VectorGraphicsInstances.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"

ZUVGInterpreter* gVGInterpreter = nullptr;

// ---- Handles ---------------------------------------------------------------------------------
// Handles are never reused (a 32-bit counter that skips 0), so a stale value cannot come to name
// a newer object. The tables are never freed: records may be destroyed during static teardown.
namespace
{
// Functions are mapped both ways, because a function does not know its own handle and asking twice
// has to give the same one. Objects store their handle themselves, so one map is enough for them.
struct ZUVGHandleTables
{
  // Counting starts at 1 because 0 stands for no object or no function.
  uint32 mNextHandle = 1;
  std::unordered_map<uint32, ZUVGAObject*> mObjects;
  std::unordered_map<uint32, const ZCVGAFunction*> mFunctions;
  std::unordered_map<const ZCVGAFunction*, uint32> mFunctionHandles;

  uint32 NewHandle()
  {
    uint32 handle = mNextHandle++;
    if (mNextHandle == 0)
      mNextHandle = 1;
    return handle;
  }
};

ZUVGHandleTables& Handles()
{
  // Created at the first call, so objects constructed during static initialisation of other source
  // files can already register.
  static ZUVGHandleTables* sTables = new ZUVGHandleTables;
  return *sTables;
}
}  // namespace

// A function that was never pushed or stored as a value has no handle, and then nothing needs
// removing. Otherwise both maps must lose their entry, or the old handle would still lead to the
// destroyed function.
ZCVGAFunction::~ZCVGAFunction()
{
  ZUVGHandleTables& tables = Handles();
  auto it = tables.mFunctionHandles.find(this);
  if (it != tables.mFunctionHandles.end())
  {
    // The handle is read out of the iterator before the next line invalidates it.
    tables.mFunctions.erase(it->second);
    tables.mFunctionHandles.erase(it);
  }
}

// The handle is made on first request and stays the same for later ones. The address is the key,
// so a function that moves in memory while handles to it are in use would no longer be found under
// them.
uint32 ZFVGFunctionHandle(const ZCVGAFunction* inFunction)
{
  if (!inFunction)
    return 0;
  ZUVGHandleTables& tables = Handles();
  auto it = tables.mFunctionHandles.find(inFunction);
  if (it != tables.mFunctionHandles.end())
    return it->second;
  const uint32 handle = tables.NewHandle();
  tables.mFunctionHandles[inFunction] = handle;
  tables.mFunctions[handle] = inFunction;
  return handle;
}

const ZCVGAFunction* ZFVGFunctionFromHandle(uint32 inHandle)
{
  ZUVGHandleTables& tables = Handles();
  // A lookup with find leaves the map alone, where operator[] would add an entry for each stale
  // handle.
  auto it = tables.mFunctions.find(inHandle);
  return it == tables.mFunctions.end() ? nullptr : it->second;
}

// ---- Values ----------------------------------------------------------------------------------

ZUVGValue ZUVGValue::Undefined()
{
  ZUVGValue value;
  value.mType = EVGDT_Undefined;
  return value;
}

ZUVGValue ZUVGValue::Null()
{
  ZUVGValue value;
  value.mType = EVGDT_Null;
  return value;
}

ZUVGValue ZUVGValue::Float(float inValue)
{
  ZUVGValue value;
  value.mType = EVGDT_Float;
  // The bits are copied unchanged, so the payload can hold every type's 32 bits and go onto the
  // stack as plain bytes: 1.0 becomes 0x3F800000. GetFloat does the reverse.
  std::memcpy(&value.mPayload, &inValue, 4);
  return value;
}

ZUVGValue ZUVGValue::Integer(int32 inValue)
{
  ZUVGValue value;
  value.mType = EVGDT_Integer;
  value.mPayload = static_cast<uint32>(inValue);
  return value;
}

ZUVGValue ZUVGValue::Bool(bool inValue)
{
  ZUVGValue value;
  value.mType = EVGDT_Bool;
  value.mPayload = inValue ? 1 : 0;
  return value;
}

ZUVGValue ZUVGValue::String(const ZUString& inText)
{
  ZUVGValue value;
  value.mType = EVGDT_String;
  value.mText = inText;
  return value;
}

ZUVGValue ZUVGValue::Object(ZUVGAObject* inObject)
{
  ZUVGValue value;
  value.mType = EVGDT_Object;
  // A null object still makes a value of type Object, with handle 0. GetObject turns that back
  // into null, since 0 is not handed out.
  value.mPayload = inObject ? inObject->GetHandle() : 0;
  return value;
}

ZUVGValue ZUVGValue::Function(const ZCVGAFunction* inFunction)
{
  ZUVGValue value;
  value.mType = EVGDT_Function;
  value.mPayload = ZFVGFunctionHandle(inFunction);
  return value;
}

ZUVGValue ZUVGValue::Native(ZFVGNativeFunction inFunction)
{
  // The pointer is kept beside the payload, and Push writes just the type tag for such a value.
  // Natives are therefore called from what an environment lookup returns, not from a value that
  // went through the stack.
  ZUVGValue value;
  value.mType = EVGDT_NativeFunction;
  value.mNative = inFunction;
  return value;
}

float ZUVGValue::GetFloat() const
{
  float result;
  std::memcpy(&result, &mPayload, 4);
  return result;
}

// The handle is resolved anew on each call, so a value that outlives its object gives null rather
// than a dangling pointer. Other types give null too.
ZUVGAObject* ZUVGValue::GetObject() const
{
  return mType == EVGDT_Object ? ZUVGAObject::FromHandle(mPayload) : nullptr;
}

const ZCVGAFunction* ZUVGValue::GetFunction() const
{
  return mType == EVGDT_Function ? ZFVGFunctionFromHandle(mPayload) : nullptr;
}

// Booleans, null, undefined, objects and functions all count as 0, so adding true and 1 gives 1.
// An empty string gives 0 without going to the parser.
float ZUVGValue::ToNumber() const
{
  switch (mType)
  {
    case EVGDT_Float:
      return GetFloat();
    case EVGDT_Integer:
      return static_cast<float>(GetInt());
    case EVGDT_String:
      return mText.GetStringLength() == 0 ? 0.0f : static_cast<float>(ZFStrToDouble(mText.GetCString()));
    default:
      return 0.0f;
  }
}

int32 ZUVGValue::ToInteger() const
{
  switch (mType)
  {
    case EVGDT_Integer:
      return GetInt();
    case EVGDT_Float:
    {
      // Truncation toward zero; what does not fit an int32 (and NaN) saturates or gives 0.
      const float value = GetFloat();
      // NaN is the one value unequal to itself. It has to be caught first, because it fails both
      // range tests below and converting it to an integer is undefined.
      if (!(value == value))
        return 0;
      // As a float this constant is 2147483648, and the next smaller float is 2147483520, so
      // whatever passes this test fits an int32.
      if (value >= 2147483647.0f)
        return 2147483647;
      if (value <= -2147483648.0f)
        return static_cast<int32>(0x80000000u);
      return static_cast<int32>(value);
    }
    case EVGDT_String:
      return mText.GetStringLength() == 0 ? 0 : ZFStrToInt(mText.GetCString());
    default:
      return 0;
  }
}

// Strings, objects and functions are false even when they hold something, so a conditional jump on
// a non-empty string is not taken. A NaN float is true because it differs from 0.
bool ZUVGValue::ToBool() const
{
  switch (mType)
  {
    case EVGDT_Float:
      return GetFloat() != 0.0f;
    case EVGDT_Bool:
    case EVGDT_Integer:
      return mPayload != 0;
    default:
      return false;
  }
}

// The text depends on the type and not just on the number: a float goes through %f and an integer
// through %d. This matters to the equality opcode, which compares texts when a string is on top.
ZUString ZUVGValue::ToText() const
{
  switch (mType)
  {
    case EVGDT_String:
      return mText;
    case EVGDT_Float:
      return ZUString::Format(u"%f", static_cast<double>(GetFloat()));
    case EVGDT_Bool:
      return ZUString(mPayload != 0 ? u"TRUE" : u"FALSE");
    case EVGDT_Integer:
      return ZUString::Format(u"%d", GetInt());
    case EVGDT_Null:
      return ZUString(u"Null");
    case EVGDT_Undefined:
      return ZUString(u"Undefined");
    default:
      return mText;
  }
}

ZUString ZUVGValue::ToTraceText() const
{
  // Text wins whatever the type. Without it, booleans, undefined and objects trace as an empty
  // string, unlike in ToText.
  if (mText.GetStringLength() > 0)
    return mText;
  switch (mType)
  {
    case EVGDT_Float:
      return ZUString::Format(u"%f", static_cast<double>(GetFloat()));
    case EVGDT_Integer:
      return ZUString::Format(u"%d", GetInt());
    case EVGDT_Null:
      return ZUString(u"NULL");
    default:
      return ZUString();
  }
}

// ---- Environments ----------------------------------------------------------------------------

ZUVGValue* ZUVGEnvironment::Find(const ZUID& inName)
{
  // Searches this environment alone, not its parents. The pointer leads into mBindings, so it
  // should be used before anything is appended there.
  for (int32 i = 0; i < mBindings.GetLength(); ++i)
  {
    if (mBindings[i].mName == inName)
      return &mBindings[i].mValue;
  }
  return nullptr;
}

// Searches from the innermost environment outwards and returns a copy. A variable holding
// undefined and a missing one both give Undefined; outFoundIn tells them apart, being null just
// for the missing one. Calls by name also use it as the parent scope of the new frame.
ZUVGValue ZUVGEnvironment::LookUp(const ZUID& inName, ZUVGEnvironment** outFoundIn)
{
  for (ZUVGEnvironment* environment = this; environment; environment = environment->mParent)
  {
    if (ZUVGValue* value = environment->Find(inName))
    {
      if (outFoundIn)
        *outFoundIn = environment;
      return *value;
    }
  }
  if (outFoundIn)
    *outFoundIn = nullptr;
  return ZUVGValue::Undefined();
}

// Binds in this environment even when a parent has the name, which then hides the parent's. With x
// = 1 in the parent, Define(x, 2) here leaves the parent's 1, while Assign(x, 2) changes it to 2.
void ZUVGEnvironment::Define(const ZUID& inName, const ZUVGValue& inValue)
{
  if (ZUVGValue* value = Find(inName))
  {
    *value = inValue;
    return;
  }
  ZUVGBinding binding;
  binding.mName = inName;
  binding.mValue = inValue;
  mBindings.Append(binding);
}

// The nearest environment that already has the name is updated. If none has it, the variable is
// created where the search began, not in the outermost scope.
void ZUVGEnvironment::Assign(const ZUID& inName, const ZUVGValue& inValue)
{
  for (ZUVGEnvironment* environment = this; environment; environment = environment->mParent)
  {
    if (ZUVGValue* value = environment->Find(inName))
    {
      *value = inValue;
      return;
    }
  }
  Define(inName, inValue);
}

// ---- Script-visible objects ------------------------------------------------------------------

ZUVGAObject::ZUVGAObject(ZUVGAObject* inClass) : mVGAClass(inClass)
{
  ZUVGHandleTables& tables = Handles();
  mHandle = tables.NewHandle();
  tables.mObjects[mHandle] = this;
}

ZUVGAObject::~ZUVGAObject()
{
  // The handle is withdrawn first, so values still naming this object resolve to null while its
  // variables are being destroyed.
  Handles().mObjects.erase(mHandle);
  delete mEnvironment;
  mEnvironment = nullptr;
}

ZUVGAObject* ZUVGAObject::FromHandle(uint32 inHandle)
{
  ZUVGHandleTables& tables = Handles();
  auto it = tables.mObjects.find(inHandle);
  return it == tables.mObjects.end() ? nullptr : it->second;
}

// The recursion first creates the environments of the whole class chain, so lookups reach
// inherited names. The new environment keeps a plain pointer to the class's one, so the class
// object has to outlive the use of this environment.
ZUVGEnvironment* ZUVGAObject::GetOrCreateEnvironment()
{
  if (!mEnvironment)
    mEnvironment = new ZUVGEnvironment(mVGAClass ? mVGAClass->GetOrCreateEnvironment() : nullptr);
  return mEnvironment;
}

// Because Assign walks the parents, a name already bound in the class's environment is changed
// there and so for the other objects of that class. A new name is bound on this object.
void ZUVGAObject::SetVariable(const ZUID& inName, const ZUVGValue& inValue)
{
  GetOrCreateEnvironment()->Assign(inName, inValue);
}

void ZUVGAObject::BindNative(const ZChar* inName, ZFVGNativeFunction inFunction)
{
  SetVariable(ZUID(inName), ZUVGValue::Native(inFunction));
}

// Looks in the object's own environment chain, then in its class's, and last among a sprite's
// children. outOk becomes false when the object has no environment and its class has none either;
// callers turn that into a script failure.
ZUVGValue ZUVGAObject::ReadMember(const ZUID& inName, bool* outOk)
{
  *outOk = true;
  ZUVGValue result = ZUVGValue::Undefined();
  if (mEnvironment)
    result = mEnvironment->LookUp(inName);
  else if (mVGAClass)
  {
    // Reading does not create environments, unlike writing through SetVariable.
    if (!mVGAClass->mEnvironment)
    {
      *outOk = false;
      return result;
    }
    result = mVGAClass->mEnvironment->LookUp(inName);
  }
  // A variable takes precedence over a child instance of the same name, and the child is looked
  // for when the variable is missing or undefined.
  if (result.mType == EVGDT_Undefined && IsSprite())
  {
    if (ZUVGCharacterInstanceData* child = static_cast<ZUVGCharacterInstanceData*>(this)->FindChild(inName))
      result = ZUVGValue::Object(child);
  }
  return result;
}

// ---- Interpreter -----------------------------------------------------------------------------

ZUVGInterpreter::ZUVGInterpreter()
{
  mReturnValue = ZUVGValue::Undefined();
  // The base frame carries the global environment. It stays at index 0 for the interpreter's whole
  // life, since PopFrame refuses to remove the last frame.
  ZUVGStackFrame base;
  base.mEnvironment = new ZUVGEnvironment(nullptr);
  mStackFrames.Append(base);
  // The frame in mStackFrames now holds the environment, so the local copy gives up its pointer.
  base.mEnvironment = nullptr;
  LoadTopFrame();
}

ZUVGInterpreter::~ZUVGInterpreter()
{
  for (int32 i = 0; i < mStackFrames.GetLength(); ++i)
    delete mStackFrames[i].mEnvironment;
  mStackFrames.Clear();
}

void ZUVGInterpreter::LoadTopFrame()
{
  // The working members are a copy of the top frame. They have to be reloaded whenever a frame is
  // pushed, popped or changed, or execution goes on with the old actions and counter.
  ZUVGStackFrame& top = mStackFrames[mStackFrames.GetLength() - 1];
  mACF = top.mACF;
  mPC = top.mPC;
  mConstantBase = top.mConstantBase;
  mEnvironment = top.mEnvironment;
}

void ZUVGInterpreter::SaveTopFrame()
{
  // Just the counter and the constant base change while a frame runs, so nothing else is written
  // back.
  ZUVGStackFrame& top = mStackFrames[mStackFrames.GetLength() - 1];
  top.mPC = mPC;
  top.mConstantBase = mConstantBase;
}

void ZUVGInterpreter::PushFrame(const ZCVGActionsConstantsFunctions* inACF, int32 inRegisterCount,
                                ZUVGEnvironment* inParent)
{
  // The caller's counter already stands behind its call opcode and operands. Saving it before the
  // push is what lets the caller resume there after PopFrame.
  SaveTopFrame();
  ZUVGStackFrame frame;
  frame.mACF = inACF;
  frame.mEnvironment = new ZUVGEnvironment(inParent);
  mStackFrames.Append(frame);
  frame.mEnvironment = nullptr;
  // The reference is taken after the append, because growing the array may move the frames.
  ZUVGStackFrame& top = mStackFrames[mStackFrames.GetLength() - 1];
  for (int32 i = 0; i < inRegisterCount; ++i)
    top.mRegisters.Append(ZUVGValue());
  LoadTopFrame();
}

void ZUVGInterpreter::PopFrame()
{
  if (mStackFrames.GetLength() <= 1)
    return;
  // The locals end with the frame. Results survive because the stack holds them as bytes and not
  // as references into the environment.
  delete mStackFrames[mStackFrames.GetLength() - 1].mEnvironment;
  mStackFrames.RemoveLast();
  LoadTopFrame();
}

// Records the failure and returns normally, so the caller must leave on its own; Run stops at its
// next loop test. Only the first failure of an entry is logged, which keeps its follow-up errors
// out of the log.
void ZUVGInterpreter::Fail(const ZChar* inWhat)
{
  if (mFailed)
    return;
  mFailed = true;
  if (!mFailureLogged)
  {
    mFailureLogged = true;
    ZFPrintf(gTextWriter, u"VGScript error: %ls", inWhat);
  }
}

// Finds where the top inCount values begin by stepping down over their sizes without popping them.
// With 20 bytes holding an integer (5 bytes) above the string "ab" (2 x 3 units + 2 count bytes +
// tag = 9), two values give 20 - 5 - 9 = 6. Malformed bytes give the full height, which leaves the
// values out of reach.
int32 ZUVGInterpreter::HeightBelowValues(int32 inCount) const
{
  int32 height = mStack.GetLength();
  for (int32 i = 0; i < inCount && height > mStackFloor; ++i)
  {
    const uint8 tag = mStack[height - 1];
    int32 size = 1;
    if (tag == EVGDT_String)
    {
      if (height - 3 < mStackFloor)
        return mStack.GetLength();
      const int32 count = static_cast<int16>(mStack[height - 3] | (mStack[height - 2] << 8));
      if (count < 0)
        return mStack.GetLength();
      size = 3 + 2 * count;
    }
    else if (tag == 1 || tag == 3 || tag == 5 || tag == 8 || tag == 11)
      size = 5;
    if (height - size < mStackFloor)
      return mStack.GetLength();
    height -= size;
  }
  return height;
}

ZUVGInterpreter::EntryState ZUVGInterpreter::BeginEntry(int32 inArgCount)
{
  // Only the outermost entry refills the budget and clears the failure flags. Scripts entered from
  // within a running script draw on the same budget, so nesting cannot extend it.
  if (mEntryNesting == 0)
  {
    mInstructionBudget = kVGMaxInstructionsPerEntry;
    mFailed = false;
    mFailureLogged = false;
  }
  ++mEntryNesting;
  // The floor goes just below the arguments: the entered script can pop these, but not the values
  // of the script it interrupted.
  const int32 floor = inArgCount > 0 ? HeightBelowValues(inArgCount) : mStack.GetLength();
  const EntryState state{mStackFrames.GetLength(), floor, mStackFloor};
  mStackFloor = floor;
  return state;
}

// Answers true when the entry failed. The previous floor is restored in both cases, since the
// interrupted script needs its own values again.
bool ZUVGInterpreter::EndEntry(const EntryState& inState)
{
  --mEntryNesting;
  mStackFloor = inState.mStackFloor;
  if (!mFailed)
    return false;
  // A failed call leaves its frames in place, so they are popped here, which also frees their
  // environments.
  while (mStackFrames.GetLength() > inState.mFrames)
    PopFrame();
  // The saved height lies below the arguments, so arguments that were not consumed are dropped
  // along with any half-finished values.
  if (mStack.GetLength() > inState.mStackHeight)
    mStack.SetLength(inState.mStackHeight);
  // The entry's own script ends here; whoever entered before it goes on.
  mFailed = false;
  mFailureLogged = false;
  return true;
}

void ZUVGInterpreter::RunActions(const ZCVGActionsConstantsFunctions* inACF, ZUVGCharacterInstanceData* inInstance)
{
  const EntryState state = BeginEntry(0);
  // The actions reuse the base frame instead of pushing one, so this cannot run while a script
  // function is active. An entry from a script at base level is accepted and takes over its frame.
  if (mStackFrames.GetLength() != 1)
    Fail(u"mStackFrames.GetLength() == 1");
  else
  {
    ZUVGStackFrame& base = mStackFrames[0];
    base.mACF = inACF;
    base.mPC = 0;
    base.mConstantBase = 0;
    LoadTopFrame();
    // Stays set when the run ends, so a later CallFunctionByName finds its root through this
    // instance.
    mThisInstance = inInstance;
    Run();
  }
  EndEntry(state);
}

// The caller pushes the arguments beforehand, last one first, because the function's first
// parameter is taken from the top of the stack.
void ZUVGInterpreter::CallFunctionByName(const ZUID& inName, int32 inArgCount, ZUVGAObject* inThis)
{
  const EntryState state = BeginEntry(inArgCount);
  // Cleared so that a result left by an earlier native call is not pushed as the result of this
  // one.
  mReturnValue = ZUVGValue::Undefined();
  CallFunctionByNameInternal(inName, inArgCount, inThis);
  if (!EndEntry(state))
  {
    // The host has no use for the result (always undefined): it does not stay on the stack.
    if (PeekType() == EVGDT_Undefined)
      Pop();
  }
}

void ZUVGInterpreter::CallFunctionByNameInternal(const ZUID& inName, int32 inArgCount, ZUVGAObject* inThis)
{
  ZUVGEnvironment* foundIn = nullptr;
  // The frame gets the environment where the name was found as its parent, so the function sees
  // the variables around its definition and not the caller's locals. An unknown name gives
  // Undefined, which CallValue treats as a call without effect.
  const ZUVGValue value = mEnvironment->LookUp(inName, &foundIn);
  CallValue(value, foundIn, inArgCount, inThis);
}

ZUVGAObject* ZUVGInterpreter::GetRootInstance() const
{
  ZUVGAObject* instance = mThisInstance;
  // The step limit ends the walk if the parent links form a cycle. The instance reached by then is
  // the answer.
  int32 guard = 0;
  while (instance && instance->GetParentInstance() && ++guard < 4096)
    instance = instance->GetParentInstance();
  return instance;
}

// A script function gets a frame, its parameters, its preloaded registers and a nested Run. A
// native is called directly and finds its arguments still on the stack. For any other value the
// arguments are dropped, so the stack stays balanced, and in each case that succeeds mReturnValue
// is pushed.
void ZUVGInterpreter::CallValue(const ZUVGValue& inValue, ZUVGEnvironment* inParentEnvironment, int32 inArgCount,
                                ZUVGAObject* inThis)
{
  if (mFailed)
    return;
  const ZCVGAFunction* function = inValue.GetFunction();
  if (function)
  {
    // The base frame counts as well: with a limit of 256, the base and 256 calls make 257 frames,
    // and the next call fails. Each call also nests Run on the native stack, which this bounds.
    if (mStackFrames.GetLength() > kVGMaxCallDepth)
    {
      Fail(u"call depth above 256");
      return;
    }
    const int32 registerCount = function->mRegisterCount;
    // Register operands in the actions are single bytes, so they can reach slots 0 to 255 and no
    // more.
    if (registerCount < 0 || registerCount > 256)
    {
      Fail(u"register count outside 0..256");
      return;
    }
    PushFrame(&function->mACF, registerCount, inParentEnvironment);
    // This reference stays valid while the parameters and preloads are filled in, because no frame
    // is pushed before Run. It must not be used after that.
    ZUArray<ZUVGValue>& registers = mStackFrames[mStackFrames.GetLength() - 1].mRegisters;
    const uint32 params = function->mNumParams;
    for (uint32 i = 0; i < params && !mFailed; ++i)
    {
      // Missing arguments become undefined: with three parameters and two arguments, the third
      // gets no Pop. The widening makes a negative argument count compare as less than zero
      // instead of as a huge unsigned number.
      ZUVGValue argument = static_cast<int64>(i) < inArgCount ? Pop() : ZUVGValue::Undefined();
      if (static_cast<int32>(i) >= function->mRegisterParams.GetLength())
      {
        Fail(u"parameter past mRegisterParams");
        break;
      }
      const ZCVGAFuncParam& param = function->mRegisterParams[static_cast<int32>(i)];
      // Parameter registers are numbered from 1, so register 1 is slot 0. Zero means the parameter
      // is bound by name in the frame's environment.
      if (param.mRegister >= 1)
      {
        if (param.mRegister > registers.GetLength())
          Fail(u"register slot past the frame");
        else
          registers[param.mRegister - 1] = argument;
      }
      else
        mEnvironment->Define(param.mID, argument);
    }
    // Arguments beyond the declared parameters are popped too, or they would lie beneath the
    // result.
    for (int64 i = params; i < inArgCount && !mFailed; ++i)
      Pop();
    // Preloads take consecutive slots from 0 in the order this, super, root, parent, and a flag
    // that is off takes no slot: with this and root alone, they land in slots 0 and 1. They are
    // written after the parameters, so a parameter mapped to one of those slots is replaced.
    int32 slot = 0;
    auto preload = [&](const ZUVGValue& inPreloaded)
    {
      if (slot >= registers.GetLength())
        Fail(u"register slot past the frame");
      else
        registers[slot++] = inPreloaded;
    };
    if (!mFailed && (function->mShouldPreloadArguments || function->mShouldPreloadGlobal))
      Fail(u"0");
    if (!mFailed && function->mShouldPreloadThis)
    {
      if (!inThis)
        Fail(u"inThis");
      else
        preload(ZUVGValue::Object(inThis));
    }
    if (!mFailed && function->mShouldPreloadSuper)
    {
      if (!inThis)
        Fail(u"inThis");
      else
        preload(inThis->mVGAClass ? ZUVGValue::Object(inThis->mVGAClass) : ZUVGValue::Null());
    }
    if (!mFailed && function->mShouldPreloadRoot)
    {
      ZUVGAObject* root = GetRootInstance();
      preload(root ? ZUVGValue::Object(root) : ZUVGValue::Undefined());
    }
    if (!mFailed && function->mShouldPreloadParent)
    {
      // The value comes from two levels above inThis, and the call fails when either level is
      // missing.
      ZUVGAObject* parentUpOne = inThis ? inThis->GetParentInstance() : nullptr;
      ZUVGAObject* parent = parentUpOne ? parentUpOne->GetParentInstance() : nullptr;
      if (!inThis)
        Fail(u"inThis");
      else if (!parentUpOne)
        Fail(u"parentUpOne");
      else if (!parent)
        Fail(u"parent");
      else
        preload(ZUVGValue::Object(parent));
    }
    if (mFailed)
      return;
    // Returns when the counter reaches the end of the function's actions. After a failure the
    // frame is left for EndEntry to pop.
    Run();
    if (mFailed)
      return;
    PopFrame();
  }
  else if (inValue.mType == EVGDT_NativeFunction && inValue.mNative)
    inValue.mNative(this, inThis);
  else
  {
    for (int32 i = 0; i < inArgCount && !mFailed; ++i)
      Pop();
  }
  if (!mFailed)
    Push(mReturnValue);
}

// ---- The stack -------------------------------------------------------------------------------

namespace
{
// The string of inCount little-endian units: short ones (names, most text) are decoded on the
// stack, so the string's own copy is the only allocation.
ZUString StringFromUnits(const uint8* inBytes, int32 inCount)
{
  constexpr int32 kShort = 128;
  ZChar shortUnits[kShort] = {};
  std::vector<ZChar> longUnits;
  ZChar* units = shortUnits;
  if (inCount > kShort)
  {
    longUnits.resize(static_cast<size_t>(inCount));
    units = longUnits.data();
  }
  // The low byte comes first, so the bytes 0x41 0x00 give 'A'.
  for (int32 i = 0; i < inCount; ++i)
    units[i] = static_cast<ZChar>(inBytes[2 * i] | (inBytes[2 * i + 1] << 8));
  return ZUString(units, inCount);
}

// A popped name's text, decoded (and terminated) where short names need no allocation.
class NameText
{
public:
  NameText(const uint8* inBytes, int32 inCount) : mCount(inCount)
  {
    mText = mShort;
    // The comparison includes equality because the terminator needs a unit of its own: 127
    // characters fit the short buffer, 128 do not.
    if (inCount >= kShort)
    {
      mLong.resize(static_cast<size_t>(inCount) + 1);
      mText = mLong.data();
    }
    for (int32 i = 0; i < inCount; ++i)
      mText[i] = static_cast<ZChar>(inBytes[2 * i] | (inBytes[2 * i + 1] << 8));
    mText[inCount] = 0;
  }
  // mText may point at this object's own mShort, so a member-wise copy would refer to the wrong
  // buffer.
  NameText(const NameText&) = delete;
  NameText& operator=(const NameText&) = delete;

  const ZChar* Get() const { return mText; }
  template <size_t N>
  bool Is(const char16_t (&inLiteral)[N]) const
  {
    // N counts the literal's terminator: for u"this" it is 5, so the length must be 4 and 8 bytes
    // are compared.
    return mCount == static_cast<int32>(N - 1) && std::memcmp(mText, inLiteral, 2 * (N - 1)) == 0;
  }

private:
  static constexpr int32 kShort = 128;
  ZChar mShort[kShort];
  std::vector<ZChar> mLong;
  ZChar* mText;
  int32 mCount;
};
}  // namespace

// The tag goes on last so that PeekType can read it from the top without knowing the payload size.
// When the limit would be passed, nothing is written.
void ZUVGInterpreter::PushBytes(const void* inData, int32 inCount, uint8 inTag)
{
  if (mStack.GetLength() + inCount + 1 > kVGMaxStackBytes)
  {
    Fail(u"stack above 1 MiB");
    return;
  }
  const uint8* bytes = static_cast<const uint8*>(inData);
  if (inCount > 0)
    mStack.AppendItems(bytes, inCount);
  mStack.Append(inTag);
}

void ZUVGInterpreter::Push(const ZUVGValue& inValue)
{
  switch (inValue.mType)
  {
    case EVGDT_String:
      PushTextBytes(reinterpret_cast<const uint8*>(inValue.mText.GetCString()), inValue.mText.GetStringLength());
      break;
    case EVGDT_Float:
    case EVGDT_Bool:
    case EVGDT_Integer:
    case EVGDT_Object:
    case EVGDT_Function:
    {
      const uint32 payload = inValue.mPayload;
      // Written low byte first, as operands are in the actions: 0x01020304 goes down as 04 03 02
      // 01.
      uint8 bytes[4] = {static_cast<uint8>(payload), static_cast<uint8>(payload >> 8),
                        static_cast<uint8>(payload >> 16), static_cast<uint8>(payload >> 24)};
      PushBytes(bytes, 4, static_cast<uint8>(inValue.mType));
      break;
    }
    // Types without a payload here, such as null and undefined, consist of their tag alone.
    default:
      PushBytes(nullptr, 0, static_cast<uint8>(inValue.mType));
      break;
  }
}

void ZUVGInterpreter::PushTextBytes(const uint8* inUnits, int32 inTextUnits)
{
  // The stored count includes the terminator; an empty string stores no units at all.
  const int32 units = inTextUnits > 0 ? inTextUnits + 1 : 0;
  // The count is read back as a signed 16-bit number, so a larger one would come out negative.
  if (units > 0x7FFF)
  {
    Fail(u"string longer than 32766 units");
    return;
  }
  if (mStack.GetLength() + 2 * units + 3 > kVGMaxStackBytes)
  {
    Fail(u"stack above 1 MiB");
    return;
  }
  if (units > 0)
  {
    // The units are copied as they lie in memory, which relies on two-byte little-endian
    // characters. For "ab" the stack receives 61 00 62 00, then 00 00, then the count 03 00 and
    // the tag: nine bytes.
    mStack.AppendItems(inUnits, 2 * inTextUnits);
    const uint8 terminator[2] = {0, 0};
    mStack.AppendItems(terminator, 2);
  }
  const uint16 count = static_cast<uint16>(units);
  const uint8 countAndTag[3] = {static_cast<uint8>(count & 0xFF), static_cast<uint8>(count >> 8),
                                static_cast<uint8>(EVGDT_String)};
  mStack.AppendItems(countAndTag, 3);
}

// An empty range above the floor gives -1, which no tag byte can equal, and does not count as a
// failure.
int32 ZUVGInterpreter::PeekType() const
{
  return mStack.GetLength() > mStackFloor ? mStack[mStack.GetLength() - 1] : -1;
}

// On failure it answers Undefined and sets mFailed. Undefined is also a legitimate value, so
// callers have to test mFailed to tell the two apart.
ZUVGValue ZUVGInterpreter::Pop()
{
  ZUVGValue value = ZUVGValue::Undefined();
  const int32 length = mStack.GetLength();
  if (length <= mStackFloor)
  {
    Fail(u"stack underflow");
    return value;
  }
  const uint8 tag = mStack[length - 1];
  // Payload bytes lie between the floor and the tag.
  int32 end = length - 1 - mStackFloor;
  value.mType = tag;
  switch (tag)
  {
    case EVGDT_String:
    {
      int32 start = 0;
      int32 textUnits = 0;
      if (!PopStringUnits(&start, &textUnits))
        return ZUVGValue::Undefined();
      if (textUnits > 0)
        value.mText = StringFromUnits(mStack.GetBasePtr() + start, textUnits);
      return value;
    }
    case EVGDT_Float:
    case EVGDT_Bool:
    case EVGDT_Integer:
    case EVGDT_Object:
    case EVGDT_Function:
    {
      if (end < 4)
      {
        Fail(u"stack underflow");
        mStack.SetLength(mStackFloor);
        return ZUVGValue::Undefined();
      }
      // This is the index of the tag. With floor 10 and length 15, end is 4 and at is 14: bytes 10
      // to 13 are the payload and the stack is cut to 10.
      const int32 at = mStackFloor + end;
      value.mPayload = static_cast<uint32>(mStack[at - 4]) | (static_cast<uint32>(mStack[at - 3]) << 8) |
                       (static_cast<uint32>(mStack[at - 2]) << 16) | (static_cast<uint32>(mStack[at - 1]) << 24);
      mStack.SetLength(at - 4);
      return value;
    }
    default:
      mStack.SetLength(length - 1);
      return value;
  }
}

// Takes a string off the stack without building one. outStart points at bytes that now lie above
// the stack's end but are still in its storage, so they must be decoded before anything is pushed.
bool ZUVGInterpreter::PopStringUnits(int32* outStart, int32* outTextUnits)
{
  // Payload bytes lie between the floor and the tag: units, then the 16-bit count.
  const int32 length = mStack.GetLength();
  const int32 end = length - 1 - mStackFloor;
  if (length <= mStackFloor)
  {
    Fail(u"stack underflow");
    return false;
  }
  if (end < 2)
  {
    Fail(u"stack underflow");
    mStack.SetLength(mStackFloor);
    return false;
  }
  const int32 at = length - 1;
  const int32 count = static_cast<int16>(mStack[at - 2] | (mStack[at - 1] << 8));
  // Two of the bytes above the floor are the count itself, and the units have to fit in the rest.
  // A count reaching below the floor would take values of the interrupted script.
  if (count < 0 || 2 * count > end - 2)
  {
    Fail(u"stack underflow");
    mStack.SetLength(mStackFloor);
    return false;
  }
  const int32 start = at - 2 - 2 * count;
  const uint8* units = mStack.GetBasePtr() + start;
  int32 textUnits = 0;
  // Stops at the first zero unit, so the stored terminator is left out: "ab" has count 3 and gives
  // 2.
  while (textUnits < count && (units[2 * textUnits] | units[2 * textUnits + 1]) != 0)
    ++textUnits;
  mStack.SetLength(start);
  *outStart = start;
  *outTextUnits = textUnits;
  return true;
}

// Names that are looked up pass inFindOnly as true, names about to be assigned pass false; it
// decides the second argument of ZUID. A value that is not a string fails and is left on the
// stack.
bool ZUVGInterpreter::PopName(ZUID* outName, bool inFindOnly)
{
  if (PeekType() != EVGDT_String)
  {
    Fail(u"type == EVGDT_String");
    return false;
  }
  int32 start = 0;
  int32 textUnits = 0;
  if (!PopStringUnits(&start, &textUnits))
    return false;
  const NameText text(mStack.GetBasePtr() + start, textUnits);
  *outName = ZUID(text.Get(), inFindOnly ? 0 : 1);
  return true;
}

// Accepts the integer type alone, without the conversions that ToInteger makes.
bool ZUVGInterpreter::PopInteger(int32* outValue)
{
  if (PeekType() != EVGDT_Integer)
  {
    Fail(u"type == EVGDT_Integer");
    return false;
  }
  const ZUVGValue value = Pop();
  *outValue = value.GetInt();
  return !mFailed;
}

// Success does not mean there is an object: null, undefined and an object destroyed in the
// meantime all give a null pointer, which the caller has to handle.
bool ZUVGInterpreter::PopObject(ZUVGAObject** outObject)
{
  const int32 type = PeekType();
  if (type != EVGDT_Object && type != EVGDT_Null && type != EVGDT_Undefined)
  {
    Fail(u"0");
    return false;
  }
  const ZUVGValue value = Pop();
  *outObject = value.GetObject();
  return !mFailed;
}

// ---- Running ---------------------------------------------------------------------------------

bool ZUVGInterpreter::ReadBytes(void* outData, int32 inCount)
{
  const int32 length = mACF ? mACF->mActions.GetLength() : 0;
  // Comparing with the remaining length avoids an overflowing sum. With 10 action bytes and the
  // counter at 9, reading 2 fails because just 1 is left. The counter moves only after a
  // successful read.
  if (mPC < 0 || inCount > length - mPC)
  {
    Fail(u"operand past the end of the actions");
    return false;
  }
  std::memcpy(outData, mACF->mActions.GetBasePtr() + mPC, static_cast<size_t>(inCount));
  mPC += inCount;
  return true;
}

bool ZUVGInterpreter::ReadString(ZUString* outText)
{
  uint8 countBytes[2];
  if (!ReadBytes(countBytes, 2))
    return false;
  const int32 count = static_cast<int16>(countBytes[0] | (countBytes[1] << 8));
  if (count < 0)
  {
    Fail(u"negative string count");
    return false;
  }
  const int32 length = mACF->mActions.GetLength();
  if (2 * count > length - mPC)
  {
    Fail(u"operand past the end of the actions");
    return false;
  }
  const uint8* units = mACF->mActions.GetBasePtr() + mPC;
  int32 textUnits = 0;
  while (textUnits < count && (units[2 * textUnits] | units[2 * textUnits + 1]) != 0)
    ++textUnits;
  *outText = textUnits > 0 ? StringFromUnits(units, textUnits) : ZUString();
  // Skips all the stored units, even when the text ended at an earlier zero, so the counter lands
  // on the next opcode or operand.
  mPC += 2 * count;
  return true;
}

bool ZUVGInterpreter::Jump(int32 inOffset)
{
  // The offset counts from behind the operand: for a jump opcode at byte 10 the counter is already
  // 13, so -13 leads to byte 0. A target equal to the length is allowed and ends the actions.
  const int64 target = static_cast<int64>(mPC) + inOffset;
  if (target < 0 || target > mACF->mActions.GetLength())
  {
    Fail(u"jump outside the actions");
    return false;
  }
  mPC = static_cast<int32>(target);
  return true;
}

ZUVGValue* ZUVGInterpreter::Register(uint32 inSlot)
{
  // Slots count from 0 here, while the parameter registers of a function count from 1. The pointer
  // leads into the top frame, so it must not be kept across a call.
  ZUArray<ZUVGValue>& registers = mStackFrames[mStackFrames.GetLength() - 1].mRegisters;
  if (inSlot >= static_cast<uint32>(registers.GetLength()))
  {
    Fail(u"register slot past the frame");
    return nullptr;
  }
  return &registers[static_cast<int32>(inSlot)];
}

void ZUVGInterpreter::Run()
{
  // The state is re-read every step: a nested RunActions re-targets the base frame, and the
  // interrupted script then finds its counter at the end of the other record and ends.
  while (!mFailed && mACF && mPC >= 0 && mPC < mACF->mActions.GetLength())
  {
    // The test follows the decrement, so a budget of n allows exactly n instructions. It is what
    // ends a script that loops forever.
    if (--mInstructionBudget < 0)
    {
      Fail(u"more than 1000000 instructions");
      return;
    }
    // The counter passes the opcode before Execute runs, so operand reads start at the right byte.
    const uint8 opcode = mACF->mActions[mPC++];
    Execute(opcode);
  }
}

// The operand is an item count, then a type byte and its data for each item. The bytes 2, 9, 10
// push null and then undefined, so the last item ends on top.
void ZUVGInterpreter::PushItems()
{
  uint8 count;
  if (!ReadBytes(&count, 1))
    return;
  for (int32 i = 0; i < count && !mFailed; ++i)
  {
    uint8 type;
    if (!ReadBytes(&type, 1))
      return;
    switch (type)
    {
      case 0:
      {
        // Straight from the actions to the stack: both hold little-endian units.
        uint8 countBytes[2];
        if (!ReadBytes(countBytes, 2))
          return;
        // Counts the string's units and hides the item count just within this block; the loop
        // still tests the outer one.
        const int32 count = static_cast<int16>(countBytes[0] | (countBytes[1] << 8));
        if (count < 0)
        {
          Fail(u"negative string count");
          return;
        }
        if (2 * count > mACF->mActions.GetLength() - mPC)
        {
          Fail(u"operand past the end of the actions");
          return;
        }
        const uint8* units = mACF->mActions.GetBasePtr() + mPC;
        int32 textUnits = 0;
        while (textUnits < count && (units[2 * textUnits] | units[2 * textUnits + 1]) != 0)
          ++textUnits;
        PushTextBytes(units, textUnits);
        mPC += 2 * count;
        break;
      }
      // The type byte doubles as the stack tag, and the four bytes have the same order in both
      // places, so they need no decoding.
      case 1:
      case 5:
      {
        uint8 bytes[4];
        if (ReadBytes(bytes, 4))
          PushBytes(bytes, 4, type);
        break;
      }
      case 2:
      {
        uint8 slot;
        if (!ReadBytes(&slot, 1))
          return;
        if (ZUVGValue* value = Register(slot))
        {
          const ZUVGValue copy = *value;
          Push(copy);
        }
        break;
      }
      case 4:
      {
        uint8 bytes[8];
        if (ReadBytes(bytes, 8))
          PushBytes(bytes, 8, 4);
        break;
      }
      case 6:
      case 7:
      {
        uint32 index = 0;
        if (type == 6)
        {
          uint8 small;
          if (!ReadBytes(&small, 1))
            return;
          index = small;
        }
        else
        {
          uint8 bytes[2];
          if (!ReadBytes(bytes, 2))
            return;
          index = static_cast<uint32>(bytes[0] | (bytes[1] << 8));
        }
        // Added in 64 bits, so a large base cannot wrap around to a valid index. Index 5 with base
        // 300 names constant 305.
        const uint64 at = static_cast<uint64>(index) + mConstantBase;
        if (at >= static_cast<uint64>(mACF->mConstants.GetLength()))
        {
          Fail(u"constant index plus base past the pool");
          return;
        }
        const ZUString& constant = mACF->mConstants[static_cast<int32>(at)];
        PushTextBytes(reinterpret_cast<const uint8*>(constant.GetCString()), constant.GetStringLength());
        break;
      }
      case 9:
        Push(ZUVGValue::Null());
        break;
      case 10:
        Push(ZUVGValue::Undefined());
        break;
      // The size of an unknown item's data is not known, so the counter could not be moved to the
      // next item.
      default:
        Fail(u"false");
        return;
    }
  }
}

// Removes the top value by cutting its bytes off. Only a string goes through Pop, because its size
// has to be read from its count.
void ZUVGInterpreter::Discard()
{
  const int32 type = PeekType();
  int32 payload = 0;
  switch (type)
  {
    case EVGDT_String:
      Pop();
      return;
    case 1:
    case 3:
    case 5:
    case 8:
      payload = 4;
      break;
    case 2:
      payload = 1;
      break;
    case 4:
      payload = 8;
      break;
    case 9:
    case 10:
      break;
    case -1:
      Fail(u"stack underflow");
      return;
    default:
      Fail(u"false");
      return;
  }
  if (mStack.GetLength() - mStackFloor < payload + 1)
  {
    Fail(u"stack underflow");
    return;
  }
  mStack.SetLength(mStack.GetLength() - payload - 1);
}

void ZUVGInterpreter::GetVariable()
{
  ZUID name;
  if (PeekType() != EVGDT_String)
  {
    Fail(u"type == EVGDT_String");
    return;
  }
  int32 start = 0;
  int32 textUnits = 0;
  if (!PopStringUnits(&start, &textUnits))
    return;
  // Decoded here instead of through PopName because the text itself is needed for the reserved
  // names below. These come before any variable of the same name.
  const NameText text(mStack.GetBasePtr() + start, textUnits);
  if (text.Is(u"-root"))
  {
    ZUVGAObject* root = GetRootInstance();
    Push(root ? ZUVGValue::Object(root) : ZUVGValue::Undefined());
    return;
  }
  if (text.Is(u"-parent"))
  {
    ZUVGAObject* parent = mThisInstance ? mThisInstance->GetParentInstance() : nullptr;
    Push(parent ? ZUVGValue::Object(parent) : ZUVGValue::Undefined());
    return;
  }
  if (text.Is(u"this"))
  {
    Push(mThisInstance ? ZUVGValue::Object(mThisInstance) : ZUVGValue::Undefined());
    return;
  }
  name = ZUID(text.Get(), 0);
  ZUVGValue value = mEnvironment->LookUp(name);
  // A child instance is the last resort, so a variable hides a child of the same name. When
  // neither exists undefined is pushed and the script goes on.
  if (value.mType == EVGDT_Undefined && mThisInstance)
  {
    if (ZUVGCharacterInstanceData* child = mThisInstance->FindChild(name))
      value = ZUVGValue::Object(child);
  }
  Push(value);
}

void ZUVGInterpreter::CallMethod()
{
  ZUID name;
  ZUVGAObject* object = nullptr;
  // From the top, the stack holds the method name, the object, the argument count and then the
  // arguments.
  if (!PopName(&name, true) || !PopObject(&object))
    return;
  ZUVGValue callee = ZUVGValue::Undefined();
  // A null object skips the lookup and leaves the callee undefined. The call then drops its
  // arguments and yields undefined, whereas a missing method on a live object fails.
  if (object)
  {
    bool ok = true;
    callee = object->ReadMember(name, &ok);
    if (!ok)
    {
      Fail(u"mVGAClass->mEnvironment");
      return;
    }
    // A native method finds the argument count still on top of the stack, above its arguments.
    // Nothing is popped or pushed for it here, unlike for a native reached through CallValue.
    if (callee.mType == EVGDT_NativeFunction)
    {
      if (callee.mNative)
        callee.mNative(this, object);
      return;
    }
    if (callee.mType != EVGDT_Function)
    {
      Fail(u"0");
      return;
    }
  }
  mReturnValue = ZUVGValue::Undefined();
  const int32 count = Pop().ToInteger();
  if (mFailed)
    return;
  // With the object's environment as parent, the function's free names resolve to the object's
  // members and then to those of its classes. A null parent goes only with an undefined callee,
  // which gets no frame.
  CallValue(callee, object ? object->GetOrCreateEnvironment() : nullptr, count, object);
}

void ZUVGInterpreter::Execute(uint8 inOpcode)
{
  switch (inOpcode)
  {
    // Opcode 0 starts the current sprite and opcode 1 stops it; without a current sprite both do
    // nothing.
    case 0:
    case 1:
      if (mThisInstance && mThisInstance->IsSprite())
        mThisInstance->SetPlaying(inOpcode == 0, false);
      break;
    case 2:
      break;
    case 3:
    {
      uint8 bytes[2];
      // The operand is read first, even when there is no sprite to use it, so the counter always
      // gets past it. The frame is just noted as pending here.
      if (ReadBytes(bytes, 2) && mThisInstance && mThisInstance->IsSprite())
        static_cast<ZUVGSpriteInstanceData*>(mThisInstance)->mPendingFrame = bytes[0] | (bytes[1] << 8);
      break;
    }
    case 4:
    {
      ZUString label;
      if (ReadString(&label) && mThisInstance && mThisInstance->IsSprite())
      {
        ZUVGSpriteInstanceData* sprite = static_cast<ZUVGSpriteInstanceData*>(mThisInstance);
        sprite->mPendingFrame = sprite->mSprite->FindFrameIndexByLabel(ZUID(label.GetCString(), 0));
      }
      break;
    }
    case 5:
      PushItems();
      break;
    case 6:
      Discard();
      break;
    case 7:
      GetVariable();
      break;
    case 8:
      CallMethod();
      break;
    // The base belongs to the current frame. It is saved when a function is called and comes back
    // when the function ends.
    case 9:
    {
      uint8 bytes[4];
      if (ReadBytes(bytes, 4))
        mConstantBase = static_cast<uint32>(bytes[0]) | (static_cast<uint32>(bytes[1]) << 8) |
                        (static_cast<uint32>(bytes[2]) << 16) | (static_cast<uint32>(bytes[3]) << 24);
      break;
    }
    case 10:
    {
      const ZUVGValue value = Pop();
      if (!mFailed)
        ZFPrintf(gTextWriter, u"VGTrace: %ls", value.ToTraceText().GetCString());
      break;
    }
    // The value lies on top and the name beneath it. Assign is used, so a variable of an outer
    // scope is updated rather than hidden.
    case 11:
    case 13:
    {
      const ZUVGValue value = Pop();
      ZUID name;
      if (!mFailed && PopName(&name, false))
        mEnvironment->Assign(name, value);
      break;
    }
    case 12:
    {
      ZUID name;
      if (PopName(&name, false))
        mEnvironment->Assign(name, ZUVGValue::Undefined());
      break;
    }
    // The sum is a float whatever the operand types, so integers above 2^24 lose precision:
    // 16777216 plus 1 stays 16777216.
    case 14:
    case 15:
    {
      const ZUVGValue a = Pop();
      const ZUVGValue b = Pop();
      if (!mFailed)
        Push(ZUVGValue::Float(b.ToNumber() + a.ToNumber()));
      break;
    }
    // The two operands are separate indices into the same function array, one for the body and one
    // whose id serves as the name. A null id means an anonymous function, which is pushed instead
    // of bound.
    case 16:
    {
      uint8 bytes[4];
      if (!ReadBytes(bytes, 4))
        break;
      const int32 functionIndex = static_cast<int16>(bytes[0] | (bytes[1] << 8));
      const int32 nameIndex = static_cast<int16>(bytes[2] | (bytes[3] << 8));
      const int32 count = mACF->mFunctions.GetLength();
      if (functionIndex < 0 || functionIndex >= count || nameIndex < 0 || nameIndex >= count)
      {
        Fail(u"function index past mFunctions");
        break;
      }
      // The handle refers to the array element itself, so mFunctions must not be reallocated while
      // scripts hold such values.
      const ZUVGValue value = ZUVGValue::Function(&mACF->mFunctions[functionIndex]);
      const ZUID& name = mACF->mFunctions[nameIndex].mID;
      if (name == ZUID::sNullID)
        Push(value);
      else
        mEnvironment->Define(name, value);
      break;
    }
    // Stores the top value in a register and leaves it on the stack as well.
    case 17:
    {
      uint8 slot;
      if (!ReadBytes(&slot, 1))
        break;
      const ZUVGValue top = Pop();
      if (mFailed)
        break;
      Push(top);
      if (ZUVGValue* value = Register(slot))
        *value = top;
      break;
    }
    case 18:
    {
      ZUID name;
      if (!PopName(&name, true))
        break;
      mReturnValue = ZUVGValue::Undefined();
      const int32 count = Pop().ToInteger();
      // No object is passed, so a function that asks for this, super or parent to be preloaded
      // fails when called this way.
      if (!mFailed)
        CallFunctionByNameInternal(name, count, nullptr);
      break;
    }
    case 19:
    {
      const ZUVGValue value = Pop();
      ZUID name;
      ZUVGAObject* object = nullptr;
      // From the top come the value, the name and the object. Assigning to a null object drops the
      // value without a failure.
      if (!mFailed && PopName(&name, false) && PopObject(&object) && object)
        object->SetVariable(name, value);
      break;
    }
    case 20:
    {
      ZUID name;
      ZUVGAObject* object = nullptr;
      if (!PopName(&name, true) || !PopObject(&object))
        break;
      ZUVGValue result = ZUVGValue::Undefined();
      if (object)
      {
        bool ok = true;
        result = object->ReadMember(name, &ok);
        if (!ok)
        {
          Fail(u"mVGAClass->mEnvironment");
          break;
        }
        // When the object's own members and children have no such name, the children of the
        // instance running the script are tried.
        if (result.mType == EVGDT_Undefined && object->IsSprite() && mThisInstance)
        {
          if (ZUVGCharacterInstanceData* child = mThisInstance->FindChild(name))
            result = ZUVGValue::Object(child);
        }
      }
      Push(result);
      break;
    }
    // Opcode 21 pops a condition and jumps when it is true, while 22 jumps without touching the
    // stack. The offset is read in both cases, so execution continues behind it when the jump is
    // not taken.
    case 21:
    case 22:
    {
      uint8 bytes[2];
      if (!ReadBytes(bytes, 2))
        break;
      const int32 offset = static_cast<int16>(bytes[0] | (bytes[1] << 8));
      bool take = true;
      if (inOpcode == 21)
        take = Pop().ToBool();
      if (!mFailed && take)
        Jump(offset);
      break;
    }
    case 23:
    {
      const ZUVGValue value = Pop();
      if (!mFailed)
        Push(ZUVGValue::Bool(!value.ToBool()));
      break;
    }
    // The type on top decides how both are compared, so order matters: float 2.7 below integer 2
    // is truncated and equal, but integer 2 below float 2.7 is not.
    case 24:
    {
      const ZUVGValue a = Pop();
      const ZUVGValue b = Pop();
      if (mFailed)
        break;
      ZUVGValue result = ZUVGValue::Bool(false);
      switch (a.mType)
      {
        case EVGDT_String:
          result = ZUVGValue::Bool(b.ToText() == a.mText);
          break;
        case EVGDT_Float:
          result = ZUVGValue::Bool(b.ToNumber() == a.GetFloat());
          break;
        case EVGDT_Integer:
          result = ZUVGValue::Bool(b.ToInteger() == a.GetInt());
          break;
        case EVGDT_Object:
          result = ZUVGValue::Bool(b.mPayload == a.mPayload);
          break;
        case EVGDT_Null:
          result = ZUVGValue::Bool(b.mType == EVGDT_Null);
          break;
        // Undefined on top is equal to nothing, not even to another undefined.
        case EVGDT_Undefined:
          break;
        default:
          // A boolean, a function or a tag-2/4 value on top answers with its own payload.
          result.mPayload = a.mPayload;
          break;
      }
      Push(result);
      break;
    }
    case 25:
    {
      const ZUVGValue value = Pop();
      if (!mFailed)
      {
        Push(value);
        Push(value);
      }
      break;
    }
    case 26:
    {
      const ZUVGValue value = Pop();
      if (!mFailed)
        Push(ZUVGValue::String(value.ToText()));
      break;
    }
    // The value pushed first is the left operand: pushing 3, then 5, makes opcodes 27 and 28 test
    // 3 < 5 and opcode 29 test 3 > 5. Both are compared as floats, and NaN gives false.
    case 27:
    case 28:
    case 29:
    {
      const ZUVGValue a = Pop();
      const ZUVGValue b = Pop();
      if (!mFailed)
        Push(ZUVGValue::Bool(inOpcode == 29 ? b.ToNumber() > a.ToNumber() : b.ToNumber() < a.ToNumber()));
      break;
    }
    // An unknown opcode is skipped as a single byte, so execution goes on with the byte after it.
    default:
      break;
  }
}
