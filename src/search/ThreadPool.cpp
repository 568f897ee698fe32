// The search threads: the workers, the helper threads and their hand-over, and the stop and hold
// of a search.

#include "search/ThreadPool.h"

#include <algorithm>

ThreadPool::ThreadPool(TranspositionTable& sharedTable) : table(sharedTable) { Resize(1); }

ThreadPool::~ThreadPool() { JoinHelpers(); }

void ThreadPool::Resize(int count) {
    count = std::clamp(count, 1, MaxThreads);
    // The helpers must be gone before the vector changes, since they index it without a lock.
    JoinHelpers();
    workers.resize(size_t(count));
    for (auto& w : workers)
        if (!w) w = std::make_unique<Worker>(table, signals);
    for (auto& w : workers) w->SetTeam(count > 1 ? &workers : nullptr);
    poolClosing = false;
    // A new helper starts from the current count: created at 5, it sleeps until search 6 rather
    // than running an old one.
    for (size_t i = 1; i < workers.size(); i++)
        helpers.emplace_back([this, i, n = searchNumber] { HelperLoop(i, n); });
}

void ThreadPool::JoinHelpers() {
    {
        std::lock_guard lock(poolMutex);
        // Set under the mutex, so a helper between testing its condition and sleeping cannot miss
        // the wake-up.
        poolClosing = true;
    }
    poolWake.notify_all();
    for (std::thread& t : helpers) t.join();
    helpers.clear();
}

void ThreadPool::HelperLoop(size_t index, uint64_t seen) {
    for (;;) {
        {
            std::unique_lock lock(poolMutex);
            poolWake.wait(lock, [&] { return poolClosing || searchNumber != seen; });
            if (poolClosing) return;
            seen = searchNumber;
        }
        // Runs unlocked, so that the helpers search in parallel.
        workers[index]->SearchAsHelper();
        std::lock_guard lock(poolMutex);
        if (--helpersRunning == 0) poolDone.notify_all();
    }
}

void ThreadPool::StartHelpers() {
    if (helpers.empty()) return;
    // Done while the helpers still wait; raising searchNumber below releases them.
    for (size_t i = 1; i < workers.size(); i++) workers[i]->PrepareHelper(*workers[0]);
    {
        std::lock_guard lock(poolMutex);
        // Set together with the new number, so WaitForHelpers cannot see 0 before the helpers have
        // run.
        helpersRunning = int(helpers.size());
        searchNumber++;
    }
    poolWake.notify_all();
}

void ThreadPool::WaitForHelpers() {
    std::unique_lock lock(poolMutex);
    poolDone.wait(lock, [&] { return helpersRunning == 0; });
}

void ThreadPool::Arm(const SearchLimits& limits) {
    std::lock_guard lock(holdMutex);
    signals.stop.store(false, std::memory_order_relaxed);
    signals.pondering.store(limits.ponder, std::memory_order_relaxed);
    armed = true;
}

void ThreadPool::BeginSearch(const SearchLimits& limits) {
    // Arming again here would erase a Stop or PonderHit that arrived after an earlier Arm.
    if (!armed) Arm(limits);
    armed = false;
}

void ThreadPool::Stop() {
    std::lock_guard lock(holdMutex);
    // The mutex, not the relaxed store, keeps Hold from missing this change before it sleeps.
    signals.stop.store(true, std::memory_order_relaxed);
    released.notify_all();
}

void ThreadPool::PonderHit() {
    std::lock_guard lock(holdMutex);
    signals.pondering.store(false, std::memory_order_relaxed);
    released.notify_all();
}

void ThreadPool::Hold(const SearchLimits& limits) {
    std::unique_lock lock(holdMutex);
    released.wait(lock, [&] {
        // A ponder hit alone does not release an infinite search; stop releases either kind.
        return signals.stop.load(std::memory_order_relaxed) ||
               !(limits.infinite || signals.pondering.load(std::memory_order_relaxed));
    });
}
