// The engine object: the one ZOZarnith, created by start-up from the class "Engine.ZOZarnith"
// (in editor mode "Editor.ZOZarnithEditor", a class in data that derives from it and adds no
// code) and reached through gZarnith from then to shutdown. It holds the engine-wide settings,
// the default objects, the next-game configuration, the game logic, the network role and the
// session state, runs the console commands and the per-frame Tick, and listens on channel 0 of
// every connection. Its members are reflected: their values come from the class's template in
// data, and the constructor only leaves the arrays and strings empty.
//
// Some members are declared with a base of their class as their type (a plain object
// reference); the comment beside each names the class it holds.
#pragma once

#include "engine/audio/Sounds.h"
#include "engine/core/GameFlow.h"
#include "engine/session/EngineNetworking.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetRole.h"
#include "engine/session/LanDiscovery.h"
#include "engine/world/WorldEngineFace.h"
#include "engine/render/DebugText.h"
#include "engine/render/EngineTextures.h"
#include "engine/render/Fonts.h"
#include "engine/render/Materials.h"
#include "engine/render/ShaderTable.h"
#include "engine/render/Textures.h"
#include "engine/ui/MessageBoxHelper.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"
#include "engine/mesh/RigidMesh.h"

class ZUAudioSource;
class ZUNetConnection;
class ZOAvatar;
class ZUCameraView;
class ZECubeMapRenderer;
class ZONetworkObject;
class ZUPacketOutputStream;

// Object references typed ZOObject* become, in order of appearance:
//   mGameLogic: ZOGameLogic               mPostponedDistortionSet: donks (ZOVisibleDonk)
//   mGlyphRecognizer: ZOGlyphRecognizer
//   mDefaultRigidMeshSubstance: ZOSubstance   mDefaultTerrainMesh: ZOTerrainMesh
//   mCubeMesh, mSphereMesh: ZORigidMesh   mBigFont, mMidFont, mLittleFont, mLittleFontBold: ZOFont
//   mInputHandler: ZOInputHandler         mCommanderScreen, mMemoryCardFullMenu,
//   mMemoryCardRemovedMenu, mNotOnlineMenu, mDisconnectedScreen: ZOUIScreen
//   mShaderTable: ZOShaderTable           mCubeMapRenderersNeedingUpdate: ZECubeMapRenderer
//   mObjectsToReplicate: ZONetworkObject
// mMemberVarNubbins: the editor's member markers; nothing fills it here.
#define ZOZARNITH_MEMBERS(X)                                                                  \
  X(Interface, ZIChannelListener, 0x1)                                                        \
  X(Member, ZUString, mActionForWhichAwaitingKey, ZREFL_PRIM(String), 0x0)                       \
  X(Member, int32, mToolMode, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, float, mTimeToDisplaySaveUntil, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, float, mGiveUpHostMigrationTime, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, float, mTimeToDisplayLoadUntil, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, int32, mHandleDebugInputActions, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, int32, mEnableCommander, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, int32, mInOnlineOnlyMenu, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, int32, mHasProceededToMainMenu, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, int32, mEnableCameraRenderingWhenFinishedLoading, ZREFL_PRIM(Bool), 0x0)             \
  X(Member, int32, mDisconnectedFromNetwork, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, int32, mAnotherThreadWantsToToggleFullScreen, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, ZUArray<ZOTexture*>, mTextExpansionTextures, ZREFL_CLASS(ZOTexture), 0x0)              \
  X(Member, ZUString, mErrorMessage, ZREFL_PRIM(String), 0x0)                                    \
  X(Member, int32, mDidFinishLoadingThreaded, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, int32, mGameIsFullErrorUp, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mIsLoadingThreaded, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, int32, RecievedErrorWhileLoading, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, int32, mShouldDrawVectorGraphics, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, ZUArray<ZCDebugTextRecord>, mDebugTextRecords, ZREFL_RECORD(ZCDebugTextRecord), 0x0) \
  X(Member, ZOGameConfiguration*, mNextGame, ZREFL_CLASS(ZOGameConfiguration), 0x0)              \
  X(Member, float, mDelayToResendHelloAsClient, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mTimeToResendHelloAsClient, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZUArray<ZOFoundGame*>, mFoundGames, ZREFL_CLASS(ZOFoundGame), 0x0)                   \
  X(Member, ZOObject*, mGameLogic, ZREFL_CLASS(ZOObject), 0x0)                                   \
  X(Member, ZOTexture*, mWhiteTexture, ZREFL_CLASS(ZOTexture), 0x0)                                \
  X(Member, ZOTexture*, mDefaultTexture, ZREFL_CLASS(ZOTexture), 0x0)                              \
  X(Member, ZCEngineTextures, mEngineTextures, ZREFL_RECORD(ZCEngineTextures), 0x0)              \
  X(Member, ZUArray<ZOObject*>, mPostponedDistortionSet, ZREFL_CLASS(ZOObject), 0x0)             \
  X(Member, ZOMaterial*, mDefaultMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                         \
  X(Member, ZOObject*, mGlyphRecognizer, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mDefaultRigidMeshSubstance, ZREFL_CLASS(ZOObject), 0x0)                   \
  X(Member, int32, mUsePostProcessing, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mDrawCoordinateAxes, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, int32, mUseShadows, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, int32, mUseDistortionPass, ZREFL_PRIM(Bool), 0x0)                                    \
  X(Member, int32, mUseSinglePassLighting, ZREFL_PRIM(Bool), 0x0)                                \
  X(Member, int32, mUseDepthTextureShadowMap, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, int32, mNetPlayType, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZOObject*, mDefaultTerrainMesh, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZOMaterial*, mInvisibleDonkEditorMaterial, ZREFL_CLASS(ZOMaterial), 0x0)             \
  X(Member, ZOMaterial*, mDonkIDMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                          \
  X(Member, ZUID, mDonkIDParamName, ZREFL_PRIM(ID), 0x0)                                         \
  X(Member, ZUArray<ZCFloatColor>, mSelectionColors, ZREFL_RECORD(ZCFloatColor), 0x0)            \
  X(Member, ZORigidMesh*, mCubeMesh, ZREFL_CLASS(ZORigidMesh), 0x0)                              \
  X(Member, ZORigidMesh*, mSphereMesh, ZREFL_CLASS(ZORigidMesh), 0x0)                            \
  X(Member, ZOMaterial*, mDefaultSpriteMaterial, ZREFL_CLASS(ZOMaterial), 0x0)                   \
  X(Member, ZUString, mTextToExecute, ZREFL_PRIM(String), 0x0)                                   \
  X(Member, ZOFont*, mBigFont, ZREFL_CLASS(ZOFont), 0x0)                                   \
  X(Member, ZOFont*, mMidFont, ZREFL_CLASS(ZOFont), 0x0)                                   \
  X(Member, ZOFont*, mLittleFont, ZREFL_CLASS(ZOFont), 0x0)                                \
  X(Member, ZOFont*, mLittleFontBold, ZREFL_CLASS(ZOFont), 0x0)                            \
  X(Member, ZOObject*, mInputHandler, ZREFL_CLASS(ZOObject), 0x0)                                \
  X(Member, ZOObject*, mCommanderScreen, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mMemoryCardFullMenu, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZOObject*, mMemoryCardRemovedMenu, ZREFL_CLASS(ZOObject), 0x0)                       \
  X(Member, ZCMessageBoxHelper, mMessageBoxHelper, ZREFL_RECORD(ZCMessageBoxHelper), 0x0)        \
  X(Member, ZOShaderTable*, mShaderTable, ZREFL_CLASS(ZOShaderTable), 0x0)                       \
  X(Member, ZUArray<ZCRenderTarget>, mRenderTargets, ZREFL_RECORD(ZCRenderTarget), 0x0)          \
  X(Member, ZOTexture*, mDepthStencilBuffer, ZREFL_CLASS(ZOTexture), 0x0)                          \
  X(Member, int32, mDepthStencilBufferIsEnabled, ZREFL_PRIM(Bool), 0x0)                          \
  X(Member, ZUArray<ZECubeMapRenderer*>, mCubeMapRenderersNeedingUpdate, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, int32, mShouldUseCameraCuts, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, float, mMenuNubbinSize, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZOTexture*, mMenuCheckTexture, ZREFL_CLASS(ZOTexture), 0x0)                            \
  X(Member, ZOTexture*, mMenuRightArrowTexture, ZREFL_CLASS(ZOTexture), 0x0)                       \
  X(Member, ZUArray<ZOObject*>, mObjectsToReplicate, ZREFL_CLASS(ZOObject), 0x0)                 \
  X(Member, ZUString, mServerIP, ZREFL_PRIM(String), 0x0)                                        \
  X(Member, int32, mServerHostPort, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, int32, mServerHostSneakyPort, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, ZUArray<ZOObject*>, mMemberVarNubbins, ZREFL_CLASS(ZOObject), 0x0)                   \
  X(Member, uint32, mFrameCount, ZREFL_PRIM(UInt), 0x0)                                          \
  X(Member, int32, mIsPaused, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, float, mTimeOfLastGC, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, float, mTimeBetweenGC, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZUArray<ZCLevelContainerRequirement>, mLevelContainerRequirements,                \
    ZREFL_RECORD(ZCLevelContainerRequirement), 0x0)                                              \
  X(Member, ZUString, mPendingSectorName, ZREFL_PRIM(String), 0x0)                               \
  X(Member, int32, mProbablyPreloadedSector, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, int32, mWelcomeReceived, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, int32, mHelloAttemptsSent, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, float, mTimeSinceLastHello, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, int32, mTeamSpeakOnly, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, int32, mFakeVoicePacketsPerSecond, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, ZUAudioSource*, mCurrentBackgroundMusic, ZREFL_PRIM(PtrMirror), 0x3)                 \
  X(Member, ZUAudioSource*, mPreviousBackgroundMusic, ZREFL_PRIM(PtrMirror), 0x3)                \
  X(Member, float, mCurrentBackgroundMusicVolume, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, float, mPreviousBackgroundMusicVolume, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, float, mBackgroundMusicTransitionTime, ZREFL_PRIM(Float), 0x0)                       \
  X(Member, ZODerivedSound*, mCurrentBackgroundMusicSound, ZREFL_CLASS(ZODerivedSound), 0x0)    \
  X(Member, ZODerivedSound*, mPreviousBackgroundMusicSound, ZREFL_CLASS(ZODerivedSound), 0x0)   \
  X(Member, ZOObject*, mNotOnlineMenu, ZREFL_CLASS(ZOObject), 0x0)                               \
  X(Member, float, mDefaultSoundMaxFalloffDistance, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mDefaultSoundMinFalloffDistance, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, int32, mShouldShowNetDebugText, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, float, mStandardEarsHeight, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, float, mUniverseMapEarsHeight, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZOObject*, mDisconnectedScreen, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, int32, mShouldSimulateInternetConditions, ZREFL_PRIM(Bool), 0x0)

class ZOZarnith : public ZOObject, public ZIChannelListener
{
public:
  ZREFL_DECLARE_MEMBERS(ZOZARNITH_MEMBERS)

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
  // The containers the level needs, for joining clients (HostingJoining.cpp).
  void BuildLevelContainerRequirements();

  // ---- The session (engine/session/): each group's bodies are in the file its heading names.

  // The channel-0 listener: the session dispatch (EngineNetworking.cpp).
  bool ReceivePacket(ZUBasePacketInputStream& inStream) override;
  bool IsAcceptingPackets() override;
  void ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream) override;

  // Session packet handlers; each reads its packet after the kind byte. Object updates, entity
  // channels, migration and level requirements: EngineNetworking.cpp; HELLO, LOAD_SECTOR and the
  // end of the requirements: HostingJoining.cpp; NEW_HOST: HostMigration.cpp; the reconnect
  // request: SessionEnd.cpp.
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

  // Host migration (HostMigration.cpp), on a client: connection 0 is lost; this machine takes over, waits for the
  // next host's NEW_HOST, or ends the session.
  void HandleConnectionToServerLost();
  // Tick: a client still waiting for a new host at mGiveUpHostMigrationTime ends the session.
  void CheckHostMigrationGiveUp();

  // LAN advertisement of a hosted system-link game, and the searcher's list of games heard
  // (LanDiscovery.cpp).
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
  // mFoundGames, and so do games of another multiplayer type than the next game's.
  void ExpireFoundGames();

  // The session's end (SessionEnd.cpp): one connection in the session's terms (also the
  // connection monitor's reaction), or the whole session.
  void SeverConnection(ZUNetConnection* inConnection);
  // Ends the whole session locally; mNetPlayType is left as it is.
  void EndNetSession();
  // EngineNetworking.cpp: kind-34 packets for the universe's destroyed entity channels (none when the list is empty).
  void SendDestroyedEntityChannels(ZUNetConnection* inConnection);
  // mLevelContainerRequirements as kind-16 packets, each under 1000 bytes, built in ioStream
  // (emptied before each) and sent reliably.
  void SendLevelRequirements(ZUNetConnection* inConnection, ZUPacketOutputStream& ioStream);

  // Hosting and joining (HostingJoining.cpp).
  // True when the game socket is bound on the game port; otherwise the reason is on standard
  // error and in the log, and the role is host all the same.
  bool BecomeNetHost();
  // A join of a host on this machine binds a port the system picks, leaving the game port to
  // that host; any other join binds the game port or, when it is taken, the next free one.
  void JoinNetGame(const ZUString& inAddress, uint16 inPort, uint16 inSneakyPort);
  // [Net] PCGamePort, or 0 when it is missing or no port from 1 to 65535.
  uint16 GetGamePort();
  void UpdateHello();
  bool CheckLevelContainerRequirements();

  // Per-frame networking (PerFrameNetworking.cpp): the frame's creates to ready clients, then every connection flushed.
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
  // The first avatar of the universe whose mConnection is inConnection, or null (the world's
  // ZFGetAvatarForConnection).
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
  void PlayBackgroundMusic(ZODerivedSound* inSound);
  // The per-frame step of the cross-fade (engine tick).
  void UpdateBackgroundMusic();

private:
  void LoadShaderTable();

public:
  ZREFL_REFLECTED_CLASS(ZOZarnith)
};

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
