// The engine object: the one ZOZarnith, created by start-up from the class "Engine.ZOZarnith"
// (in editor mode "Editor.ZOZarnithEditor", a class in data that derives from it and adds no
// code) and reached through gZarnith from then to shutdown. It holds the engine-wide settings,
// the default objects, the next-game configuration, the game logic, the network role and the
// session state, runs the console commands and the per-frame Tick, and listens on channel 0 of
// every connection. Its members are reflected: their values come from the class's template in
// data, and the constructor only leaves the arrays and strings empty.
//
// A member whose class does not exist yet is declared with the nearest existing base as its
// type; the comment beside it names the class it becomes.
#pragma once

#include "engine/core/GameFlow.h"
#include "engine/net/EngineNetworking.h"
#include "engine/net/NetChannel.h"
#include "engine/render/DebugText.h"
#include "engine/render/EngineTextures.h"
#include "engine/ui/MessageBoxHelper.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZUAudioSource;
class ZUNetConnection;
class ZOAvatar;
class ZUCameraView;
class ZONetworkObject;
class ZUPacketOutputStream;

// Network roles (mNetPlayType).
enum ENetPlayType
{
  ENPT_SinglePlayer = 0,
  ENPT_Host = 1,
  ENPT_Client = 2,
};

// Object references typed ZOObject* become, in order of appearance:
//   mTextExpansionTextures, mWhiteTexture, mDefaultTexture, mMenuCheckTexture,
//   mMenuRightArrowTexture, mDepthStencilBuffer: ZOTexture
//   mGameLogic: ZOGameLogic               mPostponedDistortionSet: donks (ZOVisibleDonk)
//   mDefaultMaterial, mInvisibleDonkEditorMaterial, mDonkIDMaterial,
//   mDefaultSpriteMaterial: ZOMaterial    mGlyphRecognizer: ZOGlyphRecognizer
//   mDefaultRigidMeshSubstance: ZOSubstance   mDefaultTerrainMesh: ZOTerrainMesh
//   mCubeMesh, mSphereMesh: ZORigidMesh   mBigFont, mMidFont, mLittleFont, mLittleFontBold: ZOFont
//   mInputHandler: ZOInputHandler         mCommanderScreen, mMemoryCardFullMenu,
//   mMemoryCardRemovedMenu, mNotOnlineMenu, mDisconnectedScreen: ZOUIScreen
//   mShaderTable: ZOShaderTable           mCubeMapRenderersNeedingUpdate: ZECubeMapRenderer
//   mObjectsToReplicate: ZONetworkObject  mCurrentBackgroundMusicSound,
//   mPreviousBackgroundMusicSound: ZOSound
// mMemberVarNubbins holds ZCUIMemberVarNubbin records once the user interface lands.
#define ZOZARNITH_MEMBERS(X)                                                                  \
  X(Interface, ZIChannelListener, 0x1)                                                        \
  X(Member, ZUString, mActionForWhichAwaitingKey, ZR_PRIM(String), 0x0)                       \
  X(Member, int32, mToolMode, ZR_PRIM(Int), 0x0)                                              \
  X(Member, float, mTimeToDisplaySaveUntil, ZR_PRIM(Float), 0x0)                              \
  X(Member, float, mGiveUpHostMigrationTime, ZR_PRIM(Float), 0x0)                             \
  X(Member, float, mTimeToDisplayLoadUntil, ZR_PRIM(Float), 0x0)                              \
  X(Member, int32, mHandleDebugInputActions, ZR_PRIM(Bool), 0x0)                              \
  X(Member, int32, mEnableCommander, ZR_PRIM(Bool), 0x0)                                      \
  X(Member, int32, mInOnlineOnlyMenu, ZR_PRIM(Bool), 0x0)                                     \
  X(Member, int32, mHasProceededToMainMenu, ZR_PRIM(Bool), 0x0)                               \
  X(Member, int32, mEnableCameraRenderingWhenFinishedLoading, ZR_PRIM(Bool), 0x0)             \
  X(Member, int32, mDisconnectedFromNetwork, ZR_PRIM(Bool), 0x0)                              \
  X(Member, int32, mAnotherThreadWantsToToggleFullScreen, ZR_PRIM(Bool), 0x0)                 \
  X(Member, ZUArray<ZOObject*>, mTextExpansionTextures, ZR_CLASS(ZOObject), 0x0)              \
  X(Member, ZUString, mErrorMessage, ZR_PRIM(String), 0x0)                                    \
  X(Member, int32, mDidFinishLoadingThreaded, ZR_PRIM(Bool), 0x0)                             \
  X(Member, int32, mGameIsFullErrorUp, ZR_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mIsLoadingThreaded, ZR_PRIM(Bool), 0x0)                                    \
  X(Member, int32, RecievedErrorWhileLoading, ZR_PRIM(Bool), 0x0)                             \
  X(Member, int32, mShouldDrawVectorGraphics, ZR_PRIM(Bool), 0x0)                             \
  X(Member, ZUArray<ZCDebugTextRecord>, mDebugTextRecords, ZR_RECORD(ZCDebugTextRecord), 0x0) \
  X(Member, ZOGameConfiguration*, mNextGame, ZR_CLASS(ZOGameConfiguration), 0x0)              \
  X(Member, float, mDelayToResendHelloAsClient, ZR_PRIM(Float), 0x0)                          \
  X(Member, float, mTimeToResendHelloAsClient, ZR_PRIM(Float), 0x0)                           \
  X(Member, ZUArray<ZOFoundGame*>, mFoundGames, ZR_CLASS(ZOFoundGame), 0x0)                   \
  X(Member, ZOObject*, mGameLogic, ZR_CLASS(ZOObject), 0x0)                                   \
  X(Member, ZOObject*, mWhiteTexture, ZR_CLASS(ZOObject), 0x0)                                \
  X(Member, ZOObject*, mDefaultTexture, ZR_CLASS(ZOObject), 0x0)                              \
  X(Member, ZCEngineTextures, mEngineTextures, ZR_RECORD(ZCEngineTextures), 0x0)              \
  X(Member, ZUArray<ZOObject*>, mPostponedDistortionSet, ZR_CLASS(ZOObject), 0x0)             \
  X(Member, ZOObject*, mDefaultMaterial, ZR_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mGlyphRecognizer, ZR_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mDefaultRigidMeshSubstance, ZR_CLASS(ZOObject), 0x0)                   \
  X(Member, int32, mUsePostProcessing, ZR_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mDrawCoordinateAxes, ZR_PRIM(Bool), 0x0)                                   \
  X(Member, int32, mUseShadows, ZR_PRIM(Bool), 0x0)                                           \
  X(Member, int32, mUseDistortionPass, ZR_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mUseSinglePassLighting, ZR_PRIM(Bool), 0x0)                                \
  X(Member, int32, mUseDepthTextureShadowMap, ZR_PRIM(Bool), 0x0)                             \
  X(Member, int32, mNetPlayType, ZR_PRIM(Int), 0x0)                                           \
  X(Member, ZOObject*, mDefaultTerrainMesh, ZR_CLASS(ZOObject), 0x0)                          \
  X(Member, ZOObject*, mInvisibleDonkEditorMaterial, ZR_CLASS(ZOObject), 0x0)                 \
  X(Member, ZOObject*, mDonkIDMaterial, ZR_CLASS(ZOObject), 0x0)                              \
  X(Member, ZUID, mDonkIDParamName, ZR_PRIM(ID), 0x0)                                         \
  X(Member, ZUArray<ZCFloatColor>, mSelectionColors, ZR_RECORD(ZCFloatColor), 0x0)            \
  X(Member, ZOObject*, mCubeMesh, ZR_CLASS(ZOObject), 0x0)                                    \
  X(Member, ZOObject*, mSphereMesh, ZR_CLASS(ZOObject), 0x0)                                  \
  X(Member, ZOObject*, mDefaultSpriteMaterial, ZR_CLASS(ZOObject), 0x0)                       \
  X(Member, ZUString, mTextToExecute, ZR_PRIM(String), 0x0)                                   \
  X(Member, ZOObject*, mBigFont, ZR_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZOObject*, mMidFont, ZR_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZOObject*, mLittleFont, ZR_CLASS(ZOObject), 0x0)                                  \
  X(Member, ZOObject*, mLittleFontBold, ZR_CLASS(ZOObject), 0x0)                              \
  X(Member, ZOObject*, mInputHandler, ZR_CLASS(ZOObject), 0x0)                                \
  X(Member, ZOObject*, mCommanderScreen, ZR_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mMemoryCardFullMenu, ZR_CLASS(ZOObject), 0x0)                          \
  X(Member, ZOObject*, mMemoryCardRemovedMenu, ZR_CLASS(ZOObject), 0x0)                       \
  X(Member, ZCMessageBoxHelper, mMessageBoxHelper, ZR_RECORD(ZCMessageBoxHelper), 0x0)        \
  X(Member, ZOObject*, mShaderTable, ZR_CLASS(ZOObject), 0x0)                                 \
  X(Member, ZUArray<ZCRenderTarget>, mRenderTargets, ZR_RECORD(ZCRenderTarget), 0x0)          \
  X(Member, ZOObject*, mDepthStencilBuffer, ZR_CLASS(ZOObject), 0x0)                          \
  X(Member, int32, mDepthStencilBufferIsEnabled, ZR_PRIM(Bool), 0x0)                          \
  X(Member, ZUArray<ZOObject*>, mCubeMapRenderersNeedingUpdate, ZR_CLASS(ZOObject), 0x0)      \
  X(Member, int32, mShouldUseCameraCuts, ZR_PRIM(Bool), 0x0)                                  \
  X(Member, float, mMenuNubbinSize, ZR_PRIM(Float), 0x0)                                      \
  X(Member, ZOObject*, mMenuCheckTexture, ZR_CLASS(ZOObject), 0x0)                            \
  X(Member, ZOObject*, mMenuRightArrowTexture, ZR_CLASS(ZOObject), 0x0)                       \
  X(Member, ZUArray<ZOObject*>, mObjectsToReplicate, ZR_CLASS(ZOObject), 0x0)                 \
  X(Member, ZUString, mServerIP, ZR_PRIM(String), 0x0)                                        \
  X(Member, int32, mServerHostPort, ZR_PRIM(Int), 0x0)                                        \
  X(Member, int32, mServerHostSneakyPort, ZR_PRIM(Int), 0x0)                                  \
  X(Member, ZUArray<ZOObject*>, mMemberVarNubbins, ZR_CLASS(ZOObject), 0x0)                   \
  X(Member, uint32, mFrameCount, ZR_PRIM(UInt), 0x0)                                          \
  X(Member, int32, mIsPaused, ZR_PRIM(Bool), 0x0)                                             \
  X(Member, float, mTimeOfLastGC, ZR_PRIM(Float), 0x0)                                        \
  X(Member, float, mTimeBetweenGC, ZR_PRIM(Float), 0x0)                                       \
  X(Member, ZUArray<ZCLevelContainerRequirement>, mLevelContainerRequirements,                \
    ZR_RECORD(ZCLevelContainerRequirement), 0x0)                                              \
  X(Member, ZUString, mPendingSectorName, ZR_PRIM(String), 0x0)                               \
  X(Member, int32, mProbablyPreloadedSector, ZR_PRIM(Bool), 0x0)                              \
  X(Member, int32, mWelcomeReceived, ZR_PRIM(Bool), 0x0)                                      \
  X(Member, int32, mHelloAttemptsSent, ZR_PRIM(Int), 0x0)                                     \
  X(Member, float, mTimeSinceLastHello, ZR_PRIM(Float), 0x0)                                  \
  X(Member, int32, mTeamSpeakOnly, ZR_PRIM(Bool), 0x0)                                        \
  X(Member, int32, mFakeVoicePacketsPerSecond, ZR_PRIM(Int), 0x0)                             \
  X(Member, ZUAudioSource*, mCurrentBackgroundMusic, ZR_PRIM(PtrMirror), 0x3)                 \
  X(Member, ZUAudioSource*, mPreviousBackgroundMusic, ZR_PRIM(PtrMirror), 0x3)                \
  X(Member, float, mCurrentBackgroundMusicVolume, ZR_PRIM(Float), 0x0)                        \
  X(Member, float, mPreviousBackgroundMusicVolume, ZR_PRIM(Float), 0x0)                       \
  X(Member, float, mBackgroundMusicTransitionTime, ZR_PRIM(Float), 0x0)                       \
  X(Member, ZOObject*, mCurrentBackgroundMusicSound, ZR_CLASS(ZOObject), 0x0)                 \
  X(Member, ZOObject*, mPreviousBackgroundMusicSound, ZR_CLASS(ZOObject), 0x0)                \
  X(Member, ZOObject*, mNotOnlineMenu, ZR_CLASS(ZOObject), 0x0)                               \
  X(Member, float, mDefaultSoundMaxFalloffDistance, ZR_PRIM(Float), 0x0)                      \
  X(Member, float, mDefaultSoundMinFalloffDistance, ZR_PRIM(Float), 0x0)                      \
  X(Member, int32, mShouldShowNetDebugText, ZR_PRIM(Bool), 0x0)                               \
  X(Member, float, mStandardEarsHeight, ZR_PRIM(Float), 0x0)                                  \
  X(Member, float, mUniverseMapEarsHeight, ZR_PRIM(Float), 0x0)                               \
  X(Member, ZOObject*, mDisconnectedScreen, ZR_CLASS(ZOObject), 0x0)                          \
  X(Member, int32, mShouldSimulateInternetConditions, ZR_PRIM(Bool), 0x0)

class ZOZarnith : public ZOObject, public ZIChannelListener
{
public:
  ZR_DECLARE_MEMBERS(ZOZARNITH_MEMBERS)

  ~ZOZarnith() override;

  // Virtual operations, in slot order after ZOObject's.
  virtual ZOZarnith* AsZarnith();
  virtual int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  virtual int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue);
  virtual int32 ExecuteCommand(const ZChar* inCommand);
  virtual void OnEditorViewRendered(ZUCameraView* inView, void* inViewData, int32 inIsFirstPass);
  virtual void OnEditorViewSetUp(ZUCameraView* inView);
  virtual void OnEditorViewSetUpDone(ZUCameraView* inView);
  virtual int32 Tick();
  virtual void Init();
  virtual void Shutdown();
  virtual void OnObjectChanged(ZOObject* inObject, const ZChar* inWhat);
  virtual int32 QueryViewSetting(const ZChar* inQuery, int32& outValue);
  virtual void UnusedOperation1();
  virtual void OnSectorUnloading(ZOSector* inSector);
  virtual void UnusedOperation2();
  virtual void UpdateNetworking();
  virtual int32 HandleThumbnailPress(int32 inButtonState1, int32 inButtonState2, int32 inValue1,
                                     int32 inValue2);
  virtual float UnusedOperation3(int32 inValue1, int32 inValue2);

  // Main thread, once the load thread has set mDidFinishLoadingThreaded: ends the threaded
  // load (clears mIsLoadingThreaded, camera rendering, start-up screens, physics settings,
  // the containers' read buffers).
  void HandleSectorFinishedLoading();
  // The containers the level needs, for joining clients (comes with networking).
  void BuildLevelContainerRequirements();

  // The channel-0 listener: the session dispatch.
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override;
  bool IsAcceptingPackets() override;
  void ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream) override;

  // Session packet handlers; each reads its packet after the kind byte.
  void HandleObjectUpdatePacket(ZUBasePacketInputStream& inStream);
  void HandleEntityNetChannelPacket(ZUBasePacketInputStream& inStream);
  void HandleDestroyedEntityChannelsPacket(ZUBasePacketInputStream& inStream);
  void HandleMigrateSessionPacket(ZUBasePacketInputStream& inStream);
  void HandleLevelRequirementsPacket(ZUBasePacketInputStream& inStream);
  void HandleEndLevelRequirementsPacket(ZUBasePacketInputStream& inStream);
  void HandleHelloPacket(ZUBasePacketInputStream& inStream);
  void HandleLoadSectorPacket(ZUBasePacketInputStream& inStream);
  void HandleNewHostPacket(ZUBasePacketInputStream& inStream);
  void HandlePleaseReconnectLaterPacket(ZUBasePacketInputStream& inStream);

  // Host migration (client): connection 0 is lost; this machine takes over, waits for the
  // next host's NEW_HOST, or ends the session.
  void HandleConnectionToServerLost();
  // Tick: a client still waiting for a new host at mGiveUpHostMigrationTime ends the session.
  void CheckHostMigrationGiveUp();

  // LAN advertisement of a hosted system-link game, and the searcher's list of games heard.
  // A found game's texts are at most kMaxFoundGameText units; mFoundGames keeps at most
  // kMaxFoundGames, dropping the one heard longest ago.
  static const int32 kMaxFoundGames = 64;
  static const int32 kMaxFoundGameText = 256;
  void AdvertiseGame();
  void ReceiveFoundGame(ZUBasePacketInputStream& inStream);
  // UpdateNetworking starts sockets and replaces the discovery data the main thread sends, so
  // the load thread only asks for it; the main thread runs it at the load's hand-over.
  void RequestUpdateNetworking();
  void RunRequestedUpdateNetworking();
  // Tick: while the net manager searches, games not heard for 3.1 broadcast intervals leave
  // mFoundGames.
  void ExpireFoundGames();

  // Ends one connection in the session's terms (also the connection monitor's reaction).
  void SeverConnection(ZUNetConnection* inConnection);
  // Ends the whole session locally; mNetPlayType is left as it is.
  void EndNetSession();
  // Kind-34 packets for the universe's destroyed entity channels (none when the list is empty).
  void SendDestroyedEntityChannels(ZUNetConnection* inConnection);
  // mLevelContainerRequirements as kind-16 packets, each under 1000 bytes, built in ioStream
  // (emptied before each) and sent reliably.
  void SendLevelRequirements(ZUNetConnection* inConnection, ZUPacketOutputStream& ioStream);

  // Hosting and joining.
  void BecomeNetHost();
  void JoinNetGame(const ZUString& inAddress, uint16 inPort, uint16 inSneakyPort);
  uint16 GetGamePort();
  void UpdateHello();
  bool CheckLevelContainerRequirements();

  // Per-frame networking: the frame's creates to ready clients, then every connection flushed.
  void ReplicatePendingObjects();
  // A client's references that waited for inObject's channel now point at it.
  void ResolvePendingReferences(ZONetworkObject* inObject);
  // Network objects loaded by the load thread took their channel IDs there; the main thread
  // queues (host) or binds (client) them in load order once the load has finished.
  void RegisterLoadedNetworkObjects();

  // mInputHandler of the class [Input] InputHandler names (default "Engine.ZOInputHandler");
  // none in editor mode. A name that finds no class stops the program.
  void CreateInputHandler();

  // Network role.
  bool IsHost() const { return mNetPlayType == ENPT_Host; }
  bool IsClient() const { return mNetPlayType == ENPT_Client; }
  bool IsAuthority() const { return mNetPlayType != ENPT_Client; }
  void SetNetPlayType(int32 inType) { mNetPlayType = inType; }
  bool IsHostLoadingNextGame() const { return IsHost() && mNextGame && mNextGame->mShouldLoadNow; }
  // The diagnostic lines of a connection the net manager removes.
  void LogConnectionRemoval(ZUNetConnection* inConnection);
  // The first avatar of the universe whose mConnection is inConnection, or null (defined with
  // the avatar).
  ZOAvatar* GetAvatarForConnection(ZUNetConnection* inConnection);

  // mErrorMessage = the localized text of inTextKey (empty for null); with a box key, also
  // shows its localized text in an OK box.
  void SetErrorMessage(const ZChar* inTextKey, const ZChar* inBoxKey);
  // Pauses or resumes a running single-player game and calls the game logic's pause menu.
  void TogglePause();
  // In a network game that is not a local-network one, with the active player not signed in to
  // the online service: the "SignedOut" error and box and the return to the start sector (not
  // when a return is already counting down); 1. Otherwise 0.
  int32 CheckSignedOut();
  // The render viewport and the 2D projection become the rectangle (pixels), the projection's
  // as fractions of render target 0. Nothing while there is no render target to measure by.
  void SetViewportRect(const ZCRect& inRect);
  // Cross-fades from the current music to inSound (null: to silence). Nothing without an audio
  // driver.
  void PlayBackgroundMusic(ZOObject* inSound);
  // The per-frame step of the cross-fade (engine tick).
  void UpdateBackgroundMusic();

private:
  void LoadShaderTable();

public:
  ZR_REFLECTED_CLASS(ZOZarnith)
};

// The game logic's side of pausing: its stage, whether its scoreboard shows, and its pause-menu
// slot. The defaults ask the game logic (an object of another class answers stage 0, so pausing
// does nothing); tests swap them.
struct ZCGameLogicPauseHooks
{
  int32 (*mGetGameStage)(ZOObject* inGameLogic);
  int32 (*mIsScoreBoardShowing)(ZOObject* inGameLogic);
  void (*mOnPauseToggled)(ZOObject* inGameLogic);
};
extern ZCGameLogicPauseHooks gGameLogicPauseHooks;
extern const ZCGameLogicPauseHooks kDefaultGameLogicPauseHooks;

// The input handler's two operations (mInputHandler). The defaults call the handler's own
// operations when it is a ZOInputHandler and consume nothing otherwise; tests put their own in.
struct ZCInputHandlerHooks
{
  int32 (*mHandleInput)(ZOObject* inHandler, int32 inController, int32 inCode, int32 inEventType,
                        float inValue);
  int32 (*mHandleAnalogInput)(ZOObject* inHandler, int32 inController, int32 inCode, int32 inEventType,
                              float inValue);
};
extern ZCInputHandlerHooks gInputHandlerHooks;
extern const ZCInputHandlerHooks kDefaultInputHandlerHooks;

// What the signed-out check needs of services that come later: the sign-in state of the
// profile manager's active controller (2: signed in to the online service) and the next game's
// return to the start sector. The defaults answer as the profile manager's base does (1: signed
// in locally) and return nowhere until game flow exists.
struct ZCSignedOutHooks
{
  int32 (*mGetActiveSignInState)();
  void (*mReturnToStartSector)(ZOGameConfiguration* inNextGame);
};
extern ZCSignedOutHooks gSignedOutHooks;
extern const ZCSignedOutHooks kDefaultSignedOutHooks;

// The data folders' switch as the file manager sees it: [Game] UseCookedFolder, and never while
// the renderer caches material usage.
int32 ZFUseCookedFolder();

// The object at a dotted path (its containers loaded when needed), only when its class is
// inClass or derives from it; null otherwise or when the class does not exist.
ZOObject* ZFFindObjectOfClass(ZOClass* inClass, const ZChar* inPath);

// The stand-in the stream loader uses for a missing referenced object of that class: the cube
// mesh for a rigid-mesh class (or one derived from it), the default material for the material
// class, the default texture for the texture class; null for any other class.
ZOObject* ZFGetDefaultObjectForClass(ZOClass* inClass);

// The engine object, from its creation by start-up to shutdown; null before and after.
extern ZOZarnith* gZarnith;
