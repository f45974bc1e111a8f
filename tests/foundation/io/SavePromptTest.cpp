// The questions around saving: before quitting, before unloading, and before a full load.
#include <gtest/gtest.h>

#include "tests/common/ContainerTestSupport.h"

namespace
{
// Each test sets up modified containers, queues the user's replies in sAnswers, calls one prompt
// function, then inspects the boxes gathered in sBoxes and the mNeedsSave flags left behind. A
// flag left over from elsewhere would add questions and upset the box counts.
class SavePromptTest : public ZTContainerTest
{
protected:
  void SetUp() override
  {
    ZTContainerTest::SetUp();
    // Only the containers of this test count as modified.
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->IsOfClass(ZOContainer::sClass))
        static_cast<ZOContainer*>(object)->mNeedsSave = 0;
  }
  // The flag is set last, after the node exists, so the container counts as modified whatever
  // building it did to mNeedsSave.
  ZOContainer* Dirty(const ZChar* inPrefix)
  {
    ZOContainer* level = MakeContainer(inPrefix);
    Node(level, u"A_1", 1);
    level->SetFlags(EOF_IsLoadedForEditing);
    level->mNeedsSave = 1;
    return level;
  }
  // Takes the name from the container's own ID, so the text matches whatever ID MakeContainer gave
  // it.
  static std::u16string Offer(ZOContainer* inLevel, const char16_t* inWhen)
  {
    return u"Save '" + std::u16string(inLevel->mID.ToString().GetCString()) + u"' before " + inWhen + u"?";
  }
};

TEST_F(SavePromptTest, QuittingAsksForEachModifiedContainerAndCancelStops)
{
  struct Case
  {
    const char* name;
    // Replies in box order, for either kind of box: in the failing row Yes answers the question,
    // OK closes the failure box and the last Yes is left over, hence two boxes.
    std::vector<int> answers;
    bool failMoves;
    // 1 lets the quit go on, 0 stops it.
    int32 result;
    size_t boxes;
    int32 firstDirty;
    int32 secondDirty;
  };
  const Case cases[] = {
      {"yes to both", {EMBA_Yes, EMBA_Yes}, false, 1, 2, 0, 0},
      {"no to both", {EMBA_No, EMBA_No}, false, 1, 2, 1, 1},
      // The first container's changes are never lost behind a cancelled quit.
      {"cancel then yes", {EMBA_Cancel, EMBA_Yes}, false, 0, 1, 1, 1},
      {"yes then cancel", {EMBA_Yes, EMBA_Cancel}, false, 0, 2, 0, 1},
      // The failure box follows the first question; the second is never asked.
      {"a save that fails", {EMBA_Yes, EMBA_OK, EMBA_Yes}, true, 0, 2, 1, 1},
  };
  for (const Case& c : cases)
  {
    ZOContainer* first = Dirty(u"QuitFirst");
    ZOContainer* second = Dirty(u"QuitSecond");
    Dirty(u"QuitShaderTable");  // saved by the engine itself, never offered
    sBoxes.clear();
    sAnswers.assign(c.answers.begin(), c.answers.end());
    mManager->mFailMoves = c.failMoves;
    EXPECT_EQ(ZFPromptSaveContainersBeforeQuit(), c.result) << c.name;
    ASSERT_EQ(sBoxes.size(), c.boxes) << c.name;
    EXPECT_EQ(sBoxes[0].mText, Offer(first, u"quitting")) << c.name;
    EXPECT_EQ(sBoxes[0].mCaption, u"Zarnith Message!") << c.name;
    EXPECT_EQ(first->mNeedsSave, c.firstDirty) << c.name;
    EXPECT_EQ(second->mNeedsSave, c.secondDirty) << c.name;
    mManager->mFailMoves = false;
    // Rows such as "no to both" leave containers modified; without this they would be offered
    // again in the next row and change its box count.
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->IsOfClass(ZOContainer::sClass))
        static_cast<ZOContainer*>(object)->mNeedsSave = 0;
  }

  // Outside the editor a modified container raises no question and the quit goes ahead.
  gIsEditor = 0;
  Dirty(u"GameLevel");
  sBoxes.clear();
  EXPECT_EQ(ZFPromptSaveContainersBeforeQuit(), 1);
  EXPECT_TRUE(sBoxes.empty());
}

TEST_F(SavePromptTest, UnloadingAsksOnlyWhenThereAreChanges)
{
  struct Case
  {
    const char* name;
    int32 needsSave;
    int answer;
    bool failMoves;
    int32 result;
    size_t boxes;
    int32 dirtyAfter;
  };
  const Case cases[] = {
      {"clean", 0, EMBA_Cancel, false, 1, 0, 0},
      {"cancel keeps it", 1, EMBA_Cancel, false, 0, 1, 1},
      {"no unloads unsaved", 1, EMBA_No, false, 1, 1, 1},
      {"yes saves", 1, EMBA_Yes, false, 1, 1, 0},
      // The failure box follows; the container and its changes stay.
      {"a save that fails keeps it", 1, EMBA_Yes, true, 0, 2, 1},
  };
  for (const Case& c : cases)
  {
    ZOContainer* level = Dirty(u"UnloadLevel");
    level->mNeedsSave = c.needsSave;
    sBoxes.clear();
    sAnswers = {c.answer};
    mManager->mFailMoves = c.failMoves;
    EXPECT_EQ(level->PromptSaveBeforeUnload(), c.result) << c.name;
    mManager->mFailMoves = false;
    ASSERT_EQ(sBoxes.size(), c.boxes) << c.name;
    if (c.boxes)
    {
      EXPECT_EQ(sBoxes[0].mText, Offer(level, u"unloading it")) << c.name;
    }
    // After No the flag is still 1 although the result is 1: the unload may go on, but nothing was
    // saved.
    EXPECT_EQ(level->mNeedsSave, c.dirtyAfter) << c.name;
  }
}

TEST_F(SavePromptTest, ForceLoadAsksUnlessLoadedOrAShaderTable)
{
  struct Case
  {
    const char* name;
    const ZChar* prefix;
    bool loaded;
    int answer;
    bool result;
    size_t boxes;
  };
  const Case cases[] = {
      {"already loaded", u"ForceLevel", true, EMBA_Cancel, true, 0},
      {"shader tables load without asking", u"ForceShaderTable", false, EMBA_Cancel, true, 0},
      {"ok loads", u"ForceLevel", false, EMBA_OK, true, 1},
      {"cancel declines", u"ForceLevel", false, EMBA_Cancel, false, 1},
  };
  for (const Case& c : cases)
  {
    ZOContainer* level = Dirty(c.prefix);
    ZTSaveNode* node = static_cast<ZTSaveNode*>(GetObject(ZUID(u"A_1", 1), level));
    // Saved while still in memory, so the rows that load have stored data to read.
    ASSERT_EQ(level->Save(EFSM_UpdatingContainers), 1);
    // The loaded row needs the flag on the node as well as on the container, where Dirty put it;
    // clearing the container's flag makes the other rows count as not loaded.
    if (c.loaded)
      node->SetFlags(EOF_IsLoadedForEditing);
    else
      level->ClearFlags(EOF_IsLoadedForEditing);
    sBoxes.clear();
    sAnswers = {c.answer};
    EXPECT_EQ(level->ForceLoadPrompt(), c.result) << c.name;
    EXPECT_EQ(sBoxes.size(), c.boxes) << c.name;
    // Accepting leaves both the container and its node flagged as loaded; declining leaves both
    // without the flag.
    EXPECT_EQ(level->IsAnyFlags(EOF_IsLoadedForEditing) != 0, c.result) << c.name;
    EXPECT_EQ(node->IsAnyFlags(EOF_IsLoadedForEditing) != 0, c.result) << c.name;
  }
}
}  // namespace
