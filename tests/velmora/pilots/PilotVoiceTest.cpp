// The pilot's voice: each tick the frame the voice layer captured goes, whole, to every
// connection, or only to team mates' connections while team speak is on; nothing goes without
// a net manager, with voice chat not allowed or with nothing captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "tests/velmora/pilots/PilotFixture.h"

namespace
{
// A captured frame: its 16-bit length, then the bytes.
const uint8 kFrame[] = {3, 0, 0xA1, 0xB2, 0xC3};
bool sHasFrame = true;
int32 sAsked = 0;

int32 CapturedFrame(int32, const uint8** outFrame, int32* outLength)
{
  ++sAsked;
  *outFrame = sHasFrame ? kFrame : nullptr;
  *outLength = sHasFrame ? int32(sizeof(kFrame)) : 0;
  return sHasFrame ? 1 : 0;
}

class PilotVoiceTest : public ZTPilotTest
{
protected:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    mSavedHooks = gVoiceLayerHooks;
    gVoiceLayerHooks.mGetLocalVoiceData = &CapturedFrame;
    sHasFrame = true;
    sAsked = 0;
    // A friend's connection, a foe's and one without an avatar.
    for (int32 i = 0; i < 3; ++i)
      mConnections.push_back(EngineConnectionTo(ConnectPeer()));
    for (int32 i = 0; i < 2; ++i)
    {
      ZOAvatar* other = MakeAvatar(true);
      other->mFaction = i == 0 ? mAvatar->mFaction : mAvatar->mFaction + 1;
      other->mConnection = mConnections[i];
    }
  }
  void TearDown() override
  {
    gVoiceLayerHooks = mSavedHooks;
    if (gZarnith)
      gZarnith->mTeamSpeakOnly = 0;
    mProfile->mVoiceChatAllowed = true;
    ZTPilotTest::TearDown();
  }

  // Which connections now hold exactly the frame (none hold anything else).
  std::vector<bool> Gained()
  {
    std::vector<bool> gained;
    for (ZUNetConnection* connection : mConnections)
    {
      const ZUArray<uint8>& data = connection->mVoiceData;
      const bool whole = data.GetLength() == int32(sizeof(kFrame)) &&
                         std::equal(kFrame, kFrame + sizeof(kFrame), data.GetBasePtr());
      EXPECT_TRUE(whole || data.IsEmpty());
      gained.push_back(whole);
      connection->mVoiceData.Clear();
    }
    return gained;
  }

  ZCVoiceLayerHooks mSavedHooks = {};
  std::vector<ZUNetConnection*> mConnections;
};

TEST_F(PilotVoiceTest, TheFrameGoesToEveryConnectionOrToTeamMatesOnly)
{
  for (ZUNetConnection* connection : mConnections)
    ASSERT_NE(connection, nullptr);
  struct Case
  {
    const char* mName;
    int32 mTeamSpeakOnly;
    std::vector<bool> mGained;
  };
  const Case cases[] = {
      {"everyone", 0, {true, true, true}},
      {"team speak only: the friend's connection", 1, {true, false, false}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gZarnith->mTeamSpeakOnly = c.mTeamSpeakOnly;
    mBrain->UpdateAvatarNetStats();
    EXPECT_EQ(Gained(), c.mGained);
  }
}

TEST_F(PilotVoiceTest, NothingGoesWithoutNetManagerPermissionOrFrame)
{
  const std::vector<bool> none = {false, false, false};
  // Not allowed: the voice layer is not even asked for a frame.
  mProfile->mVoiceChatAllowed = false;
  mBrain->SendVoicePackets();
  EXPECT_EQ(sAsked, 0);
  EXPECT_EQ(Gained(), none);
  mProfile->mVoiceChatAllowed = true;
  sHasFrame = false;
  mBrain->SendVoicePackets();
  EXPECT_EQ(sAsked, 1);
  EXPECT_EQ(Gained(), none);
  sHasFrame = true;
  ZUNetManager* manager = ZUNetManager::sInstance;
  ZUNetManager::sInstance = nullptr;
  mBrain->SendVoicePackets();
  ZUNetManager::sInstance = manager;
  EXPECT_EQ(sAsked, 1);
  EXPECT_EQ(Gained(), none);
}
}  // namespace
