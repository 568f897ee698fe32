#pragma once
// Runs the built engine as a child process with pipes, for end-to-end tests.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// How long a test waits for an answer that must come: long enough for a heavily loaded machine,
// so that only an engine that hangs runs into it.
constexpr int AnswerWaitMs = 60000;

class EngineProcess {
  public:
    // Starts the engine binary with arguments, in workDir when it is not empty, its address space
    // limited to addressSpaceBytes when that is not 0.
    explicit EngineProcess(const std::vector<std::string>& args = {},
                           const std::string& workDir = "", size_t addressSpaceBytes = 0);

    // Starts the engine with its standard input on a pseudo-terminal of rows x columns (without
    // echo), as a person at a terminal runs it; its output stays a pipe.
    static EngineProcess AtTerminal(int rows, int columns);

    EngineProcess(EngineProcess&& other) noexcept;
    ~EngineProcess();

    // Writes text followed by a line feed to the engine's input.
    void Send(const std::string& line);

    // Writes bytes to the engine's input as they are.
    void SendRaw(const std::string& bytes);

    // Closes the engine's input (end of file).
    void CloseInput();

    // Closes our end of the engine's output: its writes fail from then on.
    void CloseOutput();

    // Waits up to timeoutMs for the process to end (then kills it); returns the exit code (-1 when
    // killed). For a process whose output is no longer read.
    int WaitForExit(int timeoutMs);

    // Reads output lines (without line ends) until one satisfies done or timeoutMs passes;
    // returns every line read; sets timedOut when done was never satisfied.
    std::vector<std::string> ReadUntil(const std::function<bool(const std::string&)>& done,
                                       int timeoutMs, bool* timedOut = nullptr);

    // Reads output until the process exits or timeoutMs passes; returns all remaining output.
    std::string ReadToExit(int timeoutMs);

    // Exit code after ReadToExit (-1 while running or when killed).
    int ExitCode() const { return exitCode; }

  private:
    EngineProcess(int rows, int columns);
    bool ReadMore(int timeoutMs);
    void Reap(bool wait);

    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    int exitCode = -1;
    std::string buffer;
};

// Runs the engine with arguments and the whole input, returns its output; exitCode receives the
// status.
std::string RunEngine(const std::vector<std::string>& args, const std::string& input,
                      int* exitCode = nullptr, const std::string& workDir = "",
                      int timeoutMs = 20000);

// Splits text into lines at line feeds, dropping carriage returns at line ends.
std::vector<std::string> SplitLines(const std::string& text);
