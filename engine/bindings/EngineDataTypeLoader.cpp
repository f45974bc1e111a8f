#include "engine/bindings/EngineDataTypeLoader.h"

#include "engine/bindings/EngineTypes.h"
#include "engine/bindings/ModuleBinding.h"
#include "foundation/core/GlobalFunctions.h"

void EngineDataTypeLoader()
{
  // The log names each type whose data disagrees with the compiled layout.
  const bool engineTypesMatchTheCompiledLayout = ZFLoadModuleTypes(ZFGetEngineModuleTypes());
  ZFAssert(engineTypesMatchTheCompiledLayout);
  // The editor's engine object is made by class name in editor mode; its type is checked on
  // every start so stale data shows at once.
  const bool editorTypesMatchTheCompiledLayout = ZFLoadModuleTypes(ZFGetEditorModuleTypes());
  ZFAssert(editorTypesMatchTheCompiledLayout);
}
