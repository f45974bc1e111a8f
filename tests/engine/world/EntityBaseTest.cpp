// The entity base's own operations: scale and its clamp, visibility and the donks' skip flags,
// the member-changed hook row by row, script operations, the DESTROY console word, the editor's
// donk repair, relations and the sphere-bound distance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/mesh/Substance.h"
#include "engine/net/NetManager.h"
#include "engine/script/Strudel.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/object/AbsoluteMemoryReference.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/WorldFixture.h"

namespace
{
// Global because the responder is a plain function with no access to the fixture. Each entry is
// the text of one box, in the order shown, and SetUp empties the list so a test counts only its
// own boxes.
std::vector<std::u16string> sEntityBoxTexts;

// Takes the place of a real message box: the text is kept and OK is answered at once, so a repair
// that reports to the user runs on without waiting for one.
int RecordEntityBox(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  (void)inCaption;
  (void)inStyle;
  sEntityBoxTexts.push_back(inText);
  return EMBA_OK;
}

// Counts matching lines, not occurrences, so a line that holds the text twice adds one. The match
// is by substring, which lets a test pass only the fixed part of a message.
size_t CountLinesContaining(const ZTestLogCapture& inLog, const std::u16string& inText)
{
  size_t count = 0;
  for (const std::u16string& line : inLog.Lines())
    if (line.find(inText) != std::u16string::npos)
      ++count;
  return count;
}

// The world fixture with message boxes recorded and editor mode off. A test that needs the editor
// sets gIsEditor itself after SetUp and relies on TearDown to clear it.
class EntityBaseTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    gIsEditor = 0;
    sEntityBoxTexts.clear();
    ZFSetMessageBoxResponder(RecordEntityBox);
  }
  void TearDown() override
  {
    // The responder and gIsEditor are global, so both are reset here; otherwise the next test in
    // the process would start with this test's responder or in editor mode.
    ZFSetMessageBoxResponder(nullptr);
    gIsEditor = 0;
    ZTWorldTest::TearDown();
  }

  // An entity of the spawn sector at inLocation with a main donk: a cube of half size 1.
  ZEEntity* NewBody(const ZCVector3& inLocation)
  {
    ZEEntity* entity = SpawnWithDonk(inLocation);
    ZOVisibleDonk* donk = DonkOf(entity);
    // The box runs from -1 to 1 on each axis, so its corners lie sqrt(3) from the centre. The
    // sphere distance test counts on that radius.
    donk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 1.0f);
    donk->UpdateWorldTransform();
    // The tests that use this body read or change the donk through mMainDonk, so it is set here
    // explicitly.
    entity->mMainDonk = donk;
    return entity;
  }

  // Compares the vectors component by component. With the default tolerance of 0 the values must
  // be equal; a caller passes a tolerance where the expected value comes out of float arithmetic.
  static void ExpectVector(const ZCVector3& inActual, const ZCVector3& inExpected, float inTolerance = 0.0f)
  {
    EXPECT_NEAR(inActual.mX, inExpected.mX, inTolerance);
    EXPECT_NEAR(inActual.mY, inExpected.mY, inTolerance);
    EXPECT_NEAR(inActual.mZ, inExpected.mZ, inTolerance);
  }
};

// The clamp looks at the size of a component, not its sign: -0.00005 is smaller in size than
// 0.0001 and becomes +0.0001, while -3 is large enough and stays negative. Children take over the
// parent's new scale only if mScalesWithParent is set.
TEST_F(EntityBaseTest, SetScaleRaisesTinyComponentsAndRescalesChildrenThatFollow)
{
  struct Case
  {
    ZCVector3 asked, stored;
  };
  const Case cases[] = {
      {ZCVector3(0.0f, -0.00005f, 2.0f), ZCVector3(0.0001f, 0.0001f, 2.0f)},
      // Negative components of a usable size keep their sign; 0.0001 itself is kept.
      {ZCVector3(-3.0f, 0.0001f, -0.00009f), ZCVector3(-3.0f, 0.0001f, 0.0001f)},
  };
  ZEEntity* entity = mEntities[0];
  for (const Case& c : cases)
  {
    entity->SetScale(c.asked);
    ExpectVector(entity->mScale, c.stored);
    // A component of 0 would make the determinant 0 and the transform impossible to invert. Even
    // the first case, 0.0001 * 0.0001 * 2, stays above zero in a float.
    EXPECT_NE(entity->mObjectToWorld.GetDeterminant(), 0.0f);
  }

  ZEEntity* parent = mEntities[1];
  ZEEntity* follower = mEntities[2];
  ZEEntity* stayer = SpawnWithDonk(ZCVector3(10.0f, 5.0f, 0.0f));
  // Follower and stayer hang on the same parent and differ in this flag, so the flag alone
  // explains why one goes to (2, 3, 4) and the other stays at (1, 1, 1).
  follower->mScalesWithParent = 1;
  follower->SetAttachmentParent(parent);
  stayer->SetAttachmentParent(parent);

  parent->SetScale(ZCVector3(2.0f, 3.0f, 4.0f));
  ExpectVector(follower->mScale, ZCVector3(2.0f, 3.0f, 4.0f), 1e-5f);
  ExpectVector(stayer->mScale, ZCVector3(1.0f, 1.0f, 1.0f));

  // A destroyed parent no longer passes its scale on.
  parent->Destroy();
  // The attachment is requested again after Destroy, and the scale of 5 must still not arrive: the
  // follower keeps the (2, 3, 4) it got while the parent was alive.
  follower->SetAttachmentParent(parent);
  parent->SetScale(ZCVector3(5.0f, 5.0f, 5.0f));
  ExpectVector(follower->mScale, ZCVector3(2.0f, 3.0f, 4.0f), 1e-5f);
}

TEST_F(EntityBaseTest, ScaleEditedThroughAReferenceIsClamped)
{
  ZEEntity* entity = mEntities[0];
  // Written straight into the member, past SetScale and its clamp, so the zero stays until the
  // change hook sees it.
  entity->mScale = ZCVector3(0.0f, 1.0f, 1.0f);
  ZCAbsoluteMemoryReference scale(entity);
  scale.AddMemberVar(ZEEntity::sClass->GetMemberVar(ZUID(u"mScale", 1)), -1);
  entity->OnMemberVarRefChanged(&scale);
  EXPECT_EQ(entity->mScale.mX, 0.0001f);

  // A reference ending in any other member leaves the scale as it is.
  entity->mScale = ZCVector3(0.0f, 1.0f, 1.0f);
  ZCAbsoluteMemoryReference health(entity);
  health.AddMemberVar(ZEEntity::sClass->GetMemberVar(ZUID(u"mHealth", 1)), -1);
  entity->OnMemberVarRefChanged(&health);
  // The zero is still there although it is just as invalid as before: the hook decides by the
  // member the reference ends in, not by looking at the scale.
  EXPECT_EQ(entity->mScale.mX, 0.0f);
}

// Each row sets the inputs by hand and recomputes. A donk that does not collide gives 0x20,
// invisibility of the donk or its owner gives 0x40, and the owner's editor invisibility gives
// 0x200. With everything set and 0x2 kept from before, the result is 0x2 + 0x20 + 0x40 + 0x200 =
// 0x262.
TEST_F(EntityBaseTest, DonkSkipFlagsFollowTheOwnerAndTheDonk)
{
  struct Case
  {
    bool hasOwner;
    ZPBool colliding, donkInvisible, ownerInvisible, ownerEditorInvisible;
    uint32 previous, expected;
  };
  const Case cases[] = {
      {true, 1, 0, 0, 0, 0x0, 0x0},
      {true, 0, 0, 0, 0, 0x0, 0x20},
      {true, 1, 0, 0, 1, 0x0, 0x200},
      {true, 1, 1, 0, 0, 0x0, 0x40},
      {true, 1, 0, 1, 0, 0x0, 0x40},
      // Bit 2 survives a recomputation; every other old bit is dropped.
      {true, 1, 0, 0, 0, 0x2 | 0x40 | 0x200 | 0x1, 0x2},
      {true, 0, 1, 1, 1, 0x2, 0x2 | 0x20 | 0x40 | 0x200},
      // Without an owner only the donk's own state counts.
      {false, 0, 0, 0, 0, 0x0, 0x20},
      {false, 1, 1, 0, 0, 0x2, 0x42},
  };
  ZEEntity* owner = mEntities[0];
  ZOVisibleDonk* donk = DonkOf(owner);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "previous " << c.previous << " expected " << c.expected);
    donk->mOwner = c.hasOwner ? owner : nullptr;
    donk->mIsMovementColliding = c.colliding;
    donk->mInvisible = c.donkInvisible;
    owner->mInvisible = c.ownerInvisible;
    owner->mEditorInvisible = c.ownerEditorInvisible;
    // The old flags are planted so that the row can tell which bits a recomputation keeps: from
    // 0x243 only 0x2 is left when no input is set.
    donk->mSkipFlags = c.previous;
    donk->UpdateSkipFlags();
    EXPECT_EQ(donk->mSkipFlags, c.expected);
  }
}

TEST_F(EntityBaseTest, SetInvisibleRecomputesEveryDonkOnlyWhenChanged)
{
  ZEEntity* entity = mEntities[0];
  ZOVisibleDonk* second = MakeDonk(entity);
  for (ZOVisibleDonk* donk : entity->mVisibleDonks)
  {
    donk->mIsMovementColliding = 1;
    // 0x1 serves as a marker. UpdateSkipFlags drops it, so a donk that still has it was not
    // recomputed.
    donk->mSkipFlags = 0x1;
  }
  // Unchanged: nothing is recomputed.
  entity->SetInvisible(0);
  EXPECT_EQ(second->mSkipFlags, 0x1u);

  // The expected value below is 0x40 and not 0x41, which shows that the flags were rebuilt for
  // each donk of the list rather than the invisible bit being added to the old ones.
  entity->SetInvisible(1);
  EXPECT_EQ(entity->mInvisible, 1);
  for (ZOVisibleDonk* donk : entity->mVisibleDonks)
    EXPECT_EQ(donk->mSkipFlags, 0x40u);

  // Becoming visible rebuilds the transform that hidden donks did not follow.
  entity->mLocation = ZCVector3(3.0f, 4.0f, 5.0f);
  entity->SetInvisible(0);
  ExpectVector(entity->mObjectToWorld.GetTranslation(), ZCVector3(3.0f, 4.0f, 5.0f));
  for (ZOVisibleDonk* donk : entity->mVisibleDonks)
    EXPECT_EQ(donk->mSkipFlags, 0x0u);
}

// No per-frame update refreshes the skip flags: each way an input changes refreshes them at
// once, and the idle tick after it leaves them as they are.
TEST_F(EntityBaseTest, DonkSkipFlagsFollowEachInputAsItChanges)
{
  ZEEntity* owner = mEntities[0];
  ZOVisibleDonk* donk = DonkOf(owner);
  // One row for each way an input can change: through a setter, through a direct write followed by
  // the change hook, or through replication. mChange captures owner and donk by reference and runs
  // only in the loop below, after the reset.
  struct Case
  {
    const char* mName;
    std::function<void()> mChange;
    uint32 mExpected;
  };
  const Case cases[] = {
      {"the donk stops colliding", [&] { donk->SetMovementColliding(0); }, EDSF_NotMovementColliding},
      {"an edit of the donk's mInvisible",
       [&] {
         donk->mInvisible = 1;
         donk->OnMemberVarChanged(u"mInvisible");
       },
       EDSF_Invisible},
      {"an edit of the donk's mIsMovementColliding",
       [&] {
         donk->mIsMovementColliding = 0;
         donk->OnMemberVarChanged(u"mIsMovementColliding");
       },
       EDSF_NotMovementColliding},
      {"an edit of the owner's mEditorInvisible",
       [&] {
         owner->mEditorInvisible = 1;
         owner->OnMemberVarChanged(u"mEditorInvisible");
       },
       EDSF_EditorInvisible},
      {"an edit of the owner's mInvisible",
       [&] {
         owner->mInvisible = 1;
         owner->OnMemberVarChanged(u"mInvisible");
       },
       EDSF_Invisible},
      {"the owner created on a client already hidden",
       [&] {
         owner->mInvisible = 1;
         owner->HandleClientReceivedReplication();
       },
       EDSF_Invisible},
      {"the owner hidden", [&] { owner->SetInvisible(1); }, EDSF_Invisible},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Each row starts with all four inputs clear and flags checked to be 0, so the expected bit
    // can come only from the row's own change and not from the row before it.
    donk->mIsMovementColliding = 1;
    donk->mInvisible = 0;
    owner->mInvisible = 0;
    owner->mEditorInvisible = 0;
    donk->mSkipFlags = 0;
    donk->UpdateSkipFlags();
    ASSERT_EQ(donk->mSkipFlags, 0u);
    c.mChange();
    EXPECT_EQ(donk->mSkipFlags, c.mExpected);
    owner->Tick();
    EXPECT_EQ(donk->mSkipFlags, c.mExpected);
  }
  // The last row leaves the owner hidden. The inputs are put back and the flags recomputed once
  // more, so the donk ends the test visible and colliding.
  owner->mInvisible = 0;
  owner->mEditorInvisible = 0;
  donk->mInvisible = 0;
  donk->mIsMovementColliding = 1;
  donk->UpdateSkipFlags();
}

// Each row writes a new location and a broken scale directly, then names one changed path to the
// hook. What the hook did is read from three places: the parent's scale, the child's location and
// the parent's matrix.
TEST_F(EntityBaseTest, MemberChangedRowsByPath)
{
  // A zero scale component tells the rows apart: the transform change turns it into 1, a plain
  // transform update leaves it, and the invisibility and description rows touch no transform.
  struct Case
  {
    const char16_t* path;
    bool isTemplate;
    bool transformChanged;  // the child followed and the scale was repaired
    bool transformsUpdated;
  };
  const Case cases[] = {
      {u"mLocation.mX", false, true, true},
      {u"mLocation.mY", false, true, true},
      {u"mLocation.mZ", false, true, true},
      {u"mRotation.mPitch", false, true, true},
      {u"mRotation.mYaw", false, true, true},
      {u"mRotation.mRoll", false, true, true},
      {u"mAttachmentRotation.mYaw", false, true, true},
      {u"mHealth", false, false, true},
      {u"mScale", false, false, true},
      {u"mInvisible", false, false, false},
      {u"mDescription", false, false, false},
      // Templates never move.
      {u"mLocation.mX", true, false, false},
      {u"mHealth", true, false, false},
  };
  ZEEntity* parent = mEntities[0];
  ZEEntity* child = mEntities[1];
  child->SetAttachmentParent(parent);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.path) + (c.isTemplate ? " template" : ""));
    // The same parent serves every row, so the flag is set for template rows only and cleared at
    // the end of the round.
    if (c.isTemplate)
      parent->SetFlags(EOF_IsTemplate);
    parent->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    parent->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    // Builds the starting state in order: parent at the origin with unit scale, child at (10, 0,
    // 0), then the child's attachment transform taken from those two. Without the last step the
    // child would follow from the offset of an earlier row.
    parent->UpdateTransforms();
    child->mLocation = ZCVector3(10.0f, 0.0f, 0.0f);
    child->UpdateTransforms();
    child->UpdateAttachmentTransform();

    // Neither write updates a matrix or moves the child, so a later difference comes from the
    // hook. A move of 7 in y should carry the child from (10, 0, 0) to (10, 7, 0).
    parent->mLocation = ZCVector3(0.0f, 7.0f, 0.0f);
    parent->mScale = ZCVector3(0.0f, 1.0f, 1.0f);
    parent->OnMemberVarChanged(c.path);

    // The repair on this path gives 1, not the 0.0001 that SetScale uses. The mScale row keeps its
    // 0 too: that path updates the transforms but does not repair the scale, which is left to the
    // reference hook.
    EXPECT_EQ(parent->mScale.mX, c.transformChanged ? 1.0f : 0.0f);
    ExpectVector(child->mLocation,
                 c.transformChanged ? ZCVector3(10.0f, 7.0f, 0.0f) : ZCVector3(10.0f, 0.0f, 0.0f), 1e-4f);
    EXPECT_EQ(parent->mObjectToWorld.GetTranslation().mY, c.transformsUpdated ? 7.0f : 0.0f);
    // Moving or rescaling the parent must not break the link, whichever row ran.
    EXPECT_EQ(child->mAttachmentParent, parent);
    parent->ClearFlags(EOF_IsTemplate);
  }
}

// A refused request falls back to the previous parent instead of leaving the child loose, while
// null is a valid request and detaches it. The link has two sides, the child's pointer and the
// parent's child list, and both must agree afterwards.
TEST_F(EntityBaseTest, EditedAttachmentParentMustBeAnotherEntityOfTheSameSector)
{
  ZEEntity* child = mEntities[0];
  ZEEntity* oldParent = mEntities[1];
  ZEEntity* sameSector = mEntities[2];
  ZEEntity* otherSector = SpawnWithDonk(ZCVector3(0.0f, 50.0f, 0.0f));
  // The entity was spawned like the others; changing mSector alone is enough to make it a parent
  // from another sector.
  otherSector->mSector = mUniverse->mTransientSector;

  struct Case
  {
    ZEEntity* requested;
    ZEEntity* parentAfter;
  };
  const Case cases[] = {
      {sameSector, sameSector},
      {otherSector, oldParent},
      {child, oldParent},
      {nullptr, nullptr},
  };
  for (const Case& c : cases)
  {
    // Starting attached to the old parent makes both outcomes visible: a refused edit must leave
    // the child in this list, an accepted one must take it out.
    child->SetAttachmentParent(oldParent);
    // The edit writes the member directly, as the editor's property sheet does.
    child->mAttachmentParent = c.requested;
    child->OnMemberVarChanged(u"mAttachmentParent");
    EXPECT_EQ(child->mAttachmentParent, c.parentAfter);
    // The direct write changed only the child's pointer. The hook has to bring the lists in line
    // with it, and the refused entities must not keep the child in theirs.
    EXPECT_EQ(oldParent->mAttachmentChildren.Contains(child), c.parentAfter == oldParent);
    EXPECT_EQ(sameSector->mAttachmentChildren.Contains(child), c.parentAfter == sameSector);
    EXPECT_FALSE(otherSector->mAttachmentChildren.Contains(child));
    EXPECT_FALSE(child->mAttachmentChildren.Contains(child));
    child->SetAttachmentParent(nullptr);
  }
}

// The search goes by the child lists: a parent is an entity that lists the child. Garbage and
// template entities are passed over even when they do, and if no other lists it the pointer
// becomes null.
TEST_F(EntityBaseTest, FindAttachmentParentSkipsGarbageAndTemplates)
{
  ZEEntity* child = mEntities[0];
  ZEEntity* garbage = mEntities[1];
  ZEEntity* templateParent = mEntities[2];
  ZEEntity* parent = SpawnWithDonk(ZCVector3(0.0f, 50.0f, 0.0f));
  garbage->mAttachmentChildren.Append(child);
  garbage->SetFlags(EOF_IsGarbage);
  templateParent->mAttachmentChildren.Append(child);
  templateParent->SetFlags(EOF_IsTemplate);
  // A stale pointer to start from. The search must clear it when it finds nothing, not just leave
  // it as it was.
  child->mAttachmentParent = garbage;
  child->FindAttachmentParent();
  EXPECT_EQ(child->mAttachmentParent, nullptr);

  // Now three entities list the child and only this one is neither garbage nor a template, so it
  // has to be the answer.
  parent->mAttachmentChildren.Append(child);
  child->FindAttachmentParent();
  EXPECT_EQ(child->mAttachmentParent, parent);
  templateParent->ClearFlags(EOF_IsTemplate);
}

TEST_F(EntityBaseTest, InvisibilityEditCollapsesTheHiddenMainDonksMaterials)
{
  ZEEntity* entity = NewBody(ZCVector3(0.0f, 30.0f, 0.0f));
  // Two bits are set so that the collapse can be seen. An edit that leaves the entity visible
  // keeps 0x6; one that hides it replaces the whole value with 0x1.
  entity->mMainDonk->mUsedMaterialFlags = 0x6;
  entity->mInvisible = 0;
  entity->OnMemberVarChanged(u"mInvisible");
  EXPECT_EQ(entity->mMainDonk->mUsedMaterialFlags, 0x6u);
  entity->mInvisible = 1;
  entity->OnMemberVarChanged(u"mInvisible");
  EXPECT_EQ(entity->mMainDonk->mUsedMaterialFlags, 0x1u);
}

// The edited entity is compared with the others, not with itself, and each match gives its own log
// line. With Gate, Gate, Wall the edit of the first reports one; with three equal descriptions it
// reports two.
TEST_F(EntityBaseTest, DuplicateDescriptionsAreReportedEmptyOnesIncluded)
{
  const std::u16string report = u"another entity exists with the description";
  struct Case
  {
    const char16_t* descriptions[3];
    size_t reports;
  };
  const Case cases[] = {
      {{u"Gate", u"Gate", u"Wall"}, 1},
      {{u"Gate", u"Wall", u"Door"}, 0},
      // Empty descriptions compare equal: the two others are reported.
      {{u"", u"", u""}, 2},
  };
  for (const Case& c : cases)
  {
    // Each row holds three descriptions, one for each fixture entity, so kEntityCount must not
    // grow past 3 without longer rows.
    for (int32 i = 0; i < kEntityCount; ++i)
      mEntities[i]->mDescription = ZUString(c.descriptions[i]);
    ZTestLogCapture log;
    mEntities[0]->OnMemberVarChanged(u"mDescription");
    EXPECT_EQ(CountLinesContaining(log, report), c.reports) << ZTestNarrow(c.descriptions[0]);
    // The description is kept either way.
    EXPECT_EQ(mEntities[0]->mDescription, ZUString(c.descriptions[0]));
  }
  mEntities[1]->mDescription = ZUString(u"Gate");
  mEntities[0]->mDescription = ZUString(u"Gate");
  ZTestLogCapture log;
  mEntities[0]->OnMemberVarChanged(u"mDescription");
  // The third entity still has the empty description of the last row, so Gate matches exactly one
  // other entity and the log holds a single line.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(
      log.Lines()[0],
      u"another entity exists with the description Gate, so you'd better change this one or all purgatory "
      u"will break loose.");
}

// mIsVisible on the operation is the opposite of mInvisible on the entity: 0 hides, 1 shows. An
// operation the entity does not handle is logged with its description and the operation's name,
// and changes nothing.
TEST_F(EntityBaseTest, ScriptOperationsSetVisibilityOrAreReported)
{
  ZEEntity* entity = mEntities[0];
  entity->mDescription = ZUString(u"Lamp");
  ZOSOSetVisible* show = ZFCreateObjectOfClass<ZOSOSetVisible>(ZUID(), nullptr);
  ZOSOToggleEntity* toggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), nullptr);
  ASSERT_TRUE(show && toggle);

  show->mIsVisible = 0;
  entity->HandleStrudelOperation(show, 0, 0);
  EXPECT_EQ(entity->mInvisible, 1);
  // The donk's flag is checked as well as the member, because hiding has to reach the donks and
  // not just set mInvisible.
  EXPECT_TRUE(DonkOf(entity)->mSkipFlags & EDSF_Invisible);
  show->mIsVisible = 1;
  entity->HandleStrudelOperation(show, 0, 0);
  EXPECT_EQ(entity->mInvisible, 0);

  // The base handles no toggle: entities that switch override it.
  ZTestLogCapture log;
  entity->HandleStrudelOperation(toggle, ETEK_Toggle, 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], u"Lamp can't handle the strudel operation ToggleEntity");
  EXPECT_EQ(entity->mInvisible, 0);
  // The operations were created without a container, so the test marks them as garbage itself once
  // it is done with them.
  show->SetFlags(EOF_IsGarbage);
  toggle->SetFlags(EOF_IsGarbage);
}

// The return value of 1 does not say whether anything was destroyed. Only the log line and the
// entity's flag do, so each row checks the log and the flags are checked after the loop.
TEST_F(EntityBaseTest, DestroyCommandAnswersOneWhateverItFinds)
{
  ZEEntity* target = mEntities[1];
  ZOVisibleDonk* donk = DonkOf(mEntities[2]);
  const ZUString targetName = target->GetName();
  const ZUString donkName = donk->GetFullPath();
  struct Case
  {
    ZUString line;
    std::u16string logged;
  };
  // The rows run from names that find nothing, over an object of the wrong class, to the one real
  // target. A short name is used for the entity and a full path for the donk.
  const Case cases[] = {
      {ZUString(u"DESTROY NoSuchThing"), u""},
      {ZUString(u"DESTROY NoSuch.Path"), u""},
      {ZUString(u"DESTROY"), u""},
      // A donk is an object but not an entity: nothing happens to it.
      {ZUString::Format(u"DESTROY %ls", donkName.GetCString()), u""},
      {ZUString::Format(u"DESTROY %ls", targetName.GetCString()),
       std::u16string(u"Destroying ") + targetName.GetCString() + u"!"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.line.GetCString()));
    ZTestLogCapture log;
    EXPECT_EQ(HandleEntityConsoleCommand(c.line.GetCString()), 1);
    if (c.logged.empty())
      EXPECT_EQ(CountLinesContaining(log, u"Destroying"), 0u);
    else
      EXPECT_EQ(CountLinesContaining(log, c.logged), 1u);
  }
  // Only the named target is destroyed. The donk named in an earlier row is still in the world,
  // and so is its owner undestroyed.
  EXPECT_TRUE(target->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(mEntities[2]->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(donk->IsGarbage());
  EXPECT_TRUE(donk->IsInWorld());
  EXPECT_FALSE(mEntities[0]->IsAnyFlags(EOF_IsDestroyed));
}

// A donk that belongs to the template may not be used by an instance, since changes made through
// one would show in the other. The repair makes one copy inside the entity and points both the
// main donk and the list entry at it.
TEST_F(EntityBaseTest, DonkOfTheTemplateIsReplacedByAnOwnCopy)
{
  gIsEditor = 1;
  ZEEntity* entityTemplate = static_cast<ZEEntity*>(
      ZFCreateObjectAtPath(ZEEntity::sClass, u"FixtureArena.LampTemplate", nullptr, nullptr, EOF_IsTemplate));
  ASSERT_TRUE(entityTemplate);
  ZOVisibleDonk* templateDonk = static_cast<ZOVisibleDonk*>(
      ZFCreateObject(ZOVisibleDonk::sClass, ZUID(), entityTemplate, nullptr, nullptr, EOF_IsTemplate));
  ASSERT_TRUE(templateDonk && templateDonk->IsTemplate());
  // A value that differs from the default, so that finding 2 in the copy later shows it was made
  // from this donk and not from a plain default object.
  templateDonk->mLocation = ZCVector3(0.0f, 0.0f, 2.0f);

  ZEEntity* entity = static_cast<ZEEntity*>(
      ZFCreateObjectAtPath(ZEEntity::sClass, u"FixtureArena.Lamp", ZO_NO_TEMPLATE, nullptr, 0));
  ASSERT_TRUE(entity);
  entity->mTemplate = entityTemplate;
  // The template's donk leaked into the instance: both references point at it.
  entity->mMainDonk = templateDonk;
  entity->mVisibleDonks.Append(templateDonk);

  ZTestLogCapture log;
  entity->RepairDonkReferences();

  ZOVisibleDonk* copy = entity->mMainDonk;
  ASSERT_NE(copy, templateDonk);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsInContainerTree(entity));
  EXPECT_EQ(copy->mClass, ZOVisibleDonk::sClass);
  EXPECT_EQ(copy->mOwner, entity);
  EXPECT_EQ(copy->mTemplate, templateDonk);
  EXPECT_EQ(copy->mLocation.mZ, 2.0f);
  // The length stays 1: the foreign entry was replaced, and the copy was not appended a second
  // time on account of mMainDonk.
  ASSERT_EQ(entity->mVisibleDonks.GetLength(), 1);
  EXPECT_EQ(entity->mVisibleDonks[0], copy);
  const std::u16string invalid = std::u16string(u"Invalid Donk: ") +
                                 templateDonk->GetFullPath().GetCString() + u" in " +
                                 entity->GetFullPath().GetCString();
  // One log line for each bad reference, the main donk and the list entry, but a single message
  // box for the whole repair.
  EXPECT_EQ(CountLinesContaining(log, invalid), 2u);
  ASSERT_EQ(sEntityBoxTexts.size(), 1u);
  EXPECT_EQ(sEntityBoxTexts[0],
            std::u16string(u"The template '") + entity->GetFullPath().GetCString() +
                u"' had a donk  in it that belonged to another entity. \n A correct version of the "
                u"donk was instanced and installed, but you will need to save the container to "
                u"preserve the change.");

  // Repaired once: a second pass finds nothing to do.
  entity->RepairDonkReferences();
  EXPECT_EQ(sEntityBoxTexts.size(), 1u);
  entity->SetFlags(EOF_IsGarbage);
  copy->SetFlags(EOF_IsGarbage);
  entityTemplate->SetFlags(EOF_IsGarbage);
  templateDonk->SetFlags(EOF_IsGarbage);
}

// Two entities spawned from one template each own a copy of its donk: destroying one leaves the
// other's donk in the world, and neither shares the template's.
TEST_F(EntityBaseTest, EntitiesSpawnedFromATemplateOwnCopiesOfItsDonks)
{
  ZEEntity* entityTemplate = static_cast<ZEEntity*>(
      ZFCreateObjectAtPath(ZEEntity::sClass, u"FixtureArena.HullTemplate", nullptr, nullptr, EOF_IsTemplate));
  ASSERT_TRUE(entityTemplate);
  ZOVisibleDonk* templateDonk = static_cast<ZOVisibleDonk*>(
      ZFCreateObject(ZOVisibleDonk::sClass, ZUID(u"Hull"), entityTemplate, nullptr, nullptr, EOF_IsTemplate));
  ASSERT_TRUE(templateDonk && templateDonk->IsTemplate());
  // The template's donk is wired as a complete one, with owner, list entry and main donk, so the
  // spawn has all three references to turn into references to the copy.
  templateDonk->mOwner = entityTemplate;
  // Half size 2 gives the box a maximum of 2 in x. The same value in a spawned donk shows that the
  // copy carries the template donk's settings.
  templateDonk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), 2.0f);
  entityTemplate->mVisibleDonks.Append(templateDonk);
  entityTemplate->mMainDonk = templateDonk;

  ZEEntity* spawned[2] = {
      mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(-20.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
                             entityTemplate),
      mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(20.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr,
                             entityTemplate)};
  for (ZEEntity* entity : spawned)
  {
    ASSERT_TRUE(entity);
    ZOVisibleDonk* donk = entity->mMainDonk;
    ASSERT_TRUE(donk);
    EXPECT_NE(donk, templateDonk);
    EXPECT_TRUE(donk->IsInContainerTree(entity));
    EXPECT_FALSE(donk->IsTemplate());
    EXPECT_EQ(donk->mOwner, entity);
    EXPECT_EQ(donk->mLocalBoundingBox.mMax.mX, 2.0f);
    ASSERT_EQ(entity->mVisibleDonks.GetLength(), 1);
    EXPECT_EQ(entity->mVisibleDonks[0], donk);
    EXPECT_TRUE(donk->IsInWorld());
  }
  // Both differ from the template's donk, but they could still be one shared copy; this rules that
  // out.
  EXPECT_NE(spawned[0]->mMainDonk, spawned[1]->mMainDonk);
  // Spawning must leave the template as it was: its donk stays out of the world and still belongs
  // to the template.
  EXPECT_FALSE(templateDonk->IsInWorld());
  EXPECT_EQ(templateDonk->mOwner, entityTemplate);

  spawned[0]->RemoveDonksFromWorld();
  EXPECT_FALSE(spawned[0]->mMainDonk->IsInWorld());
  EXPECT_TRUE(spawned[1]->mMainDonk->IsInWorld());
  entityTemplate->SetFlags(EOF_IsGarbage);
  templateDonk->SetFlags(EOF_IsGarbage);
}

TEST_F(EntityBaseTest, OwnDonkMissingFromTheListIsAddedAndInstancingChecksTheDonk)
{
  ZEEntity* entity = mEntities[0];
  // The entity is the container, so the donk is its own and needs no copy. Only the entry in
  // mVisibleDonks is missing.
  ZOVisibleDonk* loose = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), entity);
  entity->mMainDonk = loose;
  const int32 before = entity->mVisibleDonks.GetLength();

  // Outside the editor the instancing hook repairs without a message.
  entity->OnObjectInstanced(loose);
  EXPECT_EQ(entity->mVisibleDonks.GetLength(), before + 1);
  EXPECT_EQ(entity->mVisibleDonks.GetLast(), loose);
  EXPECT_TRUE(sEntityBoxTexts.empty());

  // Taken out again so that the direct call finds the same gap. Here the second argument is true
  // and the repair shows its box, although gIsEditor is still 0.
  entity->mVisibleDonks.Remove(loose);
  entity->RepairInstancedDonk(loose, true);
  EXPECT_EQ(entity->mVisibleDonks.GetLast(), loose);
  ASSERT_EQ(sEntityBoxTexts.size(), 1u);
  EXPECT_EQ(sEntityBoxTexts[0],
            std::u16string(u"The template '") + entity->GetFullPath().GetCString() +
                u"' had a donk in it that wasn't in the visible donk list.\n It's been added now, "
                u"but you can remove it if you want to.");

  // An entity is a valid object of the wrong class, which the class check in the hook must stop.
  // The brackets are escaped because the expected text is a regular expression.
  ZOObject* notADonk = mEntities[1];
  EXPECT_DEATH(entity->OnObjectInstanced(notADonk),
               "inInstancedObject && inInstancedObject->IsOfClass\\( ZODonk::sClass \\)");
}

// The gap is the distance between centres minus both radii. With centres 10 apart and radii of
// sqrt(3), about 1.732, it is about 6.536; doubling b's radius along the line takes it to about
// 4.804.
TEST_F(EntityBaseTest, SphereBoundDistanceScalesEachRadiusAlongTheLine)
{
  ZEEntity* a = NewBody(ZCVector3(0.0f, 40.0f, 0.0f));
  ZEEntity* b = NewBody(ZCVector3(10.0f, 40.0f, 0.0f));
  const float radius = std::sqrt(3.0f);
  EXPECT_NEAR(a->GetDistanceBetweenSphereBounds(b), 10.0f - 2.0f * radius, 1e-5f);
  EXPECT_NEAR(b->GetDistanceBetweenSphereBounds(a), 10.0f - 2.0f * radius, 1e-5f);

  // b stretched along the line (x) doubles its radius there; stretching across it does nothing.
  b->SetScale(ZCVector3(2.0f, 1.0f, 1.0f));
  // The scale was set on the entity; the main donk's world transform is brought up to date before
  // the distance is measured.
  b->mMainDonk->UpdateWorldTransform();
  EXPECT_NEAR(a->GetDistanceBetweenSphereBounds(b), 10.0f - 3.0f * radius, 1e-4f);
  b->SetScale(ZCVector3(1.0f, 5.0f, 5.0f));
  b->mMainDonk->UpdateWorldTransform();
  EXPECT_NEAR(a->GetDistanceBetweenSphereBounds(b), 10.0f - 2.0f * radius, 1e-4f);

  // With both centres in one place there is no line to scale along. The answer is exactly 0, not
  // the negative value that subtracting the radii would give.
  b->mLocation = a->mLocation;
  EXPECT_EQ(a->GetDistanceBetweenSphereBounds(b), 0.0f);
}

TEST_F(EntityBaseTest, DirectionsAreTheUnitColumnsOfTheTransform)
{
  ZEEntity* entity = mEntities[0];
  entity->mRotation = ZCEulerRot(0, 16384, 0);
  // Three different scales would give the columns lengths of 3, 4 and 5 if they were returned as
  // stored. Comparing with a matrix built from the rotation alone shows that the scale is divided
  // out.
  entity->SetScale(ZCVector3(3.0f, 4.0f, 5.0f));
  const ZCMatrix unscaled(ZCEulerRot(0, 16384, 0));
  ExpectVector(entity->GetForwardDirection(), unscaled.GetAxis(0), 1e-6f);
  ExpectVector(entity->GetLeftDirection(), unscaled.GetAxis(1), 1e-6f);
  ExpectVector(entity->GetUpDirection(), unscaled.GetAxis(2), 1e-6f);
  EXPECT_NEAR(entity->GetForwardDirection().GetLength(), 1.0f, 1e-6f);
}

TEST_F(EntityBaseTest, MovementTypeSwitchesTheBodyOnlyAcrossTypeOne)
{
  ZEEntity* entity = NewBody(ZCVector3(0.0f, 60.0f, 0.0f));
  // SetMovementType asserts on this member, as the death check at the end shows by clearing it and
  // asking for type 2.
  entity->mEverMoves = 1;
  // The sequence enters type 1, repeats it, leaves it for 2, and ends with a change from 2 to 0
  // that does not touch type 1.
  for (int32 type : {0, 1, 1, 2, 0})
  {
    EXPECT_EQ(entity->SetMovementType(type), 1);
    EXPECT_EQ(entity->mMovementType, type);
  }
  entity->mEverMoves = 0;
  EXPECT_DEATH(entity->SetMovementType(2), "mEverMoves");
}

// The transform is rebuilt from the received location in both rounds. Only a count other than 0
// takes the entity out of the sector's list and clears its mSector.
TEST_F(EntityBaseTest, ClientCopyWithDanglingReferencesLeavesTheSpawnSector)
{
  for (int32 dangling : {0, 2})
  {
    SCOPED_TRACE(dangling);
    ZEEntity* entity = SpawnWithDonk(ZCVector3(0.0f, 70.0f, 0.0f));
    entity->mDanglingReferenceCount = dangling;
    entity->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
    entity->HandleClientReceivedReplication();
    ExpectVector(entity->mObjectToWorld.GetTranslation(), ZCVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(mSpawnSector->mEntities.Contains(entity), dangling == 0);
    EXPECT_EQ(entity->mSector, dangling == 0 ? mSpawnSector : nullptr);
    if (dangling)
      entity->mSector = mSpawnSector;
  }
}
// The relation is not symmetric. Another entity of faction 0, or without an avatar, gives 0, so 1
// to 0 is 0, yet 0 to 1 is 1. Two equal factions other than 0 give -1, and two different ones give
// 1 when the other's is not 0.
TEST_F(EntityBaseTest, RelationFollowsTheAvatarsFactions)
{
  ZOAvatar* avatars[3] = {};
  // The index in the array equals the faction, so a row can name an avatar by its faction number.
  for (int32 faction = 0; faction < 3; ++faction)
  {
    avatars[faction] = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    ASSERT_TRUE(avatars[faction]);
    avatars[faction]->mFaction = faction;
  }
  struct Case
  {
    int32 own, other;  // faction index, -1 for no avatar
    int32 relation;
  };
  const Case cases[] = {
      {1, -1, 0},
      {1, 0, 0},
      {0, 0, 0},
      {1, 1, -1},
      {2, 2, -1},
      {1, 2, 1},
      {0, 1, 1},
      // An entity without an avatar of its own is neither friend nor foe of anyone.
      {-1, 1, 0},
      {-1, -1, 0},
  };
  ZEEntity* self = mEntities[0];
  ZEEntity* other = mEntities[1];
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.own << " to " << c.other);
    self->mAvatar = c.own < 0 ? nullptr : avatars[c.own];
    other->mAvatar = c.other < 0 ? nullptr : avatars[c.other];
    EXPECT_EQ(self->GetRelationTo(other), c.relation);
  }
  // The fixture's entities let go of the avatars before these are marked as garbage, so no entity
  // is left pointing at a discarded object.
  self->mAvatar = nullptr;
  other->mAvatar = nullptr;
  for (ZOAvatar* avatar : avatars)
    avatar->SetFlags(EOF_IsGarbage);
}
// A substance that records the impact effects it is asked to play, and a donk made of it.
class ZTImpactSubstance : public ZOSubstance
{
public:
  // Keeps the bare pointers for comparison and owns none of them. The hit record lives on the
  // test's stack, so mHit may be compared only while that round is running.
  bool PlayImpactEffect(ZEEntity* inOther, ZEEntity* inHitEntity, ZCHitRecord* inHit) override
  {
    mOther = inOther;
    mHitEntity = inHitEntity;
    mHit = inHit;
    ++mPlayed;
    return true;
  }
  ZEEntity* mOther = nullptr;
  ZEEntity* mHitEntity = nullptr;
  ZCHitRecord* mHit = nullptr;
  int32 mPlayed = 0;
};
// The substance is a member, so it lives and dies with the donk. HandleImpact reaches it through
// the hit record's donk and GetSubstance.
class ZTImpactDonk : public ZOVisibleDonk
{
public:
  ZOObject* GetSubstance() override { return &mSubstance; }
  ZTImpactSubstance mSubstance;
};

TEST_F(EntityBaseTest, ImpactEffectPlaysOnlyWhenBothEntitiesWantIt)
{
  ZEEntity* self = mEntities[0];
  ZEEntity* other = mEntities[1];
  // The two low bits hold the two wishes: bit 0 for self, bit 1 for other. So 1 and 2 are the
  // cases where just one of them agrees, and only 3 may play the effect.
  for (int32 flags = 0; flags < 4; ++flags)
  {
    SCOPED_TRACE(flags);
    // A new donk for each round starts with mPlayed at 0, so the count does not carry over.
    ZTImpactDonk donk;
    ZCHitRecord hit = {};
    hit.mHitDonk = &donk;
    self->mShouldPlaySubstanceImpactEffects = flags & 1;
    other->mShouldPlaySubstanceImpactEffects = (flags >> 1) & 1;
    self->HandleImpact(other, &hit);
    EXPECT_EQ(donk.mSubstance.mPlayed, flags == 3 ? 1 : 0);
    if (flags == 3)
    {
      EXPECT_EQ(donk.mSubstance.mOther, other);
      EXPECT_EQ(donk.mSubstance.mHitEntity, self);
      EXPECT_EQ(donk.mSubstance.mHit, &hit);
    }
  }
  // A hit without a donk has no substance to ask.
  ZCHitRecord empty = {};
  // Both wishes are still set from the round with flags 3, so the missing donk is the only thing
  // that can stop the effect. The call simply has to return.
  self->HandleImpact(other, &empty);
}
// The first part moves the parent without a broadcast. The death check then runs in a child
// process, so the environment variable and the net manager it creates do not reach other tests;
// gIsEditor is 0 from SetUp, which is what the broadcast asserts on.
TEST_F(EntityBaseTest, TransformChangeDropsLostChildrenAndBroadcastsOnlyInTheEditor)
{
  ZEEntity* parent = mEntities[0];
  ZEEntity* child = mEntities[1];
  child->SetAttachmentParent(parent);
  // An empty entry goes on each side of the real child, so dropping entries during the walk must
  // neither skip the child nor miss the last one.
  parent->mAttachmentChildren.InsertAt(0, nullptr);
  parent->mAttachmentChildren.Append(nullptr);
  ZOVisibleDonk* hidden = MakeDonk(parent);
  hidden->mInvisible = 1;
  parent->mLocation = ZCVector3(0.0f, 0.0f, 4.0f);
  parent->OnTransformChanged(false);
  // A donk that is itself invisible still gets the new transform here.
  EXPECT_EQ(hidden->mObjectToWorld.GetTranslation().mZ, 4.0f);
  ASSERT_EQ(parent->mAttachmentChildren.GetLength(), 1);
  EXPECT_EQ(parent->mAttachmentChildren[0], child);
  EXPECT_EQ(child->mAttachmentParent, parent);
  EXPECT_EQ(child->mLocation.mZ, 4.0f);

  // With the game socket open, only the editor sends its edits to the peers.
  EXPECT_DEATH(
      {
        setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
        ZUNetManager::Create();
        ZUNetManager::sInstance->mIsBound = 1;
        parent->OnTransformChanged(true);
      },
      "gIsEditor");
}
}  // namespace
