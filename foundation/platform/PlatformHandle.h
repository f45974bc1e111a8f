// The platform's handle types as the engine sees them: an opaque handle whose all-ones
// value means "no handle".
#pragma once

#include <cstdint>

typedef void* HANDLE;
typedef std::intptr_t LONG_PTR;
