// A member record from a peer, read into a network object (a ZTReplica) the way its channel
// listener reads one, over a connection whose channel 7 has an object, channel 11 none, and an
// engine object whose level-container requirement table holds a container without a stream
// (index 0) and one with an open stream of two objects (index 1).
// Input: u8 flags (bit 0: the peer writes the other byte order; bit 1: the rest is a whole
// message on the replica's channel, handed to its channel listener, kind byte first, with the
// engine object a client (bit 2 clear, the connection its host's) or the host (bit 2 set)),
// then the record's (or message's) bytes. Messages of kinds other than the object kinds (10,
// 11, 13, 14, 15) are not tried: they belong to the session dispatch.
// Bit 3 set instead: the record is the host's for one of the game's objects on a client (the
// engine's and the game's types bound from the build's compiled-script containers): the next
// byte's bits 0 and 1 pick a capture volume (0), the assault logic (1) or a planned pickup
// depot (2 and 3), and its bit 2 a wormhole over them all; the record follows. The
// volume has the three faction colours and a closed-point mesh (so a replicated lock applies);
// the assault logic is then created as a client creates it (OnCreateReplicated), over a level
// holding a capture volume of the attackers (faction 1) that only the defenders (2) may take.
// Checked there: a replicated volume faction stays inside the colour table and its progress
// finite; a depot takes any record, whatever it names as its pickup effect, without fault; the assault's counts stay not negative, its times finite, and the level's volume
// factions after the mapping inside the colour table; a wormhole's state stays closed..closing,
// and its tick runs on it.
// Bit 5 of that byte instead: the record goes to a wingman's ship flying in a formation (on a
// channel of its own) behind a leader, both ships of avatars of the universe. Checked: a slot
// index the host could not have handed out never stays with the formation named, and the
// formation rebuilt afterwards holds only ships, no more than its avatars or slots allow; a
// record that destroys the ship leaves nothing attached to it by its later members.
// Checked: the read stays inside the message; a refused record reports nothing and leaves no
// reference waiting; an accepted one reports only members flagged to report, each once, and
// the replica's count of waiting references matches the manager's list; the raw-pointer and
// dynamic-array members are never written, but for the byte array, which holds no more than the
// message.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/StreamFormat.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"
#include "tests/engine/net/ReplicaTestTypes.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/WormholeOperations.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

struct MembersSetup
{
  ZUNetManager* mManager;
  ZUNetConnection* mConnection;
  ZTReplica* mReplica;
  ZTReplica* mPeer;
  // Stands in for the engine object: only its requirement table is used.
  ZOZarnith* mEngine;
  ZOObject* mFar;
  ZTStreamFiles mFiles;
};

MembersSetup* sSetup = nullptr;

MembersSetup& GetMembersSetup()
{
  if (sSetup)
    return *sSetup;
  ZTStartNetObjectFuzzing();
  sSetup = new MembersSetup;
  MembersSetup& s = *sSetup;
  s.mManager = new ZUNetManager;
  s.mConnection = new ZUNetConnection(ZFNetAddressFromString(u"127.0.0.1", 4000), s.mManager);
  // A client's connection 0 is its host's.
  s.mManager->mConnections.Append(s.mConnection);
  s.mReplica = ZTMakeReplica();
  s.mReplica->SetIsRoot(true);
  s.mPeer = ZTMakeReplica();
  s.mPeer->SetIsRoot(true);
  s.mPeer->mShouldCreateNetChannel = 1;
  s.mPeer->mNetChannelIndex = 7;
  s.mConnection->CreateChannel(7)->SetListener(s.mPeer);
  s.mConnection->CreateChannel(11);

  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"MembersFuzzBox", 1), nullptr, nullptr, nullptr, 0));
  box->SetIsRoot(true);
  ZOObject* near = ZFCreateObject(ZTOther::sClass, ZUID(u"Near_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0);
  ZOObject* far = ZFCreateObject(ZTOther::sClass, ZUID(u"Far_1", 1), box, ZO_NO_TEMPLATE, nullptr, 0);
  ZOContainer* level = s.mFiles.Open(s.mFiles.Write(box, {near, far}), ZUID(u"MembersFuzzLevel", 1));
  ZT_FUZZ_CHECK(level != nullptr);
  level->SetIsRoot(true);
  ZOContainer* streamless = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"MembersFuzzStreamless", 1), nullptr, nullptr, nullptr, 0));
  streamless->SetIsRoot(true);
  s.mEngine = new ZOZarnith;
  for (ZOContainer* container : {streamless, level})
  {
    ZCLevelContainerRequirement requirement;
    requirement.mContainerIDString = container->GetName();
    requirement.mCRC = 0;
    requirement.mContainer = container;
    container->mIndexInLevelContainerRequirementTable =
        int16(s.mEngine->mLevelContainerRequirements.GetLength());
    s.mEngine->mLevelContainerRequirements.Append(requirement);
  }
  // Loaded once here, so the seed writer can name it; later inputs find it loaded.
  s.mFar = level->mStream->LoadObject(level, ZUID(u"Far_1", 1));
  ZT_FUZZ_CHECK(s.mFar && s.mFar->mStreamInfoObjectTableRowNum > 0);
  return s;
}

// The game's side: a client's engine object, the host's volume and assault logic as the client
// holds them, and a level volume the logic maps onto its sides. Made at the first game input.
struct GameMembersSetup
{
  ZOZarnith* mEngine;
  ZECaptureVolume* mVolume;
  SkirmishAssaultGameLogic* mAssault;
  ZECaptureVolume* mLevelVolume;
  SkirmishPlannedInventoryObjectDepot* mDepot;
  Skirmhole* mWormhole;
  // A wormhole trigger with two wormholes, and a respawn trigger.
  WormholeTrigger* mTrigger;
  RespawnTrigger* mRespawn;
  // A formation on channel 12 with a leader and a wingman.
  SkirmishFormation* mFormation;
  SkirmishShip* mLeader;
  SkirmishShip* mWingman;
};

GameMembersSetup* sGameSetup = nullptr;

ZECaptureVolume* SpawnFuzzVolume(const ZCVector3& inLocation)
{
  ZECaptureVolume* volume = static_cast<ZECaptureVolume*>(
      gUniverse->SpawnEntity(ZECaptureVolume::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZT_FUZZ_CHECK(volume != nullptr);
  volume->mFactionCaptureColors.Append(ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f));
  volume->mFactionCaptureColors.Append(ZCFloatColor(0.0f, 0.0f, 1.0f, 1.0f));
  volume->mFactionCaptureColors.Append(ZCFloatColor(0.0f, 1.0f, 0.0f, 1.0f));
  volume->mSecondsUntilLockedPointCloses = 5.0f;
  return volume;
}

GameMembersSetup& GetGameMembersSetup()
{
  if (sGameSetup)
    return *sGameSetup;
  GetMembersSetup();
  ZTStartGameObjectFuzzing();
  ZT_FUZZ_CHECK(ZECaptureVolume::sClass && SkirmishAssaultGameLogic::sClass);
  gIsEditor = 0;
  gFrameDeltaTime = 1.0f / 60.0f;

  sGameSetup = new GameMembersSetup;
  GameMembersSetup& g = *sGameSetup;
  g.mEngine = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  g.mEngine->SetIsRoot(true);
  // The level: a sector of its own, where spawned entities go.
  ZOSector* arena = static_cast<ZOSector*>(
      ZFCreateObjectAtPath(ZOSector::sClass, u"MembersFuzzArena.Sector", nullptr, nullptr, 0));
  ZT_FUZZ_CHECK(arena != nullptr);
  gUniverse->mSectors.Append(arena);
  gUniverse->mSpawnSector = arena;
  gZarnith = g.mEngine;
  g.mVolume = SpawnFuzzVolume(ZCVector3(0.0f, 0.0f, 0.0f));
  ZOVisibleDonk* closed = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), g.mVolume);
  g.mVolume->AddVisibleDonk(closed);
  g.mVolume->mLockedPointMeshDonk = closed;
  g.mLevelVolume = SpawnFuzzVolume(ZCVector3(100.0f, 0.0f, 0.0f));
  g.mDepot = static_cast<SkirmishPlannedInventoryObjectDepot*>(gUniverse->SpawnEntity(
      SkirmishPlannedInventoryObjectDepot::sClass, ZCVector3(-100.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
      nullptr));
  ZT_FUZZ_CHECK(g.mDepot != nullptr);
  g.mWormhole = static_cast<Skirmhole*>(gUniverse->SpawnEntity(Skirmhole::sClass, ZCVector3(0.0f, -100.0f, 0.0f),
                                                               ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZT_FUZZ_CHECK(g.mWormhole != nullptr);
  g.mTrigger = static_cast<WormholeTrigger*>(gUniverse->SpawnEntity(
      WormholeTrigger::sClass, ZCVector3(0.0f, 100.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZT_FUZZ_CHECK(g.mTrigger != nullptr);
  for (int32 i = 0; i < 2; ++i)
    g.mTrigger->mSkirmhole.Append(static_cast<Skirmhole*>(gUniverse->SpawnEntity(
        Skirmhole::sClass, ZCVector3(0.0f, 200.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr)));
  g.mRespawn = static_cast<RespawnTrigger*>(gUniverse->SpawnEntity(
      RespawnTrigger::sClass, ZCVector3(0.0f, -100.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  ZT_FUZZ_CHECK(g.mRespawn != nullptr);
  g.mAssault = static_cast<SkirmishAssaultGameLogic*>(
      ZFCreateObject(SkirmishAssaultGameLogic::sClass, ZUID(u"MembersFuzzAssault", 1), nullptr, nullptr, nullptr, 0));
  g.mAssault->SetIsRoot(true);
  g.mFormation = static_cast<SkirmishFormation*>(
      ZFCreateObject(SkirmishFormation::sClass, ZUID(u"MembersFuzzFormation", 1), nullptr, nullptr, nullptr, 0));
  g.mFormation->SetIsRoot(true);
  g.mFormation->mShouldCreateNetChannel = 1;
  g.mFormation->mNetChannelIndex = 12;
  sSetup->mConnection->CreateChannel(12)->SetListener(g.mFormation);
  SkirmishShip* ships[2] = {};
  for (SkirmishShip*& ship : ships)
  {
    ship = static_cast<SkirmishShip*>(gUniverse->SpawnEntity(SkirmishShip::sClass, ZCVector3(0.0f, 300.0f, 0.0f),
                                                             ZCEulerRot(0, 0, 0), nullptr, nullptr));
    ZT_FUZZ_CHECK(ship != nullptr);
    ZOAvatar* avatar =
        static_cast<ZOAvatar*>(ZFCreateObject(ZOAvatar::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    avatar->SetIsRoot(true);
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    gUniverse->mAvatars.Append(avatar);
  }
  g.mLeader = ships[0];
  g.mWingman = ships[1];
  gZarnith = nullptr;
  gUniverse = nullptr;
  return g;
}

void ResetGameObjects(GameMembersSetup& g)
{
  ZECaptureVolume* volume = g.mVolume;
  volume->mFaction = 0;
  volume->mPercentCaptured = 0.0f;
  volume->mPreviousFaction = 0;
  volume->mContestingFaction = 0;
  volume->mUnderFactionControl = 0;
  volume->mIsLocked = 0;
  volume->mTimeWhenLockedCaptureCloses = 0.0f;
  g.mLevelVolume->mFaction = 1;
  g.mLevelVolume->mOnlyFactionThatCanCapture = 2;
  g.mLevelVolume->mFactionThatCanCaptureWhenLocked = 0;
  SkirmishAssaultGameLogic* assault = g.mAssault;
  assault->mRoundsToPlay = 2;
  assault->mCurrentRoundNumber = 0;
  assault->mAttackingFaction = 1;
  assault->mDefendingFaction = 2;
  assault->mFirstRoundPointsTaken = 0;
  assault->mFirstRoundTimeTaken = 0.0f;
  assault->mSecondRoundPointsTaken = 0;
  assault->mSecondRoundTimeTaken = 0.0f;
  g.mDepot->mIsActive = 1;
  g.mDepot->mPickedUpParticleSystem = nullptr;
  g.mDepot->ShowState();
  g.mWormhole->mState = EWS_Closed;
  g.mWormhole->mAnimStartTime = 0.0f;
  g.mWormhole->mAnimEndTime = 0.0f;
  g.mTrigger->mTriggerState = EWTS_Closed;
  g.mTrigger->mIndexToUse = 0;
  g.mTrigger->mCurrentOpenSkirmhole = nullptr;
  g.mRespawn->mIsEnabled = 1;
  for (SkirmishShip* ship : {g.mLeader, g.mWingman})
  {
    ship->mOurCurrentFormation = g.mFormation;
    ship->mIsFormationLeader = ship == g.mLeader ? 1 : 0;
    ship->mLocationInWing = ship == g.mLeader ? -1 : 0;
  }
  ZOUniverse* const saved = gUniverse;
  gUniverse = ZTFuzzGameUniverse();
  g.mFormation->RebuildMembers();
  gUniverse = saved;
}

bool InColorTable(const ZECaptureVolume* inVolume, int32 inFaction)
{
  return inFaction >= 0 && inFaction < inVolume->mFactionCaptureColors.GetLength();
}

// A record from the host into the wingman's ship, on a client.
int FuzzFormationMembers(const uint8_t* inData, size_t inSize, MembersSetup& s, GameMembersSetup& g)
{
  gZarnith = g.mEngine;
  gUniverse = ZTFuzzGameUniverse();
  g.mEngine->SetNetPlayType(ENPT_Client);
  ZUBasePacketInputStream message(inData + 2, uint32(inSize - 2), s.mConnection);
  bool ok = false;
  {
    ZUPacketInputStream stream(message, g.mWingman);
    ok = stream.ReadMembers();
  }
  g.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  ZT_FUZZ_CHECK(message.GetHeadPos() <= message.GetSize());
  ZT_FUZZ_CHECK(ok == !message.IsCorrupt());
  s.mManager->mDanglingReferences.Clear();
  SkirmishFormation* formation = g.mWingman->mOurCurrentFormation;
  ZT_FUZZ_CHECK(!formation || formation == g.mFormation);
  // Whatever index stayed with the ship, a rebuild keeps the list to ships within its bounds.
  g.mFormation->RebuildMembers();
  if (g.mFormation->mWingmen.Contains(g.mWingman))
    ZT_FUZZ_CHECK(g.mFormation->IsWingIndexAccepted(g.mWingman->mLocationInWing));
  const int32 avatars = gUniverse->mAvatars.GetLength();
  const int32 slots = g.mFormation->mFormationOffsets.GetLength();
  ZT_FUZZ_CHECK(g.mFormation->mWingmen.GetLength() <= (avatars > slots ? avatars : slots));
  for (SkirmishShip* wingman : g.mFormation->mWingmen)
    ZT_FUZZ_CHECK(wingman == g.mLeader || wingman == g.mWingman);
  gZarnith = nullptr;
  gUniverse = nullptr;
  return 0;
}

// A record from the host into the game object the input picks, on a client.
int FuzzGameMembers(const uint8_t* inData, size_t inSize)
{
  if (inSize < 2)
    return 0;
  MembersSetup& s = GetMembersSetup();
  GameMembersSetup& g = GetGameMembersSetup();
  ResetGameObjects(g);
  s.mManager->mDanglingReferences.Clear();
  s.mConnection->mPeerByteOrderSwapped = inData[0] & 1;
  ZTFuzzGameUniverse();
  if (inData[1] & 32)
    return FuzzFormationMembers(inData, inSize, s, g);
  const bool wormhole = (inData[1] & 4) != 0;
  const bool trigger = !wormhole && (inData[1] & 8) != 0;
  const bool respawn = !wormhole && !trigger && (inData[1] & 16) != 0;
  const bool depot = !wormhole && !trigger && !respawn && (inData[1] & 2) != 0;
  const bool assault = !wormhole && !trigger && !respawn && !depot && (inData[1] & 1);
  ZOObject* target = depot ? static_cast<ZOObject*>(g.mDepot)
                           : (assault ? static_cast<ZOObject*>(g.mAssault) : static_cast<ZOObject*>(g.mVolume));
  if (wormhole)
    target = g.mWormhole;
  else if (trigger)
    target = g.mTrigger;
  else if (respawn)
    target = g.mRespawn;
  gZarnith = g.mEngine;
  g.mEngine->SetNetPlayType(ENPT_Client);
  ZUBasePacketInputStream message(inData + 2, uint32(inSize - 2), s.mConnection);
  bool ok = false;
  {
    ZUPacketInputStream stream(message, target);
    ok = stream.ReadMembers();
  }
  if (ok && assault)
    g.mAssault->OnCreateReplicated();
  if (ok && wormhole)
  {
    ZT_FUZZ_CHECK(g.mWormhole->mState >= EWS_Closed && g.mWormhole->mState <= EWS_Closing);
    gUniverse = ZTFuzzGameUniverse();
    g.mWormhole->Tick();
  }
  g.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  gZarnith = nullptr;
  gUniverse = nullptr;
  ZT_FUZZ_CHECK(message.GetHeadPos() <= message.GetSize());
  ZT_FUZZ_CHECK(ok == !message.IsCorrupt());
  s.mManager->mDanglingReferences.Clear();
  if (!ok)
    return 0;
  if (depot || wormhole || respawn)
    return 0;
  if (trigger)
  {
    // Whatever arrived, the state and the index stay usable, and the open wormhole is one of its own.
    const WormholeTrigger* t = g.mTrigger;
    ZT_FUZZ_CHECK(t->mTriggerState >= EWTS_Closed && t->mTriggerState <= EWTS_Closing);
    ZT_FUZZ_CHECK(t->mIndexToUse >= 0 && t->mIndexToUse < t->mSkirmhole.GetLength());
    ZT_FUZZ_CHECK(!t->mCurrentOpenSkirmhole || t->mCurrentOpenSkirmhole == t->mSkirmhole[0] ||
                  t->mCurrentOpenSkirmhole == t->mSkirmhole[1]);
    return 0;
  }
  if (!assault)
  {
    ZT_FUZZ_CHECK(InColorTable(g.mVolume, g.mVolume->mFaction));
    ZT_FUZZ_CHECK(std::isfinite(g.mVolume->mPercentCaptured));
    return 0;
  }
  const SkirmishAssaultGameLogic* logic = g.mAssault;
  ZT_FUZZ_CHECK(logic->mFirstRoundPointsTaken >= 0 && logic->mSecondRoundPointsTaken >= 0);
  ZT_FUZZ_CHECK(std::isfinite(logic->mFirstRoundTimeTaken) && std::isfinite(logic->mSecondRoundTimeTaken));
  ZT_FUZZ_CHECK(InColorTable(g.mLevelVolume, g.mLevelVolume->mFaction) &&
                InColorTable(g.mLevelVolume, g.mLevelVolume->mOnlyFactionThatCanCapture));
  return 0;
}

void ResetReplica(ZTReplica* ioReplica)
{
  ioReplica->mHealth = 0;
  ioReplica->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  ioReplica->mLabel = ZUString();
  ioReplica->mSpeed = 0.0f;
  ioReplica->mTag = ZUID::sNullID;
  ioReplica->mTarget = nullptr;
  ioReplica->mPeer = nullptr;
  ioReplica->mPair[0] = ioReplica->mPair[1] = 0;
  ioReplica->mReported.Clear();
  ioReplica->mBytes.Clear();
  ioReplica->mDanglingReferenceCount = 0;
  ioReplica->mReplicateReliably = 0;
  ioReplica->mShouldReplicate = 0;
}

int FuzzNetMembers(const uint8_t* inData, size_t inSize)
{
  if (inSize < 1)
    return 0;
  if (inData[0] & 8)
    return FuzzGameMembers(inData, inSize);
  MembersSetup& s = GetMembersSetup();
  ResetReplica(s.mReplica);
  s.mManager->mDanglingReferences.Clear();
  s.mConnection->mPeerByteOrderSwapped = inData[0] & 1;
  gZarnith = s.mEngine;

  ZUBasePacketInputStream message(inData + 1, uint32(inSize - 1), s.mConnection);
  bool ok = false;
  if (inData[0] & 2)
  {
    if (inSize < 2)
      return 0;
    const uint8 kind = inData[1];
    if (kind != PKT_TYPE_OBJECT_MEMBERS && kind != PKT_TYPE_OBJECT_CALL && kind != PKT_TYPE_ENTITY_MOVEMENT &&
        kind != PKT_TYPE_ENTITY_MESSAGE_14 && kind != PKT_TYPE_ENTITY_MESSAGE_15)
    {
      gZarnith = nullptr;
      return 0;
    }
    s.mEngine->SetNetPlayType((inData[0] & 4) ? ENPT_Host : ENPT_Client);
    const uint32 badBefore = s.mManager->mBadPacketCount;
    const bool consumed = s.mReplica->ReceivePacket(message);
    s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
    gZarnith = nullptr;
    ZT_FUZZ_CHECK(consumed);
    ZT_FUZZ_CHECK(message.GetHeadPos() <= message.GetSize());
    ZT_FUZZ_CHECK(s.mReplica->mMirror == nullptr && s.mReplica->mValues.GetLength() == 0);
    ZT_FUZZ_CHECK(s.mReplica->mDanglingReferenceCount == s.mManager->mDanglingReferences.GetLength());
    // The authority takes no members, and the replica's class has no functions to call.
    if (kind == PKT_TYPE_OBJECT_CALL || (kind == PKT_TYPE_OBJECT_MEMBERS && (inData[0] & 4)))
      ZT_FUZZ_CHECK(s.mManager->mBadPacketCount == badBefore + 1 && s.mReplica->mReported.GetLength() == 0);
    return 0;
  }
  {
    ZUPacketInputStream stream(message, s.mReplica);
    ok = stream.ReadMembers();
  }
  gZarnith = nullptr;
  ZT_FUZZ_CHECK(message.GetHeadPos() <= message.GetSize());
  ZT_FUZZ_CHECK(ok == !message.IsCorrupt());
  ZT_FUZZ_CHECK(s.mReplica->mMirror == nullptr && s.mReplica->mValues.GetLength() == 0);
  ZT_FUZZ_CHECK(uint64(s.mReplica->mBytes.GetLength()) < inSize);
  const ZUArray<ZCDanglingReference>& dangling = s.mManager->mDanglingReferences;
  ZT_FUZZ_CHECK(s.mReplica->mDanglingReferenceCount == dangling.GetLength());
  if (!ok)
  {
    ZT_FUZZ_CHECK(s.mReplica->mReported.GetLength() == 0 && dangling.GetLength() == 0);
    return 0;
  }
  for (int32 i = 0; i < dangling.GetLength(); ++i)
    ZT_FUZZ_CHECK(dangling[i].mBaseObj == s.mReplica && dangling[i].mChannelID != 0 &&
                  dangling[i].mChannelID <= uint32(ZUNetConnection::kMaxChannelID));
  for (int32 i = 0; i < s.mReplica->mReported.GetLength(); ++i)
  {
    const ZUID& id = s.mReplica->mReported[i];
    ZCMemberVar* member = ZTReplica::sClass->GetMemberVar(id);
    ZT_FUZZ_CHECK(member && member->IsAnyFlags(kMemberFlagReportReplication));
    for (int32 j = 0; j < i; ++j)
      ZT_FUZZ_CHECK(s.mReplica->mReported[j] != id);
  }
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(net_members, FuzzNetMembers)

// Seeds: records a conforming peer sends, written with the packet output stream: plain values,
// text and identifiers, references by channel (present and not yet created) and by container,
// a member of the parent class, and one of the other byte order.
void ZTNetMembersSeeds(const std::filesystem::path& inFolder)
{
  MembersSetup& s = GetMembersSetup();
  std::filesystem::create_directories(inFolder);
  ZTReplica* source = ZTMakeReplica();
  source->mHealth = 75;
  source->mVelocity = ZCVector3(1.0f, -2.0f, 0.5f);
  source->mLabel = ZUString(u"Kethrin raider, wing three");
  source->mSpeed = 310.0f;
  source->mTag = ZUID(u"Escort", 1);
  source->mTag.SetNumber(4);
  source->mPair[0] = 3;
  source->mPair[1] = -9;
  source->mReplicateReliably = 1;
  ZTReplica* unborn = ZTMakeReplica();
  unborn->mShouldCreateNetChannel = 1;
  unborn->mNetChannelIndex = 11;

  auto save = [&](const char* inName, int32 inFlags, std::vector<const ZChar*> inMembers, int32 inKind = -1)
  {
    const int32 inSwapped = inFlags & 1;
    ZUPacketOutputStream out(256);
    out.SetSameByteOrder(inSwapped ? 0 : 1);
    if (inKind >= 0)
      out.WriteByte(uint8(inKind));
    int32 count = int32(inMembers.size());
    out.SerializeInt(count);
    for (const ZChar* name : inMembers)
    {
      ZCMemberVar* member = ZTReplica::sClass->GetMemberVar(ZUID(name, 1));
      ZT_FUZZ_CHECK(member != nullptr);
      out.WriteMemberVar(ZTReplica::sClass, member, source);
    }
    Bytes bytes(1, uint8_t(inFlags));
    bytes.insert(bytes.end(), out.GetData(), out.GetData() + out.GetSize());
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  save("values", 0, {u"mHealth", u"mSpeed", u"mVelocity", u"mPair"});
  save("text_and_id", 0, {u"mLabel", u"mTag"});
  for (uint8 byte : {2, 0, 0x75, 0x30, 127, 0, 0, 1})
    source->mBytes.Append(byte);
  save("byte_array", 0, {u"mBytes", u"mHealth"});
  source->mTarget = s.mPeer;
  source->mPeer = s.mPeer;
  save("by_channel", 0, {u"mTarget", u"mPeer"});
  source->mTarget = unborn;
  save("waiting_for_channel", 0, {u"mTarget", u"mHealth"});
  source->mTarget = s.mFar;
  save("by_container", 0, {u"mTarget", u"mLabel"});
  save("parent_member", 0, {u"mReplicateReliably", u"mHealth"});
  save("other_byte_order", 1, {u"mHealth", u"mLabel", u"mVelocity", u"mTarget"});
  // Whole messages on the replica's channel.
  save("member_message_from_host", 2, {u"mHealth", u"mLabel"}, PKT_TYPE_OBJECT_MEMBERS);
  save("member_message_to_host", 6, {u"mHealth"}, PKT_TYPE_OBJECT_MEMBERS);
  const Bytes call = {2, PKT_TYPE_OBJECT_CALL, 0, 0, 0, 0, 1, 0, 0, 0};
  std::ofstream(inFolder / "call_message", std::ios::binary)
      .write(reinterpret_cast<const char*>(call.data()), std::streamsize(call.size()));

  // The game's objects: a host's volume and assault records, sound ones and the values a client
  // must refuse (factions -1, 3 and 2^31, progress and times that are not numbers, a negative count).
  GameMembersSetup& g = GetGameMembersSetup();
  auto saveGame = [&](const char* inName, bool inAssault, std::vector<const ZChar*> inMembers, int32 inSwapped = 0)
  {
    ZOObject* source = inAssault ? static_cast<ZOObject*>(g.mAssault) : static_cast<ZOObject*>(g.mVolume);
    ZUPacketOutputStream out(256);
    out.SetSameByteOrder(inSwapped ? 0 : 1);
    int32 count = int32(inMembers.size());
    out.SerializeInt(count);
    for (const ZChar* name : inMembers)
    {
      ZCMemberVar* member = source->mClass->GetMemberVar(ZUID(name, 1));
      ZT_FUZZ_CHECK(member != nullptr);
      out.WriteMemberVar(source->mClass, member, source);
    }
    Bytes bytes = {uint8_t(8 | inSwapped), uint8_t(inAssault ? 1 : 0)};
    bytes.insert(bytes.end(), out.GetData(), out.GetData() + out.GetSize());
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const int32 lowest = std::numeric_limits<int32>::min();  // 2^31 as the record's int

  ResetGameObjects(g);
  g.mVolume->mFaction = 2;
  g.mVolume->mPercentCaptured = 0.5f;
  saveGame("volume_progress", false, {u"mPercentCaptured", u"mFaction"});
  saveGame("volume_other_byte_order", false, {u"mPercentCaptured", u"mFaction"}, 1);
  g.mVolume->mIsLocked = 1;
  saveGame("volume_locked", false, {u"mIsLocked", u"mFaction"});
  const struct
  {
    const char* mName;
    int32 mFaction;
  } factions[] = {{"volume_faction_minus_one", -1}, {"volume_faction_three", 3}, {"volume_faction_2_31", lowest}};
  for (const auto& f : factions)
  {
    g.mVolume->mFaction = f.mFaction;
    saveGame(f.mName, false, {u"mFaction", u"mPercentCaptured"});
  }
  const struct
  {
    const char* mName;
    float mProgress;
  } progress[] = {{"volume_progress_nan", nan}, {"volume_progress_infinite", infinity},
                  {"volume_progress_minus_infinite", -infinity}};
  for (const auto& p : progress)
  {
    g.mVolume->mFaction = 1;
    g.mVolume->mPercentCaptured = p.mProgress;
    saveGame(p.mName, false, {u"mPercentCaptured", u"mFaction"});
  }

  ResetGameObjects(g);
  g.mAssault->mCurrentRoundNumber = 1;
  g.mAssault->mAttackingFaction = 2;
  g.mAssault->mDefendingFaction = 1;
  g.mAssault->mFirstRoundPointsTaken = 2;
  g.mAssault->mFirstRoundTimeTaken = 95.5f;
  saveGame("assault_second_round", true,
           {u"mCurrentRoundNumber", u"mAttackingFaction", u"mDefendingFaction", u"mFirstRoundPointsTaken",
            u"mFirstRoundTimeTaken", u"mSecondRoundPointsTaken", u"mSecondRoundTimeTaken"});
  g.mAssault->mFirstRoundPointsTaken = -1;
  g.mAssault->mSecondRoundTimeTaken = nan;
  saveGame("assault_negative_count_nan_time", true, {u"mFirstRoundPointsTaken", u"mSecondRoundTimeTaken"});
  g.mAssault->mFirstRoundPointsTaken = lowest;
  g.mAssault->mFirstRoundTimeTaken = -infinity;
  saveGame("assault_2_31_count_infinite_time", true, {u"mFirstRoundPointsTaken", u"mFirstRoundTimeTaken"});
  const struct
  {
    const char* mName;
    int32 mAttacker;
    int32 mDefender;
  } sides[] = {{"assault_sides_minus_one", -1, 2}, {"assault_sides_three", 1, 3},
               {"assault_sides_2_31", lowest, lowest}, {"assault_sides_same", 2, 2}};
  for (const auto& side : sides)
  {
    g.mAssault->mAttackingFaction = side.mAttacker;
    g.mAssault->mDefendingFaction = side.mDefender;
    saveGame(side.mName, true, {u"mAttackingFaction", u"mDefendingFaction"});
  }
  g.mAssault->mCurrentRoundNumber = std::numeric_limits<int32>::max();
  saveGame("assault_round_last_int", true, {u"mCurrentRoundNumber"});
  // The planned depot's: gone dark with its time of use, and back.
  for (const int32 active : {0, 1})
  {
    g.mDepot->mIsActive = active;
    g.mDepot->mLastTimeUsed = active ? 0.0f : 12.5f;
    ZUPacketOutputStream out(256);
    out.SetSameByteOrder(1);
    int32 count = 2;
    out.SerializeInt(count);
    for (const ZChar* name : {u"mIsActive", u"mLastTimeUsed"})
      out.WriteMemberVar(g.mDepot->mClass, g.mDepot->mClass->GetMemberVar(ZUID(name, 1)), g.mDepot);
    Bytes bytes = {uint8_t(8), uint8_t(2)};
    bytes.insert(bytes.end(), out.GetData(), out.GetData() + out.GetSize());
    std::ofstream(inFolder / (active ? "depot_active" : "depot_dark"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The wormhole's state: open, and past closing.
  for (const int32 state : {2, 5, lowest})
  {
    g.mWormhole->mState = state;
    ZUPacketOutputStream out(64);
    out.SetSameByteOrder(1);
    int32 count = 1;
    out.SerializeInt(count);
    out.WriteMemberVar(g.mWormhole->mClass, g.mWormhole->mClass->GetMemberVar(ZUID(u"mState", 1)), g.mWormhole);
    Bytes bytes = {uint8_t(8), uint8_t(4)};
    bytes.insert(bytes.end(), out.GetData(), out.GetData() + out.GetSize());
    const std::string name = state == 2 ? "wormhole_open" : (state == 5 ? "wormhole_state_five" : "wormhole_state_2_31");
    std::ofstream(inFolder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The wormhole trigger's: a sound opening of wormhole 1, and states and indices a client must
  // refuse; the respawn trigger switched off.
  const auto saveObject = [&](const char* inName, ZOObject* inSource, uint8_t inKind,
                              std::vector<const ZChar*> inMembers) {
    ZUPacketOutputStream out(256);
    out.SetSameByteOrder(1);
    int32 count = int32(inMembers.size());
    out.SerializeInt(count);
    for (const ZChar* name : inMembers)
      out.WriteMemberVar(inSource->mClass, inSource->mClass->GetMemberVar(ZUID(name, 1)), inSource);
    Bytes bytes = {uint8_t(8), inKind};
    bytes.insert(bytes.end(), out.GetData(), out.GetData() + out.GetSize());
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  ResetGameObjects(g);
  const struct
  {
    const char* mName;
    int32 mState;
    int32 mIndex;
  } wormholeValues[] = {{"trigger_opening_second", EWTS_Opening, 1}, {"trigger_state_four", 4, 0},
                        {"trigger_state_2_31", lowest, 1},           {"trigger_index_two", EWTS_Opening, 2},
                        {"trigger_index_minus_one", EWTS_Opening, -1}};
  for (const auto& w : wormholeValues)
  {
    g.mTrigger->mTriggerState = w.mState;
    g.mTrigger->mIndexToUse = w.mIndex;
    saveObject(w.mName, g.mTrigger, 8, {u"mIndexToUse", u"mTriggerState"});
  }
  g.mRespawn->mIsEnabled = 0;
  saveObject("respawn_disabled", g.mRespawn, 16, {u"mIsEnabled"});
  // The wingman's membership: a sound slot and leaving, then slots no host hands out (arriving
  // with the formation and alone).
  ResetGameObjects(g);
  const struct
  {
    const char* mName;
    SkirmishFormation* mFormation;
    int32 mSlot;
    bool mWithFormation;
  } memberships[] = {{"formation_slot_one", g.mFormation, 1, true},
                     {"formation_left", nullptr, -1, true},
                     {"formation_slot_2_31", g.mFormation, lowest, true},
                     {"formation_slot_last_int", g.mFormation, std::numeric_limits<int32>::max(), true},
                     {"formation_slot_alone_1_30", g.mFormation, 1 << 30, false}};
  for (const auto& m : memberships)
  {
    g.mWingman->mOurCurrentFormation = m.mFormation;
    g.mWingman->mLocationInWing = m.mSlot;
    if (m.mWithFormation)
      saveObject(m.mName, g.mWingman, 32, {u"mLocationInWing", u"mIsFormationLeader", u"mOurCurrentFormation"});
    else
      saveObject(m.mName, g.mWingman, 32, {u"mLocationInWing"});
  }
  // One record that destroys the wingman and then names its powerup effects: nothing may be
  // attached to the dead ship.
  ResetGameObjects(g);
  g.mWingman->mReplicationDestroyStage = 3;
  g.mWingman->mPPFlag = kPowerupEffectWarpSpeed | kPowerupEffectOverdrive;
  saveObject("formation_destroyed_then_effects", g.mWingman, 32, {u"mReplicationDestroyStage", u"mPPFlag"});
  g.mWingman->mReplicationDestroyStage = 0;
  g.mWingman->mPPFlag = 0;
  ResetGameObjects(g);
}
