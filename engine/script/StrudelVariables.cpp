/*
 * Moves values between an operation's variable pins and the variable nodes wired to them,
 * converting between kinds on the way. A pin read of a single value asks the first connected
 * variable, a list read asks all of them in connection order, and a write goes to every connected
 * writable one. Typed nodes hold no running value themselves: they look it up in the environment
 * by mVarID and fall back to the node's own default. The other readable kinds take theirs from a
 * user-interface element or from a member of another object. Conversions share the small helpers
 * below, so a value has the same text form whichever kind produced it.
 */
#include "engine/script/StrudelVariables.h"

#include <cmath>
#include <limits>

#include "engine/ui/UIElements.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/object/DataTypeInlines.h"
#include "foundation/object/ObjectModelPending.h"

// Each class is paired with the _MEMBERS list the header defines for it, even when that list is
// empty. A new variable kind needs its list, its class and a line here.
ZREFL_DEFINE_CLASS(ZOStrudelOutVariable, ZOSTRUDELOUTVARIABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOStrudelOutVariableProxy, ZOSTRUDELOUTVARIABLEPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOStrudelInOutVariable, ZOSTRUDELINOUTVARIABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVInt, ZOSVINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVFloat, ZOSVFLOAT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVVector3, ZOSVVECTOR3_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVString, ZOSVSTRING_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVObject, ZOSVOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVObjectArray, ZOSVOBJECTARRAY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVUIText, ZOSVUITEXT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVGetObjectVariable, ZOSVGETOBJECTVARIABLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSVSelectedObject, ZOSVSELECTEDOBJECT_MEMBERS)

namespace
{
// Text conversions, the same for every variable kind.
int32 TextToInt(const ZUString& inText)
{
  // An empty text is 0 without reaching the parser, so writing an empty string to an int variable
  // stores 0.
  return inText.GetStringLength() == 0 ? 0 : ZFStrToInt(inText.GetCString());
}

float TextToFloat(const ZUString& inText)
{
  // Parsed as a double and then narrowed, so digits beyond a float's precision are dropped. Empty
  // text gives 0, as in TextToInt.
  return inText.GetStringLength() == 0 ? 0.0f : static_cast<float>(ZFStrToDouble(inText.GetCString()));
}

ZUString IntToText(int32 inValue)
{
  return ZUString::Format(u"%i", inValue);
}

ZUString FloatToText(float inValue)
{
  // Variadic arguments carry floating values as double, hence the cast. %f keeps six decimals, so
  // 0.5 becomes 0.500000 and 0.1234567 becomes 0.123457: a float written to a string variable and
  // read back may differ slightly.
  return ZUString::Format(u"%f", static_cast<double>(inValue));
}

ZUString VectorToText(const ZCVector3& inValue)
{
  // One line of three %f values, for example (1.000000, 2.000000, 3.000000). This goes one way:
  // neither ZOSVString nor ZOSVVector3 turns such a text back into a vector.
  return ZUString::Format(u"(%f, %f, %f)", static_cast<double>(inValue.mX), static_cast<double>(inValue.mY),
                          static_cast<double>(inValue.mZ));
}

ZUString ObjectToText(const ZOObject* inObject)
{
  // The static form takes the object as an argument, so no member is called through inObject here.
  // This path is what string and user-interface variables are given when an object is written to
  // them.
  return ZOObject::GetFullPath(inObject);
}

int32 FloatToInt(float inValue)
{
  // Truncated; a value past the integers takes the nearer end, and one that is not a number 0.
  if (std::isnan(inValue))
    return 0;
  // The bound is 2 to the 31st, which a float holds exactly; 2147483647 has no exact float and
  // would round up to it. Casting a float beyond the int range is undefined, so 3000000000 must
  // stop here and become 2147483647.
  if (inValue >= 2147483648.0f)
    return std::numeric_limits<int32>::max();
  // Strictly less, because -2147483648 itself fits an int32 and may go through the cast.
  if (inValue < -2147483648.0f)
    return std::numeric_limits<int32>::min();
  // The cast drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3.
  return static_cast<int32>(inValue);
}

// A typed variable's name: its mVarID when set, else the piece rule.
void VariableName(const ZOStrudelPiece* inPiece, const ZUID& inVarID, ZUString& outName)
{
  // A default-constructed ZUID means the variable was never named. The fallback call is qualified
  // on purpose: a plain GetDisplayName would dispatch to the typed variable's override, which
  // calls this function again, and never end.
  if (inVarID != ZUID())
    outName = inVarID.ToString();
  else
    inPiece->ZOStrudelPiece::GetDisplayName(outName);
}

// Calls inEach for every connected variable node, in connection order. Connections without a node
// and nodes of other classes are skipped, and a variable connected twice is visited twice.
template <class Each>
void ForEachVariable(const ZCEditNetworkVariableIO& inPin, Each inEach)
{
  for (int32 c = 0; c < inPin.mConnections.GetLength(); ++c)
  {
    ZOEditNetworkNode* node = inPin.mConnections[c].mConnectedToNode;
    // The class test is what makes the static_cast valid; a pin's connection is only known to lead
    // to some network node.
    if (node && node->IsOfClass(ZOStrudelOutVariable::sClass))
      inEach(static_cast<ZOStrudelOutVariable*>(node));
  }
}

// As ForEachVariable, but limited to writable variables. Read-only kinds such as
// ZOSVGetObjectVariable and ZOSVSelectedObject derive from ZOStrudelOutVariable alone, so a write
// to a pin passes over them silently.
template <class Each>
void ForEachWritable(const ZCEditNetworkVariableIO& inPin, Each inEach)
{
  for (int32 c = 0; c < inPin.mConnections.GetLength(); ++c)
  {
    ZOEditNetworkNode* node = inPin.mConnections[c].mConnectedToNode;
    if (node && node->IsOfClass(ZOStrudelInOutVariable::sClass))
      inEach(static_cast<ZOStrudelInOutVariable*>(node));
  }
}

// Single-value reads use just this variable and ignore later connections, so connection order
// decides which value an operation sees. Null means that no variable is connected.
ZOStrudelOutVariable* FirstVariable(const ZCEditNetworkVariableIO& inPin)
{
  for (int32 c = 0; c < inPin.mConnections.GetLength(); ++c)
  {
    ZOEditNetworkNode* node = inPin.mConnections[c].mConnectedToNode;
    if (node && node->IsOfClass(ZOStrudelOutVariable::sClass))
      return static_cast<ZOStrudelOutVariable*>(node);
  }
  return nullptr;
}
}  // namespace

ZOObject* ZFStrudelTextToObject(const ZUString& inText)
{
  // Separators, drive colons and parent steps are refused before anything is looked up, so a text
  // shaped like a file path can't reach the loader.
  const ZChar* text = inText.GetCString();
  if (inText.GetStringLength() == 0 || ZFStrStr(text, u"/") || ZFStrStr(text, u"\\") || ZFStrStr(text, u":") ||
      ZFStrStr(text, u".."))
    return nullptr;
  // The container part names a loaded container or one the file manager has a file for; any
  // other text names nothing (and adds no name to the identifier table).
  const ZChar* dot = ZFStrStr(text, u".");
  // The text needs a container part before its first dot. "Crate" has no dot and ".Crate" has an
  // empty container, so both name nothing.
  if (!dot || dot == text)
    return nullptr;
  ZUString containerName;
  // The distance to the first dot is the length of the container name: in "Props.Crate.Lid" the
  // dot is at offset 5, which gives "Props".
  inText.GetSubString(containerName, 0, static_cast<int32>(dot - text));
  const ZUID containerID(containerName.GetCString(), 0);
  // A negative index means the identifier table doesn't know the name. Such a text ends here,
  // before the file manager is asked.
  if (containerID.mNameIndex < 0)
    return nullptr;
  ZUString fileName;
  // A loaded container is accepted at once and the file manager is asked only otherwise. The file
  // name it fills in isn't used further; its answer alone matters.
  if (!::GetObject(containerID, nullptr) && !ZFGetContainerFileName(containerID, fileName))
    return nullptr;
  ZOObject* object = ZFFindOrLoadObject(text);
  // A load still under way is reported by a marker value, not a real object. It becomes null here,
  // so callers never dereference the marker and see the object as absent for now.
  return object == ZO_LOAD_PENDING ? nullptr : object;
}

// ---- Pin helpers ----

bool ZCEditNetworkVariableIO::GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue) const
{
  // True means that a variable is connected, not that it wrote a value. A ZOSVVector3 has no int
  // form and leaves outValue as the caller set it, so callers should put their default there
  // before the call. The float, vector and string reads below keep the same rule.
  ZOStrudelOutVariable* variable = FirstVariable(*this);
  if (variable)
    variable->GetInt(inEnvironment, outValue);
  return variable != nullptr;
}

bool ZCEditNetworkVariableIO::GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue) const
{
  ZOStrudelOutVariable* variable = FirstVariable(*this);
  if (variable)
    variable->GetFloat(inEnvironment, outValue);
  return variable != nullptr;
}

bool ZCEditNetworkVariableIO::GetVector3(ZCStrudelEnvironment* inEnvironment, ZCVector3& outValue) const
{
  ZOStrudelOutVariable* variable = FirstVariable(*this);
  if (variable)
    variable->GetVector3(inEnvironment, outValue);
  return variable != nullptr;
}

bool ZCEditNetworkVariableIO::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) const
{
  ZOStrudelOutVariable* variable = FirstVariable(*this);
  if (variable)
    variable->GetString(inEnvironment, outValue);
  return variable != nullptr;
}

bool ZCEditNetworkVariableIO::GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue) const
{
  ZOStrudelOutVariable* variable = FirstVariable(*this);
  if (!variable)
  {
    // Unlike the number and string reads, this one clears the output when nothing is connected. A
    // connected variable without an object form, such as a ZOSVInt, still leaves outValue
    // untouched.
    outValue = nullptr;
    return false;
  }
  variable->GetObject(inEnvironment, outValue);
  return true;
}

bool ZCEditNetworkVariableIO::GetObjectAndStore(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue,
                                                ZOObject*& outStored) const
{
  const bool found = GetObject(inEnvironment, outValue);
  // Copied even when nothing was found, so outStored always ends up equal to outValue, which is
  // null for a pin without variables.
  outStored = outValue;
  return found;
}

void ZCEditNetworkVariableIO::SetInt(ZCStrudelEnvironment* inEnvironment, int32 inValue) const
{
  // Every writable variable on the pin gets the value and converts it to its own kind. Writing 7
  // to a pin with a ZOSVInt and a ZOSVString stores the number 7 in one and the text "7" in the
  // other.
  ForEachWritable(*this, [&](ZOStrudelInOutVariable* inVariable) { inVariable->SetInt(inEnvironment, inValue); });
}

void ZCEditNetworkVariableIO::SetFloat(ZCStrudelEnvironment* inEnvironment, float inValue) const
{
  ForEachWritable(*this, [&](ZOStrudelInOutVariable* inVariable) { inVariable->SetFloat(inEnvironment, inValue); });
}

void ZCEditNetworkVariableIO::SetVector3(ZCStrudelEnvironment* inEnvironment, const ZCVector3& inValue) const
{
  ForEachWritable(*this, [&](ZOStrudelInOutVariable* inVariable) { inVariable->SetVector3(inEnvironment, inValue); });
}

void ZCEditNetworkVariableIO::SetString(ZCStrudelEnvironment* inEnvironment, const ZUString& inValue) const
{
  ForEachWritable(*this, [&](ZOStrudelInOutVariable* inVariable) { inVariable->SetString(inEnvironment, inValue); });
}

void ZCEditNetworkVariableIO::SetObject(ZCStrudelEnvironment* inEnvironment, ZOObject* inValue) const
{
  ForEachWritable(*this, [&](ZOStrudelInOutVariable* inVariable) { inVariable->SetObject(inEnvironment, inValue); });
}

void ZCEditNetworkVariableIO::GetObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) const
{
  // Values are added after whatever ioValues already holds, so one list can be gathered from
  // several pins. Some kinds append a null for an object they can't name; users of the list must
  // expect null entries.
  ForEachVariable(*this, [&](ZOStrudelOutVariable* inVariable) { inVariable->AppendObjects(inEnvironment, ioValues); });
}

void ZCEditNetworkVariableIO::GetVector3s(ZCStrudelEnvironment* inEnvironment, ZUArray<ZCVector3>& ioValues) const
{
  ForEachVariable(*this, [&](ZOStrudelOutVariable* inVariable) { inVariable->AppendVector3s(inEnvironment, ioValues); });
}

void ZCEditNetworkVariableIO::GetFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues) const
{
  ForEachVariable(*this, [&](ZOStrudelOutVariable* inVariable) { inVariable->AppendFloats(inEnvironment, ioValues); });
}

void ZCEditNetworkVariableIO::GetInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues) const
{
  ForEachVariable(*this, [&](ZOStrudelOutVariable* inVariable) { inVariable->AppendInts(inEnvironment, ioValues); });
}

void ZCEditNetworkVariableIO::GetStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) const
{
  ForEachVariable(*this, [&](ZOStrudelOutVariable* inVariable) { inVariable->AppendStrings(inEnvironment, ioValues); });
}

// ---- Bases ----

void ZOSVSelectedObject::GetDisplayName(ZUString& outName) const
{
  // The class is tested before its mID is read, since a selection variable starts with no class.
  outName = ZUString::Format(u"Selected %ls", mClassOfSelection ? mClassOfSelection->mID.GetName() : u"Nothing");
}

void ZOStrudelOutVariable::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = ZCByteColor{128, 188, 255, 255};
}

// Empty bodies rather than pure virtuals: a kind overrides just the conversions it supports. A
// list read from an unsupported kind adds no entry, so the result can hold fewer entries than the
// pin has connections.
void ZOStrudelOutVariable::AppendObjects(ZCStrudelEnvironment*, ZUArray<ZOObject*>&) {}
void ZOStrudelOutVariable::AppendVector3s(ZCStrudelEnvironment*, ZUArray<ZCVector3>&) {}
void ZOStrudelOutVariable::AppendFloats(ZCStrudelEnvironment*, ZUArray<float>&) {}
void ZOStrudelOutVariable::AppendInts(ZCStrudelEnvironment*, ZUArray<int32>&) {}
void ZOStrudelOutVariable::AppendStrings(ZCStrudelEnvironment*, ZUArray<ZUString>&) {}
// The output is deliberately not touched. FindMember relies on clearing its object first, because
// a variable without an object form would otherwise leave it unset.
void ZOStrudelOutVariable::GetObject(ZCStrudelEnvironment*, ZOObject*&) {}
void ZOStrudelOutVariable::GetVector3(ZCStrudelEnvironment*, ZCVector3&) {}
void ZOStrudelOutVariable::GetFloat(ZCStrudelEnvironment*, float&) {}
void ZOStrudelOutVariable::GetInt(ZCStrudelEnvironment*, int32&) {}
void ZOStrudelOutVariable::GetString(ZCStrudelEnvironment*, ZUString&) {}
void ZOStrudelOutVariable::SetVariableID(const ZUID&) {}

// A write of a kind that the variable can't take is dropped without notice: SetVector3 on a pin
// wired to a ZOSVVector3 and a ZOSVInt changes only the vector.
void ZOStrudelInOutVariable::SetObjects(ZCStrudelEnvironment*, const ZUArray<ZOObject*>&) {}
void ZOStrudelInOutVariable::SetObject(ZCStrudelEnvironment*, ZOObject*) {}
void ZOStrudelInOutVariable::SetVector3(ZCStrudelEnvironment*, const ZCVector3&) {}
void ZOStrudelInOutVariable::SetFloat(ZCStrudelEnvironment*, float) {}
void ZOStrudelInOutVariable::SetInt(ZCStrudelEnvironment*, int32) {}
void ZOStrudelInOutVariable::SetString(ZCStrudelEnvironment*, const ZUString&) {}

// ---- Int ----

void ZOSVInt::GetDisplayName(ZUString& outName) const
{
  VariableName(this, mVarID, outName);
}

void ZOSVInt::GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue)
{
  // Without an environment, or before the name has been written in it, the node's default is the
  // value. Every path assigns outValue, which lets the conversions below pass in uninitialised
  // locals.
  if (!inEnvironment || !inEnvironment->FindInt(mVarID, outValue))
    outValue = mDefaultInt;
}

void ZOSVInt::GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue)
{
  int32 value;
  GetInt(inEnvironment, value);
  // Whole numbers beyond 16777216 may not fit a float exactly: 16777217 reads as 16777216.
  outValue = static_cast<float>(value);
}

void ZOSVInt::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  int32 value;
  GetInt(inEnvironment, value);
  outValue = IntToText(value);
}

void ZOSVInt::AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues)
{
  int32 value;
  GetInt(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVInt::AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues)
{
  float value;
  GetFloat(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVInt::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZUString value;
  GetString(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVInt::SetInt(ZCStrudelEnvironment* ioEnvironment, int32 inValue)
{
  // Reads accept a null environment but writes don't: the value has nowhere else to live, since
  // the node keeps only its default.
  ioEnvironment->SetInt(mVarID, inValue);
}

void ZOSVInt::SetFloat(ZCStrudelEnvironment* ioEnvironment, float inValue)
{
  // Stored truncated and clamped by FloatToInt, so 2.9 is kept as 2 and a later GetFloat gives
  // 2.0.
  ioEnvironment->SetInt(mVarID, FloatToInt(inValue));
}

void ZOSVInt::SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue)
{
  ioEnvironment->SetInt(mVarID, TextToInt(inValue));
}

// ---- Float ----

void ZOSVFloat::GetDisplayName(ZUString& outName) const
{
  VariableName(this, mVarID, outName);
}

void ZOSVFloat::GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue)
{
  if (!inEnvironment || !inEnvironment->FindFloat(mVarID, outValue))
    outValue = mDefaultFloat;
}

void ZOSVFloat::GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue)
{
  float value;
  GetFloat(inEnvironment, value);
  // Goes through GetFloat, so the default is converted by the same rule as a written value.
  outValue = FloatToInt(value);
}

void ZOSVFloat::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  float value;
  GetFloat(inEnvironment, value);
  outValue = FloatToText(value);
}

void ZOSVFloat::AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues)
{
  float value;
  GetFloat(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVFloat::AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues)
{
  int32 value;
  GetInt(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVFloat::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZUString value;
  GetString(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVFloat::SetFloat(ZCStrudelEnvironment* ioEnvironment, float inValue)
{
  ioEnvironment->SetFloat(mVarID, inValue);
}

void ZOSVFloat::SetInt(ZCStrudelEnvironment* ioEnvironment, int32 inValue)
{
  // The int is converted on writing, so large values lose their low digits here and not at a later
  // read.
  ioEnvironment->SetFloat(mVarID, static_cast<float>(inValue));
}

void ZOSVFloat::SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue)
{
  ioEnvironment->SetFloat(mVarID, TextToFloat(inValue));
}

// ---- Vector ----

void ZOSVVector3::GetDisplayName(ZUString& outName) const
{
  VariableName(this, mVarID, outName);
}

void ZOSVVector3::GetVector3(ZCStrudelEnvironment* inEnvironment, ZCVector3& outValue)
{
  // A vector has no int, float or object form; those calls reach the empty base methods.
  if (!inEnvironment || !inEnvironment->FindVector3(mVarID, outValue))
    outValue = mDefaultVector;
}

void ZOSVVector3::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  ZCVector3 value;
  GetVector3(inEnvironment, value);
  outValue = VectorToText(value);
}

void ZOSVVector3::AppendVector3s(ZCStrudelEnvironment* inEnvironment, ZUArray<ZCVector3>& ioValues)
{
  ZCVector3 value;
  GetVector3(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVVector3::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZUString value;
  GetString(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVVector3::SetVector3(ZCStrudelEnvironment* ioEnvironment, const ZCVector3& inValue)
{
  ioEnvironment->SetVector3(mVarID, inValue);
}

// ---- String ----

void ZOSVString::GetDisplayName(ZUString& outName) const
{
  VariableName(this, mVarID, outName);
}

void ZOSVString::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  if (!inEnvironment || !inEnvironment->FindString(mVarID, outValue))
    outValue = mDefaultString;
}

void ZOSVString::GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue)
{
  ZUString value;
  GetString(inEnvironment, value);
  // The default text is parsed too, so an unwritten variable whose default is "12" reads as 12.
  outValue = TextToInt(value);
}

void ZOSVString::GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue)
{
  ZUString value;
  GetString(inEnvironment, value);
  outValue = TextToFloat(value);
}

// Objects come from a written value only: a default text never names an object.
void ZOSVString::GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue)
{
  ZUString value;
  // FindString is called directly instead of GetString, because GetString would mix in the
  // default. Unwritten and unresolvable texts both give null.
  outValue = inEnvironment && inEnvironment->FindString(mVarID, value) ? ZFStrudelTextToObject(value) : nullptr;
}

void ZOSVString::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZUString value;
  GetString(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVString::AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues)
{
  int32 value;
  GetInt(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVString::AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues)
{
  float value;
  GetFloat(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVString::AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues)
{
  ZUString value;
  // An unwritten variable adds nothing, while a written text that names no object adds a null
  // entry.
  if (inEnvironment && inEnvironment->FindString(mVarID, value))
    ioValues.Append(ZFStrudelTextToObject(value));
}

void ZOSVString::SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue)
{
  ioEnvironment->SetString(mVarID, inValue);
}

void ZOSVString::SetInt(ZCStrudelEnvironment* ioEnvironment, int32 inValue)
{
  ioEnvironment->SetString(mVarID, IntToText(inValue));
}

void ZOSVString::SetFloat(ZCStrudelEnvironment* ioEnvironment, float inValue)
{
  ioEnvironment->SetString(mVarID, FloatToText(inValue));
}

void ZOSVString::SetObject(ZCStrudelEnvironment* ioEnvironment, ZOObject* inValue)
{
  // The object is kept as text, not as a reference, so GetObject looks it up again on each read
  // and may have to load its container.
  ioEnvironment->SetString(mVarID, ObjectToText(inValue));
}

void ZOSVString::SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues)
{
  // One name holds one text, so only the first object is kept. An empty list leaves the earlier
  // value in place instead of clearing it.
  if (!inValues.IsEmpty())
    ioEnvironment->SetString(mVarID, ObjectToText(inValues[0]));
}

// ---- Object ----

void ZOSVObject::GetDisplayName(ZUString& outName) const
{
  VariableName(this, mVarID, outName);
}

void ZOSVObject::GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue)
{
  // A written null differs from an unwritten name only if FindObject reports it as found;
  // mDefaultObject is used whenever it returns false.
  if (!inEnvironment || !inEnvironment->FindObject(mVarID, outValue))
    outValue = mDefaultObject;
}

void ZOSVObject::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  ZOObject* value;
  GetObject(inEnvironment, value);
  outValue = ObjectToText(value);
}

void ZOSVObject::AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues)
{
  ZOObject* value;
  GetObject(inEnvironment, value);
  // Appended even when null, so this variable always contributes exactly one entry.
  ioValues.Append(value);
}

void ZOSVObject::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZUString value;
  GetString(inEnvironment, value);
  ioValues.Append(value);
}

void ZOSVObject::SetObject(ZCStrudelEnvironment* ioEnvironment, ZOObject* inValue)
{
  ioEnvironment->SetObject(mVarID, inValue);
}

void ZOSVObject::SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues)
{
  if (!inValues.IsEmpty())
    ioEnvironment->SetObject(mVarID, inValues[0]);
}

void ZOSVObject::SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue)
{
  // A text that names no object stores null; it doesn't leave the old object in place.
  ioEnvironment->SetObject(mVarID, ZFStrudelTextToObject(inValue));
}

// ---- Object array ----

void ZOSVObjectArray::GetDisplayName(ZUString& outName) const
{
  VariableName(this, mVarID, outName);
}

void ZOSVObjectArray::AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues)
{
  // Collected in a local list first, so that the lookup and the default assignment can't disturb
  // entries other variables have already added to ioValues.
  ZUArray<ZOObject*> values;
  if (!inEnvironment || !inEnvironment->FindObjects(mVarID, values))
    values = mDefaultObjects;
  for (int32 i = 0; i < values.GetLength(); ++i)
    ioValues.Append(values[i]);
}

void ZOSVObjectArray::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZUArray<ZOObject*> values;
  AppendObjects(inEnvironment, values);
  for (int32 i = 0; i < values.GetLength(); ++i)
    ioValues.Append(ObjectToText(values[i]));
}

void ZOSVObjectArray::SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues)
{
  // The whole list is passed on, including an empty one, unlike the single-object kinds, which
  // ignore an empty list.
  ioEnvironment->SetObjects(mVarID, inValues);
}

// ---- User-interface text ----

void ZOSVUIText::GetDisplayName(ZUString& outName) const
{
  if (mUIElement)
    outName = mUIElement->mID.ToString();
  else
    ZOStrudelPiece::GetDisplayName(outName);
}

void ZOSVUIText::GetString(ZCStrudelEnvironment*, ZUString& outValue)
{
  // The environment is unused: the text belongs to the element, so scripts running in different
  // environments share it.
  outValue = mUIElement ? mUIElement->mTextData : ZUString();
}

void ZOSVUIText::AppendStrings(ZCStrudelEnvironment*, ZUArray<ZUString>& ioValues)
{
  if (mUIElement)
    ioValues.Append(mUIElement->mTextData);
}

void ZOSVUIText::GetObject(ZCStrudelEnvironment*, ZOObject*& outValue)
{
  outValue = mUIElement ? ZFStrudelTextToObject(mUIElement->mTextData) : nullptr;
}

void ZOSVUIText::AppendObjects(ZCStrudelEnvironment*, ZUArray<ZOObject*>& ioValues)
{
  // Null results are skipped here, unlike in ZOSVString and ZOSVObject, so the element adds an
  // entry only when its text names an object.
  if (ZOObject* object = mUIElement ? ZFStrudelTextToObject(mUIElement->mTextData) : nullptr)
    ioValues.Append(object);
}

void ZOSVUIText::SetString(ZCStrudelEnvironment*, const ZUString& inValue)
{
  if (!mUIElement)
    return;
  // The new text is passed as an argument and never as the format, so percent signs in it are
  // printed as they stand.
  ZFPrintf(gTextWriter, u"Setting %ls to %ls", mUIElement->GetFullPath().GetCString(), inValue.GetCString());
  mUIElement->SetText(inValue);
}

void ZOSVUIText::SetObject(ZCStrudelEnvironment* ioEnvironment, ZOObject* inValue)
{
  SetString(ioEnvironment, ObjectToText(inValue));
}

void ZOSVUIText::SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues)
{
  if (!inValues.IsEmpty())
    SetString(ioEnvironment, ObjectToText(inValues[0]));
}

// ---- A member of another object ----

bool ZOSVGetObjectVariable::FindMember(ZCStrudelEnvironment* inEnvironment, ZOObject*& outObject,
                                       ZCMemberVar*& outMember)
{
  // Both outputs are cleared first. The pin read may leave its output alone, and the null test
  // below depends on a known start value.
  outObject = nullptr;
  outMember = nullptr;
  // The pin can be wired to another ZOSVGetObjectVariable, whose GetObject runs its own
  // FindMember, so members can be followed through several objects in turn.
  if (ZCEditNetworkVariableIO* in = FindVariableIO(ZUID(u"In", 1)))
    in->GetObject(inEnvironment, outObject);
  if (!outObject)
    return false;
  ZCMemberVar* outVar = outObject->mClass->GetMemberVar(ZUID(mVariableName.GetCString(), 1));
  if (!outVar)
  {
    // A member the class lacks is an error in the script's data.
    ZFAssertFailed("outVar", "StrudelVariables", __LINE__);
    // The object is already set at this point but the member is null, so callers may use the
    // outputs only after a true result.
    return false;
  }
  outMember = outVar;
  return true;
}

void ZOSVGetObjectVariable::GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue)
{
  ZOObject* object;
  ZCMemberVar* member;
  // A missing object or member reads as zero, so outValue is always assigned, unlike in the base
  // class. The list forms further down add no entry in that case.
  outValue = FindMember(inEnvironment, object, member) ? ZORecord::MemberVarToInt(object, member, 0) : 0;
}

void ZOSVGetObjectVariable::GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue)
{
  ZOObject* object;
  ZCMemberVar* member;
  outValue = FindMember(inEnvironment, object, member) ? ZORecord::MemberVarToFloat(object, member, 0) : 0.0f;
}

void ZOSVGetObjectVariable::GetVector3(ZCStrudelEnvironment* inEnvironment, ZCVector3& outValue)
{
  ZOObject* object;
  ZCMemberVar* member;
  outValue = FindMember(inEnvironment, object, member) ? ZORecord::MemberVarToVector3(object, member, 0)
                                                       : ZCVector3(0.0f, 0.0f, 0.0f);
}

void ZOSVGetObjectVariable::GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue)
{
  ZOObject* object;
  ZCMemberVar* member;
  // Emptied before the lookup, so a failed one doesn't leave the caller's old text behind.
  outValue = ZUString();
  if (FindMember(inEnvironment, object, member))
    ZORecord::MemberVarToString(outValue, object, member, 0);
}

namespace
{
// Only a member that is an object reference gives an object.
ZOObject* ReferencedObject(ZOObject* inObject, ZCMemberVar* inMember)
{
  if (!inMember->mDataType || inMember->mDataType->mPrimitiveDataType != ZODataType::EPDT_Class)
    return nullptr;
  // The member's offset counts bytes from the start of the object, hence the uint8 pointer. The
  // type test above must come first: reading a number's bytes as a pointer would yield an invalid
  // object.
  return *reinterpret_cast<ZOObject**>(reinterpret_cast<uint8*>(inObject) + inMember->mOffset);
}
}  // namespace

void ZOSVGetObjectVariable::GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue)
{
  ZOObject* object;
  ZCMemberVar* member;
  outValue = FindMember(inEnvironment, object, member) ? ReferencedObject(object, member) : nullptr;
}

void ZOSVGetObjectVariable::AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues)
{
  ZOObject* object;
  ZCMemberVar* member;
  if (FindMember(inEnvironment, object, member))
    ioValues.Append(ZORecord::MemberVarToInt(object, member, 0));
}

void ZOSVGetObjectVariable::AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues)
{
  ZOObject* object;
  ZCMemberVar* member;
  if (FindMember(inEnvironment, object, member))
    ioValues.Append(ZORecord::MemberVarToFloat(object, member, 0));
}

void ZOSVGetObjectVariable::AppendVector3s(ZCStrudelEnvironment* inEnvironment, ZUArray<ZCVector3>& ioValues)
{
  ZOObject* object;
  ZCMemberVar* member;
  if (FindMember(inEnvironment, object, member))
    ioValues.Append(ZORecord::MemberVarToVector3(object, member, 0));
}

void ZOSVGetObjectVariable::AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues)
{
  ZOObject* object;
  ZCMemberVar* member;
  if (!FindMember(inEnvironment, object, member))
    return;
  ZUString text;
  ZORecord::MemberVarToString(text, object, member, 0);
  ioValues.Append(text);
}

void ZOSVGetObjectVariable::AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues)
{
  ZOObject* object;
  ZCMemberVar* member;
  // A member that was found but isn't an object reference still adds a null entry; only a failed
  // lookup adds none.
  if (FindMember(inEnvironment, object, member))
    ioValues.Append(ReferencedObject(object, member));
}
