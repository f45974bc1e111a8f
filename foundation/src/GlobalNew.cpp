// Global operator new/delete. Routed through the memory manager once it exists.
#include <cstdlib>
#include <new>
