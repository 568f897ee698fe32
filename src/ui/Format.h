#pragma once
// Number formats of the tables: thousands, elapsed time, nodes per second.

#include <cstdint>
#include <string>

// v / d rounded to the nearest integer, exact halves to the even neighbour.
uint64_t RoundDiv(uint64_t v, uint64_t d);

// Groups of three digits with ","; width > 0 right-aligns, 0 trims, < 0 leaves it as is.
std::string FormatThousands(int64_t value, int width);

// Elapsed time as [h][mm][ss].mmm, for example 1m01.234.
std::string FormatElapsed(uint64_t ms);

// Nodes per second with k and M suffixes, for example 1.23M; "-" for 0 ms.
std::string FormatNps(uint64_t ms, int64_t nodes);

// A count with k and M suffixes and three significant digits, for example 812, 9.99k, 1.23M.
std::string FormatCount(uint64_t value);
