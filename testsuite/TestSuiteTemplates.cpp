#include "testsuite/TestSuiteTemplates.h"

#include "foundation/core/GlobalFunctions.h"
#include "testsuite/TestSuiteHeaders.h"

#include <initializer_list>

namespace
{
// An object inside the template, made from its class's template.
template <class T>
T* MakeSubObject(ZOObject* ioTemplate, const ZChar* inName)
{
  ZOObject* object = ZFCreateObject(T::sClass, ZUID(inName, 1), ioTemplate, nullptr, nullptr, 0);
  ZFAssert(object);
  return static_cast<T*>(object);
}

// Makes the class template a copy of its parent's template, the way an object is made from a
// template: strings and arrays get storage of their own, sub-objects held through instancing
// members are copied into this template with the parent's as their template, and other
// references stay shared.
void MakeFromParentTemplate(ZOObject* ioTemplate)
{
  ZOObject* parentTemplate = static_cast<ZOClass*>(ioTemplate->mClass->mParent)->mObjectTemplate;
  ZFAssert(parentTemplate);
  ZUInstancingMap map(parentTemplate, 0, 0);
  ioTemplate->CopyFrom(parentTemplate, &map);
  ioTemplate->mTemplate = parentTemplate;
}

InstanceTestInstancedClass* MakeNamedInstance(ZOObject* ioTemplate, const ZChar* inName)
{
  InstanceTestInstancedClass* object = MakeSubObject<InstanceTestInstancedClass>(ioTemplate, inName);
  object->mMyName = ZUString(inName);
  return object;
}
}  // namespace

void ZFSetInstanceTestBaseDefaults(ZOObject* ioTemplate)
{
  InstanceTestBase* base = static_cast<InstanceTestBase*>(ioTemplate);
  base->mArray.Append(MakeNamedInstance(ioTemplate, u"InstancedObject1"));
  base->mArray.Append(MakeNamedInstance(ioTemplate, u"InstancedObject2"));
}

void ZFSetInstanceTestExtendDefaults(ZOObject* ioTemplate)
{
  MakeFromParentTemplate(ioTemplate);
  InstanceTestExtend* extend = static_cast<InstanceTestExtend*>(ioTemplate);
  extend->mArray[0] = MakeNamedInstance(ioTemplate, u"NotReallyInstancedObject1");
}

void ZFSetBaseCompiledObjDefaults(ZOObject* ioTemplate)
{
  ZOBaseCompiledObj* base = static_cast<ZOBaseCompiledObj*>(ioTemplate);
  base->floating = 4.3f;

  // Shared by every object made from this template (its member does not instance).
  MyCompiledSubObj* shared = MakeSubObject<MyCompiledSubObj>(ioTemplate, u"NewSubObj");
  shared->mSubObjInt = 27;
  shared->mSubObjFloat = -2.5f;
  base->mTestSubObject = shared;

  // Copied into every object made from this template.
  base->mTestInstancedSubObject = MakeSubObject<MyInstancedCompiledSubObj>(ioTemplate, u"InstancedSubObj");
  MyCompiledSubObj* overriden = MakeSubObject<MyCompiledSubObj>(ioTemplate, u"OverridenSubObj");
  overriden->mSubObjInt = -69;
  overriden->mSubObjFloat = 12.2f;
  overriden->mUnchangedString = ZUString(u"Don't Change Me!");
  base->mOverridenSubObject = overriden;
}

void ZFSetExtendingCompiledObjDefaults(ZOObject* ioTemplate)
{
  MakeFromParentTemplate(ioTemplate);
  ZOExtendingCompiledObj* extending = static_cast<ZOExtendingCompiledObj*>(ioTemplate);
  extending->mImportantID = ZUID(u"Cowabunga", 1);
  extending->mImportantString = ZUString(u"Hi, I'm important!");

  MyMagicalRecord& record = extending->mMagicPoopRecord;
  record.mMagicalInt1 = 83;
  record.mMagicalInt2 = 38;
  record.mMagicalFloat[0] = -1.4f;
  record.mMagicalFloat[2] = 1.5f;
  for (const ZChar* text : {u"", u"", u"", u"What's", u"Up,", u"Doctor?"})
    record.mMagicalString.Append(ZUString(text));
  record.mTestEnum = MME_BValue;

  // Any object of the module's container serves; only its name is read.
  ZOObject* moduleContainer = ioTemplate->mClass->mLocalContainer;
  ZOObject* cubeMesh = GetObject(ZUID(u"CubeMesh", 1), moduleContainer);
  if (!cubeMesh)
    cubeMesh = ZFCreateObject(ZOObject::sClass, ZUID(u"CubeMesh", 1), moduleContainer, nullptr, nullptr, 0);
  ZFAssert(cubeMesh);
  extending->mTestObject = cubeMesh;

  // The copy made from the parent template's sub-object changes one value; the rest comes
  // through the chain of templates.
  extending->mOverridenSubObject->mSubObjInt = -96;
}
