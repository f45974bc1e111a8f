// Member variables by name, index and dotted path; values as numbers and text; comparison of
// values by primitive code; memory use of record instances.
#include "foundation/object/MemberVars.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/math/ZarnithMath.h"

#include <cstring>

// The three words of every dynamic array, whatever its element type.
static const ZUArray<uint8>& ZFArrayWords(const void* inAddress)
{
  return *static_cast<const ZUArray<uint8>*>(inAddress);
}

// ---------------------------------------------------------------------------------------------
// Lookup
// ---------------------------------------------------------------------------------------------

ZCMemberVar* ZORecord::GetMemberVar(const ZUID& inID)
{
  for (ZORecord* record = this; record; record = record->mParent)
  {
    ZCMemberVar* members = record->mMemberVars.GetBasePtr();
    for (int32 i = 0, n = record->mMemberVars.GetLength(); i < n; ++i)
    {
      if (members[i].mID == inID)
      {
        return &members[i];
      }
    }
  }
  return nullptr;
}

// Names come from text: a name the table has never seen cannot be a member.
static ZCMemberVar* ZFGetMemberVarByText(ZORecord* inRecord, const ZChar* inName)
{
  const ZUID id(inName, 0);
  return id.mNameIndex < 0 ? nullptr : inRecord->GetMemberVar(id);
}

int32 ZORecord::GetMemberVarIndex(const ZUID& inID)
{
  for (ZORecord* record = this; record; record = record->mParent)
  {
    for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
    {
      if (record->mMemberVars[i].mID == inID)
      {
        return i + record->mMemberVarsStartIndex;
      }
    }
  }
  ZFAssert(false);
  return -1;
}

ZCMemberVar* ZORecord::GetMemberVarByIndex(int32 inIndex)
{
  for (ZORecord* record = this; record; record = record->mParent)
  {
    const int32 local = inIndex - record->mMemberVarsStartIndex;
    if (local >= 0 && local < record->mMemberVars.GetLength())
    {
      return &record->mMemberVars[local];
    }
  }
  return nullptr;
}

ZCMemberVar* ZORecord::FindMemberVarFrom(const ZUID& inID, int32 inStartIndex, ZORecord* inStartRecord)
{
  ZORecord* record = inStartRecord;
  int32 index = inStartIndex;
  // A start outside this record's chain is never met again: one wrap is then the whole chain.
  int32 wraps = 0;
  for (;;)
  {
    if (index < record->mMemberVars.GetLength())
    {
      if (record->mMemberVars[index].mID == inID)
      {
        return &record->mMemberVars[index];
      }
      ++index;
    }
    else
    {
      if (record->mParent)
      {
        record = record->mParent;
      }
      else
      {
        record = this;
        if (++wraps > 1)
        {
          return nullptr;
        }
      }
      index = 0;
    }
    if (record == inStartRecord && index == inStartIndex)
    {
      return nullptr;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Addressing
// ---------------------------------------------------------------------------------------------

void* ZCMemberVar::GetAddress(void* inBase, int32 inIndex) const
{
  uint8* address = static_cast<uint8*>(inBase) + mOffset;
  if (inIndex == -1)
  {
    return address;
  }
  // A raw pointer's type is not written to data, so a loaded class holds none for it.
  const uint32 room = mDataType ? mDataType->GetCalcdSizeInRecord() : static_cast<uint32>(sizeof(void*));
  if (mArrayCount >= 1)
  {
    return address + static_cast<intptr_t>(inIndex) * room;
  }
  const ZUArray<uint8>& array = ZFArrayWords(address);
  if (inIndex >= 0 && inIndex < array.mCount)
  {
    return array.mData + static_cast<intptr_t>(inIndex) * room;
  }
  return ZO_NO_ELEMENT;
}

// The member's type code; a member without a data type is a raw pointer loaded from data.
static int32 ZFMemberCode(const ZCMemberVar* inMV)
{
  return inMV->mDataType ? inMV->mDataType->mPrimitiveDataType : ZODataType::EPDT_PtrMirror;
}

// The element a path or a text names: besides the dynamic array's end, a fixed member's count
// bounds the index too, since the index comes from text.
static void* ZFGetCheckedAddress(const ZCMemberVar* inMV, void* inBase, int32 inIndex)
{
  if (inMV->mArrayCount >= 1 && (inIndex < -1 || inIndex >= inMV->mArrayCount))
  {
    return ZO_NO_ELEMENT;
  }
  return inMV->GetAddress(inBase, inIndex);
}

// ---------------------------------------------------------------------------------------------
// Values as numbers
// ---------------------------------------------------------------------------------------------

template <class T>
static T ZFReadValue(const void* inAddress)
{
  T value;
  std::memcpy(&value, inAddress, sizeof(T));
  return value;
}

// Truncation toward zero, with the processor's answer for values out of range.
static int32 ZFDoubleToInt(double inValue)
{
  if (inValue > -2147483649.0 && inValue < 2147483648.0)
  {
    return static_cast<int32>(inValue);
  }
  return INT32_MIN;
}

int32 ZORecord::MemberVarToInt(void* inBase, ZCMemberVar* inMV, int32 inIndex)
{
  if (!inMV)
  {
    return 0;
  }
  const void* address = ZFGetCheckedAddress(inMV, inBase, inIndex);
  if (address == ZO_NO_ELEMENT)
  {
    return 0;
  }
  switch (inMV->mDataType->mPrimitiveDataType)
  {
    case ZODataType::EPDT_Byte:
      return ZFReadValue<uint8>(address);
    case ZODataType::EPDT_Short:
      return ZFReadValue<int16>(address);
    case ZODataType::EPDT_Char:
      return ZFReadValue<uint16>(address);
    case ZODataType::EPDT_Bool:
    case ZODataType::EPDT_Int:
    case ZODataType::EPDT_UInt:
      return ZFReadValue<int32>(address);
    case ZODataType::EPDT_Float:
      return ZFFloatToInt(ZFReadValue<float>(address));
    case ZODataType::EPDT_Double:
      return ZFDoubleToInt(ZFReadValue<double>(address));
    default:
      ZFAssert(0);
      return 0;
  }
}

float ZORecord::MemberVarToFloat(void* inBase, ZCMemberVar* inMV, int32 inIndex)
{
  if (!inMV)
  {
    return 0.0f;
  }
  const void* address = ZFGetCheckedAddress(inMV, inBase, inIndex);
  if (address == ZO_NO_ELEMENT)
  {
    return 0.0f;
  }
  switch (inMV->mDataType->mPrimitiveDataType)
  {
    case ZODataType::EPDT_Byte:
      return static_cast<float>(ZFReadValue<uint8>(address));
    case ZODataType::EPDT_Char:
      return static_cast<float>(ZFReadValue<uint16>(address));
    case ZODataType::EPDT_Short:
      return static_cast<float>(ZFReadValue<int16>(address));
    case ZODataType::EPDT_Bool:
    case ZODataType::EPDT_Int:
      return static_cast<float>(ZFReadValue<int32>(address));
    case ZODataType::EPDT_UInt:
      return static_cast<float>(ZFReadValue<uint32>(address));
    case ZODataType::EPDT_Float:
      return ZFReadValue<float>(address);
    case ZODataType::EPDT_Double:
      return static_cast<float>(ZFReadValue<double>(address));
    default:
      ZFAssert(0);
      return 0.0f;
  }
}

ZCVector3 ZORecord::MemberVarToVector3(void* inBase, ZCMemberVar* inMV, int32 inIndex)
{
  if (!inMV)
  {
    return ZCVector3(0.0f, 0.0f, 0.0f);
  }
  const void* address = ZFGetCheckedAddress(inMV, inBase, inIndex);
  if (address == ZO_NO_ELEMENT)
  {
    return ZCVector3(0.0f, 0.0f, 0.0f);
  }
  return ZFReadValue<ZCVector3>(address);
}

// ---------------------------------------------------------------------------------------------
// Values as text
// ---------------------------------------------------------------------------------------------

// The object a stored reference designates: interface pointers, and references to classes
// whose objects may stand for another, are shown as the object behind them. An interface
// pointer points into its object and its type is no ZISerializable: only its first slot may be
// called on it.
static ZOObject* ZFGetReferencedObject(const void* inAddress, const ZODataType* inClass)
{
  void* pointer = ZFReadValue<void*>(inAddress);
  if (!pointer)
    return nullptr;
  const ZORecord* type = static_cast<const ZORecord*>(inClass);
  if (type->IsAnyRecordFlags(0x80))
    return ZFGetInterfaceBaseObject(pointer);
  ZOObject* object = static_cast<ZOObject*>(pointer);
  return type->IsAnyRecordFlags(0x40 | 0x100) ? object->GetBaseObject() : object;
}

static bool ZFIsVector3Record(const ZODataType* inType)
{
  return inType->mID.mNumber <= 0 && ZFStrCmp(inType->mID.GetName(), u"ZCVector3") == 0;
}

void ZODataType::ValueToString(ZUString& outText, const void* inValue, ZODataType* inType)
{
  outText = ZUString();
  if (!inValue)
  {
    return;
  }
  switch (inType->mPrimitiveDataType)
  {
    case EPDT_Byte:
      outText = ZUString::Format(u"%d", int32(ZFReadValue<uint8>(inValue)));
      return;
    case EPDT_Short:
      outText = ZUString::Format(u"%d", int32(ZFReadValue<int16>(inValue)));
      return;
    case EPDT_Char:
      outText = ZUString::Format(u"%c", int32(ZFReadValue<uint16>(inValue)));
      return;
    case EPDT_Bool:
      outText = ZFReadValue<int32>(inValue) ? u"TRUE" : u"FALSE";
      return;
    case EPDT_Int:
    case EPDT_UInt:
      // Unsigned words from 2^31 on print as negative numbers, and read back the same way.
      outText = ZUString::Format(u"%d", ZFReadValue<int32>(inValue));
      return;
    case EPDT_Float:
      outText = ZUString::Format(u"%f", double(ZFReadValue<float>(inValue)));
      return;
    case EPDT_Double:
      outText = ZUString::Format(u"%f", ZFReadValue<double>(inValue));
      return;
    case EPDT_QWord:
      outText = u"QWORD";
      return;
    case EPDT_String:
      outText = *static_cast<const ZUString*>(inValue);
      return;
    case EPDT_ID:
      outText = static_cast<const ZUID*>(inValue)->ToString();
      return;
    case EPDT_Record:
      if (ZFIsVector3Record(inType))
      {
        const ZCVector3 v = ZFReadValue<ZCVector3>(inValue);
        outText = ZUString::Format(u"(%f, %f, %f)", double(v.mX), double(v.mY), double(v.mZ));
      }
      else
      {
        outText = u"Record!";
      }
      return;
    case EPDT_Class:
    {
      ZOObject* object = ZFGetReferencedObject(inValue, inType);
      outText = object ? object->GetFullPath() : ZUString(u"NULL");
      return;
    }
    default:
      // Word, FunctionTable, PtrMirror and Map have no text form.
      ZFAssert(0);
      return;
  }
}

void ZORecord::MemberVarToString(ZUString& outText, void* inBase, ZCMemberVar* inMV, int32 inIndex)
{
  if (!inMV)
  {
    outText = ZUString();
    return;
  }
  if (inBase == ZO_ZERO_VALUE_BASE)
  {
    // The text of a zero value of the member's type; every type with a text form fits.
    ZFAssert(inMV->mDataType->GetCalcdSizeInRecord() <= 16);
    alignas(8) uint8 zero[16] = {};
    ZODataType::ValueToString(outText, zero, inMV->mDataType);
    return;
  }
  void* address = ZFGetCheckedAddress(inMV, inBase, inIndex);
  ZODataType::ValueToString(outText, address == ZO_NO_ELEMENT ? nullptr : address, inMV->mDataType);
}

template <class T>
static void ZFWriteValue(void* outAddress, T inValue)
{
  std::memcpy(outAddress, &inValue, sizeof(T));
}

// The object's view of an interface type when its class implements it, else null.
static void* ZFGetImplementedInterface(ZOObject* inObject, ZORecord* inInterfaceType)
{
  if (!inObject)
    return nullptr;
  // Fills the class's table of interface views when it is still empty.
  void* view = ZFGetInterfacePointer(inObject, inInterfaceType);
  const ZOClass* objectClass = inObject->GetBaseObject()->mClass;
  for (int32 i = 0; i < objectClass->mVirtualFunctionTableTable.GetLength(); ++i)
  {
    if (objectClass->mVirtualFunctionTableTable[i].mID == inInterfaceType->mID)
      return view;
  }
  return nullptr;
}

void ZORecord::SetMemberVarFromString(void* inBase, ZCMemberVar* inMV, int32 inIndex, const ZChar* inText)
{
  if (!inMV)
  {
    return;
  }
  void* address = ZFGetCheckedAddress(inMV, inBase, inIndex);
  if (address == ZO_NO_ELEMENT)
  {
    return;
  }
  const ZChar* text = inText ? inText : u"";
  switch (inMV->mDataType->mPrimitiveDataType)
  {
    case ZODataType::EPDT_Byte:
      ZFWriteValue(address, static_cast<uint8>(ZFStrToInt(text)));
      return;
    case ZODataType::EPDT_Short:
      ZFWriteValue(address, static_cast<int16>(ZFStrToInt(text)));
      return;
    case ZODataType::EPDT_Char:
      ZFWriteValue(address, static_cast<uint16>(text[0]));
      return;
    case ZODataType::EPDT_Bool:
      ZFWriteValue(address, static_cast<int32>(ZFStrICmp(text, u"TRUE") == 0 ? 1 : 0));
      return;
    case ZODataType::EPDT_Int:
    case ZODataType::EPDT_UInt:
      ZFWriteValue(address, ZFStrToInt(text));
      return;
    case ZODataType::EPDT_Float:
      ZFWriteValue(address, static_cast<float>(ZFStrToDouble(text)));
      return;
    case ZODataType::EPDT_Double:
      ZFWriteValue(address, ZFStrToDouble(text));
      return;
    case ZODataType::EPDT_String:
      *static_cast<ZUString*>(address) = ZUString(text);
      return;
    case ZODataType::EPDT_ID:
      *static_cast<ZUID*>(address) = ZUID(text, 1);
      return;
    case ZODataType::EPDT_Class:
    {
      // A text with a blank is not a name: it leaves the reference alone.
      if (*ZFFindWhitespace(text))
      {
        return;
      }
      ZOObject* object = ZFGetObjectByPathOrID(text);
      if (!object)
      {
        object = ZFFindOrLoadObject(text);
      }
      if (object == ZO_LOAD_PENDING)
      {
        object = nullptr;
      }
      ZORecord* type = static_cast<ZORecord*>(inMV->mDataType);
      if (type->IsAnyRecordFlags(0x80))
      {
        // An interface member holds the object's view of the interface; an object whose
        // class has none leaves it null, as one of another class does a class member.
        ZFWriteValue(address, ZFGetImplementedInterface(object, type));
        return;
      }
      if (object && !object->IsOfClass(static_cast<ZOClass*>(type)))
      {
        object = nullptr;
      }
      ZFWriteValue(address, object);
      return;
    }
    case ZODataType::EPDT_QWord:
      ZFWriteValue(address, static_cast<uint64>(0));
      ZFAssert(0);
      return;
    default:
      // Records, Word, FunctionTable, PtrMirror and Map have no text form.
      ZFAssert(0);
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------------

// Splits a path at its first dot: the head (the whole path without a dot) and what follows.
struct ZCPathSplit
{
  ZUString mHead;
  const ZChar* mRest;  // null without a dot

  explicit ZCPathSplit(const ZChar* inPath)
  {
    const int32 dot = ZFFindChar(inPath, u'.');
    if (dot < 0)
    {
      mHead = ZUString(inPath);
      mRest = nullptr;
    }
    else
    {
      mHead = ZUString(inPath, dot);
      mRest = inPath + dot + 1;
    }
  }
};

// The object held by a reference member, through the base object for interface pointers.
static ZOObject* ZFGetHeldObject(const void* inAddress, const ZODataType* inClass)
{
  void* pointer = ZFReadValue<void*>(inAddress);
  if (pointer && static_cast<const ZORecord*>(inClass)->IsAnyRecordFlags(0x80))
    return ZFGetInterfaceBaseObject(pointer);
  return static_cast<ZOObject*>(pointer);
}

// Each step of a path read through an object reference goes through the object's own
// GetMemberVarAsString (which may be overridden), so the walk recurses once per such step.
// Paths come from console lines and UI text: the depth is capped per thread so that a long
// path through a self-reference cannot exhaust the stack.
static const int32 kMaxMemberPathDepth = 256;
static thread_local int32 sMemberPathDepth = 0;

namespace
{
struct ZCMemberPathDepthGuard
{
  ZCMemberPathDepthGuard() { ++sMemberPathDepth; }
  ~ZCMemberPathDepthGuard() { --sMemberPathDepth; }
  ZCMemberPathDepthGuard(const ZCMemberPathDepthGuard&) = delete;
  ZCMemberPathDepthGuard& operator=(const ZCMemberPathDepthGuard&) = delete;
};
}  // namespace

namespace
{
enum EElementStep
{
  EES_Element,  // ioIndex and ioRest name the element and the path inside it
  EES_Length,   // the path asked for the array's length, which is in outText
  EES_Invalid   // an element segment that does not start with a digit
};

// The element step of a path through an array member: "<n>.<rest>" picks element n, "Length"
// alone asks for the length. A single value has no element step.
EElementStep ReadElementStep(ZCMemberVar* inMember, void* inBase, const ZChar*& ioRest, int32& outIndex,
                             ZUString& outText)
{
  outIndex = 0;
  if (inMember->mArrayCount == 1)
    return EES_Element;
  const int32 dot = ZFFindChar(ioRest, u'.');
  if (dot >= 0)
  {
    if (!ZFIsDigit(ioRest[0]))
      return EES_Invalid;
    outIndex = ZFStrToInt(ioRest);
    ioRest += dot + 1;
    return EES_Element;
  }
  if (ZFStrCmp(ioRest, u"Length") == 0)
  {
    // A fixed array's length is its count; its storage has no array header.
    const int32 length = inMember->mArrayCount > 1 ? inMember->mArrayCount
                                                   : ZFArrayWords(inMember->GetAddress(inBase, -1)).mCount;
    outText = ZUString::Format(u"%d", length);
    return EES_Length;
  }
  return EES_Element;
}
}  // namespace

int ZORecord::GetMemberVarAsString(void* inBase, const ZChar* inPath, ZUString& outText)
{
  const ZCMemberPathDepthGuard depth;
  if (sMemberPathDepth > kMaxMemberPathDepth)
  {
    ZFPrintf(gTextWriter, u"Member path is nested too deeply (more than %d steps)", kMaxMemberPathDepth);
    return 0;
  }
  const ZCPathSplit split(inPath);
  ZCMemberVar* member = ZFGetMemberVarByText(this, split.mHead.GetCString());
  if (!split.mRest)
  {
    if (!member)
    {
      return 0;
    }
    MemberVarToString(outText, inBase, member, 0);
    return 1;
  }
  if (!member || !member->mDataType)
  {
    return 0;
  }
  const ZChar* rest = split.mRest;
  switch (member->mDataType->mPrimitiveDataType)
  {
    case EPDT_Class:
    {
      int32 index = 0;
      const EElementStep step = ReadElementStep(member, inBase, rest, index, outText);
      if (step != EES_Element)
        return step == EES_Length ? 1 : 0;
      void* address = ZFGetCheckedAddress(member, inBase, index);
      if (address == ZO_NO_ELEMENT)
      {
        outText = ZUString();
        return 0;
      }
      ZOObject* object = ZFGetHeldObject(address, member->mDataType);
      if (!object)
      {
        return 0;
      }
      return object->GetMemberVarAsString(rest, outText);
    }
    case EPDT_Record:
    {
      // An array of records takes its element number as an array of references does: read
      // literally, every element would be element 0 with the number taken for a member name.
      int32 index = 0;
      const EElementStep step = ReadElementStep(member, inBase, rest, index, outText);
      if (step != EES_Element)
        return step == EES_Length ? 1 : 0;
      void* address = ZFGetCheckedAddress(member, inBase, index);
      if (address == ZO_NO_ELEMENT)
      {
        outText = ZUString();
        return 0;
      }
      return static_cast<ZORecord*>(member->mDataType)->GetMemberVarAsString(address, rest, outText);
    }
    default:
      return 0;
  }
}

int ZOObject::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  return mClass->GetMemberVarAsString(this, inPath, outValue);
}

// The element number of a full path's array step ("mColors.3.mR"): the path's index applies to
// every level without one, but a number cannot be a member name, and taken as one the walk
// would end there. Like the element step of GetMemberVarAsString, it needs more path after it.
static int32 ZFReadFullPathElement(const ZCMemberVar* inMember, const ZChar*& ioRest, int32 inIndex)
{
  if (inMember->mArrayCount == 1 || !ZFIsDigit(ioRest[0]))
    return inIndex;
  const int32 dot = ZFFindChar(ioRest, u'.');
  if (dot < 0)
    return inIndex;
  const int32 element = ZFStrToInt(ioRest);
  ioRest += dot + 1;
  return element;
}

void* ZORecord::GetFullPathMemberVarRef(void* inBase, const ZChar* inPath, int32 inIndex, ZCMemberVar*& outMV)
{
  ZORecord* record = this;
  void* base = inBase;
  const ZChar* path = inPath;
  outMV = nullptr;
  for (;;)
  {
    const ZCPathSplit split(path);
    ZCMemberVar* member = ZFGetMemberVarByText(record, split.mHead.GetCString());
    outMV = member;
    if (!member)
    {
      return nullptr;
    }
    const ZChar* rest = split.mRest;
    const int32 index = rest ? ZFReadFullPathElement(member, rest, inIndex) : inIndex;
    void* address = ZFGetCheckedAddress(member, base, index);
    if (address == ZO_NO_ELEMENT)
    {
      return nullptr;
    }
    if (!rest)
    {
      return address;
    }
    // A whole dynamic array is neither a record nor a reference: there is nothing to step into.
    const int32 code = member->mArrayCount == 0 && index == -1 ? -1 : ZFMemberCode(member);
    switch (code)
    {
      case EPDT_Record:
        record = static_cast<ZORecord*>(member->mDataType);
        base = address;
        break;
      case EPDT_Class:
      {
        ZOObject* object = ZFGetHeldObject(address, member->mDataType);
        if (!object)
        {
          ZFPrintf(gTextWriter, u"ACK!  GetFullPathMemberVarRef Hit Null at %ls",
                   member->mID.ToString().GetCString());
          return nullptr;
        }
        record = object->mClass;
        base = object;
        break;
      }
      default:
        ZFPrintf(gTextWriter, u"ACK!  GetFullPathMemberVarRef Can't deref after %ls",
                 member->mID.ToString().GetCString());
        return nullptr;
    }
    path = rest;
  }
}

void ZORecord::GetFullPathMemberVarAsString(ZUString& outText, void* inBase, const ZChar* inPath,
                                            int32 inIndex)
{
  // "<array>.Length" asks for a length, which the element walk answers; this walk would step
  // into an element and look for a member called Length.
  const int32 pathLength = ZFStrLen(inPath);
  if (pathLength > 7 && ZFStrCmp(inPath + pathLength - 7, u".Length") == 0)
  {
    if (!GetMemberVarAsString(inBase, inPath, outText))
      outText = ZUString();
    return;
  }
  ZCMemberVar* member = nullptr;
  void* address = GetFullPathMemberVarRef(inBase, inPath, inIndex, member);
  if (!address)
  {
    outText = ZUString();
    return;
  }
  // The path comes from text: a member with no text form is refused, not asserted on.
  switch (ZFMemberCode(member))
  {
    case ZODataType::EPDT_Word:
    case ZODataType::EPDT_FunctionTable:
    case ZODataType::EPDT_PtrMirror:
    case ZODataType::EPDT_Map:
      ZFPrintf(gTextWriter, u"ACK!  Can't get member var %ls as text", member->mID.ToString().GetCString());
      outText = ZUString();
      return;
    default:
      break;
  }
  ZODataType::ValueToString(outText, address, member->mDataType);
}

// Whether SetMemberVarFromString can write the member's type from text.
static bool ZFHasTextForm(const ZCMemberVar* inMV)
{
  switch (ZFMemberCode(inMV))
  {
    case ZODataType::EPDT_Word:
    case ZODataType::EPDT_FunctionTable:
    case ZODataType::EPDT_PtrMirror:
    case ZODataType::EPDT_Map:
    case ZODataType::EPDT_Record:
      return false;
    default:
      return true;
  }
}

void ZORecord::SetFullPathMemberVarFromString(void* inBase, const ZChar* inPath, int32 inIndex,
                                              const ZChar* inText)
{
  const ZCPathSplit head(inPath);
  ZORecord* record = this;
  void* base = inBase;
  const ZChar* path = inPath;
  for (;;)
  {
    const ZCPathSplit split(path);
    if (!split.mRest)
    {
      ZCMemberVar* member = ZFGetMemberVarByText(record, path);
      // A path typed by hand may name a member without a text form; setting one is a caller's
      // fault that would stop the program.
      if (member && !ZFHasTextForm(member))
      {
        ZFPrintf(gTextWriter, u"ACK!  Can't set member var %ls from text", member->mID.ToString().GetCString());
        break;
      }
      record->SetMemberVarFromString(base, member, inIndex, inText);
      break;
    }
    ZCMemberVar* member = ZFGetMemberVarByText(record, split.mHead.GetCString());
    if (!member)
    {
      ZFPrintf(gTextWriter, u"ACK!  Can't find member var %ls", split.mHead.GetCString());
      break;
    }
    const ZChar* rest = split.mRest;
    const int32 index = ZFReadFullPathElement(member, rest, inIndex);
    void* address = ZFGetCheckedAddress(member, base, index);
    if (address == ZO_NO_ELEMENT)
    {
      break;
    }
    // A whole dynamic array is neither a record nor a reference: there is nothing to step into.
    const int32 code = member->mArrayCount == 0 && index == -1 ? -1 : ZFMemberCode(member);
    if (code == EPDT_Record)
    {
      record = static_cast<ZORecord*>(member->mDataType);
      base = address;
    }
    else if (code == EPDT_Class)
    {
      ZOObject* object = ZFGetHeldObject(address, member->mDataType);
      if (!object)
      {
        break;
      }
      // An interface type describes none of its object's members, and its pointer is not the
      // object's address: the walk goes on in the object's own class.
      record = static_cast<ZORecord*>(member->mDataType)->IsAnyRecordFlags(0x80)
                   ? object->mClass
                   : static_cast<ZORecord*>(member->mDataType);
      base = object;
    }
    else
    {
      ZFPrintf(gTextWriter, u"ACK!  Can't derefer after %ls", member->mID.ToString().GetCString());
      break;
    }
    path = rest;
  }

  if (mPrimitiveDataType == EPDT_Class)
  {
    static_cast<ZOObject*>(inBase)->OnMemberVarChanged(head.mHead.GetCString());
  }
}

// ---------------------------------------------------------------------------------------------
// Comparison
// ---------------------------------------------------------------------------------------------

bool ZODataType::IsValueEqual(const void* inA, const void* inB)
{
  switch (mPrimitiveDataType)
  {
    case EPDT_Byte:
      return std::memcmp(inA, inB, 1) == 0;
    case EPDT_Short:
    case EPDT_Char:
      return std::memcmp(inA, inB, 2) == 0;
    case EPDT_Bool:
    case EPDT_Int:
    case EPDT_UInt:
    case EPDT_Float:
      // Floats compare their bits: 0.0 and -0.0 differ.
      return std::memcmp(inA, inB, 4) == 0;
    case EPDT_Double:
    case EPDT_QWord:
      return std::memcmp(inA, inB, 8) == 0;
    case EPDT_Class:
      return std::memcmp(inA, inB, sizeof(void*)) == 0;
    case EPDT_String:
      return *static_cast<const ZUString*>(inA) == *static_cast<const ZUString*>(inB);
    case EPDT_ID:
      return *static_cast<const ZUID*>(inA) == *static_cast<const ZUID*>(inB);
    case EPDT_Record:
      return static_cast<ZORecord*>(this)->IsValueEqual(inA, inB);
    default:
      // Word, FunctionTable, PtrMirror and Map have no value to compare.
      ZFAssert(0);
      return true;
  }
}

bool ZCMemberVar::IsValueEqual(const void* inBaseA, const void* inBaseB) const
{
  if (!mDataType)
  {
    return true;
  }
  const uint8* a = static_cast<const uint8*>(inBaseA) + mOffset;
  const uint8* b = static_cast<const uint8*>(inBaseB) + mOffset;
  int32 count = mArrayCount;
  if (mArrayCount == 0)
  {
    const ZUArray<uint8>& arrayA = ZFArrayWords(a);
    const ZUArray<uint8>& arrayB = ZFArrayWords(b);
    if (arrayA.mCount != arrayB.mCount)
    {
      return false;
    }
    count = arrayA.mCount;
    a = arrayA.mData;
    b = arrayB.mData;
  }
  if (count < 1)
  {
    return true;
  }
  const uint32 room = mDataType->GetCalcdSizeInRecord();
  const int32 code = mDataType->mPrimitiveDataType;
  if ((code >= ZODataType::EPDT_Byte && code <= ZODataType::EPDT_QWord) || code == ZODataType::EPDT_ID)
  {
    return std::memcmp(a, b, static_cast<size_t>(count) * room) == 0;
  }
  for (int32 i = 0; i < count; ++i)
  {
    if (!mDataType->IsValueEqual(a + static_cast<size_t>(i) * room, b + static_cast<size_t>(i) * room))
    {
      return false;
    }
  }
  return true;
}

bool ZORecord::IsValueEqual(const void* inA, const void* inB)
{
  for (ZORecord* record = this; record; record = record->mParent)
  {
    for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
    {
      const ZCMemberVar& member = record->mMemberVars[i];
      if (!member.IsAnyFlags(0x1) && !member.IsValueEqual(inA, inB))
      {
        return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Memory use
// ---------------------------------------------------------------------------------------------

uint32 ZORecord::CalcMemoryUsage(void* inBase)
{
  uint32 usage = 0;
  for (ZORecord* record = this; record; record = record->mParent)
  {
    for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
    {
      const ZCMemberVar& member = record->mMemberVars[i];
      ZODataType* type = member.mDataType;
      if (!type)
      {
        continue;
      }
      uint8* elements = static_cast<uint8*>(inBase) + member.mOffset;
      int32 count = member.mArrayCount;
      if (member.mArrayCount == 0)
      {
        // The array's header, then its elements below.
        const ZUArray<uint8>& array = ZFArrayWords(elements);
        usage += static_cast<uint32>(sizeof(ZUArray<uint8>));
        count = array.mCount;
        elements = array.mData;
      }
      const uint32 room = type->GetCalcdSizeInRecord();
      if (type->mPrimitiveDataType == EPDT_String)
      {
        for (int32 e = 0; e < count; ++e)
        {
          const uint8* element = elements + static_cast<size_t>(e) * room;
          const ZUString& text = *reinterpret_cast<const ZUString*>(element);
          usage += 2 * static_cast<uint32>(text.GetLength()) + static_cast<uint32>(sizeof(ZUString));
        }
      }
      else if (type->mPrimitiveDataType == EPDT_Record)
      {
        for (int32 e = 0; e < count; ++e)
        {
          uint8* element = elements + static_cast<size_t>(e) * room;
          usage += static_cast<ZORecord*>(type)->CalcMemoryUsage(element);
        }
      }
      else
      {
        const uint32 size =
            type->mPrimitiveDataType == EPDT_Class ? static_cast<uint32>(sizeof(void*)) : type->GetSize();
        usage += static_cast<uint32>(count) * size;
      }
    }
  }
  return usage;
}
