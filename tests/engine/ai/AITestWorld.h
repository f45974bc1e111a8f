// A game world with a bot: its avatar (faction 1, no human) flies the world's first entity, and
// a controller drives it. MakeShip adds other players' ships; ZTCountingComponent counts the
// ticks and attacks it hears of.
#pragma once

#include <map>

#include "engine/ai/AIComponents.h"
#include "engine/ai/Spotter.h"
#include "engine/ai/StateMachine.h"
#include "tests/engine/world/GameWorldFixture.h"

#define ZTCOUNTINGCOMPONENT_MEMBERS(X)

class ZTCountingComponent : public ZOAIComponent
{
public:
  void Tick() override { ++sTicks[this]; }
  void OnAttackedBy(ZOAvatar*) override { ++sAttacks[this]; }

  static std::map<const ZOAIComponent*, int> sTicks;
  static std::map<const ZOAIComponent*, int> sAttacks;

  ZREFL_REFLECTED_CLASS(ZTCountingComponent)
};

class ZTAIWorldTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    static ZOClass* sBoundFor = nullptr;
    if (sBoundFor != ZOAIComponent::sClass)
    {
      sBoundFor = ZOAIComponent::sClass;
      ZFRegisterCodeClass<ZTCountingComponent>(u"ZTCountingComponent", ZOAIComponent::sClass);
    }
    ZTCountingComponent::sTicks.clear();
    ZTCountingComponent::sAttacks.clear();
    mSavedGameTime = gGameTime;
    mBot = MakeShipFor(MakeAvatar(false), 1, mEntities[0]);
    mController.SetAvatar(mBot);
  }
  void TearDown() override
  {
    gGameTime = mSavedGameTime;
    ZTGameWorldTest::TearDown();
  }

  ZOAvatar* MakeShipFor(ZOAvatar* inAvatar, int32 inFaction, ZEEntity* inShip)
  {
    inAvatar->mFaction = inFaction;
    inAvatar->mMainEntity = inShip;
    if (inShip)
      inShip->mAvatar = inAvatar;
    return inAvatar;
  }

  // Another player's ship at inLocation.
  ZOAvatar* MakeShip(const ZCVector3& inLocation, int32 inFaction, bool inIsHuman = false)
  {
    return MakeShipFor(MakeAvatar(inIsHuman), inFaction, SpawnWithDonk(inLocation));
  }

  // A component of inClass made in the container of the spawn sector and given the controller.
  template <class T>
  T* MakeComponent()
  {
    T* component = static_cast<T*>(
        ZFCreateObject(T::sClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    component->SetOwnerController(&mController);
    return component;
  }

  ZEEntity* Ship() const { return mBot->mMainEntity; }

  ZCAIComponentController mController;
  ZOAvatar* mBot = nullptr;
  float mSavedGameTime = 0.0f;
};
