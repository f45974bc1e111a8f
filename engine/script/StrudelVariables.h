// Script variables: the value nodes that operations read and write through their variable pins.
// A typed variable keeps its value in the running environment under its mVarID (one value per
// name, type and environment), falling back to its default until the name is written. Texts
// turn into numbers through the foundation's parsers and into objects through the object
// tables, never through the C library's locale or as a file path.
#pragma once

#include "engine/script/Strudel.h"

// A forward declaration is enough for the pointer in ZOSVUIText; the source file includes the full
// class to use its text.
class ZOUIElement;

// Empty, but still needed: the class definition macro in the source file takes a member list for
// every class.
#define ZOSTRUDELOUTVARIABLE_MEMBERS(X)

// The base of every variable node; every operation does nothing here (getters leave the
// output alone).
class ZOStrudelOutVariable : public ZOStrudelPiece
{
public:
  // Shared by every variable kind here, as none of them overrides it.
  void GetNodeColor(ZCByteColor& outColor) const override;

  // The Append family adds to the end of ioValues and never clears it. That lets a pin join the
  // values of all its connected variables in one list.
  virtual void AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues);
  virtual void AppendVector3s(ZCStrudelEnvironment* inEnvironment, ZUArray<ZCVector3>& ioValues);
  virtual void AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues);
  virtual void AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues);
  virtual void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues);
  // The Get family returns one value through its output. A kind that lacks the conversion leaves
  // the output as it was, so callers set a fallback first.
  virtual void GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue);
  virtual void GetVector3(ZCStrudelEnvironment* inEnvironment, ZCVector3& outValue);
  virtual void GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue);
  virtual void GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue);
  virtual void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue);
  // Ignored here, since variables such as the user-interface text or the selection have no name in
  // the environment.
  virtual void SetVariableID(const ZUID& inID);

  ZREFL_REFLECTED_CLASS(ZOStrudelOutVariable)
};

// Read-only variables that take their value from another object.
#define ZOSTRUDELOUTVARIABLEPROXY_MEMBERS(X)
// Derives from the read-only base, so the pin writes, which look for ZOStrudelInOutVariable, never
// reach a proxy.
class ZOStrudelOutVariableProxy : public ZOStrudelOutVariable
{
public:
  ZREFL_REFLECTED_CLASS(ZOStrudelOutVariableProxy)
};

// A writable variable; every write does nothing here.
#define ZOSTRUDELINOUTVARIABLE_MEMBERS(X)
// Writable variables can be read as well, since the class extends the readable base. Pin writes
// select their targets by this class, so a new kind that scripts should be able to set must derive
// from it.
class ZOStrudelInOutVariable : public ZOStrudelOutVariable
{
public:
  // Kinds that hold one object take the first of the list and ignore an empty list;
  // ZOSVObjectArray takes the whole list.
  virtual void SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues);
  virtual void SetObject(ZCStrudelEnvironment* ioEnvironment, ZOObject* inValue);
  virtual void SetVector3(ZCStrudelEnvironment* ioEnvironment, const ZCVector3& inValue);
  virtual void SetFloat(ZCStrudelEnvironment* ioEnvironment, float inValue);
  virtual void SetInt(ZCStrudelEnvironment* ioEnvironment, int32 inValue);
  virtual void SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue);

  ZREFL_REFLECTED_CLASS(ZOStrudelInOutVariable)
};

// The object a text names ("Container.Object"), loading its container when needed; none for a
// text that names nothing or looks like a path (it may come from a player or the network).
ZOObject* ZFStrudelTextToObject(const ZUString& inText);

// The typed variables. Each shows its mVarID when set.
#define ZOSVINT_MEMBERS(X)                    \
  X(Member, ZUID, mVarID, ZREFL_PRIM(ID), 0x0) \
  X(Member, int32, mDefaultInt, ZREFL_PRIM(Int), 0x0)
// A whole number, also readable as a float or text. Two nodes with the same mVarID share the
// written value within an environment, but each has its own mDefaultInt, so they can read
// differently until the first write.
class ZOSVInt : public ZOStrudelInOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVINT_MEMBERS)
  ZOSVInt() : mDefaultInt(0) {}
  void GetDisplayName(ZUString& outName) const override;
  // Only redirects later reads and writes to another name. A value already written under the old
  // name stays there and isn't moved.
  void SetVariableID(const ZUID& inID) override { mVarID = inID; }
  // The one place that consults the environment; the other getters and the Append methods build on
  // it, so a change to the lookup or the default belongs here.
  void GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue) override;
  void GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue) override;
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues) override;
  void AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  void SetInt(ZCStrudelEnvironment* ioEnvironment, int32 inValue) override;
  // Floats are truncated towards zero and limited to the int32 range; one that isn't a number is
  // stored as 0.
  void SetFloat(ZCStrudelEnvironment* ioEnvironment, float inValue) override;
  void SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue) override;
  ZREFL_REFLECTED_CLASS(ZOSVInt)
};

// Each row gives a member's C++ type, its name and its reflected type. The two types must describe
// the same kind of data, so change them together.
#define ZOSVFLOAT_MEMBERS(X)                  \
  X(Member, ZUID, mVarID, ZREFL_PRIM(ID), 0x0) \
  X(Member, float, mDefaultFloat, ZREFL_PRIM(Float), 0x0)
// The float counterpart of ZOSVInt. Because values are kept per type, a ZOSVFloat and a ZOSVInt
// with the same mVarID hold separate values.
class ZOSVFloat : public ZOStrudelInOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVFLOAT_MEMBERS)
  ZOSVFloat() : mDefaultFloat(0.0f) {}
  void GetDisplayName(ZUString& outName) const override;
  void SetVariableID(const ZUID& inID) override { mVarID = inID; }
  void GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue) override;
  // Reading as an int drops the fraction, so -1.5 gives -1; the stored float isn't changed.
  void GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue) override;
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues) override;
  void AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  void SetFloat(ZCStrudelEnvironment* ioEnvironment, float inValue) override;
  void SetInt(ZCStrudelEnvironment* ioEnvironment, int32 inValue) override;
  void SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue) override;
  ZREFL_REFLECTED_CLASS(ZOSVFloat)
};

// The default is a record rather than a primitive, so it is described by ZREFL_RECORD.
#define ZOSVVECTOR3_MEMBERS(X)                \
  X(Member, ZUID, mVarID, ZREFL_PRIM(ID), 0x0) \
  X(Member, ZCVector3, mDefaultVector, ZREFL_RECORD(ZCVector3), 0x0)
// Converts to text but not from it: there is no SetString override, so a string written to this
// variable is dropped.
class ZOSVVector3 : public ZOStrudelInOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVVECTOR3_MEMBERS)
  ZOSVVector3() : mDefaultVector(0.0f, 0.0f, 0.0f) {}
  void GetDisplayName(ZUString& outName) const override;
  void SetVariableID(const ZUID& inID) override { mVarID = inID; }
  void GetVector3(ZCStrudelEnvironment* inEnvironment, ZCVector3& outValue) override;
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendVector3s(ZCStrudelEnvironment* inEnvironment, ZUArray<ZCVector3>& ioValues) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  void SetVector3(ZCStrudelEnvironment* ioEnvironment, const ZCVector3& inValue) override;
  ZREFL_REFLECTED_CLASS(ZOSVVector3)
};

#define ZOSVSTRING_MEMBERS(X)                 \
  X(Member, ZUID, mVarID, ZREFL_PRIM(ID), 0x0) \
  X(Member, ZUString, mDefaultString, ZREFL_PRIM(String), 0x0)
// The kind with the most conversions: numbers and objects are stored as text and parsed again on
// every read. A vector can't be written to it or read from it.
class ZOSVString : public ZOStrudelInOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVSTRING_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  void SetVariableID(const ZUID& inID) override { mVarID = inID; }
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue) override;
  void GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue) override;
  // Takes the default text into account nowhere, unlike GetInt and GetFloat, so an unwritten
  // variable gives null.
  void GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  void AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues) override;
  void AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues) override;
  void AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) override;
  void SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue) override;
  void SetInt(ZCStrudelEnvironment* ioEnvironment, int32 inValue) override;
  void SetFloat(ZCStrudelEnvironment* ioEnvironment, float inValue) override;
  void SetObject(ZCStrudelEnvironment* ioEnvironment, ZOObject* inValue) override;
  void SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues) override;
  ZREFL_REFLECTED_CLASS(ZOSVString)
};

// The default is an object pointer described by ZREFL_CLASS, with ZOObject as the least specific
// class it may refer to.
#define ZOSVOBJECT_MEMBERS(X)                 \
  X(Member, ZUID, mVarID, ZREFL_PRIM(ID), 0x0) \
  X(Member, ZOObject*, mDefaultObject, ZREFL_CLASS(ZOObject), 0x0)
// Holds a reference to one object, readable also as the text of its full path. Number reads and
// writes have no effect on it.
class ZOSVObject : public ZOStrudelInOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVOBJECT_MEMBERS)
  ZOSVObject() : mDefaultObject(nullptr) {}
  void GetDisplayName(ZUString& outName) const override;
  void SetVariableID(const ZUID& inID) override { mVarID = inID; }
  void GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue) override;
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  void SetObject(ZCStrudelEnvironment* ioEnvironment, ZOObject* inValue) override;
  void SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues) override;
  // The text is resolved once, at the time of writing. If its container is still loading then,
  // null is stored and isn't filled in later.
  void SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue) override;
  ZREFL_REFLECTED_CLASS(ZOSVObject)
};

#define ZOSVOBJECTARRAY_MEMBERS(X)            \
  X(Member, ZUID, mVarID, ZREFL_PRIM(ID), 0x0) \
  X(Member, ZUArray<ZOObject*>, mDefaultObjects, ZREFL_CLASS(ZOObject), 0x0)
// Holds a list, so it works through the list methods only. A single-object read leaves the
// caller's output alone, and SetObject writes nothing.
class ZOSVObjectArray : public ZOStrudelInOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVOBJECTARRAY_MEMBERS)
  void GetDisplayName(ZUString& outName) const override;
  void SetVariableID(const ZUID& inID) override { mVarID = inID; }
  void AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) override;
  // Gives one path for each object, in list order, so the texts line up with what AppendObjects
  // returns.
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  void SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues) override;
  ZREFL_REFLECTED_CLASS(ZOSVObjectArray)
};

// The text of a user-interface element.
#define ZOSVUITEXT_MEMBERS(X) X(Member, ZOUIElement*, mUIElement, ZREFL_CLASS(ZOUIElement), 0x0)
// Has no mVarID and doesn't use the environment: the element itself is the storage. Without an
// element, reads give an empty text or null and writes do nothing.
class ZOSVUIText : public ZOStrudelInOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVUITEXT_MEMBERS)
  ZOSVUIText() : mUIElement(nullptr) {}
  void GetDisplayName(ZUString& outName) const override;
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  // Resolves the element's current text on every call, so the result changes as the text does.
  void GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue) override;
  void AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) override;
  // The object writes below turn their value into a path and end up here, so the null test and the
  // log line apply to them too.
  void SetString(ZCStrudelEnvironment* ioEnvironment, const ZUString& inValue) override;
  void SetObject(ZCStrudelEnvironment* ioEnvironment, ZOObject* inValue) override;
  void SetObjects(ZCStrudelEnvironment* ioEnvironment, const ZUArray<ZOObject*>& inValues) override;
  ZREFL_REFLECTED_CLASS(ZOSVUIText)
};

// The editor's selection of objects of mClassOfSelection; shown as "Selected <class name>"
// ("Selected Nothing" without a class). Scripts read no value from it.
#define ZOSVSELECTEDOBJECT_MEMBERS(X)                                          \
  X(Member, ZOClass*, mClassOfSelection, ZREFL_CLASS(ZOClass), 0x0)             \
  X(Member, ZPBool, mIgnoreEntities, ZREFL_PRIM(Bool), 0x0)                    \
  X(Member, ZPBool, mAlsoDescendantClasses, ZREFL_PRIM(Bool), 0x0)             \
  X(Member, int32, mSelectTemplateType, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, int32, mMaxObjectCount, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZPBool, mShouldShowContainersInStringRep, ZREFL_PRIM(Bool), 0x0)
// Overrides nothing but the display name, so reads from a pin wired to it leave their outputs
// alone and list reads gain no entries.
class ZOSVSelectedObject : public ZOStrudelOutVariable
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVSELECTEDOBJECT_MEMBERS)
  ZOSVSelectedObject()
      : mClassOfSelection(nullptr), mIgnoreEntities(0), mAlsoDescendantClasses(0), mSelectTemplateType(0),
        mMaxObjectCount(0), mShouldShowContainersInStringRep(0)
  {
  }
  void GetDisplayName(ZUString& outName) const override;
  ZREFL_REFLECTED_CLASS(ZOSVSelectedObject)
};

// A member, named by mVariableName, of the object its own pin "In" reads.
#define ZOSVGETOBJECTVARIABLE_MEMBERS(X) X(Member, ZUString, mVariableName, ZREFL_PRIM(String), 0x0)
// Every read looks up the object and the member afresh, so it follows changes to whatever "In" is
// connected to. It is read-only: scripts can't change the member through it.
class ZOSVGetObjectVariable : public ZOStrudelOutVariableProxy
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSVGETOBJECTVARIABLE_MEMBERS)
  void GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue) override;
  void GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue) override;
  void GetVector3(ZCStrudelEnvironment* inEnvironment, ZCVector3& outValue) override;
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  // Needs a member that is an object reference; a number or string member gives null, even if the
  // string holds an object's path.
  void GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue) override;
  // The list reads add one entry when the member is found and none otherwise, so a missing object
  // can be told from a member that is zero.
  void AppendInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues) override;
  void AppendFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues) override;
  void AppendVector3s(ZCStrudelEnvironment* inEnvironment, ZUArray<ZCVector3>& ioValues) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  void AppendObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) override;
  ZREFL_REFLECTED_CLASS(ZOSVGetObjectVariable)

private:
  // The object of pin "In" and its member named mVariableName; false when "In" gives none.
  bool FindMember(ZCStrudelEnvironment* inEnvironment, ZOObject*& outObject, ZCMemberVar*& outMember);
};
