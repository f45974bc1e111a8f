// The vector-graphics script runtime: typed values on a byte stack, variable environments,
// the objects scripts can hold, and the one interpreter (gVGInterpreter) that runs frame
// scripts, button scripts and functions.
//
// Byte code (the actions of ZCVGActionsConstantsFunctions): one opcode byte, then its operands,
// little-endian and unaligned. A string operand is an int16 count N of UTF-16 units that counts
// the stored terminator (0: empty, no units); its text ends at the first zero unit. Jump
// offsets (int16) count from the byte after the operand. Opcodes:
//   0 play  1 stop  2 nop  3 goto frame (u16)  4 goto label (string)  5 push (u8 count, items)
//   6 discard  7 get variable  8 call method  9 constant base (u32)  10 trace  11/13 set var
//   12 declare var  14/15 add  16 define function (i16 function, i16 name record)
//   17 store register (u8)  18 call function  19 set member  20 get member  21 if (i16)
//   22 jump (i16)  23 not  24 equals  25 dup  26 to string  27/28 less  29 greater
//   30-255 one-byte no-ops.
// Push items: 0 string, 1 float, 2 register (u8), 4 eight raw bytes (tag 4), 5 int32,
// 6 constant (u8 + base), 7 constant (u16 + base), 9 null, 10 undefined.
//
// Stack layout: payload then one tag byte (the top byte is the tag). Strings: 2N unit bytes,
// N (16 bits), tag 0; tags 1, 3, 5, 8, 11: four bytes; tag 2: one byte; tag 4: eight bytes;
// the others the tag alone. Object and function values carry a 32-bit handle, never a pointer:
// a handle whose object or function is gone reads as none.
//
// Malformed scripts never stop the program: the script ends with one "VGScript error: %ls"
// line, frames and stack go back to where the host entered (plus undefined for a call).
#pragma once

#include "engine/ui/VectorGraphics.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"

class ZUVGInterpreter;
class ZUVGAObject;
class ZUVGCharacterInstanceData;

enum EVGDataType : int32
{
  EVGDT_String = 0,
  EVGDT_Float = 1,
  EVGDT_Bool = 3,
  EVGDT_Integer = 5,
  EVGDT_Object = 8,
  EVGDT_Null = 9,
  EVGDT_Undefined = 10,
  EVGDT_Function = 11,
  EVGDT_NativeFunction = 12,
};

// A host function a script can call: it pops its own arguments and pushes its own result.
typedef void (*ZFVGNativeFunction)(ZUVGInterpreter* inInterpreter, ZUVGAObject* inThis);

// Limits that keep a hostile script bounded.
static const int32 kVGMaxStackBytes = 1 << 20;
static const int32 kVGMaxCallDepth = 256;
static const int32 kVGMaxInstructionsPerEntry = 1000000;

struct ZUVGValue
{
  int32 mType = EVGDT_String;  // registers start as empty strings
  uint32 mPayload = 0;         // float bits, int32, 0/1, or a handle, by tag
  ZUString mText;
  ZFVGNativeFunction mNative = nullptr;  // tag 12 in a variable (lost on the stack)

  static ZUVGValue Undefined();
  static ZUVGValue Null();
  static ZUVGValue Float(float inValue);
  static ZUVGValue Integer(int32 inValue);
  static ZUVGValue Bool(bool inValue);
  static ZUVGValue String(const ZUString& inText);
  static ZUVGValue Object(ZUVGAObject* inObject);
  static ZUVGValue Function(const ZCVGAFunction* inFunction);
  static ZUVGValue Native(ZFVGNativeFunction inFunction);

  float GetFloat() const;
  int32 GetInt() const { return static_cast<int32>(mPayload); }
  // The live object or function the handle names, or null.
  ZUVGAObject* GetObject() const;
  const ZCVGAFunction* GetFunction() const;

  // Conversions.
  float ToNumber() const;
  int32 ToInteger() const;
  bool ToBool() const;
  ZUString ToText() const;
  ZUString ToTraceText() const;
};

struct ZUVGBinding
{
  ZUID mName;
  ZUVGValue mValue;
};

// Variables: bindings searched from the start, then the parent's.
class ZUVGEnvironment
{
public:
  explicit ZUVGEnvironment(ZUVGEnvironment* inParent) : mParent(inParent) {}

  ZUVGValue* Find(const ZUID& inName);
  // Along the chain; undefined when absent. outFoundIn (may be null) gets the environment.
  ZUVGValue LookUp(const ZUID& inName, ZUVGEnvironment** outFoundIn = nullptr);
  void Define(const ZUID& inName, const ZUVGValue& inValue);
  void Assign(const ZUID& inName, const ZUVGValue& inValue);

  ZUArray<ZUVGBinding> mBindings;
  ZUVGEnvironment* mParent;
};

// Anything a script can hold as an object value. Each gets a handle at construction and loses
// it at destruction, so values that name it become weak references.
class ZUVGAObject
{
public:
  explicit ZUVGAObject(ZUVGAObject* inClass);
  ZUVGAObject(const ZUVGAObject&) = delete;
  ZUVGAObject& operator=(const ZUVGAObject&) = delete;

  virtual void SetVariable(const ZUID& inName, const ZUVGValue& inValue);
  virtual bool IsSprite() const { return false; }
  virtual bool IsInstance() const { return false; }
  virtual ~ZUVGAObject();
  virtual ZUVGAObject* GetParentInstance() const { return nullptr; }

  ZUVGEnvironment* GetOrCreateEnvironment();
  // A member as the get-member and call-method instructions read it (ok false: the class has
  // no environment).
  ZUVGValue ReadMember(const ZUID& inName, bool* outOk);
  // Binds a host function under the name (through SetVariable).
  void BindNative(const ZChar* inName, ZFVGNativeFunction inFunction);
  uint32 GetHandle() const { return mHandle; }
  static ZUVGAObject* FromHandle(uint32 inHandle);

  ZUVGEnvironment* mEnvironment = nullptr;
  ZUVGAObject* mVGAClass;

private:
  uint32 mHandle;
};

// The function record a handle names (0 for none), registering it on first use.
uint32 ZFVGFunctionHandle(const ZCVGAFunction* inFunction);
const ZCVGAFunction* ZFVGFunctionFromHandle(uint32 inHandle);

struct ZUVGStackFrame
{
  const ZCVGActionsConstantsFunctions* mACF = nullptr;
  int32 mPC = 0;
  ZUVGEnvironment* mEnvironment = nullptr;  // owned
  ZUArray<ZUVGValue> mRegisters;
  uint32 mConstantBase = 0;
};

class ZUVGInterpreter
{
public:
  ZUVGInterpreter();
  ~ZUVGInterpreter();

  // Runs a frame or button script in the base frame, as inInstance.
  void RunActions(const ZCVGActionsConstantsFunctions* inACF, ZUVGCharacterInstanceData* inInstance);
  // Runs the function bound to the name (the host's entry: the unused result is dropped).
  void CallFunctionByName(const ZUID& inName, int32 inArgCount, ZUVGAObject* inThis);
  void CallValue(const ZUVGValue& inValue, ZUVGEnvironment* inParentEnvironment, int32 inArgCount,
                 ZUVGAObject* inThis);

  // The stack.
  void Push(const ZUVGValue& inValue);
  void PushUndefined() { Push(ZUVGValue::Undefined()); }
  ZUVGValue Pop();
  bool PopName(ZUID* outName, bool inFindOnly);
  bool PopInteger(int32* outValue);
  bool PopObject(ZUVGAObject** outObject);
  // The tag of the top value (-1 on an empty stack).
  int32 PeekType() const;

  // Ends the running script with "VGScript error: %ls" (the first failure counts).
  void Fail(const ZChar* inWhat);
  bool HasFailed() const { return mFailed; }
  // The instructions the last host entry ran, nested entries included (its budget spent).
  int32 GetInstructionsRun() const { return kVGMaxInstructionsPerEntry - mInstructionBudget; }

  ZUVGEnvironment* GetGlobalEnvironment() { return mStackFrames[0].mEnvironment; }
  ZUVGEnvironment* GetCurrentEnvironment() { return mEnvironment; }
  ZUVGCharacterInstanceData* GetThisInstance() const { return mThisInstance; }
  void SetThisInstance(ZUVGCharacterInstanceData* inInstance) { mThisInstance = inInstance; }
  // The root of the this instance (null without one).
  ZUVGAObject* GetRootInstance() const;

  int32 mInputController = 0;
  ZUID mPreviousButtonName;
  int32 mWasButtonHilightedByController = 0;
  ZUArray<uint8> mStack;
  ZUArray<ZUVGStackFrame> mStackFrames;
  ZUVGValue mReturnValue;

private:
  struct EntryState
  {
    int32 mFrames;
    int32 mStackHeight;
    int32 mStackFloor;
  };
  // inArgCount: values the host pushed for the entry; they belong to it.
  EntryState BeginEntry(int32 inArgCount);
  // Where the top inCount values begin (the current height when they cannot be walked).
  int32 HeightBelowValues(int32 inCount) const;
  // Back to the entry's frames and stack after a failure; true when one happened.
  bool EndEntry(const EntryState& inState);
  void Run();
  void Execute(uint8 inOpcode);
  void PushFrame(const ZCVGActionsConstantsFunctions* inACF, int32 inRegisterCount,
                 ZUVGEnvironment* inParent);
  void PopFrame();
  void LoadTopFrame();
  void SaveTopFrame();
  void CallFunctionByNameInternal(const ZUID& inName, int32 inArgCount, ZUVGAObject* inThis);
  bool ReadBytes(void* outData, int32 inCount);
  bool ReadString(ZUString* outText);
  bool Jump(int32 inOffset);
  void PushBytes(const void* inData, int32 inCount, uint8 inTag);
  // Pushes a string of inTextUnits little-endian units (no terminator among them).
  void PushTextBytes(const uint8* inUnits, int32 inTextUnits);
  // Takes the top string off the stack without copying it: its units stay readable at
  // mStack's base + outStart until the next push.
  bool PopStringUnits(int32* outStart, int32* outTextUnits);
  void PushItems();
  void Discard();
  ZUVGValue* Register(uint32 inSlot);
  void GetVariable();
  void CallMethod();

  // The current frame, loaded from the top of mStackFrames.
  const ZCVGActionsConstantsFunctions* mACF = nullptr;
  int32 mPC = 0;
  uint32 mConstantBase = 0;
  ZUVGEnvironment* mEnvironment = nullptr;
  ZUVGCharacterInstanceData* mThisInstance = nullptr;
  int32 mEntryNesting = 0;
  // A script pops nothing below the height at which the host entered it, so a failed script
  // can always leave the stack as the host found it.
  int32 mStackFloor = 0;
  int32 mInstructionBudget = 0;
  bool mFailed = false;
  bool mFailureLogged = false;
};

extern ZUVGInterpreter* gVGInterpreter;
