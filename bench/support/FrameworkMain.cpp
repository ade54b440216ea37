// The main of the framework's benchmark programs: the data types and other shared objects
// are built by the framework's start-up, so it runs around the benchmarks as in the program.
#include <benchmark/benchmark.h>

#include "translator/Framework.h"

int main(int argc, char** argv) {
  translator::InitializeFramework();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  translator::FinalizeFramework();
  return 0;
}
