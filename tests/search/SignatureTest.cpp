// Search signature: node counts of fixed-depth searches, which change with any change of search,
// move ordering, move generation or evaluation.
//
// The expected counts live in tests/data/search_signature.txt, one "nodes depth fen" line per
// position. After an intended change, re-record them with
//     NORVEX_RECORD_SIGNATURE=1 build/release/norvex_search_tests
//     --gtest_filter='SearchSignature.*'
// and commit the rewritten file together with the change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "search/SearchFixture.h"

namespace {

const std::string SignatureFile = std::string(NORVEX_TEST_DATA) + "/search_signature.txt";

struct SignatureLine {
    int64_t nodes;
    int depth;
    std::string fen;
};

std::vector<SignatureLine> ReadSignature(std::vector<std::string>& header) {
    std::vector<SignatureLine> lines;
    std::ifstream file(SignatureFile);
    header.clear();
    for (std::string text; std::getline(file, text);) {
        if (text.empty() || text[0] == '#') {
            header.push_back(text);
            continue;
        }
        std::istringstream in(text);
        SignatureLine line{};
        in >> line.nodes >> line.depth;
        std::getline(in >> std::ws, line.fen);
        lines.push_back(line);
    }
    return lines;
}

using SearchSignature = norvex_test::SearchFixture;

TEST_F(SearchSignature, FixedDepthNodeCountsAreUnchanged) {
    std::vector<std::string> header;
    std::vector<SignatureLine> lines = ReadSignature(header);
    ASSERT_FALSE(lines.empty()) << "no positions in " << SignatureFile;
    const bool record = std::getenv("NORVEX_RECORD_SIGNATURE") != nullptr;
    int64_t total = 0, expectedTotal = 0;
    for (SignatureLine& line : lines) {
        PVLine pv;
        SearchRoot(line.fen.c_str(), line.depth, pv);
        const int64_t nodes = worker.Nodes();
        if (!record) {
            EXPECT_EQ(nodes, line.nodes) << "depth " << line.depth << " " << line.fen;
        }
        total += nodes;
        expectedTotal += line.nodes;
        line.nodes = nodes;
    }
    if (record) {
        std::ofstream out(SignatureFile);
        for (const std::string& text : header) out << text << "\n";
        for (const SignatureLine& line : lines)
            out << line.nodes << " " << line.depth << " " << line.fen << "\n";
        std::cout << "recorded " << total << " nodes in " << SignatureFile << "\n";
    } else {
        EXPECT_EQ(total, expectedTotal)
            << "re-record with NORVEX_RECORD_SIGNATURE=1 if the change is intended";
    }
}

}  // namespace
