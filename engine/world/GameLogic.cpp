#include "engine/world/GameLogic.h"

ZR_DEFINE_CLASS(ZOGameLogic, ZOGAMELOGIC_MEMBERS)

ZPInt ZOGameLogic::FireNamedTrigger(const ZUString& inTriggerName)
{
  (void)inTriggerName;
  return 0;
}

int32 InvokeFireNamedTrigger(ZOObject* inObject, void* inParamBlock)
{
  ZCPBFireNamedTrigger* block = static_cast<ZCPBFireNamedTrigger*>(inParamBlock);
  block->mReturnValue = static_cast<ZOGameLogic*>(inObject)->FireNamedTrigger(block->inTriggerName);
  return block->mReturnValue;
}
