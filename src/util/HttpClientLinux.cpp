// HTTP(S) GET on libcurl (the Linux build), loaded at the first request: the program needs no
// libcurl to start, and without one every request fails with a reason. Every failure is
// returned, never thrown: the caller goes on without a reply.

#include "util/HttpClient.h"

// The fallback for libraries before 7.85 names options deprecated since.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>  // the types and constants; the functions come from the loaded library
#include <dlfcn.h>

namespace {

constexpr long MaxRedirects = 3;

// The libcurl functions used, from the first library found of the names the distributions use.
struct Curl {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*init)() = nullptr;
    CURLcode (*setopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*perform)(CURL* curl) = nullptr;
    CURLcode (*getinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
    void (*cleanup)(CURL* curl) = nullptr;
    const char* (*strerror)(CURLcode code) = nullptr;
    bool ready = false;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const Curl& Library() {
    static const Curl curl = [] {
        Curl c;
        void* library = nullptr;
        for (const char* name :
             {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl-nss.so.4", "libcurl.so"})
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        if (!library) return c;
        c.ready = Find(library, "curl_global_init", c.globalInit) &&
                  Find(library, "curl_easy_init", c.init) &&
                  Find(library, "curl_easy_setopt", c.setopt) &&
                  Find(library, "curl_easy_perform", c.perform) &&
                  Find(library, "curl_easy_getinfo", c.getinfo) &&
                  Find(library, "curl_easy_cleanup", c.cleanup) &&
                  Find(library, "curl_easy_strerror", c.strerror) &&
                  c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return c;
    }();
    return curl;
}

struct Receiver {
    std::string* body;
    size_t limit;
};

// Appends a received chunk; returning a short count makes the transfer fail (body too long).
size_t ReceiveChunk(char* data, size_t size, size_t count, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    const size_t bytes = size * count;
    if (receiver->body->size() + bytes > receiver->limit) return 0;
    receiver->body->append(data, bytes);
    return bytes;
}

// Only http and https, for the first request and for every redirect: by name from libcurl 7.85 on,
// by the older bit mask before.
bool RestrictProtocols(const Curl& lib, CURL* curl) {
    if (lib.setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK)
        return lib.setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    return lib.setopt(curl, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) ==
               CURLE_OK &&
           lib.setopt(curl, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) ==
               CURLE_OK;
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
    const Curl& lib = Library();
    CURL* curl = lib.ready ? lib.init() : nullptr;
    if (!curl) {
        error = lib.ready ? "HTTP library failed to start" : "HTTP library (libcurl) not found";
        return false;
    }
    Receiver receiver{&body, limits.maxBodyBytes};
    char message[CURL_ERROR_SIZE] = {};
    bool ready = RestrictProtocols(lib, curl);
    ready = ready && lib.setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
    lib.setopt(curl, CURLOPT_ERRORBUFFER, message);
    lib.setopt(curl, CURLOPT_HTTPGET, 1L);
    lib.setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
    lib.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    lib.setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    lib.setopt(curl, CURLOPT_USERAGENT, "Norvex");
    lib.setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveChunk);
    lib.setopt(curl, CURLOPT_WRITEDATA, &receiver);

    CURLcode result = ready ? lib.perform(curl) : CURLE_UNSUPPORTED_PROTOCOL;
    long status = 0;
    if (result == CURLE_OK) lib.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.cleanup(curl);

    if (result != CURLE_OK) {
        error = result == CURLE_WRITE_ERROR ? "reply too long"
                : message[0]                ? message
                                            : lib.strerror(result);
    } else if (status < 200 || status > 299) {
        error = "HTTP status " + std::to_string(status);
    }
    if (!error.empty()) body.clear();
    return error.empty();
}
