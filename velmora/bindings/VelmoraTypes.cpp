#include "velmora/bindings/VelmoraTypes.h"

const ZCModuleTypes& ZFGetVelmoraModuleTypes()
{
  static const ZCModuleTypes sModule = {u"Velmora", nullptr, 0};
  return sModule;
}
