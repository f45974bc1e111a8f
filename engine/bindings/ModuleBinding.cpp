/*
 * Brings one module's compiled types into use: creators are registered, the module's container is
 * found or made, and its loaded data is then checked and bound.
 */
#include "engine/bindings/ModuleBinding.h"

#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ObjectModelPending.h"

bool ZFLoadModuleTypes(const ZCModuleTypes& inModule)
{
  // Before any of the module's types loads: a class type loaded earlier would not get its creator.
  ZFRegisterModuleCreators(inModule);
  // This comes after the registration, so creators are registered even when quitting skips the
  // load.
  if (!ZFIsRunning())
    return true;

  const ZUID id(inModule.mName, 1);
  ZUString fileName;
  if (!ZFGetContainerFileName(id, fileName))
  {
    ZFPrintf(gTextWriter, u"No compiled types for %ls: its container has no file", inModule.mName);
    return false;
  }
  ZOContainer* container = DynamicCast<ZOContainer>(GetObject(id, nullptr));
  if (!container)
  {
    // Made under the same id the lookup used, so a later GetObject can find it.
    container =
        static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, id, nullptr, nullptr, nullptr, 0));
    container->SetIsRoot(true);
  }
  container->Load();
  return ZFBindModuleTypes(inModule, container);
}
