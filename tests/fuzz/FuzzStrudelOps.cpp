// The stock variable, math, entity, inventory, damage, score, game-state and input operations
// fired in any order over a small world: entities, a factory, an inventory holder, a brain and
// plain objects reach the operations' pins through variables (a script's pins can hold any
// object), with members and links from the input, then the operations fire and the rotator is
// fed input events. The input is a list of steps: one byte picks the operation, the next ones
// its codes, members and the objects in its pins. Operand codes stay in 0..2 and member names
// come from the object's class, so no input reaches a stop the script data would cause; the
// role is single player or client (a host's replication needs a session).
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/Octree.h"
#include "engine/script/StrudelEntityOperations.h"
#include "engine/script/StrudelGameOperations.h"
#include "engine/script/StrudelMathOperations.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Inventory.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/Reflection.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "windows/files/WindowsFileManager.h"

// An entity with an inventory (kept outside the object: a code class adds no data).
#define ZTFUZZHOLDER_MEMBERS(X)
// GetInventory hands out one static inventory, so an operation that asks this entity for its
// inventory finds a real one, with no field added to the reflected class.
class ZTFuzzHolder : public ZEEntity
{
public:
  ZCInventory* GetInventory() override { return &sInventory; }
  // Lives as long as the process, so FuzzStrudelOps empties mItems at the end of each input;
  // otherwise items given in one input would be found by the next.
  static inline ZCInventory sInventory;
  ZREFL_REFLECTED_CLASS(ZTFuzzHolder)
};
ZREFL_DEFINE_CLASS(ZTFuzzHolder, ZTFUZZHOLDER_MEMBERS)

namespace
{
// Creates an object of inClass and roots it, so a collection can't take it while only C++ pointers
// refer to it. The cast is unchecked: inClass must be T or derived from it. The default T::sClass
// is read at the call, so the class has to be registered by then.
template <class T>
T* Rooted(ZOClass* inClass = T::sClass)
{
  T* object = static_cast<T*>(ZFCreateObject(inClass, ZUID(u"FuzzOps", 2), nullptr, nullptr, nullptr, 0));
  object->SetIsRoot(true);
  return object;
}

struct World
{
  std::vector<ZOObject*> mObjects;  // what the pins may hold
  std::vector<ZEEntity*> mEntities;
  ZEEntityFactory* mFactory;
  ZTFuzzHolder* mHolder;
  ZOInventoryObject* mItem;
  ZOGameLogic* mLogic;
  ZOAvatar* mAvatar;
};

// Builds the world on the first call and returns the same one afterwards. Its objects stay rooted
// and are never released, so the inputs of one process share them and only the steps' own objects
// come and go.
World& WorldOnce()
{
  static World* sWorld = nullptr;
  if (sWorld)
    return *sWorld;
  ZTStartNetObjectFuzzing();
  // Answers a message box with 0 at once, so the run doesn't wait for a person.
  ZFSetMessageBoxResponder([](const ZChar*, const ZChar*, uint32) { return 0; });
  ZTFuzzUseCompiledScripts({"Engine", "Editor", "Velmora"});
  // Another target in the same process may have loaded the types already. They must exist before
  // the next call, which passes ZEEntity::sClass as the parent of ZTFuzzHolder.
  if (!ZEEntity::sClass)
    ZFLoadEngineDataTypes();
  ZFRegisterCodeClass<ZTFuzzHolder>(u"ZTFuzzHolder", ZEEntity::sClass);
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  if (!gUniverse)
    ZFCreateUniverse();
  gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->SetIsRoot(true);
  gIsEditor = 0;
  // A fixed frame time, so the operations see the same time step however fast the fuzzer runs.
  gFrameDeltaTime = 1.0f / 60.0f;

  sWorld = new World;
  World& w = *sWorld;
  w.mLogic = Rooted<ZOGameLogic>();
  gZarnith->mGameLogic = w.mLogic;
  w.mLogic->mValidGameDurations.Append(300.0f);
  w.mLogic->mAssaultStartTimes.Append(60.0f);
  // Cases 19 and 20 write options 0 and 18, so at least 19 entries must exist.
  for (int32 i = 0; i < 19; ++i)
    gUniverse->mGameOptions.Append(ZUGameOptionSetting());
  // Factions 1 and 2 get a team. Case 16 also picks faction 0, which has none here.
  for (int32 faction = 1; faction <= 2; ++faction)
  {
    ZOTeam* team = Rooted<ZOTeam>();
    team->mFaction = faction;
    w.mLogic->mTeams.Append(team);
    w.mObjects.push_back(team);
  }
  for (int32 i = 0; i < 3; ++i)
  {
    // The entities stand 10 units apart on the x axis, at 0, 10 and 20, so the location and
    // distance operations have different positions to work on.
    ZEEntity* entity = gUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(10.0f * float(i), 0.0f, 0.0f),
                                              ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZT_FUZZ_CHECK(entity != nullptr);
    entity->SetIsRoot(true);
    w.mEntities.push_back(entity);
    w.mObjects.push_back(entity);
  }
  w.mFactory = Rooted<ZEEntityFactory>();
  // The factory's only entry, with a positive weight, so a forced spawn in case 17 has a template
  // to choose.
  ZCSpawnableEntityTemplate entry;
  entry.mTemplate = Rooted<ZEEntity>();
  entry.mTemplate->SetFlags(EOF_IsTemplate);
  entry.mWeight = 1.0f;
  w.mFactory->mEntityTemplates.Append(entry);
  w.mHolder = Rooted<ZTFuzzHolder>();
  w.mItem = Rooted<ZOInventoryObject>();
  // Cases 13 to 15 ask for "Ammo", which matches this name, or "Fuel", which doesn't.
  w.mItem->mName = u"Ammo";
  w.mItem->mIsStackable = 1;
  w.mAvatar = Rooted<ZOAvatar>();
  ZOLocalBrain* brain = Rooted<ZOLocalBrain>();
  // Avatar and brain point at each other, so an operation can start from either one. The main
  // entity is the second spawned one, which pins can also hold directly.
  brain->mAvatar = w.mAvatar;
  w.mAvatar->mBrain = brain;
  w.mAvatar->mMainEntity = w.mEntities[1];
  // One slot holds the player (the others stay empty): a second brain would be a caller's error.
  if (gUniverse->mLocalPlayerAvatars.IsEmpty())
    gUniverse->mLocalPlayerAvatars.Append(w.mAvatar);
  // Empties whatever slots exist, including the one just appended, before the avatar goes into
  // slot 0. The append above guarantees that slot 0 is there.
  for (ZOAvatar*& slot : gUniverse->mLocalPlayerAvatars)
    slot = nullptr;
  gUniverse->mLocalPlayerAvatars[0] = w.mAvatar;
  // The order of mObjects decides what an input byte picks: 0 and 1 are the teams, 2 to 4 the
  // entities, 5 the factory, 6 the holder, 7 the item, 8 the avatar, 9 the brain and 10 the game
  // logic. Adding or moving an entry changes what the checked-in corpus inputs do.
  for (ZOObject* object : {static_cast<ZOObject*>(w.mFactory), static_cast<ZOObject*>(w.mHolder),
                           static_cast<ZOObject*>(w.mItem), static_cast<ZOObject*>(w.mAvatar),
                           static_cast<ZOObject*>(brain), static_cast<ZOObject*>(w.mLogic)})
    w.mObjects.push_back(object);
  return w;
}

// A member of the object's class (and its parents) that the reader can convert: numbers for
// the int, float and text readers, vectors for the vector reader; none when the class has none.
ZUString MemberFor(ZOObject* inObject, bool inVector, uint8_t inPick)
{
  // Collected from the object's own class up through its parents, so the same class and the same
  // byte give the same member.
  std::vector<ZCMemberVar*> members;
  for (ZORecord* record = inObject->mClass; record; record = record->mParent)
    for (ZCMemberVar& member : record->mMemberVars)
    {
      // A member without a data type can't be classified, and the next line would dereference
      // null.
      if (!member.mDataType)
        continue;
      const int32 type = member.mDataType->mPrimitiveDataType;
      const bool number = type == ZODataType::EPDT_Int || type == ZODataType::EPDT_Float ||
                          type == ZODataType::EPDT_Bool || type == ZODataType::EPDT_UInt;
      const bool vector = type == ZODataType::EPDT_Record && member.mDataType == ZCVector3::sRecord;
      if (inVector ? vector : number)
        members.push_back(&member);
    }
  // Also keeps the modulo below from dividing by zero. Case 5 takes the empty name as a sign to
  // leave the object pin empty.
  if (members.empty())
    return ZUString();
  // With three candidates, a pick of 7 gives 7 % 3 = 1, the second one.
  return members[inPick % members.size()]->mID.ToString();
}

// Links a new variable holding inObject (or a number) to pin inName of the node.
void LinkObject(ZOEditNetworkNode* inNode, const ZChar* inName, ZOObject* inObject, std::vector<ZOObject*>& ioMade)
{
  ZOSVObject* variable = Rooted<ZOSVObject>();
  variable->mVarID = ZUID(u"FuzzVar", 2);
  // Null is allowed: callers pass it for output pins, which start empty and give the operation
  // somewhere to write.
  variable->mDefaultObject = inObject;
  // Variables are rooted when made, so each must be listed here for the end of the run to unroot
  // it.
  ioMade.push_back(variable);
  ZCEditNetworkVariableIO pin;
  pin.mID = ZUID(inName, 1);
  pin.mConnections.Append(ZCEditNetworkNodeIOConnection{variable, 0});
  // Always adds a pin and never looks for an existing one, so two calls with the same name give
  // the node two pins of that name. Cases 6 and 11 build their lists this way.
  inNode->mVariables.Append(pin);
}

// Like LinkObject, but for a variable of type T whose default inSet derives from one input byte.
// The variable is rooted and goes into ioMade in the same way.
template <class T>
void LinkValue(ZOEditNetworkNode* inNode, const ZChar* inName, std::vector<ZOObject*>& ioMade,
               void (*inSet)(T*, uint8_t), uint8_t inValue)
{
  T* variable = Rooted<T>();
  variable->mVarID = ZUID(u"FuzzVar", 2);
  inSet(variable, inValue);
  ioMade.push_back(variable);
  ZCEditNetworkVariableIO pin;
  pin.mID = ZUID(inName, 1);
  pin.mConnections.Append(ZCEditNetworkNodeIOConnection{variable, 0});
  inNode->mVariables.Append(pin);
}

// Bytes 0 to 127 give -64 to 63, so 64 is zero. Byte 0x80 gives 0x7FFFFF00 and 0xFF gives
// 0x7FFFFF7F, still inside the int range.
void SetInt(ZOSVInt* inVar, uint8_t inValue)
{
  // High values sit at the top of the int range, so sums and products wrap.
  inVar->mDefaultInt = (inValue & 0x80) ? int32(0x7FFFFF00) + (inValue & 0x7F) : int32(inValue) - 64;
}
// Gives -64.0 to 63.5 in steps of 0.5; byte 128 is exactly zero, so a zero operand can be reached.
void SetFloat(ZOSVFloat* inVar, uint8_t inValue)
{
  inVar->mDefaultFloat = float(int32(inValue) - 128) * 0.5f;
}
// The low four bits are x and the high four y: 0x2A gives (10, 2, 1). The fixed z keeps the vector
// from being zero.
void SetVector(ZOSVVector3* inVar, uint8_t inValue)
{
  inVar->mDefaultVector = ZCVector3(float(inValue & 15), float(inValue >> 4), 1.0f);
}

// Each step builds one operation, links its pins, fires it, then sends an input event and a tick
// through the environment. Step objects stay rooted until the end, because the shared environment
// may still refer to operations from earlier steps.
int FuzzStrudelOps(const uint8_t* inData, size_t inSize)
{
  World& w = WorldOnce();
  ZTFuzzInput input(inData, inSize);
  std::vector<ZOObject*> made;
  ZCStrudelEnvironment environment;
  // 0xFF means an empty pin; other bytes wrap around the list. With its 11 objects, 13 gives 13 %
  // 11 = 2, the first entity.
  const auto object = [&](uint8_t inPick) -> ZOObject* {
    return inPick == 0xFF ? nullptr : w.mObjects[inPick % w.mObjects.size()];
  };
  // A step takes five bytes, so at most 120 are used. The last step may be cut short; its missing
  // bytes read as zero.
  for (int32 step = 0; step < 24 && !input.AtEnd(); ++step)
  {
    const uint8_t kind = input.Byte();
    const uint8_t a = input.Byte(), b = input.Byte(), c = input.Byte(), d = input.Byte();
    gZarnith->mNetPlayType = (kind & 0x80) ? ENPT_Client : ENPT_SinglePlayer;
    w.mLogic->mGameStage = d & 1;
    ZOStrudelOperation* op = nullptr;
    // The operation comes from the whole byte, while bit 7 also sets the role and bit 5 the fired
    // input. So 8, 32 and 128 all reach case 8: the first as single player on input 0, the second
    // on input 1, the third as client on input 0.
    switch (kind % 24)
    {
      case 0:
      case 1:
      case 2:
      {
        ZOClass* classes[] = {ZOSOIntMath::sClass, ZOSOFloatMath::sClass, ZOSOVectorMath::sClass};
        // 24 is a multiple of 3, so kind % 3 agrees with the case label: 25 reaches case 1 and
        // picks the float class.
        op = Rooted<ZOStrudelOperation>(classes[kind % 3]);
        // The three classes are handled through their common base, so the codes are set by
        // reflection. The lookups aren't tested for null: a class added here must have all three
        // members, each an int32.
        ZCMemberVar* codes[3] = {op->mClass->GetMemberVar(ZUID(u"mOperand1", 1)),
                                 op->mClass->GetMemberVar(ZUID(u"mOperator", 1)),
                                 op->mClass->GetMemberVar(ZUID(u"mOperand2", 1))};
        const int32 values[3] = {a % 3, b % 3, c % 3};
        for (int32 i = 0; i < 3; ++i)
          *static_cast<int32*>(codes[i]->GetAddress(op, -1)) = values[i];
        if (kind % 3 == 0)
        {
          LinkValue<ZOSVInt>(op, u"InputVar1", made, SetInt, a);
          LinkValue<ZOSVInt>(op, u"InputVar2", made, SetInt, b);
          LinkValue<ZOSVInt>(op, u"Result", made, SetInt, c);
        }
        else if (kind % 3 == 1)
        {
          LinkValue<ZOSVFloat>(op, u"InputVar1", made, SetFloat, a);
          LinkValue<ZOSVFloat>(op, u"Result", made, SetFloat, c);
        }
        else
        {
          LinkValue<ZOSVVector3>(op, u"InputVar2", made, SetVector, b);
          LinkValue<ZOSVVector3>(op, u"Result", made, SetVector, c);
        }
        break;
      }
      case 3:
      {
        op = Rooted<ZOStrudelOperation>(ZOSORandomInt::sClass);
        // Min and Max come from separate bytes, so Min can be above Max: a = 100 and b = 0 give 36
        // and -64.
        LinkValue<ZOSVInt>(op, u"Min", made, SetInt, a);
        LinkValue<ZOSVInt>(op, u"Max", made, SetInt, b);
        LinkValue<ZOSVInt>(op, u"Result", made, SetInt, c);
        break;
      }
      case 4:
      {
        op = Rooted<ZOStrudelOperation>(ZOSORandomFloat::sClass);
        LinkValue<ZOSVFloat>(op, u"Min", made, SetFloat, a);
        LinkValue<ZOSVFloat>(op, u"Result", made, SetFloat, c);
        break;
      }
      case 5:
      {
        ZOClass* readers[] = {ZOSOGetObjectMemberInt::sClass, ZOSOGetObjectMemberFloat::sClass,
                              ZOSOGetObjectMemberVector3::sClass, ZOSOGetObjectMemberString::sClass};
        ZOSOGetObjectMember* reader = Rooted<ZOSOGetObjectMember>(readers[b % 4]);
        op = reader;
        ZOObject* target = object(a);
        if (target)
        {
          // Only the vector reader, b % 4 == 2, asks for vector members; the other three share the
          // number members.
          reader->mVariableName = MemberFor(target, b % 4 == 2, c);
          if (reader->mVariableName.GetStringLength() == 0)
            target = nullptr;
        }
        LinkObject(op, u"InObject", target, made);
        LinkObject(op, u"OutInt", nullptr, made);
        break;
      }
      case 6:
        op = Rooted<ZOStrudelOperation>(ZOSOGetObjectUsingIndex::sClass);
        LinkObject(op, u"InListToIndex", object(a), made);
        LinkObject(op, u"InListToIndex", object(b), made);
        // The list has two pins, so only c = 64 and c = 65 give the indexes 0 and 1; other bytes
        // fall outside, below zero or far above.
        LinkValue<ZOSVInt>(op, u"InIndexToUse", made, SetInt, c);
        LinkObject(op, u"OutObjectFromList", nullptr, made);
        break;
      case 7:
        op = Rooted<ZOStrudelOperation>((a & 1) ? ZOSOObjectVarNullify::sClass : ZOSOSetObject::sClass);
        LinkObject(op, u"Object", object(b), made);
        LinkObject(op, u"Src", object(c), made);
        LinkObject(op, u"Dest", object(d), made);
        break;
      case 8:
      {
        ZOClass* classes[] = {ZOSOGetLocalPlayerEntity::sClass, ZOSOGetLocalPlayerBrain::sClass};
        op = Rooted<ZOStrudelOperation>(classes[a & 1]);
        // Stays as set for later steps, until case 8 runs again.
        gUniverse->mLocalPlayerAvatars[0] = (b & 1) ? w.mAvatar : nullptr;
        LinkObject(op, u"Entity", nullptr, made);
        LinkObject(op, u"Brain", nullptr, made);
        break;
      }
      case 9:
      {
        ZOClass* classes[] = {ZOSOSetEntityIsDamageable::sClass, ZOSOGetEntityLocation::sClass,
                              ZOSOSetEntityLocation::sClass, ZOSOEntityDistanceBetweenSphereBounds::sClass};
        op = Rooted<ZOStrudelOperation>(classes[a % 4]);
        // The pins of all four operations are linked, whichever class was chosen, so this one
        // block serves them all.
        LinkObject(op, u"Entity", object(b), made);
        LinkObject(op, u"EntityA", object(b), made);
        LinkObject(op, u"EntityB", object(c), made);
        LinkValue<ZOSVVector3>(op, u"EntityLocation", made, SetVector, d);
        LinkValue<ZOSVInt>(op, u"IsDamageable", made, SetInt, d);
        break;
      }
      case 10:
      {
        ZOSOGetEntityByID* find = Rooted<ZOSOGetEntityByID>();
        op = find;
        ZOObject* target = object(a);
        find->mEntityID = target ? target->mID.ToString() : ZUString(u"Nothing");
        LinkObject(op, u"Entity", nullptr, made);
        break;
      }
      case 11:
      {
        ZOSOSetCollision* set = Rooted<ZOSOSetCollision>();
        op = set;
        set->mCollidable = a & 1;
        set->mMovementBlocking = (a >> 1) & 1;
        set->mShouldReplicateToClients = (a >> 2) & 1;
        LinkObject(op, u"EntitiesToSet", object(b), made);
        LinkObject(op, u"EntitiesToSet", object(c), made);
        break;
      }
      case 12:
      {
        ZOSODoDamage* damage = Rooted<ZOSODoDamage>();
        op = (a & 1) ? static_cast<ZOStrudelOperation*>(damage)
                     : Rooted<ZOStrudelOperation>(ZOSODamageDestructibleEntity::sClass);
        damage->mDamageToDeal = d % 8;
        LinkObject(op, u"Target", object(b), made);
        LinkObject(op, u"DestructibleEntity", object(b), made);
        LinkObject(op, u"DamageDealer", object(c), made);
        // The mask keeps bit 7 and the low four bits, so the damage is 0 to 7.5 or -64 to -56.5:
        // 0x85 gives 2.5. Without bit 1 of a, the pin is missing altogether.
        if (a & 2)
          LinkValue<ZOSVFloat>(op, u"Damage", made, SetFloat, d & 0x8F);
        break;
      }
      case 13:
      case 14:
      case 15:
      {
        ZOClass* classes[] = {ZOSOGiveInventory::sClass, ZOSORemoveInventory::sClass, ZOSOCheckInventory::sClass};
        // Here kind % 3 doesn't follow the order of the labels: case 13 removes, 14 checks and 15
        // gives.
        op = Rooted<ZOStrudelOperation>(classes[kind % 3]);
        *static_cast<int32*>(op->mClass->GetMemberVar(ZUID(u"mQuantity", 1))->GetAddress(op, -1)) = int32(d % 5) - 1;
        // Tested for null because the name is set only on a class that has this member.
        if (ZCMemberVar* name = op->mClass->GetMemberVar(ZUID(u"mTargetObjectName", 1)))
          *static_cast<ZUString*>(name->GetAddress(op, -1)) = (d & 8) ? u"Ammo" : u"Fuel";
        LinkObject(op, u"Entity", (a & 1) ? static_cast<ZOObject*>(w.mHolder) : object(a), made);
        LinkObject(op, u"Item", (b & 1) ? static_cast<ZOObject*>(w.mItem) : object(b), made);
        break;
      }
      case 16:
      {
        ZOSOChangeFactionScore* score = Rooted<ZOSOChangeFactionScore>();
        op = (a & 1) ? static_cast<ZOStrudelOperation*>(score) : Rooted<ZOStrudelOperation>(ZOSOChangeScore::sClass);
        score->mFaction = b % 3;
        LinkValue<ZOSVInt>(op, u"Faction", made, SetInt, c);
        LinkValue<ZOSVFloat>(op, u"Score", made, SetFloat, d);
        LinkObject(op, u"Target", object(c), made);
        break;
      }
      case 17:
      {
        ZOClass* classes[] = {ZOSOEntityFactorySetOffset::sClass,         ZOSOEntityFactorySetVelocity::sClass,
                              ZOSOEntityFactorySetRotation::sClass,       ZOSOEntityFactorySetRotationVelocity::sClass,
                              ZOSOEntityFactorySetSpawnTime::sClass,      ZOSOEntityFactorySetTimeToLive::sClass,
                              ZOSOEntityFactoryDestroyActiveEntities::sClass, ZOSOEntityFactoryForceSpawn::sClass};
        op = Rooted<ZOStrudelOperation>(classes[a % 8]);
        if (ZCMemberVar* quantity = op->mClass->GetMemberVar(ZUID(u"mQuantity", 1)))
          *static_cast<int32*>(quantity->GetAddress(op, -1)) = b % 3;
        // Only factories: anything else stops the program, as the data asks.
        LinkObject(op, u"Targets", w.mFactory, made);
        break;
      }
      case 18:
      {
        ZOClass* classes[] = {ZOSOTogglePause::sClass, ZOSOToggleScoreBoard::sClass, ZOSOShouldRenderCameras::sClass,
                              ZOSOCacheSFXAndMusicVolumes::sClass, ZOSOResetoreSFxAndMusicVolumes::sClass,
                              ZOSOSetMaterialParam::sClass, ZOSOChangePlayerBrain::sClass, ZOSOSetMessage::sClass,
                              ZOSOToggleEffect::sClass, ZOSOChangeID::sClass, ZOSOPlaySound::sClass,
                              ZOSOPlayBackgroundMusic::sClass};
        op = Rooted<ZOStrudelOperation>(classes[a % 12]);
        LinkObject(op, u"Target", object(b), made);
        break;
      }
      case 19:
      case 20:
      {
        ZOClass* classes[] = {ZOSOGetGameDurationFromOptions::sClass, ZOSOSetGameDuration::sClass,
                              ZOSOIncreaseGameDuration::sClass, ZOSOGetGameDurationIncreaseIntervalTime::sClass,
                              ZOSOGetSuddenDeathIncreaseIntervalTime::sClass};
        op = Rooted<ZOStrudelOperation>(classes[a % 5]);
        // Gives -1, 0, 1 or 2, so the option is also tried with a negative index.
        gUniverse->mGameOptions[0].mIndex = int32(b % 4) - 1;
        gUniverse->mGameOptions[18].mIndex = int32(c % 4) - 1;
        // Tries the operation without game logic. The end of the step puts it back, so later steps
        // aren't affected.
        gZarnith->mGameLogic = (d & 2) ? nullptr : w.mLogic;
        LinkValue<ZOSVFloat>(op, u"GameDuration", made, SetFloat, d);
        LinkValue<ZOSVFloat>(op, u"TimeToIncrease", made, SetFloat, c);
        break;
      }
      default:
      {
        ZOSOMouseTrackingRotator* rotator = Rooted<ZOSOMouseTrackingRotator>();
        op = rotator;
        rotator->mCanHandleInput = 1;
        rotator->mMouseX = a % 4;
        rotator->mMouseY = b % 4;
        rotator->mMouseSpeedScalerX = float(int32(c) - 128);
        rotator->mMouseSpeedScalerY = 0.5f;
        LinkObject(op, u"EntityToRotate", object(d), made);
        break;
      }
    }
    // Every case sets op, so it isn't null here; a new case must do the same.
    op->FireInput(&environment, (kind >> 5) & 1);
    environment.DispatchInputEventEnd(0, (a & 1) ? 2000 : a, 0, 0.0f);
    // Gives operations that go on after firing a frame to run in, once per step.
    environment.TickSustainedOperations();
    made.push_back(op);
    gZarnith->mGameLogic = w.mLogic;
  }
  // Must come before the roots are dropped: the environment may still refer to this input's
  // operations and variables, which the collection below can free.
  environment.Reset();
  gZarnith->mNetPlayType = ENPT_SinglePlayer;
  ZTFuzzHolder::sInventory.mItems.Clear();
  // Only the objects made for this input lose their root; the world keeps its own for the next
  // one.
  for (ZOObject* piece : made)
    piece->SetIsRoot(false);
  ZFCollectGarbage();
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(strudel_ops, FuzzStrudelOps)
