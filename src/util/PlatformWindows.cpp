// The platform layer on Windows: WriteFile and ReadFile on the standard handles (both work for
// consoles and pipes), a UTF-8 console with virtual terminal sequences, VirtualAlloc with large
// pages when the account may lock memory, GetModuleFileNameW.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "util/Platform.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace Platform {

namespace {

// The console's output state before PrepareProcess, given back at the end.
struct ConsoleState {
    bool changed = false;
    bool colours = false;
    DWORD mode = 0;
    UINT codePage = 0;
};
ConsoleState console;

void RestoreConsole() {
    if (!console.changed) return;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    SetConsoleMode(out, console.mode);
    SetConsoleOutputCP(console.codePage);
    console.changed = false;
}

// Lets this process lock memory in large pages, when its account holds that right (granted by
// the "Lock pages in memory" policy); true when it may.
bool MayUseLargePages() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES privileges{};
    bool granted = false;
    if (LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // AdjustTokenPrivileges succeeds without the right too; only the last error tells.
        granted = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                  GetLastError() == ERROR_SUCCESS;
    }
    CloseHandle(token);
    return granted;
}

}  // namespace

void PrepareProcess() {
    // There is no SIGPIPE: a write to a closed pipe fails with an error.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return;  // a pipe or a file
    console.changed = true;
    console.mode = mode;
    console.codePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    console.colours = SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT |
                                              ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    std::atexit(RestoreConsole);
}

void EndProcess(int code) {
    // Static objects are not destroyed: the input reader's thread may still wait in ReadFile,
    // which nothing can interrupt, and would wake on freed memory if the GUI closed the pipe now.
    std::fflush(nullptr);
    RestoreConsole();
    std::_Exit(code);
}

void WriteOutput(std::string_view bytes) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || out == nullptr) return;
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk =
            DWORD(bytes.size() < (size_t(1) << 30) ? bytes.size() : size_t(1) << 30);
        if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0)
            return;  // output closed
        bytes.remove_prefix(written);
    }
}

bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool OutputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool ErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool OutputShowsColours() { return console.colours; }

bool TerminalSize(int& rows, int& columns) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return false;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    return rows > 0 && columns > 0;
}

struct InputChannel::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    volatile LONG stopped = 0;
};

InputChannel::InputChannel(int fd) : state(std::make_unique<State>()) {
    state->handle =
        fd == 0 ? GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

InputChannel::~InputChannel() = default;

size_t InputChannel::Read(char* buffer, size_t size) {
    if (state->handle == INVALID_HANDLE_VALUE || state->handle == nullptr) return 0;
    if (InterlockedCompareExchange(&state->stopped, 0, 0)) return 0;
    DWORD n = 0;
    const DWORD chunk = DWORD(size < (size_t(1) << 30) ? size : size_t(1) << 30);
    // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE (under wine it may read 0 bytes);
    // a console reads 0 bytes for Ctrl+Z at the start of a line: all end the input.
    if (!ReadFile(state->handle, buffer, chunk, &n, nullptr)) return 0;
    return InterlockedCompareExchange(&state->stopped, 0, 0) ? 0 : size_t(n);
}

bool InputChannel::Interrupt() {
    InterlockedExchange(&state->stopped, 1);
    return false;
}

void* AllocatePages(size_t bytes, bool) {
    static const bool largePages = MayUseLargePages();
    const SIZE_T large = GetLargePageMinimum();
    if (largePages && large > 0 && bytes >= large) {
        const size_t rounded = (bytes + large - 1) / large * large;
        void* memory = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES,
                                    PAGE_READWRITE);
        if (memory) return memory;
    }
    // Committed pages read as zero.
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreePages(void* memory, size_t) {
    if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}

std::string ExecutablePath() {
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, wide.data(), DWORD(wide.size()));
        if (n == 0) return "";
        if (n < wide.size()) {
            wide.resize(n);
            break;
        }
        if (wide.size() >= 32768) return "";
        wide.resize(wide.size() * 2);
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return "";
    std::string path(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), path.data(), length, nullptr,
                        nullptr);
    return path;
}

bool UtcTime(std::time_t t, std::tm& out) { return gmtime_s(&out, &t) == 0; }

}  // namespace Platform
