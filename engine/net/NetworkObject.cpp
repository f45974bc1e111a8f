// Network objects and their three replication messages. The data of a message on a channel
// (every value in the sender's byte order; member bodies in the stream format, references in
// the network forms of PacketStream.h):
//
// Kind 4, create (host to one client, on channel 0):
//   u8 4, u16 channel ID, u16 template's container index in the level-container requirement
//   table, u16 template's row (below 32767);
//   entities only: u32 avatar's channel ID (0 without avatar), 3 x f32 location, u16 yaw (low
//   16 bits; read back sign-extended);
//   i32 member count, then per member its u32 class-wide index and its body: the members of the
//   class's replicate-on-create list whose value differs from the template's.
// Kind 10, member (on the object's channel): u8 10, i32 count (1), member index and body.
// Kind 11, call (on the object's channel, reliable): u8 11, u32 function index, then the
//   function's parameter record, every member written.
// Kinds 13, 14 and 15 belong to the entity classes and are handed to them whole.
//
// Received messages are outside data: a count, length, index or reference the tables cannot
// answer, or a sender that may not send the kind, drops the message with a log line and a count
// in the net manager's mBadPacketCount (ZFRefuseMessage), and changes nothing. A client takes
// object messages only from the host's side; a host runs a received call only on a class whose
// proxies live on the clients, and only from the connection of the object's owner, and takes
// entity kinds 13, 14 and 15 only from the connection of the entity's avatar.
#include "engine/net/NetworkObject.h"

#include <cstring>
#include <vector>

#include "engine/net/MemberReplicationPending.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetSessionFace.h"
#include "engine/net/NetWorldFace.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_CLASS(ZONetworkObject, ZONETWORKOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOProxyableNetworkObject, ZOPROXYABLENETWORKOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOTestClass, ZOTESTCLASS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOTestClassProxy, ZOTESTCLASSPROXY_MEMBERS)

namespace
{
const int32 kObjectMessageCapacity = 1024;
const int32 kMaxTemplateRow = 32767;

// The load thread's PostLoad must not touch what the main loop walks (connection 0's channel
// table, mObjectsToReplicate).
bool IsOnLoadThread()
{
  if (!ZFHasEngineObject())
    return false;
  if (ZFIsLoadingThreaded())
    return true;
  return gThreadManager && !ZFIsMainThread();
}

ZUNetConnection* FirstConnection()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  return manager && !manager->mConnections.IsEmpty() ? manager->mConnections[0] : nullptr;
}

// Drops a received message: the rest of it is passed over, the refusal logged and counted.
bool Refuse(ZUBasePacketInputStream& inStream, const ZChar* inReason)
{
  ZFRefuseMessage(inStream.GetConnection(), inReason);
  inStream.Skip(inStream.GetBytesLeft());
  return true;
}

// A parameter record a received call may be read into: the reader fills zeroed memory, and
// afterwards only texts own memory, which ReleaseBlockTexts frees. Dynamic arrays, maps and raw
// pointers would own memory of their own and are refused.
bool IsReadableBlockRecord(ZORecord* inRecord, int32 inDepth)
{
  if (!inRecord || inDepth > 8)
    return false;
  for (ZORecord* record = inRecord; record; record = record->mParent)
  {
    for (const ZCMemberVar& member : record->mMemberVars)
    {
      if (!ZFIsReplicableMemberVar(member))
        return false;
      if (member.mDataType->mPrimitiveDataType == ZODataType::EPDT_Record &&
          !IsReadableBlockRecord(static_cast<ZORecord*>(member.mDataType), inDepth + 1))
        return false;
    }
  }
  return true;
}

void ReleaseBlockTexts(ZORecord* inRecord, uint8* inBase)
{
  for (ZORecord* record = inRecord; record; record = record->mParent)
  {
    for (const ZCMemberVar& member : record->mMemberVars)
    {
      const int32 code = member.mDataType->mPrimitiveDataType;
      if (code != ZODataType::EPDT_String && code != ZODataType::EPDT_Record)
        continue;
      const uint32 elementSize = member.mDataType->GetSize();
      for (int32 i = 0; i < member.mArrayCount; ++i)
      {
        uint8* element = inBase + member.mOffset + static_cast<uint32>(i) * elementSize;
        if (code == ZODataType::EPDT_String)
          *reinterpret_cast<ZUString*>(element) = ZUString();
        else
          ReleaseBlockTexts(static_cast<ZORecord*>(member.mDataType), element);
      }
    }
  }
}

// The template's absolute container and the template's row there, as kind 4 names them.
bool GetTemplateReference(ZOObject* inTemplate, uint16& outContainer, uint16& outRow)
{
  ZOContainer* absContainer = inTemplate ? inTemplate->GetAbsoluteContainer() : nullptr;
  ZFAssert(absContainer);
  if (!absContainer)
    return false;
  ZFAssert(inTemplate->mStreamInfoObjectTableRowNum < kMaxTemplateRow);
  outContainer = static_cast<uint16>(absContainer->mIndexInLevelContainerRequirementTable);
  outRow = static_cast<uint16>(inTemplate->mStreamInfoObjectTableRowNum);
  return true;
}

// A refused create takes back the object it made: an entity leaves the world; anything else,
// referenced by nothing, goes with the next collection.
void DropCreated(ZONetworkObject* inObject)
{
  inObject->mNetChannelIndex = -1;
  if (ZEEntity* entity = inObject->AsEntity())
    ZFTakeBackCreatedEntity(entity);
}

// The class a received create makes: a proxy class's real class ("<name>" without "Proxy") or a
// real class's proxy ("<name>Proxy"), looked up in the same container; null (logged) when the
// counterpart is missing.
ZOClass* FindSwappedClass(ZOClass* inClass, bool inToReal)
{
  const ZUString name = inClass->GetName();
  ZUString swapped;
  const int32 length = name.GetStringLength();
  if (inToReal)
  {
    if (length <= 5)
    {
      ZFPrintf(gTextWriter, u"Proxy class '%ls' has no real class", name.GetCString());
      return nullptr;
    }
    swapped = ZUString(name.GetCString(), length - 5);
  }
  else
    swapped = ZUString::Format(u"%lsProxy", name.GetCString());
  ZOObject* found = GetObject(ZUID(swapped.GetCString(), 0), inClass->GetAbsoluteContainer());
  if (!found || !found->IsOfClass(ZOClass::sClass))
  {
    ZFPrintf(gTextWriter, u"Class '%ls' needed for '%ls' is missing", swapped.GetCString(),
             name.GetCString());
    return nullptr;
  }
  return static_cast<ZOClass*>(found);
}
}  // namespace

ZUArray<ZONetworkObject*>& ZFGetLoadedNetworkObjects()
{
  static ZUArray<ZONetworkObject*> sObjects;
  return sObjects;
}

ZONetworkObject::ZONetworkObject()
    : mShouldReplicate(0),
      mNetChannelIndex(-1),
      mShouldCreateNetChannel(0),
      mReplicateReliably(0),
      mDanglingReferenceCount(0)
{
}

// ---------------------------------------------------------------------------------------------
// Channels and registration
// ---------------------------------------------------------------------------------------------

void ZONetworkObject::PostLoad()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!ZFHasEngineObject() || !manager || !mShouldReplicate || IsTemplate())
    mNetChannelIndex = -1;
  else
  {
    ZFAssert(mNetChannelIndex == -1);
    mNetChannelIndex = manager->GetNextChannelID();
    if (IsOnLoadThread())
      ZFGetLoadedNetworkObjects().Append(this);
    else if (ZFIsClient())
    {
      if (ZUNetConnection* connection = FirstConnection())
      {
        NetChannel* channel = GetChannelForConnection(connection);
        ZFAssert(channel);
      }
    }
    else
      ZFQueueForReplication(this);
  }
  ZOObject::PostLoad();
}

void ZONetworkObject::PostCreate()
{
  // Without a net manager nothing can be replicated to (no channel IDs either).
  if (!ZFHasEngineObject() || !ZUNetManager::sInstance || ZFIsClient())
  {
    mNetChannelIndex = -1;
    return;
  }
  if (mShouldReplicate || mClass->IsAnyRecordFlags(ERF_ProxyClass))
    RegisterForReplication();
}

void ZONetworkObject::RegisterForReplication()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  mNetChannelIndex = mShouldCreateNetChannel && manager ? manager->GetNextChannelID() : -1;
  ZFQueueForReplication(this);
}

NetChannel* ZONetworkObject::GetChannelForConnection(ZUNetConnection* inConnection)
{
  ZFAssert(inConnection);
  if (!inConnection || mNetChannelIndex == -1)
    return nullptr;
  const int32 channelID = static_cast<uint16>(mNetChannelIndex);
  NetChannel* channel = inConnection->GetChannel(channelID);
  if (!channel)
  {
    channel = inConnection->CreateChannel(channelID);
    if (channel)
      channel->SetListener(this);
  }
  else if (channelID != 0 && !channel->mListener)
    channel->SetListener(this);
  return channel;
}

void ZONetworkObject::OnBecomeGarbage()
{
  ZFGetLoadedNetworkObjects().Remove(this);
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager)
    return;
  // References of this object that wait for later objects point into it: they wait no more.
  ZUArray<ZCDanglingReference>& dangling = manager->mDanglingReferences;
  for (int32 i = dangling.GetLength() - 1; i >= 0; --i)
    if (dangling[i].mBaseObj == this)
      dangling.RemoveAt(i);
  if (mNetChannelIndex < 0)
    return;
  for (ZUNetConnection* connection : manager->mConnections)
  {
    NetChannel* channel = connection->GetChannel(mNetChannelIndex);
    if (channel && channel->mListener == static_cast<ZIChannelListener*>(this))
      channel->SetListener(nullptr);
  }
}

void ZONetworkObject::HandleNoLongerExistsOnHost()
{
  ZFPrintf(gTextWriter, u"NetworkObject %ls ( NetChannelIndex: %d ) NoLongerExistsOnHost",
           GetName().GetCString(), mNetChannelIndex);
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (mNetChannelIndex == -1 || !manager)
    return;
  for (ZUNetConnection* connection : manager->mConnections)
  {
    const int32 channelID = static_cast<uint16>(mNetChannelIndex);
    if (channelID < connection->mChannels.GetLength() && connection->mChannels[channelID])
    {
      delete connection->mChannels[channelID];
      connection->mChannels[channelID] = nullptr;
    }
  }
}

bool ZONetworkObject::IsAcceptingPackets()
{
  return !IsGarbage();
}

ZOAvatar* ZONetworkObject::GetOwningAvatar()
{
  // Avatar logics are the world's: it answers.
  return ZFGetOwningAvatar(this);
}

// ---------------------------------------------------------------------------------------------
// Kind 4
// ---------------------------------------------------------------------------------------------

void ZONetworkObject::SendCreate(ZUNetConnection* inConnection)
{
  ZFAssert(!ZFIsLocalBrainClass(mClass));
  ZFAssert(ZFIsHost());
  if (ZFIsLocalBrainClass(mClass) || !ZFIsHost() || !inConnection)
    return;
  ZUPacketOutputStream stream(kObjectMessageCapacity);
  NetChannel* channel = nullptr;
  if (mShouldCreateNetChannel)
  {
    ZFAssert(!mShouldCreateNetChannel || mNetChannelIndex != -1);
    channel = GetChannelForConnection(inConnection);
  }
  else
    channel = inConnection->GetChannel(0);
  ZFAssert(channel);
  if (!channel)
    return;

  uint8 kind = PKT_TYPE_OBJECT_CREATE;
  uint16 channelID = static_cast<uint16>(mNetChannelIndex);
  uint16 containerIndex = 0;
  uint16 row = 0;
  if (!GetTemplateReference(mTemplate, containerIndex, row))
    return;
  stream.SerializeByte(kind).Serialize16Bits(channelID).Serialize16Bits(containerIndex).Serialize16Bits(row);

  if (ZEEntity* entity = AsEntity())
  {
    uint32 avatarChannel = 0;
    uint16 yaw = 0;
    ZCVector3 location;
    ZFGetEntityCreateFields(entity, avatarChannel, location, yaw);
    stream.Serialize32Bits(avatarChannel)
        .SerializeFloat(location.mX)
        .SerializeFloat(location.mY)
        .SerializeFloat(location.mZ)
        .Serialize16Bits(yaw);
  }

  const uint32 countAt = stream.GetHeadPos();
  int32 count = 0;
  stream.SerializeInt(count);
  for (ZCMemberVar* member : mClass->mMVsToReplicateOnCreate)
  {
    if (mTemplate && member->IsValueEqual(this, mTemplate))
      continue;
    stream.WriteMemberVar(mClass, member, this);
    ++count;
  }
  const uint32 end = stream.GetHeadPos();
  stream.SetHeadPos(countAt);
  stream.SerializeInt(count);
  stream.SetHeadPos(end);
  inConnection->Send(stream.GetData(), static_cast<int32>(stream.GetSize()), mReplicateReliably != 0);
}

bool ZONetworkObject::ReceiveCreate(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  // Only the host creates objects on clients.
  if (!ZFIsClient() || !ZFIsFromHostSide(connection))
    return Refuse(inStream, u"object creation not from the host");
  if (!connection)
    return Refuse(inStream, u"object creation without a connection");

  uint16 channelID = 0;
  uint16 containerIndex = 0;
  uint16 row = 0;
  if (!inStream.CheckRead(6, u"object creation"))
    return Refuse(inStream, u"short object creation");
  inStream.Serialize16Bits(channelID).Serialize16Bits(containerIndex).Serialize16Bits(row);

  NetChannel* existing = connection->GetChannel(channelID);
  if (existing && existing->mListener)
  {
    ZONetworkObject* existingObj = dynamic_cast<ZONetworkObject*>(existing->mListener);
    ZFPrintf(gTextWriter, u"Hey, got object on channel because we already had an object on that channel: %ls",
             ZOObject::GetFullPath(existingObj).GetCString());
    ZOObject* templateObj = ZFGetRequiredContainerObject(containerIndex, row);
    if (!existingObj || existingObj->mTemplate != templateObj)
      Refuse(inStream, u"object creation for a channel whose object has another template");
    return false;
  }

  ZOObject* templateObj = ZFGetRequiredContainerObject(containerIndex, row);
  if (!templateObj)
    return Refuse(inStream, u"object creation naming no template");
  ZOClass* classObj = templateObj->mClass;
  if (classObj->IsAnyRecordFlags(ERF_ProxyClass))
  {
    classObj = FindSwappedClass(classObj, true);
    if (!classObj)
      return Refuse(inStream, u"object creation of a class whose real class is missing");
    if (ZFIsLocalBrainClass(classObj))
    {
      templateObj = ZFGetPlayerBrainTemplate();
      if (templateObj)
        classObj = templateObj->mClass;
      else
        templateObj = classObj->mObjectTemplate;
    }
    else
      templateObj = classObj->mObjectTemplate;
  }
  else if (classObj->IsAnyRecordFlags(ERF_HasProxyClass))
  {
    classObj = FindSwappedClass(classObj, false);
    if (!classObj)
      return Refuse(inStream, u"object creation of a class whose proxy class is missing");
    templateObj = classObj->mObjectTemplate;
  }

  // The peer names the template: only a template of a network-object class makes anything.
  if (!ZONetworkObject::sClass || !classObj->IsChildOf(ZONetworkObject::sClass))
    return Refuse(inStream, u"object creation of a class that is no network object");
  if (!templateObj || !templateObj->IsTemplate() || !templateObj->IsOfClass(classObj))
    return Refuse(inStream, u"object creation naming something that is no template of its class");

  ZOObject* created = nullptr;
  if (ZFIsEntityClass(classObj))
  {
    uint32 avatarChannel = 0;
    ZCVector3 location;
    uint16 yaw = 0;
    if (!inStream.CheckRead(18, u"entity creation"))
      return Refuse(inStream, u"short entity creation");
    inStream.Serialize32Bits(avatarChannel)
        .SerializeFloat(location.mX)
        .SerializeFloat(location.mY)
        .SerializeFloat(location.mZ)
        .Serialize16Bits(yaw);
    ZOAvatar* avatar = nullptr;
    if (avatarChannel != 0)
    {
      NetChannel* avatarChannelObj = avatarChannel <= static_cast<uint32>(ZUNetConnection::kMaxChannelID)
                                         ? connection->GetChannel(static_cast<int32>(avatarChannel))
                                         : nullptr;
      ZIChannelListener* listener = avatarChannelObj ? avatarChannelObj->mListener : nullptr;
      if (listener)
      {
        avatar = ZFAsAvatar(dynamic_cast<ZONetworkObject*>(listener));
        if (!avatar)
          return Refuse(inStream, u"entity creation whose avatar channel holds no avatar");
      }
      else
      {
        ZFPrintf(gTextWriter, u"classobj: %ls", classObj->GetFullPath().GetCString());
        ZFPrintf(gTextWriter, u"templateObj: %ls", ZOObject::GetFullPath(templateObj).GetCString());
        // An entity's template; every entity is a network object.
        ZOObject* classTemplate = classObj->mObjectTemplate;
        ZONetworkObject* entityTemplate =
            classTemplate && classTemplate->AsEntity() ? classTemplate->AsNetworkObject() : nullptr;
        if (!entityTemplate || entityTemplate->mReplicateReliably != 0)
          return Refuse(inStream, u"entity creation whose avatar is not here");
      }
    }
    if (!ZFCanSpawnEntities())
      return Refuse(inStream, u"entity creation without a world");
    const int32 signedYaw = static_cast<int16>(yaw);
    created = ZFSpawnEntity(classObj, location, ZCEulerRot(0, signedYaw, 0), avatar, templateObj);
  }
  else
    created = ZFCreateObject(classObj, ZUID(), nullptr, templateObj, nullptr, 0);

  ZONetworkObject* obj = created ? created->AsNetworkObject() : nullptr;
  if (!obj)
  {
    if (ZEEntity* entity = created ? created->AsEntity() : nullptr)
      ZFDestroyEntity(entity);
    return Refuse(inStream, u"object creation of something that is no network object");
  }
  obj->mNetChannelIndex = channelID;
  NetChannel* channel = nullptr;
  if (obj->mShouldCreateNetChannel)
  {
    // Bound without delivering: messages that waited for the object follow its members.
    channel = connection->CreateChannel(channelID);
    if (channel && !channel->mListener)
      channel->mListener = obj;
    if (!channel || channel->mListener != static_cast<ZIChannelListener*>(obj))
    {
      DropCreated(obj);
      return Refuse(inStream, u"object creation without a channel");
    }
  }
  else
    obj->mNetChannelIndex = -1;

  ZUPacketInputStream members(inStream, obj);
  if (!members.ReadMembers())
  {
    if (channel)
      channel->mListener = nullptr;
    DropCreated(obj);
    return Refuse(inStream, u"object creation with a bad member record");
  }
  ZFResolvePendingReferences(obj);
  obj->OnCreateReplicated();
  obj->HandleClientReceivedReplication();
  if (channel && channel->mListener)
    channel->SetListener(channel->mListener);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Kind 10
// ---------------------------------------------------------------------------------------------

void ZONetworkObject::ReplicateMemberVar(const ZUID& inMemberID, bool inIsReliable)
{
  ZFRecordMemberReplication(this, inMemberID, inIsReliable);
  ZCMemberVar* inMV = mClass->GetMemberVar(inMemberID);
  ZFAssert(inMV != 0);
  if (!inMV)
    return;
  if (inMV->mArrayCount == 0)
  {
    ZFShowMessage(u"Trying to repl 'icate a dynamic array, not supported");
    ZFFatalError(u"Trying to repl 'icate a dynamic array, not supported");
    return;
  }
  // Nothing is written while no connection is ready to take it.
  ZUNetManager* manager = ZUNetManager::sInstance;
  bool anyReady = false;
  if (manager)
    for (ZUNetConnection* connection : manager->mConnections)
      anyReady = anyReady || connection->mIsReadyForReplication;
  if (!anyReady)
    return;
  ZUPacketOutputStream stream(kObjectMessageCapacity);
  uint8 kind = PKT_TYPE_OBJECT_MEMBERS;
  int32 count = 1;
  stream.SerializeByte(kind).SerializeInt(count);
  stream.WriteMemberVar(mClass, inMV, this);
  for (ZUNetConnection* connection : manager->mConnections)
  {
    if (!connection->mIsReadyForReplication)
      continue;
    NetChannel* channel = GetChannelForConnection(connection);
    if (!channel)
    {
      static const ZChar* const kNoChannel =
          u"Hey you! Yo dawg let me shout at you for a minute! This Object, %ls, yeah you know the one, it "
          u"has "
          u"no channel. Can't send any packets without a channel, you should know better holmes.";
      ZFShowMessage(kNoChannel, GetName().GetCString());
      ZFFatalError(kNoChannel, GetName().GetCString());
      return;
    }
    channel->SendPacket(stream.GetData(), static_cast<uint16>(stream.GetSize()), inIsReliable);
  }
}

// ---------------------------------------------------------------------------------------------
// Kind 11
// ---------------------------------------------------------------------------------------------

void ZONetworkObject::SendCall(int32 inFunctionIndex, void* inParamBlock, bool inReceived)
{
  ZOClass* objectClass = mClass;
  // The index may come from another machine: check it against this class's table.
  if (inFunctionIndex < 0 || inFunctionIndex >= objectClass->mMemberFunctions.GetLength())
  {
    ZFPrintf(gTextWriter, u"SendCall: class '%ls' has no function %d", objectClass->GetName().GetCString(),
             inFunctionIndex);
    return;
  }
  const ZCMemberFunction& entry = objectClass->mMemberFunctions[inFunctionIndex];
  const bool isProxy = objectClass->IsAnyRecordFlags(ERF_ProxyClass) != 0;
  if (inReceived && isProxy)
  {
    // The receiver refuses these before they get here.
    ZFPrintf(gTextWriter, u"SendCall: received call %d on proxy class '%ls' ignored", inFunctionIndex,
             objectClass->GetName().GetCString());
    return;
  }
  const bool runsHereOnly =
      !ZFHasEngineObject() || inReceived || objectClass->IsAnyRecordFlags(ERF_HasProxyClass);
  if (runsHereOnly || !isProxy)
  {
    if (!runsHereOnly)
      ZFAssert(ZFIsAuthority());
    if (!entry.mInvoke)
    {
      // A proxy's entries have no thunk: its calls run on the machine that owns the real object.
      ZFPrintf(gTextWriter, u"SendCall: function %d of class '%ls' cannot run here", inFunctionIndex,
               objectClass->GetName().GetCString());
      return;
    }
    entry.mInvoke(this, inParamBlock);
    if (runsHereOnly)
      return;
  }

  ZORecord* record = entry.mParamBlockRecord;
  ZFAssert(record);
  if (!record)
    return;
  ZUPacketOutputStream stream(static_cast<int32>(record->GetSize()) + 5);
  uint8 kind = PKT_TYPE_OBJECT_CALL;
  uint32 index = static_cast<uint32>(inFunctionIndex);
  stream.SerializeByte(kind).Serialize32Bits(index);
  ZFSerializeRecordFunc writer = record->mSerializeRecord ? record->mSerializeRecord : ZFSerializeRecord;
  writer(record, &stream, inParamBlock, nullptr);
  const uint16 length = static_cast<uint16>(stream.GetSize());
  ZUNetManager* manager = ZUNetManager::sInstance;

  if (isProxy)
  {
    if (ZFIsClient())
    {
      ZFAssert(manager && manager->mConnections.GetLength() > 0);
      ZUNetConnection* first = FirstConnection();
      NetChannel* channel = first ? first->GetChannel(static_cast<uint16>(mNetChannelIndex)) : nullptr;
      ZFAssert(channel);
      if (channel && mNetChannelIndex != -1)
        channel->SendPacket(stream.GetData(), length, true);
    }
    else if (ZFIsHost())
    {
      ZOObject* owner = IsOfClass(ZOProxyableNetworkObject::sClass)
                            ? static_cast<ZOProxyableNetworkObject*>(this)->mProxyOwner
                            : nullptr;
      ZOAvatar* avatar = ZFAsAvatar(owner);
      ZUNetConnection* connection = avatar ? ZFGetAvatarConnection(avatar) : nullptr;
      NetChannel* channel = connection && mNetChannelIndex != -1
                                ? connection->GetChannel(static_cast<uint16>(mNetChannelIndex))
                                : nullptr;
      if (channel)
        channel->SendPacket(stream.GetData(), length, true);
    }
    else
    {
      // Nobody to send it to: said, and dropped.
      ZFPrintf(gTextWriter, u"Proxy exists in Single player, this is a problem");
    }
    return;
  }

  // The authority ran it; every ready connection runs it too.
  if (!manager)
    return;
  for (ZUNetConnection* connection : manager->mConnections)
  {
    if (!connection->mIsReadyForReplication)
      continue;
    NetChannel* channel =
        mNetChannelIndex != -1 ? connection->GetChannel(static_cast<uint16>(mNetChannelIndex)) : nullptr;
    if (!channel)
    {
      ZFPrintf(gTextWriter, u"Error: SendCall against a net channel that doesnt exist for a connection");
      continue;
    }
    channel->SendPacket(stream.GetData(), length, true);
  }
}

// ---------------------------------------------------------------------------------------------
// The object's channel
// ---------------------------------------------------------------------------------------------

bool ZONetworkObject::ReceivePacket(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  const uint32 start = inStream.GetHeadPos();
  uint8 kind = 0;
  if (!inStream.CheckRead(1, u"message kind"))
    return Refuse(inStream, u"empty object message");
  inStream.SerializeByte(kind);

  const bool isObjectKind = kind == PKT_TYPE_OBJECT_MEMBERS || kind == PKT_TYPE_OBJECT_CALL ||
                            kind == PKT_TYPE_ENTITY_MOVEMENT || kind == PKT_TYPE_ENTITY_MESSAGE_14 ||
                            kind == PKT_TYPE_ENTITY_MESSAGE_15;
  if (!isObjectKind)
  {
    inStream.SetHeadPos(start);
    return ZFDispatchEnginePacket(inStream);
  }
  const bool isClient = ZFIsClient();
  if (isClient && !ZFIsFromHostSide(connection))
    return Refuse(inStream, u"object message not from the host");

  // The entity kinds move or act for one player's entity: the authority takes them only from
  // that player's connection.
  if (!isClient && (kind == PKT_TYPE_ENTITY_MOVEMENT || kind == PKT_TYPE_ENTITY_MESSAGE_14 ||
                    kind == PKT_TYPE_ENTITY_MESSAGE_15))
  {
    ZEEntity* entity = AsEntity();
    ZOAvatar* avatar = entity ? ZFGetEntityAvatar(entity) : nullptr;
    if (!avatar || !connection || ZFGetAvatarConnection(avatar) != connection)
      return Refuse(inStream, u"entity message not from the entity's player");
  }

  ZUPacketInputStream stream(inStream, this);
  switch (kind)
  {
    case PKT_TYPE_OBJECT_MEMBERS:
    {
      if (!isClient)
        return Refuse(inStream, u"member message to the authority");
      ZUNetManager* manager =
          connection && connection->mManager ? connection->mManager : ZUNetManager::sInstance;
      if (manager && connection && !connection->IsFirstConnection())
      {
        manager->mReplicationFromOtherConnection = 1;
        manager->mDanglingReferences.Reset();
      }
      if (!stream.ReadMembers())
        return Refuse(inStream, u"bad member record");
      // The skip flags read members that may have arrived (mInvisible and others).
      if (ZEEntity* entity = AsEntity())
        ZFUpdateEntityDonkSkipFlags(entity);
      return true;
    }
    case PKT_TYPE_OBJECT_CALL:
    {
      uint32 index = 0;
      if (!stream.CheckRead(4, u"function index"))
        return Refuse(inStream, u"short call");
      stream.Serialize32Bits(index);
      if (index >= static_cast<uint32>(mClass->mMemberFunctions.GetLength()))
        return Refuse(inStream, u"call of a function outside the table");
      if (mClass->IsAnyRecordFlags(ERF_ProxyClass))
        return Refuse(inStream, u"call received on a proxy");
      if (ZFIsHost())
      {
        // The host runs only what a proxy of its owner's machine may send.
        if (!mClass->IsAnyRecordFlags(ERF_HasProxyClass))
          return Refuse(inStream, u"call of a class without proxies");
        ZOAvatar* owner = GetOwningAvatar();
        if (!owner || !connection || ZFGetAvatarConnection(owner) != connection)
          return Refuse(inStream, u"call not from the object's owner");
      }
      // Each named-trigger call fires scripts that count against their loop guard, which stops
      // the program: a peer gets one such call run per frame.
      int32 namedTrigger = -1;
      if (connection && mClass->mReceiveFunctionMap.Get(ZUID(u"FireNamedTrigger", 0), namedTrigger) &&
          namedTrigger == static_cast<int32>(index))
      {
        ZUNetManager* manager = connection->mManager ? connection->mManager : ZUNetManager::sInstance;
        const uint32 pass = manager ? manager->mUpdateCount : 0;
        if (connection->mNamedTriggerCallUpdate == pass)
          return Refuse(inStream, u"a second named-trigger call in one frame");
        connection->mNamedTriggerCallUpdate = pass;
      }
      const ZCMemberFunction& entry = mClass->mMemberFunctions[static_cast<int32>(index)];
      ZORecord* record = entry.mParamBlockRecord;
      if (!entry.mInvoke || !IsReadableBlockRecord(record, 0))
        return Refuse(inStream, u"call of a function that cannot run here");
      // Zero-filled, read in place, its texts freed after the call.
      std::vector<uint64> storage((record->GetSize() + 7) / 8 + 1, 0);
      uint8* block = reinterpret_cast<uint8*>(storage.data());
      // Read without a holder: a reference in a call's block cannot wait for a later object.
      ZUPacketInputStream blockStream(inStream, nullptr);
      ZFSerializeRecordFunc reader = record->mSerializeRecord ? record->mSerializeRecord : ZFSerializeRecord;
      reader(record, &blockStream, block, nullptr);
      if (blockStream.IsCorrupt())
      {
        ReleaseBlockTexts(record, block);
        return Refuse(inStream, u"bad call parameters");
      }
      SendCall(static_cast<int32>(index), block, true);
      ReleaseBlockTexts(record, block);
      return true;
    }
    case PKT_TYPE_ENTITY_MOVEMENT:
      ReadPeriodicReplicationData(stream);
      return true;
    case PKT_TYPE_ENTITY_MESSAGE_15:
      HandleEntityMessage15(stream);
      return true;
    default:
      HandleEntityMessage14(stream);
      return true;
  }
}

// ---------------------------------------------------------------------------------------------
// Proxies and the test class
// ---------------------------------------------------------------------------------------------

int32 ZFSendProxyCall(ZONetworkObject* inProxy, const ZChar* inFunctionName, void* inParamBlock)
{
  // Nothing is cached: the index is looked up by name on every call.
  int32 index = -1;
  if (!inProxy->mClass->mReceiveFunctionMap.Get(ZUID(inFunctionName, 1), index))
  {
    ZFFatalError(u"Couldn't find function '%ls' in class '%ls'", inFunctionName,
                 inProxy->GetName().GetCString());
    return -1;
  }
  inProxy->SendCall(index, inParamBlock, false);
  return index;
}

ZPInt ZOTestClass::TestFunction(ZPInt inNumber, const ZUString& inWord)
{
  ZFPrintf(gTextWriter, u"TestFunction( %d, '%ls' )", inNumber, inWord.GetCString());
  return 0;
}

ZPInt ZOTestClassProxy::TestFunction(ZPInt inNumber, const ZUString& inWord)
{
  ZCPBTestFunction block;
  block.number = inNumber;
  block.word = inWord;
  ZFSendProxyCall(this, u"TestFunction", &block);
  return block.mReturnValue;
}

int32 InvokeTestFunction(ZOObject* inObject, void* inParamBlock)
{
  ZCPBTestFunction* block = static_cast<ZCPBTestFunction*>(inParamBlock);
  ZOTestClassInterface* target = static_cast<ZOTestClass*>(inObject);
  block->mReturnValue = target->TestFunction(block->number, block->word);
  return block->mReturnValue;
}
