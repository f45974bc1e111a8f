// Script variables given outside text (typed by a player into a UI text, or come over the
// network): the text read as a number and as an object. The input is the text, one byte per
// unit (ISO-8859-1). Only the loaded container "FuzzScripts" exists and no file manager: a text
// may name its objects, never a path, and must not make containers or identifier names.
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <vector>

#include "engine/script/StrudelVariables.h"
#include "foundation/core/WideText.h"
#include "foundation/object/Reflection.h"
#include "tests/common/MemberVarTestTypes.h"

namespace
{
ZOObject* sLamp = nullptr;

int32 LiveObjects()
{
  int32 count = 0;
  for (ZOObject* object : ZOObject::sObjectTable)
    count += object ? 1 : 0;
  return count;
}

bool LooksLikeAPath(const std::u16string& inText)
{
  return inText.find_first_of(u"/\\:") != std::u16string::npos || inText.find(u"..") != std::u16string::npos;
}

int FuzzStrudelText(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTRegisterMemberVarTestTypesOnce();
  if (!sLamp)
  {
    ZOObject* box = ZFCreateObject(ZOContainer::sClass, ZUID(u"FuzzScripts", 1), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
    box->SetIsRoot(true);
    sLamp = ZFCreateObject(ZTItem::sClass, ZUID(u"Lamp", 1), box, ZO_NO_TEMPLATE, nullptr, 0);
  }
  std::u16string text;
  for (size_t i = 0; i < inSize && i < 256; ++i)
    text += inData[i] ? static_cast<char16_t>(inData[i]) : u' ';
  const ZUString value(text.c_str());

  // The variables' code only: they hold their name and default, the environment their values.
  static ZOSVString* sString = new ZOSVString;
  static ZOSVInt* sInt = new ZOSVInt;
  static ZOSVFloat* sFloat = new ZOSVFloat;
  static ZOSVObject* sObject = new ZOSVObject;
  ZCStrudelEnvironment environment;
  const int32 objectsBefore = LiveObjects();

  sString->SetString(&environment, value);
  sInt->SetString(&environment, value);
  sFloat->SetString(&environment, value);
  sObject->SetString(&environment, value);

  int32 asInt = -1, fromString = -2;
  float asFloat = 0.0f;
  sInt->GetInt(&environment, asInt);
  sString->GetInt(&environment, fromString);
  sFloat->GetFloat(&environment, asFloat);
  ZT_FUZZ_CHECK(asInt == fromString);
  ZT_FUZZ_CHECK(asInt == (text.empty() ? 0 : ZFStrToInt(value.GetCString())));

  ZOObject* viaString = sLamp;
  ZOObject* viaObject = sLamp;
  sString->GetObject(&environment, viaString);
  sObject->GetObject(&environment, viaObject);
  ZT_FUZZ_CHECK(viaString == viaObject);
  ZT_FUZZ_CHECK(!viaObject || !LooksLikeAPath(text));
  ZT_FUZZ_CHECK(!viaObject || viaObject->IsInContainerTree(sLamp->mLocalContainer));
  if (text == u"FuzzScripts.Lamp")
    ZT_FUZZ_CHECK(viaObject == sLamp);
  // Nothing was made for a text that names nothing.
  ZT_FUZZ_CHECK(LiveObjects() == objectsBefore);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(strudel_text, FuzzStrudelText)
