/*
 * Registers the replica test class with its zeroed members and default template; registration must
 * run before the other two helpers, which both go through ZTReplica::sClass.
 */
#include "tests/engine/net/ReplicaTestTypes.h"

#include "foundation/core/GlobalFunctions.h"

ZREFL_DEFINE_CLASS(ZTReplica, ZTREPLICA_MEMBERS)

ZTReplica::ZTReplica()
    : mHealth(0),
      mVelocity(0.0f, 0.0f, 0.0f),
      mSpeed(0.0f),
      mTarget(nullptr),
      mPeer(nullptr),
      mPair{0, 0},
      mMirror(nullptr),
      mSpeedWhenReported(0.0f)
{
}

void ZTRegisterReplicaTypesOnce()
{
  static ZOClass* sRegisteredFor = nullptr;
  // When the object tables start again with another ZOObject::sClass, the comparison fails and the
  // types are registered anew.
  if (sRegisteredFor == ZOObject::sClass && ZTReplica::sClass)
    return;
  sRegisteredFor = ZOObject::sClass;
  // The replica class takes this one as its parent below, so it has to exist first.
  if (!ZONetworkObject::sClass)
    ZFRegisterCodeClass<ZONetworkObject>(u"ZONetworkObject", ZOObject::sClass);
  ZOClass* replicaClass = ZFRegisterCodeClass<ZTReplica>(u"ZTReplica", ZONetworkObject::sClass);
  ZFAssert(replicaClass->mSize == sizeof(ZTReplica));
  // Built with ZO_NO_TEMPLATE, as this object is itself the class's template.
  replicaClass->mObjectTemplate = ZFCreateObject(replicaClass, ZUID(u"Default", 1), replicaClass,
                                                 ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate);
}

ZTReplica* ZTMakeReplica()
{
  return static_cast<ZTReplica*>(
      ZFCreateObject(ZTReplica::sClass, ZUID(u"Replica", 2), nullptr, nullptr, nullptr, 0));
}

ZCMemberVar* ZTReplicaMember(const ZChar* inName)
{
  return ZTReplica::sClass->GetMemberVar(ZUID(inName, 1));
}
