// The generated NavArena sector loaded through the universe as the program loads it (headless,
// real sweeps against its mesh walls), with a bot: an avatar whose main entity "Runner" is a
// sphere of radius 1 that sweeps its moves, and a controller holding one steering interactor.
// ZTSteeringInteractor flies the runner straight at the next way point at 20 units a second and
// estimates travel times at that speed.
#pragma once

#include <cmath>
#include <filesystem>

#include "engine/ai/AIComponents.h"
#include "engine/ai/NavMeshInteractor.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/world/Avatar.h"
#include "engine/world/StockEntities.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/engine/world/SectorLoadFixture.h"

#define ZTSTEERINGINTERACTOR_MEMBERS(X)

class ZTSteeringInteractor : public ZOAICNavMeshInteractor
{
public:
  static constexpr float kSpeed = 20.0f;

  void FollowPath() override
  {
    ZEEntity* ship = GetShip();
    if (!ship || mPath.IsEmpty())
      return;
    ZCVector3 direction = mPath.GetLast() - ship->mLocation;
    direction.NormalizeIfNonZero();
    ship->mVelocity = direction * kSpeed;
  }
  float EstimateTimeTo(const ZCVector3& inPoint) override
  {
    ZEEntity* ship = GetShip();
    return ship ? (inPoint - ship->mLocation).GetLength() / kSpeed : 0.0f;
  }

  ZREFL_REFLECTED_CLASS(ZTSteeringInteractor)
};

class ZTNavArenaWorldTest : public ZTSectorLoadTest
{
protected:
  void SetUp() override
  {
    ZTSectorLoadTest::SetUp();
    if (HasFatalFailure())
      return;
    static ZOClass* sBoundFor = nullptr;
    if (sBoundFor != ZOAICNavMeshInteractor::sClass)
    {
      sBoundFor = ZOAICNavMeshInteractor::sClass;
      ZFRegisterCodeClass<ZTSteeringInteractor>(u"ZTSteeringInteractor", ZOAICNavMeshInteractor::sClass);
    }
    mSavedGameTime = gGameTime;
    mSavedDelta = gFrameDeltaTime;
    gFrameDeltaTime = kFrameTime;
    Map(u"ZarnithObjects", std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/ZarnithObjects.zo", "ZarnithObjects.zo");
    Map(u"NavArena", std::string(ZT_GAME_FOLDER) + "/ObjectFiles/Sectors/NavArena.zsc", "NavArena.zsc");
    mUniverse->FinishLoadingSector(ZUString(u"NavArena"));
    ASSERT_NE(mUniverse->mPrimaryNavMesh, nullptr);
    mMeshDonk = static_cast<ZONavMeshDonk*>(mUniverse->mPrimaryNavMesh->mMainDonk);
    ASSERT_NE(mMeshDonk, nullptr);
    ASSERT_GT(mMeshDonk->mNavMesh.GetFaceCount(), 1);

    mRunner = SpawnSphere(ZCVector3(-60.0f, 50.0f, 0.0f));
    ASSERT_NE(mRunner, nullptr);
    mAvatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(u"Avatar", 2), mUniverse->mSpawnSector->GetAbsoluteContainer());
    mAvatar->mMainEntity = mRunner;
    mRunner->mAvatar = mAvatar;
    mUniverse->mAvatars.Append(mAvatar);
    mController.SetAvatar(mAvatar);
    mInteractor = static_cast<ZTSteeringInteractor*>(
        ZFCreateObject(ZTSteeringInteractor::sClass, ZUID(), mUniverse->mSpawnSector->GetAbsoluteContainer(), nullptr,
                       nullptr, 0));
    mInteractor->mPathMiddleWayPointProximityRadiusMultiplier = 2.0f;
    mInteractor->mPathFinalWayPointProximityRadiusMultiplier = 3.0f;
    mInteractor->mApproximateTravelTimeMultiplier = 2.0f;
    mInteractor->SetOwnerController(&mController);
    mController.mComponents.Append(mInteractor);
    mController.mNavMeshInteractor = mInteractor;
  }

  void TearDown() override
  {
    mController.mComponents.Clear();
    mController.mNavMeshInteractor = nullptr;
    mController.mAvatar = nullptr;
    gGameTime = mSavedGameTime;
    gFrameDeltaTime = mSavedDelta;
    ZTSectorLoadTest::TearDown();
  }

  void Map(const char16_t* inName, const std::string& inFile, const char* inCopy)
  {
    const std::filesystem::path copy = std::filesystem::path(mTree.Path()) / "Sectors" / inCopy;
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(inFile, copy, std::filesystem::copy_options::overwrite_existing);
    mManager->SetContainerFileName(ZUID(inName, 1), ZUString(ZTEnginePath(copy).c_str()));
  }

  // A tracked entity with the engine's sphere of radius 1 as its main donk, sweeping its moves as
  // a sphere and sliding along what it meets.
  ZEEntity* SpawnSphere(const ZCVector3& inLocation, bool inSolid = true)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZORigidMesh* sphere = ZFFindOrLoadObjectOfClass<ZORigidMesh>(u"ZarnithObjects.SphereMesh");
    if (!entity || !sphere)
      return nullptr;
    ZORigidMeshDonk* donk = static_cast<ZORigidMeshDonk*>(ZFCreateObject(
        ZORigidMeshDonk::sClass, ZUID(), mUniverse->mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    donk->mOwner = entity;
    donk->SetRigidMesh(sphere);
    donk->mIsMovementBlocking = inSolid ? 1 : 0;
    donk->mIsMovementColliding = inSolid ? 1 : 0;
    entity->mVisibleDonks.Append(donk);
    entity->mMainDonk = donk;
    entity->AddDonksToWorld();
    entity->mEverMoves = 1;
    entity->mMovementType = 0;
    entity->mAmbulationType = 1;
    entity->mMovementHalfCollisionBoxSize = ZCVector3(1.0f, 1.0f, 1.0f);
    entity->mShouldCheckForMovementCollisions = 1;
    entity->mShouldSlideOnMovementCollision = 1;
    entity->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    entity->mNavMeshTracker.mShouldTrack = 1;
    entity->mNavMeshTracker.SetEntityBeingTracked(entity);
    return entity;
  }

  // A plain entity with no donk (the follow target).
  ZEEntity* SpawnMarker(const ZCVector3& inLocation)
  {
    return mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
  }

  // Shuts the gate: its face off the mesh, and its box solid, as a closed door is.
  void ShutGate()
  {
    ZEEntity* gate = FindArenaEntity(u"NavArena.Gate");
    ASSERT_NE(gate, nullptr);
    gate->mNavMeshTracker.mShouldTrack = 1;
    gate->mNavMeshTracker.SetEntityBeingTracked(gate);
    mGateFace = gate->mNavMeshTracker.mCurrentFace;
    ASSERT_NE(mGateFace, INVALID_NAV_MESH_ID);
    gate->mNavMeshTracker.SetCurrentFaceActive(false);
    ASSERT_EQ(mMeshDonk->mNavMesh.mFaces[mGateFace].mIsActive, 0);
    gate->mCanBlock = 1;
    gate->mMainDonk->mIsMovementBlocking = 1;
    gate->mMainDonk->mIsMovementColliding = 1;
  }

  ZEEntity* FindArenaEntity(const char16_t* inPath)
  {
    return ZFFindOrLoadObjectOfClass<ZEEntity>(inPath);
  }

  // One frame as the bot brain runs it: the components' tick, then steering while there is a
  // route (the ship stops without one), then the world moves.
  void RunFrame()
  {
    mController.TickComponents();
    if (mInteractor->HasPath())
      mInteractor->FollowPath();
    else
      mRunner->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    mUniverse->Tick();
    gGameTime += kFrameTime;
  }

  static constexpr float kFrameTime = 1.0f / 60.0f;

  ZONavMeshDonk* mMeshDonk = nullptr;
  int32 mGateFace = INVALID_NAV_MESH_ID;
  ZEEntity* mRunner = nullptr;
  ZOAvatar* mAvatar = nullptr;
  ZCAIComponentController mController;
  ZTSteeringInteractor* mInteractor = nullptr;
  float mSavedGameTime = 0.0f;
  float mSavedDelta = 0.0f;
};
