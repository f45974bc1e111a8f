/*
 * Turns object texts into containers and sector files in two stages. Parsing checks the form of
 * the text and records blocks, member lines and generate lines with their line numbers, without
 * touching engine objects. Building makes all the objects, then sets members, moves donks under
 * their owners, runs generators and updates entity transforms, in that order. Writing wraps a
 * build in a save and an unload. Failures come back as text in outError, and a failed build clears
 * the editing flag on what it made, leaving the objects to garbage collection.
 */
#include "tools/zsectorgen/SectorWriter.h"

#include "tools/zsectorgen/SectorGenerators.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "engine/world/Entities.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/Reflection.h"

namespace
{
// Cuts each unit to one byte, which loses nothing for text from the parser, since that admits
// 7-bit characters alone.
std::string Narrow(const std::u16string& inText)
{
  return std::string(inText.begin(), inText.end());
}

std::u16string WideOf(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}

std::string LineError(int32 inLine, const std::string& inMessage)
{
  return "line " + std::to_string(inLine) + ": " + inMessage;
}

bool IsBlank(char inChar)
{
  return inChar == ' ' || inChar == '\t';
}

// A text of blanks alone gives an empty string, because begin stops at end before the second loop
// runs.
std::string Trim(const std::string& inText)
{
  size_t begin = 0, end = inText.size();
  while (begin < end && IsBlank(inText[begin]))
    ++begin;
  while (end > begin && IsBlank(inText[end - 1]))
    --end;
  return inText.substr(begin, end - begin);
}

bool IsNameChar(char inChar)
{
  return (inChar >= 'a' && inChar <= 'z') || (inChar >= 'A' && inChar <= 'Z') ||
         (inChar >= '0' && inChar <= '9') || inChar == '_' || inChar == '-';
}

// Dot-separated words of name characters, none empty.
bool IsDottedName(const std::string& inText)
{
  if (inText.empty() || inText.front() == '.' || inText.back() == '.')
    return false;
  // Looking at i + 1 stays inside the text because the last character is known not to be a dot.
  // "a..b" fails at its first dot.
  for (size_t i = 0; i < inText.size(); ++i)
  {
    if (inText[i] == '.' ? inText[i + 1] == '.' : !IsNameChar(inText[i]))
      return false;
  }
  return true;
}

// Runs of blanks count as one separator and there is no quoting, so a file path with a blank in it
// becomes two words.
std::vector<std::string> SplitWords(const std::string& inText)
{
  std::vector<std::string> words;
  size_t i = 0;
  while (i < inText.size())
  {
    while (i < inText.size() && IsBlank(inText[i]))
      ++i;
    const size_t start = i;
    while (i < inText.size() && !IsBlank(inText[i]))
      ++i;
    if (i > start)
      words.push_back(inText.substr(start, i - start));
  }
  return words;
}

bool ParseHeader(const std::string& inLine, int32 inLineNumber, ZCSectorTextObject& outObject,
                 std::string& outError)
{
  // The caller passes a trimmed line that starts with '[', so back() has a character to read. A
  // lone "[" fails here, which keeps the size - 2 below from wrapping around.
  if (inLine.back() != ']')
  {
    outError = LineError(inLineNumber, "an object block starts with [<Class> <Name>]");
    return false;
  }
  const std::vector<std::string> words = SplitWords(inLine.substr(1, inLine.size() - 2));
  if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "template"))
  {
    outError = LineError(inLineNumber, "an object block is [<Class> <Name>] or [<Class> <Name> template]");
    return false;
  }
  if (!IsDottedName(words[0]) || !IsDottedName(words[1]))
  {
    outError =
        LineError(inLineNumber, "'" + words[0] + " " + words[1] + "' is not a class path and object name");
    return false;
  }
  outObject.mClass = WideOf(words[0]);
  outObject.mName = WideOf(words[1]);
  outObject.mIsTemplate = words.size() == 3;
  outObject.mLine = inLineNumber;
  return true;
}

bool ParseMember(const std::string& inLine, int32 inLineNumber, ZCSectorTextMember& outMember,
                 std::string& outError)
{
  // The first '=' splits the line, so a value may hold more of them.
  const size_t equals = inLine.find('=');
  if (equals == std::string::npos)
  {
    outError = LineError(inLineNumber, "expected '<member> = <value>' or '<member> += <value>'");
    return false;
  }
  // The '+' must touch the '='. In "a += b" the '=' is at 3 and the '+' at 2, giving the path "a";
  // "a + = b" leaves "a +", which is no path.
  const bool append = equals > 0 && inLine[equals - 1] == '+';
  const std::string path = Trim(inLine.substr(0, append ? equals - 1 : equals));
  if (!IsDottedName(path))
  {
    outError = LineError(inLineNumber, "'" + path + "' is not a member path");
    return false;
  }
  outMember.mPath = WideOf(path);
  // An empty value is accepted here; whether the member can take it is decided when the container
  // is built.
  outMember.mValue = WideOf(Trim(inLine.substr(equals + 1)));
  outMember.mIsAppend = append;
  outMember.mLine = inLineNumber;
  return true;
}

// "generate <Generator> [<word> ...]": the generator is looked up when the container is built.
bool ParseGenerate(const std::string& inLine, int32 inLineNumber, ZCSectorTextGenerate& outGenerate,
                   std::string& outError)
{
  std::vector<std::string> words = SplitWords(inLine);
  if (words.size() < 2 || !IsDottedName(words[1]))
  {
    outError = LineError(inLineNumber, "expected 'generate <Generator> [<word> ...]'");
    return false;
  }
  outGenerate.mGenerator = words[1];
  outGenerate.mArguments.assign(words.begin() + 2, words.end());
  outGenerate.mLine = inLineNumber;
  return true;
}

// Any '=' makes the line a member line, so a member called "generate" can still be set. It also
// means that a generator's words cannot contain '='.
bool IsGenerateLine(const std::string& inLine)
{
  return inLine.rfind("generate", 0) == 0 && (inLine.size() == 8 || IsBlank(inLine[8])) &&
         inLine.find('=') == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------

bool IsWholeNumber(const std::string& inText, int64 inMin, int64 inMax)
{
  // Reading inText[0] is defined for an empty string and gives a zero character; the next test
  // then refuses the text.
  size_t i = inText[0] == '-' || inText[0] == '+' ? 1 : 0;
  // Twelve digits at most, leading zeros included, so strtoll cannot overflow before the range is
  // compared.
  if (i >= inText.size() || inText.size() - i > 12)
    return false;
  for (size_t j = i; j < inText.size(); ++j)
  {
    if (inText[j] < '0' || inText[j] > '9')
      return false;
  }
  const int64 value = std::strtoll(inText.c_str(), nullptr, 10);
  return value >= inMin && value <= inMax;
}

bool IsFiniteNumber(const std::string& inText)
{
  // errno catches numbers out of double's range, such as "1e999". The letter test keeps out
  // hexadecimal forms, "inf" and "nan", which strtod would accept.
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(inText.c_str(), &end);
  return !inText.empty() && end == inText.c_str() + inText.size() && errno == 0 && std::isfinite(value) &&
         inText.find_first_of("xXnN") == std::string::npos;
}

// Whether the engine's conversion reads the text as the value written; checked before it runs,
// since it reads any text as some value.
bool IsValueTextValid(int32 inPrimitive, const std::string& inText, std::string& outWhat)
{
  switch (inPrimitive)
  {
    case ZODataType::EPDT_Byte:
      outWhat = "a whole number 0..255";
      return IsWholeNumber(inText, 0, 255);
    case ZODataType::EPDT_Short:
      outWhat = "a whole number -32768..32767";
      return IsWholeNumber(inText, -32768, 32767);
    case ZODataType::EPDT_Int:
      outWhat = "a 32-bit whole number";
      return IsWholeNumber(inText, INT32_MIN, INT32_MAX);
    case ZODataType::EPDT_UInt:
      outWhat = "a whole number 0..2147483647";
      return IsWholeNumber(inText, 0, INT32_MAX);
    case ZODataType::EPDT_Bool:
      outWhat = "true or false";
      return inText == "true" || inText == "false" || inText == "TRUE" || inText == "FALSE";
    case ZODataType::EPDT_Char:
      outWhat = "one character";
      return inText.size() == 1;
    case ZODataType::EPDT_Float:
    case ZODataType::EPDT_Double:
      outWhat = "a finite number";
      return IsFiniteNumber(inText);
    case ZODataType::EPDT_String:
      return true;
    case ZODataType::EPDT_ID:
      outWhat = "a name";
      return IsDottedName(inText) && inText.find('.') == std::string::npos;
    case ZODataType::EPDT_Class:
      outWhat = "an object path or None";
      return inText == "None" || IsDottedName(inText);
    // Covers records among others: a record is not written as one value but through its members,
    // as in mLocation.mX.
    default:
      outWhat = "no text form";
      return false;
  }
}

// A member path resolved inside an object: the member, the base its offset applies to and the
// element (0 for a single member).
struct ZCResolvedMember
{
  ZCMemberVar* mMember = nullptr;
  // The record or object that holds the member, not the member's own address; GetAddress combines
  // it with mIndex.
  void* mBase = nullptr;
  int32 mIndex = 0;
  // Set when a path ends at an array without naming an element. mIndex is then -1, and SetMember
  // accepts such a path for '+=' alone.
  bool mNamesWholeArray = false;
};

int32 ArrayLengthOf(ZCMemberVar* inMember, void* inBase)
{
  // A declared count of 1 or more is a fixed length. Otherwise the member is a dynamic array,
  // whose length is read from its header; the uint8 element type does not matter for that.
  if (inMember->mArrayCount >= 1)
    return inMember->mArrayCount;
  return reinterpret_cast<const ZUArray<uint8>*>(inMember->GetAddress(inBase, -1))->mCount;
}

// Walks the path one word at a time. For "mLocation.mX" the first pass finds mLocation and moves
// base and record into it; the second finds mX, reaches the end of the path and returns with base
// still at mLocation.
bool ResolveMember(ZORecord* inRecord, void* inBase, const std::string& inPath, ZCResolvedMember& outResolved,
                   std::string& outError)
{
  ZORecord* record = inRecord;
  void* base = inBase;
  size_t at = 0;
  for (;;)
  {
    const size_t dot = inPath.find('.', at);
    const std::string word = inPath.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    const std::u16string wideWord = WideOf(word);
    const ZUID id(wideWord.c_str(), 0);
    // A negative name index counts as an unknown name, so the record is not asked.
    ZCMemberVar* member = id.mNameIndex < 0 ? nullptr : record->GetMemberVar(id);
    if (!member || !member->mDataType)
    {
      outError = "no member '" + word + "' in " + Narrow(record->GetFullPath().GetCString());
      return false;
    }
    at = dot == std::string::npos ? inPath.size() : dot + 1;
    int32 index = 0;
    // True both for fixed arrays (count above 1) and for dynamic ones (count 0).
    const bool isArray = member->mArrayCount != 1;
    bool wholeArray = false;
    if (isArray)
    {
      const size_t next = inPath.find('.', at);
      const std::string element =
          at < inPath.size() ? inPath.substr(at, next == std::string::npos ? std::string::npos : next - at)
                             : "";
      // A word that is not a number is left unread: the path then names the whole array, and the
      // leftover word fails below as a step into something without members.
      if (!element.empty() && IsWholeNumber(element, 0, INT32_MAX))
      {
        index = static_cast<int32>(std::strtol(element.c_str(), nullptr, 10));
        // The index is checked before any address is formed from it. Elements appended by earlier
        // lines count, so the order of member lines matters.
        if (index >= ArrayLengthOf(member, base))
        {
          outError = "element " + element + " of '" + word + "' does not exist (length " +
                     std::to_string(ArrayLengthOf(member, base)) + ")";
          return false;
        }
        at = next == std::string::npos ? inPath.size() : next + 1;
      }
      else
      {
        wholeArray = true;
      }
    }
    if (at >= inPath.size())
    {
      outResolved.mMember = member;
      outResolved.mBase = base;
      outResolved.mIndex = wholeArray ? -1 : index;
      outResolved.mNamesWholeArray = wholeArray;
      return true;
    }
    // Steps go into records held in place; an object reference is not followed.
    if (wholeArray || member->mDataType->mPrimitiveDataType != ZODataType::EPDT_Record)
    {
      outError = "'" + word + "' has no members to step into";
      return false;
    }
    base = member->GetAddress(base, index);
    record = static_cast<ZORecord*>(member->mDataType);
  }
}

// One zero element more at the end of a dynamic array member, whatever its element type (a
// zero value is a valid empty value of every type).
bool AppendZeroElement(ZCMemberVar* inMember, void* inBase)
{
  ZUArray<uint8>& array = *reinterpret_cast<ZUArray<uint8>*>(inMember->GetAddress(inBase, -1));
  const uint64 room = inMember->mDataType->GetCalcdSizeInRecord();
  // Computed in 64 bits so that the limit test sees the true size. With 12-byte elements and 100
  // present, 12 * 101 = 1212 bytes are needed.
  const uint64 bytes = room * static_cast<uint64>(array.mCount + 1);
  if (room == 0 || bytes > static_cast<uint64>(INT32_MAX))
    return false;
  uint8* data = static_cast<uint8*>(ZFAlloc(static_cast<int32>(bytes), 8));
  if (!data)
    return false;
  // The elements move as raw bytes and the old block is freed without destroying them, so whatever
  // they own passes to the new block.
  if (array.mCount > 0)
    ZFMemCopy(data, array.mData, room * static_cast<uint64>(array.mCount));
  ZFMemZero(data + room * static_cast<uint64>(array.mCount), room);
  uint8* old = array.mData;
  const int32 count = array.mCount + 1;
  // The array's words are set directly: the element type is known only to the reflection.
  struct Words
  {
    uint8* mData;
    int32 mCount;
    int32 mCapacity;
  };
  static_assert(sizeof(Words) == sizeof(ZUArray<uint8>), "arrays are three words");
  Words* words = reinterpret_cast<Words*>(&array);
  // The array points at the new block before the old one is freed. Capacity equals the count, so
  // each append here allocates again.
  words->mData = data;
  words->mCount = count;
  words->mCapacity = count;
  if (old)
    ZFFree(old);
  return true;
}

// Resolves the path, grows the array for '+=', checks the value's text and then lets the engine
// convert it. A value refused after '+=' leaves the new element behind, and the failed build then
// gives up the whole container.
bool SetMember(ZOObject* inObject, const ZCSectorTextMember& inMember, std::string& outError)
{
  const std::string path = Narrow(inMember.mPath);
  const std::string value = Narrow(inMember.mValue);
  ZCResolvedMember resolved;
  if (!ResolveMember(inObject->mClass, inObject, path, resolved, outError))
  {
    outError = LineError(inMember.mLine, outError);
    return false;
  }
  ZCMemberVar* member = resolved.mMember;
  if (inMember.mIsAppend)
  {
    // Both conditions are needed: a fixed array cannot grow, and a path such as "mItems.2" names
    // one element, not the array.
    if (member->mArrayCount != 0 || !resolved.mNamesWholeArray)
    {
      outError = LineError(inMember.mLine, "'" + path + "' is not a dynamic array: '+=' appends to one");
      return false;
    }
    if (!AppendZeroElement(member, resolved.mBase))
    {
      outError = LineError(inMember.mLine, "'" + path + "' cannot grow");
      return false;
    }
    // The value goes to the new last element: a length of 3 becomes 4 and the index is 3.
    resolved.mIndex = ArrayLengthOf(member, resolved.mBase) - 1;
    // '+=' with no value keeps the zero element, which later lines can fill by index. This is how
    // an element that is a record gets its members.
    if (value.empty())
      return true;
  }
  else if (resolved.mNamesWholeArray)
  {
    outError = LineError(inMember.mLine, "'" + path + "' is an array: name an element or append with '+='");
    return false;
  }
  const int32 primitive = member->mDataType->mPrimitiveDataType;
  std::string what;
  if (!IsValueTextValid(primitive, value, what))
  {
    outError = LineError(inMember.mLine, "'" + value + "' is not a value of '" + path + "' (" + what + ")");
    return false;
  }
  // Taken after the append, which may have moved the array's elements to another block.
  void* address = member->GetAddress(resolved.mBase, resolved.mIndex);
  // None is written directly, because after the conversion below a null reference is taken to mean
  // that the object was not found.
  if (primitive == ZODataType::EPDT_Class && value == "None")
  {
    *static_cast<ZOObject**>(address) = nullptr;
    return true;
  }
  ZORecord::SetMemberVarFromString(resolved.mBase, member, resolved.mIndex, inMember.mValue.c_str());
  if (primitive == ZODataType::EPDT_Class && !*static_cast<ZOObject**>(address))
  {
    outError = LineError(inMember.mLine, "no object '" + value + "' of class " +
                                             Narrow(member->mDataType->GetFullPath().GetCString()));
    return false;
  }
  return true;
}

// Clears the flag that the build set on each object and frees nothing itself; ZFWriteSectorFile
// collects garbage after a failed build.
void ReleaseBuilt(const std::vector<ZOObject*>& inObjects)
{
  for (ZOObject* object : inObjects)
    object->ClearFlags(EOF_IsLoadedForEditing);
}
}  // namespace

// Reads line by line and hands each line to the parser for its kind. outText is emptied first, and
// after an error it may hold the blocks read up to there, so use it only when the result is true.
bool ZFParseSectorText(const char* inData, size_t inSize, ZCSectorText& outText, std::string& outError)
{
  outText.mObjects.clear();
  std::set<std::string> names;
  int32 lineNumber = 0;
  size_t at = 0;
  while (at < inSize)
  {
    ++lineNumber;
    size_t end = at;
    while (end < inSize && inData[end] != '\n')
      ++end;
    size_t length = end - at;
    // Accepts "\r\n" line ends by dropping one '\r'; one anywhere else fails the character check
    // below.
    if (length > 0 && inData[at + length - 1] == '\r')
      --length;
    if (length > kMaxSectorTextLine)
    {
      outError = LineError(lineNumber, "longer than " + std::to_string(kMaxSectorTextLine) + " characters");
      return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
      // The unsigned cast makes bytes from 0x80 upward compare as large values and not as negative
      // ones. Comment lines are checked too.
      const unsigned char c = static_cast<unsigned char>(inData[at + i]);
      if ((c < 0x20 && c != '\t') || c > 0x7e)
      {
        outError = LineError(lineNumber, "character " + std::to_string(c) + " is not printable 7-bit text");
        return false;
      }
    }
    const std::string line = Trim(std::string(inData + at, length));
    // Steps past the newline. On a last line without one this goes beyond inSize, which ends the
    // loop.
    at = end + 1;
    // '#' starts a comment at the beginning of a line only, so a value may contain it.
    if (line.empty() || line[0] == '#')
      continue;
    if (line[0] == '[')
    {
      ZCSectorTextObject object;
      if (!ParseHeader(line, lineNumber, object, outError))
        return false;
      const std::string name = Narrow(object.mName);
      // Names are unique over the whole text, whatever the class, because each becomes an object
      // path in the container.
      if (!names.insert(name).second)
      {
        outError = LineError(lineNumber, "object '" + name + "' is declared twice");
        return false;
      }
      // "A.B.C" needs "A.B" above it. Objects are made in text order, so the outer one exists by
      // the time the inner one is made.
      const size_t lastDot = name.rfind('.');
      if (lastDot != std::string::npos && !names.count(name.substr(0, lastDot)))
      {
        outError = LineError(lineNumber,
                             "object '" + name.substr(0, lastDot) + "' is not declared above '" + name + "'");
        return false;
      }
      outText.mObjects.push_back(std::move(object));
      continue;
    }
    if (outText.mObjects.empty())
    {
      outError = LineError(lineNumber, "a member line before the first [<Class> <Name>] block");
      return false;
    }
    if (IsGenerateLine(line))
    {
      ZCSectorTextGenerate generate;
      if (!ParseGenerate(line, lineNumber, generate, outError))
        return false;
      // Members and generate lines go to separate lists, so their order relative to each other
      // within a block is not kept.
      outText.mObjects.back().mGenerates.push_back(std::move(generate));
      continue;
    }
    ZCSectorTextMember member;
    if (!ParseMember(line, lineNumber, member, outError))
      return false;
    outText.mObjects.back().mMembers.push_back(std::move(member));
  }
  return true;
}

ZOContainer* ZFBuildSectorContainer(const ZChar* inContainerName, const ZCSectorText& inText,
                                    std::string& outError)
{
  const std::u16string containerName(inContainerName);
  if (!IsDottedName(Narrow(containerName)) || containerName.find(u'.') != std::u16string::npos)
  {
    outError = "'" + Narrow(containerName) + "' is not a container name";
    return nullptr;
  }
  // An object already marked as garbage does not block the name.
  if (ZOObject* existing = ZFFindObject(inContainerName); existing && !existing->IsGarbage())
  {
    outError = "a container '" + Narrow(containerName) + "' is loaded already";
    return nullptr;
  }
  ZOContainer* container = ZFCreateContainerAtPath(inContainerName, nullptr, nullptr);
  if (!container)
  {
    outError = "the container '" + Narrow(containerName) + "' could not be made";
    return nullptr;
  }
  container->SetFlags(EOF_IsLoadedForEditing);
  // built includes the container for release on failure; objects leaves it out, so objects[i]
  // matches inText.mObjects[i] in the loops below.
  std::vector<ZOObject*> built{container};
  std::vector<ZOObject*> objects;
  for (const ZCSectorTextObject& entry : inText.mObjects)
  {
    ZOClass* objectClass = ZFFindClass(entry.mClass.c_str());
    if (!objectClass || !objectClass->mInPlaceConstructor)
    {
      outError =
          LineError(entry.mLine, "no class '" + Narrow(entry.mClass) + "' that objects can be made of");
      ReleaseBuilt(built);
      return nullptr;
    }
    const std::u16string path = containerName + u"." + entry.mName;
    ZOObject* object = ZFCreateObjectAtPath(objectClass, path.c_str(), nullptr, nullptr,
                                            entry.mIsTemplate ? static_cast<uint32>(EOF_IsTemplate) : 0u);
    if (!object)
    {
      outError = LineError(entry.mLine, "the object '" + Narrow(path) + "' could not be made");
      ReleaseBuilt(built);
      return nullptr;
    }
    object->SetFlags(EOF_IsLoadedForEditing);
    built.push_back(object);
    objects.push_back(object);
  }
  // A second pass, so that a member can refer to an object declared further down, as a sector's
  // mEntities does.
  for (size_t i = 0; i < objects.size(); ++i)
  {
    for (const ZCSectorTextMember& member : inText.mObjects[i].mMembers)
    {
      if (!SetMember(objects[i], member, outError))
      {
        ReleaseBuilt(built);
        return nullptr;
      }
    }
  }
  // An entity's donks are its own children (the world asserts it when they enter it): a donk
  // written at the container's top level with an owner moves under that owner.
  for (ZOObject* object : objects)
  {
    if (!object->IsOfClass(ZOVisibleDonk::sClass))
      continue;
    ZOObject* owner = static_cast<ZOVisibleDonk*>(object)->mOwner;
    // Moves a donk only if its owner lies in this container and does not hold it already.
    if (owner && owner != object->mLocalContainer && owner->GetAbsoluteContainer() == container)
      object->mLocalContainer = owner;
  }
  // Generators run after all members are set, because one may read them: the CSG box is rebuilt
  // from extents given in the text.
  for (size_t i = 0; i < objects.size(); ++i)
  {
    for (const ZCSectorTextGenerate& generate : inText.mObjects[i].mGenerates)
    {
      const ZCSectorGenerator* generator = ZFFindSectorGenerator(generate.mGenerator);
      // A text left in why marks a failure. The prefix added for a refused call makes it non-empty
      // even if the generator gave no reason.
      std::string why;
      if (!generator)
        why = "no generator '" + generate.mGenerator + "'";
      else if (!objects[i]->IsOfClass(generator->mClass()))
        why = "'" + generate.mGenerator + "' does not make the contents of a " + Narrow(inText.mObjects[i].mClass);
      else if (!generator->mFunction(objects[i], generate.mArguments, why))
        why = "'" + generate.mGenerator + "': " + why;
      if (!why.empty())
      {
        outError = LineError(generate.mLine, why);
        ReleaseBuilt(built);
        return nullptr;
      }
    }
  }
  // A sector file keeps each entity's transforms and loading does not rebuild them, so build
  // them here from location, rotation and scale, as placing the entity in the editor does.
  // The transforms come from the angle tables (made here when the caller has none).
  const bool madeTables = gCosTable == nullptr;
  // If a generator made the tables already, they are not freed here and remain for the save.
  if (madeTables)
    ZFInitTrigTables();
  for (ZOObject* object : objects)
  {
    if (!object->IsTemplate() && object->IsOfClass(ZEEntity::sClass))
      static_cast<ZEEntity*>(object)->UpdateTransforms();
  }
  if (madeTables)
    ZFFreeTrigTables();
  // The container and its objects keep the editing flag; saving and unloading are up to the
  // caller.
  return container;
}

bool ZFWriteSectorFile(const ZChar* inContainerName, const ZCSectorText& inText, const ZChar* inFile,
                       std::string& outError)
{
  if (!gFileManager)
  {
    outError = "no file manager";
    return false;
  }
  ZOContainer* container = ZFBuildSectorContainer(inContainerName, inText, outError);
  if (!container)
  {
    ZFCollectGarbage();
    return false;
  }
  // Save is given no path, so the file name has to be registered first.
  gFileManager->SetContainerFileName(container->mID, ZUString(inFile));
  container->mNeedsSave = 1;
  const bool saved = container->Save(EFSM_UserRequested) != 0;
  if (!saved)
    outError = "the container could not be written to " + Narrow(inFile);
  // Unloads after a failed save as well, since a build refuses the name of a container that is
  // still loaded.
  container->Unload();
  return saved;
}

// Writes a text of inEntityCount entities, each with one cube donk, on a square grid 4 units
// apart. inName must be the container name used for the build, because the references are full
// paths.
std::string ZFMakeGeneratedSectorText(const char* inName, int32 inEntityCount)
{
  std::string text;
  text.reserve(static_cast<size_t>(inEntityCount) * 400 + 256);
  char line[256];
  text += "[Engine.ZOSector Sector]\n";
  for (int32 i = 0; i < inEntityCount; ++i)
  {
    std::snprintf(line, sizeof(line), "mEntities += %s.Entity%d\n", inName, i);
    text += line;
  }
  // The smallest square that holds them all: 10 entities give side 4, so entity 5 stands at x = 4,
  // y = 4. Zero entities give 1.
  const int32 side =
      inEntityCount > 0 ? static_cast<int32>(std::ceil(std::sqrt(static_cast<double>(inEntityCount)))) : 1;
  for (int32 i = 0; i < inEntityCount; ++i)
  {
    const int32 x = (i % side) * 4;
    const int32 y = (i / side) * 4;
    std::snprintf(line, sizeof(line),
                  "[Engine.ZEEntity Entity%d]\nmLocation.mX = %d\nmLocation.mY = %d\n"
                  "mVisibleDonks += %s.Donk%d\nmMainDonk = %s.Donk%d\n",
                  i, x, y, inName, i, inName, i);
    text += line;
    // The donk is declared at the top level and names its owner, so the build moves it under its
    // entity. The cube mesh has to be found when the text is built, or the line fails.
    std::snprintf(line, sizeof(line),
                  "[Engine.ZORigidMeshDonk Donk%d]\nmOwner = %s.Entity%d\nmIsMovementBlocking = true\n"
                  "mIsMovementColliding = true\nmRigidMesh = ZarnithObjects.CubeMesh\n",
                  i, inName, i);
    text += line;
  }
  return text;
}
