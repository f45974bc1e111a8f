// The memory usage report and the stream-buffer report, line for line: the 2 KB limit, the
// order of equal totals, the three kinds of target, and the open streams of loaded containers.
#include "foundation/core/MemoryUsageReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object/GarbageCollecting.h"
#include "tests/common/ContainerTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// ZTMRBlock names its array mBytes too, because Sized() fills that member for whichever class it
// is given.
#define ZTMRBLOB_MEMBERS(X) X(Member, ZUArray<uint8>, mBytes, ZREFL_PRIM(Byte), 0x0)

class ZTMRBlob : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTMRBLOB_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTMRBlob)
};

#define ZTMRSUBBLOB_MEMBERS(X) X(Member, int32, mExtra, ZREFL_PRIM(Int), 0x0)

class ZTMRSubBlob : public ZTMRBlob
{
public:
  ZREFL_DECLARE_MEMBERS(ZTMRSUBBLOB_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTMRSubBlob)
};

#define ZTMRBLOCK_MEMBERS(X) X(Member, ZUArray<uint8>, mBytes, ZREFL_PRIM(Byte), 0x0)

// Unrelated to ZTMRBlob though it has the same member, so a report on ZTMRBlob must leave it out
// while ZTMRSubBlob is counted.
class ZTMRBlock : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTMRBLOCK_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTMRBlock)
};

ZREFL_DEFINE_CLASS(ZTMRBlob, ZTMRBLOB_MEMBERS)
ZREFL_DEFINE_CLASS(ZTMRSubBlob, ZTMRSUBBLOB_MEMBERS)
ZREFL_DEFINE_CLASS(ZTMRBlock, ZTMRBLOCK_MEMBERS)

namespace
{
// Both notes open a report on a target that was found; a name that is not found gives its own
// single line without them. The tests compare whole lines, so a change of wording in the report
// must be made here too.
const std::u16string kNote1 =
    u"Note that Dump Memory Usage only dumps serializable- it can't read through Pointer Mirrors so you're "
    u"on your "
    u"own tracking that stuff";
const std::u16string kNote2 = u"Also, we only list things that take up more than 1KB";

// Keeps a list of what each test makes, so that the objects can be sized exactly, reported on and
// dropped again before the next test counts its own.
class MemoryReportTest : public ZTContainerTest
{
protected:
  void SetUp() override
  {
    ZTContainerTest::SetUp();
    // Remembers which ZOObject class the three test classes were registered under. They are
    // registered again when that class object has changed, and not for each test.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTMRBlob>(u"ZTMRBlob", ZOObject::sClass);
      // ZTMRBlob has to be registered first, since its sClass is passed here as the base class.
      ZFRegisterCodeClass<ZTMRSubBlob>(u"ZTMRSubBlob", ZTMRBlob::sClass);
      ZFRegisterCodeClass<ZTMRBlock>(u"ZTMRBlock", ZOObject::sClass);
    }
    // Only the streams this test opens count.
    for (ZOObject* object : ZOObject::sObjectTable)
    {
      // Slots of the object table can be null, so the pointer is tested before its class is asked
      // for.
      if (object && object->IsOfClass(ZOContainer::sClass))
        static_cast<ZOContainer*>(object)->CloseStream();
    }
  }

  void TearDown() override
  {
    // Gone before the next test: a class's report counts every live object of it.
    for (ZOObject* object : mMade)
    {
      object->SetIsRoot(false);
      object->SetIsGarbage(true);
    }
    // Runs after the whole list has been marked, and before the base fixture tears down what the
    // objects live in.
    ZFCollectGarbage();
    ZTContainerTest::TearDown();
  }

  // An object of the class whose reflected size is exactly inBytes.
  template <class T>
  T* Sized(ZOObject* inContainer, int32 inBytes)
  {
    // The fresh object is measured while its array is empty and the array then takes the
    // difference, one byte for each element. If the empty object measured 100 bytes, a request for
    // 2048 would insert 1948. Measuring again proves that the array adds no spare capacity to the
    // figure.
    T* object = static_cast<T*>(
        ZFCreateObject(T::sClass, ZTUniqueID(u"Sized"), inContainer, ZO_NO_TEMPLATE, nullptr, 0));
    const int32 base = static_cast<int32>(T::sClass->CalcMemoryUsage(object));
    EXPECT_LE(base, inBytes);
    object->mBytes.InsertZeroed(0, inBytes - base);
    EXPECT_EQ(static_cast<int32>(T::sClass->CalcMemoryUsage(object)), inBytes);
    mMade.push_back(object);
    return object;
  }

  // Each call gives a separate container, entered in mMade so that TearDown drops it along with
  // its contents.
  ZOContainer* Box()
  {
    ZOContainer* box = MakeContainer(u"ReportBox", false);
    mMade.push_back(box);
    return box;
  }

  // Returns just the lines this one dump added: the log's length is noted first and the lines from
  // there on are copied, so earlier output does not matter.
  std::vector<std::u16string> Report(ZOObject* inTarget)
  {
    const size_t before = mLog.Lines().size();
    ZFDumpMemoryUsage(inTarget);
    return std::vector<std::u16string>(mLog.Lines().begin() + static_cast<long>(before), mLog.Lines().end());
  }

  // Holds plain pointers for TearDown to mark; the collector does the freeing, so nothing here may
  // be deleted by hand.
  std::vector<ZOObject*> mMade;
};

// The third line of a report on a container, after the two notes.
std::u16string Heading(ZOObject* inContainer)
{
  return u"Dumping current Main Memory Usage for loaded objects in " +
         std::u16string(inContainer->GetName().GetCString());
}

TEST_F(MemoryReportTest, ClassesAboveTwoKilobytesAreListedAndTheRestSummed)
{
  struct Case
  {
    const char* name;
    // The order matters: classes with equal totals are expected in the order in which their first
    // objects were made.
    std::vector<std::pair<bool, int32>> objects;  // (is a blob, bytes), in table order
    std::vector<std::u16string> lines;            // after the notes and the heading
  };
  // Sizes are cut down to whole KB, and the grand total is cut from the bytes, not added up from
  // the printed figures. In the third case the blocks make 1024 + 1025 = 2049 bytes, just over the
  // limit, and the blobs 1500 + 100 = 1600, shown as 1KB; together 3649 bytes give 3KB. In the
  // fourth, 4KB and 2KB are listed but 8000 bytes give 7KB.
  const Case cases[] = {
      {"exactly 2048 bytes is unlisted",
       {{true, 2048}},
       {u"1 Objects of unlisted classes individually taking up less than 2 KB take a total of 2KB",
        u"This gives a total of 1 objects taking up 2KB"}},
      {"2049 bytes is listed as 2KB",
       {{true, 2049}},
       {u"1 0bjects of class ZTMRBlob take a total of 2KB",
        u"This gives a total of 1 objects taking up 2KB"}},
      {"a class is totalled over its objects",
       {{false, 1024}, {true, 1500}, {false, 1025}, {true, 100}},
       {u"2 0bjects of class ZTMRBlock take a total of 2KB",
        u"2 Objects of unlisted classes individually taking up less than 2 KB take a total of 1KB",
        u"This gives a total of 4 objects taking up 3KB"}},
      {"largest first",
       {{false, 3000}, {true, 5000}},
       {u"1 0bjects of class ZTMRBlob take a total of 4KB",
        u"1 0bjects of class ZTMRBlock take a total of 2KB",
        u"This gives a total of 2 objects taking up 7KB"}},
      {"equal totals keep the order of their first objects",
       {{false, 3000}, {true, 3000}},
       {u"1 0bjects of class ZTMRBlock take a total of 2KB",
        u"1 0bjects of class ZTMRBlob take a total of 2KB",
        u"This gives a total of 2 objects taking up 5KB"}},
      {"no objects", {}, {u"This gives a total of 0 objects taking up 0KB"}},
  };
  for (const Case& c : cases)
  {
    // A new container for each case, because the objects of earlier cases stay alive until
    // TearDown.
    ZOContainer* box = Box();
    for (const auto& object : c.objects)
    {
      if (object.first)
        Sized<ZTMRBlob>(box, object.second);
      else
        Sized<ZTMRBlock>(box, object.second);
    }
    std::vector<std::u16string> expected = {kNote1, kNote2, Heading(box)};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Report(box), expected) << c.name;
  }
}

TEST_F(MemoryReportTest, AContainerCountsItsWholeTreeAndNotItself)
{
  ZOContainer* box = Box();
  ZOContainer* inner = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZTUniqueID(u"Inner"), box, ZO_NO_TEMPLATE, nullptr, 0));
  mMade.push_back(inner);
  // Sits one container deeper than the target, so it is counted only if the report walks the whole
  // tree.
  Sized<ZTMRBlob>(inner, 3000);
  ZTMRBlob* dropped = Sized<ZTMRBlob>(box, 9000);
  // Garbage objects are left out even before a collection has removed them; counting this one
  // would add 9000 bytes to the class.
  dropped->SetIsGarbage(true);
  Sized<ZTMRBlob>(Box(), 9000);
  const std::vector<std::u16string> lines = Report(box);
  // Two notes, the heading, the blob line, a line for unlisted classes and the total. The unlisted
  // object is the inner container; the outer one is the target and does not count.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], u"1 0bjects of class ZTMRBlob take a total of 2KB");
  // A match at position 0 tests the start of the line alone, since the size of a container object
  // is not fixed by this test.
  EXPECT_EQ(lines[4].rfind(u"1 Objects of unlisted classes", 0), 0u) << ZTestNarrow(lines[4]);
  EXPECT_EQ(lines[5].rfind(u"This gives a total of 2 objects", 0), 0u) << ZTestNarrow(lines[5]);
}

TEST_F(MemoryReportTest, AClassCountsItsSubclassesAndAPlainObjectGivesItsSize)
{
  // The two blobs tie at 4000 bytes, so the subclass comes first because it was made first. Each
  // shows as 3KB and the 8000 together as 7KB, while the 9000 bytes of the block are missing.
  ZOContainer* box = Box();
  Sized<ZTMRSubBlob>(box, 4000);
  Sized<ZTMRBlob>(box, 4000);
  Sized<ZTMRBlock>(box, 9000);
  // Blobs of earlier tests are dropped, so these two are the only ones.
  EXPECT_EQ(
      Report(ZTMRBlob::sClass),
      (std::vector<std::u16string>{
          kNote1, kNote2, u"Dumping current Main Memory Usage for loaded objects of base class ZTMRBlob",
          u"1 0bjects of class ZTMRSubBlob take a total of 3KB",
          u"1 0bjects of class ZTMRBlob take a total of 3KB",
          u"This gives a total of 2 objects taking up 7KB"}));

  // One byte short of 5 KB, so the size must be cut to 4KB and not rounded up.
  ZTMRBlob* one = Sized<ZTMRBlob>(box, 5119);
  const std::u16string path = one->GetFullPath().GetCString();
  EXPECT_EQ(Report(one), (std::vector<std::u16string>{kNote1, kNote2, u"Sife of " + path + u" is 4KB"}));
}

TEST_F(MemoryReportTest, ConsoleCommandReportsTheObjectItNames)
{
  ZOContainer* box = Box();
  ZTMRBlob* one = Sized<ZTMRBlob>(box, 2048);
  const std::u16string path = one->GetFullPath().GetCString();
  struct Case
  {
    std::u16string arguments;
    std::u16string firstLineAfterNotes;
  };
  // Empty arguments mean all loaded objects, spaces around a path are ignored, and the bare name
  // of a container gives the container report.
  const Case cases[] = {
      {u"", u"Dumping current Main Memory Usage for all loaded objects"},
      {u"  " + path + u" ", u"Sife of " + path + u" is 2KB"},
      {std::u16string(box->GetName().GetCString()), Heading(box)},
  };
  for (const Case& c : cases)
  {
    const size_t before = mLog.Lines().size();
    ZFConsoleDumpMemoryUsage(c.arguments.c_str());
    // Has to stop the test on failure, as the next line reads the third new line by index.
    ASSERT_GE(mLog.Lines().size(), before + 3) << ZTestNarrow(c.arguments);
    EXPECT_EQ(mLog.Lines()[before + 2], c.firstLineAfterNotes) << ZTestNarrow(c.arguments);
  }
  const size_t before = mLog.Lines().size();
  ZFConsoleDumpMemoryUsage(u"NoSuchBox.NoSuchThing_5");
  EXPECT_EQ(std::vector<std::u16string>(mLog.Lines().begin() + static_cast<long>(before), mLog.Lines().end()),
            std::vector<std::u16string>{u"Unable to find object NoSuchBox.NoSuchThing_5"});
}

TEST_F(MemoryReportTest, StreamBufferReportCountsOpenInputStreams)
{
  // Runs the report, checks that it logged exactly one line and returns that line.
  auto line = [this]
  {
    const size_t before = mLog.Lines().size();
    ZFDumpStreamBufferSize();
    EXPECT_EQ(mLog.Lines().size(), before + 1);
    return mLog.Lines().back();
  };
  // Zero is certain here because SetUp closed the streams of the containers that were already
  // loaded.
  EXPECT_EQ(line(),
            u"0 open Input stream buffers are using 0 KB ( or actually if you're checkin on the pc then the "
            u"ps3 will use only 0KB )");

  // Two saved containers, loaded again: each keeps its file open with its read buffer.
  std::vector<ZOContainer*> loaded;
  for (int i = 0; i < 2; ++i)
  {
    ZOContainer* level = MakeContainer(u"StreamLevel");
    level->SetFlags(EOF_IsLoadedForEditing);
    Sized<ZTMRBlob>(level, 100);
    ASSERT_EQ(level->Save(EFSM_UpdatingContainers), 1);
    Forget(level);
    ZOContainer* fresh = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, level->mID, nullptr, nullptr, nullptr, 0));
    mMade.push_back(fresh);
    fresh->Load();
    // The counts below rest on loading leaving the stream open, so there is no point in going on
    // without one.
    ASSERT_NE(fresh->mStream, nullptr);
    loaded.push_back(fresh);
  }
  // Each read buffer counts 512 KB, or 64 KB in the second figure, so two give 1024 and 128.
  EXPECT_EQ(line(),
            u"2 open Input stream buffers are using 1024 KB ( or actually if you're checkin on the pc then "
            u"the ps3 will use only 128KB )");
  // A stream without its buffer still counts as open, but its buffer does not.
  loaded[1]->mStream->ReleaseBuffers();
  EXPECT_EQ(line(),
            u"2 open Input stream buffers are using 512 KB ( or actually if you're checkin on the pc then "
            u"the ps3 will use only 64KB )");
  // A dropped container is not counted.
  loaded[0]->SetIsGarbage(true);
  // The container just dropped was the one that still had its buffer. What remains is the open
  // stream without a buffer, hence one stream and 0 KB.
  EXPECT_EQ(line(),
            u"1 open Input stream buffers are using 0 KB ( or actually if you're checkin on the pc then "
            u"the ps3 will use only 0KB )");
  // What was loaded goes with its containers: later reports count no blob of this test.
  for (ZOContainer* container : loaded)
    Forget(container);
}
}  // namespace
