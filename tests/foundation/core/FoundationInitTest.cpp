/*
 * Runs the whole foundation start-up and shutdown against a temporary program folder and checks
 * what the services and the run log look like at each stage. The root folder override and the ini
 * files must be in place before ZFInitFoundation, which reads them, and the log text is read back
 * only after ZFShutdownFoundation. The services are process-wide globals, so each test saves the
 * text writer and working directory first and puts them back at the end, along with clearing the
 * ini cache and the override.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFileManager.h"

TEST(FoundationInitTest, StartsAndStopsTheFoundationServicesInOrder)
{
  // The program's folder is a temporary one, so the run log lands there.
  TempFolder tree;
  std::filesystem::create_directories(tree / "bin");
  std::u16string bin = Wide(tree / "bin");
  // The override gets a Windows-style path, so the separators of the temporary folder are turned
  // into backslashes.
  std::replace(bin.begin(), bin.end(), u'/', u'\\');
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  ZUMultiTextWriter* savedWriter = gTextWriter;
  ZFSetRootFolderOverride(bin.c_str());
  // The ini files of the platform's language are loaded last.
  tree.Write("VelmoraGame/Config/PC/Config.ini", "[Display]\r\nWidth = 1024\r\n");
  tree.Write("VelmoraGame/Config/PC/GermanLocalization.ini", "[Localization]\r\nOkayButton = Gut\r\n");
  const char* savedLanguage = getenv("LC_ALL");
  // Copied because the setenv below may invalidate the pointer from getenv. The pointer itself
  // still tells an unset variable from an empty one when the value is restored.
  const std::string savedLanguageText = savedLanguage ? savedLanguage : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);

  ZFInitFoundation(u"", u"Velmora");
  if (savedLanguage)
    setenv("LC_ALL", savedLanguageText.c_str(), 1);
  else
    unsetenv("LC_ALL");
  EXPECT_EQ(gIniCache.GetInt(u"Config", u"Display", u"Width", 640), 1024);
  EXPECT_EQ(std::u16string(gIniCache.GetLocalizedString(u"OkayButton").GetCString()), u"Gut");
  EXPECT_EQ(ZFGetCRC("123456789", 9, 0), 0xCBF43926u);
  EXPECT_NE(gCosTable, nullptr);
  EXPECT_EQ(ZUID(u"NullID", 0), ZUID());
  ASSERT_NE(ZOClass::sClass, nullptr);
  EXPECT_EQ(GetObject(ZUID(u"ZOClass", 0), nullptr), ZOClass::sClass);
  ASSERT_NE(gThreadManager, nullptr);
  EXPECT_NE(gThreadManager->mLock, nullptr);
  EXPECT_EQ(ZFIsMainThread(), 1);
  ASSERT_NE(gFileManager, nullptr);
  EXPECT_EQ(std::u16string(gFileManager->mGameName.GetCString()), u"Velmora");
  ASSERT_NE(gTextWriter, nullptr);

  ZFShutdownFoundation();
  EXPECT_EQ(gTextWriter, nullptr);
  EXPECT_EQ(gFileManager, nullptr);
  EXPECT_EQ(gThreadManager, nullptr);
  EXPECT_EQ(ZOClass::sClass, nullptr);
  EXPECT_EQ(gCosTable, nullptr);

  // The run log was complete and closed before the file and thread managers went.
  std::string log = tree.Read("Log/RunLog0.txt");
  // rfind with position 0 can only match at the very start, so this is a prefix check: the first
  // line has no bracketed prefix, the second starts with one.
  EXPECT_EQ(log.rfind("Logs initted!\r\n[", 0), 0u) << log;
  EXPECT_NE(log.find("] InitLogs() done\r\n"), std::string::npos) << log;
  EXPECT_LT(log.find("] InitLogs() done\r\n"), log.find("] ini files loaded\r\n")) << log;
  // Needed beside the order check: a missing line gives npos, the largest value, which would pass
  // the comparison above.
  EXPECT_NE(log.find("] ini files loaded\r\n"), std::string::npos) << log;
  gIniCache.mFiles.Clear();

  ZFSetRootFolderOverride(nullptr);
  gTextWriter = savedWriter;
  chdir(cwd);
}

// [Log] MaxRunLogBytes of Config.ini caps the run log from the moment the ini files are loaded;
// without it the cap is the default.
TEST(FoundationInitTest, TheRunLogsSizeCapComesFromConfigIni)
{
  struct Case
  {
    const char* ini;
    int64 expectedCap;
  } cases[] = {
      {"[Display]\r\nWidth = 1024\r\n", ZUFileTextWriter::kDefaultMaxBytes},
      {"[Log]\r\nMaxRunLogBytes = 60\r\n", 60},
  };
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  ZUMultiTextWriter* savedWriter = gTextWriter;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ini);
    // A new folder for each case, so RunLog0.txt holds the lines of one run only.
    TempFolder tree;
    std::filesystem::create_directories(tree / "bin");
    std::u16string bin = Wide(tree / "bin");
    std::replace(bin.begin(), bin.end(), u'/', u'\\');
    ZFSetRootFolderOverride(bin.c_str());
    tree.Write("VelmoraGame/Config/PC/Config.ini", c.ini);

    ZFInitFoundation(u"", u"Velmora");
    ZUFileTextWriter* runLog = nullptr;
    for (ZUTextWriter* writer : gTextWriter->mWriters)
      if (auto* file = dynamic_cast<ZUFileTextWriter*>(writer))
        runLog = file;
    // EXPECT rather than ASSERT: a failure must not leave the loop before the shutdown and the
    // resets below.
    EXPECT_NE(runLog, nullptr);
    if (runLog)
    {
      EXPECT_EQ(runLog->mMaxBytes, c.expectedCap);
    }
    ZFShutdownFoundation();
    gIniCache.mFiles.Clear();
    ZFSetRootFolderOverride(nullptr);

    const std::string log = tree.Read("Log/RunLog0.txt");
    const std::string stop = "The run log reached its size limit of 60 bytes: later lines are dropped.\r\n";
    if (c.expectedCap == 60)
    {
      ASSERT_GE(log.size(), stop.size()) << log;
      EXPECT_EQ(log.substr(log.size() - stop.size()), stop) << log;
      // The notice itself may go past the cap. With the log ending in it, this leaves at most 60
      // bytes for the lines before it.
      EXPECT_LE(log.size(), 60 + stop.size()) << log;
    }
    else
      EXPECT_EQ(log.find("size limit"), std::string::npos) << log;
  }
  gTextWriter = savedWriter;
  chdir(cwd);
}
