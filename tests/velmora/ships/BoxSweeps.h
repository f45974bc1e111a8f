// A stand-in for the octree's sweeps over a set of box bodies, for tests and benchmarks whose
// bodies are plain box donks (which answer no sweep of their own).
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/physics/Octree.h"

// The sweeps against the boxes of the bodies given (plain box donks answer no sweep of their
// own): a sphere's path through each box grown by its radius, the nearest blocking hit first.
class ZTBoxSweeps : public ZISweepOverride
{
public:
  bool Sweep(int32, ZCSweepInfo& ioSweep, uint32) override
  {
    ioSweep.mHits.Reset();
    ioSweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
    float nearest = kNoBlockingHitT;
    for (ZOVisibleDonk* body : mBodies)
    {
      if (body == ioSweep.mMainDonk || !body->mIsMovementColliding || !body->mOwner)
        continue;
      float t = 0.0f;
      if (!Enters(ioSweep, body, t))
        continue;
      ZCHitRecord hit = {};
      hit.mHitDonk = body;
      hit.mTParam = t;
      hit.mLocation = ioSweep.mCurLocation + ioSweep.mDeltaMove * t;
      hit.mNormal = ioSweep.mDeltaMove * -1.0f;
      hit.mNormal.NormalizeIfNonZero();
      ioSweep.mHits.Append(hit);
      if (body->mIsMovementBlocking && t < nearest)
      {
        nearest = t;
        ioSweep.mFirstMovementBlockingHit = hit;
      }
    }
    return !ioSweep.mHits.IsEmpty();
  }

  // Where along the move (0 to 1) the sphere first touches the body's box, if it does.
  static bool Enters(const ZCSweepInfo& inSweep, ZOVisibleDonk* inBody, float& outT)
  {
    const ZCVector3 at = inBody->mOwner->mLocation;
    const ZCBox3& box = inBody->mLocalBoundingBox;
    const float low[3] = {at.mX + box.mMin.mX - inSweep.mRadius, at.mY + box.mMin.mY - inSweep.mRadius,
                          at.mZ + box.mMin.mZ - inSweep.mRadius};
    const float high[3] = {at.mX + box.mMax.mX + inSweep.mRadius, at.mY + box.mMax.mY + inSweep.mRadius,
                           at.mZ + box.mMax.mZ + inSweep.mRadius};
    const float start[3] = {inSweep.mCurLocation.mX, inSweep.mCurLocation.mY, inSweep.mCurLocation.mZ};
    const float move[3] = {inSweep.mDeltaMove.mX, inSweep.mDeltaMove.mY, inSweep.mDeltaMove.mZ};
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
      if (move[axis] == 0.0f)
      {
        if (start[axis] < low[axis] || start[axis] > high[axis])
          return false;
        continue;
      }
      float a = (low[axis] - start[axis]) / move[axis];
      float b = (high[axis] - start[axis]) / move[axis];
      if (a > b)
        std::swap(a, b);
      enter = std::max(enter, a);
      leave = std::min(leave, b);
      if (enter > leave)
        return false;
    }
    outT = enter;
    return true;
  }

  std::vector<ZOVisibleDonk*> mBodies;
};
