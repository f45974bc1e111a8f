// The stored object format at scale: writing and reading a container of 10k objects of 20
// stored members each (through the file streams, page cache), and the link pass alone over
// 10k references to live objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/core/CRC.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"
#include "tests/common/StreamTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Twenty members mixing plain numbers, strings, records, an identifier, an array and object
// references, so one object exercises many kinds of stored value. The list is used for both the
// declaration and the class definition.
#define ZBSTREAMOBJECT_MEMBERS(X)                         \
  X(Member, int32, mI0, ZREFL_PRIM(Int), 0x0)                \
  X(Member, int32, mI1, ZREFL_PRIM(Int), 0x0)                \
  X(Member, int32, mI2, ZREFL_PRIM(Int), 0x0)                \
  X(Member, int32, mI3, ZREFL_PRIM(Int), 0x0)                \
  X(Member, uint32, mU0, ZREFL_PRIM(UInt), 0x0)              \
  X(Member, uint32, mU1, ZREFL_PRIM(UInt), 0x0)              \
  X(Member, float, mF0, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mF1, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mF2, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mF3, ZREFL_PRIM(Float), 0x0)              \
  X(Member, int32, mB0, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, double, mD0, ZREFL_PRIM(Double), 0x0)            \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)        \
  X(Member, ZUString, mLabel, ZREFL_PRIM(String), 0x0)       \
  X(Member, ZCVector3, mPlace, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mSpeed, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZUID, mTag, ZREFL_PRIM(ID), 0x0)                 \
  X(Member, ZUArray<int32>, mValues, ZREFL_PRIM(Int), 0x0)   \
  X(Member, ZOObject*, mNext, ZREFL_CLASS(ZOObject), 0x0)    \
  X(Member, ZOObject*, mOther, ZREFL_CLASS(ZOObject), 0x0)

class ZBStreamObject : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBSTREAMOBJECT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBStreamObject)
};
ZREFL_DEFINE_CLASS(ZBStreamObject, ZBSTREAMOBJECT_MEMBERS)

namespace
{
const int kNumObjects = 10000;

// Prepares the object model only if none exists, then registers the benchmark class once per
// model. Other benchmarks in the same program may have built the tables already, or may rebuild
// them.
void InitOnce()
{
  static ZOClass* sBound = nullptr;
  if (!ZOObject::sClass)
  {
    ZFInitCRCTable();
    ZFInitIDTable();
    ZFInitObjectTables();
  }
  // sBound remembers the root class that the registration was made under. A different
  // ZOObject::sClass means the model was rebuilt, and the class has to be registered again.
  if (sBound == ZOObject::sClass)
    return;
  sBound = ZOObject::sClass;
  ZFRegisterCodeClass<ZBStreamObject>(u"ZBStreamObject", ZOObject::sClass);
}

ZUID NewContainerID()
{
  // Counts up for the whole process, giving BenchBox_1, BenchBox_2 and so on, so containers made
  // by different benchmarks and iterations get different names.
  static int sCounter = 0;
  std::u16string text = u"BenchBox_";
  for (char c : std::to_string(++sCounter))
    text += char16_t(c);
  return ZUID(text.c_str(), 1);
}

// A container of kNumObjects objects, each referring to the next and to one further away.
std::vector<ZOObject*> MakeObjects(ZOContainer*& outBox)
{
  // Hands the container back through outBox while the objects are returned in creation order,
  // which the link and decode benchmarks rely on when they match table rows to objects.
  outBox = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, NewContainerID(), nullptr, nullptr, nullptr, 0));
  outBox->SetIsRoot(true);
  std::vector<ZOObject*> objects;
  for (int i = 0; i < kNumObjects; ++i)
  {
    ZBStreamObject* object = static_cast<ZBStreamObject*>(
        ZFCreateObject(ZBStreamObject::sClass, ZUID(u"Thing_1", 2), outBox, ZO_NO_TEMPLATE, nullptr, 0));
    // A container does not keep its objects alive: these outlive the read benchmark's collections.
    object->SetIsRoot(true);
    // The index is stored in mI0 so that BM_StreamDecode can tell whether row i was read into
    // object i.
    object->mI0 = i;
    object->mI1 = i * 3;
    object->mI2 = -i;
    object->mI3 = 7;
    object->mU0 = 0xDEADBEEF;
    object->mU1 = uint32(i);
    object->mF0 = float(i) * 0.5f;
    object->mF1 = 1.0f;
    object->mF2 = 2.0f;
    object->mF3 = 3.0f;
    object->mB0 = i & 1;
    object->mD0 = i / 7.0;
    object->mName = ZUString(u"a stored name");
    object->mLabel = ZUString(u"label");
    object->mPlace = ZCVector3(1.0f, float(i), 3.0f);
    object->mSpeed = ZCVector3(0.0f, 0.5f, -1.0f);
    object->mTag = ZUID(u"Tag_3", 1);
    for (int32 v : {1, 2, 3})
      object->mValues.Append(v);
    objects.push_back(object);
  }
  // Linking waits until all objects exist. The last object's mNext wraps to object 0, and the
  // factor 7919 spreads mOther: object 2 refers to 15838 % 10000 = 5838.
  for (int i = 0; i < kNumObjects; ++i)
  {
    static_cast<ZBStreamObject*>(objects[i])->mNext = objects[(i + 1) % kNumObjects];
    static_cast<ZBStreamObject*>(objects[i])->mOther = objects[(i * 7919) % kNumObjects];
  }
  return objects;
}

// The source objects and their serialized image, built once and shared by the benchmarks here. The
// read, link and decode cases each write mBytes to a file of their own, so they do not need the
// output of BM_StreamWrite.
struct Fixture
{
  Fixture()
  {
    InitOnce();
    mObjects = MakeObjects(mBox);
    mBytes = mFiles.Write(mBox, mObjects);
  }
  ZOContainer* mBox = nullptr;
  std::vector<ZOObject*> mObjects;
  ZTBytes mBytes;
  ZTStreamFiles mFiles;
};

Fixture& GetFixture()
{
  // Built on first use so that nothing is created when these benchmarks are filtered out; it stays
  // allocated until the process ends.
  static Fixture* sFixture = new Fixture();
  return *sFixture;
}

void BM_StreamWrite(benchmark::State& state)
{
  Fixture& fixture = GetFixture();
  const std::u16string path = Wide(fixture.mFiles.mRoot / "bench-out.zo");
  int64_t written = 0;
  for (auto _ : state)
  {
    // Creation, the checksum, closing and the delete are all timed. The checksum is computed after
    // the last object has been added and before the object stream is closed.
    ZUFileOutputStream* out = new ZUFileOutputStream(ZFWinOpenFileForWriting(path.c_str()), path.c_str());
    out->OpenObjectStream(fixture.mBox);
    for (ZOObject* object : fixture.mObjects)
      out->AddObject(object);
    out->ComputeChecksum();
    out->CloseObjectStream();
    delete out;
    // The size is read untimed and only after the stream is deleted. A failed query adds zero to
    // the counter.
    state.PauseTiming();
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(fixture.mFiles.mRoot / "bench-out.zo", error);
    written += error ? 0 : int64_t(size);
    state.ResumeTiming();
  }
  state.counters["bytes_written"] = double(written);
  // The byte rate uses the size of the fixture's image, whereas bytes_written reports what the
  // file system measured.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.mBytes.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * kNumObjects);
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

// Open, create every object with its members and resolve every reference; the objects are
// collected outside the timing.
void BM_StreamRead(benchmark::State& state)
{
  Fixture& fixture = GetFixture();
  fixture.mFiles.mRoot.Write("bench-in.zo", std::string(fixture.mBytes.begin(), fixture.mBytes.end()));
  const std::u16string path = Wide(fixture.mFiles.mRoot / "bench-in.zo");
  int64_t read = 0;
  for (auto _ : state)
  {
    // A new container per iteration makes the stream create its objects afresh instead of meeting
    // those of the previous pass or of the fixture.
    ZOContainer* box = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, NewContainerID(), nullptr, nullptr, nullptr, 0));
    ZUFileInputStream* in = new ZUFileInputStream(ZFWinOpenFileForReading(path.c_str()), path.c_str());
    in->OpenObjectStream(box);
    // Linking has to happen while the object stream is still open; the objects are complete only
    // after this step.
    in->LinkAllObjects();
    in->CloseObjectStream();
    delete in;

    state.PauseTiming();
    int32 loaded = 0;
    for (ZUObjectIterator<ZOObject> it(ZOObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      // The container is marked along with its contents but not counted, so a full read gives
      // exactly kNumObjects.
      if (it.GetCurrent() == box || it.GetCurrent()->mLocalContainer == box)
      {
        loaded += it.GetCurrent() != box;
        it.GetCurrent()->SetIsGarbage(true);
      }
    }
    read += loaded;
    // The iteration still finishes after an error, so the collection and ResumeTiming below are
    // reached.
    if (loaded != kNumObjects)
      state.SkipWithError("not every object was read");
    // The fixture's container and objects are roots and survive this, leaving them usable by the
    // other benchmarks.
    ZFCollectGarbage();
    state.ResumeTiming();
  }
  state.counters["objects_read"] = double(read);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.mBytes.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * kNumObjects);
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

// The pass alone: 10k queued references to rows whose objects are alive (found by
// identifier in their container, as a reload of an open container finds them).
void BM_LinkPass(benchmark::State& state)
{
  Fixture& fixture = GetFixture();
  fixture.mFiles.mRoot.Write("bench-link.zo", std::string(fixture.mBytes.begin(), fixture.mBytes.end()));
  const std::u16string path = Wide(fixture.mFiles.mRoot / "bench-link.zo");
  ZUFileInputStream* in = new ZUFileInputStream(ZFWinOpenFileForReading(path.c_str()), path.c_str());
  // Opened on the fixture's own container, whose objects are alive, so that linking finds them
  // there instead of creating new ones.
  in->OpenObjectStream(fixture.mBox);
  ZUStreamInfo* info = in->mStreamInfo;
  const int32 rows = info->mObjectTable.GetLength();
  // Sized once up front, because the queue receives the addresses of these elements and they must
  // not move before the link pass.
  std::vector<ZOObject*> references(kNumObjects);
  // A reference resolved is one that points at a live object of the container.
  const std::unordered_set<const ZOObject*> live(fixture.mObjects.begin(), fixture.mObjects.end());
  int64_t resolved = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    // Clearing the rows makes each pass look the objects up again; otherwise later iterations
    // would find the pointers left by the first.
    for (int32 i = 0; i < rows; ++i)
      info->mObjectTable[i].mObject = nullptr;
    for (int i = 0; i < kNumObjects; ++i)
    {
      // Before linking, a slot holds a row number plus one in place of an address, so zero is not
      // used for a row. With 10000 rows, i = 0 stores 1 and i = 2 stores 5839; the link pass
      // overwrites both with object pointers.
      references[i] = reinterpret_cast<ZOObject*>(intptr_t((i * 7919) % rows + 1));
      info->QueueReference(&references[i], ZOObject::sClass);
    }
    state.ResumeTiming();
    ZFLinkPendingObjects();
    benchmark::DoNotOptimize(references.data());
    state.PauseTiming();
    // A slot that still held its row number would not be found in the set, so it adds nothing to
    // the count.
    for (int i = 0; i < kNumObjects; ++i)
      resolved += live.count(references[i]);
    state.ResumeTiming();
  }
  state.counters["references_resolved"] = double(resolved);
  // Slot 0 was queued for row 0, the first object written, so it must end up at the fixture's
  // first object and not merely at some live one.
  if (references[0] != fixture.mObjects[0])
    state.SkipWithError("references were not resolved to the live objects");
  in->CloseObjectStream();
  delete in;
  state.SetItemsProcessed(int64_t(state.iterations()) * kNumObjects);
}
BENCHMARK(BM_LinkPass)->Unit(benchmark::kMicrosecond);
}  // namespace

namespace
{
// The decoding alone: every object's stored members read over an existing object of its
// class (no creation, no link pass; the queued references are dropped).
void BM_StreamDecode(benchmark::State& state)
{
  Fixture& fixture = GetFixture();
  fixture.mFiles.mRoot.Write("bench-decode.zo", std::string(fixture.mBytes.begin(), fixture.mBytes.end()));
  const std::u16string path = Wide(fixture.mFiles.mRoot / "bench-decode.zo");
  // Decoding gets a container of its own, so the fixture's container is not tied to this stream.
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, NewContainerID(), nullptr, nullptr, nullptr, 0));
  ZUFileInputStream* in = new ZUFileInputStream(ZFWinOpenFileForReading(path.c_str()), path.c_str());
  in->OpenObjectStream(box);
  ZUStreamInfo* info = in->mStreamInfo;
  std::vector<ZBStreamObject*> scratch;
  // The targets are created before the loop, without a container and under the null identifier,
  // which keeps creation out of the measurement.
  for (int i = 0; i < kNumObjects; ++i)
    scratch.push_back(static_cast<ZBStreamObject*>(
        ZFCreateObject(ZBStreamObject::sClass, ZUID::sNullID, nullptr, ZO_NO_TEMPLATE, nullptr, 0)));
  int64_t decoded = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kNumObjects; ++i)
    {
      // Each object's data is reached through its table row, so decoding does not depend on where
      // the previous object stopped reading. Row i has to belong to object i, which the check of
      // mI0 confirms.
      in->SetHeadPos(info->mObjectTable[i].mDataPos);
      scratch[i]->Serialize(in);
    }
    state.PauseTiming();
    for (int i = 0; i < kNumObjects; ++i)
      decoded += scratch[i]->mI0 == i ? 1 : 0;
    state.ResumeTiming();
    state.PauseTiming();
    // Decoding queues the mNext and mOther slots for linking. Dropping the queue each pass stops
    // it from growing and keeps a later link pass from writing into the scratch objects.
    sLinkList.Clear(0);
    state.ResumeTiming();
  }
  if (in->IsCorrupt() || scratch[5]->mI0 != 5)
    state.SkipWithError("decoding failed");
  for (ZBStreamObject* object : scratch)
  {
    // With no link pass, these members still hold row numbers rather than addresses. They are
    // nulled before the objects are left to the collector, which must not follow them as pointers.
    object->mNext = nullptr;
    object->mOther = nullptr;
    object->SetIsGarbage(true);
  }
  in->CloseObjectStream();
  delete in;
  // The container is marked only after its stream is closed. No collection runs here, so it and
  // the scratch objects wait for the next one.
  box->SetIsGarbage(true);
  state.counters["objects_decoded"] = double(decoded);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.mBytes.size()));
  state.SetItemsProcessed(int64_t(state.iterations()) * kNumObjects);
}
BENCHMARK(BM_StreamDecode)->Unit(benchmark::kMillisecond);
}  // namespace
