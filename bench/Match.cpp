// norvex_match: plays games between two UCI engines at a clock, judging moves and game
// ends with the engine's own rules, and prints the result with an Elo estimate.
//
//   norvex_match -e1 "build/release/norvex" -e2 "/usr/games/stockfish" -games 20 -tc 10000+100
//                [-openings file.epd] [-maxplies 400] [-pgn games.pgn] [-option2 "Skill Level=5"]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/Position.h"
#include "moves/Notation.h"
#include "app/Startup.h"

namespace {

// The steady clock does not jump when the system time is adjusted, so differences between two
// calls are fit for deadlines and for charging thinking time.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One UCI engine behind two pipes.
class Engine {
  public:
    // Starts the command as a child process and completes the UCI handshake before returning.
    // Options go out only after the wait for "uciok" has ended, and the wait of ten seconds
    // applies to each line, not to the whole handshake.
    Engine(const std::string& command, const std::vector<std::string>& options) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            // The shell splits the command into words, and the "exec" prefix makes the engine
            // replace the shell, so pid names the engine itself and the signal sent at the end
            // reaches it.
            execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent drops the child's pipe ends. If it kept out[1] open, reading would never
        // report end of output after the engine exits.
        close(in[0]);
        close(out[1]);
        toEngine = in[1];
        fromEngine = out[0];
        Send("uci");
        std::string line;
        while (ReadLine(line, 10000))
            if (line.rfind("id name ", 0) == 0) name = line.substr(8);
            else if (line == "uciok") break;
        for (const std::string& o : options) {
            // Splits at the first '=', so names may hold spaces: "Skill Level=5" gives the name
            // "Skill Level" and the value "5".
            size_t eq = o.find('=');
            Send("setoption name " + o.substr(0, eq) + " value " + o.substr(eq + 1));
        }
    }
    ~Engine() {
        Send("quit");
        close(toEngine);
        // Gives the engine 100 ms to act on "quit" before it is killed; waitpid then reaps the
        // process so that no zombie is left.
        usleep(100000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(fromEngine);
    }
    void Send(const std::string& line) {
        std::string bytes = line + "\n";
        (void)!write(toEngine, bytes.data(), bytes.size());
    }
    // Next output line within timeoutMs; false on timeout or end of output.
    bool ReadLine(std::string& line, int64_t timeoutMs) {
        // The deadline is fixed once, so output arriving in small pieces cannot extend the wait.
        int64_t deadline = NowMs() + timeoutMs;
        for (;;) {
            // Buffered text is looked at before the time, so a complete line already received is
            // returned even when timeoutMs is zero or negative.
            size_t end = buffer.find('\n');
            if (end != std::string::npos) {
                line = buffer.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                buffer.erase(0, end + 1);
                return true;
            }
            int64_t left = deadline - NowMs();
            if (left <= 0) return false;
            pollfd pfd{fromEngine, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, where the remaining time decides
            // whether to give up.
            if (poll(&pfd, 1, int(left)) <= 0) continue;
            char chunk[4096];
            ssize_t n = read(fromEngine, chunk, sizeof(chunk));
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
    }
    // Discards everything up to "readyok", so output left over from an earlier game is not taken
    // for a reply in the next one. It also returns, without a report, when the engine stays silent
    // for ten seconds or ends.
    void Sync() {
        Send("isready");
        std::string line;
        while (ReadLine(line, 10000) && line != "readyok") {
        }
    }
    std::string name = "?";

  private:
    pid_t pid = -1;
    int toEngine = -1, fromEngine = -1;
    // Bytes received but not yet returned; one read may bring several lines or only part of one.
    std::string buffer;
};

struct Settings {
    std::string engine1, engine2, openings, pgn;
    std::vector<std::string> options1, options2;
    int games = 10, baseMs = 10000, incMs = 100, maxPlies = 400;
};

// Result of one game from White's view: 1, 0.5 or 0, with the reason.
struct Outcome {
    double white;
    std::string reason;
};

// Plays on the global Position, which serves as the referee's board; the engines see only text.
// Every return path stores the moves played so far in movesOut.
Outcome PlayGame(Engine* white, Engine* black, const std::string& fen, const Settings& s, std::string& movesOut) {
    Engine* side[2] = {white, black};
    for (Engine* e : side) {
        e->Send("ucinewgame");
        e->Sync();
    }
    SetPosition(fen, false);
    int clock[2] = {s.baseMs, s.baseMs};
    std::map<uint64_t, int> seen{{Position.key, 1}};
    std::string moves;
    for (int ply = 0; ply < s.maxPlies; ply++) {
        MoveList list;
        // Tested before the draw rules, so a mate delivered on the move that brings rule50 to 100
        // still counts as a win.
        if (GenerateLegal(0, list) == 0) {
            movesOut = moves;
            if (!Position.checkers) return {0.5, "stalemate"};
            return {Position.sideToMove == White ? 0.0 : 1.0, "checkmate"};
        }
        if (Position.rule50 >= 100) return movesOut = moves, Outcome{0.5, "fifty moves"};
        // The starting position is counted once beforehand and each later one after its move, so a
        // value of 3 means the third occurrence.
        if (seen[Position.key] >= 3) return movesOut = moves, Outcome{0.5, "repetition"};
        // Covers bare kings and a single minor piece on the whole board; one bishop each is played
        // on.
        if (!(Position.pieces[Pawn] | Position.pieces[Rook] | Position.pieces[Queen]) &&
            PopCount(Position.pieces[Knight] | Position.pieces[Bishop]) <= 1)
            return movesOut = moves, Outcome{0.5, "insufficient material"};

        int us = Position.sideToMove;
        Engine* e = side[us];
        // The whole game is resent every turn from the opening. Each entry in moves carries its
        // own leading space, giving " moves e2e4 e7e5".
        e->Send("position fen " + fen + (moves.empty() ? "" : " moves" + moves));
        e->Send("go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc " +
                std::to_string(s.incMs) + " binc " + std::to_string(s.incMs));
        int64_t start = NowMs();
        std::string line, best;
        // Waits up to five seconds beyond the clock, so a slightly late reply is still consumed
        // and reported with its real time, though it loses below.
        while (e->ReadLine(line, clock[us] + 5000 - (NowMs() - start)))
            if (line.rfind("bestmove ", 0) == 0) {
                // For "bestmove e2e4 ponder e7e5" the next space is at index 13, so four
                // characters are taken; with no further space the rest of the line is.
                best = line.substr(9, line.find(' ', 9) - 9);
                break;
            }
        int64_t used = NowMs() - start;
        movesOut = moves;
        // An engine that exits or never answers leaves best empty and is also scored as a time
        // forfeit.
        if (best.empty() || used > clock[us])
            return {us == White ? 0.0 : 1.0, "time forfeit (" + std::to_string(used) + " ms of " + std::to_string(clock[us]) + ", ply " + std::to_string(ply) + ")"};
        // The increment is added only after the forfeit test, so it cannot rescue an overstepped
        // clock: 10000 ms less 250 used plus 100 gives 9850.
        clock[us] += s.incMs - int(used);
        if (!PlayMoveText(best)) return {us == White ? 0.0 : 1.0, "illegal move " + best};
        moves += " " + best;
        seen[Position.key]++;
    }
    movesOut = moves;
    return {0.5, "move limit"};
}

// Keeps the first four fields of each line, dropping move counters and EPD operations. A missing
// or empty file yields the start position alone, so the list is never empty.
std::vector<std::string> ReadOpenings(const std::string& path) {
    std::vector<std::string> fens;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        line = Trim(line);
        if (line.empty()) continue;
        std::string rest = line, fen;
        for (int i = 0; i < 4 && !rest.empty(); i++) fen += (i ? " " : "") + ExtractToken(rest, ' ');
        fens.push_back(fen);
    }
    if (fens.empty()) fens.push_back(StartFen);
    return fens;
}

}  // namespace

int main(int argc, char** argv) {
    InitializeEngine();
    Settings s;
    // Arguments are taken in pairs; an unknown flag is skipped together with its value, and a last
    // flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i], value = argv[i + 1];
        if (flag == "-e1") s.engine1 = value;
        else if (flag == "-e2") s.engine2 = value;
        else if (flag == "-games") s.games = std::atoi(value.c_str());
        else if (flag == "-openings") s.openings = value;
        else if (flag == "-maxplies") s.maxPlies = std::atoi(value.c_str());
        else if (flag == "-pgn") s.pgn = value;
        else if (flag == "-option1") s.options1.push_back(value);
        else if (flag == "-option2") s.options2.push_back(value);
        else if (flag == "-tc") {
            // Parsing stops at the '+', so "10000+100" gives a base of 10000 and an increment of
            // 100; "5000" alone gives no increment.
            s.baseMs = std::atoi(value.c_str());
            size_t plus = value.find('+');
            s.incMs = plus == std::string::npos ? 0 : std::atoi(value.c_str() + plus + 1);
        }
    }
    if (s.engine1.empty() || s.engine2.empty()) {
        std::fprintf(stderr, "usage: norvex_match -e1 CMD -e2 CMD [-games N] [-tc ms+ms] [-openings epd]\n");
        return 2;
    }
    // Writing to an engine that has died then fails quietly instead of ending the match, and the
    // missing reply decides the game.
    signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> openings = ReadOpenings(s.openings);
    Engine a(s.engine1, s.options1), b(s.engine2, s.options2);
    double points = 0;
    int wins = 0, draws = 0, losses = 0;
    std::map<std::string, int> reasons;
    std::ofstream pgn;
    if (!s.pgn.empty()) pgn.open(s.pgn);
    for (int g = 0; g < s.games; g++) {
        // Consecutive games share an opening with colours swapped: games 0 and 1 use the first, 2
        // and 3 the second, wrapping round at the end of the list.
        const std::string& fen = openings[size_t(g / 2) % openings.size()];
        bool aWhite = g % 2 == 0;
        std::string moves;
        Outcome o = PlayGame(aWhite ? &a : &b, aWhite ? &b : &a, fen, s, moves);
        double forA = aWhite ? o.white : 1 - o.white;
        points += forA;
        (forA == 1 ? wins : forA == 0 ? losses : draws)++;
        reasons[o.reason]++;
        std::printf("game %3d  %-6s %s  %s (%s)\n", g + 1, aWhite ? "white" : "black",
                    forA == 1 ? "1-0" : forA == 0 ? "0-1" : "1/2", o.reason.c_str(), a.name.c_str());
        std::fflush(stdout);
        if (pgn) pgn << "[FEN \"" << fen << "\"]\n[Result \"" << o.white << "\"]\n" << moves << "\n\n";
    }
    double score = points / s.games;
    // Inverts the logistic Elo formula: a score of 0.75 gives about +191. Scores of 0 and 1 would
    // be infinite and are shown as -999 and +999.
    double elo = score <= 0 ? -999 : score >= 1 ? 999 : -400 * std::log10(1 / score - 1);
    std::printf("\n%s vs %s: +%d =%d -%d  score %.1f/%d (%.1f%%)  Elo difference %+.0f\n", a.name.c_str(),
                b.name.c_str(), wins, draws, losses, points, s.games, 100 * score, elo);
    for (const auto& [reason, count] : reasons) std::printf("  %-24s %d\n", reason.c_str(), count);
    return 0;
}
