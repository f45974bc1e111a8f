// The assault target's damage bookkeeping and its destruction.
#include "velmora/objects/AssaultTarget.h"

#include "engine/net/NetRole.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"

// Credits skirmish attackers for hurting a goal and, when a target is destroyed, opens its
// navigation face and updates the assault round before the base class completes the destruction.
ZREFL_DEFINE_CLASS(SkirmishAssaultTargetEntity, SKIRMISHASSAULTTARGETENTITY_MEMBERS)

void SkirmishAssaultTargetEntity::TakeDamage(float inAmount, ZOAvatar* inSourceAvatar)
{
  // Kept so that a hit which leaves the health unchanged earns the attacker nothing.
  const float before = mHealth;
  ZEDestructibleRigidMeshEntity::TakeDamage(inAmount, inSourceAvatar);
  if (mHealth != before && mIsGoal && inSourceAvatar && SkirmishAvatar::sClass &&
      inSourceAvatar->IsOfClass(SkirmishAvatar::sClass))
    static_cast<SkirmishAvatar*>(inSourceAvatar)->mDamageDealtToFinalPoint += inAmount;
}

void SkirmishAssaultTargetEntity::OnDestroyed()
{
  mNavMeshTracker.SetCurrentFaceActive(true);
  if (SkirmishAssaultGameLogic* logic = ZFGetAssaultGameLogic())
  {
    // Off the list first, so TakeAssaultPoint runs with this target already gone.
    logic->mAssaultTargetsInLevel.Remove(this);
    if (ZFIsAuthority() && mIsGoal)
      logic->TakeAssaultPoint();
  }
  ZEDestructibleRigidMeshEntity::OnDestroyed();
}
