// Saving a container: the temporary file and the final move, the save modes, the name rules of
// the save dialog, the force-load question, and what a failed move or a full disk leaves behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "compat/CompatText.h"
#include "tests/common/ContainerTestSupport.h"
#include "tests/common/FullDiskLayer.h"

namespace
{
// Runs the container's Save against real files in a temporary tree and checks what it returns,
// what lies on disk, the dirty mark, the log and the message boxes. Tests start from the level
// MakeLevel builds, queue replies in sAnswers and sDialogNames before the call, and read sBoxes
// and sDialogProposals after it. Those lists and the log grow from one save to the next, so
// looping tests clear the boxes or remember the log length first. The last test runs its save in a
// child process, because that save ends the program.
const char16_t kWackyCaption[] = u"Some characters in your file name just ain't right!";
// The pieces join into one string that is compared whole, so the space closing each piece counts.
const char16_t kWackyText[] =
    u"You can't save containers with wacky characters like underscores and white space and non alpha "
    u"numeric characters! And honestly why would ya? I remember a simpler time when folk would just call "
    u"a volcano level volcano and be done with it, but NO! Now kids try to make it all fresh and dope and "
    u"you end up with a mess! Yessir back in my day didn't have no message box, just straight crashed "
    u"right then and there and bam you lost your work. You whipper snappers ought to be more grateful! So "
    u"lets try that again sonny and this time show some respect!";
const char16_t kInUse[] =
    u"File in use and could not be saved.  This could have occured if the game is currently running.";

// Adds the two-node level and a lookup by name to the shared container fixture.
class ContainerSaveTest : public ZTContainerTest
{
protected:
  // A loaded level of two linked nodes.
  ZOContainer* MakeLevel(const ZChar* inPrefix)
  {
    ZOContainer* level = MakeContainer(inPrefix);
    ZTSaveNode* a = Node(level, u"A_1", 11);
    ZTSaveNode* b = Node(level, u"B_1", 22);
    // The links form a ring, so whichever node is stored first refers to one that comes later in
    // the file. Reading the level back therefore covers a link to an object not yet read.
    a->mNext = b;
    b->mNext = a;
    b->mLabel = ZUString(u"second");
    // Without this mark a user's save stops to ask whether the container should be loaded first.
    level->SetFlags(EOF_IsLoadedForEditing);
    // Starts dirty, so a successful save is seen to clear the mark and a failed one to keep it.
    level->mNeedsSave = 1;
    return level;
  }
  ZTSaveNode* Find(ZOContainer* inLevel, const ZChar* inID)
  {
    return DynamicCast<ZTSaveNode>(GetObject(ZUID(inID, 1), inLevel));
  }
};

TEST_F(ContainerSaveTest, SaveWritesATemporaryFileAndMovesItOverTheTarget)
{
  ZOContainer* level = MakeLevel(u"SaveLevel");
  const std::string target = HostFile(level);
  // An older file is already in place, so the final move has to replace something.
  mTree.Write("Objects/" + std::filesystem::path(target).filename().string(), "old contents");

  ASSERT_EQ(level->Save(EFSM_UserRequested), 1);
  const std::u16string targetPath = mManager->GetContainerFileName(level->mID).GetCString();
  ASSERT_EQ(mManager->mMoves.size(), 1u);
  // Both paths are in the program's own form; HostFile gives the same file as the host sees it,
  // which the disk checks need.
  EXPECT_EQ(mManager->mMoves[0].first, targetPath + u".tmpsave");
  EXPECT_EQ(mManager->mMoves[0].second, targetPath);
  EXPECT_FALSE(std::filesystem::exists(target + ".tmpsave"));
  EXPECT_EQ(level->mNeedsSave, 0);
  EXPECT_EQ(level->mSaveStatus, 1.0f);
  EXPECT_EQ(level->mStream, nullptr);

  // Read back from the file alone.
  const ZUID id = level->mID;
  // With the level gone from memory, the nodes found below can only come from the file.
  Forget(level);
  // This makes an empty container under the old ID; Load finds the file through that ID.
  ZOContainer* reloaded =
      static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, id, nullptr, nullptr, nullptr, 0));
  reloaded->Load();
  ZTSaveNode* a = Find(reloaded, u"A_1");
  ZTSaveNode* b = Find(reloaded, u"B_1");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->mValue, 11);
  EXPECT_EQ(b->mLabel, u"second");
  EXPECT_EQ(a->mNext, b);
  EXPECT_EQ(b->mNext, a);
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(ContainerSaveTest, ModesDecidePreSaveAndTheDirtyWarning)
{
  struct Case
  {
    const char* name;
    int32 mode;
    int32 needsSave;
    int32 preSaves;
    bool warns;
  };
  // A user's save runs PreSave on the node even when the container is clean, and then adds the
  // warning. Updating containers does neither, though its container is just as clean.
  const Case cases[] = {
      {"user request", EFSM_UserRequested, 1, 1, false},
      {"user request of a clean container", EFSM_UserRequested, 0, 1, true},
      {"updating containers", EFSM_UpdatingContainers, 0, 0, false},
  };
  for (const Case& c : cases)
  {
    ZOContainer* level = MakeLevel(u"ModeLevel");
    level->mNeedsSave = c.needsSave;
    ZTSaveNode* a = Find(level, u"A_1");
    a->SetFlags(EOF_IsPostLoaded);
    // A node in a container that is not being saved, to show how far the clearing of the mark
    // reaches.
    ZOObject* elsewhere = Node(MakeContainer(u"Elsewhere"), u"Far_1", 0);
    elsewhere->SetFlags(EOF_IsPostLoaded);
    const size_t linesBefore = mLog.Lines().size();

    EXPECT_EQ(level->Save(c.mode), 1) << c.name;
    EXPECT_EQ(a->mPreSaveCount, c.preSaves) << c.name;
    // The post-loaded mark is cleared on every object, not only the saved ones.
    EXPECT_FALSE(a->IsAnyFlags(EOF_IsPostLoaded)) << c.name;
    EXPECT_FALSE(elsewhere->IsAnyFlags(EOF_IsPostLoaded)) << c.name;
    const std::u16string warning = std::u16string(level->mID.ToString().GetCString()) +
                                   u" doesn't think it needs a save, but saving anyway";
    // The search starts at the lines this save added, so a warning logged for an earlier case
    // cannot count for this one.
    const bool warned = std::find(mLog.Lines().begin() + long(linesBefore), mLog.Lines().end(), warning) !=
                        mLog.Lines().end();
    EXPECT_EQ(warned, c.warns) << c.name;
  }
}

TEST_F(ContainerSaveTest, FailedMoveKeepsTheOldFileAndTheDirtyMark)
{
  struct Case
  {
    const ZChar* prefix;
    bool showsBox;
  };
  // The shader table's failure is expected to be quiet: same result and same files, but no box.
  const Case cases[] = {{u"BusyLevel", true}, {u"LevelShaderTable", false}};
  for (const Case& c : cases)
  {
    sBoxes.clear();
    ZOContainer* level = MakeLevel(c.prefix);
    const std::string target = HostFile(level);
    mTree.Write("Objects/" + std::filesystem::path(target).filename().string(), "old contents");
    // The temporary file is still written in full; only the move onto the target is refused.
    mManager->mFailMoves = true;

    EXPECT_EQ(level->Save(EFSM_UserRequested), 0);
    EXPECT_EQ(level->mNeedsSave, 1);
    // The target is touched by the move alone, so a refused move leaves its bytes as they were.
    EXPECT_EQ(ReadHostFile(target), "old contents");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmpsave"));
    if (c.showsBox)
    {
      ASSERT_EQ(sBoxes.size(), 1u);
      EXPECT_EQ(sBoxes[0].mText, kInUse);
    }
    else
    {
      EXPECT_TRUE(sBoxes.empty());
    }
    mManager->mFailMoves = false;
  }
}

// A full disk fails the save (a level as the editor's sector save writes it, and the shader table
// that shutdown saves): the program goes on, the old file and the dirty mark stay, the temporary
// file goes, and the failure is one log line and a notice on standard error, no box. Once the disk
// has room the same container saves.
TEST_F(ContainerSaveTest, AFullDiskFailsTheSaveAndKeepsTheOldFile)
{
  for (const ZChar* prefix : {u"FullLevel", u"PCD3DShaderTable"})
  {
    SCOPED_TRACE(CFWideToUtf8(prefix));
    sBoxes.clear();
    ZOContainer* level = MakeLevel(prefix);
    const std::string target = HostFile(level);
    mTree.Write("Objects/" + std::filesystem::path(target).filename().string(), "old contents");
    const size_t linesBefore = mLog.Lines().size();
    std::string notice;
    {
      // The limit lasts only as long as this block. The second save below runs after it has ended
      // and finds room again.
      ZTFullDisk disk(100);  // less than the file
      testing::internal::CaptureStderr();
      EXPECT_EQ(level->Save(EFSM_UserRequested), 0);
      notice = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(level->mNeedsSave, 1);
    EXPECT_EQ(ReadHostFile(target), "old contents");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmpsave"));
    EXPECT_TRUE(sBoxes.empty());
    // Exactly one new line, which also makes back() below the line this save wrote.
    ASSERT_EQ(mLog.Lines().size(), linesBefore + 1);
    // 28 is ENOSPC, the host's code for no space left on the device.
    EXPECT_EQ(mLog.Lines().back(), u"Error writing file " +
                                       std::u16string(mManager->GetContainerFileName(level->mID).GetCString()) +
                                       u": " + std::u16string(u"28"));
    EXPECT_NE(notice.find("could not be saved (error 28, is the disk full?): the old file is kept."), std::string::npos)
        << notice;

    // Nothing is set up again: the dirty mark and the objects that survived the failure are enough
    // for a retry.
    EXPECT_EQ(level->Save(EFSM_UserRequested), 1);
    EXPECT_NE(ReadHostFile(target), "old contents");
    EXPECT_EQ(level->mNeedsSave, 0);
  }
}

TEST_F(ContainerSaveTest, SaveNamesAreLettersDigitsAndDashes)
{
  struct Case
  {
    const char16_t* name;
    bool accepted;
  };
  // One extension is allowed and is not part of the name: "volcano.zo" passes, while
  // "Lava.Level.zo" fails because a dot remains in front of the extension.
  const Case cases[] = {
      {u"My Level", false},      {u"my_level", false}, {u"Bad!Name", false},
      {u"Lava.Level.zo", false}, {u"My-Level2", true}, {u"volcano.zo", true},
  };
  for (const Case& c : cases)
  {
    sBoxes.clear();
    ZOContainer* level = MakeLevel(u"Unnamed");
    // Without an entry in the file table the container has no file name, so a plain user save must
    // open the dialog.
    mManager->mContainerFileTable.RemoveAt(mManager->mContainerFileTable.FindIndex(level->mID));
    // A refused name opens the dialog again, so the second reply is what ends a refused case with
    // result 0. An accepted name never reaches it.
    sDialogNames = {c.name, u""};  // then cancel
    const int32 result = level->Save(EFSM_UserRequested);
    const std::u16string name(c.name);
    EXPECT_EQ(result, c.accepted ? 1 : 0) << std::string(name.begin(), name.end());
    if (c.accepted)
    {
      EXPECT_TRUE(sBoxes.empty());
      // Cuts at the first dot: "volcano.zo" gives "volcano". "My-Level2" has no dot, so find
      // returns npos and the whole name is kept.
      const std::u16string stem = name.substr(0, name.find(u'.'));
      // The container takes the chosen name as its ID, without the extension.
      EXPECT_EQ(std::u16string(level->mID.ToString().GetCString()), stem);
      EXPECT_FALSE(mManager->GetContainerFileName(level->mID).GetStringLength() == 0);
      EXPECT_TRUE(std::filesystem::exists(HostFile(level)));
      Forget(level);
    }
    else
    {
      // One box for the refused name; cancelling adds none.
      ASSERT_EQ(sBoxes.size(), 1u);
      EXPECT_EQ(sBoxes[0].mCaption, kWackyCaption);
      EXPECT_EQ(sBoxes[0].mText, kWackyText);
      EXPECT_EQ(level->mNeedsSave, 1);
    }
  }
}

TEST_F(ContainerSaveTest, RefusedNamesBringTheDialogBack)
{
  ZOContainer* level = MakeLevel(u"Fresh");
  const std::u16string proposed = level->mID.ToString().GetCString();
  mManager->mContainerFileTable.RemoveAt(mManager->mContainerFileTable.FindIndex(level->mID));
  sDialogNames = {u"My Level", u"my_level", u"My-Level2"};
  EXPECT_EQ(level->Save(EFSM_UserRequested), 1);
  // Three names are tried and two are refused, which makes two boxes but three dialogs.
  EXPECT_EQ(sBoxes.size(), 2u);
  ASSERT_EQ(sDialogProposals.size(), 3u);
  EXPECT_EQ(sDialogProposals[0], proposed);
  // The file is registered under the new ID, in the folder the dialog returned and with the
  // default extension added.
  EXPECT_EQ(std::u16string(mManager->GetContainerFileName(ZUID(u"My-Level2", 1)).GetCString()),
            sDialogFolder + u"\\My-Level2.zo");
  EXPECT_TRUE(std::filesystem::exists(mTree / "Objects/My-Level2.zo"));
  Forget(level);
}

TEST_F(ContainerSaveTest, SaveAsAlwaysAsksAndSectorsDefaultToTheirExtension)
{
  static ZOClass* sSectorClass = nullptr;
  // The pointer outlives a single run of this test, so the class is made again if it has since
  // become garbage.
  if (!sSectorClass || sSectorClass->IsGarbage())
    sSectorClass = ZFCreateClassType(ZUID(u"ZOSector", 1), ZTSaveNode::sClass, nullptr, 0);
  ZOContainer* level = MakeLevel(u"SectorLevel");
  // An object of this class in the container is what turns the default extension from .zo into
  // .zsc; the name typed below has none.
  ZFCreateObject(sSectorClass, ZUID(u"TheSector", 1), level, nullptr, nullptr, 0);
  sDialogNames = {u"Sector-Copy"};
  EXPECT_EQ(level->Save(EFSM_UserRequestedSaveAs), 1);
  EXPECT_TRUE(std::filesystem::exists(mTree / "Objects/Sector-Copy.zsc"));
  Forget(level);

  // The only queued name was used up by the first save, so this dialog gets no name.
  ZOContainer* cancelled = MakeLevel(u"Cancelled");
  EXPECT_EQ(cancelled->Save(EFSM_UserRequestedSaveAs), 0);  // the dialog is cancelled
  // Counts both saves, the accepted one and the cancelled one. Each asked, although both
  // containers already had a file name.
  EXPECT_EQ(sDialogProposals.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(HostFile(cancelled)));
}

TEST_F(ContainerSaveTest, ANotFullyLoadedContainerAsksToLoadFirst)
{
  ZOContainer* level = MakeLevel(u"PartLevel");
  // Puts a sound file on disk first, so the forced load further down has something to read.
  ASSERT_EQ(level->Save(EFSM_UserRequested), 1);
  const std::string before = ReadHostFile(HostFile(level));
  level->ClearFlags(EOF_IsLoadedForEditing);

  sAnswers = {EMBA_Cancel};
  EXPECT_EQ(level->Save(EFSM_UserRequested), 0);
  ASSERT_EQ(sBoxes.size(), 1u);
  EXPECT_EQ(sBoxes[0].mCaption, u"Zarnith Message!");
  EXPECT_EQ(sBoxes[0].mText,
            u"The entire container '" + std::u16string(level->mID.ToString().GetCString()) +
                u"' must first be loaded before performing the desired operation.  Would you "
                u"like to force load the container and avoid an almost certain crash?");
  // Cancelling must leave the file byte for byte as it was, not merely return 0.
  EXPECT_EQ(ReadHostFile(HostFile(level)), before);

  sAnswers = {EMBA_OK};
  EXPECT_EQ(level->Save(EFSM_UserRequested), 1);
  // The forced load sets the mark again, so a later save would not ask.
  EXPECT_TRUE(level->IsAnyFlags(EOF_IsLoadedForEditing));
}
}  // namespace

namespace
{
// Log lines on standard error, where a death test reads its child's output.
class ZTStderrWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override
  {
    std::string narrow;
    // Characters outside ASCII become '?', one for each UTF-16 unit, so a line keeps its length
    // and stays plain text for the pattern match.
    for (const ZChar* c = inText; *c; ++c)
      narrow += static_cast<char>(*c < 128 ? *c : '?');
    std::fprintf(stderr, "%s\n", narrow.c_str());
  }
};
}  // namespace

// An object of another level's container is no proper link: each place that holds it is logged
// before the save stops, so the designer can find the link.
TEST_F(ContainerSaveTest, AnImproperLinkLogsItsReferencersBeforeTheStop)
{
  // In this style the child starts the test program afresh and runs this test from its beginning,
  // so the level is built again there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ZOContainer* level = MakeLevel(u"LinkLevel");
  ZOContainer* other = MakeContainer(u"OtherLevel");
  // Inside another object of that level: not the level's own object, so no proper link.
  ZTSaveNode* stranger = Node(Node(other, u"Holder_1", 4), u"Stranger_1", 5);
  // Replaces the ring between the nodes, so the stranger has exactly two holders to be logged.
  Find(level, u"A_1")->mNext = stranger;
  Find(level, u"B_1")->mNext = stranger;
  // The search collects garbage first: the two nodes stand for objects a sector reaches.
  Find(level, u"A_1")->SetIsRoot(true);
  Find(level, u"B_1")->SetIsRoot(true);
  // The writer is added inside the statement, so only the child's log goes to standard error, and
  // before Save, so the referencer lines are not missed. The pattern wants the A_1 line directly
  // followed by the B_1 line, then allows other lines before the final message. The digits after
  // LinkLevel are left open.
  EXPECT_DEATH(
      {
        gTextWriter->AddWriter(new ZTStderrWriter);
        level->Save(EFSM_UserRequested);
      },
      "A_1[^\n]*mNext[^\n]*\n[^\n]*B_1[^\n]*mNext[^\n]*\n(.*\n)?Crash while saving, due to something improper linked to "
      "this sector\\.\nSaving sector: LinkLevel[0-9]*, linked to object [^\n]*Stranger_1");
}
