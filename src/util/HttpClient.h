#pragma once
// A small HTTP(S) GET client: certificates checked, http and https only, bounded in time and size.

#include <cstddef>
#include <string>

// Bounds of one request.
struct HttpLimits {
    long connectTimeoutMs;  // name resolution, connection and TLS handshake
    long totalTimeoutMs;    // the whole request, redirects included
    size_t maxBodyBytes;    // a longer reply body fails the request
};

// One GET of url. True with the body for a 2xx reply; false with a one-line reason in error for any
// failure (unusable URL or scheme, connection, TLS, time-out, HTTP error status, body too long).
bool HttpGet(const std::string& url, const HttpLimits& limits, std::string& body,
             std::string& error);
