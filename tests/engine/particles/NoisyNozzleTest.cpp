// The noisy nozzle's spawn effect on sprite particles: the nozzle shapes, the clamp under which a
// particle is not born, and the rotation it leaves for a later rotation record to override.
#include "engine/particles/ParticleFlowControl.h"
#include "tests/engine/particles/ParticleUnitFixture.h"

namespace
{
// Each case ticks a one-nozzle unit once and inspects the particles left live, so a clamped spawn
// shows up as an empty list rather than as a return value.
class NoisyNozzleTest : public ZTParticleUnitTest
{
protected:
  void SetUp() override
  {
    ZTParticleUnitTest::SetUp();
    if (!ZCNoiseSpec::AreNoiseTablesInitted())
      ZCNoiseSpec::InitNoiseTables();
    // Seeding comes after the table check because building the tables draws from the same
    // generator; the cases then see the same draws whether or not an earlier test had built them.
    ZFSRand(1);
  }
};

TEST_F(NoisyNozzleTest, StylesClampAndRotation)
{
  const struct
  {
    const char* name;
    int32 style;
    float clamp;
    bool withRotationRecord;
    bool anyBehind;  // some particle at negative x
    bool allFreed;
    float rotation;
  } cases[] = {
      {"hemisphere", 0, 0.0f, false, false, false, 0.0f},
      {"sphere", 1, 0.0f, false, true, false, 0.0f},
      {"clamp above every value", 1, 1000.0f, false, true, true, 0.0f},
      {"rotation record after the nozzle", 0, 0.0f, true, false, false, 0.5f},
  };
  for (const auto& c : cases)
  {
    std::vector<ZOParticleInitNode*> init = {MakeNozzle(c.style, c.clamp)};
    if (c.withRotationRecord)
    {
      ZOPINRotationAndRate* rotation = MakeNode<ZOPINRotationAndRate>();
      rotation->mRotation = Constant(0.5f);
      // Init nodes run in list order, so the record must follow the nozzle for its 0.5 to be the
      // rotation that stays.
      init.push_back(rotation);
    }
    ZOParticleUnit* unit = MakeUnit(200.0f, 10.0f, init, {}, 400);
    unit->Init();
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    unit->Tick(data);
    const std::vector<ZCSpriteParticle*> live = Live(data);
    EXPECT_EQ(c.allFreed, live.empty()) << c.name;
    if (c.allFreed)
    {
      EXPECT_EQ(0, data->mLiveCount) << c.name;
      // A freed particle must also give its slot back to the pool, not just leave the live list.
      EXPECT_EQ(0, data->mPool.mUsedCount) << c.name;
      continue;
    }
    bool behind = false;
    for (const ZCSpriteParticle* p : live)
    {
      behind = behind || p->mPosition.mX < 0.0f;
      EXPECT_LE(p->mPosition.GetLength(), 2.0001f) << c.name;
      EXPECT_EQ(c.rotation, p->mRotation) << c.name;
    }
    // Equality checks both ways: one particle at negative x fails the hemisphere, and none there
    // fails the sphere.
    EXPECT_EQ(c.anyBehind, behind) << c.name;
    EXPECT_EQ(3.0f, live[0]->mInitialSize.mX) << c.name;
  }
}
}  // namespace
