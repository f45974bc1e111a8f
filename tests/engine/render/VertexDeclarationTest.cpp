// Vertex declarations: the layouts of the geometry kinds, element offsets and the transform flag,
// and the sharing of device declarations by element checksum.
#include "engine/render/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d/D3DShaders.h"
#include "foundation/core/CRC.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/d3d/D3DDeviceFixture.h"

namespace
{
// Builds vertex declarations and checks both their element lists and the device declarations made
// from them. The layout tests run the ZFAdd functions or AddElement and compare strides, offsets
// and flags, while the sharing tests go on to CreatePlatformData and watch checksums, platform
// data pointers, user counts and recorded device calls. Device declarations are shared through a
// registry that outlives a single test, so SetUp notes its key count and TearDown expects the same
// count again. A test must therefore release what it registers, by DestroyPlatformData, by delete,
// or by letting a local declaration go out of scope.
class VertexDeclarationTest : public D3DDeviceFixture
{
protected:
  void SetUp() override
  {
    ZTInitReflectionOnce();
    D3DDeviceFixture::SetUp();
    // Taken before the test body runs, so keys that are already registered do not count against
    // the test.
    mKeysBefore = ZRGetSharedVertexDeclarationKeyCount();
  }
  void TearDown() override
  {
    // The locals of the test body are gone by now, so declarations on the stack have already given
    // up their keys. A key still held here was leaked by the test.
    EXPECT_EQ(ZRGetSharedVertexDeclarationKeyCount(), mKeysBefore);
    D3DDeviceFixture::TearDown();
  }

  // Counts the recorded calls that start with the prefix. rfind with position 0 can match at the
  // start and nowhere else, so the arguments that follow a call's name do not matter.
  int CountCalls(const std::string& inPrefix) const
  {
    int count = 0;
    for (const std::string& call : Calls())
      count += call.rfind(inPrefix, 0) == 0 ? 1 : 0;
    return count;
  }

  int32 mKeysBefore = 0;
};

// Puts one entry into each requested array and leaves the others empty. The layouts are chosen by
// which arrays hold something, so one entry is enough to bring in the matching elements.
ZCMeshSection MakeMeshSection(bool inNormals, bool inColors, bool inTextureCoordinates, bool inPositions = true)
{
  ZCMeshSection section;
  if (inPositions)
    section.mVertPositions.Append(ZCVector3(0, 0, 0));
  if (inNormals)
    section.mVertNormals.Append(ZCVector3(0, 0, 1));
  if (inColors)
    section.mVertColors.Append(0xFFFFFFFFu);
  if (inTextureCoordinates)
    section.mTextureCoordinates.Append(ZCVector2(0, 0));
  return section;
}

// The part of an element that the layout tests compare. Method and instance flag are left out, so
// a test that depends on those has to look at the element itself.
struct DeclarationElementRow
{
  int32 mStream, mOffset, mType, mUsage, mUsageIndex;
  bool operator==(const DeclarationElementRow&) const = default;
};
// Lets a failed comparison print the rows as numbers; without it GoogleTest would fall back to
// dumping raw bytes.
std::ostream& operator<<(std::ostream& ioOut, const DeclarationElementRow& inRow)
{
  return ioOut << "{" << inRow.mStream << "," << inRow.mOffset << "," << inRow.mType << "," << inRow.mUsage << ","
               << inRow.mUsageIndex << "}";
}
// Keeps the order of the element list, so comparing two row vectors also checks the order in which
// elements were added.
std::vector<DeclarationElementRow> DeclarationRows(const ZUVertexDeclaration& inDeclaration)
{
  std::vector<DeclarationElementRow> rows;
  for (const ZCVertexElement& element : inDeclaration.mElements)
    rows.push_back({element.mStream, element.mOffset, element.mType, element.mUsage, element.mUsageIndex});
  return rows;
}
}  // namespace

TEST_F(VertexDeclarationTest, LayoutsGiveTheirStrides)
{
  struct Case
  {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    const char* mWhat;
    void (*mBuild)(ZUVertexDeclaration&);
    int32 mStream0, mStream1;
  };
  // The strides are the summed element sizes in bytes. Position and uv give 12 + 8 = 20; with all
  // arrays it is position, normal, tangent and binormal at 12 each, colour at 4 and uv at 8, which
  // makes 60. For sprites, facings 1, 5 and 7 add a Float3 normal of 12 bytes to stream 1 (40
  // becomes 52, 44 becomes 56), while 0, 4 and 8 add nothing.
  const Case cases[] = {
      {"rigid: position and uv",
       [](ZUVertexDeclaration& d) { ZFAddMeshSectionElements(d, MakeMeshSection(false, false, true)); }, 20, 0},
      {"rigid: all arrays", [](ZUVertexDeclaration& d) { ZFAddMeshSectionElements(d, MakeMeshSection(true, true, true)); },
       60, 0},
      {"rigid: no positions", [](ZUVertexDeclaration& d)
       { ZFAddMeshSectionElements(d, MakeMeshSection(false, true, false, false)); }, 4, 0},
      {"sprite", [](ZUVertexDeclaration& d) { ZFAddSpriteParticleElements(d, 0, 0); }, 8, 40},
      {"film strip", [](ZUVertexDeclaration& d) { ZFAddSpriteParticleElements(d, 1, 0); }, 8, 44},
      {"sprite facing 1", [](ZUVertexDeclaration& d) { ZFAddSpriteParticleElements(d, 0, 1); }, 8, 52},
      {"film strip facing 5", [](ZUVertexDeclaration& d) { ZFAddSpriteParticleElements(d, 1, 5); }, 8, 56},
      {"sprite facing 7", [](ZUVertexDeclaration& d) { ZFAddSpriteParticleElements(d, 0, 7); }, 8, 52},
      {"sprite facing 4", [](ZUVertexDeclaration& d) { ZFAddSpriteParticleElements(d, 0, 4); }, 8, 40},
      {"sprite facing 8", [](ZUVertexDeclaration& d) { ZFAddSpriteParticleElements(d, 0, 8); }, 8, 40},
      {"animated sprite", [](ZUVertexDeclaration& d) { ZFAddAnimatedSpriteElements(d); }, 40, 0},
      {"mesh particle", [](ZUVertexDeclaration& d) { ZFAddMeshParticleElements(d); }, 72, 0},
      {"terrain", [](ZUVertexDeclaration& d) { ZFAddTerrainMeshElements(d); }, 12, 0},
      {"shaft", [](ZUVertexDeclaration& d) { ZFAddShaftParticleElements(d); }, 36, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mWhat);
    // A new declaration per case, since strides grow with every element added.
    ZUVertexDeclaration declaration(0);
    c.mBuild(declaration);
    EXPECT_EQ(declaration.mStreamStrides[0], c.mStream0);
    EXPECT_EQ(declaration.mStreamStrides[1], c.mStream1);
    EXPECT_EQ(declaration.mStreamStrides[2] + declaration.mStreamStrides[3], 0);
    // None of these layouts holds a pre-transformed position, which is what would turn the flag to
    // 0.
    EXPECT_EQ(declaration.mTransformFlag, 1);
  }
}

TEST_F(VertexDeclarationTest, ElementsOfTheMeshAndFilmStripLayouts)
{
  ZUVertexDeclaration rigid(0);
  ZFAddMeshSectionElements(rigid, MakeMeshSection(false, false, true));
  // The Float3 position fills bytes 0 to 11, so the uv starts at 12.
  EXPECT_EQ(DeclarationRows(rigid), (std::vector<DeclarationElementRow>{{0, 0, EVET_Float3, EVEU_Position, 0},
                                                   {0, 12, EVET_Float2, EVEU_TextureCoordinate, 0}}));

  // Normals without tangents still get tangent and binormal.
  ZUVertexDeclaration normals(3);
  ZFAddMeshSectionElements(normals, MakeMeshSection(true, false, false));
  EXPECT_EQ(DeclarationRows(normals), (std::vector<DeclarationElementRow>{{0, 0, EVET_Float3, EVEU_Position, 0},
                                                     {0, 12, EVET_Float3, EVEU_Normal, 0},
                                                     {0, 24, EVET_Float3, EVEU_Tangent, 0},
                                                     {0, 36, EVET_Float3, EVEU_Binormal, 0}}));

  ZUVertexDeclaration filmStrip(7);
  ZFAddSpriteParticleElements(filmStrip, 1, 6);
  // Offsets run separately per stream. In stream 1 the position takes 12 bytes, the colour 16 and
  // the texture coordinate 16, so the normal lands at 44 even though a stream 0 element was added
  // in between.
  EXPECT_EQ(DeclarationRows(filmStrip), (std::vector<DeclarationElementRow>{{1, 0, EVET_Float3, EVEU_Position, 0},
                                                       {1, 12, EVET_Float4, EVEU_Color, 0},
                                                       {1, 28, EVET_Float4, EVEU_TextureCoordinate, 0},
                                                       {0, 0, EVET_Float2, EVEU_TextureCoordinate, 1},
                                                       {1, 44, EVET_Float3, EVEU_Normal, 0}}));
  // The instance flag is not part of the rows, so it is checked here, for the stream 0 element as
  // well.
  for (const ZCVertexElement& element : filmStrip.mElements)
    EXPECT_EQ(element.mInstanceFlag, 4);
}

TEST_F(VertexDeclarationTest, APreTransformedPositionIsStoredAsPositionAndClearsTheFlag)
{
  ZUVertexDeclaration declaration(-1);
  declaration.AddElement(0, EVET_Float4, 0, EVEU_PositionT, 0);
  declaration.AddElement(0, EVET_D3DColor, 0, EVEU_Color, 0);
  // A plain position added afterwards must not set the flag back to 1. Its offset is 20: 16 bytes
  // of Float4 plus 4 of colour.
  declaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 1);
  EXPECT_EQ(declaration.mTransformFlag, 0);
  EXPECT_EQ(DeclarationRows(declaration), (std::vector<DeclarationElementRow>{{0, 0, EVET_Float4, EVEU_Position, 0},
                                                         {0, 16, EVET_D3DColor, EVEU_Color, 0},
                                                         {0, 20, EVET_Float3, EVEU_Position, 1}}));
}

TEST_F(VertexDeclarationTest, EqualLayoutsShareOneDeviceDeclaration)
{
  // Two separate sections with the same arrays filled, so sharing has to come from equal elements
  // and not from a common section.
  const ZCMeshSection first = MakeMeshSection(true, false, true);
  const ZCMeshSection second = MakeMeshSection(true, false, true);
  // The assembler is a temporary, but the declaration it returns lives on and is deleted by this
  // test.
  ZUVertexDeclaration* a = ZURigidMeshVertexDeclarationAssembler(nullptr, &first).Assemble();
  ZUVertexDeclaration* b = ZURigidMeshVertexDeclarationAssembler(nullptr, &second).Assemble();
  ASSERT_TRUE(a->mPlatformData && a->mPlatformData->mD3DVertexDeclaration);
  EXPECT_EQ(a->mCRC, b->mCRC);
  EXPECT_EQ(a->mPlatformData, b->mPlatformData);
  // The second Assemble finds the first device declaration and adds a user instead of calling the
  // device again.
  EXPECT_EQ(CountCalls("CreateVertexDeclaration"), 1);
  EXPECT_EQ(ZRGetSharedVertexDeclarationKeyCount(), mKeysBefore + 1);
  EXPECT_EQ(ZRGetSharedVertexDeclarationUserCount(a->mCRC), 2);

  const size_t live = mRecording->GetLiveResourceCount();
  // Copied out because the user count is still asked for after both declarations are deleted.
  const uint32 crc = a->mCRC;
  delete a;
  // One of two users has gone, so the device object has to stay alive.
  EXPECT_EQ(mRecording->GetLiveResourceCount(), live);
  EXPECT_EQ(ZRGetSharedVertexDeclarationUserCount(crc), 1);
  ASSERT_TRUE(b->mPlatformData);
  delete b;
  // The last user takes the device object with it, and the count for the now unknown checksum
  // reads 0.
  EXPECT_EQ(mRecording->GetLiveResourceCount(), live - 1);
  EXPECT_EQ(ZRGetSharedVertexDeclarationUserCount(crc), 0);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(VertexDeclarationTest, TheChecksumCoversSixFieldsOfEachElement)
{
  // The seventh number changes nothing; an empty list hashes no bytes.
  ZUVertexDeclaration plain(1), instanced(1), empty(9), otherEmpty(9);
  plain.AddElement(0, EVET_Float3, 0, EVEU_Position, 0, 0);
  instanced.AddElement(0, EVET_Float3, 0, EVEU_Position, 0, 4);
  plain.CreatePlatformData();
  instanced.CreatePlatformData();
  empty.CreatePlatformData();
  otherEmpty.CreatePlatformData();
  EXPECT_EQ(plain.mCRC, instanced.mCRC);
  EXPECT_EQ(plain.mPlatformData, instanced.mPlatformData);
  // A CRC that starts at 0 and runs over no bytes stays 0.
  EXPECT_EQ(empty.mCRC, 0u);
  EXPECT_EQ(empty.mPlatformData, otherEmpty.mPlatformData);
  // Stream, offset, type, method, usage and usage index as 32-bit little-endian numbers, CRC-32.
  const uint8 key[24] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Six fields of four bytes make 24. The one non-zero byte, at index 8, is the low byte of the
  // third field, the type.
  EXPECT_EQ(plain.mCRC, ZFGetCRC(key, 24, 0));

  // A long list hashes the same way.
  ZUVertexDeclaration longList(9);
  std::vector<uint8> longKey;
  for (int32 i = 0; i < 17; ++i)
  {
    // Streams cycle through 0 to 3. Usage indices 0 to 15 are used up by the texture coordinates,
    // so the seventeenth element switches to a position to avoid repeating a usage and index pair.
    longList.AddElement(i % 4, EVET_Float1, 0, i < 16 ? EVEU_TextureCoordinate : EVEU_Position, i % 16);
    // Read back from the list because AddElement works out the offset: element 4, the second in
    // stream 0, gets offset 4.
    const ZCVertexElement& e = longList.mElements.GetLast();
    for (int32 field : {e.mStream, e.mOffset, e.mType, e.mMethod, e.mUsage, e.mUsageIndex})
      for (int shift = 0; shift < 32; shift += 8)
        longKey.push_back(uint8(uint32(field) >> shift));
  }
  longList.CreatePlatformData();
  EXPECT_EQ(longList.mCRC, ZFGetCRC(longKey.data(), int32(longKey.size()), 0));
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(VertexDeclarationTest, DifferentListsWithOneChecksumGetTheirOwnDeviceDeclarations)
{
  // Two element lists whose element keys have the same CRC-32 (0x614E1EB3).
  ZUVertexDeclaration a(0), b(0), c(0);
  // Appended straight to the list, bypassing AddElement, so that the offsets can be picked freely
  // to make the checksums collide.
  a.mElements.Append({0, 160, 5, 0, 0, 8, 0});
  a.mElements.Append({2, 8, 5, 0, 10, 8, 0});
  b.mElements.Append({1, 252, 6, 0, 0, 11, 0});
  b.mElements.Append({1, 224, 16, 0, 10, 2, 0});
  c.mElements = b.mElements;
  // The order matters: a registers the checksum, b finds it taken by a different list and gets its
  // own device declaration, and c then matches b.
  a.CreatePlatformData();
  b.CreatePlatformData();
  c.CreatePlatformData();
  // Without a real collision the remaining checks would prove nothing, so the test stops here if
  // the checksums differ.
  ASSERT_EQ(a.mCRC, 0x614E1EB3u);
  ASSERT_EQ(b.mCRC, a.mCRC);
  EXPECT_NE(a.mPlatformData, b.mPlatformData);
  EXPECT_EQ(b.mPlatformData, c.mPlatformData);
  EXPECT_EQ(CountCalls("CreateVertexDeclaration"), 2);
  // Both device declarations sit under one key, and the user count for that key adds up their
  // users: one for a, two for b and c.
  EXPECT_EQ(ZRGetSharedVertexDeclarationKeyCount(), mKeysBefore + 1);
  EXPECT_EQ(ZRGetSharedVertexDeclarationUserCount(a.mCRC), 3);

  const size_t live = mRecording->GetLiveResourceCount();
  a.DestroyPlatformData();
  EXPECT_EQ(a.mPlatformData, nullptr);
  // a was the sole user of its device declaration, so that one is released although the key still
  // has two users.
  EXPECT_EQ(mRecording->GetLiveResourceCount(), live - 1);
  EXPECT_EQ(ZRGetSharedVertexDeclarationUserCount(b.mCRC), 2);
  EXPECT_TRUE(b.mPlatformData && b.mPlatformData->mD3DVertexDeclaration);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(VertexDeclarationTest, DestroyingAnUnregisteredDeclarationStops)
{
  ZUVertexDeclaration declaration(0);
  declaration.AddElement(0, EVET_Float3, 0, EVEU_Position, 0);
  // Set by hand without CreatePlatformData, so the registry has no entry to find under this
  // checksum.
  declaration.mCRC = 0x12345678u;
  declaration.DestroyPlatformData();
  // The message is recorded and the call returns, which lets the test read it afterwards.
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0],
            "Exisiting vertex declaration not found while attempting ZUVertexDeclaration::DestroyPlatformData()");
}

TEST_F(VertexDeclarationTest, DestroyingAnUnregisteredDeclarationEndsTheProgram)
{
  // With no hook installed the fatal error really ends the process, so the call has to run inside
  // a death test. The expected text is a pattern, hence the escaped parentheses.
  ZFSetFatalErrorHook(nullptr);
  ZUVertexDeclaration declaration(0);
  declaration.mCRC = 0x0BADF00Du;
  EXPECT_DEATH(declaration.DestroyPlatformData(),
               "Exisiting vertex declaration not found while attempting "
               "ZUVertexDeclaration::DestroyPlatformData\\(\\)");
}
