// The stand-in human pilot's registration and making.
#include "tests/velmora/pilots/TestPilotBrain.h"

#include "engine/world/Avatar.h"

// Registers the test pilot's class again when the base class pointer has changed, and makes pilots
// linked both ways with their avatar.
ZREFL_DEFINE_CLASS(ZTTestPilotBrain, ZTTESTPILOTBRAIN_MEMBERS)

void ZTRegisterTestPilot()
{
  static ZOClass* sBoundFor = nullptr;
  if (sBoundFor == ZOObject::sClass)
    return;
  sBoundFor = ZOObject::sClass;
  ZFRegisterCodeClass<ZTTestPilotBrain>(u"ZTTestPilotBrain", ZOLocalBrain::sClass);
}

ZTTestPilotBrain* ZTMakeTestPilot(ZOAvatar* inAvatar, ZOObject* inContainer)
{
  ZTRegisterTestPilot();
  ZTTestPilotBrain* pilot = static_cast<ZTTestPilotBrain*>(
      ZFCreateObject(ZTTestPilotBrain::sClass, ZUID(u"Pilot", 2), inContainer, ZO_NO_TEMPLATE, nullptr, 0));
  // Logs are kept by object address, so a pilot made at a reused address would otherwise start
  // with an earlier one's records.
  pilot->Log() = ZTPilotLog();
  pilot->mAvatar = inAvatar;
  inAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(pilot);
  return pilot;
}
