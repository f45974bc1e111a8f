// The ship's tick and movement update: assertions, the boost drain, the velocity step (and a
// local pilot's coasting), the movement precedence, formations, the warp-in, the distance flown
// and the hit filter.
#include <gtest/gtest.h>

#include "tests/velmora/ships/ShipFlightFixture.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

namespace
{
// Drives a ship by hand and compares what one update leaves in its fields with worked numbers.
// Tests make a ship through the inherited fixture, set its state directly, then call Tick for
// whole-frame effects or a narrower step such as UpdateVelocity, UpdateFormation or
// UpdateMovementState to leave the rest of the frame out. Time is shared global state: the step
// length is 0.1 s, while gGameTime moves only where a test moves it. Role and wingman list also
// outlive a case, so tests that change them put them back. The formation tests use a second
// fixture that builds a leader and one slot.
class ShipFlightTest : public ZTShipFlightTest
{
protected:
  // A flying ship of faction 1; a local human flies it with the game's own pilot brain.
  SkirmishShip* MakeShipFlownBy(EPilot inPilot, int32 inController)
  {
    // Only the local human needs the other maker: the coasting test looks up a local human brain
    // on the ship's avatar and sets its stick input. The maker takes no faction or place, unlike
    // the common one.
    return inPilot == ELocalHuman
               ? MakeLocalPilotFlyingShip(inController)
               : MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), inPilot, inController);
  }

  // Searches for a part of the text in every assertion recorded so far, so a test that checks two
  // stages has to clear Fatals() between them or an old message would satisfy the second check.
  bool FatalMentions(const char16_t* inText)
  {
    for (const std::u16string& text : Fatals())
      if (text.find(inText) != std::u16string::npos)
        return true;
    return false;
  }
};

TEST_F(ShipFlightTest, TheTickAssertsAMainDonkInTheWorldAndALiveShip)
{
  // A ship straight from MakeShip lacks the world placement that MakeFlyingShip provides. The
  // failed assertion is recorded and the test runs on, so it can be read back afterwards.
  SkirmishShip* bare = MakeShip();
  bare->Tick();
  EXPECT_TRUE(FatalMentions(u"mMainDonk->mOctreeNode"));

  // Without this the first assertion would still be listed and the check that a healthy tick
  // records nothing would fail.
  Fatals().clear();
  SkirmishShip* ship = MakeFlyingShip();
  ship->Tick();
  EXPECT_TRUE(Fatals().empty());
  ship->SetFlags(EOF_IsDestroyed);
  ship->Tick();
  EXPECT_TRUE(FatalMentions(u"!IsDestroyed()"));
  ship->ClearFlags(EOF_IsDestroyed);
}

TEST_F(ShipFlightTest, BoostDrainsEnergyAndStopsWhenItWouldRunOut)
{
  ZTPlayedSounds sounds;
  ZOObject* dry = sounds.MakeSound();
  struct Case
  {
    // Printed with a failed check, since the loop alone would not tell which row went wrong.
    const char* name;
    ZTShipFlightTest::EPilot pilot;
    float energy;
    bool diving;
    float expectedEnergy;
    bool expectedBoosting;
    bool expectedDrySound;
  };
  // Cost 50 a second, frames of 0.1 s: 5 a frame.
  const Case cases[] = {
      {"drains", ELocalHuman, 20.0f, false, 15.0f, true, false},
      {"exactly empty stops, energy kept", ELocalHuman, 5.0f, false, 5.0f, false, true},
      {"short stops, energy kept", ELocalHuman, 3.0f, false, 3.0f, false, true},
      {"a bot hears nothing", EBot, 3.0f, false, 3.0f, false, false},
      {"a remote human hears nothing", ERemoteHuman, 3.0f, false, 3.0f, false, false},
      {"a dive boosts for free", ELocalHuman, 3.0f, true, 3.0f, true, false},
  };
  int32 controller = 0;
  for (const Case& c : cases)
  {
    sounds.Clear();
    // Ships of earlier rows are not removed here, so each row takes a controller index of its own.
    SkirmishShip* ship = MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), c.pilot, controller++);
    ship->mDryBoostSound = dry;
    // 50 a second over 0.1 s costs 5. With 20 the ship pays and keeps 15; with exactly 5 it does
    // not pay, keeps the 5 and stops boosting, so the energy must be more than the cost, not just
    // equal to it.
    ship->mBoostEnergyCost = 50.0f;
    ship->mEnergy = c.energy;
    ship->mCurrentlyEnergyBoosting = 1;
    ship->mDivingInfo.mIsDiving = c.diving ? 1 : 0;
    // The dive starts now and its transition lasts 10 s, so it is still under way in the single
    // tick of 0.1 s. These dive fields are filled in for the other rows too, which shows that
    // mShouldUseBoosting does nothing without mIsDiving.
    ship->mDivingInfo.mDiveTransitionDuration = 10.0f;
    ship->mDivingInfo.mDiveStartTime = gGameTime;
    ship->mDivingInfo.mShouldUseBoosting = 1;
    ship->Tick();
    EXPECT_FLOAT_EQ(ship->mEnergy, c.expectedEnergy) << c.name;
    EXPECT_EQ(ship->mCurrentlyEnergyBoosting != 0, c.expectedBoosting) << c.name;
    bool heard = false;
    // Looks for the one sound among all that were played, so another sound in the same tick
    // neither passes nor fails the row.
    for (const ZTPlayedSounds::Played& played : sounds.Sounds())
      heard = heard || played.mSound == dry;
    EXPECT_EQ(heard, c.expectedDrySound) << c.name;
  }
}

TEST_F(ShipFlightTest, TheBoostTrailSpawnsExactlyWhileBoosting)
{
  SkirmishShip* ship = MakeFlyingShip();
  ship->mBoostTrail = MakeTrail(ship);
  // With no cost, the drain in Tick does not end the boost, and the flag set in the loop is the
  // only thing that decides about the trail.
  ship->mBoostEnergyCost = 0.0f;
  // The order covers starting, staying on, stopping and starting again on the same trail object,
  // so a trail that could be started only once would fail at the last step.
  const bool boosting[] = {true, true, false, true};
  for (bool on : boosting)
  {
    ship->mCurrentlyEnergyBoosting = on ? 1 : 0;
    ship->Tick();
    EXPECT_EQ(ship->mBoostTrail->IsSpawning(), on);
    // Thrust parameter of the boost trail is always full.
    const ZCVector4 param = ParticleParam(ship->mBoostTrail, u"thrustAmount");
    EXPECT_EQ(param.mX, 1.0f);
    EXPECT_EQ(param.mW, 1.0f);
  }
}

TEST_F(ShipFlightTest, VelocityStep)
{
  struct Case
  {
    const char* name;
    ZCVector3 velocity;
    ZCVector3 desired;
    float slowMo;
    float acceleration;
    bool boosting;
    // The whole velocity after one step. The length of a step is acceleration x slow motion
    // squared x 0.1 x 10, doubled by a boost: at half slow motion 1 x 0.25 x 0.1 x 10 = 0.25.
    ZCVector3 expected;
  };
  // Frames of 0.1 s, air acceleration and deceleration 10 (deceleration 4 where said).
  const Case cases[] = {
      {"accelerates by k x dt x accel", {0, 0, 0}, {40, 0, 0}, 1.0f, 1.0f, false, {1, 0, 0}},
      {"reaches a near target exactly", {39.5f, 0, 0}, {40, 0, 0}, 1.0f, 1.0f, false, {40, 0, 0}},
      {"half slow motion: a quarter of the step", {0, 0, 0}, {40, 0, 0}, 0.5f, 1.0f, false, {0.25f, 0, 0}},
      {"boost multiplies the step", {0, 0, 0}, {40, 0, 0}, 1.0f, 1.0f, true, {2, 0, 0}},
      {"a step never exceeds 255", {0, 0, 0}, {1000, 0, 0}, 1.0f, 1000.0f, false, {255, 0, 0}},
      {"zero desire decelerates", {10, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, false, {9.6f, 0, 0}},
      {"the step is along the difference", {0, 0, 0}, {30, 40, 0}, 1.0f, 1.0f, false, {0.6f, 0.8f, 0}},
      // The vertical velocity is not part of v: d = desired - (v with z 0) is added to it.
      {"vertical part kept", {0, 0, 5}, {0.5f, 0, 0}, 1.0f, 1.0f, false, {0.5f, 0, 5}},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    // Differs from the air acceleration of 10 so that the result tells which was used: braking
    // from 10 takes off 4 x 0.1 = 0.4 and leaves 9.6, where the acceleration would leave 9.
    ship->mAirDecel = 4.0f;
    ship->mVelocity = c.velocity;
    ship->mDesiredVelocity = c.desired;
    ship->mSlowMoPowerUpMultiplier = c.slowMo;
    ship->mCachedAcceleration = c.acceleration;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    ship->UpdateVelocity();
    EXPECT_NEAR(ship->mVelocity.mX, c.expected.mX, 1e-4f) << c.name;
    EXPECT_NEAR(ship->mVelocity.mY, c.expected.mY, 1e-4f) << c.name;
    EXPECT_NEAR(ship->mVelocity.mZ, c.expected.mZ, 1e-4f) << c.name;
  }
}

// A human on this machine who lets go of the stick coasts at the air deceleration whatever the
// ship was told to reach; a boost, a held stick, a wing slot, a bot or a human's ship seen on the
// host take the usual step.
TEST_F(ShipFlightTest, ALocalPilotLettingGoCoastsAtTheAirDeceleration)
{
  struct Case
  {
    const char* name;
    ZTShipFlightTest::EPilot pilot;
    bool input;
    // Slots count from 0 and -1 means none, so 0 has to behave like a later slot; a test for a
    // slot above 0 would let the first wingman coast.
    int32 slot;
    bool boosting;
    bool leader;
    float expectedX;
  };
  // From 10 toward a wish of 20 along x, frames of 0.1 s, acceleration 1: the air acceleration
  // 10 steps 1, the air deceleration 4 steps 0.4, a boost doubles the usual step, a leader's
  // averaged acceleration 3 triples either.
  const Case cases[] = {
      {"local pilot, stick let go", ELocalHuman, false, -1, false, false, 10.4f},
      {"local pilot leading: the leader's acceleration", ELocalHuman, false, -1, false, true, 11.2f},
      {"local pilot, stick held", ELocalHuman, true, -1, false, false, 11.0f},
      {"local pilot in a wing slot", ELocalHuman, false, 0, false, false, 11.0f},
      {"local pilot in a later wing slot", ELocalHuman, false, 2, false, false, 11.0f},
      {"local pilot boosting", ELocalHuman, false, -1, true, false, 12.0f},
      {"a human's ship on the host", ERemoteHuman, false, -1, false, false, 11.0f},
      {"a bot", EBot, false, -1, false, false, 11.0f},
      {"a bot boosting", EBot, false, -1, true, false, 12.0f},
  };
  int32 controller = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = MakeShipFlownBy(c.pilot, controller++);
    ship->mAirDecel = 4.0f;
    ship->mVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
    // The wish is faster than the present speed, so even coasting moves the ship toward it.
    // Coasting changes the size of the step and not its target.
    ship->mDesiredVelocity = ZCVector3(20.0f, 0.0f, 0.0f);
    ship->mLocationInWing = c.slot;
    ship->mCurrentlyEnergyBoosting = c.boosting ? 1 : 0;
    if (c.leader)
    {
      SkirmishFormation* formation =
          ZFCreateObjectOfClass<SkirmishFormation>(ZUID(), mSpawnSector->GetAbsoluteContainer());
      formation->mLeader = ship;
      ship->mOurCurrentFormation = formation;
      // Set by hand and kept, since UpdateFormation is not called here. Coasting then steps 3 x
      // 0.1 x 4 = 1.2, from 10 to 11.2.
      ship->mTopAccelMod = 3.0f;
    }
    SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(ship->mAvatar);
    // Bots and remote humans may have no such brain, so the input column matters only where one is
    // found. The held stick points along y while the wish lies along x: that it is held counts,
    // not its direction, and the velocity gains no y.
    if (brain)
      brain->mAdjustedInputDirection = c.input ? ZCVector3(0.0f, 1.0f, 0.0f) : ZCVector3(0.0f, 0.0f, 0.0f);
    ship->UpdateVelocity();
    EXPECT_NEAR(ship->mVelocity.mX, c.expectedX, 1e-4f);
    EXPECT_EQ(ship->mVelocity.mY, 0.0f);
  }
}

// The coasting step keeps the cap of 255 of every step.
TEST_F(ShipFlightTest, ALocalPilotsCoastingStepIsCapped)
{
  SkirmishShip* ship = MakeShipFlownBy(ELocalHuman, 0);
  // The uncapped step would be 10000 x 0.1 = 1000 and stop the ship dead; the cap leaves 1000 -
  // 255 = 745.
  ship->mAirDecel = 10000.0f;
  ship->mVelocity = ZCVector3(1000.0f, 0.0f, 0.0f);
  ship->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  ship->UpdateVelocity();
  EXPECT_FLOAT_EQ(ship->mVelocity.mX, 745.0f);
}

// A ship that never joined a formation holds no slot.
TEST_F(ShipFlightTest, ANewShipHoldsNoWingSlot)
{
  ASSERT_NE(SkirmishShip::sClass->mObjectTemplate, nullptr);
  // The class template is checked as well as a made ship, because a field left at zero would read
  // as the first slot and not as no slot.
  EXPECT_EQ(static_cast<SkirmishShip*>(SkirmishShip::sClass->mObjectTemplate)->mLocationInWing, -1);
  SkirmishShip* ship = MakeShip();
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->mLocationInWing, -1);
  ZCVector3 offset;
  EXPECT_FALSE(ship->GetFormationSlotOffset(offset));
}

TEST_F(ShipFlightTest, ANegativeFrameTimeIsAnAssertion)
{
  SkirmishShip* ship = MakeFlyingShip();
  // The assertion text names gDeltaTime, and that wording is what the check below matches;
  // changing the message breaks this test.
  gFrameDeltaTime = -0.1f;
  ship->UpdateVelocity();
  EXPECT_TRUE(FatalMentions(u"gDeltaTime >= 0"));
}

TEST_F(ShipFlightTest, MovementPrecedence)
{
  struct Case
  {
    const char* name;
    bool dying;
    float loopTime;
    bool stunned;
    bool diving;
    bool expectVelocityChange;
    bool expectYawRate;
  };
  // Rows switch on lower-ranking states together with the one under test. Dying also has stun and
  // dive set, for example, so the row passes only if death is looked at first, then the loop, the
  // stun and the dive.
  const Case cases[] = {
      {"free flight", false, 0.0f, false, false, true, true},
      {"dying: nothing", true, 0.0f, true, true, false, false},
      {"looping: nothing", false, 1.0f, true, true, false, false},
      {"stunned: turning only", false, 0.0f, true, true, false, true},
      {"diving: the dive, at rest", false, 0.0f, false, true, false, false},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ship->mDesiredVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
    ship->mDesiredRotation = ZCEulerRot(0, 1000, 0);
    ship->mOurEMPRotation = ZCEulerRot(0, 500, 0);
    ship->mIsInDeathSequence = c.dying ? 1 : 0;
    ship->mLoopTime = c.loopTime;
    ship->mIsEMPd = c.stunned ? 1 : 0;
    ship->mDivingInfo.mIsDiving = c.diving ? 1 : 0;
    ship->mDivingInfo.mDiveTransitionDuration = 10.0f;
    ship->mDivingInfo.mDiveStartTime = gGameTime;
    // The dive begins and ends where the ship already is, so it has no way to cover and the row
    // can expect no velocity. The wish of 10 along x must not leak through either.
    ship->mDivingInfo.mStartingLocation = ship->mLocation;
    ship->mDivingInfo.mDesiredLocation = ship->mLocation;
    ship->UpdateMovementState();
    EXPECT_EQ(!ship->mVelocity.IsZero(), c.expectVelocityChange) << c.name;
    EXPECT_EQ(ship->mRotationVelocity.mYaw != 0, c.expectYawRate) << c.name;
    // Checks the spin only where the stun wins; the dying and looping rows are stunned as well but
    // must not turn.
    if (c.stunned && !c.dying && c.loopTime == 0.0f)
    {
      // Stunned: the wish becomes the current rotation plus the stun's spin.
      EXPECT_EQ(ship->mDesiredRotation.mYaw, 500) << c.name;
      // The spin of 500 is to be reached within one frame, so the rate is 500 / 0.1 = 5000.
      EXPECT_EQ(ship->mRotationVelocity.mYaw, 5000) << c.name;
    }
  }
}

// Holds one formation with a single slot and a leader at the origin; wingmen are added by each
// test through Join.
class FormationTest : public ZTShipFlightTest
{
protected:
  void SetUp() override
  {
    // The base set-up comes first, since the lines after it build on inherited members such as
    // mSpawnSector.
    ZTShipFlightTest::SetUp();
    mFormation = ZFCreateObjectOfClass<SkirmishFormation>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    FormationOffset slot;
    // Relative to the leader: 10 behind and 10 to the side. With the leader at the origin facing
    // +x, the slot's place in the world has the same numbers.
    slot.mWingOffset = ZCVector3(-10.0f, 10.0f, 0.0f);
    mFormation->mFormationOffsets.Append(slot);
    mLeader = MakeFlyingShip();
    mFormation->mLeader = mLeader;
    mLeader->mOurCurrentFormation = mFormation;
    mLeader->UpdateTransforms();
  }

  // Links both directions by hand, ship to formation and formation to ship, without any of the
  // game's own joining code. The slot is not checked against mFormationOffsets, so pass 0 for a
  // slot that exists.
  SkirmishShip* Join(SkirmishShip* inShip, int32 inSlot)
  {
    inShip->mOurCurrentFormation = mFormation;
    inShip->mLocationInWing = inSlot;
    inShip->mLeaveFormationDistance = 100.0f;
    mFormation->mWingmen.Append(inShip);
    return inShip;
  }

  SkirmishFormation* mFormation = nullptr;
  SkirmishShip* mLeader = nullptr;
};

TEST_F(FormationTest, TheLeaderAveragesOnlyItsOwnValuesBySlowMotion)
{
  mLeader->mCachedTopSpeed = 40.0f;
  mLeader->mCachedAcceleration = 4.0f;
  mLeader->mSlowMoPowerUpMultiplier = 0.5f;
  SkirmishShip* wing = Join(MakeFlyingShip(ZCVector3(-10.0f, 10.0f, 0.0f)), 0);
  wing->mCachedTopSpeed = 30.0f;
  wing->mCachedAcceleration = 2.0f;
  // Must not enter the average. If the wingman's own slow motion counted, the speed would come out
  // as (20 + 7.5) / 2 = 13.75 and not 25.
  wing->mSlowMoPowerUpMultiplier = 0.25f;
  // A null entry must neither be followed nor raise the divisor: dividing by three would give
  // about 16.7.
  mFormation->mWingmen.Append(nullptr);
  mLeader->UpdateFormation();
  // (40 x 0.5 + 30) / 2 and (4 x 0.5 + 2) / 2: the null wingman does not count.
  EXPECT_FLOAT_EQ(mLeader->mTopSpeedMod, 25.0f);
  EXPECT_FLOAT_EQ(mLeader->mTopAccelMod, 2.0f);
  // The leader's velocity step then uses mTopAccelMod x s^2: 2 x 0.25 x 0.1 x 10.
  mLeader->mDesiredVelocity = ZCVector3(10.0f, 0.0f, 0.0f);
  // The averaged 2 replaces the leader's own cached 4, which would have given a velocity of 1.
  mLeader->UpdateVelocity();
  EXPECT_NEAR(mLeader->mVelocity.mX, 0.5f, 1e-5f);
}

TEST_F(FormationTest, AWingmanSteersToItsSlot)
{
  struct Case
  {
    const char* name;
    ZCVector3 location;
    ZCVector3 leaderVelocity;
    // Worked from the distance to the slot: 3 / 0.5 = 6, plus a leader speed of 4 gives 10, and
    // 100 / 0.5 = 200 is cut to 127.
    float expectedSpeed;
  };
  // The slot lies at (-10, 10, 0) with the leader at rest at the origin, facing +x.
  const Case cases[] = {
      {"|offset| / 0.5", {-10.0f, 7.0f, 0.0f}, {0, 0, 0}, 6.0f},
      {"plus the leader's speed", {-10.0f, 7.0f, 0.0f}, {4, 0, 0}, 10.0f},
      {"capped at 127", {-10.0f, -90.0f, 0.0f}, {0, 0, 0}, 127.0f},
      // A unit away behind a fast leader: 22 x 0.1 s would overshoot, so 1 / 0.1 s.
      {"arrives in one frame when close", {-10.0f, 9.0f, 0.0f}, {20, 0, 0}, 10.0f},
      {"z ignored", {-10.0f, 7.0f, 25.0f}, {0, 0, 0}, 6.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* wing = Join(MakeFlyingShip(c.location), 0);
    // The leader's speed is added as a plain number along the way to the slot, not as a vector: 6
    // along y and 4 along x would have a length of only about 7.2, while the row expects 10. The
    // leader itself stays put, as only the wingman is updated.
    mLeader->mVelocity = c.leaderVelocity;
    wing->UpdateFormation();
    EXPECT_NEAR(wing->mDesiredVelocity.GetLength(), c.expectedSpeed, 1e-3f) << c.name;
    EXPECT_EQ(wing->mDesiredVelocity.mZ, 0.0f) << c.name;
    // The length alone would also accept a ship flying away from its slot; all rows start below it
    // in y.
    EXPECT_GT(wing->mDesiredVelocity.mY, 0.0f) << c.name;
    // Empties the list so that the next row's ship is the only one in slot 0.
    mFormation->mWingmen.Clear();
  }
}

TEST_F(FormationTest, AFarWingmanLeavesOnlyOnItsOwnMachine)
{
  struct Case
  {
    const char* name;
    ZTShipFlightTest::EPilot pilot;
    bool expectedOffset;
  };
  const Case cases[] = {{"own machine", ELocalHuman, false}, {"another machine", ERemoteHuman, true}};
  for (const Case& c : cases)
  {
    // About 510 from its slot, well past the leave distance of 100 set by Join. For another
    // machine's ship the offset is still handed out, as leaving is not decided here.
    SkirmishShip* wing = Join(MakePilotedFlyingShip(1, ZCVector3(500.0f, 0.0f, 0.0f), c.pilot), 0);
    ZCVector3 offset;
    EXPECT_EQ(wing->GetFormationSlotOffset(offset), c.expectedOffset) << c.name;
    // Without a slot there is no offset on either machine. The remote row shows this best, since
    // it got one a moment ago.
    wing->mLocationInWing = -1;
    EXPECT_FALSE(wing->GetFormationSlotOffset(offset)) << c.name;
  }
}

TEST_F(FormationTest, LeavingAsksTheAvatarLogicOnce)
{
  constexpr int32 kChannel = 24;
  // As a client, the game treats the connected peer as its host, the receiver of the request to
  // leave.
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* toHost = EngineConnectionTo(host);
  ASSERT_NE(toHost, nullptr);
  // The channel has to exist at both ends, on the engine's connection here and on the peer's side
  // next, before a call can be carried over it.
  ASSERT_NE(toHost->CreateChannel(kChannel), nullptr);
  ASSERT_NE(OpenPeerChannel(host, uint16(kChannel)), nullptr);
  SkirmishAvatarLogicProxy* logic =
      ZFCreateObjectOfClass<SkirmishAvatarLogicProxy>(ZUID(u"WingLogic", 1), mSpawnSector->GetAbsoluteContainer());
  logic->mNetChannelIndex = kChannel;

  SkirmishShip* wing = Join(MakePilotedFlyingShip(1, ZCVector3(500.0f, 0.0f, 0.0f), ELocalHuman), 0);
  // The request goes through the avatar's logic, so the proxy tied to the test channel is put in
  // its place and the call can be read at the peer.
  wing->mAvatar->mAvatarLogic = logic;
  ZCVector3 offset;
  // Asking for the offset is what triggers the leaving: the function refuses and sends the request
  // as a side effect.
  EXPECT_FALSE(wing->GetFormationSlotOffset(offset));
  StepFrames(3);

  int32 leaveIndex = -1;
  SkirmishAvatarLogicProxy::sClass->mReceiveFunctionMap.Get(ZUID(u"LeaveFormation", 1), leaveIndex);
  const std::vector<ZTBytes>& calls = Received(host, kChannel);
  // Exactly one call. The size checks are ASSERTs because the lines after them index into the
  // bytes.
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_GE(calls[0].size(), 5u);
  EXPECT_EQ(calls[0][0], 0x0B);
  // Bytes 1 to 4 carry the function's index, low byte first: 2, 1, 0, 0 would be 258. Comparing
  // with the receive map keeps the test free of a fixed index.
  EXPECT_EQ(int32(calls[0][1] | calls[0][2] << 8 | calls[0][3] << 16 | calls[0][4] << 24), leaveIndex);
  SetRole(ENPT_SinglePlayer);
}

TEST_F(FormationTest, TheWingmansYawIsClampedToMaskedBoundsOfTheLeadersWish)
{
  struct Case
  {
    const char* name;
    int32 leaderYaw;
    int32 wish;
    // The mask rounds a bound down to a multiple of 2048: 10000 - 4096 = 5904 becomes 4096, and
    // 10000 + 4096 = 14096 becomes 12288. The range is therefore not symmetric around the leader's
    // yaw.
    int32 expected;
  };
  // Freedom 4096: the bounds are (yaw -/+ 4096) & 0xF800.
  const Case cases[] = {
      {"inside", 10000, 9000, 9000},
      {"below: the masked low bound", 10000, 0, 4096},
      {"above: the masked high bound", 10000, 20000, 12288},
      // A negative low bound masks to 61440; the signed compares then end on the high bound.
      {"negative low bound", 1000, 0, 4096},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* wing = Join(MakeFlyingShip(ZCVector3(-10.0f, 9.0f, 0.0f)), 0);
    wing->mShouldRotateInFormation = 1;
    wing->mCachedAngleOfFreedom = 4096;
    // Pitch 123 and roll 7 tell the axes apart: the wingman takes over the pitch, but its roll is
    // expected to be 0 and not 7.
    mLeader->mDesiredRotation = ZCEulerRot(123, c.leaderYaw, 7);
    wing->mDesiredRotation = ZCEulerRot(0, c.wish, 0);
    wing->UpdateFormation();
    EXPECT_EQ(wing->mDesiredRotation.mYaw, c.expected) << c.name;
    EXPECT_EQ(wing->mDesiredRotation.mPitch, 123) << c.name;
    EXPECT_EQ(wing->mDesiredRotation.mRoll, 0) << c.name;
    mFormation->mWingmen.Clear();
  }
  // Without free rotation the leader's wish is copied whole.
  SkirmishShip* wing = Join(MakeFlyingShip(ZCVector3(-10.0f, 9.0f, 0.0f)), 0);
  mLeader->mDesiredRotation = ZCEulerRot(1, 2, 3);
  wing->UpdateFormation();
  EXPECT_EQ(wing->mDesiredRotation.mYaw, 2);
  EXPECT_EQ(wing->mDesiredRotation.mRoll, 3);
}

TEST_F(ShipFlightTest, WarpInGrowsFromItsStartSpotToTheSpawnPlace)
{
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(100.0f, 0.0f, 0.0f));
  // Only x is stretched: the ship begins five times as long and shrinks to scale 1 while it moves
  // forward.
  ship->mWarpChange = ZCVector3(5.0f, 1.0f, 1.0f);
  ship->mWarpTime = 2.0f;
  ship->mSpawnTime = gGameTime;
  ship->mIsWarping = 1;
  ship->mWarpParticle = MakeParticleSystem();
  // Drops earlier entries so that the counts below cover this warp alone.
  gParticleSpawnLog.Clear();

  // Length 2, warp length 10: the start spot lies 4 behind along the forward axis (+x).
  ship->Tick();
  EXPECT_FLOAT_EQ(ship->mStartOfWarpSpot.mX, 96.0f);
  EXPECT_FLOAT_EQ(ship->mSpawnLocation.mX, 100.0f);
  ASSERT_EQ(gParticleSpawnLog.GetLength(), 1);
  // The particle appears 1 behind the spawn place, not at the start spot 4 behind. It is spawned
  // once; the count is still 1 at half way.
  EXPECT_FLOAT_EQ(gParticleSpawnLog[0].mLocation.mX, 99.0f);
  EXPECT_FLOAT_EQ(ship->mScale.mX, 5.0f);
  EXPECT_FLOAT_EQ(ship->mLocation.mX, 96.0f);

  // Half way: scale lerp(5, 1, 0.5), place half way.
  gGameTime += 1.0f;
  ship->Tick();
  EXPECT_FLOAT_EQ(ship->mScale.mX, 3.0f);
  EXPECT_FLOAT_EQ(ship->mLocation.mX, 98.0f);
  EXPECT_EQ(gParticleSpawnLog.GetLength(), 1);
  // The ship does not turn during the warp.
  EXPECT_EQ(ship->mRotationVelocity.mYaw, 0);

  // 2.5 s have now passed of 2. The overshoot must not carry on the blend: scale and place end
  // exactly at 1 and 100.
  gGameTime += 1.5f;
  // When the warp ends, the current rotation becomes the wish, so the ship does not begin to turn
  // toward an older one.
  ship->mRotation.mYaw = 77;
  ship->Tick();
  EXPECT_EQ(ship->mIsWarping, 0);
  EXPECT_FLOAT_EQ(ship->mScale.mX, 1.0f);
  EXPECT_FLOAT_EQ(ship->mLocation.mX, 100.0f);
  EXPECT_EQ(ship->mDesiredRotation.mYaw, 77);
}

TEST_F(ShipFlightTest, AWarpOfNoLengthEndsAtOnceWithoutNaN)
{
  SkirmishShip* ship = MakeFlyingShip(ZCVector3(10.0f, 0.0f, 0.0f));
  ship->mWarpChange = ZCVector3(3.0f, 1.0f, 1.0f);
  // No time has passed either, so a plain progress of elapsed / duration would be 0 / 0. A NaN
  // equals nothing, so the scale and place checks would catch it.
  ship->mWarpTime = 0.0f;
  ship->mSpawnTime = gGameTime;
  ship->mIsWarping = 1;
  ship->Tick();
  EXPECT_EQ(ship->mIsWarping, 0);
  EXPECT_FLOAT_EQ(ship->mScale.mX, 1.0f);
  EXPECT_FLOAT_EQ(ship->mLocation.mX, 10.0f);
}

TEST_F(ShipFlightTest, TheDistanceFlownGrowsLastInTheTick)
{
  SkirmishShip* ship = MakeFlyingShip();
  ship->mVelocity = ZCVector3(30.0f, 40.0f, 0.0f);
  // Wish and velocity agree, so the speed stays at 50 and each tick adds 50 x 0.1 = 5.
  ship->mDesiredVelocity = ship->mVelocity;
  ship->Tick();
  ship->Tick();
  EXPECT_NEAR(ship->mKMTravelled, 10.0f, 1e-4f);
}

TEST_F(ShipFlightTest, TheOwnShipOfAClientReportsItsMovementOnItsPeriod)
{
  struct Case
  {
    const char* name;
    int32 role;
    ZTShipFlightTest::EPilot pilot;
    bool warping;
    // Shows whether the timer runs at all: 0.1 only for a client's own ship out of warp, 0 for the
    // others.
    float expectedAfterOne;
  };
  // Period 0.15 s, frames of 0.1 s: the second frame passes the period, sends and starts over.
  const Case cases[] = {
      {"own ship on a client", ENPT_Client, ELocalHuman, false, 0.1f},
      {"a remote player's ship", ENPT_Client, ERemoteHuman, false, 0.0f},
      {"on the host", ENPT_Host, ELocalHuman, false, 0.0f},
      {"while warping", ENPT_Client, ELocalHuman, true, 0.0f},
  };
  int32 controller = 0;
  for (const Case& c : cases)
  {
    SetRole(c.role);
    SkirmishShip* ship = MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), c.pilot, controller++);
    ship->mTimeBetweenReplications = 0.15f;
    ship->mTimeSinceLastReplication = 0.0f;
    ship->mIsWarping = c.warping ? 1 : 0;
    // Long enough for the warp to outlast both ticks; a warp that ended would let the timer start.
    ship->mWarpTime = 100.0f;
    ship->mSpawnTime = gGameTime;
    ship->Tick();
    EXPECT_FLOAT_EQ(ship->mTimeSinceLastReplication, c.expectedAfterOne) << c.name;
    ship->Tick();
    // For the own ship 0.2 has passed 0.15 and the timer restarts at 0, not at the 0.05 left over.
    // In the other rows it never ran.
    EXPECT_FLOAT_EQ(ship->mTimeSinceLastReplication, 0.0f) << c.name;
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(ShipFlightTest, CanCollideWith)
{
  SkirmishShip* ship = MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), ERemoteHuman);
  ZOAvatar* other = MakeAvatar(true);
  struct Case
  {
    const char* name;
    ZOClass* ownerClass;
    ZOAvatar* ownerAvatar;
    bool expected;
  };
  // Only the ship's own projectiles and plain mines pass through it. The disguise mine is the
  // exception and blocks even its owner.
  const Case cases[] = {
      {"own projectile", SkirmishBullet::sClass, ship->mAvatar, false},
      {"own mine", SkirmishMine::sClass, ship->mAvatar, false},
      {"own disguise mine", SkirmishDisguiseMine::sClass, ship->mAvatar, true},
      {"foreign projectile", SkirmishBullet::sClass, other, true},
      {"projectile without avatar", SkirmishBullet::sClass, nullptr, true},
      {"no owner", nullptr, nullptr, true},
  };
  for (const Case& c : cases)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    if (c.ownerClass)
    {
      // The cast is unchecked, so a class added to the table must derive from ZEEntity.
      ZEEntity* owner = static_cast<ZEEntity*>(
          ZFCreateObject(c.ownerClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
      owner->mAvatar = c.ownerAvatar;
      donk->mOwner = owner;
    }
    EXPECT_EQ(ship->ShouldBlock(donk), c.expected) << c.name;
  }
  // A ship without an avatar collides with everything.
  SkirmishShip* lone = MakeFlyingShip();
  ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  // Neither ship nor bullet has an avatar here. Two nulls must not be taken for the same owner, or
  // such a ship would let every unowned shot through.
  donk->mOwner = ZFCreateObjectOfClass<SkirmishBullet>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  EXPECT_TRUE(lone->ShouldBlock(donk));
}

TEST_F(ShipFlightTest, AReplicatedCreationStartsTheShipsLifeNow)
{
  SkirmishShip* ship = MakeFlyingShip();
  // A value far from the new time, so the check fails if the replication leaves the field alone.
  ship->mSpawnTime = 0.0f;
  gGameTime = 321.0f;
  ship->HandleClientReceivedReplication();
  EXPECT_FLOAT_EQ(ship->mSpawnTime, 321.0f);
}
}  // namespace
