// The physics adapter (see AgeiaPhysXStuff.h).
#include "engine/physics/AgeiaPhysXStuff.h"

#include <cstring>
#include <new>

#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"

// Connects the engine to an optional rigid-body runtime through a small set of globals. Init picks
// a loader, creates the SDK with the engine's allocator and message stream, then opens cooking.
// Scenes come after that and must be released before shutdown, because their release goes through
// gPhysicsSDK. A step runs from ZPhStartSimulation to ZPhFetchResults, with gIsPhysicsSimulating
// and gSimulatingScene recording the one step in flight; the contact report appends its records
// during the fetch. If the SDK or a scene cannot be created, the runtime is switched off through
// ZFSetUseExternalPhysicsEngine.
ZREFL_DEFINE_RECORD(ZCPhysicsCallbackRecord, ZCPHYSICSCALLBACKRECORD_MEMBERS)

int32 gUseExternalPhysicsEngine = 0;
// Set by a successful init and null again after shutdown. Scene creation and the console entries
// test it for null; ZPhReleaseScene does not.
ZUPhysicsSDK* gPhysicsSDK = nullptr;
ZUPhysicsCooking* gCooking = nullptr;
int32 gIsPhysicsSimulating = 0;
float gPhysicsVisualizationScale = 1.0f;
ZUPhysicsLoader* gPhysicsLoader = nullptr;

// Both objects are handed over by address at init and stay in use while the SDK and cooking live,
// so they need static lifetime.
ZUAgeiaPhysXAllocate gAgeiaPhysXAllocator;
ZUAgeiaPhysXOutputStream gAgeiaPhysXOutputStream;

namespace
{
// The scene whose step runs: shutdown's fetch does not name one.
ZUPhysicsScene* gSimulatingScene = nullptr;
// The loader that made gPhysicsSDK, which must release it.
ZUPhysicsLoader* gActiveLoader = nullptr;

// An installed gPhysicsLoader wins over the platform's. Init calls this once and keeps the answer
// in gActiveLoader, so changing gPhysicsLoader later cannot send the release to a different
// loader.
ZUPhysicsLoader* GetLoader()
{
  return gPhysicsLoader ? gPhysicsLoader : ZFGetPhysicsLoader();
}

// Turns a null C string into an empty ZUString, so the message methods can call GetCString on the
// result whatever the runtime passes.
ZUString Text(const char* inText)
{
  return inText ? ZUString(inText) : ZUString();
}

// The engine's allocator takes signed 32-bit sizes. 0x7FFFFFFF is the largest that fits; one byte
// more would turn negative in the cast, hence the assertion before it.
int32 ToInt32Size(size_t inSize)
{
  ZFAssert(inSize <= 0x7FFFFFFF);
  return static_cast<int32>(inSize);
}

// Copies with memcpy because the read position need not be aligned for T: after one ReadByte, a
// ReadDword starts at offset 1, takes bytes 1 to 4 and leaves the position at 5. Reads must follow
// the order and types of the stores, since the buffer holds no type marks.
template <typename T>
T ReadValue(ZUAgeiaPhysXStream& ioStream)
{
  T value;
  std::memcpy(&value, ioStream.mBuffer.GetBasePtr() + ioStream.mReadPosition, sizeof(T));
  ioStream.mReadPosition += static_cast<int32>(sizeof(T));
  return value;
}

// A zero size appends nothing, so a null pointer with size 0 is accepted.
void Append(ZUAgeiaPhysXStream& ioStream, const void* inBytes, uint32 inSize)
{
  if (inSize > 0)
    ioStream.mBuffer.AppendItems(static_cast<const uint8*>(inBytes), static_cast<int32>(inSize));
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; the top byte is dropped
// and alpha is set to 255. For example 0x00FF8000 gives (255, 128, 0, 255).
ZCByteColor ColorOf(uint32 inRGB)
{
  return ZCByteColor(static_cast<uint8>(inRGB >> 16), static_cast<uint8>(inRGB >> 8),
                     static_cast<uint8>(inRGB), 255);
}
}  // namespace

// ---- Allocator ----

void* ZUAgeiaPhysXAllocate::Malloc(size_t inSize, const char*, int32)
{
  return ZFAlloc(ToInt32Size(inSize), 8);
}

void* ZUAgeiaPhysXAllocate::Malloc(size_t inSize)
{
  return ZFAlloc(ToInt32Size(inSize), 8);
}

void* ZUAgeiaPhysXAllocate::Realloc(void* inMemory, size_t inSize)
{
  return ZFRealloc(inMemory, ToInt32Size(inSize), 8);
}

void ZUAgeiaPhysXAllocate::Free(void* inMemory)
{
  ZFFree(inMemory);
}

// ---- Output stream ----

void ZUAgeiaPhysXOutputStream::ReportError(int32 inCode, const char* inMessage, const char* inFile,
                                           int32 inLine)
{
  const ZUString file = Text(inFile);
  const ZUString message = Text(inMessage);
  ZFPrintf(gTextWriter, u"%ls (%d) :", file.GetCString(), inLine);
  const ZChar* kind = u"unknown error";
  switch (inCode)
  {
    case 1:
      kind = u"invalid parameter";
      break;
    case 2:
      kind = u"invalid operation";
      break;
    case 3:
      kind = u"out of memory";
      break;
    case 205:
      kind = u"info";
      break;
    case 206:
      kind = u"warning";
      break;
    default:
      break;
  }
  // This is a direct call through the pointer, so it needs its own null test.
  if (gTextWriter)
    gTextWriter->WriteLine(kind);
  ZFPrintf(gTextWriter, u" : %ls\n", message.GetCString());
}

EPhysicsAssertResponse ZUAgeiaPhysXOutputStream::ReportAssertViolation(const char* inMessage,
                                                                       const char* inFile, int32 inLine)
{
  const ZUString file = Text(inFile);
  const ZUString message = Text(inMessage);
  ZFPrintf(gTextWriter, u"access violation : %ls (%ls line %d)\n", message.GetCString(), file.GetCString(),
           inLine);
  // The log line is written before the box opens, so the details are already in the console the
  // box refers to. Answers 3 and 4 map to continue and ignore; any other answer ends in a
  // breakpoint.
  const int answer = ZFShowMessageBox(message.GetCString(), u"AssertViolation, see console for details.", 2);
  if (answer == 3)
    return EPAR_Continue;
  if (answer == 4)
    return EPAR_Ignore;
  return EPAR_Breakpoint;
}

void ZUAgeiaPhysXOutputStream::Print(const char* inMessage)
{
  const ZUString message = Text(inMessage);
  ZFPrintf(gTextWriter, u"%ls", message.GetCString());
}

// ---- Contact report ----

void ZUAgeiaPhysXContactReport::OnContactNotify(const ZCPhysicsContactPair& inPair, uint32 inEvents)
{
  // Without a universe there is no list to fill, and the notification is dropped.
  ZUArray<ZCPhysicsCallbackRecord>* records = ZFGetPhysicsCallbackRecords();
  if (!records)
    return;
  // An actor's user data is the donk it stands for. A missing actor gives a null donk, and the
  // record is still written, so readers must accept null on either side.
  ZODonk* donkA = static_cast<ZODonk*>(inPair.mActors[0] ? inPair.mActors[0]->mUserData : nullptr);
  ZODonk* donkB = static_cast<ZODonk*>(inPair.mActors[1] ? inPair.mActors[1]->mUserData : nullptr);
  for (int32 s = 0; s < inPair.mShapePairCount; ++s)
  {
    const ZCPhysicsContactShapePair& shapes = inPair.mShapePairs[s];
    ZCVector3 location(0.0f, 0.0f, 0.0f);
    ZCVector3 normal(0.0f, 0.0f, 0.0f);
    int32 count = 0;
    for (int32 p = 0; p < shapes.mPatchCount; ++p)
    {
      const ZCPhysicsContactPatch& patch = inPair.mPatches[shapes.mFirstPatch + p];
      for (int32 i = 0; i < patch.mPointCount; ++i)
      {
        // The patch normal is added once per point, so patches weigh by their point count. Three
        // points with normal (0,0,1) and one with (1,0,0) sum to (1,0,3) and average to
        // (0.25,0,0.75), which is not unit length.
        location += inPair.mPoints[patch.mFirstPoint + i];
        normal += patch.mNormal;
        ++count;
      }
    }
    // Guards the division. A shape pair without points still produces a record, with zero location
    // and normal.
    if (count > 0)
    {
      const float n = static_cast<float>(count);
      location = ZCVector3(location.mX / n, location.mY / n, location.mZ / n);
      normal = ZCVector3(normal.mX / n, normal.mY / n, normal.mZ / n);
    }
    // The shapes' user data are the sub-indices the actor was built with.
    const ZPInt subIndexA = static_cast<ZPInt>(shapes.mShapes[0]->mUserData);
    const ZPInt subIndexB = static_cast<ZPInt>(shapes.mShapes[1]->mUserData);
    if (!(subIndexA >= 0))
      ZFAssertFailed("( ( ZPInt ) shapeA->userData ) >= 0", __FILE__, __LINE__);
    if (!(subIndexB >= 0))
      ZFAssertFailed("( ( ZPInt ) shapeB->userData ) >= 0", __FILE__, __LINE__);
    ZCPhysicsCallbackRecord record;
    record.mContactType = inEvents;
    // The force belongs to the whole actor pair, so each shape pair's record repeats the same
    // value; adding it up over the records of one notification would count it several times.
    record.mSumNormalForce = inPair.mSumNormalForce;
    record.mDonkA = donkA;
    record.mDonkB = donkB;
    record.mContactLocation = location;
    record.mContactNormal = normal;
    record.mSubIndexA = subIndexA;
    record.mSubIndexB = subIndexB;
    records->Append(record);
  }
}

// ---- Stream ----

ZUAgeiaPhysXStream::~ZUAgeiaPhysXStream() = default;

uint8 ZUAgeiaPhysXStream::ReadByte()
{
  return ReadValue<uint8>(*this);
}

uint16 ZUAgeiaPhysXStream::ReadWord()
{
  return ReadValue<uint16>(*this);
}

uint32 ZUAgeiaPhysXStream::ReadDword()
{
  return ReadValue<uint32>(*this);
}

float ZUAgeiaPhysXStream::ReadFloat()
{
  return ReadValue<float>(*this);
}

double ZUAgeiaPhysXStream::ReadDouble()
{
  return ReadValue<double>(*this);
}

void ZUAgeiaPhysXStream::ReadBuffer(void* outBuffer, uint32 inSize)
{
  // memcpy must not be given null pointers even for zero bytes, so an empty read skips it.
  if (inSize > 0)
    std::memcpy(outBuffer, mBuffer.GetBasePtr() + mReadPosition, inSize);
  mReadPosition += static_cast<int32>(inSize);
}

// Stores append at the end and leave mReadPosition alone, so a freshly written stream can be read
// from its start without rewinding. Returning the stream allows stores to be chained.
ZUPhysicsStream& ZUAgeiaPhysXStream::StoreByte(uint8 inValue)
{
  Append(*this, &inValue, sizeof(inValue));
  return *this;
}

ZUPhysicsStream& ZUAgeiaPhysXStream::StoreWord(uint16 inValue)
{
  Append(*this, &inValue, sizeof(inValue));
  return *this;
}

ZUPhysicsStream& ZUAgeiaPhysXStream::StoreDword(uint32 inValue)
{
  Append(*this, &inValue, sizeof(inValue));
  return *this;
}

ZUPhysicsStream& ZUAgeiaPhysXStream::StoreFloat(float inValue)
{
  Append(*this, &inValue, sizeof(inValue));
  return *this;
}

ZUPhysicsStream& ZUAgeiaPhysXStream::StoreDouble(double inValue)
{
  Append(*this, &inValue, sizeof(inValue));
  return *this;
}

ZUPhysicsStream& ZUAgeiaPhysXStream::StoreBuffer(const void* inBuffer, uint32 inSize)
{
  Append(*this, inBuffer, inSize);
  return *this;
}

// ---- Start-up and shutdown ----

void ZPhInitPhysicsEngine()
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZCPhysicsSDKDescription description;
  description.mHardwarePageSize = 65536;
  description.mHardwareMaxPages = 256;
  description.mHardwareMaxConvex = 2048;
  description.mCookerThreadMask = 0;
  description.mFlags = 0x80000000;
  description.mGpuHeapSize = 128;
  description.mMeshCacheSize = 0xFFFFFFFF;
  int32 errorCode = 0;
  ZUPhysicsLoader* loader = GetLoader();
  gPhysicsSDK = loader ? loader->CreatePhysicsSDK(kPhysicsSDKVersion, &gAgeiaPhysXAllocator,
                                                  &gAgeiaPhysXOutputStream, description, &errorCode)
                       : nullptr;
  // On failure gCooking and gActiveLoader stay null, so ZPhShutdownPhysicsEngine, which asserts on
  // the SDK, must not follow a failed init.
  if (!gPhysicsSDK)
  {
    const ZUString text = gIniCache.GetLocalizedString(u"NoPhysXDrivers");
    ZFShowMessageBox(text.GetCString(), nullptr, 0);
    ZFSetUseExternalPhysicsEngine(0);
    return;
  }
  // Recorded only once the SDK exists. The loader cannot be null here, because a null loader
  // leaves gPhysicsSDK null and returns above.
  gActiveLoader = loader;
  gCooking = loader->GetCookingLib(kPhysicsSDKVersion);
  ZFAssert(gCooking);
  gCooking->InitCooking(&gAgeiaPhysXAllocator, &gAgeiaPhysXOutputStream);
  ZFPrintf(gTextWriter, u"Initted Ageia PhysX %d.%d.%d", 2, 8, 1);
  gPhysicsSDK->SetParameter(EPP_SkinWidth, 0.0f);
}

void ZPhShutdownPhysicsEngine()
{
  ZFAssert(gPhysicsSDK);
  // The SDK goes back to the loader that made it, so gActiveLoader is cleared only after this
  // call.
  gActiveLoader->ReleasePhysicsSDK(gPhysicsSDK);
  gPhysicsSDK = nullptr;
  ZFAssert(gCooking);
  gCooking->CloseCooking();
  gCooking = nullptr;
  gActiveLoader = nullptr;
  // Forgets a step that was never collected; a later ZPhFetchResults then returns at once instead
  // of touching a scene of the released SDK.
  gIsPhysicsSimulating = 0;
  gSimulatingScene = nullptr;
  ZPhDisableLocalPhysXCore();
}

void ZPhEnableLocalPhysXCore()
{
  // Nothing machine-wide is written: runtime files beside the program are not used here.
  ZFPrintf(gTextWriter, u"Local physics runtime files are not supported; nothing changed");
}

void ZPhDisableLocalPhysXCore()
{
  // The switch is never written, so there is nothing to clear.
}

// ---- Scene ----

void* ZPhCreateScene()
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZCPhysicsSceneDescription description;
  description.mGravity = ZCVector3(0.0f, 0.0f, -9.81f);
  ZUAgeiaPhysXContactReport* report =
      new (ZFAlloc(sizeof(ZUAgeiaPhysXContactReport), 8)) ZUAgeiaPhysXContactReport();
  // Built by placement new in ZFAlloc memory, so the refusal path below must pair an explicit
  // destructor call with ZFFree; delete would not match.
  description.mUserContactReport = report;
  description.mMaxTimestep = 1.0f / 60.0f;
  description.mMaxIterations = 8;
  description.mTimeStepMethod = 0;
  description.mSimType = gIsEditor ? 0 : 1;
  description.mFlags = 0x44;
  description.mSimThreadPriority = 2;
  description.mWorkerThreadPriority = 2;
  description.mBackgroundThreadPriority = 2;
  description.mSubdivisionLevel = 5;
  description.mStaticStructure = 4;
  description.mDynamicStructure = 0;
  description.mDynamicTreeRebuildRateHint = 100;
  description.mSolverBatchSize = 32;
  // A missing SDK is treated like a refused scene and takes the same clean-up path.
  ZUPhysicsScene* scene = gPhysicsSDK ? gPhysicsSDK->CreateScene(description) : nullptr;
  if (scene)
  {
    // Asks for start-of-touch notifications with forces between actors of group 0; these reach
    // OnContactNotify.
    scene->SetActorGroupPairFlags(0, 0, kPhysicsNotifyOnStartTouch | kPhysicsNotifyForces);
    ZUPhysicsMaterial* material = scene->GetMaterialFromIndex(0);
    material->SetRestitution(0.1f);
    material->SetStaticFriction(1.0f);
    material->SetDynamicFriction(1.0f);
    return scene;
  }
  // The report is the scene's; a refused scene never took it.
  report->~ZUAgeiaPhysXContactReport();
  ZFFree(report);
  if (ZFHasEngineObject())
  {
    const ZUString text = gIniCache.GetLocalizedString(u"NoPhysXHardware");
    ZFShowMessageBox(text.GetCString(), nullptr, 0);
  }
  // Switches the runtime off for the whole engine, not just this scene, so callers must test the
  // flag again before using other entries.
  ZFSetUseExternalPhysicsEngine(0);
  return nullptr;
}

void ZPhReleaseScene(void* inScene)
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZUPhysicsScene* scene = static_cast<ZUPhysicsScene*>(inScene);
  if (!scene)
    return;
  // A step still running on this scene is collected first; its contacts go nowhere after this.
  if (gIsPhysicsSimulating && gSimulatingScene == scene)
  {
    // The flush sends buffered commands on their way before the blocking fetch waits for their
    // results. The scene may be released only once the step has finished.
    scene->FlushStream();
    scene->FetchResults(true);
    gIsPhysicsSimulating = 0;
    gSimulatingScene = nullptr;
  }
  gPhysicsSDK->ReleaseScene(scene);
}

void ZPhSetSceneGravity(void* inScene, float inX, float inY, float inZ)
{
  ZFAssert(gUseExternalPhysicsEngine);
  // The scene is used without a null test, so the caller must have one.
  static_cast<ZUPhysicsScene*>(inScene)->SetGravity(ZCVector3(inX, inY, inZ));
}

void ZPhSetSceneTiming(void* inScene, float inMaxTimestep, int32 inMaxIterations)
{
  ZFAssert(inScene && gUseExternalPhysicsEngine);
  // The count becomes unsigned, so a negative one would turn huge: -1 becomes 4294967295.
  static_cast<ZUPhysicsScene*>(inScene)->SetTiming(inMaxTimestep, static_cast<uint32>(inMaxIterations), 0);
}

// ---- Stepping ----

void ZPhStartSimulation(void* inScene, float inDeltaTime)
{
  ZFAssert(gUseExternalPhysicsEngine);
  // The flag is global, so one running step blocks starts on all scenes. The ignored call's time
  // is not saved up for the next step.
  if (gIsPhysicsSimulating || !inScene)
    return;
  ZUPhysicsScene* scene = static_cast<ZUPhysicsScene*>(inScene);
  scene->Simulate(inDeltaTime);
  gIsPhysicsSimulating = 1;
  gSimulatingScene = scene;
}

void ZPhFetchResults(void* inScene)
{
  if (!gIsPhysicsSimulating)
    return;
  // Shutdown code may pass null and gets the remembered scene. A scene that is given is not
  // compared with the remembered one, so it must be the one stepping.
  ZUPhysicsScene* scene = inScene ? static_cast<ZUPhysicsScene*>(inScene) : gSimulatingScene;
  if (scene)
  {
    scene->FlushStream();
    scene->FetchResults(true);
  }
  gIsPhysicsSimulating = 0;
  gSimulatingScene = nullptr;
}

void ZPhStepSceneBlocking(void* inScene, float inDeltaTime)
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZUPhysicsScene* scene = static_cast<ZUPhysicsScene*>(inScene);
  // Neither reads nor sets the step globals: the step begins and ends inside this call, so nothing
  // is left for ZPhFetchResults.
  scene->Simulate(inDeltaTime);
  scene->FlushStream();
  scene->FetchResults(true);
}

// ---- Console and debug view ----

void ZPhExecuteCommand(const ZChar* inWords)
{
  ZFAssert(gUseExternalPhysicsEngine);
  if (!inWords || !gPhysicsSDK)
    return;
  if (ZFStrCmp(inWords, u"vis") == 0)
  {
    // The scale doubles as the on/off state of this word, so a positive scale set by "joint" or
    // "contact" also counts as on.
    if (gPhysicsSDK->GetParameter(EPP_VisualizationScale) <= 0.0f)
    {
      gPhysicsSDK->SetParameter(EPP_VisualizationScale, gPhysicsVisualizationScale);
      gPhysicsSDK->SetParameter(EPP_VisualizeCollisionShapes, 1.0f);
    }
    else
    {
      gPhysicsSDK->SetParameter(EPP_VisualizationScale, 0.0f);
      gPhysicsSDK->SetParameter(EPP_VisualizeCollisionShapes, 0.0f);
    }
  }
  else if (ZFStrCmp(inWords, u"joint") == 0)
  {
    if (gPhysicsSDK->GetParameter(EPP_VisualizeJointLimits) <= 0.0f)
    {
      gPhysicsSDK->SetParameter(EPP_VisualizationScale, gPhysicsVisualizationScale);
      gPhysicsSDK->SetParameter(EPP_VisualizeJointLimits, 1.0f);
      gPhysicsSDK->SetParameter(EPP_VisualizeJointLocalAxes, 1.0f);
    }
    else
    {
      // Leaves the visualisation scale as it is, because the shape and contact views depend on it
      // too.
      gPhysicsSDK->SetParameter(EPP_VisualizeJointLimits, 0.0f);
      gPhysicsSDK->SetParameter(EPP_VisualizeJointLocalAxes, 0.0f);
    }
  }
  else if (ZFStrCmp(inWords, u"contact") == 0)
  {
    if (gPhysicsSDK->GetParameter(EPP_VisualizeContactNormal) <= 0.0f)
    {
      gPhysicsSDK->SetParameter(EPP_VisualizationScale, gPhysicsVisualizationScale);
      gPhysicsSDK->SetParameter(EPP_VisualizeContactNormal, 1.0f);
    }
    else
    {
      gPhysicsSDK->SetParameter(EPP_VisualizeContactNormal, 0.0f);
    }
  }
}

bool ZPhIsVisualizationEnabled(const ZChar* inWords)
{
  ZFAssert(gUseExternalPhysicsEngine);
  if (!inWords || !gPhysicsSDK)
    return false;
  if (ZFStrCmp(inWords, u"vis") == 0)
    return gPhysicsSDK->GetParameter(EPP_VisualizeCollisionShapes) != 0.0f;
  // Reads the axes parameter, which the "joint" toggle sets and clears together with the limits.
  if (ZFStrCmp(inWords, u"joint") == 0)
    return gPhysicsSDK->GetParameter(EPP_VisualizeJointLocalAxes) != 0.0f;
  return false;
}

void ZPhDrawDebugVisualization(void* inScene)
{
  ZFAssert(gUseExternalPhysicsEngine);
  // Drawn before the scene is looked at, so the axes appear even with a null scene.
  if (ZFShouldDrawCoordinateAxes())
  {
    const ZCVector3 origin(0.0f, 0.0f, 0.0f);
    ZRDrawDebugLine(origin, ZCVector3(1000.0f, 0.0f, 0.0f), ZCByteColor(255, 0, 0, 255));
    ZRDrawDebugLine(origin, ZCVector3(0.0f, 1000.0f, 0.0f), ZCByteColor(0, 255, 0, 255));
    ZRDrawDebugLine(origin, ZCVector3(0.0f, 0.0f, 1000.0f), ZCByteColor(0, 0, 255, 255));
  }
  ZUPhysicsScene* scene = static_cast<ZUPhysicsScene*>(inScene);
  const ZCPhysicsDebugRenderable* renderable = scene ? scene->GetDebugRenderable() : nullptr;
  if (!renderable)
    return;
  // Lines in grey whatever their colour; the batch is drawn and emptied every million lines so
  // that a huge scene does not grow it without bound.
  const ZCByteColor grey(200, 200, 200, 255);
  for (int32 i = 0; i < renderable->mLineCount; ++i)
  {
    const ZCPhysicsDebugLine& line = renderable->mLines[i];
    ZRDrawDebugLine(line.mPoint0, line.mPoint1, grey);
    // Counting from i + 1 puts the first flush after line index 999999. With 2,500,000 lines it
    // flushes twice and leaves 500,000 in the batch.
    if ((i + 1) % kDebugLinesPerFlush == 0)
      ZRFlushDebugDraw();
  }
  for (int32 i = 0; i < renderable->mTriangleCount; ++i)
  {
    const ZCPhysicsDebugTriangle& triangle = renderable->mTriangles[i];
    // Unlike the lines, triangles keep their own colour; each is drawn as its three edges.
    const ZCByteColor color = ColorOf(triangle.mColor);
    ZRDrawDebugLine(triangle.mPoint0, triangle.mPoint1, color);
    ZRDrawDebugLine(triangle.mPoint1, triangle.mPoint2, color);
    ZRDrawDebugLine(triangle.mPoint2, triangle.mPoint0, color);
  }
}

void ZPhDebug()
{
}
