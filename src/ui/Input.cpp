// The input reader: a thread that reads standard input, splits it into lines and queues them,
// offering each to the hook of a running search first.

#include "ui/Input.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/Console.h"
#include "util/Platform.h"
#include "util/Text.h"

namespace {

// Turns standard input into a queue of trimmed lines. A reading thread splits the bytes and hands
// each finished line to Deliver, which gives it to the hook or queues it for Next. The mutex
// guards the queue, the end flag and the hook. The hook runs with that mutex held, so it must not
// call back into the reader.
class InputReader {
  public:
    InputReader() { Start(0); }
    ~InputReader() { Halt(); }

    bool Next(std::string& line) {
        std::unique_lock lock(mutex);
        // Lines still queued at the end of input are handed out first; only an empty queue after
        // the end gives false.
        ready.wait(lock, [this] { return !lines.empty() || ended; });
        if (lines.empty()) return false;
        line = std::move(lines.front());
        lines.pop_front();
        return true;
    }

    bool Ended() {
        std::lock_guard lock(mutex);
        return ended && lines.empty();
    }

    size_t Pending() {
        std::lock_guard lock(mutex);
        return lines.size();
    }

    // Waits for a hook call in progress, so once this returns the old hook no longer runs and what
    // it captured may go.
    void SetHook(InputHook newHook) {
        std::lock_guard lock(mutex);
        hook = std::move(newHook);
        if (!hook) return;
        // Lines that came in before the hook: the ones up to the next search are its business.
        for (auto it = lines.begin(); it != lines.end();) {
            // "go" and "go depth 5" stop the scan, "gox" does not; the search line and all behind
            // it stay queued.
            if (ToLower(*it).rfind("go", 0) == 0 && (it->size() == 2 || (*it)[2] == ' ')) break;
            it = hook(*it) ? lines.erase(it) : it + 1;
        }
        if (ended) hook("");
    }

    int Restart(int newFd) {
        // Before the lock: the reading thread may need the mutex to deliver a line, and joining it
        // with the mutex held would deadlock.
        if (!Halt()) return -1;
        const int previous = fd;
        std::lock_guard lock(mutex);
        lines.clear();
        ended = false;
        Start(newFd);
        return previous;
    }

  private:
    void Start(int newFd) {
        fd = newFd;
        channel = std::make_unique<Platform::InputChannel>(fd);
        halting = false;
        thread = std::thread([this] { Read(); });
    }

    // Stops the reading thread; false when the system cannot wake it (it is left waiting).
    bool Halt() {
        if (!thread.joinable()) return true;
        // Set before the wake-up, so the thread sees it as soon as its read returns.
        halting = true;
        if (!channel->Interrupt()) {
            thread.detach();
            return false;
        }
        // Joined before the channel goes, because the thread reads through it.
        thread.join();
        channel.reset();
        return true;
    }

    void Read() {
        std::string partial;
        bool afterCr = false, cutting = false;
        char buffer[65536];
        for (;;) {
            const size_t n = channel->Read(buffer, sizeof(buffer));
            // A halt drops the partial line and does not count as the end of input.
            if (halting) return;  // asked to stop
            if (n == 0) break;
            for (size_t i = 0; i < n; i++) {
                const char c = buffer[i];
                // For "a\r\nb" the carriage return delivers "a" and the line feed is skipped, even
                // when it opens the next buffer.
                if (c == '\n' && afterCr) {
                    afterCr = false;
                    continue;
                }
                afterCr = c == '\r';
                if (c == '\n' || c == '\r') {
                    Deliver(partial);
                    partial.clear();
                    cutting = false;
                } else if (partial.size() < MaxInputLineBytes) {
                    partial.push_back(c);
                } else if (!cutting) {
                    // Reported once per line; the flag clears at the next line end.
                    cutting = true;
                    WriteInfoString("input line longer than " +
                                    std::to_string(MaxInputLineBytes >> 20) +
                                    " MiB: the rest of it is ignored");
                }
            }
        }
        if (!partial.empty()) Deliver(partial);
        std::lock_guard lock(mutex);
        ended = true;
        if (hook) hook("");
        ready.notify_all();
    }

    void Deliver(std::string line) {
        const size_t zero = line.find('\0');
        if (zero != std::string::npos) line.resize(zero);
        line = Trim(line);
        std::lock_guard lock(mutex);
        // Blank lines bypass the hook, for which "" means the end of input.
        if (hook && !line.empty() && hook(line)) return;
        lines.push_back(std::move(line));
        ready.notify_all();
    }

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> lines;
    bool ended = false;
    InputHook hook;
    int fd = 0;
    std::unique_ptr<Platform::InputChannel> channel;
    std::atomic<bool> halting{false};
    std::thread thread;
};

InputReader& Reader() {
    // Built on first use, which also starts the reading thread.
    static InputReader reader;
    return reader;
}

}  // namespace

bool NextInputLine(std::string& line) { return Reader().Next(line); }

std::string WaitForLine() {
    std::string line;
    return NextInputLine(line) ? line : "";
}

bool InputEnded() { return Reader().Ended(); }

size_t PendingInputLines() { return Reader().Pending(); }

void SetInputHook(InputHook hook) { Reader().SetHook(std::move(hook)); }

int SetInputDescriptor(int fd) { return Reader().Restart(fd); }
