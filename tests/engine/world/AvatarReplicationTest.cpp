// The avatar logic's per-frame movement replication on a fake clock (gTotalTime and
// gFrameDeltaTime set by the test). Entities record what would go on the wire instead of
// sending it; the world sits far from the fixture's own entities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/world/AvatarLogic.h"
#include "foundation/core/FrameClock.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
// One message an entity would have sent: its movement (13) or its own kind-15 message.
struct ZTSent
{
  ZEEntity* mEntity;
  ZOAvatar* mTo;
  int32 mKind;

  bool operator==(const ZTSent& inOther) const
  {
    return mEntity == inOther.mEntity && mTo == inOther.mTo && mKind == inOther.mKind;
  }
};
std::vector<ZTSent> sSent;

// Message boxes and fatal errors, in the order they came.
std::vector<std::u16string> sStops;
int RecordReplicationBox(const ZChar* inText, const ZChar*, uint32)
{
  sStops.push_back(u"box: " + std::u16string(inText ? inText : u""));
  return int(EMBA_OK);
}
void RecordReplicationFatal(const ZChar* inText)
{
  sStops.push_back(u"fatal: " + std::u16string(inText ? inText : u""));
}
}  // namespace

#define ZTREPLICAENTITY_MEMBERS(X)

class ZTReplicaEntity : public ZEEntity
{
public:
  void SendPeriodicReplicationData(ZOAvatar* inAvatar) override
  {
    sSent.push_back({this, inAvatar, PKT_TYPE_ENTITY_MOVEMENT});
  }
  void SendEntityMessage15(ZOAvatar* inAvatar) override
  {
    sSent.push_back({this, inAvatar, PKT_TYPE_ENTITY_MESSAGE_15});
  }
  ZREFL_REFLECTED_CLASS(ZTReplicaEntity)
};
ZREFL_DEFINE_CLASS(ZTReplicaEntity, ZTREPLICAENTITY_MEMBERS)

#define ZTFASTENTITY_MEMBERS(X)

class ZTFastEntity : public ZTReplicaEntity
{
public:
  ZREFL_REFLECTED_CLASS(ZTFastEntity)
};
ZREFL_DEFINE_CLASS(ZTFastEntity, ZTFASTENTITY_MEMBERS)

#define ZTSLOWENTITY_MEMBERS(X)

class ZTSlowEntity : public ZTReplicaEntity
{
public:
  ZREFL_REFLECTED_CLASS(ZTSlowEntity)
};
ZREFL_DEFINE_CLASS(ZTSlowEntity, ZTSLOWENTITY_MEMBERS)

// A player who does not care about anything beyond x = sRelevantUpTo.
#define ZTREPLICAAVATAR_MEMBERS(X)

class ZTReplicaAvatar : public ZOAvatar
{
public:
  bool IsLocationRelevant(const ZCVector3& inLocation) override { return inLocation.mX <= sRelevantUpTo; }
  static float sRelevantUpTo;
  ZREFL_REFLECTED_CLASS(ZTReplicaAvatar)
};
ZREFL_DEFINE_CLASS(ZTReplicaAvatar, ZTREPLICAAVATAR_MEMBERS)
float ZTReplicaAvatar::sRelevantUpTo = 1.0e9f;

namespace
{
void RegisterReplicaClasses()
{
  static ZOClass* sBound = nullptr;
  if (sBound == ZOObject::sClass)
    return;
  sBound = ZOObject::sClass;
  ZFRegisterCodeClass<ZTReplicaEntity>(u"ZTReplicaEntity", ZEEntity::sClass);
  ZFRegisterCodeClass<ZTFastEntity>(u"ZTFastEntity", ZTReplicaEntity::sClass);
  ZFRegisterCodeClass<ZTSlowEntity>(u"ZTSlowEntity", ZTReplicaEntity::sClass);
  ZFRegisterCodeClass<ZTReplicaAvatar>(u"ZTReplicaAvatar", ZOAvatar::sClass);
}

// A remote human player whose ship sits at x = 1000 with an awareness radius of 50; the
// relevance pass is due every second, the forced pass never unless a test says so.
class AvatarReplicationTest : public ZTGameWorldTest
{
protected:
  static constexpr float kHome = 1000.0f;

  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterReplicaClasses();
    sSent.clear();
    sStops.clear();
    ZFSetMessageBoxResponder(RecordReplicationBox);
    ZFSetFatalErrorHook(RecordReplicationFatal);
    ZTReplicaAvatar::sRelevantUpTo = 1.0e9f;
    mSavedTotalTime = gTotalTime;
    mSavedFrameTime = gFrameDeltaTime;
    gTotalTime = 100.0f;
    gFrameDeltaTime = 0.25f;

    mConnection = new ZUNetConnection(NetAddress(), &mManager);
    mAvatar = ZFCreateObjectOfClass<ZTReplicaAvatar>(ZUID(), nullptr);
    mAvatar->mIsHumanControlled = 1;
    mAvatar->mHasLoadedSector = 1;
    mAvatar->mReplicationAwarenessRadius = 50.0f;
    mAvatar->mConnection = mConnection;
    mUniverse->mAvatars.Append(mAvatar);
    mShip = Spawn(ZTReplicaEntity::sClass, kHome, mAvatar);
    mAvatar->mMainEntity = mShip;
    mLogic = ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(), nullptr);
    mLogic->mAvatar = mAvatar;
    mAvatar->mAvatarLogic = mLogic;
    mLogic->mTimeBetweenReplications = 1.0f;
    mLogic->mTimeBetweenForcedReplications = 1000.0f;
    mOther = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  }

  void TearDown() override
  {
    if (mAvatar)
      mAvatar->mConnection = nullptr;
    delete mConnection;
    mConnection = nullptr;
    mEngine->mNextGame = nullptr;
    ZFSetMessageBoxResponder(nullptr);
    ZFSetFatalErrorHook(nullptr);
    gTotalTime = mSavedTotalTime;
    gFrameDeltaTime = mSavedFrameTime;
    ZTGameWorldTest::TearDown();
  }

  // An entity of inClass at x with one movement-colliding main donk; it replicates and belongs
  // to inOwner (another player by default).
  ZEEntity* Spawn(ZOClass* inClass, float inX, ZOAvatar* inOwner = nullptr)
  {
    ZEEntity* entity =
        mUniverse->SpawnEntity(inClass, ZCVector3(inX, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZOVisibleDonk* donk = MakeDonk(entity);
    donk->mIsMovementColliding = 1;
    donk->UpdateSkipFlags();
    entity->mMainDonk = donk;
    entity->mShouldSendPeriodicReplicationData = 1;
    entity->mAvatar = inOwner ? inOwner : mOther;
    return entity;
  }

  void AddEntry(ZOClass* inClass, float inInterval, float inLastTime = 0.0f)
  {
    ZCPerClassReplication entry;
    entry.mClass = inClass;
    entry.mTimeBetweenReplications = inInterval;
    entry.mTimeOfLastReplication = inLastTime;
    mLogic->mPerClassReplicationData.Append(entry);
  }

  // One frame of the fake clock.
  void Frame(float inStep = 0.25f)
  {
    gFrameDeltaTime = inStep;
    gTotalTime += inStep;
    mLogic->UpdateReplication();
  }

  // The messages sent since the last call, then forgotten.
  std::vector<ZTSent> TakeSent()
  {
    std::vector<ZTSent> sent;
    sent.swap(sSent);
    return sent;
  }

  // The movement messages of inEntity among inSent.
  static int32 MovementsOf(const std::vector<ZTSent>& inSent, const ZEEntity* inEntity)
  {
    int32 count = 0;
    for (const ZTSent& sent : inSent)
      count += sent.mEntity == inEntity && sent.mKind == PKT_TYPE_ENTITY_MOVEMENT ? 1 : 0;
    return count;
  }

  ZUNetManager mManager;
  ZUNetConnection* mConnection = nullptr;
  ZTReplicaAvatar* mAvatar = nullptr;
  ZOAvatar* mOther = nullptr;
  ZEEntity* mShip = nullptr;
  ZOAvatarLogic* mLogic = nullptr;
  float mSavedTotalTime = 0.0f;
  float mSavedFrameTime = 0.0f;
};

// Quarter-second frames. The relevance pass (every second, the every-pass class sent) and, with
// the pass run every frame, a class due every second: the frames (1-based) they sent in. A host
// sending 40000 bytes a second doubles both intervals, except in a system-link game.
TEST_F(AvatarReplicationTest, SendingLoadStretchesEveryIntervalOutsideSystemLink)
{
  struct Case
  {
    const char* name;
    bool systemLink;
    uint32 bytesPerSecond;
    std::vector<int32> passFrames;
    std::vector<int32> classFrames;
  };
  const Case cases[] = {
      {"online, quiet", false, 0, {5, 10, 15, 20}, {1, 5, 9, 13, 17}},
      {"online at 20000 B/s", false, 20000, {5, 10, 15, 20}, {1, 5, 9, 13, 17}},
      {"online at 30000 B/s (a class due exactly now goes)", false, 30000, {7, 14}, {1, 7, 13, 19}},
      {"online at 40000 B/s", false, 40000, {9, 18}, {1, 9, 17}},
      {"system link at 40000 B/s", true, 40000, {5, 10, 15, 20}, {1, 5, 9, 13, 17}},
  };
  ZEEntity* fast = Spawn(ZTFastEntity::sClass, kHome + 10.0f);
  ZEEntity* slow = Spawn(ZTSlowEntity::sClass, kHome - 10.0f);
  ZOGameConfiguration* config = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  mEngine->mNextGame = config;
  // The frames of 20 in which inEntity's movement was sent.
  auto sentFrames = [&](ZEEntity* inEntity)
  {
    mLogic->mTimeSinceLastReplication = 0.0f;
    mLogic->mTimeSinceLastForcedReplication = 0.0f;
    for (ZCPerClassReplication& entry : mLogic->mPerClassReplicationData)
      entry.mTimeOfLastReplication = 0.0f;
    gTotalTime = 100.0f;
    TakeSent();
    std::vector<int32> frames;
    for (int32 frame = 1; frame <= 20; ++frame)
    {
      Frame();
      if (MovementsOf(TakeSent(), inEntity))
        frames.push_back(frame);
    }
    return frames;
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    config->mIsSystemLink = c.systemLink ? 1 : 0;
    mManager.mAverageBytesSent = c.bytesPerSecond;
    mLogic->mPerClassReplicationData.Clear();
    AddEntry(ZTFastEntity::sClass, 0.0f);
    AddEntry(ZTSlowEntity::sClass, 1.0f);
    mLogic->mTimeBetweenReplications = 1.0f;
    EXPECT_EQ(sentFrames(fast), c.passFrames);
    mLogic->mTimeBetweenReplications = 0.0f;
    EXPECT_EQ(sentFrames(slow), c.classFrames);
  }
}

// Who gets sent, by the relevance pass and by the forced pass.
TEST_F(AvatarReplicationTest, EachPassSendsOnlyOtherReplicatingEntities)
{
  AddEntry(ZTFastEntity::sClass, 0.0f);
  ZEEntity* near = Spawn(ZTFastEntity::sClass, kHome + 20.0f);
  ZEEntity* far = Spawn(ZTFastEntity::sClass, kHome + 200.0f);
  ZEEntity* quiet = Spawn(ZTFastEntity::sClass, kHome + 5.0f);
  quiet->mShouldSendPeriodicReplicationData = 0;
  ZEEntity* mine = Spawn(ZTFastEntity::sClass, kHome - 5.0f, mAvatar);
  ZEEntity* uncared = Spawn(ZTFastEntity::sClass, kHome + 30.0f);
  ZTReplicaAvatar::sRelevantUpTo = kHome + 25.0f;
  ZEEntity* ghost = Spawn(ZTFastEntity::sClass, kHome + 1.0f);
  DonkOf(ghost)->mIsMovementColliding = 0;
  DonkOf(ghost)->UpdateSkipFlags();
  ZEEntity* unlisted = Spawn(ZTSlowEntity::sClass, kHome + 2.0f);

  mLogic->mTimeSinceLastReplication = 1.0f;
  Frame();
  EXPECT_EQ(TakeSent(), (std::vector<ZTSent>{{near, mAvatar, PKT_TYPE_ENTITY_MOVEMENT},
                                             {mShip, mAvatar, PKT_TYPE_ENTITY_MESSAGE_15}}));

  // The forced pass: every other replicating entity wherever it is, then the kind-15 message.
  mLogic->mTimeBetweenForcedReplications = 1.0f;
  mLogic->mTimeSinceLastForcedReplication = 10.0f;
  mLogic->mTimeSinceLastReplication = 0.0f;
  Frame();
  const std::vector<ZTSent> forced = TakeSent();
  for (ZEEntity* entity : {near, far, uncared, ghost, unlisted})
    EXPECT_EQ(MovementsOf(forced, entity), 1);
  for (ZEEntity* entity : {quiet, mine, mShip})
    EXPECT_EQ(MovementsOf(forced, entity), 0);
  for (const ZTSent& sent : forced)
    EXPECT_EQ(sent.mTo, mAvatar);
  ASSERT_FALSE(forced.empty());
  EXPECT_EQ(forced.back(), (ZTSent{mShip, mAvatar, PKT_TYPE_ENTITY_MESSAGE_15}));
}

// Both passes due in one frame: the relevance pass runs and the forced one waits a frame.
TEST_F(AvatarReplicationTest, RelevancePassWinsOverTheForcedPass)
{
  AddEntry(ZTReplicaEntity::sClass, 0.0f);
  ZEEntity* near = Spawn(ZTReplicaEntity::sClass, kHome + 20.0f);
  ZEEntity* far = Spawn(ZTReplicaEntity::sClass, kHome + 200.0f);
  mLogic->mTimeBetweenForcedReplications = 1.0f;

  Frame(1.5f);
  std::vector<ZTSent> sent = TakeSent();
  EXPECT_EQ(MovementsOf(sent, near), 1);
  EXPECT_EQ(MovementsOf(sent, far), 0);
  EXPECT_EQ(mLogic->mTimeSinceLastReplication, 0.0f);
  EXPECT_EQ(mLogic->mTimeSinceLastForcedReplication, 1.5f);

  Frame(0.25f);
  sent = TakeSent();
  EXPECT_EQ(MovementsOf(sent, near), 1);
  EXPECT_EQ(MovementsOf(sent, far), 1);
  EXPECT_EQ(mLogic->mTimeSinceLastReplication, 0.0f);
  EXPECT_EQ(mLogic->mTimeSinceLastForcedReplication, 0.0f);
}

// An entity uses the first entry its class matches, even when a later one would be due; only
// the entries that sent get their time stamped.
TEST_F(AvatarReplicationTest, FirstMatchingClassEntryDecides)
{
  ZEEntity* fast = Spawn(ZTFastEntity::sClass, kHome + 10.0f);
  struct Case
  {
    const char* name;
    bool baseFirst;
    bool sent;
  };
  for (const Case& c : {Case{"base class entry first, not due", true, false},
                        Case{"own class entry first, due", false, true}})
  {
    SCOPED_TRACE(c.name);
    mLogic->mPerClassReplicationData.Clear();
    const float now = gTotalTime;
    if (c.baseFirst)
    {
      AddEntry(ZTReplicaEntity::sClass, 1000.0f, now);
      AddEntry(ZTFastEntity::sClass, 0.0f, 50.0f);
    }
    else
    {
      AddEntry(ZTFastEntity::sClass, 0.0f, 50.0f);
      AddEntry(ZTReplicaEntity::sClass, 1000.0f, now);
    }
    mLogic->mTimeSinceLastReplication = 1.0f;
    Frame();
    EXPECT_EQ(MovementsOf(TakeSent(), fast), c.sent ? 1 : 0);
    const ZCPerClassReplication& fastEntry = mLogic->mPerClassReplicationData[c.baseFirst ? 1 : 0];
    const ZCPerClassReplication& baseEntry = mLogic->mPerClassReplicationData[c.baseFirst ? 0 : 1];
    EXPECT_EQ(fastEntry.mTimeOfLastReplication, c.sent ? gTotalTime : 50.0f);
    EXPECT_EQ(baseEntry.mTimeOfLastReplication, now);
    EXPECT_EQ(fastEntry.mReplicatedThisTick, 0);
  }
}

// The relevance pass sends its kind-15 message only after it sent some movement; the forced
// pass always does. Without a ship the centre is the last known location and no kind 15 goes.
TEST_F(AvatarReplicationTest, Kind15FollowsSentMovement)
{
  AddEntry(ZTSlowEntity::sClass, 0.0f);
  ZEEntity* slow = Spawn(ZTSlowEntity::sClass, kHome + 10.0f);
  Spawn(ZTFastEntity::sClass, kHome + 20.0f);  // class without entry

  slow->mShouldSendPeriodicReplicationData = 0;
  mLogic->mTimeSinceLastReplication = 1.0f;
  Frame();
  EXPECT_TRUE(TakeSent().empty());

  slow->mShouldSendPeriodicReplicationData = 1;
  mLogic->mTimeSinceLastReplication = 1.0f;
  Frame();
  EXPECT_EQ(TakeSent(), (std::vector<ZTSent>{{slow, mAvatar, PKT_TYPE_ENTITY_MOVEMENT},
                                             {mShip, mAvatar, PKT_TYPE_ENTITY_MESSAGE_15}}));

  mAvatar->mMainEntity = nullptr;
  mAvatar->mLastKnownLocation = ZCVector3(kHome, 0.0f, 0.0f);
  mLogic->mTimeSinceLastReplication = 1.0f;
  Frame();
  // The ship is another entity now: it belongs to the player still, so it is not sent.
  EXPECT_EQ(TakeSent(), (std::vector<ZTSent>{{slow, mAvatar, PKT_TYPE_ENTITY_MOVEMENT}}));
  mAvatar->mLastKnownLocation = ZCVector3(-kHome, 0.0f, 0.0f);
  mLogic->mTimeSinceLastReplication = 1.0f;
  Frame();
  EXPECT_TRUE(TakeSent().empty());
}

// Only a remote human player who has loaded the sector is replicated to; the timers stand still
// for the others.
TEST_F(AvatarReplicationTest, OnlyLoadedRemoteHumansAreServed)
{
  AddEntry(ZTReplicaEntity::sClass, 0.0f);
  Spawn(ZTReplicaEntity::sClass, kHome + 10.0f);
  struct Case
  {
    const char* name;
    bool loaded;
    bool localBrain;
    bool human;
    bool served;
  };
  for (const Case& c :
       {Case{"sector not loaded", false, false, true, false}, Case{"local player", true, true, true, false},
        Case{"bot", true, false, false, false}, Case{"remote human", true, false, true, true}})
  {
    SCOPED_TRACE(c.name);
    mAvatar->mHasLoadedSector = c.loaded ? 1 : 0;
    mAvatar->mIsHumanControlled = c.human ? 1 : 0;
    mAvatar->mBrain = nullptr;
    if (c.localBrain)
    {
      ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
      brain->mAvatar = mAvatar;
      mAvatar->mBrain = brain;
    }
    mLogic->mTimeSinceLastReplication = 1.0f;
    Frame();
    EXPECT_EQ(TakeSent().empty(), !c.served);
    EXPECT_EQ(mLogic->mTimeSinceLastReplication, c.served ? 0.0f : 1.0f);
  }
  mAvatar->mBrain = nullptr;
}

// Broken designer data stops the game: a second collidable donk on an entity, or an entity the
// octree lists twice. Each shows a box, then the same text through the fatal routine.
TEST_F(AvatarReplicationTest, BrokenCollisionDataStopsThePass)
{
  AddEntry(ZTReplicaEntity::sClass, 0.0f);
  ZEEntity* twoDonks = Spawn(ZTReplicaEntity::sClass, kHome + 10.0f);
  ZOVisibleDonk* extra = MakeDonk(twoDonks);
  extra->mIsMovementColliding = 1;
  extra->UpdateSkipFlags();
  const std::u16string extraPath(ZOObject::GetFullPath(extra).GetCString());

  mLogic->mTimeSinceLastReplication = 1.0f;
  Frame();
  const std::u16string notMain =
      u"Found a collidable donk that wasn't the main donk of an entity, in " + extraPath;
  EXPECT_EQ(sStops, (std::vector<std::u16string>{u"box: " + notMain, u"fatal: " + notMain}));
  extra->mIsMovementColliding = 0;
  extra->UpdateSkipFlags();

  sStops.clear();
  TakeSent();
  // A second entry for the entity's donk, at the head of the root's list.
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  ZCOctreeDonkListNode duplicateEntry = {DonkOf(twoDonks), root->mDonks};
  root->mDonks = &duplicateEntry;
  mLogic->mTimeSinceLastReplication = 1.0f;
  Frame();
  ASSERT_EQ(root->mDonks, &duplicateEntry);
  root->mDonks = duplicateEntry.mNext;
  const std::u16string duplicate = u"Trying to replicate a duplicate entity: " +
                                   std::u16string(ZOObject::GetFullPath(twoDonks).GetCString()) +
                                   u". this means an entity has multiple collidable donks";
  EXPECT_EQ(sStops, (std::vector<std::u16string>{u"box: " + duplicate, u"fatal: " + duplicate}));
  // Past the stop (under a debugger) the entity is not sent twice.
  EXPECT_EQ(MovementsOf(TakeSent(), twoDonks), 1);
}

TEST_F(AvatarReplicationTest, ReplicateEntityIfRelevant)
{
  ZEEntity* near = Spawn(ZTReplicaEntity::sClass, kHome + 10.0f);
  ZEEntity* quiet = Spawn(ZTReplicaEntity::sClass, kHome + 10.0f);
  quiet->mShouldSendPeriodicReplicationData = 0;
  ZEEntity* uncared = Spawn(ZTReplicaEntity::sClass, kHome + 30.0f);
  ZTReplicaAvatar::sRelevantUpTo = kHome + 25.0f;
  for (ZEEntity* entity : {near, quiet, uncared, mShip})
    mLogic->ReplicateEntityIfRelevant(entity);
  mLogic->ReplicateEntityIfRelevant(nullptr);
  EXPECT_EQ(TakeSent(), (std::vector<ZTSent>{{near, mAvatar, PKT_TYPE_ENTITY_MOVEMENT}}));
}
}  // namespace
