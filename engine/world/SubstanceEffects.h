// Playing and spawning a substance's impact-effect rules: which rule a hit sets off (the lists
// of impacting classes, templates and substances, and whether the substance side is a local
// player), and its sound, particle effect and decal. ZOSubstance (engine/mesh/Substance.h)
// reaches these through gSubstanceImpactEffects, which ZFInstallSubstanceImpactEffects sets.
#pragma once

#include "engine/mesh/Substance.h"

class ZEEntity;

// Sets gSubstanceImpactEffects to the operations below; start-up calls it once.
void ZFInstallSubstanceImpactEffects();

// Whether the rule lets inImpactingEntity set it off against inSubstanceSide (each list tested
// only when it is not empty; the local test only when mOwnerIsLocal asks for it).
bool ZFSubstanceRuleMatches(const ZCSubstanceImpactEffect& inRule, ZEEntity* inSubstanceSide,
                            ZEEntity* inImpactingEntity);

bool ZFPlaySubstanceImpactEffect(ZOSubstance* inSubstance, ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity,
                                 ZCHitRecord* inHit);
bool ZFSpawnSubstanceImpactEffect(ZOSubstance* inSubstance, ZEEntity* inSubstanceSide, ZEEntity* inImpactingEntity,
                                  ZCHitRecord* inHit, ZEParticleSystemEntity** outParticleSystem,
                                  ZUAudioSource** outSound);
