// The game logic: the rules of the game being played (stages, clock, scores, templates of the
// avatars and brains it spawns). For now the class carries its reflected members and its one
// user function (FireNamedTrigger); the rules come with the world.
//
// References become: mTeams: ZOTeam; mPlayerBrainTemplate, mAIBrainTemplate, mAvatarTemplate,
// mAvatarLogicTemplate: templates (or classes); the menus: UI screen templates;
// mLevelTimesToTrigger: ZOSTLevelTimeReachesValue. Still to come with their types:
// mGameDurationIncreaseValue, mSuddenDeathIncreaseValue, mLastTimeReplicated, the three
// scoreboard lists and the five menu choice lists (mValidGameDurations .. mSuddenDeathTimes).
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

#define ZOGAMELOGIC_MEMBERS(X)                                                    \
  X(Member, ZPInt, mMaxPlayersPerTeam, ZR_PRIM(Int), 0x0)                         \
  X(Member, ZPBool, mTutorialMode, ZR_PRIM(Bool), 0x0)                            \
  X(Member, ZPFloat, mGameEndDelay, ZR_PRIM(Float), 0x0)                          \
  X(Member, ZPInt, mDefaultTeamCount, ZR_PRIM(Int), 0x0)                          \
  X(Member, ZOClass*, mTeamClass, ZR_CLASS(ZOClass), 0x0)                         \
  X(Member, ZUArray<ZOObject*>, mTeams, ZR_CLASS(ZOObject), 0x0)                  \
  X(Member, ZOObject*, mPlayerBrainTemplate, ZR_CLASS(ZOObject), 0x0)             \
  X(Member, ZOObject*, mAIBrainTemplate, ZR_CLASS(ZOObject), 0x0)                 \
  X(Member, ZPInt, mGameStage, ZR_PRIM(Int), 0x0)                                 \
  X(Member, ZPBool, mIsTimeRunning, ZR_PRIM(Bool), 0x0)                           \
  X(Member, ZPFloat, mGameTime, ZR_PRIM(Float), 0x0)                              \
  X(Member, ZPFloat, mGameTimeRemaining, ZR_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mGameDuration, ZR_PRIM(Float), 0x0)                          \
  X(Member, ZPInt, mMaxPlayerScore, ZR_PRIM(Int), 0x0)                            \
  X(Member, ZPInt, mMaxTeamScore, ZR_PRIM(Int), 0x0)                              \
  X(Member, ZOObject*, mPregameHostMenu, ZR_CLASS(ZOObject), 0x0)                 \
  X(Member, ZOObject*, mPregameClientMenu, ZR_CLASS(ZOObject), 0x0)               \
  X(Member, ZOObject*, mPregameInProgressClientMenu, ZR_CLASS(ZOObject), 0x0)     \
  X(Member, ZOObject*, mHostGameEndedMenu, ZR_CLASS(ZOObject), 0x0)               \
  X(Member, ZOObject*, mClientGameEndedMenu, ZR_CLASS(ZOObject), 0x0)             \
  X(Member, ZOObject*, mAvatarTemplate, ZR_CLASS(ZOObject), 0x0)                  \
  X(Member, ZOObject*, mAvatarLogicTemplate, ZR_CLASS(ZOObject), 0x0)             \
  X(Member, ZPInt, mPointsPerKill, ZR_PRIM(Int), 0x0)                             \
  X(Member, ZPInt, mPointsPerEscapePodKill, ZR_PRIM(Int), 0x0)                    \
  X(Member, ZPInt, mPointsPerEscapePodRespawn, ZR_PRIM(Int), 0x0)                 \
  X(Member, ZPInt, mPointsPerKillAssist, ZR_PRIM(Int), 0x0)                       \
  X(Member, ZPInt, mPointsPerHealAssist, ZR_PRIM(Int), 0x0)                       \
  X(Member, ZPInt, mPointsPerSpecialPickup, ZR_PRIM(Int), 0x0)                    \
  X(Member, ZPInt, mPointsPerCommonPickup, ZR_PRIM(Int), 0x0)                     \
  X(Member, ZPInt, mPointsPerPointCaptured, ZR_PRIM(Int), 0x0)                    \
  X(Member, ZPInt, mPointsForGameWin, ZR_PRIM(Int), 0x0)                          \
  X(Member, ZPBool, mShouldWriteRelativeScoresToStatsService, ZR_PRIM(Bool), 0x0) \
  X(Member, ZPInt, mPresenceMode, ZR_PRIM(Int), 0x0)                              \
  X(Member, ZPInt, mPresenceSubMode, ZR_PRIM(Int), 0x0)                           \
  X(Member, ZPFloat, mEndGameTime, ZR_PRIM(Float), 0x0)                           \
  X(Member, ZPBool, mIsInEndingSequence, ZR_PRIM(Bool), 0x0)                      \
  X(Member, ZUArray<ZOObject*>, mLevelTimesToTrigger, ZR_CLASS(ZOObject), 0x0)    \
  X(Member, ZPInt, mNextTimeIndexToTrigger, ZR_PRIM(Int), 0x0)                    \
  X(Member, ZOObject*, mPauseMenu, ZR_CLASS(ZOObject), 0x0)                       \
  X(Member, ZOObject*, mGameEndedMenu, ZR_CLASS(ZOObject), 0x0)                   \
  X(Member, ZPInt, mGameEndReason, ZR_PRIM(Int), 0x0)                             \
  X(Member, ZUString, mWinnerName, ZR_PRIM(String), 0x0)                          \
  X(Member, ZPInt, mWinnerFaction, ZR_PRIM(Int), 0x0)                             \
  X(Member, ZPInt, mPublicSlots, ZR_PRIM(Int), 0x0)                               \
  X(Member, ZPInt, mPrivateSlots, ZR_PRIM(Int), 0x0)                              \
  X(Member, ZPBool, mIsArbitrated, ZR_PRIM(Bool), 0x0)                            \
  X(Member, ZPBool, mCanJoinInProgress, ZR_PRIM(Bool), 0x0)                       \
  X(Member, ZPInt, mOnlineGameMode, ZR_PRIM(Int), 0x0)                            \
  X(Member, ZPInt, mOnlineGameType, ZR_PRIM(Int), 0x0)                            \
  X(Member, ZPBool, mInCoopMode, ZR_PRIM(Bool), 0x0)                              \
  X(Member, ZPBool, mInSurvivalMode, ZR_PRIM(Bool), 0x0)                          \
  X(Member, ZPInt, mBotDifficulty, ZR_PRIM(Int), 0x0)                             \
  X(Member, ZPBool, mIsScoreBoardShowing, ZR_PRIM(Bool), 0x0)

#define ZOGAMELOGIC_FUNCTIONS(F) F(FireNamedTrigger)

class ZOGameLogic : public ZONetworkObject
{
public:
  ZR_DECLARE_MEMBERS(ZOGAMELOGIC_MEMBERS)

  ZOGameLogic() = default;

  // Answers 0; firing the named triggers comes with the visual scripts.
  ZPInt FireNamedTrigger(const ZUString& inTriggerName);

  ZR_REFLECTED_CLASS(ZOGameLogic)
};

// The call thunk of FireNamedTrigger.
int32 InvokeFireNamedTrigger(ZOObject* inObject, void* inParamBlock);
