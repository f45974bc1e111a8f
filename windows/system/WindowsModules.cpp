// Modules of the process, as far as the platform layer looks them up by name. No Windows
// module is ever loaded on this host.
#include "foundation/platform/CompatibilityLayerSupport.h"

void* ZFGetLoadedModule(const char*)
{
  return nullptr;
}

void* ZFGetModuleFunction(void*, const char*)
{
  return nullptr;
}
