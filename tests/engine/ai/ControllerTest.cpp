// The AI component controller: components made from templates, the lookup by class, and the
// rule that holds every component back while the bot waits for its ship.
#include <gtest/gtest.h>

#include "engine/ai/NavMeshInteractor.h"
#include "tests/engine/ai/AITestWorld.h"

// Counts live in static maps keyed by component address, so a test can read them through a plain
// ZOAIComponent pointer. Reading with operator[] inserts a zero for a component that has heard
// nothing, so a held-back counter reads 0.
std::map<const ZOAIComponent*, int> ZTCountingComponent::sTicks;
std::map<const ZOAIComponent*, int> ZTCountingComponent::sAttacks;
ZREFL_DEFINE_CLASS(ZTCountingComponent, ZTCOUNTINGCOMPONENT_MEMBERS)

class ControllerTest : public ZTAIWorldTest
{
protected:
  // Templates (in the spawn sector's container): a state machine, a spotter seeing 42, a counter.
  void MakeTemplates()
  {
    ZOObject* container = mSpawnSector->GetAbsoluteContainer();
    // The order of the appends matters: the tests rely on the state machine at index 0, the
    // spotter at 1 and the counter at 2.
    mTemplates.Append(static_cast<ZOAIComponent*>(
        ZFCreateObject(ZOAICStateMachine::sClass, ZUID(), container, nullptr, nullptr, 0)));
    ZOAICSpotter* spotter =
        static_cast<ZOAICSpotter*>(ZFCreateObject(ZOAICSpotter::sClass, ZUID(), container, nullptr, nullptr, 0));
    spotter->mVisibilityRadius = 42.0f;
    mTemplates.Append(spotter);
    mTemplates.Append(static_cast<ZOAIComponent*>(
        ZFCreateObject(ZTCountingComponent::sClass, ZUID(), container, nullptr, nullptr, 0)));
  }

  ZUArray<ZOAIComponent*> mTemplates;
};

TEST_F(ControllerTest, SetComponentsMakesFreshComponentsFromTemplates)
{
  MakeTemplates();
  mController.SetComponents(&mTemplates);
  ASSERT_EQ(mController.mComponents.GetLength(), 3);
  for (int32 i = 0; i < 3; ++i)
  {
    ZOAIComponent* component = mController.mComponents[i];
    EXPECT_NE(component, mTemplates[i]);
    EXPECT_EQ(component->mClass, mTemplates[i]->mClass);
    EXPECT_EQ(component->mOwnerController, &mController);
    // The templates were created in the spawn sector's container, but the components made from
    // them must have none.
    EXPECT_EQ(component->mLocalContainer, nullptr);
  }
  EXPECT_FLOAT_EQ(static_cast<ZOAICSpotter*>(mController.mComponents[1])->mVisibilityRadius, 42.0f);
  // The state machine started with the component as its owner.
  EXPECT_EQ(static_cast<ZOAICStateMachine*>(mController.mComponents[0])->mStateMachineInstance.mOwner,
            mController.mComponents[0]);

  EXPECT_EQ(mController.mNavMeshInteractor, nullptr);

  // With two interactors both are made and the later one is the controller's; a new list drops
  // it with the old list.
  ZOObject* container = mSpawnSector->GetAbsoluteContainer();
  // The list grows from three templates to five, which puts the interactors at indices 3 and 4.
  for (int32 i = 0; i < 2; ++i)
    mTemplates.Append(static_cast<ZOAIComponent*>(
        ZFCreateObject(ZOAICNavMeshInteractor::sClass, ZUID(), container, nullptr, nullptr, 0)));
  mController.SetComponents(&mTemplates);
  ASSERT_EQ(mController.mComponents.GetLength(), 5);
  EXPECT_EQ(mController.mNavMeshInteractor, mController.mComponents[4]);
  EXPECT_NE(mController.mComponents[3], mController.mComponents[4]);
  ZUArray<ZOAIComponent*> none;
  mController.SetComponents(&none);
  EXPECT_EQ(mController.mComponents.GetLength(), 0);
  EXPECT_EQ(mController.mNavMeshInteractor, nullptr);
  // Filling the controller again gives the null list something to drop, so null is shown to clear
  // just as the empty list did.
  mController.SetComponents(&mTemplates);
  mController.SetComponents(nullptr);
  EXPECT_EQ(mController.mComponents.GetLength(), 0);
  EXPECT_EQ(mController.mNavMeshInteractor, nullptr);
}

TEST_F(ControllerTest, GetComponentOfClassAnswersTheFirstWithItsIndex)
{
  MakeTemplates();
  ZOAIComponent* secondSpotter = mTemplates[1];
  // The same template twice gives state machine, spotter, counter, spotter. A search for the
  // spotter class must stop at 1, not 3.
  mTemplates.Append(secondSpotter);
  mController.SetComponents(&mTemplates);
  struct Case
  {
    ZOClass* wanted;
    int32 index;
  };
  // The base class matches at 0 because a component of a derived class counts as a match. A class
  // that no component has gives null and an index equal to the list's length, here 4.
  const Case cases[] = {
      {ZOAIComponent::sClass, 0},
      {ZOAICStateMachine::sClass, 0},
      {ZOAICSpotter::sClass, 1},
      {ZTCountingComponent::sClass, 2},
      {ZOStrudelPiece::sClass, 4},
  };
  for (const Case& c : cases)
  {
    // No case expects -1, so a lookup that leaves the index unset fails.
    int32 index = -1;
    ZOAIComponent* found = mController.GetComponentOfClass(c.wanted, index);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(found, c.index < 4 ? mController.mComponents[c.index] : nullptr);
  }
}

TEST_F(ControllerTest, StallingHoldsTicksAndAttacksUntilTheAvatarHasAShip)
{
  struct Case
  {
    int32 stall;
    bool hasAvatar, hasShip, runs;
  };
  // With the stall off, components run even without an avatar. With it on, they need both an
  // avatar and its ship, so only the last of those three rows runs.
  const Case cases[] = {
      {0, false, false, true},
      {0, true, false, true},
      {1, false, false, false},
      {1, true, false, false},
      {1, true, true, true},
  };
  MakeTemplates();
  mController.SetComponents(&mTemplates);
  const ZOAIComponent* counter = mController.mComponents[2];
  // Ship() reads the bot's mMainEntity, which the loop sets to null, so the pointer is kept
  // beforehand.
  ZEEntity* ship = Ship();
  for (const Case& c : cases)
  {
    // Clearing for each case keeps the expected count at 1 instead of a running total.
    ZTCountingComponent::sTicks.clear();
    ZTCountingComponent::sAttacks.clear();
    mController.mShouldStallUntilHasEntity = c.stall;
    mController.SetAvatar(c.hasAvatar ? mBot : nullptr);
    mBot->mMainEntity = c.hasShip ? ship : nullptr;
    mController.TickComponents();
    mController.NotifyAttackedBy(nullptr);
    EXPECT_EQ(ZTCountingComponent::sTicks[counter], c.runs ? 1 : 0) << c.stall << c.hasAvatar << c.hasShip;
    EXPECT_EQ(ZTCountingComponent::sAttacks[counter], c.runs ? 1 : 0) << c.stall << c.hasAvatar << c.hasShip;
  }
  mBot->mMainEntity = ship;
}
