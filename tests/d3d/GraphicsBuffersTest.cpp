// Graphics buffers on the recording device: creation values, lock flags, recreation, bindings,
// the assertions and the failure report of every checked call.
#include "d3d/D3DGraphicsBuffers.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/d3d/D3DDeviceFixture.h"

namespace
{
using GraphicsBuffersTest = D3DDeviceFixture;

// Matches a substring in any recorded report, so a test can look for one assertion's text without
// depending on how many reports came before it or on their order.
bool HasFatal(const std::vector<std::string>& inFatals, const std::string& inText)
{
  for (const std::string& fatal : inFatals)
  {
    if (fatal.find(inText) != std::string::npos)
      return true;
  }
  return false;
}

TEST_F(GraphicsBuffersTest, CreationPassesSizeUsageAndFormat)
{
  struct Case
  {
    bool mIndex;
    int32 mCount, mSize, mUsage;
    std::string mCall;
  };
  // The byte size is count times element size, for example 10 * 24 = 240. Usages 1 and 3 turn the
  // usage argument 8 into 520, while 0 and 2 leave it at 8. Only index buffers carry a format: 101
  // for 2-byte elements, 102 for 4-byte ones.
  const Case cases[] = {
      {false, 10, 24, 0, "CreateVertexBuffer(240, 8, 0, 0)"},
      {false, 3, 16, 1, "CreateVertexBuffer(48, 520, 0, 0)"},
      {false, 3, 16, 2, "CreateVertexBuffer(48, 8, 0, 0)"},
      {true, 6, 2, 0, "CreateIndexBuffer(12, 8, 101, 0)"},
      {true, 6, 4, 3, "CreateIndexBuffer(24, 520, 102, 0)"},
  };
  for (const Case& c : cases)
  {
    ClearCalls();
    // The two factories return different pointer types, so one arm is cast to the common base to
    // give the conditional a single type. The buffer dies at the end of each pass, which is why no
    // device buffer may be alive after the loop.
    std::unique_ptr<ZUPlatformGraphicsBuffer> buffer(
        c.mIndex ? static_cast<ZUPlatformGraphicsBuffer*>(ZRCreateIndexBuffer()) : ZRCreateVertexBuffer());
    EXPECT_EQ(buffer->mElementSize, 0);
    EXPECT_EQ(buffer->mLockedBufferArea, nullptr);
    buffer->Create(c.mCount, c.mSize, c.mUsage);
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls()[0], c.mCall);
    EXPECT_EQ(buffer->mElementSize, c.mSize);
    EXPECT_EQ(buffer->mElementCount, c.mCount);
  }
  // Deleting through the base releases every device buffer.
  EXPECT_EQ(mRecording->GetLiveResourceCount(), 0u);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(GraphicsBuffersTest, IndexElementSizeMustBeTwoOrFour)
{
  std::unique_ptr<ZUPlatformIndexBuffer> buffer(ZRCreateIndexBuffer());
  buffer->Create(4, 3, 0);
  ASSERT_FALSE(Fatals().empty());
  EXPECT_TRUE(HasFatal(Fatals(), "inElementSize == 2 || inElementSize == 4")) << Fatals()[0];
}

TEST_F(GraphicsBuffersTest, CreatingTwiceWithoutReleaseIsRefused)
{
  // A fatal report is collected and control returns to the test, so both refused calls can be made
  // first and their effects on the fields inspected afterwards.
  std::unique_ptr<ZUPlatformVertexBuffer> vertices(ZRCreateVertexBuffer());
  std::unique_ptr<ZUPlatformIndexBuffer> indices(ZRCreateIndexBuffer());
  vertices->Create(4, 8, 0);
  indices->Create(4, 2, 0);
  EXPECT_TRUE(Fatals().empty());
  // The size is stored before the check.
  vertices->Create(2, 12, 0);
  indices->Create(2, 4, 0);
  EXPECT_TRUE(HasFatal(Fatals(), "!mD3DVertexBuffer"));
  EXPECT_TRUE(HasFatal(Fatals(), "!mD3DIndexBuffer"));
  EXPECT_EQ(vertices->mElementSize, 12);
  EXPECT_EQ(indices->mElementCount, 2);
}

TEST_F(GraphicsBuffersTest, LockTypesGiveTheirFlagsAndZeroLocksTheWhole)
{
  // Indexed by lock type. Types 0 and 2 both end up with no flag, so the device call cannot tell
  // them apart.
  const DWORD expected[] = {0, D3DLOCK_READONLY, 0, D3DLOCK_NOOVERWRITE, D3DLOCK_DISCARD};
  std::unique_ptr<ZUD3DVertexBuffer> buffer(static_cast<ZUD3DVertexBuffer*>(ZRCreateVertexBuffer()));
  // 16 elements of 4 bytes make the 64 bytes that the memset below fills through the locked
  // pointer.
  buffer->Create(16, 4, 1);
  for (int32 lockType = 0; lockType < 5; ++lockType)
  {
    EXPECT_EQ(GetD3DLockType(lockType), expected[lockType]);
    ClearCalls();
    ASSERT_EQ(buffer->Lock(0, 0, lockType), 0);
    ASSERT_NE(buffer->mLockedBufferArea, nullptr);
    // The whole buffer is writable.
    std::memset(buffer->mLockedBufferArea, 0xAB, 64);
    buffer->Unlock();
    EXPECT_EQ(buffer->mLockedBufferArea, nullptr);
    ASSERT_EQ(Calls().size(), 2u);
    // The text is compared from its first comma on, which leaves out the leading argument. A lock
    // of type 4 must therefore end in ", 0, 0, 8192)".
    const std::string lockCall = Calls()[0];
    EXPECT_EQ(lockCall.substr(lockCall.find(',')), ", 0, 0, " + std::to_string(expected[lockType]) + ")");
  }
  std::unique_ptr<ZUPlatformIndexBuffer> indices(ZRCreateIndexBuffer());
  indices->Create(8, 2, 0);
  ClearCalls();
  // Offset and size are in bytes and reach the device unchanged: bytes 4 to 11 of the 8 * 2 = 16
  // in the buffer.
  ASSERT_EQ(indices->Lock(4, 8, 4), 0);
  indices->Unlock();
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls()[0].substr(Calls()[0].find(',')), ", 4, 8, 8192)");
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(GraphicsBuffersTest, RecreateReleasesThenCreates)
{
  std::unique_ptr<ZUD3DVertexBuffer> buffer(static_cast<ZUD3DVertexBuffer*>(ZRCreateVertexBuffer()));
  // With nothing created yet, Recreate has nothing to release and simply creates. The second call
  // must leave the live count at 1, which proves that the first device buffer was given up and not
  // leaked.
  buffer->Recreate(4, 8, 0);
  ASSERT_NE(buffer->mD3DVertexBuffer, nullptr);
  EXPECT_EQ(mRecording->GetLiveResourceCount(), 1u);
  buffer->Recreate(8, 8, 1);
  EXPECT_EQ(mRecording->GetLiveResourceCount(), 1u);
  EXPECT_EQ(Calls().back(), "CreateVertexBuffer(64, 520, 0, 0)");
  buffer->Release();
  EXPECT_EQ(buffer->mD3DVertexBuffer, nullptr);
  EXPECT_EQ(mRecording->GetLiveResourceCount(), 0u);
  // A second Release finds a null pointer and must pass without a report.
  buffer->Release();
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(GraphicsBuffersTest, BindingsUseTheElementSizeAndNullBindsNothing)
{
  std::unique_ptr<ZUPlatformVertexBuffer> vertices(ZRCreateVertexBuffer());
  std::unique_ptr<ZUPlatformIndexBuffer> indices(ZRCreateIndexBuffer());
  vertices->Create(4, 20, 0);
  indices->Create(6, 2, 0);
  // Stream 1 is bound before the calls are cleared, so that the later null binding has something
  // real to remove.
  ZRSetVertexBuffer(1, vertices.get());
  EXPECT_NE(mRecording->GetStreamSourceId(1), 0u);
  ClearCalls();
  ZRSetVertexBuffer(0, vertices.get());
  ZRSetIndexBuffer(indices.get());
  ZRSetVertexBuffer(1, nullptr);
  ZRSetIndexBuffer(nullptr);
  const uint32_t vertexId = mRecording->GetStreamSourceId(0);
  // The stride, 20, comes from the element size given to Create. The index buffer's call is copied
  // from the recording because its identifier is not known here; the check after the comparison
  // only demands that it is not the null binding.
  const std::vector<std::string> expected = {"SetStreamSource(0, " + std::to_string(vertexId) + ", 0, 20)",
                                             Calls()[1], "SetStreamSource(1, 0, 0, 0)", "SetIndices(0)"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_NE(Calls()[1], "SetIndices(0)");
  EXPECT_EQ(mRecording->GetStreamSourceId(1), 0u);
}

TEST_F(GraphicsBuffersTest, DestroyingALockedBufferIsRefused)
{
  // A raw pointer is used so that the destructor runs in the middle of the test and its report can
  // be read. The device buffer must still be released after the refusal.
  ZUPlatformVertexBuffer* buffer = ZRCreateVertexBuffer();
  buffer->Create(4, 4, 0);
  ASSERT_EQ(buffer->Lock(0, 0, 0), 0);
  delete buffer;
  EXPECT_TRUE(HasFatal(Fatals(), "!mLockedBufferArea"));
  EXPECT_EQ(mRecording->GetLiveResourceCount(), 0u);
}

TEST_F(GraphicsBuffersTest, FailedCheckedCallsStopWithTheirTexts)
{
  std::unique_ptr<ZUPlatformVertexBuffer> vertices(ZRCreateVertexBuffer());
  std::unique_ptr<ZUPlatformIndexBuffer> indices(ZRCreateIndexBuffer());
  struct Case
  {
    const char* mInject;
    std::function<void()> mRun;
    std::string mText;
  };
  // The rows share two buffers and depend on their order: creation fails first, the rows with an
  // empty text then create the buffers, and the lock and binding rows use them.
  const Case cases[] = {
      {"CreateVertexBuffer", [&] { vertices->Create(4, 8, 0); },
       "gD3DDevice->CreateVertexBuffer( inElementCount * inElementSize, usage, 0, D3DPOOL_DEFAULT, "
       "&mD3DVertexBuffer, NULL )"},
      {"CreateIndexBuffer", [&] { indices->Create(4, 2, 0); },
       "gD3DDevice->CreateIndexBuffer( inElementCount * inElementSize, usage, mElementSize == 2 ? "
       "D3DFMT_INDEX16 "
       ": D3DFMT_INDEX32, D3DPOOL_DEFAULT, &mD3DIndexBuffer, NULL )"},
      {"CreateVertexBuffer", [&] { vertices->Create(4, 8, 0); }, ""},
      {"CreateIndexBuffer", [&] { indices->Create(4, 2, 0); }, ""},
      {"Lock", [&] { EXPECT_NE(vertices->Lock(0, 0, 0), 0); },
       "mD3DVertexBuffer->Lock( inOffset, inSize, &mLockedBufferArea, GetD3DLockType( inLockType ) )"},
      {"Lock", [&] { EXPECT_NE(indices->Lock(0, 0, 0), 0); },
       "mD3DIndexBuffer->Lock( inOffset, inSize, &mLockedBufferArea, GetD3DLockType( inLockType ) )"},
      {"SetStreamSource", [&] { ZRSetVertexBuffer(0, vertices.get()); },
       "gD3DDevice->SetStreamSource( inStreamIndex, buffer, 0, elementSize )"},
      {"SetIndices", [&] { ZRSetIndexBuffer(indices.get()); }, "gD3DDevice->SetIndices( buffer )"},
  };
  for (const Case& c : cases)
  {
    Fatals().clear();
    if (c.mText.empty())
    {
      // The failed creations left no device buffer; these create them for the rest.
      c.mRun();
      EXPECT_TRUE(Fatals().empty());
      continue;
    }
    // An injected failure is used up by the call it hits, so the creation rows that follow succeed
    // without any reset.
    Inject(c.mInject, D3DERR_OUTOFVIDEOMEMORY);
    c.mRun();
    ASSERT_EQ(Fatals().size(), 1u) << c.mText;
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    EXPECT_EQ(Fatals()[0].rfind(D3DFailurePrefix(c.mText, "D3DGraphicsBuffers"), 0), 0u) << Fatals()[0];
    EXPECT_NE(Fatals()[0].find(D3DFailureSuffix("D3DERR_OUTOFVIDEOMEMORY")), std::string::npos);
  }
  // A failed lock must leave the pointer null; otherwise destroying the buffer would trip the
  // assertion on locked buffers.
  EXPECT_EQ(vertices->mLockedBufferArea, nullptr);
}
}  // namespace
