// The defaults of the profile manager base: safe answers, the match options, the settings loaded
// once, the voice-chat state and the voice hello a peer receives.
#include <gtest/gtest.h>

#include "engine/net/NetMessageKinds.h"
#include "engine/world/ProfileManagerWorld.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{
using ProfileManagerBaseTest = ZTSessionTest;

// One flag drives both hooks below, so a test case sets talking once and it holds for local and
// remote avatars alike.
bool sTalking = false;
bool Talking(int32)
{
  return sTalking;
}
bool RemoteTalking(uint64)
{
  return sTalking;
}
}  // namespace

// Invites are open in single player and closed for host and client, so the role is put back to
// single player before the answers per controller are checked.
TEST_F(ProfileManagerBaseTest, DefaultsAreSafeAnswers)
{
  struct Case
  {
    int32 role;
    bool canInvite;
  };
  for (const Case& c : {Case{ENPT_SinglePlayer, true}, Case{ENPT_Host, false}, Case{ENPT_Client, false}})
  {
    mEngine->mNetPlayType = c.role;
    EXPECT_EQ(mProfile->CanInvite(0), c.canInvite) << c.role;
  }
  mEngine->mNetPlayType = ENPT_SinglePlayer;
  for (int32 controller = 0; controller < 4; ++controller)
  {
    EXPECT_EQ(mProfile->GetSignInState(controller), 1);
    EXPECT_FALSE(mProfile->IsInParty(controller));
    // 7 is a marker: CheckSignedIn answers 0 and must leave its out value as it was, so a caller
    // cannot take the value as filled in.
    int32 signedIn = 7;
    EXPECT_EQ(mProfile->CheckSignedIn(controller, signedIn), 0);
    EXPECT_EQ(signedIn, 7);
  }
  EXPECT_EQ(mProfile->GetLeaderboardCount(), 0);
  EXPECT_EQ(mProfile->GetFirstLeaderboard(), nullptr);
  EXPECT_EQ(mProfile->ReservedQuery6(3), 1);
  EXPECT_EQ(mProfile->ReservedQuery2(), 0);
  EXPECT_FALSE(mProfile->IsSearchingForMatches());
  mProfile->mIsJoiningFromInvite = 1;
  EXPECT_EQ(mProfile->GetIsProcessingInvite(), 1);
}

TEST_F(ProfileManagerBaseTest, MatchOptionsAndTheAchievementLine)
{
  // The qualified name skips virtual dispatch, so the base version runs even where the fixture's
  // profile overrides it. The first call sets bits 0 and 32 of the 64-bit options; the second,
  // with both leading arguments 0, clears them again.
  mProfile->ZUPlatformProfileManager::SetMatchOptions(1, 1, 3);
  EXPECT_EQ(mProfile->mMatchOptions, 0x100000001ull);
  mProfile->ZUPlatformProfileManager::SetMatchOptions(0, 0, 1);
  EXPECT_EQ(mProfile->mMatchOptions, 0u);
  // The capture starts after the option calls, so the single expected line can come from
  // UnlockAchievement alone.
  ZTestLogCapture log;
  mProfile->ZUPlatformProfileManager::UnlockAchievement(2, 14);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], u"On a console, player 2 would have unlocked achievement 14");
}

TEST_F(ProfileManagerBaseTest, SettingsAreLoadedOnceOrCreatedBySaving)
{
  EXPECT_EQ(mProfile->EnsureSettingsLoaded(2), 1);
  EXPECT_EQ(mProfile->mMemorySettings->mLoads, std::vector<int32>{2});
  // Nothing was stored: the settings were made by a save with the flag 1.
  EXPECT_EQ(mProfile->mMemorySettings->mSaves, (std::vector<std::pair<int32, int32>>{{2, 1}}));
  // Another controller asks this time and still nothing is loaded or saved: loading happens once
  // per manager, not once per controller.
  mProfile->EnsureSettingsLoaded(0);
  EXPECT_EQ(mProfile->mMemorySettings->mLoads.size(), 1u);
  EXPECT_EQ(mProfile->mMemorySettings->mSaves.size(), 1u);
}

TEST_F(ProfileManagerBaseTest, VoiceChatStateOfAnAvatar)
{
  // The hooks are global and must be put back at the end of the test. The checks in between are
  // EXPECTs, which do not return early, so the restoring line is still reached after a mismatch.
  gVoiceTalkingHooks = {Talking, RemoteTalking};
  ZOAvatar* bot = MakeAvatar(false);
  bot->mHasHeadset = 1;
  ZOAvatar* player = AddLocalPlayer(0);
  ZOAvatar* remote = MakeAvatar(true);
  remote->mHasHeadset = 1;
  struct Case
  {
    ZOAvatar* avatar;
    int32 headset;
    bool talking;
    int32 state;
  };
  // A bot stays at 0 even with a headset and talking. A player without a headset is also 0, with a
  // silent headset 1, and talking 2; the remote avatar gets its 2 by way of the remote hook.
  const Case cases[] = {
      {bot, 1, true, 0}, {player, 0, true, 0}, {player, 1, false, 1}, {player, 1, true, 2}, {remote, 1, true, 2},
  };
  for (const Case& c : cases)
  {
    c.avatar->mHasHeadset = c.headset;
    sTalking = c.talking;
    EXPECT_EQ(mProfile->GetVoiceChatState(c.avatar), c.state);
  }
  gVoiceTalkingHooks = kDefaultVoiceTalkingHooks;
}

TEST_F(ProfileManagerBaseTest, TheVoiceHelloNamesTheLocalPlayersChannels)
{
  ZTSessionPeer* peer = ConnectPeer();
  ZUNetConnection* connection = EngineConnectionTo(peer);
  ASSERT_NE(connection, nullptr);
  ZTestLogCapture log;
  // Sent before a local player exists, this hello must still go out, with a channel count of 0.
  mProfile->SendVoipHello(connection);
  ZOAvatar* first = AddLocalPlayer(0);
  // Controller 1 is left empty on purpose: the hello packs the channels without a gap, so it
  // carries the count 2 followed by 12 and 30.
  ZOAvatar* third = AddLocalPlayer(2);
  first->mNetChannelIndex = 12;
  third->mNetChannelIndex = 30;
  mProfile->SendVoipHello(connection);
  StepFrames(3);
  std::vector<ZTBytes> hellos;
  // Other messages reach the peer too, so the hellos are picked by their first byte, and the empty
  // test has to come before that byte is read.
  for (const ZTBytes& message : Received(peer, 0))
    if (!message.empty() && message[0] == PKT_TYPE_VOIP_HELLO)
      hellos.push_back(message);
  ASSERT_EQ(hellos.size(), 2u);
  EXPECT_EQ(hellos[0], ZTBytes(ZTByteWriter().U8(PKT_TYPE_VOIP_HELLO).U32(0)));
  EXPECT_EQ(hellos[1], ZTBytes(ZTByteWriter().U8(PKT_TYPE_VOIP_HELLO).U32(2).U32(12).U32(30)));
  ASSERT_FALSE(log.Lines().empty());
  // A reverse search limited to position 0 is a starts-with test; the address that follows is left
  // unchecked.
  EXPECT_EQ(log.Lines()[0].rfind(u"Sending VOIP_HELLO to IP: ", 0), 0u);
}
