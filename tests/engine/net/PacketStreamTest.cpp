// Packet streams as a peer sees them: the bytes of object references, identifiers and member
// records, and how a receiver reads them into a network object over a connection (channels with
// and without their objects, containers of the level-container requirement table, a peer of the
// other byte order), and refuses what is short or malformed without writing anything.
#include "engine/net/PacketStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/ReplicaTestTypes.h"

namespace
{
typedef std::vector<uint8> Bytes;

// Little-endian bytes as this machine's peers write them.
class Wire
{
public:
  Wire& U8(uint8 inValue)
  {
    mBytes.push_back(inValue);
    return *this;
  }
  Wire& U16(uint16 inValue) { return Put(&inValue, 2); }
  Wire& U32(uint32 inValue) { return Put(&inValue, 4); }
  Wire& I32(int32 inValue) { return Put(&inValue, 4); }
  Wire& F32(float inValue) { return Put(&inValue, 4); }
  Wire& Text(const std::string& inText)
  {
    I32(int32(inText.size()));
    return Put(inText.data(), inText.size());
  }
  // One member: its class-wide index, then its body with the size that counts itself.
  Wire& Member(uint32 inIndex, const Wire& inValue)
  {
    U32(inIndex).I32(int32(4 + inValue.mBytes.size()));
    return Put(inValue.mBytes.data(), inValue.mBytes.size());
  }
  Wire& Put(const void* inData, size_t inSize)
  {
    const uint8* p = static_cast<const uint8*>(inData);
    mBytes.insert(mBytes.end(), p, p + inSize);
    return *this;
  }
  Bytes mBytes;
};

Bytes BytesOf(const ZUPacketOutputStream& inStream)
{
  return Bytes(inStream.GetData(), inStream.GetData() + inStream.GetSize());
}

uint32 IndexOf(const ZChar* inName)
{
  return uint32(ZTReplica::sClass->GetMemberVarIndex(ZUID(inName, 1)));
}

class PacketObjectStreamTest : public ZTNetTestOn<ZTEngineTypesTest>
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ZTRegisterTestTypesOnce();
    ZTRegisterReplicaTypesOnce();
    StartSockets(ECSB_Memory);
    mManager = new ZUNetManager;
    mConnection = new ZUNetConnection(ZFNetAddressFromString(u"127.0.0.1", 4000), mManager);
    mReplica = ZTMakeReplica();
    mReplica->SetIsRoot(true);
    mPeer = ZTMakeReplica();
    mPeer->SetIsRoot(true);
    mPeer->mShouldCreateNetChannel = 1;
    mPeer->mNetChannelIndex = 7;
    mConnection->CreateChannel(7)->SetListener(mPeer);
  }
  void TearDown() override
  {
    if (mOpenContainer)
      ZTStreamFiles::Close(mOpenContainer);
    if (gZarnith)
    {
      gZarnith->mLevelContainerRequirements.Clear();
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    mReplica->SetIsRoot(false);
    mPeer->SetIsRoot(false);
    delete mConnection;
    delete mManager;
    ZTNetTestOn<ZTEngineTypesTest>::TearDown();
  }

  // Reads inBytes (a member record, then anything after it) into mReplica, as the object's
  // channel listener does, through a message stream of the connection.
  bool ReadRecord(const Bytes& inBytes, uint32* outWrappedHead = nullptr, bool* outWrappedCorrupt = nullptr)
  {
    ZUBasePacketInputStream message(inBytes.data(), uint32(inBytes.size()), mConnection);
    ZUPacketInputStream stream(message, mReplica);
    const bool ok = stream.ReadMembers();
    EXPECT_LE(message.GetHeadPos(), message.GetSize());
    if (outWrappedHead)
      *outWrappedHead = message.GetHeadPos();
    if (outWrappedCorrupt)
      *outWrappedCorrupt = message.IsCorrupt();
    return ok;
  }

  // The engine object with a requirement table of a container without a stream and one whose
  // stream is open, holding ZTOther objects and two network objects; the row of "Far_1" in that stream.
  int32 StartRequirementTable()
  {
    gZarnith = CreateEngineObject();
    EXPECT_NE(gZarnith, nullptr);
    ZOContainer* box = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"FarBox"), nullptr, nullptr, nullptr, 0));
    ZFCreateObject(ZTOther::sClass, ZUID(u"Near_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0);
    ZTOther* far = static_cast<ZTOther*>(
        ZFCreateObject(ZTOther::sClass, ZUID(u"Far_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0));
    far->mSpeed = 2.5f;
    // Two network objects: one with a channel of its own, one created through channel 0.
    ZONetworkObject* channelled = static_cast<ZONetworkObject*>(
        ZFCreateObject(ZOTestClass::sClass, ZUID(u"Channelled_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0));
    channelled->mShouldCreateNetChannel = 1;
    ZONetworkObject* bare = static_cast<ZONetworkObject*>(
        ZFCreateObject(ZOTestClass::sClass, ZUID(u"Bare_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0));
    bare->mShouldCreateNetChannel = 0;
    const ZTBytes file =
        mFiles.Write(box, {GetObject(ZUID(u"Near_1", 1), box), far, channelled, bare});
    mOpenContainer = mFiles.Open(file, ZTUniqueID(u"FarLevel"));
    EXPECT_NE(mOpenContainer, nullptr);
    mNoStream = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Streamless"), nullptr, nullptr, nullptr, 0));
    for (ZOContainer* container : {mNoStream, mOpenContainer})
    {
      ZCLevelContainerRequirement requirement;
      requirement.mContainerIDString = container->GetName();
      requirement.mCRC = 0;
      requirement.mContainer = container;
      gZarnith->mLevelContainerRequirements.Append(requirement);
    }
    return RowOf(u"Far_1");
  }

  // The row of the object named inName in the open container's stream.
  int32 RowOf(const ZChar* inName) const
  {
    const ZUArray<ZUStreamObjectTableRow>& rows = mOpenContainer->mStream->mStreamInfo->mObjectTable;
    for (int32 i = 0; i < rows.GetLength(); ++i)
      if (rows[i].mID == ZUID(inName, 1))
        return i + 1;
    ADD_FAILURE() << "no row for that name";
    return 0;
  }

  ZUNetManager* mManager = nullptr;
  ZUNetConnection* mConnection = nullptr;
  ZTReplica* mReplica = nullptr;
  ZTReplica* mPeer = nullptr;
  ZTStreamFiles mFiles;
  ZOContainer* mOpenContainer = nullptr;
  ZOContainer* mNoStream = nullptr;
};

// Members are numbered across the class chain, root first, so an inherited member and one of
// the class itself never share an index; the compiled-script data carries the numbering.
TEST_F(PacketObjectStreamTest, MemberIndicesRunAcrossTheClassChain)
{
  const ZOClass* classes[] = {ZTReplica::sClass, ZOTestClass::sClass, ZOTestClassProxy::sClass};
  for (const ZOClass* cls : classes)
  {
    SCOPED_TRACE(cls - classes[0]);
    int32 expected = 0;
    for (ZORecord* parent = cls->mParent; parent; parent = parent->mParent)
      expected += parent->mMemberVars.GetLength();
    EXPECT_EQ(cls->mMemberVarsStartIndex, expected);
  }

  // An inherited member and the class's first own member travel and land apart.
  ZTReplica* source = ZTMakeReplica();
  source->mReplicateReliably = 1;
  source->mHealth = 41;
  ZUPacketOutputStream out(64);
  int32 count = 2;
  out.SerializeInt(count);
  out.WriteMemberVar(ZTReplica::sClass, ZONetworkObject::sClass->GetMemberVar(ZUID(u"mReplicateReliably", 1)),
                     source);
  out.WriteMemberVar(ZTReplica::sClass, ZTReplicaMember(u"mHealth"), source);
  // mReplicateReliably is the fifth entry of ZONetworkObject, after its listener's table.
  const uint32 inherited = uint32(ZOObject::sClass->mMemberVars.GetLength()) + 4;
  EXPECT_EQ(
      BytesOf(out),
      Wire().I32(2).Member(inherited, Wire().I32(1)).Member(IndexOf(u"mHealth"), Wire().I32(41)).mBytes);
  ASSERT_TRUE(ReadRecord(BytesOf(out)));
  EXPECT_EQ(mReplica->mReplicateReliably, 1);
  EXPECT_EQ(mReplica->mHealth, 41);
}

TEST_F(PacketObjectStreamTest, ObjectReferencesAreWrittenByChannelOrByContainer)
{
  ZOContainer* level = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"RefLevel"), nullptr, nullptr, nullptr, 0));
  level->mIndexInLevelContainerRequirementTable = 3;
  ZTReplica* inLevel = static_cast<ZTReplica*>(
      ZFCreateObject(ZTReplica::sClass, ZUID(u"InLevel_1", 1), level, nullptr, nullptr, 0));
  inLevel->mShouldCreateNetChannel = 1;
  inLevel->mStreamInfoObjectTableRowNum = 0x105;
  ZOObject* plain = ZFCreateObject(ZTOther::sClass, ZUID(u"Plain_1", 1), level, ZO_NO_TEMPLATE, nullptr, 0);
  plain->mStreamInfoObjectTableRowNum = 2;

  struct Case
  {
    const char* mName;
    ZOObject* mObject;
    int32 mChannel;
    Bytes mBytes;
  };
  const Case cases[] = {
      {"null", nullptr, 0, {0x01, 0x00, 0x00, 0x00, 0x00}},
      {"channel 7", inLevel, 7, {0x01, 0x07, 0x00, 0x00, 0x00}},
      {"network object without channel", inLevel, -1, {0x00, 0x03, 0x00, 0x05, 0x01}},
      {"object of a container", plain, 0, {0x00, 0x03, 0x00, 0x02, 0x00}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    inLevel->mNetChannelIndex = c.mChannel;
    // A buffer that must grow on the way.
    ZUPacketOutputStream out(1);
    ZOObject* object = c.mObject;
    out.SerializeObjectReference(object);
    EXPECT_EQ(BytesOf(out), c.mBytes);
  }
}

TEST_F(PacketObjectStreamTest, IdentifiersCarryTheirNumberOnlyWhenAsked)
{
  for (int32 withNumber : {0, 1})
  {
    SCOPED_TRACE(withNumber);
    ZUID id(u"Beacon", 1);
    id.SetNumber(12);
    ZUPacketOutputStream out(16);
    out.SerializeID(id, withNumber);
    Wire expected;
    expected.Text("Beacon");
    if (withNumber)
      expected.I32(12);
    ASSERT_EQ(BytesOf(out), expected.mBytes);

    const Bytes bytes = BytesOf(out);
    ZUBasePacketInputStream in(bytes.data(), uint32(bytes.size()), mConnection);
    ZUID read;
    in.SerializeID(read, withNumber);
    EXPECT_FALSE(in.IsCorrupt());
    EXPECT_EQ(in.GetHeadPos(), bytes.size());
    EXPECT_EQ(read.mNameIndex, id.mNameIndex);
    EXPECT_EQ(read.mNumber, withNumber ? 12 : 0);
  }
}

// Channel 7 has its object (a replica), channel 12 a plain network object; channel 9 does not
// exist yet and channel 11 has no listener: those references wait for their objects.
TEST_F(PacketObjectStreamTest, ReferenceByChannelFindsTheListenerOrWaitsForIt)
{
  mConnection->CreateChannel(11);
  ZONetworkObject* plain = static_cast<ZONetworkObject*>(
      ZFCreateObject(ZONetworkObject::sClass, ZTUniqueID(u"Plain"), nullptr, nullptr, nullptr, 0));
  mConnection->CreateChannel(12)->SetListener(plain);

  struct Case
  {
    const ZChar* mMember;
    uint32 mChannel;
    ZOObject* mExpected;
    bool mWaits;
    bool mReported;
  };
  const Case cases[] = {
      {u"mTarget", 7, mPeer, false, true},   {u"mTarget", 12, plain, false, true},
      {u"mTarget", 9, nullptr, true, false}, {u"mTarget", 11, nullptr, true, false},
      {u"mPeer", 7, mPeer, false, false},    {u"mPeer", 12, nullptr, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mChannel);
    ZCMemberVar* member = ZTReplicaMember(c.mMember);
    ZOObject*& field = *reinterpret_cast<ZOObject**>(reinterpret_cast<uint8*>(mReplica) + member->mOffset);
    field = mReplica;
    mReplica->mReported.Clear();
    mReplica->mDanglingReferenceCount = 0;
    mManager->mDanglingReferences.Clear();
    Wire record;
    record.I32(1).Member(IndexOf(c.mMember), Wire().U8(1).U32(c.mChannel));
    ASSERT_TRUE(ReadRecord(record.mBytes));
    EXPECT_EQ(field, c.mExpected);
    EXPECT_EQ(mReplica->mReported.GetLength(), c.mReported ? 1 : 0);
    EXPECT_EQ(mReplica->mDanglingReferenceCount, c.mWaits ? 1 : 0);
    ASSERT_EQ(mManager->mDanglingReferences.GetLength(), c.mWaits ? 1 : 0);
    if (c.mWaits)
    {
      const ZCDanglingReference& dangling = mManager->mDanglingReferences[0];
      EXPECT_EQ(dangling.mBaseObj, mReplica);
      EXPECT_EQ(dangling.mReference, &field);
      EXPECT_EQ(dangling.mChannelID, c.mChannel);
      EXPECT_EQ(dangling.mMember, member);
    }
  }
  mConnection->GetChannel(12)->SetListener(nullptr);
}

TEST_F(PacketObjectStreamTest, ReferenceByContainerLoadsTheRowOfTheRequiredContainer)
{
  const int32 row = StartRequirementTable();
  ASSERT_GT(row, 0);
  ASSERT_EQ(mOpenContainer->mStream->mStreamInfo->mObjectTable[row - 1].mObject, nullptr);
  Wire record;
  record.I32(1).Member(IndexOf(u"mTarget"), Wire().U8(0).U16(1).U16(uint16(row)));
  ASSERT_TRUE(ReadRecord(record.mBytes));
  ZTOther* far = DynamicCast<ZTOther>(mReplica->mTarget);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->mID, ZUID(u"Far_1", 1));
  EXPECT_EQ(far->mSpeed, 2.5f);
  EXPECT_EQ(far->mLocalContainer, mOpenContainer);
  ASSERT_EQ(mReplica->mReported.GetLength(), 1);
}

// A network object is named by container only when it may have a channel of its own (the writer
// asserts as much): one created through channel 0 is no reference a peer may send, as this
// machine could write it back only through that assertion. The record is refused.
TEST_F(PacketObjectStreamTest, ReferenceByContainerRefusesANetworkObjectWithoutAChannel)
{
  ASSERT_GT(StartRequirementTable(), 0);
  const struct
  {
    const ZChar* mName;
    bool mTaken;
  } cases[] = {{u"Channelled_1", true}, {u"Bare_1", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mTaken ? "with a channel" : "without a channel");
    mReplica->mTarget = nullptr;
    Wire record;
    record.I32(1).Member(IndexOf(u"mTarget"), Wire().U8(0).U16(1).U16(uint16(RowOf(c.mName))));
    EXPECT_EQ(ReadRecord(record.mBytes), c.mTaken);
    ZOTestClass* named = DynamicCast<ZOTestClass>(mReplica->mTarget);
    if (c.mTaken)
    {
      ASSERT_NE(named, nullptr);
      EXPECT_EQ(named->mID, ZUID(c.mName, 1));
    }
    else
    {
      EXPECT_EQ(named, nullptr);
    }
  }
}

// Three members, one to report: it is reported once, after every member has been written, and
// the stream the record came in moves on exactly past it.
TEST_F(PacketObjectStreamTest, AReportedMemberIsToldOnceAfterTheWholeRecord)
{
  Wire record;
  record.I32(3)
      .Member(IndexOf(u"mHealth"), Wire().I32(90))
      .Member(IndexOf(u"mSpeed"), Wire().F32(4.0f))
      .Member(IndexOf(u"mVelocity"), Wire().F32(1.0f).F32(2.0f).F32(3.0f));
  const size_t recordSize = record.mBytes.size();
  record.U8(0xEE);
  uint32 wrappedHead = 0;
  ASSERT_TRUE(ReadRecord(record.mBytes, &wrappedHead));
  EXPECT_EQ(mReplica->mHealth, 90);
  EXPECT_EQ(mReplica->mVelocity.mZ, 3.0f);
  ASSERT_EQ(mReplica->mReported.GetLength(), 1);
  EXPECT_EQ(mReplica->mReported[0], ZUID(u"mHealth", 1));
  EXPECT_EQ(mReplica->mSpeedWhenReported, 4.0f);
  EXPECT_EQ(wrappedHead, recordSize);
}

// A peer of the other byte order: every multi-byte value arrives reversed and reads back as sent.
TEST_F(PacketObjectStreamTest, APeerOfTheOtherByteOrderIsReadSwapped)
{
  mConnection->mPeerByteOrderSwapped = 1;
  const Bytes word = {0x01, 0x02};
  ZUBasePacketInputStream in(word.data(), 2, mConnection);
  uint16 value = 0;
  in.Serialize16Bits(value);
  EXPECT_EQ(value, 0x0102);

  // The peer's writer is this machine's with the order reversed.
  ZTReplica* source = ZTMakeReplica();
  source->mHealth = 0x01020304;
  source->mLabel = ZUString(u"swapped");
  ZUPacketOutputStream out(64);
  out.SetSameByteOrder(0);
  int32 count = 3;
  out.SerializeInt(count);
  for (const ZChar* name : {u"mHealth", u"mLabel", u"mTarget"})
    out.WriteMemberVar(ZTReplica::sClass, ZTReplicaMember(name), source);
  ASSERT_TRUE(ReadRecord(BytesOf(out)));
  EXPECT_EQ(mReplica->mHealth, 0x01020304);
  EXPECT_EQ(std::u16string(mReplica->mLabel.GetCString()), u"swapped");
}

// What a short or malformed record does: it is dropped, nothing of it is reported, nothing waits
// for its references, and the message's stream is left marked.
TEST_F(PacketObjectStreamTest, ShortOrMalformedRecordsAreDroppedWhole)
{
  StartRequirementTable();
  const uint32 health = IndexOf(u"mHealth");
  const uint32 label = IndexOf(u"mLabel");
  const uint32 target = IndexOf(u"mTarget");
  const Wire good = Wire()
                        .I32(3)
                        .Member(health, Wire().I32(5))
                        .Member(target, Wire().U8(1).U32(9))
                        .Member(label, Wire().Text("abc"));

  // A fault of the record's framing is found before anything is written; one inside a member's
  // value when the reader meets it, after the members before it.
  struct Case
  {
    const char* mName;
    Bytes mBytes;
    bool mIsFraming;
    const char* mLogged;
  };
  std::vector<Case> cases;
  for (size_t n = 0; n < good.mBytes.size(); ++n)
    cases.push_back({"truncated", Bytes(good.mBytes.begin(), good.mBytes.begin() + long(n)), true, nullptr});
  auto record = [&](int32 inCount, std::function<void(Wire&)> inMembers)
  {
    Wire w;
    w.I32(inCount).Member(health, Wire().I32(5)).Member(target, Wire().U8(1).U32(9));
    inMembers(w);
    return w.mBytes;
  };
  const uint32 mirror = IndexOf(u"mMirror");
  const uint32 values = IndexOf(u"mValues");
  cases.push_back({"negative count", Wire().I32(-1).mBytes, true, nullptr});
  cases.push_back({"count beyond the data", record(4, [&](Wire& w) { w.Member(label, Wire().Text("a")); }),
                   true, nullptr});
  cases.push_back(
      {"size below its own field", record(3, [&](Wire& w) { w.U32(label).I32(3); }), true, nullptr});
  cases.push_back(
      {"size past the data", record(3, [&](Wire& w) { w.U32(label).I32(64).I32(0); }), true, nullptr});
  cases.push_back({"string past its member",
                   record(3, [&](Wire& w) { w.Member(label, Wire().I32(9).U8('a')); }), false, nullptr});
  cases.push_back(
      {"raw pointer", record(3, [&](Wire& w) { w.Member(mirror, Wire().U32(1).U32(2)); }), true, nullptr});
  cases.push_back(
      {"function table", record(3, [&](Wire& w) { w.Member(0, Wire().U32(1).U32(2)); }), true, nullptr});
  // Transient members are the receiver's own bookkeeping: no sender writes them.
  cases.push_back({"the object's flags",
                   record(3, [&](Wire& w) { w.Member(IndexOf(u"mFlags"), Wire().U32(0xFFFFFFFFu)); }), true,
                   nullptr});
  cases.push_back({"the waiting-reference count",
                   record(3, [&](Wire& w) { w.Member(IndexOf(u"mDanglingReferenceCount"), Wire().I32(5)); }),
                   true, nullptr});
  cases.push_back({"dynamic array", record(3, [&](Wire& w) { w.Member(values, Wire().I32(1).I32(7)); }), true,
                   "Trying to repl 'icate a dynamic array, not supported"});
  cases.push_back({"unknown reference form",
                   record(3, [&](Wire& w) { w.Member(target, Wire().U8(2).U32(7)); }), false, nullptr});
  cases.push_back({"channel beyond any channel",
                   record(3, [&](Wire& w) { w.Member(target, Wire().U8(1).U32(70000)); }), false, nullptr});
  cases.push_back({"container outside the table",
                   record(3, [&](Wire& w) { w.Member(target, Wire().U8(0).U16(2).U16(1)); }), false,
                   nullptr});
  cases.push_back({"container without a stream",
                   record(3, [&](Wire& w) { w.Member(target, Wire().U8(0).U16(0).U16(1)); }), false,
                   "doesn't have a file attached to it or something"});
  cases.push_back({"row outside the table",
                   record(3, [&](Wire& w) { w.Member(target, Wire().U8(0).U16(1).U16(99)); }), false,
                   nullptr});

  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.mName) + " (" + std::to_string(c.mBytes.size()) + " bytes)");
    mLines->mLines.clear();
    mReplica->mHealth = 0;
    mReplica->mLabel = ZUString();
    mReplica->mTarget = nullptr;
    uint32 wrappedHead = 0;
    bool wrappedCorrupt = false;
    EXPECT_FALSE(ReadRecord(c.mBytes, &wrappedHead, &wrappedCorrupt));
    EXPECT_TRUE(wrappedCorrupt);
    EXPECT_LE(wrappedHead, c.mBytes.size());
    if (c.mIsFraming)
    {
      EXPECT_EQ(mReplica->mHealth, 0);
    }
    EXPECT_EQ(mReplica->mTarget, nullptr);
    EXPECT_EQ(mReplica->mLabel.GetStringLength(), 0);
    EXPECT_EQ(mReplica->mMirror, nullptr);
    EXPECT_EQ(mReplica->mValues.GetLength(), 0);
    EXPECT_EQ(mReplica->mReported.GetLength(), 0);
    EXPECT_EQ(mReplica->mDanglingReferenceCount, 0);
    EXPECT_EQ(mManager->mDanglingReferences.GetLength(), 0);
    if (c.mLogged)
    {
      EXPECT_TRUE(mLines->Holds(c.mLogged));
    }
  }

  // The same record whole is read, and a member this class does not have is passed over.
  Wire unknown = good;
  std::memcpy(unknown.mBytes.data(), "\x04\x00\x00\x00", 4);
  unknown.Member(9999, Wire().I32(1).I32(2));
  ASSERT_TRUE(ReadRecord(unknown.mBytes));
  EXPECT_EQ(mReplica->mHealth, 5);
  EXPECT_EQ(std::u16string(mReplica->mLabel.GetCString()), u"abc");
  EXPECT_EQ(mReplica->mDanglingReferenceCount, 1);
}
}  // namespace
