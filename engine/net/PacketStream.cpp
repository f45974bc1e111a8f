/*
 * Turns members, identifiers and object references into packet bytes and back. The output stream
 * appends to a growing buffer of its own; the base input stream reads the caller's bytes in place
 * and answers zeros when a read is refused. ZUPacketInputStream wraps an input stream to fill one
 * object and pushes its position and corruption back to it. ReadMembers first walks the record
 * without storing anything, then lets the class's record reader store the values.
 * ReadMemberVarHeader sets mCurrentMember, by which SerializeObjectReference checks the type.
 * Notifications go out only once the whole record has been read.
 */
#include "engine/net/PacketStream.h"

#include <cstring>

#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetSessionFace.h"
#include "engine/net/NetworkObject.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PacketBuffer.h"
#include "foundation/io/StreamFormat.h"

namespace
{
// 1 when the peer's byte order matches this machine's. Without a connection the data counts as
// local, so nothing is swapped.
int32 SameByteOrderOf(const ZUNetConnection* inConnection)
{
  return inConnection && inConnection->mPeerByteOrderSwapped ? 0 : 1;
}

// These values travel as the first byte of every object reference, so both ends must agree on
// them.
const uint8 kReferenceByContainer = 0;
const uint8 kReferenceByChannel = 1;
// The fewest bytes of one member of a record: its reference and its size field.
const uint32 kMinMemberBytes = 8;

// Both directions of an identifier: its name, then its number when asked for.
void SerializePacketID(ZUStream* ioStream, ZUID& ioID, int32 inWithNumber)
{
  if (ioStream->IsOutput())
  {
    ZUString name(ioID.GetName());
    ZFSerializeString(ioStream, name);
    if (inWithNumber)
    {
      int32 number = ioID.mNumber;
      ioStream->SerializeInt(number);
    }
    return;
  }
  // Nulled first, so an identifier that fails to arrive reads as null instead of keeping its old
  // value.
  ioID = ZUID::sNullID;
  ZUString name;
  ZFSerializeString(ioStream, name);
  int32 number = 0;
  if (inWithNumber && ioStream->CheckRead(4, u"identifier number"))
    ioStream->SerializeInt(number);
  if (ioStream->IsCorrupt())
    return;
  // A name that yields no entry in the identifier table has a negative index and makes the stream
  // corrupt; ioID is still null then.
  ZUID id(name.GetCString(), 1);
  if (id.mNameIndex < 0)
  {
    ioStream->SetCorrupt(u"identifier name");
    return;
  }
  // The number travels on its own; a name never brings one.
  id.mNumber = 0;
  if (inWithNumber)
    id.SetNumber(number);
  ioID = id;
}

// A dynamic array other than one of bytes cannot travel: the sender refuses it, so one that
// arrives is malformed.
bool RefuseMember(ZUStream* ioStream, const ZCMemberVar& inMember)
{
  if (inMember.mArrayCount == 0)
    ZFPrintf(gTextWriter, u"Trying to repl 'icate a dynamic array, not supported");
  return ioStream->FailRead(u"member the network may not write");
}

// The record of a chain that declares the member, and the member's class-wide index.
bool FindMemberIndex(ZORecord* inRecord, const ZCMemberVar* inMember, uint32& outIndex)
{
  // Each record holds only its own members, so the chain is walked towards the parents until one
  // array contains the pointer. The index is that record's start plus the offset: with a start of
  // 5, its third member gets 5 + 2 = 7.
  for (ZORecord* record = inRecord; record; record = record->mParent)
  {
    const ZCMemberVar* first = record->mMemberVars.GetBasePtr();
    if (first && inMember >= first && inMember < first + record->mMemberVars.GetLength())
    {
      outIndex = static_cast<uint32>(record->mMemberVarsStartIndex + (inMember - first));
      return true;
    }
  }
  return false;
}
}  // namespace

// An array count of 0 marks a dynamic array, which is refused here along with members without a
// type, function tables, pointer mirrors and maps.
bool ZFIsReplicableMemberVar(const ZCMemberVar& inMember)
{
  // Transient members (the object's class, identity, table slots and flags, the count of its
  // waiting references) are this process's own bookkeeping: no record writer sends them.
  if (!inMember.mDataType || inMember.mArrayCount == 0 || inMember.IsAnyFlags(kMemberFlagTransient))
    return false;
  const int32 code = inMember.mDataType->mPrimitiveDataType;
  return code != ZODataType::EPDT_FunctionTable && code != ZODataType::EPDT_PtrMirror &&
         code != ZODataType::EPDT_Map;
}

// Wider than ZFIsReplicableMemberVar by one case: a dynamic array of bytes may stand in a record.
// The reading side tests with this one, both in the check pass and in ReadMemberVarHeader.
bool ZFIsRecordMemberVar(const ZCMemberVar& inMember)
{
  if (ZFIsReplicableMemberVar(inMember))
    return true;
  return inMember.mArrayCount == 0 && inMember.mDataType && !inMember.IsAnyFlags(kMemberFlagTransient) &&
         inMember.mDataType->mPrimitiveDataType == ZODataType::EPDT_Byte;
}

// ---------------------------------------------------------------------------------------------
// ZUPacketOutputStream
// ---------------------------------------------------------------------------------------------

ZUPacketOutputStream::ZUPacketOutputStream(int32 inInitialCapacity) : ZUMemoryStream(EM_Output)
{
  if (inInitialCapacity > 0)
    mBuffer.SetCapacity(inInitialCapacity);
}

ZUPacketOutputStream::~ZUPacketOutputStream() = default;

void ZUPacketOutputStream::SerializeBytes(void* ioData, uint32 inLength)
{
  if (inLength == 0)
    return;
  // Summed in 64 bits, so that a large length cannot wrap past the limit below.
  const uint64 end = static_cast<uint64>(mHeadPos) + inLength;
  // A message is at most a few kilobytes; anything near the array's limit is a fault here.
  ZFAssert(end <= 0x7FFFFFFFu / 2);
  // Capacity grows to twice the need plus 16, which keeps reallocations rare: at position 10,
  // writing 6 bytes into a capacity of 8 gives an end of 16 and a capacity of 48.
  if (end > static_cast<uint64>(mBuffer.GetCapacity()))
    mBuffer.SetCapacity(static_cast<int32>(end * 2 + 16));
  if (end > static_cast<uint64>(mBuffer.GetLength()))
    mBuffer.SetLength(static_cast<int32>(end));
  std::memcpy(mBuffer.GetBasePtr() + mHeadPos, ioData, inLength);
  mHeadPos = static_cast<uint32>(end);
  // The size only grows here: after the position was moved back to overwrite earlier bytes, the
  // later ones still count.
  if (mHeadPos > mSize)
    mSize = mHeadPos;
}

void ZUPacketOutputStream::SerializeID(ZUID& ioID, int32 inWithNumber)
{
  SerializePacketID(this, ioID, inWithNumber);
}

// Writes a form byte, then either a 32-bit channel ID or a 16-bit container index and a 16-bit
// row. Null travels as channel ID 0. An object with a channel is named by it; any other must lie
// in a container, found by its row in the object table.
void ZUPacketOutputStream::SerializeObjectReference(ZOObject*& ioObject)
{
  ZOObject* ioObjPtr = ioObject;
  uint8 form = kReferenceByChannel;
  if (!ioObjPtr)
  {
    uint32 channelID = 0;
    SerializeByte(form).Serialize32Bits(channelID);
    return;
  }
  ZONetworkObject* netObjPtr = ioObjPtr->AsNetworkObject();
  // The reader treats a reference to a network object without a channel as corrupt, so one must
  // not be written.
  ZFAssert(!netObjPtr || netObjPtr->mShouldCreateNetChannel);
  // Strictly above 0, because ID 0 means null on the wire and -1 means no channel yet. Such an
  // object falls through to the container form.
  const bool isRepdByChannelID = netObjPtr && netObjPtr->mNetChannelIndex > 0;
  if (isRepdByChannelID)
  {
    uint32 channelID = static_cast<uint32>(netObjPtr->mNetChannelIndex);
    SerializeByte(form).Serialize32Bits(channelID);
    return;
  }
  ZFAssert(isRepdByChannelID || ioObjPtr->GetAbsoluteContainer());
  ZOContainer* absContainer = ioObjPtr->GetAbsoluteContainer();
  ZFAssert(absContainer);
  ZFAssert(ioObjPtr->mStreamInfoObjectTableRowNum < 32767);
  form = kReferenceByContainer;
  uint16 containerIndex = static_cast<uint16>(absContainer->mIndexInLevelContainerRequirementTable);
  uint16 row = static_cast<uint16>(ioObjPtr->mStreamInfoObjectTableRowNum);
  SerializeByte(form).Serialize16Bits(containerIndex).Serialize16Bits(row);
}

// The index counts over the whole record chain, so the reader can look it up from the object's
// class alone. The member must belong to inRecord or one of its parents.
void ZUPacketOutputStream::WriteMemberVarHeader(ZORecord* inRecord, ZCMemberVar* inMember)
{
  uint32 index = 0;
  const bool found = FindMemberIndex(inRecord, inMember, index);
  ZFAssert(found);
  Serialize32Bits(index);
}

void ZUPacketOutputStream::WriteMemberVar(ZORecord* inRecord, ZCMemberVar* inMember, void* inBase)
{
  WriteMemberVarHeader(inRecord, inMember);
  inMember->Serialize(this, inBase, nullptr);
}

// ---------------------------------------------------------------------------------------------
// ZUBasePacketInputStream
// ---------------------------------------------------------------------------------------------

ZUBasePacketInputStream::ZUBasePacketInputStream(const ZUPacketBuffer& inPacket,
                                                 ZUNetConnection* inConnection)
    : ZUMemoryStream(EM_Input), mData(nullptr), mConnection(inConnection)
{
  // A position past the end is pulled back to it, so the size cannot go below zero: position 12 in
  // a packet of length 10 gives start 10 and size 0.
  const int32 start = inPacket.mPosition < inPacket.mLength ? inPacket.mPosition : inPacket.mLength;
  Init(inPacket.mBuffer + start, uint32(inPacket.mLength - start), SameByteOrderOf(inConnection));
}

ZUBasePacketInputStream::ZUBasePacketInputStream(const uint8* inData, uint32 inSize,
                                                 ZUNetConnection* inConnection)
    : ZUMemoryStream(EM_Input), mData(nullptr), mConnection(inConnection)
{
  Init(inData, inSize, SameByteOrderOf(inConnection));
}

ZUBasePacketInputStream::ZUBasePacketInputStream(const uint8* inData, uint32 inSize,
                                                 ZUNetConnection* inConnection, int32 inSameByteOrder)
    : ZUMemoryStream(EM_Input), mData(nullptr), mConnection(inConnection)
{
  Init(inData, inSize, inSameByteOrder);
}

// Keeps the pointer without copying, so the bytes must outlive the stream. Null data counts as
// empty whatever size was given.
void ZUBasePacketInputStream::Init(const uint8* inData, uint32 inSize, int32 inSameByteOrder)
{
  mData = inData;
  mSize = inData != nullptr ? inSize : 0;
  mReadLimit = mSize;
  mIsSameByteOrder = inSameByteOrder;
  // No memory window: every read goes through SerializeBytes, which refuses all reads once
  // the stream is corrupt.
  mWindow = nullptr;
  mWindowStart = 0;
  mWindowEnd = 0;
}

void ZUBasePacketInputStream::SerializeBytes(void* ioData, uint32 inLength)
{
  if (inLength == 0)
    return;
  if (!CheckRead(inLength, u"packet"))
  {
    // A refused read still fills the target with zeros, so callers that test for corruption only
    // later work with defined values.
    std::memset(ioData, 0, inLength);
    return;
  }
  std::memcpy(ioData, mData + mHeadPos, inLength);
  mHeadPos += inLength;
}

void ZUBasePacketInputStream::SerializeID(ZUID& ioID, int32 inWithNumber)
{
  SerializePacketID(this, ioID, inWithNumber);
}

bool ZUBasePacketInputStream::Skip(uint32 inLength)
{
  if (!CheckRead(inLength, u"packet"))
    return false;
  // Through the virtual: a stream that follows another moves it too.
  SetHeadPos(mHeadPos + inLength);
  return true;
}

// ---------------------------------------------------------------------------------------------
// ZUPacketInputStream
// ---------------------------------------------------------------------------------------------

ZUPacketInputStream::ZUPacketInputStream(ZUBasePacketInputStream& ioWrapped, ZOObject* inBaseObj)
    : ZUBasePacketInputStream(ioWrapped.GetData(), ioWrapped.GetSize(), ioWrapped.GetConnection(),
                              ioWrapped.mIsSameByteOrder),
      mBaseObj(inBaseObj),
      mCurrentMember(nullptr),
      mWrapped(&ioWrapped)
{
  // The wrapper takes over in mid-stream: reading goes on where the wrapped stream stands, with
  // its limit, version and corrupt state.
  mMode = ioWrapped.mMode;
  mHeadPos = ioWrapped.GetHeadPos();
  mVersion = ioWrapped.GetVersion();
  mReadLimit = ioWrapped.GetReadLimit();
  mIsCorrupt = ioWrapped.mIsCorrupt;
}

ZUPacketInputStream::~ZUPacketInputStream() = default;

// Runs one way, from the wrapper to the wrapped stream. Corruption is only ever passed on, never
// cleared, so whoever goes on reading the wrapped stream sees the failure.
void ZUPacketInputStream::SyncWrapped()
{
  mWrapped->mHeadPos = mHeadPos;
  if (mIsCorrupt)
    mWrapped->mIsCorrupt = 1;
}

uint32 ZUPacketInputStream::SetHeadPos(uint32 inHeadPos)
{
  ZUBasePacketInputStream::SetHeadPos(inHeadPos);
  SyncWrapped();
  return mHeadPos;
}

void ZUPacketInputStream::SerializeBytes(void* ioData, uint32 inLength)
{
  ZUBasePacketInputStream::SerializeBytes(ioData, inLength);
  SyncWrapped();
}

// Lists a member once, however many of its elements were read, so its handler runs once per
// record.
void ZUPacketInputStream::Notify(const ZCMemberVar* inMember)
{
  if (!mNotifications.Contains(inMember->mID))
    mNotifications.Append(inMember->mID);
}

// Reads what ZUPacketOutputStream::SerializeObjectReference wrote. ioObject is nulled first and
// set only at the end, so a reference that is malformed, waiting or of the wrong class leaves null
// behind.
void ZUPacketInputStream::SerializeObjectReference(ZOObject*& ioObject)
{
  ioObject = nullptr;
  uint8 form = 0;
  if (!CheckRead(1, u"object reference"))
    return;
  SerializeByte(form);
  ZOObject* object = nullptr;
  if (form == kReferenceByChannel)
  {
    uint32 channelID = 0;
    if (!CheckRead(4, u"channel ID"))
      return;
    Serialize32Bits(channelID);
    // A plain null: ioObject stays null and the stream stays good, but the member is not reported.
    if (channelID == 0)
      return;
    // Checked while still unsigned, since a large ID would turn negative in the cast for
    // GetChannel.
    if (channelID > static_cast<uint32>(ZUNetConnection::kMaxChannelID))
    {
      SetCorrupt(u"channel ID");
      return;
    }
    ZUNetConnection* connection = GetConnection();
    NetChannel* channel = connection ? connection->GetChannel(static_cast<int32>(channelID)) : nullptr;
    if (channel && channel->mListener)
    {
      // Only network objects listen on object channels; anything else names no object.
      ZONetworkObject* listener = dynamic_cast<ZONetworkObject*>(channel->mListener);
      object = listener;
    }
    else
    {
      // Not created here yet: the reference waits for the object of that channel.
      ZONetworkObject* holder = mBaseObj ? mBaseObj->AsNetworkObject() : nullptr;
      ZUNetManager* manager = connection ? connection->mManager : ZUNetManager::sInstance;
      if (holder && manager)
      {
        ZCDanglingReference dangling;
        dangling.mBaseObj = holder;
        // The slot's address is kept for later filling, so ioObject must be the member's own
        // storage and not a local of the caller.
        dangling.mReference = &ioObject;
        dangling.mChannelID = channelID;
        dangling.mMember = mCurrentMember;
        manager->mDanglingReferences.Append(dangling);
        // Goes up with each queued entry; ReadMembers takes both back together when the record
        // fails.
        ++holder->mDanglingReferenceCount;
      }
      return;
    }
  }
  else if (form == kReferenceByContainer)
  {
    uint16 containerIndex = 0;
    uint16 row = 0;
    if (!CheckRead(4, u"container reference"))
      return;
    Serialize16Bits(containerIndex).Serialize16Bits(row);
    object = ZFGetRequiredContainerObject(containerIndex, row);
    if (!object)
    {
      SetCorrupt(u"container reference");
      return;
    }
    // A network object without a channel of its own is never named on the wire: taking one
    // would let a peer plant it in a member that this machine then writes out.
    const ZONetworkObject* named = object->AsNetworkObject();
    if (named && !named->mShouldCreateNetChannel)
    {
      SetCorrupt(u"reference to an object without a channel");
      return;
    }
  }
  else
  {
    SetCorrupt(u"object reference form");
    return;
  }
  if (!object)
    return;
  // An object of another class than the member holds is left out (the conversion logs it).
  ZODataType* type = mCurrentMember ? mCurrentMember->mDataType : nullptr;
  if (type && type->mPrimitiveDataType == ZODataType::EPDT_Class && !ZFGetReferenceAs(object, type))
    return;
  ioObject = object;
  // Reference members are reported here and not in ReadMemberVarHeader, because only now is it
  // known that an object was really stored.
  if (mCurrentMember && mCurrentMember->IsAnyFlags(kMemberFlagReportReplication))
    Notify(mCurrentMember);
}

// Reads a member's index and makes that member current for the value that follows. An unknown
// index answers null without marking the stream corrupt; a member that may not stand in a record
// is refused as malformed.
ZCMemberVar* ZUPacketInputStream::ReadMemberVarHeader(ZORecord* inRecord, int32 inStartIndex,
                                                      ZORecord* inStartRecord)
{
  (void)inStartIndex;
  (void)inStartRecord;
  mCurrentMember = nullptr;
  if (!CheckRead(4, u"member reference"))
    return nullptr;
  uint32 index = 0;
  Serialize32Bits(index);
  // An index above 0x7FFFFFFF would become negative in the cast, so it counts as unknown.
  ZCMemberVar* member =
      index <= 0x7FFFFFFFu ? inRecord->GetMemberVarByIndex(static_cast<int32>(index)) : nullptr;
  if (!member)
    return nullptr;
  if (!ZFIsRecordMemberVar(*member))
  {
    RefuseMember(this, *member);
    return nullptr;
  }
  mCurrentMember = member;
  if (member->mDataType->mPrimitiveDataType != ZODataType::EPDT_Class &&
      member->IsAnyFlags(kMemberFlagReportReplication))
    Notify(member);
  return member;
}

// A dry run over the record: it checks the count, each size and whether each known member is
// allowed, stores nothing in the object and returns to the start. Thus a record with a broken
// layout is turned away before any member changes.
bool ZUPacketInputStream::CheckMemberRecord(ZORecord* inRecord)
{
  const uint32 start = mHeadPos;
  bool ok = CheckRead(4, u"member count");
  int32 count = 0;
  if (ok)
    SerializeInt(count);
  // Bounds the count by the bytes left before looping: a count of 5 needs at least 5 * 8 = 40
  // bytes, so 39 left refuse it. The 64-bit product cannot overflow.
  if (ok && (count < 0 || static_cast<uint64>(count) * kMinMemberBytes > GetReadLimit() - mHeadPos))
    ok = FailRead(u"member count");
  for (int32 i = 0; ok && i < count; ++i)
  {
    uint32 index = 0;
    int32 size = 0;
    Serialize32Bits(index);
    const uint32 bodyStart = mHeadPos;
    SerializeInt(size);
    // The size includes its own 4 bytes, so less than 4 is malformed. With bodyStart 20 and size
    // 12 the next member begins at 32, which must not pass the read limit.
    if (IsCorrupt() || size < 4 ||
        static_cast<uint64>(bodyStart) + static_cast<uint32>(size) > GetReadLimit())
    {
      ok = FailRead(u"member size");
      break;
    }
    ZCMemberVar* member =
        index <= 0x7FFFFFFFu ? inRecord->GetMemberVarByIndex(static_cast<int32>(index)) : nullptr;
    // An index this class does not know is no error here: its size is enough to step over it.
    if (member && !ZFIsRecordMemberVar(*member))
    {
      ok = RefuseMember(this, *member);
      break;
    }
    ZUBasePacketInputStream::SetHeadPos(bodyStart + static_cast<uint32>(size));
    // Every further member needs its reference and size.
    if (i + 1 < count && !CheckRead(kMinMemberBytes, u"member"))
      ok = false;
  }
  // Back to the start for the real read. The base version leaves the wrapped stream alone; the
  // next read or SyncWrapped brings it into line.
  ZUBasePacketInputStream::SetHeadPos(start);
  return ok && !IsCorrupt();
}

// Fills mBaseObj from one record and answers false when the record was refused. mBaseObj must be
// set.
bool ZUPacketInputStream::ReadMembers()
{
  ZFAssert(mBaseObj);
  ZOClass* objectClass = mBaseObj->mClass;
  mNotifications.Reset();
  mCurrentMember = nullptr;
  if (!CheckMemberRecord(objectClass))
  {
    SyncWrapped();
    return false;
  }
  ZONetworkObject* holder = mBaseObj->AsNetworkObject();
  ZUNetManager* manager = GetConnection() ? GetConnection()->mManager : ZUNetManager::sInstance;
  // Marks the end of the waiting list, so that a failed record can remove just the entries it
  // added.
  const int32 danglingBefore = manager ? manager->mDanglingReferences.GetLength() : 0;

  // A class may bring its own record reader; the others use the general one.
  ZFSerializeRecordFunc reader =
      objectClass->mSerializeRecord ? objectClass->mSerializeRecord : ZFSerializeRecord;
  reader(objectClass, this, mBaseObj, nullptr);
  mCurrentMember = nullptr;
  SyncWrapped();
  if (IsCorrupt())
  {
    // Dropped: what waits for objects of this record waits no more.
    if (manager && holder)
    {
      // Removes from the end down to the mark: with 3 entries before and 5 now, two go and the
      // holder's count drops by 2. Left in place, they would later write into members for a record
      // that was dropped.
      while (manager->mDanglingReferences.GetLength() > danglingBefore)
      {
        manager->mDanglingReferences.RemoveAt(manager->mDanglingReferences.GetLastIndex());
        --holder->mDanglingReferenceCount;
      }
    }
    mNotifications.Reset();
    return false;
  }
  // Handlers run after the last member was read, so each sees the object with the whole record
  // applied. References still waiting for their object are not among the notifications.
  if (holder)
  {
    for (int32 i = 0; i < mNotifications.GetLength(); ++i)
      holder->OnMemberVarReplicated(mNotifications[i]);
  }
  mNotifications.Reset();
  return true;
}
