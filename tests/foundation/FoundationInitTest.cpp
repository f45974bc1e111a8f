/*
 * Starts the foundation, checks that CRC, angle tables, ids and thread manager are usable, then
 * that shutdown clears the globals.
 */
#include <gtest/gtest.h>

#include "CRC.h"
#include "FoundationInit.h"
#include "PlatformThreadManager.h"
#include "TrigTables.h"
#include "ZUID.h"

TEST(FoundationInitTest, StartsAndStopsTheFoundationServicesInOrder)
{
  ZFInitFoundation(u"");
  // The standard CRC-32 check value for these nine digits.
  EXPECT_EQ(ZFGetCRC("123456789", 9, 0), 0xCBF43926u);
  EXPECT_NE(gCosTable, nullptr);
  EXPECT_EQ(ZUID(u"NullID", 0), ZUID());
  ASSERT_NE(gThreadManager, nullptr);
  EXPECT_NE(gThreadManager->mLock, nullptr);
  EXPECT_EQ(ZFIsMainThread(), 1);

  ZFShutdownFoundation();
  EXPECT_EQ(gThreadManager, nullptr);
  EXPECT_EQ(gCosTable, nullptr);
}
