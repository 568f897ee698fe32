#pragma once
// A tiny HTTP server on the loopback address, in a thread of the test process: serves canned
// replies and records the request lines.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
  public:
    // Listens on 127.0.0.1 at a free port; stops by itself after a minute at the latest.
    LocalHttpServer();
    ~LocalHttpServer();

    int Port() const { return port; }

    // "http://127.0.0.1:PORT" followed by path.
    std::string Url(const std::string& path) const;

    // The reply to every request whose target has no reply of its own: status, body and extra
    // header lines.
    void SetReply(const std::string& body, int status = 200, const std::string& headers = "");

    // The reply to requests for exactly this target.
    void SetReplyFor(const std::string& target, const std::string& body, int status = 200,
                     const std::string& headers = "");

    // Silent: requests are read but never answered (the client must give up).
    void SetSilent(bool silent);

    // Request lines received so far ("GET /path HTTP/1.1"), and forgetting them.
    std::vector<std::string> Requests();
    void ClearRequests();

  private:
    void Serve();
    void Answer(int client);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::string defaultReply;
    std::map<std::string, std::string> replies;
    bool silent = false;
    std::vector<std::string> requests;
    std::thread worker;
};

// A loopback port with nothing listening on it (connections are refused).
int ClosedLoopbackPort();
