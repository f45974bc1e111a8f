// The bot coordinator the skirmish game logic owns on the authority. For now it only answers what
// the game logic asks of it: whether bots are wanted ("NoBots" of [GameLogic] in "Config"), and
// the add, remove and tick calls, which change nothing until the bot brain exists (AddBot makes
// no bot and answers null).
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

class ZOAvatar;
class ZOLocalBrain;

// The three shares are indexed by faction (0 every faction, 1, 2).
#define SKIRMISHAIMASTERBRAIN_MEMBERS(X)                                        \
  X(Member, ZPFloat[3], mAttackingPercents, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat[3], mDefendingPercents, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat[3], mRoamPercents, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZUArray<ZOLocalBrain*>, mAIBrains, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZPInt, mNextBrainToTick, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZUArray<ZUString>, mAvailableArvBotNames, ZREFL_PRIM(String), 0x0) \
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

  void Init() {}
  // Null: with "NoBots" set no bot is wanted, and otherwise no bot brain can be made yet.
  virtual ZOLocalBrain* AddBot();
  // A bot brain joins the roster (its name comes with the bot brain).
  virtual void RegisterBot(ZOLocalBrain* inBrain)
  {
    if (inBrain && mAIBrains.Find(inBrain) < 0)
      mAIBrains.Append(inBrain);
  }
  // The bot of that avatar leaves the roster (its name and the avatar's removal come with the
  // bot brain).
  virtual void RemoveBot(ZOAvatar* inBotAvatar);
  // The shares of a faction's bots (0: every faction) that attack, defend and wander; the
  // bots' states follow them once the bot brain exists.
  virtual void SetBotStateForTeam(int32 inFaction, float inAttack, float inDefend, float inWander)
  {
    if (inFaction < 0 || inFaction > 2)
      return;
    mAttackingPercents[inFaction] = inAttack;
    mDefendingPercents[inFaction] = inDefend;
    mRoamPercents[inFaction] = inWander;
  }
  // Ticks every bot, and one bot's AI controller; none yet.
  void Tick() {}

  // Every add and remove asked of any master brain, so that tests can see when the game logic
  // asks for them (static: the reflected layout holds only the listed members).
  static int32 sAddBotCalls;
  static int32 sRemoveBotCalls;
  static ZOAvatar* sLastRemovedBot;

  ZREFL_REFLECTED_CLASS(SkirmishAIMasterBrain)
};
