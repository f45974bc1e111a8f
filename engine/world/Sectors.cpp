#include "engine/world/Sectors.h"

#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"

ZR_DEFINE_RECORD(ZCEditorEntityGroup, ZCEDITORENTITYGROUP_MEMBERS)
ZR_DEFINE_RECORD(ZCEntityNetChannelPair, ZCENTITYNETCHANNELPAIR_MEMBERS)
ZR_DEFINE_CLASS(ZOSector, ZOSECTOR_MEMBERS)

void ZOSector::OnMemberVarChanged(const ZChar* inPath)
{
  ZOObject::OnMemberVarChanged(inPath);
}

void ZOSector::PostLoad()
{
  ZOObject::PostLoad();
}

void ZOSector::PreSave()
{
}

void ZOSector::Tick()
{
}

void ZOSector::AddToUniverse()
{
}

bool ZOSector::Unload()
{
  return true;
}

void ZOSector::ApplyCameraPlanes()
{
}

void ZOSector::ApplyPhysicsSettings()
{
}

void ZOSector::BuildEntityNetChannelPairs()
{
}

int32 ZOSector::ExecuteCommand(const ZChar* inCommand)
{
  (void)inCommand;
  return 0;
}
