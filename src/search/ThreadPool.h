#pragma once
// The search threads: the workers, a helper thread for each worker after the main one, and the
// signals that stop a search or hold its result.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/Worker.h"

// Most search threads.
constexpr int MaxThreads = 1024;

// The workers of the engine's searches. The main worker searches on the caller's thread and
// alone reports; the helpers search the main worker's prepared root on threads of their own,
// sharing the transposition table.
class ThreadPool {
  public:
    explicit ThreadPool(TranspositionTable& table);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    ~ThreadPool();

    // This many workers from now on (brought into 1..MaxThreads); the workers kept keep their
    // statistics, new ones start cleared. Only while no search runs.
    void Resize(int count);

    // The workers in use, the main one first.
    int Size() const { return int(workers.size()); }
    const std::vector<std::unique_ptr<Worker>>& Workers() const { return workers; }
    Worker& Main() { return *workers[0]; }
    const Worker& Main() const { return *workers[0]; }

    // Clears the stop and sets the ponder state for a search with these limits, so that Stop and
    // PonderHit sent from here on count for it.
    void Arm(const SearchLimits& limits);

    // At the start of a search: arms it unless Arm was called since the last one.
    void BeginSearch(const SearchLimits& limits);

    // Stops the search in progress; the ponder hit of a pondering search. Safe from any thread.
    void Stop();
    void PonderHit();

    // Waits while a search with these limits must hold its best move: an infinite one until
    // Stop, a pondering one until its ponder hit (or Stop).
    void Hold(const SearchLimits& limits);

    // Starts the helpers' searches of the main worker's prepared root; waits for them to end.
    void StartHelpers();
    void WaitForHelpers();

  private:
    // A helper thread: waits for a search after the one numbered seen, runs it, waits for the next.
    void HelperLoop(size_t index, uint64_t seen);

    // Ends and joins the helper threads.
    void JoinHelpers();

    TranspositionTable& table;
    SearchSignals signals;
    std::vector<std::unique_ptr<Worker>> workers;  // the main worker first

    // The stop and ponder hit, and the wait of a search that holds its best move.
    std::mutex holdMutex;
    std::condition_variable released;
    bool armed = false;

    // The helper threads, one per worker after the first, and their hand-over.
    std::vector<std::thread> helpers;
    std::mutex poolMutex;
    std::condition_variable poolWake, poolDone;
    uint64_t searchNumber = 0;  // counts the searches handed to the helpers
    int helpersRunning = 0;
    bool poolClosing = false;
};
