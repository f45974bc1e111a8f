// The idle tick done the plainest way: records the size of an entity and of its one donk, each
// allocated on its own as the object system does. Per record it does what an idle entity's tick
// decides and a donk's per-frame update writes: the time to live and movement checks, then the
// donk's skip flags from its own and its owner's state. No virtual call, nothing of the engine.
// The anchor program times it alone; the sector benchmark times it beside the engine's tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

struct ZBDonkHead
{
  uint32_t mSkipFlags;
  int32_t mIsMovementColliding;
  int32_t mInvisible;
  void* mAttachmentParent;
  struct ZBEntityHead* mOwner;
};

struct ZBEntityHead
{
  float mTimeToLive;
  int32_t mEverMoves;
  uint32_t mFlags;
  int32_t mInvisible;
  int32_t mEditorInvisible;
  ZBDonkHead* mDonk;
};

class ZBPlainRecordLoop
{
public:
  ZBPlainRecordLoop(int64_t inCount, size_t inEntityBytes, size_t inDonkBytes)
  {
    for (int64_t i = 0; i < inCount; ++i)
    {
      mMemory.emplace_back(new char[inEntityBytes]());
      auto* entity = new (mMemory.back().get()) ZBEntityHead{};
      mMemory.emplace_back(new char[inDonkBytes]());
      entity->mDonk = new (mMemory.back().get()) ZBDonkHead{};
      entity->mDonk->mOwner = entity;
      entity->mDonk->mIsMovementColliding = 1;
      mEntities.push_back(entity);
    }
  }

  // One pass; answers the donks updated.
  int64_t Run()
  {
    int64_t updated = 0;
    for (ZBEntityHead* entity : mEntities)
    {
      if (entity->mTimeToLive != 0.0f || entity->mEverMoves || (entity->mFlags & 1u))
        continue;
      ZBDonkHead* donk = entity->mDonk;
      if (!donk)
        continue;
      uint32_t flags = donk->mSkipFlags & 2u;
      if (donk->mOwner)
        flags |= (donk->mOwner->mEditorInvisible ? 512u : 0u) | (donk->mOwner->mInvisible ? 64u : 0u);
      flags |= donk->mIsMovementColliding ? 0u : 32u;
      flags |= donk->mInvisible ? 64u : 0u;
      donk->mSkipFlags = flags;
      ++updated;
    }
    return updated;
  }

private:
  std::vector<std::unique_ptr<char[]>> mMemory;
  std::vector<ZBEntityHead*> mEntities;
};
