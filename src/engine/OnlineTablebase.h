#pragma once
// The online tablebase step at the root of a search.

#include <cstdint>
#include <string>

#include "engine/Settings.h"
#include "search/Worker.h"

// Answer of the online tablebase about one position.
struct TablebaseAnswer {
    std::string scoreText;  // "" (no answer), "cp 0" (draw), "mate N" (win) or "mate -N" (loss)
    std::string moveText;   // win or loss: the move to play; draw: "@" + each drawing move + "@"
    bool loss = false;      // the service called the position lost
    bool failed = false;    // the request failed: no reply from the service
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
// that says none of these gives no answer.
TablebaseAnswer ParseTablebaseReply(const std::string& body);

// Asks the service at serviceUrl about fen; a failed request gives no answer. The request takes
// at most a quarter of minTimeLeftSeconds, and at most 4 s.
TablebaseAnswer ProbeOnlineTablebase(const std::string& serviceUrl, const std::string& fen,
                                     int minTimeLeftSeconds);

// Asks the online tablebase about the worker's root when the settings allow it, the budget is
// long enough and the back-off does not hold it back (the outcome goes to the back-off). Answers
// a won or lost root itself (the info line reported, bestMove set: returns true); a drawn root
// keeps only the drawing root moves and sets short budgets (returns false, the search goes on).
bool ProbeTablebaseAtRoot(Worker& worker, const Settings& settings, TablebaseBackOff& backOff,
                          SearchListener& listener);

// The root step's use of an answer (no answer: nothing; a win or loss whose move is a legal root
// move: answered, true; a draw naming root moves: those kept, false).
bool ApplyTablebaseAnswer(Worker& worker, const TablebaseAnswer& answer, SearchListener& listener);
