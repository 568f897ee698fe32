// Test tools (placeholder until perft and the benchmark land).

#include "tools/UnitTest.h"

void PerftCommand(int, bool) {}

void RunBenchmark() {}

void PerftSuite() {}

void RunTestSuite() {}

void RunEvalSuite() {}
