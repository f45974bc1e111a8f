// The test seam of donk collision faces: the stock donks list none, so rotation pushes find
// nothing in a run; tests install ZICollisionOverride to give donks collision faces.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"

class ZEEntity;
class ZOVisibleDonk;
struct ZCTriangle3;

class ZICollisionOverride
{
public:
  virtual ~ZICollisionOverride() = default;
  // The donk's collision faces in its own space, or null.
  virtual ZUArray<ZCTriangle3>* GetCollisionFaces(ZOVisibleDonk* inDonk) = 0;
};

// Null unless a test installed one.
extern ZICollisionOverride* gCollisionOverride;

// The collision faces of a donk, through the override when one is installed.
ZUArray<ZCTriangle3>* ZFGetDonkCollisionFaces(ZOVisibleDonk* inDonk);
