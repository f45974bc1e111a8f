// The developer's sweep test: a probe entity runs sphere overlaps and line, box and sphere
// movement sweeps around random points of the current world, with a log line before each batch,
// so that a profiler or the log's time stamps can time the collision queries. It blocks the
// frame it runs in by design and changes nothing but its own probe, which it destroys.
#pragma once

#include "engine/script/Strudel.h"

// What one run did, for its callers and tests.
struct ZCSweepTestCounts
{
  int32 mLocations = 0;
  int32 mIntersecting = 0;
  int32 mFreeLocationDraws = 0;
  int32 mOverlapQueries = 0;
  int32 mMoves = 0;
};

#define ZOSOTESTANDPROFILESWEEPS_MEMBERS(X)
class ZOSOTestAndProfileSweeps : public ZOStrudelOperation
{
public:
  // Runs the whole test; chooses no output.
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;

  // The same test for the console word TESTSWEEPS.
  static ZCSweepTestCounts Run();

  // Where the probe moves from inLocation for the angle inAngle (1/65536 of a turn): inDistance
  // away, in the plane across the sweep axis (0, 0, 1).
  static ZCVector3 SweepTarget(const ZCVector3& inLocation, float inDistance, int32 inAngle);

  ZREFL_REFLECTED_CLASS(ZOSOTestAndProfileSweeps)
};
