// Child-process driver for end-to-end tests of the engine binary.

#include "support/EngineProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

// Runs the engine binary as a child process and lets a test write to its input and read its output
// under time limits. Both constructors fork and leave the parent with toChild for writing and
// fromChild for reading. ReadMore moves output into buffer, from which ReadUntil cuts lines and
// ReadToExit takes what is left. Reap collects the exit status and sets pid back to -1, so a
// positive pid means a child that still has to be waited for. Deadlines use the steady clock,
// which changes of the system time do not move.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The working directory and the address space limit are set between fork and execv: they survive
// the exec, and the test process keeps its own.
EngineProcess::EngineProcess(const std::vector<std::string>& args, const std::string& workDir,
                             size_t addressSpaceBytes) {
    // With the signal ignored, writing to an engine that has exited makes write fail and ends the
    // loop in SendRaw, instead of killing the test process. The setting also passes through execv
    // to the child.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        // The child must drop its copy of the write end, or closing toChild in the parent would
        // never give it an end of file.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        // _exit leaves without running the exit handlers or flushing the stream buffers copied
        // from the test process.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
        if (addressSpaceBytes > 0) {
            const rlimit limit{addressSpaceBytes, addressSpaceBytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        std::vector<char*> argv;
        std::string binary = NORVEX_BINARY;
        argv.push_back(binary.data());
        // execv takes pointers to non-const characters, so the arguments are copied; the copies
        // must outlive the call and are not resized once their addresses are taken.
        std::vector<std::string> copies(args);
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept out[1], reading would never report the end
    // of output after the engine exits.
    close(in[0]);
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
}

EngineProcess EngineProcess::AtTerminal(int rows, int columns) {
    return EngineProcess(rows, columns);
}

EngineProcess::EngineProcess(int rows, int columns) {
    signal(SIGPIPE, SIG_IGN);
    int out[2];
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || pipe(out) != 0) return;
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // Size and mode are set before the fork, so the engine finds them in place from its first
    // instruction.
    ioctl(slave, TIOCSWINSZ, &size);
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_lflag &= ~tcflag_t(ECHO);  // the test reads only what the engine writes
    tcsetattr(slave, TCSANOW, &mode);
    pid = fork();
    if (pid == 0) {
        dup2(slave, 0);
        dup2(out[1], 1);
        close(slave);
        close(master);
        close(out[0]);
        close(out[1]);
        std::string binary = NORVEX_BINARY;
        char* argv[] = {binary.data(), nullptr};
        execv(binary.c_str(), argv);
        _exit(127);
    }
    close(slave);
    close(out[1]);
    toChild = master;
    fromChild = out[0];
}

EngineProcess::EngineProcess(EngineProcess&& other) noexcept
    : pid(other.pid),
      toChild(other.toChild),
      fromChild(other.fromChild),
      exitCode(other.exitCode),
      buffer(std::move(other.buffer)) {
    // The moved-from object is left without process or descriptors, so its destructor neither
    // kills the child nor closes what now belongs to this one.
    other.pid = other.toChild = other.fromChild = -1;
}

EngineProcess::~EngineProcess() {
    CloseInput();
    // A child not yet collected is killed and then waited for, so no test leaves a running engine
    // or a zombie behind.
    if (pid > 0 && exitCode == -1) {
        kill(pid, SIGKILL);
        Reap(true);
    }
    if (fromChild >= 0) close(fromChild);
}

void EngineProcess::Send(const std::string& line) { SendRaw(line + "\n"); }

void EngineProcess::SendRaw(const std::string& bytes) {
    // write may take fewer bytes than offered, so the loop continues from the first unsent one.
    // After CloseInput nothing is sent.
    for (size_t sent = 0; toChild >= 0 && sent < bytes.size();) {
        const ssize_t n = write(toChild, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) break;
        sent += size_t(n);
    }
}

void EngineProcess::CloseInput() {
    if (toChild >= 0) close(toChild);
    toChild = -1;
}

void EngineProcess::CloseOutput() {
    if (fromChild >= 0) close(fromChild);
    fromChild = -1;
}

int EngineProcess::WaitForExit(int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    while (pid > 0 && NowMs() < deadline) {
        Reap(false);
        if (pid > 0) usleep(10000);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        Reap(true);
        // The engine may have ended by itself just before the kill, and Reap would then store its
        // real code; a timeout is reported as -1 all the same.
        exitCode = -1;
    }
    return exitCode;
}

// False has two meanings: nothing came in time, with fromChild still open, or the output ended or
// failed, with fromChild set to -1. Callers check fromChild to tell them apart.
bool EngineProcess::ReadMore(int timeoutMs) {
    pollfd pfd{fromChild, POLLIN, 0};
    // poll treats a negative timeout as waiting forever, so a deadline already passed becomes 0.
    if (poll(&pfd, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return false;
    char chunk[65536];
    ssize_t n = read(fromChild, chunk, sizeof(chunk));
    if (n <= 0) {
        close(fromChild);
        fromChild = -1;
        return false;
    }
    buffer.append(chunk, size_t(n));
    return true;
}

std::vector<std::string> EngineProcess::ReadUntil(
    const std::function<bool(const std::string&)>& done, int timeoutMs, bool* timedOut) {
    std::vector<std::string> lines;
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        size_t end;
        // Complete lines are used up before waiting for more. With "a\nb\nc" buffered and done
        // accepting "a", the call returns only "a" and leaves "b\nc" for the next call.
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer.erase(0, end + 1);
            lines.push_back(line);
            if (done(line)) {
                if (timedOut) *timedOut = false;
                return lines;
            }
        }
        int64_t left = deadline - NowMs();
        // A ReadMore that merely timed out goes round again; the end of the output counts as
        // timedOut too, since done was not satisfied.
        if (left <= 0 || fromChild < 0 || (!ReadMore(int(left)) && fromChild < 0)) {
            if (timedOut) *timedOut = true;
            return lines;
        }
    }
}

std::string EngineProcess::ReadToExit(int timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    while (fromChild >= 0 && NowMs() < deadline) ReadMore(int(deadline - NowMs()));
    // Output still open here means the deadline passed, so the engine is killed; otherwise the
    // output has ended and its exit status is awaited.
    if (fromChild >= 0) {
        kill(pid, SIGKILL);
        Reap(true);
        exitCode = -1;
    } else {
        Reap(true);
    }
    std::string text = buffer;
    buffer.clear();
    return text;
}

void EngineProcess::Reap(bool wait) {
    if (pid <= 0) return;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs, which leaves pid and exitCode
    // untouched. Death by a signal gives -1.
    if (waitpid(pid, &status, wait ? 0 : WNOHANG) == pid) {
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid = -1;
    }
}

std::string RunEngine(const std::vector<std::string>& args, const std::string& input, int* exitCode,
                      const std::string& workDir, int timeoutMs) {
    EngineProcess engine(args, workDir);
    if (!input.empty()) {
        std::string text = input;
        // Send adds a line feed, so one is taken off first: "a\nb" and "a\nb\n" reach the engine
        // as the same bytes.
        if (text.back() == '\n') text.pop_back();
        engine.Send(text);
    }
    engine.CloseInput();
    std::string output = engine.ReadToExit(timeoutMs);
    if (exitCode) *exitCode = engine.ExitCode();
    return output;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // Stepping past the line feed means a final one adds no empty line: "a\r\n\nb\n" gives
        // "a", "" and "b".
        start = end + 1;
    }
    return lines;
}
