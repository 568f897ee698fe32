// Loopback HTTP server for the tests of the HTTP client and the online tablebase probe.

#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Serves prepared HTTP replies from one worker thread, one connection at a time. The setters build
// whole response texts and store them under lock; Serve accepts a client and hands it to Answer,
// which reads the request head, records its first line and picks the reply under the same lock.
// Replies can therefore be changed while the server runs. The destructor sets stopping and joins
// the worker, which notices because it waits for clients in short polls.
constexpr int MaxLifetimeMs = 60000;
// Limits how long a silent connection is held, so a client that never hangs up cannot keep the
// only worker for good.
constexpr int MaxSilentMs = 10000;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A socket bound to 127.0.0.1 at a free port; the port is returned in port.
int BindLoopback(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then tells which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Each extra header must bring its own "\r\n", as in "Location: /x\r\n", because the blank line
// that ends the head follows directly. Content-Length is the body's size in bytes.
std::string Response(const std::string& body, int status, const std::string& headers) {
    return "HTTP/1.1 " + std::to_string(status) +
           (status < 300   ? " OK"
            : status < 400 ? " Found"
                           : " Error") +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// A hang-up also counts as readable, and the read that follows then returns 0; a timeout or a
// failed poll gives false.
bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    defaultReply = Response("", 404, "");
    listener = BindLoopback(port);
    if (listener >= 0 && listen(listener, 8) != 0) {
        close(listener);
        listener = -1;
    }
    // The thread starts last, when the default reply and the listening socket are ready for it. If
    // either socket step failed there is no worker to join.
    if (listener >= 0) worker = std::thread(&LocalHttpServer::Serve, this);
}

LocalHttpServer::~LocalHttpServer() {
    stopping = true;
    // The worker must be finished before the listener it polls is closed.
    if (worker.joinable()) worker.join();
    if (listener >= 0) close(listener);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void LocalHttpServer::SetReply(const std::string& body, int status, const std::string& headers) {
    std::lock_guard<std::mutex> guard(lock);
    defaultReply = Response(body, status, headers);
}

void LocalHttpServer::SetReplyFor(const std::string& target, const std::string& body, int status,
                                  const std::string& headers) {
    std::lock_guard<std::mutex> guard(lock);
    replies[target] = Response(body, status, headers);
}

void LocalHttpServer::SetSilent(bool value) {
    std::lock_guard<std::mutex> guard(lock);
    silent = value;
}

std::vector<std::string> LocalHttpServer::Requests() {
    std::lock_guard<std::mutex> guard(lock);
    // A copy is returned, so the test can look through it while the worker goes on recording.
    return requests;
}

void LocalHttpServer::ClearRequests() {
    std::lock_guard<std::mutex> guard(lock);
    requests.clear();
}

void LocalHttpServer::Serve() {
    const int64_t end = NowMs() + MaxLifetimeMs;
    while (!stopping && NowMs() < end) {
        if (!Readable(listener, 20)) continue;
        int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        Answer(client);
        close(client);
    }
}

void LocalHttpServer::Answer(int client) {
    // The request head, up to its blank line.
    std::string head;
    char buffer[4096];
    const int64_t end = NowMs() + 2000;
    // Reading stops at the blank line, at 64 KB or after two seconds, whichever comes first.
    // Whatever has arrived by then is still parsed and recorded.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && NowMs() < end) {
        if (!Readable(client, 50)) continue;
        ssize_t n = read(client, buffer, sizeof(buffer));
        if (n <= 0) break;
        head.append(buffer, size_t(n));
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4, query included. Without a second space it runs to the end of the line.
    const size_t first = line.find(' '), second = line.find(' ', first + 1);
    const std::string target =
        first == std::string::npos ? "" : line.substr(first + 1, second - first - 1);
    std::string reply;
    bool quiet;
    {
        // The reply is copied and the lock released before anything is sent, so a slow client does
        // not block the setters. Silent requests are recorded too.
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back(line);
        auto own = replies.find(target);
        reply = own != replies.end() ? own->second : defaultReply;
        quiet = silent;
    }
    if (quiet) {
        // Hold the connection until the client hangs up.
        const int64_t limit = NowMs() + MaxSilentMs;
        while (!stopping && NowMs() < limit)
            if (Readable(client, 20) && read(client, buffer, sizeof(buffer)) <= 0) break;
        return;
    }
    size_t sent = 0;
    while (sent < reply.size()) {
        // MSG_NOSIGNAL turns a client's early hang-up into an error result instead of a signal
        // that would end the test process.
        ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
}

// The port is bound once to learn a free number and then released without ever listening. The
// result is 0 when binding fails.
int ClosedLoopbackPort() {
    int port = 0;
    int fd = BindLoopback(port);
    if (fd >= 0) close(fd);
    return port;
}
