// The operations that drive the flow between matches: they fill in the engine object's
// next-game configuration (host type, mode and type, slots, sector), look at and join the games
// found on the network, start, end and quit games, switch LAN discovery and create a match. The
// loading itself is the main loop's, when the configuration says so. Only
// ZOSOSwitchNextGameHostType chooses an output; the others fire theirs only by default.
#pragma once

#include "engine/script/Strudel.h"

// Gives script graphs the nodes that prepare and steer the next match, plus the table of function
// pointers that links them to the engine. When a connection reaches a node, the inherited
// FireInput runs the class's DoTheStrudel override with an empty output list, then passes that
// list to FireOutputs. Node settings are reflected members; what the nodes share, such as the
// next-game configuration, lies behind gSectorLoadingHooks. A graph therefore has to fire the
// nodes that fill in the configuration before the one that acts on it.
class ZOGameConfiguration;

// What these operations ask of the engine object, the net manager and the profile manager
// (engine/core defines the defaults; tests swap them). Without those objects the defaults do
// nothing and answer false or null.
struct ZCSectorLoadingHooks
{
  // The engine object's next game (mNextGame).
  ZOGameConfiguration* (*mGetNextGame)();
  // ZOZarnith::SetErrorMessage with no text.
  void (*mClearErrorMessage)();
  // The defaults also answer false when the object they need is absent, so false alone does not
  // tell a refusal from a missing object.
  bool (*mBecomeNetHost)();
  void (*mSetInOnlineOnlyMenu)(int32 inIsOnlineOnly);
  // mFoundGames[inIndex], or null outside the list.
  ZOObject* (*mGetFoundGame)(int32 inIndex);
  // Copies address, ports, key data and mode of inGame (a found game) into ioNextGame; false
  // (nothing copied) when inGame is no found game.
  bool (*mCopyFoundGame)(ZOObject* inGame, ZOGameConfiguration* ioNextGame);
  // inAsHost is the caller's to decide: the table keeps no record of whether mBecomeNetHost
  // succeeded.
  bool (*mStartBroadcasting)(bool inAsHost);
  void (*mStopBroadcasting)();
  bool (*mHasNetworkConnection)();
  // The net manager's broadcast listener becomes the engine object.
  void (*mListenForBroadcasts)();
  // The net manager's broadcasting flag.
  void (*mSetWantsBroadcast)(int32 inWantsBroadcast);
  // The profile manager's SetMatchOptions, and its pending-invite flag cleared.
  void (*mSetMatchState)(int32 inA, int32 inB, int32 inC);
  void (*mClearPendingInvite)();
};
// One mutable table serves every operation, so an entry replaced here stays replaced for all of
// them until it is put back. The entries are plain function pointers: a replacement can be a
// static function or a lambda without captures. They have no initialisers, so a table built from a
// partial brace list leaves the remaining entries null.
extern ZCSectorLoadingHooks gSectorLoadingHooks;
// Assigning this table to gSectorLoadingHooks restores all entries at once. The extern is needed
// because a const at namespace scope otherwise has internal linkage.
extern const ZCSectorLoadingHooks kDefaultSectorLoadingHooks;
// An empty member list is still defined, since the reflection definition of a class takes the list
// by name. A class with an empty list leaves out ZREFL_DECLARE_MEMBERS and needs no constructor.
#define ZOSORETURNTOMAINMENU_MEMBERS(X)
class ZOSOReturnToMainMenu : public ZOStrudelOperation
{
public:
  // ioOutputs arrives empty for each firing. If the body appends nothing, nothing fires afterwards
  // unless mShouldTriggerAllOutputsByDefault is set, in which case every output fires. Overriding
  // this replaces the base body, which is the part that hands an operation to its target entities.
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOReturnToMainMenu)
};

// Each X entry gives the kind, the C++ type, the field name, the reflected type and the flags. A
// field added here becomes a member through ZREFL_DECLARE_MEMBERS; a plain number or flag also
// needs its starting value in the constructor below.
#define ZOSOSETGAMEMODE_MEMBERS(X) \
  X(Member, int32, mGameMode, ZREFL_PRIM(Int), 0x0)
class ZOSOSetGameMode : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETGAMEMODE_MEMBERS)
  ZOSOSetGameMode() : mGameMode(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetGameMode)
};

#define ZOSOSETMULTIPLAYERMODE_MEMBERS(X) \
  X(Member, int32, mMultiplayerMode, ZREFL_PRIM(Int), 0x0)
class ZOSOSetMultiplayerMode : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETMULTIPLAYERMODE_MEMBERS)
  ZOSOSetMultiplayerMode() : mMultiplayerMode(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetMultiplayerMode)
};

#define ZOSOSETONLINEONLYMENU_MEMBERS(X) \
  X(Member, ZPBool, mIsOnlineOnly, ZREFL_PRIM(Bool), 0x0)
// The setting is a ZPBool while the hook mSetInOnlineOnlyMenu takes an int32, so the value widens
// on its way to the engine object.
class ZOSOSetOnlineOnlyMenu : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETONLINEONLYMENU_MEMBERS)
  ZOSOSetOnlineOnlyMenu() : mIsOnlineOnly(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetOnlineOnlyMenu)
};

#define ZOSOSETMULTIPLAYERTYPE_MEMBERS(X) \
  X(Member, int32, mMultiplayerType, ZREFL_PRIM(Int), 0x0)
class ZOSOSetMultiplayerType : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETMULTIPLAYERTYPE_MEMBERS)
  ZOSOSetMultiplayerType() : mMultiplayerType(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetMultiplayerType)
};

#define ZOSOSETMATCHPRIVACY_MEMBERS(X) \
  X(Member, ZPBool, mIsPrivate, ZREFL_PRIM(Bool), 0x0)
class ZOSOSetMatchPrivacy : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETMATCHPRIVACY_MEMBERS)
  ZOSOSetMatchPrivacy() : mIsPrivate(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetMatchPrivacy)
};

#define ZOSOQUIT_MEMBERS(X) \
  X(Member, int32, mNextGameHostType, ZREFL_PRIM(Int), 0x0)
// mNextGameHostType belongs to this node alone. ZOSOSetNextGameHostType has a field of the same
// name, but setting one does not change the other.
class ZOSOQuit : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOQUIT_MEMBERS)
  ZOSOQuit() : mNextGameHostType(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOQuit)
};

// The two flags are independent, so all four combinations can be set on a node. The hook table
// likewise keeps the listener and the broadcasting flag apart.
#define ZOSOSETBROADCASTLISTENING_MEMBERS(X) \
  X(Member, ZPBool, mShouldListen, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mShouldEnableBroadcasting, ZREFL_PRIM(Bool), 0x0)
class ZOSOSetBroadcastListening : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETBROADCASTLISTENING_MEMBERS)
  ZOSOSetBroadcastListening() : mShouldListen(0), mShouldEnableBroadcasting(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetBroadcastListening)
};

#define ZOSOCREATEMATCH_MEMBERS(X)
class ZOSOCreateMatch : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCreateMatch)
};

#define ZOSOCACHESECTORSFORMODES_MEMBERS(X)
class ZOSOCacheSectorsForModes : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCacheSectorsForModes)
};

#define ZOSOSETNEXTGAMEBOTCOUNT_MEMBERS(X) \
  X(Member, int32, mBotCount, ZREFL_PRIM(Int), 0x0)
class ZOSOSetNextGameBotCount : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETNEXTGAMEBOTCOUNT_MEMBERS)
  ZOSOSetNextGameBotCount() : mBotCount(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetNextGameBotCount)
};

#define ZOSOLOADNEXTGAMEFROMCONFIG_MEMBERS(X) \
  X(Member, ZPBool, mPreserveConnectedClients, ZREFL_PRIM(Bool), 0x0)
// The flag is all this node carries. Sector, mode and slots come from the next-game configuration,
// so the nodes that write them have to fire earlier in the graph.
class ZOSOLoadNextGameFromConfig : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOLOADNEXTGAMEFROMCONFIG_MEMBERS)
  ZOSOLoadNextGameFromConfig() : mPreserveConnectedClients(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLoadNextGameFromConfig)
};

#define ZOSOSTARTGAME_MEMBERS(X)
class ZOSOStartGame : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOStartGame)
};

#define ZOSOSWITCHNEXTGAMEHOSTTYPE_MEMBERS(X)
// The choice of output counts only while mShouldTriggerAllOutputsByDefault is clear. With the flag
// set, FireInput passes null to FireOutputs and every output fires, whatever the body appended.
class ZOSOSwitchNextGameHostType : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSwitchNextGameHostType)
};

#define ZOSOGETMULTIPLAYERMODE_MEMBERS(X)
class ZOSOGetMultiplayerMode : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetMultiplayerMode)
};

#define ZOSOSETTUTORIALMODE_MEMBERS(X)
// Unlike ZOSOSetGameMode it has no setting to fill in, so two nodes of this class cannot be given
// different modes.
class ZOSOSetTutorialMode : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetTutorialMode)
};

#define ZOSOGETFOUNDGAME_MEMBERS(X) \
  X(Member, int32, mFoundGameIndex, ZREFL_PRIM(Int), 0x0)
// The index counts from zero, and mGetFoundGame answers null outside the list. With three games
// found, 0 to 2 name a game and 3 gives null; with none found, even the starting value 0 gives
// null.
class ZOSOGetFoundGame : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGETFOUNDGAME_MEMBERS)
  ZOSOGetFoundGame() : mFoundGameIndex(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetFoundGame)
};

#define ZOSOSETNEXTGAMEHOSTTYPE_MEMBERS(X) \
  X(Member, int32, mNextGameHostType, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPBool, mIsSystemLink, ZREFL_PRIM(Bool), 0x0)
class ZOSOSetNextGameHostType : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETNEXTGAMEHOSTTYPE_MEMBERS)
  ZOSOSetNextGameHostType() : mNextGameHostType(0), mIsSystemLink(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetNextGameHostType)
};

#define ZOSOENDGAME_MEMBERS(X) \
  X(Member, int32, mEndReason, ZREFL_PRIM(Int), 0x0)
class ZOSOEndGame : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENDGAME_MEMBERS)
  ZOSOEndGame() : mEndReason(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEndGame)
};

#define ZOSOSETNEXTGAMESECTORNAME_MEMBERS(X) \
  X(Member, ZUString, mNextGameSectorName, ZREFL_PRIM(String), 0x0)
// Needs no constructor, because the string member constructs itself, unlike the numbers and flags
// of the other nodes.
class ZOSOSetNextGameSectorName : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETNEXTGAMESECTORNAME_MEMBERS)
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetNextGameSectorName)
};

#define ZOSOSETRANDOMNEXTGAMESECTORNAME_MEMBERS(X) \
  X(Member, ZPBool, mShouldRandomizeMode, ZREFL_PRIM(Bool), 0x0)
class ZOSOSetRandomNextGameSectorName : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETRANDOMNEXTGAMESECTORNAME_MEMBERS)
  ZOSOSetRandomNextGameSectorName() : mShouldRandomizeMode(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetRandomNextGameSectorName)
};

#define ZOSOSETNEXTGAMESECTORNAMEBYINDEX_MEMBERS(X)
// The index is not a reflected member here, as it is in ZOSOGetFoundGame, so it cannot be fixed on
// the node as a setting.
class ZOSOSetNextGameSectorNameByIndex : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetNextGameSectorNameByIndex)
};

#define ZOSOJOINFOUNDGAME_MEMBERS(X)
// Holds neither a game nor an index, so what to join has to reach the body at run time.
// mCopyFoundGame answers false and copies nothing for an object that is no found game, which
// leaves the next-game configuration as it was.
class ZOSOJoinFoundGame : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOJoinFoundGame)
};
