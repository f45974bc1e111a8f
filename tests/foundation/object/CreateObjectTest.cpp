// Object creation: identity, template choice, template containers, re-creation in the editor,
// run-time record and class types, and the default PostLoad.
#include "tests/common/ReflectionTestSupport.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "tests/common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <typeinfo>

namespace
{

// The tests switch two process-wide settings, so both are saved before and restored after each
// test. Created objects stay registered by name, which is why most names come from ZTUniqueID: a
// name already in use would turn a creation into a re-creation.
class CreateObjectTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterTestTypesOnce(); }

  void SetUp() override
  {
    mSavedIsEditor = gIsEditor;
    mSavedIsOkToCreateObjects = gIsOkToCreateObjects;
  }
  void TearDown() override
  {
    gIsEditor = mSavedIsEditor;
    gIsOkToCreateObjects = mSavedIsOkToCreateObjects;
  }

  // A template of a class, made as a template object in a template container.
  static ZTNode* MakeNodeTemplate(ZOClass* inClass, int32 inValue, const ZChar* inName)
  {
    // Both objects are made with the no-template sentinel, so they start from the constructor's
    // values and not from whatever default template the class has at the time.
    ZOObject* templates = ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Templates"), nullptr,
                                         ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate);
    ZTNode* node = static_cast<ZTNode*>(
        ZFCreateObject(inClass, ZTUniqueID(u"Default"), templates, ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate));
    // The value and name mark the template, so a test can tell from a new object which template it
    // was copied from.
    node->mValue = inValue;
    node->mName = ZUString(inName);
    return node;
  }

  // Gives a class a default template for the length of a test.
  struct ScopedDefaultTemplate
  {
    ZOClass* mClass;
    ZOObject* mSaved;
    // mSaved is taken in the initializer list, before the body overwrites the class's template.
    ScopedDefaultTemplate(ZOClass* inClass, ZOObject* inTemplate)
        : mClass(inClass), mSaved(inClass->mObjectTemplate)
    {
      inClass->mObjectTemplate = inTemplate;
    }
    // The class outlives the test. Without this, later objects created with a null template would
    // be copied from this test's template.
    ~ScopedDefaultTemplate() { mClass->mObjectTemplate = mSaved; }
  };

  // Gives a string that compares by its characters, with a readable difference when a check fails.
  static std::u16string Text(const ZUString& inString) { return inString.GetCString(); }

  int mSavedIsEditor = 0;
  int mSavedIsOkToCreateObjects = 0;
};

TEST_F(CreateObjectTest, NullIdentifierGivesTheClassNameWithAFreshNumber)
{
  ZOObject* first = ZFCreateObject(ZTOther::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0);
  ZOObject* second = ZFCreateObject(ZTOther::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0);
  // The name part is the class's own, and only the number tells the two objects apart.
  EXPECT_EQ(first->mID.mNameIndex, ZTOther::sClass->mID.mNameIndex);
  EXPECT_GT(first->mID.mNumber, 0);
  EXPECT_NE(first->mID, second->mID);
  EXPECT_EQ(GetObject(second->mID, nullptr), second);
}

// Numbers come from files and peers: once the class name's highest number is the largest
// int32 there is no fresh identity left, and creation is refused instead of wrapping to an
// object named like another. Run in a child process: the name table cannot be put back.
TEST_F(CreateObjectTest, NoFreshNumberLeftRefusesTheObject)
{
  // The child can report back only through its exit code, so the three conditions are folded into
  // it: creation returned null, the reason was the last line logged, and the name really was read
  // as number 2147483647. Without the last one the test could pass on a name that was never split.
  EXPECT_EXIT(
      {
        ZTestLogCapture log;
        const ZUID taken(ZUString::Format(u"%ls_2147483647", ZTOther::sClass->mID.GetName()).GetCString(), 1);
        const bool refused =
            ZFCreateObject(ZTOther::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0) == nullptr;
        const bool logged =
            !log.Lines().empty() &&
            log.Lines().back().find(u"has no fresh instance number left") != std::u16string::npos;
        std::exit(refused && logged && taken.mNumber == INT32_MAX ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CreateObjectTest, WithoutTemplateTheCompiledConstructorBuildsTheObject)
{
  ZOObject* container =
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Level"), nullptr, nullptr, nullptr, 0);
  // The sentinel is what forces the constructor path here. A null template would ask for the
  // class's default one.
  ZTNode* node = static_cast<ZTNode*>(
      ZFCreateObject(ZTNode::sClass, ZTUniqueID(u"Plain"), container, ZO_NO_TEMPLATE, nullptr, 0x800));
  EXPECT_EQ(node->mClass, ZTNode::sClass);
  EXPECT_EQ(node->mLocalContainer, container);
  // The node sits directly in a top-level container, so its local and absolute containers are the
  // same object.
  EXPECT_EQ(node->mAbsoluteContainer, container);
  EXPECT_EQ(node->mTemplate, nullptr);
  // The flags passed in arrive on the object unchanged.
  EXPECT_EQ(node->mFlags, 0x800u);
  EXPECT_EQ(node->mValue, 0);
  EXPECT_EQ(node->mPostCreateCount, 1);
  // mObjTableIndex and the table must agree: the slot it names holds this very object.
  EXPECT_EQ(ZOObject::sObjectTable[node->mObjTableIndex], node);
  // The container's own PostCreate ran too.
  EXPECT_EQ(static_cast<ZOContainer*>(container)->mIndexInLevelContainerRequirementTable, -1);
}

TEST_F(CreateObjectTest, TemplateChoice)
{
  // The values tell the sources apart: 7 and 5 come from the default template, 9 from the
  // parent's, and 0 from no template at all.
  ZTNode* defaultTemplate = MakeNodeTemplate(ZTDerivedNode::sClass, 7, u"default");
  ZTNode* parentTemplate = MakeNodeTemplate(ZTNode::sClass, 9, u"parent");
  ZOObject* unrelated =
      ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Other"), nullptr, ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate);
  // MakeNodeTemplate was given ZTDerivedNode as the class, so the object does hold mExtra.
  static_cast<ZTDerivedNode*>(static_cast<ZOObject*>(defaultTemplate))->mExtra = 5;
  ScopedDefaultTemplate scoped(ZTDerivedNode::sClass, defaultTemplate);

  struct TemplateCase
  {
    const char* mName;
    ZOObject* mTemplate;
    ZOObject* mExpectedTemplate;
    int32 mExpectedValue;
    int32 mExpectedExtra;
  };
  // In the third row the template is of the parent class. Its members are copied, giving 9, and
  // mExtra, which that template does not have, stays 0.
  const TemplateCase cases[] = {
      {"null takes the default template", nullptr, defaultTemplate, 7, 5},
      {"the sentinel takes none", ZO_NO_TEMPLATE, nullptr, 0, 0},
      // Members beyond the parent's start at zero.
      {"a template of the parent class", parentTemplate, parentTemplate, 9, 0},
      {"an unrelated template falls back to the default", unrelated, defaultTemplate, 7, 5},
  };
  for (const TemplateCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZTDerivedNode* node = static_cast<ZTDerivedNode*>(
        ZFCreateObject(ZTDerivedNode::sClass, ZTUniqueID(u"Made"), nullptr, c.mTemplate, nullptr, 0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mClass, ZTDerivedNode::sClass);
    // mTemplate records the template really used, not the one asked for. In the last row the two
    // differ.
    EXPECT_EQ(node->mTemplate, c.mExpectedTemplate);
    EXPECT_EQ(node->mValue, c.mExpectedValue);
    EXPECT_EQ(node->mExtra, c.mExpectedExtra);
    EXPECT_EQ(node->mExtraName.GetLength(), 0);
    EXPECT_EQ(node->mPostCreateCount, 1);  // transient, and PostCreate ran once
    // The function table is the created class's, whatever class the template had.
    EXPECT_TRUE(typeid(*node) == typeid(ZTDerivedNode));
  }
}

TEST_F(CreateObjectTest, UnrelatedTemplateIsLogged)
{
  ZTNode* defaultTemplate = MakeNodeTemplate(ZTNode::sClass, 7, u"default");
  ScopedDefaultTemplate scoped(ZTNode::sClass, defaultTemplate);
  // Fixed names here, because both appear in the expected log text.
  ZOObject* unrelated = ZFCreateObject(ZTOther::sClass, ZUID(u"Unrelated_4", 1), nullptr, ZO_NO_TEMPLATE,
                                       nullptr, EOF_IsTemplate);
  ZOObject* level =
      ZFCreateObject(ZOContainer::sClass, ZUID(u"MismatchLevel", 1), nullptr, nullptr, nullptr, 0);
  const struct
  {
    ZOObject* mContainer;
    const char16_t* mContainerText;
  } cases[] = {{level, u"MismatchLevel"}, {nullptr, u"NULL"}};
  // The second pass has no container, which the message writes as NULL.
  for (const auto& c : cases)
  {
    // A new capture for each pass, so the count of one line covers a single creation.
    ZTestLogCapture log;
    ZTNode* node = static_cast<ZTNode*>(
        ZFCreateObject(ZTNode::sClass, ZTUniqueID(u"Mismatched"), c.mContainer, unrelated, nullptr, 0));
    ASSERT_EQ(log.Lines().size(), 1u);
    // The whole line is compared character by character, so the expected text keeps the wording
    // and spelling of the message.
    EXPECT_EQ(ZTestNarrow(log.Lines()[0]),
              ZTestNarrow(u"Problem creating object " + std::u16string(node->mID.GetName()) +
                          u" of class ZTNode in container " + c.mContainerText +
                          u" with template Unrelated_4 becuase of a mismatch between template "
                          u"and class type, so just using default class template."));
    EXPECT_EQ(node->mTemplate, defaultTemplate);
  }
}

TEST_F(CreateObjectTest, AClassTemplateOfAnotherClassIsNotCopied)
{
  // A class read from data can name any object as its template; a larger one would be copied
  // past the end of the new object.
  ZTNode* larger = MakeNodeTemplate(ZTNode::sClass, 7, u"larger");
  // The case depends on this: a template no larger than the new object could not be copied past
  // its end.
  ASSERT_GT(ZTNode::sClass->mSize, ZTOther::sClass->mSize);
  ScopedDefaultTemplate scoped(ZTOther::sClass, larger);
  // With null the class's own template is the candidate. With the larger object the mismatch falls
  // back to that same template. Neither may be used, so both passes end without one.
  for (ZOObject* asked : {static_cast<ZOObject*>(nullptr), static_cast<ZOObject*>(larger)})
  {
    ZTestLogCapture log;
    ZTOther* other = static_cast<ZTOther*>(
        ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Small"), nullptr, asked, nullptr, 0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mTemplate, nullptr);
    ASSERT_FALSE(log.Lines().empty());
    // Only the last line is examined, since other lines may come before it.
    EXPECT_NE(log.Lines().back().find(u"is of another class"), std::u16string::npos);
  }
}

TEST_F(CreateObjectTest, ObjectCreatedInATemplateContainerIsATemplate)
{
  ZTNode* nodeTemplate = MakeNodeTemplate(ZTNode::sClass, 3, u"t");
  ZOObject* templates = nodeTemplate->mLocalContainer;
  // No flags are passed: the template flag has to come from the container.
  ZTNode* made = static_cast<ZTNode*>(
      ZFCreateObject(ZTNode::sClass, ZTUniqueID(u"Inner"), templates, nodeTemplate, nullptr, 0));
  // 0x1008 is both flags together, so a template is also placed in the old generation at creation.
  EXPECT_EQ(made->mFlags & (EOF_IsTemplate | EOF_IsOldGeneration), 0x1008u);
  // PostCreate is not run for a template, yet its members are still copied, as the 3 below shows.
  EXPECT_EQ(made->mPostCreateCount, 0);
  EXPECT_EQ(made->mValue, 3);
}

TEST_F(CreateObjectTest, NoPostCreateDuringALinkPass)
{
  // A queued reference and a cursor on it: a link pass is running.
  ZOObject* waiting = nullptr;
  // The entry points at a local variable, so the list must be emptied before this function ends.
  sLinkList.Append(ZCLinkEntry{nullptr, &waiting, nullptr, 0});
  sLinkCursor = 0;
  ASSERT_TRUE(ZOObject::IsLinking());
  ZTNode* node = static_cast<ZTNode*>(
      ZFCreateObject(ZTNode::sClass, ZTUniqueID(u"Linking"), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
  // Both are process-wide. Left as they are, they would make each later creation skip PostCreate
  // too. A cursor of -1 means no pass is running.
  sLinkCursor = -1;
  sLinkList.Clear();
  EXPECT_FALSE(ZOObject::IsLinking());
  EXPECT_EQ(node->mPostCreateCount, 0);
}

TEST_F(CreateObjectTest, ClassPostLoadListsReplicatedMembersClassFirst)
{
  ZOClass* parent = ZFCreateClassType(ZTUniqueID(u"ReplicatedParent"), ZTNode::sClass, nullptr, 0);
  ZOClass* child = ZFCreateClassType(ZTUniqueID(u"ReplicatedChild"), parent, nullptr, 0);
  ZODataType* intType = ZODataType::GetPrimitiveType(ZODataType::EPDT_Int);
  // Bit 0x10 is what selects a member. Of the four flag values, 0x10 and 0x11 have it and 0x0 and
  // 0x1 do not, so one member of each class is listed.
  ZFAddMemberVar(parent, 200, u"mParentReplicated", intType, 0x10, 1, ZReflMemberOptions());
  ZFAddMemberVar(parent, 204, u"mParentLocal", intType, 0x0, 1, ZReflMemberOptions());
  ZFAddMemberVar(child, 208, u"mChildLocal", intType, 0x1, 1, ZReflMemberOptions());
  ZFAddMemberVar(child, 212, u"mChildReplicated", intType, 0x11, 1, ZReflMemberOptions());

  child->PostLoad();
  ASSERT_EQ(child->mMVsToReplicateOnCreate.GetLength(), 2);
  // The list points at the member entries themselves and starts with the class's own: child entry
  // 1, then parent entry 0.
  EXPECT_EQ(child->mMVsToReplicateOnCreate[0], &child->mMemberVars[1]);
  EXPECT_EQ(child->mMVsToReplicateOnCreate[1], &parent->mMemberVars[0]);
  EXPECT_TRUE(child->IsAnyFlags(EOF_IsRoot | EOF_IsOldGeneration));
  // The list is the same length after a second call, so loading a class again does not list its
  // members twice.
  child->PostLoad();  // rebuilt, not appended to
  EXPECT_EQ(child->mMVsToReplicateOnCreate.GetLength(), 2);
}

TEST_F(CreateObjectTest, RecreationInTheEditorKeepsTheAddress)
{
  gIsEditor = 1;
  // Creating an object under a name already in use is allowed only while this is set.
  gIsOkToCreateObjects = 1;
  ZTNode* nodeTemplate = MakeNodeTemplate(ZTNode::sClass, 4, u"fresh");
  ZOObject* level = ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Level"), nullptr, nullptr, nullptr, 0);
  const ZUID id = ZTUniqueID(u"Again");
  ZTNode* old = static_cast<ZTNode*>(ZFCreateObject(ZTNode::sClass, id, level, nodeTemplate, nullptr, 0));
  // From here on the object differs from its template, so the old and the fresh members can be
  // told apart.
  old->mName = ZUString(u"old members");
  old->mStreamInfoObjectTableRowNum = 12;
  // Entries from this index on were added by the second creation.
  const int32 objectsBefore = ZOObject::sObjectTable.GetLength();

  ZTNode* again = static_cast<ZTNode*>(ZFCreateObject(ZTNode::sClass, id, level, nodeTemplate, nullptr, 0));
  // The address stays the same, so pointers that other objects hold to the old one remain usable.
  // The test stops here if not, because the rest depends on it.
  ASSERT_EQ(again, old);
  EXPECT_EQ(GetObject(id, level), again);
  // The members are copied from the template again, and the edited name is gone.
  EXPECT_EQ(Text(again->mName), u"fresh");
  // The stream table row is carried over and not reset along with the members.
  EXPECT_EQ(again->mStreamInfoObjectTableRowNum, 12);

  // The throwaway of the class took over the old members and waits for the collector.
  ZTNode* throwaway = nullptr;
  for (int32 i = objectsBefore; i < ZOObject::sObjectTable.GetLength(); ++i)
  {
    ZOObject* object = ZOObject::sObjectTable[i];
    // Slots in the table can be null, so they are skipped, as is the re-created object itself.
    if (object && object != again)
    {
      throwaway = static_cast<ZTNode*>(object);
    }
  }
  ASSERT_NE(throwaway, nullptr);
  EXPECT_EQ(throwaway->mClass, ZTNode::sClass);
  EXPECT_TRUE(throwaway->IsGarbage());
  // The throwaway must not keep the identifier, or a lookup could find it in place of the
  // re-created object. It gets the class name with a number instead.
  EXPECT_NE(throwaway->mID, id);
  EXPECT_EQ(throwaway->mID.mNameIndex, ZTNode::sClass->mID.mNameIndex);
  EXPECT_EQ(Text(throwaway->mName), u"old members");
}

TEST_F(CreateObjectTest, RecreationUnderANameOfAnotherClassIsRefused)
{
  gIsOkToCreateObjects = 1;
  const ZUID id = ZTUniqueID(u"Taken");
  // Takes the name with an object of another class.
  ZOObject* other = ZFCreateObject(ZTOther::sClass, id, nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  ZTestLogCapture log;  // an unanswered box is logged
  // The count is taken before the attempt, so the check below shows that a refusal leaves no
  // half-made object behind.
  const int32 objects = ZOObject::GetObjectCount();
  // A name clash between classes gives null and a message, not an assertion, so callers have to
  // check the result.
  EXPECT_EQ(ZFCreateObject(ZTNode::sClass, id, nullptr, ZO_NO_TEMPLATE, nullptr, 0), nullptr);
  EXPECT_EQ(GetObject(id, nullptr), other);
  EXPECT_EQ(ZOObject::GetObjectCount(), objects);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(ZTestNarrow(log.Lines()[0]),
            ZTestNarrow(u"[MessageBox] Zarnith Message!: Cannot create " + Text(other->GetName()) +
                        u" of type ZTNode because an object with the same name exists already "
                        u"but is of a different class: ZTOther"));
}

TEST_F(CreateObjectTest, RecreationOutsideTheEditorIsAContractViolation)
{
  // Only re-creation needs this setting: the first creation below succeeds without it because the
  // name is still free.
  gIsOkToCreateObjects = 0;
  const ZUID id = ZTUniqueID(u"Twice");
  ZFCreateObject(ZTOther::sClass, id, nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  // The pattern is the condition in the assertion text, so a crash for another reason would not
  // pass.
  EXPECT_DEATH(ZFCreateObject(ZTOther::sClass, id, nullptr, ZO_NO_TEMPLATE, nullptr, 0),
               "gIsOkToCreateObjects");
}

TEST_F(CreateObjectTest, RunTimeTypesRejectDuplicatesAndInheritFromTheirParent)
{
  const ZUID recordID = ZTUniqueID(u"RunTimeRecord");
  ZORecord* record = ZFCreateRecordType(recordID, nullptr, nullptr, 0x40);
  EXPECT_EQ(record->mPrimitiveDataType, ZODataType::EPDT_Record);
  EXPECT_EQ(record->mRecordFlags, 0x40u);
  EXPECT_TRUE(record->IsAnyFlags(EOF_IsRoot));
  // With no entry for this name among the overrides, the record gets the general serializer.
  EXPECT_EQ(record->mSerializeRecord, &ZFSerializeRecord);
  // Unlike objects, run-time types cannot be made a second time under the same name.
  EXPECT_DEATH(ZFCreateRecordType(recordID, nullptr, nullptr, 0), "existing == NULL");

  // Three flags on the parent, of which the child takes over two: 0x40 | 0x1 | 0x8 = 0x49. The
  // 0x200 is not inherited.
  ZOClass* parent =
      ZFCreateClassType(ZTUniqueID(u"RunTimeParent"), ZTNode::sClass, nullptr, 0x1 | 0x8 | 0x200);
  ZOClass* child = ZFCreateClassType(ZTUniqueID(u"RunTimeChild"), parent, nullptr, 0x40);
  EXPECT_EQ(child->mPrimitiveDataType, ZODataType::EPDT_Class);
  EXPECT_EQ(child->mRecordFlags, 0x40u | 0x1u | 0x8u);
  // The compiled constructor is passed down through two run-time levels, so objects of the child
  // are built as ZTNode.
  EXPECT_EQ(child->mInPlaceConstructor, &ZTNode::InPlaceConstruct);
  EXPECT_TRUE(child->IsChildOf(ZTNode::sClass));
  // The parentheses are escaped because the pattern is a regular expression.
  EXPECT_DEATH(ZFCreateClassType(child->mID, parent, nullptr, 0),
               "GetObject\\( inClassID, inContainer \\) == NULL");
}

TEST_F(CreateObjectTest, ClassCreatorsComeFromAnExplicitTable)
{
  const ZCClassCreatorRow rows[] = {
      {u"CreatorTableNode", ZTNode::InPlaceConstruct},
      {u"CreatorTableOther", ZTOther::InPlaceConstruct},
      {u"CreatorTableNode", ZTDerivedNode::InPlaceConstruct},  // a later row wins
  };
  // The count is passed separately and has to match the number of rows.
  ZFRegisterClassCreators(rows, 3);
  ZFInPlaceConstructor creator = nullptr;
  ASSERT_TRUE(sClassCreators.Get(ZUID(u"CreatorTableNode", 1), creator));
  // The first row's constructor has been replaced, so the order of the rows matters when a name
  // appears twice.
  EXPECT_EQ(creator, &ZTDerivedNode::InPlaceConstruct);
  ASSERT_TRUE(sClassCreators.Get(ZUID(u"CreatorTableOther", 1), creator));
  EXPECT_EQ(creator, &ZTOther::InPlaceConstruct);
}

TEST_F(CreateObjectTest, SerializerOverrideIsTakenWithoutBeingConsumed)
{
  const ZUID id = ZTUniqueID(u"OwnSerializer");
  // A lambda without captures converts to the plain function pointer that the table stores.
  ZFSerializeRecordFunc own = [](ZORecord*, ZUStream*, void*, void*) {};
  // Entered before the record is made, since creation is when the serializer is looked up by
  // identifier.
  sSerializeRecordOverrides.Set(id, own);
  ZORecord* record = ZFCreateRecordType(id, nullptr, nullptr, 0x10);
  EXPECT_EQ(record->mSerializeRecord, own);
  // The entry remains after use, so a later lookup of this identifier still finds the serializer.
  EXPECT_TRUE(sSerializeRecordOverrides.Contains(id));
}

TEST_F(CreateObjectTest, PostLoadWalksUpToARealTemplate)
{
  // Runs once outside the editor and once inside it. The repair of the template is the same, while
  // the message and the save mark depend on the editor.
  for (int editor = 0; editor <= 1; ++editor)
  {
    SCOPED_TRACE(editor);
    gIsEditor = editor;
    ZOObject* level = ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Level"), nullptr, nullptr, nullptr, 0);
    ZOObject* grand = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Grand"), nullptr, ZO_NO_TEMPLATE, nullptr,
                                     EOF_IsTemplate);
    // Made without the template flag, so this is an ordinary object that happens to be used as a
    // template.
    ZOObject* parent = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Parent"), nullptr, grand, nullptr, 0);
    ZOObject* object = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Child"), level, parent, nullptr, 0);
    // Creation accepts the ordinary object as a template, because it is of the right class.
    // Correcting that is left to PostLoad.
    ASSERT_EQ(object->mTemplate, parent);

    ZTestLogCapture log;
    object->PostLoad();
    if (editor)
    {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(ZTestNarrow(log.Lines()[0]),
                ZTestNarrow(u"[MessageBox] Zarnith Message!: What's up, " + Text(object->GetFullPath()) +
                            u" has " + Text(parent->GetFullPath()) +
                            u" as template and that's not okay, so fixing up the conatiner (it "
                            u"will need a save)!"));
    }
    else
    {
      EXPECT_TRUE(log.Lines().empty());
    }
    // The walk goes from the parent, which is no template, to its own template, which is one, and
    // stops there.
    EXPECT_EQ(object->mTemplate, grand);
    // All three bits of 0x380 have to be set, not just some of them.
    EXPECT_EQ(object->mFlags & 0x380u, 0x380u);
    // The object is not a template and its class is not marked, so it stays out of the old
    // generation.
    EXPECT_FALSE(object->IsAnyFlags(EOF_IsOldGeneration));
    // Only the editor is told, and only there the container needs a save.
    EXPECT_EQ(static_cast<ZOContainer*>(level)->mNeedsSave, editor);
  }
}

TEST_F(CreateObjectTest, PostLoadPutsTemplatesAndMarkedClassesInTheOldGeneration)
{
  ZOObject* templateObject =
      ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"T"), nullptr, ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate);
  templateObject->PostLoad();
  EXPECT_TRUE(templateObject->IsAnyFlags(EOF_IsOldGeneration));

  // 0x200 on the class is what sends its objects to the old generation. It is not inherited, so it
  // has to be given to the class itself.
  ZOClass* oldClass = ZFCreateClassType(ZTUniqueID(u"OldGenClass"), ZTOther::sClass, nullptr, 0x200);
  // The run-time class has its size worked out before the first object of it is made.
  oldClass->CalcSize();
  ZOObject* object = ZFCreateObject(oldClass, ZTUniqueID(u"O"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  object->PostLoad();
  EXPECT_TRUE(object->IsAnyFlags(EOF_IsOldGeneration));
}

TEST_F(CreateObjectTest, PostLoadWithATemplateChainWithoutTemplateAsserts)
{
  // The parent is neither a template nor has one, so the walk runs off the end of the chain.
  ZOObject* parent = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"P"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  ZOObject* object = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"C"), nullptr, parent, nullptr, 0);
  EXPECT_DEATH(object->PostLoad(), "mTemplate");
}

// Read from a stream, the templates are data: a chain without a template, or one that runs in
// a circle, gives the class's template and a log line, never a stop.
TEST_F(CreateObjectTest, PostLoadOfAnObjectReadWithoutATemplateTakesTheClassTemplate)
{
  // A chain that ends: second leads to first, which has no template.
  ZOObject* first = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"P"), nullptr, ZO_NO_TEMPLATE, nullptr, 0);
  ZOObject* second = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Q"), nullptr, first, nullptr, 0);
  ZOObject* circle[2] = {
      ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"R"), nullptr, ZO_NO_TEMPLATE, nullptr, 0),
      ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"S"), nullptr, ZO_NO_TEMPLATE, nullptr, 0)};
  // Tied together afterwards, since neither could name the other while it was being created. A
  // walk that only looks for null would never leave this circle.
  circle[0]->mTemplate = circle[1];
  circle[1]->mTemplate = circle[0];
  for (ZOObject* templateObject : {second, circle[0]})
  {
    ZOObject* object = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"C"), nullptr, templateObject, nullptr, 0);
    // Set directly, so the chain is the intended one whatever creation chose.
    object->mTemplate = templateObject;
    // A non-zero row marks the object as read from a stream. This is what separates the case from
    // the assertion in the test before it.
    object->mStreamInfoObjectTableRowNum = 1;
    ZTestLogCapture log;
    object->PostLoad();
    // Back to zero after the call, because the object stays around after this test.
    object->mStreamInfoObjectTableRowNum = 0;
    EXPECT_EQ(object->mTemplate, ZTOther::sClass->mObjectTemplate);
    // One line for each object: the circle is reported once, not on every step round it.
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST_F(CreateObjectTest, MemberChangeMarksTheAbsoluteContainer)
{
  ZOContainer* level = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Level"), nullptr, nullptr, nullptr, 0));
  ZOObject* inner = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Inner"), level, ZO_NO_TEMPLATE, nullptr, 0);
  ZOObject* deeper =
      ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Deeper"), inner, ZO_NO_TEMPLATE, nullptr, 0);
  // The mark skips the direct container, inner, and goes to the outermost one.
  deeper->OnMemberVarChanged(u"mSpeed");
  EXPECT_EQ(level->mNeedsSave, 1);

  // Objects held by a class are saved with the class, not with a container.
  ZOContainer* module = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Module"), nullptr, nullptr, nullptr, 0));
  // The class itself sits in the module, so only the class between them keeps the change from
  // reaching the module.
  ZOClass* heldBy = ZFCreateClassType(ZTUniqueID(u"Holder"), ZTOther::sClass, module, 0);
  ZOObject* held = ZFCreateObject(ZTOther::sClass, ZTUniqueID(u"Held"), heldBy, ZO_NO_TEMPLATE, nullptr, 0);
  held->OnMemberVarChanged(u"mSpeed");
  EXPECT_EQ(module->mNeedsSave, 0);
}

}  // namespace
