// A world with a game (ZTGameWorldTest, or a world built on it) plus what the operation tests
// build on it: rooted operation nodes, typed variables linked to their named pins, and the fatal
// errors and message boxes caught for the test to read.
#pragma once

#include <string>
#include <vector>

#include "engine/script/Strudel.h"
#include "engine/script/StrudelVariables.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/GameWorldFixture.h"

// Base supplies the world, and its SetUp and TearDown run first and last around the steps here. A
// test makes an operation with Op, hangs typed variables on its pins with Int, Float, Vector or
// Object, runs the body with Fire and reads results back with IntOf and its siblings. Variables
// and Fire share mEnv, which is what lets a value written by the body be read afterwards.
template <class Base>
class ZTStrudelOpsTestOn : public Base
{
protected:
  void SetUp() override
  {
    Base::SetUp();
    sFatal.clear();
    sBoxes.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sFatal.push_back(inText); });
    // The hooks capture nothing and so can reach only static records. This one answers 0 to every
    // box.
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
      sBoxes.push_back(inText);
      return 0;
    });
  }
  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
    // Reset while the operations are still rooted, so that no instance outlives the operation it
    // points to.
    mEnv.Reset();
    for (ZOObject* object : mRootedOps)
      object->SetIsRoot(false);
    mRootedOps.clear();
    Base::TearDown();
  }

  template <class T>
  T* Op()
  {
    T* op = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(u"Op", 2), nullptr, nullptr, nullptr, 0));
    op->SetIsRoot(true);
    mRootedOps.push_back(op);
    return op;
  }
  template <class T>
  T* Var(ZOEditNetworkNode* inNode, const char16_t* inPin)
  {
    T* variable = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(u"Var", 2), nullptr, nullptr, nullptr, 0));
    variable->SetIsRoot(true);
    mRootedOps.push_back(variable);
    // Values are kept under the variable's name, so a fresh number (V0, V1, ...) stops two
    // variables of one kind from sharing a value.
    variable->mVarID = ZUID(ZUString::Format(u"V%i", mVarCount++).GetCString(), 1);
    Link(inNode, inPin, variable);
    return variable;
  }
  // Finds the pin by name or adds it, then appends the connection. Repeated calls for one pin keep
  // their order, which decides the variable a read asks.
  static void Link(ZOEditNetworkNode* inNode, const char16_t* inPin, ZOEditNetworkNode* inVariable)
  {
    const ZUID id(inPin, 1);
    ZCEditNetworkVariableIO* pin = inNode->FindVariableIO(id);
    if (!pin)
    {
      ZCEditNetworkVariableIO added;
      added.mID = id;
      added.mAllowMultipleConnections = 1;
      added.mAllowRead = added.mAllowWrite = added.mWillRead = added.mWillWrite = 1;
      inNode->mVariables.Append(added);
      pin = &inNode->mVariables[inNode->mVariables.GetLastIndex()];
    }
    ZCEditNetworkNodeIOConnection connection = {inVariable, 0};
    pin->mConnections.Append(connection);
  }
  ZOSVInt* Int(ZOEditNetworkNode* inNode, const char16_t* inPin, int32 inValue)
  {
    ZOSVInt* v = Var<ZOSVInt>(inNode, inPin);
    // Sets the default, which reads return until something is written in mEnv; a write leaves this
    // field as it was.
    v->mDefaultInt = inValue;
    return v;
  }
  ZOSVFloat* Float(ZOEditNetworkNode* inNode, const char16_t* inPin, float inValue)
  {
    ZOSVFloat* v = Var<ZOSVFloat>(inNode, inPin);
    v->mDefaultFloat = inValue;
    return v;
  }
  ZOSVVector3* Vector(ZOEditNetworkNode* inNode, const char16_t* inPin, const ZCVector3& inValue)
  {
    ZOSVVector3* v = Var<ZOSVVector3>(inNode, inPin);
    v->mDefaultVector = inValue;
    return v;
  }
  ZOSVObject* Object(ZOEditNetworkNode* inNode, const char16_t* inPin, ZOObject* inValue)
  {
    ZOSVObject* v = Var<ZOSVObject>(inNode, inPin);
    v->mDefaultObject = inValue;
    return v;
  }
  // The body's chosen outputs.
  std::vector<int32> Fire(ZOStrudelOperation* inOp, int32 inInput = 0)
  {
    ZUArray<int32> outputs;
    // Calls the body directly, so the chosen outputs are only returned and their connections are
    // not followed here.
    inOp->DoTheStrudel(&mEnv, inInput, &outputs);
    return std::vector<int32>(outputs.begin(), outputs.end());
  }
  int32 IntOf(ZOSVInt* inVar)
  {
    // The result of the read is ignored: a variable that gives nothing shows up as this starting
    // value.
    int32 value = 0;
    inVar->GetInt(&mEnv, value);
    return value;
  }
  float FloatOf(ZOSVFloat* inVar)
  {
    float value = 0.0f;
    inVar->GetFloat(&mEnv, value);
    return value;
  }
  ZCVector3 VectorOf(ZOSVVector3* inVar)
  {
    ZCVector3 value(0.0f, 0.0f, 0.0f);
    inVar->GetVector3(&mEnv, value);
    return value;
  }
  ZOObject* ObjectOf(ZOSVObject* inVar)
  {
    ZOObject* value = nullptr;
    inVar->GetObject(&mEnv, value);
    return value;
  }

  ZCStrudelEnvironment mEnv;
  std::vector<ZOObject*> mRootedOps;
  int32 mVarCount = 0;
  static inline std::vector<std::u16string> sFatal;
  static inline std::vector<std::u16string> sBoxes;
};

using ZTStrudelOpsTest = ZTStrudelOpsTestOn<ZTGameWorldTest>;
