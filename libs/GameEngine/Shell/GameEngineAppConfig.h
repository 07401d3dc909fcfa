#pragma once
// The remote app configuration: one property list fetched over HTTP at
// start-up and on every return to the foreground, kept in memory, and
// announced to registered observers whenever a new one has been read.
// Nothing is kept on disk; without a configuration every reader uses its
// built-in defaults.
//
// The configuration host's base address comes from `setBaseURL` (the
// command line) or else $VELMORATRIX_CONFIG_URL; with neither, nothing is
// downloaded.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FileIO.h"
#include "Ref.h"
#include "Value.h"

// Objects that want to hear of a new configuration implement this.
class AppConfigurationObserver {
public:
    virtual ~AppConfigurationObserver() = default;
    virtual void appConfigurationChanged() = 0;
};

class GameEngineAppConfig : public Object {
public:
    // Largest answer accepted, and the time one attempt may take.
    static constexpr size_t kMaxConfigurationBytes = size_t(1) << 20;
    static constexpr long kDownloadTimeoutSeconds = 10;
    static constexpr int32_t kDefaultMinimumSecondsBetweenDownloads = 600;

    // The shared instance; the first call starts the first download.
    static GameEngineAppConfig* Instance();

    // The configuration host's base address; an empty text falls back to
    // $VELMORATRIX_CONFIG_URL.
    static void setBaseURL(const std::string& url);
    static std::string baseURL();

    // The outcome of one attempt, as the downloader reports it.
    struct Download {
        bool isFinished = false;
        bool hasFailed = false;
        Bytes responseData;
    };

    GameEngineAppConfig();
    ~GameEngineAppConfig() override;

    // Starts a download unless the last one started too recently.
    void downloadConfiguration();
    // One attempt; its result arrives on the main thread in `downloadFinished`.
    void downloadAppConfig();
    std::string makeURLForFile(const std::string& pattern) const;
    void downloadFinished(const Download& download);
    // Reads the bytes as a property-list dictionary and publishes it. Bytes
    // that do not read keep the previous configuration.
    void parseConfiguration(const Bytes& bytes);

    // Observers are retained; one registered twice is told twice.
    void registerObserver(Object* observer);
    void unRegisterObserver(Object* observer);
    void notifyObservers();

    // The configuration dictionary, or null while none has been read. The
    // pointer is valid until the next configuration arrives.
    const Value* appConfig() const { return _appConfig ? &*_appConfig : nullptr; }
    std::vector<Ref<Object>> targets() const;
    std::optional<Value::Date> lastDownloadDate() const { return _lastDownloadDate; }
    int32_t minimumSecondsBetweenDownloads() const { return _minimumSecondsBetweenDownloads; }
    int32_t downloadRetryCount() const { return _downloadRetryCount; }

private:
    // Stops the worker; results still on their way are dropped.
    void shutdown();

    std::optional<Value> _appConfig;
    mutable std::mutex _targetsMutex;
    std::vector<Ref<Object>> _targets;
    std::optional<Value::Date> _lastDownloadDate;
    double _lastDownloadMonotonic = 0;  // Clock::now() of the last attempt's start
    int32_t _minimumSecondsBetweenDownloads = kDefaultMinimumSecondsBetweenDownloads;
    int32_t _downloadRetryCount = 0;

    std::shared_ptr<std::atomic<bool>> _cancel = std::make_shared<std::atomic<bool>>(false);
};
