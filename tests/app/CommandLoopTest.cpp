// The command language: UCI handshake, options, positions, go limits, and the
// engine binary's behaviour on its standard input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "app/CommandLoop.h"
#include "board/Position.h"
#include "engine/GoCommand.h"
#include "moves/Notation.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "ui/Console.h"

namespace {

// Checks the command language at two levels. The EngineBinary tests start the real program through
// RunEngine, feed it arguments, standard input and at times a working folder, and compare the raw
// output and the exit code. The Commands tests stay in this process: they send a line through
// Dispatch to a CommandLoop over a TestEngine, then compare the reply and the engine's settings,
// position or move record, or they call the go parser directly. Most cases sit in tables walked
// from top to bottom, and in the option tables each row starts from the state the row before it
// left.
const char* const StartFenOut = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// ---------------------------------------------------------------- the binary

// The usage names every command-line mode (ChooseStartMode's words).
TEST(EngineBinary, UsageTextListsEveryCommand) {
    // Starts at a value that no test expects, so an exit code that is never filled in cannot pass
    // for 0.
    int code = -1;
    auto lines = SplitLines(RunEngine({"?"}, "", &code));
    // Fatal on purpose: the checks below index the lines directly, and with fewer than 12 of them
    // they would read past the end of the vector.
    ASSERT_EQ(lines.size(), 12u);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    // The slash after the quote means the program names itself by an absolute path, whose text
    // differs from machine to machine; that is why only the two ends of the line are compared.
    EXPECT_EQ(lines[0].rfind("Usage: \"/", 0), 0u) << lines[0];
    // The expected ending, from the closing quote to the bracket, is 11 characters long, which is
    // where the 11 in the substr comes from.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 11), "\" [command]");
    EXPECT_EQ(lines[1], "Commands: b[ench] [hash MB] [threads]");
    EXPECT_EQ(lines[2], "          go <seconds> [fen]");
    EXPECT_EQ(lines[3], "          p[erft] <depth> [fen]");
    EXPECT_EQ(lines[4], "          v[iew] <fen>");
    EXPECT_EQ(lines[5], "          datagen out <file> [...]   self-play training data for the net");
    EXPECT_EQ(lines[6], "          annotate <in.pgn> [out <file>] [threads N] [hash MB]");
    EXPECT_EQ(lines[7], "                   [movetime <ms> | nodes <n> | depth <d>]");
    EXPECT_EQ(lines[8], "                   [side white|black|both] [from <move>]");
    EXPECT_EQ(lines[9], "                   [multipv N] [book <plies>|<file.epd>] [clean]");
    EXPECT_EQ(lines[10], "          -h, --help, help, ?        this text");
    EXPECT_EQ(lines[11], "Without a command, Norvex starts in console/UCI mode.");
    EXPECT_EQ(code, 0);
}

// Usage asked for goes to standard output with exit 0; a missing or bad argument, or a FEN that is
// no position, to standard error with exit 2 (standard output stays empty, no console starts).
TEST(EngineBinary, CommandLineArgumentsAndTheirExitCodes) {
    // A FEN arrives as several arguments, one per field, as a shell would split it. In the last
    // row the rights "Kkq" shrink to "K": White has a rook on h1, but Black has no rooks at all,
    // so k and q cannot hold. The "20" of the row before is the number of legal first moves in the
    // starting position.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* outputHas;  // "" for empty output
    } cases[] = {
        {{"--help"}, 0, "Usage: "},
        {{"-h"}, 0, "Usage: "},
        {{"help"}, 0, "Usage: "},
        {{"perft"}, 2, ""},
        {{"view"}, 2, ""},
        {{"go"}, 2, ""},
        {{"xyzzy"}, 2, ""},
        {{"perft", "abc"}, 2, ""},
        {{"perft", "0"}, 2, ""},
        {{"go", "soon"}, 2, ""},
        {{"bench", "1", "2", "3"}, 2, ""},
        {{"perft", "1", "8/8/8/8", "w", "-", "-"}, 2, ""},
        {{"view", "4k2P/8/8/8/8/8/8/4K3", "w", "-", "-"}, 2, ""},
        {{"go", "1", "8/8/8/8/8/8/8/8", "w", "-", "-"}, 2, ""},
        {{"annotate"}, 2, ""},
        {{"annotate", "no-such-file.pgn"}, 2, ""},
        {{"annotate", "games.pgn", "nodes", "many"}, 2, ""},
        // The annotated games alone on standard output.
        {{"annotate", std::string(NORVEX_TEST_DATA) + "/annotate-games.pgn", "nodes", "300"},
         0,
         "[Event \"Fastchess Tournament\"]\n"},
        {{"perft", "1"}, 0, "20"},
        {{"perft", "1", "4k3/8/8/8/8/8/8/4K2R", "w", "Kkq", "-", "0", "1"},
         0,
         "PERFT 4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
    };
    for (const auto& c : cases) {
        int code = -1;
        // Standard input is empty here. If a bad argument fell through to console mode, the
        // program would meet the end of input and leave with code 0, which the expected 2 tells
        // apart.
        const std::string out = RunEngine(c.args, "", &code);
        EXPECT_EQ(code, c.code) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
        // An empty expectation needs its own branch: find("") succeeds at position 0 in every
        // string, so the search alone would accept output that should not be there.
        if (*c.outputHas)
            EXPECT_NE(out.find(c.outputHas), std::string::npos) << out;
        else
            EXPECT_EQ(out, "") << c.args[0];
    }
}

// Covers the long and the short word, upper case with a Windows line end, and no input at all.
// Each must leave with code 0 and print nothing, not even a greeting.
TEST(EngineBinary, QuitAndEndOfInputEndTheProgramSilently) {
    for (const char* input : {"quit\n", "q\n", "QUIT\r\n", ""}) {
        int code = -1;
        EXPECT_EQ(RunEngine({}, input, &code, "", AnswerWaitMs), "") << input;
        EXPECT_EQ(code, 0) << input;
    }
}

TEST(EngineBinary, UciHandshake) {
    // The reply has 22 lines: 2 id lines, 18 options, uciok, and readyok for the second command.
    // Adding, removing or moving an option changes both the count and the indices below.
    std::string out = RunEngine({}, "uci\nisready\nquit\n");
    auto lines = SplitLines(out);
    // id name, id author, the options, uciok: nothing else in between.
    ASSERT_EQ(lines.size(), 22u) << out;
    // NORVEX_VERSION has to be a string literal, because the compiler joins it to the text before
    // it; the space after the name is part of that text.
    EXPECT_EQ(lines[0], "id name Norvex " NORVEX_VERSION);
    EXPECT_EQ(lines[1], "id author Ostrevan");
    EXPECT_EQ(lines[2], "option name Hash type spin default 128 min 1 max 65536");
    EXPECT_EQ(lines[3], "option name Threads type spin default 1 min 1 max 1024");
    EXPECT_EQ(lines[4], "option name Clear Hash type button");
    EXPECT_EQ(lines[5], "option name Ponder type check default false");
    EXPECT_EQ(lines[6], "option name MultiPV type spin default 1 min 1 max 256");
    EXPECT_EQ(lines[7], "option name MoveOverhead type spin default 1 min 0 max 5000");
    EXPECT_EQ(lines[8], "option name OnlineSyzygy type check default false");
    EXPECT_EQ(lines[9], "option name SyzygyMinTimeLeft type spin default 10 min 1 max 3600");
    EXPECT_EQ(lines[10], "option name SyzygyPath type string default <empty>");
    EXPECT_EQ(lines[11], "option name SyzygyProbeDepth type spin default 1 min 1 max 100");
    EXPECT_EQ(lines[12], "option name SyzygyProbeLimit type spin default 7 min 0 max 7");
    EXPECT_EQ(lines[13], "option name Syzygy50MoveRule type check default true");
    EXPECT_EQ(lines[14], "option name EvalFile type string default <embedded>");
    EXPECT_EQ(lines[15], "option name UseNNUE type check default true");
    EXPECT_EQ(lines[16], "option name UCI_Chess960 type check default false");
    EXPECT_EQ(lines[17], "option name UCI_LimitStrength type check default false");
    EXPECT_EQ(lines[18], "option name UCI_Elo type spin default 1320 min 1320 max 3000");
    EXPECT_EQ(lines[19], "option name UCI_ShowWDL type check default false");
    EXPECT_EQ(lines[20], "uciok");
    EXPECT_EQ(lines[21], "readyok");
    // Looks at the raw output rather than the split lines. UCI replies end in a bare newline,
    // while several console answers tested further down end in "\r\n".
    EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST(EngineBinary, OptionsAreReportedWithTheirCurrentValues) {
    // The default field of the option listing carries the value now in force. Hash 100 comes back
    // as 64, the largest power of two that fits, and MoveOverhead 5001 lies above the limit of
    // 5000, so the 1 stays.
    std::string out = RunEngine({},
                                "setoption name Hash value 100\n"
                                "setoption name MoveOverhead value 5001\n"
                                "setoption name SyzygyMinTimeLeft value 60\n"
                                "setoption name MultiPV value 3\n"
                                "uci\nquit\n");
    // Searched for as text and not by line index, since a refused setoption prints a line of its
    // own ahead of the listing.
    EXPECT_NE(out.find("option name Hash type spin default 64 min 1 max 65536\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("option name SyzygyMinTimeLeft type spin default 60 min 1 max 3600\n"),
              std::string::npos);
    EXPECT_NE(out.find("option name MoveOverhead type spin default 1 min 0 max 5000\n"),
              std::string::npos);
    EXPECT_NE(out.find("option name MultiPV type spin default 3 min 1 max 256\n"),
              std::string::npos);
}

// A FEN that is no position is refused in one info string line and the game stays as it was,
// without the moves that came after the FEN; castling rights and en passant squares the board
// cannot have are dropped, the FEN taken.
TEST(EngineBinary, RefusedFenKeepsTheGameAndImpossibleRightsAreDropped) {
    // Played before each case, so that a refused FEN has a game to fall back on that differs from
    // the starting position.
    const std::string game = "position startpos moves e2e4 e7e5\n";
    // The square e6 is written after the double step e7e5 although no white pawn stands on d5 or
    // f5 to capture there.
    const std::string afterE5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2";
    const struct {
        std::string fen;
        const char* reason;  // "" when the FEN is taken
        std::string shown;   // the position afterwards
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w Kkq - 0 1", "", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
        {"4k3/8/8/8/4p3/8/8/4K3 w - e3 0 1 moves e1d2", "", "4k3/8/8/8/4p3/8/3K4/8 b - - 1 1"},
        {"8/8/8/8 w - -", "Illegal board definition", afterE5},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "Illegal number of Kings", afterE5},
        {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1 moves e1e2", "Pawns on first or eighth rank", afterE5},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "Side not to move is in check", afterE5},
    };
    // Each case is a fresh run of the program, so nothing carries over from one FEN to the next.
    for (const auto& c : cases) {
        // The fen command shows which position is in force, and the short search shows that the
        // engine can go on playing from it.
        const std::string out =
            RunEngine({}, game + "position fen " + c.fen + "\nfen\ngo depth 2\nquit\n");
        auto lines = SplitLines(out);
        int infos = 0;
        std::string bestMove;
        for (const auto& l : lines) {
            infos += StartsWith(l, "info string");
            // Takes the word after "bestmove ", which is 9 characters long. With "bestmove e2e4
            // ponder e7e5" the next space is at 13, giving 4 characters; with no further space the
            // count becomes huge and substr stops at the end of the line.
            if (StartsWith(l, "bestmove ")) bestMove = l.substr(9, l.find(' ', 9) - 9);
        }
        // The exact count matters: in the row with "moves e1e2" a second info line would mean that
        // the moves behind the refused FEN had been tried on the old game.
        EXPECT_EQ(infos, *c.reason ? 1 : 0) << c.fen << "\n" << out;
        if (*c.reason) {
            // Only the FEN is quoted back, without the moves behind it. When a case has no "
            // moves", find gives npos and substr keeps the whole text.
            EXPECT_EQ(lines[0], std::string("info string FEN refused (") + c.reason +
                                    "): " + c.fen.substr(0, c.fen.find(" moves")) +
                                    "; the position stays as it was");
        }
        EXPECT_NE(out.find("│ " + c.shown), std::string::npos) << c.fen << "\n" << out;
        Position shown;
        ASSERT_EQ(shown.SetFen(c.shown), "");
        // A best move that is legal in the shown position ties the search to it: after a refusal
        // it must come from the kept game and not from the refused board. FindMoveText gives 0
        // when the text matches no legal move.
        EXPECT_NE(FindMoveText(shown, bestMove), 0) << c.fen << ": bestmove " << bestMove;
    }
    // Two malformed forms: the word fen with nothing behind it, and a word that is neither
    // startpos nor fen. Each gets its own message.
    const auto bare =
        SplitLines(RunEngine({}, game + "position fen\nposition sideways\nfen\nquit\n"));
    ASSERT_GE(bare.size(), 2u);
    EXPECT_EQ(bare[0], "info string position fen needs a FEN; the position stays as it was");
    EXPECT_EQ(bare[1],
              "info string position needs \"startpos\" or \"fen <FEN>\", then \"moves ...\"");
}

// Under UCI an unknown word or an illegal move gets one info string line; the UCI words that mean
// nothing outside a search stay silent.
TEST(EngineBinary, UnknownWordsGetOneLineAndQuitMustBeTheWholeLine) {
    int code = -1;
    // Of these lines only foo, e2e5 and the first isready are answered. "quit now" neither ends
    // the program nor gets a reply, which the readyok after it proves; the lone q does end it, so
    // the last isready stays unanswered. The blank lines and the "\r" after isready must not
    // disturb anything.
    std::string out = RunEngine(
        {}, "foo\nponderhit\nstop\ndebug on\ne2e5\n\n   \nquit now\nisready\r\nq\nisready\n",
        &code);
    EXPECT_EQ(out,
              "info string Unknown command 'foo'.\n"
              "info string Illegal move 'e2e5' in this position.\n"
              "readyok\n");
    EXPECT_EQ(code, 0);
}

TEST(EngineBinary, ReadsNorvexIniFromTheWorkingDirectory) {
    TempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    // Four kinds of line in one file: a comment, a plain setting, a lower-case key with spaces and
    // no value, and a net file that does not exist in the new folder.
    dir.Write("Norvex.ini",
              "# test settings\nHASH_SIZE=100\nmove_overhead = \nSYZYGY_MIN_TIME_LEFT=77\n"
              "EVAL_FILE=missing.nnue\n");
    // The fourth argument is the folder the program runs in, which is where it looks for
    // Norvex.ini. The exit code is not wanted, hence the nullptr.
    std::string out = RunEngine({}, "uci\nquit\n", nullptr, dir.path);
    auto lines = SplitLines(out);
    ASSERT_GE(lines.size(), 2u);
    // A line's own fault as it is, a note on what a setting's change did as an info string.
    EXPECT_EQ(lines[0], "Illegal ini null value for setting MOVE_OVERHEAD");
    // Both notes come before the answer to uci, since the settings are read before the first
    // command. A net that cannot be opened is no reason to stop: the embedded one remains in use.
    EXPECT_EQ(
        lines[1],
        "info string EvalFile refused: cannot open missing.nnue; the net of <embedded> stays");
    EXPECT_NE(out.find("option name Hash type spin default 64 min 1 max 65536\n"),
              std::string::npos);
    EXPECT_NE(out.find("option name SyzygyMinTimeLeft type spin default 77 min 1 max 3600\n"),
              std::string::npos);
    // The key without a value is reported, and the overhead then reads 0 rather than its usual 1.
    EXPECT_NE(out.find("option name MoveOverhead type spin default 0 min 0 max 5000\n"),
              std::string::npos);
}

// ---------------------------------------------------------------- in process

TEST(Commands, SetOption) {
    TestEngine engine;
    CommandLoop loop(engine);
    // The fields after the reply are the full set of watched settings once the line has run, so a
    // command that changes an option it does not name fails as well.
    struct Case {
        const char* line;
        const char* reply;  // "" for none
        int hash, overhead, minLeft, multiPV;
        bool online;
    };
    // The order of the rows is part of the test. Hash goes 64, 8, 1, and the refusals of 0 and
    // 65537 then say "it stays 1" because of the row before them. Names and words match in any
    // case. Without the word value, all that follows name is the option's name, so "Hash 16" is
    // unknown; names may contain spaces, as Clear Hash does.
    const Case cases[] = {
        {"setoption name Hash value 100", "", 64, 1, 10, 1, true},
        {"setoption name Hash value 8", "", 8, 1, 10, 1, true},
        {"setoption name Hash value 1", "", 1, 1, 10, 1, true},
        {"setoption name Hash value 0",
         "info string option Hash takes a whole number from 1 to 65536, not \"0\"; it stays 1", 1,
         1, 10, 1, true},
        {"setoption name Hash value 65537",
         "info string option Hash takes a whole number from 1 to 65536, not \"65537\"; it stays 1",
         1, 1, 10, 1, true},
        {"setoption name hash value 32", "", 32, 1, 10, 1, true},
        {"setoption name OnlineSyzygy value False", "", 32, 1, 10, 1, false},
        {"setoption name OnlineSyzygy value true now",
         "info string option OnlineSyzygy takes true or false, not \"true now\"; it stays false",
         32, 1, 10, 1, false},
        {"SETOPTION NAME ONLINESYZYGY VALUE TRUE", "", 32, 1, 10, 1, true},
        {"setoption name MoveOverhead value 5001",
         "info string option MoveOverhead takes a whole number from 0 to 5000, not \"5001\"; it "
         "stays 1",
         32, 1, 10, 1, true},
        {"setoption name MoveOverhead value 250", "", 32, 250, 10, 1, true},
        {"setoption name SyzygyMinTimeLeft value x",
         "info string option SyzygyMinTimeLeft takes a whole number from 1 to 3600, not \"x\"; it "
         "stays 10",
         32, 250, 10, 1, true},
        {"setoption name SyzygyMinTimeLeft value 3600", "", 32, 250, 3600, 1, true},
        {"setoption name MultiPV value 4", "", 32, 250, 3600, 4, true},
        {"setoption name multipv value 257",
         "info string option MultiPV takes a whole number from 1 to 256, not \"257\"; it stays 4",
         32, 250, 3600, 4, true},
        {"setoption Hash value 16", "info string setoption needs \"name <option> [value <value>]\"",
         32, 250, 3600, 4, true},
        {"setoption name Hash 16", "info string unknown option \"Hash 16\"", 32, 250, 3600, 4,
         true},
        {"setoption name Unknown Thing value 16", "info string unknown option \"Unknown Thing\"",
         32, 250, 3600, 4, true},
        {"setoption name Clear Hash", "", 32, 250, 3600, 4, true},
    };
    Settings& settings = engine.settings;
    // The option is off by default. Switching it on first lets the row with "False" show a real
    // change.
    settings.onlineSyzygy = true;
    for (const Case& c : cases) {
        // A reply carries one newline at its end, while silence is a truly empty string, so the
        // newline is added only when a text is expected.
        EXPECT_EQ(Dispatch(loop, c.line), std::string(c.reply) + (*c.reply ? "\n" : "")) << c.line;
        EXPECT_EQ(settings.hashSizeMb, c.hash) << c.line;  // the size of the table in force
        EXPECT_EQ(settings.moveOverhead, c.overhead) << c.line;
        EXPECT_EQ(settings.syzygyMinTimeLeft, c.minLeft) << c.line;
        EXPECT_EQ(settings.multiPV, c.multiPV) << c.line;
        EXPECT_EQ(settings.onlineSyzygy, c.online) << c.line;
    }
}

TEST(Commands, PlayingLevelAndWdlOptions) {
    TestEngine engine;
    CommandLoop loop(engine);
    struct Case {
        const char* line;
        const char* reply;  // "" for none
        bool limit;
        int elo;
        bool wdl;
    };
    // The two refused ratings sit just outside 1320..3000 and must leave the 1800 set before them.
    // Switching the limit off in the last row keeps the rating of 3000, so the two settings are
    // independent.
    const Case cases[] = {
        {"setoption name UCI_LimitStrength value true", "", true, 1320, false},
        {"setoption name uci_elo value 1800", "", true, 1800, false},
        {"setoption name UCI_Elo value 1319",
         "info string option UCI_Elo takes a whole number from 1320 to 3000, not \"1319\"; it "
         "stays 1800",
         true, 1800, false},
        {"setoption name UCI_Elo value 3001",
         "info string option UCI_Elo takes a whole number from 1320 to 3000, not \"3001\"; it "
         "stays 1800",
         true, 1800, false},
        {"setoption name UCI_Elo value 3000", "", true, 3000, false},
        {"setoption name UCI_LimitStrength value yes",
         "info string option UCI_LimitStrength takes true or false, not \"yes\"; it stays true",
         true, 3000, false},
        {"setoption name UCI_ShowWDL value true", "", true, 3000, true},
        {"setoption name UCI_LimitStrength value false", "", false, 3000, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dispatch(loop, c.line), std::string(c.reply) + (*c.reply ? "\n" : "")) << c.line;
        EXPECT_EQ(engine.settings.limitStrength, c.limit) << c.line;
        EXPECT_EQ(engine.settings.elo, c.elo) << c.line;
        EXPECT_EQ(engine.settings.showWdl, c.wdl) << c.line;
    }
    // The same settings in Norvex.ini; values out of range are ignored.
    Settings settings;
    // The five lines go into one Settings object in turn: 2200 is stored, then 4000 and abc leave
    // it alone. Unlike setoption, a bad value here gives no message. Key and value match in any
    // case, with spaces allowed around the equals sign.
    for (const char* line : {"UCI_LIMIT_STRENGTH=true", "UCI_ELO=2200", "UCI_ELO=4000",
                             "uci_show_wdl = TRUE", "UCI_ELO=abc"})
        EXPECT_EQ(ApplyConfigurationLine(settings, line), "") << line;
    EXPECT_TRUE(settings.limitStrength);
    EXPECT_EQ(settings.elo, 2200);
    EXPECT_TRUE(settings.showWdl);
}

TEST(Commands, ClearHashEmptiesTheTable) {
    TestEngine engine;
    CommandLoop loop(engine);
    // The smallest table allowed, so that a short search fills a measurable share of it; in a
    // large one the same entries could amount to less than a thousandth and read as 0.
    Dispatch(loop, "setoption name Hash value 1");
    Dispatch(loop, "go depth 10");
    // Without entries in the table beforehand, the zero after clearing would prove nothing.
    ASSERT_GT(engine.HashFullPermill(), 0);
    EXPECT_EQ(Dispatch(loop, "setoption name Clear Hash"), "");
    EXPECT_EQ(engine.HashFullPermill(), 0);
}

// UCI_Chess960 (and its Norvex.ini key): FENs with rook files, castling moves read as king takes
// own rook with it on and off, the standard placement castled the Chess960 way when it is on.
TEST(Commands, Chess960GameThroughUci) {
    TestEngine engine;
    CommandLoop loop(engine);
    // Kings on g1 and g8, rooks on the b and h files; HBhb names those rook files, as KQkq would
    // not fit kings that are off the e file.
    const std::string shifted = "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1";
    for (const char* on : {"false", "true"}) {
        EXPECT_EQ(Dispatch(loop, std::string("setoption name UCI_Chess960 value ") + on), "");
        // The king's target is its own rook. g1b1 castles towards the b rook: king to c1, rook to
        // d1. g8h8 castles the other way: the king already stands on g8 and only the rook moves,
        // to f8.
        EXPECT_EQ(Dispatch(loop, "position fen " + shifted + " moves g1b1 g8h8"), "") << on;
        EXPECT_EQ(engine.GetPosition().Fen(), "1r3rk1/pppppppp/8/8/8/8/PPPPPPPP/2KR3R w - - 2 2");
    }
    // The loop ends with "true", and the e1h1 castling below depends on the option still being on.
    EXPECT_TRUE(engine.settings.chess960);
    // Leaves f1 and g1 empty with White to move, so the castling move can be appended; the
    // trailing space separates it from g8f6.
    const std::string opening = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 ";
    EXPECT_EQ(Dispatch(loop, opening + "e1h1"), "");
    EXPECT_EQ(engine.GetPosition().Fen(),
              "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4");
    // With the option on, castling is written as king takes rook; once it is off, the same
    // castling reads e1g1, as the checks below show.
    EXPECT_EQ(MoveToText(engine.Record().back().move), "e1h1");
    EXPECT_EQ(Dispatch(loop, "setoption name UCI_Chess960 value false"), "");
    EXPECT_EQ(Dispatch(loop, opening + "e1g1"), "");
    EXPECT_EQ(MoveToText(engine.Record().back().move), "e1g1");
    // X-FEN KQkq name the outermost rooks only in Chess960.
    EXPECT_EQ(Dispatch(loop, "position fen 1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1"), "");
    // The FEN itself is taken without a message and only the rights go: with the option off KQkq
    // means a king on e1 or e8, and here the kings stand on g1 and g8.
    EXPECT_EQ(engine.GetPosition().castling, 0);
    // Sets the option through its configuration key this time, and the same FEN now keeps all four
    // rights.
    engine.Configure("UCI_CHESS960=true");
    EXPECT_EQ(Dispatch(loop, "position fen 1r4kr/8/8/8/8/8/8/1R4KR w KQkq - 0 1"), "");
    EXPECT_EQ(engine.GetPosition().Fen(), "1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1");
}

TEST(Commands, PositionAndFen) {
    TestEngine engine;
    CommandLoop loop(engine);
    EXPECT_EQ(Dispatch(loop, "position fen 4k3/8/8/8/8/8/8/4K2R w K - 3 20"), "");
    EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/8/8/8/8/8/4K2R w K - 3 20");
    EXPECT_EQ(Dispatch(loop, "position startpos"), "");
    EXPECT_EQ(engine.GetPosition().Fen(), StartFenOut);
    // The FEN ends after the en passant field; the missing counters are filled in as "0 1".
    Dispatch(loop, "setboard 4k3/8/8/8/8/8/8/4K3 b - -");
    EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(Dispatch(loop, "position nothing 4k3/8/8/8/8/8/8/4K2R w K -"),
              "info string position needs \"startpos\" or \"fen <FEN>\", then \"moves ...\"\n");
    // Still the board from setboard, so the refused position command has changed nothing.
    EXPECT_EQ(engine.GetPosition().Fen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    std::string rule;
    // The box is 31 columns wide inside: the FEN has 29 characters plus a space on each side. The
    // line character takes three bytes in UTF-8, so a string of 31 repeated chars could not build
    // it.
    for (int i = 0; i < 31; i++) rule += "─";
    EXPECT_EQ(Dispatch(loop, "FEN"), "┌" + rule +
                                         "┐\n"
                                         "│ FEN of current position       │\n"
                                         "├" +
                                         rule +
                                         "┤\n"
                                         "│ 4k3/8/8/8/8/8/8/4K3 b - - 0 1 │\r\n"
                                         "└" +
                                         rule + "┘\n");
}

// The help fits an 80 x 24 terminal: at most 79 columns, the command list in 23 lines, the logo
// only on "help about".
TEST(Commands, HelpTables) {
    TestEngine engine;
    CommandLoop loop(engine);
    // Width in characters and not in bytes, since the box-drawing characters take three bytes each
    // and would make a table look much wider than it is.
    auto widest = [](const std::string& text) {
        size_t most = 0;
        for (const std::string& line : Lines(text)) {
            size_t characters = 0;  // UTF-8 characters: the bytes that start one
            // In UTF-8 the bytes that continue a character have the form 10xxxxxx. The vertical
            // bar is E2 94 82, of which only E2 passes the test, so it counts as one column. A
            // carriage return takes up no column.
            for (char c : line)
                characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r';
            most = std::max(most, characters);
        }
        return most;
    };
    const std::string annotate = Dispatch(loop, "help annotate");
    EXPECT_NE(annotate.find("│ ANNOTATE <in.pgn> [options]"), std::string::npos) << annotate;
    EXPECT_NE(annotate.find("│ side white|black|both"), std::string::npos) << annotate;
    EXPECT_LE(widest(annotate), 79u) << annotate;
    std::string go = Dispatch(loop, "help go");
    EXPECT_EQ(go.rfind("┌", 0), 0u);
    EXPECT_NE(go.find("│ GO COMMAND"), std::string::npos);
    EXPECT_NE(go.find("│ go nodes <n>"), std::string::npos);
    EXPECT_NE(go.find("│ go mate <n>"), std::string::npos);
    // Help on one topic must not bring the whole list along. The plural is what tells them apart,
    // since the heading "GO COMMAND" does not contain "COMMANDS".
    EXPECT_EQ(go.find("COMMANDS"), std::string::npos);
    EXPECT_LE(widest(go), 79u) << go;
    for (const char* word : {"help", "h", "?", "HELP"}) {
        std::string all = Dispatch(loop, word);
        EXPECT_EQ(all.find("Compiled at "), std::string::npos) << word;
        EXPECT_NE(all.find("│ COMMANDS (or type a move: e2e4, Nf3, O-O)"), std::string::npos)
            << word;
        EXPECT_NE(all.find("│ v[alsuite]"), std::string::npos) << word;
        EXPECT_NE(all.find("│ u[nmake], undo, takeback "), std::string::npos) << word;
        EXPECT_NE(all.find("│ b[oard], view "), std::string::npos) << word;
        EXPECT_NE(all.find("│ annotate <in.pgn> ..."), std::string::npos) << word;
        // 23 lines leave one row of a 24-row terminal free.
        EXPECT_LE(Lines(all).size(), 23u) << word;
        EXPECT_LE(widest(all), 79u) << all;
    }
    const std::string about = Dispatch(loop, "help about");
    EXPECT_NE(about.find("Compiled at "), std::string::npos);
    EXPECT_NE(about.find("issues page of the repository"), std::string::npos);
}

// The words a new user types first: undo and takeback take back a move as unmake does, view shows
// the board as board does.
TEST(Commands, TakeBackAndBoardUnderTheirCommonNames) {
    TestEngine engine;
    CommandLoop loop(engine);
    ASSERT_TRUE(engine.PlayMove("e4"));
    const std::string board = Dispatch(loop, "board");
    EXPECT_NE(board.find("Last move"), std::string::npos) << board;
    // board only reads the game, so the text taken once can serve as the standard for the other
    // names and spellings.
    for (const char* word : {"view", "VIEW", "b"}) EXPECT_EQ(Dispatch(loop, word), board) << word;
    for (const char* word : {"undo", "takeback", "TakeBack", "u", "unmake"}) {
        // Black's reply is played anew in each round. It is legal only if the word before it took
        // the last one back, so a word that does nothing also breaks the next round.
        ASSERT_TRUE(engine.PlayMove("d5"));
        EXPECT_NE(Dispatch(loop, word).find("│"), std::string::npos) << word;  // the board after
        // One move left, and it is e2e4: the command took back a single half-move and not a whole
        // pair.
        EXPECT_EQ(engine.Record().size(), 1u) << word;
        EXPECT_EQ(MoveToText(engine.Record().back().move), "e2e4") << word;
    }
}

// Console input that is not taken gets one plain line saying why; nothing changes.
TEST(Commands, ConsoleAnswersInputItCannotTake) {
    TestEngine engine;
    CommandLoop loop(engine);
    // IsConsole is shared by the whole process and decides how answers are worded. It is put back
    // at the end, because the other tests here expect the info string form; the checks in between
    // are EXPECTs, which do not leave the function early and skip that step.
    const bool wasConsole = IsConsole;
    IsConsole = true;
    // The rows can stand in any order, as each must leave the starting position with no moves
    // played. The times -1 and 3601 lie just outside 0..3600. "s" with only spaces behind it
    // counts as having no FEN, and stop outside a search is silent even here.
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"xyzzy", "Unknown command 'xyzzy'. Type help for the list.\r\n"},
        {"e2e5", "Illegal move 'e2e5' in this position. Type list for the legal moves.\r\n"},
        {"Nf6", "Illegal move 'Nf6' in this position. Type list for the legal moves.\r\n"},
        {"O-O", "Illegal move 'O-O' in this position. Type list for the legal moves.\r\n"},
        {"setboard", "setboard needs a FEN: s[etboard] <fen>\r\n"},
        {"setboard 8/8/8/8/8/8/8/8 w - - 0 1",
         "FEN refused (Illegal number of Kings): 8/8/8/8/8/8/8/8 w - - 0 1. The position stays as "
         "it was.\r\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K2r b - - 0 1 moves e8d7",
         "FEN refused (Side not to move is in check): 4k3/8/8/8/8/8/8/4K2r b - - 0 1. The "
         "position stays as it was.\r\n"},
        {"s   ", "setboard needs a FEN: s[etboard] <fen>\r\n"},
        {"unmake", "No move to take back.\r\n"},
        {"undo", "No move to take back.\r\n"},
        {"takeback", "No move to take back.\r\n"},
        {"m abc", "m[ove] takes the thinking time in whole seconds, 0..3600, not 'abc'\r\n"},
        {"move -1", "m[ove] takes the thinking time in whole seconds, 0..3600, not '-1'\r\n"},
        {"m 3601", "m[ove] takes the thinking time in whole seconds, 0..3600, not '3601'\r\n"},
        {"annotate", "annotate needs the PGN file to read (help annotate for the options)\r\n"},
        {"annotate no-such-file.pgn", "annotate: cannot read \"no-such-file.pgn\"\r\n"},
        {"stop", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dispatch(loop, c.line), c.answer) << c.line;
        EXPECT_EQ(engine.GetPosition().Fen(), StartFenOut) << c.line;
        EXPECT_TRUE(engine.Record().empty()) << c.line;
    }
    // The refused times of the m and move rows must not have been stored, so the default of 5
    // seconds still stands.
    EXPECT_EQ(engine.settings.defaultMoveTime, 5);
    IsConsole = wasConsole;
}

// The console's annotate writes the annotated games to its output file and leaves the game as it
// was.
TEST(Commands, AnnotateWritesItsFileAndKeepsTheGame) {
    TestEngine engine;
    CommandLoop loop(engine);
    // Gives the engine a game of its own first; on an empty record, a command that wiped the game
    // would go unnoticed.
    Dispatch(loop, "e4");
    const std::string fen = engine.GetPosition().Fen();
    TempFolder folder;
    const std::string out = folder.path + "/annotated.pgn";
    // With out given, the games go to the file and nothing is printed. The file is read right
    // after this, so the command has to finish writing before it returns.
    EXPECT_EQ(Dispatch(loop, "annotate " + std::string(NORVEX_TEST_DATA) +
                                 "/annotate-games.pgn nodes 300 out " + out),
              "");
    std::ifstream file(out);
    int games = 0;
    // Each annotated game carries one Annotator tag, so counting the lines that begin with it
    // counts the games.
    for (std::string line; std::getline(file, line);) games += line.rfind("[Annotator ", 0) == 0;
    EXPECT_EQ(games, 3);
    EXPECT_EQ(engine.Record().size(), 1u);
    EXPECT_EQ(engine.GetPosition().Fen(), fen);
}

// The optional fields keep "no limit" apart from a limit of zero: an empty time means the search
// has no time limit, while TimeBudget{0, 0} means to play as soon as one iteration is done.
struct GoCase {
    const char* words;
    bool infinite, ponder;
    int depth;
    std::optional<int64_t> nodes;
    std::optional<TimeBudget> time;
    std::optional<int> clock;
    int mate;
};

TEST(Commands, GoLimitsCombineInAnyOrder) {
    const std::optional<int64_t> N;     // no node limit
    const std::optional<TimeBudget> T;  // no time limit
    const std::optional<int> C;         // no clock
    // White is to move, so wtime is the clock that counts. Depth is held within 1..127: 200
    // becomes 127, and 0 and -3 become 1. A node count too large for 64 bits becomes INT64_MAX.
    // Only an empty command or the word infinite makes a search infinite; "depth x" does not,
    // though no limit comes of it. A fixed movetime fills both halves of the budget with the same
    // value. The clock is kept as given, even -100, while the budget drops to zero.
    const GoCase cases[] = {
        {"", true, false, 127, N, T, C, 0},
        {"infinite", true, false, 127, N, T, C, 0},
        {"depth 200", false, false, 127, N, T, C, 0},
        {"depth 0", false, false, 1, N, T, C, 0},  // still searched: one iteration
        {"depth -3", false, false, 1, N, T, C, 0},
        {"depth x", false, false, 127, N, T, C, 0},  // no number: the word is passed over
        {"nodes 0", false, false, 127, N, T, C, 0},  // 0 means none, as GUIs send it
        {"nodes 100000", false, false, 127, 100000, T, C, 0},
        {"nodes 99999999999999999999", false, false, 127, INT64_MAX, T, C, 0},
        {"depth 5 wtime 1000", false, false, 5, N, TimeBudget{16, 67}, 1000, 0},
        {"wtime 1000 depth 5", false, false, 5, N, TimeBudget{16, 67}, 1000, 0},
        {"movetime 500", false, false, 127, N, TimeBudget{500, 500}, 500, 0},
        {"movetime 1500 depth 2", false, false, 2, N, TimeBudget{1500, 1500}, 1500, 0},
        {"movetime -5", false, false, 127, N, TimeBudget{0, 0}, 0, 0},
        {"wtime 60000 btime 30000 winc 0 binc 0", false, false, 127, N, TimeBudget{1016, 4232},
         60000, 0},
        {"wtime 1000 depth 5 ponder searchmoves e2e4 e7e5", false, true, 5, N, TimeBudget{16, 67},
         1000, 0},
        {"mate 2", false, false, 127, N, T, C, 2},
        {"infinite wtime 1000", true, false, 127, N, T, C, 0},  // an infinite search has no clock
        // White to move with no white clock: a zero budget.
        {"btime 5000", false, false, 127, N, TimeBudget{0, 0}, 0, 0},
        {"wtime -100", false, false, 127, N, TimeBudget{0, 0}, -100,
         0},  // no time left: play after one iteration
    };
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    // The budgets in the table hold for the default settings, since the move overhead goes into
    // them.
    const Settings settings;
    for (const GoCase& c : cases) {
        const SearchLimits limits = ParseGoCommand(c.words, pos, settings);
        EXPECT_EQ(limits.infinite, c.infinite) << c.words;
        EXPECT_EQ(limits.ponder, c.ponder) << c.words;
        EXPECT_EQ(limits.depthLimit, c.depth) << c.words;
        // Two optionals are equal when both are empty or both hold the same value, so this also
        // catches a limit that appears where none was asked for.
        EXPECT_EQ(limits.nodeLimit, c.nodes) << c.words;
        EXPECT_EQ(limits.time, c.time) << c.words;
        EXPECT_EQ(limits.clockTime, c.clock) << c.words;
        EXPECT_EQ(limits.mate, c.mate) << c.words;
    }
}

// Without a node limit a search never stops at a node count, however many it has searched: an
// analysis runs for hours at millions of nodes per second. A limit given stops it at that count.
TEST(Commands, NoNodeLimitMeansNoStopAtANodeCount) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    // The largest signed 32-bit number, the one after it, a trillion, and the largest 64-bit
    // number: a limit kept in too small a type, or a large number standing for "none", would show
    // up at one of them.
    const int64_t counts[] = {2147483647, 2147483648, int64_t(1) << 40, INT64_MAX};
    for (const char* words : {"", "infinite", "nodes 0", "depth 30", "wtime 60000 btime 60000"}) {
        const SearchLimits limits = ParseGoCommand(words, pos, Settings{});
        EXPECT_FALSE(limits.nodeLimit.has_value()) << words;
        for (const int64_t nodes : counts) EXPECT_FALSE(NodeLimitReached(limits, nodes)) << words;
    }
    EXPECT_FALSE(FixedTimeLimits(1000).nodeLimit.has_value());  // m, bench and the suites
    // Pairs the last count that may go on with the first that must stop. 4294967296 is 2 to the
    // 32nd; cut to 32 bits it would become 0, which means no limit at all.
    const struct {
        const char* words;
        int64_t below, at;
    } limited[] = {
        {"nodes 1", 0, 1},
        {"nodes 5000", 4999, 5000},
        {"nodes 4294967296", 4294967295, 4294967296},  // past 32 bits
    };
    for (const auto& c : limited) {
        const SearchLimits limits = ParseGoCommand(c.words, pos, Settings{});
        EXPECT_FALSE(NodeLimitReached(limits, c.below)) << c.words;
        EXPECT_TRUE(NodeLimitReached(limits, c.at)) << c.words;
    }
}

TEST(Commands, GoSearchMovesKeepsTheLegalOnes) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    // Long algebraic and short notation are mixed, and depth follows the list. The illegal e7e5 is
    // skipped without ending the list, and the word depth ends it and is still read as a limit.
    const SearchLimits limits =
        ParseGoCommand("searchmoves e2e4 e7e5 Nf3 depth 3", pos, Settings{});
    ASSERT_EQ(limits.searchMoves.size(), 2u);  // e7e5 is not White's
    EXPECT_EQ(MoveToText(limits.searchMoves[0]), "e2e4");
    EXPECT_EQ(MoveToText(limits.searchMoves[1]), "g1f3");
    EXPECT_EQ(limits.depthLimit, 3);
}

// The words of a go command that mean nothing are named, so that the console can say so; the
// search still runs with the rest.
TEST(Commands, GoNamesTheWordsItPassesOver) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");
    // A depth of 0 marks a row whose depth is not checked; it cannot clash with a real result, as
    // the parser raises 0 to 1. A keyword with a bad value is named together with that value, as
    // in "btime x", but in searchmoves only the move that does not fit is named.
    const struct {
        const char* words;
        const char* passedOver;
        int depth;
    } cases[] = {
        {"depth 3", "", 3},
        {"depth abc", "depth abc", 0},
        {"infinite soon", "soon", 0},
        {"searchmoves e2e4 e7e5 depth 2", "e7e5", 2},
        {"wtime 1000 btime x depth 4", "btime x", 4},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        std::string passedOver;
        const SearchLimits limits = ParseGoCommand(c.words, pos, Settings{}, &passedOver);
        EXPECT_EQ(passedOver, c.passedOver) << c.words;
        if (c.depth) {
            EXPECT_EQ(limits.depthLimit, c.depth) << c.words;
        }
    }
    TestEngine engine;
    CommandLoop loop(engine);
    // With the depth passed over, the node limit is what ends this search.
    const auto lines = Lines(Dispatch(loop, "go depth abc nodes 1000"));
    ASSERT_GE(lines.size(), 2u);
    // The note comes first, ahead of the search's own output, and bestmove still closes the reply.
    EXPECT_EQ(lines[0], "info string go: passed over 'depth abc' (help go for the options)");
    EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << lines.back();
}

TEST(Commands, GoClockOfTheSideToMoveAndTheOverheadFloor) {
    Settings settings;
    Position pos;
    ASSERT_EQ(pos.SetFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1"), "");
    // Black is to move, so the clock is the 30000 of btime; reading the first time given would
    // yield 60000.
    EXPECT_EQ(ParseGoCommand("wtime 60000 btime 30000 winc 0 binc 0", pos, settings).clockTime,
              30000);

    // More overhead than the whole move time: 500 less 600 would be negative, but the budget comes
    // out as an empty one. The clock time still holds the 500 as sent.
    settings.moveOverhead = 600;
    const SearchLimits limits = ParseGoCommand("movetime 500", pos, settings);
    EXPECT_EQ(limits.time, TimeBudget{});
    EXPECT_EQ(limits.clockTime, 500);
}

TEST(Commands, TimeBudgetWorkedExample) {
    Position pos;
    ASSERT_EQ(pos.SetFen(StartFen), "");  // gamePly 2
    const int overhead = 1;
    SearchLimits limits;
    // No increment and no moves to go. The result matches the "wtime 60000 btime 30000" row of the
    // go table, which reaches the same sum by way of the parser.
    AllocateTimeBudget(limits, 60000, 0, 0, pos.gamePly, overhead);
    EXPECT_EQ(limits.time, (TimeBudget{1016, 4232}));
    // With moves to go: ratio min(0.8 x 10000 / g, (2 / 128 + 0.8) / 10), factor 2.6.
    AllocateTimeBudget(limits, 10000, 100, 10, pos.gamePly, overhead);
    // The second term is the smaller: (2 / 128 + 0.8) / 10 is 0.0815625. Applied to a g of about
    // 10890, the clock plus the increments to come less the overhead, it gives 888.2, and 2.6
    // times that is about 2309. The same limits object is used twice, so the second call must
    // replace the first budget.
    EXPECT_EQ(limits.time, (TimeBudget{888, 2309}));
}

}  // namespace
