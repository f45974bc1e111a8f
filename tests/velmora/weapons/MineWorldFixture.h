// Mines among targets: mine templates, targets whose box donks stand in the octree (the
// explosions find them there), and the roles a blast is run in.
#pragma once

#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/mesh/Substance.h"
#include "engine/net/NetRole.h"
#include "engine/world/DestructibleEntity.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/weapons/SkirmishTurret.h"

class ZTMineWorldTest : public ZTGunWorldTest
{
public:
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    mSavedSubstanceHooks = gSubstanceImpactEffects;
    SubstanceSides().clear();
    gSubstanceImpactEffects.mPlay = [](ZOSubstance*, ZEEntity* inSide, ZEEntity*, ZCHitRecord*)
    {
      SubstanceSides().push_back(inSide);
      return true;
    };
  }

  void TearDown() override
  {
    gSubstanceImpactEffects = mSavedSubstanceHooks;
    ZTGunWorldTest::TearDown();
  }

  // The entities whose substance played an impact effect, in order.
  static std::vector<ZEEntity*>& SubstanceSides()
  {
    static std::vector<ZEEntity*> sSides;
    return sSides;
  }

  // A mine template of inClass: damage 30 in a radius of 12, one second to live.
  template <class T = SkirmishMine>
  T* MakeMineTemplate(float inDamage = 30.0f, float inRadius = 12.0f)
  {
    T* mine = MakeBulletTemplate<T>(0.0f, inDamage, 1.0f);
    mine->mDamageRadius = inRadius;
    mine->mSlowMoMultiplier = 1.0f;
    return mine;
  }

  template <class T>
  T* SpawnFrom(T* inTemplate, const ZCVector3& inLocation, ZOAvatar* inAvatar = nullptr)
  {
    return static_cast<T*>(
        mUniverse->SpawnEntity(inTemplate->mClass, inLocation, ZCEulerRot(0, 0, 0), inAvatar, inTemplate));
  }

  // A colliding box donk of half size inHalf as inEntity's main donk, in the octree.
  static ZOVisibleDonk* GiveBody(ZEEntity* inEntity, float inHalf = 1.0f, bool inBlocking = true)
  {
    ZOVisibleDonk* body = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), inEntity);
    body->mLocalBoundingBox = ZCBox3(-inHalf, -inHalf, -inHalf, inHalf, inHalf, inHalf);
    body->mIsMovementColliding = 1;
    body->mIsMovementBlocking = inBlocking ? 1 : 0;
    inEntity->AddVisibleDonk(body);
    inEntity->mMainDonk = body;
    inEntity->UpdateTransforms();
    return body;
  }

  // A damageable entity of inClass (a destructible kind) of inFaction with health 100 and a body.
  ZEEntity* MakeTarget(ZOClass* inClass, int32 inFaction, const ZCVector3& inLocation)
  {
    ZEEntity* entity = MakeDamageable(inClass, inFaction, inLocation);
    GiveBody(entity);
    return entity;
  }

  // A piloted ship of inFaction with a body.
  SkirmishShip* MakeTargetShip(int32 inFaction, const ZCVector3& inLocation)
  {
    SkirmishShip* ship = MakePilotedShip(inFaction, inLocation);
    ship->mCanBlock = 1;
    GiveBody(ship);
    return ship;
  }

  // Where the last hit effect landed, for the kinds that keep it (destructibles, ships).
  static bool WasShownHit(ZEEntity* inEntity)
  {
    const ZCVector3& at = static_cast<ZEDestructibleRigidMeshEntity*>(inEntity)->mLastAttackLocation;
    return !(at.mX == 0.0f && at.mY == 0.0f && at.mZ == 0.0f);
  }

  // Destroys inExploding (its explosion runs) in the role inRole, then checks what inTarget
  // shows: its health, whether a hit was shown on it and whether its substance played.
  void ExpectBlastOutcome(ZEEntity* inExploding, int32 inRole, ZEEntity* inTarget, float inHealth,
                          bool inHitShown, bool inSubstance, const char* inName)
  {
    SubstanceSides().clear();
    mEngine->mNetPlayType = inRole;
    inExploding->Destroy();
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_FLOAT_EQ(inTarget->mHealth, inHealth) << inName;
    EXPECT_EQ(WasShownHit(inTarget), inHitShown) << inName;
    EXPECT_EQ(SubstanceSides().size(), inSubstance ? 1u : 0u) << inName;
  }

  ZCSubstanceImpactEffectHooks mSavedSubstanceHooks;
};
