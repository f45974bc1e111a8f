// The engine class binding: joins the engine's compiled classes and records (and the editor's
// classes, defined in data alone) to their types loaded from the engine's compiled-script
// containers, gives the classes their user functions and checks that both layouts agree. Runs
// once at start-up, before any engine object exists; a mismatch stops the program through an
// assertion reported from "EngineDataTypeLoader".
#pragma once

void ZFLoadEngineDataTypes();
