// Perft and divide with their depth-1 cache, the number formatting and console prompts
// shared by the test tools, and the benchmark and suites.

#include "tools/Perft.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "board/Position.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "moves/Notation.h"
#include "app/Startup.h"
#include "app/CommandLoop.h"
#include "moves/MoveGen.h"
#include "search/Search.h"

PerftEntry* PerftCache = nullptr;
uint64_t PerftCacheMask = 0;

Move solutionMoves[MaxSolutionMoves] = {};
int32_t solutionCount = 0;
int32_t solvedIterations = 0;
int32_t lastCheckedDepth = 0;

namespace {

constexpr int MaxPerftDepth = 127;
constexpr int MinPerftCacheBits = 17;  // one huge page
constexpr size_t HugePageBytes = size_t(2) << 20;
static_assert(sizeof(PerftEntry) == 16);

void* cacheMapping = nullptr;  // the whole mapping; PerftCache is its first 2 MiB boundary
size_t cacheMappingBytes = 0;

// The column separator of the perft tables (a code page 437 byte).
const std::string V(1, Box::Vertical);

// v / d rounded to the nearest integer, exact halves to the even neighbour.
uint64_t RoundDiv(uint64_t v, uint64_t d) {
    uint64_t q = v / d, r = v % d;
    if (2 * r > d || (2 * r == d && (q & 1))) q++;
    return q;
}

// q / 10^decimals with that many decimals, right-aligned in at least four characters.
std::string Decimal(uint64_t q, int decimals) {
    uint64_t scale = decimals == 2 ? 100 : 10;
    std::string fraction = std::to_string(q % scale);
    if (decimals == 2 && fraction.size() < 2) fraction = "0" + fraction;
    return PadText(std::to_string(q / scale) + "." + fraction, -4);
}

std::string TwoDigits(uint64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

// Leaf count below each move of the current position, which has its legal moves in list.
int64_t PerftMoves(const MoveEntry* list, int count, int depth) {
    UndoInfo undo;
    SaveState(undo);
    CheckInfo ci;
    FillCheckInfo(ci);
    int64_t nodes = 0;
    for (int i = 0; i < count; i++) {
        const Move move = list[i].move;
        MakeMove(move, undo, GivesCheck(move, ci));
        nodes += Perft(depth - 1);
        UnmakeMove(move, undo);
    }
    return nodes;
}

// Perft(2) with the cache: the children's keys are computed without making the moves and
// their cache entries fetched all at once; only positions the cache does not know are
// entered and counted.
int64_t PerftCachedLeaves(MoveEntry* list) {
    const int count = GenerateLegal(0, list);
    uint64_t keys[MaxMoves];
    for (int i = 0; i < count; i++) {
        keys[i] = KeyAfter(list[i].move);
        __builtin_prefetch(&PerftCache[keys[i] & PerftCacheMask]);
    }
    UndoInfo undo;
    CheckInfo ci;
    bool prepared = false;
    int64_t nodes = 0;
    MoveList replies;
    for (int i = 0; i < count; i++) {
        PerftEntry& entry = PerftCache[keys[i] & PerftCacheMask];
        if (entry.key == keys[i] && entry.depth == 1) {
            nodes += entry.count;
            continue;
        }
        if (!prepared) {
            SaveState(undo);
            FillCheckInfo(ci);
            prepared = true;
        }
        const Move move = list[i].move;
        MakeMove(move, undo, GivesCheck(move, ci));
        const int replyCount = GenerateLegal(0, replies);
        entry = PerftEntry{keys[i], 1, replyCount};
        nodes += replyCount;
        UnmakeMove(move, undo);
    }
    return nodes;
}

// Leaf count of the current position at depth, counted from the root as a table row is:
// the legal moves at depth 1, otherwise the sum below each move; ms receives the time taken.
int64_t CountDepth(int depth, uint64_t& ms) {
    StartClock();
    MoveList list;
    int count = GenerateLegal(0, list);
    int64_t nodes = depth == 1 ? count : PerftMoves(list, count, depth);
    ms = ElapsedMs();
    return nodes;
}

// Reads the expected count of depth from the next ";" field of rest; a bad field gets its
// boxed message and false.
bool ReadExpectedCount(std::string& rest, int depth, const std::string& line, int64_t& expected) {
    std::string field = ExtractToken(rest, ';');
    if (field.empty() || (field[0] != 'D' && field[0] != 'd')) {
        WriteBox("Bad entry error: " + line + " - Aborting", false);
        return false;
    }
    field.erase(0, 1);
    std::string word = ExtractToken(field, ' ');
    if (ParseInt(word, 0) != depth) {
        WriteBox("Illegal depth <" + word + ">, " + std::to_string(depth) + " expected in: " + line + " - Aborting",
                 false);
        return false;
    }
    int64_t count = ParseInteger(ExtractToken(field, ' '), 0);
    if (count <= 0) {
        WriteBox("Illegal number of positions in: " + line + " - Aborting", false);
        return false;
    }
    expected = count;
    return true;
}

// Counts one EPD position to maxDepth against its expected counts; true when all match.
bool RunSuitePosition(const std::string& fen, const int64_t* expected, int maxDepth) {
    // The perft table with two more columns: the expected count and the verdict.
    WriteBox("PERFT " + fen, false);
    WriteRawLine(V + " Depth " + V + "     Nodes      " + V + "    Time    " + V + "   NPS    " + V +
                 " Expected Nodes " + V);
    WriteRawLine(RuleLine(Box::LeftTee, {7, 16, 12, 10, 16, 10}, Box::Cross, Box::TopRight));
    bool allExact = true;
    for (int d = 1; d <= maxDepth; d++) {
        uint64_t ms;
        int64_t nodes = CountDepth(d, ms);
        const int64_t e = expected[d - 1];
        WriteRaw(PerftRow(d, nodes, ms) + " " + FormatThousands(e, 14) + " " + V + " ");
        if (nodes == e) {
            WriteRawLine("PERFect! " + V);
        } else {
            allExact = false;
            SetTextColour(0);
            WriteRaw("*WRONG!*");
            SetTextColour(5);
            WriteRawLine(" " + V);
        }
    }
    WriteRawLine(RuleLine(Box::BottomLeft, {7, 16, 12, 10, 16, 10}, Box::BottomTee, Box::BottomRight));
    return allExact;
}

// Asks for the seconds per test-suite position until the answer is within 1..3600; 0 when
// the answer is empty (abort) or the input has ended.
int AskSeconds() {
    for (;;) {
        WriteRaw("\r\nSeconds per position (1-3600), <ENTER> to abort: ");
        const std::string answer = WaitForLine();
        if (answer.empty()) return 0;
        const int seconds = ParseInt(answer, 0);
        if (seconds >= 1 && seconds <= 3600) return seconds;
    }
}

// Searches the current position for a test-suite position with its solution moves set;
// true when the last verdict of the search was a solution move.
bool SearchSuitePosition(int seconds) {
    solvedIterations = 0;
    lastCheckedDepth = 0;
    SetFixedTimeLimits(seconds * 1000);
    SearchLimits.testSuiteMode = true;
    StartSearch();
    // The check belongs to suite searches only: later searches must not be stopped by it.
    SearchLimits.testSuiteMode = false;
    return solvedIterations >= 1;
}

}  // namespace

void AllocatePerftCache(int depth) {
    ReleasePerftCache();
    // Shallow runs get a smaller table: they fill it no worse, and every page a run touches
    // costs a fault, which for memory new to the machine can take most of a second per 256 MiB.
    const int bits = std::clamp(2 * std::clamp(depth, 1, MaxPerftDepth) + 10, MinPerftCacheBits, PerftCacheBits);
    const size_t cacheBytes = sizeof(PerftEntry) << bits;
    // Fresh anonymous pages read as zero, so the cache needs no clearing pass.
    size_t bytes = cacheBytes + HugePageBytes;
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(mapping) + HugePageBytes - 1) & ~(HugePageBytes - 1);
    madvise(reinterpret_cast<void*>(aligned), cacheBytes, MADV_HUGEPAGE);
    cacheMapping = mapping;
    cacheMappingBytes = bytes;
    PerftCache = reinterpret_cast<PerftEntry*>(aligned);
    PerftCacheMask = (uint64_t(1) << bits) - 1;
}

void ReleasePerftCache() {
    if (cacheMapping) munmap(cacheMapping, cacheMappingBytes);
    cacheMapping = nullptr;
    cacheMappingBytes = 0;
    PerftCache = nullptr;
    PerftCacheMask = 0;
}

int64_t Perft(int depth) {
    MoveList list;
    if (depth > 2 || (depth == 2 && !PerftCache)) {
        int count = GenerateLegal(0, list);
        return PerftMoves(list, count, depth);
    }
    if (depth == 2) return PerftCachedLeaves(list);
    // Depth 1: the number of legal moves, remembered by key.
    const uint64_t key = Position.key;
    PerftEntry* entry = PerftCache ? &PerftCache[key & PerftCacheMask] : nullptr;
    if (entry && entry->key == key && entry->depth == 1) return entry->count;
    int count = GenerateLegal(0, list);
    if (entry) *entry = PerftEntry{key, 1, count};
    return count;
}

int64_t PerftDepth(int depth) {
    uint64_t ms;
    int64_t nodes = CountDepth(depth, ms);
    WriteRawLine(PerftRow(depth, nodes, ms));
    return nodes;
}

void Divide(int depth) {
    StartClock();
    MoveList list;
    int count = GenerateLegal(0, list);
    int64_t total = count;
    if (depth > 1) {
        total = 0;
        UndoInfo undo;
        SaveState(undo);
        CheckInfo ci;
        FillCheckInfo(ci);
        for (int i = 0; i < count; i++) {
            const Move move = list[i].move;
            MakeMove(move, undo, GivesCheck(move, ci));
            int64_t nodes = Perft(depth - 1);
            UnmakeMove(move, undo);
            WriteRawLine(V + " " + MoveToText(move) + "  " + V + " " + FormatThousands(nodes, 14) + " " + V + " " +
                         PadText(std::to_string(i + 1), -3) + " " + V + " ");
            total += nodes;
        }
    }
    WriteRawLine(RuleLine(Box::BottomLeft, {7, 16, 5}, Box::Cross, Box::BottomRight) + "\r\n        " + V + " " +
                 FormatThousands(total, 14) + " " + V);
    WriteRawLine("        " + RuleLine(Box::BottomLeft, {16}, Box::Cross, Box::BottomRight));
}

void PerftCommand(int depth, bool divide) {
    if (depth < 1 || depth > MaxPerftDepth) {
        WriteBox(std::string("Usage: ") + (divide ? "divide" : "perft") + " <1.." + std::to_string(MaxPerftDepth) + ">",
                 false);
        return;
    }
    AllocatePerftCache(depth);
    PrintTableHeader((divide ? "DIVIDE " : "PERFT ") + PositionToFen(), divide);
    if (divide) Divide(depth);
    else
        for (int d = 1; d <= depth; d++) PerftDepth(d);
    PrintTableFooter(divide);
    ReleasePerftCache();
}

std::string PerftRow(int depth, int64_t nodes, uint64_t ms) {
    return V + " " + FormatThousands(depth, 5) + " " + V + " " + FormatThousands(nodes, 14) + " " + V + " " +
           PadText(FormatElapsed(ms), -10) + " " + V + " " + PadText(FormatNps(ms, nodes), -8) + " " + V;
}

void PrintTableHeader(std::string_view title, bool divide) {
    WriteBox(title, false);
    if (divide) {
        WriteRawLine(V + " Move  " + V + "     Nodes      " + V + "   # " + V);
        WriteRawLine(RuleLine(Box::LeftTee, {7, 16, 5}, Box::Cross, Box::RightTee));
    } else {
        WriteRawLine(V + " Depth " + V + "     Nodes      " + V + "    Time    " + V + "   NPS    " + V);
        WriteRawLine(RuleLine(Box::LeftTee, {7, 16, 12, 10}, Box::Cross, Box::RightTee));
    }
}

void PrintTableFooter(bool divide) {
    if (!divide) WriteRawLine(RuleLine(Box::BottomLeft, {7, 16, 12, 10}, Box::BottomTee, Box::BottomRight));
}

std::string FormatThousands(int64_t value, int width) {
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits = std::to_string(magnitude), text;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    if (value < 0) text.insert(text.begin(), '-');
    return width > 0 ? PadText(text, -width) : text;
}

std::string FormatElapsed(uint64_t ms) {
    std::string text;
    if (ms >= 3600000) {
        text = std::to_string(ms / 3600000) + "h";
        ms %= 3600000;
    }
    if (ms >= 60000) {
        text += (text.empty() ? std::to_string(ms / 60000) : TwoDigits(ms / 60000)) + "m";
        ms %= 60000;
    } else if (!text.empty()) {
        text += "00m";
    }
    if (ms >= 1000) {
        text += (text.empty() ? std::to_string(ms / 1000) : TwoDigits(ms / 1000)) + ".";
        ms %= 1000;
    } else {
        text += text.empty() ? "0." : "00.";
    }
    std::string millis = std::to_string(ms);
    return text + std::string(3 - millis.size(), '0') + millis;
}

std::string FormatNps(uint64_t ms, int64_t nodes) {
    if (ms == 0) return "\xA7\xA7";
    // Kept in 64 bits: a 32-bit speed would wrap above about 4.3 billion nodes per second.
    double rate = std::nearbyint(double(nodes) / double(ms) * 1000.0);
    uint64_t v = rate > 0 ? uint64_t(rate) : 0;
    if (v < 1000) return std::to_string(v);
    if (v < 9995) return Decimal(RoundDiv(v, 10), 2) + "k";
    if (v < 100000) return Decimal(RoundDiv(v, 100), 1) + "k";  // 9,995..9,999 read 10.0k
    if (v < 1000000) return std::to_string(RoundDiv(v, 1000)) + "k";
    if (v < 10000000) return Decimal(RoundDiv(v, 10000), 2) + "M";
    if (v < 100000000) return Decimal(RoundDiv(v, 100000), 1) + "M";
    return std::to_string(RoundDiv(v, 1000000)) + "M";
}

std::string AskFileName(std::string_view what, std::string_view extension) {
    const std::string suffix = "." + ToLower(extension);
    for (;;) {
        WriteTextLine("");
        WriteRaw(std::string(what) + " (." + std::string(extension) + " is optional) or <ENTER> to abort: ");
        // File names keep their case: the file system tells upper and lower case apart.
        std::string name = WaitForLine();
        if (name.empty()) return name;
        if (name.size() < suffix.size() || ToLower(name.substr(name.size() - suffix.size())) != suffix)
            name += "." + std::string(extension);
        std::error_code error;
        if (std::filesystem::is_regular_file(name, error)) return name;
        WriteTextLine("\r\nError: file \"" + name + "\" not found.");
    }
}

std::string PromptLine(std::string_view message) {
    WriteBox(message, false);
    return WaitForLine();
}

void RunBenchmark() {
    struct BenchPosition {
        const char* fen;
        int depth;
        const char* expected;
    };
    // clang-format off
    static const BenchPosition Positions[4] = {
        {"1qr3k1/p2nbppp/bp2p3/3p4/3P4/1P2PNP1/P2Q1PBP/1N2R1K1 b - -",               23, "b8c7"},
        {"1q2r1k1/1b2bpp1/p2ppn1p/2p5/P3PP1B/2PB1RP1/2P1Q2P/2KR4 b - -",             24, "c5c4"},
        {"2r5/1r6/4pNpk/3pP1qp/8/2P1QP2/5PK1/R7 w - -",                              27, "f6g4"},
        {"6r1/1p2Q1pk/2p2p1p/n2p1P1P/p2P4/P1P1P3/1P1KR3/q2N4 b - -",                 28, "a1b1"},
    };
    // clang-format on
    uint64_t times[4], total = 0;
    int64_t nodes = 0;
    Move moves[4];
    WriteTextLine("");
    for (int i = 0; i < 4; i++) {
        NewGame();
        DispatchCommand(std::string("position fen ") + Positions[i].fen);
        DispatchCommand("go depth " + std::to_string(Positions[i].depth));
        times[i] = ElapsedMs();
        total += times[i];
        nodes += SearchLimits.nodes;
        moves[i] = bestMove;
    }
    WriteTextLine("");
    StartTable("BENCHMARK RESULTS", {true, true, false, false, true});
    AddHeaderRow({"#", "time", "move", "expected", "result"});
    int correct = 0;
    for (int i = 0; i < 4; i++) {
        bool ok = MoveToText(moves[i]) == Positions[i].expected;
        correct += ok;
        AddRow({std::to_string(i + 1), FormatElapsed(times[i]), MoveToText(moves[i]), Positions[i].expected,
                ok ? "CORRECT" : "*WRONG*"});
    }
    AddRow({"", FormatElapsed(total), "", "", std::to_string(correct) + "/4"});
    PrintTable();
    // The plain total that testing frameworks read, always the last line.
    const int64_t nps = total == 0 ? 0 : nodes * 1000 / int64_t(total);
    WriteRawLine(std::to_string(nodes) + " nodes " + std::to_string(nps) + " nps");
}

void PerftSuite() {
    const std::string name = AskFileName("Perft EPD filename", "epd");
    if (name.empty()) return;
    std::ifstream file(name);
    if (!file) return;
    int maxDepth = 0;
    while (maxDepth < 1 || maxDepth > MaxPerftDepth) {
        WriteRaw("Max Depth (1-" + std::to_string(MaxPerftDepth) + "), <ENTER> to abort: ");
        std::string answer = WaitForLine();
        if (answer.empty()) return;
        maxDepth = ParseInt(answer, 0);
    }
    AllocatePerftCache(maxDepth);
    int positions = 0, exact = 0;
    std::string line;
    while (std::getline(file, line)) {
        line = Trim(line);
        if (line.empty()) continue;  // blank lines carry no position
        int64_t expected[MaxPerftDepth] = {};
        std::string rest = line;
        const std::string fen = ExtractToken(rest, ';');
        SetPosition(fen, true);
        ShowBoard();
        for (int d = 1; d <= maxDepth; d++)
            if (!ReadExpectedCount(rest, d, line, expected[d - 1])) break;
        const bool allExact = RunSuitePosition(fen, expected, maxDepth);
        positions++;
        if (allExact) exact++;
        WriteBox(std::to_string(positions) + " positions analyzed, " + std::to_string(exact) + " counted exactly.",
                 false);
        if (!allExact && ToLower(PromptLine("Press <Enter> (Q to finish)")) == "q") break;
    }
    ReleasePerftCache();
}

TestSuiteLine SplitSuiteLine(std::string_view line) {
    TestSuiteLine parts;
    const size_t bm = line.find("bm");
    // Without "bm" the whole line stands where the operations would.
    if (bm != std::string_view::npos) parts.fenText = Trim(line.substr(0, bm));
    parts.ops = std::string(bm == std::string_view::npos ? line : line.substr(bm));
    const size_t end = std::min(parts.ops.find(';'), parts.ops.size());
    if (end > 2) parts.moveText = parts.ops.substr(2, end - 2);
    return parts;
}

void ReadSolutionMoves(std::string moveText) {
    solutionCount = 0;
    std::fill(std::begin(solutionMoves), std::end(solutionMoves), 0);
    MoveList list;
    const int n = GenerateLegal(0, list);
    const std::vector<std::string> san = SanForMoves(list, n);
    while (!Trim(moveText).empty()) {
        const std::string word = ExtractToken(moveText, ' ');
        int k = 0;
        while (k < n && san[size_t(k)] != word && MoveToText(list[k].move) != word) k++;
        if (k == n) {
            WriteBox("Warning: " + word + " is not a valid solution", false);
            continue;
        }
        if (solutionCount < MaxSolutionMoves) solutionMoves[solutionCount++] = list[k].move;
    }
}

int SolveTimeBin(uint64_t ms) { return ms > 10499 ? 11 : int(RoundDiv(ms, 1000)); }

void RunTestSuite() {
    const std::string name = AskFileName("Test Suite EPD filename", "epd");
    if (name.empty()) return;
    std::ifstream file(name);
    if (!file) return;
    const int seconds = AskSeconds();
    if (seconds == 0) return;

    int positions = 0, solved = 0;
    int64_t totalNodes = 0;
    uint64_t totalMs = 0;
    int histogram[12] = {};
    std::vector<std::string> failed;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trim(line).empty()) continue;  // blank lines carry no position
        positions++;
        const TestSuiteLine parts = SplitSuiteLine(line);
        NewGame();

        StartTable(("TestSuite position #" + std::to_string(positions) + ": " + parts.ops).substr(0, 74), {false});
        AddRow({parts.fenText});
        PrintTable();
        SetPosition(parts.fenText, true);
        ShowBoard();

        ReadSolutionMoves(parts.moveText);
        if (solutionCount == 0) {
            WriteBox("No valid solutions, position skipped", false);
            continue;
        }
        const bool isSolved = SearchSuitePosition(seconds);
        const uint64_t ms = ElapsedMs();
        WriteTextLine("");
        if (!isSolved) {
            WriteBox("NOT SOLVED!", true);
            failed.push_back(line.substr(0, 74));
        } else {
            solved++;
            totalNodes += SearchLimits.nodes;
            totalMs += ms;
            histogram[SolveTimeBin(ms)]++;
        }
        WriteBox("Solved: " + std::to_string(solved) + "/" + std::to_string(positions) +
                     " Nodes: " + FormatThousands(totalNodes, 0) + " Time: " + FormatElapsed(totalMs) +
                     " NPS: " + FormatNps(totalMs, totalNodes),
                 false);
    }

    StartTable("Tests solved by time", {true, true});
    for (int i = 0; i <= 10; i++) AddRow({std::to_string(i) + " Secs ", std::to_string(histogram[i])});
    AddRow({">10 Secs", std::to_string(histogram[11])});
    PrintTable();
    if (!failed.empty()) {
        StartTable("Failed tests", {false});
        for (const std::string& text : failed) AddRow({text});
        PrintTable();
    }
}

void RunEvalSuite() {
    const std::string name = AskFileName("Evaluation Suite EPD filename", "epd");
    if (name.empty()) return;
    std::ifstream file(name);
    std::string line;
    while (std::getline(file, line)) {
        if (Trim(line).empty()) continue;  // blank lines carry no position
        // The EPD operations after the board fields are left to the FEN reader.
        SetPosition(line, true);
        ShowBoard();
        if (ToLower(PromptLine("Press <Enter> (Q to finish)")) == "q") break;
    }
}

void CheckSolved() {
    bool found = false;
    for (int i = 0; i < solutionCount; i++) found = found || lastPrintedMove == solutionMoves[i];
    // One verdict per iteration depth.
    if (lastPrintedDepth == lastCheckedDepth) return;
    lastCheckedDepth = lastPrintedDepth;
    solvedIterations = found ? solvedIterations + 1 : 0;
    if (solvedIterations >= TestsuiteIterations) stopSearch = true;
}
