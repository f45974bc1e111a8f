// A stand-in human pilot for the game's tests: a local brain that implements the human pilot's
// interface and records the calls it gets (the warp view, received powerups, Umbrite drop-offs);
// every other function answers 0. Registered once per class table (RegisterTestPilot).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/world/LocalBrain.h"
#include "foundation/object/Reflection.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

#define ZTTESTPILOTBRAIN_MEMBERS(X) X(Interface, SkirmishLocalHumanBrainInterface, 0x1)

// What a pilot was told. Kept beside the object: the reflected layout holds only listed members,
// and the object's size is the layout's.
struct ZTPilotLog
{
  int32 mCalls = 0;
  int32 mHUDPushes = 0;
  std::vector<ZOObject*> mPowerups;
  std::vector<int32> mAchievements;
  std::vector<ZCVector3> mWarpViews;
  std::vector<ZEEntity*> mDropDepots;
  // Faction messages: text and priority.
  std::vector<std::pair<std::u16string, int32>> mFactionMessages;
  // Kill news: "killed <killed type> <killer type>", "assist", "killed by <killer type> <own type>".
  std::vector<std::string> mKillNews;
};

inline ZTPilotLog& ZTPilotLogOf(const void* inPilot)
{
  static std::map<const void*, ZTPilotLog> sLogs;
  return sLogs[inPilot];
}

#define ZT_TESTPILOT_STUB(name, params, fill) \
  ZPInt name params override                  \
  {                                           \
    ++Log().mCalls;                           \
    return 0;                                 \
  }

class ZTTestPilotBrain : public ZOLocalBrain, public SkirmishLocalHumanBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(ZTTESTPILOTBRAIN_MEMBERS)

  ZTTestPilotBrain() = default;

  ZTPilotLog& Log() { return ZTPilotLogOf(this); }

  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}

#define ZT_TESTPILOT_OPERATIONS(OP)                                                 \
  OP(ToggleShipControls, (ZPInt), {})                                               \
  OP(EnteredWormhole, (ZPBool), {})                                                 \
  OP(HandleRandomPickupReceived, (ZOObject*, ZPInt), {})                            \
  OP(ResetDamageFlash, (), {})                                                      \
  OP(ClearPlayerMessage, (), {})                                                    \
  OP(WasKilledByCaptureVolume, (), {})                                              \
  OP(SetPlayerMessage, (ZPInt), {})                                                 \
  OP(SetPlayerMessageWithString, (const ZUString&), {})
  ZT_TESTPILOT_OPERATIONS(ZT_TESTPILOT_STUB)
#undef ZT_TESTPILOT_OPERATIONS

  ZPInt HandleKilledAnEntity(ZEEntity*, ZOAvatar*, ZPInt inKilledType, ZPInt inKillerType) override
  {
    Log().mKillNews.push_back("killed " + std::to_string(inKilledType) + " " + std::to_string(inKillerType));
    return 0;
  }
  ZPInt SetFactionMessage(const ZUString& inText, ZOObject*, ZPInt inPriority) override
  {
    ++Log().mCalls;
    Log().mFactionMessages.push_back({inText.GetCString() ? inText.GetCString() : u"", inPriority});
    return 0;
  }
  ZPInt HandleAssistKillAnEntity(ZOAvatar*) override
  {
    Log().mKillNews.push_back("assist");
    return 0;
  }
  ZPInt HandleKilledBy(ZOAvatar*, ZPInt inKillerType, ZPInt inOwnType) override
  {
    Log().mKillNews.push_back("killed by " + std::to_string(inKillerType) + " " + std::to_string(inOwnType));
    return 0;
  }
  ZPInt HandlePowerupReceived(ZOObject* inGambitPowerup) override
  {
    Log().mPowerups.push_back(inGambitPowerup);
    return 0;
  }
  ZPInt HandleUmbriteDroppedOff(ZEEntity* inDropDepot) override
  {
    Log().mDropDepots.push_back(inDropDepot);
    return 0;
  }
  ZPInt SetWarpView(const ZCVector3& inLookLocation) override
  {
    Log().mWarpViews.push_back(inLookLocation);
    return 0;
  }

  ZPInt UnlockAchievement(ZPInt inAchievementId) override
  {
    Log().mAchievements.push_back(inAchievementId);
    return 0;
  }
  // Counted, not shown: the HUD needs a window.
  void CreateHUDScreen() override { ++Log().mHUDPushes; }

  ZREFL_REFLECTED_CLASS(ZTTestPilotBrain)
};

// Once per class table, after the game's types are bound.
void ZTRegisterTestPilot();
// A new test pilot for inAvatar, bound both ways (replacing the avatar's brain).
ZTTestPilotBrain* ZTMakeTestPilot(ZOAvatar* inAvatar, ZOObject* inContainer);
