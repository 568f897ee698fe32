// PGN files: each construct real files hold read into the right games, broken games skipped with
// one error that says where and why while the others are read, and the export format written
// back (standard tags, move numbers, line width) so that it reads as the same games.

#include <gtest/gtest.h>

#include <algorithm>

#include "moves/Pgn.h"

namespace {

// Parsed PGN is flattened into plain strings, one per game or error, so that whole files can be
// compared with short expected texts. The Describe overloads call each other: a file describes the
// main line of each game, a line describes its items, and a variation item describes a line again,
// which is why this one is declared ahead. The tests pass text held in memory to ReadPgn, and the
// later ones also check what WritePgn makes of the resulting games, up to reading that output
// again.
std::string Describe(const PgnLine& line);

// An item as the table below writes it: $n, {comment} or (variation).
std::string Describe(const PgnItem& item) {
    switch (item.kind) {
        case PgnItemKind::Nag:
            return "$" + std::to_string(item.nag);
        case PgnItemKind::Comment:
            return "{" + item.text + "}";
        case PgnItemKind::Variation:
            // The recursion goes one level deeper for each nested variation. at() checks the
            // index, so a variation item without a line raises an exception instead of reading
            // past the end.
            return "(" + Describe(item.variation.at(0)) + ")";
    }
    // Reached only if kind holds none of the three values handled above.
    return "";
}

// A line's moves in SAN with its items, separated by spaces, without move numbers.
std::string Describe(const PgnLine& line) {
    std::string text;
    // The separator depends on whether text is still empty, so there is no leading space and a
    // line without moves or items gives "".
    auto add = [&text](const std::string& word) { text += (text.empty() ? "" : " ") + word; };
    // Items ahead of the first move belong to the line and not to a move, as in "{before} e4".
    for (const PgnItem& item : line.before) add(Describe(item));
    for (const PgnMove& move : line.moves) {
        add(move.san);
        // A variation is printed after the move it replaces: "e5 (c5 Nf3)" offers c5 in place of
        // e5.
        for (const PgnItem& item : move.after) add(Describe(item));
    }
    return text;
}

// The games of a file, one line each ("number: moves result"), and its errors.
std::vector<std::string> Describe(const PgnFile& file) {
    std::vector<std::string> lines;
    if (!file.fileError.empty()) lines.push_back("file: " + file.fileError);
    // e runs once through the errors while the loop runs through the games, merging both lists by
    // game number. This needs the errors in ascending order of game.
    size_t e = 0;
    for (const PgnGame& game : file.games) {
        // Errors of games numbered below this one go first. With game 1 broken and game 2 good,
        // errors[0].game is 1 < 2, so the error line precedes "2: d4 d5 1-0".
        for (; e < file.errors.size() && file.errors[e].game < game.number; e++)
            lines.push_back(PgnErrorText(file.errors[e]));
        const std::string moves = Describe(game.moves);
        // The space after the moves is left out when there are none, so a game holding only a
        // result reads "3: *".
        lines.push_back(std::to_string(game.number) + ": " + moves + (moves.empty() ? "" : " ") +
                        game.result);
    }
    // What remains are errors numbered at or after the last good game, or all of them when no game
    // was read.
    for (; e < file.errors.size(); e++) lines.push_back(PgnErrorText(file.errors[e]));
    return lines;
}

// One input and the lines Describe should give for it. text is a std::string so that it can be put
// together from parts and can hold NUL bytes.
struct ReadCase {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
};

// The expected texts show the normal form the reader stores: glyphs become numbers (?! is $6),
// zeros in castling become letters, needless disambiguation goes, and a missing check mark is
// added (Ra8 becomes Ra8+).
TEST(Pgn, ReadsWhatRealFilesHold) {
    const ReadCase cases[] = {
        {"tags and a game",
         "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n",
         {"1: e4 e5 Nf3 1-0"}},
        {"comments in braces over lines and after ;",
         "{before} 1. e4 {a\nb} e5 ; to the end\n2. Nf3 *",
         {"1: {before} e4 {a\nb} e5 { to the end} Nf3 *"}},
        {"NAGs as $n and as glyphs, alone or on the move",
         "1. e4 $1 e5?! 2. Nf3!! Nc6 ?? 3. Bb5 +- *",
         {"1: e4 $1 e5 $6 Nf3 $3 Nc6 $4 Bb5 $18 *"}},
        {"variations within variations, kept",
         "1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) d6) (1... e6) 2. Nf3 *",
         {"1: e4 e5 (c5 Nf3 (c3 d5) d6) (e6) Nf3 *"}},
        {"move numbers with and without dots",
         "1.e4 e5 2 Nf3 2...Nc6 3. Bb5 3... a6 4.Ba4 *",
         {"1: e4 e5 Nf3 Nc6 Bb5 a6 Ba4 *"}},
        {"castling with letters or zeros, check and mate marks optional",
         "[FEN \"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1\"]\n1. 0-0 O-O-O 2. Ra7 Rh2 3. Ra8 *",
         {"1: O-O O-O-O Ra7 Rh2 Ra8+ *"}},
        {"promotions with and without =, and mates written or not",
         "[FEN \"7k/PP6/8/8/8/8/5K2/8 w - - 0 1\"]\n1. b8=Q+ Kh7 2. a8N Kh6 3. Qh8 *",
         {"1: b8=Q+ Kh7 a8=N Kh6 Qh8+ *"}},
        {"a set-up position with Black to move",
         "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 30\"]\n\n30... Kd7 31. e4 1/2-1/2",
         {"1: Kd7 e4 1/2-1/2"}},
        {"needless disambiguation, coordinates and long algebraic",
         "1. e2e4 e7-e5 2. Ngf3 Nb8-c6 3. Bf1xb5?? *",
         {"1: e4 e5 Nf3 Nc6 Bb5 $4 *"}},
        {"several games, one without tags, results of every kind",
         "[Event \"a\"]\n\n1. d4 0-1\n\n1. c4 1/2-1/2\n[Event \"c\"]\n\n*\n",
         {"1: d4 0-1", "2: c4 1/2-1/2", "3: *"}},
        {"no result at the end: the result tag's",
         "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4#",
         {"1: f3 e5 g4 Qh4# 0-1"}},
        {"CRLF line ends and a byte-order mark",
         "\xEF\xBB\xBF[Event \"x\"]\r\n\r\n1. e4 {c}\r\ne5 ; rest\r\n1-0\r\n",
         {"1: e4 {c} e5 { rest} 1-0"}},
        {"escape lines and comments between games",
         "% an escape line\n{between}\n[Event \"x\"]\n\n1. e4\n%skipped e5\n*\n{after}\n",
         {"1: e4 *"}},
        {"Chess960 by the variant tag",
         "[Variant \"Chess960\"]\n[FEN \"r1k4r/8/8/8/8/8/8/R1K4R w HAha - 0 1\"]\n1. O-O O-O-O *",
         {"1: O-O O-O-O *"}},
        {"empty input", "", {}},
        {"white space and a comment only", "  \n{nothing}\n\n", {}},
    };
    // The whole list must match, so an unexpected error fails a case as an extra line, and an
    // empty list means neither games nor errors.
    for (const ReadCase& c : cases) EXPECT_EQ(Describe(ReadPgn(c.text)), c.expected) << c.what;
}

// A good game follows the broken one in most cases, to show where reading resumes. The broken game
// still uses up its number, so the good one is then number 2.
TEST(Pgn, SkipsBrokenGamesWithOneErrorAndReadsTheOthers) {
    const std::string good = "[Event \"good\"]\n\n1. d4 d5 1-0\n\n";
    // The binary case passes its length of 13 explicitly, since a string built from the bare
    // literal would end at the first NUL, at offset 4.
    const ReadCase cases[] = {
        {"a move that is not legal",
         "[Event \"x\"]\n\n1. e4 e5\n2. Nf6 Nc6 1-0\n\n" + good,
         {"game 1 (line 4), 2.Nf6: not a legal move", "2: d4 d5 1-0"}},
        {"an ambiguous move",
         "[FEN \"k7/8/8/8/8/5N2/8/1N2K3 w - - 0 1\"]\n1. Nd2 *\n\n" + good,
         {"game 1 (line 2), 1.Nd2: ambiguous (Nbd2 or Nfd2)", "2: d4 d5 1-0"}},
        {"a word that is no move",
         "1. e4 hello 2. d4 *\n" + good,
         {"game 1 (line 1), 1...hello: not a move", "2: d4 d5 1-0"}},
        {"a promotion without its piece",
         "[FEN \"8/P6k/8/8/8/8/8/K7 w - - 0 1\"]\n1. a8 *\n" + good,
         {"game 1 (line 2), 1.a8: no promotion piece", "2: d4 d5 1-0"}},
        {"castling that is not allowed",
         "1. e4 e5 2. O-O *\n" + good,
         {"game 1 (line 1), 2.O-O: castling is not legal here", "2: d4 d5 1-0"}},
        {"a null move",
         "1. e4 -- 2. d4 *\n" + good,
         {"game 1 (line 1), 1...--: null moves are not read", "2: d4 d5 1-0"}},
        {"an unclosed comment swallows the rest",
         good + "[Event \"x\"]\n\n1. e4 {never closed\n" + good,
         {"1: d4 d5 1-0", "game 2 (line 7): comment not closed"}},
        {"an unclosed variation",
         "1. e4 (1. d4 d5\n\n" + good,
         {"game 1 (line 1): variation not closed", "2: d4 d5 1-0"}},
        {"a ) without (",
         "1. e4 ) e5 *\n" + good,
         {"game 1 (line 1): \")\" without \"(\"", "2: d4 d5 1-0"}},
        {"a refused FEN",
         "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n\n" + good,
         {"game 1 (line 1): FEN refused (", "2: d4 d5 1-0"}},
        {"another variant",
         "[Variant \"Crazyhouse\"]\n\n1. e4 *\n\n" + good,
         {"game 1 (line 1): the variant \"Crazyhouse\" is not standard chess", "2: d4 d5 1-0"}},
        {"a tag that is not closed",
         "[Event \"x]\n[Site \"y\"]\n\n1. e4 *\n\n" + good,
         {"game 1 (line 1): the value of tag Event is not closed", "2: d4 d5 1-0"}},
        {"a result inside a variation",
         "1. e4 (1. d4 1-0) e5 *\n" + good,
         {"game 1 (line 1): a result inside a variation", "2: d4 d5 1-0"}},
        {"a NAG out of range",
         "1. e4 $300 *\n" + good,
         {"game 1 (line 1): a NAG that is not $0..$255", "2: d4 d5 1-0"}},
        {"binary data",
         std::string("PK\x03\x04\0\0garbage", 13) + good,
         {"file: binary data (a NUL byte at offset 4), not PGN text"}},
    };
    for (const ReadCase& c : cases) {
        const std::vector<std::string> read = Describe(ReadPgn(c.text));
        // Equal sizes are asserted first because the loop below uses one index for both lists.
        ASSERT_EQ(read.size(), c.expected.size()) << c.what << ": " << testing::PrintToString(read);
        // Only the beginning of each line is compared, as long as the expected text. That lets
        // "FEN refused (" match whatever reason follows the bracket.
        for (size_t i = 0; i < read.size(); i++)
            EXPECT_EQ(read[i].substr(0, c.expected[i].size()), c.expected[i]) << c.what;
    }
}

TEST(Pgn, VariationsNestedTooDeepAreRefused) {
    std::string text = "1. e4";
    // One level more than the limit is opened, and the next loop closes them all so that depth is
    // the only error. Each variation replaces the first move of the line around it, so d4 is
    // played from the start position and stays legal at every level.
    for (int i = 0; i < MaxPgnNesting + 1; i++) text += " (1. d4";
    for (int i = 0; i < MaxPgnNesting + 1; i++) text += ")";
    const PgnFile file = ReadPgn(text + " *");
    ASSERT_EQ(file.errors.size(), 1u);
    // The 64 is literal text here while the loops follow MaxPgnNesting, so a change of the limit
    // must be checked against this line too.
    EXPECT_EQ(file.errors[0].reason, "variations nested more than 64 deep");
}

TEST(Pgn, TagValuesKeepTheirEscapedCharacters) {
    // Without the C++ escaping, the first value in the file is Tal, \"M.\" and the second is
    // back\\slash. Black and Round share a line, and the game has no moves.
    const PgnFile file =
        ReadPgn("[White \"Tal, \\\"M.\\\"\"]\n[Black \"back\\\\slash\"]  [Round \"1\"]\n\n*");
    ASSERT_EQ(file.games.size(), 1u);
    const PgnGame& game = file.games[0];
    EXPECT_EQ(PgnTagValue(game, "White"), "Tal, \"M.\"");
    EXPECT_EQ(PgnTagValue(game, "Black"), "back\\slash");
    EXPECT_EQ(PgnTagValue(game, "Round"), "1");
    // A tag the game does not have gives an empty value.
    EXPECT_EQ(PgnTagValue(game, "Event"), "");
    const std::string written = WritePgn(game);
    // Writing must put the backslashes back, or the inner quotes would end the value early.
    EXPECT_NE(written.find("[White \"Tal, \\\"M.\\\"\"]\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[Black \"back\\\\slash\"]\n"), std::string::npos) << written;
}

TEST(Pgn, WritesTheExportFormat) {
    // The input lacks Event, Site, Date, Round, Result and SetUp, and it starts at move 3 with
    // White to move.
    const PgnFile file = ReadPgn(
        "[White \"A\"]\n[Black \"B\"]\n[Opening \"Ruy\"]\n[FEN \"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/"
        "5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\"]\n\n3. Bb5 {Spanish} a6!? (3... Nf6 4. O-O) 4. Ba4 "
        "Nf6 5. O-O Be7 ; the main line\n6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 "
        "11. Nbd2 Bb7 12. Bc2 Re8 1/2-1/2");
    ASSERT_EQ(file.games.size(), 1u);
    // Missing standard tags are written with question marks, Result comes from the end of the
    // moves, and SetUp is added before FEN. Black's move gets its number again after a comment
    // ("3... a6") and at the start of a variation. A line may also break inside a comment, as
    // between "main" and "line".
    EXPECT_EQ(WritePgn(file.games[0]),
              "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"A\"]\n"
              "[Black \"B\"]\n[Result \"1/2-1/2\"]\n[Opening \"Ruy\"]\n[SetUp \"1\"]\n"
              "[FEN \"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3\"]\n\n"
              "3. Bb5 {Spanish} 3... a6 $5 (3... Nf6 4. O-O) 4. Ba4 Nf6 5. O-O Be7 {the main\n"
              "line} 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2\n"
              "Re8 1/2-1/2\n\n");
}

// Written out and read again, games are the same, and writing them again changes nothing.
TEST(Pgn, WrittenGamesReadBackTheSame) {
    // The comment after the semicolon contains a closing brace, which would end a brace comment
    // too soon. It is written as ")", so the text expected below has "{has a ) brace}".
    const std::string text =
        "[Event \"x\"]\n\n{start} 1. e4 $1 {a [%eval 0.25] comment that runs on and on so that the "
        "line must wrap somewhere} e5 (1... c5 {Sicilian} 2. Nf3 (2. c3) 2... d6) 2. Nf3 ; has "
        "a } brace\nNc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 "
        "10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 15. a4 c5 16. d5 c4 *";
    const PgnFile first = ReadPgn(text);
    ASSERT_EQ(first.games.size(), 1u);
    const std::string written = WritePgn(first.games[0]);
    size_t start = 0;
    // Each stretch up to a newline is measured without the newline itself, so a line may hold 79
    // characters at most.
    for (size_t end; (end = written.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << written.substr(start, end - start);
    const PgnFile second = ReadPgn(written);
    ASSERT_EQ(second.games.size(), 1u);
    EXPECT_TRUE(second.errors.empty());
    // The same moves and items; comments may come back broken at other spaces.
    std::vector<std::string> read = Describe(second);
    // Line breaks inside comments are turned into spaces, so the comparison does not depend on
    // where the writer wrapped.
    std::replace(read[0].begin(), read[0].end(), '\n', ' ');
    EXPECT_EQ(read, std::vector<std::string>{
                        "1: {start} e4 $1 {a [%eval 0.25] comment that runs on and on "
                        "so that the line must wrap somewhere} e5 (c5 {Sicilian} Nf3 "
                        "(c3) d6) Nf3 {has a ) brace} Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 "
                        "b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7 Nbd2 Bb7 Bc2 Re8 Nf1 Bf8 Ng3 "
                        "g6 a4 c5 d5 c4 *"});
    // The comparison is with the first output and not with the input, because the first writing
    // already changes the brace and the spacing. From then on the text must stay the same.
    EXPECT_EQ(WritePgn(second.games[0]), written);
}

}  // namespace
