// The interface classes' reflection: they have no members, and their creators refuse to make
// an instance (an interface exists only as a base of the class that implements it).
#include "engine/net/NetworkObject.h"

#define ZREFL_NO_MEMBERS(X)

#define ZREFL_DEFINE_INTERFACE(Type)                  \
  ZOClass* Type::sClass = nullptr;                 \
  ZOObject* Type::InPlaceConstruct(void* inMemory) \
  {                                                \
    (void)inMemory;                                \
    ZFAssert(0);                                   \
    return nullptr;                                \
  }                                                \
  ZREFL_DEFINE_MEMBER_FUNCTIONS(Type, ZREFL_NO_MEMBERS)

ZREFL_DEFINE_INTERFACE(ZOAvatarLogicInterface)
ZREFL_DEFINE_INTERFACE(ZOLocalBrainInterface)
ZREFL_DEFINE_INTERFACE(ZOTestClassInterface)
