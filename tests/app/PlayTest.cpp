// Whole games through the UCI pipe: legal moves, the move time, stop, quit and isready.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

#include "board/Position.h"
#include "engine/GoCommand.h"
#include "moves/MoveGen.h"
#include "support/ConsoleSupport.h"
#include "support/EngineProcess.h"
#include "support/TestEngine.h"

namespace {

// Why a game ended, judged in this process with the engine's own rules, or "" while it goes on.
std::string GameOver(const Position& pos, const std::map<uint64_t, int>& seen) {
    MoveList list;
    if (GenerateLegal(pos, 0, list) == 0) return pos.checkers ? "mate" : "stalemate";
    if (pos.rule50 >= 100) return "fifty moves";
    auto it = seen.find(pos.key);
    if (it != seen.end() && it->second >= 3) return "repetition";
    Bitboard heavy = pos.pieces[Pawn] | pos.pieces[Rook] | pos.pieces[Queen];
    if (!heavy && PopCount(pos.pieces[Knight] | pos.pieces[Bishop]) <= 1) return "material";
    return "";
}

// Plays one game of the engine against itself from fen, each move searched to at most nodes with
// the clock words a GUI sends (time + increment per side, charged with the time the engine says
// each search took). The clock is long enough for the node cap, not the machine's speed, to end
// every search, so the game is the same at any load: what is checked is that every move comes
// and is legal and that the game ends (keeping the clock is measured by scripts/overhead-check).
void PlayGame(const std::string& fen, int timeMs, int incMs, int nodes) {
    EngineProcess engine;
    engine.Send("uci");
    engine.ReadUntil([](const std::string& l) { return l == "uciok"; }, AnswerWaitMs);
    engine.Send("ucinewgame");
    engine.Send("isready");
    engine.ReadUntil([](const std::string& l) { return l == "readyok"; }, AnswerWaitMs);

    // The game as this process follows it.
    TestEngine game;
    ASSERT_TRUE(game.SetPosition(fen)) << fen;
    const Position& pos = game.GetPosition();
    std::string moves;
    int clock[2] = {timeMs, timeMs};
    std::map<uint64_t, int> seen{{pos.key, 1}};
    std::string result;
    for (int ply = 0; ply < 600 && (result = GameOver(pos, seen)).empty(); ply++) {
        int us = pos.sideToMove;
        engine.Send("position fen " + fen + (moves.empty() ? "" : " moves" + moves));
        engine.Send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) +
                    " winc " + std::to_string(incMs) + " binc " + std::to_string(incMs) +
                    " nodes " + std::to_string(nodes));
        bool timedOut = false;
        auto lines =
            engine.ReadUntil([](const std::string& l) { return StartsWith(l, "bestmove "); },
                             AnswerWaitMs, &timedOut);
        ASSERT_FALSE(timedOut) << "no bestmove at ply " << ply;
        ASSERT_GE(lines.size(), 2u);
        const std::string& final = lines[lines.size() - 2];
        const size_t at = final.find(" time ");
        ASSERT_NE(at, std::string::npos) << final;
        clock[us] += incMs - std::stoi(final.substr(at + 6));

        std::string best = lines.back().substr(9);
        best = best.substr(0, best.find(' '));
        ASSERT_TRUE(game.PlayMove(best)) << "illegal bestmove " << best << " in " << pos.Fen();
        moves += " " + best;
        seen[pos.key]++;
    }
    EXPECT_FALSE(result.empty()) << "game did not end: " << moves;
    std::printf("game from %s: %s after %d plies\n", fen.c_str(), result.c_str(), int(seen.size()));
    engine.Send("quit");
    engine.ReadToExit(AnswerWaitMs);
    EXPECT_EQ(engine.ExitCode(), 0);
}

TEST(Play, SelfPlayGamesEndWithLegalMoves) {
    const char* const openings[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    };
    for (const char* fen : openings) PlayGame(fen, 60000, 1000, 5000);
}

TEST(Play, StopQuitAndIsReadyDuringASearch) {
    {
        EngineProcess engine;
        engine.Send("position startpos");
        engine.Send("go infinite");
        usleep(300000);
        engine.Send("isready");
        auto ready =
            engine.ReadUntil([](const std::string& l) { return l == "readyok"; }, AnswerWaitMs);
        ASSERT_FALSE(ready.empty());
        EXPECT_EQ(ready.back(), "readyok");
        engine.Send("stop");
        bool timedOut = false;
        auto lines =
            engine.ReadUntil([](const std::string& l) { return StartsWith(l, "bestmove "); },
                             AnswerWaitMs, &timedOut);
        ASSERT_FALSE(timedOut);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth ")) << lines[lines.size() - 2];
        engine.Send("quit");
        engine.ReadToExit(AnswerWaitMs);
        EXPECT_EQ(engine.ExitCode(), 0);
    }
    {
        EngineProcess engine;
        engine.Send("go infinite");
        usleep(300000);
        engine.Send("quit");
        // The search ends as on stop, with its one best move, and then the program.
        std::string rest = engine.ReadToExit(AnswerWaitMs);
        EXPECT_EQ(engine.ExitCode(), 0);
        const size_t best = rest.find("\nbestmove ");
        EXPECT_NE(best, std::string::npos) << rest;
        EXPECT_EQ(rest.find("bestmove", best + 2), std::string::npos) << rest;
    }
}

// A move time is used, and the search ends by itself. The best move comes no sooner than the move
// time after the go line was sent (the engine's clock starts later still); how soon after it comes
// depends on the machine's load, and is not checked. Nor is the time in the last info line: a line
// shown before the search was held up by the system is not shown again.
TEST(Play, MoveTimeIsKept) {
    EngineProcess engine;
    engine.Send("ucinewgame");
    engine.Send("position startpos moves e2e4 c7c5");
    const auto sent = std::chrono::steady_clock::now();
    engine.Send("go movetime 100");
    bool timedOut = false;
    auto lines = engine.ReadUntil([](const std::string& l) { return StartsWith(l, "bestmove "); },
                                  AnswerWaitMs, &timedOut);
    const auto waited = std::chrono::steady_clock::now() - sent;
    ASSERT_FALSE(timedOut);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 100);
    EXPECT_NE(lines.back().find("bestmove "), std::string::npos);
}

}  // namespace
