#pragma once
// Lines of standard input, read on a thread of their own so that no command is lost while the
// engine searches.

#include <functional>
#include <string>

// Handles a line as it arrives (for the commands that act during a search); true when the line
// is taken, false to queue it as usual. Called with "" once when the input ends.
using InputHook = std::function<bool(const std::string& line)>;

// The next line of input (trimmed, cut at a NUL byte), waiting for one; false when the input
// has ended and every line has been taken. A line feed right after a carriage return does not
// end a second, empty line; a last line without a line end still counts.
bool NextInputLine(std::string& line);

// The next line, or "" at the end of input.
std::string WaitForLine();

// Whether the input has ended and every line has been taken.
bool InputEnded();

// Lines read and waiting to be taken.
size_t PendingInputLines();

// Installs the hook (nullptr removes it). The lines already waiting are offered to it first, in
// order, up to the first one that starts a search ("go ..."); the end of input, if it has come,
// too.
void SetInputHook(InputHook hook);

// Lines longer than this are cut, with one "info string" saying so.
constexpr size_t MaxInputLineBytes = size_t(4) << 20;

// Test support: reads from fd from now on (the lines not yet taken are dropped); returns the
// previous descriptor, or -1 (and nothing more is read) where the reader cannot be stopped
// (Windows).
int SetInputDescriptor(int fd);
