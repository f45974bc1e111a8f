// An entity's tracker on the universe's primary navigation mesh: the face the entity stands on,
// kept up to date after each move so the AI can start a path search without a point lookup, and
// the switch that opens or closes that face for entities whose donk makes a toggleable face.
//
// The stay test (is the entity still on its face?) runs first with the donk's local box, so a
// move that stays on the face costs one polygon test; only a change walks one quad-tree leaf,
// with a small box at the donk's origin. Both tests run in the main donk's object space.
#pragma once

#include "foundation/object/Reflection.h"

class ZEEntity;
struct ZCNavMesh;

#define ZCNAVMESHENTITYTRACKER_MEMBERS(X)                \
  X(Member, ZPBool, mShouldTrack, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, int32, mCurrentFace, ZREFL_PRIM(Int), 0x0)      \
  X(Member, ZEEntity*, mEntityBeingTracked, ZREFL_CLASS(ZOObject), 0x0)

struct ZCNavMeshEntityTracker
{
  ZREFL_DECLARE_MEMBERS(ZCNAVMESHENTITYTRACKER_MEMBERS)

  // Face -1; then, when tracking is on, keeps the entity and looks up its face.
  void SetEntityBeingTracked(ZEEntity* inEntity);
  // Refreshes mCurrentFace after inEntity moved; a face is kept when none is found.
  void UpdateCurrentFace(ZEEntity* inEntity);
  // Opens (true) or closes the current face of the primary mesh when the tracked entity's main
  // donk makes a toggleable face.
  void SetCurrentFaceActive(bool inActive);

  // The mesh of the universe's primary nav-mesh entity, or null (also for an entity whose main
  // donk is not a nav-mesh donk, logged once per such entity).
  static ZCNavMesh* GetPrimaryNavMesh();

  ZREFL_REFLECTED_RECORD(ZCNavMeshEntityTracker)
};
