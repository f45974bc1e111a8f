// The physics adapter: starts and stops the optional rigid-body runtime (PhysicsRuntime.h) and its
// cooking library, creates the universe's scene, starts and collects steps, turns contact
// notifications into callback records and answers the console's physics words and the debug
// view. With the runtime off (the default) none of it runs: entities move by the engine's own
// sweeps, and calling an entry then is an assertion failure.
//
// Everything here runs on the main thread; contacts arrive inside the fetch.
#pragma once

#include "engine/physics/PhysicsRuntime.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZODonk;

// One touching shape pair of a contact notification.
#define ZCPHYSICSCALLBACKRECORD_MEMBERS(X)                             \
  X(Member, uint32, mContactType, ZREFL_PRIM(UInt), 0x0)               \
  X(Member, ZCVector3, mSumNormalForce, ZREFL_RECORD(ZCVector3), 0x0)  \
  X(Member, ZODonk*, mDonkA, ZREFL_PRIM(PtrMirror), 0x1)               \
  X(Member, ZODonk*, mDonkB, ZREFL_PRIM(PtrMirror), 0x1)               \
  X(Member, ZCVector3, mContactLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mContactNormal, ZREFL_RECORD(ZCVector3), 0x0)   \
  X(Member, ZPInt, mSubIndexA, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZPInt, mSubIndexB, ZREFL_PRIM(Int), 0x0)

struct ZCPhysicsCallbackRecord
{
  ZREFL_DECLARE_MEMBERS(ZCPHYSICSCALLBACKRECORD_MEMBERS)

  ZCPhysicsCallbackRecord()
      : mContactType(0),
        mSumNormalForce(0.0f, 0.0f, 0.0f),
        mDonkA(nullptr),
        mDonkB(nullptr),
        mContactLocation(0.0f, 0.0f, 0.0f),
        mContactNormal(0.0f, 0.0f, 0.0f),
        mSubIndexA(0),
        mSubIndexB(0)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCPhysicsCallbackRecord)
};

// ---- What the adapter asks of the floors above (answered at link time) ----

// engine/core/EngineStartup.cpp: sets gUseExternalPhysicsEngine and [Physics]
// UseExternalPhysicsEngine in Config.
void ZFSetUseExternalPhysicsEngine(int32 inUse);
// engine/core/Zarnith.cpp: whether the engine object exists, and its mDrawCoordinateAxes.
bool ZFHasEngineObject();
bool ZFShouldDrawCoordinateAxes();
// engine/world/Universe.cpp: the universe's mPhysicsCallbackRecords; null without a universe.
ZUArray<ZCPhysicsCallbackRecord>* ZFGetPhysicsCallbackRecords();

// ---- Globals ----

// Whether the physics runtime is in use ([Physics] UseExternalPhysicsEngine).
extern int32 gUseExternalPhysicsEngine;
extern ZUPhysicsSDK* gPhysicsSDK;
extern ZUPhysicsCooking* gCooking;
// A step was started and not yet fetched.
extern int32 gIsPhysicsSimulating;
// The scale the visualisation toggles set.
extern float gPhysicsVisualizationScale;
// The loader start-up uses; null means the platform's (ZFGetPhysicsLoader). Tests put a fake here.
extern ZUPhysicsLoader* gPhysicsLoader;

// ---- The objects handed to the runtime ----

// Memory from the engine's manager, alignment 8.
class ZUAgeiaPhysXAllocate : public ZUPhysicsAllocator
{
public:
  void* Malloc(size_t inSize, const char* inFileName, int32 inLine) override;
  void* Malloc(size_t inSize) override;
  void* Realloc(void* inMemory, size_t inSize) override;
  void Free(void* inMemory) override;
};

// The runtime's messages go to the log; assertion reports ask the user.
class ZUAgeiaPhysXOutputStream : public ZUPhysicsOutputStream
{
public:
  void ReportError(int32 inCode, const char* inMessage, const char* inFile, int32 inLine) override;
  EPhysicsAssertResponse ReportAssertViolation(const char* inMessage, const char* inFile,
                                               int32 inLine) override;
  void Print(const char* inMessage) override;
};

// Turns a scene's contact notifications into the universe's callback records.
class ZUAgeiaPhysXContactReport : public ZUPhysicsContactReport
{
public:
  void OnContactNotify(const ZCPhysicsContactPair& inPair, uint32 inEvents) override;
};

// The memory stream cooking writes and mesh creation reads. Stores append in the machine's byte
// order; reads advance by their size and are not bounds-checked.
class ZUAgeiaPhysXStream : public ZUPhysicsStream
{
public:
  ZUAgeiaPhysXStream() : mReadPosition(0) {}
  ~ZUAgeiaPhysXStream() override;

  uint8 ReadByte() override;
  uint16 ReadWord() override;
  uint32 ReadDword() override;
  float ReadFloat() override;
  double ReadDouble() override;
  void ReadBuffer(void* outBuffer, uint32 inSize) override;
  ZUPhysicsStream& StoreByte(uint8 inValue) override;
  ZUPhysicsStream& StoreWord(uint16 inValue) override;
  ZUPhysicsStream& StoreDword(uint32 inValue) override;
  ZUPhysicsStream& StoreFloat(float inValue) override;
  ZUPhysicsStream& StoreDouble(double inValue) override;
  ZUPhysicsStream& StoreBuffer(const void* inBuffer, uint32 inSize) override;

  ZUArray<uint8> mBuffer;
  int32 mReadPosition;
};

extern ZUAgeiaPhysXAllocate gAgeiaPhysXAllocator;
extern ZUAgeiaPhysXOutputStream gAgeiaPhysXOutputStream;

// ---- Start-up and shutdown ----

// Called by start-up when gUseExternalPhysicsEngine is set. Without a runtime it shows
// "NoPhysXDrivers" and switches the runtime off for good.
void ZPhInitPhysicsEngine();
void ZPhShutdownPhysicsEngine();
// Runtime files beside the program are not supported here: the switch is never written, so
// enabling only logs and disabling has nothing to clear.
void ZPhEnableLocalPhysXCore();
void ZPhDisableLocalPhysXCore();

// ---- Scene ----

// The universe's scene; null (and the runtime switched off) when the runtime refuses it.
void* ZPhCreateScene();
void ZPhReleaseScene(void* inScene);
void ZPhSetSceneGravity(void* inScene, float inX, float inY, float inZ);
void ZPhSetSceneTiming(void* inScene, float inMaxTimestep, int32 inMaxIterations);

// ---- Stepping ----

// Starts a step unless one is running.
void ZPhStartSimulation(void* inScene, float inDeltaTime);
// Collects the running step, blocking; nothing when no step runs.
void ZPhFetchResults(void* inScene);
// Starts and collects one step whether or not one is running.
void ZPhStepSceneBlocking(void* inScene, float inDeltaTime);

// ---- Console and debug view ----

// The rest of a "PHYS" line: "vis", "joint" or "contact" toggles that visualisation.
void ZPhExecuteCommand(const ZChar* inWords);
// "vis": shape visualisation on; "joint": joint axes on; otherwise false.
bool ZPhIsVisualizationEnabled(const ZChar* inWords);
// The scene's debug renderable as debug lines (start of the universe tick), the batch flushed
// after every kDebugLinesPerFlush of its lines.
constexpr int32 kDebugLinesPerFlush = 1000000;
void ZPhDrawDebugVisualization(void* inScene);
// "PHYSDEBUG": nothing.
void ZPhDebug();
