// When a trigger fires: its delay (game time) and count rules, the collision trigger's class
// list, the owner and triggerer pins, and firing by class and by impulse name.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/core/FrameClock.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/script/StrudelFixture.h"

namespace
{
class TriggerRuleTest : public ZTStrudelTest
{
protected:
  void SetUp() override
  {
    ZTStrudelTest::SetUp();
    mSavedGameTime = gGameTime;
  }
  void TearDown() override
  {
    gGameTime = mSavedGameTime;
    ZTStrudelTest::TearDown();
  }

  // A trigger whose output 0 fires a probe, so each firing leaves one trace line.
  template <class T>
  T* MakeTrigger()
  {
    T* trigger = MakeNode<T>(u"Trigger", 0, 1);
    trigger->mIsTriggerable = 1;
    Connect(Out(trigger, 0), In(MakeNode<ZTProbe>(u"Fired", 1, 0), 0));
    return trigger;
  }

  float mSavedGameTime = 0.0f;
};

// Requests at the given game times against what fires.
TEST_F(TriggerRuleTest, DelayAndCountFollowTheFiringRecord)
{
  struct Case
  {
    const char* what;
    int32 hasTriggered;
    int32 count;
    float delay;
    std::vector<float> times;
    std::vector<bool> fires;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"no record: fires every time", 0, 1, 100.0f, {1.0f, 1.0f, 2.0f}, {true, true, true}},
      {"count 2: twice, then never", 1, 2, 0.0f, {1.0f, 2.0f, 3.0f, 50.0f}, {true, true, false, false}},
      {"delay 5: quiet for 5 s of game time", 1, 0, 5.0f, {10.0f, 12.0f, 14.9f, 15.0f, 16.0f},
       {true, false, false, true, false}},
      {"an unordered comparison counts as too soon", 1, 0, nan, {1.0f, 100.0f}, {true, false}},
  };
  for (const Case& c : cases)
  {
    ZOStrudelTrigger* trigger = MakeTrigger<ZOStrudelTrigger>();
    trigger->mHasTriggered = c.hasTriggered;
    trigger->mTriggerCount = c.count;
    trigger->mTriggerDelay = c.delay;
    trigger->mLastTimeTriggered = -1000.0f;
    for (size_t i = 0; i < c.times.size(); ++i)
    {
      ZTProbe::sTrace.clear();
      gGameTime = c.times[i];
      trigger->Trigger(&mEnvironment, nullptr, nullptr, nullptr);
      EXPECT_EQ(!ZTProbe::sTrace.empty(), c.fires[i]) << c.what << ", request " << i;
    }
  }
}

TEST_F(TriggerRuleTest, AnUntriggerableTriggerNeverFires)
{
  ZOStrudelTrigger* trigger = MakeTrigger<ZOStrudelTrigger>();
  trigger->mIsTriggerable = 0;
  trigger->Trigger(&mEnvironment, nullptr, nullptr, nullptr);
  EXPECT_TRUE(ZTProbe::sTrace.empty());
  EXPECT_EQ(mEnvironment.mOperationCount, 0);
}

// The collision trigger fires for an exactly listed class of triggerer, or for all.
TEST_F(TriggerRuleTest, CollisionFiresForListedClassesOnly)
{
  ZOObject* plain = MakeNode<ZOStrudelOperation>(u"PlainOp");
  ZOObject* derived = MakeNode<ZOSOSetVisible>(u"DerivedOp");
  struct Case
  {
    const char* what;
    int32 all;
    std::vector<ZOClass*> listed;
    ZOObject* triggerer;
    bool fires;
  };
  const Case cases[] = {
      {"listed class", 0, {ZOStrudelOperation::sClass}, plain, true},
      {"subclass of a listed class", 0, {ZOStrudelOperation::sClass}, derived, false},
      {"second entry listed", 0, {ZOSOToggleEntity::sClass, ZOSOSetVisible::sClass}, derived, true},
      {"nothing listed", 0, {}, plain, false},
      {"no triggerer", 0, {ZOStrudelOperation::sClass}, nullptr, false},
      {"all classes", 1, {}, nullptr, true},
  };
  for (const Case& c : cases)
  {
    ZTProbe::sTrace.clear();
    ZOSTCollision* trigger = MakeTrigger<ZOSTCollision>();
    trigger->mShouldAllClassesTrigger = c.all;
    for (ZOClass* listed : c.listed)
      trigger->mClassesThatTrigger.Append(listed);
    trigger->Trigger(&mEnvironment, nullptr, c.triggerer, nullptr);
    EXPECT_EQ(!ZTProbe::sTrace.empty(), c.fires) << c.what;
  }
}

// Owner and triggerer reach every variable linked to their pins before the outputs fire.
TEST_F(TriggerRuleTest, OwnerAndTriggererAreWrittenToTheirPins)
{
  ZOStrudelTrigger* trigger = MakeTrigger<ZOStrudelTrigger>();
  ZOSVObject* owner = MakeNode<ZOSVObject>(u"OwnerVar");
  owner->mVarID = ZUID(u"Owner", 1);
  ZOSVObject* who = MakeNode<ZOSVObject>(u"WhoVar");
  who->mVarID = ZUID(u"Who", 1);
  ZOSVObject* whoAgain = MakeNode<ZOSVObject>(u"WhoAgainVar");
  whoAgain->mVarID = ZUID(u"WhoAgain", 1);
  LinkVar(trigger, u"TriggerOwner", owner);
  LinkVar(trigger, u"Triggerer", who);
  LinkVar(trigger, u"Triggerer", whoAgain);
  trigger->Trigger(&mEnvironment, owner, who, nullptr);
  ZOObject* value = nullptr;
  EXPECT_TRUE(mEnvironment.FindObject(owner->mVarID, value));
  EXPECT_EQ(value, owner);
  EXPECT_TRUE(mEnvironment.FindObject(who->mVarID, value));
  EXPECT_EQ(value, who);
  EXPECT_TRUE(mEnvironment.FindObject(whoAgain->mVarID, value));
  EXPECT_EQ(value, who);
}

// By class: the class and its subclasses, in list order, null entries skipped, with the
// caller's output list. By impulse: the name compared with its case.
TEST_F(TriggerRuleTest, FiringByClassAndByImpulseName)
{
  ZOStrudelTrigger* plain = MakeTrigger<ZOStrudelTrigger>();
  ZOSTImpulse* boom = MakeTrigger<ZOSTImpulse>();
  boom->mImpulse = ZUString(u"Boom");
  ZOSTImpulse* quiet = MakeTrigger<ZOSTImpulse>();
  quiet->mImpulse = ZUString(u"boom");
  ZOSTNamedTrigger* named = MakeTrigger<ZOSTNamedTrigger>();
  ZUArray<ZOStrudelPiece*> pieces;
  pieces.Append(plain);
  pieces.Append(nullptr);
  pieces.Append(boom);
  pieces.Append(quiet);
  pieces.Append(named);

  ZCStrudelEnvironment::FireTriggersOfClass(&mEnvironment, pieces, ZOSTImpulse::sClass, nullptr, nullptr, nullptr);
  EXPECT_EQ(ZTProbe::sTrace.size(), 2u);

  ZTProbe::sTrace.clear();
  ZCStrudelEnvironment::FireTriggersOfClass(&mEnvironment, pieces, ZOStrudelTrigger::sClass, nullptr, nullptr, nullptr);
  EXPECT_EQ(ZTProbe::sTrace.size(), 4u);

  // An output list of {1} names no output of these one-output triggers: nothing fires.
  ZTProbe::sTrace.clear();
  ZUArray<int32> ending;
  ending.Append(1);
  ZCStrudelEnvironment::FireTriggersOfClass(&mEnvironment, pieces, ZOSTImpulse::sClass, nullptr, nullptr, &ending);
  EXPECT_TRUE(ZTProbe::sTrace.empty());

  ZTProbe::sTrace.clear();
  ZCStrudelEnvironment::FireImpulseTriggers(&mEnvironment, pieces, ZUString(u"Boom"), nullptr, nullptr, nullptr);
  EXPECT_EQ(ZTProbe::sTrace.size(), 1u);
  EXPECT_EQ(mEnvironment.mOperationCount, 16);
}

// Firing by a class that is no trigger class is an error in the caller: the program stops.
TEST_F(TriggerRuleTest, FiringByANonTriggerClassStops)
{
  ZUArray<ZOStrudelPiece*> pieces;
  pieces.Append(MakeTrigger<ZOStrudelTrigger>());
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        ZCStrudelEnvironment::FireTriggersOfClass(&mEnvironment, pieces, ZOSOSetVisible::sClass, nullptr, nullptr,
                                                  nullptr);
      },
      ZTEscapeRegex("inStrudelClass->IsChildOf( ZOStrudelTrigger::sClass )"));
}

TEST_F(TriggerRuleTest, CommanderNamesAreHeldInUpperCase)
{
  ZOSTCommander* commander = MakeNode<ZOSTCommander>(u"Commander");
  commander->mName = ZUString(u"Open Door");
  commander->OnMemberVarChanged(u"mName");
  EXPECT_EQ(commander->mName, ZUString(u"OPEN DOOR"));
}
}  // namespace
