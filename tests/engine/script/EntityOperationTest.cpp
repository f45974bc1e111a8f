// The entity, inventory, damage and score operations on a world with a game: the local player
// lookups, entity location and identity, collision switches (also on a client), damage from a
// brain's avatar, inventory operations that remember what they resolved, score changes only
// where the game is decided, and entity factories steered or refused.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/StrudelEntityOperations.h"
#include "engine/world/Inventory.h"
#include "engine/world/Teams.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/script/StrudelOpsFixture.h"

// An entity with an inventory (kept outside the object: a code class adds no data).
#define ZTOPSINVENTORYENTITY_MEMBERS(X)
// Fires script operations at entities, inventories, teams and factories and checks what they
// changed, which output they chose and which messages they raised. Two entity classes defined here
// stand in as targets: one hands out an inventory, the other records damage. Both keep their data
// in static containers, which the fixture clears in SetUp, after registering the classes that
// Rooted needs to create them. The tests link variables to an operation's pins, fire it, and read
// the variables or targets back. Network role and world objects are shared state, so tests that
// change them put them back.
class ZTOpsInventoryEntity : public ZEEntity
{
public:
  // Looking up a new entity creates an empty inventory for it, so the result is never null. Map
  // entries do not move when others are added, so the pointer stays good until the map is cleared.
  ZCInventory* GetInventory() override { return &sInventories[this]; }
  // Keyed by address, so leftovers would be picked up by a later entity created at the same
  // address; this is why the map is cleared around each test.
  static std::map<const ZEEntity*, ZCInventory> sInventories;
  ZREFL_REFLECTED_CLASS(ZTOpsInventoryEntity)
};
ZREFL_DEFINE_CLASS(ZTOpsInventoryEntity, ZTOPSINVENTORYENTITY_MEMBERS)
std::map<const ZEEntity*, ZCInventory> ZTOpsInventoryEntity::sInventories;

// An entity recording the damage it takes and from whom.
#define ZTOPSDAMAGEENTITY_MEMBERS(X)
class ZTOpsDamageEntity : public ZEEntity
{
public:
  // Records the call without passing it to the base class, so repeated hits leave the entity's own
  // state unchanged.
  void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar) override { sTaken.push_back({inAmount, inSourceAvatar}); }
  // One pair of amount and source per hit, in the order they arrived.
  static std::vector<std::pair<float, ZOAvatar*>> sTaken;
  ZREFL_REFLECTED_CLASS(ZTOpsDamageEntity)
};
ZREFL_DEFINE_CLASS(ZTOpsDamageEntity, ZTOPSDAMAGEENTITY_MEMBERS)
std::vector<std::pair<float, ZOAvatar*>> ZTOpsDamageEntity::sTaken;

namespace
{
class EntityOperationTest : public ZTStrudelOpsTest
{
protected:
  void SetUp() override
  {
    ZTStrudelOpsTest::SetUp();
    // Remembers for which ZOObject class object the two classes were registered. While that
    // pointer is unchanged the registration is skipped; if the class system was built anew, the
    // pointer differs and they are registered again.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTOpsInventoryEntity>(u"ZTOpsInventoryEntity", ZEEntity::sClass);
      ZFRegisterCodeClass<ZTOpsDamageEntity>(u"ZTOpsDamageEntity", ZEEntity::sClass);
    }
    ZTOpsInventoryEntity::sInventories.clear();
    ZTOpsDamageEntity::sTaken.clear();
  }
  void TearDown() override
  {
    // Tests switch the role to client or host, and the next test has to start as single player.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    ZTOpsInventoryEntity::sInventories.clear();
    ZTStrudelOpsTest::TearDown();
  }
  template <class T>
  // inMode 2: a fresh number; 1: exactly the name and number the text gives ("Buoy_3").
  T* Rooted(const char16_t* inText, int32 inMode = 2)
  {
    T* object =
        static_cast<T*>(ZFCreateObject(T::sClass, ZUID(inText, inMode), nullptr, nullptr, nullptr, 0));
    // Marked as a root so that the object stays alive without any other object referring to it,
    // and noted in mRootedOps along with the other rooted objects.
    object->SetIsRoot(true);
    mRootedOps.push_back(object);
    return object;
  }
  ZOInventoryObject* Item(const char16_t* inName)
  {
    ZOInventoryObject* item = Rooted<ZOInventoryObject>(inName);
    // The object's identifier gets a fresh number, so the plain text is stored in mName as well,
    // where an operation that looks items up by name can match it.
    item->mName = inName;
    item->mIsStackable = 1;
    return item;
  }
};

TEST_F(EntityOperationTest, LocalPlayerLookupsSkipEmptyEntries)
{
  ZOSOGetLocalPlayerEntity* entityOp = Op<ZOSOGetLocalPlayerEntity>();
  // The variable starts with an unrelated object rather than null. That way "left alone" can be
  // told from "overwritten with null".
  ZOSVObject* entity = Object(entityOp, u"Entity", mGameLogic);
  ZOSOGetLocalPlayerBrain* brainOp = Op<ZOSOGetLocalPlayerBrain>();
  ZOSVObject* brain = Object(brainOp, u"Brain", mGameLogic);

  // Only empty entries: nothing is written.
  mUniverse->mLocalPlayerAvatars.Clear();
  // One null entry makes the list non-empty, so the length check tested at the end passes and the
  // lookup itself has to cope with the missing player.
  mUniverse->mLocalPlayerAvatars.Append(nullptr);
  Fire(entityOp);
  Fire(brainOp);
  EXPECT_EQ(ObjectOf(entity), mGameLogic);
  EXPECT_EQ(ObjectOf(brain), mGameLogic);

  mUniverse->mLocalPlayerAvatars.Clear();
  ZOAvatar* player = AddLocalPlayer(1);
  player->mMainEntity = mEntities[2];
  Fire(entityOp);
  Fire(brainOp);
  EXPECT_EQ(ObjectOf(entity), mEntities[2]);
  ASSERT_NE(player->mBrain, nullptr);
  // mBrain is held through an interface, whereas the variable receives the object behind it.
  EXPECT_EQ(ObjectOf(brain), player->mBrain->GetInterfaceOwner());

  mUniverse->mLocalPlayerAvatars.Clear();
  // A list with no entries at all is a fatal error, unlike a list of empty ones. The hook is
  // removed inside the statement, which runs in a child process, so the test itself keeps its
  // hook.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Fire(entityOp);
      },
      ZTEscapeRegex("gUniverse->mLocalPlayerAvatars.GetLength() > 0"));
}

TEST_F(EntityOperationTest, EntitiesAreReadMovedAndFoundByTheirWholeIdentifier)
{
  ZEEntity* ship = mEntities[1];
  ZOSOSetEntityIsDamageable* damageable = Op<ZOSOSetEntityIsDamageable>();
  Object(damageable, u"Entity", ship);
  // The pin is judged by sign, not by being non-zero: 5 turns the flag on, and the -1 set below
  // turns it off.
  ZOSVInt* flag = Int(damageable, u"IsDamageable", 5);
  Fire(damageable);
  EXPECT_EQ(ship->mIsDamageable, 1);
  flag->mDefaultInt = -1;
  Fire(damageable);
  EXPECT_EQ(ship->mIsDamageable, 0);

  // A plain object in the pin is no entity: the location reads as zero.
  ZOSOGetEntityLocation* where = Op<ZOSOGetEntityLocation>();
  Object(where, u"Entity", mGameLogic);
  // Starts at 9 so that a zero afterwards must have been written by the operation.
  ZOSVVector3* location = Vector(where, u"EntityLocation", ZCVector3(9.0f, 9.0f, 9.0f));
  Fire(where);
  EXPECT_EQ(VectorOf(location).mX, 0.0f);

  ZOSOSetEntityLocation* move = Op<ZOSOSetEntityLocation>();
  Object(move, u"Entity", ship);
  Vector(move, u"EntityLocation", ZCVector3(10.0f, 40.0f, 0.0f));
  // Saved before the move to show that setting the location leaves the rotation alone.
  const ZCEulerRot rotation = ship->mRotation;
  Fire(move);
  EXPECT_EQ(ship->mLocation.mY, 40.0f);
  EXPECT_EQ(ship->mRotation.mYaw, rotation.mYaw);

  // "Buoy_3" names only the entity Buoy numbered 3.
  ZEEntity* buoy = Rooted<ZEEntity>(u"Buoy_3", 1);
  ZEEntity* other = Rooted<ZEEntity>(u"Buoy_33", 1);
  ZOSector* last = mUniverse->mSectors[mUniverse->mSectors.GetLastIndex()];
  // Buoy_33 goes in ahead of Buoy_3, so a search that compared just the beginning of the name
  // would return the wrong entity.
  last->mEntities.Append(other);
  last->mEntities.Append(buoy);
  struct Case
  {
    const char16_t* id;
    ZOObject* found;
  };
  // A name without its number and a name in different case both find nothing, which leaves the
  // initial mGameLogic in the variable.
  const Case cases[] = {{u"Buoy_3", buoy}, {u"Buoy_33", other}, {u"Buoy", mGameLogic}, {u"buoy_3", mGameLogic}};
  for (const Case& c : cases)
  {
    ZOSOGetEntityByID* find = Op<ZOSOGetEntityByID>();
    find->mEntityID = c.id;
    ZOSVObject* found = Object(find, u"Entity", mGameLogic);
    Fire(find);
    EXPECT_EQ(ObjectOf(found), c.found) << ZTestNarrow(c.id);
  }
  // Takes out the two buoys appended above, which are the last two entries, so the sector is left
  // as it was found.
  last->mEntities.RemoveAt(last->mEntities.GetLastIndex());
  last->mEntities.RemoveAt(last->mEntities.GetLastIndex());

  ZOSOEntityDistanceBetweenSphereBounds* distance = Op<ZOSOEntityDistanceBetweenSphereBounds>();
  Object(distance, u"EntityA", mEntities[0]);
  ZOSVFloat* result = Float(distance, u"Distance", 5.0f);
  Fire(distance);
  // With EntityB not linked yet there is no distance to measure, and the operation answers -1.
  EXPECT_EQ(FloatOf(result), -1.0f);
  Object(distance, u"EntityB", mEntities[2]);
  Fire(distance);
  EXPECT_EQ(FloatOf(result), mEntities[0]->GetDistanceBetweenSphereBounds(mEntities[2]));
}

TEST_F(EntityOperationTest, CollisionSwitchesSkipEntitiesAlreadySetAndStayLocalOnAClient)
{
  ZEEntity* ship = mEntities[0];
  ASSERT_FALSE(ship->mVisibleDonks.IsEmpty());
  ship->mMainDonk = ship->mVisibleDonks[0];
  struct Case
  {
    int32 role;
    int32 collidable, blocking;
  };
  // The rows run in order on the same ship, so each starts from the state the previous one left.
  // The client rows still expect the new values on the ship itself.
  const Case cases[] = {{ENPT_SinglePlayer, 0, 0}, {ENPT_SinglePlayer, 1, 0}, {ENPT_Client, 1, 1},
                        {ENPT_Client, 0, 1}, {ENPT_Host, 0, 0}};
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    ZOSOSetCollision* op = Op<ZOSOSetCollision>();
    op->mCollidable = c.collidable;
    op->mMovementBlocking = c.blocking;
    op->mShouldReplicateToClients = 1;
    ship->mShouldReplicate = 1;
    Object(op, u"EntitiesToSet", ship);
    // A second link on the same pin that is not an entity; the operation has to pass over it and
    // still handle the ship.
    Object(op, u"EntitiesToSet", mGameLogic);
    Fire(op);
    EXPECT_EQ(ship->mMainDonk->mIsMovementColliding, c.collidable);
    // The skip flag is the opposite of the collidable setting, so the two must change together.
    EXPECT_EQ((ship->mMainDonk->mSkipFlags & EDSF_NotMovementColliding) != 0, c.collidable == 0);
    EXPECT_EQ(ship->mMainDonk->mIsMovementBlocking, c.blocking);
    EXPECT_EQ(ship->mCanBlock, c.blocking);
  }
  // An entity without a main donk is left alone.
  ZOSOSetCollision* op = Op<ZOSOSetCollision>();
  op->mCollidable = 1;
  // With the main donk gone, mCanBlock is set to 1 beforehand to show that the operation does not
  // touch it.
  ship->mMainDonk = nullptr;
  ship->mCanBlock = 1;
  Object(op, u"EntitiesToSet", ship);
  Fire(op);
  EXPECT_EQ(ship->mCanBlock, 1);
  mEngine->mNetPlayType = ENPT_SinglePlayer;
  // The ship belongs to the fixture's world, so replication is switched off again.
  ship->mShouldReplicate = 0;
}

// A replicated entity whose class has no SetCollisionMembers to call is an error in the data.
TEST_F(EntityOperationTest, ReplicatingCollisionNeedsTheRemoteFunction)
{
  ZTOpsDamageEntity* entity = Rooted<ZTOpsDamageEntity>(u"NoCall");
  ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), entity);
  entity->AddVisibleDonk(donk);
  // The donk is needed for the operation to get as far as replicating, since an entity without a
  // main donk is left alone.
  entity->mMainDonk = donk;
  entity->mShouldReplicate = 1;
  ZOSOSetCollision* op = Op<ZOSOSetCollision>();
  op->mCollidable = 1;
  op->mShouldReplicateToClients = 1;
  Object(op, u"EntitiesToSet", entity);
  Fire(op);
  // With the hook in place the error is recorded and Fire returns, so the message can be compared
  // in full.
  EXPECT_EQ(sFatal, std::vector<std::u16string>{u"Couldn't find function 'SetCollisionMembers' in class 'ZTOpsDamageEntity'"});
  // Switched to the other value because an entity that already has the wanted setting is skipped
  // and would not reach the missing function.
  op->mCollidable = 0;
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Fire(op);
      },
      ZTEscapeRegex("Couldn't find function 'SetCollisionMembers' in class 'ZTOpsDamageEntity'"));
}

TEST_F(EntityOperationTest, DamageComesFromTheDealersAvatarAndNeverOnAClient)
{
  ZTOpsDamageEntity* target = Rooted<ZTOpsDamageEntity>(u"Target");
  ZOAvatar* player = AddLocalPlayer(0);
  ZOObject* brain = player->mBrain->GetInterfaceOwner();
  struct Case
  {
    int32 role;
    bool linkDamage;
    ZOObject* dealer;
    std::vector<std::pair<float, ZOAvatar*>> taken;
  };
  // A linked Damage pin wins over mDamageToDeal, so 2.5 arrives instead of 7. A dealer that is
  // null or has no avatar still deals damage, with a null source. On a client nothing arrives even
  // with everything linked.
  const Case cases[] = {
      {ENPT_SinglePlayer, true, brain, {{2.5f, player}}},
      {ENPT_Host, false, nullptr, {{7.0f, nullptr}}},
      {ENPT_SinglePlayer, true, mGameLogic, {{2.5f, nullptr}}},
      {ENPT_Client, true, brain, {}},
  };
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    ZTOpsDamageEntity::sTaken.clear();
    ZOSODoDamage* op = Op<ZOSODoDamage>();
    op->mDamageToDeal = 7;
    Object(op, u"Target", target);
    Object(op, u"DamageDealer", c.dealer);
    if (c.linkDamage)
      Float(op, u"Damage", 2.5f);
    Fire(op);
    EXPECT_EQ(ZTOpsDamageEntity::sTaken, c.taken) << c.role;
  }
  // Only a destructible takes damage from the destructible operation.
  mEngine->mNetPlayType = ENPT_SinglePlayer;
  ZTOpsDamageEntity::sTaken.clear();
  ZOSODamageDestructibleEntity* destructible = Op<ZOSODamageDestructibleEntity>();
  Object(destructible, u"DestructibleEntity", target);
  Float(destructible, u"Damage", 4.0f);
  Fire(destructible);
  // The target is an entity but not a destructible one, so the hit is dropped.
  EXPECT_TRUE(ZTOpsDamageEntity::sTaken.empty());
}

TEST_F(EntityOperationTest, InventoryChecksChooseByHowManyAreHeld)
{
  struct Case
  {
    int32 held;
    std::vector<int32> output;
  };
  // Three are asked for. Holding 3 or 5 fires output 0, holding 1 or 2 fires output 1 for too few,
  // and holding none fires output 2.
  const Case cases[] = {{3, {0}}, {5, {0}}, {2, {1}}, {1, {1}}, {0, {2}}};
  for (const Case& c : cases)
  {
    // A new holder for each case, so counts do not add up across rows.
    ZTOpsInventoryEntity* holder = Rooted<ZTOpsInventoryEntity>(u"Holder");
    ZOInventoryObject* ammo = Item(u"Ammo");
    // For zero the item is never added, so this case tests an inventory without the item rather
    // than an entry with a count of 0.
    if (c.held > 0)
      holder->GetInventory()->AddItem(ammo, c.held);
    ZOSOCheckInventory* check = Op<ZOSOCheckInventory>();
    check->mQuantity = 3;
    Object(check, u"Entity", holder);
    Object(check, u"Item", ammo);
    EXPECT_EQ(Fire(check), c.output) << c.held;
  }
}

TEST_F(EntityOperationTest, InventoryOperationsRememberTheirEntityAndItem)
{
  ZTOpsInventoryEntity* holder = Rooted<ZTOpsInventoryEntity>(u"Holder");
  ZOInventoryObject* ammo = Item(u"Ammo");
  ZOSOGiveInventory* give = Op<ZOSOGiveInventory>();
  give->mQuantity = 2;
  ZOSVObject* entityVar = Object(give, u"Entity", holder);
  ZOSVObject* itemVar = Object(give, u"Item", ammo);
  EXPECT_EQ(Fire(give), std::vector<int32>{0});
  // The links now read none: the stored entity and item still serve.
  entityVar->mDefaultObject = nullptr;
  itemVar->mDefaultObject = nullptr;
  EXPECT_EQ(Fire(give), std::vector<int32>{0});
  // Two firings of 2 each make 4, so the second one did reach the remembered holder and item.
  EXPECT_EQ(holder->GetInventory()->CountItems(ammo), 4);

  // An entity without inventory stops the operation before any output.
  entityVar->mDefaultObject = mEntities[0];
  // A linked entity replaces the remembered one, so the earlier holder is not used as a fallback
  // here.
  EXPECT_TRUE(Fire(give).empty());

  // Removal by name when no item was ever given to the operation.
  ZOSORemoveInventory* remove = Op<ZOSORemoveInventory>();
  remove->mQuantity = 1;
  remove->mTargetObjectName = u"Ammo";
  Object(remove, u"Entity", holder);
  // The linked object is not an inventory item, so mObjectToRemove stays null and the operation
  // falls back to mTargetObjectName.
  Object(remove, u"Item", mGameLogic);
  EXPECT_EQ(Fire(remove), std::vector<int32>{0});
  EXPECT_EQ(remove->mObjectToRemove, nullptr);
  remove->mTargetObjectName = u"Fuel";
  // The holder has nothing called Fuel, so the second output reports that nothing was removed.
  EXPECT_EQ(Fire(remove), std::vector<int32>{1});
}

TEST_F(EntityOperationTest, ScoresChangeOnlyWhereTheGameIsDecided)
{
  mGameLogic->mGameStage = 1;
  ZOTeam* red = Rooted<ZOTeam>(u"Red");
  ZOTeam* blue = Rooted<ZOTeam>(u"Blue");
  red->mFaction = 1;
  blue->mFaction = 2;
  mGameLogic->mTeams.Append(red);
  mGameLogic->mTeams.Append(blue);

  ZOSOChangeFactionScore* faction = Op<ZOSOChangeFactionScore>();
  // The first firing reads faction 2 and keeps it. Changing the variable to 1 afterwards has no
  // effect, so both firings go to blue: 1.5 + 1.5 = 3.
  ZOSVInt* factionVar = Int(faction, u"Faction", 2);
  Float(faction, u"Score", 1.5f);
  Fire(faction);
  factionVar->mDefaultInt = 1;
  Fire(faction);
  EXPECT_EQ(faction->mFaction, 2);
  EXPECT_EQ(blue->mScore, 3.0f);
  EXPECT_EQ(red->mScore, 0.0f);

  mEngine->mNetPlayType = ENPT_Client;
  Fire(faction);
  ZOSOChangeScore* score = Op<ZOSOChangeScore>();
  Object(score, u"Target", AddLocalPlayer(0));
  Int(score, u"Score", 1);
  Fire(score);
  // Still 3 after the firing on the client, which raised a message box instead of adding another
  // 1.5.
  EXPECT_EQ(blue->mScore, 3.0f);
  EXPECT_EQ(sBoxes, (std::vector<std::u16string>{u"You can't call ZOSOChangeFactionScore on the client!",
                                                 u"You can't call ZOSOChangeScore on the client!"}));
  // Empties the team list so that the game logic does not go on referring to this test's teams.
  mGameLogic->mTeams.Clear();
}

TEST_F(EntityOperationTest, FactoriesTakeTheOperationsValuesAndRefuseOtherObjects)
{
  ZEEntityFactory* factory = Rooted<ZEEntityFactory>(u"Factory");
  ZOSOEntityFactorySetOffset* offset = Op<ZOSOEntityFactorySetOffset>();
  offset->mOffsetMin = ZCVector3(1.0f, 2.0f, 3.0f);
  offset->mOffsetMax = ZCVector3(4.0f, 5.0f, 6.0f);
  Object(offset, u"Targets", factory);
  ZOSOEntityFactorySetSpawnTime* spawnTime = Op<ZOSOEntityFactorySetSpawnTime>();
  spawnTime->mSpawnTimeMin = 2.0f;
  spawnTime->mSpawnTimeMax = 3.0f;
  Object(spawnTime, u"Targets", factory);
  ZOSOEntityFactorySetTemplates* templates = Op<ZOSOEntityFactorySetTemplates>();
  ZCSpawnableEntityTemplate entry;
  entry.mTemplate = mEntities[0];
  entry.mWeight = 2.0f;
  templates->mEntityTemplates.Append(entry);
  Object(templates, u"Targets", factory);
  Fire(offset);
  Fire(spawnTime);
  Fire(templates);
  // Offset, spawn time and templates come from three separate operations, and one value of each is
  // checked as a sample.
  EXPECT_EQ(factory->mOffsetMax.mZ, 6.0f);
  EXPECT_EQ(factory->mSpawnTimeMin, 2.0f);
  ASSERT_EQ(factory->mEntityTemplates.GetLength(), 1);
  EXPECT_EQ(factory->mEntityTemplates[0].mWeight, 2.0f);

  // A plain entity among the targets: box and stop, and no factory is half changed.
  const char16_t* text =
      u"Designer: you have an object hooked up to a EntityFactory strudel operation that is not an EntityFactory!";
  ZOSOEntityFactorySetVelocity* velocity = Op<ZOSOEntityFactorySetVelocity>();
  velocity->mVelocityMax = ZCVector3(9.0f, 9.0f, 9.0f);
  // The valid factory is linked before the wrong object. Its velocity staying at 0 shows that the
  // targets are checked before any of them is changed.
  Object(velocity, u"Targets", factory);
  Object(velocity, u"Targets", mEntities[1]);
  Fire(velocity);
  EXPECT_EQ(factory->mVelocityMax.mX, 0.0f);
  // The same text goes to the message box and to the fatal error, which the hook records here
  // instead of ending the program.
  EXPECT_EQ(sBoxes, std::vector<std::u16string>{text});
  EXPECT_EQ(sFatal, std::vector<std::u16string>{text});
  // Without the hook the same firing ends the process. The text is plain ASCII, so copying it
  // character by character into a narrow string loses nothing.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Fire(velocity);
      },
      ZTEscapeRegex(std::string(text, text + std::char_traits<char16_t>::length(text))));
}
}  // namespace
