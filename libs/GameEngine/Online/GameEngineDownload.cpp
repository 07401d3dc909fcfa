/*
 * Runs HTTP downloads and other network work on a pool of worker threads that starts lazily. start
 * packages the request into a job that holds a reference to the download. The worker performs the
 * transfer, then posts the result to the main thread queue, where requestEnded records it and
 * tells the delegate. cancelAll sets the shared cancel flag of the current jobs, drops queued ones
 * and waits until no job is running. The same cancel is registered as a singleton reset hook on
 * first use.
 */
#include "GameEngineDownload.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "HTTPClient.h"
#include "Log.h"
#include "Singletons.h"
#include "TaskQueue.h"

namespace {

// Four workers taking requests in order. A cancel flag is shared by all the
// requests of one epoch; cancelling sets it and starts a new epoch.
class DownloadPool {
public:
    static constexpr int kThreads = 4;

    static DownloadPool& shared() {
        // The transfer library first: its exit clean-up then runs after the
        // pool has stopped its threads, which still hold the library's
        // per-thread state until they end.
        static const bool initialized = (HTTPClient::initialize(), true);
        (void)initialized;
        static DownloadPool pool;
        return pool;
    }

    ~DownloadPool() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
            _cancel->store(true);
            _queue.clear();
        }
        _cv.notify_all();
        for (std::thread& t : _threads) t.join();
    }

    // The four threads start on the first job, not when the pool is built. Each job takes the
    // current epoch's flag, so a cancelAll issued while it is queued or running reaches it.
    void add(std::function<void(const std::atomic<bool>* cancel)> job) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_threads.empty())
            for (int i = 0; i < kThreads; ++i) _threads.emplace_back([this] { run(); });
        _queue.push_back({std::move(job), _cancel});
        _cv.notify_one();
    }

    // Jobs already running keep the old flag, now set, while new jobs get a fresh one. The wait
    // relies on the workers finishing on their own, so this must not be called from inside a job,
    // whose own count would never drop.
    void cancelAll() {
        std::unique_lock<std::mutex> lock(_mutex);
        _cancel->store(true);
        _cancel = std::make_shared<std::atomic<bool>>(false);
        _queue.clear();
        _idle.wait(lock, [this] { return _running == 0; });
    }

    size_t pending() const {
        std::lock_guard<std::mutex> lock(_mutex);
        // Running jobs count too, so the value reaches 0 only after every job has returned.
        return _queue.size() + size_t(_running);
    }

private:
    struct Job {
        std::function<void(const std::atomic<bool>*)> work;
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    void run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _cv.wait(lock, [this] { return _stopping || !_queue.empty(); });
                // On stop, queued jobs are left undone; the destructor has cleared the queue
                // anyway.
                if (_stopping) return;
                job = std::move(_queue.front());
                _queue.pop_front();
                ++_running;
            }
            job.work(job.cancel.get());
            // Resetting the job releases what its function captured, such as a download's
            // reference, before the running count drops. A cancelAll waiting on that count
            // therefore knows the workers have let go.
            job = Job{};
            {
                std::lock_guard<std::mutex> lock(_mutex);
                --_running;
            }
            _idle.notify_all();
        }
    }

    mutable std::mutex _mutex;
    std::condition_variable _cv;
    std::condition_variable _idle;
    std::deque<Job> _queue;
    std::vector<std::thread> _threads;
    std::shared_ptr<std::atomic<bool>> _cancel = std::make_shared<std::atomic<bool>>(false);
    int _running = 0;
    bool _stopping = false;
};

void registerReset() {
    // The hook is registered once per process, on the first download or pool job.
    static bool registered = [] {
        Singletons::registerReset("GameEngineDownload", [] { DownloadPool::shared().cancelAll(); });
        return true;
    }();
    (void)registered;
}

}  // namespace

Ref<GameEngineDownload> GameEngineDownload::downloadFrom(const std::string& url,
                                                         const std::optional<std::string>& path) {
    Ref<GameEngineDownload> download = makeRef<GameEngineDownload>();
    download->initFrom(url, path);
    return download;
}

GameEngineDownload* GameEngineDownload::initFrom(const std::string& url, const std::optional<std::string>& path) {
    _url = url;
    _path = path;
    return this;
}

GameEngineDownload::~GameEngineDownload() {
    _delegate = nullptr;
    _responseData.reset();
}

void GameEngineDownload::runOnPool(std::function<void(const std::atomic<bool>*)> work) {
    registerReset();
    DownloadPool::shared().add(std::move(work));
}

void GameEngineDownload::cancelAll() { DownloadPool::shared().cancelAll(); }

size_t GameEngineDownload::pendingCount() { return DownloadPool::shared().pending(); }

void GameEngineDownload::start() {
    // A second start is ignored. The request copies the settings as they are now, so later setters
    // do not affect it.
    if (_started) return;
    _started = true;
    registerReset();
    HTTPClient::Request request;
    request.url = _url;
    request.maxBytes = _maxBytes;
    request.timeoutSeconds = _timeoutSeconds;
    if (_path) request.destination = *_path;
    // The job holds the download until its answer has reached the main
    // thread; the answer is posted with its own reference, so the last one
    // is always let go on the main thread.
    Ref<GameEngineDownload> self(this);
    DownloadPool::shared().add([self, request](const std::atomic<bool>* cancel) mutable {
        request.cancel = cancel;
        HTTPClient::Response response;
        // The flag is checked before the transfer, so a job cancelled while queued never starts
        // one, and again after it, so a cancelled transfer is not reported.
        if (!cancel->load()) response = HTTPClient::perform(request);
        if (cancel->load()) {
            // A cancelled job still posts its reference to the main thread, so the download is
            // released there and its delegate is not told.
            MainThreadQueue::shared().post([self = std::move(self)] {});
            return;
        }
        MainThreadQueue::shared().post([self = std::move(self), response = std::move(response)]() mutable {
            self->requestEnded(response.ok, response.status, std::move(response.body), response.error);
        });
    });
}

void GameEngineDownload::requestEnded(bool ok, long status, Bytes body, const std::string& error) {
    _isFinished = true;
    // Failure is the default; only an ok response clears it and keeps the body. A failed request
    // logs its HTTP status when that status is neither 0 nor 200, and otherwise logs the transfer
    // error.
    _hasFailed = true;
    _statusCode = status;
    if (ok) {
        _hasFailed = false;
        _responseData = std::move(body);
    } else if (status != 0 && status != 200) {
        VMLog("GameEngineDownloader: Failed to download file '%s', respone code: %ld", _url.c_str(), status);
    } else {
        VMLog("GameEngineDownloader: Failed to download file '%s', error: %s", _url.c_str(), error.c_str());
    }
    // The delegate is told only when it implements the download delegate interface; any other
    // object is kept but not told.
    if (auto* delegate = dynamic_cast<GameEngineDownloadDelegate*>(_delegate.get())) delegate->downloadFinished(this);
}
