#pragma once
// A blocking HTTP GET over libcurl, for worker threads. Only http and https
// addresses are fetched (redirects too); the body is capped and the whole
// request is bounded in time.

#include <atomic>
#include <cstddef>
#include <string>

#include "FileIO.h"

namespace HTTPClient {

struct Response {
    bool ok = false;      // status 200 and the whole body arrived within the limits
    long status = 0;      // HTTP status, 0 when none arrived
    Bytes body;           // the body when ok (empty when it went to a file)
    std::string error;    // one-line reason when not ok
    std::string location; // the redirect target of a 3xx answer, when not followed
};

struct Request {
    std::string url;
    size_t maxBytes = size_t(4) << 20;
    double timeoutSeconds = 10;
    const std::atomic<bool>* cancel = nullptr;
    // Whether redirects are followed (at most 5, http and https only).
    bool followRedirects = true;
    // When set, the body goes to "<destination>.part", which is renamed to
    // the destination only after a complete answer with status 200 and
    // removed otherwise, so a failed or partial body never lands there.
    std::string destination;
};

Response perform(const Request& request);

// Sets up the transfer library once (every request does it too). Call it
// before making objects that outlive requests at exit, so the library's own
// exit clean-up runs after theirs.
void initialize();

// Fetches the address. A body larger than maxBytes, a request longer than
// timeoutSeconds or a set cancel flag ends the request as a failure.
Response get(const std::string& url, size_t maxBytes, long timeoutSeconds,
             const std::atomic<bool>* cancel = nullptr);

}  // namespace HTTPClient
