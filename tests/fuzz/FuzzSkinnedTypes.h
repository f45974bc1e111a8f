// The class types a skinned mesh donk and its mesh need, for fuzz targets that make them without
// binding the engine's types.
#pragma once

#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "tests/common/ReflectionTestSupport.h"

inline void ZTEnsureSkinnedMeshDonkTypes()
{
  ZTEnsureClassType<ZOPlatformRenderObject>(u"ZOPlatformRenderObject", ZOObject::sClass);
  ZTEnsureClassType<ZOMesh>(u"ZOMesh", ZOPlatformRenderObject::sClass);
  ZTEnsureClassType<ZOSkinnedMesh>(u"ZOSkinnedMesh", ZOMesh::sClass);
  ZTEnsureClassType<ZODonk>(u"ZODonk", ZOObject::sClass);
  ZTEnsureClassType<ZOVisibleDonk>(u"ZOVisibleDonk", ZODonk::sClass);
  ZTEnsureClassType<ZOSkinnedMeshDonk>(u"ZOSkinnedMeshDonk", ZOVisibleDonk::sClass);
}
