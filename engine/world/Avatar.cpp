#include "engine/world/Avatar.h"

#include "engine/world/Entities.h"
#include "engine/world/LocalBrain.h"

ZR_DEFINE_CLASS(ZOAvatar, ZOAVATAR_MEMBERS)

const ZChar* const kPlayerJoiningName = u"[PlayerJoining]";

ZOAvatar::ZOAvatar()
    : mMainEntity(nullptr), mBrain(nullptr), mAvatarLogic(nullptr), mTeam(nullptr), mConnection(nullptr)
{
}

ZOAvatar::~ZOAvatar() = default;

void ZOAvatar::PostCreate()
{
  mPlayerName = kPlayerJoiningName;
  ZONetworkObject::PostCreate();
}

void ZOAvatar::HandleNoLongerExistsOnHost()
{
  ZONetworkObject::HandleNoLongerExistsOnHost();
}

void ZOAvatar::HandleClientReceivedReplication()
{
}

void ZOAvatar::OnMemberVarReplicated(const ZUID&)
{
}

void ZOAvatar::SetTeam(ZOTeam* inTeam)
{
  mTeam = inTeam;
}

bool ZOAvatar::IsFriendly(ZOAvatar* inOther)
{
  return inOther && inOther->mFaction == mFaction;
}

bool ZOAvatar::IsEnemy(ZOAvatar* inOther)
{
  return inOther && inOther->mFaction != mFaction;
}

void ZOAvatar::RemoveFromGame()
{
}

bool ZOAvatar::IsLocationRelevant(const ZCVector3&)
{
  return true;
}

bool ZOAvatar::HasLocalBrain() const
{
  return GetLocalBrain() != nullptr;
}

ZOLocalBrain* ZOAvatar::GetLocalBrain() const
{
  return nullptr;
}

void ZOAvatar::ReleaseLocalBrainState()
{
}

bool ZFIsOnlineIdEmpty(const ZCOnlineId& inOnlineID)
{
  for (uint8 byte : inOnlineID.mData)
    if (byte)
      return false;
  return true;
}

uint64 ZFGetOnlineIdNumber(const ZCOnlineId& inOnlineID)
{
  uint64 number = 0;
  for (int32 i = 7; i >= 0; --i)
    number = (number << 8) | inOnlineID.mData[i];
  return number;
}

namespace
{
bool NoVoiceInput(int32)
{
  return false;
}
void NoRemoteTalker(uint64)
{
}
void DropRemoteVoice(const uint8*, int32, int32, uint64)
{
}
}  // namespace

const ZCVoiceLayerHooks kDefaultVoiceLayerHooks = {&NoVoiceInput, &NoRemoteTalker, &DropRemoteVoice};
ZCVoiceLayerHooks gVoiceLayerHooks = kDefaultVoiceLayerHooks;

bool ZFAvatarConnectionHasLoadedAvatar(ZUNetConnection*)
{
  return false;
}

void ZFAvatarPlayReceivedVoice(const uint8*, int32, ZUNetConnection*)
{
}
