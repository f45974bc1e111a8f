// Loading a whole container from its file (ZOContainer::Load: open, read every object, resolve
// every reference, PostLoad) for generated containers of 10k and 100k objects, saved once
// through ZOContainer::Save.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/core/CRC.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/Reflection.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFileManager.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// One list feeds both the member declarations in the class and the class definition below it, so a
// member added here is declared and reflected together.
#define ZBLEVELOBJECT_MEMBERS(X)                          \
  X(Member, int32, mIndex, ZREFL_PRIM(Int), 0x0)             \
  X(Member, float, mWeight, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)        \
  X(Member, ZCVector3, mPlace, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZOObject*, mNext, ZREFL_CLASS(ZOObject), 0x0)    \
  X(Member, ZOObject*, mOther, ZREFL_CLASS(ZOObject), 0x0)

class ZBLevelObject : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBLEVELOBJECT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBLevelObject)
};
ZREFL_DEFINE_CLASS(ZBLevelObject, ZBLEVELOBJECT_MEMBERS)

namespace
{
// The object model and generated files shared by all runs of the load benchmark. File makes or
// finds a container on disk, and Forget clears one out of memory again.
struct Setup
{
  Setup()
  {
    // A fresh object model of its own: an earlier benchmark's file manager goes first.
    ZFDestroyFileManager();
    ZFInitCRCTable();
    ZFInitIDTable();
    ZFInitObjectTables();
    // Registration names ZOObject::sClass as the parent, so it has to follow the set-up of the
    // object tables.
    ZFRegisterCodeClass<ZBLevelObject>(u"ZBLevelObject", ZOObject::sClass);
    std::filesystem::create_directories(mTree / "bin");
    const std::u16string bin = ZTEnginePath(mTree / "bin");
    mManager = new ZUWindowsFileManager(bin.c_str());
    mManager->Init(u"Velmora");
  }
  // The file of a generated container of inCount objects, each referring to the next and to
  // one further away.
  std::u16string File(int inCount)
  {
    // The library may call the benchmark function several times while it settles on an iteration
    // count; the map keeps each size from being generated and saved again.
    auto found = mFiles.find(inCount);
    if (found != mFiles.end())
      return found->second;
    const std::u16string path = ZTEnginePath(mTree / ("Level" + std::to_string(inCount) + ".zo"));
    const ZUID id(ZUString::Format(u"GeneratedLevel%d", inCount).GetCString(), 1);
    mManager->SetContainerFileName(id, ZUString(path.c_str()));
    ZOContainer* level =
        static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, id, nullptr, nullptr, nullptr, 0));
    std::vector<ZBLevelObject*> objects;
    for (int i = 0; i < inCount; ++i)
    {
      ZBLevelObject* object = static_cast<ZBLevelObject*>(
          ZFCreateObject(ZBLevelObject::sClass, ZUID(u"Thing_1", 2), level, ZO_NO_TEMPLATE, nullptr, 0));
      object->mIndex = i;
      object->mWeight = float(i) * 0.25f;
      object->mName = ZUString(u"generated");
      object->mPlace = ZCVector3(float(i), 2.0f, 3.0f);
      objects.push_back(object);
    }
    // References need a second pass because an object may point at one created later. With 10000
    // objects, the last one's mNext wraps to object 0, and object 2 gets mOther = 15838 % 10000 =
    // 5838.
    for (int i = 0; i < inCount; ++i)
    {
      objects[i]->mNext = objects[(i + 1) % inCount];
      objects[i]->mOther = objects[(i * 7919) % inCount];
    }
    level->SetFlags(EOF_IsLoadedForEditing);
    // The empty path is the failure signal that BM_ContainerLoad tests before it starts timing.
    if (!level->Save(EFSM_UpdatingContainers))
      return std::u16string();
    // The generated objects are dropped before any load is timed, so a load does not run beside
    // the originals it was saved from.
    Forget(level);
    mFiles[inCount] = path;
    return path;
  }
  // Closes the stream first, then marks the contents and the container as garbage and collects.
  // Callers must not use inLevel afterwards.
  static void Forget(ZOContainer* inLevel)
  {
    inLevel->CloseStream();
    // The table can hold null slots, so each entry is tested before its container is read.
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->mLocalContainer == inLevel)
        object->SetIsGarbage(true);
    inLevel->SetIsGarbage(true);
    ZFCollectGarbage();
  }

  TempFolder mTree;
  ZUWindowsFileManager* mManager = nullptr;
  std::map<int, std::u16string> mFiles;
};

Setup& GetSetup()
{
  // Built on first use, because the constructor replaces the program's file manager and object
  // tables; the pointer is not deleted, so no teardown runs at exit.
  static Setup* sSetup = new Setup();
  return *sSetup;
}

void BM_ContainerLoad(benchmark::State& state)
{
  Setup& setup = GetSetup();
  const int count = int(state.range(0));
  const std::u16string path = setup.File(count);
  if (path.empty())
  {
    state.SkipWithError("the generated container could not be saved");
    return;
  }
  int run = 0;
  int64_t read = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    // Each iteration binds the same file to another identifier, such as LoadedLevel10000x1 and
    // then LoadedLevel10000x2, so a load does not reuse the previous iteration's name.
    const ZUID id(ZUString::Format(u"LoadedLevel%dx%d", count, ++run).GetCString(), 1);
    setup.mManager->SetContainerFileName(id, ZUString(path.c_str()));
    ZOContainer* level =
        static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, id, nullptr, nullptr, nullptr, 0));
    level->SetIsRoot(true);
    state.ResumeTiming();

    level->Load();

    state.PauseTiming();
    // Counting by owning container checks the result independently of what Load reports; the scan
    // stays outside the timing.
    int loaded = 0;
    for (ZOObject* object : ZOObject::sObjectTable)
      loaded += object && object->mLocalContainer == level;
    read += loaded;
    // SkipWithError does not leave the loop body, so the clean-up and ResumeTiming below still run
    // after a short count.
    if (loaded != count)
      state.SkipWithError("not every object was read");
    Setup::Forget(level);
    state.ResumeTiming();
  }
  state.counters["objects_read"] = double(read);
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_ContainerLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}  // namespace
