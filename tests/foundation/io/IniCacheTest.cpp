// The configuration cache: reading the ini format (sections, keys, the edge cases of the
// header and value rules), typed getters, localisation, writing changed keys back into the
// files as written by hand (through a temporary file, keeping them marked when they could not
// be written), and most-recently-used lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "foundation/io/IniCache.h"
#include "windows/files/WindowsFile.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"

namespace
{
std::u16string IniText(const ZUString& inText)
{
  return std::u16string(inText.GetCString());
}

// A cache and a game tree whose configuration folder the tests fill.
class IniTest : public ZTFileManagerTest
{
protected:
  static constexpr const char* kConfig = "VelmoraGame/Config/PC/";

  // Writes a file into the configuration folder and loads it into the cache.
  void Load(const std::string& inName, const std::string& inBytes)
  {
    mTree.Write(kConfig + inName, inBytes);
    mCache.LoadFile(Under(kConfig + inName).c_str());
  }
  std::u16string Get(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey)
  {
    return IniText(mCache.GetString(inFile, inSection, inKey, u"<missing>"));
  }

  ZUIniCache mCache;
};

using IniParseTest = IniTest;
using IniSaveTest = IniTest;
using RecentListTest = IniTest;

TEST_F(IniParseTest, SectionsKeysAndValues)
{
  struct Case
  {
    const char* name;
    std::string text;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;  // "<missing>" when the key must not be found
  };
  const Case cases[] = {
      {"plain", "[Display]\r\nWidth = 1024\r\n", u"Display", u"Width", u"1024"},
      {"no final line break", "[Display]\r\nWidth = 1024", u"Display", u"Width", u"1024"},
      {"inner blank", "[My Section]\r\nx = 1\r\n", u"My Section", u"x", u"1"},
      {"line feeds only", "[A]\nx = 1\ny = 2\n", u"A", u"y", u"2"},
      {"trailing blanks kept", "[A]\r\nx = a b  \r\ny = 2", u"A", u"x", u"a b  "},
      {"value with '=' and brackets", "[A]\r\nx = a = [b]\r\n", u"A", u"x", u"a = [b]"},
      {"empty value", "[A]\r\nk = \r\nj = 2\r\n", u"A", u"k", u""},
      {"after an empty value", "[A]\r\nk = \r\nj = 2\r\n", u"A", u"j", u"2"},
      {"duplicate key keeps the later", "[A]\r\nx = 1\r\nx = 2\r\n", u"A", u"x", u"2"},
      {"next header ends the section", "[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n", u"B", u"y", u"2"},
      {"key not in the other section", "[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n", u"B", u"x", u"<missing>"},
      {"duplicate section replaces", "[A]\r\nx = 1\r\n[A]\r\ny = 2\r\n", u"A", u"x", u"<missing>"},
      {"keys are case-sensitive", "[A]\r\nWidth = 1\r\n", u"A", u"width", u"<missing>"},
      // A blank after the header joins the next word, up to a "=": the key line is lost.
      {"joined header", "[Display] \r\nWidth = 1024\r\nHeight = 768\r\n", u"Display Width", u"Height",
       u"768"},
      {"joined header, same line", "[Display] Width = 1024\r\nHeight = 768\r\n", u"Display Width", u"Height",
       u"768"},
      {"joined header has no plain section", "[Display] \r\nWidth = 1024\r\n", u"Display", u"Width",
       u"<missing>"},
      {"cut after a key", "[A]\r\nx", u"A", u"x", u""},
      {"unclosed header", "[A\r\nx = 1", u"A", u"x", u"1"},
      {"empty section name", "[]\r\nx = 1\r\n[B]\r\ny = 2", u"", u"x", u"1"},
      // A key's separator and value are on its own line: a word alone on a line never takes
      // the next line.
      {"a word alone on its line", "[A]\r\nword\r\nx = 1\r\n", u"A", u"x", u"1"},
      {"a word alone is an empty key", "[A]\r\nword\r\nx = 1\r\n", u"A", u"word", u""},
      {"a word alone before a header", "[A]\r\nword\r\n[B]\r\ny = 2", u"B", u"y", u"2"},
      {"an empty value before a line feed", "[A]\nk = \nj = 2\n", u"A", u"j", u"2"},
      {"an equals sign ending the line", "[A]\r\nk =\r\nj = 2\r\n", u"A", u"k", u""},
      {"no blanks around '='", "[Net]\r\nPCGamePort=29415 ; my port\r\n", u"Net", u"PCGamePort=29415",
       u"my port"},
      {"after an empty section name", "[]\r\nx = 1\r\n[B]\r\ny = 2", u"B", u"y", u"2"},
  };
  for (const Case& c : cases)
  {
    mCache.mFiles.Clear();
    Load("Config.ini", c.text);
    EXPECT_EQ(Get(u"Config", c.section, c.key), c.value) << c.name;
  }
}

TEST_F(IniParseTest, TypedGettersAndDefaults)
{
  Load("Config.ini", "[Display]\r\nWidth = 1024\r\nName = abc\r\nEmpty = \r\nScale = 0.25\r\n");
  struct Case
  {
    const char16_t* key;
    int32 intValue;
    float floatValue;
  };
  const Case cases[] = {
      {u"Width", 1024, 1024.0f}, {u"Missing", 640, 1.5f},  // the defaults
      {u"Empty", 640, 1.5f},                               // an empty value gives the default
      {u"Name", 0, 0.0f},                                  // text that is no number gives 0
      {u"Scale", 0, 0.25f},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(mCache.GetInt(u"Config", u"Display", c.key, 640), c.intValue) << ZTestNarrow(c.key);
    EXPECT_EQ(mCache.GetFloat(u"Config", u"Display", c.key, 1.5f), c.floatValue) << ZTestNarrow(c.key);
  }
  EXPECT_EQ(mCache.GetInt(u"Other", u"Display", u"Width", 7), 7);
  EXPECT_EQ(mCache.GetInt(u"Config", u"Other", u"Width", 7), 7);
  EXPECT_NE(mCache.FindSection(u"Config", u"Display"), nullptr);
  EXPECT_EQ(mCache.FindSection(u"Config", u"display"), nullptr);
}

TEST_F(IniParseTest, OnlyIniFilesAreLoadedUnderTheirName)
{
  struct Case
  {
    std::string fileName;
    const char16_t* cacheName;  // null: not loaded
  };
  const Case cases[] = {
      {"Config.ini", u"Config"}, {"Old.Config.ini", u"Old.Config"},
      {"Upper.INI", nullptr},    {"Notes.txt", nullptr},
      {"ini", nullptr},          {"Empty.ini", nullptr},
  };
  for (const Case& c : cases)
  {
    mCache.mFiles.Clear();
    Load(c.fileName, c.fileName == "Empty.ini" ? "" : "[A]\r\nx = 1\r\n");
    if (c.cacheName)
    {
      EXPECT_EQ(Get(c.cacheName, u"A", u"x"), u"1") << c.fileName;
    }
    else
    {
      EXPECT_EQ(mCache.mFiles.GetLength(), 0) << c.fileName;
    }
  }
  // A missing file is logged and adds nothing.
  ZTestLogCapture log;
  mCache.LoadFile(Under(std::string(kConfig) + "Missing.ini").c_str());
  EXPECT_EQ(mCache.mFiles.GetLength(), 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find(u"Missing.ini not found so returning empty contents."), std::u16string::npos);
}

TEST_F(IniParseTest, UnicodeFilesAndReloading)
{
  // UTF-16LE with its mark, as the cache writes files holding characters above 255.
  std::string wide = "\xFF\xFE";
  for (char c : std::string("[A]\r\nx = "))
    wide += std::string{c, 0};
  wide += std::string("\x2D\x4E", 2);
  Load("Config.ini", wide);
  EXPECT_EQ(Get(u"Config", u"A", u"x"), u"\u4E2D");
  // A file loaded again replaces the earlier one as a whole.
  Load("Config.ini", "[B]\r\ny = 2\r\n");
  EXPECT_EQ(Get(u"Config", u"A", u"x"), u"<missing>");
  EXPECT_EQ(Get(u"Config", u"B", u"y"), u"2");
}

TEST_F(IniParseTest, LanguageFilesAndLocalizedTexts)
{
  const struct
  {
    int32 index;
    const char16_t* name;
  } languages[] = {{0, u"English"},     {1, u"English"},    {2, u"Japanese"},     {3, u"German"},
                   {4, u"French"},      {5, u"Spanish"},    {6, u"Italian"},      {7, u"Korean"},
                   {8, u"TradChinese"}, {9, u"Portuguese"}, {10, u"SimpChinese"}, {11, u"Polish"},
                   {12, u"Russian"},    {13, u"English"},   {-1, u"English"}};
  for (const auto& language : languages)
    EXPECT_EQ(IniText(ZUIniCache::GetLanguageName(language.index)), language.name) << language.index;

  mTree.Write(std::string(kConfig) + "EnglishLocalization.ini", "[Localization]\r\nOkayButton = OK\r\n");
  mTree.Write(std::string(kConfig) + "GermanLocalization.ini", "[Localization]\r\nOkayButton = Gut\r\n");
  mTree.Write(std::string(kConfig) + "Config.ini", "[Display]\r\nWidth = 800\r\n");
  mTree.Write(std::string(kConfig) + "readme.txt", "[Localization]\r\nOkayButton = no\r\n");

  mCache.LoadConfigFolder(3);
  EXPECT_EQ(IniText(mCache.mLocalizationFile), u"GermanLocalization");
  EXPECT_EQ(IniText(mCache.mLocalizationSection), u"Localization");
  EXPECT_EQ(mCache.mFiles.GetLength(), 3);
  EXPECT_EQ(IniText(mCache.GetLocalizedString(u"OkayButton")), u"Gut");
  EXPECT_EQ(IniText(mCache.GetLocalizedString(u"NegativeDeltaTime")), u"[NegativeDeltaTime]");
  EXPECT_EQ(mCache.GetInt(u"Config", u"Display", u"Width", 640), 800);

  ZUIniCache english;
  english.LoadConfigFolder(13);
  EXPECT_EQ(IniText(english.GetLocalizedString(u"OkayButton")), u"OK");
}

TEST_F(IniSaveTest, ChangedFilesAreWrittenInTheTextFormat)
{
  std::filesystem::create_directories(mTree / kConfig);
  struct Case
  {
    const char* name;
    void (*set)(ZUIniCache&);
    std::string bytes;
  };
  const Case cases[] = {
      {"int", [](ZUIniCache& c) { c.SetInt(u"Workspace", u"WindowCascade", u"x", 25); },
       "\r\n[WindowCascade]\r\nx = 25"},
      {"float", [](ZUIniCache& c) { c.SetFloat(u"Workspace", u"W", u"f", 0.5f); }, "\r\n[W]\r\nf = 0.500000"},
      {"sections and keys in order",
       [](ZUIniCache& c)
       {
         c.SetString(u"Workspace", u"B", u"k", u"1");
         c.SetString(u"Workspace", u"A", u"k", u"2");
         c.SetString(u"Workspace", u"B", u"j", u"");
         c.SetString(u"Workspace", u"B", u"k", u"3");
       },
       "\r\n[B]\r\nk = 3\r\nj = \r\n[A]\r\nk = 2"},
      {"wide text", [](ZUIniCache& c) { c.SetString(u"Workspace", u"W", u"n", u"\u4E2D"); },
       std::string("\xFF\xFE\r\0\n\0[\0W\0]\0\r\0\n\0n\0 \0=\0 \0\x2D\x4E", 26)},
  };
  // The path whole: GCC 12's optimiser takes the join of two strings in this loop for an overflow.
  const char* const workspace = "VelmoraGame/Config/PC/Workspace.ini";
  for (const Case& c : cases)
  {
    // A save writes into the file on disk: each case starts without one.
    std::filesystem::remove(mTree / workspace);
    ZUIniCache cache;
    c.set(cache);
    cache.SaveChangedFiles();
    EXPECT_EQ(mTree.Read(workspace), c.bytes) << c.name;
    EXPECT_EQ(cache.mFiles.Find(ZUString(u"Workspace"))->mValue.mIsChanged, 0) << c.name;
  }
}

TEST_F(IniSaveTest, WrittenFilesReadBackAndUnchangedFilesAreLeftAlone)
{
  Load("Config.ini", "[Display]\r\nWidth = 1024\r\n");
  Load("Hand.ini", "[Notes]   \r\nkept = as written\r\n");
  mCache.SetInt(u"Config", u"Display", u"Height", 768);
  mCache.SaveChangedFiles();
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Hand.ini"), "[Notes]   \r\nkept = as written\r\n");

  ZUIniCache reread;
  reread.LoadFile(Under(std::string(kConfig) + "Config.ini").c_str());
  EXPECT_EQ(reread.GetInt(u"Config", u"Display", u"Width", 0), 1024);
  EXPECT_EQ(reread.GetInt(u"Config", u"Display", u"Height", 0), 768);

  // Nothing changed since: a second save writes nothing.
  std::filesystem::remove(mTree / (std::string(kConfig) + "Config.ini"));
  mCache.SaveChangedFiles();
  EXPECT_FALSE(mTree.Exists(std::string(kConfig) + "Config.ini"));
}

TEST_F(IniSaveTest, AFileThatCannotBeWrittenStaysChanged)
{
  // No configuration folder: the file cannot be created.
  ZTestLogCapture log;
  mCache.SetInt(u"Workspace", u"W", u"x", 1);
  mCache.SaveChangedFiles();
  EXPECT_EQ(mCache.mFiles.Find(ZUString(u"Workspace"))->mValue.mIsChanged, 1);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines()[0].rfind(u"Error writing file ", 0), 0u);

  // Once the folder exists the setting reaches the disk after all.
  std::filesystem::create_directories(mTree / kConfig);
  mCache.SaveChangedFiles();
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Workspace.ini"), "\r\n[W]\r\nx = 1");
  EXPECT_EQ(mCache.mFiles.Find(ZUString(u"Workspace"))->mValue.mIsChanged, 0);
}

// A save writes one key into the file a person wrote: every other character stays, and the
// file reads back with the new value.
TEST_F(IniSaveTest, AWriteChangesOnlyTheKeysItSets)
{
  struct Case
  {
    const char* name;
    std::string before;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    std::string after;
  };
  const Case cases[] = {
      {"comment lines", "; my settings\r\n[Net]\r\n; the game port\r\nPCGamePort = 29415\r\n", u"Net",
       u"PCGamePort", u"29416", "; my settings\r\n[Net]\r\n; the game port\r\nPCGamePort = 29416\r\n"},
      {"a note after the value", "[Net]\r\nPCGamePort = 29415 ; my port\r\nx = 1\r\n", u"Net", u"PCGamePort",
       u"29416", "[Net]\r\nPCGamePort = 29416 ; my port\r\nx = 1\r\n"},
      {"a note in place of the value", "[A]\r\nk = ; none yet\r\n", u"A", u"k", u"5", "[A]\r\nk = 5 ; none yet\r\n"},
      {"a value holding ';' replaces the note", "[A]\r\nk = 1 ; old\r\n", u"A", u"k", u"a;b", "[A]\r\nk = a;b\r\n"},
      {"a line without '=' after the key", "[Net]\r\nPCGamePort = 29415\r\nJustAWord\r\n", u"Net", u"PCGamePort",
       u"1", "[Net]\r\nPCGamePort = 1\r\nJustAWord\r\n"},
      {"a line without '=' before the key", "[Net]\r\nJustAWord\r\nPCGamePort = 29415\r\n", u"Net",
       u"PCGamePort", u"1", "[Net]\r\nJustAWord\r\nPCGamePort = 1\r\n"},
      {"a line without '=' before a new section", "[Net]\r\nJustAWord", u"Physics", u"y", u"0",
       "[Net]\r\nJustAWord\r\n[Physics]\r\ny = 0"},
      {"blank lines", "[Display]\r\n\r\nWidth = 1024\r\n\r\n\r\n[Net]\r\nx = 1\r\n\r\n", u"Display", u"Width", u"800",
       "[Display]\r\n\r\nWidth = 800\r\n\r\n\r\n[Net]\r\nx = 1\r\n\r\n"},
      {"a UTF-8 mark", "\xEF\xBB\xBF[Net]\r\nPCGamePort = 29415\r\n", u"Net", u"PCGamePort", u"29416",
       "\xEF\xBB\xBF[Net]\r\nPCGamePort = 29416\r\n"},
      {"a hand-set port beside a new section", "[Net]\r\nPCGamePort = 29999\r\n", u"Physics",
       u"UseExternalPhysicsEngine", u"0", "[Net]\r\nPCGamePort = 29999\r\n[Physics]\r\nUseExternalPhysicsEngine = 0"},
      {"a new section after a last line without a break", "[Net]\r\nx = 1", u"Physics", u"y", u"0",
       "[Net]\r\nx = 1\r\n[Physics]\r\ny = 0"},
      {"an unknown section", "[Mine]\r\nfoo   =  bar \r\n[Net]\r\nx = 1\r\n", u"Net", u"x", u"2",
       "[Mine]\r\nfoo   =  bar \r\n[Net]\r\nx = 2\r\n"},
      {"a new key goes to the end of its section", "[Net]\r\nx = 1\r\n\r\n[Game]\r\ny = 1\r\n", u"Net", u"z", u"0",
       "[Net]\r\nx = 1\r\nz = 0\r\n\r\n[Game]\r\ny = 1\r\n"},
      {"a new key in a section without keys", "[Net]\r\n[Game]\r\n", u"Net", u"z", u"0", "[Net]\r\nz = 0\r\n[Game]\r\n"},
      {"line feeds only", "[Net]\nx = 1\n", u"Net", u"z", u"0", "[Net]\nx = 1\nz = 0\n"},
      {"an empty value", "[A]\r\nk = \r\nj = 2\r\n", u"A", u"k", u"5", "[A]\r\nk = 5\r\nj = 2\r\n"},
      {"the value it holds", "[A]\r\nk = 5  \r\n", u"A", u"k", u"5  ", "[A]\r\nk = 5  \r\n"},
      {"the later of two sections", "[A]\r\nk = 1\r\n[A]\r\nk = 2\r\n", u"A", u"k", u"3", "[A]\r\nk = 1\r\n[A]\r\nk = 3\r\n"},
      {"the later of two lines", "[A]\r\nk = 1\r\nk = 2\r\n", u"A", u"k", u"3", "[A]\r\nk = 1\r\nk = 3\r\n"},
  };
  for (const Case& c : cases)
  {
    mCache.mFiles.Clear();
    Load("Config.ini", c.before);
    mCache.SetString(u"Config", c.section, c.key, c.value);
    mCache.SaveChangedFiles();
    // One path, built once: GCC 12's optimised std::string concatenation warns falsely here.
    const std::string configPath = std::string(kConfig).append("Config.ini");
    EXPECT_EQ(mTree.Read(configPath), c.after) << c.name;
    EXPECT_EQ(mCache.mFiles.Find(ZUString(u"Config"))->mValue.mIsChanged, 0) << c.name;
    ZUIniCache reread;
    reread.LoadFile(Under(configPath).c_str());
    std::u16string expected = c.value;
    if (std::string(c.name).find("note") != std::string::npos && expected.find(u';') == std::u16string::npos)
      expected += c.before.find("= ;") != std::string::npos ? u" ; none yet" : u" ; my port";
    EXPECT_EQ(IniText(reread.GetString(u"Config", c.section, c.key, u"<missing>")), expected) << c.name;
  }
}

TEST_F(IniParseTest, AUtf8MarkIsNoPartOfTheFirstSection)
{
  Load("Config.ini", "\xEF\xBB\xBF[Net]\r\nPCGamePort = 29415\r\n");
  EXPECT_EQ(mCache.GetInt(u"Config", u"Net", u"PCGamePort", 0), 29415);
  EXPECT_EQ(mCache.mFiles.Find(ZUString(u"Config"))->mValue.mSections.GetLength(), 1);
}

// The keys set since a save are written into the file as it is on disk at the next one: a line
// changed by hand (or by another run) in the meantime stays.
TEST_F(IniSaveTest, ASaveWritesIntoTheFileAsItIsThen)
{
  Load("Config.ini", "[Net]\r\nPCGamePort = 29415\r\n");
  mTree.Write(std::string(kConfig) + "Config.ini", "; edited\r\n[Net]\r\nPCGamePort = 30000\r\n");
  mCache.SetInt(u"Config", u"Net", u"UseHostMigration", 1);
  mCache.SaveChangedFiles();
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Config.ini"),
            "; edited\r\n[Net]\r\nPCGamePort = 30000\r\nUseHostMigration = 1\r\n");
}

// The file manager of the failing saves: its final rename can be refused.
class RenameRefusingManager : public ZUWindowsFileManager
{
public:
  using ZUWindowsFileManager::ZUWindowsFileManager;
  bool MoveFile(const ZChar* inFrom, const ZChar* inTo, bool inReplaceExisting) override
  {
    return !mRefuse && ZUWindowsFileManager::MoveFile(inFrom, inTo, inReplaceExisting);
  }
  bool mRefuse = false;
};

std::vector<std::string> FolderEntries(const std::filesystem::path& inFolder)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(inFolder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(IniSaveTest, TheFileIsReplacedWholeThroughATemporaryFile)
{
  ZFDestroyFileManager();
  RenameRefusingManager* manager = new RenameRefusingManager(mBin.c_str());
  mManager = manager;
  mManager->Init(u"Velmora");
  const std::string before = "; mine\r\n[Net]\r\nPCGamePort = 29415\r\n";
  Load("Config.ini", before);

  // A refused rename leaves the old file as it was, no temporary file, and the file changed.
  manager->mRefuse = true;
  ZTestLogCapture log;
  mCache.SetInt(u"Config", u"Net", u"PCGamePort", 1);
  mCache.SaveChangedFiles();
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Config.ini"), before);
  EXPECT_EQ(FolderEntries(mTree / kConfig), std::vector<std::string>{"Config.ini"});
  EXPECT_EQ(mCache.mFiles.Find(ZUString(u"Config"))->mValue.mIsChanged, 1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].rfind(u"Error writing file ", 0), 0u);
  EXPECT_NE(log.Lines()[0].find(u"\\Config.ini: "), std::u16string::npos) << ZTestNarrow(log.Lines()[0].c_str());

  // Then it goes through, and again leaves nothing beside the file.
  manager->mRefuse = false;
  mCache.SaveChangedFiles();
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Config.ini"), "; mine\r\n[Net]\r\nPCGamePort = 1\r\n");
  EXPECT_EQ(FolderEntries(mTree / kConfig), std::vector<std::string>{"Config.ini"});
  EXPECT_EQ(mCache.mFiles.Find(ZUString(u"Config"))->mValue.mIsChanged, 0);
}

// A write that stops half-way (here a full disk) leaves the old file whole: the save reports the
// failure, the file stays changed, and no temporary file is left for the next run.
TEST_F(IniSaveTest, AWriteThatStopsHalfWayLeavesTheOldFile)
{
  const std::string before = "[Net]\r\nPCGamePort = 29415\r\n";
  Load("Config.ini", before);
  ZTestLogCapture log;
  mCache.SetString(u"Config", u"Net", u"Long", std::u16string(4096, u'x').c_str());
  gFileSystemCalls.mWrite = [](int f, const void* b, uint32_t n, uint64_t* done)
  {
    gHostFileSystemCalls.mWrite(f, b, n / 2, done);
    errno = ENOSPC;
    return false;
  };
  EXPECT_EQ(mCache.SaveChangedFiles(), 0);
  gFileSystemCalls = gHostFileSystemCalls;
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Config.ini"), before);
  EXPECT_EQ(FolderEntries(mTree / kConfig), std::vector<std::string>{"Config.ini"});
  EXPECT_EQ(mCache.mFiles.Find(ZUString(u"Config"))->mValue.mIsChanged, 1);
  ZUIniCache next;
  next.LoadConfigFolder(1);
  EXPECT_EQ(next.mFiles.GetLength(), 1);
  EXPECT_EQ(next.GetInt(u"Config", u"Net", u"PCGamePort", 0), 29415);
}

// Two writers saving one file at once (two runs on one tree ending together): every save goes
// through, the later rename wins, and the file always reads whole.
TEST_F(IniSaveTest, TwoWritersAtOnceLeaveAFileThatReads)
{
  const std::string before = "\xEF\xBB\xBF; mine\r\n[Net]\r\nPCGamePort = 29999\r\nJustAWord\r\n";
  mTree.Write(std::string(kConfig) + "Config.ini", before);
  ZTestLogCapture log;
  constexpr int32 kSaves = 60;
  auto writer = [this](const ZChar* inKey)
  {
    ZUIniCache cache;
    cache.LoadFile(Under(std::string(kConfig) + "Config.ini").c_str());
    for (int32 i = 1; i <= kSaves; ++i)
    {
      cache.SetInt(u"Config", u"Game", inKey, i);
      cache.SaveChangedFiles();
      EXPECT_EQ(cache.mFiles.Find(ZUString(u"Config"))->mValue.mIsChanged, 0);
    }
  };
  std::thread one(writer, u"First");
  std::thread two(writer, u"Second");
  one.join();
  two.join();

  const std::string after = mTree.Read(std::string(kConfig) + "Config.ini");
  EXPECT_EQ(after.compare(0, before.size(), before), 0) << after;
  EXPECT_EQ(FolderEntries(mTree / kConfig), std::vector<std::string>{"Config.ini"});
  for (const std::u16string& line : log.Lines())
    EXPECT_EQ(line.find(u"Error writing file"), std::u16string::npos);
  ZUIniCache reread;
  reread.LoadFile(Under(std::string(kConfig) + "Config.ini").c_str());
  EXPECT_EQ(reread.GetInt(u"Config", u"Net", u"PCGamePort", 0), 29999);
  // The last save of each writer started from a file holding its own earlier value or none.
  const int32 first = reread.GetInt(u"Config", u"Game", u"First", kSaves);
  const int32 second = reread.GetInt(u"Config", u"Game", u"Second", kSaves);
  EXPECT_TRUE(first == kSaves || second == kSaves) << first << " " << second;
}

TEST_F(RecentListTest, NewestFirstWithoutDuplicates)
{
  struct Case
  {
    std::vector<const char16_t*> before;
    const char16_t* value;
    std::vector<const char16_t*> after;
    int32 changed;
  };
  const Case cases[] = {
      {{u"A", u"B", u"C", u"D", u"E"}, u"F", {u"F", u"A", u"B", u"C", u"D"}, 1},
      {{u"A", u"B", u"C", u"D", u"E"}, u"C", {u"C", u"A", u"B", u"D", u"E"}, 1},
      {{u"A", u"B", u"C", u"D", u"E"}, u"E", {u"E", u"A", u"B", u"C", u"D"}, 1},
      {{u"A", u"B", u"C", u"D", u"E"}, u"A", {u"A", u"B", u"C", u"D", u"E"}, 0},
      {{u"A", u"B"}, u"C", {u"C", u"A", u"B"}, 1},
      {{u"A", u"B"}, u"B", {u"B", u"A"}, 1},
      {{}, u"A", {u"A"}, 1},
  };
  for (const Case& c : cases)
  {
    ZUIniCache cache;
    cache.SetString(u"Workspace", u"LastFiveSectors", u"Other", u"x");
    for (size_t i = 0; i < c.before.size(); ++i)
      cache.SetString(u"Workspace", u"LastFiveSectors",
                      ZUString::Format(u"File%d", int32(i + 1)).GetCString(), c.before[i]);
    ZUIniFile& file = cache.mFiles.Find(ZUString(u"Workspace"))->mValue;
    file.mIsChanged = 0;

    EXPECT_EQ(cache.AddToRecentList(u"Workspace", u"LastFiveSectors", c.value, 5), 1);
    // Every change marks the file, so the list is written back.
    EXPECT_EQ(file.mIsChanged, c.changed) << ZTestNarrow(c.value);
    for (size_t i = 0; i < c.after.size(); ++i)
    {
      const ZUString key = ZUString::Format(u"File%d", int32(i + 1));
      EXPECT_EQ(IniText(cache.GetString(u"Workspace", u"LastFiveSectors", key.GetCString(), u"")), c.after[i])
          << ZTestNarrow(c.value) << " key " << i + 1;
    }
    const ZUString next = ZUString::Format(u"File%d", int32(c.after.size() + 1));
    EXPECT_EQ(IniText(cache.GetString(u"Workspace", u"LastFiveSectors", next.GetCString(), u"-")), u"-");
  }
}

TEST_F(RecentListTest, MissingListsAndNumbers)
{
  ZUIniCache cache;
  EXPECT_EQ(cache.AddToRecentList(u"Workspace", u"Recent", 7, 5), 1);
  EXPECT_EQ(IniText(cache.GetString(u"Workspace", u"Recent", u"File1", u"")), u"7");
  EXPECT_EQ(cache.mFiles.Find(ZUString(u"Workspace"))->mValue.mIsChanged, 1);
  cache.AddToRecentList(u"Workspace", u"Recent", 8, 5);
  EXPECT_EQ(IniText(cache.GetString(u"Workspace", u"Recent", u"File1", u"")), u"8");
  EXPECT_EQ(IniText(cache.GetString(u"Workspace", u"Recent", u"File2", u"")), u"7");

  // The editor's list survives a save and a restart.
  std::filesystem::create_directories(mTree / kConfig);
  cache.SaveChangedFiles();
  cache.AddToRecentList(u"Workspace", u"Recent", 9, 5);
  cache.SaveChangedFiles();
  ZUIniCache reread;
  reread.LoadFile(Under(std::string(kConfig) + "Workspace.ini").c_str());
  EXPECT_EQ(IniText(reread.GetString(u"Workspace", u"Recent", u"File1", u"")), u"9");
  EXPECT_EQ(IniText(reread.GetString(u"Workspace", u"Recent", u"File3", u"")), u"7");
}
}  // namespace
