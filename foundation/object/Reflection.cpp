// The object header and the type objects: flags, names and paths, the virtual defaults,
// record sizes, member registration and the run-time creation of record and class types.
#include "foundation/object/Reflection.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ObjectModelPending.h"

#include <atomic>
#include <new>

// Gives reflected objects and their type objects their run-time behaviour, and opens, loads and
// saves the containers that hold them. Type objects come from the bootstrap constructors or from
// ZFCreateRecordType and ZFCreateClassType; their member lists then drive sizes, alignments, the
// repair of function tables and the checks for references a stream has yet to fill in. Objects
// form a tree through mLocalContainer, which yields paths, container membership and the container
// to mark for saving. A container owns its input stream: Load opens it and links the objects,
// while Save closes it, writes a temporary file and renames that over the target. Much of this
// walks the shared ZOObject::sObjectTable, whose slots may be null.
ZREFL_DEFINE_CLASS(ZOObject, ZOOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZODataType, ZODATATYPE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOEnum, ZOENUM_MEMBERS)
ZREFL_DEFINE_CLASS(ZORecord, ZORECORD_MEMBERS)
ZREFL_DEFINE_CLASS(ZOClass, ZOCLASS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOContainer, ZOCONTAINER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOMovedObjectLocator, ZOMOVEDOBJECTLOCATOR_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMemberVar, ZCMEMBERVAR_MEMBERS)
ZREFL_DEFINE_RECORD(ZCGarbageCollectionOffset, ZCGARBAGECOLLECTIONOFFSET_MEMBERS)
ZREFL_DEFINE_RECORD(ZCEnumElement, ZCENUMELEMENT_MEMBERS)

#define ZCPARAMBLOCK_MEMBERS(X)
ZREFL_DEFINE_RECORD(ZCParamBlock, ZCPARAMBLOCK_MEMBERS)

ZODataType* ZODataType::sPrimitiveTypes[ZODataType::EPDT_NumPrimitiveTypes];

// ---------------------------------------------------------------------------------------------
// ZOObject
// ---------------------------------------------------------------------------------------------

ZOObject* ZISerializable::GetBaseObject()
{
  // Only reflected objects implement the interface without overriding this.
  return static_cast<ZOObject*>(this);
}

ZOObject::ZOObject()
{
  // A null identifier and index -1 describe an object that is not in the object tables yet;
  // ZFGetPathToRoot, for one, refuses an object with a negative index.
  mID = ZUID::sNullID;
  mObjTableIndex = -1;
}

ZOObject* ZOObject::GetBaseObject()
{
  return this;
}

void ZOObject::Serialize(ZUStream* inStream)
{
  // The layout comes from mClass, so this one body serves derived classes too; the template is
  // handed over as the matching instance of the same layout.
  ZFSerializeRecord(mClass, inStream, this, mTemplate);
}

void ZOObject::Delete()
{
  // Destruction and release are separate steps because the memory belongs to the engine's
  // allocator, not to operator new. Nothing may touch the object after this, so an override such
  // as ZOContainer::Delete calls it last.
  ZOObject* self = this;
  self->~ZOObject();
  ZFFree(self);
}

void ZOObject::OnMemberVarChanged(const ZChar*)
{
  // The name of the changed member is ignored: a change to any member marks the container.
  MarkContainerNeedsSave();
}

void ZOObject::PostLoad()
{
  // IsLinked answers from the flag from here on and no longer walks the members.
  SetFlags(EOF_IsPostLoaded | EOF_IsLinked | EOF_IsLayoutLinked);

  // An object must hang below a real template, not below another instance. A row number other than
  // 0 tells FixUpTemplate that the object came from a stream, where a broken chain has to be
  // tolerated.
  if (mTemplate && !mTemplate->IsTemplate())
    FixUpTemplate(mStreamInfoObjectTableRowNum != 0);

  if (IsTemplate())
  {
    SetFlags(EOF_IsOldGeneration);
  }
  if (mClass && mClass->IsAnyRecordFlags(0x200))
  {
    SetFlags(EOF_IsOldGeneration);
  }
}

void ZOObject::FixUpTemplate(bool inIsStored)
{
  // Calling this on an object without a template, or with a proper one, changes nothing.
  if (!mTemplate || mTemplate->IsTemplate())
    return;
  if (gIsEditor)
  {
    ZFShowMessage(
        u"What's up, %ls has %ls as template and that's not okay, so fixing up the "
        u"conatiner (it will need a save)!",
        GetFullPath().GetCString(), mTemplate->GetFullPath().GetCString());
    // The repaired pointer exists only in memory until the container is saved, so the editor marks
    // it.
    MarkContainerNeedsSave();
  }
  // Stored templates may end without a template, or run in a circle.
  for (int32 steps = 0; mTemplate && !mTemplate->IsTemplate() && steps < 1024; ++steps)
  {
    // Climbs one template at a time. If object A names instance B, and B names template T, the
    // first step puts T into A's mTemplate and the loop ends. The limit of 1024 steps is what ends
    // a circular chain.
    mTemplate = mTemplate->mTemplate;
  }
  if (inIsStored)
  {
    // The climb can end on null or, after a circle, on an object that is still no template; both
    // cases take the class's template.
    if (!mTemplate || !mTemplate->IsTemplate())
    {
      ZFPrintf(gTextWriter, u"%ls has no template among its templates: its class's template is used",
               GetFullPath().GetCString());
      // The class's own template object must not become its own template, so it gets null instead.
      mTemplate = mClass && mClass->mObjectTemplate != this ? mClass->mObjectTemplate : nullptr;
    }
  }
  else
  {
    // For an object that did not come from a stream, a chain without a template is treated as a
    // programming error rather than repaired.
    ZFAssert(mTemplate);
  }
}

// Climbs to the outermost object and returns it if it is a container, otherwise null. A container
// at the top returns itself. The answer comes from the mLocalContainer chain and not from the
// mAbsoluteContainer field, which can be null while a stream is being torn down.
ZOContainer* ZOObject::GetAbsoluteContainer()
{
  for (ZOObject* object = this; object; object = object->mLocalContainer)
  {
    if (!object->mLocalContainer && object->IsContainer())
    {
      return static_cast<ZOContainer*>(object);
    }
  }
  return nullptr;
}

bool ZOObject::IsInContainerTree(const ZOObject* inContainer) const
{
  // The walk starts at the parent, so a container is not part of its own tree.
  // ZFSetFlagsInContainerTree therefore treats the container separately, and Save does not list it
  // among the objects it adds.
  for (const ZOObject* container = mLocalContainer; container; container = container->mLocalContainer)
  {
    if (container == inContainer)
    {
      return true;
    }
  }
  return false;
}

ZUString ZOObject::GetName() const
{
  return mID.ToString();
}

ZUString ZOObject::GetName(const ZOObject* inObject)
{
  // A null object gives a readable placeholder here, while the static GetFullPath gives an empty
  // string.
  return inObject ? inObject->GetName() : ZUString(u"NULL Object");
}

ZUString ZOObject::GetFullPath() const
{
  if (mLocalContainer)
  {
    // Recurses to the outermost object first, so an object C inside B inside A reads "A.B.C". The
    // chain must end in null, or the recursion would not.
    return ZUString::Format(u"%ls.%ls", mLocalContainer->GetFullPath().GetCString(),
                            mID.ToString().GetCString());
  }
  return mID.ToString();
}

ZUString ZOObject::GetFullPath(const ZOObject* inObject)
{
  return inObject ? inObject->GetFullPath() : ZUString();
}

void ZOObject::MarkContainerNeedsSave()
{
  // Objects held by a class (its template and the like) are saved with the class's data.
  if (mLocalContainer && mLocalContainer->IsOfClass(ZOClass::sClass))
  {
    return;
  }
  // Objects whose outermost parent is no container have nothing to mark and are passed over
  // silently.
  if (ZOContainer* container = GetAbsoluteContainer())
  {
    container->mNeedsSave = 1;
  }
}

// Fills the class's table of function-table pointers from a sample instance: the compiled
// constructor knows them, the data does not.
static void ZFFillVirtualFunctionTableTable(ZOClass* ioClass)
{
  // A class needs a constructor to build the sample from; one made at run time borrows its
  // parent's, see ZFCreateClassType. Callers must also make sure the table is empty, since entries
  // are appended without a check for duplicates.
  ZFAssert(ioClass->mInPlaceConstructor);
  const uint32 size = ioClass->GetSize();
  void* sample = ZFAlloc(static_cast<int32>(size), 8);
  // Zeroed first, so that a slot the constructor does not write reads as null and not as leftover
  // memory.
  ZFMemZero(sample, size);
  ioClass->mInPlaceConstructor(sample);
  // Own members are entered before those of the parents, so a search from the front, as in
  // ZFGetInterfacePointer, meets the most derived entry first.
  for (ZORecord* record = ioClass; record; record = record->mParent)
  {
    for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
    {
      const ZCMemberVar& member = record->mMemberVars[i];
      if (member.mDataType && member.mDataType->mPrimitiveDataType == ZODataType::EPDT_FunctionTable)
      {
        // The constructor has stored the function-table pointer at the member's offset; reading it
        // back there is how the entry gets its value.
        void* table = *reinterpret_cast<void**>(static_cast<uint8*>(sample) + member.mOffset);
        ioClass->mVirtualFunctionTableTable.Append(
            ZCFunctionTableEntry{static_cast<int32>(member.mOffset), table, member.mID});
      }
    }
  }
  // The sample is never destroyed: it owns nothing and must not run a destructor.
  ZFFree(sample);
}

void ZOObject::RestoreFunctionTables()
{
  RestoreFunctionTables(this, mClass);
}

// Takes the class as an argument because the memory may not hold a usable object yet. Only the
// pointer-sized slots listed in the class's table are written; the other bytes stay as they are.
// The table is filled on first use.
void ZOObject::RestoreFunctionTables(void* ioMemory, ZOClass* inClass)
{
  if (inClass->mVirtualFunctionTableTable.GetLength() == 0)
  {
    ZFFillVirtualFunctionTableTable(inClass);
  }
  uint8* base = static_cast<uint8*>(ioMemory);
  for (int32 i = 0; i < inClass->mVirtualFunctionTableTable.GetLength(); ++i)
  {
    const ZCFunctionTableEntry& entry = inClass->mVirtualFunctionTableTable[i];
    ZFMemCopy(base + entry.mOffset, &entry.mFunctionTable, sizeof(void*));
  }
}

// Finds the part of an object that implements an interface by looking for the function-table entry
// whose identifier equals that of the interface type. With an entry at offset 96, the result is
// the object's address plus 96. A null object gives null.
void* ZFGetInterfacePointer(ZOObject* inObject, ZORecord* inInterfaceType)
{
  if (!inObject)
  {
    return nullptr;
  }
  // The argument may itself be reached through an interface, while the offsets count from the
  // start of the object, so the base comes first.
  ZOObject* base = inObject->GetBaseObject();
  ZOClass* objectClass = base->mClass;
  if (objectClass->mVirtualFunctionTableTable.GetLength() == 0)
  {
    ZFFillVirtualFunctionTableTable(objectClass);
  }
  for (int32 i = 0; i < objectClass->mVirtualFunctionTableTable.GetLength(); ++i)
  {
    const ZCFunctionTableEntry& entry = objectClass->mVirtualFunctionTableTable[i];
    if (entry.mID == inInterfaceType->mID)
    {
      return reinterpret_cast<uint8*>(base) + entry.mOffset;
    }
  }
  // With no matching entry the object's own address is returned, not null, so the result does not
  // tell whether the class implements the interface.
  return base;
}

// ---------------------------------------------------------------------------------------------
// ZODataType
// ---------------------------------------------------------------------------------------------

// Sets the header of a type object made by the bootstrap and enters it in the object tables.
static void ZFInitTypeHeader(ZODataType* ioType, ZOClass* inClass, const ZUID& inID, int32 inCode)
{
  // Class and identifier are set before the object enters the tables, because one of those tables
  // is a hash by identifier.
  ioType->mClass = inClass;
  ioType->mID = inID;
  ioType->mFlags = 0;
  ioType->AddToObjectTables();
  ioType->mPrimitiveDataType = inCode;
  // Only codes below EPDT_Record have an entry in the size table. Records and classes start at 0
  // because their members are not known yet; CalcSize sets the real value.
  ioType->mSize = inCode < ZODataType::EPDT_Record ? ZODataType::GetPrimitiveSize(inCode) : 0;
}

ZODataType::ZODataType(const ZUID& inID, int32 inPrimitiveDataType)
{
  ZFInitTypeHeader(this, ZODataType::sClass, inID, inPrimitiveDataType);
  PostLoad();
}

uint32 ZODataType::GetPrimitiveSize(int32 inCode)
{
  // Pointer-holding codes follow the target: one pointer, or the three words of an array.
  static const uint32 sSizes[EPDT_NumPrimitiveTypes] = {
      1,
      2,
      2,
      2,
      4,
      4,
      4,
      4,
      8,
      8,
      static_cast<uint32>(sizeof(ZUString)),
      static_cast<uint32>(sizeof(ZUID)),
      static_cast<uint32>(sizeof(void*)),
      static_cast<uint32>(sizeof(void*)),
      static_cast<uint32>(sizeof(ZUIDToIndexMap)),
  };
  // There is no range check: the code must be below EPDT_NumPrimitiveTypes. Records and classes
  // must not be asked for here.
  return sSizes[inCode];
}

const ZChar* ZODataType::GetPrimitiveName(int32 inCode)
{
  // The order must match the size table in GetPrimitiveSize, since the same code indexes both:
  // entry 7 is "Float" there with 4 bytes, and entry 4, "Bool", also takes 4 bytes rather than 1.
  static const ZChar* const sNames[EPDT_NumPrimitiveTypes] = {
      u"Byte",   u"Short", u"Word",   u"Char", u"Bool",          u"Int",       u"UInt", u"Float",
      u"Double", u"QWord", u"String", u"ID",   u"FunctionTable", u"PtrMirror", u"Map"};
  return sNames[inCode];
}

// Primitive codes have a fixed alignment, and a class counts as the pointer a member of that type
// stores. Only a record leaves the switch and takes the largest alignment among its own and its
// parents' members: a byte, a short and an int give 4.
uint32 ZODataType::GetAlignmentInRecord()
{
  switch (mPrimitiveDataType)
  {
    case EPDT_Byte:
      return 1;
    case EPDT_Short:
    case EPDT_Word:
    case EPDT_Char:
      return 2;
    case EPDT_Bool:
    case EPDT_Int:
    case EPDT_UInt:
    case EPDT_Float:
    case EPDT_ID:
      return 4;
    case EPDT_Record:
      break;
    default:
      // Double, QWord, strings, maps, function tables, raw and object pointers.
      return 8;
  }
  // Starting at 1 gives an empty record a valid alignment and keeps the remainder in CalcSize from
  // dividing by zero.
  uint32 alignment = 1;
  for (ZORecord* record = static_cast<ZORecord*>(this); record; record = record->mParent)
  {
    for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
    {
      const ZCMemberVar& member = record->mMemberVars[i];
      uint32 memberAlignment = 8;  // dynamic arrays
      // A count of 0 marks a dynamic array. Its header holds a pointer, so it needs 8 whatever the
      // element type is.
      if (member.mArrayCount != 0 && member.mDataType)
      {
        memberAlignment = member.mDataType->GetAlignmentInRecord();
      }
      if (memberAlignment > alignment)
      {
        alignment = memberAlignment;
      }
    }
  }
  return alignment;
}

// ---------------------------------------------------------------------------------------------
// Members
// ---------------------------------------------------------------------------------------------

ZCMemberVar::ZCMemberVar(uint32 inOffset, const ZUID& inID, ZODataType* inDataType,
                         const ZUID& inEditorSection, uint32 inFlags, int32 inArrayCount,
                         float inMinSliderVal, float inMaxSliderVal, int32 inIsSliderLogarithmic,
                         const ZUString& inComment)
    : mOffset(inOffset),
      mID(inID),
      mDataType(inDataType),
      mEditorSection(inEditorSection),
      mFlags(inFlags),
      mArrayCount(inArrayCount),
      mMinSliderVal(inMinSliderVal),
      mMaxSliderVal(inMaxSliderVal),
      mIsSliderLogarithmic(inIsSliderLogarithmic),
      mComment(inComment)
{
}

// The form for members without an editor section: it passes the null identifier and leaves the
// rest to the full constructor.
ZCMemberVar::ZCMemberVar(uint32 inOffset, const ZUID& inID, ZODataType* inDataType, uint32 inFlags,
                         int32 inArrayCount, float inMinSliderVal, float inMaxSliderVal,
                         int32 inIsSliderLogarithmic, const ZUString& inComment)
    : ZCMemberVar(inOffset, inID, inDataType, ZUID::sNullID, inFlags, inArrayCount, inMinSliderVal,
                  inMaxSliderVal, inIsSliderLogarithmic, inComment)
{
}

void ZCMemberVar::Serialize(ZUStream* inStream, void* inBase, void* inTemplateBase)
{
  // The member's stored form is written and read with the rest of the format.
  ZFSerializeMemberVar(*this, inStream, inBase, inTemplateBase);
}

void ZFAddMemberVar(ZORecord* ioRecord, uint32 inOffset, const ZChar* inName, ZODataType* inType,
                    uint32 inFlags, int32 inArrayCount, const ZReflMemberOptions& inOptions)
{
  // Section and comment are optional, and null pointers for them become the null identifier and an
  // empty string.
  const ZUID section = inOptions.mSection ? ZUID(inOptions.mSection, 1) : ZUID::sNullID;
  const ZUString comment = inOptions.mComment ? ZUString(inOptions.mComment) : ZUString();
  // Appending may move the list in memory. ZOClass::PostLoad keeps pointers to its elements, so
  // members have to be added before it runs, or it has to run again.
  ioRecord->mMemberVars.Append(ZCMemberVar(inOffset, ZUID(inName, 1), inType, section, inFlags, inArrayCount,
                                           inOptions.mMin, inOptions.mMax, inOptions.mIsLogarithmic,
                                           comment));
}

// Compares the registered offset with the one given. False means either a different offset or no
// member of that name; parents are not searched.
bool ZFCheckMemberVarOffset(ZORecord* inRecord, const ZChar* inName, uint32 inOffset)
{
  const ZUID id(inName, 1);
  for (int32 i = 0; i < inRecord->mMemberVars.GetLength(); ++i)
  {
    if (inRecord->mMemberVars[i].mID == id)
    {
      return inRecord->mMemberVars[i].mOffset == inOffset;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// ZORecord, ZOEnum, ZOClass
// ---------------------------------------------------------------------------------------------

ZORecord::ZORecord(const ZUID& inID, ZORecord* inParent)
{
  // The header comes first because PostLoad works on the object's class and flags. Inside a
  // constructor a virtual call runs the version of the class being built, here ZORecord's.
  ZFInitTypeHeader(this, ZORecord::sClass, inID, EPDT_Record);
  mParent = inParent;
  PostLoad();
}

ZORecord::~ZORecord() = default;

void ZORecord::PostLoad()
{
  // As roots, types survive a collection even when no object refers to them.
  SetFlags(EOF_IsRoot | EOF_IsOldGeneration);
  ZOObject::PostLoad();
}

void ZOEnum::PostLoad()
{
  SetFlags(EOF_IsRoot | EOF_IsOldGeneration);
  ZOObject::PostLoad();
}

// Sets the number of members that come before this record's own. With 5 members in the parent and
// 3 in the parent's parent, the own ones start at 8. The value is not updated when a parent gains
// members later.
void ZORecord::NumberMemberVars()
{
  int32 start = 0;
  for (ZORecord* parent = mParent; parent; parent = parent->mParent)
    start += parent->mMemberVars.GetLength();
  mMemberVarsStartIndex = start;
}

uint32 ZORecord::CalcSize()
{
  // A record ends at its last member's end (or its parent's size, whose tail padding the
  // compiler may reuse), rounded up to its largest alignment, as the compiled layout does.
  uint32 size = mParent ? mParent->GetSize() : 0;
  // Offsets are taken as given, not assigned. The size grows to the furthest member end, so
  // neither the order of the list nor gaps between members matter.
  for (int32 i = 0; i < mMemberVars.GetLength(); ++i)
  {
    const ZCMemberVar& member = mMemberVars[i];
    ZODataType* dataType = member.mDataType;
    ZFAssert(dataType);
    // The default room is that of a dynamic array: the header alone, since the elements live
    // elsewhere.
    uint32 room = static_cast<uint32>(sizeof(ZUArray<uint8>));
    if (member.mArrayCount != 0)
    {
      // A member of class type stores a pointer, so the size of the class's instances must not be
      // used for it.
      const uint32 element = dataType->mPrimitiveDataType == EPDT_Class ? static_cast<uint32>(sizeof(void*))
                                                                        : dataType->GetSize();
      room = static_cast<uint32>(member.mArrayCount) * element;
    }
    if (member.mOffset + room > size)
    {
      size = member.mOffset + room;
    }
  }
  const uint32 alignment = GetAlignmentInRecord();
  // An int at offset 0 and a byte at offset 4 end at 5; with alignment 4 the remainder is 1, so 3
  // bytes are added and the size is 8. This keeps elements of an array of such records aligned.
  const uint32 remainder = size % alignment;
  if (remainder != 0)
  {
    size += alignment - remainder;
  }
  mSize = size;
  return size;
}

ZOClass::ZOClass(const ZUID& inID, ZOClass* inParent)
{
  ZFInitTypeHeader(this, ZOClass::sClass, inID, EPDT_Class);
  mParent = inParent;
  PostLoad();
}

ZOClass::~ZOClass() = default;

void ZOClass::PostLoad()
{
  // Emptied first, so that a second PostLoad does not list members twice.
  mMVsToReplicateOnCreate.Clear();
  for (ZORecord* record = this; record; record = record->mParent)
  {
    for (int32 i = 0; i < record->mMemberVars.GetLength(); ++i)
    {
      if (record->mMemberVars[i].IsAnyFlags(0x10))
      {
        // Stores the address of an element inside the record's member list. The lists of this
        // class and its parents must not grow afterwards, or these pointers may go stale.
        mMVsToReplicateOnCreate.Append(&record->mMemberVars[i]);
      }
    }
  }
  ZORecord::PostLoad();
}

// ---------------------------------------------------------------------------------------------
// ZOContainer
// ---------------------------------------------------------------------------------------------

void ZOContainer::PostCreate()
{
  mIndexInLevelContainerRequirementTable = -1;
}

// ---------------------------------------------------------------------------------------------
// Record and class types made at run time, and lookup of types by path.
// ---------------------------------------------------------------------------------------------

static ZFSerializeRecordFunc ZFGetRecordSerializer(const ZUID& inID)
{
  // The general serializer is the default; the lookup replaces it only when an override is
  // registered under this identifier.
  ZFSerializeRecordFunc serializer = ZFSerializeRecord;
  sSerializeRecordOverrides.Get(inID, serializer);
  return serializer;
}

ZORecord* ZFCreateRecordType(const ZUID& inRecordID, ZORecord* inParent, ZOObject* inContainer,
                             uint32 inRecordFlags)
{
  // The identifier must still be free in this container.
  ZOObject* existing = GetObject(inRecordID, inContainer);
  ZFAssert(existing == NULL);
  ZORecord* record =
      static_cast<ZORecord*>(ZFCreateObject(ZORecord::sClass, inRecordID, inContainer, nullptr, nullptr, 0));
  // ZFCreateObject returns a plain instance of ZORecord. The code, parent, flags and serializer
  // set here are what let other code treat it as a type; it has no members yet, so these have to
  // follow before its size means anything.
  record->mPrimitiveDataType = ZODataType::EPDT_Record;
  record->SetFlags(EOF_IsRoot);
  record->mParent = inParent;
  record->mRecordFlags = inRecordFlags;
  record->mSerializeRecord = ZFGetRecordSerializer(inRecordID);
  return record;
}

ZOClass* ZFCreateClassType(const ZUID& inClassID, ZOClass* inParent, ZOObject* inContainer,
                           uint32 inRecordFlags)
{
  ZFAssert(GetObject( inClassID, inContainer ) == NULL);
  ZOClass* newClass =
      static_cast<ZOClass*>(ZFCreateObject(ZOClass::sClass, inClassID, inContainer, nullptr, nullptr, 0));
  newClass->mPrimitiveDataType = ZODataType::EPDT_Class;
  newClass->mParent = inParent;
  newClass->SetFlags(EOF_IsRoot);
  newClass->mRecordFlags = inRecordFlags;
  if (inParent)
  {
    // Only these two flag bits pass from parent to child. A parent with 0x89 and a given value of
    // 0x200 make 0x209: the parent's 0x80 is dropped.
    newClass->mRecordFlags |= inParent->mRecordFlags & (0x1 | 0x8);
    // A class made at run time has no compiled constructor, so its instances are built by the
    // parent's. ZFFillVirtualFunctionTableTable depends on this pointer.
    newClass->mInPlaceConstructor = inParent->mInPlaceConstructor;
  }
  newClass->mSerializeRecord = ZFGetRecordSerializer(inClassID);
  return newClass;
}

// The object a type path names, loading its container when it is not in memory yet.
static ZOObject* ZFFindOrLoadTypeObject(const ZChar* inPath)
{
  ZOObject* object = ZFFindOrLoadObject(inPath);
  // The pending marker is a special pointer value and not an object; turning it into null keeps
  // the callers from reading through it.
  return object == ZO_LOAD_PENDING ? nullptr : object;
}

ZORecord* ZFFindRecord(const ZChar* inPath)
{
  ZOObject* object = ZFFindOrLoadTypeObject(inPath);
  // A path that names an object of another kind gives null, just like a path that names nothing.
  return object && object->IsOfClass(ZORecord::sClass) ? static_cast<ZORecord*>(object) : nullptr;
}

ZOClass* ZFFindClass(const ZChar* inPath)
{
  ZOObject* object = ZFFindOrLoadTypeObject(inPath);
  return object && object->IsOfClass(ZOClass::sClass) ? static_cast<ZOClass*>(object) : nullptr;
}

void ZFRegisterClassCreators(const ZCClassCreatorRow* inRows, int32 inCount)
{
  for (int32 i = 0; i < inCount; ++i)
  {
    sClassCreators.Set(ZUID(inRows[i].mName, 1), inRows[i].mCreator);
  }
}

// ---------------------------------------------------------------------------------------------
// Linked state
// ---------------------------------------------------------------------------------------------

// Records whose linked state is being asked for further up: a record may hold its own type.
static ZUArray<ZORecord*> sRecordsBeingChecked;

// Tells whether any reference inside an instance still waits for a stream to fill it in. It walks
// the members of the type and its parents, enters nested records, and stops at the first reference
// that is not ready.
bool ZFAreReferencesResolved(ZORecord* inRecord, void* inAddress)
{
  bool result = true;
  for (ZORecord* record = inRecord; record && result; record = record->mParent)
  {
    for (int32 m = 0; m < record->mMemberVars.GetLength() && result; ++m)
    {
      const ZCMemberVar& member = record->mMemberVars[m];
      ZODataType* type = member.mDataType;
      if (!type)
        continue;
      const int32 code = type->mPrimitiveDataType;
      if (code != ZODataType::EPDT_Record && code != ZODataType::EPDT_Class)
        continue;
      uint8* elements = static_cast<uint8*>(inAddress) + member.mOffset;
      int32 count = member.mArrayCount;
      // For a dynamic array the member holds only a header, so count and elements come from there.
      // An empty array counts as resolved.
      if (count == 0)
      {
        const ZUArray<uint8>& array = *reinterpret_cast<ZUArray<uint8>*>(elements);
        count = array.mCount;
        elements = array.mData;
      }
      const uint32 room = type->GetCalcdSizeInRecord();
      for (int32 i = 0; i < count && result; ++i)
      {
        uint8* element = elements + static_cast<size_t>(i) * room;
        if (code == ZODataType::EPDT_Record)
        {
          result = ZFAreReferencesResolved(static_cast<ZORecord*>(type), element);
          continue;
        }
        // The question is asked with the address of the place that holds the pointer, not with the
        // pointer, and comes before the pointer is read, because a queued place has no final value
        // yet.
        if (ZUStreamInfo::IsQueued(element))
        {
          result = false;
          continue;
        }
        ZODataType* held = *reinterpret_cast<ZODataType**>(element);
        // An object referred to does not have to be linked itself, with one exception: a place
        // declared as a data type that holds a record type. The record's layout becomes part of
        // whatever uses it, so it must be linked too.
        if (held && type == ZODataType::sClass && held->mPrimitiveDataType == ZODataType::EPDT_Record &&
            !sRecordsBeingChecked.Contains(static_cast<ZORecord*>(held)))
        {
          // IsLinked can lead back into this function. For a record R with an array of R, the
          // inner check finds R on the list and skips it, so the recursion ends; the outer check
          // still decides the result. Each entry is removed again right after its check.
          sRecordsBeingChecked.Append(static_cast<ZORecord*>(held));
          result = held->IsLinked();
          sRecordsBeingChecked.Remove(static_cast<ZORecord*>(held));
        }
      }
    }
  }
  return result;
}

bool ZOObject::IsLinked()
{
  // Only a positive answer is remembered. While something is still queued, each call walks the
  // members again.
  if (IsAnyFlags(EOF_IsLinked))
    return true;
  if (mClass && ZFAreReferencesResolved(mClass, this))
  {
    SetFlags(EOF_IsLinked);
    return true;
  }
  return false;
}

// Linking a class has two stages. The layout is linked once the parent and the member types are
// known; the class is linked once its object template is ready as well. The flags are returned so
// that a caller can test either stage.
uint32 ZOClass::UpdateLinkState(bool inLayoutOnly)
{
  if (IsAnyFlags(EOF_IsLinked))
    return mFlags;
  if (!IsAnyFlags(EOF_IsLayoutLinked))
  {
    bool ok = true;
    if (mParent)
    {
      // Whether the parent pointer is still queued must be settled before anything is read through
      // it.
      ok = !ZUStreamInfo::IsQueued(&mParent);
      if (ok)
      {
        ZOClass* parentClass = DynamicCast<ZOClass>(static_cast<ZOObject*>(mParent));
        // The child's layout needs only the parent's layout, so the parent is asked without its
        // template. A parent that is a record and no class has no such stages and must be fully
        // linked.
        ok = parentClass ? (parentClass->UpdateLinkState(true) & EOF_IsLayoutLinked) != 0
                         : mParent->IsLinked();
      }
    }
    for (int32 i = 0; ok && i < mMemberVars.GetLength(); ++i)
    {
      ZCMemberVar& member = mMemberVars[i];
      // A member of class type occupies one pointer whatever that class looks like, so its class
      // may still be unlinked. Other types add their own layout and must be linked first.
      if (member.mDataType &&
          (ZUStreamInfo::IsQueued(&member.mDataType) ||
           (member.mDataType->mPrimitiveDataType != ZODataType::EPDT_Class && !member.mDataType->IsLinked())))
        ok = false;
    }
    if (ok)
      SetFlags(EOF_IsLayoutLinked);
  }
  // Having no object template counts as ready; one that is still queued, or not linked itself,
  // holds the second stage back until a later call.
  if (!inLayoutOnly && IsAnyFlags(EOF_IsLayoutLinked) && !ZUStreamInfo::IsQueued(&mObjectTemplate) &&
      (!mObjectTemplate || mObjectTemplate->IsLinked()))
  {
    SetFlags(EOF_IsLinked);
  }
  return mFlags;
}

void ZFClearPostLoadedFlags()
{
  // Save runs this before anything else; PostLoad sets the flag again on the objects it is called
  // for.
  for (ZUObjectIterator<ZOObject> it(ZOObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    it.GetCurrent()->ClearFlags(EOF_IsPostLoaded);
}

// ---------------------------------------------------------------------------------------------
// Objects and containers with open streams
// ---------------------------------------------------------------------------------------------

void ZOObject::ClearStreamObjectTableRow()
{
  ZOContainer* container = mAbsoluteContainer;
  if (!container || !container->mStream || !container->mStream->HasStreamInfo())
    return;
  ZUStreamInfo* info = container->mStream->mStreamInfo;
  const int32 row = mStreamInfoObjectTableRowNum;
  // Row numbers start at 1, so row 3 is element 2, and 0 means the object has no row. The row is
  // cleared only if it still names this object, since it may have been given to another one.
  if (row > 0 && row <= info->mObjectTable.GetLength() && info->mObjectTable[row - 1].mObject == this)
    info->mObjectTable[row - 1].mObject = nullptr;
}

void ZOContainer::Delete()
{
  if (mStream)
  {
    // Closing the object stream clears mStream: the stream is taken first so it is deleted.
    ZUStream* stream = mStream;
    if (stream->HasStreamInfo())
    {
      ZUStreamInfo* info = stream->mStreamInfo;
      // The objects may outlive the container. Dropping their row and container pointer now, while
      // the table can still be read, makes ClearStreamObjectTableRow return early for them later
      // instead of reading freed memory.
      for (int32 i = 0; i < info->mObjectTable.GetLength(); ++i)
      {
        if (ZOObject* object = info->mObjectTable[i].mObject)
        {
          object->mStreamInfoObjectTableRowNum = 0;
          object->mAbsoluteContainer = nullptr;
        }
      }
      stream->CloseObjectStream();
    }
    mStream = nullptr;
    delete stream;
  }
  // A stream set aside by a save keeps an info made for this container.
  ZUStreamInfo::StopVisitingInfosOf(this);
  ZOObject::Delete();
}


// ---------------------------------------------------------------------------------------------
// Opening, loading and unloading containers
// ---------------------------------------------------------------------------------------------

static bool ZFIsEditorMode()
{
  return gIsEditor || gIsCachingMaterialUsage;
}

void ZOContainer::OpenFile(const ZChar* inFileName)
{
  // A missing file manager is handled like a file that cannot be opened.
  ZUFileInputStream* stream = gFileManager ? gFileManager->OpenFileForReading(inFileName) : nullptr;
  if (!stream)
  {
    ZUPlatformFileManager::ShowReadError();
    return;
  }
  if (!stream->OpenObjectStream(this))
  {
    // Data that is not sound is not read: the container stays without a stream.
    ZFPrintf(gTextWriter, u"%ls does not hold a readable container: nothing is loaded from it", inFileName);
    // The failed attempt may already have stored the stream in the container; without this the
    // pointer would outlive the stream deleted next.
    if (mStream == stream)
      mStream = nullptr;
    delete stream;
    return;
  }
  // From here the container owns the stream, until CloseStream or Delete releases it.
  mStream = stream;
  mCRC = stream->GetStreamChecksum();
}

void ZOContainer::CloseStream()
{
  if (!mStream)
    return;
  // Closing the object stream may clear mStream, so the local copy is what gets deleted. Without a
  // stream the call does nothing.
  ZUStream* stream = mStream;
  if (stream->HasStreamInfo())
    stream->CloseObjectStream();
  mStream = nullptr;
  delete stream;
}

// Sets or clears a flag on a container and every object inside it.
static void ZFSetFlagsInContainerTree(ZOContainer* inContainer, uint32 inFlags, bool inSet)
{
  // The container is handled by itself because IsInContainerTree leaves it out. The cast gives
  // both branches of the conditional the type void.
  inSet ? (void)inContainer->SetFlags(inFlags) : inContainer->ClearFlags(inFlags);
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && object->IsInContainerTree(inContainer))
      inSet ? (void)object->SetFlags(inFlags) : object->ClearFlags(inFlags);
  }
}

void ZOContainer::Load()
{
  // A stream that is still open with its object information is used again. Otherwise what is left
  // of it is closed first, so that OpenFile does not overwrite a stream that nobody would delete.
  if (!mStream || !mStream->HasStreamInfo())
  {
    CloseStream();
    ZUString fileName;
    if (ZFGetContainerFileName(mID, fileName))
      OpenFile(fileName.GetCString());
    else
    {
      ZFPrintf(gTextWriter, u"Unable to find file for container '%ls'", mID.GetName());
      // While editing, a container without a file is only logged; elsewhere it is shown as a read
      // error.
      if (!ZFIsEditorMode())
        ZUPlatformFileManager::ShowReadError();
    }
  }
  if (mStream && mStream->HasStreamInfo())
    mStream->LinkAllObjects();
  // Done after linking, so that the objects linking has just created receive the flag as well.
  if (ZFIsEditorMode())
    ZFSetFlagsInContainerTree(this, EOF_IsLoadedForEditing, true);
}

void ZOContainer::Unload()
{
  // No object is destroyed by hand: the flag goes first, then the collector decides, and objects
  // still in use elsewhere stay.
  ZFSetFlagsInContainerTree(this, EOF_IsLoadedForEditing, false);
  ZFCollectGarbage();
}

// True means the caller may go on, either because the container was loaded already or because Load
// has been run; false means the user declined. Shader tables are loaded without asking.
bool ZOContainer::ForceLoadPrompt()
{
  if (IsAnyFlags(EOF_IsLoadedForEditing))
    return true;
  if (!ZFStrStr(mID.GetName(), u"ShaderTable"))
  {
    const int answer = ZFShowMessageWithButtons(1,
                                                u"The entire container '%ls' must first be loaded before "
                                                u"performing the desired operation.  Would you like to force "
                                                u"load the container and avoid an almost certain crash?",
                                                mID.ToString().GetCString());
    if (answer == 1)
      return false;
  }
  Load();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------

// A file name the user may give a container: no "_" or " " anywhere, and a stem of A-Z, a-z,
// 0-9 and "-" only (container names become identifiers, whose "_" starts the number).
static bool ZFIsSaveNameAccepted(const ZUString& inPath, ZUString& outStem)
{
  ZUString name;
  inPath.GetFileNamePart(name);
  if (name.Find(u"_") != -1 || name.Find(u" ") != -1)
    return false;
  const ZChar* text = name.GetCString();
  const ZChar* dot = nullptr;
  for (const ZChar* c = text; *c; ++c)
  {
    // The last dot wins. "Level.v2.zo" has the stem "Level.v2", which the character check then
    // refuses for its inner dot, while "Volcano-2.zsc" passes with "Volcano-2".
    if (*c == u'.')
      dot = c;
  }
  const int32 stemLength = dot ? static_cast<int32>(dot - text) : name.GetStringLength();
  // A name such as ".zo" is all extension and leaves no identifier for the container.
  if (stemLength == 0)
    return false;
  for (int32 i = 0; i < stemLength; ++i)
  {
    const ZChar c = text[i];
    const bool isAccepted =
        (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    if (!isAccepted)
      return false;
  }
  outStem = ZUString(text, stemLength);
  return true;
}

static bool ZFHoldsSector(ZOContainer* inContainer)
{
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    // Compares the exact class name, so an object of a derived class with another name does not
    // count.
    if (object && object->mClass && object->IsInContainerTree(inContainer) &&
        ZFStrCmp(object->mClass->mID.GetName(), u"ZOSector") == 0)
      return true;
  }
  return false;
}

// Asks for a file name until one is accepted; false when the user cancels.
static bool ZFAskSaveName(ZOContainer* inContainer, ZUString& outPath, ZUString& outStem)
{
  const ZChar* extension = ZFHoldsSector(inContainer) ? u"zsc" : u"zo";
  for (;;)
  {
    // The suggestion is built anew from the container's identifier in each round, so a refused
    // name is not offered again.
    ZUString path = inContainer->mID.ToString();
    // Without a file manager no dialog can be shown, which counts as cancelling.
    if (!gFileManager || !gFileManager->ShowSaveDialog(path, extension, nullptr, 0))
      return false;
    if (ZFIsSaveNameAccepted(path, outStem))
    {
      outPath = path;
      return true;
    }
    ZFShowMessageBox(
        u"You can't save containers with wacky characters like underscores and white space and "
        u"non alpha numeric characters! And honestly why would ya? I remember a simpler time "
        u"when folk would just call a volcano level volcano and be done with it, but NO! Now "
        u"kids try to make it all fresh and dope and you end up with a mess! Yessir back in my "
        u"day didn't have no message box, just straight crashed right then and there and bam "
        u"you lost your work. You whipper snappers ought to be more grateful! So lets try that "
        u"again sonny and this time show some respect!",
        u"Some characters in your file name just ain't right!", 0);
  }
}

static void ZFShowSaveFailure(const ZUString& inTarget)
{
  // Shader tables are reported in the log only; other containers interrupt the user with a
  // message.
  if (ZFStrStr(inTarget.GetCString(), u"ShaderTable"))
    ZFPrintf(gTextWriter, u"Shader table %ls could not be saved", inTarget.GetCString());
  else
    ZFShowMessage(u"%ls",
                  u"File in use and could not be saved.  This could have occured if the game is "
                  u"currently running.");
}

// Returns 1 when the new file is in place and 0 otherwise. The order matters: load what is
// missing, close the input stream, settle the target name, write and sync a temporary file, then
// rename it.
int32 ZOContainer::Save(int32 inSaveMode)
{
  ZFClearPostLoadedFlags();
  if (inSaveMode == EFSM_UserRequested && !mNeedsSave)
    ZFPrintf(gTextWriter, u"%ls doesn't think it needs a save, but saving anyway",
             mID.ToString().GetCString());

  // The new file holds only objects that are in memory. Saving a container that is not fully
  // loaded would drop the others from disk, so it is loaded first or the save is given up.
  if (!IsAnyFlags(EOF_IsLoadedForEditing))
  {
    ZFAssert(inSaveMode == EFSM_UserRequested || inSaveMode == EFSM_UpdatingContainers);
    if (inSaveMode != EFSM_UserRequested && inSaveMode != EFSM_UpdatingContainers)
      return 0;
    if (!ForceLoadPrompt())
      return 0;
  }
  // Comes after the load, which needs the input stream, and before the target is replaced, which
  // should not happen while it is still open for reading.
  CloseStream();

  ZUString target;
  // For "save as" the target stays empty on purpose, which leads to the dialog below.
  if (inSaveMode != EFSM_UserRequestedSaveAs)
    ZFGetContainerFileName(mID, target);
  if (target.GetStringLength() == 0)
  {
    ZFAssert(inSaveMode == EFSM_UserRequested || inSaveMode == EFSM_UserRequestedSaveAs);
    ZUString stem;
    // An update of containers must not stop for a dialog, so it fails when no file is known.
    if (inSaveMode == EFSM_UpdatingContainers || !ZFAskSaveName(this, target, stem))
      return 0;
    // The accepted stem becomes the container's identifier, so choosing another file name also
    // renames the container.
    const ZUID newID(stem.GetCString(), 1);
    if (newID != mID)
      SetID(newID);
    // The file manager exists here, since ZFAskSaveName fails without one. The check that follows
    // is for the path that skipped the dialog.
    gFileManager->SetContainerFileName(newID, target);
  }
  if (!gFileManager)
    return 0;

  // All or nothing: the objects go to a temporary file that replaces the target at the end.
  const ZUString temporary = target + ZUString(u".tmpsave");
  ZUFileOutputStream* out = gFileManager->OpenFileForWriting(temporary.GetCString(), 0);
  if (!out)
  {
    ZFShowSaveFailure(target);
    mNeedsSave = 1;
    return 0;
  }
  // A full disk fails this save only: the old file stays and the program goes on.
  out->ReportWriteFailures();
  out->OpenObjectStream(this);

  // The list is complete before the first PreSave runs, because that may create objects and grow
  // the table under the loop. Such objects are not part of this save.
  ZUArray<ZOObject*> objects;
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && !object->IsGarbage() && object->IsInContainerTree(this))
      objects.Append(object);
  }
  // A progress display on another thread reads the status while the save runs.
  std::atomic_ref<float>(mSaveStatus).store(0.0f, std::memory_order_relaxed);
  for (int32 i = 0; i < objects.GetLength(); ++i)
  {
    if (inSaveMode == EFSM_UserRequested)
      objects[i]->PreSave();
    out->AddObject(objects[i]);
    // With 4 objects the status goes 0.25, 0.5, 0.75, 1. Relaxed order is enough, since the reader
    // draws no conclusion about other data from it. With no objects the loop, and so the division,
    // never runs.
    std::atomic_ref<float>(mSaveStatus)
        .store(static_cast<float>(i + 1) / static_cast<float>(objects.GetLength()),
               std::memory_order_relaxed);
  }
  // The checksum needs the finished objects, closing may still write, and the flush must cover
  // both, so these three calls keep this order.
  out->ComputeChecksum();
  out->CloseObjectStream();
  out->Flush();
  // The data is on the disk before the rename makes it the target (a delayed allocation fails
  // here, not later).
  const bool written = !out->HasWriteFailed() && ZFSSyncData(out->mFile);
  // Read before the stream is deleted and before other calls can replace the platform's last
  // error. A failed write reports the stream's own code, a failed sync the platform's.
  const int32 writeError = written ? 0 : (out->HasWriteFailed() ? out->GetWriteError() : ZFGetLastPlatformError());
  delete out;

  if (!written)
  {
    gFileManager->DeleteFile(temporary.GetCString());
    ZFPrintf(gTextWriter, u"Error writing file %ls: %d", target.GetCString(), writeError);
    const ZUString notice = ZUString::Format(u"%ls could not be saved (error %d, is the disk full?): the old file is kept.",
                                             ZFGetHostPath(target.GetCString()).GetCString(), writeError);
    ZFTellUser(notice.GetCString());
    mNeedsSave = 1;
    return 0;
  }
  if (gFileManager->MoveFile(temporary.GetCString(), target.GetCString(), true))
  {
    // The mark is cleared only once the rename has succeeded; the failures of writing and renaming
    // set it again, so the changes are offered for saving later.
    mNeedsSave = 0;
    return 1;
  }
  // The old file stays; the temporary one never outlives a failed save.
  gFileManager->DeleteFile(temporary.GetCString());
  ZFShowSaveFailure(target);
  mNeedsSave = 1;
  return 0;
}

// Returns 1 when unloading may go on and 0 when the container must stay. Answer 1 cancels, answer
// 5 saves and passes on the result of Save, and any other answer goes on without saving.
int32 ZOContainer::PromptSaveBeforeUnload()
{
  if (!mNeedsSave)
    return 1;
  const int answer =
      ZFShowMessageWithButtons(3, u"Save '%ls' before unloading it?", mID.ToString().GetCString());
  if (answer == 1)
    return 0;
  // A save that did not go through keeps the container, so its changes are not dropped.
  if (answer == 5)
    return Save(EFSM_UserRequested);
  return 1;
}

int32 ZFPromptSaveContainersBeforeQuit()
{
  // Outside the editor nothing is asked, and before the container class exists there is nothing to
  // iterate.
  if (!gIsEditor || !ZOContainer::sClass)
    return 1;
  // Collected first: saving may add objects to the table the walk reads.
  ZUArray<ZOContainer*> modified;
  for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, 0); it.IsValid(); it.Next())
  {
    ZOContainer* container = it.GetCurrent();
    // Shader tables with unsaved changes are left out, so quitting does not ask about them.
    if (container->mNeedsSave && !ZFStrStr(container->mID.GetName(), u"ShaderTable"))
      modified.Append(container);
  }
  // Cancel, or a save that did not go through, keeps the program running and asks no more.
  for (ZOContainer* container : modified)
  {
    const int answer =
        ZFShowMessageWithButtons(3, u"Save '%ls' before quitting?", container->mID.ToString().GetCString());
    if (answer == 1)
      return 0;
    // Containers saved in earlier rounds stay saved even if a later one stops the quit.
    if (answer == 5 && !container->Save(EFSM_UserRequested))
      return 0;
  }
  return 1;
}
