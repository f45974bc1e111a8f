#include "velmora/bindings/VelmoraDataTypeLoader.h"

void VelmoraDataTypeLoader()
{
}
