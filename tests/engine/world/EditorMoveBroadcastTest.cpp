// An entity moved in the editor while the game socket is open tells every connection, in one
// object update by name (kind 1: its path, the count 2, then mLocation and mRotation), which
// another editor applies to its own copy of the entity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/StreamFormat.h"
#include "tests/engine/session/SessionFixture.h"

namespace
{
class EditorMoveBroadcastTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    mSavedEditor = gIsEditor;
    gIsEditor = 1;
  }
  void TearDown() override
  {
    gIsEditor = mSavedEditor;
    ZTSessionTest::TearDown();
  }

  std::vector<ZTBytes> UpdatesFor(ZTSessionPeer* inPeer)
  {
    std::vector<ZTBytes> updates;
    for (const ZTBytes& message : Received(inPeer, 0))
      if (!message.empty() && message[0] == PKT_TYPE_UPDATE_OBJECT_BY_NAME)
        updates.push_back(message);
    return updates;
  }

  int32 mSavedEditor = 0;
};

TEST_F(EditorMoveBroadcastTest, AnEditorMoveSendsOneUpdateToEveryConnection)
{
  ZTSessionPeer* peers[2] = {ConnectPeer(), ConnectPeer()};
  ZEEntity* entity = mEntities[1];
  entity->mLocation = ZCVector3(3.0f, -4.0f, 5.5f);
  entity->mRotation = ZCEulerRot(100, 200, 300);
  NetChannel* channel = EngineConnectionTo(peers[0])->GetChannel(0);
  ASSERT_NE(channel, nullptr);
  const uint32 unreliable = channel->mNextUnreliableSendSeq;
  const uint32 reliable = channel->mNextReliableSendSeq;
  entity->OnTransformChanged(true);
  // The update goes unreliable: a lost edit is overtaken by the next one.
  EXPECT_EQ(channel->mNextUnreliableSendSeq, unreliable + 1);
  EXPECT_EQ(channel->mNextReliableSendSeq, reliable);
  StepFrames(3);

  for (ZTSessionPeer* peer : peers)
  {
    const std::vector<ZTBytes> updates = UpdatesFor(peer);
    ASSERT_EQ(updates.size(), 1u);
    const ZTBytes& update = updates[0];
    // The path and the count, read as the receiving editor reads them.
    ZUBasePacketInputStream stream(update.data() + 1, uint32(update.size() - 1), nullptr, 1);
    ZUString path;
    ZFSerializeString(&stream, path);
    EXPECT_EQ(path, entity->GetFullPath());
    uint32 count = 0;
    stream.Serialize32Bits(count);
    EXPECT_EQ(count, 2u);
  }

  // Another editor holding the entity elsewhere takes the place and turn from it.
  const ZTBytes update = UpdatesFor(peers[0])[0];
  entity->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  entity->mRotation = ZCEulerRot(0, 0, 0);
  EXPECT_TRUE(DeliverDirect(mEngine, EngineConnectionTo(peers[0]), update));
  EXPECT_EQ(entity->mLocation, ZCVector3(3.0f, -4.0f, 5.5f));
  EXPECT_TRUE(entity->mRotation.mPitch == 100 && entity->mRotation.mYaw == 200 && entity->mRotation.mRoll == 300);

  // A move that is not broadcast (as the received one was applied) sends nothing more.
  StepFrames(3);
  EXPECT_EQ(UpdatesFor(peers[1]).size(), 1u);
}
}  // namespace
