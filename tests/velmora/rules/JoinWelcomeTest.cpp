// What a host sends of the level's entities: the changed members to a joining client, every
// member (but those of the classes each machine keeps itself) after a hand-over, split over
// messages of at most 1024 bytes; the welcome's log line and the level's joined trigger; and the
// periodic, unreliable replication of the capture volumes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/script/StrudelGameOperations.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/Sectors.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/objects/SkirmishEntity.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// One kind-10 message read back: its count, and whether its records fill it exactly.
struct ZTMemberMessage
{
  int32 mCount = 0;
  bool mWellFormed = false;
};

ZTMemberMessage ReadMemberMessage(const ZTBytes& inMessage)
{
  ZTMemberMessage result;
  if (inMessage.size() < 5 || inMessage[0] != PKT_TYPE_OBJECT_MEMBERS)
    return result;
  std::memcpy(&result.mCount, inMessage.data() + 1, 4);
  size_t at = 5;
  for (int32 i = 0; i < result.mCount; ++i)
  {
    // The member reference, then the body's size, which counts itself.
    int32 size = 0;
    if (at + 8 > inMessage.size())
      return result;
    std::memcpy(&size, inMessage.data() + at + 4, 4);
    if (size < 4)
      return result;
    at += 4 + size_t(size);
  }
  result.mWellFormed = at == inMessage.size();
  return result;
}

class JoinWelcomeTest : public ZTShipWorldTest
{
protected:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    SetRole(ENPT_Host);
    mPeer = ConnectPeer();
    mConnection = EngineConnectionTo(mPeer);
    ASSERT_NE(mConnection, nullptr);
    ASSERT_GE(mUniverse->mSectors.GetLength(), 2);
    mLevel = mUniverse->mSectors[1];
    // Only the entities a case makes take part.
    mLevel->mEntities.Reset();
  }

  // A replicated level entity of inClass on inChannel, made from a template of the same class
  // (which inPrepareTemplate may change first), in the level's entity list.
  ZEEntity* LevelEntity(ZOClass* inClass, uint16 inChannel, void (*inPrepareTemplate)(ZEEntity*) = nullptr)
  {
    ZOObject* container = mSpawnSector->GetAbsoluteContainer();
    ZEEntity* entityTemplate =
        static_cast<ZEEntity*>(ZFCreateObject(inClass, ZUID(), container, ZO_NO_TEMPLATE, nullptr, 0));
    if (inPrepareTemplate)
      inPrepareTemplate(entityTemplate);
    entityTemplate->SetFlags(EOF_IsTemplate);
    ZEEntity* entity =
        static_cast<ZEEntity*>(ZFCreateObject(inClass, ZUID(), container, entityTemplate, nullptr, 0));
    // The template names the same channel: only what a case changes differs.
    Replicated(entity, inChannel);
    Replicated(entityTemplate, inChannel);
    mLevel->mEntities.Append(entity);
    EXPECT_NE(OpenPeerChannel(mPeer, inChannel), nullptr);
    return entity;
  }

  // The kind-10 messages the peer got on inChannel after a send to its connection.
  const std::vector<ZTBytes>& SendAndRead(bool inAllMembers, uint16 inChannel)
  {
    mSkirmish->SendMemberVarsToConnection(mConnection, inAllMembers);
    StepFrames(4);
    return Received(mPeer, inChannel);
  }

  ZTSessionPeer* mPeer = nullptr;
  ZUNetConnection* mConnection = nullptr;
  ZOSector* mLevel = nullptr;
};

TEST_F(JoinWelcomeTest, AJoinerGetsOnlyWhatDiffersFromTheTemplateAndALocksStateAlways)
{
  struct Case
  {
    const char* mName;
    ZOClass* (*mClass)();
    void (*mPrepareTemplate)(ZEEntity*);
    void (*mChange)(ZEEntity*);
    int32 mExpectedCount;  // 0: no message
  };
  const Case cases[] = {
      {"members as the template's", [] { return static_cast<ZOClass*>(ZEEntity::sClass); }, nullptr, nullptr, 0},
      {"one member changed", [] { return static_cast<ZOClass*>(ZEEntity::sClass); }, nullptr,
       [](ZEEntity* e) { e->mHealth = 42.0f; }, 1},
      {"locked volume, locked template", [] { return static_cast<ZOClass*>(ZECaptureVolume::sClass); },
       [](ZEEntity* t) { static_cast<ZECaptureVolume*>(t)->mIsLocked = 1; }, nullptr, 1},
      {"open volume, nothing changed", [] { return static_cast<ZOClass*>(ZECaptureVolume::sClass); }, nullptr, nullptr, 1},
      {"volume taken", [] { return static_cast<ZOClass*>(ZECaptureVolume::sClass); }, nullptr,
       [](ZEEntity* e) { static_cast<ZECaptureVolume*>(e)->mFaction = 1; }, 2},
  };
  uint16 channel = 50;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mLevel->mEntities.Reset();
    mLines->mLines.clear();
    ZEEntity* entity = LevelEntity(c.mClass(), ++channel, c.mPrepareTemplate);
    if (c.mChange)
      c.mChange(entity);
    const std::vector<ZTBytes>& messages = SendAndRead(false, channel);
    if (c.mExpectedCount == 0)
    {
      EXPECT_TRUE(messages.empty());
      EXPECT_FALSE(mLines->Holds("MemberVars for"));
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    const ZTMemberMessage read = ReadMemberMessage(messages[0]);
    EXPECT_TRUE(read.mWellFormed);
    EXPECT_EQ(read.mCount, c.mExpectedCount);
    const std::string line = "Sending " + std::to_string(c.mExpectedCount) + " MemberVars for ";
    EXPECT_TRUE(mLines->Holds(line));
  }
}

TEST_F(JoinWelcomeTest, AHandOverSkipsOnlyTheExactClassesEachMachineKeeps)
{
  struct Case
  {
    const char* mName;
    ZOClass* (*mClass)();
    bool mExpectSent;
  };
  const Case cases[] = {
      {"plain destructible entity", [] { return static_cast<ZOClass*>(ZEDestructibleRigidMeshEntity::sClass); },
       false},
      {"turret", [] { return static_cast<ZOClass*>(SkirmishTurret::sClass); }, false},
      {"a destructible entity's subclass", [] { return static_cast<ZOClass*>(SkirmishEntity::sClass); }, true},
      {"capture volume", [] { return static_cast<ZOClass*>(ZECaptureVolume::sClass); }, true},
  };
  uint16 channel = 60;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mLevel->mEntities.Reset();
    LevelEntity(c.mClass(), ++channel);
    const std::vector<ZTBytes>& messages = SendAndRead(true, channel);
    EXPECT_EQ(!messages.empty(), c.mExpectSent);
    for (const ZTBytes& message : messages)
      EXPECT_TRUE(ReadMemberMessage(message).mWellFormed);
  }
}

// Every member of a large entity does not fit in one message: full messages go out and the rest
// follows in the same form, nothing lost.
TEST_F(JoinWelcomeTest, MembersBeyondOneMessageAreSplitOverFullMessages)
{
  ZEEntity* entity = LevelEntity(SkirmishEntity::sClass, 70);
  mLines->mLines.clear();
  const std::vector<ZTBytes>& messages = SendAndRead(true, 70);
  ASSERT_GE(messages.size(), 2u);
  int32 total = 0;
  for (const ZTBytes& message : messages)
  {
    EXPECT_LE(message.size(), 1024u);
    const ZTMemberMessage read = ReadMemberMessage(message);
    EXPECT_TRUE(read.mWellFormed);
    EXPECT_GT(read.mCount, 0);
    total += read.mCount;
  }
  const std::string line = "Sending " + std::to_string(total) + " MemberVars for " +
                           ZTNarrow(entity->GetFullPath().GetCString());
  EXPECT_TRUE(mLines->Holds(line)) << line;
}

// A member larger than a whole message cannot go: it is left out, said in the log, and the
// entity's other members still go.
TEST_F(JoinWelcomeTest, AMemberLargerThanAMessageIsLeftOutAndTheRestStillGoes)
{
  ZEEntity* entity = LevelEntity(ZEEntity::sClass, 75);
  entity->mDescription = ZUString(std::u16string(1500, u'x').c_str());
  entity->mHealth = 42.0f;
  mLines->mLines.clear();
  const std::vector<ZTBytes>& messages = SendAndRead(false, 75);
  ASSERT_EQ(messages.size(), 1u);
  const ZTMemberMessage read = ReadMemberMessage(messages[0]);
  EXPECT_TRUE(read.mWellFormed);
  EXPECT_EQ(read.mCount, 1);
  EXPECT_TRUE(mLines->Holds("does not fit in a message"));
}

TEST_F(JoinWelcomeTest, TheWelcomeIsLoggedAndTellsTheLevelAPlayerJoined)
{
  Replicated(mSkirmish, 10);
  ZOAvatar* joiner = Replicated(MakeAvatar(true), 21);
  ZOSector* last = mUniverse->mSectors[mUniverse->mSectors.GetLength() - 1];
  ZOSTRemotePlayerJoined* joined =
      ZFCreateObjectOfClass<ZOSTRemotePlayerJoined>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  joined->mIsTriggerable = 1;
  last->mStrudelPieces.Append(joined);

  // A report from a connection without avatar is refused before anything is logged or fired.
  joiner->mConnection = nullptr;
  SendFromPeer(mPeer, 0, ZTBytes{PKT_TYPE_SECTOR_WAS_LOADED});
  StepFrames(4);
  EXPECT_FALSE(mLines->Holds("Client has loaded the sector we can send him stuff"));
  EXPECT_EQ(joined->mPrevTriggers, 0);

  joiner->mConnection = mConnection;
  SendFromPeer(mPeer, 0, ZTBytes{PKT_TYPE_SECTOR_WAS_LOADED});
  StepFrames(4);
  EXPECT_TRUE(mLines->Holds("Client has loaded the sector we can send him stuff"));
  EXPECT_EQ(joined->mPrevTriggers, 1);
  last->mStrudelPieces.Remove(joined);
}

TEST_F(JoinWelcomeTest, CaptureVolumesReplicateProgressThenFactionUnreliablyFromTheHostOnly)
{
  ZECaptureVolume* first = static_cast<ZECaptureVolume*>(LevelEntity(ZECaptureVolume::sClass, 81));
  ZECaptureVolume* second = static_cast<ZECaptureVolume*>(LevelEntity(ZECaptureVolume::sClass, 82));
  mSkirmish->mCaptureVolumesInLevel.Reset();
  mSkirmish->mCaptureVolumesInLevel.Append(first);
  mSkirmish->mCaptureVolumesInLevel.Append(second);
  for (const int32 role : {ENPT_Client, ENPT_Host})
  {
    SetRole(role);
    mReplications.Clear();
    mSkirmish->ReplicateCaptureVolumes();
    const std::vector<ZTReplication> expected =
        role == ENPT_Host ? std::vector<ZTReplication>{{first, u"mPercentCaptured", false},
                                                       {first, u"mFaction", false},
                                                       {second, u"mPercentCaptured", false},
                                                       {second, u"mFaction", false}}
                          : std::vector<ZTReplication>{};
    EXPECT_EQ(mReplications.All(), expected) << role;
  }
}
}  // namespace
