#include "velmora/bindings/VelmoraDataTypeLoader.h"

#include "engine/bindings/ModuleBinding.h"
#include "foundation/core/GlobalFunctions.h"
#include "velmora/bindings/VelmoraTypes.h"

void VelmoraDataTypeLoader()
{
  const bool velmoraTypesMatchTheCompiledLayout = ZFLoadModuleTypes(ZFGetVelmoraModuleTypes());
  ZFAssert(velmoraTypesMatchTheCompiledLayout);
}
