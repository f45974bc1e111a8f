// User functions: the shared log line of the templates in UserFunction.h.
#include "UserFunction.h"

#include "TextWriter.h"

void ZFLogInvalidUserFunctionType()
{
  ZFPrintf(gTextWriter, u"Invalid function type specified for UserFunction!  Using the min value");
}
