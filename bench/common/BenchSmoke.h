// Whether the program serves the benchmark smoke run (scripts/bench-smoke.sh starts it with
// --zb_fork_server). The smoke run checks that every benchmark does its work, once; a benchmark
// whose set-up outweighs that one pass many times over may build a smaller world there, and one
// with a fixed iteration count may ask for fewer. Answers from the start, while benchmarks register.
#pragma once

bool ZBIsSmokeRun();
