// Characters: labels found by identifier, layers that hold their last frame, style indices
// checked where they are used, and a text's parsed form made once and freed with it.
#include "tests/engine/ui/VGFixture.h"

namespace
{
using VGCharacterTest = ZTVGTest;

TEST_F(VGCharacterTest, LabelsMatchNameAndNumber)
{
  // Growing the metadata to reach frame 1 also appends an unlabelled entry for frame 0, which is
  // the one NullID finds.
  ZOVGSprite* sprite = MakeSprite(4, 0.1f);
  SetFrameScript(sprite, 1, "", u"menu");
  SetFrameScript(sprite, 2, "", u"menu_2");
  // The label of frame 1 is used again here, and the lookup of "menu" must still answer 1, the
  // lower index.
  SetFrameScript(sprite, 3, "", u"menu");
  const struct
  {
    const ZChar* label;
    int32 frame;
  } cases[] = {{u"menu", 1}, {u"menu_2", 2}, {u"menu_3", -1}, {u"other", -1}, {u"NullID", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(sprite->FindFrameIndexByLabel(ZUID(c.label)), c.frame) << ZTestNarrow(c.label);
}

TEST_F(VGCharacterTest, LayersHoldTheirLastFrame)
{
  ZCVGLayer layer{};
  // Checked before any frame is appended, since an empty layer has no last frame to hold.
  EXPECT_EQ(layer.GetFrameData(0), nullptr) << "no frames: nothing shown";
  layer.mFrames.Append(ZCVGFrameData{});
  layer.mFrames.Append(ZCVGFrameData{});
  const struct
  {
    // With two frames, 2 and 1000 both hold index 1, and -3 is held at index 0.
    int32 frame;
    int32 index;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {1000, 1}, {-3, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(layer.GetFrameData(c.frame), &layer.mFrames[c.index]) << c.frame;
}

TEST_F(VGCharacterTest, StyleIndicesOutsideTheirArraysSelectNothing)
{
  ZOVGShape* shape = static_cast<ZOVGShape*>(ZFCreateObject(ZOVGShape::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  shape->mFillStyles.Append(ZCVGFillStyle{});
  shape->mLineStyles.Append(ZCVGLineStyle{});
  shape->mLineStyles.Append(ZCVGLineStyle{});
  const struct
  {
    uint8 fill;
    uint8 line;
    int32 fillIndex;  // -1: none
    int32 lineIndex;
  } cases[] = {{0, 0, -1, -1}, {1, 2, 0, 1}, {2, 3, -1, -1}, {255, 1, -1, 0}};
  for (const auto& c : cases)
  {
    ZCVGPath path{};
    path.mFill0StyleIndex = c.fill;
    path.mLineStyleIndex = c.line;
    EXPECT_EQ(shape->GetFillStyle(path), c.fillIndex < 0 ? nullptr : &shape->mFillStyles[c.fillIndex]);
    EXPECT_EQ(shape->GetLineStyle(path), c.lineIndex < 0 ? nullptr : &shape->mLineStyles[c.lineIndex]);
  }
}

TEST_F(VGCharacterTest, OnlyTimelinesAndButtonsHaveInstances)
{
  const struct
  {
    ZOClass* type;
    bool sprite;
    bool instance;
  } cases[] = {{ZOVGSprite::sClass, true, true},  {ZOVGButton::sClass, false, true},
               {ZOVGShape::sClass, false, false}, {ZOVGText::sClass, false, false},
               {ZOVGFont::sClass, false, false},  {ZOVGCharacter::sClass, false, false}};
  for (const auto& c : cases)
  {
    ZOVGCharacter* character =
        static_cast<ZOVGCharacter*>(ZFCreateObject(c.type, ZUID(), nullptr, nullptr, nullptr, 0));
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->IsSprite(), c.sprite);
    ZUVGCharacterInstanceData* instance = character->CreateInstanceData(nullptr);
    EXPECT_EQ(instance != nullptr, c.instance);
    // The null check comes first because four of the six types make no instance; deleting null
    // below does nothing.
    EXPECT_EQ(instance && instance->IsSprite(), c.sprite);
    delete instance;
  }
  EXPECT_TRUE(ZOVGTexture::sClass->IsChildOf(ZO2DTexture::sClass));
}

TEST_F(VGCharacterTest, TextIsParsedOnFirstDrawAndFreedWithTheObject)
{
  ZOVGText* drawn = static_cast<ZOVGText*>(ZFCreateObject(ZOVGText::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // Never drawn, so its mTextNode stays null and collection also covers a text that has nothing to
  // free.
  ZOVGText* never = static_cast<ZOVGText*>(ZFCreateObject(ZOVGText::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  drawn->mText = ZUString(u"Score");
  EXPECT_EQ(drawn->mTextNode, nullptr);
  drawn->Draw();
  ZUTextExpanderNode* node = drawn->mTextNode;
  ASSERT_NE(node, nullptr);
  drawn->Draw();
  // Comparing the pointer shows that the second Draw kept the node and did not parse again.
  EXPECT_EQ(drawn->mTextNode, node) << "parsed once";
  // Collected: the drawn text frees its node (the sanitizers see a leak or a second free).
  drawn->SetIsGarbage(true);
  never->SetIsGarbage(true);
  ZFCollectGarbage();
}
}  // namespace
