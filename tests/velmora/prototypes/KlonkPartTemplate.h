// A Klonk part template built in code: one physics box of half size 0.1, moved by physics,
// facing +x with +z up (the tests' and the benchmark's body).
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "velmora/prototypes/KlonkParts.h"

inline KlonkPart* ZTMakeKlonkPartTemplate(ZOClass* inClass, const ZUID& inID, ZOObject* inContainer)
{
  auto* part = static_cast<KlonkPart*>(ZFCreateObject(inClass, inID, inContainer, nullptr, nullptr, EOF_IsTemplate));
  part->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  part->mMovementType = 1;
  part->mEverMoves = 1;
  part->mFacingAxis = ZCVector3(1.0f, 0.0f, 0.0f);
  part->mUpAxis = ZCVector3(0.0f, 0.0f, 1.0f);
  part->mDesiredWorldUpAxis = ZCVector3(0.0f, 0.0f, 1.0f);
  ZORigidMesh* mesh = ZTMakeBoxMesh(part, ZCVector3(0.1f, 0.1f, 0.1f));
  mesh->mCollisionShapeDescription.mBoxes[0].mUseInPhysicsEngine = 1;
  mesh->mCollisionShapeDescription.SetShapeTypes();
  auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), part);
  donk->SetRigidMesh(mesh);
  donk->mUseInPhysicsEngine = 1;
  part->AddVisibleDonk(donk);
  part->mMainDonk = donk;
  return part;
}
