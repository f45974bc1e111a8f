// The prototype modes' framework: interfaces that cannot be made, the test-mode start that
// respawns every avatar in list order, the main entity's reliable replication from a host, and
// the brains' common duties (ears, quit request).
#include <gtest/gtest.h>

#include "engine/audio/AudioDriver.h"
#include "engine/net/NetRole.h"
#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/RunningFlag.h"
#include "tests/velmora/prototypes/PrototypeFixture.h"
#include "velmora/prototypes/InterpTest.h"
#include "velmora/prototypes/Transporter.h"
#include "velmora/prototypes/Vorp.h"

class PrototypeFrameworkTest : public ZTPrototypeTest
{
public:
  // An avatar in the universe's list with the logic of inLogicClass, linked both ways.
  ZOAvatar* MakeModeAvatar(ZOGameLogic* inLogic, ZOClass* inLogicClass)
  {
    inLogic->mAvatarLogicTemplate = inLogicClass;
    ZOAvatar* avatar = MakeAvatar(true);
    EXPECT_NE(inLogic->CreateAvatarLogic(avatar), nullptr);
    return avatar;
  }
};

TEST_F(PrototypeFrameworkTest, InterfacesAreNeverMade)
{
  ZOObject* (*const creators[])(void*) = {&TransporterAvatarLogicInterface::InPlaceConstruct,
                                          &TransporterPlayerBrainInterface::InPlaceConstruct,
                                          &InterpTestAvatarLogicInterface::InPlaceConstruct};
  for (auto creator : creators)
  {
    Fatals().clear();
    alignas(8) unsigned char memory[64] = {};
    EXPECT_EQ(creator(memory), nullptr);
    EXPECT_TRUE(SawFatal(u"Failure: 0 "));
  }
  // The classes that carry an interface answer it with themselves, reached as the engine reaches
  // an interface, through its record (a static cast here has GCC 12's optimiser take the thunk's
  // step back to the object for a read outside the interface).
  auto* logic = ZFCreateObjectOfClass<TransporterAvatarLogic>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  ASSERT_NE(logic, nullptr);
  auto* logicFace = static_cast<TransporterAvatarLogicInterface*>(
      ZFGetInterfacePointer(logic, TransporterAvatarLogicInterface::sClass));
  ASSERT_NE(logicFace, nullptr);
  EXPECT_EQ(logicFace->GetInterfaceOwner(), logic);
  auto* proxy = ZFCreateObjectOfClass<TransporterPlayerBrainProxy>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  ASSERT_NE(proxy, nullptr);
  auto* proxyFace = static_cast<TransporterPlayerBrainInterface*>(
      ZFGetInterfacePointer(proxy, TransporterPlayerBrainInterface::sClass));
  ASSERT_NE(proxyFace, nullptr);
  EXPECT_EQ(proxyFace->GetInterfaceOwner(), proxy);
}

TEST_F(PrototypeFrameworkTest, TestModeStartRespawnsEveryAvatarInListOrder)
{
  auto* logic = static_cast<InterpTestGameLogic*>(MakeGameLogic(InterpTestGameLogic::sClass));
  ASSERT_NE(logic, nullptr);
  const int32 before = mSpawnSector->mEntities.GetLength();
  logic->StartGame();
  EXPECT_EQ(mSpawnSector->mEntities.GetLength(), before) << "no avatars, nothing spawned";

  // The cursor's logic spawns by class: the order of the entities shows the order of the calls.
  ZOAvatar* first = MakeModeAvatar(logic, TransporterAvatarLogic::sClass);
  ZOAvatar* second = MakeModeAvatar(logic, TransporterAvatarLogic::sClass);
  logic->StartGame();
  ASSERT_NE(first->mMainEntity, nullptr);
  ASSERT_NE(second->mMainEntity, nullptr);
  const ZUArray<ZEEntity*>& entities = mSpawnSector->mEntities;
  EXPECT_LT(entities.Find(first->mMainEntity), entities.Find(second->mMainEntity));
  for (ZOAvatar* avatar : {first, second})
  {
    ZEEntity* pointer = avatar->mMainEntity;
    EXPECT_TRUE(pointer->IsOfClass(TransporterPointer::sClass));
    EXPECT_EQ(pointer->mAvatar, avatar);
    // Pitched up whatever rotation the spawn asked for.
    EXPECT_EQ(pointer->mRotation.mPitch, 16384);
    EXPECT_EQ(pointer->mRotation.mYaw, 0);
    EXPECT_EQ(pointer->mRotation.mRoll, 0);
  }
}

TEST_F(PrototypeFrameworkTest, MainEntityIsSentReliablyFromTheHostOnly)
{
  const struct
  {
    int32 mRole;
    bool mSent;
  } cases[] = {{ENPT_SinglePlayer, false}, {ENPT_Host, true}};
  for (const auto& c : cases)
  {
    SetRole(c.mRole);
    ZOGameLogic* logic = MakeGameLogic(InterpTestGameLogic::sClass);
    ZOAvatar* avatar = MakeModeAvatar(logic, TransporterAvatarLogic::sClass);
    mReplications.Clear();
    static_cast<ZOAvatarLogic*>(avatar->mAvatarLogic->GetInterfaceOwner())
        ->SpawnMainEntity(ZCVector3(1.0f, 2.0f, 3.0f), ZCEulerRot(5, 6, 7));
    ASSERT_NE(avatar->mMainEntity, nullptr);
    EXPECT_EQ(avatar->mMainEntity->mLocation, ZCVector3(1.0f, 2.0f, 3.0f));
    bool sentReliably = false;
    for (const ZTReplication& replication : mReplications.All())
      sentReliably = sentReliably || (replication.mObject == avatar && replication.mMember == u"mMainEntity" &&
                                      replication.mIsReliable);
    EXPECT_EQ(sentReliably, c.mSent) << "role " << c.mRole;
  }
  SetRole(ENPT_SinglePlayer);
}

TEST_F(PrototypeFrameworkTest, InterpTestSpawnsTheCharacterFromItsTemplateOrNothing)
{
  ZOGameLogic* logic = MakeGameLogic(InterpTestGameLogic::sClass);
  ZOAvatar* avatar = MakeModeAvatar(logic, InterpTestAvatarLogic::sClass);
  auto* avatarLogic = static_cast<ZOAvatarLogic*>(avatar->mAvatarLogic->GetInterfaceOwner());
  // No template yet: nothing spawns.
  avatarLogic->SpawnMainEntity(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  EXPECT_EQ(avatar->mMainEntity, nullptr);

  auto* characterTemplate = static_cast<PlayerPackageMan*>(
      ZFCreateObjectAtPath(PlayerPackageMan::sClass, u"PackageMan.PackageManTemplate", nullptr, nullptr, EOF_IsTemplate));
  ASSERT_NE(characterTemplate, nullptr);
  characterTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  characterTemplate->mLandSpeed = 7.0f;
  avatarLogic->SpawnMainEntity(ZCVector3(4.0f, 0.0f, 0.0f), ZCEulerRot(0, 300, 0));
  ASSERT_NE(avatar->mMainEntity, nullptr);
  ASSERT_TRUE(avatar->mMainEntity->IsOfClass(PlayerPackageMan::sClass));
  EXPECT_NE(avatar->mMainEntity, characterTemplate);
  EXPECT_FLOAT_EQ(static_cast<PlayerPackageMan*>(avatar->mMainEntity)->mLandSpeed, 7.0f);
  EXPECT_EQ(avatar->mMainEntity->mRotation.mYaw, 300);
  EXPECT_EQ(avatar->mMainEntity->mAvatar, avatar);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(PrototypeFrameworkTest, BrainsOwnTheirEarsAndAskToQuitOnBack)
{
  for (ZOClass* brainClass : {static_cast<ZOClass*>(TransporterPlayerBrain::sClass),
                              static_cast<ZOClass*>(VorpPlayerBrain::sClass)})
  {
    ZOAvatar* avatar = AddLocalPlayer(0, brainClass);
    ZOLocalBrain* brain = BrainOf(avatar);
    ASSERT_NE(brain, nullptr);
    brain->CreateEars();
    ASSERT_NE(brain->mEars, nullptr);
    // A second call keeps the one record (the leak check of the sanitizer build sees a lost one);
    // the collector's delete frees it with the brain.
    ZUEars* ears = brain->mEars;
    brain->CreateEars();
    EXPECT_EQ(brain->mEars, ears);
  }
  // Back asks to quit without force and is still reported as not handled.
  ZOGameLogic* logic = MakeGameLogic(TransporterGameLogic::sClass);
  (void)logic;
  ZOLocalBrain* brain = BrainOf(AddLocalPlayer(0, TransporterPlayerBrain::sClass));
  ASSERT_TRUE(gIsRunning);
  EXPECT_EQ(brain->HandleInput(0, 1006, EIET_Press, 1.0f), 0);
  EXPECT_FALSE(gIsRunning);
}
