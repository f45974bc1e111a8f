// An entity's tracker on a navigation mesh. Until the navigation module brings meshes no mesh is
// loaded, so every face lookup finds none (-1).
#pragma once

#include "foundation/object/Reflection.h"

class ZEEntity;

#define ZCNAVMESHENTITYTRACKER_MEMBERS(X)                \
  X(Member, ZPBool, mShouldTrack, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZEEntity*, mEntity, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, mFaceIndex, ZREFL_PRIM(Int), 0x0)

struct ZCNavMeshEntityTracker
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHENTITYTRACKER_MEMBERS)

  // Face -1, then, when tracking is on, keeps the entity and looks up its face.
  void SetEntityBeingTracked(ZEEntity* inEntity);
  // Looks up the face under the entity's new location.
  void UpdateForMove(ZEEntity* inEntity);

  ZREFL_REFLECTED_RECORD(ZCNavMeshEntityTracker)
};
