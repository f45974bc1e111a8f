// The engine's small inline helpers: outputs by name and variable pins of script operations,
// the typed object read, the 2D drawer's font, an entity's squared distance, the ambient sound
// donk's state, the sound format record's owned block and the spawners' default construction.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AmbientSound.h"
#include "engine/audio/RawSoundData.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/Fonts.h"
#include "engine/world/EntityFactory.h"
#include "foundation/core/MemoryManager.h"
#include "tests/engine/script/StrudelOpsFixture.h"

namespace
{
class InlineHelpersTest : public ZTStrudelOpsTest
{
protected:
  static void AddOutput(ZOStrudelOperation* inOp, const ZChar* inName)
  {
    ZCEditNetworkNodeIO output{};
    output.mID = ZUID(inName, 1);
    inOp->mOutputs.Append(output);
  }
};

// Every output of the name, in index order, after what the array already held; a name no
// output has adds nothing.
TEST_F(InlineHelpersTest, OutputIndicesAreAppendedInIndexOrder)
{
  ZOStrudelOperation* op = Op<ZOStrudelOperation>();
  for (const ZChar* name : {u"Towards", u"Away", u"Towards"})
    AddOutput(op, name);
  struct Case
  {
    const ZChar* mName;
    std::vector<int32> mExpected;
  } const cases[] = {
      {u"Towards", {7, 0, 2}},
      {u"Away", {7, 1}},
      {u"NoSuchOutput", {7}},
  };
  for (const Case& c : cases)
  {
    ZUArray<int32> indices;
    indices.Append(7);
    op->GetOutputIndices(c.mName, indices);
    EXPECT_EQ(std::vector<int32>(indices.begin(), indices.end()), c.mExpected);
  }
}

// A pin with a linked variable is connected and reads its object; an unlinked one is not, and
// reads null with false.
TEST_F(InlineHelpersTest, VariablePinsReportTheirConnectionAndTypedObject)
{
  ZOStrudelOperation* op = Op<ZOStrudelOperation>();
  ZCEditNetworkVariableIO unlinked;
  unlinked.mID = ZUID(u"Empty", 1);
  op->mVariables.Append(unlinked);
  Object(op, u"Target", mEntities[0]);

  EXPECT_FALSE(op->IsVariableConnected(u"Empty"));
  EXPECT_TRUE(op->IsVariableConnected(u"Target"));

  ZEEntity* entity = mEntities[1];
  EXPECT_FALSE(op->FindVariableIO(ZUID(u"Empty", 1))->GetTypedObject(&mEnv, entity));
  EXPECT_EQ(entity, nullptr);
  EXPECT_TRUE(op->FindVariableIO(ZUID(u"Target", 1))->GetTypedObject(&mEnv, entity));
  EXPECT_EQ(entity, mEntities[0]);
}

TEST_F(InlineHelpersTest, SmallAccessorsAnswerTheirMembers)
{
  // The squared distance from the entity's place.
  ZEEntity* entity = mEntities[0];
  entity->mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(entity->GetDistanceSquaredTo(ZCVector3(1.0f, 2.0f, 3.0f)), 0.0f);
  EXPECT_EQ(entity->GetDistanceSquaredTo(ZCVector3(4.0f, 6.0f, 3.0f)), 25.0f);
  EXPECT_EQ(entity->GetDistanceSquaredTo(ZCVector3(1.0f, 2.0f, -2.0f)), 25.0f);

  // The font the drawer was last given.
  ZU2DDrawer drawer;
  EXPECT_EQ(drawer.GetFont(), nullptr);
  ZOFont* font = ZFCreateObjectOfClass<ZOFont>(ZUID(), entity);  // no glyphs: measures nothing
  drawer.SetFont(font);
  EXPECT_EQ(drawer.GetFont(), font);

  ZOAmbientSoundDonk* donk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), entity);
  donk->mIsActive = 1;
  donk->mLoudness = 0.25f;
  EXPECT_EQ(donk->IsActive(), 1);
  EXPECT_EQ(donk->GetLoudness(), 0.25f);
}

// The format record owns its raw block: freed with the record (the leak checker sees a miss),
// never shared with a copy (a shared one would be freed twice).
TEST_F(InlineHelpersTest, TheSoundFormatRecordFreesItsOwnBlockOnce)
{
  auto* extras = new ZCXAudio2FormatExtras;
  extras->mFormatTag = 358;
  extras->mExtraData.Append(9);
  extras->mXMA2SoundData = static_cast<uint8*>(ZFAlloc(64, 8));
  extras->mXMA2SoundDataSize = 64;
  {
    ZCXAudio2FormatExtras copy(*extras);
    EXPECT_EQ(copy.mFormatTag, 358);
    EXPECT_EQ(copy.mExtraData.GetLength(), 1);
    EXPECT_EQ(copy.mXMA2SoundData, nullptr);
  }
  delete extras;
  ZCXAudio2FormatExtras empty;  // no block: nothing to free
}

// The spawners that add nothing are made by name with an empty default text.
TEST_F(InlineHelpersTest, SpawnersAreMadeByNameWithAnEmptyText)
{
  for (const ZChar* name : {u"Engine.ZOSelectedEntityClassSpawner", u"Engine.ZOShatterableEntitySpawner"})
  {
    ZOClass* type = ZFFindClass(name);
    ASSERT_NE(type, nullptr);
    auto* spawner = static_cast<ZOEntitySpawner*>(ZFCreateObject(type, ZUID(), nullptr, nullptr, nullptr, 0));
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->mDefaultText.GetStringLength(), 0);
  }
}
}  // namespace
