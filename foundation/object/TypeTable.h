// A module's table of compiled reflected types: one row per record or class, made from the
// type's own member list (the only declaration of its members). The type generator builds the
// module's type objects from it and saves them as the module's compiled-script container; the
// binder checks a loaded container against it (sizes and offsets of the compiled layout) and
// hands out the static type pointers.
#pragma once

#include "foundation/object/Reflection.h"

enum ETypeRowKind
{
  ETRK_Record = 0,
  ETRK_Class = 1,
};

struct ZCTypeRow
{
  const ZChar* mName;
  int32 mKind;
  // The parent class (classes only): a type of the same module or a path (null: ZOObject).
  const ZChar* mParentName;
  void (*mRegisterMembers)(ZORecord* ioRecord);
  bool (*mCheckMembers)(ZORecord* inRecord);
  ZFInPlaceConstructor mCreator;  // classes; null: the parent's (a class defined in data alone)
  uint32 mSize;                   // sizeof of the compiled type
  ZORecord** mStaticType;         // sClass or sRecord
  // Values of the class's template that its constructor leaves alone (null: none).
  void (*mSetDefaults)(ZOObject* ioTemplate);
};

template <class T>
ZCTypeRow ZFClassTypeRow(const ZChar* inName, const ZChar* inParentName,
                         void (*inSetDefaults)(ZOObject*) = nullptr)
{
  return ZCTypeRow{inName,
                   ETRK_Class,
                   inParentName,
                   &T::ZReflRegisterMembers,
                   &T::ZReflCheckMembers,
                   &T::InPlaceConstruct,
                   static_cast<uint32>(sizeof(T)),
                   reinterpret_cast<ZORecord**>(&T::sClass),
                   inSetDefaults};
}

template <class T>
ZCTypeRow ZFRecordTypeRow(const ZChar* inName)
{
  return ZCTypeRow{inName,
                   ETRK_Record,
                   nullptr,
                   &T::ZReflRegisterMembers,
                   &T::ZReflCheckMembers,
                   nullptr,
                   static_cast<uint32>(sizeof(T)),
                   &T::sRecord,
                   nullptr};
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
                   inSetDefaults};
}

struct ZCModuleTypes
{
  const ZChar* mName;
  const ZCTypeRow* mRows;
  int32 mCount;
};

// The generator's half: the module's container (named after the module) holding a ZORecord or
// ZOClass per row, in row order, with members, size and collector offsets; each class gets its
// template ("Default", inside the class) from its compiled constructor and its defaults. Null,
// with the reason logged, when a computed size differs from the compiled one.
ZOContainer* ZFBuildModuleTypes(const ZCModuleTypes& inModule);

// The binder's half. Registers the creators of the module's classes: before its container loads.
// A class without a creator of its own takes its parent's when it loads.
void ZFRegisterModuleCreators(const ZCModuleTypes& inModule);
// Checks every row against the loaded type of that name in the container (kind, size, member
// offsets, creator: its own, or its parent's for a class defined in data alone) and sets the
// static type pointers; false, with each mismatch logged, when
// the data does not match the compiled layout (no pointer is set then).
bool ZFBindModuleTypes(const ZCModuleTypes& inModule, ZOContainer* inContainer);
