#include "engine/ui/VectorGraphicsHost.h"

void ZFCreateVGScriptHost()
{
}
