// Every configuration and localisation file of the game, held in memory: file -> section ->
// key -> text. Read once at foundation start; setters mark a file changed, and changed files
// are written back in the same format.
//
// Ini text format (read):
//   A section starts with a header word "[Name]"; while a blank (U+0020) follows the header
//   read so far, the next word is joined with one blank ("[My Section]"), except that a word
//   "=" ends the header and the rest of its line is dropped (so "[Display] Width = 1024" makes
//   the section "Display Width"). Then the first '[' and the first ']' are removed.
//   Each line after it is "key = value": the key is the next word; the separator is the blank
//   run, the next word and the blank run after it, all on the key's line; the value runs from
//   there to the next CR or LF, trailing blanks kept. A line that ends after its key or its
//   separator (a line without '=') has an empty value: no line takes its value from the next.
//   A key word that is empty or holds '[' ends the section (it is the next header); an empty
//   header ends the file. There are no comments. A UTF-8 byte-order mark at the start is
//   skipped.
// Ini text format (written): a save changes only what the setters touched, in the file's text
//   as it is on disk then: a key's value is replaced in place (a note after it, from a ';' at
//   its start or after a blank, stays after the new value), a key new to a section is added
//   after the section's last line, a new section goes to the end as CR LF "[name]" and a
//   CR LF "key = value" per key. Every other line stays as it was. So a new file starts with
//   CR LF and has no line break after the last value. One byte per character unless a
//   character is above 255 (then FF FE and UTF-16LE). The text goes to a temporary file
//   beside the target, renamed over it.
#pragma once

#include <vector>

#include "foundation/core/Map.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZUIniSection
{
public:
  ZUMap<ZUString, ZUString> mValues;
  // The keys set since the last save, the only ones a save writes.
  std::vector<ZUString> mChangedKeys;
};

class ZUIniFile
{
public:
  ZUMap<ZUString, ZUIniSection> mSections;
  // 1 once a setter touched the file; back to 0 only after it was written successfully.
  int32 mIsChanged = 0;
};

class ZUIniCache
{
public:
  // Sets the localisation names for the language, then loads every file of the platform's
  // configuration folder.
  void LoadConfigFolder(int32 inLanguage);
  // Parses one file into the cache when its extension is exactly "ini"; the file is named by
  // its file name without folder and extension.
  void LoadFile(const ZChar* inPath);
  // LoadFile's parser: the text in the ini format becomes the file of that name, replacing
  // one loaded earlier. An empty text adds nothing.
  void LoadText(const ZUString& inName, const ZUString& inText);

  // The value, or a copy of the default when the file, section or key is missing.
  ZUString GetString(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey,
                     const ZChar* inDefault) const;
  // An empty or missing value gives the default; other text is read as a number (0 when it
  // is none).
  int32 GetInt(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey, int32 inDefault) const;
  float GetFloat(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey, float inDefault) const;
  ZUIniSection* FindSection(const ZChar* inFile, const ZChar* inSection);

  // Create the file and section when missing, mark the file changed and store the value.
  void SetString(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey, const ZChar* inValue);
  void SetInt(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey, int32 inValue);
  // Six decimals ("%f").
  void SetFloat(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey, float inValue);

  // The key's text in the current language's file; "[key]" when it has none.
  ZUString GetLocalizedString(const ZChar* inKey) const;

  // Puts the value first in the most-recently-used list of keys "File1".."FileN". Returns 1.
  int32 AddToRecentList(const ZChar* inFile, const ZChar* inSection, const ZChar* inValue, int32 inMaxCount);
  int32 AddToRecentList(const ZChar* inFile, const ZChar* inSection, int32 inValue, int32 inMaxCount);

  // Writes the keys set since the last save into their files in the configuration folder
  // ("<name>.ini"), keeping every other line of them. A file that cannot be written stays
  // marked changed, so a later save tries again; the file on disk is then left as it was.
  // Returns 1 when every changed file was written (or none was changed), else 0.
  int32 SaveChangedFiles();

  // English for any index outside 1-12.
  static ZUString GetLanguageName(int32 inLanguage);

  ZUMap<ZUString, ZUIniFile> mFiles;
  ZUString mLocalizationSection;
  ZUString mLocalizationFile;

private:
  ZUIniFile* FindFile(const ZChar* inFile);
  const ZUIniFile* FindFile(const ZChar* inFile) const;
  const ZUString* FindValue(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey) const;
};

extern ZUIniCache gIniCache;
