#include "engine/particles/ParticleSystem.h"

void ZCNoiseSpec::Init()
{
}
void ZCNoiseSpec::Free()
{
}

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
