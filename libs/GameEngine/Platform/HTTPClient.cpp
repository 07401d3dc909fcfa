/*
 * Runs one blocking HTTP GET through a libcurl easy handle and turns the outcome into a Response.
 * perform configures the handle, and both callbacks share one Transfer through their user pointer.
 * onData enforces the byte cap and sends data either to memory or to the open ".part" file, while
 * onProgress checks the cancel flag. After the transfer ends, perform closes the file, picks
 * exactly one error in a fixed order, and then renames or removes the ".part" file.
 */
#include "HTTPClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace HTTPClient {

namespace {
// Per-request state shared by both callbacks. tooLarge and writeFailed record why onData stopped
// the transfer, because curl reports both cases only as a write error.
struct Transfer {
    Bytes body;
    std::FILE* file = nullptr;
    size_t received = 0;
    size_t maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    const std::atomic<bool>* cancel = nullptr;
};

// Returning fewer bytes than were offered makes curl stop with a write error. With maxBytes 100,
// after 90 bytes a 20-byte chunk gives 110 > 100, so the transfer stops and nothing from that
// chunk is kept.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->received + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->received += n;
    if (t->file) {
        if (std::fwrite(data, 1, n, t->file) != n) {
            t->writeFailed = true;
            return 0;
        }
    } else {
        t->body.insert(t->body.end(), data, data + n);
    }
    return n;
}

// A nonzero return makes curl abort the transfer; perform then reports curl's own error text for
// it.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}
}  // namespace

// curl_global_init must run only once per process, so call_once guards it against requests
// starting on several threads at the same time.
void initialize() {
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Response perform(const Request& request) {
    initialize();

    Response response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = "cannot create a request";
        return response;
    }
    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    transfer.cancel = request.cancel;
    std::string partPath;
    if (!request.destination.empty()) {
        partPath = request.destination + ".part";
        transfer.file = std::fopen(partPath.c_str(), "wbe");
        if (!transfer.file) {
            curl_easy_cleanup(curl);
            response.error = "cannot write '" + partPath + "'";
            return response;
        }
    }
    // A non-positive timeout falls back to 10 s; 2.5 s becomes 2500 ms and bounds both the connect
    // and the whole transfer.
    long timeoutMs = request.timeoutSeconds > 0 ? long(request.timeoutSeconds * 1000.0) : 10000L;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its timeouts, which matters when requests run on worker
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Lets curl refuse a body early when its announced length is over the cap; onData still checks
    // bodies with no announced length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Without this, curl never calls the progress callback, and cancelling would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    CURLcode code = curl_easy_perform(curl);
    // The redirect target is read before cleanup because the handle owns that string; copying it
    // into response.location keeps it after cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    if (!request.followRedirects) {
        char* location = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            response.location = location;
    }
    curl_easy_cleanup(curl);

    bool fileOk = true;
    // The file is closed on every path, so the ".part" file can be renamed or removed below.
    if (transfer.file) fileOk = std::fclose(transfer.file) == 0 && !transfer.writeFailed;

    // tooLarge is checked first because that case also ends with a curl write error, which would
    // otherwise show curl's message.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error = "answer larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        response.error = errorText[0] ? errorText : curl_easy_strerror(code);
    } else if (!fileOk) {
        response.error = "cannot write '" + partPath + "'";
    } else if (response.status != 200) {
        response.error = "status " + std::to_string(response.status);
    } else {
        response.ok = true;
        response.body = std::move(transfer.body);
    }
    if (!partPath.empty()) {
        // Only a complete, successful answer is renamed onto the destination; any failure,
        // including a failed rename, deletes the ".part" file.
        if (response.ok && std::rename(partPath.c_str(), request.destination.c_str()) != 0) {
            response.ok = false;
            response.error = "cannot move '" + partPath + "' into place";
        }
        if (!response.ok) std::remove(partPath.c_str());
    }
    return response;
}

// Uses the Request defaults for everything else: redirects are followed and the body is kept in
// memory.
Response get(const std::string& url, size_t maxBytes, long timeoutSeconds, const std::atomic<bool>* cancel) {
    Request request;
    request.url = url;
    request.maxBytes = maxBytes;
    request.timeoutSeconds = double(timeoutSeconds);
    request.cancel = cancel;
    return perform(request);
}

}  // namespace HTTPClient
