// The particle node graph: colours and names of the node classes, the connection rules of the
// unit nodes, the per-particle data sizes, and the baking protocol run with two stub nodes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/particles/NoiseSpec.h"
#include "engine/particles/PackedUserFunction.h"
#include "engine/particles/ParticleNodes.h"
#include "tests/engine/script/StrudelFixture.h"

// Two stub init nodes of two kinds, registered under particle-node names (ZOPINStubColor,
// ZOPINStubSize): a fixed 20-byte record in the colour word, and a packed
// float function (keys included) in the size word.
#define ZTSTUBCOLORNODE_MEMBERS(X)

// Fills its record with one byte value, 0xC0 for the first record packed and 0xC1 for the next, so
// a test can tell from the block which node wrote where.
class ZTStubColorNode : public ZOParticleInitNode
{
public:
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override
  {
    // In the sizing pass the block is null: ReserveRecord only advances the cursor and answers
    // null, so nothing is written and sCount stays put. In the packing pass it answers the record
    // at the cursor and stores that offset in the word of the given kind.
    if (uint8* record = ReserveRecord(inBlock, inBlockSize, ioCursor, 20, EPBW_Color))
      std::memset(record, 0xC0 + sCount++, 20);
  }
  // Shared by all nodes of the class and kept between tests, which is why SetUp sets it back to 0.
  static inline int32 sCount = 0;
  ZREFL_REFLECTED_CLASS(ZTStubColorNode)
};

#define ZTSTUBSIZENODE_MEMBERS(X)

class ZTStubSizeNode : public ZOParticleInitNode
{
public:
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override
  {
    // Worked out anew in both passes, so sFunction must not change between them, or the space
    // sized and the space packed would differ.
    const uint32 size = ZCPackedFloatUserFunction::GetPackedSize(sFunction);
    if (uint8* record = ReserveRecord(inBlock, inBlockSize, ioCursor, size, EPBW_Size))
    {
      // The keys go straight behind the head. PackInto advances this local pointer only; the
      // block's cursor has already been moved over the whole record by ReserveRecord.
      uint8* keys = record + sizeof(ZCPackedFloatUserFunction);
      reinterpret_cast<ZCPackedFloatUserFunction*>(record)->PackInto(sFunction, keys);
    }
  }
  // One function for all size stubs. Nodes are made by class with no way to pass it in, so SetUp
  // fills it here.
  static inline ZCFloatUserFunction sFunction;
  ZREFL_REFLECTED_CLASS(ZTStubSizeNode)
};

ZREFL_DEFINE_CLASS(ZTStubColorNode, ZTSTUBCOLORNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZTStubSizeNode, ZTSTUBSIZENODE_MEMBERS)

namespace
{
class ParticleNodeTest : public ZTStrudelTest
{
protected:
  void SetUp() override
  {
    ZTStrudelTest::SetUp();
    // Remembers which class object the stubs were registered under. It outlives a single test, so
    // the registration runs once, and again only if the base class has since been bound to another
    // object.
    static ZOClass* sBoundFor = nullptr;
    if (sBoundFor != ZOParticleInitNode::sClass)
    {
      sBoundFor = ZOParticleInitNode::sClass;
      ZFRegisterCodeClass<ZTStubColorNode>(u"ZOPINStubColor", ZOParticleInitNode::sClass);
      ZFRegisterCodeClass<ZTStubSizeNode>(u"ZOPINStubSize", ZOParticleInitNode::sClass);
    }
    ZTStubColorNode::sCount = 0;
    // Starting from a new function drops the keys an earlier test left; otherwise AddPoint would
    // add two more each time and the record would grow.
    ZTStubSizeNode::sFunction = ZCFloatUserFunction();
    ZTStubSizeNode::sFunction.mFunctionType = EUFT_Curve;
    // A straight line from 1 at input 0 to 5 at input 2, which gives 3 at input 1 and stays at 5
    // beyond the last key.
    ZTStubSizeNode::sFunction.mCurveInterpolator.AddPoint(0.0f, 1.0f, 0.0f, EIT_Linear);
    ZTStubSizeNode::sFunction.mCurveInterpolator.AddPoint(2.0f, 5.0f, 0.0f, EIT_Linear);
  }

  template <class T>
  T* Make()
  {
    return MakeNode<T>();
  }

  // The unit's two passes over its nodes: size, allocate zeroed, pack. The unit's own variable
  // part (one 16-byte time-to-live key) takes 388 to 403 and is left zero here.
  static constexpr uint32 kFirstNodeRecord = EPBW_FirstRecord + 16;
  static std::vector<uint8> Bake(const std::vector<ZOParticleNode*>& inNodes)
  {
    // Both passes begin at the same cursor and visit the nodes in the same order, so an offset
    // counted while sizing is the one used while packing. The check after the second pass catches
    // a node that reserves different sizes in the two.
    uint32 size = kFirstNodeRecord;
    for (ZOParticleNode* node : inNodes)
      node->BakeParameters(nullptr, 0, size);
    std::vector<uint8> block(size, 0);
    uint32 cursor = kFirstNodeRecord;
    for (ZOParticleNode* node : inNodes)
      node->BakeParameters(block.data(), size, cursor);
    EXPECT_EQ(size, cursor);
    return block;
  }

  static uint32 Word(const std::vector<uint8>& inBlock, uint32 inByte)
  {
    uint32 word;
    // Copied out rather than read through a cast, so the byte offset need not suit the alignment
    // of a word.
    std::memcpy(&word, inBlock.data() + inByte, sizeof(word));
    return word;
  }
};

std::u16string Text(const ZUString& inText)
{
  return inText.GetCString();
}

TEST_F(ParticleNodeTest, NodeClassesShowTheirColourAndName)
{
  struct Case
  {
    ZOClass* type;
    ZCByteColor color;
    std::u16string name;
  };
  const ZCByteColor grey = {200, 200, 200, 255};
  const ZCByteColor unit = {127, 200, 200, 255};
  // Unit nodes have written-out names. Operator nodes show their class name without its first five
  // characters, so ZOParticleNode gives "ticleNode" and the stub registered as ZOPINStubColor
  // gives "StubColor". The two base classes show the full name.
  const Case cases[] = {
      {ZOParticleNodeBase::sClass, grey, u"ZOParticleNodeBase"},
      {ZOParticleUnitBaseNode::sClass, grey, u"ZOParticleUnitBaseNode"},
      {ZOParticleNode::sClass, grey, u"ticleNode"},
      {ZOParticleUnitNode::sClass, unit, u"A Sprite Unit"},
      {ZOSpriteFilmStripParticleUnitNode::sClass, unit, u"A Sprite Film Strip Unit"},
      {ZOParticleFlowControlUnitNode::sClass, {100, 100, 230, 255}, u"A Sprite Unit With Flow Control"},
      {ZOPhysicsEngineFluidParticleUnitNode::sClass, unit, u"A Physics Engine Fluid Sprite Unit"},
      {ZOShaftParticleUnitNode::sClass, unit, u"A Shaft Unit"},
      {ZODynamicShaftParticleUnitNode::sClass, unit, u"A Dynamic Shaft Unit"},
      {ZOParticleInitNode::sClass, {127, 200, 127, 255}, u"ticleInitNode"},
      {ZOParticleUpdateNode::sClass, {127, 127, 200, 255}, u"ticleUpdateNode"},
      {ZTStubColorNode::sClass, {127, 200, 127, 255}, u"StubColor"},
  };
  for (const Case& c : cases)
  {
    ZOEditNetworkNode* node = MakeNodeOfClass(c.type, u"", 0, 0);
    // Starts with alpha 0, which no expected colour has, so a class that leaves the colour
    // unwritten fails the comparison.
    ZCByteColor color = {0, 0, 0, 0};
    node->GetNodeColor(color);
    ZUString name;
    node->GetDisplayName(name);
    EXPECT_EQ(0, std::memcmp(&c.color, &color, sizeof(color))) << ZTNarrow(name);
    EXPECT_EQ(c.name, Text(name));
  }
}

TEST_F(ParticleNodeTest, UnitNodesNameTheirUnitClass)
{
  // The base has no unit class to name: the call asserts, the text lands in sFatalTexts instead of
  // ending the test, and null comes back.
  ZOParticleUnitBaseNode* base = Make<ZOParticleUnitBaseNode>();
  EXPECT_EQ(nullptr, base->GetUnitClass());
  ASSERT_EQ(1u, sFatalTexts.size());
  EXPECT_NE(std::u16string::npos, sFatalTexts[0].find(u"Failure: false"));
  // The unit classes come later; until then the lookup by name answers none, and no assertion.
  sFatalTexts.clear();
  EXPECT_EQ(ZFFindClass(u"Engine.ZOParticleUnit"), Make<ZOParticleUnitNode>()->GetUnitClass());
  EXPECT_EQ(ZFFindClass(u"Engine.ZODynamicShaftParticleUnit"), Make<ZODynamicShaftParticleUnitNode>()->GetUnitClass());
  // Holds only because the list was emptied after the base node's assertion.
  EXPECT_TRUE(sFatalTexts.empty());
}

TEST_F(ParticleNodeTest, UnitNodesAcceptOnlyTheirInputsFamilies)
{
  ZOParticleInitNode* init = Make<ZTStubColorNode>();
  ZOParticleUpdateNode* update = Make<ZOParticleUpdateNode>();
  ZOShaftParticleHolderInitNode* holderInit = Make<ZOShaftParticleHolderInitNode>();
  ZOShaftParticlePointInitNode* pointInit = Make<ZOShaftParticlePointInitNode>();
  ZOShaftParticleHolderUpdateNode* holderUpdate = Make<ZOShaftParticleHolderUpdateNode>();
  ZOShaftParticleHolderUpdateNode* dynamicUpdate = Make<ZOShaftParticleHolderUpdateNode>();
  // This flag is the sole difference between the two holder update nodes. Input 2 of the shaft
  // unit takes the one without it, and input 0 of the dynamic shaft unit the one with it.
  dynamicUpdate->mIsDynamic = 1;
  ZOShaftParticlePointUpdateNode* pointUpdate = Make<ZOShaftParticlePointUpdateNode>();
  std::vector<ZOEditNetworkNode*> all = {init,         update,        holderInit,  pointInit,
                                         holderUpdate, dynamicUpdate, pointUpdate, nullptr};

  struct Case
  {
    ZOParticleUnitBaseNode* unit;
    int32 index;
    ZOEditNetworkNode* accepted;  // every other node of the list is refused
  };
  ZOParticleUnitBaseNode* sprite = Make<ZOParticleUnitNode>();
  ZOParticleUnitBaseNode* flow = Make<ZOParticleFlowControlUnitNode>();
  ZOParticleUnitBaseNode* shaft = Make<ZOShaftParticleUnitNode>();
  ZOParticleUnitBaseNode* dynamicShaft = Make<ZODynamicShaftParticleUnitNode>();
  // Fourteen inputs against eight list entries make 112 pairs. An index outside a unit's inputs,
  // such as 2 or -1 on the sprite unit, has nullptr as its accepted node, meaning that everything
  // is refused.
  const Case cases[] = {
      {sprite, 0, init},          {sprite, 1, update},          {sprite, 2, nullptr},      {sprite, -1, nullptr},
      {flow, 0, init},            {flow, 1, update},            {shaft, 0, holderInit},    {shaft, 1, pointInit},
      {shaft, 2, holderUpdate},   {shaft, 3, pointUpdate},      {shaft, 4, nullptr},       {dynamicShaft, 0, dynamicUpdate},
      {dynamicShaft, 1, pointUpdate}, {dynamicShaft, 2, nullptr},
  };
  for (const Case& c : cases)
  {
    for (ZOEditNetworkNode* node : all)
    {
      // The test for null comes first because the list holds a null entry too: on an input that
      // accepts nothing, null == nullptr would otherwise count as a node to be accepted.
      const bool expected = node && node == c.accepted;
      EXPECT_EQ(expected, c.unit->CanConnectInput(c.index, node) != 0)
          << ZTNarrow(c.unit->mClass->mID.ToString()) << " input " << c.index << " node "
          << (node ? ZTNarrow(node->mClass->mID.ToString()) : std::string("null"));
    }
  }

  // Operator nodes take nodes of their own family.
  EXPECT_TRUE(update->CanConnectTo(Make<ZOParticleUpdateNode>()));
  EXPECT_FALSE(update->CanConnectTo(init));
  EXPECT_TRUE(init->CanConnectTo(Make<ZTStubSizeNode>()));
  EXPECT_FALSE(init->CanConnectTo(nullptr));
  // Between operator nodes the dynamic flag makes no difference; it counts only where a holder
  // update node meets a unit's input.
  EXPECT_TRUE(holderUpdate->CanConnectTo(dynamicUpdate));
  EXPECT_FALSE(holderUpdate->CanConnectTo(pointUpdate));
}

TEST_F(ParticleNodeTest, DataBitsReserveTheirFields)
{
  struct Case
  {
    uint32 flags;
    uint32 bytes;
  };
  // The sizes add up bit by bit: 0x7F gives 12 + 4 + 0 + 12 + 0 + 4 + 4 = 36. Bits 0x4 and 0x10
  // are accepted but take no space.
  const Case cases[] = {{0, 0},  {0x1, 12}, {0x2, 4},     {0x4, 0},    {0x8, 12},
                        {0x20, 4}, {0x40, 4}, {0x1 | 0x4, 12}, {0x7F, 36}, {0x10, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(c.bytes, ZFGetParticleDataSize(c.flags)) << c.flags;
  EXPECT_EQ(0u, Make<ZOParticleNode>()->GetRequiredDataFlags());
}

TEST_F(ParticleNodeTest, BakingSizesThenPacksAtTheCursorAndNamesTheRecordInItsWord)
{
  // No nodes: only the header, every word 0.
  const std::vector<uint8> empty = Bake({});
  ASSERT_EQ(size_t(kFirstNodeRecord), empty.size());
  for (uint32 byte = 332; byte < kFirstNodeRecord; ++byte)
    EXPECT_EQ(0, empty[byte]) << byte;

  ZTStubColorNode* first = Make<ZTStubColorNode>();
  ZTStubSizeNode* size = Make<ZTStubSizeNode>();
  ZTStubColorNode* second = Make<ZTStubColorNode>();
  ZOParticleNode* plain = Make<ZOParticleNode>();
  // The plain node reserves nothing, so its place in the list must not shift the others. Records
  // start at 404 (first colour), 424 (size, 40 bytes of head and 32 of keys) and 496 (second
  // colour), and the block ends at 516.
  const std::vector<uint8> block = Bake({first, size, plain, second});

  const uint32 sizeRecord = uint32(sizeof(ZCPackedFloatUserFunction) + 2 * 16);
  const uint32 start = kFirstNodeRecord;
  ASSERT_EQ(size_t(start + 20 + sizeRecord + 20), block.size());
  // Each record where the cursor stood; the second colour node's offset stays in the word.
  EXPECT_EQ(start + 20 + sizeRecord, Word(block, EPBW_Color));
  EXPECT_EQ(start + 20, Word(block, EPBW_Size));
  // The first colour record is still there in full, although the colour word now leads to the
  // second.
  EXPECT_EQ(0xC0, block[start]);
  EXPECT_EQ(0xC0, block[start + 19]);
  EXPECT_EQ(0xC1, block[start + 20 + sizeRecord]);
  // No other kind's word is written, nor bytes 364 and 388 to the first record.
  for (uint32 byte : {336u, 340u, 344u, 348u, 352u, 360u, 368u, 372u, 376u, 380u, 384u})
    EXPECT_EQ(0u, Word(block, byte)) << byte;
  for (uint32 byte = 364; byte < 368; ++byte)
    EXPECT_EQ(0, block[byte]) << byte;
  for (uint32 byte = 388; byte < start; ++byte)
    EXPECT_EQ(0, block[byte]) << byte;

  // The packed function evaluates in place, and after the block is copied elsewhere.
  std::vector<uint8> copy(block.size() + 4);
  std::memcpy(copy.data() + 4, block.data(), block.size());
  for (const uint8* base : {block.data(), static_cast<const uint8*>(copy.data() + 4)})
  {
    // Two relative steps lead to the keys: the word counts from the block's start and the curve's
    // offset from the curve copy itself. Neither changes when the whole block is copied, so both
    // bases give the same values.
    const auto* packed = reinterpret_cast<const ZCPackedFloatUserFunction*>(base + Word(block, EPBW_Size));
    EXPECT_EQ(3.0f, packed->Evaluate(1.0f));
    EXPECT_EQ(5.0f, packed->Evaluate(9.0f));
  }
}

TEST_F(ParticleNodeTest, APackingPassPastTheBlockEndIsRefused)
{
  ZTStubColorNode* node = Make<ZTStubColorNode>();
  // The record needs 20 bytes and 10 are left after the cursor, so the condition 20 <= 10 fails
  // and its text is recorded.
  std::vector<uint8> block(EPBW_FirstRecord + 10, 0);  // too small for the 20-byte record
  uint32 cursor = EPBW_FirstRecord;
  node->BakeParameters(block.data(), uint32(block.size()), cursor);
  ASSERT_FALSE(sFatalTexts.empty());
  EXPECT_NE(std::u16string::npos, sFatalTexts[0].find(u"inRecordSize <= inBlockSize - ioCursor"));
}
// The bound types: each declares these members itself, in this order, after those of its base.
// The envelope's run-time values (length, triggered flag, raw level) are not among them.
TEST_F(ParticleNodeTest, TypesDeclareTheirMembersInOrder)
{
  struct Case
  {
    ZORecord* type;
    ZORecord* base;
    std::vector<std::u16string> members;
  };
  // An empty list means the class adds no member of its own; what it inherits is not repeated. The
  // last two are plain records without a base.
  const Case cases[] = {
      {ZOParticleNodeBase::sClass, ZOEditNetworkNode::sClass, {}},
      {ZOParticleUnitBaseNode::sClass, ZOParticleNodeBase::sClass, {u"mParticleUnit"}},
      {ZOParticleUnitNode::sClass, ZOParticleUnitBaseNode::sClass, {}},
      {ZOSpriteFilmStripParticleUnitNode::sClass, ZOParticleUnitNode::sClass, {}},
      {ZOParticleFlowControlUnitNode::sClass, ZOParticleUnitNode::sClass, {}},
      {ZOPhysicsEngineFluidParticleUnitNode::sClass, ZOParticleUnitNode::sClass, {}},
      {ZOShaftParticleUnitNode::sClass, ZOParticleUnitBaseNode::sClass, {}},
      {ZODynamicShaftParticleUnitNode::sClass, ZOShaftParticleUnitNode::sClass, {}},
      {ZOParticleNode::sClass, ZOParticleNodeBase::sClass, {}},
      {ZOParticleInitNode::sClass, ZOParticleNode::sClass, {}},
      {ZOParticleUpdateNode::sClass, ZOParticleNode::sClass, {}},
      {ZOShaftParticleHolderInitNode::sClass, ZOParticleNode::sClass, {}},
      {ZOShaftParticleHolderUpdateNode::sClass, ZOParticleNode::sClass, {u"mMultiplyByOriginal", u"mIsDynamic"}},
      {ZOShaftParticlePointInitNode::sClass, ZOParticleNode::sClass, {}},
      {ZOShaftParticlePointUpdateNode::sClass, ZOParticleNode::sClass, {}},
      {ZCNoiseSpec::sRecord, nullptr,
       {u"mScale", u"mThreshLow", u"mThreshHigh", u"mTurbulence", u"mIsLocal", u"mAlpha", u"mBeta", u"mIterations",
        u"mMatrix", u"mDimensions"}},
      {ZCAsr::sRecord, nullptr,
       {u"mAttackTime", u"mAttackSmooth", u"mSustainTime", u"mSustainLevel", u"mReleaseTime", u"mReleaseSmooth",
        u"mLoop", u"mMinLoopPause", u"mMaxLoopPause", u"mHasBeenUnTriggered", u"mState", u"mCurLevelSmoothed",
        u"mLevelAtRelease", u"mPauseCount", u"mTotalElapsed"}},
  };
  for (const Case& c : cases)
  {
    // Stops here if a type was not bound, since the next lines read through the pointer.
    ASSERT_NE(c.type, nullptr);
    EXPECT_EQ(c.type->mParent, c.base) << ZTNarrow(c.type->GetName());
    std::vector<std::u16string> own;
    for (int32 i = 0; i < c.type->mMemberVars.GetLength(); ++i)
      own.push_back(c.type->mMemberVars[i].mID.ToString().GetCString());
    EXPECT_EQ(own, c.members) << ZTNarrow(c.type->GetName());
  }
  // The bound size must cover the whole structure, including the run-time values that are not in
  // the member list.
  EXPECT_EQ(uint32(sizeof(ZCAsr)), uint32(ZCAsr::sRecord->mSize));
}

TEST_F(ParticleNodeTest, InitAndUpdateNodesNameTheirDataAndColour)
{
  struct Case
  {
    ZOClass* type;
    std::u16string name;
    uint32 dataBits;
    bool init;
  };
  // The nozzle's 0x6B is 0x40, 0x20, 0x8, 0x2 and 0x1 together, 36 bytes per particle. It counts
  // as an init node in spite of the prefix it shares with the update nodes.
  const Case cases[] = {
      {ZOPINSize::sClass, u"Size", 0, true},
      {ZOPINFrameIndex::sClass, u"FrameIndex", 0, true},
      {ZOPINSpawnAtOffset::sClass, u"SpawnAtOffset", 0, true},
      {ZOPINSpawnInSphere::sClass, u"SpawnInSphere", 0, true},
      {ZOPINVelocity::sClass, u"Velocity", 1, true},
      {ZOPINRotationAndRate::sClass, u"RotationAndRate", 2, true},
      {ZOPINColor::sClass, u"Color", 0, true},
      {ZOPUNNoisyNozzle::sClass, u"NoisyNozzle", 0x6B, true},
      {ZOPUNColorByFunction::sClass, u"ColorByFunction", 0, false},
      {ZOPUNFrameIndexByFunction::sClass, u"FrameIndexByFunction", 0, false},
      {ZOPUNSizeByFunction::sClass, u"SizeByFunction", 0, false},
      {ZOPUNVelocityByFunction::sClass, u"VelocityByFunction", 1, false},
      {ZOPUNFrameIndexByLoop::sClass, u"FrameIndexByLoop", 0, false},
      {ZOPUNPositionByVelocity::sClass, u"PositionByVelocity", 1, false},
      {ZOPUNRotationByRate::sClass, u"RotationByRate", 2, false},
      {ZOPUNVelocityByCollision::sClass, u"VelocityByCollision", 0, false},
  };
  for (const Case& c : cases)
  {
    ZOParticleNode* node = static_cast<ZOParticleNode*>(MakeNodeOfClass(c.type, u"", 0, 0));
    ZUString name;
    node->GetDisplayName(name);
    EXPECT_EQ(c.name, Text(name));
    EXPECT_EQ(c.dataBits, node->GetRequiredDataFlags()) << ZTNarrow(name);
    ZCByteColor color = {0, 0, 0, 0};
    node->GetNodeColor(color);
    // The nozzle has a colour of its own; the other nodes take the one of their init or update
    // family.
    const ZCByteColor expected = c.type == ZOPUNNoisyNozzle::sClass ? ZCByteColor{0, 20, 200, 255}
                                 : c.init                           ? ZCByteColor{127, 200, 127, 255}
                                                                    : ZCByteColor{127, 127, 200, 255};
    EXPECT_EQ(0, std::memcmp(&expected, &color, sizeof(color))) << ZTNarrow(name);
    EXPECT_EQ(c.init, node->IsOfClass(ZOParticleInitNode::sClass) != 0) << ZTNarrow(name);
  }
  // The multiply flag of size and velocity by function raises their data bits.
  ZOPUNSizeByFunction* size = Make<ZOPUNSizeByFunction>();
  // Size goes from 0 to 8, which costs 12 bytes per particle. Velocity goes from 1 to 1 | 4 = 5,
  // and bit 4 adds no bytes.
  size->mShouldMultByOriginal = 1;
  EXPECT_EQ(8u, size->GetRequiredDataFlags());
  ZOPUNVelocityByFunction* velocity = Make<ZOPUNVelocityByFunction>();
  velocity->mShouldMultByOriginal = 1;
  EXPECT_EQ(5u, velocity->GetRequiredDataFlags());
}

TEST_F(ParticleNodeTest, NodeRecordsPackAtTheirOffsets)
{
  ZOPUNNoisyNozzle* nozzle = Make<ZOPUNNoisyNozzle>();
  // Different values in the first and last word of the record, so both ends of the 260-byte range
  // can be recognised in the block.
  nozzle->mAccentuateNoise = 7;
  nozzle->mVelocity = 2.5f;
  nozzle->mNoiseSpec.mScale = 3.0f;
  nozzle->mDoClampNormalize = 9;
  ZOPINRotationAndRate* rotation = Make<ZOPINRotationAndRate>();
  rotation->mRotation.mFunctionType = EUFT_Curve;
  rotation->mRotation.mCurveInterpolator.AddPoint(0.0f, 4.0f, 0.0f, EIT_Linear);
  rotation->mRotationRate.mMin = 6.0f;
  // The type of this function is not set here, yet its key is packed like the other's: the
  // record's length below counts two keys.
  rotation->mRotationRate.mCurveInterpolator.AddPoint(1.0f, 8.0f, 0.0f, EIT_Linear);
  rotation->mIncrementalRotation = 0.5f;
  ZOPUNFrameIndexByLoop* loop = Make<ZOPUNFrameIndexByLoop>();
  loop->mFirstFrame = 2;
  loop->mLastFrame = 5;
  loop->mFramesPerSecond = 10.0f;
  ZOPINColor* first = Make<ZOPINColor>();
  ZOPINColor* second = Make<ZOPINColor>();
  const std::vector<uint8> block = Bake({nozzle, rotation, loop, first, second});
  const uint32 at = kFirstNodeRecord;
  EXPECT_EQ(at, Word(block, EPBW_NoisyNozzle));
  EXPECT_EQ(7u, Word(block, at));
  EXPECT_EQ(9u, Word(block, at + 256));
  // The record is a straight copy of the node's memory from mAccentuateNoise on. The members up to
  // mDoClampNormalize must therefore stay together and in order, since moving one would shift what
  // the block holds.
  EXPECT_EQ(0, std::memcmp(&nozzle->mAccentuateNoise, block.data() + at, 260));
  const uint32 rot = at + 260;
  EXPECT_EQ(rot, Word(block, EPBW_RotationAndRate));
  float value;
  // Two 40-byte functions come first, then the incremental rotation at 80, then the keys from 84.
  // In the second function mMin sits 8 bytes in, behind the type and flag words.
  std::memcpy(&value, block.data() + rot + 80, 4);
  EXPECT_FLOAT_EQ(0.5f, value);
  std::memcpy(&value, block.data() + rot + 40 + 8, 4);
  EXPECT_FLOAT_EQ(6.0f, value);
  // mRotation's key at 84, then mRotationRate's: each self-relative from its curve copy.
  EXPECT_EQ(84u - 24u, Word(block, rot + 24 + 4));
  EXPECT_EQ(84u + 16u - 64u, Word(block, rot + 64 + 4));
  // The rotation record is 84 bytes plus two 16-byte keys, 116 in all, which puts the loop record
  // at 664 + 116 = 780.
  const uint32 loopAt = rot + 84 + 32;
  EXPECT_EQ(loopAt, Word(block, EPBW_FrameIndexByLoop));
  EXPECT_EQ(2u, Word(block, loopAt));
  EXPECT_EQ(5u, Word(block, loopAt + 4));
  // Two colour nodes: both packed, the word names the second.
  EXPECT_EQ(loopAt + 12 + 64, Word(block, EPBW_Color));
}
}  // namespace
