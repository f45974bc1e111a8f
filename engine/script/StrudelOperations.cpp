/*
 * Decides which outputs of a script node fire, and runs the nodes that act outside the script:
 * named triggers, log lines, console commands and text expansion. A deciding node reads its pins
 * through the small Read helpers, compares or tests the values, and adds output indices to
 * ioOutputs, often by handing an output name to ZFAddOutputsNamed. Counters and the gate keep
 * their state in linked variables, not in the node. The timer works over time instead: input 0
 * creates an instance, Tick fires it when its period has passed, and input 1 stops it.
 */
#include "engine/script/StrudelOperations.h"

#include "engine/net/NetRole.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/TextExpander.h"

ZREFL_DEFINE_CLASS(ZOSOBinaryGate, ZOSOBINARYGATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSwitch, ZOSOSWITCH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSwitchByPlatform, ZOSOSWITCHBYPLATFORM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSwitchByNetworking, ZOSOSWITCHBYNETWORKING_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCompareInt, ZOSOCOMPAREINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCompareFloat, ZOSOCOMPAREFLOAT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCompareString, ZOSOCOMPARESTRING_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIsObjectNull, ZOSOISOBJECTNULL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOAreObjectsEqual, ZOSOAREOBJECTSEQUAL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIsEntityAlive, ZOSOISENTITYALIVE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIntCounter, ZOSOINTCOUNTER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFloatCounter, ZOSOFLOATCOUNTER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOTimer, ZOSOTIMER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSONamedTriggerFirer, ZOSONAMEDTRIGGERFIRER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLog, ZOSOLOG_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOExecute, ZOSOEXECUTE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOTextExpander, ZOSOTEXTEXPANDER_MEMBERS)

void ZFAddOutputsNamed(const ZOStrudelOperation* inOperation, const ZChar* inName, ZUArray<int32>* ioOutputs)
{
  // Find only: a name no identifier has yet names no output, and is not added.
  const ZUID name(inName, 0);
  // A negative index means the name was not found. Stopping here also keeps such an identifier
  // from being compared with the outputs.
  if (name.mNameIndex < 0)
    return;
  // The loop does not stop at the first match, so outputs that share a name all fire, in index
  // order.
  for (int32 o = 0; o < inOperation->mOutputs.GetLength(); ++o)
    if (inOperation->mOutputs[o].mID == name)
      ioOutputs->Append(o);
}

namespace
{
// Null when the node has no pin of that name, so every caller tests the result before using it.
ZCEditNetworkVariableIO* Pin(ZOStrudelOperation* inOperation, const ZChar* inName)
{
  return inOperation->FindVariableIO(ZUID(inName, 1));
}

int32 ReadInt(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  // The starting value is also the answer for a missing pin, so a node without the pin reads 0.
  // The float, object and text readers below follow the same pattern with 0.0, null and empty
  // text.
  int32 value = 0;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetInt(inEnvironment, value);
  return value;
}

float ReadFloat(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  float value = 0.0f;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetFloat(inEnvironment, value);
  return value;
}

ZOObject* ReadObject(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  ZOObject* value = nullptr;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetObject(inEnvironment, value);
  return value;
}

ZUString ReadString(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  ZUString value;
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetString(inEnvironment, value);
  return value;
}

void ReadStrings(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                 ZUArray<ZUString>& outValues)
{
  // The array is not cleared here, so callers pass a fresh one. A missing pin leaves it as it
  // came.
  if (ZCEditNetworkVariableIO* pin = Pin(inOperation, inName))
    pin->GetStrings(inEnvironment, outValues);
}

// ">", "<" or "=" (also when the comparison is unordered).
const ZChar* CompareFloats(float inA, float inB)
{
  // The returned text is the name of the output to fire, so it must match the names in the node's
  // mOutputs exactly.
  if (inA > inB)
    return u">";
  if (inB > inA)
    return u"<";
  return u"=";
}

const ZChar* CompareInts(int32 inA, int32 inB)
{
  return inA > inB ? u">" : inA < inB ? u"<" : u"=";
}

// The text without blanks, tabs or line ends at either end.
ZUString Trimmed(const ZUString& inText)
{
  const ZChar* text = inText.GetCString();
  // begin and end mark a half-open range. Two blanks, "say hi", a blank and a line end make 10
  // characters: begin stops at 2, end at 8, and 6 characters are kept. In an all-blank text begin
  // reaches end, the second loop does not run and the result is empty.
  int32 begin = 0;
  int32 end = inText.GetStringLength();
  auto blank = [](ZChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (begin < end && blank(text[begin]))
    ++begin;
  while (end > begin && blank(text[end - 1]))
    --end;
  ZUString trimmed;
  inText.GetSubString(trimmed, begin, end - begin);
  return trimmed;
}
}  // namespace

void ZOSOBinaryGate::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs)
{
  // The open or closed state lives in the linked variable, so nodes linked to the same variable
  // share one gate. Without the pin the value stays 0 and the gate counts as closed.
  ZCEditNetworkVariableIO* gate = Pin(this, u"GateCheck");
  int32 value = 0;
  if (gate)
    gate->GetInt(ioEnvironment, value);
  switch (inInput)
  {
    // Input 0 opens the gate, 1 closes it and 2 flips it. None of them adds an output. Any
    // non-zero value counts as open, so flipping 5 gives 0, and flipping 0 gives 1.
    case 0:
    case 1:
    case 2:
      if (gate)
        gate->SetInt(ioEnvironment, inInput == 0 ? 1 : inInput == 1 ? 0 : (value == 0 ? 1 : 0));
      break;
    case 3:
      // Input 3 is the impulse that wants to pass: it goes on to output 0 only while the gate is
      // open.
      if (value != 0)
        ioOutputs->Append(0);
      break;
    default:
      break;
  }
}

void ZOSOSwitch::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  const int32 count = mOutputs.GetLength();
  const int32 value = ReadInt(this, ioEnvironment, u"ToFire");
  // The value is matched against output names, not indices. With three outputs named "1" to "3", 2
  // fires the one named "2" and 4 stops here. Zero and negative values go on to the lookup and
  // fire only if an output bears that name.
  if (count == 0 || value > count)
    return;
  ZFAddOutputsNamed(this, ZUString::Format(u"%d", value).GetCString(), ioOutputs);
}

void ZOSOSwitchByPlatform::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = ZCByteColor{0, 145, 232, 255};
}

void ZOSOSwitchByPlatform::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  // The choice is fixed: output 0 fires on every run, and nothing is tested.
  ioOutputs->Append(0);
}

void ZOSOSwitchByNetworking::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = ZCByteColor{0, 165, 64, 255};
}

void ZOSOSwitchByNetworking::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  // Outputs are picked by index here, so their order in mOutputs matters: 1 for a network client,
  // 0 for everything else.
  ioOutputs->Append(ZFIsClient() ? 1 : 0);
}

void ZOSOCompareInt::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  // Exactly one of the three names comes out, so A 3 and B 5 fire the outputs named "<". An output
  // with a combined name such as "<=" would not match.
  ZFAddOutputsNamed(this, CompareInts(ReadInt(this, ioEnvironment, u"A"), ReadInt(this, ioEnvironment, u"B")),
                    ioOutputs);
}

void ZOSOCompareFloat::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  ZFAddOutputsNamed(this,
                    CompareFloats(ReadFloat(this, ioEnvironment, u"A"), ReadFloat(this, ioEnvironment, u"B")),
                    ioOutputs);
}

void ZOSOCompareString::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  const bool equal = ReadString(this, ioEnvironment, u"A") == ReadString(this, ioEnvironment, u"B");
  ZFAddOutputsNamed(this, equal ? u"Equal" : u"Unequal", ioOutputs);
}

void ZOSOIsObjectNull::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  ZFAddOutputsNamed(this, ReadObject(this, ioEnvironment, u"Object") ? u"NOT_NULL" : u"NULL", ioOutputs);
}

void ZOSOAreObjectsEqual::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  // This compares identity, not contents: two separate objects with the same values are NOT_EQUAL,
  // and two nulls are EQUAL.
  const bool equal = ReadObject(this, ioEnvironment, u"ObjectA") == ReadObject(this, ioEnvironment, u"ObjectB");
  ZFAddOutputsNamed(this, equal ? u"EQUAL" : u"NOT_EQUAL", ioOutputs);
}

void ZOSOIsEntityAlive::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  ZOObject* object = ReadObject(this, ioEnvironment, u"Entity");
  // The null test must come first, as the others go through the pointer. Only existence, being an
  // entity and the destroyed flag count, not health. No object, or an object that is not an
  // entity, fires DEAD.
  const bool alive = object && object->AsEntity() && !object->IsAnyFlags(EOF_IsDestroyed);
  ZFAddOutputsNamed(this, alive ? u"ALIVE" : u"DEAD", ioOutputs);
}

void ZOSOIntCounter::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  // Wrapping addition: a counter left running must not be undefined behaviour.
  const int32 total = static_cast<int32>(static_cast<uint32>(ReadInt(this, ioEnvironment, u"TotalCount")) +
                                         static_cast<uint32>(ReadInt(this, ioEnvironment, u"AmountToAddPerImpulse")));
  // The sum is stored before Threshold is read, so a Threshold linked to the same variable is
  // compared with the new total. With a total of 4, an amount of 1 and a threshold of 5, the node
  // stores 5 and fires "=".
  if (ZCEditNetworkVariableIO* pin = Pin(this, u"TotalCount"))
    pin->SetInt(ioEnvironment, total);
  ZFAddOutputsNamed(this, CompareInts(total, ReadInt(this, ioEnvironment, u"Threshold")), ioOutputs);
}

void ZOSOFloatCounter::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  const float count = ReadFloat(this, ioEnvironment, u"Count") + ReadFloat(this, ioEnvironment, u"Amount");
  if (ZCEditNetworkVariableIO* pin = Pin(this, u"Count"))
    pin->SetFloat(ioEnvironment, count);
  // The "=" output needs an exact match. Adding 0.1 ten times in single precision lands just above
  // 1.0, so a count can go from "<" to ">" without firing "=".
  ZFAddOutputsNamed(this, CompareFloats(count, ReadFloat(this, ioEnvironment, u"Threshold")), ioOutputs);
}

// ---- Timer ----

bool ZOSOTimer::ShouldInstance(int32 inInput)
{
  // Only input 0 starts a timer. Input 1, the abort, is handled in DoTheStrudel and must not
  // create an instance.
  return inInput == 0;
}

ZUOperationInstanceData* ZOSOTimer::CreateInstanceData(ZCStrudelEnvironment* ioEnvironment)
{
  // A linked value becomes the timer's own period, kept for later starts.
  if (ZCEditNetworkVariableIO* pin = Pin(this, u"Value"))
  {
    float seconds = 0.0f;
    // When GetFloat reports no value, the earlier period stays. The period is stored on the node
    // itself, so a new one also applies to instances of this timer already running.
    if (pin->GetFloat(ioEnvironment, seconds))
      mSecondsToWait = seconds;
  }
  // No extra data is needed: the elapsed time is kept in the instance's mDurationInstanced.
  return nullptr;
}

void ZOSOTimer::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs)
{
  // The input is tested first, so a start never removes an instance. Output 1 fires only if a
  // running instance was removed, so aborting an idle timer fires nothing.
  if (inInput == 1 && ioEnvironment->RemoveSustainedInstance(this))
    ioOutputs->Append(1);
}

bool ZOSOTimer::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance* ioInstance, ZUArray<int32>* ioOutputs)
{
  // The comparison is strict: with a period of 2.0 the timer waits at exactly 2.0 and fires at the
  // first tick beyond it.
  if (!(mSecondsToWait < ioInstance->mDurationInstanced))
    return false;
  ioOutputs->Append(0);
  if (!mRepeatUntilAborted)
    return true;
  // The time restarts from zero and the overshoot is dropped. With a period of 2.0 and ticks of
  // 0.3 it fires at 2.1, then 2.1 later. It also means one firing per tick at most, however long
  // the tick was.
  ioInstance->mDurationInstanced = 0.0f;
  return false;
}

// ---- Named triggers ----

namespace
{
// A sector's pieces sit in the sector's container, beside the sector object.
bool IsInSector(const ZOObject* inPiece)
{
  const ZOObject* container = inPiece->mLocalContainer;
  // True is returned only when gUniverse is set. DoTheStrudel below relies on this when it takes
  // the address of the universe's environment.
  if (!container || !gUniverse)
    return false;
  if (container->IsOfClass(ZOSector::sClass))
    return true;
  // The container is not a sector itself, so it is compared with the container each sector sits
  // in. Empty sector slots are skipped.
  for (int32 i = 0; i < gUniverse->mSectors.GetLength(); ++i)
    if (ZOSector* sector = gUniverse->mSectors[i])
      if (static_cast<const ZOObject*>(sector->GetAbsoluteContainer()) == container)
        return true;
  return false;
}
}  // namespace

void ZOSONamedTriggerFirer::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = ZCByteColor{128, 255, 0, 255};
}

void ZOSONamedTriggerFirer::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // A replicated trigger takes a separate path: only its name is handed to the game logic, and
  // this method then returns without firing matching triggers itself.
  if (mShouldReplicate)
  {
    ZOObject* gameLogic = ZFGetGameLogic();
    if (!gameLogic)
    {
      ZFPrintf(gTextWriter,
               u"WARNING attempting to fire NamedTrigger %ls with mShouldReplicate = true, but there is currently no "
               u"GameLogic to replicate through",
               mNameOfTriggerToFire.GetCString());
      return;
    }
    // The game logic has no proxies: only the authority may send its calls.
    if (ZFIsClient())
    {
      ZFPrintf(gTextWriter, u"NamedTrigger %ls not replicated: only the host sends the game logic's calls",
               mNameOfTriggerToFire.GetCString());
      return;
    }
    // The hook is called without a test, so it must be set before a replicating node runs.
    gFlowOperationHooks.mSendFireNamedTrigger(gameLogic, mNameOfTriggerToFire);
    return;
  }
  // Collected first: firing may create objects, which would move the object table.
  ZUArray<ZOSTNamedTrigger*> matching;
  ZOClass* namedClass = ZOSTNamedTrigger::sClass;
  for (int32 i = 0; i < ZOObject::sObjectTable.GetLength(); ++i)
  {
    ZOObject* object = ZOObject::sObjectTable[i];
    // The order matters: the pointer, garbage and class tests must all pass before the cast and
    // the name comparison. Triggers that share the name are all collected.
    if (object && !object->IsGarbage() && object->IsOfClass(namedClass) &&
        static_cast<ZOSTNamedTrigger*>(object)->mTriggerName == mNameOfTriggerToFire)
      matching.Append(static_cast<ZOSTNamedTrigger*>(object));
  }
  for (int32 i = 0; i < matching.GetLength(); ++i)
  {
    ZOSTNamedTrigger* trigger = matching[i];
    // Tested again because firing an earlier trigger in the list may have turned this one into
    // garbage since it was collected.
    if (trigger->IsGarbage())
      continue;
    // All of the trigger's outputs, as when the game logic fires it: the firer's own list is
    // still empty here and would fire none of them.
    trigger->Trigger(IsInSector(trigger) ? &gUniverse->mDefaultStrudelEnvironment : ioEnvironment, nullptr, nullptr,
                     nullptr);
  }
}

// ---- Log, console, texts ----

void ZOSOLog::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The node's own text is logged on every run, prefixed with its identifier. The linked texts
  // follow, one line each and without the prefix.
  ZFPrintf(gTextWriter, u"%ls says: %ls", mID.ToString().GetCString(), mToLog.GetCString());
  ZUArray<ZUString> texts;
  ReadStrings(this, ioEnvironment, u"ToLog", texts);
  for (int32 i = 0; i < texts.GetLength(); ++i)
    ZFPrintf(gTextWriter, u"%ls", texts[i].GetCString());
}

void ZOSOExecute::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Args may carry what a player typed or a peer sent: they never choose the command.
  const ZUString command = Trimmed(mToExecute);
  // The test comes before the arguments are added. Otherwise a blank command would let the first
  // argument take its place at the start of the line.
  if (command.GetStringLength() == 0)
  {
    ZFPrintf(gTextWriter, u"%ls: nothing to execute, no command set", mID.ToString().GetCString());
    return;
  }
  ZUString line = command;
  ZUArray<ZUString> args;
  ReadStrings(this, ioEnvironment, u"Args", args);
  for (int32 i = 0; i < args.GetLength(); ++i)
  {
    // The command "say" with the arguments "hi" and "bob" gives "say hi bob". Arguments are added
    // as they are, without trimming or quoting, so one that contains blanks is not marked as a
    // single argument.
    line += u" ";
    line += args[i];
  }
  gFlowOperationHooks.mExecuteCommand(line.GetCString());
}

void ZOSOTextExpander::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZUTextExpanderNode root;
  mText.ParseIntoTextExpanderNode(root, 0);
  ZUString expanded;
  ZUString piece;
  // The iterator is given a pointer to root, so root must outlive the walk.
  ZUTextExpanderIterator walk(&root);
  while (walk.GetNextText(piece))
    expanded += piece;
  // The pieces are joined first and written once, so the linked variable receives the whole text
  // and not a part of it.
  if (ZCEditNetworkVariableIO* pin = Pin(this, u"ExpandedText"))
    pin->SetString(ioEnvironment, expanded);
}
