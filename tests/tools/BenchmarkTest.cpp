// The benchmark's output: UCI lines and a plain total for the scripts that read it through a pipe,
// the console's search lines and grouped numbers for a person at a terminal; the same searches.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/ConsoleSupport.h"
#include "support/TestEngine.h"
#include "tools/Benchmark.h"

namespace {

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t i = 0; (i = text.find(part, i)) != std::string::npos; i += part.size()) n++;
    return n;
}

// Two short searches in place of the four long ones, each with one clear best move (a queen
// left to be taken), so that both are solved whatever the search's details.
const std::vector<BenchPosition> ShortBench = {
    {"rnb1kbnr/pppp1ppp/8/4p3/3qP3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3", 8, "f3d4"},
    {"4k3/8/8/8/8/3q4/4P3/4K3 w - - 0 1", 10, "e2d3"},
};

TEST(Benchmark, ScriptsReadUciLinesAndPeopleTheConsolesLines) {
    TestEngine engine;
    engine.settings.minTimeToShowStats = 0;  // every depth shown, however fast the machine
    const std::string piped = Captured([&] { RunBenchmark(engine, false, ShortBench); });
    const std::string shown = Captured([&] { RunBenchmark(engine, true, ShortBench); });
    const std::vector<std::string> pipedLines = Lines(piped), shownLines = Lines(shown);
    ASSERT_FALSE(pipedLines.empty());
    ASSERT_FALSE(shownLines.empty());

    // Through a pipe: as before, what the scripts parse.
    std::smatch total;
    ASSERT_TRUE(std::regex_match(pipedLines.back(), total, std::regex("(\\d+) nodes \\d+ nps")))
        << pipedLines.back();
    const int64_t nodes = std::stoll(total[1]);
    EXPECT_GT(nodes, 1000);
    EXPECT_NE(piped.find("\ninfo depth 8 seldepth "), std::string::npos) << piped;
    EXPECT_EQ(Occurrences(piped, "\nbestmove "), 2) << piped;
    EXPECT_NE(piped.find(" 2/2 "), std::string::npos) << piped;

    // For a person: the console's lines under each position, the same nodes, grouped.
    for (const char* part :
         {"Position 1 of 2, to depth 8:\r\n", "Position 2 of 2, to depth 10:\r\n",
          "4k3/8/8/8/8/3q4/4P3/4K3 w - - 0 1\r\n", "depth     score", "Best move: Nxd4\r\n",
          "Best move: exd3\r\n", " 2/2 "})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;
    for (const char* part : {"info ", "bestmove", "lowerbound", "upperbound"})
        EXPECT_EQ(shown.find(part), std::string::npos) << part << "\n" << shown;
    std::string grouped = std::to_string(nodes);
    for (int at = int(grouped.size()) - 3; at > 0; at -= 3) grouped.insert(size_t(at), ",");
    EXPECT_EQ(shownLines.back().rfind(grouped + " nodes ", 0), 0u)
        << shownLines.back() << " against " << nodes;
    EXPECT_NE(shownLines.back().find(" nps\r"), std::string::npos) << shownLines.back();
}

}  // namespace
