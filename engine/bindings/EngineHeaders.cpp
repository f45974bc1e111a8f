// The interface classes' reflection: they have no members, and their creators refuse to make
// an instance (an interface exists only as a base of the class that implements it).
#include "engine/net/NetworkObject.h"

#define ZR_DEFINE_INTERFACE(Type)                  \
  ZOClass* Type::sClass = nullptr;                 \
  ZOObject* Type::InPlaceConstruct(void* inMemory) \
  {                                                \
    (void)inMemory;                                \
    ZFAssert(0);                                   \
    return nullptr;                                \
  }                                                \
  void Type::ZReflRegisterMembers(ZORecord*)       \
  {                                                \
  }                                                \
  bool Type::ZReflCheckMembers(ZORecord*)          \
  {                                                \
    return true;                                   \
  }

ZR_DEFINE_INTERFACE(ZOAvatarLogicInterface)
ZR_DEFINE_INTERFACE(ZOLocalBrainInterface)
ZR_DEFINE_INTERFACE(ZOTestClassInterface)
