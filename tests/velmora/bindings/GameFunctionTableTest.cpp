// The user-function tables the game's binding leaves on its classes: each proxy starts with its
// engine parent's entries at the parent's indices and appends its own, with no thunk and the
// block record of the function's name; a class that binds nothing keeps its parent's table;
// the parents' own tables are left alone; every interface of a proxy answers with the proxy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world/AvatarLogicProxy.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrainProxy.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/velmora/VelmoraTypesFixture.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
using GameFunctionTableTest = ZTVelmoraTypesTest;

int32 FunctionIndexIn(ZOClass* inClass, const ZChar* inName)
{
  int32 index = -1;
  return inClass->mReceiveFunctionMap.Get(ZUID(inName, 1), index) ? index : -1;
}

#define ZT_GAME_FUNCTION_NAME(name) u"" #name,
const std::vector<std::u16string> kAvatarLogicFunctions = {
    u"SetListenPort",
    u"SetPlayerName",
    u"SetOnlineIDAndInvited",
    u"SwitchTeams",
    u"ForceDamage",
    u"SetHasHeadset",
    SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS(ZT_GAME_FUNCTION_NAME)};
const std::vector<std::u16string> kHumanBrainFunctions = {
    u"AddVelocity", u"ResendHelloAsClient", u"UnlockAchievement", u"HandleFailedToSwapTeams",
    SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(ZT_GAME_FUNCTION_NAME)};

TEST_F(GameFunctionTableTest, NamesMapToTheirIndices)
{
  struct Case
  {
    ZOClass** type;
    const ZChar* name;
    int32 index;
  };
  const Case cases[] = {
      {&SkirmishAvatarLogicProxy::sClass, u"SetListenPort", 0},
      {&SkirmishAvatarLogicProxy::sClass, u"SetHasHeadset", 5},
      {&SkirmishAvatarLogicProxy::sClass, u"TryToEnterWormhole", 6},
      {&SkirmishAvatarLogicProxy::sClass, u"FireMissile", 17},
      {&SkirmishAvatarLogicProxy::sClass, u"KillMe", 28},
      {&SkirmishAvatarLogicProxy::sClass, u"ToggleShipControls", -1},
      {&SkirmishPlayerBrainProxy::sClass, u"UnlockAchievement", 2},
      {&SkirmishPlayerBrainProxy::sClass, u"ToggleShipControls", -1},
      {&SkirmishLocalHumanBrainProxy::sClass, u"UnlockAchievement", 2},
      {&SkirmishLocalHumanBrainProxy::sClass, u"ToggleShipControls", 4},
      {&SkirmishLocalHumanBrainProxy::sClass, u"SetFactionMessage", 15},
      {&SkirmishLocalHumanBrainProxy::sClass, u"HandleKilledBy", 18},
      {&SkirmishGameLogic::sClass, u"FireNamedTrigger", 0},
      // The parents are not touched by their children's functions.
      {&ZOAvatarLogicProxy::sClass, u"KillMe", -1},
      {&ZOLocalBrainProxy::sClass, u"HandleKilledBy", -1},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(*c.type, nullptr);
    EXPECT_EQ(FunctionIndexIn(*c.type, c.name), c.index)
        << ZTestNarrow((*c.type)->GetName().GetCString()) << " " << ZTestNarrow(c.name);
  }
}

TEST_F(GameFunctionTableTest, EachProxyHoldsItsWholeListWithoutThunks)
{
  struct Case
  {
    ZOClass** type;
    const std::vector<std::u16string>* names;
    int32 length;
  };
  const std::vector<std::u16string> playerBrain(kHumanBrainFunctions.begin(),
                                                kHumanBrainFunctions.begin() + 4);
  const Case cases[] = {
      {&SkirmishAvatarLogicProxy::sClass, &kAvatarLogicFunctions, 29},
      {&SkirmishPlayerBrainProxy::sClass, &playerBrain, 4},
      {&SkirmishLocalHumanBrainProxy::sClass, &kHumanBrainFunctions, 19},
  };
  for (const Case& c : cases)
  {
    ZOClass* type = *c.type;
    ASSERT_NE(type, nullptr);
    SCOPED_TRACE(ZTestNarrow(type->GetName().GetCString()));
    ASSERT_EQ(type->mMemberFunctions.GetLength(), c.length);
    ASSERT_EQ(static_cast<int32>(c.names->size()), c.length);
    EXPECT_EQ(type->mReceiveFunctionMap.GetLength(), c.length);
    EXPECT_NE(type->IsAnyRecordFlags(ERF_ProxyClass), 0u);
    for (int32 i = 0; i < c.length; ++i)
    {
      const std::u16string& name = (*c.names)[static_cast<size_t>(i)];
      SCOPED_TRACE(ZTestNarrow(name.c_str()));
      EXPECT_EQ(FunctionIndexIn(type, name.c_str()), i);
      const ZCMemberFunction& entry = type->mMemberFunctions[i];
      EXPECT_EQ(entry.mInvoke, nullptr);
      // The block of the function's own name: the engine's for inherited entries.
      ZORecord* block = ZFFindRecord((u"Velmora.ZCPB" + name).c_str());
      if (!block)
        block = ZFFindRecord((u"Engine.ZCPB" + name).c_str());
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(entry.mParamBlockRecord, block);
    }
  }
  EXPECT_EQ(SkirmishAvatarLogicProxy::sClass->mMemberFunctions[28].mParamBlockRecord, ZCPBKillMe::sRecord);
  EXPECT_EQ(SkirmishLocalHumanBrainProxy::sClass->mMemberFunctions[18].mParamBlockRecord,
            ZCPBHandleKilledBy::sRecord);
  // The copies left the engine's tables as they were.
  EXPECT_EQ(ZOAvatarLogicProxy::sClass->mMemberFunctions.GetLength(), 6);
  EXPECT_EQ(ZOLocalBrainProxy::sClass->mMemberFunctions.GetLength(), 4);
  ASSERT_EQ(SkirmishGameLogic::sClass->mMemberFunctions.GetLength(), 1);
  EXPECT_EQ(SkirmishGameLogic::sClass->mMemberFunctions[0].mInvoke,
            ZOGameLogic::sClass->mMemberFunctions[0].mInvoke);
}

// A stored interface pointer is found in the proxy through the interface's table, and every
// interface answers with the proxy itself.
TEST_F(GameFunctionTableTest, EveryInterfaceOfAProxyAnswersWithTheProxy)
{
  SkirmishAvatarLogicProxy* logic = static_cast<SkirmishAvatarLogicProxy*>(ZFCreateObject(
      SkirmishAvatarLogicProxy::sClass, ZTUniqueID(u"LogicProxy"), nullptr, nullptr, nullptr, 0));
  SkirmishLocalHumanBrainProxy* brain = static_cast<SkirmishLocalHumanBrainProxy*>(ZFCreateObject(
      SkirmishLocalHumanBrainProxy::sClass, ZTUniqueID(u"BrainProxy"), nullptr, nullptr, nullptr, 0));
  ASSERT_TRUE(logic && brain);
  EXPECT_EQ(static_cast<ZOAvatarLogicInterface*>(logic)->GetInterfaceOwner(), logic);
  EXPECT_EQ(static_cast<SkirmishAvatarLogicInterface*>(logic)->GetInterfaceOwner(), logic);
  EXPECT_EQ(static_cast<ZOLocalBrainInterface*>(brain)->GetInterfaceOwner(), brain);
  EXPECT_EQ(static_cast<SkirmishPlayerBrainInterface*>(brain)->GetInterfaceOwner(), brain);
  EXPECT_EQ(static_cast<SkirmishLocalHumanBrainInterface*>(brain)->GetInterfaceOwner(), brain);
  EXPECT_EQ(ZFGetInterfacePointer(logic, SkirmishAvatarLogicInterface::sClass),
            static_cast<void*>(static_cast<SkirmishAvatarLogicInterface*>(logic)));
  EXPECT_EQ(ZFGetInterfacePointer(brain, SkirmishLocalHumanBrainInterface::sClass),
            static_cast<void*>(static_cast<SkirmishLocalHumanBrainInterface*>(brain)));
  EXPECT_EQ(ZFGetInterfacePointer(brain, SkirmishPlayerBrainInterface::sClass),
            static_cast<void*>(static_cast<SkirmishPlayerBrainInterface*>(brain)));
  // A proxy made from the data's template keeps its channel default.
  EXPECT_EQ(logic->mShouldCreateNetChannel, 1);
}
}  // namespace
