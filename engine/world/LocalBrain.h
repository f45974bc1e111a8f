// The local brain (a player's brain on the machine that plays it) and its proxy, which stands
// for a brain on another machine. The brain's remotely callable operations are those of
// ZOLocalBrainInterface; for now every operation answers 0 and changes nothing
// (ResendHelloAsClient does nothing), and the proxy's forward nothing.
//
// References become: mAvatar: ZOAvatar; mHUDScreenTemplate, mHUDScreen: UI screens.
// mCameraView and mEars come with the render view and audio listener types.
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

#define ZOLOCALBRAIN_MEMBERS(X)                                             \
  X(Interface, ZOLocalBrainInterface, 0x1)                                  \
  X(Member, ZUArray<ZUString>, mPendingBrainMessages, ZR_PRIM(String), 0x0) \
  X(Member, ZUString, mBrainMessage, ZR_PRIM(String), 0x0)                  \
  X(Member, ZPBool, mIsControllerConnected, ZR_PRIM(Bool), 0x0)             \
  X(Member, ZPInt, mControllerId, ZR_PRIM(Int), 0x0)                        \
  X(Member, ZOObject*, mAvatar, ZR_CLASS(ZOObject), 0x0)                    \
  X(Member, ZOObject*, mHUDScreenTemplate, ZR_CLASS(ZOObject), 0x0)         \
  X(Member, ZPInt, mOwnerID, ZR_PRIM(Int), 0x0)                             \
  X(Member, ZCVector3, mLookLocation, ZR_RECORD(ZCVector3), 0x0)            \
  X(Member, ZCEulerRot, mLookRotation, ZR_RECORD(ZCEulerRot), 0x0)          \
  X(Member, ZOObject*, mHUDScreen, ZR_CLASS(ZOObject), 0x0)                 \
  X(Member, ZPFloat, mSFXVolumeScaler, ZR_PRIM(Float), 0x0)                 \
  X(Member, ZPFloat, mSPMusicVolumeScaler, ZR_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mMPMusicVolumeScaler, ZR_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mTimeWhenCanTransmitAndReceiveVoice, ZR_PRIM(Float), 0x0)

class ZOLocalBrain : public ZOProxyableNetworkObject, public ZOLocalBrainInterface
{
public:
  ZR_DECLARE_MEMBERS(ZOLOCALBRAIN_MEMBERS)

  ZOLocalBrain() : mAvatar(nullptr), mHUDScreenTemplate(nullptr), mHUDScreen(nullptr) {}

  ZOObject* GetInterfaceOwner() override { return this; }
  ZPInt AddVelocity(const ZCVector3& inVelocity) override;
  ZPInt ResendHelloAsClient() override;
  ZPInt UnlockAchievement(ZPInt inAchievementId) override;
  ZPInt HandleFailedToSwapTeams() override;

  ZR_REFLECTED_CLASS(ZOLocalBrain)
};

#define ZOLOCALBRAINPROXY_MEMBERS(X) X(Interface, ZOLocalBrainInterface, 0x1)

class ZOLocalBrainProxy : public ZOProxyableNetworkObject, public ZOLocalBrainInterface
{
public:
  ZR_DECLARE_MEMBERS(ZOLOCALBRAINPROXY_MEMBERS)

  ZOLocalBrainProxy() = default;

  ZOObject* GetInterfaceOwner() override { return this; }
  ZPInt AddVelocity(const ZCVector3& inVelocity) override;
  ZPInt ResendHelloAsClient() override;
  ZPInt UnlockAchievement(ZPInt inAchievementId) override;
  ZPInt HandleFailedToSwapTeams() override;

  ZR_REFLECTED_CLASS(ZOLocalBrainProxy)
};

// The call thunks of the interface's functions (on any object that implements it through
// ZOLocalBrain); a derived class's overrides run.
int32 InvokeAddVelocity(ZOObject* inObject, void* inParamBlock);
int32 InvokeResendHelloAsClient(ZOObject* inObject, void* inParamBlock);
int32 InvokeUnlockAchievement(ZOObject* inObject, void* inParamBlock);
int32 InvokeHandleFailedToSwapTeams(ZOObject* inObject, void* inParamBlock);
