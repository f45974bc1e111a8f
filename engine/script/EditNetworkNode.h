// The node every node graph is made of (scripts, materials, sounds, particles, animation): its
// pins with their links, its place on the editor canvas, its menu category and description, and
// the three queries the editor draws it with. Each graph kind gives the links its own meaning.
// The environment record is the base of a graph's run state; its owner is a tagged reference
// (none, an object, or a running state machine's record), never serialised.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

#include <cstdint>

class ZOEditNetworkNode;
struct ZCStateMachineInstance;

// One link: the node at the other end and the index of its pin there.
#define ZCEDITNETWORKNODEIOCONNECTION_MEMBERS(X)                                    \
  X(Member, ZOEditNetworkNode*, mConnectedToNode, ZREFL_CLASS(ZOEditNetworkNode), 0x0) \
  X(Member, int32, mConnectedToNodeIndex, ZREFL_PRIM(Int), 0x0)

struct ZCEditNetworkNodeIOConnection
{
  ZREFL_DECLARE_MEMBERS(ZCEDITNETWORKNODEIOCONNECTION_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCEditNetworkNodeIOConnection)
};

// An input or output pin, found by its name.
#define ZCEDITNETWORKNODEIO_MEMBERS(X)                         \
  X(Member, ZUID, mID, ZREFL_PRIM(ID), 0x0)                       \
  X(Member, ZPBool, mAllowMultipleConnections, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZUArray<ZCEditNetworkNodeIOConnection>, mConnections, ZREFL_RECORD(ZCEditNetworkNodeIOConnection), 0x0)

struct ZCEditNetworkNodeIO
{
  ZREFL_DECLARE_MEMBERS(ZCEDITNETWORKNODEIO_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCEditNetworkNodeIO)
};

struct ZCStrudelEnvironment;
class ZOObject;

// A variable pin: its connections list the variable nodes linked to it. The pin helpers read
// through the first linked variable and write to every one.
#define ZCEDITNETWORKVARIABLEIO_MEMBERS(X)        \
  X(Member, ZPBool, mAllowRead, ZREFL_PRIM(Bool), 0x0)  \
  X(Member, ZPBool, mAllowWrite, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mWillRead, ZREFL_PRIM(Bool), 0x0)   \
  X(Member, ZPBool, mWillWrite, ZREFL_PRIM(Bool), 0x0)

struct ZCEditNetworkVariableIO : public ZCEditNetworkNodeIO
{
  ZREFL_DECLARE_MEMBERS(ZCEDITNETWORKVARIABLEIO_MEMBERS)

  // Single reads: the first linked variable answers (true); unlinked: false and the value is
  // left alone, except GetObject, which then gives none.
  bool GetInt(ZCStrudelEnvironment* inEnvironment, int32& outValue) const;
  bool GetFloat(ZCStrudelEnvironment* inEnvironment, float& outValue) const;
  bool GetVector3(ZCStrudelEnvironment* inEnvironment, ZCVector3& outValue) const;
  bool GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) const;
  bool GetObject(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue) const;
  bool GetObjectAndStore(ZCStrudelEnvironment* inEnvironment, ZOObject*& outValue, ZOObject*& outStored) const;
  // GetObject's object as a T, unchecked: the caller's pin holds T objects.
  template <class T>
  bool GetTypedObject(ZCStrudelEnvironment* inEnvironment, T*& outValue) const
  {
    ZOObject* object = nullptr;
    const bool found = GetObject(inEnvironment, object);
    outValue = static_cast<T*>(object);
    return found;
  }
  // Writes reach every linked variable in connection order.
  void SetInt(ZCStrudelEnvironment* inEnvironment, int32 inValue) const;
  void SetFloat(ZCStrudelEnvironment* inEnvironment, float inValue) const;
  void SetVector3(ZCStrudelEnvironment* inEnvironment, const ZCVector3& inValue) const;
  void SetString(ZCStrudelEnvironment* inEnvironment, const ZUString& inValue) const;
  void SetObject(ZCStrudelEnvironment* inEnvironment, ZOObject* inValue) const;
  // Collecting reads: every linked variable appends to the caller's list.
  void GetObjects(ZCStrudelEnvironment* inEnvironment, ZUArray<ZOObject*>& ioValues) const;
  void GetVector3s(ZCStrudelEnvironment* inEnvironment, ZUArray<ZCVector3>& ioValues) const;
  void GetFloats(ZCStrudelEnvironment* inEnvironment, ZUArray<float>& ioValues) const;
  void GetInts(ZCStrudelEnvironment* inEnvironment, ZUArray<int32>& ioValues) const;
  void GetStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) const;

  ZREFL_REFLECTED_RECORD(ZCEditNetworkVariableIO)
};

// Who runs an environment: none, an object, or a running state machine's record. One tagged
// pointer-sized word (objects and records are at least 8-aligned, so the low bit is free).
class ZCEditNetworkOwner
{
public:
  ZCEditNetworkOwner() : mBits(0) {}
  static ZCEditNetworkOwner Object(ZOObject* inObject) { return ZCEditNetworkOwner(reinterpret_cast<uintptr_t>(inObject)); }
  static ZCEditNetworkOwner StateMachine(ZCStateMachineInstance* inInstance)
  {
    return ZCEditNetworkOwner(inInstance ? reinterpret_cast<uintptr_t>(inInstance) | 1u : 0);
  }
  bool IsNone() const { return mBits == 0; }
  // The object, or null when the owner is none or a state machine.
  ZOObject* GetObject() const { return (mBits & 1u) ? nullptr : reinterpret_cast<ZOObject*>(mBits); }
  ZCStateMachineInstance* GetStateMachine() const
  {
    return (mBits & 1u) ? reinterpret_cast<ZCStateMachineInstance*>(mBits & ~uintptr_t{1}) : nullptr;
  }
  bool operator==(const ZCEditNetworkOwner& inOther) const { return mBits == inOther.mBits; }

private:
  explicit ZCEditNetworkOwner(uintptr_t inBits) : mBits(inBits) {}
  uintptr_t mBits;
};
static_assert(sizeof(ZCEditNetworkOwner) == sizeof(void*), "the owner is reflected as one pointer-sized word");

// mCantHaveSomethingWithSize0 only keeps the record from being empty. The owner is a run-time
// value: reflected pointer-sized and transient.
#define ZCEDITNETWORKENVIRONMENT_MEMBERS(X)                          \
  X(Member, int32, mCantHaveSomethingWithSize0, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZCEditNetworkOwner, mOwner, ZREFL_PRIM(PtrMirror), 0x3)

struct ZCEditNetworkEnvironment
{
  ZREFL_DECLARE_MEMBERS(ZCEDITNETWORKENVIRONMENT_MEMBERS)

  ZCEditNetworkEnvironment() : mCantHaveSomethingWithSize0(0) {}

  ZREFL_REFLECTED_RECORD(ZCEditNetworkEnvironment)
};

#define ZOEDITNETWORKNODE_MEMBERS(X)                                                              \
  X(Member, ZUString, mDescription, ZREFL_PRIM(String), 0x0)                                         \
  X(Member, ZUArray<ZCEditNetworkNodeIO>, mInputs, ZREFL_RECORD(ZCEditNetworkNodeIO), 0x0)           \
  X(Member, ZUArray<ZCEditNetworkNodeIO>, mOutputs, ZREFL_RECORD(ZCEditNetworkNodeIO), 0x0)          \
  X(Member, ZUArray<ZCEditNetworkVariableIO>, mVariables, ZREFL_RECORD(ZCEditNetworkVariableIO), 0x0) \
  X(Member, ZCVector2, mLocation, ZREFL_RECORD(ZCVector2), 0x0)                                      \
  X(Member, ZCVector2, mDimensions, ZREFL_RECORD(ZCVector2), 0x0)                                    \
  X(Member, float, mScale, ZREFL_PRIM(Float), 0x0)                                                   \
  X(Member, float, mCurrentDrawScale, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPBool, mShouldDrawVariableTabsOnTop, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, ZPBool, mShouldFlipVariableTabsPositionAfterFirst, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZUArray<ZUString>, mCategory, ZREFL_PRIM(String), 0x0)

class ZOEditNetworkNode : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOEDITNETWORKNODE_MEMBERS)

  ZOEditNetworkNode();
  ~ZOEditNetworkNode() override;

  // Grey unless a node family says otherwise.
  virtual void GetNodeColor(ZCByteColor& outColor) const;
  // The class identifier's text unless a node family says otherwise.
  virtual void GetDisplayName(ZUString& outName) const;
  virtual void GetNodeDescription(ZUString& outDescription) const;

  // The first variable pin whose name equals inID (name and number), or null.
  ZCEditNetworkVariableIO* FindVariableIO(const ZUID& inID);

  ZREFL_REFLECTED_CLASS(ZOEditNetworkNode)
};

// A node that only carries a comment.
#define ZOEDITNETWORKCOMMENT_MEMBERS(X)                    \
  X(Member, ZPBool, mShouldDrawBox, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZUString, mCommentString, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPBool, mDisplayInBox, ZREFL_PRIM(Bool), 0x0)

class ZOEditNetworkComment : public ZOEditNetworkNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOEDITNETWORKCOMMENT_MEMBERS)

  ZOEditNetworkComment() : mShouldDrawBox(0), mDisplayInBox(0) {}

  ZREFL_REFLECTED_CLASS(ZOEditNetworkComment)
};
