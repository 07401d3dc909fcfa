#pragma once
// One HTTP download in the background. The transfer runs on a shared pool
// of four worker threads; the delegate hears `downloadFinished` exactly once,
// on the main thread, when the request has ended, well or badly. A download
// keeps itself (and its delegate) alive until then, so a caller may drop it
// right after `start`.
//
// With a destination path the body goes to "<path>.part" and is renamed to
// the path only after a complete answer with status 200; any other outcome
// leaves no file behind. Bodies are capped (4 MiB unless the caller sets
// another cap) and requests time out after 10 s. Requests still running when
// the program ends are cancelled.
//
//     Ref<GameEngineDownload> d = GameEngineDownload::downloadFrom(url, path);
//     d->setDelegate(this);
//     d->start();

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "FileIO.h"
#include "Ref.h"

class GameEngineDownload;

class GameEngineDownloadDelegate {
public:
    virtual ~GameEngineDownloadDelegate() = default;
    virtual void downloadFinished(GameEngineDownload* download) = 0;
};

class GameEngineDownload : public Object {
public:
    static constexpr size_t kDefaultMaxBytes = size_t(4) << 20;
    static constexpr double kDefaultTimeoutSeconds = 10;

    static Ref<GameEngineDownload> downloadFrom(const std::string& url, const std::optional<std::string>& path);
    GameEngineDownload* initFrom(const std::string& url, const std::optional<std::string>& path);
    ~GameEngineDownload() override;

    // Begins the transfer and returns at once. A download starts once.
    void start();

    // The delegate is kept until the download is gone; it is told when it
    // implements GameEngineDownloadDelegate.
    void setDelegate(Object* delegate) { _delegate = delegate; }
    Object* delegate() const { return _delegate.get(); }
    void setMaxBytes(size_t maxBytes) { _maxBytes = maxBytes; }
    void setTimeoutSeconds(double seconds) { _timeoutSeconds = seconds; }

    const std::string& url() const { return _url; }
    const std::optional<std::string>& path() const { return _path; }
    const std::optional<Bytes>& responseData() const { return _responseData; }
    bool isFinished() const { return _isFinished; }
    bool hasFailed() const { return _hasFailed; }
    long statusCode() const { return _statusCode; }

    // Runs other network work on the download pool (a worker thread); the
    // flag is set when the work should stop early.
    static void runOnPool(std::function<void(const std::atomic<bool>* cancel)> work);

    // Cancels every running and queued request (their delegates are not
    // told) and waits for the workers to let go of them.
    static void cancelAll();
    // Requests queued or running.
    static size_t pendingCount();

private:
    void requestEnded(bool ok, long status, Bytes body, const std::string& error);

    std::string _url;
    std::optional<std::string> _path;
    std::optional<Bytes> _responseData;
    bool _isFinished = false;
    bool _hasFailed = false;
    bool _started = false;
    long _statusCode = 0;
    size_t _maxBytes = kDefaultMaxBytes;
    double _timeoutSeconds = kDefaultTimeoutSeconds;
    Ref<Object> _delegate;
};
