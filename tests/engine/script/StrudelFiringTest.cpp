// How an input fires, how a body picks its outputs and how outputs run along the links:
// depth-first in connection order, the loop guard, and the debug reports.
#include <gtest/gtest.h>

#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/script/StrudelFixture.h"

namespace
{
using Trace = std::vector<std::string>;

class StrudelFiringTest : public ZTStrudelTest
{
};

// Source fires A then B from its output 0; A fires C before B runs.
TEST_F(StrudelFiringTest, ChainsRunDepthFirstInConnectionOrder)
{
  ZTProbe* source = MakeNode<ZTProbe>(u"Source", 1, 1);
  ZTProbe* a = MakeNode<ZTProbe>(u"A", 2, 1);
  ZTProbe* b = MakeNode<ZTProbe>(u"B", 1, 0);
  ZTProbe* c = MakeNode<ZTProbe>(u"C", 1, 0);
  source->Choose() = {0};
  a->Choose() = {0};
  Connect(Out(source, 0), In(a, 1));
  Connect(Out(source, 0), In(b, 0));
  Connect(Out(a, 0), In(c, 0));
  source->FireInput(&mEnvironment, 0);
  EXPECT_EQ(ZTProbe::sTrace, (Trace{"Source:0", "A:1", "C:0", "B:0"}));
  // One output firing per operation that ran.
  EXPECT_EQ(mEnvironment.mOperationCount, 4);
}

// What a body chooses against what fires: a table over the operation's settings.
TEST_F(StrudelFiringTest, OutputsFollowTheBodyUnlessAllFireByDefault)
{
  struct Case
  {
    const char* what;
    std::vector<int32> choose;
    int32 allByDefault;
    Trace fired;
  };
  const Case cases[] = {
      {"listed twice fires twice", {2, 2}, 0, {"Op:0", "T2:0", "T2:0"}},
      {"list order, not pin order", {1, 0}, 0, {"Op:0", "T1:0", "T0:0"}},
      {"empty list fires nothing", {}, 0, {"Op:0"}},
      {"index past the pins names nothing", {7, 1}, 0, {"Op:0", "T1:0"}},
      {"all by default: pin order, body ignored", {2}, 1, {"Op:0", "T0:0", "T1:0", "T2:0"}},
  };
  for (const Case& c : cases)
  {
    ZTProbe::sTrace.clear();
    ZTProbe* op = MakeNode<ZTProbe>(u"Op", 1, 3);
    op->Choose() = c.choose;
    op->mShouldTriggerAllOutputsByDefault = c.allByDefault;
    for (int32 o = 0; o < 3; ++o)
    {
      // Two characters, not u"T" + …: GCC 12's optimiser takes that string insert for an overflow.
      const char16_t name[] = {u'T', static_cast<char16_t>(u'0' + o), 0};
      Connect(Out(op, o), In(MakeNode<ZTProbe>(name, 1, 0), 0));
    }
    op->FireInput(&mEnvironment, 0);
    EXPECT_EQ(ZTProbe::sTrace, c.fired) << c.what;
  }
}

TEST_F(StrudelFiringTest, AnOperationWithoutOutputsRunsItsBody)
{
  ZTProbe* lonely = MakeNode<ZTProbe>(u"Lonely", 1, 0);
  lonely->Choose() = {0, 3};
  lonely->FireInput(&mEnvironment, 0);
  EXPECT_EQ(ZTProbe::sTrace, (Trace{"Lonely:0"}));
  EXPECT_EQ(mEnvironment.mOperationCount, 1);
}

// A chain of 1024 operations (each firing once) runs whole; one more link stops the program at
// the node where the count passed the limit, named without its number.
TEST_F(StrudelFiringTest, TheLoopGuardAllows1024FiringsAndStopsAtThe1025th)
{
  for (const int32 length : {1024, 1025})
  {
    sFatalTexts.clear();
    sBoxTexts.clear();
    mEnvironment.TickSustainedOperations();
    std::vector<ZTProbe*> chain;
    for (int32 i = 0; i < length; ++i)
    {
      chain.push_back(MakeNode<ZTProbe>(i + 1 == length ? u"Last_7" : u"Link", 1, 1));
      if (i > 0)
        Connect(Out(chain[static_cast<size_t>(i) - 1], 0), In(chain.back(), 0));
    }
    for (ZTProbe* link : chain)
      link->mShouldTriggerAllOutputsByDefault = 1;
    ZTestLogCapture log;
    chain.front()->FireInput(&mEnvironment, 0);
    if (length == 1024)
    {
      EXPECT_TRUE(sFatalTexts.empty());
      EXPECT_EQ(mEnvironment.mOperationCount, 1024);
    }
    else
    {
      const std::u16string text = u"Infinite loop found involving: Last";
      EXPECT_EQ(sFatalTexts, std::vector<std::u16string>{text});
      EXPECT_EQ(sBoxTexts, std::vector<std::u16string>{text});
      ASSERT_FALSE(log.Lines().empty());
      EXPECT_EQ(log.Lines()[0], text);
    }
  }
}

// The reports: log lines with two blanks after each full stop; the debug name is the
// description, else the full path; listed outputs are named as far as the list has gone.
TEST_F(StrudelFiringTest, DebugTextReportsEachFiring)
{
  ZTProbe* op = MakeNode<ZTProbe>(u"Reporter", 2, 3);
  op->mDisplayDebugText = 1;
  op->Choose() = {2, 0};
  ZTProbe* quiet = MakeNode<ZTProbe>(u"Quiet", 1, 0);
  quiet->mDisplayDebugText = 1;
  quiet->mDescription = ZUString(u"Lamp switch");
  Connect(Out(op, 2), In(quiet, 0));
  ZTestLogCapture log;
  op->FireInput(&mEnvironment, 1);
  const std::u16string path = op->GetFullPath().GetCString();
  const std::vector<std::u16string> expected = {
      path + u".  Input Fired 'In1'.",
      path + u".  Triggering: Out2.",
      u"",
      path + u".  Triggering: 'Out2', Out0.",
      u"",
      u"Lamp switch.  Input Fired 'In0'.",
      u"Lamp switch.  Triggering all outputs.",
      u"Lamp switch",
  };
  EXPECT_EQ(log.Lines(), expected);
}

// The default body hands operations that use targets to each entity of "Targets"; other
// objects and operations that do not use targets are left alone.
TEST_F(StrudelFiringTest, SetVisibleReachesTheEntitiesOfItsTargets)
{
  ZEEntity* lamp = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(u"Lamp", 1), nullptr, nullptr, nullptr, 0));
  lamp->SetIsRoot(true);
  mRooted.push_back(lamp);
  ZOSVObject* holder = MakeNode<ZOSVObject>(u"Holder");
  holder->mDefaultObject = lamp;
  ZOSVObject* other = MakeNode<ZOSVObject>(u"Other");
  other->mVarID = ZUID(u"Other", 1);
  other->mDefaultObject = holder;
  ZOSOSetVisible* hide = MakeNode<ZOSOSetVisible>(u"Hide", 1, 0);
  hide->mIsVisible = 0;
  LinkVar(hide, u"Targets", holder);
  LinkVar(hide, u"Targets", other);
  hide->FireInput(&mEnvironment, 0);
  EXPECT_EQ(lamp->mInvisible, 1);

  ZTestLogCapture log;
  ZOSOToggleEntity* toggle = MakeNode<ZOSOToggleEntity>(u"Toggle", 3, 0);
  LinkVar(toggle, u"Targets", holder);
  toggle->FireInput(&mEnvironment, 2);
  const ZUString entityName = lamp->GetDisplayName();
  EXPECT_EQ(log.Lines(), std::vector<std::u16string>{std::u16string(entityName.GetCString()) +
                                                     u" can't handle the strudel operation ToggleEntity"});
}
}  // namespace
