// The engine's user functions after the engine class binding: each class's function table
// (index, thunk, parameter-block record) and name map, a proxy's table mirroring its class's
// with no thunks, the thunks reaching overrides through the interface, the parameter blocks
// starting zeroed, and SendCall refusing entries it cannot run.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/ParamBlocks.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
using EngineUserFunctionTest = ZTEngineTypesTest;

int32 FunctionIndex(ZOClass* inClass, const ZChar* inName)
{
  int32 index = -1;
  return inClass->mReceiveFunctionMap.Get(ZUID(inName, 1), index) ? index : -1;
}

std::string Narrow(const ZChar* inText)
{
  return std::string(inText, inText + std::char_traits<char16_t>::length(inText));
}

bool LogHas(const ZTestLogCapture& inLog, const std::u16string& inLine)
{
  for (const std::u16string& line : inLog.Lines())
    if (line.find(inLine) != std::u16string::npos)
      return true;
  return false;
}

TEST_F(EngineUserFunctionTest, EachFunctionHasItsIndexThunkAndBlock)
{
  struct Case
  {
    ZOClass** owner;
    const ZChar* name;
    int32 index;
    ZFMemberFunctionInvoke thunk;
    ZORecord** block;
  };
  const Case cases[] = {
      {&ZOTestClassProxy::sClass, u"TestFunction", 0, nullptr, &ZCPBTestFunction::sRecord},
      {&ZEEntity::sClass, u"SetCollisionMembers", 0, &InvokeSetCollisionMembers,
       &ZCPBSetCollisionMembers::sRecord},
      {&ZOAvatarLogic::sClass, u"SetListenPort", 0, &InvokeSetListenPort, &ZCPBSetListenPort::sRecord},
      {&ZOAvatarLogic::sClass, u"SetPlayerName", 1, &InvokeSetPlayerName, &ZCPBSetPlayerName::sRecord},
      {&ZOAvatarLogic::sClass, u"SetOnlineIDAndInvited", 2, &InvokeSetOnlineIDAndInvited,
       &ZCPBSetOnlineIDAndInvited::sRecord},
      {&ZOAvatarLogic::sClass, u"SwitchTeams", 3, &InvokeSwitchTeams, &ZCPBSwitchTeams::sRecord},
      {&ZOAvatarLogic::sClass, u"ForceDamage", 4, &InvokeForceDamage, &ZCPBForceDamage::sRecord},
      {&ZOAvatarLogic::sClass, u"SetHasHeadset", 5, &InvokeSetHasHeadset, &ZCPBSetHasHeadset::sRecord},
      {&ZOAvatarLogicProxy::sClass, u"ForceDamage", 4, nullptr, &ZCPBForceDamage::sRecord},
      {&ZOGameLogic::sClass, u"FireNamedTrigger", 0, &InvokeFireNamedTrigger, &ZCPBFireNamedTrigger::sRecord},
      {&ZOLocalBrain::sClass, u"AddVelocity", 0, &InvokeAddVelocity, &ZCPBAddVelocity::sRecord},
      {&ZOLocalBrain::sClass, u"ResendHelloAsClient", 1, &InvokeResendHelloAsClient,
       &ZCPBResendHelloAsClient::sRecord},
      {&ZOLocalBrain::sClass, u"UnlockAchievement", 2, &InvokeUnlockAchievement,
       &ZCPBUnlockAchievement::sRecord},
      {&ZOLocalBrain::sClass, u"HandleFailedToSwapTeams", 3, &InvokeHandleFailedToSwapTeams,
       &ZCPBHandleFailedToSwapTeams::sRecord},
      {&ZOLocalBrainProxy::sClass, u"UnlockAchievement", 2, nullptr, &ZCPBUnlockAchievement::sRecord},
      {&ZOTestClass::sClass, u"TestFunction", 0, &InvokeTestFunction, &ZCPBTestFunction::sRecord},
  };
  for (const Case& c : cases)
  {
    ZOClass* owner = *c.owner;
    ASSERT_NE(owner, nullptr);
    SCOPED_TRACE(Narrow(c.name));
    ASSERT_EQ(FunctionIndex(owner, c.name), c.index);
    const ZCMemberFunction& entry = owner->mMemberFunctions[c.index];
    EXPECT_EQ(entry.mInvoke, c.thunk);
    ASSERT_NE(*c.block, nullptr);
    EXPECT_EQ(entry.mParamBlockRecord, *c.block);
  }
}

// Calls name a function by index on every machine: a proxy's table must be its class's, entry
// for entry, without the thunks.
TEST_F(EngineUserFunctionTest, AProxyMirrorsItsClassTableWithoutThunks)
{
  const std::pair<ZOClass**, ZOClass**> pairs[] = {
      {&ZOAvatarLogic::sClass, &ZOAvatarLogicProxy::sClass},
      {&ZOLocalBrain::sClass, &ZOLocalBrainProxy::sClass},
      {&ZOTestClass::sClass, &ZOTestClassProxy::sClass},
  };
  for (const auto& [realPtr, proxyPtr] : pairs)
  {
    ZOClass* real = *realPtr;
    ZOClass* proxy = *proxyPtr;
    SCOPED_TRACE(Narrow(proxy->GetName().GetCString()));
    ASSERT_GT(real->mMemberFunctions.GetLength(), 0);
    ASSERT_EQ(proxy->mMemberFunctions.GetLength(), real->mMemberFunctions.GetLength());
    EXPECT_EQ(proxy->mReceiveFunctionMap.GetLength(), real->mReceiveFunctionMap.GetLength());
    for (int32 i = 0; i < real->mMemberFunctions.GetLength(); ++i)
    {
      EXPECT_NE(real->mMemberFunctions[i].mInvoke, nullptr);
      EXPECT_EQ(proxy->mMemberFunctions[i].mInvoke, nullptr);
      EXPECT_EQ(proxy->mMemberFunctions[i].mParamBlockRecord, real->mMemberFunctions[i].mParamBlockRecord);
    }
  }
  // No other class has functions of its own; the network bases have none to hand down.
  EXPECT_EQ(ZONetworkObject::sClass->mMemberFunctions.GetLength(), 0);
  EXPECT_EQ(ZOProxyableNetworkObject::sClass->mMemberFunctions.GetLength(), 0);
}

TEST_F(EngineUserFunctionTest, TestFunctionLogsItsArgumentsAndAnswersZero)
{
  ZOObject* object = ZFCreateObject(ZOTestClass::sClass, ZTUniqueID(u"Test"), nullptr, nullptr, nullptr, 0);
  ZCPBTestFunction block;
  block.number = 7;
  block.word = u"x";
  block.mReturnValue = 99;
  ZTestLogCapture log;
  EXPECT_EQ(InvokeTestFunction(object, &block), 0);
  EXPECT_EQ(block.mReturnValue, 0);
  EXPECT_TRUE(LogHas(log, u"TestFunction( 7, 'x' )"));
}

// A brain of the game module overrides the interface's operations; the engine's thunk, bound on
// the base class, must call the override.
class ZTOverridingBrain : public ZOLocalBrain
{
public:
  ZPInt UnlockAchievement(ZPInt inAchievementId) override
  {
    mLastAchievement = inAchievementId;
    return 42;
  }
  ZPInt AddVelocity(const ZCVector3& inVelocity) override
  {
    mVelocityAddress = &inVelocity;
    return 5;
  }
  ZPInt mLastAchievement = -1;
  const ZCVector3* mVelocityAddress = nullptr;
};

TEST_F(EngineUserFunctionTest, ThunksCallTheOverrideAndPassRecordsByReference)
{
  ZTOverridingBrain brain;
  ZCPBUnlockAchievement unlock;
  unlock.inAchievementId = 12;
  EXPECT_EQ(InvokeUnlockAchievement(&brain, &unlock), 42);
  EXPECT_EQ(unlock.mReturnValue, 42);
  EXPECT_EQ(brain.mLastAchievement, 12);

  ZCPBAddVelocity add;
  EXPECT_EQ(InvokeAddVelocity(&brain, &add), 5);
  EXPECT_EQ(brain.mVelocityAddress, &add.inVelocity);

  // The engine's own brain answers 0 and writes it.
  ZOLocalBrain plain;
  ZCPBResendHelloAsClient resend;
  resend.mReturnValue = 3;
  EXPECT_EQ(InvokeResendHelloAsClient(&plain, &resend), 0);
  EXPECT_EQ(resend.mReturnValue, 0);
}

// Built on memory full of garbage, every block must still answer 0 for a call that never ran.
template <class Block>
void ExpectBlockStartsZeroed(ZORecord* inRecord)
{
  alignas(Block) unsigned char memory[sizeof(Block)];
  std::memset(memory, 0xCD, sizeof(memory));
  Block* block = new (memory) Block();
  ASSERT_NE(inRecord, nullptr);
  for (const ZCMemberVar& member : inRecord->mMemberVars)
  {
    const unsigned char* bytes = memory + member.mOffset;
    const uint32 size = member.mDataType->GetSize() * static_cast<uint32>(member.mArrayCount);
    // The record's member lies inside the compiled block, or the reads below would leave it.
    ASSERT_LE(member.mOffset + size, sizeof(Block)) << Narrow(member.mID.GetName());
    // An empty string is all zero bytes (no text, no length), read as bytes like the rest.
    if (member.mDataType->mPrimitiveDataType == ZODataType::EPDT_String)
    {
      EXPECT_EQ(size, sizeof(ZUString)) << Narrow(member.mID.GetName());
    }
    for (uint32 i = 0; i < size; ++i)
      ASSERT_EQ(bytes[i], 0) << Narrow(member.mID.GetName()) << " byte " << i;
  }
  block->~Block();
}

TEST_F(EngineUserFunctionTest, EveryParameterBlockStartsZeroed)
{
  ExpectBlockStartsZeroed<ZCOnlineId>(ZCOnlineId::sRecord);
  ExpectBlockStartsZeroed<ZCPBSetCollisionMembers>(ZCPBSetCollisionMembers::sRecord);
  ExpectBlockStartsZeroed<ZCPBSetListenPort>(ZCPBSetListenPort::sRecord);
  ExpectBlockStartsZeroed<ZCPBSetPlayerName>(ZCPBSetPlayerName::sRecord);
  ExpectBlockStartsZeroed<ZCPBSetOnlineIDAndInvited>(ZCPBSetOnlineIDAndInvited::sRecord);
  ExpectBlockStartsZeroed<ZCPBSwitchTeams>(ZCPBSwitchTeams::sRecord);
  ExpectBlockStartsZeroed<ZCPBForceDamage>(ZCPBForceDamage::sRecord);
  ExpectBlockStartsZeroed<ZCPBSetHasHeadset>(ZCPBSetHasHeadset::sRecord);
  ExpectBlockStartsZeroed<ZCPBFireNamedTrigger>(ZCPBFireNamedTrigger::sRecord);
  ExpectBlockStartsZeroed<ZCPBAddVelocity>(ZCPBAddVelocity::sRecord);
  ExpectBlockStartsZeroed<ZCPBResendHelloAsClient>(ZCPBResendHelloAsClient::sRecord);
  ExpectBlockStartsZeroed<ZCPBUnlockAchievement>(ZCPBUnlockAchievement::sRecord);
  ExpectBlockStartsZeroed<ZCPBHandleFailedToSwapTeams>(ZCPBHandleFailedToSwapTeams::sRecord);
  ExpectBlockStartsZeroed<ZCPBTestFunction>(ZCPBTestFunction::sRecord);
  // The result is the last member, alone in the blocks of functions without arguments.
  EXPECT_EQ(ZCPBResendHelloAsClient::sRecord->mMemberVars.GetLength(), 1);
  EXPECT_EQ(ZCPBHandleFailedToSwapTeams::sRecord->mMemberVars.GetLength(), 1);
  EXPECT_EQ(ZCOnlineId::sRecord->mSize, 20u);
}

// A call runs here without an engine object, when it was received, or for a class whose
// proxies live elsewhere; what cannot run is logged and leaves the block's zero result.
TEST_F(EngineUserFunctionTest, SendCallRunsOnlyEntriesItCan)
{
  ZOZarnith* savedZarnith = gZarnith;
  ZOZarnith* engine = static_cast<ZOZarnith*>(
      ZFCreateObject(ZOZarnith::sClass, ZTUniqueID(u"Engine"), nullptr, nullptr, nullptr, 0));
  struct Case
  {
    const char* what;
    ZOClass** objectClass;
    int32 index;
    bool withEngine;
    bool received;
    bool runs;
  };
  const Case cases[] = {
      {"the class's own entry", &ZOTestClass::sClass, 0, false, false, true},
      {"a class with proxies, engine running", &ZOTestClass::sClass, 0, true, false, true},
      {"a received call", &ZOTestClass::sClass, 0, true, true, true},
      {"a proxy's entry (no thunk)", &ZOTestClassProxy::sClass, 0, false, false, false},
      {"a received call on a proxy", &ZOTestClassProxy::sClass, 0, true, true, false},
      {"a proxy's call to send", &ZOTestClassProxy::sClass, 0, true, false, false},
      {"an index past the table", &ZOTestClass::sClass, 1, false, true, false},
      {"a negative index", &ZOTestClass::sClass, -1, false, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    gZarnith = c.withEngine ? engine : nullptr;
    ZONetworkObject* object = static_cast<ZONetworkObject*>(
        ZFCreateObject(*c.objectClass, ZTUniqueID(u"Call"), nullptr, nullptr, nullptr, 0));
    ZCPBTestFunction block;
    block.number = 3;
    block.word = u"w";
    ZTestLogCapture log;
    object->SendCall(c.index, &block, c.received);
    EXPECT_EQ(block.mReturnValue, 0);
    EXPECT_EQ(LogHas(log, u"TestFunction( 3, 'w' )"), c.runs);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  gZarnith = savedZarnith;
}

// The binding reads these from data: SendCall and the reference writer rely on them.
TEST_F(EngineUserFunctionTest, ProxiesAndTheirClassesCarryTheirRecordFlags)
{
  for (ZOClass* proxy : {ZOAvatarLogicProxy::sClass, ZOLocalBrainProxy::sClass, ZOTestClassProxy::sClass})
    EXPECT_TRUE(proxy->IsAnyRecordFlags(ERF_ProxyClass)) << Narrow(proxy->GetName().GetCString());
  for (ZOClass* real : {ZOAvatarLogic::sClass, ZOLocalBrain::sClass, ZOTestClass::sClass})
  {
    EXPECT_TRUE(real->IsAnyRecordFlags(ERF_HasProxyClass)) << Narrow(real->GetName().GetCString());
    EXPECT_FALSE(real->IsAnyRecordFlags(ERF_ProxyClass)) << Narrow(real->GetName().GetCString());
  }
  // Interfaces stand alone: no base, no members.
  for (ZOClass* interfaceClass :
       {ZOAvatarLogicInterface::sClass, ZOLocalBrainInterface::sClass, ZOTestClassInterface::sClass})
  {
    ASSERT_NE(interfaceClass, nullptr);
    EXPECT_EQ(interfaceClass->mParent, nullptr);
    EXPECT_EQ(interfaceClass->mMemberVars.GetLength(), 0);
  }
  EXPECT_TRUE(ZEEntity::sClass->IsChildOf(ZOSustainedOperationTargetObject::sClass));
  EXPECT_TRUE(ZOSustainedOperationTargetObject::sClass->IsChildOf(ZONetworkObject::sClass));
}

// An interface exists only as a base of the class that implements it.
TEST_F(EngineUserFunctionTest, AnInterfaceIsNeverInstantiated)
{
  const ZFInPlaceConstructor creators[] = {&ZOAvatarLogicInterface::InPlaceConstruct,
                                           &ZOLocalBrainInterface::InPlaceConstruct,
                                           &ZOTestClassInterface::InPlaceConstruct};
  alignas(8) unsigned char memory[64] = {};
  for (ZFInPlaceConstructor creator : creators)
    EXPECT_DEATH(creator(memory), "Failure: 0 \n.*EngineHeaders");
}

std::u16string sFatalText;
void RecordFatal(const ZChar* inText)
{
  sFatalText = inText;
}

TEST_F(EngineUserFunctionTest, AProxyStubStopsWhenItsFunctionIsMissing)
{
  ZOZarnith* savedZarnith = gZarnith;
  gZarnith = nullptr;
  ZOTestClassProxy* proxy = static_cast<ZOTestClassProxy*>(
      ZFCreateObject(ZOTestClassProxy::sClass, ZTUniqueID(u"Proxy"), nullptr, nullptr, nullptr, 0));
  sFatalText.clear();
  ZFSetFatalErrorHook(RecordFatal);
  {
    // Found: the call goes to SendCall, which cannot run a proxy's entry here.
    ZTestLogCapture log;
    EXPECT_EQ(static_cast<ZOTestClassInterface*>(proxy)->TestFunction(1, u"a"), 0);
    EXPECT_FALSE(LogHas(log, u"TestFunction( 1, 'a' )"));
    EXPECT_TRUE(sFatalText.empty());
  }
  // A class without the function.
  proxy->mClass = ZOProxyableNetworkObject::sClass;
  EXPECT_EQ(static_cast<ZOTestClassInterface*>(proxy)->TestFunction(1, u"a"), 0);
  proxy->mClass = ZOTestClassProxy::sClass;
  ZFSetFatalErrorHook(nullptr);
  // The text names the proxy object, as every proxy stub's does.
  EXPECT_EQ(sFatalText, std::u16string(u"Couldn't find function 'TestFunction' in class '") +
                            proxy->GetName().GetCString() + u"'");
  gZarnith = savedZarnith;
}
}  // namespace
