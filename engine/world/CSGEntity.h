// Solid-geometry brush entities, the brush chains they form through mBoolOpTarget, and the
// sector build that folds the chains into the sector's master CSG entity.
#pragma once

#include "engine/physics/CSGBoolOps.h"
#include "engine/world/StockEntities.h"

class ZOContainer;

// mBoolOp: 0 union, 1 intersection, 2 subtraction of the target from the result so far.
// mBoolOpTarget: the next brush of the chain, or null at its end.
#define ZECSGMESHENTITY_MEMBERS(X)                    \
  X(Member, int32, mBoolOp, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZECSGMeshEntity*, mBoolOpTarget, ZREFL_CLASS(ZOObject), 0x0)

class ZECSGMeshEntity : public ZERigidMeshEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZECSGMESHENTITY_MEMBERS)

  ZECSGMeshEntity() : mBoolOp(0), mBoolOpTarget(nullptr) {}

  // Only a solid brush collides: its main donk is a brush donk not consumed by a build.
  bool ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags) override;
  // Blocks movement only while it is a solid brush, by the same test.
  bool ShouldBlock(ZOVisibleDonk* inDonk) override;
  // Places the entity at the triangles' centre and, when its main donk and mesh are brush
  // classes, rebuilds the mesh from them and makes the donk solid and colliding.
  void SetFromTriangles(const ZCCSGTriangles& inTriangles);
  // On a root brush: the chain's result appended to ioOut; every brush reached becomes wireframe
  // and non-colliding. A loop shows a message and ends the chain. Answers false when the chain
  // grew past kCSGMaxTriangles (the build then stops).
  bool EvaluateChain(ZCCSGTriangles& ioOut);

  ZREFL_REFLECTED_CLASS(ZECSGMeshEntity)
};

// A brush entity spawned at inLocation whose main donk shows a new, empty CSG mesh named inMeshID
// in inContainer; null when the mesh cannot be made.
ZECSGMeshEntity* ZFCreateCSGMeshEntity(ZOContainer* inContainer, const ZChar* inMeshID, const ZCVector3& inLocation);
// The same with a box mesh of the half extents.
ZECSGMeshEntity* ZFCreateCSGBoxEntity(ZOContainer* inContainer, const ZChar* inMeshID, const ZCVector3& inExtents,
                                      const ZCVector3& inLocation);
