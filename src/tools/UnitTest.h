#pragma once
// Console test tools: perft and divide, the benchmark and the EPD suites.

// The perft and divide commands at a depth (usage message outside 1..127).
void PerftCommand(int depth, bool divide);

// The fixed benchmark.
void RunBenchmark();

// The perft suite over an EPD file.
void PerftSuite();

// The test suite over an EPD file with "bm" solutions.
void RunTestSuite();

// The evaluation suite: steps through the positions of an EPD file.
void RunEvalSuite();
