// Settling the references of a copied group of objects once every copy of the group exists.
#pragma once

#include "foundation/object/Reflection.h"

// Points every reference of ioCopy that still names a source of the map at that source's copy:
// members of its class and its parents (not the object header), inside records, nested records
// and arrays of them. Instancing itself redirects only references to objects copied before the
// reference is met, so a member naming an inner object copied later (a donk a base class lists,
// a sibling further on) would keep naming the template's.
void ZFRemapReferencesToCopies(ZOObject* ioCopy, ZUInstancingMap* ioMap);
