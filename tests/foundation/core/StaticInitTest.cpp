#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "foundation/core/CRC.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithConstants.h"

namespace
{
// Constant-initialised: valid before any probe below is built and after all are destroyed.
constinit int sBuildOrder[8] = {};
constinit int sBuildCount = 0;
constinit bool sReportDestruction = false;

struct OrderProbe
{
  explicit OrderProbe(int inRank) : mRank(inRank), mEmptyText(gEmptyString.GetCString())
  {
    if (sBuildCount < 8)
      sBuildOrder[sBuildCount++] = inRank;
  }
  ~OrderProbe()
  {
    if (sReportDestruction)
      std::fprintf(stderr, "~%d ", mRank);
  }
  int mRank;
  const ZChar* mEmptyText;  // what an empty string handed out while this probe was built
};

// Declared against their rank order on purpose: the ranks, not the declaration order, decide.
OrderProbe sUnranked(0);
ZSTATIC_INIT(ESIO_PacketBufferPool) OrderProbe sLastRank(39);
ZSTATIC_INIT(ESIO_GlobalStrings) OrderProbe sStringsRank(7);
ZSTATIC_INIT(ESIO_StartupLeaderboardNames) OrderProbe sFirstRank(1);

// Built at the earliest rank: the constants must already hold their values.
struct ConstantsCopy
{
  ConstantsCopy() : mMatrix(gIdentityMatrix), mAxis(gXAxis), mGrey(gByteColorGrey) {}
  ZCMatrix mMatrix;
  ZCVector3 mAxis;
  ZCByteColor mGrey;
};
ZSTATIC_INIT(ESIO_StartupLeaderboardNames) ConstantsCopy sEarliestConstants;

// An unranked global that still reads an identifier's name while it is destroyed.
struct NameProbe
{
  ZUID mID;
  bool mReport = false;
  ~NameProbe()
  {
    if (!mReport)
      return;
    for (const ZChar* name = mID.GetName(); *name; ++name)
      std::fputc(char(*name), stderr);
  }
};
NameProbe sNameProbe;

TEST(StaticInitTest, RankedGlobalsAreBuiltInRankOrderBeforeUnrankedOnes)
{
  ASSERT_EQ(sBuildCount, 4);
  EXPECT_EQ(sBuildOrder[0], 1);
  EXPECT_EQ(sBuildOrder[1], 7);
  EXPECT_EQ(sBuildOrder[2], 39);
  EXPECT_EQ(sBuildOrder[3], 0);
}

TEST(StaticInitTest, ConstantsHoldTheirValuesBeforeAnyGlobalIsBuilt)
{
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(sEarliestConstants.mMatrix.mElements[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  EXPECT_EQ(sEarliestConstants.mAxis.mX, 1.0f);
  EXPECT_EQ(sEarliestConstants.mGrey.mG, 128);
}

TEST(StaticInitTest, EmptyStringServesEveryStaticInitialiser)
{
  // Unranked globals of any source file run after gEmptyString is built and get its buffer.
  EXPECT_EQ(sUnranked.mEmptyText, gEmptyString.GetCString());
  // Ranks before it still get a valid empty text.
  for (const OrderProbe* probe : {&sFirstRank, &sStringsRank, &sLastRank})
  {
    ASSERT_NE(probe->mEmptyText, nullptr) << probe->mRank;
    EXPECT_EQ(probe->mEmptyText[0], 0) << probe->mRank;
  }
}

TEST(StaticInitDeathTest, ExitDestroysInReverseOrderAfterFunctionLocalStatics)
{
  EXPECT_EXIT(
      {
        sReportDestruction = true;
        static OrderProbe sLocal(100);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "~100 ~0 ~39 ~7 ~1 ");
}
TEST(StaticInitDeathTest, IdentifierNamesOutliveUnrankedGlobals)
{
  EXPECT_EXIT(
      {
        ZFInitCRCTable();
        ZFInitIDTable();
        sNameProbe.mID = ZUID(u"NameReadAtExit", 1);
        sNameProbe.mReport = true;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "NameReadAtExit");
}
}  // namespace
