// The node base: its presentation defaults and the families' overrides, variable-pin lookup,
// and the declared members (names, order and bases) of the node-graph and script types.
#include <gtest/gtest.h>

#include "tests/engine/script/StrudelFixture.h"

namespace
{
// Checks what node classes report about themselves: colour, display name and description, the
// lookup of variable pins, and the reflected member lists. The first two tests create live nodes
// through the fixture and call their methods, whereas the last reads the class records directly
// and needs no node. Most checks are table-driven, with one row per class, so a change to a
// class's members or parent has to be matched in its row.
class EditNetworkNodeTest : public ZTStrudelTest
{
};

// Copies the characters into a string object so that EXPECT_EQ compares contents; two bare
// pointers would be compared by address.
std::u16string Text(const ZUString& inText)
{
  return inText.GetCString();
}


TEST_F(EditNetworkNodeTest, NodesShowTheirFamilysColourAndName)
{
  struct Case
  {
    ZOClass* type;
    ZCByteColor color;
    std::u16string name;
  };
  const ZCByteColor grey = {200, 200, 200, 255};
  const ZCByteColor blue = {128, 188, 255, 255};
  // The base and the comment show their full class name, while the script classes lose their first
  // four characters: ZOSOSetVisible becomes SetVisible and ZOSVInt becomes Int. The cut goes by
  // length, so ZOStrudelInOutVariable loses "ZOSt" and shows as rudelInOutVariable.
  const Case cases[] = {
      {ZOEditNetworkNode::sClass, grey, u"ZOEditNetworkNode"},
      {ZOEditNetworkComment::sClass, grey, u"ZOEditNetworkComment"},
      {ZOSOSetVisible::sClass, grey, u"SetVisible"},
      {ZOSTStartup::sClass, grey, u"Startup"},
      {ZOSVInt::sClass, blue, u"Int"},
      {ZOStrudelInOutVariable::sClass, blue, u"rudelInOutVariable"},
  };
  for (const Case& c : cases)
  {
    ZOEditNetworkNode* node = MakeNodeOfClass(c.type, u"", 0, 0);
    // Starts at zero, alpha included, so a node that writes no colour fails the comparison.
    ZCByteColor color = {0, 0, 0, 0};
    node->GetNodeColor(color);
    EXPECT_TRUE(color.mR == c.color.mR && color.mG == c.color.mG && color.mB == c.color.mB &&
                color.mA == c.color.mA)
        << ZTNarrow(c.type->GetName());
    ZUString name;
    node->GetDisplayName(name);
    EXPECT_EQ(Text(name), c.name);
    // Starts non-empty to show that the call really clears the text.
    ZUString description(u"x");
    node->GetNodeDescription(description);
    EXPECT_EQ(Text(description), u"");
  }
  // A typed variable shows its name once it has one.
  ZOSVInt* count = MakeNode<ZOSVInt>();
  // Mode 1 takes name and number from the text itself, so the display name comes back as Count_3.
  count->SetVariableID(ZUID(u"Count_3", 1));
  ZUString name;
  count->GetDisplayName(name);
  EXPECT_EQ(Text(name), u"Count_3");
}

TEST_F(EditNetworkNodeTest, FindVariableIOComparesNameAndNumber)
{
  ZOSOSetVisible* node = MakeNode<ZOSOSetVisible>();
  ZOSVObject* first = MakeNode<ZOSVObject>();
  ZOSVObject* second = MakeNode<ZOSVObject>();
  // Linked first on purpose: a lookup of Targets that ignored the number could stop at Targets_2
  // and return the wrong pin.
  LinkVar(node, u"Targets_2", first);
  LinkVar(node, u"Targets", second);
  ZCEditNetworkVariableIO* found = node->FindVariableIO(ZUID(u"Targets", 1));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->mConnections[0].mConnectedToNode, second);
  EXPECT_EQ(node->FindVariableIO(ZUID(u"Targets_2", 1))->mConnections[0].mConnectedToNode, first);
  // A known name with an unused number gives null, just as an unknown name does on the next line.
  EXPECT_EQ(node->FindVariableIO(ZUID(u"Targets_5", 1)), nullptr);
  EXPECT_EQ(node->FindVariableIO(ZUID(u"Other", 1)), nullptr);
}

// Each type declares these members itself, in this order, after those of the named base.
TEST_F(EditNetworkNodeTest, TypesDeclareTheirMembersInOrder)
{
  struct Case
  {
    ZORecord* type;
    // Null for a record that has no parent.
    ZORecord* base;
    std::vector<std::u16string> members;
  };
  // An empty member list states that the type adds nothing of its own; what it inherits is listed
  // with the base. ZOSVObject, for example, lists two members and leaves out those of its node
  // bases.
  const Case cases[] = {
      {ZCEditNetworkNodeIOConnection::sRecord, nullptr, {u"mConnectedToNode", u"mConnectedToNodeIndex"}},
      {ZCEditNetworkNodeIO::sRecord, nullptr, {u"mID", u"mAllowMultipleConnections", u"mConnections"}},
      {ZCEditNetworkVariableIO::sRecord, ZCEditNetworkNodeIO::sRecord,
       {u"mAllowRead", u"mAllowWrite", u"mWillRead", u"mWillWrite"}},
      {ZCEditNetworkEnvironment::sRecord, nullptr, {u"mCantHaveSomethingWithSize0", u"mOwner"}},
      {ZCStrudelEnvironment::sRecord, ZCEditNetworkEnvironment::sRecord,
       {u"mStringMappings", u"mIntMappings", u"mFloatMappings", u"mVector3Mappings", u"mObjectMappings",
        u"mObjectArrayMappings", u"mOperationCount", u"mSustainedStrudelOperationInstances"}},
      {ZCStrudelSustainedOperationInstance::sRecord, nullptr,
       {u"mSustainedOperation", u"mDurationInstanced", u"mIsPaused", u"mInstancingInputIndex",
        u"mOperationInstanceData"}},
      {ZCStrudelObjectArrayMapping::sRecord, nullptr, {u"mID", u"mObjects"}},
      {ZOEditNetworkNode::sClass, ZOObject::sClass,
       {u"mDescription", u"mInputs", u"mOutputs", u"mVariables", u"mLocation", u"mDimensions", u"mScale",
        u"mCurrentDrawScale", u"mShouldDrawVariableTabsOnTop", u"mShouldFlipVariableTabsPositionAfterFirst",
        u"mCategory"}},
      {ZOEditNetworkComment::sClass, ZOEditNetworkNode::sClass, {u"mShouldDrawBox", u"mCommentString", u"mDisplayInBox"}},
      {ZOStrudelPiece::sClass, ZOEditNetworkNode::sClass, {u"mDisplayDebugText"}},
      {ZOStrudelOperation::sClass, ZOStrudelPiece::sClass, {u"mShouldTriggerAllOutputsByDefault"}},
      {ZOStrudelTrigger::sClass, ZOStrudelOperation::sClass,
       {u"mIsTriggerable", u"mTriggerDelay", u"mTriggerCount", u"mLastTimeTriggered", u"mHasTriggered",
        u"mPrevTriggers", u"mWatchedObjects"}},
      {ZOStrudelInOutVariable::sClass, ZOStrudelOutVariable::sClass, {}},
      {ZOSVObject::sClass, ZOStrudelInOutVariable::sClass, {u"mVarID", u"mDefaultObject"}},
      {ZOSTCollision::sClass, ZOStrudelTrigger::sClass, {u"mShouldAllClassesTrigger", u"mClassesThatTrigger"}},
      {ZOSTCommander::sClass, ZOStrudelTrigger::sClass, {u"mName"}},
      {ZOSTGameEnded::sClass, ZOStrudelTrigger::sClass, {}},
      {ZOSOSetVisible::sClass, ZOStrudelOperation::sClass, {u"mIsVisible"}},
      {ZOSOToggleEntity::sClass, ZOStrudelOperation::sClass, {}},
  };
  for (const Case& c : cases)
  {
    // The type is dereferenced right below, so a class that was never registered must stop the
    // test here.
    ASSERT_NE(c.type, nullptr);
    EXPECT_EQ(c.type->mParent, c.base) << ZTNarrow(c.type->GetName());
    // mMemberVars holds the type's own members without those of its parent. Comparing whole
    // vectors catches a missing, extra, renamed or reordered member alike.
    std::vector<std::u16string> own;
    for (int32 i = 0; i < c.type->mMemberVars.GetLength(); ++i)
      own.push_back(c.type->mMemberVars[i].mID.ToString().GetCString());
    EXPECT_EQ(own, c.members);
  }
}
}  // namespace
