// The class templates of the test suite's module, built by the type generator into its
// compiled-script container: the default values, shared and instanced sub-objects and arrays of
// sub-objects that the default-value test reads back through objects made from them.
//
// Each function fills the template of one class (mSetDefaults of its type row). A derived
// template is made from its parent's template, as the object model makes any object from a
// template, so the container stores only what it changes.
#pragma once

class ZOObject;

void ZFSetInstanceTestBaseDefaults(ZOObject* ioTemplate);
void ZFSetInstanceTestExtendDefaults(ZOObject* ioTemplate);
void ZFSetBaseCompiledObjDefaults(ZOObject* ioTemplate);
void ZFSetExtendingCompiledObjDefaults(ZOObject* ioTemplate);
