// Streams of the older versions, made by the test-only writer, load with every field where
// that version keeps it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/LogCapture.h"
#include "tests/common/OldStreamWriter.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/StreamTestSupport.h"

namespace
{
class StreamVersionTest : public ::testing::TestWithParam<int32>
{
protected:
  void SetUp() override { ZTRegisterVersionedOnce(); }
  ZTStreamFiles mFiles;
};

TEST_P(StreamVersionTest, OlderStreamLoads)
{
  const int32 version = GetParam();
  const ZTBytes bytes = ZTOldStreamWriter(version).Build();
  ZOContainer* container = mFiles.Open(bytes, ZTUniqueID(u"OldBox"));
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->mStream->GetVersion(), version);
  EXPECT_EQ(container->mStream->GetStreamChecksum(), version >= 9 ? 1234u : 0u);
  container->mStream->LinkAllObjects();
  EXPECT_FALSE(container->mStream->IsCorrupt());
  ZTStreamFiles::Close(container);

  ZTVersioned* object = DynamicCast<ZTVersioned>(GetObject(ZUID(u"Old_1", 1), container));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->mCount, 7);
  EXPECT_EQ(object->mName, u"old");
  EXPECT_EQ(object->mPlace.mX, 1.5f);
  EXPECT_EQ(object->mPlace.mY, -2.0f);
  EXPECT_EQ(object->mPlace.mZ, 3.25f);
  // Five stored elements, three in the member: the rest is skipped, and the next member is
  // read from where the size says.
  EXPECT_EQ(object->mSlots[0], 10);
  EXPECT_EQ(object->mSlots[1], 20);
  EXPECT_EQ(object->mSlots[2], 30);
  EXPECT_EQ(object->mTurn.mPitch, 100);
  EXPECT_EQ(object->mTurn.mYaw, -200);
  EXPECT_EQ(object->mTurn.mRoll, 300);
  EXPECT_EQ(object->mAfter, 99);
}

INSTANTIATE_TEST_SUITE_P(Versions, StreamVersionTest, ::testing::Values(3, 4, 6, 7, 8, 9));

TEST(StreamVersionRangeTest, UnknownVersionsAreRefused)
{
  ZTInitReflectionOnce();
  ZTestLogCapture log;
  ZTStreamFiles files;
  for (int32 version : {0, -5, 11, 1000})
  {
    ZTBytes bytes = ZTOldStreamWriter(9).Build();
    std::memcpy(bytes.data() + 8, &version, 4);
    EXPECT_EQ(files.Open(bytes, ZTUniqueID(u"FutureBox")), nullptr) << version;
  }
}
}  // namespace
