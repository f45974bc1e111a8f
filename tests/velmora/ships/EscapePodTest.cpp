// The escape pod: its invulnerability ends in the first frame after its time on every machine, its
// launch sound plays once per machine, its death drops its parent ship's first pickup; and every
// ship's eject check, which only movement-blocking things within the pod's radius refuse.
#include <gtest/gtest.h>

#include <optional>

#include "engine/mesh/RigidMesh.h"
#include "engine/physics/Octree.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/ships/PickupWorldFixture.h"

namespace
{
// Gives pods and ships a small world of their own: the fixture swaps the global root octree for
// mTree, and the helpers put hulls and solid bodies into it for the ticking and the eject check to
// find. The tests then set the clock and the network role by hand and call the pod's entry points
// directly. Whatever goes into the tree is also listed in mPlaced, so that it can be taken out
// before the old root returns.
class EscapePodTest : public ZTPickupWorldTest
{
protected:
  void SetUp() override
  {
    ZTPickupWorldTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
    // checked here before the rest goes on.
    if (HasFatalFailure())
      return;
    mSavedRoot = ZUDynOctreeNode::sRootOctree;
    ZUDynOctreeNode::sRootOctree = &mTree;
  }
  void TearDown() override
  {
    // The donks leave the tree while it is still the root; afterwards the saved root is put back,
    // so the next test does not meet a pointer to this fixture's member.
    for (ZOVisibleDonk* donk : mPlaced)
      mTree.RemoveDonk(donk);
    ZUDynOctreeNode::sRootOctree = mSavedRoot;
    mSounds.reset();
    ZTPickupWorldTest::TearDown();
  }

  // The pod starts invulnerable in both respects, with the material on and damage off, so a test
  // can watch the two switch together.
  EscapePod* Pod(float inInvulnerableTime)
  {
    EscapePod* pod = static_cast<EscapePod*>(Player(1, false, EscapePod::sClass));
    // A ship ticks only with its main donk placed.
    ZOVisibleDonk* hull = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), pod);
    hull->mOwner = pod;
    hull->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
    // The world box is written by hand around the pod's place, before AddDonk, because the tree
    // needs bounds to file the donk under.
    hull->mWorldSpaceBoundingBox = ZCBox3(pod->mLocation, 1.0f);
    pod->mMainDonk = hull;
    mTree.AddDonk(hull);
    mPlaced.push_back(hull);
    pod->mInvulnerableTime = inInvulnerableTime;
    pod->mShouldUseInvulnerableMaterial = 1;
    pod->mIsDamageable = 0;
    return pod;
  }

  // A rigid mesh whose collision is one sphere of inRadius.
  ZORigidMesh* SphereMesh(float inRadius)
  {
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mSkirmish);
    ZCCollisionShapeSphere sphere = {};
    sphere.mRadius = inRadius;
    mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
    mesh->mBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), inRadius);
    mesh->mBoundingSphereRadius = inRadius;
    return mesh;
  }

  // A body at inCenter whose collision sphere has inRadius, in the octree.
  ZEEntity* Body(const ZCVector3& inCenter, float inRadius, bool inBlocking)
  {
    ZEEntity* owner =
        mUniverse->SpawnEntity(ZEEntity::sClass, inCenter, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    owner->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), owner);
    donk->mOwner = owner;
    donk->mRigidMesh = SphereMesh(inRadius);
    // Collision is on for every body and only the blocking flag varies, so a trigger volume
    // differs from an asteroid in that one respect.
    donk->mIsMovementColliding = 1;
    donk->mIsMovementBlocking = inBlocking ? 1 : 0;
    donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), inRadius);
    donk->mObjectToWorld.SetFromTranslation(inCenter);
    // The inverse is derived from the matrix set just above; in the other order it would belong to
    // the old transform.
    donk->mWorldToObject.SetInverse(donk->mObjectToWorld);
    donk->mWorldSpaceBoundingBox = ZCBox3(inCenter, inRadius);
    mTree.AddDonk(donk);
    mPlaced.push_back(donk);
    return owner;
  }

  // A ship whose pod template collides as a sphere of radius 5 (a box of half size 5 elsewhere).
  SkirmishShip* Ejector(int32 inAmbulation = 1)
  {
    SkirmishShip* ship = Player(1);
    EscapePod* podTemplate = static_cast<EscapePod*>(ShipTemplate(EscapePod::sClass));
    podTemplate->mAmbulationType = inAmbulation;
    podTemplate->mMovementHalfCollisionBoxSize = ZCVector3(5.0f, 5.0f, 5.0f);
    // The ship holds a template, not a spawned pod, so the eject check has to take shape and size
    // from the template.
    ship->mEsapePodToUse = podTemplate;
    return ship;
  }

  ZUDynOctreeNode mTree;
  ZUDynOctreeNode* mSavedRoot = nullptr;
  // Has to match what is in mTree: a donk removed from the tree by a test must leave this list
  // too, or TearDown removes it again.
  std::vector<ZOVisibleDonk*> mPlaced;
  // Empty unless a test asks for recorded sounds; TearDown drops it before the base fixture goes.
  std::optional<ZTPlayedSounds> mSounds;
};

TEST_F(EscapePodTest, InvulnerableUntilTheFirstFrameAfterItsTime)
{
  struct Case
  {
    const char* name;
    bool client;
    float now;
    bool damageable;
  };
  // Time starts at 10 and lasts 2 s. At exactly 12.0 the pod is still invulnerable and at 12.01 it
  // is not, so the comparison is strictly "later than".
  const Case cases[] = {
      {"host, before", false, 11.5f, false},
      {"host, at the end", false, 12.0f, false},
      {"host, after", false, 12.01f, true},
      {"client, before", true, 11.5f, false},
      {"client, after", true, 12.01f, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EscapePod* pod = Pod(2.0f);
    gGameTime = 10.0f;
    if (c.client)
    {
      SetRole(ENPT_Client);
      // Cleared first, so that the check below proves the replication call set it.
      pod->mShouldUseInvulnerableMaterial = 0;
      // The client branch sets no spawn time itself; its 2 s count from this call, at time 10.
      pod->HandleClientReceivedReplication();
      EXPECT_EQ(pod->mShouldUseInvulnerableMaterial, 1) << "a client sets the look on creation";
    }
    else
    {
      // Overwrites the time stamped when Pod spawned it, which was before the clock was set to 10.
      pod->mSpawnTime = 10.0f;
    }
    gGameTime = c.now;
    pod->Tick();
    EXPECT_EQ(pod->mIsDamageable, c.damageable ? 1 : 0);
    EXPECT_EQ(pod->mShouldUseInvulnerableMaterial, c.damageable ? 0 : 1);
    // Role and clock go back before the next round, whose pod is spawned by the host side again.
    SetRole(ENPT_SinglePlayer);
    gGameTime = 100.0f;
  }
}

TEST_F(EscapePodTest, TheLaunchSoundPlaysOncePerMachine)
{
  mSounds.emplace();
  ZOObject* sound = mSounds->MakeSound();
  EscapePod* podTemplate = static_cast<EscapePod*>(ShipTemplate(EscapePod::sClass));
  // The sound must be on the template before the spawn, because spawning already plays it.
  podTemplate->mEjectSound = sound;
  EscapePod* pod = static_cast<EscapePod*>(mUniverse->SpawnEntity(
      EscapePod::sClass, ZCVector3(4.0f, 5.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, podTemplate));
  ASSERT_NE(pod, nullptr);
  ASSERT_EQ(mSounds->Sounds().size(), 1u) << "spawned here";
  EXPECT_TRUE(mSounds->Sounds()[0].mLocation.IsAlmostEqual(ZCVector3(4.0f, 5.0f, 0.0f)));

  // Created by replication, then spawned: once.
  mSounds->Clear();
  SetRole(ENPT_Client);
  // Puts the pod back in the state of one that has just arrived on a client. Both calls below
  // would play the sound, and this flag is what lets only the first do so.
  pod->mHasPlayedEjectSound = 0;
  pod->HandleClientReceivedReplication();
  pod->OnSpawned();
  SetRole(ENPT_SinglePlayer);
  EXPECT_EQ(mSounds->Sounds().size(), 1u);

  // Without a sound the pod launches silently.
  mSounds->Clear();
  pod->mEjectSound = nullptr;
  // The flag is cleared again so that the silence comes from the missing sound and not from having
  // played already.
  pod->mHasPlayedEjectSound = 0;
  pod->OnSpawned();
  EXPECT_TRUE(mSounds->Sounds().empty());
}

TEST_F(EscapePodTest, ItsDeathDropsThePickupOfTheLastLadderOfItsParent)
{
  ZEEntity* fighter = ShipTemplate();
  PermaShieldPowerup* first = Perma<PermaShieldPowerup>(u"First");
  PermaShieldPowerup* later = Perma<PermaShieldPowerup>(u"Later");
  PermaShieldPowerup* other = Perma<PermaShieldPowerup>(u"Other");
  Ladder({fighter}, {first, other});
  // The fighter heads two ladders, so the expected drop is the first pickup of the second ladder.
  // Sharing the second rung between both ladders makes a wrong rung show up as a wrong object.
  Ladder({fighter}, {later, other});
  EscapePod* pod = Pod(0.0f);
  pod->mParentShipTemplate = fighter;
  AvatarOf(pod)->mPowerupCount = 0;
  pod->Die();
  ASSERT_EQ(Depots().size(), 1u);
  EXPECT_EQ(Depots()[0]->mDispensedObject, static_cast<ZOInventoryObject*>(later));

  EscapePod* orphan = Pod(0.0f);
  // A fresh template that no ladder names; the count of 1 below is the drop left by the first pod.
  orphan->mParentShipTemplate = ShipTemplate();
  orphan->Die();
  EXPECT_EQ(Depots().size(), 1u) << "a parent in no ladder drops nothing";
}

TEST_F(EscapePodTest, OnlyBlockingThingsWithinThePodsRadiusRefuseTheEject)
{
  struct Case
  {
    const char* name;
    ZCVector3 at;
    bool blocking;
    bool canEject;
  };
  // Spheres of radius 5 and 4 meet when their centres are less than 9 apart: 8 is within reach, 20
  // is not. The trigger volume stands at the same 8 and differs only in not blocking.
  const Case cases[] = {
      {"asteroid within reach", {8.0f, 0.0f, 0.0f}, true, false},
      {"trigger volume within reach", {8.0f, 0.0f, 0.0f}, false, true},
      {"asteroid out of reach", {20.0f, 0.0f, 0.0f}, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Ejector();
    Body(c.at, 4.0f, c.blocking);
    EXPECT_EQ(ship->CanEjectEscapePod(), c.canEject);
    // Each body is taken out again, or the asteroid of the first case would refuse the eject in
    // the later ones.
    for (ZOVisibleDonk* donk : mPlaced)
      mTree.RemoveDonk(donk);
    mPlaced.clear();
  }
  // This ship was given no pod template. It is refused quietly, which the empty list of fatal
  // errors confirms.
  SkirmishShip* podless = Player(1);
  EXPECT_FALSE(podless->CanEjectEscapePod());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(EscapePodTest, APodThatIsNoSphereIsADesignerError)
{
  // Same size as in the other eject test, only the ambulation type differs, so the refusal comes
  // from the shape.
  SkirmishShip* ship = Ejector(0);
  EXPECT_FALSE(ship->CanEjectEscapePod());
  ASSERT_EQ(Fatals().size(), 1u);
  // Position 0 means the message begins with this text; whatever follows it is not checked.
  EXPECT_EQ(Fatals()[0].find(u"DESIGNER: The eject check supports only sphere collision"), 0u);
  EXPECT_EQ(Boxes().size(), 1u);
}
}  // namespace
