// What start-up, the main loop and shutdown call of the particle systems. No particle system
// exists yet: there is no ticker thread to wait for and no noise table to fill.
#pragma once

#include "engine/particles/NoiseSpec.h"
#include "foundation/core/ZarnithTypes.h"

// The shared index buffer and, outside the editor, the ticker thread (engine Init), and back.
void ZFStartParticleSystem();
void ZFStopParticleSystem();
// Returns when the ticker thread has processed every queued particle system.
void WaitForParticleTicker();
// Refreshes the physics-fluid particle units, at most once per value of inFrameCount.
void ZFUpdateFluidParticleUnits(uint32 inFrameCount);
