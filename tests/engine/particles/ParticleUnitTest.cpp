// Sprite particle units: the data layout, the baked block, the particle-count clamp and the
// material flags the draw sorts by.
#include "tests/engine/particles/ParticleUnitFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Checks what a unit's authored settings become before any simulation step runs. The layout,
// baking and clamp tests build a unit from the fixture, call Init and read back its offsets, its
// raw block or its limit. The other two tests follow material flags, first from blend mode to flag
// bits and then from a unit to the donks showing its system. Settings have to be in place before
// Init, since the tests read the values it worked out from them.
class ParticleUnitTest : public ZTParticleUnitTest
{
};

TEST_F(ParticleUnitTest, DataLayoutAppendsTheRequestedFieldsInOrder)
{
  struct Case
  {
    const char* name;
    bool filmStrip;
    std::vector<ZOClass*> initNodes;
    std::vector<ZOClass*> updateNodes;
    int32 velocity, rotationRate, initialSize, perlin, phriction, stride;
  };
  // Every particle starts with 96 bytes, or 100 for a film strip. Requested fields follow in a
  // fixed order: velocity 12, rotation rate 4, initial size 12, perlin 4, phriction 4. The plain
  // nozzle asks for all five, so 96 + 12 + 4 + 12 + 4 + 4 = 132. The order does not depend on the
  // nodes: in the fourth case the rotation node is an init node, yet velocity still comes first.
  // An offset of 0 means the field is absent.
  const Case cases[] = {
      {"none", false, {}, {}, 0, 0, 0, 0, 0, 96},
      {"film strip", true, {}, {}, 0, 0, 0, 0, 0, 100},
      {"velocity", false, {ZOPINVelocity::sClass}, {}, 96, 0, 0, 0, 0, 108},
      {"rotation then velocity", false, {ZOPINRotationAndRate::sClass}, {ZOPUNPositionByVelocity::sClass}, 96, 108, 0,
       0, 0, 112},
      {"nozzle", false, {ZOPUNNoisyNozzle::sClass}, {}, 96, 108, 112, 124, 128, 132},
      {"film strip nozzle", true, {ZOPUNNoisyNozzle::sClass}, {}, 100, 112, 116, 128, 132, 136},
  };
  for (const Case& c : cases)
  {
    std::vector<ZOParticleInitNode*> init;
    for (ZOClass* type : c.initNodes)
      init.push_back(static_cast<ZOParticleInitNode*>(MakeNodeOfClass(type, u"", 0, 0)));
    std::vector<ZOParticleUpdateNode*> update;
    for (ZOClass* type : c.updateNodes)
      update.push_back(static_cast<ZOParticleUpdateNode*>(MakeNodeOfClass(type, u"", 0, 0)));
    ZOParticleUnit* unit = c.filmStrip ? MakeUnit<ZOSpriteFilmStripParticleUnit>(1.0f, 1.0f, init, update)
                                       : MakeUnit(1.0f, 1.0f, init, update);
    unit->Init();
    EXPECT_EQ(c.velocity, unit->mVelocityDataOffset) << c.name;
    EXPECT_EQ(c.rotationRate, unit->mRotationRateDataOffset) << c.name;
    EXPECT_EQ(c.initialSize, unit->mInitialSizeDataOffset) << c.name;
    EXPECT_EQ(c.perlin, unit->mPerlinNoiseDataOffset) << c.name;
    EXPECT_EQ(c.phriction, unit->mPhrictionDataOffset) << c.name;
    EXPECT_EQ(c.stride, unit->mParticleDataStride) << c.name;
    ASSERT_NE(unit->mVertexDeclaration, nullptr);
    // The vertex declaration depends on the kind of unit alone; the nodes in these cases do not
    // change it.
    EXPECT_EQ(c.filmStrip ? 7 : 1, unit->mVertexDeclaration->mVdaType) << c.name;
  }
}

TEST_F(ParticleUnitTest, BakedBlockHoldsHeaderRecordsAndSpurts)
{
  ZOPINColor* color = MakeNode<ZOPINColor>();
  color->mColor = Constant(ZCFloatColor(0.5f, 0.25f, 1.0f, 0.75f));
  ZOPUNSizeByFunction* size = MakeNode<ZOPUNSizeByFunction>();
  // Scaling by the original size means each particle must remember it, which is what adds the
  // initial size field checked below.
  size->mShouldMultByOriginal = 1;
  size->mSize.mFunctionType = EUFT_Curve;
  size->mSize.mCurveInterpolator.AddPoint(0.0f, ZCVector3(1.0f, 1.0f, 1.0f), ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
  size->mSize.mCurveInterpolator.AddPoint(1.0f, ZCVector3(3.0f, 3.0f, 3.0f), ZCVector3(0.0f, 0.0f, 0.0f), EIT_Linear);
  // Duration and looping belong to the system but are copied into the unit's block, so they are
  // set before Init.
  mSystem->mDuration = 7.0f;
  mSystem->mShouldLoopInGame = 1;
  ZOParticleUnit* unit = MakeUnit(4.0f, 2.0f, {color}, {size});
  ZCParticleSpurt spurts[2];
  spurts[0].mTime = 0.5f;
  spurts[0].mSpurtCount = 3;
  spurts[1].mTime = 1.5f;
  spurts[1].mSpurtCount = 9;
  unit->mSpurts.Append(spurts[0]);
  unit->mSpurts.Append(spurts[1]);
  unit->mLocalOffsetPosition = ZCVector3(1.0f, 2.0f, 3.0f);
  unit->Init();
  const uint8* block = unit->mUnityData;
  ASSERT_NE(block, nullptr);

  EXPECT_EQ(EUFT_Constant, Read<int32>(block, 0));
  EXPECT_FLOAT_EQ(2.0f, Read<float>(block, 8));
  // The only extra field is the initial size, so the stride at 44 is 96 + 12 = 108. The word at 76
  // is MakeUnit's default maximum of 100, and the one at 100 counts the two spurts.
  const struct
  {
    uint32 offset;
    int32 value;
  } words[] = {{40, unit->mVelocityDataOffset}, {44, 108}, {48, 0}, {52, 0}, {56, 0}, {60, 0}, {76, 100}, {100, 2}};
  for (const auto& word : words)
    EXPECT_EQ(word.value, Read<int32>(block, word.offset)) << word.offset;
  EXPECT_EQ(96, unit->mInitialSizeDataOffset);
  EXPECT_FLOAT_EQ(2.0f, Read<float>(block, 68));
  EXPECT_FLOAT_EQ(4.0f, Read<float>(block, 80));
  EXPECT_FLOAT_EQ(0.25f, Read<float>(block, 84));
  EXPECT_FLOAT_EQ(7.0f, Read<float>(block, 324));
  EXPECT_EQ(1, Read<int32>(block, 328));

  // The colour record first (64 bytes, no keys), then size by function (60 + 2 keys of 32).
  const uint32 colorAt = Read<uint32>(block, EPBW_Color);
  // Header words hold record offsets counted from the start of the block, so they can be passed
  // straight to Read.
  const uint32 sizeAt = Read<uint32>(block, EPBW_SizeByFunction);
  EXPECT_EQ(uint32(EPBW_FirstRecord), colorAt);
  // The function's mMin starts 8 bytes into its record, as with the lifetime above, so 12 is the
  // second component, green.
  EXPECT_FLOAT_EQ(0.25f, Read<float>(block, colorAt + 12));
  EXPECT_EQ(colorAt + 64, sizeAt);
  EXPECT_EQ(EUFT_Curve, Read<int32>(block, sizeAt));
  EXPECT_EQ(1, Read<int32>(block, sizeAt + 56));
  EXPECT_EQ(2, Read<int32>(block, sizeAt + 40 + 8));  // key count
  // This offset counts from the curve part at 40, not from the record: 40 + 20 = 60.
  EXPECT_EQ(int32(60 - 40), Read<int32>(block, sizeAt + 40 + 4));  // keys right after the fixed part
  // Each key takes 32 bytes with its point 4 bytes in, so the second point is at 60 + 32 + 4 = 96
  // in the record.
  EXPECT_FLOAT_EQ(3.0f, Read<float>(block, sizeAt + 60 + 32 + 4));  // second key's point x
  const uint32 spurtAt = Read<uint32>(block, 104);
  EXPECT_EQ(sizeAt + 60 + 64, spurtAt);
  // A spurt takes 8 bytes, time then count, so the second one starts at 8 and its count is at 12.
  EXPECT_FLOAT_EQ(1.5f, Read<float>(block, spurtAt + 8));
  EXPECT_EQ(9, Read<int32>(block, spurtAt + 12));
  // Outside the editor the node lists are dropped once baked.
  EXPECT_EQ(0, unit->mParticleInitNodes.GetLength());
  EXPECT_EQ(0, unit->mParticleUpdateNodes.GetLength());

  // A unit without nodes leaves the record words at 0, which cannot be mistaken for a record
  // because the records start at EPBW_FirstRecord.
  ZOParticleUnit* bare = MakeUnit(1.0f, 1.0f);
  bare->Init();
  for (uint32 word = EPBW_Size; word < EPBW_FirstRecord; word += 4)
    EXPECT_EQ(0u, Read<uint32>(bare->mUnityData, word)) << word;
}

TEST_F(ParticleUnitTest, InitClampsTheParticleCountForSixteenBitLinks)
{
  // 32767 is the largest signed 16-bit value. Stored in such a link, 40000 would wrap to -25536,
  // and a negative link means the end of the list.
  const struct
  {
    int32 asked;
    int32 kept;
  } cases[] = {{100, 100}, {32767, 32767}, {40000, 32767}};
  for (const auto& c : cases)
  {
    ZOParticleUnit* unit = MakeUnit(1.0f, 1.0f, {}, {}, c.asked);
    unit->Init();
    EXPECT_EQ(c.kept, unit->mMaxParticleCount);
  }
}

TEST_F(ParticleUnitTest, MaterialFlagsFollowTheBlendMode)
{
  // The low bits follow the blend mode: 1 for modes 0 and 1, 2 for modes 2 to 4, and 4 for mode 5.
  // The two rows with mIsUnlit 0 also carry 0x400, so mode 3 gives 0x400 + 2 = 0x402. Mode 9 gets
  // no flag at all.
  const struct
  {
    int32 blend;
    int32 unlit;
    int32 flags;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 2}, {3, 0, 0x402}, {4, 1, 2}, {5, 0, 0x404}, {9, 1, 0}};
  for (const auto& c : cases)
  {
    ZOMaterial* material = Make<ZOMaterial>();
    material->mBlendMode = c.blend;
    material->mIsUnlit = c.unlit;
    material->UpdateMaterialFlags();
    EXPECT_EQ(c.flags, material->mMaterialFlags) << c.blend;
  }
}

// A unit whose material changed has every donk that shows its system recompute its flags; donks
// of other systems keep theirs.
TEST_F(ParticleUnitTest, RefreshDonkMaterialFlagsReachesTheDonksOfTheUnitsSystem)
{
  ZOParticleUnit* unit = MakeUnit(1.0f, 1.0f);
  // MakeUnit sets only the unit's pointer to its system; the system's own list has to be filled
  // here.
  mSystem->mParticleUnits.Append(unit);
  ZOParticleSystem* other = Make<ZOParticleSystem>();
  ZOParticleSystemDonk* shows[2] = {Make<ZOParticleSystemDonk>(), Make<ZOParticleSystemDonk>()};
  ZOParticleSystemDonk* elsewhere = Make<ZOParticleSystemDonk>();
  for (ZOParticleSystemDonk* donk : shows)
    donk->mParticleSystem = mSystem;
  elsewhere->mParticleSystem = other;
  // A marker value, so a donk that was recomputed can be told from one that was left alone.
  for (ZOParticleSystemDonk* donk : {shows[0], shows[1], elsewhere})
    donk->mUsedMaterialFlags = 0x7777;
  unit->RefreshDonkMaterialFlags();
  const int32 expected = mSystem->ComputeUsedMaterialFlags();
  // If the real flags happened to equal the marker, the checks below could not tell the two apart.
  ASSERT_NE(expected, 0x7777);
  for (ZOParticleSystemDonk* donk : shows)
    EXPECT_EQ(donk->mUsedMaterialFlags, expected);
  EXPECT_EQ(elsewhere->mUsedMaterialFlags, 0x7777);
  for (ZOParticleSystemDonk* donk : {shows[0], shows[1], elsewhere})
    donk->mParticleSystem = nullptr;
  mSystem->mParticleUnits.Clear();
}
}  // namespace
