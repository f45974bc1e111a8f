// A kind-11 call message from a peer into a host's skirmish avatar logic, handed to the logic's
// channel listener as its channel hands it over. The game's types are bound from the build's
// compiled-script containers. The logic's avatar is bound to one connection of a net manager
// that counts refusals; a second connection is another peer. The avatar flies a ship (channel 5
// of both connections); a ship of the other faction listens on channel 6, and a friend's ship
// (its avatar of the pilot's faction) on channel 7. Each call starts with both friendly ships
// out of formations and the game logic's formations free.
// Input: u8 flags (bit 0: the peer writes the other byte order; bit 1: the call comes from the
// other peer, not the avatar's owner; bit 2: the host lets pilots send debug actions; bit 3: the
// call goes to the avatar's ship on a client instead, from the host; bit 4: the call goes to the
// pilot's own human brain on its machine, from the host or, with bit 1, from the other peer),
// u8 the function index (past the table's 29, or the brain's 19, too), then the argument bytes
// (the parameter block as the proxy writes it).
// A ship's call leaves it outside any wormhole or in a wormhole, never in another entity.
// Checked: the read stays inside the message; a refused call is counted once and changes none of
// the state a call can touch; a call from the other peer, one outside the table and a debug
// action without the host's switch are always refused; a call's own effects stay on the
// avatar's ship and logic, and rates stay finite and not negative; a formation a call makes
// holds only the two friendly ships, the pilot's with the friend's; a pilot's texts, faction
// message queue and pop-up queue stay within their bounds, and its statistics are only ever
// indexed inside their tables (the sanitizers watch).
#include "tests/fuzz/FuzzTarget.h"

#include "foundation/core/FoundationInit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/physics/Octree.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipParamBlocks.h"
#include "velmora/ships/PilotMessages.h"
#include "velmora/ships/SkirmishShip.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// The engine logic's six functions, then the interface's 23.
const uint32 kFunctionCount = 29;
// The engine brain's four functions, then the human brain interface's 15.
const uint32 kBrainFunctionCount = 19;

struct CallsSetup
{
  ZUNetManager* mManager;
  ZUNetConnection* mOwner;
  ZUNetConnection* mOtherPeer;
  SkirmishAvatar* mAvatar;
  SkirmishAvatarLogic* mLogic;
  SkirmishShip* mShip;
  SkirmishShip* mEnemy;
  SkirmishShip* mFriend;
  SkirmishLocalHumanBrain* mBrain;
};

CallsSetup* sCallsSetup = nullptr;

SkirmishShip* SpawnShip(const ZCVector3& inLocation)
{
  SkirmishShip* ship = static_cast<SkirmishShip*>(
      gUniverse->SpawnEntity(SkirmishShip::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZT_FUZZ_CHECK(ship != nullptr);
  ship->mMaxHealth = 100.0f;
  ship->mHealth = 100.0f;
  ship->mMaxEnergy = 100.0f;
  ship->mEnergy = 100.0f;
  return ship;
}

CallsSetup& GetCallsSetup()
{
  if (sCallsSetup)
    return *sCallsSetup;
  ZTStartGameObjectFuzzing();
  ZT_FUZZ_CHECK(SkirmishAvatarLogic::sClass &&
                SkirmishAvatarLogic::sClass->mMemberFunctions.GetLength() == int32(kFunctionCount));
  gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  gZarnith->SetIsRoot(true);
  gZarnith->mGameLogic = ZFCreateObject(SkirmishGameLogic::sClass, ZUID(), nullptr, nullptr, nullptr, 0);
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;

  sCallsSetup = new CallsSetup;
  CallsSetup& s = *sCallsSetup;
  s.mManager = new ZUNetManager;
  s.mOwner = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4320));
  s.mOtherPeer = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.2", 4320));
  s.mAvatar = static_cast<SkirmishAvatar*>(
      ZFCreateObject(SkirmishAvatar::sClass, ZUID(u"CallsFuzzPilot", 1), nullptr, nullptr, nullptr, 0));
  s.mAvatar->SetIsRoot(true);
  s.mAvatar->mIsHumanControlled = 1;
  s.mAvatar->mFaction = 1;
  s.mAvatar->mConnection = s.mOwner;
  s.mLogic = static_cast<SkirmishAvatarLogic*>(
      ZFCreateObject(SkirmishAvatarLogic::sClass, ZUID(u"CallsFuzzLogic", 1), nullptr, nullptr, nullptr, 0));
  s.mLogic->SetIsRoot(true);
  s.mLogic->mAvatar = s.mAvatar;
  s.mLogic->mNetChannelIndex = 4;
  s.mAvatar->mAvatarLogic = s.mLogic;
  s.mAvatar->mSkirmishAvatarLogic = s.mLogic;
  gUniverse->mAvatars.Append(s.mAvatar);
  s.mShip = SpawnShip(ZCVector3(0.0f, 0.0f, 0.0f));
  s.mShip->mAvatar = s.mAvatar;
  s.mShip->mFaction = 1;
  s.mAvatar->mMainEntity = s.mShip;
  s.mEnemy = SpawnShip(ZCVector3(40.0f, 0.0f, 0.0f));
  s.mEnemy->mFaction = 2;
  s.mFriend = SpawnShip(ZCVector3(-40.0f, 0.0f, 0.0f));
  s.mFriend->mFaction = 1;
  ZOAvatar* friendAvatar =
      static_cast<ZOAvatar*>(ZFCreateObject(ZOAvatar::sClass, ZUID(u"CallsFuzzFriend", 1), nullptr, nullptr, nullptr, 0));
  friendAvatar->SetIsRoot(true);
  friendAvatar->mFaction = 1;
  friendAvatar->mMainEntity = s.mFriend;
  s.mFriend->mAvatar = friendAvatar;
  gUniverse->mAvatars.Append(friendAvatar);
  // The pilot's brain on its own machine, in a running game; without a HUD its clips are skipped.
  ZT_FUZZ_CHECK(SkirmishLocalHumanBrain::sClass &&
                SkirmishLocalHumanBrain::sClass->mMemberFunctions.GetLength() == int32(kBrainFunctionCount));
  s.mBrain = static_cast<SkirmishLocalHumanBrain*>(
      ZFCreateObject(SkirmishLocalHumanBrain::sClass, ZUID(u"CallsFuzzBrain", 1), nullptr, nullptr, nullptr, 0));
  s.mBrain->SetIsRoot(true);
  s.mBrain->mAvatar = s.mAvatar;
  s.mBrain->mControllerId = 0;
  static_cast<ZOGameLogic*>(gZarnith->mGameLogic)->mGameStage = 1;
  s.mShip->mShouldCreateNetChannel = 1;
  s.mEnemy->mShouldCreateNetChannel = 1;
  s.mFriend->mShouldCreateNetChannel = 1;
  s.mShip->mNetChannelIndex = 5;
  s.mEnemy->mNetChannelIndex = 6;
  s.mFriend->mNetChannelIndex = 7;
  for (ZUNetConnection* connection : {s.mOwner, s.mOtherPeer})
  {
    connection->CreateChannel(4)->SetListener(s.mLogic);
    connection->CreateChannel(5)->SetListener(s.mShip);
    connection->CreateChannel(6)->SetListener(s.mEnemy);
    connection->CreateChannel(7)->SetListener(s.mFriend);
  }
  return s;
}

// Everything a call can change, compared whole.
struct Touchable
{
  float mTimeToLive;
  float mHealthRegen;
  float mEnergyRegeneration;
  int32 mFakeSmoke;
  int32 mFakeThrust;
  int32 mRudder;
  int32 mGunStrength;
  int32 mEjected;
  ZEEntity* mMainEntity;
  ZEEntity* mShipToSpawn;
  ZEEntity* mChosenSpawnSpot;
  int32 mLocationsToHit;
  int32 mLocationToHitOffset;
  int32 mTorpedos;
  int32 mPowerupCount;
  ZOObject* mFormation;
  ZOObject* mFriendFormation;

  bool operator==(const Touchable& inOther) const
  {
    if (mFormation != inOther.mFormation || mFriendFormation != inOther.mFriendFormation)
      return false;
    return mTimeToLive == inOther.mTimeToLive && mHealthRegen == inOther.mHealthRegen &&
           mEnergyRegeneration == inOther.mEnergyRegeneration && mFakeSmoke == inOther.mFakeSmoke &&
           mFakeThrust == inOther.mFakeThrust && mRudder == inOther.mRudder &&
           mGunStrength == inOther.mGunStrength && mEjected == inOther.mEjected &&
           mMainEntity == inOther.mMainEntity && mShipToSpawn == inOther.mShipToSpawn &&
           mChosenSpawnSpot == inOther.mChosenSpawnSpot && mLocationsToHit == inOther.mLocationsToHit &&
           mLocationToHitOffset == inOther.mLocationToHitOffset && mTorpedos == inOther.mTorpedos &&
           mPowerupCount == inOther.mPowerupCount;
  }
};

Touchable Snapshot(const CallsSetup& s)
{
  Touchable t;
  t.mTimeToLive = s.mShip->mTimeToLive;
  t.mHealthRegen = s.mShip->mHealthRegen;
  t.mEnergyRegeneration = s.mShip->mEnergyRegeneration;
  t.mFakeSmoke = s.mShip->mFakeSmoke;
  t.mFakeThrust = s.mShip->mFakeThrust;
  t.mRudder = s.mShip->mUseRudderControlForTurning;
  t.mGunStrength = s.mShip->mGunStrength;
  t.mEjected = s.mShip->mHasEjectedEscapePod;
  t.mMainEntity = s.mAvatar->mMainEntity;
  t.mShipToSpawn = s.mLogic->mShipToSpawn;
  t.mChosenSpawnSpot = s.mLogic->mChosenSpawnSpot;
  t.mLocationsToHit = s.mLogic->mLocationsToHit.GetLength();
  t.mLocationToHitOffset = s.mLogic->mLocationToHitOffset;
  t.mTorpedos = s.mLogic->mNumberOfTorpedosLeftToSpawn;
  t.mPowerupCount = s.mAvatar->mPowerupCount;
  t.mFormation = s.mShip->mOurCurrentFormation;
  t.mFriendFormation = s.mFriend->mOurCurrentFormation;
  return t;
}

void Reset(CallsSetup& s)
{
  s.mShip->mTimeToLive = 0.0f;
  s.mShip->mHealthRegen = 1.0f;
  s.mShip->mEnergyRegeneration = 1.0f;
  s.mShip->mFakeSmoke = 0;
  s.mShip->mFakeThrust = 0;
  s.mShip->mUseRudderControlForTurning = 0;
  s.mShip->mGunStrength = 0;
  s.mShip->mHasEjectedEscapePod = 0;
  s.mAvatar->mMainEntity = s.mShip;
  s.mAvatar->mPowerupCount = 0;
  s.mLogic->mShipToSpawn = nullptr;
  s.mLogic->mChosenSpawnSpot = nullptr;
  s.mLogic->mLocationsToHit.Reset();
  s.mLogic->mLocationToHitOffset = 0;
  s.mLogic->mNumberOfTorpedosLeftToSpawn = 0;
  for (SkirmishShip* ship : {s.mShip, s.mFriend})
  {
    ship->mOurCurrentFormation = nullptr;
    ship->mIsFormationLeader = 0;
    ship->mLocationInWing = -1;
  }
  // Free again, so that joins reuse them instead of adding one per call.
  for (SkirmishFormation* formation : static_cast<SkirmishGameLogic*>(gZarnith->mGameLogic)->mFormations)
  {
    formation->mIsInUse = 0;
    formation->RebuildMembers();
  }
}

bool IsDebugAction(uint32 inIndex)
{
  for (const ZChar* name : {u"TestSpewPowerup", u"LevelUpShip", u"IncGunStrength", u"DecGunStrength",
                            u"SetFakeThrust", u"FlashShields", u"SetFakeSmoke", u"KillMe"})
  {
    int32 index = -1;
    if (SkirmishAvatarLogic::sClass->mReceiveFunctionMap.Get(ZUID(name, 1), index) && uint32(index) == inIndex)
      return true;
  }
  return false;
}

// The message a peer sends: kind 11, the function index, then the argument bytes as given.
Bytes MakeMessage(const uint8_t* inData, size_t inSize)
{
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  ZUPacketOutputStream out(8);
  out.SetSameByteOrder(sameOrder);
  uint8 kind = PKT_TYPE_OBJECT_CALL;
  uint32 index = inData[1];
  out.SerializeByte(kind).Serialize32Bits(index);
  Bytes message(out.GetData(), out.GetData() + out.GetSize());
  message.insert(message.end(), inData + 2, inData + inSize);
  return message;
}

// The ship's calls as a client receives them from the host.
int FuzzShipCalls(CallsSetup& s, const uint8_t* inData, size_t inSize)
{
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const Bytes message = MakeMessage(inData, inSize);
  SkirmishShip* ship = s.mShip;
  ship->SetSkirmhole(nullptr);
  ship->mEnteringSkirmholeMode = 0;
  ship->mExitingSkirmholeMode = 0;
  const uint32 bad = s.mManager->mBadPacketCount;
  gZarnith->SetNetPlayType(ENPT_Client);
  ZUBasePacketInputStream stream(message.data(), uint32(message.size()), s.mOwner, sameOrder);
  const bool consumed = ship->ReceivePacket(stream);
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  ZT_FUZZ_CHECK(consumed);
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= stream.GetSize());
  ZT_FUZZ_CHECK(s.mManager->mBadPacketCount - bad <= 1);
  ZT_FUZZ_CHECK(!ship->mSkirmhole || ship->mSkirmhole->IsOfClass(Skirmhole::sClass));
  ZT_FUZZ_CHECK(!s.mEnemy->IsAnyFlags(EOF_IsDestroyed));
  ship->SetSkirmhole(nullptr);
  ship->mEnteringSkirmholeMode = 0;
  ship->mExitingSkirmholeMode = 0;
  return 0;
}

// What a pilot call can change, compared whole.
struct PilotTouchable
{
  int32 mQueued;
  int32 mPending;
  std::u16string mPlayerMessage;
  std::u16string mBrainMessage;
  int32 mKills;
  int32 mDeaths;
  int32 mCanShoot;
  ZOObject* mHeld;

  bool operator==(const PilotTouchable& inOther) const
  {
    return mQueued == inOther.mQueued && mPending == inOther.mPending && mPlayerMessage == inOther.mPlayerMessage &&
           mBrainMessage == inOther.mBrainMessage && mKills == inOther.mKills && mDeaths == inOther.mDeaths &&
           mCanShoot == inOther.mCanShoot && mHeld == inOther.mHeld;
  }
};

PilotTouchable PilotSnapshot(const SkirmishLocalHumanBrain* inBrain)
{
  return {inBrain->mQueuedFactionMessages.GetLength(),
          inBrain->mPendingBrainMessages.GetLength(),
          inBrain->mPlayerMessage.GetCString(),
          inBrain->mBrainMessage.GetCString(),
          inBrain->mTotalKillsInGame,
          inBrain->mTotalDeathsInGame,
          inBrain->mCanShoot,
          inBrain->mCurrentGBPickup};
}

// The pilot's calls as its own machine receives them, then one faction-message update.
int FuzzBrainCalls(CallsSetup& s, const uint8_t* inData, size_t inSize)
{
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const bool fromOtherPeer = (inData[0] & 2) != 0;
  const uint32 index = inData[1];
  const Bytes message = MakeMessage(inData, inSize);
  SkirmishLocalHumanBrain* brain = s.mBrain;
  brain->mQueuedFactionMessages.Clear();
  brain->mPendingBrainMessages.Clear();
  brain->mBrainMessage = ZUString();
  brain->mPlayerMessage = ZUString();
  brain->mFactionMessage = ZUString();
  brain->mCurrentGBPickup = nullptr;
  const PilotTouchable before = PilotSnapshot(brain);
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUNetConnection* connection = fromOtherPeer ? s.mOtherPeer : s.mOwner;
  gZarnith->SetNetPlayType(ENPT_Client);
  const bool fromHost = ZFIsFromHostSide(connection);
  ZUBasePacketInputStream stream(message.data(), uint32(message.size()), connection, sameOrder);
  const bool consumed = brain->ReceivePacket(stream);
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  ZT_FUZZ_CHECK(consumed);
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= stream.GetSize());
  const uint32 refusals = s.mManager->mBadPacketCount - bad;
  ZT_FUZZ_CHECK(refusals <= 1);
  if (!fromHost || index >= kBrainFunctionCount)
    ZT_FUZZ_CHECK(refusals == 1);
  if (refusals == 1)
    ZT_FUZZ_CHECK(PilotSnapshot(brain) == before);
  brain->UpdateFactionMessages();
  ZT_FUZZ_CHECK(brain->mQueuedFactionMessages.GetLength() <= kFactionMessageQueueMax);
  for (const ZCSoundMessageRecord& record : brain->mQueuedFactionMessages)
    ZT_FUZZ_CHECK(record.mMessage.GetStringLength() <= kPilotMessageMaxUnits);
  ZT_FUZZ_CHECK(brain->mPendingBrainMessages.GetLength() <= kFactionMessageQueueMax);
  ZT_FUZZ_CHECK(brain->mPlayerMessage.GetStringLength() <= kPilotMessageMaxUnits);
  ZT_FUZZ_CHECK(!brain->mCurrentGBPickup || !brain->mCurrentGBPickup->IsAnyFlags(EOF_IsDestroyed));
  return 0;
}

int FuzzGameCalls(const uint8_t* inData, size_t inSize)
{
  if (inSize < 2)
    return 0;
  CallsSetup& s = GetCallsSetup();
  if (inData[0] & 16)
    return FuzzBrainCalls(s, inData, inSize);
  if (inData[0] & 8)
    return FuzzShipCalls(s, inData, inSize);
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const bool fromOtherPeer = (inData[0] & 2) != 0;
  const bool debugAllowed = (inData[0] & 4) != 0;
  const uint32 index = inData[1];
  const Bytes message = MakeMessage(inData, inSize);

  Reset(s);
  const Touchable before = Snapshot(s);
  const uint32 bad = s.mManager->mBadPacketCount;
  gZarnith->mHandleDebugInputActions = debugAllowed ? 1 : 0;
  gZarnith->SetNetPlayType(ENPT_Host);
  ZUBasePacketInputStream stream(message.data(), uint32(message.size()), fromOtherPeer ? s.mOtherPeer : s.mOwner,
                                 sameOrder);
  const bool consumed = s.mLogic->ReceivePacket(stream);
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  gZarnith->mHandleDebugInputActions = 0;

  ZT_FUZZ_CHECK(consumed);
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= stream.GetSize());
  const uint32 refusals = s.mManager->mBadPacketCount - bad;
  ZT_FUZZ_CHECK(refusals <= 1);
  if (fromOtherPeer || index >= kFunctionCount ||
      (!debugAllowed && IsDebugAction(index)))
    ZT_FUZZ_CHECK(refusals == 1);
  const Touchable after = Snapshot(s);
  if (refusals == 1)
  {
    ZT_FUZZ_CHECK(after == before);
    return 0;
  }
  // An accepted call leaves the other ship alone and sets only sound rates.
  ZT_FUZZ_CHECK(s.mEnemy->mTimeToLive == 0.0f && !s.mEnemy->IsAnyFlags(EOF_IsDestroyed));
  ZT_FUZZ_CHECK(std::isfinite(s.mShip->mHealthRegen) && s.mShip->mHealthRegen >= 0.0f);
  ZT_FUZZ_CHECK(std::isfinite(s.mShip->mEnergyRegeneration) && s.mShip->mEnergyRegeneration >= 0.0f);
  ZT_FUZZ_CHECK(!s.mEnemy->mOurCurrentFormation);
  if (SkirmishFormation* formation = s.mShip->mOurCurrentFormation)
  {
    ZT_FUZZ_CHECK(s.mFriend->mOurCurrentFormation == formation);
    ZT_FUZZ_CHECK(formation->mLeader == s.mFriend || formation->mLeader == s.mShip);
    for (SkirmishShip* wingman : formation->mWingmen)
      ZT_FUZZ_CHECK(wingman == s.mShip || wingman == s.mFriend);
  }
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(game_calls, FuzzGameCalls)

// Seeds: each of the table's functions with the block its proxy writes, from the owner with and
// without the debug switch; the refused forms (another peer, an index past the table, unsound
// rates and vectors, a ship of the other faction, the other byte order, a short block).
void ZTGameCallsSeeds(const std::filesystem::path& inFolder)
{
  CallsSetup& s = GetCallsSetup();
  std::filesystem::create_directories(inFolder);
  // One seed: the flags, the function's index in inClass's table, then its block as the proxy
  // writes it (in the byte order bit 0 of the flags names).
  auto saveCall = [&](const std::string& inName, ZOClass* inClass, uint8 inFlags, const ZChar* inFunction,
                      void* inBlock)
  {
    int32 index = -1;
    ZT_FUZZ_CHECK(inClass->mReceiveFunctionMap.Get(ZUID(inFunction, 1), index));
    ZORecord* record = inClass->mMemberFunctions[index].mParamBlockRecord;
    ZUPacketOutputStream out(int32(record->GetSize()) + 8);
    out.SetSameByteOrder((inFlags & 1) ? 0 : 1);
    ZFSerializeRecordFunc writer = record->mSerializeRecord ? record->mSerializeRecord : ZFSerializeRecord;
    writer(record, &out, inBlock, nullptr);
    Bytes bytes = {inFlags, uint8(index)};
    bytes.insert(bytes.end(), out.GetData(), out.GetData() + out.GetSize());
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  auto save = [&](const std::string& inName, uint8 inFlags, const ZChar* inFunction, void* inBlock)
  { saveCall(inName, SkirmishAvatarLogic::sClass, inFlags, inFunction, inBlock); };
#define ZT_GAME_CALL_SEED(name)                                       \
  {                                                                   \
    ZCPB##name block;                                                 \
    save(std::string(#name) + "_debug", 4, u"" #name, &block);        \
  }
  SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS(ZT_GAME_CALL_SEED)
#undef ZT_GAME_CALL_SEED
  {
    ZCPBKillMe block;
    save("KillMe_no_switch", 0, u"KillMe", &block);
    save("KillMe_other_peer", 6, u"KillMe", &block);
  }
  {
    ZCPBSetHealthRegenRate block;
    block.inRegenRate = 2.5f;
    save("SetHealthRegenRate_sound", 0, u"SetHealthRegenRate", &block);
    save("SetHealthRegenRate_other_order", 1, u"SetHealthRegenRate", &block);
    block.inRegenRate = -1.0f;
    save("SetHealthRegenRate_negative", 0, u"SetHealthRegenRate", &block);
  }
  {
    ZCPBSetEnergyRegenRate block;
    const uint32 nanBits = 0x7fc00000u;
    std::memcpy(&block.inRegenRate, &nanBits, sizeof(nanBits));
    save("SetEnergyRegenRate_nan", 0, u"SetEnergyRegenRate", &block);
  }
  {
    ZCPBFireMissile block;
    block.inDieLocation = ZCVector3(100.0f, 20.0f, 0.0f);
    save("FireMissile_sound", 0, u"FireMissile", &block);
    const uint32 infBits = 0x7f800000u;
    std::memcpy(&block.inDieLocation.mY, &infBits, sizeof(infBits));
    save("FireMissile_infinite", 0, u"FireMissile", &block);
  }
  {
    ZCPBJoinFormation block;
    block.inShipToJoinFormationWith = s.mShip;
    save("JoinFormation_own", 0, u"JoinFormation", &block);
    block.inShipToJoinFormationWith = s.mEnemy;
    save("JoinFormation_enemy", 0, u"JoinFormation", &block);
    block.inShipToJoinFormationWith = s.mFriend;
    save("JoinFormation_friend", 0, u"JoinFormation", &block);
    save("JoinFormation_friend_other_peer", 2, u"JoinFormation", &block);
    ZCPBLeaveFormation leave;
    save("LeaveFormation_alone", 0, u"LeaveFormation", &leave);
  }
  {
    ZCPBSetShipToSpawn block;
    block.inShipTemplate = s.mEnemy;
    save("SetShipToSpawn_live_ship", 0, u"SetShipToSpawn", &block);
  }
  {
    ZCPBGiftGambitPowerup block;
    block.inPowerup = s.mEnemy;
    save("GiftGambitPowerup_no_powerup", 0, u"GiftGambitPowerup", &block);
  }
  {
    ZCPBSetFakeSmoke block;
    block.inFakeSmoke = 1;
    save("SetFakeSmoke_no_switch", 0, u"SetFakeSmoke", &block);
  }
  // The ship's wormhole calls: leaving (null), and a wormhole that is another ship.
  auto saveShipCall = [&](const std::string& inName, const ZChar* inFunction, void* inBlock)
  { saveCall(inName, SkirmishShip::sClass, 8, inFunction, inBlock); };
  {
    ZCPBSetSkirmhole block;
    saveShipCall("ShipSetSkirmhole_null", u"SetSkirmhole", &block);
    block.inSkirmhole = s.mEnemy;
    saveShipCall("ShipSetSkirmhole_non_tube", u"SetSkirmhole", &block);
  }
  {
    ZCPBSetEnteringWormholeState block;
    saveShipCall("ShipSetEnteringWormholeState_null", u"SetEnteringWormholeState", &block);
    block.inSkirmhole = s.mEnemy;
    saveShipCall("ShipSetEnteringWormholeState_non_tube", u"SetEnteringWormholeState", &block);
  }
  {
    ZCPBSetExitingWormholeState block;
    saveShipCall("ShipSetExitingWormholeState", u"SetExitingWormholeState", &block);
  }
  // The pilot's calls: each of the brain's functions from the host, then the forms a peer might
  // send: ship types outside the six, texts with "%" and of 64 k units, another peer's call.
  auto saveBrainCall = [&](const std::string& inName, uint8 inFlags, const ZChar* inFunction, void* inBlock)
  { saveCall("Pilot" + inName, SkirmishLocalHumanBrain::sClass, uint8(16 | inFlags), inFunction, inBlock); };
#define ZT_PILOT_CALL_SEED(name)                        \
  {                                                     \
    ZCPB##name block;                                   \
    saveBrainCall(#name, 0, u"" #name, &block);         \
  }
  SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(ZT_PILOT_CALL_SEED)
#undef ZT_PILOT_CALL_SEED
  for (ZPInt type : {-1, 6, 7, 255})
  {
    const std::string suffix = "_type_" + std::to_string(type);
    ZCPBHandleKilledAnEntity kill;
    kill.inEntityKilled = s.mEnemy;
    kill.inKilledShipType = type;
    kill.inKillerShipType = 1;
    saveBrainCall("HandleKilledAnEntity_victim" + suffix, 0, u"HandleKilledAnEntity", &kill);
    kill.inKilledShipType = 0;
    kill.inKillerShipType = type;
    saveBrainCall("HandleKilledAnEntity_killer" + suffix, 0, u"HandleKilledAnEntity", &kill);
    ZCPBHandleKilledBy death;
    death.inKillerShipType = type;
    death.inMyOldShipType = type;
    saveBrainCall("HandleKilledBy" + suffix, 0, u"HandleKilledBy", &death);
  }
  {
    ZCPBSetFactionMessage message;
    message.inString = ZUString(u"%s%n%ls %d");
    message.inPriority = -7;
    saveBrainCall("SetFactionMessage_percent", 0, u"SetFactionMessage", &message);
    message.inString = ZUString(std::u16string(65536, u'%').c_str());
    message.inSound = s.mEnemy;
    saveBrainCall("SetFactionMessage_64k", 0, u"SetFactionMessage", &message);
    saveBrainCall("SetFactionMessage_other_peer", 2, u"SetFactionMessage", &message);
    ZCPBSetPlayerMessageWithString line;
    line.inString = ZUString(std::u16string(65536, u'x').c_str());
    saveBrainCall("SetPlayerMessageWithString_64k", 1, u"SetPlayerMessageWithString", &line);
    line.inString = ZUString(u"100% %n");
    saveBrainCall("SetPlayerMessageWithString_percent", 0, u"SetPlayerMessageWithString", &line);
    ZCPBHandlePowerupReceived powerup;
    powerup.inGambitPowerup = s.mEnemy;
    saveBrainCall("HandlePowerupReceived_not_a_powerup", 0, u"HandlePowerupReceived", &powerup);
  }
  const struct
  {
    const char* name;
    Bytes bytes;
  } raw[] = {{"PilotPastTheTable", {16, 19}},
             {"past_the_table", {0, 29}},
             {"index_255", {4, 255, 1, 2, 3, 4}},
             {"engine_function", {0, 2}},
             {"short_block", {0, 17, 1, 2}},
             {"no_block", {4, 22}}};
  for (const auto& seed : raw)
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
}
