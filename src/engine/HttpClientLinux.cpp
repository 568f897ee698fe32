// HTTP(S) GET on libcurl (the Linux build). Every failure is returned, never thrown: the caller goes
// on without a reply.

#include "engine/HttpClient.h"

#include <curl/curl.h>

namespace {

// A long, because curl_easy_setopt is variadic and reads this option's argument as one.
constexpr long MaxRedirects = 3;

// What the write callback needs: the caller's string, not owned, and the most bytes it may hold.
struct Receiver {
    std::string* body;
    size_t limit;
};

// Appends a received chunk; returning a short count makes the transfer fail (body too long).
size_t ReceiveChunk(char* data, size_t size, size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    const size_t bytes = size * count;
    // A body of exactly limit bytes still fits. With a limit of 1000 and 900 bytes held, a chunk
    // of 200 is refused whole, and libcurl ends the transfer with CURLE_WRITE_ERROR.
    if (receiver->body->size() + bytes > receiver->limit) return 0;
    receiver->body->append(data, bytes);
    return bytes;
}

bool CurlReady() {
    // The static runs the global set-up once, even with several threads calling, and remembers a
    // failure: later calls do not try again.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Only http and https, for the first request and for every redirect.
bool RestrictProtocols(CURL* curl) {
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85.0
    return curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
    return curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK;
#endif
}

}  // namespace

bool HttpGet(const std::string& url, const HttpLimits& limits, std::string& body, std::string& error) {
    body.clear();
    error.clear();
    if (url.empty()) {
        error = "empty URL";
        return false;
    }
    CURL* curl = CurlReady() ? curl_easy_init() : nullptr;
    if (!curl) {
        error = "HTTP library not available";
        return false;
    }
    Receiver receiver{&body, limits.maxBodyBytes};
    // Zeroed so that an empty first character means libcurl left no text. It has to live as long
    // as the handle may write to it.
    char message[CURL_ERROR_SIZE] = {};
    // Protocol limits and URL are the settings whose failure stops the request; the results of the
    // others are not looked at.
    bool ready = RestrictProtocols(curl);
    ready = ready && curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    // Covers the whole transfer, connecting and redirects included. libcurl takes 0 as no time
    // limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Norvex");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);

    // When set-up failed nothing is sent, and this code leads into the error branch below.
    CURLcode result = ready ? curl_easy_perform(curl) : CURLE_UNSUPPORTED_PROTOCOL;
    long status = 0;
    if (result == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (result != CURLE_OK) {
        // A write error can only come from the length check in ReceiveChunk, so it gets its own
        // text; otherwise libcurl's detailed message is preferred to the general one.
        error = result == CURLE_WRITE_ERROR ? "reply too long" : message[0] ? message : curl_easy_strerror(result);
    } else if (status < 200 || status > 299) {
        error = "HTTP status " + std::to_string(status);
    }
    // Drops a partial body or an error page, so that a failed call leaves body empty.
    if (!error.empty()) body.clear();
    return error.empty();
}
