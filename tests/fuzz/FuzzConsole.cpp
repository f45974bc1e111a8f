// The object model's console on arbitrary command lines over a small object graph: a root
// container holding a holder with items in every reference shape, a self-referring link, an
// object held through an interface and a nested container. No file manager exists, so nothing is read from or written to disk, and
// message boxes are answered from the input (the DELETE question) or cancelled.
//
// The console reaches every object by design. The harness keeps the runs meaningful by not
// handing it lines that would destroy or rewrite the program's own objects: DELETE, UNLOAD, SAVE
// and SET only go through on objects made during the run (or on names that find nothing), and SET
// never names a member of the object header (class, identity, table slot, flags, containers,
// template), whose text form is not a way to change them.
#include "tests/fuzz/FuzzTarget.h"

#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ReflectionConsole.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/MemberVarTestTypes.h"

namespace
{
const size_t kMaxLines = 16;
const size_t kMaxLineLength = 512;

std::unordered_set<ZOObject*> sProgramObjects;
int sDeleteAnswer = EMBA_OK;

int AnswerBox(const ZChar*, const ZChar* inCaption, uint32)
{
  if (inCaption && ZFStrCmp(inCaption, u"Hope you know what you're doing!") == 0)
    return sDeleteAnswer;
  return EMBA_Cancel;
}

void InitConsoleOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTRegisterMemberVarTestTypesOnce();
  ZFSetMessageBoxResponder(AnswerBox);
  for (ZOObject* object : ZOObject::sObjectTable)
    if (object)
      sProgramObjects.insert(object);
}

template <class T>
T* Make(const ZChar* inName, ZOObject* inContainer, ZOClass* inClass = T::sClass)
{
  T* object =
      static_cast<T*>(ZFCreateObject(inClass, ZUID(inName, 1), inContainer, ZO_NO_TEMPLATE, nullptr, 0));
  ZT_FUZZ_CHECK(object != nullptr);
  object->SetIsRoot(true);
  return object;
}

void MakeFixture()
{
  ZOContainer* box = Make<ZOContainer>(u"FuzzBox", nullptr);
  ZTHolder* player = Make<ZTHolder>(u"Player", box);
  ZTItem* item = Make<ZTItem>(u"Item", box);
  ZTItem* spare = Make<ZTItem>(u"Spare_2", box);
  item->mName = ZUString(u"Blade");
  player->mBest = item;
  player->mItems.Append(item);
  player->mItems.Append(spare);
  player->mFixedItems[1] = spare;
  player->mInner.mRef = spare;
  new (player->mInners.AddEmpty()) ZTInner();
  player->mInners[0].mRef = item;
  ZTLink* link = Make<ZTLink>(u"Link", box);
  link->mNext = link;
  ZOContainer* shelf = Make<ZOContainer>(u"Shelf", box);
  Make<ZTItem>(u"Cup", shelf);
  // References through an interface point into their objects.
  ZTPointer* pointer = Make<ZTPointer>(u"Pointer", box);
  ZTPointee* pointee = Make<ZTPointee>(u"Pointee", box);
  pointer->mPointable = pointee;
  pointer->mPointables.Append(pointee);
  pointer->mPointables.Append(nullptr);
}

// Everything the run made goes, whatever flags the commands left on it.
void DropRunObjects()
{
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && !sProgramObjects.count(object))
    {
      object->ClearFlags(EGCM_Roots);
      object->SetIsGarbage(true);
    }
  }
  ZFCollectGarbage();
}

bool NamesHeaderMember(const ZUString& inPath)
{
  const ZChar* segment = inPath.GetCString();
  for (;;)
  {
    const int32 dot = ZFFindChar(segment, u'.');
    const ZUString head = dot < 0 ? ZUString(segment) : ZUString(segment, dot);
    const ZUID id(head.GetCString(), 0);
    for (int32 i = 0; i < ZOObject::sClass->mMemberVars.GetLength(); ++i)
    {
      if (id.mNameIndex >= 0 && ZOObject::sClass->mMemberVars[i].mID == id)
        return true;
    }
    if (dot < 0)
      return false;
    segment += dot + 1;
  }
}

bool IsProgramObject(ZOObject* inObject)
{
  return inObject && inObject != ZO_LOAD_PENDING && sProgramObjects.count(inObject) != 0;
}

// Whether the harness hands the line on (see the top of the file).
bool IsWithinFixture(const ZChar* inLine)
{
  const ZChar* cursor = inLine;
  ZUString word;
  ZFGetNextWord(word, cursor);
  ZUString target;
  ZFGetNextWord(target, cursor);
  if (target.GetStringLength() == 0)
    return true;
  const bool isDelete = ZFStrICmp(word.GetCString(), u"DELETE") == 0;
  const bool isUnload = ZFStrICmp(word.GetCString(), u"UNLOAD") == 0;
  const bool isSave = ZFStrICmp(word.GetCString(), u"SAVE") == 0;
  const bool isSet = ZFStrICmp(word.GetCString(), u"SET") == 0;
  if (isDelete || isUnload || isSave)
    return !IsProgramObject(ZFFindObject(target.GetCString()));
  if (isSet)
  {
    ZUString path;
    ZFGetNextWord(path, cursor);
    return !IsProgramObject(ZFGetObjectByPathOrID(target.GetCString())) && !NamesHeaderMember(path);
  }
  return true;
}

bool IsCommandWord(const ZChar* inLine)
{
  const ZChar* cursor = inLine;
  ZUString word;
  ZFGetNextWord(word, cursor);
  for (const ZChar* command :
       {u"DELETE", u"LOAD", u"UNLOAD", u"SAVE", u"SAVEALL", u"GET", u"SET", u"QUIT", u"Q", u"OBJECTCOUNT"})
  {
    if (ZFStrICmp(word.GetCString(), command) == 0)
      return true;
  }
  return false;
}
}  // namespace

// Input: one byte of settings (bit 0 editor mode, bit 1 the DELETE question is cancelled), then
// UTF-16 lines ended by a newline or a 0 unit.
static int FuzzConsole(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  InitConsoleOnce();
  ZTFuzzInput input(inData, inSize);
  const uint8_t settings = input.Byte();
  const int32 savedEditor = gIsEditor;
  gIsEditor = settings & 1;
  sDeleteAnswer = (settings & 2) ? EMBA_Cancel : EMBA_OK;

  std::vector<std::vector<ZChar>> lines(1);
  while (!input.AtEnd() && lines.size() <= kMaxLines)
  {
    const ZChar unit = input.Take<ZChar>();
    if (unit == 0 || unit == u'\n' || lines.back().size() >= kMaxLineLength)
      lines.emplace_back();
    else
      lines.back().push_back(unit);
  }

  MakeFixture();
  for (std::vector<ZChar>& line : lines)
  {
    line.push_back(0);
    if (!IsWithinFixture(line.data()))
      continue;
    const int taken = ZFExecuteReflectionCommand(line.data());
    ZT_FUZZ_CHECK(taken == (IsCommandWord(line.data()) ? 1 : 0));
  }
  DropRunObjects();
  for (ZOObject* object : ZOObject::sObjectTable)
    ZT_FUZZ_CHECK(!object || sProgramObjects.count(object));

  gIsEditor = savedEditor;
  gIsRunning = 1;
  return 0;
}

ZT_FUZZ_TARGET(console, FuzzConsole)
