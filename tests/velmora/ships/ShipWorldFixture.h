// Ships in the session world with the game's types bound and a skirmish game logic running.
#pragma once

#include <limits>

#include "engine/particles/Particles.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/ships/ShipVariants.h"

class ZTShipWorldTest : public ZTVelmoraSessionTest
{
public:
  void SetUp() override
  {
    ZTVelmoraSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    mSkirmish = static_cast<SkirmishGameLogic*>(MakeGameLogic(SkirmishGameLogic::sClass));
    ASSERT_NE(mSkirmish, nullptr);
    mSkirmish->mAssistTimeWindow = 5.0f;
    mSavedFrameTime = gFrameDeltaTime;
    mSavedGameTime = gGameTime;
    gFrameDeltaTime = 0.5f;
    gGameTime = 100.0f;
    gIsEditor = 0;
  }

  void TearDown() override
  {
    gFrameDeltaTime = mSavedFrameTime;
    gGameTime = mSavedGameTime;
    ZTSessionTest::TearDown();
  }

  // A spawned ship of inClass with full health (100) and energy (100) at inLocation.
  SkirmishShip* MakeShip(ZOClass* inClass = nullptr,
                         const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    SkirmishShip* ship = static_cast<SkirmishShip*>(mUniverse->SpawnEntity(
        inClass ? inClass : SkirmishShip::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    if (!ship)
      return nullptr;
    ship->mIsDamageable = 1;
    ship->mMaxHealth = 100.0f;
    ship->mHealth = 100.0f;
    ship->mMaxEnergy = 100.0f;
    ship->mEnergy = 100.0f;
    ship->mCachedShieldRegenMod = 1.0f;
    ship->mCachedEnergyRegenMod = 1.0f;
    ship->mSlowMoPowerUpMultiplier = 1.0f;
    return ship;
  }

  // A spawned wormhole at inLocation, without a tube.
  Skirmhole* MakeSkirmhole(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    return static_cast<Skirmhole*>(
        mUniverse->SpawnEntity(Skirmhole::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  }

  // A template item of class T named inName, as the data files give them.
  template <class T>
  T* ItemTemplate(const char16_t* inName)
  {
    T* item = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    item->mName = inName;
    item->SetFlags(EOF_IsTemplate);
    return item;
  }

  // How many items of inName inShip holds.
  static int32 Held(SkirmishShip* inShip, const char16_t* inName)
  {
    return inShip->mInventory.CountItemsByName(ZUString(inName));
  }

  // A ship flown by a new avatar of inFaction.
  SkirmishShip* MakePilotedShip(int32 inFaction, const ZCVector3& inLocation, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakeShip(inClass, inLocation);
    ZOAvatar* avatar = MakeAvatar(true);
    avatar->mFaction = inFaction;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    ship->mFaction = inFaction;
    return ship;
  }

  // As the host: a connected client, its loaded-in player on this machine and a new ship on
  // channel inChannel (open at the client).
  struct HostedShip
  {
    ZTSessionPeer* mClient = nullptr;
    ZOAvatar* mPlayer = nullptr;
    SkirmishShip* mShip = nullptr;
  };
  void MakeHostedShip(uint16 inChannel, HostedShip& outHosted)
  {
    SetRole(ENPT_Host);
    outHosted.mClient = ConnectPeer();
    ZUNetConnection* connection = EngineConnectionTo(outHosted.mClient);
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(OpenPeerChannel(outHosted.mClient, inChannel), nullptr);
    outHosted.mPlayer = MakeAvatar(true);
    outHosted.mPlayer->mConnection = connection;
    outHosted.mPlayer->mHasLoadedSector = 1;
    outHosted.mShip = MakeShip();
    outHosted.mShip->mNetChannelIndex = inChannel;
  }

  // As a client: connections from the host and from another peer.
  void ConnectHostAndStranger(ZUNetConnection*& outFromHost, ZUNetConnection*& outFromStranger)
  {
    SetRole(ENPT_Client);
    ZTSessionPeer* host = ConnectPeer();
    ZTSessionPeer* stranger = ConnectPeer();
    outFromHost = EngineConnectionTo(host);
    outFromStranger = EngineConnectionTo(stranger);
    ASSERT_NE(outFromHost, nullptr);
    ASSERT_NE(outFromStranger, nullptr);
  }

  // A four-float parameter of a particle donk, or NaNs when it has none of that name.
  static ZCVector4 ParticleParam(ZOParticleSystemDonk* inDonk, const ZChar* inName)
  {
    const ZUID id(inName, 1);
    for (int32 i = 0; i < inDonk->mUserFunctionParams.GetLength(); ++i)
      if (inDonk->mUserFunctionParams[i].mID == id)
        return inDonk->mUserFunctionParams[i].mFloats;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return ZCVector4(nan, nan, nan, nan);
  }

  SkirmishGameLogic* mSkirmish = nullptr;
  float mSavedFrameTime = 0.0f;
  float mSavedGameTime = 0.0f;
};
