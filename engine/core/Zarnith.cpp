/*
 * Drives the engine object through start-up, frames and sector loads, and lets other layers reach
 * it through gZarnith by free functions and hook tables. Where gZarnith is null the getters give
 * null, 0 or another neutral value, while the two flag-reference accessors need it to exist. Init
 * settles switches, assets and the shader table before the first Tick. Tick then runs game logic,
 * universe, music, audio and garbage collection; during a threaded load it only waits until the
 * finished flag is set, and HandleSectorFinishedLoading takes the world back.
 */
#include "engine/core/Zarnith.h"

#include <atomic>

#include <utility>

#include "d3d/D3D.h"
#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/GameInputHandler.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetSessionFace.h"
#include "engine/particles/Particles.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/FramePasses.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Shaders.h"
#include "engine/script/GlyphRecognizer.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TestEvents.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ReflectionConsole.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_CLASS(ZOZarnith, ZOZARNITH_MEMBERS)

ZOZarnith* gZarnith = nullptr;

int32 ZFGetNetPlayType()
{
  return gZarnith ? gZarnith->mNetPlayType : int32(ENPT_SinglePlayer);
}

// ---- What the transport asks of the engine object (engine/net/NetSessionFace.h).

bool ZFShouldDrawCoordinateAxes()
{
  return gZarnith && gZarnith->mDrawCoordinateAxes;
}

bool ZFIsHostLoadingNextGame()
{
  return gZarnith != nullptr && gZarnith->IsHostLoadingNextGame();
}

bool ZFIsLoadingThreaded()
{
  // The acquire load pairs with the release stores of this flag, such as the one in
  // HandleSectorFinishedLoading, so a caller that reads 0 after a load also sees the work done
  // before that store.
  return gZarnith && __atomic_load_n(&gZarnith->mIsLoadingThreaded, __ATOMIC_ACQUIRE);
}

// ---- What the world asks of the engine object (engine/world/WorldEngineFace.h).

// The engine object's recognizer, for the glyph operations and FAKEGLYPH.
static ZOGlyphRecognizer* EngineGlyphRecognizer()
{
  // mGlyphRecognizer is held as a plain ZOObject, so its class is tested before the downcast. Null
  // also stands for recognition switched off, since Init creates the object under
  // EnableGlyphRecognition.
  ZOObject* recognizer = gZarnith ? gZarnith->mGlyphRecognizer : nullptr;
  return recognizer && recognizer->IsOfClass(ZOGlyphRecognizer::sClass) ? static_cast<ZOGlyphRecognizer*>(recognizer)
                                                                        : nullptr;
}

ZOObject* ZFGetGameLogic()
{
  return gZarnith ? gZarnith->mGameLogic : nullptr;
}

void ZFSetGameLogic(ZOObject* inGameLogic)
{
  if (gZarnith)
    gZarnith->mGameLogic = inGameLogic;
}

ZOGameConfiguration* ZFGetNextGame()
{
  return gZarnith ? gZarnith->mNextGame : nullptr;
}

int32 ZFIsGamePaused()
{
  return gZarnith ? gZarnith->mIsPaused : 0;
}

void ZFSetGamePaused(int32 inIsPaused)
{
  if (gZarnith)
    gZarnith->mIsPaused = inIsPaused;
}

void ZFSetTeamSpeakOnly(int32 inTeamSpeakOnly)
{
  if (gZarnith)
    gZarnith->mTeamSpeakOnly = inTeamSpeakOnly;
}

void ZFNotifyObjectChanged(ZOObject* inObject, const ZChar* inWhat)
{
  if (gZarnith)
    gZarnith->OnObjectChanged(inObject, inWhat);
}

void ZFNotifySectorUnloading(ZOSector* inSector)
{
  if (gZarnith)
    gZarnith->OnSectorUnloading(inSector);
}

void ZFUpdateNetworking()
{
  if (gZarnith)
    gZarnith->UpdateNetworking();
}

void ZFRequestUpdateNetworking()
{
  if (gZarnith)
    gZarnith->RequestUpdateNetworking();
}

int32 ZFCheckSignedOut()
{
  return gZarnith ? gZarnith->CheckSignedOut() : 0;
}

int32 ZFHasProceededToMainMenu()
{
  return gZarnith ? gZarnith->mHasProceededToMainMenu : 0;
}

void ZFClearLevelContainerRequirements()
{
  if (gZarnith)
    gZarnith->mLevelContainerRequirements.Clear();
}

void ZFBuildLevelContainerRequirements()
{
  if (gZarnith)
    gZarnith->BuildLevelContainerRequirements();
}

void ZFRemoveObjectToReplicate(ZOObject* inObject)
{
  if (gZarnith)
    gZarnith->mObjectsToReplicate.Remove(inObject);
}

void ZFClearPostponedDistortionSet()
{
  if (gZarnith)
    gZarnith->mPostponedDistortionSet.Clear();
}

// Hands out the engine object's own string rather than a copy, so a caller's write changes the
// action being waited for. The pointer must not outlive gZarnith.
ZUString* ZFGetActionAwaitingKey()
{
  return gZarnith ? &gZarnith->mActionForWhichAwaitingKey : nullptr;
}

int32 ZFEngineHandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  return gZarnith ? gZarnith->HandleInput(inController, inCode, inEventType, inValue) : 0;
}

int32 ZFEngineHandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  return gZarnith ? gZarnith->HandleAnalogInput(inController, inCode, inEventType, inValue) : 0;
}

int32 ZFIsCommanderEnabled()
{
  return gZarnith ? gZarnith->mEnableCommander : 0;
}

ZOObject* ZFGetCommanderScreen()
{
  return gZarnith && gZarnith->mEnableCommander ? gZarnith->mCommanderScreen : nullptr;
}

void ZFTogglePause()
{
  if (gZarnith)
    gZarnith->TogglePause();
}

ZUArray<ZCDebugTextRecord>* ZFGetDebugTextRecords()
{
  return gZarnith ? &gZarnith->mDebugTextRecords : nullptr;
}

ZOObject* ZFGetMidFont()
{
  return gZarnith ? gZarnith->mMidFont : nullptr;
}

ZOObject* ZFGetLittleFont()
{
  return gZarnith ? gZarnith->mLittleFont : nullptr;
}

namespace
{
// Untextured 2D fills, lines and triangles draw with the engine's white texture.
ZOTexture* GetWhiteTexture()
{
  return gZarnith ? gZarnith->mWhiteTexture : nullptr;
}
// The constant exists for its initialiser: the comma expression stores the hook during static
// initialisation and then yields true. No start-up call has to install it, and GetWhiteTexture
// copes with being called before gZarnith is set.
const bool sWhiteTextureHookSet = (gGetWhiteTextureHook = &GetWhiteTexture, true);
}  // namespace

ZUArray<ZOObject*>* ZFGetPostponedDistortionSet()
{
  return gZarnith ? &gZarnith->mPostponedDistortionSet : nullptr;
}

ZUArray<ZECubeMapRenderer*>* ZFGetCubeMapRenderersNeedingUpdate()
{
  return gZarnith ? &gZarnith->mCubeMapRenderersNeedingUpdate : nullptr;
}

ZOShaderTable* ZFGetShaderTable()
{
  return gZarnith ? gZarnith->mShaderTable : nullptr;
}

ZOMaterial* ZFGetDefaultMaterial()
{
  return gZarnith ? gZarnith->mDefaultMaterial : nullptr;
}

// Gives the member's address, so the caller can fill the slot as well as read it. Init empties it
// in runs that are not tool runs.
ZOObject** ZFGetDefaultTerrainMeshSlot()
{
  return gZarnith ? &gZarnith->mDefaultTerrainMesh : nullptr;
}

ZOMaterial* ZFGetDonkIDMaterial()
{
  return gZarnith ? gZarnith->mDonkIDMaterial : nullptr;
}

ZUID ZFGetDonkIDParamName()
{
  return gZarnith ? gZarnith->mDonkIDParamName : ZUID();
}

ZOMaterial* ZFGetInvisibleDonkEditorMaterial()
{
  return gZarnith ? gZarnith->mInvisibleDonkEditorMaterial : nullptr;
}

ZOObject* ZFGetDefaultRigidMeshSubstance()
{
  return gZarnith ? gZarnith->mDefaultRigidMeshSubstance : nullptr;
}

// True while the load thread still owns the world. With loading 1 and finished 0 it answers true;
// once finished turns 1 it answers false, although mIsLoadingThreaded stays 1 until Tick calls
// HandleSectorFinishedLoading. ZFIsLoadingThreaded still answers true in that gap.
bool ZFIsLoadingOnAnotherThread()
{
  if (!gZarnith)
    return false;
  return std::atomic_ref<int32>(gZarnith->mIsLoadingThreaded).load(std::memory_order_acquire) != 0 &&
         std::atomic_ref<int32>(gZarnith->mDidFinishLoadingThreaded).load(std::memory_order_acquire) == 0;
}

ZCEngineTextures* ZFGetEngineTextures()
{
  return gZarnith ? &gZarnith->mEngineTextures : nullptr;
}

ZUArray<ZCRenderTarget>* ZFGetRenderTargetRecords()
{
  return gZarnith ? &gZarnith->mRenderTargets : nullptr;
}

ZOObject* ZFGetSceneTexture()
{
  return gZarnith ? gZarnith->mEngineTextures.mSceneTexture : nullptr;
}

bool ZFHasEngineObject()
{
  return gZarnith != nullptr;
}

void ZFToggleEngineShadows()
{
  if (gZarnith)
    gZarnith->mUseShadows = !gZarnith->mUseShadows;
}

void ZFToggleEnginePostProcessing()
{
  if (gZarnith)
    gZarnith->mUsePostProcessing = !gZarnith->mUsePostProcessing;
}

void ZFToggleNetDebugText()
{
  if (gZarnith)
    gZarnith->mShouldShowNetDebugText = !gZarnith->mShouldShowNetDebugText;
}

// Returns the member itself, so the caller can wrap it in an atomic access. There is nothing to
// refer to without an engine object, so gZarnith must be set before this or the next accessor is
// called.
int32& ZFEngineLoadingThreadedFlag()
{
  return gZarnith->mIsLoadingThreaded;
}

int32& ZFEngineDidFinishLoadingThreadedFlag()
{
  return gZarnith->mDidFinishLoadingThreaded;
}

namespace
{
ZOGameLogic* AsGameLogic(ZOObject* inObject)
{
  // One guarded downcast for the helpers below: null or an object of another class gives null,
  // which GameStageOf and ScoreBoardShowingOf turn into 0. TogglePause wants stage 1, so such an
  // object cannot be paused.
  return inObject && inObject->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(inObject) : nullptr;
}
int32 GameStageOf(ZOObject* inGameLogic)
{
  ZOGameLogic* logic = AsGameLogic(inGameLogic);
  return logic ? logic->mGameStage : 0;
}
int32 ScoreBoardShowingOf(ZOObject* inGameLogic)
{
  ZOGameLogic* logic = AsGameLogic(inGameLogic);
  return logic ? logic->mIsScoreBoardShowing : 0;
}
void UpdatePauseMenuOf(ZOObject* inGameLogic)
{
  if (ZOGameLogic* logic = AsGameLogic(inGameLogic))
    logic->UpdatePauseMenu();
}
int32 HandlerInput(ZOObject* inHandler, int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (!inHandler->IsOfClass(ZOInputHandler::sClass))
    return 0;
  return static_cast<ZOInputHandler*>(inHandler)->HandleInput(inController, inCode, inEventType, inValue);
}
int32 HandlerAnalogInput(ZOObject* inHandler, int32 inController, int32 inCode, int32 inEventType,
                         float inValue)
{
  if (!inHandler->IsOfClass(ZOInputHandler::sClass))
    return 0;
  return static_cast<ZOInputHandler*>(inHandler)->HandleAnalogInput(inController, inCode, inEventType,
                                                                    inValue);
}

// The shader table's container on this platform, and the table's path in it.
constexpr const ZChar* kShaderTableContainer = u"PCD3DShaderTable";

bool LineHas(const ZChar* inWord)
{
  // Searches gCommandLine as it stands now, so a word added during Init, such as the "dumpshaders"
  // that "pix" appends, is found by later calls.
  return gCommandLine.FindText(inWord) != nullptr;
}

float ConfigFloat(const ZChar* inSection, const ZChar* inKey)
{
  return gIniCache.GetFloat(u"Config", inSection, inKey, 0.0f);
}

int32 ConfigFlag(const ZChar* inSection, const ZChar* inKey)
{
  // Folds the setting to 0 or 1: a stored 5 gives 1, and a missing key takes the default 0, so a
  // switch is off unless configured.
  return gIniCache.GetInt(u"Config", inSection, inKey, 0) != 0 ? 1 : 0;
}

// The renderer's and the world's object classes are looked up by name; a class this build
// lacks leaves its member null.
// The engine's classes are all bound at start-up, so a class that is not loaded does not
// exist in this build; looking it up without loading keeps the loader's complaint out of every
// start.
ZOClass* FindEngineClass(const ZChar* inClassName)
{
  ZOObject* object = ZFFindObject(inClassName);
  return object && object->IsOfClass(ZOClass::sClass) ? static_cast<ZOClass*>(object) : nullptr;
}

ZOObject* FindEngineObject(const ZChar* inClassName, const ZChar* inPath)
{
  // A class this build lacks ends the lookup before inPath is touched, because ZFFindObjectOfClass
  // returns on a null class. A result that is not null has passed the class test, which is what
  // lets Init use static_cast on it.
  return ZFFindObjectOfClass(FindEngineClass(inClassName), inPath);
}

// Ends the engine's ownership of a source: stopped, destroyed, then nulled through the reference
// so the member cannot keep a dangling pointer. gAudioDriver must exist when ioSource is set; both
// music methods return earlier without one.
void StopAndRelease(ZUAudioSource*& ioSource)
{
  if (!ioSource)
    return;
  ioSource->Stop();
  gAudioDriver->DestroySource(ioSource);
  ioSource = nullptr;
}

float DefaultSoundMaxFalloffDistance()
{
  return gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f;
}
}  // namespace

// Entries are positional and must follow the field order of the struct. TogglePause calls through
// the writable copy, so a replacement takes effect at the next call, and this constant keeps the
// defaults to restore.
const ZCGameLogicPauseHooks kDefaultGameLogicPauseHooks = {GameStageOf, ScoreBoardShowingOf,
                                                           UpdatePauseMenuOf};
ZCGameLogicPauseHooks gGameLogicPauseHooks = kDefaultGameLogicPauseHooks;
const ZCInputHandlerHooks kDefaultInputHandlerHooks = {HandlerInput, HandlerAnalogInput};
ZCInputHandlerHooks gInputHandlerHooks = kDefaultInputHandlerHooks;

namespace
{
// The frame passes reach the engine object's editor hooks, viewport and selection colour here.
void FrameEditorBeginView(ZUCameraView* inView)
{
  if (gZarnith)
    gZarnith->OnEditorViewSetUp(inView);
}

void FrameEditorSetUpView(ZUCameraView* inView)
{
  if (gZarnith)
    gZarnith->OnEditorViewSetUpDone(inView);
}

void FrameEditorDrawOverlay(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickPass)
{
  if (gZarnith)
    gZarnith->OnEditorViewRendered(inView, inLight, inPickPass);
}

void FrameSetViewportRect(const ZCRect& inRect)
{
  if (gZarnith)
    gZarnith->SetViewportRect(inRect);
}

bool FrameGetSelectionColor(ZCFloatColor& outColor)
{
  if (!gZarnith || gZarnith->mSelectionColors.IsEmpty())
    return false;
  // The first colour is the one the frame passes get, which after Init is (3, 1, 0, 1) unless the
  // list already held others. outColor is left untouched when false is returned.
  outColor = gZarnith->mSelectionColors[0];
  return true;
}

const bool sFrameHooksSet = (gFrameEngineHooks = ZCFrameEngineHooks{&FrameEditorBeginView, &FrameEditorSetUpView,
                                                                    &FrameEditorDrawOverlay, &FrameSetViewportRect,
                                                                    &FrameGetSelectionColor},
                             true);

// The shader defines read the engine object's two lighting switches.
ZCShaderEngineSwitches ReadShaderEngineSwitches()
{
  // The members are copied at the time of the call, so a toggle of shadows or post-processing
  // shows in the next read. Without an engine object the struct keeps its default values.
  ZCShaderEngineSwitches switches;
  if (gZarnith)
  {
    switches.mUseSinglePassLighting = gZarnith->mUseSinglePassLighting;
    switches.mUseDepthTextureShadowMap = gZarnith->mUseDepthTextureShadowMap;
    switches.mUseShadows = gZarnith->mUseShadows;
    switches.mUsePostProcessing = gZarnith->mUsePostProcessing;
    switches.mUseDistortionPass = gZarnith->mUseDistortionPass;
  }
  return switches;
}
}  // namespace

int32 ZFUseCookedFolder()
{
  return gUseCookedFolder != 0 && gIsCachingMaterialUsage == 0 ? 1 : 0;
}

// Picks a stock object for a class. The mesh test takes derived classes too, while material and
// texture must match exactly: a class derived from ZOMaterial gets null.
ZOObject* ZFGetDefaultObjectForClass(ZOClass* inClass)
{
  if (!inClass)
    return nullptr;
  ZOClass* meshClass = FindEngineClass(u"Engine.ZORigidMesh");
  if (meshClass && inClass->IsChildOf(meshClass))
    return ZFFindObjectOfClass(meshClass, u"ZarnithObjects.CubeMesh");
  ZOClass* materialClass = FindEngineClass(u"Engine.ZOMaterial");
  if (materialClass && inClass == materialClass)
    return ZFFindObjectOfClass(materialClass, u"ZarnithObjects.DefaultMaterial");
  ZOClass* textureClass = FindEngineClass(u"Engine.ZOTexture");
  if (textureClass && inClass == textureClass)
    return ZFFindObjectOfClass(textureClass, u"ZarnithObjects.DefaultTexture");
  return nullptr;
}

ZOObject* ZFFindObjectOfClass(ZOClass* inClass, const ZChar* inPath)
{
  if (!inClass)
    return nullptr;
  ZOObject* object = ZFFindOrLoadObject(inPath);
  // ZO_LOAD_PENDING is a marker rather than an object, so it has to be ruled out before IsOfClass
  // is called on the pointer. A pending load therefore reads as not found.
  if (!object || object == ZO_LOAD_PENDING || !object->IsOfClass(inClass))
    return nullptr;
  return object;
}

ZOZarnith::~ZOZarnith() = default;

ZOZarnith* ZOZarnith::AsZarnith()
{
  return this;
}

int32 ZOZarnith::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (!mInputHandler)
    return 0;
  return gInputHandlerHooks.mHandleInput(mInputHandler, inController, inCode, inEventType, inValue);
}

int32 ZOZarnith::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (!mInputHandler)
    return 0;
  return gInputHandlerHooks.mHandleAnalogInput(mInputHandler, inController, inCode, inEventType, inValue);
}

void ZOZarnith::OnEditorViewRendered(ZUCameraView* inView, void* inViewData, int32 inIsFirstPass)
{
  (void)inView;
  (void)inViewData;
  (void)inIsFirstPass;
}

void ZOZarnith::OnEditorViewSetUp(ZUCameraView* inView)
{
  (void)inView;
}

void ZOZarnith::OnEditorViewSetUpDone(ZUCameraView* inView)
{
  (void)inView;
}

namespace
{
// The events of a finished load for the test lists (foundation/core/TestEvents.h).
void NoteLoadedTestEvents()
{
  ZFNoteTestEvent(u"loaded");
  // The start sector's start-up script put its main menu up during the load; it shows from now.
  ZUPlatformWindow* mainWindow = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!mainWindow || !mainWindow->GetTopScreen() || !gUniverse || gUniverse->mSectors.GetLength() < 2)
    return;
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  if (ZOObject::GetName(gUniverse->mSectors.GetLast()->GetAbsoluteContainer()) == start)
    ZFNoteTestEvent(u"menu");
}
}  // namespace

// Advances the engine by one frame. It returns 1 after a normal frame and while a load runs, 0
// while a return to the start sector counts down. Init must have run to its end, since mNextGame
// is used without a null test once no load is running.
int32 ZOZarnith::Tick()
{
  // The load thread publishes its world with the release store of mDidFinishLoadingThreaded;
  // reading the flags with acquire order makes that world visible here before it is touched.
  if (std::atomic_ref<int32>(mIsLoadingThreaded).load(std::memory_order_acquire))
  {
    // The frame that asked for the load is over: the world is the load thread's now.
    ZFLetLoadThreadStart();
    // Waits rather than spinning; the finished flag is read after the sleep, so a load that ended
    // meanwhile is taken over in this same call. Nothing else in the frame runs, as the load
    // thread may be changing the world.
    ZFSleep(100);
    if (std::atomic_ref<int32>(mDidFinishLoadingThreaded).load(std::memory_order_acquire))
      HandleSectorFinishedLoading();
    return 1;
  }
  if (mNextGame->mWantsToReturnToStartSector > 0)
  {
    // A countdown in ticks. Starting at 2, this tick leaves 1 and returns, and the next reaches 0
    // and calls ZFReturnToStartSector; both skip the rest of the frame.
    --mNextGame->mWantsToReturnToStartSector;
    ZFPrintf(gTextWriter, u"Zarnith::Tick() Wants To ReturnToStartSector.");
    if (mNextGame->mWantsToReturnToStartSector == 0)
      ZFReturnToStartSector(mNextGame);
    return 0;
  }
  if (mTextToExecute.GetStringLength() > 0)
  {
    ExecuteCommand(mTextToExecute.GetCString());
    mTextToExecute = ZUString();
  }
  if (mGameLogic && ZOGameLogic::sClass && mGameLogic->IsOfClass(ZOGameLogic::sClass))
    static_cast<ZOGameLogic*>(mGameLogic)->Tick();
  if (ZOGlyphRecognizer* recognizer = EngineGlyphRecognizer())
    recognizer->Update();
  if (gUniverse)
  {
    // A pause holds back the universe's tick: brains keep their network statistics current, and
    // the music, audio, host checks and garbage collection below go on.
    if (mIsPaused)
      gUniverse->UpdateLocalBrainNetStats();
    else
      gUniverse->Tick();
  }
  if (IsClient())
    UpdateHello();
  UpdateBackgroundMusic();
  if (gAudioDriver)
    ZFUpdateAudio();
  ExpireFoundGames();
  CheckHostMigrationGiveUp();
  if (gShouldMarkOldGeneration)
    ZFMarkOldGeneration();
  // A cycle that has started steps every frame; a new one starts mTimeBetweenGC after the last
  // step.
  if (mTimeOfLastGC + mTimeBetweenGC < gTotalTime || !ZFIsGarbageCollectionIdle())
  {
    ZFGarbageCollectionStep();
    // Moved on by each step, so the wait counts from the end of a cycle. With mTimeBetweenGC at 60
    // and a cycle stepping from 100 to 103, the next one starts once gTotalTime passes 163.
    mTimeOfLastGC = gTotalTime;
  }
  ZFUpdateBroadphaseCapacity();
  return 1;
}

// Takes the world back from the load thread; Tick calls it once mDidFinishLoadingThreaded reads
// nonzero. Networking catches up before the host is told, and mIsLoadingThreaded is cleared before
// camera rendering is switched on and physics settings are applied.
void ZOZarnith::HandleSectorFinishedLoading()
{
  // The networking update the load thread asked for.
  RunRequestedUpdateNetworking();
  // The load thread only recorded the network objects it loaded; they are queued or bound
  // here, before the host hears that the sector is loaded.
  RegisterLoadedNetworkObjects();
  ZUNetManager* manager = ZUNetManager::sInstance;
  // A client that had preloaded the sector sends nothing here. The list is tested for being empty
  // because the host is taken as entry 0.
  if (IsClient() && !mProbablyPreloadedSector && manager && !manager->mConnections.IsEmpty())
  {
    ZUNetConnection* first = manager->mConnections[0];
    const uint8 sectorWasLoaded = PKT_TYPE_SECTOR_WAS_LOADED;
    first->Send(&sectorWasLoaded, 1, true);
    ZFPrintf(gTextWriter, u"Sent PKT_TYPE_SECTOR_WAS_LOADED");
    first->mIsReadyForReplication = 1;
  }
  // Release order, as the load thread's stores (see engine/world/SectorLoading.cpp).
  std::atomic_ref<int32>(mIsLoadingThreaded).store(0, std::memory_order_release);
  if (mEnableCameraRenderingWhenFinishedLoading)
  {
    if (ZUPlatformWindow* mainWindow = gWindowManager ? gWindowManager->mMainWindow : nullptr)
      mainWindow->mShouldRenderCameraViews = 1;
  }
  SetErrorMessage(nullptr, nullptr);
  if (gStartupScreens.mIsInitialLoad)
    ZFReleaseStartupScreens();
  if (gUniverse && gUniverse->mSectors.GetLength() > 1)
    gUniverse->mSectors.GetLast()->ApplyPhysicsSettings();
  ZFReleaseContainerStreamBuffers();
  NoteLoadedTestEvents();
}

// Settles switches, assets and the shader table for tool runs and others alike, then sets up play
// for runs that are not tool runs. The order matters: mDefaultMaterial and the configured render
// switches must be in place before LoadShaderTable, which may build that material's shaders from
// them.
void ZOZarnith::Init()
{
  ZRSetShaderEngineSwitchesReader(&ReadShaderEngineSwitches);
  // Command-line words switch render paths off; step 11 below re-reads two of them from the
  // configuration, which then decides.
  if (LineHas(u"nopostprocess"))
    mUsePostProcessing = 0;
  if (LineHas(u"nodistortionpass"))
    mUseDistortionPass = 0;
  // Without a device (headless runs) there are no depth textures and no render targets.
  if (LineHas(u"nodepthtexture") || !gIsRendererReady || !ZRIsFeatureSupported(0))
    mUseDepthTextureShadowMap = 0;
  if (LineHas(u"pix"))
  {
    mUsePostProcessing = 0;
    mUseDistortionPass = 0;
    // So that the shader-table step below finds "dumpshaders".
    gCommandLine += ZUString(u" dumpshaders ");
  }
  if (LineHas(u"dumpmovie"))
  {
    gFixedFrameTime = 0.0166f;
    gMovieFrameCounter = 0;
  }
  mWhiteTexture = static_cast<ZOTexture*>(FindEngineObject(u"Engine.ZOTexture", u"ZarnithObjects.WhiteTexture"));
  // The engine's own materials ship in ZarnithObjects; an object that already names one keeps it.
  const struct
  {
    // A reference to the member, so the loop's assignment lands in the engine object itself; the
    // font table below works the same way.
    ZOMaterial*& mMember;
    const ZChar* mPath;
  } kEngineMaterials[] = {{mDefaultMaterial, u"ZarnithObjects.DefaultMaterial"},
                          {mDonkIDMaterial, u"ZarnithObjects.DonkIDMaterial"},
                          {mInvisibleDonkEditorMaterial, u"ZarnithObjects.InvisibleDonkEditorMaterial"}};
  for (const auto& row : kEngineMaterials)
    if (!row.mMember)
      row.mMember = static_cast<ZOMaterial*>(FindEngineObject(u"Engine.ZOMaterial", row.mPath));
  // Boxes shown in the game window use the engine's message screen unless the object names one.
  if (!mMessageBoxHelper.mUIScreen)
    mMessageBoxHelper.mUIScreen = FindEngineObject(u"Engine.ZOUIScreen", u"ZarnithObjects.MessageBox");
  // The engine's fonts ship in EngineFonts (made at build time); an object naming one keeps it.
  const struct
  {
    ZOFont*& mMember;
    const ZChar* mPath;
  } kEngineFonts[] = {{mBigFont, u"EngineFonts.Big"},
                      {mMidFont, u"EngineFonts.Mid"},
                      {mLittleFont, u"EngineFonts.Little"},
                      {mLittleFontBold, u"EngineFonts.LittleBold"}};
  for (const auto& row : kEngineFonts)
    if (!row.mMember)
      row.mMember = static_cast<ZOFont*>(FindEngineObject(u"Engine.ZOFont", row.mPath));
  if (mDonkIDParamName == ZUID())
    mDonkIDParamName = ZUID(u"DonkIDColor");
  // The command-line word wins over the configuration; without it, a missing UseShadows reads as
  // 0.0 and leaves shadows off.
  mUseShadows = LineHas(u"noshadows") ? 0 : (ConfigFloat(u"Display", u"UseShadows") != 0.0f ? 1 : 0);
  // Screens show their vector graphics unless the debug switch (input action 1013) hides them.
  mShouldDrawVectorGraphics = 1;
  mDefaultSoundMaxFalloffDistance = ConfigFloat(u"Audio", u"MaxFalloffDistance");
  gGetDefaultSoundMaxFalloffDistance = DefaultSoundMaxFalloffDistance;
  mDefaultSoundMinFalloffDistance = ConfigFloat(u"Audio", u"MinFalloffDistance");
  mStandardEarsHeight = ConfigFloat(u"Audio", u"StandardEarsHeight");
  mUniverseMapEarsHeight = ConfigFloat(u"Audio", u"UniverseMapEarsHeight");
  mShouldShowNetDebugText = ConfigFlag(u"Net", u"ShowDebugText");
  mShouldSimulateInternetConditions = ConfigFlag(u"Net", u"SimulateInternetConditions");
  mHandleDebugInputActions = ConfigFlag(u"Input", u"HandleDebugInputActions");
  mEnableCommander = ConfigFlag(u"Input", u"EnableCommander");
  if (gWindowManager)
    gWindowManager->mHandleKeyboardEvents = ConfigFlag(u"Input", u"HandleKeyboardEvents");
  if (ConfigFlag(u"Input", u"EnableGlyphRecognition"))
  {
    if (ZOClass* recognizerClass = FindEngineClass(u"Engine.ZOGlyphRecognizer"))
      mGlyphRecognizer = ZFCreateObject(recognizerClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  }
  gGetGlyphRecognizer = EngineGlyphRecognizer;
  // Without a main window (tests, tool runs) the display size stands for its view.
  ZUPlatformWindow* mainWindow = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  const int32 viewWidth = mainWindow ? static_cast<int32>(mainWindow->mWidth) : gScreenWidth;
  const int32 viewHeight = mainWindow ? static_cast<int32>(mainWindow->mHeight) : gScreenHeight;
  ZRCreateRenderTargets(viewWidth, viewHeight);
  BindSceneTextureForAllMaterials();
  // Emptied before refilling, so a second Init leaves one zeroed record per simultaneous target
  // instead of adding to the old ones: a count of 4 gives 4 records, a count of 0 none.
  mRenderTargets.Clear();
  const int32 renderTargetCount = static_cast<int32>(ZRGetNumSimultaneousRenderTargets());
  if (renderTargetCount > 0)
    mRenderTargets.InsertZeroed(0, renderTargetCount);
  mUsePostProcessing = ConfigFlag(u"Display", u"UsePostProcessing");
  mUseDistortionPass = ConfigFlag(u"Display", u"UseDistortionPass");
  mUseSinglePassLighting = ConfigFlag(u"Display", u"UseSinglePassLighting");
  ZRCreatePostProcessTextures(viewWidth, viewHeight);
  mCubeMesh = static_cast<ZORigidMesh*>(FindEngineObject(u"Engine.ZORigidMesh", u"ZarnithObjects.CubeMesh"));
  mSphereMesh = static_cast<ZORigidMesh*>(FindEngineObject(u"Engine.ZORigidMesh", u"ZarnithObjects.SphereMesh"));
  mDefaultSpriteMaterial =
      static_cast<ZOMaterial*>(FindEngineObject(u"Engine.ZOMaterial", u"ZarnithObjects.DefaultParticleMaterial"));
  mDefaultTexture = static_cast<ZOTexture*>(FindEngineObject(u"Engine.ZOTexture", u"ZarnithObjects.DefaultTexture"));
  mMenuCheckTexture =
      static_cast<ZOTexture*>(FindEngineObject(u"Engine.ZOTexture", u"ZarnithObjects.MenuCheckTexture"));
  mMenuRightArrowTexture =
      static_cast<ZOTexture*>(FindEngineObject(u"Engine.ZOTexture", u"ZarnithObjects.MenuRightArrowTexture"));
  const ZUString substance = gIniCache.GetString(u"Config", u"Substances", u"DefaultRigidMeshSubstance", u"");
  mDefaultRigidMeshSubstance = substance.GetStringLength() > 0
                                   ? FindEngineObject(u"Engine.ZOSubstance", substance.GetCString())
                                   : nullptr;
  // 2147483647 is the largest int32, so no other sort key can exceed this material's.
  if (mDonkIDMaterial)
    ZRSetMaterialSortKey(mDonkIDMaterial, 2147483647);
  // Entry 0 is what FrameGetSelectionColor hands to the frame passes, so the order of these calls
  // matters.
  mSelectionColors.Append(ZCFloatColor(3.0f, 1.0f, 0.0f, 1.0f));
  mSelectionColors.Append(ZCFloatColor(0.0f, 1.0f, 0.0f, 1.0f));
  mSelectionColors.Append(ZCFloatColor(0.0f, 0.0f, 1.0f, 1.0f));
  mSelectionColors.Append(ZCFloatColor(0.5f, 0.0f, 0.5f, 1.0f));
  LoadShaderTable();
  // Tool runs stop here, so Init gives them no mNextGame, particles, font list or debug-draw
  // handlers. Tick relies on the first of these.
  if (ZFIsToolRun())
    return;
  mDefaultTerrainMesh = nullptr;
  // From the class template, which holds the default slots.
  mNextGame = static_cast<ZOGameConfiguration*>(
      ZFCreateObject(ZOGameConfiguration::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // The ticker sorts blended particles by the main window's camera.
  if (gWindowManager && gWindowManager->mMainWindow && !gWindowManager->mMainWindow->mCameraViews.IsEmpty())
    gParticleSortView = &gWindowManager->mMainWindow->mCameraViews[0];
  ZFStartParticles();
  ZRLoadFontList();
  ZRInstallDebugDrawHandlers();
}

namespace
{
// Shaders are built for a device to use, or for a tool run to store: a run without a device
// would build them for nothing (a later run with one builds what its table lacks).
bool BuildsShaders()
{
  return gD3DDevice != nullptr || ZFIsToolRun();
}
}  // namespace

// Finds the stored shader table or makes a new one, and leaves its container rooted so garbage
// collection keeps it. A stored table is used when it is valid, the run is not "dumpshaders" and
// its device shaders can be created; the tests run in that order, so one refused by the first two
// creates no device shaders.
void ZOZarnith::LoadShaderTable()
{
  const ZUString path = ZUString::Format(u"%ls.ShaderTable", kShaderTableContainer);
  ZOObject* loaded = ZOShaderTable::sClass ? ZFFindObjectOfClass(ZOShaderTable::sClass, path.GetCString()) : nullptr;
  mShaderTable = static_cast<ZOShaderTable*>(loaded);
  // A table of another version, one whose stored data was refused, or a "dumpshaders" run:
  // start again with an empty table.
  if (mShaderTable && (!mShaderTable->mIsValid || LineHas(u"dumpshaders") || !mShaderTable->CreateDeviceShaders()))
  {
    // The root flag must come off before ZFCollectGarbage, or the collector would keep the refused
    // table. The member is nulled before the collection as well, so it does not point at a
    // collected object.
    if (ZOContainer* container = mShaderTable->GetAbsoluteContainer())
      container->SetIsRoot(false);
    mShaderTable = nullptr;
    ZFCollectGarbage();
  }
  if (mShaderTable)
  {
    if (ZOContainer* container = mShaderTable->GetAbsoluteContainer())
      container->SetFlags(EOF_IsLoadedForEditing);
  }
  else if (ZOShaderTable::sClass)
  {
    ZOContainer* container = ZFFindContainer(kShaderTableContainer);
    if (!container)
      container = ZFCreateContainerAtPath(kShaderTableContainer, nullptr, nullptr);
    mShaderTable = static_cast<ZOShaderTable*>(
        ZFCreateObjectAtPath(ZOShaderTable::sClass, path.GetCString(), ZO_NO_TEMPLATE, nullptr, 0));
    if (mShaderTable)
    {
      // Marked valid and current, so a later load of the stored table can pass the test above.
      mShaderTable->mIsValid = 1;
      mShaderTable->mVersionNumber = kShaderTableVersion;
    }
    if (container)
    {
      // Ties the container's ID to the path of PCD3DShaderTable.zo. Without a file manager this is
      // skipped and the table is still made in memory.
      if (gFileManager)
        gFileManager->SetContainerFileName(
            container->mID, gFileManager->GetObjectFilePath(
                                ZUString::Format(u"%ls.zo", kShaderTableContainer).GetCString()));
      container->SetFlags(EOF_IsLoadedForEditing);
    }
    if (mDefaultMaterial && BuildsShaders())
      mDefaultMaterial->BuildAllShaders();
  }
  if (mShaderTable)
    if (ZOContainer* container = mShaderTable->GetAbsoluteContainer())
      container->SetIsRoot(true);
  if (BuildsShaders())
    ZRInitFixedShaders();
}

// Acts in game stage 1 with no scoreboard showing. Single player flips mIsPaused; a networked game
// leaves it as it is, so the world runs on. The hook is called in both cases, after the flip, so
// the pause menu it updates sees the new state.
void ZOZarnith::TogglePause()
{
  if (!mGameLogic || gGameLogicPauseHooks.mGetGameStage(mGameLogic) != 1 ||
      gGameLogicPauseHooks.mIsScoreBoardShowing(mGameLogic))
    return;
  if (mNetPlayType == ENPT_SinglePlayer)
    mIsPaused = !mIsPaused;
  gGameLogicPauseHooks.mOnPauseToggled(mGameLogic);
}

// Cross-fades through two slots. The playing music moves to the previous slot and fades out while
// inSound starts in the current one at volume 0; a null inSound just fades out. A third sound
// asked for in mid-fade cuts off the one fading out, since there is no third slot.
void ZOZarnith::PlayBackgroundMusic(ZODerivedSound* inSound)
{
  if (!gAudioDriver)
    return;
  if (mPreviousBackgroundMusic)
  {
    // With A fading out at 0.3 and B rising at 0.7, asking for A swaps the slots: A climbs from
    // 0.3 and B falls from 0.7, with no restart of either.
    if (mPreviousBackgroundMusicSound == inSound)
    {
      // The music fading out fades back in from where it is.
      std::swap(mCurrentBackgroundMusic, mPreviousBackgroundMusic);
      std::swap(mCurrentBackgroundMusicSound, mPreviousBackgroundMusicSound);
      std::swap(mCurrentBackgroundMusicVolume, mPreviousBackgroundMusicVolume);
      return;
    }
    StopAndRelease(mPreviousBackgroundMusic);
    mPreviousBackgroundMusicSound = nullptr;
  }
  // The slot was emptied above if it was in use, so no source is lost by this assignment.
  // Ownership moves over, and the current slot is nulled before it is refilled.
  mPreviousBackgroundMusic = mCurrentBackgroundMusic;
  mPreviousBackgroundMusicSound = mCurrentBackgroundMusicSound;
  mPreviousBackgroundMusicVolume = mCurrentBackgroundMusicVolume;
  mCurrentBackgroundMusic = nullptr;
  mCurrentBackgroundMusicSound = nullptr;
  if (inSound)
  {
    mCurrentBackgroundMusic = inSound->CreateSource(1, nullptr);
    if (mCurrentBackgroundMusic)
    {
      // The engine object stops and destroys its music itself.
      mCurrentBackgroundMusic->mShouldDeleteWhenDone = 0;
      mCurrentBackgroundMusic->SetPositional(0);
      mCurrentBackgroundMusic->mIsMusic = 1;
      mCurrentBackgroundMusic->Play();
      mCurrentBackgroundMusicSound = inSound;
    }
    else
    {
      ZFPrintf(gTextWriter, u"Warning: Failed to play background music %ls", inSound->GetName().GetCString());
    }
  }
  if (mCurrentBackgroundMusic)
  {
    mCurrentBackgroundMusic->SetVolume(0.0f);
    mCurrentBackgroundMusicVolume = 0.0f;
  }
}

void ZOZarnith::UpdateBackgroundMusic()
{
  // A transition time of 0 (or less) switches at once instead of dividing by it.
  const float step =
      mBackgroundMusicTransitionTime > 0.0f ? gFrameDeltaTime / mBackgroundMusicTransitionTime : 1.0f;
  const float current = mCurrentBackgroundMusicVolume + step;
  const float previous = mPreviousBackgroundMusicVolume - step;
  mCurrentBackgroundMusicVolume = current < 1.0f ? current : 1.0f;
  mPreviousBackgroundMusicVolume = previous > 0.0f ? previous : 0.0f;
  if (!gAudioDriver)
    return;
  if (mCurrentBackgroundMusic)
    mCurrentBackgroundMusic->SetVolume(mCurrentBackgroundMusicVolume);
  if (mPreviousBackgroundMusic)
  {
    if (mPreviousBackgroundMusicVolume > 0.0f)
    {
      mPreviousBackgroundMusic->SetVolume(mPreviousBackgroundMusicVolume);
    }
    else
    {
      // Released in the frame its volume reaches 0, which frees the slot; asking for that music
      // afterwards starts a new source rather than swapping back.
      StopAndRelease(mPreviousBackgroundMusic);
      mPreviousBackgroundMusicSound = nullptr;
    }
  }
}

void ZOZarnith::Shutdown()
{
  ZFStopParticles();
  // Points into the main window's camera views, so it is dropped once the particles sorted by it
  // have stopped.
  gParticleSortView = nullptr;
}

void ZOZarnith::OnObjectChanged(ZOObject* inObject, const ZChar* inWhat)
{
  (void)inObject;
  (void)inWhat;
}

// Returns 1 when the query is answered, with the setting in outValue. "PHYS" in any letter case is
// handled here, its next word naming the setting; without the physics runtime the value is 0 and
// still counts as an answer. Other queries go whole to the universe, since rest is the pointer
// that advances. Without a universe outValue is untouched.
int32 ZOZarnith::QueryViewSetting(const ZChar* inQuery, int32& outValue)
{
  ZUString word;
  const ZChar* rest = inQuery;
  ZFGetNextWord(word, rest);
  if (word.ToUpper() == u"PHYS")
  {
    // Without the physics runtime nothing of it is shown.
    ZUString setting;
    ZFGetNextWord(setting, rest);
    outValue = gUseExternalPhysicsEngine && ZPhIsVisualizationEnabled(setting.GetCString()) ? 1 : 0;
    return 1;
  }
  return gUniverse ? gUniverse->QueryViewSetting(inQuery, outValue) : 0;
}

// A null inTextKey clears the stored message and a null inBoxKey shows no box, so a finished load
// passes two nulls to clear quietly.
void ZOZarnith::SetErrorMessage(const ZChar* inTextKey, const ZChar* inBoxKey)
{
  mErrorMessage = inTextKey ? gIniCache.GetLocalizedString(inTextKey) : ZUString();
  if (inBoxKey)
  {
    // The text is the box's text, never its format.
    ZFShowMessageBox(gIniCache.GetLocalizedString(inBoxKey).GetCString(), nullptr, 0);
  }
}

// Returns 1 when a networked game that needs the online service lacks its sign-in, 0 otherwise.
// Single player and system-link games are exempt. A run without a profile manager counts as signed
// out.
int32 ZOZarnith::CheckSignedOut()
{
  if (mNetPlayType == ENPT_SinglePlayer || !mNextGame || mNextGame->mIsSystemLink)
    return 0;
  // 2: signed in to the online service; a game through it needs that of the active player.
  if (gProfileManager && gProfileManager->GetSignInState(gProfileManager->GetActiveController()) == 2)
    return 0;
  // With a return already counting down, later calls still answer 1 but show no further message
  // box.
  if (mNextGame->mWantsToReturnToStartSector <= 0)
  {
    SetErrorMessage(u"SignedOut", u"SignedOut");
    mNextGame->ReturnToStartSector();
  }
  return 1;
}

// Passes the rectangle in pixels and as fractions of render target 0. On a 1280 by 720 target,
// (640, 0) to (1280, 360) becomes (0.5, 0) to (1, 0.5). A target without a size returns early, as
// it would mean dividing by zero.
void ZOZarnith::SetViewportRect(const ZCRect& inRect)
{
  int32 width = 0;
  int32 height = 0;
  ZRGetRenderTarget0Size(width, height);
  if (width <= 0 || height <= 0)
    return;
  const ZCRect fractions(inRect.mTopLeft.mX / float(width), inRect.mTopLeft.mY / float(height),
                         inRect.mBottomRight.mX / float(width), inRect.mBottomRight.mY / float(height));
  ZRSetViewportAnd2DProjection(inRect, fractions);
}

void ZOZarnith::UnusedOperation1()
{
}

void ZOZarnith::OnSectorUnloading(ZOSector* inSector)
{
  (void)inSector;
}

void ZOZarnith::UnusedOperation2()
{
}

int32 ZOZarnith::HandleThumbnailPress(int32 inButtonState1, int32 inButtonState2, int32 inValue1,
                                      int32 inValue2)
{
  (void)inButtonState1;
  (void)inButtonState2;
  (void)inValue1;
  (void)inValue2;
  return 0;
}

float ZOZarnith::UnusedOperation3(int32 inValue1, int32 inValue2)
{
  (void)inValue1;
  (void)inValue2;
  return 1.0f;
}

// Logs the connection's address, its index in the manager's list and its avatar. When the usual
// lookup finds no avatar it scans the object table, so a leftover holder still shows up with its
// flags.
void ZOZarnith::LogConnectionRemoval(ZUNetConnection* inConnection)
{
  // A connection without a player is a stranger's (a joiner turned away until it carries its
  // cookie): its lines are a peer's, which a flood of them must not fill the log with.
  const bool stranger = inConnection && !GetAvatarForConnection(inConnection);
  // The same lines serve both logs: ZFPeerLog for a stranger, gTextWriter for a player's or a null
  // connection.
  auto line = [&](const ZChar* inFormat, auto... inArgs)
  {
    if (stranger)
      ZFPeerLog(inConnection, inFormat, inArgs...);
    else
      ZFPrintf(gTextWriter, inFormat, inArgs...);
  };
  // The cast keeps the low 32 bits for %x, so on a 64-bit build 0x7F0012345678 shows as 12345678.
  line(u"Removing a connection: %x", uint32(reinterpret_cast<uintptr_t>(inConnection)));
  const int32 index =
      inConnection && inConnection->mManager ? inConnection->mManager->mConnections.Find(inConnection) : -1;
  line(u"       Index of that connection in the connections array: %d", index);
  if (ZOAvatar* avatar = GetAvatarForConnection(inConnection))
  {
    line(u"       Avatar for that connection: %ls", ZOObject::GetName(avatar).GetCString());
    return;
  }
  line(u"       Avatar for that connection not found in mAvatars array, so looking in object "
       u"table in case it's garbage or something");
  // A null connection must stop here: the scan would otherwise match avatars whose mConnection is
  // null.
  if (!inConnection || !ZOAvatar::sClass)
    return;
  // Garbage avatars count too: one left holding the connection is what the search is for.
  for (ZUObjectIterator<ZOAvatar> it(ZOAvatar::sClass, 0); it.IsValid(); it.Next())
  {
    ZOAvatar* avatar = it.GetCurrent();
    if (avatar->mConnection == inConnection)
      line(u"       Avatar in object table for that connection: %ls with flags %d",
           ZOObject::GetName(avatar).GetCString(), int32(avatar->mFlags));
  }
}

void ZFLogConnectionRemoval(ZUNetConnection* inConnection)
{
  if (gZarnith)
    gZarnith->LogConnectionRemoval(inConnection);
}

ZOObject* ZFGetPlayerBrainTemplate()
{
  // Null as well when the game logic is of another class, since AsGameLogic refuses it.
  ZOGameLogic* logic = gZarnith ? AsGameLogic(gZarnith->mGameLogic) : nullptr;
  return logic ? logic->GetPlayerBrainTemplate() : nullptr;
}

ZOAvatar* ZOZarnith::GetAvatarForConnection(ZUNetConnection* inConnection)
{
  return ZFGetAvatarForConnection(inConnection);
}
