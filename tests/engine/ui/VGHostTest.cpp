// The script host: ExternalInterface.call with its argument rules, every host function (state
// before, what it pushes, what it changes), both directions of each game option, and the two
// visual-script operations.
#include <functional>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/core/Zarnith.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/world/LocalBrain.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/Teams.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "tools/zvggen/VGAssembler.h"

namespace
{
// What one message box showed. RecordBox turns a null text into an empty one and a null caption
// into "(none)", so a box without a caption can be told from one with an empty caption.
struct ShownBox
{
  std::u16string mText;
  std::u16string mCaption;
};
std::vector<ShownBox> sBoxes;

// Answers each message box in place of a user: it keeps the strings in sBoxes and returns 1, so a
// host function that shows a box does not wait.
int RecordBox(const ZChar* inText, const ZChar* inCaption, uint32)
{
  sBoxes.push_back({inText ? inText : u"", inCaption ? inCaption : u"(none)"});
  return 1;
}

std::vector<std::u16string> sCommands;
// Installed as mExecuteCommand during a test, so the Execute host function leaves its command text
// in sCommands and no console command runs.
int32 RecordCommand(const ZChar* inCommand)
{
  sCommands.push_back(inCommand);
  return 1;
}

int32 sApplyMSAACount = 0;
void CountApplyMSAA()
{
  ++sApplyMSAACount;
}

int32 sPostProcessing = 0;
int32 GetPostProcessing()
{
  return sPostProcessing;
}
void SetPostProcessing(int32 inValue)
{
  sPostProcessing = inValue;
}

// The active controller's profile settings with the effects volume defined.
ZUSettingMap& ProfileVolumes()
{
  // Settings are loaded before the map is fetched, because the type check below has to see what
  // the profile already holds.
  gProfileManager->EnsureSettingsLoaded(gProfileManager->GetActiveController());
  ZUSettingMap& map = gProfileManager->GetSettingsManager()->GetMap(gProfileManager->GetActiveController());
  // Registered only when the setting has no type yet. The IncSFX row calls this function both
  // before and after the host call, and the second call must find the stepped volume, not a new
  // default of 1.0.
  if (map.GetSettingType(kSettingSFXVolume) == 0)
    map.RegisterFloat(kSettingSFXVolume, u"SFXVolume", 1.0f, 0);
  return map;
}

// A profile manager whose sign-in answers, invitations and voice states the test sets.
class ZTHostProfileManager : public ZTFakeProfileManager
{
public:
  int32 GetSignInState(int32) override { return mSignInState; }
  bool IsAllowedOnline(int32) override { return mAllowed; }
  bool CanInvite(int32) override { return mCanInvite; }
  bool IsInParty(int32) override { return mInParty; }
  // Answers 2 for the talking avatar and 1 for another one. GetMicState rows that expect 0
  // therefore show that no avatar was found for the slot.
  int32 GetVoiceChatState(ZOAvatar* inAvatar) override { return inAvatar == mTalking ? 2 : 1; }
  void ShowSignInUI(int32 inPlayerCount, int32 inOnlineOnly) override
  {
    // Only records the request; the sign-in state does not change, so EnsureSignedIn still answers
    // FALSE after prompting.
    mPrompts.push_back({inPlayerCount, inOnlineOnly});
  }

  int32 mSignInState = 1;
  bool mAllowed = true;
  bool mCanInvite = false;
  bool mInParty = false;
  ZOAvatar* mTalking = nullptr;
  std::vector<std::pair<int32, int32>> mPrompts;
};

class VGHostTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so it has to be checked here
    // before the world's objects are used.
    if (HasFatalFailure())
      return;
    // The base's manager is replaced by this one. mProfile and mHostProfile then point at the same
    // object; the second only gives access to the settable answers and is not deleted in TearDown.
    delete mProfile;
    mHostProfile = new ZTHostProfileManager;
    mProfile = mHostProfile;
    ZFInitVGScript();
    mLog = new ZTestLogCapture;
    // The recorders are globals that outlive a test, so each test empties them before it installs
    // the hooks that fill them.
    sBoxes.clear();
    sCommands.clear();
    sApplyMSAACount = 0;
    sPostProcessing = 0;
    ZFSetMessageBoxResponder(RecordBox);
    // The UI hooks are saved because TearDown puts the earlier set back; the script host's hooks
    // are not saved, as TearDown gives them kDefaultVGHostHooks.
    mSavedUIHooks = gUIEngineHooks;
    gUIEngineHooks.mExecuteCommand = RecordCommand;
    gVGHostHooks.mApplyMSAALevel = CountApplyMSAA;
    gVGHostHooks.mGetPostProcessing = GetPostProcessing;
    gVGHostHooks.mSetPostProcessing = SetPostProcessing;
    // Host functions write these process-wide options directly, so their values are kept here and
    // restored in TearDown for later tests.
    mSavedMSAA = gMSAALevel;
    mSavedFullscreen = gFullscreen;
    mSavedPhysics = gUseExternalPhysicsEngine;
    mSavedResolutions = gDisplayResolutions;
    // The slot, mode and type functions work on the engine's next game, so tests set up and read
    // their state through mNext.
    mNext = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), mSpawnSector->GetAbsoluteContainer());
    mEngine->mNextGame = mNext;
    // Starts from an empty cache, so a Config value read in a test comes from that test and its
    // host calls.
    gIniCache.mFiles.Clear();
  }

  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    gUIEngineHooks = mSavedUIHooks;
    gVGHostHooks = kDefaultVGHostHooks;
    gMSAALevel = mSavedMSAA;
    gFullscreen = mSavedFullscreen;
    gUseExternalPhysicsEngine = mSavedPhysics;
    gDisplayResolutions = mSavedResolutions;
    gLastSelectedShipIndex = 0;
    gIniCache.mFiles.Clear();
    // The table test registers mEngine by name. Clearing the registry before the base TearDown
    // keeps that pointer from outlasting the test's world.
    gNamedObjectRegistry.Clear();
    ZFShutdownVGScript();
    delete mLog;
    mLog = nullptr;
    ZTGameWorldTest::TearDown();
  }

  // Runs ExternalInterface.call with the values (pushed in order, the count last) and answers
  // what the call left above a marker, bottom first, as "tag:text". A native method pushes only
  // its own result.
  std::vector<std::string> CallRaw(const std::string& inPushes)
  {
    ZCVGActionsConstantsFunctions script;
    std::string error;
    // Builds the whole call around the pushes. For GetPlatform the stack is "MARK", "GetPlatform",
    // 1, then the ExternalInterface object and the method name "call". The comma before the pushes
    // is added only when there are some, so an empty list still assembles.
    const std::string text = "push string \"MARK\"" + (inPushes.empty() ? "" : ", " + inPushes) +
                             ", string \"ExternalInterface\"\ngetVariable\npush string \"call\"\ncallMethod\n";
    EXPECT_TRUE(ZFVGAssemble(text, script, &error)) << error;
    gVGInterpreter->RunActions(&script, nullptr);
    std::vector<std::string> values;
    // PeekType is negative on an empty stack, which ends the loop even when the marker is no
    // longer there.
    while (gVGInterpreter->PeekType() >= 0)
    {
      const ZUVGValue value = gVGInterpreter->Pop();
      // The marker is recognised by its text, so a call under test must not push the string "MARK"
      // itself.
      if (value.mType == EVGDT_String && value.mText == u"MARK")
        break;
      // The tag is the numeric mType. In the expectations 0 goes with strings, 1 with floats, 3
      // with TRUE and FALSE, 5 with integers and 10 with Undefined.
      std::string entry = std::to_string(value.mType) + ":";
      // Each UTF-16 unit is cut to one char, which is enough for the ASCII texts compared here.
      for (ZChar c : std::u16string(value.ToText().GetCString()))
        entry += char(c);
      // Pop gives the top value first, so inserting at the front puts the list back in push order.
      values.insert(values.begin(), entry);
    }
    return values;
  }

  std::vector<std::string> Call(const char* inName, const std::string& inArgument = "")
  {
    // The count includes the function name: 1 without an argument, 2 with one. The argument goes
    // below the name, so "int 3" for IncPrivateSlotCount pushes 3, the name and then 2.
    if (inArgument.empty())
      return CallRaw(std::string("string \"") + inName + "\", int 1");
    return CallRaw(inArgument + ", string \"" + inName + "\", int 2");
  }

  ZOLocalBrain* Brain() { return mUniverse->GetOnlyLocalBrain(); }

  ZOTeam* MakeTeam(std::vector<ZOAvatar*> inMembers)
  {
    ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(u"Team", 2), mSpawnSector->GetAbsoluteContainer());
    for (ZOAvatar* avatar : inMembers)
    {
      // Both directions of the link are set, the team's list and the avatar's mTeam. An avatar put
      // in a second team points to the new one but stays listed in the old one, as happens to the
      // local player in the table test.
      team->mMembers.Append(avatar);
      avatar->mTeam = team;
    }
    mGameLogic->mTeams.Append(team);
    return team;
  }

  ZTHostProfileManager* mHostProfile = nullptr;
  ZTestLogCapture* mLog = nullptr;
  ZOGameConfiguration* mNext = nullptr;
  ZCUIEngineHooks mSavedUIHooks{};
  int32 mSavedMSAA = 0;
  int32 mSavedFullscreen = 0;
  int32 mSavedPhysics = 0;
  ZUArray<ZCDisplayResolution> mSavedResolutions;
};

std::string Narrow(const ZUString& inText)
{
  std::string out;
  for (ZChar c : std::u16string(inText.GetCString()))
    out += char(c);
  return out;
}

TEST_F(VGHostTest, CallTakesTheCountThenTheNameAndOneArgumentOnlyForACountOfTwo)
{
  // Three values after the name stay on the stack; the function gets no argument (slots: -1).
  gLastSelectedShipIndex = 4;
  // The last 4 is the ship index set above, not the count, which the call has taken off together
  // with the name.
  EXPECT_EQ(CallRaw("int 7, int 8, int 9, string \"GetLastSelectedShipIndex\", int 4"),
            (std::vector<std::string>{"5:7", "5:8", "5:9", "5:4"}));
  mNext->mMultiplayerType = 0;
  mNext->mPrivateSlots = 2;
  mNext->mPublicSlots = 10;
  // The 9 directly below the name is not used as a step, so the private slots stay at 2. The next
  // two calls go on from there: 2 + 3 is 5, and -1.5 is cut to -1, giving 4.
  EXPECT_EQ(CallRaw("int 3, int 9, string \"IncPrivateSlotCount\", int 3"),
            (std::vector<std::string>{"5:3", "5:9", "5:2"}));
  // An integer argument is read from the text of a float or a string.
  EXPECT_EQ(Call("IncPrivateSlotCount", "string \"3\""), (std::vector<std::string>{"5:5"}));
  EXPECT_EQ(Call("IncPrivateSlotCount", "float -1.5"), (std::vector<std::string>{"5:4"}));
}

TEST_F(VGHostTest, BadCallsEndTheScriptOrShowTheMissingName)
{
  // An unknown name is not a script error: the call pushes Undefined and shows the name in a
  // message box.
  EXPECT_EQ(Call("NoSuchFunction"), (std::vector<std::string>{"10:Undefined"}));
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(sBoxes[0].mText, u"VectorGraphicScript: Don't have externally callable function 'NoSuchFunction'");

  const struct
  {
    const char* what;
    std::string pushes;
    // The text of the check that fails. In the last case the count of 1 is valid, but the value
    // below it is the integer 3 where a name is needed.
    std::u16string error;
  } cases[] = {
      {"a count of 0", "string \"GetPlatform\", int 0", u"argCount >= 1"},
      {"a count that is not an integer", "string \"GetPlatform\", float 1", u"type == EVGDT_Integer"},
      {"a name that is not a string", "int 3, int 1", u"type == EVGDT_String"},
  };
  for (const auto& c : cases)
  {
    // A new capture for each case, so an error line from an earlier case cannot satisfy this one.
    delete mLog;
    mLog = new ZTestLogCapture;
    CallRaw(c.pushes);
    bool found = false;
    for (const std::u16string& line : mLog->Lines())
      found = found || line == u"VGScript error: " + c.error;
    EXPECT_TRUE(found) << c.what;
  }
}

// Declared early because the functions in HostCase take a pointer to the fixture, while the
// fixture's RunCases takes a list of HostCase.
class VGHostTableTest;

// One row: the state before, the call, what it pushes, and the effect afterwards.
struct HostCase
{
  const char* mName;
  std::string mArgument;  // assembler push item, empty for none
  std::function<void(VGHostTableTest*)> mBefore;
  // Everything the function leaves on the stack, bottom first. An empty list means it must push
  // nothing, which differs from pushing Undefined.
  std::vector<std::string> mPushed;
  std::function<void(VGHostTableTest*)> mAfter;
};

// Runs table rows against a single fixture. The lambdas in a table reach it through a plain
// VGHostTableTest pointer, which gives no access to protected members, so the helpers they use are
// made public here.
class VGHostTableTest : public VGHostTest
{
public:
  void RunCases(const std::vector<HostCase>& inCases)
  {
    for (const HostCase& c : inCases)
    {
      SCOPED_TRACE(std::string(c.mName) + "(" + c.mArgument + ")");
      // Boxes, commands and the log start empty for each row. Other state carries over, including
      // the game, the options and sApplyMSAACount, so many rows build on earlier ones and their
      // order matters.
      sBoxes.clear();
      sCommands.clear();
      delete mLog;
      mLog = new ZTestLogCapture;
      // Either function may be null, for a row that needs no preparation or has no effect to
      // check.
      if (c.mBefore)
        c.mBefore(this);
      EXPECT_EQ(Call(c.mName, c.mArgument), c.mPushed);
      if (c.mAfter)
        c.mAfter(this);
    }
  }
  bool Logged(const std::u16string& inLine) const
  {
    // Compares whole lines, so a longer line that merely contains the text does not count.
    for (const std::u16string& line : mLog->Lines())
      if (line == inLine)
        return true;
    return false;
  }
  ZUString Config(const ZChar* inSection, const ZChar* inKey) const
  {
    // The fallback text makes a key that was never written differ from one holding an empty value.
    return gIniCache.GetString(u"Config", inSection, inKey, u"(absent)");
  }
  using VGHostTest::Brain;
  using VGHostTest::MakeTeam;
  using VGHostTest::mEngine;
  using VGHostTest::mGameLogic;
  using VGHostTest::mHostProfile;
  using VGHostTest::mNext;
  using VGHostTest::mUniverse;
  using VGHostTest::AddLocalPlayer;
  using VGHostTest::MakeAvatar;
};

using T = VGHostTableTest;

TEST_F(VGHostTableTest, EveryHostFunction)
{
  // Filled by a row halfway down the table. All the lambdas are built before the first row runs,
  // so they capture it by reference; a copy would still be null.
  ZOAvatar* me = nullptr;
  RunCases({
      // Platform and options.
      {"GetPlatform", "", nullptr, {"0:PC"}, nullptr},
      {"GetPlatform", "",
       [](T*) { gIniCache.SetString(u"Config", u"Flash", u"FakeFlashPlatform", u"PS3"); }, {"0:PS3"}, nullptr},
      {"SetMSAALevel", "int 0", [](T*) { gMSAALevel = 3; }, {"5:3"}, nullptr},
      {"SetMSAALevel", "int 1", [](T*) { gMSAALevel = 3; }, {},
       [](T* t) {
         // The argument is a step: 0 only reports the level, and 1 from level 3 changes nothing,
         // so nothing is applied or logged.
         EXPECT_EQ(gMSAALevel, 3);
         EXPECT_EQ(sApplyMSAACount, 0);
         EXPECT_FALSE(t->Logged(u"AA: 3"));
       }},
      {"SetMSAALevel", "int -5", [](T*) { gMSAALevel = 2; }, {},
       [](T* t) {
         // 2 - 5 is held at 0. This change is applied once, logged and stored in Config; the count
         // is 1 because the two rows before applied nothing.
         EXPECT_EQ(gMSAALevel, 0);
         EXPECT_EQ(sApplyMSAACount, 1);
         EXPECT_TRUE(t->Logged(u"AA: 0"));
         EXPECT_EQ(Narrow(t->Config(u"Display", u"MSAALevel")), "0");
       }},
      {"SetPostProcess", "int 1", nullptr, {}, [](T*) { EXPECT_EQ(sPostProcessing, 1); }},
      {"SetPostProcess", "int -1", nullptr, {"5:1"}, nullptr},
      {"SetFullscreen", "int -1", [](T*) { gFullscreen = 1; }, {"5:1"}, nullptr},
      {"ResetResolution", "", [](T*) { gScreenWidth = 800, gScreenHeight = 600; }, {},
       [](T*) { EXPECT_EQ(gVGPendingWidth, 800); }},
      {"SetResolution", "int 5",
       [](T*) {
         // Makes 640 x 480, 800 x 600 and 1024 x 768. The row before left the pending width at
         // 800, the middle entry.
         gDisplayResolutions.Clear();
         for (int32 w : {640, 800, 1024})
           gDisplayResolutions.Append(ZCDisplayResolution{w, w * 3 / 4});
       },
       {},
       [](T*) {
         // Five steps up from 800 stop at the last entry. The next row steps back to 800, and the
         // one after shows that a pending width of 700, which is not in the list, stays as it is.
         EXPECT_EQ(gVGPendingWidth, 1024);
         EXPECT_EQ(gVGPendingHeight, 768);
       }},
      {"SetResolution", "int -1", nullptr, {}, [](T*) { EXPECT_EQ(gVGPendingWidth, 800); }},
      {"SetResolution", "int 1", [](T*) { gVGPendingWidth = 700; }, {},
       [](T*) { EXPECT_EQ(gVGPendingWidth, 700); }},
      {"SetExternalPhysics", "int 1", [](T*) { gUseExternalPhysicsEngine = 0; }, {},
       [](T* t) {
         // Turning the option on changes the pending value, stores it and tells the player about
         // the restart. The next row puts the pending value back to 0, so asking for 0 after that
         // shows no box.
         EXPECT_EQ(gVGPendingExternalPhysics, 1);
         ASSERT_EQ(sBoxes.size(), 1u);
         EXPECT_EQ(sBoxes[0].mText, u"[NeedToRestartForEffect]");
         EXPECT_EQ(Narrow(t->Config(u"Physics", u"UseExternalPhysicsEngine")), "1");
       }},
      {"ResetExternalPhysics", "", nullptr, {}, [](T*) { EXPECT_EQ(gVGPendingExternalPhysics, 0); }},
      {"SetExternalPhysics", "int 0", nullptr, {}, [](T*) { EXPECT_TRUE(sBoxes.empty()); }},
      {"SaveVideoOptions", "",
       [](T*) {
         gScreenWidth = 1024, gScreenHeight = 768, gMSAALevel = 2, gFullscreen = 0, sPostProcessing = 1;
         gVGPendingExternalPhysics = 1;
         // Stored as 0 first, so the 1 checked below has to come from the pending value being
         // saved.
         gIniCache.SetString(u"Config", u"Physics", u"UseExternalPhysicsEngine", u"0");
       },
       {},
       [](T* t) {
         EXPECT_EQ(Narrow(t->Config(u"Display", u"Width")), "1024");
         EXPECT_EQ(Narrow(t->Config(u"Display", u"Height")), "768");
         EXPECT_EQ(Narrow(t->Config(u"Display", u"UsePostProcessing")), "1");
         EXPECT_EQ(Narrow(t->Config(u"Display", u"MSAALevel")), "2");
         EXPECT_EQ(Narrow(t->Config(u"Display", u"Fullscreen")), "0");
         EXPECT_EQ(Narrow(t->Config(u"Physics", u"UseExternalPhysicsEngine")), "1");
       }},
      // The game and the next match.
      {"GetGameStage", "", [](T* t) { t->mGameLogic->mGameStage = 3; }, {"5:3"}, nullptr},
      {"GetNetPlayType", "", [](T* t) { t->mEngine->mNetPlayType = 2; }, {"5:2"},
       [](T* t) { t->mEngine->mNetPlayType = 0; }},
      {"GetGameMode", "", [](T* t) { t->mNext->mMultiplayerMode = 2; }, {"5:2"}, nullptr},
      {"GetGameType", "", [](T* t) { t->mNext->mMultiplayerType = 1; }, {"5:1"}, nullptr},
      {"IncPrivateSlotCount", "int 3", [](T* t) { t->mNext->mPrivateSlots = 4; }, {"5:5"},
       [](T* t) { EXPECT_EQ(t->mNext->mPublicSlots, 1); }},
      {"IncPrivateSlotCount", "int -5", nullptr, {"5:0"}, [](T* t) { EXPECT_EQ(t->mNext->mPublicSlots, 6); }},
      {"IncPublicSlotCount", "int 9", [](T* t) { t->mNext->mPrivateSlots = 3; }, {"5:6"},
       [](T* t) { EXPECT_EQ(t->mNext->mPrivateSlots, 0); }},
      {"IncPublicSlotCount", "int -4",
       [](T* t) {
         // 4 - 4 leaves no public slots and the private ones keep their 2. In the three rows
         // before, the two counts add up to 6: 4 + 3 private is held at 5 with 1 public, then 0
         // with 6, and 9 more public slots are held at 6 with 0 private.
         t->mNext->mPublicSlots = 4;
         t->mNext->mPrivateSlots = 2;
       },
       {"5:0"}, [](T* t) { EXPECT_EQ(t->mNext->mPrivateSlots, 2); }},
      // A mode without a map list: only the joining side's "Any".
      {"GetSectorCount", "", [](T* t) { t->mNext->mMultiplayerMode = 4; }, {"5:1"}, nullptr},
      // Online checks.
      {"CanInvite", "", [](T* t) { t->mHostProfile->mCanInvite = true; }, {"3:TRUE"}, nullptr},
      {"IsInParty", "", nullptr, {"3:FALSE"}, nullptr},
      {"EnsureSignedIn", "", nullptr, {"3:FALSE"},
       [](T* t) { EXPECT_EQ(t->mHostProfile->mPrompts, (std::vector<std::pair<int32, int32>>{{1, 0}})); }},
      {"EnsureAllowedOnline", "", [](T* t) { t->mHostProfile->mSignInState = 1; }, {"3:FALSE"},
       [](T*) {
         ASSERT_EQ(sBoxes.size(), 1u);
         EXPECT_EQ(sBoxes[0].mText, u"[MustBeConnectedToLive]");
         EXPECT_EQ(sBoxes[0].mCaption, u"[NotSignedIntoLive]");
       }},
      {"EnsureAllowedOnline", "",
       [](T* t) {
         // Signed in but not allowed online, which shows a different box from sign-in state 1.
         // State 2 remains for the next row, where allowing the player is enough for TRUE.
         t->mHostProfile->mSignInState = 2;
         t->mHostProfile->mAllowed = false;
       },
       {"3:FALSE"},
       [](T*) {
         ASSERT_EQ(sBoxes.size(), 1u);
         EXPECT_EQ(sBoxes[0].mText, u"[PleaseSignIn]");
         EXPECT_EQ(sBoxes[0].mCaption, u"[NotAllowedOnline]");
       }},
      {"EnsureAllowedOnline", "", [](T* t) { t->mHostProfile->mAllowed = true; }, {"3:TRUE"},
       [](T*) { EXPECT_TRUE(sBoxes.empty()); }},
      // Local players, without and then with one.
      {"GetMyFaction", "", nullptr, {"5:0"}, nullptr},
      {"GetMyPlayerIndex", "", nullptr, {"5:0"}, nullptr},
      // Without a pilot (the front end) a volume step changes the active profile's setting.
      {"IncSFX", "float 0.1", [](T*) { ProfileVolumes().SetFloat(kSettingSFXVolume, 0.45f); }, {"1:0.600000"},
       [](T*) {
         // Volumes move in tenths: 0.45 + 0.1 is 0.55, rounded to 0.6. The later rows follow the
         // same rule, with 0.76 giving 0.8, 0.17 giving 0.2, and results held between 0 and 1.
         float value = 0.0f;
         EXPECT_TRUE(ProfileVolumes().GetFloat(kSettingSFXVolume, value));
         EXPECT_EQ(value, 0.6f);
       }},
      {"HasMoreBrainMessages", "", nullptr, {"3:FALSE"}, nullptr},
      {"PopBrainMessage", "", nullptr, {"3:FALSE"}, nullptr},
      {"GetMyPlayerIndex", "",
       [&me](T* t) {
         // From this row on there is a local player, so the rows that expect answers without one
         // must stay above. The player is second in the team, hence index 1, and the volume rows
         // below change the brain's scalers instead of the profile.
         me = t->AddLocalPlayer(0);
         me->mFaction = 2;
         t->MakeTeam({t->MakeAvatar(), me});
       },
       {"5:1"}, nullptr},
      {"GetMyFaction", "", nullptr, {"5:2"}, nullptr},
      {"IncSFX", "float 0.1", [](T* t) { t->Brain()->mSFXVolumeScaler = 0.95f; }, {"1:1.000000"},
       [](T* t) { EXPECT_EQ(t->Brain()->mSFXVolumeScaler, 1.0f); }},
      {"IncSFX", "float -0.1", [](T* t) { t->Brain()->mSFXVolumeScaler = 0.04f; }, {"1:0.000000"}, nullptr},
      {"IncSPMusic", "string \"0.26\"", [](T* t) { t->Brain()->mSPMusicVolumeScaler = 0.5f; }, {"1:0.800000"},
       nullptr},
      {"IncMPMusic", "float -0.33", [](T* t) { t->Brain()->mMPMusicVolumeScaler = 0.5f; }, {"1:0.200000"}, nullptr},
      {"HasMoreBrainMessages", "", [](T* t) { t->Brain()->mPendingBrainMessages.Append(ZUString(u"hello")); },
       {"3:TRUE"}, nullptr},
      {"PopBrainMessage", "", nullptr, {"3:TRUE"},
       [](T* t) { EXPECT_EQ(Narrow(t->Brain()->mBrainMessage), "hello"); }},
      {"GetMicState", "int 1", [&me](T* t) { t->mHostProfile->mTalking = me; }, {"5:2"}, nullptr},
      {"GetMicState", "int 0", nullptr, {"5:1"}, nullptr},
      {"GetMicState", "int 2", nullptr, {"5:0"}, nullptr},
      {"GetMicState", "int 7", [&me](T* t) { t->MakeTeam({t->MakeAvatar(), me}); }, {"5:2"}, nullptr},
      {"GetMicState", "int 6", nullptr, {"5:1"}, nullptr},
      {"GetMicState", "int -1", nullptr, {"5:0"}, nullptr},
      // Scripts, console and the rest.
      {"DoStrudel", "string \"boom\"", nullptr, {"10:Undefined"},
       [](T* t) { EXPECT_TRUE(t->Logged(u"Trigger Commander: boom")); }},
      {"Execute", "string \"SET Zarnith mTimeBetweenGC 11\"", nullptr, {"10:Undefined"},
       [](T*) { EXPECT_EQ(sCommands, (std::vector<std::u16string>{u"SET Zarnith mTimeBetweenGC 11"})); }},
      {"PrepareToSetInputKey", "string \"Fire\"", nullptr, {},
       [](T* t) { EXPECT_EQ(Narrow(t->mEngine->mActionForWhichAwaitingKey), "Fire"); }},
      {"GetLastSelectedShipIndex", "", [](T*) { gLastSelectedShipIndex = 3; }, {"5:3"}, nullptr},
      {"GetExpansionAsInt", "string \"Eng.mNetPlayType\"",
       [](T* t) {
         // The part before the dot is looked up in the registry and the rest names a member, so
         // the engine needs a name first. A later row with an unregistered name gets 0.
         gNamedObjectRegistry.Register(u"Eng", t->mEngine);
         t->mEngine->mNetPlayType = 2;
       },
       {"5:2"}, [](T* t) { t->mEngine->mNetPlayType = 0; }},
      {"GetExpansionAsBool", "string \"Eng.mUsePostProcessing\"", [](T* t) { t->mEngine->mUsePostProcessing = 1; },
       {"3:TRUE"}, nullptr},
      {"GetExpansionAsInt", "string \"Nobody.mX\"", nullptr, {"5:0"}, nullptr},
      {"GetPreviousButtonName", "", [](T*) { gVGInterpreter->mPreviousButtonName = ZUID(u"Start"); }, {"0:Start"},
       nullptr},
      {"WasButtonHilightedByController", "", [](T*) { gVGInterpreter->mWasButtonHilightedByController = 1; },
       {"3:TRUE"}, nullptr},
  });
}

TEST_F(VGHostTest, GetMyPlayerIndexWithoutAUniverseIsUndefined)
{
  // The global is cleared only around the two calls. The checks between are EXPECTs, which do not
  // leave the test, so the universe is put back before TearDown needs it.
  ZOUniverse* universe = gUniverse;
  gUniverse = nullptr;
  EXPECT_EQ(Call("GetMyPlayerIndex"), (std::vector<std::string>{"10:Undefined"}));
  EXPECT_EQ(Call("GetGameStage"), (std::vector<std::string>{"5:0"}));
  gUniverse = universe;
}

TEST_F(VGHostTest, GameOptionsStepInBothDirectionsAndAlwaysRefreshTheWarning)
{
  for (int32 i = 0; i < 6; ++i)
    mUniverse->mGameOptions.Append(ZUGameOptionSetting());
  // Cleared so that index 0 means 300 and index 1 means 600. The lists hold two values each, which
  // makes index 1 the upper end.
  mGameLogic->mValidGameDurations.Clear();
  for (float v : {300.0f, 600.0f})
    mGameLogic->mValidGameDurations.Append(v);
  for (int32 v : {10, 20})
    mGameLogic->mGoalKills.Append(v);
  for (float v : {60.0f, 90.0f})
    mGameLogic->mAssaultStartTimes.Append(v);
  for (float v : {5.0f, 15.0f})
    mGameLogic->mAssaultBonusTimes.Append(v);
  for (float v : {7.0f, 8.0f})
    mGameLogic->mSuddenDeathTimes.Append(v);

  const struct
  {
    // Options 0 and 3 both set mGameDuration, from different lists. Option 2 has no list filled
    // above: its value is the index itself, up to 2. Options 6 and -1 lie just outside the six
    // settings.
    int32 option;
    int32 indexBefore;
    const char* function;
    int32 indexAfter;
    const char16_t* member;  // the member set and replicated, null when nothing changes
    float value;
  } cases[] = {
      {0, 0, "IncreaseSelectedGameOption", 1, u"mGameDuration", 600.0f},
      {0, 1, "IncreaseSelectedGameOption", 1, nullptr, 0.0f},
      {0, 1, "DecreaseSelectedGameOption", 0, u"mGameDuration", 300.0f},
      {0, 0, "DecreaseSelectedGameOption", 0, nullptr, 0.0f},
      {1, 0, "IncreaseSelectedGameOption", 1, u"mMaxTeamScore", 20.0f},
      {1, 1, "DecreaseSelectedGameOption", 0, u"mMaxTeamScore", 10.0f},
      {2, 1, "IncreaseSelectedGameOption", 2, u"mBotDifficulty", 2.0f},
      {2, 2, "IncreaseSelectedGameOption", 2, nullptr, 0.0f},
      {2, 2, "DecreaseSelectedGameOption", 1, u"mBotDifficulty", 1.0f},
      {3, 0, "IncreaseSelectedGameOption", 1, u"mGameDuration", 90.0f},
      {3, 1, "DecreaseSelectedGameOption", 0, u"mGameDuration", 60.0f},
      {4, 0, "IncreaseSelectedGameOption", 1, u"mGameDurationIncreaseValue", 15.0f},
      {4, 1, "DecreaseSelectedGameOption", 0, u"mGameDurationIncreaseValue", 5.0f},
      {5, 0, "IncreaseSelectedGameOption", 1, u"mSuddenDeathIncreaseValue", 8.0f},
      {5, 1, "DecreaseSelectedGameOption", 0, u"mSuddenDeathIncreaseValue", 7.0f},
      {6, 0, "IncreaseSelectedGameOption", 0, nullptr, 0.0f},
      {-1, 0, "DecreaseSelectedGameOption", 0, nullptr, 0.0f},
  };
  // The whole table runs twice, because a changed member is expected to be replicated only with
  // net play type 1.
  for (int32 netPlayType : {0, 1})
  {
    mEngine->mNetPlayType = netPlayType;
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(c.function) + " option " + std::to_string(c.option) + " net " +
                   std::to_string(netPlayType));
      // Guards the test's own indexing, since the two rows with options outside the array have no
      // setting to prepare or read.
      const bool inRange = c.option >= 0 && c.option < 6;
      if (inRange)
        mUniverse->mGameOptions[c.option].mIndex = c.indexBefore;
      // -1 is in none of the lists, so a member that still holds it afterwards was not written.
      mGameLogic->mGameDuration = -1.0f;
      mGameLogic->mMaxTeamScore = -1;
      mGameLogic->mBotDifficulty = -1;
      mGameLogic->mGameDurationIncreaseValue = -1.0f;
      mGameLogic->mSuddenDeathIncreaseValue = -1.0f;
      // 7 is a marker that the refresh must replace, even in rows where the step is refused or the
      // option does not exist.
      mUniverse->mShouldPostToLeaderboards = 7;
      mReplications.Clear();
      EXPECT_EQ(Call(c.function, "int " + std::to_string(c.option)), std::vector<std::string>{});
      if (inRange)
      {
        EXPECT_EQ(mUniverse->mGameOptions[c.option].mIndex, c.indexAfter);
      }
      EXPECT_NE(mUniverse->mShouldPostToLeaderboards, 7);
      // An empty name matches none of the five below, so a row without a member requires all of
      // them to keep -1.
      const std::u16string member = c.member ? c.member : u"";
      // Kept in the same order as names; the loop expects the new value in the one named member
      // and -1 in the other four.
      const float values[] = {mGameLogic->mGameDuration, float(mGameLogic->mMaxTeamScore),
                              float(mGameLogic->mBotDifficulty), mGameLogic->mGameDurationIncreaseValue,
                              mGameLogic->mSuddenDeathIncreaseValue};
      const char16_t* names[] = {u"mGameDuration", u"mMaxTeamScore", u"mBotDifficulty", u"mGameDurationIncreaseValue",
                                 u"mSuddenDeathIncreaseValue"};
      for (int32 i = 0; i < 5; ++i)
        EXPECT_EQ(values[i], member == names[i] ? c.value : -1.0f) << i;
      // Compared as a complete list, so a second replication, or one for a step that changed
      // nothing, fails the row.
      std::vector<ZTReplication> expected;
      if (c.member && netPlayType == 1)
        expected.push_back({mGameLogic, member, true});
      EXPECT_EQ(mReplications.All(), expected);
    }
  }
  mEngine->mNetPlayType = 0;
}

TEST_F(VGHostTest, ScriptOperationsReadVariablesAndRunFunctions)
{
  ZCVGActionsConstantsFunctions script;
  std::string error;
  // Leaves a variable "count" of 12 and a function "Hello" in the interpreter. The function only
  // traces when something calls it, so the line looked for below comes from the run operation.
  ASSERT_TRUE(ZFVGAssemble("push string \"count\", int 12\nsetVariable\n"
                           "function Hello 0\n  push string \"hello ran\"\n  trace\nend\ndefineFunction 0 0\n",
                           script, &error))
      << error;
  gVGInterpreter->RunActions(&script, nullptr);
  ZOSOUIRunVGScript* run = ZFCreateObjectOfClass<ZOSOUIRunVGScript>(ZUID(u"Run", 2), mSpawnSector->GetAbsoluteContainer());
  run->mFunctionName = u"Hello";
  run->DoTheStrudel(&mUniverse->mDefaultStrudelEnvironment, 0, nullptr);
  bool ran = false;
  for (const std::u16string& line : mLog->Lines())
    ran = ran || line == u"VGTrace: hello ran";
  EXPECT_TRUE(ran);
  // Without its output pin the variable operation writes nowhere and does not fail.
  ZOSOUIGetVGVariable* get =
      ZFCreateObjectOfClass<ZOSOUIGetVGVariable>(ZUID(u"Get", 2), mSpawnSector->GetAbsoluteContainer());
  get->mVarID = ZUID(u"count");
  get->DoTheStrudel(&mUniverse->mDefaultStrudelEnvironment, 0, nullptr);
}

TEST_F(VGHostTest, ExternalInterfaceIsAvailable)
{
  ZCVGActionsConstantsFunctions script;
  std::string error;
  // The member is turned into text and traced, so the result can be read from the log as the line
  // "VGTrace: TRUE".
  ASSERT_TRUE(ZFVGAssemble("push string \"ExternalInterface\"\ngetVariable\npush string \"available\"\ngetMember\n"
                           "toString\ntrace\n",
                           script, &error))
      << error;
  gVGInterpreter->RunActions(&script, nullptr);
  bool found = false;
  for (const std::u16string& line : mLog->Lines())
    found = found || line == u"VGTrace: TRUE";
  EXPECT_TRUE(found);
}
}  // namespace
