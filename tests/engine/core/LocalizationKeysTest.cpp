// Every localisation key the code and the shipped data look up has an English text: a key
// without one shows on screen as "[Key]". The test reads the sources as text and finds each
// lookup (GetLocalizedString, SetErrorMessage, ShowLocalizedBox, Localized):
//  - its u"..." literals are keys;
//  - an array it indexes (kName[...]) gives every literal of that array's initializer;
//  - an argument named in<Name> is a wrapper's parameter: its callers are lookups themselves;
//  - any other key is built at run time, and the lookup (or a line at most five above it) says
//    where from with "// Localised keys: ...": array names, or templates of <Sector> (each
//    shipped sector with a game logic) and <DataText> (each [Key] in the data's texts).
// A lookup whose keys cannot be told fails the test as well, so a new one says where its keys
// come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

const fs::path kRoot = fs::path(ZT_DATA_FOLDER).parent_path();

std::string ReadText(const fs::path& inPath)
{
  std::ifstream file(inPath, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The keys of the English localisation's [Localization] section.
std::set<std::string> EnglishKeys()
{
  std::set<std::string> keys;
  std::istringstream lines(ReadText(kRoot / "data/Config/PC/EnglishLocalization.ini.in"));
  static const std::regex entry(R"(^\s*([^=\s;\[]+)\s+=\s+\S)");
  std::string line;
  bool inSection = false;
  while (std::getline(lines, line))
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line[0] == '[')
    {
      inSection = line == "[Localization]";
      continue;
    }
    std::smatch match;
    if (inSection && std::regex_search(line, match, entry))
      keys.insert(match[1]);
  }
  return keys;
}

std::vector<std::string> Literals(const std::string& inText)
{
  std::vector<std::string> literals;
  static const std::regex literal(R"(u"((?:[^"\\]|\\.)*)\")");
  for (std::sregex_iterator it(inText.begin(), inText.end(), literal), end; it != end; ++it)
    literals.push_back((*it)[1]);
  return literals;
}

// The literals of the initializer of the array inName in inSource: the last one declared before
// inBefore (a file may have several arrays of one name in different functions), else the first.
std::vector<std::string> ArrayLiterals(const std::string& inSource, const std::string& inName, size_t inBefore)
{
  const std::regex declaration("\\b" + inName + R"(\s*\[[^\]]*\]\s*=\s*\{)");
  size_t position = std::string::npos;
  for (std::sregex_iterator it(inSource.begin(), inSource.end(), declaration), end; it != end; ++it)
  {
    const size_t after = static_cast<size_t>(it->position(0) + it->length(0));
    if (position == std::string::npos || after < inBefore)
      position = after;
  }
  if (position == std::string::npos)
    return {};
  int depth = 1;
  const size_t start = position;
  for (; position < inSource.size() && depth > 0; ++position)
  {
    if (inSource[position] == '{')
      ++depth;
    else if (inSource[position] == '}')
      --depth;
  }
  return Literals(inSource.substr(start, position - start));
}

// Sectors the program can host or be shown: every shipped sector whose objects hold a game logic.
std::vector<std::string> GameSectors()
{
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kRoot / "data/Sectors"))
    if (entry.path().extension() == ".txt" && ReadText(entry.path()).find("GameLogic") != std::string::npos)
      names.push_back(entry.path().stem().string());
  return names;
}

// [Key] references in the texts of the shipped data's objects and vector graphics.
std::vector<std::string> DataTextKeys()
{
  std::vector<std::string> keys;
  static const std::regex textLine(R"(^\s*(mText\w*\s*=|push string "))");
  static const std::regex reference(R"(\[([A-Za-z][A-Za-z0-9_]*)\])");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRoot / "data"))
  {
    if (entry.path().extension() != ".txt")
      continue;
    std::istringstream lines(ReadText(entry.path()));
    std::string line;
    while (std::getline(lines, line))
    {
      if (!std::regex_search(line, textLine))
        continue;
      for (std::sregex_iterator it(line.begin(), line.end(), reference), end; it != end; ++it)
        keys.push_back((*it)[1]);
    }
  }
  return keys;
}

struct ZTLookups
{
  // Key -> the first place that looks it up.
  std::map<std::string, std::string> mKeys;
  // Lookups whose keys could not be told.
  std::vector<std::string> mUnresolved;
};

void AddMarkerKeys(const std::string& inMarker, const std::string& inSource, size_t inAt, const std::string& inWhere,
                   ZTLookups& ioLookups, bool& outResolved)
{
  std::istringstream parts(inMarker);
  std::string part;
  while (std::getline(parts, part, ','))
  {
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(" \r") + 1);
    if (part.empty())
      continue;
    if (part.rfind("<Sector>", 0) == 0)
    {
      for (const std::string& sector : GameSectors())
        ioLookups.mKeys.emplace(sector + part.substr(8), inWhere + " (" + part + ")");
      outResolved = true;
    }
    else if (part == "<DataText>")
    {
      for (const std::string& key : DataTextKeys())
        ioLookups.mKeys.emplace(key, "a text in data/");
      outResolved = true;
    }
    else
    {
      const std::vector<std::string> keys = ArrayLiterals(inSource, part, inAt);
      for (const std::string& key : keys)
        ioLookups.mKeys.emplace(key, inWhere);
      outResolved = outResolved || !keys.empty();
    }
  }
}

void ScanSource(const fs::path& inPath, ZTLookups& ioLookups)
{
  const std::string source = ReadText(inPath);
  // Most files look nothing up: the regular expressions below are slow in a debug build.
  if (source.find("Localized") == std::string::npos && source.find("SetErrorMessage") == std::string::npos)
    return;
  static const std::regex call(R"(\b(GetLocalizedString|SetErrorMessage|ShowLocalizedBox|Localized)\s*\()");
  static const std::regex indexed(R"(\b(k[A-Z]\w*)\s*\[)");
  static const std::regex parameter(R"(\bin[A-Z]\w*)");
  static const std::regex marker(R"(// Localised keys: ([^\n]*))");
  for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
  {
    const size_t open = static_cast<size_t>(it->position(0) + it->length(0));
    size_t close = open;
    for (int depth = 1; close < source.size() && depth > 0; ++close)
    {
      if (source[close] == '(')
        ++depth;
      else if (source[close] == ')')
        --depth;
    }
    const std::string arguments = source.substr(open, close - open - 1);
    // Declarations and definitions of the lookups themselves.
    if (arguments.find("ZChar*") != std::string::npos || arguments.find("ZChar *") != std::string::npos)
      continue;
    const size_t lineStart = source.rfind('\n', static_cast<size_t>(it->position(0)));
    const int lineNumber = 1 + static_cast<int>(std::count(source.begin(), source.begin() + it->position(0), '\n'));
    const std::string where = fs::relative(inPath, kRoot).string() + ":" + std::to_string(lineNumber);

    bool resolved = false;
    for (const std::string& key : Literals(arguments))
    {
      // A format that builds the key: the marker names its keys.
      if (key.find('%') != std::string::npos)
        continue;
      ioLookups.mKeys.emplace(key, where);
      resolved = true;
    }
    for (std::sregex_iterator array(arguments.begin(), arguments.end(), indexed), last; array != last; ++array)
    {
      for (const std::string& key : ArrayLiterals(source, (*array)[1], open))
        ioLookups.mKeys.emplace(key, where);
      resolved = true;
    }
    if (std::regex_search(arguments, parameter))
      resolved = true;
    // A marker on the lookup's line or the five above it.
    size_t from = lineStart == std::string::npos ? 0 : lineStart;
    for (int i = 0; i < 5 && from > 0; ++i)
      from = source.rfind('\n', from - 1) == std::string::npos ? 0 : source.rfind('\n', from - 1);
    const size_t lineEnd = source.find('\n', open);
    const std::string nearby = source.substr(from, (lineEnd == std::string::npos ? source.size() : lineEnd) - from);
    for (std::sregex_iterator mark(nearby.begin(), nearby.end(), marker), last; mark != last; ++mark)
      AddMarkerKeys((*mark)[1], source, open, where, ioLookups, resolved);
    const bool none = std::regex_replace(arguments, std::regex(R"(\s|,|nullptr)"), "").empty();
    if (!resolved && !none)
      ioLookups.mUnresolved.push_back(where + ": " + arguments);
  }
}

ZTLookups ScanTheSources()
{
  ZTLookups lookups;
  for (const char* folder : {"app", "compat", "d3d", "engine", "foundation", "testsuite", "velmora", "windows"})
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRoot / folder))
      if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h")
        ScanSource(entry.path(), lookups);
  return lookups;
}
}  // namespace

TEST(LocalizationKeysTest, EveryKeyLookedUpHasAnEnglishText)
{
  const ZTLookups lookups = ScanTheSources();
  const std::set<std::string> english = EnglishKeys();
  ASSERT_GT(english.size(), 10u) << "the English localisation was not read";
  // The scan must see the lookups it is about: a few that are known to exist.
  for (const char* known : {"NoConnectionToHost", "LostConnection", "Team0", "OkayButton", "DuelArena"})
    EXPECT_TRUE(lookups.mKeys.count(known)) << "the scan missed the lookup of " << known;

  std::string missing;
  for (const auto& [key, where] : lookups.mKeys)
    if (!english.count(key))
      missing += "\n  " + key + "  (looked up at " + where + ")";
  EXPECT_TRUE(missing.empty()) << "keys without an English text in data/Config/PC/EnglishLocalization.ini.in:"
                               << missing;

  std::string unresolved;
  for (const std::string& lookup : lookups.mUnresolved)
    unresolved += "\n  " + lookup;
  EXPECT_TRUE(unresolved.empty()) << "lookups whose keys the test cannot tell (name them with a "
                                     "\"// Localised keys: ...\" line):"
                                  << unresolved;
}
