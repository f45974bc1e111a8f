#include "velmora/bindings/VelmoraDataTypeLoader.h"

#include "foundation/object/ModuleBinding.h"
#include "velmora/bindings/VelmoraTypes.h"

void VelmoraDataTypeLoader()
{
  ZFBindModule(ZFGetVelmoraModuleTypes(), "VelmoraDataTypeLoader");
}
