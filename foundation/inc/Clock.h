// The engine clock.
#pragma once

// Seconds since the first call (which returns exactly 0); never decreases.
double ZFGetTime();
