#pragma once
// Helpers for tests of the console commands and tools: captured command output, text
// splitting, boxes as the console shows them, and standard input fed from a pipe.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/CommandLoop.h"
#include "ui/Console.h"
#include "ui/Input.h"

// Output of one command line fed to a command loop.
inline std::string Dispatch(CommandLoop& loop, const std::string& line) {
    StartOutputCapture();
    loop.Dispatch(line);
    return StopOutputCapture();
}

// Output of whatever the action writes.
template <typename Action>
std::string Captured(Action action) {
    StartOutputCapture();
    action();
    return StopOutputCapture();
}

// Text split at line feeds (carriage returns stay visible).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The three lines of a one-line box around text, as the console shows them.
inline std::string Boxed(const std::string& text) {
    std::string rule;
    for (size_t i = 0; i < text.size() + 2; i++) rule += "─";
    return "┌" + rule + "┐\n│ " + text + " │\n└" + rule + "┘\n";
}

inline bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Standard input replaced by pipes the test fills; the input it replaced comes back afterwards.
class PipedInput : public ::testing::Test {
  protected:
    void TearDown() override {
        if (previous >= 0) SetInputDescriptor(previous);
        CloseReader();
    }

    // Standard input becomes a new pipe holding these bytes and then its end.
    void Feed(const std::string& bytes) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int replaced = SetInputDescriptor(fds[0]);
        CloseReader();
        reader = fds[0];
        if (previous < 0) previous = replaced;
        ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fds[1]);
    }

    // What the rest of the input holds after the command has finished, each line followed by "|".
    static std::string Unread() {
        std::string rest;
        for (std::string line; NextInputLine(line);) rest += line + "|";
        return rest;
    }

  private:
    void CloseReader() {
        if (reader >= 0) close(reader);
        reader = -1;
    }

    int reader = -1;    // standard input while a test runs
    int previous = -1;  // the descriptor to restore
};
