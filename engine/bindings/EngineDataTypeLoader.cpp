#include "engine/bindings/EngineDataTypeLoader.h"

void EngineDataTypeLoader()
{
}
