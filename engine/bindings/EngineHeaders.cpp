// The interface classes' reflection: they have no members, and their creators refuse to make
// an instance (an interface exists only as a base of the class that implements it).
#include "engine/net/NetworkObject.h"

#define ZR_NO_MEMBERS(X)

#define ZR_DEFINE_INTERFACE(Type)                  \
  ZOClass* Type::sClass = nullptr;                 \
  ZOObject* Type::InPlaceConstruct(void* inMemory) \
  {                                                \
    (void)inMemory;                                \
    ZFAssert(0);                                   \
    return nullptr;                                \
  }                                                \
  ZR_DEFINE_MEMBER_FUNCTIONS(Type, ZR_NO_MEMBERS)

ZR_DEFINE_INTERFACE(ZOAvatarLogicInterface)
ZR_DEFINE_INTERFACE(ZOLocalBrainInterface)
ZR_DEFINE_INTERFACE(ZOTestClassInterface)
