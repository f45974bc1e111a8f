// The vector-graphics script host: the interpreter's link to the engine's functions.
#pragma once

// Creates the host and its built-in functions (start-up). The interpreter comes with the user
// interface; until then there is nothing to create.
void ZFCreateVGScriptHost();
