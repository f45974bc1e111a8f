// What a donk and the octree know of the entity that owns a donk. Entities live on a higher floor
// (engine/world), which defines these functions; below it an owner is only ever a pointer.
#pragma once

#include "foundation/core/ZarnithTypes.h"

struct ZCMatrix;
class ZEEntity;
class ZOVisibleDonk;

// The owner's object-to-world transform, which its donks' world transforms start from.
const ZCMatrix& ZFGetDonkOwnerObjectToWorld(const ZEEntity* inOwner);
// The owner's part of a donk's skip flags: its GetDonkSkipFlags, | EDSF_EditorInvisible when it is
// editor-invisible, | EDSF_Invisible when it is invisible.
uint32 ZFGetDonkOwnerSkipFlags(ZEEntity* inOwner);
// The owner's mCanBlock: its donks block movement even when they do not themselves.
bool ZFCanDonkOwnerBlock(const ZEEntity* inOwner);
// The owner's ShouldBlock for one of its donks: it may still let a blocking donk's hit through.
bool ZFShouldDonkOwnerBlock(ZEEntity* inOwner, ZOVisibleDonk* inDonk);
