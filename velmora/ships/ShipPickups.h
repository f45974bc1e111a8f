// What the ship's pickups share with the avatar logic, the tests and the benchmarks: the ranking
// that decides whose powerups survive a death, and the throw-out direction of a pickup.
#pragma once

#include "engine/world/Avatar.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"

class SkirmishAvatarLogic;

// The authority-side logic of inAvatar's player, or null.
SkirmishAvatarLogic* ZFSkirmishLogicOf(ZOAvatar* inAvatar);

// ioAvatars sorted highest first by mScore (inByScore) or by mPowerupCount, keeping the order of
// equal ones (a plain exchange sort: the lists are a match's players).
void ZFSortAvatarsForPowerupSave(ZUArray<ZOAvatar*>& ioAvatars, bool inByScore);

// Whether inAvatar is among the last inAvatarShare of inSorted (truncated), who save nothing.
bool ZFRanksAmongLowest(const ZUArray<ZOAvatar*>& inSorted, ZOAvatar* inAvatar, float inShare);

// The template an item stands for: itself when it is one, else the one it was made from.
const ZOObject* ZFItemTemplateOf(const ZOObject* inItem);

// The horizontal unit direction (2 inR1 - 1, 2 inR2 - 1, 0); zero stays zero.
ZCVector3 ZFSpewDirection(float inR1, float inR2);
