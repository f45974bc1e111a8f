// The common step of the class bindings: joins a module's compiled types to the types of its
// compiled-script container (the container named after the module, found through the file
// manager's container table).
#pragma once

#include "foundation/object/TypeTable.h"

// Registers the module's creators, then (unless a quit was requested meanwhile) loads the
// container and checks every type against its compiled layout, binding the static type
// pointers. False, with the reason logged, when the container has no file or its data does not
// match the compiled layout; nothing is bound then. True without checking once quitting.
bool ZFLoadModuleTypes(const ZCModuleTypes& inModule);
