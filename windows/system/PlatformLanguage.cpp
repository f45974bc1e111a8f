// The user's interface language. The host names it in the locale variables (LC_ALL, then
// LC_MESSAGES, then LANG, the first one set wins), as "de_DE.UTF-8", "fr", "C" and so on; the
// language code before '_', '.' or '@' picks the index.
#include "foundation/platform/PlatformFunctions.h"

#include "compat/CompatSystem.h"

namespace
{
const char* InterfaceLocale()
{
  static const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* name : kVariables)
  {
    const char* value = ZCompatGetEnv(name);
    if (value && value[0])
      return value;
  }
  return "";
}

bool IsLanguage(const char* inLocale, const char* inCode)
{
  if (inLocale[0] != inCode[0] || inLocale[1] != inCode[1])
    return false;
  const char after = inLocale[2];
  return after == 0 || after == '_' || after == '.' || after == '@';
}
}  // namespace

int32 ZFGetPlatformLanguage()
{
  const char* locale = InterfaceLocale();
  if (!locale[0] || !locale[1])
    return 1;
  static const struct
  {
    const char* mCode;
    int32 mIndex;
  } kLanguages[] = {{"de", 3}, {"fr", 4}, {"es", 5}, {"it", 6}};
  for (const auto& language : kLanguages)
    if (IsLanguage(locale, language.mCode))
      return language.mIndex;
  return 1;
}
