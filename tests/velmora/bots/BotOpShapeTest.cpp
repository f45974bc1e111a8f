// What every bot script operation shares: the engine fires all outputs when told to, whatever
// the body chose; a name listed twice fires twice; the two classes without a body of their own
// do nothing; and each class shows in the editor with its own name and colour (or the defaults).
#include <string>

#include <gtest/gtest.h>

#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotNavOps.h"
#include "velmora/bots/BotStateOps.h"

namespace
{
using BotOpShapeTest = ZTBotOpTest;

TEST_F(BotOpShapeTest, TriggerAllOutputsByDefaultFiresEveryOutputWhateverTheBodyChose)
{
  struct Case
  {
    const char* mName;
    bool mAll;
    std::vector<std::u16string> mFired;
  };
  const Case cases[] = {
      {"body_chooses", false, {u"False"}},
      {"all_outputs", true, {u"True", u"False"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    auto* operation = MakeOp<ZOSOSkirmishShipNavMeshHasPath>({}, {u"True", u"False"});
    operation->mShouldTriggerAllOutputsByDefault = c.mAll;
    // The body still runs and still chooses.
    EXPECT_EQ(Body(operation).mOutputs, std::vector<std::u16string>{u"False"});
    EXPECT_EQ(Fire(operation).mOutputs, c.mFired);
  }
}

TEST_F(BotOpShapeTest, AnOutputListedTwiceFiresTwice)
{
  auto* operation = MakeOp<ZOSOGrabAIState>({}, {u"Wander", u"Idle", u"Wander"});
  mBot->mCurrentState = ESBS_Wander;
  EXPECT_EQ(Body(operation).mOutputs, (std::vector<std::u16string>{u"Wander", u"Wander"}));
  EXPECT_EQ(Fire(operation).mOutputs, (std::vector<std::u16string>{u"Wander", u"Wander"}));
  mBot->mCurrentState = 3;
  EXPECT_EQ(Fire(operation).mOutputs, std::vector<std::u16string>{u"Idle"});
}

TEST_F(BotOpShapeTest, TheTwoBaseBodyClassesDoNothingOfTheirOwn)
{
  for (ZOClass* operationClass : {ZOSOSkirmishGetAllBots::sClass, ZOSOSkirmishShipShouldPickupPowerup::sClass})
  {
    SCOPED_TRACE(ZTestNarrow(operationClass->mID.ToString().GetCString()));
    // A Targets pin holding the bot's own ship: the base body would hand the operation on only
    // for classes that say they use targets.
    ZOStrudelOperation* operation =
        MakeOpOfClass(operationClass, {{u"Targets", ZTPinKind::Object}}, {u"Out", u"Other"});
    SetObject(u"Targets", mShip);
    EXPECT_FALSE(operation->ShouldSendToTargets());
    const ZTFiring body = Body(operation);
    EXPECT_TRUE(body.None());
    EXPECT_TRUE(body.mLog.empty());
    EXPECT_TRUE(Fire(operation).None());
    // The engine's own output handling is all there is.
    operation->mShouldTriggerAllOutputsByDefault = 1;
    EXPECT_EQ(Fire(operation).mOutputs, (std::vector<std::u16string>{u"Out", u"Other"}));
    ZOStrudelOperation* bare = MakeOpOfClass(operationClass);
    EXPECT_TRUE(Fire(bare).None());
  }
  EXPECT_TRUE(Fatals().empty());
  EXPECT_TRUE(Boxes().empty());
}

// The editor's face of every bot operation class on this branch: its display name and colour.
// Classes added later add their rows here.
struct Face
{
  ZOClass* (*mClass)();
  const char16_t* mName;
  ZCByteColor mColor;
};
constexpr ZCByteColor kDefault{200, 200, 200, 255};
template <class T>
ZOClass* ClassOf()
{
  return T::sClass;
}

const Face kFaces[] = {
    {ClassOf<ZOSOSkirmishGetAllBots>, u"SkirmishGetAllBots", kDefault},
    {ClassOf<ZOSOSkirmishShipShouldPickupPowerup>, u"SkirmishShipShouldPickupPowerup", kDefault},
    {ClassOf<ZOSOSkirmishShipNavMeshSetPathToEntity>, u"NavMesh: Set Path To Entity", kDefault},
    {ClassOf<ZOSOSkirmishShipNavMeshSetPathToLocation>, u"NavMesh: Set Path To Location", kDefault},
    {ClassOf<ZOSOSkirmishShipNavMeshFollowSetPath>, u"NavMesh: Follow Set Path", kDefault},
    {ClassOf<ZOSOSkirmishShipNavMeshHasPath>, u"NavMesh: Has Set Path?", kDefault},
    {ClassOf<ZOSOSkirmishShipNavMeshClearPath>, u"NavMesh: Clear Set Path", kDefault},
    {ClassOf<ZOSOSkirmishShipNavMeshGetBestTargetAnywhere>, u"NavMesh: Get Best Target Anywhere", kDefault},
    {ClassOf<ZOSOGetNearestRespawnObject>, u"Get Nearest Respawn Object", kDefault},
    {ClassOf<ZOSOCanRespawn>, u"Can Respawn?", kDefault},
    {ClassOf<ZOSORespawnSkirmishShip>, u"Respawn Skirmish Ship", kDefault},
    {ClassOf<ZOSOGrabAIState>, u"Grab AI State", kDefault},
    {ClassOf<ZOSOGrabGameType>, u"Grab Game Type", kDefault},
    {ClassOf<ZOSOShipTryToEnterWormhole>, u"Try To Enter Wormhole", kDefault},
    {ClassOf<ZOSOShipIsAtWormholeEnterance>, u"Is At Wormhole Enterance", kDefault},
    {ClassOf<ZOSOShipWormholeRoll>, u"Wormhole Roll", kDefault},
};

TEST_F(BotOpShapeTest, EveryClassShowsItsDisplayNameAndColour)
{
  for (const Face& face : kFaces)
  {
    ZOClass* operationClass = face.mClass();
    ASSERT_NE(operationClass, nullptr);
    SCOPED_TRACE(ZTestNarrow(operationClass->mID.ToString().GetCString()));
    ZOStrudelOperation* operation = MakeOpOfClass(operationClass);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(operation->IsOfClass(ZOStrudelOperation::sClass));
    ZUString name;
    operation->GetDisplayName(name);
    EXPECT_EQ(std::u16string(name.GetCString()), face.mName);
    ZCByteColor color{0, 0, 0, 0};
    operation->GetNodeColor(color);
    EXPECT_EQ(color.mR, face.mColor.mR);
    EXPECT_EQ(color.mG, face.mColor.mG);
    EXPECT_EQ(color.mB, face.mColor.mB);
    EXPECT_EQ(color.mA, face.mColor.mA);
  }
}
}  // namespace
