// The HTTP client: what it accepts, what it refuses, and that every failure comes back as false.

#include <gtest/gtest.h>

#include "support/LocalHttpServer.h"
#include "util/HttpClient.h"

namespace {

constexpr HttpLimits Limits{1000, 2000, 64};

TEST(HttpClient, RepliesAndFailures) {
    LocalHttpServer server;
    ASSERT_GT(server.Port(), 0);
    const std::string port = std::to_string(server.Port());
    server.SetReplyFor("/ok", "{\"category\":\"win\"}");
    server.SetReplyFor("/limit", std::string(64, 'x'));
    server.SetReplyFor("/long", std::string(65, 'x'));
    server.SetReplyFor("/missing", "{\"category\":\"win\"}", 404);
    server.SetReplyFor("/broken", "{}", 500);
    server.SetReplyFor("/moved", "", 302, "Location: /ok\r\n");
    server.SetReplyFor("/to-ftp", "", 302, "Location: ftp://127.0.0.1:" + port + "/ok\r\n");
    server.SetReplyFor("/to-file", "", 302, "Location: file:///etc/hostname\r\n");
    server.SetReplyFor("/loop", "", 302, "Location: /loop\r\n");

    struct Case {
        std::string url;
        bool ok;
        std::string body;
        size_t requests;  // made to the server
    };
    const Case cases[] = {
        {server.Url("/ok"), true, "{\"category\":\"win\"}", 1},
        {server.Url("/limit"), true, std::string(64, 'x'), 1},
        {server.Url("/long"), false, "", 1},
        {server.Url("/missing"), false, "", 1},
        {server.Url("/broken"), false, "", 1},
        {server.Url("/moved"), true, "{\"category\":\"win\"}", 2},
        {server.Url("/to-ftp"), false, "", 1},
        {server.Url("/to-file"), false, "", 1},
        {server.Url("/loop"), false, "", 4},  // the first request and three redirects
        {"ftp://127.0.0.1:" + port + "/ok", false, "", 0},
        {"file:///etc/hostname", false, "", 0},
        {"", false, "", 0},
        {"http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/ok", false, "", 0},
    };
    for (const Case& c : cases) {
        server.ClearRequests();
        std::string body = "stale", error;
        EXPECT_EQ(HttpGet(c.url, Limits, body, error), c.ok) << c.url << ": " << error;
        EXPECT_EQ(body, c.body) << c.url;
        EXPECT_EQ(error.empty(), c.ok) << c.url << ": " << error;
        EXPECT_EQ(server.Requests().size(), c.requests) << c.url;
    }
}

// The server reads the request and never answers: the client gives up at its time limit (2 s, in
// which a loaded machine's server thread gets to read the request).
TEST(HttpClient, SilentServerTimesOut) {
    LocalHttpServer server;
    server.SetSilent(true);
    std::string body, error;
    EXPECT_FALSE(HttpGet(server.Url("/standard?fen=x"), HttpLimits{1000, 2000, 1024}, body, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
