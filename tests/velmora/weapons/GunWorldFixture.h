// Ships with guns: projectile templates, guns placed as a ship's primary or secondary weapon,
// a fatal-error and message-box recorder for the designers' stops.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/DesignerStops.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

class ZTGunWorldTest : public ZTShipWorldTest, public ZTDesignerStops
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mSavedPlayType = mEngine->mNetPlayType;
    CaptureDesignerStops();
  }

  void TearDown() override
  {
    ReleaseDesignerStops();
    mEngine->mNetPlayType = mSavedPlayType;
    ZTShipWorldTest::TearDown();
  }

  // A projectile template of inClass flying at inSpeed for inLife seconds.
  template <class T = SkirmishBullet>
  T* MakeBulletTemplate(float inSpeed = 100.0f, float inDamage = 10.0f, float inLife = 2.0f)
  {
    T* bullet = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    bullet->SetFlags(EOF_IsTemplate);
    bullet->mSpeed = inSpeed;
    bullet->mDamage = inDamage;
    bullet->mTimeToLive = inLife;
    bullet->mEverMoves = 1;
    bullet->mCanBlock = 1;
    bullet->mDamageToFighterScaler = 1.0f;
    bullet->mDamageToBomberScaler = 1.0f;
    bullet->mDamageToFlagShipScaler = 1.0f;
    bullet->mDamageToMissileFrigate = 1.0f;
    return bullet;
  }

  // inGun held by inShip as active item inSlot (the other slot holds a plain item).
  template <class T>
  T* GiveGun(SkirmishEntity* inShip, T* inGun, int32 inSlot = 0)
  {
    inShip->mInventory.SetOwner(inShip);
    inGun->mName = u"Gun";
    ZOInventoryObject* other = ZFCreateObjectOfClass<ZOInventoryObject>(ZUID(), inShip);
    other->mName = u"Other";
    inShip->mInventory.AddItem(inSlot == 0 ? static_cast<ZOInventoryObject*>(inGun) : other, 1);
    inShip->mInventory.AddItem(inSlot == 0 ? other : static_cast<ZOInventoryObject*>(inGun), 1);
    inShip->mInventory.SetActiveItemIndex(0, 0);
    inShip->mInventory.SetActiveItemIndex(1, 1);
    return inGun;
  }

  // A fighter gun of one style: one bullet of inTemplate from muzzle 0, free of cost.
  SkirmishFighterGun* MakeFighterGun(SkirmishBullet* inTemplate, float inTimeBetweenShots = 0.5f)
  {
    SkirmishFighterGun* gun =
        ZFCreateObjectOfClass<SkirmishFighterGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    gun->mTimeBetweenShots = inTimeBetweenShots;
    FighterGunStyle style;
    style.mNumberOfGunsToFire = 1;
    style.mBulletsToUse.Append(inTemplate);
    style.mMuzzlesToUse.Append(0);
    gun->mStyleLevels.Append(style);
    return gun;
  }

  // A muzzle at inOffset in the ship's frame.
  static void AddMuzzle(SkirmishEntity* inShip, const ZCVector3& inOffset)
  {
    SkirmishMuzzle muzzle;
    muzzle.mLocation = inOffset;
    inShip->mMuzzles.Append(muzzle);
  }

  // A damageable, blocking entity of inClass with health 100 (a destructible kind of inFaction).
  ZEEntity* MakeDamageable(ZOClass* inClass, int32 inFaction, const ZCVector3& inLocation = ZCVector3(0, 0, 0))
  {
    ZEEntity* entity = mUniverse->SpawnEntity(inClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->mIsDamageable = 1;
    entity->mCanBlock = 1;
    entity->mHealth = 100.0f;
    if (inClass->IsChildOf(ZEDestructibleRigidMeshEntity::sClass))
    {
      static_cast<ZEDestructibleRigidMeshEntity*>(entity)->mFaction = inFaction;
      static_cast<ZEDestructibleRigidMeshEntity*>(entity)->mMaxHealth = 100.0f;
    }
    if (inClass->IsChildOf(SkirmishEntity::sClass))
      static_cast<SkirmishEntity*>(entity)->mCachedShieldRegenMod = 1.0f;
    return entity;
  }

  // Three seconds of the gun's Tick in steps of an eighth of a second; the game time is put back.
  static void TickThreeSeconds(SkirmishGun* inGun, SkirmishEntity* inOwner)
  {
    const float start = gGameTime;
    for (int32 step = 1; step <= 24; ++step)
    {
      gGameTime = start + 0.125f * static_cast<float>(step);
      inGun->Tick(inOwner);
    }
    gGameTime = start;
  }

  // The projectiles in the spawn sector, in spawn order.
  std::vector<SkirmishBullet*> Bullets()
  {
    std::vector<SkirmishBullet*> bullets;
    for (int32 i = 0; i < mSpawnSector->mEntities.GetLength(); ++i)
    {
      ZEEntity* entity = mSpawnSector->mEntities[i];
      if (entity && entity->IsOfClass(SkirmishBullet::sClass) && !entity->IsTemplate())
        bullets.push_back(static_cast<SkirmishBullet*>(entity));
    }
    return bullets;
  }

  int32 mSavedPlayType = 0;
};

// Guns whose sounds are heard: every sound played goes to the recording back end.
class ZTGunSoundTest : public ZTGunWorldTest
{
public:
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    mSounds.emplace();
  }
  void TearDown() override
  {
    mSounds.reset();
    ZTGunWorldTest::TearDown();
  }

  ZOObject* MakeSound() { return mSounds->MakeSound(); }

  // How often inSound was played since the last clear.
  size_t Played(ZOObject* inSound)
  {
    size_t count = 0;
    for (const ZTPlayedSounds::Played& played : mSounds->Sounds())
      count += played.mSound == inSound ? 1 : 0;
    return count;
  }

  std::optional<ZTPlayedSounds> mSounds;
};
