#pragma once
// The tablebase step at the root of a search: the local tables' ranking of the root moves, else
// the online tablebase's answer, given to the search as one verdict.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Settings.h"
#include "search/Worker.h"

// The online tablebase's answer about one position.
struct TablebaseAnswer {
    enum class Kind { None, Win, Loss, Draw };
    Kind kind = Kind::None;
    std::string move;                       // win or loss: the move to play, in coordinates
    int mateMoves = 0;                      // win or loss: from the mate (99 when unknown)
    std::vector<std::string> drawingMoves;  // draw: every drawing move, in the reply's order
    bool lost = false;    // the service called the position lost, usable answer or not
    bool failed = false;  // the request failed: no reply from the service
};

// Pauses of the online probe after failed requests, so that a service that is down is not asked on
// every move: after a failure nothing is asked of that service for a minute, each further failure
// in a row doubles the pause (up to an hour), and a reply ends it. Another service is asked at
// once.
class TablebaseBackOff {
  public:
    static constexpr int64_t FirstPauseMs = 60000;
    static constexpr int64_t LongestPauseMs = 3600000;

    // Whether the service at url may be asked at nowMs (milliseconds on a steady clock).
    bool MayAsk(const std::string& url, int64_t nowMs) const;

    // Records the outcome of a request to url at nowMs.
    void Record(const std::string& url, bool failed, int64_t nowMs);

  private:
    std::string failedUrl;  // the service of the failures, "" after a reply
    int64_t pauseMs = 0;    // the pause after the last failure
    int64_t resumeMs = 0;   // when the service may be asked again
};

// Reads the service's reply body (JSON, read as plain text field by field): the category of the
// position, then the move and distance of a win or loss, or the drawing moves of a draw. A body
// that says none of these gives no answer; a loss without a distance is no answer either, but
// says the position is lost.
TablebaseAnswer ParseTablebaseReply(const std::string& body);

// Asks the service at serviceUrl about fen; a failed request gives no answer. The request takes
// at most a quarter of minTimeLeftSeconds, and at most 4 s.
TablebaseAnswer ProbeOnlineTablebase(const std::string& serviceUrl, const std::string& fen,
                                     int minTimeLeftSeconds);

// The local tables' verdict on a root with these root moves (Ranked, or None where the tables
// do not hold the root, or miss one of its moves): the moves of the best rank, and the tables'
// score of the root. hasRepeated: a position of the game has occurred twice since the last
// capture or pawn move; tbPieces: the most pieces the tables are used for (0: none).
RootTableVerdict RankRootByTables(const Position& root, const RootMoves& moves, bool hasRepeated,
                                  bool use50MoveRule, int tbPieces);

// The verdict an online answer gives a root with these moves: a win or loss whose move is a root
// move answers it, a draw naming root moves keeps those; anything else is no verdict (but a lost
// root is noted all the same).
RootTableVerdict VerdictOfAnswer(const TablebaseAnswer& answer, const RootMoves& moves);

// The tablebase step at the root of every search, with the online service's back-off kept from
// one search to the next.
class RootTablebase {
  public:
    // The verdict on the root the worker has prepared: the local tables' where they hold it
    // (tbPieces > 0), else the online tablebase's, asked when the settings allow it, the budget is
    // long enough and the back-off does not hold it back. The worker's clock restarts just before
    // the request, which counts as search time.
    RootTableVerdict Judge(Worker& worker, const Settings& settings, int tbPieces,
                           bool hasRepeated);

  private:
    TablebaseBackOff backOff;
};
