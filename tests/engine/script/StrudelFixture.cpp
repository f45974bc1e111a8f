/*
 * Builds small script graphs for tests and records what runs in them. SetUp registers the probe
 * class, empties the static records and installs hooks that append to them; a test then creates
 * rooted nodes, joins their pins and fires them. A probe that runs adds a line to the shared trace
 * and hands back the outputs chosen for it. TearDown removes the hooks, resets the environment and
 * unroots the nodes before it collects garbage.
 */
#include "tests/engine/script/StrudelFixture.h"

#include "foundation/object/GarbageCollecting.h"

ZREFL_DEFINE_CLASS(ZTProbe, ZTPROBE_MEMBERS)

std::vector<std::string> ZTProbe::sTrace;
std::map<const ZTProbe*, std::vector<int32>> ZTProbe::sChoices;
std::vector<std::u16string> ZTStrudelTest::sFatalTexts;
std::vector<std::u16string> ZTStrudelTest::sBoxTexts;

void ZTProbe::DoTheStrudel(ZCStrudelEnvironment*, int32 inInput, ZUArray<int32>* ioOutputs)
{
  std::string text;
  for (const ZChar* c = mID.GetName(); *c; ++c)
    text += static_cast<char>(*c);
  sTrace.push_back(text + ":" + std::to_string(inInput));
  // Choose() inserts an empty list for a probe without an entry, so such a probe asks for no
  // outputs.
  for (int32 output : Choose())
    ioOutputs->Append(output);
}

void ZTStrudelTest::SetUp()
{
  ZTEngineTypesTest::SetUp();
  static ZOClass* sBoundFor = nullptr;
  // Registers once for each base class pointer seen, and again if ZOStrudelOperation::sClass has
  // changed since the last test.
  if (sBoundFor != ZOStrudelOperation::sClass)
  {
    sBoundFor = ZOStrudelOperation::sClass;
    ZFRegisterCodeClass<ZTProbe>(u"ZTProbe", ZOStrudelOperation::sClass);
  }
  ZTProbe::sTrace.clear();
  // The choices are keyed by address, so a stale entry could pass to a later probe created at the
  // same address.
  ZTProbe::sChoices.clear();
  sFatalTexts.clear();
  sBoxTexts.clear();
  ZFSetFatalErrorHook([](const ZChar* inText) { sFatalTexts.push_back(inText); });
  ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
    sBoxTexts.push_back(inText);
    return 1;
  });
}

void ZTStrudelTest::TearDown()
{
  ZFSetFatalErrorHook(nullptr);
  ZFSetMessageBoxResponder(nullptr);
  // The reset ends the sustained instances while the operations they point to are still rooted.
  mEnvironment.Reset();
  for (ZOObject* object : mRooted)
    object->SetIsRoot(false);
  mRooted.clear();
  ZFCollectGarbage();
  ZTEngineTypesTest::TearDown();
}

ZOEditNetworkNode* ZTStrudelTest::MakeNodeOfClass(ZOClass* inClass, const char16_t* inName, int32 inInputs,
                                                  int32 inOutputs)
{
  ZOEditNetworkNode* node = static_cast<ZOEditNetworkNode*>(
      ZFCreateObject(inClass, *inName ? ZUID(inName, 2) : ZUID(), nullptr, nullptr, nullptr, 0));
  node->SetIsRoot(true);
  mRooted.push_back(node);
  for (int32 i = 0; i < inInputs; ++i)
  {
    ZCEditNetworkNodeIO pin{};
    pin.mID = ZUID(ZUString::Format(u"In%i", i).GetCString(), 1);
    pin.mAllowMultipleConnections = 0;
    node->mInputs.Append(pin);
  }
  for (int32 i = 0; i < inOutputs; ++i)
  {
    ZCEditNetworkNodeIO pin{};
    pin.mID = ZUID(ZUString::Format(u"Out%i", i).GetCString(), 1);
    pin.mAllowMultipleConnections = 1;
    node->mOutputs.Append(pin);
  }
  return node;
}

void ZTStrudelTest::Connect(ZTPin inOut, ZTPin inIn)
{
  // The link is stored on the output side alone, so the output pin must already exist:
  // Connect(Out(a, 0), In(b, 1)) appends {b, 1} to a's mOutputs[0].
  ZCEditNetworkNodeIOConnection connection = {static_cast<ZOEditNetworkNode*>(inIn.mNode), inIn.mIndex};
  inOut.mNode->mOutputs[inOut.mIndex].mConnections.Append(connection);
}

void ZTStrudelTest::LinkVar(ZOEditNetworkNode* inNode, const char16_t* inPin, ZOEditNetworkNode* inVariable)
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
    // Taken from the array after the append, because the connection must go on the stored pin and
    // not on the local one.
    pin = &inNode->mVariables[inNode->mVariables.GetLastIndex()];
  }
  ZCEditNetworkNodeIOConnection connection = {inVariable, 0};
  pin->mConnections.Append(connection);
}
