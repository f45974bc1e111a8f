// The shader table: buckets, records, stored sets, the lookup that fills a material's pairs,
// the stream form and a save and load through its container.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/render/ShaderTable.h"
#include "foundation/core/CRC.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ShaderStreamTestSupport.h"
#include "tests/engine/render/MaterialTestSupport.h"

namespace
{
// Filled by the hook from SetUp, which captures nothing and so can't reach a member of the
// fixture. A test that provokes a fatal error must empty it before TearDown.
std::vector<std::u16string> sTableFatals;

// Gives each test an empty table and a material with no pairs bound. Shaders pass from a compile
// or FakePair into the table's records; stored sets keep indices into those records, and binding
// copies the pointers into the material's pairs.
class ShaderTableTest : public ZTMaterialTest
{
protected:
  void SetUp() override
  {
    ZTMaterialTest::SetUp();
    sTableFatals.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sTableFatals.push_back(inText); });
    mTable = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
    // As a root the table survives garbage collection while the fixture alone points to it.
    // TearDown removes the flag so that it can be collected.
    mTable->SetIsRoot(true);
    ASSERT_TRUE(mTable);
  }
  void TearDown() override
  {
    EXPECT_TRUE(sTableFatals.empty()) << CFWideToUtf8(sTableFatals.empty() ? u"" : sTableFatals[0].c_str());
    // The material's pairs point at shaders held by the table, so they are emptied before the
    // table loses its root flag.
    ClearMaterialPairs(mMaterial);
    mTable->SetIsRoot(false);
    ZFSetFatalErrorHook(nullptr);
    ZTMaterialTest::TearDown();
  }
  // Forgets the pointers without deleting anything, because the shaders belong to the table's
  // records. A shader that a test made itself and put in a pair must be deleted by that test.
  static void ClearMaterialPairs(ZOMaterial* ioMaterial)
  {
    for (ZCShaderShadowSet& shadowSet : ioMaterial->mShaderShadowSets)
      for (ZCShaderLightSet& lightSet : shadowSet.mShaderLightSets)
        for (ZCShaderPair& pair : lightSet.mShaderPairs)
          pair = ZCShaderPair();
  }
  // A pair of new, empty shaders with byte code (as a compile leaves them).
  static ZCShaderPair FakePair(uint8 inByte)
  {
    ZCShaderPair pair;
    pair.mVertexShader = new ZUVertexShader;
    pair.mPixelShaders[0] = new ZUPixelShader;
    pair.mPixelShaders[1] = new ZUPixelShader;
    // The start bytes differ by 10, so the three shaders never share byte code: FakePair(1) gives
    // 1 to 4, 11 to 14 and 21 to 24.
    for (uint8 i = 0; i < 4; ++i)
    {
      pair.mVertexShader->mShaderByteCode.Append(uint8(inByte + i));
      pair.mPixelShaders[0]->mShaderByteCode.Append(uint8(inByte + 10 + i));
      pair.mPixelShaders[1]->mShaderByteCode.Append(uint8(inByte + 20 + i));
    }
    return pair;
  }

  ZOShaderTable* mTable = nullptr;
  ZTStubShaderTemplates mTemplates;
};

TEST_F(ShaderTableTest, BucketIsBitsSixToFifteenXorTheTopTenBits)
{
  // Pins the checksum first, so a wrong bucket below can be told from a wrong checksum. For
  // 0x352441C2 the top ten bits are 212 and bits 6 to 15 are 263; 212 xor 263 is 467.
  EXPECT_EQ(ZFGetWideStringCRC(u"abc", 0), 0x352441C2u);
  const struct
  {
    const char16_t* mPath;
    int32 mBucket;
  } kCases[] = {{u"", 0}, {u"abc", 467}};
  for (const auto& row : kCases)
    EXPECT_EQ(ZOShaderTable::GetBucketIndex(ZUString(row.mPath)), row.mBucket) << CFWideToUtf8(row.mPath);
  for (const char16_t* path : {u"ZarnithObjects.DefaultMaterial", u"Sector.Ship.Hull", u"x"})
  {
    const uint32 crc = ZFGetWideStringCRC(path, 0);
    // The shift by 22 leaves ten bits already; the mask trims the other half, so the index stays
    // between 0 and 1023.
    EXPECT_EQ(ZOShaderTable::GetBucketIndex(ZUString(path)), int32(((crc >> 22) ^ (crc >> 6)) & 1023));
  }
}

TEST_F(ShaderTableTest, SetsAreFoundByFullPathAndAStaleOneIsReplaced)
{
  mMaterial->mCRC = 7;
  ZCStoredShaderSet* set = mTable->FindOrAddShaderSet(mMaterial);
  // Puts three shaders in the table, so the count of 0 further down proves that replacing the set
  // frees them.
  set->StoreShaderPair(mTable, 0, 3, 0, FakePair(1));
  // With the checksum still 7 the same set comes back, and the bucket doesn't grow.
  EXPECT_EQ(mTable->FindOrAddShaderSet(mMaterial), set);
  const int32 bucket = ZOShaderTable::GetBucketIndex(mMaterial->GetFullPath());
  EXPECT_EQ(mTable->mShaderSetBuckets[bucket].mHashSets.GetLength(), 1);

  // Another checksum: the set's shaders are freed and a new, empty set takes its place.
  ZTestLogCapture log;
  mMaterial->mCRC = 8;
  ZCStoredShaderSet* fresh = mTable->FindOrAddShaderSet(mMaterial);
  // The length stays 1 because the stale set is replaced, not joined by a second one for the same
  // path. The pointer in set is not used after this.
  EXPECT_EQ(mTable->mShaderSetBuckets[bucket].mHashSets.GetLength(), 1);
  EXPECT_EQ(fresh->mMaterialCRC, 8);
  EXPECT_TRUE(fresh->mShaderShadowSets.IsEmpty());
  EXPECT_EQ(mTable->GetShaderCount(), 0);
  bool logged = false;
  // The warning may stand on any captured line, and with other text around it, so every line is
  // searched.
  for (const std::u16string& line : log.Lines())
    logged = logged || line.find(u"Shaders are out of date- please run pc version with command buildshaders "
                                 u"platform=ps3") != std::u16string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(ShaderTableTest, AddReusesTheLowestFreeRecord)
{
  std::vector<ZUVertexShader*> shaders;
  // The returned value is the record's index, so five adds to an empty table give 0 to 4.
  for (int32 i = 0; i < 5; ++i)
    EXPECT_EQ(mTable->AddVertexShader(new ZUVertexShader, 0, 3, 0), i);
  mTable->mVertexShaderTable[2].Release();
  // A vdaType of -1 together with a null shader marks a free record. Records are not removed,
  // because stored sets refer to them by index and a shift would break those references.
  EXPECT_EQ(mTable->mVertexShaderTable[2].mVdaType, -1);
  EXPECT_EQ(mTable->mVertexShaderTable[2].mShader, nullptr);
  mTable->mVertexShaderTable[4].Release();
  // With 2 and 4 free, the next three adds take 2, then 4, and then append 5.
  EXPECT_EQ(mTable->AddVertexShader(new ZUVertexShader, 1, 2, 0), 2);
  EXPECT_EQ(mTable->AddVertexShader(new ZUVertexShader, 1, 2, 0), 4);
  EXPECT_EQ(mTable->AddVertexShader(new ZUVertexShader, 1, 2, 0), 5);
  EXPECT_EQ(mTable->mVertexShaderTable[2].mVdaType, 1);
  // Adding a shader doesn't count as a use; the count goes up when a material is bound.
  EXPECT_EQ(mTable->mVertexShaderTable[2].mRefCount, 0);
  // Selected variants go to their own array.
  EXPECT_EQ(mTable->AddPixelShader(new ZUPixelShader, 0, 3, 0, true), 0);
  EXPECT_EQ(mTable->mSelectedPixelShaderTable.GetLength(), 1);
  EXPECT_TRUE(mTable->mPixelShaderTable.IsEmpty());
}

TEST_F(ShaderTableTest, StoringGrowsTheSetOnlyAsFarAsThePermutation)
{
  ZCStoredShaderSet* set = mTable->FindOrAddShaderSet(mMaterial);
  // Each array grows to the index plus one: shadow type 2 gives 3 entries, light type 6 gives 7
  // and vdaType 7 gives 8. The entries passed over stay empty or invalid.
  set->StoreShaderPair(mTable, 7, 6, 2, FakePair(1));
  ASSERT_EQ(set->mShaderShadowSets.GetLength(), 3);
  ASSERT_EQ(set->mShaderShadowSets[2].mShaderLightSets.GetLength(), 7);
  ASSERT_EQ(set->mShaderShadowSets[2].mShaderLightSets[6].mShaderPairs.GetLength(), 8);
  EXPECT_TRUE(set->mShaderShadowSets[0].mShaderLightSets.IsEmpty());
  EXPECT_TRUE(set->mShaderShadowSets[2].mShaderLightSets[5].mShaderPairs.IsEmpty());
  for (int32 vda = 0; vda < 7; ++vda)
    EXPECT_EQ(set->mShaderShadowSets[2].mShaderLightSets[6].mShaderPairs[vda].mIsValid, 0);
  EXPECT_EQ(set->FindPair(7, 6, 2)->mIsValid, 1);
  // Looking up a pair past the end gives null and leaves the arrays as they are; storing is what
  // makes them grow.
  EXPECT_EQ(set->FindPair(7, 6, 3), nullptr);
}

TEST_F(ShaderTableTest, BindFillsOnlyEmptyPairsAndReleaseHappensOnce)
{
  ZCStoredShaderSet* set = mTable->FindOrAddShaderSet(mMaterial);
  // The two pairs take records 0 and 1 in each of the three tables, and the checks below use these
  // indices.
  set->StoreShaderPair(mTable, 0, 3, 0, FakePair(1));
  set->StoreShaderPair(mTable, 1, 3, 0, FakePair(50));
  ZCMaterialParam param;
  param.mID = ZUID(u"Color");
  param.mPixelRegisterIndex = 7;
  set->mMaterialParams.Append(param);

  // A pair the material already holds is left alone.
  ZUVertexShader* own = new ZUVertexShader;
  // Setting the vertex shader alone is enough for the whole pair to count as filled.
  mMaterial->GetShaderPair(1, 3, 0).mVertexShader = own;
  set->BindToMaterial(mTable, mMaterial);
  EXPECT_EQ(mMaterial->GetShaderPair(0, 3, 0).mVertexShader, mTable->mVertexShaderTable[0].mShader);
  EXPECT_EQ(mMaterial->GetShaderPair(0, 3, 0).mPixelShaders[1], mTable->mSelectedPixelShaderTable[0].mShader);
  EXPECT_EQ(mMaterial->GetShaderPair(1, 3, 0).mVertexShader, own);
  EXPECT_EQ(mTable->mVertexShaderTable[0].mRefCount, 1);
  // The skipped pair leaves its record at 0 uses, so the count follows real bindings and not
  // stored pairs.
  EXPECT_EQ(mTable->mVertexShaderTable[1].mRefCount, 0);
  ASSERT_EQ(mMaterial->mMaterialParams.GetLength(), 1);
  // Binding also brings the stored parameter registers over: the material's list now holds the one
  // entry, with register 7.
  EXPECT_EQ(mMaterial->mMaterialParams[0].mPixelRegisterIndex, 7);
  // The table never took this shader, so the test deletes it and clears the pair that still points
  // to it.
  delete own;
  mMaterial->GetShaderPair(1, 3, 0) = ZCShaderPair();

  // Bound once: the first release frees the bound shader's record, the second releases nothing.
  set->ReleaseShaders(mTable);
  EXPECT_EQ(mTable->mVertexShaderTable[0].mShader, nullptr);
  EXPECT_EQ(mTable->mVertexShaderTable[0].mVdaType, -1);
  set->ReleaseShaders(mTable);
  EXPECT_EQ(mTable->mVertexShaderTable[0].mRefCount, 0);
  // The second stored pair, which was never bound, is gone as well.
  EXPECT_EQ(mTable->GetShaderCount(), 0);
}

TEST_F(ShaderTableTest, OutOfRangeStoredIndicesBindNothing)
{
  ZCStoredShaderSet* set = mTable->FindOrAddShaderSet(mMaterial);
  set->StoreShaderPair(mTable, 0, 3, 0, FakePair(1));
  ZCStoredShaderPair* stored = set->FindPair(0, 3, 0);
  // The table holds one record, so 99 lies past the end and -5 before the start. Both must be
  // turned down before they are used as an index.
  stored->mVertexShaderTableIndex = 99;
  stored->mPixelShaderTableIndex = -5;
  set->BindToMaterial(mTable, mMaterial);
  EXPECT_EQ(mMaterial->GetShaderPair(0, 3, 0).mVertexShader, nullptr);
  // The record itself is fine but the stored index no longer leads to it, so it gains no use.
  EXPECT_EQ(mTable->mPixelShaderTable[0].mRefCount, 0);
}

TEST_F(ShaderTableTest, GetShaderPairCompilesOnceThenBindsTheStoredShaders)
{
  ZCShaderPair* pair = mTable->GetShaderPair(mMaterial, 0, 3, 0);
  ASSERT_TRUE(pair && pair->mVertexShader && pair->mPixelShaders[0] && pair->mPixelShaders[1]);
  // The result points into the material itself, so clearing the material's pairs also empties what
  // the caller holds.
  EXPECT_EQ(pair, &mMaterial->GetShaderPair(0, 3, 0));
  EXPECT_EQ(pair->mLinkedShaders[0], nullptr);
  // One compile leaves a vertex shader, a plain pixel shader and a selected one in the table. The
  // linked shader isn't kept, unlike after a direct CompileShaders.
  EXPECT_EQ(mTable->GetShaderCount(), 3);
  EXPECT_EQ(mTable->mVertexShaderTable[0].mRefCount, 1);
  // The global compile counter is how the tests tell a lookup from a compile: if it is unchanged,
  // the shaders came from the table.
  const int32 compiles = gShaderGenerationCount;

  // A second material pair cache (the pair cleared) is filled from the table, not compiled.
  ClearMaterialPairs(mMaterial);
  pair = mTable->GetShaderPair(mMaterial, 0, 3, 0);
  EXPECT_EQ(gShaderGenerationCount, compiles);
  EXPECT_EQ(pair->mVertexShader, mTable->mVertexShaderTable[0].mShader);
}

TEST_F(ShaderTableTest, AStoredParameterWithoutRegistersMakesTheSetStale)
{
  mTable->GetShaderPair(mMaterial, 0, 3, 0);
  ZCStoredShaderSet* set = mTable->FindOrAddShaderSet(mMaterial);
  // The parameter is left with its default register indices, so it has no place in the shaders,
  // and the stored set can't be trusted to match the material.
  ZCMaterialParam orphan;
  orphan.mID = ZUID(u"Orphan");
  set->mMaterialParams.Append(orphan);
  // With the pair still filled the lookup would have no need of the stored set, and the orphan
  // would go unnoticed.
  ClearMaterialPairs(mMaterial);
  const int32 compiles = gShaderGenerationCount;
  mTable->GetShaderPair(mMaterial, 0, 3, 0);
  EXPECT_EQ(gShaderGenerationCount, compiles + 1);
}

TEST_F(ShaderTableTest, BuildAllShadersAsksThePermutationsOfTheUsage)
{
  // The stored pairs of the set, as (vdaType, light type) in the order they were built.
  auto built = [&]()
  {
    std::vector<std::pair<int32, int32>> pairs;
    // The set is looked up on each call, because invalidating the material between two builds may
    // put another set in its place.
    ZCStoredShaderSet* set = mTable->FindOrAddShaderSet(mMaterial);
    for (int32 light = 0; light < kLightTypeCount; ++light)
      for (int32 vda = 0; vda < kVdaTypeCount; ++vda)
        if (ZCStoredShaderPair* stored = set->FindPair(vda, light, EST_NoShadow); stored && stored->mIsValid)
          pairs.emplace_back(vda, light);
    return pairs;
  };
  ZTestLogCapture log;
  mMaterial->mIsUnlit = 1;
  mMaterial->BuildAllShaders(mTable);
  // Usage 1 has bit 0 set, which asks for layout 0. Unlit, that gives light types 2 and 3 and no
  // others.
  EXPECT_EQ(built(), (std::vector<std::pair<int32, int32>>{{0, 2}, {0, 3}}));
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines()[0], u"Building mat " + std::u16string(mMaterial->GetFullPath().GetCString()) +
                                u" with vda usage 1");

  // Lit, with layouts 1 and 6 asked for as well: five light types each.
  ClearMaterialPairs(mMaterial);
  // The list expected below has neither (0, 2) nor (0, 3), so the pairs from the unlit build have
  // to be dropped first.
  mMaterial->InvalidateShaders();
  mMaterial->mIsUnlit = 0;
  // 0x42 is 64 + 2, so bits 6 and 1 are set. The expected list has those two layouts and not
  // layout 0: five light types by two layouts, ten pairs.
  mMaterial->mCustomVDAUsageFlags = 0x42;
  mMaterial->BuildAllShaders(mTable);
  std::vector<std::pair<int32, int32>> expected;
  for (int32 light : {2, 3, 4, 5, 6})
    for (int32 vda : {1, 6})
      expected.emplace_back(vda, light);
  EXPECT_EQ(built(), expected);
}

TEST_F(ShaderTableTest, AFailedCompileStoresNothingAndStopsOnlyForTheDefaultMaterial)
{
  // Spoils the pixel template alone; the vertex stub still compiles. Even so, no part of the pair
  // may reach the table.
  ZTStubShaderTemplates::Set(u"RigidMeshPixelShader.hlsl", u"this is not a shader\n");
  ZCShaderPair* pair = mTable->GetShaderPair(mMaterial, 0, 3, 0);
  // No default material here: the material is its own last resort, which stops.
  ASSERT_EQ(sTableFatals.size(), 1u);
  EXPECT_EQ(sTableFatals[0], u"Shader Compilation Error: " + std::u16string(mMaterial->GetFullPath().GetCString()));
  // The error was expected and has been checked, so it is removed before TearDown looks at the
  // list.
  sTableFatals.clear();
  // The returned pointer itself is not null, even on failure; callers have to look at the shaders
  // in it.
  EXPECT_EQ(pair->mVertexShader, nullptr);
  EXPECT_EQ(mMaterial->GetShaderPair(0, 3, 0).mVertexShader, nullptr);
  EXPECT_EQ(mTable->GetShaderCount(), 0);
  EXPECT_EQ(mTable->FindOrAddShaderSet(mMaterial)->FindPair(0, 3, 0), nullptr);
}

TEST_F(ShaderTableTest, ADeviceRefusingStoredByteCodeInvalidatesTheTable)
{
  D3DSetBackEnd(ED3DBE_Recording);
  gD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = 16;
  parameters.BackBufferHeight = 16;
  parameters.BackBufferCount = 1;
  parameters.Windowed = 1;
  ASSERT_EQ(gD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &parameters, &gD3DDevice),
            D3D_OK);
  ZUVertexShader* shader = new ZUVertexShader;
  // These four bytes are no valid shader, so the device has to turn them down when
  // CreateDeviceShaders hands them over.
  for (uint8 byte : {0x01, 0x02, 0x03, 0x04})
    shader->mShaderByteCode.Append(byte);
  mTable->AddVertexShader(shader, 0, 3, 0);
  // Set by hand so that the 0 afterwards can only come from the refusal.
  mTable->mIsValid = 1;
  EXPECT_FALSE(mTable->CreateDeviceShaders());
  EXPECT_EQ(mTable->mIsValid, 0);
  // The device goes before the object that created it, and both globals are set to null so that
  // later tests don't reach a released device.
  gD3DDevice->Release();
  gD3DDevice = nullptr;
  gD3D->Release();
  gD3D = nullptr;
}

TEST_F(ShaderTableTest, VersionOtherThanSixteenGivesAnInvalidTable)
{
  for (int32 version : {15, 17, 0})
  {
    // The stream holds nothing but the version number, lowest byte first, so reading must stop
    // there and not go on to the table's contents.
    ZTShaderStream in(ZUStream::EM_Input, std::vector<uint8>{uint8(version), 0, 0, 0});
    in.SetSameByteOrder(1);
    ZOShaderTable* table = ZFCreateObjectOfClass<ZOShaderTable>(ZUID(), nullptr);
    // Both fields get values other than the expected ones, which shows that loading resets them
    // and doesn't just leave them alone.
    table->mIsValid = 1;
    table->mUITexturePixelShader.mVdaType = 1;
    table->Serialize(&in);
    EXPECT_EQ(table->mIsValid, 0) << version;
    EXPECT_EQ(table->mUITexturePixelShader.mVdaType, -1) << version;
  }
}

TEST_F(ShaderTableTest, StoredRecordsReadTheirShaderOrRefuseUnknownVdaTypes)
{
  ZCStoredVertexShader record;
  record.mVdaType = 5;
  record.mLightType = 3;
  record.mShadowType = 1;
  // The shader's class has to match vdaType 5, because on reading the type number decides which
  // class is created; the dynamic_cast below checks that.
  record.mShader = new ZUTerrainMeshVertexShader;
  record.mShader->mShaderByteCode.Append(uint8(9));
  ZTShaderStream out(ZUStream::EM_Output);
  ZFSerializeStoredVertexShader(nullptr, &out, &record, nullptr);
  ZCStoredVertexShader read;
  ZTShaderStream in(ZUStream::EM_Input, out.mBytes, &out.Names());
  ZFSerializeStoredVertexShader(nullptr, &in, &read, nullptr);
  EXPECT_FALSE(in.IsCorrupt());
  EXPECT_EQ(read.mVdaType, 5);
  EXPECT_EQ(read.mLightType, 3);
  EXPECT_EQ(read.mShadowType, 1);
  EXPECT_EQ(read.mRefCount, 0);
  ASSERT_TRUE(read.mShader);
  EXPECT_TRUE(dynamic_cast<ZUTerrainMeshVertexShader*>(read.mShader));
  EXPECT_EQ(read.mShader->mShaderByteCode.GetLength(), 1);
  // Neither record belongs to a table, so the test frees both shaders itself.
  delete read.mShader;
  delete record.mShader;

  // A free record is three numbers; an unknown vdaType is refused without a shader.
  for (int32 vdaType : {-1, 2, 8, 1000})
  {
    const int32 numbers[3] = {vdaType, 3, 0};
    // Three int32 numbers make 12 bytes and no shader data follows, so a reader that tried to go
    // on would run off the end.
    std::vector<uint8> bytes(reinterpret_cast<const uint8*>(numbers), reinterpret_cast<const uint8*>(numbers) + 12);
    ZTShaderStream stream(ZUStream::EM_Input, bytes);
    stream.SetSameByteOrder(1);
    ZCStoredPixelShader pixel;
    ZFSerializeStoredPixelShader(nullptr, &stream, &pixel, nullptr);
    EXPECT_EQ(pixel.mShader, nullptr) << vdaType;
    EXPECT_EQ(pixel.mVdaType, -1) << vdaType;
    // Both cases end as a free record without a shader; the corrupt flag is what tells a refused
    // type from a record that was free to begin with.
    EXPECT_EQ(stream.IsCorrupt(), vdaType >= 0) << vdaType;
  }
}
}  // namespace
