// The benchmark programs' main: Google Benchmark's own, and a mode for the smoke run
// (scripts/bench-smoke.sh) that starts the program once and runs each request in a child of it.
// A sanitized program takes about a second to start, and the smoke run asks for many runs of one
// program (families that must not share a process with another); a child forked from the fresh
// process starts from the same state a new process would, at the cost of a fork.
//
//   PROGRAM --zb_fork_server
// reads one run a line from standard input: its time limit in seconds, the file that takes its
// output, and the benchmark arguments, separated by tabs. Each run goes to a child in a process
// group of its own (killed whole past the limit) and is answered on standard output with one line,
// "status N": the child's exit status, 128 + the signal that ended it, or 124 past the limit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/common/BenchSmoke.h"

namespace
{
constexpr const char* kForkServerFlag = "--zb_fork_server";

int RunBenchmarks(int inArgc, char** inArgv)
{
  benchmark::Initialize(&inArgc, inArgv);
  if (benchmark::ReportUnrecognizedArguments(inArgc, inArgv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

std::vector<std::string> SplitTabs(const std::string& inLine)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;)
  {
    const size_t tab = inLine.find('\t', start);
    fields.push_back(inLine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos)
      return fields;
    start = tab + 1;
  }
}

double Now()
{
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The child's exit status in the shell's form; 124 when it ran past inLimit seconds.
int RunChild(const char* inProgram, const std::vector<std::string>& inFields)
{
  const double limit = std::atof(inFields[0].c_str());
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0)
    return 126;
  if (child == 0)
  {
    setpgid(0, 0);
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(inFields[1].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0)
      _exit(126);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    close(input);
    close(output);
    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>(inProgram));
    for (size_t i = 2; i < inFields.size(); ++i)
      arguments.push_back(const_cast<char*>(inFields[i].c_str()));
    arguments.push_back(nullptr);
    // A normal end, as a program of its own would have: buffers flushed, the sanitizers' checks.
    std::exit(RunBenchmarks(int(arguments.size() - 1), arguments.data()));
  }
  setpgid(child, child);
  const double end = Now() + limit;
  int status = 0;
  for (;;)
  {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child)
      break;
    if (done < 0)
      return 126;
    if (Now() > end)
    {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      return 124;
    }
    const timespec pause = {0, 2000000};
    nanosleep(&pause, nullptr);
  }
  // What the child started in its group (a program start's own child) goes with it.
  kill(-child, SIGKILL);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int ServeForkedRuns(const char* inProgram)
{
  std::string line;
  while (std::getline(std::cin, line))
  {
    const std::vector<std::string> fields = SplitTabs(line);
    const int status = fields.size() < 2 ? 2 : RunChild(inProgram, fields);
    std::printf("status %d\n", status);
    std::fflush(stdout);
  }
  return 0;
}
}  // namespace

bool ZBIsSmokeRun()
{
  // Read from the command line, not set by main: benchmarks register before main runs, and a
  // registration may ask (a fixed iteration count).
  static const bool sSmokeRun = []
  {
    std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    std::getline(commandLine, argument, '\0');
    std::getline(commandLine, argument, '\0');
    return argument == kForkServerFlag;
  }();
  return sSmokeRun;
}

int main(int argc, char** argv)
{
  if (argc == 2 && std::strcmp(argv[1], kForkServerFlag) == 0)
    return ServeForkedRuns(argv[0]);
  return RunBenchmarks(argc, argv);
}
