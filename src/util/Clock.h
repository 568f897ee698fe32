#pragma once
// A monotonic millisecond stopwatch.

#include <chrono>
#include <cstdint>

// Measures the milliseconds since it was started or last restarted.
class Stopwatch {
  public:
    Stopwatch() : start(Clock::now()) {}

    // Starts counting again from zero.
    void Restart() { start = Clock::now(); }

    // Whole milliseconds since the start.
    uint64_t ElapsedMs() const {
        return uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

  private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
};
