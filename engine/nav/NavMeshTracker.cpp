#include "engine/nav/NavMeshTracker.h"

ZREFL_DEFINE_RECORD(ZCNavMeshEntityTracker, ZCNAVMESHENTITYTRACKER_MEMBERS)

void ZCNavMeshEntityTracker::SetEntityBeingTracked(ZEEntity* inEntity)
{
  mFaceIndex = -1;
  if (!mShouldTrack)
    return;
  mEntity = inEntity;
  UpdateForMove(inEntity);
}

// No navigation mesh is loaded, so no face lies under any location.
void ZCNavMeshEntityTracker::UpdateForMove(ZEEntity* inEntity)
{
  (void)inEntity;
  mFaceIndex = -1;
}
