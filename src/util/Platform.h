#pragma once
// What differs between the operating systems, behind one small interface. CMake compiles one
// implementation: PlatformLinux.cpp or PlatformWindows.cpp (a source file named *Linux.cpp or
// *Windows.cpp is built only for that system).

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

// Prepares the process, once at start: writing to a closed pipe fails quietly instead of ending
// the program; a Windows console shows UTF-8 and the colour sequences.
void PrepareProcess();

// Ends the program with this exit code, the reader of standard input possibly still waiting.
[[noreturn]] void EndProcess(int code);

// Writes all of bytes to standard output; stops quietly when the output is closed.
void WriteOutput(std::string_view bytes);

// Standard input is an interactive terminal (not a pipe or a file).
bool InputIsTerminal();

// Standard output is a terminal (not a pipe or a file).
bool OutputIsTerminal();

// Standard error is an interactive terminal (progress lines are shown there, not in a log file).
bool ErrorIsTerminal();

// Standard output is a terminal that shows the ANSI colour sequences.
bool OutputShowsColours();

// The rows and columns of the terminal of standard output (else of standard input); false when
// neither is a terminal.
bool TerminalSize(int& rows, int& columns);

// Bytes of an input descriptor (0: standard input), read by one thread; another thread may stop
// the wait.
class InputChannel {
  public:
    explicit InputChannel(int fd);
    ~InputChannel();
    InputChannel(const InputChannel&) = delete;
    InputChannel& operator=(const InputChannel&) = delete;

    // Waits for input and copies up to size bytes of it into buffer: the number copied, or 0 at
    // the end of the input, on an error, or once Interrupt has been called.
    size_t Read(char* buffer, size_t size);

    // Makes a waiting Read, and every later one, return 0. False when the system cannot wake the
    // reader (on Windows): it then waits on until input comes or the program ends.
    bool Interrupt();

  private:
    struct State;
    std::unique_ptr<State> state;
};

// Zeroed memory of at least bytes for a large table, aligned for large pages and backed by them
// where the system allows; nullptr when the memory is not there. Sparse: only a part of it will
// be touched (Linux then does not reserve swap for all of it).
void* AllocatePages(size_t bytes, bool sparse = false);

// Returns memory of AllocatePages, with the same size.
void FreePages(void* memory, size_t bytes);

// Full path of the running program (UTF-8); "" when the system does not say.
std::string ExecutablePath();

// The UTC calendar time of t; false when it cannot be converted.
bool UtcTime(std::time_t t, std::tm& out);

}  // namespace Platform
