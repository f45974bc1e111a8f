// The process-wide values of the constants header that are not compile-time constants.
#include "foundation/math/ZarnithConstants.h"

#include "foundation/core/StaticInit.h"
#include "foundation/core/ZUString.h"

ZCVector4 gTimeVector;

// Ranked with the other foundation texts, so they are built and destroyed at a fixed place.
ZSTATIC_INIT(ESIO_GlobalStrings) ZUString gOkayButtonText;
ZSTATIC_INIT(ESIO_GlobalStrings) ZUString gMessageTitleText;
