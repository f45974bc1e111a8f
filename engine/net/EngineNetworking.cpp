#include "engine/net/EngineNetworking.h"

ZR_DEFINE_RECORD(ZCLevelContainerRequirement, ZCLEVELCONTAINERREQUIREMENT_MEMBERS)
