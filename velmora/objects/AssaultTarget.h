// An assault target: a destructible object the attackers of an assault round go for. Destroying
// a goal (mIsGoal) takes a point for the round; the damage each player dealt to a goal is kept on
// the player, since a round that ends on its final point credits everyone who hurt it.
#pragma once

#include "engine/world/DestructibleEntity.h"
#include "foundation/object/Reflection.h"

#define SKIRMISHASSAULTTARGETENTITY_MEMBERS(X)      \
  X(Member, ZPBool, mIsGoal, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPFloat, mRadiusOfTargetForBots, ZREFL_PRIM(Float), 0x0)

class SkirmishAssaultTargetEntity : public ZEDestructibleRigidMeshEntity
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHASSAULTTARGETENTITY_MEMBERS)

  SkirmishAssaultTargetEntity() = default;

  // The base; then damage that changed a goal's health counts for a skirmish attacker.
  void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar) override;
  // Its nav-mesh face opens; an assault logic forgets it and (authority, a goal) takes a point.
  void OnDestroyed() override;

  ZREFL_REFLECTED_CLASS(SkirmishAssaultTargetEntity)
};
