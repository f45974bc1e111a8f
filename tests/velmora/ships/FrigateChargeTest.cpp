// The missile frigate's charge state: the charge bits of its movement message on each side,
// the charging effects' turns, the charge time and the dive that stops a charge.
#include <gtest/gtest.h>

#include "engine/net/NetRole.h"
#include "engine/particles/Particles.h"
#include "tests/velmora/ships/ShipFlightFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// Writes a frigate's charge fields directly, makes one call and reads the fields back. Two tests
// cover the movement message: a received byte turned into the two booleans, and the booleans
// turned into a byte to send. The others follow the index of the current effect and the charged
// time, which depends on gFrameDeltaTime and Tick. Each test or table row makes its own frigate,
// so no charge carries over between them.
class FrigateChargeTest : public ZTShipFlightTest
{
protected:
  SkirmishMissileFrigate* MakeFrigate()
  {
    return static_cast<SkirmishMissileFrigate*>(MakeFlyingShip(ZCVector3(0, 0, 0), SkirmishMissileFrigate::sClass));
  }
};

TEST_F(FrigateChargeTest, TheChargeBitsOfAMovementMessage)
{
  struct Case
  {
    const char* name;
    int32 role;
    bool charging;
    bool full;
    uint8 flags;
    bool expectedCharging;
    bool expectedFull;
  };
  // 0x14 is 0x10 plus 0x04, so the charge bit is set in it too. On a client the extra 0x10 turns
  // charging into a full charge; on the host the same byte only keeps charging on.
  const Case cases[] = {
      {"0x04 starts", ENPT_Client, false, false, 0x04, true, false},
      {"0x00 stops", ENPT_Client, true, false, 0x00, false, false},
      {"0x00 clears a full charge", ENPT_Client, false, true, 0x00, false, false},
      {"0x04 keeps a charge going", ENPT_Client, true, false, 0x04, true, false},
      {"0x14: a full charge's shot", ENPT_Client, true, false, 0x14, false, true},
      {"host: 0x04 starts", ENPT_Host, false, false, 0x04, true, false},
      {"host: 0x00 stops", ENPT_Host, true, true, 0x00, false, false},
      // The host's own gun decides when a charge is full.
      {"host ignores a claimed full charge", ENPT_Host, true, false, 0x14, true, false},
  };
  for (const Case& c : cases)
  {
    // Every row sets the role, because the engine object outlives the row and the same byte gives
    // different results per role.
    mEngine->mNetPlayType = c.role;
    SkirmishMissileFrigate* frigate = MakeFrigate();
    frigate->mIsCharging = c.charging;
    frigate->mIsFullyCharged = c.full;
    frigate->ApplyReplicatedFlags(c.flags);
    EXPECT_EQ(frigate->mIsCharging != 0, c.expectedCharging) << c.name;
    EXPECT_EQ(frigate->mIsFullyCharged != 0, c.expectedFull) << c.name;
  }
}

TEST_F(FrigateChargeTest, TheChargeBitIsSentWhileChargingOrFull)
{
  struct Case
  {
    bool charging;
    bool full;
    uint8 expected;
  };
  const Case cases[] = {{false, false, 0x00}, {true, false, 0x04}, {false, true, 0x04}, {true, true, 0x04}};
  for (const Case& c : cases)
  {
    SkirmishMissileFrigate* frigate = MakeFrigate();
    frigate->mIsCharging = c.charging;
    frigate->mIsFullyCharged = c.full;
    // The mask drops the other bits, so only the charge bit is judged. A failure prints both
    // inputs, for example "10" for charging but not full.
    EXPECT_EQ(frigate->GetReplicationFlags() & 0x04, c.expected) << c.charging << c.full;
  }
}

TEST_F(FrigateChargeTest, ChargingEffectsTakeTurnsAfterEachShot)
{
  SkirmishMissileFrigate* frigate = MakeFrigate();
  // No effects: nothing to advance.
  frigate->AdvanceChargingParticle();
  EXPECT_EQ(frigate->mActiveParticleIndex, 0);

  for (int32 i = 0; i < 3; ++i)
  {
    ZOParticleSystemDonk* effect = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), frigate);
    effect->SetParticleSystem(MakeParticleSystem());
    frigate->mChargingDonk.Append(effect);
  }
  // With three effects the index goes 0, 1, 2 and wraps to 0, so the fourth advance lands on 1
  // again.
  const int32 expected[] = {1, 2, 0, 1};
  for (int32 expectedIndex : expected)
  {
    frigate->mChargingDonk[frigate->mActiveParticleIndex]->SetIsSpawning(1);
    frigate->AdvanceChargingParticle();
    EXPECT_EQ(frigate->mActiveParticleIndex, expectedIndex);
  }
  // The current effect is not spawning: it keeps its turn.
  frigate->AdvanceChargingParticle();
  // Effect 1 was set spawning on the second pass, so this also relies on it having stopped since
  // its turn ended.
  EXPECT_EQ(frigate->mActiveParticleIndex, 1);
}

TEST_F(FrigateChargeTest, TheChargeGrowsWhileChargingAndADiveStopsIt)
{
  SkirmishMissileFrigate* frigate = MakeFrigate();
  gFrameDeltaTime = 0.25f;
  frigate->Tick();
  EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, 0.0f);
  frigate->StartCharging();
  frigate->Tick();
  frigate->Tick();
  // Two ticks of 0.25 s give 0.5; the tick before StartCharging added nothing.
  EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, 0.5f);
  frigate->StartDiveIn();
  EXPECT_EQ(frigate->mIsCharging, 0);
  frigate->Tick();
  // The dive ends the growth but keeps the 0.5 s already gained; ResetCharge is what brings it
  // back to zero.
  EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, 0.5f);
  frigate->ResetCharge();
  EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, 0.0f);
}
}  // namespace
