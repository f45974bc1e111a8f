// The game world with a small localisation file and helpers that make player records and teams
// directly (no templates), for the game-logic and team tests.
#pragma once

#include <string>

#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/world/GameWorldFixture.h"

class ZTGameLogicTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    mOldLocalizationFile = gIniCache.mLocalizationFile;
    mOldLocalizationSection = gIniCache.mLocalizationSection;
    gIniCache.LoadText(ZUString(u"GameLoc"), ZUString(u"[Text]\r\n"
                                                      u"NoOne = Nobody\r\n"
                                                      u"Vacant = Open slot\r\n"
                                                      u"Team0 = Red\r\n"
                                                      u"Team1 = Blue\r\n"
                                                      u"Easy = Gentle\r\n"
                                                      u"Normal = Fair\r\n"
                                                      u"Hard = Brutal\r\n"
                                                      u"EsrbNotice = Rated\r\n"
                                                      u"FixtureArena = The Arena\r\n"
                                                      u"FixtureArenaLobbyHeader = Arena Lobby\r\n"
                                                      u"Canyon = Canyon Run\r\n"
                                                      u"CanyonToolTip = A narrow run\r\n"));
    gIniCache.mLocalizationFile = ZUString(u"GameLoc");
    gIniCache.mLocalizationSection = ZUString(u"Text");
  }

  void TearDown() override
  {
    gIniCache.mLocalizationFile = mOldLocalizationFile;
    gIniCache.mLocalizationSection = mOldLocalizationSection;
    ZTGameWorldTest::TearDown();
  }

  // A record in mAvatars (no team, logic or brain); held by the universe's list.
  ZOAvatar* MakeAvatar(const ZChar* inName, bool inIsHuman, int32 inScore = 0)
  {
    ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    avatar->mPlayerName = ZUString(inName);
    avatar->mIsHumanControlled = inIsHuman ? 1 : 0;
    avatar->mScore = inScore;
    mUniverse->mAvatars.Append(avatar);
    return avatar;
  }

  // A team of the game logic with the faction, not summing its players' scores.
  ZOTeam* MakeTeam(int32 inFaction, const ZChar* inName = u"Team")
  {
    ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mGameLogic);
    team->mFaction = inFaction;
    team->mTeamName = ZUString(inName);
    mGameLogic->mTeams.Append(team);
    return team;
  }

  // A local brain for the avatar, as the game logic links one.
  ZOLocalBrain* GiveLocalBrain(ZOAvatar* inAvatar)
  {
    ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
    brain->mAvatar = inAvatar;
    inAvatar->mBrain = brain;
    return brain;
  }

  static std::u16string Text(const ZUString& inText) { return std::u16string(inText.GetCString()); }

  ZUString mOldLocalizationFile;
  ZUString mOldLocalizationSection;
};
