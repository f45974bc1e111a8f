// The configuration cache: reading and writing the ini text format (described in IniCache.h),
// typed getters and setters, localised texts and most-recently-used lists.
#include "foundation/io/IniCache.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/TextFile.h"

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

// Reads key lines into the section until a key word is empty or holds '['; the cursor is
// then left before that word.
void ReadSectionValues(ZUIniSection& ioSection, const ZChar*& ioCursor)
{
  for (;;)
  {
    const ZChar* keyStart = ioCursor;
    ZUString key;
    ZFGetNextWord(key, ioCursor);
    if (IsEmptyWord(key) || ZFFindChar(key.GetCString(), u'[') != -1)
    {
      ioCursor = keyStart;
      return;
    }
    const ZChar* cursor = ioCursor;
    if (cursor[0] == u' ' && cursor[1] == u'=' && cursor[2] == u' ' && cursor[3] == u'\r' &&
        cursor[4] == u'\n')
    {
      ioSection.mValues.Set(key, ZUString(u""));
      ioCursor = cursor + 3;
      continue;
    }
    ZUString separator;
    ZFGetNextWord(separator, cursor);
    ZFSkipWhitespace(cursor);
    const ZChar* end = cursor;
    while (*end && *end != u'\r' && *end != u'\n')
      ++end;
    ioSection.mValues.Set(key, ZUString(cursor, static_cast<int32>(end - cursor)));
    ioCursor = end;
  }
}

void AppendText(ZUString& ioText, const ZChar* inText)
{
  ioText += ZUString(inText);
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
  const ZChar* cursor = inText.GetCString();
  for (;;)
  {
    ZUString header;
    if (!ReadSectionHeader(header, cursor))
      break;
    ZUIniSection& section = SetNamed(file.mSections, header);
    ReadSectionValues(section, cursor);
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
  section.mValues.Set(ZUString(inKey), ZUString(inValue ? inValue : u""));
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
  ZUMap<ZUString, ZUString>& values = section->mValues;
  const ZUString value(inValue ? inValue : u"");
  auto key = [](int32 inIndex) { return ZUString::Format(u"File%d", inIndex); };

  // Every change marks the file, so the list is written back with the other settings.
  const ZUMapPair<ZUString, ZUString>* first = FindNamed(values, u"File1");
  if (!first)
  {
    values.Set(key(1), value);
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
        values.Set(key(j), previous);
      }
      values.Set(key(1), value);
      file->mIsChanged = 1;
      return 1;
    }
  }
  for (int32 k = count; k >= 1; --k)
  {
    ZUString moved;
    values.Get(key(k), moved);
    values.Set(key(k + 1), moved);
  }
  values.Set(key(1), value);
  file->mIsChanged = 1;
  return 1;
}

int32 ZUIniCache::AddToRecentList(const ZChar* inFile, const ZChar* inSection, int32 inValue,
                                  int32 inMaxCount)
{
  return AddToRecentList(inFile, inSection, ZUString::Format(u"%d", inValue).GetCString(), inMaxCount);
}

void ZUIniCache::SaveChangedFiles()
{
  if (!gFileManager)
    return;
  const ZUString folder = gFileManager->GetPlatformConfigFolder();
  for (ZUMapPair<ZUString, ZUIniFile>& file : mFiles)
  {
    if (!file.mValue.mIsChanged)
      continue;
    ZUString text(u"");
    for (const ZUMapPair<ZUString, ZUIniSection>& section : file.mValue.mSections)
    {
      AppendText(text, u"\r\n[");
      text += section.mKey;
      AppendText(text, u"]");
      for (const ZUMapPair<ZUString, ZUString>& value : section.mValue.mValues)
      {
        AppendText(text, u"\r\n");
        text += value.mKey;
        AppendText(text, u" = ");
        text += value.mValue;
      }
    }
    const ZUString path = ZUString::Format(u"%ls\\%ls.ini", folder.GetCString(), file.mKey.GetCString());
    // Only a file that reached the disk counts as saved; a failed one is tried again next time.
    if (text.SaveToFile(path.GetCString(), 0))
      file.mValue.mIsChanged = 0;
  }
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
