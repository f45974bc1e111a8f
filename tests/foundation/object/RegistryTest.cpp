// The named-object registry: roots by name, paths below them, replacement, removal, and
// registrations from other threads while names are looked up.
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/LogCapture.h"
#include "tests/common/MemberVarTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{

// Each test gets a registry of its own, not the global one, with a single root, "Player". That
// object offers a plain value, a nested record and a pointer to another object, so paths of each
// kind can be resolved through it.
class RegistryTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterMemberVarTestTypesOnce(); }

  void SetUp() override
  {
    mPlayer = ZTMake<ZTHolder>(u"Player");
    mPlayer->mValue = 11;
    mPlayer->mInner.mDepth = 4;
    // The item is created inside the player and also referenced by it, which lets
    // Player.mBest.mName cross a pointer.
    mPlayer->mBest = ZTMake<ZTItem>(u"Item", mPlayer);
    mPlayer->mBest->mName = ZUString(u"Sword");
    mRegistry.Register(u"Player", mPlayer);
  }

  std::u16string Value(const ZChar* inPath)
  {
    // Starts with a text no lookup should return, so a call that writes nothing can be told from
    // one that writes an empty string.
    ZUString text(u"unchanged");
    mRegistry.GetValueAsString(inPath, text);
    return ZTText(text);
  }

  ZUNamedObjectRegistry mRegistry;
  ZTHolder* mPlayer = nullptr;
};

TEST_F(RegistryTest, PathsFromRoots)
{
  struct Case
  {
    const ZChar* path;
    const char16_t* text;
  };
  // Two failures look different: an unknown root gives the whole path back as text, while a known
  // root with an unknown member gives an empty string.
  const Case cases[] = {
      {u"mValue", u"11"},  // no dot: a member of "Player"
      {u"Player.mValue", u"11"},
      {u"Player.mInner.mDepth", u"4"},  // the root is the first part only
      {u"Player.mBest.mName", u"Sword"},
      {u"Nobody.mValue", u"Nobody.mValue"},
      {u"player.mValue", u"player.mValue"},  // names are case-sensitive
      {u"Player.mNowhere", u""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Value(c.path), c.text) << ZTestNarrow(c.path);
  }

  // A path without a dot falls back to "Player", which is missing here, so the path itself comes
  // back.
  ZUNamedObjectRegistry empty;
  ZUString text;
  empty.GetValueAsString(u"mValue", text);
  EXPECT_EQ(ZTText(text), u"mValue");
}

// A root nobody registered may be answered by the installed answer, which gets the root's name
// and the rest of the path; a root that is registered never reaches it.
TEST_F(RegistryTest, AnUnregisteredRootAsksTheInstalledAnswer)
{
  static std::vector<std::u16string> sAsked;
  sAsked.clear();
  // Records each question as root and remaining path joined by a bar. It answers only for Ghost;
  // returning false leaves the registry's usual answer, the path itself.
  mRegistry.mUnregisteredRootText = [](const ZUString& inRoot, const ZChar* inMemberPath, ZUString& outText) {
    sAsked.push_back(ZTText(inRoot) + u"|" + inMemberPath);
    if (ZTText(inRoot) != u"Ghost")
      return false;
    outText = ZUString(u"boo");
    return true;
  };
  mRegistry.Register(u"Player", nullptr);  // registered as null counts as absent
  // The last row shows that the default root is filled in before the question is asked: mValue
  // arrives as Player and mValue.
  const struct
  {
    const ZChar* path;
    const char16_t* text;
    const char16_t* asked;
  } cases[] = {
      {u"Ghost.mBrain.mValue", u"boo", u"Ghost|mBrain.mValue"},
      {u"Nobody.mValue", u"Nobody.mValue", u"Nobody|mValue"},
      {u"mValue", u"mValue", u"Player|mValue"},
  };
  for (const auto& c : cases)
  {
    sAsked.clear();
    EXPECT_EQ(Value(c.path), c.text) << ZTestNarrow(c.path);
    EXPECT_EQ(sAsked, std::vector<std::u16string>{c.asked}) << ZTestNarrow(c.path);
  }
  // With the root back, even a member that does not exist must not lead to a question.
  mRegistry.Register(u"Player", mPlayer);
  sAsked.clear();
  EXPECT_EQ(Value(u"Player.mNowhere"), u"");
  EXPECT_TRUE(sAsked.empty());
}

TEST_F(RegistryTest, MemberAddresses)
{
  void* address = nullptr;
  ZODataType* type = nullptr;
  mRegistry.GetMemberAddress(u"Player.mInner.mDepth", address, type);
  EXPECT_EQ(address, &mPlayer->mInner.mDepth);
  EXPECT_EQ(type, ZREFL_PRIM(Int));
  // For a pointer member the address is that of the pointer field, not of the item, while the type
  // is the class it points to.
  mRegistry.GetMemberAddress(u"mBest", address, type);
  EXPECT_EQ(address, &mPlayer->mBest);
  EXPECT_EQ(type, ZTItem::sClass);
  // Both outputs still hold the previous result, so the nulls prove that a failed lookup
  // overwrites them.
  mRegistry.GetMemberAddress(u"Nobody.mValue", address, type);
  EXPECT_EQ(address, nullptr);
  EXPECT_EQ(type, nullptr);
  mRegistry.GetMemberAddress(u"Player.mNowhere", address, type);
  EXPECT_EQ(address, nullptr);
  EXPECT_EQ(type, nullptr);
}

TEST_F(RegistryTest, ReplacingKeepsOneEntryPerName)
{
  ZTHolder* other = ZTMake<ZTHolder>(u"Player");
  other->mValue = 99;
  mRegistry.Register(u"Team", mPlayer);
  mRegistry.Register(u"Player", other);
  // Three registrations, counting the one in SetUp, but two names: the second "Player" replaced
  // the first. "Team" still leads to the old object, since only the entry was replaced.
  EXPECT_EQ(mRegistry.mEntries.GetLength(), 2);
  EXPECT_EQ(Value(u"Player.mValue"), u"99");
  EXPECT_EQ(Value(u"Team.mValue"), u"11");
  mRegistry.Clear();
  EXPECT_EQ(Value(u"Team.mValue"), u"Team.mValue");
}

TEST_F(RegistryTest, CollectorRemovesEntriesOfObjectsItWillFree)
{
  ZTHolder* doomed = ZTMake<ZTHolder>(u"Doomed");
  ZTHolder* kept = ZTMake<ZTHolder>(u"Kept");
  mRegistry.Register(u"Doomed", doomed);
  mRegistry.Register(u"Kept", kept);
  mRegistry.Register(u"Nothing", nullptr);
  // Any one of these flags is enough to keep an entry. Player is given the reached flag and Kept
  // the old-generation flag, Doomed loses all three, and the null entry goes too.
  const uint32 survivor = EOF_IsRoot | EOF_IsReached | EOF_IsOldGeneration;
  mPlayer->SetFlags(EOF_IsReached);
  kept->SetFlags(EOF_IsOldGeneration);
  doomed->ClearFlags(survivor);
  mRegistry.RemoveEntriesWithoutFlags(survivor);
  ASSERT_EQ(mRegistry.mEntries.GetLength(), 2);
  EXPECT_EQ(ZTText(mRegistry.mEntries[0].mName), u"Player");
  EXPECT_EQ(ZTText(mRegistry.mEntries[1].mName), u"Kept");
}

// Loader threads register while the main thread reads: every access must hold the lock, or a
// read can meet the entry array while an append moves it.
TEST_F(RegistryTest, RegistrationsFromOtherThreadsDuringLookups)
{
  // The thread manager is global; the test creates it only when there is none, and destroys only
  // what it created.
  const bool ownsManager = gThreadManager == nullptr;
  if (ownsManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  struct Shared
  {
    ZUNamedObjectRegistry* registry;
    ZOObject* object;
    // Hands each thread its own block of names: the first to arrive gets Root0 to Root299, the
    // second Root1000 to Root1299.
    std::atomic<int> started{0};
  } shared{&mRegistry, mPlayer};
  auto body = [](ZUPlatformThread* inThread)
  {
    Shared* s = static_cast<Shared*>(inThread->mUserData);
    const int first = s->started.fetch_add(1) * 1000;
    for (int i = 0; i < 300; ++i)
    {
      const ZUString name = ZUString::Format(u"Root%d", first + i);
      s->registry->Register(name.GetCString(), s->object);
    }
  };
  ZUPlatformThread* a = gThreadManager->CreateThread(body, u"LoaderA", &shared, ETF_Waitable);
  ZUPlatformThread* b = gThreadManager->CreateThread(body, u"LoaderB", &shared, ETF_Waitable);
  // Reads while the threads append. The entry for "Player" never changes, so any other text means
  // a read met a half-moved array.
  for (int i = 0; i < 300; ++i)
  {
    EXPECT_EQ(Value(u"Player.mValue"), u"11");
  }
  // Both threads use the shared struct on this stack frame, so they have to finish before the test
  // goes on to count and return.
  a->WaitAndDestroy(100000);
  b->WaitAndDestroy(100000);
  // One entry from SetUp and 300 from each of the two threads.
  EXPECT_EQ(mRegistry.mEntries.GetLength(), 601);
  EXPECT_EQ(Value(u"Root1299.mValue"), u"11");
  // The lock is released, and seen to be empty, before the manager may be destroyed.
  mRegistry.ReleaseLock();
  EXPECT_EQ(mRegistry.mLock.load(), nullptr);
  if (ownsManager)
  {
    ZFDestroyThreadManager();
  }
}

}  // namespace
