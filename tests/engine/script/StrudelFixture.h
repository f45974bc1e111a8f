// A small script-graph fixture on the bound engine types: MakeNode<T>() makes a rooted node
// (named with a fresh number, with the given numbers of input and output pins, named "In0", "Out0", ...), Connect(out, in)
// links an output to an input, LinkVar(node, pin, variable) links a variable pin. ZTProbe is an
// operation whose body writes "name:input" (the name without its number) to the trace and chooses the outputs it was given.
// Fatal errors and message boxes are caught: each test reads what they said.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/script/Strudel.h"
#include "engine/script/StrudelVariables.h"
#include "tests/engine/EngineTypesFixture.h"

#define ZTPROBE_MEMBERS(X)

class ZTProbe : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;

  // The outputs the body asks for (kept outside the object: a code class adds no data).
  std::vector<int32>& Choose() { return sChoices[this]; }

  static std::vector<std::string> sTrace;
  static std::map<const ZTProbe*, std::vector<int32>> sChoices;

  ZREFL_REFLECTED_CLASS(ZTProbe)
};

inline std::string ZTNarrow(const ZUString& inText)
{
  std::string text;
  for (const ZChar* c = inText.GetCString(); *c; ++c)
    text += static_cast<char>(*c);
  return text;
}

struct ZTPin
{
  ZOEditNetworkNode* mNode;
  int32 mIndex;
};
inline ZTPin Out(ZOEditNetworkNode* inNode, int32 inIndex)
{
  return {inNode, inIndex};
}
inline ZTPin In(ZOEditNetworkNode* inNode, int32 inIndex)
{
  return {inNode, inIndex};
}

class ZTStrudelTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override;
  void TearDown() override;

  template <class T>
  T* MakeNode(const char16_t* inName = u"", int32 inInputs = 0, int32 inOutputs = 0)
  {
    return static_cast<T*>(MakeNodeOfClass(T::sClass, inName, inInputs, inOutputs));
  }
  ZOEditNetworkNode* MakeNodeOfClass(ZOClass* inClass, const char16_t* inName, int32 inInputs, int32 inOutputs);
  static void Connect(ZTPin inOut, ZTPin inIn);
  static void LinkVar(ZOEditNetworkNode* inNode, const char16_t* inPin, ZOEditNetworkNode* inVariable);

  ZCStrudelEnvironment mEnvironment;
  std::vector<ZOObject*> mRooted;
  static std::vector<std::u16string> sFatalTexts;
  static std::vector<std::u16string> sBoxTexts;
};
