// The configuration cache: reading the ini format (sections, keys, the edge cases of the
// header and value rules), typed getters, localisation, writing changed files back (and
// keeping them marked when they could not be written), and most-recently-used lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/io/IniCache.h"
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
  for (const Case& c : cases)
  {
    ZUIniCache cache;
    c.set(cache);
    cache.SaveChangedFiles();
    EXPECT_EQ(mTree.Read(std::string(kConfig) + "Workspace.ini"), c.bytes) << c.name;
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
