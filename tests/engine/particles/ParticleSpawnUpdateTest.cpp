// The spawn and update loops of sprite units with a fixed step and the seeded generator, with
// the init and update node records they apply.
#include "tests/engine/particles/ParticleUnitFixture.h"

#include "engine/physics/Octree.h"
#include "foundation/math/IntersectionTests.h"

#include <cstring>
#include <string>
#include <vector>

// A wall at x = 1 facing -x: every segment that crosses it hits.
#define ZTPARTICLEWALLDONK_MEMBERS(X)
// Stands in for level geometry in the collision test below. Its LineCheck looks at x alone and
// ignores y, z and the unnamed integer argument, so a test steers it only through where a segment
// starts and ends along x.
class ZTParticleWallDonk : public ZOVisibleDonk
{
public:
  bool LineCheck(const ZCVector3& inStart, const ZCVector3& inEnd, uint32, ZCHitRecord& outHit) override
  {
    // The test is one-way and half-open: the start must lie strictly below 1 and the end at 1 or
    // beyond. A move from 0.5 to 1.5 hits; one from 1.0 to 2.0, or one coming back from 1.5 to
    // 0.5, does not.
    if (!(inStart.mX < 1.0f && inEnd.mX >= 1.0f))
      return false;
    // The record is written only on a hit, and only these two fields of it. On a miss the caller's
    // values stay as they were.
    outHit.mHitDonk = this;
    outHit.mNormal = ZCVector3(-1.0f, 0.0f, 0.0f);
    return true;
  }
  ZREFL_REFLECTED_CLASS(ZTParticleWallDonk)
};
ZREFL_DEFINE_CLASS(ZTParticleWallDonk, ZTPARTICLEWALLDONK_MEMBERS)

namespace
{
class ParticleSpawnUpdateTest : public ZTParticleUnitTest
{
};

// A rate of 10 a second and a lifetime of 0.5 s against a step of 0.25 s. The three particles born
// in the first tick share one age, so they also die in the same tick, which lets the end of the
// test check a unit that has emptied.
TEST_F(ParticleSpawnUpdateTest, TickSpawnsAgesAndKills)
{
  ZOParticleUnit* unit = MakeUnit(10.0f, 0.5f);
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  unit->Tick(data);
  // Accumulator 0.25, 0.15, 0.05, then -0.05: three particles.
  ASSERT_EQ(3, data->mLiveCount);
  EXPECT_NEAR(-0.05f, data->mSpawnAccumulator, 1e-6f);
  for (ZCSpriteParticle* particle : Live(data))
  {
    // The first update advances by the spawn age, not by a second step.
    EXPECT_FLOAT_EQ(0.25f, particle->mAge);
    EXPECT_EQ(EPF_SpawnedLastUpdate, particle->mFlags);
    // The fraction is age over lifetime: 0.25 / 0.5 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, particle->mLifeFraction);
    EXPECT_FLOAT_EQ(1.0f, particle->mColor.mA);
  }
  // With spawning off, the next two ticks can only age or remove particles, so the count that
  // follows says something about death alone.
  mDonk->mParticleSystemData.mIsSpawning = 0;
  unit->Tick(data);
  // Age equal to the lifetime: still alive.
  ASSERT_EQ(3, data->mLiveCount);
  EXPECT_FLOAT_EQ(0.5f, Live(data)[0]->mAge);
  unit->Tick(data);
  // The third tick brings the age to 0.75, past the lifetime of 0.5. The list head must go back to
  // -1 and the pool must have no slot in use, or later spawns would link to dead slots.
  EXPECT_EQ(0, data->mLiveCount);
  EXPECT_EQ(-1, data->mNewestIndex);
  EXPECT_EQ(0, data->mPool.mUsedCount);
  EXPECT_TRUE(data->IsIdle());
}

// At 100 a second a step of 0.25 s owes 25 particles, but the last argument caps the unit at 4.
// The unspent time, about 0.25 - 4 x 0.01 = 0.21, stays in the accumulator.
TEST_F(ParticleSpawnUpdateTest, CapKeepsTheAccumulatorAndSlotsAreRecycled)
{
  ZOParticleUnit* unit = MakeUnit(100.0f, 0.3f, {}, {}, 4);
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  unit->Tick(data);
  EXPECT_EQ(4, data->mLiveCount);
  EXPECT_GT(data->mSpawnAccumulator, 0.0f);
  // A particle is 0.25 old after its first tick and 0.5 after its second, past the lifetime of
  // 0.3. Six more ticks therefore run through several rounds of deaths and refills.
  for (int32 i = 0; i < 6; ++i)
  {
    unit->Tick(data);
    EXPECT_LE(data->mLiveCount, 4);
    // The high-water mark shows recycling: if a respawn took a fresh slot in place of a freed one,
    // it would climb above 4 even while the live count stayed within the cap.
    EXPECT_LE(data->mPool.mHighWater, 4);
  }
  // Links stay consistent through deaths and respawns.
  std::vector<ZCSpriteParticle*> live = Live(data);
  EXPECT_EQ(size_t(data->mLiveCount), live.size());
  // Live lists the newest particle first, so each entry's mNewer must hold the index of the entry
  // before it. The loop starts at 1 because the newest has no predecessor in the list to compare
  // with.
  for (size_t i = 1; i < live.size(); ++i)
    EXPECT_EQ(live[i - 1]->mIndex, live[i]->mNewer);
}

// The rate is 0, so every particle comes from a spurt, and the lifetime of 10 s keeps all of them
// alive. The live count is thus a running sum of the spurts fired.
TEST_F(ParticleSpawnUpdateTest, SpurtsFireOnePerTickAndTheCycleWraps)
{
  ZOParticleUnit* unit = MakeUnit(0.0f, 10.0f);
  ZCParticleSpurt spurt;
  spurt.mTime = 0.1f;
  spurt.mSpurtCount = 2;
  unit->mSpurts.Append(spurt);
  spurt.mTime = 0.2f;
  spurt.mSpurtCount = 5;
  unit->mSpurts.Append(spurt);
  mSystem->mDuration = 0.6f;
  mSystem->mShouldLoopInGame = 1;
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  // At 0.25 s both spurts are due, but only the first fires: 2 live. At 0.5 s the second adds 5: 7
  // live, with the cursor past the end. At 0.75 s the duration of 0.6 s is exceeded, the cycle
  // starts over and the first spurt fires again: 9 live, cursor back at 1.
  const struct
  {
    int32 live;
    int32 nextSpurt;
  } expected[] = {{2, 1}, {7, 2}, {9, 1}};
  for (const auto& step : expected)
  {
    unit->Tick(data);
    EXPECT_EQ(step.live, data->mLiveCount);
    EXPECT_EQ(step.nextSpurt, data->mNextSpurt);
  }
  // Not spawning: the cycle does not wrap.
  mDonk->mParticleSystemData.mIsSpawning = 0;
  const float before = data->mElapsedTime;
  unit->Tick(data);
  EXPECT_FLOAT_EQ(before + 0.25f, data->mElapsedTime);
}

// A rate of 4 a second gives exactly one particle in a 0.25 s tick, so Live(data)[0] is that
// particle in the blocks that use this rate. Each block builds its own unit, so no node carries
// over to the next.
TEST_F(ParticleSpawnUpdateTest, InitNodesSetTheStartingState)
{
  // No init node: white, at the emitter, not turned.
  {
    ZOParticleUnit* unit = MakeUnit(4.0f, 5.0f);
    unit->mLocalOffsetPosition = ZCVector3(1.0f, 2.0f, 3.0f);
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    unit->Tick(data);
    ZCSpriteParticle* p = Live(data)[0];
    EXPECT_FLOAT_EQ(1.0f, p->mColor.mR);
    EXPECT_FLOAT_EQ(1.0f, p->mInitialColor.mB);
    EXPECT_FLOAT_EQ(2.0f, p->mPosition.mY);
    EXPECT_FLOAT_EQ(0.0f, p->mRotation);
  }
  // Offset wins over the sphere; a sphere of radius 0 puts particles at the origin.
  {
    ZOPINSpawnAtOffset* offset = MakeNode<ZOPINSpawnAtOffset>();
    offset->mOffset = Constant(ZCVector3(5.0f, 6.0f, 7.0f));
    ZOPINSpawnInSphere* sphere = MakeNode<ZOPINSpawnInSphere>();
    // The sphere node comes first in the list and the offset node second; the y of 6 can only come
    // from the offset node's constant.
    ZOParticleUnit* unit = MakeUnit(4.0f, 5.0f, {sphere, offset});
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    unit->Tick(data);
    EXPECT_FLOAT_EQ(6.0f, Live(data)[0]->mPosition.mY);
    ZOPINSpawnInSphere* zero = MakeNode<ZOPINSpawnInSphere>();
    ZOParticleUnit* sphereUnit = MakeUnit(4.0f, 5.0f, {zero});
    // The unit's own offset of 9 is there to be overridden: if the sphere node added to the
    // starting position instead of replacing it, the squared length would not be 0.
    sphereUnit->mLocalOffsetPosition = ZCVector3(9.0f, 9.0f, 9.0f);
    ZUParticleSimpleSpriteUnitData* sphereData = DataFor(sphereUnit);
    sphereUnit->Tick(sphereData);
    EXPECT_EQ(0.0f, Live(sphereData)[0]->mPosition.GetLengthSquared());
  }
  // Incremental rotation: 10, 20, 30.
  {
    ZOPINRotationAndRate* rotation = MakeNode<ZOPINRotationAndRate>();
    rotation->mIncrementalRotation = 10.0f;
    rotation->mRotationRate = Constant(0.0f);
    // Twelve a second for 0.25 s gives three particles. The node's running angle grows by 10 for
    // each one, and the rate of 0 keeps the first update from turning them further.
    ZOParticleUnit* unit = MakeUnit(12.0f, 5.0f, {rotation});
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    unit->Tick(data);
    std::vector<ZCSpriteParticle*> live = Live(data);
    ASSERT_EQ(3u, live.size());
    // The newest particle is first in the list, so the angles read backwards: 30, 20, then 10 for
    // the first one born.
    EXPECT_FLOAT_EQ(30.0f, live[0]->mRotation);
    EXPECT_FLOAT_EQ(20.0f, live[1]->mRotation);
    EXPECT_FLOAT_EQ(10.0f, live[2]->mInitialRotation);
  }
  // Owner velocity (1, 1, 1) without an owner: oriented velocity inherits half of it.
  for (const int32 oriented : {1, 0})
  {
    ZOPINVelocity* velocity = MakeNode<ZOPINVelocity>();
    velocity->mVelocity = Constant(ZCVector3(2.0f, 0.0f, 0.0f));
    velocity->mUseLocalOrientation = oriented;
    velocity->mInheritOwnerVelocityAmt = 0.5f;
    ZOParticleUnit* unit = MakeUnit(4.0f, 5.0f, {velocity});
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    unit->Tick(data);
    // Velocity is not a member of ZCSpriteParticle. It sits in the particle's record at a byte
    // offset that the unit works out, so it has to be read through that offset.
    const ZCVector3 v = Read<ZCVector3>(reinterpret_cast<uint8*>(Live(data)[0]), uint32(unit->mVelocityDataOffset));
    // Oriented: x is 2 + 1 x 0.5 = 2.5 and y is 0 + 1 x 0.5 = 0.5. Not oriented: the owner's share
    // is left out and the constant comes through as 2 and 0.
    EXPECT_FLOAT_EQ(oriented ? 2.5f : 2.0f, v.mX) << oriented;
    EXPECT_FLOAT_EQ(oriented ? 0.5f : 0.0f, v.mY) << oriented;
  }
  // Frame index truncated toward zero.
  for (const auto& frame : {std::pair<float, float>{2.9f, 2.0f}, {-0.5f, 0.0f}})
  {
    ZOPINFrameIndex* index = MakeNode<ZOPINFrameIndex>();
    index->mFrameIndex = Constant(frame.first);
    ZOSpriteFilmStripParticleUnit* unit = MakeUnit<ZOSpriteFilmStripParticleUnit>(4.0f, 5.0f, {index});
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    unit->Tick(data);
    EXPECT_EQ(frame.second, Read<float>(reinterpret_cast<uint8*>(Live(data)[0]), kFilmStripFrameOffset));
  }
}

TEST_F(ParticleSpawnUpdateTest, UpdateNodesChangeLiveParticles)
{
  // At 10 frames a second each frame lasts 0.1 s: frames 2 to 5 show in turn, and at 0.4 s the
  // loop is back at 2. The added 1e-4 keeps each age clear of a frame boundary, where float
  // rounding could land on the frame before.
  EXPECT_EQ(std::vector<float>({2, 3, 4, 5, 2}), ([] {
              std::vector<float> frames;
              for (float age : {0.0f, 0.1f, 0.2f, 0.3f, 0.4f})
                frames.push_back(ZOPUNFrameIndexByLoop::GetFrame(2, 5, 10.0f, age + 1e-4f));
              return frames;
            }()));
  // A last frame below the first leaves no range to loop over, and the first frame is returned
  // whatever the age.
  EXPECT_EQ(2.0f, ZOPUNFrameIndexByLoop::GetFrame(2, 1, 10.0f, 3.0f));

  // Colour multiplied by the starting colour halves its alpha; size follows the donk's scale.
  ZOPINColor* color = MakeNode<ZOPINColor>();
  color->mColor = Constant(ZCFloatColor(0.2f, 0.4f, 0.6f, 0.8f));
  ZOPUNColorByFunction* byColor = MakeNode<ZOPUNColorByFunction>();
  byColor->mColor = Constant(ZCFloatColor(1.0f, 1.0f, 1.0f, 0.5f));
  byColor->mShouldMultByOriginal = 1;
  ZOPUNSizeByFunction* bySize = MakeNode<ZOPUNSizeByFunction>();
  bySize->mSize = Constant(ZCVector3(3.0f, 4.0f, 0.0f));
  ZOPUNFrameIndexByFunction* byFunction = MakeNode<ZOPUNFrameIndexByFunction>();
  // 6.7 truncates to 6, which lies outside the loop's frames 1 to 3, so the frame that is read
  // back tells which node wrote it.
  byFunction->mFrameIndex = Constant(6.7f);
  ZOPUNFrameIndexByLoop* byLoop = MakeNode<ZOPUNFrameIndexByLoop>();
  byLoop->mFirstFrame = 1;
  byLoop->mLastFrame = 3;
  byLoop->mFramesPerSecond = 1.0f;
  mDonk->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
  ZOSpriteFilmStripParticleUnit* unit =
      MakeUnit<ZOSpriteFilmStripParticleUnit>(4.0f, 5.0f, {color}, {byColor, bySize, byLoop, byFunction});
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  unit->Tick(data);
  ZCSpriteParticle* p = Live(data)[0];
  // Green is 1.0 x 0.4 and alpha 0.5 x 0.8, each the update colour times the colour the particle
  // was born with.
  EXPECT_FLOAT_EQ(0.4f, p->mColor.mG);
  EXPECT_FLOAT_EQ(0.4f, p->mColor.mA);
  // The function's size of 3 by 4 times the donk's scale of 2.
  EXPECT_FLOAT_EQ(6.0f, p->mSize.mX);
  EXPECT_FLOAT_EQ(8.0f, p->mSize.mY);
  // The function wins over the loop.
  EXPECT_EQ(6.0f, Read<float>(reinterpret_cast<uint8*>(p), kFilmStripFrameOffset));
}

TEST_F(ParticleSpawnUpdateTest, VelocityMovesWithDamping)
{
  ZOPINVelocity* velocity = MakeNode<ZOPINVelocity>();
  velocity->mVelocity = Constant(ZCVector3(4.0f, 0.0f, 0.0f));
  ZOParticleUnit* unit = MakeUnit(4.0f, 5.0f, {velocity});
  unit->mPhriction = 2.0f;
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  unit->Tick(data);
  // damping max(0, 1 - 2 x 0.25) = 0.5: velocity 2, moved 0.5.
  ZCSpriteParticle* p = Live(data)[0];
  EXPECT_FLOAT_EQ(0.5f, p->mPosition.mX);
  unit->Tick(data);
  // The damped velocity is kept between ticks: 2 x 0.5 = 1, which moves the particle a further
  // 0.25 in this step.
  EXPECT_FLOAT_EQ(0.75f, p->mPosition.mX);
  // A damping factor below 0 floors at 0: the particle stops where it was born.
  ZOPINVelocity* fast = MakeNode<ZOPINVelocity>();
  fast->mVelocity = Constant(ZCVector3(4.0f, 0.0f, 0.0f));
  ZOParticleUnit* stopped = MakeUnit(4.0f, 5.0f, {fast});
  // 1 - 8 x 0.25 = -1. Without the floor the velocity would turn into -4 and carry the particle
  // backwards to x = -1.
  stopped->mPhriction = 8.0f;
  ZUParticleSimpleSpriteUnitData* stoppedData = DataFor(stopped);
  stopped->Tick(stoppedData);
  EXPECT_EQ(0.0f, Live(stoppedData)[0]->mPosition.mX);
}

// Calls the node's UpdateParticle directly on hand-made records instead of ticking a unit, so
// position, velocity and lifetime are known exactly before each call.
TEST_F(ParticleSpawnUpdateTest, CollisionNodeBouncesByModeAndNeedsAVelocityField)
{
  static ZOClass* sBound = nullptr;
  // The static remembers which root class the wall was registered under. It is registered once for
  // that class, and again only if the root class object has been replaced since.
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFRegisterCodeClass<ZTParticleWallDonk>(u"ZTParticleWallDonk", ZOVisibleDonk::sClass);
  }
  ZUDynOctreeNode tree;
  // The root octree is a global pointer that is about to point at a local. The old value is kept
  // so that it can be put back before the local tree goes away.
  ZUDynOctreeNode* savedRoot = ZUDynOctreeNode::sRootOctree;
  ZUDynOctreeNode::sRootOctree = &tree;
  ZTParticleWallDonk* wall = Make<ZTParticleWallDonk>();
  wall->mIsMovementColliding = 1;
  wall->mIsMovementBlocking = 1;
  wall->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f);
  // The transform, its inverse and the world box are filled in by hand and must agree with each
  // other: the wall stands at x = 1 in all of them.
  wall->mObjectToWorld.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
  wall->mWorldToObject.SetInverse(wall->mObjectToWorld);
  wall->mWorldSpaceBoundingBox = ZCBox3(ZCVector3(1.0f, 0.0f, 0.0f), 2.0f);
  tree.AddDonk(wall);

  ZOPUNPositionByVelocity* moves = MakeNode<ZOPUNPositionByVelocity>();
  // The position node is there for the record's layout: with it the unit reserves a velocity
  // field, while the unit without nodes at the end of this test has none.
  ZOParticleUnit* unit = MakeUnit(1.0f, 5.0f, {}, {moves});
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  std::vector<uint8> record(size_t(unit->mParticleDataStride), 0);
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(record.data());
  ZCVector3* velocity = reinterpret_cast<ZCVector3*>(record.data() + unit->mVelocityDataOffset);
  // The wall's normal is (-1, 0, 0), so a bounce turns (4, 1, 0) into (-4, 1, 0), and mode 2 also
  // scales it by 0.5. Mode 5 stops the particle, mode 6 leaves the velocity but cuts the lifetime
  // to 0.001, and the unknown mode 99 changes nothing.
  const struct
  {
    int32 mode;
    ZCVector3 velocity;
    float lifetime;
  } cases[] = {
      {0, {-4.0f, 1.0f, 0.0f}, 5.0f},  // no owning entity: as mode 1
      {1, {-4.0f, 1.0f, 0.0f}, 5.0f},       {2, {-2.0f, 0.5f, 0.0f}, 5.0f},
      {3, {-4.0f, 1.0f, 0.0f}, 5.0f},       {4, {4.0f, 1.0f, 0.0f}, 5.0f},
      {5, {0.0f, 0.0f, 0.0f}, 5.0f},        {6, {4.0f, 1.0f, 0.0f}, 0.001f},
      {99, {4.0f, 1.0f, 0.0f}, 5.0f},
  };
  for (const auto& c : cases)
  {
    ZOPUNVelocityByCollision* node = MakeNode<ZOPUNVelocityByCollision>();
    node->mTypeOfVelocityModification = c.mode;
    node->mDiminishingVelocityScalar = 0.5f;
    node->mDoDamage = 1;  // no owning entity: nothing to damage
    // All cases share one record, so everything a mode may change is set again. From 0.5 a
    // velocity of 4 over 0.25 s reaches 1.5, across the wall at 1.
    particle->mPosition = ZCVector3(0.5f, 0.0f, 0.0f);
    particle->mLifetime = 5.0f;
    *velocity = ZCVector3(4.0f, 1.0f, 0.0f);
    node->UpdateParticle(data, record.data());
    EXPECT_FLOAT_EQ(c.velocity.mX, velocity->mX) << c.mode;
    EXPECT_FLOAT_EQ(c.velocity.mY, velocity->mY) << c.mode;
    EXPECT_FLOAT_EQ(c.lifetime, particle->mLifetime) << c.mode;
  }
  // A miss changes nothing.
  ZOPUNVelocityByCollision* bounce = MakeNode<ZOPUNVelocityByCollision>();
  // Mode 5 would zero the velocity on a hit, so a velocity that is still 4 proves the miss. The
  // step only goes from -5 to -4.
  bounce->mTypeOfVelocityModification = 5;
  particle->mPosition = ZCVector3(-5.0f, 0.0f, 0.0f);
  *velocity = ZCVector3(4.0f, 0.0f, 0.0f);
  bounce->UpdateParticle(data, record.data());
  EXPECT_FLOAT_EQ(4.0f, velocity->mX);

  // Without a velocity field the node leaves the particle alone.
  ZOParticleUnit* still = MakeUnit(1.0f, 5.0f);
  ZUParticleSimpleSpriteUnitData* stillData = DataFor(still);
  std::vector<uint8> bare(size_t(still->mParticleDataStride), 0);
  reinterpret_cast<ZCSpriteParticle*>(bare.data())->mPosition = ZCVector3(0.5f, 0.0f, 0.0f);
  const std::vector<uint8> before = bare;
  bounce->UpdateParticle(stillData, bare.data());
  // The whole record is compared byte by byte, so a stray write at a wrong offset would show as
  // well.
  EXPECT_EQ(before, bare);

  // The wall leaves the tree while the tree still exists, and the global root is then restored for
  // whatever runs next.
  tree.RemoveDonk(wall);
  ZUDynOctreeNode::sRootOctree = savedRoot;
}
}  // namespace
