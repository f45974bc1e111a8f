// A module's table of compiled reflected types: one row per record or class, made from the
// type's own member list (the only declaration of its members). The type generator builds the
// module's type objects from it and saves them as the module's compiled-script container; the
// module binding (ModuleBinding.h) joins the loaded types to the compiled ones through it.
#pragma once

#include "foundation/object/Reflection.h"

enum ETypeRowKind
{
  ETRK_Record = 0,
  ETRK_Class = 1,
  // A class that is never instantiated (its creator fails): no template, no size check.
  ETRK_Interface = 2,
};

// One user function a class declares itself: its name (its parameter block is the module's
// record "ZCPB" followed by the name) and its call thunk (null in a proxy class).
struct ZCFunctionRow
{
  const ZChar* mName;
  ZFMemberFunctionInvoke mInvoke;
};

struct ZCTypeRow
{
  const ZChar* mName;
  int32 mKind;
  // The parent class (null: ZOObject), or a record's base record (null: none): a type of the
  // same module or a path.
  const ZChar* mParentName;
  void (*mRegisterMembers)(ZORecord* ioRecord);
  bool (*mCheckMembers)(ZORecord* inRecord);
  ZFInPlaceConstructor mCreator;  // classes; null: the parent's (a class defined in data alone)
  uint32 mSize;                   // sizeof of the compiled type
  ZORecord** mStaticType;         // sClass or sRecord
  // Values of the class's template that its constructor leaves alone (null: none). Runs once
  // every type of the module has its members and the templates of earlier rows exist.
  void (*mSetDefaults)(ZOObject* ioTemplate);
  // The members the type declares itself, in declared order, with their compiled offsets.
  bool (*mVisitMembers)(ZFReflMemberVisitor inVisit, void* ioContext);
  // The user functions the class declares itself, in binding order (classes only).
  const ZCFunctionRow* mFunctions;
  int32 mFunctionCount;
  // The class's record flags in data (ERF_ProxyClass, ERF_HasProxyClass); 0 for most types.
  uint32 mRecordFlags = 0;

  bool IsClass() const { return mKind != ETRK_Record; }
};

template <class T>
ZCTypeRow ZFClassTypeRow(const ZChar* inName, const ZChar* inParentName,
                         void (*inSetDefaults)(ZOObject*) = nullptr,
                         const ZCFunctionRow* inFunctions = nullptr, int32 inFunctionCount = 0)
{
  return ZCTypeRow{inName,
                   ETRK_Class,
                   inParentName,
                   &T::ZReflRegisterMembers,
                   &T::ZReflCheckMembers,
                   &T::InPlaceConstruct,
                   static_cast<uint32>(sizeof(T)),
                   reinterpret_cast<ZORecord**>(&T::sClass),
                   inSetDefaults,
                   &T::ZReflVisitMembers,
                   inFunctions,
                   inFunctionCount};
}

// A class with user functions of its own (in binding order).
template <class T, int32 N>
ZCTypeRow ZFClassTypeRow(const ZChar* inName, const ZChar* inParentName,
                         const ZCFunctionRow (&inFunctions)[N], void (*inSetDefaults)(ZOObject*) = nullptr)
{
  return ZFClassTypeRow<T>(inName, inParentName, inSetDefaults, inFunctions, N);
}

// An interface class: its creator fails (it is never instantiated), it has no template and its
// size in data is not compared with the compiled one.
template <class T>
ZCTypeRow ZFInterfaceTypeRow(const ZChar* inName, const ZChar* inParentName)
{
  ZCTypeRow row = ZFClassTypeRow<T>(inName, inParentName);
  row.mKind = ETRK_Interface;
  // Record flag 0x80: a stored pointer of this type designates an interface sub-object, which
  // the collector and the reference walks turn into its object through slot 0.
  row.mRecordFlags |= 0x80;
  return row;
}

// The row with record flags added (a proxy class, or a class that has proxies).
inline ZCTypeRow ZFWithRecordFlags(ZCTypeRow inRow, uint32 inRecordFlags)
{
  inRow.mRecordFlags |= inRecordFlags;
  return inRow;
}

// inParentName: the base record (a record of the same module or a path), null for none.
template <class T>
ZCTypeRow ZFRecordTypeRow(const ZChar* inName, const ZChar* inParentName = nullptr)
{
  return ZCTypeRow{inName,
                   ETRK_Record,
                   inParentName,
                   &T::ZReflRegisterMembers,
                   &T::ZReflCheckMembers,
                   nullptr,
                   static_cast<uint32>(sizeof(T)),
                   &T::sRecord,
                   nullptr,
                   &T::ZReflVisitMembers,
                   nullptr,
                   0};
}

// A class defined in data alone: it adds no members and no code to its parent, so it has the
// parent's layout and is made by the parent's creator (the row's creator is null).
inline void ZFNoOwnMembers(ZORecord*)
{
}
inline bool ZFNoOwnMembersToCheck(ZORecord*)
{
  return true;
}
inline bool ZFNoOwnMembersToVisit(ZFReflMemberVisitor, void*)
{
  return true;
}
template <class Parent>
ZCTypeRow ZFDataOnlyClassTypeRow(const ZChar* inName, const ZChar* inParentName, ZOClass** outStaticType,
                                 void (*inSetDefaults)(ZOObject*) = nullptr)
{
  return ZCTypeRow{inName,
                   ETRK_Class,
                   inParentName,
                   &ZFNoOwnMembers,
                   &ZFNoOwnMembersToCheck,
                   nullptr,
                   static_cast<uint32>(sizeof(Parent)),
                   reinterpret_cast<ZORecord**>(outStaticType),
                   inSetDefaults,
                   &ZFNoOwnMembersToVisit,
                   nullptr,
                   0};
}

struct ZCModuleTypes
{
  const ZChar* mName;
  const ZCTypeRow* mRows;
  int32 mCount;
  // Binding order: by default records are bound and checked before all classes; a module whose
  // rows already put each record where it is to be bound sets this to keep row order throughout.
  bool mBindInRowOrder = false;
};

// The generator's half: the module's container (named after the module) holding a ZORecord or
// ZOClass per row, in row order, with members, size and collector offsets; each class gets its
// template ("Default", inside the class) from its compiled constructor and its defaults. Null,
// with the reason logged, when a computed size differs from the compiled one.
ZOContainer* ZFBuildModuleTypes(const ZCModuleTypes& inModule);

// A check of a loaded container that logs instead of stopping (the start-up binding is
// ZFBindModule). Registers the creators of the module's classes: before its container loads.
// A class without a creator of its own takes its parent's when it loads.
void ZFRegisterModuleCreators(const ZCModuleTypes& inModule);
// Checks every row against the loaded type of that name in the container (kind, size, member
// offsets, creator: its own, or its parent's for a class defined in data alone) and sets the
// static type pointers; false, with each mismatch logged, when
// the data does not match the compiled layout (no pointer is set then).
bool ZFBindModuleTypes(const ZCModuleTypes& inModule, ZOContainer* inContainer);
