// The engine's tables of compiled reflected types: "Engine" (every engine class and record
// declared so far) and "Editor" (the editor's engine object, a class defined in data alone).
// The type generator writes each as a compiled-script container; the engine class binding loads
// and checks them at start-up.
#pragma once

#include "foundation/object/TypeTable.h"

const ZCModuleTypes& ZFGetEngineModuleTypes();
const ZCModuleTypes& ZFGetEditorModuleTypes();
