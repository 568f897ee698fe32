// The platform layer on Linux: write(2) and poll(2) on the standard descriptors, a wake pipe for
// the input reader, mmap with transparent huge pages, /proc/self/exe.

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "util/Platform.h"

namespace Platform {

namespace {

constexpr size_t HugePageBytes = size_t(2) << 20;

size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void PrepareProcess() {
    // A GUI that goes away closes our output too: writes then fail quietly and the end of input
    // ends the program, instead of a signal killing it.
    std::signal(SIGPIPE, SIG_IGN);
}

void EndProcess(int code) { std::exit(code); }

void WriteOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(1, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // output closed: nothing sensible left to do with the text
        bytes.remove_prefix(size_t(n));
    }
}

bool InputIsTerminal() { return isatty(0); }

bool OutputIsTerminal() { return isatty(1); }

bool ErrorIsTerminal() { return isatty(2); }

bool OutputShowsColours() { return isatty(1); }

bool TerminalSize(int& rows, int& columns) {
    winsize size{};
    if (ioctl(1, TIOCGWINSZ, &size) != 0 && ioctl(0, TIOCGWINSZ, &size) != 0) return false;
    if (size.ws_row == 0 || size.ws_col == 0) return false;
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

struct InputChannel::State {
    int fd = 0;
    int wake[2] = {-1, -1};  // a byte written to wake[1] ends the wait
};

InputChannel::InputChannel(int fd) : state(std::make_unique<State>()) {
    state->fd = fd;
    if (pipe(state->wake) != 0) state->wake[0] = state->wake[1] = -1;
}

InputChannel::~InputChannel() {
    for (int& end : state->wake)
        if (end >= 0) close(end), end = -1;
}

size_t InputChannel::Read(char* buffer, size_t size) {
    for (;;) {
        pollfd fds[2] = {{state->fd, POLLIN, 0}, {state->wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        if (fds[1].revents) return 0;  // asked to stop
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        if (fds[0].revents & POLLNVAL) return 0;
        const ssize_t n = read(state->fd, buffer, size);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return n > 0 ? size_t(n) : 0;
    }
}

bool InputChannel::Interrupt() { return state->wake[1] >= 0 && write(state->wake[1], "x", 1) == 1; }

void* AllocatePages(size_t bytes, bool sparse) {
    // Mapped with room to spare, then trimmed to a huge-page boundary at both ends: fresh
    // anonymous pages read as zero, and the kernel may back aligned ones with huge pages.
    bytes = RoundUp(bytes, HugePageBytes);
    const size_t mapped = bytes + HugePageBytes;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (sparse ? MAP_NORESERVE : 0);
    void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (region == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(region);
    char* aligned =
        reinterpret_cast<char*>(RoundUp(reinterpret_cast<uintptr_t>(start), HugePageBytes));
    if (aligned > start) munmap(start, size_t(aligned - start));
    if (start + mapped > aligned + bytes)
        munmap(aligned + bytes, size_t(start + mapped - (aligned + bytes)));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

void FreePages(void* memory, size_t bytes) {
    if (memory) munmap(memory, RoundUp(bytes, HugePageBytes));
}

std::string ExecutablePath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool UtcTime(std::time_t t, std::tm& out) { return gmtime_r(&t, &out) != nullptr; }

}  // namespace Platform
