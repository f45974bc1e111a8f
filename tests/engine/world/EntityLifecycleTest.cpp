// The lifecycle of entities: loading repairs, spawning, the tick's time to live, destruction
// with its replicated stages, contacts kept on both sides, attachments, and the donks entering
// and leaving the world.
#include <gtest/gtest.h>

#include "engine/core/Zarnith.h"
#include "engine/mesh/Decals.h"
#include "engine/mesh/Donks.h"
#include "engine/net/MemberReplicationPending.h"
#include "engine/net/PacketStream.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/IntersectionTests.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
// How often inDonk is listed in the tree below inNode (null: count every donk).
int32 CountListed(const ZUDynOctreeNode* inNode, const ZOVisibleDonk* inDonk = nullptr)
{
  // Adds up the matches in this node's linked list, then recurses into the children. The result
  // counts list entries, not distinct donks, so a donk listed in two nodes counts twice; that is
  // how the tests notice a double insertion. inNode must not be null.
  int32 count = 0;
  for (const ZCOctreeDonkListNode* entry = inNode->mDonks; entry; entry = entry->mNext)
    count += (!inDonk || entry->mDonk == inDonk) ? 1 : 0;
  // The recursion dereferences each child without a check, so it may only run on a node that has
  // its children.
  if (inNode->HasChildren())
    for (const ZUDynOctreeNode* child : inNode->mChildren)
      count += CountListed(child, inDonk);
  return count;
}

// Entities of the test are made beside the fixture's world, far from its entities (y = 100).
class EntityLifecycleTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // These globals outlive a single test, and several tests change them. They are set here and
    // again in TearDown, so neither an earlier test nor this one can leak an editor flag, a frame
    // time or a queued replication into the next.
    gIsEditor = 0;
    gFrameDeltaTime = 0.0f;
    ZFClearPendingMemberReplications();
  }
  void TearDown() override
  {
    // Runs before the base class tears its world down, so no donk of the test is still listed by
    // then. The array also holds donks that have already left the world, so removing one twice has
    // to be harmless.
    for (ZOVisibleDonk* donk : mDonks)
      donk->RemoveFromWorld();
    gIsEditor = 0;
    gFrameDeltaTime = 0.0f;
    ZFClearPendingMemberReplications();
    ZTWorldTest::TearDown();
  }

  // An entity made from its class's template, at inLocation.
  ZEEntity* NewEntity(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    // Only y is shifted, which is why the tests below check x coordinates: those stay exactly what
    // the caller passed in.
    const ZCVector3 location(inLocation.mX, inLocation.mY + 100.0f, inLocation.mZ);
    ZEEntity* entity =
        static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    entity->mLocation = location;
    // mObjectToWorld is derived from the location, so it must be refreshed after mLocation is
    // written directly; otherwise donks would be placed with the old transform.
    entity->UpdateTransforms();
    return entity;
  }

  // A donk with a cube of half size inHalfSize around its origin.
  template <class DonkClass = ZOVisibleDonk>
  DonkClass* NewDonk(float inHalfSize = 1.0f)
  {
    DonkClass* donk =
        static_cast<DonkClass*>(ZFCreateObject(DonkClass::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), inHalfSize);
    // Registering the donk here is what lets TearDown take it out of the world. A donk that a test
    // frees itself must therefore not be made with this function.
    mDonks.Append(donk);
    return donk;
  }

  // An entity at inLocation whose main donk is a cube of half size 1, in the world.
  ZEEntity* NewBody(const ZCVector3& inLocation)
  {
    ZEEntity* entity = NewEntity(inLocation);
    ZOVisibleDonk* donk = NewDonk();
    // A body collides with movement (collision queries skip donks that do not).
    donk->mIsMovementColliding = 1;
    // The donk has to be in mVisibleDonks before AddDonksToWorld, which works from that list and
    // also sets the donk's owner. Touch depends on that owner.
    entity->mVisibleDonks.Append(donk);
    entity->mMainDonk = donk;
    entity->AddDonksToWorld();
    return entity;
  }

  // The fixture's engine object takes a network role.
  void SetNetRole(int32 inNetPlayType) { mEngine->mNetPlayType = inNetPlayType; }

  static void Touch(ZEEntity* inA, ZEEntity* inB)
  {
    // Only the hit donk is filled in and the rest stays zero. BeginCollision has to reach the
    // other entity through that donk's owner, so inB needs a main donk that was already added to
    // the world, as NewBody does.
    ZCHitRecord hit = {};
    hit.mHitDonk = inB->mMainDonk;
    inA->BeginCollision(&hit);
  }

  ZUArray<ZOVisibleDonk*> mDonks;
};

TEST_F(EntityLifecycleTest, TemplateGivesUnitScaleAndNoPoolIndex)
{
  ZEEntity* entity = NewEntity();
  EXPECT_EQ(entity->mScale.mX, 1.0f);
  EXPECT_EQ(entity->mScale.mY, 1.0f);
  EXPECT_EQ(entity->mScale.mZ, 1.0f);
  EXPECT_EQ(entity->mIndexInPool, -1);
  // The transform of a fresh entity can be inverted.
  EXPECT_NE(entity->mObjectToWorld.GetDeterminant(), 0.0f);
}

TEST_F(EntityLifecycleTest, PostLoadRepairsWhatWasSaved)
{
  struct Case
  {
    ZCVector3 saved, loaded;
  };
  // Each axis is repaired on its own: (0, 2, 3) changes only in x. The third row shows that the
  // repair is no lower clamp, since 0.000001 is smaller than the replacement 0.00001 and still
  // stays.
  const Case cases[] = {
      {ZCVector3(0.0f, 2.0f, 3.0f), ZCVector3(0.00001f, 2.0f, 3.0f)},
      {ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.00001f, 0.00001f, 0.00001f)},
      // Only exact zeros are repaired; tiny and negative scales are kept.
      {ZCVector3(-1.0f, 0.000001f, 4.0f), ZCVector3(-1.0f, 0.000001f, 4.0f)},
  };
  for (const Case& c : cases)
  {
    ZEEntity* entity = NewEntity();
    entity->mScale = c.saved;
    entity->PostLoad();
    EXPECT_EQ(entity->mScale.mX, c.loaded.mX);
    EXPECT_EQ(entity->mScale.mY, c.loaded.mY);
    EXPECT_EQ(entity->mScale.mZ, c.loaded.mZ);
  }

  ZEEntity* entity = NewEntity();
  ZEEntity* child = NewEntity();
  ZEEntity* stale = NewEntity();
  ZOVisibleDonk* first = NewDonk();
  ZOVisibleDonk* last = NewDonk();
  ZODecalDonk* decal = NewDonk<ZODecalDonk>();
  // The owner is set by hand so that the check at the end can see PostLoad clear it. Dropping the
  // decal from the list alone would leave it pointing at an entity that no longer lists it.
  decal->mOwner = entity;
  entity->mIndexInPool = 7;
  entity->mCollidingEntities.Append(stale);
  // Nulls stand on both sides of the child, so the cleanup has to cope with removals at the start
  // and at the end of the array.
  entity->mAttachmentChildren.Append(nullptr);
  entity->mAttachmentChildren.Append(child);
  entity->mAttachmentChildren.Append(nullptr);
  entity->mVisibleDonks.Append(first);
  entity->mVisibleDonks.Append(decal);
  entity->mVisibleDonks.Append(nullptr);
  entity->mVisibleDonks.Append(last);
  entity->PostLoad();

  EXPECT_EQ(entity->mIndexInPool, -1);
  EXPECT_EQ(entity->mCollidingEntities.GetLength(), 0);
  // The capacity is checked as well as the length: the storage of the saved contacts is released,
  // not just emptied.
  EXPECT_EQ(entity->mCollidingEntities.GetCapacity(), 0);
  ASSERT_EQ(entity->mAttachmentChildren.GetLength(), 1);
  EXPECT_EQ(entity->mAttachmentChildren[0], child);
  // From first, decal, null, last, the decal and the null go, and the two remaining donks keep
  // their order.
  ASSERT_EQ(entity->mVisibleDonks.GetLength(), 2);
  EXPECT_EQ(entity->mVisibleDonks[0], first);
  EXPECT_EQ(entity->mVisibleDonks[1], last);
  EXPECT_EQ(decal->mOwner, nullptr);
}

TEST_F(EntityLifecycleTest, EditorOnlyDonkIsDroppedOutsideTheEditor)
{
  for (int32 editor : {0, 1})
  {
    SCOPED_TRACE(editor);
    gIsEditor = editor;
    ZEEntity* entity = NewEntity();
    ZOVisibleDonk* kept = NewDonk();
    ZOVisibleDonk* editorOnly = NewDonk();
    editorOnly->mShouldOnlyLoadInEditor = 1;
    entity->mVisibleDonks.Append(kept);
    entity->mVisibleDonks.Append(editorOnly);
    // Making the editor-only donk the main donk gives the entity a second reference to it, besides
    // the list entry, that must be cleared when the donk is dropped.
    entity->mMainDonk = editorOnly;
    entity->AddDonksToWorld();

    EXPECT_TRUE(entity->IsAnyFlags(EOF_EntityDonksInWorld));
    EXPECT_TRUE(kept->IsInWorld());
    EXPECT_EQ(kept->mOwner, entity);
    EXPECT_EQ(editorOnly->IsInWorld(), editor != 0);
    EXPECT_EQ(editorOnly->IsGarbage(), editor == 0);
    EXPECT_EQ(entity->mVisibleDonks.Contains(editorOnly), editor != 0);
    EXPECT_EQ(editorOnly->mOwner, editor ? entity : nullptr);
    // The entity keeps no reference to a donk that is now garbage.
    EXPECT_EQ(entity->mMainDonk, editor ? editorOnly : nullptr);
    // Takes the donks of this round out of the octree before the next round starts with the other
    // editor setting.
    entity->RemoveDonksFromWorld();
  }
}

TEST_F(EntityLifecycleTest, DonksEnterTheWorldOnceAndLeaveIt)
{
  const ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  // The fixture's own donks are in the same octree, so the counts are compared with this starting
  // value rather than with zero.
  const int32 before = CountListed(root);
  ZEEntity* entity = NewEntity(ZCVector3(5.0f, 0.0f, 0.0f));
  ZOVisibleDonk* donk = NewDonk();
  entity->mVisibleDonks.Append(donk);

  entity->AddDonksToWorld();
  // The repeated call must change nothing. A second insertion would show up as before + 2 in the
  // next check.
  entity->AddDonksToWorld();
  EXPECT_EQ(CountListed(root), before + 1);
  EXPECT_EQ(CountListed(root, donk), 1);
  // The donk is placed by its owner: its world box (padded by 1) sits around the entity.
  EXPECT_EQ(donk->mWorldSpaceBoundingBox.mMin.mX, 3.0f);
  // Half size 1 plus padding 1 reaches 2 to each side of x = 5, which gives 3 and 7.
  EXPECT_EQ(donk->mWorldSpaceBoundingBox.mMax.mX, 7.0f);

  entity->RemoveDonksFromWorld();
  EXPECT_FALSE(entity->IsAnyFlags(EOF_EntityDonksInWorld));
  EXPECT_EQ(CountListed(root), before);
  // A donk that is not in the world is left alone (a destroyed entity's sector removes again).
  entity->RemoveDonksFromWorld();
  EXPECT_EQ(CountListed(root), before);
  EXPECT_FALSE(donk->IsInWorld());
}

TEST_F(EntityLifecycleTest, DestroyedEntityOutsideTheSpawnSectorReportsItsChannel)
{
  struct Case
  {
    int32 sector;  // 0 spawn sector, 1 transient sector, 2 none
    int32 channel;
    bool reported;
  };
  const Case cases[] = {
      {0, 7, false},
      {1, 7, true},
      {2, 9, true},
      // Without a channel there is nothing a client could match.
      {1, -1, false},
  };
  // Indexed by Case::sector, so the order here must match the numbering given there.
  ZOSector* sectors[] = {mSpawnSector, mUniverse->mTransientSector, nullptr};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.sector << " " << c.channel);
    // The universe is shared by all rows, so a channel reported by an earlier row would otherwise
    // be counted again.
    mUniverse->mDestroyedEntityChannels.Clear();
    ZEEntity* entity = NewEntity();
    entity->mSector = sectors[c.sector];
    entity->mNetChannelIndex = c.channel;
    entity->Destroy();
    // The second call checks that a channel is reported once: a repeated report would make the
    // length 2.
    entity->Destroy();
    ASSERT_EQ(mUniverse->mDestroyedEntityChannels.GetLength(), c.reported ? 1 : 0);
    if (c.reported)
    {
      EXPECT_EQ(mUniverse->mDestroyedEntityChannels[0], c.channel);
    }
  }
}

TEST_F(EntityLifecycleTest, DestructionEndsContactsLastFirstThenFiresItsTriggers)
{
  ZEEntity* a = NewBody(ZCVector3(0.0f, 0.0f, 0.0f));
  ZEEntity* b = NewBody(ZCVector3(1.5f, 0.0f, 0.0f));
  ZEEntity* c = NewBody(ZCVector3(-1.5f, 0.0f, 0.0f));
  ZTTriggerRecorder fired;
  fired.Clear();
  for (ZEEntity* entity : {a, b, c})
  {
    entity->mStrudelTriggers.Append(fired.Watch(ZOSTCollision::sClass));
    entity->mStrudelTriggers.Append(fired.Watch(ZOSTDestroyed::sClass));
  }
  // Each touch fires first on the entity whose BeginCollision runs and then on the other one.
  // Afterwards a lists b, then c, and this order decides the firing order on destruction below.
  Touch(a, b);
  Touch(a, c);
  struct Call
  {
    ZEEntity* owner;
    ZEEntity* triggerer;
    int32 argument;
  };
  // Contacts begin on both sides with 0.
  const Call begun[] = {{a, b, 0}, {b, a, 0}, {a, c, 0}, {c, a, 0}};
  std::vector<ZTFiredTriggers> firings = fired.All();
  // Has to be an ASSERT, because the loop below indexes the first four elements.
  ASSERT_EQ(firings.size(), 4u);
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_EQ(firings[i].mTriggerClass, u"ZOSTCollision") << i;
    EXPECT_EQ(firings[i].mEnvironment, &mUniverse->mDefaultStrudelEnvironment);
    EXPECT_EQ(firings[i].mOwner, begun[i].owner) << i;
    EXPECT_EQ(firings[i].mTriggerer, begun[i].triggerer) << i;
    EXPECT_EQ(firings[i].mFirstArgument, begun[i].argument) << i;
  }

  fired.Clear();
  a->Destroy();
  // The destroyed entity's own contacts fire nothing; the survivors' do, the last contact
  // first; then its destruction triggers.
  const Call ended[] = {{c, a, 1}, {b, a, 1}, {a, a, 0}};
  // The contacts of a are b, c. Taken from the end, c fires before b, both with a as triggerer and
  // 1 for an ended contact. Then a fires its own destruction with itself as triggerer and 0.
  firings = fired.All();
  ASSERT_EQ(firings.size(), 3u);
  for (int32 i = 0; i < 3; ++i)
  {
    EXPECT_EQ(firings[i].mTriggerClass, i < 2 ? u"ZOSTCollision" : u"ZOSTDestroyed") << i;
    EXPECT_EQ(firings[i].mOwner, ended[i].owner) << i;
    EXPECT_EQ(firings[i].mTriggerer, ended[i].triggerer) << i;
    EXPECT_EQ(firings[i].mFirstArgument, ended[i].argument) << i;
  }

  // A client leaves the destruction triggers to the host.
  SetNetRole(ENPT_Client);
  fired.Clear();
  // The only contact of b ended when a was destroyed, so no collision trigger can fire here. An
  // empty record therefore shows that the destruction trigger itself was held back.
  b->Destroy();
  EXPECT_TRUE(fired.All().empty());
}

TEST_F(EntityLifecycleTest, OctreeIsEmptyOnlyWithoutDonksAnywhere)
{
  EXPECT_TRUE(ZFIsOctreeEmpty(nullptr));
  ZUDynOctreeNode root;
  for (ZUDynOctreeNode*& child : root.mChildren)
  {
    child = new ZUDynOctreeNode;
    child->mParent = &root;
  }
  // Having children does not make a tree non-empty; only a donk in some node's list does.
  EXPECT_TRUE(ZFIsOctreeEmpty(&root));
  ZOVisibleDonk* donk = NewDonk();
  // The entry lives on the stack and is linked in by hand, without AddToWorld. It must be unlinked
  // again before the test ends, because it is destroyed before root is.
  ZCOctreeDonkListNode entry = {donk, nullptr};
  root.mChildren[5]->mDonks = &entry;
  EXPECT_FALSE(ZFIsOctreeEmpty(&root));
  root.mChildren[5]->mDonks = nullptr;
  // Now the children are all empty and only the root lists a donk, so a search that looked at the
  // children alone would fail here.
  root.mDonks = &entry;
  EXPECT_FALSE(ZFIsOctreeEmpty(&root));
  root.mDonks = nullptr;
}

TEST_F(EntityLifecycleTest, OctreeNeverListsAFreedDonk)
{
  const int32 before = CountListed(ZUDynOctreeNode::sRootOctree);
  // Made directly instead of through NewDonk, because Delete frees it and TearDown would then call
  // into freed memory.
  ZOVisibleDonk* freed = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSpawnSector);
  freed->AddToWorld();
  ASSERT_EQ(CountListed(ZUDynOctreeNode::sRootOctree), before + 1);
  freed->RemoveFromObjectTables();
  freed->Delete();
  // Only the total is compared, since the freed pointer must not be used any more.
  EXPECT_EQ(CountListed(ZUDynOctreeNode::sRootOctree), before);

  // Donks still in the world when the octree goes are no longer in it.
  ZOVisibleDonk* donk = NewDonk();
  donk->mLocalContainer = mSpawnSector;
  donk->AddToWorld();
  ZFDestroyOctree();
  EXPECT_FALSE(donk->IsInWorld());
  EXPECT_FALSE(DonkOf(mEntities[0])->IsInWorld());
  // The octree is global. It is built again so that TearDown and later tests find a root to work
  // with.
  ZFInitOctree();
}

TEST_F(EntityLifecycleTest, DonkFollowsItsOwnerAndKnowsItsRadius)
{
  ZEEntity* entity = NewEntity(ZCVector3(10.0f, 0.0f, 0.0f));
  entity->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
  // NewEntity computed the transform with the template's scale, so it has to be computed again
  // before the donk is attached.
  entity->UpdateTransforms();
  ZOVisibleDonk* donk = NewDonk(1.0f);
  donk->mLocation = ZCVector3(1.0f, 0.0f, 0.0f);
  entity->AddVisibleDonk(donk);
  // (10, 0, 0) + 2 x ((1, 0, 0) + the box's corner), padded by 1.
  EXPECT_FLOAT_EQ(donk->mObjectToWorld.GetTranslation().mX, 12.0f);
  // The corners are 10 + 2 x (1 - 1) - 1 = 9 and 10 + 2 x (1 + 1) + 1 = 15. The padding is added
  // after scaling and is not scaled itself.
  EXPECT_FLOAT_EQ(donk->mWorldSpaceBoundingBox.mMin.mX, 9.0f);
  EXPECT_FLOAT_EQ(donk->mWorldSpaceBoundingBox.mMax.mX, 15.0f);
  // The radius is half the diagonal of the local box, about 1.73. The owner's scale of 2 is not
  // part of it, so callers that need a world size must apply the scale themselves.
  EXPECT_FLOAT_EQ(donk->GetBoundingSphereRadius(), ZCVector3(1.0f, 1.0f, 1.0f).GetLength());
  EXPECT_EQ(donk->GetCollisionFaces(), nullptr);

  entity->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  // No call on the donk is needed: updating the owner passes the new transform on, and the donk
  // lands at 0 + 2 x 1 = 2.
  entity->UpdateTransforms();
  EXPECT_FLOAT_EQ(donk->mObjectToWorld.GetTranslation().mX, 2.0f);
}

TEST_F(EntityLifecycleTest, DonksAreNotAddedToDestroyedEntities)
{
  ZEEntity* entity = NewEntity();
  entity->Destroy();
  // The pattern matches the text of the asserted condition, so rewording or respacing that
  // condition breaks this test. The statement runs in a child process, so the donk made in it
  // never reaches this process's mDonks.
  EXPECT_DEATH(entity->AddVisibleDonk(NewDonk()), "!IsAnyFlags\\( EOF_IsGarbage \\| EOF_IsDestroyed \\)");
}

TEST_F(EntityLifecycleTest, TimeToLiveRunsOutExceptForHostDrivenCopies)
{
  struct Case
  {
    int32 netPlayType;
    int32 channel;
    int32 stage;
    float timeToLive;
    float frameTime;
    bool destroyed;
    float left;
  };
  // Expiry includes exactly 0, and the remainder is not clamped: 1 - 2 leaves -1. Waiting for the
  // host takes a client role, a channel and a non-zero stage together; the last two rows each take
  // one of these away, and the entity expires as usual.
  const Case cases[] = {
      {ENPT_SinglePlayer, -1, 0, 1.0f, 0.25f, false, 0.75f},
      {ENPT_SinglePlayer, -1, 0, 1.0f, 1.0f, true, 0.0f},
      {ENPT_SinglePlayer, -1, 0, 1.0f, 2.0f, true, -1.0f},
      // 0 means the entity lives until destroyed.
      {ENPT_SinglePlayer, -1, 0, 0.0f, 5.0f, false, 0.0f},
      {ENPT_Host, 4, 1, 1.0f, 1.0f, true, 0.0f},
      // A client's replicated copy with a destroy stage waits for the host.
      {ENPT_Client, 4, 1, 1.0f, 1.0f, false, 1.0f},
      {ENPT_Client, 4, 0, 1.0f, 1.0f, true, 0.0f},
      {ENPT_Client, -1, 1, 1.0f, 1.0f, true, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.netPlayType << " " << c.channel << " " << c.stage << " "
                                    << c.timeToLive << " " << c.frameTime);
    SetNetRole(c.netPlayType);
    ZEEntity* entity = NewEntity();
    // The host row has a non-zero stage, and destroying such an entity advances the stage, which
    // asserts unless the entity replicates.
    entity->mShouldReplicate = 1;
    entity->mNetChannelIndex = c.channel;
    entity->mReplicationDestroyStage = c.stage;
    entity->mTimeToLive = c.timeToLive;
    gFrameDeltaTime = c.frameTime;
    entity->Tick();
    EXPECT_EQ(entity->IsAnyFlags(EOF_IsDestroyed) != 0, c.destroyed);
    EXPECT_FLOAT_EQ(entity->mTimeToLive, c.left);
  }
}

TEST_F(EntityLifecycleTest, HostReplicatesTheDestroyStage)
{
  struct Case
  {
    int32 netPlayType;
    int32 shouldReplicate;
    int32 stage;
    int32 stageAfter;
    int32 replications;
  };
  // Advancing adds 2, so 1 becomes 3 and 2 becomes 4. Stage 0 never advances, and neither does any
  // stage outside the host role.
  const Case cases[] = {
      {ENPT_Host, 1, 1, 3, 1}, {ENPT_Host, 1, 2, 4, 1},   {ENPT_Host, 0, 0, 0, 0},
      {ENPT_Host, 1, 0, 0, 0}, {ENPT_Client, 1, 1, 1, 0}, {ENPT_SinglePlayer, 1, 1, 1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.netPlayType << " " << c.shouldReplicate << " " << c.stage);
    SetNetRole(c.netPlayType);
    // The pending list is global, so it is emptied for each row; otherwise the length check would
    // include what earlier rows sent.
    ZFClearPendingMemberReplications();
    ZEEntity* entity = NewEntity();
    entity->mShouldReplicate = c.shouldReplicate;
    entity->mReplicationDestroyStage = c.stage;
    // The second call does nothing: the stage advances and is sent once.
    entity->Destroy();
    entity->Destroy();
    EXPECT_EQ(entity->mReplicationDestroyStage, c.stageAfter);
    ASSERT_EQ(ZFGetPendingMemberReplications().GetLength(), c.replications);
    if (c.replications)
    {
      const ZCPendingMemberReplication& sent = ZFGetPendingMemberReplications()[0];
      EXPECT_EQ(sent.mObject, entity);
      EXPECT_TRUE(sent.mMemberID == ZUID(u"mReplicationDestroyStage", 1));
      EXPECT_TRUE(sent.mIsReliable);
    }
  }
}

TEST_F(EntityLifecycleTest, AdvancingTheStageOfAnEntityThatDoesNotReplicateAsserts)
{
  SetNetRole(ENPT_Host);
  ZEEntity* entity = NewEntity();
  entity->mShouldReplicate = 0;
  // Unlike the host row with stage 0 in the test above, a non-zero stage makes Destroy try to
  // advance it, and that is where the assertion sits.
  entity->mReplicationDestroyStage = 1;
  EXPECT_DEATH(entity->Destroy(), "mShouldReplicate");
}

TEST_F(EntityLifecycleTest, ReplicatedStageDestroysTheClientCopy)
{
  struct Case
  {
    int32 stage;
    const char16_t* member;
    bool destroyed;
  };
  // Stages 3 and 4 are the advanced values the host sends; 1 and 0 leave the copy alive. In the
  // last row the stage is already 3, but the notification names another member, so nothing
  // happens.
  const Case cases[] = {
      {3, u"mReplicationDestroyStage", true},
      {4, u"mReplicationDestroyStage", true},
      {1, u"mReplicationDestroyStage", false},
      {0, u"mReplicationDestroyStage", false},
      {3, u"mHealth", false},
  };
  for (const Case& c : cases)
  {
    ZEEntity* entity = NewEntity();
    // The value is written first because the notification carries only the member's ID; the entity
    // reads the new stage from itself.
    entity->mReplicationDestroyStage = c.stage;
    entity->OnMemberVarReplicated(ZUID(c.member, 1));
    EXPECT_EQ(entity->IsAnyFlags(EOF_IsDestroyed) != 0, c.destroyed) << c.stage;
  }
}

// The host's advanced stage reaches a client as a member message: read the way the entity's
// channel reads it, the stage alone must end the client's copy (a copy left standing keeps its
// pilot from ever respawning).
TEST_F(EntityLifecycleTest, DestroyStageInAMemberMessageDestroysTheClientCopy)
{
  const int32 stages[] = {3, 4};
  for (int32 stage : stages)
  {
    ZEEntity* hostEntity = NewEntity();
    hostEntity->mReplicationDestroyStage = stage;
    ZUPacketOutputStream out(64);
    int32 count = 1;
    // The number of members goes in front of the members, where ReadMembers expects it.
    out.SerializeInt(count);
    out.WriteMemberVar(ZEEntity::sClass, ZEEntity::sClass->GetMemberVar(ZUID(u"mReplicationDestroyStage", 1)),
                       hostEntity);

    ZEEntity* clientCopy = NewEntity();
    // The copy starts at the stage before the host's advance, 1 for 3 and 2 for 4, so the equality
    // check below can only pass if the value was really read from the message.
    clientCopy->mReplicationDestroyStage = stage - 2;
    ZUBasePacketInputStream message(out.GetData(), out.GetSize(), nullptr);
    ZUPacketInputStream stream(message, clientCopy);
    // The test does not notify the entity itself. Reading the member has to do that too, or the
    // copy would hold the new stage and still be alive.
    ASSERT_TRUE(stream.ReadMembers()) << stage;
    EXPECT_EQ(clientCopy->mReplicationDestroyStage, stage);
    EXPECT_TRUE(clientCopy->IsAnyFlags(EOF_IsDestroyed)) << stage;
  }
}

TEST_F(EntityLifecycleTest, SpawnSetsTheDestroyStage)
{
  struct Case
  {
    int32 shouldReplicate, shouldPool, stage, templateStage, stageAfter;
  };
  // Pooling is decided first: the last row does not replicate, yet gets the template's 1 rather
  // than 0. Without pooling, a replicating entity keeps its own 2 and any other is set to 0.
  const Case cases[] = {
      {0, 0, 2, 1, 0},
      {1, 0, 2, 1, 2},
      // A pooled entity starts again from its template's stage.
      {1, 1, 3, 1, 1},
      {0, 1, 3, 1, 1},
  };
  ZEEntity* entityTemplate = NewEntity();
  for (const Case& c : cases)
  {
    entityTemplate->mReplicationDestroyStage = c.templateStage;
    ZEEntity* entity =
        static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), nullptr, entityTemplate, nullptr, 0));
    ASSERT_TRUE(entity);
    entity->mShouldReplicate = c.shouldReplicate;
    entity->mShouldPool = c.shouldPool;
    // Written after creation so that it differs from the template's stage; otherwise a kept stage
    // and a restored one would look the same.
    entity->mReplicationDestroyStage = c.stage;
    entity->OnSpawned();
    EXPECT_EQ(entity->mReplicationDestroyStage, c.stageAfter)
        << c.shouldReplicate << " " << c.shouldPool << " " << c.stage;
    EXPECT_EQ(entity->mNavMeshTracker.mCurrentFace, -1);
  }
}

TEST_F(EntityLifecycleTest, ContactsAreKeptOnBothSidesAndEndOnDestruction)
{
  ZEEntity* a = NewBody(ZCVector3(0.0f, 0.0f, 0.0f));
  ZEEntity* b = NewBody(ZCVector3(1.5f, 0.0f, 0.0f));
  ZEEntity* c = NewBody(ZCVector3(-1.5f, 0.0f, 0.0f));
  ZEEntity* far = NewBody(ZCVector3(50.0f, 0.0f, 0.0f));
  Touch(a, b);
  Touch(a, b);
  Touch(b, a);
  Touch(c, a);
  // Four touches leave two contacts. Neither a repeated touch nor the same pair reported from the
  // other side adds a duplicate, and c is appended to a although c started that contact.
  ASSERT_EQ(a->mCollidingEntities.GetLength(), 2);
  EXPECT_EQ(a->mCollidingEntities[0], b);
  EXPECT_EQ(a->mCollidingEntities[1], c);
  EXPECT_EQ(b->mCollidingEntities.GetLength(), 1);
  EXPECT_EQ(c->mCollidingEntities.GetLength(), 1);
  EXPECT_EQ(far->mCollidingEntities.GetLength(), 0);

  a->Destroy();
  EXPECT_EQ(a->mCollidingEntities.GetLength(), 0);
  // If the other side kept its entry, b would go on holding a pointer to a destroyed entity.
  EXPECT_EQ(b->mCollidingEntities.GetLength(), 0);
  EXPECT_EQ(c->mCollidingEntities.GetLength(), 0);
  // Its donks left the world, the others' stayed.
  EXPECT_FALSE(a->mMainDonk->IsInWorld());
  EXPECT_TRUE(b->mMainDonk->IsInWorld());
}

TEST_F(EntityLifecycleTest, EndingOneContactKeepsTheOthers)
{
  ZEEntity* a = NewBody(ZCVector3(0.0f, 0.0f, 0.0f));
  ZEEntity* others[3] = {NewBody(ZCVector3(1.0f, 0.0f, 0.0f)), NewBody(ZCVector3(-1.0f, 0.0f, 0.0f)),
                         NewBody(ZCVector3(0.0f, 1.0f, 0.0f))};
  for (ZEEntity* other : others)
    Touch(a, other);
  // The entry at the index is replaced by the last one.
  a->EndCollision(0, others[0]);
  // The list was others 0, 1, 2. Entry 2 moves into slot 0, so the order of contacts is not
  // preserved and an index held by a caller may be out of date after any removal.
  ASSERT_EQ(a->mCollidingEntities.GetLength(), 2);
  EXPECT_EQ(a->mCollidingEntities[0], others[2]);
  EXPECT_EQ(a->mCollidingEntities[1], others[1]);
  EXPECT_EQ(others[0]->mCollidingEntities.GetLength(), 0);
  // A stale index is looked up again rather than removing another contact.
  a->EndCollision(0, others[1]);
  // Slot 0 now holds others[2] while others[1] sits in slot 1. Trusting the index would have ended
  // the wrong contact.
  ASSERT_EQ(a->mCollidingEntities.GetLength(), 1);
  EXPECT_EQ(a->mCollidingEntities[0], others[2]);
  EXPECT_EQ(others[1]->mCollidingEntities.GetLength(), 0);
  EXPECT_EQ(others[2]->mCollidingEntities.GetLength(), 1);
}

TEST_F(EntityLifecycleTest, InitialCollisionsFindOverlappingOwnedDonks)
{
  ZEEntity* a = NewBody(ZCVector3(0.0f, 0.0f, 0.0f));
  // Spans x from 0.5 to 2.5 and so overlaps a, which reaches to 1. The far body starts at 9 and
  // stays clear even with the padding.
  ZEEntity* touching = NewBody(ZCVector3(1.5f, 0.0f, 0.0f));
  ZEEntity* far = NewBody(ZCVector3(10.0f, 0.0f, 0.0f));
  ZEEntity* notColliding = NewBody(ZCVector3(0.0f, 1.5f, 0.0f));
  // This body overlaps a in y just as the touching one does in x, so only the skip flag can keep
  // it out of the result.
  notColliding->mMainDonk->mSkipFlags = EDSF_NotMovementColliding;
  // A donk without an owner and a second donk of the entity itself overlap too.
  ZOVisibleDonk* loose = NewDonk();
  loose->mLocalContainer = mSpawnSector;
  loose->AddToWorld();
  ZOVisibleDonk* own = NewDonk();
  a->AddVisibleDonk(own);

  a->BeginInitialCollisions();
  // The loose donk has no entity to record as a contact, and the entity's own second donk must not
  // make it collide with itself.
  ASSERT_EQ(a->mCollidingEntities.GetLength(), 1);
  EXPECT_EQ(a->mCollidingEntities[0], touching);
  EXPECT_EQ(touching->mCollidingEntities.GetLength(), 1);
  EXPECT_EQ(far->mCollidingEntities.GetLength(), 0);
}

TEST_F(EntityLifecycleTest, DestroyedEntityLeavesItsParentAndItsChildren)
{
  ZEEntity* parent = NewEntity(ZCVector3(10.0f, 0.0f, 0.0f));
  ZEEntity* child = NewEntity(ZCVector3(12.0f, 0.0f, 0.0f));
  ZEEntity* grandChildren[2] = {NewEntity(), NewEntity()};
  child->SetAttachmentParent(parent);
  // The attachment transform is relative to the parent: 12 - 10 = 2.
  EXPECT_FLOAT_EQ(child->mAttachmentTransform.GetTranslation().mX, 2.0f);
  for (ZEEntity* grandChild : grandChildren)
    grandChild->SetAttachmentParent(child);
  ASSERT_EQ(child->mAttachmentChildren.GetLength(), 2);

  child->Destroy();
  EXPECT_EQ(child->mAttachmentParent, nullptr);
  EXPECT_EQ(parent->mAttachmentChildren.GetLength(), 0);
  EXPECT_EQ(child->mAttachmentChildren.GetLength(), 0);
  // Links are cut in both directions, so neither the parent nor the grandchildren keep a pointer
  // to the destroyed child. The grandchildren are released, not handed on to the parent.
  for (ZEEntity* grandChild : grandChildren)
    EXPECT_EQ(grandChild->mAttachmentParent, nullptr);
}

TEST_F(EntityLifecycleTest, TickUpdatesDonksOnlyWhileAlive)
{
  // A time to live that runs out ends the tick before movement and donks.
  ZEEntity* entity = NewBody(ZCVector3(0.0f, 0.0f, 0.0f));
  entity->mTimeToLive = 0.5f;
  // Exactly uses up the time to live, 0.5 - 0.5 = 0, so this tick is the one that destroys the
  // entity.
  gFrameDeltaTime = 0.5f;
  entity->Tick();
  EXPECT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(entity->mMainDonk->IsInWorld());
  EXPECT_FALSE(entity->IsAnyFlags(EOF_EntityDonksInWorld));
}

TEST_F(EntityLifecycleTest, ConsoleLinesGoOnToTheObjectModelsInterpreter)
{
  struct Case
  {
    const char16_t* line;
    int answer;
  };
  // An answer of 1 means the line was handled. The second row shows that case does not matter; an
  // unknown word and an empty line both give 0.
  const Case cases[] = {{u"OBJECTCOUNT", 1}, {u"objectcount", 1}, {u"NOSUCHWORD 3", 0}, {u"", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(HandleEntityConsoleCommand(c.line), c.answer) << ZTestNarrow(c.line);
}
}  // namespace
