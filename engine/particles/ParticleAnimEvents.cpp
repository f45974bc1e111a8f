// What a skinned mesh donk's animation events ask of the particles (engine/mesh/SkinnedMeshDonk.h):
// effect donks made, started, recognised and stopped without the mesh floor naming their class.
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/particles/Particles.h"
#include "foundation/object/ObjectIterators.h"

ZOVisibleDonk* ZFCreateAnimEventParticleDonk(ZOObject* inContainer)
{
  return ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), inContainer);
}

bool ZFIsParticleSystem(const ZOObject* inObject)
{
  return inObject && inObject->IsOfClass(ZOParticleSystem::sClass);
}

void ZFStartAnimEventParticles(ZOVisibleDonk* inParticleDonk, ZOObject* inSystem)
{
  ZOParticleSystemDonk* donk = DynamicCast<ZOParticleSystemDonk>(inParticleDonk);
  ZOParticleSystem* system = DynamicCast<ZOParticleSystem>(inSystem);
  if (!donk || !system)
    return;
  donk->SetParticleSystem(system);
  donk->SetIsSpawning(1);
  donk->mSelfDestructWhenEmpty = 1;
}

bool ZFGetParticleDonkSystem(ZOVisibleDonk* inDonk, ZOObject*& outSystem)
{
  ZOParticleSystemDonk* donk = DynamicCast<ZOParticleSystemDonk>(inDonk);
  outSystem = donk ? donk->mParticleSystem : nullptr;
  return donk != nullptr;
}

void ZFStopParticleDonkSpawning(ZOVisibleDonk* inParticleDonk)
{
  if (ZOParticleSystemDonk* donk = DynamicCast<ZOParticleSystemDonk>(inParticleDonk))
    donk->SetIsSpawning(0);
}
