/*
 * Binding walks the rows of one module and writes through them: RegisterCreator fills the creator
 * and size tables, BindRecord and BindClass store the found type objects in each row's static, and
 * CheckLayout then reads those statics back to compare sizes and member offsets. Each step returns
 * false both for a reported failure and for a cleared running flag, and ZFBindModule returns at
 * the first false. CheckMember does the offset comparison for CheckLayout and for
 * ZFCheckCompiledMemberOffsets, with a MemberCheck carrying the differences between the two.
 */
#include "foundation/object/ModuleBinding.h"

#include <cstdio>
#include <initializer_list>

#include "foundation/core/GlobalFunctions.h"
#include "foundation/object/ObjectIterators.h"

namespace
{
// Type and member names are plain ASCII identifiers; a longer name is cut.
constexpr int32 kNameChars = 256;
constexpr int32 kTextChars = 1024;

void Narrow(const ZChar* inText, char* outText)
{
  // The output buffer must hold kNameChars characters: the loop stops at index 255 at the latest,
  // which leaves room for the terminator. A null text gives an empty string.
  int32 i = 0;
  for (; inText && inText[i] && i < kNameChars - 1; ++i)
    outText[i] = static_cast<char>(inText[i] < 0x80 ? inText[i] : '?');
  outText[i] = 0;
}

// "<Module>.<Infix><Name>", cut to the buffer.
void JoinPath(const ZChar* inModule, const ZChar* inInfix, const ZChar* inName, ZChar* outPath)
{
  // One length runs across all four parts, so the cut applies to the whole path, and a null part
  // adds nothing. Module "Game", infix "ZCPB" and name "Fire" give "Game.ZCPBFire".
  int32 length = 0;
  for (const ZChar* part : {inModule, u".", inInfix, inName})
    for (; part && *part && length < kTextChars - 1; ++part)
      outPath[length++] = *part;
  outPath[length] = 0;
}

const char* StaticName(const ZCTypeRow& inRow)
{
  return inRow.IsClass() ? "sClass" : "sRecord";
}

// Travels through mVisitMembers as an untyped pointer. mStopped is the way the outcome gets back
// to the function that started the visit.
struct MemberCheck
{
  const ZCTypeRow* mRow;
  ZORecord* mType;
  const char* mSource;
  int32 (*mIsRunning)();
  bool mStopped;
  // While the type is being read its parent is not linked yet: only its own members are looked at.
  bool mOwnOnly;
};

// Unlike GetMemberVar, this does not climb to the parents, so it works before mParent is set.
const ZCMemberVar* FindOwnMember(ZORecord* inType, const ZUID& inID)
{
  for (const ZCMemberVar& member : inType->mMemberVars)
    if (member.mID == inID)
      return &member;
  return nullptr;
}

bool CheckMember(void* ioContext, const ZChar* inName, uint32 inCompiledOffset)
{
  MemberCheck& check = *static_cast<MemberCheck*>(ioContext);
  // The flag is read before each member, and a stop is recorded like a failure, but without an
  // assertion text.
  if (!check.mIsRunning())
  {
    check.mStopped = true;
    return false;
  }
  // A member the data lacks fails like a moved one instead of being read through null.
  const ZUID id(inName, 1);
  const ZCMemberVar* member = check.mOwnOnly ? FindOwnMember(check.mType, id) : check.mType->GetMemberVar(id);
  if (member && member->mOffset == inCompiledOffset)
    return true;
  char type[kNameChars];
  char name[kNameChars];
  char text[kTextChars];
  Narrow(check.mRow->mName, type);
  Narrow(inName, name);
  // The type name and the member name used twice take at most 255 characters each, 765 together;
  // with about 140 characters of fixed text the result still fits kTextChars.
  std::snprintf(text, sizeof(text),
                "%s::%s->GetMemberVar( ZUID( L\"%s\" ) )->mOffset == ( ZPUInt ) ( ( ( ZPByte* ) & "
                "( sampleObjectPtr->%s ) ) - ( ( ZPByte* ) sampleObjectPtr ) )",
                type, StaticName(*check.mRow), name, name);
  ZFAssertFailed(text, check.mSource, __LINE__);
  check.mStopped = true;
  return false;
}

// Phase 4 for one type; false when the binding stops here.
bool CheckLayout(const ZCTypeRow& inRow, const char* inSource, int32 (*inIsRunning)())
{
  // Phase 2 or 3 must have stored this row's type already; the static is read here without a null
  // test.
  ZORecord* type = *inRow.mStaticType;
  if (!inIsRunning())
    return false;
  if (inRow.mKind != ETRK_Interface && type->mSize != inRow.mSize)
  {
    ZFFailCompiledSizeCheck(inRow.mName, inRow.IsClass(), inSource, __LINE__);
    return false;
  }
  // The last value leaves mOwnOnly false: the parents are linked by now, so the lookup may go
  // through them.
  MemberCheck check = {&inRow, type, inSource, inIsRunning, false, false};
  inRow.mVisitMembers(&CheckMember, &check);
  return !check.mStopped;
}

// CheckMember calls mIsRunning without a null test, so a check that has no running flag passes
// this. A stop then means a failed member and nothing else.
int32 AlwaysRunning()
{
  return 1;
}

// The line comes from the caller, so the report tells a failed record lookup from a failed class
// lookup.
void FailLookup(const ZCTypeRow& inRow, const char* inSource, int inLine)
{
  char type[kNameChars];
  char text[kTextChars];
  Narrow(inRow.mName, type);
  std::snprintf(text, sizeof(text), "%s::%s", type, StaticName(inRow));
  ZFAssertFailed(text, inSource, inLine);
}
}  // namespace

void ZFFailCompiledSizeCheck(const ZChar* inName, bool inIsClass, const char* inSource, int inLine)
{
  char type[kNameChars];
  char text[kTextChars];
  Narrow(inName, type);
  std::snprintf(text, sizeof(text), "sizeof( %s ) == %s::%s->mSize", type, type,
                inIsClass ? "sClass" : "sRecord");
  ZFAssertFailed(text, inSource, inLine);
}

bool ZFCheckCompiledMemberOffsets(const ZCTypeRow& inRow, ZORecord* inType, const char* inSource)
{
  MemberCheck check = {&inRow, inType, inSource, &AlwaysRunning, false, true};
  inRow.mVisitMembers(&CheckMember, &check);
  return !check.mStopped;
}

namespace
{
void RegisterCreator(const ZCTypeRow& inRow, const char* inSource)
{
  if (!inRow.IsClass())
    return;
  const ZUID id(inRow.mName, 1);
  if (inRow.mCreator)
    sClassCreators.Set(id, inRow.mCreator);
  // Interfaces get no size entry, in keeping with CheckLayout, which does not compare their size
  // either.
  if (inRow.mKind != ETRK_Interface)
    sClassCompiledSizes.Set(id, ZCCompiledClassSize{inRow.mSize, inSource, &inRow});
}

// Phase 2 for one record; false when the binding stops here.
bool BindRecord(const ZCModuleTypes& inModule, const ZCTypeRow& inRow, const char* inSource,
                int32 (*inIsRunning)())
{
  if (!inIsRunning())
    return false;
  ZChar path[kTextChars];
  JoinPath(inModule.mName, u"", inRow.mName, path);
  ZORecord* record = ZFFindRecord(path);
  if (!record)
  {
    FailLookup(inRow, inSource, __LINE__);
    return false;
  }
  *inRow.mStaticType = record;
  return true;
}

// Phase 3 for one class; false when the binding stops here.
bool BindClass(const ZCModuleTypes& inModule, const ZCTypeRow& inRow, const char* inSource,
               int32 (*inIsRunning)())
{
  if (!inIsRunning())
    return false;
  ZChar path[kTextChars];
  JoinPath(inModule.mName, u"", inRow.mName, path);
  ZOClass* theClass = ZFFindClass(path);
  if (!theClass)
  {
    FailLookup(inRow, inSource, __LINE__);
    return false;
  }
  *inRow.mStaticType = theClass;
  ZORecord* parentType = theClass->mParent;
  // The parent link is typed as a record, so its kind is tested before the cast. Without a class
  // parent the function array and map stay as they were loaded.
  if (parentType && parentType->IsOfClass(ZOClass::sClass))
  {
    ZOClass* parent = static_cast<ZOClass*>(parentType);
    // These assignments replace the whole array and map, so they must come before the class's own
    // functions are appended. The parent must be fully bound by then, or the child would copy an
    // incomplete table.
    theClass->mMemberFunctions = parent->mMemberFunctions;
    theClass->mReceiveFunctionMap = parent->mReceiveFunctionMap;
    // A class defined in data alone is made by its parent's creator.
    if (!theClass->mInPlaceConstructor)
      theClass->mInPlaceConstructor = parent->mInPlaceConstructor;
  }
  for (int32 f = 0; f < inRow.mFunctionCount; ++f)
  {
    // A stop here leaves the static set and the class with just the functions appended so far.
    if (!inIsRunning())
      return false;
    const ZCFunctionRow& function = inRow.mFunctions[f];
    // The buffer that held the class path is reused; theClass was looked up before, so the old
    // text is no longer needed.
    JoinPath(inModule.mName, u"ZCPB", function.mName, path);
    ::new (static_cast<void*>(theClass->mMemberFunctions.AddEmpty()))
        ZCMemberFunction(function.mInvoke, ZFFindRecord(path));
    // The index is taken after the append. If the parent has 5 functions with one named Fire at
    // index 2, a Fire declared here becomes entry 5 and the name maps to 5, while entry 2 remains
    // the parent's.
    theClass->mReceiveFunctionMap.Set(ZUID(function.mName, 1), theClass->mMemberFunctions.GetLength() - 1);
  }
  return true;
}
}  // namespace

void ZFBindModule(const ZCModuleTypes& inModule, const char* inSource, int32 (*inIsRunning)())
{
  // Phase 1: before any lookup, which may load a class type and take its creator.
  for (int32 i = 0; i < inModule.mCount; ++i)
    RegisterCreator(inModule.mRows[i], inSource);

  if (inModule.mBindInRowOrder)
  {
    // Phases 2 and 3 together, then 4, each in row order.
    for (int32 i = 0; i < inModule.mCount; ++i)
    {
      const ZCTypeRow& row = inModule.mRows[i];
      if (!(row.IsClass() ? BindClass(inModule, row, inSource, inIsRunning)
                          : BindRecord(inModule, row, inSource, inIsRunning)))
        return;
    }
    // Layout waits until every row is bound, because CheckLayout needs the statics.
    for (int32 i = 0; i < inModule.mCount; ++i)
      if (!CheckLayout(inModule.mRows[i], inSource, inIsRunning))
        return;
    return;
  }

  // Phase 2.
  for (int32 i = 0; i < inModule.mCount; ++i)
    if (!inModule.mRows[i].IsClass() && !BindRecord(inModule, inModule.mRows[i], inSource, inIsRunning))
      return;

  // Phase 3.
  for (int32 i = 0; i < inModule.mCount; ++i)
    if (inModule.mRows[i].IsClass() && !BindClass(inModule, inModule.mRows[i], inSource, inIsRunning))
      return;

  // Phase 4: records, then classes.
  for (const bool classes : {false, true})
  {
    // The first pass takes the rows that are not classes, the second the classes, so a wrong
    // record is reported before any class that might contain it.
    for (int32 i = 0; i < inModule.mCount; ++i)
    {
      const ZCTypeRow& row = inModule.mRows[i];
      if (row.IsClass() == classes && !CheckLayout(row, inSource, inIsRunning))
        return;
    }
  }
}
