/*
 * Brings the reflection tables up and down for a test program and registers the shared test types
 * in them. Registration first makes sure the tables are up, and both steps return early when their
 * work is still in force. The object class pointer is the shared signal: unset means the tables
 * must be started, and a changed value means the test types must be registered again. Identifiers
 * for test objects come from a separate running counter.
 */
#include "tests/common/ReflectionTestSupport.h"

#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"

#include <cstdlib>
#include <string>

ZREFL_DEFINE_RECORD(ZTPair, ZTPAIR_MEMBERS)
ZREFL_DEFINE_CLASS(ZTNode, ZTNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZTDerivedNode, ZTDERIVEDNODE_MEMBERS)
ZREFL_DEFINE_RECORD(ZTRef, ZTREF_MEMBERS)
ZREFL_DEFINE_RECORD(ZTRefGroup, ZTREFGROUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZTRefNode, ZTREFNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZTOther, ZTOTHER_MEMBERS)
ZREFL_DEFINE_CLASS(ZTTarget, ZTTARGET_MEMBERS)

void ZTInitReflectionOnce()
{
  static bool sRegisteredExit = false;
  // Other tests of the program may start and stop the foundation: bind again after that.
  if (ZOObject::sClass)
  {
    return;
  }
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  if (!sRegisteredExit)
  {
    sRegisteredExit = true;
    // Startup can run several times in one process, so the flag keeps the exit handler from being
    // queued again each time.
    std::atexit([] { ZFShutdownObjectTables(); });
  }
}

void ZTRestartIDTable()
{
  ZFShutdownObjectTables();
  ZFInitCRCTable();
  ZFInitIDTable();
}

void ZTRegisterTestTypesOnce()
{
  static ZOClass* sBoundObjectClass = nullptr;
  ZTInitReflectionOnce();
  if (sBoundObjectClass == ZOObject::sClass)
  {
    return;
  }
  sBoundObjectClass = ZOObject::sClass;
  ZFRegisterCodeRecord<ZTPair>(u"ZTPair");
  ZFRegisterCodeClass<ZTNode>(u"ZTNode", ZOObject::sClass);
  // A parent must be registered before its children, since its class pointer is passed here.
  ZFRegisterCodeClass<ZTDerivedNode>(u"ZTDerivedNode", ZTNode::sClass);
  ZFRegisterCodeRecord<ZTRef>(u"ZTRef");
  ZFRegisterCodeRecord<ZTRefGroup>(u"ZTRefGroup");
  ZFRegisterCodeClass<ZTRefNode>(u"ZTRefNode", ZTNode::sClass);
  ZFRegisterCodeClass<ZTOther>(u"ZTOther", ZOObject::sClass);
  ZFCreateRecordType(ZUID(u"ZTIHittable", 1), nullptr, nullptr, 0x80);
  ZFRegisterCodeClass<ZTTarget>(u"ZTTarget", ZOObject::sClass);
}

ZUID ZTUniqueID(const ZChar* inPrefix)
{
  static int sCounter = 0;
  std::u16string text(inPrefix);
  // The counter is shared by all prefixes: "A" then "B" give "A1" and "B2".
  for (char c : std::to_string(++sCounter))
  {
    text += static_cast<char16_t>(c);
  }
  return ZUID(text.c_str(), 1);
}
