// The engine's stock node classes as the node-graph editor shows them: every class of the
// catalogue is bound, under the base of its kind, with its own colour and display name or the
// defaults (grey, variables blue; the class name less its four-letter family prefix).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/StrudelVariables.h"
#include "engine/world/Avatar.h"
#include "tests/engine/script/StrudelFixture.h"

namespace
{
// Compares the engine's node classes with a table that gives each one's kind, colour and display
// name. The main test finds each class by name, checks its parent through BaseOf, then makes a
// node and compares the colour and name it reports. A null in the table means the default, which
// the test works out from the kind and the class name. Classes that can't be found are gathered
// and reported together at the end. ZOSVSelectedObject falls outside the naming rule, because its
// name depends on the class it selects, so it has a test of its own.
class NodeCatalogueTest : public ZTStrudelTest
{
};

// A kind stands for the direct parent class, not for a wider family: ZOSOGetObjectMember is itself
// a kOperation, while its typed children are kGetMember. A new parent class needs an enumerator
// here and its name in BaseOf.
enum ENodeKind
{
  kOperation,
  // Kept apart from kOperation because the parents differ: a class such as ZOSOTimer sits directly
  // under ZOStrudelSustainedOperation.
  kSustained,
  kTrigger,
  kVariable,
  // Has its own parent class but shares the default blue with kVariable.
  kVariableProxy,
  // The parent here is itself a row of the table, so that class is checked both as an entry and as
  // a base.
  kGetMember,
};

// Gives the parent's bare name, without the Engine prefix, because it is compared with the name
// part of the parent's ID.
const char16_t* BaseOf(ENodeKind inKind)
{
  // There is no default label, so a compiler that warns about unhandled enumerators can point to
  // one added without a name.
  switch (inKind)
  {
    case kOperation: return u"ZOStrudelOperation";
    case kSustained: return u"ZOStrudelSustainedOperation";
    case kTrigger: return u"ZOStrudelTrigger";
    case kVariable: return u"ZOStrudelOutVariable";
    case kVariableProxy: return u"ZOStrudelOutVariableProxy";
    case kGetMember: return u"ZOSOGetObjectMember";
  }
  // No enumerator gets here, as each one returns above; the line gives the function a result on
  // every path.
  return u"";
}

// Expected for any row without a colour of its own, unless it is one of the two variable kinds.
const ZCByteColor kGrey = {200, 200, 200, 255};
// Expected for both variable kinds when the row has no colour of its own.
const ZCByteColor kVariableBlue = {128, 188, 255, 255};
const ZCByteColor kAIOperationColour = {87, 178, 38, 255};
// Used by ZOSAIGetMainEntity, where it takes the place of the variable blue.
const ZCByteColor kAIVariableColour = {38, 178, 114, 255};
// Used by ZOSAIGotAttacked alone; the triggers whose names start with ZOSTAI have no colour in the
// table and stay grey.
const ZCByteColor kAITriggerColour = {76, 149, 36, 255};
// The same four values that MontagioTrackTest expects from a timeline's GetNodeColor, so a change
// of colour touches both tests.
const ZCByteColor kTimelineColour = {255, 128, 255, 255};
// Belongs to the node that fires named triggers; ZOSTNamedTrigger itself stays grey.
const ZCByteColor kNamedFirerColour = {128, 255, 0, 255};
// The plain ZOSOSwitch is grey; only its networking and platform relatives have colours, one each.
const ZCByteColor kNetworkSwitchColour = {0, 165, 64, 255};
const ZCByteColor kPlatformSwitchColour = {0, 145, 232, 255};

// One stock class: its kind, and its own colour and display name (null: the default).
struct CatalogueEntry
{
  // Must match the bound class to the letter, since it serves both to find the class and to form
  // the default display name. The Engine prefix is added by the test.
  const char16_t* mClass;
  // Decides the expected parent and, where mColour is null, the expected colour.
  ENodeKind mKind;
  // A pointer and not a value, so that null can mean the default; it points at one of the
  // constants above.
  const ZCByteColor* mColour;
  // Needed wherever dropping four letters doesn't give the shown text: ZOSAIWander would become
  // IWander, so its row spells out Wander, while ZOSOAddInt becomes AddInt and can stay null.
  const char16_t* mName;
};

// The test goes from this table to the engine, so a bound class without a row is not looked at: a
// new node class needs a row here, and the row count in the test must go up with it. Each row is
// checked by itself, so their order doesn't decide the result.
const CatalogueEntry kCatalogue[] = {
      {u"ZOSAIBrainGetFOVHalfAngle", kOperation, &kAIOperationColour, u"Get FOV Half Angle"},
      {u"ZOSAIBrainGetVisibilityRadius", kOperation, &kAIOperationColour, u"Get Visibility Radius"},
      {u"ZOSAIBrainSetFOVHalfAngle", kOperation, &kAIOperationColour, u"Set FOV Half Angle (Radians)"},
      {u"ZOSAIBrainSetSpotAttackerRadius", kOperation, &kAIOperationColour, u"Set Spot Attacker Radius"},
      {u"ZOSAIBrainSetSpottedEnemiesInterval", kOperation, &kAIOperationColour, u"Set Update Spotted Enemies Interval"},
      {u"ZOSAIBrainSetSpottedObstaclesInterval", kOperation, &kAIOperationColour, u"Set Update Spotted Obstacles Interval"},
      {u"ZOSAIBrainSetVisibilityRadius", kOperation, &kAIOperationColour, u"Set Visibility Radius"},
      {u"ZOSAIBrainUpdateSpottedEnemies", kOperation, &kAIOperationColour, u"Force Update Spotted Enemies"},
      {u"ZOSAIBrainUpdateSpottedObstacles", kOperation, &kAIOperationColour, u"Force Update Spotted Obstacles"},
      {u"ZOSAIDefendTargetEntity", kOperation, &kAIOperationColour, u"Defend Target Entity"},
      {u"ZOSAIDetermineBestTarget", kOperation, &kAIOperationColour, u"Determine Best Target"},
      {u"ZOSAIGetLastAttacker", kOperation, &kAIOperationColour, u"Get Last Attacker"},
      {u"ZOSAIGetMainEntity", kVariable, &kAIVariableColour, u"Get Controlled Entity"},
      {u"ZOSAIGetSpottedEntity", kOperation, &kAIOperationColour, u"Get Spotted Entity"},
      {u"ZOSAIGotAttacked", kTrigger, &kAITriggerColour, u"Got Attacked Trigger"},
      {u"ZOSAIMoveAwayFromEntity", kOperation, &kAIOperationColour, u"Move Away From Entity"},
      {u"ZOSAIMoveToEntity", kOperation, &kAIOperationColour, u"Move To Entity"},
      {u"ZOSAIMoveToEntityPredictive", kOperation, &kAIOperationColour, u"Move To Entity Predicted Position"},
      {u"ZOSAIWander", kOperation, &kAIOperationColour, u"Wander"},
      {u"ZOSAIWanderTargetEntity", kOperation, &kAIOperationColour, u"Wander Target Entity"},
      {u"ZOSOAddGlyphsToSearchList", kOperation, nullptr, nullptr},
      {u"ZOSOAddInt", kOperation, nullptr, nullptr},
      {u"ZOSOAddToThumbnail", kOperation, nullptr, nullptr},
      {u"ZOSOAreObjectsEqual", kOperation, nullptr, nullptr},
      {u"ZOSOBinaryGate", kOperation, nullptr, nullptr},
      {u"ZOSOCacheSFXAndMusicVolumes", kOperation, nullptr, nullptr},
      {u"ZOSOCacheSectorsForModes", kOperation, nullptr, nullptr},
      {u"ZOSOCanInvite", kOperation, nullptr, nullptr},
      {u"ZOSOChangeFactionScore", kOperation, nullptr, nullptr},
      {u"ZOSOChangeID", kOperation, nullptr, nullptr},
      {u"ZOSOChangeLeaderboardFilter", kOperation, nullptr, nullptr},
      {u"ZOSOChangePlayerBrain", kOperation, nullptr, nullptr},
      {u"ZOSOChangeScore", kOperation, nullptr, nullptr},
      {u"ZOSOCheckForSaveSpaceInProfile", kOperation, nullptr, nullptr},
      {u"ZOSOCheckInventory", kOperation, nullptr, nullptr},
      {u"ZOSOClearPendingInvite", kOperation, nullptr, nullptr},
      {u"ZOSOCompareFloat", kOperation, nullptr, nullptr},
      {u"ZOSOCompareInt", kOperation, nullptr, nullptr},
      {u"ZOSOCompareString", kOperation, nullptr, nullptr},
      {u"ZOSOCreateMatch", kOperation, nullptr, nullptr},
      {u"ZOSODamageDestructibleEntity", kOperation, nullptr, nullptr},
      {u"ZOSODoDamage", kOperation, nullptr, nullptr},
      {u"ZOSOEndGame", kOperation, nullptr, nullptr},
      {u"ZOSOEntityDistanceBetweenSphereBounds", kOperation, nullptr, u"Get Distance Between Entity Bounding Spheres"},
      {u"ZOSOEntityFactoryDestroyActiveEntities", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactoryForceSpawn", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactorySetOffset", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactorySetRotation", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactorySetRotationVelocity", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactorySetSpawnTime", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactorySetTemplates", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactorySetTimeToLive", kOperation, nullptr, nullptr},
      {u"ZOSOEntityFactorySetVelocity", kOperation, nullptr, nullptr},
      {u"ZOSOExecute", kOperation, nullptr, nullptr},
      {u"ZOSOFindMatches", kSustained, nullptr, nullptr},
      {u"ZOSOFindQuickMatch", kSustained, nullptr, nullptr},
      {u"ZOSOFloatCounter", kOperation, nullptr, nullptr},
      {u"ZOSOFloatMath", kOperation, nullptr, nullptr},
      {u"ZOSOGetEntityByID", kOperation, nullptr, nullptr},
      {u"ZOSOGetEntityLocation", kOperation, nullptr, nullptr},
      {u"ZOSOGetFirstLeaderboard", kOperation, nullptr, nullptr},
      {u"ZOSOGetFocusedElement", kOperation, nullptr, nullptr},
      {u"ZOSOGetFoundGame", kOperation, nullptr, nullptr},
      {u"ZOSOGetGameDurationFromOptions", kOperation, nullptr, nullptr},
      {u"ZOSOGetGameDurationIncreaseIntervalTime", kOperation, nullptr, nullptr},
      {u"ZOSOGetLocalPlayerBrain", kOperation, nullptr, nullptr},
      {u"ZOSOGetLocalPlayerEntity", kOperation, nullptr, nullptr},
      {u"ZOSOGetMultiplayerMode", kOperation, nullptr, nullptr},
      {u"ZOSOGetNextLeaderboardMode", kOperation, nullptr, nullptr},
      {u"ZOSOGetNextLeaderboardPage", kOperation, nullptr, nullptr},
      {u"ZOSOGetNextLeaderboardView", kOperation, nullptr, nullptr},
      {u"ZOSOGetObjectMember", kOperation, nullptr, nullptr},
      {u"ZOSOGetObjectMemberFloat", kGetMember, nullptr, u"Get Object's Float Member"},
      {u"ZOSOGetObjectMemberInt", kGetMember, nullptr, u"Get Object's Int Member"},
      {u"ZOSOGetObjectMemberString", kGetMember, nullptr, u"Get Object's String Member"},
      {u"ZOSOGetObjectMemberVector3", kGetMember, nullptr, u"Get Object's Vector3 Member"},
      {u"ZOSOGetObjectUsingIndex", kOperation, nullptr, nullptr},
      {u"ZOSOGetPreviousLeaderboardMode", kOperation, nullptr, nullptr},
      {u"ZOSOGetPreviousLeaderboardPage", kOperation, nullptr, nullptr},
      {u"ZOSOGetSuddenDeathIncreaseIntervalTime", kOperation, nullptr, nullptr},
      {u"ZOSOGiveInventory", kOperation, nullptr, nullptr},
      {u"ZOSOHasPendingInvite", kOperation, nullptr, nullptr},
      {u"ZOSOHasProceededToMainMenu", kOperation, nullptr, nullptr},
      {u"ZOSOIncreaseGameDuration", kOperation, nullptr, nullptr},
      {u"ZOSOIntCounter", kOperation, nullptr, nullptr},
      {u"ZOSOIntMath", kOperation, nullptr, nullptr},
      {u"ZOSOInviteParty", kOperation, nullptr, nullptr},
      {u"ZOSOIsAchievementUnlocked", kOperation, nullptr, nullptr},
      {u"ZOSOIsEntityAlive", kOperation, nullptr, nullptr},
      {u"ZOSOIsInParty", kOperation, nullptr, nullptr},
      {u"ZOSOIsObjectNull", kOperation, nullptr, nullptr},
      {u"ZOSOIsSignedIn", kOperation, nullptr, nullptr},
      {u"ZOSOJoinFoundGame", kOperation, nullptr, nullptr},
      {u"ZOSOLoadLeaderboardPosition", kOperation, nullptr, nullptr},
      {u"ZOSOLoadNextGameFromConfig", kOperation, nullptr, nullptr},
      {u"ZOSOLoadProfileSettings", kOperation, nullptr, nullptr},
      {u"ZOSOLog", kOperation, nullptr, nullptr},
      {u"ZOSOMontagio", kSustained, &kTimelineColour, nullptr},
      {u"ZOSOMouseTrackingRotator", kSustained, nullptr, nullptr},
      {u"ZOSOMultInt", kOperation, nullptr, nullptr},
      {u"ZOSONamedTriggerFirer", kOperation, &kNamedFirerColour, nullptr},
      {u"ZOSOObjectVarNullify", kOperation, nullptr, u"Nullify Object Var"},
      {u"ZOSOOpenAvatarProfile", kOperation, nullptr, nullptr},
      {u"ZOSOPlayBackgroundMusic", kOperation, nullptr, nullptr},
      {u"ZOSOPlaySound", kOperation, nullptr, nullptr},
      {u"ZOSOPopUI", kOperation, nullptr, nullptr},
      {u"ZOSOQuit", kOperation, nullptr, nullptr},
      {u"ZOSORandomFloat", kOperation, nullptr, nullptr},
      {u"ZOSORandomInt", kOperation, nullptr, nullptr},
      {u"ZOSORemoveGlyphsFromSearchList", kOperation, nullptr, nullptr},
      {u"ZOSORemoveInventory", kOperation, nullptr, nullptr},
      {u"ZOSOResetoreSFxAndMusicVolumes", kOperation, nullptr, nullptr},
      {u"ZOSORetrieveStats", kOperation, nullptr, nullptr},
      {u"ZOSOReturnToMainMenu", kOperation, nullptr, nullptr},
      {u"ZOSOReturnToStartSectorIfRemoteSigninNeeded", kOperation, nullptr, nullptr},
      {u"ZOSOSaveLeaderboardPosition", kOperation, nullptr, nullptr},
      {u"ZOSOSaveProfileSettings", kOperation, nullptr, nullptr},
      {u"ZOSOSendUserToAchievements", kOperation, nullptr, nullptr},
      {u"ZOSOSetAllowInputFromAnyController", kOperation, nullptr, nullptr},
      {u"ZOSOSetBroadcastListening", kOperation, nullptr, nullptr},
      {u"ZOSOSetCanBePoppedOff", kOperation, nullptr, nullptr},
      {u"ZOSOSetCollision", kOperation, nullptr, nullptr},
      {u"ZOSOSetEntityIsDamageable", kOperation, nullptr, nullptr},
      {u"ZOSOSetEntityLocation", kOperation, nullptr, nullptr},
      {u"ZOSOSetGameDuration", kOperation, nullptr, nullptr},
      {u"ZOSOSetGameMode", kOperation, nullptr, nullptr},
      {u"ZOSOSetGlyphSearchList", kOperation, nullptr, nullptr},
      {u"ZOSOSetInt", kOperation, nullptr, nullptr},
      {u"ZOSOSetLostGlyphTimeOut", kOperation, nullptr, nullptr},
      {u"ZOSOSetMatchPrivacy", kOperation, nullptr, nullptr},
      {u"ZOSOSetMaterialParam", kOperation, nullptr, nullptr},
      {u"ZOSOSetMessage", kOperation, nullptr, nullptr},
      {u"ZOSOSetMessageBoxHelperPressedButtonIndex", kOperation, nullptr, nullptr},
      {u"ZOSOSetMultiplayerMode", kOperation, nullptr, nullptr},
      {u"ZOSOSetMultiplayerType", kOperation, nullptr, nullptr},
      {u"ZOSOSetNextGameBotCount", kOperation, nullptr, nullptr},
      {u"ZOSOSetNextGameHostType", kOperation, nullptr, nullptr},
      {u"ZOSOSetNextGameSectorName", kOperation, nullptr, nullptr},
      {u"ZOSOSetNextGameSectorNameByIndex", kOperation, nullptr, nullptr},
      {u"ZOSOSetObject", kOperation, nullptr, nullptr},
      {u"ZOSOSetOnlineOnlyMenu", kOperation, nullptr, nullptr},
      {u"ZOSOSetPresence", kOperation, nullptr, nullptr},
      {u"ZOSOSetRandomNextGameSectorName", kOperation, nullptr, nullptr},
      {u"ZOSOSetString", kOperation, nullptr, nullptr},
      {u"ZOSOSetTutorialMode", kOperation, nullptr, nullptr},
      {u"ZOSOSetUIVisibility", kOperation, nullptr, nullptr},
      {u"ZOSOSetVisible", kOperation, nullptr, nullptr},
      {u"ZOSOShouldRenderCameras", kOperation, nullptr, nullptr},
      {u"ZOSOShowInvitesUI", kOperation, nullptr, nullptr},
      {u"ZOSOShowPartySessions", kOperation, nullptr, nullptr},
      {u"ZOSOShowUI", kOperation, nullptr, nullptr},
      {u"ZOSOSignInPlayer", kSustained, nullptr, nullptr},
      {u"ZOSOStartGame", kOperation, nullptr, nullptr},
      {u"ZOSOStateChangeState", kOperation, nullptr, u"Change State"},
      {u"ZOSOSwitch", kOperation, nullptr, nullptr},
      {u"ZOSOSwitchByNetworking", kOperation, &kNetworkSwitchColour, nullptr},
      {u"ZOSOSwitchByPlatform", kOperation, &kPlatformSwitchColour, nullptr},
      {u"ZOSOSwitchNextGameHostType", kOperation, nullptr, nullptr},
      {u"ZOSOTestAndProfileSweeps", kOperation, nullptr, nullptr},
      {u"ZOSOTextExpander", kOperation, nullptr, nullptr},
      {u"ZOSOTimer", kSustained, nullptr, nullptr},
      {u"ZOSOToggleEffect", kOperation, nullptr, nullptr},
      {u"ZOSOToggleEntity", kOperation, nullptr, nullptr},
      {u"ZOSOTogglePause", kOperation, nullptr, nullptr},
      {u"ZOSOToggleScoreBoard", kOperation, nullptr, nullptr},
      {u"ZOSOUICloseWindow", kOperation, nullptr, nullptr},
      {u"ZOSOUIGetCallingScreen", kOperation, nullptr, nullptr},
      {u"ZOSOUIGetVGVariable", kOperation, nullptr, nullptr},
      {u"ZOSOUIOpenContainerCatalog", kOperation, nullptr, nullptr},
      {u"ZOSOUIRunVGScript", kOperation, nullptr, nullptr},
      {u"ZOSOUnlockAchievement", kOperation, nullptr, nullptr},
      {u"ZOSOVectorMath", kOperation, nullptr, nullptr},
      {u"ZOSTAIEnterAttackState", kTrigger, nullptr, u"Enter Attack"},
      {u"ZOSTAIEnterDefendState", kTrigger, nullptr, u"Enter Defend"},
      {u"ZOSTAIEnterRoamState", kTrigger, nullptr, u"Enter Roam"},
      {u"ZOSTClicked", kTrigger, nullptr, nullptr},
      {u"ZOSTCollision", kTrigger, nullptr, nullptr},
      {u"ZOSTCommander", kTrigger, nullptr, nullptr},
      {u"ZOSTContentCacheCompleted", kTrigger, nullptr, nullptr},
      {u"ZOSTDestroyed", kTrigger, nullptr, nullptr},
      {u"ZOSTFocusChanged", kTrigger, nullptr, nullptr},
      {u"ZOSTGameEnded", kTrigger, nullptr, nullptr},
      {u"ZOSTGameStarted", kTrigger, nullptr, nullptr},
      {u"ZOSTHandleInput", kTrigger, nullptr, nullptr},
      {u"ZOSTImpulse", kTrigger, nullptr, nullptr},
      {u"ZOSTLeaderboardReadCompleted", kTrigger, nullptr, nullptr},
      {u"ZOSTLevelTimeReachesValue", kTrigger, nullptr, nullptr},
      {u"ZOSTLocalBrainSpawned", kTrigger, nullptr, nullptr},
      {u"ZOSTLostActiveGlyph", kTrigger, nullptr, nullptr},
      {u"ZOSTNamedTrigger", kTrigger, nullptr, nullptr},
      {u"ZOSTNewGlyphActiveGlyph", kTrigger, nullptr, nullptr},
      {u"ZOSTRemotePlayerJoined", kTrigger, nullptr, nullptr},
      {u"ZOSTSignInOccurred", kTrigger, nullptr, nullptr},
      {u"ZOSTStartup", kTrigger, nullptr, nullptr},
      {u"ZOSTStateEnter", kTrigger, nullptr, u"Enter State Trigger"},
      {u"ZOSTStateExit", kTrigger, nullptr, u"Exit State Trigger"},
      {u"ZOSTStateTick", kTrigger, nullptr, u"Tick State Trigger"},
      {u"ZOSTUIPoppedOffStack", kTrigger, nullptr, nullptr},
      {u"ZOSTUIPushedOnStack", kTrigger, nullptr, nullptr},
      {u"ZOSVGetObjectVariable", kVariableProxy, nullptr, nullptr},
      {u"ZOSVSelectedObject", kVariable, nullptr, nullptr},
      {u"ZOStrudelInOutVariable", kVariable, nullptr, nullptr},
};

// Turns each 16-bit unit into one char, which keeps ASCII text such as the class names whole but
// would garble anything beyond it. It is used only for messages, never for a comparison.
std::string Narrow(const std::u16string& inText)
{
  return std::string(inText.begin(), inText.end());
}

// Makes one text of the four channels, so that a single check compares them all and a failure
// prints both colours in full: kGrey becomes 200,200,200,255.
std::string ColourText(const ZCByteColor& inColour)
{
  // to_string writes each channel as a number, where streaming a byte could print it as a
  // character.
  return std::to_string(inColour.mR) + "," + std::to_string(inColour.mG) + "," + std::to_string(inColour.mB) + "," +
         std::to_string(inColour.mA);
}

TEST_F(NodeCatalogueTest, EveryStockClassBindsWithItsBaseColourAndName)
{
  // The array's size in bytes over that of one row is the number of rows. The fixed count catches
  // a row lost or added by accident, and must be changed along with the table.
  ASSERT_EQ(sizeof(kCatalogue) / sizeof(kCatalogue[0]), 202u);
  // Collected over the whole loop, so that one class that isn't bound doesn't hide the others.
  std::vector<std::string> unbound;
  for (const CatalogueEntry& entry : kCatalogue)
  {
    const std::u16string name(entry.mClass);
    // Adds the class name to every failure in this round; without it a wrong colour would not say
    // which row it came from.
    SCOPED_TRACE(Narrow(name));
    // The lookup takes the full name, for example Engine.ZOSOLog. The joined string is a temporary
    // that lasts until the call returns, long enough for the pointer passed in.
    ZOClass* type = ZFFindClass((u"Engine." + name).c_str());
    if (!type)
    {
      // The remaining checks all need the class, so the row is noted and skipped.
      unbound.push_back(Narrow(name));
      continue;
    }
    // An ASSERT, because the next line reads through the parent. It leaves the whole test, so the
    // rows after a class without a parent are not checked.
    ASSERT_NE(type->mParent, nullptr);
    // Only the direct parent is compared. A class put in between would fail here, even though the
    // node would still derive from the base.
    EXPECT_EQ(std::u16string(type->mParent->mID.GetName()), BaseOf(entry.mKind));

    // Colour and display name come from methods of a node, so the class alone isn't enough and one
    // has to be made.
    ZOEditNetworkNode* node = MakeNodeOfClass(type, u"", 0, 0);
    // Every expected colour has alpha 255, so a GetNodeColor that writes nothing would leave these
    // zeros and fail.
    ZCByteColor colour = {0, 0, 0, 0};
    node->GetNodeColor(colour);
    const bool isVariable = entry.mKind == kVariable || entry.mKind == kVariableProxy;
    // The row's own colour goes first, then the default for its kind: ZOSAIGetMainEntity is a
    // variable but expects its own green, ZOSVGetObjectVariable expects blue and ZOSOLog grey.
    const ZCByteColor& expected = entry.mColour ? *entry.mColour : isVariable ? kVariableBlue : kGrey;
    EXPECT_EQ(ColourText(colour), ColourText(expected));

    // The default name is cut by count, not by looking for a known prefix, so
    // ZOStrudelInOutVariable, whose row has no name, is expected as rudelInOutVariable.
    ZUString shown;
    node->GetDisplayName(shown);
    // By the default rule this would be SelectedObject, but a new node has no class chosen and
    // says so.
    if (name == u"ZOSVSelectedObject")
      EXPECT_EQ(std::u16string(shown.GetCString()), u"Selected Nothing");
    else
      EXPECT_EQ(std::u16string(shown.GetCString()), entry.mName ? std::u16string(entry.mName) : name.substr(4));
  }
  // The text after the check is evaluated only when it fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(unbound.empty()) << unbound.size() << " unbound, first " << unbound.front();
}

// Covers the name that the catalogue test has to treat as an exception, with and without a
// selected class.
TEST_F(NodeCatalogueTest, SelectedObjectIsNamedAfterTheClassItSelects)
{
  // One node serves both rows, so the name has to follow the current selection and not one worked
  // out earlier.
  ZOSVSelectedObject* selected = MakeNode<ZOSVSelectedObject>();
  const struct
  {
    // Null is a valid state: nothing has been selected yet.
    ZOClass* mSelects;
    // The selected class is shown with its full name: ZOAvatar keeps the letters that a node's own
    // default name would lose.
    std::u16string mShown;
  } cases[] = {{nullptr, u"Selected Nothing"}, {ZOAvatar::sClass, u"Selected ZOAvatar"}};
  for (const auto& c : cases)
  {
    // Set before the name is asked for, as this field is all that differs between the rows.
    selected->mClassOfSelection = c.mSelects;
    // A new string for each row, so text left from the row before can't satisfy the check.
    ZUString shown;
    selected->GetDisplayName(shown);
    EXPECT_EQ(std::u16string(shown.GetCString()), c.mShown);
  }
}
}  // namespace
