// Game annotation: the arguments, planted blunders marked and best moves spared, a real file
// annotated whole with its own notes kept (and read back by pgn-extract), the moves judged by
// book, side and move number, mates, stalemates and tablebase verdicts, and bad input reported in
// one line each while the engine stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>

#include "moves/MoveGen.h"
#include "moves/Pgn.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "tools/Annotate.h"
#include "ui/Console.h"

namespace {

const std::string GamesFile = std::string(NORVEX_TEST_DATA) + "/annotate-games.pgn";
const std::string BlundersFile = std::string(NORVEX_TEST_DATA) + "/annotate-blunders.epd";

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The games of a text, which must read without errors.
std::vector<PgnGame> Games(const std::string& text) {
    const PgnFile file = ReadPgn(text);
    EXPECT_EQ(file.fileError, "");
    for (const PgnError& error : file.errors) ADD_FAILURE() << PgnErrorText(error);
    return file.games;
}

// Small searches: each position gets this many nodes, in a small table.
AnnotateSettings Quick(int64_t nodes = 2000) {
    AnnotateSettings settings;
    settings.moveTimeMs = 0;
    settings.nodes = nodes;
    return settings;
}

// The games of a text annotated one by one, with each game's summaries.
struct Annotated {
    std::vector<PgnGame> games;
    std::vector<std::vector<SideSummary>> summaries;
};

Annotated Annotate(Engine& engine, const AnnotateSettings& settings, const std::string& text) {
    Annotated result;
    Annotator annotator(engine, settings);
    EXPECT_EQ(annotator.LoadBook(), "");
    result.games = Games(text);
    for (PgnGame& game : result.games) result.summaries.push_back(annotator.Annotate(game));
    return result;
}

// The comments written after a move, in order.
std::vector<std::string> Comments(const PgnMove& move) {
    std::vector<std::string> texts;
    for (const PgnItem& item : move.after)
        if (item.kind == PgnItemKind::Comment) texts.push_back(item.text);
    return texts;
}

// The values of the [%eval ...] commands after a move.
std::vector<std::string> Evals(const PgnMove& move) {
    std::vector<std::string> values;
    static const std::regex command(R"(\[%eval ([^\]]*)\])");
    for (const std::string& text : Comments(move))
        for (std::sregex_iterator it(text.begin(), text.end(), command), end; it != end; ++it)
            values.push_back((*it)[1]);
    return values;
}

bool HasNag(const PgnMove& move, int nag) {
    for (const PgnItem& item : move.after)
        if (item.kind == PgnItemKind::Nag && item.nag == nag) return true;
    return false;
}

// Whether a move carries a NAG that judges it (! ? !! ?? !? ?!).
bool Assessed(const PgnMove& move) {
    for (int nag = 1; nag <= 6; nag++)
        if (HasNag(move, nag)) return true;
    return false;
}

// The verdict in a move's comments: "Inaccuracy", "Mistake", "Blunder" or "".
std::string Verdict(const PgnMove& move) {
    for (const std::string& text : Comments(move))
        for (const char* word : {"Inaccuracy", "Mistake", "Blunder"})
            if (text.find(std::string(word) + ":") != std::string::npos) return word;
    return "";
}

int Variations(const PgnMove& move) {
    int n = 0;
    for (const PgnItem& item : move.after) n += item.kind == PgnItemKind::Variation;
    return n;
}

TEST(Annotate, ArgumentsAreReadOrRefusedWithOneLine) {
    AnnotateSettings s;
    EXPECT_EQ(ParseAnnotateArguments({"g.pgn"}, s), "");
    EXPECT_EQ(s.inPath, "g.pgn");
    EXPECT_EQ(s.moveTimeMs, 1000);
    EXPECT_TRUE(s.white && s.black && !s.clean);
    EXPECT_EQ(ParseAnnotateArguments(
                  {"g.pgn", "out", "x.pgn", "NODES", "500", "threads", "2", "hash", "8", "side",
                   "Black", "from", "12", "multipv", "3", "book", "8", "clean"},
                  s),
              "");
    EXPECT_EQ(s.outPath, "x.pgn");
    EXPECT_EQ(s.nodes, 500);
    EXPECT_EQ(s.moveTimeMs, 0);
    EXPECT_EQ(s.threads, 2);
    EXPECT_EQ(s.hashMb, 8);
    EXPECT_TRUE(!s.white && s.black && s.clean);
    EXPECT_EQ(s.fromMove, 12);
    EXPECT_EQ(s.multiPV, 3);
    EXPECT_EQ(s.bookPlies, 8);
    s = AnnotateSettings();
    EXPECT_EQ(ParseAnnotateArguments({"g.pgn", "depth", "9", "book", "lines.epd"}, s), "");
    EXPECT_EQ(s.depth, 9);
    EXPECT_EQ(s.moveTimeMs, 0);
    EXPECT_EQ(s.bookPath, "lines.epd");

    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{}, "annotate needs the PGN file to read"},
        {{"g.pgn", "nodes"}, "annotate: nodes needs a value"},
        {{"g.pgn", "nodes", "x"},
         "annotate: nodes must be a whole number in 1..1099511627776, not \"x\""},
        {{"g.pgn", "movetime", "0"},
         "annotate: movetime must be a whole number in 1..3600000, not \"0\""},
        {{"g.pgn", "movetime", "5", "depth", "9"}, "annotate: one limit only: movetime or depth"},
        {{"g.pgn", "side", "red"}, "annotate: side must be white, black or both, not \"red\""},
        {{"g.pgn", "multipv", "17"},
         "annotate: multipv must be a whole number in 1..16, not \"17\""},
        {{"g.pgn", "book", "-3"},
         "annotate: book must be a number of plies in 0..1000 or an EPD file, not \"-3\""},
        {{"g.pgn", "colour", "white"},
         "annotate: unknown word \"colour\" (out, movetime, nodes, depth, threads, hash, side, "
         "from, multipv, book, clean)"},
    };
    for (const auto& c : bad) {
        AnnotateSettings kept;
        EXPECT_EQ(ParseAnnotateArguments(c.args, kept), c.error);
        EXPECT_EQ(kept.inPath, "");  // nothing taken from arguments that are refused
    }
}

// Positions of a best-move suite, each with the move Stockfish calls best and a planted blunder
// that hangs a piece (scripts/gen/pick-blunders): played, the blunder is marked ?? and the best
// move no worse than ?!.
TEST(Annotate, PlantedBlundersAreBlundersAndBestMovesAtMostInaccuracies) {
    std::ifstream suite(BlundersFile);
    std::string pgn;
    std::vector<std::string> names;
    static const std::regex line(R"re((\S+ [wb] \S+ \S+) bm ([^;]+); am ([^;]+); id "([^"]+)";)re");
    for (std::string text; std::getline(suite, text);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        const std::string number = m[1].str().find(" w ") != std::string::npos ? "1." : "1...";
        for (int blunder = 0; blunder < 2; blunder++) {
            pgn += "[FEN \"" + m[1].str() + " 0 1\"]\n\n" + number + " " + m[2 + blunder].str() +
                   " *\n\n";
            names.push_back(m[4].str() + (blunder ? " am " : " bm ") + m[2 + blunder].str());
        }
    }
    ASSERT_EQ(names.size(), 48u);
    TestEngine engine;
    engine.settings.hashSizeMb = 8;
    const Annotated annotated = Annotate(engine, Quick(5000), pgn);
    ASSERT_EQ(annotated.games.size(), names.size());
    for (size_t g = 0; g < names.size(); g++) {
        const PgnMove& move = annotated.games[g].moves.moves.at(0);
        if (g % 2 == 1) {
            EXPECT_TRUE(HasNag(move, 4)) << names[g] << ": " << Comments(move).at(0);
            EXPECT_EQ(Verdict(move), "Blunder") << names[g];
        } else {
            EXPECT_FALSE(HasNag(move, 2) || HasNag(move, 4))
                << names[g] << ": " << Comments(move).at(0);
        }
    }
}

// The text of pgn-extract's complaints about a file ("" when it has none), or nullptr when
// pgn-extract is not installed.
std::unique_ptr<std::string> PgnExtractComplaints(const std::string& path) {
    const std::string find = "PATH=\"$PATH:/usr/games\" command -v pgn-extract >/dev/null 2>&1";
    if (std::system(find.c_str()) != 0) return nullptr;
    const std::string command =
        "PATH=\"$PATH:/usr/games\" pgn-extract -s -o /dev/null '" + path + "' 2>&1";
    auto complaints = std::make_unique<std::string>();
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            complaints->append(buffer, n);
        pclose(pipe);
    }
    return complaints;
}

// A file of the engine's own games (set-up starts, engine comments, a mate at the end) and a
// game with comments, NAGs and variations: every game comes out with the same moves, an
// evaluation after each move, the file's own notes, the summary and the annotator's tag.
TEST(Annotate, FileComesOutWholeWithEvaluationsAndItsOwnNotes) {
    TempFolder folder;
    AnnotateSettings settings = Quick();
    settings.inPath = GamesFile;
    settings.outPath = folder.path + "/annotated.pgn";
    TestEngine engine;
    std::vector<std::string> errors;
    const AnnotateReport report =
        RunAnnotate(engine, settings, [&](const std::string& line) { errors.push_back(line); });
    EXPECT_TRUE(errors.empty()) << errors.at(0);
    EXPECT_EQ(report.games, 3);
    EXPECT_EQ(report.exitCode, 0);

    const std::vector<PgnGame> input = Games(ReadText(GamesFile));
    const std::vector<PgnGame> output = Games(ReadText(settings.outPath));
    ASSERT_EQ(output.size(), input.size());
    static const std::regex evalValue(R"(-?\d+\.\d\d|#-?[1-9]\d*)");
    static const std::regex summary(
        R"((White|Black): accuracy (\d+\.\d)%, average loss (\d+\.\d)%, (\d+) inaccurac(y|ies), (\d+) mistakes?, (\d+) blunders?\.)");
    for (size_t g = 0; g < output.size(); g++) {
        const PgnGame& in = input[g];
        const PgnGame& out = output[g];
        EXPECT_EQ(PgnTagValue(out, "Annotator"), "Norvex " NORVEX_VERSION);
        EXPECT_EQ(PgnTagValue(out, "White"), PgnTagValue(in, "White"));
        EXPECT_EQ(PgnTagValue(out, "FEN"), PgnTagValue(in, "FEN"));
        EXPECT_EQ(out.result, in.result);
        ASSERT_EQ(out.moves.moves.size(), in.moves.moves.size());
        Position pos = out.start;
        int verdicts[2][3] = {};
        for (size_t i = 0; i < out.moves.moves.size(); i++) {
            const PgnMove& move = out.moves.moves[i];
            EXPECT_EQ(move.move, in.moves.moves[i].move);
            const int mover = pos.sideToMove;
            UndoInfo undo;
            pos.MakeMove(move.move, undo);
            MoveList list;
            const bool mated = pos.checkers && GenerateLegal(pos, 0, list) == 0;
            const std::vector<std::string> evals = Evals(move);
            ASSERT_EQ(evals.size(), mated ? 0u : 1u) << move.san;
            if (!mated) {
                EXPECT_TRUE(std::regex_match(evals[0], evalValue)) << evals[0];
            }
            // One comment in a row: of two, GUIs show only one or run them together.
            for (size_t k = 1; k < move.after.size(); k++) {
                EXPECT_FALSE(move.after[k - 1].kind == PgnItemKind::Comment &&
                             move.after[k].kind == PgnItemKind::Comment)
                    << move.san << ": " << move.after[k - 1].text << " | " << move.after[k].text;
            }
            const std::string verdict = Verdict(move);
            if (verdict.empty()) continue;
            const int kind = verdict == "Inaccuracy" ? 0 : verdict == "Mistake" ? 1 : 2;
            verdicts[mover][kind]++;
            // Our mark, unless the file gave the move one of its own; the better line.
            const int nag[3] = {6, 2, 4};  // ?!, ?, ??
            if (!Assessed(in.moves.moves[i])) {
                EXPECT_TRUE(HasNag(move, nag[kind])) << move.san;
            }
            EXPECT_GE(Variations(move), 1) << move.san;
        }
        // The summary first, its counts those of the verdicts; the game's own comment after it
        // in the same braces.
        ASSERT_EQ(out.moves.before.size(), 1u);
        std::string first = out.moves.before[0].text;
        std::replace(first.begin(), first.end(), '\n', ' ');
        EXPECT_EQ(first.rfind("Norvex " NORVEX_VERSION ", 2000 nodes a position. White: ", 0), 0u)
            << first;
        int sides = 0;
        for (std::sregex_iterator it(first.begin(), first.end(), summary), end; it != end; ++it) {
            const int side = (*it)[1] == "White" ? White : Black;
            EXPECT_EQ(std::stoi((*it)[4]), verdicts[side][0]) << first;
            EXPECT_EQ(std::stoi((*it)[6]), verdicts[side][1]) << first;
            EXPECT_EQ(std::stoi((*it)[7]), verdicts[side][2]) << first;
            sides++;
        }
        EXPECT_EQ(sides, 2) << first;
    }

    // The file's own notes: engine comments, a NAG and a comment, a variation with a variation
    // inside, a comment after ";", and the comment before the first move. Each comes after the
    // new text in the same braces: the evaluation after a move, the summary before the first.
    std::string text = WritePgn(output[0]) + WritePgn(output[2]);
    std::replace(text.begin(), text.end(), '\n', ' ');
    for (const char* kept : {"{+M1/1 0.000s, Black mates}", "3... Bg4 $6",
                             "(9... Qc7 10. O-O-O (10. Bxf6 gxf6) 10... Nbd7)", "16. Qb8+ $3"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    for (const char* joined : {R"(9\. Nh4 \S* ?\{\[%eval [^{}]* \+0\.20/6 0\.001s\})",
                               R"(Bg4 \$6 \{\[%eval [^{}]* Gives up the bishop pair\.\})",
                               R"(Qe6 \S* ?\{\[%eval [^{}]* the queen comes back too late\})",
                               R"(blunders?\. Played in a box at the opera\.\} 1\. e4 )"})
        EXPECT_TRUE(std::regex_search(text, std::regex(joined))) << joined;

    const std::unique_ptr<std::string> complaints = PgnExtractComplaints(settings.outPath);
    if (!complaints) GTEST_SKIP() << "pgn-extract is not installed (scripts/install-deps)";
    EXPECT_EQ(*complaints, "");
}

TEST(Annotate, CleanLeavesOnlyTheAnnotation) {
    TestEngine engine;
    AnnotateSettings settings = Quick();
    settings.clean = true;
    const Annotated annotated = Annotate(
        engine, settings,
        "[Event \"x\"]\n\n{intro} 1. e4! {good} (1. d4 d5) e5 $2 {hm} 2. Nf3 ; rest\nNc6 *");
    ASSERT_EQ(annotated.games.size(), 1u);
    const PgnGame& game = annotated.games[0];
    ASSERT_EQ(game.moves.before.size(), 1u);  // the summary alone
    for (const PgnMove& move : game.moves.moves) {
        for (const std::string& text : Comments(move)) EXPECT_EQ(text.rfind("[%eval ", 0), 0u);
        EXPECT_FALSE(HasNag(move, 1) || HasNag(move, 2)) << move.san;
        if (Verdict(move).empty()) {
            EXPECT_EQ(Variations(move), 0) << move.san;
        }
    }
}

// Book moves, one side and a first move number: which moves are judged, and where the
// evaluations start.
TEST(Annotate, BookSideAndFromChooseTheMovesJudged) {
    const std::string game =
        "1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7 8. Nc3 c6 "
        "9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7 14. Rd1 Qe6 "
        "15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0";
    TempFolder folder;
    // The position after 4...Bxf3 (8 plies), and one the game never reaches.
    const std::string book =
        folder.Write("book.epd",
                     "rn1qkbnr/ppp2ppp/3p4/4P3/4P3/5b2/PPP2PPP/RNBQKB1R w KQkq - bm Qxf3;\n"
                     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\n");
    const struct {
        const char* what;
        std::vector<std::string> args;
        int white, black;  // moves judged
        int firstEval;     // the first move (index) with an evaluation
    } cases[] = {
        {"every move", {}, 17, 16, 0},
        {"White's moves", {"side", "white"}, 17, 0, 0},
        {"Black's moves from move 10 on", {"side", "black", "from", "10"}, 0, 7, 18},
        {"after 6 book plies", {"book", "6"}, 14, 13, 5},
        {"after the book's last position", {"book", book}, 13, 12, 7},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"game.pgn", "nodes", "1000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        AnnotateSettings settings;
        ASSERT_EQ(ParseAnnotateArguments(args, settings), "") << c.what;
        TestEngine engine;
        const Annotated annotated = Annotate(engine, settings, game);
        ASSERT_EQ(annotated.games.size(), 1u);
        EXPECT_EQ(annotated.summaries[0][White].moves, c.white) << c.what;
        EXPECT_EQ(annotated.summaries[0][Black].moves, c.black) << c.what;
        const std::vector<PgnMove>& moves = annotated.games[0].moves.moves;
        size_t first = 0;
        while (first < moves.size() && Evals(moves[first]).empty()) first++;
        EXPECT_EQ(first, size_t(c.firstEval)) << c.what;
        const std::string& summary = annotated.games[0].moves.before.at(0).text;
        EXPECT_EQ(summary.find("White: ") != std::string::npos, c.white > 0) << summary;
        EXPECT_EQ(summary.find("Black: ") != std::string::npos, c.black > 0) << summary;
    }
}

// An engine with the test tablebases (3 and 4 pieces).
class AnnotateEndings : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetSyzygyPath(std::string(NORVEX_TEST_DATA) + "/syzygy");
        ASSERT_TRUE(engine.UsesLocalTablebases());
    }
    void TearDown() override { engine.SetSyzygyPath(""); }
    TestEngine engine;
};

// A move into a mate in one, a stalemate thrown in from a won ending, and a won ending given away
// by the tables' verdict: all blunders, with the evaluations they lead to.
TEST_F(AnnotateEndings, MatesStalematesAndTablebaseVerdicts) {
    AnnotateSettings settings = Quick();
    settings.multiPV = 2;
    const Annotated annotated =
        Annotate(engine, settings,
                 "1. f3 e5 2. g4 Qh4# 0-1\n\n"
                 "[FEN \"k7/8/8/8/8/8/8/1Q5K w - - 0 1\"]\n\n1. Qb6 1/2-1/2\n\n"
                 "[FEN \"8/8/8/8/1k6/8/8/R3K3 w - - 0 1\"]\n\n1. Ra3 Kxa3 1/2-1/2\n");
    ASSERT_EQ(annotated.games.size(), 3u);

    const std::vector<PgnMove>& fools = annotated.games[0].moves.moves;
    EXPECT_EQ(Evals(fools[2]), std::vector<std::string>{"#-1"});
    EXPECT_EQ(Verdict(fools[2]), "Blunder");
    EXPECT_TRUE(HasNag(fools[2], 4));
    EXPECT_NE(Comments(fools[2]).at(0).find(" to #-1, "), std::string::npos);
    EXPECT_EQ(Variations(fools[2]), 2);    // multipv 2: two better moves
    EXPECT_TRUE(Evals(fools[3]).empty());  // mate: nothing left to evaluate
    EXPECT_EQ(annotated.summaries[0][White].blunders, 1);

    const PgnMove& stalemate = annotated.games[1].moves.moves.at(0);
    EXPECT_EQ(Verdict(stalemate), "Blunder");
    EXPECT_NE(Comments(stalemate).at(0).find(" to stalemate, 50% "), std::string::npos)
        << Comments(stalemate).at(0);
    EXPECT_TRUE(Evals(stalemate).empty());

    const PgnMove& rook = annotated.games[2].moves.moves.at(0);
    EXPECT_EQ(Verdict(rook), "Blunder");
    EXPECT_EQ(Evals(rook), std::vector<std::string>{"0.00"});
    // The better line keeps the tables' win.
    const PgnLine& better = rook.after.back().variation.at(0);
    ASSERT_FALSE(better.moves.empty());
    EXPECT_GE(std::stod(Evals(better.moves[0]).at(0)), 100.0);
}

// Each kind of bad input: one line (naming the game, the move and why for a bad game), the exit
// code, the good games annotated all the same, and the engine's game and settings kept.
TEST(Annotate, BadInputGetsOneLineEachAndKeepsTheEngine) {
    TempFolder folder;
    const std::string good = "[Event \"g\"]\n\n1. e4 e5 2. Nf3 *\n\n";
    const std::string missing = folder.path + "/missing.pgn";
    const struct {
        const char* what;
        std::string text;  // the file read ("-": no file)
        std::vector<std::string> args;
        int exitCode;
        std::string line;  // the start of the one error line, "" for none
        int games;
    } cases[] = {
        {"no file", "-", {}, 2, "annotate: cannot read \"" + missing + "\"", 0},
        {"a binary file",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         {},
         2,
         "annotate: " + missing + ": binary data (a NUL byte at offset 7), not PGN text",
         0},
        {"an empty file", "", {}, 2, "annotate: " + missing + " holds no games", 0},
        {"a bad game between good ones",
         good + "[Event \"b\"]\n\n1. e4 e5\n2. Nf6 *\n\n" + good,
         {},
         1,
         "annotate: " + missing + ": game 2 (line 8), 2.Nf6: not a legal move; the game is skipped",
         2},
        {"only bad games", "1. e9 *", {}, 2, "annotate: " + missing + ": game 1 (line 1), 1.e9", 0},
        {"a book that is not there",
         good,
         {"book", folder.path + "/none.epd"},
         2,
         "annotate: cannot read the book \"" + folder.path + "/none.epd\"",
         0},
        {"an output file that cannot be made",
         good,
         {"out", folder.path + "/no/such/dir.pgn"},
         2,
         "annotate: cannot write \"" + folder.path + "/no/such/dir.pgn\"",
         0},
        {"every game fine", good + good, {"threads", "2", "hash", "8", "multipv", "2"}, 0, "", 2},
    };
    TestEngine engine;
    engine.PlayMove("d4");
    engine.PlayMove("Nf6");
    engine.settings.multiPV = 3;
    const std::string fen = engine.GetPosition().Fen();
    for (const auto& c : cases) {
        std::remove(missing.c_str());
        if (c.text != "-") std::ofstream(missing, std::ios::binary) << c.text;
        std::vector<std::string> args = {missing, "nodes", "500"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        AnnotateSettings settings;
        ASSERT_EQ(ParseAnnotateArguments(args, settings), "") << c.what;
        std::vector<std::string> lines;
        StartOutputCapture();
        const AnnotateReport report =
            RunAnnotate(engine, settings, [&](const std::string& line) { lines.push_back(line); });
        const std::string out = StopOutputCapture();
        EXPECT_EQ(report.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(report.games, c.games) << c.what;
        EXPECT_EQ(int(Games(out).size()), c.games) << c.what;
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << c.what << ": " << lines.at(0);
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.what;
            EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line) << c.what;
        }
        EXPECT_EQ(engine.GetPosition().Fen(), fen) << c.what;
        EXPECT_EQ(engine.Record().size(), 2u) << c.what;
        EXPECT_EQ(engine.Threads(), 1) << c.what;
        EXPECT_EQ(engine.settings.hashSizeMb, 16) << c.what;
        EXPECT_EQ(engine.settings.multiPV, 3) << c.what;
    }
}

}  // namespace
