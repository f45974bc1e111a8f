// Instantiate: a copy made from any object (a template or a plain one), with the objects it
// owns, and PostLoad on every object the call made and on no other.
#include "tests/common/ReflectionTestSupport.h"

#include <gtest/gtest.h>

namespace
{

class InstantiateTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterTestTypesOnce(); }

  static ZTNode* Node(const ZChar* inPrefix, ZOObject* inContainer, uint32 inFlags = 0)
  {
    return static_cast<ZTNode*>(
        ZFCreateObject(ZTNode::sClass, ZTUniqueID(inPrefix), inContainer, ZO_NO_TEMPLATE, nullptr, inFlags));
  }
  static bool IsPostLoaded(const ZOObject* inObject) { return inObject->IsAnyFlags(EOF_IsPostLoaded) != 0; }
};

// The shape of the reflection suite's duplication: the source is a plain object, not a template.
TEST_F(InstantiateTest, PlainSourceReferencesAndOwnedObjects)
{
  ZOObject* level =
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Level"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  ZTNode* source = Node(u"Source", level);
  ZTNode* inner = Node(u"Inner", source);
  ZTNode* innerChild = Node(u"InnerChild", source);
  ZTNode* outsider = Node(u"Outsider", level);
  source->mPlainRef = source;  // to the source itself
  source->mOwned = inner;      // flag 0x4, inside the source
  source->mChildren.Append(innerChild);
  source->mChildren.Append(outsider);  // flag 0x4 but outside the source
  source->mShared = outsider;
  source->mName = ZUString(u"source");
  source->mValues.Append(5);
  source->mNames.Append(ZUString(u"alpha"));
  inner->mPlainRef = source;  // inside an owned object: also becomes the copy

  ZTNode* copy = static_cast<ZTNode*>(source->Instantiate(nullptr, level, ZUID::sNullID));

  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, source);
  EXPECT_NE(copy->mID, source->mID);  // a fresh name
  EXPECT_EQ(GetObject(copy->mID, level), copy);
  EXPECT_EQ(copy->mLocalContainer, level);
  // The source's chain holds no template: the copy takes the class's (or none) rather than
  // stopping the program in PostLoad.
  EXPECT_TRUE(!copy->mTemplate || copy->mTemplate->IsTemplate());

  EXPECT_EQ(copy->mPlainRef, copy);
  EXPECT_EQ(copy->mShared, outsider);
  ZTNode* innerCopy = static_cast<ZTNode*>(copy->mOwned);
  ASSERT_NE(innerCopy, nullptr);
  EXPECT_NE(innerCopy, inner);
  EXPECT_EQ(innerCopy->mLocalContainer, copy);
  EXPECT_EQ(innerCopy->mPlainRef, copy);
  ASSERT_EQ(copy->mChildren.GetLength(), 2);
  EXPECT_NE(copy->mChildren[0], innerChild);
  EXPECT_EQ(copy->mChildren[0]->mLocalContainer, copy);
  EXPECT_EQ(copy->mChildren[1], outsider);

  EXPECT_NE(copy->mName.GetBasePtr(), source->mName.GetBasePtr());
  EXPECT_NE(copy->mValues.GetBasePtr(), source->mValues.GetBasePtr());
  EXPECT_NE(copy->mNames.GetBasePtr(), source->mNames.GetBasePtr());
  EXPECT_NE(copy->mNames[0].GetBasePtr(), source->mNames[0].GetBasePtr());
  EXPECT_TRUE(copy->mNames == source->mNames);

  // PostLoad ran on the three objects made, and on nothing the call did not make.
  EXPECT_TRUE(IsPostLoaded(copy));
  EXPECT_TRUE(IsPostLoaded(innerCopy));
  EXPECT_TRUE(IsPostLoaded(copy->mChildren[0]));
  EXPECT_FALSE(IsPostLoaded(source));
  EXPECT_FALSE(IsPostLoaded(inner));
  EXPECT_FALSE(IsPostLoaded(outsider));
  // The source is untouched.
  EXPECT_EQ(source->mPlainRef, source);
  EXPECT_EQ(source->mOwned, inner);
}

TEST_F(InstantiateTest, TemplateSourceNameAndCallersMap)
{
  ZOObject* templates = ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Templates"), nullptr, ZO_NO_TEMPLATE,
                                       nullptr, EOF_IsTemplate);
  ZTNode* source = Node(u"Source", templates, EOF_IsTemplate);
  ZTNode* replaced = Node(u"Replaced", nullptr);
  ZTNode* replacement = Node(u"Replacement", nullptr);
  source->mPlainRef = replaced;
  source->mShared = source;

  // A reference the caller's map knows becomes the mapped object.
  ZUInstancingMap map(source, 0, 0);
  map.Set(replaced, replacement);
  const ZUID name = ZTUniqueID(u"Named");
  ZTNode* copy = static_cast<ZTNode*>(source->Instantiate(&map, nullptr, name));

  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->mID, name);
  EXPECT_EQ(copy->mLocalContainer, nullptr);
  EXPECT_EQ(copy->mTemplate, source);
  EXPECT_FALSE(copy->IsTemplate());
  EXPECT_EQ(copy->mPlainRef, replacement);
  EXPECT_EQ(copy->mShared, copy);
  ZOObject* mapped = nullptr;
  EXPECT_TRUE(map.Get(source, mapped));
  EXPECT_EQ(mapped, copy);
  EXPECT_TRUE(IsPostLoaded(copy));
  EXPECT_FALSE(IsPostLoaded(replacement));
}

}  // namespace
