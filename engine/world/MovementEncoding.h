// The horizontal velocity as the entities' movement messages carry it (see Entities.cpp), for
// entities whose own movement message keeps that encoding.
#pragma once

#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

class ZEEntity;

// A heading in 1/65536 turns and a speed in 1/255 units per second. A speed of 256 or more goes
// as 65535 (logged once per entity), a velocity that is not finite as heading 0 and speed 0.
void ZFEncodeMovementVelocity(ZEEntity* inEntity, const ZCVector3& inVelocity, uint16& outHeading, uint16& outSpeed);
// The reverse: x and y from the heading, both scaled by speed / 255 with the old z.
void ZFDecodeMovementVelocity(uint16 inHeading, uint16 inSpeed, ZCVector3& ioVelocity);
