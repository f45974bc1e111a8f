#include "velmora/bindings/VelmoraTypes.h"

#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
// Rows in binding order: each type after its parent class.
const ZCTypeRow sRows[] = {
    ZFClassTypeRow<SkirmishGameLogic>(u"SkirmishGameLogic", u"Engine.ZOGameLogic"),
};
}  // namespace

const ZCModuleTypes& ZFGetVelmoraModuleTypes()
{
  static const ZCModuleTypes sModule = {u"Velmora", sRows,
                                        static_cast<int32>(sizeof(sRows) / sizeof(sRows[0]))};
  return sModule;
}
