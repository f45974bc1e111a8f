// The list container: gathering named sources, sorting by member paths, copying the template
// per object and binding each child to its object as "ListItem".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/script/StrudelVariables.h"
#include "engine/ui/UIListContainer.h"
#include "engine/ui/UIScrollBar.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// Fills registered arrays with plain elements, points a list container at them by path and checks
// the order it caches and the children it makes. Source turns each Item into an element and
// registers the array under a name, so that a path such as "Pilots.mDefaultObjects" finds it;
// MakeList supplies a list whose one child is the row template. RebuildList or Draw then gathers,
// sorts and copies. The fixture shares two global things with the code under test, the fatal error
// hook and the registry of names, and puts both back after each test.
struct Item
{
  const char16_t* name;
  float width;
  int32 stage;
};

class UIListContainerTest : public ZTUITreeTest
{
protected:
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    // The log is a function static that outlives a test, so messages left by an earlier one are
    // dropped first.
    Fatal().clear();
    // The hook captures nothing and so reaches the log through a static function. It returns to
    // its caller, which lets a test go on after a fatal error and look at the message.
    ZFSetFatalErrorHook([](const ZChar* inText) { Fatal().push_back(inText); });
    mSavedEntries = gNamedObjectRegistry.mEntries.GetLength();
  }
  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    // Names registered during the test sit at the end of the entries, so removing from the end
    // down to the saved count leaves the older ones alone.
    while (gNamedObjectRegistry.mEntries.GetLength() > mSavedEntries)
      gNamedObjectRegistry.mEntries.RemoveLast();
    ZTUITreeTest::TearDown();
  }
  static std::vector<std::u16string>& Fatal()
  {
    static std::vector<std::u16string> sFatal;
    return sFatal;
  }

  // A registered array of elements named by their texts.
  ZOSVObjectArray* Source(const char16_t* inName, const std::vector<Item>& inItems)
  {
    ZOSVObjectArray* source =
        static_cast<ZOSVObjectArray*>(ZFCreateObject(ZOSVObjectArray::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    // Rooted so that garbage collection leaves the array alone while the test uses it.
    source->SetIsRoot(true);
    mRooted.push_back(source);
    for (const Item& item : inItems)
    {
      ZOUIElement* object =
          static_cast<ZOUIElement*>(ZFCreateObject(ZOUIElement::sClass, ZUID(), source, nullptr, nullptr, 0));
      // These elements are data and are never laid out. Three of their members serve as sort keys
      // of different types: text, float and integer.
      object->mTextData = ZUString(item.name);
      object->mWidth = item.width;
      object->mLayoutStage = item.stage;
      source->mDefaultObjects.Append(object);
    }
    gNamedObjectRegistry.Register(inName, source);
    return source;
  }

  ZOUIListContainer* MakeList()
  {
    ZOUIScreen* screen = MakeScreen();
    ZOUIListContainer* list = Add<ZOUIListContainer>(screen, ZCRect(0, 0, 100, 100));
    // The list has no template set yet; it takes this first child as its template when it first
    // makes its rows.
    ZOUIElement* row = Add(list, ZCRect(0, 0, 100, 10));
    row->mTextData = ZUString(u"row template");
    return list;
  }

  static std::u16string Names(ZOUIListContainer* inList)
  {
    std::u16string names;
    for (ZOObject* object : inList->mCachedList)
    {
      // The cast holds because Source puts nothing but elements into its arrays.
      if (!names.empty())
        names += u",";
      names += static_cast<ZOUIElement*>(object)->mTextData.GetCString();
    }
    return names;
  }

  int32 mSavedEntries = 0;
};

TEST_F(UIListContainerTest, SortsByMemberPaths)
{
  // apple and delta share a width of 5, and the stages pair up as 1, 2, 1, 2, so a second key has
  // ties to break.
  Source(u"Pilots", {{u"cherry", 3.0f, 1}, {u"Banana", 9.0f, 2}, {u"apple", 5.0f, 1}, {u"delta", 5.0f, 2}});
  // Order 0 puts larger numbers first but text from A to Z; 1 reverses either. In the last case
  // cherry (3) comes first, delta and apple tie at 5 and go in reversed text order, and Banana (9)
  // ends. Comparing text by character code would put Banana before apple.
  const struct
  {
    const char* name;
    std::vector<std::pair<int32, const char16_t*>> styles;  // order, path
    const char16_t* order;
  } cases[] = {
      {"a float, larger first", {{0, u"mWidth"}}, nullptr},
      {"a float, smaller first", {{1, u"mWidth"}}, nullptr},
      {"text without case", {{0, u"mTextData"}}, u"apple,Banana,cherry,delta"},
      {"text reversed", {{1, u"mTextData"}}, u"delta,cherry,Banana,apple"},
      {"ties broken by the second key", {{0, u"mLayoutStage"}, {0, u"mTextData"}}, u"Banana,delta,apple,cherry"},
      {"two keys, second reversed", {{1, u"mWidth"}, {1, u"mTextData"}}, u"cherry,delta,apple,Banana"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZOUIListContainer* list = MakeList();
    list->mListSources.Append(ZUString(u"Pilots.mDefaultObjects"));
    for (const auto& [order, path] : c.styles)
    {
      ZCListContainerSortStyle style;
      style.mSortOrder = order;
      style.mMVPath = ZUString(path);
      list->mSortStyles.Append(style);
    }
    list->RebuildList();
    ASSERT_EQ(list->mCachedList.GetLength(), 4);
    if (c.order)
    {
      EXPECT_TRUE(Names(list) == c.order);
      continue;
    }
    // With width as the one key, the order of the two tied items is not fixed, so only the ends
    // are checked: 9 and 3.
    const bool larger = c.styles[0].first == 0;
    EXPECT_FLOAT_EQ(static_cast<ZOUIElement*>(list->mCachedList[0])->mWidth, larger ? 9.0f : 3.0f);
    EXPECT_FLOAT_EQ(static_cast<ZOUIElement*>(list->mCachedList[3])->mWidth, larger ? 3.0f : 9.0f);
  }
  EXPECT_TRUE(Fatal().empty());
}

TEST_F(UIListContainerTest, ChildrenFollowTheSources)
{
  ZOSVObjectArray* first = Source(u"Blue", {{u"a", 1, 0}, {u"b", 2, 0}, {u"c", 3, 0}});
  ZOSVObjectArray* second = Source(u"Red", {{u"d", 4, 0}, {u"e", 5, 0}});
  second->mDefaultObjects.InsertAt(1, nullptr);  // skipped
  ZOUIListContainer* list = MakeList();
  // Remembered before the first draw, to show later that this very element became the template.
  ZOUIElement* row = list->mUIElements[0];
  list->mListSources.Append(ZUString(u"Blue.mDefaultObjects"));
  list->mListSources.Append(ZUString(u"Nobody.mDefaultObjects"));  // resolves to nothing: skipped
  list->mListSources.Append(ZUString(u"Red.mDefaultObjects"));
  ZU2DDrawer drawer;
  // Draw brings the children up to date itself, so no RebuildList is needed. Three objects from
  // Blue and two from Red, without the null, give five rows.
  list->Draw(&drawer);
  ASSERT_EQ(list->mUIElements.GetLength(), 5);
  EXPECT_TRUE(Names(list) == u"a,b,c,d,e");
  EXPECT_EQ(list->mListItemElement, row) << "the first child became the template";
  for (int32 i = 0; i < 5; ++i)
  {
    ZOUIElement* child = list->mUIElements[i];
    ZOObject* bound = nullptr;
    // Each child carries its own binding, so the same name leads to a different object in each
    // row.
    EXPECT_TRUE(child->mStrudelEnv.FindObject(ZUID(u"ListItem"), bound));
    EXPECT_EQ(bound, list->mCachedList[i]);
    EXPECT_TRUE(std::u16string(child->mTextData.GetCString()) == u"row template") << "a copy of the template";
  }
  ZUString text;
  gNamedObjectRegistry.GetValueAsString(u"ListItem.mTextData", text);
  EXPECT_TRUE(std::u16string(text.GetCString()) == u"e") << "the last child drawn registered its object";

  // Shrinking to nothing removes every child, the template too; growing copies it again.
  first->mDefaultObjects.Clear();
  second->mDefaultObjects.Clear();
  list->Draw(&drawer);
  EXPECT_EQ(list->mUIElements.GetLength(), 0);
  EXPECT_EQ(list->mListItemElement, row);
  // Registering Blue again makes the path lead to the new array; the old one, now empty, would
  // give no rows.
  Source(u"Blue", {{u"x", 1, 0}, {u"y", 1, 0}});
  list->Draw(&drawer);
  ASSERT_EQ(list->mUIElements.GetLength(), 2);
  EXPECT_TRUE(std::u16string(list->mUIElements[1]->mTextData.GetCString()) == u"row template");
}

// A row template with nested elements: every row owns copies of them (rows drawn side by side
// must not share children, or one row's text and state would show in all of them), and the
// references inside a row (an alignment to a later sibling, a scroll bar) name the row's copies.
TEST_F(UIListContainerTest, RowsOwnCopiesOfTheTemplatesChildren)
{
  Source(u"Pilots", {{u"a", 1, 0}, {u"b", 2, 0}, {u"c", 3, 0}});
  ZOUIScreen* screen = MakeScreen();
  ZOUIListContainer* list = Add<ZOUIListContainer>(screen, ZCRect(0, 0, 100, 100));
  ZOUIContainer* row = Add<ZOUIContainer>(list, ZCRect(0, 0, 100, 10));
  ZOUIElement* name = Add(row, ZCRect(0, 0, 50, 10));
  ZOUIContainer* box = Add<ZOUIContainer>(row, ZCRect(50, 0, 100, 10));
  ZOUIElement* inner = Add(box, ZCRect(0, 0, 10, 10));
  // The name comes before the box among the row's children, so a copy made in order meets this
  // reference before the box has been copied.
  name->mSideLayouts[2].mAlignmentElement = box;
  ZOUIScrollBar* bar = Add<ZOUIScrollBar>(row, ZCRect(90, 0, 100, 10));
  // The bar and the row point at each other, so a copied row needs both links turned to the
  // copies.
  bar->mScrolledContainer = row;
  row->mScrollBar = bar;
  name->mTextData = ZUString(u"name");
  inner->mTextData = ZUString(u"inner");
  list->mListSources.Append(ZUString(u"Pilots.mDefaultObjects"));
  ZU2DDrawer drawer;
  list->Draw(&drawer);
  ASSERT_EQ(list->mUIElements.GetLength(), 3);

  // The first row is the template itself, so its elements open the list of those already taken,
  // and the loop starts at the second row.
  std::vector<ZOUIElement*> seen = {name, box, inner, row->mScrollBar};
  for (int32 i = 1; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    ZOUIContainer* copy = list->mUIElements[i]->AsContainer();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->mUIElements.GetLength(), 3);
    ZOUIElement* copyName = copy->mUIElements[0];
    ZOUIContainer* copyBox = copy->mUIElements[1]->AsContainer();
    ASSERT_NE(copyBox, nullptr);
    ASSERT_EQ(copyBox->mUIElements.GetLength(), 1);
    ZOUIElement* copyInner = copyBox->mUIElements[0];
    for (ZOUIElement* element : {copyName, static_cast<ZOUIElement*>(copyBox), copyInner, copy->mUIElements[2]})
    {
      // Each element is looked up before it is added, so a match means another place in the rows
      // already holds it.
      EXPECT_EQ(std::find(seen.begin(), seen.end(), element), seen.end()) << "shared with another row";
      seen.push_back(element);
    }
    EXPECT_EQ(copyName->mLocalContainer, copy);
    EXPECT_EQ(copyName->mUIContainer, copy);
    EXPECT_EQ(copyInner->mUIContainer, copyBox);
    EXPECT_EQ(copyName->mSideLayouts[2].mAlignmentElement, copyBox);
    EXPECT_EQ(copy->mScrollBar, copy->mUIElements[2]);
    EXPECT_EQ(static_cast<ZOUIScrollBar*>(copy->mUIElements[2])->mScrolledContainer, copy);
    // The copied child keeps the template's ID, so a search that begins at the copied row has to
    // end at that row's own element.
    EXPECT_EQ(ZFFindElementByID(copy, name->mID), copyName) << "named lookups stay inside the row";
    EXPECT_TRUE(std::u16string(copyInner->mTextData.GetCString()) == u"inner");
  }
  // A change to one row's element shows in that row only.
  list->mUIElements[1]->AsContainer()->mUIElements[0]->mTextData = ZUString(u"changed");
  EXPECT_TRUE(std::u16string(name->mTextData.GetCString()) == u"name");
  EXPECT_TRUE(std::u16string(list->mUIElements[2]->AsContainer()->mUIElements[0]->mTextData.GetCString()) == u"name");
}

TEST_F(UIListContainerTest, AnUnsortableKeyStops)
{
  Source(u"Pilots", {{u"a", 1, 0}, {u"b", 2, 0}});
  ZOUIListContainer* list = MakeList();
  list->mListSources.Append(ZUString(u"Pilots.mDefaultObjects"));
  ZCListContainerSortStyle style;
  style.mSortOrder = 0;
  // This member's type has no ordering. Two objects are needed, as a single one has nothing to be
  // compared with.
  style.mMVPath = ZUString(u"mIsVisible");
  list->mSortStyles.Append(style);
  list->RebuildList();
  ASSERT_EQ(Fatal().size(), 1u);
  // A search for the prefix that may match at position 0 only, so the type's name after it is left
  // open.
  EXPECT_EQ(Fatal()[0].rfind(u"Can't sort on mv of type: ", 0), 0u);
}

TEST_F(UIListContainerTest, BadSourcesAndPathsFailTheirAssertions)
{
  Source(u"Pilots", {{u"a", 1, 0}});
  const struct
  {
    const char16_t* source;
    const char16_t* sortPath;
    const char* message;
  } cases[] = {
      {u"Pilots.mVarID", nullptr, "dataType->mPrimitiveDataType == ZODataType::EPDT_Class"},
      {u"Pilots.mDefaultObjects", u"mNoSuchMember", "mv && mv->mDataType && newSortField->mDataRef"},
  };
  for (const auto& c : cases)
  {
    ZOUIListContainer* list = MakeList();
    list->mListSources.Append(ZUString(c.source));
    if (c.sortPath)
    {
      ZCListContainerSortStyle style;
      style.mSortOrder = 0;
      style.mMVPath = ZUString(c.sortPath);
      list->mSortStyles.Append(style);
    }
    // The fixture's hook would record the error and return. Clearing it in the child process lets
    // the failed assertion end that process.
    EXPECT_DEATH((ZFSetFatalErrorHook(nullptr), list->RebuildList()), c.message);
  }
  ZOUIListContainer* empty = MakeList();
  empty->mUIElements.Clear();
  empty->mListItemElement = nullptr;
  // One cached object, no child and no template leaves nothing to copy a row from. The list stands
  // in as that object, since the check comes before its kind matters.
  empty->mCachedList.Append(empty);
  EXPECT_DEATH((ZFSetFatalErrorHook(nullptr), empty->RecreateItems()), "mListItemElement");
}
}  // namespace
