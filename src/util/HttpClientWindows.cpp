// HTTP(S) GET on WinHTTP, the system's own client (the Windows build): certificates checked by
// Windows, http and https only, at most three redirects. Every failure is returned, never thrown:
// the caller goes on without a reply.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first
#include <winhttp.h>

#include <algorithm>

#include "util/HttpClient.h"

namespace {

// Fetches one URL with blocking WinHTTP calls. HttpGet splits the URL, then opens a session, a
// connection and a request, each made from the one before and held by a Handle, so every early
// return closes them in reverse order. One deadline, fixed at the start, runs through the call:
// Remaining turns it into the timeout for each later wait. A failing step puts its one-line reason
// in error, through Reason where WinHTTP set an error code, and the body is handed over only when
// error stays empty.
constexpr DWORD MaxRedirects = 3;

// Closes a WinHTTP handle when it goes out of scope.
class Handle {
  public:
    explicit Handle(HINTERNET h) : handle(h) {}
    ~Handle() {
        if (handle) WinHttpCloseHandle(handle);
    }
    // A copy would close the same handle twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET get() const { return handle; }
    explicit operator bool() const { return handle != nullptr; }

  private:
    HINTERNET handle;
};

// Converts UTF-8 to UTF-16 in two passes: the first call only measures, the second fills a string
// of that length. Empty or unconvertible text gives an empty string, which HttpGet reports as an
// unusable URL.
std::wstring Widen(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return L"";
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// One line about the last WinHTTP failure.
std::string Reason(const char* step) {
    // Read before anything else, since a later system call may overwrite the thread's last error.
    // For the same reason, call Reason directly after the step that failed.
    const DWORD code = GetLastError();
    std::string what;
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT:
            what = "timed out";
            break;
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            what = "host name not resolved";
            break;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            what = "could not connect";
            break;
        case ERROR_WINHTTP_CONNECTION_ERROR:
            what = "connection reset";
            break;
        case ERROR_WINHTTP_SECURE_FAILURE:
            what = "certificate or TLS failure";
            break;
        case ERROR_WINHTTP_REDIRECT_FAILED:
            what = "redirect refused";
            break;
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            what = "invalid reply";
            break;
        default:
            what = "error " + std::to_string(code);
            break;
    }
    return std::string(step) + ": " + what;
}

// Milliseconds from now to the deadline (a GetTickCount64 value), at least 1.
int Remaining(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    // The comparison comes first because the unsigned subtraction would wrap once the deadline has
    // passed. The floor of 1 matters as well: WinHTTP takes a timeout of 0 as no timeout at all.
    return now >= deadline ? 1 : int(std::min<ULONGLONG>(deadline - now, 0x7fffffff));
}

// A WinHTTP session with the system's proxy settings (Windows 8.1 on), else WinHTTP's own.
HINTERNET OpenSession() {
    HINTERNET session = WinHttpOpen(L"Norvex", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                    WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (session) return session;
    return WinHttpOpen(L"Norvex", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                       WINHTTP_NO_PROXY_BYPASS, 0);
}

// The option is passed as a pointer to a DWORD with its size, hence the local copy. If setting it
// fails, the earlier timeout stays in force.
bool SetTimeout(HINTERNET handle, DWORD option, int ms) {
    DWORD value = DWORD(ms);
    return WinHttpSetOption(handle, option, &value, sizeof(value)) != FALSE;
}

}  // namespace

bool HttpGet(const std::string& url, const HttpLimits& limits, std::string& body,
             std::string& error) {
    body.clear();
    error.clear();
    if (url.empty()) {
        error = "empty URL";
        return false;
    }
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(std::max(1L, limits.totalTimeoutMs));
    // The connection time can't exceed the total: 5000 ms with a total of 2000 becomes 2000. The
    // upper bound is kept at 1 or more because std::clamp needs it no lower than the lower bound.
    const int connectMs =
        int(std::clamp(limits.connectTimeoutMs, 1L, std::max(1L, limits.totalTimeoutMs)));

    const std::wstring wide = Widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point that part into the given
    // URL instead of copying it. The parts are therefore not null-terminated, and wide must
    // outlive their use below.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength =
        parts.dwExtraInfoLength = DWORD(-1);
    if (wide.empty() || !WinHttpCrackUrl(wide.c_str(), DWORD(wide.size()), 0, &parts)) {
        error = "unusable URL";
        return false;
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        error = "only http and https URLs are fetched";
        return false;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra info is what follows the path, starting at the "?": "/a/b" and "?x=1" are
    // requested as "/a/b?x=1".
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    Handle session(OpenSession());
    if (!session) {
        error = Reason("HTTP library not available");
        return false;
    }
    // Name resolution and connection share the connection time; sending and the reply get the rest.
    const int rest = Remaining(deadline) - connectMs > 0 ? Remaining(deadline) - connectMs : 1;
    // With 3000 ms to connect out of 10000, name resolution and connection get 1500 each, and
    // sending and receiving about 7000 each. The second half is found by subtraction so that an
    // odd number loses nothing.
    WinHttpSetTimeouts(session.get(), std::max(1, connectMs / 2),
                       std::max(1, connectMs - connectMs / 2), rest, rest);

    Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) {
        error = Reason("connect");
        return false;
    }
    // The port alone doesn't turn on TLS; the secure flag does, so it has to follow the scheme.
    Handle request(
        WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES,
                           parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!request) {
        error = Reason("request");
        return false;
    }
    DWORD redirects = MaxRedirects;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                     sizeof(redirects));
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
        error = Reason("send");
        return false;
    }
    // Sending has used up part of the time, so the limits for the reply are cut to what is left.
    SetTimeout(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, Remaining(deadline));
    SetTimeout(request.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, Remaining(deadline));
    if (!WinHttpReceiveResponse(request.get(), nullptr)) {
        error = Reason("reply");
        return false;
    }
    DWORD status = 0, size = sizeof(status);
    // The number flag makes WinHTTP store the status as a DWORD instead of text.
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        error = Reason("reply status");
        return false;
    }
    // Redirects within the limit have been followed by now, so a 3xx status that still arrives
    // counts as an error too.
    if (status < 200 || status > 299) {
        error = "HTTP status " + std::to_string(status);
        return false;
    }
    char buffer[16384];
    for (;;) {
        // The receive timeout bounds a single wait, not the sum of them. Without this check, a
        // server sending a few bytes at a time could hold the loop far past the deadline.
        if (GetTickCount64() >= deadline) {
            error = "timed out";
            break;
        }
        SetTimeout(request.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, Remaining(deadline));
        DWORD received = 0;
        if (!WinHttpReadData(request.get(), buffer, sizeof(buffer), &received)) {
            error = Reason("reading the reply");
            break;
        }
        // A successful read of 0 bytes marks the end of the reply.
        if (received == 0) break;
        // Checked before appending, so body never grows past the limit; a reply of exactly
        // maxBodyBytes still passes.
        if (body.size() + received > limits.maxBodyBytes) {
            error = "reply too long";
            break;
        }
        body.append(buffer, received);
    }
    // A failure midway leaves part of the reply in body, which the caller must not see. The
    // returns above need no such step, as nothing was appended before the loop.
    if (!error.empty()) body.clear();
    return error.empty();
}
