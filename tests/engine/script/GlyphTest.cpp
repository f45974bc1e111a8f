// Glyph recognition: the search-list operations (what they keep, what they ignore), the
// recognizer's frame-by-frame decisions as tables of frames (seen word, time, events), the order
// of triggers and game-logic notices, the bad time-out and the seen glyph that goes away.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/script/GlyphRecognizer.h"
#include "engine/world/Sectors.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/LogCapture.h"
#include "engine/ui/UIScreen.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// The triggers and the game logic append to this one list, so their order relative to each other
// can be compared directly.
std::vector<std::string> sEvents;
// The environment of each trigger firing, beside sEvents.
std::vector<ZCStrudelEnvironment*> sFiredIn;
// The object variable to which the glyph pins of all watched triggers are linked. Reading it just
// after a firing shows which glyph that trigger handed over.
ZOSVObject* sPinVariable = nullptr;

// Each character is cut down to a char, which is enough for the plain ASCII names used here. A
// null object reads as "none".
std::string NameOf(ZOObject* inObject)
{
  if (!inObject)
    return "none";
  std::string name;
  for (const ZChar* c = inObject->mID.GetName(); *c; ++c)
    name.push_back(static_cast<char>(*c));
  return name;
}

// The variable is read through the environment of the firing, because the same variable serves
// triggers that run in different environments. Without a variable the result is "none".
std::string PinValue(ZCStrudelEnvironment* inEnvironment)
{
  ZOObject* value = nullptr;
  if (sPinVariable)
    sPinVariable->GetObject(inEnvironment, value);
  return NameOf(value);
}
}  // namespace

// One empty member list serves all three classes below, as none of them adds reflected members.
#define ZTGLYPHWATCH_MEMBERS(X)
class ZTNewGlyphWatch : public ZOSTNewGlyphActiveGlyph
{
public:
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override
  {
    // The base class has to run first: the pin is read right after it and is expected to hold the
    // glyph of this firing, not the one before.
    ZOSTNewGlyphActiveGlyph::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
    // The recognizer should pass itself as both owner and triggerer. Any other pair adds a suffix
    // that no expected list contains, so the comparison in the test fails and names the reason.
    const bool byRecognizer = inOwner == inTriggerer && inOwner && inOwner->IsOfClass(ZOGlyphRecognizer::sClass);
    sEvents.push_back(std::string("new ") + PinValue(ioEnvironment) + (byRecognizer ? "" : " (not by recognizer)"));
    sFiredIn.push_back(ioEnvironment);
  }
  ZREFL_REFLECTED_CLASS(ZTNewGlyphWatch)
};
class ZTLostGlyphWatch : public ZOSTLostActiveGlyph
{
public:
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override
  {
    ZOSTLostActiveGlyph::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
    // The pin must still name the glyph just lost, so the expected event is "lost Moon" and not
    // "lost none".
    sEvents.push_back("lost " + PinValue(ioEnvironment));
    sFiredIn.push_back(ioEnvironment);
  }
  ZREFL_REFLECTED_CLASS(ZTLostGlyphWatch)
};
class ZTGlyphLogic : public ZOGameLogic
{
public:
  // The "logic" prefix keeps these notices apart from the trigger events in the shared list, so a
  // test can require that the triggers came first.
  void OnNewActiveGlyph(ZOGlyph* inGlyph) override { sEvents.push_back("logic found " + NameOf(inGlyph)); }
  void OnLostActiveGlyph(ZOGlyph* inGlyph) override { sEvents.push_back("logic lost " + NameOf(inGlyph)); }
  ZREFL_REFLECTED_CLASS(ZTGlyphLogic)
};
ZREFL_DEFINE_CLASS(ZTNewGlyphWatch, ZTGLYPHWATCH_MEMBERS)
ZREFL_DEFINE_CLASS(ZTLostGlyphWatch, ZTGLYPHWATCH_MEMBERS)
ZREFL_DEFINE_CLASS(ZTGlyphLogic, ZTGLYPHWATCH_MEMBERS)

namespace
{
// Static and not a fixture member because the hook that returns it cannot carry a this pointer.
ZOGlyphRecognizer* sRecognizer = nullptr;

// Gives each test a recognizer of its own behind the global hook, three named glyphs and a clock
// that moves only when the test sets it.
class GlyphTest : public ZTStrudelOpsTest
{
protected:
  void SetUp() override
  {
    ZTStrudelOpsTest::SetUp();
    // A failed assertion in the base SetUp only returns from that function. Without this check the
    // lines below would go on with an engine that was not fully set up.
    if (HasFatalFailure())
      return;
    static ZOClass* sBound = nullptr;
    // The watch classes are registered again only when the root class object differs from the one
    // seen last, so repeated tests do not register them twice.
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTNewGlyphWatch>(u"ZTNewGlyphWatch", ZOSTNewGlyphActiveGlyph::sClass);
      ZFRegisterCodeClass<ZTLostGlyphWatch>(u"ZTLostGlyphWatch", ZOSTLostActiveGlyph::sClass);
      ZFRegisterCodeClass<ZTGlyphLogic>(u"ZTGlyphLogic", ZOGameLogic::sClass);
    }
    sEvents.clear();
    sPinVariable = nullptr;
    mSavedHook = gGetGlyphRecognizer;
    mSavedTotalTime = gTotalTime;
    // The clock starts at a fixed 100 and the tests set it by hand, so time-outs can be hit to the
    // millisecond without waiting.
    gTotalTime = 100.0f;
    sRecognizer = Rooted<ZOGlyphRecognizer>(u"Recognizer");
    // The hook is a plain function pointer, and only a lambda without captures converts to one.
    gGetGlyphRecognizer = [] { return sRecognizer; };
    mStar = Rooted<ZOGlyph>(u"Star");
    mMoon = Rooted<ZOGlyph>(u"Moon");
    mSun = Rooted<ZOGlyph>(u"Sun");
    // The seen glyph is static state shared by all recognizers, so a new recognizer does not clear
    // it. It is reset here and again in TearDown.
    ZOGlyphRecognizer::SetSeenGlyph(nullptr);
  }
  void TearDown() override
  {
    EXPECT_TRUE(sFatal.empty());
    ZOGlyphRecognizer::SetSeenGlyph(nullptr);
    gGetGlyphRecognizer = mSavedHook;
    gTotalTime = mSavedTotalTime;
    // The sector outlives the watched triggers, so they leave its list before the base teardown
    // deals with the rooted objects. mSector is set only by WatchInSector and is null in tests
    // that did not call it.
    if (mSector)
      mSector->mStrudelPieces.Reset();
    sRecognizer = nullptr;
    ZTStrudelOpsTest::TearDown();
  }

  // Creates a named object and marks it as a root, so a garbage collection keeps it; the object is
  // also added to the fixture's list of rooted objects. The collection test relies on this for
  // mMoon.
  template <class T>
  T* Rooted(const char16_t* inName)
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(inName, 1), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    mRootedOps.push_back(object);
    return object;
  }

  // Letters outside the three give null, which is how '0' in a glyph string becomes a null entry
  // without a case of its own.
  ZOGlyph* ByLetter(char inLetter)
  {
    switch (inLetter)
    {
      case 'S': return mStar;
      case 'M': return mMoon;
      case 'U': return mSun;
      default: return nullptr;
    }
  }
  std::string ListLetters() const
  {
    std::string letters;
    // Entries are written in list order, and anything but the three glyphs becomes '?'. A null or
    // foreign object that slipped into the list would therefore show in the comparison.
    for (ZOGlyph* glyph : sRecognizer->mGlyphSearchList)
      letters.push_back(glyph == mStar ? 'S' : glyph == mMoon ? 'M' : glyph == mSun ? 'U' : '?');
    return letters;
  }

  // Runs inOp with "Glyphs" holding the glyphs named by inLetters ('S', 'M', 'U'), '0' (null) and
  // 'x' (an object that is no glyph).
  void RunListOp(ZOStrudelOperation* inOp, const std::string& inLetters)
  {
    ZOSVObjectArray* glyphs = Var<ZOSVObjectArray>(inOp, u"Glyphs");
    // For 'x' the class object of mSun is used: a real object, but not a glyph, so the operation
    // has to check the type and not merely for null.
    for (char letter : inLetters)
      glyphs->mDefaultObjects.Append(letter == 'x' ? static_cast<ZOObject*>(mSun->mClass) : ByLetter(letter));
    Fire(inOp);
  }

  // Puts a watched new-glyph and lost-glyph trigger among the current sector's pieces, each with
  // its glyph pin linked to one object variable.
  void WatchInSector()
  {
    ASSERT_FALSE(mUniverse->mSectors.IsEmpty());
    mSector = mUniverse->mSectors.GetLast();
    auto* found = Rooted<ZTNewGlyphWatch>(u"Found");
    auto* lost = Rooted<ZTLostGlyphWatch>(u"Lost");
    found->mIsTriggerable = lost->mIsTriggerable = 1;
    // The first trigger's pin creates the variable and the second is linked to the same one, so
    // PinValue can serve both kinds of event.
    sPinVariable = Object(found, u"NewActiveGlyph", nullptr);
    Link(lost, u"LostActiveGlyph", sPinVariable);
    mSector->mStrudelPieces.Append(found);
    mSector->mStrudelPieces.Append(lost);
    MakeGameLogic(ZTGlyphLogic::sClass);
  }

  ZOGlyphRecognizer* (*mSavedHook)() = nullptr;
  float mSavedTotalTime = 0.0f;
  ZOGlyph* mStar = nullptr;
  ZOGlyph* mMoon = nullptr;
  ZOGlyph* mSun = nullptr;
  // Null until WatchInSector picks the last sector of the universe.
  ZOSector* mSector = nullptr;
};

// One list operation after another: which class and which glyphs, then the list expected.
struct ListStep
{
  char mOp;  // 'a' add, 'r' remove, 's' set
  const char* mGlyphs;
  const char* mListAfter;
};
struct ListCase
{
  const char* mName;
  std::vector<ListStep> mSteps;
};

TEST_F(GlyphTest, SearchListOperationsKeepDropAndIgnoreAsTheyShould)
{
  // Each step starts from the list the step before it left. Adding "MS" to "S" appends only M and
  // gives "SM"; removing S twice from "SMS" gives "MS" and then "M", as each removal takes the
  // first match.
  const ListCase cases[] = {
      {"add keeps one of each", {{'a', "SS", "S"}, {'a', "MS", "SM"}}},
      {"null and non-glyph entries are ignored", {{'a', "0xS0", "S"}, {'s', "x0", ""}, {'r', "0x", ""}}},
      {"set keeps duplicates", {{'s', "SMS", "SMS"}}},
      {"remove takes the first only", {{'s', "SMS", "SMS"}, {'r', "S", "MS"}, {'r', "S", "M"}}},
      {"remove of what is absent changes nothing", {{'s', "M", "M"}, {'r', "SU", "M"}}},
      {"set replaces the whole list", {{'a', "SMU", "SMU"}, {'s', "U", "U"}}},
  };
  for (const ListCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Emptied once per case and not per step, since the steps of a case build on each other.
    sRecognizer->mGlyphSearchList.Reset();
    for (const ListStep& step : c.mSteps)
    {
      // Every step gets a new operation because RunListOp adds a Glyphs variable to the one it is
      // given. The casts give the three branches a common type.
      ZOStrudelOperation* op = step.mOp == 'a'   ? static_cast<ZOStrudelOperation*>(Op<ZOSOAddGlyphsToSearchList>())
                               : step.mOp == 'r' ? static_cast<ZOStrudelOperation*>(Op<ZOSORemoveGlyphsFromSearchList>())
                                                 : static_cast<ZOStrudelOperation*>(Op<ZOSOSetGlyphSearchList>());
      RunListOp(op, step.mGlyphs);
      EXPECT_EQ(ListLetters(), step.mListAfter) << step.mOp << " " << step.mGlyphs;
    }
  }
}

TEST_F(GlyphTest, OperationsDoNothingWithoutARecognizer)
{
  // The list and the time-out start with known contents, so a change made by any of the four
  // operations below would be noticed.
  sRecognizer->mGlyphSearchList.Append(mMoon);
  sRecognizer->mLostGlyphTimeOut = 3.0f;
  gGetGlyphRecognizer = [] { return static_cast<ZOGlyphRecognizer*>(nullptr); };
  RunListOp(Op<ZOSOAddGlyphsToSearchList>(), "S");
  RunListOp(Op<ZOSOSetGlyphSearchList>(), "U");
  RunListOp(Op<ZOSORemoveGlyphsFromSearchList>(), "M");
  auto* timeOut = Op<ZOSOSetLostGlyphTimeOut>();
  timeOut->mTimeOut = 9.0f;
  EXPECT_TRUE(Fire(timeOut).empty());
  EXPECT_EQ(ListLetters(), "M");
  EXPECT_EQ(sRecognizer->mLostGlyphTimeOut, 3.0f);

  gGetGlyphRecognizer = [] { return sRecognizer; };
  // The same operation now takes effect, which shows that it was the missing recognizer, and not
  // the operation's setup, that stopped it before.
  EXPECT_TRUE(Fire(timeOut).empty());
  EXPECT_EQ(sRecognizer->mLostGlyphTimeOut, 9.0f);
}

TEST_F(GlyphTest, FakeGlyphWordMatchesNamesWhateverTheirCase)
{
  sRecognizer->mGlyphSearchList.Append(mStar);
  sRecognizer->mGlyphSearchList.Append(mMoon);
  const struct
  {
    const char16_t* mWord;
    ZOGlyph* mSeen;
  } cases[] = {{u"moon", mMoon}, {u"MOON", mMoon}, {u"sTaR", mStar}, {u"sun", nullptr}, {u"", nullptr},
               {u"moons", nullptr}, {u"../Moon", nullptr}};
  for (const auto& c : cases)
  {
    // Sun is set first so that a null result has to come from this lookup. Sun itself is not in
    // the search list, so its own name must give null too.
    ZOGlyphRecognizer::SetSeenGlyph(mSun);
    sRecognizer->SetSeenGlyphByName(ZUString(c.mWord));
    EXPECT_EQ(ZOGlyphRecognizer::GetSeenGlyph(), c.mSeen);
  }
}

// One frame: the word FAKEGLYPH last set (null: keep), the total time, and the events it brings.
struct Frame
{
  const char16_t* mWord;
  float mTime;
  std::vector<std::string> mEvents;
};
struct UpdateCase
{
  const char* mName;
  float mTimeOut;
  std::vector<Frame> mFrames;
};

TEST_F(GlyphTest, UpdateFindsKeepsAndLosesTheActiveGlyph)
{
  WatchInSector();
  const std::vector<std::string> none;
  // The gap runs from the last frame in which the active glyph was matched and has to be greater
  // than the time-out. With a time-out of 2 and Moon seen at 100, the frame at 102 keeps it, since
  // 2 does not exceed 2, and the frame at 102.5 loses it.
  const UpdateCase cases[] = {
      {"a glyph outside the search list counts as nothing", 0.5f,
       {{u"Sun", 100.0f, none}, {u"Sun", 101.0f, none}}},
      {"found, kept while seen, lost after the time-out, triggers before the hook",
       0.5f,
       {{u"Moon", 100.0f, {"new Moon", "logic found Moon"}},
        {nullptr, 100.1f, none},
        {u"none", 100.2f, none},
        {nullptr, 100.6f, none},  // 0.4 s since last seen
        {nullptr, 100.71f, {"lost Moon", "logic lost Moon"}},
        {nullptr, 105.0f, none}}},  // no second loss
      {"time-out 0: lost in the first frame unseen", 0.0f,
       {{u"star", 100.0f, {"new Star", "logic found Star"}},
        {u"", 100.0f, none},  // same instant: no gap yet
        {nullptr, 100.016f, {"lost Star", "logic lost Star"}}}},
      {"the gap must exceed the time-out", 2.0f,
       {{u"MOON", 100.0f, {"new Moon", "logic found Moon"}},
        {u"x", 102.0f, none},
        {nullptr, 102.5f, {"lost Moon", "logic lost Moon"}}}},
      {"another glyph replaces the active one without a loss", 1.0f,
       {{u"Moon", 100.0f, {"new Moon", "logic found Moon"}},
        {u"Star", 100.1f, {"new Star", "logic found Star"}},
        {u"Star", 100.2f, none}}},
  };
  for (const UpdateCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // All cases share one recognizer, so the list, active glyph, time-out and seen glyph are set
    // anew. A glyph still active from the case before would bring no "new" event when seen again.
    sRecognizer->mGlyphSearchList.Reset();
    sRecognizer->mGlyphSearchList.Append(mStar);
    sRecognizer->mGlyphSearchList.Append(mMoon);
    sRecognizer->mActiveGlyph = nullptr;
    sRecognizer->mLostGlyphTimeOut = c.mTimeOut;
    ZOGlyphRecognizer::SetSeenGlyph(nullptr);
    for (const Frame& frame : c.mFrames)
    {
      // Cleared before each frame, so an empty expected list means that this very frame brought
      // nothing.
      sEvents.clear();
      if (frame.mWord)
        sRecognizer->SetSeenGlyphByName(ZUString(frame.mWord));
      // Update measures against gTotalTime, so the clock has to be moved before the call.
      gTotalTime = frame.mTime;
      sRecognizer->Update();
      EXPECT_EQ(sEvents, frame.mEvents) << "at " << frame.mTime;
    }
  }
}

TEST_F(GlyphTest, RemovingTheActiveGlyphFromTheListLosesItOnlyAfterTheTimeOut)
{
  WatchInSector();
  sRecognizer->mGlyphSearchList.Append(mMoon);
  sRecognizer->mLostGlyphTimeOut = 1.0f;
  sRecognizer->SetSeenGlyphByName(u"Moon");
  sRecognizer->Update();
  RunListOp(Op<ZOSORemoveGlyphsFromSearchList>(), "M");
  // Removing a glyph from the list does not touch the active glyph; only a later Update can lose
  // it.
  EXPECT_EQ(sRecognizer->mActiveGlyph, mMoon);
  sEvents.clear();
  gTotalTime = 100.5f;
  sRecognizer->Update();  // still seen, but no longer searched for
  EXPECT_TRUE(sEvents.empty());
  // Moon last matched at 100, when it was still in the list. With a time-out of 1, the gap of 0.5
  // in the frame before keeps it, and the gap of 1.5 now loses it.
  gTotalTime = 101.5f;
  sRecognizer->Update();
  EXPECT_EQ(sEvents, (std::vector<std::string>{"lost Moon", "logic lost Moon"}));
  EXPECT_EQ(sRecognizer->mActiveGlyph, nullptr);
}

TEST_F(GlyphTest, UnusableTimeOutCountsAsZeroAndIsReportedOnce)
{
  // Both values would break a plain comparison with the gap. Nothing is greater than NaN, so the
  // glyph would never be lost; and a gap of 0 is already greater than -3, so it would be lost in
  // the same instant. Treated as zero, both lose it in the first later frame.
  const struct
  {
    float mTimeOut;
    const char16_t* mName;
  } cases[] = {{std::numeric_limits<float>::quiet_NaN(), u"NaNTimeOut"}, {-3.0f, u"NegativeTimeOut"}};
  for (const auto& c : cases)
  {
    const float timeOut = c.mTimeOut;
    SCOPED_TRACE(timeOut);
    // Each case has a recognizer of its own, so neither the active glyph nor a report already made
    // carries over from the other value.
    ZOGlyphRecognizer* recognizer = Rooted<ZOGlyphRecognizer>(c.mName);
    recognizer->mGlyphSearchList.Append(mMoon);
    recognizer->mLostGlyphTimeOut = timeOut;
    ZTestLogCapture log;
    gTotalTime = 100.0f;
    recognizer->SetSeenGlyphByName(u"moon");
    recognizer->Update();
    recognizer->SetSeenGlyphByName(u"none");
    recognizer->Update();  // no gap yet
    EXPECT_EQ(recognizer->mActiveGlyph, mMoon);
    // One millisecond is enough, since any gap above zero exceeds a time-out of zero.
    gTotalTime = 100.001f;
    recognizer->Update();
    EXPECT_EQ(recognizer->mActiveGlyph, nullptr);
    // A second find and loss on the same recognizer uses the bad time-out again, and the count at
    // the end must still be one.
    recognizer->SetSeenGlyphByName(u"moon");
    recognizer->Update();
    recognizer->SetSeenGlyphByName(u"none");
    gTotalTime = 100.002f;
    recognizer->Update();
    EXPECT_EQ(recognizer->mActiveGlyph, nullptr);
    int32 reports = 0;
    for (const std::u16string& line : log.Lines())
      reports += line.find(u"lost glyph time-out") != std::u16string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
  }
}

TEST_F(GlyphTest, SeenGlyphThatGoesAwayIsNoLongerSeen)
{
  // Created without Rooted, so nothing marks this glyph as a root and the collection below is free
  // to remove it.
  ZOGlyph* passing = static_cast<ZOGlyph*>(ZFCreateObject(ZOGlyph::sClass, ZUID(u"Passing", 1), nullptr, nullptr,
                                                          nullptr, 0));
  ZOGlyphRecognizer::SetSeenGlyph(passing);
  ZFCollectGarbage();
  EXPECT_EQ(ZOGlyphRecognizer::GetSeenGlyph(), nullptr);
  sRecognizer->Update();  // reads nothing freed
  EXPECT_EQ(sRecognizer->mActiveGlyph, nullptr);

  ZOGlyphRecognizer::SetSeenGlyph(mMoon);
  ZFCollectGarbage();
  EXPECT_EQ(ZOGlyphRecognizer::GetSeenGlyph(), mMoon);  // a kept glyph stays seen
}

TEST_F(GlyphTest, TopScreenTriggersFireBeforeTheSectorsAndTheHook)
{
  WatchInSector();
  // The test installs its own manager and removes it again at the end, so it has to start without
  // one.
  ASSERT_EQ(gWindowManager, nullptr);
  ZUHeadlessWindowManager* windows = new ZUHeadlessWindowManager;
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  auto* found = static_cast<ZTNewGlyphWatch*>(
      ZFCreateObject(ZTNewGlyphWatch::sClass, ZUID(u"ScreenFound", 1), screen, nullptr, nullptr, 0));
  auto* lost = static_cast<ZTLostGlyphWatch*>(
      ZFCreateObject(ZTLostGlyphWatch::sClass, ZUID(u"ScreenLost", 1), screen, nullptr, nullptr, 0));
  found->mIsTriggerable = lost->mIsTriggerable = 1;
  Link(found, u"NewActiveGlyph", sPinVariable);
  Link(lost, u"LostActiveGlyph", sPinVariable);
  screen->mStrudelPieces.Append(found);
  screen->mStrudelPieces.Append(lost);
  windows->mMainWindow->PushScreen(screen);

  sRecognizer->mGlyphSearchList.Append(mMoon);
  sRecognizer->mLostGlyphTimeOut = 0.5f;
  // Triggers of a screen run in that screen's environment, those of the sector in the universe's
  // default one. Both log the same text, so only these addresses show which of the two fired
  // first.
  ZCStrudelEnvironment* const onScreen = &screen->mStrudelEnv;
  ZCStrudelEnvironment* const inUniverse = &mUniverse->mDefaultStrudelEnvironment;
  const struct
  {
    const char16_t* mWord;
    float mTime;
    std::vector<std::string> mEvents;
    std::vector<ZCStrudelEnvironment*> mFiredIn;
  } frames[] = {
      {u"moon", 100.0f, {"new Moon", "new Moon", "logic found Moon"}, {onScreen, inUniverse}},
      {u"none", 101.0f, {"lost Moon", "lost Moon", "logic lost Moon"}, {onScreen, inUniverse}},
  };
  for (const auto& frame : frames)
  {
    sEvents.clear();
    sFiredIn.clear();
    sRecognizer->SetSeenGlyphByName(ZUString(frame.mWord));
    gTotalTime = frame.mTime;
    sRecognizer->Update();
    EXPECT_EQ(sEvents, frame.mEvents) << frame.mTime;
    // Two environments stand against three events because the game-logic notice records none.
    EXPECT_EQ(sFiredIn, frame.mFiredIn) << frame.mTime;
  }

  // The screen leaves the window before the manager is deleted, and is then emptied and unrooted
  // here because it was never added to the fixture's list of rooted objects. This fixture's
  // TearDown does not delete a window manager, so the test does.
  windows->mMainWindow->PopAllScreens();
  ZFDeleteWindowManager();
  screen->mStrudelPieces.Reset();
  screen->SetIsRoot(false);
}
}  // namespace
