// The stock operations that copy, combine and generate values in script variables: assignments,
// integer, float and vector arithmetic, random numbers, a named member of an object read into a
// variable, and an object picked out of a list. Each has only a body and chooses no output, so
// its outputs fire through mShouldTriggerAllOutputsByDefault.
//
// Arithmetic: operand codes 0 mConstant, 1 pin "InputVar1", 2 pin "InputVar2"; operator codes 0
// add, 1 multiply (per component for vectors), 2 first minus second. Any other code is an error
// in the script's data: a box naming the node, then the fatal stop. Integer arithmetic wraps
// around in 32 bits.
#pragma once

#include "engine/script/Strudel.h"

#define ZOSOSETINT_MEMBERS(X)
class ZOSOSetInt : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetInt)
};

#define ZOSOADDINT_MEMBERS(X)
class ZOSOAddInt : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOAddInt)
};

#define ZOSOMULTINT_MEMBERS(X)
class ZOSOMultInt : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOMultInt)
};

#define ZOSOSETOBJECT_MEMBERS(X)
class ZOSOSetObject : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetObject)
};

#define ZOSOSETSTRING_MEMBERS(X)
class ZOSOSetString : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetString)
};

// Writes the integer 0 to every variable linked to "Object" (an object variable ignores it).
#define ZOSOOBJECTVARNULLIFY_MEMBERS(X)
class ZOSOObjectVarNullify : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOObjectVarNullify)
};

// Min + rand() % (Max - Min) when Max > Min, else Min: Max itself never comes out.
#define ZOSORANDOMINT_MEMBERS(X)
class ZOSORandomInt : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSORandomInt)
};

// Writes its value as text ("%f") to "Result"; a float variable parses it back.
#define ZOSORANDOMFLOAT_MEMBERS(X)
class ZOSORandomFloat : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSORandomFloat)
};

#define ZOSOINTMATH_MEMBERS(X)                         \
  X(Member, int32, mOperand1, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mOperator, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mOperand2, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mConstant, ZREFL_PRIM(Int), 0x0)
class ZOSOIntMath : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOINTMATH_MEMBERS)
  ZOSOIntMath() : mOperand1(0), mOperator(0), mOperand2(0), mConstant(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIntMath)
};

#define ZOSOFLOATMATH_MEMBERS(X)                       \
  X(Member, int32, mOperand1, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mOperator, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mOperand2, ZREFL_PRIM(Int), 0x0)  \
  X(Member, float, mConstant, ZREFL_PRIM(Float), 0x0)
class ZOSOFloatMath : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOFLOATMATH_MEMBERS)
  ZOSOFloatMath() : mOperand1(0), mOperator(0), mOperand2(0), mConstant(0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOFloatMath)
};

#define ZOSOVECTORMATH_MEMBERS(X)                      \
  X(Member, int32, mOperand1, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mOperator, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mOperand2, ZREFL_PRIM(Int), 0x0)  \
  X(Member, ZCVector3, mConstant, ZREFL_RECORD(ZCVector3), 0x0)
class ZOSOVectorMath : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOVECTORMATH_MEMBERS)
  ZOSOVectorMath() : mOperand1(0), mOperator(0), mOperand2(0), mConstant(0.0f, 0.0f, 0.0f) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOVectorMath)
};

// The base of the four member readers: the member named mVariableName of the object of
// "InObject" (element 0 of an array member). No object, or an empty array member, writes
// nothing; a member the object's class lacks is an error in the script's data (fatal).
#define ZOSOGETOBJECTMEMBER_MEMBERS(X) X(Member, ZUString, mVariableName, ZREFL_PRIM(String), 0x0)
class ZOSOGetObjectMember : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGETOBJECTMEMBER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOSOGetObjectMember)

protected:
  // The object and its member with an element 0; false when there is nothing to read.
  bool FindMember(ZCStrudelEnvironment* inEnvironment, ZOObject*& outObject, ZCMemberVar*& outMember);
};

#define ZOSOGETOBJECTMEMBERINT_MEMBERS(X)
class ZOSOGetObjectMemberInt : public ZOSOGetObjectMember
{
public:
  void GetDisplayName(ZUString& outName) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetObjectMemberInt)
};

#define ZOSOGETOBJECTMEMBERFLOAT_MEMBERS(X)
class ZOSOGetObjectMemberFloat : public ZOSOGetObjectMember
{
public:
  void GetDisplayName(ZUString& outName) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetObjectMemberFloat)
};

#define ZOSOGETOBJECTMEMBERVECTOR3_MEMBERS(X)
class ZOSOGetObjectMemberVector3 : public ZOSOGetObjectMember
{
public:
  void GetDisplayName(ZUString& outName) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetObjectMemberVector3)
};

#define ZOSOGETOBJECTMEMBERSTRING_MEMBERS(X)
class ZOSOGetObjectMemberString : public ZOSOGetObjectMember
{
public:
  void GetDisplayName(ZUString& outName) const override;
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetObjectMemberString)
};

// The object at "InIndexToUse" among the objects of every variable linked to "InListToIndex"
// (link order); an index outside the list writes nothing.
#define ZOSOGETOBJECTUSINGINDEX_MEMBERS(X)
class ZOSOGetObjectUsingIndex : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetObjectUsingIndex)
};
