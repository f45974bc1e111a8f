// Ordering objects by a reflected member: the integer and float keys, the stand-in values of
// empty entries, the stable order of ties and the arrays that are left alone.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/ObjectSorting.h"
#include "foundation/object/Reflection.h"
#include "tests/common/ReflectionTestSupport.h"

// Sorts arrays of reflected objects in place by a member given by name, and compares the result as
// a list of original positions. Two small classes are declared through member macros and
// registered with the reflection system by the fixture. Each test keeps an unsorted vector beside
// the array it sorts, and Order() translates the sorted pointers back into indexes of that vector.
// Expected orders therefore read as "which original entry now stands here".
#define ZTSORTSCORED_MEMBERS(X)                 \
  X(Member, float, mScore, ZREFL_PRIM(Float), 0x0) \
  X(Member, int32, mPowerupCount, ZREFL_PRIM(Int), 0x0)

class ZTSortScored : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTSORTSCORED_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTSortScored)
};

// Has neither member; its own two ints sit where ZTSortScored keeps its two members.
#define ZTSORTUNSCORED_MEMBERS(X)             \
  X(Member, int32, mLevel, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mRank, ZREFL_PRIM(Int), 0x0)

class ZTSortUnscored : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTSORTUNSCORED_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTSortUnscored)
};

ZREFL_DEFINE_CLASS(ZTSortScored, ZTSORTSCORED_MEMBERS)
ZREFL_DEFINE_CLASS(ZTSortUnscored, ZTSORTUNSCORED_MEMBERS)

namespace
{
// Real positions start at 0, so -1 cannot be mistaken for one.
constexpr int kNull = -1;

class SortByMemberTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZTInitReflectionOnce();
    // The static outlives each test's fixture object, so the classes are registered on the first
    // SetUp and again only if ZOObject::sClass has since become a different object.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTSortScored>(u"ZTSortScored", ZOObject::sClass);
      ZFRegisterCodeClass<ZTSortUnscored>(u"ZTSortUnscored", ZOObject::sClass);
    }
  }

  // Sets both members, so a case can vary the one it sorts by and hold the other at zero.
  ZTSortScored* NewScored(float inScore, int32 inPowerups)
  {
    auto* object = static_cast<ZTSortScored*>(
        ZFCreateObject(ZTSortScored::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0));
    object->mScore = inScore;
    object->mPowerupCount = inPowerups;
    return object;
  }

  // Positions in the sorted array, as indexes into the unsorted one (kNull for a null entry).
  static std::vector<int> Order(const ZUArray<ZOObject*>& inSorted, const std::vector<ZOObject*>& inOriginal)
  {
    std::vector<int> order;
    for (ZOObject* object : inSorted)
    {
      int index = kNull;
      for (size_t i = 0; i < inOriginal.size(); ++i)
        if (object && inOriginal[i] == object)
          index = int(i);
      order.push_back(index);
    }
    return order;
  }
};

TEST_F(SortByMemberTest, IntegerAndFloatMembersSortWithTiesInTheirOriginalOrder)
{
  struct Case
  {
    const char* name;
    const char16_t* member;
    std::vector<float> scores;
    std::vector<int32> powerups;
    int32 descending;
    std::vector<int> order;
  };
  // Scores and powerups must have equal lengths, since the loop indexes both by the score count.
  // For powerups {3, 1, 2} ascending, the values come out 1, 2, 3, which stood at positions 1, 2,
  // 0. Descending is not the ascending result reversed: for {5, 7, 5, 7} the two sevens stay as 1,
  // 3 and the fives as 0, 2, where a reversal would give 3, 1, 2, 0. Read as unsigned, {-1, 2, -3}
  // would give 1, 2, 0 instead of 2, 0, 1.
  const std::vector<Case> cases = {
      {"ints ascending", u"mPowerupCount", {0, 0, 0}, {3, 1, 2}, 0, {1, 2, 0}},
      {"ints descending", u"mPowerupCount", {0, 0, 0}, {3, 1, 2}, 1, {0, 2, 1}},
      {"negative ints are signed", u"mPowerupCount", {0, 0, 0}, {-1, 2, -3}, 0, {2, 0, 1}},
      {"tied ints keep their order", u"mPowerupCount", {0, 0, 0, 0}, {5, 7, 5, 7}, 1, {1, 3, 0, 2}},
      {"floats are not read as ints", u"mScore", {0.5f, -2.25f, 1e30f}, {0, 0, 0}, 0, {1, 0, 2}},
      {"floats descending", u"mScore", {0.5f, -2.25f, 1e30f, 0.75f}, {0, 0, 0, 0}, 1, {2, 3, 0, 1}},
      {"tied floats keep their order", u"mScore", {1.0f, 2.0f, 1.0f, 2.0f}, {0, 0, 0, 0}, 0, {0, 2, 1, 3}},
      {"one entry", u"mScore", {4.0f}, {0}, 1, {0}},
  };
  for (const Case& c : cases)
  {
    std::vector<ZOObject*> original;
    ZUArray<ZOObject*> objects;
    for (size_t i = 0; i < c.scores.size(); ++i)
    {
      original.push_back(NewScored(c.scores[i], c.powerups[i]));
      objects.Append(original.back());
    }
    ZFSortObjectsByMember(objects, ZUID(c.member, 1), c.descending);
    EXPECT_EQ(Order(objects, original), c.order) << c.name;
  }
}

// An empty entry stands for the lowest value short of the extremes: an integer of INT32_MIN and
// a float of -1e38 still sort below it.
TEST_F(SortByMemberTest, NullEntriesCountAsTheStandInLowValue)
{
  struct Case
  {
    const char* name;
    const char16_t* member;
    float lowScore;
    int32 lowPowerups;
    int32 descending;
    std::vector<int> order;  // of {high, null, low}
  };
  const Case cases[] = {
      {"int above the stand-in", u"mPowerupCount", 0, -2147483646, 0, {kNull, 2, 0}},
      {"int below the stand-in", u"mPowerupCount", 0, INT32_MIN, 0, {2, kNull, 0}},
      {"int below, descending", u"mPowerupCount", 0, INT32_MIN, 1, {0, kNull, 2}},
      {"float above the stand-in", u"mScore", -1e36f, 0, 0, {kNull, 2, 0}},
      {"float below the stand-in", u"mScore", -1e38f, 0, 0, {2, kNull, 0}},
      {"float above, descending", u"mScore", -1e36f, 0, 1, {0, 2, kNull}},
  };
  for (const Case& c : cases)
  {
    const std::vector<ZOObject*> original = {NewScored(5.0f, 5), nullptr,
                                             NewScored(c.lowScore, c.lowPowerups)};
    ZUArray<ZOObject*> objects;
    for (ZOObject* object : original)
      objects.Append(object);
    ZFSortObjectsByMember(objects, ZUID(c.member, 1), c.descending);
    EXPECT_EQ(Order(objects, original), c.order) << c.name;
  }
}

// The first entry's offset means nothing in an unrelated class: such an entry is ranked as an
// empty one instead of reading its unrelated data.
TEST_F(SortByMemberTest, EntriesOfAClassWithoutTheMemberCountAsEmpty)
{
  auto* other = static_cast<ZTSortUnscored*>(
      ZFCreateObject(ZTSortUnscored::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0));
  // Both ints are set high so that reading either as the key would show: descending, 1000 would
  // put this entry first and give 1, 2, 0. Ranked as empty it falls behind 7 and 3, giving 2, 0,
  // 1. It appears as 1 and not kNull because the pointer itself is not null.
  other->mLevel = 1000;
  other->mRank = 1000;
  const std::vector<ZOObject*> original = {NewScored(0, 3), other, NewScored(0, 7)};
  ZUArray<ZOObject*> objects;
  for (ZOObject* object : original)
    objects.Append(object);
  ZFSortObjectsByMember(objects, ZUID(u"mPowerupCount", 1), 1);
  EXPECT_EQ(Order(objects, original), (std::vector<int>{2, 0, 1}));
}

TEST_F(SortByMemberTest, ArraysThatCannotBeKeyedAreLeftAlone)
{
  ZUArray<ZOObject*> empty;
  // With no entries there is no first object whose class could supply the member.
  ZFSortObjectsByMember(empty, ZUID(u"mScore", 1), 0);
  EXPECT_EQ(empty.GetLength(), 0);

  struct Case
  {
    const char* name;
    bool firstIsNull;
    const char16_t* member;
  };
  const Case cases[] = {
      {"first entry null", true, u"mPowerupCount"},
      {"no such member", false, u"mNoSuchMember"},
  };
  for (const Case& c : cases)
  {
    const std::vector<ZOObject*> original = {c.firstIsNull ? nullptr : NewScored(0, 9), NewScored(0, 1),
                                             NewScored(0, 5)};
    ZUArray<ZOObject*> objects;
    for (ZOObject* object : original)
      objects.Append(object);
    // In the unknown-member case the powerups are 9, 1, 5, so an ascending sort by them would give
    // 1, 2, 0; the expected 0, 1, 2 shows that nothing moved.
    ZFSortObjectsByMember(objects, ZUID(c.member, 1), 0);
    EXPECT_EQ(Order(objects, original), (std::vector<int>{c.firstIsNull ? kNull : 0, 1, 2})) << c.name;
  }
}
}  // namespace
