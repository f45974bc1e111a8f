// The user-interface class family: every class binds under its name, takes its values from its
// template, survives a container round trip, and containers never free their children; the
// vehicle instruments' needles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UIElementFamily.h"
#include "engine/ui/UITextEdit.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/StreamTestSupport.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
using ElementFamilyTest = ZTUITreeTest;

// The round-trip test walks this list in order and looks each name up with "Engine." put in front,
// so a new class only has to be added here to go through template, creation and container checks.
// A name that finds no class stops the test with that name in the message.
const char16_t* const kFamily[] = {
    u"ZOUIButton",           u"ZOUICommanderEdit",          u"ZOUIContainer",
    u"ZOUIDraggableSeparator", u"ZOUIEditNetworkElement",    u"ZOUIElement",
    u"ZOUIEventHandler",     u"ZOUIExternalDrawer",         u"ZOUIExternalDrawerProxy",
    u"ZOUIGridMenuLayoutManager", u"ZOUILayoutManager",     u"ZOUIListContainer",
    u"ZOUIMenuLayoutManager", u"ZOUINotOnlineMenuHandler",  u"ZOUIParticleSystemNetworkElement",
    u"ZOUIPopupMenuButton",  u"ZOUIPopupMenuItem",          u"ZOUIProgressBar",
    u"ZOUIScreen",           u"ZOUIScrollBar",              u"ZOUIScrollButton",
    u"ZOUISearchingForContentMenuHandler", u"ZOUISlider",   u"ZOUISoundElement",
    u"ZOUIStatBar",          u"ZOUITextEdit",               u"ZOUITextLabel",
    u"ZOUIThumbnailElement", u"ZOUIUberLayoutManager",      u"ZOUIVehicleMiniMapHUD",
    u"ZOUIVehicleRPMMeterHUD", u"ZOUIVehicleSpeedMeterHUD",
};

// A stored, single, primitive member the test can give a value as text.
const char16_t* TextFor(const ZCMemberVar& inMV, bool inSecond)
{
  // Null tells the callers to leave the member alone. It does not depend on inSecond, so either
  // form of the call serves as the test for whether a member takes part.
  if (inMV.mArrayCount != 1 || (inMV.mFlags & 0x3) != 0)
    return nullptr;
  const ZODataType* type = inMV.mDataType;
  // The two texts of a type differ, so a value set on the object can be told from the one its
  // template gave it: an int is 7 in the template and later 8 in the object.
  if (type == ZODataType::GetPrimitiveType(ZODataType::EPDT_Int))
    return inSecond ? u"8" : u"7";
  if (type == ZODataType::GetPrimitiveType(ZODataType::EPDT_Bool))
    return inSecond ? u"0" : u"1";
  if (type == ZODataType::GetPrimitiveType(ZODataType::EPDT_Float))
    return inSecond ? u"3.5" : u"2.5";
  if (type == ZODataType::GetPrimitiveType(ZODataType::EPDT_String))
    return inSecond ? u"Object" : u"Template";
  return nullptr;
}

std::string Narrow(const char16_t* inText)
{
  // Each unit is cut to one char, which keeps only ASCII names intact. A null text gives an empty
  // string.
  std::string out;
  for (; inText && *inText; ++inText)
    out.push_back(static_cast<char>(*inText));
  return out;
}

std::u16string ValueOf(ZOObject* inObject, ZCMemberVar& inMV)
{
  // Element 0 is the whole member here, because TextFor admits only members with an array count of
  // 1.
  ZUString text;
  ZORecord::MemberVarToString(text, inObject, &inMV, 0);
  return text.GetCString();
}

TEST_F(ElementFamilyTest, EveryClassBindsTakesItsTemplatesValuesAndSurvivesAContainer)
{
  ZOContainer* box =
      static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, ZUID(u"FamilyBox", 1), nullptr, nullptr, nullptr, 0));
  box->SetIsRoot(true);
  struct Made
  {
    ZOClass* mClass;
    ZOObject* mObject;
  };
  std::vector<Made> made;
  for (const char16_t* name : kFamily)
  {
    // Engine classes live in the "Engine" script-class container.
    ZOClass* type = ZFFindClass((u"Engine." + std::u16string(name)).c_str());
    ASSERT_NE(type, nullptr) << Narrow(name);
    ZOObject* templ = type->mObjectTemplate;
    ASSERT_NE(templ, nullptr);
    // One entry is kept for every member, an empty one where TextFor refuses, so that index i
    // still matches mMemberVars[i] when the template is put back.
    std::vector<std::u16string> saved;
    for (ZCMemberVar& mv : type->mMemberVars)
    {
      const char16_t* text = TextFor(mv, false);
      saved.push_back(text ? ValueOf(templ, mv) : std::u16string());
      if (text)
        ZORecord::SetMemberVarFromString(templ, &mv, 0, text);
    }
    // The object must be created while the template still holds the first values, otherwise the
    // comparison below would not show that they were taken over.
    ZOObject* object = ZFCreateObject(type, ZUID(), box, nullptr, nullptr, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsOfClass(type));
    for (ZCMemberVar& mv : type->mMemberVars)
    {
      if (const char16_t* text = TextFor(mv, false))
      {
        EXPECT_EQ(ValueOf(object, mv), ValueOf(templ, mv)) << Narrow(mv.mID.GetName());
        // From here the object differs from its template, so the container has to carry the
        // object's own value.
        ZORecord::SetMemberVarFromString(object, &mv, 0, TextFor(mv, true));
        (void)text;
      }
    }
    // The template belongs to the class and outlives this test. Its values go back before the
    // container is read, so a copy cannot owe its values to the changed template.
    for (size_t i = 0; i < saved.size(); ++i)
    {
      if (TextFor(type->mMemberVars[static_cast<int32>(i)], false))
        ZORecord::SetMemberVarFromString(templ, &type->mMemberVars[static_cast<int32>(i)], 0, saved[i].c_str());
    }
    made.push_back({type, object});
  }

  std::vector<ZOObject*> objects;
  for (const Made& m : made)
    objects.push_back(m.mObject);
  ZTStreamFiles files;
  const ZTBytes bytes = files.Write(box, objects);
  // The copy gets a name of its own, as the original box is still alive beside it.
  ZOContainer* read = files.Read(bytes, ZUID(u"FamilyBoxCopy", 1));
  ASSERT_NE(read, nullptr);
  read->SetIsRoot(true);
  for (const Made& m : made)
  {
    ZOObject* copy = nullptr;
    // The originals match the class too, so only the container check picks out the copy. The exact
    // class comparison drops objects of derived classes.
    for (ZUObjectIterator<ZOObject> it(m.mClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      if (it.GetCurrent()->mClass == m.mClass && it.GetCurrent()->IsInContainerTree(read))
        copy = it.GetCurrent();
    }
    ASSERT_NE(copy, nullptr) << Narrow(m.mClass->mID.GetName());
    for (ZCMemberVar& mv : m.mClass->mMemberVars)
    {
      // A loaded text edit starts with its cursor at the start.
      const std::string member = Narrow(mv.mID.GetName());
      // For the text edit only these two members are compared with the saved object.
      if (m.mClass == ZOUITextEdit::sClass && member != "mToExecuteOnTextChange" && member != "mMouseWasClicked")
        continue;
      if (TextFor(mv, true))
      {
        EXPECT_EQ(ValueOf(copy, mv), ValueOf(m.mObject, mv)) << Narrow(m.mClass->mID.GetName()) << "."
                                                             << Narrow(mv.mID.GetName());
      }
    }
  }
  read->SetIsRoot(false);
  box->SetIsRoot(false);
}

TEST_F(ElementFamilyTest, VehicleNeedlesFollowTheirScales)
{
  // The speed needle turns half a degree per unit up to 20, one degree up to 120 and two thirds
  // beyond: 330 gives 110 + 210 * 2 / 3 = 250. The other needle is one line, -15 + 0.03 * value,
  // so 500 gives 0. The pairs 19/20 and 119/120 sit at the bends, and the last row shows that
  // neither result is capped.
  const struct
  {
    float value;
    float speedDegrees;
    float rpmDegrees;
  } cases[] = {
      {0.0f, 0.0f, -15.0f},  {19.0f, 9.5f, -14.43f}, {20.0f, 10.0f, -14.4f},
      {119.0f, 109.0f, -11.43f}, {120.0f, 110.0f, -11.4f}, {330.0f, 250.0f, -5.1f},
      {500.0f, 363.33333f, 0.0f}, {6500.0f, 4363.3333f, 180.0f},
  };
  for (const auto& c : cases)
  {
    // The expected degrees are rounded decimals, hence a tolerance instead of equality.
    EXPECT_NEAR(ZFSpeedMeterDegrees(c.value), c.speedDegrees, 1e-3f) << c.value;
    EXPECT_NEAR(ZFRPMMeterDegrees(c.value), c.rpmDegrees, 1e-3f) << c.value;
  }

}
}  // namespace
