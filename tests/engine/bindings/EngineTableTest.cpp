// The engine's visual-scripting, timeline, user-interface and vector-graphics classes as the
// engine class binding must see them. Each table lists one family of classes by hand: the class,
// its group, its parent in data and the members it declares itself, in declared order (an empty
// list: no member of its own, so its layout is checked by its size alone and equals its parent's).
// The tables are compared with the types the binding loaded and bound, not with the generator's
// input, so a declaration whose spelling drifted fails here even when data and code agree.
// Irregular names are kept letter for letter.
#include <gtest/gtest.h>

#include <cstdlib>

#include <map>
#include <string>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/bindings/EngineTypes.h"
#include "foundation/object/ModuleBinding.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
// Sorts the rows for the count test alone; the binding test never reads a row's group. A failed
// count prints the group as its number, starting from 0 for EKBase, so "group 4" in a message
// means EKVariable. Inserting a value in the middle shifts those numbers but breaks no check,
// since the code uses the names.
enum EGroup
{
  // The groups from here to EKSubTrack make up kScriptAndTimelineClasses. EKBase holds the common
  // parents, so ZOStrudelTrigger and ZOStrudelOutVariable are counted here and not with the
  // triggers or variables that derive from them.
  EKBase,
  EKOperation,
  // A class belongs here whatever its parent is: ZOSAIGetMainEntity derives from
  // ZOStrudelOutVariable and ZOSAIGotAttacked from ZOStrudelTrigger, yet both count as AI
  // operations, not as a variable and a trigger. The group can't be worked out from mBase.
  EKAIOperation,
  EKTrigger,
  EKVariable,
  // Unlike the scripting families, the subtracks keep their own root in the group: ZOMSubTrack
  // itself is one of the rows counted here, not one of EKBase's.
  EKSubTrack,
  // From here on the groups make up kInterfaceAndGraphicsClasses. This one also takes in classes
  // that are not ZOUIElement's descendants, such as ZOUILayoutManager and ZOUIEventHandler, which
  // sit directly under ZOObject.
  EKElement,
  // ZOVGTexture counts here although its parent is ZO2DTexture and not ZOVGCharacter.
  EKVectorGraphics,
  // The rows that fit no other group, each directly under ZOObject. ZOLeaderboardMenuHandler is
  // one of them: it does not derive from ZOUIEventHandler as the menu handlers in EKElement do.
  EKOther,
};

// One expected class. Rows are filled by position, so the order of these fields must match the
// order in the tables. A long member list is written as several adjacent literals, which the
// compiler joins with nothing between them: each piece but the last must end in a space, or two
// member names would run together into one.
struct ClassRow
{
  // The bare name, without the "Engine." prefix. EngineRow compares it as it stands with the
  // module's rows, while the lookup of the bound class puts the prefix in front.
  const char16_t* mName;
  EGroup mGroup;
  // The direct parent, also without a prefix. It need not have a row of its own: ZOEditNetworkNode
  // and ZO2DTexture are parents here but are not listed. ParentClass turns the name into the
  // class.
  const char16_t* mBase;
  // Own members in declared order, separated by spaces.
  const char16_t* mMembers;
};

// The visual-scripting classes (bases, operations, AI operations, triggers, variables) and the
// timeline's typed subtracks. The subtracks go by two spellings, ZOKSubTrack and ZOMSubTrack and
// so on: they are listed under the names they are bound by ("Engine.ZOMSubTrack" and its
// children), each with the members of its ZOK-spelt namesake.
const ClassRow kScriptAndTimelineClasses[] = {
    {u"ZOStateMachine", EKBase, u"ZOObject", u"mEntryState mStrudelStates"},
    {u"ZOStrudelInOutVariable", EKBase, u"ZOStrudelOutVariable", u""},
    {u"ZOStrudelOperation", EKBase, u"ZOStrudelPiece", u"mShouldTriggerAllOutputsByDefault"},
    {u"ZOStrudelOutVariable", EKBase, u"ZOStrudelPiece", u""},
    {u"ZOStrudelOutVariableProxy", EKBase, u"ZOStrudelOutVariable", u""},
    {u"ZOStrudelPiece", EKBase, u"ZOEditNetworkNode", u"mDisplayDebugText"},
    {u"ZOStrudelStateMachineState", EKBase, u"ZOStrudelPiece", u"mName mType mStrudels"},
    {u"ZOStrudelSustainedOperation", EKBase, u"ZOStrudelOperation", u"mCanHandleInput"},
    {u"ZOStrudelTrigger", EKBase, u"ZOStrudelOperation",
     u"mIsTriggerable mTriggerDelay mTriggerCount mLastTimeTriggered mHasTriggered mPrevTriggers "
     "mWatchedObjects"},
    {u"ZOSOAddGlyphsToSearchList", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOAddInt", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOAddToThumbnail", EKOperation, u"ZOStrudelOperation",
     u"mShouldEmptyFirst mDonkScale mRotation mDonkLocation mRotationVelocity"},
    {u"ZOSOAreObjectsEqual", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOBinaryGate", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCacheSectorsForModes", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCacheSFXAndMusicVolumes", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCanInvite", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOChangeFactionScore", EKOperation, u"ZOStrudelOperation", u"mFaction mScoreIncrement"},
    {u"ZOSOChangeID", EKOperation, u"ZOStrudelOperation", u"mAllowContainerChange mAllowOverwrite"},
    {u"ZOSOChangeLeaderboardFilter", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOChangePlayerBrain", EKOperation, u"ZOStrudelOperation", u"mPlayerBrainClass"},
    {u"ZOSOChangeScore", EKOperation, u"ZOStrudelOperation", u"mTargetBrain mScoreIncrement"},
    {u"ZOSOCheckForSaveSpaceInProfile", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCheckInventory", EKOperation, u"ZOStrudelOperation",
     u"mObjectToCheckFor mQuantity mEntityToCheck mTargetObjectName"},
    {u"ZOSOClearPendingInvite", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCompareFloat", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCompareInt", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCompareString", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOCreateMatch", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSODamageDestructibleEntity", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSODoDamage", EKOperation, u"ZOStrudelOperation", u"mTarget mWhoDealtDamage mDamageToDeal"},
    {u"ZOSOEndGame", EKOperation, u"ZOStrudelOperation", u"mEndReason"},
    {u"ZOSOEntityDistanceBetweenSphereBounds", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOEntityFactoryDestroyActiveEntities", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOEntityFactoryForceSpawn", EKOperation, u"ZOStrudelOperation", u"mQuantity"},
    {u"ZOSOEntityFactorySetOffset", EKOperation, u"ZOStrudelOperation", u"mOffsetMin mOffsetMax"},
    {u"ZOSOEntityFactorySetRotation", EKOperation, u"ZOStrudelOperation", u"mRotationMin mRotationMax"},
    {u"ZOSOEntityFactorySetRotationVelocity", EKOperation, u"ZOStrudelOperation",
     u"mRotationVelocityMin mRotationVelocityMax"},
    {u"ZOSOEntityFactorySetSpawnTime", EKOperation, u"ZOStrudelOperation", u"mSpawnTimeMin mSpawnTimeMax"},
    {u"ZOSOEntityFactorySetTemplates", EKOperation, u"ZOStrudelOperation", u"mEntityTemplates"},
    {u"ZOSOEntityFactorySetTimeToLive", EKOperation, u"ZOStrudelOperation", u"mTimeToLiveMin mTimeToLiveMax"},
    {u"ZOSOEntityFactorySetVelocity", EKOperation, u"ZOStrudelOperation", u"mVelocityMin mVelocityMax"},
    {u"ZOSOExecute", EKOperation, u"ZOStrudelOperation", u"mToExecute"},
    {u"ZOSOFindMatches", EKOperation, u"ZOStrudelSustainedOperation", u"mShouldJoinImmediately mQueryIndex"},
    {u"ZOSOFindQuickMatch", EKOperation, u"ZOStrudelSustainedOperation", u""},
    {u"ZOSOFloatCounter", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOFloatMath", EKOperation, u"ZOStrudelOperation", u"mOperand1 mOperator mOperand2 mConstant"},
    {u"ZOSOGetEntityByID", EKOperation, u"ZOStrudelOperation", u"mEntityID"},
    {u"ZOSOGetEntityLocation", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetFirstLeaderboard", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetFocusedElement", EKOperation, u"ZOStrudelOperation", u"mCurrentUI"},
    {u"ZOSOGetFoundGame", EKOperation, u"ZOStrudelOperation", u"mFoundGameIndex"},
    {u"ZOSOGetGameDurationFromOptions", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetGameDurationIncreaseIntervalTime", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetLocalPlayerBrain", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetLocalPlayerEntity", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetMultiplayerMode", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetNextLeaderboardMode", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetNextLeaderboardPage", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetNextLeaderboardView", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetObjectMember", EKOperation, u"ZOStrudelOperation", u"mVariableName"},
    {u"ZOSOGetObjectMemberFloat", EKOperation, u"ZOSOGetObjectMember", u""},
    {u"ZOSOGetObjectMemberInt", EKOperation, u"ZOSOGetObjectMember", u""},
    {u"ZOSOGetObjectMemberString", EKOperation, u"ZOSOGetObjectMember", u""},
    {u"ZOSOGetObjectMemberVector3", EKOperation, u"ZOSOGetObjectMember", u""},
    {u"ZOSOGetObjectUsingIndex", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetPreviousLeaderboardMode", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetPreviousLeaderboardPage", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGetSuddenDeathIncreaseIntervalTime", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOGiveInventory", EKOperation, u"ZOStrudelOperation", u"mObjectToAdd mQuantity mTargetObject"},
    {u"ZOSOHasPendingInvite", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOHasProceededToMainMenu", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOIncreaseGameDuration", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOIntCounter", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOIntMath", EKOperation, u"ZOStrudelOperation", u"mOperand1 mOperator mOperand2 mConstant"},
    {u"ZOSOInviteParty", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOIsAchievementUnlocked", EKOperation, u"ZOStrudelOperation", u"mAchievement"},
    {u"ZOSOIsEntityAlive", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOIsInParty", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOIsObjectNull", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOIsSignedIn", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOJoinFoundGame", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOLoadLeaderboardPosition", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOLoadNextGameFromConfig", EKOperation, u"ZOStrudelOperation", u"mPreserveConnectedClients"},
    {u"ZOSOLoadProfileSettings", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOLog", EKOperation, u"ZOStrudelOperation", u"mToLog"},
    {u"ZOSOMontagio", EKOperation, u"ZOStrudelSustainedOperation",
     u"mImportedFileName mShouldLoop mDuration mSpeed mShouldSwitchYAndZOnImport mCameraCutTrack "
     "mOutputEventTrack mTracks"},
    {u"ZOSOMouseTrackingRotator", EKOperation, u"ZOStrudelSustainedOperation",
     u"mMouseX mMouseY mMouseSpeedScalerX mMouseSpeedScalerY"},
    {u"ZOSOMultInt", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSONamedTriggerFirer", EKOperation, u"ZOStrudelOperation", u"mNameOfTriggerToFire mShouldReplicate"},
    {u"ZOSOObjectVarNullify", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOOpenAvatarProfile", EKOperation, u"ZOStrudelOperation", u"mIsForReview"},
    {u"ZOSOPlayBackgroundMusic", EKOperation, u"ZOStrudelOperation", u"mSound"},
    {u"ZOSOPlaySound", EKOperation, u"ZOStrudelOperation", u"mSound mOptionalTargetEntity"},
    {u"ZOSOPopUI", EKOperation, u"ZOStrudelOperation", u"mShouldPopAllScreens"},
    {u"ZOSOQuit", EKOperation, u"ZOStrudelOperation", u"mNextGameHostType"},
    {u"ZOSORandomFloat", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSORandomInt", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSORemoveGlyphsFromSearchList", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSORemoveInventory", EKOperation, u"ZOStrudelOperation",
     u"mObjectToRemove mQuantity mEntityToRemoveFrom mTargetObjectName"},
    {u"ZOSOResetoreSFxAndMusicVolumes", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSORetrieveStats", EKOperation, u"ZOStrudelOperation", u"mStatsViewID mFilter"},
    {u"ZOSOReturnToMainMenu", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOReturnToStartSectorIfRemoteSigninNeeded", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSaveLeaderboardPosition", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSaveProfileSettings", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSendUserToAchievements", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetAllowInputFromAnyController", EKOperation, u"ZOStrudelOperation", u"mShouldAllow"},
    {u"ZOSOSetBroadcastListening", EKOperation, u"ZOStrudelOperation",
     u"mShouldListen mShouldEnableBroadcasting"},
    {u"ZOSOSetCanBePoppedOff", EKOperation, u"ZOStrudelOperation", u"mCanBePoppedOff"},
    {u"ZOSOSetCollision", EKOperation, u"ZOStrudelOperation",
     u"mCollidable mMovementBlocking mShouldReplicateToClients"},
    {u"ZOSOSetEntityIsDamageable", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetEntityLocation", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetGameDuration", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetGameMode", EKOperation, u"ZOStrudelOperation", u"mGameMode"},
    {u"ZOSOSetGlyphSearchList", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetInt", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetLostGlyphTimeOut", EKOperation, u"ZOStrudelOperation", u"mTimeOut"},
    {u"ZOSOSetMatchPrivacy", EKOperation, u"ZOStrudelOperation", u"mIsPrivate"},
    {u"ZOSOSetMaterialParam", EKOperation, u"ZOStrudelOperation", u"mParamToAlter mMaterialsToEdit"},
    {u"ZOSOSetMessage", EKOperation, u"ZOStrudelOperation", u"mTargetToReceiveMessage"},
    {u"ZOSOSetMessageBoxHelperPressedButtonIndex", EKOperation, u"ZOStrudelOperation", u"mButtonIndex"},
    {u"ZOSOSetMultiplayerMode", EKOperation, u"ZOStrudelOperation", u"mMultiplayerMode"},
    {u"ZOSOSetMultiplayerType", EKOperation, u"ZOStrudelOperation", u"mMultiplayerType"},
    {u"ZOSOSetNextGameBotCount", EKOperation, u"ZOStrudelOperation", u"mBotCount"},
    {u"ZOSOSetNextGameHostType", EKOperation, u"ZOStrudelOperation", u"mNextGameHostType mIsSystemLink"},
    {u"ZOSOSetNextGameSectorName", EKOperation, u"ZOStrudelOperation", u"mNextGameSectorName"},
    {u"ZOSOSetNextGameSectorNameByIndex", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetObject", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetOnlineOnlyMenu", EKOperation, u"ZOStrudelOperation", u"mIsOnlineOnly"},
    {u"ZOSOSetPresence", EKOperation, u"ZOStrudelOperation",
     u"mSetPresenceType mPresenceMode mPresenceSubMode mPresenceMap"},
    {u"ZOSOSetRandomNextGameSectorName", EKOperation, u"ZOStrudelOperation", u"mShouldRandomizeMode"},
    {u"ZOSOSetString", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetTutorialMode", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSetUIVisibility", EKOperation, u"ZOStrudelOperation", u"mShouldBeVisible"},
    {u"ZOSOSetVisible", EKOperation, u"ZOStrudelOperation", u"mIsVisible"},
    {u"ZOSOShouldRenderCameras", EKOperation, u"ZOStrudelOperation", u"mShouldRender"},
    {u"ZOSOShowInvitesUI", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOShowPartySessions", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOShowUI", EKOperation, u"ZOStrudelOperation", u"mUIScreenToShow mUIToShow"},
    {u"ZOSOSignInPlayer", EKOperation, u"ZOStrudelSustainedOperation", u""},
    {u"ZOSOStartGame", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOStateChangeState", EKOperation, u"ZOStrudelOperation", u"mStateName"},
    {u"ZOSOSwitch", EKOperation, u"ZOStrudelOperation", u"mNumberOfOutputs"},
    {u"ZOSOSwitchByNetworking", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSwitchByPlatform", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOSwitchNextGameHostType", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOTestAndProfileSweeps", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOTextExpander", EKOperation, u"ZOStrudelOperation", u"mText"},
    {u"ZOSOTimer", EKOperation, u"ZOStrudelSustainedOperation", u"mSecondsToWait mRepeatUntilAborted"},
    {u"ZOSOToggleEffect", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOToggleEntity", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOTogglePause", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOToggleScoreBoard", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOUICloseWindow", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOUIGetCallingScreen", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOUIGetVGVariable", EKOperation, u"ZOStrudelOperation", u"mVarID"},
    {u"ZOSOUIOpenContainerCatalog", EKOperation, u"ZOStrudelOperation", u""},
    {u"ZOSOUIRunVGScript", EKOperation, u"ZOStrudelOperation", u"mFunctionName"},
    {u"ZOSOUnlockAchievement", EKOperation, u"ZOStrudelOperation", u"mAchievement"},
    {u"ZOSOVectorMath", EKOperation, u"ZOStrudelOperation", u"mOperand1 mOperator mOperand2 mConstant"},
    {u"ZOSAIBrainGetFOVHalfAngle", EKAIOperation, u"ZOStrudelOperation", u""},
    {u"ZOSAIBrainGetVisibilityRadius", EKAIOperation, u"ZOStrudelOperation", u""},
    {u"ZOSAIBrainSetFOVHalfAngle", EKAIOperation, u"ZOStrudelOperation", u"mHalfAngle"},
    {u"ZOSAIBrainSetSpotAttackerRadius", EKAIOperation, u"ZOStrudelOperation", u"mRadius"},
    {u"ZOSAIBrainSetSpottedEnemiesInterval", EKAIOperation, u"ZOStrudelOperation", u"mInterval"},
    {u"ZOSAIBrainSetSpottedObstaclesInterval", EKAIOperation, u"ZOStrudelOperation", u"mInterval"},
    {u"ZOSAIBrainSetVisibilityRadius", EKAIOperation, u"ZOStrudelOperation", u"mRadius"},
    {u"ZOSAIBrainUpdateSpottedEnemies", EKAIOperation, u"ZOStrudelOperation", u""},
    {u"ZOSAIBrainUpdateSpottedObstacles", EKAIOperation, u"ZOStrudelOperation", u""},
    {u"ZOSAIDefendTargetEntity", EKAIOperation, u"ZOStrudelOperation",
     u"mTetherFromTarget mWanderRadius mWanderSpeed mShouldAvoidObstacles"},
    {u"ZOSAIDetermineBestTarget", EKAIOperation, u"ZOStrudelOperation", u""},
    {u"ZOSAIGetLastAttacker", EKAIOperation, u"ZOStrudelOperation", u""},
    {u"ZOSAIGetMainEntity", EKAIOperation, u"ZOStrudelOutVariable", u""},
    {u"ZOSAIGetSpottedEntity", EKAIOperation, u"ZOStrudelOperation",
     u"mEntityClass mEntityTemplates mEntityFactionFlags mEntityFactionRelation mQueryMethod "
     "mAlsoQueryEnemies mIndexWeWantToGet"},
    {u"ZOSAIGotAttacked", EKAIOperation, u"ZOStrudelTrigger", u""},
    {u"ZOSAIMoveAwayFromEntity", EKAIOperation, u"ZOStrudelOperation", u"mShouldAvoidObstacles"},
    {u"ZOSAIMoveToEntity", EKAIOperation, u"ZOStrudelOperation", u"mShouldAvoidObstacles"},
    {u"ZOSAIMoveToEntityPredictive", EKAIOperation, u"ZOStrudelOperation", u"mShouldAvoidObstacles"},
    {u"ZOSAIWander", EKAIOperation, u"ZOStrudelOperation",
     u"mWanderSphereRadius mWanderSphereOffset mMaxChange mShouldAvoidObstacles mXAxis mYAxis mZAxis"},
    {u"ZOSAIWanderTargetEntity", EKAIOperation, u"ZOStrudelOperation",
     u"mWanderRadius mShouldAvoidObstacles mWanderSpeed"},
    {u"ZOSTAIEnterAttackState", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTAIEnterDefendState", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTAIEnterRoamState", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTClicked", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTCollision", EKTrigger, u"ZOStrudelTrigger", u"mShouldAllClassesTrigger mClassesThatTrigger"},
    {u"ZOSTCommander", EKTrigger, u"ZOStrudelTrigger", u"mName"},
    {u"ZOSTContentCacheCompleted", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTDestroyed", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTFocusChanged", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTGameEnded", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTGameStarted", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTHandleInput", EKTrigger, u"ZOStrudelTrigger", u"mHandleableInputs mShouldMarkAsPlayingController"},
    {u"ZOSTImpulse", EKTrigger, u"ZOStrudelTrigger", u"mImpulse"},
    {u"ZOSTLeaderboardReadCompleted", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTLevelTimeReachesValue", EKTrigger, u"ZOStrudelTrigger", u"mTimeToTrigger"},
    {u"ZOSTLocalBrainSpawned", EKTrigger, u"ZOStrudelTrigger", u"mName"},
    {u"ZOSTLostActiveGlyph", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTNamedTrigger", EKTrigger, u"ZOStrudelTrigger", u"mTriggerName"},
    {u"ZOSTNewGlyphActiveGlyph", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTRemotePlayerJoined", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTSignInOccurred", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTStartup", EKTrigger, u"ZOStrudelTrigger", u"mName"},
    {u"ZOSTStateEnter", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTStateExit", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTStateTick", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTUIPoppedOffStack", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSTUIPushedOnStack", EKTrigger, u"ZOStrudelTrigger", u""},
    {u"ZOSVFloat", EKVariable, u"ZOStrudelInOutVariable", u"mVarID mDefaultFloat"},
    {u"ZOSVGetObjectVariable", EKVariable, u"ZOStrudelOutVariableProxy", u"mVariableName"},
    {u"ZOSVInt", EKVariable, u"ZOStrudelInOutVariable", u"mVarID mDefaultInt"},
    {u"ZOSVObject", EKVariable, u"ZOStrudelInOutVariable", u"mVarID mDefaultObject"},
    {u"ZOSVObjectArray", EKVariable, u"ZOStrudelInOutVariable", u"mVarID mDefaultObjects"},
    {u"ZOSVSelectedObject", EKVariable, u"ZOStrudelOutVariable",
     u"mClassOfSelection mIgnoreEntities mAlsoDescendantClasses mSelectTemplateType mMaxObjectCount "
     "mShouldShowContainersInStringRep"},
    {u"ZOSVStateCurrentStateName", EKVariable, u"ZOStrudelInOutVariable", u""},
    {u"ZOSVStateCurrentStateType", EKVariable, u"ZOStrudelInOutVariable", u""},
    {u"ZOSVString", EKVariable, u"ZOStrudelInOutVariable", u"mVarID mDefaultString"},
    {u"ZOSVUIText", EKVariable, u"ZOStrudelInOutVariable", u"mUIElement"},
    {u"ZOSVVector3", EKVariable, u"ZOStrudelInOutVariable", u"mVarID mDefaultVector"},
    {u"ZOMAimAtSubTrack", EKSubTrack, u"ZOMSubTrack", u"mTrackToAimAt"},
    {u"ZOMGenericSubTrack", EKSubTrack, u"ZOMSubTrack", u"mMVID"},
    {u"ZOMLocationSubTrack", EKSubTrack, u"ZOMSubTrack", u"mInterpolator"},
    {u"ZOMMatParamSubTrack", EKSubTrack, u"ZOMSubTrack", u"mMaterialIndex mParameterID mInterpolator"},
    {u"ZOMMotionSubTrack", EKSubTrack, u"ZOMSubTrack", u"mLocationInterpolator mRotationInterpolator"},
    {u"ZOMOrbitSubTrack", EKSubTrack, u"ZOMSubTrack",
     u"mTrackToOrbit mRotationInterpolator mDistInterpolator"},
    {u"ZOMQuatRotationSubTrack", EKSubTrack, u"ZOMSubTrack", u"mInterpolator"},
    {u"ZOMRotationSubTrack", EKSubTrack, u"ZOMSubTrack", u"mInterpolator"},
    {u"ZOMSubTrack", EKSubTrack, u"ZOObject", u""},
    {u"ZOMUIBoundsSubTrack", EKSubTrack, u"ZOMSubTrack", u"mInterpolator"},
    {u"ZOMUIRotationSubTrack", EKSubTrack, u"ZOMSubTrack", u"mInterpolator"},
    {u"ZOMZCByteColorSubTrack", EKSubTrack, u"ZOMGenericSubTrack", u"mInterpolator"},
    {u"ZOMZCFloatColorSubTrack", EKSubTrack, u"ZOMGenericSubTrack", u"mInterpolator"},
    {u"ZOMZCVector2SubTrack", EKSubTrack, u"ZOMGenericSubTrack", u"mInterpolator"},
    {u"ZOMZCVector3SubTrack", EKSubTrack, u"ZOMGenericSubTrack", u"mInterpolator"},
    {u"ZOMZCVector4SubTrack", EKSubTrack, u"ZOMGenericSubTrack", u"mInterpolator"},
    {u"ZOMZPFloatSubTrack", EKSubTrack, u"ZOMGenericSubTrack", u"mInterpolator"},
};

// The user-interface elements, layout managers and menu handlers, the vector-graphics
// characters, and the fonts, cursors and glyph recognition.
const ClassRow kInterfaceAndGraphicsClasses[] = {
    {u"ZOUIButton", EKElement, u"ZOUIElement", u""},
    {u"ZOUICommanderEdit", EKElement, u"ZOUITextEdit", u"mShouldHideCommanderWhenDone mMyHistoryHeadIndex"},
    {u"ZOUIContainer", EKElement, u"ZOUIElement",
     u"mClipsElements mUIElements mFocusedElementIndex mScrollBar mScrollOffset mScrollIncrement "
     "mMaxScrollOffset mMaxScrollPadding mLayoutManagerClass mCollapsedElementCount"},
    {u"ZOUIDraggableSeparator", EKElement, u"ZOUIElement",
     u"mIsHorizontal mRefreshLayoutWhileMoving mIsDragging mNeedLayoutRefresh mLastDragPos"},
    {u"ZOUIEditNetworkElement", EKElement, u"ZOUIElement",
     u"mScrollFlags mNetworkScrollOffset mScrollSpeed mDrawScale mRolledOverNode mSelectedNodes "
     "mRolledOverIO mRolledOverIOIndex mRolledOverTabType mNodeArrayPtr mNodeArrayAbsRef mResizeFlags "
     "mConnectingNode mConnectingIO mConnectingIOIndex mConnectingTabType mDragData mEditedObject "
     "mBaseNodeClass mNumPastesInPlace mTabDragMode mNodeDragMode"},
    {u"ZOUIElement", EKElement, u"ZOSustainedOperationTargetObject",
     u"mDrawStateInfos mSkinRef mUIContainer mIsCollapsed mAcceptsFocus mIgnoreWhenRolledOver "
     "mShouldBeButtonTracked mAcceptsKeyboardFocus mUseEventHandlerForInput mUseEventHandlerForAnalogInput "
     "mSuggestedScrollIncrement mIsVisible mUserData mSideLayouts mTextData mTextNode mToExecute "
     "mIsShortcutWithShift mIsShortcutWithControl mIsShortcutWithAlt mShortcutKey "
     "mShouldSetScrollIncToLineHeight mStrudelPieces mStrudelEnv mOriginalScreen mTooltipText "
     "mRotationDegrees mUseRightClickPopUpMenu mRightClickPopUpMenuItems mStereoscopicDepth mTooltipRect "
     "mCurStateFlags mBounds mWidth mHeight mLayoutStage mIsInEditMode"},
    {u"ZOUIEventHandler", EKElement, u"ZOObject", u"mShouldBeInstanced mForScreen"},
    {u"ZOUIExternalDrawer", EKElement, u"ZOUIElement", u"mExternalDrawers"},
    {u"ZOUIExternalDrawerProxy", EKElement, u"ZOObject", u""},
    {u"ZOUIGridMenuLayoutManager", EKElement, u"ZOUIMenuLayoutManager", u"mNumItemsPerRow mXPadding"},
    {u"ZOUILayoutManager", EKElement, u"ZOObject", u""},
    {u"ZOUIListContainer", EKElement, u"ZOUIContainer",
     u"mListSources mSortStyles mCachedList mListItemElement"},
    {u"ZOUIMenuLayoutManager", EKElement, u"ZOUILayoutManager",
     u"mYPadding mShouldCenterX mShouldCenterY mShouldStretchContentsX mShouldStretchContainerY "
     "mShouldStretchContainerX"},
    {u"ZOUINotOnlineMenuHandler", EKElement, u"ZOUIEventHandler",
     u"mIsWaitingForSignIn mSignInWaitTime mSignInCheckInterval mMessageLabelID mSignInButtonID "
     "mCancelButtonID mWorkIndicatorID mInitialMessageString mWaitingForSignInString mNoSignInFoundString "
     "mTimeOutTimeRemaining mSignInCheckTimeRemaining mIsTimeOutFrozen mIsPopping mMessageLabelElement "
     "mSignInButtonElement mCancelButtonElement mWorkIndicatorElement"},
    {u"ZOUIParticleSystemNetworkElement", EKElement, u"ZOUIEditNetworkElement", u""},
    {u"ZOUIPopupMenuButton", EKElement, u"ZOUIElement",
     u"mMenuItems mLastSelectedIndex mStartAtLastSelectedIndex mShouldTakeTitleOfLastSelectedItem"},
    {u"ZOUIPopupMenuItem", EKElement, u"ZOUIElement",
     u"mUserFunction mMouseMovedAmount mClickLocation mTargetEventHandler mSubMenuItems mSubMenuWindow "
     "mIsChecked mIsDisabled mIsSeparator mIconTexture"},
    {u"ZOUIProgressBar", EKElement, u"ZOUIElement", u"mPercentComplete mTaskComplete"},
    {u"ZOUIScreen", EKElement, u"ZOUIContainer",
     u"mArrowCursorForScreen mHackEnableAAByForcingOffDistortion mShouldShowCursor mIsLoadingScreen "
     "mSpriteInstanceData mShortcuts mIsAlwaysVisible mCanPopSelfOffStack mShouldIgnoreFocusChangeButtons "
     "mSendAllInputToVG mShouldCaptureMouse mAllowInputFromAnyController mEventHandlerClass mVGSprite "
     "mVGButtonHilightSound mVGButtonPushedSound mVGBackButtonPushedSound mDrawVGBeforeUI "
     "mShouldMaintainVGAspectRatio mRenderView mEventHandler mFocusedElement mKeyboardFocusedElement "
     "mIsMouseDragCaptured mIsButtonTracking mCurrentPopUpMenu mSlowMoMultiplier mMouseConfineRect"},
    {u"ZOUIScrollBar", EKElement, u"ZOUIElement",
     u"mIsVertical mLowArrowBounds mHighArrowBounds mScrollAreaBounds mMarkerBounds mTrackingMode "
     "mScrolledContainer mScrollHandler mUpArrowTexture mRightArrowTexture mMarkerDragStart"},
    {u"ZOUIScrollButton", EKElement, u"ZOUIElement",
     u"mScrollDirection mScrollRate mScrolledContainer mScrollOnHover mArrowTexture mArrowTextureBlendMode "
     "mShouldFlipArrowTexture mIsScrolling"},
    {u"ZOUISearchingForContentMenuHandler", EKElement, u"ZOUIEventHandler",
     u"mMinimumDisplayTime mContentListFileName mSectionList mMessageLabelID mContentPackLabelID "
     "mContentFoundLabelID mWorkIndicatorID mTimeLeftBeforePopIsAllowed mMessageLabelElement "
     "mContentPackLabelElement mContentFoundLabelElement mWorkIndicatorElement mCurrentPackageIndex "
     "mCurrentPackage mFileNamesFound"},
    {u"ZOUISlider", EKElement, u"ZOUIElement",
     u"mIsLogarithmic mSnapToValue mMinValue mMaxValue mCurrentValue mArrowTexture mIsVertical "
     "mDecArrowBounds mIncArrowBounds mScrollAreaBounds mMarkerBounds mTrackingMode mMarkerDragStart"},
    {u"ZOUISoundElement", EKElement, u"ZOUIElement", u"mCorrespondingAudioSource"},
    {u"ZOUIStatBar", EKElement, u"ZOUIElement", u"mOriginalWidth"},
    {u"ZOUITextEdit", EKElement, u"ZOUIElement",
     u"mToExecuteOnTextChange mOnEnterPressElement mCursorPos mSelectionEndPos mFirstCharToDrawIndex "
     "mPixelWidthOfSelection mPixelWidth mSelection mXCursorLoc mMouseWasClicked mMouseOffset"},
    {u"ZOUITextLabel", EKElement, u"ZOUIElement", u""},
    {u"ZOUIThumbnailElement", EKElement, u"ZOUIElement",
     u"mAllowUserControlOutsideEditor mUseDistortionPass mDonks mTextLabel mTextSubLabel mTextSubLabelColor "
     "mShouldDrawAxes mLockedCameraDist mAutoAdjustLockedCameraDistWhenDonkAdded mLockedCameraRot "
     "mIsLockedCamera mLightRot mShouldClear mBackgroundColor mDonksMove mDonksMoveLinearVelocity "
     "mDonksMoveRotationAxis mDonksMoveRotationRadius mDonksMoveRotationSpeed mCameraFollowDonks "
     "mDonkRotationVelocity mOnlyRotateWhileFocused mPickDonks mPreviewedObject mShouldSaveCamerView "
     "mShouldAllowDragging mIsLeftDragButtonDown mIsRightDragButtonDown mFloorDonk mDragType "
     "mHasMouseDragged mCameraView mLight mScreen mTopAmountOfThumbCoveredByText"},
    {u"ZOUIUberLayoutManager", EKElement, u"ZOUILayoutManager", u""},
    {u"ZOUIVehicleMiniMapHUD", EKElement, u"ZOUIElement", u""},
    {u"ZOUIVehicleRPMMeterHUD", EKElement, u"ZOUIElement", u"mTexRPMMeter mTexRPMMeterPointer"},
    {u"ZOUIVehicleSpeedMeterHUD", EKElement, u"ZOUIElement", u"mTexSpeedMeter mTexSpeedMeterPointer"},
    {u"ZOVGButton", EKVectorGraphics, u"ZOVGCharacter",
     u"mImportTime mImportedFileName mLayers mTrackAsMenu mTransitionActions"},
    {u"ZOVGCharacter", EKVectorGraphics, u"ZOObject", u"mIDNum"},
    {u"ZOVGFont", EKVectorGraphics, u"ZOVGCharacter",
     u"mFontName mFontSize mStyleFlags mGlyphTable mFontAscent mFontDescent mFontLeading mPadding "
     "mFontAdvanceTable mFontBoundsTable mKernings"},
    {u"ZOVGShape", EKVectorGraphics, u"ZOVGCharacter",
     u"mShapeBounds mEdgeBounds mPaths mFillStyles mLineStyles mHasAlreadyFixedThisForPS3Japan"},
    {u"ZOVGSprite", EKVectorGraphics, u"ZOVGCharacter",
     u"mImportTime mImportedFileName mLayers mFrameCount mSecondsPerFrame mFrameRect mFrameMetaData"},
    {u"ZOVGText", EKVectorGraphics, u"ZOVGCharacter",
     u"mFont mBounds mMatrix mText mTextNode mColor mAlignment"},
    {u"ZOVGTexture", EKVectorGraphics, u"ZO2DTexture", u"mActualWidth mActualHeight mCRC"},
    {u"ZOCursor", EKOther, u"ZOObject", u"mTexture mHotspotX mHotspotY"},
    {u"ZOFont", EKOther, u"ZOObject",
     u"mCharIndices mChars mTextures mDefaultChar mFontTexturePrefix mFontName mFontSize mStyleFlags "
     "mDefaultCharIndex mPadding"},
    {u"ZOGlyph", EKOther, u"ZOObject", u"mTextData mImportedFileName"},
    {u"ZOGlyphRecognizer", EKOther, u"ZOObject",
     u"mGlyphSearchList mLostGlyphTimeOut mActiveGlyph mLastTimeRecognized"},
    {u"ZOLeaderboardMenuHandler", EKOther, u"ZOObject",
     u"mMaxLeaderboardRowsToBuffer mSelfIndex mCurrentPageTopItem mCurrentLeaderboardFilter "
     "mCurrentLeaderboard mLeaderboardReadStatus mCachedPageTopItem mCachedLeaderboardFilter "
     "mCachedLeaderboard"},
    {u"ZOPlatformRenderObject", EKOther, u"ZOObject", u""},
};

// Lets one loop walk both arrays, which differ in length. It only points at the rows, which are
// constants that live as long as the program.
struct Table
{
  // Narrow text, as it is only put in front of the class name in the failure trace.
  const char* mName;
  const ClassRow* mRows;
  // Must be the length of the array behind mRows: a bare pointer carries no length, and both tests
  // use this as their loop bound.
  int32 mCount;
};
// The order matters to the count test, which expects 236 rows in the first entry and 45 in the
// second. The counts are taken with sizeof on the arrays themselves, so they follow when rows are
// added; the same division on Table::mRows would give the size of a pointer over that of a row.
const Table kTables[] = {
    {"script and timeline", kScriptAndTimelineClasses,
     static_cast<int32>(sizeof(kScriptAndTimelineClasses) / sizeof(kScriptAndTimelineClasses[0]))},
    {"interface and graphics", kInterfaceAndGraphicsClasses,
     static_cast<int32>(sizeof(kInterfaceAndGraphicsClasses) / sizeof(kInterfaceAndGraphicsClasses[0]))},
};

// Cuts a member list into its names. A space and the terminating zero both end a word, and empty
// words are dropped, so an empty list gives an empty vector and a doubled space adds nothing. For
// "mVarID mDefaultInt" the space stores "mVarID" and the terminator stores "mDefaultInt".
std::vector<std::u16string> Split(const char16_t* inWords)
{
  std::vector<std::u16string> words;
  std::u16string word;
  // There is no loop condition because the terminator has to pass through the body as well:
  // stopping in front of it would lose the last word, which has no space after it.
  for (const char16_t* c = inWords;; ++c)
  {
    if (*c == u' ' || *c == 0)
    {
      // Without this test an empty list would yield one empty name instead of none, and the
      // binding test would no longer take the class for one without members of its own.
      if (!word.empty())
        words.push_back(word);
      // Clearing must come after the word is stored, as the same buffer collects the next one.
      word.clear();
      if (*c == 0)
        return words;
    }
    else
    {
      word += *c;
    }
  }
}

// Puts names back into one line of text with single spaces. The tests compare these lines rather
// than the vectors, so one failure shows both lists in full and a missing, extra, renamed or
// reordered member can be seen at once. No names give an empty string.
std::string Joined(const std::vector<std::u16string>& inWords)
{
  std::string text;
  // Appended apart: GCC 12's optimiser takes " " + a string's insert for an overflow.
  for (const std::u16string& word : inWords)
  {
    // The separator goes in front of each word but the first, which leaves no trailing space that
    // would make equal lists differ.
    if (!text.empty())
      text += ' ';
    text += ZTestNarrow(word);
  }
  return text;
}

// Reads the member names from the loaded type, that is, from the data side. The test counts on
// mMemberVars holding only what the type declares itself: ZOSOGetObjectMemberFloat is expected to
// give an empty list here although its parent, ZOSOGetObjectMember, declares mVariableName.
std::vector<std::u16string> LoadedOwnMembers(ZORecord* inType)
{
  std::vector<std::u16string> names;
  // push_back builds its own string from the pointer within this statement, so the vector keeps no
  // pointer into the text that ToString() gave.
  for (const ZCMemberVar& member : inType->mMemberVars)
    names.push_back(member.mID.ToString().GetCString());
  return names;
}

// The members the binding checks for the row, in the order it checks them.
std::vector<std::u16string> CheckedMembers(const ZCTypeRow& inRow)
{
  std::vector<std::u16string> names;
  // The visitor hands the names over one at a time and passes the last argument through untouched
  // as the callback's first. The lambda captures nothing, so the vector has to travel as that
  // untyped pointer and be cast back to exactly the type it had. The callback's third argument is
  // not needed, as only names and their order are compared.
  inRow.mVisitMembers(
      [](void* ioNames, const ZChar* inName, uint32) -> bool
      {
        static_cast<std::vector<std::u16string>*>(ioNames)->push_back(inName);
        // The answer is the same for each member: the comparison needs the whole list, so the
        // callback never has a reason of its own to end the visit early.
        return true;
      },
      &names);
  return names;
}

// Finds the code side's row for a class by comparing names exactly, one after another. The result
// points into the module's own row array and must not be freed; it is null when no row has that
// name, which the caller has to test before using it.
const ZCTypeRow* EngineRow(const std::u16string& inName)
{
  const ZCModuleTypes& module = ZFGetEngineModuleTypes();
  for (int32 i = 0; i < module.mCount; ++i)
    if (inName == module.mRows[i].mName)
      return &module.mRows[i];
  return nullptr;
}

// Turns a row's parent name into the bound class. ZOObject is taken from its static class pointer,
// while any other name is looked up under "Engine.". A parent that lives elsewhere would need a
// case of its own here, as the prefix would lead to the wrong name.
ZORecord* ParentClass(const std::u16string& inBase)
{
  if (inBase == u"ZOObject")
    return ZOObject::sClass;
  return ZFFindClass((u"Engine." + inBase).c_str());
}

using EngineTableTest = ZTEngineTypesTest;

// Takes each listed class through the same steps: find its row in the code, find the type the data
// gave, then compare kind, constructor, parent, members and size. The pointers are tested with
// ASSERT because later lines read through them. A failed ASSERT leaves the whole test, so the rows
// after it stay unchecked in that run, while a failed EXPECT lets the loop go on to the next
// check.
TEST_F(EngineTableTest, EveryListedClassIsBoundWithItsParentAndItsOwnMembersInOrder)
{
  for (const Table& table : kTables)
  {
    for (int32 i = 0; i < table.mCount; ++i)
    {
      const ClassRow& expected = table.mRows[i];
      // Most of the checks below print only pointers or sizes, so the trace names the table and
      // the class for any failure in this round of the loop.
      SCOPED_TRACE(std::string(table.mName) + ": " + ZTestNarrow(expected.mName));
      const ZCTypeRow* row = EngineRow(expected.mName);
      ASSERT_NE(row, nullptr) << "not declared among the engine's types";
      // A class that is made and whose size is checked: no interface.
      EXPECT_EQ(row->mKind, ETRK_Class);
      // mStaticType is the address of the class's static pointer, not the type itself. Reading
      // through it gives what the binding stored there, and null here means that the class was
      // declared in code but has not been bound.
      ZORecord* bound = *row->mStaticType;
      ASSERT_NE(bound, nullptr);
      // The static pointer and a lookup by full name must lead to the same object. A pointer that
      // is set but belongs to another type would get past the null test above and fail here.
      EXPECT_EQ(bound, ZFFindClass((u"Engine." + std::u16string(expected.mName)).c_str()));
      // The constructor is a field of ZOClass and not of ZORecord, hence the cast, which relies on
      // the row being of kind ETRK_Class as expected above.
      EXPECT_EQ(static_cast<ZOClass*>(bound)->mInPlaceConstructor, row->mCreator);
      // Needed beside the comparison above: two null constructors would be equal and pass it.
      EXPECT_NE(row->mCreator, nullptr);

      // The parent is found from the hand-written name, independently of the loaded type's own
      // mParent, so that the next check compares two separate sources. It must not be null,
      // because its size is read further down.
      ZORecord* parent = ParentClass(expected.mBase);
      ASSERT_NE(parent, nullptr) << ZTestNarrow(expected.mBase);
      // Compares the objects, not their names. On a failure the message gives the name of the
      // parent the data really has, or "none" when the class has no parent.
      EXPECT_EQ(bound->mParent, parent)
          << "bound under "
          << (bound->mParent ? ZTestNarrow(bound->mParent->mID.ToString().GetCString()) : "none");

      // The hand-written list is the reference for both comparisons that follow: first the members
      // in the loaded data, then those the binding checks in code. Keeping them apart shows which
      // side has drifted, and both depend on order, so two exchanged members fail as well.
      const std::vector<std::u16string> members = Split(expected.mMembers);
      EXPECT_EQ(Joined(LoadedOwnMembers(bound)), Joined(members));
      EXPECT_EQ(Joined(CheckedMembers(*row)), Joined(members));
      // The size stored in the data against the size in the code's row. It catches differences
      // that member names cannot show, such as a member whose type has grown.
      EXPECT_EQ(bound->mSize, row->mSize);
      // With no members there are no offsets to compare, so the parent's size is the reference.
      // ZOUIButton, for example, must be exactly as large as ZOUIElement. The parent's size comes
      // from the loaded data, like the class's own.
      if (members.empty())
      {
        EXPECT_EQ(bound->mSize, parent->mSize) << "a class without members of its own is its parent's size";
      }
    }
  }
}

// Guards the tables themselves. The binding test only visits rows that are listed, so a row
// deleted by mistake would simply go unchecked there; here it makes a count fail. It reads nothing
// but the constant tables and so needs no fixture and no bound types.
TEST(EngineTableCounts, EachGroupHoldsItsNumberOfClassesOnce)
{
  struct Count
  {
    EGroup group;
    int32 classes;
  };
  // One entry for each value of EGroup. The first six add up to 236 (9 + 152 + 20 + 27 + 11 + 17)
  // and the last three to 45 (32 + 7 + 6), the table lengths expected below. Adding or removing a
  // class means changing its group's number and the length of its table together.
  const Count counts[] = {
      {EKBase, 9},      {EKOperation, 152}, {EKAIOperation, 20},   {EKTrigger, 27}, {EKVariable, 11},
      {EKSubTrack, 17}, {EKElement, 32},    {EKVectorGraphics, 7}, {EKOther, 6},
  };
  // Both maps are filled with operator[], which creates a missing entry as 0 before it is
  // incremented, so no key needs setting up first.
  std::map<EGroup, int32> found;
  std::map<std::u16string, int32> names;
  for (const Table& table : kTables)
  {
    for (int32 i = 0; i < table.mCount; ++i)
    {
      ++found[table.mRows[i].mGroup];
      // Keyed by the text of the name and shared by both tables, so a class that appears once in
      // each is found as well as one listed twice in the same table. Keying by the pointer would
      // not compare the text.
      ++names[table.mRows[i].mName];
    }
  }
  // A group without any rows is read as 0 here and fails against its expected number instead of
  // being passed over.
  for (const Count& c : counts)
    EXPECT_EQ(found[c.group], c.classes) << "group " << c.group;
  // The lengths are checked apart from the groups because a row put into the wrong table under its
  // right group would leave every group count unchanged.
  EXPECT_EQ(kTables[0].mCount, 236);
  EXPECT_EQ(kTables[1].mCount, 45);
  // The counts alone would miss one class dropped and another of the same group listed twice:
  // EKOperation would still come to 152. Here the repeated name shows up with 2.
  for (const auto& [name, times] : names)
    EXPECT_EQ(times, 1) << ZTestNarrow(name);
}
// Without the engine's types bound in this process: each case writes the engine's container as
// the generator does, with one fault, into a temporary root (in a child process), and the engine
// class binding then reads it and stops at the fault's check.
class GeneratedEngineTest : public ZTFileManagerTest
{
protected:
  // Runs before the body of the test in the parent process and again in each child, as a child in
  // the "threadsafe" style starts the test program afresh. The base fixture goes first because
  // mTree and mManager are inherited from it.
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    ZTInitReflectionOnce();
    // Ties the root to the fixture's temporary tree. It has to be claimed before WriteEngineModule
    // is called, which builds its output path from mRoot.Path().
    mRoot.Claim(kRootVariable, mTree.Path());
    // The Editor container is given its file by name, in the game folder's compiled scripts and
    // not under the temporary root. The cases only write the engine's container there.
    const std::string editor = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/CompiledScript/Editor.zo";
    mManager->SetContainerFileName(ZUID(u"Editor", 1), ZUString(ZTEnginePath(editor).c_str()));
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse: the root was claimed with a path from the base fixture's tree, so
    // it is released while that fixture is still set up.
    mRoot.Release();
    ZTFileManagerTest::TearDown();
  }

  // inDropped: a row left out of the data (null: none).
  void WriteEngineModule(const std::string& inFile, const ZChar* inDropped, void (*inChange)(ZOContainer*))
  {
    // The data is written from the same module rows that the binding checks against. Apart from
    // the dropped row or the change it therefore agrees with the code, and a failure can be put
    // down to the one fault of the case. Either argument may be null; each case below uses just
    // one of the two.
    WriteModuleTypes(ZFGetEngineModuleTypes(), ZTEnginePath(mRoot.Path() + "/" + inFile), mRoot.Path(), inDropped,
                     inChange);
  }

  static constexpr const char* kRootVariable = "ZT_GENERATED_ENGINE_ROOT";
  // Claimed in SetUp and released in TearDown. Its path is both the folder the container is
  // written into and the root handed to WriteModuleTypes.
  ZTDeathTestRoot mRoot;
};

// Finds a type by name inside the container about to be written, not among the types bound in the
// process. The callers use the result without testing it, so the name has to be one that the
// engine's module writes.
ZORecord* TypeIn(ZOContainer* inTypes, const ZChar* inName)
{
  return DynamicCast<ZORecord>(GetObject(ZUID(inName, 1), inTypes));
}

// Finds a member among those the type declares itself; an inherited member is not found and gives
// null. The pointer leads into the type's own array, so a write through it changes the data that
// is written out, and it must not be kept across adding or removing members.
ZCMemberVar* MemberIn(ZOContainer* inTypes, const ZChar* inType, const ZChar* inMember)
{
  for (ZCMemberVar& member : TypeIn(inTypes, inType)->mMemberVars)
    if (member.mID == ZUID(inMember, 1))
      return &member;
  return nullptr;
}

// Builds the text of the offset check for one member, exactly as the failure message spells it,
// spaces included. The member's name goes in twice: for "ZOCursor" and "mHotspotX" the text begins
// with ZOCursor::sClass->GetMemberVar( ZUID( L"mHotspotX" ) )->mOffset and later has
// sampleObjectPtr->mHotspotX. It is plain text, full of characters that mean something in a
// regular expression, so it must be escaped before it is used as a pattern.
std::string MemberText(const char* inType, const char* inMember)
{
  return std::string(inType) + "::sClass->GetMemberVar( ZUID( L\"" + inMember +
         "\" ) )->mOffset == ( ZPUInt ) ( ( ( ZPByte* ) & ( sampleObjectPtr->" + inMember +
         " ) ) - ( ( ZPByte* ) sampleObjectPtr ) )";
}

// Each case writes a container with a single fault, loads it in a child process and expects that
// child to die with the message of one particular check. Loading in the child matters twice over:
// the failed check ends the process, and the parent's types stay unbound, so the next case starts
// from the same state.
TEST_F(GeneratedEngineTest, DataThatDiffersStopsTheBindingWithTheFailedCheck)
{
  // The child binds the types itself: it must start afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case
  {
    // Different for each case, so that no case writes over the container of another.
    const char* file;
    // The name of a row to leave out, or null when the case changes the data through the function
    // below.
    const ZChar* dropped;
    // Called with the container to alter it before it is used. The lambdas below capture nothing
    // and so convert to this plain function pointer; null means no change.
    void (*change)(ZOContainer*);
    // The expression of the check that must fail, as plain text. A std::string because some cases
    // build it with MemberText.
    std::string text;
  };
  const Case cases[] = {
      // Looked up by its name letter for letter.
      {"NoClass.zo", u"ZOSOResetoreSFxAndMusicVolumes", nullptr, "ZOSOResetoreSFxAndMusicVolumes::sClass"},
      // Classes without members of their own, one byte off their parent's size: larger is
      // refused by the size check, smaller already as the class type is read.
      {"LargerOperation.zo", nullptr,
       [](ZOContainer* t) { TypeIn(t, u"ZOSOAddInt")->mSize = TypeIn(t, u"ZOStrudelOperation")->mSize + 1; },
       "sizeof( ZOSOAddInt ) == ZOSOAddInt::sClass->mSize"},
      {"SmallerButton.zo", nullptr,
       [](ZOContainer* t) { TypeIn(t, u"ZOUIButton")->mSize = TypeIn(t, u"ZOUIElement")->mSize - 1; },
       "sizeof( ZOUIButton ) == ZOUIButton::sClass->mSize"},
      // A member the data lacks fails its own check.
      {"NoMember.zo", nullptr,
       [](ZOContainer* t)
       {
         // Only the entry for mHotspotX is removed. The class keeps its size and mHotspotY its
         // offset, so neither the size check nor another member's check has cause to fail instead.
         ZORecord* cursor = TypeIn(t, u"ZOCursor");
         // The index still advances after a removal, which passes over the entry that moved into
         // the gap. That does no harm here because the name occurs once: of mTexture, mHotspotX
         // and mHotspotY the entry at 1 goes, mHotspotY moves to 1, and the loop ends with i at 2.
         for (int32 i = 0; i < cursor->mMemberVars.GetLength(); ++i)
           if (cursor->mMemberVars[i].mID == ZUID(u"mHotspotX", 1))
             cursor->mMemberVars.RemoveAt(i);
       },
       MemberText("ZOCursor", "mHotspotX")},
      // mZAxis stored before mYAxis (names exchanged, offsets kept): the first member out of
      // place in declared order is reported, not the first out of place in the data.
      {"MovedMember.zo", nullptr,
       [](ZOContainer* t)
       {
         // Both pointers are fetched before any name changes, as MemberIn searches by name. mYAxis
         // and mZAxis are the sixth and seventh members declared, and only their names are
         // exchanged, so the number of members and the size of the class stay the same.
         ZCMemberVar* y = MemberIn(t, u"ZOSAIWander", u"mYAxis");
         ZCMemberVar* z = MemberIn(t, u"ZOSAIWander", u"mZAxis");
         // A copy and not a reference: the next line overwrites y->mID, and the old name is still
         // needed for the other member.
         const ZUID yID = y->mID;
         y->mID = z->mID;
         // The sixth entry is now called mZAxis and the seventh mYAxis, each at its old offset. A
         // check in the data's order would stumble over mZAxis first; one in declared order
         // reaches mYAxis first and finds it at the offset that belongs to mZAxis.
         z->mID = yID;
       },
       MemberText("ZOSAIWander", "mYAxis")},
  };
  for (const Case& c : cases)
  {
    // The cases share the same lines below, so the expected check is added to any failure to tell
    // them apart.
    SCOPED_TRACE(c.text);
    // Stands outside the death test, so it is run by the parent and also by the child, which goes
    // through the test again from its start until it reaches its own case.
    WriteEngineModule(c.file, c.dropped, c.change);
    // The message must start with the failed expression right after "Failure: ", followed by a
    // space. That space keeps the first case strict: ZOSOResetoreSFxAndMusicVolumes::sClass must
    // be the whole expression and not merely the start of a longer one, such as the offset check
    // of a member. The pattern then asks for the loader's name up to the opening parenthesis, so a
    // check that fails in some other source does not count.
    EXPECT_DEATH(ZFLoadEngineDataTypes(),
                 "Failure: " + ZTEscapeRegex(c.text) + " .*" + ZTEscapeRegex("EngineDataTypeLoader("));
  }
}
}  // namespace
