/*
 * Runs the file manager on a temporary folder tree of the host, which it addresses with backslash
 * paths. The fixture supplies the tree and the manager, and the tests then cover folder paths,
 * listings, the table from container names to files, opening and moving files, and dialogs. Much
 * of the behaviour hangs on global switches and on responder functions that stand in for message
 * boxes and file dialogs. Those outlive a single test, so the tear-down puts them back.
 */
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/ZarnithStream.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
// Copies the text out, so that comparisons look at characters and a failed one can print them.
std::u16string Text(const ZUString& inString)
{
  return inString.GetCString();
}

std::vector<std::u16string> Texts(const ZUArray<ZUString>& inStrings)
{
  std::vector<std::u16string> texts;
  for (int32 i = 0; i < inStrings.GetLength(); ++i)
    texts.push_back(inStrings[i].GetCString());
  return texts;
}

class FileManagerTest : public ZTFileManagerTest
{
protected:
  // The ID table is restarted before the base set-up, so any ID made while the manager is being
  // built already belongs to the new table.
  void SetUp() override
  {
    ZTRestartIDTable();
    ZTFileManagerTest::SetUp();
  }
  // These globals belong to the process, not to the fixture. A cooked switch or a responder left
  // behind would change the results of whichever test runs next.
  void TearDown() override
  {
    ZTFileManagerTest::TearDown();
    gUseCookedFolder = 0;
    gIsCachingMaterialUsage = 0;
    gIsCachingForPS3 = 0;
    gIsEditor = 0;
    ZFSetMessageBoxResponder(nullptr);
    ZFSetFileDialogResponder(nullptr);
  }
};

TEST_F(FileManagerTest, InitFixesTheFolders)
{
  EXPECT_EQ(gFileManager, mManager);
  EXPECT_EQ(Text(mManager->mRootFolder), mBin);
  // The game folder keeps its ".." unresolved, so paths built from it must be compared in this
  // same form. GetFullPath is the call that resolves such steps.
  EXPECT_EQ(Text(mManager->mGameFolder), mBin + u"\\..\\VelmoraGame");
  EXPECT_EQ(Text(mManager->mGameName), u"Velmora");
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  // The set-up leaves the process in the executable's folder. Relative names depend on it, as the
  // GetFullPath check in OpenWriteDeleteMove shows.
  EXPECT_EQ(std::filesystem::path(cwd), std::filesystem::path(mTree / "bin"));
}

// Every path is asked for under three settings of the switches. Only compiled scripts, game
// containers and the two object folders move to CookedForPC; logs, config, shaders, script sources
// and screenshots stay put. GetObjectFilePath also stays in ObjectFiles, although
// GetGameObjectFolder moves.
TEST_F(FileManagerTest, PathsFollowTheCookedSwitch)
{
  const std::u16string g = mBin + u"\\..\\VelmoraGame";
  const std::u16string r = mBin;
  struct Case
  {
    // A function and not a finished string, because the path has to be worked out again after the
    // switches of each round are set.
    std::function<ZUString()> get;
    std::u16string plain;
    std::u16string cooked;
  } cases[] = {
      {[this] { return mManager->GetCompiledScriptFileName(u"Engine"); },
       g + u"\\ObjectFiles\\CompiledScript\\Engine.zo", g + u"\\CookedForPC\\CompiledScript\\Engine.zo"},
      {[this] { return mManager->GetGameObjectFolder(); }, g + u"\\ObjectFiles", g + u"\\CookedForPC"},
      {[this] { return mManager->GetObjectFilePath(u"a.zo"); }, g + u"\\ObjectFiles\\a.zo",
       g + u"\\ObjectFiles\\a.zo"},
      {[this] { return mManager->GetLogFilePath(u"RunLog0.txt"); }, g + u"\\..\\Log\\RunLog0.txt",
       g + u"\\..\\Log\\RunLog0.txt"},
      {[this] { return mManager->GetGameContainerFileName(u"Ships"); }, g + u"\\ObjectFiles\\Ships.zo",
       g + u"\\CookedForPC\\Ships.zo"},
      {[this] { return mManager->GetTempFilePath(u"t"); }, r + u"\\Temp\\t", r + u"\\Temp\\t"},
      {[this] { return mManager->GetScreenShotFolder(); }, g + u"\\ScreenShots", g + u"\\ScreenShots"},
      {[this] { return mManager->GetPlatformConfigFolder(); }, g + u"\\Config\\PC", g + u"\\Config\\PC"},
      {[this] { return mManager->GetConfigFilePath(u"Config.ini"); }, g + u"\\Config\\Config.ini",
       g + u"\\Config\\Config.ini"},
      {[this] { return mManager->GetDefaultConfigFilePath(u"Config.ini"); }, g + u"\\Config\\Config.ini",
       g + u"\\Config\\Config.ini"},
      {[this] { return mManager->GetEngineObjectFolder(); }, r + u"\\..\\Zarnith\\ObjectFiles",
       r + u"\\..\\Zarnith\\CookedForPC"},
      {[this] { return mManager->GetScriptSourceFolder(u"Velmora"); }, r + u"\\..\\Dev\\Src\\Velmora\\Script",
       r + u"\\..\\Dev\\Src\\Velmora\\Script"},
      {[this] { return mManager->GetShaderCodePath(u"a.fx"); }, r + u"\\..\\Zarnith\\ShaderCode\\a.fx",
       r + u"\\..\\Zarnith\\ShaderCode\\a.fx"},
  };
  struct Switch
  {
    int32 cooked;
    int32 caching;
    // Cooked paths need the cooked switch on and material caching off: with both on, the plain
    // folders are used.
    bool expectCooked;
  } switches[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}};
  for (const Switch& s : switches)
  {
    gUseCookedFolder = s.cooked;
    gIsCachingMaterialUsage = s.caching;
    for (const Case& c : cases)
      EXPECT_EQ(Text(c.get()), s.expectCooked ? c.cooked : c.plain);
  }
}

// Depth counts the levels below the given folder, so 0 lists that folder alone. Entries come in
// name order, and a subfolder's contents appear at the subfolder's place: sub\deep\e.zo falls
// between sub\c.zo and sub\notes.txt. A folder itself is listed after what it contains, which is
// why deep comes before sub. A missing folder gives an empty list, and a trailing backslash on the
// folder is not doubled.
TEST_F(FileManagerTest, FindFilesWalksSortedAndSkipsDotNames)
{
  mTree.Write("d/b.zo", "");
  mTree.Write("d/A.zo", "");
  mTree.Write("d/.svn/x.zo", "");
  mTree.Write("d/sub/c.zo", "");
  mTree.Write("d/sub/deep/e.zo", "");
  mTree.Write("d/sub/notes.txt", "");
  const std::u16string d = Under("d");
  struct Case
  {
    std::u16string folder;
    const ZChar* pattern;
    int32 depth;
    int32 kind;
    std::vector<std::u16string> expected;
  } cases[] = {
      {d, u"*", 0, EFFK_Files, {d + u"\\A.zo", d + u"\\b.zo"}},
      {d + u"\\", u"*", 0, EFFK_Files, {d + u"\\A.zo", d + u"\\b.zo"}},
      {d, u"*", 0, EFFK_FilesAndFolders, {d + u"\\A.zo", d + u"\\b.zo", d + u"\\sub"}},
      {d, u"*", 1, EFFK_Files, {d + u"\\A.zo", d + u"\\b.zo", d + u"\\sub\\c.zo", d + u"\\sub\\notes.txt"}},
      {d, u"*", 6, EFFK_Folders, {d + u"\\sub\\deep", d + u"\\sub"}},
      {d,
       u"*",
       6,
       EFFK_Files,
       {d + u"\\A.zo", d + u"\\b.zo", d + u"\\sub\\c.zo", d + u"\\sub\\deep\\e.zo", d + u"\\sub\\notes.txt"}},
      // Subfolders are entered only when their names match the pattern too.
      {d, u"*.zo", 6, EFFK_Files, {d + u"\\A.zo", d + u"\\b.zo"}},
      {Under("missing"), u"*", 6, EFFK_Files, {}},
  };
  for (const Case& c : cases)
  {
    ZUArray<ZUString> files;
    mManager->FindFiles(files, c.folder.c_str(), c.pattern, c.depth, c.kind);
    EXPECT_EQ(Texts(files), c.expected) << "depth " << c.depth << " kind " << c.kind;
  }
}

// A name listed by the host must come back as a path that opens the same file; names that
// do not convert both ways are skipped with a log line, never handed out.
TEST_F(FileManagerTest, FindFilesSkipsNamesThatDoNotConvertBack)
{
  mTree.Write("n/good.zo", "x");
  // On the host a backslash is an ordinary character in a name. In the manager's paths it
  // separates folders, so this name would come back as a file slash.zo in a folder named back.
  mTree.Write("n/back\\slash.zo", "x");
  mTree.Write("n/bad\xff\xfe.zo", "x");
  mTree.Write("n/lone\xed\xa0\x80.zo", "x");   // an encoded lone surrogate
  mTree.Write("n/\xc3\xa9t\xc3\xa9.zo", "x");  // proper UTF-8: kept
  const std::u16string n = Under("n");
  ZTestLogCapture log;
  ZUArray<ZUString> files;
  mManager->FindFiles(files, n.c_str(), u"*", 0, EFFK_Files);
  EXPECT_EQ(Texts(files), (std::vector<std::u16string>{n + u"\\good.zo", n + u"\\\u00E9t\u00E9.zo"}));
  int skipped = 0;
  for (const std::u16string& line : log.Lines())
    skipped += line.rfind(u"FindFiles: skipping ", 0) == 0;
  EXPECT_EQ(skipped, 3);
  // Every listed name opens again.
  for (int32 i = 0; i < files.GetLength(); ++i)
  {
    ZUFileInputStream* file = mManager->OpenFileForReading(files[i].GetCString());
    EXPECT_NE(file, nullptr) << ZTestNarrow(files[i].GetCString());
    // The caller owns the stream that OpenFileForReading returns, and deleting it closes the file.
    delete file;
  }
}

// Takes the place of the message box: keeps each text and answers 1. The responder is a plain
// function without an object behind it, so the texts are static and must be cleared before each
// use.
struct BoxLog
{
  static inline std::vector<std::u16string> sTexts;
  static int Respond(const ZChar* inText, const ZChar*, uint32)
  {
    sTexts.push_back(inText);
    return 1;
  }
};

// Containers are found by file name without folder or extension, so two files can claim one name.
// The engine's file then wins, the game's is ignored and one box tells about it. The extension is
// not a filter: Notes.txt becomes the container Notes. Subfolders are searched too, as
// Sub\Engine.zo shows.
TEST_F(FileManagerTest, ContainerTableLetsEngineContainersWin)
{
  mTree.Write("Zarnith/ObjectFiles/Ships.zo", "engine");
  mTree.Write("Zarnith/ObjectFiles/Sub/Engine.zo", "");
  mTree.Write("VelmoraGame/ObjectFiles/Ships.zo", "game");
  mTree.Write("VelmoraGame/ObjectFiles/Notes.txt", "");
  // Left by a save that failed or was cut off: no container of its own.
  mTree.Write("VelmoraGame/ObjectFiles/Ships.zo.tmpsave", "half");
  BoxLog::sTexts.clear();
  ZFSetMessageBoxResponder(BoxLog::Respond);

  mManager->BuildContainerFileTable(true);
  const std::u16string engine = mBin + u"\\..\\Zarnith\\ObjectFiles";
  const std::u16string game = mBin + u"\\..\\VelmoraGame\\ObjectFiles";
  EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"Ships", 1))), engine + u"\\Ships.zo");
  EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"Engine", 1))), engine + u"\\Sub\\Engine.zo");
  EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"Notes", 1))), game + u"\\Notes.txt");
  EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"Missing", 1))), u"");
  // Without its last extension Ships.zo.tmpsave would be the container Ships.zo. The empty answer
  // shows that the leftover got no entry.
  EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"Ships.zo", 1))), u"");
  ASSERT_EQ(BoxLog::sTexts.size(), 1u);
  EXPECT_EQ(BoxLog::sTexts[0],
            u"Too many files for container 'Ships'.  Will ignore file '" + game + u"\\Ships.zo'");

  // Without warnings the table is the same and no box appears; a saved container moves.
  BoxLog::sTexts.clear();
  mManager->BuildContainerFileTable(false);
  EXPECT_TRUE(BoxLog::sTexts.empty());
  // Ships, Engine and Notes. The table was built twice by now, so a count of 3 also shows that
  // building again adds no second entries.
  EXPECT_EQ(mManager->mContainerFileTable.GetLength(), 3);
  // The new name replaces the old entry and comes back exactly as given, with no folder put in
  // front and no check that the file exists.
  mManager->SetContainerFileName(ZUID(u"Ships", 1), ZUString(u"x.zo"));
  EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"Ships", 1))), u"x.zo");
}

// Outside the editor only one platform's materials are in the table, always under the name
// PC-Materials. While caching for PS3 that name leads to the PS3 file, so code asking for the PC
// name gets the right platform without knowing of the switch. The editor, when not caching for
// PS3, sees both files under their own names.
TEST_F(FileManagerTest, MaterialContainersFollowThePlatformBeingCached)
{
  mTree.Write("VelmoraGame/ObjectFiles/PC-Materials.zo", "");
  mTree.Write("VelmoraGame/ObjectFiles/PS3-Materials.zo", "");
  const std::u16string game = mBin + u"\\..\\VelmoraGame\\ObjectFiles";
  struct Case
  {
    int32 cachingForPS3;
    int32 editor;
    std::u16string pc;   // file behind "PC-Materials"
    std::u16string ps3;  // file behind "PS3-Materials"
  } cases[] = {
      {0, 0, game + u"\\PC-Materials.zo", u""},
      {0, 1, game + u"\\PC-Materials.zo", game + u"\\PS3-Materials.zo"},
      {1, 0, game + u"\\PS3-Materials.zo", u""},
  };
  for (const Case& c : cases)
  {
    gIsCachingForPS3 = c.cachingForPS3;
    gIsEditor = c.editor;
    // Built anew for each row once the switches are set, so that no entry of the row before can
    // answer.
    mManager->BuildContainerFileTable(true);
    EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"PC-Materials", 1))), c.pc);
    EXPECT_EQ(Text(mManager->GetContainerFileName(ZUID(u"PS3-Materials", 1))), c.ps3);
  }
}

// Only the last dot of the last path part counts. The dot in the folder b.c is left alone, and
// v.1.zo loses just .zo.
TEST_F(FileManagerTest, FileNameWithoutExtension)
{
  struct Case
  {
    const ZChar* path;
    const ZChar* name;
  } cases[] = {{u"a\\b\\Ships.zo", u"Ships"},
               {u"Notes.txt", u"Notes"},
               {u"a\\b.c\\Plain", u"Plain"},
               {u"x\\v.1.zo", u"v.1"}};
  for (const Case& c : cases)
    EXPECT_EQ(Text(ZUPlatformFileManager::GetFileNameWithoutExtension(ZUString(c.path))), c.name);
}

TEST_F(FileManagerTest, OpenWriteDeleteMove)
{
  const std::u16string file = Under("bin/data.bin");
  ZUFileOutputStream* out = mManager->OpenFileForWriting(file.c_str(), ECOF_ShareRead);
  ASSERT_NE(out, nullptr);
  out->SerializeBytes(const_cast<char*>("12345"), 5);
  // Others may read a file while it is written.
  ZUFileInputStream* reader = mManager->OpenFileForReading(file.c_str());
  EXPECT_NE(reader, nullptr);
  delete reader;
  // The writer must be gone before the size is read, so that all 5 bytes have reached the file.
  delete out;
  EXPECT_EQ(mManager->GetFileSize(file.c_str()), 5u);
  EXPECT_GT(mManager->GetFileTime(file.c_str()), 0u);

  // Writing again empties the file first.
  out = mManager->OpenFileForWriting(file.c_str(), 0);
  ASSERT_NE(out, nullptr);
  delete out;
  EXPECT_EQ(mManager->GetFileSize(file.c_str()), 0u);

  const std::u16string moved = Under("bin/moved.bin");
  EXPECT_TRUE(mManager->MoveFile(file.c_str(), moved.c_str(), false));
  EXPECT_TRUE(mManager->DeleteFile(moved.c_str()));
  // Deleting a missing file reports false. Size and time of a missing file are both 0, so a size
  // of 0 alone does not tell an empty file from one that is not there.
  EXPECT_FALSE(mManager->DeleteFile(moved.c_str()));
  EXPECT_EQ(mManager->OpenFileForReading(moved.c_str()), nullptr);
  EXPECT_EQ(mManager->GetFileSize(moved.c_str()), 0u);
  EXPECT_EQ(mManager->GetFileTime(moved.c_str()), 0u);

  EXPECT_TRUE(mManager->CreateFolder(Under("Log").c_str()));
  // False means that the folder was already there, so a caller must not take it as proof that the
  // folder is missing.
  EXPECT_FALSE(mManager->CreateFolder(Under("Log").c_str()));
  // Relative names resolve against the working folder, the executable's.
  EXPECT_EQ(Text(mManager->GetFullPath(u"..\\Log\\x.txt")), Under("Log/x.txt"));
}

// Opening for writing does not create missing folders. The failure gives null and exactly one log
// line that ends in the system's error number.
TEST_F(FileManagerTest, WriteFailureIsLoggedAndReturnsNull)
{
  ZTestLogCapture capture;
  const std::u16string file = Under("nofolder/x.bin");
  EXPECT_EQ(mManager->OpenFileForWriting(file.c_str(), 0), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0], u"Error writing file " + file + u": 2");  // ENOENT
}

TEST_F(FileManagerTest, ExecutableFolderIsTheTestProgramsFolder)
{
  ZUWindowsFileManager* saved = mManager;
  // The constructor insists that no file manager is registered, so the fixture's one is taken out
  // of the global first. The inner block destroys the second manager before the global is put
  // back, so its end cannot touch the restored pointer.
  gFileManager = nullptr;
  {
    ZUWindowsFileManager real;
    ZUString folder = real.GetExecutableFolder();
    std::u16string text = Text(folder);
    // The last 4 characters are the folder name with its separator and nothing after it: the path
    // ends without a trailing backslash. The leading backslash is the form an absolute host path
    // takes here.
    EXPECT_EQ(text.substr(text.size() - 4), u"\\bin");
    EXPECT_EQ(text[0], u'\\');
  }
  gFileManager = saved;
}

// Answers a file dialog with sAnswer, keeping what the dialog was given.
struct Dialog
{
  static inline std::u16string sFilter;
  static inline std::u16string sProposed;
  static inline std::u16string sAnswer;
  static bool Respond(bool, const ZChar* inFilter, ZChar* ioBuffer, int32 inLength, int32* ioIndex, uint32)
  {
    // The filter is a list of strings, each ended by a zero, with one more zero at the very end.
    // The loop stops at the first of two zeros in a row, and end + 2 keeps both, so the tests can
    // compare the terminator as well.
    const ZChar* end = inFilter;
    while (end[0] || end[1])
      ++end;
    sFilter.assign(inFilter, end + 2);
    // The buffer serves both ways: it arrives with the proposed path and leaves with the answer.
    // The proposal has to be copied before the next line writes over it.
    sProposed = ioBuffer;
    std::copy(sAnswer.begin(), sAnswer.end(), ioBuffer);
    // The answer and this closing zero must fit in the 512 characters checked below, so answers
    // have to stay shorter than that.
    ioBuffer[sAnswer.size()] = 0;
    EXPECT_EQ(inLength, 512);
    *ioIndex = 2;
    return true;
  }
};

TEST_F(FileManagerTest, DialogsAnsweredByTheResponder)
{
  ZUString path(u"\\a\\proposed.zsc");
  // No responder: every dialog is cancelled and the path stays.
  EXPECT_FALSE(mManager->ShowSaveDialog(path, u"zsc", nullptr, 0));
  EXPECT_EQ(Text(path), u"\\a\\proposed.zsc");

  ZFSetFileDialogResponder(Dialog::Respond);
  ZUArray<ZUFileDialogFilter> filters;
  filters.Append(ZUFileDialogFilter{ZUString(u"Sector File"), ZUString(u"*.zsc")});
  filters.Append(ZUFileDialogFilter{ZUString(u"Container"), ZUString(u"*.zo")});

  Dialog::sAnswer = u"\\b\\chosen";
  EXPECT_TRUE(mManager->ShowSaveDialog(path, u"zsc", &filters, 0));
  EXPECT_EQ(Dialog::sProposed, u"\\a\\proposed.zsc");
  // The answer had no extension, so the default one was added: chosen became chosen.zsc.
  EXPECT_EQ(Text(path), u"\\b\\chosen.zsc");
  // The length is given because the text contains zeros and would otherwise end at the first. It
  // counts 12 + 6 + 10 + 5 characters for the four strings with their zeros, plus the final zero:
  // 34.
  EXPECT_EQ(Dialog::sFilter, std::u16string(u"Sector File\0*.zsc\0Container\0*.zo\0\0", 34));

  ZUString opened;
  int32 filterIndex = -1;
  Dialog::sAnswer = u"\\c\\d\\e.zo";
  EXPECT_TRUE(mManager->ShowOpenDialog(opened, nullptr, EODF_FolderOfSelection, &filterIndex, nullptr));
  // With EODF_FolderOfSelection the file name is cut off and only its folder comes back. The same
  // answer without the flag, further down, returns the full path.
  EXPECT_EQ(Text(opened), u"\\c\\d");
  // The dialog counts filters from 1 and the manager from 0, so the responder's 2 arrives as 1.
  EXPECT_EQ(filterIndex, 1);
  // With no filters given, a single entry for all files is used: 10 + 4 characters with their
  // zeros, plus the final zero, make 15.
  EXPECT_EQ(Dialog::sFilter, std::u16string(u"All Files\0*.*\0\0", 15));
  EXPECT_TRUE(mManager->ShowOpenDialog(opened, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(Text(opened), u"\\c\\d\\e.zo");
}

// Each misuse ends the process, so it runs in a child process and leaves this one going. The
// expected text is a regular expression matched against the child's error output, which is why the
// parentheses are escaped, and the flag name must be spelled just as the check spells it.
TEST_F(FileManagerTest, MisuseStops)
{
  EXPECT_DEATH(mManager->OpenFileForWriting(Under("x").c_str(), ECOF_DontDeleteBeforeWriting),
               "\\(inCreateOuputFlags & ECOF_DontDeleteBeforeWriting\\) == 0");
  EXPECT_DEATH(ZUWindowsFileManager second, "gFileManager == 0");
  // Naming the base class goes past the override, which returns a real folder in
  // PathsFollowTheCookedSwitch. The base version has no answer of its own and stops.
  EXPECT_DEATH(mManager->ZUPlatformFileManager::GetScreenShotFolder(), "false");
}
}  // namespace
