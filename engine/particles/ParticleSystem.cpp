#include "engine/particles/ParticleSystem.h"

void ZFStartParticleSystem()
{
}
void ZFStopParticleSystem()
{
}

void WaitForParticleTicker()
{
}

void ZFUpdateFluidParticleUnits(uint32)
{
}
