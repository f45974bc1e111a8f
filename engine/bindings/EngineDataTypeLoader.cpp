#include "engine/bindings/EngineDataTypeLoader.h"

#include "engine/bindings/EngineTypes.h"
#include "engine/render/ShaderTable.h"
#include "engine/ui/VectorGraphics.h"
#include "foundation/object/ModuleBinding.h"

void ZFLoadEngineDataTypes()
{
  ZFBindModule(ZFGetEngineModuleTypes(), "EngineDataTypeLoader");
  // The editor's engine object is made by class name in editor mode; its type is checked on
  // every start so stale data shows at once.
  ZFBindModule(ZFGetEditorModuleTypes(), "EngineDataTypeLoader");
  // The stored shader records read and write their shaders themselves.
  ZRRegisterShaderTableSerializers();
  // Actions records store their functions themselves.
  ZFRegisterVGSerializers();
}
