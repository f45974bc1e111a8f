// The avatar: the replicated record of one player in a game, human or bot. It carries the
// player's name, team, faction and scores, the network facts of the player's machine, and the
// three objects that make the player act: the entity it controls (mMainEntity), the brain
// (a ZOLocalBrain where the player is controlled, a ZOLocalBrainProxy elsewhere) and the avatar
// logic (ZOAvatarLogic on the authority, its proxy on clients), both held as their interfaces.
//
// The authority creates avatars (the game logic); clients get copies through object creation and
// member replication, and react to the members that arrive in OnMemberVarReplicated. The
// universe lists every avatar in mAvatars and the local players' avatars in mLocalPlayerAvatars.
//
// mTeam is typed but registered as a plain object reference: the team's members refer back to
// avatars, so one of the two classes is bound before the other exists. mConnection is a
// pointer to the connection object, which is not reflected. mAvatarLogic is reported when it
// arrives: a game avatar keeps its own view of the logic in step with it.
#pragma once

#include "engine/net/NetworkObject.h"
#include "engine/net/ParamBlocks.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZOLocalBrain;
class ZOTeam;
class ZUNetConnection;

// The name of an avatar whose player has not sent a name yet.
extern const ZChar* const kPlayerJoiningName;

#define ZOAVATAR_MEMBERS(X)                                                                \
  X(Member, ZEEntity*, mMainEntity, ZREFL_CLASS(ZEEntity), 0x18)                              \
  X(Member, ZOLocalBrainInterface*, mBrain, ZREFL_CLASS(ZOLocalBrainInterface), 0x18)         \
  X(Member, ZOAvatarLogicInterface*, mAvatarLogic, ZREFL_CLASS(ZOAvatarLogicInterface), 0x18) \
  X(Member, ZUString, mPlayerName, ZREFL_PRIM(String), 0x18)                                  \
  X(Member, ZOTeam*, mTeam, ZREFL_CLASS(ZOObject), 0x18)                                      \
  X(Member, ZPInt, mScore, ZREFL_PRIM(Int), 0x10)                                             \
  X(Member, ZPInt, mAssists, ZREFL_PRIM(Int), 0x10)                                           \
  X(Member, ZPInt, mDeaths, ZREFL_PRIM(Int), 0x10)                                            \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, ZPBool, mIsHumanControlled, ZREFL_PRIM(Bool), 0x10)                                \
  X(Member, ZPBool, mHasLoadedSector, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, ZPBool, mHasBeenWelcomed, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, ZPBool, mRemoveMeFromAvatarList, ZREFL_PRIM(Bool), 0x18)                          \
  X(Member, ZPFloat, mReplicationAwarenessRadius, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZCOnlineId, mOnlineID, ZREFL_RECORD(ZCOnlineId), 0x18)                            \
  X(Member, ZPBool, mNeedsVoiceConnectionCreated, ZREFL_PRIM(Bool), 0x0)                      \
  X(Member, ZPBool, mHasJoinedGame, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, ZPBool, mIsNextHost, ZREFL_PRIM(Bool), 0x18)                                      \
  X(Member, ZPInt, mPacifistCapturePoints, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZPBool, mShotOrDied, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZPBool, mWasInvited, ZREFL_PRIM(Bool), 0x10)                                      \
  X(Member, ZUNetConnection*, mConnection, ZREFL_PRIM(PtrMirror), 0x1)                        \
  X(Member, ZPInt, mFlagshipScoreForDeathmatch, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, ZPInt, mCompoundScore, ZREFL_PRIM(Int), 0x10)                                     \
  X(Member, ZPFloat, mIncomingPacketLoss, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mOutgoingPacketLoss, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mLatency, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZUArray<uint8>, mIPAddress, ZREFL_PRIM(Byte), 0x10)                               \
  X(Member, ZPInt, mListenPort, ZREFL_PRIM(Int), 0x18)                                        \
  X(Member, ZPBool, mDoesConsumePlayerSlot, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZCVector3, mLastKnownLocation, ZREFL_RECORD(ZCVector3), 0x0)                      \
  X(Member, ZPBool, mHasHeadset, ZREFL_PRIM(Bool), 0x10)                                      \
  X(Member, ZPBool, mSwapTeamFailed, ZREFL_PRIM(Bool), 0x0)

class ZOAvatar : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOAVATAR_MEMBERS)

  ZOAvatar();
  ~ZOAvatar() override;

  // Virtual operations, in slot order: the network object's that the avatar overrides, then its
  // own.
  // mPlayerName = "[PlayerJoining]", then the network object's behaviour.
  void PostCreate() override;
  // The network object's behaviour, then the avatar leaves the universe's mAvatars.
  void HandleNoLongerExistsOnHost() override;
  // A client made this avatar from the host's message: it joins mAvatars and, when the player
  // has an address, its voice connection is created or marked as still to be created.
  void HandleClientReceivedReplication() override;
  // A client's reactions to one replicated member (by identifier); other members do nothing.
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  // Called after every team-switch request; nothing here.
  virtual void OnSwitchTeamsHandled() {}
  // mTeam and mFaction from the team; replicated from the host; the main entity dies on its
  // next tick so the player respawns for the new team.
  virtual void SetTeam(ZOTeam* inTeam);
  // inOther exists and has the same (IsFriendly) or another (IsEnemy) mFaction.
  virtual bool IsFriendly(ZOAvatar* inOther);
  virtual bool IsEnemy(ZOAvatar* inOther);
  // The player leaves the game (on every machine): its entities are destroyed, it leaves its
  // team and mAvatars, a human's connection is removed, and the next host is handed on.
  virtual void RemoveFromGame();
  // Two operations for the game module's avatars; nothing here.
  virtual void ReservedOperation1() {}
  virtual void ReservedOperation2() {}
  // Whether movement at inLocation matters to this player; the base answers true.
  virtual bool IsLocationRelevant(const ZCVector3& inLocation);

  bool IsHumanControlled() const { return mIsHumanControlled != 0; }
  bool IsAIControlled() const { return mIsHumanControlled == 0; }
  // mBrain is a ZOLocalBrain (a player of this machine, human or bot).
  bool HasLocalBrain() const;
  ZOLocalBrain* GetLocalBrain() const;
  // The local brain's ReleaseLocalState; nothing for a proxy or without a brain.
  void ReleaseLocalBrainState();

  ZREFL_REFLECTED_CLASS(ZOAvatar)
};

// Whether another player's machine can be reached for a peer connection: its listen port is
// known, and so is its address: the online identity in an online game, the address record the
// host replicated (mIPAddress) in a local-network game, where players have no identity.
bool ZFIsAvatarPeerReachable(const ZOAvatar* inAvatar);
// The port a peer connection to the player goes to: its published listen port; in a
// local-network game whose player published none (a pilot that does not listen), the port of the
// host's address record, which is where the player's one socket sent its HELLO from. 0: none.
int32 ZFGetAvatarPeerPort(const ZOAvatar* inAvatar);
// Once this machine has a player of its own: hooks the host's player up to the host connection
// and opens the peer connections put off until then (mNeedsVoiceConnectionCreated) to every
// player that is now reachable.
void ZFConnectWaitingPeers();

// Whether the 20 bytes of an online identity are all zero (no identity).
bool ZFIsOnlineIdEmpty(const ZCOnlineId& inOnlineID);
// The first 8 bytes of an online identity as a 64-bit number (little-endian).
uint64 ZFGetOnlineIdNumber(const ZCOnlineId& inOnlineID);

// What the avatars, brains and the session ask of the voice layer (which ZFInitVoice installs):
// whether a controller has a voice input device, add a remote talker, play the voice bytes of a
// remote talker on a local controller (-1: none), close the voice session with a connection's
// platform user (its mVoiceChatState), and take the frame captured since the last call (1 with
// the frame, length included; 0 with none). The defaults answer no device, no frame and do
// nothing.
struct ZCVoiceLayerHooks
{
  bool (*mHasVoiceInput)(int32 inController);
  void (*mAddRemoteTalker)(uint64 inTalkerID);
  void (*mSubmitRemoteVoiceData)(const uint8* inData, int32 inLength, int32 inController, uint64 inTalkerID);
  void (*mCloseVoiceSession)(ZUNetConnection* inConnection);
  int32 (*mGetLocalVoiceData)(int32 inController, const uint8** outFrame, int32* outLength);
};
extern ZCVoiceLayerHooks gVoiceLayerHooks;
extern const ZCVoiceLayerHooks kDefaultVoiceLayerHooks;

// The real answers of the connection hooks of engine/net/AvatarPending.h (their defaults).
bool ZFAvatarConnectionHasLoadedAvatar(ZUNetConnection* inConnection);
void ZFAvatarPlayReceivedVoice(const uint8* inData, int32 inLength, ZUNetConnection* inConnection);

// The first avatar of the universe whose mConnection is inConnection, or null (the engine
// object's GetAvatarForConnection).
ZOAvatar* ZFGetAvatarForConnection(ZUNetConnection* inConnection);
