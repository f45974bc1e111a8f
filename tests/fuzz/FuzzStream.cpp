// The object-stream reader: the input is a stream file. It is opened for a fresh container and,
// when the header and tables pass, every top-level object is read through one link pass. The
// reader must end, stay inside the file and refuse what is bad with a log line (an assertion
// or a fatal error stops the run as a finding). What was read is collected afterwards, so
// every input starts from the same object tables.
#include "tests/fuzz/FuzzTarget.h"

#include "foundation/io/StreamFormat.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/MemberVarTestTypes.h"
#include "tests/common/OldStreamWriter.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFile.h"

// The reflected types the seeds are written with (tests/fuzz/MakeSeeds.cpp).
void ZTRegisterStreamFuzzTypesOnce()
{
  ZTRegisterTestTypesOnce();
  ZTRegisterMemberVarTestTypesOnce();
  ZTRegisterVersionedOnce();
}

static int FuzzStream(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTRegisterStreamFuzzTypesOnce();
  static TempFolder sFolder;
  const std::string hostPath =
      sFolder.Write("in.zo", std::string(reinterpret_cast<const char*>(inData), inSize));
  const std::u16string path = Wide(hostPath);

  ZUFileInputStream* in = new ZUFileInputStream(ZFWinOpenFileForReading(path.c_str()), path.c_str());
  ZOContainer* box = static_cast<ZOContainer*>(
      ZFCreateObject(ZOContainer::sClass, ZUID(u"FuzzBox", 1), nullptr, nullptr, nullptr, 0));
  ZT_FUZZ_CHECK(box != nullptr);
  if (in->OpenObjectStream(box))
  {
    in->LinkAllObjects();
    in->CloseObjectStream();
  }
  ZT_FUZZ_CHECK(box->mStream == nullptr);
  delete in;
  // Types read from the input are roots of their own: they, and the box they keep, go with it.
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && object->IsInContainerTree(box))
      object->SetIsRoot(false);
  }
  ZFCollectGarbage();
  return 0;
}

ZT_FUZZ_TARGET(stream, FuzzStream)
