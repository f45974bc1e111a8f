// Curves: the shared log line of the templates in Interpolator.h.
#include "foundation/object/Interpolator.h"

#include "foundation/core/TextWriter.h"

void ZFLogInvalidInterpolationType(int32 inType, int32 inIndex)
{
  ZFPrintf(gTextWriter, u"Tried to interpolate with invalid interpolation type %d at point %d", inType,
           inIndex);
}
