/*
 * Runs the script graphs: stores variable values by name, decides whether a trigger may fire and
 * passes control from operation to operation. A trigger that passes its checks writes its owner
 * and triggerer to pins and calls FireOutputs, which calls FireInput on each connected operation;
 * that runs the operation's body and calls FireOutputs again. The whole chain finishes before the
 * first call returns. All of it shares one environment, which holds the values and the count of
 * firings that stops endless loops. That count has to be reset between ticks, or ordinary firings
 * would add up to the limit.
 */
#include "engine/script/Strudel.h"

#include "engine/render/DebugDraw.h"
#include "engine/script/StrudelSustained.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/DataTypeInlines.h"

// The member lists named here are the ones the header expands inside the types, so a field added
// to a list reaches both the type and its reflection data. Types with no fields of their own pass
// an empty list.
ZREFL_DEFINE_RECORD(ZCStrudelStringMapping, ZCSTRUDELSTRINGMAPPING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStrudelIntMapping, ZCSTRUDELINTMAPPING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStrudelFloatMapping, ZCSTRUDELFLOATMAPPING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStrudelVector3Mapping, ZCSTRUDELVECTOR3MAPPING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStrudelObjectMapping, ZCSTRUDELOBJECTMAPPING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStrudelObjectArrayMapping, ZCSTRUDELOBJECTARRAYMAPPING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStrudelSustainedOperationInstance, ZCSTRUDELSUSTAINEDOPERATIONINSTANCE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCStrudelEnvironment, ZCSTRUDELENVIRONMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOStrudelPiece, ZOSTRUDELPIECE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOStrudelOperation, ZOSTRUDELOPERATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOStrudelTrigger, ZOSTRUDELTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTStartup, ZOSTSTARTUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTGameStarted, ZOSTGAMESTARTED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTGameEnded, ZOSTGAMEENDED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTCollision, ZOSTCOLLISION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTDestroyed, ZOSTDESTROYED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTLocalBrainSpawned, ZOSTLOCALBRAINSPAWNED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTImpulse, ZOSTIMPULSE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTNamedTrigger, ZOSTNAMEDTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTCommander, ZOSTCOMMANDER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetVisible, ZOSOSETVISIBLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOToggleEntity, ZOSOTOGGLEENTITY_MEMBERS)

// ---- Environment ----

namespace
{
// A linear search that returns the first match. The pointer leads into the array's own storage, so
// it must not be kept across a call that can add a record.
template <class Mapping>
const Mapping* FindMapping(const ZUArray<Mapping>& inMappings, const ZUID& inID)
{
  for (int32 i = 0; i < inMappings.GetLength(); ++i)
    if (inMappings[i].mID == inID)
      return &inMappings[i];
  return nullptr;
}

// The record for inID, appended when missing (the array grows to twice the new count plus 16).
template <class Mapping>
Mapping* FindOrAddMapping(ZUArray<Mapping>& ioMappings, const ZUID& inID)
{
  for (int32 i = 0; i < ioMappings.GetLength(); ++i)
    if (ioMappings[i].mID == inID)
      return &ioMappings[i];
  // The record is constructed in place in the new slot, so that the assignments to its ID and
  // value act on a live object. The leading :: picks the global placement form even if the record
  // type had its own operator new.
  Mapping* added = ::new (static_cast<void*>(ioMappings.AddEmpty())) Mapping();
  added->mID = inID;
  return added;
}

void StopInstance(ZCStrudelSustainedOperationInstance& ioInstance);
}  // namespace

// When the name is unknown, outValue keeps what the caller put there; the other Find methods do
// the same. A caller can therefore preload a default: with 5 in outValue, FindInt on a name never
// written returns false and leaves 5.
bool ZCStrudelEnvironment::FindString(const ZUID& inID, ZUString& outValue) const
{
  const ZCStrudelStringMapping* found = FindMapping(mStringMappings, inID);
  if (found)
    outValue = found->mString;
  return found != nullptr;
}

bool ZCStrudelEnvironment::FindInt(const ZUID& inID, int32& outValue) const
{
  const ZCStrudelIntMapping* found = FindMapping(mIntMappings, inID);
  if (found)
    outValue = found->mInt;
  return found != nullptr;
}

bool ZCStrudelEnvironment::FindFloat(const ZUID& inID, float& outValue) const
{
  const ZCStrudelFloatMapping* found = FindMapping(mFloatMappings, inID);
  if (found)
    outValue = found->mFloat;
  return found != nullptr;
}

bool ZCStrudelEnvironment::FindVector3(const ZUID& inID, ZCVector3& outValue) const
{
  const ZCStrudelVector3Mapping* found = FindMapping(mVector3Mappings, inID);
  if (found)
    outValue = found->mVector;
  return found != nullptr;
}

// True means that a record exists, not that there is an object: a name set to null is found and
// gives null. Callers have to check both the result and the pointer.
bool ZCStrudelEnvironment::FindObject(const ZUID& inID, ZOObject*& outValue) const
{
  const ZCStrudelObjectMapping* found = FindMapping(mObjectMappings, inID);
  if (found)
    outValue = found->mObject;
  return found != nullptr;
}

bool ZCStrudelEnvironment::FindObjects(const ZUID& inID, ZUArray<ZOObject*>& outValue) const
{
  const ZCStrudelObjectArrayMapping* found = FindMapping(mObjectArrayMappings, inID);
  if (found)
    outValue = found->mObjects;
  return found != nullptr;
}

void ZCStrudelEnvironment::SetString(const ZUID& inID, const ZUString& inValue)
{
  FindOrAddMapping(mStringMappings, inID)->mString = inValue;
}

void ZCStrudelEnvironment::SetInt(const ZUID& inID, int32 inValue)
{
  FindOrAddMapping(mIntMappings, inID)->mInt = inValue;
}

void ZCStrudelEnvironment::SetFloat(const ZUID& inID, float inValue)
{
  FindOrAddMapping(mFloatMappings, inID)->mFloat = inValue;
}

void ZCStrudelEnvironment::SetVector3(const ZUID& inID, const ZCVector3& inValue)
{
  FindOrAddMapping(mVector3Mappings, inID)->mVector = inValue;
}

void ZCStrudelEnvironment::SetObject(const ZUID& inID, ZOObject* inValue)
{
  FindOrAddMapping(mObjectMappings, inID)->mObject = inValue;
}

void ZCStrudelEnvironment::SetObjects(const ZUID& inID, const ZUArray<ZOObject*>& inValue)
{
  // A copy first: the given list may be this map's own array, which growing the map would move.
  ZUArray<ZOObject*> copy(inValue);
  FindOrAddMapping(mObjectArrayMappings, inID)->mObjects = copy;
}

namespace
{
// The record holds a raw pointer, so this is where its data is freed. Nulling it makes a second
// call harmless, as deleting null does nothing.
void StopInstance(ZCStrudelSustainedOperationInstance& ioInstance)
{
  delete ioInstance.mOperationInstanceData;
  ioInstance.mOperationInstanceData = nullptr;
}
}  // namespace

ZCStrudelEnvironment::~ZCStrudelEnvironment()
{
  // Destroying the array would not free data held by raw pointers. The loop runs in the destructor
  // body, so the value maps still exist while the instance data is destroyed.
  for (int32 i = 0; i < mSustainedStrudelOperationInstances.GetLength(); ++i)
    StopInstance(mSustainedStrudelOperationInstances[i]);
}

void ZCStrudelEnvironment::Reset()
{
  mStringMappings.Clear();
  mIntMappings.Clear();
  mFloatMappings.Clear();
  mVector3Mappings.Clear();
  mObjectMappings.Clear();
  mObjectArrayMappings.Clear();
  // The instances must be stopped before the array is cleared, or the only pointers to their data
  // would be lost. mOperationCount is left alone, so a reset in the middle of a firing chain does
  // not give that chain a fresh allowance.
  for (int32 i = 0; i < mSustainedStrudelOperationInstances.GetLength(); ++i)
    StopInstance(mSustainedStrudelOperationInstances[i]);
  mSustainedStrudelOperationInstances.Clear();
}

void ZCStrudelEnvironment::FireTriggersOfClass(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOStrudelPiece*>& inPieces,
                                               ZOClass* inStrudelClass, ZOObject* inOwner, ZOObject* inTriggerer,
                                               const ZUArray<int32>* inOutputs)
{
  // The cast in the loop below relies on this check: only a class derived from ZOStrudelTrigger
  // guarantees that a matching piece has a Trigger method. A null or unsuitable class is reported
  // and nothing fires.
  if (!inStrudelClass || !inStrudelClass->IsChildOf(ZOStrudelTrigger::sClass))
  {
    ZFAssertFailed("inStrudelClass->IsChildOf( ZOStrudelTrigger::sClass )", "Strudel", __LINE__);
    return;
  }
  for (int32 i = 0; i < inPieces.GetLength(); ++i)
  {
    ZOStrudelPiece* piece = inPieces[i];
    if (piece && piece->IsOfClass(inStrudelClass))
      static_cast<ZOStrudelTrigger*>(piece)->Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
  }
}

void ZCStrudelEnvironment::FireImpulseTriggers(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOStrudelPiece*>& inPieces,
                                               const ZUString& inImpulse, ZOObject* inOwner, ZOObject* inTriggerer,
                                               const ZUArray<int32>* inOutputs)
{
  for (int32 i = 0; i < inPieces.GetLength(); ++i)
  {
    ZOStrudelPiece* piece = inPieces[i];
    // The class test must come first, since mImpulse can be read only once the piece is known to
    // be a ZOSTImpulse. Several triggers with the same impulse all fire, in list order.
    if (piece && piece->IsOfClass(ZOSTImpulse::sClass) && static_cast<ZOSTImpulse*>(piece)->mImpulse == inImpulse)
      static_cast<ZOSTImpulse*>(piece)->Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
  }
}

// ---- Pieces ----

void ZOStrudelPiece::GetDisplayName(ZUString& outName) const
{
  ZUString name;
  if (mClass)
    name = mClass->mID.ToString();
  // A name of four characters or fewer would have nothing left after the prefix, so it gives an
  // empty string, as does a piece without a class. ZOSTStartup becomes Startup.
  outName = name.GetStringLength() <= 4 ? ZUString() : ZUString(name.GetCString() + 4);
}

ZUString ZOStrudelPiece::GetDebugName() const
{
  return mDescription.GetStringLength() > 0 ? mDescription : GetFullPath();
}

namespace
{
const ZCByteColor kDebugTextColor = {255, 255, 255, 255};
const float kDebugTextSeconds = 5.0f;

// A firing report: one log line and five seconds of on-screen debug text. Out of line, and the
// text built here, so the firing frames stay small.
__attribute__((noinline)) void Report(const ZUString& inText)
{
  // The text goes in as an argument, not as the format, so a percent sign in a description is
  // printed and not read as a conversion.
  ZFPrintf(gTextWriter, u"%ls", inText.GetCString());
  ZRAddDebugText(inText, kDebugTextSeconds, kDebugTextColor);
}

__attribute__((noinline)) void ReportInputFired(const ZOStrudelOperation* inOperation, int32 inInput)
{
  // The index comes from connection data and may lie outside the inputs; the report then shows an
  // empty name and does not read past the array.
  const ZUString input = inInput >= 0 && inInput < inOperation->mInputs.GetLength()
                             ? inOperation->mInputs[inInput].mID.ToString()
                             : ZUString();
  Report(ZUString::Format(u"%ls.  Input Fired '%ls'.", inOperation->GetDebugName().GetCString(), input.GetCString()));
}

__attribute__((noinline)) void ReportAllOutputs(const ZOStrudelOperation* inOperation)
{
  Report(ZUString::Format(u"%ls.  Triggering all outputs.", inOperation->GetDebugName().GetCString()));
  ZFPrintf(gTextWriter, u"%ls", inOperation->mDescription.GetCString());
}

__attribute__((noinline)) void ReportListedOutputs(const ZOStrudelOperation* inOperation, const ZUArray<int32>& inOutputs)
{
  const ZUString name = inOperation->GetDebugName();
  ZUString soFar;
  // Writes one report per output, each repeating those before it. For outputs A and B the first
  // report lists A and the second lists 'A', B, because an output gets its quotes and comma only
  // when it joins soFar. An index outside the pins appears as an empty name.
  for (int32 i = 0; i < inOutputs.GetLength(); ++i)
  {
    const int32 index = inOutputs[i];
    const ZUString output =
        index >= 0 && index < inOperation->mOutputs.GetLength() ? inOperation->mOutputs[index].mID.ToString() : ZUString();
    ZUString names = soFar;
    names += output;
    Report(ZUString::Format(u"%ls.  Triggering: %ls.", name.GetCString(), names.GetCString()));
    ZFPrintf(gTextWriter, u"%ls", inOperation->mDescription.GetCString());
    soFar += ZUString::Format(u"'%ls', ", output.GetCString());
  }
}

// The operation named is the one whose firing went past the limit, which need not be where the
// loop begins.
__attribute__((noinline)) void StopForEndlessLoop(const ZOStrudelOperation* inOperation)
{
  const ZUString text = ZUString::Format(u"Infinite loop found involving: %ls", inOperation->mID.GetName());
  ZFPrintf(gTextWriter, u"%ls", text.GetCString());
  ZFShowMessage(u"%ls", text.GetCString());
  ZFFatalError(u"%ls", text.GetCString());
}

// Fires every connection of one output, in order.
void FireOutput(ZCStrudelEnvironment* ioEnvironment, const ZCEditNetworkNodeIO& inOutput)
{
  // Each connection runs its whole downstream chain before the next one starts, so the order of
  // connections is the order of effects. Connections without a node, or to a node that is no
  // operation, are skipped.
  for (int32 c = 0; c < inOutput.mConnections.GetLength(); ++c)
  {
    const ZCEditNetworkNodeIOConnection& connection = inOutput.mConnections[c];
    ZOEditNetworkNode* node = connection.mConnectedToNode;
    if (node && node->IsOfClass(ZOStrudelOperation::sClass))
      static_cast<ZOStrudelOperation*>(node)->FireInput(ioEnvironment, connection.mConnectedToNodeIndex);
  }
}
}  // namespace

void ZOStrudelOperation::FireInput(ZCStrudelEnvironment* ioEnvironment, int32 inInput)
{
  // Reported before the body runs, so the log shows this input ahead of anything the body or its
  // outputs cause.
  if (mDisplayDebugText)
    ReportInputFired(this, inInput);
  ZUArray<int32> outputs;
  DoTheStrudel(ioEnvironment, inInput, &outputs);
  // All outputs by default, or none to choose from: the body's choice does not count.
  const bool all = mShouldTriggerAllOutputsByDefault || mOutputs.IsEmpty();
  FireOutputs(ioEnvironment, all ? nullptr : &outputs);
}

// Does nothing unless the class overrides ShouldSendToTargets to return true. A missing or empty
// Targets pin also means no work. Null objects and objects that are not entities are passed over.
// All targets receive the same ioOutputs, so indices appended for one target remain when the next
// is handled.
void ZOStrudelOperation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs)
{
  if (!ShouldSendToTargets())
    return;
  ZUArray<ZOObject*> targets;
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"Targets", 1)))
    pin->GetObjects(ioEnvironment, targets);
  for (int32 i = 0; i < targets.GetLength(); ++i)
    if (ZEEntity* entity = targets[i] ? targets[i]->AsEntity() : nullptr)
      entity->HandleStrudelOperation(this, inInput, ioOutputs);
}

void ZOStrudelOperation::GetOutputIndices(const ZChar* inName, ZUArray<int32>& ioIndices)
{
  // The name is looked up with number 1, and IDs compare both name and number, so an output with
  // the same name but another number does not match. With outputs Out, Done, Out, all numbered 1,
  // asking for Out appends 0 and 2.
  const ZUID id(inName, 1);
  for (int32 i = 0; i < mOutputs.GetLength(); ++i)
    if (mOutputs[i].mID == id)
      ioIndices.Append(i);
}

bool ZOStrudelOperation::IsVariableConnected(const ZChar* inName)
{
  const ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(inName, 1));
  // A pin that does not exist gives false, the same answer as a pin with no connections.
  return pin && !pin->mConnections.IsEmpty();
}

void ZOStrudelOperation::FireOutputs(ZCStrudelEnvironment* ioEnvironment, const ZUArray<int32>* inOutputs)
{
  // Counts calls, not connections: a call that fires no output still counts as one. The first 1024
  // calls since the last reset go through and the 1025th stops here. Counting before firing is
  // what bounds the recursion, as every loop in a graph passes this line.
  if (++ioEnvironment->mOperationCount > kStrudelMaxOperationsPerTick)
  {
    StopForEndlessLoop(this);
    return;
  }
  // The flag is tested again here because triggers call FireOutputs directly, without the choice
  // made in FireInput.
  if (mShouldTriggerAllOutputsByDefault || !inOutputs)
  {
    if (mDisplayDebugText)
      ReportAllOutputs(this);
    for (int32 o = 0; o < mOutputs.GetLength(); ++o)
      FireOutput(ioEnvironment, mOutputs[o]);
    return;
  }
  if (mDisplayDebugText)
    ReportListedOutputs(this, *inOutputs);
  // Indices fire in the order listed and repeats are kept: a list of 1, 1 fires output 1 twice.
  for (int32 i = 0; i < inOutputs->GetLength(); ++i)
  {
    // A body's index past the pins (a stale template) names no output.
    const int32 index = (*inOutputs)[i];
    if (index >= 0 && index < mOutputs.GetLength())
      FireOutput(ioEnvironment, mOutputs[index]);
  }
}

void ZOStrudelTrigger::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                               const ZUArray<int32>* inOutputs)
{
  if (!mHasTriggered)
    mPrevTriggers = 0;
  if (!mIsTriggerable)
    return;
  // Read once, so the time tested is also the time stored. With a delay of 2 and a last firing at
  // 10, a call at 11.5 is refused and one at 12 passes. When mPrevTriggers is 0 the delay is
  // ignored; otherwise a first call at time 1 would be refused merely because mLastTimeTriggered
  // starts at 0.
  const float now = gGameTime;
  // Too soon also when the comparison is unordered (a NaN time or delay).
  if (!(mTriggerDelay <= now - mLastTimeTriggered) && mPrevTriggers != 0)
    return;
  // A count of 0 means no limit. With a count of 3, the call is refused once mPrevTriggers has
  // reached 3.
  if (mTriggerCount != 0 && mPrevTriggers >= mTriggerCount)
    return;
  // Time and count are stored before the outputs fire, because a connected chain can come back
  // into this trigger before FireOutputs returns.
  mLastTimeTriggered = now;
  ++mPrevTriggers;
  // Both pins are written before the outputs fire, so the operations downstream read this firing's
  // objects and not those of an earlier one. A trigger without these pins still fires.
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"Triggerer", 1)))
    pin->SetObject(ioEnvironment, inTriggerer);
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"TriggerOwner", 1)))
    pin->SetObject(ioEnvironment, inOwner);
  FireOutputs(ioEnvironment, inOutputs);
}

void ZOSTCollision::Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
                            const ZUArray<int32>* inOutputs)
{
  bool listed = mShouldAllClassesTrigger != 0;
  // The search stops at the first match. Without mShouldAllClassesTrigger, a null triggerer
  // matches nothing, even if the list holds a null class.
  for (int32 i = 0; !listed && i < mClassesThatTrigger.GetLength(); ++i)
    listed = inTriggerer && mClassesThatTrigger[i] == inTriggerer->mClass;
  // A collision that is filtered out never reaches the base method, so it uses up neither the
  // delay nor the count.
  if (listed)
    ZOStrudelTrigger::Trigger(ioEnvironment, inOwner, inTriggerer, inOutputs);
}

void ZOSTCommander::OnMemberVarChanged(const ZChar* inPath)
{
  // Only a change reported under exactly this path converts the name; a null path is passed on to
  // the base without touching it.
  if (inPath && ZUString(inPath) == u"mName")
    mName = mName.ToUpper();
  ZOStrudelTrigger::OnMemberVarChanged(inPath);
}
