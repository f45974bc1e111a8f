// The configuration cache: reading and writing the ini text format (described in IniCache.h),
// typed getters and setters, localised texts and most-recently-used lists.
#include "foundation/io/IniCache.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/TextFile.h"
#include "foundation/platform/PlatformFunctions.h"

ZSTATIC_INIT(ESIO_IniCache) ZUIniCache gIniCache;

namespace
{
// Lookups by plain text, so a getter makes no string on the way.
template <class V>
ZUMapPair<ZUString, V>* FindNamed(ZUMap<ZUString, V>& inMap, const ZChar* inName)
{
  for (ZUMapPair<ZUString, V>& pair : inMap)
    if (pair.mKey == inName)
      return &pair;
  return nullptr;
}

template <class V>
const ZUMapPair<ZUString, V>* FindNamed(const ZUMap<ZUString, V>& inMap, const ZChar* inName)
{
  for (const ZUMapPair<ZUString, V>& pair : inMap)
    if (pair.mKey == inName)
      return &pair;
  return nullptr;
}

// Replaces the value of a present name, else appends a new entry built in place.
template <class V>
V& SetNamed(ZUMap<ZUString, V>& ioMap, const ZUString& inName)
{
  if (ZUMapPair<ZUString, V>* pair = FindNamed(ioMap, inName.GetCString()))
  {
    pair->mValue = V();
    return pair->mValue;
  }
  ZUMapPair<ZUString, V>* pair =
      ::new (static_cast<void*>(ioMap.AddEmpty())) ZUMapPair<ZUString, V>{inName, V()};
  return pair->mValue;
}

template <class V>
V& FindOrAddNamed(ZUMap<ZUString, V>& ioMap, const ZChar* inName)
{
  if (ZUMapPair<ZUString, V>* pair = FindNamed(ioMap, inName))
    return pair->mValue;
  return SetNamed(ioMap, ZUString(inName));
}

bool IsEmptyWord(const ZUString& inWord)
{
  return inWord.GetStringLength() == 0;
}

// The next section header from the cursor; false when there is no header word (the end of
// the text). "[]" is a header too: it names the section "".
bool ReadSectionHeader(ZUString& outHeader, const ZChar*& ioCursor)
{
  ZUString& header = outHeader;
  ZFGetNextWord(header, ioCursor);
  if (IsEmptyWord(header))
    return false;
  while (*ioCursor == u' ')
  {
    const ZChar* next = ioCursor;
    ZUString word;
    ZFGetNextWord(word, next);
    if (IsEmptyWord(word))
      break;
    if (word == u"=")
    {
      // A key line joined onto the header: the header ends before it, and the rest of that
      // line, which no longer has a key, is dropped.
      while (*next && *next != u'\r' && *next != u'\n')
        ++next;
      ioCursor = next;
      break;
    }
    header += ZUString(u" ");
    header += word;
    ioCursor = next;
  }
  // The first '[' and the first ']' go.
  const int32 open = ZFFindChar(header.GetCString(), u'[');
  if (open != -1)
    header.GetArray().RemoveAt(open);
  const int32 close = ZFFindChar(header.GetCString(), u']');
  if (close != -1)
    header.GetArray().RemoveAt(close);
  return true;
}

// Where the reader found a key's value in a text (character offsets).
struct IniKeySpan
{
  ZUString mKey;
  int32 mValueStart;
  int32 mValueEnd;
};

// A section as the reader found it: its keys in text order, and the offset right after its
// last value (or its header), where keys new to it are added.
struct IniSectionSpan
{
  ZUString mName;
  std::vector<IniKeySpan> mKeys;
  int32 mEnd = 0;
};

// Whitespace within a line.
bool IsLineBlank(ZChar inChar)
{
  return inChar == u' ' || inChar == u'\t' || inChar == 0x3000;
}

// Reads key lines into the section until a key word is empty or holds '['; the cursor is
// then left before that word.
void ReadSectionValues(IniSectionSpan& ioSection, const ZChar* inText, const ZChar*& ioCursor)
{
  for (;;)
  {
    const ZChar* keyStart = ioCursor;
    ZUString key;
    ZFGetNextWord(key, ioCursor);
    if (IsEmptyWord(key) || ZFFindChar(key.GetCString(), u'[') != -1)
    {
      ioCursor = keyStart;
      ioSection.mEnd = static_cast<int32>(keyStart - inText);
      return;
    }
    // The separator and the value are read on the key's own line: a word alone on its line
    // (a line without '=') is a key with an empty value, and never takes the next line.
    const ZChar* cursor = ioCursor;
    while (IsLineBlank(*cursor))
      ++cursor;
    while (*cursor && !IsLineBlank(*cursor) && *cursor != u'\r' && *cursor != u'\n')
      ++cursor;
    while (IsLineBlank(*cursor))
      ++cursor;
    const ZChar* end = cursor;
    while (*end && *end != u'\r' && *end != u'\n')
      ++end;
    ioSection.mKeys.push_back({key, static_cast<int32>(cursor - inText), static_cast<int32>(end - inText)});
    ioCursor = end;
  }
}

// The sections of an ini text in text order, duplicates included. A UTF-8 byte-order mark
// (read as the three 8-bit characters EF BB BF) is no part of the first header.
std::vector<IniSectionSpan> ParseIniText(const ZUString& inText)
{
  std::vector<IniSectionSpan> sections;
  const ZChar* text = inText.GetCString();
  const ZChar* cursor = text;
  if (inText.GetStringLength() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
    cursor += 3;
  for (;;)
  {
    IniSectionSpan section;
    if (!ReadSectionHeader(section.mName, cursor))
      break;
    section.mEnd = static_cast<int32>(cursor - text);
    ReadSectionValues(section, text, cursor);
    sections.push_back(static_cast<IniSectionSpan&&>(section));
  }
  return sections;
}

// A hand-written note after a value (a ';' at its start or after a blank) stays after the
// value the writer puts in its place. The reader has no comment syntax: the note is part of
// the value as read, so a value that holds a ';' itself replaces the whole text.
void ReplaceValueText(std::u16string& outText, const std::u16string& inOld, const std::u16string& inNew)
{
  size_t note = std::u16string::npos;
  for (size_t i = 0; i < inOld.size(); ++i)
  {
    if (inOld[i] == u';' && (i == 0 || IsLineBlank(inOld[i - 1])))
    {
      note = i;
      break;
    }
  }
  if (note == std::u16string::npos || inNew.find(u';') != std::u16string::npos)
  {
    outText += inNew;
    return;
  }
  size_t valueEnd = note;
  while (valueEnd > 0 && IsLineBlank(inOld[valueEnd - 1]))
    --valueEnd;
  outText += inNew;
  if (valueEnd == 0 && note == 0)
    outText += u' ';
  outText.append(inOld, valueEnd, std::u16string::npos);
}

std::u16string ToStd(const ZUString& inText)
{
  return std::u16string(inText.GetCString(), size_t(inText.GetStringLength()));
}

bool IsKeyChanged(const ZUIniSection& inSection, const ZUString& inKey)
{
  for (const ZUString& key : inSection.mChangedKeys)
    if (key == inKey)
      return true;
  return false;
}

void SetAndMarkValue(ZUIniSection& ioSection, const ZUString& inKey, const ZUString& inValue)
{
  ioSection.mValues.Set(inKey, inValue);
  if (!IsKeyChanged(ioSection, inKey))
    ioSection.mChangedKeys.push_back(inKey);
}

// The file's text on disk with the keys set since the last save written into it: a key the
// text holds gets its new value in place, a key new to a section is added after the section's
// last line, a new section goes to the end. Every other character stays as it was. A text
// without line breaks of its own gets the written format's CR LF.
ZUString MergeChangedKeys(const ZUString& inBase, const ZUIniFile& inFile)
{
  const std::u16string base = ToStd(inBase);
  const std::vector<IniSectionSpan> found = ParseIniText(inBase);
  const size_t firstBreak = base.find(u'\n');
  const std::u16string lineBreak =
      (firstBreak == std::u16string::npos || (firstBreak > 0 && base[firstBreak - 1] == u'\r')) ? u"\r\n" : u"\n";

  struct Edit
  {
    int32 mAt;
    int32 mRemoved;
    std::u16string mInserted;
  };
  std::vector<Edit> edits;
  std::u16string appended;
  for (const ZUMapPair<ZUString, ZUIniSection>& section : inFile.mSections)
  {
    if (section.mValue.mChangedKeys.empty())
      continue;
    // The reader keeps the last section of a name, and in it the last line of a key.
    const IniSectionSpan* span = nullptr;
    for (const IniSectionSpan& candidate : found)
      if (candidate.mName == section.mKey)
        span = &candidate;
    std::u16string added;
    if (!span)
      added = lineBreak + u"[" + ToStd(section.mKey) + u"]";
    for (const ZUMapPair<ZUString, ZUString>& value : section.mValue.mValues)
    {
      if (!IsKeyChanged(section.mValue, value.mKey))
        continue;
      const IniKeySpan* line = nullptr;
      if (span)
        for (const IniKeySpan& candidate : span->mKeys)
          if (candidate.mKey == value.mKey)
            line = &candidate;
      if (!line)
      {
        added += lineBreak + ToStd(value.mKey) + u" = " + ToStd(value.mValue);
        continue;
      }
      const std::u16string old = base.substr(size_t(line->mValueStart), size_t(line->mValueEnd - line->mValueStart));
      std::u16string replaced;
      ReplaceValueText(replaced, old, ToStd(value.mValue));
      if (replaced != old)
        edits.push_back({line->mValueStart, line->mValueEnd - line->mValueStart, replaced});
    }
    if (span && !added.empty())
      edits.push_back({span->mEnd, 0, added});
    else if (!span)
      appended += added;
  }

  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.mAt < b.mAt; });
  std::u16string text;
  size_t from = 0;
  for (const Edit& edit : edits)
  {
    text.append(base, from, size_t(edit.mAt) - from);
    text += edit.mInserted;
    from = size_t(edit.mAt + edit.mRemoved);
  }
  text.append(base, from, std::u16string::npos);
  // A text that already ends its last line starts the new sections without a blank line.
  if (!appended.empty() && !text.empty() && text.back() == u'\n')
    appended.erase(0, lineBreak.size());
  text += appended;
  return ZUString(text.c_str(), static_cast<int32>(text.size()));
}
}  // namespace

void ZUIniCache::LoadConfigFolder(int32 inLanguage)
{
  mLocalizationFile = GetLanguageName(inLanguage) + ZUString(u"Localization");
  mLocalizationSection = ZUString(u"Localization");
  if (!gFileManager)
    return;
  const ZUString folder = gFileManager->GetPlatformConfigFolder();
  ZUArray<ZUString> files;
  gFileManager->FindFiles(files, folder.GetCString(), u"*", 0, EFFK_Files);
  for (const ZUString& path : files)
    LoadFile(path.GetCString());
}

void ZUIniCache::LoadFile(const ZChar* inPath)
{
  const ZUString path(inPath);
  ZUString extension;
  if (path.GetExtension(extension) != u"ini")
    return;

  ZUString text;
  text.LoadFromFile(inPath);
  ZUString fileName;
  ZUString name;
  path.GetFileNamePart(fileName);
  fileName.RemoveExtension(name);
  LoadText(name, text);
}

void ZUIniCache::LoadText(const ZUString& inName, const ZUString& inText)
{
  if (inText.GetStringLength() == 0)
    return;
  ZUIniFile file;
  const ZChar* text = inText.GetCString();
  for (const IniSectionSpan& span : ParseIniText(inText))
  {
    ZUIniSection& section = SetNamed(file.mSections, span.mName);
    for (const IniKeySpan& key : span.mKeys)
      section.mValues.Set(key.mKey, ZUString(text + key.mValueStart, key.mValueEnd - key.mValueStart));
  }
  ZUIniFile& stored = SetNamed(mFiles, inName);
  stored.mSections = static_cast<ZUMap<ZUString, ZUIniSection>&&>(file.mSections);
}

ZUIniFile* ZUIniCache::FindFile(const ZChar* inFile)
{
  ZUMapPair<ZUString, ZUIniFile>* pair = FindNamed(mFiles, inFile);
  return pair ? &pair->mValue : nullptr;
}

const ZUIniFile* ZUIniCache::FindFile(const ZChar* inFile) const
{
  const ZUMapPair<ZUString, ZUIniFile>* pair = FindNamed(mFiles, inFile);
  return pair ? &pair->mValue : nullptr;
}

const ZUString* ZUIniCache::FindValue(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey) const
{
  const ZUIniFile* file = FindFile(inFile);
  if (!file)
    return nullptr;
  const ZUMapPair<ZUString, ZUIniSection>* section = FindNamed(file->mSections, inSection);
  if (!section)
    return nullptr;
  const ZUMapPair<ZUString, ZUString>* value = FindNamed(section->mValue.mValues, inKey);
  return value ? &value->mValue : nullptr;
}

ZUString ZUIniCache::GetString(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey,
                               const ZChar* inDefault) const
{
  const ZUString* value = FindValue(inFile, inSection, inKey);
  if (value)
    return *value;
  return ZUString(inDefault ? inDefault : u"");
}

int32 ZUIniCache::GetInt(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey,
                         int32 inDefault) const
{
  const ZUString* value = FindValue(inFile, inSection, inKey);
  if (!value || value->GetStringLength() == 0)
    return inDefault;
  return ZFStrToInt(value->GetCString());
}

float ZUIniCache::GetFloat(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey,
                           float inDefault) const
{
  const ZUString* value = FindValue(inFile, inSection, inKey);
  if (!value || value->GetStringLength() == 0)
    return inDefault;
  return ZFStrToFloat(value->GetCString());
}

ZUIniSection* ZUIniCache::FindSection(const ZChar* inFile, const ZChar* inSection)
{
  ZUIniFile* file = FindFile(inFile);
  if (!file)
    return nullptr;
  ZUMapPair<ZUString, ZUIniSection>* section = FindNamed(file->mSections, inSection);
  return section ? &section->mValue : nullptr;
}

void ZUIniCache::SetString(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey,
                           const ZChar* inValue)
{
  ZUIniFile* file = &FindOrAddNamed(mFiles, inFile);
  ZFAssert(file);
  file->mIsChanged = 1;
  ZUIniSection& section = FindOrAddNamed(file->mSections, inSection);
  SetAndMarkValue(section, ZUString(inKey), ZUString(inValue ? inValue : u""));
}

void ZUIniCache::SetInt(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey, int32 inValue)
{
  SetString(inFile, inSection, inKey, ZUString::Format(u"%d", inValue).GetCString());
}

void ZUIniCache::SetFloat(const ZChar* inFile, const ZChar* inSection, const ZChar* inKey, float inValue)
{
  SetString(inFile, inSection, inKey, ZUString::Format(u"%f", double(inValue)).GetCString());
}

ZUString ZUIniCache::GetLocalizedString(const ZChar* inKey) const
{
  const ZUString* value = FindValue(mLocalizationFile.GetCString(), mLocalizationSection.GetCString(), inKey);
  if (value)
    return *value;
  return ZUString::Format(u"[%ls]", inKey);
}

int32 ZUIniCache::AddToRecentList(const ZChar* inFile, const ZChar* inSection, const ZChar* inValue,
                                  int32 inMaxCount)
{
  ZUIniSection* section = FindSection(inFile, inSection);
  if (!section)
  {
    SetString(inFile, inSection, u"File1", inValue);
    return 1;
  }
  ZUIniFile* file = FindFile(inFile);
  const ZUMap<ZUString, ZUString>& values = section->mValues;
  const ZUString value(inValue ? inValue : u"");
  auto key = [](int32 inIndex) { return ZUString::Format(u"File%d", inIndex); };

  // Every change marks the file, so the list is written back with the other settings.
  const ZUMapPair<ZUString, ZUString>* first = FindNamed(values, u"File1");
  if (!first)
  {
    SetAndMarkValue(*section, key(1), value);
    file->mIsChanged = 1;
    return 1;
  }
  if (first->mValue == value)
    return 1;

  int32 count = inMaxCount - 1;
  for (int32 i = 1; i <= inMaxCount; ++i)
  {
    const ZUMapPair<ZUString, ZUString>* entry = FindNamed(values, key(i).GetCString());
    if (!entry)
    {
      count = i - 1;
      break;
    }
    if (entry->mValue == value)
    {
      for (int32 j = i; j >= 2; --j)
      {
        ZUString previous;
        values.Get(key(j - 1), previous);
        SetAndMarkValue(*section, key(j), previous);
      }
      SetAndMarkValue(*section, key(1), value);
      file->mIsChanged = 1;
      return 1;
    }
  }
  for (int32 k = count; k >= 1; --k)
  {
    ZUString moved;
    values.Get(key(k), moved);
    SetAndMarkValue(*section, key(k + 1), moved);
  }
  SetAndMarkValue(*section, key(1), value);
  file->mIsChanged = 1;
  return 1;
}

int32 ZUIniCache::AddToRecentList(const ZChar* inFile, const ZChar* inSection, int32 inValue,
                                  int32 inMaxCount)
{
  return AddToRecentList(inFile, inSection, ZUString::Format(u"%d", inValue).GetCString(), inMaxCount);
}

int32 ZUIniCache::SaveChangedFiles()
{
  if (!gFileManager)
    return 0;
  int32 allSaved = 1;
  const ZUString folder = gFileManager->GetPlatformConfigFolder();
  for (ZUMapPair<ZUString, ZUIniFile>& file : mFiles)
  {
    if (!file.mValue.mIsChanged)
      continue;
    const ZUString path = ZUString::Format(u"%ls\\%ls.ini", folder.GetCString(), file.mKey.GetCString());
    // The file as it is now, so lines written by hand (or by another run) since it was read
    // stay; only the keys set since the last save change.
    ZUString base(u"");
    if (gFileManager->GetFileSize(path.GetCString()) > 0)
      base.LoadFromFile(path.GetCString());
    const ZUString text = MergeChangedKeys(base, file.mValue);
    // SaveToFile writes beside the file and renames over it: the file is never seen
    // half-written. Only a file that reached the disk counts as saved; a failed one stays
    // changed and is tried again next time.
    if ((text != base || base.GetStringLength() == 0) && !text.SaveToFile(path.GetCString(), 0))
    {
      allSaved = 0;
      continue;
    }
    file.mValue.mIsChanged = 0;
    for (ZUMapPair<ZUString, ZUIniSection>& section : file.mValue.mSections)
      section.mValue.mChangedKeys.clear();
  }
  return allSaved;
}

ZUString ZUIniCache::GetLanguageName(int32 inLanguage)
{
  static const ZChar* const kNames[] = {u"English",    u"Japanese",    u"German", u"French",
                                        u"Spanish",    u"Italian",     u"Korean", u"TradChinese",
                                        u"Portuguese", u"SimpChinese", u"Polish", u"Russian"};
  if (inLanguage < 1 || inLanguage > 12)
    return ZUString(u"English");
  return ZUString(kNames[inLanguage - 1]);
}
