// Whether the program serves the benchmark smoke run (scripts/bench-smoke.sh starts it with
// --zb_fork_server). The smoke run checks that every benchmark does its work, once; a benchmark
// whose set-up outweighs that one pass many times over may build a smaller world there.
#pragma once

bool ZBIsSmokeRun();
