// The interface language from the host's locale variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/platform/PlatformFunctions.h"

namespace
{
// Sets the three locale variables for one case and puts them back afterwards.
class PlatformLanguageTest : public ::testing::Test
{
protected:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override
  {
    for (int i = 0; i < 3; ++i)
    {
      const char* value = std::getenv(kNames[i]);
      mWasSet[i] = value != nullptr;
      mSaved[i] = value ? value : "";
    }
  }
  void TearDown() override
  {
    for (int i = 0; i < 3; ++i)
      Set(kNames[i], mWasSet[i] ? mSaved[i].c_str() : nullptr);
  }
  static void Set(const char* inName, const char* inValue)
  {
    if (inValue)
      setenv(inName, inValue, 1);
    else
      unsetenv(inName);
  }

  bool mWasSet[3] = {};
  std::string mSaved[3];
};

TEST_F(PlatformLanguageTest, LocaleVariablesPickTheLanguage)
{
  struct Case
  {
    const char* all;
    const char* messages;
    const char* lang;
    int32 index;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", 3},
      {nullptr, nullptr, "fr_FR", 4},
      {nullptr, nullptr, "es", 5},
      {nullptr, nullptr, "it_IT@euro", 6},
      {nullptr, nullptr, "ja_JP.UTF-8", 1},  // every other language is English
      {nullptr, nullptr, "en_GB.UTF-8", 1},
      {nullptr, nullptr, "C", 1},
      {nullptr, nullptr, "dev", 1},  // a code that only starts like German
      {nullptr, nullptr, nullptr, 1},
      {nullptr, "fr_FR", "de_DE", 4},  // messages before LANG
      {"it_IT", "fr_FR", "de_DE", 6},  // LC_ALL before both
      {"", nullptr, "es_ES", 5},       // an empty variable counts as unset
  };
  for (const Case& c : cases)
  {
    Set("LC_ALL", c.all);
    Set("LC_MESSAGES", c.messages);
    Set("LANG", c.lang);
    EXPECT_EQ(ZFGetPlatformLanguage(), c.index)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}
}  // namespace
