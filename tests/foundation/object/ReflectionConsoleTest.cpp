// The object model's console commands: command lines and what they do (a table), DELETE and
// its question, LOAD by name and through the file dialog, and the commands on containers.
#include "foundation/object/ReflectionConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/ContainerTestSupport.h"
#include "tests/common/MemberVarTestTypes.h"

namespace
{
// Receives the text of each fatal error through the hook, which has no captures and so needs a
// variable outside the fixture. Tests that expect none check that it is still empty.
std::vector<std::u16string> sConsoleFatalTexts;

// Adds three things to the container fixture: protection of existing objects from the collections
// that commands run, a record of fatal errors, and helpers to run a line and to prepare a
// container that exists only as a file.
class ReflectionConsoleTest : public ZTContainerTest
{
protected:
  void SetUp() override
  {
    // The base goes first, so whatever it leaves in the object table is pinned by the loop below
    // as well.
    ZTContainerTest::SetUp();
    // DELETE collects garbage: objects of other tests are pinned as roots meanwhile.
    for (ZOObject* object : ZOObject::sObjectTable)
    {
      if (object)
      {
        // Saved before the root flag is set, so that TearDown can tell former roots from objects
        // pinned only for the test.
        mSaved.push_back({object, object->mFlags});
        object->SetFlags(EOF_IsRoot);
      }
    }
    sConsoleFatalTexts.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sConsoleFatalTexts.push_back(inText); });
  }

  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    // The flags go back before the base class tears down, while the pinned objects are still there
    // to be written to.
    for (const auto& saved : mSaved)
      saved.first->mFlags = saved.second;
    ZTContainerTest::TearDown();
  }

  // Runs a line; returns its result and the log lines it wrote.
  int Run(const std::u16string& inLine, std::vector<std::u16string>* outLines = nullptr)
  {
    // The log keeps growing during a test, so the line count before the command marks where its
    // own output starts.
    const size_t before = mLog.Lines().size();
    const int result = ZFExecuteReflectionCommand(inLine.c_str());
    if (outLines)
      outLines->assign(mLog.Lines().begin() + static_cast<long>(before), mLog.Lines().end());
    return result;
  }

  static std::u16string PathOf(ZOObject* inObject) { return inObject->GetFullPath().GetCString(); }

  // A saved container of two nodes (A_1 refers to B_1), forgotten: only its file knows it.
  ZUID SavedLevel()
  {
    ZOContainer* level = MakeContainer(u"ConsoleLevel");
    ZTSaveNode* a = Node(level, u"A_1", 1);
    // The link gives the load tests a reference between two saved objects, and the values 1 and 2
    // let them tell the nodes apart.
    a->mNext = Node(level, u"B_1", 2);
    level->SetFlags(EOF_IsLoadedForEditing);
    EXPECT_EQ(level->Save(EFSM_UpdatingContainers), 1);
    Forget(level);
    return level->mID;
  }

  std::vector<std::pair<ZOObject*, uint32>> mSaved;
};

TEST_F(ReflectionConsoleTest, CommandLinesAndTheirEffects)
{
  ZOContainer* box = MakeContainer(u"ConsoleBox", false);
  ZTSaveNode* node = Node(box, u"Node_1", 7);
  node->SetIsRoot(true);
  const std::u16string path = PathOf(node);
  const std::u16string boxPath = PathOf(box);
  // By the time the GET rows run, ConsoleBox has had a node added and edited, while this box was
  // left alone; the rows expect TRUE and FALSE for mNeedsSave.
  const std::u16string cleanPath = PathOf(MakeContainer(u"CleanBox", false));

  struct Case
  {
    std::u16string line;
    // 1 means the line was taken as a command of the object model, even if it had no effect; 0
    // leaves it for others to handle.
    int result;
    std::vector<std::u16string> lines;
    // An optional check of the state after the command; null when the log lines say enough.
    std::function<bool()> holds;
  };
  // The rows run in order on one node, so later ones rely on earlier ones: 42 stays the value to
  // the end. "Done Executing" repeats the line exactly as typed, tabs and leading blanks included.
  // The object counts are taken while this table is built, so no row ahead of them may create or
  // free an object. SETX shows that a command word has to match as a whole.
  const Case cases[] = {
      {u"SET " + path + u" mLabel a b c",
       1,
       {u"Done Executing: SET " + path + u" mLabel a b c\n", u"Done\n"},
       [&] { return std::u16string(node->mLabel.GetCString()) == u"a b c"; }},
      {u"  set\t" + path + u"   mValue    42",
       1,
       {u"Done Executing:   set\t" + path + u"   mValue    42\n", u"Done\n"},
       [&] { return node->mValue == 42; }},
      {u"GET " + path + u" mValue", 1, {u"42", u"\n"}, nullptr},
      {u"get " + path + u" mLabel", 1, {u"a b c", u"\n"}, nullptr},
      {u"GET " + boxPath + u" mNeedsSave", 1, {u"TRUE", u"\n"}, nullptr},
      {u"GET " + cleanPath + u" mNeedsSave", 1, {u"FALSE", u"\n"}, nullptr},
      // Missing arguments and unknown objects: taken, nothing done.
      {u"SET " + path + u" mValue", 1, {}, [&] { return node->mValue == 42; }},
      {u"SET " + path + u" mValue   ", 1, {}, [&] { return node->mValue == 42; }},
      {u"SET NoSuchObject_4 mValue 3", 1, {}, nullptr},
      {u"GET " + path, 1, {}, nullptr},
      {u"GET", 1, {}, nullptr},
      {u"DELETE", 1, {}, nullptr},
      {u"DELETE NoSuchBox.NoSuchObject_4", 1, {}, nullptr},
      {u"UNLOAD NoSuchBox_4", 1, {}, nullptr},
      {u"SAVE " + path, 1, {}, nullptr},
      {u"OBJECTCOUNT",
       1,
       {u"ObjectCount: " + std::u16string(ZUString::Format(u"%i", ZOObject::GetObjectCount()).GetCString())},
       nullptr},
      {u"objectCount",
       1,
       {u"ObjectCount: " + std::u16string(ZUString::Format(u"%i", ZOObject::GetObjectCount()).GetCString())},
       nullptr},
      // Not a command of the object model: left to the others, nothing done.
      {u"SETX " + path + u" mValue 1", 0, {}, [&] { return node->mValue == 42; }},
      {u"DESTROY " + path, 0, {}, [&] { return !node->IsGarbage(); }},
      {u"", 0, {}, nullptr},
      {u"   ", 0, {}, nullptr},
  };
  for (const Case& c : cases)
  {
    std::vector<std::u16string> lines;
    EXPECT_EQ(Run(c.line, &lines), c.result) << ZTestNarrow(c.line);
    EXPECT_EQ(lines, c.lines) << ZTestNarrow(c.line);
    // Calling an empty std::function would throw, so rows without a check are passed over.
    if (c.holds)
    {
      EXPECT_TRUE(c.holds()) << ZTestNarrow(c.line);
    }
  }
  EXPECT_TRUE(sBoxes.empty());
  EXPECT_TRUE(sConsoleFatalTexts.empty());
}

// A member whose type has no text form (a record, a map, the function table) is refused with a
// line naming it and keeps its bytes; a member with one still takes the text.
TEST_F(ReflectionConsoleTest, SetOfAMemberWithoutATextFormIsRefused)
{
  ZTRegisterMemberVarTestTypesOnce();
  ZTHolder* holder = ZTMake<ZTHolder>(u"ConsoleHolder");
  holder->SetIsRoot(true);
  // A value other than zero, so that a stray write into the record would show at the end of the
  // test.
  holder->mInner.mDepth = 3;
  const std::u16string path = PathOf(holder);
  const std::u16string classPath = PathOf(ZTHolder::sClass);
  typedef std::vector<uint8> Bytes;
  // Copies raw bytes, which allows a before and after comparison even for types that have no text
  // form or comparison of their own.
  auto bytesOf = [](const void* inAddress, size_t inSize) {
    const uint8* at = static_cast<const uint8*>(inAddress);
    return Bytes(at, at + inSize);
  };

  struct Case
  {
    std::u16string line;
    const ZChar* refused;  // the member named by the refusal; null when the text is taken
    const void* address;
    size_t size;
  };
  // The FunctionTable row watches the first pointer-sized bytes of the object, where its virtual
  // table pointer lies. Had the command written the 0, the next virtual call on the holder would
  // crash. The mReceiveFunctionMap row aims at a class object, which is reached by its path like
  // any other object.
  const Case cases[] = {
      {u"SET " + path + u" mInner x", u"mInner", &holder->mInner, sizeof(holder->mInner)},
      {u"SET " + path + u" mInners x", u"mInners", &holder->mInners, sizeof(holder->mInners)},
      {u"SET " + classPath + u" mReceiveFunctionMap 1 2", u"mReceiveFunctionMap",
       &ZTHolder::sClass->mReceiveFunctionMap, sizeof(ZTHolder::sClass->mReceiveFunctionMap)},
      {u"SET " + path + u" FunctionTable 0", u"FunctionTable", holder, sizeof(void*)},
      {u"SET " + path + u" mValue 7", nullptr, nullptr, 0},
  };
  for (const Case& c : cases)
  {
    // The row whose text is taken has no address, so it gets an empty snapshot and is not
    // compared.
    const Bytes before = c.address ? bytesOf(c.address, c.size) : Bytes();
    std::vector<std::u16string> lines;
    EXPECT_EQ(Run(c.line, &lines), 1) << ZTestNarrow(c.line);
    std::vector<std::u16string> expected = {u"Done Executing: " + c.line + u"\n", u"Done\n"};
    if (c.refused)
    {
      // The refusal goes in front of the two usual lines: the command still reports that it is
      // done and returns 1, so those lines alone do not prove that the member changed.
      expected.insert(expected.begin(), u"ACK!  Can't set member var " + std::u16string(c.refused) + u" from text");
      EXPECT_EQ(bytesOf(c.address, c.size), before) << ZTestNarrow(c.line);
    }
    EXPECT_EQ(lines, expected) << ZTestNarrow(c.line);
  }
  EXPECT_EQ(holder->mValue, 7);
  EXPECT_EQ(holder->mInner.mDepth, 3);
  EXPECT_TRUE(sConsoleFatalTexts.empty());
}

// SET finds a root the registry names ("Game" for the running game logic) as GET does, so a
// value read through a registered name can be written through it too; unknown names do nothing.
TEST_F(ReflectionConsoleTest, SetAndGetReachObjectsThroughTheirRegisteredNames)
{
  ZOContainer* box = MakeContainer(u"ConsoleRegistryBox", false);
  ZTSaveNode* node = Node(box, u"Logic_1", 5);
  node->SetIsRoot(true);
  // This is the global registry, so the name stays visible to other tests until it is set to null
  // below.
  gNamedObjectRegistry.Register(u"ConsoleGame", node);

  struct Case
  {
    std::u16string line;
    std::vector<std::u16string> lines;
    int32 value;
  };
  // The rows build on each other. The value is 12 after each of them, so a wrongly accepted name
  // would show up as 3.
  const Case cases[] = {
      {u"SET ConsoleGame mValue 12", {u"Done Executing: SET ConsoleGame mValue 12\n", u"Done\n"}, 12},
      {u"GET ConsoleGame mValue", {u"12", u"\n"}, 12},
      {u"set ConsoleGame mLabel two words", {u"Done Executing: set ConsoleGame mLabel two words\n", u"Done\n"}, 12},
      {u"GET ConsoleGame mLabel", {u"two words", u"\n"}, 12},
      // Names are exact: another case or an unregistered name reaches nothing.
      {u"SET consolegame mValue 3", {}, 12},
      {u"SET ConsoleNobody mValue 3", {}, 12},
      {u"GET ConsoleNobody mValue", {}, 12},
  };
  for (const Case& c : cases)
  {
    std::vector<std::u16string> lines;
    EXPECT_EQ(Run(c.line, &lines), 1) << ZTestNarrow(c.line);
    EXPECT_EQ(lines, c.lines) << ZTestNarrow(c.line);
    EXPECT_EQ(node->mValue, c.value) << ZTestNarrow(c.line);
  }
  // A name registered with null counts as unknown, so the following SET must leave 12 in place. It
  // also keeps the global registry from holding the node after the test.
  gNamedObjectRegistry.Register(u"ConsoleGame", nullptr);
  EXPECT_EQ(Run(u"SET ConsoleGame mValue 4"), 1);
  EXPECT_EQ(node->mValue, 12);
  EXPECT_TRUE(sConsoleFatalTexts.empty());
}

TEST_F(ReflectionConsoleTest, QuitAndQAskTheMainLoopToStop)
{
  // The main loop's own flag is changed below, so its value is kept and put back at the end.
  const int32 savedRunning = gIsRunning;
  gIsEditor = 0;
  // Covers the short form, mixed case and a trailing word, which does not stop QUIT from being
  // recognised.
  for (const char16_t* line : {u"QUIT", u"q", u"Quit now"})
  {
    // Set again for each line; otherwise the 0 left by the first would make the others pass.
    gIsRunning = 1;
    EXPECT_EQ(Run(line), 1) << ZTestNarrow(line);
    EXPECT_EQ(gIsRunning, 0) << ZTestNarrow(line);
    EXPECT_EQ(gExitCode, 0) << ZTestNarrow(line);
  }
  gIsRunning = savedRunning;
}

TEST_F(ReflectionConsoleTest, DeleteFlagsTheObjectAndEverythingInsideItAskingFirstWhenItIsReferenced)
{
  // Adjacent literals join into one string, and the message box text has to equal it character for
  // character.
  const std::u16string text =
      u"This Object is referenced and used in Strudel, if you delete it it will most likely break script, "
      u"still "
      u"wanna kill it? ";
  struct Case
  {
    const char* name;
    const char16_t* command;
    bool referenced;
    int answer;
    bool deleted;
  };
  // An answer is queued in each case, but without a reference no box may appear to use it. Cancel
  // is the only outcome that keeps the objects.
  const Case cases[] = {
      {"unreferenced", u"DELETE", false, EMBA_OK, true},
      {"lower case", u"delete", false, EMBA_OK, true},
      {"referenced, OK", u"DELETE", true, EMBA_OK, true},
      {"referenced, Cancel", u"Delete", true, EMBA_Cancel, false},
  };
  for (const Case& c : cases)
  {
    ZOContainer* box = MakeContainer(u"DeleteBox", false);
    ZTSaveNode* holder = Node(box, u"Holder_1", 0);
    // All objects here are made roots, so the collection inside DELETE cannot free them and the
    // IsGarbage checks below read live objects.
    holder->SetIsRoot(true);
    // A child container inside the target, with an object inside that: every depth goes.
    ZTSaveNode* target = Node(box, u"Target_1", 0);
    target->SetIsRoot(true);
    // Gives the nesting target, inner, deep, so flagging only the direct children would miss the
    // last one.
    ZOContainer* inner = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZUID(u"Inner_1", 1), target, nullptr, nullptr, 0));
    inner->SetIsRoot(true);
    ZTSaveNode* deep = Node(inner, u"Deep_1", 0);
    deep->SetIsRoot(true);
    // This pointer comes from outside the target and is all that separates the cases that ask from
    // those that do not.
    if (c.referenced)
      holder->mNext = target;
    sBoxes.clear();
    sAnswers = {c.answer};

    EXPECT_EQ(Run(std::u16string(c.command) + u" " + PathOf(target)), 1) << c.name;
    if (c.referenced)
    {
      // Stops the test here when no box was shown, since the next lines read element 0.
      ASSERT_EQ(sBoxes.size(), 1u) << c.name;
      EXPECT_EQ(sBoxes[0].mCaption, u"Hope you know what you're doing!") << c.name;
      EXPECT_EQ(sBoxes[0].mText, text) << c.name;
    }
    else
    {
      EXPECT_TRUE(sBoxes.empty()) << c.name;
    }
    EXPECT_EQ(target->IsGarbage(), c.deleted) << c.name;
    EXPECT_EQ(inner->IsGarbage(), c.deleted) << c.name;
    EXPECT_EQ(deep->IsGarbage(), c.deleted) << c.name;
    // The holder points at the deleted target and the box contains it, yet neither lies inside it,
    // so neither is flagged.
    EXPECT_FALSE(holder->IsGarbage()) << c.name;
    EXPECT_FALSE(box->IsGarbage()) << c.name;
    // Lookups skip a deleted object at once.
    EXPECT_EQ(ZFFindObject(PathOf(target).c_str()) == nullptr, c.deleted) << c.name;
    // The next case makes DeleteBox and its nodes again under the same names.
    Forget(box);
  }
}

TEST_F(ReflectionConsoleTest, DeletingAnObjectNothingReachesIsSafe)
{
  ZOContainer* box = MakeContainer(u"LooseBox", false);
  // Nothing keeps it alive: the collection inside DELETE frees it before it is flagged.
  ZTSaveNode* loose = Node(box, u"Loose_1", 0);
  // The path is copied out first because the pointer must not be used after the command: the
  // object may be gone by then.
  const std::u16string path = PathOf(loose);
  EXPECT_EQ(Run(u"DELETE " + path), 1);
  EXPECT_EQ(ZFFindObject(path.c_str()), nullptr);
  EXPECT_TRUE(sBoxes.empty());
  EXPECT_FALSE(box->IsGarbage());
}

TEST_F(ReflectionConsoleTest, LoadByNameLoadsTheWholeContainer)
{
  const ZUID id = SavedLevel();
  const std::u16string name = id.ToString().GetCString();
  EXPECT_EQ(Run(u"load " + name), 1);
  // Forget left only the file, so a container found here was brought back by the command.
  ZOContainer* level = ZFFindContainer(name.c_str());
  ASSERT_NE(level, nullptr);
  ZTSaveNode* a = DynamicCast<ZTSaveNode>(GetObject(ZUID(u"A_1", 1), level));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->mValue, 1);
  ASSERT_NE(a->mNext, nullptr);
  // Shows that the reference between the two nodes was restored to the loaded B_1, whose value is
  // 2, and not merely to something that is not null.
  EXPECT_EQ(static_cast<ZTSaveNode*>(a->mNext)->mValue, 2);
  EXPECT_TRUE(level->IsAnyFlags(EOF_IsLoadedForEditing));

  // UNLOAD drops the fully-loaded mark.
  level->SetIsRoot(true);
  // The level was made a root just before, so the pointer can still be read on the next lines even
  // if a collection runs.
  EXPECT_EQ(Run(u"UNLOAD " + name), 1);
  EXPECT_FALSE(level->IsAnyFlags(EOF_IsLoadedForEditing));
  Forget(level);
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(ReflectionConsoleTest, LoadThroughTheDialogRemembersTheFolderAndRefusesASecondFileForOneName)
{
  // Starts with no remembered folder, so the one found later can only come from the load in this
  // test.
  gIniCache.SetString(u"Workspace", u"FilePaths", u"LoadContainerInitialDir", u"");
  // Cancelled: nothing happens, the line is still taken.
  const int32 objectsBefore = ZOObject::GetObjectCount();
  // No file name has been queued for the dialog yet, which makes it behave as cancelled.
  EXPECT_EQ(Run(u"LOAD"), 1);
  EXPECT_EQ(sDialogProposals.size(), 1u);
  EXPECT_EQ(ZOObject::GetObjectCount(), objectsBefore);

  // Chosen: the container named after the file is loaded, and the folder kept for next time.
  const ZUID id = SavedLevel();
  const std::u16string name = id.ToString().GetCString();
  sDialogNames = {name + u".zo"};
  EXPECT_EQ(Run(u"LOAD"), 1);
  ZOContainer* level = ZFFindContainer(name.c_str());
  ASSERT_NE(level, nullptr);
  EXPECT_NE(GetObject(ZUID(u"B_1", 1), level), nullptr);
  ZUString folder;
  // The expected folder is worked out with the manager's own full path of the chosen file, cut
  // down to its path part.
  mManager->GetFullPath((sDialogFolder + u"\\" + name + u".zo").c_str()).GetPathPart(folder);
  // Guards the comparison below, which two empty strings would also pass.
  EXPECT_GT(folder.GetStringLength(), 0);
  EXPECT_EQ(
      std::u16string(
          gIniCache.GetString(u"Workspace", u"FilePaths", u"LoadContainerInitialDir", u"").GetCString()),
      std::u16string(folder.GetCString()));
  // Dropped again so that the last check, which expects no container of this name, is not met by
  // this one.
  Forget(level);

  // The name is mapped to another file: refused with a message, nothing loaded.
  const std::u16string otherFile = sDialogFolder + u"\\Elsewhere\\" + name + u".zo";
  // The name now belongs to a file in Elsewhere, while the dialog returns the same name from its
  // own folder. That mismatch is what the command refuses.
  mManager->SetContainerFileName(id, ZUString(otherFile.c_str()));
  sBoxes.clear();
  sDialogNames = {name + u".zo"};
  EXPECT_EQ(Run(u"LOAD"), 1);
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(sBoxes[0].mText, u"There's already a container with name '" + name + u"' mapped to file '" +
                                 otherFile + u"', so we can't open another");
  EXPECT_EQ(ZFFindContainer(name.c_str()), nullptr);
}

TEST_F(ReflectionConsoleTest, LoadOfANameWithoutAContainerFileOutsideTheEditorDoesNotStopTheProgram)
{
  ZOContainer* box = MakeContainer(u"NotAContainerBox", false);
  ZTSaveNode* node = Node(box, u"Plain_1", 3);
  node->SetIsRoot(true);
  gIsEditor = 0;
  struct Case
  {
    std::u16string line;
    std::vector<std::u16string> lines;
  };
  // The message names the container without its number: NoFileHere_1 is reported as NoFileHere.
  const Case cases[] = {
      {u"LOAD NoFileHere_1", {u"Unable to find file for container 'NoFileHere'"}},
      // Taken by an object that is no container: nothing is made in its place.
      {u"LOAD " + PathOf(node), {}},
  };
  for (const Case& c : cases)
  {
    std::vector<std::u16string> lines;
    EXPECT_EQ(Run(c.line, &lines), 1) << ZTestNarrow(c.line);
    EXPECT_TRUE(sConsoleFatalTexts.empty()) << ZTestNarrow(c.line);
    EXPECT_EQ(lines, c.lines) << ZTestNarrow(c.line);
  }
  // Finding the same pointer shows that the name was not taken over by a new container.
  EXPECT_EQ(ZFFindObject(PathOf(node).c_str()), node);
  EXPECT_EQ(node->mValue, 3);
  Forget(box);
}

TEST_F(ReflectionConsoleTest, SaveAndSaveAllWriteTheContainersFiles)
{
  // Three containers with three fates: the first is saved by name, the second by SAVEALL, and the
  // third must never get a file.
  ZOContainer* one = MakeContainer(u"SaveOne");
  one->SetFlags(EOF_IsLoadedForEditing);
  Node(one, u"N_1", 1)->SetIsRoot(true);
  ZOContainer* two = MakeContainer(u"SaveTwo");
  two->SetFlags(EOF_IsLoadedForEditing);
  Node(two, u"N_1", 2)->SetIsRoot(true);
  ZOContainer* clean = MakeContainer(u"SaveClean");
  clean->SetFlags(EOF_IsLoadedForEditing);

  EXPECT_EQ(Run(u"SAVE " + PathOf(one)), 1);
  EXPECT_TRUE(std::filesystem::exists(HostFile(one)));
  EXPECT_FALSE(std::filesystem::exists(HostFile(two)));

  // Clears the mark on every container in the table, so that the one marked below is the only one
  // SAVEALL has a reason to write.
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && object->IsOfClass(ZOContainer::sClass))
      static_cast<ZOContainer*>(object)->mNeedsSave = 0;
  }
  two->mNeedsSave = 1;
  EXPECT_EQ(Run(u"saveall"), 1);
  EXPECT_TRUE(std::filesystem::exists(HostFile(two)));
  // Saving clears the mark, so a second SAVEALL would find nothing to do for this container.
  EXPECT_EQ(two->mNeedsSave, 0);
  // Only containers that need it are saved.
  EXPECT_FALSE(std::filesystem::exists(HostFile(clean)));
  Forget(one);
  Forget(two);
  Forget(clean);
}
}  // namespace
