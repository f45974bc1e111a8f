// Shaft units: sizes refused for 16-bit slots and indices, the slot pools, and the ribbon records
// the build writes (flat, camera-facing with the side flip, sorted for blending).
#include "tests/engine/particles/ShaftFixture.h"

namespace
{
// Nine floats with no padding, in the order the build writes them: position, colour, then u and v.
// The raw memory compare and the cast in Build both depend on this order.
struct Vertex
{
  float x, y, z, r, g, b, a, u, v;
};
static_assert(sizeof(Vertex) == ZUShaftParticleUnitData::kVertexSize, "36-byte records");

class ShaftUnitTest : public ZTShaftTest
{
protected:

  // Builds into plain memory sized for the unit.
  void Build(ZUShaftParticleUnitData* inData, const ZCVector3& inCamera)
  {
    // Refilled before each build, so nothing left from an earlier one can satisfy a check. 0xFFFF
    // marks an index the build did not write, where 0 would look like a valid vertex.
    mVertices.assign(size_t(inData->mVertexCapacity), Vertex{});
    mIndices.assign(size_t(inData->mIndexCapacity), 0xFFFF);
    inData->BuildGeometry(reinterpret_cast<uint8*>(mVertices.data()), mIndices.data(), inCamera);
  }

  std::vector<Vertex> mVertices;
  std::vector<uint16> mIndices;
};

TEST_F(ShaftUnitTest, SizesPastSixteenBitsAreRefused)
{
  // The limit follows from (holders - 1) x shafts x 6 indices. 10923 holders give 10922 x 6 =
  // 65,532, which fits 16 bits, while 10924 give 65,538. Two holders with 10922 shafts reach the
  // same 65,532. Zero holders are accepted, negative counts are not.
  const struct
  {
    int32 holders, shafts;
    bool accepted;
  } cases[] = {
      {5, 1, true},        {1, 1, true},     {0, 3, true},       {10923, 1, true},  // 65,532 indices
      {10924, 1, false},   {2, 10922, true}, {16384, 2, false},  {32768, 1, false},
      {-1, 1, false},      {3, -2, false},
  };
  for (const auto& c : cases)
  {
    ZOShaftParticleUnit* unit = MakeShaftUnit(c.holders, c.shafts);
    unit->Init();
    EXPECT_EQ(c.accepted, unit->HasSupportedSizes()) << c.holders << " x " << c.shafts;
    ZUShaftParticleUnitData* data = ShaftDataFor(unit);
    EXPECT_EQ(c.accepted, data != nullptr) << c.holders << " x " << c.shafts;
    // The declaration is expected for refused sizes too, so it must not depend on the size check.
    ASSERT_NE(unit->mVertexDeclaration, nullptr);
    EXPECT_EQ(6, unit->mVertexDeclaration->mVdaType);
    EXPECT_EQ(36, unit->mVertexDeclaration->mStreamStrides[0]);
  }
}

TEST_F(ShaftUnitTest, PoolsReuseTheFreeListAndLowerTheMarkOnlyBelowIt)
{
  // Two holders by two shafts need 2 x 2 = 4 points, but only (2 - 1) x 2 = 2 segments.
  ZUShaftParticleUnitData* data = ShaftDataFor(MakeShaftUnit(2, 2));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(4, data->mPointPool.mCapacity);
  EXPECT_EQ(2, data->mSegmentPool.mCapacity);
  ZCShaftParticlePoint* p[4];
  // The loop variable is a reference to the array element, so the assignment inside the assertion
  // fills p for the steps below.
  for (ZCShaftParticlePoint*& point : p)
    ASSERT_NE(point = data->TakePoint(), nullptr);
  EXPECT_EQ(nullptr, data->TakePoint());
  // p[1] lies below the high-water mark, so giving it back leaves the mark at 4. p[3] is the
  // topmost slot, so its return lowers the mark to 3.
  data->GivePoint(p[1]);
  EXPECT_EQ(4, data->mPointPool.mHighWater);
  data->GivePoint(p[3]);
  EXPECT_EQ(3, data->mPointPool.mHighWater);
  EXPECT_EQ(p[1], data->TakePoint());  // the free list first
  EXPECT_EQ(p[3], data->TakePoint());  // then the mark
  // Four taken, two given back and two taken again: the count follows live slots, not the number
  // of calls.
  EXPECT_EQ(4, data->mPointPool.mUsedCount);
}

TEST_F(ShaftUnitTest, FlatRibbonWritesPairsAlongYAndSixIndicesPerSegment)
{
  ZOShaftParticleUnit* unit = MakeShaftUnit(3, 1);
  unit->mHolderInitNodes.Append(LineHolders(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(20.0f, 0.0f, 0.0f)));
  unit->mPointInitNodes.Append(Points(1, 2.0f, ZCFloatColor(0.5f, 0.25f, 1.0f, 0.75f)));
  ZUShaftParticleUnitData* data = ShaftDataFor(unit);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(2, data->mLiveCount);
  Build(data, ZCVector3(0.0f, 0.0f, -50.0f));
  EXPECT_EQ(6, data->mVertexCount);
  EXPECT_EQ(12, data->mIndexCount);
  // Each holder owns two consecutive vertices, the even one on the +y side with v 0 and the odd
  // one on the -y side with v 1. Vertex 3, for example, belongs to holder 1: x 10, y -2, v 1.
  for (int32 i = 0; i < 6; ++i)
  {
    const Vertex& v = mVertices[size_t(i)];
    const float x = 10.0f * float(i / 2);
    const float y = i % 2 ? -2.0f : 2.0f;
    const Vertex expected{x, y, 0.0f, 0.5f, 0.25f, 1.0f, 0.75f, 0.0f, float(i % 2)};
    // A bytewise compare is stricter than comparing floats: a negative zero in any field would
    // fail here.
    EXPECT_EQ(0, std::memcmp(&expected, &v, sizeof(Vertex))) << "vertex " << i;
  }
  // Two triangles per segment over its four vertices. The second segment repeats the first's
  // pattern with 2 added, because neighbouring segments share the pair at their common holder.
  const uint16 indices[] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
  EXPECT_TRUE(std::equal(std::begin(indices), std::end(indices), mIndices.begin()));

  // A blending material draws the farthest segment first: from a camera at x -100, the second.
  unit->mUsedMaterialFlags = 0x2;
  Build(data, ZCVector3(-100.0f, 0.0f, 0.0f));
  // Sorting moves whole groups of six indices. The second segment spans x 10 to 20 and is farther
  // from the camera than the first, so its group comes first.
  const uint16 sorted[] = {2, 3, 4, 3, 5, 4, 0, 1, 2, 1, 3, 2};
  EXPECT_TRUE(std::equal(std::begin(sorted), std::end(sorted), mIndices.begin()));
}

TEST_F(ShaftUnitTest, CameraFacingRibbonFlipsItsSideAndSwapsV)
{
  // No init nodes are added here, because the chain is put together by hand from the pools to get
  // an exact bend.
  ZOShaftParticleUnit* unit = MakeShaftUnit(3, 1);
  unit->mFaceCamera = 1;
  ZUShaftParticleUnitData* data = ShaftDataFor(unit);
  ASSERT_NE(data, nullptr);
  // Three points: out along x, then sharply back; the camera sits above the bend.
  const ZCVector3 positions[] = {ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(10.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 1.0f)};
  ZCShaftParticlePoint* points[3];
  for (int32 i = 0; i < 3; ++i)
  {
    points[i] = data->TakePoint();
    points[i]->mPosition = positions[i];
    points[i]->mWidth = 1.0f;
  }
  data->mShafts.resize(1);
  // Both segments point at the same middle point, which is the end of the first and the start of
  // the second. The directions are plain differences, not unit vectors, and the live count is
  // raised by hand beside each append.
  for (int32 i = 0; i < 2; ++i)
  {
    ZCShaftParticleSegment* segment = data->TakeSegment();
    segment->mStart = points[i];
    segment->mEnd = points[i + 1];
    segment->mDirection = points[i + 1]->mPosition - points[i]->mPosition;
    data->AppendSegment(data->mShafts[0], segment);
    ++data->mLiveCount;
  }
  const ZCVector3 camera(5.0f, 10.0f, 0.0f);
  Build(data, camera);
  // First pair: side = normalise((camera - A) x d) x width.
  const ZCVector3 side = ((camera - positions[0]) ^ (positions[1] - positions[0])).GetNormalized();
  EXPECT_TRUE(ZCVector3(mVertices[0].x, mVertices[0].y, mVertices[0].z).IsAlmostEqual(positions[0] + side));
  EXPECT_EQ(0.0f, mVertices[0].v);
  EXPECT_EQ(1.0f, mVertices[1].v);
  // Whether each later pair is flipped follows the sign test; a flipped pair swaps v.
  ZCVector3 previous = side;
  // Pass j checks the pair at point j + 1, stored in vertices 2 + 2j and 3 + 2j.
  for (int32 j = 0; j < 2; ++j)
  {
    const ZCVector3 b = positions[j + 1];
    // The bend uses the sum of both neighbouring directions: (10, 0, 0) + (-10, 0, 1) = (0, 0, 1).
    // The last point has only its own segment's direction.
    ZCVector3 along = positions[j + 1] - positions[j];
    if (j == 0)
      along += positions[2] - positions[1];
    const ZCVector3 raw = ((camera - b) ^ along).GetNormalized();
    const ZCVector3 c = (camera - b) ^ (positions[j + 1] - positions[j]);
    // The side is negated when it and the previous side fall on opposite sides of c, which keeps
    // the ribbon from twisting between pairs. The comparison is strict, so a product of exactly
    // zero keeps the side.
    const bool flipped = c.Dot(previous) * c.Dot(raw) < 0.0f;
    const ZCVector3 s = flipped ? -raw : raw;
    const Vertex& plus = mVertices[size_t(2 + 2 * j)];
    EXPECT_TRUE(ZCVector3(plus.x, plus.y, plus.z).IsAlmostEqual(b + s)) << j;
    EXPECT_EQ(flipped ? 1.0f : 0.0f, plus.v) << j;
    EXPECT_EQ(flipped ? 0.0f : 1.0f, mVertices[size_t(3 + 2 * j)].v) << j;
    // Carries the side after any flip, not the raw one, since the next pair is judged against what
    // was really written.
    previous = s;
  }
}

TEST_F(ShaftUnitTest, RestartRecreatesOnlyTheUnitsThatAskForIt)
{
  for (const ZPBool reset : {0, 1})
  {
    ZOShaftParticleUnit* unit = MakeShaftUnit(2, 1);
    unit->mShouldResetOnMovedInEditor = reset;
    mSystem->mParticleUnits.Clear();
    mSystem->mParticleUnits.Append(unit);
    mDonk->mParticleSystem = mSystem;
    ZCParticleSystemData& systemData = mDonk->mParticleSystemData;
    systemData.mUnitData.Append(unit->CreateUnitData(mDonk));
    ZUShaftParticleUnitData* before = static_cast<ZUShaftParticleUnitData*>(systemData.mUnitData[0]);
    // A recreated instance is expected to start at 0, so a surviving 7 proves the data was kept.
    before->mChainLength = 7.0f;  // marks this instance
    mDonk->Restart();
    // Read again from the array, because the earlier pointer may refer to an instance that Restart
    // has replaced.
    ASSERT_NE(systemData.mUnitData[0], nullptr);
    EXPECT_EQ(reset ? 0.0f : 7.0f, static_cast<ZUShaftParticleUnitData*>(systemData.mUnitData[0])->mChainLength);
    // The next pass appends its data and then reads index 0, so this pass must not leave its own
    // entry behind.
    systemData.ReleaseUnitData(true);
    mDonk->mParticleSystem = nullptr;
  }
}

TEST_F(ShaftUnitTest, OneHolderMeansNoSegmentPoolAndNothingLive)
{
  ZOShaftParticleUnit* unit = MakeShaftUnit(1, 2);
  unit->mHolderInitNodes.Append(LineHolders(ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 0.0f)));
  unit->mPointInitNodes.Append(Points(2, 1.0f, ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f)));
  ZUShaftParticleUnitData* data = ShaftDataFor(unit);
  ASSERT_NE(data, nullptr);
  // Segments join neighbouring holders, so (1 - 1) x 2 shafts needs none, and a capacity of 0 must
  // still yield valid unit data.
  EXPECT_EQ(0, data->mSegmentPool.mCapacity);
  EXPECT_EQ(0, data->mLiveCount);
  int32 vertices = 0, indices = 0;
  data->CountGeometry(vertices, indices);
  EXPECT_EQ(4, vertices);  // a shaft without segments still counts 2
  EXPECT_EQ(0, indices);
  // Reset empties holders and pools; the base reset keeps them.
  data->Reset();
  EXPECT_EQ(1, data->mHolders.GetLength());
  data->ResetShafts();
  EXPECT_EQ(0, data->mHolders.GetLength());
  EXPECT_EQ(0, data->mPointPool.mUsedCount);
  EXPECT_EQ(nullptr, data->mFirstHolder);
}
}  // namespace

namespace
{
class ShaftDrawTest : public ZTParticleDrawTest
{
};

TEST_F(ShaftDrawTest, DrawBuildsOnceUploadsAndDrawsTheLiveSegments)
{
  ZOShaftParticleUnit* unit = Make<ZOShaftParticleUnit>();
  unit->mParticleSystem = mSystem;
  unit->mMaxHolderCount = 3;
  unit->mMaxShaftCount = 1;
  unit->mMaterial = Make<ZOMaterial>();
  // A linear curve from x 0 to x 20 spreads the three holders to 0, 10 and 20.
  ZOPHISphereUserFunction* line = Make<ZOPHISphereUserFunction>();
  line->mSphereLocation.mFunctionType = EUFT_Curve;
  line->mSphereLocation.mCurveInterpolator.AddPoint(0.0f, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f),
                                                    EIT_Linear);
  line->mSphereLocation.mCurveInterpolator.AddPoint(1.0f, ZCVector3(20.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f),
                                                    EIT_Linear);
  ZOPPIOverHolderLength* points = Make<ZOPPIOverHolderLength>();
  points->mPointCount = 1;
  points->mPointSize = Constant(1.0f);
  unit->mHolderInitNodes.Append(line);
  unit->mPointInitNodes.Append(points);
  auto* data = static_cast<ZUShaftParticleUnitData*>(unit->CreateUnitData(mDonk));
  mData.push_back(data);
  ZUCameraView view;
  view.mLocation = ZCVector3(0.0f, 0.0f, -10.0f);
  // Drops what was recorded during setup, so the search below sees only calls made by Draw.
  mRecording->GetRecorder().ClearCalls();
  unit->Draw(data, &view, nullptr, mDonk, 0);
  std::string all;
  for (const std::string& call : Calls())
    all += call + "\n";
  // A triangle list (4) over 6 vertices with 4 triangles: three holders give two segments of two
  // triangles each.
  EXPECT_NE(std::string::npos, all.find("DrawIndexedPrimitive(4, 0, 0, 6, 0, 4)")) << all;
  EXPECT_EQ(0, data->mGeometryDirty);
  ASSERT_NE(data->mVertexBuffer, nullptr);
  ASSERT_NE(data->mIndexBuffer, nullptr);
  EXPECT_EQ(2, data->mIndexBuffer->mElementSize);
  ASSERT_EQ(0, data->mVertexBuffer->Lock(0, 0, 1));
  const float* v = static_cast<const float*>(data->mVertexBuffer->mLockedBufferArea);
  // A record is nine floats, so vertex 2 starts at float 18. Its y is the point size of 1, on the
  // +y side.
  EXPECT_EQ(10.0f, v[2 * 9]);  // the second holder's first vertex
  EXPECT_EQ(1.0f, v[2 * 9 + 1]);
  data->mVertexBuffer->Unlock();
  // A flat ribbon is not rebuilt for a camera move alone; nothing draws once spawning stops.
  view.mLocation = ZCVector3(5.0f, 5.0f, -10.0f);
  unit->Draw(data, &view, nullptr, mDonk, 0);
  // The view now has x 5, so a stored 0 shows that the second draw did not take the new camera
  // location.
  EXPECT_EQ(0, data->mLastCameraLocation.mX);
  mDonk->mParticleSystemData.mIsSpawning = 0;
  mRecording->GetRecorder().ClearCalls();
  unit->Draw(data, &view, nullptr, mDonk, 0);
  // Joins the recorded calls and searches them; npos means that no indexed draw was issued after
  // spawning was turned off.
  EXPECT_EQ(std::string::npos, [&] {
    std::string text;
    for (const std::string& call : Calls())
      text += call + "\n";
    return text.find("DrawIndexedPrimitive");
  }());
}
}  // namespace
