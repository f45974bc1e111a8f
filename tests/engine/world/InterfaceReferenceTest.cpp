// A reference member typed by an interface (the avatar's brain) holds the interface sub-object,
// not the object: the collector must follow it to the brain it designates.
#include <gtest/gtest.h>

#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/world/GameWorldFixture.h"

using InterfaceReferenceTest = ZTGameWorldTest;

TEST_F(InterfaceReferenceTest, CollectionKeepsTheBrainThatOnlyTheAvatarHolds)
{
  ZOAvatar* avatar = MakeAvatar(true);
  // In no container: the avatar's reference is all that keeps it.
  ZOLocalBrain* brain = static_cast<ZOLocalBrain*>(
      ZFCreateObject(ZOLocalBrain::sClass, ZUID(u"Brain", 2), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(brain, nullptr);
  brain->mControllerId = 3;
  brain->mAvatar = avatar;
  avatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
  ASSERT_NE(static_cast<void*>(avatar->mBrain), static_cast<void*>(brain));

  for (int pass = 0; pass < 2; ++pass)
  {
    ZFCollectGarbage();
    EXPECT_FALSE(brain->IsGarbage());
    EXPECT_EQ(avatar->mBrain, static_cast<ZOLocalBrainInterface*>(brain));
    // Nothing of the brain behind the interface was written as if it were an object's header.
    EXPECT_EQ(brain->mControllerId, 3);
    EXPECT_EQ(brain->mAvatar, avatar);
  }
}
