// The class binding of a module: joins the module's compiled records and classes (its type rows)
// to the type objects loaded from data, once at start-up before any object of the module exists.
// The engine, game and test-suite binders run it over their own rows.
//
//   1. Creators, unguarded and before any type is looked up (loading a class type takes its
//      creator out of the creator table): each class's in-place creator under its bare name
//      (ZUID find-or-add), with its compiled size for the reader's check.
//   2. Records, in row order: the static = ZFFindRecord("<Module>.<Name>").
//   3. Classes, in row order (a class after its parent): the static = ZFFindClass(...); with a
//      parent, the class's function array and name map become copies of the parent's (a class
//      read from data without a creator also takes the parent's); then for each function the
//      class declares itself: an entry {thunk, ZFFindRecord("<Module>.ZCPB<Function>")} is
//      appended, unchecked, and the name maps to its index. Inherited functions keep the
//      parent's indices, so a class and its proxy agree on every index.
//   4. Layout, records then classes: the size in data equals the compiled size (interfaces are
//      not compared), then each member the type declares itself, in declared order, is found in
//      data (own members, then the parents') at its compiled offset.
//
// A failed lookup or check is a fatal assertion reported from inSource, with the text
//   "<Name>::sRecord" / "<Name>::sClass"
//   "sizeof( <Name> ) == <Name>::sClass->mSize"
//   "<Name>::sClass->GetMemberVar( ZUID( L"<m>" ) )->mOffset == ( ZPUInt ) ( ( ( ZPByte* ) &
//    ( sampleObjectPtr-><m> ) ) - ( ( ZPByte* ) sampleObjectPtr ) )"   (one line; sRecord for a record)
// and nothing after it runs. A module with mBindInRowOrder binds records and classes together
// in row order and checks layouts in row order too. The running flag is read before every step of phases 2 to 4 (each
// lookup, parent copy, function, size and member check): once it is cleared the routine returns
// at once, leaving the statics not yet reached null. inIsRunning reads it (tests count steps).
#pragma once

#include "foundation/core/FrameClock.h"
#include "foundation/object/TypeTable.h"

void ZFBindModule(const ZCModuleTypes& inModule, const char* inSource, int32 (*inIsRunning)() = &ZFIsRunning);

// The fatal size assertion, "sizeof( <Name> ) == <Name>::sClass->mSize" (sRecord for a record),
// shared with the stream reader's refusal of a class smaller in data than compiled.
void ZFFailCompiledSizeCheck(const ZChar* inName, bool inIsClass, const char* inSource, int inLine);

// The member checks of the binding for one loaded type, as the stream reader runs them before any
// object of a compiled class is read: a member stored at another offset than compiled would be
// written over whatever lies there (a string's or an array's words). Fails with the binding's
// own text; false when it failed.
bool ZFCheckCompiledMemberOffsets(const ZCTypeRow& inRow, ZORecord* inType, const char* inSource);
