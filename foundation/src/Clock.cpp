#include "Clock.h"

#include <chrono>

// Provisional body on the standard steady clock, until the platform timer is in place.
double ZFGetTime()
{
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point sStart = Clock::now();
  return std::chrono::duration<double>(Clock::now() - sStart).count();
}
