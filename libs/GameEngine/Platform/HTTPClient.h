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
    Bytes body;           // the body when ok
    std::string error;    // one-line reason when not ok
};

// Fetches the address. A body larger than maxBytes, a request longer than
// timeoutSeconds or a set cancel flag ends the request as a failure.
Response get(const std::string& url, size_t maxBytes, long timeoutSeconds,
             const std::atomic<bool>* cancel = nullptr);

}  // namespace HTTPClient
