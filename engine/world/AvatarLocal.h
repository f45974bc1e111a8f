// The player lookups the avatars and brains share among themselves.
#pragma once

class ZOAvatar;
class ZOLocalBrain;

// The first avatar of the universe's local player slots, or null.
ZOAvatar* ZFFirstLocalPlayerAvatar();
// The local brain of the universe's only local player, or null unless there is exactly one.
ZOLocalBrain* ZFOnlyLocalBrain();
