// Reflected objects: the object header every reflected object carries, the type objects that
// describe classes, records and their members, the object tables, and object creation.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Map.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/PointerMap.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

class ZUStream;
class ZUStreamInfo;
class ZOObject;
class ZODataType;
class ZORecord;
class ZOClass;
class ZOContainer;
class ZUInstancingMap;
struct ZCAbsoluteMemoryReference;
struct ZCVector3;
class ZEEntity;
class ZOSector;
class ZONetworkObject;

// Object flags (ZOObject::mFlags).
enum EObjectFlags : uint32
{
  EOF_IsGarbage = 0x1,
  EOF_IsRoot = 0x2,
  EOF_IsReached = 0x4,
  EOF_IsTemplate = 0x8,
  EOF_IsLoadedForEditing = 0x10,
  EOF_IsDestroyed = 0x20,
  EOF_IsPostLoaded = 0x80,
  EOF_IsLinked = 0x100,
  EOF_IsLayoutLinked = 0x200,
  EOF_IsInitted = 0x800,
  EOF_IsOldGeneration = 0x1000,
  EOF_IsPooled = 0x2000,
};

// Record flags (ZORecord::mRecordFlags) that carry a name; the others are used as plain bits.
enum ERecordFlags : uint32
{
  // A real class whose proxies live on other machines: its user functions run where called.
  ERF_HasProxyClass = 0x40,
  ERF_ProxyClass = 0x100,
};

// The container argument of the lookups that accepts objects in any container, and the
// template argument of ZFCreateObject that asks for no template at all.
#define ZO_ANY_CONTAINER (reinterpret_cast<ZOObject*>(~static_cast<std::uintptr_t>(0)))
#define ZO_NO_TEMPLATE   (reinterpret_cast<ZOObject*>(~static_cast<std::uintptr_t>(0)))
// What ZFLoadObject returns during a link pass for an object the pass will resolve itself.
#define ZO_LOAD_PENDING (reinterpret_cast<ZOObject*>(~static_cast<std::uintptr_t>(0)))

typedef ZOObject* (*ZFInPlaceConstructor)(void* inMemory);
typedef void (*ZFSerializeRecordFunc)(ZORecord* inRecord, ZUStream* inStream, void* inBase,
                                      void* inTemplateBase);
typedef ZUMap<ZUID, int32> ZUIDToIndexMap;

// ---------------------------------------------------------------------------------------------
// Declaration lists.
//
// Each reflected type writes its members once, as a list macro that takes an expander X:
//   X(Member, ctype, name, dataType, memberFlags [, options])
//   X(FunctionTable, name, memberFlags)        the primary function table (offset 0)
//   X(Interface, InterfaceType, memberFlags)   the function table of an interface base
// ctype may be an array type (float[16]); the array count follows from it (a ZUArray is a
// dynamic array, count 0). dataType is an expression giving the ZODataType at binding time
// (ZREFL_PRIM(Int), ZREFL_CLASS(ZOObject), ZREFL_RECORD(ZCVector2)). options is a chain of
// ZReflMemberOptions setters, e.g. .Section(u"Look").Slider(0.0f, 255.0f).
// From the list come the C++ data members (ZREFL_DECLARE_MEMBERS), the member registration
// (ZReflRegisterMembers) and the check against the compiled layout (ZReflCheckMembers).
// ---------------------------------------------------------------------------------------------

template <class T>
using ZReflType = T;

template <class T>
struct ZReflArrayCount
{
  static constexpr int32 value = 1;
};
template <class T, std::size_t N>
struct ZReflArrayCount<T[N]>
{
  static constexpr int32 value = static_cast<int32>(N);
};
template <class T>
struct ZReflArrayCount<ZUArray<T>>
{
  static constexpr int32 value = 0;
};

// Optional attributes of a member, defaulting to what a member has without them.
struct ZReflMemberOptions
{
  const ZChar* mSection = nullptr;
  float mMin = -10.0f;
  float mMax = 10.0f;
  int32 mIsLogarithmic = 0;
  const ZChar* mComment = nullptr;

  ZReflMemberOptions& Section(const ZChar* inSection)
  {
    mSection = inSection;
    return *this;
  }
  ZReflMemberOptions& Slider(float inMin, float inMax, int32 inLog = 0)
  {
    mMin = inMin;
    mMax = inMax;
    mIsLogarithmic = inLog;
    return *this;
  }
  ZReflMemberOptions& Comment(const ZChar* inComment)
  {
    mComment = inComment;
    return *this;
  }
};

#define ZREFL_PRIM(code)   (ZODataType::GetPrimitiveType(ZODataType::EPDT_##code))
#define ZREFL_CLASS(type)  (static_cast<ZODataType*>(type::sClass))
#define ZREFL_RECORD(type) (static_cast<ZODataType*>(type::sRecord))

#define ZREFL_DECLARE_ENTRY(kind, ...)                      ZREFL_DECLARE_##kind(__VA_ARGS__)
#define ZREFL_DECLARE_Member(ctype, name, type, flags, ...) ZReflType<ctype> name;
#define ZREFL_DECLARE_FunctionTable(name, flags)
#define ZREFL_DECLARE_Interface(type, flags)

#define ZREFL_REGISTER_ENTRY(kind, ...) ZREFL_REGISTER_##kind(__VA_ARGS__)
#define ZREFL_REGISTER_Member(ctype, name, type, flags, ...)                                          \
  ZFAddMemberVar(ioRecord, static_cast<uint32>(offsetof(ZReflSelf, name)), u"" #name, type, flags, \
                 ZReflArrayCount<ZReflType<ctype>>::value, ZReflMemberOptions() __VA_ARGS__);
#define ZREFL_REGISTER_FunctionTable(name, flags) \
  ZFAddMemberVar(ioRecord, 0, u"" #name, ZREFL_PRIM(FunctionTable), flags, 1, ZReflMemberOptions());

#define ZREFL_REGISTER_Interface(type, flags)                                                                  \
  ZFAddMemberVar(ioRecord, ZReflBaseOffset<ZReflSelf, type>(), u"" #type, ZREFL_PRIM(FunctionTable), flags, 1, \
                 ZReflMemberOptions());

#define ZREFL_CHECK_ENTRY(kind, ...) ZREFL_CHECK_##kind(__VA_ARGS__)
#define ZREFL_CHECK_Member(ctype, name, type, flags, ...) \
  ok = ZFCheckMemberVarOffset(inRecord, u"" #name, static_cast<uint32>(offsetof(ZReflSelf, name))) && ok;
#define ZREFL_CHECK_FunctionTable(name, flags) ok = ZFCheckMemberVarOffset(inRecord, u"" #name, 0) && ok;
#define ZREFL_CHECK_Interface(type, flags) \
  ok = ZFCheckMemberVarOffset(inRecord, u"" #type, ZReflBaseOffset<ZReflSelf, type>()) && ok;

// Each member the type declares itself, in declared order, with its compiled byte offset; the
// visitor answers false to stop the walk.
typedef bool (*ZFReflMemberVisitor)(void* ioContext, const ZChar* inName, uint32 inCompiledOffset);

#define ZREFL_VISIT_ENTRY(kind, ...) ZREFL_VISIT_##kind(__VA_ARGS__)
#define ZREFL_VISIT_Member(ctype, name, type, flags, ...)                                \
  if (!inVisit(ioContext, u"" #name, static_cast<uint32>(offsetof(ZReflSelf, name)))) \
    return false;
#define ZREFL_VISIT_FunctionTable(name, flags) \
  if (!inVisit(ioContext, u"" #name, 0))    \
    return false;
#define ZREFL_VISIT_Interface(type, flags)                                   \
  if (!inVisit(ioContext, u"" #type, ZReflBaseOffset<ZReflSelf, type>())) \
    return false;

// Byte offset of an interface base inside a compiled class, measured on a sample instance (the
// compiler decides where the base's function-table pointer goes).
template <class Derived, class Base>
uint32 ZReflBaseOffset()
{
  void* memory = ZFAlloc(static_cast<int32>(sizeof(Derived)), 8);
  ZFMemZero(memory, sizeof(Derived));
  Derived* sample = static_cast<Derived*>(Derived::InPlaceConstruct(memory));
  const uint32 offset = static_cast<uint32>(reinterpret_cast<uint8*>(static_cast<Base*>(sample)) -
                                            reinterpret_cast<uint8*>(sample));
  // The sample owns nothing and is never destroyed.
  ZFFree(memory);
  return offset;
}

// Inside a class or record body: the data members of its list.
#define ZREFL_DECLARE_MEMBERS(LIST) LIST(ZREFL_DECLARE_ENTRY)

// Inside a reflected class body (after its data members).
#define ZREFL_REFLECTED_CLASS(Type)                        \
public:                                                 \
  typedef Type ZReflSelf;                               \
  static ZOClass* sClass;                               \
  static ZOObject* InPlaceConstruct(void* inMemory);    \
  static void ZReflRegisterMembers(ZORecord* ioRecord); \
  static bool ZReflCheckMembers(ZORecord* inRecord);    \
  static bool ZReflVisitMembers(ZFReflMemberVisitor inVisit, void* ioContext);

// Inside a reflected record body.
#define ZREFL_REFLECTED_RECORD(Type)                       \
public:                                                 \
  typedef Type ZReflSelf;                               \
  static ZORecord* sRecord;                             \
  static void ZReflRegisterMembers(ZORecord* ioRecord); \
  static bool ZReflCheckMembers(ZORecord* inRecord);    \
  static bool ZReflVisitMembers(ZFReflMemberVisitor inVisit, void* ioContext);

// In one source file: the registration and layout check generated from the list.
// offsetof on a polymorphic class is conditionally supported; g++ gives the compiled offset,
// which the size and offset checks hold against the data.
#define ZREFL_DEFINE_MEMBER_FUNCTIONS(Type, LIST)                                                 \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") void \
  Type::ZReflRegisterMembers(ZORecord* ioRecord)                                               \
  {                                                                                            \
    (void)ioRecord;                                                                            \
    LIST(ZREFL_REGISTER_ENTRY)                                                                    \
  }                                                                                            \
  bool Type::ZReflCheckMembers(ZORecord* inRecord)                                             \
  {                                                                                            \
    (void)inRecord;                                                                            \
    bool ok = true;                                                                            \
    LIST(ZREFL_CHECK_ENTRY)                                                                       \
    return ok;                                                                                 \
  }                                                                                            \
  bool Type::ZReflVisitMembers(ZFReflMemberVisitor inVisit, void* ioContext)                   \
  {                                                                                            \
    (void)inVisit;                                                                             \
    (void)ioContext;                                                                           \
    LIST(ZREFL_VISIT_ENTRY)                                                                       \
    return true;                                                                               \
  }                                                                                            \
  _Pragma("GCC diagnostic pop")

#define ZREFL_DEFINE_CLASS(Type, LIST)                \
  ZOClass* Type::sClass = nullptr;                 \
  ZOObject* Type::InPlaceConstruct(void* inMemory) \
  {                                                \
    return new (inMemory) Type();                  \
  }                                                \
  ZREFL_DEFINE_MEMBER_FUNCTIONS(Type, LIST)

#define ZREFL_DEFINE_RECORD(Type, LIST) \
  ZORecord* Type::sRecord = nullptr; \
  ZREFL_DEFINE_MEMBER_FUNCTIONS(Type, LIST)

// ---------------------------------------------------------------------------------------------
// The object header.
// ---------------------------------------------------------------------------------------------

class ZISerializable
{
public:
  virtual ZOObject* GetBaseObject();
  virtual ~ZISerializable() = default;
  virtual void Serialize(ZUStream* inStream) = 0;
};

// The object behind a stored interface pointer (a member whose class has record flag 0x80). Every
// interface's slot 0 answers its object, though the engine's interfaces do not derive from
// ZISerializable: the call goes through that slot without the sanitizer's type check.
__attribute__((no_sanitize("vptr"))) inline ZOObject* ZFGetInterfaceBaseObject(void* inInterface)
{
  return static_cast<ZISerializable*>(inInterface)->GetBaseObject();
}

#define ZOOBJECT_MEMBERS(X)                                                \
  X(FunctionTable, FunctionTable, 0x1)                                     \
  X(Member, ZOClass*, mClass, ZREFL_CLASS(ZOClass), 0x1)                      \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x1)                                   \
  X(Member, ZOObject*, mLocalContainer, ZREFL_CLASS(ZOObject), 0x1)           \
  X(Member, ZOContainer*, mAbsoluteContainer, ZREFL_CLASS(ZOContainer), 0x3)  \
  X(Member, int32, mStreamInfoObjectTableRowNum, ZREFL_PRIM(Int), 0x1)        \
  X(Member, ZOObject*, mNextInIDObjectHashBucket, ZREFL_CLASS(ZOObject), 0x3) \
  X(Member, int32, mObjTableIndex, ZREFL_PRIM(Int), 0x1)                      \
  X(Member, uint32, mFlags, ZREFL_PRIM(UInt), 0x1)                            \
  X(Member, ZOObject*, mTemplate, ZREFL_CLASS(ZOObject), 0x0)

class ZOObject : public ZISerializable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOOBJECT_MEMBERS)

  ZOObject();

  // Virtual operations, in slot order after those of ZISerializable.
  ZOObject* GetBaseObject() override;
  ~ZOObject() override = default;
  void Serialize(ZUStream* inStream) override;
  virtual void OnBecomeGarbage() {}
  virtual void Delete();
  virtual void OnMemberVarChanged(const ZChar* inPath);
  virtual bool IsContainer() { return false; }
  virtual void OnObjectInstanced(ZOObject*) {}
  virtual ZEEntity* AsEntity() { return nullptr; }
  virtual ZOSector* AsSector() { return nullptr; }
  virtual ZONetworkObject* AsNetworkObject() { return nullptr; }
  virtual int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue);
  virtual void ReleaseCachedData() {}
  virtual void PostLoad();
  virtual void PreSave() {}
  virtual void PostCreate() {}
  virtual void OnMemberVarRefChanged(ZCAbsoluteMemoryReference*) {}

  // Flags.
  uint32 IsAnyFlags(uint32 inBits) const { return mFlags & inBits; }
  ZOObject* SetFlags(uint32 inBits)
  {
    mFlags |= inBits;
    return this;
  }
  void ClearFlags(uint32 inBits) { mFlags &= ~inBits; }
  void SetIsRoot(bool inIsRoot) { inIsRoot ? (void)SetFlags(EOF_IsRoot) : ClearFlags(EOF_IsRoot); }
  void SetIsGarbage(bool inIsGarbage)
  {
    inIsGarbage ? (void)SetFlags(EOF_IsGarbage) : ClearFlags(EOF_IsGarbage);
  }
  bool IsGarbage() const { return (mFlags & EOF_IsGarbage) != 0; }
  bool IsTemplate() const { return (mFlags & EOF_IsTemplate) != 0; }

  bool IsOfClass(const ZOClass* inClass) const;

  // Containment and names. GetName and GetFullPath may be called on a null object.
  ZOContainer* GetAbsoluteContainer();
  bool IsInContainerTree(const ZOObject* inContainer) const;
  ZUString GetName() const;
  ZUString GetFullPath() const;
  // The null-safe forms: "NULL Object" and an empty text for a null object.
  static ZUString GetName(const ZOObject* inObject);
  static ZUString GetFullPath(const ZOObject* inObject);
  void MarkContainerNeedsSave();
  void RestoreFunctionTables();
  // The same on raw memory that is to become an instance of the class.
  static void RestoreFunctionTables(void* ioMemory, ZOClass* inClass);

  // Object tables.
  void AddToObjectTables();
  void RemoveFromObjectTables();
  void SetID(const ZUID& inID);
  void ClearStreamObjectTableRow();
  // Replaces a template that is not one by the first template up its chain. Templates read from
  // a stream are data (inIsStored): a chain without one takes the class's template with a log
  // line; in code it is a fault and asserts. A stream that closes before PostLoad runs it on
  // what it read, while it still knows.
  void FixUpTemplate(bool inIsStored);
  static int32 GetObjectCount();
  static bool IsLinking();
  bool IsLinked();

  // Instancing.
  void CopyFrom(ZOObject* inSource, ZUInstancingMap* ioInstancingMap);
  // A new object of this object's class with this object as its template, in inContainer
  // (null: none) under inID (the null identifier: a fresh name), made by ZFCreateObject: the
  // objects it owns through members flagged 0x4 are copied too, a reference to this object
  // becomes one to the copy. Every object made in the call then gets PostLoad. A null map is
  // replaced by one of the call's own. Null when no object could be made.
  ZOObject* Instantiate(ZUInstancingMap* ioInstancingMap, ZOObject* inContainer, const ZUID& inID);

  static ZUArray<ZOObject*> sObjectTable;

  ZREFL_REFLECTED_CLASS(ZOObject)
};

// ---------------------------------------------------------------------------------------------
// Type objects.
// ---------------------------------------------------------------------------------------------

#define ZODATATYPE_MEMBERS(X)                             \
  X(Member, int32, mPrimitiveDataType, ZREFL_PRIM(Int), 0x0) \
  X(Member, uint32, mSize, ZREFL_PRIM(UInt), 0x0)

class ZODataType : public ZOObject
{
public:
  enum EPrimitiveDataType : int32
  {
    EPDT_Byte = 0,
    EPDT_Short = 1,
    EPDT_Word = 2,
    EPDT_Char = 3,
    EPDT_Bool = 4,
    EPDT_Int = 5,
    EPDT_UInt = 6,
    EPDT_Float = 7,
    EPDT_Double = 8,
    EPDT_QWord = 9,
    EPDT_String = 10,
    EPDT_ID = 11,
    EPDT_FunctionTable = 12,
    EPDT_PtrMirror = 13,
    EPDT_Map = 14,
    EPDT_Record = 15,
    EPDT_Class = 16,
    EPDT_NumPrimitiveTypes = 15,
  };

  ZREFL_DECLARE_MEMBERS(ZODATATYPE_MEMBERS)

  ZODataType() = default;
  // Bootstrap constructor: a primitive type, entered in the object tables at once.
  ZODataType(const ZUID& inID, int32 inPrimitiveDataType);

  uint32 GetSize();
  uint32 GetCalcdSizeInRecord() const;
  // Alignment of a value of the type inside a record.
  uint32 GetAlignmentInRecord();

  static ZODataType* GetPrimitiveType(int32 inCode) { return sPrimitiveTypes[inCode]; }
  // Size of one value of a primitive code on this target.
  static uint32 GetPrimitiveSize(int32 inCode);
  static const ZChar* GetPrimitiveName(int32 inCode);

  static ZODataType* sPrimitiveTypes[EPDT_NumPrimitiveTypes];

  // Values of this type as text, and compared (MemberVars.cpp). A null value gives "".
  static void ValueToString(ZUString& outText, const void* inValue, ZODataType* inType);
  bool IsValueEqual(const void* inA, const void* inB);

  ZREFL_REFLECTED_CLASS(ZODataType)
};

// One member variable of a record. Its fields are declared by hand, in their compiled order;
// the bootstrap registers them in the order of ZCMEMBERVAR_MEMBERS.
#define ZCMEMBERVAR_MEMBERS(X)                                 \
  X(Member, uint32, mOffset, ZREFL_PRIM(UInt), 0x0)               \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                       \
  X(Member, ZODataType*, mDataType, ZREFL_CLASS(ZODataType), 0x0) \
  X(Member, int32, mArrayCount, ZREFL_PRIM(Int), 0x0)             \
  X(Member, uint32, mFlags, ZREFL_PRIM(UInt), 0x0)                \
  X(Member, ZUID, mEditorSection, ZREFL_PRIM(ID), 0x0)            \
  X(Member, float, mMinSliderVal, ZREFL_PRIM(Float), 0x0)         \
  X(Member, float, mMaxSliderVal, ZREFL_PRIM(Float), 0x0)         \
  X(Member, int32, mIsSliderLogarithmic, ZREFL_PRIM(Bool), 0x0)   \
  X(Member, ZUString, mComment, ZREFL_PRIM(String), 0x0)

struct ZCMemberVar
{
  uint32 mOffset = 0;
  ZUID mID;
  ZODataType* mDataType = nullptr;
  ZUID mEditorSection;
  uint32 mFlags = 0;
  int32 mArrayCount = 1;
  float mMinSliderVal = -10.0f;
  float mMaxSliderVal = 10.0f;
  int32 mIsSliderLogarithmic = 0;
  ZUString mComment;

  ZCMemberVar() = default;
  ZCMemberVar(uint32 inOffset, const ZUID& inID, ZODataType* inDataType, const ZUID& inEditorSection,
              uint32 inFlags, int32 inArrayCount, float inMinSliderVal, float inMaxSliderVal,
              int32 inIsSliderLogarithmic, const ZUString& inComment);
  ZCMemberVar(uint32 inOffset, const ZUID& inID, ZODataType* inDataType, uint32 inFlags, int32 inArrayCount,
              float inMinSliderVal, float inMaxSliderVal, int32 inIsSliderLogarithmic,
              const ZUString& inComment);

  uint32 IsAnyFlags(uint32 inBits) const { return mFlags & inBits; }
  // The member at the base (index -1), or one element of it; ZO_NO_ELEMENT past the end of a
  // dynamic array. A fixed member's index must stay below mArrayCount.
  void* GetAddress(void* inBase, int32 inIndex) const;
  bool IsValueEqual(const void* inBaseA, const void* inBaseB) const;
  // Reads or writes the member of the instance at inBase (StreamFormat.cpp); the template
  // instance is used only when writing.
  void Serialize(ZUStream* inStream, void* inBase, void* inTemplateBase);

  ZREFL_REFLECTED_RECORD(ZCMemberVar)
};

// The base of every user-function parameter block; it has no members.
struct ZCParamBlock
{
  ZREFL_REFLECTED_RECORD(ZCParamBlock)
};

#define ZCGARBAGECOLLECTIONOFFSET_MEMBERS(X)                   \
  X(Member, uint32, mOffset, ZREFL_PRIM(UInt), 0x2)               \
  X(Member, ZODataType*, mDataType, ZREFL_CLASS(ZODataType), 0x2) \
  X(Member, uint32, mFlags, ZREFL_PRIM(UInt), 0x2)

struct ZCGarbageCollectionOffset
{
  ZREFL_DECLARE_MEMBERS(ZCGARBAGECOLLECTIONOFFSET_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCGarbageCollectionOffset)
};

#define ZCENUMELEMENT_MEMBERS(X)                 \
  X(Member, ZUString, mID, ZREFL_PRIM(String), 0x2) \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x2)

struct ZCEnumElement
{
  ZREFL_DECLARE_MEMBERS(ZCENUMELEMENT_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCEnumElement)
};

#define ZOENUM_MEMBERS(X) X(Member, ZUArray<ZCEnumElement>, mElements, ZREFL_RECORD(ZCEnumElement), 0x2)

class ZOEnum : public ZODataType
{
public:
  ZREFL_DECLARE_MEMBERS(ZOENUM_MEMBERS)

  ZOEnum() = default;
  ~ZOEnum() override = default;
  void PostLoad() override;

  ZREFL_REFLECTED_CLASS(ZOEnum)
};

#define ZORECORD_MEMBERS(X)                                                   \
  X(Member, ZUArray<ZCMemberVar>, mMemberVars, ZREFL_RECORD(ZCMemberVar), 0x2)   \
  X(Member, ZUArray<ZCGarbageCollectionOffset>, mGarbageCollectionOffsets,    \
    ZREFL_RECORD(ZCGarbageCollectionOffset), 0x2)                                \
  X(Member, ZORecord*, mParent, ZREFL_CLASS(ZORecord), 0x0)                      \
  X(Member, uint32, mRecordFlags, ZREFL_PRIM(UInt), 0x2)                         \
  X(Member, ZFSerializeRecordFunc, mSerializeRecord, ZREFL_PRIM(PtrMirror), 0x1) \
  X(Member, int32, mMemberVarsStartIndex, ZREFL_PRIM(Int), 0x0)

class ZORecord : public ZODataType
{
public:
  ZREFL_DECLARE_MEMBERS(ZORECORD_MEMBERS)

  ZORecord() = default;
  // Bootstrap constructor: a record type, entered in the object tables at once.
  ZORecord(const ZUID& inID, ZORecord* inParent);
  ~ZORecord() override;
  void PostLoad() override;

  uint32 CalcSize();
  void BuildGarbageCollectionOffsets();
  uint32 IsAnyRecordFlags(uint32 inBits) const { return mRecordFlags & inBits; }
  void SetRecordFlags(uint32 inBits) { mRecordFlags |= inBits; }
  // True when this record is inRecord or derives from it.
  bool IsChildOf(const ZORecord* inRecord) const;
  // Numbers the record's own members after every member of its parents (mMemberVarsStartIndex),
  // so each member of a class has one class-wide index; the parents must have their members.
  void NumberMemberVars();

  // Members by name, index and dotted path, values as numbers and text (MemberVars.cpp).
  ZCMemberVar* GetMemberVar(const ZUID& inID);
  int32 GetMemberVarIndex(const ZUID& inID);
  ZCMemberVar* GetMemberVarByIndex(int32 inIndex);
  ZCMemberVar* FindMemberVarFrom(const ZUID& inID, int32 inStartIndex, ZORecord* inStartRecord);
  static int32 MemberVarToInt(void* inBase, ZCMemberVar* inMV, int32 inIndex);
  static float MemberVarToFloat(void* inBase, ZCMemberVar* inMV, int32 inIndex);
  static ZCVector3 MemberVarToVector3(void* inBase, ZCMemberVar* inMV, int32 inIndex);
  static void MemberVarToString(ZUString& outText, void* inBase, ZCMemberVar* inMV, int32 inIndex);
  static void SetMemberVarFromString(void* inBase, ZCMemberVar* inMV, int32 inIndex, const ZChar* inText);
  int GetMemberVarAsString(void* inBase, const ZChar* inPath, ZUString& outText);
  void* GetFullPathMemberVarRef(void* inBase, const ZChar* inPath, int32 inIndex, ZCMemberVar*& outMV);
  void GetFullPathMemberVarAsString(ZUString& outText, void* inBase, const ZChar* inPath, int32 inIndex);
  void SetFullPathMemberVarFromString(void* inBase, const ZChar* inPath, int32 inIndex, const ZChar* inText);
  bool IsValueEqual(const void* inA, const void* inB);
  uint32 CalcMemoryUsage(void* inBase);

  void InstanceMembers(ZOObject* inSource, void* ioDest, ZUInstancingMap* ioInstancingMap,
                       ZOObject* inNewRoot);

  ZREFL_REFLECTED_CLASS(ZORecord)
};

// One function-table pointer of an instance of a compiled class.
struct ZCFunctionTableEntry
{
  int32 mOffset;
  void* mFunctionTable;
  ZUID mID;
};

// Runs a user function on an object from its parameter block: reads the arguments, calls the
// function, stores the result in the block's mReturnValue and returns it.
typedef int32 (*ZFMemberFunctionInvoke)(ZOObject* inObject, void* ioParamBlock);

// A user function of a class: its call thunk (null in a proxy class, whose calls always go to
// the machine holding the real object) and its parameter-block record.
struct ZCMemberFunction
{
  ZFMemberFunctionInvoke mInvoke;
  ZORecord* mParamBlockRecord;

  ZCMemberFunction() = default;
  // Neither is tested: a proxy's entries have no thunk.
  ZCMemberFunction(ZFMemberFunctionInvoke inInvoke, ZORecord* inParamBlockRecord)
      : mInvoke(inInvoke), mParamBlockRecord(inParamBlockRecord)
  {
  }
};

#define ZOCLASS_MEMBERS(X)                                                                      \
  X(Member, ZFInPlaceConstructor, mInPlaceConstructor, ZREFL_PRIM(PtrMirror), 0x1)                 \
  X(Member, ZOObject*, mObjectTemplate, ZREFL_CLASS(ZOObject), 0x0)                                \
  X(Member, ZUIDToIndexMap, mReceiveFunctionMap, ZREFL_PRIM(Map), 0x1)                             \
  X(Member, ZUArray<ZCMemberFunction>, mMemberFunctions, ZREFL_PRIM(PtrMirror), 0x1)               \
  X(Member, ZUArray<ZCFunctionTableEntry>, mVirtualFunctionTableTable, ZREFL_PRIM(PtrMirror), 0x3) \
  X(Member, ZUArray<ZCMemberVar*>, mMVsToReplicateOnCreate, ZREFL_PRIM(PtrMirror), 0x3)

class ZOClass : public ZORecord
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCLASS_MEMBERS)

  ZOClass() = default;
  // Bootstrap constructor: a class type, entered in the object tables at once.
  ZOClass(const ZUID& inID, ZOClass* inParent);
  ~ZOClass() override;
  void PostLoad() override;
  // Sets EOF_IsLayoutLinked once the parent and the member types are linked, and (unless
  // inLayoutOnly) EOF_IsLinked once the object template is too; returns mFlags.
  uint32 UpdateLinkState(bool inLayoutOnly);

  ZREFL_REFLECTED_CLASS(ZOClass)
};

#define ZOCONTAINER_MEMBERS(X)                                                  \
  X(Member, ZUStream*, mStream, ZREFL_PRIM(PtrMirror), 0x3)                        \
  X(Member, int32, mNeedsSave, ZREFL_PRIM(Bool), 0x3)                              \
  X(Member, int32, mIsScriptContainer, ZREFL_PRIM(Bool), 0x3)                      \
  X(Member, float, mSaveStatus, ZREFL_PRIM(Float), 0x3)                            \
  X(Member, uint32, mCRC, ZREFL_PRIM(UInt), 0x0)                                   \
  X(Member, int16, mIndexInLevelContainerRequirementTable, ZREFL_PRIM(Short), 0x0) \
  X(Member, int16, mPadding, ZREFL_PRIM(Short), 0x0)

// Save modes of ZOContainer::Save.
enum ESaveMode
{
  EFSM_UserRequested = 0,
  EFSM_UpdatingContainers = 1,
  EFSM_UserRequestedSaveAs = 5,
};

class ZOContainer : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCONTAINER_MEMBERS)

  ZOContainer() = default;
  void Delete() override;
  bool IsContainer() override { return true; }
  void PostCreate() override;

  // Opens the container's file for reading and its object stream on it.
  void OpenFile(const ZChar* inFileName);
  // Closes and deletes the open stream, if any.
  void CloseStream();
  // Loads every object of the container's file (opening it first when needed).
  void Load();
  // Drops the fully-loaded mark of the container and its objects and collects garbage.
  void Unload();
  // Asks for, and does, a full load of the container; false when it was refused.
  bool ForceLoadPrompt();
  // Writes the container's objects to its file through a temporary file; 1 when the file was
  // replaced, 0 when the save was cancelled, refused or failed (the container stays dirty).
  int32 Save(int32 inSaveMode);
  // 1 to go on unloading, 0 to keep the container (Cancel, or a save that did not go through).
  int32 PromptSaveBeforeUnload();

  ZREFL_REFLECTED_CLASS(ZOContainer)
};

#define ZOMOVEDOBJECTLOCATOR_MEMBERS(X) \
  X(Member, ZOObject*, mTargetObject, ZREFL_CLASS(ZOObject), 0x0, .Section(u"ZOMovedObjectLocator"))

class ZOMovedObjectLocator : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOMOVEDOBJECTLOCATOR_MEMBERS)

  ZOMovedObjectLocator() = default;

  ZREFL_REFLECTED_CLASS(ZOMovedObjectLocator)
};

// ---------------------------------------------------------------------------------------------
// Instancing.
// ---------------------------------------------------------------------------------------------

// Source object -> its copy, hashed by the source's address: instancing a tree looks up every
// reference it copies.
class ZUInstancingMap
{
public:
  ZUPointerMap<ZOObject*, ZOObject*> mPairs;
  ZOObject* mRoot;
  int32 mOnlyTransient;
  int32 mKeepTemplates;

  ZUInstancingMap(ZOObject* inRoot, int32 inOnlyTransient, int32 inKeepTemplates)
      : mRoot(inRoot), mOnlyTransient(inOnlyTransient), mKeepTemplates(inKeepTemplates)
  {
  }
  ~ZUInstancingMap() { mPairs.Clear(); }

  void Set(ZOObject* inSource, ZOObject* inCopy) { mPairs.Set(inSource, inCopy); }
  int Get(ZOObject* inSource, ZOObject*& outCopy) { return mPairs.Get(inSource, outCopy); }
  bool Contains(ZOObject* inSource) { return mPairs.Contains(inSource); }
};

// ---------------------------------------------------------------------------------------------
// Type creation, lookup and registries.
// ---------------------------------------------------------------------------------------------

// Adds a member to a record being built (offset, name text, type, flags, count, options).
void ZFAddMemberVar(ZORecord* ioRecord, uint32 inOffset, const ZChar* inName, ZODataType* inType,
                    uint32 inFlags, int32 inArrayCount, const ZReflMemberOptions& inOptions);
// True when the record has an own member of that name at that offset.
bool ZFCheckMemberVarOffset(ZORecord* inRecord, const ZChar* inName, uint32 inOffset);

ZORecord* ZFCreateRecordType(const ZUID& inRecordID, ZORecord* inParent, ZOObject* inContainer,
                             uint32 inRecordFlags);
ZOClass* ZFCreateClassType(const ZUID& inClassID, ZOClass* inParent, ZOObject* inContainer,
                           uint32 inRecordFlags);

// Registration of a type compiled into the program, from its one member list: the members,
// then the size, then the collector's reference places (which need the size of every nested
// record). Every type registered in code goes through these, so none skips a step.
template <class T>
void ZFRegisterCodeMembers(ZORecord* ioRecord)
{
  T::ZReflRegisterMembers(ioRecord);
  ioRecord->NumberMemberVars();
  ioRecord->CalcSize();
  ioRecord->BuildGarbageCollectionOffsets();
}

template <class T>
ZORecord* ZFRegisterCodeRecord(const ZChar* inName)
{
  ZORecord* record = ZFCreateRecordType(ZUID(inName, 1), nullptr, nullptr, 0);
  T::sRecord = record;
  ZFRegisterCodeMembers<T>(record);
  return record;
}

template <class T>
ZOClass* ZFRegisterCodeClass(const ZChar* inName, ZOClass* inParent)
{
  ZOClass* newClass = ZFCreateClassType(ZUID(inName, 1), inParent, nullptr, 0);
  newClass->mInPlaceConstructor = T::InPlaceConstruct;
  T::sClass = newClass;
  ZFRegisterCodeMembers<T>(newClass);
  return newClass;
}
ZORecord* ZFFindRecord(const ZChar* inPath);
ZOClass* ZFFindClass(const ZChar* inPath);

void* ZFGetInterfacePointer(ZOObject* inObject, ZORecord* inInterfaceType);

extern ZUMap<ZUID, ZFInPlaceConstructor> sClassCreators;
// A compiled class's size under its bare name, registered with its creator by the module
// binding, with the binder that reports a mismatch and the class's row. The stream reader refuses
// a class whose size or member offsets in data differ from it, before any object of the class is
// made (its objects would overrun their storage, or members be written over others); the entry is
// taken out as the class loads.
struct ZCTypeRow;
struct ZCCompiledClassSize
{
  uint32 mSize;
  const char* mSource;
  const ZCTypeRow* mRow;
};
extern ZUMap<ZUID, ZCCompiledClassSize> sClassCompiledSizes;
extern ZUMap<ZUID, ZFSerializeRecordFunc> sSerializeRecordOverrides;

// One row of a module's table of compiled classes: the creators are registered from it before
// the module's types are looked up.
struct ZCClassCreatorRow
{
  const ZChar* mName;
  ZFInPlaceConstructor mCreator;
};
void ZFRegisterClassCreators(const ZCClassCreatorRow* inRows, int32 inCount);

// Object tables.
void ZFInitObjectTables();
void ZFShutdownObjectTables();
void ZFCompactObjectTable();
void ZFRegisterBuiltInTypes();
// Clears the static type pointers of the bootstrap types once their objects are gone.
void ZFForgetBuiltInTypes();

ZOObject* GetObject(const ZUID& inID, ZOObject* inContainer);
ZOObject* ZFGetObjectInContainerTree(const ZUID& inID, ZOObject* inContainer);
ZOObject* ZFFollowMovedObjectLocator(ZOObject* inObject);
int ZFResolveObjectPath(ZUID& outID, ZOObject*& ioContainer, const ZChar* inPath, int inAllowLoad,
                        int inEnsureLoaded);
ZOObject* ZFFindObject(const ZChar* inPath);
ZOContainer* ZFFindContainer(const ZChar* inPath);
ZOObject* ZFGetObjectByPathOrID(const ZChar* inText);
ZOObject* ZFLoadObject(const ZUID& inID, ZOObject* inContainer);
ZOObject* ZFFindOrLoadObject(const ZChar* inPath);
// The quit request's offer to save modified containers (editor only): 1 to go on quitting,
// 0 to stay. Cancel, or a save that did not go through, keeps the program running.
int32 ZFPromptSaveContainersBeforeQuit();
void ZFReleaseContainerStreamBuffers();

// State of the link pass that resolves the references of loaded objects. The tables own it:
// it is made and released with them.
// An entry is a pointer-sized reference variable holding a sign-extended row reference, or
// (mIsRowNumber) a 32-bit row-number slot; a variable of a class type gets only an object of
// that class (its interface view for interface types).
struct ZCLinkEntry
{
  ZUStreamInfo* mStreamInfo;
  void* mReference;
  ZODataType* mRequiredType;
  int32 mIsRowNumber;
};
extern ZUArray<ZCLinkEntry> sLinkList;
extern int32 sLinkCursor;
extern ZUArray<ZOObject*> sLoadedObjects;
extern int32* sPendingRowNumbers;
extern int32 sNumPendingRowNumbers;
// Object paths found missing during the current link pass ("container.id").
extern ZUArray<ZUString> sMissingObjectPaths;

// The link pass (foundation/io/StreamFormat.cpp).
void ZFLinkPendingObjects();
void ZFFinishLinking();
// The object loader's progress, read by progress displays on other threads: objects linked so
// far in the running link pass (-1 when no pass runs) and objects waiting to be linked.
struct ZCObjectLoadProgress
{
  int32 mLinked;
  int32 mWaiting;
};
ZCObjectLoadProgress ZFGetObjectLoadProgress();
// Linked state (Reflection.cpp).
bool ZFAreReferencesResolved(ZORecord* inRecord, void* inAddress);
void ZFClearPostLoadedFlags();
// The object as a reference variable of the type may hold it: itself, its interface view, or
// null (logged) when it is neither of the class nor has the interface.
void* ZFGetReferenceAs(ZOObject* inObject, ZODataType* inType);

// Creation.
ZOObject* ZFCreateObject(ZOClass* inClass, const ZUID& inID, ZOObject* inContainer, ZOObject* inTemplate,
                         ZUInstancingMap* ioInstancingMap, uint32 inFlags);
ZOObject* ZFCreateObjectAtPath(ZOClass* inClass, const ZChar* inPath, ZOObject* inTemplate,
                               ZUInstancingMap* ioInstancingMap, uint32 inFlags);
ZOContainer* ZFCreateContainerAtPath(const ZChar* inPath, ZOObject* inTemplate,
                                     ZUInstancingMap* ioInstancingMap);

template <class T>
T* ZFCreateObjectOfClass(const ZUID& inID, ZOObject* inContainer, ZOObject* inTemplate = nullptr,
                         ZUInstancingMap* ioInstancingMap = nullptr)
{
  return static_cast<T*>(ZFCreateObject(T::sClass, inID, inContainer, inTemplate, ioInstancingMap, 0));
}

// Serialises one record instance against a template (writes only what differs).
void ZFSerializeRecord(ZORecord* inRecord, ZUStream* inStream, void* inBase, void* inTemplateBase);

#include "foundation/object/DataTypeInlines.h"
