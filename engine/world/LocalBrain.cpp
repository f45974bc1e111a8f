#include "engine/world/LocalBrain.h"

ZR_DEFINE_CLASS(ZOLocalBrain, ZOLOCALBRAIN_MEMBERS)
ZR_DEFINE_CLASS(ZOLocalBrainProxy, ZOLOCALBRAINPROXY_MEMBERS)

ZOLocalBrain::ZOLocalBrain()
    : mAvatar(nullptr), mHUDScreenTemplate(nullptr), mHUDScreen(nullptr), mCameraView(nullptr), mEars(nullptr)
{
}

ZOLocalBrain::~ZOLocalBrain() = default;

void ZOLocalBrain::Delete()
{
  ReleaseLocalState();
  ZOProxyableNetworkObject::Delete();
}
void ZOLocalBrain::PostCreate()
{
  CreateEars();
  ZOProxyableNetworkObject::PostCreate();
}
bool ZOLocalBrain::ShouldReplicateToAvatar(ZOAvatar*)
{
  return false;
}
void ZOLocalBrain::HandleNoLongerExistsOnHost()
{
  ZOProxyableNetworkObject::HandleNoLongerExistsOnHost();
  ReleaseLocalState();
}
void ZOLocalBrain::HandleClientReceivedReplication()
{
}
void ZOLocalBrain::BindKeyToAction(int32, const ZUString&)
{
}
void ZOLocalBrain::ShowMessage(const ZUString&)
{
}
void ZOLocalBrain::UpdateAvatarNetStats()
{
}
void ZOLocalBrain::OnSpawned()
{
}
void ZOLocalBrain::OnGameEnded()
{
}
void ZOLocalBrain::ClearPerBrainInvisibility(const ZUArray<ZOVisibleDonk*>&)
{
}
int32 ZOLocalBrain::HandleInput(int32, int32, int32, float)
{
  return 0;
}
int32 ZOLocalBrain::HandleAnalogInput(int32, int32, int32, float)
{
  return 0;
}
void ZOLocalBrain::CreateHUDScreen()
{
}
void ZOLocalBrain::ReleaseLocalState()
{
}
void ZOLocalBrain::ApplyLookInput(int16, int16)
{
}
void ZOLocalBrain::LoadVolumeSettings()
{
}
void ZOLocalBrain::ApplyVolumeSettings()
{
}
bool ZFHasMoreBrainMessages()
{
  return false;
}
bool ZFPopBrainMessage()
{
  return false;
}

ZPInt ZOLocalBrain::AddVelocity(const ZCVector3&)
{
  return 0;
}
ZPInt ZOLocalBrain::ResendHelloAsClient()
{
  return 0;
}
ZPInt ZOLocalBrain::UnlockAchievement(ZPInt)
{
  return 0;
}
ZPInt ZOLocalBrain::HandleFailedToSwapTeams()
{
  return 0;
}

ZPInt ZOLocalBrainProxy::AddVelocity(const ZCVector3&)
{
  return 0;
}
ZPInt ZOLocalBrainProxy::ResendHelloAsClient()
{
  return 0;
}
ZPInt ZOLocalBrainProxy::UnlockAchievement(ZPInt)
{
  return 0;
}
ZPInt ZOLocalBrainProxy::HandleFailedToSwapTeams()
{
  return 0;
}

// Through the interface base, so a derived class's override runs.
static ZOLocalBrainInterface* ZFLocalBrainInterfaceOf(ZOObject* inObject)
{
  return static_cast<ZOLocalBrain*>(inObject);
}

int32 InvokeAddVelocity(ZOObject* inObject, void* inParamBlock)
{
  ZCPBAddVelocity* block = static_cast<ZCPBAddVelocity*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->AddVelocity(block->inVelocity);
  return block->mReturnValue;
}

int32 InvokeResendHelloAsClient(ZOObject* inObject, void* inParamBlock)
{
  ZCPBResendHelloAsClient* block = static_cast<ZCPBResendHelloAsClient*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->ResendHelloAsClient();
  return block->mReturnValue;
}

int32 InvokeUnlockAchievement(ZOObject* inObject, void* inParamBlock)
{
  ZCPBUnlockAchievement* block = static_cast<ZCPBUnlockAchievement*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->UnlockAchievement(block->inAchievementId);
  return block->mReturnValue;
}

int32 InvokeHandleFailedToSwapTeams(ZOObject* inObject, void* inParamBlock)
{
  ZCPBHandleFailedToSwapTeams* block = static_cast<ZCPBHandleFailedToSwapTeams*>(inParamBlock);
  block->mReturnValue = ZFLocalBrainInterfaceOf(inObject)->HandleFailedToSwapTeams();
  return block->mReturnValue;
}
