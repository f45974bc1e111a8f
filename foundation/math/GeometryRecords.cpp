// Member registration and layout checks of the geometry records that reflected types hold.
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"

ZREFL_DEFINE_RECORD(ZCBox3, ZCBOX3_MEMBERS)
ZREFL_DEFINE_RECORD(ZCVertexBox3, ZCVERTEXBOX3_MEMBERS)
ZREFL_DEFINE_RECORD(ZCOrientedBox3, ZCORIENTEDBOX3_MEMBERS)
ZREFL_DEFINE_RECORD(ZCHitRecord, ZCHITRECORD_MEMBERS)
