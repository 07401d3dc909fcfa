#include "GameEngineAppConfig.h"

#include <algorithm>
#include <cstdlib>

#include "Clock.h"
#include "GameEngineDevice.h"
#include "GameEngineDownload.h"
#include "Log.h"
#include "PropertyList.h"
#include "Singletons.h"
#include "TaskQueue.h"

namespace {
const char* const kConfigFilePattern = "appconfig_$VERSION$$PLATFORM$.plist";

Ref<GameEngineAppConfig>& sharedConfig() {
    static Ref<GameEngineAppConfig> config;
    return config;
}
std::mutex& baseURLMutex() {
    static std::mutex m;
    return m;
}
std::string& configuredBaseURL() {
    static std::string url;
    return url;
}

// Hands a finished download of the configuration to the configuration
// object, unless that object is gone or was shut down meanwhile.
struct ConfigDownloadListener : Object, GameEngineDownloadDelegate {
    WeakRef<GameEngineAppConfig> config;
    std::shared_ptr<std::atomic<bool>> cancel;
    void downloadFinished(GameEngineDownload* download) override {
        GameEngineAppConfig* self = config.get();
        if (!self || cancel->load()) return;
        GameEngineAppConfig::Download result;
        result.isFinished = download->isFinished();
        result.hasFailed = download->hasFailed();
        if (download->responseData()) result.responseData = *download->responseData();
        self->downloadFinished(result);
    }
};

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
}  // namespace

GameEngineAppConfig* GameEngineAppConfig::Instance() {
    static bool registered = [] {
        Singletons::registerReset("GameEngineAppConfig", [] {
            Ref<GameEngineAppConfig> old = sharedConfig();
            sharedConfig() = nullptr;
            if (old) old->shutdown();
            std::lock_guard<std::mutex> lock(baseURLMutex());
            configuredBaseURL().clear();
        });
        return true;
    }();
    (void)registered;
    Ref<GameEngineAppConfig>& config = sharedConfig();
    if (!config) {
        config = makeRef<GameEngineAppConfig>();
        // The screen-recording service is told here that the configuration
        // is ready (`appConfigReady`); that service does nothing on this
        // platform, so there is no call to make.
        config->downloadConfiguration();
    }
    return config.get();
}

void GameEngineAppConfig::setBaseURL(const std::string& url) {
    std::lock_guard<std::mutex> lock(baseURLMutex());
    configuredBaseURL() = url;
}

std::string GameEngineAppConfig::baseURL() {
    {
        std::lock_guard<std::mutex> lock(baseURLMutex());
        if (!configuredBaseURL().empty()) return configuredBaseURL();
    }
    const char* env = std::getenv("VELMORATRIX_CONFIG_URL");
    return env ? std::string(env) : std::string();
}

GameEngineAppConfig::GameEngineAppConfig() = default;

GameEngineAppConfig::~GameEngineAppConfig() { shutdown(); }

void GameEngineAppConfig::shutdown() {
    // A request still in flight is dropped when it ends; the download pool
    // itself cancels running requests at exit and at the test reset.
    _cancel->store(true);
}

void GameEngineAppConfig::downloadConfiguration() {
    if (baseURL().empty()) {
        VMLog("GameEngineAppConfig: no configuration address set, using the built-in defaults");
        return;
    }
    if (_appConfig && _lastDownloadDate &&
        Clock::now() - _lastDownloadMonotonic < double(_minimumSecondsBetweenDownloads)) {
        VMLog("GameEngineAppConfig: don't download, too early");
        return;
    }
    _downloadRetryCount = 0;
    _lastDownloadDate = Value::Date::fromUnix(Clock::unixTime());
    _lastDownloadMonotonic = Clock::now();
    downloadAppConfig();
}

void GameEngineAppConfig::downloadAppConfig() {
    VMLog("GameEngineAppConfig: Downloading app configuration (retry count %d)", _downloadRetryCount);
    if (_cancel->load()) return;
    std::string url = makeURLForFile(kConfigFilePattern);
    // The transfer runs on the engine's download pool; its outcome comes back
    // on the main thread. The listener holds no strong reference, so the
    // configuration is never kept alive by a request in flight.
    Ref<ConfigDownloadListener> listener = makeRef<ConfigDownloadListener>();
    listener->config = WeakRef<GameEngineAppConfig>(this);
    listener->cancel = _cancel;
    Ref<GameEngineDownload> download = GameEngineDownload::downloadFrom(url, std::nullopt);
    download->setMaxBytes(kMaxConfigurationBytes);
    download->setTimeoutSeconds(double(kDownloadTimeoutSeconds));
    download->setDelegate(listener.get());
    download->start();
}

std::string GameEngineAppConfig::makeURLForFile(const std::string& pattern) const {
    std::string name = pattern;
    replaceAll(name, "$VERSION$", "v1.0");
    const std::optional<std::string>& platformKey = GameEngineDevice::Instance()->appConfigPlatformKey();
    replaceAll(name, "$PLATFORM$", platformKey ? "." + *platformKey : std::string());
    std::string base = baseURL();
    std::string url = base.empty() || base.back() == '/' ? base + name : base + "/" + name;
    VMLog("URL is '%s'", url.c_str());
    return url;
}

void GameEngineAppConfig::downloadFinished(const Download& download) {
    VMLog("GameEngineAppConfig: Downloading app configuration result: %d %d / %d", download.isFinished ? 1 : 0,
          download.hasFailed ? 1 : 0, int(download.responseData.size()));
    if (!download.isFinished) return;
    if (!download.hasFailed) {
        parseConfiguration(download.responseData);
        return;
    }
    ++_downloadRetryCount;
    if (_downloadRetryCount <= 2) downloadAppConfig();
}

void GameEngineAppConfig::parseConfiguration(const Bytes& bytes) {
    std::string error;
    std::optional<Value> parsed = PropertyList::parse(bytes, &error);
    if (!parsed || !parsed->isDictionary()) {
        // A broken answer must not take away a configuration that works.
        VMLog("GameEngineAppConfig: Downloaded app configuration is unreadable (%s), keeping the previous one",
              parsed ? "the root is not a dictionary" : error.c_str());
        return;
    }
    _appConfig = std::move(*parsed);
    VMLog("GameEngineAppConfig: Downloaded app configuration");
    const Value* gap = _appConfig->find("MinimumSecondsBetweenDownloads");
    _minimumSecondsBetweenDownloads = gap && !gap->isNull()
                                          ? static_cast<int32_t>(static_cast<uint32_t>(uint64_t(gap->intValue())))
                                          : kDefaultMinimumSecondsBetweenDownloads;
    notifyObservers();
}

void GameEngineAppConfig::registerObserver(Object* observer) {
    if (!observer) return;
    {
        std::lock_guard<std::mutex> lock(_targetsMutex);
        _targets.emplace_back(observer);
    }
    if (_appConfig)
        if (auto* o = dynamic_cast<AppConfigurationObserver*>(observer)) o->appConfigurationChanged();
}

void GameEngineAppConfig::unRegisterObserver(Object* observer) {
    std::lock_guard<std::mutex> lock(_targetsMutex);
    std::erase_if(_targets, [observer](const Ref<Object>& t) { return t.get() == observer; });
}

void GameEngineAppConfig::notifyObservers() {
    // Observers are called outside the lock, from a snapshot, so that one may
    // register or unregister while being told.
    std::vector<Ref<Object>> snapshot = targets();
    for (const Ref<Object>& t : snapshot)
        if (auto* o = dynamic_cast<AppConfigurationObserver*>(t.get())) o->appConfigurationChanged();
}

std::vector<Ref<Object>> GameEngineAppConfig::targets() const {
    std::lock_guard<std::mutex> lock(_targetsMutex);
    return _targets;
}
