// What the link pass (StreamFormat.cpp) and the loads it starts (ZUStream::LoadObject in
// ZarnithStream.cpp) hand each other while an external row is resolved.
#pragma once

#include "foundation/object/Reflection.h"

class ZUStreamInfo;

// The entry whose external row is being resolved (-1: none), and the row a load asked for in
// its place during that resolution.
extern int32 sResolvingExternalEntry;
extern bool sHasRewrite;
extern ZUStreamInfo* sRewriteInfo;
extern int32 sRewriteRow;

// Writes the object, as the type the entry asks for, into an entry's variable; a row-number slot
// is left as it is.
void ZFDeliver(const ZCLinkEntry& inEntry, ZOObject* inObject);
