// The EPD suites: the test suite of "bm" positions with its solved check and time table, the
// evaluation suite and the perft suite.

#include "tools/EpdSuites.h"

#include <algorithm>
#include <fstream>

#include "moves/MoveGen.h"
#include "moves/Notation.h"
#include "tools/Perft.h"
#include "ui/BoardView.h"
#include "ui/Console.h"
#include "ui/Format.h"
#include "ui/Input.h"
#include "ui/Prompts.h"
#include "ui/SearchSession.h"
#include "ui/Table.h"
#include "ui/UciOutput.h"
#include "util/Text.h"

namespace {

// Reads the expected count of depth from its ";" field of line; a bad field gets its boxed
// message and false.
bool ReadExpectedCount(std::string field, int depth, const std::string& line, int64_t& expected) {
    // The field is a private copy, consumed from the front: for depth 3, "D3 8902" loses its
    // letter, then gives up "3" to be checked against the depth and "8902" as the count. An empty
    // field, which stands for a depth the line does not list, fails here.
    if (field.empty() || (field[0] != 'D' && field[0] != 'd')) {
        WriteBox("Bad entry error: " + line + " - Aborting", false);
        return false;
    }
    field.erase(0, 1);
    std::string word = ExtractToken(field, ' ');
    // Depths must be listed in order without gaps, because the caller picks the field by its place
    // in the line: a D4 field where depth 3 is due is refused.
    if (ParseInt(word, 0) != depth) {
        WriteBox("Illegal depth <" + word + ">, " + std::to_string(depth) +
                     " expected in: " + line + " - Aborting",
                 false);
        return false;
    }
    int64_t count = ParseInteger(ExtractToken(field, ' '), 0);
    if (count <= 0) {
        WriteBox("Illegal number of positions in: " + line + " - Aborting", false);
        return false;
    }
    // Written only after every check has passed, so a refused field leaves the caller's entry as
    // it was.
    expected = count;
    return true;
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

// The UCI output of a test-suite search (the depths after the minimum time), which stops once the
// solution has been shown for enough consecutive iterations.
class SuiteOutput : public UciOutput {
  public:
    // Keeps a reference to the check, which must outlive this object, but copies the iteration
    // count, so a later change of the settings does not reach a running search.
    SuiteOutput(const Settings& settings, SolutionCheck& solutionCheck)
        : UciOutput(settings, false),
          check(solutionCheck),
          iterations(settings.testsuiteIterations) {}

    // The best line shown last with an exact score is the one judged.
    void OnInfo(const SearchInfo& info) override {
        // Secondary lines and bound scores leave the remembered depth and move alone. Until a
        // depth has an exact best line, the previous pair stays in place, and the check ignores it
        // as a depth already judged.
        if (info.multiPV <= 1 && info.bound == InfoExact) {
            lastDepth = info.depth;
            lastMove = info.pv.empty() ? 0 : info.pv[0];
        }
        // Every line is passed on, including those not judged above.
        UciOutput::OnInfo(info);
    }

    // Asking changes the check's streak, though repeated calls at one depth count once. Before the
    // first exact line the depth is 0, which equals the check's own starting value, so nothing is
    // judged yet.
    bool SolutionShown() override { return check.Shown(lastDepth, lastMove, iterations); }

  private:
    SolutionCheck& check;
    int iterations;  // consecutive iterations that show the solution
    int lastDepth = 0;
    Move lastMove = 0;
};

}  // namespace

// Cuts the line at its first "bm". The operations keep the "bm" itself, while the move text is
// what follows it up to the first semicolon.
TestSuiteLine SplitSuiteLine(std::string_view line) {
    TestSuiteLine parts;
    const size_t bm = line.find("bm");
    // Without "bm" the whole line stands where the operations would.
    if (bm != std::string_view::npos) parts.fenText = Trim(line.substr(0, bm));
    parts.ops = std::string(bm == std::string_view::npos ? line : line.substr(bm));
    // Without a semicolon, find gives npos and min turns it into the length. For "bm Qg6; id 1"
    // the end is 6, so the four characters from index 2, " Qg6", are the move text.
    const size_t end = std::min(parts.ops.find(';'), parts.ops.size());
    if (end > 2) parts.moveText = parts.ops.substr(2, end - 2);
    return parts;
}

// Resolves the solution words to legal moves of pos, so pos must already be the suite position. A
// word may be in SAN or in the form MoveToText gives; one that matches no legal move is warned
// about and passed over, and the others still count.
void SolutionCheck::Read(const Position& pos, std::string moveText) {
    moves.clear();
    // Clearing the streak and the last depth lets one object serve the whole suite.
    solvedIterations = lastCheckedDepth = 0;
    MoveList list;
    const int n = GenerateLegal(pos, 0, list);
    const std::vector<std::string> san = SanForMoves(pos, list, n);
    for (const std::string& word : SplitTokens(moveText, ' ')) {
        int k = 0;
        while (k < n && san[size_t(k)] != word && MoveToText(list[k].move) != word) k++;
        // The SAN texts are in the order of the move list, so the same k indexes both; k equal to
        // n means no match.
        if (k == n) {
            WriteBox("Warning: " + word + " is not a valid solution", false);
            continue;
        }
        if (int(moves.size()) < MaxSolutionMoves) moves.push_back(list[k].move);
    }
}

bool SolutionCheck::Shown(int depth, Move move, int iterations) {
    bool found = std::find(moves.begin(), moves.end(), move) != moves.end();
    // One verdict per iteration depth.
    if (depth == lastCheckedDepth) return false;
    lastCheckedDepth = depth;
    // A miss restarts the count. With 3 iterations wanted, hits at depths 8 and 9, a miss at 10
    // and hits at 11, 12 and 13 give true only at 13.
    solvedIterations = found ? solvedIterations + 1 : 0;
    return solvedIterations >= iterations;
}

std::string PerftSuiteFen(const std::string& line) {
    std::string rest = line;
    return ExtractToken(rest, ';');
}

// Returns how many depths were read before the first bad or absent field. Field 0 is the position,
// so field d belongs to depth d and goes to expected[d - 1]; expected needs room for maxDepth
// entries.
int ReadExpectedCounts(const std::string& line, int maxDepth, int64_t* expected) {
    const std::vector<std::string> fields = SplitTokens(line, ';');
    for (int d = 1; d <= maxDepth; d++) {
        const std::string field = size_t(d) < fields.size() ? fields[size_t(d)] : "";
        if (!ReadExpectedCount(field, d, line, expected[d - 1])) return d - 1;
    }
    return maxDepth;
}

// Maps a time to one of the 12 histogram entries: 10499 ms rounds to 10 seconds, while 10500 ms
// and beyond share entry 11.
int SolveTimeBin(uint64_t ms) { return ms > 10499 ? 11 : int(RoundDiv(ms, 1000)); }

void RunTestSuite(Engine& engine) {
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
    SolutionCheck check;
    std::string line;
    while (std::getline(file, line)) {
        // getline removes only the newline, so a file with Windows line ends would otherwise carry
        // a carriage return into the operations and the printed texts.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Trim(line).empty()) continue;  // blank lines carry no position
        // Counted before the solutions are checked, so a position skipped for lack of a valid one
        // still counts in the total shown after "Solved".
        positions++;
        const TestSuiteLine parts = SplitSuiteLine(line);
        NewGameReported(engine);

        Table title(
            ("TestSuite position #" + std::to_string(positions) + ": " + parts.ops).substr(0, 74),
            {false});
        title.AddRow({parts.fenText});
        title.Print();
        SetPositionReported(engine, parts.fenText);
        ShowBoard(engine);

        // Has to follow the position change above, as the solution words are matched against the
        // engine's current position.
        check.Read(engine.GetPosition(), parts.moveText);
        if (check.Moves().empty()) {
            WriteBox("No valid solutions, position skipped", false);
            continue;
        }
        // A fresh output for each position starts at depth 0 again, in step with the check that
        // was just reset.
        SuiteOutput output(engine.settings, check);
        SearchWithInput(engine, FixedTimeLimits(seconds * 1000), output);
        // One iteration in the streak still standing at the end is enough here; the configured
        // number of iterations only decides when the search may stop early.
        const bool isSolved = check.SolvedIterations() >= 1;
        const uint64_t ms = engine.MainWorker().ElapsedMs();
        WriteTextLine("");
        if (!isSolved) {
            WriteBox("NOT SOLVED!", true);
            failed.push_back(line.substr(0, 74));
        } else {
            solved++;
            // Nodes and time are summed over solved positions only, so the NPS shown leaves out
            // the failed ones.
            totalNodes += engine.SearchNodes();
            totalMs += ms;
            histogram[SolveTimeBin(ms)]++;
        }
        WriteBox("Solved: " + std::to_string(solved) + "/" + std::to_string(positions) +
                     " Nodes: " + FormatThousands(totalNodes, 0) +
                     " Time: " + FormatElapsed(totalMs) + " NPS: " + FormatNps(totalMs, totalNodes),
                 false);
    }

    Table byTime("Tests solved by time", {true, true});
    for (int i = 0; i <= 10; i++)
        byTime.AddRow({std::to_string(i) + " Secs ", std::to_string(histogram[i])});
    byTime.AddRow({">10 Secs", std::to_string(histogram[11])});
    byTime.Print();
    if (!failed.empty()) {
        Table failures("Failed tests", {false});
        for (const std::string& text : failed) failures.AddRow({text});
        failures.Print();
    }
}

void RunEvalSuite(Engine& engine) {
    const std::string name = AskFileName("Evaluation Suite EPD filename", "epd");
    if (name.empty()) return;
    std::ifstream file(name);
    std::string line;
    // A file that did not open ends this loop at once, so nothing is shown.
    while (std::getline(file, line)) {
        if (Trim(line).empty()) continue;  // blank lines carry no position
        // The EPD operations after the board fields are left to the FEN reader.
        SetPositionReported(engine, line);
        ShowBoard(engine);
        if (ToLower(PromptLine("Press <Enter> (Q to finish)")) == "q") break;
    }
}

void PerftSuite(Engine& engine) {
    const std::string name = AskFileName("Perft EPD filename", "epd");
    if (name.empty()) return;
    std::ifstream file(name);
    if (!file) return;
    int maxDepth = 0;
    // Starting from 0 makes the prompt appear at least once, and an answer out of range brings it
    // back. The upper limit also keeps the depth within the expected array below.
    while (maxDepth < 1 || maxDepth > MaxPerftDepth) {
        WriteRaw("Max Depth (1-" + std::to_string(MaxPerftDepth) + "), <ENTER> to abort: ");
        std::string answer = WaitForLine();
        if (answer.empty()) return;
        maxDepth = ParseInt(answer, 0);
    }
    // One cache is handed to every position of the suite.
    PerftCache cache(maxDepth);
    int positions = 0, exact = 0;
    std::string line;
    while (std::getline(file, line)) {
        line = Trim(line);
        if (line.empty()) continue;  // blank lines carry no position
        // Zeroed for each position, so depths whose counts could not be read hold 0 and not the
        // previous line's numbers. The position is still run after such an error.
        int64_t expected[MaxPerftDepth] = {};
        const std::string fen = PerftSuiteFen(line);
        SetPositionReported(engine, fen);
        ShowBoard(engine);
        ReadExpectedCounts(line, maxDepth, expected);
        // Perft works on a copy, leaving the engine's own position untouched.
        Position pos = engine.GetPosition();
        const bool allExact = PerftSuitePosition(pos, fen, expected, maxDepth, &cache);
        positions++;
        if (allExact) exact++;
        WriteBox(std::to_string(positions) + " positions analyzed, " + std::to_string(exact) +
                     " counted exactly.",
                 false);
        // The pause comes only after a position that was not counted exactly; a suite without
        // mismatches runs through unattended.
        if (!allExact && ToLower(PromptLine("Press <Enter> (Q to finish)")) == "q") break;
    }
}
