// Script variables: values kept per environment under the variable's name, the conversions
// between kinds, the pin helpers' read-first and write-all rules, and text naming objects.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/UIElements.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/script/StrudelFixture.h"

namespace
{

// Adds named variables and a second environment to the graph fixture. The using-declaration makes
// mEnvironment public, because the case lambdas reach it through a StrudelVariablesTest reference,
// which protected access would refuse.
class StrudelVariablesTest : public ZTStrudelTest
{
public:
  using ZTStrudelTest::mEnvironment;

  // The node itself is unnamed; the variable's name is set apart from it and is the key its value
  // is stored under. Two calls with one name therefore give two nodes that read the same record.
  template <class T>
  T* Var(const char16_t* inName)
  {
    T* variable = MakeNode<T>();
    variable->SetVariableID(ZUID(inName, 1));
    return variable;
  }

  // An object "<container>.Target" in a rooted container of its own.
  ZOObject* MakeNamedObject()
  {
    // The container gets a unique name so that the paths of different calls differ and a lookup by
    // path finds the object made by this call. Only the container is rooted and listed for
    // TearDown.
    ZOObject* container = ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Vars"), nullptr, nullptr, nullptr, 0);
    container->SetIsRoot(true);
    mRooted.push_back(container);
    return ZFCreateObject(ZOStrudelOperation::sClass, ZUID(u"Target", 1), container, nullptr, nullptr, 0);
  }

  ZCStrudelEnvironment mOther;
};

// Each case writes and reads through the variables and reports what it read.
TEST_F(StrudelVariablesTest, ValuesAndConversions)
{
  // Each run returns its readings as one string, so a case that checks several values still needs
  // a single comparison.
  struct Case
  {
    const char* what;
    std::function<std::string(StrudelVariablesTest&)> run;
    std::string read;
  };
  const Case cases[] = {
      {"an int is per environment; another reads the default",
       [](StrudelVariablesTest& t) {
         ZOSVInt* count = t.Var<ZOSVInt>(u"Count");
         // The default sits on the variable and the written 5 in mEnvironment. mOther has no
         // record under Count, so its read falls back to 9.
         count->mDefaultInt = 9;
         count->SetInt(&t.mEnvironment, 5);
         int32 here = 0, there = 0;
         count->GetInt(&t.mEnvironment, here);
         count->GetInt(&t.mOther, there);
         return std::to_string(here) + " " + std::to_string(there);
       },
       "5 9"},
      {"float written as int 3 reads 3.0",
       [](StrudelVariablesTest& t) {
         ZOSVFloat* f = t.Var<ZOSVFloat>(u"F");
         // The value is converted on writing to the variable's own kind, so the text has the six
         // decimals of a float and not a plain 3.
         f->SetInt(&t.mEnvironment, 3);
         ZUString text;
         f->GetString(&t.mEnvironment, text);
         return ZTNarrow(text);
       },
       "3.000000"},
      {"int written as float -2.7 reads -2",
       [](StrudelVariablesTest& t) {
         ZOSVInt* i = t.Var<ZOSVInt>(u"I");
         // The fraction is cut toward zero: rounding or flooring -2.7 would both give -3.
         i->SetFloat(&t.mEnvironment, -2.7f);
         int32 value = 0;
         i->GetInt(&t.mEnvironment, value);
         return std::to_string(value);
       },
       "-2"},
      {"text \"12abc\" reads 12, \"\" reads 0, \" -4.5x\" reads -4.5",
       [](StrudelVariablesTest& t) {
         ZOSVString* s = t.Var<ZOSVString>(u"S");
         // Starting at -1 shows that the empty text really writes 0 and does not just leave the
         // variable alone. Number reading skips the leading space and stops at the first character
         // that does not fit.
         int32 first = -1, second = -1;
         float third = 0.0f;
         s->SetString(&t.mEnvironment, ZUString(u"12abc"));
         s->GetInt(&t.mEnvironment, first);
         s->SetString(&t.mEnvironment, ZUString(u""));
         s->GetInt(&t.mEnvironment, second);
         s->SetString(&t.mEnvironment, ZUString(u" -4.5x"));
         s->GetFloat(&t.mEnvironment, third);
         return std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(third);
       },
       "12 0 -4.500000"},
      {"a vector reads as text with six decimals",
       [](StrudelVariablesTest& t) {
         ZOSVVector3* v = t.Var<ZOSVVector3>(u"V");
         v->SetVector3(&t.mEnvironment, ZCVector3(1.0f, 2.0f, 3.0f));
         ZUArray<ZUString> texts;
         v->AppendStrings(&t.mEnvironment, texts);
         return ZTNarrow(texts[0]);
       },
       "(1.000000, 2.000000, 3.000000)"},
      {"an object array reads its default until written; written empty it reads nothing",
       [](StrudelVariablesTest& t) {
         ZOSVObjectArray* a = t.Var<ZOSVObjectArray>(u"A");
         a->mDefaultObjects.Append(a);
         // The null entry counts too, hence two objects before the write. Writing an empty array
         // still makes a record, and that record hides the default, hence none after it.
         a->mDefaultObjects.Append(nullptr);
         ZUArray<ZOObject*> before, after;
         a->AppendObjects(&t.mEnvironment, before);
         a->SetObjects(&t.mEnvironment, ZUArray<ZOObject*>());
         a->AppendObjects(&t.mEnvironment, after);
         return std::to_string(before.GetLength()) + " " + std::to_string(after.GetLength());
       },
       "2 0"},
      {"a text holding an object's path reads as that object; never written: none, whatever the default",
       [](StrudelVariablesTest& t) {
         ZOObject* target = t.MakeNamedObject();
         ZOSVString* s = t.Var<ZOSVString>(u"Path");
         ZOSVString* unwritten = t.Var<ZOSVString>(u"Unwritten");
         // The default is a path that would resolve, so reading no object here proves that object
         // reads look only at written text.
         unwritten->mDefaultString = target->GetFullPath();
         s->SetObject(&t.mEnvironment, target);
         ZOObject* found = nullptr;
         // Starts as a real object, so the expected "none" means the read cleared it.
         ZOObject* none = target;
         s->GetObject(&t.mEnvironment, found);
         unwritten->GetObject(&t.mEnvironment, none);
         ZUArray<ZOObject*> appended;
         unwritten->AppendObjects(&t.mEnvironment, appended);
         return std::string(found == target ? "found" : "missed") + (none ? " object" : " none") + " " +
                std::to_string(appended.GetLength());
       },
       "found none 0"},
      {"a text that looks like a path names nothing",
       [](StrudelVariablesTest& t) {
         ZOObject* target = t.MakeNamedObject();
         ZOSVObject* o = t.Var<ZOSVObject>(u"O");
         std::string read;
         // Each text is the real path with something added in front or behind, or a name that
         // nothing has. None of them may resolve.
         for (const ZUString& text : {ZUString(u"../") + target->GetFullPath(), ZUString(u"C:") + target->GetFullPath(),
                                      target->GetFullPath() + ZUString(u"/x"), ZUString(u"Nowhere.Nothing")})
         {
           o->SetString(&t.mEnvironment, text);
           // Set again for each text: a read that left the value untouched would report "object"
           // and fail the case.
           ZOObject* value = target;
           o->GetObject(&t.mEnvironment, value);
           read += value ? "object " : "none ";
         }
         // The plain path does resolve, which shows that the misses above come from the altered
         // texts and not from the target.
         o->SetString(&t.mEnvironment, target->GetFullPath());
         ZOObject* value = nullptr;
         o->GetObject(&t.mEnvironment, value);
         return read + (value == target ? "object" : "none");
       },
       "none none none none object"},
      {"same name and kind share a value; kinds do not",
       [](StrudelVariablesTest& t) {
         ZOSVInt* a = t.Var<ZOSVInt>(u"Shared");
         ZOSVInt* b = t.Var<ZOSVInt>(u"Shared");
         // Has the name of the two ints but is looked up among the texts, where nothing was
         // written, so it reads its own empty default.
         ZOSVString* c = t.Var<ZOSVString>(u"Shared");
         a->SetInt(&t.mEnvironment, 4);
         int32 value = 0;
         b->GetInt(&t.mEnvironment, value);
         ZUString text;
         c->GetString(&t.mEnvironment, text);
         return std::to_string(value) + " '" + ZTNarrow(text) + "'";
       },
       "4 ''"},
  };
  for (const Case& c : cases)
  {
    // Both environments are emptied so that a record written by one case cannot answer a read in
    // the next.
    mEnvironment.Reset();
    mOther.Reset();
    EXPECT_EQ(c.run(*this), c.read) << c.what;
  }
}

// A pin linked to three variables: a write reaches all three, a read asks only the first; an
// unlinked pin reads false and leaves the value, except an object read, which gives none.
TEST_F(StrudelVariablesTest, PinsReadTheFirstVariableAndWriteEvery)
{
  ZOSOSetVisible* op = MakeNode<ZOSOSetVisible>();
  ZOSVInt* a = Var<ZOSVInt>(u"A");
  ZOSVFloat* b = Var<ZOSVFloat>(u"B");
  ZOSVString* c = Var<ZOSVString>(u"C");
  // The first call adds the pin if it is not there; the others append to it, so the connections
  // stand in the order a, b, c.
  LinkVar(op, u"Value", a);
  LinkVar(op, u"Value", b);
  LinkVar(op, u"Value", c);
  ZCEditNetworkVariableIO* pin = op->FindVariableIO(ZUID(u"Value", 1));
  ASSERT_NE(pin, nullptr);
  pin->SetInt(&mEnvironment, 7);
  ZUArray<ZUString> all;
  pin->GetStrings(&mEnvironment, all);
  ASSERT_EQ(all.GetLength(), 3);
  // One written 7 is converted by each variable to its own kind, and the texts come back in
  // connection order.
  EXPECT_EQ(ZTNarrow(all[0]) + "|" + ZTNarrow(all[1]) + "|" + ZTNarrow(all[2]), "7|7.000000|7");
  // Only the first variable changes, so the three now disagree and the single read below shows
  // which one was asked: 1 and not 7.
  a->SetInt(&mEnvironment, 1);
  ZUString first;
  EXPECT_TRUE(pin->GetString(&mEnvironment, first));
  EXPECT_EQ(ZTNarrow(first), "1");

  // The pin does have a connection, but to a comment node, which is no variable. It must count as
  // unlinked.
  LinkVar(op, u"Empty", MakeNode<ZOEditNetworkComment>());
  ZCEditNetworkVariableIO* unlinked = op->FindVariableIO(ZUID(u"Empty", 1));
  int32 untouched = 42;
  EXPECT_FALSE(unlinked->GetInt(&mEnvironment, untouched));
  EXPECT_EQ(untouched, 42);
  // Starts non-null, because a failed object read has to overwrite it with null, unlike the int
  // above, which keeps its 42.
  ZOObject* object = op;
  EXPECT_FALSE(unlinked->GetObject(&mEnvironment, object));
  EXPECT_EQ(object, nullptr);
  ZOObject* stored = op;
  // The failed read above cleared object, so it is set again here; the check that follows is on
  // stored.
  object = op;
  EXPECT_FALSE(unlinked->GetObjectAndStore(&mEnvironment, object, stored));
  EXPECT_EQ(stored, nullptr);
}

// The maps keep one record per name (index and number), appended in the order first written.
TEST_F(StrudelVariablesTest, MapsKeyByNameAndNumber)
{
  // Forty writes under one name must reuse one record, which ends with the last value, 39. Slot_2
  // differs by its number and takes a second record, hence the length of 2.
  for (int32 i = 0; i < 40; ++i)
    mEnvironment.SetInt(ZUID(u"Slot", 1), i);
  mEnvironment.SetInt(ZUID(u"Slot_2", 1), -1);
  ASSERT_EQ(mEnvironment.mIntMappings.GetLength(), 2);
  int32 value = 0;
  EXPECT_TRUE(mEnvironment.FindInt(ZUID(u"Slot", 1), value));
  EXPECT_EQ(value, 39);
  EXPECT_FALSE(mEnvironment.FindInt(ZUID(u"Slot_3", 1), value));
  float number = 0.0f;
  // Ints and floats have separate maps, so a name known to one is unknown to the other.
  EXPECT_FALSE(mEnvironment.FindFloat(ZUID(u"Slot", 1), number));
  // An object array is stored as a copy, even of the map's own array.
  ZUArray<ZOObject*> objects;
  objects.Append(nullptr);
  mEnvironment.SetObjects(ZUID(u"List", 1), objects);
  // The source array belongs to the very record being replaced. If the record were cleared before
  // it was copied, the single entry would be lost.
  for (int32 i = 0; i < 20; ++i)
    mEnvironment.SetObjects(ZUID(u"List", 1), mEnvironment.mObjectArrayMappings[0].mObjects);
  // Emptied first, so that the one entry counted below can come only from the lookup.
  objects.Clear();
  EXPECT_TRUE(mEnvironment.FindObjects(ZUID(u"List", 1), objects));
  EXPECT_EQ(objects.GetLength(), 1);
  mEnvironment.Reset();
  EXPECT_TRUE(mEnvironment.mIntMappings.IsEmpty());
  EXPECT_TRUE(mEnvironment.mObjectArrayMappings.IsEmpty());
}
// The element's text is the value: writes log and set it, reads take it; without an element
// reads give nothing and writes do nothing.
TEST_F(StrudelVariablesTest, UITextReadsAndWritesTheElementsText)
{
  ZOUIElement* element = static_cast<ZOUIElement*>(
      ZFCreateObject(ZOUIElement::sClass, ZTUniqueID(u"Label"), nullptr, nullptr, nullptr, 0));
  element->SetIsRoot(true);
  mRooted.push_back(element);
  // The element's own environment points back to the element as its owner.
  EXPECT_EQ(element->mStrudelEnv.mOwner.GetObject(), element);
  ZOSVUIText* text = MakeNode<ZOSVUIText>();
  ZUString name;
  // Without an element the display name is a fixed word; once one is set, it is the element's own
  // name.
  text->GetDisplayName(name);
  EXPECT_EQ(ZTNarrow(name), "UIText");
  text->mUIElement = element;
  text->GetDisplayName(name);
  EXPECT_EQ(name, element->mID.ToString());

  ZOObject* target = MakeNamedObject();
  {
    // The capture lives only in this block, so the single line it expects belongs to this one
    // write.
    ZTestLogCapture log;
    text->SetObject(&mEnvironment, target);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], u"Setting " + std::u16string(element->GetFullPath().GetCString()) + u" to " +
                                  std::u16string(target->GetFullPath().GetCString()));
  }
  // The object is stored as its full path, and the read below resolves that path back to the
  // object.
  EXPECT_EQ(element->mTextData, target->GetFullPath());
  ZOObject* read = nullptr;
  text->GetObject(&mEnvironment, read);
  EXPECT_EQ(read, target);
  // A text that names nothing adds no entry at all, not even a null one.
  text->SetString(&mEnvironment, ZUString(u"Nowhere.Nothing"));
  ZUArray<ZOObject*> objects;
  text->AppendObjects(&mEnvironment, objects);
  EXPECT_TRUE(objects.IsEmpty());
  // Writing an object array is no way to set the text: the previous text has to survive.
  text->SetObjects(&mEnvironment, ZUArray<ZOObject*>());
  EXPECT_EQ(element->mTextData, ZUString(u"Nowhere.Nothing"));

  text->mUIElement = nullptr;
  ZUArray<ZUString> texts;
  text->AppendStrings(&mEnvironment, texts);
  EXPECT_TRUE(texts.IsEmpty());
  // Started after the element is removed, so a log line here would mean the write had gone ahead
  // without one.
  ZTestLogCapture quiet;
  text->SetString(&mEnvironment, ZUString(u"x"));
  EXPECT_TRUE(quiet.Lines().empty());
}

// A member of the object on pin "In", converted to what the reader asks for; an object only
// from an object reference; nothing at all while "In" gives none.
TEST_F(StrudelVariablesTest, GetObjectVariableReadsAMemberOfTheObjectOnItsPin)
{
  ZOSVObject* holder = Var<ZOSVObject>(u"Holder");
  ZOStrudelTrigger* source = MakeNode<ZOStrudelTrigger>();
  source->mTriggerCount = 12;
  source->mTriggerDelay = 2.5f;
  source->mDescription = ZUString(u"Door");
  ZOSVGetObjectVariable* member = MakeNode<ZOSVGetObjectVariable>();
  LinkVar(member, u"In", holder);

  // "In" gives none: nothing is read or appended.
  ZUArray<ZOObject*> objects;
  ZUArray<int32> ints;
  // The member name is valid but Holder has not been written yet, so there is no object to read
  // from. An int read must then append nothing, not a 0.
  member->mVariableName = ZUString(u"mTriggerCount");
  member->AppendObjects(&mEnvironment, objects);
  member->AppendInts(&mEnvironment, ints);
  EXPECT_TRUE(objects.IsEmpty() && ints.IsEmpty());

  // From here on "In" gives source, and only the member name changes between cases.
  holder->SetObject(&mEnvironment, source);
  struct Case
  {
    const char16_t* member;
    std::string read;  // int, float, text, object
  };
  // Read as an int, the 2.5 delay is cut to 2. Its text has six decimals, while the count's text
  // is a plain 12.
  const Case cases[] = {
      {u"mTriggerCount", "12 12.000000 12 none"},
      {u"mTriggerDelay", "2 2.500000 2.500000 none"},
      {u"mTemplate", "- - - template"},
  };
  for (const Case& c : cases)
  {
    member->mVariableName = ZUString(c.member);
    std::string read;
    // A leading dash marks a member that is an object reference. The number and text reads are
    // left out for it.
    if (c.read[0] != '-')
    {
      int32 asInt = 0;
      float asFloat = 0.0f;
      ZUString asText;
      member->GetInt(&mEnvironment, asInt);
      member->GetFloat(&mEnvironment, asFloat);
      member->GetString(&mEnvironment, asText);
      read = std::to_string(asInt) + " " + std::to_string(asFloat) + " " + ZTNarrow(asText) + " ";
    }
    else
    {
      read = "- - - ";
    }
    // Starts as the holder, so a read that fails to write it reports "other" and matches no case.
    ZOObject* asObject = holder;
    member->GetObject(&mEnvironment, asObject);
    read += asObject == nullptr ? "none" : asObject == source->mTemplate ? "template" : "other";
    EXPECT_EQ(read, c.read) << ZTNarrow(ZUString(c.member));
  }
  // The name is still mTemplate from the last case, and the list was empty until now, so the one
  // entry is the template.
  member->AppendObjects(&mEnvironment, objects);
  EXPECT_EQ(objects.GetLength(), 1);

  // A member the object's class lacks is an error in the script's data.
  member->mVariableName = ZUString(u"mNoSuchMember");
  // The statement runs in a child process, so removing the hook there leaves the fixture's hook in
  // place here. With the hook set, the error text would only be recorded; without it the process
  // ends and prints the text to match.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        int32 value = 0;
        member->GetInt(&mEnvironment, value);
      },
      "outVar");
}
}  // namespace
