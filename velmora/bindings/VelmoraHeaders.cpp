// The game types' reflection and creators: each class's in-place creator, static type pointer
// and member lists, and each parameter block's. An interface exists only as a base of the class
// that implements it: its creator refuses to make one ("0").
#include "foundation/core/GlobalFunctions.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/prototypes/JeepParts.h"
#include "velmora/prototypes/KlonkParts.h"
#include "velmora/prototypes/PrototypeModes.h"
#include "velmora/ships/ShipParamBlocks.h"

#define ZREFL_VELMORA_NO_MEMBERS(X)

#define ZREFL_DEFINE_VELMORA_INTERFACE(Type)         \
  ZOClass* Type::sClass = nullptr;                   \
  ZOObject* Type::InPlaceConstruct(void* inMemory)   \
  {                                                  \
    (void)inMemory;                                  \
    ZFAssertFailed("0", "VelmoraHeaders", __LINE__); \
    return nullptr;                                  \
  }                                                  \
  ZREFL_DEFINE_MEMBER_FUNCTIONS(Type, ZREFL_VELMORA_NO_MEMBERS)

#define ZREFL_DEFINE_VELMORA_RECORD(Type, LIST) ZREFL_DEFINE_RECORD(Type, LIST)

ZPILOTPARAMBLOCKS(ZREFL_DEFINE_VELMORA_RECORD)
ZSHIPPARAMBLOCKS(ZREFL_DEFINE_VELMORA_RECORD)

ZREFL_DEFINE_VELMORA_INTERFACE(SkirmishAvatarLogicInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(SkirmishPlayerBrainInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(SkirmishLocalHumanBrainInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(SkirmishLocalAIBrainInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(TransporterAvatarLogicInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(TransporterPlayerBrainInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(InterpTestAvatarLogicInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(KlonkAvatarLogicInterface)
ZREFL_DEFINE_VELMORA_INTERFACE(JeepAvatarLogicInterface)

ZREFL_DEFINE_CLASS(SkirmishAvatarLogicProxy, SKIRMISHAVATARLOGICPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishPlayerBrainProxy, SKIRMISHPLAYERBRAINPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishLocalHumanBrainProxy, SKIRMISHLOCALHUMANBRAINPROXY_MEMBERS)
