// The staged instance records of sprite units, their order, the shared particle buffers and one
// draw on the recording device, and a system's draw switching the transform between vertex spaces.
#include "tests/engine/particles/ParticleUnitFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Ticks sprite units, stages their particles with FillVertexData and checks the bytes, then
// follows the staged data through Draw to the device. A unit's data has to be ticked before it is
// filled and filled before it is drawn, and the tests keep that order. The first tests look only
// at the staged records; those on the drawing fixture also read back the shared buffers, the
// unit's vertex buffer and the recorded calls. The last test draws a whole system to see when the
// transform is set again between units.
class FillVertexDataTest : public ZTParticleUnitTest
{
};

TEST_F(FillVertexDataTest, FillVertexDataWritesRecordsNewestFirst)
{
  struct Case
  {
    bool filmStrip;
    int32 orientation;
    int32 size;
  };
  // A plain record is 40 bytes: three floats of position, four of colour, two of size and one of
  // rotation. The film strip frame adds 4 bytes, and orientations 1, 5, 6 and 7 add 12 for the
  // velocity, so a film strip with orientation 6 needs 40 + 4 + 12 = 56.
  const Case cases[] = {{false, 0, 40}, {true, 0, 44}, {false, 1, 52}, {false, 5, 52},
                        {true, 6, 56},  {true, 7, 56}, {false, 3, 40}};
  for (const Case& c : cases)
  {
    ZOPINVelocity* velocity = MakeNode<ZOPINVelocity>();
    velocity->mVelocity = Constant(ZCVector3(4.0f, 8.0f, 12.0f));
    ZOPINColor* color = MakeNode<ZOPINColor>();
    color->mColor = Constant(ZCFloatColor(0.1f, 0.2f, 0.3f, 0.4f));
    ZOPINSize* size = MakeNode<ZOPINSize>();
    size->mSize = Constant(ZCVector3(5.0f, 6.0f, 0.0f));
    // The frame node is given to plain units too; their records must come out without the 3.
    ZOPINFrameIndex* frame = MakeNode<ZOPINFrameIndex>();
    frame->mFrameIndex = Constant(3.0f);
    std::vector<ZOParticleInitNode*> init = {velocity, color, size, frame};
    ZOParticleUnit* unit = c.filmStrip ? MakeUnit<ZOSpriteFilmStripParticleUnit>(8.0f, 5.0f, init)
                                       : MakeUnit(8.0f, 5.0f, init);
    // The orientation decides whether velocity is part of the record, and the record size is read
    // right after DataFor, so it has to be set before the data is made.
    unit->mBillboardOrientation = c.orientation;
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    EXPECT_EQ(c.size, data->mVertexRecordSize);
    unit->Tick(data);
    ASSERT_EQ(2, data->mLiveCount);
    unit->FillVertexData(data, nullptr);
    ASSERT_EQ(2, data->mFilledRecordCount);
    const std::vector<ZCSpriteParticle*> live = Live(data);
    for (int32 r = 0; r < 2; ++r)
    {
      const ZCSpriteParticle* p = live[size_t(r)];
      std::vector<float> expected = {p->mPosition.mX, p->mPosition.mY, p->mPosition.mZ, 0.1f, 0.2f, 0.3f, 0.4f,
                                     5.0f, 6.0f, p->mRotation};
      if (c.filmStrip)
        expected.push_back(3.0f);
      if (ZOParticleUnitSpriteBase::UsesVelocity(c.orientation))
      {
        // The velocity is no fixed member of the particle: it lies in the node data behind it, at
        // an offset the unit works out from its nodes.
        const ZCVector3 v = Read<ZCVector3>(reinterpret_cast<const uint8*>(p), uint32(unit->mVelocityDataOffset));
        expected.insert(expected.end(), {v.mX, v.mY, v.mZ});
      }
      // Stops here if the sizes differ, since the memcmp would otherwise read past the end of the
      // expected floats.
      ASSERT_EQ(size_t(c.size), expected.size() * 4);
      EXPECT_EQ(0, std::memcmp(expected.data(), data->GetVertexData() + r * c.size, size_t(c.size)))
          << c.filmStrip << " " << c.orientation << " record " << r;
    }
  }
}

TEST_F(FillVertexDataTest, SortingWritesBlendedUnitsFarthestFirst)
{
  // The curve turns emitter time into distance at 10 units of x per unit of time, so each tick's
  // particle gets its own x and can be recognised in the sorted records.
  ZOPINSpawnAtOffset* offset = MakeNode<ZOPINSpawnAtOffset>();
  offset->mOffset.mFunctionType = EUFT_Curve;
  offset->mOffset.mCurveInterpolator.AddPoint(0.0f, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f),
                                              EIT_Linear);
  offset->mOffset.mCurveInterpolator.AddPoint(10.0f, ZCVector3(100.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f),
                                              EIT_Linear);
  ZOParticleUnit* unit = MakeUnit(4.0f, 50.0f, {offset});
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  for (int32 i = 0; i < 3; ++i)
    unit->Tick(data);  // x = 2.5, 5, 7.5 in slots 0, 1, 2
  ZUCameraView view;
  view.mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  auto firstX = [&](int32 inRecord) { return Read<float>(data->GetVertexData(), uint32(inRecord * 40)); };
  // Seen from x = -1 the distances are 3.5, 6 and 8.5. Without sorting the newest comes first,
  // giving 7.5, 5, 2.5. Sorting with flag 2 clear gives 2.5, 5, 7.5, which is nearest first from
  // here; with flag 2 set it is farthest first, which happens to equal the unsorted order.
  const struct
  {
    int32 requiresSorting;
    int32 materialFlags;
    float order[3];
  } cases[] = {{0, 2, {7.5f, 5.0f, 2.5f}}, {1, 0, {2.5f, 5.0f, 7.5f}}, {1, 2, {7.5f, 5.0f, 2.5f}}};
  view.mLocation = ZCVector3(-1.0f, 0.0f, 0.0f);
  for (const auto& c : cases)
  {
    mSystem->mRequiresSorting = c.requiresSorting;
    unit->mUsedMaterialFlags = c.materialFlags;
    unit->FillVertexData(data, &view);
    for (int32 r = 0; r < 3; ++r)
      EXPECT_FLOAT_EQ(c.order[r], firstX(r)) << c.requiresSorting << c.materialFlags;
  }
  // Far side camera: the blended order flips.
  view.mLocation = ZCVector3(100.0f, 0.0f, 0.0f);
  mSystem->mRequiresSorting = 1;
  unit->mUsedMaterialFlags = 2;
  unit->FillVertexData(data, &view);
  // The distances from x = 100 are 97.5, 95 and 92.5, so the oldest particle leads. This tells
  // real sorting from the newest-first order, which would still put 7.5 here.
  EXPECT_FLOAT_EQ(2.5f, firstX(0));
}

class ParticleDrawTest : public ZTParticleDrawTest
{
};

TEST_F(ParticleDrawTest, SharedBuffersHoldQuadIndicesAndCorners)
{
  ZUPlatformIndexBuffer* indices = ZRGetParticleQuadIndexBuffer();
  ASSERT_NE(indices, nullptr);
  // Six indices for each of 16383 quads.
  EXPECT_EQ(98298, indices->mElementCount);
  ASSERT_EQ(0, indices->Lock(0, 0, 1));
  const uint16* index = static_cast<const uint16*>(indices->mLockedBufferArea);
  // The samples are both ends and the middle. The last quad starts at 4 * 16382 = 65528 and ends
  // at index 65531, which still fits in 16 bits.
  for (int32 k : {0, 1, 8191, 16382})
  {
    const uint16 base = uint16(4 * k);
    const uint16 expected[6] = {base, uint16(base + 1), uint16(base + 2), base, uint16(base + 2), uint16(base + 3)};
    EXPECT_EQ(0, std::memcmp(expected, index + 6 * k, sizeof(expected))) << k;
  }
  indices->Unlock();
  ZUPlatformVertexBuffer* corners = ZRGetParticleCornerBuffer();
  ASSERT_EQ(0, corners->Lock(0, 0, 1));
  // The corners run (0,0), (0,1), (1,1), (1,0), so the index pattern 0, 1, 2, 0, 2, 3 makes two
  // triangles that share the diagonal.
  const float expected[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  EXPECT_EQ(0, std::memcmp(expected, corners->mLockedBufferArea, sizeof(expected)));
  corners->Unlock();
  // The size of a plain record, with neither frame nor velocity.
  EXPECT_EQ(40, ZRGetSingleSpriteInstanceBuffer()->mElementSize);
  // Released buffers are gone; a second create makes them again.
  ZRReleaseParticleBuffers();
  // The getter reports null after a release and does not create the buffer on demand.
  EXPECT_EQ(nullptr, ZRGetParticleQuadIndexBuffer());
  ZRCreateParticleBuffers();
  EXPECT_NE(nullptr, ZRGetParticleQuadIndexBuffer());
}

TEST_F(ParticleDrawTest, DrawUploadsTheStagedRecordsAndDrawsOneInstancedQuad)
{
  for (const bool filmStrip : {false, true})
  {
    ZOMaterial* material = Make<ZOMaterial>();
    ZOParticleUnit* unit = filmStrip ? MakeUnit<ZOSpriteFilmStripParticleUnit>(8.0f, 5.0f) : MakeUnit(8.0f, 5.0f);
    unit->mMaterial = material;
    unit->mBillboardOrientation = 5;
    if (filmStrip)
      static_cast<ZOSpriteFilmStripParticleUnit*>(unit)->mFilmStripFrameDimensions = ZCVector4(4.0f, 2.0f, 0.0f, 0.0f);
    ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
    unit->Tick(data);
    unit->FillVertexData(data, nullptr);
    mRecording->GetRecorder().ClearCalls();
    material->mCullMode = 1;  // clockwise: the device starts counter-clockwise
    unit->Draw(data, nullptr, nullptr, mDonk, 0);
    // The unit's material was applied: its cull mode stands, with no view to put back.
    DWORD cull = 0;
    gD3DDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(DWORD(D3DCULL_CW), cull);
    ASSERT_NE(data->mVertexBuffer, nullptr);
    ASSERT_EQ(0, data->mVertexBuffer->Lock(0, 0, 1));
    EXPECT_EQ(0, std::memcmp(data->GetVertexData(), data->mVertexBuffer->mLockedBufferArea,
                             size_t(2 * data->mVertexRecordSize)));
    data->mVertexBuffer->Unlock();
    std::string all;
    for (const std::string& call : Calls())
      all += call + "\n";
    // Register 39 is set for both kinds of unit, register 38 only for a film strip. Comparing the
    // search result with the flag also fails a plain unit that sets 38.
    EXPECT_NE(std::string::npos, all.find("SetVertexShaderConstantF(39, 1)")) << all;
    EXPECT_EQ(filmStrip, all.find("SetVertexShaderConstantF(38, 1)") != std::string::npos) << all;
    EXPECT_NE(std::string::npos, all.find("SetStreamSource(0")) << all;
    EXPECT_NE(std::string::npos, all.find("SetStreamSource(1")) << all;
    // 1073741826 is the indexed-data flag 0x40000000 plus an instance count of 2, so one call with
    // 4 vertices and 2 triangles draws both particles.
    EXPECT_NE(std::string::npos, all.find("SetStreamSourceFreq(0, 1073741826)")) << all;
    EXPECT_NE(std::string::npos, all.find("DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)")) << all;
  }
}

TEST_F(ParticleDrawTest, MovedWorldSpaceEffectShiftsItsParticlesOnce)
{
  ZOParticleUnit* unit = MakeUnit(8.0f, 5.0f);
  unit->mUseWorldSpaceVerts = 1;
  ZUParticleSimpleSpriteUnitData* data = DataFor(unit);
  unit->Tick(data);
  ASSERT_EQ(2, data->mLiveCount);
  unit->FillVertexData(data, nullptr);
  mDonk->mObjectToWorld.SetFromTranslation(ZCVector3(3.0f, 0.0f, 0.0f));
  // The second pass draws with the same transform. If Draw did not remember the place it had
  // already applied, the particles would move on to 6.
  for (int32 pass = 0; pass < 2; ++pass)
  {
    unit->Draw(data, nullptr, nullptr, mDonk, 0);
    for (ZCSpriteParticle* particle : Live(data))
      EXPECT_FLOAT_EQ(3.0f, particle->mPosition.mX) << pass;
    EXPECT_FLOAT_EQ(3.0f, Read<float>(data->GetVertexData(), 0)) << pass;
  }
  // A move below 0.0001 is no move.
  mDonk->mObjectToWorld.SetFromTranslation(ZCVector3(3.00005f, 0.0f, 0.0f));
  unit->Draw(data, nullptr, nullptr, mDonk, 0);
  EXPECT_FLOAT_EQ(3.0f, Live(data)[0]->mPosition.mX);
}
TEST_F(ParticleDrawTest, AUnitInTheOtherVertexSpaceSwitchesTheTransformOnlyWhenTheSpaceChanges)
{
  ZUCameraView view;
  mDonk->mObjectToWorld.SetFromTranslation(ZCVector3(3.0f, 0.0f, 0.0f));
  mDonk->mUseWorldSpaceVerts = 0;
  ZCParticleSystemData& systemData = mDonk->mParticleSystemData;
  // The system's Draw gets only this data and no donk, so the owner must be set for it to be
  // reached.
  systemData.mOwner = mDonk;
  // The donk's own (local) space first, then two world-space units, then a local one again.
  for (const int32 space : {1, 1, 0})
  {
    ZOParticleUnit* unit = MakeUnit(8.0f, 5.0f);
    unit->mMaterial = Make<ZOMaterial>();
    unit->mUseWorldSpaceVerts = space;
    unit->mUsedMaterialFlags = 0x1;
    mSystem->mParticleUnits.Append(unit);
    ZUParticleUnitDataBase* data = unit->CreateUnitData(mDonk);
    unit->Tick(data);
    unit->FillVertexData(data, nullptr);
    systemData.mUnitData.Append(data);
  }
  mRecording->GetRecorder().ClearCalls();
  mSystem->Draw(systemData, &view, nullptr, 0, 0x1);

  std::string sequence;
  for (const std::string& call : Calls())
  {
    // A rfind from position 0 tests for a prefix. Four registers from 18 hold one 4x4 matrix, so T
    // marks a transform upload and D a draw.
    if (call.rfind("SetVertexShaderConstantF(18, 4)", 0) == 0)
      sequence += "T";
    else if (call.rfind("DrawIndexedPrimitive", 0) == 0)
      sequence += "D";
  }
  // The first world-space unit leaves the donk's local space and uploads, the second reuses that
  // transform, and the local unit uploads again.
  EXPECT_EQ("TDDTD", sequence);
  // The last switch put back the donk's object-to-world.
  const float* objectToWorld = mRecording->GetVertexConstants() + 4 * 18;
  for (int32 i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(mDonk->mObjectToWorld.mElements[i], objectToWorld[i]) << i;
  // The unit data was made here with CreateUnitData and handed to the donk's system data, so it is
  // released through that.
  systemData.ReleaseUnitData(true);
}
}  // namespace
