// The online tablebase probe against a local server: when it asks, how it reads the reply,
// and what the root does with a win, a loss, a draw or no answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/RootTablebase.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/LocalHttpServer.h"
#include "support/TestEngine.h"
#include "ui/ConsoleSearchOutput.h"
#include "ui/UciOutput.h"

namespace {

// Seven pieces, black may castle short, en passant on d6, halfmove clock 5.
const char* const SevenPieces = "4k2r/p7/8/3pP3/8/8/P7/4K3 w k d6 5 1";
const char* const SevenPiecesInUrl = "/standard?fen=4k2r/p7/8/3pP3/8/8/P7/4K3%20w%20k%20d6%205%201";
const char* const EightPieces = "4k2r/p7/8/3pP3/8/8/P6P/4K3 w k d6 5 1";
const char* const OneLegalMove = "k7/8/8/8/8/8/1Q6/7K b - - 0 1";
const char* const Checkmated = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";

// A search budget for which the service is asked (above SyzygyMinTimeLeft).
constexpr int AskingBudget = 20000;

// A reply of the service: top-level category, then move objects of {uci, dtm text, category}.
struct MoveObject {
    const char* uci;
    const char* dtm;
    const char* category;
};
std::string Reply(const std::string& category, std::initializer_list<MoveObject> moves) {
    std::string body =
        "{\"checkmate\":false,\"stalemate\":false,\"dtz\":5,\"dtm\":null,\"category\":\"" +
        category + "\",\"moves\":[";
    bool first = true;
    for (const MoveObject& m : moves) {
        body += std::string(first ? "" : ",") + "{\"uci\":\"" + m.uci +
                "\",\"san\":\"x\",\"zeroing\":false," + "\"dtz\":-4,\"dtm\":" + m.dtm +
                ",\"category\":\"" + m.category + "\"}";
        first = false;
    }
    return body + "]}";
}

class Tablebase : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(server.Port(), 0);
        engine.settings.onlineSyzygy = true;
        // Probes with budgets above 16 s, whose requests may take 4 s: time enough for a loaded
        // machine to answer a local request. The searches go to depth 2: one that runs by mistake
        // ends soon all the same.
        engine.settings.syzygyMinTimeLeft = 16;
        engine.settings.syzygyUrl = server.Url("/standard?fen=");
    }

    // One search of fen to depth 2 with both budgets at timeLimit; the raw output, in UCI lines
    // or as the console shows it.
    std::string Search(const char* fen, int timeLimit, bool console = false) {
        engine.NewGame();
        std::string error;
        EXPECT_TRUE(engine.SetPosition(fen, &error)) << fen << ": " << error;
        SearchLimits limits;
        limits.depthLimit = 2;
        limits.time = TimeBudget{timeLimit, timeLimit};
        server.ClearRequests();
        UciOutput uci(engine.settings);
        ConsoleSearchOutput person(engine.GetPosition(), false);
        SearchListener& output = console ? static_cast<SearchListener&>(person) : uci;
        return Captured([&] { engine.Search(limits, output); });
    }

    // The root moves the last search kept, as coordinate texts.
    std::set<std::string> RootMoveTexts() const {
        const Worker& worker = engine.MainWorker();
        std::set<std::string> texts;
        for (const RootMove& r : worker.RootMoveList()) texts.insert(MoveToText(r.move));
        return texts;
    }

    LocalHttpServer server;
    TestEngine engine;
};

TEST_F(Tablebase, AsksOnlyWithFewPiecesAndTimeToSpare) {
    server.SetReply(Reply("win", {{"e5d6", "-15", "loss"}}));
    struct Case {
        const char* fen;
        int timeLimit;
        bool online;
        int minTimeLeft;
        bool asks;
    };
    const Case cases[] = {
        {SevenPieces, 10001, true, 10, true},    {SevenPieces, 10000, true, 10, false},
        {EightPieces, 600000, true, 10, false},  {SevenPieces, 600000, false, 10, false},
        {SevenPieces, 16001, true, 16, true},    {SevenPieces, 20000, true, 20, false},
        {OneLegalMove, 600000, true, 10, false}, {Checkmated, 600000, true, 10, false},
    };
    for (const Case& c : cases) {
        engine.settings.onlineSyzygy = c.online;
        engine.settings.syzygyMinTimeLeft = c.minTimeLeft;
        const std::string out = Search(c.fen, c.timeLimit);
        const auto requests = server.Requests();
        EXPECT_EQ(requests.size(), c.asks ? 1u : 0u) << c.fen << " " << c.timeLimit;
        if (c.asks && requests.size() == 1) {
            EXPECT_EQ(requests[0], std::string("GET ") + SevenPiecesInUrl + " HTTP/1.1");
            EXPECT_EQ(out.rfind("info depth 1 seldepth 1 score mate 15 ", 0), 0u) << out;
        } else {
            EXPECT_EQ(out.find("score mate 15"), std::string::npos) << out;
        }
    }
}

TEST_F(Tablebase, ReadsTheReplyAsText) {
    using Kind = TablebaseAnswer::Kind;
    struct Case {
        std::string body;
        int status;
        Kind kind;
        std::string move;
        int mateMoves;
        std::vector<std::string> drawing;
        bool lost;
    };
    const Case cases[] = {
        // A win takes the first move object with a distance; its sign is dropped, null means
        // unknown.
        {Reply("win", {{"e5d6", "-15", "loss"}, {"e1d2", "-17", "loss"}}),
         200,
         Kind::Win,
         "e5d6",
         15,
         {},
         false},
        {Reply("win", {{"e1f2", "null", "loss"}}), 200, Kind::Win, "e1f2", 99, {}, false},
        {Reply("win", {{"e5e6", "0", "loss"}}), 200, Kind::Win, "e5e6", 0, {}, false},
        {Reply("win", {}), 200, Kind::None, "", 0, {}, false},
        // A loss is marked as one (the root step notes it), also without a distance.
        {Reply("loss", {{"e1d2", "16", "win"}, {"e1f2", "12", "win"}}),
         200,
         Kind::Loss,
         "e1d2",
         -16,
         {},
         true},
        {Reply("loss", {{"e1d2", "null", "win"}}), 200, Kind::Loss, "e1d2", -99, {}, true},
        {Reply("loss", {}), 200, Kind::None, "", 0, {}, true},
        // A draw lists every drawing move in the reply's order.
        {Reply("draw",
               {{"e1d2", "null", "draw"}, {"a2a4", "null", "win"}, {"e1f2", "null", "draw"}}),
         200,
         Kind::Draw,
         "",
         0,
         {"e1d2", "e1f2"},
         false},
        {Reply("draw", {}), 200, Kind::Draw, "", 0, {}, false},
        // No answer: another category, a category only inside a move, no JSON, an HTTP error.
        {Reply("maybe-win", {{"e1d2", "-3", "loss"}}), 200, Kind::None, "", 0, {}, false},
        {Reply("unknown", {{"e1d2", "null", "draw"}}), 200, Kind::None, "", 0, {}, false},
        {"Service Unavailable", 200, Kind::None, "", 0, {}, false},
        {Reply("win", {{"e5d6", "-15", "loss"}}), 404, Kind::None, "", 0, {}, false},
    };
    for (const Case& c : cases) {
        server.SetReply(c.body, c.status);
        TablebaseAnswer answer;
        const std::string out = Captured([&] {
            answer = ProbeOnlineTablebase(engine.settings.syzygyUrl, "8/8/8/8/8/8/8/8 w - - 0 0",
                                          engine.settings.syzygyMinTimeLeft);
        });
        EXPECT_EQ(answer.kind, c.kind) << c.body;
        EXPECT_EQ(answer.move, c.move) << c.body;
        EXPECT_EQ(answer.mateMoves, c.mateMoves) << c.body;
        EXPECT_EQ(answer.drawingMoves, c.drawing) << c.body;
        EXPECT_EQ(answer.lost, c.lost) << c.body;
        EXPECT_EQ(answer.failed, c.status != 200) << c.body;
        EXPECT_EQ(out, "") << c.body;  // the probe itself writes nothing
    }
}

TEST_F(Tablebase, WinOrLossIsPlayedWithoutASearch) {
    struct Case {
        std::string body;
        std::string before;  // output before the info line
        std::string score, move;
    };
    const Case cases[] = {
        {Reply("win", {{"e5d6", "-15", "loss"}}), "", "mate 15", "e5d6"},
        {Reply("loss", {{"e1f2", "16", "win"}}),
         "info string online tablebase: the side to move loses against best play\n", "mate -16",
         "e1f2"},
    };
    for (const Case& c : cases) {
        server.SetReply(c.body);
        const std::string out = Search(SevenPieces, AskingBudget);
        ASSERT_EQ(out.rfind(c.before + "info depth 1 seldepth 1 score " + c.score + " time ", 0),
                  0u)
            << out;
        // "... time T nodes 1 nps N pv MOVE\nbestmove MOVE\n", line feeds only.
        std::string rest = out.substr(c.before.size());
        const size_t timeAt = rest.find(" time ") + 6, npsAt = rest.find(" nodes 1 nps ");
        ASSERT_NE(npsAt, std::string::npos) << out;
        const long long t = std::stoll(rest.substr(timeAt));
        const long long nps = std::stoll(rest.substr(npsAt + 13));
        EXPECT_EQ(nps, 1000 / std::max(t, 1LL)) << out;
        const std::string tail = " pv " + c.move + "\nbestmove " + c.move + "\n";
        ASSERT_GE(rest.size(), tail.size());
        EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail) << out;
        EXPECT_EQ(rest.find('\r'), std::string::npos) << out;
        EXPECT_EQ(MoveToText(engine.MainWorker().BestMove()), c.move);
    }
}

// At the console the lost root is said in a sentence before the line and the move.
TEST_F(Tablebase, ConsoleSaysTheLossInWords) {
    server.SetReply(Reply("loss", {{"e1f2", "16", "win"}}));
    const auto lines = Lines(Search(SevenPieces, AskingBudget, true));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Online tablebase: the side to move loses against best play.\r");
    EXPECT_EQ(lines[1].rfind("depth     score", 0), 0u) << lines[1];
    EXPECT_NE(lines[2].find("    1      #-16 "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(" 1.Kf2\r"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "Best move: Kf2\r");
}

TEST_F(Tablebase, DrawSearchesOnlyTheDrawingMoves) {
    struct Case {
        std::string body;
        std::set<std::string> kept;  // empty: the whole list
        int budget;
    };
    const Case cases[] = {
        {Reply("draw",
               {{"e1d2", "null", "draw"}, {"a2a4", "null", "win"}, {"e1f2", "null", "draw"}}),
         {"e1d2", "e1f2"},
         500},
        {Reply("draw", {{"e5d6", "null", "draw"}, {"e1d2", "null", "win"}}), {"e5d6"}, 0},
        // A draw naming none of the root moves is no answer.
        {Reply("draw", {{"h1h8", "null", "draw"}}), {}, AskingBudget},
    };
    for (const Case& c : cases) {
        server.SetReply(c.body);
        const std::string out = Search(SevenPieces, AskingBudget);
        ASSERT_EQ(server.Requests().size(), 1u);
        const std::set<std::string> moves = RootMoveTexts();
        const Worker& worker = engine.MainWorker();
        if (c.kept.empty()) {
            EXPECT_GT(moves.size(), 3u);
            EXPECT_FALSE((worker.Scoring().tables == RootTableVerdict::Kind::Drawn));
        } else {
            EXPECT_EQ(moves, c.kept);
            EXPECT_TRUE((worker.Scoring().tables == RootTableVerdict::Kind::Drawn));
        }
        ASSERT_TRUE(worker.Time().Budget().has_value());
        EXPECT_EQ(worker.Time().Budget()->soft, c.budget);
        EXPECT_EQ(worker.Time().Budget()->hard, c.budget);
        const auto lines = SplitLines(out);
        ASSERT_GE(lines.size(), 2u) << out;
        const std::string played = lines.back().substr(9, 4);
        EXPECT_TRUE(moves.count(played)) << out;
        for (const std::string& line : lines) {
            if ((worker.Scoring().tables == RootTableVerdict::Kind::Drawn) &&
                line.rfind("info depth", 0) == 0) {
                EXPECT_NE(line.find(" score cp 0 "), std::string::npos) << line;
            }
        }
    }
}

TEST_F(Tablebase, NoAnswerLeavesANormalSearch) {
    server.SetReplyFor("/error?fen=4k2r/p7/8/3pP3/8/8/P7/4K3%20w%20k%20d6%205%200", "{}", 500);
    server.SetReply(Reply("cursed-win", {{"e5d6", "-15", "loss"}}));
    const std::string urls[] = {
        server.Url("/standard?fen="),  // unknown category
        server.Url("/error?fen="),     // HTTP error
        "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) +
            "/standard?fen=",                // no connection
        "",                                  // no URL
        "gopher://127.0.0.1/standard?fen=",  // another protocol
    };
    for (const std::string& url : urls) {
        engine.settings.syzygyUrl = url;
        const auto lines = SplitLines(Search(SevenPieces, AskingBudget));
        ASSERT_EQ(lines.size(), 3u) << url;
        EXPECT_EQ(lines[0].rfind("info depth 1 seldepth ", 0), 0u) << url << ": " << lines[0];
        EXPECT_EQ(lines[1].rfind("info depth 2 seldepth ", 0), 0u) << url << ": " << lines[1];
        EXPECT_EQ(lines[2].rfind("bestmove ", 0), 0u) << url;
        EXPECT_FALSE((engine.MainWorker().Scoring().tables == RootTableVerdict::Kind::Drawn));
    }
}

// A service that fails is not asked again during its pause: a minute, doubling with each failure
// in a row up to an hour; a reply ends the pauses and another service is asked at once.
TEST(TablebaseBackOffTest, PausesDoubleAfterFailuresAndEndWithAReply) {
    TablebaseBackOff backOff;
    const std::string a = "http://a/?fen=", b = "http://b/?fen=";
    EXPECT_TRUE(backOff.MayAsk(a, 0));
    const struct {
        int64_t failAt;
        int64_t pause;
    } failures[] = {{0, 60000},       {60000, 120000},    {180000, 240000},   {420000, 480000},
                    {900000, 960000}, {1860000, 1920000}, {3780000, 3600000}, {7380000, 3600000}};
    for (const auto& f : failures) {
        EXPECT_TRUE(backOff.MayAsk(a, f.failAt)) << f.failAt;
        backOff.Record(a, true, f.failAt);
        EXPECT_FALSE(backOff.MayAsk(a, f.failAt + f.pause - 1)) << f.failAt;
        EXPECT_TRUE(backOff.MayAsk(a, f.failAt + f.pause)) << f.failAt;
        EXPECT_TRUE(backOff.MayAsk(b, f.failAt + 1)) << f.failAt;
    }
    backOff.Record(a, false, 20000000);
    backOff.Record(a, true, 20000000);  // the first failure after a reply: a minute again
    EXPECT_TRUE(backOff.MayAsk(a, 20060000));
    backOff.Record(b, true, 20060000);  // another service's failure starts its own pause
    EXPECT_FALSE(backOff.MayAsk(b, 20100000));
    EXPECT_TRUE(backOff.MayAsk(a, 20100000));
}

TEST_F(Tablebase, AFailedRequestIsNotRepeatedOnTheNextMove) {
    server.SetReplyFor("/error?fen=4k2r/p7/8/3pP3/8/8/P7/4K3%20w%20k%20d6%205%201", "{}", 500);
    server.SetReply(Reply("win", {{"e5d6", "-15", "loss"}}));
    const struct {
        std::string url;
        size_t requests;
    } moves[] = {
        {server.Url("/error?fen="), 1},
        {server.Url("/error?fen="), 0},
        {server.Url("/error?fen="), 0},
        {server.Url("/standard?fen="), 1},  // another service is asked at once
        {server.Url("/standard?fen="), 1},
    };
    for (const auto& m : moves) {
        engine.settings.syzygyUrl = m.url;
        Search(SevenPieces, AskingBudget);
        EXPECT_EQ(server.Requests().size(), m.requests) << m.url;
    }
}

}  // namespace
