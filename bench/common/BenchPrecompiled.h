// The benchmark programs' precompiled header: the standard library and Google Benchmark, more than
// half of what each batch of benchmark files parses. Outside headers only, as the tests' own: one
// of the project's here would hide a missing include from the builds without it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>
