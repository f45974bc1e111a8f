#include "engine/world/Entities.h"

ZR_DEFINE_CLASS(ZOSustainedOperationTargetObject, ZOSUSTAINEDOPERATIONTARGETOBJECT_MEMBERS)
ZR_DEFINE_CLASS(ZEEntity, ZEENTITY_MEMBERS)

ZPInt ZEEntity::SetCollisionMembers(ZPBool inMovementBlocking, ZPBool inMovementColliding)
{
  (void)inMovementBlocking;
  (void)inMovementColliding;
  return 0;
}

int32 InvokeSetCollisionMembers(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetCollisionMembers* block = static_cast<ZCPBSetCollisionMembers*>(inParamBlock);
  block->mReturnValue = static_cast<ZEEntity*>(inObject)->SetCollisionMembers(block->inMovementBlocking,
                                                                              block->inMovementColliding);
  return block->mReturnValue;
}
