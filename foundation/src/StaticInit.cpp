// Foundation globals that are built at a fixed rank (see StaticInit.h). Globals owned by a
// component are defined with that component and carry their rank there.
#include "GlobalStrings.h"
#include "StaticInit.h"

ZSTATIC_INIT(ESIO_GlobalStrings) ZUString gCommandLine;
ZSTATIC_INIT(ESIO_GlobalStrings) ZUString gOkayButtonText;
ZSTATIC_INIT(ESIO_GlobalStrings) ZUString gMessageTitleText;
