// The bot coordinator the skirmish game logic owns on the authority: the roster of bot brains,
// their names (drawn from two per-faction pools filled from "Config"), the per-frame tick of
// every bot and of one bot's AI controller in turn, the shares of a faction's bots per AI state,
// and the end of every bot's ship on request.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZOAvatar;
class SkirmishLocalAIBrain;

// The three shares are indexed by faction (0 every faction, 1, 2).
#define SKIRMISHAIMASTERBRAIN_MEMBERS(X)                                                 \
  X(Member, ZPFloat[3], mAttackingPercents, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPFloat[3], mDefendingPercents, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPFloat[3], mRoamPercents, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZUArray<SkirmishLocalAIBrain*>, mAIBrains, ZREFL_CLASS(ZOObject), 0x0)       \
  X(Member, ZPInt, mNextBrainToTick, ZREFL_PRIM(Int), 0x0)                               \
  X(Member, ZUArray<ZUString>, mAvailableArvBotNames, ZREFL_PRIM(String), 0x0)          \
  X(Member, ZUArray<ZUString>, mAvailableKetBotNames, ZREFL_PRIM(String), 0x0)

class SkirmishAIMasterBrain : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHAIMASTERBRAIN_MEMBERS)

  SkirmishAIMasterBrain() = default;
  ~SkirmishAIMasterBrain() override
  {
    mAvailableKetBotNames.Clear();
    mAvailableArvBotNames.Clear();
    mAIBrains.Clear();
  }

  // Both pools refilled from the sections "ArvBotNames" and "KetBotNames" of "Config", each name
  // followed by the localised "AITag".
  void InitBotNames();
  // One bot spawned and registered; 0 when "NoBots" is 1 or no bot brain came of the spawn.
  int32 AddBot();
  // Names the bot (decoys keep theirs) and appends it to the roster; answers 1.
  int32 RegisterBot(SkirmishLocalAIBrain* inBrain);
  // Its name back to its pool, off the roster, its avatar removed from the game. A brain not on
  // the roster is left alone.
  void RemoveBot(SkirmishLocalAIBrain* inBrain);
  // The same for the bot brain of inBotAvatar; the call is still counted when it has none.
  void RemoveBot(ZOAvatar* inBotAvatar);
  // One bot's AI controller, then every bot's per-frame update; answers the number of bots.
  int32 Tick();
  // Every bot's ship takes more damage than its health.
  void KillAllBots();
  // The shares of a faction's bots (0: every faction) that attack, defend and wander, as weights;
  // bots are moved between states to match them.
  void SetBotStateForTeam(int32 inFaction, float inAttack, float inDefend, float inRoam);

  // The bot brain of inAvatar on the roster, or null.
  SkirmishLocalAIBrain* FindBot(const ZOAvatar* inAvatar) const;

  // Every add and remove asked of any master brain, so that tests can see when the game logic
  // asks for them (static: the reflected layout holds only the listed members).
  static int32 sAddBotCalls;
  static int32 sRemoveBotCalls;
  static ZOAvatar* sLastRemovedBot;

  ZREFL_REFLECTED_CLASS(SkirmishAIMasterBrain)
};
