// The engine class binding: binds the engine's compiled classes and records to their types loaded
// from the engine's compiled-script containers and checks that both layouts agree. Runs once at
// start-up, before any engine object exists; a mismatch stops the program through an assertion.
#pragma once

void EngineDataTypeLoader();
