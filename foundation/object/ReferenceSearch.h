// Reference search: which places in live objects hold a given object, and through which chain of
// references a root keeps it alive. Both walk the reflected members of every object, as the
// collector does, and report places as memory references the callers print. They visit the
// whole object table (ZFGetPathToRoot repeatedly): console and error paths only, never frames.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/object/AbsoluteMemoryReference.h"
#include "foundation/object/Reflection.h"

// Runs a full collection, then appends one reference for every place in a live object whose
// stored pointer is inTarget: reference members of the classes below ZOObject (records walked
// recursively, every element of fixed and dynamic arrays), then the object's mTemplate. A
// pointer into an interface sub-object is not the target's address and is not reported; nor
// are the containers of the objects inside the target.
void ZFFindReferencers(ZOObject* inTarget, ZUArray<ZCAbsoluteMemoryReference>& outReferencers);

// Appends the chain of references from a root to inTarget, root first, and logs the root's
// full path; leaves outPath untouched when no root reaches the target. Follows interface
// references and each object's template, local container and absolute container too.
void ZFGetPathToRoot(ZOObject* inTarget, ZUArray<ZCAbsoluteMemoryReference>& outPath);

// Console commands of the engine object, given the text after the command word.
// "GETPATHTOROOT <object path or name>": logs each step of the chain, or "Alas, no root".
void ZFConsoleGetPathToRoot(const ZChar* inArguments);
// "GETALLREFS <object path or name>": logs every reference found.
void ZFConsoleGetAllRefs(const ZChar* inArguments);
