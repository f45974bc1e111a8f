// Network objects: objects that can be replicated to other machines and receive the messages of
// their own channel, and the remote-call side of user functions. A user function is called by
// its index in the class's function table (mMemberFunctions); SendCall decides where it runs.
//
// Also the three interfaces whose operations are the engine's remotely callable functions,
// and the remote-call test class with its proxy. An interface is a reflected class without
// members and without a base; its slots are GetInterfaceOwner (the implementing object), one
// operation that does nothing, then the functions. It is never instantiated: its creator
// asserts. A proxy stands for an object on another machine and forwards each call to it.
#pragma once

#include "engine/net/NetChannel.h"
#include "engine/net/ParamBlocks.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOAvatar;
class ZUNetConnection;

// mNetChannelIndex: the object's channel, -1 for none.
#define ZONETWORKOBJECT_MEMBERS(X)                               \
  X(Interface, ZIChannelListener, 0x1)                           \
  X(Member, ZPBool, mShouldReplicate, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZPInt, mNetChannelIndex, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZPBool, mShouldCreateNetChannel, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mReplicateReliably, ZREFL_PRIM(Bool), 0x0)      \
  X(Member, ZPInt, mDanglingReferenceCount, ZREFL_PRIM(Int), 0x1)

class ZONetworkObject : public ZOObject, public ZIChannelListener
{
public:
  ZREFL_DECLARE_MEMBERS(ZONETWORKOBJECT_MEMBERS)

  ZONetworkObject();

  ZONetworkObject* AsNetworkObject() override { return this; }
  // Unbinds the object from its channel on every connection; the channels stay.
  void OnBecomeGarbage() override;
  // A loaded object takes the next channel ID (loads run in the same order everywhere, so IDs
  // agree without a message); a client opens its channel to the host, a host queues the object
  // for creation on the clients. On the load thread only the ID is taken and the object is
  // recorded: ZOZarnith::RegisterLoadedNetworkObjects does the rest on the main thread.
  void PostLoad() override;
  // An object created at run time on the authority registers for replication when it
  // replicates or is a proxy.
  void PostCreate() override;

  // Virtual operations, in slot order after those of ZOObject.
  virtual ZONetworkObject* GetReplicatedObject() { return this; }
  virtual bool ShouldReplicateToAvatar(ZOAvatar* inAvatar)
  {
    (void)inAvatar;
    return true;
  }
  // Logs "NetworkObject <name> ( NetChannelIndex: <index> ) NoLongerExistsOnHost" and deletes the
  // object's channel on every connection.
  virtual void HandleNoLongerExistsOnHost();
  // Entity message kind 13.
  virtual void ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream) { (void)inStream; }
  virtual void HandleEntityMessage15(ZUBasePacketInputStream& inStream) { (void)inStream; }
  virtual void HandleEntityMessage14(ZUBasePacketInputStream& inStream) { (void)inStream; }
  virtual void HandleClientReceivedReplication() {}
  virtual void OnMemberVarReplicated(const ZUID& inMemberID) { (void)inMemberID; }
  virtual void OnCreateReplicated() {}

  // Takes a channel ID (when the object gets a channel) and joins the engine object's
  // mObjectsToReplicate.
  void RegisterForReplication();
  // The object's channel on the connection, made (or adopted) with this object as its
  // listener; a channel that already has a listener keeps it. Null without a channel index.
  NetChannel* GetChannelForConnection(ZUNetConnection* inConnection);
  // The creation message (kind 4) to one client; host only.
  void SendCreate(ZUNetConnection* inConnection);

  // Sends the member's value (kind 10) on the object's channel of every connection ready for
  // replication. A dynamic array cannot be sent, nor can an object without a channel: both
  // stop the program. Every request is also shown to the test record (MemberReplicationPending.h).
  void ReplicateMemberVar(const ZUID& inMemberID, bool inIsReliable);

  // An object-creation message (kind 4) from the host, the stream after the kind byte: the
  // object is made (its class swapped between real and proxy), bound to its channel and
  // filled. False when the message was not consumed (a channel that already has its object).
  // A message refused as malformed or from a sender other than the host is logged, counted
  // and consumed without effect.
  static bool ReceiveCreate(ZUBasePacketInputStream& inStream);

  // The object's channel messages: 10 members, 11 a call, 13/14/15 entity messages; any other
  // kind goes to the engine object's listener at its kind byte.
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override;
  // Listening until the object becomes garbage.
  bool IsAcceptingPackets() override;

  // Calls user function inFunctionIndex of this object's class with inParamBlock: here without
  // an engine object, for a received call, and for a class whose proxies live elsewhere
  // (ERF_HasProxyClass); a proxy sends the call (kind 11) to the machine of the real object;
  // any other class runs it here on the authority and sends it to every ready connection.
  // An index outside the table, or an entry without a thunk (a proxy's), is logged and
  // nothing runs, so the block keeps its zero result.
  void SendCall(int32 inFunctionIndex, void* inParamBlock, bool inReceived);

  // The avatar whose machine may call this object's functions on the host: an avatar logic's
  // avatar, else a proxyable object's mProxyOwner; null when it has none (the world answers:
  // ZFGetOwningAvatar).
  ZOAvatar* GetOwningAvatar();

  ZREFL_REFLECTED_CLASS(ZONetworkObject)
};

// mProxyOwner: the avatar whose machine holds the real object of a proxy.
#define ZOPROXYABLENETWORKOBJECT_MEMBERS(X) X(Member, ZOObject*, mProxyOwner, ZREFL_CLASS(ZOObject), 0x0)

class ZOProxyableNetworkObject : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPROXYABLENETWORKOBJECT_MEMBERS)

  ZOProxyableNetworkObject() : mProxyOwner(nullptr) {}

  ZREFL_REFLECTED_CLASS(ZOProxyableNetworkObject)
};

// Network objects the load thread loaded, in load order, waiting for the main thread to queue
// (host) or bind (client) them: ZOZarnith::RegisterLoadedNetworkObjects. Only the load thread
// appends while a threaded load runs; the main thread reads them once the load has finished.
ZUArray<ZONetworkObject*>& ZFGetLoadedNetworkObjects();

// A proxy stub's call: the function's identifier from inFunctionName (added to the identifier
// table when new, on every call), its index from the user functions of the proxy's class, then
// SendCall(index, inParamBlock, false); -1 when the name was missing. A class without the
// function stops the program with "Couldn't find function '<name>' in class '<the proxy's name>'".
int32 ZFSendProxyCall(ZONetworkObject* inProxy, const ZChar* inFunctionName, void* inParamBlock);

// The user functions of each interface, in table order; a class and its proxy bind the same
// list, so a function has one index on every machine.
#define ZOAVATARLOGICINTERFACE_FUNCTIONS(F) \
  F(SetListenPort)                          \
  F(SetPlayerName)                          \
  F(SetOnlineIDAndInvited)                  \
  F(SwitchTeams)                            \
  F(ForceDamage)                            \
  F(SetHasHeadset)
#define ZOLOCALBRAININTERFACE_FUNCTIONS(F) \
  F(AddVelocity)                           \
  F(ResendHelloAsClient)                   \
  F(UnlockAchievement)                     \
  F(HandleFailedToSwapTeams)
#define ZOTESTCLASSINTERFACE_FUNCTIONS(F) F(TestFunction)

// Declares the interface's reflection (no members) and a protected destructor: an interface is
// never deleted through itself.
#define ZREFL_REFLECTED_INTERFACE(Type) \
protected:                           \
  ~Type() = default;                 \
  ZREFL_REFLECTED_CLASS(Type)

class ZOAvatarLogicInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}
  virtual ZPInt SetListenPort(ZPInt inPort) = 0;
  virtual ZPInt SetPlayerName(const ZUString& inPlayerName) = 0;
  virtual ZPInt SetOnlineIDAndInvited(const ZCOnlineId& inOnlineID, ZPBool inIsInvited) = 0;
  virtual ZPInt SwitchTeams(ZPBool inShouldForce) = 0;
  virtual ZPInt ForceDamage(ZPFloat inDamage) = 0;
  virtual ZPInt SetHasHeadset(ZPBool inHasHeadset) = 0;

  ZREFL_REFLECTED_INTERFACE(ZOAvatarLogicInterface)
};

class ZOLocalBrainInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}
  virtual ZPInt AddVelocity(const ZCVector3& inVelocity) = 0;
  virtual ZPInt ResendHelloAsClient() = 0;
  virtual ZPInt UnlockAchievement(ZPInt inAchievementId) = 0;
  virtual ZPInt HandleFailedToSwapTeams() = 0;

  ZREFL_REFLECTED_INTERFACE(ZOLocalBrainInterface)
};

class ZOTestClassInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}
  virtual ZPInt TestFunction(ZPInt inNumber, const ZUString& inWord) = 0;

  ZREFL_REFLECTED_INTERFACE(ZOTestClassInterface)
};

// The remote-call test class: TestFunction logs its arguments.
#define ZOTESTCLASS_MEMBERS(X)                 \
  X(Interface, ZOTestClassInterface, 0x1)      \
  X(Member, ZPInt, mNumber, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUString, mWord, ZREFL_PRIM(String), 0x0)

class ZOTestClass : public ZOProxyableNetworkObject, public ZOTestClassInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTESTCLASS_MEMBERS)

  ZOTestClass() : mNumber(0) {}

  ZOObject* GetInterfaceOwner() override { return this; }
  // Logs "TestFunction( <number>, '<word>' )"; answers 0.
  ZPInt TestFunction(ZPInt inNumber, const ZUString& inWord) override;

  ZREFL_REFLECTED_CLASS(ZOTestClass)
};

#define ZOTESTCLASSPROXY_MEMBERS(X) X(Interface, ZOTestClassInterface, 0x1)

class ZOTestClassProxy : public ZOProxyableNetworkObject, public ZOTestClassInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTESTCLASSPROXY_MEMBERS)

  ZOTestClassProxy() = default;

  ZOObject* GetInterfaceOwner() override { return this; }
  // Forwards the call; answers the block's result (0 unless the call ran here).
  ZPInt TestFunction(ZPInt inNumber, const ZUString& inWord) override;

  ZREFL_REFLECTED_CLASS(ZOTestClassProxy)
};

// The call thunk of TestFunction (on a ZOTestClass or a class derived from it).
int32 InvokeTestFunction(ZOObject* inObject, void* inParamBlock);
