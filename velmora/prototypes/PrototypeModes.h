// What the small prototype modes share: their avatar-logic and brain interfaces with the proxies
// a client holds, the start of a test mode (every avatar respawned in list order), the main
// entity an avatar logic spawns (replicated reliably from a host), and the common duties of a
// mode's local brain (ears, camera view, quit request, one log line per missing object).
//
// The modes run their rules where they run and declare no remotely callable function: a client
// only ever sees the members the framework replicates. A mode's brain runs its per-frame control
// in the engine's UpdateAvatarNetStats slot and places its camera in the engine's Tick slot (the
// universe calls both every frame for a local player).
#pragma once

#include "engine/world/AvatarLogic.h"
#include "engine/world/AvatarLogicProxy.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/LocalBrainProxy.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZOAvatar;
struct ZUEars;

// An interface of a mode: only its owner, no function of its own.
#define ZREFL_DECLARE_PROTOTYPE_INTERFACE(Type)     \
  class Type                                        \
  {                                                 \
  public:                                           \
    virtual ZOObject* GetInterfaceOwner() = 0;      \
    ZREFL_REFLECTED_INTERFACE(Type)                 \
  };

ZREFL_DECLARE_PROTOTYPE_INTERFACE(TransporterAvatarLogicInterface)
ZREFL_DECLARE_PROTOTYPE_INTERFACE(TransporterPlayerBrainInterface)
ZREFL_DECLARE_PROTOTYPE_INTERFACE(InterpTestAvatarLogicInterface)

// The body built by the avatar's local brain at the place (a brain with BuildBody: the Klonk
// and Commando brains), then the avatar's main entity sent as ZFSetPrototypeMainEntity does. A
// brain that cannot build one (a proxy, another class) builds nothing: false, logged once for
// inWho.
bool ZFBuildPrototypeBody(ZOAvatar* inAvatar, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                          const ZChar* inWho);

// A client-side stand-in: the engine proxy with the mode's interface added; nothing else.
#define TRANSPORTERAVATARLOGICPROXY_MEMBERS(X) X(Interface, TransporterAvatarLogicInterface, 0x1)

class TransporterAvatarLogicProxy : public ZOAvatarLogicProxy, public TransporterAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(TRANSPORTERAVATARLOGICPROXY_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  ZREFL_REFLECTED_CLASS(TransporterAvatarLogicProxy)
};

#define TRANSPORTERPLAYERBRAINPROXY_MEMBERS(X) X(Interface, TransporterPlayerBrainInterface, 0x1)

class TransporterPlayerBrainProxy : public ZOLocalBrainProxy, public TransporterPlayerBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(TRANSPORTERPLAYERBRAINPROXY_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  ZREFL_REFLECTED_CLASS(TransporterPlayerBrainProxy)
};

#define INTERPTESTAVATARLOGICPROXY_MEMBERS(X) X(Interface, InterpTestAvatarLogicInterface, 0x1)

class InterpTestAvatarLogicProxy : public ZOAvatarLogicProxy, public InterpTestAvatarLogicInterface
{
public:
  ZREFL_DECLARE_MEMBERS(INTERPTESTAVATARLOGICPROXY_MEMBERS)
  ZOObject* GetInterfaceOwner() override { return this; }
  ZREFL_REFLECTED_CLASS(InterpTestAvatarLogicProxy)
};

// The start of a test mode: the base start, then every avatar of the universe's list, in list
// order, respawned where the framework chooses. Authority only (the caller's game logic).
void ZFRespawnEveryAvatar(ZOGameLogic* inLogic);

// The avatar's new main entity, sent reliably to every client when this machine is the host.
// The avatar's local brain (when it has one) learns of it.
void ZFSetPrototypeMainEntity(ZOAvatar* inAvatar, ZEEntity* inEntity);

// The main entity of the brain's avatar when it is of inClass (or derived); null otherwise, so
// a replicated entity of another class than a brain expects is ignored.
ZEEntity* ZFPrototypeMainEntityOf(ZOLocalBrain* inBrain, ZOClass* inClass);

// Ears: a listener record owned by the brain, copied into the audio driver's listener 0, which
// becomes the active one (when a driver exists). Free releases it.
void ZFCreatePrototypeEars(ZOLocalBrain* ioBrain);
void ZFFreePrototypeEars(ZOLocalBrain* ioBrain);
// Copies the brain's ears into listener 0 and makes it active.
void ZFApplyPrototypeEars(ZOLocalBrain* inBrain);
// Camera view 0 of the main window's render view, owned by this brain (none without a window).
void ZFBindPrototypeCameraView(ZOLocalBrain* ioBrain);
// The pad's Back button of the Transporter (and Klonk) brains: a quit request without force.
void ZFRequestPrototypeQuit();

// The node of an animation network with the given name, or null.
class ZO3DAnimNetwork;
class ZO3DAnimNetworkNode;
ZO3DAnimNetworkNode* ZFFindAnimNetworkNode(ZO3DAnimNetwork* inNetwork, const ZUID& inID);

// An object of the modes' data by path when it is of inClass; null otherwise, logged once per
// path ("<inWho>: missing or wrong class: <path>").
ZOObject* ZFFindPrototypeObject(const ZChar* inPath, ZOClass* inClass, const ZChar* inWho);
