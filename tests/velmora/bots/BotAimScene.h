// The bot operation scene made ready for aiming: the bot's ship spotter replaced by one that
// records its steering (and holds the spotted enemies), ships of any kind flown by the bot,
// enemy ships with collision bodies, guns and projectile templates, the burst timers set.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/ai/StateMachine.h"
#include "engine/mesh/RigidMesh.h"
#include "foundation/core/Random.h"
#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotAimOps.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"
#include "velmora/weapons/SkirmishTurret.h"

#define ZTAIMSPOTTER_MEMBERS(X)

// Records each MoveInDirection instead of steering.
class ZTAimSpotter : public ZOAICSkirmishShipSpotter
{
public:
  struct Move
  {
    ZCVector3 mDirection;
    bool mAvoid;
    float mSpeed;
  };
  static std::vector<Move>& Moves()
  {
    static std::vector<Move> sMoves;
    return sMoves;
  }
  void MoveInDirection(const ZCVector3& inDirection, bool inAvoid, float inSpeed) override
  {
    Moves().push_back({inDirection, inAvoid, inSpeed});
  }
  ZREFL_REFLECTED_CLASS(ZTAimSpotter)
};

class ZTBotAimTest : public ZTBotOpTest
{
public:
  void SetUp() override
  {
    ZTBotOpTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterTestClass<ZTAimSpotter>(u"ZTAimSpotter", ZOAICSkirmishShipSpotter::sClass);
    ZTAimSpotter::Moves().clear();
    mAvatar = mBot->mAvatar;
    mController = &mBot->mAIController;
    DropComponent(ZOAICSkirmishShipSpotter::sClass);
    mAimSpotter = Component<ZTAimSpotter>();
    mSpotter = mAimSpotter;
    mBot->mDelayBetweenShotsByDifficulty.Reset();
    mBot->mDelayBetweenShotsByDifficulty.Append(1.0f);
    mBot->mTimeOfShotCommand = 0.0f;
    mBot->mTimeOfStopShotCommand = 0.0f;
    mBot->mDurationOfFire = 100.0f;
    mBot->mCooldownOfFire = 100.0f;
    mBot->mCurrentState = 0;
    mSkirmish->mBotDifficulty = 0;
  }

  template <class T>
  T* Component()
  {
    T* component = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    component->SetOwnerController(mController);
    mController->mComponents.Append(component);
    return component;
  }

  // The bot's ship of inClass at inLocation: full health and energy, perfect aim, a body of
  // half size 1 (bounding radius sqrt 3).
  template <class T = SkirmishShip>
  T* BotShip(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    T* ship = static_cast<T*>(MakeShip(T::sClass, inLocation));
    ship->mAvatar = mAvatar;
    ship->mFaction = mAvatar->mFaction;
    mAvatar->mMainEntity = ship;
    ship->mAimModifier = 1.0f;
    ship->mMissArea = 1.0f;
    ship->mAirSpeed = 100.0f;
    GiveBody(ship);
    return ship;
  }

  // An enemy ship (faction of the other team) at inLocation moving at inVelocity, spotted.
  SkirmishShip* Enemy(const ZCVector3& inLocation, const ZCVector3& inVelocity = ZCVector3(0.0f, 0.0f, 0.0f),
                      bool inSpotted = true)
  {
    SkirmishShip* ship = MakeShip(SkirmishShip::sClass, inLocation);
    ship->mFaction = Other();
    ship->mVelocity = inVelocity;
    GiveBody(ship);
    if (inSpotted)
      mSpotter->mSpottedEnemies.Append(ship);
    return ship;
  }

  // A colliding body as inEntity's main donk, in the octree: a sphere of radius inHalf x sqrt 3
  // (the bounding sphere of a box of half size inHalf).
  ZOVisibleDonk* GiveBody(ZEEntity* inEntity, float inHalf = 1.0f)
  {
    const float radius = inHalf * std::sqrt(3.0f);
    ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mSkirmish);
    ZCCollisionShapeSphere sphere = {};
    sphere.mRadius = radius;
    mesh->mCollisionShapeDescription.mSpheres.Append(sphere);
    mesh->mBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
    mesh->mBoundingSphereRadius = radius;
    ZORigidMeshDonk* body = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), inEntity);
    body->mRigidMesh = mesh;
    body->mLocalBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
    body->mIsMovementColliding = 1;
    body->mIsMovementBlocking = 1;
    inEntity->AddVisibleDonk(body);
    inEntity->mMainDonk = body;
    inEntity->UpdateTransforms();
    return body;
  }

  // A damageable entity of inClass (of inFaction when destructible) with health 100, no body.
  ZEEntity* MakeDamageable(ZOClass* inClass, int32 inFaction,
                           const ZCVector3& inLocation = ZCVector3(0, 0, 0))
  {
    ZEEntity* entity = mUniverse->SpawnEntity(inClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->mIsDamageable = 1;
    entity->mHealth = 100.0f;
    if (inClass->IsChildOf(ZEDestructibleRigidMeshEntity::sClass))
    {
      static_cast<ZEDestructibleRigidMeshEntity*>(entity)->mFaction = inFaction;
      static_cast<ZEDestructibleRigidMeshEntity*>(entity)->mMaxHealth = 100.0f;
    }
    return entity;
  }

  // A projectile template of class T.
  template <class T = SkirmishBullet>
  T* Projectile(float inSpeed, float inTimeToLive)
  {
    T* bullet = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    bullet->SetFlags(EOF_IsTemplate);
    bullet->mSpeed = inSpeed;
    bullet->mTimeToLive = inTimeToLive;
    return bullet;
  }

  // inGun as inShip's primary weapon (active item 0); its window opens at once.
  template <class T>
  T* Arm(SkirmishShip* inShip, T* inGun)
  {
    inShip->mInventory.SetOwner(inShip);
    inGun->mName = u"Gun";
    inGun->mTimeBetweenShots = 0.5f;
    inGun->mTimeOfLastShot = 0.0f;
    inShip->mInventory.AddItem(inGun, 1);
    inShip->mInventory.SetActiveItemIndex(0, 0);
    return inGun;
  }
  template <class T>
  T* NewGun()
  {
    return ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  }

  // A fighter gun of one style shooting inBullet.
  SkirmishFighterGun* ArmFighter(SkirmishShip* inShip, SkirmishBullet* inBullet)
  {
    SkirmishFighterGun* gun = NewGun<SkirmishFighterGun>();
    gun->mTimeBetweenMissileFires = 1000.0f;
    gun->mTimeOfLastMissileFire = 0.0f;
    FighterGunStyle style;
    style.mBulletsToUse.Append(inBullet);
    gun->mStyleLevels.Append(style);
    return Arm(inShip, gun);
  }

  // A mine gun laying inMine.
  SkirmishMineGun* ArmBomber(SkirmishShip* inShip, SkirmishMine* inMine)
  {
    SkirmishMineGun* gun = NewGun<SkirmishMineGun>();
    gun->mMines.Append(inMine);
    return Arm(inShip, gun);
  }

  // An operation of class T with the outputs inOutputs.
  template <class T>
  T* Op(std::initializer_list<const char16_t*> inOutputs)
  {
    T* op = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    for (const char16_t* name : inOutputs)
    {
      ZCEditNetworkNodeIO output{};
      output.mID = ZUID(name, 1);
      op->mOutputs.Append(output);
    }
    return op;
  }

  // A variable pin inPin of inNode linked to a variable of class T named inPin + "Var".
  template <class T>
  ZUID Pin(ZOEditNetworkNode* inNode, const char16_t* inPin)
  {
    const std::u16string name = std::u16string(inPin) + u"Var";
    T* variable = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    variable->mVarID = ZUID(name.c_str(), 1);
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(inPin, 1);
    pin.mAllowMultipleConnections = 1;
    pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    inNode->mVariables.Append(pin);
    return variable->mVarID;
  }

  // Runs inOp's body; answers the names of the outputs it chose, in order.
  std::vector<std::u16string> Run(ZOStrudelOperation* inOp)
  {
    ZUArray<int32> outputs;
    inOp->DoTheStrudel(Env(), 0, &outputs);
    std::vector<std::u16string> names;
    for (int32 index : outputs)
      names.push_back(inOp->mOutputs[index].mID.ToString().GetCString());
    return names;
  }

  // The faction of the bot's enemies.
  int32 Other() const { return mAvatar->mFaction == 1 ? 2 : 1; }

  static std::vector<std::u16string> Out(const char16_t* inName) { return {inName}; }

  ZOAvatar* mAvatar = nullptr;
  ZCAIComponentController* mController = nullptr;
  ZTAimSpotter* mAimSpotter = nullptr;
};
