// Behaviour of the services in ObjectModelPending.h (and of the members below) for a program in
// which no container has a file. Each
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
