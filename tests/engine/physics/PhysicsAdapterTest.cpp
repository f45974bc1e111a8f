// The physics adapter on an absent runtime and on a recording fake: start-up and its failures,
// what the runtime is told, stepping, the visualisation words, the output stream and the
// memory stream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/physics/FakePhysicsRuntime.h"

namespace
{
// One message box as the adapter asked for it. The strings are owned copies, so a test can check
// them long after the call that showed the box has returned.
struct ZTBox
{
  std::u16string mText;
  std::u16string mCaption;
  uint32 mStyle;
};
// RecordBox is a free function with no object behind it, so it hands its results to the tests
// through this list. SetUp empties it, and tests that run several rounds empty it again before
// each round.
std::vector<ZTBox> sBoxes;
// The button that the next box reports as pressed. SetUp puts it back to EMBA_OK, so an answer
// chosen by one test does not reach the next.
int sAnswer = EMBA_OK;

struct ZTLine
{
  ZCVector3 mA;
  ZCVector3 mB;
  uint32 mColor;  // 0xRRGGBBAA
};
// SetUp does not clear this list; a test that counts lines must clear it before drawing.
std::vector<ZTLine> sLines;

// Packs the colour with red in the top byte and alpha in the lowest, so a single number compares
// all four channels: 200, 200, 200, 255 becomes 0xC8C8C8FF. The casts widen each channel before
// the shift, which keeps the shift by 24 out of a signed int's sign bit.
void RecordLine(const ZCVector3& inA, const ZCVector3& inB, const ZCByteColor& inColor)
{
  sLines.push_back(
      {inA, inB,
       (uint32(inColor.mR) << 24) | (uint32(inColor.mG) << 16) | (uint32(inColor.mB) << 8) | inColor.mA});
}

// A string cannot be built from a null pointer, so null is replaced first. A null caption becomes
// "<default>" and not an empty string, which lets a test tell "no caption given" from "empty
// caption given".
int RecordBox(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  sBoxes.push_back({inText ? inText : u"", inCaption ? inCaption : u"<default>", inStyle});
  return sAnswer;
}

class PhysicsAdapterTest : public ZTEngineTypesTest
{
protected:
  // Clearing the ini cache drops any switch value an earlier test wrote. The loader pointer must
  // be set before StartUp runs, as that is how the adapter reaches the fake.
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    sBoxes.clear();
    sAnswer = EMBA_OK;
    ZFSetMessageBoxResponder(RecordBox);
    gIniCache.mFiles.Clear();
    gPhysicsLoader = &mLoader;
  }
  // Order matters here: the engine is shut down while the loader pointer and the fake behind it
  // are still valid. The pointer is then cleared because mLoader dies with the fixture while the
  // global lives on.
  void TearDown() override
  {
    // Tests that shut the engine down themselves leave this pointer null, so it is not shut down
    // twice.
    if (gPhysicsSDK)
      ZPhShutdownPhysicsEngine();
    gUseExternalPhysicsEngine = 0;
    gPhysicsLoader = nullptr;
    gPhysicsVisualizationScale = 1.0f;
    ZFSetMessageBoxResponder(nullptr);
    gIniCache.mFiles.Clear();
    ZTEngineTypesTest::TearDown();
  }

  // What start-up does with the runtime: reads the switch, then starts the runtime when it is on.
  static void StartUp()
  {
    // A missing key reads as 0 and so leaves the runtime off; any non-zero value turns it on.
    ZFSetUseExternalPhysicsEngine(gIniCache.GetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", 0) !=
                                  0);
    if (gUseExternalPhysicsEngine)
      ZPhInitPhysicsEngine();
  }
  static int32 ConfiguredSwitch()
  {
    // The fallback is -1, so a switch that was never stored, or was erased, cannot pass for one
    // that was stored as 0.
    return gIniCache.GetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", -1);
  }
  // The cast holds because the scene is made by the fake SDK. A refused scene comes back as null,
  // so callers assert on the result before using it.
  ZTFakePhysicsScene* StartWithScene()
  {
    gIniCache.SetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", 1);
    StartUp();
    return static_cast<ZTFakePhysicsScene*>(ZPhCreateScene());
  }

  ZTFakePhysicsLoader mLoader;
  // Built with the fixture, before SetUp runs, so the lines logged during start-up are captured
  // too.
  ZTestLogCapture mLog;
};

TEST_F(PhysicsAdapterTest, MissingRuntimeShowsTheDriverBoxOnceAndSwitchesTheRuntimeOffInTheConfiguration)
{
  mLoader.mIsPresent = false;
  gIniCache.SetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", 1);

  StartUp();
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(sBoxes[0].mText, std::u16string(gIniCache.GetLocalizedString(u"NoPhysXDrivers").GetCString()));
  EXPECT_EQ(sBoxes[0].mCaption, u"<default>");
  // Only the low four bits, which hold the button set, are compared; other style bits may vary
  // without failing the test.
  EXPECT_EQ(sBoxes[0].mStyle & 0xF, static_cast<uint32>(EMBS_OK));
  EXPECT_EQ(gUseExternalPhysicsEngine, 0);
  EXPECT_EQ(gPhysicsSDK, nullptr);
  // This stored 0 is what keeps the second StartUp below from asking the loader again.
  EXPECT_EQ(ConfiguredSwitch(), 0);
  EXPECT_EQ(mLoader.mCalls, 1);

  // The next start reads the switch off: no runtime is asked for, no box is shown.
  StartUp();
  EXPECT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(mLoader.mCalls, 1);
}

// The closing fetch has no expectation attached: the check is that it returns normally with
// neither a runtime nor a scene.
TEST_F(PhysicsAdapterTest, SwitchOffAsksNothingOfTheRuntime)
{
  gIniCache.SetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", 0);
  StartUp();
  EXPECT_EQ(mLoader.mCalls, 0);
  EXPECT_TRUE(sBoxes.empty());
  // Nothing started, nothing to collect: the fetch is the one entry that may come anyway.
  ZPhFetchResults(nullptr);
}

TEST_F(PhysicsAdapterTest, StartUpAndSceneCreationTellTheRuntimeWhatItNeeds)
{
  ZTFakePhysicsScene* scene = StartWithScene();
  ASSERT_NE(scene, nullptr);

  // The version is packed one part to a byte: 02, 08, 01, 00 is the 2.8.1 that the log line below
  // spells out. The core and the cooking library must be asked for the same one.
  EXPECT_EQ(mLoader.mVersion, 0x02080100u);
  EXPECT_EQ(mLoader.mCookingVersion, 0x02080100u);
  EXPECT_EQ(mLoader.mErrorCodeGiven, 0);
  const ZCPhysicsSDKDescription& sdk = mLoader.mDescription;
  // The fields are gathered into an array so that a failure names the index. The order here must
  // match the expected array entry for entry.
  const uint32 got[] = {
      sdk.mHardwarePageSize, sdk.mHardwareMaxPages, sdk.mHardwareMaxConvex, sdk.mCookerThreadMask, sdk.mFlags,
      sdk.mGpuHeapSize,      sdk.mMeshCacheSize};
  const uint32 expected[] = {65536, 256, 2048, 0, 0x80000000, 128, 0xFFFFFFFF};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_EQ(got[i], expected[i]) << "field " << i;
  EXPECT_EQ(mLoader.mAllocator, &gAgeiaPhysXAllocator);
  EXPECT_EQ(mLoader.mOutput, &gAgeiaPhysXOutputStream);
  EXPECT_EQ(mLoader.mCooking.mInitCount, 1);
  EXPECT_EQ(mLoader.mCooking.mAllocator, &gAgeiaPhysXAllocator);
  EXPECT_EQ(mLoader.mCooking.mOutput, &gAgeiaPhysXOutputStream);
  ASSERT_EQ(mLoader.mSDK->mParameterCalls.size(), 1u);
  EXPECT_EQ(mLoader.mSDK->mParameterCalls[0].mParameter, 1);
  EXPECT_EQ(mLoader.mSDK->mParameterCalls[0].mValue, 0.0f);
  bool logged = false;
  for (const std::u16string& line : mLog.Lines())
    logged = logged || line == u"Initted Ageia PhysX 2.8.1";
  EXPECT_TRUE(logged);

  ASSERT_EQ(mLoader.mSDK->mSceneDescriptions.size(), 1u);
  const ZCPhysicsSceneDescription& d = mLoader.mSDK->mSceneDescriptions[0];
  EXPECT_EQ(d.mGravity, ZCVector3(0.0f, 0.0f, -9.81f));
  EXPECT_NE(d.mUserContactReport, nullptr);
  // Exact float comparison works because both sides come from the same division, with no further
  // arithmetic.
  EXPECT_EQ(d.mMaxTimestep, 1.0f / 60.0f);
  const uint32 sceneGot[] = {d.mMaxIterations,
                             d.mTimeStepMethod,
                             d.mSimType,
                             d.mFlags,
                             d.mSimThreadPriority,
                             d.mWorkerThreadPriority,
                             d.mBackgroundThreadPriority,
                             d.mSubdivisionLevel,
                             d.mStaticStructure,
                             d.mDynamicStructure,
                             d.mDynamicTreeRebuildRateHint,
                             d.mSolverBatchSize};
  const uint32 sceneExpected[] = {8, 0, 1, 0x44, 2, 2, 2, 5, 4, 0, 100, 32};
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(sceneGot[i], sceneExpected[i]) << "scene field " << i;
  EXPECT_EQ(d.mUserData, nullptr);
  EXPECT_EQ(scene->GetActorGroupPairFlags(0, 0), 0x82u);
  const std::vector<std::string> materialCalls = {"restitution 0.100000", "static friction 1.000000",
                                                  "dynamic friction 1.000000"};
  // Comparing the whole list also proves that creation made no other recorded call on the scene.
  // Later tests clear mCalls first to get rid of these three entries.
  EXPECT_EQ(scene->mCalls, materialCalls);
  EXPECT_TRUE(sBoxes.empty());

  ZPhReleaseScene(scene);
  EXPECT_EQ(mLoader.mSDK->mReleasedScenes, 1);
  ZPhShutdownPhysicsEngine();
  EXPECT_EQ(mLoader.mReleaseCount, 1);
  EXPECT_EQ(mLoader.mCooking.mCloseCount, 1);
  // The cleared pointer also tells TearDown that there is nothing left to shut down.
  EXPECT_EQ(gPhysicsSDK, nullptr);
}

TEST_F(PhysicsAdapterTest, RefusedSceneShowsTheHardwareBoxOnlyWithAnEngineObjectAndSwitchesTheRuntimeOff)
{
  for (bool withEngine : {false, true})
  {
    SCOPED_TRACE(withEngine);
    sBoxes.clear();
    mLoader.mRefusesScenes = true;
    // The switch has to be written again in each round, because the refused scene of the round
    // before stored 0.
    gIniCache.SetInt(u"Config", u"Physics", u"UseExternalPhysicsEngine", 1);
    StartUp();
    // The runtime itself starts normally; only the scene is refused. This separates the case from
    // the missing runtime, where the SDK pointer stays null.
    ASSERT_NE(gPhysicsSDK, nullptr);
    ZOZarnith* engine = withEngine ? CreateEngineObject() : nullptr;
    ASSERT_EQ(engine != nullptr, withEngine);
    gZarnith = engine;

    EXPECT_EQ(ZPhCreateScene(), nullptr);
    // The global is cleared before the checks, so an assertion that leaves the test early cannot
    // leave it pointing at this engine object.
    gZarnith = nullptr;
    if (engine)
      engine->SetIsRoot(false);

    if (withEngine)
    {
      ASSERT_EQ(sBoxes.size(), 1u);
      EXPECT_EQ(sBoxes[0].mText,
                std::u16string(gIniCache.GetLocalizedString(u"NoPhysXHardware").GetCString()));
    }
    else
    {
      EXPECT_TRUE(sBoxes.empty());
    }
    EXPECT_EQ(gUseExternalPhysicsEngine, 0);
    EXPECT_EQ(ConfiguredSwitch(), 0);
    // Refusing a scene switches the runtime off but leaves shutdown to the caller, so each round
    // ends its own SDK before the next one starts another.
    ZPhShutdownPhysicsEngine();
  }
}

TEST_F(PhysicsAdapterTest, OneStepRunsAtATimeAndTheBlockingStepIgnoresTheFlag)
{
  ZTFakePhysicsScene* scene = StartWithScene();
  ASSERT_NE(scene, nullptr);
  scene->mCalls.clear();

  // Fetching with no step running does nothing.
  ZPhFetchResults(scene);
  EXPECT_TRUE(scene->mCalls.empty());

  // The second start is dropped, not queued: 0.5 does not appear in the expected calls.
  ZPhStartSimulation(scene, 0.25f);
  ZPhStartSimulation(scene, 0.5f);
  EXPECT_EQ(gIsPhysicsSimulating, 1);
  // The blocking step runs even while a step is started, and leaves that step running.
  ZPhStepSceneBlocking(scene, 0.125f);
  EXPECT_EQ(gIsPhysicsSimulating, 1);
  // Shutdown's fetch names no scene: the running one is collected.
  ZPhFetchResults(nullptr);
  EXPECT_EQ(gIsPhysicsSimulating, 0);
  ZPhFetchResults(scene);

  // The first entry is the 0.25 start. The next three are the blocking step, which simulates,
  // flushes and fetches in one go. The last two come from the fetch with null; the fetch after it
  // adds nothing because the flag is already 0.
  const std::vector<std::string> expected = {
      "simulate 0.250000", "simulate 0.125000", "flush", "fetch blocking", "flush", "fetch blocking"};
  EXPECT_EQ(scene->mCalls, expected);

  scene->mCalls.clear();
  ZPhSetSceneGravity(scene, 1.0f, 2.0f, 3.0f);
  ZPhSetSceneTiming(scene, 0.02f, 4);
  EXPECT_EQ(scene->mGravity, ZCVector3(1.0f, 2.0f, 3.0f));
  // Gravity lands in a field of the fake and not in its call list, so the timing call stands
  // alone. The caller passes 0.02 and 4; the adapter supplies the final 0.
  EXPECT_EQ(scene->mCalls, std::vector<std::string>{"timing 0.020000 4 0"});
  ZPhReleaseScene(scene);
}

// The running flag is one global shared by all scenes. If release left it at 1, a start on the
// next scene would be dropped, which the second half of the test checks.
TEST_F(PhysicsAdapterTest, ReleasingASceneWithARunningStepCollectsItFirst)
{
  ZTFakePhysicsScene* scene = StartWithScene();
  ASSERT_NE(scene, nullptr);
  ZPhStartSimulation(scene, 0.25f);
  ZPhReleaseScene(scene);
  EXPECT_EQ(gIsPhysicsSimulating, 0);
  EXPECT_EQ(mLoader.mSDK->mReleasedScenes, 1);
  // The next start is not blocked by the released scene's step.
  ZTFakePhysicsScene* next = static_cast<ZTFakePhysicsScene*>(ZPhCreateScene());
  ASSERT_NE(next, nullptr);
  next->mCalls.clear();
  ZPhStartSimulation(next, 0.5f);
  EXPECT_EQ(next->mCalls, std::vector<std::string>{"simulate 0.500000"});
  ZPhFetchResults(next);
  ZPhReleaseScene(next);
}

// The steps run on one SDK without a reset, so each row gives the state after all the words so
// far. Moving or removing a row changes what the later rows must expect.
TEST_F(PhysicsAdapterTest, VisualisationWordsToggleTheirParameters)
{
  ASSERT_NE(StartWithScene(), nullptr);
  ZTFakePhysicsSDK* sdk = mLoader.mSDK;
  struct Step
  {
    const ZChar* mWord;
    // Expected values of parameters 9, 39, 29, 27 and 34, in that order, after the word has run.
    float mScale, mShapes, mJointLimits, mJointAxes, mContacts;
    // The "vis" query follows the shapes and not the scale: after the first "joint" the scale is 1
    // but the query is still false.
    bool mVisQuery, mJointQuery;
  } const steps[] = {
      {u"vis", 1, 1, 0, 0, 0, true, false},
      {u"vis", 0, 0, 0, 0, 0, false, false},
      {u"joint", 1, 0, 1, 1, 0, false, true},
      // Turning joints off keeps the scale.
      {u"joint", 1, 0, 0, 0, 0, false, false},
      {u"contact", 1, 0, 0, 0, 1, false, false},
      {u"contact", 1, 0, 0, 0, 0, false, false},
      // Exact lower-case words only.
      {u"VIS", 1, 0, 0, 0, 0, false, false},
      {u"visible", 1, 0, 0, 0, 0, false, false},
      {u"", 1, 0, 0, 0, 0, false, false},
  };
  for (const Step& step : steps)
  {
    // Copies the word one unit at a time into a narrow string for the trace, which is enough
    // because the words are plain ASCII.
    SCOPED_TRACE(std::string(step.mWord, step.mWord + std::char_traits<char16_t>::length(step.mWord)));
    ZPhExecuteCommand(step.mWord);
    EXPECT_EQ(sdk->GetParameter(9), step.mScale);
    EXPECT_EQ(sdk->GetParameter(39), step.mShapes);
    EXPECT_EQ(sdk->GetParameter(29), step.mJointLimits);
    EXPECT_EQ(sdk->GetParameter(27), step.mJointAxes);
    EXPECT_EQ(sdk->GetParameter(34), step.mContacts);
    EXPECT_EQ(ZPhIsVisualizationEnabled(u"vis"), step.mVisQuery);
    EXPECT_EQ(ZPhIsVisualizationEnabled(u"joint"), step.mJointQuery);
    // This holds even in the row where contacts are switched on: the query does not report on that
    // word.
    EXPECT_FALSE(ZPhIsVisualizationEnabled(u"contact"));
  }
  ZPhReleaseScene(mLoader.mSDK->mScenes[0]);
}

TEST_F(PhysicsAdapterTest, ErrorsAreLoggedWithTheirKind)
{
  struct Case
  {
    int32 mCode;
    const char* mMessage;
    const char* mFile;
    // One report makes three separate log entries: place, kind and message. The 7 is the line
    // number passed below, and the last case shows that a null file or message is written as empty
    // text.
    std::u16string mLines[3];
  } const cases[] = {
      {1, "bad", "a.cpp", {u"a.cpp (7) :", u"invalid parameter", u" : bad\n"}},
      {2, "bad", "a.cpp", {u"a.cpp (7) :", u"invalid operation", u" : bad\n"}},
      {3, "bad", "a.cpp", {u"a.cpp (7) :", u"out of memory", u" : bad\n"}},
      {205, "note", "b.cpp", {u"b.cpp (7) :", u"info", u" : note\n"}},
      {206, "hm", "b.cpp", {u"b.cpp (7) :", u"warning", u" : hm\n"}},
      {4, "odd", "c.cpp", {u"c.cpp (7) :", u"unknown error", u" : odd\n"}},
      {1, nullptr, nullptr, {u" (7) :", u"invalid parameter", u" : \n"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mCode);
    // Start-up or earlier cases may already have logged something, so the new entries are found by
    // counting from here.
    const size_t before = mLog.Lines().size();
    gAgeiaPhysXOutputStream.ReportError(c.mCode, c.mMessage, c.mFile, 7);
    ASSERT_EQ(mLog.Lines().size(), before + 3);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(mLog.Lines()[before + i], c.mLines[i]);
  }
}

// An abort/retry/ignore box has no OK button, so the EMBA_OK case stands for an unexpected answer
// and shows that it ends in a breakpoint, like Abort.
TEST_F(PhysicsAdapterTest, AssertionReportsAskTheUserAndMapTheAnswer)
{
  struct Case
  {
    int mAnswer;
    EPhysicsAssertResponse mResponse;
  } const cases[] = {{EMBA_Retry, EPAR_Continue},
                     {EMBA_Ignore, EPAR_Ignore},
                     {EMBA_Abort, EPAR_Breakpoint},
                     {EMBA_OK, EPAR_Breakpoint}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mAnswer);
    sBoxes.clear();
    sAnswer = c.mAnswer;
    const size_t before = mLog.Lines().size();
    EXPECT_EQ(gAgeiaPhysXOutputStream.ReportAssertViolation("x > 0", "s.cpp", 12), c.mResponse);
    ASSERT_EQ(mLog.Lines().size(), before + 1);
    // The log gets the expression with its file and line, while the box shows the expression alone
    // and points to the console through its caption.
    EXPECT_EQ(mLog.Lines()[before], u"access violation : x > 0 (s.cpp line 12)\n");
    ASSERT_EQ(sBoxes.size(), 1u);
    EXPECT_EQ(sBoxes[0].mText, u"x > 0");
    EXPECT_EQ(sBoxes[0].mCaption, u"AssertViolation, see console for details.");
    EXPECT_EQ(sBoxes[0].mStyle & 0xF, static_cast<uint32>(EMBS_AbortRetryIgnore));
  }
}

TEST_F(PhysicsAdapterTest, StreamReadsBackWhatWasStoredInOrder)
{
  ZUAgeiaPhysXStream stream;
  const uint8 bytes[3] = {7, 8, 9};
  // The stream stores no type marks or padding, so the reads below must use the same types in the
  // same order as these writes.
  stream.StoreByte(0xAB).StoreWord(0x1234).StoreDword(0xDEADBEEF).StoreFloat(1.5f).StoreDouble(-2.25);
  // A null buffer with length 0 is accepted and adds nothing, as the length check on the next line
  // confirms.
  stream.StoreBuffer(bytes, 3).StoreBuffer(nullptr, 0);
  EXPECT_EQ(stream.mBuffer.GetLength(), 1 + 2 + 4 + 4 + 8 + 3);
  // Machine byte order: the word's bytes are its memory image.
  uint16 word = 0x1234;
  // The word starts at offset 1, right after the single byte, so it is compared as bytes and not
  // read through a possibly misaligned pointer.
  EXPECT_EQ(std::memcmp(stream.mBuffer.GetBasePtr() + 1, &word, 2), 0);

  EXPECT_EQ(stream.ReadByte(), 0xAB);
  EXPECT_EQ(stream.ReadWord(), 0x1234);
  EXPECT_EQ(stream.ReadDword(), 0xDEADBEEFu);
  EXPECT_EQ(stream.ReadFloat(), 1.5f);
  EXPECT_EQ(stream.ReadDouble(), -2.25);
  uint8 back[3] = {};
  stream.ReadBuffer(back, 3);
  EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
  // All 22 stored bytes have been read, so no read took too many or too few.
  EXPECT_EQ(stream.mReadPosition, stream.mBuffer.GetLength());
}

// Lines lose their own colour and come out grey, 0xC8 per channel, while triangle edges keep
// theirs with full alpha. A point is supplied too, but no expected line stands for it. That makes
// 5 lines without the axes and 8 with them, the axes first.
TEST_F(PhysicsAdapterTest, DebugViewDrawsGreyLinesTriangleEdgesAndTheAxesOnRequest)
{
  ZTFakePhysicsScene* scene = StartWithScene();
  ASSERT_NE(scene, nullptr);
  const ZCVector3 a(1, 2, 3), b(4, 5, 6), c(7, 8, 9);
  const ZCPhysicsDebugLine lines[] = {{a, b, 0xFF0000}, {b, c, 0x00FF00}};
  const ZCPhysicsDebugTriangle triangle = {a, b, c, 0x123456};
  const ZCPhysicsDebugPoint point = {a, 0xFFFFFF};
  // The renderable only points at these local arrays, so it is reset at the end, before they go
  // out of scope and the scene is released.
  scene->mRenderable.mLines = lines;
  scene->mRenderable.mLineCount = 2;
  scene->mRenderable.mTriangles = &triangle;
  scene->mRenderable.mTriangleCount = 1;
  scene->mRenderable.mPoints = &point;
  scene->mRenderable.mPointCount = 1;
  ZRSetDebugDrawHandlers(RecordLine, nullptr);
  ZOZarnith* engine = CreateEngineObject();
  ASSERT_NE(engine, nullptr);
  gZarnith = engine;
  for (int32 axes : {0, 1})
  {
    SCOPED_TRACE(axes);
    sLines.clear();
    engine->mDrawCoordinateAxes = axes;
    ZPhDrawDebugVisualization(scene);
    std::vector<ZTLine> expected;
    const ZCVector3 o(0, 0, 0);
    if (axes)
      expected = {{o, ZCVector3(1000, 0, 0), 0xFF0000FF},
                  {o, ZCVector3(0, 1000, 0), 0x00FF00FF},
                  {o, ZCVector3(0, 0, 1000), 0x0000FFFF}};
    expected.push_back({a, b, 0xC8C8C8FF});
    expected.push_back({b, c, 0xC8C8C8FF});
    expected.push_back({a, b, 0x123456FF});
    expected.push_back({b, c, 0x123456FF});
    expected.push_back({c, a, 0x123456FF});
    ASSERT_EQ(sLines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
      EXPECT_EQ(sLines[i].mA, expected[i].mA) << i;
      EXPECT_EQ(sLines[i].mB, expected[i].mB) << i;
      EXPECT_EQ(sLines[i].mColor, expected[i].mColor) << i;
    }
  }
  gZarnith = nullptr;
  engine->SetIsRoot(false);
  ZRSetDebugDrawHandlers(nullptr, nullptr);
  scene->mRenderable = ZCPhysicsDebugRenderable();
  ZPhReleaseScene(scene);
}

// A scene with a million lines or more is drawn in batches: the debug batch is flushed after
// each millionth line (the flush forgets the shapes recorded before it), never before.
TEST_F(PhysicsAdapterTest, DebugViewFlushesTheBatchEveryMillionLines)
{
  ZTFakePhysicsScene* scene = StartWithScene();
  ASSERT_NE(scene, nullptr);
  ZOZarnith* engine = CreateEngineObject();
  ASSERT_NE(engine, nullptr);
  gZarnith = engine;
  engine->mDrawCoordinateAxes = 0;
  // A fatal assertion inside a helper only leaves the helper; this wrapper makes the test stop as
  // well when no device could be created.
  ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_MULTITHREADED));
  const std::vector<ZCPhysicsDebugLine> lines(kDebugLinesPerFlush, ZCPhysicsDebugLine{});
  // The lines themselves are of no interest here, so they are discarded instead of recorded by the
  // million.
  ZRSetDebugDrawHandlers([](const ZCVector3&, const ZCVector3&, const ZCByteColor&) {}, nullptr);
  for (int32 count : {kDebugLinesPerFlush - 1, kDebugLinesPerFlush})
  {
    SCOPED_TRACE(count);
    ZRResetDebugDraw();
    // This one triangle is the marker for a flush. With one line fewer than the limit it is still
    // recorded afterwards, count 1; at exactly the limit the flush has dropped it, count 0.
    ZRDrawDebugTriangle(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0), kDebugWhiteColor);
    ASSERT_EQ(gDebugDrawShapeCalls.GetLength(), 1);
    scene->mRenderable.mLines = lines.data();
    scene->mRenderable.mLineCount = count;
    ZPhDrawDebugVisualization(scene);
    EXPECT_EQ(gDebugDrawShapeCalls.GetLength(), count < kDebugLinesPerFlush ? 1 : 0);
  }
  ZRResetDebugDraw();
  // The device is released before the object that created it, and both globals are nulled so that
  // later tests do not find stale pointers.
  gD3DDevice->Release();
  gD3DDevice = nullptr;
  gD3D->Release();
  gD3D = nullptr;
  gZarnith = nullptr;
  engine->SetIsRoot(false);
  ZRSetDebugDrawHandlers(nullptr, nullptr);
  scene->mRenderable = ZCPhysicsDebugRenderable();
  ZPhReleaseScene(scene);
}
}  // namespace
