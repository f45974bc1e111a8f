// The random depot's bot filter: only the powerups the bot's difficulty approves stay, each
// listing kept, and a difficulty without an entry filters nothing.
#include <gtest/gtest.h>

#include <vector>

#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/rules/GameDepots.h"

namespace
{
class GameDepotTest : public ZTShipWorldTest
{
protected:
  ZOInventoryObject* Template(const char16_t* inName) { return ItemTemplate<ZOInventoryObject>(inName); }
};

TEST_F(GameDepotTest, TheBotFilterKeepsOnlyWhatTheDifficultyApproves)
{
  ZOInventoryObject* flux = Template(u"Flux");
  ZOInventoryObject* candy = Template(u"Candy");
  ZOInventoryObject* cloak = Template(u"Cloak");
  // Difficulty 0 approves flux and cloak; difficulty 1 approves nothing.
  ZUArray<ZCInventoryObjectsAllowedByDifficulty> approved;
  approved.Append(ZCInventoryObjectsAllowedByDifficulty());
  approved[0].mAcceptablePowerups.Append(flux);
  approved[0].mAcceptablePowerups.Append(cloak);
  approved.Append(ZCInventoryObjectsAllowedByDifficulty());

  struct Case
  {
    const char* mName;
    int32 mDifficulty;
    std::vector<ZOInventoryObject*> mExpect;
  };
  const Case cases[] = {
      {"approved kept in order, each listing", 0, {flux, cloak, flux}},
      {"an entry approving nothing drops all", 1, {}},
      {"no entry for the difficulty: everything stays", 2, {flux, candy, cloak, flux, candy}},
      {"a negative difficulty has no entry", -1, {flux, candy, cloak, flux, candy}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZUArray<ZOInventoryObject*> candidates;
    for (ZOInventoryObject* item : {flux, candy, cloak, flux, candy})
      candidates.Append(item);
    ZFFilterCandidatesForBot(candidates, approved, c.mDifficulty);
    std::vector<ZOInventoryObject*> left(candidates.GetBasePtr(), candidates.GetBasePtr() + candidates.GetLength());
    EXPECT_EQ(left, c.mExpect);
  }
}
}  // namespace
