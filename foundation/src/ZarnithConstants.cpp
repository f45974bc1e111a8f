// The process-wide values of the constants header that are not compile-time constants.
#include "ZarnithConstants.h"

#include "ZUString.h"

ZCVector4 gTimeVector;

ZUString gCommandLine;
ZUString gOkayButtonText;
ZUString gMessageTitleText;
