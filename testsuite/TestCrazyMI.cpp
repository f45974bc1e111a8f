// Multiple-inheritance test of "crazymi" and "all": a call through a second interface that
// lies far from the start of the object must reach the whole object. Logs what it finds;
// the line to expect is "myNum: 9".
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "testsuite/TestSuite.h"

#include <new>

namespace
{
class TestBase
{
public:
  TestBase() : mMyNum(6) {}
  virtual TestBase* GetTestBase() { return this; }

  int32 mMyNum;
};

class TestBrainInterface
{
public:
  virtual TestBase* GetTestBase() = 0;
  virtual int32 GetLevel() = 0;

protected:
  ~TestBrainInterface() = default;
};

class TestSkirmishBrainInterface
{
public:
  virtual TestBase* GetTestBase() = 0;
  virtual int32 GetLevel() = 0;

protected:
  ~TestSkirmishBrainInterface() = default;
};

class TestBrainImpl : public TestBase, public TestBrainInterface
{
public:
  TestBrainImpl() { mMyNum = 7; }
  TestBase* GetTestBase() override { return this; }
  int32 GetLevel() override { return 1; }

  // Never touched: it only pushes the next base further from the start of the object.
  char mPadding[256];
};

class TestSkirmishBrainImpl : public TestBrainImpl, public TestSkirmishBrainInterface
{
public:
  TestSkirmishBrainImpl() { mMyNum = 9; }
  TestBase* GetTestBase() override { return this; }
  int32 GetLevel() override { return 2; }

  char mMorePadding[256];
};
}  // namespace

void TestCrazyMI()
{
  void* block = ZFAlloc(int32(sizeof(TestSkirmishBrainImpl)), 8);
  TestSkirmishBrainImpl* brain = ::new (block) TestSkirmishBrainImpl();
  TestSkirmishBrainInterface* skirmishBrain = static_cast<TestSkirmishBrainInterface*>(brain);
  TestBase* base = skirmishBrain->GetTestBase();
  ZFPrintf(gTextWriter, u"myNum: %i", base->mMyNum);

  brain->~TestSkirmishBrainImpl();
  ZFFree(block);
}
