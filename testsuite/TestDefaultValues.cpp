// Default-value test of "reflection" and "all": objects made from the test module's class
// templates must carry the templates' values, share the template's plain sub-objects, get their
// own copies of the sub-objects held through instancing members, and see a derived template's
// replacements (TestSuiteTemplates.cpp builds those templates into the module's container).
//
// The objects are left to the garbage collector. A check that reads through a reference or an
// element the loaded data lacks fails with its own text instead of reading through null, and
// the test goes on.
#include <cstddef>

#include "foundation/object/Reflection.h"
#include "testsuite/TestSuite.h"
#include "testsuite/TestSuiteHeaders.h"

// Creates objects from five class templates' worth of data only once, then reads them in a long
// run of checks that change nothing. The checks are of two kinds: values compared with literals,
// and pointers compared to tell a shared sub-object from a private copy. Three objects, two of the
// base class and one of the derived class, serve everything up to the arrays, which use a pair of
// their own. The guard given to each check has to cover what its expression reads through, and it
// is evaluated first.
static const ZChar* const kTestSourceFile = u".\\Src\\TestDefaultValues";

// A counted check whose expression may only be read when inAvailable holds; otherwise the check
// fails as written.
#define ZTEST_CHECK_THROUGH(inAvailable, ...)                   \
  (++gTestCheckCount, (inAvailable) && (__VA_ARGS__) ? (void)0 \
                                                     : ZFReportTestFailure(kTestSourceFile, __LINE__, u"" #__VA_ARGS__))

// The cast to T is unchecked, so inClass must be the class of T or one derived from it. The result
// may be null, which is why the callers' guards test each object first.
template <class T>
static T* MakeFromClassTemplate(ZOClass* inClass)
{
  // An unbound class (a binding stopped by a quit) makes nothing.
  return inClass ? static_cast<T*>(ZFCreateObject(inClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0))
                 : nullptr;
}

// Tests the upper bound only, so the index must not be negative; the callers pass literals.
template <class T>
static bool HasElement(const ZUArray<T>& inArray, int32 inIndex)
{
  return inIndex < inArray.GetLength();
}

// The length is tested before the element is read, so a short array gives false, as does a null
// entry.
template <class T>
static bool HasElementObject(const ZUArray<T*>& inArray, int32 inIndex)
{
  return inIndex < inArray.GetLength() && inArray[inIndex];
}

// Reads through inObject and its class, so callers test the object first. The result may be null,
// and the cast holds only for objects whose class template is a ZOBaseCompiledObj.
static ZOBaseCompiledObj* BaseTemplateOf(ZOObject* inObject)
{
  return static_cast<ZOBaseCompiledObj*>(inObject->mClass->mObjectTemplate);
}

// The checks print exactly as written: no reformatting below.
// clang-format off
void TestDefaultValues()
{
  // Two objects of one class are needed to show that instanced sub-objects differ from object to
  // object, not merely from class to class.
  ZOBaseCompiledObj* baseObject = MakeFromClassTemplate<ZOBaseCompiledObj>(ZOBaseCompiledObj::sClass);
  ZOBaseCompiledObj* baseObject2 = MakeFromClassTemplate<ZOBaseCompiledObj>(ZOBaseCompiledObj::sClass);

  // The f suffix matters: 4.3 has no exact binary form, so a float holding it would not equal the
  // double literal 4.3.
  ZTEST_CHECK_THROUGH(baseObject, baseObject->floating == 4.3f);

  ZOExtendingCompiledObj* extendindObject =
      MakeFromClassTemplate<ZOExtendingCompiledObj>(ZOExtendingCompiledObj::sClass);

  // Values of the derived class's template.
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->floating == 4.3f);
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->mImportantID == ZUID( TEXT( "Cowabunga" ) ));
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->mImportantString == TEXT( "Hi, I'm important!" ));
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->mMagicPoopRecord.mMagicalInt1 == 83);
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->mMagicPoopRecord.mMagicalInt2 == 38);
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->mMagicPoopRecord.mMagicalFloat[ 0 ] == -1.4f);
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->mMagicPoopRecord.mMagicalFloat[ 2 ] == 1.5f);
  // The strings sit in a ZUArray whose length depends on the loaded data, so the guard covers the
  // index as well as the object.
  ZTEST_CHECK_THROUGH(extendindObject && HasElement(extendindObject->mMagicPoopRecord.mMagicalString, 3),
                      extendindObject->mMagicPoopRecord.mMagicalString[ 3 ] == TEXT( "What's" ));
  ZTEST_CHECK_THROUGH(extendindObject && HasElement(extendindObject->mMagicPoopRecord.mMagicalString, 4),
                      extendindObject->mMagicPoopRecord.mMagicalString[ 4 ] == TEXT( "Up," ));
  ZTEST_CHECK_THROUGH(extendindObject && HasElement(extendindObject->mMagicPoopRecord.mMagicalString, 5),
                      extendindObject->mMagicPoopRecord.mMagicalString[ 5 ] == TEXT( "Doctor?" ));
  ZTEST_CHECK_THROUGH(extendindObject && extendindObject->mTestObject,
                      extendindObject->mTestObject->mID == ZUID( TEXT( "CubeMesh" ) ));
  ZTEST_CHECK_THROUGH(extendindObject, extendindObject->mMagicPoopRecord.mTestEnum == MME_BValue);

  // The shared sub-object.
  const bool hasSharedSubObject = extendindObject && extendindObject->mTestSubObject;
  ZTEST_CHECK_THROUGH(hasSharedSubObject, extendindObject->mTestSubObject->mSubObjInt == 27);
  // -2.5 has an exact binary form and compares equal without the f suffix; 12.2 further down has
  // not.
  ZTEST_CHECK_THROUGH(hasSharedSubObject, extendindObject->mTestSubObject->mSubObjFloat == -2.5);
  // The container is the base class's template, not the object holding the reference: the
  // sub-object was not copied.
  ZTEST_CHECK_THROUGH(hasSharedSubObject && baseObject,
                      extendindObject->mTestSubObject->mLocalContainer == baseObject->mClass->mObjectTemplate);
  // Two null members would also be equal here; the checks guarded by hasSharedSubObject rule that
  // out for the derived object.
  ZTEST_CHECK_THROUGH(extendindObject && baseObject, extendindObject->mTestSubObject == baseObject->mTestSubObject);
  ZTEST_CHECK_THROUGH(hasSharedSubObject, extendindObject->mTestSubObject->mID == ZUID( TEXT( "NewSubObj" ) ));
  // The object is tested first because BaseTemplateOf reads through it. The flag then serves both
  // checks that look into the base template.
  const bool hasBaseTemplate = baseObject && BaseTemplateOf(baseObject);
  ZTEST_CHECK_THROUGH(hasBaseTemplate,
                      baseObject->mTestSubObject == ( ( ZOBaseCompiledObj* ) baseObject->mClass->mObjectTemplate )->mTestSubObject);
  // Goes one level further: the shared sub-object's own template must be the template of its
  // class.
  ZTEST_CHECK_THROUGH(hasBaseTemplate && BaseTemplateOf(baseObject)->mTestSubObject && MyCompiledSubObj::sClass,
                      ( ( ZOBaseCompiledObj* ) baseObject->mClass->mObjectTemplate )->mTestSubObject->mTemplate == MyCompiledSubObj::sClass->mObjectTemplate);

  // The instanced sub-object.
  ZTEST_CHECK_THROUGH(baseObject && baseObject->mTestInstancedSubObject,
                      baseObject->mTestInstancedSubObject->mLocalContainer == baseObject);
  // Repeated for the second object, so a copy placed in the first object and handed to both would
  // fail.
  ZTEST_CHECK_THROUGH(baseObject2 && baseObject2->mTestInstancedSubObject,
                      baseObject2->mTestInstancedSubObject->mLocalContainer == baseObject2);
  // Only the objects need a guard, since the members are compared and not read through. Two null
  // members are equal and so fail the check.
  ZTEST_CHECK_THROUGH(baseObject && baseObject2,
                      baseObject2->mTestInstancedSubObject != baseObject->mTestInstancedSubObject);
  ZTEST_CHECK_THROUGH(extendindObject && extendindObject->mTestInstancedSubObject,
                      extendindObject->mTestInstancedSubObject->mLocalContainer == extendindObject);
  ZTEST_CHECK_THROUGH(extendindObject && baseObject,
                      extendindObject->mTestInstancedSubObject != baseObject->mTestInstancedSubObject);
  ZTEST_CHECK_THROUGH(extendindObject && baseObject2,
                      extendindObject->mTestInstancedSubObject != baseObject2->mTestInstancedSubObject);

  // The overridden, instanced sub-object.
  const bool hasBaseOverriden = baseObject && baseObject->mOverridenSubObject;
  const bool hasExtendingOverriden = extendindObject && extendindObject->mOverridenSubObject;
  ZTEST_CHECK_THROUGH(hasBaseOverriden, baseObject->mOverridenSubObject->mSubObjInt == -69);
  ZTEST_CHECK_THROUGH(hasBaseOverriden, baseObject->mOverridenSubObject->mSubObjFloat == 12.2f);
  ZTEST_CHECK_THROUGH(hasBaseOverriden, baseObject->mOverridenSubObject->mLocalContainer == baseObject);
  // The derived template replaces -69 with -96 but leaves the float at 12.2, so a replacement must
  // change only the values it names.
  ZTEST_CHECK_THROUGH(hasExtendingOverriden, extendindObject->mOverridenSubObject->mSubObjInt == -96);
  ZTEST_CHECK_THROUGH(hasExtendingOverriden, extendindObject->mOverridenSubObject->mSubObjFloat == 12.2f);
  ZTEST_CHECK_THROUGH(hasExtendingOverriden, extendindObject->mOverridenSubObject->mLocalContainer == extendindObject);
  // Follows the chain two steps: from the derived object's copy to its template, and from there to
  // that template's template, which must be the one behind the base object's copy. The next check
  // makes sure that this common end is not null.
  ZTEST_CHECK_THROUGH(hasExtendingOverriden && extendindObject->mOverridenSubObject->mTemplate && hasBaseOverriden,
                      extendindObject->mOverridenSubObject->mTemplate->mTemplate == baseObject->mOverridenSubObject->mTemplate);
  ZTEST_CHECK_THROUGH(hasBaseOverriden, NULL != baseObject->mOverridenSubObject->mTemplate);
  // Neither the copying nor the derived replacement may disturb this string, so it is checked on
  // all three objects.
  ZTEST_CHECK_THROUGH(hasBaseOverriden,
                      baseObject->mOverridenSubObject->mUnchangedString == TEXT( "Don't Change Me!" ));
  ZTEST_CHECK_THROUGH(baseObject2 && baseObject2->mOverridenSubObject,
                      baseObject2->mOverridenSubObject->mUnchangedString == TEXT( "Don't Change Me!" ));
  ZTEST_CHECK_THROUGH(hasExtendingOverriden,
                      extendindObject->mOverridenSubObject->mUnchangedString == TEXT( "Don't Change Me!" ));

  // A base and a derived object again, this time for sub-objects held in arrays.
  InstanceTestBase* tbo = MakeFromClassTemplate<InstanceTestBase>(InstanceTestBase::sClass);
  InstanceTestExtend* teo = MakeFromClassTemplate<InstanceTestExtend>(InstanceTestExtend::sClass);

  // Arrays of sub-objects.
  ZTEST_CHECK_THROUGH(tbo && HasElementObject(tbo->mArray, 0), tbo->mArray[ 0 ]->mMyName == TEXT( "InstancedObject1" ));
  ZTEST_CHECK_THROUGH(tbo && HasElementObject(tbo->mArray, 1), tbo->mArray[ 1 ]->mMyName == TEXT( "InstancedObject2" ));
  // The derived class replaces element 0 alone; element 1 must still carry the base's name, so
  // replacement works element by element and not on the whole array.
  ZTEST_CHECK_THROUGH(teo && HasElementObject(teo->mArray, 0), teo->mArray[ 0 ]->mMyName == TEXT( "NotReallyInstancedObject1" ));
  ZTEST_CHECK_THROUGH(teo && HasElementObject(teo->mArray, 1), teo->mArray[ 1 ]->mMyName == TEXT( "InstancedObject2" ));
}
// clang-format on
