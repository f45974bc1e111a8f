// Behaviour of the services in ObjectModelPending.h (and of the members below) for a program in
// which no collection runs, no container has a file and no link pass has anything queued. Each
// component that owns one of them replaces its definition here when it lands.
#include "foundation/object/ObjectModelPending.h"

// Container streams: without stream support no container has a stream to read from.
ZOObject* ZFLoadObjectFromStream(ZOContainer*, ZOObject*, const ZUID&)
{
  return nullptr;
}

void ZOContainer::OpenFile(const ZChar*)
{
}

bool ZOContainer::ForceLoadPrompt()
{
  return true;
}

void ZOContainer::Delete()
{
  ZOObject::Delete();
}

void ZOObject::ClearStreamObjectTableRow()
{
}

void ZFSerializeRecord(ZORecord*, ZUStream*, void*, void*)
{
}

// Link state: with nothing queued every reference is resolved.
bool ZOObject::IsLinked()
{
  SetFlags(EOF_IsLinked);
  return true;
}
